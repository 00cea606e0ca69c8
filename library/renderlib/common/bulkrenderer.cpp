// The recording bulk renderer.
#include "library/renderlib/common/bulkrenderer.h"

cBulkRenderer& cBulkRenderer::Instance() {
    static cBulkRenderer renderer;
    return renderer;
}

int32_t cBulkRenderer::CreateInstanceSet(int32_t model, int32_t capacity) {
    for (int32_t i = 0; i < MAX_SETS; ++i) {
        if (mSets[i].mLive) continue;
        mSets[i] = {model, capacity, true};
        return i;
    }
    return -1;
}

void cBulkRenderer::ReleaseInstanceSet(int32_t set) {
    if (set >= 0 && set < MAX_SETS) mSets[set] = tSet{};
}

void cBulkRenderer::DrawInstances(int32_t set, int32_t count, uint32_t viewportMask, bool highDetail) {
    if (set < 0 || set >= MAX_SETS || !mSets[set].mLive) return;
    // A full log keeps the latest draws: tests read the draws of the frame they drove.
    if (mDrawCount == MAX_DRAWS) {
        for (int32_t i = 1; i < MAX_DRAWS; ++i) mDraws[i - 1] = mDraws[i];
        --mDrawCount;
    }
    mDraws[mDrawCount++] = {set, count, viewportMask, highDetail};
}

int32_t cBulkRenderer::GetLiveSetCount() const {
    int32_t count = 0;
    for (const tSet& set : mSets) count += set.mLive ? 1 : 0;
    return count;
}

void cBulkRenderer::Clear() { *this = cBulkRenderer{}; }
