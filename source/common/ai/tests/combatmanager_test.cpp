// The combat manager's recent-hit table, its bone and heading queries, and the blade check's rays
// in a physics world.
#include "source/common/ai/combatmanager/combatmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class CombatManagerTest : public ::testing::Test {
protected:
    CombatManagerTest() : mCombat(&mScene) {
        for (int32_t n = 0; n < 22; ++n) mZombies.push_back(std::make_unique<testsupport::cLoneZombie>());
        mCombat.Init();
    }
    void At(float seconds) { mScene.SetElapsedSeconds(seconds); }
    cZombieInfo* Z(int32_t n) { return mZombies[n].get(); }

    cScene mScene;
    cCombatManager mCombat;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    const int mKeyA = 0;
    const int mKeyB = 0;
};

TEST_F(CombatManagerTest, ARecentHitHoldsForTheCoolDownOnlyForItsZombieAndKey) {
    At(10.0f);
    mCombat.AddRecentHit(Z(0), &mKeyA);
    const struct {
        float mTime;
        int32_t mZombie;
        const void* mKey;
        bool mRecent;
    } cases[] = {{10.0f, 0, &mKeyA, true},
                 {10.09f, 0, &mKeyA, true},
                 {10.11f, 0, &mKeyA, false},
                 {10.05f, 0, &mKeyB, false},
                 {10.05f, 1, &mKeyA, false}};
    for (const auto& c : cases) {
        At(c.mTime);
        EXPECT_EQ(mCombat.IsRecentHit(Z(c.mZombie), c.mKey), c.mRecent) << c.mTime << " " << c.mZombie;
    }
}

TEST_F(CombatManagerTest, AddingTakesTheEmptySameZombieOrExpiredEntryElseTheOldest) {
    // Twenty zombies fill the table at rising times.
    for (int32_t n = 0; n < 20; ++n) {
        At(1.0f + 0.001f * static_cast<float>(n));
        mCombat.AddRecentHit(Z(n), &mKeyA);
    }
    // The same zombie with another key takes its own entry back, not a new one.
    At(1.05f);
    mCombat.AddRecentHit(Z(3), &mKeyB);
    EXPECT_EQ(mCombat.GetRecentHit(3).mZombie.Get(), Z(3));
    EXPECT_EQ(mCombat.GetRecentHit(3).mKey, &mKeyB);
    EXPECT_FALSE(mCombat.IsRecentHit(Z(3), &mKeyA));
    // A twenty-first zombie within the cool-down replaces the oldest entry.
    At(1.06f);
    mCombat.AddRecentHit(Z(20), &mKeyA);
    EXPECT_EQ(mCombat.GetRecentHit(0).mZombie.Get(), Z(20));
    EXPECT_FALSE(mCombat.IsRecentHit(Z(0), &mKeyA));
    EXPECT_TRUE(mCombat.IsRecentHit(Z(1), &mKeyA));
    // Once entries expire the first expired one is taken.
    At(1.15f);
    mCombat.AddRecentHit(Z(21), &mKeyA);
    EXPECT_EQ(mCombat.GetRecentHit(1).mZombie.Get(), Z(21));
}

TEST_F(CombatManagerTest, AForgottenOrReleasedZombieLeavesNoRecentHit) {
    At(5.0f);
    mCombat.AddRecentHit(Z(0), &mKeyA);
    mCombat.AddRecentHit(Z(1), &mKeyA);
    mCombat.ForgetZombie(Z(0));
    EXPECT_FALSE(mCombat.IsRecentHit(Z(0), &mKeyA));
    EXPECT_TRUE(mCombat.IsRecentHit(Z(1), &mKeyA));
    // A zombie given back to the pool mid-swing is no longer held, and its entry is free again.
    mZombies[1]->TakeOutOfPlay();
    EXPECT_FALSE(mCombat.IsRecentHit(Z(1), &mKeyA));
}

