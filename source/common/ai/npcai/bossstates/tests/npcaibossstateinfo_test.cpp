// The boss state info's records and state steps, on a state info of its own: the enter and swap
// sequences, the reset values, the damage history's ring and the food tracker's list.
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/core/config.h"

namespace {

// The kind table further down gives kind 18 the block named "diva", which adds 4 bytes to a replay
// frame. The frame sizes below rest on that.
constexpr tBossKind DIVA = 18;

// Returns the address of the global table's own record, so two state infos that entered the same
// state compare equal by pointer. The state isn't checked and must be below NUM_BOSS_STATES.
const tBossStateDef* Def(tBossStateId state) { return &BossStateDefTable[DIVA][state]; }

// Holds one state info, reset for the diva before each test. The definitions it enters live in a
// global table, so SetUp stamps them and TearDown undoes the changes for the next test.
class BossStateInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader stamps every record with its kind and state; the tests do the same.
        for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
            // The stamps repeat the record's place in the table, so the id read from a definition
            // and the index it was fetched with agree: Def(4) is state 4 of kind 18.
            BossStateDefTable[DIVA][state].mKind = DIVA;
            BossStateDefTable[DIVA][state].mState = state;
        }
        // Leaves the state info without a current or previous state, which the first steps of the
        // tests below count on.
        mInfo.Reset(DIVA);
    }
    // BossReplay's own TearDown calls this one as well, so a replay test that stamps the records
    // of other kinds ends here too.
    void TearDown() override { ResetBossDefinitionsForTest(); }
    cNPCAIBossStateInfo mInfo;
};

// A script of steps ("e<state>@<time>" enters, "s@<time>" swaps with the bits 0) and what must hold
// after it: current and previous state with their enter times, and one exit time.
TEST_F(BossStateInfo, EnterAndSwapSequencesKeepStatesTimesAndExitTimes) {
    // One scripted call. A swap takes its states from the state info itself, so mState is ignored
    // when mSwap is set and the rows put 0 there.
    struct tStep {
        bool mSwap;
        tBossStateId mState;
        float mTime;
    };
    struct tCase {
        const char* mWhat;
        std::vector<tStep> mSteps;
        // -1 stands for no state, which is what the two getters answer while the matching pointer
        // is null.
        int32_t mCurrent, mPrevious;
        float mCurrentEnter, mPreviousEnter;
        // Just one exit slot is compared for each script: the one the script's last effective step
        // stamps, or one that must still read BOSS_NEVER_LEFT.
        tBossStateId mExitState;
        float mExitTime;
    };
    // The revert row traced: entering 9 at 2.0 moves 4 and its enter time 1.0 to the previous side
    // and stamps 4's exit with 2.0. The swap at 3.5 trades both pairs and stamps 9's exit with
    // 3.5. State 4 is current again with its old enter time 1.0, not 3.5, because a swap moves the
    // enter times along and doesn't restamp them.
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
        // The cases share one state info. Without the reset, an exit time stamped for state 4 by
        // an earlier script would break the later row that expects BOSS_NEVER_LEFT there.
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
        // In the row with two swaps the second one leaves state 4 again, so its slot goes from 2.0
        // to 5.0: an exit time is that of the latest exit.
        EXPECT_FLOAT_EQ(mInfo.mExitTimes[c.mExitState], c.mExitTime) << c.mWhat;
    }
}

TEST_F(BossStateInfo, TheChangedFlagIsSetByEntriesTakesTheSwapsBitsAndStaysWithoutAPreviousState) {
    EXPECT_TRUE(mInfo.mStateChanged);
    // The reset leaves the flag true. It is cleared by hand so that the swap below, which passes
    // true, would show if it touched the flag.
    mInfo.mStateChanged = false;
    mInfo.SwapWithPreviousState(1.0f, true);
    EXPECT_FALSE(mInfo.mStateChanged) << "no previous state: not even the flag changes";
    mInfo.EnterState(Def(1), 1.0f);
    EXPECT_TRUE(mInfo.mStateChanged);
    mInfo.EnterState(Def(2), 2.0f);
    // The second argument replaces the flag outright. The entry just before set it to true, and
    // this swap brings it down to false, while the next one raises it again.
    mInfo.SwapWithPreviousState(3.0f, false);
    EXPECT_FALSE(mInfo.mStateChanged);
    mInfo.SwapWithPreviousState(4.0f, true);
    EXPECT_TRUE(mInfo.mStateChanged);
}

// The reset forgets a predecessor's states and exit times; the candidates keep their landed
// construction and reset; the targeting tuning is the fixed one.
TEST_F(BossStateInfo, ResetForgetsThePredecessorAndKeepsTheFixedTuning) {
    // Two entries are needed: the second fills the previous state and stamps state 5's exit with
    // 2.0, so the reset has both to clear.
    mInfo.EnterState(Def(5), 1.0f);
    mInfo.EnterState(Def(6), 2.0f);
    // Spoils one candidate's identity, hit list, score and condition clock, plus a tuning value
    // and the event count, so that each check after the reset compares against something that had
    // really changed.
    mInfo.mCandidates[3].mIdentity = 3;
    mInfo.mCandidates[3].mFirstList.Add(1.0f, 10.0f, 2, 1.0f);
    mInfo.mCandidates[3].mScore = 7;
    mInfo.mCandidates[3].mDown.SetTrueFromNow(2.0f);
    mInfo.mTuning.mClearoutRangeSquared = 9.0f;
    mInfo.mEventsApplied = 4;
    mInfo.Reset(DIVA);
    EXPECT_EQ(mInfo.mCurrentState, nullptr);
    EXPECT_EQ(mInfo.mPreviousState, nullptr);
    EXPECT_FLOAT_EQ(mInfo.mExitTimes[5], BOSS_NEVER_LEFT);
    EXPECT_TRUE(mInfo.mStateChanged);
    EXPECT_EQ(mInfo.mDefaultState, 0);
    EXPECT_EQ(mInfo.mEventsApplied, 0);
    // The targeting record points back at the state info that contains it, so the pointer has to
    // name this very object after a reset.
    EXPECT_EQ(mInfo.mTargeting.mOwner, &mInfo);
    EXPECT_EQ(mInfo.mLogicRecords.mKind, DIVA);
    const tBossTargetCandidate& candidate = mInfo.mCandidates[3];
    EXPECT_EQ(candidate.mIdentity, tBossTargetCandidate::NO_IDENTITY);
    EXPECT_FLOAT_EQ(candidate.mFirstList.mTotal, 0.0f);
    EXPECT_EQ(candidate.mFirstList.mNextIndex, 0);
    EXPECT_FALSE(candidate.mDown.IsTrue());
    EXPECT_EQ(candidate.mScore, 7) << "the score and its terms outlive a reset";
    // Candidate 4 was never touched and 19 is the last of a list's 20 entries, so this shows that
    // the empty values reach the end of the list: time -1 and no kind, not zeros.
    const tTimedEntryList::tEntry& fresh = mInfo.mCandidates[4].mSecondList.mEntries[19];
    EXPECT_EQ(fresh.mTime, -1.0f);
    EXPECT_EQ(fresh.mKind, tTimedEntryList::NO_KIND);
    const tBossTargetingTuning& t = mInfo.mTuning;
    // The two arrays are matched by position, so a value added to one needs its partner at the
    // same place in the other. The fifth value is the clearout range, set to 9 above and back at
    // 3.34459 here. A failure prints the index.
    const float floats[] = {t.mMinTargetTime, t.mRecentHitThreshold, t.mCloseDistanceSquared, t.mDamageWindow,
                            t.mClearoutRangeSquared, t.mDisengageTime, t.mEngagedTimeLimit};
    const float expectedFloats[] = {1.0f, 2.0f, 0.37162f, 8.0f, 3.34459f, 0.5f, 3.0f};
    for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(floats[i], expectedFloats[i]) << i;
    const int32_t ints[] = {t.mCloseCount, t.mDamageWeight, t.mRecentHitBonus, t.mProximityUnit, t.mVisibilityBonus};
    const int32_t expectedInts[] = {10, 30, 10, 10, 8};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ints[i], expectedInts[i]) << i;
    // The candidates are slots 0 to 13. An index just outside either end answers null, so callers
    // have to test the pointer.
    EXPECT_EQ(mInfo.GetCandidate(14), nullptr);
    EXPECT_EQ(mInfo.GetCandidate(-1), nullptr);
}

