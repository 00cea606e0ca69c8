// The audio layer's integer clamp: raised to the low bound first, then lowered to the high one, so the
// high bound wins when the two cross.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "library/audiolib/common/audioengine.h"

TEST(ClampInt, RaisesThenLowers) {
    const struct {
        int32_t mValue, mLow, mHigh, mClamped;
    } cases[] = {
        {5, 10, 3, 3},  // crossed bounds: the high one
        {5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {INT32_MIN, -10000, 0, -10000}, {INT32_MAX, -10000, 2000, 2000},
        {7, 7, 7, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampInt(c.mValue, c.mLow, c.mHigh), c.mClamped) << c.mValue << " " << c.mLow << " " << c.mHigh;
}
