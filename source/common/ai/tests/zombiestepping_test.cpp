// The zombie stepping: the low-frequency pools and their rotating picks, the enemy tags, the cap on
// dead bodies, the pool re-sort, and the frame's job passes on the job threads against the same
// frames stepped on the main thread alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

constexpr float FRAME = 1.0f / 30.0f;

// The scene's zombie manager with a level's array and quiet state tables.
class cStepWorld {
public:
    explicit cStepWorld(int32_t total = 1500) : mZombies(*mWorld.Scene().GetZombieManager()) {
        EXPECT_TRUE(testsupport::PrepareZombiePools(mZombies, total));
        mStates.Install(mZombies);
    }
    ~cStepWorld() { mZombies.SetStateHandlers(nullptr); }
    // An updating zombie of that body type from the shared pool.
    cZombieInfo& Create(int32_t bodyType = 0, bool updating = true) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mSet = bodyType;
        cZombieInfo* zombie = mZombies.CreateZombie(request);
        EXPECT_NE(zombie, nullptr);
        zombie->mBodyType = bodyType;
        if (updating) zombie->SetUpdating(true, &mWorld.Scene());
        return *zombie;
    }
    cScene& Scene() { return mWorld.Scene(); }
    cZombieManager& Zombies() { return mZombies; }

private:
    gametest::cGameWorld mWorld;
    cZombieManager& mZombies;
    testsupport::tQuietZombieStates mStates;
};

std::vector<int32_t> PoolsHolding(const cZombieManager& zombies, int32_t index) {
    std::vector<int32_t> pools;
    for (int32_t pool = 0; pool < cZombieManager::ZOMBIELOWFREQUENCYCHECK_COUNT; ++pool)
        for (int32_t n = 0; n < zombies.GetLowFrequencyPoolCount(pool); ++n)
            if (zombies.GetLowFrequencyPoolMember(pool, n) == index) pools.push_back(pool);
    return pools;
}

TEST(ZombieStepping, RegisteringAStateJoinsItsPoolsAndLeavingMovesTheLastIntoTheSlot) {
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    struct tCase {
        int32_t mState;
        std::vector<int32_t> mPools;
    };
    const tCase cases[] = {
        {ZOMBIESTATE_CHASE, {0, 1, 2, 3, 6, 7, 9}},
        {ZOMBIESTATE_IDLE, {3, 4, 6, 7, 8, 9}},
        {ZOMBIESTATE_WANDER, {2, 3, 4, 6, 7}},
        {47, {0, 5}},
        {ZOMBIESTATE_SQUIRM, {10}},
        {ZOMBIESTATE_TAKINGDAMAGE, {}},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = world.Create();
        zombies.RegisterLowFrequencyZombie(&zombie, c.mState);
        EXPECT_EQ(PoolsHolding(zombies, zombie.GetZombieIndex()), c.mPools) << c.mState;
        zombies.UnregisterLowFrequencyZombie(&zombie, c.mState);
        EXPECT_TRUE(PoolsHolding(zombies, zombie.GetZombieIndex()).empty()) << c.mState;
        for (int32_t slot : zombie.GetUpdateInfo()->mLowFrequencySlots) EXPECT_EQ(slot, -1) << c.mState;
    }

    // Three in pool 10: removing the first moves the last into its slot, and its slot index follows.
    cZombieInfo* squirming[3] = {&world.Create(), &world.Create(), &world.Create()};
    for (cZombieInfo* zombie : squirming) zombies.RegisterLowFrequencyZombie(zombie, ZOMBIESTATE_SQUIRM);
    zombies.UnregisterLowFrequencyZombie(squirming[0], ZOMBIESTATE_SQUIRM);
    ASSERT_EQ(zombies.GetLowFrequencyPoolCount(10), 2);
    EXPECT_EQ(zombies.GetLowFrequencyPoolMember(10, 0), squirming[2]->GetZombieIndex());
    EXPECT_EQ(squirming[2]->GetUpdateInfo()->mLowFrequencySlots[10], 0);
    EXPECT_EQ(squirming[1]->GetUpdateInfo()->mLowFrequencySlots[10], 1);
}

