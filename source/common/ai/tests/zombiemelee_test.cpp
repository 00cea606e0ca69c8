// Zombie melee: the reach and cone of a zombie's blow, the actors it passes by, and the special
// zombie's sweep of the ordinary ones around it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Hits are recorded here and not carried out, so victims keep their health and place, and one test
// can strike the same zombie or actor several times.
class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    int32_t ProcessZombieMeleeHit(tHitInfo& hit) override {
        mHits.push_back(hit);
        // The callers count or test this result, so 1 makes each recorded hit pass for a landed
        // one. SpecialZombieAreaAttack's totals in the tests below depend on it.
        return 1;
    }
    std::vector<tHitInfo> mHits;
};

// One degree in radians, pi / 180.
constexpr float DEGREE = 0.017453292f;

// The cone is open up to 81 degrees on either side and the reach up to 0.9144. A target exactly on
// either limit is not reached, while 80.9 degrees and 0.9 are.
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
        // Heading 0 faces along +z and the angle turns towards +x. At 0.5 and 80.9 degrees the
        // target stands at about (0.494, 0, 0.079), nearly beside the zombie but still inside the
        // cone.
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
        // The tests call this manager directly. It works on the same scene as the scene's own
        // combat manager but does not replace it, so only direct calls reach the recorder.
        mCombat = std::make_unique<cRecordingCombat>(&mWorld.Scene());
        mCombat->Init();
        // Type 5 is an arbitrary mark that the first test finds again in the recorded hit.
        mAttack.mAttackType = 5;
    }
    cZombieInfo* MakeZombie(const COORD3& position, int32_t bodyType = 0) {
        return testsupport::MakePoolZombie(*mZombies, &mWorld.Scene(), position, bodyType, true);
    }

    // The world is declared first and so destroyed last, after the combat manager that was built
    // on its scene. mZombies only borrows the scene's manager.
    gametest::cGameWorld mWorld;
    cZombieManager* mZombies = nullptr;
    std::unique_ptr<cRecordingCombat> mCombat;
    tAttackInfo mAttack;
};

TEST_F(ZombieMeleeWorldTest, AZombiesBlowHitsAnActorInFrontWithinReachUnlessTheActorIsDown) {
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(zombie, nullptr);
    cGameActor actor(&mWorld.Scene());
    // Half a unit straight ahead is well inside both reach and cone, so a refusal further down
    // comes from the changed heading or attack and not from the distance.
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
    // The flag is set on a copy, so the shared attack stays as it was.
    tAttackInfo tag = mAttack;
    tag.mZombieTagJumpingActors = true;
    EXPECT_FALSE(mCombat->ZombieAttackActor(&actor, zombie, tag, zombie->GetPosition(), 0.0f));
    // The refused blows never reached the hit handler: the only record is still the first one.
    EXPECT_EQ(mCombat->mHits.size(), 1u);
}

TEST_F(ZombieMeleeWorldTest, ASpecialZombiesPushAsideSweepsOrdinaryZombiesWithoutDamage) {
    cZombieInfo* special = MakeZombie(COORD3(0.0f, 0.0f, 0.0f), 23);
    // The zombie ahead is 1.0 away and the other special one about 1.12, both inside the radius of
    // 2, while the last stands at 4. The special one is therefore spared for its body type and the
    // far one for its distance.
    cZombieInfo* ahead = MakeZombie(COORD3(0.0f, 0.0f, 1.0f));
    cZombieInfo* otherSpecial = MakeZombie(COORD3(0.5f, 0.0f, 1.0f), 24);
    cZombieInfo* far = MakeZombie(COORD3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(special && ahead && otherSpecial && far);
    mAttack.mAttackRadius = 2.0f;
    mAttack.mPushAsideAttack = true;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
    ASSERT_EQ(mCombat->mHits.size(), 1u);
    EXPECT_EQ(mCombat->mHits[0].mVictimZombie, ahead);
    // A push-aside moves its victims without hurting them, so the hit carries no damage but asks
    // for reaction 34.
    EXPECT_EQ(mCombat->mHits[0].mDamage, 0.0f);
    EXPECT_EQ(mCombat->mHits[0].mReaction, 34);
    // Without the push-aside the blow takes the whole health; with the arc switch off an arc attack
    // strikes nothing.
    mAttack.mPushAsideAttack = false;
    mCombat->mHits.clear();
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
    // The recorder applies no damage, so the victim still has its full health to compare with.
    EXPECT_EQ(mCombat->mHits[0].mDamage, ahead->mHealth);
    mAttack.mIsArcAttack = true;
    // The switch is global, so it has to be turned on again below, both for the last check and for
    // later tests.
    gZombieArcAttacks = false;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 0);
    gZombieArcAttacks = true;
    EXPECT_EQ(mCombat->SpecialZombieAreaAttack(special, mAttack), 1);
}

