// The ring of projected spots (blood splats, scorch marks): the newest spot takes the head slot and the
// oldest goes when the ring is full. Each slot's record carries the projection that puts the spot's
// texture onto the surfaces it lies on.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tSpotEntry {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mSize = 0.0f;
    float mExpiry = 0.0f;
    int32_t mIndex = 0;
    uint8_t mActive = 0;
};

struct tSpotRecord {
    MATRIX44 mProjection;
    float mDuration = 0.0f;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    float mColour[4] = {};
    uint8_t mActive = 0;
};

class cSpotRing {
public:
    // The spot kinds: one duration each, and stage groups of consecutive kinds a spot may step through.
    static constexpr int32_t NUM_SPOT_INDICES = 105;
    static constexpr int32_t CAPACITY = 64;

    // How long a spot of a kind stays, in seconds (0 for a kind outside the table).
    static float GetDuration(int32_t index);
    // The first kind of the kind's stage group; negative when it belongs to none or lies outside the
    // table.
    static int32_t GetStageGroup(int32_t index);

    // The spot at the head; the oldest goes when the ring is full, a still active slot is expired first.
    // The slot taken.
    int32_t Add(const COORD3& position, const COORD3& direction, const COORD3& up, const float colour[4], float size,
                float now, int32_t index);
    void Clear(int32_t slot);
    void ExpireAll();
    // The spot's kind moves to the next of its stage group, when it is the group's first or second and
    // the next belongs to the same group.
    void AdvanceStage(tSpotEntry& entry);
    // How many active spots there are of a kind.
    int32_t GetIndexCount(int32_t index) const;

    const tSpotEntry& GetEntry(int32_t slot) const { return mEntries[Wrap(slot)]; }
    tSpotEntry& GetEntry(int32_t slot) { return mEntries[Wrap(slot)]; }
    const tSpotRecord& GetRecord(int32_t slot) const { return mRecords[Wrap(slot)]; }
    int32_t GetHead() const { return mHead; }
    int32_t GetTail() const { return mTail; }

private:
    static int32_t Wrap(int32_t slot) { return slot >= 0 && slot < CAPACITY ? slot : 0; }
    void CountIndex(int32_t index, int32_t change);

    tSpotEntry mEntries[CAPACITY];
    tSpotRecord mRecords[CAPACITY];
    int32_t mHead = 0;
    int32_t mTail = 0;
    int32_t mIndexCounts[NUM_SPOT_INDICES] = {};
};
