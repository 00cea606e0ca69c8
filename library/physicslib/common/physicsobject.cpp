// The physics object's body operations; each tolerates a missing body and refuses values that would
// put the body out of the world's reach.
#include "library/physicslib/common/physicsobject.h"

#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "platform/physics/physics.h"

namespace {

// ToKit and FromKit are the one crossing point between the game's COORD3 and the kit's vector
// here; both copy x, y, z in order with no change of scale or axis.
physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

// An infinity is refused as well as a NaN: the kit would throw the body out of its broadphase.
bool IsFinite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace

// The mapping loses detail: MOTION_SPHERE_INERTIA falls through to DYNAMIC, so a body set with
// type 2 reads back from GetMotionType as MOTION_DYNAMIC, 1. A number outside the enum also ends
// up dynamic.
physics::eMotion ToKitMotion(eMotionType type) {
    if (type == MOTION_KEYFRAMED) return physics::eMotion::KEYFRAMED;
    if (type == MOTION_FIXED || type == MOTION_INVALID) return physics::eMotion::FIXED;
    return physics::eMotion::DYNAMIC;
}

// Goes from matrix to quaternion to axis and angle and back to a quaternion. For a quarter turn
// about y, w is about 0.7071, half is about 0.7854 and s about 0.7071, which gives axis (0, 1, 0)
// and an angle of about 1.5708.
void MatrixToKitTransform(const MATRIX44& matrix, tKitTransform& out) {
    const QUAT q = matrix.ToQuat();
    // Rounding can leave w a little beyond 1, for example 1.0000001, and acos would then return
    // NaN. fmin and fmax also prefer a number to a NaN, so a NaN w becomes 1 and the angle becomes
    // 0.
    const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
    const float half = std::acos(w);
    const float s = std::sin(half);
    // Near no turn, or a full one, the sine is almost zero and the division would blow up. The
    // axis hardly matters at those angles, so x is used.
    COORD3 axis = std::fabs(s) < 1e-4f ? COORD3(1.0f, 0.0f, 0.0f) : COORD3(q.x / s, q.y / s, q.z / s);
    // Catches the case where w says there is a turn but x, y and z are all zero: the axis has no
    // length, and z stands in for it.
    if (axis.Normalize() == 0.0f) axis = COORD3(0.0f, 0.0f, 1.0f);
    out.mRotation = QUAT::FromAxisAngle(axis, 2.0f * half, false);
    out.mTranslation = matrix.GetTranslation();
}

void KitTransformToMatrix(const tKitTransform& transform, MATRIX44& out) {
    out = MATRIX44::FromQuatTranslation(transform.mRotation, transform.mTranslation);
}

// The flag is ignored. The body comes from the virtual GetEntity, while UpdateCollisionFilterFull
// asks GetRigidBody, so a subclass that overrides just one of them changes just one of these
// calls.
void cPhysicsObject::UpdateCollisionFilter(bool) {
    physics::cBody* entity = GetEntity();
    if (entity && physics::IsInWorld(entity) && physics::cWorld::Get()) physics::cWorld::Get()->UpdateFilter(entity);
}

void cPhysicsObject::GetAabb(float* out, float tolerance) const {
    // The six floats are cleared before the body test, so a caller without a body reads zeros and
    // not stale memory. The buffer must have room for six.
    for (int32_t i = 0; i < 6; ++i) out[i] = 0.0f;
    if (!mEntity) return;
    physics::tVector min, max;
    physics::GetAabb(mEntity, min, max);
    const float values[6] = {min.x - tolerance, min.y - tolerance, min.z - tolerance,
                             max.x + tolerance, max.y + tolerance, max.z + tolerance};
    for (int32_t i = 0; i < 6; ++i) out[i] = values[i];
}

// The box is measured in the shape's own axes and then placed by the body's pose, so it stays
// tight when the body turns, unlike the box from GetAabb. The tolerance is not applied.
void cPhysicsObject::GetOrientedBox(tOrientedBox& out, float) const {
    physics::tVector min, max;
    physics::GetShapeLocalAabb(mEntity ? physics::GetShape(mEntity) : nullptr, min, max);
    // The shape need not be centred on the body's origin. With a local box from (0, 0, 0) to (2,
    // 4, 6), the centre is (1, 2, 3) and the half extents are (1, 2, 3) too.
    const COORD3 localCenter((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    out.mRotation = GetRotation();
    // The local centre has to be rotated before the position is added; adding it unrotated would
    // shift the box off a turned body whenever the shape is off-centre.
    out.mCenter = GetPosition() + MATRIX44::FromQuatTranslation(out.mRotation, COORD3()).TransformVector(localCenter);
    out.mHalfExtents = COORD3((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
}

void cPhysicsObject::SetTransform(const MATRIX44& matrix) {
    if (!mEntity) return;
    tKitTransform kit;
    // Passing through the axis and angle form gives the kit a rebuilt rotation instead of whatever
    // the matrix's upper part held.
    MatrixToKitTransform(matrix, kit);
    physics::tTransform transform;
    transform.position = ToKit(kit.mTranslation);
    transform.rotation = {kit.mRotation.x, kit.mRotation.y, kit.mRotation.z, kit.mRotation.w};
    physics::SetTransform(mEntity, transform);
}

void cPhysicsObject::GetTransform(MATRIX44& matrix) const {
    if (!mEntity) {
        // Without a body the caller still gets a defined value, a default-constructed matrix, so
        // out is written on both paths.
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
    // The kit takes a whole transform, so the present one is read first and just its position
    // replaced; the rotation stays as it was. SetRotation does the same the other way round.
    physics::tTransform transform = physics::GetTransform(mEntity);
    transform.position = ToKit(position);
    physics::SetTransform(mEntity, transform);
}

void cPhysicsObject::SetRotation(const QUAT& rotation) {
    if (!mEntity) return;
    // Brings the quaternion to unit length: (0, 0, 0, 2) has scale 0.5 and becomes (0, 0, 0, 1).
    // An all-zero one gives an infinite scale, and zero times infinity is NaN, so the check below
    // refuses it.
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
    // Shared path of the linear and angular setters; the caller supplies the kit function and the
    // text of the refusal. The finite check comes before the motion check, so a bad value is
    // reported even when the body is fixed.
    if (!entity) return;
    if (!IsFinite(velocity.x, velocity.y, velocity.z)) {
        dbAssertFailed(refusal, __FILE__, __LINE__);
        return;
    }
    // A keyframed body accepts the velocity as a dynamic one does. On a fixed body the call does
    // nothing and raises no assertion.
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

// The base class has one slot: a new value overwrites the last while the count keeps growing.
// After adding 5 and then 7, slot 0 holds 7 and the count is 2. cActorProxyObject overrides this
// with a real list.
void cPhysicsObject::AddValue(uint32_t value) {
    mValues[0] = value;
    mValueCount += 1;
}

// The index is ignored and the single slot is returned, so the pointer is never null here, unlike
// in the actor proxy's override.
uint32_t* cPhysicsObject::GetValue(int32_t) { return &mValues[0]; }

bool cPhysicsObject::IsInWorld() const { return mEntity != nullptr && physics::IsInWorld(mEntity); }

void cPhysicsObject::SetMotionType(eMotionType type) {
    if (mEntity) physics::SetMotion(mEntity, ToKitMotion(type));
}

void cPhysicsObject::RestoreMotionType() {
    if (mEntity) physics::RestoreMotion(mEntity);
}

eMotionType cPhysicsObject::GetMotionType() const {
    // A missing body reads as fixed, the same answer as for a body that cannot move, so callers
    // can't tell the two apart from this value.
    if (!mEntity) return MOTION_FIXED;
    switch (physics::GetMotion(mEntity)) {
        case physics::eMotion::DYNAMIC: return MOTION_DYNAMIC;
        case physics::eMotion::KEYFRAMED: return MOTION_KEYFRAMED;
        case physics::eMotion::FIXED: break;
    }
    return MOTION_FIXED;
}

float cPhysicsObject::GetMass() const {
    // Keyframed and fixed bodies report 0 whatever the kit holds for them, so callers that divide
    // by the mass must test for zero first.
    return mEntity && physics::GetMotion(mEntity) == physics::eMotion::DYNAMIC ? physics::GetMass(mEntity) : 0.0f;
}

void cPhysicsObject::SetMass(float mass) {
    if (mEntity) physics::SetMass(mEntity, mass);
}

void cPhysicsObject::SetMaxLinearVelocity(float value) {
    if (mEntity) physics::SetMaxLinearVelocity(mEntity, value);
}
float cPhysicsObject::GetMaxLinearVelocity() const { return mEntity ? physics::GetMaxLinearVelocity(mEntity) : 0.0f; }
void cPhysicsObject::SetMaxAngularVelocity(float value) {
    if (mEntity) physics::SetMaxAngularVelocity(mEntity, value);
}
float cPhysicsObject::GetMaxAngularVelocity() const { return mEntity ? physics::GetMaxAngularVelocity(mEntity) : 0.0f; }

COORD3 cPhysicsObject::GetCenterOfMassInWorld() const {
    return mEntity ? FromKit(physics::GetCenterOfMass(mEntity)) : COORD3();
}

void cPhysicsObject::GetPointVelocity(COORD3& out, const COORD3& point) const {
    // Rigid body motion: the linear velocity plus the spin crossed with the arm from the centre of
    // mass. With spin (0, 2, 0) and an arm of (1, 0, 0), the turn adds (0, 0, -2). The arm starts
    // at the centre of mass, not at the body's position.
    out = GetLinearVelocity() + Cross(GetAngularVelocity(), point - GetCenterOfMassInWorld());
}

void cPhysicsObject::ApplyPointImpulse(const COORD3& impulse, const COORD3& point) {
    if (mEntity) physics::ApplyPointImpulse(mEntity, ToKit(impulse), ToKit(point));
}

void cPhysicsObject::ApplyAngularImpulse(const COORD3& impulse) {
    if (mEntity) physics::ApplyAngularImpulse(mEntity, ToKit(impulse));
}

void cPhysicsObject::ApplyTorque(const COORD3& torque, float time) {
    if (mEntity) physics::ApplyTorque(mEntity, ToKit(torque), time);
}

void cPhysicsObject::UpdateCollisionFilterFull() {
    physics::cBody* entity = GetRigidBody();
    if (entity && physics::IsInWorld(entity) && physics::cWorld::Get()) physics::cWorld::Get()->UpdateFilter(entity);
}

void cPhysicsObject::SetCollisionFilterInfo(cPhysicsObject* object) {
    // The kit sets the user pointer and the part together, so the present part is read back and
    // passed along to keep it unchanged.
    if (mEntity) physics::SetUser(mEntity, object, physics::GetPart(mEntity));
}

cPhysicsObject* cPhysicsObject::GetCollisionFilterInfo() const {
    // The user pointer comes back untyped. The cast holds just as long as what was stored was a
    // cPhysicsObject pointer, as SetCollisionFilterInfo stores it.
    return mEntity ? static_cast<cPhysicsObject*>(physics::GetUser(mEntity)) : nullptr;
}

bool cPhysicsObject::HasShapeType10Or14() const {
    if (!mEntity) return false;
    const int32_t code = physics::GetShapeCode(physics::GetShape(mEntity));
    return code == physics::SHAPE_COMPOUND || code == physics::SHAPE_MESH;
}

void cPhysicsObject::ApplyHardKeyFrameAsync(const COORD3& position, const QUAT& rotation, float inverseTime) {
    // Between steps the body stands where the last step left it, so both forms work from the same pose.
    ApplyHardKeyFrame(position, rotation, inverseTime);
}

void cPhysicsPhantomObject::AddToWorld() {
    // The world test keeps a phantom from being added twice.
    if (mPhantom && !physics::IsInWorld(mPhantom) && gLibPhysics) gLibPhysics->AddPhantom(mPhantom);
}

void cPhysicsPhantomObject::RemoveFromWorld() {
    if (mPhantom && gLibPhysics) gLibPhysics->RemovePhantom(mPhantom);
}

void cPhysicsPhantomObject::SetAabb(const COORD3& min, const COORD3& max) {
    if (mPhantom) physics::SetPhantomAabb(mPhantom, ToKit(min), ToKit(max));
}

void cPhysicsObject::ApplyHardKeyFrame(const COORD3& position, const QUAT& rotation, float inverseTime) {
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values; the division below then never sees zero.
    if (!mEntity || !(inverseTime > 0.0f)) return;
    physics::tTransform target;
    target.position = ToKit(position);
    target.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    // Callers pass steps per second and the kit wants seconds: 60 becomes about 0.0167.
    physics::ApplyHardKeyFrame(mEntity, target, 1.0f / inverseTime);
}

namespace {

// The first match wins when a value is listed more than once; an empty list gives -1.
int32_t FirstIndexOf(const std::vector<int32_t>& list, int32_t value) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

int32_t cPhysicsObject::FindMappedShape(int32_t shapeKey) const {
    // Two lookups in a row: key to index, then index to place in the mapped list. With keys {7, 9,
    // 12} and mapped shapes {2, 0}, key 12 is index 2 and yields 0, while key 9 is index 1, which
    // is not mapped, and yields -1.
    const int32_t shape = FirstIndexOf(mShapeKeys, shapeKey);
    if (shape < 0) return -1;
    return FirstIndexOf(mMappedShapes, shape);
}

int32_t cPhysicsObject::GetMappedShapeBone(int32_t position) const {
    // Takes the result of FindMappedShape directly: its -1 fails the range test and comes out as
    // -1 again, so the two calls can be chained without a check between them.
    if (position < 0 || position >= static_cast<int32_t>(mMappedShapeBones.size())) return -1;
    return mMappedShapeBones[static_cast<size_t>(position)];
}
