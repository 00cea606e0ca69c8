// The postman battle: the preloaded mail bomb is held hidden and the shotgun is not, registration waits
// for both, and with the shot-damage switch off the boss's shots do nothing; his new shots count, and
// every third knocks down.
#include "source/common/ai/battlemanager/battlepostman.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using battletest::cCharacter;

// The fixture spawns one boss in a test world and builds a battle over the same scene. The tests
// feed that battle hand-made hits and check what it writes back into the hit, the boss's record or
// the broadcasts. Each test gets a fresh world, boss and battle, but the boss tuning, the online
// session state and the damage list are globals that outlive a test, so a test that changes them
// has to put them back or clear them.
class BattlePostmanTest : public ::testing::Test {
protected:
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cCharacter mDefinition{"boss_postman"};
    // The initialiser uses mWorld and mDefinition, and members are built in declaration order, so
    // both must stay declared above it. The spawn can yield null, which is why the tests assert on
    // mBoss before using it.
    cNPCActor* mBoss = battletest::SpawnNPC(mWorld, mDefinition, 2, 2);
    cBattlePostman mBattle{tBattleRecord{&mWorld.Scene(), "Postman", cBattlePostman::INDEX, 39}};
};

TEST_F(BattlePostmanTest, TheBombIsHeldHiddenAndShotsDoNothingWhileSwitchedOff) {
    ASSERT_NE(mBoss, nullptr);
    cDynamicProp* shotgun = mWorld.MakeProp("PostmanShotgun");
    ASSERT_NE(shotgun, nullptr);
    mBattle.RegisterBosses();
    EXPECT_FALSE(mBattle.CheckRegistration()) << "the bomb is not there yet";
    cDynamicProp* bomb = mWorld.MakeProp("PreloadPostmanMailbomb");
    ASSERT_NE(bomb, nullptr);
    // Registration can be run again: the first call found only the shotgun, and this one picks up
    // the bomb made since.
    mBattle.RegisterBosses();
    EXPECT_TRUE(mBattle.CheckRegistration());
    EXPECT_EQ(bomb->IsHidden(), 1);
    EXPECT_EQ(shotgun->IsHidden(), 0);

    gametest::cTestActor player(mWorld);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        int32_t mType;
        bool mDisabled;
        bool mIgnored;
    };
    // The last three cases each change one thing from the first (the switch, the hit type, the
    // attacker), showing that a hit is dropped only when all three conditions hold together.
    const tCase cases[] = {
        {"a shot while switched off", mBoss, 4, true, true},
        {"a shot while on", mBoss, 4, false, false},
        {"another blow while off", mBoss, 2, true, false},
        {"a player's shot while off", &player, 4, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gPostmanBossTuning.mDisableShotDamage = c.mDisabled;
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        // The cast gives both arms of the conditional one pointer type, cGameActor*.
        hit.mVictim = c.mAttacker == mBoss ? static_cast<cGameActor*>(&player) : mBoss;
        hit.mAttackType = c.mType;
        hit.mDamage = 15.0f;
        hit.mCausesReaction = true;
        mBattle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mIgnored ? 0.0f : 15.0f);
    }
    // The last case leaves the global switch on, so it is turned off here for whatever test runs
    // next.
    gPostmanBossTuning.mDisableShotDamage = false;
}

// A shot counts only when the logic's shot counter moved on since the last counted one; counted shots
// stagger, the third a knockdown with the multiplier that the logic notes the time of; a counter that
// jumped by more than 60 starts the count over.
TEST_F(BattlePostmanTest, NewShotsCountAndEveryThirdKnocksDown) {
    ASSERT_NE(mBoss, nullptr);
    mBattle.RegisterBosses();
    mBattle.OnStart();
    // The battle and the boss's logic meet in this record. The test plays the logic's part by
    // moving mShotCounter, then reads back the mMultishotTime that OnHit leaves. The cast relies
    // on the block being the one for BOSS_KIND.
    auto* record = static_cast<cNPCAIPostmanStateData*>(
        mBoss->GetNPCStatusInfo()->mBossStateInfo.GetKindBlock(cBattlePostman::BOSS_KIND));
    ASSERT_NE(record, nullptr);
    gametest::cTestActor player(mWorld);
    // Saved after the last assertion that can leave the test early. A multiplier of 2 turns the 10
    // damage of a third shot into 20.
    const float multiplier = gPostmanBossTuning.mKnockdownShotMultiplier;
    gPostmanBossTuning.mKnockdownShotMultiplier = 2.0f;
    struct tShot {
        float mCounter;
        int32_t mType;
        float mDamage;
    };
    // Counter 1 counts, and its repeat stays a plain shot. 2 is the second and 3 the third, a
    // knockdown for 20; 4 begins a new group. 70 is 66 past 4, so the count restarts there and the
    // knockdown falls on 72; without the restart, 71 would be the third.
    const tShot shots[] = {{1, 5, 10}, {1, 4, 10},  {2, 5, 10},  {3, 7, 20},
                           {4, 5, 10}, {70, 5, 10}, {71, 5, 10}, {72, 7, 20}};
    for (const tShot& shot : shots) {
        SCOPED_TRACE(shot.mCounter);
        record->mShotCounter = shot.mCounter;
        // Reset on every pass, so that a time of zero or more can only come from this hit and not
        // from an earlier knockdown.
        record->mMultishotTime = -1.0f;
        tHitInfo hit;
        hit.mAttacker = mBoss;
        hit.mVictim = &player;
        hit.mAttackType = cBattlePostman::HIT_TYPE_SHOT;
        hit.mDamage = 10.0f;
        hit.mCausesReaction = false;
        mBattle.OnHit(hit);
        EXPECT_EQ(hit.mAttackType, shot.mType);
        EXPECT_FLOAT_EQ(hit.mDamage, shot.mDamage);
        EXPECT_EQ(hit.mCausesReaction, shot.mType != 4);
        EXPECT_EQ(record->mMultishotTime >= 0.0f, shot.mType == 7);
    }
    gPostmanBossTuning.mKnockdownShotMultiplier = multiplier;
}

