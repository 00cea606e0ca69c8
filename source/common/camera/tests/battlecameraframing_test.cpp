// The battle camera framing's defaults, and its reset leaving the battle's word.
#include "source/common/camera/battlecameraframing.h"

#include <gtest/gtest.h>

namespace {

// Dirties the framing's fields, resets it, then checks that the angles, distance, offsets, values
// and flag are back at their defaults while the word keeps its 7.
TEST(BattleCameraFraming, TheResetPutsBackEveryDefaultButKeepsTheWord) {
    tBattleCameraFraming framing;
    framing.mWord = 7;
    framing.mAngle = framing.mSecondAngle = framing.mDistance = 5.0f;
    // One dirtied entry in each array is enough, because the loop below reads indices 0 to 2: a
    // reset that missed one would still show 1, 2, 3 there.
    framing.mHighOffsets[2] = framing.mLowOffsets[0] = COORD3(1.0f, 2.0f, 3.0f);
    framing.mValues[6] = 9;
    framing.mFlag = true;
    framing.Reset();
    EXPECT_EQ(framing.mWord, 7);
    EXPECT_FLOAT_EQ(framing.mAngle, 0.34906587f);
    EXPECT_EQ(framing.mSecondAngle, 0.0f);
    EXPECT_FLOAT_EQ(framing.mDistance, 1.8288221f);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(framing.mHighOffsets[i].x, 0.0f);
        EXPECT_FLOAT_EQ(framing.mHighOffsets[i].y, 0.9144111f);
        EXPECT_EQ(framing.mHighOffsets[i].z, 0.0f);
        EXPECT_EQ(framing.mLowOffsets[i].x, 0.0f);
        EXPECT_FLOAT_EQ(framing.mLowOffsets[i].y, 0.5181663f);
        EXPECT_EQ(framing.mLowOffsets[i].z, 0.0f);
    }
    for (int32_t value : framing.mValues) EXPECT_EQ(value, 0);
    EXPECT_FALSE(framing.mFlag);
}

}  // namespace
