// The cast-wheel vehicle over the kit's bodies and rays.
#include "platform/physics/vehicle.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace physics {

namespace {

btVector3 Kit(const tVector& v) { return btVector3(v.x, v.y, v.z); }
tVector Ours(const btVector3& v) { return tVector{v.x(), v.y(), v.z()}; }

bool NotTheChassis(const cBody* candidate, void* chassis) { return candidate != chassis; }

constexpr float RPM_PER_RADIAN_PER_SECOND = 60.0f / 6.2831853f;

}  // namespace

cVehicle* cVehicle::Create(const tVehicleInfo& info) {
    if (!info.chassis || info.wheelCount < 0 || info.wheelCount > MAX_VEHICLE_WHEELS) return nullptr;
    return new cVehicle(info);
}

const cBody* cVehicle::GetWheelContactBody(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mContactBodies[wheel] : nullptr;
}

tVector cVehicle::GetWheelContactNormal(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? mContactNormals[wheel] : tVector{};
}

const tWheelParams* cVehicle::GetWheelParams(int32_t wheel) const {
    return wheel >= 0 && wheel < mInfo.wheelCount ? &mInfo.wheels[wheel] : nullptr;
}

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

void cVehicle::Step(cWorld& world, float dt) {
    cBody* chassis = mInfo.chassis;
    const tTransform pose = GetTransform(chassis);
    const btTransform frame(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                            Kit(pose.position));
    const float share = GetMass(chassis) / static_cast<float>(mInfo.wheelCount > 0 ? mInfo.wheelCount : 1);
    float wheelSpeed = 0.0f;
    for (int32_t w = 0; w < mInfo.wheelCount; ++w) {
        const tWheelParams& wheel = mInfo.wheels[w];
        const btVector3 from = frame * Kit(wheel.hardpoint);
        btVector3 along = frame.getBasis() * Kit(wheel.direction);
        if (along.length2() <= SIMD_EPSILON) continue;
        along.normalize();
        const float reach = wheel.suspensionLength + wheel.radius;
        tRayHit hit;
        mContactBodies[w] = nullptr;
        mContactNormals[w] = tVector{};
        if (!world.CastRayClosest(Ours(from), Ours(from + along * reach), &hit, NotTheChassis, chassis)) continue;
        mContactBodies[w] = hit.body;
        mContactNormals[w] = hit.normal;
        if (GetMotion(chassis) != eMotion::DYNAMIC || dt <= 0.0f) continue;
        // The spring pushes back by how far it is squeezed, less what the damper takes of its speed.
        const btVector3 centre = Kit(physics::GetCenterOfMass(chassis));
        const btVector3 pointVelocity =
            Kit(GetLinearVelocity(chassis)) + Kit(GetAngularVelocity(chassis)).cross(from - centre);
        const float compression = reach * (1.0f - hit.fraction);
        const float closing = pointVelocity.dot(along);
        float push = (wheel.stiffness * compression + wheel.damping * closing) * share * dt;
        if (push < 0.0f) push = 0.0f;
        ApplyPointImpulse(chassis, Ours(-along * push), Ours(from));
        // Sideways the wheel grips: its friction takes the sliding away, its viscosity a share of the rest.
        const btVector3 normal = Kit(hit.normal);
        btVector3 side = (frame.getBasis() * btVector3(1, 0, 0));
        side -= normal * normal.dot(side);
        if (side.length2() > SIMD_EPSILON) {
            side.normalize();
            const float slide = pointVelocity.dot(side);
            const float grip = std::fmin(1.0f, wheel.friction * dt + wheel.viscosityFriction * dt);
            ApplyPointImpulse(chassis, Ours(-side * slide * grip * share), Ours(from));
        }
        const btVector3 forward = frame.getBasis() * btVector3(0, 0, 1);
        wheelSpeed += std::fabs(pointVelocity.dot(forward)) / (wheel.radius > 0.0f ? wheel.radius : 1.0f);
    }
    mEngineRpm =
        mInfo.wheelCount > 0 ? wheelSpeed / static_cast<float>(mInfo.wheelCount) * RPM_PER_RADIAN_PER_SECOND : 0.0f;
}

}  // namespace physics
