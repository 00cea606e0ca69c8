// The zombie manager: the level's array and pools, creation, freeing and destroy requests, the
// frame's order and the queries.
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/clipinfomanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/shaderconstantvariationmap.h"
#include "source/common/render/zombierenderer.h"

namespace {

// Keeps a level's zombies in one record array and hands out its indices from per-player and shared
// pools. PlanPools cuts the array into index ranges, AllocateZombies fills a stack of free indices
// per range, CreateZombie pops one and FreeZombie pushes it back. Destruction is queued by
// RequestDestroyZombie and carried out at the start of the next Update, before the update list is
// built. Push and pop checksums follow each pool's traffic. Records stay in place until
// ReleaseArrays, so loops over the array have to skip those that are free.
constexpr int32_t LAST_SET = 35;
constexpr int32_t ZOMBIE_SKELETON_ROW = 1;

// The skeleton the zombies pose on: the full body of the asset manager's skeleton row "zombie*", which
// it loads at start; none without the asset manager or the row's files.
const cModel* ZombieSkeleton() {
    cAssetManager* assets = cAssetManager::Instance();
    // Models lie in rows of NUM_SKELETON_PARTS, so the zombie row 1 starts one full row after
    // FIRST_SKELETON_MODEL, and the part number picks the model inside it.
    return assets != nullptr ? assets->GetSharedModel(cAssetManager::FIRST_SKELETON_MODEL +
                                                      cAssetManager::NUM_SKELETON_PARTS * ZOMBIE_SKELETON_ROW +
                                                      cAssetManager::PART_FULL_BODY)
                             : nullptr;
}
constexpr int32_t NUM_NAMED_SETS = 32;
// A request with a special item hash gets this set and the part mask below, whatever set and mask
// it asked for.
constexpr int32_t SPECIAL_APPEARANCE_SET = 2;
constexpr uint64_t SPECIAL_APPEARANCE_MASK = 0x4000;
// ProcessDestroyRequests treats three of these kinds specially: the acknowledged kind can narrow
// who is told, the quiet kind tells nobody, and the handshake kind waits for its release state.
// The radius kind matters earlier, when RequestDestroyZombie decides whether to queue at all.
constexpr int32_t DESTROY_KIND_ACKNOWLEDGED = 1;
constexpr int32_t DESTROY_KIND_RADIUS = 2;
constexpr int32_t DESTROY_KIND_QUIET = 3;
constexpr int32_t DESTROY_KIND_HANDSHAKE = 4;
constexpr int32_t MAX_DESTROY_KIND = 7;
constexpr int32_t RELEASE_STATE_DONE = 4;
constexpr int32_t DESTROY_ACTION_OTHERS = 0;
constexpr int32_t DESTROY_ACTION_ALL = 1;
constexpr int32_t DESTROY_ACTION_NOW = 2;
constexpr int32_t MINIGAME_ARENA_LEVEL_KIND = 4;
constexpr int32_t MINIGAME_HORDE = 5;
constexpr int32_t MAX_SPRITES_ARENA = 6500;
constexpr int32_t MAX_SPRITES = 650;
// Bodies 22 to 26 get an enemy tag when created, lose it when their resources are released, and
// can be left out of radius destruction.
constexpr int32_t FIRST_ENEMY_BODY = 22;
constexpr int32_t LAST_ENEMY_BODY = 26;

bool IsEnemyBody(int32_t bodyType) { return bodyType >= FIRST_ENEMY_BODY && bodyType <= LAST_ENEMY_BODY; }

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

// ---- The population planner ----

tZombiePoolConfig cZombiePopulationPlanner::ChooseConfig(const tZombieBudget& plan) const {
    tZombiePoolConfig config;
    // A negative count becomes 0. The weights are copied as they come; PlanPools later bounds them
    // and works out bases and sizes.
    config.mTotal = plan.mCount > 0 ? plan.mCount : 0;
    config.mPoolCount = tZombiePoolConfig::MAX_POOLS;
    for (int32_t pool = 0; pool < tZombiePoolConfig::MAX_POOLS; ++pool) config.mFraction[pool] = plan.mWeights[pool];
    return config;
}

void cZombiePopulationPlanner::AddLocalCountStatistic(int32_t localCount) {
    // The ring keeps squared changes, so growth and shrinkage count alike: going from 10 to 13 or
    // from 13 to 10 stores 9 either way.
    const int32_t change = localCount - mLastCount;
    if (mNext >= 0 && mNext < NUM_STATISTICS) {
        mRing[mNext] = change * change;
        // After the last slot the ring starts over and overwrites its oldest entry.
        mNext = mNext == NUM_STATISTICS - 1 ? 0 : mNext + 1;
    }
    mLastCount = localCount;
}

// Assigning a fresh planner also resets the last count, so the next statistic is measured against
// the initial value and not against the previous level's crowd.
void cZombiePopulationPlanner::ResetStatistics() { *this = cZombiePopulationPlanner(); }

cZombieManager::cZombieManager(cScene* scene) : mScene(scene) {
    // A limit above 0 replaces the planned total in PlanPools; 0 or less leaves the total to the
    // plan.
    mPopulationLimit = gConfig.zombie_population_max_num_limit;
    mUsesPopulationLimit = mPopulationLimit > 0;
    mAnimManager = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cZombieAssetAnimManager(this);
    mPhysicsManager = new (MAP_PHYSICS, 0, MEM_PERM) cZombieAssetPhysicsManager(this, scene);
    mRenderManager = new (MAP_AI, 0, MEM_PERM) cZombieAssetRenderManager(this);
    mStateRecorder = new (MAP_AI, 0, MEM_PERM) cZombieStateRecorder(this, scene);
    mClipInfos = new (MAP_RENDER, 0, MEM_PERM)
        cClipInfoManager(GetRefTableCapacity(eRefTable::ClipInfos), &cZombieInfo::InitialiseClipInfo);
    CreateResourcePools();
    mBoundsInfo = new (MAP_AI, 0, MEM_PERM) tZombieBoundsInfo[tZombieBoundsInfo::NUM_RECORDS];
    if (mBoundsInfo != nullptr)
        for (int32_t slot = 0; slot < tZombieBoundsInfo::NUM_RECORDS; ++slot) mBoundsInfo[slot].Init();
}

cZombieManager::~cZombieManager() {
    // Comes first because it still resets the clip records and the resource pools, which are
    // deleted after it.
    ReleaseAll();
    DestroyResourcePools();
    delete mStateRecorder;
    delete mClipInfos;
    // Has to run while mRenderManager exists, since it takes the renderer out of that manager
    // before deleting it.
    DestroyRenderer();
    delete mRenderManager;
    delete mPhysicsManager;
    delete mAnimManager;
    delete[] mBoundsInfo;
}

void cZombieManager::Update(float dt) {
    TraceServiceCall("cZombieManager::Update");
    const tTicks start = ReadTimer();
    // Runs ahead of the check for zombies below, so the spawn placer's reset goes on even while no
    // array is allocated.
    StepSpawnPlacerReset();
    // The refresh a stopped minigame asked for: this step's lists start from a fresh count.
    if (mRefreshPending) {
        mRefreshPending = false;
        mAliveCountValid = false;
    }
    if (mZombies == nullptr) return;
    // Queued destructions are settled first, so the update list is built from what remains. In a
    // network game ownership is then brought up to date before the zombies step, and dead
    // reckoning is sent after they have.
    ProcessDestroyRequests();
    BuildZombieUpdateList();
    if (IsNetworkGame()) UpdateNetworkOwnership(dt);
    UpdateZombies(dt);
    if (IsNetworkGame()) SendDeadReckoning();
    AddSubmitMilliseconds("cZombieManager::Update(ms)", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}
void cZombieManager::PopulationStep(float) { TraceServiceCall("cZombieManager::PopulationStep"); }
// The scene's reset ends the level's zombies and starts its state over.
void cZombieManager::Reset() {
    TraceServiceCall("cZombieManager::Reset");
    // The arrays have to go first: releasing them walks the zombies and their lists, which
    // ResetLevelState and ResetManagers then leave at their starting values.
    UnloadLevel();
    ResetLevelState();
    ResetManagers(false);
}
void cZombieManager::ResetForSpawning() {
    TraceServiceCall("cZombieManager::ResetForSpawning");
    ResetManagers(true);
}
void cZombieManager::ResetManagers(bool setEntryModes) {
    if (mAnimManager != nullptr) mAnimManager->Reset();
    if (mPhysicsManager != nullptr) mPhysicsManager->Reset(setEntryModes);
    // Lets StepPhysics snap the updating zombies to the ground once more.
    mSnappedToGround = false;
    mProcessingCount = 0;
    mCreatedCount = 0;
}
void cZombieManager::OnObjectRemoved(void*) { TraceServiceCall("cZombieManager::OnObjectRemoved"); }
void cZombieManager::StepPhysics() {
    TraceServiceCall("cZombieManager::StepPhysics");
    const cLevel* level = cLevel::Instance();
    if (mScene != nullptr && mScene->GetAIManager() != nullptr && mScene->GetAIManager()->GetLevel() != nullptr)
        level = mScene->GetAIManager()->GetLevel();
    // The snap happens once per reset. While the world is not loaded the flag stays false, so the
    // next step tries again.
    if (mSnappedToGround || level == nullptr || !level->IsWorldLoaded()) return;
    physics::cWorld* world = physics::cWorld::Get();
    // One lock covers the whole loop instead of one per zombie. Without a physics world the loop
    // still runs, just unlocked.
    if (world != nullptr) world->Lock();
    for (int32_t i = 0; i < mUpdatingCount; ++i) {
        if (mUpdating[i] == nullptr) continue;
        // The body's place is read back first, so the snap starts from where physics left the
        // zombie.
        mUpdating[i]->ReadBackPhysicsBody();
        SnapZombieToGround(*mUpdating[i], mGroundRay);
    }
    if (world != nullptr) world->Unlock();
    mSnappedToGround = true;
}

bool cZombieManager::QueueForProcessing(cZombieInfo* zombie, int32_t mode) {
    if (zombie == nullptr || mProcessingCount >= MAX_PROCESSING_ZOMBIES) return false;
    // Mode and index share a 16-bit entry. Modes 0 to 7 need three bits, and an index above the
    // mask would spill into them, so both are checked before packing.
    if (mode < 0 || mode > 7 || zombie->mZombieIndex < 0 || zombie->mZombieIndex > PROCESSING_INDEX_MASK) return false;
    // A zombie is queued once, whatever the mode: a second call is refused and the first mode
    // stands.
    for (int32_t i = 0; i < mProcessingCount; ++i)
        if (mQueued[i] == zombie) return false;
    mQueued[mProcessingCount] = zombie;
    mProcessing[mProcessingCount++] = static_cast<uint16_t>((mode << PROCESSING_MODE_SHIFT) | zombie->mZombieIndex);
    return true;
}

void cZombieManager::ClearProcessing() { mProcessingCount = 0; }

bool cZombieManager::AddCreatedZombie(cZombieInfo* zombie) {
    // A full list refuses the zombie but does not undo its creation; CreateZombie ignores the
    // result and still returns the zombie.
    if (zombie == nullptr || mCreatedCount >= MAX_CREATED_ZOMBIES) return false;
    mCreated[mCreatedCount++] = zombie;
    return true;
}
void cZombieManager::ChooseRenderBudget() {
    TraceServiceCall("cZombieManager::ChooseRenderBudget");
    if (mStateRecorder != nullptr) mStateRecorder->ChooseRenderBudget();
}
void cZombieManager::PrepareZombies() { TraceServiceCall("cZombieManager::PrepareZombies"); }

bool cZombieManager::AddUpdatingZombie(cZombieInfo* zombie) {
    // Only the list is changed here: the caller sets the zombie's updating flag and sees to it
    // that it is not already listed, as duplicates are not looked for.
    if (zombie == nullptr || mUpdatingCount >= MAX_UPDATING_ZOMBIES) return false;
    mUpdating[mUpdatingCount++] = zombie;
    return true;
}

// ---- The level's array and its pools ----

void cZombieManager::LoadLevel() {
    // Clears whatever an earlier level left, including idle poses, which
    // LoadPrePosedIdleAnimations would otherwise refuse to replace. The zombie array is not made
    // here: this method only plans the pools, and AllocateZombies builds them.
    ReleaseAll();
    mMissionSpawnPercentage = 0;
    LoadZombieSets();
    if (mAnimManager != nullptr) mAnimManager->Reset();
    if (mPhysicsManager != nullptr) mPhysicsManager->Reset(false);
    mSpawnPlacer.Reset();
    // The zombies and their pre-posed idles pose on the zombie skeleton, unless a caller gave the idles
    // their own.
    const cModel* skeleton = ZombieSkeleton();
    if (mAnimManager != nullptr && skeleton != nullptr) mAnimManager->SetSkeleton(skeleton);
    // The level's skeleton is lent to the idle sources for one load only. Putting the given
    // sources back keeps a model pointer of this level from being taken for the caller's choice at
    // the next.
    const tZombieIdleSources given = mIdleSources;
    if (mIdleSources.mSkeleton == nullptr) mIdleSources.mSkeleton = skeleton;
    LoadPrePosedIdleAnimations(0);
    mIdleSources = given;
    // The pools follow the game mode's plan, so the offline city holds its full crowd with no setting.
    if (mStateRecorder != nullptr)
        mPoolConfig = mPlanner.ChooseConfig(PlanZombiePopulation(mStateRecorder->BudgetInputs()));
    mZombieSetsLoaded = true;
    mAabbPhantom = new cZombieAabbPhantom();
    mAabbPhantom->Construct(mScene);
}

void cZombieManager::UnloadLevel() {
    ReleaseAll();
    DestroyRenderer();
    if (mAnimManager != nullptr) {
        mAnimManager->Reset();
        // The posers and matrices bound to the skeleton were made with the level: they go with it, and
        // the next level's load binds the skeleton again.
        mAnimManager->SetSkeleton(nullptr);
    }
    if (mPhysicsManager != nullptr) mPhysicsManager->Reset(false);
}

void cZombieManager::ResetLevelState() {
    mPlanner.ResetStatistics();
    ClearZombieSets();
    // Only the count is reset here; ReleaseArrays frees the queue's memory.
    mNumDestroyRequests = 0;
    mFlushDestroyBroadcasts = false;
    // The destructions gathered for the peers name zombies of the level that ends.
    cBroadcastManager::ClearDestroyBatch();
    ClearEnemyTags();
    mFadeStarted = false;
    mTooManyWanderers = false;
    mCountSpheres = nullptr;
    mCountCursor = nullptr;
    // Forces the next GetNumAliveZombies to count again instead of returning the old level's
    // number.
    mAliveCountValid = false;
    mAliveCount = 0;
    mNearUpdateDistance = 10.0f;
}

// Loading, unloading and destruction all come through here, in some cases one after the other, so
// each step has to cope with things already released; the phantom is set to null for that reason.
void cZombieManager::ReleaseAll() {
    ReleaseArrays();
    delete mAabbPhantom;
    mAabbPhantom = nullptr;
    ReleasePrePosedIdles();
    ClearZombieSets();
    mZombieSetsLoaded = false;
}

void cZombieManager::ReleaseArrays() {
    LogUpdateSummary();
    ClearLowFrequencyPools();
    if (mZombies != nullptr) {
        // Zombies in use hand back their resources while their records and the resource pools
        // still exist. Free records are skipped, as they have nothing to return.
        for (int32_t i = 0; i < mNumZombies; ++i) {
            cZombieInfo& zombie = (*mZombies)[i];
            if (!zombie.IsInUse()) continue;
            ReleaseZombieResources(zombie);
            zombie.ReleaseAllResources();
        }
    }
    // Comes after the zombies have returned what they held and before their records are deleted.
    ResetResourcePools();
    ClearUpdatingZombies();
    mNumRenderingZombies = 0;
    mNumSpriteZombies = 0;
    ClearEnemyTags();
    for (cZombieInfo*& clipped : mClipZombies) clipped = nullptr;
    mNumClipZombies = 0;
    if (mClipInfos != nullptr) mClipInfos->Reset();
    for (int32_t pool = 0; pool < NUM_POOLS; ++pool) {
        delete[] mZombiePoolIndexStack[pool].mItems;
        mZombiePoolIndexStack[pool] = tZombieIndexStack();
        mPoolPushChecksum[pool] = 0;
        // The checksums restart with the stacks, so those of a new allocation depend only on its
        // own pushes and pops.
        mPoolPopChecksum[pool] = 0;
    }
    delete[] mDestroyRequests;
    mDestroyRequests = nullptr;
    mNumDestroyRequests = 0;
    delete[] mCreationRecords;
    mCreationRecords = nullptr;
    delete[] mCandidates;
    mCandidates = nullptr;
    mNumCandidates = 0;
    mNumProxies = 0;
    // Deleted after the lists of updating, rendering and clipped zombies are emptied, because some
    // of them point straight into these records.
    delete mZombies;
    mZombies = nullptr;
    mNumZombies = 0;
    mTotalZombies = 0;
    mCreatedCount = 0;
}

bool cZombieManager::AllocateZombies() { return AllocateZombies(mPoolConfig); }

tZombiePoolConfig cZombieManager::PlanPools(const tZombiePoolConfig& requested) const {
    tZombiePoolConfig config = requested;
    // A refusal is reported as a pool count of 0, which AllocateZombies turns into false.
    if (config.mPoolCount < 1 || config.mPoolCount > NUM_POOLS) {
        dbLog("cZombieManager: a pool configuration of %d pools is refused\n", config.mPoolCount);
        config.mPoolCount = 0;
        return config;
    }
    // A configured limit is taken as it is, while a planned total gets POOL_PARTITION_EXTRA on
    // top. GetSavedZombieTotal takes the same amount off again, so the two have to change
    // together.
    int32_t total = mUsesPopulationLimit ? mPopulationLimit : config.mTotal + POOL_PARTITION_EXTRA;
    if (total < 0) total = 0;
    if (total > MAX_ZOMBIES) {
        dbLog("cZombieManager: %d zombies asked for, %d kept (13-bit indices)\n", total, MAX_ZOMBIES);
        total = MAX_ZOMBIES;
    }
    config.mTotal = total;
    int32_t base = 0;
    for (int32_t pool = 0; pool < NUM_POOLS; ++pool) {
        const bool used = pool < config.mPoolCount;
        // A fraction that is not finite, or is zero or negative, counts as 0, and one above 1
        // counts as 1, so the product below stays within the total.
        const float fraction = used && std::isfinite(config.mFraction[pool]) && config.mFraction[pool] > 0.0f
                                   ? std::fmin(config.mFraction[pool], 1.0f)
                                   : 0.0f;
        config.mFraction[pool] = used ? fraction : 0.0f;
        // Truncation loses part of a zombie per pool. With a total of 103 and fractions 0.33, 0.33
        // and 0.34 the first two pools get 33 each, at bases 0 and 33, and the last takes the
        // remaining 37 at base 66.
        int32_t size = static_cast<int32_t>(static_cast<float>(total) * fraction);
        // The last pool takes the rounding remainder, so that the sizes add up to the total.
        if (pool == config.mPoolCount - 1) size = total - base;
        if (!used || size < 0) size = 0;
        // Keeps ranges inside the array when the fractions add up to more than 1: for 100 zombies
        // at 0.75, 0.75 and 0.1 the sizes become 75, 25 and 0.
        if (base + size > total) size = total - base;
        config.mBase[pool] = base;
        config.mSize[pool] = size;
        base += size;
    }
    return config;
}

bool cZombieManager::AllocateZombies(const tZombiePoolConfig& requested) {
    // The old arrays go before the new plan is looked at, so a refused configuration or a failed
    // allocation leaves the manager without zombies.
    ReleaseArrays();
    // A loaded population re-makes the pools while the level plays, when the primary heap takes no
    // permanent blocks: the arrays take top-end ones, released with them.
    const tZombiePoolConfig config = PlanPools(requested);
    if (config.mPoolCount == 0) return false;
    const int32_t total = config.mTotal;
    // The array never has fewer than MIN_ZOMBIES records, but only the first total indices go into
    // pools. Records past them belong to no pool and cannot be handed out.
    const int32_t capacity = total > MIN_ZOMBIES ? total : MIN_ZOMBIES;
    mZombies = new (MAP_AI, 0, MEM_TEMP) cZombieRecordArray(capacity, mScene);
    if (mZombies == nullptr || mZombies->GetCount() != capacity) {
        delete mZombies;
        mZombies = nullptr;
        return false;
    }
    mCreationRecords = new (MAP_AI, 0, MEM_TEMP) tZombieCreationRecord[capacity];
    mCandidates = new (MAP_AI, 0, MEM_TEMP) tZombieUpdateCandidate[capacity];
    mDestroyRequests = new (MAP_AI, 0, MEM_TEMP) tDestroyRequest[capacity];
    mPoolConfig = config;
    // Has to be set before the stacks are filled, since ReleaseZombie refuses indices at or above
    // it.
    mTotalZombies = total;
    for (int32_t pool = 0; pool < NUM_POOLS; ++pool) {
        const int32_t size = config.mSize[pool];
        if (size <= 0) continue;
        tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
        stack.mItems = new (MAP_AI, 0, MEM_TEMP) uint16_t[size];
        stack.mCapacity = size;
        stack.mCount = 0;
        // Pushed from the highest index down so the lowest lies on top: a pool at base 33 with 33
        // entries pushes 65 to 33 and hands out 33 first. That keeps the used part of the array
        // short, and every push also steps the pool's checksum.
        for (int32_t index = config.mBase[pool] + size - 1; index >= config.mBase[pool]; --index)
            ReleaseZombie(pool, index);
    }
    dbPrintf("**** cZombieInfo: count: %d, size: %d, total: %d\n", capacity, static_cast<int32_t>(sizeof(cZombieInfo)),
             capacity * static_cast<int32_t>(sizeof(cZombieInfo)));
    return true;
}

void cZombieManager::DestroyRenderer() {
    // The render manager lets go of the renderer before it is deleted, so no render pass can reach
    // a dead pointer.
    if (mRenderManager != nullptr) mRenderManager->SetRenderer(nullptr);
    delete mRenderer;
    mRenderer = nullptr;
    mHasRenderer = false;
}

void cZombieManager::CreateRenderer(const uint8_t* forcedSets, bool asynchronous) {
    TraceServiceCall("cZombieManager::CreateRenderer");
    cAIManager* ai = AIOf(mScene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const bool hordeRunning = minigames != nullptr && minigames->GetCurrentMiniGame() == MINIGAME_HORDE;
    const cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    const bool inArena = arena != nullptr && arena->IsActive();
    (void)MINIGAME_ARENA_LEVEL_KIND;
    // The arena and the horde minigame share one switch: 6500 sprites in either, 650 elsewhere.
    // The heap and the low sprite setting follow the same test.
    mMaxSpriteZombies = inArena || hordeRunning ? MAX_SPRITES_ARENA : MAX_SPRITES;
    // The minigame heap in the arena and during the horde minigame, else the level's; few sprites
    // outside the arena.
    mRendererHeap = inArena || hordeRunning ? 1 : 0;
    mLowSprites = !(inArena || hordeRunning);
    // The zombie classes the level resolved; a set spawns once the renderer has its render data too.
    for (int32_t set = 0; set < NUM_BODY_TYPES; ++set) SetBodyTypeLoaded(set, GetZombieSetItem(set) != nullptr);
    DestroyRenderer();
    // The chosen heap may have no size at all, in which case the renderer goes to heap 0.
    const int32_t heap = cMemSystem::GetHeapSize(mRendererHeap) > 0 ? mRendererHeap : 0;
    mRenderer = new (MAP_RENDER, heap, MEM_PERM) cZombieRenderer(mScene, nullptr, forcedSets, asynchronous);
    // DestroyRenderer has already cleared mHasRenderer, so a failed allocation leaves the manager
    // in its state without a renderer.
    if (mRenderer == nullptr) return;
    ++mRendererGeneration;
    if (mRenderManager != nullptr) {
        mRenderManager->SetRenderer(mRenderer);
        // Cut bodies draw patched from the zombies' clip records.
        mRenderer->SetClipInfos(mClipInfos);
        mRenderer->LoadCutModel(cZombieRenderer::CUT_MODEL_PATH);
    }
    mHasRenderer = true;
}

bool cZombieManager::LoadWantedSets() {
    // Reports false until LoadLevel has loaded the sets; after that a missing renderer counts as
    // finished, as there is no render data to wait for.
    if (!mZombieSetsLoaded) return false;
    return mRenderer == nullptr || mRenderer->LoadWantedSets(true);
}

bool cZombieManager::IsBodyTypeLoaded(int32_t bodyType) const {
    // The first of two conditions: the level must have resolved the set's item. Only then does the
    // renderer's own loading matter.
    if (bodyType < 0 || bodyType >= NUM_BODY_TYPES || !mBodyTypeLoaded[bodyType]) return false;
    // With a renderer a set is loaded when its render data is in.
    return mRenderer == nullptr || !mRenderer->HasLoadSets() || mRenderer->IsSetLoaded(bodyType);
}

void cZombieManager::CompleteLevelStart() { mCreatedCount = 0; }

uint32_t cZombieManager::GetLevelSeed() const {
    const cAIManager* ai = AIOf(mScene);
    return ai != nullptr ? ai->GetZombieRandomizerSeed() : 0u;
}

uint32_t cZombieManager::ChecksumStep(uint32_t crc, int32_t signedIndex) {
    // Negation is modulo 2^16; the two bytes go low byte first.
    const uint16_t value = static_cast<uint16_t>(signedIndex);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return ComputeCrcBits(bytes, sizeof(bytes), crc, 0xEDB88320u);
}

bool cZombieManager::PushIndex(int32_t pool, int32_t index) {
    if (pool < 0 || pool >= NUM_POOLS || index < 0 || index >= GetZombieCapacity()) {
        dbLog("cZombieManager: index %d refused for pool %d\n", index, pool);
        return false;
    }
    tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
    // The stack can hold exactly its pool's indices. It does not look for an index already on it;
    // FreeZombie guards against that with the record's FREE flag.
    if (stack.mItems == nullptr || stack.mCount >= stack.mCapacity) {
        dbLog("cZombieManager: pool %d cannot take index %d\n", pool, index);
        return false;
    }
    stack.mItems[stack.mCount++] = static_cast<uint16_t>(index);
    return true;
}

int32_t cZombieManager::PopIndex(int32_t pool) {
    if (pool < 0 || pool >= NUM_POOLS) return -1;
    tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
    if (stack.mItems == nullptr || stack.mCount <= 0) return -1;
    // Last in, first out: the index freed most recently is the next one used. PeekPool shows it
    // without taking it.
    return stack.mItems[--stack.mCount];
}

int32_t cZombieManager::LocalPool() const {
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    // Without a scene, or with a player number that has no pool of its own, pool 0 stands in. The
    // shared pool is never the answer.
    return local >= 0 && local < SHARED_POOL ? local : 0;
}

bool cZombieManager::IsLocalPool(int32_t pool) const { return pool == LocalPool(); }

bool cZombieManager::IsNetworkGame() const { return IsNetworkGameConnected(); }

void cZombieManager::ReleaseZombie(int32_t pool, int32_t index) {
    if (index < 0 || index >= mTotalZombies || pool < 0 || pool > SHARED_POOL) return;
    // Returns a bare index and touches no record, unlike FreeZombie. AllocateZombies uses it to
    // fill the stacks; only an accepted push steps the checksum, and the pop checksum is left
    // alone.
    if (PushIndex(pool, index)) mPoolPushChecksum[pool] = ChecksumStep(mPoolPushChecksum[pool], index);
}

void cZombieManager::EmptyPool(int32_t pool) {
    if (pool < 0 || pool >= NUM_POOLS) return;
    // Forgets the free indices but keeps the stack's memory and capacity, so the pool can be
    // filled again. Zombies already created from it are not affected.
    mZombiePoolIndexStack[pool].mCount = 0;
    mPoolPushChecksum[pool] = 0;
}

// ---- Creation ----

tZombieCreateRequest cZombieManager::RequestOf(const cCreateZombieBroadcastEvent& event) {
    tZombieCreateRequest request;
    // A creator without a pool of its own draws from the shared pool.
    request.mPool =
        event.mCreatingPlayer >= 0 && event.mCreatingPlayer < SHARED_POOL ? event.mCreatingPlayer : SHARED_POOL;
    request.mSet = event.mBodyType;
    request.mVariation = event.mBodyVariation;
    request.mPosition = event.mPosition;
    request.mHeading = event.mHeading;
    request.mAppearanceMask = event.mBodyPartFlags;
    if (event.mFlags & cCreateZombieBroadcastEvent::FLAG_INITIAL_STATE) request.mInitialState = event.mInitialState;
    // The level arrives as a wider number and is clamped before narrowing: 300 becomes 255 and -5
    // becomes 0, where a plain cast of 300 would give 44.
    if (event.mFlags & cCreateZombieBroadcastEvent::FLAG_BURN_LEVEL)
        request.mCharAmount = static_cast<uint8_t>(event.mBurnLevel < 0     ? 0
                                                   : event.mBurnLevel > 255 ? 255
                                                                            : event.mBurnLevel);
    if (event.mFlags & cCreateZombieBroadcastEvent::FLAG_ZOMBIFIED_SURVIVOR)
        request.mSpecialItemHash = event.mZombifiedSurvivorHashName;
    if (event.mFlags & cCreateZombieBroadcastEvent::FLAG_HALF_POSITION)
        request.mFlags |= tZombieCreateRequest::FLAG_KEEP_POSITION;
    return request;
}

cZombieInfo* cZombieManager::CreateZombie(const cCreateZombieBroadcastEvent& event) {
    return CreateZombie(RequestOf(event));
}

cZombieInfo* cZombieManager::CreateZombie(const tZombieCreateRequest& request) {
    TraceServiceCall("cZombieManager::CreateZombie");
    // Counts requests, refused ones included. The refusals that follow come before an index is
    // popped, so they cost the pool nothing.
    ++mCreateRequests;
    const tTicks start = ReadTimer();
    const bool special = request.mSpecialItemHash != 0;
    int32_t set = special ? SPECIAL_APPEARANCE_SET : request.mSet;
    int32_t variation = request.mVariation;
    if (request.mPool < 0 || request.mPool > SHARED_POOL) {
        dbLog("cZombieManager::CreateZombie: pool %d refused\n", request.mPool);
        return nullptr;
    }
    // A zombified survivor's set is the survivor slot the renderer gives it below.
    const bool survivor = request.mSurvivorModel != nullptr && !special;
    // A survivor skips this test because its set is not known until the renderer assigns a slot.
    if (!survivor && (set < 0 || set > LAST_SET || !IsBodyTypeLoaded(set))) return nullptr;
    const tZombieIndexStack& stack = mZombiePoolIndexStack[request.mPool];
    if (stack.mItems == nullptr) {
        dbPrintfDisabled("PrepareNextZombie: mZombiePoolIndexStack[player_idx] is NULL!\n");
        return nullptr;
    }
    if (stack.mCount <= 0) return nullptr;
    // An override of 33 draws a random loaded set; other values mean the set one lower, so 1
    // forces set 0 and 36 forces set 35. An override whose set is not loaded leaves the requested
    // set.
    if (mZombieSetOverride != 0 && !special && !survivor) {
        if (mZombieSetOverride == 33) {
            // At most one draw per set: with none loaded the requested set stays.
            for (int32_t draw = 0; draw < NUM_NAMED_SETS; ++draw) {
                const int32_t drawn = static_cast<int32_t>(Rand(1) % NUM_NAMED_SETS);
                if (IsBodyTypeLoaded(drawn)) {
                    set = drawn;
                    break;
                }
            }
        } else if (mZombieSetOverride - 1 >= 0 && mZombieSetOverride - 1 <= LAST_SET &&
                   IsBodyTypeLoaded(mZombieSetOverride - 1)) {
            set = mZombieSetOverride - 1;
        }
        // Drawn again because the requested variation belonged to the requested set and may not
        // exist in the new one.
        variation = static_cast<int32_t>(Rand(1) % static_cast<uint32_t>(VariationCount(set)));
    }
    if (survivor) {
        set = mRenderer != nullptr ? mRenderer->LoadZombifiedSurvivor(request.mSurvivorModel) : -1;
        if (set < 0) {
            dbLog("cZombieManager::CreateZombie: no survivor slot for \"%.64s\"\n", request.mSurvivorModel);
            return nullptr;
        }
    }
    const int32_t index = PopIndex(request.mPool);
    if (index < 0) {
        // The survivor slot was taken before the index, so it has to go back when no index is
        // left.
        if (survivor) mRenderer->ReleaseZombifiedSurvivor(set);
        return nullptr;
    }
    // Taking an index steps the push checksum with the negative index and the pop checksum with
    // the positive one. FreeZombie does the reverse, so both record the order of traffic in the
    // pool.
    mPoolPushChecksum[request.mPool] = ChecksumStep(mPoolPushChecksum[request.mPool], -index);
    mPoolPopChecksum[request.mPool] = ChecksumStep(mPoolPopChecksum[request.mPool], index);

    cZombieInfo* zombie = mZombies->TakeInUse(index, set, variation);
    zombie->SetType(set);
    ResetZombieCreationRecord(mCreationRecords[index]);
    tZombiePriorityCalcInfo* calc = zombie->GetPriorityCalcInfo();
    // The old variation bits are cleared before the new ones are merged in. The masks keep an
    // oversized variation or set from spilling into neighbouring fields of the state word.
    calc->Set(tZombiePriorityCalcInfo::VARIATION_MASK, false);
    calc->mStateWord |= (static_cast<uint32_t>(variation) << tZombiePriorityCalcInfo::VARIATION_SHIFT) &
                        tZombiePriorityCalcInfo::VARIATION_MASK;
    calc->mStateWord = (calc->mStateWord & ~tZombiePriorityCalcInfo::BODYTYPE_MASK) |
                       ((static_cast<uint32_t>(set) << tZombiePriorityCalcInfo::BODYTYPE_SHIFT) &
                        tZombiePriorityCalcInfo::BODYTYPE_MASK);
    zombie->mCharAmount = request.mCharAmount;
    if (request.mFlags & tZombieCreateRequest::FLAG_QUEEN_INFECTED) zombie->mStatusFlags |= cZombieInfo::STATUS_SPECIAL;
    zombie->StorePosition(request.mPosition);
    zombie->SetHeading(request.mHeading);
    zombie->mHealth = 100.0f;
    zombie->mPartMask = special ? SPECIAL_APPEARANCE_MASK : request.mAppearanceMask;
    // A state that is not a real one is not requested here, and the first snapshot below then
    // carries ZOMBIESTATE_NONE.
    if (IsRealZombieState(request.mInitialState)) zombie->SetDesiredState(request.mInitialState, false);

    // The network record starts over, naming the zombie, with its first snapshot.
    tZombieDeadReckonInfo* net = zombie->GetDeadReckonInfo();
    *net = tZombieDeadReckonInfo();
    net->mZombie = zombie;
    tZombieDeadReckonSnapshot& snapshot = net->GetCurrentSnapshot();
    snapshot.Clear();
    snapshot.mHeading = request.mHeading;
    snapshot.mPosition = request.mPosition;
    snapshot.SetState(IsRealZombieState(request.mInitialState) ? request.mInitialState : ZOMBIESTATE_NONE);
    net->mFlags &= ~(tZombieDeadReckonInfo::SNAPSHOT_WAITING | tZombieDeadReckonInfo::POSITION_BLEND);
    // Offline the owner field is 0; in a network game the zombie starts with no owner.
    net->mFlags = (net->mFlags & ~tZombieDeadReckonInfo::OWNER_MASK) |
                  (IsNetworkGame() ? static_cast<uint32_t>(tZombieDeadReckonInfo::OWNER_NONE) : 0u);

    AssignAnimationSet(*zombie, request, set);
    // The zombie is first set up like a living one, with health 100 and its animation set, and
    // only then brought to zero through SetHealth.
    if (request.mFlags & tZombieCreateRequest::FLAG_CREATE_DEAD) zombie->SetHealth(0.0f);

    cAIManager* ai = AIOf(mScene);
    if (ai != nullptr) {
        ai->OnNotify217(zombie);
        if (mScene != nullptr)
            if (cGameActor* player = mScene->GetPlayer(mScene->GetLocalUserPlayer()))
                ai->GetHandlerServices().SelectDayNightTuning(player);
    }
    if (IsEnemyBody(zombie->mBodyType)) RegisterEnemyTag(zombie);
    // One past the highest index used so far: creating zombie 41 raises it to 42. FreeZombie does
    // not lower it, which is why loops up to it must test each record.
    if (index + 1 > mNumZombies) mNumZombies = index + 1;
    // The flags on the zombie and its entries in the lists are separate and have to agree:
    // StopUpdating searches the list only when the updating flag is set.
    if (request.mFlags & tZombieCreateRequest::FLAG_START_UPDATING) {
        zombie->SetUpdating(true, mScene);
        zombie->SetRendered(true);
        AddUpdatingZombie(zombie);
        AddRenderingZombie(index);
    }
    AddCreatedZombie(zombie);
    dbPrintfDisabled("CreateZombie: %d\n", index);
    mSpawnSeconds += TimerDeltaSeconds(start, ReadTimer());
    return zombie;
}

int32_t cZombieManager::PickVariation(int32_t pool, int32_t set) {
    // The shared pool has no player of its own, so the local player's pool supplies the index for
    // the seed.
    if (pool > 3) pool = LocalPool();
    if (IsNetworkGame()) {
        // Unsigned arithmetic wraps alike on both peers, where the signed products would overflow.
        const uint32_t top = static_cast<uint32_t>(PeekPool(pool));
        const uint32_t setFactor = static_cast<uint32_t>(set) + 13u;
        // The seed comes from the next free index, the level seed and the set, so peers that agree
        // on these draw the same variation. With index 5, level seed 0 and set 2 it is 5 * 51 * 15
        // * 15 = 57375.
        SeedRand(1, top * (GetLevelSeed() + 51u) * setFactor * setFactor);
    }
    const uint32_t draw = Rand(1);
    // Sets outside the 32 named ones count as having a single variation, which makes the result 0.
    const int32_t count = set >= 0 && set < NUM_NAMED_SETS ? VariationCount(set) : 1;
    return count > 0 ? static_cast<int32_t>(draw % static_cast<uint32_t>(count)) : static_cast<int32_t>(draw);
}

cZombieInfo* cZombieManager::CreateRandomizedZombie(const tZombieCreateRequest& request) {
    tZombieCreateRequest randomized = request;
    // Has to come before CreateZombie, which pops the index that the network seed is made from.
    randomized.mVariation = PickVariation(request.mPool, request.mSet);
    return CreateZombie(randomized);
}

namespace {

// A record going back to the pool leaves no swing remembering having struck it.
void ForgetRecentHits(cScene* scene, const cZombieInfo& zombie) {
    cAIManager* ai = AIOf(scene);
    if (cCombatManager* combat = ai != nullptr ? ai->GetCombatManager() : nullptr) combat->ForgetZombie(&zombie);
}

}  // namespace

void cZombieManager::FreeZombie(int32_t index) {
    cZombieInfo* zombie = GetZombieInfo(index);
    if (zombie == nullptr) {
        dbLog("cZombieManager::FreeZombie: index %d refused\n", index);
        return;
    }
    tZombiePriorityCalcInfo* calc = zombie->GetPriorityCalcInfo();
    // Without this a second call would put the index on the stack twice, and two later creations
    // would share one record.
    if (calc->Has(tZombiePriorityCalcInfo::FREE)) return;
    dbPrintfDisabled("FreeZombie: %d\n", index);
    const int32_t pool = GetPoolOfZombie(index);
    if (pool >= ALL_POOLS) {
        dbLog("cZombieManager::FreeZombie: %d is in no pool\n", index);
        return;
    }
    // Done before anything on the record changes, so a refused push leaves the zombie as it was.
    if (!PushIndex(pool, index)) return;
    // A mercenary or looter leaves its squad with its record (it joined through the zombie-made
    // notification).
    if (cAIManager* ai = AIOf(mScene); ai != nullptr && zombie->IsMercenaryOrLooter())
        ai->GetBulkActorAIManager().RemoveBulkActor(zombie);
    // Free first: what stopping to update asks of a fading body must not queue a freed zombie.
    zombie->MarkFree();
    // A zombified survivor's slot goes back with it.
    if (mRenderer != nullptr && zombie->mBodyType >= cZombieRenderer::FIRST_SURVIVOR_SET)
        mRenderer->ReleaseZombifiedSurvivor(zombie->mBodyType);
    ForgetRecentHits(mScene, *zombie);
    StopUpdating(*zombie);
    StopRendering(*zombie);
    mPoolPushChecksum[pool] = ChecksumStep(mPoolPushChecksum[pool], index);
    mPoolPopChecksum[pool] = ChecksumStep(mPoolPopChecksum[pool], -index);
}

// New zombies draw their variation below the count of the set's group of detail levels 1 and 2 in
// the game's variation map; without a map every set has one variation.
int32_t cZombieManager::VariationCount(int32_t set) const {
    const cGame* game = cGame::Instance();
    const cShaderConstantVariationMap* map = game != nullptr ? game->GetVariationMap() : nullptr;
    const tVariationGroup* group = map != nullptr ? map->GetGroup(set, 1) : nullptr;
    return group != nullptr ? group->GetVariationCount() : 1;
}

// ---- Destroy requests ----

void cZombieManager::RequestDestroyZombie(int32_t index, int32_t kind) {
    cZombieInfo* zombie = GetZombieInfo(index);
    if (zombie == nullptr || kind < 0 || kind > MAX_DESTROY_KIND || mDestroyRequests == nullptr) {
        dbLog("cZombieManager::RequestDestroyZombie: %d of kind %d refused\n", index, kind);
        return;
    }
    tZombieDeadReckonInfo* net = zombie->GetDeadReckonInfo();
    // The queued flag keeps a zombie from entering the queue twice, and CacheNumAliveZombies uses
    // it to leave the zombie out of the count before it is destroyed.
    if (zombie->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::FREE) ||
        (net->mFlags & tZombieDeadReckonInfo::QUEUED_FOR_RELEASE) != 0)
        return;
    const int32_t pool = GetPoolOfZombie(index);
    // A radius request is honoured only for zombies of the shared pool or the local player's pool;
    // other kinds are not limited by pool.
    const bool allowed = kind != DESTROY_KIND_RADIUS || pool == SHARED_POOL || IsLocalPool(pool);
    // Props are let go even when the request itself is then turned down.
    mPropRegistry.ReleaseZombie(zombie);
    if (!allowed) return;
    if (mNumDestroyRequests >= GetZombieCapacity()) return;
    net->mFlags |= tZombieDeadReckonInfo::QUEUED_FOR_RELEASE;
    tDestroyRequest& entry = mDestroyRequests[mNumDestroyRequests++];
    entry.mIndex = static_cast<uint16_t>(index);
    entry.mKind = static_cast<uint8_t>(kind);
    entry.mDone = false;
}

void cZombieManager::ProcessDestroyRequests() {
    cAIManager* ai = AIOf(mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    auto broadcast = [&](int32_t action, cZombieInfo* zombie) {
        if (broadcasts == nullptr) return;
        cDestroyZombieBroadcastEvent event;
        event.Set(action, zombie, local);
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    };
    // Walks from the end because a finished handshake fills its slot with the last entry. That
    // entry has already been visited, so nothing is skipped: when slot 2 of 5 empties, entry 4
    // moves into it.
    for (int32_t n = mNumDestroyRequests - 1; n >= 0; --n) {
        tDestroyRequest& entry = mDestroyRequests[n];
        if (entry.mDone) continue;
        cZombieInfo* zombie = GetZombieInfo(entry.mIndex);
        if (zombie == nullptr) {
            entry.mDone = true;
            continue;
        }
        switch (entry.mKind) {
            case DESTROY_KIND_QUIET:
                dbPrintfDisabled("QuasiZombie: %d\n", entry.mIndex);
                // DestroyZombieNow takes the zombie out of use but does not push its index back to
                // the pool; that is FreeZombie's part.
                DestroyZombieNow(entry.mIndex);
                entry.mDone = true;
                break;
            case DESTROY_KIND_HANDSHAKE: {
                const uint32_t release =
                    (zombie->GetDeadReckonInfo()->mFlags & tZombieDeadReckonInfo::RELEASE_STATE_MASK) >>
                    tZombieDeadReckonInfo::RELEASE_STATE_SHIFT;
                // Until the release state reaches this value the entry simply stays queued and is
                // looked at again in the next step.
                if (release == RELEASE_STATE_DONE) {
                    // From here entry refers to the request moved into the slot, so the broadcast
                    // uses the zombie pointer fetched earlier.
                    mDestroyRequests[n] = mDestroyRequests[--mNumDestroyRequests];
                    broadcast(DESTROY_ACTION_NOW, zombie);
                }
                break;
            }
            default: {
                const int32_t pool = GetPoolOfZombie(entry.mIndex);
                DestroyZombieNow(entry.mIndex);
                // An acknowledged request for a zombie of a player's pool is announced with the
                // action for others; the remaining combinations use the action for all. The record
                // outlives the destruction, so the event can still be filled from it.
                broadcast(entry.mKind != DESTROY_KIND_ACKNOWLEDGED || pool == SHARED_POOL ? DESTROY_ACTION_ALL
                                                                                          : DESTROY_ACTION_OTHERS,
                          zombie);
                entry.mDone = true;
                break;
            }
        }
    }
    // DestroyZombiesNear sets this after queueing, so the events of such a sweep are flushed
    // together once the queue has been worked through.
    if (mFlushDestroyBroadcasts) {
        mFlushDestroyBroadcasts = false;
        if (broadcasts != nullptr) broadcasts->FlushPendingEvent();
    }
}

void cZombieManager::DestroyZombieNow(int32_t index) {
    cZombieInfo* zombie = GetZombieInfo(index);
    if (zombie == nullptr) return;
    // Tags, clip entry and props are released while the zombie still counts as in use; it then
    // leaves the updating and rendering lists.
    ReleaseZombieResources(*zombie);
    zombie->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::IN_USE, false);
    StopUpdating(*zombie);
    StopRendering(*zombie);
    if (IsNetworkGame()) {
        tZombieDeadReckonInfo* net = zombie->GetDeadReckonInfo();
        net->mFlags &= ~(tZombieDeadReckonInfo::OWNERSHIP_LOCK | tZombieDeadReckonInfo::BACKOFF);
        net->mFlags = (net->mFlags & ~tZombieDeadReckonInfo::OWNER_MASK) | tZombieDeadReckonInfo::OWNER_NONE;
    }
}

void cZombieManager::RemoveZombiesInRadius(const COORD3& centre, float radius, bool includeEnemies) {
    // On a client in a network game this does nothing. Unlike DestroyZombiesInRadius, it also
    // spares the dead.
    if (!IsHostOrOffline()) return;
    DestroyZombiesNear(centre, radius, includeEnemies, true);
}

void cZombieManager::AddMissionSpawnPercentage(int32_t points) {
    // Added in 64 bits and then clamped, so adding 10 to the largest 32-bit value stays there
    // instead of wrapping to a negative percentage.
    const int64_t sum = static_cast<int64_t>(mMissionSpawnPercentage) + points;
    mMissionSpawnPercentage = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

void cZombieManager::DestroyZombiesInRadius(const COORD3& centre, float radius, bool includeEnemies) {
    DestroyZombiesNear(centre, radius, includeEnemies, false);
}

void cZombieManager::DestroyZombiesNear(const COORD3& centre, float radius, bool includeEnemies, bool spareDead) {
    // Written as a negation so that a radius that is not a number is refused along with zero and
    // negative ones.
    if (mZombies == nullptr || !(radius > 0.0f)) return;
    const float radiusSq = radius * radius;
    const int32_t queued = mNumDestroyRequests;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        cZombieInfo& zombie = (*mZombies)[i];
        if (zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::FREE)) continue;
        if (zombie.GetDeadReckonInfo()->mFlags & tZombieDeadReckonInfo::SPARED) continue;
        if (!includeEnemies && IsEnemyBody(zombie.mBodyType)) continue;
        if (spareDead && zombie.IsDead()) continue;
        const COORD3& at = zombie.GetPosition();
        const float dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
        // Compares squared distances in three dimensions; a zombie exactly at the radius is left
        // alone.
        if (dx * dx + dy * dy + dz * dz >= radiusSq) continue;
        // Goes from the last prop down, so detaching one does not shift those still to be visited.
        for (int32_t n = zombie.GetAttachedPropCount() - 1; n >= 0; --n) zombie.DetachProp(zombie.GetAttachedProp(n));
        if (tZombieUpdateInfo* info = zombie.GetUpdateInfo()) info->mAttachedProps.DropGone();
        RequestDestroyZombie(i, DESTROY_KIND_RADIUS);
    }
    // The flush is asked for only if this sweep queued something; requests that were refused do
    // not count.
    if (mNumDestroyRequests > queued) mFlushDestroyBroadcasts = true;
}

int32_t cZombieManager::CountLivingZombiesNear(const COORD3& centre, float radius) const {
    if (mZombies == nullptr) return 0;
    const float radiusSq = radius * radius;
    int32_t count = 0;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        const cZombieInfo& zombie = (*mZombies)[i];
        // Looks through the whole array, not just the updating zombies, so a living zombie that is
        // currently not being stepped counts too.
        if (zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::FREE) || zombie.IsDead()) continue;
        const COORD3& at = zombie.GetPosition();
        const float dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
        if (dx * dx + dy * dy + dz * dz < radiusSq) ++count;
    }
    return count;
}

