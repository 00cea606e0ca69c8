// The minigame manager's bookkeeping of types, levels, ready bits and outstanding sync points.
#include "source/common/ai/minigamemanager/minigamemanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/scene.h"

namespace {

// The level each minigame type is played in, by type.
constexpr int32_t MINIGAME_LEVELS[cMiniGameManager::NUM_MINIGAME_TYPES] = {
    LEVEL_SHOOTINGGALLERY, LEVEL_LAWNMOWER, LEVEL_ELKHORN,     LEVEL_HAMSTROBALL, LEVEL_MADHATTER, LEVEL_BIKETUTORIAL,
    LEVEL_BOUNTYHUNTER,    LEVEL_TANK,      LEVEL_WHEELBARROW, LEVEL_PIKE,        LEVEL_STICK_IT};

}  // namespace

void cMiniGameManager::Init() {
    mCurrentType = MINIGAME_NONE;
    mReadyBits = 0;
    mPendingSyncs = 0;
    mRoundFlag = false;
    mPendingSyncTime = -1.0f;
    mPike = tPikeMinigame{};
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
        mOwnMiniGames[type] = cMiniGameInterface{};
        mOwnMiniGames[type].mKind = type;
    }
}

bool cMiniGameManager::GetPikePlayerLocatorPosition(int32_t player, COORD3* out) const {
    if (player < 0 || player >= NUM_MINIGAME_PLAYERS || out == nullptr) return false;
    *out = mPike.mPlayerLocators[player];
    return true;
}

bool cMiniGameManager::GetPikeSlotPosition(int32_t player, COORD3* out) const {
    if (player < 0 || player >= NUM_MINIGAME_PLAYERS || out == nullptr || mPike.mPlayerBytes[player] == 0) return false;
    *out = mPike.mSlots[player];
    return true;
}

void cMiniGameManager::Update(float dt) {
    if (mPendingSyncs > 0) mPendingSyncTime += dt;
}

int32_t cMiniGameManager::GetMiniGameLevel(int32_t type) {
    return type >= 0 && type < NUM_MINIGAME_TYPES ? MINIGAME_LEVELS[type] : NO_MINIGAME_LEVEL;
}

int32_t cMiniGameManager::GetMiniGameForLevel(int32_t level) const {
    if (level == LEVEL_ARENA_MINIGAMES) {
        const cScene* scene = GetScene();
        const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
        level = minigames != nullptr ? minigames->GetChosenArenaLevel() : LEVEL_NONE;
    }
    return FindMiniGameOfLevel(level);
}

int32_t cMiniGameManager::FindMiniGameOfLevel(int32_t level) {
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
        if (MINIGAME_LEVELS[type] == level) return type;
    }
    return MINIGAME_NONE;
}

void cMiniGameManager::AddPendingSync() {
    dbLog("AddPendingSync - Num: %d, Time: %4.2f\n", mPendingSyncs, mPendingSyncTime);
    ++mPendingSyncs;
}

void cMiniGameManager::RemovePendingSync() {
    dbLog("RemovePendingSync - Num: %d, Time: %4.2f\n", mPendingSyncs, mPendingSyncTime);
    if (mPendingSyncs > 0) --mPendingSyncs;
    if (mPendingSyncs == 0) mPendingSyncTime = 0.0f;
}
