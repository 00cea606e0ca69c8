// The combat manager's recent-hit table and its bone and heading queries.
#include "source/common/ai/combatmanager/combatmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/core/scene.h"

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

}  // namespace