// The mover names its definitions in the block of the kind its state info was reset for.
TEST_F(BossStateInfo, TheMoversCurrentLocoDefIsTheEntryOfItsKindsBlock) {
    // 77 is a marker written into entry 3 of the diva's block, so reading it back through the
    // mover shows that both the kind and the index were used for the lookup.
    gBossLocoDefs[DIVA].mDefs[3].mId = 77;
    mInfo.mMover.mCurrentLocoDef = 3;
    ASSERT_NE(mInfo.mMover.GetCurrentLocoDef(), nullptr);
    EXPECT_EQ(mInfo.mMover.GetCurrentLocoDef()->mId, 77);
    // One index below the range and one just past it: both answer null and read no neighbouring
    // entry.
    for (int32_t index : {-1, NUM_BOSS_LOCODEFS}) {
        mInfo.mMover.mCurrentLocoDef = index;
        EXPECT_EQ(mInfo.mMover.GetCurrentLocoDef(), nullptr) << index;
    }
    // A reset without an argument leaves the mover without a kind, so there is no block to look
    // the index up in.
    mInfo.Reset();
    EXPECT_EQ(mInfo.mMover.GetCurrentLocoDef(), nullptr) << "no kind, no block";
}

// The answer falls back in steps: 0 while no state was entered, 5 as the current state while it is
// the sole one, and 5 as the previous state once 8 is current. The state info isn't changed by the
// call.
TEST_F(BossStateInfo, RevertStateAnswersThePreviousElseTheCurrentElseNothing) {
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 0);
    mInfo.EnterState(Def(5), 1.0f);
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 5);
    mInfo.EnterState(Def(8), 2.0f);
    EXPECT_EQ(mInfo.RevertState(nullptr, 1.0f, false), 5);
    EXPECT_EQ(mInfo.GetCurrentStateId(), 8) << "the event changes the state, not the sender";
}

// The clock keeps two time stamps, one for the last true and one for the last false, and compares
// them. Nothing has to be cleared when the condition flips, because the newer stamp wins.
TEST(BossConditionClock, IsTrueWhileTheTrueStampIsTheLater) {
    tBossConditionClock clock;
    EXPECT_FALSE(clock.IsTrue()) << "never updated";
    clock.Update(true, 2.0f);
    EXPECT_TRUE(clock.IsTrue());
    clock.Update(false, 2.5f);
    EXPECT_FALSE(clock.IsTrue());
    clock.SetTrueFromNow(3.0f);
    EXPECT_TRUE(clock.IsTrue());
    // SetTrueFromNow also moves the false stamp, to a thirtieth of a second before the given time:
    // 3.0 gives about 2.967. The false stamp of 2.5 from the update above is gone.
    EXPECT_FLOAT_EQ(clock.mFalseTime, 3.0f - 1.0f / 30.0f);
}

// 40 entries in a ring of 32: the last 31 count, the sum holds all 40; the window's bounds.
TEST(DamageHistory, KeepsTheLast31AndCountsTheWindowWithTheMinimumInAndTheMaximumOut) {
    tDamageHistory history;
    for (int32_t i = 0; i < 40; ++i) {
        // Add has no time parameter and takes the entry's time from mCurrentTime, so the clock
        // must be set before each call. The entries get the times 0 to 39.
        history.mCurrentTime = static_cast<float>(i);
        history.Add(1.0f, 1.0f);
    }
    // The window of 100 reaches back past time 0, so time excludes nothing and the result is the
    // number the ring still holds. One of its 32 places stays out of the count.
    EXPECT_EQ(history.CountInWindow(100.0f, 0.0f, 2.0f), 31);
    EXPECT_FLOAT_EQ(history.mSum, 40.0f);
    // The clock still stands at 39 from the last turn of the loop, so a window of 2 reaches back
    // to 37, and the entry at exactly 37 counts.
    EXPECT_EQ(history.CountInWindow(2.0f, 0.0f, 2.0f), 3) << "now - window <= time: 37, 38 and 39";
    tDamageHistory bounds;
    // Both entries carry the same time, so the band alone decides between them. It tests Add's
    // second argument, here 1 and 2, and not the amount of 5.
    bounds.Add(5.0f, 1.0f);
    bounds.Add(5.0f, 2.0f);
    EXPECT_EQ(bounds.CountInWindow(1.0f, 1.0f, 2.0f), 1) << "the minimum counts, the maximum does not";
    // A history without entries answers 0.
    EXPECT_EQ(tDamageHistory().CountInWindow(1.0f, 0.0f, 10.0f), 0);
}

// The sum takes the amounts of what the count counts: the ring's last 31, the window and the band.
TEST(DamageHistory, SumsTheAmountsOfTheHeldEntriesInTheWindowAndTheBand) {
    tDamageHistory history;
    for (int32_t i = 0; i < 40; ++i) {
        history.mCurrentTime = static_cast<float>(i);
        // Amount and band value differ from entry to entry: the amount equals the time and the
        // band value runs 0, 1, 2, 0 and so on. The sum therefore tells which entries were taken,
        // not just how many.
        history.Add(static_cast<float>(i), static_cast<float>(i % 3));
    }
    // The first row worked out: 31 entries with the amounts 9 to 39 give 31 * (9 + 39) / 2 = 744.
    // The band 0 to 3 admits each of the values 0, 1 and 2.
    struct tCase {
        float mWindow, mLow, mHigh, mSum;
        const char* mWhy;
    } cases[] = {
        {100.0f, 0.0f, 3.0f, 744.0f, "entries 9..39 only: the ring keeps 31"},
        {2.0f, 0.0f, 3.0f, 37.0f + 38.0f + 39.0f, "time at least clock - window"},
        {2.0f, 1.0f, 2.0f, 37.0f, "low = 1 takes the value 1 (37 % 3), high = 2 leaves 38 out"},
        {2.0f, 0.0f, 0.0f, 0.0f, "an empty band"},
    };
    for (const tCase& c : cases) EXPECT_FLOAT_EQ(history.SumInWindow(c.mWindow, c.mLow, c.mHigh), c.mSum) << c.mWhy;
    // 0 + 1 + ... + 39 = 780. The member adds up everything ever given to Add, so it is 36 more
    // than the 744 still held, the entries 0 to 8.
    EXPECT_FLOAT_EQ(history.mSum, 780.0f) << "the running sum never drops what the ring lets go";
}

