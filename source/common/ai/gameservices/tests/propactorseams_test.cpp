// What the props ask of the actors, zombies and players around them, answered by the game in a started
// game scene with nothing faked: each test makes the real objects and reads the effect on the prop.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/transmodel.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/appliance.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Puts props, players and appliances into a started scene, triggers one interaction in each test
// and reads the outcome from the prop's own state, such as its parent, throw kind or flag words.
// The tests share one crate definition, from which each makes the props it needs. Player behaviour
// is steered by putting a player into a numbered animation state before the call that depends on
// it.
class PropActorSeamsTest : public gametest::cStartedSceneTest {
protected:
    // The scene is started first, so the tests find a world with players and can make props at
    // once.
    void SetUp() override {
        StartScene();
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
    }
    // GetThrowState fills six references, of which only the kind is of interest; the other locals
    // just receive the rest. A prop that has been let go reports RELEASED_STATE.
    static int32_t ThrowKind(const cDynamicProp& prop) {
        int32_t kind = 0, b = 0;
        float a = 0.0f, c = 0.0f;
        bool flag = false;
        cGameActor* target = nullptr;
        prop.GetThrowState(kind, a, b, flag, c, target);
        return kind;
    }

    // The props' definition outlives them: the props go in TearDown.
    std::unique_ptr<cPortableItem> mCrate;
};

TEST_F(PropActorSeamsTest, AUsedUpPropStaysInTheHandsOfAnIdleHolderAndIsLetGoByABusyOne) {
    cPlayerActor* player = mWorld->ActivePlayer(0);
    const struct {
        int32_t mState;
        bool mReleased;
    } cases[] = {{37, false}, {298, true}};
    for (const auto& c : cases) {
        // Each row gets a fresh crate, so the expiry in the first row has no part in the second.
        cDynamicProp* prop = mWorld->MakeProp("Crate", mCrate.get());
        ASSERT_NE(prop, nullptr);
        auto* portable = static_cast<cPortableProp*>(prop->GetExtension());
        ASSERT_NE(portable, nullptr);
        // The holder is linked directly, without a pick-up. Link and animation state must both be
        // in place before Expire, whose outcome depends on them: 37 keeps the prop in hand, 298
        // releases it.
        portable->mParentLink.mParent.SetActor(player);
        PutInAnimState(player, c.mState);
        portable->Expire();
        EXPECT_EQ(ThrowKind(*prop) == cEnvironmentManager::RELEASED_STATE, c.mReleased) << c.mState;
    }
}

TEST_F(PropActorSeamsTest, TheTreadmillCountsAPlayerInARunningStateAsARunner) {
    cPlayerActor* player = mWorld->ActivePlayer(0);
    cApplianceServices& services = GetApplianceServices();
    const struct {
        int32_t mState;
        bool mRunning;
    } cases[] = {{298, true}, {37, false}};
    // The same player goes from running to not running, so the second row also shows that the
    // answer follows the current state and is not kept from the first.
    for (const auto& c : cases) {
        PutInAnimState(player, c.mState);
        EXPECT_EQ(services.IsRunning(*player), c.mRunning) << c.mState;
    }
}

