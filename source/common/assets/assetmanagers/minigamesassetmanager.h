// The minigame arena's manager: which minigame level's assets the arena shows, the arena's short
// load sequence (props, the co-op sync point, the zombies, the AI's ready flag), the arena's zone
// masks and player places, and the memory footprint check of the arena's soak test.
#pragma once

#include <cstdint>

#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"

class cScene;
class cMiniGameManager;

class cMinigamesAssetManager {
public:
    enum eState : int32_t {
        STATE_LOAD_REQUESTED = 1,
        STATE_WAITING_FOR_PROPS = 2,
        STATE_SYNCHRONISED = 3,
        STATE_ZOMBIES = 4,
        STATE_WAITING_FOR_SYNC = 5,
        STATE_FINISH = 6,
        STATE_READY_IN_MINIGAME = 7,
        STATE_IDLE = 8,
    };
    static constexpr uint32_t DEFAULT_ZONE_MASK = 0xFFFF0200u;
    // The sync point both machines reach once the arena's props exist.
    static constexpr int32_t SYNC_POINT_ARENA_LOADED = 6;
    // The token the arena's sync point completes under on this machine.
    static constexpr uint32_t SYNC_POINT_TOKEN = 2;
    // The prop slots the arena waits for.
    static constexpr int32_t NUM_ARENA_PROP_SLOTS = 512;
    static constexpr float PLAYER_START_HEIGHT = 10.7f;
    static constexpr int32_t NUM_PLAYERS = 4;
    // The game's notice that the arena's load is over.
    static constexpr int32_t NOTICE_ARENA_LOADED = 44;

    explicit cMinigamesAssetManager(cScene* scene = nullptr);
    ~cMinigamesAssetManager();
    cMinigamesAssetManager(const cMinigamesAssetManager&) = delete;
    cMinigamesAssetManager& operator=(const cMinigamesAssetManager&) = delete;

    cScene* GetScene() const { return mScene; }

    // State 8, no arena level, and the soak test starts over.
    void Reset();
    // Logs the change; no change when the state is the same. Entering state 1 marks the session's
    // data transfer under way, leaving state 5 ends it.
    void SetState(int32_t state);
    int32_t GetState() const { return mState; }
    // One step of the load sequence; the game runs it every frame.
    void Update(float dt);

    // States 1 to 6: the arena is loading, and the zombies are held still.
    bool IsLoading() const { return mState >= STATE_LOAD_REQUESTED && mState < STATE_READY_IN_MINIGAME; }
    // The current level is the minigame arena.
    bool IsActive() const;
    // The arena, or the bike tutorial running anywhere.
    bool IsActiveOrMinigameRunning() const;
    // Whether the scene plays a cinematic.
    bool IsCinematicActive() const;
    // While loading, the front end shows its wait display.
    void ShowWaitWhileLoading() const;

    // The arena level whose files the minigame arena loads; LEVEL_NONE until one is chosen.
    int32_t GetChosenArenaLevel() const { return mChosenArenaLevel; }
    void SetChosenArenaLevel(int32_t level) { mChosenArenaLevel = level; }

    // The players go to their arena places; the arena itself shows no minigame, a minigame level
    // becomes the arena level with its own zones. Any other level changes nothing.
    void SetupArena(int32_t level);
    // In the arena level only: its layout and waypoints, those of the chosen arena level if any.
    void LoadArenaAssets();
    // Back to the empty arena between rounds.
    void ResetArena();
    // The soak test's memory check: every named heap's allocations against their first figures.
    void VerifyHeapStats();

    // The levels the arena hosts as minigames.
    static bool IsMinigameLevel(int32_t level);
    // The arena's zone mask for the minigame of that index.
    static uint32_t GetArenaZoneMask(int32_t minigameIndex);
    // Every present prop of the environment manager's first 512 slots has its four resources.
    bool ArePropsCreated() const;

    // The sync point's completion on this machine.
    static void OnArenaSyncPoint(int32_t kind, void* manager);

    // The soak test's tracked value: the delta of the heap "Physics heap" at the last check.
    static int32_t GetTrackedPhysicsDelta();

private:
    cMiniGameManager* GetMiniGameManager() const;
    cLevel* GetCurrentLevel() const;
    // The last steps of the load: in the arena itself back to idle, else ready in its minigame.
    void FinishLoad();

    cScene* mScene;
    int32_t mState = STATE_IDLE;
    int32_t mChosenArenaLevel = LEVEL_NONE;
};

// The four KXR team colours (red, blue, green, yellow) and their seven outfit parts: headwear, two
// unused parts (-1), chest, hands, legs, feet, each the hash of its material file name.
constexpr int32_t NUM_KXR_TEAMS = 4;
constexpr int32_t NUM_KXR_OUTFIT_PARTS = 7;
constexpr uint32_t KXR_OUTFIT_PART_UNUSED = 0xFFFFFFFFu;
// Fills the table; start-up calls it and later calls change nothing.
void InitKXRTeamOutfits();
// The seven part hashes of a team, or null for a team outside 0 to 3.
const uint32_t* GetKXRTeamOutfit(int32_t team);
// The plain KXR outfit the actors swap their materials to, in the same part order, and the glove that
// may stand in for its hands part.
const uint32_t* GetKXROutfit();
uint32_t GetKXROutfitAlternativeGlove();
