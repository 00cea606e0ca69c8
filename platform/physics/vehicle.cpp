// The cast-wheel vehicle over the kit's bodies and rays, with its default components.
#include "platform/physics/vehicle.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Kit goes to Bullet's vector and Ours comes back. The calculations run in Bullet types, and calls
// into the kit take and return its own.
btVector3 Kit(const tVector& v) { return btVector3(v.x, v.y, v.z); }
tVector Ours(const btVector3& v) { return tVector{v.x(), v.y(), v.z()}; }

// The filter for the wheel casts. They start at hard points on the chassis, so without it a wheel
// could find its own chassis and take it for ground. The second argument is the pointer handed to
// the cast.
bool NotTheChassis(const cBody* candidate, void* chassis) { return candidate != chassis; }

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

// Linear interpolation through (min, atMin), (opt, atOpt), (max, atMax), held at the ends.
float ThroughThree(float x, float min, float atMin, float opt, float atOpt, float max, float atMax) {
    // Testing the ends first means that only the two slopes are left below. With 0.8 at 1000, 1 at
    // 5000 and x = 3000, the first slope gives 0.8 + 0.2 * 2000 / 4000 = 0.9.
    if (x <= min) return atMin;
    if (x >= max) return atMax;
    if (x < opt) return opt > min ? atMin + (atOpt - atMin) * (x - min) / (opt - min) : atOpt;
    return max > opt ? atOpt + (atMax - atOpt) * (x - opt) / (max - opt) : atOpt;
}

}  // namespace

// Finds the ratio at which the engine turns at maxRpm when the car does topSpeed in top gear. The
// wheel then turns at topSpeed / wheelRadius, and the result is engine speed over wheel speed
// times gear ratio. With 6000 rpm (about 628 rad/s), a radius of 0.35, a speed of 50 and a gear of
// 1 it is about 4.4.
float GetPrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRpm, float topGearRatio) {
    // Written as negated comparisons so that a NaN is caught along with zero and negative values.
    // The neutral ratio 1 is returned, and the division below never sees a zero.
    if (!(topSpeed > 0.0f) || !(wheelRadius > 0.0f) || !(maxRpm > 0.0f) || !(topGearRatio > 0.0f)) return 1.0f;
    return maxRpm / RPM_PER_RADIAN_PER_SECOND * wheelRadius / (topSpeed * topGearRatio);
}

// ---- Default components ----

void cDefaultDriverInput::CalcInput(const cVehicle& vehicle, float, const tDriverInputStatus& status,
                                    tFilteredDriverInput& out) {
    // The shaping works on the size alone and the sign is put back at the end, so left and right
    // respond alike.
    const float steer = Clamp(status.steeringX, -1.0f, 1.0f);
    float size = std::fabs(steer);
    if (size < mDeadZone) {
        size = 0.0f;
    } else {
        // Stretches what lies outside the dead zone back to 0..1, so the output starts from zero
        // at its edge instead of jumping. With a zone of 0.2, a stick at 0.6 gives 0.5. A zone of
        // 1 or more would divide by zero or less and is left out.
        if (mDeadZone > 0.0f && mDeadZone < 1.0f) size = (size - mDeadZone) / (1.0f - mDeadZone);
        // Fine control near the centre: the initial slope up to the change point, then straight to 1.
        const float p = mSlopeChangePointX;
        if (mInitialSlope > 0.0f && p > 0.0f && p < 1.0f) {
            // The height at which the two lines meet, which keeps the curve free of a jump. With a
            // change point of 0.5 and a slope of 0.5 it is 0.25, and a size of 0.8 becomes 0.25 +
            // 0.3 * 0.75 / 0.5 = 0.7.
            const float atPoint = Clamp(p * mInitialSlope, 0.0f, 1.0f);
            size = size < p ? size * mInitialSlope : atPoint + (size - p) * (1.0f - atPoint) / (1.0f - p);
        }
        // A steep initial slope can overshoot before the change point: slope 3 at size 0.4 gives
        // 1.2, which is cut to 1.
        size = Clamp(size, 0.0f, 1.0f);
    }
    out.steering = steer < 0.0f ? -size : size;
    const float accelerator = Clamp(status.accelerator, 0.0f, 1.0f);
    const float brake = Clamp(status.brake, 0.0f, 1.0f);
    out.handbrake = status.handbrake;
    // Worked out anew on each call. With automatic reverse, the brake first slows a moving car and
    // selects reverse only once the forward speed is below 0.5. Rolling backwards counts as below,
    // so reverse holds while the pedal stays down.
    out.reverse = status.reverseButton ||
                  (mAutoReverse && brake > 0.0f && accelerator <= 0.0f && vehicle.GetForwardSpeed() < 0.5f);
    // In reverse the brake pedal drives backwards and the accelerator brakes.
    out.accelerator = out.reverse ? brake : accelerator;
    out.brake = out.reverse ? accelerator : brake;
}

