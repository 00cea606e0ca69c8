// The small world objects' model animation and effects.
#include "source/common/ai/gameservices/worldobjectservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

cGameWorldObjectServices gWorldObjectServices;

cAIManager* GameSceneAI() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

float cGameWorldObjectServices::GetAnimationLength(const cDynamicProp& prop) {
    float length = 0.0f;
    return prop.GetModelAnimationTimes(nullptr, &length) ? length : 0.0f;
}

int32_t cGameWorldObjectServices::SpawnEffect(int32_t effectId, const COORD3& point) {
    cAIManager* ai = GameSceneAI();
    if (ai == nullptr) return -1;
    const int32_t handle = ai->SpawnEffect(effectId, nullptr, -1, point.x, point.y, point.z, 0, -1);
    // The AI manager answers 0 for an id beyond its table: no effect either.
    return handle > 0 ? handle : -1;
}

void cGameWorldObjectServices::StopEffect(int32_t handle) {
    if (cAIManager* ai = GameSceneAI(); ai != nullptr && handle >= 0) ai->StopEffect(handle);
}

void InstallWorldObjectServices() { SetWorldObjectServices(&gWorldObjectServices); }

void RemoveWorldObjectServices() {
    if (&GetWorldObjectServices() == &gWorldObjectServices) SetWorldObjectServices(nullptr);
}

void cGameWorldObjectServices::OnFullTurn(cDynamicProp& prop) {
    ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_CLOTHING_RACKS, prop);
}
