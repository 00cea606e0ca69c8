// The mission actions that fill and empty the world of zombies: spawns of named types at a point, crates
// that keep spawning while the players are away, warehouses stocked alike on both machines, removal
// around a point and the mission's tuning of the zombie manager. Every zombie comes from the CreateZombie
// event and the zombie manager.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cLayoutShape;
class cZombieInfo;
struct tFactorySpawnList;

// The zombie type names are the body types' (FindZombieBodyType, matched exactly); type 32 is the
// zombified survivor's.
constexpr int32_t ZOMBIFIED_SURVIVOR_TYPE = 32;

// Creates zombies of one type at a point, when that point is free; or the zombie form of a survivor.
class cMissionSpawnZombie : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSpawnZombie, cMissionAction)
    static constexpr uint32_t FLAG_GAS = 2;
    static constexpr uint32_t FLAG_QUEEN_INFECTED = 4;
    static constexpr uint32_t FLAG_DEAD = 8;
    static constexpr uint32_t FLAG_CORPSE_MUNCHERS = 1024;
    static constexpr int32_t AV_EVENT_OBJECT_STATE = 99;
    static constexpr int32_t SURVIVOR_ZOMBIFIED = 3;
    static constexpr const char* TARGETING_BEHAVIOUR = "MaleAggressiveZombie";

    // A type name outside the zombie type table keeps type 0.
    bool ParseSpecialProperty() override;
    // Nothing is raised for the start whose zombies the level start made.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "SpawnPoint", mSpawnPoint, COORD3());
        v(PROPERTY_FLOAT, "Rotation", mRotation, 0.0f);
        v(PROPERTY_STRING, "ZombieType", mZombieTypeName, "");
        v(PROPERTY_INT, "NumberOfZombies", mNumberOfZombies, 1);
        v(PROPERTY_BOOL, "GasZombie", mGasZombie, false);
        v(PROPERTY_BOOL, "SlotFondler", mSlotFondler, false);
        v(PROPERTY_BOOL, "SpawnDeadZombie", mSpawnDeadZombie, false);
        v(PROPERTY_BOOL, "QueenInfected", mQueenInfected, false);
        v(PROPERTY_BOOL, "SpawnCorpseMunchers", mSpawnCorpseMunchers, false);
        v(PROPERTY_HASHED_NAME_ALT, "SpawnWithItem", mSpawnWithItem, 0u);
        v(PROPERTY_INT64, "SpecifyZombie", mSpecifyZombie, int64_t{0});
        v(PROPERTY_INT, "ZombieVariation", mZombieVariation, 0);
        v(PROPERTY_HASHED_NAME_ALT, "SurvivorToTargetName", mSurvivorToTargetName, 0u);
        v(PROPERTY_BOOL, "SpawnZombifiedSurvivor", mSpawnZombifiedSurvivor, false);
        v(PROPERTY_HASHED_NAME_ALT, "SurvivorToZombify", mSurvivorToZombify, 0u);
    }

    // The creations on this machine (local only, pool 0); how many zombies were made. Nothing when the
    // point is taken or the type is outside the table.
    int32_t Spawn(cScene* scene) const;
    uint32_t GetCreationFlags() const;

    COORD3 mSpawnPoint;
    float mRotation = 0.0f;
    cStringName mZombieTypeName;
    int32_t mZombieType = 0;
    int32_t mNumberOfZombies = 1;
    bool mGasZombie = false;
    bool mSlotFondler = false;
    bool mSpawnDeadZombie = false;
    bool mQueenInfected = false;
    bool mSpawnCorpseMunchers = false;
    uint32_t mSpawnWithItem = 0;
    int64_t mSpecifyZombie = 0;
    int32_t mZombieVariation = 0;
    uint32_t mSurvivorToTargetName = 0;
    bool mSpawnZombifiedSurvivor = false;
    uint32_t mSurvivorToZombify = 0;
    // Set by the level start for a mission that has not started: its start then raises nothing.
    bool mMadeAtLevelStart = false;

