// Skeletons, mappers, ragdoll instances and their controller over the kit's bodies and joints, and the
// ragdoll file reader and writer.
#include "platform/physics/ragdoll.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace physics {

namespace {

btVector3 Kit(const tVector& v) { return btVector3(v.x, v.y, v.z); }
tVector Ours(const btVector3& v) { return tVector{v.x(), v.y(), v.z()}; }
btQuaternion Kit(const tQuaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
tQuaternion Ours(const btQuaternion& q) { return tQuaternion{q.x(), q.y(), q.z(), q.w()}; }

// Scale is carried along but not composed: the game's bones keep unit scale.
tQsTransform Multiply(const tQsTransform& a, const tQsTransform& b) {
    // Applies b first, then a, so a child's local transform goes on the right of its parent's
    // model transform.
    const btTransform result =
        btTransform(Kit(a.rotation), Kit(a.translation)) * btTransform(Kit(b.rotation), Kit(b.translation));
    return tQsTransform{Ours(result.getOrigin()), Ours(result.getRotation()), b.scale};
}
// The counterpart of Multiply: it expresses b in the frame of a, so multiplying a by the result
// gives b back, apart from rounding.
tQsTransform InverseMultiply(const tQsTransform& a, const tQsTransform& b) {
    const btTransform result =
        btTransform(Kit(a.rotation), Kit(a.translation)).inverseTimes(btTransform(Kit(b.rotation), Kit(b.translation)));
    return tQsTransform{Ours(result.getOrigin()), Ours(result.getRotation()), b.scale};
}
tTransform ToBodyPose(const tQsTransform& t) { return tTransform{t.translation, t.rotation}; }

}  // namespace

// ---- Skeletons and mappers ----

void cSkeleton::SetNumBones(int32_t count) {
    // A count outside the range is clamped without a report, so callers that need an exact number
    // compare GetNumBones afterwards, as AddBone and ReadInto do.
    if (count < 0) count = 0;
    if (count > MAX_SKELETON_BONES) count = MAX_SKELETON_BONES;
    mParentIndices.resize(count, -1);
    mBones.resize(count);
    mReferencePose.resize(count);
    // A short allocation leaves the arrays at different lengths: hold them at the shortest.
    const int32_t held = std::min({mParentIndices.size(), mBones.size(), mReferencePose.size()});
    mParentIndices.resize(held);
    mBones.resize(held);
    mReferencePose.resize(held);
}

// Returns the new bone's index, or -1 when it is refused. The first bone must be a root with
// parent -1, and each later one must name a bone already present: with three bones held, the new
// bone gets index 3 and its parent must be 0, 1 or 2. This keeps parents ahead of children, which
// the pose walks depend on.
int32_t cSkeleton::AddBone(const char* name, int32_t parent, const tQsTransform& reference) {
    const int32_t bone = GetNumBones();
    if (bone >= MAX_SKELETON_BONES || parent >= bone || (bone > 0 && parent < 0) || (bone == 0 && parent != -1))
        return -1;
    SetNumBones(bone + 1);
    // SetNumBones can end up with fewer bones than asked for when memory is short, and writing to
    // the new index would then be out of bounds.
    if (GetNumBones() != bone + 1) return -1;
    if (name) std::snprintf(mBones[bone].name, sizeof(mBones[bone].name), "%s", name);
    mParentIndices[bone] = static_cast<int16_t>(parent);
    mReferencePose[bone] = reference;
    return bone;
}

// With duplicate names the lowest index wins. A null or unknown name gives -1.
int32_t cSkeleton::FindBone(const char* name) const {
    if (!name) return -1;
    for (int32_t b = 0; b < GetNumBones(); ++b)
        if (std::strncmp(mBones[b].name, name, BONE_NAME_SIZE) == 0) return b;
    return -1;
}

// Each model transform builds on the parent's, which is already finished because parents have
// lower indices. Both arrays need one entry for each bone.
void cSkeleton::LocalToModel(const tQsTransform* local, tQsTransform* model) const {
    for (int32_t b = 0; b < GetNumBones(); ++b) {
        const int32_t parent = mParentIndices[b];
        model[b] = parent < 0 ? local[b] : Multiply(model[parent], local[b]);
    }
}

// The two arrays must be distinct: working in place would overwrite a parent's model transform
// before its children had used it.
void cSkeleton::ModelToLocal(const tQsTransform* model, tQsTransform* local) const {
    for (int32_t b = 0; b < GetNumBones(); ++b) {
        const int32_t parent = mParentIndices[b];
        local[b] = parent < 0 ? model[b] : InverseMultiply(model[parent], model[b]);
    }
}

// localB is both input and output. Its incoming values place the unmapped bones, so the caller
// must fill it with a full pose of skeleton B before the call. Mapped bones take their place from
// skeleton A.
void cSkeletonMapper::MapModelPose(const tQsTransform* modelA, tQsTransform* localB) const {
    std::vector<tQsTransform> modelB(mSkeletonB->GetNumBones());
    mSkeletonB->LocalToModel(localB, modelB.data());
    // Parents come before children, so a mapped parent carries its unmapped children along.
    std::vector<int8_t> mapped(modelB.size(), 0);
    for (const tMapping& m : mMappings) {
        // aFromB is the B bone's transform in the frame of its A bone. If two mappings name the
        // same B bone, the later one wins.
        modelB[m.boneB] = Multiply(modelA[m.boneA], m.aFromB);
        mapped[m.boneB] = 1;
    }
    // Mapped bones already have their final model transform and need only a local one. Unmapped
    // bones keep their local transform and get a new model one, so that mapped bones further down
    // are measured against the parent's final place. An unmapped root keeps both.
    for (int32_t b = 0; b < mSkeletonB->GetNumBones(); ++b) {
        const int32_t parent = mSkeletonB->mParentIndices[b];
        if (mapped[b]) {
            localB[b] = parent < 0 ? modelB[b] : InverseMultiply(modelB[parent], modelB[b]);
        } else if (parent >= 0) {
            modelB[b] = Multiply(modelB[parent], localB[b]);
        }
    }
}

// Only skeleton A's pose is converted here; localB must come in filled, as for MapModelPose.
void cSkeletonMapper::MapLocalPose(const tQsTransform* localA, tQsTransform* localB) const {
    std::vector<tQsTransform> modelA(mSkeletonA->GetNumBones());
    mSkeletonA->LocalToModel(localA, modelA.data());
    MapModelPose(modelA.data(), localB);
}

// When several mappings share boneA the last one is returned, and -1 when there is none.
int32_t cSkeletonMapper::MapBoneAToB(int32_t boneA) const {
    int32_t found = -1;
    for (const tMapping& m : mMappings)
        if (m.boneA == boneA) found = m.boneB;
    return found;
}

// ---- Ragdoll instances ----

cRagdollInstance* cRagdollInstance::Clone(const tRagdollTemplate& ragdoll) {
    if (!ragdoll.skeleton || ragdoll.skeleton->GetNumBones() == 0 ||
        static_cast<int32_t>(ragdoll.shapes.size()) != ragdoll.skeleton->GetNumBones())
        return nullptr;
    auto* instance = new cRagdollInstance();
    instance->mSkeleton = ragdoll.skeleton;
    instance->mJoints = ragdoll.joints;
    // The ids stay at -1 until AddToWorld creates the joints.
    instance->mJointIds.assign(ragdoll.joints.size(), -1);
    std::vector<tQsTransform> model(ragdoll.skeleton->GetNumBones());
    ragdoll.skeleton->LocalToModel(ragdoll.skeleton->mReferencePose.data(), model.data());
    for (int32_t b = 0; b < ragdoll.skeleton->GetNumBones(); ++b) {
        tBodyInfo info;
        info.shape = ragdoll.shapes[b];
        info.transform = ToBodyPose(model[b]);
        info.motion = eMotion::DYNAMIC;
        info.mass = ragdoll.bodies[b].mass;
        // Bodies are created in bone order, so a body's index is its bone's index throughout this
        // class.
        info.part = b;
        instance->mBodies.push_back(CreateBody(info));
    }
    return instance;
}

cRagdollInstance::~cRagdollInstance() {
    // The joints and bodies leave the world before the bodies are destroyed, so the world does not
    // keep hold of dead ones.
    if (IsInWorld() && cWorld::Get()) RemoveFromWorld(*cWorld::Get());
    for (cBody* body : mBodies) DestroyBody(body);
}

// The first body answers for all of them, because the bodies are added and removed together.
bool cRagdollInstance::IsInWorld() const { return !mBodies.empty() && physics::IsInWorld(mBodies[0]); }

void cRagdollInstance::AddToWorld(cWorld& world) {
    if (IsInWorld()) return;
    // The bodies go in before the joints that tie them together; RemoveFromWorld takes the reverse
    // order.
    world.AddBodies(mBodies.data(), GetNumBones());
    // The joint sits at the child's origin; in the parent's frame that is where the reference pose
    // puts the child.
    for (size_t j = 0; j < mJoints.size(); ++j) {
        const int32_t bone = mJoints[j].bone;
        const int32_t parent = mSkeleton->mParentIndices[bone];
        // The joint frame is measured from where the two bodies stand at this moment; straight
        // after Clone that is the reference pose. The bone needs a parent, which ReadInto ensures
        // by refusing a joint on the root.
        const tTransform child = GetTransform(mBodies[bone]);
        const tTransform parentPose = GetTransform(mBodies[parent]);
        const btTransform inParent = btTransform(Kit(parentPose.rotation), Kit(parentPose.position))
                                         .inverseTimes(btTransform(Kit(child.rotation), Kit(child.position)));
        cWorld::tJointInfo info;
        info.kind = cWorld::eJoint::CONE_TWIST;
        info.bodies[0] = mBodies[parent];
        info.bodies[1] = mBodies[bone];
        info.pivots[0] = Ours(inParent.getOrigin());
        info.frames[0] = Ours(inParent.getRotation());
        info.coneAngle = mJoints[j].coneAngle;
        info.twistAngle = mJoints[j].twistAngle;
        mJointIds[j] = world.AddJoint(info);
    }
}

void cRagdollInstance::RemoveFromWorld(cWorld& world) {
    // Joints go first, as each refers to two of the bodies. Resetting the id leaves no stale one
    // behind for a later call.
    for (int32_t& id : mJointIds) {
        world.RemoveJoint(id);
        id = -1;
    }
    if (IsInWorld()) world.RemoveBodies(mBodies.data(), GetNumBones());
}

// Places the bodies directly and leaves their velocities alone; Drive is the way to move them by
// velocity. The model array holds one transform for each bone.
void cRagdollInstance::SetPoseModelSpace(const tQsTransform* model, const tQsTransform& worldFromModel) {
    for (int32_t b = 0; b < GetNumBones(); ++b)
        SetTransform(mBodies[b], ToBodyPose(Multiply(worldFromModel, model[b])));
}

// Undoes SetPoseModelSpace when given the same worldFromModel. A body pose has no scale, so the
// result is given unit scale.
void cRagdollInstance::GetPoseModelSpace(tQsTransform* model, const tQsTransform& worldFromModel) const {
    for (int32_t b = 0; b < GetNumBones(); ++b) {
        const tTransform pose = GetTransform(mBodies[b]);
        model[b] = InverseMultiply(worldFromModel, tQsTransform{pose.position, pose.rotation, {1.0f, 1.0f, 1.0f}});
    }
}

// The targets are bone-relative rotations, that is, a bone's rotation in its parent's frame.
// Without a pose, each motor gets the default rotation as its target.
void cRagdollInstance::SetMotors(cWorld& world, bool enabled, const tQsTransform* local) {
    for (size_t j = 0; j < mJoints.size(); ++j)
        world.SetJointMotor(mJointIds[j], enabled, local ? local[mJoints[j].bone].rotation : tQuaternion{});
}

// Returns true only when it moved a body. The pivot is where the parent's present pose and the
// reference offset put the child's origin. With a child 0.10 away, an allowed error of 0.05 and a
// fix factor of 0.5, the child moves 0.05 towards the pivot.
bool cRagdollInstance::CheckJoint(int32_t joint, float allowedError, float fixFactor) {
    if (joint < 0 || joint >= GetNumJoints()) return false;
    const int32_t bone = mJoints[joint].bone;
    const int32_t parent = mSkeleton->mParentIndices[bone];
    const tTransform parentPose = GetTransform(mBodies[parent]);
    const tTransform child = GetTransform(mBodies[bone]);
    const btVector3 pivot = btTransform(Kit(parentPose.rotation), Kit(parentPose.position)) *
                            Kit(mSkeleton->mReferencePose[bone].translation);
    const btVector3 error = pivot - Kit(child.position);
    if (error.length() <= allowedError) return false;
    // Only the child moves, and it keeps its rotation. Bodies further down the chain stay put, so
    // their own joints may need checking after this one.
    SetTransform(mBodies[bone], tTransform{Ours(Kit(child.position) + error * fixFactor), child.rotation});
    return true;
}

// ---- Controller ----

namespace {

// Shortens a vector without changing its direction: length 10 with a maximum of 4 is scaled by
// 0.4. The test for a positive length keeps a zero vector away from the division.
btVector3 Clamp(const btVector3& v, float max) {
    const float length = v.length();
    return length > max && length > 0.0f ? v * (max / length) : v;
}

// The rotation taking a to b, as an axis times its angle (the short way round).
btVector3 RotationError(const btQuaternion& a, const btQuaternion& b) {
    btQuaternion d = b * a.inverse();
    // Negating the quaternion keeps the rotation but takes the angle below half a turn, so a turn
    // of 350 degrees becomes 10 degrees about the opposite axis.
    if (d.w() < 0.0f) d = -d;
    const float angle = d.getAngle();
    // At almost no angle the axis is undefined, so the error is plainly zero.
    if (angle < 1e-6f) return btVector3(0, 0, 0);
    return d.getAxis() * angle;
}

}  // namespace

// Steers the bodies towards the pose by setting velocities, leaving the movement itself to the
// simulation. model holds one transform for each bone, and stress, which may be null, receives one
// float for each.
void cRagdollController::Drive(float timeStep, const tQsTransform* model, const tQsTransform& worldFromModel,
                               float* stress) {
    // Guards the division by the time step. Returning here also leaves mPrevious as it was.
    if (timeStep < 1e-20f) return;
    const int32_t count = mRagdoll->GetNumBones();
    const tRagdollControlData& c = mControlData;
    std::vector<tQsTransform> target(count);
    for (int32_t b = 0; b < count; ++b) target[b] = Multiply(worldFromModel, model[b]);
    // On the first call there is no earlier pose to compare with, so the pose's own velocity comes
    // out as zero instead of a jump.
    if (!mHasPrevious) mPrevious = target;
    const float inverse = 1.0f / timeStep;
    std::vector<btVector3> linear(count), angular(count);
    for (int32_t b = 0; b < count; ++b) {
        cBody* body = mRagdoll->GetBody(b);
        const tTransform pose = GetTransform(body);
        // The pose's own motion, followed with the velocity gain and the acceleration gain.
        const btVector3 poseLinear = (Kit(target[b].translation) - Kit(mPrevious[b].translation)) * inverse;
        const btVector3 poseAngular = RotationError(Kit(mPrevious[b].rotation), Kit(target[b].rotation)) * inverse;
        btVector3 v = Kit(GetLinearVelocity(body)) * (1.0f - c.velocityDamping);
        btVector3 w = Kit(GetAngularVelocity(body)) * (1.0f - c.velocityDamping);
        // The product of the gains is the share of the difference taken up: at 0.5, a body moving
        // at 2 with the pose moving at 6 gets 4. At 1 the pose's velocity replaces the body's.
        v += (poseLinear - v) * (c.velocityGain * c.accelerationGain);
        w += (poseAngular - w) * (c.velocityGain * c.accelerationGain);
        // The distance left, closed by the position gain and, once close, snapped by the snap gain.
        const btVector3 offset = Kit(target[b].translation) - Kit(pose.position);
        const btVector3 turn = RotationError(Kit(pose.rotation), Kit(target[b].rotation));
        // offset * inverse is the velocity that would close the whole gap in one step, and the
        // gain takes a share of it. An offset of 0.1 with gain 0.05 and a step of 0.02 adds 0.1 *
        // 0.05 * 50 = 0.25, subject to the limit.
        v += Clamp(offset * (c.positionGain * inverse), c.positionMaxLinearVelocity);
        w += Clamp(turn * (c.positionGain * inverse), c.positionMaxAngularVelocity);
        // The snap is added on top of the position term and has its own limit, so the two together
        // may exceed either limit.
        if (offset.length() < c.snapMaxLinearDistance)
            v += Clamp(offset * (c.snapGain * inverse), c.snapMaxLinearVelocity);
        if (turn.length() < c.snapMaxAngularDistance)
            w += Clamp(turn * (c.snapGain * inverse), c.snapMaxAngularVelocity);
        linear[b] = v;
        angular[b] = w;
        // Stress is how far the body lags behind its target, measured before this step's
        // correction.
        if (stress) stress[b] = offset.length();
    }
    // The hierarchy gain pulls each child towards moving with its parent.
    for (int32_t b = 0; b < count; ++b) {
        const int32_t parent = mRagdoll->GetSkeleton()->mParentIndices[b];
        // The parent's velocity has already been adjusted when its child is reached, so the pull
        // carries down the chain. At gain 1 a tenth of the difference is taken: a parent at 3 and
        // a child at 1 give 1.2.
        if (parent >= 0) linear[b] += (linear[parent] - linear[b]) * (c.hierarchyGain * 0.1f);
        cBody* body = mRagdoll->GetBody(b);
        Activate(body);
        SetLinearVelocity(body, Ours(linear[b]));
        SetAngularVelocity(body, Ours(angular[b]));
    }
    // Targets are kept in world space, so a change of worldFromModel between calls also counts as
    // motion of the pose.
    mPrevious = target;
    mHasPrevious = true;
}

// ---- Containers and files ----

cRagdollContainer::~cRagdollContainer() {
    // The shapes made by ReadInto belong to the container, which is why instances do not destroy
    // them.
    for (tRagdollTemplate& ragdoll : mRagdolls)
        for (cShape* shape : ragdoll.shapes) DestroyShape(shape);
}

namespace {

class cWriter {
public:
    void U32(uint32_t v) {
        // The lowest byte goes first whatever the host's byte order: 0x01020304 is written as 04
        // 03 02 01.
        for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Name(const char* name) {
        // Zero filling pads a short name, so each name takes exactly BONE_NAME_SIZE bytes. A
        // longer one is cut to leave room for its terminator.
        char buffer[BONE_NAME_SIZE] = {};
        std::snprintf(buffer, sizeof(buffer), "%s", name);
        mBytes.insert(mBytes.end(), buffer, buffer + BONE_NAME_SIZE);
    }
    void Qs(const tQsTransform& t) {
        // Ten floats, 40 bytes, in the order that cReader::Qs expects; the record sizes below
        // count on this length.
        for (float v : {t.translation.x, t.translation.y, t.translation.z, t.rotation.x, t.rotation.y, t.rotation.z,
                        t.rotation.w, t.scale.x, t.scale.y, t.scale.z})
            F32(v);
    }
    std::vector<uint8_t> mBytes;
};

class cReader {
public:
    cReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool U32(uint32_t& v) {
        // mAt never passes mSize, so the subtraction cannot wrap. A failed read does not advance.
        if (mSize - mAt < 4) return Fail();
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mData[mAt + i]) << (8 * i);
        mAt += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t bits;
        if (!U32(bits)) return false;
        v = static_cast<int32_t>(bits);
        return true;
    }
    bool F32(float& v) {
        uint32_t bits;
        if (!U32(bits)) return false;
        std::memcpy(&v, &bits, 4);
        // Infinities and NaN are refused here, so the range checks in ReadInto deal with finite
        // numbers only.
        return std::isfinite(v) || Fail();
    }
    // A name must end within its field and hold something.
    bool Name(char* name) {
        if (mSize - mAt < static_cast<size_t>(BONE_NAME_SIZE)) return Fail();
        std::memcpy(name, mData + mAt, BONE_NAME_SIZE);
        mAt += BONE_NAME_SIZE;
        return (std::memchr(name, 0, BONE_NAME_SIZE) != nullptr && name[0] != '\0') || Fail();
    }
    bool Qs(tQsTransform& t) {
        float* fields[] = {&t.translation.x, &t.translation.y, &t.translation.z, &t.rotation.x, &t.rotation.y,
                           &t.rotation.z,    &t.rotation.w,    &t.scale.x,       &t.scale.y,    &t.scale.z};
        for (float* f : fields)
            if (!F32(*f)) return false;
        const float length = std::sqrt(t.rotation.x * t.rotation.x + t.rotation.y * t.rotation.y +
                                       t.rotation.z * t.rotation.z + t.rotation.w * t.rotation.w);
        // A rotation of almost no length cannot be normalised. The finite test catches large
        // components whose squares overflow.
        if (!(length > 1e-3f) || !std::isfinite(length)) return Fail();
        t.rotation =
            tQuaternion{t.rotation.x / length, t.rotation.y / length, t.rotation.z / length, t.rotation.w / length};
        return true;
    }
    // A count that cannot exceed the limit nor the bytes left at the smallest record size.
    bool Count(int32_t& count, int32_t max, size_t recordSize) {
        uint32_t v;
        if (!U32(v)) return false;
        // The product is taken in 64 bits so that it cannot wrap. With 30 bytes left and records
        // of 12, a count of 2 passes and 3 is refused, before anything is allocated for it.
        if (v > static_cast<uint32_t>(max) || v * static_cast<uint64_t>(recordSize) > mSize - mAt) return Fail();
        count = static_cast<int32_t>(v);
        return true;
    }
    bool AtEnd() const { return mAt == mSize; }
    // No failure state is kept, so callers must stop at the first false.
    bool Fail() { return false; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// A name, the parent index and a transform of ten floats.
constexpr size_t BONE_RECORD_SIZE = BONE_NAME_SIZE + 4 + 40;
constexpr size_t MAPPING_RECORD_SIZE = 8 + 40;
constexpr float MAX_JOINT_ANGLE = 3.1415927f;

// Returns false in every case, so a caller can report the reason and leave in one statement. The
// error buffer is optional.
bool Failed(char* error, size_t errorSize, const char* reason) {
    if (error && errorSize) std::snprintf(error, errorSize, "%s", reason);
    return false;
}

}  // namespace

// The order of fields must stay in step with ReadInto, as the format has no tags to find them by.
// Values are written as given; the checks on them are made when reading.
std::vector<uint8_t> WriteRagdollFile(const tRagdollFile& file) {
    cWriter w;
    w.U32(RAGDOLL_FILE_MAGIC);
    w.U32(RAGDOLL_FILE_VERSION);
    w.U32(static_cast<uint32_t>(file.skeletons.size()));
    w.I32(file.ragdollSkeleton);
    for (const cSkeleton& skeleton : file.skeletons) {
        w.Name(skeleton.mName);
        w.U32(static_cast<uint32_t>(skeleton.GetNumBones()));
        for (int32_t b = 0; b < skeleton.GetNumBones(); ++b) {
            w.Name(skeleton.mBones[b].name);
            w.I32(skeleton.mParentIndices[b]);
            w.Qs(skeleton.mReferencePose[b]);
        }
    }
    w.U32(static_cast<uint32_t>(file.bodies.size()));
    for (const tRagdollBody& body : file.bodies) {
        w.F32(body.radius);
        w.F32(body.height);
        w.F32(body.mass);
    }
    w.U32(static_cast<uint32_t>(file.joints.size()));
    for (const tRagdollJoint& joint : file.joints) {
        w.I32(joint.bone);
        w.F32(joint.coneAngle);
        w.F32(joint.twistAngle);
    }
    w.U32(static_cast<uint32_t>(file.mappers.size()));
    for (const tRagdollFileMapper& mapper : file.mappers) {
        w.I32(mapper.skeletonA);
        w.I32(mapper.skeletonB);
        w.U32(static_cast<uint32_t>(mapper.mappings.size()));
        for (const cSkeletonMapper::tMapping& m : mapper.mappings) {
            w.I32(m.boneA);
            w.I32(m.boneB);
            w.Qs(m.aFromB);
        }
    }
    return w.mBytes;
}

namespace {

// Fills out as it goes, so after a false return it may hold part of a file and has to be
// discarded, as ReadRagdollFile does. Skeletons come first because the later sections are checked
// against their bone counts.
bool ReadInto(cReader& r, cRagdollContainer& out, char* error, size_t errorSize) {
    uint32_t magic = 0, version = 0;
    if (!r.U32(magic) || magic != RAGDOLL_FILE_MAGIC) return Failed(error, errorSize, "not a ragdoll file");
    if (!r.U32(version) || version != RAGDOLL_FILE_VERSION) return Failed(error, errorSize, "unknown version");
    int32_t skeletonCount = 0, ragdollSkeleton = -1;
    // The record size is that of a skeleton's header alone, a name and a bone count, the least a
    // skeleton can take.
    if (!r.Count(skeletonCount, RAGDOLL_FILE_MAX_SKELETONS, BONE_NAME_SIZE + 4) || skeletonCount < 1)
        return Failed(error, errorSize, "bad skeleton count");
    if (!r.I32(ragdollSkeleton) || ragdollSkeleton < 0 || ragdollSkeleton >= skeletonCount)
        return Failed(error, errorSize, "bad ragdoll skeleton");
    for (int32_t s = 0; s < skeletonCount; ++s) {
        auto skeleton = std::make_unique<cSkeleton>();
        int32_t bones = 0;
        if (!r.Name(skeleton->mName) || !r.Count(bones, MAX_SKELETON_BONES, BONE_RECORD_SIZE) || bones < 1)
            return Failed(error, errorSize, "bad skeleton");
        skeleton->SetNumBones(bones);
        if (skeleton->GetNumBones() != bones) return Failed(error, errorSize, "no memory for the skeleton");
        for (int32_t b = 0; b < bones; ++b) {
            tBone& bone = skeleton->mBones[b];
            int32_t parent = -1;
            if (!r.Name(bone.name) || !r.I32(parent) || !r.Qs(skeleton->mReferencePose[b]))
                return Failed(error, errorSize, "bad bone");
            // Parents come first: the pose walks rely on it, and it rules out cycles.
            if (parent < -1 || parent >= b || (b > 0 && parent < 0) || (b == 0 && parent != -1))
                return Failed(error, errorSize, "bad bone parent");
            skeleton->mParentIndices[b] = static_cast<int16_t>(parent);
        }
        out.mSkeletons.push_back(std::move(skeleton));
    }
    // Each skeleton is a separate heap object, so the template's pointer stays valid when the
    // container's vector moves its elements.
    const cSkeleton& ragdoll = *out.mSkeletons[ragdollSkeleton];
    tRagdollTemplate instance;
    instance.skeleton = &ragdoll;
    instance.skeletonIndex = ragdollSkeleton;
    int32_t bodies = 0;
    // One body for each bone, because Clone reads bodies and shapes by bone index. Each record is
    // three floats, 12 bytes.
    if (!r.Count(bodies, MAX_SKELETON_BONES, 12) || bodies != ragdoll.GetNumBones())
        return Failed(error, errorSize, "bad body count");
    instance.bodies.resize(bodies);
    for (tRagdollBody& body : instance.bodies) {
        if (!r.F32(body.radius) || !r.F32(body.height) || !r.F32(body.mass) || !(body.radius > 0.0f) ||
            body.radius > 10.0f || !(body.height >= 0.0f) || body.height > 10.0f || !(body.mass > 0.0f) ||
            body.mass > 1000.0f)
            return Failed(error, errorSize, "bad body");
    }
    int32_t joints = 0;
    if (!r.Count(joints, MAX_SKELETON_BONES, 12)) return Failed(error, errorSize, "bad joint count");
    instance.joints.resize(joints);
    std::vector<int8_t> jointed(ragdoll.GetNumBones(), 0);
    for (tRagdollJoint& joint : instance.joints) {
        if (!r.I32(joint.bone) || !r.F32(joint.coneAngle) || !r.F32(joint.twistAngle))
            return Failed(error, errorSize, "bad joint");
        // The root is refused since a joint needs a parent body, and a bone may have one joint at
        // most. Bones without a joint are accepted.
        if (joint.bone < 1 || joint.bone >= ragdoll.GetNumBones() || jointed[joint.bone])
            return Failed(error, errorSize, "bad joint bone");
        if (!(joint.coneAngle >= 0.0f) || joint.coneAngle > MAX_JOINT_ANGLE || !(joint.twistAngle >= 0.0f) ||
            joint.twistAngle > MAX_JOINT_ANGLE)
            return Failed(error, errorSize, "bad joint limits");
        jointed[joint.bone] = 1;
    }
    int32_t mappers = 0;
    if (!r.Count(mappers, RAGDOLL_FILE_MAX_MAPPERS, 12)) return Failed(error, errorSize, "bad mapper count");
    bool toRagdoll = false, fromRagdoll = false;
    for (int32_t m = 0; m < mappers; ++m) {
        auto mapper = std::make_unique<cSkeletonMapper>();
        int32_t a = -1, b = -1, count = 0;
        if (!r.I32(a) || !r.I32(b) || a < 0 || b < 0 || a >= skeletonCount || b >= skeletonCount || a == b)
            return Failed(error, errorSize, "bad mapper skeletons");
        mapper->mSkeletonA = out.mSkeletons[a].get();
        mapper->mSkeletonB = out.mSkeletons[b].get();
        if (!r.Count(count, MAX_SKELETON_BONES * 2, MAPPING_RECORD_SIZE))
            return Failed(error, errorSize, "bad mapping count");
        mapper->mMappings.resize(count);
        for (cSkeletonMapper::tMapping& mapping : mapper->mMappings) {
            if (!r.I32(mapping.boneA) || !r.I32(mapping.boneB) || !r.Qs(mapping.aFromB))
                return Failed(error, errorSize, "bad mapping");
            // MapModelPose indexes both skeletons without checks of its own, so the bounds are
            // settled here.
            if (mapping.boneA < 0 || mapping.boneA >= mapper->mSkeletonA->GetNumBones() || mapping.boneB < 0 ||
                mapping.boneB >= mapper->mSkeletonB->GetNumBones())
                return Failed(error, errorSize, "bad mapping bone");
        }
        // Since a and b differ, one mapper cannot serve both directions. With the ragdoll skeleton
        // at index 1, mappers 0 to 1 and 1 to 0 satisfy the test that follows.
        toRagdoll |= b == ragdollSkeleton;
        fromRagdoll |= a == ragdollSkeleton;
        out.mMappers.push_back(std::move(mapper));
    }
    if (!toRagdoll || !fromRagdoll) return Failed(error, errorSize, "missing skeleton mapper");
    if (!r.AtEnd()) return Failed(error, errorSize, "trailing bytes");
    // Shapes are made only after the last check, so no failure above has any to destroy.
    for (const tRagdollBody& body : instance.bodies)
        instance.shapes.push_back(CreateCapsuleShape(body.radius, body.height));
    out.mRagdolls.push_back(std::move(instance));
    return true;
}

}  // namespace

// Returns a container that the caller must delete, or null with a reason in error. The message is
// cleared first, so it is empty on success. The values are copied out, and data need not outlive
// the call.
cRagdollContainer* ReadRagdollFile(const uint8_t* data, size_t size, char* error, size_t errorSize) {
    if (error && errorSize) error[0] = '\0';
    if (!data) {
        Failed(error, errorSize, "no data");
        return nullptr;
    }
    cReader reader(data, size);
    auto* container = new cRagdollContainer();
    if (!ReadInto(reader, *container, error, errorSize)) {
        if (error && errorSize && error[0] == '\0') Failed(error, errorSize, "truncated");
        delete container;
        return nullptr;
    }
    return container;
}

}  // namespace physics
