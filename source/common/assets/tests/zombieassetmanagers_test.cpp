// The zombie manager's asset managers and routines: the animation and physics pools, the ragdoll
// hand-out and its main-game reserve, the resets, the record ring, the budget table, the render pass,
// the kind index, the nearest selection, the behaviour resolution and pick, the level volume lookup,
// the transform routines and the small routines of the zombie code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombiepose.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/zombierenderer.h"

namespace {

using testsupport::cAssertRecorder;

// The checks follow one life of the pools: full at the start, drained to the last record, asked
// once too often, then refilled by Reset. Each controller must come with a pose record of the same
// index and with the two construction values, 64 and 0x1234.
TEST(ZombieAnimationRecords, ControllersArePairedWithPoseRecordsAndAnEmptyStackAssertsAndGivesNull) {
    cAssertRecorder::Clear();
    cZombieAssetAnimManager anim(nullptr, {64, 0x1234u});
    EXPECT_EQ(anim.GetFreeControllers(), 250);
    EXPECT_EQ(anim.GetFreePoseRecords(), 250);
    EXPECT_EQ(anim.GetFreeExtraControllers(), 100);
    // The set keeps distinct pointers only, so a pose record shared by two controllers would leave
    // it smaller than 250.
    std::set<const tZombiePoseRecord*> poses;
    for (int32_t i = 0; i < cZombieAssetAnimManager::NUM_CONTROLLERS; ++i) {
        tZombieAnimController* controller = anim.AcquireController();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->mPose, nullptr);
        EXPECT_EQ(controller->mPose->mIndex, controller->mIndex);
        EXPECT_EQ(controller->mBoneCount, 64);
        EXPECT_EQ(controller->mDefaultAnimSet, 0x1234u);
        poses.insert(controller->mPose);
    }
    EXPECT_EQ(poses.size(), 250u);
    // The recorder keeps what it saw until Clear, so the absence of the assert has to be checked
    // before the 251st request provokes it. The 250th controller must still come out silently.
    EXPECT_FALSE(cAssertRecorder::Saw("Out of zombie animation controllers"));
    EXPECT_EQ(anim.AcquireController(), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of zombie animation controllers"));
    for (int32_t i = 0; i < cZombieAssetAnimManager::NUM_EXTRA_CONTROLLERS; ++i)
        ASSERT_NE(anim.AcquireExtraController(), nullptr);
    EXPECT_EQ(anim.AcquireExtraController(), nullptr);
    // Nothing was handed back one by one, so Reset alone has to refill both pools. The order of
    // the hand-out starts over too: the next controller is index 0 again.
    anim.Reset();
    EXPECT_EQ(anim.GetFreeControllers(), 250);
    EXPECT_EQ(anim.GetFreeExtraControllers(), 100);
    EXPECT_EQ(anim.AcquireController()->mIndex, 0);
    cAssertRecorder::Clear();
}

// The posers and matrices the zombie skeleton takes are the level's: the level's zombie unload gives
// them back (a level change after play otherwise ends the level's memory region with them alive), and
// the next load binds the skeleton again.
TEST(ZombieAnimationRecords, TheLevelsUnloadGivesBackWhatTheSkeletonTook) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cZombieAssetAnimManager& anim = *zombies.GetAnimManager();
    // The 30 given to the model is what each bound pose buffer must report as allocated further
    // down.
    const cModel skeleton(0, 30);
    anim.SetSkeleton(&skeleton);
    // Here the skeleton is bound first and the controller taken afterwards, so the controller
    // comes out with its poser already set.
    tZombieAnimController* controller = anim.AcquireController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->mPoser, nullptr);
    EXPECT_EQ(controller->mPose->mBuffer->GetNumAllocated(), 30);
    zombies.UnloadLevel();
    // A controller is taken again after the unload, and it must come out bare, with no poser and a
    // buffer that holds at most one entry instead of 30.
    controller = anim.AcquireController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mPoser, nullptr);
    EXPECT_LE(controller->mPose->mBuffer->GetNumAllocated(), 1);
    // This time the controller is already out when the skeleton arrives. SetSkeleton must
    // therefore reach controllers in use as well as those still in the pool.
    anim.SetSkeleton(&skeleton);
    EXPECT_NE(controller->mPoser, nullptr);
    EXPECT_EQ(controller->mPose->mBuffer->GetNumAllocated(), 30);
    // The second binding took posers and matrices again, so they are given back before the world
    // that owns the level goes down.
    zombies.UnloadLevel();
}

// Every test gets its own fixture object and so its own game world with full ragdoll pools. The
// assert recorder is shared between tests and is cleared on both sides: an old text must not
// satisfy a check here, and a provoked one must not reach the next test.
class ZombieRagdolls : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
    cZombieAssetPhysicsManager& Physics() { return *mWorld.Scene().GetZombieManager()->GetPhysicsManager(); }
    cLevel& Level() { return *mWorld.Scene().GetAIManager()->GetLevel(); }
    // Takes ragdolls until the manager refuses and returns how many came out. They stay in use
    // afterwards, so a caller that wants a full pool again must reset or release. For category 0
    // the refusal can come before the list is empty, because of the main-game reserve.
    int32_t TakeAll(int32_t category) {
        int32_t taken = 0;
        while (Physics().AcquireRagdoll(category) != nullptr) ++taken;
        return taken;
    }
    gametest::cGameWorld mWorld;
};

// The flat index k runs on across the categories while i restarts in each. With these sizes
// category 0 covers ragdolls 0 to 29, category 1 covers 30 to 34, category 6 covers 55 to 57, and
// the last ends at 63.
TEST_F(ZombieRagdolls, NineCategoriesLaidOutInOrderWithTheirCapacities) {
    const int32_t sizes[] = {30, 5, 5, 5, 5, 5, 3, 3, 3};
    int32_t k = 0;
    for (int32_t category = 0; category < cZombieAssetPhysicsManager::NUM_RAGDOLL_CATEGORIES; ++category) {
        ASSERT_NE(Physics().GetCategory(category), nullptr);
        EXPECT_EQ(Physics().GetCategory(category)->mCapacity, sizes[category]);
        EXPECT_EQ(Physics().GetCategory(category)->GetCount(), sizes[category]);
        for (int32_t i = 0; i < sizes[category]; ++i, ++k) EXPECT_EQ(Physics().GetRagdoll(k)->mCategory, category) << k;
    }
    // The capacities add up to 30 + 5 * 5 + 3 * 3 = 64, so this ties the total constant to the
    // table above.
    EXPECT_EQ(k, cZombieAssetPhysicsManager::NUM_RAGDOLLS);
    // Valid categories are 0 to 8. One past the end and a negative number both give null, and the
    // hand-out refuses category 9 in the same way.
    EXPECT_EQ(Physics().GetCategory(9), nullptr);
    EXPECT_EQ(Physics().GetCategory(-1), nullptr);
    EXPECT_EQ(Physics().AcquireRagdoll(9), nullptr);
    EXPECT_EQ(Physics().GetFreePhysicsEntries(), 300);
}

TEST_F(ZombieRagdolls, TheMainGameKeepsItsWholeBodyReserveAndTheArenaTakesAll) {
    struct tCase {
        const char* mWhat;
        int32_t mLevel;
        int32_t mShown;
        int32_t mWholeBody;
    };
    // The reserve depends on two things, the loaded level and, inside the arena, the level it
    // shows. Two of the arena's shown levels keep the reserve like the main game, while LEVEL_PIKE
    // lets all 30 go.
    const tCase cases[] = {
        {"main game", LEVEL_CORVANE_CASINO, LEVEL_NONE,
         30 - cZombieAssetPhysicsManager::NUM_RAGDOLLS_FOR_MAINGAME_BUFFER},
        {"arena", LEVEL_ARENA_MINIGAMES, LEVEL_PIKE, 30},
        {"arena showing the lawnmower", LEVEL_ARENA_MINIGAMES, LEVEL_LAWNMOWER,
         30 - cZombieAssetPhysicsManager::NUM_RAGDOLLS_FOR_MAINGAME_BUFFER},
        {"arena showing the bike tutorial", LEVEL_ARENA_MINIGAMES, LEVEL_BIKETUTORIAL,
         30 - cZombieAssetPhysicsManager::NUM_RAGDOLLS_FOR_MAINGAME_BUFFER},
    };
    for (const tCase& c : cases) {
        Level().SetLevel(c.mLevel, 1, -1, -1, 0);
        mWorld.Scene().GetMinigamesAssetManager()->SetChosenArenaLevel(c.mShown);
        // Each case drains the pool, so without this reset the second case would find nothing left
        // to count.
        Physics().Reset();
        EXPECT_EQ(TakeAll(0), c.mWholeBody) << c.mWhat;
        // The other categories keep no reserve anywhere.
        EXPECT_EQ(TakeAll(6), 3) << c.mWhat;
        // Both drained categories are still out at this point. For the plain arena that makes 30 +
        // 3 = 33 in use.
        EXPECT_EQ(Physics().GetInUseCount(), c.mWholeBody + 3) << c.mWhat;
    }
    EXPECT_FALSE(cAssertRecorder::Saw("NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount"));
    Level().SetLevel(LEVEL_CORVANE_CASINO, 1, -1, -1, 0);
    Physics().Reset();
    // A reserve of 30 equals the whole capacity of category 0. The asserted condition is a strict
    // "less than", so it fails here, and even the first request is refused although all 30
    // ragdolls are free.
    Physics().SetMainGameReserve(30);
    EXPECT_EQ(Physics().AcquireRagdoll(0), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount"));
}

TEST_F(ZombieRagdolls, ReleasingAllPutsEachBackOnItsCategoryWithItsTimersRestarted) {
    cZombieRagdoll* arm = Physics().AcquireRagdoll(1);
    cZombieRagdoll* body = Physics().AcquireRagdoll(0);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(body, nullptr);
    // These values differ from what a released ragdoll must hold, so the checks below can tell a
    // real restart from fields that were never touched.
    arm->mTimers[0] = 2.0f;
    arm->mStateFlags = 7;
    body->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Physics().GetCategory(1)->GetCount(), 4);
    Physics().ReleaseAllRagdolls();
    EXPECT_EQ(Physics().GetInUseCount(), 0);
    EXPECT_EQ(Physics().GetCategory(1)->GetCount(), 5);
    EXPECT_EQ(Physics().GetCategory(0)->GetCount(), 30);
    // The pool keeps the object after the release, so the old pointer can still be read. The timer
    // goes back to 30, not to zero, while the flags and the position are zeroed.
    EXPECT_EQ(arm->mTimers[0], 30.0f);
    EXPECT_EQ(arm->mStateFlags, 0u);
    EXPECT_EQ(body->mPosition.x, 0.0f);
}

