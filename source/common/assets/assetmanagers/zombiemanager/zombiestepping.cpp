// The zombie stepping: the low-frequency-check pools and their picks, the enemy tags, the cap on dead
// bodies, the pool re-sort co-op peers agree by, and the frame's steps with their three job passes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"
#include "platform/kernel/processor.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/scene.h"

namespace {

// The states each low-frequency pool is keyed to, in the table's own order.
struct tPoolState {
    int8_t mPool;
    int8_t mState;
};
constexpr tPoolState POOL_STATES[] = {
    {0, 1},  {2, 1},  {2, 12}, {2, 4},  {3, 0},  {4, 0},  {4, 12}, {3, 1},  {3, 12}, {1, 1},
    {1, 53}, {0, 47}, {5, 47}, {5, 46}, {5, 42}, {6, 0},  {6, 12}, {6, 1},  {7, 0},  {7, 1},
    {7, 4},  {7, 12}, {7, 55}, {8, 0},  {9, 0},  {9, 1},  {9, 18}, {10, 13},
};
static_assert(sizeof(POOL_STATES) / sizeof(POOL_STATES[0]) == 28);

// The pools a state is keyed to, each once.
int32_t PoolsOfState(int32_t state, int32_t (&pools)[cZombieManager::ZOMBIELOWFREQUENCYCHECK_COUNT]) {
    bool seen[cZombieManager::ZOMBIELOWFREQUENCYCHECK_COUNT] = {};
    int32_t count = 0;
    for (const tPoolState& pair : POOL_STATES) {
        if (pair.mState != state || seen[pair.mPool]) continue;
        seen[pair.mPool] = true;
        pools[count++] = pair.mPool;
    }
    return count;
}

bool IsPool(int32_t pool) { return pool >= 0 && pool < cZombieManager::ZOMBIELOWFREQUENCYCHECK_COUNT; }

// The tag lists the two rotation counters walk.
constexpr int32_t LOOTER_TAGS[] = {27, 29, 31, 33, 43};
constexpr int32_t MERCENARY_TAGS[] = {28, 30, 32, 34, 44};
constexpr int32_t BODY24_TAGS[] = {130, 131, 132};
constexpr int32_t BODYTYPE_TAG_24 = 24;

constexpr int32_t LIMB_MASK_CULL_BIT = 0x4;
constexpr float CULL_FAR_LIMB_DISTANCE = 3.0f;
constexpr int32_t MINIGAME_ARENA_LEVEL_KIND = 4;

// ---- The job passes ----
// Each pass's job function works on its own items only; what each pass and the main-thread phase it
// overlaps touch is written beside UpdateZombies.

struct tPassItems {
    cZombieInfo* const* mZombies = nullptr;
    const void* mPairs = nullptr;
    tZombiePoseJob* mPoseJobs = nullptr;
};

}  // namespace

// ---- Low-frequency pools ----

void cZombieManager::RegisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state) {
    if (zombie == nullptr || !IsRealZombieState(state)) return;
    ++mLowFrequencyCounts[state];
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const int32_t index = zombie->GetZombieIndex();
    int32_t pools[ZOMBIELOWFREQUENCYCHECK_COUNT];
    const int32_t count = PoolsOfState(state, pools);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t pool = pools[n];
        const int32_t slot = info->mLowFrequencySlots[pool];
        // A second append would leave the first entry behind with no slot pointing at it.
        if (slot >= 0 && slot < mNumRegisteredZombie[pool] && mRegisteredZombiePool[pool][slot] == index) {
            dbAssertFailed("!DBNISINARRAY( zombie->GetZombieIndex(), mRegisteredZombiePool[pool], "
                           "mNumRegisteredZombie[pool] )",
                           __FILE__, __LINE__);
            continue;
        }
        if (mNumRegisteredZombie[pool] < 0 || mNumRegisteredZombie[pool] >= NUM_UPDATING_PLUS_EXTRA_ZOMBIES) {
            dbAssertFailed("mNumRegisteredZombie[pool] >= 0 && mNumRegisteredZombie[pool]< num_updating_plus_extra_zombies",
                           __FILE__, __LINE__);
            info->mLowFrequencySlots[pool] = -1;
            continue;
        }
        info->mLowFrequencySlots[pool] = mNumRegisteredZombie[pool];
        mRegisteredZombiePool[pool][mNumRegisteredZombie[pool]++] = index;
    }
}

void cZombieManager::RemoveFromLowFrequencyPool(cZombieInfo& zombie, int32_t pool) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info == nullptr || !IsPool(pool)) return;
    const int32_t slot = info->mLowFrequencySlots[pool];
    const int32_t count = mNumRegisteredZombie[pool];
    if (slot < 0 || slot >= count || mRegisteredZombiePool[pool][slot] != zombie.GetZombieIndex()) {
        dbAssertFailed("index_in_registered_pool >= 0 && index_in_registered_pool < mNumRegisteredZombie[pool] && "
                       "mRegisteredZombiePool[pool][index_in_registered_pool] == zombie->GetZombieIndex()",
                       __FILE__, __LINE__);
        return;
    }
    const int32_t last = mRegisteredZombiePool[pool][count - 1];
    mRegisteredZombiePool[pool][slot] = last;
    mNumRegisteredZombie[pool] = count - 1;
    info->mLowFrequencySlots[pool] = -1;
    if (last == zombie.GetZombieIndex()) return;
    cZombieInfo* moved = GetZombieInfo(last);
    tZombieUpdateInfo* movedInfo = moved != nullptr ? moved->GetUpdateInfo() : nullptr;
    if (movedInfo != nullptr) movedInfo->mLowFrequencySlots[pool] = slot;
}

