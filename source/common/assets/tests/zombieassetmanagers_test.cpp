// The zombie manager's asset managers and routines: the animation and physics pools, the ragdoll
// hand-out and its main-game reserve, the record ring, the budget table, the kind index, the nearest
// selection, the behaviour resolution and pick, and the level volume lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"

namespace {

using testsupport::cAssertRecorder;

TEST(ZombieAnimationRecords, ControllersArePairedWithPoseRecordsAndAnEmptyStackAssertsAndGivesNull) {
    cAssertRecorder::Clear();
    cZombieAssetAnimManager anim(nullptr, {64, 0x1234u});
    EXPECT_EQ(anim.GetFreeControllers(), 250);
    EXPECT_EQ(anim.GetFreePoseRecords(), 250);
    EXPECT_EQ(anim.GetFreeExtraControllers(), 100);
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
    EXPECT_FALSE(cAssertRecorder::Saw("Out of zombie animation controllers"));
    EXPECT_EQ(anim.AcquireController(), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of zombie animation controllers"));
    for (int32_t i = 0; i < cZombieAssetAnimManager::NUM_EXTRA_CONTROLLERS; ++i)
        ASSERT_NE(anim.AcquireExtraController(), nullptr);
    EXPECT_EQ(anim.AcquireExtraController(), nullptr);
    anim.Reset();
    EXPECT_EQ(anim.GetFreeControllers(), 250);
    EXPECT_EQ(anim.GetFreeExtraControllers(), 100);
    EXPECT_EQ(anim.AcquireController()->mIndex, 0);
    cAssertRecorder::Clear();
}

class ZombieRagdolls : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
    cZombieAssetPhysicsManager& Physics() { return *mWorld.Scene().GetZombieManager()->GetPhysicsManager(); }
    cLevel& Level() { return *mWorld.Scene().GetAIManager()->GetLevel(); }
    int32_t TakeAll(int32_t category) {
        int32_t taken = 0;
        while (Physics().AcquireRagdoll(category) != nullptr) ++taken;
        return taken;
    }
    gametest::cGameWorld mWorld;
};

TEST_F(ZombieRagdolls, NineCategoriesLaidOutInOrderWithTheirCapacities) {
    const int32_t sizes[] = {30, 5, 5, 5, 5, 5, 3, 3, 3};
    int32_t k = 0;
    for (int32_t category = 0; category < cZombieAssetPhysicsManager::NUM_RAGDOLL_CATEGORIES; ++category) {
        ASSERT_NE(Physics().GetCategory(category), nullptr);
        EXPECT_EQ(Physics().GetCategory(category)->mCapacity, sizes[category]);
        EXPECT_EQ(Physics().GetCategory(category)->GetCount(), sizes[category]);
        for (int32_t i = 0; i < sizes[category]; ++i, ++k) EXPECT_EQ(Physics().GetRagdoll(k)->mCategory, category) << k;
    }
    EXPECT_EQ(k, cZombieAssetPhysicsManager::NUM_RAGDOLLS);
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
        Physics().Reset();
        EXPECT_EQ(TakeAll(0), c.mWholeBody) << c.mWhat;
        // The other categories keep no reserve anywhere.
        EXPECT_EQ(TakeAll(6), 3) << c.mWhat;
        EXPECT_EQ(Physics().GetInUseCount(), c.mWholeBody + 3) << c.mWhat;
    }
    EXPECT_FALSE(cAssertRecorder::Saw("NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount"));
    Level().SetLevel(LEVEL_CORVANE_CASINO, 1, -1, -1, 0);
    Physics().Reset();
    Physics().SetMainGameReserve(30);
    EXPECT_EQ(Physics().AcquireRagdoll(0), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount"));
}

TEST_F(ZombieRagdolls, ReleasingAllPutsEachBackOnItsCategoryWithItsTimersRestarted) {
    tZombieRagdoll* arm = Physics().AcquireRagdoll(1);
    tZombieRagdoll* body = Physics().AcquireRagdoll(0);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(body, nullptr);
    arm->mTimers[0] = 2.0f;
    arm->mStateFlags = 7;
    body->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Physics().GetCategory(1)->GetCount(), 4);
    Physics().ReleaseAllRagdolls();
    EXPECT_EQ(Physics().GetInUseCount(), 0);
    EXPECT_EQ(Physics().GetCategory(1)->GetCount(), 5);
    EXPECT_EQ(Physics().GetCategory(0)->GetCount(), 30);
    EXPECT_EQ(arm->mTimers[0], 30.0f);
    EXPECT_EQ(arm->mStateFlags, 0u);
    EXPECT_EQ(body->mPosition.x, 0.0f);
}

