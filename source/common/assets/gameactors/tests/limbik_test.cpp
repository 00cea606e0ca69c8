// The limb IK on the sample character: the chain-copying solve reaches its targets within the hinge
// limits and leaves what it does not solve alone; the target helpers' stepping, steering, ground and
// blend rules; and the human actor's post-pose step through its render pose.
#include "source/common/assets/gameactors/limbik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/systemlib/common/bigfile.h"
#include "platform/physics/ragdoll.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/core/config.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float FT = FEET_TO_METRES;

// The sample character of skeleton kind 0 (the full-body rig), loaded once.
struct tSampleCharacter {
    // LoadModelResource is told that the caller keeps the memory, so these bytes live beside the
    // model for as long as it does, while the archive that points at them is only a local.
    renderdata::tBytes mImage;
    cModel mModel;
    bool mLoaded = false;
};
// The lambda runs on the first call only, and its result is never freed, so the returned pointer
// stays valid for the whole run and is shared between tests. A failed step returns the object with
// mLoaded still false. Each later call then gives null too, without another try, which is why
// callers assert on the pointer first.
const cModel* SampleSkeleton() {
    static tSampleCharacter* sample = [] {
        auto* s = new tSampleCharacter;
        renderdata::tModelFile rigs[renderdata::NUM_SAMPLE_CHARACTER_PARTS];
        if (!renderdata::SampleCharacterRigs(0, rigs)) return s;
        if (!renderdata::MakeModelImage(rigs[renderdata::SAMPLE_PART_FULL_BODY], &s->mImage)) return s;
        cBigFile archive;
        if (!archive.SetBuffer("skeleton.big", s->mImage.data(), s->mImage.size(), false, false)) return s;
        s->mLoaded = LoadModelResource(s->mModel, archive, MAP_RENDER, nullptr, 0, nullptr,
                                       modelarchive::LOAD_CALLER_KEEPS_MEMORY);
        return s;
    }();
    return sample->mLoaded ? &sample->mModel : nullptr;
}

// The kit skeleton and the bind pose's local matrices of a model, as the actor keeps them.
struct tPose {
    physics::cSkeleton mSkeleton;
    std::vector<MATRIX44> mLocal;
    std::vector<int32_t> mParent;
};
// Takes the first `bones` nodes, so the count must not exceed the model's nodes: GetNode's result
// is used unchecked. A smaller count gives a deliberately cut-off skeleton, as the fifty-bone test
// needs. The kit skeleton receives parents and bind translations here, while the bind rotations go
// only into the local matrices.
tPose BindPose(const cModel& model, int32_t bones) {
    tPose pose;
    pose.mSkeleton.SetNumBones(bones);
    for (int32_t i = 0; i < bones; ++i) {
        const tModelNode* node = model.GetNode(i);
        pose.mParent.push_back(node->mParent);
        pose.mSkeleton.mParentIndices[i] = static_cast<int16_t>(node->mParent);
        pose.mSkeleton.mReferencePose[i].translation = {node->mBindTranslation.x, node->mBindTranslation.y,
                                                        node->mBindTranslation.z};
        pose.mLocal.push_back(MATRIX44::FromQuatTranslation(node->mBindRotation, node->mBindTranslation));
    }
    return pose;
}
// Walks from the bone up to the root and puts each parent's local matrix in front of what is
// gathered so far. For a bone 2 under 1 under 0 the product is local 0, local 1, local 2. A
// negative parent ends the walk, and a negative bone skips it and gives the default matrix, which
// has to be the identity for the product to hold.
MATRIX44 ModelMatrix(const tPose& pose, int32_t bone) {
    MATRIX44 m;
    for (int32_t b = bone; b >= 0; b = pose.mParent[b]) {
        MATRIX44 next;
        // The product goes into a separate matrix so that m is not overwritten while it is still
        // an input.
        MATRIX44::Multiply(pose.mLocal[b], m, next);
        m = next;
    }
    return m;
}
// The slot is looked up for skeleton kind 0, so this fits only poses made from the sample rig.
COORD3 BonePosition(const tPose& pose, int32_t slot) { return ModelMatrix(pose, GetBoneSlotIndex(0, slot)).GetTranslation(); }

// Asks for position alone: FLAG_ROTATION is not set, so the matrix's rotation is not enforced, and
// OFFSET_NONE aims the end bone itself at the point. Tests that want the tip or a rotation change
// those fields afterwards.
tLimbTarget PositionTarget(const COORD3& point) {
    tLimbTarget target;
    target.mFlags = tLimbTarget::FLAG_SOLVE;
    target.mOffsetMode = tLimbTarget::OFFSET_NONE;
    target.mTarget.SetTranslation(point);
    return target;
}