void cZombieManager::UnregisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state) {
    if (zombie == nullptr || !IsRealZombieState(state)) return;
    if (mLowFrequencyCounts[state] > 0) --mLowFrequencyCounts[state];
    int32_t pools[ZOMBIELOWFREQUENCYCHECK_COUNT];
    const int32_t count = PoolsOfState(state, pools);
    for (int32_t n = 0; n < count; ++n) RemoveFromLowFrequencyPool(*zombie, pools[n]);
}

int32_t cZombieManager::GetLowFrequencyPoolCount(int32_t pool) const {
    return IsPool(pool) ? mNumRegisteredZombie[pool] : 0;
}

int32_t cZombieManager::GetLowFrequencyPoolMember(int32_t pool, int32_t n) const {
    return IsPool(pool) && n >= 0 && n < mNumRegisteredZombie[pool] ? mRegisteredZombiePool[pool][n] : -1;
}

void cZombieManager::ChooseLowFrequencyPicks(uint32_t frame) {
    for (int32_t pool = 0; pool < ZOMBIELOWFREQUENCYCHECK_COUNT; ++pool) {
        const int32_t members = mNumRegisteredZombie[pool];
        const int32_t picks = LOW_FREQUENCY_PICKS[pool];
        for (int32_t j = 0; j < MAX_LOW_FREQUENCY_PICKS; ++j) {
            // An empty pool has nothing to pick (no slot 0 of a stale array, no division by zero).
            if (members <= 0 || j >= picks) {
                mLowFrequencyPicks[pool][j] = -1;
                continue;
            }
            const uint64_t step = static_cast<uint64_t>(members / picks);
            const uint64_t member = (static_cast<uint64_t>(frame) + static_cast<uint64_t>(j) * step) %
                                    static_cast<uint64_t>(members);
            mLowFrequencyPicks[pool][j] = mRegisteredZombiePool[pool][member];
        }
    }
}

int32_t cZombieManager::GetLowFrequencyPick(int32_t pool, int32_t j) const {
    if (!IsPool(pool) || j < 0 || j >= LOW_FREQUENCY_PICKS[pool]) return -1;
    return mLowFrequencyPicks[pool][j];
}

bool cZombieManager::IsLowFrequencyPick(int32_t pool, int32_t index) const {
    if (!IsPool(pool) || index < 0) return false;
    for (int32_t j = 0; j < LOW_FREQUENCY_PICKS[pool]; ++j)
        if (mLowFrequencyPicks[pool][j] == index) return true;
    return false;
}

void cZombieManager::ClearLowFrequencyPools() {
    for (int32_t pool = 0; pool < ZOMBIELOWFREQUENCYCHECK_COUNT; ++pool) {
        for (int32_t n = 0; n < mNumRegisteredZombie[pool]; ++n) {
            cZombieInfo* zombie = GetZombieInfo(mRegisteredZombiePool[pool][n]);
            if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr)
                info->mLowFrequencySlots[pool] = -1;
        }
        mNumRegisteredZombie[pool] = 0;
        for (int32_t& pick : mLowFrequencyPicks[pool]) pick = -1;
    }
    for (int32_t& count : mLowFrequencyCounts) count = 0;
}

// ---- Enemy tags ----

bool cZombieManager::RegisterEnemyTag(cZombieInfo* zombie) {
    if (zombie == nullptr || mNumEnemyTags >= MAX_ENEMY_TAGS) return false;
    int32_t tag = 0;
    const int32_t bodyType = zombie->mBodyType;
    if (bodyType == BODYTYPE_LOOTER) {
        tag = LOOTER_TAGS[mEnemyTagTurn];
        mEnemyTagTurn = (mEnemyTagTurn + 1) % 5;
    } else if (bodyType == BODYTYPE_TAG_24) {
        tag = BODY24_TAGS[mEnemyTagTurn24];
        mEnemyTagTurn24 = (mEnemyTagTurn24 + 1) % 3;
    } else if (zombie->IsBodyType23To26()) {
        tag = MERCENARY_TAGS[mEnemyTagTurn];
        mEnemyTagTurn = (mEnemyTagTurn + 1) % 5;
    }
    tZombieEnemyTag& record = mEnemyTags[mNumEnemyTags++];
    record.mTag = tag;
    record.mZombieIndex = zombie->GetZombieIndex();
    record.mHeading = zombie->GetHeading();
    record.mPosition = zombie->GetPosition();
    return true;
}

bool cZombieManager::UnregisterEnemyTag(cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    for (int32_t n = 0; n < mNumEnemyTags; ++n) {
        if (mEnemyTags[n].mZombieIndex != zombie->GetZombieIndex()) continue;
        if (tZombieUpdateInfo* info = zombie->GetUpdateInfo())
            if (info->mSpecialEnemy == &mEnemyTags[n]) info->mSpecialEnemy = nullptr;
        const int32_t last = --mNumEnemyTags;
        mEnemyTags[n] = mEnemyTags[last];
        mEnemyTags[last] = tZombieEnemyTag();
        if (n == last) return true;
        // The moved record's zombie follows it while it still has a body.
        cZombieInfo* moved = GetZombieInfo(mEnemyTags[n].mZombieIndex);
        if (moved != nullptr && moved->mPhysicsProxy != nullptr && moved->GetUpdateInfo() != nullptr)
            moved->GetUpdateInfo()->mSpecialEnemy = &mEnemyTags[n];
        else if (moved != nullptr && moved->GetUpdateInfo() != nullptr &&
                 moved->GetUpdateInfo()->mSpecialEnemy == &mEnemyTags[last])
            moved->GetUpdateInfo()->mSpecialEnemy = nullptr;
        return true;
    }
    return false;
}

