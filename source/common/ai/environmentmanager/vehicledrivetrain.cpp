/*
 * Turns a vehicle item's tuning into a running physics vehicle and holds the formulas and
 * components that drive it. CreateVehiclePhysics checks the definition, fills the kit's data
 * through BuildKitVehicle, and then makes the body, the kit vehicle and its actions under the
 * world lock; DestroyVehiclePhysics takes them apart in a fixed order. The kit is given pointers
 * to components inside tVehicleDrivetrain, so that object must stay in place while the physics
 * exists. The components read the item through their vehicle pointer and share state such as the
 * steering angle and the lean. cVehicleDrivetrainKit is the vehicle's view of all this and gives
 * neutral or base values when nothing is built.
 */
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/vehiclephysicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehiclecontrols.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr float DEGREES = PI / 180.0f;
// Lengths and sums below this are treated as zero before a division.
constexpr float TINY = 1e-20f;

// Kit and Ours copy the components one to one. Both sides use the same axes and units, so no
// conversion may be added in just one of them.
physics::tVector Kit(const COORD3& v) { return physics::tVector{v.x, v.y, v.z}; }
COORD3 Ours(const physics::tVector& v) { return COORD3(v.x, v.y, v.z); }

// The class check is what makes the static cast valid; any other item gives null.
const cBikeItem* BikeItemOf(const cVehicleItem& item) {
    return item.IsA("cBikeItem") ? static_cast<const cBikeItem*>(&item) : nullptr;
}

const cVehicleItem* ItemOf(const cVehicle* vehicle) { return vehicle != nullptr ? vehicle->mItem : nullptr; }

// Without an owner or scene the clock reads 0, and the steering wobble built on it is then zero
// too.
float SceneClock(const cVehicle* vehicle) {
    const cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    return owner != nullptr && owner->mScene != nullptr ? owner->mScene->GetElapsedSeconds() : 0.0f;
}

// Full speed of the chassis in all three directions and never negative, so falling counts as speed
// here. GetForwardSpeed of the kit is a separate, signed figure.
float BodySpeed(const physics::cVehicle& kit) {
    const physics::tVector v = physics::GetLinearVelocity(kit.GetChassis());
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Logs the reason and returns false, so that a check can refuse in a single return statement.
bool Refuse(const cVehicleItem& item, const char* fault, int32_t index) {
    dbLog("[LOAD] vehicle %s: %s (%d)\n", item.GetName() != nullptr ? item.GetName() : "", fault, index);
    return false;
}

}  // namespace

// ---- Formulas ----

bool CheckVehiclePhysicsDefinition(const cVehicleItem& item, const tWheelGeometry* wheels) {
    const int32_t count = item.mNumberOfWheels;
    const int32_t perAxle = item.mNumberOfWheelsPerAxle;
    if (count < 0 || count > MAX_VEHICLE_PHYSICS_WHEELS) return Refuse(item, "NumberOfWheels outside 0..6", count);
    // A definition without wheels passes at once, so the tests on axles and geometry below can
    // assume at least one wheel.
    if (count == 0) return true;
    if (perAxle < 1) return Refuse(item, "NumberOfWheelsPerAxle below 1", perAxle);
    // Six wheels at two per axle reach axle index (6 - 1) / 2 = 2, the last one allowed. Six
    // wheels at one per axle would need index 5 and are refused, which keeps the later lookups
    // inside mAxleSets.
    if ((count - 1) / perAxle >= MAX_VEHICLE_AXLES) return Refuse(item, "a wheel beyond the three axles", count);
    if (wheels == nullptr) return Refuse(item, "no wheel geometry", count);
    // The engines divide by their rpm span and resistance, the bike steering by its leaning factor.
    if (item.mEngineEngineModel == 1 && !(item.mEngineMaxRPM - item.mEngineOptRPM != 0.0f))
        return Refuse(item, "Engine_MaxRPM equals Engine_OptRPM", 0);
    if (item.mEngineEngineModel == 2 && (item.mEngineMaxRPM == 0.0f || item.mEngineResistanceFactorAtOptRPM == 0.0f))
        return Refuse(item, "the electric engine has no Engine_MaxRPM or resistance", 0);
    // GetMaxSteeringAngle divides by the difference of these two angles when the extra control
    // point is on.
    if (item.mSteeringAdditionalControlPoint && item.mSteeringAngleAtSpeedS == item.mSteeringMaxAngle)
        return Refuse(item, "Steering_AngleAtSpeedS equals Steering_MaxAngle", 0);
    if (const cBikeItem* bike = BikeItemOf(item);
        bike != nullptr && bike->mSteeringModel == cBikeItem::BIKE_STEERING_MODEL && bike->mLeaningFactor == 0.0f)
        return Refuse(item, "LeaningFactor is 0 for the lean steering", 0);
    for (int32_t w = 0; w < count; ++w) {
        const tAxleSet& axle = item.mAxleSets[w / perAxle];
        // The static drop of the suspension is a division by this strength.
        if (axle.mSuspensionStrength == 0.0f) return Refuse(item, "Suspension_Strength is 0", w / perAxle);
        // A ray-cast wheel's radius is measured along its suspension, which must point down.
        if (item.mWheelCollisionModel != 1 && !(GetSuspensionDirection(wheels[w]).y < -TINY))
            return Refuse(item, "a ray-cast wheel's suspension is level: use WheelCollision_Model 1", w);
    }
    return true;
}

float GetElectricEngineConstant(float maxVoltage, float maxRpm) {
    // Volts over radians per second: 60 V at 600 rpm is 60 / 62.8, about 0.955. At that constant
    // the back voltage equals the full voltage exactly at the maximum rpm.
    return maxRpm != 0.0f ? maxVoltage / (maxRpm * (1.0f / 60.0f) * 2.0f * PI) : 0.0f;
}

physics::tEngineOutput CalcTorqueEngine(const cVehicleItem& item, float pedal, float transmissionRpm,
                                        float previousRpm) {
    // The pedal sets a target rpm and not only a share of the torque: half pedal on a 5000 rpm
    // engine aims at 2500.
    const float target = pedal * item.mEngineMaxRPM;
    float torque = 0.0f;
    // Above the target there is no drive torque, and only the resistance subtracted at the end is
    // left to slow the engine.
    if (transmissionRpm <= target) {
        // The branch depends on the rpm of the previous step, while the target test above uses the
        // current transmission rpm.
        if (previousRpm <= item.mEngineOptRPM) {
            torque = pedal * item.mEngineMaxTorque;
        } else {
            const float span = item.mEngineMaxRPM - item.mEngineOptRPM;
            // Torque falls in a straight line from the optimum to the maximum rpm. With 200 of
            // torque, an optimum of 3000 and a maximum of 5000, a previous rpm of 4000 gives 0.5
            // and so 100. The pedal does not scale this branch; it acts only through the target.
            const float over = span != 0.0f ? (previousRpm - item.mEngineOptRPM) / span : 1.0f;
            torque = item.mEngineMaxTorque * (1.0f - std::clamp(over, 0.0f, 1.0f));
        }
    }
    physics::tEngineOutput out;
    // The reported rpm stays between 0 and the target, but the resistance below uses the unlimited
    // transmission rpm, so overspeed brakes harder the further it goes.
    out.rpm = std::max(0.0f, std::min(transmissionRpm, target));
    out.torque = torque - item.mEngineResistanceFactorAtOptRPM * transmissionRpm;
    return out;
}