// The filtered stick lies in -1..1, so the main angle stays within the maximum on either side. A
// wheel that doesn't steer is written as 0 on each call and keeps no old angle.
void cDefaultSteering::CalcSteering(cVehicle& vehicle, float, const tFilteredDriverInput& input, tSteeringOutput& out) {
    out.mainAngle = mMaxSteeringAngle * input.steering;
    for (int32_t w = 0; w < vehicle.GetWheelCount(); ++w)
        out.wheelAngles[w] = mDoesWheelSteer[w] ? out.mainAngle : 0.0f;
}

void cDefaultEngine::CalcEngine(const cVehicle&, float, const tFilteredDriverInput& input, float transmissionRpm,
                                tEngineOutput& out) {
    // Wheels at rest report 0 rpm, and the lower bound lets the engine still pull away from a
    // standstill. There is no upper bound here; the drive term below is cut off instead.
    out.rpm = std::max(transmissionRpm, mMinRpm);
    const float torqueFactor =
        ThroughThree(out.rpm, mMinRpm, mTorqueFactorAtMinRpm, mOptRpm, 1.0f, mMaxRpm, mTorqueFactorAtMaxRpm);
    const float resistance = ThroughThree(out.rpm, mMinRpm, mResistanceFactorAtMinRpm, mOptRpm,
                                          mResistanceFactorAtOptRpm, mMaxRpm, mResistanceFactorAtMaxRpm);
    // Past the top rpm the engine gives nothing but its resistance.
    const float drive = out.rpm < mMaxRpm ? input.accelerator * torqueFactor : 0.0f;
    const float ratio = mMaxRpm > 0.0f ? out.rpm / mMaxRpm : 0.0f;
    // Resistance fades out as the pedal goes down, so a released pedal brakes the car through the
    // engine. With a maximum torque of 400, a resistance factor of 0.1, half the top rpm and no
    // pedal, the torque is 400 * (0 - 0.1 * 0.5) = -20.
    out.torque = mMaxTorque * (drive - resistance * ratio * (1.0f - input.accelerator));
}

// The reverse ratio comes back negative, which is what turns a positive engine torque into a
// backward push. A transmission without gears uses 1 in place of a gear ratio.
float cDefaultTransmission::GetCurrentRatio() const {
    // Keeps the index inside the array of ratios, whatever value the current gear has been given.
    const int32_t gear = std::clamp(mCurrentGear, 0, MAX_VEHICLE_GEARS - 1);
    const float gearRatio = mNumGears > 0 ? mGearRatios[gear] : 1.0f;
    return mPrimaryTransmissionRatio * (mReversing ? -mReverseGearRatio : gearRatio);
}

// Each wheel counts by its part of the torque, so an undriven wheel with ratio 0 has no say. When
// the ratios add up to 1, the sum is a weighted average of the wheel speeds in rpm.
float GetTorqueWeightedWheelRpm(const cVehicle& vehicle, const float* wheelTorqueRatios) {
    float sum = 0.0f;
    for (int32_t w = 0; w < vehicle.GetWheelCount(); ++w)
        sum += vehicle.GetWheelSpinVelocity(w) * RPM_PER_RADIAN_PER_SECOND * wheelTorqueRatios[w];
    return sum;
}

// The absolute value keeps the rpm positive in reverse and when the car rolls against its gear.
// The current ratio depends on mReversing and mCurrentGear, so the answer can change within a step
// once CalcTransmission updates them.
float cDefaultTransmission::CalcRpm(const cVehicle& vehicle) {
    return std::fabs(GetCurrentRatio() * GetTorqueWeightedWheelRpm(vehicle, mWheelTorqueRatios));
}

