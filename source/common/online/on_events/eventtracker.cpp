// The event tracker's queue, screening, ageing, hold and dispatch, and the online events' names.
#include "source/common/online/on_events/eventtracker.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/online/on_core/onlinelog.h"

namespace {

struct tOnlineRow {
    const char* mFilter;
    const char* mType;
    const char* mShort;
    // The bit that decides delivery; the names beside it are only text. Rows named
    // EVENT_FILTER_EXTERNAL hold 0x1000, which is EVENT_FILTER_ONLINE_EXTERNAL in the enum, while
    // the enum's own EVENT_FILTER_EXTERNAL is 0x001.
    int32_t mBit;
};

// Rows stand in the order of the type numbers, since RowOf finds them by position: type 41 is row
// 41 - 36 = 5. The size is 60 - 36 + 1 = 25. A row too many does not compile, but a missing one
// would leave null texts at the end.
constexpr tOnlineRow ONLINE_ROWS[cOnlineEvent::LAST_TYPE - cOnlineEvent::FIRST_TYPE + 1] = {
    {"EVENT_FILTER_CONNECTION", "EVENT_TYPE_CONNECTION", "CONNECTION", 0x2000},
    {"EVENT_FILTER_SIGNALLING", "EVENT_TYPE_SIGNALLING_SERVER_STATUS", "SIGNAL SERVER STATUS", 0x4000},
    {"EVENT_FILTER_SIGNALLING", "EVENT_TYPE_SIGNALLING_SERVER_CUSTOM_PACKET", "SIGNAL SERVER CUSTOM PACKET", 0x4000},
    {"EVENT_FILTER_SIGNALLING", "EVENT_TYPE_SIGNALLING_CLIENT_STATUS", "SIGNAL CLIENT STATUS", 0x4000},
    {"EVENT_FILTER_SIGNALLING", "EVENT_TYPE_SIGNALLING_CLIENT_CUSTOM_PACKET", "SIGNAL SERVER CUSTOM PACKET", 0x4000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_FRIENDS_STATUS_CHANGED", "FRIENDS STATUS CHANGED", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_MATCH_MAKING_HOST", "MATCH MAKING HOST", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_MATCH_MAKING_CLIENT", "MATCH MAKING CLIENT", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT", "MATCH MAKING ACTION RESULT", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_MATCH_MAKING_HOST_MIGRATION_RESULT", "MATCH MAKING HOST MIGRATION RESULT",
     0x1000},
    {"EVENT_FILTER_CONNMESH", "EVENT_TYPE_CONNMESH", "CONNECTION MESH", 0x800},
    {"EVENT_FILTER_TOPOLOGY", "EVENT_TYPE_TOPOLOGY", "TOPOLOGY", 0x200},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_CLIENT_CHANGE", "P2P CLIENT CHANGE", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_SIGNAL_READY", "P2P SIGNAL READY", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_GAME_DATA", "P2P GAME DATA", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_SHUTDOWN", "P2P SHUTDOWN", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_LOSTCLIENT", "P2P LOST CLIENT", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_LOSTLINK", "P2P LOST CLIENT", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_RECOVERY", "P2P RECOVERY", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_CONNMESH_CONNECTED", "CONN MESH CONNECTED", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_MATCH_MAKING_MSG_RECVED", "P2P MATCH MAKING MSG RECVED", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_P2P_SIGNAL_START_GAME", "P2P SIGNAL START GAME", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_SYSTEM_LINK_SEEK_HOST", "System Link Seek Host", 0x1000},
    {"EVENT_FILTER_EXTERNAL", "EVENT_TYPE_HOST_DECLINE_JOIN", "P2P JOINNING DECLINED", 0x1000},
    {"EVENT_FILTER_GAME_SESSION", "EVENT_TYPE_GAME_SESSION", "GAME SESSION", 0x400},
};

const tOnlineRow* RowOf(int32_t type) {
    if (type < cOnlineEvent::FIRST_TYPE || type > cOnlineEvent::LAST_TYPE) return nullptr;
    return &ONLINE_ROWS[type - cOnlineEvent::FIRST_TYPE];
}

// How a followed type is screened before it is queued.
enum eScreening { NOT_TRACKED, NO_SCREENING, BY_TYPE, BY_TYPE_AND_VALUE };

// Sharing a mask bit with the tracker is not enough to be followed. Types 41 to 45, 48 to 52 and
// 54 to 59 are, along with the external types listed in the switch. EVENT_TYPE_P2P_LOSTLINK, 53,
// has the bit 0x1000 like its neighbours, yet it falls between the ranges and is not followed.
eScreening ScreeningOf(int32_t type) {
    switch (type) {
        case EVENT_TYPE_LOGIN_STATUS_CHANGE:
        case EVENT_TYPE_LEADERBOARD_RESULT:
        case EVENT_TYPE_CROSS_GAME_INVITE_START:
        case EVENT_TYPE_PROFILE_CHANGED:
        case EVENT_TYPE_DLC_INSTALLED:
        case EVENT_TYPE_DLC_REMOVED:
            return NO_SCREENING;
        case EVENT_TYPE_STATS:
        case EVENT_TYPE_CROSS_GAME_INVITE_PARTIAL_DONE:
        case EVENT_TYPE_CROSS_GAME_INVITE_DONE:
        case EVENT_TYPE_CROSS_GAME_INVITE_FAILED:
            return BY_TYPE;
        case EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT:
            return BY_TYPE_AND_VALUE;
        default:
            break;
    }
    const bool online = (type >= EVENT_TYPE_FRIENDS_STATUS_CHANGED && type <= EVENT_TYPE_MATCH_MAKING_HOST_MIGRATION_RESULT) ||
                        (type >= EVENT_TYPE_P2P_CLIENT_CHANGE && type <= EVENT_TYPE_P2P_LOSTCLIENT) ||
                        (type >= EVENT_TYPE_P2P_RECOVERY && type <= EVENT_TYPE_HOST_DECLINE_JOIN);
    return online ? NO_SCREENING : NOT_TRACKED;
}

// Each cOnlineEvent::Describe overwrites this buffer, so a returned text holds only until the next
// call. Two descriptions in one print would both show the later one.
char gDescription[cNetEvent::DESCRIPTION_SIZE];

}  // namespace