// The cosine of the hinge angle (0 straight) between a limb's upper and lower halves.
float HingeCosine(const tPose& pose, int32_t limb) {
    const COORD3 a = BonePosition(pose, LIMB_TABLE[limb].mUpper);
    const COORD3 b = BonePosition(pose, LIMB_TABLE[limb].mLower);
    const COORD3 c = BonePosition(pose, LIMB_TABLE[limb].mEnd);
    COORD3 upper = b - a, lower = c - b;
    upper.Normalize();
    lower.Normalize();
    return upper.x * lower.x + upper.y * lower.y + upper.z * lower.z;
}

// The two single-flag counts add up to 41 but both flags together give 34, so seven bones belong
// to both sets and must be counted once.
TEST(LimbIKTables, ChainsCopyAtMostThirtyFourBonesAndOnlyTheHumanoidKindsRun) {
    EXPECT_EQ(CountChainBones(true, true), 34);
    EXPECT_EQ(CountChainBones(true, false), 24);
    EXPECT_EQ(CountChainBones(false, true), 17);
    for (int32_t kind : {0, 2, 6, 7}) EXPECT_TRUE(IsLimbIKSkeletonKind(kind)) << kind;
    for (int32_t kind : {-1, 1, 3, 8, 9}) EXPECT_FALSE(IsLimbIKSkeletonKind(kind)) << kind;
    EXPECT_EQ(LIMB_TABLE[LIMB_LEFT_ARM].mEventHash, 0xB41AFD7Bu);
    EXPECT_EQ(LIMB_TABLE[LIMB_RIGHT_LEG].mLocator, 41);
}

TEST(LimbIKSolve, EachLimbReachesAReachableTargetAndTheRestStaysBitForBit) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    const int32_t bones = model->GetNumNodes();
    // The chains use bone indices up to 97, so a rig with fewer than 98 nodes would have them
    // clipped and the cases below would not test the whole solve.
    ASSERT_GE(bones, 98);
    struct {
        int32_t mLimb;
        COORD3 mShift;  // from the end bone's bind position
    } cases[] = {
        {LIMB_LEFT_ARM, {-0.15f, -0.2f, 0.1f}},
        {LIMB_RIGHT_ARM, {0.15f, -0.25f, 0.05f}},
        {LIMB_LEFT_LEG, {0.0f, 0.2f, 0.15f}},
        {LIMB_RIGHT_LEG, {0.05f, 0.25f, 0.1f}},
    };
    for (const auto& c : cases) {
        tPose pose = BindPose(*model, bones);
        const std::vector<MATRIX44> before = pose.mLocal;
        const COORD3 goal = BonePosition(pose, LIMB_TABLE[c.mLimb].mEnd) + c.mShift;
        tLimbTarget targets[NUM_IK_LIMBS];
        targets[c.mLimb] = PositionTarget(goal);
        // Relies on both arms coming before the legs in the limb numbering. Only the pair that
        // holds the tested limb is switched on in the solve.
        const bool arm = c.mLimb <= LIMB_RIGHT_ARM;
        // The goal was measured in model space, so the world-to-model matrix is the default one.
        // The result is the number of limbs solved, and the other three targets are unflagged, so
        // it must be 1.
        ASSERT_EQ(SolvePostPoseLimbs(pose.mSkeleton, 0, pose.mLocal.data(), bones, targets, MATRIX44{}, arm, !arm), 1);
        const COORD3 reached = BonePosition(pose, LIMB_TABLE[c.mLimb].mEnd);
        EXPECT_NEAR((reached - goal).Length(), 0.0f, 2e-3f) << LIMB_TABLE[c.mLimb].mName;
        // Only the limb's upper and lower joints turn.
        for (int32_t b = 0; b < bones; ++b) {
            const bool joint = b == GetBoneSlotIndex(0, LIMB_TABLE[c.mLimb].mUpper) ||
                               b == GetBoneSlotIndex(0, LIMB_TABLE[c.mLimb].mLower);
            if (!joint) {
                // Compared with no tolerance, so even the rounding of a matrix taken apart and
                // rebuilt would show. The end bone is among those checked: without a rotation
                // request its local matrix is kept and it simply turns along with its parent.
                EXPECT_TRUE(pose.mLocal[b].Equals(before[b])) << LIMB_TABLE[c.mLimb].mName << " bone " << b;
            }
        }
    }
}