TEST(ZombieStepping, InconsistentRegistrationsAreRefusedWithoutCorruptingOthers) {
    cAssertRecorder asserts;
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieInfo& a = world.Create();
    cZombieInfo& b = world.Create();
    // Twice in the same state: one entry.
    zombies.RegisterLowFrequencyZombie(&a, ZOMBIESTATE_SQUIRM);
    zombies.RegisterLowFrequencyZombie(&a, ZOMBIESTATE_SQUIRM);
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 1);
    zombies.RegisterLowFrequencyZombie(&b, ZOMBIESTATE_SQUIRM);
    // A slot index that names another zombie's entry is left alone.
    a.GetUpdateInfo()->mLowFrequencySlots[10] = 1;
    zombies.UnregisterLowFrequencyZombie(&a, ZOMBIESTATE_SQUIRM);
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 2);
    EXPECT_EQ(zombies.GetLowFrequencyPoolMember(10, 1), b.GetZombieIndex());
    EXPECT_EQ(b.GetUpdateInfo()->mLowFrequencySlots[10], 1);
    // Leaving a state never entered removes nothing.
    zombies.UnregisterLowFrequencyZombie(&b, ZOMBIESTATE_CHASE);
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 2);
    // Without an update info there is no slot to keep: refused.
    cZombieInfo& bare = world.Create(0, false);
    zombies.RegisterLowFrequencyZombie(&bare, ZOMBIESTATE_SQUIRM);
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 2);
    EXPECT_GT(asserts.Count(), 0);
}

TEST(ZombieStepping, AFullPoolRefusesTheAppendAndTheSlotStaysUnset) {
    cAssertRecorder asserts;
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    std::vector<cZombieInfo*> made;
    for (int32_t n = 0; n < cZombieManager::NUM_UPDATING_PLUS_EXTRA_ZOMBIES; ++n) {
        cZombieInfo& zombie = world.Create();
        ASSERT_NE(zombie.GetUpdateInfo(), nullptr) << n;
        zombies.RegisterLowFrequencyZombie(&zombie, ZOMBIESTATE_SQUIRM);
        made.push_back(&zombie);
    }
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 250);
    // The update infos are all lent: move one to a fresh zombie to reach a 251st registration.
    cZombieInfo& extra = world.Create(0, false);
    tZombieUpdateInfo* info = made.back()->GetUpdateInfo();
    zombies.UnregisterLowFrequencyZombie(made.back(), ZOMBIESTATE_SQUIRM);
    zombies.RegisterLowFrequencyZombie(made.back(), ZOMBIESTATE_SQUIRM);
    made.back()->mUpdateInfo = nullptr;
    tZombieUpdateInfo spare;
    extra.mUpdateInfo = &spare;
    zombies.RegisterLowFrequencyZombie(&extra, ZOMBIESTATE_SQUIRM);
    EXPECT_EQ(zombies.GetLowFrequencyPoolCount(10), 250);
    EXPECT_EQ(spare.mLowFrequencySlots[10], -1);
    EXPECT_GT(asserts.Count(), 0);
    extra.mUpdateInfo = nullptr;
    made.back()->mUpdateInfo = info;
}

