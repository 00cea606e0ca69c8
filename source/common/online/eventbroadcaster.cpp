// The online object's event broadcaster: listener slots by handle and the awaited-reply timer.
#include "source/common/online/eventbroadcaster.h"

// The handle is the index of the lowest free slot, so a released 0 is handed out again before 2;
// -1 means no listener or no room.
int32_t cEventBroadcaster::AddListener(tListener listener, void* context) {
    if (!listener) return -1;
    for (int32_t i = 0; i < MAX_LISTENERS; ++i) {
        if (mListeners[i].mListener) continue;
        mListeners[i] = {listener, context};
        return i;
    }
    return -1;
}

void cEventBroadcaster::ReleaseListener(int32_t& handle) {
    // Resetting the caller's handle keeps a repeated release from clearing a slot since given to
    // another listener.
    if (handle == -1) return;
    if (handle >= 0 && handle < MAX_LISTENERS) mListeners[handle] = tSlot{};
    handle = -1;
}

bool cEventBroadcaster::HasListener(int32_t handle) const {
    return handle >= 0 && handle < MAX_LISTENERS && mListeners[handle].mListener != nullptr;
}

void cEventBroadcaster::StartReplyTimeout(int32_t kind, float seconds, double now) {
    // One wait is held at a time: a second call overwrites the first.
    mAwaitingReply = true;
    mAwaitedKind = kind;
    mReplyTimeout = seconds;
    mTimer.mStart = now;
    mTimer.mLast = now;
    mTimer.mRunning = true;
    mTimer.mArmed = true;
    mTimer.mInterval = seconds;
}