void cDefaultTransmission::UpdateGear(float dt, float rpm) {
    // The timer runs down before any shift is considered, so a shift made in this call keeps its
    // whole delay.
    mClutchTimer -= dt;
    if (mClutchTimer <= 0.0f) {
        mClutchTimer = 0.0f;
        mClutchDelayed = false;
    }
    // No gear is changed in reverse, though the clutch timer above still runs out.
    if (mReversing) return;
    // At most one gear down per call. A shift sets the delay afresh even if an earlier one is
    // still running, and a delay of 0 never opens the clutch.
    if (rpm < mDownshiftRpm && mCurrentGear > 0) {
        --mCurrentGear;
        mClutchTimer = mClutchDelayTime;
        mClutchDelayed = mClutchDelayTime > 0.0f;
    }
    // Gears count from 0, so with three gears this stops at 2. The smaller of the two limits also
    // keeps the gear inside the ratio array.
    if (rpm > mUpshiftRpm && mCurrentGear + 1 < std::min(mNumGears, MAX_VEHICLE_GEARS)) {
        ++mCurrentGear;
        mClutchTimer = mClutchDelayTime;
        mClutchDelayed = mClutchDelayTime > 0.0f;
    }
}

void cDefaultTransmission::CalcTransmission(cVehicle& vehicle, float dt, const tFilteredDriverInput& input,
                                            const tEngineOutput& engine, tTransmissionOutput& out) {
    // Has to come first, because CalcRpm, UpdateGear and GetCurrentRatio all read mReversing.
    mReversing = input.reverse;
    out.rpm = CalcRpm(vehicle);
    // The shift comes before the torque, so the new gear's ratio and the clutch delay it starts
    // already apply in this step.
    UpdateGear(dt, out.rpm);
    // While the clutch is delayed no engine torque reaches the wheels, neither drive nor engine
    // braking.
    out.mainTorque = mClutchDelayed ? 0.0f : engine.torque * GetCurrentRatio();
    for (int32_t w = 0; w < vehicle.GetWheelCount(); ++w) out.wheelTorques[w] = out.mainTorque * mWheelTorqueRatios[w];
    out.gear = mCurrentGear;
    out.reversing = mReversing;
    out.clutchDelayed = mClutchDelayed;
    out.clutchTimer = mClutchTimer;
}

// A spring and a damper worked out per unit of mass, then multiplied by the wheel's share of the
// chassis, so the stiffness need not be retuned for a heavier one. For 1000 on four wheels the
// share is 250, and a stiffness of 50 pressed in by 0.1 at rest with scaling 1 gives 50 * 0.1 *
// 250 = 1250. The result can be negative; Step cuts it at zero.
float cDefaultSuspension::CalcForce(const cVehicle& vehicle, int32_t wheel, const tSuspensionWheelState& state) {
    const tWheelParams* params = vehicle.GetWheelParams(wheel);
    if (params == nullptr) return 0.0f;
    const float share = state.chassisMass / static_cast<float>(std::max(vehicle.GetWheelCount(), 1));
    return (params->stiffness * (state.restLength - state.currentLength) * state.scalingFactor -
            params->damping * state.closingSpeed) *
           share;
}

// ---- The vehicle ----

cVehicle* cVehicle::Create(const tVehicleInfo& info) {
    // A vehicle needs a chassis, and its wheels must fit the fixed arrays. No wheels at all is
    // accepted. The caller owns what is returned.
    if (!info.chassis || info.wheelCount < 0 || info.wheelCount > MAX_VEHICLE_WHEELS) return nullptr;
    return new cVehicle(info);
}