TEST(ZombieStepping, PicksRotateWithTheFrameByTheirRule) {
    // Pool 7 (30 picks) and pool 0 (1 pick) both hold the chasers; pool 10 (1 pick) stays empty.
    struct tCase {
        int32_t mMembers;
        uint32_t mFrame;
        int32_t mPool;
        std::vector<int32_t> mMembersPicked;  // member numbers, in pick order
    };
    std::vector<int32_t> everySecond;
    for (int32_t j = 0; j < 30; ++j) everySecond.push_back((5 + 2 * j) % 60);
    const tCase cases[] = {
        {3, 4, 7, std::vector<int32_t>(30, 1)},   // 3 / 30 = 0: one member, b mod 3
        {3, 5, 7, std::vector<int32_t>(30, 2)},   // and the next frame the next one
        {60, 5, 7, everySecond},                  // every second member from b mod 60
        {60, 7, 0, {7}},
        {3, 65, 2, {2, 0, 1}},                    // 3 picks of 3: each once, rotated
        {0, 9, 7, {}},                            // an empty pool picks nobody
    };
    for (const tCase& c : cases) {
        cStepWorld fresh;
        cZombieManager& pools = fresh.Zombies();
        std::vector<int32_t> members;
        for (int32_t n = 0; n < c.mMembers; ++n) {
            cZombieInfo& zombie = fresh.Create();
            pools.RegisterLowFrequencyZombie(&zombie, ZOMBIESTATE_CHASE);
            members.push_back(zombie.GetZombieIndex());
        }
        pools.ChooseLowFrequencyPicks(c.mFrame);
        const int32_t picks = cZombieManager::LOW_FREQUENCY_PICKS[c.mPool];
        for (int32_t j = 0; j < picks; ++j) {
            const int32_t expected = c.mMembersPicked.empty() ? -1 : members[c.mMembersPicked[j]];
            EXPECT_EQ(pools.GetLowFrequencyPick(c.mPool, j), expected) << c.mMembers << " " << c.mFrame << " " << j;
        }
        if (c.mMembers == 0) {
            EXPECT_FALSE(pools.IsLowFrequencyPick(c.mPool, 0));
        }
        if (c.mMembers == 3 && c.mPool == 7) {
            EXPECT_TRUE(pools.IsLowFrequencyPick(7, members[c.mFrame % 3]));
            EXPECT_FALSE(pools.IsLowFrequencyPick(7, members[(c.mFrame + 1) % 3]));
        }
    }
    // The picks per pool.
    const int32_t expectedPicks[] = {1, 2, 3, 3, 1, 6, 3, 30, 10, 5, 1};
    for (int32_t pool = 0; pool < cZombieManager::ZOMBIELOWFREQUENCYCHECK_COUNT; ++pool)
        EXPECT_EQ(cZombieManager::LOW_FREQUENCY_PICKS[pool], expectedPicks[pool]);
}

TEST(ZombieStepping, TheAttackTestsAskTheManagersPicks) {
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieInfo& a = world.Create();
    cZombieInfo& b = world.Create();
    zombies.RegisterLowFrequencyZombie(&a, ZOMBIESTATE_SQUIRM);
    zombies.RegisterLowFrequencyZombie(&b, ZOMBIESTATE_SQUIRM);
    zombies.ChooseLowFrequencyPicks(1);
    EXPECT_FALSE(GetZombieHitServices().IsLowFrequencyPick(a, 10));
    EXPECT_TRUE(GetZombieHitServices().IsLowFrequencyPick(b, 10));
    EXPECT_FALSE(GetZombieHitServices().IsLowFrequencyPick(b, 7));
}

TEST(ZombieStepping, EnemyTagsRotateByBodyTypeAndTheTableHoldsFifty) {
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    // Creation tags the mercenaries and the looter; the looter and the mercenaries share a counter.
    struct tCase {
        int32_t mBodyType;
        int32_t mTag;
    };
    const tCase cases[] = {{22, 27}, {23, 30}, {22, 31}, {25, 34}, {26, 44}, {22, 27}, {24, 130},
                           {24, 131}, {24, 132}, {24, 130}, {0, -2}};
    int32_t tagged = 0;
    for (const tCase& c : cases) {
        cZombieInfo& zombie = world.Create(c.mBodyType, false);
        if (c.mTag == -2) {
            EXPECT_EQ(zombies.FindEnemyTag(zombie.GetZombieIndex()), nullptr);
            // Asked for directly, another body type is tagged 0.
            EXPECT_TRUE(zombies.RegisterEnemyTag(&zombie));
            EXPECT_EQ(zombies.FindEnemyTag(zombie.GetZombieIndex())->mTag, 0);
            ++tagged;
            continue;
        }
        zombie.mBodyType = c.mBodyType;
        if (zombies.FindEnemyTag(zombie.GetZombieIndex()) == nullptr) zombies.RegisterEnemyTag(&zombie);
        ASSERT_NE(zombies.FindEnemyTag(zombie.GetZombieIndex()), nullptr) << c.mBodyType;
        EXPECT_EQ(zombies.FindEnemyTag(zombie.GetZombieIndex())->mTag, c.mTag) << tagged;
        ++tagged;
    }
    EXPECT_EQ(zombies.GetEnemyTagCount(), tagged);
    EXPECT_FALSE(zombies.RegisterEnemyTag(nullptr));
    while (zombies.GetEnemyTagCount() < cZombieManager::MAX_ENEMY_TAGS) zombies.RegisterEnemyTag(&world.Create(0, false));
    EXPECT_FALSE(zombies.RegisterEnemyTag(&world.Create(0, false)));
    EXPECT_EQ(zombies.GetEnemyTagCount(), 50);

    // Unregistering moves the last record into the freed one and resets the last.
    cZombieInfo* first = zombies.GetZombieInfo(zombies.GetEnemyTag(0)->mZombieIndex);
    const int32_t lastIndex = zombies.GetEnemyTag(49)->mZombieIndex;
    EXPECT_TRUE(zombies.UnregisterEnemyTag(first));
    EXPECT_FALSE(zombies.UnregisterEnemyTag(first));
    EXPECT_EQ(zombies.GetEnemyTagCount(), 49);
    EXPECT_EQ(zombies.GetEnemyTag(0)->mZombieIndex, lastIndex);
    EXPECT_EQ(zombies.GetEnemyTag(49)->mTag, -1);
    EXPECT_EQ(zombies.GetEnemyTag(49)->mZombieIndex, -1);
}

