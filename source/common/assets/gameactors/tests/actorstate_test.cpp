// The actor's heading and its blend between two state snapshots, and the accessors and controller steps
// of the actor family: the cinematic gate, the step-over test, heights, scales and the goal sender's
// sequence and countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

// Drives player and NPC actors through their setters and public fields and checks what their
// accessors answer. The heading tests follow a turn from SetHeading or the root bone into the
// stored heading, the body heading and the dirty flag. The blend tests hand two records to
// BlendState and read the render values it leaves behind. The step-over tests turn on the status
// info's blocked time, which is negative while cooling down and positive while waiting at an
// obstacle. The debug render and the heading display switch outlive a single actor, so the test
// that uses them puts them back.
constexpr float PI_F = 3.14159265f;
const COORD3 UP(0.0f, 1.0f, 0.0f);

// The scalar goes into the y of the root translation, the one component that a blend carries over.
// The root rotation keeps the record's default, so a test about it sets it itself.
tActorStateRecord Snapshot(const COORD3& position, float heading, const COORD3& direction, float bodyHeading,
                           float scalar) {
    tActorStateRecord record;
    record.mPosition = position;
    record.mHeading = heading;
    record.mUpAxis = direction;
    record.mAnimHeading = bodyHeading;
    record.mRootTranslation = COORD3(0.0f, scalar, 0.0f);
    return record;
}

// The body heading is put apart from the heading through a turn of the root bone, then the heading is
// set: it is stored wrapped, and the body turns by the same wrapped change.
TEST(ActorHeading, TheHeadingIsStoredWrappedAndTheBodyTurnsByTheSameChange) {
    struct tCase {
        float mBody;     // the body heading while the heading is 0
        float mHeading;  // the heading then set
        float mStored;
        float mBodyAfter;
    };
    // The first row needs both wraps: the change from 0 to 7 counts as 0.717, and 3 plus 0.717 is
    // 3.717, which lies beyond pi and loses a full turn. The last row leaves the range at the
    // other end and gains one.
    const tCase cases[] = {
        {3.0f, 7.0f, 7.0f - 2.0f * PI_F, 3.0f + 7.0f - 4.0f * PI_F},  // 0.717, and the body past pi: -2.566
        {-1.0f, 0.5f, 0.5f, -0.5f},
        {0.25f, -3.0f, -3.0f, -2.75f},
        {-3.0f, -1.0f, -1.0f, 2.0f * PI_F - 4.0f},  // -4 wraps to 2.283
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.mBody << ", heading " << c.mHeading);
        cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        actor.SetHeading(c.mBody);
        ASSERT_GT(actor.GetRootPoser()->GetJointCount(), 1);
        // With a turn of -mBody, HeadingFromRootBone computes body plus turn, which is 0, while
        // the body heading stays at mBody. SetHeading alone would move the two together and never
        // part them.
        actor.GetRootPoser()->GetJoints()[1].mRotation = QUAT::FromAxisAngle(UP, -c.mBody, false);
        actor.HeadingFromRootBone();
        // The turn is now part of the heading, so the bone goes back to no rotation and can't be
        // counted a second time.
        actor.GetRootPoser()->GetJoints()[1].mRotation = QUAT{};
        ASSERT_NEAR(actor.GetHeading(), 0.0f, 1e-4f);
        ASSERT_NEAR(actor.GetAnimHeading(), c.mBody, 1e-5f);
        // The setup marks the transform too; clearing the mark lets the last check prove that the
        // next SetHeading raises it.
        actor.ClearTransformDirty();
        actor.SetHeading(c.mHeading);
        EXPECT_NEAR(actor.GetHeading(), c.mStored, 1e-4f);
        EXPECT_NEAR(actor.GetAnimHeading(), c.mBodyAfter, 1e-4f);
        EXPECT_GE(actor.GetAnimHeading(), -PI_F);
        EXPECT_LE(actor.GetAnimHeading(), PI_F);
        EXPECT_TRUE(actor.IsTransformDirty());
    }
}