TEST(BossFoodTracker, KeepsThirtyReadyPropsOnceAndFreesTheSlotARemovalVacates) {
    tBossFoodTracker food;
    // A prop that isn't ready is dropped and not remembered, so it has to be added again once it
    // is ready.
    food.Add(1, false);
    EXPECT_EQ(food.mCount, 0) << "only ready props";
    // 31 ids are offered and 100 to 129 fill slots 0 to 29. Id 130 finds the list full and is
    // dropped without displacing an older one.
    for (int32_t id = 100; id < 131; ++id) food.Add(id, true);
    EXPECT_EQ(food.mCount, 30) << "the 31st is ignored";
    food.Add(100, true);
    EXPECT_EQ(food.mCount, 30);
    food.Remove(101);
    EXPECT_EQ(food.mCount, 29);
    // Removal moves the last entry into the gap and doesn't shift the rest, so ids stay packed
    // from slot 0 but lose their order. Id 129 goes from slot 29 to slot 1, where 101 stood.
    EXPECT_EQ(food.mIds[1], 129) << "the last entry fills the gap";
    EXPECT_EQ(food.mIds[29], tBossFoodTracker::NO_PROP) << "and its old slot is freed";
    // An id the list doesn't hold changes nothing, so a caller needn't check first.
    food.Remove(555);
    EXPECT_EQ(food.mCount, 29);
}

// The throw record's reset keeps the spin; the state info's reset resets it.
TEST_F(BossStateInfo, TheThrowRecordResetsToNoPropsHoldPoint22AndVisibleAndKeepsTheSpin) {
    // A reference into the state info, so Reset below acts on the throw record alone and not on
    // its owner.
    tBossThrowDescription& record = mInfo.mLogicRecords.mThrow;
    record.mPropIds[3] = 12;
    record.mPropsCreated = 4;
    record.mSpin = true;
    record.mSpinVector = COORD3(1.0f, 2.0f, 3.0f);
    record.mCreationDone = true;
    record.Reset();
    // Covers the whole id list, so a slot that was never set must hold NO_PROP_ID too and not just
    // slot 3.
    for (int32_t id : record.mPropIds) EXPECT_EQ(id, tBossThrowDescription::NO_PROP_ID);
    EXPECT_EQ(record.mPropsCreated, 0);
    EXPECT_FALSE(record.mCreationDone);
    EXPECT_EQ(record.mHoldBone, 22);
    EXPECT_TRUE(record.mSetFlag4000);
    EXPECT_FLOAT_EQ(record.mValueFive, 5.0f);
    EXPECT_FLOAT_EQ(record.mValueThirty, 30.0f);
    // The spin flag and its vector are set apart from the rest: they pass through this reset
    // unchanged, while the other fields set above go back.
    EXPECT_TRUE(record.mSpin);
    EXPECT_FLOAT_EQ(record.mSpinVector.y, 2.0f);
    // A quarter turn back about z.
    EXPECT_NEAR(record.mRotation.z, -0.70710678f, 1e-6f);
    // A rotation by -90 degrees about z has z = sin(-45°) and w = cos(-45°), hence the pair of
    // -0.7071 and 0.7071.
    EXPECT_NEAR(record.mRotation.w, 0.70710678f, 1e-6f);
    // A count no list holds (a replay's) names no slot.
    record.mPropsCreated = 17;
    // The id list has 16 slots, so 17 is out of range. The call answers null and leaves the count
    // as it was, and the same goes for a count of 0 below.
    EXPECT_EQ(record.TakeLastProp(nullptr), nullptr);
    EXPECT_EQ(record.mPropsCreated, 17);
    record.mPropsCreated = 0;
    EXPECT_EQ(record.TakeLastProp(nullptr), nullptr);
}

// ---- The replay record ----

class BossReplay : public BossStateInfo {
protected:
    // The setting is global, so its value is saved before it is switched on. The base SetUp has to
    // be called by name, since this override hides it and the definitions would stay unstamped.
    void SetUp() override {
        BossStateInfo::SetUp();
        mSaved = gConfig.enable_boss_replay;
        gConfig.enable_boss_replay = 1;
    }
    // Undoes SetUp in reverse order, the setting first and the definitions after it.
    void TearDown() override {
        gConfig.enable_boss_replay = mSaved;
        BossStateInfo::TearDown();
    }
    // A state info with something other than its reset value in every record the frame carries.
    void Fill(cNPCAIBossStateInfo& info) {
        // Two entries, so the frame has both a current state, 9, and a previous one, 4, to carry
        // as table positions.
        info.EnterState(Def(4), 1.5f);
        info.EnterState(Def(9), 2.5f);
        info.mClock = 3.25f;
        info.mNextState = 7;
        // Has to come after the entries, because EnterState sets this flag to true.
        info.mStateChanged = false;
        info.mCandidates[0].mIdentity = 0;
        info.mCandidates[0].mCounter = 3;
        info.mCandidates[0].mRelativeAngle = -1.25f;
        info.mCandidates[0].mFirstList.Add(2.0f, 15.0f, 4, 1.5f);
        info.mCandidates[1].mIdentity = 1;
        info.mCandidates[1].mSecondList.Add(2.5f, 7.0f, 2, 0.5f);
        info.mCandidates[1].mInClearoutRange.mFalseTime = 6.5f;
        info.mCandidates[1].mScore = 140;  // a score is no slot: any value travels
        info.mCandidates[1].mVisibilityScore = 99;
        // An entry is a candidate index with its value. The last place is filled, so the layout
        // test can tell whether the ranking is written to its end.
        info.mScoreRanking[13] = {12, 44.0f};
        info.mDamageReceivedRanking[0] = {1, 3.0f};
        info.mTimedList.Add(1.0f, 2.0f, 3, 4.0f);
        // The highest index a frame may carry. The tests of refused frames below use 32.
        info.mMover.mCurrentLocoDef = 31;
        info.mMover.mPreviousLocoDef = 2;
        tBossThrowDescription& record = info.mLogicRecords.mThrow;
        // The last of the 16 slots, so the word after it must be the number of props to create.
        record.mPropIds[15] = 8191;
        record.mPropsToCreate = 16;
        record.mPropsCreated = 2;
        record.mHoldBone = 15;
        record.mSpin = true;
        record.mSpinVector = COORD3(0.0f, 4.0f, 0.0f);
        record.mCollisionCallback = true;
        record.mCollisionValue = 1;
        record.mPitch = 0.5f;
        info.mLocoWarp.mHeading = 1.25f;
        // The reset already sets flag 1. With this one the three flags read false, true, true,
        // which gives the byte pattern the layout test looks for.
        info.mLocoWarp.mFlags[2] = true;
        info.mLocoWarp.mVectors[2] = COORD3(0.0f, 0.0f, -2.0f);
        // GetKindBlock returns the base type. The cast holds because the block of kind 18 is the
        // diva's.
        static_cast<cNPCAIDivaStateData*>(info.GetKindBlock(DIVA))->mFlags[1] = true;
    }
    // Writes into a fresh stream, so offset 0 of the result is the start of the frame. With the
    // setting off the result is empty.
    cBossReplayStream Written(const cNPCAIBossStateInfo& info) {
        cBossReplayStream stream;
        info.WriteReplay(stream);
        return stream;
    }
    // Puts the word together from single bytes, lowest first, so the checks don't depend on the
    // byte order of the machine. The bytes are widened before the shift so that the top one can't
    // run into a sign bit. There is no bounds check: the offset must leave 4 bytes in the stream.
    static uint32_t WordAt(const cBossReplayStream& stream, size_t offset) {
        const uint8_t* at = stream.Data() + offset;
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
               static_cast<uint32_t>(at[3]) << 24;
    }
    // Takes its type from the setting itself, so saving and restoring loses nothing if that type
    // changes.
    decltype(gConfig.enable_boss_replay) mSaved = 0;
};

