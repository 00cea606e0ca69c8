// Loading the level's definition files and keeping the battle's spawned objects.
#include "source/common/assets/levelobjectmanagers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/persistentfilecache.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Room for the prefix, the data file name and the terminator. The snprintf calls that use it cut a
// longer path short rather than write past the buffer.
constexpr int32_t LEVEL_PATH_LENGTH = 256;
// What parse messages name for a file read from the persistent file cache.
constexpr const char* FILE_CACHE_MESSAGE_PATH = "dlc";

// Shared by every loader here and set through SetLevelFileCache. This code never deletes it, and
// while it is null the files come from the data file manager alone.
cPersistentFileCache* gLevelFileCache = nullptr;

// The data file name of the level whose files the scene's level loads.
const char* DataFileForLevel(const cScene* scene, int32_t levelId) {
    // Without a scene there is no minigames manager, and GetLevelForFiles then returns levelId
    // unchanged. Callers read the first character of the result at once, so "no file" has to be an
    // empty string, not null.
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    return GetLevelDataFileName(GetLevelForFiles(minigames, levelId));
}

// These four helpers walk from the scene to a manager and stop with null at the first missing
// step, so callers test only the final pointer.
cAIManager* AIManagerOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cBroadcastManager* BroadcastsOf(const cScene* scene) {
    cAIManager* ai = AIManagerOf(scene);
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
cEnvironmentManager* EnvironmentOf(const cScene* scene) {
    cAIManager* ai = AIManagerOf(scene);
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}
const cBattleManager* BattleManagerOf(const cScene* scene) {
    cAIManager* ai = AIManagerOf(scene);
    return ai != nullptr ? ai->GetBattleManager() : nullptr;
}

}  // namespace

// Only the pointer is kept, so the cache must outlive its use by the loaders. Passing null
// switches back to the data file manager alone.
void SetLevelFileCache(cPersistentFileCache* cache) { gLevelFileCache = cache; }

cPersistentFileCache* GetLevelFileCache() { return gLevelFileCache; }

// Tries the persistent file cache first, when asked to and when one is set, then the data file
// manager. False means no path, no data file manager, no such file, or a parse or load that
// reported failure. The callers here build their managers' contents from whatever the factory
// holds afterwards.
bool LoadLevelDefinitionFile(cProtoAssetFactory& factory, const char* path, bool fromFileCache) {
    if (path == nullptr) return false;
    if (fromFileCache && gLevelFileCache != nullptr) {
        // A text found in the cache settles the result, even when parsing it fails; the data file
        // manager is asked only when the cache has no text for the path.
        if (char* text = gLevelFileCache->ReadTextFile(path)) {
            const char* cursor = text;
            const bool parsed = factory.ParseFile(text, &cursor, nullptr, 0, FILE_CACHE_MESSAGE_PATH);
            // The text belongs to this function once ReadTextFile returns it, so it is released
            // after the parse and before returning. Nothing may use cursor past this point.
            operator delete[](text);
            return parsed;
        }
    }
    // Asked before Instance(), so a load attempted without a data file manager ends as "not
    // loaded". The existence check that follows gives a missing file the same plain result,
    // without starting a load.
    if (!cDataFileManager::HasInstance()) return false;
    if (!cDataFileManager::Instance()->FileExists(path)) return false;
    return factory.LoadFile(path, 0, true, true);
}

// Only LEVEL_ARENA_MINIGAMES, id 4, is ever replaced: with arena 5 chosen, 4 becomes 5, while 7
// stays 7. With no manager or no arena chosen, id 4 keeps its own files.
int32_t GetLevelForFiles(const cMinigamesAssetManager* minigames, int32_t levelId) {
    if (levelId != LEVEL_ARENA_MINIGAMES || minigames == nullptr) return levelId;
    if (minigames->GetChosenArenaLevel() == LEVEL_NONE) return levelId;
    return minigames->GetChosenArenaLevel();
}

// ---- cWorldObjectManager ----

namespace {

// Hashes of the class names, compared with GetType() and passed to GetNextObject. The spelling has
// to match the class name exactly, since a changed letter gives another hash and the objects would
// no longer be found.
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
    // The starting value is also the answer for an object without a readable "Location": such an
    // object is registered at the origin.
    COORD3 location(0.0f, 0.0f, 0.0f);
    ReadAssetProperty<PROPERTY_TYPE_VECTOR>(object, "Location", &location);
    return location;
}

