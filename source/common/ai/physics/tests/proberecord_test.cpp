// The probe record's construction and reset.
#include "source/common/ai/physics/proberecord.h"

#include <gtest/gtest.h>

namespace {

// The two points start at UNSET_VECTOR, not at zero, so that "not found" can be told from a hit at
// the origin; the lists start at zero.
TEST(ProbeRecord, ConstructionZeroesAllAndTheResetClearsAllButThePointLists) {
    tProbeRecord record;
    EXPECT_EQ(record.mFirstPoint, UNSET_VECTOR);
    EXPECT_EQ(record.mSecondPoint, UNSET_VECTOR);
    for (const COORD3& point : record.mFirstList) EXPECT_EQ(point, COORD3(0.0f, 0.0f, 0.0f));
    for (const COORD3& point : record.mSecondList) EXPECT_EQ(point, COORD3(0.0f, 0.0f, 0.0f));

    // Every field checked after the reset first gets a value other than its starting one, so a
    // Reset that skipped one would show.
    record.mFirstPoint = record.mSecondPoint = COORD3(1.0f, 2.0f, 3.0f);
    // One marked entry in each list is enough to show whether Reset wipes the lists. Readers of a
    // reset record must therefore not take old list entries for new results.
    record.mFirstList[9] = record.mSecondList[0] = COORD3(4.0f, 5.0f, 6.0f);
    for (int32_t& value : record.mValues) value = 7;
    record.mFlags[0] = record.mFlags[1] = 1;
    for (int32_t& counter : record.mCounters) counter = 8;
    record.Reset();
    EXPECT_EQ(record.mFirstPoint, UNSET_VECTOR);
    EXPECT_EQ(record.mSecondPoint, UNSET_VECTOR);
    for (int32_t value : record.mValues) EXPECT_EQ(value, 0);
    EXPECT_EQ(record.mFlags[0], 0);
    EXPECT_EQ(record.mFlags[1], 0);
    for (int32_t counter : record.mCounters) EXPECT_EQ(counter, 0);
    // The search's point lists are its own to overwrite.
    EXPECT_EQ(record.mFirstList[9], COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(record.mSecondList[0], COORD3(4.0f, 5.0f, 6.0f));
}

}  // namespace
