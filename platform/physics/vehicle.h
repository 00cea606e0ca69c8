// The kit's vehicle: a chassis body on cast wheels, an action stepped with the world. Each wheel casts
// along its suspension every step, and a wheel that meets something pushes the chassis up with its
// spring, drives or brakes it along its rolling direction and holds it against sliding sideways with
// its friction. The driver input, steering, engine, transmission and suspension are components the
// vehicle's owner may replace; without one the kit's own default does the job.
#pragma once

#include <cstdint>

#include "platform/physics/physics.h"

namespace physics {

constexpr int32_t MAX_VEHICLE_WHEELS = 8;
constexpr int32_t MAX_VEHICLE_GEARS = 8;
constexpr float RPM_PER_RADIAN_PER_SECOND = 9.549296f;  // 60 / 2 pi

// The primary (final drive) ratio that lets the engine reach its top rpm in the top gear exactly at
// the top speed: wheel surface speed = rpm / (primary x gear) / 9.549296 x radius. Any value that is
// not positive gives 1, so a careless definition drives rather than divides by zero.
float GetPrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRpm, float topGearRatio);

struct tWheelParams {
    tVector hardpoint;                     // where the suspension starts, in the chassis's frame
    tVector direction{0.0f, -1.0f, 0.0f};  // along the suspension, in the chassis's frame
    float suspensionLength = 0.3f;
    float radius = 0.3f;
    float friction = 1.5f;
    float viscosityFriction = 0.25f;
    float stiffness = 40.0f;  // per unit of chassis mass, the default suspension's spring
    float damping = 4.0f;
    int32_t axle = 0;
    float slipAngle = 0.0f;
    float mass = 10.0f;
    float width = 0.2f;
    float maxFriction = 2.0f;
    float forceFeedbackMultiplier = 0.0f;
    float maxContactBodyAcceleration = 19.62f;
    // The default brakes.
    float maxBrakingTorque = 0.0f;
    float minPedalInputToBlock = 1.0f;
    bool connectedToHandbrake = false;
    // The suspension components' spring and dampers.
    float strength = 0.0f;
    float dampingCompression = 0.0f;
    float dampingRelaxation = 0.0f;
};

// What the game's driver controls write; the driver input component reads it every step.
struct tDriverInputStatus {
    float steeringX = 0.0f;
    float steeringY = 0.0f;
    bool handbrake = false;
    bool reverseButton = false;
    float brake = 0.0f;
    float accelerator = 0.0f;
};

// The driver input after its filtering: what the other components work on.
struct tFilteredDriverInput {
    float steering = 0.0f;     // -1 to 1
    float accelerator = 0.0f;  // 0 to 1
    float brake = 0.0f;        // 0 to 1
    bool handbrake = false;
    bool reverse = false;
};

struct tSteeringOutput {
    float mainAngle = 0.0f;
    float wheelAngles[MAX_VEHICLE_WHEELS] = {};
};

struct tEngineOutput {
    float rpm = 0.0f;
    float torque = 0.0f;
};

struct tTransmissionOutput {
    float rpm = 0.0f;
    float mainTorque = 0.0f;
    float wheelTorques[MAX_VEHICLE_WHEELS] = {};
    int32_t gear = 0;
    bool reversing = false;
    bool clutchDelayed = false;
    float clutchTimer = 0.0f;
};

// What a suspension component sees of one wheel in contact.
struct tSuspensionWheelState {
    float restLength = 0.0f;
    float currentLength = 0.0f;
    float closingSpeed = 0.0f;  // positive while the spring lengthens
    float scalingFactor = 1.0f;
    float chassisMass = 0.0f;
};

class cVehicle;

// The wheels' spin in rpm, each weighted by its share of the torque: what a transmission turns the
// engine at, before its ratio.
float GetTorqueWeightedWheelRpm(const cVehicle& vehicle, const float* wheelTorqueRatios);