// ---- The online events ----

int32_t cOnlineEvent::GetFilterOf(int32_t type) {
    const tOnlineRow* row = RowOf(type);
    return row != nullptr ? row->mBit : -1;
}

const char* cOnlineEvent::GetFilterName() const {
    const tOnlineRow* row = RowOf(mType);
    return row != nullptr ? row->mFilter : "EVENT_FILTER_UNKNOWN";
}

const char* cOnlineEvent::GetTypeName() const {
    const tOnlineRow* row = RowOf(mType);
    return row != nullptr ? row->mType : "EVENT_TYPE_UNKNOWN";
}

const char* cOnlineEvent::GetShortName() const {
    const tOnlineRow* row = RowOf(mType);
    return row != nullptr ? row->mShort : "UNKNOWN";
}

void cOnlineEvent::GetDetails(char* text, int32_t size) const {
    if (text != nullptr && size > 0) text[0] = '\0';
}

// An unknown type's filter of -1 becomes 0 here, so the event matches no listener. Cast directly,
// -1 would have every bit set and would match any listener with a non-empty mask.
uint32_t cOnlineEvent::GetMask() const {
    const int32_t filter = GetFilter();
    return filter < 0 ? 0u : static_cast<uint32_t>(filter);
}

const char* cOnlineEvent::Describe() const {
    char details[DETAILS_SIZE + 1] = {};
    GetDetails(details, DETAILS_SIZE);
    // The buffer is one byte longer than the size passed to GetDetails, so an override that fills
    // all 100 bytes without a terminator still gives a closed string.
    details[DETAILS_SIZE] = '\0';
    std::snprintf(gDescription, sizeof(gDescription), "%s: %s: %s: %s", GetFilterName(), GetTypeName(),
                  GetShortName(), details);
    return gDescription;
}

// Copies the cOnlineEvent part only. A derived kind with fields of its own needs its own Clone, or
// the tracker's queue loses them.
cNetEvent* cOnlineEvent::Clone(int32_t heap) const { return new (MAP_NETWORK, heap, MEM_PERM) cOnlineEvent(*this); }

// ---- The tracker ----

cEventTracker::cEventTracker(int32_t heap) : cEventListener(RECEPTOR_MASK), mHeap(heap) {}

cEventTracker::~cEventTracker() {
    // Only its own registration is cleared: if another tracker has been made current meanwhile,
    // that one stays.
    if (sCurrent == this) sCurrent = nullptr;
    while (mNumPending > 0) RemovePending(0);
    DestroyDone();
}

bool cEventTracker::IsTracked(int32_t type) { return ScreeningOf(type) != NOT_TRACKED; }

// All four are types that ScreeningOf lets in unscreened, so a hold delays neither their queuing
// nor their dispatch.
bool cEventTracker::IsPriority(int32_t type) {
    return type == EVENT_TYPE_P2P_SIGNAL_READY || type == EVENT_TYPE_P2P_GAME_DATA ||
           type == EVENT_TYPE_CONNMESH_CONNECTED || type == EVENT_TYPE_P2P_SIGNAL_START_GAME;
}

