// The kit's vehicle: a chassis body on cast wheels, an action stepped with the world. Each wheel casts
// a ray along its suspension every step, and a wheel that meets something pushes the chassis up
// with its spring and holds it against sliding sideways with its friction.
#pragma once

#include <cstdint>

#include "platform/physics/physics.h"

namespace physics {

constexpr int32_t MAX_VEHICLE_WHEELS = 8;

struct tWheelParams {
    tVector hardpoint;                     // where the suspension starts, in the chassis's frame
    tVector direction{0.0f, -1.0f, 0.0f};  // along the suspension, in the chassis's frame
    float suspensionLength = 0.3f;
    float radius = 0.3f;
    float friction = 1.5f;
    float viscosityFriction = 0.25f;
    float stiffness = 40.0f;  // per unit of chassis mass
    float damping = 4.0f;
};

struct tVehicleInfo {
    cBody* chassis = nullptr;
    int32_t wheelCount = 0;
    tWheelParams wheels[MAX_VEHICLE_WHEELS];
};

class cVehicle : public cWorld::cAction {
public:
    // Null without a chassis or with a wheel count outside 0 to 8.
    static cVehicle* Create(const tVehicleInfo& info);

    void Step(cWorld& world, float dt) override;

    cBody* GetChassis() const { return mInfo.chassis; }
    int32_t GetWheelCount() const { return mInfo.wheelCount; }
    // The body under the wheel after the last step, null when it is in the air.
    const cBody* GetWheelContactBody(int32_t wheel) const;
    tVector GetWheelContactNormal(int32_t wheel) const;
    // False for a wheel the vehicle does not have.
    bool SetWheelFriction(int32_t wheel, float friction);
    bool SetWheelViscosityFriction(int32_t wheel, float friction);
    const tWheelParams* GetWheelParams(int32_t wheel) const;
    // The engine turns with the wheels.
    float GetEngineRpm() const { return mEngineRpm; }
    // The chassis's centre of mass in its own frame, as the vehicle's data gives it.
    void SetCenterOfMass(const tVector& center) { mCenterOfMass = center; }
    tVector GetCenterOfMass() const { return mCenterOfMass; }

private:
    explicit cVehicle(const tVehicleInfo& info) : mInfo(info) {}
    tVehicleInfo mInfo;
    const cBody* mContactBodies[MAX_VEHICLE_WHEELS] = {};
    tVector mContactNormals[MAX_VEHICLE_WHEELS];
    tVector mCenterOfMass;
    float mEngineRpm = 0.0f;
};

}  // namespace physics
