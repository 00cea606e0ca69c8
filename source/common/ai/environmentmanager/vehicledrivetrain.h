// A vehicle's body in the physics kit and its drive train: the chassis and kit vehicle built from the
// vehicle definition, and the game's own components the kit steps the vehicle with (driver input,
// two steerings, two engines, two transmissions, two suspensions). The formulas are plain functions
// so that they hold without a world.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "platform/physics/vehicle.h"
#include "source/common/ai/environmentmanager/vehicle.h"

class cBikeItem;
class cShapeFactory;
class cVehicle;
class cVehicleItem;
class cVehiclePhysicsObject;
struct tAxleSet;
struct tCollisionShapeDesc;

constexpr float MPH_TO_METRES_PER_SECOND = 0.44704542f;
constexpr int32_t MAX_VEHICLE_AXLES = 3;
constexpr int32_t MAX_VEHICLE_PHYSICS_WHEELS = 6;  // the wheel contact table of the vehicle

// Where a wheel's suspension starts and where its wheel bone sits, in the chassis's frame.
struct tWheelGeometry {
    COORD3 mHardPoint{0.0f, 0.0f, 0.0f};
    COORD3 mBonePosition{0.0f, 0.0f, 0.0f};
};

// ---- Formulas ----

// What the build refuses: a wheel layout beyond the three axle records or the six wheel slots, a
// ray-cast wheel whose suspension is not aimed downwards, and definition values the components
// divide by. Logs the first fault and answers false.
bool CheckVehiclePhysicsDefinition(const cVehicleItem& item, const tWheelGeometry* wheels);

// k = MaxVoltage / (MaxRPM / 60 x 2 pi).
float GetElectricEngineConstant(float maxVoltage, float maxRpm);
physics::tEngineOutput CalcTorqueEngine(const cVehicleItem& item, float pedal, float transmissionRpm,
                                        float previousRpm);
physics::tEngineOutput CalcElectricEngine(float pedal, float transmissionRpm, float k, float voltage, float resistance);
// The full maximum angle up to the full-angle speed, falling above it (radians).
float GetMaxSteeringAngle(const cVehicleItem& item, float forwardSpeed);
// The angle turned towards the target at no more than 460 degrees a second.
float StepSteeringAngle(float current, float target, float dt);
constexpr float MAX_STEERING_RATE_DEGREES = 460.0f;
constexpr float WHEELCHAIR_INSTANT_STEER_SPEED = 2.78f;
// The unit direction from the hard point to the wheel bone; (0, 0, 1) where they coincide.
COORD3 GetSuspensionDirection(const tWheelGeometry& wheel);
// How far the vehicle's weight compresses one wheel's spring.
float GetSuspensionStaticDrop(const COORD3& gravity, const COORD3& extraGravity, float strength, int32_t wheels);
constexpr float SUSPENSION_EXTRA_LENGTH = 0.07f;
float GetSuspensionRestLength(const tAxleSet& axle, float staticDrop);
float GetLinearSuspensionForce(const physics::tSuspensionWheelState& state, float strength, float compressionDamping,
                               float relaxationDamping);
float GetProgressiveSuspensionForce(const physics::tSuspensionWheelState& state, float strength,
                                    float compressionDamping, float relaxationDamping);
// The wheel radius weighted by each wheel's share of the torque.
float GetMeanWheelRadius(const cVehicleItem& item);
// The top speed the primary ratio is made for (m/s): 15 per cent more on the level kind 46 except for
// the direct drive.
constexpr int32_t FAST_LEVEL_KIND = 46;
float GetTransmissionTopSpeed(const cVehicleItem& item, int32_t levelKind, bool directDrive);
// The bike's steering scale: the reverse tilt factor while the rider looks back (states 132 and 135),
// else the share of the full-tilt speed reached.
float GetSpeedRatio(const cBikeItem& item, int32_t riderAnimState, float speedKmh);

// ---- Components ----

class cVehicleDriverInputStatus : public physics::tDriverInputStatus {};

// The kit's analog driver input with the game's throttle that eases off below the top speed.
class cVehicleDriverInput : public physics::cDefaultDriverInput {
public:
    void CalcInput(const physics::cVehicle& kit, float dt, const physics::tDriverInputStatus& status,
                   physics::tFilteredDriverInput& out) override;
    cVehicle* mVehicle = nullptr;
};

class cVehicleSteering : public physics::cVehicleSteeringComponent {
public:
    void CalcSteering(physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                      physics::tSteeringOutput& out) override;
    cVehicle* mVehicle = nullptr;
};

// A bike steers by its lean: the angle that the lean and the speed call for, with a wobble while the
// front wheel is up.
class cVehicleLeanSteering : public physics::cVehicleSteeringComponent {
public:
    void CalcSteering(physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                      physics::tSteeringOutput& out) override;
    cVehicle* mVehicle = nullptr;
    const float* mLean = nullptr;  // the physics object's copy of the lean angle
};