TEST(ZombieStepping, FreeingAMercenaryGivesItsTagBack) {
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieInfo& mercenary = world.Create(23, false);
    mercenary.mBodyType = 23;
    if (zombies.FindEnemyTag(mercenary.GetZombieIndex()) == nullptr) zombies.RegisterEnemyTag(&mercenary);
    ASSERT_EQ(zombies.GetEnemyTagCount(), 1);
    zombies.DestroyZombieNow(mercenary.GetZombieIndex());
    EXPECT_EQ(zombies.GetEnemyTagCount(), 0);
}

TEST(ZombieStepping, BeyondFourteenBodiesTheHighestClassThenTheFarthestFades) {
    const COORD3 reference(0.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mWhat;
        int32_t mBodies;
        int32_t mCulled;     // how many fade
        int32_t mExpected;   // the body number that fades first (-1 none)
    };
    // Body n stands n + 1 metres away; body 3 is dead with a reacting animation event (class 3), body 9
    // is dead (class 1), body 2 lost limb bit 2 but stands only 3 m away, so it stays class 0.
    const tCase cases[] = {
        {"fourteen stay", 14, 0, -1},
        {"fifteen: the reacting dead body", 15, 1, 3},
        {"seventeen: three fade", 17, 3, 3},
    };
    for (const tCase& c : cases) {
        cStepWorld world;
        cZombieManager& zombies = world.Zombies();
        zombies.SetClipReferencePoints(&reference, 1);
        std::vector<cZombieInfo*> bodies;
        for (int32_t n = 0; n < c.mBodies; ++n) {
            cZombieInfo& zombie = world.Create();
            zombie.StorePosition(COORD3(static_cast<float>(n + 1), 0.0f, 0.0f));
            EXPECT_TRUE(zombies.AddClipZombie(&zombie));
            bodies.push_back(&zombie);
        }
        if (c.mBodies > 3) {
            bodies[3]->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
            bodies[3]->GetUpdateInfo()->mAnimEventKind = 5;
        }
        if (c.mBodies > 9) bodies[9]->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
        if (c.mBodies > 2) bodies[2]->mLimbMask |= 0x4;
        zombies.CullClipZombies(cZombieManager::CLIP_BODY_LIMIT);
        ASSERT_EQ(zombies.GetLastCulledCount(), c.mCulled) << c.mWhat;
        if (c.mExpected >= 0) {
            EXPECT_EQ(zombies.GetLastCulled(0), bodies[c.mExpected]->GetZombieIndex()) << c.mWhat;
        }
        if (c.mCulled == 3) {
            // Then the plain dead body, then the farthest living one.
            EXPECT_EQ(zombies.GetLastCulled(1), bodies[9]->GetZombieIndex());
            EXPECT_EQ(zombies.GetLastCulled(2), bodies[16]->GetZombieIndex());
        }
    }
    // A lost limb bit 2 beyond 3 m outranks a plain dead body; bodies already fading are not counted.
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    zombies.SetClipReferencePoints(&reference, 1);
    std::vector<cZombieInfo*> bodies;
    for (int32_t n = 0; n < 16; ++n) {
        cZombieInfo& zombie = world.Create();
        zombie.StorePosition(COORD3(static_cast<float>(n + 1), 0.0f, 0.0f));
        zombies.AddClipZombie(&zombie);
        bodies.push_back(&zombie);
    }
    bodies[15]->GetUpdateInfo()->mFadeTimer = 0.5f;
    bodies[1]->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
    bodies[5]->mLimbMask |= 0x4;
    zombies.CullClipZombies(cZombieManager::CLIP_BODY_LIMIT);
    ASSERT_EQ(zombies.GetLastCulledCount(), 1);
    EXPECT_EQ(zombies.GetLastCulled(0), bodies[5]->GetZombieIndex());
}

