// The online object's event broadcaster: the listeners of the online service's events by handle,
// and the timer of a reply the game waits for.
#pragma once

#include <cstdint>

class cEventBroadcaster {
public:
    static constexpr int32_t MAX_LISTENERS = 16;
    using tListener = void (*)(void* context, int32_t kind);

    struct tTimer {
        double mStart = 0.0;
        double mLast = 0.0;
        bool mRunning = false;
        bool mArmed = false;
        double mInterval = 0.0;
    };

    // The listener's handle, -1 when every slot is taken or the listener is null.
    int32_t AddListener(tListener listener, void* context);
    // Empties the handle's slot and sets the handle to -1; a handle of -1 or one outside the slots
    // changes nothing else.
    void ReleaseListener(int32_t& handle);
    bool HasListener(int32_t handle) const;
    // Marks a reply of that kind as awaited for the seconds given, restarting the timer at now.
    void StartReplyTimeout(int32_t kind, float seconds, double now);

    bool IsAwaitingReply() const { return mAwaitingReply; }
    int32_t GetAwaitedKind() const { return mAwaitedKind; }
    float GetReplyTimeout() const { return mReplyTimeout; }
    const tTimer& GetTimer() const { return mTimer; }

private:
    struct tSlot {
        tListener mListener = nullptr;
        void* mContext = nullptr;
    };
    tSlot mListeners[MAX_LISTENERS];
    bool mAwaitingReply = false;
    int32_t mAwaitedKind = -1;
    float mReplyTimeout = 0.0f;
    tTimer mTimer;
};
