// The command record: its reset and kept blocks, its forwarding to the goal block by the owner's set,
// the boss goal's animation request and the animation-state queries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "source/common/ai/commonai/tests/ailogicfixture.h"
#include "source/common/animation/animstateworkspace.h"

namespace {

using logictest::LogicFixture;
using logictest::PutInState;

TEST(ActorCommand, TheRecordStartsAtItsResetValuesAndTheKeptBlocksAtTheirConstructionValues) {
    const tActorCommand command;
    // The constructor ends in Reset(), so these expectations cover the reset values as well as the
    // construction.
    EXPECT_EQ(command.mLogicId, 0);
    EXPECT_EQ(command.mType, GOAL_NONE);
    EXPECT_EQ(command.mUpperBodyType, GOAL_NONE);
    EXPECT_FLOAT_EQ(command.mIdle.mTurnRate, 8.7266464f);
    EXPECT_EQ(command.mIdle.mState, 891);
    EXPECT_EQ(command.mRun.mState, 450);
    EXPECT_EQ(command.mHitReaction.mReactionValue, 36);
    EXPECT_EQ(command.mHitReaction.mReactionState, 891);
    EXPECT_TRUE(command.mPutDown.mByte);
    EXPECT_EQ(command.mFall.mFallKind, 3);
    EXPECT_TRUE(command.mCannon.mUseHeading);
    // Reset() sets this one by hand after it has rewritten the blocks. Without that last step the
    // block would keep its goal's own start value.
    EXPECT_TRUE(command.mClearUpperBody.mForce);
    EXPECT_FLOAT_EQ(command.mBoss.mMaxTurn, 3.14159265f);
    EXPECT_TRUE(command.mBoss.mDefaultForce);
    EXPECT_EQ(command.mScripted.mState, 891);
    EXPECT_EQ(command.mSurvivorAttack.mState, 891);
    EXPECT_EQ(command.mPlantPike.mPikeIndex, -1);
    EXPECT_EQ(command.mRideable.mObject, nullptr);
    // The constructor writes this rate once, before it calls Reset(), so the value also shows that
    // the reset did not undo it.
    EXPECT_FLOAT_EQ(command.mSpin.mTurnRate, 12.217305f);
    EXPECT_FLOAT_EQ(command.mSpin.mTargetHeading, 0.0f);
}

// Each row writes one field of one block and resets the record. Whether the written value is still
// there must then agree with IsGoalBlockKept, so one loop covers both the kept and the rewritten
// blocks.
TEST(ActorCommand, ResetRewritesEveryBlockButTheFiveTheTableKeeps) {
    struct tCase {
        int32_t mGoal;
        std::function<void(tActorCommand&)> mWrite;
        // Answers whether the value from mWrite is still in the block, not whether the block holds
        // its reset value.
        std::function<bool(const tActorCommand&)> mWritten;
    };
    // Every written value has to differ from the reset value, or a rewritten block would pass for
    // a kept one. The run state, for example, is written as 636 while a new record holds 450, and
    // mForce is written as false because the reset makes it true.
    const tCase cases[] = {
        {GOAL_SURVIVORATTACK, [](tActorCommand& c) { c.mSurvivorAttack.mState = 7; },
         [](const tActorCommand& c) { return c.mSurvivorAttack.mState == 7; }},
        {GOAL_CHARGE, [](tActorCommand& c) { c.mCharge.mState = 7; },
         [](const tActorCommand& c) { return c.mCharge.mState == 7; }},
        {GOAL_RIDEABLE, [](tActorCommand& c) { c.mRideable.mObject = reinterpret_cast<cRideable*>(&c); },
         [](const tActorCommand& c) { return c.mRideable.mObject != nullptr; }},
        {GOAL_PLANTPIKE, [](tActorCommand& c) { c.mPlantPike.mPikeIndex = 4; },
         [](const tActorCommand& c) { return c.mPlantPike.mPikeIndex == 4; }},
        {GOAL_SPIN, [](tActorCommand& c) { c.mSpin.mTurnRate = 1.0f; },
         [](const tActorCommand& c) { return c.mSpin.mTurnRate == 1.0f; }},
        {GOAL_IDLE, [](tActorCommand& c) { c.mIdle.mTurnRate = 1.0f; },
         [](const tActorCommand& c) { return c.mIdle.mTurnRate == 1.0f; }},
        {GOAL_RUN, [](tActorCommand& c) { c.mRun.mState = 636; },
         [](const tActorCommand& c) { return c.mRun.mState == 636; }},
        {GOAL_HITREACTION, [](tActorCommand& c) { c.mHitReaction.mReactionValue = 2; },
         [](const tActorCommand& c) { return c.mHitReaction.mReactionValue == 2; }},
        {GOAL_CLEARUPPERBODY, [](tActorCommand& c) { c.mClearUpperBody.mForce = false; },
         [](const tActorCommand& c) { return !c.mClearUpperBody.mForce; }},
        {GOAL_BOSSGOAL, [](tActorCommand& c) { c.mBoss.mMaxTurn = 0.1f; },
         [](const tActorCommand& c) { return c.mBoss.mMaxTurn == 0.1f; }},
        {GOAL_SCRIPT, [](tActorCommand& c) { c.mScripted.mState = 300; },
         [](const tActorCommand& c) { return c.mScripted.mState == 300; }},
        {GOAL_EJECTED, [](tActorCommand& c) { c.mEjected.mFly = true; },
         [](const tActorCommand& c) { return c.mEjected.mFly; }},
    };
    for (const tCase& c : cases) {
        // A new record for each row keeps a kept block of one row from showing up in the next.
        tActorCommand command;
        // These three fields get values other than their reset ones, so the checks after Reset()
        // prove that they are rewritten even in the rows whose block is kept.
        command.mLogicId = 24;
        command.mType = c.mGoal;
        command.mUpperBodyType = GOAL_UB_SHOOT;
        c.mWrite(command);
        command.Reset();
        EXPECT_EQ(c.mWritten(command), IsGoalBlockKept(c.mGoal)) << GetActorGoalName(c.mGoal);
        EXPECT_EQ(command.mLogicId, 0);
        EXPECT_EQ(command.mType, GOAL_NONE);
        EXPECT_EQ(command.mUpperBodyType, GOAL_NONE);
    }
    // Counting over the whole goal range catches a newly kept block that has no row above. A goal
    // added to the kept set must change this number too.
    int32_t kept = 0;
    for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal) kept += IsGoalBlockKept(goal) ? 1 : 0;
    EXPECT_EQ(kept, 5);
}

