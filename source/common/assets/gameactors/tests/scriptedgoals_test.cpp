// The scripted goal's finish, restart and request rules, and the remote-animation goal's exit.
#include <gtest/gtest.h>

#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;
using cPlayer = tMainStateRecorder<cPlayerActor>;

// The player in the state at the normalised time, as its main controller's current workspace holds it.
bool PlayAt(cPlayer& player, int32_t state, float time) {
    // Only the state goes through PutInAnimState. The normalised time has no such path, so both
    // values are then written straight into the workspace.
    PutInAnimState(player, state);
    cAnimStateWorkspace* workspace = player.GetAnimController(MAIN)->GetCurrentWorkspace();
    // A missing workspace is reported as false, so the callers' ASSERT_TRUE ends the test before a
    // goal is updated on a half-placed player.
    if (workspace == nullptr) return false;
    workspace->mState = state;
    workspace->mTime = time;
    return true;
}

TEST(ScriptedGoal, TheEndStateFollowsAtTheEndTimeAndNoEndStateClearsTheRequestUnlessExact) {
    struct tCase {
        bool mExactEnd;
        int32_t mEndState;
        float mTime;
        int32_t mForced;        // the end state forced, -1 none
        int32_t mRequestState;  // the pending request after the frame
    };
    const tCase cases[] = {
        {false, 62, 0.9998f, -1, 300}, {false, 62, 0.9999f, 62, 62},   {true, 62, 0.9999f, -1, 300},
        {true, 62, 1.0f, 62, 62},      {false, 891, 0.9999f, -1, 891}, {true, 891, 1.0f, -1, 300},
    };
    for (const tCase& c : cases) {
        // A new player for each row keeps a state forced in one row from showing up in the next.
        cPlayer player(nullptr, 0, 1);
        ASSERT_TRUE(PlayAt(player, 300, c.mTime));
        // The pending request names the same state as the goal, so a 300 left afterwards means
        // that the frame did not touch it.
        player.GetStatusInfo().mAnimRequest.mState = 300;
        cScriptedGoal& goal = *player.GetComponents()->GetScriptedGoal();
        goal.mParams.mState = 300;
        goal.mParams.mEndState = c.mEndState;
        goal.mParams.mExactEnd = c.mExactEnd;
        goal.Update();
        EXPECT_EQ(player.mForced, c.mForced) << c.mExactEnd << " " << c.mEndState << " " << c.mTime;
        EXPECT_EQ(player.GetStatusInfo().mAnimRequest.mState, c.mRequestState)
            << c.mExactEnd << " " << c.mEndState << " " << c.mTime;
    }
}

// A restart jumps when the player is in another state (62 to 300). If it is already in 300, or the
// restart byte is 0, the goal asks for 300 in the ordinary way instead.
TEST(ScriptedGoal, RestartJumpsOnlyFromAnotherStateAndClearRequestDoesNothingElse) {
    struct tCase {
        uint8_t mRestart;
        int32_t mCurrent;
        bool mJumped;
    };
    for (const tCase& c : {tCase{1, 62, true}, tCase{1, 300, false}, tCase{0, 62, false}}) {
        cPlayer player(nullptr, 0, 1);
        ASSERT_TRUE(PlayAt(player, c.mCurrent, 0.5f));
        cScriptedGoal& goal = *player.GetComponents()->GetScriptedGoal();
        goal.mParams.mState = 300;
        goal.mParams.mRestart = c.mRestart;
        goal.mParams.mStartTime = 0.25f;
        goal.Update();
        cAnimStateController* main = player.GetAnimController(MAIN);
        // A jump shows in the status flag and in the controller's desired state, while an ordinary
        // request shows in the recorder's mRequested, so the two outcomes are read from different
        // places.
        EXPECT_EQ(player.GetStatusInfo().mForcedStateSet, c.mJumped) << int(c.mRestart) << " " << c.mCurrent;
        if (c.mJumped) {
            EXPECT_EQ(main->mDesiredState, 300);
        } else {
            EXPECT_EQ(player.mRequested, 300);
        }
    }
    // The second half checks that the clear flag ends the update early: the request is dropped, no
    // state is asked for and the heading below is not applied.
    cPlayer player(nullptr, 0, 1);
    player.GetStatusInfo().mAnimRequest.mState = 300;
    cScriptedGoal& goal = *player.GetComponents()->GetScriptedGoal();
    goal.mParams.mState = 300;
    goal.mParams.mClearRequest = 1;
    // A heading of 1.0 is asked for on purpose, so that a heading still at 0.0 proves the turn was
    // skipped.
    goal.mParams.mUseHeading = 1;
    goal.mParams.mHeading = 1.0f;
    goal.Update();
    EXPECT_FALSE(player.GetStatusInfo().HasAnimRequest());
    EXPECT_EQ(player.mRequested, -1);
    EXPECT_EQ(player.GetHeading(), 0.0f);
}

