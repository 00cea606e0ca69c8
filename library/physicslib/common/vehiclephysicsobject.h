// The physics object of a drivable vehicle: the chassis body, the kit's vehicle on it, and an upright
// joint that holds chosen rotation axes of the chassis to a slowly following target frame so that
// the vehicle does not tip over. A second, bodiless object carries the vehicle's other type and mask.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "platform/physics/physics.h"

namespace physics {
class cVehicle;
}

enum eConstraintsAxis : int32_t {
    eConstraintsAxis_Tilt = 0,
    eConstraintsAxis_PitchAndTilt = 1,
    eConstraintsAxis_TiltAndYaw = 2,
    CONSTRAINTS_AXIS_COUNT = 4,  // the fourth holds the yaw alone and has no name
};

// One upright joint's description: the rotation axes it holds (0 forward, 1 up, 2 side) and the two
// frames, the target in the world and the chassis in its own space.
struct tUprightConstraintData {
    bool mLocked[3] = {false, false, false};
    physics::cWorld::tJointFrame mFrames[2];
};

class cVehiclePhysicsObject : public cPhysicsObject {
public:
    static constexpr uint32_t VEHICLE_TYPE = 0x100;
    static constexpr uint32_t VEHICLE_MASK = 0x128FDFF;
    static constexpr uint32_t SECOND_TYPE = 0x200;
    static constexpr uint32_t SECOND_MASK = 0x43;
    static constexpr float AXIS_LIMIT = 0.001f;
    static constexpr float STUCK_SQUARED_SPEED = 1.0f;
    static constexpr float STEEP_NORMAL_Y = 0.8660254f;  // sin 60°: ground steeper than 30°
    static constexpr float SELF_RIGHT_GAIN = 7.5f;
    static constexpr float SELF_RIGHT_RATE = 29.999998f;

    cVehiclePhysicsObject(uint32_t type, uint32_t mask, uint32_t groupBits, uint32_t secondType, uint32_t secondMask,
                          uint32_t secondGroupBits);
    ~cVehiclePhysicsObject() override;
    cVehiclePhysicsObject(const cVehiclePhysicsObject&) = delete;
    cVehiclePhysicsObject& operator=(const cVehiclePhysicsObject&) = delete;

    cPhysicsObject* AsKind11() override { return this; }
    void SetOwner(void* owner) override;

    // Only the first vehicle given is kept.
    void SetVehicle(physics::cVehicle* vehicle);
    void BuildUprightConstraints();
    void AddUprightConstraint();
    void RemoveUprightConstraint();
    void SetConstraintsAxis(int32_t mode);
    const char* GetConstraintsAxisName() const;
    void UpdateUpright(float timeStep, bool useGround, bool selfRight);

    int32_t GetWheelCount() const;
    bool AllWheelsInContact() const;
    bool AnyWheelInContact() const;
    bool IsGrounded() const;
    // A wheel the vehicle does not have is ignored.
    void SetWheelFriction(int32_t wheel, float friction);
    void SetWheelViscosityFriction(int32_t wheel, float friction);
    float GetEngineRpm() const;
    void SetChassisCenterOfMass(const COORD3& center);
    COORD3 GetChassisCenterOfMassInWorld() const;

    bool HasConstraint() const { return mConstraint >= 0; }
    int32_t GetConstraint() const { return mConstraint; }
    const tUprightConstraintData* GetConstraintData(int32_t mode) const {
        return mode >= 0 && mode < CONSTRAINTS_AXIS_COUNT ? mConstraintData[mode] : nullptr;
    }

    float mTiltLimit = 0.0f;
    float mLeanAngle = 0.0f;
    float mTiltGain = 0.0f;
    int32_t mConstraintRemoved = 1;
    cPhysicsObject mSecond;
    physics::cVehicle* mVehicle = nullptr;
    bool mVehicleSet = false;
    int32_t mConstraint = -1;  // the kit joint in the world, -1 for none
    int32_t mAxisMode = 3;
    tUprightConstraintData* mConstraintData[CONSTRAINTS_AXIS_COUNT] = {};
    int32_t mFrameAParam[CONSTRAINTS_AXIS_COUNT] = {};
    int32_t mFrameBParam[CONSTRAINTS_AXIS_COUNT] = {};
    COORD3 mTargetUp{0.0f, 1.0f, 0.0f};

private:
    void WriteFrames(float timeStep, const COORD3& forward, const COORD3& up, const COORD3& referenceUp);
};
