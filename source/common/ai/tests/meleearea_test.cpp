// The combat manager's area stages: the radius attack's window, reaches and rules over the updating
// zombies, players and NPCs, the elbow-drop and jump-kick tests, and the stomp's reach and limb finisher.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr float DEG = 0.017453292f;

// Hit services that keep every hit hit processing takes, as it takes it.
class cRecordingHits : public cHitServices {
public:
    bool OfferHitToBattle(tHitInfo& hit) override {
        mHits.push_back(hit);
        return false;
    }
    std::vector<tHitInfo> mHits;
};

// A weapon attack world whose zombies keep the limbs the test says, at the distances it says.
class cLimbWorld : public cWeaponAttackWorld {
public:
    bool HasLimb(const cZombieInfo*, int32_t limb) override { return mAttached[limb]; }
    float GetLimbDistance(const cZombieInfo*, int32_t limb, const COORD3&) override { return mDistance[limb]; }
    bool mAttached[8] = {true, true, true, true, true, true, true, true};
    float mDistance[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

class MeleeArea : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->ActivePlayer(0);
        mPlayer->SetHeading(0.0f);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // Only the slots a test joins take part.
        for (int32_t slot = 1; slot < 4; ++slot) mWorld->Scene().GetPlayer(slot)->SetInactive(true);
        mCombat = mWorld->Scene().GetAIManager()->GetCombatManager();
        ASSERT_NE(mCombat, nullptr);
        mWorld->Scene().GetAIManager()->SetHitServices(&mHits);
        gUnarmedMoveDamage = 20.0f;
    }
    void TearDown() override {
        mWorld->Scene().GetAIManager()->SetHitServices(nullptr);
        Zombies().ClearUpdatingZombies();
        mZombies.clear();
        mWorld.reset();
        gUnarmedMoveDamage = 20.0f;
    }
    cZombieManager& Zombies() { return *mWorld->Scene().GetZombieManager(); }
    // An updating zombie at the heading (degrees from the player's) and horizontal distance.
    testsupport::cLoneZombie* ZombieAt(float degrees, float distance, float height = 0.0f, float health = 100.0f) {
        mZombies.push_back(std::make_unique<testsupport::cLoneZombie>(&mWorld->Scene(),
                                                                      static_cast<int32_t>(mZombies.size())));
        testsupport::cLoneZombie* zombie = mZombies.back().get();
        zombie->StorePosition(
            COORD3(std::sin(degrees * DEG) * distance, height, std::cos(degrees * DEG) * distance));
        zombie->SetHealth(health);
        EXPECT_TRUE(Zombies().AddUpdatingZombie(zombie));
        return zombie;
    }
    static tAttackInfo Radius(float radius) {
        tAttackInfo attack;
        attack.mRadiusAttack = true;
        attack.mAttackRadius = radius;
        attack.mMaxHeightDiff = 1.0f;
        attack.mAttackEffectiveness = 1.0f;
        attack.mHitReaction = 3;
        attack.mFatalReaction = 4;
        return attack;
    }
    std::vector<const cZombieInfo*> Struck() const {
        std::vector<const cZombieInfo*> struck;
        for (const tHitInfo& hit : mHits.mHits) struck.push_back(hit.mVictimZombie);
        return struck;
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cPlayerActor* mPlayer = nullptr;
    cCombatManager* mCombat = nullptr;
    cRecordingHits mHits;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
};

// A 90 degree window centred ahead takes a zombie 40 degrees aside but not one 50 degrees aside; a
// window turned 90 degrees to the right takes the zombie there; the edge itself is inside.
TEST(MeleeAreaWindow, TheAngleWindowIsCentredOnTheHeadingPlusItsCentreAndInclusive) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    struct tCase {
        float mHeading, mSize, mCentre, mPoint;
        bool mInside;
    };
    const tCase cases[] = {
        {0.0f, 90.0f, 0.0f, 40.0f, true},   {0.0f, 90.0f, 0.0f, -40.0f, true}, {0.0f, 90.0f, 0.0f, 50.0f, false},
        {0.0f, 90.0f, 0.0f, 44.99f, true},  {0.0f, 90.0f, 90.0f, 90.0f, true}, {0.0f, 90.0f, 90.0f, 50.0f, true},
        {0.0f, 90.0f, 90.0f, 40.0f, false}, {170.0f, 40.0f, 0.0f, -175.0f, true},  // across the wrap
    };
    for (const tCase& c : cases) {
        player->SetHeading(c.mHeading * DEG);
        tAttackInfo attack;
        attack.mAngleWindowSize = c.mSize;
        attack.mAngleWindowCenter = c.mCentre;
        const COORD3 point(std::sin(c.mPoint * DEG) * 2.0f, 0.0f, std::cos(c.mPoint * DEG) * 2.0f);
        EXPECT_EQ(cCombatManager::IsInAttackWindow(player, attack, player->GetPosition(), point), c.mInside)
            << c.mHeading << " " << c.mCentre << " " << c.mPoint;
    }
}

