// The limb IK's tables, target helpers and the chain-copying solve over the kit's two-joint solver.
#include "source/common/assets/gameactors/limbik.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/boneslots.h"
#include "platform/physics/pose.h"
#include "source/common/assets/gameactors/gameactor.h"

// Rows follow eLimb, because the solve uses one limb number to index both this table and the
// targets. The hinge axis is +z for arms and -z for legs, so elbows and knees fold in opposite
// directions.
const tLimbDefinition LIMB_TABLE[NUM_IK_LIMBS] = {
    {"LeftArm", BONE_LEFT_UPPERARM, BONE_LEFT_FOREARM, BONE_LEFT_HAND, BONE_LEFT_HAND_PROP, {0.0f, 0.0f, 1.0f},
     LOCATORTYPE_LEFT_HAND_HOLD_POSITION, 0xB41AFD7Bu},
    {"RightArm", BONE_RIGHT_UPPERARM, BONE_RIGHT_FOREARM, BONE_RIGHT_HAND, BONE_RIGHT_HAND_PROP, {0.0f, 0.0f, 1.0f},
     LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 0xEDFA66C0u},
    {"LeftLeg", BONE_LEFT_THIGH, BONE_LEFT_CALF, BONE_LEFT_FOOT, BONE_LEFT_TOE_NUB, {0.0f, 0.0f, -1.0f},
     LOCATORTYPE_LEFT_FOOT, 0xC0D851EAu},
    {"RightLeg", BONE_RIGHT_THIGH, BONE_RIGHT_CALF, BONE_RIGHT_FOOT, BONE_RIGHT_TOE_NUB, {0.0f, 0.0f, -1.0f},
     LOCATORTYPE_RIGHT_FOOT, 0xCF6AB151u},
};

// These are raw skeleton indices, unlike the bone slots of LIMB_TABLE. Bones 0 to 6 serve both
// sides. The ranges do not overlap, so no bone is listed twice, but the last one (45) is out of
// ascending order.
const tBoneChainRange IK_CHAINS[NUM_IK_CHAINS] = {
    {0, 6, true, true},    {7, 14, false, true},  {15, 22, true, false}, {39, 44, true, false},
    {92, 93, true, false}, {96, 97, false, true}, {45, 45, true, false},
};

namespace {

bool ChainNeeded(const tBoneChainRange& chain, bool arms, bool legs) {
    return (arms && chain.mArms) || (legs && chain.mLegs);
}

// A local matrix as a kit transform: translation, the lengths of the axis columns as the scale, and
// the rotation of the normalised axes.
physics::tQsTransform ToKit(const MATRIX44& m) {
    physics::tQsTransform out;
    out.translation = {m.m[3], m.m[7], m.m[11]};
    float scale[3];
    MATRIX44 rotation = m;
    for (int column = 0; column < 3; ++column) {
        const float length = std::sqrt(m.At(0, column) * m.At(0, column) + m.At(1, column) * m.At(1, column) +
                                       m.At(2, column) * m.At(2, column));
        // A collapsed axis gets scale 1, so the division below cannot blow up; the column then
        // stays as it was.
        scale[column] = length > 1e-12f ? length : 1.0f;
        for (int row = 0; row < 3; ++row) rotation.At(row, column) /= scale[column];
    }
    out.scale = {scale[0], scale[1], scale[2]};
    const QUAT q = rotation.ToQuat().GetNormalized();
    out.rotation = {q.x, q.y, q.z, q.w};
    return out;
}

MATRIX44 FromKit(const physics::tQsTransform& t) {
    return MATRIX44::FromScaleQuatTranslation(COORD3(t.scale.x, t.scale.y, t.scale.z),
                                              QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w),
                                              COORD3(t.translation.x, t.translation.y, t.translation.z));
}

// Compares bytes without tolerance, so even the smallest change by the solver counts as a
// difference.
bool SameTransform(const physics::tQsTransform& a, const physics::tQsTransform& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The rotation of a matrix whose axes may carry a scale.
QUAT RotationOf(const MATRIX44& m) {
    const physics::tQsTransform t = ToKit(m);
    return QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w);
}

}  // namespace