physics::tEngineOutput CalcElectricEngine(float pedal, float transmissionRpm, float k, float voltage,
                                          float resistance) {
    physics::tEngineOutput out;
    out.rpm = transmissionRpm;
    // Without resistance the current has no limit, so the engine gives its default torque instead
    // of dividing by zero.
    if (resistance == 0.0f) return out;
    // The torque at full voltage and standstill, used as the limit in both directions. With 60 V,
    // a constant of 0.955 and a resistance of 2 it is about 28.6.
    const float stall = std::fabs(voltage * k / resistance);
    // The pedal's voltage less the back voltage, turned into torque. For the engine above, full
    // pedal gives 28.6 at rest and about 0 at 600 rpm; no pedal at 600 rpm gives -28.6, which
    // brakes.
    const float torque = (pedal * voltage - transmissionRpm * (1.0f / 60.0f) * 2.0f * PI * k) * k / resistance;
    out.torque = std::clamp(torque, -stall, stall);
    return out;
}

float GetMaxSteeringAngle(const cVehicleItem& item, float forwardSpeed) {
    const float a = item.mSteeringMaxSpeedFullAngle * MPH_TO_METRES_PER_SECOND;
    const float b = item.mSteeringMaxAngle * DEGREES;
    const float v = forwardSpeed;
    // Up to this speed the full angle is available. Negative speeds end here too, so reversing
    // does not narrow the steering.
    if (v <= a) return b;
    // The added 1 makes the curve start at the full angle without a jump. With 30 degrees and a
    // limit speed of 10 m/s, a speed of 12 allows 30 / 3 = 10 degrees.
    if (!item.mSteeringAdditionalControlPoint) return b / (v - a + 1.0f);
    const float s = item.mSteeringSpeedS * MPH_TO_METRES_PER_SECOND;
    const float g = item.mSteeringAngleAtSpeedS * DEGREES;
    // Two equal angles mean a flat curve, and the formula below would divide by their zero
    // difference.
    if (g == b) return b;
    // A hyperbola through two points: angle b at speed a, and angle g at speed s. With 30 degrees
    // at 10 m/s and 10 degrees at 20 m/s it becomes 150 / (v - 5), which gives 30 at 10, 10 at 20
    // and 5 at 35.
    const float pole = v - (s * g - a * b) / (g - b);
    return pole != 0.0f ? -((s - a) * g * b / (g - b)) / pole : b;
}

float StepSteeringAngle(float current, float target, float dt) {
    // The step is the same to both sides and grows with the frame time, so the turning rate does
    // not depend on the frame rate. The clamp also stops the angle from passing its target.
    const float step = MAX_STEERING_RATE_DEGREES * dt * DEGREES;
    return std::clamp(target, current - step, current + step);
}

COORD3 GetSuspensionDirection(const tWheelGeometry& wheel) {
    // Points from the hard point to the wheel's bone, which is downward on an ordinary wheel.
    const COORD3 along = wheel.mBonePosition - wheel.mHardPoint;
    const float length = along.Length();
    // Coinciding points give a level direction. CheckVehiclePhysicsDefinition turns that down for
    // ray-cast wheels, as its y is 0.
    return length > 0.0f ? along * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
}

float GetSuspensionStaticDrop(const COORD3& gravity, const COORD3& extraGravity, float strength, int32_t wheels) {
    if (strength == 0.0f || wheels <= 0) return 0.0f;
    // How far the springs sink under the vehicle's own weight. Gravity of 9.8, a strength of 49
    // and four wheels give 9.8 / 49 / 4 = 0.05. No mass appears, because the spring force is
    // itself multiplied by the chassis mass.
    return (gravity + extraGravity).Length() / strength / static_cast<float>(wheels);
}

float GetSuspensionRestLength(const tAxleSet& axle, float staticDrop) {
    // A manual length replaces the computed one entirely, so the static drop then affects only the
    // hard point.
    return axle.mManualLength ? axle.mSuspLength : staticDrop + SUSPENSION_EXTRA_LENGTH;
}

float GetLinearSuspensionForce(const physics::tSuspensionWheelState& state, float strength, float compressionDamping,
                               float relaxationDamping) {
    // A negative closing speed means the spring is being pressed together and takes the
    // compression damping; zero and positive speeds take the other value.
    const float damping = state.closingSpeed < 0.0f ? compressionDamping : relaxationDamping;
    const float spring = (state.restLength - state.currentLength) * state.scalingFactor * strength;
    // Strength is per unit of mass. A rest length of 0.3 pressed to 0.25 with strength 40, scaling
    // 1 and no movement gives 2, or 2000 for a chassis of 1000.
    return (spring - damping * state.closingSpeed) * state.chassisMass;
}

float GetProgressiveSuspensionForce(const physics::tSuspensionWheelState& state, float strength,
                                    float compressionDamping, float relaxationDamping) {
    const float damping = state.closingSpeed < 0.0f ? compressionDamping : relaxationDamping;
    const float squeeze = state.restLength - state.currentLength;
    // Stiffens as it is pressed in: a squeeze of 0.2 gives a factor of 1.1 over the linear spring,
    // and a spring stretched by 0.2 pulls with only 0.9 of it.
    const float spring = squeeze * state.scalingFactor * strength * (1.0f + 0.5f * squeeze);
    return (spring - damping * state.closingSpeed) * state.chassisMass;
}

float GetMeanWheelRadius(const cVehicleItem& item) {
    float weighted = 0.0f;
    float ratios = 0.0f;
    for (int32_t w = 0; w < item.mNumberOfWheels; ++w) {
        const tAxleSet* axle = item.GetAxleSetForWheel(w);
        if (axle == nullptr) continue;
        // Radii are weighted by torque ratio, so wheels that are not driven do not count. A front
        // radius of 0.3 with ratio 0 and a rear one of 0.4 with ratio 0.5 give 0.4.
        weighted += axle->mRadius * axle->mWheelsTorqueRatio;
        ratios += axle->mWheelsTorqueRatio;
    }
    // If no wheel carries torque the first axle's radius stands in, which avoids dividing by zero.
    return ratios < TINY ? item.mAxleSets[0].mRadius : weighted / ratios;
}

float GetTransmissionTopSpeed(const cVehicleItem& item, int32_t levelKind, bool directDrive) {
    const float speed = item.mVehicleTopSpeed * MPH_TO_METRES_PER_SECOND;
    // On the fast level kind the top speed used for gearing is 15 percent higher, but a direct
    // drive keeps the item's own figure.
    return levelKind == FAST_LEVEL_KIND && !directDrive ? speed * 1.15f : speed;
}

float GetSpeedRatio(const cBikeItem& item, int32_t riderAnimState, float speedKmh) {
    // In these two rider states the item's own factor applies and the speed is ignored.
    if (riderAnimState == 132 || riderAnimState == 135) return item.mTiltReverseFactor;
    // With no positive minimum speed the tilt is full at once, and nothing is divided by zero.
    if (!(item.mMinSpeedForFullTilt > 0.0f)) return 1.0f;
    // Rises in proportion to speed and stops at 1: 10 km/h of a required 40 gives 0.25.
    return std::min(1.0f, speedKmh / item.mMinSpeedForFullTilt);
}

// ---- Components ----