QUAT RotationOf(cAssetFactoryObject* object) {
    QUAT rotation;
    ReadAssetProperty<PROPERTY_TYPE_ROTATION>(object, "Rotation", &rotation);
    return rotation;
}

// Returns fallback when the object has no integer property of that name, so a missing "Type" or
// "VolumeType" counts as 0 for the callers here.
int32_t IntegerOf(cAssetFactoryObject* object, const char* name, int32_t fallback) {
    int32_t value = fallback;
    ReadAssetProperty<PROPERTY_TYPE_INT>(object, name, &value);
    return value;
}

// An acoustics preset or audio material goes to both managers.
void RegisterAudioDescription(cEnvironmentManager* environment, cAssetFactoryObject* object) {
    cAudioManager& audio = cAudioManager::Instance();
    // Objects of any other type pass through untouched, which lets Create hand over whatever it
    // made without checking first. The audio manager gets the object even when there is no
    // environment manager.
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
    const uint32_t volumeType = static_cast<uint32_t>(IntegerOf(volume, "VolumeType", 0));
    // The volume as the acoustic world keeps it: its box, its acoustics and event by name, its reverb
    // send limits and how sound passes through it.
    const cEnvironmentVolume* definition = volume->AsEnvironmentVolumeDefinition();
    // Filled and passed on only when the object really is a volume definition; otherwise the audio
    // manager receives null in its place, not a block of default values.
    tSurroundEnvironment acoustics;
    if (definition != nullptr) {
        acoustics.mBox = definition->mBox;
        acoustics.mNameHash = volume->GetNameHash();
        acoustics.mAcousticsHash = static_cast<uint32_t>(definition->mAudioHashes[0]);
        acoustics.mKeyword = static_cast<uint32_t>(definition->mAudioHashes[1]);
        acoustics.mLevelMin = definition->mReverbSendLevelMin;
        acoustics.mLevelMax = definition->mReverbSendLevelMax;
        acoustics.mDirectionalBias = definition->mReverbDirectionalBias;
        acoustics.mTransmitRatio = definition->mTransmitRatio;
        acoustics.mDeactiveTransmitRatio = definition->mDeactiveTransmitRatio;
        acoustics.mLPFRatio = definition->mLPFRatio;
        acoustics.mDeactiveLPFRatio = definition->mDeactiveLPFRatio;
    }
    audio.AddWorldAudioObject(volume, cAudioManager::WORLD_AUDIO_VOLUME, definition != nullptr ? &acoustics : nullptr,
                              static_cast<int32_t>(volumeType));
    // Both lists get every volume together with its type; no choice between water and bush is made
    // here.
    audio.GetWaterVolumes().Add(volume, volumeType);
    audio.GetBushVolumes().Add(volume, volumeType);
}

}  // namespace

