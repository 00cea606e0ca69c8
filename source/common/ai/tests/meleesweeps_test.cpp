// The combat manager's swing sweeps in a physics world: zombie bodies stand in it, the attacker's swing
// record moves its hands or its weapon through them, and hit processing's hits are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "platform/physics/physics.h"

namespace {

class cRecordingHits : public cHitServices {
public:
    bool OfferHitToBattle(tHitInfo& hit) override {
        mHits.push_back(hit);
        return false;
    }
    std::vector<tHitInfo> mHits;
};

// A weapon that notes the zombies its swing reports.
class cNotingWeapon : public cPlayerWeaponItem {
public:
    bool HitZombie(cGameActor*, cZombieInfo* zombie, cProp*, const tHitContext* context, const COORD3&,
                   const COORD3&, const COORD3&) const override {
        mStruck.push_back(zombie);
        if (context != nullptr) mAttackKinds.push_back(context->mAttackKind);
        return true;
    }
    mutable std::vector<const cZombieInfo*> mStruck;
    mutable std::vector<int32_t> mAttackKinds;
};

class MeleeSweeps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mCombat = mWorld->Scene().GetAIManager()->GetCombatManager();
        ASSERT_NE(mCombat, nullptr);
        mPlayer = mWorld->ActivePlayer(0);
        mPlayer->SetHeading(0.0f);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mWorld->Scene().GetAIManager()->SetHitServices(&mHits);
        gUnarmedMoveDamage = 20.0f;
    }
    void TearDown() override {
        mWorld->Scene().GetAIManager()->SetHitServices(nullptr);
        cHumanStatusInfo& status = mPlayer->GetStatusInfo();
        status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
        status.mSingleTargetZombie.Clear();
        for (cPhysicsObject* object : mBodies) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mBodies) delete object;
        if (mWeaponProp != nullptr) mWeaponProp->mPhysicsObject = nullptr;
        if (mWeaponBody != nullptr) gLibPhysics->ReleaseEntity(mWeaponBody, true);
        delete mWeaponBody;
        if (mBox != nullptr) physics::DestroyShape(mBox);
        mProxies.clear();
        mZombies.clear();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    testsupport::cLoneZombie* ZombieAt(const COORD3& position) {
        mZombies.push_back(
            std::make_unique<testsupport::cLoneZombie>(&mWorld->Scene(), static_cast<int32_t>(mZombies.size())));
        testsupport::cLoneZombie* zombie = mZombies.back().get();
        zombie->StorePosition(position);
        zombie->SetHealth(100.0f);
        mProxies.push_back(std::make_unique<cZombieProxyObject>());
        EXPECT_NE(CreateZombieProxy(mWorld->Scene().GetWorldPhysics(), zombie, mProxies.back().get(), position),
                  nullptr);
        mProxies.back()->AddToWorld();
        return zombie;
    }
    // The swing record: every tracked point of frame n at the frame's point.
    void Record(const std::vector<COORD3>& frames) {
        cHumanStatusInfo& status = mPlayer->GetStatusInfo();
        for (size_t n = 0; n < frames.size(); ++n)
            for (MATRIX44& point : status.mSweepSamples[n]) {
                point = MATRIX44();
                point.SetTranslation(frames[n]);
            }
        status.mSweepSampleCount = static_cast<int32_t>(frames.size());
        // Each sweep of a test is a swing of its own.
        mCombat->ClearRecentHits();
    }
    static tAttackInfo RightHand() {
        tAttackInfo attack;
        attack.mHandToHandAttack = true;
        attack.mActiveLimbs[tAttackInfo::LIMB_RIGHT_HAND] = 1;
        attack.mHitReaction = 2;
        attack.mFatalReaction = 4;
        return attack;
    }
    std::vector<const cZombieInfo*> Struck() const {
        std::vector<const cZombieInfo*> struck;
        for (const tHitInfo& hit : mHits.mHits)
            if (hit.mVictimZombie != nullptr) struck.push_back(hit.mVictimZombie);
        return struck;
    }
    // A held weapon prop whose body is a small box.
    cDynamicProp* HoldWeapon(const cPlayerWeaponItem* item) {
        cDynamicProp* prop = mWorld->MakeProp("SampleSwingWeapon", item);
        EXPECT_NE(prop, nullptr);
        mBox = physics::CreateBoxShape({0.05f, 0.05f, 0.3f});
        mWeaponBody = new cPhysicsObject(cWorldCollisionListener::TYPE_PROP, 0, 0);
        gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 5.0f, 0.0f), QUAT(), MOTION_KEYFRAMED, 0.0f, mWeaponBody,
                                     false, false);
        mWeaponBody->mOwner = static_cast<cProp*>(prop);
        prop->mPhysicsObject = mWeaponBody;
        mWeaponProp = prop;
        mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        return prop;
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cCombatManager* mCombat = nullptr;
    cPlayerActor* mPlayer = nullptr;
    cRecordingHits mHits;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    std::vector<std::unique_ptr<cZombieProxyObject>> mProxies;
    physics::cShape* mBox = nullptr;
    cPhysicsObject* mWeaponBody = nullptr;
    cDynamicProp* mWeaponProp = nullptr;
    std::vector<cPhysicsObject*> mBodies;
};