// Only the root bone's turn about the up axis counts: a lean forward or a roll of the root leaves the
// heading where its turn puts it, and a root whose forward axis points straight up adds no turn.
TEST(ActorHeading, TheRootBoneTurnAddsToTheBodyHeadingWithItsSign) {
    const COORD3 SIDE(1.0f, 0.0f, 0.0f);
    const COORD3 FORWARD(0.0f, 0.0f, 1.0f);
    struct tCase {
        float mTurn;
        float mPitch;  // about the side axis, applied before the turn
        float mRoll;   // about the forward axis, applied before the pitch
        float mAdded;  // the turn the heading gains
    };
    // The forward axis decides each result. A pitch of 0.6 or -0.9 stays short of a right angle,
    // so the axis keeps its horizontal direction, and a roll goes round that axis without moving
    // it. A pitch of a quarter turn leaves no horizontal part, so the 0.7 turn adds 0.
    const tCase cases[] = {
        {0.5f, 0.0f, 0.0f, 0.5f},   {-0.5f, 0.0f, 0.0f, -0.5f}, {2.0f, 0.0f, 0.0f, 2.0f},
        {-2.0f, 0.0f, 0.0f, -2.0f}, {0.0f, 0.6f, 0.0f, 0.0f},   {0.5f, 0.6f, 0.0f, 0.5f},
        {-2.0f, -0.9f, 0.4f, -2.0f}, {1.0f, 0.0f, 1.2f, 1.0f},  {0.7f, -PI_F / 2.0f, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.mTurn << ", pitch " << c.mPitch << ", roll " << c.mRoll);
        cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        // Starting at 2.5 makes some rows cross pi: a turn of 2 gives 4.5, which has to be stored
        // as -1.783.
        actor.SetHeading(2.5f);  // body and heading 2.5
        actor.ClearTransformDirty();
        ASSERT_GT(actor.GetRootPoser()->GetJointCount(), 1);
        // The right operand of Multiply is applied first, so this rolls and then pitches, and the
        // turn put in front of it below comes last.
        const QUAT lean = QUAT::Multiply(QUAT::FromAxisAngle(SIDE, c.mPitch, false),
                                         QUAT::FromAxisAngle(FORWARD, c.mRoll, false));
        actor.GetRootPoser()->GetJoints()[1].mRotation =
            QUAT::Multiply(QUAT::FromAxisAngle(UP, c.mTurn, false), lean);
        actor.HeadingFromRootBone();
        // The difference is wrapped because the stored heading may lie a full turn away from the
        // plain sum: -1.783 - 4.5 is -6.283, which wraps to 0.
        EXPECT_NEAR(WrapAngle(actor.GetHeading() - (2.5f + c.mAdded)), 0.0f, 1e-4f);
        EXPECT_GE(actor.GetHeading(), -PI_F);
        EXPECT_LE(actor.GetHeading(), PI_F);
        // The body heading is the base the turn is added to. It must come out unchanged, or a
        // second call would add the same turn again.
        EXPECT_NEAR(actor.GetAnimHeading(), 2.5f, 1e-5f);
        EXPECT_TRUE(actor.IsTransformDirty());
    }
}

TEST(ActorHeading, TheHeadingDisplayDrawsTheForwardLineBeforeAndAfterTheTurn) {
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
    actor.SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    const int32_t before = debug->GetBlock(0).mLineCount;
    actor.SetHeading(1.0f);
    EXPECT_EQ(debug->GetBlock(0).mLineCount, before);  // switched off: no line
    cGameActor::sShowHeading = true;
    // Turning from 1 to 0 adds two lines, first the one for the old heading and then the one for
    // the new.
    actor.SetHeading(0.0f);
    // The switch is static and would stay on for later tests, so it goes off before a failed
    // assertion can leave this one.
    cGameActor::sShowHeading = false;
    const tDebugPrimitiveBlock& block = debug->GetBlock(0);
    ASSERT_EQ(block.mLineCount, before + 2);
    const float length = 6.0f * 0.3048037f;
    const tDebugLineRecord& old = block.mLines[before];
    const tDebugLineRecord& now = block.mLines[before + 1];
    EXPECT_EQ(old.mStart, COORD3(1.0f, 0.0f, 2.0f));
    // Heading 0 points along +z and a growing heading turns towards +x. With a length of 1.829 the
    // old line ends near (2.539, 2.988) and the new one near (1, 3.829).
    EXPECT_NEAR(old.mEnd.x, 1.0f + length * std::sin(1.0f), 1e-4f);
    EXPECT_NEAR(old.mEnd.z, 2.0f + length * std::cos(1.0f), 1e-4f);
    EXPECT_NEAR(now.mEnd.x, 1.0f, 1e-4f);
    EXPECT_NEAR(now.mEnd.z, 2.0f + length, 1e-4f);
    DestroyDebugRender();
}