TEST_F(ZombieRagdolls, ReleasingAllTakesEachPhysicsSystemOutOfTheWorldUnderTheLock) {
    // The physics world is a single global instance. The test creates it and destroys it at the
    // end, so it stops here if one already exists.
    ASSERT_EQ(physics::cWorld::Get(), nullptr);
    physics::cWorld* world = physics::cWorld::Create(physics::tWorldInfo{});
    ASSERT_NE(world, nullptr);
    physics::cShape* sphere = physics::CreateSphereShape(0.2f);
    physics::tBodyInfo info;
    info.shape = sphere;
    physics::cBody* bodies[2] = {physics::CreateBody(info), physics::CreateBody(info)};
    world->AddBodies(bodies, 2);
    cZombieRagdoll* ragdoll = Physics().AcquireRagdoll(2);
    ASSERT_NE(ragdoll, nullptr);
    // The ragdoll is lent a local array of two bodies in place of a system of its own. The release
    // has to take exactly these out of the world.
    ragdoll->mSystemBodies = bodies;
    ragdoll->mSystemBodyCount = 2;
    Physics().ReleaseAllRagdolls();
    // No body may be left in the world, and a lock depth of zero shows that every lock taken for
    // the removal was also let go.
    EXPECT_EQ(world->GetNumBodies(), 0);
    EXPECT_EQ(world->GetLockDepth(), 0);
    EXPECT_EQ(Physics().GetCategory(2)->GetCount(), 5);
    // The pooled ragdoll outlives this function, but the array it points to does not. The link is
    // cut before the bodies are destroyed, so the fixture's teardown cannot follow a dangling
    // pointer.
    ragdoll->mSystemBodies = nullptr;
    ragdoll->mSystemBodyCount = 0;
    // Bodies go first, since they use the shape, then the shape, and the world last.
    for (physics::cBody* body : bodies) physics::DestroyBody(body);
    physics::DestroyShape(sphere);
    physics::cWorld::Destroy();
}

