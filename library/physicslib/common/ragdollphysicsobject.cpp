// The ragdoll physics object over the kit's ragdoll instance, controller and mappers.
#include "library/physicslib/common/ragdollphysicsobject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/physicslib/common/collisionfilter.h"
#include "platform/physics/physics.h"

namespace {

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }

// The world-from-model transform of a matrix: its translation and its rotation, normalised.
physics::tQsTransform WorldFromModel(const MATRIX44& world) {
    QUAT q = world.ToQuat();
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion has no direction to keep, so it passes through unscaled instead of being
    // divided by 0. The scale written below is 1 whatever the matrix held.
    if (length > 0.0f) q = QUAT(q.x / length, q.y / length, q.z / length, q.w / length);
    const COORD3 t = world.GetTranslation();
    return physics::tQsTransform{{t.x, t.y, t.z}, {q.x, q.y, q.z, q.w}, {1.0f, 1.0f, 1.0f}};
}

// Bracketed by the kit's world lock, when there is a world.
template <typename tWork>
void UnderWorldLock(tWork work) {
    physics::cWorld* world = physics::cWorld::Get();
    // Without a world the work is skipped silently, so callers must not count on anything it would
    // have set. A return inside the work leaves just the callable, and Unlock still runs.
    if (!world) return;
    world->Lock();
    work(*world);
    world->Unlock();
}

}  // namespace

// Both mappers are kept as given, and mapperToRagdoll is dereferenced here, so it must not be
// null. Its A side is the animation skeleton; mapperToAnim runs the other way, with the ragdoll on
// its A side.
cRagdollPhysicsObject::cRagdollPhysicsObject(physics::cRagdollInstance* ragdoll,
                                             const physics::cSkeleton* ragdollSkeleton,
                                             const physics::cSkeletonMapper* mapperToAnim,
                                             const physics::cSkeletonMapper* mapperToRagdoll, uint32_t type,
                                             uint32_t mask, uint32_t groupBits)
    : cPhysicsObject(type, mask, groupBits),
      mRagdoll(ragdoll),
      mAnimSkeleton(mapperToRagdoll->mSkeletonA),
      mRagdollSkeleton(ragdollSkeleton),
      mMapperToRagdoll(mapperToRagdoll),
      mMapperToAnim(mapperToAnim),
      mController(ragdoll) {
    mRagdollPose = new physics::tQsTransform[mRagdollSkeleton->GetNumBones()];
    mAnimPose = new physics::tQsTransform[mAnimSkeleton->GetNumBones()];
    std::copy(mRagdollSkeleton->mReferencePose.begin(), mRagdollSkeleton->mReferencePose.end(), mRagdollPose);
    for (int32_t j = 0; j < mRagdoll->GetNumBones(); ++j) {
        physics::cBody* body = mRagdoll->GetBody(j);
        physics::SetMotion(body, physics::eMotion::DYNAMIC);
        physics::SetQuality(body, physics::eQuality::CRITICAL);  // the kit's quality 4
        // The index stored with this object is the ragdoll bone index, not the animation one.
        physics::SetUser(body, this, j);
        // A tenth of the smallest axis on every axis: round bones that roll rather than tumble.
        const physics::tVector inertia = physics::GetLocalInertia(body);
        // With a local inertia of (0.4, 0.2, 0.3) the smallest axis is 0.2, so all three axes
        // become 0.02.
        const float smallest = 0.1f * std::min({inertia.x, inertia.y, inertia.z});
        physics::SetLocalInertia(body, {smallest, smallest, smallest});
    }
    // Operations the base class runs on its entity therefore act on bone 0's body, which is why
    // the instance needs at least one bone.
    mEntity = mRagdoll->GetBody(0);
}

// The instance is taken out of the world but not deleted, since it belongs to someone else.
// mEntity points at one of its bodies, so it is cleared before the base destructor runs.
cRagdollPhysicsObject::~cRagdollPhysicsObject() {
    if (mRagdoll->IsInWorld()) UnderWorldLock([this](physics::cWorld& world) { mRagdoll->RemoveFromWorld(world); });
    delete[] mAnimPose;
    delete[] mRagdollPose;
    mEntity = nullptr;
}

