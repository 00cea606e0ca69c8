// The online event broadcaster: up to 75 listeners, each called for every event whose mask shares a bit
// with its own, in slot order; and one expected event, watched by a timer of the broadcaster's own.
#pragma once

#include <cstdint>

class cNetEvent;
class cNetTimer;
class cTimerManager;

// Anything that hears online events: its mask says which.
class cEventListener {
public:
    explicit cEventListener(uint32_t mask) : mEventMask(mask) {}
    virtual ~cEventListener() = default;
    virtual void HandleEvent(cNetEvent& event) = 0;
    uint32_t GetEventMask() const { return mEventMask; }

protected:
    uint32_t mEventMask;
};

class cEventBroadcaster {
public:
    static constexpr int32_t MAX_LISTENERS = 75;
    static constexpr const char* TIMER_NAME = "event broadcaster";

    cEventBroadcaster() = default;
    ~cEventBroadcaster();
    cEventBroadcaster(const cEventBroadcaster&) = delete;
    cEventBroadcaster& operator=(const cEventBroadcaster&) = delete;

    // The listener's slot (its old one when it is already in); -1 when every slot is taken or it is none.
    int32_t AddListener(cEventListener* listener);
    // Empties the slot the holder names and sets the holder to -1; a slot of -1 or outside the table
    // empties nothing.
    void RemoveListener(int32_t& slot);
    cEventListener* GetListener(int32_t slot) const;

    // Calls every listener whose mask shares a bit with the event's, in slot order; a listener taken
    // out during the delivery is not called afterwards. Whether anyone was called.
    bool RaiseEvent(cNetEvent& event);
    // The expected event's time-out takes its own alarm; every other event is raised.
    bool SendEvent(cNetEvent& event);
    // Waits for an event of the type for the milliseconds given, on the broadcaster's own timer.
    void ExpectEvent(int32_t type, float milliseconds);
    void CancelExpectedEvent();

    // Keeps the manager and makes the broadcaster's own timer from it.
    void SetTimerManager(cTimerManager* timers);

    bool IsExpecting() const { return mExpecting; }
    int32_t GetExpectedType() const { return mExpectedType; }
    const cNetTimer* GetTimer() const { return mTimer; }

private:
    // True when the event was the alarm of the expected event's time-out: it reaches no listener.
    bool TakeExpectedEvent(const cNetEvent& event);

    cEventListener* mListeners[MAX_LISTENERS] = {};
    cTimerManager* mTimerManager = nullptr;
    bool mExpecting = false;
    int32_t mExpectedType = 36;
    float mExpectTimeout = 0.0f;
    cNetTimer* mTimer = nullptr;
};