// One ragdoll given back: out of the in-use list and onto its category once; a second time, a null
// and a ragdoll that is not the pool's are refused and change nothing.
TEST_F(ZombieRagdolls, AReleasedRagdollGoesBackOnceAndStrangersAreRefused) {
    cZombieRagdoll* arm = Physics().AcquireRagdoll(1);
    cZombieRagdoll* head = Physics().AcquireRagdoll(6);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(head, nullptr);
    // Built on the stack, so it is a real ragdoll object whose address does not belong to the
    // pool.
    cZombieRagdoll stranger(nullptr, 0, nullptr, nullptr);
    // The rows run in order and build on each other, starting with two ragdolls in use. Giving
    // back the arm leaves one in use and five arms on the list. The three refusals must keep those
    // numbers, and giving back the head then brings the in-use count to zero.
    const struct {
        cZombieRagdoll* mRagdoll;
        bool mReleased;
        int32_t mInUse;
        int32_t mArms;
    } cases[] = {
        {arm, true, 1, 5}, {arm, false, 1, 5}, {nullptr, false, 1, 5}, {&stranger, false, 1, 5}, {head, true, 0, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(Physics().ReleaseRagdoll(c.mRagdoll), c.mReleased);
        EXPECT_EQ(Physics().GetInUseCount(), c.mInUse);
        EXPECT_EQ(Physics().GetCategory(1)->GetCount(), c.mArms);
    }
    EXPECT_EQ(Physics().GetCategory(6)->GetCount(), 3);
}

// The ring is first filled through the recorder, to see which zombies and which mode produce a
// record, and then directly through Append, to see what happens past its capacity.
TEST(ZombieRecordRing, RecordsTrackedZombiesOnlyInModeZeroAndAFullRingLosesItsOldest) {
    cZombieManager zombies;
    cZombieStateRecorder& recorder = *zombies.GetStateRecorder();
    cZombieRecordRing& ring = recorder.GetRing();
    EXPECT_EQ(cZombieRecordRing::NUM_RECORDS, 106);
    EXPECT_EQ(ring.mMode, cZombieRecordRing::MODE_START);
    testsupport::cLoneZombie tracked;
    tracked.mZombieIndex = 7;
    tracked.mKind = 3;
    tracked.StorePosition(COORD3(1.5f, 0.0f, -2.0f));
    // This zombie is in the updating list as well but is never passed to Track, so the single
    // record expected below must belong to zombie 7.
    testsupport::cLoneZombie untracked;
    untracked.mZombieIndex = 8;
    zombies.AddUpdatingZombie(&tracked);
    zombies.AddUpdatingZombie(&untracked);
    EXPECT_TRUE(ring.Track(7));
    // Tracking the same index a second time is refused, so a zombie cannot produce two records per
    // pass.
    EXPECT_FALSE(ring.Track(7));
    recorder.RecordTrackedZombies();
    // The ring is still in its start mode, so the pass writes nothing even though zombie 7 is
    // tracked and updating.
    EXPECT_EQ(ring.GetCount(), 0);
    ring.mMode = cZombieRecordRing::MODE_RECORDING;
    recorder.RecordTrackedZombies();
    ASSERT_EQ(ring.GetCount(), 1);
    uint32_t key = 0;
    uint8_t data[cZombieRecordRing::DATA_BYTES];
    // The key of a record is the zombie's index, byte 0 of its data is the kind, and the float at
    // byte 8 is the x position.
    ASSERT_TRUE(ring.GetRecord(0, &key, &data));
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(data[0], 3);
    float x = 0.0f;
    // The record is a plain byte array, so the float is copied out instead of being read through a
    // cast pointer, which could break alignment and aliasing rules.
    std::memcpy(&x, data + 8, sizeof(x));
    EXPECT_EQ(x, 1.5f);
    // Together with the zombie's record 201 are written into 106 places, so the oldest 95 are
    // lost: the zombie's and the fillers with keys 100 to 193.
    for (int32_t i = 0; i < 200; ++i) {
        uint8_t filler[cZombieRecordRing::DATA_BYTES] = {};
        ring.Append(static_cast<uint32_t>(100 + i), filler);
    }
    EXPECT_EQ(ring.GetCount(), 106);
    ASSERT_TRUE(ring.GetRecord(0, &key, nullptr));
    // Index 0 is the oldest record left, with key 100 + 200 - 106 = 194. Index 105 is the newest,
    // with key 299, and 106 is out of range. The data pointer may be null when only the key is
    // wanted.
    EXPECT_EQ(key, 100u + 200u - 106u);
    ASSERT_TRUE(ring.GetRecord(105, &key, nullptr));
    EXPECT_EQ(key, 299u);
    EXPECT_FALSE(ring.GetRecord(106, &key, nullptr));
}

TEST(ZombieBudget, TheGameModeAndTheMinigameKindChooseTheCountAndWeights) {
    struct tCase {
        const char* mWhat;
        tZombieBudgetInputs mInputs;
        bool mChosen;
        int32_t mCount;
        float mWeights[5];
    };
    // Sets just the fields the table varies and leaves the rest at their defaults,
    // mCurrentMiniGame among them.
    auto inputs = [](bool arena, int32_t mode, int32_t kind, bool flag, int32_t configured) {
        tZombieBudgetInputs in;
        in.mInArena = arena;
        in.mGameMode = mode;
        in.mMiniGameKind = kind;
        in.mManagerFlag = flag;
        in.mConfiguredCount = configured;
        return in;
    };
    // The share for a configured count of 99 is (99 + 1) / 4096, about 0.0244. One is added to the
    // configured count before the division.
    const float x = 100.0f / 4096.0f;
    // In the last four rows the fifth weight stays 0.004 and the first takes what the others
    // leave. The manager flag fixes the second weight at 0.5 whatever is configured. A negative
    // count gives a share of 0, and a huge one is held at 1, where the first weight must stop at 0
    // instead of falling to -0.004.
    const tCase cases[] = {
        {"story, settings stand", inputs(false, 0, 11, false, 0), false, 0, {}},
        {"kind 0", inputs(true, 6, 0, false, 0), true, 1000, {1, 0, 0, 0, 0}},
        {"kind 2", inputs(true, 7, 2, false, 0), true, 1000, {0.25f, 0.25f, 0.25f, 0.25f, 0}},
        {"kind 9", inputs(true, 6, 9, false, 0), true, 1000, {0.1f, 0, 0, 0, 0.9f}},
        {"other kind", inputs(true, 6, 4, false, 0), true, 4096, {0.25f, 0.25f, 0.25f, 0.25f, 0}},
        {"flagged", inputs(true, 0, 11, true, 99), true, 4096, {1 - 0.5f - 0.004f, 0.5f, 0, 0, 0.004f}},
        {"configured 99", inputs(true, 0, 11, false, 99), true, 4096, {1 - x - 0.004f, x, 0, 0, 0.004f}},
        {"configured none", inputs(true, 0, 11, false, -3), true, 4096, {1 - 0.004f, 0, 0, 0, 0.004f}},
        {"configured past the count", inputs(true, 0, 11, false, 1 << 30), true, 4096, {0, 1, 0, 0, 0.004f}},
    };
    for (const tCase& c : cases) {
        tZombieBudget budget;
        EXPECT_EQ(ChooseZombieRenderBudget(c.mInputs, &budget), c.mChosen) << c.mWhat;
        // When no budget is chosen the settings stand, so there is no count or weight to compare.
        if (!c.mChosen) continue;
        EXPECT_EQ(budget.mCount, c.mCount) << c.mWhat;
        for (int32_t i = 0; i < tZombieBudget::NUM_WEIGHTS; ++i)
            EXPECT_FLOAT_EQ(budget.mWeights[i], c.mWeights[i]) << c.mWhat << " " << i;
    }
    // Kind 6 is checked apart from the table because its number of entries matters as well as its
    // count.
    tZombieBudget six;
    ASSERT_TRUE(ChooseZombieRenderBudget(inputs(true, 6, 6, false, 0), &six));
    EXPECT_EQ(six.mCount, 1000);
    EXPECT_EQ(six.mEntries, 5);
    // The bike tutorial chooses a budget outside the arena as well.
    tZombieBudgetInputs tutorial = inputs(false, 0, 11, false, 0);
    // The other inputs equal those of the story row, which chose nothing, so the current minigame
    // alone makes the difference.
    tutorial.mCurrentMiniGame = 5;
    EXPECT_TRUE(ChooseZombieRenderBudget(tutorial, &six));
}

TEST(ZombieRoutines, KindIndexNearestSelectionAndTheLivingInARadius) {
    EXPECT_EQ(GetZombieKindIndex("zombie_fat"), 0);
    EXPECT_EQ(GetZombieKindIndex("zombie_cop"), 9);
    EXPECT_EQ(GetZombieKindIndex("looter"), 22);
    EXPECT_EQ(GetZombieKindIndex("pro_zombie_cop"), 31);
    // The lookup respects case, and an unknown name gives -1, just like a null one.
    EXPECT_EQ(GetZombieKindIndex("Zombie_cop"), -1);
    EXPECT_EQ(GetZombieKindIndex(nullptr), -1);

    // The distance 3.0 appears twice on purpose, so the selection also meets a tie.
    const float distances[] = {9.0f, 3.0f, 7.0f, 3.0f, 1.0f, 8.0f, 2.0f, 6.0f, 5.0f, 4.0f, 0.5f, 7.5f};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(distances) / sizeof(distances[0]));
    for (int32_t k = 1; k <= COUNT; ++k) {
        // The selection reorders the pairs in place, so every k starts from a fresh, unsorted
        // copy.
        tZombieDistance pairs[COUNT];
        for (int32_t i = 0; i < COUNT; ++i) pairs[i] = {i, distances[i]};
        SelectNearestZombies(pairs, COUNT, k);
        std::vector<float> first;
        for (int32_t i = 0; i < k; ++i) first.push_back(pairs[i].mDistance);
        std::vector<float> sorted(distances, distances + COUNT);
        std::sort(sorted.begin(), sorted.end());
        // Only membership of the first k is promised, not their order, so both sides are sorted
        // before they are compared. Comparing distances and not indices lets a tie fall either
        // way: for k = 4 the result is 0.5, 1, 2 and one of the two 3.0 entries.
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, std::vector<float>(sorted.begin(), sorted.begin() + k)) << k;
    }

    testsupport::cLoneZombie near, far, dead;
    near.StorePosition(COORD3(3.0f, 4.0f, 0.0f));  // 5 away: on the radius
    far.StorePosition(COORD3(6.0f, 0.0f, 0.0f));
    dead.StorePosition(COORD3(1.0f, 0.0f, 0.0f));
    dead.mHealth = 0.0f;
    const cZombieInfo* list[] = {&near, &far, &dead, nullptr};
    // The zombie exactly on the radius counts and the one 6 away does not. The dead zombie is left
    // out although it is nearest, and the null entry is skipped. Widening the radius to 6.5 adds
    // only the far one.
    EXPECT_EQ(CountZombiesInRadius(list, 4, COORD3(0.0f, 0.0f, 0.0f), 5.0f), 1);
    EXPECT_EQ(CountZombiesInRadius(list, 4, COORD3(0.0f, 0.0f, 0.0f), 6.5f), 2);
}

TEST(ZombieRoutines, BehavioursAndAnimSetsResolveOnceByTypeAndThePickWalksTheChances) {
    testfamily::cFamilyFixture family;
    cItemManager items;
    // The lists have holes on purpose. Slots name an item of the wrong type, a missing item or
    // nothing at all, and valid entries follow them, so the resolved lists must close up and not
    // stop at the first gap.
    const std::string text =
        "cZombieAnimSetItem Slow { }\ncZombieAnimSetItem Fast { }\n"
        "cZombieBehaviourItem Shamble { AnimSetNames0 = \"Slow\" AnimSetNames1 = \"Lunge\" AnimSetNames2 = "
        "\"Missing\" AnimSetNames4 = \"Fast\" }\n"
        "cZombieBehaviourItem Lunge { }\ncZombieBehaviourItem Crawl { }\n"
        "cZombieClassItem zombie_cop { BehaviourNames0 = \"Shamble\" ChanceOfBehaviour0 = 50\n"
        "  BehaviourNames1 = \"Slow\" ChanceOfBehaviour1 = 5\n"
        "  BehaviourNames2 = \"Lunge\" ChanceOfBehaviour2 = 25 BehaviourNames4 = \"Crawl\" ChanceOfBehaviour4 = 20 }\n";
    const char* cursor = text.c_str();
    ASSERT_TRUE(items.ParseFile(text.c_str(), &cursor, nullptr, 0, "zombies_test.txt"));
    cZombieBehaviourItem* shamble = AsItem<cZombieBehaviourItem>(items.FindByName("Shamble", nullptr));
    cZombieClassItem* cop = AsItem<cZombieClassItem>(items.FindByName("zombie_cop", nullptr));
    ASSERT_NE(shamble, nullptr);
    ASSERT_NE(cop, nullptr);

    ResolveBehaviourAnimSets(*shamble, items);
    EXPECT_TRUE(shamble->mAnimSetsResolved);
    // A behaviour is no anim set, and a missing name adds nothing.
    ASSERT_EQ(shamble->GetResolvedAnimSetCount(), 2);
    // The resolved sets are packed: "Fast" was named in slot 4 but ends up at index 1.
    EXPECT_EQ(shamble->GetAnimSet(0, 0), AsItem<cZombieAnimSetItem>(items.FindByName("Slow", nullptr)));
    EXPECT_EQ(shamble->GetAnimSet(1, 0), AsItem<cZombieAnimSetItem>(items.FindByName("Fast", nullptr)));
    // Resolving again must not append the same sets a second time, which would give four.
    ResolveBehaviourAnimSets(*shamble, items);
    EXPECT_EQ(shamble->GetResolvedAnimSetCount(), 2);

    EXPECT_EQ(PickWeightedBehaviour(*cop, 10.0f), nullptr);  // nothing resolved yet
    ResolveClassBehaviours(*cop, items);
    EXPECT_TRUE(cop->mBehavioursResolved);
    ASSERT_EQ(cop->mResolvedBehaviourCount, 3);  // "Slow" is an anim set, not a behaviour
    cZombieBehaviourItem* lunge = AsItem<cZombieBehaviourItem>(items.FindByName("Lunge", nullptr));
    cZombieBehaviourItem* crawl = AsItem<cZombieBehaviourItem>(items.FindByName("Crawl", nullptr));
    struct tPick {
        float mX;
        cZombieBehaviourItem* mExpected;
    };
    // The chances that remain are 50, 25 and 20, so the running sums are 50, 75 and 95. A value
    // takes the first behaviour whose sum it does not exceed: 50.0 still gives Shamble and 50.5
    // gives Lunge. Past 95 the last behaviour is kept, so 99 and even 500 give Crawl.
    const tPick picks[] = {{0.0f, shamble}, {50.0f, shamble}, {50.5f, lunge}, {75.0f, lunge},
                           {75.5f, crawl},  {99.0f, crawl},   {500.0f, crawl}};
    for (const tPick& p : picks) EXPECT_EQ(PickWeightedBehaviour(*cop, p.mX), p.mExpected) << p.mX;
    // Each chance moves together with its behaviour when the list closes up. Index 1 holds Lunge's
    // 25, not the 5 of the skipped slot.
    EXPECT_FLOAT_EQ(cop->mResolvedBehaviours[1].mChance, 25.0f);
    ResolveClassBehaviours(*cop, items);
    EXPECT_EQ(cop->mResolvedBehaviourCount, 3);
}