cCollisionVetoHook* cRagdollPhysicsObject::GetVetoHook() { return GetRagdollVetoHook(); }

// The impulse is not shared out: with 10 bones, an impulse of 5 adds 50 in total.
void cRagdollPhysicsObject::ApplyLinearImpulse(const COORD3& impulse) {
    for (int32_t j = 0; j < mRagdoll->GetNumBones(); ++j) {
        physics::Activate(mRagdoll->GetBody(j));
        physics::ApplyLinearImpulse(mRagdoll->GetBody(j), ToKit(impulse));
    }
}

// The index counts ragdoll bones, unlike the pose methods, which take animation bones; MapBone
// converts one to the other.
void cRagdollPhysicsObject::ApplyPointImpulseToBone(const COORD3& impulse, const COORD3& point, int32_t bone) {
    if (bone < 0 || bone >= mRagdoll->GetNumBones()) return;
    physics::Activate(mRagdoll->GetBody(bone));
    physics::ApplyPointImpulse(mRagdoll->GetBody(bone), ToKit(impulse), ToKit(point));
}

void cRagdollPhysicsObject::ApplyLinearImpulseToBone(const COORD3& impulse, int32_t bone) {
    if (bone < 0 || bone >= mRagdoll->GetNumBones()) return;
    physics::Activate(mRagdoll->GetBody(bone));
    physics::ApplyLinearImpulse(mRagdoll->GetBody(bone), ToKit(impulse));
}

int32_t cRagdollPhysicsObject::GetNumBones() const { return mAnimSkeleton->GetNumBones(); }

const char* cRagdollPhysicsObject::GetBoneName(int32_t bone) const {
    if (bone < 0 || bone >= GetNumBones()) return nullptr;
    return mAnimSkeleton->mBones[bone].name;
}

// The match is exact and case-sensitive, and the lowest index wins if two bones share a name.
int32_t cRagdollPhysicsObject::FindBone(const char* name) const {
    if (!name) return -1;
    for (int32_t b = 0; b < GetNumBones(); ++b)
        if (std::strcmp(mAnimSkeleton->mBones[b].name, name) == 0) return b;
    return -1;
}

int32_t cRagdollPhysicsObject::MapBone(int32_t bone) const {
    if (bone < 0 || bone >= GetNumBones()) return -1;
    return mMapperToRagdoll->MapBoneAToB(bone);
}

// An unknown or null name becomes -1 in FindBone, which MapBone refuses, so the result is -1 as
// well.
int32_t cRagdollPhysicsObject::MapBoneByName(const char* name) const { return MapBone(FindBone(name)); }

int32_t cRagdollPhysicsObject::MapBoneBack(int32_t ragdollBone) const {
    if (ragdollBone < 0 || ragdollBone >= mRagdollSkeleton->GetNumBones()) return -1;
    return mMapperToAnim->MapBoneAToB(ragdollBone);
}

// Given parent indices {-1, 0, 1}, bones 0 and 1 are adjacent but 0 and 2 are not, and a bone is
// not adjacent to itself. The range check comes first because both values index the parent list.
bool cRagdollPhysicsObject::AreBonesAdjacent(int32_t a, int32_t b) const {
    const int32_t count = mRagdollSkeleton->GetNumBones();
    if (a < 0 || b < 0 || a >= count || b >= count) return false;
    return mRagdollSkeleton->mParentIndices[b] == a || mRagdollSkeleton->mParentIndices[a] == b;
}

// This changes the stored animation pose alone; the bodies see it when the next Update maps it
// onto the ragdoll. Set the bones of a frame before calling Update.
void cRagdollPhysicsObject::SetBonePose(int32_t bone, const COORD3& position, const QUAT& rotation) {
    if (bone < 0 || bone >= GetNumBones()) return;
    mAnimPose[bone] =
        physics::tQsTransform{ToKit(position), {rotation.x, rotation.y, rotation.z, rotation.w}, {1.0f, 1.0f, 1.0f}};
}