TEST_F(BossReplay, WritesNothingWhileTheSettingIsOff) {
    gConfig.enable_boss_replay = 0;
    // Not even the guard word is written.
    EXPECT_EQ(Written(mInfo).Size(), 0u);
}

// The layout: each record where its stated size puts it, little-endian, states as table indices.
TEST_F(BossReplay, TheFrameLaysItsRecordsOutAtTheirStatedSizes) {
    Fill(mInfo);
    const cBossReplayStream frame = Written(mInfo);
    // 3040 + 4 = 3044 bytes. A wrong size stops the test here, before the reads at fixed offsets
    // below could run past the end.
    ASSERT_EQ(frame.Size(), BOSS_REPLAY_FRAME_BYTES + 4) << "the diva's block is one word";
    EXPECT_EQ(BOSS_REPLAY_FRAME_BYTES, 3040u);
    EXPECT_EQ(WordAt(frame, 0), 0xB055B055u);
    EXPECT_EQ(frame.Data()[0], 0x55) << "little-endian";
    // The first 4 steps over the guard word and the second over the candidate's identity, which
    // comes first in its 760 bytes.
    EXPECT_EQ(WordAt(frame, 4 + 4), 3u) << "candidate 0's counter";
    // The frame holds the candidates 0 and 1 and no others, although the state info has 14.
    EXPECT_EQ(WordAt(frame, 4 + 760), 1u) << "candidate 1's identity";
    EXPECT_EQ(WordAt(frame, 4 + 760 + 756), 99u) << "candidate 1's visibility score last";
    const size_t rankings = 4 + 2 * 760;
    EXPECT_EQ(WordAt(frame, rankings), 1u) << "the damage-received ranking first";
    // Four rankings of 14 entries at 8 bytes make 4 * 112 = 448 bytes. The last entry of the
    // fourth starts at 1524 + 336 + 104 = 1964 and opens with the candidate index.
    EXPECT_EQ(WordAt(frame, rankings + 3 * 112 + 13 * 8), 12u) << "the score ranking last";
    const size_t timed = rankings + 448;
    // A list opens with three words, the third being the next index, followed by 20 entries of 16
    // bytes: 12 + 320 = 332. One Add has moved the index to 1.
    EXPECT_EQ(WordAt(frame, timed + 8), 1u) << "the timed list's next index";
    const size_t mover = timed + 332;
    EXPECT_EQ(WordAt(frame, mover), 31u);
    EXPECT_EQ(WordAt(frame, mover + 4), 2u);
    const size_t warp = mover + 440;
    EXPECT_EQ(WordAt(frame, warp), 0x3FA00000u) << "the heading at the last choice, 1.25";
    EXPECT_EQ(WordAt(frame, warp + 12), 0x3DB2B8C7u) << "the 5-degree tolerance";
    // The flags take one byte each and a zero byte fills the word. The lowest byte is flag 0, so
    // false, true, true reads as 0x00010100.
    EXPECT_EQ(WordAt(frame, warp + 24), 0x00010100u) << "the flags false, true, true as bytes";
    // The vectors start at 28 and take 12 bytes each: 28 + 2 * 12 + 8 = 60 is the third one's z.
    EXPECT_EQ(WordAt(frame, warp + 28 + 32), 0xC0000000u) << "the third vector's z, -2";
    // The mover's 440 bytes, the warp's 68 and another 36 lie in between: 2304 + 544 = 2848.
    const size_t throwRecord = mover + 440 + 68 + 36;
    EXPECT_EQ(WordAt(frame, throwRecord + 60), 8191u) << "prop id 15";
    EXPECT_EQ(WordAt(frame, throwRecord + 64), 16u);
    EXPECT_EQ(WordAt(frame, throwRecord + 80), 0u) << "the prop name travels as 0";
    EXPECT_EQ(WordAt(frame, throwRecord + 88), 15u) << "the hold point";
    const size_t header = throwRecord + 172;
    // 18 * 52 + 9 = 945. A pointer would mean nothing to another machine, so the state travels as
    // its position in the whole table, which also tells the reader the kind.
    EXPECT_EQ(WordAt(frame, header), static_cast<uint32_t>(DIVA * 52 + 9)) << "the current state as kind x 52 + 9";
    EXPECT_EQ(WordAt(frame, header + 4), static_cast<uint32_t>(DIVA * 52 + 4)) << "the previous";
    EXPECT_EQ(WordAt(frame, header + 12), 7u);
    EXPECT_EQ(WordAt(frame, header + 16), 0u) << "the changed flag as a word";
    EXPECT_EQ(WordAt(frame, header + 20), 0x00000100u) << "the diva's flags as the block's one word";
    // The header is five words, 20 bytes, and the diva's block adds one more, so nothing may
    // follow it.
    EXPECT_EQ(header + 24, frame.Size());
    cNPCAIBossStateInfo empty;
    empty.Reset(DIVA);
    const cBossReplayStream none = Written(empty);
    // A state info that entered no state has a null pointer, written as -1, so it can't be
    // mistaken for position 0, a real state.
    EXPECT_EQ(WordAt(none, header), 0xFFFFFFFFu) << "no state: -1";
}

