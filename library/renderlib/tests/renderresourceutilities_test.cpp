// The shared render resource routines: byte units, a word's flags and the owned pair table.
#include "library/renderlib/common/renderresourceutilities.h"

#include <gtest/gtest.h>

namespace {

// A unit is left only when the number is above 1000: 1000 stays in B, 1001 becomes 1.001 KB, and
// 1000000 is still 1000 KB. MB is the last step, so 5.0e9 shows as 5000 MB.
TEST(RenderResourceUtilities, ByteCountsTakeTheirUnit) {
    const struct {
        float mBytes;
        float mShown;
        const char* mUnit;
    } cases[] = {
        {0.0f, 0.0f, "B"},           {1000.0f, 1000.0f, "B"},  {1001.0f, 1.001f, "KB"},
        {1000000.0f, 1000.0f, "KB"}, {2000000.0f, 2.0f, "MB"}, {5.0e9f, 5000.0f, "MB"},
    };
    for (const auto& c : cases) {
        // The routine rewrites the number through the pointer and returns the unit, so it works on
        // a copy.
        float bytes = c.mBytes;
        EXPECT_STREQ(FormatByteUnit(&bytes), c.mUnit) << c.mBytes;
        EXPECT_FLOAT_EQ(bytes, c.mShown) << c.mBytes;
    }
}

TEST(RenderResourceUtilities, AWordsTwoFlags) {
    const struct {
        uint32_t mValue;
        bool mAbove16Bits;
        bool mNonZero;
    } cases[] = {{0u, false, false},
                 {1u, false, true},
                 {0xFFFFu, false, true},
                 {0x10000u, true, true},
                 {0xFFFFFFFFu, true, true}};
    for (const auto& c : cases) {
        // Both flags start as the opposite of what is expected, so a flag that is not written
        // fails the check.
        bool first = !c.mAbove16Bits;
        bool second = !c.mNonZero;
        SplitWordFlags(c.mValue, &first, &second);
        EXPECT_EQ(first, c.mAbove16Bits) << c.mValue;
        EXPECT_EQ(second, c.mNonZero) << c.mValue;
    }
}

// Counts destructions in an integer owned by the test, which must outlive the object.
struct cCounted {
    explicit cCounted(int32_t* destroyed) : mDestroyed(destroyed) {}
    virtual ~cCounted() { ++*mDestroyed; }
    int32_t* mDestroyed;
};
// Destroying one through a cCounted pointer raises both counters, its own first and then the
// base's.
struct cDerived : cCounted {
    cDerived(int32_t* destroyed, int32_t* derivedDestroyed)
        : cCounted(destroyed), mDerivedDestroyed(derivedDestroyed) {}
    ~cDerived() override { ++*mDerivedDestroyed; }
    int32_t* mDerivedDestroyed;
};

// The table has ten slots, 0 to 9, and owns what its slots point to; objects are freed by
// DestroySlot and not by the test.
TEST(RenderResourceUtilities, OwnedPairsAreFoundReadAndDestroyed) {
    tOwnedPairTable<cCounted, cCounted> table;
    EXPECT_EQ(table.FindFreeSlot(), 0);
    int32_t destroyed = 0;
    int32_t derivedDestroyed = 0;
    table.mSlots[0].mFirst = new cCounted(&destroyed);
    table.mSlots[1].mSecond = new cCounted(&destroyed);  // half a pair still takes the slot
    EXPECT_EQ(table.FindFreeSlot(), 2);
    cCounted* second = new cDerived(&destroyed, &derivedDestroyed);
    table.mSlots[2].mFirst = new cCounted(&destroyed);
    table.mSlots[2].mSecond = second;
    EXPECT_EQ(table.GetSecond(2), second);
    // Slot 0 holds just a first half, so its second is null, the same answer as for an index
    // outside the table.
    EXPECT_EQ(table.GetSecond(0), nullptr);
    EXPECT_EQ(table.GetSecond(-1), nullptr);
    EXPECT_EQ(table.GetSecond(10), nullptr);

    table.DestroySlot(2);
    // One count is the slot's first object, the other the base part of the derived second.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(derivedDestroyed, 1);  // through the virtual destructor
    EXPECT_EQ(table.mSlots[2].mFirst, nullptr);
    EXPECT_EQ(table.mSlots[2].mSecond, nullptr);
    EXPECT_EQ(table.FindFreeSlot(), 2);
    table.DestroySlot(10);  // outside the table: nothing
    for (int32_t slot = 3; slot < 10; ++slot) table.mSlots[slot].mFirst = new cCounted(&destroyed);
    table.DestroySlot(0);
    table.DestroySlot(1);
    // Slots 0 and 1 each held half a pair, so the count rises by two, from 2 to 4.
    EXPECT_EQ(destroyed, 4);
    table.mSlots[0].mFirst = new cCounted(&destroyed);
    table.mSlots[1].mFirst = new cCounted(&destroyed);
    table.mSlots[2].mFirst = new cCounted(&destroyed);
    // All ten slots hold something now, and a full table answers -1.
    EXPECT_EQ(table.FindFreeSlot(), -1);
    for (int32_t slot = 0; slot < 10; ++slot) table.DestroySlot(slot);
    // The 4 from before plus one object from each of the ten slots.
    EXPECT_EQ(destroyed, 14);
}

}  // namespace