TEST(ZombieRecordRing, RecordsTrackedZombiesOnlyInModeZeroAndAFullRingLosesItsOldest) {
    cZombieManager zombies;
    cZombieStateRecorder& recorder = *zombies.GetStateRecorder();
    cZombieRecordRing& ring = recorder.GetRing();
    EXPECT_EQ(cZombieRecordRing::NUM_RECORDS, 106);
    EXPECT_EQ(ring.mMode, cZombieRecordRing::MODE_START);
    cZombieInfo tracked;
    tracked.mIndex = 7;
    tracked.mKind = 3;
    tracked.mPosition = COORD3(1.5f, 0.0f, -2.0f);
    cZombieInfo untracked;
    untracked.mIndex = 8;
    zombies.AddUpdatingZombie(&tracked);
    zombies.AddUpdatingZombie(&untracked);
    EXPECT_TRUE(ring.Track(7));
    EXPECT_FALSE(ring.Track(7));
    recorder.RecordTrackedZombies();
    EXPECT_EQ(ring.GetCount(), 0);
    ring.mMode = cZombieRecordRing::MODE_RECORDING;
    recorder.RecordTrackedZombies();
    ASSERT_EQ(ring.GetCount(), 1);
    uint32_t key = 0;
    uint8_t data[cZombieRecordRing::DATA_BYTES];
    ASSERT_TRUE(ring.GetRecord(0, &key, &data));
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(data[0], 3);
    float x = 0.0f;
    std::memcpy(&x, data + 8, sizeof(x));
    EXPECT_EQ(x, 1.5f);
    for (int32_t i = 0; i < 200; ++i) {
        uint8_t filler[cZombieRecordRing::DATA_BYTES] = {};
        ring.Append(static_cast<uint32_t>(100 + i), filler);
    }
    EXPECT_EQ(ring.GetCount(), 106);
    ASSERT_TRUE(ring.GetRecord(0, &key, nullptr));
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
    auto inputs = [](bool arena, int32_t mode, int32_t kind, bool flag, int32_t configured) {
        tZombieBudgetInputs in;
        in.mInArena = arena;
        in.mGameMode = mode;
        in.mMiniGameKind = kind;
        in.mManagerFlag = flag;
        in.mConfiguredCount = configured;
        return in;
    };
    const float x = 100.0f / 4096.0f;
    const tCase cases[] = {
        {"story, settings stand", inputs(false, 0, 11, false, 0), false, 0, {}},
        {"kind 0", inputs(true, 6, 0, false, 0), true, 1000, {1, 0, 0, 0, 0}},
        {"kind 2", inputs(true, 7, 2, false, 0), true, 1000, {0.25f, 0.25f, 0.25f, 0.25f, 0}},
        {"kind 9", inputs(true, 6, 9, false, 0), true, 1000, {0.1f, 0, 0, 0, 0.9f}},
        {"other kind", inputs(true, 6, 4, false, 0), true, 4096, {0.25f, 0.25f, 0.25f, 0.25f, 0}},
        {"flagged", inputs(true, 0, 11, true, 99), true, 4096, {1 - 0.5f - 0.004f, 0.5f, 0, 0, 0.004f}},
        {"configured 99", inputs(true, 0, 11, false, 99), true, 4096, {1 - x - 0.004f, x, 0, 0, 0.004f}},
        {"configured none", inputs(true, 0, 11, false, -3), true, 4096, {1 - 0.004f, 0, 0, 0, 0.004f}},
    };
    for (const tCase& c : cases) {
        tZombieBudget budget;
        EXPECT_EQ(ChooseZombieRenderBudget(c.mInputs, &budget), c.mChosen) << c.mWhat;
        if (!c.mChosen) continue;
        EXPECT_EQ(budget.mCount, c.mCount) << c.mWhat;
        for (int32_t i = 0; i < tZombieBudget::NUM_WEIGHTS; ++i)
            EXPECT_FLOAT_EQ(budget.mWeights[i], c.mWeights[i]) << c.mWhat << " " << i;
    }
    tZombieBudget six;
    ASSERT_TRUE(ChooseZombieRenderBudget(inputs(true, 6, 6, false, 0), &six));
    EXPECT_EQ(six.mCount, 1000);
    EXPECT_EQ(six.mEntries, 5);
    // The bike tutorial chooses a budget outside the arena as well.
    tZombieBudgetInputs tutorial = inputs(false, 0, 11, false, 0);
    tutorial.mCurrentMiniGame = 5;
    EXPECT_TRUE(ChooseZombieRenderBudget(tutorial, &six));
}

