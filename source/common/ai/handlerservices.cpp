// The neutral services of the broadcast handlers: props are made through the scene, effects through
// the AI manager, and the definitions answer what they hold.
#include "source/common/ai/handlerservices.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

cDynamicProp* cHandlerServices::CreateItem(cScene* scene, const cPropCreationRequestBroadcastEvent& request) {
    return scene ? scene->CreateItem(request) : nullptr;
}

bool cHandlerServices::IsPortableItem(const cDynamicProp* prop) {
    return prop && AsItem<cPortableItem>(prop->mItemDef) != nullptr;
}

void cHandlerServices::ApplyDamage(cDynamicProp* prop, float damage, const COORD3* contact) {
    if (prop) prop->OnDamageEvent(damage, contact);
}

float cHandlerServices::GetThrowForce(const cDynamicProp* prop, cGameActor* thrower) {
    const cPortableItem* item = prop ? AsItem<cPortableItem>(prop->mItemDef) : nullptr;
    return item ? ::GetThrowForce(*item, thrower) : 1.0f;
}

COORD3 cHandlerServices::GetActorPosition(const cGameActor* actor) {
    return actor ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

float cHandlerServices::GetActorHeading(const cGameActor* actor) { return actor ? actor->GetHeading() : 0.0f; }

int32_t cHandlerServices::SpawnEffect(cAIManager& ai, int32_t id, int32_t actorIndex, int32_t soundKind,
                                      const COORD3& position, int32_t propId) {
    return ai.SpawnEffect(id, reinterpret_cast<const void*>(static_cast<intptr_t>(actorIndex)), soundKind, position.x,
                          position.y, position.z, 0, propId);
}

void cHandlerServices::SetEffectTransform(cAIManager& ai, int32_t handle, const COORD3& position,
                                          const MATRIX44& axes) {
    ai.SetEffectTransform(handle, position, axes);
}

int32_t cHandlerServices::SpawnEffectOnZombie(cAIManager& ai, int32_t id, int32_t actorIndex, cZombieInfo* zombie,
                                              int32_t locator, int32_t propId) {
    return ai.SpawnEffectOnZombie(id, static_cast<uint32_t>(actorIndex), zombie, locator, COORD3(0.0f, 0.0f, 0.0f),
                                  false, propId);
}

int32_t cHandlerServices::SpawnTimedOnActor(cAIManager& ai, int32_t id, int32_t actorIndex, cGameActor* actor,
                                            int32_t locator, int32_t propId) {
    cEffectSpawner* effects = ai.GetEffectSpawner();
    return effects ? effects->SpawnTimed(id, static_cast<uint32_t>(actorIndex), nullptr, actor, nullptr, locator,
                                         COORD3(0.0f, 0.0f, 0.0f), true, 0, -1, nullptr, propId)
                   : -1;
}

bool cHandlerServices::IsRemote(const cGameActor* actor) { return actor && actor->mNotLocallyControlled; }

bool cHandlerServices::IsOnlineCoop() { return GetConnectedMesh() != nullptr; }

bool cHandlerServices::IsMinigameRunning(int32_t minigame) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    return minigames && minigames->GetCurrentMiniGame() == minigame;
}

bool cHandlerServices::IsActiveOrMinigameRunning(int32_t minigame) {
    const cMinigamesAssetManager* arena = mScene ? mScene->GetMinigamesAssetManager() : nullptr;
    return (arena && arena->IsActive()) || IsMinigameRunning(minigame);
}

cNPCItem* cHandlerServices::FindNPCDefinition(const char* name) {
    cItemManager* items = cItemManager::Instance();
    if (!items || !name || !name[0]) return nullptr;
    return AsItem<cNPCItem>(items->FindByName(name, nullptr));
}

// The spawn kind of a prop an NPC comes with.
constexpr uint32_t NPC_PROP_SPAWN_KIND = 4;

cDynamicProp* cHandlerServices::SpawnHeldProp(cScene* scene, const char* name, const COORD3& position, int32_t player,
                                              int32_t rawId) {
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (!environment) return nullptr;
    tPropSpawnRequest request;
    request.Set(name, position, NPC_PROP_SPAWN_KIND, 0);
    request.SetInstanceId(player, rawId);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    cProp* prop = id == -1 ? nullptr : environment->GetPropByInstanceId(id);
    return prop ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

void cHandlerServices::PostActorAVEvent(cAIManager& ai, int32_t id, const tAIWord* values, int32_t count) {
    cAVManager* av = ai.GetAVManager();
    if (!av) return;
    const tAVValuesEvent event(id, values, count);
    av->DispatchEvent(event);
}

void cHandlerServices::SetUpBehaviours(cNPCItem* definition, cGameActor* npc) {
    if (cSurvivorItem* survivor = definition ? definition->As<cSurvivorItem>() : nullptr)
        survivor->SetUpBehaviours(npc);
}
