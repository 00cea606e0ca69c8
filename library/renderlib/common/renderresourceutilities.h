// Small routines the render resources and their callers share: the byte-count unit of the statistics
// displays, a word's two flags, and a table of ten owned object pairs.
#pragma once

#include <cstdint>

// The count stays and the unit is "B" up to 1000 bytes; above, it is divided by 1000 ("KB"), and once more
// ("MB") when it is still above 1000. Returns the unit.
const char* FormatByteUnit(float* bytes);

// first = the value does not fit 16 bits, second = the value is not 0.
void SplitWordFlags(uint32_t value, bool* first, bool* second);

// Ten slots of two objects each, owned by the table: a slot is free while both its pointers are null.
template <typename tFirst, typename tSecond>
struct tOwnedPairTable {
    static constexpr int32_t NUM_SLOTS = 10;
    struct tSlot {
        tFirst* mFirst = nullptr;
        tSecond* mSecond = nullptr;
    };
    tSlot mSlots[NUM_SLOTS];

    // The first free slot, -1 when none.
    int32_t FindFreeSlot() const {
        for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
            if (mSlots[slot].mFirst == nullptr && mSlots[slot].mSecond == nullptr) return slot;
        return -1;
    }
    // Null for a slot outside the table.
    tSecond* GetSecond(int32_t slot) const { return slot >= 0 && slot < NUM_SLOTS ? mSlots[slot].mSecond : nullptr; }
    // Both objects destroyed (through their virtual destructors) and the slot free again.
    void DestroySlot(int32_t slot) {
        if (slot < 0 || slot >= NUM_SLOTS) return;
        delete mSlots[slot].mFirst;
        delete mSlots[slot].mSecond;
        mSlots[slot].mFirst = nullptr;
        mSlots[slot].mSecond = nullptr;
    }
};