// An environment manager set directly on this object wins over the scene's. Null is a normal
// answer, and callers then skip the environment registrations but still do the audio ones.
cEnvironmentManager* cWorldObjectManager::GetEnvironmentManager() const {
    if (mEnvironment != nullptr) return mEnvironment;
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// Same order as for the environment manager: placements set directly come first, then the scene's
// layout objects. They are used only to find where a trigger volume has been placed.
cProtoAssetFactory* cWorldObjectManager::GetLevelPlacements() const {
    if (mPlacements != nullptr) return mPlacements;
    return mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
}

// Must run before the objects are deleted, because the environment and audio managers hold
// pointers to them. Afterwards neither refers to anything in this factory.
void cWorldObjectManager::ForgetRegistrations() {
    if (cEnvironmentManager* environment = GetEnvironmentManager()) environment->ClearWorldObjects();
    cAudioManager::Instance().ClearWorldAudio();
}

void cWorldObjectManager::UnloadWaypoints() {
    ForgetRegistrations();
    DeleteAll();
}

cWorldObjectManager::~cWorldObjectManager() {
    // The audio manager outlives every scene; the environment manager may already be gone.
    cAudioManager::Instance().ClearWorldAudio();
    // Comes after the audio registry is cleared, for the same reason as in UnloadWaypoints: the
    // registry points at these objects.
    DeleteAll();
}

// Empties the manager, loads the level's world file, then registers what it holds. True only when
// a file was loaded. A level with an empty data file name leaves the manager empty and returns
// before any registration.
bool cWorldObjectManager::LoadWaypoints(int32_t levelId) {
    // The registries point into the forest that is about to be emptied.
    ForgetRegistrations();
    DeleteAll();
    const char* dataFile = DataFileForLevel(mScene, levelId);
    if (dataFile[0] == '\0') return false;
    char path[LEVEL_PATH_LENGTH];
    // The world file shares the layout file's name behind a prefix: "corvane_casino.txt" gives
    // "data/datafile/waypoint_corvane_casino.txt", while LoadLayout reads
    // "data/datafile/corvane_casino.txt".
    std::snprintf(path, sizeof(path), "data/datafile/waypoint_%s", dataFile);
    // Registration follows even when this fails, so the audio volume lists and bounds are still
    // reset and do not carry over from the previous level.
    const bool loaded = LoadLevelDefinitionFile(*this, path, true);
    RegisterWorldObjects();
    // The boss markers wait for a battle's logic to search them; the count shows they were read. A
    // level without a world file stays silent.
    if (!loaded) return false;
    // Each counter shares its index with markerTypes, and the log line below prints them in that
    // order. A type added to one array needs a place in the other, in the loop bound and in the
    // message.
    int32_t markers[3] = {};
    const uint32_t markerTypes[3] = {cBossNode::TYPE, cPatrolPath::TYPE, cMarkedZone::TYPE};
    for (int32_t i = 0; i < 3; ++i)
        for (cAssetFactoryObject* object = GetNextObject(markerTypes[i], nullptr); object != nullptr;
             object = GetNextObject(markerTypes[i], object))
            ++markers[i];
    dbLog("[LOAD] World objects of %s: %d boss nodes, %d patrol paths, %d marked zones\n", dataFile, markers[0],
          markers[1], markers[2]);
    return true;
}

// Walks the loaded objects class by class. GetNextObject starts from null and continues from the
// object it last returned, so nothing may be deleted inside these loops. Acoustics, materials and
// volumes are registered with or without an environment manager; everything after the early return
// needs one.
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
    // What remains, grappling points, trigger volumes, item definitions and locators, is known
    // only to the environment manager, so without one the work is done.
    if (environment == nullptr) return;
    for (cAssetFactoryObject* point = GetNextObject(GRAPPLING_POINT_TYPE, nullptr); point != nullptr;
         point = GetNextObject(GRAPPLING_POINT_TYPE, point)) {
        // The point is registered before it is linked. Its partner is looked up by name among this
        // factory's objects, so a point may name one that the loop has not reached yet.
        environment->RegisterGrapplingPoint(point, LocationOf(point));
        cStringName connected;
        if (ReadAssetProperty<PROPERTY_TYPE_STRING>(point, "ConnectedGP", &connected) && connected.GetText()[0] != '\0')
            environment->LinkGrapplingPoint(point, FindByHash(HashName(connected.GetText()), nullptr));
    }
    // A trigger volume stands where the level places an object of its name, else where it says.
    cProtoAssetFactory* placements = GetLevelPlacements();
    for (cAssetFactoryObject* volume = GetNextObject(TRIGGER_VOLUME_TYPE, nullptr); volume != nullptr;
         volume = GetNextObject(TRIGGER_VOLUME_TYPE, volume)) {
        // The match is by name hash alone. A placed object without a "Location" does not count as
        // placed, and null is then passed so the volume's own location stands.
        cAssetFactoryObject* placed =
            placements != nullptr ? placements->FindByHash(volume->GetNameHash(), nullptr) : nullptr;
        COORD3 placedAt(0.0f, 0.0f, 0.0f);
        const bool isPlaced =
            placed != nullptr && ReadAssetProperty<PROPERTY_TYPE_VECTOR>(placed, "Location", &placedAt);
        environment->RegisterTriggerVolume(volume, LocationOf(volume), isPlaced ? &placedAt : nullptr);
    }
    // These two classes double as item definitions. The test skips an object that is already the
    // one found under its name, so it is not entered twice; if a different object is found there,
    // this one is still registered.
    for (uint32_t type : {TRIGGER_VOLUME_TYPE, BANK_MACHINE_TYPE})
        for (cAssetFactoryObject* object = GetNextObject(type, nullptr); object != nullptr;
             object = GetNextObject(type, object))
            if (environment->FindItemDefinitionByHash(object->GetNameHash()) != object)
                environment->RegisterItemDefinition(object);
    for (cAssetFactoryObject* locator = GetNextObject(WORLD_LOCATOR_TYPE, nullptr); locator != nullptr;
         locator = GetNextObject(WORLD_LOCATOR_TYPE, locator))
        environment->RegisterWorldLocator(locator, LocationOf(locator), RotationOf(locator));
}