// The damage each shot sends to the struck prop.
std::vector<float> gVehicleDamage;

// The observer is a free function with no object to hold results, so it appends to the list above.
// The type is checked before the downcast because it is handed other broadcasts too.
void ObserveDamage(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cDynamicPropTakeDamageBroadcastEvent::TYPE)
        gVehicleDamage.push_back(static_cast<const cDynamicPropTakeDamageBroadcastEvent&>(event).mDamage);
}

// His bullet on a vehicle with its body in play sends the tuned damage at the hit point, once, from
// the host or offline; anyone else's bullet, a prop that is no vehicle, a vehicle without its body,
// a point that is no number and a client's hearing of the bullet send nothing.
TEST_F(BattlePostmanTest, HisShotOnAVehicleDamagesItsBody) {
    ASSERT_NE(mBoss, nullptr);
    mBattle.RegisterBosses();
    gametest::cTestActor player(mWorld);
    auto carItem = testsupport::MakeItem<cVehicleItem>("Car");
    carItem->mDurability = 100.0f;
    cDynamicProp* carProp = mWorld.MakeProp("Car", carItem.get());
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    // Built from the same item as the car, but never given a physics body below.
    cDynamicProp* bareProp = mWorld.MakeProp("Van", carItem.get());
    ASSERT_NE(carProp, nullptr);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(bareProp, nullptr);
    cVehicle car(carProp), bare(bareProp);
    carProp->SetExtension(&car);
    bareProp->SetExtension(&bare);
    cPhysicsObject body;
    carProp->mPhysicsObject = &body;
    // The crate shares the car's body, so what sets it apart is the missing vehicle extension.
    crate->mPhysicsObject = &body;
    for (cDynamicProp* prop : {carProp, crate, bareProp}) {
        prop->mDurability = 100.0f;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    }
    mWorld.Broadcasts().SetSendObserver(ObserveDamage);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        const char* mWhat;
        cGameActor* mShooter;
        cDynamicProp* mProp;
        COORD3 mPoint;
        bool mHost;
        bool mSent;
    };
    const tCase cases[] = {
        {"his shot on the car", mBoss, carProp, {1, 1, 1}, true, true},
        {"a player's shot on the car", &player, carProp, {1, 1, 1}, true, false},
        {"his shot on a prop that is no vehicle", mBoss, crate, {1, 1, 1}, true, false},
        {"his shot on a vehicle without its body", mBoss, bareProp, {1, 1, 1}, true, false},
        {"a point that is no number", mBoss, carProp, {nan, 1, 1}, true, false},
        {"a client hears of his shot", mBoss, carProp, {1, 1, 1}, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Emptied per case, so the size checked below counts only this case's broadcasts.
        gVehicleDamage.clear();
        SetOnlineSessionState(c.mHost, nullptr);
        tBulletHitRecord hit;
        hit.Init();
        hit.mPosition = c.mPoint;
        hit.mHitPropId = c.mProp->GetInstanceId();
        // The handler takes two plain words, so the shooter and the hit record travel as
        // addresses; the record names the prop by instance id, not by pointer.
        mBattle.OnBulletHitProp(reinterpret_cast<tAIWord>(c.mShooter), reinterpret_cast<tAIWord>(&hit));
        // An assertion, because element 0 is read next and must exist. The exact count would also
        // catch damage sent twice.
        ASSERT_EQ(gVehicleDamage.size(), c.mSent ? 1u : 0u);
        if (c.mSent) {
            EXPECT_FLOAT_EQ(gVehicleDamage[0], gPostmanBossTuning.mVehicleShotDamage);
        }
        // Four of the six cases hit the same car, so a mark left by one must not affect the next.
        carProp->mStateBits &= ~cDynamicProp::STATE_RECENTLY_HIT;
    }
    SetOnlineSessionState(true, nullptr);
    mWorld.Broadcasts().SetSendObserver(nullptr);
    // The body and both vehicles are locals that die when this function returns, while the world
    // and its props live on in the fixture. The props must let go of them first or they would hold
    // dangling pointers.
    for (cDynamicProp* prop : {carProp, crate, bareProp}) {
        prop->mPhysicsObject = nullptr;
        prop->SetExtension(nullptr);
    }
}

}  // namespace
