// The weaponised vehicle's launch list, the driver throttle and the key-framed driver's velocities.
#include "source/common/ai/environmentmanager/vehiclecontrols.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/core/scene.h"

namespace {

constexpr float THROTTLE_BAND_KMH = 5.0f;
// A frame shorter than this gives no velocity. The test against it is negated on purpose: every
// comparison with NaN is false, so a NaN frame time is refused as well.
constexpr float MIN_FRAME_SECONDS = 1e-6f;

}  // namespace

// ---- Launch list ----

void cVehicleLaunchList::Kill(cDynamicProp& prop) {
    // A prop without an environment gets no request. For the others the kill is only requested,
    // with a delay of 2 seconds, so the list must drop its own entry rather than wait for the prop
    // to go.
    cEnvironmentManager* environment = prop.GetEnvironment();
    if (environment != nullptr) environment->RequestKillProp(&prop, KILL_DELAY, true, true);
}

// A fresh entry has no prop set, which is what makes the slot free for Add. The count must drop
// with it, because Update skips the whole list at zero.
void cVehicleLaunchList::ClearEntry(tEntry& entry) {
    entry = tEntry();
    if (mCount > 0) --mCount;
}

bool cVehicleLaunchList::Add(cDynamicProp* prop, float timeToLive, bool launching, float launchDelay) {
    if (prop == nullptr) return false;
    tEntry* chosen = nullptr;
    for (tEntry& entry : mEntries) {
        // IsSet asks whether the slot is taken, not whether its prop still exists. An entry whose
        // prop has gone stays taken until Update clears it.
        if (!entry.mProp.IsSet()) {
            chosen = &entry;
            break;
        }
    }
    if (chosen != nullptr) {
        ++mCount;
    } else {
        // Picks the shortest life among the entries below 16 seconds: of 20, 12 and 9 it takes the
        // 9. If all have 16 or more the new prop is refused and the list stays as it was.
        for (tEntry& entry : mEntries)
            if (entry.mTimeToLive < REPLACEABLE_SECONDS &&
                (chosen == nullptr || entry.mTimeToLive < chosen->mTimeToLive))
                chosen = &entry;
        if (chosen == nullptr) return false;
        // A replaced entry is no new one: the count stays.
        if (cDynamicProp* old = chosen->mProp.Get()) Kill(*old);
    }
    // All four fields are overwritten, so a replaced entry leaves neither its delay nor its
    // launching state behind.
    chosen->mProp = tPropHandle::Of(prop);
    chosen->mTimeToLive = timeToLive;
    chosen->mLaunching = launching ? 1 : 0;
    chosen->mLaunchDelay = launchDelay;
    return true;
}

void cVehicleLaunchList::Update(float seconds, float secondsSinceCreation, const COORD3& localPlayerPosition,
                                tHoldStep hold, void* holdContext) {
    if (mCount <= 0) return;
    for (tEntry& entry : mEntries) {
        if (!entry.mProp.IsSet()) continue;
        cDynamicProp* prop = entry.mProp.Get();
        // A prop destroyed elsewhere leaves its entry: it would hold a place in the list for good.
        if (prop == nullptr) {
            ClearEntry(entry);
            continue;
        }
        // Life is tested before the frame is taken off it. With 0.01 s left and a 0.016 s frame
        // the entry goes to -0.006 and still acts in this call; the next call kills it.
        if (entry.mTimeToLive <= 0.0f) {
            Kill(*prop);
            ClearEntry(entry);
            continue;
        }
        entry.mTimeToLive -= seconds;
        if (entry.mLaunching == 0) {
            if (hold != nullptr) hold(holdContext, *prop);
            continue;
        }
        // The update that uses up the delay returns here too, so the impulse comes one update
        // later at the earliest.
        if (entry.mLaunchDelay > 0.0f) {
            entry.mLaunchDelay -= seconds;
            continue;
        }
        // An expired delay stays expired while the vehicle is too young, so the prop is flung on
        // the first update after that limit.
        if (secondsSinceCreation <= FIRST_LAUNCH_SECONDS || prop->mTransform == nullptr) continue;
        COORD3 toward = localPlayerPosition - prop->mTransform->mPosition;
        const float length = toward.Length();
        // The direction is normalised with its height included, then only x and z are used. An
        // offset of (3, 4, 0) has length 5 and gives the impulse (60, 75, 0). At zero length
        // nothing is divided and the push is purely upward.
        if (length > 0.0f) toward = toward * (1.0f / length);
        prop->ApplyLinearImpulse(
            COORD3(toward.x * HORIZONTAL_IMPULSE, VERTICAL_IMPULSE, toward.z * HORIZONTAL_IMPULSE));
        entry.mLaunchDelay = RandomFloatRange(MIN_RELAUNCH_DELAY, MAX_RELAUNCH_DELAY);
    }
}

// ---- Driver input ----

float GetDriverThrottle(bool inputActive, bool gasPressed, float speedKmh, float topSpeedKmh, float kitValue) {
    if (!inputActive || !gasPressed) return kitValue;
    // With a top speed of 100 the value is 1 at 95, 0.4 at 98 and 0 at 100. The clamp covers the
    // speeds outside that band.
    const float value = 1.0f - (speedKmh - (topSpeedKmh - THROTTLE_BAND_KMH)) / THROTTLE_BAND_KMH;
    return std::clamp(value, 0.0f, 1.0f);
}

tDriverStatus MakeDriverStatus(float throttle, float steering, float thirdAxis, bool handbrake, float driveValue) {
    tDriverStatus status;
    status.mThrottle = throttle;
    status.mSteering = steering;
    status.mThirdAxis = thirdAxis;
    status.mHandbrake = handbrake;
    // Strictly below 0.1, so a drive value of 0 counts as reverse while exactly 0.1 does not.
    status.mReverse = driveValue < tDriverStatus::REVERSE_DRIVE_VALUE;
    return status;
}

// ---- Key-framed driver ----

bool ComputeKeyframeVelocities(const COORD3& position, const QUAT& rotation, const COORD3& targetPosition,
                               const QUAT& targetRotation, float seconds, tKeyframeVelocities& out) {
    // The inverse of a zero frame time is no velocity.
    if (!(seconds >= MIN_FRAME_SECONDS)) return false;
    const float inverse = 1.0f / seconds;
    // The whole distance is covered in one step: 0.5 units in 0.02 s ask for a speed of 25.
    out.mLinear = (targetPosition - position) * inverse;
    // The shorter turn from the pose to the target, as an axis times its angle.
    QUAT turn = QUAT::Multiply(targetRotation, rotation.GetConjugate());
    // A quaternion and its negative are the same rotation, but a negative w stands for more than
    // half a turn. Flipping it makes a turn of 270 degrees one of 90 the other way.
    if (turn.w < 0.0f) turn = -turn;
    COORD3 axis;
    float angle = 0.0f;
    turn.ToAxisAngle(axis, angle);
    // With no turn left the axis has no meaning, so it is not used and the angular velocity is
    // zero.
    out.mAngular = angle > 0.0f ? axis * (angle * inverse) : COORD3(0.0f, 0.0f, 0.0f);
    return true;
}