// An object made at run time joins the registries at once, through the same helpers a file load
// uses. A volume is registered between BeginVolumeList and EndVolumeList. A null from the base
// factory is passed on with nothing registered.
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

// Drops the registrations first and deletes last, so no registry is left pointing at a freed
// object. The four types tested are the ones cleared from both the environment and audio managers
// here. An unknown name returns false and changes nothing.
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
    // Whatever the level, the old layout is gone after this call. A level without a data file ends
    // up with just the zombie sets, which are read into the same factory after the level's own
    // file.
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
    // Null when there is no AI manager or it has no mission manager. The definitions are still
    // loaded in that case, and the function returns before anything is made from them.
    cMissionManager* missions = mAIManager != nullptr ? mAIManager->GetMissionManager() : nullptr;
    // The old missions go while the definitions they point into still exist.
    if (missions != nullptr) missions->ClearMissions();
    DeleteAll();
    const bool loaded = LoadLevelDefinitionFile(*this, "data/datafile/missions.txt");
    if (missions == nullptr) return loaded;
    // Reset and Init prepare the emptied mission manager before the loop asks for its current
    // module and adds to it. This happens even when the file failed to load, leaving a manager
    // with no missions.
    missions->Reset();
    missions->Init();
    // Only the current module's definitions become missions; the others stay in the forest.
    int32_t definitions = 0;
    for (cAssetFactoryObject* object = GetNextObject(cMissionDefinition::TYPE, nullptr); object != nullptr;
         object = GetNextObject(cMissionDefinition::TYPE, object)) {
        ++definitions;
        auto* definition = static_cast<cMissionDefinition*>(object);
        if (definition->mModule == missions->GetCurrentModule()) missions->AddMission(definition);
    }
    // mAIManager needs no test here: missions came from it, and a null missions has already
    // returned.
    if (cSafeHouseManager* safeHouse = mAIManager->GetSafeHouseManager()) safeHouse->Load(flags);
    // Runs after the loop so that every mission of the module is present, whatever the order of
    // the definitions in the file.
    missions->ResolveLinks();
    missions->BuildCaseTable();
    if (loaded)
        dbLog("[MISSION] Missions loaded: %d missions of module %d from %d definitions\n", missions->GetMissionCount(),
              missions->GetCurrentModule(), definitions);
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
    // Indexed by the SPAWNED_ list numbers, so the order of the names has to follow theirs. They
    // are used only in messages.
    static const char* const NAMES[SPAWNED_LIST_COUNT] = {"waypoint", "boss node", "patrol path", "marked zone",
                                                          "trigger volume"};
    return list >= 0 && list < SPAWNED_LIST_COUNT ? NAMES[list] : "";
}

cBattleAssetManager::cBattleAssetManager(cScene* scene)
    : cProtoAssetFactory(BATTLE_CLASSES, BATTLE_CLASS_COUNT), mScene(scene) {
    for (int32_t i = 0; i < SPAWNED_LIST_COUNT; ++i) {
        mLists[i].mCapacity = LIST_CAPACITIES[i];
        // The arrays are made once and reused by every Load; they hold pointers only, the objects
        // themselves coming from the game object factory. If an array is null its capacity becomes
        // 0, and Append then turns objects away.
        mLists[i].mObjects = new (MAP_AI, 0, MEM_PERM) void*[LIST_CAPACITIES[i]];
        if (mLists[i].mObjects == nullptr) mLists[i].mCapacity = 0;
    }
}

cBattleAssetManager::~cBattleAssetManager() {
    // Gives the spawned objects back while the lists still exist. Unload does nothing when no
    // battle is loaded, so the arrays are released here either way.
    Unload();
    for (tSpawnedList& list : mLists) {
        delete[] list.mObjects;
        list.mObjects = nullptr;
    }
}

bool cBattleAssetManager::AddSpawned(int32_t list, void* object) {
    // Checked before the index is used. The caller sees the same false as for a full list and
    // frees the object in both cases.
    if (list < 0 || list >= SPAWNED_LIST_COUNT) return false;
    return mLists[list].Append(object, ListName(list));
}