TEST(LimbIKSolve, TargetsComeIntoModelSpaceAndTheTipOffsetPutsTheTipThere) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    const int32_t bones = model->GetNumNodes();
    tPose pose = BindPose(*model, bones);
    const COORD3 goal = BonePosition(pose, BONE_RIGHT_HAND) + COORD3(0.1f, -0.2f, 0.1f);
    // The actor stands at (5, 0, -3): the target is given in the world.
    const MATRIX44 modelToWorld = MATRIX44::MakeTranslation(COORD3(5.0f, 0.0f, -3.0f));
    // The solver works on model-space matrices, so it needs the inverse of the actor's placement.
    // A model-space goal (x, y, z) is handed over as (x + 5, y, z - 3), and the inverse brings it
    // back to (x, y, z).
    MATRIX44 worldToModel = modelToWorld;
    worldToModel.Invert();
    tLimbTarget targets[NUM_IK_LIMBS];
    targets[LIMB_RIGHT_ARM] = PositionTarget(goal + COORD3(5.0f, 0.0f, -3.0f));
    // With this mode the hand's prop bone, not the hand, has to land on the point, so the check
    // below measures that bone. It compares with the model-space goal because the solved pose
    // stays in model space.
    targets[LIMB_RIGHT_ARM].mOffsetMode = tLimbTarget::OFFSET_TIP;
    ASSERT_EQ(SolvePostPoseLimbs(pose.mSkeleton, 0, pose.mLocal.data(), bones, targets, worldToModel, true, false), 1);
    EXPECT_NEAR((BonePosition(pose, BONE_RIGHT_HAND_PROP) - goal).Length(), 0.0f, 2e-3f);
}

TEST(LimbIKSolve, TheHingeStaysWithinItsLimitsAndTheRotationIsEnforcedOnlyWhenFlagged) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    const int32_t bones = model->GetNumNodes();
    {
        // Out of reach: the elbow stops at the straightest angle allowed.
        tPose pose = BindPose(*model, bones);
        tLimbTarget targets[NUM_IK_LIMBS];
        // Three units straight below the shoulder, which is beyond the arm's length. The hand
        // cannot arrive, so the test looks at the hinge angle and not at the distance to the
        // target.
        targets[LIMB_LEFT_ARM] = PositionTarget(BonePosition(pose, BONE_LEFT_UPPERARM) + COORD3(0.0f, -3.0f, 0.0f));
        SolvePostPoseLimbs(pose.mSkeleton, 0, pose.mLocal.data(), bones, targets, MATRIX44{}, true, false);
        EXPECT_NEAR(HingeCosine(pose, LIMB_LEFT_ARM), IK_COS_MIN_HINGE, 2e-3f);
    }
    {
        // At the shoulder: the elbow bends no further than the most bent angle allowed.
        tPose pose = BindPose(*model, bones);
        tLimbTarget targets[NUM_IK_LIMBS];
        targets[LIMB_LEFT_ARM] = PositionTarget(BonePosition(pose, BONE_LEFT_UPPERARM));
        SolvePostPoseLimbs(pose.mSkeleton, 0, pose.mLocal.data(), bones, targets, MATRIX44{}, true, false);
        // A one-sided check: a smaller cosine means a sharper bend, so the value may lie anywhere
        // above the limit. The small allowance covers rounding in the rebuilt positions.
        EXPECT_GE(HingeCosine(pose, LIMB_LEFT_ARM), IK_COS_MAX_HINGE - 2e-3f);
    }
    const QUAT wanted = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.2f, true);
    for (bool enforce : {false, true}) {
        tPose pose = BindPose(*model, bones);
        tLimbTarget targets[NUM_IK_LIMBS];
        targets[LIMB_LEFT_ARM] = PositionTarget(BonePosition(pose, BONE_LEFT_HAND) + COORD3(-0.1f, -0.2f, 0.1f));
        // The point is read out first because the next line replaces the whole matrix to bring in
        // the wanted rotation.
        const COORD3 point = targets[LIMB_LEFT_ARM].mTarget.GetTranslation();
        targets[LIMB_LEFT_ARM].mTarget = MATRIX44::FromQuatTranslation(wanted, point);
        if (enforce) targets[LIMB_LEFT_ARM].mFlags |= tLimbTarget::FLAG_ROTATION;
        SolvePostPoseLimbs(pose.mSkeleton, 0, pose.mLocal.data(), bones, targets, MATRIX44{}, true, false);
        const QUAT hand = ModelMatrix(pose, GetBoneSlotIndex(0, BONE_LEFT_HAND)).ToQuat().GetNormalized();
        // A quaternion and its negative are the same rotation, hence the absolute value. A dot
        // product of 0.9999 allows about 1.6 degrees of error. Comparing the outcome with the flag
        // tests both directions: the hand matches when asked to, and must not match by chance when
        // it is not.
        EXPECT_EQ(std::fabs(hand.Dot(wanted)) > 0.9999f, enforce);
        // Holds in both rounds, so enforcing the rotation must not move the hand off its point.
        EXPECT_NEAR((BonePosition(pose, BONE_LEFT_HAND) - point).Length(), 0.0f, 2e-3f);
    }
}

