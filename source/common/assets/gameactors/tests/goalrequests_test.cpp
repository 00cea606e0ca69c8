// Requests through an actor's own goal block reach its real goals: the idle goal stands the actor,
// the level start's hold keeps it there, and the block's reset brings back only the reset goals'
// parameters.
#include <gtest/gtest.h>

#include "source/common/ai/environmentmanager/smallrecords.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

// A player that notes the last main state its goals asked for.
class cRecordingPlayer : public cPlayerActor {
public:
    cRecordingPlayer() : cPlayerActor(nullptr, 0, 1) {}
    void RequestAnimState(int32_t state, int32_t controller) override {
        if (controller == MAIN) mRequested = state;
        cPlayerActor::RequestAnimState(state, controller);
    }
    int32_t mRequested = -1;
};

TEST(GoalRequests, TheIdleRequestStandsThePlayerFromTheNextGoalUpdate) {
    cRecordingPlayer player;
    cActorComponents& goals = *player.GetComponents();
    goals.RequestGoalIdle({}, __FILE__, __LINE__);
    EXPECT_EQ(player.mRequested, -1);  // nothing runs before the update
    goals.UpdateGoals();
    EXPECT_EQ(goals.mCurrentGoal, GOAL_IDLE);
    EXPECT_EQ(player.mRequested, cActorStatusInfo::CASUAL_IDLE_STATE);
}

TEST(GoalRequests, HoldingStillRunsTheIdleGoal) {
    cRecordingPlayer player;
    cActorComponents& goals = *player.GetComponents();
    cRunGoal::tParams run;
    run.mSpeed = 1.0f;
    goals.RequestGoalRun(run, __FILE__, __LINE__);
    goals.UpdateGoals();
    cLevelTransitionServices services;
    services.HoldStill(&player);
    goals.UpdateGoals();
    EXPECT_EQ(goals.mCurrentGoal, GOAL_IDLE);
    EXPECT_EQ(player.mRequested, cActorStatusInfo::CASUAL_IDLE_STATE);
    // Nothing to hold for an actor without a goal block.
    services.HoldStill(nullptr);
}

TEST(GoalRequests, ResetBringsBackTheResetGoalsParametersAndKeepsTheOthers) {
    cPlayerComponents player(nullptr);
    cRunGoal::tParams run;
    run.mSpeed = 0.5f;
    run.mState = 636;
    player.RequestGoalRun(run, __FILE__, __LINE__);
    cChargeGoal::tParams charge;
    charge.mState = 120;
    player.RequestGoalCharge(charge, __FILE__, __LINE__);
    EXPECT_FLOAT_EQ(player.GetRunGoal()->mParams.mSpeed, 0.5f);
    player.ResetGoals();
    EXPECT_FLOAT_EQ(player.GetRunGoal()->mParams.mSpeed, 0.0f);
    EXPECT_EQ(player.GetRunGoal()->mParams.mState, 450);
    // The charge goal is left out of the player's reset.
    EXPECT_EQ(static_cast<cChargeGoal*>(player.GetGoal(GOAL_CHARGE))->mParams.mState, 120);
    EXPECT_EQ(player.mRequestedGoal, GOAL_NONE);
}

}  // namespace
