// The tracker's prestige section: awards and their refusal, level-ups over the summed progression
// table, the fixed awards, the one-time collections and the story lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// One PostAVEvent call, held by value so that a test can read it after the caller's array is gone.
// mPosition stays at the origin when the call carried no position, so an origin here can also mean
// "none given".
struct tEvent {
    int32_t mId;
    std::vector<int32_t> mValues;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// Stands in for the services behind the tracker. mRefused and mPrologue steer the answers it
// gives, and the callbacks append to plain vectors in call order, so a test can check what was
// sent as well as the order. AwardAchievement stores repeats too, which lets a test see a second
// award of the same id.
class cRecordingServices : public cPlayerDataTrackerServices {
public:
    bool IsPrestigeRefused() override { return mRefused; }
    bool IsPrologue() override { return mPrologue; }
    void PostAVEvent(int32_t id, const int32_t* values, int32_t count, const COORD3* position) override {
        // The range constructor copies the values, and a count of 0 gives an empty list.
        tEvent event{id, std::vector<int32_t>(values, values + count)};
        if (position != nullptr) event.mPosition = *position;
        mEvents.push_back(event);
    }
    void ReportPrestige(int32_t amount, int32_t messageId) override { mReports.emplace_back(amount, messageId); }
    void OnLevelUp(int32_t level, int32_t) override { mLevels.push_back(level); }
    void AwardAchievement(int32_t id) override { mAchievements.push_back(id); }
    void CheckCollectionAwards() override { ++mRecounts; }
    // The messages of the level-up notices (AV event 98), in order.
    std::vector<int32_t> LevelMessages() const {
        // Reads mValues[0] unchecked, so an event 98 posted without values would read past the
        // end. The card and skill notices are events 98 as well and appear here by message.
        std::vector<int32_t> messages;
        for (const tEvent& event : mEvents)
            if (event.mId == 98) messages.push_back(event.mValues[0]);
        return messages;
    }
    // The amounts and messages of the prestige notices (AV event 95).
    std::vector<std::pair<int32_t, int32_t>> Notices() const {
        // The pair is amount first, then message, the same order as mReports, so both can be
        // compared with one tNotices value.
        std::vector<std::pair<int32_t, int32_t>> notices;
        for (const tEvent& event : mEvents)
            if (event.mId == 95) notices.emplace_back(event.mValues[0], event.mValues[1]);
        return notices;
    }
    bool mRefused = false;
    bool mPrologue = false;
    std::vector<tEvent> mEvents;
    std::vector<int32_t> mLevels;
    std::vector<int32_t> mAchievements;
    std::vector<std::pair<int32_t, int32_t>> mReports;  // the telemetry records: amount, message
    int32_t mRecounts = 0;
};

// GoogleTest builds a new fixture for each test, so records and tracker start fresh. The services
// pointer is set on the class and not on mTracker, which is why it has to be installed and cleared
// around each test. mTracker is constructed before SetUp runs, so its constructor does not see
// these services.
class PrestigeTest : public ::testing::Test {
protected:
    void SetUp() override {
        cPlayerDataTracker::SetServices(&mServices);
        // A fixed seed makes the random draws repeat from run to run, so a failure can be
        // reproduced.
        SeedRand(0, 12345);
    }
    // mServices dies with the fixture; without this the class would keep a pointer to a destroyed
    // object.
    void TearDown() override { cPlayerDataTracker::SetServices(nullptr); }
    // Every reward a level-up can grant, counted.
    int32_t Rewards() const {
        // The starting stats are part of this sum (4 + 4 + 1 + 1 = 10 on a new record), so only
        // the difference between two calls says how many rewards were granted. A new kind of
        // reward must be added here, or the two-per-level check comes out short.
        return mTracker.mFillerRewards[0] + mTracker.mFillerRewards[1] + mTracker.mHealthBlocks + mTracker.mCount +
               mTracker.mTuningIndex + mTracker.mCombatLevel + mTracker.mSecondTuningLevel +
               mTracker.CountOwnedSkillMoves() + mTracker.CountOwnedLevelUpCards();
    }
    cRecordingServices mServices;
    cPlayerDataTracker mTracker;
};

using tNotices = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(PrestigeTest, AwardsRaiseTheLevelAtItsThresholdsUpToTheCapUnlessRefused) {
    struct tCase {
        int32_t mPointsBefore;
        int32_t mAward;
        bool mPrologue;
        bool mRefused;
        bool mAdded;
        int32_t mLevel;
    };
    // The level 2 threshold is 20000: 19999 points stay at level 1 and one more point reaches
    // level 2. 50000 in one award climbs two levels, and 5000000 climbs to 50, but only to 5 while
    // the prologue runs. The last case would reach level 2 if it were not refused.
    const tCase cases[] = {
        {0, 19999, false, false, true, 1},    {19999, 1, false, false, true, 2},  {0, 50000, false, false, true, 3},
        {0, 5000000, false, false, true, 50}, {0, 5000000, true, false, true, 5}, {0, 20000, false, true, false, 1},
    };
    for (const tCase& c : cases) {
        mTracker.ResetForNewGame();
        // Assigning a fresh object wipes the old records but keeps the address, so the pointer
        // installed in SetUp stays valid. The flags must be set after this line, since it resets
        // them too.
        mServices = cRecordingServices();
        mServices.mPrologue = c.mPrologue;
        mServices.mRefused = c.mRefused;
        // Written straight into the field, so it neither levels the tracker up nor enters the
        // total. In the second case the points end at 20000 while the total is only 1.
        mTracker.mPrestigePoints = c.mPointsBefore;
        // Taken after the reset and before the award, so the starting stats cancel out of the
        // difference.
        const int32_t rewardsBefore = Rewards();
        const std::string label = std::to_string(c.mPointsBefore) + " + " + std::to_string(c.mAward);
        EXPECT_EQ(mTracker.AddPrestigePoints(c.mAward, 2900), c.mAdded) << label;
        EXPECT_EQ(mTracker.mLevel, c.mLevel) << label;
        EXPECT_EQ(mTracker.mPrestigePoints, c.mPointsBefore + (c.mAdded ? c.mAward : 0)) << label;
        EXPECT_EQ(mTracker.mPrestigePointsTotal, c.mAdded ? c.mAward : 0) << label;
        // The callback comes once for each level gained, not once for each award: 5000000 points
        // from level 1 give 49 calls.
        EXPECT_EQ(static_cast<int32_t>(mServices.mLevels.size()), c.mLevel - 1) << label;
        EXPECT_EQ(Rewards() - rewardsBefore, 2 * (c.mLevel - 1)) << "two rewards a level: " << label;
        EXPECT_EQ(mServices.Notices().size(), c.mAdded ? 1u : 0u) << label;
        EXPECT_EQ(mServices.mReports, (c.mAdded ? tNotices{{c.mAward, 2900}} : tNotices{})) << label;
        // The maximum is read after the award, so the refill has to take in any health blocks that
        // the same level-ups granted. At level 1 there was no level-up and hence no refill to
        // check.
        if (c.mLevel > 1) { EXPECT_FLOAT_EQ(mTracker.mHealth, mTracker.GetMaxHealth()) << label; }
    }
}

TEST_F(PrestigeTest, ThePointsAndTheTotalStopAtTheLargestInt) {
    // Level 50 is the cap, so the huge point values below set off no level-ups.
    mTracker.mLevel = 50;
    // 100 more would pass INT32_MAX in both fields, and signed overflow is undefined in C++. The
    // sums must therefore be clamped before they overflow, not checked afterwards. The two fields
    // start at different distances from the limit so that each clamp is tested by itself.
    mTracker.mPrestigePoints = INT32_MAX - 5;
    mTracker.mPrestigePointsTotal = INT32_MAX - 10;
    EXPECT_TRUE(mTracker.AddPrestigePoints(100, 0));
    EXPECT_EQ(mTracker.mPrestigePoints, INT32_MAX);
    EXPECT_EQ(mTracker.mPrestigePointsTotal, INT32_MAX);
    EXPECT_TRUE(mServices.Notices().empty()) << "message 0 shows no notice";
    EXPECT_EQ(mServices.mReports, (tNotices{{100, 0}})) << "but the award is still reported";
}

TEST_F(PrestigeTest, TheSummedTablesLastRowIsEveryStatsMaximumAndItsFirstTheStartingStats) {
    const auto& table = cPlayerDataTracker::GetProgressionTable();
    // Columns: filler A, skills, cards, filler B, health, inventory, speed, attack, ranged.
    EXPECT_EQ(std::vector<int32_t>(table[50], table[50] + 9), (std::vector<int32_t>{0, 15, 34, 20, 12, 12, 3, 7, 5}));
    // Last row minus first row is 15 + 34 + 20 + 8 + 8 + 3 + 6 + 4 = 98, which is two rewards for
    // each of the 49 level-ups from 1 to 50. A change to one stat's maximum has to be balanced
    // elsewhere in the table to keep that sum.
    EXPECT_EQ(std::vector<int32_t>(table[0], table[0] + 9), (std::vector<int32_t>{0, 0, 0, 0, 4, 4, 0, 1, 1}));
    // Columns 9 and 10 hold the next level and the points it takes, so row 1 carries the threshold
    // of level 2.
    EXPECT_EQ(table[1][10], 20000);
    EXPECT_EQ(table[49][9], 50);
    EXPECT_EQ(table[49][10], 5000000) << "the next-level columns are not summed";
    // A new record has the starting stats.
    EXPECT_EQ(mTracker.mHealthBlocks, table[0][4]);
    EXPECT_EQ(mTracker.mCount, table[0][5]);
    EXPECT_EQ(mTracker.mCombatLevel, table[0][7]);
    EXPECT_EQ(mTracker.mSecondTuningLevel, table[0][8]);
}

TEST_F(PrestigeTest, ALevelUpWithNoDeficitsGrantsBothFillersAndShowsOnlyItsNotice) {
    // Row 2 is what a level 2 record should own in all. Raising the stats to this row before the
    // level-up leaves no deficit to fill, so both rewards fall through to the fillers.
    const auto& row = cPlayerDataTracker::GetProgressionTable()[2];
    mTracker.mFillerRewards[cPlayerDataTracker::FILLER_B] = row[3];
    mTracker.mHealthBlocks = row[4];
    mTracker.mCount = row[5];
    mTracker.mTuningIndex = row[6];
    mTracker.mCombatLevel = row[7];
    mTracker.mSecondTuningLevel = row[8];
    for (int32_t n = 0; n < row[1]; ++n) mTracker.mSkillTable[n].mOwned = 1;
    // A first value of 1 makes the card count as owned.
    for (int32_t n = 0; n < row[2]; ++n) mTracker.mComboEntries[n].mValues[0] = 1;
    mTracker.LevelUp(false);
    EXPECT_EQ(mTracker.mLevel, 2);
    // Filler A was not touched above, so it goes from 0 to 1, while filler B goes one past the
    // row.
    EXPECT_EQ(mTracker.mFillerRewards[cPlayerDataTracker::FILLER_A], 1);
    EXPECT_EQ(mTracker.mFillerRewards[cPlayerDataTracker::FILLER_B], row[3] + 1);
    EXPECT_EQ(mServices.LevelMessages(), (std::vector<int32_t>{3102}));
    // Drops the notice of the first level-up; otherwise the check for silence would find 3102
    // again.
    mServices.mEvents.clear();
    mTracker.LevelUp(true);
    EXPECT_TRUE(mServices.LevelMessages().empty()) << "a silent level-up shows nothing";
}

TEST_F(PrestigeTest, EachRewardRaisesItsStatUpToItsMaximumAndShowsItsMessage) {
    struct tCase {
        int32_t mCategory;
        int32_t mBefore;
        int32_t mAfter;
        int32_t mMessage;  // 0: none
        // A pointer to member lets one loop set and read a different stat for each case.
        int32_t cPlayerDataTracker::*mStat;
    };
    // Cases that start at the maximum (12 health blocks, 3 speed bars, 7 attack) keep the value
    // but still show their message, so a message does not prove that a stat rose.
    const tCase cases[] = {
        {cPlayerDataTracker::REWARD_HEALTH, 4, 5, 3119, &cPlayerDataTracker::mHealthBlocks},
        {cPlayerDataTracker::REWARD_HEALTH, 12, 12, 3119, &cPlayerDataTracker::mHealthBlocks},
        {cPlayerDataTracker::REWARD_INVENTORY, 11, 12, 3120, &cPlayerDataTracker::mCount},
        {cPlayerDataTracker::REWARD_SPEED, 0, 1, 3121, &cPlayerDataTracker::mTuningIndex},
        {cPlayerDataTracker::REWARD_SPEED, 3, 3, 3121, &cPlayerDataTracker::mTuningIndex},
        {cPlayerDataTracker::REWARD_ATTACK, 7, 7, 3122, &cPlayerDataTracker::mCombatLevel},
        {cPlayerDataTracker::REWARD_RANGED, 4, 5, 3123, &cPlayerDataTracker::mSecondTuningLevel},
    };
    for (const tCase& c : cases) {
        mServices.mEvents.clear();
        mTracker.*c.mStat = c.mBefore;
        mTracker.GrantReward(c.mCategory, false);
        EXPECT_EQ(mTracker.*c.mStat, c.mAfter) << c.mCategory << " from " << c.mBefore;
        EXPECT_EQ(mServices.LevelMessages(), (std::vector<int32_t>{c.mMessage})) << c.mCategory;
    }
    // The skill and the card are the first not owned, shown with their index.
    mTracker.mSkillTable[0].mOwned = 1;
    mServices.mEvents.clear();
    // Skill 0 is already owned, so the search lands on index 1. No card is owned yet, so the card
    // is index 0.
    mTracker.GrantReward(cPlayerDataTracker::REWARD_SKILL, false);
    mTracker.GrantReward(cPlayerDataTracker::REWARD_CARD, false);
    EXPECT_EQ(mTracker.mSkillTable[1].mOwned, 1);
    EXPECT_EQ(mTracker.mComboEntries[0].mValues[0], 1);
    EXPECT_EQ(mTracker.mLastComboCard, 0);
    // An ASSERT and not an EXPECT, because the next lines index both events and would read past
    // the end if one were lacking.
    ASSERT_EQ(mServices.mEvents.size(), 2u);
    EXPECT_EQ(mServices.mEvents[0].mValues, (std::vector<int32_t>{3147, 1}));
    EXPECT_EQ(mServices.mEvents[1].mValues, (std::vector<int32_t>{3146, 0}));
}

TEST_F(PrestigeTest, SpeedBarsSetTheRunSpeedAndKeepAQuickstepAtItsSpeed) {
    for (int32_t bars = 0; bars < 3; ++bars) {
        mTracker.mTuningIndex = bars;
        // 1.0 only marks a quickstep as active; the reward replaces it with the amount that brings
        // the sum to 170. With two bars the base is 83 + 18 = 101 and the bonus 87 - 18 = 69; with
        // three they are 110 and 60. A bonus of 0 means no quickstep and must stay 0.
        mTracker.mQuickstepBonus = bars == 0 ? 0.0f : 1.0f;
        mTracker.GrantReward(cPlayerDataTracker::REWARD_SPEED, true);
        EXPECT_FLOAT_EQ(cPlayerDataTracker::GetPlayerSpeed(), 83.0f + 9.0f * float(bars + 1));
        EXPECT_FLOAT_EQ(mTracker.mQuickstepBonus, bars == 0 ? 0.0f : 87.0f - 9.0f * float(bars + 1));
        if (bars > 0) { EXPECT_FLOAT_EQ(mTracker.GetRunSpeed(), 170.0f) << "base and quickstep together"; }
    }
    // The run speed is read through the class, not through a tracker, so a new game has to set it
    // back explicitly or it would keep the 110 of the last grant.
    mTracker.ResetForNewGame();
    EXPECT_FLOAT_EQ(cPlayerDataTracker::GetPlayerSpeed(), 83.0f);
}

TEST_F(PrestigeTest, AnAwardAtAPointScattersItWithinOneAndAHalf) {
    const COORD3 at(10.0f, 20.0f, 30.0f);
    EXPECT_TRUE(mTracker.AwardPrestigePointsAt(250, at, 4, false));
    ASSERT_EQ(mServices.mEvents.size(), 2u);
    EXPECT_EQ(mServices.mEvents[0].mId, 31);
    EXPECT_EQ(mServices.mEvents[1].mId, 96);
    EXPECT_EQ(mServices.mEvents[1].mValues, (std::vector<int32_t>{250, 4}));
    EXPECT_FLOAT_EQ(mServices.mEvents[1].mPosition.y, 20.0f);
    // Offsets that were always zero would pass the range checks too, so at least one must differ
    // from the given point.
    bool moved = false;
    for (int32_t n = 0; n < 50; ++n) {
        mServices.mEvents.clear();
        mTracker.AwardPrestigePointsAt(1, at, 0, true);
        // The award's position is on the last event posted. 250 + 50 points stay far below the
        // first threshold of 20000, so no level-up adds events of its own.
        const COORD3& p = mServices.mEvents.back().mPosition;
        for (float d : {p.x - at.x, p.y - at.y, p.z - at.z}) {
            EXPECT_LE(d, 1.5f);
            EXPECT_GE(d, -1.5f);
            moved = moved || d != 0.0f;
        }
    }
    EXPECT_TRUE(moved);
    mServices.mRefused = true;
    mServices.mEvents.clear();
    EXPECT_FALSE(mTracker.AwardPrestigePointsAt(1, at, 0, true));
    EXPECT_TRUE(mServices.mEvents.empty());
}

TEST_F(PrestigeTest, FixedAwardsPayTheirAmountsWithTheirMessages) {
    mTracker.mLevel = 50;  // no level-ups in the way
    // The argument raises the pay in proportion: 0.0 gives 500, and 0.5 gives 500 + 250 = 750.
    EXPECT_TRUE(mTracker.OnRerodiKill22(0.0f));
    EXPECT_TRUE(mTracker.OnRerodiKill23To26(0.0f));
    EXPECT_TRUE(mTracker.OnRerodiKill22(0.5f));
    // In the prologue the same kill still pays 1000 and is still counted, but its message is 28101
    // and not 3115.
    mServices.mPrologue = true;
    EXPECT_TRUE(mTracker.OnRerodiKill23To26(0.0f));
    mServices.mPrologue = false;
    EXPECT_TRUE(mTracker.AwardSurvivorPoints(true, 700));
    EXPECT_TRUE(mTracker.AwardSurvivorPoints(false, 300));
    EXPECT_FALSE(mTracker.AwardSurvivorPoints(true, 0));
    EXPECT_TRUE(mTracker.AddMissionPrestigePoints(1000));
    // Pending points reach the balance without a notice: the 40 is in the sum at the end but not
    // in the list of notices. An amount of 0 is turned down.
    EXPECT_TRUE(mTracker.AwardPendingPoints(40));
    EXPECT_FALSE(mTracker.AwardPendingPoints(0));
    EXPECT_EQ(
        mServices.Notices(),
        (tNotices{{500, 3116}, {1000, 3115}, {750, 3116}, {1000, 28101}, {700, 3104}, {300, 2930}, {1000, 3144}}));
    EXPECT_EQ(mTracker.mRerodiKills[0], 2);
    EXPECT_EQ(mTracker.mRerodiKills[1], 2);
    EXPECT_EQ(mTracker.mPrestigePoints, 500 + 1000 + 750 + 1000 + 700 + 300 + 1000 + 40);
}

TEST_F(PrestigeTest, EachRerodipathPaysOnceAndATwentyFirstIsRefused) {
    mTracker.mLevel = 50;
    EXPECT_TRUE(mTracker.AwardRerodipathPoints(1000, 5000));
    EXPECT_FALSE(mTracker.AwardRerodipathPoints(1000, 5000));
    // Keys 1 to 19 join key 1000 and fill the list to its 20 entries.
    for (uint32_t key = 1; key < 20; ++key) EXPECT_TRUE(mTracker.AwardRerodipathPoints(key, 10));
    // The element after the last key holds the number of keys in use, so the array is one longer
    // than the list.
    EXPECT_EQ(mTracker.mRerodipathKeys[cPlayerDataTracker::NUM_RERODIPATH_KEYS], 20);
    const int32_t before = mTracker.mPrestigePoints;
    // Key 77 is new, but with no room to remember it the award is refused. Paying it would let the
    // same path pay again and again.
    EXPECT_FALSE(mTracker.AwardRerodipathPoints(77, 5000));
    EXPECT_FALSE(mTracker.AwardRerodipathPoints(1000, 5000));
    EXPECT_EQ(mTracker.mPrestigePoints, before);
    EXPECT_EQ(mTracker.mPrestigePoints, 5000 + 19 * 10);
    // A record that claims more keys than the list holds is no valid record.
    EXPECT_TRUE(mTracker.IsValid());
    mTracker.mRerodipathKeys[cPlayerDataTracker::NUM_RERODIPATH_KEYS] = 21;
    EXPECT_FALSE(mTracker.IsValid());
}

TEST_F(PrestigeTest, CollectionMembersPayOnceAndTheLastPaysTheBonus) {
    using C = cPlayerDataTracker;
    mTracker.mLevel = 50;
    struct tCase {
        int32_t mCollection;
        const char* mName;
        bool mPaid;
        tNotices mNotices;
    };
    // The cases share one tracker and depend on their order, as the repeated "tv" and "torch_0"
    // show. Names must match exactly, and a name outside the collection pays nothing. Televisions
    // pay different amounts by name, from 100 to 500. The torch collection has a single member, so
    // its first report pays 1000 and the 10000 bonus together.
    const tCase cases[] = {
        {C::COLLECTION_TELEVISIONS, "tv", true, {{500, 3127}}},
        {C::COLLECTION_TELEVISIONS, "tv", false, {}},
        {C::COLLECTION_TELEVISIONS, "tv_04", true, {{100, 3127}}},
        {C::COLLECTION_TELEVISIONS, "tv_33", true, {{500, 3127}}},
        {C::COLLECTION_TELEVISIONS, "tv_40", true, {{250, 3127}}},
        {C::COLLECTION_TELEVISIONS, "tv_52", true, {{100, 3127}}},
        {C::COLLECTION_TELEVISIONS, "tv_54", false, {}},
        {C::COLLECTION_TELEVISIONS, "tv_01", false, {}},
        {C::COLLECTION_TELEVISIONS, "TV_05", false, {}},
        {C::COLLECTION_NEON_FISH, "NeonFish02", true, {{1000, 2902}}},
        {C::COLLECTION_CLOTHING_RACKS, "ClothingRack_PAL_KK_03", true, {{1000, 2908}}},
        {C::COLLECTION_STOVES, "Stove_LW_01", true, {{1000, 2938}}},
        {C::COLLECTION_TREADMILLS, "treadmill_06", true, {{1000, 2904}}},
        {C::COLLECTION_TREADMILLS, "treadmill_07", false, {}},
        {C::COLLECTION_TORCH, "torch_0", true, {{1000, 2906}, {10000, 2907}}},
        {C::COLLECTION_TORCH, "torch_0", false, {}},
        {C::COLLECTION_FITNESS_BIKES, "spar_dummy_01", false, {}},
    };
    for (const tCase& c : cases) {
        mServices.mEvents.clear();
        EXPECT_EQ(mTracker.ReportCollectionMember(c.mCollection, c.mName), c.mPaid) << c.mName;
        EXPECT_EQ(mServices.Notices(), c.mNotices) << c.mName;
    }
    // The neon fish: the sixth pays the bonus; then the collection is done.
    mServices.mEvents.clear();
    // NeonFish02 was paid in the table above, so these five complete the six. Its notice has been
    // cleared, which leaves five member notices and one bonus.
    for (const char* fish : {"NeonFish", "NeonFish03", "NeonFish04", "NeonFish05", "NeonFish06"})
        EXPECT_TRUE(mTracker.ReportCollectionMember(C::COLLECTION_NEON_FISH, fish));
    EXPECT_EQ(mServices.Notices().back(), std::make_pair(10000, 2903));
    EXPECT_EQ(mServices.Notices().size(), 6u);
    // A refused award leaves the member unpaid.
    mServices.mRefused = true;
    // The member must be marked only once the award has gone through; marking it first would make
    // the retry below fail.
    EXPECT_FALSE(mTracker.ReportCollectionMember(C::COLLECTION_FITNESS_BIKES, "fitness_bike_01"));
    mServices.mRefused = false;
    EXPECT_TRUE(mTracker.ReportCollectionMember(C::COLLECTION_FITNESS_BIKES, "fitness_bike_01"));
}

// A one-time award refused while awards are refused (a minigame runs, the no-prestige flag) is not
// spent: it pays once the refusal has passed, and then only once.
TEST_F(PrestigeTest, ARefusedOneTimeAwardPaysOnceTheRefusalHasPassed) {
    mTracker.mLevel = 50;
    // Lambdas without captures convert to plain function pointers, so calls with different
    // arguments fit one table.
    const struct tCase {
        const char* mName;
        void (*mAward)(cPlayerDataTracker&);
    } cases[] = {
        {"standee", [](cPlayerDataTracker& t) { t.AwardStandee("Standee"); }},
        {"peep show", [](cPlayerDataTracker& t) { t.AwardPeepShow("PeepShow1"); }},
        {"fitness bike", [](cPlayerDataTracker& t) { t.AwardFitnessBike("fitness_bike_01"); }},
        {"movie", [](cPlayerDataTracker& t) { t.AwardOnceByKind({0, 100}); }},
        {"movie 10000", [](cPlayerDataTracker& t) { t.AwardOnce10000(); }},
    };
    // Each award is tried three times: refused, allowed and repeated. The events are cleared only
    // at the start, so the expected counts run 0, 1, 1.
    for (const tCase& c : cases) {
        mServices.mEvents.clear();
        mServices.mRefused = true;
        c.mAward(mTracker);
        EXPECT_TRUE(mServices.Notices().empty()) << c.mName;
        mServices.mRefused = false;
        c.mAward(mTracker);
        EXPECT_EQ(mServices.Notices().size(), 1u) << c.mName;
        c.mAward(mTracker);
        EXPECT_EQ(mServices.Notices().size(), 1u) << c.mName << ": paid twice";
    }
}

TEST_F(PrestigeTest, ThePosterBonusPaysAtTheThirtyThirdPosterWithItsAchievement) {
    mTracker.mLevel = 50;
    const char* posters[] = {
        "ZxP_Arena_S_01",  "ZxP_Arena_S_02", "ZxP_Silver_S_01", "ZxP_Silver_L_01", "ZxP_Silver_L_02", "ZxP_Parad_S_01",
        "ZxP_Parad_S_02",  "ZxP_Park_S_01",  "ZxP_Park_L_01",   "ZxP_Corv_S_01",   "ZxP_Corv_S_02",   "ZxP_Corv_S_03",
        "ZxP_Crown_S_01",  "ZxP_Crown_S_02", "ZxP_Crown_L_01",  "ZxP_Crown_L_02",  "ZxP_SPlaza_S_01", "ZxP_SPlaza_S_02",
        "ZxP_SPlaza_S_03", "ZxP_Zovu_S_01",  "ZxP_Zovu_S_02",   "ZxP_Zovu_S_03",   "ZxP_Crest_S_01",  "ZxP_Crest_S_02",
        "ZxP_Crest_S_03",  "ZxP_Crest_S_04", "ZxP_Crest_S_05",  "ZxP_Marem_S_01",  "ZxP_Marem_S_02",  "ZxP_Marem_L_01",
        "ZxP_Slot_S_01",   "ZxP_Slot_S_02",  "ZxP_Food_S_01",   "ZxP_Food_S_02",   "ZxP_Food_S_03",   "ZxP_Parad_L_03"};
    // There are 36 names but the bonus comes at 33, so entries 32 to 34 are still unreported after
    // the 33rd poster is paid. One of them is used below to show that a finished collection
    // refuses even a member it never paid.
    for (int32_t n = 0; n < 32; ++n)
        EXPECT_TRUE(mTracker.ReportCollectionMember(cPlayerDataTracker::COLLECTION_POSTERS, posters[n]));
    EXPECT_TRUE(mServices.mAchievements.empty());
    mServices.mEvents.clear();
    EXPECT_TRUE(mTracker.ReportCollectionMember(cPlayerDataTracker::COLLECTION_POSTERS, posters[35]));
    EXPECT_EQ(mServices.Notices(), (tNotices{{1000, 2911}, {300000, 2919}}));
    EXPECT_EQ(mServices.mAchievements, (std::vector<int32_t>{36}));
    EXPECT_FALSE(mTracker.ReportCollectionMember(cPlayerDataTracker::COLLECTION_POSTERS, posters[33]))
        << "the bonus finishes the collection";
}

TEST_F(PrestigeTest, TheTwentiethHitOnASparDummyPaysAndLaterHitsCountNothing) {
    mTracker.mLevel = 50;
    for (int32_t hit = 1; hit < 20; ++hit) EXPECT_FALSE(mTracker.OnSparDummyHit("spar_dummy_03"));
    // A hit on another name must not move the count of spar_dummy_03, which stands at 19; the next
    // hit on it is the twentieth and pays.
    EXPECT_FALSE(mTracker.OnSparDummyHit("spar_dummy_08"));
    EXPECT_TRUE(mTracker.OnSparDummyHit("spar_dummy_03"));
    EXPECT_EQ(mServices.Notices(), (tNotices{{1000, 2900}}));
    EXPECT_FALSE(mTracker.OnSparDummyHit("spar_dummy_03"));
    // spar_dummy_03 is counted at index 2. The count stops at 20 even though a 21st hit was
    // reported.
    EXPECT_EQ(mTracker.mSparDummyHits[2], 20);
    EXPECT_TRUE(mTracker.AwardTestOfStrength());
    EXPECT_FALSE(mTracker.AwardTestOfStrength());
    EXPECT_EQ(mServices.Notices().back(), std::make_pair(5000, 2912));
}

TEST_F(PrestigeTest, TheSkillListKeepsTheComboHintOnceAndSkill599Apart) {
    // The result is the entry's index. 85019 is held once, so the second add returns the same 0,
    // while 85005 takes a new entry each time. 599 goes to a field of its own, so it uses up no
    // entry and HasSkill does not find it.
    EXPECT_EQ(mTracker.AddSkill(85019, false), 0);
    EXPECT_EQ(mTracker.AddSkill(85019, false), 0);
    EXPECT_EQ(mTracker.AddSkill(85005, true), 1);
    EXPECT_EQ(mTracker.AddSkill(85005, true), 2);
    EXPECT_EQ(mTracker.CountKey(85005), 2) << "each dose of an item is its own entry";
    EXPECT_EQ(mTracker.CountKey(85019), 1);
    EXPECT_EQ(mTracker.AddSkill(599, false), 0);
    EXPECT_EQ(mTracker.mSkill599, 1);
    EXPECT_FALSE(mTracker.HasSkill(599));
    EXPECT_TRUE(mTracker.HasSkill(85005));
    EXPECT_TRUE(mTracker.HasSpecialSkill());
    EXPECT_EQ(mTracker.AddSkill(85001, false), 3);
    EXPECT_EQ(mTracker.mSpecialItemFlag, 0);
    EXPECT_EQ(mTracker.AddSkill(85037, true), 4);
    EXPECT_EQ(mTracker.mSpecialItemFlag, 0) << "a silent add sets nothing";
    EXPECT_EQ(mTracker.AddSkill(85012, false), 5);
    EXPECT_EQ(mTracker.mSpecialItemFlag, 1);
    std::vector<int32_t> events;
    for (const tEvent& event : mServices.mEvents) events.push_back(event.mId);
    EXPECT_EQ(events, (std::vector<int32_t>{124, 41})) << "the present combo hint is not announced again";
    // Entries 0 to 5 are taken, so these 58 adds fill the list to 64. A result of 64 is one past
    // the last index and means that nothing was stored; callers must not use it as an index.
    for (int32_t n = 6; n < 64; ++n) mTracker.AddSkill(90000 + n, true);
    EXPECT_EQ(mTracker.AddSkill(85002, true), 64) << "a full list";
    EXPECT_FALSE(mTracker.HasSkill(85002));
    EXPECT_EQ(mTracker.CountKey(85002), 0);
}

TEST_F(PrestigeTest, CollectiblesMatchTheirNamesExactlyAndCollectedItemsCountTowardsTheirAchievements) {
    EXPECT_TRUE(mTracker.SetCollectibleFlag("TunDra"));
    EXPECT_FALSE(mTracker.SetCollectibleFlag("Tundra"));
    EXPECT_EQ(mTracker.GetCollectibleFlag("TunDra"), 1);
    EXPECT_EQ(mTracker.GetCollectibleFlag("Tundra"), 0);
    EXPECT_EQ(mTracker.GetCollectibleFlagByIndex(11), 1);
    EXPECT_STREQ(cPlayerDataTracker::GetCollectibleName(0), "BeachBall");
    // Valid indices run from 0 to 11, so 12 is the first one outside and gives a null pointer.
    EXPECT_EQ(cPlayerDataTracker::GetCollectibleName(12), nullptr);
    EXPECT_EQ(mTracker.AddCollectedItem("WingManJar"), -1);
    EXPECT_EQ(mTracker.AddCollectedItem("Item0"), 1);
    // A name already held does not raise the count, yet the call reports achievement 17 again.
    EXPECT_EQ(mTracker.AddCollectedItem("Item0"), 1);
    EXPECT_EQ(mServices.mAchievements, (std::vector<int32_t>{17, 17}));
    for (int32_t n = 1; n < 48; ++n) EXPECT_EQ(mTracker.AddCollectedItem(("Item" + std::to_string(n)).c_str()), n + 1);
    // Separates the reports made on the way up from those at the limit. Item49 is a fiftieth
    // different name, but the result stays at 49 and achievement 18 is reported once more.
    mServices.mAchievements.clear();
    EXPECT_EQ(mTracker.AddCollectedItem("Item48"), 49);
    EXPECT_EQ(mTracker.AddCollectedItem("Item49"), 49);
    EXPECT_EQ(mServices.mAchievements, (std::vector<int32_t>{18, 18}));
    // Zero marks a free place, so the array has to start zeroed. 7 is stored once, and 9 then
    // takes the second place.
    int32_t ids[3] = {};
    EXPECT_EQ(cPlayerDataTracker::AddNumberedId(7, ids, 3), 1);
    EXPECT_EQ(cPlayerDataTracker::AddNumberedId(7, ids, 3), 1);
    EXPECT_EQ(cPlayerDataTracker::AddNumberedId(9, ids, 3), 2);
    EXPECT_EQ(ids[1], 9);
}

}  // namespace

