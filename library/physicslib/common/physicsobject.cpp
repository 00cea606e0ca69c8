// The physics object's body operations; each tolerates a missing body and refuses values that would
// put the body out of the world's reach.
#include "library/physicslib/common/physicsobject.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "platform/physics/physics.h"

namespace {

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

// An infinity is refused as well as a NaN: the kit would throw the body out of its broadphase.
bool IsFinite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace

physics::eMotion ToKitMotion(eMotionType type) {
    if (type == MOTION_KEYFRAMED) return physics::eMotion::KEYFRAMED;
    if (type == MOTION_FIXED || type == MOTION_INVALID) return physics::eMotion::FIXED;
    return physics::eMotion::DYNAMIC;
}

void MatrixToKitTransform(const MATRIX44& matrix, tKitTransform& out) {
    const QUAT q = matrix.ToQuat();
    const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
    const float half = std::acos(w);
    const float s = std::sin(half);
    COORD3 axis = std::fabs(s) < 1e-4f ? COORD3(1.0f, 0.0f, 0.0f) : COORD3(q.x / s, q.y / s, q.z / s);
    if (axis.Normalize() == 0.0f) axis = COORD3(0.0f, 0.0f, 1.0f);
    out.mRotation = QUAT::FromAxisAngle(axis, 2.0f * half, false);
    out.mTranslation = matrix.GetTranslation();
}

void KitTransformToMatrix(const tKitTransform& transform, MATRIX44& out) {
    out = MATRIX44::FromQuatTranslation(transform.mRotation, transform.mTranslation);
}

void cPhysicsObject::UpdateCollisionFilter(bool) {
    physics::cBody* entity = GetEntity();
    if (entity && physics::IsInWorld(entity) && physics::cWorld::Get()) physics::cWorld::Get()->UpdateFilter(entity);
}

void cPhysicsObject::SetTransform(const MATRIX44& matrix) {
    if (!mEntity) return;
    tKitTransform kit;
    MatrixToKitTransform(matrix, kit);
    physics::tTransform transform;
    transform.position = ToKit(kit.mTranslation);
    transform.rotation = {kit.mRotation.x, kit.mRotation.y, kit.mRotation.z, kit.mRotation.w};
    physics::SetTransform(mEntity, transform);
}

void cPhysicsObject::GetTransform(MATRIX44& matrix) const {
    if (!mEntity) {
        matrix = MATRIX44();
        return;
    }
    KitTransformToMatrix({GetPosition(), GetRotation()}, matrix);
}

void cPhysicsObject::SetPosition(const COORD3& position) {
    if (!mEntity) return;
    if (!IsFinite(position.x, position.y, position.z)) {
        dbAssertFailed("cPhysicsObject::SetPosition: NAN detected", __FILE__, __LINE__);
        return;
    }
    physics::tTransform transform = physics::GetTransform(mEntity);
    transform.position = ToKit(position);
    physics::SetTransform(mEntity, transform);
}

void cPhysicsObject::SetRotation(const QUAT& rotation) {
    if (!mEntity) return;
    const float scale = 1.0f / std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                         rotation.w * rotation.w);
    const QUAT q(rotation.x * scale, rotation.y * scale, rotation.z * scale, rotation.w * scale);
    if (!IsFinite(q.x, q.y, q.z) || !std::isfinite(q.w)) {
        dbAssertFailed("cPhysicsObject::SetRotation: NAN Detected", __FILE__, __LINE__);
        return;
    }
    physics::tTransform transform = physics::GetTransform(mEntity);
    transform.rotation = {q.x, q.y, q.z, q.w};
    physics::SetTransform(mEntity, transform);
}

// Velocities are set on moving bodies only; a fixed body keeps still.
static void SetBodyVelocity(physics::cBody* entity, const COORD3& velocity, const char* refusal,
                            void (*set)(physics::cBody*, const physics::tVector&)) {
    if (!entity) return;
    if (!IsFinite(velocity.x, velocity.y, velocity.z)) {
        dbAssertFailed(refusal, __FILE__, __LINE__);
        return;
    }
    if (physics::GetMotion(entity) != physics::eMotion::FIXED) set(entity, ToKit(velocity));
}

void cPhysicsObject::SetLinearVelocity(const COORD3& velocity) {
    SetBodyVelocity(mEntity, velocity, "cPhysicsObject::SetLinearVelocity: NAN Detected", physics::SetLinearVelocity);
}

void cPhysicsObject::SetAngularVelocity(const COORD3& velocity) {
    SetBodyVelocity(mEntity, velocity, "cPhysicsObject::SetAngularVelocity: NAN Detected", physics::SetAngularVelocity);
}

COORD3 cPhysicsObject::GetPosition() const {
    return mEntity ? FromKit(physics::GetTransform(mEntity).position) : COORD3();
}

QUAT cPhysicsObject::GetRotation() const {
    if (!mEntity) return QUAT();
    const physics::tQuaternion q = physics::GetTransform(mEntity).rotation;
    return QUAT(q.x, q.y, q.z, q.w);
}

COORD3 cPhysicsObject::GetLinearVelocity() const {
    return mEntity ? FromKit(physics::GetLinearVelocity(mEntity)) : COORD3();
}

COORD3 cPhysicsObject::GetAngularVelocity() const {
    return mEntity ? FromKit(physics::GetAngularVelocity(mEntity)) : COORD3();
}

void cPhysicsObject::ApplyLinearImpulse(const COORD3& impulse) {
    if (mEntity) physics::ApplyLinearImpulse(mEntity, ToKit(impulse));
}

void cPhysicsObject::AddValue(uint32_t value) {
    mValues[0] = value;
    mValueCount += 1;
}

uint32_t* cPhysicsObject::GetValue(int32_t) { return &mValues[0]; }

void cPhysicsObject::SetMotionType(eMotionType type) {
    if (mEntity) physics::SetMotion(mEntity, ToKitMotion(type));
}

void cPhysicsObject::RestoreMotionType() {
    if (mEntity) physics::RestoreMotion(mEntity);
}

eMotionType cPhysicsObject::GetMotionType() const {
    if (!mEntity) return MOTION_FIXED;
    switch (physics::GetMotion(mEntity)) {
        case physics::eMotion::DYNAMIC: return MOTION_DYNAMIC;
        case physics::eMotion::KEYFRAMED: return MOTION_KEYFRAMED;
        case physics::eMotion::FIXED: break;
    }
    return MOTION_FIXED;
}

float cPhysicsObject::GetMass() const {
    return mEntity && physics::GetMotion(mEntity) == physics::eMotion::DYNAMIC ? physics::GetMass(mEntity) : 0.0f;
}

void cPhysicsObject::SetMass(float mass) {
    if (mEntity) physics::SetMass(mEntity, mass);
}

void cPhysicsObject::ApplyHardKeyFrame(const COORD3& position, const QUAT& rotation, float inverseTime) {
    if (!mEntity || !(inverseTime > 0.0f)) return;
    physics::tTransform target;
    target.position = ToKit(position);
    target.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    physics::ApplyHardKeyFrame(mEntity, target, 1.0f / inverseTime);
}