void cVehicleDriverInput::CalcInput(const physics::cVehicle& kit, float dt, const physics::tDriverInputStatus& status,
                                    physics::tFilteredDriverInput& out) {
    // The base class must fill the output first, since the limit below works on its filtered
    // accelerator.
    cDefaultDriverInput::CalcInput(kit, dt, status, out);
    const cVehicleItem* item = ItemOf(mVehicle);
    // Reversing is left alone here; its speed limit is applied by CalcMainTorque.
    if (item == nullptr || out.reverse) return;
    const float topKmh = item->mVehicleTopSpeed * MPH_TO_METRES_PER_SECOND * 3.6f;
    // The minimum means that the limit can only lower the pedal. At 2 km/h below the top speed the
    // band gives 0.4 and cuts a pedal of 0.6; at 4 km/h below it gives 0.8 and the 0.6 stays.
    out.accelerator = std::min(
        out.accelerator,
        GetDriverThrottle(true, out.accelerator > 0.0f, kit.GetForwardSpeed() * 3.6f, topKmh, out.accelerator));
}

void cVehicleSteering::CalcSteering(physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                                    physics::tSteeringOutput& out) {
    const cVehicleItem* item = ItemOf(mVehicle);
    // Without an item the output stays as the kit passed it in.
    if (item == nullptr) return;
    // The allowed angle shrinks with forward speed, so the same stick position steers less the
    // faster the vehicle goes.
    const float target = GetMaxSteeringAngle(*item, kit.GetForwardSpeed()) * input.steering;
    // The wheelchair bike turns on the spot once it rolls fast enough; everything else turns at a rate.
    const bool atOnce = mVehicle->GetBikeKindIndex() == 3 && BodySpeed(kit) >= WHEELCHAIR_INSTANT_STEER_SPEED;
    const float angle = atOnce ? target : StepSteeringAngle(mVehicle->mSteeringAngle, target, dt);
    // Kept on the vehicle because the next step starts from this angle. Without it the limited
    // turning rate would have nothing to build on.
    mVehicle->mSteeringAngle = angle;
    out.mainAngle = angle;
    for (int32_t w = 0; w < kit.GetWheelCount(); ++w) {
        const tAxleSet* axle = item->GetAxleSetForWheel(w);
        // Wheels that do not steer are set to 0 explicitly, so no old angle can remain in the
        // output.
        out.wheelAngles[w] = axle != nullptr && axle->mDoesWheelSteer ? angle : 0.0f;
    }
}

void cVehicleLeanSteering::CalcSteering(physics::cVehicle& kit, float, const physics::tFilteredDriverInput&,
                                        physics::tSteeringOutput& out) {
    const cVehicleItem* item = ItemOf(mVehicle);
    const cBikeItem* bike = item != nullptr ? BikeItemOf(*item) : nullptr;
    float angle = 0.0f;
    // Without a driver or a usable leaning factor the angle stays 0. The factor is tested again
    // because it is divided by below.
    if (bike != nullptr && mVehicle->GetDriver() != nullptr && bike->mLeaningFactor != 0.0f) {
        const float kmh = BodySpeed(kit) * 3.6f;
        // The floor of 0.1 keeps the division below finite at standstill, where the speed ratio is
        // 0. Lean therefore counts for at most ten times its plain value.
        const float factor =
            std::max(GetSpeedRatio(*bike, mVehicle->GetDriver()->GetStatusInfo().GetCurrentAnimState(), kmh), 0.1f);
        const float lean = mLean != nullptr ? *mLean : 0.0f;
        // Steering is opposite in sign to the lean for a positive leaning factor. With a factor of
        // 30 degrees, a lean of -15 gives 0.5; at a speed ratio of 0.25 that becomes 2 and is
        // capped at 1. The lower side is not capped here but by the clamp on the angle.
        const float k = std::min(1.0f, -1.0f / (bike->mLeaningFactor * DEGREES) * lean / factor);
        // The absolute value keeps the lower bound of the clamp below the upper one even if the
        // item's angle is negative.
        const float limit = std::fabs(item->mSteeringMaxAngle * DEGREES);
        angle = std::clamp(GetMaxSteeringAngle(*item, kit.GetForwardSpeed()) * k, -limit, limit);
        // With the front wheel in the air, and outside a donut, the handlebar wobbles.
        if (kit.GetWheelContactBody(0) == nullptr && mVehicle->mSpinState != cVehicle::SPIN_DONUT) {
            // Three sines of different speed hide the repetition. Their sum stays within 0.6 *
            // 0.42 = 0.252 radians and is added after the clamp, so the angle may pass the
            // steering limit by that much.
            const float t = SceneClock(mVehicle);
            angle += (0.2f * std::sin(7.3f * t) + 0.3f * std::sin(5.0f * t) + 0.1f * std::sin(16.0f * t)) * 0.42f;
        }
    }
    // The angle is published on the vehicle as in the other steering, although this one does not
    // start from the previous value.
    if (mVehicle != nullptr) mVehicle->mSteeringAngle = angle;
    out.mainAngle = angle;
    // Only wheel 0, the front wheel, turns.
    for (int32_t w = 0; w < kit.GetWheelCount(); ++w) out.wheelAngles[w] = w == 0 ? angle : 0.0f;
}

void cVehicleTorqueEngine::CalcEngine(const physics::cVehicle& kit, float, const physics::tFilteredDriverInput& input,
                                      float transmissionRpm, physics::tEngineOutput& out) {
    const cVehicleItem* item = ItemOf(mVehicle);
    // The kit still holds the engine rpm of the previous step here, and CalcTorqueEngine picks its
    // torque branch by it. Without an item the output is reset to its defaults.
    out = item != nullptr ? CalcTorqueEngine(*item, input.accelerator, transmissionRpm, kit.GetEngineRpm())
                          : physics::tEngineOutput{};
}

void cVehicleElectricEngine::CalcEngine(const physics::cVehicle&, float, const physics::tFilteredDriverInput& input,
                                        float transmissionRpm, physics::tEngineOutput& out) {
    // Uses the three constants that BuildKitVehicle stored and not the item, so a change to the
    // item has no effect until the vehicle is built again.
    out = CalcElectricEngine(input.accelerator, transmissionRpm, mK, mVoltage, mResistance);
}

void cVehicleTransmission::UpdateGears(float dt, float rpm) {
    // A donut holds gear index 0 and skips the automatic shifting, which would otherwise change
    // gear as the wheel spins up.
    if (mVehicle != nullptr && mVehicle->mSpinState == cVehicle::SPIN_DONUT) {
        mCurrentGear = 0;
        return;
    }
    UpdateGear(dt, rpm);
}