tZombieEnemyTag* cZombieManager::FindEnemyTag(int32_t index) {
    for (int32_t n = 0; n < mNumEnemyTags; ++n)
        if (mEnemyTags[n].mZombieIndex == index) return &mEnemyTags[n];
    return nullptr;
}

void cZombieManager::ClearEnemyTags() {
    for (tZombieEnemyTag& record : mEnemyTags) record = tZombieEnemyTag();
    mNumEnemyTags = 0;
    mEnemyTagTurn = 0;
    mEnemyTagTurn24 = 0;
}

// ---- The cap on dead bodies ----

bool cZombieManager::AddClipZombie(cZombieInfo* zombie) {
    if (zombie == nullptr || mNumClipZombies >= MAX_CLIP_ZOMBIES) return false;
    for (int32_t n = 0; n < mNumClipZombies; ++n)
        if (mClipZombies[n] == zombie) return false;
    mClipZombies[mNumClipZombies++] = zombie;
    return true;
}

void cZombieManager::RemoveClipZombie(cZombieInfo* zombie) {
    if (zombie != nullptr && mClipInfos != nullptr) {
        mClipInfos->ReleaseOwner(zombie);
        if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mClipInfoHandle = -1;
    }
    for (int32_t n = 0; n < mNumClipZombies; ++n) {
        if (mClipZombies[n] != zombie) continue;
        mClipZombies[n] = mClipZombies[--mNumClipZombies];
        mClipZombies[mNumClipZombies] = nullptr;
        return;
    }
}

void cZombieManager::SetClipReferencePoints(const COORD3* points, int32_t count) {
    mClipReferencePoints = points;
    mNumClipReferencePoints = points != nullptr ? std::max(count, 0) : -1;
}

void cZombieManager::CullClipZombies(int32_t limit) {
    mLastCulledCount = 0;
    struct tCandidate {
        cZombieInfo* mZombie;
        int32_t mClass;
        float mDistance;
    };
    tCandidate candidates[MAX_CULLED_CLIP_ZOMBIES];
    int32_t count = 0;
    for (int32_t n = 0; n < mNumClipZombies && count < MAX_CULLED_CLIP_ZOMBIES; ++n) {
        cZombieInfo* zombie = mClipZombies[n];
        if (zombie == nullptr) continue;
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        if (info == nullptr || info->mFadeTimer < 0.0f) candidates[count++] = {zombie, 0, 0.0f};
    }
    if (count <= limit) return;
    // The level's reference positions (the asset factory's level answers them); until it does, the
    // present players' positions, or a test's points.
    COORD3 gathered[tSelectionInputs::MAX_PLAYERS];
    const COORD3* points = mClipReferencePoints;
    int32_t numPoints = mNumClipReferencePoints;
    if (points == nullptr) {
        tSelectionInputs inputs;
        if (mSelectionInputs != nullptr)
            inputs = *mSelectionInputs;
        else
            GatherSelectionInputs(inputs);
        numPoints = 0;
        for (int32_t p = 0; p < tSelectionInputs::MAX_PLAYERS; ++p)
            if (inputs.mHasPlayer[p]) gathered[numPoints++] = inputs.mPlayers[p];
        points = gathered;
    }
    for (int32_t n = 0; n < count; ++n) {
        tCandidate& candidate = candidates[n];
        const cZombieInfo& zombie = *candidate.mZombie;
        float best = 1e30f;
        for (int32_t p = 0; p < numPoints; ++p) {
            const COORD3 d = zombie.GetPosition() - points[p];
            best = std::min(best, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        }
        candidate.mDistance = numPoints > 0 ? best : 0.0f;
        const bool dead = zombie.IsDead();
        int32_t cls = 0;
        if (dead) {
            const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
            const int32_t kind = info != nullptr ? info->mAnimEventKind : 0;
            const bool reacting = kind == 1 || kind == 2 || kind == 5 || kind == 6;
            cls = reacting || (info == nullptr && numPoints <= 1) ? 3 : 1;
        }
        if ((zombie.mLimbMask & LIMB_MASK_CULL_BIT) != 0 && candidate.mDistance > CULL_FAR_LIMB_DISTANCE) cls += 4;
        candidate.mClass = cls;
    }
    std::stable_sort(candidates, candidates + count, [](const tCandidate& a, const tCandidate& b) {
        if (a.mClass != b.mClass) return a.mClass > b.mClass;
        return a.mDistance > b.mDistance;
    });
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    const cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    const bool inArena = arena != nullptr && arena->IsActive();
    (void)MINIGAME_ARENA_LEVEL_KIND;
    for (int32_t n = 0; n < count - limit; ++n) {
        mLastCulled[mLastCulledCount++] = candidates[n].mZombie->GetZombieIndex();
        if (broadcasts == nullptr) continue;
        cZombieStartFadeOutBroadcastEvent event(candidates[n].mZombie);
        if (inArena) event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
}

// ---- The pool re-sort ----

void cZombieManager::ResortPools() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->FlushPendingEvent();
    if (mNumDestroyRequests > 0) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t n = 0; n < mNumDestroyRequests; ++n) {
                if (!mDestroyRequests[n].mDone) continue;
                if (tZombieDeadReckonInfo* net = GetDeadReckonInfo(mDestroyRequests[n].mIndex))
                    net->mFlags = (net->mFlags & ~tZombieDeadReckonInfo::RELEASE_STATE_MASK) |
                                  (4u << tZombieDeadReckonInfo::RELEASE_STATE_SHIFT);
            }
            ProcessDestroyRequests();
            if (broadcasts != nullptr) broadcasts->FlushPendingEvent();
        }
    }
    const int32_t pools = std::min(mPoolConfig.mPoolCount, static_cast<int32_t>(NUM_POOLS));
    for (int32_t pool = 0; pool < pools; ++pool) {
        tZombieIndexStack& stack = mZombiePoolIndexStack[pool];
        if (stack.mItems == nullptr) continue;
        const int32_t count = stack.mCount;
        uint16_t* items = stack.mItems;
        // Pushed largest first, so the smallest index ends on top.
        std::sort(items, items + count, [](uint16_t a, uint16_t b) { return a > b; });
        stack.mCount = 0;
        mPoolPushChecksum[pool] = 0;
        for (int32_t n = 0; n < count; ++n) {
            const int32_t index = items[n];
            if (index >= mTotalZombies) continue;
            ReleaseZombie(pool, index);
        }
    }
    int32_t inUse[MAX_ZOMBIES];
    for (int32_t pool = 0; pool < pools; ++pool) {
        if (mZombiePoolIndexStack[pool].mItems == nullptr) continue;
        const int32_t count = GetZombiesOfPool(pool, inUse, MAX_ZOMBIES);
        uint32_t checksum = 0;
        for (int32_t n = 0; n < count; ++n) checksum = ChecksumStep(checksum, inUse[n]);
        mPoolPopChecksum[pool] = checksum;
    }
}