// The hand's path between two recorded frames meets the zombie ahead: one limb hit of the melee damage
// with the block's reactions and the hit magnitude; a record of fewer than two frames strikes nothing,
// and neither does a block without a limb.
TEST_F(MeleeSweeps, AHandSweptThroughAZombieStrikesItAndASingleFrameStrikesNothing) {
    cZombieInfo* zombie = ZombieAt(COORD3(0.0f, 0.0f, 0.8f));
    const std::vector<COORD3> swing = {COORD3(-1.0f, 1.0f, 0.8f), COORD3(1.0f, 1.0f, 0.8f)};
    Record({swing[0]});
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    EXPECT_TRUE(mHits.mHits.empty()) << "one frame";
    tAttackInfo none = RightHand();
    none.mActiveLimbs[tAttackInfo::LIMB_RIGHT_HAND] = 0;
    Record(swing);
    mCombat->ProcessLimbSwing(mPlayer, none);
    EXPECT_TRUE(mHits.mHits.empty()) << "no limb";
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    ASSERT_EQ(mHits.mHits.size(), 1u) << "the hand's four points strike the zombie once";
    EXPECT_EQ(mHits.mHits[0].mVictimZombie, zombie);
    EXPECT_EQ(mHits.mHits[0].mAttacker, mPlayer);
    EXPECT_FLOAT_EQ(mHits.mHits[0].mDamage, 20.0f);
    EXPECT_EQ(mHits.mHits[0].mReaction, 2);
    EXPECT_EQ(mHits.mHits[0].mDeathReaction, 4);
    // A record that claims more frames than it holds is read only up to its capacity.
    mHits.mHits.clear();
    Record(swing);
    mPlayer->GetStatusInfo().mSweepSampleCount = 1000;
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    EXPECT_FALSE(mHits.mHits.empty());
}

// A zombie more than 150 degrees behind is never struck, but a push-aside sweep still pushes it; a
// front kick pushes along the attacker's facing, not along the foot's path.
TEST_F(MeleeSweeps, AZombieBehindIsOnlyPushedAndAFrontKickPushesAlongTheFacing) {
    cZombieInfo* behind = ZombieAt(COORD3(0.0f, 0.0f, -0.8f));
    Record({COORD3(-1.0f, 1.0f, -0.8f), COORD3(1.0f, 1.0f, -0.8f)});
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    EXPECT_TRUE(Struck().empty());
    tAttackInfo shove = RightHand();
    shove.mPushAsideAttack = true;
    Record({COORD3(-1.0f, 1.0f, -0.8f), COORD3(1.0f, 1.0f, -0.8f)});
    mCombat->ProcessLimbSwing(mPlayer, shove);
    ASSERT_FALSE(Struck().empty());
    EXPECT_EQ(Struck()[0], behind);
    behind->StorePosition(COORD3(0.0f, -50.0f, 0.0f));
    mProxies.back()->SetPosition(COORD3(0.0f, -50.0f, 0.0f));
    mHits.mHits.clear();
    ZombieAt(COORD3(0.0f, 0.0f, 0.8f));
    tAttackInfo kick = RightHand();
    kick.mHitReaction = cCombatManager::FRONT_KICK_REACTION;
    Record({COORD3(-1.0f, 1.0f, 0.8f), COORD3(1.0f, 1.0f, 0.8f)});
    mCombat->ProcessLimbSwing(mPlayer, kick);
    ASSERT_FALSE(mHits.mHits.empty());
    EXPECT_NEAR(mHits.mHits[0].mImpactDirection.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mHits.mHits[0].mImpactDirection.z, 1.0f, 1e-5f);
}