TEST(ZombieStepping, ResortPoolsBringsDifferentHistoriesToTheSameStacksAndChecksums) {
    std::vector<uint16_t> stacks[2];
    uint32_t push[2] = {}, pop[2] = {};
    for (int32_t peer = 0; peer < 2; ++peer) {
        cStepWorld world(30);
        cZombieManager& zombies = world.Zombies();
        std::vector<cZombieInfo*> made;
        for (int32_t n = 0; n < 6; ++n) made.push_back(&world.Create(0, false));
        // The peers free different zombies in different orders, then take the same ones back.
        const int32_t order[2][3] = {{1, 4, 2}, {2, 1, 4}};
        for (int32_t k : order[peer]) zombies.FreeZombie(made[k]->GetZombieIndex());
        zombies.ResortPools();
        const int32_t pool = cZombieManager::SHARED_POOL;
        stacks[peer].resize(zombies.GetPoolCapacity(pool));
        stacks[peer].resize(zombies.CopyPoolStack(pool, stacks[peer].data(), static_cast<int32_t>(stacks[peer].size())));
        push[peer] = zombies.GetPoolChecksum(pool);
        pop[peer] = zombies.GetPoolPopChecksum(pool);
        ASSERT_FALSE(stacks[peer].empty());
        // The smallest index is on top.
        uint16_t smallest = 0xFFFF;
        for (uint16_t index : stacks[peer]) smallest = std::min(smallest, index);
        EXPECT_EQ(zombies.PeekPool(pool), smallest);
    }
    EXPECT_EQ(stacks[0], stacks[1]);
    EXPECT_EQ(push[0], push[1]);
    EXPECT_EQ(pop[0], pop[1]);
}

TEST(ZombieStepping, NoUpdatingZombieStartsNoJob) {
    cStepWorld world;
    world.Zombies().Update(FRAME);
    EXPECT_EQ(world.Zombies().GetLastThreadedPasses(), 0);
    EXPECT_EQ(world.Zombies().GetLastMainThreadPasses(), 0);
}

TEST(ZombieStepping, TheFrameCountsTheDeadAndCapsTheWanderers) {
    // N = updating x 0.1 without a tuning item; the cap holds once the wanderers reach it.
    struct tCase {
        int32_t mUpdating;
        int32_t mWandering;
        int32_t mDead;
        bool mTooMany;
    };
    const tCase cases[] = {{20, 1, 0, false}, {20, 2, 3, true}, {5, 1, 1, true}, {5, 0, 5, false}};
    for (const tCase& c : cases) {
        cStepWorld world;
        cZombieManager& zombies = world.Zombies();
        for (int32_t n = 0; n < c.mUpdating; ++n) {
            cZombieInfo& zombie = world.Create();
            zombie.GetPriorityCalcInfo()->SetState(n < c.mWandering ? ZOMBIESTATE_WANDER : ZOMBIESTATE_IDLE);
            if (n >= c.mUpdating - c.mDead) zombie.GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
            zombie.GetUpdateInfo()->mCountdown = n % 2 == 0 ? 0.02f : 1.0f;
            zombies.AddUpdatingZombie(&zombie);
        }
        // The first zombie belongs to the other player: its countdown stays.
        zombies.GetUpdatingZombie(0)->SetOwner(world.Scene().GetLocalUserPlayer() == 0 ? 1 : 0);
        zombies.SetFadeStarted(true);
        zombies.UpdateZombies(FRAME);
        EXPECT_FALSE(zombies.GetFadeStarted());
        EXPECT_EQ(zombies.GetDeadUpdatingCount(), c.mDead) << c.mUpdating << " " << c.mDead;
        EXPECT_EQ(zombies.GetLocalUpdatingCount(), c.mUpdating - 1);
        EXPECT_FLOAT_EQ(zombies.GetUpdatingZombie(0)->GetUpdateInfo()->mCountdown, 0.02f);
        EXPECT_FLOAT_EQ(zombies.GetUpdatingZombie(2)->GetUpdateInfo()->mCountdown, 0.0f);
        EXPECT_FLOAT_EQ(zombies.GetUpdatingZombie(1)->GetUpdateInfo()->mCountdown, 1.0f - FRAME);
        EXPECT_EQ(zombies.GetWanderingCount(), c.mWandering);
        EXPECT_EQ(zombies.HasTooManyWanderers(), c.mTooMany) << c.mUpdating << " " << c.mWandering;
        zombies.ClearUpdatingZombies();
    }
}

