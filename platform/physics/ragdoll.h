// The kit's skeletons and ragdolls: bone hierarchies with reference poses, mappers between two
// skeletons, ragdoll instances (one body a bone, cone-twist joints between them), the controller that
// drives the bodies towards a pose, and the container of a ragdoll file in our own little-endian form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/kitarray.h"
#include "platform/physics/physics.h"

namespace physics {

// A bone's transform: translation, rotation and scale.
struct tQsTransform {
    tVector translation;
    tQuaternion rotation;
    tVector scale{1.0f, 1.0f, 1.0f};
};

constexpr int32_t BONE_NAME_SIZE = 32;
constexpr int32_t MAX_SKELETON_BONES = 256;

// A bone record: its name and whether its translation is locked (animation turns it but never moves it).
struct tBone {
    char name[BONE_NAME_SIZE] = {};
    uint8_t lockTranslation = 0;
};

// A bone hierarchy: one parent index, bone record and bone-relative reference transform a bone, in
// three arrays of the same length; a parent is always below its bone's own index, and only bone 0 has
// none (-1). Built with a reference count of 1 for whoever made it.
class cSkeleton {
public:
    int32_t GetNumBones() const { return mBones.size(); }
    // Sizes the three arrays to the count: an array whose capacity is below it grows to the larger of
    // the count and twice the capacity. New bones get an empty name, lock 0, parent -1 and the identity.
    void SetNumBones(int32_t count);
    // Appends a bone; its index, or -1 when the parent is not below it or the skeleton is full.
    int32_t AddBone(const char* name, int32_t parent, const tQsTransform& reference);
    // The first bone of the name, -1 for none.
    int32_t FindBone(const char* name) const;
    int32_t GetParent(int32_t bone) const { return mParentIndices[bone]; }
    // Bone-relative transforms to model space; both arrays hold one entry a bone.
    void LocalToModel(const tQsTransform* local, tQsTransform* model) const;
    void ModelToLocal(const tQsTransform* model, tQsTransform* local) const;

    int32_t mReferenceCount = 1;
    char mName[BONE_NAME_SIZE] = {};
    cKitArray<int16_t> mParentIndices;
    cKitArray<tBone> mBones;
    cKitArray<tQsTransform> mReferencePose;  // bone-relative
    cKitArray<float> mFloatSlots;            // none are used; kept empty
};

// Maps a pose of skeleton A onto skeleton B: each mapped B bone takes the model-space transform of its
// A bone times the mapping's offset. B bones without a mapping keep their bone-relative values (the
// target's present values are where the mapping starts), so they follow their parents.
class cSkeletonMapper {
public:
    struct tMapping {
        int32_t boneA = -1;
        int32_t boneB = -1;
        tQsTransform aFromB;
    };
    void MapLocalPose(const tQsTransform* localA, tQsTransform* localB) const;
    void MapModelPose(const tQsTransform* modelA, tQsTransform* localB) const;
    // The B bone the A bone maps to, -1 when none; the last mapping of a bone wins.
    int32_t MapBoneAToB(int32_t boneA) const;

    const cSkeleton* mSkeletonA = nullptr;
    const cSkeleton* mSkeletonB = nullptr;
    std::vector<tMapping> mMappings;
};

// One bone's body: a capsule along the bone's y axis, centred on the bone.
struct tRagdollBody {
    float radius = 0.05f;
    float height = 0.1f;  // between the end sphere centres
    float mass = 1.0f;
};
// The joint of a bone to its parent, at the bone's origin.
struct tRagdollJoint {
    int32_t bone = -1;
    float coneAngle = 0.5f;
    float twistAngle = 0.3f;
};

// The ragdoll of a file: its skeleton, bodies and joints; instances are made from it.
struct tRagdollTemplate {
    const cSkeleton* skeleton = nullptr;
    int32_t skeletonIndex = -1;
    std::vector<tRagdollBody> bodies;
    std::vector<tRagdollJoint> joints;
    std::vector<cShape*> shapes;  // one a bone, owned by the container
};

class cRagdollInstance {
public:
    // Bodies dynamic at the skeleton's reference pose; the joints are made when the ragdoll enters the world.
    static cRagdollInstance* Clone(const tRagdollTemplate& ragdoll);
    ~cRagdollInstance();
    cRagdollInstance(const cRagdollInstance&) = delete;
    cRagdollInstance& operator=(const cRagdollInstance&) = delete;

