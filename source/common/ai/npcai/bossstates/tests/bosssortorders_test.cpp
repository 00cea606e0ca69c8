// The boss sort orders: score lists either way, and the node ranks, whose class comes before every key
// so that a standard sort may use them.
#include "source/common/ai/npcai/bossstates/bosssortorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

namespace {

using tNodeCompare = int32_t (*)(const tBossNodeRank&, const tBossNodeRank&);

int32_t Sign(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(BossSortOrders, ScoresSortBySecondFieldEitherWay) {
    std::vector<tBossRankEntry> entries = {{0, 3.0f}, {1, -2.0f}, {2, 7.5f}, {3, 3.0f}};
    std::stable_sort(entries.begin(), entries.end(), tBossSortOrder<tBossRankEntry, CompareScoreAscending>());
    EXPECT_EQ(entries[0].mIndex, 1);
    EXPECT_EQ(entries[3].mIndex, 2);
    std::stable_sort(entries.begin(), entries.end(), tBossSortOrder<tBossRankEntry, CompareScoreDescending>());
    EXPECT_EQ(entries[0].mIndex, 2);
    EXPECT_EQ(entries[1].mIndex, 0) << "ties keep their order";
    EXPECT_EQ(entries[2].mIndex, 3);
    EXPECT_EQ(CompareScoreAscending(entries[1], entries[2]), 0);
}

TEST(BossSortOrders, NodeRanksPutAPositiveValueFirstWhateverTheKeysAndZerosByKeyAlone) {
    tBossNodeRank positive{2.0f, 0, {1, 1, 1}, 0};
    tBossNodeRank negative{-1.0f, 0, {9, 9, 9}, 1};
    tBossNodeRank zeroLow{0.0f, 0, {1, 2, 3}, 2};
    tBossNodeRank zeroHigh{0.0f, 0, {3, 2, 1}, 3};
    const struct {
        tNodeCompare mCompare;
        int32_t mZeroOrder;  // zeroLow against zeroHigh
    } orders[] = {
        {CompareNodeRankByValue, 0},
        {CompareNodeRankByKeyA, 1},
        {CompareNodeRankByKeyB, 0},
        {CompareNodeRankByKeyC, -1},
    };
    for (const auto& order : orders) {
        EXPECT_LT(order.mCompare(positive, negative), 0);
        EXPECT_GT(order.mCompare(negative, positive), 0);
        EXPECT_EQ(Sign(order.mCompare(zeroLow, zeroHigh)), order.mZeroOrder);
        // A zero sits between the classes, whatever its keys: no cycle with the other two.
        EXPECT_LT(order.mCompare(positive, zeroHigh), 0);
        EXPECT_LT(order.mCompare(zeroLow, negative), 0);
    }
    EXPECT_LT(CompareNodeRankByValue(tBossNodeRank{5.0f}, positive), 0) << "the larger value first";
}

// Every order is a strict weak one over a mix of classes, keys and a value that is no number, so a
// standard sort over 73 nodes is defined and ends ordered.
TEST(BossSortOrders, EveryNodeOrderIsStrictWeakAndSortsWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<tBossNodeRank> ranks;
    const float values[] = {3.0f, 0.0f, -2.0f, 1.0f, 0.0f, -0.5f, nan};
    for (int32_t i = 0; i < 73; ++i) ranks.push_back({values[i % 7], 0, {(i * 5) % 11, (i * 7) % 13, (i * 3) % 4}, i});
    for (tNodeCompare compare :
         {CompareNodeRankByValue, CompareNodeRankByKeyA, CompareNodeRankByKeyB, CompareNodeRankByKeyC}) {
        const std::vector<tBossNodeRank> few(ranks.begin(), ranks.begin() + 21);
        for (const tBossNodeRank& a : few)
            for (const tBossNodeRank& b : few) {
                ASSERT_EQ(Sign(compare(a, b)), -Sign(compare(b, a))) << a.mNode << " " << b.mNode;
                for (const tBossNodeRank& c : few)
                    if (compare(a, b) < 0 && compare(b, c) < 0) { ASSERT_LT(compare(a, c), 0); }
            }
        std::vector<tBossNodeRank> sorted = ranks;
        std::sort(sorted.begin(), sorted.end(),
                  [compare](const tBossNodeRank& a, const tBossNodeRank& b) { return compare(a, b) < 0; });
        for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(compare(sorted[i - 1], sorted[i]), 0) << i;
        EXPECT_GT(sorted.front().mValue, 0.0f);
    }
}

}  // namespace