// ---- The services the front end calls ----

TEST_F(PrestigeTest, RefreshDerivedKeepsEachKeptSkillOnceWithItsNewFlagClear) {
    ASSERT_TRUE(mTracker.SetLevel(7));
    // 85019 twice (a load can bring a second copy), two kept skills with "new" set, two others.
    const cPlayerDataTracker::tSkillSlot held[] = {{85005, 1}, {85019, 1}, {85024, 1},
                                                   {90001, 0}, {85019, 0}, {85009, 1}};
    // The entries start at slot 3, with the first three left empty, so the result also shows that
    // kept skills move to the front.
    for (int32_t n = 0; n < 6; ++n) mTracker.mSkillSlots[n + 3] = held[n];
    mTracker.RefreshDerived();
    EXPECT_EQ(mTracker.GetDerivedValue(), 700);
    // The kept skills come out in a fixed order, not the order held: 85009 stood last but ends up
    // before 85024. The slots after these three must be zero, so leftovers of the old entries fail
    // the test.
    const cPlayerDataTracker::tSkillSlot expected[] = {{85019, 0}, {85009, 0}, {85024, 0}};
    for (int32_t n = 0; n < cPlayerDataTracker::NUM_SKILL_SLOTS; ++n) {
        SCOPED_TRACE(n);
        const cPlayerDataTracker::tSkillSlot want = n < 3 ? expected[n] : cPlayerDataTracker::tSkillSlot{0, 0};
        EXPECT_EQ(mTracker.mSkillSlots[n].mSkillId, want.mSkillId);
        EXPECT_EQ(mTracker.mSkillSlots[n].mFlag, want.mFlag);
    }
    EXPECT_EQ(mTracker.CountKey(85019), 1);
    EXPECT_EQ(mTracker.CountKey(85005), 0) << "a skill not kept is gone";
}

