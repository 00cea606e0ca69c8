// A ring of the latest 20 timed samples (hits taken, damage dealt) with the sum of their amounts:
// the AI records keep one per watched actor to judge how hard and how lately it has been hit.
#pragma once

#include <cmath>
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
    // The amounts come from hits that peers resolve: a sample that is no finite, non-negative amount
    // at a finite time is dropped, so no sum or ranking ever holds a NaN; a hit kind outside 0 to 35
    // is kept as no kind.
    void Add(float time, float amount, int32_t kind, float distance) {
        if (!std::isfinite(time) || !std::isfinite(amount) || amount < 0.0f) return;
        if (kind < 0 || kind >= NO_KIND) kind = NO_KIND;
        if (!std::isfinite(distance)) distance = 0.0f;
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

    // The samples with t0 <= time <= t1 and d0 <= distance <= d1 (an empty entry never matches): the
    // sum of their amounts, their number, and the number of those of a hit kind.
    float SumInRange(float t0, float t1, float d0, float d1) const {
        float sum = 0.0f;
        for (const tEntry& entry : mEntries)
            if (Matches(entry, t0, t1) && entry.mDistance >= d0 && entry.mDistance <= d1) sum += entry.mAmount;
        return sum;
    }
    int32_t CountInRange(float t0, float t1, float d0, float d1) const {
        int32_t count = 0;
        for (const tEntry& entry : mEntries)
            if (Matches(entry, t0, t1) && entry.mDistance >= d0 && entry.mDistance <= d1) ++count;
        return count;
    }
    int32_t CountOfKind(float t0, float t1, int32_t kind) const {
        int32_t count = 0;
        for (const tEntry& entry : mEntries)
            if (Matches(entry, t0, t1) && entry.mKind == kind) ++count;
        return count;
    }

private:
    static bool Matches(const tEntry& entry, float t0, float t1) {
        return entry.mTime != -1.0f && entry.mTime >= t0 && entry.mTime <= t1;
    }
};