// The component interfaces. Each runs inside the world's step, once per vehicle step.
class cVehicleDriverInput {
public:
    virtual ~cVehicleDriverInput() = default;
    virtual void CalcInput(const cVehicle& vehicle, float dt, const tDriverInputStatus& status,
                           tFilteredDriverInput& out) = 0;
};
class cVehicleSteeringComponent {
public:
    virtual ~cVehicleSteeringComponent() = default;
    virtual void CalcSteering(cVehicle& vehicle, float dt, const tFilteredDriverInput& input, tSteeringOutput& out) = 0;
};
class cVehicleEngineComponent {
public:
    virtual ~cVehicleEngineComponent() = default;
    // transmissionRpm is what the wheels turn the engine at through the current ratio.
    virtual void CalcEngine(const cVehicle& vehicle, float dt, const tFilteredDriverInput& input, float transmissionRpm,
                            tEngineOutput& out) = 0;
};
class cVehicleTransmissionComponent {
public:
    virtual ~cVehicleTransmissionComponent() = default;
    virtual float CalcRpm(const cVehicle& vehicle) = 0;
    virtual void CalcTransmission(cVehicle& vehicle, float dt, const tFilteredDriverInput& input,
                                  const tEngineOutput& engine, tTransmissionOutput& out) = 0;
};
class cVehicleSuspensionComponent {
public:
    virtual ~cVehicleSuspensionComponent() = default;
    // The spring and damper force along the suspension, for a wheel in contact.
    virtual float CalcForce(const cVehicle& vehicle, int32_t wheel, const tSuspensionWheelState& state) = 0;
};

// ---- The kit's default components ----

// Steering below the dead zone is 0; above it the response rises with the initial slope up to the
// slope change point and straight on to 1 from there. Auto reverse turns a brake held at a stop
// into reverse.
class cDefaultDriverInput : public cVehicleDriverInput {
public:
    void CalcInput(const cVehicle& vehicle, float dt, const tDriverInputStatus& status,
                   tFilteredDriverInput& out) override;
    float mSlopeChangePointX = 0.0f;
    float mInitialSlope = 0.0f;
    float mDeadZone = 0.0f;
    bool mAutoReverse = false;
};

class cDefaultSteering : public cVehicleSteeringComponent {
public:
    void CalcSteering(cVehicle& vehicle, float dt, const tFilteredDriverInput& input, tSteeringOutput& out) override;
    float mMaxSteeringAngle = 0.0f;  // radians
    bool mDoesWheelSteer[MAX_VEHICLE_WHEELS] = {};
};

class cDefaultEngine : public cVehicleEngineComponent {
public:
    void CalcEngine(const cVehicle& vehicle, float dt, const tFilteredDriverInput& input, float transmissionRpm,
                    tEngineOutput& out) override;
    float mMinRpm = 500.0f;
    float mOptRpm = 4500.0f;
    float mMaxRpm = 6000.0f;
    float mMaxTorque = 300.0f;
    float mTorqueFactorAtMinRpm = 1.0f;
    float mTorqueFactorAtMaxRpm = 1.0f;
    float mResistanceFactorAtMinRpm = 0.05f;
    float mResistanceFactorAtOptRpm = 0.1f;
    float mResistanceFactorAtMaxRpm = 0.3f;
};

class cDefaultTransmission : public cVehicleTransmissionComponent {
public:
    float CalcRpm(const cVehicle& vehicle) override;
    void CalcTransmission(cVehicle& vehicle, float dt, const tFilteredDriverInput& input, const tEngineOutput& engine,
                          tTransmissionOutput& out) override;
    // The ratio from the engine to the wheels in the current gear, minus in reverse.
    float GetCurrentRatio() const;
    // Gear changes of one step, by rpm against the shift points with the clutch delay.
    void UpdateGear(float dt, float rpm);

    int32_t mNumGears = 0;
    float mGearRatios[MAX_VEHICLE_GEARS] = {};
    float mWheelTorqueRatios[MAX_VEHICLE_WHEELS] = {};
    float mDownshiftRpm = 2500.0f;
    float mUpshiftRpm = 5300.0f;
    float mClutchDelayTime = 0.0f;
    float mReverseGearRatio = 1.0f;
    float mPrimaryTransmissionRatio = 1.0f;
    int32_t mCurrentGear = 0;
    float mClutchTimer = 0.0f;
    bool mClutchDelayed = false;
    bool mReversing = false;
};