// A box of half-size 10 around the origin: six planes facing out, inside where n . c + d < 0.
tZombieVolume MakeBox(int32_t key, uint32_t flags) {
    tZombieVolume volume;
    volume.mKey = key;
    volume.mFlags = flags;
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    volume.mPlaneCount = 6;
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t j = 0; j < 3; ++j) volume.mPlanes[i][j] = normals[i][j];
        // With d = -10 the plane expression is the signed distance to that face. The origin gives
        // -10 for every plane, and the point x = 5 gives -5 for the +x face.
        volume.mPlanes[i][3] = -10.0f;
    }
    return volume;
}

TEST(ZombieVolumes, ASphereNeedsBothMaskHalvesAndEveryPlaneAndTheRememberedKeyIsCheckedFirst) {
    const COORD3 centre(0.0f, 0.0f, 0.0f);
    // All three boxes cover the same space, so only the flags, the list order and the remembered
    // key can decide which one is found. Box 33 has a bit in the high half of its flags and none
    // in the low half.
    tZombieVolume volumes[] = {MakeBox(11, 0x00010001u), MakeBox(22, 0x00020002u), MakeBox(33, 0x00010000u)};
    // The whole sphere has to fit strictly inside. At the centre a radius of 9 gives -10 + 9 = -1
    // and passes, while 10 gives 0 and fails. At x = 5 a radius of 6 gives 5 - 10 + 6 = 1 for the
    // +x face, so one plane is enough to refuse.
    EXPECT_TRUE(IsSphereInZombieVolume(volumes[0], centre, 9.0f));
    EXPECT_FALSE(IsSphereInZombieVolume(volumes[0], centre, 10.0f));
    EXPECT_FALSE(IsSphereInZombieVolume(volumes[0], COORD3(5.0f, 0.0f, 0.0f), 6.0f));

    // The key works in both directions: it brings in the volume remembered from the last search
    // and takes away the one found, or -1.
    int32_t key = -1;
    EXPECT_TRUE(FindZombieVolume(volumes, 3, 3, 0xFFFFFFFFu, centre, 1.0f, &key));
    EXPECT_EQ(key, 11);
    // The remembered volume is tried before the list order.
    key = 22;
    EXPECT_TRUE(FindZombieVolume(volumes, 3, 3, 0xFFFFFFFFu, centre, 1.0f, &key));
    EXPECT_EQ(key, 22);
    // A stale key falls back to the list.
    key = 99;
    EXPECT_TRUE(FindZombieVolume(volumes, 3, 3, 0xFFFFFFFFu, centre, 1.0f, &key));
    EXPECT_EQ(key, 11);
    // Volume 33 has no bit in the low half; the mask leaves volume 11 only its high bit.
    key = -1;
    EXPECT_FALSE(FindZombieVolume(volumes, 3, 3, 0x00010000u, centre, 1.0f, &key));
    EXPECT_EQ(key, -1);
    // The limit keeps the search to the first n, the remembered key included.
    key = 22;
    EXPECT_FALSE(FindZombieVolume(volumes, 3, 1, 0x00020002u, centre, 1.0f, &key));
    // A failed search clears the remembered key, so 22 does not survive as if it had been found.
    EXPECT_EQ(key, -1);
    // The limit of 5 is larger than the three volumes in the list, so the count has to bound the
    // search as well. At x = 50 the sphere is outside every box.
    EXPECT_FALSE(FindZombieVolume(volumes, 3, 5, 0xFFFFFFFFu, COORD3(50.0f, 0.0f, 0.0f), 1.0f, &key));

    // A plane count beyond the record's 28 planes reads only those.
    tZombieVolume corrupt = MakeBox(44, 0x00010001u);
    // The planes after the sixth are filled with copies of the first, which the sphere satisfies.
    // A check that reads all 28 planes therefore still answers true, and only the overlarge count
    // is put to the test.
    for (int32_t i = 6; i < tZombieVolume::MAX_PLANES; ++i)
        for (int32_t j = 0; j < 4; ++j) corrupt.mPlanes[i][j] = corrupt.mPlanes[0][j];
    corrupt.mPlaneCount = 100000;
    EXPECT_TRUE(IsSphereInZombieVolume(corrupt, centre, 1.0f));
}

// A floor at height 1 below every zombie; rays that start below it miss.
int32_t gRays = 0;
// Stands in for the level's ground ray and counts every call, misses included. The fraction is how
// far along the ray the floor lies: from height 5 down to 0 it is (5 - 1) / 5 = 0.8. The ray must
// point downwards, as a level one at or above the floor would divide by zero.
bool FloorAtOne(const cZombieInfo&, const COORD3& from, const COORD3& to, float* fraction) {
    ++gRays;
    // A miss returns before the fraction is written, so callers must not read it after false.
    if (from.y < 1.0f) return false;
    *fraction = (from.y - 1.0f) / (from.y - to.y);
    return true;
}

TEST(ZombieGround, TheFirstStepOnALoadedLevelSnapsEveryUpdatingZombieOnce) {
    testsupport::cLoneZombie high, below;
    high.StorePosition(COORD3(2.0f, 5.0f, 3.0f));
    below.StorePosition(COORD3(0.0f, -4.0f, 0.0f));
    EXPECT_TRUE(SnapZombieToGround(high, FloorAtOne));
    EXPECT_NEAR(high.GetPosition().y, 1.0f, 1e-5f);
    EXPECT_EQ(high.GetPosition().x, 2.0f);
    // Without a hit the zombie keeps its height, here -4, and is not pulled up to the floor.
    EXPECT_FALSE(SnapZombieToGround(below, FloorAtOne));
    EXPECT_EQ(below.GetPosition().y, -4.0f);

    cLevel level;
    // The manager's step looks at the level through this global instance. It points to a local
    // object, so it is cleared again at the end of the test.
    cLevel::SetInstance(&level);
    cZombieManager zombies;
    zombies.SetGroundRay(FloorAtOne);
    testsupport::cLoneZombie zombie;
    zombie.StorePosition(COORD3(0.0f, 20.0f, 0.0f));
    zombies.AddUpdatingZombie(&zombie);
    gRays = 0;
    // A step before the level runs casts no ray, and it must not use up the single snap either,
    // since the next step still has to do it.
    zombies.StepPhysics();  // the level is not ready yet
    EXPECT_EQ(gRays, 0);
    level.SetRunning(true);
    zombies.StepPhysics();
    zombies.StepPhysics();
    // Two steps on the running level cast one ray between them, so the snap is not repeated every
    // step.
    EXPECT_EQ(gRays, 1);
    EXPECT_NEAR(zombie.GetPosition().y, 1.0f, 1e-5f);
    // The reset ends the level's zombies; the next level's updating zombies snap once again.
    zombies.Reset();
    EXPECT_EQ(zombies.GetUpdatingCount(), 0);
    zombies.AddUpdatingZombie(&zombie);
    // The zombie is lifted off the floor again so that it has somewhere to fall from. The ray
    // counter is not cleared, so one more snap brings it to 2.
    zombie.StorePosition(COORD3(zombie.GetPosition().x, 9.0f, zombie.GetPosition().z));
    zombies.StepPhysics();
    EXPECT_EQ(gRays, 2);
    cLevel::SetInstance(nullptr);
}