float cVehicleTransmission::CalcMainTorque(const physics::cVehicle& kit, const physics::tFilteredDriverInput& input,
                                           float kitTorque) {
    const cVehicleItem* item = ItemOf(mVehicle);
    // No driver means no torque at all, slope help included, so an empty vehicle is not driven up
    // a hill.
    if (item == nullptr || mVehicle->GetDriver() == nullptr) return 0.0f;
    const float speed = BodySpeed(kit);
    // Above the item's reverse top speed the torque is cut. A limit of 0 or less means there is
    // none, and the rule applies only with an input slot from 0 to 15.
    if (mVehicle->mDriveDirection == cVehicle::DRIVE_REVERSE && mVehicle->mInputSlot >= 0 &&
        mVehicle->mInputSlot < 16 && item->mGearsReverseGearTopSpeed > 0.0f &&
        speed > item->mGearsReverseGearTopSpeed * MPH_TO_METRES_PER_SECOND)
        return 0.0f;
    // Forward on the ground: from the rear contact towards the front one.
    const int32_t rear = mVehicle->AsBike() != nullptr ? 1 : 2;
    // Wheel 0 is the front one. The rear contact is wheel 1 on a bike and wheel 2 on other
    // vehicles, so the line between them follows the ground's slope.
    COORD3 forward = Ours(kit.GetWheelContactPoint(0)) - Ours(kit.GetWheelContactPoint(rear));
    const float length = forward.Length();
    // Coinciding contact points give a zero direction, which makes the slope help below zero
    // instead of dividing by nothing.
    forward = length > TINY ? forward * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
    // With this option set, pointing uphill without accelerator or downhill without brake gets the
    // plain torque, so the help does not move a vehicle whose pedals are released.
    if (item->mGearsTransmissionCompensateDeactivateAtFullStop &&
        ((forward.y > 0.0f && input.accelerator <= 0.0f) || (forward.y < 0.0f && input.brake <= 0.0f)))
        return kitTorque;
    // In a wheelie the line between the contacts no longer shows the slope, so this block returns
    // before the slope help is added.
    tWheelieReading wheelie;
    if (mVehicle->AsBike() != nullptr && mWheelieQuery != nullptr && mWheelieQuery(*mVehicle, wheelie) &&
        (wheelie.mWheelieState != WHEELIE_NONE || (wheelie.mFrontWheelUp && wheelie.mPitch > WHEELIE_PITCH))) {
        // A wheelie has its own limit: past the vehicle's top speed it gets no torque.
        if (speed > item->mVehicleTopSpeed * MPH_TO_METRES_PER_SECOND) return 0.0f;
        // An extra torque of 0.25 turns 500 into 625 in the up state; other wheelie states keep
        // the plain torque.
        return wheelie.mWheelieState == WHEELIE_UP ? kitTorque * (1.0f + wheelie.mWheelieExtraTorque) : kitTorque;
    }
    // Slope help: the share of the weight that pulls the vehicle back, at the driven wheel's radius.
    const physics::tVehicleInfo& info = kit.GetInfo();
    // The extra gravity acts on the chassis as well, so it has to be part of the pull that is
    // balanced.
    const COORD3 pull = Ours(info.gravity) + Ours(info.aerodynamics.extraGravity);
    // The axle that holds wheel 1: index 1 at one wheel per axle, index 0 at two or more. The
    // inner maximum avoids dividing by zero and the outer minimum keeps the index inside
    // mAxleSets.
    const int32_t axle = std::min(1 / std::max(item->mNumberOfWheelsPerAxle, 1), MAX_VEHICLE_AXLES - 1);
    // Force along the slope times radius. For 200 kg, gravity of 9.8, a climb with forward.y of
    // 0.5 and a radius of 0.35 it adds 200 * 4.9 * 0.35 = 343. Downhill the sign turns and the
    // torque is reduced; on level ground nothing is added.
    return kitTorque + physics::GetMass(kit.GetChassis()) * Dot(forward * -1.0f, pull) * item->mAxleSets[axle].mRadius;
}

void cVehicleTransmission::CalcTransmission(physics::cVehicle& kit, float dt,
                                            const physics::tFilteredDriverInput& input,
                                            const physics::tEngineOutput& engine, physics::tTransmissionOutput& out) {
    mReversing = input.reverse;
    out.rpm = CalcRpm(kit);
    // Gears are updated before the ratio is read below, so a shift made in this step already
    // counts in its torque.
    UpdateGears(dt, out.rpm);
    // While the clutch is delayed the engine gives nothing, yet CalcMainTorque can still add the
    // slope help, so a shift on a hill does not lose it.
    const float kitTorque = mClutchDelayed ? 0.0f : engine.torque * GetCurrentRatio();
    out.mainTorque = CalcMainTorque(kit, input, kitTorque);
    // The ratios are applied as they are and not normalised: 400 of torque with four ratios of
    // 0.25 gives 100 per wheel.
    for (int32_t w = 0; w < kit.GetWheelCount(); ++w) out.wheelTorques[w] = out.mainTorque * mWheelTorqueRatios[w];
    out.gear = mCurrentGear;
    out.reversing = mReversing;
    out.clutchDelayed = mClutchDelayed;
    out.clutchTimer = mClutchTimer;
}

float cVehicleDirectDrive::CalcRpm(const physics::cVehicle& kit) {
    // Takes the direction from the kit's present state, while CalcTransmission takes it from the
    // input of the running step.
    return GetRatio(kit.IsReversing()) * physics::GetTorqueWeightedWheelRpm(kit, mWheelTorqueRatios);
}

void cVehicleDirectDrive::CalcTransmission(physics::cVehicle& kit, float, const physics::tFilteredDriverInput& input,
                                           const physics::tEngineOutput& engine, physics::tTransmissionOutput& out) {
    const float ratio = GetRatio(input.reverse);
    out.rpm = ratio * physics::GetTorqueWeightedWheelRpm(kit, mWheelTorqueRatios);
    out.mainTorque = ratio * engine.torque;
    for (int32_t w = 0; w < kit.GetWheelCount(); ++w) out.wheelTorques[w] = mWheelTorqueRatios[w] * out.mainTorque;
    out.reversing = input.reverse;
    // A direct drive has a single fixed gear and no clutch, so these are constants and no shift
    // can interrupt the torque.
    out.gear = 1;
    out.clutchDelayed = false;
    out.clutchTimer = 0.0f;
}

float cVehicleLinearSuspension::CalcForce(const physics::cVehicle& kit, int32_t wheel,
                                          const physics::tSuspensionWheelState& state) {
    // The tuning is read from the kit's wheel and not from the item, and it is the same per-wheel
    // strength and damping that BuildKitVehicle stored. An unknown wheel gives no force.
    const physics::tWheelParams* params = kit.GetWheelParams(wheel);
    if (params == nullptr) return 0.0f;
    return mProgressive ? GetProgressiveSuspensionForce(state, params->strength, params->dampingCompression,
                                                        params->dampingRelaxation)
                        : GetLinearSuspensionForce(state, params->strength, params->dampingCompression,
                                                   params->dampingRelaxation);
}

// ---- Build ----

void ApplyEngineTuning(physics::cDefaultEngine& engine, const cVehicleItem& item) {
    // The kit's engine holds its own copy of these figures, so a later change to the item reaches
    // it only through another call.
    engine.mMinRpm = item.mEngineMinRPM;
    engine.mOptRpm = item.mEngineOptRPM;
    engine.mMaxRpm = item.mEngineMaxRPM;
    engine.mMaxTorque = item.mEngineMaxTorque;
    engine.mTorqueFactorAtMinRpm = item.mEngineTorqueFactorAtMinRPM;
    engine.mTorqueFactorAtMaxRpm = item.mEngineTorqueFactorAtMaxRPM;
    engine.mResistanceFactorAtMinRpm = item.mEngineResistanceFactorAtMinRPM;
    engine.mResistanceFactorAtOptRpm = item.mEngineResistanceFactorAtOptRPM;
    engine.mResistanceFactorAtMaxRpm = item.mEngineResistanceFactorAtMaxRPM;
}

namespace {

void FillWheelTorqueRatios(float* ratios, const cVehicleItem& item) {
    // Fills every slot the kit has, not just the wheels in use, so that a slot without an axle
    // holds 0 and not a leftover value.
    for (int32_t w = 0; w < physics::MAX_VEHICLE_WHEELS; ++w) {
        const tAxleSet* axle = item.GetAxleSetForWheel(w);
        ratios[w] = axle != nullptr ? axle->mWheelsTorqueRatio : 0.0f;
    }
}

}  // namespace