// A range shared by both sides counts once: arms alone give 7 + 8 + 6 + 2 + 1 = 24, legs alone 7 +
// 8 + 2 = 17, both 34 rather than 41. The sum is not cut to the size of a particular skeleton.
int32_t CountChainBones(bool arms, bool legs) {
    int32_t count = 0;
    for (const tBoneChainRange& chain : IK_CHAINS)
        if (ChainNeeded(chain, arms, legs)) count += chain.mLast - chain.mFirst + 1;
    return count;
}

bool IsLimbIKSkeletonKind(int32_t skeletonKind) {
    return skeletonKind == 0 || skeletonKind == 2 || skeletonKind == 6 || skeletonKind == 7;
}

int32_t SolvePostPoseLimbs(const physics::cSkeleton& skeleton, int32_t skeletonKind, MATRIX44* localMatrices,
                           int32_t numMatrices, const tLimbTarget (&targets)[NUM_IK_LIMBS],
                           const MATRIX44& worldToModel, bool arms, bool legs, bool wholePose) {
    const int32_t bones = std::min(numMatrices, skeleton.GetNumBones());
    if (localMatrices == nullptr || bones <= 0 || (!arms && !legs)) return 0;
    // The bones copied in, ascending, so that each parent is in place before its children.
    int32_t list[physics::MAX_SKELETON_BONES];
    int32_t count = 0;
    if (wholePose) {
        for (int32_t b = 0; b < bones && b < physics::MAX_SKELETON_BONES; ++b) list[count++] = b;
    } else {
        for (const tBoneChainRange& chain : IK_CHAINS) {
            if (!ChainNeeded(chain, arms, legs)) continue;
            // On a skeleton with fewer bones the range is cut short, which keeps every listed
            // index valid for localMatrices.
            for (int32_t b = chain.mFirst; b <= chain.mLast && b < bones; ++b) list[count++] = b;
        }
        // Needed because the table names bone 45 after 96 and 97.
        std::sort(list, list + count);
    }
    // Bones outside the copied chains keep their reference transforms; the kit builds model space once.
    physics::cPose pose(skeleton);
    // Serves twice: as the input of the pose, and after the solve as the baseline that shows which
    // bones changed. It must not be modified in between.
    physics::tQsTransform copied[physics::MAX_SKELETON_BONES];
    const int32_t kitBones = std::min(pose.GetNumBones(), physics::MAX_SKELETON_BONES);
    for (int32_t b = 0; b < kitBones; ++b) copied[b] = pose.GetBoneLocalSpace(b);
    for (int32_t i = 0; i < count; ++i) copied[list[i]] = ToKit(localMatrices[list[i]]);
    pose.SetLocalPose(copied);

    int32_t solved = 0;
    for (int32_t limb = 0; limb < NUM_IK_LIMBS; ++limb) {
        const tLimbTarget& target = targets[limb];
        if (!target.IsSet()) continue;
        const bool arm = limb == LIMB_LEFT_ARM || limb == LIMB_RIGHT_ARM;
        // A target whose side is off is skipped even when flagged, since the bones of that side
        // may not have been copied in.
        if ((arm && !arms) || (!arm && !legs)) continue;
        const tLimbDefinition& definition = LIMB_TABLE[limb];
        const int32_t upper = GetBoneSlotIndex(skeletonKind, definition.mUpper);
        const int32_t lower = GetBoneSlotIndex(skeletonKind, definition.mLower);
        const int32_t end = GetBoneSlotIndex(skeletonKind, definition.mEnd);
        // A skeleton that lacks one of the three joints loses only this limb; the others are still
        // solved.
        if (upper < 0 || lower < 0 || end < 0 || upper >= bones || lower >= bones || end >= bones) continue;
        physics::tTwoJointsSetup setup;
        setup.mFirstJoint = upper;
        setup.mSecondJoint = lower;
        setup.mEndBone = end;
        setup.mHingeAxis = {definition.mHingeAxis.x, definition.mHingeAxis.y, definition.mHingeAxis.z};
        // Cosine falls as the angle grows, so the largest angle has the smaller cosine: -0.9 is
        // about 154 degrees, 0.96 about 16 degrees.
        setup.mCosineMaxHingeAngle = IK_COS_MAX_HINGE;
        setup.mCosineMinHingeAngle = IK_COS_MIN_HINGE;
        // One weight drives all three joints, so a limb fades in or out as a whole.
        setup.mFirstJointGain = setup.mSecondJointGain = setup.mEndJointGain = target.mWeight;
        const COORD3 point = worldToModel.TransformPoint(target.mTarget.GetTranslation());
        setup.mEndTarget = {point.x, point.y, point.z};
        MATRIX44 modelTarget;
        MATRIX44::Multiply(worldToModel, target.mTarget, modelTarget);
        // Going through ToKit removes any scale in worldToModel or the target, which leaves a pure
        // rotation for the solver. It is filled in every time but enforced only with
        // FLAG_ROTATION.
        const physics::tQsTransform rotation = ToKit(modelTarget);
        setup.mEndTargetRotation = rotation.rotation;
        setup.mEnforceEndRotation = (target.mFlags & tLimbTarget::FLAG_ROTATION) != 0;
        if (target.mOffsetMode == tLimbTarget::OFFSET_TIP) {
            const int32_t tip = GetBoneSlotIndex(skeletonKind, definition.mTip);
            // The offset is the tip's position in the end bone's space, read from the pose before
            // this limb is bent. Without a usable tip bone the setup keeps its default offset.
            if (tip >= 0 && tip < bones)
                setup.mEndBoneOffset =
                    physics::InverseMultiplyTransforms(pose.GetBoneModelSpace(end), pose.GetBoneModelSpace(tip))
                        .translation;
        } else if (target.mOffsetMode == tLimbTarget::OFFSET_GIVEN) {
            setup.mEndBoneOffset = {target.mOffsetTranslation.x, target.mOffsetTranslation.y,
                                    target.mOffsetTranslation.z};
        }
        // All limbs are solved in the same pose, so a later limb starts from the result of the
        // earlier ones.
        if (physics::SolveTwoJoints(setup, pose)) ++solved;
    }

    for (int32_t i = 0; i < count; ++i) {
        const physics::tQsTransform& local = pose.GetBoneLocalSpace(list[i]);
        // Skipping untouched bones spares their matrices the rounding of a trip through scale and
        // quaternion.
        if (!SameTransform(local, copied[list[i]])) localMatrices[list[i]] = FromKit(local);
    }
    return solved;
}

