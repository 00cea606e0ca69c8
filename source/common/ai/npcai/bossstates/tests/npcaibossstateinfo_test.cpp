// The boss state info's records and state steps, on a state info of its own: the enter and swap
// sequences, the reset values, the damage history's ring and the food tracker's list.
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/npcai/bossstates/bossdefinitions.h"

namespace {

constexpr tBossKind DIVA = 18;

const tBossStateDef* Def(tBossStateId state) { return &BossStateDefTable[DIVA][state]; }

class BossStateInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader stamps every record with its kind and state; the tests do the same.
        for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[DIVA][state].mKind = DIVA;
            BossStateDefTable[DIVA][state].mState = state;
        }
        mInfo.Reset(DIVA);
    }
    void TearDown() override { ResetBossDefinitionsForTest(); }
    cNPCAIBossStateInfo mInfo;
};

// A script of steps ("e<state>@<time>" enters, "s@<time>" swaps with the bits 0) and what must hold
// after it: current and previous state with their enter times, and one exit time.
TEST_F(BossStateInfo, EnterAndSwapSequencesKeepStatesTimesAndExitTimes) {
    struct tStep {
        bool mSwap;
        tBossStateId mState;
        float mTime;
    };
    struct tCase {
        const char* mWhat;
        std::vector<tStep> mSteps;
        int32_t mCurrent, mPrevious;
        float mCurrentEnter, mPreviousEnter;
        tBossStateId mExitState;
        float mExitTime;
    };
    const tCase cases[] = {
        {"one entry leaves no exit time", {{false, 4, 1.0f}}, 4, -1, 1.0f, 0.0f, 4, BOSS_NEVER_LEFT},
        {"two entries", {{false, 4, 1.0f}, {false, 9, 2.0f}}, 9, 4, 2.0f, 1.0f, 4, 2.0f},
        {"enter A, enter B, revert",
         {{false, 4, 1.0f}, {false, 9, 2.0f}, {true, 0, 3.5f}},
         4,
         9,
         1.0f,
         2.0f,
         9,
         3.5f},
        {"two swaps restore",
         {{false, 4, 1.0f}, {false, 9, 2.0f}, {true, 0, 3.0f}, {true, 0, 5.0f}},
         9,
         4,
         2.0f,
         1.0f,
         4,
         5.0f},
        {"a swap without a previous state does nothing", {{true, 0, 3.0f}}, -1, -1, 0.0f, 0.0f, 0, BOSS_NEVER_LEFT},
        {"a swap after one entry does nothing", {{false, 4, 1.0f}, {true, 0, 3.0f}}, 4, -1, 1.0f, 0.0f, 4,
         BOSS_NEVER_LEFT},
        {"re-entering the same state stamps its exit",
         {{false, 4, 1.0f}, {false, 4, 2.0f}},
         4,
         4,
         2.0f,
         1.0f,
         4,
         2.0f},
    };
    for (const tCase& c : cases) {
        mInfo.Reset(DIVA);
        for (const tStep& step : c.mSteps) {
            if (step.mSwap)
                mInfo.SwapWithPreviousState(step.mTime, false);
            else
                mInfo.EnterState(Def(step.mState), step.mTime);
        }
        EXPECT_EQ(mInfo.GetCurrentStateId(), c.mCurrent) << c.mWhat;
        EXPECT_EQ(mInfo.GetPreviousStateId(), c.mPrevious) << c.mWhat;
        EXPECT_FLOAT_EQ(mInfo.mCurrentEnterTime, c.mCurrentEnter) << c.mWhat;
        EXPECT_FLOAT_EQ(mInfo.mPreviousEnterTime, c.mPreviousEnter) << c.mWhat;
        EXPECT_FLOAT_EQ(mInfo.mExitTimes[c.mExitState], c.mExitTime) << c.mWhat;
    }
}