TEST(ZombieRoutines, KindIndexNearestSelectionAndTheLivingInARadius) {
    EXPECT_EQ(GetZombieKindIndex("zombie_fat"), 0);
    EXPECT_EQ(GetZombieKindIndex("zombie_cop"), 9);
    EXPECT_EQ(GetZombieKindIndex("looter"), 22);
    EXPECT_EQ(GetZombieKindIndex("pro_zombie_cop"), 31);
    EXPECT_EQ(GetZombieKindIndex("Zombie_cop"), -1);
    EXPECT_EQ(GetZombieKindIndex(nullptr), -1);

    const float distances[] = {9.0f, 3.0f, 7.0f, 3.0f, 1.0f, 8.0f, 2.0f, 6.0f, 5.0f, 4.0f, 0.5f, 7.5f};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(distances) / sizeof(distances[0]));
    for (int32_t k = 1; k <= COUNT; ++k) {
        tZombieDistance pairs[COUNT];
        for (int32_t i = 0; i < COUNT; ++i) pairs[i] = {i, distances[i]};
        SelectNearestZombies(pairs, COUNT, k);
        std::vector<float> first;
        for (int32_t i = 0; i < k; ++i) first.push_back(pairs[i].mDistance);
        std::vector<float> sorted(distances, distances + COUNT);
        std::sort(sorted.begin(), sorted.end());
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, std::vector<float>(sorted.begin(), sorted.begin() + k)) << k;
    }

    cZombieInfo near, far, dead;
    near.mPosition = COORD3(3.0f, 4.0f, 0.0f);  // 5 away: on the radius
    far.mPosition = COORD3(6.0f, 0.0f, 0.0f);
    dead.mPosition = COORD3(1.0f, 0.0f, 0.0f);
    dead.mHealth = 0.0f;
    const cZombieInfo* list[] = {&near, &far, &dead, nullptr};
    EXPECT_EQ(CountZombiesInRadius(list, 4, COORD3(0.0f, 0.0f, 0.0f), 5.0f), 1);
    EXPECT_EQ(CountZombiesInRadius(list, 4, COORD3(0.0f, 0.0f, 0.0f), 6.5f), 2);
}

