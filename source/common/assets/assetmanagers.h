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

// The minigame arena's manager: which minigame level's assets the arena shows, and the arena's load
// sequence, states 1 to 8 (8: idle in the arena, 7: ready in a minigame).
class cMinigamesAssetManager : public cLevelAssetManager {
public:
    static constexpr int32_t STATE_LOAD_REQUESTED = 1;
    static constexpr int32_t STATE_READY_IN_MINIGAME = 7;
    static constexpr int32_t STATE_IDLE = 8;
    static constexpr uint32_t DEFAULT_ZONE_MASK = 0xFFFF0200u;

    cMinigamesAssetManager() : cLevelAssetManager("cMinigamesAssetManager") {}
    void Reset(uint32_t flags) override;
    // Logs the change; no change when the state is the same.
    void SetState(int32_t state);
    int32_t GetState() const { return mState; }
    // States 1 to 6: the arena is loading, and the zombies are held still.
    bool IsLoading() const { return mState >= STATE_LOAD_REQUESTED && mState < STATE_READY_IN_MINIGAME; }
    // The arena level whose files the minigame arena loads; LEVEL_NONE until one is chosen.
    int32_t GetChosenArenaLevel() const { return mChosenArenaLevel; }
    void SetChosenArenaLevel(int32_t level) { mChosenArenaLevel = level; }

    // The levels the arena hosts as minigames.
    static bool IsMinigameLevel(int32_t level);
    // The arena's zone mask for the minigame of that index.
    static uint32_t GetArenaZoneMask(int32_t minigameIndex);

    int32_t mState = STATE_IDLE;

private:
    int32_t mChosenArenaLevel = LEVEL_NONE;
};
