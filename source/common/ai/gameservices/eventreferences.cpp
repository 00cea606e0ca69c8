// Trigger volumes travel by their registry slot or their name, item definitions by name; each is
// found again in this machine's environment manager and item manager.
#include "source/common/ai/gameservices/eventreferences.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"

// Turns what an event carries (a registry slot, a name or a name hash) into an object of this
// machine, and turns objects back into those keys. Scene objects are reached from mOwner through
// its AI manager or its mission object manager, while item definitions come from the item
// manager's single instance and need no scene. Every call looks its manager up afresh, so a
// manager that is absent now simply gives the empty answer: null, -1, 0 or an empty string,
// depending on the return type.
cEnvironmentManager* cGameEventReferences::Environment() const {
    cAIManager* ai = mOwner != nullptr ? mOwner->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

cTriggerVolumeProp* cGameEventReferences::GetTriggerVolume(int32_t slot) {
    const cEnvironmentManager* environment = Environment();
    return environment != nullptr ? environment->GetTriggerVolume(slot) : nullptr;
}

cTriggerVolumeProp* cGameEventReferences::FindTriggerVolumeByName(const char* name) {
    const cEnvironmentManager* environment = Environment();
    // The whole chain of tests is the condition of the ?:, so an empty name gives null without a
    // search. That pairs with GetTriggerVolumeName, which answers an empty string for a null
    // volume.
    return environment != nullptr && name != nullptr && name[0] != '\0' ? environment->FindTriggerVolume(name) : nullptr;
}

int32_t cGameEventReferences::GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) {
    const cEnvironmentManager* environment = Environment();
    if (environment == nullptr || volume == nullptr) return -1;
    // The registry is asked back with the volume's own index, and the slot counts only if it
    // returns this very pointer. A volume of another scene with index 5 gets -1 here when slot 5
    // holds a different volume, instead of naming the wrong one.
    return environment->GetTriggerVolume(volume->mIndex) == volume ? volume->mIndex : -1;
}

const char* cGameEventReferences::GetTriggerVolumeName(const cTriggerVolumeProp* volume) {
    const char* name = volume != nullptr ? volume->mName.GetText() : nullptr;
    return name != nullptr ? name : "";
}

cBaseItem* cGameEventReferences::FindItemDefinition(const char* name) {
    cItemManager* items = cItemManager::Instance();
    if (items == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    // The item manager's family holds item classes only.
    return static_cast<cBaseItem*>(items->FindByName(name, nullptr));
}

const char* cGameEventReferences::GetItemDefinitionName(const cBaseItem* item) {
    const char* name = item != nullptr ? item->GetName() : nullptr;
    return name != nullptr ? name : "";
}

float cGameEventReferences::GetItemVisibleDistance(const cBaseItem* item) {
    // -1 stands for no item, since 0 would read as a distance.
    return item != nullptr ? item->GetVisibleDistance() : -1.0f;
}

cMission* cGameEventReferences::FindMissionByHash(uint32_t hash) {
    cAIManager* ai = mOwner != nullptr ? mOwner->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // Hash 0 means no mission and is not searched for; GetMissionHash gives 0 for null, so null
    // survives the round trip.
    return missions != nullptr && hash != 0 ? missions->FindMissionByHash(hash) : nullptr;
}

cMissionAction* cGameEventReferences::FindMissionObjectByHash(uint32_t hash) {
    cMissionObjectManager* objects = mOwner != nullptr ? mOwner->GetMissionObjectManager() : nullptr;
    if (objects == nullptr || hash == 0) return nullptr;
    return cMissionAction::AsAction(objects->FindByHash(hash, nullptr));
}

uint32_t cGameEventReferences::GetMissionObjectClass(const cMissionAction* object) {
    return object != nullptr ? object->GetType() : 0;
}

cMissionAction* cGameEventReferences::FindMissionNode(cMission* mission, uint32_t hash) {
    cMissionDefinition* definition = mission != nullptr ? mission->mDefinition : nullptr;
    if (definition == nullptr || hash == 0) return nullptr;
    // The walk starts at the definition itself, so the root can match too. Only this mission's
    // objects are visited, unlike FindMissionObjectByHash, which asks the scene's mission object
    // manager.
    for (cAssetFactoryObject* object = definition; object != nullptr;
         object = cProtoAssetFactory::NextInWalk(object, definition)) {
        // The first object with the hash ends the walk, whatever AsAction makes of it; a later
        // object with the same hash is not looked at.
        if (object->GetNameHash() == hash) return cMissionAction::AsAction(object);
    }
    return nullptr;
}

uint32_t cGameEventReferences::GetMissionObjectHash(const cMissionAction* object) {
    return object != nullptr ? object->GetNameHash() : 0;
}

const char* cGameEventReferences::GetMissionObjectName(const cMissionAction* object) {
    const char* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr ? name : "";
}

uint32_t cGameEventReferences::GetMissionHash(const cMission* mission) {
    return mission != nullptr ? mission->GetNameHash() : 0;
}

const char* cGameEventReferences::GetMissionName(const cMission* mission) {
    return mission != nullptr ? mission->mName.GetText() : "";
}