void cZombieManager::StopUpdating(cZombieInfo& zombie) {
    if (!zombie.GetUpdating()) {
        return;
    }
    zombie.SetUpdating(false, mScene);
    for (int32_t n = 0; n < mUpdatingCount; ++n) {
        if (mUpdating[n] != &zombie) continue;
        // The last entry fills the gap, so the list's order is not kept, and a loop that removes
        // while walking forward would miss the moved zombie.
        mUpdating[n] = mUpdating[--mUpdatingCount];
        break;
    }
}

void cZombieManager::StopRendering(cZombieInfo& zombie) {
    // Held animation or pose resources are reason enough to call this, even when the rendered flag
    // is already off.
    if (zombie.GetRendered() || zombie.GetAnimInfo() != nullptr || zombie.mPoseBuffer != nullptr)
        zombie.SetRendered(false);
    for (int32_t n = 0; n < mNumRenderingZombies; ++n) {
        if (mRendering[n] != zombie.GetZombieIndex()) continue;
        // The in-view byte moves with its entry.
        --mNumRenderingZombies;
        mRendering[n] = mRendering[mNumRenderingZombies];
        mRenderingInView[n] = mRenderingInView[mNumRenderingZombies];
        break;
    }
}

void cZombieManager::ReleaseZombieResources(cZombieInfo& zombie) {
    if (IsEnemyBody(zombie.mBodyType)) UnregisterEnemyTag(&zombie);
    RemoveClipZombie(&zombie);
    // The ragdolls are given back with the zombie's other records.
    mPropRegistry.ReleaseZombie(&zombie);
    ForgetRecentHits(mScene, zombie);
}