TEST(ZombieStepping, AResyncDestroysTheClippedBodiesAndKeepsOnlyTrulyUpdatingZombies) {
    cStepWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieInfo& clipped = world.Create();
    cZombieInfo& updating = world.Create();
    cZombieInfo& stopped = world.Create(0, false);
    zombies.AddClipZombie(&clipped);
    zombies.AddUpdatingZombie(&updating);
    zombies.AddUpdatingZombie(&stopped);
    const int32_t freeBefore = zombies.GetPoolFreeCount(cZombieManager::SHARED_POOL);
    zombies.ResetForResync();
    EXPECT_FALSE(clipped.IsInUse());
    EXPECT_EQ(zombies.GetClipZombieCount(), 0);
    EXPECT_EQ(zombies.GetPoolFreeCount(cZombieManager::SHARED_POOL), freeBefore + 1);
    ASSERT_EQ(zombies.GetUpdatingCount(), 1);
    EXPECT_EQ(zombies.GetUpdatingZombie(0), &updating);
}

// ---- The job passes on the job threads against the main thread alone ----

// The job threads of the game, started once for the binary.
bool StartJobThreads() {
    // The job threads need the thread table: without it they never start and every pass would run on
    // the calling thread, so a test run alone makes it.
    if (GetCurrentThreadIndex() < 0) InitThreads();
    cJobSystem* system = GetJobSystem();
    if (system == nullptr) return false;
    if (system->GetJobThread(0) < 0) system->ConfigureJobThreads();
    // Those that could not start before the table existed start now.
    if (cJobManager* manager = GetJobManager()) manager->StartThreads();
    return system->GetJobQueue(0) >= 0;
}

struct tZombieFrameState {
    COORD3 mPosition;
    int32_t mState;
    std::vector<float> mPose;
};

// Where the passes of a run went when the manager chose by their measured work.
struct tPassChoice {
    int32_t mMainThreadPasses = 0;
    double mSecondsPerItem[cZombieManager::NUM_JOB_PASSES] = {};
};

