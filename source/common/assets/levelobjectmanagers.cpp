// Loading the level's definition files and keeping the battle's spawned objects.
#include "source/common/assets/levelobjectmanagers.h"

#include <cstdio>
#include <initializer_list>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/persistentfilecache.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t LEVEL_PATH_LENGTH = 256;
// What parse messages name for a file read from the persistent file cache.
constexpr const char* FILE_CACHE_MESSAGE_PATH = "dlc";

cPersistentFileCache* gLevelFileCache = nullptr;

// The data file name of the level whose files the scene's level loads.
const char* DataFileForLevel(const cScene* scene, int32_t levelId) {
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    return GetLevelDataFileName(GetLevelForFiles(minigames, levelId));
}

}  // namespace

void SetLevelFileCache(cPersistentFileCache* cache) { gLevelFileCache = cache; }

cPersistentFileCache* GetLevelFileCache() { return gLevelFileCache; }

bool LoadLevelDefinitionFile(cProtoAssetFactory& factory, const char* path, bool fromFileCache) {
    if (path == nullptr) return false;
    if (fromFileCache && gLevelFileCache != nullptr) {
        if (char* text = gLevelFileCache->ReadTextFile(path)) {
            const char* cursor = text;
            const bool parsed = factory.ParseFile(text, &cursor, nullptr, 0, FILE_CACHE_MESSAGE_PATH);
            operator delete[](text);
            return parsed;
        }
    }
    if (!cDataFileManager::HasInstance()) return false;
    if (!cDataFileManager::Instance()->FileExists(path)) return false;
    return factory.LoadFile(path, 0, true, true);
}

int32_t GetLevelForFiles(const cMinigamesAssetManager* minigames, int32_t levelId) {
    if (levelId != LEVEL_ARENA_MINIGAMES || minigames == nullptr) return levelId;
    if (minigames->GetChosenArenaLevel() == LEVEL_NONE) return levelId;
    return minigames->GetChosenArenaLevel();
}

// ---- cWorldObjectManager ----

namespace {

constexpr uint32_t WAYPOINT_TYPE = HashName("cWaypoint");
constexpr uint32_t WORLD_LOCATOR_TYPE = HashName("cWorldLocator");
constexpr uint32_t ENVIRONMENT_ACOUSTICS_TYPE = HashName("cEnvironmentAcoustics");
constexpr uint32_t ENVIRONMENT_VOLUME_TYPE = HashName("cEnvironmentVolume");
constexpr uint32_t AUDIO_MATERIAL_TYPE = HashName("cAudioMaterial");
constexpr uint32_t GRAPPLING_POINT_TYPE = HashName("cGrapplingPoint");
constexpr uint32_t TRIGGER_VOLUME_TYPE = HashName("cTriggerVolume");
constexpr uint32_t BANK_MACHINE_TYPE = HashName("cBankMachineItem");

// The world object classes are read through the properties they register, by the names their files
// use, so the registration holds whichever classes the family builds.
COORD3 LocationOf(cAssetFactoryObject* object) {
    COORD3 location(0.0f, 0.0f, 0.0f);
    ReadAssetProperty<PROPERTY_TYPE_VECTOR>(object, "Location", &location);
    return location;
}

int32_t IntegerOf(cAssetFactoryObject* object, const char* name, int32_t fallback) {
    int32_t value = fallback;
    ReadAssetProperty<PROPERTY_TYPE_INT>(object, name, &value);
    return value;
}

// An acoustics preset or audio material goes to both managers.
void RegisterAudioDescription(cEnvironmentManager* environment, cAssetFactoryObject* object) {
    cAudioManager& audio = cAudioManager::Instance();
    if (object->GetType() == ENVIRONMENT_ACOUSTICS_TYPE) {
        if (environment != nullptr) environment->RegisterEnvironmentAcoustics(object);
        audio.AddWorldAudioObject(object, cAudioManager::WORLD_AUDIO_ACOUSTICS);
    } else if (object->GetType() == AUDIO_MATERIAL_TYPE) {
        if (environment != nullptr) environment->RegisterAudioMaterial(object);
        audio.AddWorldAudioObject(object, cAudioManager::WORLD_AUDIO_MATERIAL);
    }
}

// A volume goes to the environment manager, the audio manager and both medium lists.
void RegisterEnvironmentVolume(cEnvironmentManager* environment, cAssetFactoryObject* volume) {
    cAudioManager& audio = cAudioManager::Instance();
    if (environment != nullptr) environment->RegisterEnvironmentVolume(volume);
    audio.AddWorldAudioObject(volume, cAudioManager::WORLD_AUDIO_VOLUME);
    const uint32_t volumeType = static_cast<uint32_t>(IntegerOf(volume, "VolumeType", 0));
    audio.GetWaterVolumes().Add(volume, volumeType);
    audio.GetBushVolumes().Add(volume, volumeType);
}

}  // namespace