    const cSkeleton* GetSkeleton() const { return mSkeleton; }
    int32_t GetNumBones() const { return static_cast<int32_t>(mBodies.size()); }
    cBody* GetBody(int32_t bone) const { return mBodies[bone]; }
    int32_t GetNumJoints() const { return static_cast<int32_t>(mJoints.size()); }
    int32_t GetJointId(int32_t joint) const { return mJointIds[joint]; }

    // With the world locked by the caller. Bodies and joints go in together and out together, joints first.
    void AddToWorld(cWorld& world);
    void RemoveFromWorld(cWorld& world);
    bool IsInWorld() const;
    // Every body on the model-space pose in the world.
    void SetPoseModelSpace(const tQsTransform* model, const tQsTransform& worldFromModel);
    void GetPoseModelSpace(tQsTransform* model, const tQsTransform& worldFromModel) const;
    // Motors of every joint, targets from a bone-relative pose (the child's rotation relative to its parent).
    void SetMotors(cWorld& world, bool enabled, const tQsTransform* local);
    // The joint's pivots apart by more than the allowed error: the child body moves the factor of the
    // way back. True when it had to.
    bool CheckJoint(int32_t joint, float allowedError, float fixFactor);

private:
    cRagdollInstance() = default;
    const cSkeleton* mSkeleton = nullptr;
    std::vector<cBody*> mBodies;
    std::vector<tRagdollJoint> mJoints;
    std::vector<int32_t> mJointIds;
};

// Drives a ragdoll's bodies towards a pose through their velocities.
struct tRagdollControlData {
    float hierarchyGain = 0.17f;
    float velocityDamping = 0.0f;
    float accelerationGain = 1.0f;
    float velocityGain = 0.6f;
    float positionGain = 0.05f;
    float positionMaxLinearVelocity = 1.4f;
    float positionMaxAngularVelocity = 1.8f;
    float snapGain = 0.1f;
    float snapMaxLinearVelocity = 0.3f;
    float snapMaxAngularVelocity = 0.3f;
    float snapMaxLinearDistance = 0.03f;
    float snapMaxAngularDistance = 0.1f;
};

class cRagdollController {
public:
    explicit cRagdollController(cRagdollInstance* ragdoll) : mRagdoll(ragdoll) {}
    // Forgets the previous pose: the next drive starts from no pose velocity.
    void Reinitialize() { mHasPrevious = false; }
    // The bodies move towards the model-space pose over the step; stress gets one value a bone, the
    // distance the bone still had to go.
    void Drive(float timeStep, const tQsTransform* model, const tQsTransform& worldFromModel, float* stress);
    tRagdollControlData mControlData;

private:
    cRagdollInstance* mRagdoll;
    std::vector<tQsTransform> mPrevious;  // the world pose of the last drive
    bool mHasPrevious = false;
};

// A loaded ragdoll file: skeletons, one ragdoll and the mappers between its skeleton and another.
class cRagdollContainer {
public:
    ~cRagdollContainer();
    std::vector<std::unique_ptr<cSkeleton>> mSkeletons;
    std::vector<tRagdollTemplate> mRagdolls;
    std::vector<std::unique_ptr<cSkeletonMapper>> mMappers;
};

// What a ragdoll file holds, as the writer takes it and the reader checks it.
struct tRagdollFileMapper {
    int32_t skeletonA = 0;
    int32_t skeletonB = 1;
    std::vector<cSkeletonMapper::tMapping> mappings;
};
struct tRagdollFile {
    std::vector<cSkeleton> skeletons;
    int32_t ragdollSkeleton = 1;
    std::vector<tRagdollBody> bodies;  // one a bone of the ragdoll skeleton
    std::vector<tRagdollJoint> joints;
    std::vector<tRagdollFileMapper> mappers;
};

constexpr uint32_t RAGDOLL_FILE_MAGIC = 0x44524d47u;  // "GMRD"
constexpr uint32_t RAGDOLL_FILE_VERSION = 1;
constexpr int32_t RAGDOLL_FILE_MAX_SKELETONS = 4;
constexpr int32_t RAGDOLL_FILE_MAX_MAPPERS = 8;

std::vector<uint8_t> WriteRagdollFile(const tRagdollFile& file);
// Null for anything malformed (a count, a parent, an index, a name or a value out of its range), with
// the reason in error.
cRagdollContainer* ReadRagdollFile(const uint8_t* data, size_t size, char* error, size_t errorSize);

}  // namespace physics