// Each way an actor is spared a zombie's blow, with the grapple window and the open seat that are not.
TEST_F(ZombieMeleeWorldTest, AZombiesBlowPassesBySparedActorsOnly) {
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(zombie, nullptr);
    cPlayerActor* player = mWorld.ActivePlayer(0);
    cPlayerActor* other = mWorld.ActivePlayer(1);
    ASSERT_TRUE(player && other);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.5f));
    tDynamicPropTransform transform;
    cDynamicProp owner(nullptr, &transform, 1);
    cVehicle vehicle(&owner);
    // The item decides whether the vehicle counts as open. It is shared with the vehicle by
    // pointer, so each case can change it without building a new vehicle.
    cVehicleItem car;
    vehicle.mItem = &car;
    cZombieInfo grappled;
    constexpr int32_t IDLE = 889;
    constexpr uint32_t LAND = animstatesets::EVENT_FREEFALL_ATTACK_LAND;
    constexpr uint32_t END = animstatesets::EVENT_FREEFALL_ATTACK_END;
    // A grappling actor is spared except in two pairs: state 160 with the landing event and state
    // 161 with the end event. State 161 with the landing event stays spared, so state and event
    // have to match. A closed vehicle protects its rider and an open one does not.
    const struct {
        const char* mName;
        int32_t mState;
        bool mCarrying, mGrappling, mDown, mSeated, mOpenVehicle;
        uint32_t mAnimEvent;
        bool mReached;
    } cases[] = {
        {"free", IDLE, false, false, false, false, false, 0u, true},
        {"carrying an actor", IDLE, true, false, false, false, false, 0u, false},
        {"grappling", IDLE, false, true, false, false, false, LAND, false},
        {"grappling in the landing without its event", 160, false, true, false, false, false, 0u, false},
        {"grappling in the landing", 160, false, true, false, false, false, LAND, true},
        {"grappling at the end with the landing's event", 161, false, true, false, false, false, LAND, false},
        {"grappling at the end", 161, false, true, false, false, false, END, true},
        {"down", IDLE, false, false, true, false, false, 0u, false},
        {"seated in a closed vehicle", IDLE, false, false, false, true, false, 0u, false},
        {"seated in an open vehicle", IDLE, false, false, false, true, true, 0u, true},
        {"hit-protected", 378, false, false, false, false, false, 0u, false},
        {"in its hit-reaction set", 286, false, false, false, false, false, 0u, false},
    };
    for (const auto& c : cases) {
        // Each pass sets every condition, including those that are off, so nothing from the case
        // before decides the next.
        cHumanStatusInfo& status = player->GetStatusInfo();
        PutInAnimState(*player, c.mState);
        status.mCarriedActor = c.mCarrying ? tActorHandle::Of(other) : tActorHandle();
        status.mGrappledZombie = c.mGrappling ? &grappled : nullptr;
        player->mDown = c.mDown;
        car.mIsOpen = c.mOpenVehicle;
        if (c.mSeated) vehicle.SetPassengerSeat(player, 0);
        status.mVehicle = c.mSeated ? &vehicle : nullptr;
        player->mActiveAnimEvents[0] = c.mAnimEvent;
        // The count says how many slots of the event array are valid, so it has to be 0 when the
        // case has no event.
        player->mActiveAnimEventCount = c.mAnimEvent != 0u ? 1 : 0;
        mCombat->mHits.clear();
        EXPECT_EQ(mCombat->ZombieAttackActor(player, zombie, mAttack, zombie->GetPosition(), 0.0f), c.mReached)
            << c.mName;
        EXPECT_EQ(mCombat->mHits.size(), c.mReached ? 1u : 0u) << c.mName;
        // The seat is given up after each case, so the next one starts with an empty vehicle.
        vehicle.ReleaseRider(player);
    }
    PutInAnimState(*player, IDLE);
    // The vehicle and the grappled record are locals of this test, but the player lives on in the
    // world, so both pointers are cleared before they would dangle.
    player->GetStatusInfo().mVehicle = nullptr;
    player->GetStatusInfo().mGrappledZombie = nullptr;
    player->mActiveAnimEventCount = 0;
    player->mActiveAnimEvents[0] = 0u;
}

