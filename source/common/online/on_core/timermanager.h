// The online side's timers: millisecond timers kept in a named registry, checked once a frame, whose
// alarms reach the listeners through the event broadcaster, and deleted once their owners give them back.
#pragma once

#include <cstdint>

#include "source/common/online/on_core/namedregistry.h"
#include "source/common/online/on_core/onlineresource.h"

class cEventBroadcaster;

// The millisecond tick of the online side: the performance counter in milliseconds, cut to 32 bits.
// Every difference of two ticks is taken unsigned, so a wrap of the count still gives the true time.
uint32_t GetNetTickCount();

class cNetTimer : public cOnlineResource {
public:
    static constexpr int32_t RESOURCE_KIND = 18;

    cNetTimer(int32_t id, cEventBroadcaster* broadcaster, void* context);

    int32_t GetResourceKind() const override { return RESOURCE_KIND; }
    virtual uint32_t GetCurrentTime() const { return GetNetTickCount(); }

    // Starts counting from now; an armed alarm stays armed.
    void Start() {
        mStartTick = mLapTick = GetCurrentTime();
        mLapFromStart = true;
    }
    // Starts counting from now and arms the alarm for the duration.
    bool StartAlarm(float milliseconds);
    // Back to zero and disarmed.
    void Reset();
    float ElapsedSinceStart() const;
    float Elapsed() const { return ElapsedAt(GetCurrentTime()); }
    // The same at a tick the caller has read: one read serves every timer of one update.
    float ElapsedAt(uint32_t now) const { return static_cast<float>(now - mLapTick); }
    // The time since the last lap (the start for the first one); the lap begins again now.
    float Lap();
    float LapAt(uint32_t now) {
        const uint32_t from = mLapFromStart ? mStartTick : mLapTick;
        mLapFromStart = false;
        mLapTick = now;
        return static_cast<float>(now - from);
    }

    bool IsArmed() const { return mArmed; }

    // When armed and past its duration: disarms and sends the alarm with the timer's id.
    void Check();

private:
    cEventBroadcaster* mEventBroadcaster;
    uint32_t mStartTick = 0;
    uint32_t mLapTick = 0;
    bool mLapFromStart = false;
    bool mArmed = false;
    float mDuration = 0.0f;
};

class cTimerManager : public cNamedRegistry {
public:
    static constexpr int32_t ID_BASE = 300;
    static constexpr int32_t KIND_TIMER = 0;

    // The owner is the event broadcaster every timer sends its alarm through.
    cTimerManager(int32_t heap, int32_t capacity, int32_t idBase, cEventBroadcaster* broadcaster);
    ~cTimerManager() override;

    bool IsReady() const override { return true; }
    // Deletes every timer, given back or not.
    void DeleteAll() override;
    // Checks every timer in use and deletes the ones given back.
    void Update() override;

    // A stopped timer under the next free id; none for another kind, or when the heap or the registry
    // has no room.
    cNetTimer* CreateTimer(int32_t kind, const char* name);

private:
    void DeleteEntry(int32_t index);
};