// A single-target swing keeps the first zombie it struck: the held weapon strikes only that one, yet the
// hit counter counts every zombie the swing reached unblocked; without the flag both are struck.
TEST_F(MeleeSweeps, ASingleTargetWeaponSwingKeepsItsFirstZombieAndCountsTheOthers) {
    cNotingWeapon weapon;
    HoldWeapon(&weapon);
    cZombieInfo* left = ZombieAt(COORD3(-0.6f, 0.0f, 1.0f));
    cZombieInfo* right = ZombieAt(COORD3(0.6f, 0.0f, 1.0f));
    const std::vector<COORD3> swing = {COORD3(-1.5f, 1.0f, 1.0f), COORD3(1.5f, 1.0f, 1.0f)};
    tAttackInfo attack;
    attack.mWeaponAttack = true;
    attack.mSingleTarget = true;
    attack.mAttackType = 2;
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    const int32_t counted = status.mMeleeHitCount;
    Record(swing);
    mCombat->ProcessWeaponSwing(mPlayer, attack);
    ASSERT_FALSE(weapon.mStruck.empty());
    EXPECT_EQ(weapon.mStruck[0], left);
    for (const cZombieInfo* struck : weapon.mStruck) EXPECT_EQ(struck, left);
    EXPECT_GE(status.mMeleeHitCount - counted, 2);
    EXPECT_EQ(weapon.mAttackKinds[0], 2);
    // The body is put back where the swing found it.
    EXPECT_NEAR(mWeaponBody->GetPosition().y, 5.0f, 1e-4f);
    weapon.mStruck.clear();
    status.mSingleTargetZombie.Clear();
    attack.mSingleTarget = false;
    Record(swing);
    mCombat->ProcessWeaponSwing(mPlayer, attack);
    bool both = false;
    for (const cZombieInfo* struck : weapon.mStruck) both = both || struck == right;
    EXPECT_TRUE(both);
    // Fewer than two frames: nothing.
    weapon.mStruck.clear();
    Record({swing[0]});
    mCombat->ProcessWeaponSwing(mPlayer, attack);
    EXPECT_TRUE(weapon.mStruck.empty());
    mWeaponProp->mItemDef = nullptr;  // the definition ends with the test, the prop with the world
}