// 150 (or as many as asked) updating zombies over the sample zombie bank and skeleton, playing idle,
// wander and chase with their blends, and what every zombie is after each frame. On the job threads
// every pass is handed off unless a choice is asked for.
std::vector<tZombieFrameState> StepZombies(bool onJobThreads, int32_t frames, int32_t* threadedPasses, int32_t* poseJobs,
                                           int32_t zombieCount = 150, tPassChoice* choice = nullptr,
                                           int32_t* jobThreadItems = nullptr, bool onZombieRig = false) {
    constexpr uint32_t KEYS[] = {ZOMBIE_KEY_IDLE, ZOMBIE_KEY_WANDER, ZOMBIE_KEY_CHASE};
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
    renderdata::tBytes bank, image;
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    EXPECT_TRUE(renderdata::MakeAnimBankImage(renderdata::SampleZombieBank(), &bank));
    EXPECT_TRUE(banks.Load("zombies.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr));
    EXPECT_TRUE(renderdata::MakeModelImage(onZombieRig ? renderdata::SampleZombieRig() : renderdata::SampleCharacter(), &image));
    zombies.SetAnimBanks(&banks);
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(handle);
    EXPECT_NE(skeleton, nullptr);
    zombies.GetAnimManager()->SetSkeleton(skeleton);
    testsupport::tQuietZombieStates states;
    EXPECT_TRUE(testsupport::PrepareZombiePools(zombies, 5 * 150 + 50));
    states.Install(zombies);
    zombies.SetJobPassesOnMainThread(!onJobThreads);
    zombies.SetJobPassesAlwaysHandedOff(onJobThreads && choice == nullptr);
    // Resuming zombies draw idle or wander from stream 0: both runs draw alike.
    SeedRand(0, 1234u);
    const std::vector<cZombieInfo*> made =
        testsupport::MakeAnimatedWanderers(zombies, &world.Scene(), zombieCount, ZOMBIE_ANIM_NODE, KEYS, 3, true);
    EXPECT_EQ(made.size(), static_cast<size_t>(zombieCount));
    std::vector<tZombieFrameState> seen;
    *threadedPasses = 0;
    *poseJobs = 0;
    for (int32_t frame = 0; frame < frames; ++frame) {
        zombies.SetPickFrame(frame);
        for (int32_t n = 0; n < static_cast<int32_t>(made.size()); ++n)
            if ((frame + n) % 40 == 0) made[n]->PlayAnimation(ZOMBIE_ANIM_NODE, KEYS[(frame / 40 + n) % 3], 0.0f, true);
        world.Scene().SetElapsedSeconds(world.Scene().GetElapsedSeconds() + FRAME);
        zombies.UpdateZombies(FRAME);
        *threadedPasses += zombies.GetLastThreadedPasses();
        *poseJobs += zombies.GetLastPoseJobCount();
        if (jobThreadItems != nullptr) *jobThreadItems += zombies.GetLastJobThreadItems();
        if (choice != nullptr) choice->mMainThreadPasses += zombies.GetLastMainThreadPasses();
    }
    for (int32_t kind = 0; choice != nullptr && kind < cZombieManager::NUM_JOB_PASSES; ++kind)
        choice->mSecondsPerItem[kind] = zombies.GetPassSecondsPerItem(kind);
    for (cZombieInfo* zombie : made) {
        tZombieFrameState state{zombie->GetPosition(), zombie->GetState(), {}};
        if (cAnimationPoseBuffer* pose = zombie->mPoseBuffer) {
            const MATRIX44* matrices = pose->GetMatrices();
            for (int32_t bone = 0; matrices != nullptr && bone < pose->GetNumBones(); ++bone)
                state.mPose.insert(state.mPose.end(), matrices[bone].m, matrices[bone].m + 16);
        }
        seen.push_back(state);
    }
    for (cZombieInfo* zombie : made) zombie->SetUpdating(false, &world.Scene());
    for (cZombieInfo* zombie : made) zombie->SetRendered(false);
    zombies.ClearUpdatingZombies();
    zombies.SetStateHandlers(nullptr);
    zombies.GetAnimManager()->SetSkeleton(nullptr);
    zombies.SetAnimBanks(nullptr);
    delete skeleton;
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    return seen;
}

TEST(ZombieStepping, TheJobThreadsGiveWhatTheMainThreadAloneGives) {
    ASSERT_TRUE(StartJobThreads());
    // The watchdog: a pass that never comes back fails the test instead of hanging the suite.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!done.load()) {
            ADD_FAILURE() << "the zombie job passes did not finish";
            std::abort();
        }
    });
    constexpr int32_t FRAMES = 300;
    // The sample character's three bones and the zombie rig's thirty, whose pose pass is ten times
    // the work; every run is stepped before the watchdog goes, the checks follow.
    struct tRun {
        int32_t mThreaded = 0, mAlone = 0, mPosesThreaded = 0, mPosesAlone = 0, mJobItems = 0, mJobItemsAlone = 0;
        std::vector<tZombieFrameState> mJobs, mMain;
    } runs[2];
    for (int32_t rig = 0; rig < 2; ++rig) {
        tRun& run = runs[rig];
        run.mJobs = StepZombies(true, FRAMES, &run.mThreaded, &run.mPosesThreaded, 150, nullptr, &run.mJobItems, rig == 1);
        run.mMain = StepZombies(false, FRAMES, &run.mAlone, &run.mPosesAlone, 150, nullptr, &run.mJobItemsAlone, rig == 1);
    }
    done = true;
    watchdog.join();
    for (int32_t rig = 0; rig < 2; ++rig) {
        SCOPED_TRACE(rig == 1 ? "zombie rig" : "sample character");
        const tRun& run = runs[rig];
        EXPECT_GT(run.mThreaded, FRAMES);  // the passes did run on the job threads
        EXPECT_GT(run.mJobItems, 0);       // and the job threads took items of them beside the main thread
        EXPECT_EQ(run.mAlone, 0);
        EXPECT_EQ(run.mJobItemsAlone, 0);
        // Every zombie is posed in every frame.
        EXPECT_EQ(run.mPosesThreaded, FRAMES * 150);
        EXPECT_EQ(run.mPosesAlone, run.mPosesThreaded);
        ASSERT_EQ(run.mJobs.size(), run.mMain.size());
        int32_t posed = 0;
        for (size_t n = 0; n < run.mJobs.size(); ++n) {
            EXPECT_EQ(std::memcmp(&run.mJobs[n].mPosition, &run.mMain[n].mPosition, sizeof(COORD3)), 0) << n;
            EXPECT_EQ(run.mJobs[n].mState, run.mMain[n].mState) << n;
            ASSERT_EQ(run.mJobs[n].mPose.size(), run.mMain[n].mPose.size()) << n;
            EXPECT_EQ(run.mJobs[n].mPose, run.mMain[n].mPose) << n;
            posed += run.mJobs[n].mPose.empty() ? 0 : 1;
        }
        EXPECT_EQ(posed, static_cast<int32_t>(run.mJobs.size()));
    }
    // The rig's poses carry its thirty bones.
    ASSERT_FALSE(runs[1].mJobs.empty());
    EXPECT_GT(runs[1].mJobs[0].mPose.size(), runs[0].mJobs[0].mPose.size());
}