// The vehicle works on its own copy of the info, but the chassis and the components in it remain
// borrowed pointers. They have to live for as long as the vehicle is stepped.
cVehicle::cVehicle(const tVehicleInfo& info) : mInfo(info) {
    // The size is clamped once in the copy, and the ring arithmetic relies on it from then on. At
    // 0 no ring is allocated and the mark functions return early.
    mInfo.tyreMarks.pointsPerWheel = std::clamp(mInfo.tyreMarks.pointsPerWheel, 0, MAX_TYRE_MARK_POINTS);
    if (mInfo.tyreMarks.pointsPerWheel > 0 && mInfo.wheelCount > 0)
        mTyreMarks = new tTyreMarkPoint[static_cast<size_t>(mInfo.tyreMarks.pointsPerWheel * mInfo.wheelCount)];
    // The chassis turns as the vehicle's data says, per unit of its mass, about its own axes.
    const float mass = GetMass(mInfo.chassis);
    // All three values must be positive, otherwise the body keeps the inertia it had. The vector
    // is in the order x, y, z, which makes it pitch, yaw, roll.
    if (mInfo.chassisUnitInertiaYaw > 0.0f && mInfo.chassisUnitInertiaRoll > 0.0f &&
        mInfo.chassisUnitInertiaPitch > 0.0f && mass > 0.0f)
        SetLocalInertia(mInfo.chassis, tVector{mInfo.chassisUnitInertiaPitch * mass, mInfo.chassisUnitInertiaYaw * mass,
                                               mInfo.chassisUnitInertiaRoll * mass});
    for (int32_t w = 0; w < mInfo.wheelCount; ++w) {
        // Before the first step the wheels hang at full length, the same value Step gives a wheel
        // without ground.
        mSuspensionLengths[w] = mInfo.wheels[w].suspensionLength;
        // A ball is made only for swept wheels. Step takes a null shape as the sign to cast a ray
        // instead.
        if (mInfo.linearCastWheels && mInfo.wheels[w].radius > 0.0f)
            mWheelShapes[w] = CreateSphereShape(mInfo.wheels[w].radius);
    }
}

// Frees only what the constructor made: the rings and the balls. The chassis and the components
// belong to others and are not touched here.
cVehicle::~cVehicle() {
    delete[] mTyreMarks;
    for (cShape* shape : mWheelShapes)
        if (shape != nullptr) DestroyShape(shape);
}

// An index outside the wheels gives an empty value here and in the other wheel getters. Null also
// means that the wheel found no ground in the last step.
const cBody* cVehicle::GetWheelContactBody(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mContactBodies[wheel] : nullptr;
}

tVector cVehicle::GetWheelContactNormal(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mContactNormals[wheel] : tVector{};
}

// When the cast finds nothing, this is the point at the end of the wheel's full reach, so check
// the contact body before treating it as ground.
tVector cVehicle::GetWheelContactPoint(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mContactPoints[wheel] : tVector{};
}

float cVehicle::GetWheelSpinVelocity(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mSpinVelocities[wheel] : 0.0f;
}

float cVehicle::GetWheelSpinAngle(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mSpinAngles[wheel] : 0.0f;
}

float cVehicle::GetWheelSkidEnergy(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mSkidEnergies[wheel] : 0.0f;
}

float cVehicle::GetWheelSteeringAngle(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mSteering.wheelAngles[wheel] : 0.0f;
}

float cVehicle::GetSuspensionLength(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mSuspensionLengths[wheel] : 0.0f;
}

// Points into the vehicle's own copy, so later changes through the setters show through it.
const tWheelParams* cVehicle::GetWheelParams(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? &mInfo.wheels[wheel] : nullptr;
}

// Changes the vehicle's copy, so the next step uses it while the info given to Create stays as it
// was. The other wheel setters work the same way, and false means there is no such wheel.
bool cVehicle::SetWheelFriction(int32_t wheel, float friction) {
    if (wheel < 0 || wheel >= mInfo.wheelCount) return false;
    mInfo.wheels[wheel].friction = friction;
    return true;
}

bool cVehicle::SetWheelViscosityFriction(int32_t wheel, float friction) {
    if (wheel < 0 || wheel >= mInfo.wheelCount) return false;
    mInfo.wheels[wheel].viscosityFriction = friction;
    return true;
}

bool cVehicle::SetWheelBrakeBlocking(int32_t wheel, bool connectedToHandbrake, float minPedalInputToBlock) {
    if (wheel < 0 || wheel >= mInfo.wheelCount) return false;
    mInfo.wheels[wheel].connectedToHandbrake = connectedToHandbrake;
    mInfo.wheels[wheel].minPedalInputToBlock = minPedalInputToBlock;
    return true;
}

