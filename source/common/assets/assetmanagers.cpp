// The level asset managers hold no assets yet; their calls are announced for the frame-order checks.
#include "source/common/assets/assetmanagers.h"

#include "source/common/core/calltrace.h"

void cLevel::RenderOverlayPass(int32_t) { TraceServiceCall("cLevel::RenderOverlayPass"); }

void cLevelAssetManager::Reset(uint32_t) { TraceServiceCall(mName); }

void cLevelAssetManager::Update(float) { TraceServiceCall(mName); }

// ---- The level's prop pools ----

cLevel::cLevel()
    : mTransModelPool("cTransModel"),
      mInstModelPool("cInstModel"),
      mCustomUVAnimInfoPool("tCustomUVAnimationInfo"),
      mPropRotTransInfoPool("tPropRotTransInfo") {
    for (int32_t& id : mPropInstanceIds) id = -1;
}

cLevel::~cLevel() {
    ShutdownOctreePools();
    ShutdownModelPools();
    if (mInstance == this) mInstance = nullptr;
}

bool cLevel::InitModelPools(int32_t heap, int32_t transModels, int32_t instModels, int32_t customUVAnimInfos,
                            int32_t propRotTransInfos) {
    bool made = mTransModelPool.Init(transModels, MAP_RENDER_DYNAMIC_PROP, heap);
    made = mInstModelPool.Init(instModels, MAP_RENDER_DYNAMIC_PROP, heap) && made;
    made = mCustomUVAnimInfoPool.Init(customUVAnimInfos, MAP_RENDER_STATIC_GEO, heap) && made;
    made = mPropRotTransInfoPool.Init(propRotTransInfos, MAP_AI, heap) && made;
    return made;
}

void cLevel::ShutdownModelPools() {
    mPropRotTransInfoPool.Shutdown();
    mCustomUVAnimInfoPool.Shutdown();
    mInstModelPool.Shutdown();
    mTransModelPool.Shutdown();
}

void cLevel::ReleaseModel(cModelInstance* object) {
    if (object == nullptr) return;
    // Routed by address alone: the cast below does not read the object, which may be a stray pointer
    // that the pool then refuses.
    if (mTransModelPool.InBlock(object)) {
        cTransModel* model = reinterpret_cast<cTransModel*>(object);
        mTransModelPool.Free(model);
    } else {
        cInstModel* model = reinterpret_cast<cInstModel*>(object);
        mInstModelPool.Free(model);
    }
}
