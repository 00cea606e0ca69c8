// The zombie manager of a game scene: the level's one array of zombie records with its parallel
// arrays, the five pools (user players 0 to 3 and the shared pool 4) that hand records out and take
// them back with the checksums co-op peers compare, creation, freeing and destroy requests, what the
// scene drives of it each frame, and the queries other subsystems read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "source/common/ai/zombieinfo.h"

#include "source/common/ai/zombiepropregistry.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombieidleposes.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiespawnplacer.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/assetmanagers/zombiestack.h"

class cAnimBankManager;
class cAssetFactoryObject;
class cRenderView;
class cCreateZombieBroadcastEvent;
class cProtoAssetFactory;
class cScene;
class cZombieAabbPhantom;
class cZombieAssetAnimManager;
class cZombieAssetPhysicsManager;
class cZombieAssetRenderManager;
class cZombieAnimSetItem;
class cZombieBehaviourItem;
class cZombieClassItem;
class cZombieLevelTuningItem;
class cZombieRenderer;
class cZombieStateRecorder;
class cClipInfoManager;
struct tZombieStateHandlers;
class cGameActor;

// A pool's stack of free zombie indices; the top is handed out first.
struct tZombieIndexStack {
    int32_t mCapacity = 0;
    uint16_t* mItems = nullptr;
    int32_t mCount = 0;
};

// How a level's zombies are shared out between the pools.
struct tZombiePoolConfig {
    static constexpr int32_t MAX_POOLS = 5;
    int32_t mTotal = 0;
    int32_t mPoolCount = 0;
    int32_t mBase[MAX_POOLS] = {};
    int32_t mSize[MAX_POOLS] = {};
    float mFraction[MAX_POOLS] = {};
};

// What one creation asks for. Pools 0 to 3 are the user players', 4 the shared one.
struct tZombieCreateRequest {
    static constexpr uint32_t FLAG_QUEEN_INFECTED = 0x4;
    static constexpr uint32_t FLAG_CREATE_DEAD = 0x8;
    static constexpr uint32_t FLAG_START_UPDATING = 0x10;
    static constexpr uint32_t FLAG_SEVERED_PIECE = 0x40;  // a severed limb's piece
    static constexpr uint32_t FLAG_ADD_TO_AI_LIST = 0x400;
    static constexpr uint32_t FLAG_KEEP_POSITION = 0x1000;
    int32_t mPool = 4;
    int32_t mSet = 0;
    int32_t mVariation = 0;
    uint32_t mSpecialItemHash = 0;  // names a special appearance; 0 for none
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mInitialState = ZOMBIESTATE_NONE;
    uint64_t mAppearanceMask = 0;
    uint8_t mCharAmount = 0;
    uint32_t mFlags = 0;
    // A zombified survivor's model name: the zombie is drawn from a survivor slot of the renderer (sets
    // 32 to 35), which the creation takes; null for an ordinary zombie.
    const char* mSurvivorModel = nullptr;
};

// The population planner: it chooses the pool configuration of a level and keeps a ring of the last
// 50 zombie counts. The population planning of the zombies answers the configuration; until then every
// level shares its zombies between user players 0 and 1 and the shared pool.
class cZombiePopulationPlanner {
public:
    static constexpr int32_t NUM_STATISTICS = 50;
    // The pools of a population plan: its count shared by its five weights.
    tZombiePoolConfig ChooseConfig(const tZombieBudget& plan) const;
    // The frame's entry: the squared change of the locally owned updating count since the last one.
    void AddLocalCountStatistic(int32_t localCount);
    void ResetStatistics();

private:
    int32_t mRing[NUM_STATISTICS] = {};
    int32_t mNext = 0;
    int32_t mLastCount = 0;
};

// The global zombie tuning values: every level's tuning definition starts from them.
struct tZombieTuningValues {
    static constexpr int32_t NUM_CHASE_ZONES = 4;
    float mWanderingZombies = 0.1f;
    int32_t mMaxAttractorsForSurvivor = 15;
    int32_t mAllowableChasingZombies[NUM_CHASE_ZONES] = {6, 3, 1, 1};
    // Four values of the zones that no definition sets.
    float mZoneValues[NUM_CHASE_ZONES] = {10.0f, 25.0f, 45.0f, 60.0f};
    // What the minigames set for their run and give back after it.
    static constexpr int32_t NUM_BODY_TYPES = 32;
    float mZombieRadius = 0.3f;
    float mGetUpDistance = 1.0f;
    bool mDeadBodySwitch = false;
    // Body types whose impacts count half (the elkhorn's scales).
    uint8_t mHalfImpactTypes[NUM_BODY_TYPES] = {};
};
inline tZombieTuningValues gZombieTuningValues;

// An enemy tag record: the tag of a mercenary or the looter (0 for other body types), its zombie and
// where it stood when tagged.
struct tZombieEnemyTag {
    int32_t mTag = -1;
    int32_t mZombieIndex = -1;
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// A pair of animation instance and target the second job pass evaluates: a zombie's animation slot.
struct tZombieAnimationPair {
    cZombieInfo* mZombie = nullptr;
    int32_t mSlot = 0;
};

class cJobManager;
struct tJobTaskData;

// The most zombies fully updated, and drawn as full models, in a frame.
inline constexpr int32_t gMaxUpdatingZombies = 150;
// The most zombies rendered as models a frame: the zombie renderer writes the sum of its detail levels'
// caps (500 at most) each main pass; the selection's rendering budget reads it.
inline int32_t gMaxRenderingZombies = 500;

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
    // The clip records of the bodies that play clips (cut bodies), 80 of them.
    cClipInfoManager* GetClipInfoManager() const { return mClipInfos; }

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

    void SetRenderBudget(const tZombieBudget& budget) { mRenderBudget = budget; }
    bool GetBudgetFlag() const { return mBudgetFlag; }
    int32_t GetConfiguredZombieCount() const { return mConfiguredZombieCount; }

