// What the props' services ask about a player's hands and inventory, answered in a started game scene
// by the real inventory and attachment manager: free slots up to the capacity, hands that may take an
// item, a stowed current item brought back into the hands, and a held item stowed off the hold slots.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class HeldServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = std::make_unique<gametest::cGameWorld>();
        mProps = std::make_unique<handlertest::cPropKeeper>(mWorld->Scene());
        mInventory = mWorld->Scene().GetAIManager()->GetInventoryManager();
        ASSERT_NE(mInventory, nullptr);
        mInventory->Init();
        mInventory->OnLevelRestart();
        mPlayer = mWorld->Scene().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(mInventory->GetInventoryInfo(mPlayer), nullptr);
    }
    void TearDown() override {
        mProps.reset();
        mWorld.reset();
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<handlertest::cPropKeeper> mProps;
    std::unique_ptr<cPortableItem> mCrate = testsupport::MakeItem<cPortableItem>("Crate");
    std::unique_ptr<cRollableItem> mBall = testsupport::MakeItem<cRollableItem>("HamsterBall");
    cInventoryManager* mInventory = nullptr;
    cGameActor* mPlayer = nullptr;
};

TEST_F(HeldServicesTest, TheServicesAnswerThroughTheInventoryAndTheHoldSlots) {
    cDispenserServices& dispensers = GetDispenserServices();
    EXPECT_TRUE(dispensers.HasFreeSlot(mPlayer));
    EXPECT_TRUE(dispensers.CanTakeIntoHands(mPlayer)) << "empty hands";
    EXPECT_TRUE(GetTriggerVolumeServices().HoldsNothingOrPickable(mPlayer));

    // The current item in the hands, the rest stowed, up to the capacity.
    const int32_t capacity = mInventory->GetCapacity();
    cDynamicProp* first = nullptr;
    for (int32_t i = 0; i < capacity; ++i) {
        cDynamicProp* crate = mProps->Make(mCrate.get(), COORD3(1.0f, 0.0f, static_cast<float>(i)), 40 + i);
        ASSERT_NE(crate, nullptr);
        if (i == 0) first = crate;
        mInventory->AddPickedUpProp(mPlayer, crate);
    }
    EXPECT_FALSE(dispensers.HasFreeSlot(mPlayer)) << "full at " << capacity;
    cDynamicProp* current = mInventory->GetCurrentItem(mPlayer);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(first, nullptr);
    mPlayer->GetStatusInfo().SetHeldObjectByBone(current, current->mAttachBone);
    ASSERT_EQ(mPlayer->GetStatusInfo().GetHeldObject(), current);
    EXPECT_FALSE(GetDoorServices().HoldsPhysicalObject(mPlayer)) << "the crate has no body";

    // Stowed off the hold slots by the attachment manager, then back in the hands from the inventory.
    GetRollableServices().DetachHeldObject(*mPlayer);
    EXPECT_EQ(mPlayer->GetStatusInfo().GetHeldObject(), nullptr);
    EXPECT_NE(current->IsHidden(), 0);
    GetCannonServices().RefreshHeldItem(*mPlayer);
    EXPECT_EQ(mPlayer->GetStatusInfo().GetHeldObject(), current);
    EXPECT_EQ(current->IsHidden(), 0);

    // Dropping everything empties the record; each item dropped is released by the player.
    dispensers.DropAllItems(mPlayer);
    EXPECT_EQ(mInventory->GetInventoryInfo(mPlayer)->mCount, 0);
    EXPECT_TRUE(dispensers.HasFreeSlot(mPlayer));
    EXPECT_EQ(first->mThrowKind, cEnvironmentManager::RELEASED_STATE);
    EXPECT_EQ(current->mThrowKind, cEnvironmentManager::RELEASED_STATE);
    EXPECT_EQ(first->GetOwnerActor(), mPlayer);
}