// The elbow drop reaches 1.0 from the ground and the block's radius from a drop of 3 or more; near or
// ahead it crushes, else the reaction and damage factor fall with the distance.
TEST(MeleeAreaRules, TheElbowDropsReachGrowsWithTheDropAndItsReactionsFallWithTheDistance) {
    struct tCase {
        float mDistance, mAngle, mDrop;
        bool mStruck;
        int32_t mReaction, mDeath;
        float mFactor;
    };
    const tCase cases[] = {
        {0.99f, 0.0f, 0.0f, true, 35, 35, 1.0f},  {1.01f, 0.0f, 0.0f, false, 0, 0, 1.0f},
        {1.9f, 2.0f, 1.5f, true, 52, 37, 0.0f},   {2.1f, 0.0f, 1.5f, false, 0, 0, 1.0f},
        {2.99f, 2.0f, 3.0f, true, 52, 37, 0.0f},  {2.99f, 2.0f, 9.0f, true, 52, 37, 0.0f},
        {3.01f, 0.0f, 9.0f, false, 0, 0, 1.0f},   {1.19f, 0.87f, 3.0f, true, 35, 35, 1.0f},
        {0.69f, 3.0f, 3.0f, true, 35, 35, 1.0f},  {1.2f, 0.5f, 3.0f, true, 36, 37, 0.6f},
        {1.3f, -0.9f, 3.0f, true, 36, 37, 0.6f},  {2.0f, 2.0f, 3.0f, true, 3, 37, 0.3f},
    };
    for (const tCase& c : cases) {
        const cCombatManager::tAreaHitRule rule = cCombatManager::ElbowDropTest(c.mDistance, c.mAngle, c.mDrop, 3.0f);
        EXPECT_EQ(rule.mStruck, c.mStruck) << c.mDistance << " " << c.mDrop;
        if (!rule.mStruck || !c.mStruck) continue;
        EXPECT_EQ(rule.mReaction, c.mReaction) << c.mDistance << " " << c.mAngle;
        EXPECT_EQ(rule.mDeathReaction, c.mDeath) << c.mDistance << " " << c.mAngle;
        EXPECT_FLOAT_EQ(rule.mDamageFactor, c.mFactor) << c.mDistance << " " << c.mAngle;
        EXPECT_EQ(rule.mAttackType, -1);
    }
}