void ApplyTransmissionTuning(physics::cDefaultTransmission& transmission, const cVehicleItem& item, int32_t levelKind) {
    // The count is limited to the size of the item's ratio table, as it bounds the copy loop and
    // the index of the top gear.
    transmission.mNumGears = std::clamp(item.mGearsNumberOfGears, 0, cVehicleItem::NUM_GEAR_RATIOS);
    for (int32_t g = 0; g < transmission.mNumGears; ++g) transmission.mGearRatios[g] = item.mGearRatio[g];
    FillWheelTorqueRatios(transmission.mWheelTorqueRatios, item);
    transmission.mDownshiftRpm = item.mGearsDownShiftRPM;
    transmission.mUpshiftRpm = item.mGearsUpShiftRPM;
    transmission.mClutchDelayTime = item.mGearsClutchDelayTime;
    transmission.mReverseGearRatio = item.mGearsReverseGearRatio;
    // With no gears a ratio of 1 is used, since the index would be -1.
    const float topGear = transmission.mNumGears > 0 ? transmission.mGearRatios[transmission.mNumGears - 1] : 1.0f;
    // Comes after the gear ratios because it is derived from the highest one, together with the
    // top speed, the mean wheel radius and the maximum rpm.
    transmission.mPrimaryTransmissionRatio = physics::GetPrimaryTransmissionRatio(
        GetTransmissionTopSpeed(item, levelKind, false), GetMeanWheelRadius(item), item.mEngineMaxRPM, topGear);
}

bool BuildKitVehicle(cVehicle& vehicle, tVehicleDrivetrain& drivetrain, physics::tVehicleInfo& info,
                     const COORD3& gravity, const cVehicleItem& item, const tWheelGeometry* wheels, int32_t levelKind) {
    // Must stay first: the divisions and axle lookups below rely on it, and a refused item leaves
    // the data and the drivetrain as they were.
    if (!CheckVehiclePhysicsDefinition(item, wheels)) return false;
    const int32_t count = item.mNumberOfWheels;
    // 1. The vehicle data.
    info.gravity = Kit(gravity);
    info.up = physics::tVector{0.0f, 1.0f, 0.0f};
    info.forward = physics::tVector{0.0f, 0.0f, 1.0f};
    // Right is forward cross up, and z cross y is -x. A positive x here would break the agreement
    // between the three axes.
    info.right = physics::tVector{-1.0f, 0.0f, 0.0f};
    info.frictionEqualizer = item.mFrictionEqualizer;
    info.torqueRollFactor = item.mTorqueRollFactor;
    info.normalClippingCosine = item.mWheelCollisionNormalClip;
    info.torquePitchFactor = item.mTorquePitchFactor;
    info.torqueYawFactor = item.mTorqueYawFactor;
    info.extraTorqueFactor = item.mExtraTorqueFactor;
    info.maxVelocityForPositionalFriction = item.mMaxVelocityForPositionalFriction;
    info.chassisUnitInertiaYaw = item.mChassisUnitInertiaYaw;
    info.chassisUnitInertiaRoll = item.mChassisUnitInertiaRoll;
    info.chassisUnitInertiaPitch = item.mChassisUnitInertiaPitch;
    info.wheelCount = count;
    const float gravityLength = gravity.Length();
    // 2, 7 and 8. Wheels, their suspension and brakes.
    for (int32_t w = 0; w < count; ++w) {
        // With at least one wheel the check has ensured a divisor of 1 or more and an index within
        // the three axles.
        const tAxleSet& axle = item.mAxleSets[w / item.mNumberOfWheelsPerAxle];
        physics::tWheelParams& wheel = info.wheels[w];
        const COORD3 direction = GetSuspensionDirection(wheels[w]);
        wheel.axle = axle.mAxle;
        wheel.friction = axle.mFriction;
        wheel.slipAngle = axle.mSlipAngle;
        wheel.mass = axle.mMass;
        wheel.width = axle.mWidth;
        wheel.viscosityFriction = axle.mViscosityFriction;
        wheel.maxFriction = axle.mMaxFriction;
        wheel.forceFeedbackMultiplier = axle.mForceFeedbackMultiplier;
        // Twice the world's plain gravity; the item's extra gravity is not counted in.
        wheel.maxContactBodyAcceleration = 2.0f * gravityLength;
        // A ray runs along the slanted suspension, so its radius is lengthened to reach the same
        // height: 0.35 with a direction y of -0.8 becomes 0.4375. The linear cast of model 1 uses
        // the radius as it is.
        wheel.radius = item.mWheelCollisionModel == 1 ? axle.mRadius : axle.mRadius / -direction.y;
        const float drop = GetSuspensionStaticDrop(gravity, item.mExtraGravity, axle.mSuspensionStrength, count);
        // Set back from the bone along the suspension, so that the loaded wheel comes to rest near
        // the modelled place. Straight down with a padding of 0.1 and a drop of 0.05, the hard
        // point lies 0.15 above the bone. The visual offset is taken off along x.
        const COORD3 hardPoint = wheels[w].mBonePosition - direction * (axle.mSuspensionPadding + drop) -
                                 COORD3(vehicle.GetWheelVisualOffset(w), 0.0f, 0.0f);
        wheel.hardpoint = Kit(hardPoint);
        wheel.direction = Kit(direction);
        // Uses the same drop as the hard point above; the two must change together or the
        // vehicle's ride height shifts.
        wheel.suspensionLength = GetSuspensionRestLength(axle, drop);
        wheel.strength = axle.mSuspensionStrength;
        wheel.dampingCompression = axle.mSuspensionDampingCompression;
        wheel.dampingRelaxation = axle.mSuspensionDampingRelaxation;
        // The kit's own suspension shares the weight over the wheels; ours carries it per wheel.
        wheel.stiffness = axle.mSuspensionStrength * static_cast<float>(count);
        wheel.damping = axle.mSuspensionDampingCompression * static_cast<float>(count);
        wheel.maxBrakingTorque = axle.mBrakeMaxBreakingTorque;
        wheel.minPedalInputToBlock = axle.mBrakeMinPedalInputToBlock;
        wheel.connectedToHandbrake = axle.mBrakeIsConnectedToHandbrake;
    }
    info.wheelsMinTimeToBlock = item.mBrakeWheelsMinTimeToBlock;
    // 3. The driver input and its status.
    drivetrain.mDriverInput.mVehicle = &vehicle;
    drivetrain.mDriverInput.mSlopeChangePointX = item.mSlopeChangePointX;
    drivetrain.mDriverInput.mInitialSlope = item.mInitialSlope;
    drivetrain.mDriverInput.mDeadZone = item.mDeadZone;
    drivetrain.mDriverInput.mAutoReverse = item.mAutoReverse;
    // A fresh status, so that pedals or steering held in an earlier build do not carry over.
    drivetrain.mStatus = cVehicleDriverInputStatus{};
    info.driverInput = &drivetrain.mDriverInput;
    // 4. The steering.
    const cBikeItem* bike = BikeItemOf(item);
    // Both steerings get the vehicle, though only the chosen one is connected below. The same is
    // done for the engines, transmissions and suspensions.
    drivetrain.mSteering.mVehicle = &vehicle;
    drivetrain.mLeanSteering.mVehicle = &vehicle;
    drivetrain.mSteeringKind = bike != nullptr && bike->mSteeringModel == cBikeItem::BIKE_STEERING_MODEL
                                   ? tVehicleDrivetrain::eSteering::LEAN
                                   : tVehicleDrivetrain::eSteering::GAME;
    // The cast gives both branches the common base type, which the conditional expression needs.
    info.steering = drivetrain.mSteeringKind == tVehicleDrivetrain::eSteering::LEAN
                        ? static_cast<physics::cVehicleSteeringComponent*>(&drivetrain.mLeanSteering)
                        : &drivetrain.mSteering;
    // 5. The engine.
    drivetrain.mTorqueEngine.mVehicle = &vehicle;
    drivetrain.mElectricEngine.mVehicle = &vehicle;
    // Model 1 is the torque engine and 2 the electric one; any other value falls back to the kit's
    // engine.
    if (item.mEngineEngineModel == 1) {
        drivetrain.mEngineKind = tVehicleDrivetrain::eEngine::TORQUE;
        info.engine = &drivetrain.mTorqueEngine;
    } else if (item.mEngineEngineModel == 2) {
        drivetrain.mEngineKind = tVehicleDrivetrain::eEngine::ELECTRIC;
        drivetrain.mElectricEngine.mVoltage = item.mEngineMaxVoltage;
        drivetrain.mElectricEngine.mK = GetElectricEngineConstant(item.mEngineMaxVoltage, item.mEngineMaxRPM);
        // The item's resistance factor at the optimum rpm serves as the electrical resistance
        // here, which is why the check refuses 0 for this model.
        drivetrain.mElectricEngine.mResistance = item.mEngineResistanceFactorAtOptRPM;
        info.engine = &drivetrain.mElectricEngine;
    } else {
        drivetrain.mEngineKind = tVehicleDrivetrain::eEngine::KIT;
        ApplyEngineTuning(drivetrain.mKitEngine, item);
        info.engine = &drivetrain.mKitEngine;
    }
    // 6. The transmission.
    drivetrain.mTransmission.mVehicle = &vehicle;
    drivetrain.mDirectDrive.mVehicle = &vehicle;
    // Model 0 is the kit's transmission, 2 and 3 share the direct drive, and any other value takes
    // the game's own.
    if (item.mGearsTransmissionModel == 0) {
        drivetrain.mTransmissionKind = tVehicleDrivetrain::eTransmission::KIT;
        ApplyTransmissionTuning(drivetrain.mKitTransmission, item, levelKind);
        info.transmission = &drivetrain.mKitTransmission;
    } else if (item.mGearsTransmissionModel == 2 || item.mGearsTransmissionModel == 3) {
        drivetrain.mTransmissionKind = tVehicleDrivetrain::eTransmission::DIRECT;
        cVehicleDirectDrive& drive = drivetrain.mDirectDrive;
        // With a single gear the top ratio is 1, and the true argument keeps the raised top speed
        // of the fast level kind out.
        drive.mPrimaryRatio = physics::GetPrimaryTransmissionRatio(GetTransmissionTopSpeed(item, levelKind, true),
                                                                   GetMeanWheelRadius(item), item.mEngineMaxRPM, 1.0f);
        drive.mReverseRatio = item.mGearsReverseGearRatio;
        FillWheelTorqueRatios(drive.mWheelTorqueRatios, item);
        info.transmission = &drive;
    } else {
        drivetrain.mTransmissionKind = tVehicleDrivetrain::eTransmission::GAME;
        ApplyTransmissionTuning(drivetrain.mTransmission, item, levelKind);
        info.transmission = &drivetrain.mTransmission;
    }
    // 7. The suspension kind.
    drivetrain.mLinearSuspension.mVehicle = &vehicle;
    drivetrain.mProgressiveSuspension.mVehicle = &vehicle;
    // Model 1 is progressive and 2 the kit's own; every other value gives the linear suspension.
    if (item.mSuspensionModel == 1) {
        drivetrain.mSuspensionKind = tVehicleDrivetrain::eSuspension::PROGRESSIVE;
        info.suspension = &drivetrain.mProgressiveSuspension;
    } else if (item.mSuspensionModel == 2) {
        drivetrain.mSuspensionKind = tVehicleDrivetrain::eSuspension::KIT;
        info.suspension = &drivetrain.mKitSuspension;
    } else {
        drivetrain.mSuspensionKind = tVehicleDrivetrain::eSuspension::LINEAR;
        info.suspension = &drivetrain.mLinearSuspension;
    }
    // 9 to 11. Aerodynamics, the spin damper, the wheel collide and the tyre marks.
    info.aerodynamics.airDensity = item.mAirDensity;
    info.aerodynamics.frontalArea = item.mFrontalArea;
    info.aerodynamics.dragCoefficient = item.mDragCoefficient;
    info.aerodynamics.liftCoefficient = item.mLiftCoefficient;
    info.aerodynamics.extraGravity = Kit(item.mExtraGravity);
    info.damper.normalSpinDamping = item.mNormalSpinDamping;
    info.damper.collisionSpinDamping = item.mCollisionSpinDamping;
    info.damper.collisionThreshold = item.mCollisionThreshold;
    // Must test the same model value as the wheel radius in the loop above, since that radius is
    // right for only one kind of cast.
    info.linearCastWheels = item.mWheelCollisionModel == 1;
    info.tyreMarks.pointsPerWheel = TYRE_MARK_POINTS_PER_WHEEL;
    info.tyreMarks.minEnergy = item.mMinTyremarkEnergy;
    info.tyreMarks.maxEnergy = item.mMaxTyremarkEnergy;
    return true;
}