TEST(ActorStateBlend, HeadingsTurnTheShortWayAndAreNotWrappedAgain) {
    struct tCase {
        float mFrom, mTo, mFactor, mExpected;
    };
    // The difference is wrapped before it is scaled: from 3 to -3 it is -6, which counts as 0.283,
    // so half way is 3.142 and the end 3.283. As the sum isn't wrapped, a reader of the render
    // heading can't rely on it lying between -pi and pi.
    const tCase cases[] = {
        {3.0f, -3.0f, 0.5f, PI_F},                // through pi, not through 0
        {3.0f, -3.0f, 1.0f, 2.0f * PI_F - 3.0f},  // 3.283: past pi, left so
        {-3.0f, 3.0f, 0.5f, -PI_F},
        {0.5f, 1.5f, 0.25f, 0.75f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mFrom << " to " << c.mTo << " at " << c.mFactor);
        cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        const tActorStateRecord a = Snapshot(COORD3(0.0f, 0.0f, 0.0f), c.mFrom, UP, c.mFrom, 0.0f);
        const tActorStateRecord b = Snapshot(COORD3(0.0f, 0.0f, 0.0f), c.mTo, UP, c.mTo, 0.0f);
        actor.BlendState(a, b, c.mFactor);
        EXPECT_NEAR(actor.GetRenderHeading(), c.mExpected, 1e-4f);
        EXPECT_NEAR(actor.GetRenderAnimHeading(), c.mExpected, 1e-4f);
    }
}

TEST(ActorStateBlend, PositionsAndTheScalarBlendLinearlyAndDirectionsNormalised) {
    cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
    tActorStateRecord a = Snapshot(COORD3(0.0f, 2.0f, -4.0f), 0.0f, COORD3(1.0f, 0.0f, 0.0f), 0.0f, 1.0f);
    tActorStateRecord b = Snapshot(COORD3(4.0f, 0.0f, 4.0f), 0.0f, COORD3(-1.0f, 0.0f, 0.0f), 0.0f, 3.0f);
    a.mRootRotation = QUAT{};
    b.mRootRotation = QUAT::FromAxisAngle(UP, 1.0f, false);
    // Equal nonzero values in both records show that x and z are reset: a blend of them would give
    // 5.
    a.mRootTranslation.x = a.mRootTranslation.z = b.mRootTranslation.x = b.mRootTranslation.z = 5.0f;
    actor.BlendState(a, b, 0.5f);
    EXPECT_FALSE(actor.IsRenderHidden());
    EXPECT_EQ(actor.GetRenderPosition(), COORD3(2.0f, 1.0f, 0.0f));
    // Opposite directions meet in nothing: the direction is then (0, 0, 1).
    EXPECT_EQ(actor.GetRenderUpAxis(), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(actor.GetRenderRoot().mTranslation.y, 2.0f);
    // The other two values are reset by every blend.
    EXPECT_EQ(actor.GetRenderRoot().mTranslation.x, 0.0f);
    EXPECT_EQ(actor.GetRenderRoot().mTranslation.z, 0.0f);
    const QUAT half = QUAT::FromAxisAngle(UP, 0.5f, false);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(actor.GetRenderRoot().mRotation.Dot(half)), 1.0f, 1e-5f);

    b.mUpAxis = COORD3(0.0f, 3.0f, 0.0f);
    actor.BlendState(a, b, 0.5f);
    // The axes are blended as they are and normalised afterwards: half way between (1, 0, 0) and
    // (0, 3, 0) is (0.5, 1.5, 0), so x becomes 0.316. Normalising the inputs first would give
    // 0.707.
    EXPECT_NEAR(actor.GetRenderUpAxis().x, std::sqrt(0.5f * 0.5f / (0.25f + 2.25f)), 1e-5f);
    EXPECT_NEAR(actor.GetRenderUpAxis().Length(), 1.0f, 1e-5f);
}

