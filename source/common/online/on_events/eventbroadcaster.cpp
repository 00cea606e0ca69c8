// The online event broadcaster: listener slots, delivery by mask and the expected event.
#include "source/common/online/on_events/eventbroadcaster.h"

#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/netevent.h"

cEventBroadcaster::~cEventBroadcaster() {
    // The manager deletes the timer at its next update, or when it goes.
    SafeRelease(&mTimer);
}

// The scan runs through the whole table even after a free slot turns up, so that a listener
// already sitting further on is found. With slot 0 emptied and the listener in slot 4, the answer
// is 4 and slot 0 stays free.
int32_t cEventBroadcaster::AddListener(cEventListener* listener) {
    if (listener == nullptr) return -1;
    int32_t freeSlot = -1;
    for (int32_t slot = 0; slot < MAX_LISTENERS; ++slot) {
        if (mListeners[slot] == listener) return slot;
        if (mListeners[slot] == nullptr && freeSlot < 0) freeSlot = slot;
    }
    if (freeSlot >= 0) mListeners[freeSlot] = listener;
    return freeSlot;
}

void cEventBroadcaster::RemoveListener(int32_t& slot) {
    if (slot >= 0 && slot < MAX_LISTENERS) mListeners[slot] = nullptr;
    slot = -1;
}

cEventListener* cEventBroadcaster::GetListener(int32_t slot) const {
    return slot >= 0 && slot < MAX_LISTENERS ? mListeners[slot] : nullptr;
}

bool cEventBroadcaster::RaiseEvent(cNetEvent& event) {
    cOnlineLog& log = cOnlineLog::Get();
    if (log.WantsLines()) log.Print("ONL EB: event raised %s\n", event.Describe());
    const uint32_t mask = event.TakeMask();
    bool called = false;
    // A listener added by a handler is called in this same delivery when its slot lies ahead of
    // the current one, and misses it otherwise. A timer alarm, whose mask is 0x024, reaches
    // listeners that hold 0x020, 0x004 or both.
    for (int32_t slot = 0; slot < MAX_LISTENERS; ++slot) {
        // Read the slot at its turn: an earlier handler may have emptied it.
        cEventListener* listener = mListeners[slot];
        if (listener == nullptr || (listener->GetEventMask() & mask) == 0) continue;
        listener->HandleEvent(event);
        called = true;
    }
    return called;
}

bool cEventBroadcaster::SendEvent(cNetEvent& event) {
    if (TakeExpectedEvent(event)) return true;
    return RaiseEvent(event);
}

void cEventBroadcaster::ExpectEvent(int32_t type, float milliseconds) {
    mExpectedType = type;
    mExpectTimeout = milliseconds;
    mExpecting = true;
    if (mTimer != nullptr) mTimer->StartAlarm(milliseconds);
}

void cEventBroadcaster::CancelExpectedEvent() {
    mExpecting = false;
    // EVENT_TYPE_NONE is 36, the same number as EVENT_TYPE_CONNECTION, so mExpecting and not the
    // type tells whether something is awaited.
    mExpectedType = EVENT_TYPE_NONE;
    mExpectTimeout = 0.0f;
    if (mTimer != nullptr) mTimer->Reset();
}

void cEventBroadcaster::SetTimerManager(cTimerManager* timers) {
    mTimerManager = timers;
    SafeRelease(&mTimer);
    if (mTimerManager != nullptr) mTimer = mTimerManager->CreateTimer(cTimerManager::KIND_TIMER, TIMER_NAME);
}

bool cEventBroadcaster::TakeExpectedEvent(const cNetEvent& event) {
    // The alarm is matched by the timer's id in the event's first value, so the alarms of other
    // timers still go on to the listeners.
    if (!mExpecting || mTimer == nullptr || event.GetType() != EVENT_TYPE_TIMER_ALARM ||
        event.mValue != mTimer->GetId())
        return false;
    CancelExpectedEvent();
    return true;
}
