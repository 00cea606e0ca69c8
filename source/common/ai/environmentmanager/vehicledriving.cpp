/*
 * Runs one frame of driving: input values become lasting state on the vehicle (pedal flags, stuck
 * timer, drive direction, spin) and impulses, friction and brake settings on its body.
 * cVehicle::UpdateDriving gathers the clock, the battle state and the input table, then calls the
 * free UpdateDriving, which reaches the physics through the cVehicleDrivingBody interface.
 * cVehicleKitDrivingBody, at the end, answers that interface from the drive train's body and kit
 * vehicle. The numbered steps depend on their order: the stuck timing feeds the reverse switch,
 * and the spin step decides which side impulse follows.
 */
#include "source/common/ai/environmentmanager/vehicledriving.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/vehiclephysicsobject.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

using tTuning = tDrivingTuning;
constexpr float DEGREES = PI / 180.0f;

// Compares hashes of the two names. A vehicle without an owner, a definition or a name matches
// nothing.
bool DefinitionIs(const cVehicle& vehicle, const char* name) {
    const cDynamicProp* owner = vehicle.GetOwner();
    const cBaseItem* item = owner != nullptr ? owner->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName(name);
}

// The slot indexes the 16-entry tables, so a value outside 0 to 15 means that the vehicle has
// none. The pointer must not be null.
bool HasSlot(const cVehicle* vehicle) { return vehicle->mInputSlot >= 0 && vehicle->mInputSlot < 16; }

// A zero vector stays zero instead of dividing by its length. The direction tests below rely on
// this: a standing vehicle's travel direction gives a dot product of 0 and fails them.
COORD3 Normalised(const COORD3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// Chassis space into the world.
COORD3 ToWorld(const COORD3& local, const COORD3& side, const COORD3& up, const COORD3& forward) {
    // Rotation alone, with no position added, so it suits directions and impulses but not points.
    return side * local.x + up * local.y + forward * local.z;
}

// Without wheels the answer is false, so a body that has no kit vehicle counts as airborne.
bool AnyWheelTouches(const cVehicleDrivingBody& body) {
    for (int32_t w = 0; w < body.GetWheelCount(); ++w)
        if (body.IsWheelInContact(w)) return true;
    return false;
}

// Without wheels the answer is true, the opposite of what AnyWheelTouches gives for the same body.
bool EveryWheelTouches(const cVehicleDrivingBody& body) {
    for (int32_t w = 0; w < body.GetWheelCount(); ++w)
        if (!body.IsWheelInContact(w)) return false;
    return true;
}

void DamageHoldingProp(cDynamicProp* prop) {
    if (prop != nullptr && GivesWayToStuckVehicle(*prop)) prop->ApplyDamage(tTuning::STUCK_PROP_DAMAGE, nullptr);
}

}  // namespace

bool GivesWayToStuckVehicle(const cDynamicProp& prop) {
    // Another vehicle is not damaged for being in the way. The two van definitions below are
    // exempt by name, and a prop without a name gives way.
    if (prop.GetExtension() != nullptr && prop.GetExtension()->AsVehicle() != nullptr) return false;
    const char* name = prop.mItemDef != nullptr ? prop.mItemDef->GetName() : nullptr;
    return name == nullptr || (HashName(name) != HashName("merc_van") && HashName(name) != HashName("merc_van_dmg"));
}

// ---- The input table ----

float LookupVehicleInput(const cVehicle* vehicle, const float (&slots)[16], const float (&players)[4]) {
    if (vehicle == nullptr) return 0.0f;
    // The vehicle's own slot wins over its driver. Slot 3 reads slots[3]; with slot -1 and a
    // player driver of index 2 the value comes from players[2].
    if (HasSlot(vehicle)) return slots[vehicle->mInputSlot];
    const cGameActor* driver = vehicle->GetDriver();
    // An NPC driver has no player entry of its own (index -1): it reads player 0's, as no driver does.
    const int32_t player = driver != nullptr && driver->IsPlayer() ? driver->mIndex : 0;
    // An index outside 0 to 3 falls back to entry 0 rather than reading past the table.
    return players[player >= 0 && player < 4 ? player : 0];
}

float GetVehicleSteer(const cVehicle* vehicle, const tVehicleInputTable& table) {
    return LookupVehicleInput(vehicle, table.mSteer, table.mPlayerSteer);
}

float GetVehicleAxisY(const cVehicle* vehicle, const tVehicleInputTable& table) {
    return LookupVehicleInput(vehicle, table.mAxisY, table.mPlayerAxisY);
}

