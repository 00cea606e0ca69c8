// What the game answers from the game scene's updating zombies: the zombie lure's list, the bulk actor
// world's built test and the AI manager's zombie density test for spawned props.
#include <gtest/gtest.h>

#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/gameservices/bulkactorworld.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class UpdatingZombieServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cZombieManager& zombies = Zombies();
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
        tZombiePoolConfig config;
        config.mTotal = 100;
        config.mPoolCount = cZombieManager::NUM_POOLS;
        config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
        ASSERT_TRUE(zombies.AllocateZombies(config));
    }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cZombieInfo* Add(float x, float z) {
        tZombieCreateRequest request;
        request.mPosition = COORD3(x, 0.0f, z);
        return Zombies().CreateZombie(request);
    }
    // The camera at the origin looking along +z: near zombies and those in view update.
    void Select() {
        cZombieManager::tSelectionInputs inputs;
        inputs.mFieldOfView = 90.0f;
        inputs.mAspect = 1.0f;
        Zombies().BuildZombieUpdateList(inputs);
    }
    gametest::cGameWorld mWorld;
};

TEST_F(UpdatingZombieServicesTest, TheLureAndTheBulkWorldSeeTheUpdatingList) {
    cGameZombieLureServices lure;
    cGameBulkActorWorld bulk;
    EXPECT_EQ(lure.GetNumUpdatingZombies(), 0);
    cZombieInfo* near = Add(1.0f, 2.0f);
    cZombieInfo* ahead = Add(0.0f, 40.0f);
    cZombieInfo* behind = Add(0.0f, -40.0f);
    Select();
    ASSERT_EQ(lure.GetNumUpdatingZombies(), 2);
    EXPECT_EQ(lure.GetUpdatingZombie(0), near);
    EXPECT_EQ(lure.GetUpdatingZombie(1), ahead);
    EXPECT_EQ(lure.GetUpdatingZombie(2), nullptr);
    EXPECT_EQ(lure.GetUpdatingZombie(-1), nullptr);
    EXPECT_TRUE(bulk.IsBuilt(near));
    EXPECT_TRUE(bulk.IsBuilt(ahead));
    EXPECT_FALSE(bulk.IsBuilt(behind)) << "out of view";
    EXPECT_FALSE(bulk.IsBuilt(nullptr));
    // Turned away, the one ahead stops updating.
    ahead->StorePosition(COORD3(0.0f, 0.0f, -60.0f));
    Select();
    EXPECT_EQ(lure.GetNumUpdatingZombies(), 1);
    EXPECT_FALSE(bulk.IsBuilt(ahead));
}

// The bulk actors read the scene's actors themselves: an NPC's character name from its definition,
// and a player not shown this frame is hidden from them.
TEST_F(UpdatingZombieServicesTest, TheBulkWorldNamesTheActorsCharacterAndSeesWhetherItIsHidden) {
    cGameBulkActorWorld bulk;
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    EXPECT_STREQ(bulk.GetCharacterName(npc), "");
    auto character = testsupport::MakeItem<cNPCItem>("cast_kc_shirt");
    npc->SetSpawnCharacter(character.get());
    EXPECT_STREQ(bulk.GetCharacterName(npc), "cast_kc_shirt");
    npc->SetSpawnCharacter(nullptr);
    EXPECT_STREQ(bulk.GetCharacterName(nullptr), "");
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetInactive(false);
    player->CaptureRenderState();
    EXPECT_FALSE(bulk.IsHidden(player));
    player->SetInactive(true);
    player->CaptureRenderState();
    EXPECT_TRUE(bulk.IsHidden(player));
    player->SetInactive(false);
    player->CaptureRenderState();
}