// The treadmill's belt is the first animated entry of its model that moves: its rate becomes -1.5, and
// the prop's draw runs the instance's animation time on the belt's clock.
TEST_F(PropActorSeamsTest, TheTreadmillsBeltIsItsModelsFirstMovingEntryAndRunsOnTheBeltsClock) {
    // All three slots start at the same rate and count as animated entries, so only the UV mode
    // sets them apart. A search that took simply the first entry would end at slot 0 and not at
    // slot 2.
    tTextureSlot slots[3];
    const uint32_t kinds[3] = {0, 3, 1};  // the third slot scrolls
    for (int32_t i = 0; i < 3; ++i) {
        slots[i].mTextureState[modeldraw::SLOT_UV_MODE] = kinds[i];
        cModel::SetAnimatedEntryRate(slots[i], 0.25f);
    }
    tHWMaterial plain, belt;
    plain.mTextureSlots = slots;
    plain.mNumTextureSlots = 2;
    // The belt's material points into the same array, one slot past the two of the plain one, so
    // the model's entries run 0, 1, 2 over both materials.
    belt.mTextureSlots = slots + 2;
    belt.mNumTextureSlots = 1;
    tHWMaterial* table[2] = {&plain, &belt};
    cModel model(2, 1);
    model.SetMaterials(table, 2);
    cTransModel instance(&model, false);
    ASSERT_EQ(instance.GetNumAnimatedEntries(), 3);

    auto item = testsupport::MakeItem<cApplianceItem>("Treadmill");
    item->mPropType = cAppliance::TREADMILL_TYPE;
    cDynamicProp* prop = mWorld->MakeProp("Treadmill", item.get());
    ASSERT_NE(prop, nullptr);
    // A missing extension and an extension that is no appliance both give null, and the assert
    // below catches either.
    cAppliance* treadmill = prop->GetExtension() != nullptr ? prop->GetExtension()->AsAppliance() : nullptr;
    ASSERT_NE(treadmill, nullptr);
    prop->mModelInstance = &instance;
    // One short update is enough for the treadmill to find its belt and write the rate; the time
    // step plays no part in the checks that follow.
    treadmill->Update(0.01f);
    EXPECT_EQ(treadmill->mBeltEntry, &slots[2]);
    for (int32_t i = 0; i < 3; ++i) {
        // Slot 2 alone takes the belt's rate, while the others must still hold 0.25 in both
        // directions.
        const float rate = i == 2 ? cAppliance::BELT_RATE : 0.25f;
        // The state words hold the rates as float bits, so they are read back bit for bit; a
        // numeric conversion would give a meaningless value.
        EXPECT_FLOAT_EQ(std::bit_cast<float>(slots[i].mTextureState[modeldraw::SLOT_U_RATE]), rate) << i;
        EXPECT_FLOAT_EQ(std::bit_cast<float>(slots[i].mTextureState[modeldraw::SLOT_V_RATE]), rate) << i;
    }

    // At full speed the belt's phase grows by 1.5 a second of the pass's clock.
    prop->mTransform->mFlag |= tPropFlags::FLAG_INSTANCE_READY;
    prop->GetDynamicTransform()->mFlag2 |= tPropFlags::FLAG2_READY;
    treadmill->mBeltSpeed = cAppliance::FULL_SPEED;
    // Two seconds at full speed: 2.0 * 1.5 gives the 3.0 expected below.
    prop->RenderPasses(nullptr, ~0, 2.0f);
    EXPECT_FLOAT_EQ(instance.mUVAnimationTime, 3.0f);
    treadmill->mBeltSpeed = 0.0f;
    // The clock has moved on but the speed is 0, so the phase must hold at 3.0, neither advancing
    // nor returning to zero.
    prop->RenderPasses(nullptr, ~0, 5.0f);
    EXPECT_FLOAT_EQ(instance.mUVAnimationTime, 3.0f) << "a stopped belt stands";
    // The instance is a local of this test while the prop belongs to the world, so the pointer is
    // withdrawn before the instance is destroyed.
    prop->mModelInstance = nullptr;
}

TEST_F(PropActorSeamsTest, AFullyCreatedPropLetGoWithItsEffectsPlaysItsBreakSoundOnce) {
    // Bit 0x40 of the third flag word: the prop's break sound has played.
    constexpr uint32_t BREAK_SOUND_PLAYED = 0x40;
    // Only the first row plays the sound. Each other row changes one thing: a last argument of 1
    // to OnPropHit, or 0x7, which lacks the fourth creation bit.
    const struct {
        uint32_t mCreation;
        int32_t mFlagByte;
        bool mPlayed;
    } cases[] = {{0xFu, 0, true}, {0xFu, 1, false}, {0x7u, 0, false}};
    for (const auto& c : cases) {
        cDynamicProp* prop = mWorld->MakeProp("Crate", mCrate.get());
        ASSERT_NE(prop, nullptr);
        tDynamicPropTransform* record = prop->GetDynamicTransform();
        ASSERT_NE(record, nullptr);
        // Replaces the low four bits alone and leaves the prop's other flags as its creation set
        // them.
        record->mFlag2 = (record->mFlag2 & ~0xFu) | c.mCreation;
        // Cleared beforehand, so that a set bit afterwards can only come from the call below.
        record->mFlag3 &= ~BREAK_SOUND_PLAYED;
        Environment().OnPropHit(nullptr, prop, 1.0f, 0, c.mFlagByte);
        EXPECT_EQ((record->mFlag3 & BREAK_SOUND_PLAYED) != 0, c.mPlayed) << c.mCreation << " " << c.mFlagByte;
    }
}