bool StepInPlaceTargets(float phase, float heading, const COORD3& leftFoot, const COORD3& rightFoot,
                        tLimbTarget (&targets)[NUM_IK_LIMBS]) {
    constexpr float TWO_PI = 6.2831853f;
    constexpr float PI = 3.14159265f;
    // Written as a negated range test so that a NaN phase is rejected too.
    if (!(phase >= 1e-20f && phase < TWO_PI)) return false;
    // Heading 0 faces +z and a quarter turn faces +x.
    const COORD3 forward(std::sin(heading), 0.0f, std::cos(heading));
    const float s = std::sin(phase);
    const float lift = std::fabs(s);
    const float rightLift = phase < PI ? lift : 0.0f;
    const float leftLift = phase < PI ? 0.0f : lift;
    const float stride = IK_STEP_STRIDE_FEET * FEET_TO_METRES;
    const float raise = IK_STEP_LIFT_FEET * FEET_TO_METRES;
    tLimbTarget& right = targets[LIMB_RIGHT_LEG];
    right.mFlags |= tLimbTarget::FLAG_SOLVE;
    right.mOffsetMode = tLimbTarget::OFFSET_NONE;
    // The feet move in opposition. At phase pi/2, s is 1: the right foot goes about 0.015 m
    // forward and 0.053 m up, while the left slides 0.015 m back on the ground. At 3 pi/2 the
    // roles swap. Only the translation is set; the target's rotation and weight stay as the caller
    // left them.
    right.mTarget.SetTranslation(rightFoot + forward * (stride * s) + COORD3(0.0f, raise * rightLift, 0.0f));
    tLimbTarget& left = targets[LIMB_LEFT_LEG];
    left.mFlags |= tLimbTarget::FLAG_SOLVE;
    left.mOffsetMode = tLimbTarget::OFFSET_NONE;
    left.mTarget.SetTranslation(leftFoot - forward * (stride * s) + COORD3(0.0f, raise * leftLift, 0.0f));
    return true;
}