TEST_F(BossStateInfo, TheChangedFlagIsSetByEntriesTakesTheSwapsBitsAndStaysWithoutAPreviousState) {
    EXPECT_TRUE(mInfo.mStateChanged);
    mInfo.mStateChanged = false;
    mInfo.SwapWithPreviousState(1.0f, true);
    EXPECT_FALSE(mInfo.mStateChanged) << "no previous state: not even the flag changes";
    mInfo.EnterState(Def(1), 1.0f);
    EXPECT_TRUE(mInfo.mStateChanged);
    mInfo.EnterState(Def(2), 2.0f);
    mInfo.SwapWithPreviousState(3.0f, false);
    EXPECT_FALSE(mInfo.mStateChanged);
    mInfo.SwapWithPreviousState(4.0f, true);
    EXPECT_TRUE(mInfo.mStateChanged);
}

// The reset forgets a predecessor's states and exit times; the candidates keep their landed
// construction and reset; the targeting tuning is the fixed one.
TEST_F(BossStateInfo, ResetForgetsThePredecessorAndKeepsTheFixedTuning) {
    mInfo.EnterState(Def(5), 1.0f);
    mInfo.EnterState(Def(6), 2.0f);
    mInfo.mCandidates[3].mIdentity = 3;
    mInfo.mCandidates[3].mFirstList.Add(1.0f, 10.0f, 2, 1.0f);
    mInfo.mCandidates[3].mSecondIdentity = 7;
    mInfo.mTuning.mClearoutRangeSquared = 9.0f;
    mInfo.mEventsApplied = 4;
    mInfo.Reset(DIVA);
    EXPECT_EQ(mInfo.mCurrentState, nullptr);
    EXPECT_EQ(mInfo.mPreviousState, nullptr);
    EXPECT_FLOAT_EQ(mInfo.mExitTimes[5], BOSS_NEVER_LEFT);
    EXPECT_TRUE(mInfo.mStateChanged);
    EXPECT_EQ(mInfo.mDefaultState, 0);
    EXPECT_EQ(mInfo.mEventsApplied, 0);
    EXPECT_EQ(mInfo.mTargeting.mOwner, &mInfo);
    EXPECT_EQ(mInfo.mLogicRecords.mKind, DIVA);
    const tBossTargetCandidate& candidate = mInfo.mCandidates[3];
    EXPECT_EQ(candidate.mIdentity, tBossTargetCandidate::NO_IDENTITY);
    EXPECT_FLOAT_EQ(candidate.mFirstList.mTotal, 0.0f);
    EXPECT_EQ(candidate.mFirstList.mNextIndex, 0);
    EXPECT_EQ(candidate.mSecondIdentity, 7) << "the second identity block outlives a reset";
    const tTimedEntryList::tEntry& fresh = mInfo.mCandidates[4].mSecondList.mEntries[19];
    EXPECT_EQ(fresh.mTime, -1.0f);
    EXPECT_EQ(fresh.mKind, tTimedEntryList::NO_KIND);
    const tBossTargetingTuning& t = mInfo.mTuning;
    const float floats[] = {t.mMinTargetTime, t.mRecentHitThreshold, t.mCloseDistanceSquared, t.mDamageWindow,
                            t.mClearoutRangeSquared, t.mDisengageTime, t.mEngagedTimeLimit};
    const float expectedFloats[] = {1.0f, 2.0f, 0.37162f, 8.0f, 3.34459f, 0.5f, 3.0f};
    for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(floats[i], expectedFloats[i]) << i;
    const int32_t ints[] = {t.mCloseCount, t.mDamageWeight, t.mRecentHitBonus, t.mProximityUnit, t.mVisibilityBonus};
    const int32_t expectedInts[] = {10, 30, 10, 10, 8};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ints[i], expectedInts[i]) << i;
    EXPECT_EQ(mInfo.GetCandidate(14), nullptr);
    EXPECT_EQ(mInfo.GetCandidate(-1), nullptr);
}

TEST_F(BossStateInfo, RevertStateAnswersThePreviousElseTheCurrentElseNothing) {
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 0);
    mInfo.EnterState(Def(5), 1.0f);
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 5);
    mInfo.EnterState(Def(8), 2.0f);
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 5);
    EXPECT_EQ(mInfo.GetCurrentStateId(), 8) << "the event changes the state, not the sender";
}