private:
    // The zombified survivor's creation: 1 when made, 0 when refused, -1 when there is no zombifiable
    // survivor of the name, so the ordinary spawn runs.
    int32_t SpawnZombifiedSurvivor(cScene* scene) const;
};

// A world shape inside which zombies keep appearing, on the host, while no player is near and the
// zombies are few; it stays pending until a prop command takes the crates away.
class cMissionSpawnZombieCrate : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSpawnZombieCrate, cMissionAction)
    static constexpr int32_t RANDOM_STREAM = 3;
    static constexpr int32_t NUM_CRATE_TYPES = 22;
    static constexpr int32_t ATTEMPTS_PER_ZOMBIE = 22;
    static constexpr float CAMERA_SPHERE_RADIUS = 0.27f;
    static constexpr uint32_t FLAG_GAS = 2;

    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ShapeName", mShapeName, "");
        v(PROPERTY_FLOAT, "DisableIfVardoIsCloserThan", mDisableIfVardoIsCloserThan, 1.0f);
        v(PROPERTY_INT, "StartWhenZombiesDropBelow", mStartWhenZombiesDropBelow, 1000);
        v(PROPERTY_FLOAT, "TimeBetweenSpawns", mTimeBetweenSpawns, 1.0f);
        v(PROPERTY_INT, "ZombiesPerSpawnTime", mZombiesPerSpawnTime, 1);
    }
    // One spawn attempt's creations, whatever the timer; how many zombies were made.
    int32_t SpawnRound(cScene* scene);
    // Whether the sphere at the point is in the camera's sight; the main view's frustum unless a test
    // gives its own answer.
    using tCameraSphereTest = bool (*)(const COORD3& centre, float radius);
    static void SetCameraSphereTest(tCameraSphereTest test) { sCameraSphereTest = test; }

    cStringName mShapeName;
    float mDisableIfVardoIsCloserThan = 1.0f;
    int32_t mStartWhenZombiesDropBelow = 1000;
    float mTimeBetweenSpawns = 1.0f;
    int32_t mZombiesPerSpawnTime = 1;
    const cLayoutShape* mShape = nullptr;
    float mTimer = 0.0f;

private:
    static bool InCameraSight(const COORD3& centre, float radius);
    static inline tCameraSphereTest sCameraSphereTest = nullptr;
};

// Stocks a zombie warehouse with up to eight kinds of zombie, drawn from seeds both machines share.
class cMissionZombieFactory : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionZombieFactory, cMissionAction)
    static constexpr int32_t NUM_KINDS = 8;
    static constexpr int32_t AI_STREAM = 0;
    static constexpr int32_t ZOMBIE_STREAM = 4;
    static constexpr float QUEEN_DIAMETER_FACTOR = 0.03183099f;

    // The kind names become types; queens widen the clump to at least the square root of their share.
    bool ParseSpecialProperty() override;
    // Nothing is raised for the start whose warehouse the level start stocked.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The stocking on this machine for player 0, from the seeds Execute takes; the creations sent.
    int32_t Stock(cScene* scene);
    // Seeds streams 0 and 4, finds the warehouse and, when the pool has more free zombies than the
    // table asks for, stocks it; the creations sent.
    int32_t CreateZombiesCallback(cScene* scene, int32_t player, uint32_t aiSeed, uint32_t zombieSeed);
    // The minigame's factory: its warehouse and up to eight (type, count) entries of the minigame's
    // list from the first given.
    void SetFromSpawnList(const tFactorySpawnList& list, int32_t first);
    int32_t GetRequestedTotal() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_HASHED_NAME_ALT, "ZombieWarehouseName", mZombieWarehouseName, 0u);
        v(PROPERTY_INT, "PercentQueen", mPercentQueen, 0);
        v(PROPERTY_INT, "ClumpSize", mClumpSize, 0);
        v(PROPERTY_INT, "ClumpNoise", mClumpNoise, 0);
        v(PROPERTY_INT, "PercentClump", mPercentClump, 0);
        v(PROPERTY_FLOAT, "ClumpDiameter", mClumpDiameter, 0.0f);
        v(PROPERTY_FLOAT, "ClumpDiameterDelta", mClumpDiameterDelta, 0.0f);
        for (int32_t i = 0; i < NUM_KINDS; ++i) {
            v.Shared(tIndexedName("Type", i), sTypeNames[i]);
            v(PROPERTY_INT, tIndexedName("Amount", i), mAmounts[i], 0);
        }
    }

    uint32_t mZombieWarehouseName = 0;
    int32_t mPercentQueen = 0;
    int32_t mClumpSize = 0;
    int32_t mClumpNoise = 0;
    int32_t mPercentClump = 0;
    float mClumpDiameter = 0.0f;
    float mClumpDiameterDelta = 0.0f;
    int32_t mTypes[NUM_KINDS] = {};
    int32_t mAmounts[NUM_KINDS] = {};
    // Set by the level start for a mission that has not started: its start then raises nothing.
    bool mMadeAtLevelStart = false;