// The jump kicks' reach stays near 1.25 whatever the drop (the narrowing keeps it there); ahead or close
// they strike heavy, else a light stagger of no damage and hit type 0.
TEST(MeleeAreaRules, TheJumpKicksReachStaysNearItsMinimumAndASideKickDealsNothing) {
    struct tCase {
        float mDistance, mDegrees, mDrop;
        bool mStruck;
        int32_t mReaction, mDeath, mType;
        float mFactor;
    };
    const tCase cases[] = {
        {0.5f, 100.0f, 0.0f, true, 52, 37, 0, 0.0f}, {1.0f, 10.0f, 0.0f, true, 34, 34, -1, 1.0f},
        {0.3f, 170.0f, 0.0f, true, 34, 34, -1, 1.0f}, {1.24f, -44.0f, 0.0f, true, 34, 34, -1, 1.0f},
        {1.3f, 0.0f, 5.8f, false, 0, 0, 0, 0.0f},     {1.26f, 0.0f, 0.0f, false, 0, 0, 0, 0.0f},
    };
    for (const tCase& c : cases) {
        const cCombatManager::tAreaHitRule rule =
            cCombatManager::JumpKickTest(c.mDistance, c.mDegrees * DEG, c.mDrop, 3.0f);
        EXPECT_EQ(rule.mStruck, c.mStruck) << c.mDistance << " " << c.mDegrees;
        if (!rule.mStruck || !c.mStruck) continue;
        EXPECT_EQ(rule.mReaction, c.mReaction) << c.mDistance << " " << c.mDegrees;
        EXPECT_EQ(rule.mDeathReaction, c.mDeath) << c.mDistance << " " << c.mDegrees;
        EXPECT_EQ(rule.mAttackType, c.mType) << c.mDistance << " " << c.mDegrees;
        EXPECT_FLOAT_EQ(rule.mDamageFactor, c.mFactor) << c.mDistance << " " << c.mDegrees;
    }
}

// The radius attack strikes, in list order, the zombies within its radius and height with the melee
// damage times the block's effectiveness, along the unit vector from the centre; it passes a zombie
// without melee, one taking damage (unless it shows the stays-hittable event) and one outside the arc.
TEST_F(MeleeArea, TheRadiusAttackStrikesTheZombiesInItsRegionAndPassesTheUnhittable) {
    tAttackInfo attack = Radius(2.0f);
    attack.mAttackEffectiveness = 1.5f;
    attack.mIsArcAttack = true;
    attack.mAngleWindowSize = 180.0f;
    cZombieInfo* ahead = ZombieAt(0.0f, 1.0f);
    cZombieInfo* side = ZombieAt(80.0f, 1.9f);
    ZombieAt(0.0f, 2.1f);              // too far
    ZombieAt(0.0f, 1.0f, 1.5f);        // too high
    ZombieAt(120.0f, 1.0f);            // outside the arc
    testsupport::cLoneZombie* noMelee = ZombieAt(10.0f, 1.0f);
    tZombieBodyPart part;
    part.mNoMelee = true;
    noMelee->mBodyPart = &part;
    testsupport::cLoneZombie* reacting = ZombieAt(-10.0f, 1.0f);
    reacting->GetPriorityCalcInfo()->SetState(5);
    testsupport::cLoneZombie* hittable = ZombieAt(-20.0f, 1.0f);
    hittable->GetPriorityCalcInfo()->SetState(5);
    hittable->AddActiveAnimEvent(cCombatManager::STAYS_HITTABLE_EVENT);
    mCombat->ProcessRadiusAttack(mPlayer, attack);
    ASSERT_EQ(Struck(), (std::vector<const cZombieInfo*>{ahead, side, hittable}));
    EXPECT_FLOAT_EQ(mHits.mHits[0].mDamage, 30.0f);
    EXPECT_NEAR(mHits.mHits[0].mImpactDirection.z, 1.0f, 1e-5f);
    EXPECT_NEAR(mHits.mHits[1].mImpactDirection.x, std::sin(80.0f * DEG), 1e-5f);
    EXPECT_EQ(mHits.mHits[0].mReaction, 3);
    EXPECT_EQ(mHits.mHits[0].mDeathReaction, 4);
    noMelee->mBodyPart = nullptr;
}