TEST_F(BossReplay, AFrameRoundTripsFieldByField) {
    Fill(mInfo);
    const cBossReplayStream frame = Written(mInfo);
    // Sync reads two streams side by side. Each has its own position, so the same bytes need two
    // stream objects.
    cBossReplayStream a(frame.Data(), frame.Size()), b(frame.Data(), frame.Size());
    cNPCAIBossStateInfo copy;
    copy.Reset(DIVA);
    ASSERT_TRUE(copy.Sync(a, b));
    // Both streams must end exactly behind the frame, otherwise whatever follows in them would be
    // read from the wrong place.
    EXPECT_EQ(a.Position(), frame.Size());
    EXPECT_EQ(b.Position(), frame.Size());
    // The pointers can be compared because both state infos point into the same global table: the
    // position read was turned back into the address of a record.
    EXPECT_EQ(copy.mCurrentState, mInfo.mCurrentState);
    EXPECT_EQ(copy.mPreviousState, mInfo.mPreviousState);
    EXPECT_FLOAT_EQ(copy.mClock, 3.25f);
    EXPECT_EQ(copy.mNextState, 7);
    EXPECT_FALSE(copy.mStateChanged);
    EXPECT_EQ(copy.mCandidates[0].mCounter, 3);
    EXPECT_FLOAT_EQ(copy.mCandidates[0].mRelativeAngle, -1.25f);
    EXPECT_FLOAT_EQ(copy.mCandidates[0].mFirstList.mEntries[0].mAmount, 15.0f);
    EXPECT_EQ(copy.mCandidates[0].mFirstList.mEntries[0].mKind, 4);
    EXPECT_EQ(copy.mCandidates[1].mScore, 140);
    EXPECT_FLOAT_EQ(copy.mCandidates[1].mInClearoutRange.mFalseTime, 6.5f);
    EXPECT_EQ(copy.mCandidates[1].mVisibilityScore, 99);
    EXPECT_EQ(copy.mScoreRanking[13].mIndex, 12);
    EXPECT_EQ(copy.mTimedList.mNextIndex, 1);
    EXPECT_EQ(copy.mMover.mCurrentLocoDef, 31);
    const tBossThrowDescription& record = copy.mLogicRecords.mThrow;
    EXPECT_EQ(record.mPropIds[15], 8191);
    EXPECT_EQ(record.mPropsCreated, 2);
    EXPECT_EQ(record.mHoldBone, 15);
    EXPECT_TRUE(record.mSpin);
    EXPECT_FLOAT_EQ(record.mSpinVector.y, 4.0f);
    EXPECT_TRUE(record.mCollisionCallback);
    EXPECT_EQ(record.mCollisionValue, 1);
    EXPECT_FLOAT_EQ(copy.mLocoWarp.mHeading, 1.25f);
    EXPECT_TRUE(copy.mLocoWarp.mFlags[1] && copy.mLocoWarp.mFlags[2]);
    EXPECT_FLOAT_EQ(copy.mLocoWarp.mVectors[2].z, -2.0f);
    EXPECT_TRUE(static_cast<const cNPCAIDivaStateData*>(copy.GetKindBlock(DIVA))->mFlags[1]);
    // Written again, the copy gives the same bytes.
    const cBossReplayStream again = Written(copy);
    ASSERT_EQ(again.Size(), frame.Size());
    // The byte comparison also covers the fields not named above. The size has to match first, or
    // memcmp would read past the shorter stream.
    EXPECT_EQ(std::memcmp(again.Data(), frame.Data(), frame.Size()), 0);
}