private:
    static inline cStringName sTypeNames[NUM_KINDS];
};

// Removes the zombies around a point.
class cMissionZombieRemoval : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionZombieRemoval, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_BOOL, "DestroyWorldEnemies", mDestroyWorldEnemies, false);
    }
    COORD3 mLocation;
    float mRadius = 0.0f;
    bool mDestroyWorldEnemies = false;
};

// Raises the zombie manager's mission spawn percentage, once.
class cMissionAdjustZombieSpawn : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionAdjustZombieSpawn, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ZombieType", mZombieType, "");
        v(PROPERTY_FLOAT, "Rate", mRate, 0.0f);
    }
    // Far beyond any percentage, and still inside the integer the rate is truncated to.
    static constexpr float MAX_RATE = 1.0e9f;
    // Read and kept: nothing reads it.
    cStringName mZombieType;
    float mRate = 0.0f;
};

// The mission's zombie tuning: while the zombie manager points at it, its values stand in for the
// level's.
class cMissionAdjustZombieTuning : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionAdjustZombieTuning, cMissionAction)
    static constexpr int32_t NUM_ZONES = 4;
    static constexpr int32_t MAX_CHASING = 10;
    static constexpr float MAX_ZONE_RADIUS = 60.0f;
    static constexpr int32_t DEFAULT_SURVIVOR_ATTRACTORS = 15;

    // Clamps the wandering share to 0..1, the chase counts to 0..10 and the zone radii to 0..60.
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        static constexpr int32_t CHASING[NUM_ZONES] = {6, 3, 1, 1};
        v(PROPERTY_BOOL, "RemoveMissionAdjustedTuning", mRemoveMissionAdjustedTuning, false);
        v(PROPERTY_FLOAT, "WanderingZombies", mWanderingZombies, 0.1f);
        v(PROPERTY_INT, "MaxAttractorsForSurvivor", mMaxAttractorsForSurvivor, 15);
        v(PROPERTY_INT, "MaxNumUpdatingZombies", mMaxNumUpdatingZombies, 100);
        for (int32_t i = 0; i < NUM_ZONES; ++i)
            v(PROPERTY_INT, tIndexedName("NumberOfAllowableZombiesChasingYouZone", i), mAllowableChasingZombies[i],
              CHASING[i]);
    }

    bool mRemoveMissionAdjustedTuning = false;
    float mWanderingZombies = 0.1f;
    int32_t mMaxAttractorsForSurvivor = 15;
    int32_t mMaxNumUpdatingZombies = 100;
    int32_t mAllowableChasingZombies[NUM_ZONES] = {6, 3, 1, 1};
    float mZoneRadii[NUM_ZONES] = {10.0f, 25.0f, 45.0f, 60.0f};

    // The zombie manager's tuning pointer as this class; none when it points elsewhere or nowhere.
    static const cMissionAdjustZombieTuning* Of(const cAssetFactoryObject* object) {
        return object != nullptr && object->GetType() == TYPE ? static_cast<const cMissionAdjustZombieTuning*>(object)
                                                              : nullptr;
    }
};