TEST(LimbIKSolve, ASkeletonSmallerThanTheChainsIsClippedAndNothingIsFlaggedNothingMoves) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    // Fifty bones: chains 92..97 lie past the matrices and are never read or written.
    tPose pose = BindPose(*model, 50);
    std::vector<MATRIX44> guarded = pose.mLocal;
    guarded.resize(50);
    tLimbTarget targets[NUM_IK_LIMBS];
    targets[LIMB_LEFT_ARM] = PositionTarget(BonePosition(pose, BONE_LEFT_HAND) + COORD3(0.0f, -0.2f, 0.1f));
    targets[LIMB_LEFT_ARM].mOffsetMode = tLimbTarget::OFFSET_TIP;
    // Arms and legs are both switched on, so the chains of all four limbs come into play against
    // only fifty matrices, yet one limb is flagged and one solve is counted.
    EXPECT_EQ(SolvePostPoseLimbs(pose.mSkeleton, 0, guarded.data(), 50, targets, MATRIX44{}, true, true), 1);
    tPose still = BindPose(*model, model->GetNumNodes());
    const std::vector<MATRIX44> before = still.mLocal;
    // Default targets carry no solve flag. The call must report 0 and leave the matrices exactly
    // as they were, even with both pairs switched on.
    tLimbTarget none[NUM_IK_LIMBS];
    EXPECT_EQ(SolvePostPoseLimbs(still.mSkeleton, 0, still.mLocal.data(), model->GetNumNodes(), none, MATRIX44{},
                                 true, true),
              0);
    for (size_t b = 0; b < before.size(); ++b) EXPECT_TRUE(still.mLocal[b].Equals(before[b])) << b;
}