TEST(ActorCommand, RequestAnimStateWritesTheBossGoalAndTheLastCallWins) {
    tActorCommand command;
    // The returned reference points into the record itself, so the writes through it land in
    // command.mBoss and are what the second call has to wipe out.
    cBossGoal::tParams& first = command.RequestAnimState(300);
    first.mHeading = 1.0f;
    first.mMaxTurn = 0.0872665f;
    first.mTurnToTarget = true;
    first.mNetworkSync = true;
    first.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    cBossGoal::tParams& second = command.RequestAnimState(301);
    // Both calls hand out the same block. A caller that still holds the first reference therefore
    // sees the second request's values.
    EXPECT_EQ(&second, &command.mBoss);
    EXPECT_EQ(command.mType, GOAL_BOSSGOAL);
    EXPECT_EQ(second.mState, 301);
    // The block is rebuilt before the new state goes in, so the position (1, 2, 3) of the first
    // request is back at zero, and mMaxTurn returns from 0.0872665 to 3.14159265.
    EXPECT_EQ(second.mPosition, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(second.mHeading, 0.0f);
    EXPECT_FLOAT_EQ(second.mMaxTurn, 3.14159265f);
    EXPECT_FLOAT_EQ(second.mStartTime, 0.0f);
    EXPECT_FALSE(second.mSetPosition || second.mTurnToTarget || second.mForce || second.mStartAtTime ||
                 second.mNetworkSync);
    // Checked apart from the flags above because it is the one flag here that starts out true.
    EXPECT_TRUE(second.mDefaultForce);
    EXPECT_EQ(second.mTarget, nullptr);
}

class ActorCommandForwarding : public LogicFixture {};

TEST_F(ActorCommandForwarding, AResetRecordForwardsNothingPrimaryAndClearsTheUpperBodyAtOnce) {
    for (cGameActor* actor : {static_cast<cGameActor*>(mNPC), mPlayer}) {
        cActorComponents& goals = Components(actor);
        // Both channels are given a goal beforehand, so that a channel left alone can be told from
        // one that was written.
        goals.mRequestedGoal = GOAL_RUN;
        goals.mRequestedUpperBodyGoal = GOAL_UB_SHOOT;
        // Set to false first, so the true expected below can only have come from the record's own
        // block.
        goals.GetClearUpperBodyGoal()->mParams.mForce = false;
        tActorCommand command;
        // The owner has to match the actor. Forward compares it with the set of each goal and
        // sends nothing that lies outside it.
        command.Forward(goals, actor == mNPC ? GOAL_FWD_N : GOAL_FWD_P);
        EXPECT_EQ(goals.mRequestedGoal, GOAL_RUN) << "the primary channel keeps its last goal";
        // The record names no upper-body goal, yet the channel does not keep its shoot goal:
        // GetUpperBodyGoal turns the missing goal into a clear.
        EXPECT_EQ(goals.mRequestedUpperBodyGoal, GOAL_CLEARUPPERBODY);
        EXPECT_TRUE(goals.GetClearUpperBodyGoal()->mParams.mForce);
    }
}

TEST_F(ActorCommandForwarding, EachOwnerForwardsOnlyTheGoalsOfItsSet) {
    struct tCase {
        int32_t mGoal;
        bool mToNPC;
        bool mToPlayer;
    };
    // The rows cover all four combinations: forwarded to both owners, to the NPC only, to the
    // player only, and to neither.
    const tCase cases[] = {
        {GOAL_IDLE, true, true},
        {GOAL_HITREACTION, true, true},
        {GOAL_SURVIVORATTACK, true, false},
        {GOAL_BOSSGOAL, true, false},
        {GOAL_PICKUP, false, true},
        {GOAL_LADDER, false, true},
        {GOAL_TERINT, false, false},
        {GOAL_ZOMBIEHITREACTION, false, false},
        {GOAL_CHARGE, true, false},
        {GOAL_RIDEPUSHABLE, true, true},
    };
    for (const tCase& c : cases) {
        for (cGameActor* actor : {static_cast<cGameActor*>(mNPC), mPlayer}) {
            const bool npc = actor == mNPC;
            cActorComponents& goals = Components(actor);
            // GOAL_DEAD serves as the marker for an untouched channel. It works because no row
            // uses that goal, so a row for it would need another marker.
            goals.mRequestedGoal = GOAL_DEAD;
            tActorCommand command;
            command.mType = c.mGoal;
            command.Forward(goals, npc ? GOAL_FWD_N : GOAL_FWD_P);
            const bool expected = npc ? c.mToNPC : c.mToPlayer;
            EXPECT_EQ(goals.mRequestedGoal, expected ? c.mGoal : GOAL_DEAD)
                << GetActorGoalName(c.mGoal) << (npc ? " to an NPC" : " to a player");
        }
    }
    // The block travels with its goal.
    cActorComponents& goals = Components(mNPC);
    // The loop above compares goal numbers only. This part checks that the parameters reach the
    // goal as well, with values other than the record's own start values, such as 11 in place of
    // 36.
    tActorCommand command;
    command.mType = GOAL_HITREACTION;
    command.mHitReaction.mReactionValue = 11;
    command.mHitReaction.mDropHeld = true;
    command.Forward(goals, GOAL_FWD_N);
    EXPECT_EQ(goals.GetHitReactionGoal()->mParams.mReactionValue, 11);
    EXPECT_TRUE(goals.GetHitReactionGoal()->mParams.mDropHeld);
}

TEST_F(ActorCommandForwarding, UpperBodyGoalsGoOnTheSecondChannelByTheOwnersSet) {
    struct tCase {
        int32_t mUpper;
        uint8_t mOwner;
        int32_t mExpected;  // the upper-body goal asked for afterwards; GOAL_NONE: left alone
    };
    // An attack asked of an NPC ends as GOAL_NONE and not as a clear: Forward returns as soon as
    // the owner's set lacks the goal, so the channel keeps what it had. Only a command without an
    // upper-body goal becomes a clear.
    const tCase cases[] = {
        {GOAL_UB_SHOOT, GOAL_FWD_N, GOAL_UB_SHOOT},   {GOAL_UB_ATTACK, GOAL_FWD_N, GOAL_NONE},
        {GOAL_UB_ATTACK, GOAL_FWD_P, GOAL_UB_ATTACK}, {GOAL_UB_IDLE, GOAL_FWD_P, GOAL_UB_IDLE},
        {GOAL_NONE, GOAL_FWD_N, GOAL_CLEARUPPERBODY},
    };
    for (const tCase& c : cases) {
        cGameActor* actor = c.mOwner == GOAL_FWD_N ? static_cast<cGameActor*>(mNPC) : mPlayer;
        cActorComponents& goals = Components(actor);
        goals.mRequestedUpperBodyGoal = GOAL_NONE;
        goals.mRequestedGoal = GOAL_NONE;
        tActorCommand command;
        command.mUpperBodyType = c.mUpper;
        command.Forward(goals, c.mOwner);
        EXPECT_EQ(goals.mRequestedUpperBodyGoal, c.mExpected) << GetActorGoalName(c.mUpper);
        // mType is still at its reset value, so an upper-body request must leave the primary
        // channel alone.
        EXPECT_EQ(goals.mRequestedGoal, GOAL_NONE);
    }
}

class AnimStateQueries : public LogicFixture {};

TEST_F(AnimStateQueries, TheQueriesReadTheMainControllersDesiredAndCurrentStates) {
    struct tCase {
        int32_t mCurrent, mDesired;
        bool mDesiredQ, mEntering, mSettled, mIn;
    };
    // All queries ask for state 300, and the rows are the four ways in which the current and the
    // desired state can match it or not. With 62 current and 300 desired the actor is entering;
    // with 300 and 62 it is still in the state but no longer settled.
    const tCase cases[] = {
        {300, 300, true, false, true, true},
        {62, 300, true, true, false, false},
        {300, 62, false, false, false, true},
        {62, 62, false, false, false, false},
    };
    for (const tCase& c : cases) {
        PutInState(*mNPC, c.mCurrent, c.mDesired);
        EXPECT_EQ(tActorCommand::IsAnimStateDesired(mNPC, 300), c.mDesiredQ) << c.mCurrent << "/" << c.mDesired;
        EXPECT_EQ(tActorCommand::IsEnteringAnimState(mNPC, 300), c.mEntering) << c.mCurrent << "/" << c.mDesired;
        EXPECT_EQ(tActorCommand::IsInAnimStateSettled(mNPC, 300), c.mSettled) << c.mCurrent << "/" << c.mDesired;
        EXPECT_EQ(tActorCommand::IsInAnimState(mNPC, 300), c.mIn) << c.mCurrent << "/" << c.mDesired;
    }
    // Without an actor there is no main controller, and the query answers false instead of reading
    // one.
    EXPECT_FALSE(tActorCommand::IsInAnimState(nullptr, 300));
}

TEST_F(AnimStateQueries, FinishingIsNearTheEndOrWrappedAndTheToleranceNeverDividesByZero) {
    struct tToleranceCase {
        float mDuration, mTime, mTolerance;
    };
    // The tolerance is the duration times FRAME_SECONDS over the current time, never below 0.01.
    // The third row gives 0.05, which fits a frame of 1/30 second: 60 / 30 / 40. The fourth gives
    // about 0.0033 and is raised to 0.01. Times of zero or less return the minimum before the
    // division.
    const tToleranceCase tolerances[] = {
        {60.0f, 0.0f, 0.01f}, {60.0f, -1.0f, 0.01f}, {60.0f, 40.0f, 0.05f}, {3.0f, 30.0f, 0.01f}, {0.0f, 5.0f, 0.01f},
    };
    for (const tToleranceCase& c : tolerances) {
        const float tolerance = tActorCommand::FinishTolerance(c.mDuration, c.mTime);
        EXPECT_TRUE(std::isfinite(tolerance));
        EXPECT_NEAR(tolerance, c.mTolerance, 1e-6f) << c.mDuration << " over " << c.mTime;
    }
    struct tCase {
        int32_t mCurrent;
        float mPrevious, mTime;
        bool mFinishing;
    };
    // The tolerance is at least 0.01, so a time of 0.995 lies past the threshold of at most 0.99.
    // The third row is far from the end, but its time fell from 0.9 to 0.1, which means the
    // animation has wrapped since the last step.
    const tCase cases[] = {
        {300, 0.98f, 0.995f, true},
        {300, 0.9f, 0.95f, false},
        {300, 0.9f, 0.1f, true},
        {62, 0.98f, 0.995f, false},
    };
    for (const tCase& c : cases) {
        // The desired state is 300 in every row, so the row with 62 shows that finishing depends
        // on the current state alone.
        PutInState(*mNPC, c.mCurrent, 300);
        cAnimStateWorkspace* workspace =
            mNPC->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->GetCurrentWorkspace();
        ASSERT_NE(workspace, nullptr);
        // The times are written after PutInState, straight into the workspace from which the
        // controller takes them.
        workspace->mTime = c.mTime;
        workspace->mPreviousTime = c.mPrevious;
        EXPECT_EQ(tActorCommand::IsAnimStateFinishing(mNPC, 300), c.mFinishing) << c.mPrevious << " to " << c.mTime;
    }
}

}  // namespace