float GetVehicleThrottle(const cVehicle* vehicle, const tVehicleInputTable& table) {
    // A wrecked vehicle gets no throttle, whatever the table holds; its steering and brake are
    // still read as usual.
    if (vehicle != nullptr && vehicle->GetOwner() != nullptr && vehicle->GetOwner()->mDurability <= 0.0f) return 0.0f;
    return LookupVehicleInput(vehicle, table.mThrottle, table.mPlayerThrottle);
}

float GetVehicleBrake(const cVehicle* vehicle, const tVehicleInputTable& table) {
    return LookupVehicleInput(vehicle, table.mBrake, table.mPlayerBrake);
}

void SetVehicleControllerMode(cVehicle* vehicle, tVehicleInputTable& table, int32_t mode, bool driverLocalOrUnowned) {
    if (vehicle != nullptr && HasSlot(vehicle) && driverLocalOrUnowned)
        table.mControllerMode[vehicle->mInputSlot] = mode;
}

bool GetVehicleButton(const cVehicle* vehicle, const tVehicleInputTable& table) {
    // Unlike the axes, the button has no per-player fallback: a vehicle without a slot reads as
    // not pressed.
    return vehicle != nullptr && HasSlot(vehicle) && table.mButton[vehicle->mInputSlot] != 0;
}

// ---- Tuning ----

float GetDrivingSideImpulse(const cVehicleItem& item, float speedKmh) {
    // Three speed points hold three impulses, and a cosine eases between neighbours. With speeds
    // 0, 50, 100 and impulses 0, 10, 20, a speed of 25 gives t = 0.5 and an impulse of 5, and 75
    // gives 15.
    const float* speeds = item.mSteeringDrivingSideImpulseSpeed;
    const float* impulses = item.mSteeringDrivingSideImpulse;
    const int32_t from = speedKmh < speeds[1] ? 0 : 1;
    const float span = speeds[from + 1] - speeds[from];
    // The clamp holds the end impulses outside the table. Two equal speed points give t = 0
    // instead of a division by zero.
    const float t = span > 0.0f ? std::clamp((speedKmh - speeds[from]) / span, 0.0f, 1.0f) : 0.0f;
    return impulses[from] + (1.0f - std::cos(PI * t)) * (impulses[from + 1] - impulses[from]) * 0.5f;
}

float GetReverseDelay(cVehicle& vehicle) {
    // The definition's name is tested first, so it overrides the delays by vehicle class. The
    // result is in seconds and is compared with the time since the vehicle last moved.
    if (DefinitionIs(vehicle, "MinigameZombieTank")) return 0.0f;
    if (vehicle.IsSportsCar()) return tTuning::SPORTS_CAR_REVERSE_DELAY;
    if (vehicle.AsBike() != nullptr) return tTuning::BIKE_REVERSE_DELAY;
    return 0.0f;
}

bool IsDriverUnableToDrive(int32_t animState) {
    for (int32_t state : {137, 138, 667, 669, 866, 867})
        if (animState == state) return true;
    return false;
}

// ---- The frame's step ----

