// The residual range table of the residual-compressed textures.
#include "library/renderlib/common/texturerangeconstants.h"

#include <cstring>

cTextureRangeConstants::cTextureRangeConstants() = default;

void cTextureRangeConstants::Add(const float* rangeFloats, int32_t handle) {
    if (rangeFloats == nullptr || handle < 0) return;
    const int32_t home = handle & (NUM_SLOTS - 1);
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        tSlot& slot = mSlots[(home + step) & (NUM_SLOTS - 1)];
        if (slot.mHandle != -1) continue;
        slot.mHandle = handle;
        std::memcpy(slot.mFloats, rangeFloats, sizeof(float) * (NUM_FLOATS - 1));
        slot.mFloats[NUM_FLOATS - 1] = 0.0f;
        ++mCount;
        return;
    }
}

int32_t cTextureRangeConstants::FindSlot(int32_t handle) const {
    if (handle < 0) return -1;
    const int32_t home = handle & (NUM_SLOTS - 1);
    // Removal leaves holes, so the whole ring is probed rather than stopping at the first empty slot.
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        const int32_t index = (home + step) & (NUM_SLOTS - 1);
        if (mSlots[index].mHandle == handle) return index;
    }
    return -1;
}

void cTextureRangeConstants::Remove(int32_t handle) {
    const int32_t index = FindSlot(handle);
    if (index < 0) return;
    mSlots[index] = tSlot{};
    --mCount;
}

const float* cTextureRangeConstants::Find(int32_t handle) const {
    const int32_t index = FindSlot(handle);
    return index < 0 ? nullptr : mSlots[index].mFloats;
}

void cTextureRangeConstants::Clear() {
    for (tSlot& slot : mSlots) slot = tSlot{};
    mCount = 0;
}