TEST(LimbIKTargets, SteppingInPlaceLiftsOneFootAndStridesForward) {
    const COORD3 left(0.1f, 0.0f, 0.0f), right(-0.1f, 0.0f, 0.0f);
    struct {
        float mPhase;
        bool mActive;
        float mRightLift, mLeftLift, mRightForward, mLeftForward;
    } cases[] = {
        {PI / 2.0f, true, 0.175f * FT, 0.0f, 0.05f * FT, -0.05f * FT},
        {3.0f * PI / 2.0f, true, 0.0f, 0.175f * FT, -0.05f * FT, 0.05f * FT},
        {0.0f, false, 0, 0, 0, 0},
        {2.0f * PI, false, 0, 0, 0, 0},
        {1e-21f, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Fresh targets for each case, so that one set by an earlier phase cannot pass for a
        // result of this one.
        tLimbTarget targets[NUM_IK_LIMBS];
        // Heading 0 faces +z.
        EXPECT_EQ(StepInPlaceTargets(c.mPhase, 0.0f, left, right, targets), c.mActive) << c.mPhase;
        EXPECT_EQ(targets[LIMB_RIGHT_LEG].IsSet(), c.mActive);
        if (!c.mActive) continue;
        // Both feet start at y = 0 and z = 0, so the target's y is the lift itself and its z the
        // stride.
        const COORD3 r = targets[LIMB_RIGHT_LEG].mTarget.GetTranslation();
        const COORD3 l = targets[LIMB_LEFT_LEG].mTarget.GetTranslation();
        EXPECT_NEAR(r.y, c.mRightLift, 1e-5f);
        EXPECT_NEAR(l.y, c.mLeftLift, 1e-5f);
        EXPECT_NEAR(r.z, c.mRightForward, 1e-5f);
        EXPECT_NEAR(l.z, c.mLeftForward, 1e-5f);
        EXPECT_EQ(targets[LIMB_LEFT_LEG].mOffsetMode, tLimbTarget::OFFSET_NONE);
    }
}

TEST(LimbIKTargets, SteeringGroundAndClimbingRules) {
    struct {
        int32_t mState, mLimb;
        float mSteering;
        bool mLeftOut;
    } steering[] = {
        {125, LIMB_RIGHT_LEG, 0.5f, true}, {125, LIMB_LEFT_LEG, 0.5f, false}, {125, LIMB_LEFT_LEG, 0.0f, true},
        {125, LIMB_LEFT_LEG, -0.3f, true}, {125, LIMB_RIGHT_LEG, -0.3f, false}, {130, LIMB_RIGHT_LEG, 0.5f, false},
    };
    for (const auto& c : steering)
        EXPECT_EQ(LegLeftOutWhileSteering(c.mState, c.mLimb, c.mSteering), c.mLeftOut) << c.mState << " " << c.mLimb;

    const float offsets[3] = {0.001f, 0.1106f, 0.014f};
    // The three offsets add up to 0.1256 and are applied along the ground normal, here straight
    // up, giving y = 2.1256. The flag in the next call adds another 0.085, giving 2.2106.
    EXPECT_NEAR(GroundFootTarget(COORD3(1, 2, 3), COORD3(0, 1, 0), offsets, false).y, 2.0f + 0.1256f, 1e-5f);
    EXPECT_NEAR(GroundFootTarget(COORD3(1, 2, 3), COORD3(0, 1, 0), offsets, true).y, 2.0f + 0.1256f + 0.085f, 1e-5f);

    tLimbTarget targets[NUM_IK_LIMBS];
    // With the ledge at 1.0 a foot at 1.1 is left alone although it is below 1.18, the height a
    // clamped foot is raised to. The height that triggers the clamp is therefore lower than the
    // height it sets: 1.05 triggers it, 1.1 does not.
    EXPECT_EQ(ClimbFootClampTargets(1.0f, COORD3(0, 1.2f, 0), COORD3(0, 1.1f, 0), targets), 0);
    EXPECT_FALSE(targets[LIMB_LEFT_LEG].IsSet() || targets[LIMB_RIGHT_LEG].IsSet());
    EXPECT_EQ(ClimbFootClampTargets(1.0f, COORD3(0.3f, 1.05f, 0.2f), COORD3(0, 1.2f, 0), targets), 1);
    EXPECT_TRUE(targets[LIMB_LEFT_LEG].IsSet());
    EXPECT_NEAR(targets[LIMB_LEFT_LEG].mTarget.GetTranslation().y, 1.18f, 1e-5f);
    // The clamp changes the height only, so the foot keeps its sideways place.
    EXPECT_NEAR(targets[LIMB_LEFT_LEG].mTarget.GetTranslation().x, 0.3f, 1e-6f);
}

TEST(LimbIKTargets, AModeFlipFromOneToZeroFadesOutOverHalfASecond) {
    tLimbState state;
    state.mMode = 1;
    state.mWeight = 1.0f;
    // Held relative to the root: with the root at x = 10 this pose stands at x = 10.2 in the
    // world, while the locator is at 10.5.
    state.mCurrent = TRANSFORM(COORD3(0.2f, 1.0f, 0.0f), QUAT{});
    const MATRIX44 root = MATRIX44::MakeTranslation(COORD3(10.0f, 0.0f, 0.0f));
    const MATRIX44 locator = MATRIX44::MakeTranslation(COORD3(10.5f, 1.0f, 0.0f));
    struct {
        float mDt, mWeight;
    } steps[] = {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.25f, 0.0f}, {0.25f, 0.0f}};
    for (const auto& step : steps) {
        tLimbTarget target;
        BlendLimbTarget(state, 0, step.mDt, root, locator, target);
        // A target faded down to weight 0 still counts as set.
        EXPECT_TRUE(target.IsSet());
        EXPECT_NEAR(target.mWeight, step.mWeight, 1e-5f);
        // Mode 0 holds the end bone where the last pose had it.
        EXPECT_NEAR(target.mTarget.GetTranslation().x, 10.2f, 1e-5f);
    }
    // Back to mode 1: the target starts at the last pose and moves onto the locator as the blend grows.
    tLimbTarget target;
    // The call that changes the mode still gives x = 10.2 although it passes 0.1 s, so the limb
    // does not jump. The five calls after it add up to the half second that carries the target the
    // remaining 0.3 to the locator.
    BlendLimbTarget(state, 1, 0.1f, root, locator, target);
    EXPECT_NEAR(target.mTarget.GetTranslation().x, 10.2f, 1e-5f);
    for (int i = 0; i < 5; ++i) BlendLimbTarget(state, 1, 0.1f, root, locator, target);
    EXPECT_NEAR(target.mTarget.GetTranslation().x, 10.5f, 1e-5f);
    EXPECT_EQ(target.mWeight, 1.0f);
}

// ---- The human actor's post-pose step ----

