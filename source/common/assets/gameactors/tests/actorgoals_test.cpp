// The actor's goal block (switching, ending, resetting and forgetting), the animation goal's send test,
// the goal sync's reset and the gift table.
#include "source/common/assets/gameactors/actorgoals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every component writes what runs on it into one shared log.
class cRecordingGoal : public cGoal {
public:
    void Reset() override { Note("reset"); }
    void Enter() override { Note("begin"); }
    void Exit() override { Note("end"); }
    bool Update() override {
        Note("update");
        return mUpdateAnswer;
    }
    bool ForgetObject(const void*) override {
        Note("forget");
        return mForgetAnswer;
    }
    void Note(const char* what) { mLog->push_back(mName + ":" + what); }

    std::string mName;
    std::vector<std::string>* mLog = nullptr;
    bool mUpdateAnswer = false;
    bool mForgetAnswer = false;
};

class cRecordingComponents : public cActorComponents {
public:
    cRecordingComponents() {
        for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal) {
            mGoals[goal].mName = std::to_string(goal);
            mGoals[goal].mLog = &mLog;
        }
        mUnselectedGoal.mName = "unselected";
        mUnselectedGoal.mLog = &mLog;
    }
    cGoal* GetGoalComponent(int32_t goal) override {
        cGoal* component = cActorComponents::GetGoalComponent(goal);
        if (component == nullptr) return nullptr;
        return &mGoals[goal == GOAL_NONE ? GOAL_CLEARUPPERBODY : goal];
    }
    cGoal* GetUnselectedComponent() override { return &mUnselectedGoal; }

    cRecordingGoal mGoals[NUM_ACTOR_GOALS];
    cRecordingGoal mUnselectedGoal;
    std::vector<std::string> mLog;
};

using tLog = std::vector<std::string>;

TEST(ActorGoals, NamesRunFromNoneToRidePushable) {
    EXPECT_STREQ(GetActorGoalName(0), "none");
    EXPECT_STREQ(GetActorGoalName(GOAL_TERINT), "terint");
    EXPECT_STREQ(GetActorGoalName(40), "back up");
    EXPECT_STREQ(GetActorGoalName(51), "ridepushable");
    EXPECT_STREQ(GetActorGoalName(52), "");
    EXPECT_STREQ(GetActorGoalName(-1), "");
}

TEST(ActorGoals, SwitchingEndsBeginsAndUpdates) {
    cRecordingComponents block;
    block.mRequestedGoal = GOAL_THROW;
    block.mRequestedUpperGoal = GOAL_UB_IDLE;
    block.mGoals[GOAL_UB_IDLE].mUpdateAnswer = true;
    EXPECT_TRUE(block.UpdateGoals());
    EXPECT_EQ(block.mLog, (tLog{"16:begin", "16:update", "34:begin", "34:update"}));
    block.mLog.clear();
    EXPECT_TRUE(block.UpdateGoals());  // nothing changed: updates only
    EXPECT_EQ(block.mLog, (tLog{"16:update", "34:update"}));

    // Goal 4 ends the throw and runs no component; an upper goal without one answers its change.
    block.mLog.clear();
    block.mRequestedGoal = GOAL_TERINT;
    block.mRequestedUpperGoal = GOAL_ATTACK;
    EXPECT_TRUE(block.UpdateGoals());
    EXPECT_EQ(block.mLog, (tLog{"16:end"}));
    block.mLog.clear();
    EXPECT_FALSE(block.UpdateGoals());
    EXPECT_TRUE(block.mLog.empty());
    EXPECT_EQ(block.mCurrentGoal, GOAL_TERINT);
}

TEST(ActorGoals, OnlyFourGoalsHaveAnEndStep) {
    for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal) {
        cRecordingComponents block;
        block.mCurrentGoal = goal;
        block.EndLowerBodyGoal();
        const bool ends = goal == 16 || goal == 19 || goal == 23 || goal == 27;
        EXPECT_EQ(block.mLog, ends ? tLog{std::to_string(goal) + ":end"} : tLog{}) << goal;
    }
}

TEST(ActorGoals, UpperBodyNoneAndClearShareOneComponentButBeginOnTheChange) {
    cRecordingComponents block;
    block.UpdateGoals();
    EXPECT_EQ(block.mLog, (tLog{"33:update"}));
    block.mLog.clear();
    block.mRequestedUpperGoal = GOAL_CLEARUPPERBODY;
    block.UpdateGoals();
    EXPECT_EQ(block.mLog, (tLog{"33:begin", "33:update"}));
}