    // The body types 0 to 35 of the zombie tables, and whether each one's assets are loaded.
    static constexpr int32_t NUM_BODY_TYPES = 36;
    bool IsBodyTypeLoaded(int32_t bodyType) const;
    void SetBodyTypeLoaded(int32_t bodyType, bool loaded) {
        if (bodyType >= 0 && bodyType < NUM_BODY_TYPES) mBodyTypeLoaded[bodyType] = loaded;
    }

    void Update(float dt);
    // A stopped minigame asks for it: the next frame step rebuilds the zombie lists from a fresh count.
    void RequestRefresh() { mRefreshPending = true; }
    bool IsRefreshPending() const { return mRefreshPending; }
    void PopulationStep(float dt);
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

    // ---- The level's array and its pools ----
    static constexpr int32_t MIN_ZOMBIES = 7610;
    // Snapshots and destroy requests carry 13-bit indices; 8191 names none.
    static constexpr int32_t MAX_ZOMBIES = 8191;
    static constexpr int32_t NUM_POOLS = tZombiePoolConfig::MAX_POOLS;
    static constexpr int32_t SHARED_POOL = 4;
    static constexpr int32_t ALL_POOLS = 5;
    static constexpr int32_t POOL_PARTITION_EXTRA = 300;
    static constexpr int32_t MAX_RENDERING_ZOMBIES = 500;
    // Level lifecycle: the load releases everything and lets the planner choose the configuration;
    // AllocateZombies partitions it; the unload releases everything again.
    void LoadLevel();
    void UnloadLevel();
    void ResetLevelState();
    void ReleaseAll();
    // The array (max(total, 7610), at most 8191) and its parallel arrays, and the pools' stacks filled
    // with the lowest index on top. False when the configuration is unusable.
    bool AllocateZombies(const tZombiePoolConfig& config);
    bool AllocateZombies();
    // The partition AllocateZombies would make of the configuration: the total it would take and each
    // pool's base and size; no pools (a count of 0) for a configuration it would refuse.
    tZombiePoolConfig PlanPools(const tZombiePoolConfig& requested) const;
    // The level's zombie renderer, made again for each level (the previous one goes): the sprite limit
    // (6500 in the minigame arena level or during minigame 5, else 650), the heap it is made in and the
    // low-sprite flag; it loads the forced sets (32 bytes, null: the level's), asynchronously when asked.
    void CreateRenderer(const uint8_t* forcedSets, bool asynchronous);
    void DestroyRenderer();
    // The level load's poll: true once the level's sets are resolved and the renderer has them all in.
    bool LoadWantedSets();
    bool GetLowSprites() const { return mLowSprites; }
    bool HasRenderer() const { return mHasRenderer; }
    int32_t GetMaxSpriteZombies() const { return mMaxSpriteZombies; }
    int32_t GetRendererHeap() const { return mRendererHeap; }
    // The level start: nothing of the array moves; the zombies created this frame start over.
    void CompleteLevelStart();
    // The seed both peers share for the level's random choices about zombies: the AI manager's
    // zombie seed, 0 without one.
    uint32_t GetLevelSeed() const;
    // Whether the level's zombie sets are loaded: from the level load until everything is released.
    bool IsZombieSetLoaded() const { return mZombieSetsLoaded; }
    // The level's edge detector, which every zombie's ledge probe casts through: made in the physics
    // world as the level loads and released as it unloads; null outside a level.
    cZombieAabbPhantom* GetAabbPhantom() const { return mAabbPhantom; }

    // ---- Creation and freeing ----
    // The zombie the request creates from its pool, or null: a set above 35, an unloaded set, a pool
    // outside 0 to 4, without a stack or empty are refused.
    cZombieInfo* CreateZombie(const tZombieCreateRequest& request);
    // A creation event as a request: the creating player's pool (the shared pool for none), the body
    // type as the set, the look and position it carries.
    cZombieInfo* CreateZombie(const cCreateZombieBroadcastEvent& request);
    static tZombieCreateRequest RequestOf(const cCreateZombieBroadcastEvent& event);
    int32_t GetCreateRequestCount() const { return mCreateRequests; }
    // The debug override of the set: 0 none, 33 a random loaded set, v any other value set v - 1.
    void SetZombieSetOverride(int32_t value) { mZombieSetOverride = value; }
    // The variation of the next zombie of the pool (a pool above 3: the local one) and set: in a
    // connected game stream 1 is first seeded from the top of the pool's stack, the level seed and
    // the set, so both peers draw alike.
    int32_t PickVariation(int32_t pool, int32_t set);
    // A creation with the variation picked for its pool and set.
    cZombieInfo* CreateRandomizedZombie(const tZombieCreateRequest& request);
    // Back onto the pool that holds it, with both checksums moved; a freed zombie changes nothing.
    void FreeZombie(int32_t index);
    // Pushes the index onto the pool (push checksum +index); refused outside the array, above pool 4,
    // without a stack or onto a full stack.
    void ReleaseZombie(int32_t pool, int32_t index);
    // Pops every entry of the pool; its push checksum starts over.
    void EmptyPool(int32_t pool);

    // ---- Destroy requests ----
    // Kinds: 1 and 0 destroy (acknowledged), 2 destroy in a radius (only the shared or local pool),
    // 3 destroy quietly, 4 wait for the release handshake.
    void RequestDestroyZombie(int32_t index, int32_t kind);
    void DestroyZombiesInRadius(const COORD3& centre, float radius, bool includeEnemies);
    // A mission's removal, on the host or offline only: as DestroyZombiesInRadius, with the dead left
    // where they lie.
    void RemoveZombiesInRadius(const COORD3& centre, float radius, bool includeEnemies);
    // The missions' spawn percentage: a crate's zombie gets creation flag 2 unless a draw of 0 to 99
    // exceeds it; cleared as each level loads and by a mission's command.
    int32_t GetMissionSpawnPercentage() const { return mMissionSpawnPercentage; }
    void AddMissionSpawnPercentage(int32_t points);
    void ClearMissionSpawnPercentage() { mMissionSpawnPercentage = 0; }
    // The zombies in use with health above zero strictly within the radius of the point (in three
    // dimensions).
    int32_t CountLivingZombiesNear(const COORD3& centre, float radius) const;
    void ProcessDestroyRequests();
    // Out of play now: not in use, not updating, not rendered; the authority nobody.
    void DestroyZombieNow(int32_t index);
    struct tDestroyRequest {
        uint16_t mIndex = 0;
        uint8_t mKind = 0;
        bool mDone = false;
    };
    int32_t GetDestroyRequestCount() const { return mNumDestroyRequests; }
    const tDestroyRequest* GetDestroyRequest(int32_t n) const {
        return n >= 0 && n < mNumDestroyRequests ? &mDestroyRequests[n] : nullptr;
    }