// Every source byte gets a different value, so a byte that lands in the wrong parameter fails by
// itself. Entry n of mFlags is byte n + 1 in the count used below: the 2 in mFlags[2] must arrive
// as use heading and the 3 in mFlags[1] as exact end.
TEST(ScriptedGoal, TheRequestsFlagBytesMapWithTheSecondAndThirdSwapped) {
    cAnimRequest request;
    request.mState = 12;
    request.mSecondState = 34;
    // Flag bytes 1, 3, 2 and 5, counting the lone flag byte as byte 0.
    request.mFlag = 6;      // the event byte
    request.mFlags[0] = 1;  // restart
    request.mFlags[2] = 2;  // use heading
    request.mFlags[1] = 3;  // exact end
    request.mFlags[4] = 4;  // clear request
    // This goal has no actor, and both SetFromAnimRequest and Exit have to work on it that way.
    cScriptedGoal goal;
    // The 9 is a leftover that the request does not supply. Reading 0 afterwards shows that the
    // block is cleared before it is filled.
    goal.mParams.mWords[0] = 9;
    goal.SetFromAnimRequest(request);
    EXPECT_EQ(goal.mParams.mState, 12);
    EXPECT_EQ(goal.mParams.mEndState, 34);
    EXPECT_EQ(goal.mParams.mWords[0], 0);
    EXPECT_EQ(goal.mParams.mRestart, 1);
    EXPECT_EQ(goal.mParams.mUseHeading, 2);
    EXPECT_EQ(goal.mParams.mExactEnd, 3);
    EXPECT_EQ(goal.mParams.mClearRequest, 4);
    EXPECT_EQ(goal.mParams.mEventByte, 6);
    // Exit puts the block back.
    goal.Exit();
    EXPECT_EQ(goal.mParams.mState, 891);
    EXPECT_EQ(goal.mParams.mRestart, 0);
}

// All rows stand at time 1.0, so the end is due in each of them. A pending hit on an interruptible
// request wins over the end: the request becomes 891 even though end state 62 is set. With just
// one of the two conditions, 62 takes over the request and the from-script byte is set to 1. With
// no end state the request is cleared to 891, unless the keep byte leaves it at 300.
TEST(ScriptedGoal, AHitInterruptsOnlyAnInterruptibleRequestAndTheEndMarksOrKeepsTheRequest) {
    // The request's flag bytes 3 (interruptible), 5 (keep) and 6 (from the script).
    struct tCase {
        bool mInterruptible;
        bool mPendingHit;
        bool mKeep;
        int32_t mEndState;
        int32_t mRequestState;  // after a frame at the end time
        uint8_t mFromScript;
    };
    const tCase cases[] = {
        {true, true, false, 62, 891, 0},    {true, false, false, 62, 62, 1},   {false, true, false, 62, 62, 1},
        {false, false, false, 891, 891, 0}, {false, false, true, 891, 300, 0},
    };
    for (const tCase& c : cases) {
        cPlayer player(nullptr, 0, 1);
        ASSERT_TRUE(PlayAt(player, 300, 1.0f));
        cHumanStatusInfo& status = player.GetStatusInfo();
        status.mAnimRequest.mState = 300;
        status.mAnimRequest.mFlags[cScriptedGoal::REQUEST_INTERRUPTIBLE] = c.mInterruptible;
        status.mAnimRequest.mFlags[cScriptedGoal::REQUEST_KEEP] = c.mKeep;
        status.mPendingHit = c.mPendingHit;
        cScriptedGoal& goal = *player.GetComponents()->GetScriptedGoal();
        goal.mParams.mState = 300;
        goal.mParams.mEndState = c.mEndState;
        goal.Update();
        EXPECT_EQ(status.mAnimRequest.mState, c.mRequestState) << c.mInterruptible << c.mPendingHit << c.mKeep;
        EXPECT_EQ(status.mAnimRequest.mFlags[cScriptedGoal::REQUEST_FROM_SCRIPT], c.mFromScript)
            << c.mInterruptible << c.mPendingHit << c.mKeep;
        // An interrupted request plays nothing more this frame.
        EXPECT_EQ(player.mRequested, c.mInterruptible && c.mPendingHit ? -1 : 300);
    }
}

