// What the props keep of the vehicles: the list of props a weaponised vehicle has
// launched, the throttle its driver input hands the physics kit, and the velocities of the key-framed
// motion driver of moving props.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

// The props a weaponised vehicle has launched: each lives out its time, and a launching one is flung
// at the local player again every few seconds.
class cVehicleLaunchList {
public:
    static constexpr int32_t MAX_ENTRIES = 24;
    static constexpr float REPLACEABLE_SECONDS = 16.0f;  // a full list gives up only an entry below this
    static constexpr float KILL_DELAY = 2.0f;
    static constexpr float FIRST_LAUNCH_SECONDS = 2.0f;  // after the vehicle's creation
    static constexpr float HORIZONTAL_IMPULSE = 100.0f;
    static constexpr float VERTICAL_IMPULSE = 75.0f;
    static constexpr float MIN_RELAUNCH_DELAY = 4.0f;
    static constexpr float MAX_RELAUNCH_DELAY = 8.0f;

    struct tEntry {
        tPropHandle mProp;
        float mTimeToLive = 0.0f;
        float mLaunchDelay = 0.0f;
        uint8_t mLaunching = 0;
    };
    // The vehicle's own hold step for a prop that is not launching.
    using tHoldStep = void (*)(void* context, cDynamicProp& prop);

    // The first empty entry takes the prop; a full list replaces the entry with the least time to live
    // below 16 seconds, killing its prop first. False (the prop not added) when none qualifies.
    bool Add(cDynamicProp* prop, float timeToLive, bool launching, float launchDelay);
    // Only while the list holds props: expired props are killed, launching ones flung at the player.
    void Update(float seconds, float secondsSinceCreation, const COORD3& localPlayerPosition, tHoldStep hold,
                void* holdContext);
    int32_t GetCount() const { return mCount; }
    const tEntry& GetEntry(int32_t index) const { return mEntries[index]; }
    void Clear() { *this = cVehicleLaunchList(); }

private:
    static void Kill(cDynamicProp& prop);
    void ClearEntry(tEntry& entry);

    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

// The throttle of the analog driver input: with the input active and the gas pressed it falls from 1
// to 0 over the last 5 km/h below the top speed; otherwise the kit's own value.
float GetDriverThrottle(bool inputActive, bool gasPressed, float speedKmh, float topSpeedKmh, float kitValue);

// What the driver input hands the kit, in its order.
struct tDriverStatus {
    static constexpr float REVERSE_DRIVE_VALUE = 0.1f;
    float mThrottle = 0.0f;
    float mSteering = 0.0f;
    float mThirdAxis = 0.0f;
    bool mHandbrake = false;
    bool mReverse = false;
};
tDriverStatus MakeDriverStatus(float throttle, float steering, float thirdAxis, bool handbrake, float driveValue);

// The key-framed driver's step: the velocities that bring a body from its pose to the target in one
// physics step of the frame time. A frame time below 1e-6 gives no step (false, nothing written).
struct tKeyframeVelocities {
    static constexpr float MAX_FORCE = 50.0f;
    static constexpr float LIMIT = 99999.0f;
    COORD3 mLinear{0.0f, 0.0f, 0.0f};
    COORD3 mAngular{0.0f, 0.0f, 0.0f};
};
bool ComputeKeyframeVelocities(const COORD3& position, const QUAT& rotation, const COORD3& targetPosition,
                               const QUAT& targetRotation, float seconds, tKeyframeVelocities& out);
