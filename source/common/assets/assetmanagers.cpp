// The level asset managers hold no assets yet; their calls are announced for the frame-order checks.
#include "source/common/assets/assetmanagers.h"

#include "source/common/core/calltrace.h"

void cLevel::RenderOverlayPass(int32_t) { TraceServiceCall("cLevel::RenderOverlayPass"); }

void cLevelAssetManager::Reset(uint32_t) { TraceServiceCall(mName); }

void cLevelAssetManager::Update(float) { TraceServiceCall(mName); }

// ---- The level's prop and octree pools ----

cLevel::cLevel()
    : mTransModelPool("cTransModel"),
      mInstModelPool("cInstModel"),
      mCustomUVAnimInfoPool("tCustomUVAnimationInfo"),
      mPropRotTransInfoPool("tPropRotTransInfo"),
      mOctNodePool("cOctNode") {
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

bool cLevel::InitOctreePools(int32_t count, int32_t heap) {
    ShutdownOctreePools();
    if (!mOctNodePool.Init(count, MAP_RENDER_STATIC_GEO, heap)) return false;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i) {
        mBigObjectArrays[i] = new (MAP_RENDER_STATIC_GEO, heap, MEM_PERM, 4) tOctreeEntry[OCTREE_BIG_ARRAY_SIZE];
        mBigObjectArrayLent[i] = false;
        mReturnedSmallArrays[i] = nullptr;
        if (mBigObjectArrays[i] == nullptr) {
            ShutdownOctreePools();
            return false;
        }
    }
    return true;
}

void cLevel::ShutdownOctreePools() {
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i) {
        delete[] mBigObjectArrays[i];
        mBigObjectArrays[i] = nullptr;
        mBigObjectArrayLent[i] = false;
        mReturnedSmallArrays[i] = nullptr;
    }
    mOctNodePool.Shutdown();
}

tOctreeEntry* cLevel::SwitchToBigObjectArray(tOctreeEntry* smallArray) {
    for (tOctreeEntry* big : mBigObjectArrays) {
        if (big != nullptr && big == smallArray) {
            dbAssert(big != smallArray && "the array is already a large one");
            return nullptr;
        }
    }
    int32_t keep = -1;
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0 && keep < 0; --i)
        if (mReturnedSmallArrays[i] == nullptr) keep = i;
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0; --i) {
        if (mBigObjectArrays[i] != nullptr && !mBigObjectArrayLent[i] && keep >= 0) {
            mBigObjectArrayLent[i] = true;
            mReturnedSmallArrays[keep] = smallArray;
            return mBigObjectArrays[i];
        }
    }
    dbLog("cOctree::SwitchToBigObjectArray failed! We might need to increase NUM_BIGOBJECTARRAY?\n");
    return nullptr;
}

tOctreeEntry* cLevel::ReturnBigObjectArray(tOctreeEntry* bigArray) {
    int32_t slot = -1;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i)
        if (mBigObjectArrays[i] != nullptr && mBigObjectArrays[i] == bigArray && mBigObjectArrayLent[i]) slot = i;
    if (slot < 0) {
        dbAssert(slot >= 0 && "only a lent large array can be returned");
        return nullptr;
    }
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0; --i) {
        if (mReturnedSmallArrays[i] != nullptr) {
            tOctreeEntry* smallArray = mReturnedSmallArrays[i];
            mReturnedSmallArrays[i] = nullptr;
            mBigObjectArrayLent[slot] = false;
            return smallArray;
        }
    }
    dbLog("cOctree::ReturnBigObjectArray failed! This can't happen.\n");
    return nullptr;
}

int32_t cLevel::GetFreeBigObjectArrayCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i)
        if (mBigObjectArrays[i] != nullptr && !mBigObjectArrayLent[i]) ++count;
    return count;
}
