// The level's asset managers as the game scene owns and drives them, beside the level itself.
#pragma once

#include <cstdint>

#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"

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