// A bladed weapon sweeps its blades' rays instead of its body: each blade is the start and end node of
// its name (0 and 1), and both blades' rays go in one batch. The first blade reaches past the body to a
// far zombie, the second runs along the body through a near one: both blades strike both, the first
// blade alone only the far one (the body is not swept), and with the blades turned off by the
// attacker's event the body's cast strikes only the near one.
TEST_F(MeleeSweeps, BothBladesOfABladedWeaponStrikeInOneSwing) {
    cNotingWeapon weapon;
    cDynamicProp* prop = HoldWeapon(&weapon);
    const cZombieInfo* nearZombie = ZombieAt(COORD3(0.0f, 0.0f, 1.0f));
    const cZombieInfo* farZombie = ZombieAt(COORD3(0.0f, 0.0f, 2.6f));
    const auto bladed = [](bool second) {
        testsupport::cPropModelBuilder builder;
        builder.Bone("grip", -1, COORD3(0.0f, 0.0f, 0.0f))
            .Locator(cCombatManager::BLADE_START_NODE, 0, COORD3(0.0f, 0.0f, 1.5f), 0)
            .Locator(cCombatManager::BLADE_END_NODE, 0, COORD3(0.0f, 0.0f, 1.8f), 0);
        if (second)
            builder.Locator(cCombatManager::BLADE_START_NODE, 1, COORD3(0.0f, 0.0f, -0.1f), 0)
                .Locator(cCombatManager::BLADE_END_NODE, 1, COORD3(0.0f, 0.0f, 0.2f), 0);
        return builder;
    };
    const std::vector<COORD3> swing = {COORD3(-1.5f, 1.0f, 1.0f), COORD3(1.5f, 1.0f, 1.0f)};
    tAttackInfo attack;
    attack.mWeaponAttack = true;
    const auto strikes = [&](bool second) {
        const testsupport::cPropModelBuilder builder = bladed(second);
        cModel model = builder.Build();
        cTransModel instance(&model);
        prop->mModelInstance = &instance;
        weapon.mStruck.clear();
        Record(swing);
        mCombat->ProcessWeaponSwing(mPlayer, attack);
        prop->mModelInstance = nullptr;
        bool nearStruck = false, farStruck = false;
        for (const cZombieInfo* struck : weapon.mStruck) {
            nearStruck = nearStruck || struck == nearZombie;
            farStruck = farStruck || struck == farZombie;
        }
        return std::make_pair(nearStruck, farStruck);
    };
    EXPECT_EQ(strikes(true), std::make_pair(true, true)) << "both blades";
    EXPECT_EQ(strikes(false), std::make_pair(false, true)) << "the first blade alone";
    mPlayer->mActiveAnimEvents[mPlayer->mActiveAnimEventCount++] = cCombatManager::NO_BLADE_EVENT;
    EXPECT_EQ(strikes(true), std::make_pair(true, false)) << "the blades off: the body sweeps";
    mPlayer->mActiveAnimEventCount = 0;
    mWeaponProp->mItemDef = nullptr;
}

// A part of a combo weapon hands its zombie hits over: while the part hangs from its parent prop and
// no actor holds it, the swing's zombie hit goes to the item of the parent's linked object; a part an
// actor holds, or one with no parent, strikes with its own item.
TEST_F(MeleeSweeps, AComboPartNobodyHoldsHandsItsZombieHitsToItsParentsLinkedItem) {
    cNotingWeapon part, combined;
    cDynamicProp* prop = HoldWeapon(&part);
    cDynamicProp* parent = mWorld->MakeProp("SampleComboParent");
    cDynamicProp* linked = mWorld->MakeProp("SampleComboLinked", &combined);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(linked, nullptr);
    parent->SetLinked(linked);
    testsupport::cTestGameObject extension(prop);
    prop->SetExtension(&extension);
    ZombieAt(COORD3(0.0f, 0.0f, 1.0f));
    const std::vector<COORD3> swing = {COORD3(-1.5f, 1.0f, 1.0f), COORD3(1.5f, 1.0f, 1.0f)};
    tAttackInfo attack;
    attack.mWeaponAttack = true;
    const auto swingOnce = [&]() {
        part.mStruck.clear();
        combined.mStruck.clear();
        Record(swing);
        mCombat->ProcessWeaponSwing(mPlayer, attack);
        return std::make_pair(!part.mStruck.empty(), !combined.mStruck.empty());
    };
    extension.mParentLink.mParent.SetProp(parent);
    EXPECT_EQ(cCombatManager::ZombieHitHandler(prop), &combined);
    EXPECT_EQ(swingOnce(), std::make_pair(false, true)) << "a part on its parent, held by no one";
    extension.mParentLink.mParent.SetActor(mPlayer);
    EXPECT_EQ(swingOnce(), std::make_pair(true, false)) << "a part an actor holds";
    extension.mParentLink.mParent.Clear();
    EXPECT_EQ(swingOnce(), std::make_pair(true, false)) << "a part without a parent";
    prop->SetExtension(nullptr);
    linked->mItemDef = nullptr;
    mWeaponProp->mItemDef = nullptr;
}