// A single-target attack ends at its first zombie; the heavy skeleton deals 200; a push-aside deals
// nothing and never reaches a second player, which an ordinary radius attack does.
TEST_F(MeleeArea, SingleTargetHeavySkeletonAndPushAsideChangeWhatTheRadiusAttackDeals) {
    cZombieInfo* first = ZombieAt(0.0f, 1.0f);
    ZombieAt(10.0f, 1.2f);
    cPlayerActor* other = mWorld->ActivePlayer(1);
    other->SetPosition(COORD3(0.5f, 0.0f, 0.5f));
    struct tCase {
        const char* mWhat;
        bool mSingle, mPush;
        int32_t mSkeleton;
        int32_t mZombieHits;
        float mDamage;
        bool mActorHit;
    };
    const tCase cases[] = {
        {"ordinary", false, false, -1, 2, 20.0f, true},
        {"single target", true, false, -1, 1, 20.0f, false},
        {"heavy skeleton", false, false, 9, 2, 200.0f, true},
        {"push aside", false, true, -1, 2, 0.0f, false},
    };
    const int32_t skeleton = mPlayer->mSkeletonKind;
    for (const tCase& c : cases) {
        mHits.mHits.clear();
        tAttackInfo attack = Radius(2.0f);
        attack.mSingleTarget = c.mSingle;
        attack.mPushAsideAttack = c.mPush;
        mPlayer->mSkeletonKind = c.mSkeleton;
        mCombat->ProcessRadiusAttack(mPlayer, attack);
        int32_t zombieHits = 0;
        bool actorHit = false;
        for (const tHitInfo& hit : mHits.mHits) {
            if (hit.mVictimZombie != nullptr) {
                ++zombieHits;
                EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
            }
            actorHit = actorHit || hit.mVictim == other;
        }
        EXPECT_EQ(zombieHits, c.mZombieHits) << c.mWhat;
        EXPECT_EQ(actorHit, c.mActorHit) << c.mWhat;
        if (c.mSingle) {
            EXPECT_EQ(mHits.mHits.front().mVictimZombie, first);
        }
    }
    mPlayer->mSkeletonKind = skeleton;
    other->SetInactive(true);
}

// The elbow drop from the ground only reaches 1.0; a kick 100 degrees off at 0.5 deals nothing as hit
// type 0; nothing is struck while combat is suspended.
TEST_F(MeleeArea, TheKicksAndDropsApplyTheirRulesToTheZombiesHits) {
    cZombieInfo* near = ZombieAt(0.0f, 0.9f);
    ZombieAt(0.0f, 1.5f);
    tAttackInfo drop = Radius(3.0f);
    drop.mAttackType = cCombatManager::ATTACK_ELBOW_DROP;
    mPlayer->GetStatusInfo().mEventRecords.mJumpStartPosition = mPlayer->GetPosition();
    mCombat->ProcessRadiusAttack(mPlayer, drop);
    ASSERT_EQ(Struck(), std::vector<const cZombieInfo*>{near});
    EXPECT_EQ(mHits.mHits[0].mReaction, 35);
    Zombies().ClearUpdatingZombies();
    mHits.mHits.clear();
    cZombieInfo* side = ZombieAt(100.0f, 0.5f);
    tAttackInfo kick = Radius(3.0f);
    kick.mAttackType = cCombatManager::ATTACK_JUMP_KICK;
    mCombat->ProcessRadiusAttack(mPlayer, kick);
    ASSERT_EQ(Struck(), std::vector<const cZombieInfo*>{side});
    EXPECT_EQ(mHits.mHits[0].mOriginalAttackType, 0);
    EXPECT_FLOAT_EQ(mHits.mHits[0].mDamage, 0.0f);
    EXPECT_EQ(mHits.mHits[0].mReaction, 52);
    EXPECT_EQ(mHits.mHits[0].mDeathReaction, 37);
    mHits.mHits.clear();
    mPlayer->GetStatusInfo().mCombatSuspended = 1;
    mCombat->ProcessRadiusAttack(mPlayer, kick);
    EXPECT_TRUE(mHits.mHits.empty());
    mPlayer->GetStatusInfo().mCombatSuspended = 0;
}

// A lying zombie is reached at 1.1 along its body and 0.65 across it.
TEST(MeleeAreaRules, TheStompReachesALyingZombieFartherAlongItsBodyThanAcross) {
    testsupport::cLoneZombie zombie;
    zombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    zombie.SetHeading(0.0f);
    EXPECT_NEAR(cCombatManager::StompReach(COORD3(0.0f, 0.0f, -1.0f), zombie), 1.1f, 1e-5f);
    EXPECT_NEAR(cCombatManager::StompReach(COORD3(0.0f, 0.0f, 1.0f), zombie), 1.1f, 1e-5f);
    EXPECT_NEAR(cCombatManager::StompReach(COORD3(1.0f, 0.0f, 0.0f), zombie), 0.65f, 1e-5f);
    EXPECT_NEAR(cCombatManager::StompReach(COORD3(-1.0f, 0.0f, -1.0f), zombie), 0.875f, 1e-4f);
}

