// The achievement checks over a scripted platform service: the two-second timer and the refusal, the
// thresholds in their order, the host-only awards, the level-ups, the award path and the collection
// display's lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/core/config.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Runs the achievement manager's timed checks, awards and collection lines against a platform
// double that keeps a record of what reaches it. The fixture plugs the double into the one shared
// manager, so the award list, timer and hit counters would carry over between tests if they were
// not reset. A timed check goes from Update through CanReceiveNow and GetProgress to the
// thresholds, while RunChecks takes a progress record directly. An award is refused if the
// platform already lists the id or rejects it, and an accepted one is reported. The last test
// feeds mission names to the manager through a player data tracker.
class cScriptedPlatform : public cAchievementServices {
public:
    bool CanReceiveNow() override { return mOpen; }
    bool IsEarned(int32_t id) override {
        for (int32_t earned : mEarned)
            if (earned == id) return true;
        return false;
    }
    // A refusal leaves mEarned as it was, so the same id can still be awarded once mRefusesAwards
    // is cleared.
    bool AwardOnPlatform(int32_t id) override {
        if (mRefusesAwards) return false;
        mEarned.push_back(id);
        return true;
    }
    bool GetProgress(tAchievementProgress* progress) override {
        *progress = mProgress;
        // The tests read this count as the number of checks that ran, which also covers checks
        // that award nothing.
        ++mChecks;
        return true;
    }
    void SetProgressFlag(int32_t flag) override { mFlags.push_back(flag); }
    void ReportAchieved(int32_t id) override { mReports.push_back(std::to_string(id)); }
    bool mOpen = true;
    bool mRefusesAwards = false;
    tAchievementProgress mProgress;
    std::vector<int32_t> mEarned, mFlags;
    std::vector<std::string> mReports;
    int32_t mChecks = 0;
};

class AchievementChecks : public ::testing::Test {
protected:
    void SetUp() override {
        mManager.Clear();
        mManager.SetServices(&mPlatform);
        // Update adds its argument to the timer, so passing the negated timer brings it to zero: a
        // leftover 1.2 becomes 1.2 - 1.2 = 0. Without this the 1.5 seconds of the first test could
        // already reach two.
        mManager.Update(-mManager.GetCheckTimer());
        for (int32_t& counter : mManager.mHitCounters) counter = 0;
    }
    void TearDown() override {
        // The platform is a member of the fixture and dies with it, so the shared manager has to
        // let go of the pointer first.
        mManager.SetServices(nullptr);
        mManager.Clear();
        for (int32_t& counter : mManager.mHitCounters) counter = 0;
        // The flag is global and blocks awards, so it must not stay set for the tests that follow.
        gConfig.enable_prolog_experience = false;
    }
    cAchievementManager& mManager = cAchievementManager::Instance();
    cScriptedPlatform mPlatform;
};

TEST_F(AchievementChecks, TheCheckRunsWhenTheTimerReachesTwoAndWaitsWhileThePlatformRefuses) {
    // 1.5 and 0.5 are exact in binary, so their sum is exactly 2.0 and the test shows that the
    // limit itself counts as reached.
    mManager.Update(1.5f);
    EXPECT_EQ(mPlatform.mChecks, 0);
    mManager.Update(0.5f);
    EXPECT_EQ(mPlatform.mChecks, 1) << "exactly 2.0 runs it";
    EXPECT_FLOAT_EQ(mManager.GetCheckTimer(), 0.0f);
    mPlatform.mOpen = false;
    // With the platform closed the timer runs on to 2.5 + 0.1 = 2.6 instead of going back to zero,
    // so no new two-second wait is needed afterwards.
    mManager.Update(2.5f);
    mManager.Update(0.1f);
    EXPECT_EQ(mPlatform.mChecks, 1);
    EXPECT_FLOAT_EQ(mManager.GetCheckTimer(), 2.6f) << "the refusal keeps the timer";
    mPlatform.mOpen = true;
    // One short frame is enough here, because the kept 2.6 is already past two seconds.
    mManager.Update(0.016f);
    EXPECT_EQ(mPlatform.mChecks, 2) << "the next frame that allows it";
}

