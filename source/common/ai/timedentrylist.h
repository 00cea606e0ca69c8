// A ring of the latest 20 timed samples (hits taken, damage dealt) with the sum of their amounts:
// the AI records keep one per watched actor to judge how hard and how lately it has been hit.
#pragma once

#include <cstdint>

struct tTimedEntryList {
    static constexpr int32_t NUM_ENTRIES = 20;
    // The hit kind that marks no hit type.
    static constexpr int32_t NO_KIND = 36;
    struct tEntry {
        float mTime = -1.0f;  // -1: no sample
        float mAmount = 0.0f;
        float mDistance = 0.0f;
        int32_t mKind = NO_KIND;
    };

    float mTotal = 0.0f;
    float mLastTime = 0.0f;
    int32_t mNextIndex = 0;
    tEntry mEntries[NUM_ENTRIES];

    // One entry back to no sample.
    static void InitEntry(tEntry& entry) { entry = tEntry(); }
    // The list as a whole cleared: total, last time and next index. The entries keep their samples.
    void Init() {
        mTotal = 0.0f;
        mLastTime = 0.0f;
        mNextIndex = 0;
    }
    // Writes the sample at the next index (the oldest goes once all 20 are used) and adds its amount
    // to the total, which keeps growing until the next clearing.
    void Add(float time, float amount, int32_t kind, float distance) {
        // The index is the record's own, but a list read back from elsewhere is never trusted past its end.
        if (mNextIndex < 0 || mNextIndex >= NUM_ENTRIES) mNextIndex = 0;
        tEntry& entry = mEntries[mNextIndex];
        entry.mTime = time;
        entry.mAmount = amount;
        entry.mDistance = distance;
        entry.mKind = kind;
        mTotal += amount;
        mLastTime = time;
        mNextIndex = (mNextIndex + 1) % NUM_ENTRIES;
    }
};