TEST(ZombieRoutines, BehavioursAndAnimSetsResolveOnceByTypeAndThePickWalksTheChances) {
    testfamily::cFamilyFixture family;
    cItemManager items;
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
    EXPECT_EQ(shamble->GetAnimSet(0, 0), AsItem<cZombieAnimSetItem>(items.FindByName("Slow", nullptr)));
    EXPECT_EQ(shamble->GetAnimSet(1, 0), AsItem<cZombieAnimSetItem>(items.FindByName("Fast", nullptr)));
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
    const tPick picks[] = {{0.0f, shamble}, {50.0f, shamble}, {50.5f, lunge}, {75.0f, lunge},
                           {75.5f, crawl},  {99.0f, crawl},   {500.0f, crawl}};
    for (const tPick& p : picks) EXPECT_EQ(PickWeightedBehaviour(*cop, p.mX), p.mExpected) << p.mX;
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
        volume.mPlanes[i][3] = -10.0f;
    }
    return volume;
}

TEST(ZombieVolumes, ASphereNeedsBothMaskHalvesAndEveryPlaneAndTheRememberedKeyIsCheckedFirst) {
    const COORD3 centre(0.0f, 0.0f, 0.0f);
    tZombieVolume volumes[] = {MakeBox(11, 0x00010001u), MakeBox(22, 0x00020002u), MakeBox(33, 0x00010000u)};
    EXPECT_TRUE(IsSphereInZombieVolume(volumes[0], centre, 9.0f));
    EXPECT_FALSE(IsSphereInZombieVolume(volumes[0], centre, 10.0f));
    EXPECT_FALSE(IsSphereInZombieVolume(volumes[0], COORD3(5.0f, 0.0f, 0.0f), 6.0f));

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
    EXPECT_EQ(key, -1);
    EXPECT_FALSE(FindZombieVolume(volumes, 3, 5, 0xFFFFFFFFu, COORD3(50.0f, 0.0f, 0.0f), 1.0f, &key));

    // A plane count beyond the record's 28 planes reads only those.
    tZombieVolume corrupt = MakeBox(44, 0x00010001u);
    for (int32_t i = 6; i < tZombieVolume::MAX_PLANES; ++i)
        for (int32_t j = 0; j < 4; ++j) corrupt.mPlanes[i][j] = corrupt.mPlanes[0][j];
    corrupt.mPlaneCount = 100000;
    EXPECT_TRUE(IsSphereInZombieVolume(corrupt, centre, 1.0f));
}

// A floor at height 1 below every zombie; rays that start below it miss.
int32_t gRays = 0;
bool FloorAtOne(const cZombieInfo&, const COORD3& from, const COORD3& to, float* fraction) {
    ++gRays;
    if (from.y < 1.0f) return false;
    *fraction = (from.y - 1.0f) / (from.y - to.y);
    return true;
}

TEST(ZombieGround, TheFirstStepOnALoadedLevelSnapsEveryUpdatingZombieOnce) {
    cZombieInfo high, below;
    high.mPosition = COORD3(2.0f, 5.0f, 3.0f);
    below.mPosition = COORD3(0.0f, -4.0f, 0.0f);
    EXPECT_TRUE(SnapZombieToGround(high, FloorAtOne));
    EXPECT_NEAR(high.mPosition.y, 1.0f, 1e-5f);
    EXPECT_EQ(high.mPosition.x, 2.0f);
    EXPECT_FALSE(SnapZombieToGround(below, FloorAtOne));
    EXPECT_EQ(below.mPosition.y, -4.0f);

    cLevel level;
    cLevel::SetInstance(&level);
    cZombieManager zombies;
    zombies.SetGroundRay(FloorAtOne);
    cZombieInfo zombie;
    zombie.mPosition = COORD3(0.0f, 20.0f, 0.0f);
    zombies.AddUpdatingZombie(&zombie);
    gRays = 0;
    zombies.StepPhysics();  // the level is not ready yet
    EXPECT_EQ(gRays, 0);
    level.SetRunning(true);
    zombies.StepPhysics();
    zombies.StepPhysics();
    EXPECT_EQ(gRays, 1);
    EXPECT_NEAR(zombie.mPosition.y, 1.0f, 1e-5f);
    zombies.Reset();
    zombie.mPosition.y = 9.0f;
    zombies.StepPhysics();
    EXPECT_EQ(gRays, 2);
    cLevel::SetInstance(nullptr);
}