TEST(ZombieRoutines, TheHeadingOfAnOrientationIsTheBearingOfItsForwardAxis) {
    // All angles lie between -PI and PI, so the heading read back can be compared directly,
    // without wrapping.
    const float angles[] = {0.0f, 0.5f, 1.5f, -2.0f, 3.0f};
    for (float angle : angles) {
        const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), angle, false);
        EXPECT_NEAR(HeadingFromOrientation(turn), angle, 1e-5f) << angle;
    }
    // A default quaternion means no turn, so its heading is zero.
    EXPECT_NEAR(HeadingFromOrientation(QUAT()), 0.0f, 1e-6f);
}

// A level of a few zombies, all in the shared pool.
tZombiePoolConfig SmallLevel() {
    tZombiePoolConfig config;
    config.mTotal = 10;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    // The whole total of ten goes to one pool, which leaves enough zombies for the small indices
    // the render tests use.
    config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
    return config;
}

TEST(ZombieRenderPass, NeedsTheMainViewAndRendersOnlyWithZombies) {
    cAssertRecorder::Clear();
    cZombieManager zombies;
    cZombieAssetRenderManager& render = *zombies.GetRenderManager();
    cRenderView main(cZombieAssetRenderManager::MAIN_VIEW_KIND, false);
    cRenderView other(3, false);
    // The main view stands second in the list on purpose, so the pass has to find it by its kind
    // and not by its position.
    cRenderView* both[] = {&other, &main};
    cRenderView* second[] = {&other};
    EXPECT_EQ(render.Render(both, 2, 0), 0);  // no zombie renders
    ASSERT_TRUE(zombies.AllocateZombies(SmallLevel()));
    ASSERT_TRUE(zombies.AddRenderingZombie(0));
    ASSERT_TRUE(zombies.AddRenderingZombie(1));
    EXPECT_EQ(render.Render(both, 2, 1), 2);
    EXPECT_FALSE(cAssertRecorder::Saw("How come we don't have the main viewport?"));
    // Zombies are waiting to be rendered, but no view in this list is the main one, so the pass
    // asserts and renders none.
    EXPECT_EQ(render.Render(second, 1, 2), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("How come we don't have the main viewport?"));
    // The same views and zombies gave 2 above, so the switch alone brings the result to 0.
    render.SetEnabled(false);
    EXPECT_EQ(render.Render(both, 2, 3), 0);
    cAssertRecorder::Clear();
}

// A queue entry is 16 bits wide, with the mode in the top three and the zombie's index in the
// lower thirteen. The test covers the largest values that fit, the first that do not, the refusal
// of duplicates, and then the separate list of created zombies.
TEST(ZombieLists, QueuedOncePerZombieWithTheModeInTheTopBitsAtMost49CreatedAndTheSpawnTimeAdded) {
    cZombieManager zombies;
    testsupport::cLoneZombie a, b, huge;
    a.mZombieIndex = 5;
    b.mZombieIndex = 0x1FFF;
    huge.mZombieIndex = 0x2000;
    EXPECT_TRUE(zombies.QueueForProcessing(&a, 3));
    // A second request is refused even though its mode differs. The entry keeps the first mode, 3,
    // as the value checked below shows.
    EXPECT_FALSE(zombies.QueueForProcessing(&a, 1));
    EXPECT_TRUE(zombies.QueueForProcessing(&b, 7));
    // Index 0x2000 needs a fourteenth bit and would spill into the mode, so it is refused whatever
    // the mode. A mode of 8 would not fit in three bits either.
    EXPECT_FALSE(zombies.QueueForProcessing(&huge, 0));
    EXPECT_FALSE(zombies.QueueForProcessing(&huge, 8));
    ASSERT_EQ(zombies.GetProcessingCount(), 2);
    // Mode 3 shifted up by 13 is 0x6000, and index 5 makes it 0x6005. Mode 7 gives 0xE000, and
    // index 0x1FFF fills the remaining bits to 0xFFFF.
    EXPECT_EQ(zombies.GetProcessingEntry(0), 0x6005);
    EXPECT_EQ(zombies.GetProcessingEntry(1), 0xFFFF);
    zombies.ClearProcessing();
    // Clearing the list also forgets who was in it, so the same zombie can be queued again.
    EXPECT_TRUE(zombies.QueueForProcessing(&a, 0));

    // A creation's time is added to the running total.
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cCreateZombieBroadcastEvent request;
    cZombieInfo* made = zombies.CreateZombie(request);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(zombies.GetCreatedZombie(0), made);
    EXPECT_GT(zombies.GetSpawnSeconds(), 0.0f);
    // CreateZombie has put its zombie in the created list. Left there, it would take one of the 49
    // places and the count below would not work out.
    zombies.ClearCreatedZombies();

    testsupport::cLoneZombie created[50];
    for (int32_t i = 0; i < 49; ++i) EXPECT_TRUE(zombies.AddCreatedZombie(&created[i]));
    EXPECT_FALSE(zombies.AddCreatedZombie(&created[49]));
    EXPECT_EQ(zombies.GetCreatedCount(), 49);
    EXPECT_EQ(zombies.GetCreatedZombie(48), &created[48]);
}

TEST(ZombieResets, TheSpawningResetAlsoPutsEveryPhysicsEntryInModeZero) {
    cZombieManager zombies;
    cZombieAssetPhysicsManager& physics = *zombies.GetPhysicsManager();
    tZombiePhysicsEntry* entry = physics.AcquirePhysicsEntry();
    ASSERT_NE(entry, nullptr);
    entry->mPosition = COORD3(4.0f, 5.0f, 6.0f);
    entry->SetMode(3);
    // The number of mode calls is remembered because the two resets differ just there: the plain
    // reset must leave it alone and the spawning reset must add one.
    const int32_t calls = entry->mModeCalls;
    zombies.Reset();
    EXPECT_EQ(entry->mModeCalls, calls);
    // The plain reset clears the entry's position and gives it back to the pool, but the mode set
    // before is still in place.
    EXPECT_EQ(entry->mMode, 3);
    EXPECT_EQ(entry->mPosition.x, 0.0f);
    EXPECT_EQ(physics.GetFreePhysicsEntries(), 300);
    // One entry is taken again so that the spawning reset has something to give back before the
    // free count is checked.
    physics.AcquirePhysicsEntry();
    zombies.ResetForSpawning();
    EXPECT_EQ(physics.GetFreePhysicsEntries(), 300);
    for (int32_t n = 0; n < cZombieAssetPhysicsManager::NUM_PHYSICS_ENTRIES; ++n) {
        ASSERT_EQ(physics.GetPhysicsEntry(n)->mMode, 0) << n;
        // Even entries that were never handed out get exactly one mode call. The entry used above
        // had its earlier calls, so it must stand one higher than before.
        ASSERT_EQ(physics.GetPhysicsEntry(n)->mModeCalls, n == entry->mIndex ? calls + 1 : 1) << n;
    }
}