void UpdateDriving(cVehicle& vehicle, cVehicleDrivingBody& body, const tVehicleInputTable& table,
                   const tDrivingFrame& frame) {
    const cVehicleItem* item = vehicle.mItem;
    const float now = frame.mNow;
    const float dt = vehicle.mFrameTime;
    const COORD3 velocity = body.GetLinearVelocity();
    const float bodySpeed = velocity.Length();
    // Metres per second to km/h: 10 m/s is 36. This comes from the whole velocity, so falling
    // counts too, whereas mForwardSpeed does not come from this figure.
    const float speedKmh = bodySpeed * 3.6f;

    // 1. Nobody at the wheel: the spin ends and a rolling vehicle holds its handbrake.
    const cGameActor* driver = vehicle.GetDriver();
    // Leaving on a null item here is what lets the steps below read the definition without testing
    // it again.
    if (item == nullptr || driver == nullptr || IsDriverUnableToDrive(driver->GetStatusInfo().GetCurrentAnimState())) {
        vehicle.mSpinState = cVehicle::SPIN_NONE;
        if (speedKmh > tTuning::DIRECTION_EPSILON) {
            // A fresh status carries the handbrake, with no pedal or steering set by this step. It
            // is handed over with the world lock requested, unlike the ordinary input further
            // down.
            physics::tDriverInputStatus status;
            status.handbrake = true;
            body.SetDriverInputStatus(status, true);
        }
        return;
    }

    // 2 and 3. The input, to the kit and to the peer.
    const float steer = GetVehicleSteer(&vehicle, table);
    const float axisY = GetVehicleAxisY(&vehicle, table);
    const float throttle = GetVehicleThrottle(&vehicle, table);
    const float brake = GetVehicleBrake(&vehicle, table);
    vehicle.mSteerInput = steer;
    // Two different measures: slow looks at the forward speed and drives the reverse switch, while
    // still looks at the whole body speed and drives the stuck timing.
    const bool slow = std::fabs(vehicle.mForwardSpeed) < tTuning::SLOW_SPEED_KMH;
    const bool still = bodySpeed < tTuning::STILL_SPEED;
    physics::tDriverInputStatus status;
    status.steeringX = steer;
    status.steeringY = axisY;
    // This is the direction decided in the previous frame, as the reverse switch runs later. A
    // change of direction therefore reaches the kit one frame after it is made.
    status.reverseButton = vehicle.mDriveDirection == cVehicle::DRIVE_REVERSE;
    status.brake = brake;
    status.accelerator = throttle;
    body.SetDriverInputStatus(status, false);
    // On other machines' vehicles the net values are left as they were, so local table entries do
    // not overwrite them.
    if (frame.mDriverLocalOrUnowned) {
        vehicle.mNetSteer = steer;
        vehicle.mNetThrottle = throttle;
        vehicle.mNetBrake = brake;
    }

    // 4. The pedals.
    const bool braking = brake > tTuning::PEDAL_THRESHOLD;
    const bool accelerating = throttle > tTuning::PEDAL_THRESHOLD;
    const bool turnWindow =
        (vehicle.mSpinState == cVehicle::SPIN_DONUT || vehicle.mSpinState == cVehicle::SPIN_QUICK) &&
        item->mSteeringQuickSpinDontBrakeOutTurnWindow && std::fabs(steer) > item->mSteeringQuickSpinTurnWindow;
    // Both pedal bits are cleared before being set again, and the other bits in the byte are kept.
    // In the turn window the braking bit stays clear although the kit has already received the
    // brake value.
    uint8_t flags = vehicle.mVehicleFlags & ~(cVehicle::VFLAG_BRAKING | cVehicle::VFLAG_ACCELERATING);
    if (braking && !turnWindow) flags |= cVehicle::VFLAG_BRAKING;
    if (accelerating) flags |= cVehicle::VFLAG_ACCELERATING;
    vehicle.mVehicleFlags = flags;
    vehicle.mThrottle = throttle;

    // 5. Stuck timing.
    if (braking != accelerating && still) {
        // The start time is taken on the first stuck frame alone; taking it again on later frames
        // would keep the stuck time at zero and the push would not begin.
        if (vehicle.mStuck == 0) vehicle.mStuckStartTime = now;
        vehicle.mStuck = 1;
    } else if (!still || (braking && accelerating)) {
        // Movement or both pedals together reset the timer. Standing still with no pedal reaches
        // neither branch, so the stuck flag and both times stay as they were.
        vehicle.mLastMovingTime = now;
        vehicle.mStuck = 0;
    }

    COORD3 side, up, forward;
    body.GetChassisAxes(side, up, forward);

    // 6. The unstuck push, along the ground unless the definition pushes along the chassis.
    if (vehicle.mStuck != 0) {
        const float stuckTime = now - vehicle.mStuckStartTime;
        // Dropping the height keeps the push level. The vector is normalised before use, so a
        // tilted chassis is pushed as hard as a level one.
        const COORD3 flat(forward.x, 0.0f, forward.z);
        // A chassis standing on its nose or its tail has no way along the ground to be pushed.
        const bool hasDirection = item->mDoNotProjectImpulseOnXZ
                                      ? std::fabs(1.0f - forward.y) > tTuning::DIRECTION_EPSILON
                                      : Dot(flat, flat) > tTuning::DIRECTION_EPSILON;
        if (stuckTime > tTuning::STUCK_DELAY && hasDirection) {
            const float factor = std::clamp(stuckTime / tTuning::STUCK_DELAY, 0.0f, 1.0f);
            // In reverse the brake pedal is what drives the vehicle, so it supplies the push with
            // its sign turned: a brake of 0.8 gives -0.8 along the forward direction.
            const float pedal = vehicle.mDriveDirection == cVehicle::DRIVE_REVERSE ? -brake : throttle;
            const COORD3 direction = item->mDoNotProjectImpulseOnXZ ? forward : Normalised(flat);
            // Scaling by dt spreads the definition's impulse over a second: 1000 at full pedal
            // with dt = 0.02 adds 20 this frame. The pedal's sign chooses forwards or backwards.
            body.ApplyLinearImpulse(direction * (item->mUnstuckImpulse * factor * pedal * dt));
            cDynamicProp* hits[16] = {};
            // The limit passed must match the size of the hits array.
            const int32_t count = body.CastChassisDown(tTuning::STUCK_CAST_DISTANCE, hits, 16);
            bool damaged = false;
            for (int32_t i = 0; i < count; ++i) {
                DamageHoldingProp(hits[i]);
                damaged = true;
            }
            // The definition's wheel count is capped so that the index stays below MAX_WHEELS.
            const int32_t wheels = std::min(item->mNumberOfWheels, cVehicle::MAX_WHEELS);
            for (int32_t w = 0; w < wheels; ++w) {
                if (vehicle.mWheelContactProps[w] == nullptr) continue;
                DamageHoldingProp(vehicle.mWheelContactProps[w]);
                damaged = true;
            }
            // Called once after both loops. The flag is raised by a prop found under the chassis
            // or at a wheel, even one that DamageHoldingProp spared.
            if (damaged) body.ReevaluateCollisions();
        }
    }

    // 7. The reverse switch of the brake pedal.
    const float wait = now - vehicle.mLastMovingTime;
    // One change of state a frame, so going from idle to reverse passes through stopped and takes
    // at least two frames.
    switch (vehicle.mDriveDirection) {
        case cVehicle::DRIVE_IDLE:
            // The delay applies while the brake stays pressed. Letting go of it when slow reaches
            // the stopped state at once, and pressing it again then reverses without the wait.
            if (slow && (!braking || wait > GetReverseDelay(vehicle)))
                vehicle.mDriveDirection = cVehicle::DRIVE_STOPPED;
            break;
        case cVehicle::DRIVE_STOPPED:
            if (!slow)
                vehicle.mDriveDirection = cVehicle::DRIVE_IDLE;
            else if (braking && !accelerating)
                vehicle.mDriveDirection = cVehicle::DRIVE_REVERSE;
            break;
        default:
            // Reverse lasts as long as the brake alone is pressed, at whatever speed; adding the
            // throttle ends it too.
            if (!braking || accelerating) vehicle.mDriveDirection = cVehicle::DRIVE_IDLE;
            break;
    }

    // 8. A sleeping chassis wakes for the pedal.
    if ((throttle > 0.0f || vehicle.mDriveDirection == cVehicle::DRIVE_REVERSE) && !body.IsActive()) body.Activate();

    // 9. Air control.
    const bool anyTouches = AnyWheelTouches(body);
    const bool frontWheelUp = body.IsFrontWheelUp();
    float yawStrength = 0.0f;
    float pitchStrength = 0.0f;
    // A wheelie state of 6 means none, so a bike in a wheelie or an endo gets no yaw help here.
    // Other vehicles pass whatever the frame's state says.
    if ((vehicle.AsBike() == nullptr || frame.mWheelieState == 6) && frontWheelUp) {
        yawStrength = item->mSteeringAngularImpulseWhenFrontWheelUp * DEGREES;
    } else if (!anyTouches) {
        yawStrength = item->mSteeringAngularImpulseWhenAllWheelsUp * DEGREES;
        pitchStrength = item->mSteeringPitchAngularImpulseInAir * DEGREES;
    }
    // The signs make a positive steer turn about the negative up axis and a positive Y axis turn
    // about the negative side axis. With both strengths still zero the sum is zero, and no impulse
    // is applied below.
    COORD3 angular = up * -(steer * yawStrength * dt) + side * -(axisY * pitchStrength * dt);
    // In the air the steering also rolls the chassis about its forward axis, on top of the yaw.
    if (!anyTouches) angular = angular + forward * (item->mSteeringTiltAngularImpulseInAir * DEGREES * dt * steer);
    if (Dot(angular, angular) > 0.0f) body.ApplyAngularImpulse(angular);

    // 10. The engine's back push at the rear axle, only while it holds the vehicle back on the ground.
    const COORD3 rearAxle = body.GetAxleCentre(0);
    const COORD3 frontAxle = body.GetAxleCentre(1);
    // The maximum torque is the divisor below, so zero must be kept out.
    if (!frontWheelUp && item->mEngineMaxTorque != 0.0f) {
        const bool none =
            (body.IsActive() && !anyTouches) || accelerating || vehicle.mDriveDirection == cVehicle::DRIVE_REVERSE;
        if (!none) {
            // The definition's vector is scaled by the share of full torque: 100 out of 200 with
            // dt = 0.02 applies a hundredth of it this frame.
            const COORD3 push =
                item->mEngineBackImpulseWhenFullTorque * (dt * (body.GetEngineTorque() / item->mEngineMaxTorque));
            if (Dot(push, push) > 0.0f) body.ApplyPointImpulse(push, rearAxle);
        }
    }

    // 11. The pivot turn on the spot.
    if (item->mSteeringCanPivot && item->mSteeringMaxSpeedForPivotKMH > body.GetKitSpeedKmh()) {
        // The spin is split along the chassis axes so that the pitch and roll rates are put back
        // unchanged and just the yaw rate is replaced. A steer of 0.5 sets half of PIVOT_YAW_RATE,
        // and a centred stick sets the yaw to zero.
        const COORD3 spin = body.GetAngularVelocity();
        const COORD3 local(Dot(spin, side), -(tTuning::PIVOT_YAW_RATE * steer), Dot(spin, forward));
        body.SetAngularVelocity(ToWorld(local, side, up, forward));
    }

    // 12. Brake set-ups: both pedals block the front wheel alone (the rear pair on the sports car).
    const int32_t pedals = (braking ? 1 : 0) + (accelerating ? 1 : 0);
    const tAxleSet* axle0 = item->GetAxleSetForWheel(0);
    const tAxleSet* axle1 = item->GetAxleSetForWheel(1);
    if (vehicle.AsBike() != nullptr) {
        // Two pedals override the definition's brake set-up and one pedal restores it. With no
        // pedal nothing is written, so the last set-up stays in force.
        if (pedals == 2) {
            body.SetWheelBrake(0, true, 0.0f);
            body.SetWheelBrake(1, false, axle1 != nullptr ? axle1->mBrakeMinPedalInputToBlock : 0.0f);
        } else if (pedals == 1 && axle0 != nullptr && axle1 != nullptr) {
            body.SetWheelBrake(0, axle0->mBrakeIsConnectedToHandbrake, axle0->mBrakeMinPedalInputToBlock);
            body.SetWheelBrake(1, axle1->mBrakeIsConnectedToHandbrake, axle1->mBrakeMinPedalInputToBlock);
        }
    } else if (vehicle.IsSportsCar()) {
        // The same scheme over four wheels: with both pedals, wheels 0 and 1 block at zero pedal
        // input, while wheels 2 and 3 are taken off the handbrake and keep their own threshold.
        for (int32_t w = 0; w < 4; ++w) {
            const tAxleSet* axle = item->GetAxleSetForWheel(w);
            if (axle == nullptr) continue;
            if (pedals == 2)
                body.SetWheelBrake(w, w < 2, w < 2 ? 0.0f : axle->mBrakeMinPedalInputToBlock);
            else if (pedals == 1)
                body.SetWheelBrake(w, axle->mBrakeIsConnectedToHandbrake, axle->mBrakeMinPedalInputToBlock);
        }
    }

    // 13. The quick spin and the donut.
    const bool fast = vehicle.mForwardSpeed > item->mSteeringMaxSpeedForDonut;
    // Brake at speed asks for a quick spin; below the donut limit the throttle must be pressed as
    // well, which asks for a donut.
    bool start = item->mSteeringCanQuickSpin && braking && (fast || accelerating);
    if (DefinitionIs(vehicle, "Hummer")) start = start && bodySpeed > tTuning::HUMMER_SPIN_SPEED;
    // A new spin needs every wheel on the ground, a quick spin is allowed until its duration runs
    // out, and a donut has no time limit. The side impulse step depends on this value too.
    const bool allowed = (vehicle.mSpinState == cVehicle::SPIN_NONE && EveryWheelTouches(body)) ||
                         (vehicle.mSpinState == cVehicle::SPIN_QUICK &&
                          now - vehicle.mSpinStartTime < item->mSteeringQuickSpinMaxDuration) ||
                         vehicle.mSpinState == cVehicle::SPIN_DONUT;
    if (start && allowed) {
        // A quick spin that slows to the donut limit or below becomes a donut and restarts the
        // clock. A donut that gathers speed stays a donut, and friction is written just on these
        // changes.
        if (vehicle.mSpinState == cVehicle::SPIN_NONE || (vehicle.mSpinState == cVehicle::SPIN_QUICK && !fast)) {
            vehicle.mSpinState = fast           ? cVehicle::SPIN_QUICK
                                 : accelerating ? cVehicle::SPIN_DONUT
                                                : cVehicle::SPIN_NONE;
            vehicle.mSpinStartTime = now;
            for (int32_t w = 0; w < 2; ++w) {
                const tAxleSet* axle = item->GetAxleSetForWheel(w);
                if (axle != nullptr)
                    body.SetWheelFriction(w, vehicle.mSpinState == cVehicle::SPIN_DONUT ? axle->mFrictionDonut
                                                                                        : axle->mFrictionQuickSpin);
            }
        }
    } else {
        // Reached when the pedals no longer ask for a spin or a quick spin has run out. The
        // definition's friction is written back in every such frame, to the same two wheels that
        // the spin altered.
        vehicle.mSpinState = cVehicle::SPIN_NONE;
        for (int32_t w = 0; w < 2; ++w) {
            const tAxleSet* axle = item->GetAxleSetForWheel(w);
            if (axle == nullptr) continue;
            body.SetWheelFriction(w, axle->mFriction);
            body.SetWheelViscosityFriction(w, axle->mViscosityFriction);
        }
    }

    // 14. The jump boost of the train battle, once an airborne phase.
    if (!anyTouches && item->mApplyJumpBoostInTrainBattle && vehicle.mJumpBoostUsed == 0 && frame.mTrainBattleRunning &&
        speedKmh > tTuning::JUMP_BOOST_SPEED_KMH && now - vehicle.mLastGroundTime > tTuning::JUMP_BOOST_AIR_TIME) {
        // Marked before the direction test, so a boost that fails the test is used up as well.
        vehicle.mJumpBoostUsed = 1;
        const COORD3 boost = ToWorld(item->mJumpBoost, side, up, forward);
        // The dot product of two unit vectors is the cosine between them, so the boost must point
        // roughly the way the vehicle flies: 1 is the same direction, 0 a right angle.
        if (Dot(Normalised(boost), Normalised(velocity)) > tTuning::JUMP_BOOST_ALIGNMENT)
            body.ApplyLinearImpulse(boost);
    }

    // 15. The steering side impulse at the rear, with its counter impulse at the front.
    vehicle.mSideImpulse = COORD3(0.0f, 0.0f, 0.0f);
    // Crossing with the world's up keeps the side axis level however the chassis leans. A forward
    // of (0, 0, 1) gives (-1, 0, 0), and a vertical forward gives zero, which the next test turns
    // away.
    const COORD3 sideAxis = Cross(forward, COORD3(0.0f, 1.0f, 0.0f));
    // The side impulse was cleared just above, so this early return leaves no value from an
    // earlier frame on the vehicle.
    if (Dot(sideAxis, sideAxis) <= tTuning::DIRECTION_EPSILON || !allowed) return;
    const COORD3 travel = Normalised(velocity);
    float strength = 0.0f;
    if (vehicle.mSpinState == cVehicle::SPIN_DONUT) {
        strength = item->mSteeringDonutSideImpulse;
    } else {
        // Standing still or rolling backwards gives no side impulse outside a donut.
        if (!(Dot(travel, forward) > 0.0f)) return;
        // A requested spin takes the quick spin's strength, ordinary driving with a pedal takes
        // the speed table's, and coasting takes none.
        strength = start                               ? item->mSteeringQuickSpinSideImpulse
                   : (throttle > 0.0f || brake > 0.0f) ? GetDrivingSideImpulse(*item, speedKmh)
                                                       : 0.0f;
    }
    // Stored per second, with dt applied on the next line. Strength 100 and steer 0.5 with forward
    // (0, 0, 1) give (50, 0, 0), as the minus undoes the side axis's sign.
    vehicle.mSideImpulse = Normalised(sideAxis) * -(strength * steer);
    const COORD3 impulse = vehicle.mSideImpulse * dt;
    // Scaled by the throttle, not by the steering, so without throttle there is no counter
    // impulse.
    const COORD3 counter = ToWorld(item->mSteeringQuickSpinFrontCounterImpulse * (dt * throttle), side, up, forward);
    COORD3 sidePoint = rearAxle;
    // Without the adjustment the counter impulse goes in whatever the spin state. With it, the
    // counter is kept for the quick spin, and a donut or plain driving pushes at the rear axle
    // alone.
    if (!item->mQuickSpinAppPointAdjust) {
        body.ApplyPointImpulse(counter, frontAxle);
    } else if (vehicle.mSpinState == cVehicle::SPIN_QUICK) {
        body.ApplyPointImpulse(counter, frontAxle);
        // The more the side impulse lines up with the travel, the further its point moves from the
        // rear to the front axle. An alignment of 0.5 with a magnitude of 0.6 gives k = 0.3, so 30
        // per cent of the way.
        const float k = std::fabs(Dot(Normalised(vehicle.mSideImpulse), travel)) * item->mQuickSpinAppPointAdjustMag;
        sidePoint = frontAxle * k + rearAxle * (1.0f - k);
    }
    body.ApplyPointImpulse(impulse, sidePoint);
}