cVehiclePhysicsObject* CreateVehiclePhysics(cVehicle& vehicle, tVehicleDrivetrain& drivetrain, cShapeFactory& shapes,
                                            uint32_t nameHandle, const tCollisionShapeDesc* shapeList,
                                            int32_t shapeCount, const cVehicleItem& item, const tWheelGeometry* wheels,
                                            int32_t levelKind) {
    physics::cWorld* world = physics::cWorld::Get();
    // These refusals come before the lock and before a shape is requested, so there is nothing to
    // give back.
    if (world == nullptr || shapeList == nullptr || shapeCount <= 0) return nullptr;
    world->Lock();
    cVehiclePhysicsObject* object = nullptr;
    // 1. The compound shape, built once per name and shared by every vehicle of that model.
    // Each vehicle counts as one user of the shared shape, given back when its physics goes.
    tCollisionShape* record = shapes.CreateListShape(nameHandle, shapeList, shapeCount);
    if (record != nullptr) {
        // Remembered so that the use of the shared shape can be given back later, either on
        // failure below or in DestroyVehiclePhysics.
        drivetrain.mShapeFactory = &shapes;
        drivetrain.mShapeName = nameHandle;
    }
    physics::tVehicleInfo info;
    // A record without a shape or a refused definition skips the whole block and leaves the object
    // null, which the release below tests for.
    if (record != nullptr && record->mShape != nullptr &&
        BuildKitVehicle(vehicle, drivetrain, info, Ours(world->GetGravity()), item, wheels, levelKind)) {
        // 2 and 3. The chassis: the definition's weight, its centre of mass, a box inertia and the
        // critical quality (6) that sweeps fast motion.
        object = new cVehiclePhysicsObject(cVehiclePhysicsObject::VEHICLE_TYPE, VEHICLE_BODY_FILTER, 0,
                                           cVehiclePhysicsObject::SECOND_TYPE, cVehiclePhysicsObject::SECOND_MASK, 0);
        physics::tBodyInfo body;
        body.shape = record->mShape;
        body.motion = physics::eMotion::DYNAMIC;
        // A dynamic body needs a positive mass, so a weight of 0 or less becomes 1.
        body.mass = item.mWeight > 0.0f ? item.mWeight : 1.0f;
        body.quality = physics::eQuality::CRITICAL;
        body.user = object;
        // Without an owner transform the body starts at its default pose.
        if (vehicle.GetOwner() != nullptr && vehicle.GetOwner()->mTransform != nullptr) {
            body.transform.position = Kit(vehicle.GetOwner()->mTransform->mPosition);
            const QUAT& rotation = vehicle.GetOwner()->mTransform->mRotation;
            body.transform.rotation = physics::tQuaternion{rotation.x, rotation.y, rotation.z, rotation.w};
        }
        drivetrain.mBody = physics::CreateBody(body);
        // The object is given its body, id and owner before the body enters the world, so that it
        // is complete by the time the world can report contacts for it.
        object->mEntity = drivetrain.mBody;
        object->mId = NextPhysicsObjectId();
        object->SetOwner(vehicle.GetOwner());
        world->AddBodies(&drivetrain.mBody, 1);
        // 4. The kit vehicle on the body.
        info.chassis = drivetrain.mBody;
        // The chassis has to be in the data by now, as the kit vehicle is created from it.
        drivetrain.mKitVehicle = physics::cVehicle::Create(info);
        drivetrain.mKitVehicle->SetCenterOfMass(Kit(item.mCenterOfMassOffset));
        drivetrain.mKitVehicle->SetDriverInputStatus(drivetrain.mStatus);
        object->SetVehicle(drivetrain.mKitVehicle);
        object->SetChassisCenterOfMass(item.mCenterOfMassOffset);
        // The lean steering reads the angle through this pointer, and SetVehicleValues writes it.
        // The pointer is valid only as long as the physics object lives.
        drivetrain.mLeanSteering.mLean = &object->mLeanAngle;
        // 5. Two-wheelers balance on their own constraints.
        if (item.IsA("cBikeItem") || vehicle.GetBikeKindIndex() == 3) {
            object->BuildUprightConstraints();
            // The axis is chosen after the constraints are built and before one of them is added.
            object->SetConstraintsAxis(0);
            object->AddUprightConstraint();
        }
        // 6 and 13. The vehicle steps with the world, and the reorient action keeps it upright.
        drivetrain.mKit.AddAction();
        // The action turns the body about its forward z axis towards the upward y axis. The
        // drivetrain owns it and deletes it after taking it out of the world.
        drivetrain.mReorient =
            new physics::cReorientAction(drivetrain.mBody, physics::tVector{0.0f, 0.0f, 1.0f},
                                         physics::tVector{0.0f, 1.0f, 0.0f}, REORIENT_STRENGTH, REORIENT_DAMPING);
        world->AddAction(drivetrain.mReorient);
        drivetrain.mPhysicsObject = object;
        vehicle.mPhysicsObject = object;
        vehicle.mNumWheels = item.mNumberOfWheels;
    }
    // Gives back the use taken by CreateListShape when no vehicle came of it. Clearing the factory
    // afterwards stops DestroyVehiclePhysics from releasing it a second time.
    if (object == nullptr && drivetrain.mShapeFactory != nullptr) {
        drivetrain.mShapeFactory->ReleaseShape(drivetrain.mShapeName);
        drivetrain.mShapeFactory = nullptr;
    }
    world->Unlock();
    return object;
}