// The blocking ray runs from 0.35 above the attacker to the point's own distance: a blocking prop
// beyond a zombie 1.2 away does not shield it (a ray of the squared distance, 1.44, would reach the
// prop), one before it does, and a prop whose item does not stop melee never blocks.
TEST_F(MeleeSweeps, TheBlockingRayEndsAtThePointAndOnlyABlockingPropStopsIt) {
    cVendingMachineItem machine;
    cDynamicProp* blocker = mWorld->MakeProp("SampleBlocker", &machine);
    ASSERT_NE(blocker, nullptr);
    mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.1f});
    auto* body = new cPhysicsObject(cWorldCollisionListener::TYPE_PROP, 0, 0);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.35f, 1.35f), QUAT(), MOTION_FIXED, 0.0f, body, true, false);
    body->mOwner = static_cast<cProp*>(blocker);
    mBodies.push_back(body);
    EXPECT_FALSE(mCombat->IsMeleeBlocked(mPlayer, COORD3(0.0f, 0.0f, 1.2f))) << "the prop lies beyond the point";
    EXPECT_TRUE(mCombat->IsMeleeBlocked(mPlayer, COORD3(0.0f, 0.0f, 2.0f))) << "the prop stands before the point";
    cBaseItem plain;
    blocker->mItemDef = &plain;
    EXPECT_FALSE(mCombat->IsMeleeBlocked(mPlayer, COORD3(0.0f, 0.0f, 2.0f))) << "an item that does not block";
    blocker->mItemDef = nullptr;
}

// The haymaker finishes a zombie only while the attacker shows its event, at the attacker's height
// (0.3 below to 0.4 above), within 0.9 and ahead: 30 degrees, or 45 for a zombie in state 0; never a
// mercenary. At the top combat rank the chance is whole, so the geometry alone decides.
TEST(MeleeSweepRules, TheHaymakerFinishesOnlyACloseZombieAheadAtTheAttackersHeight) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    player->SetHeading(0.0f);
    cCombatManager* combat = world.Scene().GetAIManager()->GetCombatManager();
    ASSERT_NE(combat, nullptr);
    combat->SetCombatRank(7);
    constexpr float DEG = 0.017453292f;
    struct tCase {
        const char* mWhat;
        bool mEvent;
        float mDegrees, mDistance, mHeight;
        int32_t mState, mBodyType;
        bool mFinished;
    };
    const tCase cases[] = {
        {"ahead", true, 0.0f, 0.5f, 0.0f, 5, 0, true},
        {"without the event", false, 0.0f, 0.5f, 0.0f, 5, 0, false},
        {"too far", true, 0.0f, 0.91f, 0.0f, 5, 0, false},
        {"just near enough", true, 0.0f, 0.89f, 0.0f, 5, 0, true},
        {"too high", true, 0.0f, 0.5f, 0.41f, 5, 0, false},
        {"high", true, 0.0f, 0.5f, 0.39f, 5, 0, true},
        {"too low", true, 0.0f, 0.5f, -0.31f, 5, 0, false},
        {"low", true, 0.0f, 0.5f, -0.29f, 5, 0, true},
        {"40 degrees aside", true, 40.0f, 0.5f, 0.0f, 5, 0, false},
        {"25 degrees aside", true, -25.0f, 0.5f, 0.0f, 5, 0, true},
        {"40 degrees aside in state 0", true, 40.0f, 0.5f, 0.0f, 0, 0, true},
        {"50 degrees aside in state 0", true, 50.0f, 0.5f, 0.0f, 0, 0, false},
        {"a mercenary", true, 0.0f, 0.5f, 0.0f, 5, 23, false},
    };
    for (const tCase& c : cases) {
        testsupport::cLoneZombie zombie(&world.Scene(), 0, c.mBodyType);
        zombie.StorePosition(
            COORD3(std::sin(c.mDegrees * DEG) * c.mDistance, c.mHeight, std::cos(c.mDegrees * DEG) * c.mDistance));
        zombie.SetHealth(100.0f);
        zombie.GetPriorityCalcInfo()->SetState(c.mState);
        player->mActiveAnimEventCount = 0;
        if (c.mEvent) player->mActiveAnimEvents[player->mActiveAnimEventCount++] = cCombatManager::HAYMAKER_EVENT;
        EXPECT_EQ(combat->HaymakerFinisher(player, &zombie, zombie.GetPosition()), c.mFinished) << c.mWhat;
    }
    player->mActiveAnimEventCount = 0;
}