// The mover travels with its values and the logic's line-up and warp switches with it; what is this
// machine's own (the bound boss, the query volume, the plan link) stays.
TEST_F(BossReplay, TheMoverAndTheMotionTravelWithTheirValues) {
    Fill(mInfo);
    cBossMover& mover = mInfo.mMover;
    mover.mTarget = COORD3(1.0f, 2.0f, 3.0f);
    mover.mMoveSpeed = 1.5f;
    mover.mApproachMode = 2;
    mover.mArrivalDistance = 3.0f;
    mover.mStopLocked = true;
    mover.mNeed.mTurn = -0.75f;
    mover.mNeed.mToTarget = COORD3(0.0f, 0.0f, 9.0f);
    mover.mAvoidNPCs = true;
    mover.mProbeResults[2] = 0.25f;
    mover.mStuckRecovery = true;
    mover.mCategory = LOCO_CYCLE;
    mover.mLookWeight = 3.0f;
    mover.mPathRequests = 6;
    mInfo.mLogicRecords.mLineUp.mTarget = COORD3(4.0f, 5.0f, 6.0f);
    mInfo.mLogicRecords.mLineUp.mTargetHeading = 0.5f;
    mInfo.mLogicRecords.mWarpTurn = true;
    const cBossReplayStream frame = Written(mInfo);
    ASSERT_EQ(frame.Size(), BOSS_REPLAY_FRAME_BYTES + 4);
    cBossReplayStream a(frame.Data(), frame.Size()), b(frame.Data(), frame.Size());
    cNPCAIBossStateInfo copy;
    copy.Reset(DIVA);
    cBossMover& mine = copy.mMover;
    // Taken before Sync, to show later that loading leaves the reader's kind as it was.
    const int32_t kind = mine.mKind;
    ASSERT_TRUE(copy.Sync(a, b));
    EXPECT_EQ(mine.mTarget, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mine.mMoveSpeed, 1.5f);
    EXPECT_EQ(mine.mApproachMode, 2);
    EXPECT_FLOAT_EQ(mine.mArrivalDistance, 3.0f);
    EXPECT_TRUE(mine.mStopLocked);
    EXPECT_FLOAT_EQ(mine.mNeed.mTurn, -0.75f);
    EXPECT_FLOAT_EQ(mine.mNeed.mToTarget.z, 9.0f);
    EXPECT_TRUE(mine.mAvoidNPCs);
    EXPECT_FLOAT_EQ(mine.mProbeResults[2], 0.25f);
    EXPECT_TRUE(mine.mStuckRecovery);
    EXPECT_EQ(mine.mCategory, LOCO_CYCLE);
    EXPECT_FLOAT_EQ(mine.mLookWeight, 3.0f);
    EXPECT_EQ(mine.mPathRequests, 6);
    EXPECT_EQ(mine.mKind, kind);
    // Neither side has a plan linked, so the frame carries none, as its size above shows, and the
    // link stays null.
    EXPECT_EQ(mine.mPathLink, nullptr);
    EXPECT_EQ(copy.mLogicRecords.mLineUp.mTarget, COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(copy.mLogicRecords.mLineUp.mTargetHeading, 0.5f);
    EXPECT_TRUE(copy.mLogicRecords.mWarpTurn);
    const cBossReplayStream again = Written(copy);
    ASSERT_EQ(again.Size(), frame.Size());
    EXPECT_EQ(std::memcmp(again.Data(), frame.Data(), frame.Size()), 0);
    // An approach mode or a category no mover has refuses the frame.
    const size_t record = 4 + 2 * 760 + 448 + 332;
    // The two offsets are those of the approach mode and the category within the mover's record,
    // which starts at 2304.
    for (size_t offset : {record + 40, record + 364}) {
        std::vector<uint8_t> bad(frame.Data(), frame.Data() + frame.Size());
        // Changes the lowest byte of the little-endian word: the approach mode goes from 2 to 127.
        bad[offset] = 0x7F;
        cBossReplayStream c(bad.data(), bad.size()), d(bad.data(), bad.size());
        cNPCAIBossStateInfo refused;
        refused.Reset(DIVA);
        EXPECT_FALSE(refused.Sync(c, d)) << offset;
        // The frame holds a speed of 1.5. It staying 0 shows that the mover is not filled in
        // before the bad value is noticed.
        EXPECT_FLOAT_EQ(refused.mMover.mMoveSpeed, 0.0f) << offset;
    }
}

// A frame from a peer that fails any check loads nothing.
TEST_F(BossReplay, AFrameThatFailsAnyCheckLoadsNothing) {
    Fill(mInfo);
    const cBossReplayStream good = Written(mInfo);
    // The header is the frame's last 20 bytes ahead of the kind's block: 3040 - 20 = 3020. The
    // throw record's 172 bytes end there, so it starts at 2848.
    const size_t header = BOSS_REPLAY_FRAME_BYTES - 20;
    const size_t throwRecord = header - 172;
    // A quiet NaN as bits: exponent all ones and a fraction other than zero.
    const uint32_t nan = 0x7FC00000u;
    struct tCase {
        const char* mWhat;
        size_t mOffset;
        uint32_t mWord;
    };
    // Each row replaces one word of a frame that loads. 3 * 52 + 4 = 160 is a real position, but
    // of kind 3 while the reader is the diva. A hit list starts 16 bytes into its candidate, so
    // its next index lies at 4 + 16 + 8 = 28 and the first entry's amount at 4 + 16 + 12 + 4 = 36.
    const tCase cases[] = {
        {"a state of another kind", header, static_cast<uint32_t>(3 * 52 + 4)},
        {"a state past the table", header + 4, 25u * 52u},
        {"a hit log's next index of 20", 4 + 8 + 8 + 8, 20u},
        {"a timed list's next index below 0", 4 + 2 * 760 + 448 + 8, 0xFFFFFFFFu},
        {"a locomotion index of 32", 4 + 2 * 760 + 448 + 332, 32u},
        {"a ranking of candidate 14", 4 + 2 * 760, 14u},
        {"17 props", throwRecord + 68, 17u},
        {"a clock that is no number", header + 8, nan},
        {"a hit amount that is no number", 4 + 20 + 12, nan},
        {"a candidate of slot 14", 4, 14u},
        {"a next state of 53", header + 12, 53u},
        {"a heading that is no number", 4 + 2 * 760 + 448 + 332 + 440, nan},
    };
    for (const tCase& c : cases) {
        std::vector<uint8_t> bytes(good.Data(), good.Data() + good.Size());
        // Writes the word lowest byte first, the order the frame is read in.
        for (int32_t i = 0; i < 4; ++i) bytes[c.mOffset + i] = static_cast<uint8_t>(c.mWord >> (8 * i));
        cBossReplayStream a(good.Data(), good.Size()), b(bytes.data(), bytes.size());
        cNPCAIBossStateInfo copy;
        copy.Reset(DIVA);
        EXPECT_FALSE(copy.Sync(a, b)) << c.mWhat;
        // Fill gave these fields 9, 3, 31 and 1.25, and the copy keeps its reset values. For the
        // bad words in the header at the end this means the earlier records had been read but not
        // stored: the frame is checked whole before it is loaded.
        EXPECT_EQ(copy.mCurrentState, nullptr) << c.mWhat;
        EXPECT_EQ(copy.mCandidates[0].mCounter, 0) << c.mWhat;
        EXPECT_EQ(copy.mMover.mCurrentLocoDef, 0) << c.mWhat;
        EXPECT_FLOAT_EQ(copy.mLocoWarp.mHeading, 0.0f) << c.mWhat;
    }
    // Cut short anywhere, and the guard on one stream only.
    for (size_t length : {size_t{4}, size_t{800}, good.Size() - 1}) {
        // The first stream is complete and the second one cut: after the guard, within candidate
        // 1, and one byte short of the end of the diva's block.
        cBossReplayStream a(good.Data(), good.Size()), b(good.Data(), length);
        cNPCAIBossStateInfo copy;
        copy.Reset(DIVA);
        EXPECT_FALSE(copy.Sync(a, b)) << length;
        EXPECT_EQ(copy.mCurrentState, nullptr) << length;
    }
    const uint8_t noGuard[4] = {1, 2, 3, 4};
    cBossReplayStream a(good.Data(), good.Size()), b(noGuard, sizeof(noGuard));
    // One stream has the guard word and the other hasn't. Sync refuses and takes nothing from the
    // stream that does hold a frame, so the guard is looked at before the position moves.
    EXPECT_FALSE(mInfo.Sync(a, b));
    EXPECT_EQ(a.Position(), 0u) << "nothing read";
    cBossReplayStream c(noGuard, sizeof(noGuard)), d(noGuard, sizeof(noGuard));
    // Without a guard on either side Sync succeeds and leaves both positions alone, so the caller
    // can go on reading there.
    EXPECT_TRUE(mInfo.Sync(c, d)) << "neither holds boss data: nothing to read";
    EXPECT_EQ(c.Position(), 0u);
}

// With the mover's path link set the plan follows the header at its 300 bytes, and comes back into
// the reader's linked plan, its work space kept; a plan whose count or cursor lies outside it loads
// nothing.
TEST_F(BossReplay, ALinkedPlanTravelsAfterTheHeaderAndIsCheckedWithTheFrame) {
    Fill(mInfo);
    cNPCPathFollowingPlan plan;
    for (float z : {1.0f, 2.0f, 3.0f}) plan.AddPoint(COORD3(0.5f, 0.0f, z));
    // Makes the second point, z = 2, the current one, so the reader can show that the cursor came
    // across with the points.
    plan.GetPath().mCursor = 1;
    mInfo.mMover.mPathLink = &plan;
    const cBossReplayStream frame = Written(mInfo);
    // 3040 + 300 + 4 = 3344. The plan goes between the header and the kind's block, so it moves
    // the block but none of the offsets before it.
    ASSERT_EQ(frame.Size(), BOSS_REPLAY_FRAME_BYTES + BOSS_REPLAY_PLAN_BYTES + 4);
    const size_t planAt = BOSS_REPLAY_FRAME_BYTES;
    EXPECT_EQ(WordAt(frame, planAt + 8), 0x3F800000u) << "the first point's z, 1";
    // The points fill the first 240 bytes, 20 of them at 12 bytes each, whether used or not. The
    // count and cursor therefore have fixed places.
    EXPECT_EQ(WordAt(frame, planAt + 244), 1u) << "the cursor";
    EXPECT_EQ(WordAt(frame, planAt + 248), 3u) << "the count";
    EXPECT_EQ(WordAt(frame, planAt + 296), 0u) << "the work space travels as 0";
    EXPECT_EQ(WordAt(frame, planAt + 300), 0x00000100u) << "then the diva's block";

    cNPCPathFollowingPlan mine;
    // Any address will do as a marker. It is compared and never followed, and shows that the 0 in
    // the frame doesn't overwrite the reader's own pointer.
    cWorkSpace* const workSpace = reinterpret_cast<cWorkSpace*>(&mine);
    mine.GetPath().mWorkSpace = workSpace;
    cNPCAIBossStateInfo copy;
    copy.Reset(DIVA);
    // Linked before Sync, since the points are loaded into the plan this pointer names.
    copy.mMover.mPathLink = &mine;
    cBossReplayStream a(frame.Data(), frame.Size()), b(frame.Data(), frame.Size());
    ASSERT_TRUE(copy.Sync(a, b));
    EXPECT_EQ(a.Position(), frame.Size());
    EXPECT_EQ(mine.GetNumPoints(), 3);
    // GetNumPoints gives the whole count, while GetPoint counts from the cursor: with the cursor
    // at 1, point 0 is the one with z = 2.
    EXPECT_FLOAT_EQ(mine.GetPoint(0).z, 2.0f) << "the cursor's point";
    EXPECT_EQ(mine.GetPath().mWorkSpace, workSpace);

    // The count of 21 exceeds the 20 places, and the cursor of 4 lies beyond the 3 points. Naming
    // the pair's type in the first entry is enough to give the list its type.
    for (const auto& [offset, word] : {std::pair<size_t, uint32_t>{planAt + 248, 21u}, {planAt + 244, 4u},
                                       {planAt + 240, 20u}, {planAt + 0, 0x7FC00000u}}) {
        std::vector<uint8_t> bytes(frame.Data(), frame.Data() + frame.Size());
        for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(word >> (8 * i));
        cNPCPathFollowingPlan untouched;
        cNPCAIBossStateInfo refused;
        refused.Reset(DIVA);
        refused.mMover.mPathLink = &untouched;
        cBossReplayStream c(frame.Data(), frame.Size()), d(bytes.data(), bytes.size());
        EXPECT_FALSE(refused.Sync(c, d)) << offset;
        EXPECT_EQ(untouched.GetNumPoints(), 0) << offset;
        // The plan comes after the header, yet a bad plan keeps the state from being loaded too,
        // so the frame is taken whole or not at all.
        EXPECT_EQ(refused.mCurrentState, nullptr) << offset;
    }
}

// ---- The per-kind blocks ----

TEST(BossKindBlocks, TwentyBlocksServeEveryKindButThreeTheTwinsAndTheArmySharingOne) {
    struct tCase {
        tBossKind mKind;
        const char* mBlock;  // null: no block
        size_t mReplayBytes;
    };
    // 22 of the kinds have a block, and two pairs share one, which leaves 20 different blocks.
    // Kind 25 lies one past the table and is answered like a kind without a block. A size of 0
    // means the block exists but adds nothing to a frame.
    const tCase cases[] = {
        {0, "chef", 0},          {1, "Grell", 0},     {2, "helicopter", 416}, {3, "tundra", 560},
        {4, "protester", 0},     {5, "hangman", 0},   {6, "bomber", 112},     {7, "chaser", 1168},
        {8, "mascot", 88},       {9, "deviant", 232}, {10, "postman", 16},    {11, "militia", 436},
        {12, "twins", 0},        {13, "twins", 0},    {14, "Vodevida", 976},  {15, "train", 116},
        {16, "thug", 0},         {17, "KC", 0},       {18, "diva", 4},        {19, "ultimate fan", 596},
        {20, nullptr, 0},        {21, nullptr, 0},    {22, "army", 12},       {23, "army", 12},
        {24, nullptr, 0},        {25, nullptr, 0},
    };
    // No reset is needed here: the blocks are part of the state info from its construction.
    cNPCAIBossStateInfo info;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        const cBossKindBlock* block = info.GetKindBlock(c.mKind);
        const int32_t index = GetBossKindBlockIndex(c.mKind);
        if (c.mBlock == nullptr) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(index, -1);
            // There is no name or size to ask for with a null block and the index -1.
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(GetBossKindBlockName(index), c.mBlock);
        EXPECT_EQ(block->GetReplayBytes(), c.mReplayBytes);
    }
    // The same address, not just the same type: what is written for one kind of the pair is seen
    // by the other.
    EXPECT_EQ(info.GetKindBlock(12), info.GetKindBlock(13));
    EXPECT_EQ(info.GetKindBlock(22), info.GetKindBlock(23));
    EXPECT_STREQ(GetBossKindBlockName(NUM_BOSS_KIND_BLOCKS - 1), "army") << "the mascot's block comes before it";
}