// A money pick-up, a drop or break of a portable prop and a baseball throw all reach the release
// handling of the environment manager whose pool holds the prop, with what each caller gives.
TEST_F(HeldServicesTest, TheServicesHandPropsToTheirEnvironmentsReleaseHandling) {
    cGameGameObjectServices objects;
    cGameWeaponAttackWorld attacks;
    cDynamicProp* money = mProps->Make(mCrate.get(), COORD3(1.0f, 0.0f, 0.0f), 60);
    cDynamicProp* piece = mProps->Make(mCrate.get(), COORD3(2.0f, 0.0f, 0.0f), 61);
    cDynamicProp* ball = mProps->Make(mCrate.get(), COORD3(3.0f, 0.0f, 0.0f), 62);
    ASSERT_NE(money, nullptr);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(ball, nullptr);
    mWorld->Scene().GetAIManager()->GetHandlerServices().OnPropHit(mPlayer, money, 0.5f, 1, 0);
    objects.OnPropHit(*piece, 2.0f);
    attacks.OnPropHit(ball, mPlayer, 12.0f);
    const struct {
        cDynamicProp* mProp;
        float mSeconds;
        int32_t mFlags;
        cGameActor* mBy;
    } cases[] = {{money, 0.5f, 1, mPlayer}, {piece, 2.0f, 0, nullptr}, {ball, 12.0f, 0, mPlayer}};
    for (const auto& c : cases) {
        int32_t kind = 0, flags = -1;
        float length = 0.0f, left = 0.0f;
        bool flagByte = true;
        cGameActor* by = nullptr;
        c.mProp->GetThrowState(kind, length, flags, flagByte, left, by);
        EXPECT_EQ(kind, cEnvironmentManager::RELEASED_STATE) << c.mSeconds;
        EXPECT_FLOAT_EQ(left, c.mSeconds);
        EXPECT_EQ(flags, c.mFlags);
        EXPECT_FALSE(flagByte);
        EXPECT_EQ(by, c.mBy);
        EXPECT_EQ(c.mProp->GetOwnerActor(), c.mBy);
    }
    // None of them without a prop.
    objects.OnPropHit(*money, 1.0f);
    attacks.OnPropHit(nullptr, mPlayer, 1.0f);
    mWorld->Scene().GetAIManager()->GetHandlerServices().OnPropHit(mPlayer, nullptr, 1.0f, 0, 0);
}

// A prop in the player's hands is no use target for that player; the same prop lying free is. A
// player's let-go of a held prop, as a discard lets go before it destroys the prop, takes it out of the
// inventory.
TEST_F(HeldServicesTest, AHeldPropIsNoUseTargetAndOneLetGoLeavesTheInventory) {
    cDynamicProp* held = mProps->Make(mCrate.get(), COORD3(1.0f, 0.0f, 0.0f), 70);
    ASSERT_NE(held, nullptr);
    const COORD3 at = mPlayer->GetPosition();
    EXPECT_NE(held->GetUseScore(*mPlayer, at, COORD3(1.0f, 0.0f, 0.0f)), cDynamicProp::UNUSABLE_SCORE);
    mInventory->AddPickedUpProp(mPlayer, held);
    ASSERT_EQ(mInventory->GetCurrentItem(mPlayer), held);
    mPlayer->GetStatusInfo().SetHeldObjectByBone(held, held->mAttachBone);
    EXPECT_EQ(held->GetUseScore(*mPlayer, at, COORD3(1.0f, 0.0f, 0.0f)), cDynamicProp::UNUSABLE_SCORE);

    const int32_t before = mInventory->GetInventoryInfo(mPlayer)->mCount;
    GetPropReactionServices().LetGo(*mPlayer, *held);
    EXPECT_EQ(mInventory->GetInventoryInfo(mPlayer)->mCount, before - 1);
    EXPECT_EQ(mInventory->GetCurrentItem(mPlayer), nullptr);
}

// The ball a player rides is the rollable its status keeps attached; a prop that is no ball, or no
// attachment, is none.
TEST_F(HeldServicesTest, ThePlayersRiddenBallIsTheRollableItsStatusKeeps) {
    cDynamicProp* ball = mProps->Make(mBall.get(), COORD3(1.0f, 0.0f, 0.0f), 80);
    cDynamicProp* crate = mProps->Make(mCrate.get(), COORD3(2.0f, 0.0f, 0.0f), 81);
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(crate, nullptr);
    cRollable& rollable = mProps->Extend<cRollable>(*ball);
    cTriggerVolumeServices& volumes = GetTriggerVolumeServices();
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    EXPECT_EQ(volumes.GetRiddenRollable(mPlayer), nullptr);
    status.mAttachedRollable = tPropHandle::Of(crate);
    EXPECT_EQ(volumes.GetRiddenRollable(mPlayer), nullptr) << "a crate is no ball";
    status.mAttachedRollable = tPropHandle::Of(ball);
    EXPECT_EQ(volumes.GetRiddenRollable(mPlayer), &rollable);
    status.mAttachedRollable.Clear();
    EXPECT_EQ(volumes.GetRiddenRollable(nullptr), nullptr);
}

}  // namespace