// Deletes the event and closes the gap so that arrival order is kept: removing index 0 of three
// moves the other two to 0 and 1 and clears entry 2. The index must lie below mNumPending; on an
// empty queue the count would drop to -1.
void cEventTracker::RemovePending(int32_t index) {
    delete mPending[index];
    for (int32_t n = index; n + 1 < mNumPending; ++n) mPending[n] = mPending[n + 1];
    mPending[--mNumPending] = nullptr;
}

void cEventTracker::DestroyDone() {
    for (int32_t n = 0; n < mNumDone; ++n) {
        delete mDone[n];
        mDone[n] = nullptr;
    }
    mNumDone = 0;
}

void cEventTracker::HandleEvent(cNetEvent& event) {
    cOnlineLog& log = cOnlineLog::Get();
    if (mNumPending >= MAX_EVENTS) {
        log.Print("cEventTracker::HandleEvent - too many events...yikes!  Discarding (%s)\n", event.Describe());
        for (int32_t n = 0; n < mNumPending; ++n) log.Print("\t%s\n", mPending[n]->Describe());
        dbAssertFailed("false && \"our event management is faulty - losing an event is dangerous!\"", __FILE__,
                       __LINE__);
        return;
    }
    const eScreening screening = ScreeningOf(event.GetType());
    if (screening == NOT_TRACKED) return;
    // Screening looks only at the pending queue. A pending EVENT_TYPE_STATS swallows a second one,
    // but once it has been dispatched the next is queued again.
    if (screening != NO_SCREENING) {
        for (int32_t n = 0; n < mNumPending; ++n) {
            if (mPending[n]->GetType() != event.GetType()) continue;
            // By type alone, any pending one screens; with the value, the first of the type decides.
            if (screening == BY_TYPE || mPending[n]->mValue == event.mValue) return;
            break;
        }
    }
    // A copy of our own: the sender may let its event go at once.
    cNetEvent* copy = event.Clone(mHeap);
    if (copy == nullptr) return;
    mPending[mNumPending++] = copy;
}

void cEventTracker::Update() {
    if (mHoldLatch == 0) {
        for (int32_t n = 0; n < mNumPending;) {
            cNetEvent* event = mPending[n];
            // Events that do not count their life wait until they are dispatched. A counting one
            // queued with a life of 3 goes 2, 1, 0 over three unheld updates and is removed in the
            // fourth, when it reaches -1.
            if (event->IsLifeCounting()) {
                event->SetLife(event->GetLife() - 1);
                if (event->GetLife() < 0) {
                    RemovePending(n);
                    // The next event has moved into index n, so n must not advance here or that
                    // event would miss its ageing.
                    continue;
                }
            }
            ++n;
        }
    }
    DestroyDone();
    // The latch drops after the ageing step, so the update that ends a hold ages nothing; ageing
    // starts again with the following one.
    if (mHoldLatch != 0 && mHoldRequest == 0) mHoldLatch = 0;
}

void cEventTracker::DispatchEvents() {
    // The handler may detach itself from its own event.
    while (mHandler != nullptr) {
        int32_t next = -1;
        // The search starts from the front in each round because the handler may have queued
        // events or asked for a hold in its last call. While held, events without priority are
        // passed over and keep their places.
        for (int32_t n = 0; n < mNumPending && next < 0; ++n)
            if (mHoldLatch == 0 || IsPriority(mPending[n]->GetType())) next = n;
        if (next < 0) return;
        cNetEvent* event = mPending[next];
        // The event leaves the queue before the handler sees it. A handler that raises new events
        // or dispatches again then finds a consistent queue and does not get the same event twice.
        for (int32_t n = next; n + 1 < mNumPending; ++n) mPending[n] = mPending[n + 1];
        mPending[--mNumPending] = nullptr;
        mHandler->HandleOnlineEvent(*event);
        // The handler may use it until the next Update; with the done list full it goes now.
        if (mNumDone < MAX_EVENTS)
            mDone[mNumDone++] = event;
        else
            delete event;
    }
}

void cEventTracker::SetHold(uint8_t request) {
    mHoldRequest = request;
    // Only a non-zero request touches the latch. A hold asked for and withdrawn between two
    // updates therefore still lasts until the second one, as Update alone clears it.
    if (request != 0) mHoldLatch = 1;
}

bool cEventTracker::AttachHandler(cOnlineEventHandler* handler) {
    // Attaching the handler that is already attached also gives false, so false does not by itself
    // mean that somebody else holds the place.
    if (mHandler != nullptr || handler == nullptr) return false;
    mHandler = handler;
    return true;
}

void cEventTracker::DetachHandler(cOnlineEventHandler* handler) {
    // A handler that lost the race to attach can call this without removing the one that won.
    if (mHandler == handler) mHandler = nullptr;
}