// The limb finisher takes the first near limb in its order, and the torso only once it is the last limb
// left; each removal is a stomp hit of the zombie's health.
TEST_F(MeleeArea, TheStompsLimbFinisherNeverTakesTheTorsoWhileAnotherLimbRemains) {
    cLimbWorld limbs;
    cWeaponAttackWorld& installed = WeaponAttackWorld();
    SetWeaponAttackWorld(&limbs);
    testsupport::cLoneZombie* zombie = ZombieAt(0.0f, 0.5f, 0.0f, 60.0f);
    const COORD3 foot(0.0f, 0.0f, 0.3f);
    limbs.mDistance[7] = 0.1f;
    EXPECT_FALSE(mCombat->StompExplodeLimbs(mPlayer, zombie, foot, 1, false)) << "the limbs are far";
    limbs.mDistance[3] = 0.2f;
    EXPECT_TRUE(mCombat->StompExplodeLimbs(mPlayer, zombie, foot, 1, false));
    ASSERT_EQ(mHits.mHits.size(), 1u);
    EXPECT_EQ(mHits.mHits[0].mOriginalAttackType, cCombatManager::ATTACK_STOMP);
    EXPECT_FLOAT_EQ(mHits.mHits[0].mDamage, 60.0f);
    mHits.mHits.clear();
    for (int32_t limb : {0, 1, 2, 3}) limbs.mAttached[limb] = false;
    EXPECT_FALSE(mCombat->StompExplodeLimbs(mPlayer, zombie, foot, 1, false)) << "limb 4 still hangs on";
    limbs.mAttached[4] = false;
    EXPECT_TRUE(mCombat->StompExplodeLimbs(mPlayer, zombie, foot, 1, false)) << "the torso is the last";
    EXPECT_FALSE(mCombat->StompExplodeLimbs(mPlayer, zombie, foot, 0, true)) << "a count under 1";
    SetWeaponAttackWorld(&installed);
}

// The radius attack meets the registered NPCs around the attacker; its kicks and drops meet them only
// within a 45 degree arc ahead, and a push-aside attack never does.
TEST_F(MeleeArea, TheKicksAndDropsMeetNPCsOnlyInANarrowArcAhead) {
    class cNamedNPC : public cNPCItem {
    public:
        cNamedNPC() { SetNameHash(HashName("sample_npc")); }
    } character;
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    cNPCActor* npc = mWorld->Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    auto* npcs = static_cast<cNPCManager*>(mWorld->Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_MANAGER));
    ASSERT_NE(npcs, nullptr);
    bool registered = false;
    for (int32_t n = 0; n < npcs->GetCount(); ++n) registered = registered || npcs->GetEntry(n) == npc;
    if (!registered) npcs->RegisterNPC(npc);
    struct tCase {
        int32_t mAttackType;
        float mDegrees;
        bool mPush;
        bool mStruck;
    };
    const tCase cases[] = {
        {0, 60.0f, false, true},
        {cCombatManager::ATTACK_ELBOW_DROP, 60.0f, false, false},
        {cCombatManager::ATTACK_ELBOW_DROP, 20.0f, false, true},
        {22, 30.0f, false, false},
        {35, -20.0f, false, true},
        {0, 10.0f, true, false},
    };
    for (const tCase& c : cases) {
        mHits.mHits.clear();
        npc->SetPosition(COORD3(std::sin(c.mDegrees * DEG), 0.0f, std::cos(c.mDegrees * DEG)));
        tAttackInfo attack = Radius(2.0f);
        attack.mAttackType = c.mAttackType;
        attack.mPushAsideAttack = c.mPush;
        mCombat->ProcessRadiusAttack(mPlayer, attack);
        bool struck = false;
        for (const tHitInfo& hit : mHits.mHits) struck = struck || hit.mVictim == npc;
        EXPECT_EQ(struck, c.mStruck) << c.mAttackType << " at " << c.mDegrees;
    }
    npcs->UnregisterNPC(npc);
}

}  // namespace