// A kind 22 zombie reaches as far as its behaviour's attack radius; every other zombie the common reach.
TEST_F(ZombieMeleeWorldTest, AKind22ZombieReachesByItsAttackRadius) {
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 0.0f), 22);
    ASSERT_NE(zombie, nullptr);
    cZombieBehaviourItem behaviour;
    const cZombieBehaviourItem* saved = zombie->GetBehaviourItem();
    // Only kind 22 reads the radius, and only when it is above 0; a radius of 0 falls back to the
    // common reach. Kinds 23 and 0 ignore the 2.5 they are given.
    const struct {
        int32_t mKind;
        float mRadius;
        float mReach;
    } cases[] = {{22, 2.5f, 2.5f}, {22, 0.0f, cCombatManager::ZOMBIE_REACH}, {23, 2.5f, cCombatManager::ZOMBIE_REACH},
                 {0, 2.5f, cCombatManager::ZOMBIE_REACH}};
    const int32_t kind = zombie->mKind;
    for (const auto& c : cases) {
        behaviour.mAttackRadius = c.mRadius;
        zombie->mBehaviourItem = &behaviour;
        zombie->mKind = c.mKind;
        EXPECT_FLOAT_EQ(cCombatManager::ZombieReachOf(*zombie), c.mReach) << c.mKind << " " << c.mRadius;
    }
    behaviour.mAttackRadius = 2.5f;
    zombie->mKind = 22;
    cGameActor actor(&mWorld.Scene());
    // At 2.0 the actor is beyond the common reach but inside 2.5, so the hit proves that the
    // attack itself uses the longer reach.
    actor.SetPosition(COORD3(0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(mCombat->ZombieAttackActor(&actor, zombie, mAttack, zombie->GetPosition(), 0.0f));
    zombie->mKind = kind;
    // The behaviour is a local object, so the zombie gets its own one back before this one goes
    // out of scope.
    zombie->mBehaviourItem = saved;
}

// The focus of an actor's attack: the target it locks, and the miss a single-target block marks when
// none of its blows landed.
TEST_F(ZombieMeleeWorldTest, AttackFocusLocksTheTargetAndMarksAMissWhenNothingLanded) {
    cZombieInfo* first = MakeZombie(COORD3(0.0f, 0.0f, 1.0f));
    cZombieInfo* second = MakeZombie(COORD3(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(first && second);
    cPlayerActor* player = mWorld.ActivePlayer(0);
    cHumanStatusInfo& status = player->GetStatusInfo();
    tAttackInfo single = mAttack;
    single.mSingleTarget = true;
    single.mPlayMissAnimIfSingleTarget = true;
    single.mActiveLimbs[tAttackInfo::LIMB_RIGHT_HAND] = 1;
    // The notifications take their arguments as plain words, so the attack block travels as its
    // address and has to stay alive during the call.
    const tAIWord word = reinterpret_cast<tAIWord>(&single);

    // A single-target start locks the current target zombie and keeps it while it lives.
    status.mEventRecords.mAttackTargetZombie = first;
    mCombat->OnNotify92(player, word);
    EXPECT_EQ(status.mSingleTargetZombie.Get(), first);
    // The first word of the attack record is a mask with one bit for each active limb, here the
    // right hand alone.
    EXPECT_EQ(status.mAttackRecord.mWords[0], 1 << tAttackInfo::LIMB_RIGHT_HAND);
    // The current target moves to the second zombie while the first is still alive, so the lock
    // must not follow it.
    status.mEventRecords.mAttackTargetZombie = second;
    mCombat->OnNotify92(player, word);
    EXPECT_EQ(status.mSingleTargetZombie.Get(), first);
    // Other blocks take the current target but lock nothing.
    status.mSingleTargetZombie.Clear();
    mCombat->OnNotify92(player, reinterpret_cast<tAIWord>(&mAttack));
    EXPECT_EQ(status.mSingleTargetZombie.Get(), nullptr);

    const struct {
        const char* mName;
        bool mSingleTarget, mMissAnim, mLanded, mBusy;
        bool mMissed;
    } cases[] = {
        {"nothing landed", true, true, false, false, true},
        {"a blow landed", true, true, true, false, false},
        {"no miss animation asked", true, false, false, false, false},
        {"not single-target", false, true, false, false, false},
    };
    // The start notification has to wipe the marks of the previous attack. The first case leaves a
    // miss behind, and the check after the second case's start would fail if it were kept.
    for (const auto& c : cases) {
        tAttackInfo attack = single;
        attack.mSingleTarget = c.mSingleTarget;
        attack.mPlayMissAnimIfSingleTarget = c.mMissAnim;
        mCombat->OnNotify92(player, reinterpret_cast<tAIWord>(&attack));
        EXPECT_FALSE(mCombat->HasAttackMissed(player)) << c.mName;
        EXPECT_FALSE(mCombat->HasAttackLanded(player)) << c.mName;
        if (c.mLanded) mCombat->MarkAttackLanded(player);
        // The end notification makes the judgement: a miss is marked only if the block is
        // single-target, asks for the miss animation and no blow was marked as landed since the
        // start.
        mCombat->OnNotify93(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(&attack));
        EXPECT_EQ(mCombat->HasAttackMissed(player), c.mMissed) << c.mName;
    }
    // A busy actor's start changes nothing: the earlier miss stands.
    mCombat->OnNotify92(player, word);
    mCombat->OnNotify93(reinterpret_cast<tAIWord>(player), word);
    ASSERT_TRUE(mCombat->HasAttackMissed(player));
    status.mBusy = 1;
    // With the actor busy, the start returns before it wipes the marks, so the miss recorded two
    // lines earlier is still there.
    mCombat->OnNotify92(player, word);
    EXPECT_TRUE(mCombat->HasAttackMissed(player));
    status.mBusy = 0;
    // Another actor keeps its own marks.
    EXPECT_FALSE(mCombat->HasAttackMissed(mWorld.ActivePlayer(1)));
}

// The weapon in the attacker's hands hears each attack's focus begin and end, whatever the block.
class cRecordingWeapon : public cPlayerWeapon {
public:
    using cPlayerWeapon::cPlayerWeapon;
    // The address of the block is kept, not a copy, so a test can tell which block was passed on.
    // The blocks must outlive the list.
    void OnAttackStarted(cGameActor&, const tAttackInfo& attack) override { mHeard.push_back({true, &attack}); }
    void OnAttackEnded(cGameActor&, const tAttackInfo& attack) override { mHeard.push_back({false, &attack}); }
    struct tHeard {
        bool mStarted;
        const tAttackInfo* mAttack;
    };
    std::vector<tHeard> mHeard;
};

TEST_F(ZombieMeleeWorldTest, TheHeldWeaponHearsItsAttacksStartAndEnd) {
    cPlayerActor* player = mWorld.ActivePlayer(0);
    auto item = testsupport::MakeItem<cPlayerWeaponItem>("BaseballBat");
    cDynamicProp* bat = mWorld.MakeProp("BaseballBat", item.get());
    // The prop's own extension is remembered, because the recording weapon that takes its place is
    // a local and the prop belongs to the world.
    cDynamicPropExtension* made = bat->GetExtension();
    cRecordingWeapon weapon(bat);
    bat->SetExtension(&weapon);
    // The notifications find the weapon through the actor's right-hand slot, so the bat has to be
    // held there and not merely exist.
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(bat);
    tAttackInfo single = mAttack;
    single.mSingleTarget = true;
    const tAttackInfo* attacks[] = {&mAttack, &single};
    // A plain block and a single-target one are both sent, since the weapon is told of either,
    // although only the second locks a target.
    for (const tAttackInfo* attack : attacks) {
        mCombat->OnNotify92(player, reinterpret_cast<tAIWord>(attack));
        mCombat->OnNotify93(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(attack));
    }
    // Two attacks with a start and an end each make four entries, in the order plain start, plain
    // end, single start, single end.
    ASSERT_EQ(weapon.mHeard.size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(weapon.mHeard[n].mStarted, n % 2 == 0) << n;
        EXPECT_EQ(weapon.mHeard[n].mAttack, n < 2 ? &mAttack : &single) << n;
    }
    // Empty hands: nobody to tell.
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    mCombat->OnNotify92(player, reinterpret_cast<tAIWord>(&mAttack));
    EXPECT_EQ(weapon.mHeard.size(), 4u);
    // The original extension goes back before the local weapon is destroyed, or the prop would be
    // left pointing at a dead object.
    bat->SetExtension(made);
}

}  // namespace