// The speed along the chassis forward axis, turned into world space. It is negative when the car
// rolls backwards, and sideways sliding adds nothing. Automatic reverse in the default driver
// input depends on that sign.
float cVehicle::GetForwardSpeed() const {
    const tTransform pose = GetTransform(mInfo.chassis);
    const btQuaternion rotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    const btVector3 forward = quatRotate(rotation, Kit(mInfo.forward));
    return Kit(GetLinearVelocity(mInfo.chassis)).dot(forward);
}

int32_t cVehicle::GetTyreMarks(int32_t wheel, tTyreMarkPoint* out, int32_t max) const {
    if (mTyreMarks == nullptr || wheel < 0 || wheel >= mInfo.wheelCount) return 0;
    const int32_t points = mInfo.tyreMarks.pointsPerWheel;
    // A buffer smaller than the ring receives the oldest marks, since copying starts from the
    // oldest.
    const int32_t count = std::min(mTyreMarkCount[wheel], max);
    // Steps back from the next free slot by the number of marks stored. Adding the ring size keeps
    // the value from going negative before the remainder: with 4 slots, next = 1 and 4 marks, the
    // oldest is at (1 - 4 + 4) % 4 = 1.
    const int32_t first = (mTyreMarkNext[wheel] - mTyreMarkCount[wheel] + points) % points;
    for (int32_t i = 0; i < count; ++i) out[i] = mTyreMarks[wheel * points + (first + i) % points];
    return count;
}

void cVehicle::LayTyreMark(int32_t wheel, const tVector& at, float energy) {
    // Energy exactly at the minimum leaves no mark, so with a minimum of 0 a wheel that doesn't
    // skid lays nothing.
    if (mTyreMarks == nullptr || energy <= mInfo.tyreMarks.minEnergy) return;
    const float span = mInfo.tyreMarks.maxEnergy - mInfo.tyreMarks.minEnergy;
    const int32_t points = mInfo.tyreMarks.pointsPerWheel;
    tTyreMarkPoint& point = mTyreMarks[wheel * points + mTyreMarkNext[wheel]];
    point.position = at;
    // Maps the energy between the minimum and the maximum to 0..1. With limits 2 and 10, an energy
    // of 4 gives 0.25. If the maximum isn't above the minimum, each mark has full strength and
    // there is no division by zero.
    point.strength = span > 0.0f ? Clamp((energy - mInfo.tyreMarks.minEnergy) / span, 0.0f, 1.0f) : 1.0f;
    // Once the ring is full, the next slot is the one with the oldest mark, which is then
    // overwritten.
    mTyreMarkNext[wheel] = (mTyreMarkNext[wheel] + 1) % points;
    mTyreMarkCount[wheel] = std::min(mTyreMarkCount[wheel] + 1, points);
}