// ---- The frame ----

void cZombieManager::CacheNumAliveZombies() {
    // The count is made once and reused until something clears the flag, such as a requested
    // refresh in Update. With no array mNumZombies is 0, so the loop below does not touch it.
    if (mAliveCountValid) return;
    const tTicks start = ReadTimer();
    int32_t alive = 0;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        const cZombieInfo& zombie = (*mZombies)[i];
        const tZombiePriorityCalcInfo* calc = zombie.GetPriorityCalcInfo();
        if (calc->Has(tZombiePriorityCalcInfo::FREE) || calc->Has(tZombiePriorityCalcInfo::DEAD)) continue;
        if (zombie.GetDeadReckonInfo()->mFlags & tZombieDeadReckonInfo::QUEUED_FOR_RELEASE) continue;
        ++alive;
    }
    mAliveCount = alive;
    mAliveCountValid = true;
    AddSubmitMilliseconds("CacheNumAliveZombies", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

// ---- Queries ----

cZombieInfo* cZombieManager::GetZombieInfo(int32_t index) const {
    return mZombies != nullptr ? mZombies->Find(index) : nullptr;
}

cZombieInfo* cZombieManager::ResolveZombieIndex(int32_t index) const {
    // Stricter than GetZombieInfo: both markers for no zombie, indices beyond the highest used so
    // far and records not in use all give null.
    if (index == ZOMBIE_INDEX13_NONE || index == 0xFFFF || index < 0 || index >= mNumZombies) return nullptr;
    cZombieInfo* zombie = GetZombieInfo(index);
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

tZombiePriorityCalcInfo* cZombieManager::GetPriorityCalcInfo(int32_t index) const {
    if (mNumZombies == 0) return nullptr;
    const cZombieInfo* zombie = GetZombieInfo(index);
    return zombie != nullptr ? zombie->GetPriorityCalcInfo() : nullptr;
}

tZombieDeadReckonInfo* cZombieManager::GetDeadReckonInfo(int32_t index) const {
    const cZombieInfo* zombie = GetZombieInfo(index);
    return zombie != nullptr ? zombie->GetDeadReckonInfo() : nullptr;
}

tZombieCreationRecord* cZombieManager::GetCreationRecord(int32_t index) const {
    // The creation records run parallel to the zombie array and share its capacity, so an index
    // found in one is valid in the other.
    return GetZombieInfo(index) != nullptr ? &mCreationRecords[index] : nullptr;
}

int32_t cZombieManager::GetNumAliveZombies() {
    CacheNumAliveZombies();
    return mAliveCount;
}

int32_t cZombieManager::GetPoolOfZombie(int32_t index) const {
    for (int32_t pool = 0; pool < NUM_POOLS; ++pool) {
        if (mPoolConfig.mSize[pool] <= 0) continue;
        // A zombie's pool follows from its index alone: with ranges at bases 0 and 33, index 40
        // belongs to pool 1. ALL_POOLS as the result means that no range holds it.
        if (index >= mPoolConfig.mBase[pool] && index < mPoolConfig.mBase[pool] + mPoolConfig.mSize[pool]) return pool;
    }
    return ALL_POOLS;
}

int32_t cZombieManager::GetPoolFreeCount(int32_t pool) const {
    if (pool == ALL_POOLS) {
        int32_t free = 0;
        for (const tZombieIndexStack& stack : mZombiePoolIndexStack) free += stack.mCount;
        return free;
    }
    return pool >= 0 && pool < NUM_POOLS ? mZombiePoolIndexStack[pool].mCount : 0;
}

int32_t cZombieManager::GetPoolCount(int32_t pool) const {
    // Counts indices that are off the stack, so a destroyed zombie is included until its index is
    // pushed back. Numbers that name no pool fall through to the total.
    if (pool >= 0 && pool < NUM_POOLS) return mPoolConfig.mSize[pool] - mZombiePoolIndexStack[pool].mCount;
    if (pool == ALL_POOLS) return mTotalZombies - GetPoolFreeCount(ALL_POOLS);
    return mTotalZombies;
}

int32_t cZombieManager::PeekPool(int32_t pool) const {
    if (pool < 0 || pool >= NUM_POOLS) return -1;
    const tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
    return stack.mItems != nullptr && stack.mCount > 0 ? stack.mItems[stack.mCount - 1] : -1;
}

uint32_t cZombieManager::GetPoolChecksum(int32_t pool) const {
    return pool >= 0 && pool < NUM_POOLS ? mPoolPushChecksum[pool] : 0u;
}

uint32_t cZombieManager::GetPoolPopChecksum(int32_t pool) const {
    return pool >= 0 && pool < NUM_POOLS ? mPoolPopChecksum[pool] : 0u;
}

float cZombieManager::GetPoolFraction(int32_t pool) const {
    return pool >= 0 && pool < NUM_POOLS ? mPoolConfig.mFraction[pool] : 0.0f;
}

int32_t cZombieManager::GetPoolCapacity(int32_t pool) const {
    return pool >= 0 && pool < NUM_POOLS ? mZombiePoolIndexStack[pool].mCapacity : 0;
}

int32_t cZombieManager::CopyPoolStack(int32_t pool, uint16_t* out, int32_t capacity) const {
    if (pool < 0 || pool >= NUM_POOLS || out == nullptr) return 0;
    const tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
    const int32_t count = stack.mCount < capacity ? stack.mCount : capacity;
    // Copies from the bottom of the stack. With too little room the entries nearest the top, which
    // would be handed out next, are the ones left out.
    for (int32_t n = 0; n < count; ++n) out[n] = stack.mItems[n];
    return count;
}

int32_t cZombieManager::GetZombiesOfPool(int32_t pool, int32_t* out, int32_t capacity) const {
    int32_t found = 0;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        if (!(*mZombies)[i].IsInUse() || GetPoolOfZombie(i) != pool) continue;
        // A missing or full output array stops the search, and the number found up to then is
        // returned.
        if (out == nullptr || found >= capacity) {
            dbAssert(0 && "Memory stomp! Array size was not big enough to hold all of the zombies.");
            break;
        }
        out[found++] = i;
    }
    return found;
}

int32_t cZombieManager::GetSavedZombieTotal() const {
    // Takes off what PlanPools added to a planned total, so a saved number can be planned again
    // without growing each time.
    return mUsesPopulationLimit ? mTotalZombies : mTotalZombies - POOL_PARTITION_EXTRA;
}

void cZombieManager::CountZombiesByAuthority(int32_t* counts, int32_t length) const {
    // The array must have room for every pool, and extra entries are only zeroed. Zombies whose
    // owner lies outside the pools are not counted.
    if (counts == nullptr || length < NUM_POOLS) return;
    for (int32_t n = 0; n < length; ++n) counts[n] = 0;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        const cZombieInfo& zombie = (*mZombies)[i];
        if (!zombie.IsInUse()) continue;
        const int32_t owner = zombie.GetDeadReckonInfo()->GetOwner();
        if (owner >= 0 && owner < NUM_POOLS) ++counts[owner];
    }
}