void cVehicle::UpdateDriving() {
    // A vehicle without a drive train, an owner or a scene skips the frame, and its driving state
    // stays untouched.
    if (mDrivetrain == nullptr || mOwnerProp == nullptr || mOwnerProp->mScene == nullptr) return;
    cScene& scene = *mOwnerProp->mScene;
    cVehicleKitDrivingBody body(*mDrivetrain);
    tDrivingFrame frame;
    frame.mNow = scene.GetElapsedSeconds();
    // Without an AI manager or a battle manager the train battle counts as not running, which
    // rules out the jump boost.
    const cAIManager* ai = scene.GetAIManager();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    frame.mTrainBattleRunning = battles != nullptr && battles->IsBattleRunning(cBattleManager::BATTLE_TRAIN_CHASE);
    ::UpdateDriving(*this, body, scene.GetVehicleInputTable(), frame);
}

// ---- The kit's driving body ----

namespace {

// The two conversions copy the components as they are, with no change of scale or axes.
physics::tVector Kit(const COORD3& v) { return physics::tVector{v.x, v.y, v.z}; }
COORD3 Ours(const physics::tVector& v) { return COORD3(v.x, v.y, v.z); }

}  // namespace

// Here and in the methods below a missing body or kit vehicle is tolerated: queries answer zero or
// false, and commands do nothing.
COORD3 cVehicleKitDrivingBody::GetLinearVelocity() const {
    return mDrivetrain.mBody != nullptr ? Ours(physics::GetLinearVelocity(mDrivetrain.mBody)) : COORD3(0, 0, 0);
}