TEST(ActorStateBlend, ShownOnlyWhenBothAreValidAndASnapshotWithItselfIsTheActorsState) {
    cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
    actor.SetInactive(false);
    actor.SetAnimFrame(COORD3(1.0f, 2.0f, 3.0f), 0.5f);
    tActorStateRecord live;
    actor.CaptureState(live);
    EXPECT_FALSE(live.mInactive);
    EXPECT_EQ(live.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(live.mHeading, 0.5f, 1e-6f);
    tActorStateRecord gone = live;
    gone.mInactive = true;
    // Pass 0 makes the first record inactive, pass 1 the second and pass 2 neither, so an inactive
    // record on one side is enough to hide the actor.
    for (int32_t which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        actor.BlendState(which == 0 ? gone : live, which == 1 ? gone : live, 0.5f);
        EXPECT_EQ(actor.IsRenderHidden(), which != 2);
    }
    actor.BlendState(live, live, 1.0f);
    EXPECT_EQ(actor.GetRenderPosition(), live.mPosition);
    EXPECT_NEAR(actor.GetRenderHeading(), live.mHeading, 1e-6f);
    EXPECT_NEAR(actor.GetRenderAnimHeading(), live.mAnimHeading, 1e-6f);
    EXPECT_EQ(actor.GetRenderUpAxis(), COORD3::SafeNormalize(live.mUpAxis));
}

// ---- Accessors and controller steps ----

TEST(ActorOperations, TheAuxVectorAndBoundsAreKeptAndStoringMarksTheTransform) {
    cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
    actor.ClearTransformDirty();
    actor.SetAuxVector(COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(actor.GetAuxVector(), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(actor.IsTransformDirty());
    // Cleared again so that SetPosition has to raise the flag itself and can't profit from the
    // mark left by SetAuxVector.
    actor.ClearTransformDirty();
    actor.SetPosition(COORD3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(actor.IsTransformDirty());
    actor.SetBounds(COORD3(0.0f, 0.9f, 0.0f), COORD3(0.4f, 0.9f, 0.4f));
    EXPECT_EQ(actor.GetBoundsCentre(), COORD3(0.0f, 0.9f, 0.0f));
    EXPECT_EQ(actor.GetBoundsExtents(), COORD3(0.4f, 0.9f, 0.4f));
}

TEST(ActorOperations, ACinematicStopsTheControllersUnlessItKeepsThem) {
    struct tCase {
        bool mCinematic, mKeeps;
        int32_t mSteps;
        bool mOwnAnimation;
    };
    // The two answers are separate: a cinematic that keeps the controllers still steps them once,
    // yet the actor has no own animation in either cinematic row.
    const tCase cases[] = {{false, false, 1, true}, {true, true, 1, false}, {true, false, 0, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mCinematic << c.mKeeps);
        cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        actor.mUseStoredPose = c.mCinematic;
        actor.mCinematicKeepsControllers = c.mKeeps;
        EXPECT_EQ(actor.SyncOwnAnimationFlag(), c.mOwnAnimation);
        EXPECT_EQ(actor.HasOwnAnimation(), c.mOwnAnimation);
        actor.StepControllers(1.0f / 30.0f);
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i)
            EXPECT_EQ(actor.GetAnimController(i)->GetUpdateCount(), c.mSteps) << i;
    }
    // Without the full set there is no controller 0; the other three step.
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_EQ(npc.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER), nullptr);
    npc.StepControllers(1.0f / 30.0f);
    for (int32_t i = 1; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i)
        EXPECT_EQ(npc.GetAnimController(i)->GetUpdateCount(), 1) << i;
}

// The player's status info steps once a frame, inside the controllers' step: its step-over cool-down
// counts back by the frame time exactly once.
TEST(ActorOperations, AHumanStepsItsStatusInfoOnceAFrameWithItsControllers) {
    cPlayerActor player(nullptr, 0, 0);
    player.SetInactive(false);
    player.GetStatusInfo().mBlockedTime = -1.0f;
    player.Update(0.25f);
    // A second step in the same frame would bring -1 to -0.5.
    EXPECT_FLOAT_EQ(player.GetStatusInfo().mBlockedTime, -0.75f);
    EXPECT_EQ(player.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->GetUpdateCount(), 1);
    // From -0.75 a step of 1 would reach 0.25, but the cool-down must not run on into blocked
    // time.
    player.StepControllers(1.0f);
    EXPECT_FLOAT_EQ(player.GetStatusInfo().mBlockedTime, 0.0f);  // stops at 0
}

// A body of a given box for the step-over test, which counts its filter evaluations.
class cObstacleBody : public cPhysicsObject {
public:
    cObstacleBody(float bottom, float top) : cPhysicsObject(0, 0, 0), mBottom(bottom), mTop(top) {}
    // Writes three minimums and then three maximums, so out must have room for six floats. The box
    // is one unit wide and deep around the origin, and the unnamed argument is ignored.
    void GetAabb(float* out, float) const override {
        const float box[6] = {-0.5f, mBottom, -0.5f, 0.5f, mTop, 0.5f};
        for (int32_t i = 0; i < 6; ++i) out[i] = box[i];
    }
    // The count shows that the filter is evaluated again once when a wait is used up, and not on a
    // refusal.
    void UpdateCollisionFilter(bool) override { ++mFilterUpdates; }
    float mBottom, mTop;
    int32_t mFilterUpdates = 0;
};

TEST(ActorStepOver, LowObstaclesPassAtOnceHigherOnesAfterWalkingAgainstThem) {
    struct tCase {
        float mBottom, mTop;  // the actor's feet at 0
        float mBlocked;
        bool mPasses;
    };
    // What counts is the top above the feet, not the body's own height, as the raised box shows.
    // Thresholds are exclusive: exactly 1.5 s still blocks. A top of exactly 0.2 already belongs
    // to the group that waits, and a negative blocked time refuses even a low obstacle.
    const tCase cases[] = {
        {0.0f, 0.1f, 0.0f, true},    // below 0.2: at once
        {0.0f, 0.85f, 1.5f, false},  // threshold 1.5 s: not yet
        {0.0f, 0.85f, 1.51f, true},
        {0.0f, 0.2f, 1.01f, true},  // threshold 1 s
        {0.0f, 0.2f, 0.99f, false},
        {0.5f, 0.85f, 1.51f, true},  // 0.35 high, 0.5 off the ground: its top 0.85 above the feet
        {0.5f, 0.85f, 1.4f, false},
        {0.0f, 1.5f, 100.0f, false},  // never
        {0.0f, 0.1f, -0.5f, false},   // cooling down
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mBottom << ".." << c.mTop << " blocked " << c.mBlocked);
        cHumanActor actor(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        actor.GetStatusInfo().mBlockedTime = c.mBlocked;
        cObstacleBody body(c.mBottom, c.mTop);
        EXPECT_EQ(actor.CanStepOver(nullptr, &body), c.mPasses);
        // Tells the passes that use up a wait from those at once. For 0.5..0.85 it adds 0.35 and
        // 0.5 to 0.85, which is not below 0.2, so the time must become -1.
        const bool waited = c.mPasses && c.mTop - c.mBottom + (c.mBottom > 0.0f ? c.mBottom : 0.0f) >= 0.2f;
        EXPECT_FLOAT_EQ(actor.GetStatusInfo().mBlockedTime, waited ? -1.0f : c.mBlocked);
        EXPECT_EQ(body.mFilterUpdates, waited ? 1 : 0);
    }
}

TEST(ActorStepOver, ASecondObstacleWaitsTheCoolDownAndItsOwnThreshold) {
    cPlayerActor actor(nullptr, 0, 0);
    actor.SetInactive(false);
    cObstacleBody first(0.0f, 0.85f), second(0.0f, 0.85f);
    actor.GetStatusInfo().mBlockedTime = 1.6f;
    ASSERT_TRUE(actor.CanStepOver(nullptr, &first));
    EXPECT_FLOAT_EQ(actor.GetStatusInfo().mBlockedTime, -1.0f);
    // The cool-down's second, then the blocked time must pass 1.5 again.
    actor.GetStatusInfo().Update(1.0f);
    EXPECT_FLOAT_EQ(actor.GetStatusInfo().mBlockedTime, 0.0f);
    EXPECT_FALSE(actor.CanStepOver(nullptr, &second));
    actor.GetStatusInfo().mBlockedTime = 1.6f;
    EXPECT_TRUE(actor.CanStepOver(nullptr, &second));
}

TEST(ActorOperations, HeightsAndTheFeetOffset) {
    cHumanActor human(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
    EXPECT_FLOAT_EQ(human.GetHeight(), 1.8288f);
    EXPECT_FLOAT_EQ(GetNegHalfExtent(human), -0.9144f);
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_FLOAT_EQ(npc.GetHeight(), 1.8288f);
    struct tCase {
        float mHeight, mExpected;
    };
    // A height is used when it is finite and above 0, otherwise the default stands. Infinity would
    // pass a plain test for above 0, so it needs a row of its own.
    const tCase cases[] = {{1.5f, 1.5f},
                           {0.0f, 1.8288f},
                           {-1.0f, 1.8288f},
                           {std::numeric_limits<float>::quiet_NaN(), 1.8288f},
                           {std::numeric_limits<float>::infinity(), 1.8288f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mHeight);
        cNPCItem definition;
        definition.mHeight = c.mHeight;
        npc.SetCharacterDefinition(&definition);
        EXPECT_FLOAT_EQ(npc.GetHeight(), c.mExpected);
        EXPECT_FLOAT_EQ(GetNegHalfExtent(npc), -0.5f * c.mExpected);
    }
    npc.SetCharacterDefinition(nullptr);
}

TEST(ActorOperations, ASurvivorWhoseScaleAnEventDrivesAnswersItOnEveryAxis) {
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_EQ(npc.GetScale(), COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(npc.IsScaleUnlocked());
    cSurvivorItem survivor;
    survivor.mScaleFactors[0] = 0.5f;
    survivor.mScaleFactors[1] = 0.6f;
    survivor.mScaleFactors[2] = 0.7f;
    npc.SetCharacterDefinition(&survivor);
    EXPECT_EQ(npc.GetScale(), COORD3(0.5f, 0.6f, 0.7f));
    tSurvivorScale& driven = npc.GetNPCStatusInfo()->mScale;
    driven.mCurrent = 1.25f;
    EXPECT_EQ(npc.GetScale(), COORD3(0.5f, 0.6f, 0.7f));  // no override yet
    driven.mOverride = true;
    EXPECT_EQ(npc.GetScale(), COORD3(1.25f, 1.25f, 1.25f));
    const cNPCOwnership& second = npc;
    EXPECT_FALSE(second.IsScaleUnlocked());
    // Not a survivor: the definition's scale stands.
    cNPCItem other;
    // The override is still on from before, so an answer of (1, 2, 1) shows that a definition of
    // another type takes no notice of it. The factors not written here stay at 1.
    other.mNPCType = 1;
    other.mScaleFactors[1] = 2.0f;
    npc.SetCharacterDefinition(&other);
    EXPECT_EQ(npc.GetScale(), COORD3(1.0f, 2.0f, 1.0f));
    npc.Reset();
    EXPECT_TRUE(npc.IsScaleUnlocked());
    // Both items are declared after the NPC and so destroyed before it; it is left without a
    // definition first.
    npc.SetCharacterDefinition(nullptr);
}

TEST(ActorOperations, AnNPCResetClearsItsNetworkWordAndPendingSync) {
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    npc.mPendingSync = true;
    npc.Reset();
    EXPECT_FALSE(npc.mPendingSync);
    EXPECT_EQ(npc.GetNetworkId(), 0);
    EXPECT_EQ(npc.GetOwnerIndex(), 0);
}

TEST(AnimGoalSender, TheSequenceWrapsInItsFiveBitsAndTheCountdownStopsAtZero) {
    struct tCase {
        uint32_t mFlags, mExpected;
    };
    // The sequence sits in bits 13 to 17. From 31 it goes back to 0, and the carry must not reach
    // bit 18; the last row has that bit set and goes from 5 to 6 beside it.
    const tCase cases[] = {
        {0u, 1u << 13},
        {31u << 13, 0u},
        {(31u << 13) | 0xFFFC1FFFu, 0xFFFC1FFFu},  // every other bit kept
        {(5u << 13) | 0x1u | (1u << 18), (6u << 13) | 0x1u | (1u << 18)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mFlags);
        tAnimGoalSync sync;
        sync.mFlags = c.mFlags;
        sync.IncrementAnimGoalSequence();
        EXPECT_EQ(sync.mFlags, c.mExpected);
    }
    tAnimGoalSync sync;
    sync.mSendTimer = 0.5f;
    // 0.5 - 0.2 leaves 0.3. The step of 1 after it would give -0.7, which is held at exactly 0.
    sync.CountDownAnimGoalTimer(0.2f);
    EXPECT_FLOAT_EQ(sync.mSendTimer, 0.3f);
    sync.CountDownAnimGoalTimer(1.0f);
    EXPECT_EQ(sync.mSendTimer, 0.0f);
}

}  // namespace