cEnvironmentManager* cWorldObjectManager::GetEnvironmentManager() const {
    if (mEnvironment != nullptr) return mEnvironment;
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

void cWorldObjectManager::ForgetRegistrations() {
    if (cEnvironmentManager* environment = GetEnvironmentManager()) environment->ClearWorldObjects();
    cAudioManager::Instance().ClearWorldAudio();
}

cWorldObjectManager::~cWorldObjectManager() {
    // The audio manager outlives every scene; the environment manager may already be gone.
    cAudioManager::Instance().ClearWorldAudio();
    DeleteAll();
}

bool cWorldObjectManager::LoadWaypoints(int32_t levelId) {
    // The registries point into the forest that is about to be emptied.
    ForgetRegistrations();
    DeleteAll();
    const char* dataFile = DataFileForLevel(mScene, levelId);
    if (dataFile[0] == '\0') return false;
    char path[LEVEL_PATH_LENGTH];
    std::snprintf(path, sizeof(path), "data/datafile/waypoint_%s", dataFile);
    const bool loaded = LoadLevelDefinitionFile(*this, path, true);
    RegisterWorldObjects();
    return loaded;
}

void cWorldObjectManager::RegisterWorldObjects() {
    cEnvironmentManager* environment = GetEnvironmentManager();
    cAudioManager& audio = cAudioManager::Instance();
    if (environment != nullptr) {
        for (cAssetFactoryObject* waypoint = GetNextObject(WAYPOINT_TYPE, nullptr); waypoint != nullptr;
             waypoint = GetNextObject(WAYPOINT_TYPE, waypoint))
            environment->RegisterWaypoint(waypoint, IntegerOf(waypoint, "Type", 0), LocationOf(waypoint));
    }
    for (uint32_t type : {ENVIRONMENT_ACOUSTICS_TYPE, AUDIO_MATERIAL_TYPE})
        for (cAssetFactoryObject* object = GetNextObject(type, nullptr); object != nullptr;
             object = GetNextObject(type, object))
            RegisterAudioDescription(environment, object);
    // The lists are rebuilt from this level's volumes; which volume would give the acoustics their
    // bounds the volumes do not say, so the level's default bounds serve.
    audio.ClearVolumeLists();
    audio.SetLevelAudioBounds(nullptr);
    for (cAssetFactoryObject* volume = GetNextObject(ENVIRONMENT_VOLUME_TYPE, nullptr); volume != nullptr;
         volume = GetNextObject(ENVIRONMENT_VOLUME_TYPE, volume))
        RegisterEnvironmentVolume(environment, volume);
    if (environment == nullptr) return;
    for (cAssetFactoryObject* point = GetNextObject(GRAPPLING_POINT_TYPE, nullptr); point != nullptr;
         point = GetNextObject(GRAPPLING_POINT_TYPE, point)) {
        environment->RegisterGrapplingPoint(point, LocationOf(point));
        cStringName connected;
        if (ReadAssetProperty<PROPERTY_TYPE_STRING>(point, "ConnectedGP", &connected) && connected.GetText()[0] != '\0')
            environment->LinkGrapplingPoint(point, FindByHash(HashName(connected.GetText()), nullptr));
    }
    for (uint32_t type : {TRIGGER_VOLUME_TYPE, BANK_MACHINE_TYPE})
        for (cAssetFactoryObject* object = GetNextObject(type, nullptr); object != nullptr;
             object = GetNextObject(type, object))
            if (environment->FindItemDefinitionByHash(object->GetNameHash()) != object)
                environment->RegisterItemDefinition(object);
    for (cAssetFactoryObject* locator = GetNextObject(WORLD_LOCATOR_TYPE, nullptr); locator != nullptr;
         locator = GetNextObject(WORLD_LOCATOR_TYPE, locator))
        environment->RegisterWorldLocator(locator, LocationOf(locator));
}

cAssetFactoryObject* cWorldObjectManager::Create(const char* objectName, const char* className) {
    cAssetFactoryObject* object = cProtoAssetFactory::Create(objectName, className);
    if (object == nullptr) return nullptr;
    if (object->GetType() == ENVIRONMENT_VOLUME_TYPE) {
        cAudioManager& audio = cAudioManager::Instance();
        audio.BeginVolumeList();
        RegisterEnvironmentVolume(GetEnvironmentManager(), object);
        audio.EndVolumeList();
    } else {
        RegisterAudioDescription(GetEnvironmentManager(), object);
    }
    return object;
}

bool cWorldObjectManager::Remove(const char* objectName) {
    cAssetFactoryObject* object = FindByHash(HashName(objectName), nullptr);
    if (object == nullptr) return false;
    const uint32_t type = object->GetType();
    if (type == WAYPOINT_TYPE || type == ENVIRONMENT_ACOUSTICS_TYPE || type == ENVIRONMENT_VOLUME_TYPE ||
        type == AUDIO_MATERIAL_TYPE) {
        if (cEnvironmentManager* environment = GetEnvironmentManager())
            environment->UnregisterWorldObject(object->GetNameHash());
        cAudioManager::Instance().RemoveWorldAudioObject(object);
    }
    return cProtoAssetFactory::Remove(objectName);
}

// ---- cLayoutObjectManager ----

void cLayoutObjectManager::LoadLayout(int32_t levelId) {
    DeleteAll();
    const char* dataFile = DataFileForLevel(mScene, levelId);
    if (dataFile[0] != '\0') {
        char path[LEVEL_PATH_LENGTH];
        std::snprintf(path, sizeof(path), "data/datafile/%s", dataFile);
        LoadLevelDefinitionFile(*this, path, true);
    }
    LoadLevelDefinitionFile(*this, "data/datafile/zombiesets.txt", true);
}

// ---- cMissionObjectManager ----

bool cMissionObjectManager::LoadMissions(uint32_t flags) {
    DeleteAll();
    const bool loaded = LoadLevelDefinitionFile(*this, "data/datafile/missions.txt");
    cMissionManager* missions = mAIManager != nullptr ? mAIManager->GetMissionManager() : nullptr;
    if (missions == nullptr) return loaded;
    missions->Reset();
    missions->Init();
    // A definition's module is its "Module" property: only the current module's become missions.
    constexpr uint32_t MISSION_DEFINITION_TYPE = HashName("cMissionDefinition");
    for (cAssetFactoryObject* definition = GetNextObject(MISSION_DEFINITION_TYPE, nullptr); definition != nullptr;
         definition = GetNextObject(MISSION_DEFINITION_TYPE, definition)) {
        if (IntegerOf(definition, "Module", 0) == missions->GetCurrentModule()) missions->AddMission(definition);
    }
    if (cSafeHouseManager* safeHouse = mAIManager->GetSafeHouseManager()) safeHouse->Load(flags);
    missions->ResolveLinks();
    missions->BuildCaseTable();
    return loaded;
}

void cMissionObjectManager::Reset(uint32_t) { TraceServiceCall("cMissionObjectManager::Reset"); }

// ---- cBattleAssetManager ----

bool tSpawnedList::Append(void* object, const char* listName) {
    if (mObjects == nullptr || mCount >= mCapacity) {
        dbLog("cBattleAssetManager: the %s list is full (%d); the object is not kept\n", listName, mCapacity);
        return false;
    }
    mObjects[mCount++] = object;
    return true;
}

const char* cBattleAssetManager::ListName(int32_t list) {
    static const char* const NAMES[SPAWNED_LIST_COUNT] = {"waypoint", "boss node", "patrol path", "marked zone",
                                                          "trigger volume"};
    return list >= 0 && list < SPAWNED_LIST_COUNT ? NAMES[list] : "";
}

cBattleAssetManager::cBattleAssetManager(cScene* scene)
    : cProtoAssetFactory(BATTLE_CLASSES, BATTLE_CLASS_COUNT), mScene(scene) {
    for (int32_t i = 0; i < SPAWNED_LIST_COUNT; ++i) {
        mLists[i].mCapacity = LIST_CAPACITIES[i];
        mLists[i].mObjects = new (MAP_AI, 0, MEM_PERM) void*[LIST_CAPACITIES[i]];
        if (mLists[i].mObjects == nullptr) mLists[i].mCapacity = 0;
    }
}

cBattleAssetManager::~cBattleAssetManager() {
    Unload();
    for (tSpawnedList& list : mLists) {
        delete[] list.mObjects;
        list.mObjects = nullptr;
    }
}

bool cBattleAssetManager::AddSpawned(int32_t list, void* object) {
    if (list < 0 || list >= SPAWNED_LIST_COUNT) return false;
    return mLists[list].Append(object, ListName(list));
}

void cBattleAssetManager::Load(const char* path, const char* animBankName, bool) {
    if (mLoaded) return;
    // The placements' models may be drawn from memory the load replaces.
    cDrawRender::WaitForAllDrawsFinished();
    LoadLevelDefinitionFile(*this, path);
    cAssetManager* assets = cAssetManager::Instance();
    if (assets != nullptr && animBankName != nullptr && animBankName[0] != '\0')
        assets->LoadAnimBankByPath(animBankName);
    mLoaded = true;
}

void cBattleAssetManager::Unload() {
    if (!mLoaded) return;
    if (cAssetManager* assets = cAssetManager::Instance()) assets->UnloadPathBanks();
    for (tSpawnedList& list : mLists) list.mCount = 0;
    DeleteAll();
    cDrawRender::WaitForAllDrawsFinished();
    mLoaded = false;
}