TEST(BossConditionClock, IsTrueWhileTheTrueStampIsTheLater) {
    tBossConditionClock clock;
    EXPECT_FALSE(clock.IsTrue()) << "never updated";
    clock.Update(true, 2.0f);
    EXPECT_TRUE(clock.IsTrue());
    clock.Update(false, 2.5f);
    EXPECT_FALSE(clock.IsTrue());
    clock.SetTrueFromNow(3.0f);
    EXPECT_TRUE(clock.IsTrue());
    EXPECT_FLOAT_EQ(clock.mFalseTime, 3.0f - 1.0f / 30.0f);
}

// 40 entries in a ring of 32: the last 31 count, the sum holds all 40; the window's bounds.
TEST(DamageHistory, KeepsTheLast31AndCountsTheWindowWithTheMinimumInAndTheMaximumOut) {
    tDamageHistory history;
    for (int32_t i = 0; i < 40; ++i) {
        history.mCurrentTime = static_cast<float>(i);
        history.Add(1.0f, 1.0f);
    }
    EXPECT_EQ(history.CountInWindow(100.0f, 0.0f, 2.0f), 31);
    EXPECT_FLOAT_EQ(history.mSum, 40.0f);
    EXPECT_EQ(history.CountInWindow(2.0f, 0.0f, 2.0f), 3) << "now - window <= time: 37, 38 and 39";
    tDamageHistory bounds;
    bounds.Add(5.0f, 1.0f);
    bounds.Add(5.0f, 2.0f);
    EXPECT_EQ(bounds.CountInWindow(1.0f, 1.0f, 2.0f), 1) << "the minimum counts, the maximum does not";
    EXPECT_EQ(tDamageHistory().CountInWindow(1.0f, 0.0f, 10.0f), 0);
}

TEST(BossFoodTracker, KeepsThirtyReadyPropsOnceAndFreesTheSlotARemovalVacates) {
    tBossFoodTracker food;
    food.Add(1, false);
    EXPECT_EQ(food.mCount, 0) << "only ready props";
    for (int32_t id = 100; id < 131; ++id) food.Add(id, true);
    EXPECT_EQ(food.mCount, 30) << "the 31st is ignored";
    food.Add(100, true);
    EXPECT_EQ(food.mCount, 30);
    food.Remove(101);
    EXPECT_EQ(food.mCount, 29);
    EXPECT_EQ(food.mIds[1], 129) << "the last entry fills the gap";
    EXPECT_EQ(food.mIds[29], tBossFoodTracker::NO_PROP) << "and its old slot is freed";
    food.Remove(555);
    EXPECT_EQ(food.mCount, 29);
}

// The throw record's reset keeps the spin; the state info's reset resets it.
TEST_F(BossStateInfo, TheThrowRecordResetsToNoPropsHoldPoint22AndVisibleAndKeepsTheSpin) {
    tBossThrowDescription& record = mInfo.mLogicRecords.mThrow;
    record.mPropIds[3] = 12;
    record.mPropsCreated = 4;
    record.mSpin = true;
    record.mSpinVector = COORD3(1.0f, 2.0f, 3.0f);
    record.mCreationDone = true;
    record.Reset();
    for (int32_t id : record.mPropIds) EXPECT_EQ(id, tBossThrowDescription::NO_PROP_ID);
    EXPECT_EQ(record.mPropsCreated, 0);
    EXPECT_FALSE(record.mCreationDone);
    EXPECT_EQ(record.mHoldBone, 22);
    EXPECT_TRUE(record.mSetFlag4000);
    EXPECT_FLOAT_EQ(record.mValueFive, 5.0f);
    EXPECT_FLOAT_EQ(record.mValueThirty, 30.0f);
    EXPECT_TRUE(record.mSpin);
    EXPECT_FLOAT_EQ(record.mSpinVector.y, 2.0f);
    // A quarter turn back about z.
    EXPECT_NEAR(record.mRotation.z, -0.70710678f, 1e-6f);
    EXPECT_NEAR(record.mRotation.w, 0.70710678f, 1e-6f);
    // A count no list holds (a replay's) names no slot.
    record.mPropsCreated = 17;
    EXPECT_EQ(record.TakeLastProp(nullptr), nullptr);
    EXPECT_EQ(record.mPropsCreated, 17);
    record.mPropsCreated = 0;
    EXPECT_EQ(record.TakeLastProp(nullptr), nullptr);
}

}  // namespace
