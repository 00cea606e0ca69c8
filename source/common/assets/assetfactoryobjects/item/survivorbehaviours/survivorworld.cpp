// The installed survivor world and its neutral stand-in, and the behaviours' shared measures.
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"
#include "source/common/core/scene.h"

namespace {

cSurvivorWorld gNeutralWorld;
cSurvivorWorld* gInstalledWorld = nullptr;

}  // namespace

cSurvivorWorld& cSurvivorWorld::Get() { return gInstalledWorld != nullptr ? *gInstalledWorld : gNeutralWorld; }

void cSurvivorWorld::Install(cSurvivorWorld* world) { gInstalledWorld = world; }

void cSurvivorWorld::Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    const cScene* scene = itemlocal::GameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, sourceFile, line);
}

namespace survivorlocal {

COORD3 TargetPosition(const tAITarget& target) {
    if (target.mActor != nullptr) return target.mActor->GetPosition();
    if (target.mZombie != nullptr) return target.mZombie->GetPosition();
    return COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace survivorlocal