// One step runs the components, then each wheel, then the air and the spin damper. The pose is
// read once at the start, while velocities are read again for each wheel and once more after the
// wheels. The forces reach the chassis as impulses, that is, force times dt.
void cVehicle::Step(cWorld& world, float dt) {
    cBody* chassis = mInfo.chassis;
    const tTransform pose = GetTransform(chassis);
    const btTransform frame(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                            Kit(pose.position));
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3 up = basis * Kit(mInfo.up);
    const btVector3 chassisForward = basis * Kit(mInfo.forward);
    const float mass = GetMass(chassis);
    const float share = mass / static_cast<float>(mInfo.wheelCount > 0 ? mInfo.wheelCount : 1);
    // A chassis that isn't dynamic, or a step of no length, still gets its components run and its
    // wheels cast, so the getters stay current. Only the impulses are left out.
    const bool simulated = GetMotion(chassis) == eMotion::DYNAMIC && dt > 0.0f;

    // The components, each the owner's or the kit's own.
    cVehicleDriverInput& driverInput = mInfo.driverInput ? *mInfo.driverInput : mDefaultDriverInput;
    cVehicleSteeringComponent& steering = mInfo.steering ? *mInfo.steering : mDefaultSteering;
    cVehicleEngineComponent& engine = mInfo.engine ? *mInfo.engine : mDefaultEngine;
    cVehicleTransmissionComponent& transmission = mInfo.transmission ? *mInfo.transmission : mDefaultTransmission;
    cVehicleSuspensionComponent& suspension = mInfo.suspension ? *mInfo.suspension : mDefaultSuspension;
    // Each component reads what the one before has written, so this order has to stay.
    driverInput.CalcInput(*this, dt, mStatus, mInput);
    steering.CalcSteering(*this, dt, mInput, mSteering);
    // The rpm comes from the wheel speeds the previous step stored and from the gear before any
    // shift in this one, as the wheels and the transmission are updated further down.
    engine.CalcEngine(*this, dt, mInput, transmission.CalcRpm(*this), mEngine);
    transmission.CalcTransmission(*this, dt, mInput, mEngine, mTransmission);

    for (int32_t w = 0; w < mInfo.wheelCount; ++w) {
        const tWheelParams& wheel = mInfo.wheels[w];
        const btVector3 from = frame * Kit(wheel.hardpoint);
        btVector3 along = basis * Kit(wheel.direction);
        // Cleared before anything can leave the loop early, so a wheel that is skipped shows no
        // contact and no skid from the last step.
        mContactBodies[w] = nullptr;
        mContactNormals[w] = tVector{};
        mSkidEnergies[w] = 0.0f;
        // A direction of length zero can't be normalised, so such a wheel takes no further part in
        // the step.
        if (along.length2() <= SIMD_EPSILON) continue;
        along.normalize();
        const float reach = wheel.suspensionLength + wheel.radius;
        // Stands in for the contact point until a cast finds one. With a travel of 0.4 and a
        // radius of 0.35 it lies 0.75 from the hard point.
        mContactPoints[w] = Ours(from + along * reach);
        float distance = 0.0f;
        btVector3 normal;
        const cBody* ground = nullptr;
        if (mWheelShapes[w] != nullptr) {
            // The wheel swept as a ball from the hard point along its travel.
            tShapeHit hit;
            const tTransform start{Ours(from), pose.rotation};
            if (world.CastShape(mWheelShapes[w], start, Ours(from + along * wheel.suspensionLength), &hit, 1,
                                NotTheChassis, chassis) > 0) {
                ground = hit.body;
                normal = Kit(hit.normal);
                // The ball's centre travels only the suspension length, so the radius is added to
                // match the ray's distance. A hit halfway along 0.4 with a radius of 0.35 gives
                // 0.2 + 0.35 = 0.55, and the suspension length below comes out as 0.2 again.
                distance = hit.fraction * wheel.suspensionLength + wheel.radius;
                mContactPoints[w] = hit.position;
            }
        } else {
            tRayHit hit;
            if (world.CastRayClosest(Ours(from), Ours(from + along * reach), &hit, NotTheChassis, chassis)) {
                ground = hit.body;
                normal = Kit(hit.normal);
                // The ray covers travel and radius together, so its fraction already measures the
                // way from the hard point to the ground.
                distance = hit.fraction * reach;
                mContactPoints[w] = hit.position;
            }
        }
        const btVector3 centre = Kit(physics::GetCenterOfMass(chassis));
        // The hard point moves with the chassis and also with its spin, which adds the angular
        // velocity crossed with the arm from the centre of mass.
        const btVector3 pointVelocity =
            Kit(GetLinearVelocity(chassis)) + Kit(GetAngularVelocity(chassis)).cross(from - centre);
        // The rolling direction: the chassis forward turned by the wheel's steering (plus turns right).
        const btVector3 rolling = chassisForward.rotate(up, -mSteering.wheelAngles[w]);
        if (ground == nullptr) {
            // With no ground the spring is fully extended. The wheel's spin stays as last
            // computed, since the code that follows the ground is passed over.
            mSuspensionLengths[w] = wheel.suspensionLength;
            continue;
        }
        mContactBodies[w] = ground;
        mContactNormals[w] = Ours(normal);
        // Ground closer than the radius would give a negative length, so the spring counts as
        // fully pressed in.
        const float length = std::max(distance - wheel.radius, 0.0f);
        tSuspensionWheelState state;
        state.restLength = wheel.suspensionLength;
        state.currentLength = length;
        // The travel direction points from the hard point towards the ground, so this value is
        // negative while the spring is being pressed in. The damping term in CalcForce subtracts
        // it and so adds force on the way in and takes some away on the way out.
        state.closingSpeed = -pointVelocity.dot(along);
        state.chassisMass = mass;
        mSuspensionLengths[w] = length;
        const float rollingSpeed = pointVelocity.dot(rolling);
        // The wheel is taken to roll without slipping, so its spin comes from the ground speed and
        // not from the engine. A wheel without a radius doesn't spin.
        mSpinVelocities[w] = wheel.radius > 0.0f ? rollingSpeed / wheel.radius : 0.0f;
        // The remainder keeps the angle within one turn, so it doesn't lose precision on a long
        // drive. It can be negative after rolling backwards.
        mSpinAngles[w] = std::fmod(mSpinAngles[w] + mSpinVelocities[w] * dt, 6.2831853f);
        if (!simulated) continue;
        // The damper can outweigh the spring while the chassis rises. Without the lower bound the
        // wheel would then pull the chassis down to the ground.
        const float force = std::max(suspension.CalcForce(*this, w, state), 0.0f);
        ApplyPointImpulse(chassis, Ours(-along * force * dt), Ours(from));
        const float load = force * dt;  // what the ground holds the wheel with in this step

        // Along the rolling direction: the drive torque, then the brakes.
        btVector3 forward = rolling - normal * normal.dot(rolling);
        // The rolling direction has been flattened onto the ground. If it pointed straight along
        // the normal nothing is left of it, and neither drive nor brakes can act.
        if (forward.length2() > SIMD_EPSILON) {
            forward.normalize();
            const float speed = pointVelocity.dot(forward);
            // Torque over radius is the force at the ground, and dt makes it an impulse. A torque
            // of 350 on a radius of 0.35 is a force of 1000.
            float push = wheel.radius > 0.0f ? mTransmission.wheelTorques[w] / wheel.radius * dt : 0.0f;
            // A hard pedal blocks the wheel once it has been held for the wheels' minimum time.
            const bool hardPedal = mInput.brake > 0.0f && mInput.brake >= wheel.minPedalInputToBlock;
            // Easing the pedal below the wheel's threshold starts the count again, so only an
            // unbroken press can block the wheel.
            mBrakeHeldTimes[w] = hardPedal ? mBrakeHeldTimes[w] + dt : 0.0f;
            const bool blocked = (mInput.handbrake && wheel.connectedToHandbrake) ||
                                 (hardPedal && mBrakeHeldTimes[w] >= mInfo.wheelsMinTimeToBlock);
            // Speed times the wheel's share of mass is the impulse that would stop that share, so
            // braking alone never pushes the car the other way. A speed of 2 with a share of 250
            // allows 500 at most. A blocked wheel takes all of it; otherwise the braking torque
            // sets a lower limit.
            float stop =
                blocked
                    ? std::fabs(speed) * share
                    : std::min(std::fabs(speed) * share,
                               wheel.radius > 0.0f ? wheel.maxBrakingTorque * mInput.brake / wheel.radius * dt : 0.0f);
            // The brake works against the present motion, whichever way the wheel rolls.
            push -= speed > 0.0f ? stop : -stop;
            // Grip bounds what the tyre can pass to the ground.
            const float grip = wheel.maxFriction * wheel.friction * std::max(load, share * 9.81f * dt);
            push = Clamp(push, -grip, grip);
            ApplyPointImpulse(chassis, Ours(forward * push), Ours(from));
            if (blocked) mSkidEnergies[w] += std::fabs(speed);
        }
        // Sideways the wheel grips: its friction takes the sliding away, its viscosity a share of the rest.
        btVector3 side = up.cross(rolling);
        // Removes the part along the ground's normal, so the sideways impulse neither lifts the
        // chassis nor presses it down.
        side -= normal * normal.dot(side);
        if (side.length2() > SIMD_EPSILON) {
            side.normalize();
            const float slide = pointVelocity.dot(side);
            // The part of the sideways speed removed in this step, at most all of it, so the
            // impulse can't throw the slide to the other side. With friction 10, viscosity 2 and
            // dt = 1/60 it is 0.2: a slide of 5 has 1 taken away and adds 4 to the skid energy.
            const float grip = std::fmin(1.0f, wheel.friction * dt + wheel.viscosityFriction * dt);
            ApplyPointImpulse(chassis, Ours(-side * slide * grip * share), Ours(from));
            mSkidEnergies[w] += std::fabs(slide) * (1.0f - grip);
        }
        // Comes after both parts of the skid energy have been added, and only for a wheel on the
        // ground of a simulated chassis.
        LayTyreMark(w, mContactPoints[w], mSkidEnergies[w]);
    }
    if (!simulated) return;

    // Aerodynamics: drag against the motion, lift along the chassis up, and the extra gravity.
    const tAerodynamics& air = mInfo.aerodynamics;
    const btVector3 velocity = Kit(GetLinearVelocity(chassis));
    // Half the density times area times speed squared, shared by lift and drag. A density of 1.2,
    // an area of 2 and a speed of 20 give 480.
    const float pressure = 0.5f * air.airDensity * air.frontalArea * velocity.length2();
    // The extra gravity is an acceleration in world axes, hence the mass. Lift follows the chassis
    // up direction and tilts with the car.
    btVector3 impulse = Kit(air.extraGravity) * mass * dt + up * (pressure * air.liftCoefficient * dt);
    // A chassis that hardly moves has no direction for drag to oppose, and normalising its
    // velocity would divide by almost zero.
    if (velocity.length2() > SIMD_EPSILON) impulse -= velocity.normalized() * (pressure * air.dragCoefficient * dt);
    if (impulse.length2() > 0.0f) ApplyLinearImpulse(chassis, Ours(impulse));

    // The spin damper: harder while the chassis spins faster than the collision threshold.
    const btVector3 spin = Kit(GetAngularVelocity(chassis));
    const tVelocityDamper& damper = mInfo.damper;
    // A threshold of 0 or less switches the stronger damping off, instead of applying it to any
    // spin at all.
    const float damping = spin.length() > damper.collisionThreshold && damper.collisionThreshold > 0.0f
                              ? damper.collisionSpinDamping
                              : damper.normalSpinDamping;
    // Takes a share of the spin in each step; a damping of 2 at 60 steps a second keeps about 97
    // percent. The lower bound of 0 means that a very large damping stops the spin rather than
    // reversing it.
    if (damping > 0.0f) SetAngularVelocity(chassis, Ours(spin * std::max(0.0f, 1.0f - damping * dt)));
}