    // ---- Queries ----
    // Record i; null before allocation and outside the array.
    cZombieInfo* GetZombieInfo(int32_t index) const;
    // The one resolver of received indices: a 13-bit or 16-bit index names a zombie only below the
    // array's count with its record in use and not freed; 8191 and 0xFFFF name none.
    cZombieInfo* ResolveZombieIndex(int32_t index) const;
    tZombiePriorityCalcInfo* GetPriorityCalcInfo(int32_t index) const;
    tZombieDeadReckonInfo* GetDeadReckonInfo(int32_t index) const;
    tZombieCreationRecord* GetCreationRecord(int32_t index) const;
    int32_t GetZombieCapacity() const { return mZombies != nullptr ? mZombies->GetCount() : 0; }
    int32_t GetNumZombies() const { return mNumZombies; }
    int32_t GetTotalZombies() const { return mTotalZombies; }
    const tZombiePoolConfig& GetPoolConfig() const { return mPoolConfig; }
    int32_t GetNumAliveZombies();
    int32_t GetPoolOfZombie(int32_t index) const;
    int32_t GetPoolCount(int32_t pool) const;
    int32_t GetPoolFreeCount(int32_t pool) const;
    int32_t PeekPool(int32_t pool) const;
    uint32_t GetPoolChecksum(int32_t pool) const;
    uint32_t GetPoolPopChecksum(int32_t pool) const;
    float GetPoolFraction(int32_t pool) const;
    int32_t GetPoolCapacity(int32_t pool) const;
    int32_t CopyPoolStack(int32_t pool, uint16_t* out, int32_t capacity) const;
    // The in-use zombies of the pool in index order; writing stops at the capacity.
    int32_t GetZombiesOfPool(int32_t pool, int32_t* out, int32_t capacity) const;
    int32_t GetSavedZombieTotal() const;
    void CountZombiesByAuthority(int32_t* counts, int32_t length) const;
    void GetListCounts(int32_t* updating, int32_t* rendering, int32_t* sprites) const;
    // The rendering list of zombie indices.
    bool AddRenderingZombie(int32_t index);
    int32_t GetRenderingCount() const { return mNumRenderingZombies; }
    // Whether the clip-info manager has more than 3 (strict) or more than 1 free slots.
    static constexpr int32_t MAX_CLIP_ZOMBIES = 80;
    bool HasFreeClipSlots(bool strict) const { return MAX_CLIP_ZOMBIES - mNumClipZombies > (strict ? 3 : 1); }
    // One line per pool: its count, free count and both checksums.
    void TracePoolStatistics() const;
    // The time the creations have taken, added up.
    float GetSpawnSeconds() const { return mSpawnSeconds; }

    // The zombies that update this frame, in update order. The pools hand them in; until they exist
    // the list is filled by whoever makes zombies (the tests among them).
    static constexpr int32_t MAX_UPDATING_ZOMBIES = 256;
    int32_t GetUpdatingCount() const { return mUpdatingCount; }
    // The nearest living updating zombie within the near reach and the half angle of the search heading,
    // or within the far reach and the angle limit; null when none.
    cZombieInfo* FindZombieInCone(const COORD3& from, float heading, float nearReach, float halfAngle,
                                  float farReach, float angleLimit) const;
    cZombieInfo* GetUpdatingZombie(int32_t n) const { return n >= 0 && n < mUpdatingCount ? mUpdating[n] : nullptr; }
    // The grapple of a grabbed actor, offered each frame to the updating zombies in update order (the
    // mercenaries and the looter aside): an idle zombie that targets the actor may join as a secondary
    // grappler. None while the actor holds a zombie or a gas zombie grapples it. The number that joined.
    int32_t RecruitSecondaryGrapplers(cGameActor& actor);
    // False when the list is full or the zombie is none.
    bool AddUpdatingZombie(cZombieInfo* zombie);
    void ClearUpdatingZombies() { mUpdatingCount = 0; }
    // A zombie kind's group: the set item of its set, whose attack damage its blows deal (0 to 31 their
    // own, 32 to 35 set 0's); null otherwise.
    const cZombieClassItem* GetZombieGroup(int32_t kind) const { return GetZombieSetItem(kind); }
    // The bounds records, one for each of the 600 slots, made and initialised with the manager; null
    // outside them.
    tZombieBoundsInfo* GetBoundsInfo(int32_t slot) const {
        return mBoundsInfo != nullptr && slot >= 0 && slot < tZombieBoundsInfo::NUM_RECORDS ? &mBoundsInfo[slot]
                                                                                            : nullptr;
    }

