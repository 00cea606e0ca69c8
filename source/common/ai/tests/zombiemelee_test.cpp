// Zombie melee: the reach and cone of a zombie's blow, the actors it passes by, and the special
// zombie's sweep of the ordinary ones around it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    int32_t ProcessZombieMeleeHit(tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    std::vector<tHitInfo> mHits;
};

constexpr float DEGREE = 0.017453292f;

TEST(ZombieMeleeTest, TheReachAndTheConeAreBothStrict) {
    const struct {
        float mDistance;
        float mDegrees;
        bool mReached;
    } cases[] = {
        {0.5f, 0.0f, true},    {0.5f, 80.9f, true}, {0.5f, -80.9f, true},   {0.5f, 81.0f, false},
        {0.5f, -81.0f, false}, {0.9f, 0.0f, true},  {0.9144f, 0.0f, false}, {1.2f, 0.0f, false},
    };
    for (const auto& c : cases) {
        const COORD3 target(c.mDistance * std::sin(c.mDegrees * DEGREE), 0.0f,
                            c.mDistance * std::cos(c.mDegrees * DEGREE));
        EXPECT_EQ(cCombatManager::IsInZombieReach(COORD3(0.0f, 0.0f, 0.0f), 0.0f, target, cCombatManager::ZOMBIE_REACH),
                  c.mReached)
            << c.mDistance << " m at " << c.mDegrees << " degrees";
    }
}

class ZombieMeleeWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        mZombies = mWorld.Scene().GetZombieManager();
        ASSERT_TRUE(testsupport::PrepareZombiePools(*mZombies));
        mZombies->ClearUpdatingZombies();
        mCombat = std::make_unique<cRecordingCombat>(&mWorld.Scene());
        mCombat->Init();
        mAttack.mAttackType = 5;
    }
    cZombieInfo* MakeZombie(const COORD3& position, int32_t bodyType = 0) {
        return testsupport::MakePoolZombie(*mZombies, &mWorld.Scene(), position, bodyType, true);
    }

    gametest::cGameWorld mWorld;
    cZombieManager* mZombies = nullptr;
    std::unique_ptr<cRecordingCombat> mCombat;
    tAttackInfo mAttack;
};

TEST_F(ZombieMeleeWorldTest, AZombiesBlowHitsAnActorInFrontWithinReachUnlessTheActorIsDown) {
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(zombie, nullptr);
    cGameActor actor(&mWorld.Scene());
    actor.SetPosition(COORD3(0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(mCombat->ZombieAttackActor(&actor, zombie, mAttack, zombie->GetPosition(), 0.0f));
    ASSERT_EQ(mCombat->mHits.size(), 1u);
    const tHitInfo& hit = mCombat->mHits[0];
    EXPECT_EQ(hit.mVictim, &actor);
    EXPECT_EQ(hit.mAttackerZombie, zombie);
    EXPECT_EQ(hit.mAttackType, 5);
    EXPECT_EQ(hit.mSource, nullptr);
    // Behind the zombie, or tagging only jumping actors, the blow passes the actor by.
    EXPECT_FALSE(mCombat->ZombieAttackActor(&actor, zombie, mAttack, zombie->GetPosition(), 3.14159f));
    tAttackInfo tag = mAttack;
    tag.mZombieTagJumpingActors = true;
    EXPECT_FALSE(mCombat->ZombieAttackActor(&actor, zombie, tag, zombie->GetPosition(), 0.0f));
    EXPECT_EQ(mCombat->mHits.size(), 1u);
}

TEST_F(ZombieMeleeWorldTest, ASpecialZombiesPushAsideSweepsOrdinaryZombiesWithoutDamage) {
    cZombieInfo* special = MakeZombie(COORD3(0.0f, 0.0f, 0.0f), 23);
    cZombieInfo* ahead = MakeZombie(COORD3(0.0f, 0.0f, 1.0f));
    cZombieInfo* otherSpecial = MakeZombie(COORD3(0.5f, 0.0f, 1.0f), 24);
    cZombieInfo* far = MakeZombie(COORD3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(special && ahead && otherSpecial && far);
    mAttack.mAttackRadius = 2.0f;
    mAttack.mPushAsideAttack = true;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
    ASSERT_EQ(mCombat->mHits.size(), 1u);
    EXPECT_EQ(mCombat->mHits[0].mVictimZombie, ahead);
    EXPECT_EQ(mCombat->mHits[0].mDamage, 0.0f);
    EXPECT_EQ(mCombat->mHits[0].mReaction, 34);
    // Without the push-aside the blow takes the whole health; with the arc switch off an arc attack
    // strikes nothing.
    mAttack.mPushAsideAttack = false;
    mCombat->mHits.clear();
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
    EXPECT_EQ(mCombat->mHits[0].mDamage, ahead->mHealth);
    mAttack.mIsArcAttack = true;
    gZombieArcAttacks = false;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 0);
    gZombieArcAttacks = true;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
}

}  // namespace