void DestroyVehiclePhysics(tVehicleDrivetrain& drivetrain) {
    // Nothing may keep the chassis once it is freed below: a contact still queued against it names it.
    cPhysicsObjectFactory::ForgetObjectItsMakerFrees(drivetrain.mPhysicsObject);
    physics::cWorld* world = physics::cWorld::Get();
    // Without a world the removals are skipped, but the objects are still freed below.
    if (world != nullptr) world->Lock();
    if (world != nullptr && drivetrain.mReorient != nullptr) world->RemoveAction(drivetrain.mReorient);
    // Has to run while the kit vehicle still exists, as RemoveAction does nothing once that
    // pointer is null.
    drivetrain.mKit.RemoveAction();
    cVehicle* vehicle = drivetrain.mDriverInput.mVehicle;
    // The vehicle's pointer is cleared only if it still names this object, so one that has since
    // been given other physics keeps it.
    if (vehicle != nullptr && drivetrain.mPhysicsObject != nullptr &&
        vehicle->mPhysicsObject == drivetrain.mPhysicsObject)
        vehicle->mPhysicsObject = nullptr;
    // The upright joint goes first, then the body: leaving the world ends the chassis's contacts, and
    // their listeners still read the chassis's object, which is freed only after that.
    if (drivetrain.mPhysicsObject != nullptr) drivetrain.mPhysicsObject->RemoveUprightConstraint();
    // Asking first allows for a body that was already taken out of the world.
    if (world != nullptr && drivetrain.mBody != nullptr && physics::IsInWorld(drivetrain.mBody))
        world->RemoveBodies(&drivetrain.mBody, 1);
    delete drivetrain.mPhysicsObject;
    if (drivetrain.mBody != nullptr) physics::DestroyBody(drivetrain.mBody);
    // Both actions have left the world by now, so no step can reach them after they are freed.
    delete drivetrain.mReorient;
    delete drivetrain.mKitVehicle;
    // Cleared pointers make a second call harmless and let the drivetrain be built again.
    drivetrain.mPhysicsObject = nullptr;
    drivetrain.mBody = nullptr;
    drivetrain.mReorient = nullptr;
    drivetrain.mKitVehicle = nullptr;
    // Given back last, because the destroyed body was still using the shape.
    if (drivetrain.mShapeFactory != nullptr) drivetrain.mShapeFactory->ReleaseShape(drivetrain.mShapeName);
    drivetrain.mShapeFactory = nullptr;
    if (world != nullptr) world->Unlock();
}

// Takes the pointer by reference, so the caller's own pointer is null afterwards and a repeated
// call does nothing.
void DeleteVehicleDrivetrain(tVehicleDrivetrain*& drivetrain) {
    if (drivetrain == nullptr) return;
    DestroyVehiclePhysics(*drivetrain);
    delete drivetrain;
    drivetrain = nullptr;
}

// ---- What the vehicle reads of the kit vehicle ----

int32_t cVehicleDrivetrainKit::GetNumWheels() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetWheelCount() : 0;
}

bool cVehicleDrivetrainKit::IsWheelInContact(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr && mDrivetrain.mKitVehicle->GetWheelContactBody(wheel) != nullptr;
}

COORD3 cVehicleDrivetrainKit::GetWheelContactPoint(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr ? Ours(mDrivetrain.mKitVehicle->GetWheelContactPoint(wheel))
                                              : cVehicleKit::GetWheelContactPoint(wheel);
}

COORD3 cVehicleDrivetrainKit::GetWheelContactNormal(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr ? Ours(mDrivetrain.mKitVehicle->GetWheelContactNormal(wheel))
                                              : cVehicleKit::GetWheelContactNormal(wheel);
}

