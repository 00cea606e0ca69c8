// Loading the level's definition files and keeping the battle's spawned objects.
#include "source/common/assets/levelobjectmanagers.h"

#include <cstdio>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/persistentfilecache.h"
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

bool cWorldObjectManager::LoadWaypoints(int32_t levelId) {
    DeleteAll();
    const char* dataFile = DataFileForLevel(mScene, levelId);
    if (dataFile[0] == '\0') return false;
    char path[LEVEL_PATH_LENGTH];
    std::snprintf(path, sizeof(path), "data/datafile/waypoint_%s", dataFile);
    return LoadLevelDefinitionFile(*this, path, true);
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

bool cMissionObjectManager::LoadMissions(uint32_t) {
    DeleteAll();
    return LoadLevelDefinitionFile(*this, "data/datafile/missions.txt");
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
    if (animBankName != nullptr && animBankName[0] != '\0')
        cAssetManager::LoadAnimationBank(animBankName, cAssetManager::BANK_CATEGORY_BATTLE);
    mLoaded = true;
}

void cBattleAssetManager::Unload() {
    if (!mLoaded) return;
    cAssetManager::UnloadAnimationBankGroup(cAssetManager::BANK_CATEGORY_BATTLE);
    for (tSpawnedList& list : mLists) list.mCount = 0;
    DeleteAll();
    cDrawRender::WaitForAllDrawsFinished();
    mLoaded = false;
}
