// The zombie manager of a game scene: what the scene drives of it each frame, and the creation of a
// zombie from a request.
#pragma once

#include <cstdint>

#include "source/common/ai/zombiepropregistry.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombieidleposes.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiespawnplacer.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"

class cAssetFactoryObject;
class cCreateZombieBroadcastEvent;
class cProtoAssetFactory;
class cScene;
class cZombieAssetAnimManager;
class cZombieAssetPhysicsManager;
class cZombieAssetRenderManager;
class cZombieAnimSetItem;
class cZombieBehaviourItem;
class cZombieClassItem;
class cZombieInfo;
class cZombieLevelTuningItem;
class cZombieStateRecorder;

// The global zombie tuning values: every level's tuning definition starts from them.
struct tZombieTuningValues {
    static constexpr int32_t NUM_CHASE_ZONES = 4;
    float mWanderingZombies = 0.1f;
    int32_t mMaxAttractorsForSurvivor = 15;
    int32_t mAllowableChasingZombies[NUM_CHASE_ZONES] = {6, 3, 1, 1};
    // Four values of the zones that no definition sets.
    float mZoneValues[NUM_CHASE_ZONES] = {10.0f, 25.0f, 45.0f, 60.0f};
};
inline tZombieTuningValues gZombieTuningValues;

// The objects that draw zombies towards them (noisy props, the helicopter's weapons): at most 49.
class cZombieAttractionList {
public:
    static constexpr int32_t MAX_ENTRIES = 49;
    struct tEntry {
        const void* mObject = nullptr;
        float mRadiusSq = 0.0f;
        int32_t mPriority = 0;
        bool mFlag = false;
    };
    // An object already listed takes the new values; false for no object or a full list.
    bool AddActor(const void* object, float radiusSq, int32_t priority, bool flag);
    // Takes the object off the list; false when it was not on it.
    bool ReleaseTrackedProp(const void* object);
    const tEntry* Find(const void* object) const;
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    void Clear() { mCount = 0; }

private:
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

class cZombieManager {
public:
    // The asset managers and the state recorder are built here, once for the scene's life.
    explicit cZombieManager(cScene* scene = nullptr);
    ~cZombieManager();
    cZombieManager(const cZombieManager&) = delete;
    cZombieManager& operator=(const cZombieManager&) = delete;

    cZombieAssetAnimManager* GetAnimManager() const { return mAnimManager; }
    cZombieAssetPhysicsManager* GetPhysicsManager() const { return mPhysicsManager; }
    cZombieAssetRenderManager* GetRenderManager() const { return mRenderManager; }
    cZombieStateRecorder* GetStateRecorder() const { return mStateRecorder; }

    // The zombies waiting to be processed: {mode, index} with the mode in the top 3 bits of 16.
    static constexpr int32_t MAX_PROCESSING_ZOMBIES = 256;
    static constexpr int32_t PROCESSING_MODE_SHIFT = 13;
    static constexpr uint16_t PROCESSING_INDEX_MASK = 0x1FFF;
    // Once per zombie until the list is cleared; false when already queued, the list is full or the
    // index or mode does not fit its bits.
    bool QueueForProcessing(cZombieInfo* zombie, int32_t mode);
    int32_t GetProcessingCount() const { return mProcessingCount; }
    uint16_t GetProcessingEntry(int32_t n) const { return n >= 0 && n < mProcessingCount ? mProcessing[n] : 0; }
    void ClearProcessing();
    // The zombies created this frame, at most 49.
    static constexpr int32_t MAX_CREATED_ZOMBIES = 49;
    bool AddCreatedZombie(cZombieInfo* zombie);
    int32_t GetCreatedCount() const { return mCreatedCount; }
    cZombieInfo* GetCreatedZombie(int32_t n) const { return n >= 0 && n < mCreatedCount ? mCreated[n] : nullptr; }
    void ClearCreatedZombies() { mCreatedCount = 0; }

    // The budget the zombies are shared out by, and what it is chosen from: the manager's flag and
    // its configured zombie count.
    const tZombieBudget& GetRenderBudget() const { return mRenderBudget; }
    void SetRenderBudget(const tZombieBudget& budget) { mRenderBudget = budget; }
    bool GetBudgetFlag() const { return mBudgetFlag; }
    void SetBudgetFlag(bool flag) { mBudgetFlag = flag; }
    int32_t GetConfiguredZombieCount() const { return mConfiguredZombieCount; }
    void SetConfiguredZombieCount(int32_t count) { mConfiguredZombieCount = count; }

    // Stands in for the zombie pools until zombies exist: it makes the zombie of a request.
    using tZombieCreator = cZombieInfo* (*)(const cCreateZombieBroadcastEvent& request);
    // The body types 0 to 35 of the zombie tables, and whether each one's assets are loaded.
    static constexpr int32_t NUM_BODY_TYPES = 36;
    bool IsBodyTypeLoaded(int32_t bodyType) const {
        return bodyType >= 0 && bodyType < NUM_BODY_TYPES && mBodyTypeLoaded[bodyType];
    }
    void SetBodyTypeLoaded(int32_t bodyType, bool loaded) {
        if (bodyType >= 0 && bodyType < NUM_BODY_TYPES) mBodyTypeLoaded[bodyType] = loaded;
    }

