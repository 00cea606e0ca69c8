#include "library/renderlib/common/particledecalhitlist.h"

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
    for (int32_t j = n + 1; j < mCount; ++j) mItems[j - 1] = mItems[j];
    --mCount;
}

void cParticleDecalHitList::Update(float time) {
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (mItems[i].mEndTime > time) mItems[kept++] = mItems[i];
    mCount = kept;
}
