// The combo garage in a started game scene with nothing faked: a bike parks at the level's stand
// locator, a second bike removes the first through the removal event every machine handles, and the
// entering player stands at the garage's entry.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class ComboGarageServicesTest : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        StartScene();
        mBike = testsupport::MakeItem<cBikeItem>("Bike");
    }
    cComboGarageManager& Garage() { return *Scene().GetAIManager()->GetComboGarageManager(); }
    cDynamicProp* MakeBike() {
        tDynamicPropParams params;
        params.mItem = mBike.get();
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        return Environment().CreateDynamicProp(params);
    }

    std::unique_ptr<cBikeItem> mBike;
    int32_t mNextRaw = 1;
};

TEST_F(ComboGarageServicesTest, ABikeParksAtTheStandAndTheNextOneRemovesItAndTheEnteringPlayerStandsAtTheEntry) {
    cDynamicProp* first = MakeBike();
    cDynamicProp* second = MakeBike();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const COORD3 elsewhere(5.0f, 0.0f, 5.0f);
    first->SetPosition(elsewhere);
    cPlayerActor player(&Scene(), 0, 0);

    // Without the stand in the level the bike stays where it is.
    Garage().SetGarageVehicle(&player, first);
    EXPECT_EQ(Garage().GetVehicle(), first);
    EXPECT_EQ(first->mTransform->mPosition, elsewhere);

    cWorldLocator stand;
    stand.SetNameHash(cComboGarageManager::BIKESTAND_LOCATOR);
    const QUAT standRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
    ASSERT_TRUE(Environment().RegisterWorldLocator(&stand, COORD3(80.0f, 2.0f, -200.0f), standRotation));
    Garage().SetGarageVehicle(&player, first);
    EXPECT_EQ(first->mTransform->mPosition, cComboGarageManager::BIKE_POSITION);
    EXPECT_EQ(first->mTransform->mRotation, standRotation);

    const int32_t firstId = first->GetInstanceId();
    player.SetHeading(2.0f);
    Garage().EnterGarage(&player, second);
    EXPECT_EQ(Garage().GetVehicle(), second);
    EXPECT_EQ(second->mTransform->mPosition, cComboGarageManager::BIKE_POSITION);
    Scene().Update(1.0f / 30.0f);
    EXPECT_EQ(Environment().GetDynamicPropByInstanceId(firstId), nullptr) << "the bike before is removed";
    EXPECT_EQ(player.GetPosition(), cComboGarageManager::ENTRY_POSITION);
    EXPECT_FLOAT_EQ(player.GetHeading(), 0.0f);
    EXPECT_EQ(player.mSpawnPosition, cComboGarageManager::ENTRY_POSITION) << "the entry is the spawn record";
    EXPECT_TRUE(player.mPlaced[0] && player.mPlaced[1]);

    // The rider leaving the parked bike gives up its seat and the garage empties.
    cVehicle* vehicle = second->GetExtension() != nullptr ? second->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    ASSERT_TRUE(vehicle->AddPassenger(&player));
    ASSERT_TRUE(vehicle->IsSeated(&player));
    Garage().LeaveVehicle(&player, second);
    EXPECT_FALSE(vehicle->IsSeated(&player));
    EXPECT_EQ(Garage().GetVehicle(), nullptr);
}

// A spray can held at the parked bike repaints it: the build's first frame switches the bike's prop to
// the alternate texture of the can's variant (1 for a can without one), pending until the bike loads.
TEST_F(ComboGarageServicesTest, ASprayCanAtTheParkedBikeSwitchesItsTextureVariant) {
    cDynamicProp* bike = MakeBike();
    ASSERT_NE(bike, nullptr);
    auto canItem = testsupport::MakeItem<cPlayerWeaponItem>("Spraypaint");
    tDynamicPropParams params;
    params.mItem = canItem.get();
    params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
    cDynamicProp* can = Environment().CreateDynamicProp(params);
    ASSERT_NE(can, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->GetStatusInfo().mHoldSlots[0] = tPropHandle::Of(can);
    ASSERT_EQ(player->GetStatusInfo().GetHeldObject(), can);

    Garage().SetGarageVehicle(player, bike);
    Garage().ApplyHeldItem(player, bike);
    EXPECT_EQ(bike->mSpawnBits & 0x1u, 0u) << "nothing switches before the build starts";
    Garage().Update(1.0f / 30.0f);
    EXPECT_EQ(bike->mSpawnBits & 0x1u, 0x1u) << "the texture waits for the bike to load";
    EXPECT_EQ(bike->mTextureBits & 0x1Fu, 1u) << "a can without a variant paints variant 1";
    EXPECT_EQ(player->GetPosition(), cComboGarageManager::BUILD_POSITION) << "the build plays at its point";
    EXPECT_EQ(Garage().GetBuildRecord(0).mBuilding, 1);
    // The player's whole body walks to the build state, and the build waits for it to be over.
    EXPECT_EQ(player->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), cComboGarageManager::BUILD_ANIMATION_STATE);
    Garage().Update(1.0f / 30.0f);
    EXPECT_EQ(Garage().GetBuildRecord(0).mBuilding, 1);
    EXPECT_EQ(Garage().GetBuildRecord(0).mAnimationDone, 0);
    player->GetStatusInfo().mHoldSlots[0].Clear();
}

// The can's own sub type (its creation request's) chooses the paint.
TEST_F(ComboGarageServicesTest, TheCansSubTypeChoosesThePaint) {
    cDynamicProp* bike = MakeBike();
    auto canItem = testsupport::MakeItem<cPlayerWeaponItem>("Spraypaint");
    tDynamicPropParams params;
    params.mItem = canItem.get();
    params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
    cDynamicProp* can = Environment().CreateDynamicProp(params);
    ASSERT_NE(can, nullptr);
    can->mSubType = 3;
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->GetStatusInfo().mHoldSlots[0] = tPropHandle::Of(can);
    Garage().SetGarageVehicle(player, bike);
    Garage().ApplyHeldItem(player, bike);
    EXPECT_EQ(Garage().GetBuildRecord(0).mPaintVariant, 3);
    Garage().Update(1.0f / 30.0f);
    EXPECT_EQ(bike->mTextureBits & 0x1Fu, 3u);
    player->GetStatusInfo().mHoldSlots[0].Clear();
}

}  // namespace
