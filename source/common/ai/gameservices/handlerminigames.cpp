// The game's answers of the handler services about minigames: the arena the minigame levels share
// and where the zombies they mark stand.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/core/scene.h"

// Left neutral here: the minigames' own steps, tables, players, balls, results, profile flags,
// bounty zombies and factory spawns (the minigame rules answer them), the battles' pairings and
// partners (the battle sequences), the wheelbarrow collisions between carts (the wheelbarrow minigame's rules) and the
// microgame props' player render bits (scene rendering). The microgame booths' start and stop, price
// and queries answer in the shared services.

bool cGameHandlerServices::SetupArena(int32_t level) {
    cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    if (arena == nullptr) return false;
    arena->SetupArena(level);
    return true;
}

COORD3 cGameHandlerServices::GetZombiePosition(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cGameHandlerServices::IsBattleActive(int32_t entry) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattle* running = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    return running != nullptr && battles->GetBattleIndex(running) == entry;
}