class cIKActor : public cHumanActor {
public:
    explicit cIKActor(int32_t bones) : cHumanActor(nullptr, BUILD_KIND_NPC, bones, 48, 2, 32, 28, false) {}
    cNPCItem* GetCharacterDefinition() const override { return mDefinition; }
    bool HasNPCStatusInfo() const override { return mDefinition != nullptr; }
    void Bind(const cModel* skeleton, int32_t kind) {
        const cModel* rigs[NUM_RIGS] = {skeleton, nullptr, nullptr, nullptr, nullptr};
        BindModels(kind, rigs);
        SetInactive(false);
        // Comes last so that the captured state includes the bound models and the active flag.
        // Tests that change scale or position afterwards capture again before reading the root
        // matrix.
        CaptureRenderState();
    }
    // Not owned: whoever sets it keeps the definition alive for as long as the actor uses it.
    cNPCItem* mDefinition = nullptr;
};

TEST(PostPoseIK, TheRenderPoseBendsAPartnersHandOnlyOnHumanoidKinds) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    for (int32_t kind : {0, 9}) {
        cIKActor actor(model->GetNumNodes()), partner(model->GetNumNodes());
        actor.Bind(model, kind);
        // True for kind 9 as well: this only says that the skeleton fits the actor. Whether the
        // solve runs for the kind is decided separately, which the last branch checks.
        ASSERT_TRUE(actor.HasLimbIKSkeleton());
        const MATRIX44 world = MATRIX44::MakeTranslation(COORD3(2.0f, 0.0f, 1.0f));
        actor.RenderPose(nullptr, world);
        // The record's default end point is the tip: the hand's prop bone reaches the target.
        const int32_t hand = GetBoneSlotIndex(0, BONE_RIGHT_HAND_PROP);
        const COORD3 rest = actor.GetPoseBuffer()->GetMatrices()[hand].GetTranslation();
        EXPECT_EQ(actor.mLastIKSolves, 0);
        // Nothing flagged: the pose is the same as without the IK.
        std::vector<MATRIX44> unbent(actor.GetPoseBuffer()->GetMatrices(),
                                     actor.GetPoseBuffer()->GetMatrices() + actor.GetPoseBuffer()->GetNumBones());
        tLimbIKInputs& inputs = actor.GetStatusInfo().mLimbIK;
        inputs.mHandTargetSelector = tLimbIKInputs::RIGHT_HAND_TARGET;
        // Built from a position read out of the pose buffer, so the target and the reached
        // position are in the same space and can be compared directly.
        inputs.mHandTarget = rest + COORD3(0.1f, -0.25f, 0.1f);
        inputs.mHandTargetWeight = 1.0f;
        actor.GetStatusInfo().mPartner = tActorHandle::Of(&partner);
        actor.RenderPose(nullptr, world);
        const COORD3 reached = actor.GetPoseBuffer()->GetMatrices()[hand].GetTranslation();
        if (kind == 0) {
            EXPECT_EQ(actor.mLastIKSolves, 1);
            EXPECT_NEAR((reached - inputs.mHandTarget).Length(), 0.0f, 2e-3f);
        } else {
            EXPECT_EQ(actor.mLastIKSolves, 0);
            for (size_t b = 0; b < unbent.size(); ++b)
                EXPECT_TRUE(actor.GetPoseBuffer()->GetMatrices()[b].Equals(unbent[b])) << b;
        }
    }
}

TEST(PostPoseIK, ASkeletonModelLargerThanTheActorIsRefusedForTheIK) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    // One bone fewer than the skeleton has. The kind is 0, which the solve accepts, so the size
    // alone causes the refusal, and the same kind of hand request that works in the test above
    // ends with no solve.
    cIKActor actor(model->GetNumNodes() - 1);
    actor.Bind(model, 0);
    EXPECT_FALSE(actor.HasLimbIKSkeleton());
    cIKActor partner(model->GetNumNodes());
    tLimbIKInputs& inputs = actor.GetStatusInfo().mLimbIK;
    inputs.mHandTargetSelector = tLimbIKInputs::RIGHT_HAND_TARGET;
    inputs.mHandTargetWeight = 1.0f;
    actor.GetStatusInfo().mPartner = tActorHandle::Of(&partner);
    actor.RenderPose(nullptr, MATRIX44{});
    EXPECT_EQ(actor.mLastIKSolves, 0);
}

}  // namespace

// ---- Shoulder heading, sight and the root matrix ----