// An ordinary lure offers itself as a prop target to the updating zombies strictly inside its reach.
TEST_F(UpdatingZombieServicesTest, AnOrdinaryLureBecomesATargetOfTheUpdatingZombiesInReach) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    ClearSharedLureFlag();
    auto item = testsupport::MakeItem<cZombieLureItem>("BoomBox");
    item->mRadiusOfInfluence = 5.0f;
    cZombieInfo* near = Add(1.0f, 2.0f);
    cZombieInfo* far = Add(0.0f, 20.0f);
    Select();
    ASSERT_EQ(GetZombieLureServices().GetNumUpdatingZombies(), 2);
    cDynamicProp* prop = mWorld.MakeProp("BoomBox", item.get());
    ASSERT_NE(prop, nullptr);
    cZombieLure* lure = prop->GetExtension() != nullptr ? prop->GetExtension()->AsZombieLure() : nullptr;
    ASSERT_NE(lure, nullptr);
    auto targets = [prop](const cZombieInfo* zombie) {
        int32_t found = 0;
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        for (int32_t t = 0; info != nullptr && t < info->mNumTargets; ++t)
            if (info->mTargets[t].mKind == tZombieTarget::KIND_PROP && info->mTargets[t].mObject == prop) ++found;
        return found;
    };
    mWorld.Scene().SetElapsedSeconds(1.0f);
    lure->Update(0.1f);
    EXPECT_EQ(targets(near), 1);
    EXPECT_EQ(targets(far), 0) << "out of reach";
    EXPECT_FLOAT_EQ(near->GetUpdateInfo()->mLastLuredTime, 1.0f);
    EXPECT_FLOAT_EQ(far->GetUpdateInfo()->mLastLuredTime, 0.0f);
    // Two seconds on it is offered again, and the zombie keeps one entry for it.
    mWorld.Scene().SetElapsedSeconds(3.5f);
    ClearSharedLureFlag();
    lure->Update(0.1f);
    EXPECT_EQ(targets(near), 1);
    ClearSharedLureFlag();
    // The props go before the factory that built their lure.
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// A corpse attractor keeps its claiming zombie updating and feasting on it, and lets it go when the
// zombie leaves the feast.
TEST_F(UpdatingZombieServicesTest, ACorpseAttractorKeepsItsZombieFeastingUntilItLeaves) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    auto item = testsupport::MakeItem<cZombieLureItem>("Corpse");
    item->mIsCorpseAttractor = true;
    cZombieInfo* zombie = Add(1.0f, 2.0f);
    Select();
    cDynamicProp* prop = mWorld.MakeProp("Corpse", item.get());
    ASSERT_NE(prop, nullptr);
    cZombieLure* lure = prop->GetExtension() != nullptr ? prop->GetExtension()->AsZombieLure() : nullptr;
    ASSERT_NE(lure, nullptr);
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    lure->Update(0.1f);  // the first update sets the claims up
    ASSERT_TRUE(lure->Claim(zombie));
    lure->Update(0.1f);
    const tZombiePriorityCalcInfo* calc = zombie->GetPriorityCalcInfo();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->Has(tZombiePriorityCalcInfo::BURNING)) << "kept updating";
    EXPECT_EQ(zombie->GetDesiredState(), ZOMBIESTATE_FEASTING);
    EXPECT_EQ(lure->GetClaimingZombie(0), zombie);
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    bool targeted = false;
    for (int32_t t = 0; info != nullptr && t < info->mNumTargets; ++t)
        targeted |= info->mTargets[t].mKind == tZombieTarget::KIND_PROP && info->mTargets[t].mObject == prop;
    EXPECT_TRUE(targeted);
    // The zombie's feasting keeps on: the corpse attractor is a prop that can be eaten.
    EXPECT_TRUE(GetZombieStateServices().IsPropEdible(prop));
    // Sent to get up, the zombie is done with the prop and its claim ends.
    zombie->SetDesiredState(ZOMBIESTATE_GETUP, false);
    lure->Update(0.1f);
    EXPECT_EQ(lure->GetClaimingZombie(0), nullptr);
    EXPECT_EQ(lure->GetClaimState(0), cZombieLure::CLAIM_FREE);
    // Not set up, the prop lets go of its zombies' updating.
    ASSERT_TRUE(lure->Claim(zombie));
    lure->Update(0.1f);
    prop->mTransform->mFlag2 &= ~tPropFlags::FLAG2_READY;
    lure->Update(0.1f);
    EXPECT_FALSE(calc->Has(tZombiePriorityCalcInfo::BURNING));
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// A bounce picks and aims at the game scene's zombies by their own records: kind 5 is never hit, and
// distant crawlers, the low classes and kind 10 are aimed at low, the rest at a random head height.
TEST_F(UpdatingZombieServicesTest, ABounceAimsAtTheZombiesByTheirRecords) {
    cBouncableServices& services = GetBouncableServices();
    cZombieInfo* zombie = Add(0.0f, 0.0f);
    ASSERT_NE(zombie, nullptr);
    EXPECT_TRUE(services.IsHittable(*zombie));
    zombie->mKind = 5;
    EXPECT_FALSE(services.IsHittable(*zombie));
    zombie->mKind = 0;
    const COORD3 near(0.0f, 0.0f, 4.0f), far(0.0f, 0.0f, 6.0f);
    for (int32_t i = 0; i < 8; ++i) {
        const float standing = services.GetZombieAimHeight(*zombie, far);
        EXPECT_GE(standing, 1.2192148f);
        EXPECT_LT(standing, 1.3716166f);
    }
    zombie->mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
    const float crawling = services.GetZombieAimHeight(*zombie, near);
    EXPECT_GE(crawling, 1.066813f);
    EXPECT_LT(crawling, 1.3716166f);
    EXPECT_FLOAT_EQ(services.GetZombieAimHeight(*zombie, far), 0.7620093f) << "a distant crawler";
    zombie->mStatusFlags &= ~cZombieInfo::STATUS_CRAWLER;
    zombie->mKind = 10;
    EXPECT_FLOAT_EQ(services.GetZombieAimHeight(*zombie, near), 0.7620093f);
    zombie->mKind = 0;
    zombie->mDefinitionHash = cZombieInfo::LOW_HIT_CLASSES[0];
    EXPECT_FLOAT_EQ(services.GetZombieAimHeight(*zombie, near), 0.7620093f);
}

