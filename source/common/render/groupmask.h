// The expansion of a packed group and item mask (groups in the low 16 bits, items in the high 16 bits)
// into one bit per (group, item) pair, laid out by six render settings.
#pragma once

#include <cstdint>

struct tGroupMaskSettings {
    int32_t mGroupCount = 1;
    int32_t mItemsPerGroup = 1;
    int32_t mGroupShiftStep = 12;
    int32_t mItemFieldWidth = 12;
    uint32_t mGroupFieldMask = 0xFFF;
    uint32_t mItemFieldMask = 0xFFF;
};

// Bit g + j x group count is set for each group g whose field meets the low half and each item j of it
// whose field meets the high half. Pairs beyond the 64 bits of the set, and fields shifted past 32 bits,
// take no part. The low half is given back through lowHalf when it is not null.
uint64_t ExpandGroupMask(uint32_t value, const tGroupMaskSettings& settings, uint32_t* lowHalf);
