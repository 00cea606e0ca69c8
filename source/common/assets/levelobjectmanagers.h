// The level's definition managers: the world objects, the layout, the missions and the placements
// of the boss battle being fought. The scene makes them once and the level's load steps refill them
// from the level's own files each time a level loads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cScene;
class cAIManager;
class cMinigamesAssetManager;
class cItemPlacement;
class cTriggerVolumeProp;
class cFrustum;

class cPersistentFileCache;

// The persistent file cache the world and layout managers read first; its owner hands it over once
// it is open, and null takes it back.
void SetLevelFileCache(cPersistentFileCache* cache);
cPersistentFileCache* GetLevelFileCache();

// Reads a level file into a forest: with fromFileCache, first as an entry of the persistent file
// cache (parse messages then name "dlc"), else or when the cache lacks it from the data files; silently
// nothing when the file is in neither. False when the file was not there or failed to parse.
bool LoadLevelDefinitionFile(cProtoAssetFactory& factory, const char* path, bool fromFileCache = false);
// The level whose files a level loads: the minigame arena loads the arena chosen for it, if any.
int32_t GetLevelForFiles(const cMinigamesAssetManager* minigames, int32_t levelId);

class cEnvironmentManager;

class cWorldObjectManager : public cProtoAssetFactory {
public:
    explicit cWorldObjectManager(cScene* scene, const tAssetClass* classes = WORLD_CLASSES,
                                 int32_t count = WORLD_CLASS_COUNT)
        : cProtoAssetFactory(classes, count), mScene(scene) {}
    ~cWorldObjectManager() override;

    // Loads "data/datafile/waypoint_" and the level's data file name and registers what it holds with
    // the environment and audio managers; false when nothing loaded.
    bool LoadWaypoints(int32_t levelId);
    // Empties the forest as a level unloads, after dropping the environment's and the audio manager's
    // registrations of its objects: none of them may keep a pointer into it.
    void UnloadWaypoints();
    // Creating an environment volume, acoustics preset or audio material registers it as the load
    // does; removing one unregisters it first.
    cAssetFactoryObject* Create(const char* objectName, const char* className) override;
    bool Remove(const char* objectName) override;

    // The environment manager of the scene's AI manager, or the one a test stands in its place.
    cEnvironmentManager* GetEnvironmentManager() const;
    void SetEnvironmentManager(cEnvironmentManager* environment) { mEnvironment = environment; }
    // The level placements that place trigger volumes: the scene's layout, or the ones a test gives.
    cProtoAssetFactory* GetLevelPlacements() const;
    void SetLevelPlacements(cProtoAssetFactory* placements) { mPlacements = placements; }

private:
    void RegisterWorldObjects();
    void ForgetRegistrations();

    cScene* mScene;
    cEnvironmentManager* mEnvironment = nullptr;
    cProtoAssetFactory* mPlacements = nullptr;
};

class cLayoutObjectManager : public cProtoAssetFactory {
public:
    explicit cLayoutObjectManager(cScene* scene)
        : cProtoAssetFactory(LAYOUT_CLASSES, LAYOUT_CLASS_COUNT), mScene(scene) {}
    ~cLayoutObjectManager() override { DeleteAll(); }

    // Loads the level's data file, then the zombie sets, into one forest.
    void LoadLayout(int32_t levelId);
    // The level's unload empties the forest.
    void Clear() { DeleteAll(); }

private:
    cScene* mScene;
};

class cMissionObjectManager : public cProtoAssetFactory {
public:
    explicit cMissionObjectManager(cAIManager* aiManager, const tAssetClass* classes = MISSION_CLASSES,
                                   int32_t count = MISSION_CLASS_COUNT)
        : cProtoAssetFactory(classes, count), mAIManager(aiManager) {}
    ~cMissionObjectManager() override { DeleteAll(); }

    // Loads "data/datafile/missions.txt" and hands the mission manager the definitions of its current
    // module; the flags go on to the safe house.
    bool LoadMissions(uint32_t flags);
    // Called with the scene's reset flags.
    void Reset(uint32_t flags);

private:
    cAIManager* mAIManager;
};

// A list of spawned game objects with a fixed capacity.
struct tSpawnedList {
    int32_t mCapacity = 0;
    void** mObjects = nullptr;
    int32_t mCount = 0;

    // False, after a log line naming the list, when the list is full.
    bool Append(void* object, const char* listName);
};

class cBattleAssetManager : public cProtoAssetFactory {
public:
    enum eSpawnedList {
        SPAWNED_WAYPOINTS,
        SPAWNED_BOSS_NODES,
        SPAWNED_PATROL_PATHS,
        SPAWNED_MARKED_ZONES,
        SPAWNED_TRIGGER_VOLUMES,
        SPAWNED_LIST_COUNT
    };
    static constexpr int32_t LIST_CAPACITIES[SPAWNED_LIST_COUNT] = {300, 128, 64, 80, 25};

    explicit cBattleAssetManager(cScene* scene);
    ~cBattleAssetManager() override;

    // Reads the battle's placement file and spawns it; an animation bank name loads that bank for
    // the battle. Nothing when already loaded.
    void Load(const char* path, const char* animBankName, bool itemFlag);
    void Unload();
    bool IsLoaded() const { return mLoaded; }
    // The battle that has turned the loaded lists into the world (null: none yet); the lists are turned
    // once per load, however often a battle takes them up again.
    const void* mPlacedBy = nullptr;
    const tSpawnedList& GetList(int32_t list) const { return mLists[list]; }

    // Passes the value to every spawned trigger volume.
    void SetTriggerVolumeState(int32_t value);
    // The spawned trigger volume whose definition has exactly that name, or null.
    cTriggerVolumeProp* FindSpawnedTriggerVolume(const char* name) const;
    // The spawned trigger volumes, and the boss nodes when asked, whose box of half-size 2 around
    // their position the view sees; returns how many were drawn.
    int32_t DrawDebug(const cFrustum& view, bool showBossNodes) const;

    // The ground search of the bosses that must stand on something: radii 1 to 4, ten-degree steps.
    static constexpr float GROUND_SEARCH_STEP = 0.17453294f;
    static constexpr float GROUND_SEARCH_TURN = 6.2831855f;
    static constexpr float GROUND_RAY_HEIGHT = 4.0f;
    static constexpr float GROUND_TOLERANCE = 0.3048037f;
    static constexpr int32_t NPC_SPAWN_KIND = 14;
    static constexpr uint32_t PROP_FLAG_NOT_INTERACTABLE = 4;
    static constexpr uint32_t PROP_FLAG_DISPENSER = 8;

protected:
    // Appends a spawned game object to its list; the spawning of each definition kind calls it.
    bool AddSpawned(int32_t list, void* object);
    // Whether a downward ray from 4 above the point meets the world within a foot of its height.
    virtual bool IsOnGround(const COORD3& point) const;

private:
    static const char* ListName(int32_t list);
    void Spawn();
    void SpawnItemPlacement(const cItemPlacement& placement);
    void UnspawnItemPlacement(const cItemPlacement& placement);
    void ReleaseSpawned();
    // The first ground spot around the location, searched outwards; false when none.
    bool FindGroundSpot(const COORD3& location, COORD3* spot) const;

    cScene* mScene;
    bool mLoaded = false;
    tSpawnedList mLists[SPAWNED_LIST_COUNT];
    // The NPC slots this spawn pass has sent spawns for: the spawns land later, so the free-slot search
    // alone would give every NPC placement of the file the same slot.
    uint32_t mSentNPCSlots = 0;
};
