#include "source/common/render/spotring.h"

namespace {
// The stage groups: three kinds that age one into the next (fresh, drying, dried) and pairs that have
// two looks. Every other kind stands alone.
constexpr int32_t StageGroupOf(int32_t index) {
    if (index >= 0 && index <= 2) return 0;
    if (index >= 4 && index <= 6) return 4;
    if (index >= 7 && index <= 9) return 7;
    if (index == 55 || index == 56) return 55;
    if (index == 83 || index == 84) return 83;
    return -1;
}
}  // namespace

float cSpotRing::GetDuration(int32_t index) {
    if (index < 0 || index >= NUM_SPOT_INDICES) return 0.0f;
    // Staged kinds live long enough to show their stages; the rest fade sooner.
    return StageGroupOf(index) >= 0 ? 30.0f : 15.0f;
}

int32_t cSpotRing::GetStageGroup(int32_t index) {
    return index >= 0 && index < NUM_SPOT_INDICES ? StageGroupOf(index) : -1;
}

void cSpotRing::CountIndex(int32_t index, int32_t change) {
    if (index >= 0 && index < NUM_SPOT_INDICES) mIndexCounts[index] += change;
}

int32_t cSpotRing::GetIndexCount(int32_t index) const {
    return index >= 0 && index < NUM_SPOT_INDICES ? mIndexCounts[index] : 0;
}

int32_t cSpotRing::Add(const COORD3& position, const COORD3& direction, const COORD3& up, const float colour[4],
                       float size, float now, int32_t index) {
    const int32_t slot = mHead;
    mHead = (mHead + 1) % CAPACITY;
    if (mHead == mTail) mTail = (mTail + 1) % CAPACITY;
    if (mEntries[slot].mActive != 0) Clear(slot);
    tSpotEntry& entry = mEntries[slot];
    entry.mPosition = position;
    entry.mSize = size * 3.0f;
    entry.mExpiry = now + GetDuration(index);
    entry.mIndex = index;
    entry.mActive = 1;
    CountIndex(index, 1);
    tSpotRecord& record = mRecords[slot];
    record.mActive = 1;
    record.mDuration = GetDuration(index);
    for (int32_t c = 0; c < 4; ++c) record.mColour[c] = colour != nullptr ? colour[c] : 1.0f;
    record.mDirection = direction;
    MatrixFromPlacement(position, direction, up, 0.0f, size, record.mProjection);
    return slot;
}

void cSpotRing::Clear(int32_t slot) {
    tSpotEntry& entry = GetEntry(slot);
    if (entry.mActive != 0) CountIndex(entry.mIndex, -1);
    entry.mActive = 0;
    mRecords[Wrap(slot)].mActive = 0;
}

void cSpotRing::ExpireAll() {
    for (int32_t slot = 0; slot < CAPACITY; ++slot)
        if (mEntries[slot].mActive != 0) Clear(slot);
}

void cSpotRing::AdvanceStage(tSpotEntry& entry) {
    const int32_t i = entry.mIndex;
    // Only kinds of the table have a stage: any other index is left as it is.
    const int32_t group = GetStageGroup(i);
    if (group < 0) return;
    const int32_t step = i - group;
    if ((step == 0 || step == 1) && i + 1 < NUM_SPOT_INDICES && GetStageGroup(i + 1) == group) {
        if (entry.mActive != 0) {
            CountIndex(i, -1);
            CountIndex(i + 1, 1);
        }
        entry.mIndex = i + 1;
    }
}
