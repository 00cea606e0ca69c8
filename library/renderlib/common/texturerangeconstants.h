// The residual range table: the seven range floats of each residual-compressed (format 31) texture,
// kept under its handle in an open-addressed table of 128 slots so that binding the texture can set
// its range constants without reaching for the texture record.
#pragma once

#include <cstdint>

class cTextureRangeConstants {
public:
    static constexpr int32_t NUM_SLOTS = 128;
    static constexpr int32_t NUM_FLOATS = 8;  // seven from the image, the eighth 0

    cTextureRangeConstants();
    // Probes from handle AND 127 to the next empty slot; nothing is stored when all are taken.
    void Add(const float* rangeFloats, int32_t handle);
    // Frees the handle's slot when it has one.
    void Remove(int32_t handle);
    // The handle's eight floats, or null.
    const float* Find(int32_t handle) const;
    int32_t GetCount() const { return mCount; }
    void Clear();

private:
    int32_t FindSlot(int32_t handle) const;
    struct tSlot {
        int32_t mHandle = -1;
        float mFloats[NUM_FLOATS] = {};
    };
    tSlot mSlots[NUM_SLOTS];
    int32_t mCount = 0;
};