COORD3 cVehicleKitDrivingBody::GetAngularVelocity() const {
    return mDrivetrain.mBody != nullptr ? Ours(physics::GetAngularVelocity(mDrivetrain.mBody)) : COORD3(0, 0, 0);
}

void cVehicleKitDrivingBody::SetAngularVelocity(const COORD3& velocity) {
    if (mDrivetrain.mBody != nullptr) physics::SetAngularVelocity(mDrivetrain.mBody, Kit(velocity));
}

void cVehicleKitDrivingBody::ApplyLinearImpulse(const COORD3& impulse) {
    if (mDrivetrain.mBody != nullptr) physics::ApplyLinearImpulse(mDrivetrain.mBody, Kit(impulse));
}

void cVehicleKitDrivingBody::ApplyAngularImpulse(const COORD3& impulse) {
    if (mDrivetrain.mBody != nullptr) physics::ApplyAngularImpulse(mDrivetrain.mBody, Kit(impulse));
}

void cVehicleKitDrivingBody::ApplyPointImpulse(const COORD3& impulse, const COORD3& point) {
    if (mDrivetrain.mBody != nullptr) physics::ApplyPointImpulse(mDrivetrain.mBody, Kit(impulse), Kit(point));
}

float cVehicleKitDrivingBody::GetMass() const {
    return mDrivetrain.mBody != nullptr ? physics::GetMass(mDrivetrain.mBody) : 0.0f;
}

