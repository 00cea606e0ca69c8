/*
 * Each answer is found by a fresh walk from the running game to its scene, on to the AI manager
 * and then to the manager in question, with a null test at every step. A missing link ends the
 * walk in null, false, zero or no action, and nothing is cached, so an answer follows whatever
 * scene the game has at that moment.
 */
#include "source/common/ai/gameservices/gamescene.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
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

void ListenToGameEventHub(cAVListener* listener, bool on) {
    cAIManager* ai = GetGameServicesAI();
    cAVManager* hub = ai != nullptr ? ai->GetAVManager() : nullptr;
    // A null listener is dropped here, so the hub is handed only real ones in either direction.
    if (hub == nullptr || listener == nullptr) return;
    if (on)
        hub->AddListener(listener);
    else
        hub->RemoveListener(listener);
}

float GetGameSceneSeconds() {
    const cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}