TEST_F(PrestigeTest, AComboCardsFirstUnlockRaisesItsReactionAndRecountsTheCollection) {
    struct tCase {
        const char* mName;
        int32_t mCard;
        bool mShown;
        bool mFirst;
        std::vector<int32_t> mEvent;  // the id, then its values; empty for none
    };
    const tCase cases[] = {
        {"shown", 12, true, true, {104, 12}},      {"told by a notice", 13, false, true, {98, 3146, 13}},
        {"the second time", 12, false, false, {}}, {"out of range", 50, true, false, {}},
        {"negative", -1, true, false, {}},
    };
    // The expected number of recounts so far. It rises only for a first unlock, so a repeated or
    // out-of-range card that set off a recount would fail.
    int32_t recounts = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mServices.mEvents.clear();
        EXPECT_EQ(mTracker.UnlockComboCard(c.mCard, c.mShown), c.mFirst);
        std::vector<int32_t> event;
        if (!mServices.mEvents.empty()) {
            event.push_back(mServices.mEvents[0].mId);
            event.insert(event.end(), mServices.mEvents[0].mValues.begin(), mServices.mEvents[0].mValues.end());
        }
        EXPECT_EQ(event, c.mEvent);
        if (c.mFirst) {
            ++recounts;
            EXPECT_EQ(mTracker.mLastComboCard, c.mCard);
        }
        EXPECT_EQ(mServices.mRecounts, recounts);
    }
    EXPECT_EQ(mTracker.mLastComboCard, 13);
    // Coloured or built both count; the default middle value does not.
    EXPECT_TRUE(mTracker.MarkComboCardBuilt(40));
    // Card 12 was unlocked above, so building it adds nothing: the three collected are 12, 13 and
    // 40. Neither build asks for a recount, which the check after the quiet grant relies on.
    EXPECT_TRUE(mTracker.MarkComboCardBuilt(12));
    EXPECT_EQ(mTracker.CountCollected(), 3);
    // The quiet grant: no reaction, one recount.
    mServices.mEvents.clear();
    // The argument is the last card index, inclusive: 49 covers cards 0 to 49 and so makes 50
    // collected, with the three held before counted once.
    mTracker.UnlockComboCardsQuietly(49);
    EXPECT_TRUE(mServices.mEvents.empty());
    EXPECT_EQ(mServices.mRecounts, recounts + 1);
    EXPECT_EQ(mTracker.CountCollected(), 50);
}