void cBattleAssetManager::Load(const char* path, const char* animBankName, bool) {
    // A second Load without an Unload between them is ignored, even for another path. mLoaded is
    // set at the end whether or not the file was found, so Unload is needed before the next battle
    // in either case.
    if (mLoaded) return;
    // The placements' models may be drawn from memory the load replaces.
    cDrawRender::WaitForAllDrawsFinished();
    LoadLevelDefinitionFile(*this, path);
    Spawn();
    cAssetManager* assets = cAssetManager::Instance();
    if (assets != nullptr && animBankName != nullptr && animBankName[0] != '\0')
        assets->LoadAnimBankByPath(animBankName);
    // Has to follow Spawn, which fills the waypoint list handed over here as an array and a count.
    if (cEnvironmentManager* environment = EnvironmentOf(mScene)) {
        const tSpawnedList& waypoints = mLists[SPAWNED_WAYPOINTS];
        environment->LinkSpawnedWaypoints(waypoints.mObjects, waypoints.mCount);
    }
    mLoaded = true;
}

// Undoes Load in an order that matters. The placements are walked first, as their names are needed
// to find what they spawned. The spawned objects go next, as they point at their definitions. Only
// then are the definitions deleted.
void cBattleAssetManager::Unload() {
    if (!mLoaded) return;
    if (cAssetManager* assets = cAssetManager::Instance()) assets->UnloadPathBanks();
    for (cAssetFactoryObject* object = GetNextObject(cItemPlacement::TYPE, nullptr); object != nullptr;
         object = GetNextObject(cItemPlacement::TYPE, object))
        UnspawnItemPlacement(*static_cast<const cItemPlacement*>(object));
    ReleaseSpawned();
    DeleteAll();
    cDrawRender::WaitForAllDrawsFinished();
    mLoaded = false;
    mPlacedBy = nullptr;
}

template <typename tGameObject>
static void FreeSpawned(tSpawnedList& list) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    // The lists store void pointers, so tGameObject has to be the very type that was put in. The
    // count returns to 0 but the array stays, ready for the next Spawn.
    for (int32_t i = 0; i < list.mCount; ++i)
        if (factory != nullptr) factory->Free(static_cast<tGameObject*>(list.mObjects[i]));
    list.mCount = 0;
}

// Each type here has to match the one Spawn creates for the same list; changing one side alone
// would make the cast wrong.
void cBattleAssetManager::ReleaseSpawned() {
    FreeSpawned<cLevelWaypoint>(mLists[SPAWNED_WAYPOINTS]);
    FreeSpawned<cLevelBossNode>(mLists[SPAWNED_BOSS_NODES]);
    FreeSpawned<cLevelPatrolPath>(mLists[SPAWNED_PATROL_PATHS]);
    FreeSpawned<cLevelMarkedZone>(mLists[SPAWNED_MARKED_ZONES]);
    FreeSpawned<cTriggerVolumeProp>(mLists[SPAWNED_TRIGGER_VOLUMES]);
}

// Makes a game object for each definition of the class, named after it and placed where the
// definition says; one that finds its list full goes straight back to the factory.
template <typename tDefinition, typename tGameObject, typename tPlace>
static void SpawnEach(cBattleAssetManager& battle, int32_t list, tPlace place,
                      bool (*append)(cBattleAssetManager&, int32_t, void*)) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    if (factory == nullptr) return;
    for (cAssetFactoryObject* object = battle.GetNextObject(tDefinition::TYPE, nullptr); object != nullptr;
         object = battle.GetNextObject(tDefinition::TYPE, object)) {
        tGameObject* spawned = factory->Create<tGameObject>();
        // One failed creation costs only that definition its object; the loop goes on with the
        // next.
        if (spawned == nullptr) continue;
        tDefinition& definition = *static_cast<tDefinition*>(object);
        place(*spawned, definition);
        if (!append(battle, list, spawned)) factory->Free(spawned);
    }
}