void cRagdollPhysicsObject::GetBoneTransform(MATRIX44& out, int32_t bone) const {
    if (bone < 0 || bone >= GetNumBones()) {
        out = MATRIX44();
        return;
    }
    const physics::tQsTransform& t = mAnimPose[bone];
    out = MATRIX44::FromQuatTranslation(QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w),
                                        COORD3(t.translation.x, t.translation.y, t.translation.z));
}

void cRagdollPhysicsObject::Update(float timeStep, const MATRIX44& world) {
    // Once mAtRest is set, updates stop here until ResetFlags clears it, which adding to or
    // removing from the world does.
    if (timeStep < MIN_TIME_STEP || mAtRest) return;
    // Unmapped ragdoll bones start from the reference pose, not from last frame's.
    std::copy(mRagdollSkeleton->mReferencePose.begin(), mRagdollSkeleton->mReferencePose.end(), mRagdollPose);
    mMapperToRagdoll->MapLocalPose(mAnimPose, mRagdollPose);
    const physics::tQsTransform worldFromModel = WorldFromModel(world);
    // Motor mode has to wait for mPoseInitialised, which ControllerUpdate sets, so the first
    // update after a reset places the bodies even when motors are wanted.
    if (mMotorMode && mPoseInitialised)
        MotorUpdate();
    else
        ControllerUpdate(timeStep, worldFromModel);
}

void cRagdollPhysicsObject::ControllerUpdate(float timeStep, const physics::tQsTransform& worldFromModel) {
    if (timeStep < MIN_TIME_STEP) return;
    const int32_t count = mRagdollSkeleton->GetNumBones();
    auto* model = new physics::tQsTransform[count];
    // The controller and the initial placement take model space, while mRagdollPose stays
    // parent-relative for the motors.
    mRagdollSkeleton->LocalToModel(mRagdollPose, model);
    // The first pass puts the bodies straight onto the pose instead of driving them there.
    // Velocities are zeroed so that earlier movement does not carry over, and the controller is
    // reinitialised after the jump.
    if (!mPoseInitialised) {
        mRagdoll->SetPoseModelSpace(model, worldFromModel);
        for (int32_t j = 0; j < mRagdoll->GetNumBones(); ++j) {
            physics::cBody* body = mRagdoll->GetBody(j);
            physics::SetMotion(body, physics::eMotion::DYNAMIC);
            physics::SetQuality(body, physics::eQuality::CRITICAL);
            physics::Activate(body);
            physics::SetLinearVelocity(body, {0.0f, 0.0f, 0.0f});
            physics::SetAngularVelocity(body, {0.0f, 0.0f, 0.0f});
        }
        mController.Reinitialize();
        mPoseInitialised = true;
    } else {
        // The gains are rewritten before each drive, so values set on the controller from outside
        // do not last.
        physics::tRagdollControlData& data = mController.mControlData;
        data.hierarchyGain = 0.2f;
        data.velocityDamping = 0.0f;
        data.accelerationGain = 1.0f;
        data.velocityGain = 0.75f;
        data.positionGain = 0.4f;
        data.positionMaxLinearVelocity = 1.4f;
        data.positionMaxAngularVelocity = 1.8f;
        data.snapGain = 0.1f;
        data.snapMaxLinearVelocity = 0.3f;
        data.snapMaxAngularVelocity = 0.3f;
        data.snapMaxLinearDistance = 0.03f;
        data.snapMaxAngularDistance = 0.1f;
        // Drive needs a stress buffer with room for the ragdoll's bones; the values are not used
        // afterwards.
        auto* stress = new float[count];
        mController.Drive(timeStep, model, worldFromModel, stress);
        delete[] stress;
    }
    delete[] model;
}