class cDefaultSuspension : public cVehicleSuspensionComponent {
public:
    // The wheel's own stiffness and damping per unit of chassis mass.
    float CalcForce(const cVehicle& vehicle, int32_t wheel, const tSuspensionWheelState& state) override;
};

// The default aerodynamics: drag against the motion, lift along the chassis up, extra gravity.
struct tAerodynamics {
    float airDensity = 0.0f;
    float frontalArea = 0.0f;
    float dragCoefficient = 0.0f;
    float liftCoefficient = 0.0f;
    tVector extraGravity;
};

// The default velocity damper: spin damped per second, more strongly while it is above the threshold.
struct tVelocityDamper {
    float normalSpinDamping = 0.0f;
    float collisionSpinDamping = 0.0f;
    float collisionThreshold = 0.0f;
};

// The tyre marks: a ring of points per wheel, laid while the wheel's skid energy is above the minimum.
struct tTyreMarkPoint {
    tVector position;
    float strength = 0.0f;
};
constexpr int32_t MAX_TYRE_MARK_POINTS = 128;
struct tTyreMarks {
    int32_t pointsPerWheel = 0;  // 0 lays none
    float minEnergy = 0.0f;
    float maxEnergy = 0.0f;
};

struct tVehicleInfo {
    cBody* chassis = nullptr;
    int32_t wheelCount = 0;
    tWheelParams wheels[MAX_VEHICLE_WHEELS];
    // The chassis's axes in its own frame.
    tVector up{0.0f, 1.0f, 0.0f};
    tVector forward{0.0f, 0.0f, 1.0f};
    tVector right{-1.0f, 0.0f, 0.0f};
    tVector gravity{0.0f, -9.81f, 0.0f};
    float frictionEqualizer = 0.0f;
    float torqueRollFactor = 0.0f;
    float torquePitchFactor = 0.0f;
    float torqueYawFactor = 0.0f;
    float extraTorqueFactor = 0.0f;
    float maxVelocityForPositionalFriction = 0.0f;
    // The chassis inertia per unit of mass about up, forward and right; the body's own unless all three
    // are positive.
    float chassisUnitInertiaYaw = 0.0f;
    float chassisUnitInertiaRoll = 0.0f;
    float chassisUnitInertiaPitch = 0.0f;
    float normalClippingCosine = 0.1f;
    float wheelsMinTimeToBlock = 0.0f;
    // Linear-cast wheels sweep a sphere of the wheel's radius; ray-cast wheels cast a ray.
    bool linearCastWheels = false;
    tAerodynamics aerodynamics;
    tVelocityDamper damper;
    tTyreMarks tyreMarks;
    // The components the owner supplies, not owned by the vehicle; null for the kit's default.
    cVehicleDriverInput* driverInput = nullptr;
    cVehicleSteeringComponent* steering = nullptr;
    cVehicleEngineComponent* engine = nullptr;
    cVehicleTransmissionComponent* transmission = nullptr;
    cVehicleSuspensionComponent* suspension = nullptr;
};

class cVehicle : public cWorld::cAction {
public:
    // Null without a chassis or with a wheel count outside 0 to 8.
    static cVehicle* Create(const tVehicleInfo& info);
    ~cVehicle() override;
    cVehicle(const cVehicle&) = delete;
    cVehicle& operator=(const cVehicle&) = delete;

    void Step(cWorld& world, float dt) override;

    const tVehicleInfo& GetInfo() const { return mInfo; }
    cBody* GetChassis() const { return mInfo.chassis; }
    int32_t GetWheelCount() const { return mInfo.wheelCount; }
    // The body under the wheel after the last step, null when it is in the air.
    const cBody* GetWheelContactBody(int32_t wheel) const;
    tVector GetWheelContactNormal(int32_t wheel) const;
    // Where the wheel touches in the world, or the end of its reach while it is in the air.
    tVector GetWheelContactPoint(int32_t wheel) const;
    float GetWheelSpinVelocity(int32_t wheel) const;  // radians a second
    // How far the wheel has turned about its axle while rolling on the ground, 0 to 2 pi.
    float GetWheelSpinAngle(int32_t wheel) const;
    float GetWheelSkidEnergy(int32_t wheel) const;
    float GetWheelSteeringAngle(int32_t wheel) const;
    float GetSuspensionLength(int32_t wheel) const;
    // False for a wheel the vehicle does not have.
    bool SetWheelFriction(int32_t wheel, float friction);
    bool SetWheelViscosityFriction(int32_t wheel, float friction);
    bool SetWheelBrakeBlocking(int32_t wheel, bool connectedToHandbrake, float minPedalInputToBlock);
    const tWheelParams* GetWheelParams(int32_t wheel) const;

