// The level's item and door placements become dynamic props: each placement that is due is sent once
// as a prop creation request, with ids both machines of a co-op session hand out alike. A later call
// spawns only what is still missing, so placements of the game-show flows appear as the level's
// reference point comes near them.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAssetFactoryObject;
class cEnvironmentManager;

// What the placements need of the level, the game flow and the session.
struct tLevelPlacementSource {
    // The level's visibility of a position for an item's visible distance: positive when it is due.
    using tVisibility = float (*)(const COORD3& position, float visibleDistance, const COORD3& reference,
                                  const float tuning[3]);

    cAssetFactoryObject* const* mObjects = nullptr;
    int32_t mNumObjects = 0;
    bool mGameShowFlow = false;  // flows 6 and 7
    bool mLevelAlwaysSpawn = false;
    COORD3 mReferencePoint{0.0f, 0.0f, 0.0f};
    float mTuning[3] = {};
    tVisibility mVisibility = nullptr;  // null: the visible distance around the reference point
    bool mHostOrOffline = true;
    // Whether the active user's co-op session has ever held more than one player.
    bool mCoopSessionHeldTwoPlayers = false;
};

enum : int32_t { SPAWN_PLACEMENTS_AT_OBJECT_CREATION = 0, SPAWN_PLACEMENTS_AT_MINIGAME_ASSETS = 1 };
constexpr uint32_t PLACEMENT_OPTIONAL_FIELDS = 0x1f0;
constexpr int32_t MAX_INVALID_ITEM_LINES = 10;

// cEnvironmentManager::SpawnLevelPlacements(source, mode):
// Mode 0 (the level's object creation): Local-only with the local player's ids on the host or offline;
// on a client only in a co-op session that has held two players, then with player 0's ids. Mode 1
// (the minigame assets): Local-only with player 0's ids. Any other mode is the events' routing mode,
// with the local player's ids. Answers the number of requests sent.

// The count of "(ERROR) Invalid item name found" lines, for the whole run; tests start it afresh.
int32_t GetInvalidPlacementItemLines();
void ResetInvalidPlacementItemLines();
