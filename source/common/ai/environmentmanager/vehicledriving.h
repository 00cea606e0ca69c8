// The driving model: once a frame it hands the driver's input from the scene's vehicle input table to
// the kit vehicle and adds the game's own arcade forces on top (the reverse switch of the brake, the
// push that frees a stuck vehicle, air control, the pivot turn, brake set-ups, the quick spin and the
// donut, the jump boost of the train battle and the steering side impulse).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "platform/physics/vehicle.h"

class cDynamicProp;
class cVehicle;
class cVehicleItem;
struct tVehicleDrivetrain;
struct tVehicleInputTable;

// What the driving model works on of the vehicle's body and its kit vehicle, in world space. The
// vehicle's own implementation goes through its physics object; tests record the calls.
class cVehicleDrivingBody {
public:
    virtual ~cVehicleDrivingBody() = default;
    virtual COORD3 GetLinearVelocity() const = 0;
    virtual COORD3 GetAngularVelocity() const = 0;
    virtual void SetAngularVelocity(const COORD3& velocity) = 0;
    virtual void ApplyLinearImpulse(const COORD3& impulse) = 0;
    virtual void ApplyAngularImpulse(const COORD3& impulse) = 0;
    virtual void ApplyPointImpulse(const COORD3& impulse, const COORD3& point) = 0;
    virtual float GetMass() const = 0;
    // The chassis axes in the world: x the side, y up, z forward.
    virtual void GetChassisAxes(COORD3& side, COORD3& up, COORD3& forward) const = 0;
    virtual bool IsActive() const = 0;
    virtual void Activate() = 0;
    virtual int32_t GetWheelCount() const = 0;
    virtual bool IsWheelInContact(int32_t wheel) const = 0;
    // The front wheel off the ground while another wheel touches.
    virtual bool IsFrontWheelUp() const = 0;
    virtual void SetWheelFriction(int32_t wheel, float friction) = 0;
    virtual void SetWheelViscosityFriction(int32_t wheel, float friction) = 0;
    virtual void SetWheelBrake(int32_t wheel, bool connectedToHandbrake, float minPedalInputToBlock) = 0;
    // Under the kit world lock when asked.
    virtual void SetDriverInputStatus(const physics::tDriverInputStatus& status, bool underWorldLock) = 0;
    virtual float GetEngineTorque() const = 0;
    virtual float GetKitSpeedKmh() const = 0;
    // Axle 0 is the one the back push works at, axle 1 the one the counter impulse works at.
    virtual COORD3 GetAxleCentre(int32_t axle) const = 0;
    // The props the chassis meets when cast the distance along minus world up; returns how many.
    virtual int32_t CastChassisDown(float distance, cDynamicProp** hits, int32_t maxHits) = 0;
    virtual void ReevaluateCollisions() = 0;
};

// What the frame brings from outside the vehicle.
struct tDrivingFrame {
    float mNow = 0.0f;                  // the scene clock
    bool mTrainBattleRunning = false;   // battle state 1
    bool mDriverLocalOrUnowned = true;  // this machine decides the vehicle's input
    int32_t mWheelieState = 6;          // a bike's, 6 for none
};

struct tDrivingTuning {
    static constexpr float PEDAL_THRESHOLD = 0.1f;
    static constexpr float SLOW_SPEED_KMH = 4.0f;
    static constexpr float STILL_SPEED = 2.0f;
    static constexpr float STUCK_DELAY = 0.05f;
    static constexpr float SPORTS_CAR_REVERSE_DELAY = 0.5f;
    static constexpr float BIKE_REVERSE_DELAY = 0.34f;
    static constexpr float STUCK_PROP_DAMAGE = 1000.0f;
    static constexpr float STUCK_CAST_DISTANCE = 0.1f;
    static constexpr float PIVOT_YAW_RATE = 2.0954423f;
    static constexpr float HUMMER_SPIN_SPEED = 1.0f;
    static constexpr float JUMP_BOOST_SPEED_KMH = 22.0f;
    static constexpr float JUMP_BOOST_AIR_TIME = 0.19f;
    static constexpr float JUMP_BOOST_ALIGNMENT = 0.01f;
    static constexpr float DIRECTION_EPSILON = 1e-20f;
};

// One of the table's four values for the vehicle: its slot's entry, else the driver's player's, else
// player 0's (an NPC driver's index is outside the four players).
float LookupVehicleInput(const cVehicle* vehicle, const float (&slots)[16], const float (&players)[4]);
float GetVehicleSteer(const cVehicle* vehicle, const tVehicleInputTable& table);
float GetVehicleAxisY(const cVehicle* vehicle, const tVehicleInputTable& table);
// 0 once the vehicle has no durability left.
float GetVehicleThrottle(const cVehicle* vehicle, const tVehicleInputTable& table);
float GetVehicleBrake(const cVehicle* vehicle, const tVehicleInputTable& table);
void SetVehicleControllerMode(cVehicle* vehicle, tVehicleInputTable& table, int32_t mode, bool driverLocalOrUnowned);
bool GetVehicleButton(const cVehicle* vehicle, const tVehicleInputTable& table);

// The steering side impulse at a speed (km/h): a cosine blend through the definition's three points.
float GetDrivingSideImpulse(const cVehicleItem& item, float speedKmh);
// The brake-to-reverse wait of the vehicle's kind.
float GetReverseDelay(cVehicle& vehicle);
// A prop that holds a stuck vehicle takes damage: any dynamic prop but a vehicle or the van.
bool GivesWayToStuckVehicle(const cDynamicProp& prop);
// The driver is getting in or out (animation states 137, 138, 667, 669, 866, 867).
bool IsDriverUnableToDrive(int32_t animState);

// The frame's driving step.
void UpdateDriving(cVehicle& vehicle, cVehicleDrivingBody& body, const tVehicleInputTable& table,
                   const tDrivingFrame& frame);

// The driving body of a vehicle whose drive train the physics build made.
class cVehicleKitDrivingBody : public cVehicleDrivingBody {
public:
    explicit cVehicleKitDrivingBody(tVehicleDrivetrain& drivetrain) : mDrivetrain(drivetrain) {}
    COORD3 GetLinearVelocity() const override;
    COORD3 GetAngularVelocity() const override;
    void SetAngularVelocity(const COORD3& velocity) override;
    void ApplyLinearImpulse(const COORD3& impulse) override;
    void ApplyAngularImpulse(const COORD3& impulse) override;
    void ApplyPointImpulse(const COORD3& impulse, const COORD3& point) override;
    float GetMass() const override;
    void GetChassisAxes(COORD3& side, COORD3& up, COORD3& forward) const override;
    bool IsActive() const override;
    void Activate() override;
    int32_t GetWheelCount() const override;
    bool IsWheelInContact(int32_t wheel) const override;
    bool IsFrontWheelUp() const override;
    void SetWheelFriction(int32_t wheel, float friction) override;
    void SetWheelViscosityFriction(int32_t wheel, float friction) override;
    void SetWheelBrake(int32_t wheel, bool connectedToHandbrake, float minPedalInputToBlock) override;
    void SetDriverInputStatus(const physics::tDriverInputStatus& status, bool underWorldLock) override;
    float GetEngineTorque() const override;
    float GetKitSpeedKmh() const override;
    COORD3 GetAxleCentre(int32_t axle) const override;
    int32_t CastChassisDown(float distance, cDynamicProp** hits, int32_t maxHits) override;
    void ReevaluateCollisions() override;

private:
    tVehicleDrivetrain& mDrivetrain;
};