namespace {

// The sight setting as a test wants it, put back after.
struct tAwareness {
    bool mSaved = gConfig.use_homogeneous_survivor_awareness;
    explicit tAwareness(bool on) { gConfig.use_homogeneous_survivor_awareness = on; }
    ~tAwareness() { gConfig.use_homogeneous_survivor_awareness = mSaved; }
};

// The definition is declared before the actor, so it is built first and destroyed last, and the
// actor's pointer to it stays valid throughout. That pointer leads into this same object, so a
// survivor must not be copied or moved.
struct tSurvivor {
    cNPCItem mDefinition;
    cIKActor mActor;
    explicit tSurvivor(const cModel& model) : mActor(model.GetNumNodes()) {
        mDefinition.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        mActor.mDefinition = &mDefinition;
        mActor.mRole = ROLE_NPC;
        mActor.Bind(&model, 0);
    }
};

TEST(ActorSight, TheShoulderHeadingIsReadOnceAnUpdateAndFacesAlongTheChest) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    tSurvivor survivor(*model);
    cIKActor& actor = survivor.mActor;
    COORD3 heading = actor.GetHeadingVector();
    // Left clavicle at +x, right at -x: the chest faces +z.
    EXPECT_NEAR(heading.x, 0.0f, 1e-5f);
    EXPECT_GT(heading.z, 0.0f);
    // The cache holds until the next update clears it.
    actor.SetHeading(PI / 2.0f);
    // The actor has turned a quarter, yet the vector must be exactly the old one. Clearing the
    // flag by hand then does what an update would do, and the freshly read heading points along
    // +x.
    EXPECT_TRUE(actor.GetHeadingVector() == heading);
    actor.mHeadingCacheValid = false;
    heading = actor.GetHeadingVector();
    EXPECT_GT(heading.x, 0.0f);
    EXPECT_NEAR(heading.z, 0.0f, 1e-4f);
}

TEST(ActorSight, NearAlwaysFarNeverAndBetweenWithinHalfTheViewAngle) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    tSurvivor survivor(*model);
    // With the setting off the definition's own sight values are ignored and the defaults apply.
    const tAwareness awareness(false);
    // Faces +z from the origin; the defaults are 90 degrees, far 10 and near 4.
    struct {
        COORD3 mPoint;
        bool mSeen;
    } cases[] = {
        {{0.0f, 0.0f, -3.9f}, true},   // behind, inside near
        {{0.0f, 0.0f, -5.0f}, false},  // behind, between
        {{0.0f, 0.0f, 9.9f}, true},    // ahead, between
        {{0.0f, 0.0f, 10.0f}, false},  // at far
        {{4.0f, 0.0f, 4.5f}, true},    // 41.6 degrees off
        {{5.0f, 0.0f, 4.5f}, false},   // 48 degrees off
    };
    for (const auto& c : cases)
        EXPECT_EQ(survivor.mActor.CanSeePoint(c.mPoint, false), c.mSeen) << c.mPoint.x << " " << c.mPoint.z;
    // Through the survivors' world seam, and never for an actor that is not a survivor.
    EXPECT_TRUE(SurvivorSeesPoint(&survivor.mActor, COORD3(0.0f, 0.0f, 2.0f)));
    cIKActor other(model->GetNumNodes());
    other.Bind(model, 0);
    EXPECT_FALSE(other.CanSeePoint(COORD3(0.0f, 0.0f, 1.0f), false));
    EXPECT_FALSE(SurvivorSeesPoint(nullptr, COORD3(0.0f, 0.0f, 1.0f)));
}

TEST(ActorSight, DefinitionValuesApplyOnlyWithTheSettingAndComeFromParentsThroughCycles) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    tSurvivor survivor(*model);
    survivor.mDefinition.mSightNearRadius = 1.0f;
    survivor.mDefinition.mSightFarRadius = 20.0f;
    float angle = 0.0f, far = 0.0f, near = 0.0f;
    {
        const tAwareness off(false);
        survivor.mActor.GetSightValues(angle, far, near);
    }
    EXPECT_EQ(angle, 90.0f);
    EXPECT_EQ(far, 10.0f);
    EXPECT_EQ(near, 4.0f);
    const tAwareness on(true);
    survivor.mActor.GetSightValues(angle, far, near);
    // No definition in the chain has an angle: it stays 0.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(far, 20.0f);
    EXPECT_EQ(near, 1.0f);
    // The point is straight ahead and 15 lies between near 1 and far 20, so only the angle can
    // reject it: a view angle of 0 sees nothing there.
    EXPECT_FALSE(survivor.mActor.CanSeePoint(COORD3(0.0f, 0.0f, 15.0f), false));
}