MATRIX44 cVehicleDrivetrainKit::GetWheelTransform(int32_t wheel, bool withSpin, float extraAngle) const {
    const physics::cVehicle* kit = mDrivetrain.mKitVehicle;
    const physics::tWheelParams* params = kit != nullptr ? kit->GetWheelParams(wheel) : nullptr;
    // Without a kit vehicle, body or known wheel the default matrix is returned.
    if (params == nullptr || mDrivetrain.mBody == nullptr) return MATRIX44();
    const physics::tTransform pose = physics::GetTransform(mDrivetrain.mBody);
    const QUAT chassis(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    // The wheel's centre in chassis space: from the hard point along the suspension by its current
    // length, so the wheel follows the spring.
    const COORD3 local = Ours(params->hardpoint) + Ours(params->direction) * kit->GetSuspensionLength(wheel);
    const QUAT steer = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), kit->GetWheelSteeringAngle(wheel), false);
    // The extra angle applies even when the spin is left out.
    const float turn = (withSpin ? kit->GetWheelSpinAngle(wheel) : 0.0f) + extraAngle;
    const QUAT spin = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), turn, false);
    // Read from the right: the wheel spins about x, is then steered about y and last follows the
    // chassis. With steering and spin exchanged, the steering axis would roll with the wheel.
    const QUAT rotation = QUAT::Multiply(chassis, QUAT::Multiply(steer, spin));
    return MATRIX44::FromQuatTranslation(rotation, Ours(pose.position) + chassis.RotateVector(local));
}

float cVehicleDrivetrainKit::GetWheelSkidEnergy(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetWheelSkidEnergy(wheel) : 0.0f;
}

float cVehicleDrivetrainKit::GetSuspensionStrength(int32_t wheel) const {
    const physics::tWheelParams* params =
        mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetWheelParams(wheel) : nullptr;
    return params != nullptr ? params->strength : 0.0f;
}

float cVehicleDrivetrainKit::GetSuspensionLength(int32_t wheel) const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetSuspensionLength(wheel) : 0.0f;
}

void cVehicleDrivetrainKit::GetWheelFriction(int32_t wheel, float out[3]) const {
    const physics::tWheelParams* params =
        mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetWheelParams(wheel) : nullptr;
    // The base class fills the array, so the caller gets three values in either case.
    if (params == nullptr) return cVehicleKit::GetWheelFriction(wheel, out);
    out[0] = params->friction;
    out[1] = params->viscosityFriction;
    out[2] = params->maxFriction;
}

float cVehicleDrivetrainKit::GetEngineTorque() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetEngineTorque() : 0.0f;
}

float cVehicleDrivetrainKit::GetEngineRpm() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetEngineRpm() : 0.0f;
}

int32_t cVehicleDrivetrainKit::GetCurrentGear() const {
    return mDrivetrain.mKitVehicle != nullptr ? mDrivetrain.mKitVehicle->GetTransmission().gear : 0;
}

bool cVehicleDrivetrainKit::IsReversing() const {
    return mDrivetrain.mKitVehicle != nullptr && mDrivetrain.mKitVehicle->IsReversing();
}

float cVehicleDrivetrainKit::GetSpeedKmh() const {
    // The sign is dropped, so reversing reads as a positive speed: -10 m/s gives 36 km/h.
    return mDrivetrain.mKitVehicle != nullptr ? std::fabs(mDrivetrain.mKitVehicle->GetForwardSpeed()) * 3.6f : 0.0f;
}

void cVehicleDrivetrainKit::SetCenterOfMass(const COORD3& centre) {
    // The kit vehicle and the physics object each hold the centre of mass, so both are told and
    // stay in agreement.
    if (mDrivetrain.mKitVehicle != nullptr) mDrivetrain.mKitVehicle->SetCenterOfMass(Kit(centre));
    if (mDrivetrain.mPhysicsObject != nullptr) mDrivetrain.mPhysicsObject->SetChassisCenterOfMass(centre);
}

void cVehicleDrivetrainKit::SetVehicleValues(const float values[5]) {
    // Only the second of the five values is used. It is the lean that cVehicleLeanSteering reads
    // through its pointer in the next step.
    if (mDrivetrain.mPhysicsObject != nullptr) mDrivetrain.mPhysicsObject->mLeanAngle = values[1];
}

void cVehicleDrivetrainKit::ClearDriverInput() {
    physics::tDriverInputStatus& status = mDrivetrain.mStatus;
    status.steeringX = status.steeringY = status.accelerator = status.brake = 0.0f;
    status.handbrake = status.reverseButton = false;
    // The kit is handed the cleared status right away; changing only the drivetrain's copy would
    // not be enough to tell it.
    if (mDrivetrain.mKitVehicle != nullptr) mDrivetrain.mKitVehicle->SetDriverInputStatus(status);
}

void cVehicleDrivetrainKit::AddAction() {
    physics::cWorld* world = physics::cWorld::Get();
    // The flag prevents the same kit vehicle from being added twice, which would put it on the
    // world's list once too often.
    if (world == nullptr || mDrivetrain.mKitVehicle == nullptr || mActionInWorld) return;
    // CreateVehiclePhysics calls this with the world already locked, so the lock is nested here,
    // as it is in RemoveAction during the teardown.
    world->Lock();
    world->AddAction(mDrivetrain.mKitVehicle);
    world->Unlock();
    mActionInWorld = true;
}

void cVehicleDrivetrainKit::RemoveAction() {
    physics::cWorld* world = physics::cWorld::Get();
    if (world == nullptr || mDrivetrain.mKitVehicle == nullptr || !mActionInWorld) return;
    world->Lock();
    world->RemoveAction(mDrivetrain.mKitVehicle);
    world->Unlock();
    // Lets a vehicle built later on the same drivetrain be added again.
    mActionInWorld = false;
}

COORD3 cVehicleDrivetrainKit::GetBalanceUp() const {
    // The target lives on the physics object; before one is built the base class answers.
    return mDrivetrain.mPhysicsObject != nullptr ? mDrivetrain.mPhysicsObject->mTargetUp : cVehicleKit::GetBalanceUp();
}

bool cVehicleDrivetrainKit::IsStabiliserOn() const {
    return mDrivetrain.mPhysicsObject != nullptr && mDrivetrain.mPhysicsObject->HasConstraint();
}

void cVehicleDrivetrainKit::SetStabiliser(bool on) {
    cVehiclePhysicsObject* object = mDrivetrain.mPhysicsObject;
    // Asking for the state already in force does nothing, so a second constraint is never stacked
    // on the first.
    if (object == nullptr || on == object->HasConstraint()) return;
    if (on) {
        // Built again each time it is switched on, and before it is added, so that there is a
        // constraint to add.
        object->BuildUprightConstraints();
        object->AddUprightConstraint();
    } else {
        object->RemoveUprightConstraint();
    }
}

void cVehicleDrivetrainKit::SelectConstraint(int32_t axis) {
    // Without a physics object the choice is dropped, not remembered.
    if (mDrivetrain.mPhysicsObject != nullptr) mDrivetrain.mPhysicsObject->SetConstraintsAxis(axis);
}

void cVehicleDrivetrainKit::ApplyImpulse(const COORD3& impulse, const COORD3& point) {
    if (mDrivetrain.mBody != nullptr) physics::ApplyPointImpulse(mDrivetrain.mBody, Kit(impulse), Kit(point));
}

void cVehicleDrivetrainKit::ApplyAngularImpulse(const COORD3& impulse) {
    if (mDrivetrain.mBody != nullptr) physics::ApplyAngularImpulse(mDrivetrain.mBody, Kit(impulse));
}

COORD3 cVehicleDrivetrainKit::GetPointVelocity(const COORD3& point) const {
    if (mDrivetrain.mBody == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 centre = Ours(physics::GetTransform(mDrivetrain.mBody).position);
    // Linear velocity plus the spin's share at that point. Turning at 2 radians per second about
    // y, a point 1.5 ahead along z gains 3 along x. The point is in world space, as the body's
    // position is subtracted from it.
    return Ours(physics::GetLinearVelocity(mDrivetrain.mBody)) +
           Cross(Ours(physics::GetAngularVelocity(mDrivetrain.mBody)), point - centre);
}