// The joints' motors get the parent-relative pose that Update has just mapped, so this relies on
// running after that step.
void cRagdollPhysicsObject::MotorUpdate() {
    UnderWorldLock([this](physics::cWorld& world) { mRagdoll->SetMotors(world, true, mRagdollPose); });
    // The flag is set first and taken back as soon as CheckJoint returns true for a joint. The
    // scan stops there and starts again from the last joint on the next update, until one full
    // pass finds none. Two such joints therefore need at least three updates.
    if (!mConstraintsChecked) {
        mConstraintsChecked = true;
        for (int32_t c = mRagdoll->GetNumJoints() - 1; c >= 0; --c) {
            if (mRagdoll->CheckJoint(c, CONSTRAINT_ALLOWED_ERROR, CONSTRAINT_FIX_FACTOR)) {
                mConstraintsChecked = false;
                break;
            }
        }
    }
    // On coming to rest the motors are switched off before mAtRest makes Update return early;
    // otherwise they would stay on with nobody refreshing their target.
    if (mAtRest || IsAtRest()) {
        UnderWorldLock([this](physics::cWorld& world) { mRagdoll->SetMotors(world, false, nullptr); });
        mAtRest = true;
    }
}

// The reverse of Update: body poses are read relative to the given world matrix and mapped to the
// animation skeleton. It does not look at mAtRest, so a settled ragdoll can still be read.
// mRagdollPose is overwritten on the way, which is harmless to Update because it refills that
// array first.
void cRagdollPhysicsObject::ReadPose(const MATRIX44& world) {
    const physics::tQsTransform worldFromModel = WorldFromModel(world);
    const int32_t count = mRagdollSkeleton->GetNumBones();
    auto* model = new physics::tQsTransform[count];
    mRagdoll->GetPoseModelSpace(model, worldFromModel);
    std::copy(model, model + count, mRagdollPose);
    delete[] model;
    mMapperToAnim->MapModelPose(mRagdollPose, mAnimPose);
    for (int32_t b = 0; b < GetNumBones(); ++b) {
        physics::tQuaternion& q = mAnimPose[b].rotation;
        // Mapped rotations are brought back to unit length, and a zero one is left as it is.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length > 0.0f) q = physics::tQuaternion{q.x / length, q.y / length, q.z / length, q.w / length};
    }
}

// Bodies are woken and their filters refreshed after the instance has joined the world. The reset
// at the end also clears mMotorMode, so a caller wanting motors must set it after this call.
void cRagdollPhysicsObject::AddToWorld() {
    UnderWorldLock([this](physics::cWorld& world) {
        mRagdoll->AddToWorld(world);
        for (int32_t j = 0; j < mRagdoll->GetNumBones(); ++j) {
            physics::Activate(mRagdoll->GetBody(j));
            world.UpdateFilter(mRagdoll->GetBody(j));
        }
    });
    ResetFlags();
}

void cRagdollPhysicsObject::RemoveFromWorld() {
    if (mRagdoll->IsInWorld()) UnderWorldLock([this](physics::cWorld& world) { mRagdoll->RemoveFromWorld(world); });
    ResetFlags();
}

// With mPoseInitialised cleared, the next effective Update places the bodies on the animated pose
// again.
void cRagdollPhysicsObject::ResetFlags() {
    mConstraintsChecked = false;
    mMotorMode = false;
    mPoseInitialised = false;
    mAtRest = false;
}

// Linear speed alone counts; spin is ignored. The limit 1/72 is about 0.0139: among four bones
// with three still, one moving at 0.2 gives 0.04 / 4 = 0.01, at rest, while 0.3 gives 0.0225,
// still moving.
bool cRagdollPhysicsObject::IsAtRest() const {
    const int32_t count = mRagdoll->GetNumBones();
    // No bones counts as at rest, which also avoids dividing by 0 below.
    if (count == 0) return true;
    float sum = 0.0f;
    for (int32_t j = 0; j < count; ++j) {
        const physics::tVector v = physics::GetLinearVelocity(mRagdoll->GetBody(j));
        sum += v.x * v.x + v.y * v.y + v.z * v.z;
    }
    return sum / static_cast<float>(count) <= REST_SQUARED_SPEED;
}