// A survivor's feet through its render pose: stepping in place lifts the right foot, climbing puts
// both feet on the ledge.
TEST(PostPoseIK, ASurvivorsStepAndClimbMoveItsFeetInTheRenderPose) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    const int32_t left = GetBoneSlotIndex(0, BONE_LEFT_FOOT), right = GetBoneSlotIndex(0, BONE_RIGHT_FOOT);
    struct {
        int32_t mState;
        float mPhase, mLedge;
        // The rise of each foot over its rest height. A negative value is no distance but marks
        // the climbing case, which is checked against the ledge height instead.
        float mLeftRise, mRightRise;
    } cases[] = {
        {62, PI / 2.0f, 0.0f, 0.0f, 0.175f * FT},  // stepping: the right foot lifts
        {661, 0.0f, 0.3f, -1.0f, -1.0f},           // climbing: both feet onto the ledge (see below)
        {62, 0.0f, 0.0f, 0.0f, 0.0f},              // neither: the feet stay
    };
    for (const auto& c : cases) {
        tSurvivor survivor(*model);
        cIKActor& actor = survivor.mActor;
        PutInAnimState(actor, c.mState);
        actor.GetStatusInfo().mLimbIK.mStepPhase = c.mPhase;
        actor.GetStatusInfo().mLimbIK.mLedgeHeight = c.mLedge;
        actor.RenderPose(nullptr, MATRIX44{});
        const MATRIX44* matrices = actor.GetPoseBuffer()->GetMatrices();
        tPose rest = BindPose(*model, model->GetNumNodes());
        const float restLeft = ModelMatrix(rest, left).GetTranslation().y;
        const float restRight = ModelMatrix(rest, right).GetTranslation().y;
        if (c.mLeftRise < 0.0f) {
            // An absolute height, comparable with the pose directly because the actor is rendered
            // with the default world matrix.
            const float onLedge = c.mLedge + 2.0f * IK_CLIMB_CLAMP;
            EXPECT_NEAR(matrices[left].GetTranslation().y, onLedge, 2e-3f) << c.mState;
            EXPECT_NEAR(matrices[right].GetTranslation().y, onLedge, 2e-3f) << c.mState;
            continue;
        }
        EXPECT_NEAR(matrices[right].GetTranslation().y - restRight, c.mRightRise, 2e-3f) << c.mState << " " << c.mPhase;
        if (c.mPhase == 0.0f) {
            // Exact equality is possible because no limb is solved in this case, so no matrix is
            // recomputed.
            EXPECT_EQ(matrices[left].GetTranslation().y, restLeft) << "nothing flagged: the pose as built";
        } else {
            // The rest leg is straight: reaching a point level with its foot, the knee bends to its
            // straightest allowed angle, which lifts the foot a little.
            EXPECT_GE(matrices[left].GetTranslation().y - restLeft, 0.0f);
            EXPECT_LT(matrices[left].GetTranslation().y - restLeft, 0.012f);
        }
    }
}

TEST(ActorRootMatrix, TheRerodipathHitStatesPivotAboutTheSpineWithoutScale) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    cIKActor actor(model->GetNumNodes());
    actor.Bind(model, 0);
    actor.SetScale(COORD3(2.0f, 2.0f, 2.0f));
    actor.CaptureRenderState();
    for (int32_t state : {593, 594}) {
        PutInAnimState(actor, state);
        // The length of a transformed unit vector shows the scale in the matrix. The actor was
        // captured with a scale of 2, so a length of 1 means that the matrix leaves it out in
        // these two states.
        EXPECT_NEAR(actor.GetWorldRootMatrix().TransformVector(COORD3(1.0f, 0.0f, 0.0f)).Length(), 1.0f, 1e-5f)
            << state;
    }
}

TEST(ActorRootMatrix, ScaleAndHeadingOutsideTheRerodipathHitStates) {
    const cModel* model = SampleSkeleton();
    ASSERT_NE(model, nullptr);
    cIKActor actor(model->GetNumNodes());
    actor.Bind(model, 0);
    actor.SetScale(COORD3(2.0f, 2.0f, 2.0f));
    actor.SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    actor.CaptureRenderState();
    const MATRIX44 root = actor.GetWorldRootMatrix();
    // The counterpart of the test above: with no hit state set, the same scale of 2 does reach the
    // root matrix, and its translation is the captured render position.
    EXPECT_NEAR(root.TransformVector(COORD3(1.0f, 0.0f, 0.0f)).Length(), 2.0f, 1e-5f);
    EXPECT_NEAR((root.GetTranslation() - actor.GetRenderPosition()).Length(), 0.0f, 1e-6f);
}

}  // namespace
