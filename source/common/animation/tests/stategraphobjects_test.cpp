// The float chooser entry: its type, its order and the values its reader refuses.
#include "source/common/animation/stategraphobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes into the caller's entry and hands back the same object, so a comparison can set both
// operands inline; they must be two distinct entries, or the second value would overwrite the
// first.
cChooserEntryFloat& Entry(cChooserEntryFloat& entry, float value) {
    entry.mValue = value;
    return entry;
}

TEST(ChooserEntryFloat, OrdersByValueAndCountsUnorderedAsLarger) {
    cChooserEntryFloat a;
    cChooserEntryFloat b;
    EXPECT_EQ(a.GetCategory(), CATEGORY_CHOOSERENTRY);
    EXPECT_EQ(a.mFirstChild, nullptr);
    EXPECT_EQ(a.GetName(), nullptr);
    struct tCase {
        float mA;
        float mB;
        int32_t mOrder;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both NaN rows expect 1, so swapping the operands does not flip the sign as it does for 1 and
    // 2.
    const tCase cases[] = {{1.0f, 2.0f, -1}, {2.0f, 1.0f, 1}, {-0.5f, -0.5f, 0}, {nan, 1.0f, 1}, {1.0f, nan, 1}};
    for (const tCase& c : cases)
        EXPECT_EQ(CompareChooserEntryKey(Entry(a, c.mA), Entry(b, c.mB)), c.mOrder) << c.mA << " " << c.mB;
}

TEST(ChooserEntryFloat, TheReaderRefusesAValueThatIsNotANumber) {
    cChooserEntryFloat entry;
    EXPECT_TRUE(entry.ReadValue(0.25f));
    EXPECT_FALSE(entry.ReadValue(std::numeric_limits<float>::quiet_NaN()));
    // Still the value from the first read: a refused read must leave the entry untouched.
    EXPECT_FLOAT_EQ(entry.mValue, 0.25f);
    EXPECT_TRUE(entry.ReadValue(-std::numeric_limits<float>::infinity()));  // ordered, so kept
}

}  // namespace