// A mode from a replay may be any value: the picture names only the ten it knows.
TEST(BossKindBlocks, TheTrainPictureNamesItsTenPositionModesAndNoOther) {
    EXPECT_STREQ(GetTrainPositionModeName(0), "DEFAULT");
    EXPECT_STREQ(GetTrainPositionModeName(9), "RAMP");
    // One value on each side of the ten modes and one far outside.
    for (int32_t mode : {-1, 10, 1 << 30}) EXPECT_STREQ(GetTrainPositionModeName(mode), "UNKNOWN") << mode;
}

TEST(BossKindBlocks, TheStateInfosResetResetsEveryBlock) {
    cNPCAIBossStateInfo info;
    auto* vodevida = static_cast<cNPCAIVodevidaStateData*>(info.GetKindBlock(14));
    auto* kc = static_cast<cNPCAIKCStateData*>(info.GetKindBlock(17));
    auto* bomber = static_cast<cBomberBossData*>(info.GetKindBlock(6));
    auto* tundra = static_cast<cNPCAITundraStateData*>(info.GetKindBlock(3));
    // Each block gets values other than its reset ones, in blocks of four different kinds, since
    // the reset below names just one of those kinds.
    vodevida->mMeleeSpecialWait = 9;
    vodevida->mUninterruptibleAfterDodge = 4.0f;
    kc->mFlag = false;
    bomber->mTauntAnimation = 12;
    bomber->mHeadHeading = 0.5f;
    tundra->mFood.Add(5, true);
    // The kind given selects whose state info this is, but the blocks of kinds 3, 6 and 17 are
    // reset along with that of 14.
    info.Reset(14);
    EXPECT_EQ(vodevida->mMeleeSpecialWait, 1);
    EXPECT_EQ(vodevida->mMoveFacing, 2);
    EXPECT_EQ(vodevida->mKickPropId, BOSS_NO_ID);
    EXPECT_EQ(vodevida->mUninterruptibleAfterDodge, -1.0f);
    EXPECT_EQ(vodevida->mAimWeight, 1.0f);
    EXPECT_TRUE(kc->mFlag);
    EXPECT_EQ(kc->mAnimStates[1], BOSS_NO_ANIM_STATE);
    EXPECT_EQ(kc->mMarkers[0], -99999.0f);
    EXPECT_EQ(bomber->mTauntAnimation, BOSS_NO_ANIM_STATE);
    EXPECT_EQ(bomber->mLastMeleeTime, -1.0e20f);
    EXPECT_EQ(bomber->mHeadHeading, 1.0e20f);
    EXPECT_EQ(bomber->mRememberedTargetPosition.x, 1.0e20f);
    EXPECT_EQ(tundra->mFood.mCount, 0);
    EXPECT_EQ(tundra->mValue, 3);
    // 5 degrees in radians: 5 * pi / 180 = 0.0872665.
    EXPECT_EQ(info.mLocoWarp.mTolerance, 0.0872665f);
    EXPECT_TRUE(info.mLocoWarp.mFlags[1]);
}