void cReorientAction::Step(cWorld&, float dt) {
    // Impulses only make sense for a dynamic body and a step with some length.
    if (mBody == nullptr || GetMotion(mBody) != eMotion::DYNAMIC || dt <= 0.0f) return;
    const tTransform pose = GetTransform(mBody);
    const btQuaternion rotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    // The body's up axis in world space is compared with world y. Their cross product along the
    // correction axis is the sine of the tilt, with a sign that leads back. A tilt of 0.5 about z
    // gives about -0.48, so the push is towards negative z.
    const btVector3 bodyUp = quatRotate(rotation, Kit(mUpAxis));
    const btVector3 axis = quatRotate(rotation, Kit(mRotationAxis));
    // The error about the one axis the action corrects, and the spin about it.
    const float error = bodyUp.cross(btVector3(0, 1, 0)).dot(axis);
    const btVector3 spin = Kit(GetAngularVelocity(mBody));
    // The spring works per second; the damper takes its share of the spin each step.
    const float correction = mStrength * error * dt - mDamping * spin.dot(axis);
    const tVector inertia = GetLocalInertia(mBody);
    const btVector3 localAxis = Kit(mRotationAxis);
    // The moment of inertia about the rotation axis: the squared components of the axis weigh the
    // three values, so a unit axis along z picks inertia.z. Both are in the body's own space,
    // which is why the unrotated axis is used.
    const float moment = std::fabs(Kit(inertia).dot(localAxis * localAxis));
    // The correction is a change of spin, and the moment turns it into an impulse, so heavy and
    // light bodies answer alike. The mass takes its place if the moment is zero.
    ApplyAngularImpulse(mBody, Ours(axis * (correction * (moment > 0.0f ? moment : GetMass(mBody)))));
}

}  // namespace physics
