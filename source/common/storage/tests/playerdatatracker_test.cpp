// The player data tracker's one-time prestige awards: each kind pays once, the first five kinds together
// earn a bonus once, and the standalone kinds never count towards it.
#include "source/common/storage/playerdatatracker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class cRecordingTracker : public cPlayerDataTracker {
public:
    void AddPrestigePoints(int32_t amount, int32_t textId) override {
        mAwards.emplace_back(amount, textId);
        cPlayerDataTracker::AddPrestigePoints(amount, textId);
    }
    std::vector<std::pair<int32_t, int32_t>> mAwards;  // amount, text id
};

using tAwards = std::vector<std::pair<int32_t, int32_t>>;

TEST(OnceAwards, EachKindPaysOnceAndAllFiveEarnTheBonusOnce) {
    cRecordingTracker tracker;
    tracker.AwardOnceByKind({5, 300});
    for (int32_t kind = 0; kind < 4; ++kind) tracker.AwardOnceByKind({kind, 100 + kind});
    tracker.AwardOnceByKind({2, 999});  // repeated: nothing
    EXPECT_EQ(tracker.mAwards, (tAwards{{300, 2918}, {100, 2915}, {101, 2915}, {102, 2915}, {103, 2915}}));
    tracker.mAwards.clear();
    tracker.AwardOnceByKind({4, 104});
    EXPECT_EQ(tracker.mAwards, (tAwards{{104, 2915}, {10000, 2916}}));
    EXPECT_EQ(tracker.mPrestigePoints, 300 + 100 + 101 + 102 + 103 + 104 + 10000);
    tracker.mAwards.clear();
    tracker.AwardOnceByKind({4, 104});
    tracker.AwardOnceByKind({5, 300});
    EXPECT_TRUE(tracker.mAwards.empty());
}

TEST(OnceAwards, KindFiveNeverCompletesTheFive) {
    cRecordingTracker tracker;
    for (int32_t kind : {0, 1, 2, 3, 5}) tracker.AwardOnceByKind({kind, 1});
    EXPECT_EQ(tracker.mAwards.size(), 5u);
    EXPECT_EQ(tracker.mAllFiveAwardGiven, 0);
}

TEST(OnceAwards, KindsOutsideTheTableDoNothing) {
    cRecordingTracker tracker;
    tracker.AwardOnceByKind({-1, 50});
    tracker.AwardOnceByKind({6, 50});
    EXPECT_TRUE(tracker.mAwards.empty());
    EXPECT_EQ(tracker.mPrestigePoints, 0);
}

TEST(OnceAwards, TenThousandOncePerGame) {
    cRecordingTracker tracker;
    tracker.AwardOnce10000();
    tracker.AwardOnce10000();
    EXPECT_EQ(tracker.mAwards, (tAwards{{10000, 2937}}));
    tracker.ResetForNewGame();
    tracker.AwardOnce10000();
    EXPECT_EQ(tracker.mAwards.size(), 2u);
}

}  // namespace