// A state info of the kind, reset and in its state 2 (whose definition is made the kind's own).
void EnterStateTwoOfKind(cNPCAIBossStateInfo& info, tBossKind kind) {
    // The fixture stamps the diva's records alone. A state whose stamp names another kind is
    // refused by Sync, so the records of this kind need their own stamps first.
    for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
        BossStateDefTable[kind][state].mKind = kind;
        BossStateDefTable[kind][state].mState = state;
    }
    // Reset has to come first, because it clears the current state.
    info.Reset(kind);
    info.EnterState(&BossStateDefTable[kind][2], 1.0f);
}

// Each kind's frame carries its block last: a frame whose block words are all 1 loads, and written
// again gives back every word but the ones the block keeps for itself (the train's names, the bytes
// Vodevida's logic has yet to claim, the mascot's target), which travel as 0; the frame's size is the
// header's and the block's, so a reader that skips by the stated sizes lands on the end.
TEST_F(BossReplay, EveryKindsBlockTravelsWithItsFrameWordForWord) {
    struct tCase {
        tBossKind mKind;
        size_t mZeroWords;  // the block's words that travel as 0 whatever they held
    };
    // The 5 for kind 14 is one word plus the block's last 16 bytes, (976 - 960) / 4 = 4 words.
    // Kinds 0, 12 and 17 have empty blocks, so their frames end at 3040 bytes and the word loops
    // don't run.
    const tCase cases[] = {{2, 0},  {3, 0},  {6, 0},  {7, 0},  {8, 1},   {9, 0},  {10, 0},
                           {11, 0}, {14, 1 + (976 - 960) / 4}, {15, 4}, {18, 0}, {19, 0}, {22, 0}, {23, 0},
                           {0, 0},  {12, 0}, {17, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        cNPCAIBossStateInfo info;
        EnterStateTwoOfKind(info, c.mKind);
        const cBossReplayStream frame = Written(info);
        const size_t blockBytes = info.GetKindBlock(c.mKind)->GetReplayBytes();
        ASSERT_EQ(frame.Size(), BOSS_REPLAY_FRAME_BYTES + blockBytes);
        std::vector<uint8_t> ones(frame.Data(), frame.Data() + frame.Size());
        for (size_t at = BOSS_REPLAY_FRAME_BYTES; at < ones.size(); at += 4) {
            // The value 1 suits any kind of field here: a small count or index, a set flag, and as
            // a float a tiny number that is still finite.
            ones[at] = 1;
            ones[at + 1] = ones[at + 2] = ones[at + 3] = 0;
        }
        // The first stream holds the frame as written and the second the ones. The copy ends up
        // with the ones, so it is the second stream that gets loaded.
        cBossReplayStream a(frame.Data(), frame.Size()), b(ones.data(), ones.size());
        cNPCAIBossStateInfo copy;
        copy.Reset(c.mKind);
        ASSERT_TRUE(copy.Sync(a, b));
        EXPECT_EQ(a.Position(), frame.Size());
        EXPECT_EQ(b.Position(), frame.Size());
        const cBossReplayStream again = Written(copy);
        ASSERT_EQ(again.Size(), ones.size());
        size_t zeros = 0;
        for (size_t at = BOSS_REPLAY_FRAME_BYTES; at < ones.size(); at += 4) {
            // A word that didn't come back as 1 must be 0. Counting these catches a field that is
            // no longer written as well as one that newly is.
            if (WordAt(again, at) == 1u) continue;
            EXPECT_EQ(WordAt(again, at), 0u) << at;
            ++zeros;
        }
        EXPECT_EQ(zeros, c.mZeroWords);
        // The part ahead of the block must be unchanged, whatever the block held.
        EXPECT_EQ(std::memcmp(again.Data(), ones.data(), BOSS_REPLAY_FRAME_BYTES), 0);
    }
}

TEST_F(BossReplay, ABlockThatFailsItsChecksLoadsNothingOfTheFrame) {
    struct tCase {
        const char* mWhat;
        tBossKind mKind;
        size_t mOffset;  // in the block
        uint32_t mWord;
    };
    const uint32_t nan = 0x7FC00000u;
    // A damage history is 32 entries of 12 bytes, so its oldest index is at 384 + 8 and its next
    // index at 384 + 12. The food tracker's count follows 30 ids of 4 bytes, at 400 + 120.
    // 0xFFFFFFFE is -2, one below the -1 that stands for no prop.
    const tCase cases[] = {
        {"a damage history's next index of 32", 2, 32 * 12 + 12, 32u},
        {"a damage history's oldest index below 0", 11, 32 * 12 + 8, 0xFFFFFFFFu},
        {"a food tracker of 31", 3, 400 + 120, 31u},
        {"an animation state of 892", 6, 108, 892u},
        {"a stopwatch that is no number", 10, 0, nan},
        {"a cut block", 14, 976, 0u},
        // Vodevida's counts and choices index his tables: a replay keeps them in range.
        {"a flare id past 16 bits", 14, 28, 0x10000u},
        {"a kick prop id below -1", 14, 32, 0xFFFFFFFEu},
        {"four dodge variants of three", 14, 876, 4u},
        {"a melee combo of 6", 14, 880, 6u},
        {"a charge phase of 5", 7, 824, 5u},
        {"a chaser node count of 74", 7, 844, 74u},
        {"a chosen node of 74", 7, 1164, 74u},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cNPCAIBossStateInfo info;
        EnterStateTwoOfKind(info, c.mKind);
        const cBossReplayStream frame = Written(info);
        std::vector<uint8_t> bytes(frame.Data(), frame.Data() + frame.Size());
        const size_t at = BOSS_REPLAY_FRAME_BYTES + c.mOffset;
        // The cut block's offset, 976, equals the block's size, so there is no word to replace.
        // The last word is dropped instead.
        if (at >= bytes.size()) {
            bytes.resize(bytes.size() - 4);
        } else {
            for (int32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(c.mWord >> (8 * i));
        }
        cBossReplayStream a(frame.Data(), frame.Size()), b(bytes.data(), bytes.size());
        cNPCAIBossStateInfo copy;
        copy.Reset(c.mKind);
        EXPECT_FALSE(copy.Sync(a, b));
        EXPECT_EQ(copy.mCurrentState, nullptr);
        const size_t header = BOSS_REPLAY_FRAME_BYTES;
        // Both streams start at the block itself, past the header. The block has to find the bad
        // word or the missing one on its own, without the checks Sync makes around it.
        cBossReplayStream c2(frame.Data() + header, frame.Size() - header), d(bytes.data() + header, bytes.size() - header);
        EXPECT_FALSE(copy.GetKindBlock(c.mKind)->LoadReplay(c2, d)) << "nor through the block's own read";
    }
}

}  // namespace