// A pass's items are claimed from the front by the main thread and from the back by the job threads:
// however the claims interleave, every item runs exactly once, in chunks that never cross the other
// side's, and the claimers' counts add up to the pass.
std::atomic<int32_t>* gClaimCounts = nullptr;
void CountClaimedItems(const tJobTaskData* data) {
    EXPECT_LE(data->mItemCount, 4);
    for (int32_t n = data->mFirstItem; n < data->mFirstItem + data->mItemCount; ++n) gClaimCounts[n].fetch_add(1);
}

TEST(ZombieStepping, ClaimsFromBothEndsRunEveryItemOnce) {
    for (const int32_t items : {0, 1, 3, 4, 9, 150, 601}) {
        SCOPED_TRACE(items);
        std::vector<std::atomic<int32_t>> counts(static_cast<size_t>(items) + 1);
        gClaimCounts = counts.data();
        cZombieManager::tZombiePass pass;
        pass.mFunction = CountClaimedItems;
        pass.mCount = items;
        pass.mRange.store(static_cast<uint64_t>(items) << 32);
        std::atomic<int32_t> fromBack{0};
        std::thread back1([&] { fromBack += pass.RunClaims(true); });
        std::thread back2([&] { fromBack += pass.RunClaims(true); });
        const int32_t fromFront = pass.RunClaims(false);
        back1.join();
        back2.join();
        EXPECT_EQ(fromFront + fromBack.load(), items);
        for (int32_t n = 0; n < items; ++n) EXPECT_EQ(counts[n].load(), 1) << n;
        EXPECT_EQ(counts[items].load(), 0);
        EXPECT_EQ(pass.RunClaims(false) + pass.RunClaims(true), 0) << "nothing is left to claim";
    }
    gClaimCounts = nullptr;
}

// Four zombies give passes too small to hand off: they run on the main thread, which measures their cost.
TEST(ZombieStepping, PassesBelowTheirHandOffRunOnTheMainThreadOnceMeasured) {
    ASSERT_TRUE(StartJobThreads());
    constexpr int32_t FRAMES = 20;
    int32_t threaded = 0, poses = 0;
    tPassChoice choice;
    StepZombies(true, FRAMES, &threaded, &poses, 4, &choice);
    EXPECT_EQ(threaded, 0);
    EXPECT_GE(choice.mMainThreadPasses, 2 * FRAMES);  // the step and the pose pass of every frame
    EXPECT_EQ(poses, 4 * FRAMES);
    EXPECT_GT(choice.mSecondsPerItem[0], 0.0);
    EXPECT_GT(choice.mSecondsPerItem[2], 0.0);
}

}  // namespace