// The chassis frame has x to the side, y up and z forward; the axes are its unit vectors turned by
// the body's rotation.
void cVehicleKitDrivingBody::GetChassisAxes(COORD3& side, COORD3& up, COORD3& forward) const {
    QUAT rotation;
    if (mDrivetrain.mBody != nullptr) {
        const physics::tQuaternion q = physics::GetTransform(mDrivetrain.mBody).rotation;
        rotation = QUAT(q.x, q.y, q.z, q.w);
    }
    side = rotation.RotateVector(COORD3(1.0f, 0.0f, 0.0f));
    up = rotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));
    forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
}

bool cVehicleKitDrivingBody::IsActive() const {
    return mDrivetrain.mBody != nullptr && physics::IsActive(mDrivetrain.mBody);
}

void cVehicleKitDrivingBody::Activate() {
    if (mDrivetrain.mBody != nullptr) physics::Activate(mDrivetrain.mBody);
}

// Zero without a kit vehicle, which makes the loops over the wheels do nothing.
int32_t cVehicleKitDrivingBody::GetWheelCount() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetWheelCount() : 0;
}

bool cVehicleKitDrivingBody::IsWheelInContact(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr && mDrivetrain.mKitVehicle->GetWheelContactBody(wheel) != nullptr;
}

bool cVehicleKitDrivingBody::IsFrontWheelUp() const {
    // The steering wheels all off the ground and every other one on it.
    const cVehicleItem* item =
        mDrivetrain.mDriverInput.mVehicle != nullptr ? mDrivetrain.mDriverInput.mVehicle->mItem : nullptr;
    if (item == nullptr || GetWheelCount() == 0) return false;
    for (int32_t w = 0; w < GetWheelCount(); ++w) {
        const tAxleSet* axle = item->GetAxleSetForWheel(w);
        const bool steers = axle != nullptr && axle->mDoesWheelSteer;
        // The two flags must differ for each wheel: a steering wheel in contact or another wheel
        // off the ground ends the search. A wheel without an axle record counts as one that does
        // not steer.
        if (IsWheelInContact(w) == steers) return false;
    }
    return true;
}