TEST_F(AchievementChecks, TheThresholdsAwardInTheirOrder) {
    struct tCase {
        const char* mWhat;
        tAchievementProgress mProgress;
        // Copied to the manager's three hit counters in index order, since RunChecks reads those
        // from the manager and not from the progress record.
        int32_t mHits[3];
        std::vector<int32_t> mAwarded, mFlags;
    };
    // The arguments are positional and mostly of one type, so a swapped pair would still compile;
    // the table rows below depend on this order.
    auto progress = [](int32_t masked, int32_t kills, int32_t gas, int32_t rerodi, int32_t money, bool host,
                       int32_t rescued, int32_t records, int32_t met) {
        tAchievementProgress p;
        p.mMaskedZombiesNearby = masked;
        p.mZombiesKilled = kills;
        p.mGasZombieKills = gas;
        p.mRerodipathsDefeated = rerodi;
        p.mMoneySpent = money;
        p.mHostOrOffline = host;
        p.mRescuedSurvivors = rescued;
        p.mSurvivorRecords = records;
        p.mMetInOrder = met;
        return p;
    };
    // The first row sits just under several limits, for example 499 kills and 5999999 money. A
    // kill total earns its highest tier alone: 5000 gives 2 and not also 1. Awards are compared in
    // the order granted, hence 35, 27, 33. The client row has 61 rescued but gets just the kill
    // award, because the rescue awards need the host. Zero records with zero met earn nothing, so
    // 46 needs at least one record.
    const tCase cases[] = {
        {"nothing yet", progress(9, 499, 999, 4, 5999999, true, 20, 0, 0), {999, 999, 99}, {}, {}},
        {"4999 kills", progress(0, 4999, 0, 0, 0, true, 0, 0, 0), {}, {1}, {}},
        {"5000 kills", progress(0, 5000, 0, 0, 0, true, 0, 0, 0), {}, {2}, {}},
        {"53595 kills", progress(0, 53595, 0, 0, 0, true, 0, 0, 0), {}, {2}, {}},
        {"53596 kills", progress(0, 53596, 0, 0, 0, true, 0, 0, 0), {}, {3}, {}},
        {"72000 kills", progress(0, 72000, 0, 0, 0, true, 0, 0, 0), {}, {4}, {}},
        {"masked zombies, gas kills, money", progress(10, 0, 1000, 0, 6000000, true, 0, 0, 0), {}, {35, 27, 33}, {}},
        {"the hit counters", progress(0, 0, 0, 0, 0, true, 0, 0, 0), {1000, 1000, 100}, {7, 8, 47}, {15}},
        {"9 rerodipaths", progress(0, 0, 0, 9, 0, true, 0, 0, 0), {}, {5}, {}},
        {"10 rerodipaths", progress(0, 0, 0, 10, 0, true, 0, 0, 0), {}, {6}, {13}},
        {"21 rescued on the host", progress(0, 0, 0, 0, 0, true, 21, 0, 0), {}, {15}, {}},
        {"61 rescued on the host", progress(0, 0, 0, 0, 0, true, 61, 0, 0), {}, {16}, {12}},
        {"61 rescued on a client", progress(0, 500, 0, 0, 0, false, 61, 0, 0), {}, {1}, {}},
        {"everybody met", progress(0, 0, 0, 0, 0, true, 0, 3, 3), {}, {46}, {}},
        {"one not met", progress(0, 0, 0, 0, 0, true, 0, 3, 2), {}, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Drops the awards of the previous row, which would otherwise show up in this row's list
        // and block a repeat of the same id.
        mManager.Clear();
        // A fresh platform for each row, because ids earned in an earlier row would make IsEarned
        // refuse them here.
        cScriptedPlatform platform;
        mManager.SetServices(&platform);
        for (int32_t n = 0; n < 3; ++n) mManager.mHitCounters[n] = c.mHits[n];
        mManager.RunChecks(c.mProgress);
        EXPECT_EQ(mManager.GetAwarded(), c.mAwarded);
        EXPECT_EQ(platform.mFlags, c.mFlags);
        // The local platform ends with this pass of the loop, so the manager goes back to the
        // fixture's one before that.
        mManager.SetServices(&mPlatform);
    }
}

TEST_F(AchievementChecks, TheAwardPathTheLevelUpsAndTheReport) {
    // Level 24 earns nothing, 25 earns 19 and 50 earns 20, which leaves exactly two entries in the
    // list.
    mManager.OnLevelUp(24);
    mManager.OnLevelUp(25);
    mManager.OnLevelUp(50);
    EXPECT_EQ(mManager.GetAwarded(), (std::vector<int32_t>{19, 20}));
    EXPECT_EQ(mPlatform.mReports, (std::vector<std::string>{"19", "20"})) << "telemetry \"achieved\" with the id";
    // Put straight into the platform's list, so the platform knows the id while the manager has
    // not granted it.
    mPlatform.mEarned.push_back(33);
    EXPECT_FALSE(mManager.AwardAchievement(33)) << "earned on the platform already";
    mPlatform.mRefusesAwards = true;
    // The failed attempt must not be remembered as granted, or the successful award of 34 further
    // down would be refused as a repeat.
    EXPECT_FALSE(mManager.AwardAchievement(34)) << "a failed award is no success";
    EXPECT_EQ(mPlatform.mReports.size(), 2u);
    mPlatform.mRefusesAwards = false;
    // The platform accepts awards again at this point, so the refusal that follows can come from
    // the prologue flag alone.
    gConfig.enable_prolog_experience = true;
    EXPECT_FALSE(mManager.AwardAchievement(34));
    gConfig.enable_prolog_experience = false;
    EXPECT_TRUE(mManager.AwardAchievement(34));
    EXPECT_FALSE(mManager.AwardAchievement(34)) << "once";
}

TEST_F(AchievementChecks, TheCollectionDisplaysLines) {
    const int32_t counts[cAchievementManager::NUM_COLLECTION_LINES] = {3, 0, 8, 1, 2, 49, 4, 5, 6, 7, 98};
    // One line more than there are counts; the extra last one holds the name of the latest item.
    char lines[cAchievementManager::NUM_COLLECTION_LINES + 1][64];
    cAchievementManager::FormatCollectionLines(counts, "Baseball", lines);
    EXPECT_STREQ(lines[0], "Melee  3 / 141");
    EXPECT_STREQ(lines[5], "Combo  49 / 49");
    EXPECT_STREQ(lines[10], "Stores  98 / 98");
    EXPECT_STREQ(lines[11], "Last:  Baseball");

    // The counts are the filled entries at the front of each list: a gap ends the count, a full list
    // counts to its end, and the eleventh line skips the group between the outfits and the stores.
    auto tracker = std::make_unique<cPlayerDataTracker>();
    tracker->mStatistics = {};
    tracker->mStatistics.mGroup1[0] = tracker->mStatistics.mGroup1[1] = 7;
    // Slot 2 stays zero, so the count for this group stops at 2 although slot 3 is filled.
    tracker->mStatistics.mGroup1[3] = 7;
    for (int32_t& entry : tracker->mStatistics.mGroup3) entry = 1;
    // This entry raises none of the expected counts, while the single entry of mGroup11 is the 1
    // in the last place.
    tracker->mStatistics.mGroup10[0] = 5;
    tracker->mStatistics.mGroup11[0] = 9;
    int32_t counted[cAchievementManager::NUM_COLLECTION_LINES] = {};
    cAchievementManager::CountCollections(*tracker, counted);
    EXPECT_EQ(std::vector<int32_t>(std::begin(counted), std::end(counted)),
              (std::vector<int32_t>{2, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace

// Story missions finished in network games: a repeat counts once, and the nineteenth different one
// earns the co-op story award.
TEST_F(AchievementChecks, TheNineteenthDifferentCoopStoryMissionEarnsItsAward) {
    cPlayerDataTracker tracker;
    for (int32_t n = 1; n <= 18; ++n) {
        const std::string name = "Story_" + std::to_string(n);
        mManager.OnCoopStoryMissionSucceeded(tracker, name.c_str());
        // The repeat makes 36 calls but 18 different names, so a plain call counter would have
        // passed nineteen long before the check below.
        mManager.OnCoopStoryMissionSucceeded(tracker, name.c_str());
    }
    // A null name must not count as a mission; if it did, it would be the nineteenth and the next
    // expectation would fail.
    mManager.OnCoopStoryMissionSucceeded(tracker, nullptr);
    EXPECT_FALSE(mManager.HasAchievement(cAchievementManager::COOP_STORY_ACHIEVEMENT));
    mManager.OnCoopStoryMissionSucceeded(tracker, "Story_19");
    EXPECT_TRUE(mManager.HasAchievement(cAchievementManager::COOP_STORY_ACHIEVEMENT));
    EXPECT_EQ(mManager.GetAwarded(), (std::vector<int32_t>{cAchievementManager::COOP_STORY_ACHIEVEMENT}));
}
