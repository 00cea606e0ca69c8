// What the minigames' worlds share: a zombie by its index in the zombie manager's array (none once
// freed) and the flags of its creation record, a level object's position by its name, and the user
// that made a prop instance id.
#pragma once

#include <cstdint>
#include <cstdio>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace minigameworlds {

// The creation record's flag of a zombie the running minigame holds.
constexpr uint32_t RECORD_HELD_BY_MINIGAME = 0x8000;

inline cZombieManager* Zombies(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

inline cZombieInfo* Zombie(cScene* scene, int32_t index) {
    cZombieManager* zombies = Zombies(scene);
    cZombieInfo* zombie = zombies != nullptr && index >= 0 ? zombies->GetZombieInfo(index) : nullptr;
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

inline void MarkRecord(cScene* scene, int32_t index, uint32_t flag, bool on) {
    cZombieManager* zombies = Zombies(scene);
    tZombieCreationRecord* record = zombies != nullptr && index >= 0 ? zombies->GetCreationRecord(index) : nullptr;
    if (record == nullptr) return;
    record->mStateFlags = on ? record->mStateFlags | flag : record->mStateFlags & ~flag;
}

inline cEnvironmentManager* Environment(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

inline cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// A zombie made on this machine alone, as each machine makes its own from the same draws; its index in the
// zombie array, or -1 when none was made.
inline int32_t CreateLocalZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType,
                                 uint32_t flags = 0) {
    cBroadcastManager* broadcasts = Broadcasts(scene);
    if (broadcasts == nullptr) return -1;
    cCreateZombieBroadcastEvent create;
    create.SetAt(position, heading, bodyType, 0, 0, flags, 0);
    create.mRoutingMode = BROADCAST_LOCAL_ONLY;
    cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
    return zombie != nullptr ? zombie->GetZombieIndex() : -1;
}

// The prop whose name is the format with the number ("dropper%d"); null without one.
inline cDynamicProp* NumberedProp(cScene* scene, const char* format, int32_t number) {
    cEnvironmentManager* environment = Environment(scene);
    if (environment == nullptr) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), format, number);
    return environment->FindPropByName(HashName(name));
}

// A registered world locator of the name, else any level object of the name that gives a location (the
// level's few world locators run out).
inline bool FindLevelObject(cScene* scene, const char* name, COORD3* position) {
    cEnvironmentManager* environment = Environment(scene);
    if (environment == nullptr) return false;
    const uint32_t hash = HashName(name);
    if (const tWorldObjectEntry* locator = environment->FindWorldLocator(hash)) {
        *position = locator->mPosition;
        return true;
    }
    cWorldObjectManager* objects = scene->GetWorldObjectManager();
    cAssetFactoryObject* object = objects != nullptr ? objects->FindByHash(hash, nullptr) : nullptr;
    return object != nullptr && ReadAssetProperty<PROPERTY_TYPE_VECTOR>(object, "Location", position);
}

// A prop of the item with a new instance id (the local player's, or the shared owner's), as the creation
// request every machine makes; false without the item.
inline bool MakePropRequest(cScene* scene, const char* itemName, const COORD3& at, bool shared,
                            cPropCreationRequestBroadcastEvent* request) {
    cItemManager* items = cItemManager::Instance();
    cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(itemName, nullptr)) : nullptr;
    cEnvironmentManager* environment = Environment(scene);
    if (item == nullptr || environment == nullptr) return false;
    cPropCreationParams params;
    params.mInstanceId = shared ? environment->AllocateSharedInstanceId() : environment->NewPropInstanceId();
    params.mPosition = at;
    params.mItemDefinition = item;
    params.mName.Set(itemName);
    request->SetFromParams(params);
    return true;
}

// The bounty hunter's "lwn_flower" attached to the zombie; null without one.
inline cDynamicProp* FindZombieFlower(const cZombieInfo* zombie) {
    constexpr uint32_t FLOWER = HashName("lwn_flower");
    for (int32_t n = 0; zombie != nullptr && n < zombie->GetAttachedPropCount(); ++n) {
        cDynamicProp* prop = zombie->GetAttachedProp(n);
        if (prop != nullptr && prop->mItemDefHash == FLOWER) return prop;
    }
    return nullptr;
}

// A dynamic prop by its instance id; none for -1 or a static prop.
inline cDynamicProp* PropById(cScene* scene, int32_t id) {
    cEnvironmentManager* environment = Environment(scene);
    cProp* prop = environment != nullptr && id >= 0 ? environment->GetPropByInstanceId(id) : nullptr;
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// The warehouse's zombies, made on this machine through the zombie factory's creation event.
inline void CreateWarehouseZombies(cScene* scene, const char* warehouse, int32_t count) {
    cMinigameZombieFactoryCreateBroadcastEvent create;
    create.Set(scene != nullptr ? scene->GetLocalUserPlayer() : 0, warehouse, count);
    BroadcastMiniGameEvent(scene, create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// The user that made a prop instance id: its bits 13 to 15 below the shared ids, else user 0; -1 for no id.
constexpr int32_t SHARED_INSTANCE_IDS = 40960;
constexpr int32_t InstanceOwner(int32_t id) { return id < 0 ? -1 : id < SHARED_INSTANCE_IDS ? (id >> 13) & 7 : 0; }

}  // namespace minigameworlds
