// Poses on kit skeletons and the two-joint solver, in plain vector arithmetic.
#include "platform/physics/pose.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float PI = 3.14159265f;
// Lengths below this count as zero, because no direction can be taken from them by division.
constexpr float TINY = 1e-6f;

tVector Add(const tVector& a, const tVector& b) { return tVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
tVector Sub(const tVector& a, const tVector& b) { return tVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
tVector Scale(const tVector& a, float s) { return tVector{a.x * s, a.y * s, a.z * s}; }
float Dot(const tVector& a, const tVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
tVector Cross(const tVector& a, const tVector& b) {
    return tVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const tVector& a) { return std::sqrt(Dot(a, a)); }

// This equals the inverse only for a unit quaternion, so InverseMultiplyTransforms relies on
// a.rotation having unit length.
tQuaternion Conjugate(const tQuaternion& q) { return tQuaternion{-q.x, -q.y, -q.z, q.w}; }
tQuaternion Normalised(const tQuaternion& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < TINY) return tQuaternion{};
    return tQuaternion{q.x / length, q.y / length, q.z / length, q.w / length};
}
// The axis must have unit length, or the result is not a unit quaternion. A quarter turn about z
// gives z = w = 0.7071, the sine and cosine of half the angle.
tQuaternion AxisAngle(const tVector& unitAxis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return tQuaternion{unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f)};
}
// The shortest turn taking unit vector a onto unit vector b.
tQuaternion ShortestArc(const tVector& a, const tVector& b) {
    const float d = Dot(a, b);
    // Near a half turn both the cross product and 1 + d vanish, so the general formula below would
    // have no axis left to normalise.
    if (d < -1.0f + 1e-6f) {
        // Opposite: any axis at right angles does.
        tVector axis = Cross(tVector{1.0f, 0.0f, 0.0f}, a);
        // The x axis gives no usable cross product when a lies along it; the y axis then does, as
        // a cannot be parallel to both.
        if (Length(axis) < 1e-3f) axis = Cross(tVector{0.0f, 1.0f, 0.0f}, a);
        return AxisAngle(Scale(axis, 1.0f / Length(axis)), PI);
    }
    const tVector c = Cross(a, b);
    // The vector part has length sin(angle) and w is 1 + cos(angle), which normalise to the sine
    // and cosine of the half angle. At a right angle both are 1 and become 0.7071, a turn of 90
    // degrees.
    return Normalised(tQuaternion{c.x, c.y, c.z, 1.0f + d});
}
// Spherical interpolation from a to b by t, the short way round.
tQuaternion Slerp(const tQuaternion& a, tQuaternion b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so flipping b picks the nearer of the
    // two without changing where the turn ends.
    if (d < 0.0f) {
        b = tQuaternion{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal rotations sin(theta) approaches zero and cannot be divided by. The linear
    // weights are close enough there, and the final normalising restores the unit length.
    if (d < 0.9995f) {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Normalised(tQuaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}
// Brings an angle into -PI to PI so that its absolute value is the size of the turn: 5.0 becomes
// 5.0 - 6.283 = -1.283.
float WrapAngle(float angle) {
    while (angle > PI) angle -= 2.0f * PI;
    while (angle < -PI) angle += 2.0f * PI;
    return angle;
}

const tQsTransform IDENTITY{};

// True when descendant lies below ancestor (parents are always below their children's index).
bool Descends(const cSkeleton& skeleton, int32_t descendant, int32_t ancestor) {
    // The walk starts at the parent, so a bone does not descend from itself. The descendant index
    // must already be in range.
    for (int32_t b = skeleton.mParentIndices[descendant]; b >= 0; b = skeleton.mParentIndices[b])
        if (b == ancestor) return true;
    return false;
}

tVector EndPoint(const cPose& pose, const tTwoJointsSetup& setup) {
    const tQsTransform& end = pose.GetBoneModelSpace(setup.mEndBone);
    return Add(end.translation, RotateVector(end.rotation, setup.mEndBoneOffset));
}

// Turns a bone in model space about its own origin, its descendants following.
void TurnBone(cPose& pose, int32_t bone, const tQuaternion& turn) {
    tQsTransform model = pose.GetBoneModelSpace(bone);
    // With the turn on the left it acts along model space axes, after the bone's own rotation. The
    // translation stays, which makes the bone's origin the pivot.
    model.rotation = Normalised(MultiplyQuaternions(turn, model.rotation));
    pose.SetBoneModelSpace(bone, model, cPose::ePropagate::PROPAGATE);
}

}  // namespace

tQuaternion MultiplyQuaternions(const tQuaternion& a, const tQuaternion& b) {
    return tQuaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Needs a unit quaternion. For a quarter turn about z and v = (1, 0, 0), t is (0, 1.414, 0), and
// the sum is (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
tVector RotateVector(const tQuaternion& q, const tVector& v) {
    const tVector u{q.x, q.y, q.z};
    const tVector t = Scale(Cross(u, v), 2.0f);
    return Add(Add(v, Scale(t, q.w)), Cross(u, t));
}

tQsTransform MultiplyTransforms(const tQsTransform& a, const tQsTransform& b) {
    return tQsTransform{Add(a.translation, RotateVector(a.rotation, b.translation)),
                        Normalised(MultiplyQuaternions(a.rotation, b.rotation)), b.scale};
}

tQsTransform InverseMultiplyTransforms(const tQsTransform& a, const tQsTransform& b) {
    const tQuaternion inverse = Conjugate(a.rotation);
    return tQsTransform{RotateVector(inverse, Sub(b.translation, a.translation)),
                        Normalised(MultiplyQuaternions(inverse, b.rotation)), b.scale};
}

// ---- Poses ----

cPose::cPose(const cSkeleton& skeleton) : mSkeleton(&skeleton) {
    const int32_t bones = skeleton.GetNumBones();
    mLocal.resize(bones);
    mModel.resize(bones);
    mMoved.resize(bones);
    SetToReferencePose();
}

void cPose::SetToReferencePose() {
    const int32_t bones = std::min(GetNumBones(), mSkeleton->mReferencePose.size());
    for (int32_t b = 0; b < bones; ++b) mLocal[b] = mSkeleton->mReferencePose[b];
    mSkeleton->LocalToModel(mLocal.data(), mModel.data());
}

const tQsTransform& cPose::GetBoneLocalSpace(int32_t bone) const {
    return bone >= 0 && bone < GetNumBones() ? mLocal[bone] : IDENTITY;
}

// For a valid bone the reference points into the pose, so a later setter changes what it reads.
const tQsTransform& cPose::GetBoneModelSpace(int32_t bone) const {
    return bone >= 0 && bone < GetNumBones() ? mModel[bone] : IDENTITY;
}

// The caller sets mModel[bone] first. One forward pass is enough because a parent's index is below
// its children's, so the parent's mark and model transform are final when a child is reached.
void cPose::UpdateDescendants(int32_t bone) {
    mMoved[bone] = 1;
    for (int32_t b = bone + 1; b < GetNumBones(); ++b) {
        const int32_t parent = mSkeleton->mParentIndices[b];
        mMoved[b] = parent >= 0 && mMoved[parent];
        if (mMoved[b]) mModel[b] = MultiplyTransforms(mModel[parent], mLocal[b]);
    }
}

void cPose::SetBoneLocalSpace(int32_t bone, const tQsTransform& local) {
    if (bone < 0 || bone >= GetNumBones()) return;
    mLocal[bone] = local;
    const int32_t parent = mSkeleton->mParentIndices[bone];
    mModel[bone] = parent < 0 ? local : MultiplyTransforms(mModel[parent], local);
    UpdateDescendants(bone);
}

void cPose::SetBoneModelSpace(int32_t bone, const tQsTransform& model, ePropagate propagate) {
    if (bone < 0 || bone >= GetNumBones()) return;
    const int32_t parent = mSkeleton->mParentIndices[bone];
    mModel[bone] = model;
    // The bone-relative transform is derived from the new model one, so both arrays go on
    // describing the same pose.
    mLocal[bone] = parent < 0 ? model : InverseMultiplyTransforms(mModel[parent], model);
    if (propagate == ePropagate::PROPAGATE) {
        UpdateDescendants(bone);
        return;
    }
    // Only direct children need new bone-relative transforms; deeper bones hang from parents that
    // have not moved.
    for (int32_t b = bone + 1; b < GetNumBones(); ++b)
        if (mSkeleton->mParentIndices[b] == bone) mLocal[b] = InverseMultiplyTransforms(model, mModel[b]);
}

void cPose::SetLocalPose(const tQsTransform* local) {
    for (int32_t b = 0; b < GetNumBones(); ++b) mLocal[b] = local[b];
    mSkeleton->LocalToModel(mLocal.data(), mModel.data());
}

// ---- The two-joint solver ----

bool SolveTwoJoints(const tTwoJointsSetup& setup, cPose& pose) {
    const cSkeleton& skeleton = pose.GetSkeleton();
    const int32_t bones = pose.GetNumBones();
    // Strictly rising indices, the first not negative and the last below the bone count, put all
    // three in range before Descends indexes with them.
    if (setup.mFirstJoint < 0 || setup.mEndBone >= bones || setup.mSecondJoint <= setup.mFirstJoint ||
        setup.mEndBone <= setup.mSecondJoint)
        return false;
    if (!Descends(skeleton, setup.mSecondJoint, setup.mFirstJoint) ||
        !Descends(skeleton, setup.mEndBone, setup.mSecondJoint))
        return false;

    const tVector first = pose.GetBoneModelSpace(setup.mFirstJoint).translation;
    const tQsTransform& second = pose.GetBoneModelSpace(setup.mSecondJoint);
    const tVector upper = Sub(second.translation, first);
    const tVector lower = Sub(EndPoint(pose, setup), second.translation);
    const float a = Length(upper);
    const float b = Length(lower);
    const float axisLength = Length(setup.mHingeAxis);
    if (a < TINY || b < TINY || axisLength < TINY) return false;

    // 1. The hinge: the lower limb turns about the hinge axis by phi; the cosine of the hinge angle is
    // then (K + p cos phi + q sin phi) / ab. Ask for the cosine that puts the end point at the target's
    // distance, held within the limits, and take the smaller turn that gives it.
    const tVector hinge = RotateVector(second.rotation, Scale(setup.mHingeAxis, 1.0f / axisLength));
    const tVector along = Scale(hinge, Dot(lower, hinge));
    const tVector across = Sub(lower, along);
    const float k = Dot(upper, along);
    const float p = Dot(upper, across);
    const float q = Dot(upper, Cross(hinge, across));
    // p cos phi + q sin phi equals m cos(phi - alpha), with alpha = atan2(q, p). If m is near
    // zero, turning about the hinge cannot change the angle, and the step is skipped.
    const float m = std::sqrt(p * p + q * q);
    const tVector toTarget = Sub(setup.mEndTarget, first);
    const float d = Length(toTarget);
    const float lowLimit = std::min(setup.mCosineMaxHingeAngle, setup.mCosineMinHingeAngle);
    const float highLimit = std::max(setup.mCosineMaxHingeAngle, setup.mCosineMinHingeAngle);
    // From d² = a² + b² + 2ab cos, as a straight limb has angle 0. With a = b = 1, a target at
    // distance 1 gives -0.5, a bend of 120 degrees; one at distance 2 gives 1, which the default
    // limit cuts to 0.96.
    const float wanted = std::clamp((d * d - a * a - b * b) / (2.0f * a * b), lowLimit, highLimit);
    if (m > TINY) {
        // The clamp keeps acos defined when no turn reaches the wanted cosine, and gives the
        // nearest one that can be had.
        const float x = std::clamp((wanted * a * b - k) / m, -1.0f, 1.0f);
        const float alpha = std::atan2(q, p);
        const float one = WrapAngle(alpha + std::acos(x));
        const float other = WrapAngle(alpha - std::acos(x));
        const float phi = std::fabs(one) <= std::fabs(other) ? one : other;
        TurnBone(pose, setup.mSecondJoint, AxisAngle(hinge, phi * setup.mSecondJointGain));
    }

    // 2. The swing: the first joint turns the end point onto the line towards the target.
    const tVector reach = Sub(EndPoint(pose, setup), first);
    const float reachLength = Length(reach);
    if (reachLength > TINY && d > TINY) {
        const tQuaternion swing = ShortestArc(Scale(reach, 1.0f / reachLength), Scale(toTarget, 1.0f / d));
        TurnBone(pose, setup.mFirstJoint, Slerp(tQuaternion{}, swing, setup.mFirstJointGain));
    }

    // 3. The end bone's rotation, where it is asked for.
    if (setup.mEnforceEndRotation) {
        // Read only now, because both earlier turns carried the end bone along.
        tQsTransform end = pose.GetBoneModelSpace(setup.mEndBone);
        end.rotation = Slerp(end.rotation, Normalised(setup.mEndTargetRotation), setup.mEndJointGain);
        pose.SetBoneModelSpace(setup.mEndBone, end, cPose::ePropagate::PROPAGATE);
    }
    return true;
}

}  // namespace physics