TEST(CombatQueries, TheNearestPoseBoneWinsStrictly) {
    testsupport::cLoneZombie zombie;
    EXPECT_EQ(cCombatManager::FindNearestBone(nullptr, COORD3(0.0f, 0.0f, 0.0f)), 30);
    EXPECT_EQ(cCombatManager::FindNearestBone(&zombie, COORD3(0.0f, 0.0f, 0.0f)), 30);  // no pose
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(31));
    for (int32_t bone = 0; bone < 31; ++bone) pose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 50.0f, 0.0f));
    pose.GetMatrices()[1].SetTranslation(COORD3(1.0f, 0.0f, 0.0f));  // below the bones searched
    pose.GetMatrices()[30].SetTranslation(COORD3(1.0f, 0.0f, 0.0f));
    pose.GetMatrices()[7].SetTranslation(COORD3(1.0f, 1.0f, 0.0f));
    pose.GetMatrices()[12].SetTranslation(COORD3(1.0f, 1.0f, 0.0f));  // as near as 7: the lower bone stays
    pose.GetMatrices()[20].SetTranslation(COORD3(3.0f, 0.0f, 0.0f));
    zombie.mPoseBuffer = &pose;
    const struct {
        COORD3 mPoint;
        int32_t mBone;
    } cases[] = {{COORD3(1.0f, 0.0f, 0.0f), 7}, {COORD3(3.0f, 0.1f, 0.0f), 20}, {COORD3(0.0f, 49.0f, 0.0f), 3}};
    for (const auto& c : cases) EXPECT_EQ(cCombatManager::FindNearestBone(&zombie, c.mPoint), c.mBone) << c.mBone;
    zombie.mPoseBuffer = nullptr;
}

// Each pose bone sits far off, but for the few the case places; with radii the thick bones reach out
// by their radius: the spine (zombie bone 11, 0.25) beats a nearer upper arm (18, 0.06).
TEST(CombatQueries, TheSkeletonSearchAllowsForTheThickBonesOnlyWithRadii) {
    testsupport::cLoneZombie zombie;
    EXPECT_EQ(cCombatManager::FindNearestBoneInSkeleton(nullptr, COORD3(0.0f, 0.0f, 0.0f), true), 30);
    EXPECT_EQ(cCombatManager::FindNearestBoneInSkeleton(&zombie, COORD3(0.0f, 0.0f, 0.0f), true), 30);
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(31));
    zombie.mPoseBuffer = &pose;
    const struct {
        COORD3 mPoint;
        bool mRadii;
        int32_t mBone;
    } cases[] = {
        {COORD3(0.0f, 1.0f, 0.0f), false, 18},  // the arm at 0.2, the spine at 0.3
        {COORD3(0.0f, 1.0f, 0.0f), true, 11},   // 0.3 - 0.25 against 0.2 - 0.06
        {COORD3(0.0f, 1.0f, 0.35f), true, 11},  // 0.05 - 0.25 against about 0.4 - 0.06
        {COORD3(0.0f, 1.0f, -0.6f), true, 18},  // 0.9 - 0.25 against about 0.63 - 0.06
    };
    for (const auto& c : cases) {
        for (int32_t bone = 0; bone < 31; ++bone) pose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 50.0f, 0.0f));
        pose.GetMatrices()[11].SetTranslation(COORD3(0.0f, 1.0f, 0.3f));
        pose.GetMatrices()[18].SetTranslation(COORD3(0.2f, 1.0f, 0.0f));
        pose.GetMatrices()[1].SetTranslation(COORD3(0.0f, 1.0f, 0.0f));  // below the bones searched
        EXPECT_EQ(cCombatManager::FindNearestBoneInSkeleton(&zombie, c.mPoint, c.mRadii), c.mBone)
            << c.mPoint.z << " " << c.mRadii;
    }
    // The radii by bone id, through the zombie skeleton's bone map.
    const struct {
        int32_t mZombieBone;
        float mRadius;
    } radii[] = {{3, 0.0f},   {4, 0.08f},  {7, 0.08f},  {11, 0.25f}, {12, 0.25f}, {13, 0.25f}, {14, 0.07f},
                 {17, 0.12f}, {23, 0.12f}, {18, 0.06f}, {24, 0.06f}, {15, 0.0f},  {5, 0.0f},   {29, 0.0f}};
    for (const auto& r : radii)
        EXPECT_FLOAT_EQ(cCombatManager::GetBoneRadius(GetBoneForSkeletonIndex(1, r.mZombieBone)), r.mRadius)
            << r.mZombieBone;
    zombie.mPoseBuffer = nullptr;
}

TEST(CombatQueries, BonesGroupIntoHitBones) {
    const int32_t cases[][2] = {{3, 3},   {4, 4},   {5, 4},   {6, 1},   {7, 7},   {8, 7},   {9, 1},
                                {10, 1},  {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 14},
                                {17, 17}, {18, 18}, {19, 18}, {21, 18}, {22, 1},  {23, 23}, {24, 24},
                                {27, 24}, {28, 1},  {30, 1},  {0, 1},   {-1, 1}};
    for (const auto& c : cases) EXPECT_EQ(cCombatManager::GroupHitBone(c[0]), c[1]) << c[0];
}