// Exit acts on the state the player is in when it is called, so PutInAnimState has to come before
// each Exit.
TEST(ScriptedGoal, LeavingAnOutfitPoseStampsTheTimeAndAnOfflineRevivalEndsItsHeldPartnership) {
    cPlayer player(nullptr, 0, 1);
    cPlayer partner(nullptr, 1, 1);
    cHumanStatusInfo& status = player.GetStatusInfo();
    // A fixed clock gives the stamp a value that can be compared exactly.
    status.mClock = [](const cActorStatusInfo&) { return 12.5f; };
    cScriptedGoal& goal = *player.GetComponents()->GetScriptedGoal();
    PutInAnimState(player, cScriptedGoal::STATE_OUTFIT_POSE);
    goal.Exit();
    EXPECT_EQ(status.mLastScriptUseTime, 12.5f);

    // A revival: only a held partnership is ended.
    for (const bool hold : {false, true}) {
        // Both rounds use the same player, and the held round clears these fields, so all of them
        // are filled in again each time.
        status.mAnimPartner = tActorHandle::Of(&partner);
        status.mAnimPartnerState = 150;
        status.mAnimPartnerFlag = true;
        status.mScriptedHold = hold;
        PutInAnimState(player, cScriptedGoal::STATE_REVIVAL);
        goal.Exit();
        // Without the hold, partner, partner state and flag survive the exit. With it, the handle
        // is empty, the state is 891 and the flag is false. The hold itself is false after either
        // round.
        EXPECT_EQ(status.mAnimPartner.Get() == nullptr, hold);
        EXPECT_EQ(status.mAnimPartnerState, hold ? 891 : 150);
        EXPECT_EQ(status.mAnimPartnerFlag, !hold);
        EXPECT_FALSE(status.mScriptedHold);
    }
    EXPECT_EQ(status.mLastScriptUseTime, 12.5f);
}

// State 624 gives way to the PING slot's sub-state 70 and 625 to the PONG slot's 71, while 300 is
// no partner state and keeps its desired state. The received record and the remote-control data
// are cleared in all three cases.
TEST(RemoteAnimGoal, LeavingClearsTheReceivedRecordAndAPartnerStateGivesWayToItsOwnState) {
    for (const int32_t state : {624, 625, 300}) {
        cPlayer player(nullptr, 0, 1);
        player.GetStatusInfo().mReplicated.mReceivedGoal.mGoalWord = 62;
        cAnimStateController* main = player.GetAnimController(MAIN);
        cAnimStateController* upper = player.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
        ASSERT_NE(upper, nullptr);
        ASSERT_TRUE(PlayAt(player, state, 0.4f));
        // The desired state starts out equal to the current one, so a change after Exit can come
        // only from a slot.
        main->mDesiredState = state;
        main->mRemoteControl.mSlots[tRemoteControlRequest::PING].mSubState = 70;
        main->mRemoteControl.mSlots[tRemoteControlRequest::PONG].mSubState = 71;
        upper->mRemoteControl.mPending = true;
        player.GetComponents()->GetRemoteAnimGoal()->Exit();
        EXPECT_EQ(player.GetStatusInfo().mReplicated.mReceivedGoal.MainState(), 891);
        EXPECT_EQ(main->mDesiredState, state == 624 ? 70 : state == 625 ? 71 : 300) << state;
        if (state != 300) {
            // The state that takes over starts at the time the partner state had reached, 0.4,
            // rather than at its beginning.
            EXPECT_FLOAT_EQ(main->GetStartTime(), 0.4f);
        }
        EXPECT_EQ(main->mRemoteControl.mSlots[tRemoteControlRequest::PING].mSubState, ANIMSTATE_MAX);
        EXPECT_FALSE(upper->mRemoteControl.mPending);
    }
}

}  // namespace