class cVehicleTorqueEngine : public physics::cVehicleEngineComponent {
public:
    void CalcEngine(const physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                    float transmissionRpm, physics::tEngineOutput& out) override;
    cVehicle* mVehicle = nullptr;
};

class cVehicleElectricEngine : public physics::cVehicleEngineComponent {
public:
    void CalcEngine(const physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                    float transmissionRpm, physics::tEngineOutput& out) override;
    cVehicle* mVehicle = nullptr;
    float mK = 1.0f;
    float mVoltage = 48.0f;
    float mResistance = 0.041f;
};

// The bike's wheelie state and pitch, which the transmission reads; a vehicle that is no bike has none.
struct tWheelieReading {
    int32_t mWheelieState = 6;  // 6 none, 1 wheelie, others an endo
    bool mFrontWheelUp = false;
    float mPitch = 0.0f;
    float mWheelieExtraTorque = 0.0f;
};
using tWheelieQuery = bool (*)(const cVehicle& vehicle, tWheelieReading& out);

class cVehicleTransmission : public physics::cDefaultTransmission {
public:
    static constexpr int32_t WHEELIE_NONE = 6;
    static constexpr int32_t WHEELIE_UP = 1;
    static constexpr float WHEELIE_PITCH = 0.12217305f;  // 7 degrees
    void CalcTransmission(physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                          const physics::tEngineOutput& engine, physics::tTransmissionOutput& out) override;
    // The donut holds the first gear; otherwise the kit's shifting.
    void UpdateGears(float dt, float rpm);
    // The kit's torque, then the reverse limit, the hold on slopes, the wheelie and the slope help.
    float CalcMainTorque(const physics::cVehicle& kit, const physics::tFilteredDriverInput& input, float kitTorque);
    cVehicle* mVehicle = nullptr;
    tWheelieQuery mWheelieQuery = nullptr;
};

class cVehicleDirectDrive : public physics::cVehicleTransmissionComponent {
public:
    float CalcRpm(const physics::cVehicle& kit) override;
    void CalcTransmission(physics::cVehicle& kit, float dt, const physics::tFilteredDriverInput& input,
                          const physics::tEngineOutput& engine, physics::tTransmissionOutput& out) override;
    float GetRatio(bool reversing) const { return mPrimaryRatio * (reversing ? -mReverseRatio : 1.0f); }
    cVehicle* mVehicle = nullptr;
    float mPrimaryRatio = 1.0f;
    float mReverseRatio = 1.0f;
    float mWheelTorqueRatios[physics::MAX_VEHICLE_WHEELS] = {};
};

class cVehicleLinearSuspension : public physics::cVehicleSuspensionComponent {
public:
    float CalcForce(const physics::cVehicle& kit, int32_t wheel, const physics::tSuspensionWheelState& state) override;
    cVehicle* mVehicle = nullptr;
    bool mProgressive = false;
};

class cVehicleProgressiveSuspension : public cVehicleLinearSuspension {
public:
    cVehicleProgressiveSuspension() { mProgressive = true; }
};

// What the vehicle reads of the kit vehicle its physics build made; without a kit vehicle it answers
// as the defaults do.
class cVehicleDrivetrainKit : public cVehicleKit {
public:
    explicit cVehicleDrivetrainKit(tVehicleDrivetrain& drivetrain) : mDrivetrain(drivetrain) {}
    int32_t GetNumWheels() const override;
    bool IsWheelInContact(int32_t wheel) const override;
    COORD3 GetWheelContactPoint(int32_t wheel) const override;
    COORD3 GetWheelContactNormal(int32_t wheel) const override;
    // The hard point pushed out by the current suspension length, steered about the chassis up and
    // turned about the axle (x) by the rolled angle when asked, and by the extra angle.
    MATRIX44 GetWheelTransform(int32_t wheel, bool withSpin, float extraAngle) const override;
    float GetWheelSkidEnergy(int32_t wheel) const override;
    float GetSuspensionStrength(int32_t wheel) const override;
    float GetSuspensionLength(int32_t wheel) const override;
    void GetWheelFriction(int32_t wheel, float out[3]) const override;
    float GetEngineTorque() const override;
    float GetEngineRpm() const override;
    int32_t GetCurrentGear() const override;
    bool IsReversing() const override;
    float GetSpeedKmh() const override;
    void SetCenterOfMass(const COORD3& centre) override;
    // The lean angle goes to the physics object, which the lean steering reads.
    void SetVehicleValues(const float values[5]) override;
    void ClearDriverInput() override;
    bool IsActionInWorld() const override { return mActionInWorld; }
    void AddAction() override;
    void RemoveAction() override;
    COORD3 GetBalanceUp() const override;
    bool IsStabiliserOn() const override;
    void SetStabiliser(bool on) override;
    void SelectConstraint(int32_t axis) override;
    void SetPitchMode(int32_t mode) override { mPitchMode = mode; }
    void ApplyImpulse(const COORD3& impulse, const COORD3& point) override;
    void ApplyAngularImpulse(const COORD3& impulse) override;
    COORD3 GetPointVelocity(const COORD3& point) const override;

private:
    tVehicleDrivetrain& mDrivetrain;
    int32_t mPitchMode = 0;
    bool mActionInWorld = false;
};