    void SetDriverInputStatus(const tDriverInputStatus& status) { mStatus = status; }
    const tDriverInputStatus& GetDriverInputStatus() const { return mStatus; }
    const tFilteredDriverInput& GetFilteredInput() const { return mInput; }
    // The engine turns with the wheels.
    float GetEngineRpm() const { return mEngine.rpm; }
    float GetEngineTorque() const { return mEngine.torque; }
    float GetMainSteeringAngle() const { return mSteering.mainAngle; }
    const tTransmissionOutput& GetTransmission() const { return mTransmission; }
    bool IsReversing() const { return mTransmission.reversing; }
    // The chassis speed along its forward axis, metres a second.
    float GetForwardSpeed() const;
    // The chassis's centre of mass in its own frame, as the vehicle's data gives it.
    void SetCenterOfMass(const tVector& center) { mCenterOfMass = center; }
    tVector GetCenterOfMass() const { return mCenterOfMass; }

    // The wheel's last laid tyre-mark points, oldest first; returns how many (at most max).
    int32_t GetTyreMarks(int32_t wheel, tTyreMarkPoint* out, int32_t max) const;

private:
    explicit cVehicle(const tVehicleInfo& info);
    void LayTyreMark(int32_t wheel, const tVector& at, float energy);

    tVehicleInfo mInfo;
    tDriverInputStatus mStatus;
    tFilteredDriverInput mInput;
    tSteeringOutput mSteering;
    tEngineOutput mEngine;
    tTransmissionOutput mTransmission;
    const cBody* mContactBodies[MAX_VEHICLE_WHEELS] = {};
    tVector mContactNormals[MAX_VEHICLE_WHEELS];
    tVector mContactPoints[MAX_VEHICLE_WHEELS];
    float mSpinVelocities[MAX_VEHICLE_WHEELS] = {};
    float mSpinAngles[MAX_VEHICLE_WHEELS] = {};
    float mSkidEnergies[MAX_VEHICLE_WHEELS] = {};
    float mSuspensionLengths[MAX_VEHICLE_WHEELS] = {};
    float mBrakeHeldTimes[MAX_VEHICLE_WHEELS] = {};
    tVector mCenterOfMass;
    cShape* mWheelShapes[MAX_VEHICLE_WHEELS] = {};  // the balls linear-cast wheels sweep
    tTyreMarkPoint* mTyreMarks = nullptr;           // pointsPerWheel a wheel
    int32_t mTyreMarkNext[MAX_VEHICLE_WHEELS] = {};
    int32_t mTyreMarkCount[MAX_VEHICLE_WHEELS] = {};
    cDefaultDriverInput mDefaultDriverInput;
    cDefaultSteering mDefaultSteering;
    cDefaultEngine mDefaultEngine;
    cDefaultTransmission mDefaultTransmission;
    cDefaultSuspension mDefaultSuspension;
};

// Keeps a body's up axis turned towards the world's up: a spring of the given strength (per second)
// about the rotation axis (in the body's frame; the others stay free), and a damper that takes its
// share (0 to 1) of the spin about that axis each step.
class cReorientAction : public cWorld::cAction {
public:
    cReorientAction(cBody* body, const tVector& rotationAxis, const tVector& upAxis, float strength, float damping)
        : mBody(body), mRotationAxis(rotationAxis), mUpAxis(upAxis), mStrength(strength), mDamping(damping) {}
    void Step(cWorld& world, float dt) override;

    cBody* mBody;
    tVector mRotationAxis;
    tVector mUpAxis;
    float mStrength;
    float mDamping;
};

}  // namespace physics