// Compares each axis on its own within 1e-4 and carries on after a failure, with the label telling
// which of a test's many checks it was.
void ExpectNear(const COORD3& a, const COORD3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A poser whose bone n sits n units up the actor's forward axis.
bool ForwardBones(void* actor, const MATRIX44& world, int32_t bone, int32_t optionA, int32_t optionB, MATRIX44* out) {
    // Accepts only the option values 7 and 9, so a bone matrix can come out only if the routine
    // passes both through unchanged and in order. On refusal the output is not written.
    if (actor == nullptr || optionA != 7 || optionB != 9) return false;
    *out = MATRIX44::MakeTranslation(world.TransformPoint(COORD3(0.0f, 0.0f, static_cast<float>(bone))));
    return true;
}

TEST(ZombieTransforms, TheBoneAtTheHeadingAndTheHeadingCorrectionTurnAboutUp) {
    // A quarter turn about up takes the local forward axis, +z, to +x. The point one unit ahead of
    // (1, 2, 3) therefore lands on (2, 2, 3).
    const MATRIX44 world = ZombieWorldTransform(COORD3(1.0f, 2.0f, 3.0f), PI / 2.0f);
    ExpectNear(world.TransformPoint(COORD3(0.0f, 0.0f, 1.0f)), COORD3(2.0f, 2.0f, 3.0f), "forward turns to +x");
    ExpectNear(world.TransformVector(COORD3(0.0f, 1.0f, 0.0f)), COORD3(0.0f, 1.0f, 0.0f), "unit scale, up kept");
    int actor = 0;
    MATRIX44 bone;
    ASSERT_TRUE(
        GetZombieBoneMatrixAtHeading(&actor, COORD3(1.0f, 2.0f, 3.0f), PI / 2.0f, 3, 7, 9, ForwardBones, &bone));
    // Bone 3 sits three units ahead of the actor, which after the turn means three along x: 1 + 3
    // = 4.
    ExpectNear(bone.GetTranslation(), COORD3(4.0f, 2.0f, 3.0f), "bone 3");
    // Filled with a recognisable value, so that the two failing calls, one without an actor and
    // one without a poser, can be seen to leave the caller's matrix alone.
    MATRIX44 untouched = MATRIX44::MakeTranslation(COORD3(9.0f, 9.0f, 9.0f));
    EXPECT_FALSE(GetZombieBoneMatrixAtHeading(nullptr, COORD3(), 0.0f, 3, 7, 9, ForwardBones, &untouched));
    EXPECT_FALSE(GetZombieBoneMatrixAtHeading(&actor, COORD3(), 0.0f, 3, 7, 9, nullptr, &untouched));
    EXPECT_EQ(untouched.GetTranslation().x, 9.0f);

    struct tTurn {
        float mWanted;
        float mCurrent;
        float mDelta;
    };
    // The turn must go the short way round. From -3 to 3 the plain difference is 6, but the result
    // is 6 - TWO_PI, about -0.283. A current heading four full turns too high must give no turn at
    // all.
    const tTurn turns[] = {{1.0f, 0.5f, 0.5f},
                           {3.0f, -3.0f, 6.0f - TWO_PI},
                           {-3.0f, 3.0f, TWO_PI - 6.0f},
                           {0.2f, 0.2f + 4.0f * TWO_PI, 0.0f}};
    for (const tTurn& t : turns) {
        const tZombieHeadingCorrection c = CorrectZombieHeading(t.mWanted, t.mCurrent, COORD3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(c.mDelta, t.mDelta, 1e-4f) << t.mWanted << " from " << t.mCurrent;
        EXPECT_LE(std::fabs(c.mDelta), PI + 1e-5f);
        // The offset is how far the pivot point one unit ahead moves under the turn: its turned
        // position (sin, 0, cos) minus (0, 0, 1). For a turn of 0.5 that is about (0.479, 0,
        // -0.122).
        ExpectNear(c.mOffset, COORD3(std::sin(t.mDelta), 0.0f, std::cos(t.mDelta) - 1.0f), "pivot offset");
    }
    // A heading that is not a number must end as no turn and no offset, so it cannot spread into
    // the zombie's transform.
    const tZombieHeadingCorrection none = CorrectZombieHeading(NAN, 0.0f, COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(none.mDelta, 0.0f);
    ExpectNear(none.mOffset, COORD3(), "no turn");
}

TEST(ZombieTransforms, TheVisualRisesToItsPostureAtItsSpeedAndAttachedPartsFollowOnlyWhenActive) {
    // Each posture is a height to reach and a speed to reach it with. Posture 1 therefore goes to
    // -0.5 at 2 units per second.
    const tZombiePosture postures[NUM_ZOMBIE_POSTURES] = {{0.0f, 1.0f}, {-0.5f, 2.0f}, {0.25f, 0.5f}};
    tZombieVisualRecord visual;
    SyncZombieVisual(COORD3(1.0f, 10.0f, 2.0f), 0.7f, 1, postures, 0.1f, visual);
    // In 0.1 seconds the correction moves 2 * 0.1 = 0.2 downwards, so the visual stands at 10 -
    // 0.2 = 9.8.
    EXPECT_NEAR(visual.mHeightCorrection, -0.2f, 1e-6f);
    ExpectNear(visual.mPosition, COORD3(1.0f, 9.8f, 2.0f), "on the way down");
    EXPECT_EQ(visual.mHeading, 0.7f);
    // The correction is kept in the record from call to call. This step could cover 2 units but
    // has only 0.3 left, so it has to stop at the target.
    SyncZombieVisual(COORD3(1.0f, 10.0f, 2.0f), 0.7f, 1, postures, 1.0f, visual);
    EXPECT_EQ(visual.mHeightCorrection, -0.5f);                                    // reached, not overshot
    SyncZombieVisual(COORD3(0.0f, 0.0f, 0.0f), 0.0f, 9, postures, 0.25f, visual);  // out of range: the first
    // Posture 9 falls back to posture 0, which returns to 0 at 1 unit per second: -0.5 + 0.25 =
    // -0.25.
    EXPECT_NEAR(visual.mHeightCorrection, -0.25f, 1e-6f);

    tZombieAttachedParts parts;
    parts.mParts[0].mLocal.mTranslation = COORD3(0.0f, 0.0f, 1.0f);
    parts.mParts[1].mLocal.mTranslation = COORD3(0.0f, 1.0f, 0.0f);
    const MATRIX44 world = ZombieWorldTransform(COORD3(5.0f, 0.0f, 0.0f), PI / 2.0f);
    // While the parts are inactive the call reports false and leaves their world transforms at the
    // default, though the local ones are already set.
    EXPECT_FALSE(SyncZombieAttachedParts(world, parts));
    ExpectNear(parts.mParts[0].mWorld.GetTranslation(), COORD3(), "inactive parts stay");
    parts.mActive = true;
    EXPECT_TRUE(SyncZombieAttachedParts(world, parts));
    // The world transform has a quarter turn, so part 0, one unit ahead, appears at x = 5 + 1.
    // Part 1 lies on the turning axis and only rises.
    ExpectNear(parts.mParts[0].mWorld.GetTranslation(), COORD3(6.0f, 0.0f, 0.0f), "part 0");
    ExpectNear(parts.mParts[1].mWorld.GetTranslation(), COORD3(5.0f, 1.0f, 0.0f), "part 1");
}

TEST(ZombieTransforms, TheRagdollBlendStopsNearOneAndTheJobsRunTheirRange) {
    TRANSFORM animated[2];
    TRANSFORM ragdoll[2];
    ragdoll[0].mTranslation = COORD3(10.0f, 0.0f, 0.0f);
    ragdoll[1].mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
    // The result is written over the animated pose. At 0.25 a translation of 10 becomes 2.5.
    EXPECT_TRUE(BlendZombieRagdollPose(animated, ragdoll, 2, 0.25f, 0.05f));
    ExpectNear(animated[0].mTranslation, COORD3(2.5f, 0.0f, 0.0f), "a quarter of the way");
    // The rotation has to be blended by angle, which gives 0.25 of the one radian. A normalised
    // straight mix of the two quaternions would give about 0.246 and miss the tolerance.
    EXPECT_NEAR(HeadingFromOrientation(animated[1].mRotation), 0.25f, 1e-4f);
    // The limit is 1 - 0.05 = 0.95. From there on the call reports false, and the pose keeps the
    // result of the blend above.
    EXPECT_FALSE(BlendZombieRagdollPose(animated, ragdoll, 2, 0.95f, 0.05f));
    ExpectNear(animated[0].mTranslation, COORD3(2.5f, 0.0f, 0.0f), "at 1 minus the threshold nothing moves");

    TRANSFORM a[1], b[1], out[1];
    b[0].mTranslation = COORD3(0.0f, 4.0f, 0.0f);
    MATRIX44 bones[1];
    tZombieAttachedParts parts;
    parts.mActive = true;
    parts.mParts[0].mLocal.mTranslation = COORD3(1.0f, 0.0f, 0.0f);
    // Entry 0 has no poses or parts, entry 1 has everything for the pose jobs, and entry 2 has
    // only attached parts. A job must pass over entries that lack what it needs and count only
    // those it worked on.
    tZombieJobEntry entries[3];
    for (tZombieJobEntry& e : entries) {
        e.mWorld = MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 3.0f));
        e.mBoneCount = 1;
        e.mBlend = 0.5f;
    }
    entries[1].mPoseA = a;
    entries[1].mPoseB = b;
    entries[1].mPose = out;
    entries[1].mBoneWorld = bones;
    entries[2].mParts = &parts;
    // The last two values of a job are the first entry and the number of entries. All three are
    // visited here, but only entry 1 has poses to blend.
    EXPECT_EQ(RunZombieJob({ZOMBIE_JOB_POSE_BLEND, entries, 0, 3}), 1);
    ExpectNear(out[0].mTranslation, COORD3(0.0f, 2.0f, 0.0f), "halfway between the poses");
    // The update reads the pose the blend job has just written, so the blend must run first. The
    // bone at (0, 2, 0) then moves by the entry's world offset of 3 along z.
    EXPECT_EQ(RunZombieJob({ZOMBIE_JOB_POSE_UPDATE, entries, 1, 1}), 1);
    ExpectNear(bones[0].GetTranslation(), COORD3(0.0f, 2.0f, 3.0f), "bone in the world");
    EXPECT_EQ(RunZombieJob({ZOMBIE_JOB_ATTACHED_PARTS, entries, 0, 2}), 0);  // entry 2 is past the range
    EXPECT_EQ(RunZombieJob({ZOMBIE_JOB_ATTACHED_PARTS, entries, 2, 1}), 1);
    ExpectNear(parts.mParts[0].mWorld.GetTranslation(), COORD3(1.0f, 0.0f, 3.0f), "part in the world");
}

// A world with a wall over x > 5 and ground under y = 0 only for x < 8.
bool WallOverlaps(const COORD3& centre, const COORD3& half) { return centre.x + half.x > 5.0f; }
// Ground counts as found when the ray starts at or above height 0 and ends at or below it. Each
// call also checks that the ray is twice SPAWN_GROUND_RANGE long.
bool GroundBelow(const COORD3& from, const COORD3& to) {
    EXPECT_NEAR(from.y - to.y, 2.0f * SPAWN_GROUND_RANGE, 1e-6f);
    return from.x < 8.0f && from.y >= 0.0f && to.y <= 0.0f;
}
// Refuses only x = 2 and counts its calls through the context pointer, which therefore must point
// to a live int.
bool NotAtTwo(const COORD3& position, void* context) {
    ++*static_cast<int*>(context);
    return position.x != 2.0f;
}

TEST(ZombieRoutines, TheSpawnPositionNeedsItsShapeTestAFreeBoxAndWhenAskedTheGround) {
    const tZombieSpawnWorld world{WallOverlaps, GroundBelow};
    int shapeTests = 0;
    struct tCase {
        float mX;
        float mY;
        bool mNeedGround;
        bool mUsable;
    };
    // At x = 2 the shape test refuses. At x = 4.8 the box reaches 4.8 + 0.3 = 5.1 and touches the
    // wall. Height 0.5 is too far above the ground when ground is asked for and fine when it is
    // not, while -0.3, slightly under it, still counts as standing on it.
    const tCase cases[] = {{0.0f, 0.2f, true, true},   {0.0f, 0.5f, true, false},  {0.0f, 0.5f, false, true},
                           {2.0f, 0.0f, false, false}, {4.8f, 0.0f, false, false}, {-3.0f, -0.3f, true, true}};
    for (const tCase& c : cases) {
        tZombieSpawnQuery query;
        query.mPosition = COORD3(c.mX, c.mY, 0.0f);
        query.mHalfExtents = COORD3(0.3f, 0.9f, 0.3f);
        query.mShapeTest = NotAtTwo;
        query.mShapeContext = &shapeTests;
        query.mNeedGround = c.mNeedGround;
        EXPECT_EQ(IsZombieSpawnPositionUsable(query, world), c.mUsable) << c.mX << ", " << c.mY;
    }
    // Six cases give six calls, so the shape test runs once for each query, also for those that
    // the box or the ground check refuses.
    EXPECT_EQ(shapeTests, 6);
    tZombieSpawnQuery plain;
    EXPECT_TRUE(IsZombieSpawnPositionUsable(plain, world));                 // no shape test asked
    EXPECT_FALSE(IsZombieSpawnPositionUsable(plain, tZombieSpawnWorld{}));  // no box query: nothing is known free
}

TEST(ZombieRoutines, TheWorldsSpawnQueriesMeetItsBodies) {
    EXPECT_FALSE(ZombieSpawnBoxOverlaps(COORD3(), COORD3(1.0f, 1.0f, 1.0f)));  // no world, nothing in the way
    ASSERT_EQ(physics::cWorld::Get(), nullptr);
    physics::cWorld* world = physics::cWorld::Create(physics::tWorldInfo{});
    ASSERT_NE(world, nullptr);
    // The sizes are half extents. With its centre at height -0.5 the box reaches from -1 up to 0,
    // so the ground's surface lies at y = 0 and spans x from 8 to 12.
    physics::cShape* box = physics::CreateBoxShape({2.0f, 0.5f, 2.0f});
    physics::tBodyInfo info;
    info.shape = box;
    info.transform.position = {10.0f, -0.5f, 0.0f};
    physics::cBody* ground = physics::CreateBody(info);
    world->AddBodies(&ground, 1);
    tZombieSpawnQuery query;
    query.mHalfExtents = COORD3(0.3f, 0.3f, 0.3f);
    query.mNeedGround = true;
    query.mPosition = COORD3(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(IsZombieSpawnPositionUsable(query));  // free, but no ground
    // The query's box reaches down to 0.2 - 0.3 = -0.1 and so cuts into the ground. The smaller
    // box further down ends at 0.25 - 0.1 = 0.15 and stays clear.
    query.mPosition = COORD3(10.0f, 0.2f, 0.0f);
    EXPECT_FALSE(IsZombieSpawnPositionUsable(query));  // in the ground's box
    query.mHalfExtents = COORD3(0.1f, 0.1f, 0.1f);
    query.mPosition = COORD3(10.0f, 0.25f, 0.0f);
    EXPECT_TRUE(IsZombieSpawnPositionUsable(query));  // clear of it, with the ground below
    // The body leaves the world before it is destroyed, and its shape is destroyed only once no
    // body uses it.
    world->RemoveBodies(&ground, 1);
    physics::DestroyBody(ground);
    physics::DestroyShape(box);
    physics::cWorld::Destroy();
}

// Starts at -1 and is written by AllowsChase alone, so finding MERCSTATE_CHASE here later shows
// that the callback ran and was asked about that state.
int32_t gChaseState = -1;
bool HasTarget(const cZombieInfo& zombie) { return zombie.mHealth > 0.0f; }
bool AllowsChase(int32_t state, const cZombieInfo& zombie) {
    gChaseState = state;
    return zombie.mKind != 2;
}
std::vector<float> gBodyValues;
// Keeps the value and ignores the object. The object pointer is never followed, which is what
// allows the broadcast check to pass in zombies cast to another type.
void TakeValue(cPhysicsObject*, float value) { gBodyValues.push_back(value); }

TEST(ZombieRoutines, SlotsPosturesRandomsChaseRecordsBroadcastsAndSortOrders) {
    // Slot 3 gets the id 31, just below the valid ids, so the first refusal comes from the range
    // check and not from a missing entry.
    tZombieSlotEntry slots[NUM_ZOMBIE_SLOTS];
    slots[1] = {33, -1, COORD3(1.0f, 2.0f, 3.0f)};
    slots[2] = {34, 7, COORD3(4.0f, 5.0f, 6.0f)};
    slots[3] = {31, -1, COORD3(1.0f, 1.0f, 1.0f)};
    EXPECT_FALSE(ReleaseZombieSlot(slots, 31, -1));  // outside 32..35
    EXPECT_FALSE(ReleaseZombieSlot(slots, 35, -1));  // none holds it
    EXPECT_FALSE(ReleaseZombieSlot(slots, 34, 8));   // another holds it
    EXPECT_EQ(slots[2].mId, 34);
    EXPECT_TRUE(ReleaseZombieSlot(slots, 34, 7));
    // Slot 1 has no holder, -1, so any caller may release it, here 5. Slot 2 was held by 7 and
    // could be released only with that number.
    EXPECT_TRUE(ReleaseZombieSlot(slots, 33, 5));
    for (int32_t i : {1, 2}) {
        EXPECT_EQ(slots[i].mId, -1);
        EXPECT_EQ(slots[i].mHolder, -1);
        ExpectNear(slots[i].mPosition, COORD3(), "zeroed");
    }

    std::set<int32_t> values;
    for (int32_t state = 0; state < 3; ++state)
        for (int32_t variant = 0; variant < 3; ++variant) values.insert(GetZombiePosturePair(state, variant));
    // Nine combinations share five values. Comparing the whole set shows that each of 0 to 4
    // occurs and nothing else does, and a state or variant outside 0 to 2 gives -1.
    EXPECT_EQ(values, (std::set<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GetZombiePosturePair(3, 0), -1);
    EXPECT_EQ(GetZombiePosturePair(0, -1), -1);

    // The first argument is the limit and the second the number to reduce: 23 modulo 7 is 2. A
    // limit of zero or less gives 0. With the second argument left out, as in the loop below,
    // results stay from 0 to 4.
    EXPECT_EQ(ZombieRandomModulo(7, 23), 2);
    EXPECT_EQ(ZombieRandomModulo(0, 23), 0);  // no division by zero
    EXPECT_EQ(ZombieRandomModulo(-4), 0);
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t r = ZombieRandomModulo(5);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 5);
        const float f = ZombieRandomFraction(2.5f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 2.5f);
    }

    testsupport::cLoneZombie chaser, dead, calm;
    dead.mHealth = 0.0f;
    calm.mKind = 2;
    // Chasing needs both callbacks to agree. The dead zombie fails the target check, the one of
    // kind 2 is not allowed the state, and a missing callback counts as a refusal.
    EXPECT_TRUE(CanZombieChase(chaser, HasTarget, AllowsChase));
    EXPECT_EQ(gChaseState, MERCSTATE_CHASE);
    EXPECT_FALSE(CanZombieChase(dead, HasTarget, AllowsChase));
    EXPECT_FALSE(CanZombieChase(calm, HasTarget, AllowsChase));
    EXPECT_FALSE(CanZombieChase(chaser, nullptr, AllowsChase));

    tZombieCreationRecord record;
    // Every field gets a value other than the reset one first. The reset does not simply zero the
    // record: the target becomes -1 and the move kind 57.
    record.mStateFlags = 0xFF;
    record.mMove = {COORD3(1.0f, 2.0f, 3.0f), 12, 4};
    ResetZombieCreationRecord(record);
    EXPECT_EQ(record.mStateFlags, 0u);
    ExpectNear(record.mMove.mPosition, COORD3(), "move record at the origin");
    EXPECT_EQ(record.mMove.mTarget, -1);
    EXPECT_EQ(record.mMove.mMoveKind, 57);

    // Only the addresses matter here. The null in the middle must be skipped without ending the
    // walk, so two calls are counted.
    cPhysicsObject* bodies[] = {reinterpret_cast<cPhysicsObject*>(&chaser), nullptr,
                                reinterpret_cast<cPhysicsObject*>(&dead)};
    gBodyValues.clear();
    EXPECT_EQ(BroadcastZombieFloat(bodies, 3, 0.75f, TakeValue), 2);
    EXPECT_EQ(gBodyValues, (std::vector<float>{0.75f, 0.75f}));
    EXPECT_EQ(BroadcastZombieFloat(bodies, 3, 1.0f, nullptr), 0);

    // Values above 32767 are included because they would turn negative, and sort last, if the
    // comparison treated the words as signed.
    std::vector<uint16_t> words = {3, 65535, 0, 40000, 3};
    std::sort(words.begin(), words.end(), ZombieValueDescending);
    EXPECT_EQ(words, (std::vector<uint16_t>{65535, 40000, 3, 3, 0}));
    std::vector<tZombiePriorityEntry> entries = {{0, 1, 5.0f}, {1, 3, 9.0f}, {2, 1, 2.0f}, {3, 3, 1.0f}};
    std::sort(entries.begin(), entries.end(), ZombiePriorityThenDistance);
    std::vector<int32_t> order;
    for (const tZombiePriorityEntry& e : entries) order.push_back(e.mIndex);
    // A higher priority comes first, and among equals the nearer one. Entries 3 and 1 have
    // priority 3 at distances 1 and 9, then 2 and 0 have priority 1 at distances 2 and 5.
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2, 0}));
}