TEST(ActorGoals, ResetRunsInTheBlocksOrderAndClearsTheIds) {
    cRecordingComponents block;
    block.mRequestedGoal = block.mCurrentGoal = 5;
    block.mRequestedUpperGoal = block.mCurrentUpperGoal = 31;
    block.Reset();
    const tLog expected = {"1:reset",  "17:reset", "2:reset",  "3:reset",          "5:reset",  "6:reset",  "7:reset",
                           "11:reset", "8:reset",  "10:reset", "unselected:reset", "13:reset", "14:reset", "16:reset",
                           "15:reset", "18:reset", "19:reset", "22:reset",         "23:reset", "24:reset", "49:reset",
                           "25:reset", "26:reset", "27:reset", "28:reset",         "29:reset", "31:reset", "30:reset",
                           "39:reset", "34:reset", "33:reset", "50:reset"};
    EXPECT_EQ(block.mLog, expected);
    EXPECT_EQ(block.mRequestedGoal, 0);
    EXPECT_EQ(block.mCurrentGoal, 0);
    EXPECT_EQ(block.mRequestedUpperGoal, 0);
    EXPECT_EQ(block.mCurrentUpperGoal, 0);
}

TEST(ActorGoals, APropGoingIsForgottenByFourGoalsAndTheVehicleAnswers) {
    cRecordingComponents block;
    block.mGoals[GOAL_SCRIPT].mForgetAnswer = true;
    int prop = 0;
    EXPECT_FALSE(block.OnPropDestroyed(&prop));
    EXPECT_EQ(block.mLog, (tLog{"19:forget", "5:forget", "6:forget", "10:forget"}));
    block.mGoals[GOAL_VEHICLE].mForgetAnswer = true;
    EXPECT_TRUE(block.OnPropDestroyed(&prop));
}

TEST(AnimGoalRecord, SendsOnGoalMoveTurnOrSpeedChanges) {
    tAnimGoalRecord last;
    const auto changed = [&last](auto change) {
        tAnimGoalRecord record = last;
        change(record);
        return record.NeedsSend(last);
    };
    EXPECT_FALSE(changed([](tAnimGoalRecord&) {}));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mGoalWord ^= 1u << 18; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mGoalWord ^= 1u << 19; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mGoalWordAfter = 1; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mSecondGoalWord ^= 1u; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mSecondGoalWordAfter = 7; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mPosition.x = 1.0f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mPosition.x = 0.99f; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mHeading = 0.18f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = 0.17f; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mVelocity.z = 0.25f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mVelocity.z = 0.24f; }));
    // 3.1 to -3.1 is a turn of 0.083 across the half turn.
    last.mHeading = 3.1f;
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = -3.1f; }));
    // A whole turn more is no turn at all.
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = 3.1f + 6.2831855f; }));
}

TEST(AnimGoalSync, ResetKeepsTheLastSentBitAndTheHighBits) {
    tAnimGoalSync sync;
    sync.mFlags = 0xFFFFFFFFu;
    sync.mSendTimer = 2.0f;
    sync.mSendRate = 0.5f;
    sync.mRecords[1].mGoalWord = 5;
    sync.mRecords[0].mUp = COORD3(1.0f, 0.0f, 0.0f);
    sync.Reset();
    EXPECT_EQ(sync.mFlags, 0xFFFC1000u);
    EXPECT_EQ(sync.mSendTimer, 0.0f);
    EXPECT_EQ(sync.mSendRate, 0.0f);
    EXPECT_EQ(sync.mRecords[1].mGoalWord, 891u);
    EXPECT_EQ(sync.mRecords[0].mUp, COORD3(0.0f, 1.0f, 0.0f));
}

TEST(Gifts, TwelveNamesAndAnyOtherNameIsNew) {
    uint8_t given[NUM_GIFT_ITEMS] = {};
    EXPECT_EQ(FindGiftItem("BeachBall"), 0);
    EXPECT_EQ(FindGiftItem("TunDra"), 11);
    EXPECT_EQ(FindGiftItem("beachball"), -1);
    given[FindGiftItem("Dolly")] = 1;
    EXPECT_FALSE(IsNewGift("Dolly", given));
    EXPECT_TRUE(IsNewGift("WaterGun", given));
    EXPECT_TRUE(IsNewGift("Frying Pan", given));
    EXPECT_TRUE(IsNewGift(nullptr, given));
}

}  // namespace