void cVehicleKitDrivingBody::SetWheelFriction(int32_t wheel, float friction) {
    if (mDrivetrain.mKitVehicle != nullptr) mDrivetrain.mKitVehicle->SetWheelFriction(wheel, friction);
}

void cVehicleKitDrivingBody::SetWheelViscosityFriction(int32_t wheel, float friction) {
    if (mDrivetrain.mKitVehicle != nullptr) mDrivetrain.mKitVehicle->SetWheelViscosityFriction(wheel, friction);
}

void cVehicleKitDrivingBody::SetWheelBrake(int32_t wheel, bool connectedToHandbrake, float minPedalInputToBlock) {
    if (mDrivetrain.mKitVehicle != nullptr)
        mDrivetrain.mKitVehicle->SetWheelBrakeBlocking(wheel, connectedToHandbrake, minPedalInputToBlock);
}

void cVehicleKitDrivingBody::SetDriverInputStatus(const physics::tDriverInputStatus& status, bool underWorldLock) {
    // The drive train keeps its own copy, even when there is no kit vehicle to receive it. The
    // cast assigns the base part, as the derived status has no assignment from its base.
    static_cast<physics::tDriverInputStatus&>(mDrivetrain.mStatus) = status;
    if (mDrivetrain.mKitVehicle == nullptr) return;
    // The pointer stays null when no lock was asked for or there is no world, so the same test
    // pairs the lock with the unlock.
    physics::cWorld* world = underWorldLock ? physics::cWorld::Get() : nullptr;
    if (world != nullptr) world->Lock();
    mDrivetrain.mKitVehicle->SetDriverInputStatus(status);
    if (world != nullptr) world->Unlock();
}