void cZombieManager::GetListCounts(int32_t* updating, int32_t* rendering, int32_t* sprites) const {
    if (updating != nullptr) *updating = mUpdatingCount;
    if (rendering != nullptr) *rendering = mNumRenderingZombies;
    if (sprites != nullptr) *sprites = mNumSpriteZombies;
}

bool cZombieManager::AddRenderingZombie(int32_t index) {
    if (mNumRenderingZombies >= MAX_RENDERING_ZOMBIES) {
        dbAssert(0 && "mNumRenderingZombies < gMaxRenderingZombies");
        return false;
    }
    // Stores the index, not a pointer, and does not check whether the zombie is already listed;
    // StopRendering removes one entry per call.
    mRendering[mNumRenderingZombies++] = index;
    return true;
}

void cZombieManager::TracePoolStatistics() const {
    for (int32_t pool = 0; pool < NUM_POOLS; ++pool)
        dbLog("Zombie pool %d: count %d, free %d, push checksum 0x%08x, pop checksum 0x%08x\n", pool,
              GetPoolCount(pool), GetPoolFreeCount(pool), GetPoolChecksum(pool), GetPoolPopChecksum(pool));
}

int32_t cZombieManager::RecruitSecondaryGrapplers(cGameActor& actor) {
    cZombieGrapple& grapple = actor.GetStatusInfo().mGrapple;
    const cZombieInfo* grappler = grapple.GetGrapplingZombie();
    // The actor's own busy report and the theme manager's say over the actor are not kept yet (the
    // player side and the themes): neither holds a recruit back.
    if (grappler == nullptr || grapple.GetHeldZombie() != nullptr || grappler->IsGasZombie()) return 0;
    int32_t joined = 0;
    for (int32_t i = 0; i < mUpdatingCount; ++i) {
        cZombieInfo* zombie = mUpdating[i];
        if (zombie == nullptr || zombie == grappler || (zombie->mBodyType >= 22 && zombie->mBodyType <= 26)) continue;
        // Only an idle zombie can join: the others take no draw from the stream.
        if (zombie->GetState() != ZOMBIESTATE_IDLE) continue;
        // Drawn for each idle candidate before it is known whether it can join, so the stream
        // moves by one per candidate regardless of the outcome.
        const float draw = GetZombieStateServices().RandomFloat(1.0f);
        if (zombiequeries::TryJoinGrapple(*zombie, &actor, actor.GetPosition(), grapple.mInfo, draw)) ++joined;
    }
    return joined;
}