// A zombie holding a pushable answers the pushable query of its held prop's game object, which keeps
// it from attacking; any other held prop does not.
TEST_F(UpdatingZombieServicesTest, AZombieHoldingAPushableAnswersThePushableQuery) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    auto cartItem = testsupport::MakeItem<cPushableItem>("Cart");
    auto lureItem = testsupport::MakeItem<cZombieLureItem>("BoomBox");
    cDynamicProp* cart = mWorld.MakeProp("Cart", cartItem.get());
    cDynamicProp* lure = mWorld.MakeProp("BoomBox", lureItem.get());
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(lure, nullptr);
    ASSERT_NE(cart->GetExtension(), nullptr);
    ASSERT_NE(cart->GetExtension()->AsPushable(), nullptr);
    cZombieInfo* zombie = Add(1.0f, 2.0f);
    ASSERT_NE(zombie, nullptr);
    Select();
    ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
    cZombieHitServices& services = GetZombieHitServices();
    EXPECT_FALSE(services.HeldPropAnswersSlot29(*zombie));
    zombie->GetUpdateInfo()->mHeldProp = lure;
    EXPECT_FALSE(services.HeldPropAnswersSlot29(*zombie));
    zombie->GetUpdateInfo()->mHeldProp = cart;
    EXPECT_TRUE(services.HeldPropAnswersSlot29(*zombie));
    // A held prop in use (busy) keeps the zombie from being blocked or wandering after a grappler.
    EXPECT_FALSE(GetZombieStateServices().IsHeldPropInUse(*zombie));
    cart->mTransform->mFlag |= 0x4000000u;
    EXPECT_TRUE(GetZombieStateServices().IsHeldPropInUse(*zombie));
    cart->mTransform->mFlag &= ~0x4000000u;
    EXPECT_FALSE(GetZombieStateServices().IsPropEdible(lure)) << "an ordinary lure is no corpse";
    zombie->GetUpdateInfo()->mHeldProp = nullptr;
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// A dying zombie lets go of what it carries through the AI manager and the environment manager: all
// of its props, or on a slip only those not stuck in by kind 3 or 4; and the effect slots it owns stop.
TEST_F(UpdatingZombieServicesTest, AFallenZombieShedsItsPropsAndItsEffects) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    auto looseItem = testsupport::MakeItem<cPortableItem>("Plank");
    auto stuckItem = testsupport::MakeItem<cPortableItem>("Knife");
    stuckItem->mAttachPropToBoneType = 3;
    cDynamicProp* loose = mWorld.MakeProp("Plank", looseItem.get());
    cDynamicProp* stuck = mWorld.MakeProp("Knife", stuckItem.get());
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(stuck, nullptr);
    cZombieInfo* zombie = Add(1.0f, 2.0f);
    ASSERT_NE(zombie, nullptr);
    Select();
    ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
    ASSERT_TRUE(zombie->AttachProp(loose));
    ASSERT_TRUE(zombie->AttachProp(stuck));
    cZombieDownStateServices& services = GetZombieDownStateServices();
    services.ShedProps(zombie, false);
    EXPECT_FALSE(zombie->HasAttachedProp(loose));
    EXPECT_TRUE(zombie->HasAttachedProp(stuck)) << "kind 3 stays on a slip";
    services.ShedProps(zombie, true);
    EXPECT_EQ(zombie->GetAttachedPropCount(), 0);

    cEffectSpawner* effects = mWorld.Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    const int32_t slot = effects->SpawnTimed(1, EffectOwnerKeyOf(zombie), zombie, nullptr, nullptr, 0,
                                             COORD3(0.0f, 0.0f, 0.0f), true, 0, 0, nullptr, -1);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(effects->GetEffectSlotKey(slot), EffectOwnerKeyOf(zombie));
    services.ReleaseOwnedEffects(zombie);
    EXPECT_NE(effects->GetEffectSlotKey(slot), EffectOwnerKeyOf(zombie));
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// A zombie hears a noisy NPC from further off: the NPC's noise multiplier, while its switch is on,
// weighs into the hearing distance.
TEST_F(UpdatingZombieServicesTest, ANoisyNPCIsHeardFromFurtherOff) {
    cZombieInfo* zombie = Add(1.0f, 2.0f);
    ASSERT_NE(zombie, nullptr);
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    cNPCStatusInfo* status = npc->GetNPCStatusInfo();
    ASSERT_NE(status, nullptr);
    const tZombieTarget target(tZombieTarget::KIND_ACTOR, npc, 0.0f);
    EXPECT_FLOAT_EQ(GetZombieProbeWorld().GetNoiseFactor(npc), 1.0f);
    const float quiet = zombie->GetHearingDistanceSq(target);
    status->mNoiseMultiplierOn = true;
    status->mNoiseMultiplier = 3.0f;
    EXPECT_FLOAT_EQ(GetZombieProbeWorld().GetNoiseFactor(npc), 3.0f);
    EXPECT_GT(zombie->GetHearingDistanceSq(target), quiet);
    status->mNoiseMultiplierOn = false;
    EXPECT_FLOAT_EQ(zombie->GetHearingDistanceSq(target), quiet);
    status->mNoiseMultiplier = 1.0f;
}