void cZombieManager::ResetForResync() {
    ResortPools();
    while (mNumClipZombies > 0) {
        cZombieInfo* zombie = mClipZombies[mNumClipZombies - 1];
        const int32_t index = zombie != nullptr ? zombie->GetZombieIndex() : -1;
        RemoveClipZombie(zombie);
        if (index < 0 || GetZombieInfo(index) == nullptr || !GetZombieInfo(index)->IsInUse()) continue;
        DestroyZombieNow(index);
        FreeZombie(index);
    }
    for (int32_t n = mUpdatingCount - 1; n >= 0; --n) {
        if (mUpdating[n] != nullptr && mUpdating[n]->GetUpdating()) continue;
        mUpdating[n] = mUpdating[--mUpdatingCount];
        mUpdating[mUpdatingCount] = nullptr;
    }
    ResortPools();
}

void cZombieManager::DestroySharedPoolZombies() {
    int32_t inUse[MAX_ZOMBIES];
    const int32_t count = GetZombiesOfPool(SHARED_POOL, inUse, MAX_ZOMBIES);
    for (int32_t n = 0; n < count; ++n) RequestDestroyZombie(inUse[n], 2);
    ProcessDestroyRequests();
    ProcessDestroyRequests();
}

// ---- The frame ----

namespace {

// Job 1: each marked zombie's animation step, the current animation sampled into its own poser.
void RunAnimationStepJob(const tJobTaskData* data) {
    cZombieInfo* const* zombies = reinterpret_cast<cZombieInfo* const*>(data->mUserValue);
    for (int32_t n = data->mFirstItem, end = data->mFirstItem + data->mItemCount; n < end; ++n)
        zombies[n]->SampleAnimationSlot(0);
}

// Job 2: the gathered pairs of animation instance and target, each evaluated into its own poser.
void RunAnimationPairJob(const tJobTaskData* data) {
    const tZombieAnimationPair* pairs = reinterpret_cast<const tZombieAnimationPair*>(data->mUserValue);
    for (int32_t n = data->mFirstItem, end = data->mFirstItem + data->mItemCount; n < end; ++n)
        pairs[n].mZombie->SampleAnimationSlot(pairs[n].mSlot);
}

// Job 3: each filled record's pose into its zombie's own pose buffer.
void RunPoseJob(const tJobTaskData* data) {
    tZombiePoseJob* jobs = reinterpret_cast<tZombiePoseJob*>(data->mUserValue);
    for (int32_t n = data->mFirstItem, end = data->mFirstItem + data->mItemCount; n < end; ++n)
        jobs[n].mZombie->BuildPose(jobs[n].mWorld);
}

constexpr const char* JOB_NAME = "zombie update";
// The crew: job thread 0 on its zombie update queue. A second thread costs the main thread a second
// wake (6 to 20 us on the shared 15-core test machine), more than its share of the passes saves.
constexpr int32_t CREW_QUEUE = 1;
constexpr int32_t CREW_THREADS = 1;
// One hand-off a frame: one task for each job thread of the crew, each claiming items of every pass
// opened to it as the main thread does once its own phase is done, so no side waits while items are left.
constexpr int32_t JOB_PIECES = CREW_THREADS;
// Items are claimed a few at a time: a claim is one atomic exchange, and a chunk is small enough that
// the side that finishes first never waits long for another's last one.
constexpr int32_t CLAIM_ITEMS = 4;
// A pass of fewer items than two claims leaves the other side at most one: never worth sharing.
constexpr int32_t FEWEST_SHARED_ITEMS = 2 * CLAIM_ITEMS;
// Passes whose work, by their measured main-thread cost, is below this never try a crew: the wake of a
// sleeping job thread alone costs its waker 6 to 20 us on the shared 15-core test machine, and the job
// threads' items run slower than the main thread's (their data comes from its cache).
constexpr double CREW_WORK_FLOOR = 30e-6;
// How fast the measured costs and the crew's gain follow the frames: about the last ten count.
constexpr double COST_FOLLOW = 0.1;
// Every so many frames the frame takes the other choice than the measured one, so both the main
// thread's cost of the passes and the crew's gain stay measured as the machine's load changes.
constexpr int32_t CREW_PROBE_FRAMES = 64;
// How long a crew thread polls for the frame's next pass before it ends its task: the main-thread
// phases between passes take tens to hundreds of microseconds; a thread that gave up costs the later
// passes its help, never a wrong result.
constexpr double CREW_POLL_SECONDS = 1e-3;
// How long the main thread polls for a job thread's last claim, or the crew's end, before it yields
// or blocks: a claim is a few microseconds, a blocked wait costs a wake on each side.
constexpr double FINISH_SPIN_SECONDS = 200e-6;
// How long a frame whose passes must all be shared waits for a crew thread to join each of them.
constexpr double FORCED_JOIN_SECONDS = 0.1;

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// Runs the pass's items, claiming them until none are left; the time spent counts towards the pass's
// measured cost. The main thread claims from the front and the job threads from the back, so each side
// works on neighbouring zombies and the two meet once, in the middle.
int32_t cZombieManager::tZombiePass::RunClaims(bool fromBack) {
    const double begin = NowSeconds();
    int32_t ran = 0;
    uint64_t range = mRange.load(std::memory_order_seq_cst);
    for (;;) {
        const uint32_t front = static_cast<uint32_t>(range), back = static_cast<uint32_t>(range >> 32);
        if (front >= back) break;
        const uint32_t take = std::min<uint32_t>(CLAIM_ITEMS, back - front);
        const uint32_t first = fromBack ? back - take : front;
        const uint64_t rest = fromBack ? (uint64_t{back - take} << 32) | front : (uint64_t{back} << 32) | (front + take);
        if (!mRange.compare_exchange_weak(range, rest, std::memory_order_seq_cst)) continue;
        tJobTaskData data;
        data.mFirstItem = static_cast<int32_t>(first);
        data.mItemCount = static_cast<int32_t>(take);
        data.mUserValue = mData;
        mFunction(&data);
        ran += data.mItemCount;
        range = mRange.load(std::memory_order_seq_cst);
    }
    if (ran > 0) mBusyNanoseconds.fetch_add(static_cast<int64_t>((NowSeconds() - begin) * 1e9), std::memory_order_relaxed);
    return ran;
}

namespace {

// Set on the main thread while it submits: a piece the job manager cannot queue runs right there, and
// must not wait there for passes the main thread opens only after the submit.
thread_local bool gSubmitting = false;

// A job thread's piece of the frame's crew: it joins each pass opened to the crew, claiming items as
// the main thread does, and says when its claims on it have ended (the release lets the main thread
// read the items' results once it sees the count). It ends when the frame closes the crew, or when no
// pass comes for a while. Entering a pass before claiming from it (both in the one total order) means
// the main thread, once it has seen the last item taken, sees every thread that may still run one.
void RunZombieCrew(const tJobTaskData* data) {
    auto* crew = reinterpret_cast<cZombieManager::tZombieCrew*>(data->mUserValue);
    if (!gSubmitting) {
        int32_t served = -1;
        double idleSince = NowSeconds();
        for (uint32_t polls = 1;; ++polls) {
            const int32_t open = crew->mOpenKind.load(std::memory_order_acquire);
            if (open > served) {
                cZombieManager::tZombiePass& pass = crew->mPasses[open];
                pass.mEntered.fetch_add(1, std::memory_order_seq_cst);
                const int32_t ran = pass.RunClaims(true);
                if (ran > 0) pass.mJobThreadItems.fetch_add(ran, std::memory_order_relaxed);
                pass.mDone.fetch_add(1, std::memory_order_release);
                served = open;
                idleSince = NowSeconds();
                continue;
            }
            if (crew->mClosed.load(std::memory_order_acquire)) break;
            // A crew thread the machine put on the main thread's processor would only take its time. A
            // crew that must take part in every pass stays to the frame's end.
            if (!crew->mStays && polls % 32 == 1 &&
                ((crew->mMainProcessor >= 0 && kernel::GetCurrentProcessorNumber() == crew->mMainProcessor) ||
                 NowSeconds() - idleSince > CREW_POLL_SECONDS))
                break;
            CpuRelax();
        }
    }
    crew->mLeft.fetch_add(1, std::memory_order_release);
}

}  // namespace

// Forms the frame's crew: one submission of one task a crew thread. False when no job record is free
// (both are taken) or the job threads do not run; the passes then run on the main thread.
bool cZombieManager::FormZombieCrew() {
    tZombieCrew& crew = mCrew;
    cJobManager* manager = GetJobManager();
    cJobSystem* system = manager != nullptr ? GetJobSystem() : nullptr;
    const int32_t queue = system != nullptr ? system->GetJobQueue(CREW_QUEUE) : -1;
    const int32_t job = queue >= 0 ? manager->AllocateJob() : -1;
    cJob* record = job >= 0 ? manager->GetJob(job) : nullptr;
    if (record == nullptr || !record->Init(JOB_NAME, JOB_PIECES, RunZombieCrew, queue)) {
        if (job >= 0) manager->FreeJob(job);
        return false;
    }
    crew.mPasses = mPasses;
    crew.mOpenKind.store(-1, std::memory_order_relaxed);
    crew.mClosed.store(false, std::memory_order_relaxed);
    crew.mLeft.store(0, std::memory_order_relaxed);
    crew.mPieces = JOB_PIECES;
    crew.mMainProcessor = kernel::GetCurrentProcessorNumber();
    crew.mStays = mJobPassesAlwaysHandedOff;
    gSubmitting = true;
    // One item a piece: every piece joins every pass.
    const int32_t handle = manager->Submit(job, JOB_PIECES, reinterpret_cast<uintptr_t>(&crew));
    gSubmitting = false;
    if (handle < 0) {
        manager->FreeJob(job);
        return false;
    }
    crew.mManager = manager;
    crew.mJob = job;
    crew.mHandle = handle;
    return true;
}

void cZombieManager::RetireZombieCrew() {
    tZombieCrew& crew = mCrew;
    if (crew.mManager == nullptr) return;
    cJobManager* manager = crew.mManager;
    crew.mClosed.store(true, std::memory_order_release);
    // A piece no thread has started is taken back rather than waited for; every other one ends at once.
    const int32_t started = crew.mPieces - manager->Withdraw(crew.mHandle);
    const double until = NowSeconds() + FINISH_SPIN_SECONDS;
    while ((crew.mLeft.load(std::memory_order_acquire) < started || !manager->IsDone(crew.mHandle)) &&
           NowSeconds() < until)
        CpuRelax();
    manager->Wait(crew.mHandle);
    manager->Release(crew.mHandle);
    manager->FreeJob(crew.mJob);
    crew.mManager = nullptr;
    crew.mHandle = -1;
    crew.mJob = -1;
}

// Decides the frame's crew from the passes still to come (the first with the items given, the others
// with their last frame's count): passes too small by their measured main-thread cost run there; for
// the others the crew is formed while its measured gain (what the passes would have cost the main
// thread, less what they and the crew did cost it) is above zero, with a probe of the other choice
// every few frames.
void cZombieManager::ChooseZombieCrew(int32_t kind, int32_t count) {
    mCrewChosen = true;
    double work = 0.0;
    bool shareable = false;
    for (int32_t k = kind; k < NUM_JOB_PASSES; ++k) {
        const int32_t items = k == kind ? count : mLastPassItems[k];
        if (items < FEWEST_SHARED_ITEMS) continue;
        shareable = true;
        work += mPassSecondsPerItem[k] * items;
    }
    bool crew = false;
    if (mJobPassesAlwaysHandedOff) {
        crew = shareable;
    } else if (shareable && work >= CREW_WORK_FLOOR) {
        crew = !mCrewGainMeasured || mCrewGain > 0.0;
        if (++mCrewProbeFrames >= CREW_PROBE_FRAMES) {
            mCrewProbeFrames = 0;
            crew = !crew;
        }
    }
    if (!crew) return;
    const double begin = NowSeconds();
    if (FormZombieCrew()) mCrewFrameSeconds += NowSeconds() - begin;
}

// Ends the frame's crew and notes what it gained the main thread.
void cZombieManager::EndZombieFrameCrew() {
    mCrewChosen = false;
    if (mCrew.mManager == nullptr) return;
    const double begin = NowSeconds();
    RetireZombieCrew();
    mCrewFrameSeconds += NowSeconds() - begin;
    // A frame the machine stretched counts no more than the passes' whole work either way.
    const double gain = std::clamp(mCrewInlineSeconds - mCrewFrameSeconds, -mCrewInlineSeconds - 1e-6, mCrewInlineSeconds);
    mCrewGain = mCrewGainMeasured ? mCrewGain + (gain - mCrewGain) * COST_FOLLOW : gain;
    mCrewGainMeasured = true;
    mCrewFrameSeconds = 0.0;
    mCrewInlineSeconds = 0.0;
}

// A pass goes to the frame's crew when the crew is formed and the pass has items enough to share. The
// crew is chosen at the frame's start (its wake then overlaps the frame's first steps) while the first
// pass has lately come soon enough for the crew to wait for it, else at the first pass. Any other pass
// runs here and now on the main thread, so no zombie misses its step. Its overlapping phase touches
// other fields, so where the items run does not change the result.
void cZombieManager::StartZombiePass(int32_t kind, tJobFunction function, int32_t count, uintptr_t data) {
    tZombiePass& pass = mPasses[kind];
    mCurrentPass = kind;
    if (mFirstPassAt < 0.0) mFirstPassAt = NowSeconds();
    pass.mKind = kind;
    pass.mFunction = function;
    pass.mData = data;
    pass.mCount = count;
    pass.mRange.store(static_cast<uint64_t>(std::max(count, 0)) << 32, std::memory_order_relaxed);
    pass.mBusyNanoseconds.store(0, std::memory_order_relaxed);
    pass.mOpenedToCrew = false;
    pass.mEntered.store(0, std::memory_order_relaxed);
    pass.mDone.store(0, std::memory_order_relaxed);
    pass.mJobThreadItems.store(0, std::memory_order_relaxed);
    mLastPassItems[kind] = count;
    if (!mJobPassesOnMainThread && !mCrewChosen) ChooseZombieCrew(kind, count);
    // A crew whose threads have all given up runs nothing more: the main thread then claims every item.
    if (mCrew.mManager != nullptr && count >= FEWEST_SHARED_ITEMS) {
        pass.mOpenedToCrew = true;
        mCrewInlineSeconds += mPassSecondsPerItem[kind] * count;
        mCrew.mOpenKind.store(kind, std::memory_order_release);
        ++mLastThreadedPasses;
        return;
    }
    pass.RunClaims();
    NotePassCost(pass);
    ++mLastMainThreadPasses;
}

void cZombieManager::FinishZombiePass() {
    if (mCurrentPass < 0) return;
    tZombiePass& pass = mPasses[mCurrentPass];
    mCurrentPass = -1;
    if (!pass.mOpenedToCrew) return;
    const double begin = NowSeconds();
    // Every pass shared: the main thread lets a crew thread join the pose pass, the frame's last and
    // largest, before it claims (the threaded test's and the benchmark's setting; bounded, so a crew
    // that never starts cannot hold the frame).
    if (mJobPassesAlwaysHandedOff && pass.mKind == NUM_JOB_PASSES - 1) {
        while (pass.mEntered.load(std::memory_order_seq_cst) == 0 &&
               mCrew.mLeft.load(std::memory_order_acquire) < mCrew.mPieces && NowSeconds() - begin < FORCED_JOIN_SECONDS)
            std::this_thread::yield();
    }
    // What the job threads have not claimed yet is run here.
    pass.RunClaims();
    // Every thread that may still run an item has entered by now: wait for their last claims.
    const double claimed = NowSeconds();
    while (pass.mDone.load(std::memory_order_acquire) < pass.mEntered.load(std::memory_order_seq_cst)) {
        if (NowSeconds() - claimed < FINISH_SPIN_SECONDS)
            CpuRelax();
        else
            std::this_thread::yield();  // the thread holding the last claim was put aside by the machine
    }
    mCrewFrameSeconds += NowSeconds() - begin;
    mLastJobThreadItems += pass.mJobThreadItems.load(std::memory_order_relaxed);
}

// The main thread's cost of an item, from the passes it ran alone.
void cZombieManager::NotePassCost(const tZombiePass& pass) {
    if (pass.mCount <= 0) return;
    const double perItem = static_cast<double>(pass.mBusyNanoseconds.load(std::memory_order_relaxed)) * 1e-9 /
                           static_cast<double>(pass.mCount);
    NoteCost(mPassSecondsPerItem[pass.mKind], perItem);
}

// A frame the machine stretched (the thread was preempted mid-pass) counts at most twice the cost so
// far, so that one such frame does not change the choice of the next ones.
void cZombieManager::NoteCost(double& cost, double measured) {
    cost = cost > 0.0 ? cost + (std::min(measured, 2.0 * cost) - cost) * COST_FOLLOW : measured;
}

// What each job pass and the main-thread phase it overlaps touch; they share nothing but reads of
// records neither writes:
// - Job 1 writes only the slot-0 animation instance of each marked zombie (its poser's joints and
//   sampled time and root). The probes beside it read positions, headings, states, the target lists
//   and the world (through the manager's probe phantom) and write the update info's targets, facing
//   and probe results; they read no poser and no pose buffer.
// - Job 2 writes only the outgoing (blend) instances of the gathered pairs. The near-target time, the
//   countdown, the hit-reaction kind and the body mode beside it write the update info's target time,
//   countdown, animation-event kind, status bytes and the physics body's mode and filter; they read no
//   poser and no pose buffer.
// - Job 3 reads each record's slot instances and writes that zombie's own pose buffer (never a
//   shared one). The ledge and wander probes beside it read positions, headings and states and write
//   the update info's ledge, step and wander results; they read no pose buffer.
// Nothing in a job reads or writes another zombie, the manager, the world or the scene. The main thread
// runs its share of a pass's items only after its own phase, so the two never overlap there.
void cZombieManager::UpdateZombies(float dt) {
    // Persistent constant blocks freed last frame can be handed out again.
    if (RenderObjectExists()) cSubmitRender::Instance().ReturnFreedConstantBlocks();
    mModelZombieCount = 0;
    mFadingZombieCount = 0;
    mLastThreadedPasses = 0;
    mLastMainThreadPasses = 0;
    mLastJobThreadItems = 0;
    const double frameBegin = NowSeconds();
    mFirstPassAt = -1.0;
    // The crew is woken here, so its wake overlaps the frame's first steps, while the first pass has
    // lately come soon enough that the crew still waits for it.
    if (!mJobPassesOnMainThread && mCrewLead >= 0.0 && mCrewLead < 0.5 * CREW_POLL_SECONDS)
        ChooseZombieCrew(0, mLastPassItems[0]);
    // 1. The list can change while the steps run (a zombie stops updating): the frame works on a copy.
    int32_t count = 0;
    for (int32_t n = 0; n < mUpdatingCount && count < MAX_UPDATING_ZOMBIES; ++n)
        if (mUpdating[n] != nullptr) mFrameZombies[count++] = mUpdating[n];
    mFadeStarted = false;
    mLocalUpdatingCount = 0;
    mDeadUpdatingCount = 0;
    for (int32_t n = 0; n < count; ++n) {
        if (mFrameZombies[n]->IsLocallyOwned()) ++mLocalUpdatingCount;
        if (mFrameZombies[n]->IsDead()) ++mDeadUpdatingCount;
    }
    ++mUpdateFrames;
    if (count > mMostUpdating) mMostUpdating = count;
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->GetUpdateInfo() == nullptr && !mFrameZombies[n]->IsQueuedForRelease()) ++mUpdatingWithoutInfo;
    // 2. The picks rotate with the render frame counter.
    const uint32_t frame = mPickFrame >= 0             ? static_cast<uint32_t>(mPickFrame)
                           : RenderObjectExists() ? cSubmitRender::Instance().GetFrameNumber()
                                                  : static_cast<uint32_t>(mUpdateFrames);
    ChooseLowFrequencyPicks(frame);
    // 3. The fade runs faster while the clip-info manager is more than half full.
    mClipTimeFactor = mNumClipZombies * 2 > MAX_CLIP_ZOMBIES
                          ? static_cast<float>(mNumClipZombies) * 20.0f / static_cast<float>(MAX_CLIP_ZOMBIES) * dt
                          : dt;
    // The bodies as the world's last step left them.
    if (physics::cWorld* world = physics::cWorld::Get()) {
        world->Lock();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->ReadBackPhysicsBody();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->PostPhysicsStep(mScene, dt);
        world->Unlock();
    } else {
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->ReadBackPhysicsBody();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->PostPhysicsStep(mScene, dt);
    }
    // 4. Behaviour; those whose pose is rebuilt take part in the job passes.
    int32_t animated = 0;
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->UpdateBehaviour(mScene, dt)) mAnimatedZombies[animated++] = mFrameZombies[n];
    mMarkedCount = animated;
    for (int32_t n = 0; n < animated; ++n) mAnimatedZombies[n]->PrepareAnimationSlot(0);
    // 5, 6. Job 1 beside the probes.
    if (animated > 0) StartZombiePass(0, RunAnimationStepJob, animated, reinterpret_cast<uintptr_t>(mAnimatedZombies));
    // The probes write only the update info's target list and probe results, and move the probe
    // phantom; job 1 touches the animation slots alone.
    for (int32_t n = 0; n < count; ++n) {
        NoteZombieStep(ZOMBIE_STEP_PROBES, mFrameZombies[n]);
        PlaceProbePhantom(*mFrameZombies[n]);
        mFrameZombies[n]->UpdateProbes(dt);
    }
    FinishZombiePass();
    // 7. At most 14 bodies stay clipped.
    CullClipZombies(CLIP_BODY_LIMIT);
    // Clip records given back wait out the frames that may still draw them.
    if (mClipInfos != nullptr) mClipInfos->Update();
    // 8, 9. Job 2 over the animation pairs, beside the owner's near-target time and countdown and
    // everyone's hit reaction kind and body mode.
    mAnimationPairCount = 0;
    for (int32_t n = 0; n < animated; ++n)
        for (int32_t slot = 1; slot < tZombieAnimInfo::NUM_SLOTS; ++slot)
            if (mAnimationPairCount < MAX_ANIMATION_PAIRS && mAnimatedZombies[n]->PrepareAnimationSlot(slot))
                mAnimationPairs[mAnimationPairCount++] = {mAnimatedZombies[n], slot};
    if (mAnimationPairCount > 0)
        StartZombiePass(1, RunAnimationPairJob, mAnimationPairCount, reinterpret_cast<uintptr_t>(mAnimationPairs));
    for (int32_t n = 0; n < count; ++n) {
        cZombieInfo* zombie = mFrameZombies[n];
        if (zombie->IsLocallyOwned()) {
            NoteZombieStep(ZOMBIE_STEP_NEAR_TARGET_TIME, zombie);
            zombie->UpdateNearTargetTime(dt);
            NoteZombieStep(ZOMBIE_STEP_COUNTDOWN, zombie);
            if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mCountdown = std::max(info->mCountdown - dt, 0.0f);
        }
    }
    for (int32_t n = 0; n < count; ++n) {
        cZombieInfo* zombie = mFrameZombies[n];
        NoteZombieStep(ZOMBIE_STEP_HIT_REACTION_KIND, zombie);
        cZombieInfo::SetHitReactionKind(zombie, dt);
        NoteZombieStep(ZOMBIE_STEP_BODY_MODE, zombie);
        zombie->UpdatePhysicsBodyMode(dt);
    }
    FinishZombiePass();
    // 10, 11. The pose records, then job 3 beside the ledge and wander probes of the zombies proper.
    mPoseJobCount = 0;
    mWanderingCount = 0;
    for (int32_t n = 0; n < animated; ++n) {
        NoteZombieStep(ZOMBIE_STEP_FINISH_ANIMATION, mAnimatedZombies[n]);
        mPoseJobCount = mAnimatedZombies[n]->FinishAnimation(mScene, dt, mPoseJobs, mPoseJobCount, MAX_POSE_JOBS);
    }
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->GetState() == ZOMBIESTATE_WANDER) ++mWanderingCount;
    // The pose pass finds every slot sampled at its time, so no poser samples (or takes a
    // decompression buffer) off the main thread there.
    for (int32_t n = 0; n < mPoseJobCount; ++n)
        for (int32_t slot = 0; slot < tZombieAnimInfo::NUM_SLOTS; ++slot) mPoseJobs[n].mZombie->SampleAnimationSlot(slot, true);
    if (mPoseJobCount > 0)
        StartZombiePass(2, RunPoseJob, mPoseJobCount, reinterpret_cast<uintptr_t>(mPoseJobs));
    for (int32_t n = 0; n < count; ++n) {
        cZombieInfo* zombie = mFrameZombies[n];
        if (zombie->IsMercenaryOrLooter()) continue;
        // The ledge line and the wander point write only their update-info fields; job 3 poses.
        NoteZombieStep(ZOMBIE_STEP_PROBE_LEDGE, zombie);
        PlaceProbePhantom(*zombie);
        zombie->ProbeLedge();
        NoteZombieStep(ZOMBIE_STEP_PROBE_WANDER_TARGET, zombie);
        zombie->ProbeWanderTarget();
    }
    FinishZombiePass();
    EndZombieFrameCrew();
    if (mFirstPassAt >= 0.0) NoteCost(mCrewLead, mFirstPassAt - frameBegin);
    mPosesBuilt += mPoseJobCount;
    mThreadedPassTotal += mLastThreadedPasses;
    mMainThreadPassTotal += mLastMainThreadPasses;
    int32_t bodies = 0;
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->mPhysicsProxy != nullptr) ++bodies;
    if (bodies > mMostBodies) mMostBodies = bodies;
    // 12. Root motion, the body, the preemptive ragdoll and the look-at of the animated zombies. The
    // attached props' own update is the zombie prop registry's (attached props answer it).
    for (int32_t n = 0; n < animated; ++n) {
        cZombieInfo* zombie = mAnimatedZombies[n];
        NoteZombieStep(ZOMBIE_STEP_ROOT_MOTION, zombie);
        zombie->ApplyRootMotion();
        NoteZombieStep(ZOMBIE_STEP_DRIVE_BODY, zombie);
        zombie->DrivePhysicsBody(dt);
        NoteZombieStep(ZOMBIE_STEP_PREEMPTIVE_RAGDOLL, zombie);
        zombie->UpdatePreemptiveRagdoll(dt);
        NoteZombieStep(ZOMBIE_STEP_LOOK_AT, zombie);
        zombie->UpdateLookAt(dt);
    }
    // 13. The statistics ring: the squared change of the locally owned count.
    mPlanner.AddLocalCountStatistic(mLocalUpdatingCount);
    // 14. The wanderer cap.
    const float share = GetWanderingZombies();
    mTooManyWanderers = static_cast<float>(mWanderingCount) >= static_cast<float>(count) * share;
}