// The pass fills one record per rendering zombie from its render entry and hands them to the level's
// renderer for the main view, then the cascades in their order (active, starting within 50), then every
// other view that draws zombies; the cascades' counts go to the profiler.
TEST(ZombieRenderPass, FillsARecordPerZombieAndHandsThemToTheRendererForTheMainViewTheCascadesAndTheZombieViews) {
    cZombieManager zombies;
    cZombieAssetRenderManager& render = *zombies.GetRenderManager();
    cZombieRenderer renderer;
    render.SetRenderer(&renderer);
    cRenderView main(cZombieAssetRenderManager::MAIN_VIEW_KIND, false);
    main.SetSuspended(false);
    cRenderView mirror(16, false);
    mirror.SetSuspended(false);
    mirror.mFlags = cRenderView::FLAG_DRAWS_ZOMBIES;
    cRenderView plain(4, false);
    plain.SetSuspended(false);
    // Each cascade is there for one reason: 0 is plainly drawn, 1 is suspended below, 2 starts at
    // 60 and so beyond the limit of 50, and 3 starts at 39.5 and is drawn although it ends far
    // past that limit.
    cCSMRenderView cascades[4] = {{0, &main, 0.1f, 4.0f, 1},
                                  {1, &main, 3.5f, 12.5f, 2},
                                  {2, &main, 60.0f, 80.0f, 3},
                                  {3, &main, 39.5f, 5000.0f, 4}};
    for (cCSMRenderView& cascade : cascades) cascade.SetSuspended(false);
    cascades[1].SetSuspended(true);
    // The views come in the game's table order, not the pass's.
    cRenderView* views[] = {&cascades[3], &mirror, &cascades[2], &plain, &main, &cascades[1], &cascades[0]};
    ASSERT_TRUE(zombies.AllocateZombies(SmallLevel()));
    const struct {
        int32_t mIndex;
        float mX;
        float mHeading;
    } placed[] = {{1, -2.0f, 0.5f}, {2, 2.0f, 0.0f}, {3, -1.0f, 0.0f}};
    // Body type and part mask are derived from the index, so each record can be traced back to its
    // zombie and a mix-up between two of them would show.
    for (const auto& at : placed) {
        cZombieInfo* zombie = zombies.GetZombieInfo(at.mIndex);
        ASSERT_NE(zombie, nullptr);
        zombie->StorePosition(COORD3(at.mX, 0.0f, 0.0f));
        zombie->mHeading = at.mHeading;
        zombie->mBodyType = at.mIndex;
        zombie->mPartMask = 0x10u * static_cast<uint64_t>(at.mIndex);
        ASSERT_TRUE(zombies.AddRenderingZombie(at.mIndex));
    }
    zombies.GetZombieInfo(2)->mPartFlags |= cZombieInfo::PART_FLAG_BURNING;

    EXPECT_EQ(render.Render(views, 7, 0), 3);
    // The kinds of the views drawn, in order: the main view, cascades 0 and 3, then the mirror.
    // View 4 is active but lacks the flag for drawing zombies, so it is not in the list.
    const std::vector<int32_t> order = {14, 0, 3, 16};
    ASSERT_EQ(render.GetLastViewCount(), static_cast<int32_t>(order.size()));
    for (size_t n = 0; n < order.size(); ++n) EXPECT_EQ(render.GetLastView(static_cast<int32_t>(n)), order[n]) << n;
    EXPECT_EQ(renderer.GetPassCount(), 4);
    EXPECT_EQ(renderer.GetMainPassCount(), 2);
    const tZombieRenderInfo* records = render.GetRecords();
    for (int32_t n = 0; n < 3; ++n) {
        const tZombieRenderInfo& record = records[n];
        // Records follow the order in which the zombies were added for rendering, so record n
        // belongs to placed[n]. Zombie 2, the burning one, is therefore record 1.
        EXPECT_EQ(record.mZombie, zombies.GetZombieInfo(placed[n].mIndex)) << n;
        EXPECT_EQ(record.mSet, placed[n].mIndex) << n;
        EXPECT_EQ(record.mPartMask, 0x10u * static_cast<uint64_t>(placed[n].mIndex)) << n;
        EXPECT_FLOAT_EQ(record.mPosition.x, placed[n].mX) << n;
        ASSERT_NE(record.mWorld, nullptr);
        EXPECT_FLOAT_EQ(record.mWorld->GetTranslation().x, placed[n].mX) << n;
        EXPECT_EQ(record.mClipHandle, -1) << n;
        EXPECT_EQ(record.mLightIndex, tZombieRenderInfo::NO_LIGHT) << "no level, no light";
        // Every active view's frustum (never set here) holds the zombie; the suspended cascade's not.
        EXPECT_EQ(record.mViewMask, (1u << 14) | (1u << 16) | (1u << 4) | 0x1u | 0x4u | 0x8u) << n;
        EXPECT_EQ(record.mFlags & tZombieRenderInfo::FLAG_BURNING, n == 1 ? tZombieRenderInfo::FLAG_BURNING : 0) << n;
    }
    // The zombie heading 0.5 turns its +z towards +x.
    EXPECT_NEAR(records[0].mWorld->m[2], std::sin(0.5f), 1e-5f);
    // The renderer has no set in: nothing is listed, and no cascade casts.
    for (int32_t c = 0; c < cZombieAssetRenderManager::NUM_SHADOW_CASCADES; ++c)
        EXPECT_EQ(render.GetLastCascadeCount(c), 0) << c;

    // Shadows off, or not allowed by the scene: no cascade is handed the records.
    for (int32_t off = 0; off < 2; ++off) {
        // Each round turns off one of the two switches and leaves the other on, so either alone
        // must be enough to stop the cascades. The main view and the mirror are still drawn.
        render.SetShadowsEnabled(off != 0);
        render.SetSceneAllowsShadows(off == 0);
        EXPECT_EQ(render.Render(views, 7, 1), 3);
        ASSERT_EQ(render.GetLastViewCount(), 2) << off;
        EXPECT_EQ(render.GetLastView(1), 16) << off;
    }
    // Without a main view, or with no zombie, the renderer is handed nothing.
    cRenderView* noMain[] = {&mirror, &plain};
    // The renderer's count is taken before both refused passes and compared after them, so a pass
    // handed over by either would show.
    const int32_t passes = renderer.GetPassCount();
    EXPECT_EQ(render.Render(noMain, 2, 2), 0);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("How come we don't have the main viewport?"));
    testsupport::cAssertRecorder::Clear();
    // The unload empties the rendering list, so this time the pass returns 0 with the main view
    // present.
    zombies.UnloadLevel();
    EXPECT_EQ(render.Render(views, 7, 3), 0);
    EXPECT_EQ(renderer.GetPassCount(), passes);
    // The renderer was declared after the manager and so is destroyed before it. Unhooking it here
    // keeps the render manager from holding a pointer to a dead object.
    render.SetRenderer(nullptr);
}

}  // namespace
