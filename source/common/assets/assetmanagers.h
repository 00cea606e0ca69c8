// The level and the level's asset managers as the game scene owns and drives them.
#pragma once

#include <cstdint>

#include "source/common/assets/levelnames.h"

// The level singleton: null until a level is loaded.
class cLevel {
public:
    static cLevel* Instance() { return mInstance; }
    static void SetInstance(cLevel* level) { mInstance = level; }
    bool IsWorldLoaded() const { return mWorldLoaded; }
    int32_t GetLevelId() const { return mLevelId; }
    void RenderOverlayPass(int32_t viewKind);

    bool mWorldLoaded = false;
    int32_t mLevelId = 0;

private:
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
    int32_t mState = 0;
};
