// The environment manager's registries of the level's fixed world objects: each keeps the
// definition it came from under the definition's name hash.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactory.h"

namespace {

uint32_t NameHashOf(const cAssetFactoryObject* definition) {
    return definition != nullptr ? definition->GetNameHash() : 0;
}

const COORD3 ORIGIN(0.0f, 0.0f, 0.0f);

// The index the object went to; a full table says so, since the level file then holds more than
// the game keeps.
template <int32_t CAPACITY>
int32_t AddOrSayFull(tWorldObjectTable<CAPACITY>& table, const char* what, const cAssetFactoryObject* definition,
                     const COORD3& position) {
    const int32_t index = table.Add(definition, NameHashOf(definition), position);
    if (index >= CAPACITY)
        dbLog("cEnvironmentManager: the %s table is full (%d); %s is not kept\n", what, CAPACITY,
              definition->GetName() != nullptr ? definition->GetName() : "");
    return index;
}

}  // namespace

bool cEnvironmentManager::RegisterWaypoint(const cAssetFactoryObject* definition, int32_t type,
                                           const COORD3& location) {
    if (definition == nullptr || type == 0) return false;
    return AddOrSayFull(mWaypoints, "waypoint", definition, location) < MAX_WAYPOINTS;
}

bool cEnvironmentManager::RegisterWorldLocator(const cAssetFactoryObject* definition, const COORD3& location) {
    if (definition == nullptr) return false;
    return AddOrSayFull(mWorldLocators, "world locator", definition, location) < MAX_WORLD_LOCATORS;
}

bool cEnvironmentManager::RegisterGrapplingPoint(const cAssetFactoryObject* definition, const COORD3& location) {
    if (definition == nullptr) return false;
    return AddOrSayFull(mGrapplingPoints, "grappling point", definition, location) < MAX_GRAPPLING_POINTS;
}

bool cEnvironmentManager::LinkGrapplingPoint(const cAssetFactoryObject* point, const cAssetFactoryObject* connected) {
    for (tWorldObjectEntry& entry : mGrapplingPoints.mEntries) {
        if (point == nullptr || entry.mDefinition != point) continue;
        entry.mLink = connected;
        return true;
    }
    return false;
}

bool cEnvironmentManager::RegisterEnvironmentAcoustics(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    return AddOrSayFull(mAcoustics, "acoustics", definition, ORIGIN) < MAX_ENVIRONMENT_ACOUSTICS;
}

int32_t cEnvironmentManager::RegisterEnvironmentVolume(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return MAX_ENVIRONMENT_VOLUMES;
    return AddOrSayFull(mVolumes, "volume", definition, ORIGIN);
}

bool cEnvironmentManager::RegisterAudioMaterial(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    return AddOrSayFull(mAudioMaterials, "audio material", definition, ORIGIN) < MAX_AUDIO_MATERIALS;
}

bool cEnvironmentManager::RegisterItemDefinition(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    return AddOrSayFull(mItemDefinitions, "item definition", definition, ORIGIN) < MAX_ITEM_DEFINITIONS;
}

const cAssetFactoryObject* cEnvironmentManager::FindItemDefinitionByHash(uint32_t nameHash) const {
    const tWorldObjectEntry* entry = mItemDefinitions.Find(nameHash);
    return entry != nullptr ? entry->mDefinition : nullptr;
}

bool cEnvironmentManager::UnregisterWorldObject(uint32_t nameHash) {
    // One object is in one table; each table is asked until one held it.
    return mWaypoints.Remove(nameHash) || mAcoustics.Remove(nameHash) || mVolumes.Remove(nameHash) ||
           mAudioMaterials.Remove(nameHash);
}

void cEnvironmentManager::ClearWorldObjects() {
    mWaypoints.Clear();
    mWorldLocators.Clear();
    mAcoustics.Clear();
    mVolumes.Clear();
    mAudioMaterials.Clear();
    mGrapplingPoints.Clear();
    mItemDefinitions.Clear();
}
