// The settings may come from a settings file, so every shift and bit index is bounded before it is used.
#include "source/common/render/groupmask.h"

namespace {

uint32_t ShiftedField(uint32_t mask, int64_t shift) { return shift >= 0 && shift < 32 ? mask << shift : 0u; }

}  // namespace

uint64_t ExpandGroupMask(uint32_t value, const tGroupMaskSettings& settings, uint32_t* lowHalf) {
    const uint32_t groups = value & 0xFFFFu;
    const uint32_t items = value >> 16;
    if (lowHalf != nullptr) *lowHalf = groups;
    uint64_t bits = 0;
    for (int64_t g = 0; g < settings.mGroupCount && g < 64; ++g) {
        if ((ShiftedField(settings.mGroupFieldMask, g * settings.mGroupShiftStep) & groups) == 0) continue;
        for (int64_t j = 0; j < settings.mItemsPerGroup && j < 64; ++j) {
            const int64_t shift = static_cast<int64_t>(settings.mItemFieldWidth) * (settings.mItemsPerGroup - 1 - j);
            if ((ShiftedField(settings.mItemFieldMask, shift) & items) == 0) continue;
            const int64_t bit = g + j * settings.mGroupCount;
            if (bit >= 0 && bit < 64) bits |= uint64_t{1} << bit;
        }
    }
    return bits;
}