int32_t ClimbFootClampTargets(float ledgeHeight, const COORD3& leftFoot, const COORD3& rightFoot,
                              tLimbTarget (&targets)[NUM_IK_LIMBS]) {
    const float clamp = ledgeHeight + IK_CLIMB_CLAMP;
    int32_t placed = 0;
    const auto place = [&](int32_t limb, const COORD3& foot) {
        // With a ledge at 1.0 the limit is 1.09: a foot at 1.05 is raised to 1.18, while one at
        // 1.09 or higher leaves its target untouched, including flags set earlier.
        if (!(foot.y < clamp)) return;
        tLimbTarget& target = targets[limb];
        target.mFlags |= tLimbTarget::FLAG_SOLVE;
        target.mOffsetMode = tLimbTarget::OFFSET_NONE;
        target.mTarget.SetTranslation(COORD3(foot.x, clamp + IK_CLIMB_CLAMP, foot.z));
        ++placed;
    };
    place(LIMB_LEFT_LEG, leftFoot);
    place(LIMB_RIGHT_LEG, rightFoot);
    return placed;
}

// The height is measured along up as given, so up must have unit length for the offsets to keep
// their size. Offsets of 0.02, 0.03 and 0.05 lift the target by 0.1, or by 0.185 in the donut
// idle.
COORD3 GroundFootTarget(const COORD3& hit, const COORD3& up, const float (&footOffsets)[3], bool donutIdle) {
    float height = footOffsets[0] + footOffsets[1] + footOffsets[2];
    if (donutIdle) height += IK_DONUT_IDLE_EXTRA;
    return hit + up * height;
}

bool LegLeftOutWhileSteering(int32_t state, int32_t limb, float steering) {
    if (state != STATE_DONUT_STEERING) return false;
    // Steering of exactly zero leaves out the left leg, and an arm never matches.
    return limb == (steering > 0.0f ? LIMB_RIGHT_LEG : LIMB_LEFT_LEG);
}

void BlendLimbTarget(tLimbState& state, int32_t newMode, float dt, const MATRIX44& root, const MATRIX44& locator,
                     tLimbTarget& target) {
    if (newMode == state.mMode) {
        // At 2.0 per second a full blend takes half a second; a step of 0.1 s adds 0.2.
        state.mWeight = std::min(state.mWeight + IK_BLEND_RATE * dt, 1.0f);
    } else {
        state.mMode = newMode;
        // The start pose is frozen here, so mCurrent must already hold the end bone's last pose
        // relative to the root. It is only read in this function.
        state.mBlendFrom = state.mCurrent;
        state.mWeight = 0.0f;
    }
    target.mFlags |= tLimbTarget::FLAG_SOLVE;
    const MATRIX44 from = MATRIX44::FromTransform(state.mBlendFrom);
    if (newMode != 0) {
        // Blending relative to the root lets the limb follow the actor as it moves or turns. The
        // copy is needed because Invert works in place.
        MATRIX44 inverseRoot = root;
        inverseRoot.Invert();
        MATRIX44 relative;
        MATRIX44::Multiply(inverseRoot, locator, relative);
        TRANSFORM to(relative.GetTranslation(), RotationOf(relative));
        TRANSFORM blended;
        blended.Interpolate(state.mBlendFrom, to, state.mWeight);
        MATRIX44::Multiply(root, MATRIX44::FromTransform(blended), target.mTarget);
        target.mWeight = 1.0f;
    } else {
        MATRIX44::Multiply(root, from, target.mTarget);
        // Mode 0 holds the old pose and fades the solve out: 0.2 s of blending brings the state to
        // 0.4 and the target's weight to 0.6.
        target.mWeight = std::clamp(1.0f - state.mWeight, 0.0f, 1.0f);
    }
}
