/*
 * Allows lens splats only while the scene's minigame manager is in one particular mode; a missing
 * scene, AI manager or minigame manager means no.
 */
#include "source/common/ai/gameservices/decalservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/core/scene.h"

namespace {
constexpr int32_t LENS_SPLAT_MINIGAME_MODE = 1;
}

bool cGameDecalServices::CanLensSplat() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetMode() == LENS_SPLAT_MINIGAME_MODE;
}
