// The level and the level's asset managers as the game scene owns and drives them.
#pragma once

#include <cstdint>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/factory.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/octree.h"

// A static prop's running custom texture-coordinate animation.
struct tCustomUVAnimationInfo {
    int32_t mKind = -1;  // 0 and 1 animate, 2 and above do not, -1 before it is set
    int32_t mPhase = 0;  // 0 to 3
    float mPhaseTime = 0.0f;
    int32_t mUnused = 0;
};

// The root joint's last rotation and translation of a dynamic prop playing a keyed animation.
struct tPropRotTransInfo {
    QUAT mRotation;
    COORD3 mTranslation;
};

// The level singleton: null until a level is loaded. It owns the fixed-count pools that props take
// their model instances and animation records from, so that instantiating or removing a prop never
// touches a heap, and the octree's node and buffer pools. The level is one of the AI manager's gameplay
// managers, made and kept in its lists.
class cLevel : public cAIInterface {
public:
    static constexpr int32_t TRANS_MODEL_COUNT = 3000;
    static constexpr int32_t INST_MODEL_COUNT = 256;
    static constexpr int32_t CUSTOM_UV_ANIM_INFO_COUNT = 16;
    static constexpr int32_t PROP_ROT_TRANS_INFO_COUNT = 256;
    static constexpr int32_t OCTREE_NODE_COUNT = 512;
    static constexpr int32_t PROP_INSTANCE_TYPE_COUNT = 50;  // the texture-animated model types

    cLevel();
    ~cLevel();
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    void Init() override {}
    void Update(float) override {}

    static cLevel* Instance() { return mInstance; }
    static void SetInstance(cLevel* level) { mInstance = level; }
    bool IsWorldLoaded() const { return mWorldLoaded; }
    int32_t GetLevelId() const { return mLevelId; }
    void RenderOverlayPass(int32_t viewKind);

    // The four prop pools on the given heap (the level's own heap, 4, in the game); false when one
    // could not be made. Counts of 0 or less leave a pool empty.
    bool InitModelPools(int32_t heap, int32_t transModels = TRANS_MODEL_COUNT, int32_t instModels = INST_MODEL_COUNT,
                        int32_t customUVAnimInfos = CUSTOM_UV_ANIM_INFO_COUNT,
                        int32_t propRotTransInfos = PROP_ROT_TRANS_INFO_COUNT);
    void ShutdownModelPools();

    // A free object of the pool, null when none is free (after the pool's report and assertion).
    cTransModel* AllocTransModel() { return mTransModelPool.Allocate(); }
    cInstModel* AllocInstModel() { return mInstModelPool.Allocate(); }
    // Back to its pool, chosen by address: inside the cTransModel block it is a cTransModel, outside it
    // a cInstModel. An address that is no object of the chosen pool, or one already returned, asserts
    // and changes nothing.
    void ReleaseModel(cModelInstance* object);
    tCustomUVAnimationInfo* AllocCustomUVAnimInfo() { return mCustomUVAnimInfoPool.Allocate(); }
    void ReleaseCustomUVAnimInfo(tCustomUVAnimationInfo* record) { mCustomUVAnimInfoPool.Free(record); }
    tPropRotTransInfo* AllocPropRotTransInfo() { return mPropRotTransInfoPool.Allocate(); }
    void ReleasePropRotTransInfo(tPropRotTransInfo* record) { mPropRotTransInfoPool.Free(record); }

    const cFactory<cTransModel>& GetTransModelPool() const { return mTransModelPool; }
    const cFactory<cInstModel>& GetInstModelPool() const { return mInstModelPool; }
    const cFactory<tCustomUVAnimationInfo>& GetCustomUVAnimInfoPool() const { return mCustomUVAnimInfoPool; }
    const cFactory<tPropRotTransInfo>& GetPropRotTransInfoPool() const { return mPropRotTransInfoPool; }

    // The octree's node pool of `count` nodes and its spare large entry arrays, on the given heap.
    bool InitOctreePools(int32_t count, int32_t heap) { return mOctree.InitPools(count, heap); }
    void ShutdownOctreePools() { mOctree.ShutdownPools(); }
    cOctree& GetOctree() { return mOctree; }
    const cOctree& GetOctree() const { return mOctree; }

    // The prop instance records of the texture-animated model types: a type is in use while its id
    // is not -1.
    bool IsPropInstanceTypeInUse(int32_t type) const {
        return type >= 0 && type < PROP_INSTANCE_TYPE_COUNT && mPropInstanceIds[type] != -1;
    }

    bool mWorldLoaded = false;
    int32_t mLevelId = 0;
    int32_t mPropInstanceIds[PROP_INSTANCE_TYPE_COUNT];

private:
    cFactory<cTransModel> mTransModelPool;
    cFactory<cInstModel> mInstModelPool;
    cFactory<tCustomUVAnimationInfo> mCustomUVAnimInfoPool;
    cFactory<tPropRotTransInfo> mPropRotTransInfoPool;
    cOctree mOctree;

    static inline cLevel* mInstance = nullptr;
};

class cLevelAssetManager {
public:
    explicit cLevelAssetManager(const char* name) : mName(name) {}
    virtual ~cLevelAssetManager() = default;
    virtual void Reset(uint32_t flags);
    virtual void Update(float dt);
    const char* GetName() const { return mName; }

private:
    const char* mName;
};

// Its states 1 to 6 hold the zombies still.
class cMinigamesAssetManager : public cLevelAssetManager {
public:
    cMinigamesAssetManager() : cLevelAssetManager("cMinigamesAssetManager") {}
    bool HoldsZombies() const { return mState >= 1 && mState <= 6; }
    // The arena level whose files the minigame arena loads; LEVEL_NONE until one is chosen.
    int32_t GetChosenArenaLevel() const { return mChosenArenaLevel; }
    void SetChosenArenaLevel(int32_t level) { mChosenArenaLevel = level; }
    int32_t mState = 0;

private:
    int32_t mChosenArenaLevel = LEVEL_NONE;
};
