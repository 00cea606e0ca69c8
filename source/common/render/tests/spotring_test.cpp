// The spot ring: the oldest spot goes when the ring is full, and a spot steps through its stage group.
#include "source/common/render/spotring.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Follows one spot of kind 4 through a ring otherwise filled with kind 20, so the count of kind 4
// shows when that spot is really expired.
TEST(SpotRingTest, AFullRingDropsTheOldestAndCountsKinds) {
    auto ring = std::make_unique<cSpotRing>();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const COORD3 down(0.0f, -1.0f, 0.0f);
    const COORD3 north(0.0f, 0.0f, 1.0f);
    const int32_t first = ring->Add(COORD3(1, 2, 3), down, north, red, 0.5f, 10.0f, 4);
    EXPECT_EQ(first, 0);
    const tSpotEntry& entry = ring->GetEntry(first);
    EXPECT_FLOAT_EQ(entry.mSize, 1.5f) << "three times the given size";
    EXPECT_FLOAT_EQ(entry.mExpiry, 10.0f + cSpotRing::GetDuration(4));
    EXPECT_EQ(ring->GetRecord(first).mActive, 1);
    EXPECT_FLOAT_EQ(ring->GetRecord(first).mColour[0], 1.0f);
    // With the first spot this makes CAPACITY adds, so the head wraps round to 0. Dropping the
    // oldest only moves the tail; its record stays active and counted until the slot is reused.
    for (int32_t n = 1; n < cSpotRing::CAPACITY; ++n) ring->Add(COORD3(), down, north, red, 1.0f, 10.0f, 20);
    EXPECT_EQ(ring->GetHead(), 0);
    EXPECT_EQ(ring->GetTail(), 1) << "the head reached the tail: the oldest is dropped";
    EXPECT_EQ(ring->GetIndexCount(4), 1);
    EXPECT_EQ(ring->Add(COORD3(), down, north, red, 1.0f, 11.0f, 20), 0) << "the head slot is taken again";
    EXPECT_EQ(ring->GetIndexCount(4), 0) << "the still active spot was expired first";
    EXPECT_EQ(ring->GetIndexCount(20), cSpotRing::CAPACITY);
    ring->ExpireAll();
    EXPECT_EQ(ring->GetIndexCount(20), 0);
    EXPECT_EQ(ring->GetEntry(5).mActive, 0);
}

TEST(SpotRingTest, AStageAdvancesWithinItsGroupOnly) {
    cSpotRing ring;
    struct tCase {
        int32_t mIndex;
        int32_t mAfter;
    };
    // An index that stays put is the last of its group or outside the groups: 0, 1, 2 form one, so
    // 2 stays. Negative and too large indices come back unchanged.
    const tCase cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {6, 6}, {7, 8}, {55, 56}, {56, 56},
                           {83, 84}, {104, 104}, {105, 105}, {-3, -3}, {1000, 1000}};
    for (const tCase& c : cases) {
        tSpotEntry entry;
        entry.mIndex = c.mIndex;
        ring.AdvanceStage(entry);
        EXPECT_EQ(entry.mIndex, c.mAfter) << c.mIndex;
    }
}

}  // namespace