    // ---- Zombie stepping and low-frequency checks (zombiestepping.cpp) ----
    // Eleven pools of updating zombies keyed to their states: each frame a few members of each pool
    // are picked, and only the picks run that pool's costly check. A zombie leaves the pools of the
    // state it leaves and joins those of the state it enters.
    static constexpr int32_t ZOMBIELOWFREQUENCYCHECK_COUNT = NUM_ZOMBIE_LOW_FREQUENCY_POOLS;
    static constexpr int32_t NUM_UPDATING_PLUS_EXTRA_ZOMBIES = gMaxUpdatingZombies + 100;
    static constexpr int32_t LOW_FREQUENCY_PICKS[ZOMBIELOWFREQUENCYCHECK_COUNT] = {1, 2, 3, 3, 1, 6, 3, 30, 10, 5, 1};
    static constexpr int32_t MAX_LOW_FREQUENCY_PICKS = 30;
    // Once per pool keyed to the state. The zombie's slot is kept in its update info, so a zombie
    // without one, one already in the pool, or a full pool is refused: its slot stays -1.
    void RegisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state);
    // Removes the zombie from each pool keyed to the state, moving the pool's last member into its slot;
    // a slot that does not hold this zombie is left alone, so no other zombie's entry is overwritten.
    void UnregisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state);
    // How many registrations of the state stand.
    int32_t GetLowFrequencyCount(int32_t state) const {
        return IsRealZombieState(state) ? mLowFrequencyCounts[state] : 0;
    }
    int32_t GetLowFrequencyPoolCount(int32_t pool) const;
    // Member n's zombie index; -1 outside the pool.
    int32_t GetLowFrequencyPoolMember(int32_t pool, int32_t n) const;
    // The frame's picks: with n members and k picks, pick j is member (frame + j * (n / k)) mod n. An
    // empty pool picks nobody.
    void ChooseLowFrequencyPicks(uint32_t frame);
    // Pick j's zombie index this frame; -1 for none.
    int32_t GetLowFrequencyPick(int32_t pool, int32_t j) const;
    // Whether the zombie index is among this frame's picks of the pool.
    bool IsLowFrequencyPick(int32_t pool, int32_t index) const;
    // Every pool emptied, and the slots of the updating zombies' update infos with them.
    void ClearLowFrequencyPools();

    // The enemy tag records of the mercenaries and the looter, from creation to release.
    static constexpr int32_t MAX_ENEMY_TAGS = 50;
    // Refused for none or when every record is taken. The tag rotates through its body type's list.
    bool RegisterEnemyTag(cZombieInfo* zombie);
    // False when the zombie holds no record.
    bool UnregisterEnemyTag(cZombieInfo* zombie);
    int32_t GetEnemyTagCount() const { return mNumEnemyTags; }
    const tZombieEnemyTag* GetEnemyTag(int32_t n) const {
        return n >= 0 && n < MAX_ENEMY_TAGS ? &mEnemyTags[n] : nullptr;
    }
    // The record of the zombie index; none when it has none.
    tZombieEnemyTag* FindEnemyTag(int32_t index);
    void ClearEnemyTags();

    // At most limit bodies stay in the clip-info manager: the rest start fading, the highest class
    // first, then the farthest from the level's reference points.
    static constexpr int32_t CLIP_BODY_LIMIT = 14;
    static constexpr int32_t MAX_CULLED_CLIP_ZOMBIES = 79;
    void CullClipZombies(int32_t limit);
    // The bodies the clip-info manager holds (at most 80): a slice hands its zombie in with its clip
    // record. A zombie removed gives its clip record back.
    bool AddClipZombie(cZombieInfo* zombie);
    void RemoveClipZombie(cZombieInfo* zombie);
    int32_t GetClipZombieCount() const { return mNumClipZombies; }
    // The level's reference points the cull measures from (the level's; tests give their own).
    void SetClipReferencePoints(const COORD3* points, int32_t count);
    // The zombies that were told to fade by the last cull.
    int32_t GetLastCulledCount() const { return mLastCulledCount; }
    int32_t GetLastCulled(int32_t n) const { return n >= 0 && n < mLastCulledCount ? mLastCulled[n] : -1; }

    // The frame's stepping of the updating zombies: main-thread steps around three job passes.
    void UpdateZombies(float dt);
    // Brings every pool's stack and both checksums into the order both peers share: the smallest index
    // on top, the pop checksum over the in-use zombies in ascending order.
    void ResortPools();

    // A resync's start: the pools re-sorted, every zombie the clip-info manager holds destroyed and
    // freed, only the zombies that truly update kept on the updating list, and the pools re-sorted
    // again.
    void ResetForResync();
    // Destruction (kind 2) asked of every in-use zombie of the shared pool, the requests processed twice.
    void DestroySharedPoolZombies();

    // The frame's counts.
    int32_t GetDeadUpdatingCount() const { return mDeadUpdatingCount; }
    int32_t GetLocalUpdatingCount() const { return mLocalUpdatingCount; }
    bool GetFadeStarted() const { return mFadeStarted; }
    void SetFadeStarted(bool started) { mFadeStarted = started; }
    int32_t GetWanderingCount() const { return mWanderingCount; }
    bool HasTooManyWanderers() const { return mTooManyWanderers; }
    // The job passes: on the game's job threads when their measured work is worth the hand-off, or every
    // pass on the main thread (the same steps in the same order; the benchmark and the threaded test
    // compare the two).
    void SetJobPassesOnMainThread(bool mainThread) { mJobPassesOnMainThread = mainThread; }
    // Every pass of eight items or more shared with a job thread whatever it gains, the job thread
    // joining the pose pass before the main thread claims (the threaded test's and the benchmark's
    // setting; the game shares only the passes worth it).
    void SetJobPassesAlwaysHandedOff(bool always) { mJobPassesAlwaysHandedOff = always; }
    // The frame number the picks rotate by; tests and the benchmark give their own (below 0: the render
    // object's frame counter).
    void SetPickFrame(int64_t frame) { mPickFrame = frame; }
    // What the last frame ran: the passes shared with the job thread and those that ran on the main
    // thread alone (not worth sharing, no job record was free or the job threads do not run), and the
    // passes shared since the level started.
    int32_t GetLastThreadedPasses() const { return mLastThreadedPasses; }
    int32_t GetLastMainThreadPasses() const { return mLastMainThreadPasses; }
    // The items of the last frame's passes that job threads ran.
    int32_t GetLastJobThreadItems() const { return mLastJobThreadItems; }
    // The measured main-thread seconds an item of each job pass took when it ran there alone, following
    // the last such frames (0 before one has): what decides whether the passes are worth sharing.
    double GetPassSecondsPerItem(int32_t kind) const { return kind >= 0 && kind < NUM_JOB_PASSES ? mPassSecondsPerItem[kind] : 0.0; }
    static constexpr int32_t NUM_JOB_PASSES = 3;
    // A job pass of the frame: its items, claimed a few at a time by the main thread and by each job
    // thread of the frame's crew. Each pass has its own record, so a job thread that comes late to a
    // pass the main thread has finished finds no item left and touches nothing the next pass uses.
    struct tZombiePass {
        int32_t mKind = 0;
        void (*mFunction)(const tJobTaskData* data) = nullptr;
        uintptr_t mData = 0;
        int32_t mCount = 0;
        // The items not claimed yet: the first in the low half, the end in the high half.
        std::atomic<uint64_t> mRange{0};
        std::atomic<int64_t> mBusyNanoseconds{0};
        // Opened to the crew: the job threads that joined it, and those whose claims have ended.
        bool mOpenedToCrew = false;
        std::atomic<int32_t> mEntered{0};
        std::atomic<int32_t> mDone{0};
        // Items the job threads ran (the rest ran on the main thread).
        std::atomic<int32_t> mJobThreadItems{0};
        // Claims items (from the front, or from the back) until none are left; returns how many this
        // call ran.
        int32_t RunClaims(bool fromBack = false);
    };
    // The frame's one hand-off: a task on each job thread that joins every pass opened to it in turn,
    // polling briefly between passes, so later passes cost no wake.
    struct tZombieCrew {
        tZombiePass* mPasses = nullptr;
        std::atomic<int32_t> mOpenKind{-1};  // the latest pass opened to the crew
        std::atomic<bool> mClosed{false};
        std::atomic<int32_t> mLeft{0};  // pieces that have ended (or never waited, run on the caller)
        cJobManager* mManager = nullptr;
        int32_t mPieces = 0;
        int32_t mJob = -1;
        int32_t mHandle = -1;
        int32_t mMainProcessor = -1;  // where the main thread ran when it formed the crew
        bool mStays = false;          // it takes part in every pass: it leaves only when closed
    };
    // ---- end of zombie stepping and low-frequency checks ----

    cZombiePropRegistry& GetPropRegistry() { return mPropRegistry; }

    // ---- Update and render selection (zombieselection.cpp) ----
    static constexpr int32_t MAX_SPRITE_ZOMBIES = 6500;
    static constexpr int32_t MAX_ZOMBIE_PROXIES = 400;
    static constexpr float FAR_VIEW_DISTANCE = 200.0f;
    static constexpr float NEAR_UPDATE_DISTANCE = 10.0f;
    static constexpr float FAR_DISTANCE = 100.0f;
    static constexpr float NO_THRESHOLD = 1e20f;
    static constexpr float FORCED_PRIORITY = 1.0f;
    static constexpr float DESTROY_BELOW_Y = -40.0f;
    // What the selection reads of the world in a frame: the scene's own (GatherSelectionInputs), or
    // a test's.
    struct tSelectionInputs {
        static constexpr int32_t MAX_PLAYERS = 4;
        COORD3 mLocal{0.0f, 0.0f, 0.0f};  // the camera's eye on the main-menu level
        COORD3 mPlayers[MAX_PLAYERS] = {};
        bool mHasPlayer[MAX_PLAYERS] = {};
        // Distances are the least over the players present.
        bool mAllPlayersCount = false;
        bool mOnlineCoop = false;
        COORD3 mOtherPlayer{0.0f, 0.0f, 0.0f};
        bool mHasFocus = false;
        COORD3 mFocus{0.0f, 0.0f, 0.0f};
        COORD3 mEye{0.0f, 0.0f, 0.0f};
        COORD3 mDirection{0.0f, 0.0f, 1.0f};
        COORD3 mUp{0.0f, 1.0f, 0.0f};
        float mFieldOfView = 45.0f;  // vertical, degrees
        float mAspect = 1.3333334f;
        float mNear = 0.1f;
        float mFar = 1000.0f;
        // The weapon manager's aim is active with an aiming weapon of kind 4.
        bool mAimingKind4 = false;
        bool mCinematicRunning = false;
        bool mDebugCamera = false;
        bool mNoOcclusion = false;
        // The level's volumes that hide what they hold (the first limit of them are tried).
        const tZombieVolume* mOccluders = nullptr;
        int32_t mNumOccluders = 0;
        uint32_t mOccluderMask = 0;
        // A running mission's "MaxNumUpdatingZombies"; -1 while none adjusts the tuning.
        int32_t mMissionMaxUpdating = -1;
        // The setting, the minigame arena level or minigame 5 switch the mission's number off.
        bool mMissionOverrideDisabled = false;
        bool mRenderStats = false;
    };
    void GatherSelectionInputs(tSelectionInputs& inputs) const;
    // A test's world in place of the scene's; none gathers the scene's again.
    void SetSelectionInputs(const tSelectionInputs* inputs) { mSelectionInputs = inputs; }
    // The frame's lists from the scene's world (or the test's), and from the given one.
    void BuildZombieUpdateList();
    void BuildZombieUpdateList(const tSelectionInputs& inputs);
    // The updating budget of a frame with that many forced zombies.
    int32_t ChooseUpdateBudget(const tSelectionInputs& inputs, int32_t forced) const;
    // Hands the rendering list to the render pass, once per rendered frame, with the frame's views.
    void Render(cRenderView* const* views, int32_t viewCount);
    // The scene's views that exist.
    int32_t CollectRenderViews(cRenderView** views, int32_t capacity) const;
    // The level's zombie renderer, the render pass's draw side from CreateRenderer until the arrays
    // are released.
    cZombieRenderer* GetRenderer() const { return mRenderer; }
    // Counts the renderers made: a new one may take the freed address of the one before it.
    uint32_t GetRendererGeneration() const { return mRendererGeneration; }
    int32_t GetRenderingZombie(int32_t n) const { return n >= 0 && n < mNumRenderingZombies ? mRendering[n] : -1; }
    // The in-view byte of the rendering zombie's candidate.
    bool IsRenderingZombieInView(int32_t n) const { return n >= 0 && n < mNumRenderingZombies && mRenderingInView[n] != 0; }
    int32_t GetSpriteCount() const { return mNumSpriteZombies; }
    int32_t GetSpriteZombie(int32_t n) const { return n >= 0 && n < mNumSpriteZombies ? mSprites[n] : -1; }
    struct tZombieUpdateCandidate {
        uint16_t mZombieIndex = 0;
        uint8_t mInView = 0;
        float mPriority = 0.0f;
    };
    int32_t GetCandidateCount() const { return mNumCandidates; }
    const tZombieUpdateCandidate* GetCandidate(int32_t n) const {
        return n >= 0 && n < mNumCandidates ? &mCandidates[n] : nullptr;
    }
    // The last frame's thresholds, budget, forced count and zombies that were no candidate.
    float GetUpdateThreshold() const { return mUpdateThreshold; }
    float GetSpriteThreshold() const { return mSpriteThreshold; }
    int32_t GetUpdateBudget() const { return mUpdateBudget; }
    int32_t GetForcedCount() const { return mForcedCount; }
    int32_t GetNotCandidateCount() const { return mNotCandidateCount; }
    // The spheres mission conditions count zombies in: one is counted a frame, in turn. The caller
    // keeps the sphere alive while it is registered.
    struct tZombieCountSphere {
        COORD3 mCentre{0.0f, 0.0f, 0.0f};
        float mRadiusSq = 0.0f;
        int32_t mCount = 0;
        tZombieCountSphere* mNext = nullptr;
    };
    void RegisterCountSphere(tZombieCountSphere* sphere);
    void UnregisterCountSphere(tZombieCountSphere* sphere);
    // ---- end of update and render selection ----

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
    // The share of updating zombies that may wander: the mission tuning's, else the level tuning's, else
    // 0.1.
    float GetWanderingZombies() const;
    // Empties the set table, the special behaviours and the tuning.
    void ClearZombieSets();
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

    // ---- Per-frame update and pooled resources (zombieresources.cpp) ----
    // The update infos and animation records the zombies borrow, built with the manager so that no
    // frame allocates.
    static constexpr int32_t NUM_UPDATE_INFOS = 250;
    static constexpr int32_t NUM_ANIM_INFOS = 600;
    // Null when the pool is empty.
    tZombieUpdateInfo* TakeUpdateInfo();
    tZombieAnimInfo* TakeAnimInfo();
    // Refused for a record that is not the pool's.
    bool GiveBackUpdateInfo(tZombieUpdateInfo* info);
    bool GiveBackAnimInfo(tZombieAnimInfo* info);
    int32_t GetFreeUpdateInfos() const { return mUpdateInfoStack.GetCount(); }
    int32_t GetFreeAnimInfos() const { return mAnimInfoStack.GetCount(); }
    // The fade's time step this frame. The zombie stepping makes it larger while the clip-info
    // manager is more than half full; until then it is the frame time.
    float GetClipTimeFactor() const { return mClipTimeFactor; }
    // Fade results 1 and 2 of this frame's updates: zombies with a render model, zombies fading.
    void CountFadeResult(int32_t result);
    // The handlers the zombies' state machine runs (the game's tables unless a test gives its own).
    const tZombieStateHandlers& GetStateHandlers() const;
    void SetStateHandlers(const tZombieStateHandlers* handlers) { mStateHandlers = handlers; }
    // Every entry point of the per-frame update that a later subsystem fills in is handed here.
    using tZombieStepObserver = void (*)(void* context, int32_t step, const cZombieInfo* zombie, float value);
    void SetStepObserver(tZombieStepObserver observer, void* context) {
        mStepObserver = observer;
        mStepObserverContext = context;
    }
    void NoteZombieStep(int32_t step, const cZombieInfo* zombie, float value = 0.0f) const {
        if (mStepObserver != nullptr) mStepObserver(mStepObserverContext, step, zombie, value);
    }
    // The line, when a frame has run since the last one; the counts start over.
    void LogUpdateSummary();
    // ---- end of the per-frame update and pooled resources ----

    // ---- Zombie bodies and animation ----
    // The banks the zombies' animations come from: the asset manager's unless a test gives its own.
    const cAnimBankManager* GetAnimBanks() const;
    void SetAnimBanks(const cAnimBankManager* banks) { mAnimBanks = banks; }
    static constexpr int32_t MAX_POSE_JOBS = MAX_UPDATING_ZOMBIES;
    // The pose jobs of the last frame's animation passes.
    int32_t GetLastPoseJobCount() const { return mPoseJobCount; }
    bool IsNetworkGame() const;
    // ---- end of zombie bodies and animation ----

    // ---- Zombie network ownership and dead reckoning (zombienetwork.cpp) ----
    static constexpr float AUTHORITY_SECONDS = 3.0f;
    static constexpr float SHARED_POOL_AUTHORITY_SECONDS = 1e20f;
    static constexpr float MAX_BACKOFF_SECONDS = 5.0f;
    static constexpr int32_t BACKOFF_STREAM = 3;
    static constexpr int32_t SEND_INTERVAL_FRAMES = 15;
    // The network half of the frame: ownership, then sending. The game state manager's co-op host
    // step runs it alone as a previous game is loaded.
    void UpdateNetworkZombies(float dt);
    // A received snapshot of zombie index from the peer the session knows as senderUser, cached for
    // the next ownership step. A snapshot that names another sender is dropped (logged, false); with
    // no zombies allocated it is stale and answers true; an index out of range answers false.
    bool CacheZombieDeadReckonInfoFromNetwork(int32_t index, const tZombieDeadReckonSnapshot& buffer, int32_t senderUser);
    // The user's zombies lose their lock and go to nobody in a connected game, else to the local user.
    void ResetAuthorityOfUser(int32_t user);
    // Users whose player is gone or leaving give their zombies up and leave the zombies' targets.
    void OnUsersChanged();
    void RemovePlayerFromTargets(const cGameActor* player);
    // Authority over the zombie to the user (SetNetAuthority); a hand-over ends a blend in progress.
    void SetZombieAuthority(cZombieInfo& zombie, int32_t user);
    // "U1" to "U4" for users 0 to 3, "UN" otherwise; 'N', 'P', 'I' for kinds 0 to 2, '*' otherwise.
    static const char* NetUserName(int32_t user);
    static char NetOwnershipLetter(int32_t kind);
    // ---- end of zombie network ownership and dead reckoning ----

    // ---- Targets, probes and the debug drawing (zombieprobesteps.cpp) ----
    // The zombies' box probes and ledge queries cast in the level's one phantom (GetAabbPhantom),
    // moved to each zombie before its probes; made here when the level's load found no physics world.
    void PlaceProbePhantom(const cZombieInfo& zombie);
    // The zombie debug drawing of the updating zombies, while one of its settings is on; how many
    // zombies it has drawn.
    void DrawZombieDebug();
    int32_t GetDebugDrawCount() const { return mDebugDrawCount; }
    // How many ledge probes of the zombies the level's edge detector has answered.
    void CountLedgeProbe() { ++mLedgeProbeCount; }
    int32_t GetLedgeProbeCount() const { return mLedgeProbeCount; }
    // ---- end of targets, probes and the debug drawing ----

