// The achievement manager's combo-card and game-show checks, and its refusals.
#include "source/common/ai/achievementmanager/achievementmanager.h"

#include <gtest/gtest.h>

#include <vector>

#include "source/common/core/config.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Feeds owned combo cards and game-show results to the shared achievement manager and compares the
// list of awards it grants. This file attaches no platform services, so the results rest on the
// manager's own award list and the configuration flags. Card tests first give cards a category,
// then unlock them in a tracker, then run the check, since the check needs both.
class AchievementManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager.Clear();
        // Card categories are cleared by a call of their own, and ones left by another test would
        // change the counts here.
        mManager.ClearCardCategories();
    }
    void TearDown() override {
        mManager.Clear();
        mManager.ClearCardCategories();
        gConfig.enable_prolog_experience = false;
        gConfig.enable_e3_demo_experience = false;
    }
    cAchievementManager& mManager = cAchievementManager::Instance();
};

TEST_F(AchievementManagerTest, OwnedCardsAreCountedByTheirComboItemsKind) {
    // Each case gives cards from card 0 on: how many of a kind, and whether the record owns them.
    struct tCards {
        int32_t mKind;
        int32_t mCount;
        bool mOwned;
    };
    struct tCase {
        const char* mName;
        std::vector<tCards> mCards;
        std::vector<int32_t> mExpected;
    };
    // Kinds 9, 10, 11 and 13 award by themselves at 8, 4, 2 and 1 owned cards. The sum of kinds 9
    // to 12 awards 44 from 25 and 45 instead at 49: 8 + 4 + 2 + 11 = 25 adds 44 to the three
    // single awards. With 24 of kind 12 and one of kind 13 the sum stays 24, so just 50 is
    // granted.
    const tCase cases[] = {
        {"eight of kind 9", {{9, 8, true}}, {41}},
        {"seven of kind 9", {{9, 7, true}}, {}},
        {"eight of kind 9, one not owned", {{9, 7, true}, {9, 1, false}}, {}},
        {"four of kind 10", {{10, 4, true}}, {42}},
        {"two of kind 11", {{11, 2, true}}, {43}},
        {"one of kind 13", {{13, 1, true}}, {50}},
        {"kind 12 alone awards nothing of its own", {{12, 20, true}}, {}},
        {"25 of kinds 9 to 12", {{9, 8, true}, {10, 4, true}, {11, 2, true}, {12, 11, true}}, {41, 42, 43, 44}},
        {"kind 13 is not summed", {{12, 24, true}, {13, 1, true}}, {50}},
        {"49 of kinds 9 to 12", {{12, 49, true}}, {45}},
        {"48 of kinds 9 to 12", {{12, 48, true}}, {44}},
        {"another kind counts nothing", {{8, 30, true}, {14, 10, true}}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mManager.Clear();
        mManager.ClearCardCategories();
        cPlayerDataTracker tracker;
        // Runs on across the groups of a case, so two groups do not share a card.
        int32_t card = 0;
        for (const tCards& cards : c.mCards)
            for (int32_t n = 0; n < cards.mCount; ++n, ++card) {
                // A card that is not owned gets its category too, so it can be left out for its
                // ownership alone.
                mManager.SetCardCategory(card, cards.mKind);
                if (cards.mOwned) tracker.UnlockComboCard(card, false);
            }
        mManager.CheckCollectionAwards(tracker);
        EXPECT_EQ(mManager.GetAwarded(), c.mExpected);
    }
}

TEST_F(AchievementManagerTest, TheGameShowAwardsTheLocalPlayerAndAFirstPlaceOfACompleteShow) {
    struct tCase {
        const char* mName;
        int32_t mPlayer;
        cAchievementManager::tGameShowState mState;
        std::vector<int32_t> mExpected;
    };
    // The braces hold the tutorial flag, the local player, two numbers that match when the show is
    // complete, and the place counted from 0. Award 38 depends on the player and 39 on the show
    // and place, so another player's row still yields 39.
    const tCase cases[] = {
        {"the local player, first of a complete show", 1, {false, 1, {4, 4}, 0}, {38, 39}},
        {"the local player, second", 1, {false, 1, {4, 4}, 1}, {38}},
        {"the local player, show not complete", 1, {false, 1, {3, 4}, 0}, {38}},
        {"another player", 2, {false, 1, {4, 4}, 0}, {39}},
        {"in the bike tutorial level", 1, {true, 1, {4, 4}, 0}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mManager.Clear();
        mManager.CheckGameShowAwards(c.mPlayer, c.mState);
        EXPECT_EQ(mManager.GetAwarded(), c.mExpected);
    }
}

TEST_F(AchievementManagerTest, AnAchievementIsGrantedOnceAndNeverInThePrologueOrTheDemo) {
    EXPECT_TRUE(mManager.AwardAchievement(17));
    EXPECT_FALSE(mManager.AwardAchievement(17));
    EXPECT_EQ(mManager.GetAwarded(), std::vector<int32_t>{17});
    // The two flags are set one at a time, which shows that each refuses by itself. The refused 18
    // is not recorded, so it can be granted at the end.
    gConfig.enable_prolog_experience = true;
    EXPECT_FALSE(mManager.AwardAchievement(18));
    gConfig.enable_prolog_experience = false;
    gConfig.enable_e3_demo_experience = true;
    EXPECT_FALSE(mManager.AwardAchievement(18));
    gConfig.enable_e3_demo_experience = false;
    EXPECT_TRUE(mManager.AwardAchievement(18));
    EXPECT_TRUE(mManager.HasAchievement(18));
}

}  // namespace