    void Update(float dt);
    void PopulationStep(float dt);
    void PreRender();
    void Reset();
    // The second reset step, run when spawning starts again: as Reset, with every physics entry also put
    // in mode 0.
    void ResetForSpawning();
    void OnObjectRemoved(void* object);
    // What the minigame arena's load asks of the zombies: one step of their physics, the render budget
    // when no zombie table is held yet, and the preparation of the zombies for play.
    // The first step after the level is ready snaps every updating zombie to the ground, with the
    // physics world locked; the ray can be another's (tests).
    void StepPhysics();
    void SetGroundRay(tZombieGroundRay ray) { mGroundRay = ray; }
    bool HasZombieTable() const { return mHasZombieTable; }
    void SetHasZombieTable(bool has) { mHasZombieTable = has; }
    void ChooseRenderBudget();
    void PrepareZombies();

    // The zombie the request creates, or null when none could be created.
    cZombieInfo* CreateZombie(const cCreateZombieBroadcastEvent& request);
    void SetZombieCreator(tZombieCreator creator) { mCreator = creator; }
    int32_t GetCreateRequestCount() const { return mCreateRequests; }
    // The time the creations have taken, added up.
    float GetSpawnSeconds() const { return mSpawnSeconds; }

    // The zombies that update this frame, in update order. The pools hand them in; until they exist
    // the list is filled by whoever makes zombies (the tests among them).
    static constexpr int32_t MAX_UPDATING_ZOMBIES = 256;
    int32_t GetUpdatingCount() const { return mUpdatingCount; }
    cZombieInfo* GetUpdatingZombie(int32_t n) const { return n >= 0 && n < mUpdatingCount ? mUpdating[n] : nullptr; }
    // False when the list is full or the zombie is none.
    bool AddUpdatingZombie(cZombieInfo* zombie);
    void ClearUpdatingZombies() { mUpdatingCount = 0; }
    // The damage a zombie of that kind's group deals; null when the kind has no group.
    struct tZombieGroup {
        float mDamage = 0.0f;
    };
    static constexpr int32_t NUM_ZOMBIE_KINDS = 64;
    const tZombieGroup* GetZombieGroup(int32_t kind) const {
        return kind >= 0 && kind < NUM_ZOMBIE_KINDS && mHasGroup[kind] ? &mGroups[kind] : nullptr;
    }
    void SetZombieGroup(int32_t kind, float damage) {
        if (kind < 0 || kind >= NUM_ZOMBIE_KINDS) return;
        mGroups[kind].mDamage = damage;
        mHasGroup[kind] = true;
    }