// Everything of one vehicle's drive train, held together by the vehicle; the kit vehicle points at the
// components chosen.
struct tVehicleDrivetrain {
    enum class eEngine : uint8_t { KIT, TORQUE, ELECTRIC };
    enum class eTransmission : uint8_t { KIT, GAME, DIRECT };
    enum class eSuspension : uint8_t { LINEAR, PROGRESSIVE, KIT };
    enum class eSteering : uint8_t { GAME, LEAN };
    eEngine mEngineKind = eEngine::KIT;
    eTransmission mTransmissionKind = eTransmission::KIT;
    eSuspension mSuspensionKind = eSuspension::LINEAR;
    eSteering mSteeringKind = eSteering::GAME;

    cVehicleDriverInput mDriverInput;
    cVehicleDriverInputStatus mStatus;
    cVehicleSteering mSteering;
    cVehicleLeanSteering mLeanSteering;
    physics::cDefaultEngine mKitEngine;
    cVehicleTorqueEngine mTorqueEngine;
    cVehicleElectricEngine mElectricEngine;
    physics::cDefaultTransmission mKitTransmission;
    cVehicleTransmission mTransmission;
    cVehicleDirectDrive mDirectDrive;
    cVehicleLinearSuspension mLinearSuspension;
    cVehicleProgressiveSuspension mProgressiveSuspension;
    physics::cDefaultSuspension mKitSuspension;

    physics::cVehicle* mKitVehicle = nullptr;
    physics::cReorientAction* mReorient = nullptr;
    cVehiclePhysicsObject* mPhysicsObject = nullptr;
    physics::cBody* mBody = nullptr;
    // The shape factory the chassis shape came from and its name, for giving it back.
    cShapeFactory* mShapeFactory = nullptr;
    uint32_t mShapeName = 0;
    cVehicleDrivetrainKit mKit{*this};
};

// The reorient action's set-up.
constexpr float REORIENT_STRENGTH = 10.0f;
constexpr float REORIENT_DAMPING = 0.1f;
constexpr int32_t TYRE_MARK_POINTS_PER_WHEEL = 128;
constexpr uint32_t VEHICLE_BODY_FILTER = 0x128fdff;
constexpr int32_t VEHICLE_MOTION_TYPE = 3;  // box inertia
constexpr int32_t VEHICLE_COLLIDABLE_QUALITY = 6;

// The default engine refilled from the definition (usable at run time too).
void ApplyEngineTuning(physics::cDefaultEngine& engine, const cVehicleItem& item);
// The gears, shift points, clutch, reverse and the primary ratio of the kit's or the game's
// transmission, for the current level kind.
void ApplyTransmissionTuning(physics::cDefaultTransmission& transmission, const cVehicleItem& item, int32_t levelKind);

// Fills the kit vehicle's description and chooses and fills the drive train's components. The wheel
// geometry holds NumberOfWheels entries. False, with a logged fault, for a definition the build refuses.
bool BuildKitVehicle(cVehicle& vehicle, tVehicleDrivetrain& drivetrain, physics::tVehicleInfo& info,
                     const COORD3& gravity, const cVehicleItem& item, const tWheelGeometry* wheels, int32_t levelKind);

// The chassis body from the shape list (built or reused by the shape factory under the name), its
// physics object, the kit vehicle and the reorient action, added to the world under its lock. Null
// without a world, a shape or a definition the build accepts.
cVehiclePhysicsObject* CreateVehiclePhysics(cVehicle& vehicle, tVehicleDrivetrain& drivetrain, cShapeFactory& shapes,
                                            uint32_t nameHandle, const tCollisionShapeDesc* shapeList,
                                            int32_t shapeCount, const cVehicleItem& item, const tWheelGeometry* wheels,
                                            int32_t levelKind);
// Takes the kit vehicle, the reorient action and the body out of the world and frees them.
void DestroyVehiclePhysics(tVehicleDrivetrain& drivetrain);
// The physics freed, then the drive train itself; the pointer is cleared. Nothing without one.
void DeleteVehicleDrivetrain(tVehicleDrivetrain*& drivetrain);