// A sweep's contact with a character proxy is a hit on its actor, an NPC's (a survivor, a boss) as much
// as a player's; a zombie's proxy or a prop's body is no actor's.
TEST_F(MeleeSweeps, AContactWithAPlayersOrAnNPCsCharacterProxyIsItsActors) {
    cActorProxyObject player(PLAYER_PROXY_TYPE, 0, 0), npc(NPC_PROXY_TYPE, 0, 0);
    cPhysicsObject prop(cWorldCollisionListener::TYPE_PROP, 0, 0);
    cZombieProxyObject zombie;
    for (cPhysicsProxyObject* proxy :
         {static_cast<cPhysicsProxyObject*>(&player), static_cast<cPhysicsProxyObject*>(&npc),
          static_cast<cPhysicsProxyObject*>(&zombie)})
        proxy->mProxyOwner = static_cast<cGameActor*>(mPlayer);
    EXPECT_EQ(cCombatManager::ActorOfBody(&player), mPlayer);
    EXPECT_EQ(cCombatManager::ActorOfBody(&npc), mPlayer) << "an NPC's proxy";
    EXPECT_EQ(cCombatManager::ActorOfBody(&zombie), nullptr);
    EXPECT_EQ(cCombatManager::ActorOfBody(&prop), nullptr);
    EXPECT_EQ(cCombatManager::ActorOfBody(nullptr), nullptr);
}

// A bare hand swept through another actor's character proxy strikes him: the proxy is a shape phantom,
// which the world's bodies do not include. The attacker's own proxy, which his shoulder's points start
// within, is never struck.
TEST_F(MeleeSweeps, AHandSweptThroughAnActorsCharacterProxyStrikesHim) {
    mPlayer->CreateCharacterProxy(0);
    cPlayerActor* victim = mWorld->ActivePlayer(1);
    victim->SetPosition(COORD3(0.0f, 0.0f, 0.8f));
    victim->CreateCharacterProxy(0);
    ASSERT_NE(victim->mProxy, nullptr);
    Record({COORD3(-1.0f, 1.0f, 0.8f), COORD3(1.0f, 1.0f, 0.8f)});
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    ASSERT_FALSE(mHits.mHits.empty()) << "the hand passed through him";
    for (const tHitInfo& hit : mHits.mHits) EXPECT_EQ(hit.mVictim, victim);
    // From within the attacker's own proxy out past its side: nobody is struck.
    mHits.mHits.clear();
    Record({COORD3(0.0f, 1.0f, 0.0f), COORD3(1.0f, 1.0f, 0.0f)});
    mCombat->ProcessLimbSwing(mPlayer, RightHand());
    EXPECT_TRUE(mHits.mHits.empty());
}

// The reduced sweeps of an attacker another machine drives report only effects: the hand and the
// weapon swept through a standing zombie strike nothing here, and each sweep uses the record up.
TEST_F(MeleeSweeps, TheReducedSweepsStrikeNoStandingZombieAndUseTheRecordUp) {
    cNotingWeapon weapon;
    HoldWeapon(&weapon);
    ZombieAt(COORD3(0.0f, 0.0f, 0.8f));
    const std::vector<COORD3> swing = {COORD3(-1.0f, 1.0f, 0.8f), COORD3(1.0f, 1.0f, 0.8f)};
    tAttackInfo attack = RightHand();
    attack.mWeaponAttack = true;
    Record(swing);
    mCombat->ProcessRemoteLimbSwing(mPlayer, attack);
    EXPECT_EQ(mPlayer->GetStatusInfo().mSweepSampleCount, 0);
    Record(swing);
    mCombat->ProcessRemoteWeaponSwing(mPlayer, attack);
    EXPECT_EQ(mPlayer->GetStatusInfo().mSweepSampleCount, 0);
    EXPECT_TRUE(mHits.mHits.empty());
    EXPECT_TRUE(weapon.mStruck.empty());
    // The same swing driven here strikes it.
    Record(swing);
    mCombat->ProcessWeaponSwing(mPlayer, attack);
    EXPECT_FALSE(weapon.mStruck.empty());
    mWeaponProp->mItemDef = nullptr;
}

}  // namespace