cZombieInfo* cZombieManager::FindZombieInCone(const COORD3& from, float heading, float nearReach, float halfAngle,
                                              float farReach, float angleLimit) const {
    constexpr float TWO_PI = 6.28318530718f;
    cZombieInfo* best = nullptr;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < mUpdatingCount; ++i) {
        cZombieInfo* zombie = mUpdating[i];
        if (zombie == nullptr || zombie->IsDead() || zombie->mHealth <= 0.0f) continue;
        const COORD3& at = zombie->GetPosition();
        const float dx = at.x - from.x, dz = at.z - from.z;
        const float distanceSq = dx * dx + dz * dz;
        // A heading of 0 points along +z. The remainder wraps the difference into half a turn
        // either way: bearing -3.0 against heading 3.0 gives -6.0, which becomes about 0.28
        // instead of nearly a full turn.
        const float angle = std::fabs(std::remainder(std::atan2(dx, dz) - heading, TWO_PI));
        // Two cones are joined, each with its own reach and angle, and a zombie in either one
        // qualifies. Distances ignore height.
        const bool inside = (distanceSq < nearReach * nearReach && angle <= halfAngle) ||
                            (distanceSq < farReach * farReach && angle <= angleLimit);
        // The nearest zombie wins, and of two equally near the one earlier in the updating list.
        if (inside && (best == nullptr || distanceSq < bestSq)) {
            best = zombie;
            bestSq = distanceSq;
        }
    }
    return best;
}