TEST(CombatQueries, HeadingDifferencesWrapIntoHalfATurn) {
    constexpr float PI = 3.14159265f;
    const float cases[][3] = {{0.5f, 0.25f, 0.25f},           {0.1f, -0.1f, 0.2f},
                              {PI - 0.1f, -PI + 0.1f, -0.2f}, {-PI + 0.1f, PI - 0.1f, 0.2f},
                              {4.0f * PI + 0.3f, 0.0f, 0.3f}, {-0.3f, 6.0f * PI, -0.3f}};
    for (const auto& c : cases) EXPECT_NEAR(cCombatManager::HeadingDifference(c[0], c[1]), c[2], 1e-4f) << c[0];
    const float values[] = {3.0f, -1.5f, 2.0f};
    EXPECT_EQ(cCombatManager::MinimumOf(values, 3), -1.5f);
    EXPECT_TRUE(cCombatManager::IsNearerLimb(0.5f, 0.6f));
}

// The blade runs up its axis for its length; with the blades on and the bike fast enough, both ends
// reach out on the blade's side by the speed-widened reach, the start by twice the base reach more.
TEST(CombatQueries, ABladeReachesOutOnItsSideOnlyWhenOnAndFast) {
    const COORD3 centre(0.0f, 0.0f, 0.0f);
    const COORD3 lateral(1.0f, 0.0f, 0.0f);
    const COORD3 up(0.0f, 1.0f, 0.0f);
    const struct {
        float mRootX;
        bool mChainsaw, mOn;
        float mSpeed;
        float mStartX, mEndX;
    } cases[] = {
        {0.5f, true, true, 30.0f, 0.5f, 0.5f},  // not above 30 km/h
        {0.5f, true, true, 40.0f, 0.5f + 1.4382102f + 1.6764204f, 0.5f + 1.4382102f},
        {-0.5f, true, true, 40.0f, -0.5f - 1.4382102f - 1.6764204f, -0.5f - 1.4382102f},
        {0.5f, false, true, 20.0f, 0.5f + 0.9048037f + 0.6096074f, 0.5f + 0.9048037f},
        {0.5f, false, true, 10.0f, 0.5f, 0.5f},   // not above 10 km/h
        {0.5f, false, false, 50.0f, 0.5f, 0.5f},  // blades off
    };
    for (const auto& c : cases) {
        const cCombatManager::tBladeRay ray = cCombatManager::GetBladeRay(
            COORD3(c.mRootX, 1.0f, 2.0f), up, 0.7f, centre, lateral, c.mChainsaw, c.mOn, c.mSpeed);
        EXPECT_NEAR(ray.mStart.x, c.mStartX, 1e-4f) << c.mRootX << " " << c.mSpeed;
        EXPECT_NEAR(ray.mEnd.x, c.mEndX, 1e-4f) << c.mRootX << " " << c.mSpeed;
        EXPECT_NEAR(ray.mStart.y, 1.0f, 1e-6f);
        EXPECT_NEAR(ray.mEnd.y, 1.7f, 1e-6f);
        EXPECT_NEAR(ray.mEnd.z, 2.0f, 1e-6f);
    }
}

// A game scene with its physics world: zombie bodies stand in it, the blades' rays meet them, and
// what the hits send is recorded.
class CombatBlades : public ::testing::Test {
protected:
    struct tSent {
        int32_t mType;
        const cZombieInfo* mZombie;
        const cGameActor* mActor;
        int32_t mAttackType;
    };
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<gametest::cGameWorld>();
        ASSERT_NE(Combat(), nullptr);
        mPlayer = mWorld->ActivePlayer(0);
        gSent = &mSent;
        mWorld->Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
            if (event.mBroadcastType == cZombieHealthChangeBroadcastEvent::TYPE) {
                const auto& health = static_cast<const cZombieHealthChangeBroadcastEvent&>(event);
                gSent->push_back({event.mBroadcastType, health.mZombie, health.mActor, health.mAttackType});
            } else if (event.mBroadcastType == cZombieTakingDamageBroadcastEvent::TYPE) {
                gSent->push_back({event.mBroadcastType, nullptr, nullptr, -1});
            }
        });
    }
    void TearDown() override {
        mWorld->Broadcasts().SetSendObserver(nullptr);
        gSent = nullptr;
        mProxies.clear();
        mZombies.clear();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cCombatManager* Combat() { return mWorld->Scene().GetAIManager()->GetCombatManager(); }
    // A zombie in play whose body stands at the place.
    testsupport::cLoneZombie* ZombieAt(const COORD3& position, float health) {
        mZombies.push_back(
            std::make_unique<testsupport::cLoneZombie>(&mWorld->Scene(), static_cast<int32_t>(mZombies.size())));
        testsupport::cLoneZombie* zombie = mZombies.back().get();
        zombie->StorePosition(position);
        zombie->SetHealth(health);
        mProxies.push_back(std::make_unique<cZombieProxyObject>());
        EXPECT_NE(CreateZombieProxy(mWorld->Scene().GetWorldPhysics(), zombie, mProxies.back().get(), position),
                  nullptr);
        mProxies.back()->AddToWorld();
        return zombie;
    }
    static cCombatManager::tBladeRay Ray(float x, float z) {
        return {COORD3(x, 1.0f, z - 2.0f), COORD3(x, 1.0f, z + 2.0f)};
    }

    static inline std::vector<tSent>* gSent = nullptr;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cPlayerActor* mPlayer = nullptr;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    std::vector<std::unique_ptr<cZombieProxyObject>> mProxies;
    std::vector<tSent> mSent;
};

