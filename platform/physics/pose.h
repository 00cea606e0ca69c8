// A pose on a kit skeleton, kept in bone-relative and model space at once, and the two-joint solver
// that bends a limb (an arm or a leg) so that its end bone reaches a point, within a hinge's limits.
#pragma once

#include <cstdint>

#include "platform/physics/kitarray.h"
#include "platform/physics/ragdoll.h"

namespace physics {

class cPose {
public:
    // At the skeleton's reference pose; the skeleton must outlive the pose.
    explicit cPose(const cSkeleton& skeleton);

    const cSkeleton& GetSkeleton() const { return *mSkeleton; }
    int32_t GetNumBones() const { return mLocal.size(); }
    void SetToReferencePose();

    // An index outside the skeleton reads the identity and is ignored by the setters.
    const tQsTransform& GetBoneLocalSpace(int32_t bone) const;
    const tQsTransform& GetBoneModelSpace(int32_t bone) const;
    // The bone's descendants keep their bone-relative transforms, so they follow it.
    void SetBoneLocalSpace(int32_t bone, const tQsTransform& local);
    // PROPAGATE: the descendants follow the bone. DONT_PROPAGATE: they stay where they are in model
    // space (the bone's children take new bone-relative transforms).
    enum class ePropagate : uint8_t { PROPAGATE, DONT_PROPAGATE };
    void SetBoneModelSpace(int32_t bone, const tQsTransform& model, ePropagate propagate);

    // One transform a bone.
    void SetLocalPose(const tQsTransform* local);

private:
    void UpdateDescendants(int32_t bone);

    const cSkeleton* mSkeleton;
    cKitArray<tQsTransform> mLocal;
    cKitArray<tQsTransform> mModel;
    cKitArray<uint8_t> mMoved;  // scratch of UpdateDescendants, sized once
};

// The limb to bend: first joint (shoulder or hip), second joint (elbow or knee, the hinge) and the end
// bone (hand or foot), each a descendant of the one before. The hinge angle is the angle between the
// upper and the lower limb's directions: 0 is straight. The end point is the end bone's offset point.
struct tTwoJointsSetup {
    int32_t mFirstJoint = -1;
    int32_t mSecondJoint = -1;
    int32_t mEndBone = -1;
    tVector mHingeAxis{0.0f, 0.0f, 1.0f};  // in the second joint's own space
    float mCosineMaxHingeAngle = -0.9f;    // the most bent the hinge may be
    float mCosineMinHingeAngle = 0.96f;    // the straightest: never quite straight, so it bends one way
    tVector mEndTarget;                    // model space
    float mFirstJointGain = 1.0f;          // 0 leaves the joint as it is, 1 turns it all the way
    float mSecondJointGain = 1.0f;
    bool mEnforceEndRotation = false;
    tQuaternion mEndTargetRotation;  // model space
    float mEndJointGain = 1.0f;
    tVector mEndBoneOffset;  // in the end bone's space
};

// Bends the hinge so that the end point lies as far from the first joint as the target (within the
// limits), then swings the first joint to point it at the target, then turns the end bone. False (and
// the pose untouched) for a chain that is not one, or bones of no length.
bool SolveTwoJoints(const tTwoJointsSetup& setup, cPose& pose);

// Plain transform arithmetic the pose uses; scale is carried along, not composed (bones keep unit scale).
tQsTransform MultiplyTransforms(const tQsTransform& a, const tQsTransform& b);
// a⁻¹ × b
tQsTransform InverseMultiplyTransforms(const tQsTransform& a, const tQsTransform& b);
tVector RotateVector(const tQuaternion& q, const tVector& v);
tQuaternion MultiplyQuaternions(const tQuaternion& a, const tQuaternion& b);

}  // namespace physics
