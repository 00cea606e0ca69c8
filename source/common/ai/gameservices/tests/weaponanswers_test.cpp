// What the weapons and the zombie events ask of combat and the zombie manager, answered by the game's
// services in a started game scene with nothing faked: a free weapon's touch reaches the combat manager
// as an object hitting the actor (a rocket goes off on whoever it strikes); a sliced zombie's second
// half is the top record of the slicing player's pool and the cut kills it; an explosive's effect,
// radius and sound kind come from its item; a held prop thrown off its holder leaves the hand.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class WeaponAnswersTest : public gametest::cStartedSceneTest {
protected:
    cHandlerServices& Handlers() { return AI()->GetHandlerServices(); }
};

TEST_F(WeaponAnswersTest, AFreeRocketThatTouchesAnActorGoesOffAndAnotherExplosiveDoesNot) {
    auto rocketItem = testsupport::MakeItem<cExplosiveItem>("BazookaRocket");
    auto grenadeItem = testsupport::MakeItem<cExplosiveItem>("Grenade");
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    for (const cExplosiveItem* item : {rocketItem.get(), grenadeItem.get()}) {
        cDynamicProp* prop = mWorld->MakeProp(item->GetName(), item);
        ASSERT_NE(prop, nullptr);
        cExplosive* explosive = prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
        ASSERT_NE(explosive, nullptr);
        tWeaponContact contact;
        contact.mPoint = player->GetPosition() + COORD3(0.0f, 1.0f, 0.0f);
        contact.mNormal = COORD3(1.0f, 0.0f, 0.0f);
        GetPlayerWeaponServices().OnPropTouchedActor(*prop, *player, contact);
        EXPECT_EQ(explosive->GetFuseState(),
                  item == rocketItem.get() ? cExplosive::FUSE_DETONATING : cExplosive::FUSE_IDLE)
            << item->GetName();
    }
}

TEST_F(WeaponAnswersTest, ASlicedZombiesSecondHalfIsTheTopOfThePlayersPoolAndTheCutKillsIt) {
    cHandlerServices& services = Handlers();
    cZombieManager& zombies = Zombies();
    for (int32_t player : {0, 1}) {
        ASSERT_NE(zombies.PeekPool(player), -1) << player;
        EXPECT_EQ(services.GetArbitrarySliceIndex(player), zombies.PeekPool(player)) << player;
        EXPECT_EQ(zombies.GetPoolOfZombie(services.GetArbitrarySliceIndex(player)), player) << player;
    }
    EXPECT_NE(services.GetArbitrarySliceIndex(0), services.GetArbitrarySliceIndex(1));
    // A player index outside the pools names no record.
    EXPECT_EQ(services.GetArbitrarySliceIndex(7), -1);

    cZombieInfo* victim = MakeZombie(COORD3(2.0f, 0.0f, 2.0f));
    ASSERT_NE(victim, nullptr);
    victim->SetHealth(50.0f);
    services.KillZombieByExplosion(nullptr, victim, nullptr, victim->GetPosition() + COORD3(0.0f, 1.0f, 0.0f),
                                   COORD3(0.0f, -1.0f, 0.0f), 15);
    EXPECT_FALSE(victim->mHealth > 0.0f) << "the cut kills the zombie";
}

TEST_F(WeaponAnswersTest, AnExplosivesEffectRadiusAndSoundKindComeFromItsItem) {
    auto item = testsupport::MakeItem<cExplosiveItem>("PropaneTank");
    item->mExplodeRadius = 6.0f;
    item->mExplosionAudioEffect = 1;
    item->mPropEffects[2].mOnCondition = 13;
    item->mPropEffects[2].mPyroEffect = 57;
    cDynamicProp* tank = mWorld->MakeProp("PropaneTank", item.get());
    ASSERT_NE(tank, nullptr);
    const cHandlerServices::tExplosiveInfo info = Handlers().GetExplosiveInfo(tank);
    EXPECT_EQ(info.mKind, 1);
    EXPECT_FLOAT_EQ(info.mRadius, 6.0f);
    EXPECT_EQ(info.mEffect, 57);
    // A prop that is no explosive has neither kind nor radius; without an entry of code 13, no effect.
    auto crate = testsupport::MakeItem<cPortableItem>("Crate");
    cDynamicProp* box = mWorld->MakeProp("Crate", crate.get());
    ASSERT_NE(box, nullptr);
    const cHandlerServices::tExplosiveInfo none = Handlers().GetExplosiveInfo(box);
    EXPECT_EQ(none.mKind, 0);
    EXPECT_EQ(none.mEffect, 0);
    EXPECT_EQ(none.mRadius, 0.0f);
}

TEST_F(WeaponAnswersTest, AHeldPropThrownOffLeavesTheHandOfItsThrower) {
    auto spearItem = testsupport::MakeItem<cPortableItem>("Spear");
    cDynamicProp* tip = mWorld->MakeProp("Spear", spearItem.get());
    ASSERT_NE(tip, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(tip);
    ASSERT_EQ(status.GetHeldObject(), tip);
    Handlers().ThrowPropFromActor(player, tip, -1.0f);
    EXPECT_EQ(status.GetHeldObject(), nullptr);
    EXPECT_EQ(tip->GetOwnerActor(), player) << "the holder threw it";
}

}  // namespace
