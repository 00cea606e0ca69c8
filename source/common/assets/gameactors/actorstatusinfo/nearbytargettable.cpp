// The nearby-target table's reset, clear, sorted insert and follower query.
#include "source/common/assets/gameactors/actorstatusinfo/nearbytargettable.h"

#include "source/common/assets/gameactors/gameactor.h"

cNearbyTargetTable::cNearbyTargetTable() {
    for (tRecord& record : mRecords) record = {nullptr, nullptr, CLEARED_DISTANCE, 1.0f, {0.0f, 0.0f, 0.0f}};
}

// Clear() must run first because it sets mCount to 0, and the -1 written afterwards is what marks
// the table as reset but not yet cleared.
void cNearbyTargetTable::Reset() {
    Clear();
    mLastRefreshTime = 0.0f;
    mZombieRadiusSquared = ZOMBIE_RADIUS_SQUARED;
    mZombieHeightBand = ZOMBIE_HEIGHT_BAND;
    mActorRadiusSquared = ACTOR_RADIUS_SQUARED;
    mActorHeightBand = ACTOR_HEIGHT_BAND;
    mCount = -1;
    mExtraGathering = 0;
    mActorsGathered = 0;
    mSkipActors = 0;
}

void cNearbyTargetTable::Clear() {
    mCount = 0;
    mActorsGathered = 0;
    for (tRecord& record : mRecords) {
        record.mZombie = nullptr;
        record.mActor = nullptr;
        record.mDistanceSquared = CLEARED_DISTANCE;
        record.mWeight = 1.0f;
    }
}

// Keeps records in ascending order of weighted distance; an equal key goes after those already
// there. A full table drops its last record, or ignores a candidate whose key is not below any
// stored one.
int32_t cNearbyTargetTable::Insert(const tRecord& candidate) {
    // A table reset but not yet cleared holds -1: it counts as empty, so record -1 is never written.
    const int32_t count = mCount < 0 ? 0 : mCount;
    // A squared distance of 4 with weight 0.5 gives key 2, which lands between stored keys 1 and
    // 3.
    const float key = candidate.mDistanceSquared * candidate.mWeight;
    int32_t index = 0;
    while (index < count && !(mRecords[index].mWeight > key)) ++index;
    if (index < CAPACITY) {
        const int32_t last = count < CAPACITY - 1 ? count : CAPACITY - 1;
        // Shifts from the end down so no record is overwritten before it is copied.
        for (int32_t i = last; i > index; --i) mRecords[i] = mRecords[i - 1];
        mRecords[index] = candidate;
        // From here mWeight holds the sort key, no longer the multiplier that came in.
        mRecords[index].mWeight = key;
    }
    mCount = count + 1 < CAPACITY ? count + 1 : CAPACITY;
    return mCount;
}

// Measures from current positions, since table order follows weighted keys. Returns null when
// nothing matches, including at count -1.
cGameActor* cNearbyTargetTable::FindNearestFollowerNPC(float x, float y, float z) const {
    cGameActor* best = nullptr;
    float bestDistance = -1.0f;
    for (int32_t i = 0; i < mCount; ++i) {
        cGameActor* actor = mRecords[i].mActor;
        if (actor == nullptr || !actor->IsNPC() || !actor->IsPlayerControlState2()) continue;
        const COORD3 position = actor->GetPosition();
        const float dx = position.x - x;
        const float dy = position.y - y;
        const float dz = position.z - z;
        const float d = dx * dx + dy * dy + dz * dz;
        // Negative means no match yet, as a squared distance cannot be.
        if (bestDistance < 0.0f || d < bestDistance) {
            best = actor;
            bestDistance = d;
        }
    }
    return best;
}
