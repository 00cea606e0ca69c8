// The zombie render pass over the frame's views.
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/profilecounter.h"
#include "source/common/render/renderview.h"

namespace {

constexpr const char* CASCADE_COUNTERS[cZombieAssetRenderManager::NUM_SHADOW_CASCADES] = {
    "Zombies Rendered CSM0", "Zombies Rendered CSM1", "Zombies Rendered CSM2", "Zombies Rendered CSM3"};

}  // namespace

cZombieAssetRenderManager::cZombieAssetRenderManager(cZombieManager* zombies) : mZombies(zombies) {
    mRecords = new (MAP_RENDER, 0, MEM_PERM) tZombieRenderRecord[cZombieManager::MAX_RENDERING_ZOMBIES];
    mFrameCascades = new (MAP_RENDER, 0, MEM_PERM) uint32_t[cZombieManager::MAX_RENDERING_ZOMBIES];
    dbAssert(mRecords != nullptr && mFrameCascades != nullptr && "The zombie render records could not be built");
}

cZombieAssetRenderManager::~cZombieAssetRenderManager() {
    delete[] mRecords;
    delete[] mFrameCascades;
}

int32_t cZombieAssetRenderManager::Render(cRenderView* const* views, int32_t viewCount, int32_t frame) {
    const int32_t zombies = mZombies != nullptr ? mZombies->GetRenderingCount() : 0;
    if (!mEnabled || zombies <= 0 || mRecords == nullptr || mFrameCascades == nullptr) return 0;
    const cRenderView* main = nullptr;
    for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
        if (views[i] != nullptr && views[i]->GetIndex() == MAIN_VIEW_KIND) {
            main = views[i];
            break;
        }
    }
    if (main == nullptr) {
        dbAssert(false && "How come we don't have the main viewport?");
        return 0;
    }
    if (mSink != nullptr) mSink->BeginZombieDraw(main->GetCamera());
    int32_t drawn = 0;
    for (int32_t i = 0; i < zombies && drawn < cZombieManager::MAX_RENDERING_ZOMBIES; ++i) {
        cZombieInfo* zombie = mZombies->GetZombieInfo(mZombies->GetRenderingZombie(i));
        if (zombie == nullptr) continue;
        tZombieRenderRecord& record = mRecords[drawn] = tZombieRenderRecord();
        record.mPosition = zombie->GetPosition();
        record.mHeading = zombie->mHeading;
        record.mZombie = zombie->mZombieIndex;
        record.mBodyType = zombie->mBodyType;
        record.mFlags = tZombieRenderRecord::FLAG_CASTS_SHADOW;
        // A zombie with a pose draws from its render entry: where and how it is drawn, and its pose.
        tZombieRenderEntry entry;
        zombie->UpdateFireEffectPositions();
        if (zombie->BuildRenderEntry(entry, false, nullptr, frame)) {
            record.mPosition = entry.mWorld.GetTranslation();
            const float x = entry.mWorld.m[2], z = entry.mWorld.m[10];
            if (x * x + z * z > 1e-12f) record.mHeading = std::atan2(x, z);
            record.mTint[3] = entry.mAlpha;
            record.mRadius = ZOMBIE_PROXY_HEIGHT * 0.5f;
            record.mPose = entry.mPoseBuffer;
            record.mClipInfo = entry.mClipInfoHandle;
        }
        mFrameCascades[drawn] = 0;
        ++drawn;
    }
    const bool shadows = mShadowsEnabled && mSceneAllowsShadows;
    for (int32_t i = 0; shadows && mSink != nullptr && i < drawn; ++i) {
        tZombieRenderRecord& record = mRecords[i];
        if ((record.mFlags & tZombieRenderRecord::FLAG_CASTS_SHADOW) == 0) continue;
        record.mCascades = mSink->SubmitShadowCaster(record.mPosition, record.mScale, record.mFlags);
        mFrameCascades[i] = record.mCascades;
    }
    if (mSink != nullptr) {
        mSink->SubmitBatch(mModelInstance, main->GetCamera(), mRecords, drawn);
        for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
            const cRenderView* view = views[i];
            if (view == nullptr || view == main || (view->mFlags & cRenderView::FLAG_DRAWS_ZOMBIES) == 0) continue;
            if (view->GetIndex() == FAR_VIEW_KIND && view->GetCamera().mFar > mDrawDistance) continue;
            mSink->SubmitBatch(mModelInstance, view->GetCamera(), mRecords, drawn);
        }
    }
    for (int32_t cascade = 0; cascade < NUM_SHADOW_CASCADES; ++cascade) {
        mCascadeCounts[cascade] = 0;
        for (int32_t i = 0; i < drawn; ++i)
            if ((mFrameCascades[i] & (1u << cascade)) != 0) ++mCascadeCounts[cascade];
        AddSubmitValue(CASCADE_COUNTERS[cascade], static_cast<float>(mCascadeCounts[cascade]));
    }
    if (drawn > 0 && mSink != nullptr) mSink->OpenRenderContext(RENDER_CONTEXT_NAME, mModelInstance);
    return drawn;
}
