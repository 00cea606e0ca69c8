// The combo garage in a started game scene with nothing faked: a bike parks at the level's stand
// locator, a second bike removes the first through the removal event every machine handles, and the
// entering player stands at the garage's entry.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class ComboGarageServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mBike = testsupport::MakeItem<cBikeItem>("Bike");
    }
    void TearDown() override {
        Environment().DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager& Environment() { return *Scene().GetAIManager()->GetEnvironmentManager(); }
    cComboGarageManager& Garage() { return *Scene().GetAIManager()->GetComboGarageManager(); }
    cDynamicProp* MakeBike() {
        tDynamicPropParams params;
        params.mItem = mBike.get();
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        return Environment().CreateDynamicProp(params);
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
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
}

}  // namespace