void cBattleAssetManager::Spawn() {
    // Props and NPCs are made once for the session: the host's creations reach the clients.
    mSentNPCSlots = 0;
    // Only the item placements are limited to the host or an offline game. The waypoints, boss
    // nodes, patrol paths, zones and trigger volumes below are made locally on every machine that
    // loads the battle.
    if (IsHostOrOffline()) {
        for (cAssetFactoryObject* object = GetNextObject(cItemPlacement::TYPE, nullptr); object != nullptr;
             object = GetNextObject(cItemPlacement::TYPE, object))
            SpawnItemPlacement(*static_cast<const cItemPlacement*>(object));
    }
    // SpawnEach takes a plain function pointer, so this lambda may capture nothing and receives
    // the manager as an argument.
    const auto append = [](cBattleAssetManager& battle, int32_t list, void* object) {
        return battle.AddSpawned(list, object);
    };
    SpawnEach<cWaypoint, cLevelWaypoint>(
        *this, SPAWNED_WAYPOINTS,
        [](cLevelWaypoint& spawned, cWaypoint& waypoint) {
            spawned.mWaypoint = &waypoint;
            spawned.SetIdentity(waypoint.GetName());
            spawned.mPosition = waypoint.mLocation;
        },
        append);
    SpawnEach<cBossNode, cLevelBossNode>(
        *this, SPAWNED_BOSS_NODES,
        [](cLevelBossNode& spawned, cBossNode& node) {
            spawned.mObject = &node;
            spawned.SetIdentity(node.GetName());
            spawned.mPosition = node.mLocation;
        },
        append);
    SpawnEach<cPatrolPath, cLevelPatrolPath>(
        *this, SPAWNED_PATROL_PATHS,
        [](cLevelPatrolPath& spawned, cPatrolPath& path) {
            spawned.mObject = &path;
            spawned.SetIdentity(path.GetName());
            // A path has no single location, so its mean point serves as the object's position; a
            // zone likewise uses its centre.
            spawned.mPosition = path.GetMeanPoint();
        },
        append);
    SpawnEach<cMarkedZone, cLevelMarkedZone>(
        *this, SPAWNED_MARKED_ZONES,
        [](cLevelMarkedZone& spawned, cMarkedZone& zone) {
            spawned.mObject = &zone;
            spawned.SetIdentity(zone.GetName());
            spawned.mPosition = zone.GetCentre();
        },
        append);
    SpawnEach<cTriggerVolume, cTriggerVolumeProp>(
        *this, SPAWNED_TRIGGER_VOLUMES,
        [](cTriggerVolumeProp& spawned, cTriggerVolume& volume) {
            spawned.mDefinition = &volume;
            spawned.mName.Set(volume.GetName());
            // The hash is taken from the stored name and is the key used below to find the layout
            // shape.
            spawned.mNameHash = HashName(spawned.mName.GetText());
            spawned.mPosition = volume.mLocation;
        },
        append);

    // A linked volume stands at the centre of the layout shape of its name; a name that finds no
    // shape (nothing, or another kind of layout object) leaves it at its own location.
    cProtoAssetFactory* layout = mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
    const tSpawnedList& volumes = mLists[SPAWNED_TRIGGER_VOLUMES];
    for (int32_t i = 0; i < volumes.mCount; ++i) {
        cTriggerVolumeProp& spawned = *static_cast<cTriggerVolumeProp*>(volumes.mObjects[i]);
        const cTriggerVolume& definition = *static_cast<const cTriggerVolume*>(spawned.mDefinition);
        // Volumes without this flag keep the location given above and are not marked as spawned
        // here.
        if (!definition.mLineSegment) continue;
        spawned.mSpawned = true;
        const cLayoutShape* shape =
            layout != nullptr ? AsLayoutShape(layout->FindByHash(spawned.mNameHash, nullptr)) : nullptr;
        if (shape != nullptr) spawned.mPosition = shape->GetCenter();
    }
}

// Casts a ray from above the point to just below it and accepts a hit within GROUND_TOLERANCE of
// the point's height. Starting above lets a floor slightly higher than the point count too. A
// surface met well above the point fails the test, even with ground beneath it.
bool cBattleAssetManager::IsOnGround(const COORD3& point) const {
    const COORD3 from(point.x, point.y + GROUND_RAY_HEIGHT, point.z);
    const COORD3 to(point.x, point.y - GROUND_TOLERANCE, point.z);
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit)) return false;
    // The fraction runs along the ray from top to bottom: from height 12 to height 9, a fraction
    // of 0.5 means a hit at 10.5.
    const float hitHeight = from.y + (to.y - from.y) * hit.mFraction;
    return std::fabs(hitHeight - point.y) <= GROUND_TOLERANCE;
}