// The density test counts each updating zombie once: near the first prop, or else near the second.
TEST_F(UpdatingZombieServicesTest, TheDensityTestCountsUpdatingZombiesNearEitherProp) {
    for (int32_t n = 0; n < 8; ++n) Add(0.5f * static_cast<float>(n), 5.0f);
    Add(0.0f, -50.0f);  // near the first prop but out of view: not updating
    Select();
    ASSERT_EQ(Zombies().GetUpdatingCount(), 8);
    struct tCase {
        COORD3 mFirst;
        float mFirstRadius;
        COORD3 mSecond;
        float mSecondRadius;
        int32_t mCount;
    };
    for (const tCase& each : {tCase{{0.0f, 0.0f, 5.0f}, 1.1f, {100.0f, 0.0f, 0.0f}, 1.0f, 3},
                              tCase{{0.0f, 0.0f, 5.0f}, 1.1f, {3.5f, 0.0f, 5.0f}, 0.6f, 5},
                              tCase{{0.0f, 0.0f, 5.0f}, 10.0f, {0.0f, 0.0f, 5.0f}, 10.0f, 8},
                              tCase{{0.0f, 0.0f, -50.0f}, 1.0f, {0.0f, 0.0f, -50.0f}, 1.0f, 0}}) {
        EXPECT_EQ(cAIManager::CountUpdatingZombiesNear(Zombies(), each.mFirst, each.mFirstRadius, each.mSecond,
                                                        each.mSecondRadius),
                  each.mCount);
    }
    // Without both props there is nothing to test.
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->CanSpawnPropForZombies(nullptr, nullptr));
}

}  // namespace