float cVehicleKitDrivingBody::GetEngineTorque() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetEngineTorque() : 0.0f;
}

float cVehicleKitDrivingBody::GetKitSpeedKmh() const {
    // Whole km/h, as the kit's speed query answers.
    return mDrivetrain.mKitVehicle != nullptr
               ? static_cast<float>(static_cast<int32_t>(std::fabs(mDrivetrain.mKitVehicle->GetForwardSpeed()) * 3.6f))
               : 0.0f;
}

// Averages the hard points of the axle's wheels in chassis space and then moves the mean into the
// world. Hard points at x = -0.5 and 0.5 give a centre at x = 0.
COORD3 cVehicleKitDrivingBody::GetAxleCentre(int32_t axle) const {
    const physics::cVehicle* kit = mDrivetrain.mKitVehicle;
    const cVehicleItem* item =
        mDrivetrain.mDriverInput.mVehicle != nullptr ? mDrivetrain.mDriverInput.mVehicle->mItem : nullptr;
    if (kit == nullptr || mDrivetrain.mBody == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    const physics::tTransform pose = physics::GetTransform(mDrivetrain.mBody);
    const QUAT rotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    COORD3 sum(0.0f, 0.0f, 0.0f);
    int32_t count = 0;
    for (int32_t w = 0; w < kit->GetWheelCount(); ++w) {
        if (item == nullptr || item->GetAxleSetOfWheel(w) != axle) continue;
        sum = sum + Ours(kit->GetWheelParams(w)->hardpoint);
        ++count;
    }
    // An axle with no wheels, or a missing definition, gives the body's own position instead of a
    // division by zero.
    const COORD3 local = count > 0 ? sum * (1.0f / static_cast<float>(count)) : COORD3(0.0f, 0.0f, 0.0f);
    return Ours(pose.position) + rotation.RotateVector(local);
}

int32_t cVehicleKitDrivingBody::CastChassisDown(float distance, cDynamicProp** hits, int32_t maxHits) {
    physics::cWorld* world = physics::cWorld::Get();
    if (world == nullptr || mDrivetrain.mBody == nullptr) return 0;
    physics::tVector min, max;
    physics::GetAabb(mDrivetrain.mBody, min, max);
    // Not a swept shape but an overlap test of the chassis's bounding box, stretched downwards by
    // the distance. Props beside the chassis that reach into the box are found as well.
    min.y -= distance;
    const physics::cBody* bodies[32] = {};
    const int32_t found = world->QueryAabb(min, max, bodies, 32);
    int32_t count = 0;
    for (int32_t i = 0; i < found && count < maxHits; ++i) {
        // The chassis lies in its own box and takes one of the 32 places, so it has to be passed
        // over.
        if (bodies[i] == mDrivetrain.mBody) continue;
        const cPhysicsObject* object = static_cast<const cPhysicsObject*>(physics::GetUser(bodies[i]));
        // The type is tested before the owner is cast, because the owner pointer itself does not
        // tell what it points to.
        if (object == nullptr || object->mType != cPhysicsObjectFactory::TYPE_DYNAMIC_PROP || object->mOwner == nullptr)
            continue;
        cProp* dynamic = static_cast<cProp*>(object->mOwner)->AsDynamicProp();
        if (dynamic != nullptr) hits[count++] = static_cast<cDynamicProp*>(dynamic);
    }
    return count;
}

void cVehicleKitDrivingBody::ReevaluateCollisions() {
    physics::cWorld* world = physics::cWorld::Get();
    // The chassis's collision filter is worked out again after props that held it may have given
    // way.
    if (world != nullptr && mDrivetrain.mBody != nullptr) world->UpdateFilter(mDrivetrain.mBody);
}