private:
    tZombieBoundsInfo* mBoundsInfo = nullptr;
    int32_t mDebugDrawCount = 0;
    int32_t mLedgeProbeCount = 0;
    // The job passes of the frame, one in flight at a time, and the crew of job threads they share.
    void StartZombiePass(int32_t kind, void (*function)(const tJobTaskData* data), int32_t count, uintptr_t data);
    void FinishZombiePass();
    void NotePassCost(const tZombiePass& pass);
    void ChooseZombieCrew(int32_t kind, int32_t count);
    bool FormZombieCrew();
    void RetireZombieCrew();
    void EndZombieFrameCrew();
    static void NoteCost(double& cost, double measured);
    // ---- per-frame update and pooled resources: state ----
    void CreateResourcePools();
    void DestroyResourcePools();
    void ResetResourcePools();
    tZombieUpdateInfo* mUpdateInfos = nullptr;
    tZombieUpdateInfo** mUpdateInfoSlots = nullptr;
    tZombieStack<tZombieUpdateInfo> mUpdateInfoStack;
    tZombieAnimInfo* mAnimInfos = nullptr;
    tZombieAnimInfo** mAnimInfoSlots = nullptr;
    tZombieStack<tZombieAnimInfo> mAnimInfoStack;
    float mClipTimeFactor = 0.0f;
    int32_t mModelZombieCount = 0;
    int32_t mFadingZombieCount = 0;
    const tZombieStateHandlers* mStateHandlers = nullptr;
    tZombieStepObserver mStepObserver = nullptr;
    void* mStepObserverContext = nullptr;
    // The frame's updating zombies as the steps run over them, and those whose pose is rebuilt.
    cZombieInfo* mFrameZombies[MAX_UPDATING_ZOMBIES] = {};
    cZombieInfo* mAnimatedZombies[MAX_UPDATING_ZOMBIES] = {};
    tZombiePoseJob mPoseJobs[MAX_POSE_JOBS];
    int32_t mPoseJobCount = 0;
    int32_t mPosesBuilt = 0;
    int32_t mMostBodies = 0;
    const cAnimBankManager* mAnimBanks = nullptr;
    int32_t mUpdateFrames = 0;
    int32_t mMostUpdating = 0;
    // The most zombies a frame's selection made rendering and sprites, for the summary.
    int32_t mMostRendering = 0;
    int32_t mMostSprites = 0;
    int32_t mUpdatingWithoutInfo = 0;
    // ---- end of their state ----

    // ---- update and render selection: state ----
    void ApplyZombieUpdateList();
    // A zombie that is no candidate or is dropped stops updating and rendering.
    void DropFromSelection(cZombieInfo& zombie);
    // The pose a rendered zombie that does not update shows: its animation set's pre-posed idle while
    // alive, the default pose of its pose kind when dead.
    void GivePrePosedPose(cZombieInfo& zombie);
    const tSelectionInputs* mSelectionInputs = nullptr;
    tZombieUpdateCandidate* mCandidates = nullptr;
    int32_t mNumCandidates = 0;
    int32_t mForcedCount = 0;
    int32_t mNotCandidateCount = 0;
    int32_t mUpdateBudget = 0;
    float mUpdateThreshold = NO_THRESHOLD;
    float mSpriteThreshold = NO_THRESHOLD;
    uint8_t mRenderingInView[MAX_RENDERING_ZOMBIES] = {};
    uint16_t mSprites[MAX_SPRITE_ZOMBIES] = {};
    uint16_t mProxies[MAX_ZOMBIE_PROXIES] = {};
    int32_t mNumProxies = 0;
    int32_t mSpritesDrawnLastFrame = 0;
    tZombieCountSphere* mCountSpheres = nullptr;
    tZombieCountSphere* mCountCursor = nullptr;
    // The zombies collected in the apply walk, started after it.
    int32_t mStartUpdating[MAX_UPDATING_ZOMBIES] = {};
    int32_t mNumStartUpdating = 0;
    int32_t mStartRendering[MAX_RENDERING_ZOMBIES] = {};
    int32_t mNumStartRendering = 0;
    int32_t mRenderFrame = 0;
    cZombieRenderer* mRenderer = nullptr;
    // ---- end of their state ----

    // ---- zombie sets, tuning, idles and spawn placer: state ----
    cProtoAssetFactory* ZombieItems() const;
    cZombieClassItem* mZombieSets[NUM_ZOMBIE_SETS] = {};
    int32_t mNumZombieSets = 0;
    cZombieBehaviourItem* mGasZombieBehaviour = nullptr;
    cZombieBehaviourItem* mQueenInfectedBehaviour = nullptr;
    const cZombieLevelTuningItem* mLevelTuning = nullptr;
    const cAssetFactoryObject* mMissionTuning = nullptr;
    int32_t mMissionSpawnPercentage = 0;
    tPrePosedIdleAnimations* mPrePosedIdleAnimations = nullptr;
    tZombieIdleSources mIdleSources{FindZombieIdleAnimation, nullptr};
    cZombieSpawnPlacer mSpawnPlacer;
    // ---- end of their state ----

    void ResetManagers(bool setEntryModes);
    cZombiePropRegistry mPropRegistry;

    cZombieInfo* mUpdating[MAX_UPDATING_ZOMBIES] = {};
    int32_t mUpdatingCount = 0;
    bool mBodyTypeLoaded[NUM_BODY_TYPES] = {};
    int32_t mCreateRequests = 0;
    // The level's array and pools.
    bool PushIndex(int32_t pool, int32_t index);
    int32_t PopIndex(int32_t pool);
    static uint32_t ChecksumStep(uint32_t crc, int32_t signedIndex);
    bool IsLocalPool(int32_t pool) const;
    int32_t LocalPool() const;
    void DestroyZombiesNear(const COORD3& centre, float radius, bool includeEnemies, bool spareDead);
    void StopRendering(cZombieInfo& zombie);
    void StopUpdating(cZombieInfo& zombie);
    void ReleaseZombieResources(cZombieInfo& zombie);
    void CacheNumAliveZombies();
    // The network steps of the frame; zombie network ownership answers them.
    void UpdateNetworkOwnership(float dt);
    void SendDeadReckoning();
    // The array, its parallel arrays, the stacks and the lists; the sets and idles stay.
    void ReleaseArrays();
    int32_t VariationCount(int32_t set) const;
    void AssignAnimationSet(cZombieInfo& zombie, const tZombieCreateRequest& request, int32_t set);
    cZombieRecordArray* mZombies = nullptr;
    tZombieCreationRecord* mCreationRecords = nullptr;
    tZombieIndexStack mZombiePoolIndexStack[NUM_POOLS];
    uint32_t mPoolPushChecksum[NUM_POOLS] = {};
    uint32_t mPoolPopChecksum[NUM_POOLS] = {};
    int32_t mNumZombies = 0;
    tZombiePoolConfig mPoolConfig;
    int32_t mTotalZombies = 0;
    // Taken once at construction: the setting replaces the total instead of 300 being added.
    bool mUsesPopulationLimit = false;
    int32_t mPopulationLimit = 0;
    tDestroyRequest* mDestroyRequests = nullptr;
    int32_t mNumDestroyRequests = 0;
    bool mFlushDestroyBroadcasts = false;
    int32_t mRendering[MAX_RENDERING_ZOMBIES] = {};
    int32_t mNumRenderingZombies = 0;
    int32_t mNumSpriteZombies = 0;
    bool mAliveCountValid = false;
    bool mRefreshPending = false;
    int32_t mAliveCount = 0;
    int32_t mZombieSetOverride = 0;
    bool mHasRenderer = false;
    uint32_t mRendererGeneration = 0;
    bool mZombieSetsLoaded = false;
    cZombieAabbPhantom* mAabbPhantom = nullptr;
    int32_t mMaxSpriteZombies = 650;
    int32_t mRendererHeap = 0;
    bool mLowSprites = true;
    float mNearUpdateDistance = 10.0f;
    cZombiePopulationPlanner mPlanner;
    float mSpawnSeconds = 0.0f;
    bool mHasZombieTable = false;
    cScene* mScene = nullptr;
    cZombieAssetAnimManager* mAnimManager = nullptr;
    cZombieAssetPhysicsManager* mPhysicsManager = nullptr;
    cZombieAssetRenderManager* mRenderManager = nullptr;
    cZombieStateRecorder* mStateRecorder = nullptr;
    cClipInfoManager* mClipInfos = nullptr;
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
    // ---- zombie stepping and low-frequency checks: state ----
    void RemoveFromLowFrequencyPool(cZombieInfo& zombie, int32_t pool);
    int32_t mRegisteredZombiePool[ZOMBIELOWFREQUENCYCHECK_COUNT][NUM_UPDATING_PLUS_EXTRA_ZOMBIES] = {};
    int32_t mNumRegisteredZombie[ZOMBIELOWFREQUENCYCHECK_COUNT] = {};
    int32_t mLowFrequencyPicks[ZOMBIELOWFREQUENCYCHECK_COUNT][MAX_LOW_FREQUENCY_PICKS] = {};
    tZombieEnemyTag mEnemyTags[MAX_ENEMY_TAGS];
    int32_t mNumEnemyTags = 0;
    int32_t mEnemyTagTurn = 0;
    int32_t mEnemyTagTurn24 = 0;
    cZombieInfo* mClipZombies[MAX_CLIP_ZOMBIES] = {};
    int32_t mNumClipZombies = 0;
    const COORD3* mClipReferencePoints = nullptr;
    int32_t mNumClipReferencePoints = -1;
    int32_t mLastCulled[MAX_CULLED_CLIP_ZOMBIES] = {};
    int32_t mLastCulledCount = 0;
    int32_t mDeadUpdatingCount = 0;
    int32_t mLocalUpdatingCount = 0;
    bool mFadeStarted = false;
    int32_t mWanderingCount = 0;
    bool mTooManyWanderers = false;
    bool mJobPassesOnMainThread = false;
    bool mJobPassesAlwaysHandedOff = false;
    int64_t mPickFrame = -1;
    int32_t mLastThreadedPasses = 0;
    int32_t mLastMainThreadPasses = 0;
    int32_t mThreadedPassTotal = 0;
    int32_t mMainThreadPassTotal = 0;
    tZombiePass mPasses[NUM_JOB_PASSES];
    int32_t mCurrentPass = -1;
    tZombieCrew mCrew;
    bool mCrewChosen = false;  // the frame has decided on its crew
    int32_t mLastJobThreadItems = 0;
    double mPassSecondsPerItem[NUM_JOB_PASSES] = {};
    int32_t mLastPassItems[NUM_JOB_PASSES] = {};
    // What this frame's crew and its passes have cost the main thread so far, and what those passes
    // would have cost it alone; the measured gain of a crew a frame, and the frames since the last probe.
    double mCrewFrameSeconds = 0.0;
    double mCrewInlineSeconds = 0.0;
    double mCrewGain = 0.0;
    bool mCrewGainMeasured = false;
    int32_t mCrewProbeFrames = 0;
    // The measured time from the frame's start to its first pass (below 0: not measured), and when
    // this frame's first pass came.
    double mCrewLead = -1.0;
    double mFirstPassAt = -1.0;
    int32_t mMarkedCount = 0;
    int32_t mAnimationPairCount = 0;
    static constexpr int32_t MAX_ANIMATION_PAIRS = MAX_UPDATING_ZOMBIES * tZombieAnimInfo::NUM_SLOTS;
    tZombieAnimationPair mAnimationPairs[MAX_ANIMATION_PAIRS];
    // ---- end of their state ----
};