TEST_F(PropActorSeamsTest, APlayerWhoLeavesLetsGoOfWhatHeHeldAndOthersKeepTheirs) {
    cPlayerActor* leaving = mWorld->ActivePlayer(1);
    cPlayerActor* staying = mWorld->ActivePlayer(2);
    cDynamicProp* his = mWorld->MakeProp("Crate", mCrate.get());
    cDynamicProp* theirs = mWorld->MakeProp("Crate", mCrate.get());
    ASSERT_NE(his, nullptr);
    ASSERT_NE(theirs, nullptr);
    his->GetExtension()->SetParent(leaving);
    theirs->GetExtension()->SetParent(staying);
    // Confirms the hold first; otherwise the null parent expected later could have been there from
    // the start.
    ASSERT_EQ(his->GetParentAsActor(), leaving);
    // Takes the player's index: 1 is the one leaving, so the prop held by player 2 must come
    // through the same call unchanged.
    ClearPlayerMarks(Environment(), 1);
    EXPECT_EQ(his->GetParentAsActor(), nullptr);
    EXPECT_EQ(theirs->GetParentAsActor(), staying);
}

TEST_F(PropActorSeamsTest, APropSwappedForItsAlternateStateLeavesItInTheHandsOfItsHolder) {
    cPlayerActor* player = mWorld->ActivePlayer(0);
    player->mRole = ROLE_PLAYER;  // as its spawn makes it
    cDynamicProp* whole = mWorld->MakeProp("Crate", mCrate.get());
    cDynamicProp* broken = mWorld->MakeProp("Crate", mCrate.get());
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(broken, nullptr);
    // The crate is taken through the AI manager and not by setting its parent, so the swap starts
    // from a hold the game itself set up.
    Scene().GetAIManager()->OnPlayerTookObject(player, whole);
    ASSERT_EQ(whole->GetParentAsActor(), player);
    // The link names the alternate, and it must be set before the switch, which answers with the
    // alternate's instance id.
    whole->SetLinked(broken);
    EXPECT_EQ(whole->SwitchToAlternateProp(), broken->GetInstanceId());
    EXPECT_EQ(broken->GetParentAsActor(), player) << "the holder took the alternate";
    EXPECT_NE(whole->GetParentAsActor(), player) << "and let go of the prop it replaced";
}

TEST_F(PropActorSeamsTest, AMeleeHitNoticeSkipsAPropThatIsDyingOrQueuedForDestruction) {
    cDynamicProp* prop = mWorld->MakeProp("Crate", mCrate.get());
    ASSERT_NE(prop, nullptr);
    cWeaponAttackWorld& world = WeaponAttackWorld();
    EXPECT_FALSE(world.IsBeingDestroyed(prop));
    prop->mLifeState = cPropsLifeHandler::LIFE_DYING;
    EXPECT_TRUE(world.IsBeingDestroyed(prop));
    // The life state is put back before the flag is set, so each condition is shown to be enough
    // by itself.
    prop->mLifeState = 0;
    prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_PENDING_DESTROY;
    EXPECT_TRUE(world.IsBeingDestroyed(prop));
    prop->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_PENDING_DESTROY;
    EXPECT_FALSE(world.HasBreakableParts(prop)) << "a dynamic prop is no zone instance";
}

}  // namespace
