// What the minigame tests share: the game's globals a minigame changes, given back at the test's end,
// and a minigame of a type started and playing on a scene.
#pragma once

#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"

namespace minigametest {

// The controller state, the minigame timer's pause (held paused meanwhile), the zombie attack setting
// and the game data (made when there was none).
class cGlobals {
public:
    cGlobals() {
        cGameData::Create();
        gConfig.pause_minigame_timer = 1;
    }
    ~cGlobals() {
        gConfig.pause_minigame_timer = mPaused;
        gConfig.zombie_attack_disabled = mAttackDisabled;
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    cGlobals(const cGlobals&) = delete;
    cGlobals& operator=(const cGlobals&) = delete;

private:
    uint32_t mControllerState = cController::GetState();
    uint8_t mPaused = gConfig.pause_minigame_timer;
    uint8_t mAttackDisabled = gConfig.zombie_attack_disabled;
    bool mOwnGameData = cGameData::Instance() == nullptr;
};

// The scene's minigame of the type, started and (unless asked not to) playing; null without it.
template <typename tMiniGame>
tMiniGame* Start(cScene& scene, int32_t type, bool play = true) {
    cMiniGameManager* minigames = scene.GetAIManager()->GetMiniGameManager();
    minigames->StartMiniGame(type);
    auto* game = dynamic_cast<tMiniGame*>(minigames->GetMiniGameByType(type));
    if (game != nullptr && play) game->StartPlay();
    return game;
}

}  // namespace minigametest
