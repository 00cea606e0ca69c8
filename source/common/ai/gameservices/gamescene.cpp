#include "source/common/ai/gameservices/gamescene.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

cScene* GetGameServicesScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

cAIManager* GetGameServicesAI() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cCameraDirector* GetGameCameraDirector() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetCameraDirector() : nullptr;
}

bool IsGameMinigameRunning() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE;
}