// Each blade strikes the first zombie body along it, once, with hit type 7 for the zombie's whole
// health; a zombie without health left ends the check there, for both blades.
TEST_F(CombatBlades, EachBladeStrikesTheNearestZombieOnItsRayAndADeadOneEndsTheCheck) {
    cZombieInfo* near = ZombieAt(COORD3(0.0f, 0.0f, -0.5f), 40.0f);
    cZombieInfo* far = ZombieAt(COORD3(0.0f, 0.0f, 1.0f), 40.0f);
    cZombieInfo* side = ZombieAt(COORD3(4.0f, 0.0f, 0.0f), 25.0f);
    cZombieInfo* dead = ZombieAt(COORD3(-4.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(cCombatManager::FindZombieOnRay(Ray(0.0f, 0.0f).mStart, Ray(0.0f, 0.0f).mEnd), near);
    EXPECT_EQ(cCombatManager::FindZombieOnRay(Ray(0.0f, 0.0f).mEnd, Ray(0.0f, 0.0f).mStart), far);
    EXPECT_EQ(cCombatManager::FindZombieOnRay(Ray(8.0f, 0.0f).mStart, Ray(8.0f, 0.0f).mEnd), nullptr);
    const struct {
        const char* mWhat;
        float mFirstX, mSecondX;
        bool mGoesOn;
        std::vector<const cZombieInfo*> mStruck;
    } cases[] = {
        {"one blade in the open", 8.0f, 0.0f, true, {near}},
        {"both blades", 0.0f, 4.0f, true, {near, side}},
        {"a dead zombie on the first blade", -4.0f, 0.0f, false, {}},
        {"a dead zombie on the second blade", 4.0f, -4.0f, false, {side}},
    };
    const COORD3 travel(0.0f, 0.0f, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mSent.clear();
        // What the hits sent may have applied here already.
        near->SetHealth(40.0f);
        side->SetHealth(25.0f);
        const cCombatManager::tBladeRay rays[2] = {Ray(c.mFirstX, 0.0f), Ray(c.mSecondX, 0.0f)};
        EXPECT_EQ(Combat()->StrikeWithBlades(mPlayer, rays, cCombatManager::BLADE_REACTION, travel), c.mGoesOn);
        ASSERT_EQ(mSent.size(), c.mStruck.size());
        for (size_t n = 0; n < mSent.size(); ++n) {
            EXPECT_EQ(mSent[n].mType, cZombieHealthChangeBroadcastEvent::TYPE);
            EXPECT_EQ(mSent[n].mZombie, c.mStruck[n]);
            EXPECT_EQ(mSent[n].mActor, mPlayer);
            EXPECT_EQ(mSent[n].mAttackType, 7);
        }
    }
    (void)far;
    (void)dead;
}

// With the debug lines on, each blade is drawn, whatever it meets.
TEST_F(CombatBlades, TheBladesAreDrawnOnlyWithTheDebugLinesOn) {
    const bool made = GetDebugRender() == nullptr;
    cDebugRender* debug = made ? CreateDebugRender() : GetDebugRender();
    ASSERT_NE(debug, nullptr);
    const cCombatManager::tBladeRay rays[2] = {Ray(8.0f, 0.0f), Ray(9.0f, 0.0f)};
    for (const bool on : {false, true}) {
        debug->Reset();
        debug->SetLinesEnabled(on);
        Combat()->StrikeWithBlades(mPlayer, rays, cCombatManager::BLADE_REACTION, COORD3(0.0f, 0.0f, 1.0f));
        const tDebugPrimitiveBlock& block = debug->GetBlock(0);
        ASSERT_EQ(block.mLineCount, on ? 2 : 0) << on;
        for (int32_t n = 0; n < block.mLineCount; ++n) {
            EXPECT_EQ(block.mLines[n].mStart, rays[n].mStart);
            EXPECT_EQ(block.mLines[n].mEnd, rays[n].mEnd);
        }
    }
    debug->SetLinesEnabled(false);
    if (made) DestroyDebugRender();
}

// The local player always; the blade battle's first actor only where this machine drives it, so a
// remote rider's blade hits are not made twice.
TEST_F(CombatBlades, TheBattleActorsBladesAreCheckedOnlyOnTheMachineThatDrivesIt) {
    cBattleManager& battles = *mWorld->Scene().GetAIManager()->GetBattleManager();
    cBattleInterface battle(&mWorld->Scene());
    cPlayerActor* rider = mWorld->ActivePlayer(1);
    battle.mBosses[0].mActor = tActorHandle::Of(rider);
    const struct {
        const char* mWhat;
        int32_t mSlot;
        int32_t mState;
        bool mRemote;
        int32_t mCount;
    } cases[] = {
        {"the blade battle, driven here", cCombatManager::BLADE_BATTLE, cBattleInterface::STATE_RUNNING, false, 2},
        {"the blade battle, driven elsewhere", cCombatManager::BLADE_BATTLE, cBattleInterface::STATE_RUNNING, true, 1},
        {"the blade battle, not running", cCombatManager::BLADE_BATTLE, cBattleInterface::STATE_SUSPENDED, false, 1},
        {"another battle", cBattleManager::BATTLE_HANGMAN, cBattleInterface::STATE_RUNNING, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        battles.mBattles[c.mSlot] = &battle;
        battle.mState = c.mState;
        rider->mNotLocallyControlled = c.mRemote;
        cGameActor* actors[2] = {};
        ASSERT_EQ(Combat()->GetBladeActors(actors), c.mCount);
        EXPECT_EQ(actors[0], mPlayer);
        EXPECT_EQ(actors[1], c.mCount == 2 ? rider : nullptr);
        battles.mBattles[c.mSlot] = nullptr;
    }
    // Nobody rides: the frame's check ends at once.
    Combat()->Update(0.016f);
    EXPECT_TRUE(mSent.empty());
}

// The nearest of the 24 body bones of a human actor's built pose, by bone id; 24 without a pose.
TEST_F(CombatBlades, TheNearestActorBoneIsAmongTheBodysBones) {
    cPlayerActor actor(&mWorld->Scene(), 0, 1);
    EXPECT_EQ(cCombatManager::FindNearestActorBone(nullptr, COORD3(0.0f, 0.0f, 0.0f)), 24);
    const COORD3 at(3.0f, 0.0f, -2.0f);
    actor.SetAnimFrame(at, 0.0f);
    MATRIX44 built;
    actor.GetObjectNodeWorldMatrix(built, 0, false, 2);
    MATRIX44* matrices = actor.GetPoseBuffer() != nullptr ? actor.GetPoseBuffer()->GetMatrices() : nullptr;
    ASSERT_NE(matrices, nullptr);
    const auto place = [&](int32_t bone, const COORD3& position) {
        const int32_t index = actor.FindBoneIndex(bone);
        ASSERT_NE(actor.FindBoneMatrix(index), nullptr) << bone;
        matrices[index] = MATRIX44::MakeTranslation(position);
    };
    for (int32_t index = 0; index < actor.GetNumBones(); ++index)
        if (actor.FindBoneMatrix(index) != nullptr)
            matrices[index] = MATRIX44::MakeTranslation(COORD3(0.0f, 90.0f, 0.0f));
    place(BONE_HEAD, COORD3(0.0f, 1.8f, 0.0f));
    place(BONE_LEFT_FOOT, COORD3(0.2f, 0.0f, 0.0f));
    place(BONE_RIGHT_HAND, COORD3(-0.5f, 1.0f, 0.0f));
    // A bone off the list, nearest of all, is never the answer.
    place(BONE_RIGHT_HAND_PROP, COORD3(-0.5f, 1.05f, 0.0f));
    const struct {
        COORD3 mPoint;
        int32_t mBone;
    } cases[] = {{COORD3(0.0f, 1.7f, 0.1f), BONE_HEAD},
                 {COORD3(0.3f, 0.1f, 0.0f), BONE_LEFT_FOOT},
                 {COORD3(-0.5f, 1.06f, 0.0f), BONE_RIGHT_HAND},
                 {COORD3(0.0f, 80.0f, 0.0f), BONE_PELVIS}};  // all the rest equally near: the first listed
    for (const auto& c : cases) EXPECT_EQ(cCombatManager::FindNearestActorBone(&actor, c.mPoint), c.mBone) << c.mBone;
}

}  // namespace
