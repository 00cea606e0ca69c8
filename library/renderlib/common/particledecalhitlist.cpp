/*
 * Keeps decal hits in a fixed array and refills the blob part of it from the blob manager.
 * TakeBlobs first compares the records still held with the blobs it handed over last time; a
 * missing record means the blob was used, so that blob is removed from the manager. It then drops
 * the old blob records and writes new ones. The handed list carries this state between calls, so a
 * caller takes records out after one TakeBlobs and before the next.
 */
#include "library/renderlib/common/particledecalhitlist.h"

#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleeffectfile.h"

namespace {

// Types 0 to 104 pass; the -1 of an emitter without a blob type and NO_DECAL itself do not.
bool IsDecalType(int32_t type) { return type >= 0 && type < tParticleDecalHit::NO_DECAL; }

}  // namespace

bool cParticleDecalHitList::Add(const tParticleDecalHit& hit) {
    if (mCount >= MAX_HITS) return false;
    mItems[mCount++] = hit;
    return true;
}

bool cParticleDecalHitList::Remove(int32_t id) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i].mId != id) continue;
        RemoveAt(i);
        return true;
    }
    return false;
}

void cParticleDecalHitList::RemoveAt(int32_t n) {
    if (n < 0 || n >= mCount) return;
    // Shifting instead of swapping in the last record keeps the order of the rest.
    for (int32_t j = n + 1; j < mCount; ++j) mItems[j - 1] = mItems[j];
    --mCount;
}

void cParticleDecalHitList::Update(float time) {
    int32_t kept = 0;
    // Compacts in place, which works because kept never passes i. A record ending exactly at
    // `time` goes.
    for (int32_t i = 0; i < mCount; ++i)
        if (mItems[i].mEndTime > time) mItems[kept++] = mItems[i];
    mCount = kept;
}

int32_t cParticleDecalHitList::TakeBlobs(cParticleBlobManager& blobs) {
    int32_t itemCount = 0;
    const tParticleBlobItem* items = blobs.GetItems(&itemCount);
    // The blobs whose records were taken since the last call: the decal code used them. Only a blob still
    // in its node goes; one that ended meanwhile may have left its node to a new blob.
    int32_t used[MAX_HITS];
    int32_t usedCount = 0;
    for (int32_t h = 0; h < mHandedCount; ++h) {
        const tHanded& handed = mHanded[h];
        bool kept = false;
        for (int32_t i = 0; i < mCount && !kept; ++i) kept = mItems[i].mFromBlob && mItems[i].mId == handed.mNode;
        if (kept) continue;
        for (int32_t n = 0; items != nullptr && n < itemCount; ++n) {
            const tParticleBlobItem& item = items[n];
            if (item.mNode == handed.mNode && item.mSpawn != nullptr && item.mSpawn->mInstanceHandle == handed.mInstance &&
                item.mSpawn->mSpawnTime == handed.mSpawnTime) {
                used[usedCount++] = handed.mNode;
                break;
            }
        }
    }
    // items and itemCount were read before these removals, so the refill below checks each node
    // against used.
    for (int32_t u = 0; u < usedCount; ++u) blobs.Remove(used[u]);
    // The last call's blob records give way to this frame's.
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (!mItems[i].mFromBlob) mItems[kept++] = mItems[i];
    mCount = kept;
    mHandedCount = 0;
    // With 60 records of other sources, 4 blobs fit. The others are not listed as handed, so the
    // next call does not take them for used.
    for (int32_t n = 0; items != nullptr && n < itemCount && mCount < MAX_HITS; ++n) {
        const tParticleBlobItem& item = items[n];
        if (item.mEmitter == nullptr || !IsDecalType(item.mEmitter->mBlobType)) continue;
        bool gone = false;
        for (int32_t u = 0; u < usedCount && !gone; ++u) gone = used[u] == item.mNode;
        if (gone) continue;
        tParticleDecalHit hit;
        hit.mDecalType = item.mEmitter->mBlobType;
        hit.mPrevious = item.mPreviousPosition;
        hit.mCurrent = item.mPosition;
        hit.mSize = item.mRadius;
        hit.mId = item.mNode;
        hit.mBoxMin = item.mBoxMinimum;
        hit.mBoxMax = item.mBoxMaximum;
        hit.mFromBlob = true;
        if (item.mSpawn != nullptr) {
            hit.mParameter = item.mSpawn->mBlobParam;
            hit.mEmitter = item.mSpawn->mInstanceHandle;
            // A spawn at 12.0 with an emission window of 0.5 to 2.5 ends at 14.0.
            hit.mEndTime =
                item.mSpawn->mSpawnTime + (item.mEmitter->mEmissionEnd - item.mEmitter->mEmissionStart);
        }
        mItems[mCount++] = hit;
        tHanded& handed = mHanded[mHandedCount++];
        handed.mNode = item.mNode;
        handed.mInstance = item.mSpawn != nullptr ? item.mSpawn->mInstanceHandle : -1;
        handed.mSpawnTime = item.mSpawn != nullptr ? item.mSpawn->mSpawnTime : 0.0f;
    }
    return mHandedCount;
}