// Tries rings of radius 1 to 4 around the location, so a spot on a nearer ring wins. For x 10 and
// z 20 the first candidate is x 11, z 20. The height never changes, so only ground near the
// original level is found. On false, spot is left as it was.
bool cBattleAssetManager::FindGroundSpot(const COORD3& location, COORD3* spot) const {
    for (int32_t radius = 1; radius <= 4; ++radius) {
        for (float angle = 0.0f; angle < GROUND_SEARCH_TURN; angle += GROUND_SEARCH_STEP) {
            const COORD3 candidate(location.x + static_cast<float>(radius) * std::cos(angle), location.y,
                                   location.z + static_cast<float>(radius) * std::sin(angle));
            if (!IsOnGround(candidate)) continue;
            *spot = candidate;
            return true;
        }
    }
    return false;
}

// Turns a placement into a broadcast request; the NPC or prop is not built here. An item name
// without a definition, or a missing broadcast manager, drops the placement silently.
void cBattleAssetManager::SpawnItemPlacement(const cItemPlacement& placement) {
    cItemManager* items = cItemManager::Instance();
    cAssetFactoryObject* found =
        items != nullptr ? items->FindByHash(HashName(placement.mItemName.GetText()), nullptr) : nullptr;
    if (found == nullptr) return;
    // Every object of the item family is an item definition.
    cBaseItem* item = static_cast<cBaseItem*>(found);
    cBroadcastManager* broadcasts = BroadcastsOf(mScene);
    if (broadcasts == nullptr) return;

    if (item->As<cNPCItem>() != nullptr) {
        const char* name = item->GetName() != nullptr ? item->GetName() : "";
        COORD3 position = placement.mLocation;
        bool placed = false;
        // Only these two names are searched a new spot, and only when their own is not on the
        // ground. If none is found, position is still the placement's location and the name check
        // below applies; with a spot found, that check is skipped.
        if ((CompareTextNoCase(name, "boss_postman", 0) == 0 || CompareTextNoCase(name, "boss_mascot", 0) == 0) &&
            !IsOnGround(position))
            placed = FindGroundSpot(placement.mLocation, &position);
        if (!placed) {
            const cBattleManager* battles = BattleManagerOf(mScene);
            if (battles != nullptr && !battles->AcceptsActorName(name)) return;
        }
        const cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
        // The mask tells the actor manager which slots this Spawn has already given out. After
        // slots 0 and 1 it is 3, so the next request does not get either again. A slot of -1 is
        // not recorded, as it cannot be shifted by, but the event is still sent.
        const int32_t slot = actors != nullptr ? actors->FindFreeNPCSlot(mSentNPCSlots) : -1;
        if (slot >= 0) mSentNPCSlots |= 1u << slot;
        // The slot goes out as the player slot, as the placement has always sent it, and as the slot to
        // use: left at 0 there, every NPC of the file asked for slot 0 and all but the first were dropped.
        cSpawnNPCBroadcastEvent event(slot, 0, NPC_SPAWN_KIND, name, slot, 0.0f);
        event.mPosition = position;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return;
    }

    cEnvironmentManager* environment = EnvironmentOf(mScene);
    cPropCreationParams params;
    params.mInstanceId = environment != nullptr ? environment->NewPropInstanceId() : -1;
    params.mPosition = placement.mLocation;
    params.mRotation = placement.mRotation;
    params.mItemDefinition = item;
    // The prop carries the placement's name, not the item's, so several placements of one item can
    // be told apart.
    params.mName.Set(placement.GetName());
    if (placement.mNonInteractableProp) params.mFlags |= PROP_FLAG_NOT_INTERACTABLE;
    if (placement.mIsDispenser) params.mFlags |= PROP_FLAG_DISPENSER;
    cPropCreationRequestBroadcastEvent event;
    event.SetFromParams(params);
    event.mBreakableSpawnCategory = placement.mSpawnPropFromCategory;
    // -1 means the placement makes no choice. With an item sub type of 3, a placement value of -1
    // gives 3, while 0 is a real choice and gives 0.
    event.mSubType = placement.mTextureSubType != -1 ? placement.mTextureSubType : item->GetTextureSubType();
    event.mVisibleDistance = item->GetLoadDistance();
    event.mAttribute = 0;
    event.mPropState = placement.mPropState;
    // These fields travel only with their option bits: without them every machine, this one too
    // (it rebuilds the event from its bytes), would make the prop with the defaults.
    using tRequest = cPropCreationRequestBroadcastEvent;
    // Set on the event after SetFromParams has filled it. Sub type, visible distance and attribute
    // are always sent, the attribute even though it is 0; the next two only when the placement
    // gives something other than -1.
    event.mParams.mFlags |= tRequest::FLAG_SUB_TYPE | tRequest::FLAG_VISIBLE_DISTANCE | tRequest::FLAG_ATTRIBUTE;
    if (event.mBreakableSpawnCategory != -1) event.mParams.mFlags |= tRequest::FLAG_BREAKABLE_SPAWN_CATEGORY;
    if (event.mPropState != -1) event.mParams.mFlags |= tRequest::FLAG_PROP_STATE;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// Finds the item as SpawnItemPlacement does and takes the matching route back. An NPC is looked up
// by its item's name and removed by broadcast, and nothing is sent if none is found. A prop is
// found through the placement's address, so the placement must still exist.
void cBattleAssetManager::UnspawnItemPlacement(const cItemPlacement& placement) {
    cItemManager* items = cItemManager::Instance();
    cAssetFactoryObject* found =
        items != nullptr ? items->FindByHash(HashName(placement.mItemName.GetText()), nullptr) : nullptr;
    if (found == nullptr) return;
    cBaseItem* item = static_cast<cBaseItem*>(found);
    if (item->As<cNPCItem>() != nullptr) {
        const cBattleManager* battles = BattleManagerOf(mScene);
        cGameActor* actor = battles != nullptr ? battles->FindSpawnedActor(item->GetName()) : nullptr;
        cBroadcastManager* broadcasts = BroadcastsOf(mScene);
        if (actor == nullptr || broadcasts == nullptr) return;
        cDestroyNPCBroadcastEvent event;
        event.AddNPC(actor);
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return;
    }
    if (cEnvironmentManager* environment = EnvironmentOf(mScene)) environment->RemovePlacementProp(&placement);
}

// Applies one value to all spawned trigger volumes of the battle; with none spawned it does
// nothing.
void cBattleAssetManager::SetTriggerVolumeState(int32_t value) {
    const tSpawnedList& volumes = mLists[SPAWNED_TRIGGER_VOLUMES];
    for (int32_t i = 0; i < volumes.mCount; ++i) static_cast<cTriggerVolumeProp*>(volumes.mObjects[i])->SetState(value);
}

// Compares the definition's name exactly, case included, and returns the first match in spawn
// order. The result stays owned by the battle and is invalid after Unload.
cTriggerVolumeProp* cBattleAssetManager::FindSpawnedTriggerVolume(const char* name) const {
    if (name == nullptr) return nullptr;
    const tSpawnedList& volumes = mLists[SPAWNED_TRIGGER_VOLUMES];
    for (int32_t i = 0; i < volumes.mCount; ++i) {
        cTriggerVolumeProp* volume = static_cast<cTriggerVolumeProp*>(volumes.mObjects[i]);
        const char* definitionName = volume->mDefinition != nullptr ? volume->mDefinition->GetName() : nullptr;
        if (definitionName != nullptr && std::strcmp(definitionName, name) == 0) return volume;
    }
    return nullptr;
}

// Returns how many spawned trigger volumes, and boss nodes when asked for, are not wholly outside
// the view. Each true from the test adds 1 to the count.
int32_t cBattleAssetManager::DrawDebug(const cFrustum& view, bool showBossNodes) const {
    const auto visible = [&view](const COORD3& at) {
        // A box reaching 2 units each way from the position, lowest corner first: x 10 gives 8 to
        // 12. Testing a box keeps an object counted when its centre is just beyond the edge of the
        // view.
        const float box[6] = {at.x - 2.0f, at.y - 2.0f, at.z - 2.0f, at.x + 2.0f, at.y + 2.0f, at.z + 2.0f};
        return view.ClassifyBox(box) != cFrustum::OUTSIDE;
    };
    int32_t drawn = 0;
    const tSpawnedList& volumes = mLists[SPAWNED_TRIGGER_VOLUMES];
    for (int32_t i = 0; i < volumes.mCount; ++i)
        drawn += visible(static_cast<const cTriggerVolumeProp*>(volumes.mObjects[i])->mPosition);
    if (showBossNodes) {
        const tSpawnedList& nodes = mLists[SPAWNED_BOSS_NODES];
        for (int32_t i = 0; i < nodes.mCount; ++i) {
            const COORD3& at = static_cast<const cLevelBossNode*>(nodes.mObjects[i])->mPosition;
            // A node placed without a Location has none to draw at.
            if (at == BOSS_INVALID_POSITION) continue;
            drawn += visible(at);
        }
    }
    return drawn;
}