    // The low-frequency checks keyed to states: a zombie leaves the pools of the state it leaves and
    // joins those of the state it enters. Until the checks exist the manager only counts the zombies
    // in each state's pools.
    void RegisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state);
    void UnregisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state);
    int32_t GetLowFrequencyCount(int32_t state) const {
        return IsRealZombieState(state) ? mLowFrequencyCounts[state] : 0;
    }

    cZombieAttractionList& GetAttractionList() { return mAttractionList; }
    cZombiePropRegistry& GetPropRegistry() { return mPropRegistry; }

    // ---- Zombie sets, level tuning, pre-posed idles and the spawn placer ----
    // (zombiesets.cpp, zombieidleposes.cpp, zombiespawnplacer.cpp)
    static constexpr int32_t NUM_ZOMBIE_SETS = 32;
    // Sets 32 to 35 are special appearances: they take set 0's class.
    static constexpr int32_t MAX_ZOMBIE_SET = 35;
    static constexpr const char* GAS_ZOMBIE_BEHAVIOUR = "GasZombie1";
    static constexpr const char* QUEEN_INFECTED_BEHAVIOUR = "QueenInfectedZombie";
    static constexpr int32_t ARENA_LEVEL = 4;
    // Fills the set table from the item definitions (the names of GetZombieKindIndex's list), resolves
    // each class's behaviours, finds the two special behaviours and picks the level tuning.
    void LoadZombieSets();
    // The class of a set: its table entry for 0 to 31, set 0's for 32 to 35, none otherwise or when the
    // level holds no such class.
    cZombieClassItem* GetZombieSetItem(int32_t set) const;
    int32_t GetNumZombieSets() const { return mNumZombieSets; }
    cZombieBehaviourItem* GetGasZombieBehaviour() const { return mGasZombieBehaviour; }
    cZombieBehaviourItem* GetQueenInfectedBehaviour() const { return mQueenInfectedBehaviour; }
    // The level's tuning (the last definition of its level), none when no definition matches; and the
    // running mission's tuning definition that overrides it while set.
    const cZombieLevelTuningItem* GetLevelTuning() const { return mLevelTuning; }
    const cAssetFactoryObject* GetMissionTuning() const { return mMissionTuning; }
    void SetMissionTuning(const cAssetFactoryObject* tuning) { mMissionTuning = tuning; }
    // The share of updating zombies that may wander: the level tuning's, else 0.1.
    float GetWanderingZombies() const;
    // The seed both peers share for their zombie picks (the AI manager's zombie seed; 0 without one).
    uint32_t GetLevelSeed() const;
    // The behaviour a new zombie of the set takes, drawn from stream 1 seeded with the level seed, the
    // set and the zombie index; none without a class or a resolved behaviour.
    cZombieBehaviourItem* PickAnimSetItem(int32_t index, int32_t set);
    // The animation set of the behaviour that the zombie takes: entry (index + level seed) modulo the
    // resolved entries; none without entries.
    cZombieAnimSetItem* PickAnimSetEntry(cZombieBehaviourItem* behaviour, int32_t index) const;
    // The pre-posed idles: one pose for every distinct idle animation of the animation sets (at most
    // 99) and the four default poses of dead zombies, from the heap given.
    static constexpr int32_t MAX_PRE_POSED_IDLES = 99;
    static constexpr int32_t NUM_DEFAULT_IDLE_POSES = 4;
    void LoadPrePosedIdleAnimations(int32_t heap);
    // Once a frame, before the update list is built: every idle posed at the scene time.
    void PosePrePosedIdles();
    void ReleasePrePosedIdles();
    const tPrePosedIdleAnimations* GetPrePosedIdles() const { return mPrePosedIdleAnimations; }
    // The pose of the default kind 0 to 3; none outside or before the idles are loaded.
    const tPrePosedIdlePose* GetDefaultIdlePose(int32_t kind) const;
    // The pose of an idle animation hash; none when it has no pre-posed idle.
    const tPrePosedIdlePose* FindPrePosedIdle(uint32_t hash) const;
    // Where the idles find their animations and skeleton (the game's banks by default).
    void SetIdleSources(const tZombieIdleSources& sources) { mIdleSources = sources; }
    cZombieSpawnPlacer& GetSpawnPlacer() { return mSpawnPlacer; }
    // The start of each update: the placer is reset once after each of its own resets.
    void StepSpawnPlacerReset();
    // ---- end of zombie sets, tuning, idles and spawn placer ----

private:
    // ---- zombie sets, tuning, idles and spawn placer: state ----
    cProtoAssetFactory* ZombieItems() const;
    cZombieClassItem* mZombieSets[NUM_ZOMBIE_SETS] = {};
    int32_t mNumZombieSets = 0;
    cZombieBehaviourItem* mGasZombieBehaviour = nullptr;
    cZombieBehaviourItem* mQueenInfectedBehaviour = nullptr;
    const cZombieLevelTuningItem* mLevelTuning = nullptr;
    const cAssetFactoryObject* mMissionTuning = nullptr;
    tPrePosedIdleAnimations* mPrePosedIdleAnimations = nullptr;
    tZombieIdleSources mIdleSources{FindZombieIdleAnimation, nullptr};
    cZombieSpawnPlacer mSpawnPlacer;
    // ---- end of their state ----

    void ResetManagers(bool setEntryModes);
    cZombieAttractionList mAttractionList;
    cZombiePropRegistry mPropRegistry;

    cZombieInfo* mUpdating[MAX_UPDATING_ZOMBIES] = {};
    int32_t mUpdatingCount = 0;
    tZombieGroup mGroups[NUM_ZOMBIE_KINDS];
    bool mHasGroup[NUM_ZOMBIE_KINDS] = {};
    bool mBodyTypeLoaded[NUM_BODY_TYPES] = {};
    tZombieCreator mCreator = nullptr;
    int32_t mCreateRequests = 0;
    float mSpawnSeconds = 0.0f;
    bool mHasZombieTable = false;
    cScene* mScene = nullptr;
    cZombieAssetAnimManager* mAnimManager = nullptr;
    cZombieAssetPhysicsManager* mPhysicsManager = nullptr;
    cZombieAssetRenderManager* mRenderManager = nullptr;
    cZombieStateRecorder* mStateRecorder = nullptr;
    cZombieInfo* mQueued[MAX_PROCESSING_ZOMBIES] = {};
    uint16_t mProcessing[MAX_PROCESSING_ZOMBIES] = {};
    int32_t mProcessingCount = 0;
    cZombieInfo* mCreated[MAX_CREATED_ZOMBIES] = {};
    int32_t mCreatedCount = 0;
    // The ground snap runs once, the first time the level is ready after a reset.
    bool mSnappedToGround = false;
    tZombieGroundRay mGroundRay = ZombieWorldRay;
    tZombieBudget mRenderBudget;
    bool mBudgetFlag = false;
    int32_t mConfiguredZombieCount = 0;
    int32_t mLowFrequencyCounts[ZOMBIESTATE_MAX] = {};
};