TEST(ZombieRoutines, TheHeadingOfAnOrientationIsTheBearingOfItsForwardAxis) {
    const float angles[] = {0.0f, 0.5f, 1.5f, -2.0f, 3.0f};
    for (float angle : angles) {
        const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), angle, false);
        EXPECT_NEAR(HeadingFromOrientation(turn), angle, 1e-5f) << angle;
    }
    EXPECT_NEAR(HeadingFromOrientation(QUAT()), 0.0f, 1e-6f);
}

TEST(ZombieRenderPass, NeedsTheMainViewAndRendersOnlyWithZombies) {
    cAssertRecorder::Clear();
    cZombieManager zombies;
    cZombieAssetRenderManager& render = *zombies.GetRenderManager();
    EXPECT_EQ(render.GetModelInstance(), -1);
    cRenderView main(cZombieAssetRenderManager::MAIN_VIEW_KIND, cRenderView::eRole::Main, 0.1f, 100.0f);
    cRenderView other(3, cRenderView::eRole::Second, 0.1f, 100.0f);
    cRenderView* both[] = {&other, &main};
    cRenderView* second[] = {&other};
    EXPECT_EQ(render.Render(both, 2, 0), 0);  // no zombie renders
    cZombieInfo a, b;
    zombies.AddUpdatingZombie(&a);
    zombies.AddUpdatingZombie(&b);
    EXPECT_EQ(render.Render(both, 2, 1), 2);
    EXPECT_FALSE(cAssertRecorder::Saw("How come we don't have the main viewport?"));
    EXPECT_EQ(render.Render(second, 1, 2), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("How come we don't have the main viewport?"));
    render.SetEnabled(false);
    EXPECT_EQ(render.Render(both, 2, 3), 0);
    cAssertRecorder::Clear();
}

TEST(ZombieLists, QueuedOncePerZombieWithTheModeInTheTopBitsAtMost49CreatedAndTheSpawnTimeAdded) {
    cZombieManager zombies;
    cZombieInfo a, b, huge;
    a.mIndex = 5;
    b.mIndex = 0x1FFF;
    huge.mIndex = 0x2000;
    EXPECT_TRUE(zombies.QueueForProcessing(&a, 3));
    EXPECT_FALSE(zombies.QueueForProcessing(&a, 1));
    EXPECT_TRUE(zombies.QueueForProcessing(&b, 7));
    EXPECT_FALSE(zombies.QueueForProcessing(&huge, 0));
    EXPECT_FALSE(zombies.QueueForProcessing(&huge, 8));
    ASSERT_EQ(zombies.GetProcessingCount(), 2);
    EXPECT_EQ(zombies.GetProcessingEntry(0), 0x6005);
    EXPECT_EQ(zombies.GetProcessingEntry(1), 0xFFFF);
    zombies.ClearProcessing();
    EXPECT_TRUE(zombies.QueueForProcessing(&a, 0));

    // A creation's time is added to the running total.
    static cZombieInfo made;
    zombies.SetZombieCreator([](const cCreateZombieBroadcastEvent&) {
        const tTicks start = ReadTimer();
        while (ReadTimer() == start) {
        }
        return &made;
    });
    cCreateZombieBroadcastEvent request;
    EXPECT_EQ(zombies.CreateZombie(request), &made);
    EXPECT_GT(zombies.GetSpawnSeconds(), 0.0f);

    cZombieInfo created[50];
    for (int32_t i = 0; i < 49; ++i) EXPECT_TRUE(zombies.AddCreatedZombie(&created[i]));
    EXPECT_FALSE(zombies.AddCreatedZombie(&created[49]));
    EXPECT_EQ(zombies.GetCreatedCount(), 49);
    EXPECT_EQ(zombies.GetCreatedZombie(48), &created[48]);
}

}  // namespace
