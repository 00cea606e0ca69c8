// The timer manager and its timers.
#include "source/common/online/on_core/timermanager.h"

#include "library/systemlib/common/memory.h"
#include "platform/kernel/kernel.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/netevent.h"

// Creates timers in the registry, checks them at each Update and sends an event when an alarm runs
// out. A timer leaves in two steps: Release only marks it, and a later Update takes it out of the
// registry and deletes it. All times are differences of this 32-bit tick, which wraps after about
// 49.7 days.
uint32_t GetNetTickCount() {
    const int64_t counter = kernel::ReadPerformanceCounter();
    int64_t frequency = kernel::GetPerformanceFrequency();
    // Keeps the divisions below from dividing by zero.
    if (frequency <= 0) frequency = 1;
    // A frequency in whole kilohertz needs one division; otherwise split so that a large count times
    // 1000 cannot overflow. Both give the same milliseconds.
    const int64_t milliseconds = frequency % 1000 == 0
                                     ? counter / (frequency / 1000)
                                     : counter / frequency * 1000 + counter % frequency * 1000 / frequency;
    return static_cast<uint32_t>(static_cast<uint64_t>(milliseconds));
}

// ---- Timer ----

cNetTimer::cNetTimer(int32_t id, cEventBroadcaster* broadcaster, void* context)
    : cOnlineResource(id, context), mEventBroadcaster(broadcaster) {}

bool cNetTimer::StartAlarm(float milliseconds) {
    mStartTick = mLapTick = GetCurrentTime();
    mDuration = milliseconds;
    mLapFromStart = true;
    mArmed = true;
    return true;
}

void cNetTimer::Reset() {
    // With the start at 0, the elapsed time reads as the raw tick until the next start.
    mStartTick = mLapTick = 0;
    mDuration = 0.0f;
    mArmed = false;
}

float cNetTimer::ElapsedSinceStart() const { return static_cast<float>(GetCurrentTime() - mStartTick); }

float cNetTimer::Lap() { return LapAt(GetCurrentTime()); }

void cNetTimer::Check() {
    // The comparison is strict: a 100 ms alarm is still waiting at 100 and goes off at 101 or
    // later.
    if (!mArmed || !(static_cast<float>(GetCurrentTime() - mStartTick) > mDuration)) return;
    // Disarmed before sending, so an alarm goes off once, and one started again during the send is
    // not switched off afterwards.
    mArmed = false;
    if (mEventBroadcaster == nullptr) return;
    cNetEvent alarm(EVENT_TYPE_TIMER_ALARM, true);
    alarm.mValue = GetId();
    mEventBroadcaster->SendEvent(alarm);
}

// ---- Manager ----

cTimerManager::cTimerManager(int32_t heap, int32_t capacity, int32_t idBase, cEventBroadcaster* broadcaster)
    : cNamedRegistry(heap, capacity, idBase, broadcaster) {}

// The base destructor frees only the entry array, so the timers must be deleted here.
cTimerManager::~cTimerManager() { DeleteAll(); }

void cTimerManager::DeleteAll() {
    while (GetNumUsed() > 0) DeleteEntry(0);
}

void cTimerManager::DeleteEntry(int32_t index) {
    cOnlineResource* timer = GetObjectAt(index);
    // Comes before the delete because Remove asks the timer for its id.
    Remove(timer);
    if (timer == nullptr) return;
    timer->Release();
    delete timer;
}

void cTimerManager::Update() {
    for (int32_t index = 0; index < GetNumUsed();) {
        // The cast relies on every object registered here being a cNetTimer.
        cNetTimer* timer = static_cast<cNetTimer*>(GetObjectAt(index));
        if (timer == nullptr) {
            ++index;
            continue;
        }
        if (timer->GetState() != cOnlineResource::STATE_SAFE_TO_DELETE) {
            timer->Check();
            ++index;
            continue;
        }
        // The next timer moves into this entry: it is examined next.
        cOnlineLog::Get().Print("TmrMan: deleting timer (%d - %s)\n", timer->GetId(), GetEntryName(timer->GetId()));
        DeleteEntry(index);
    }
}

cNetTimer* cTimerManager::CreateTimer(int32_t kind, const char* name) {
    if (kind != KIND_TIMER) return nullptr;
    cEventBroadcaster* broadcaster = static_cast<cEventBroadcaster*>(GetOwner());
    // The owner serves twice, as the alarm's broadcaster and as the timer's context.
    cNetTimer* timer = new (MAP_NETWORK, GetHeap(), MEM_PERM) cNetTimer(GetNextFreeId(), broadcaster, broadcaster);
    if (timer == nullptr) return nullptr;
    if (!Register(timer, name)) {
        // The registry did not take the timer, so no later Update would delete it.
        delete timer;
        return nullptr;
    }
    return timer;
}
