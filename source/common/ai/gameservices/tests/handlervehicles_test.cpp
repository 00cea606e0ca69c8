// The handler services' game answers about vehicles and held props, in a started game scene with
// nothing faked: the seat events put an actor into the real vehicle and out again, and the queries
// read the props' own records.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class HandlerVehiclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = std::make_unique<gametest::cGameWorld>();
        mProps = std::make_unique<handlertest::cPropKeeper>(mWorld->Scene());
        mCar = testsupport::MakeItem<cVehicleItem>("Car");
        mCar->mSeats[0] = COORD3(0.4f, 1.0f, 0.0f);
        mCar->mSeats[1] = COORD3(-0.4f, 1.0f, -0.5f);
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        // Events name actors by their slot: the scene's own player travels.
        mDriver = mWorld->Scene().GetPlayer(0);
        ASSERT_NE(mDriver, nullptr);
    }
    void TearDown() override {
        mProps.reset();
        mWorld.reset();
    }
    cHandlerServices& Services() { return mWorld->Scene().GetAIManager()->GetHandlerServices(); }
    void Send(cBroadcastEvent& event) {
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        mWorld->Broadcasts().Broadcast(event, __FILE__, __LINE__);
    }
    void Seat(cDynamicProp* prop, int32_t seat) {
        cPlayerAttachmentToVehicleBroadcastEvent attach;
        attach.mActor = mDriver;
        attach.mProp = prop;
        attach.mSeatIndex = seat;
        Send(attach);
    }
    void EnterExit(cDynamicProp* prop, int32_t action, int32_t seat) {
        cPlayerEnterExitVehicleBroadcastEvent event;
        event.mActor = mDriver;
        event.mProp = prop;
        event.mAction = action;
        event.mSeatIndex = seat;
        Send(event);
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<handlertest::cPropKeeper> mProps;
    std::unique_ptr<cVehicleItem> mCar;
    std::unique_ptr<cPortableItem> mCrate;
    cPlayerActor* mDriver = nullptr;
};

TEST_F(HandlerVehiclesTest, TheGameAnswersTheScenesHandlers) {
    EXPECT_NE(dynamic_cast<cGameHandlerServices*>(&Services()), nullptr);
}

// Event 123 seats the actor in the real vehicle; event 2 takes the driver's seat and its input
// slot, and puts the actor beside the vehicle again, each with the controller's vehicle-use state.
TEST_F(HandlerVehiclesTest, TheSeatEventsPutAnActorIntoTheVehicleAndBesideItAgain) {
    cDynamicProp* prop = mProps->Make(mCar.get(), COORD3(3.0f, 0.0f, -2.0f), 1);
    ASSERT_NE(prop, nullptr);
    cVehicle& vehicle = mProps->Extend<cVehicle>(*prop);
    vehicle.SetNumSeats(2);
    ASSERT_EQ(Services().GetVehicle(prop), &vehicle);

    Seat(prop, 5);
    EXPECT_EQ(vehicle.CountOccupants(), 0) << "a seat the vehicle does not have";
    Seat(prop, 0);
    EXPECT_EQ(vehicle.GetDriver(), mDriver);
    EXPECT_EQ(mDriver->GetStatusInfo().mVehicle, &vehicle);
    EXPECT_TRUE(Services().HoldsVehicleOrObject(mDriver)) << "a seated player is busy";
    PutInAnimState(mDriver, 130);
    EXPECT_EQ(Services().GetAnimState(mDriver), 130);

    vehicle.mInputSlot = -1;
    EnterExit(prop, 0, 0);
    EXPECT_EQ(vehicle.mInputSlot, mDriver->mIndex) << "the driver's player slot drives it";
    EXPECT_EQ(mDriver->GetController().mVehicleState, 1);

    EnterExit(prop, 6, 0);
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    EXPECT_EQ(mDriver->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(mDriver->GetController().mVehicleState, 6);
    EXPECT_FALSE(Services().HoldsVehicleOrObject(mDriver));

    // A prop with no vehicle takes neither event.
    cDynamicProp* crate = mProps->Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), 2);
    ASSERT_NE(crate, nullptr);
    Seat(crate, 0);
    EnterExit(crate, 0, 0);
    EXPECT_EQ(mDriver->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(mDriver->GetController().mVehicleState, 6);
}

// Getting in asks for any seat (event 2, action 0 and seat -1): the vehicle gives one and every peer
// hears which; the get-in's end (action 2) seats the actor for the ride, once; the get-out's end
// (action 3) gives the seat back.
TEST_F(HandlerVehiclesTest, TheGetInsEndSeatsTheActorForTheRideAndTheGetOutsEndLetsItGo) {
    cDynamicProp* prop = mProps->Make(mCar.get(), COORD3(3.0f, 0.0f, -2.0f), 1);
    ASSERT_NE(prop, nullptr);
    cVehicle& vehicle = mProps->Extend<cVehicle>(*prop);
    vehicle.SetNumSeats(2);
    EnterExit(prop, 0, -1);
    ASSERT_TRUE(vehicle.IsSeated(mDriver));
    EXPECT_EQ(mDriver->GetStatusInfo().mVehicle, &vehicle);
    EXPECT_EQ(mDriver->GetController().mVehicleState, 1) << "getting in";
    EXPECT_EQ(mDriver->GetController().GetVehicle(), nullptr) << "not in its seat before the get-in ends";

    for (int32_t round = 0; round < 2; ++round) {
        EnterExit(prop, 2, vehicle.GetSeatOfActor(mDriver));
        EXPECT_EQ(mDriver->GetController().GetVehicle(), &vehicle) << round;
        EXPECT_EQ(mDriver->GetController().mVehicleState, cVehicle::VEHICLE_STATE_GETTING_IN) << round;
        EXPECT_EQ(vehicle.CountOccupants(), 1) << round;
    }
    // A passenger update for an actor with no seat takes the first free one.
    cPlayerActor* other = mWorld->Scene().GetPlayer(1);
    ASSERT_NE(other, nullptr);
    Services().VehiclePassengerUpdate(&vehicle, other);
    EXPECT_TRUE(vehicle.IsSeated(other));
    cPlayerActor* third = mWorld->Scene().GetPlayer(2);
    Services().VehiclePassengerUpdate(&vehicle, third);
    EXPECT_FALSE(vehicle.IsSeated(third)) << "no seat is left";
    EXPECT_EQ(third->GetController().GetVehicle(), nullptr);
    vehicle.RemovePassenger(other, true);

    // Getting out (action 1) lets the driving input rest and keeps the seat until the get-out ends.
    vehicle.mThrottle = 1.0f;
    vehicle.mSteerInput = 0.5f;
    EnterExit(prop, 1, vehicle.GetSeatOfActor(mDriver));
    EXPECT_EQ(vehicle.mThrottle, 0.0f);
    EXPECT_EQ(vehicle.mSteerInput, 0.0f);
    EXPECT_TRUE(vehicle.IsSeated(mDriver));
    EnterExit(prop, 3, vehicle.GetSeatOfActor(mDriver));
    EXPECT_FALSE(vehicle.IsSeated(mDriver));
    EXPECT_EQ(mDriver->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(mDriver->GetController().GetVehicle(), nullptr);
}

TEST_F(HandlerVehiclesTest, ASeatsPositionIsTheDefinitionsSeatWhereTheVehicleStands) {
    cDynamicProp* prop = mProps->Make(mCar.get(), COORD3(3.0f, 0.0f, -2.0f), 1);
    ASSERT_NE(prop, nullptr);
    cVehicle& vehicle = mProps->Extend<cVehicle>(*prop);
    vehicle.SetNumSeats(2);
    struct tCase {
        int32_t mSeat;
        bool mFound;
        COORD3 mPosition;
    };
    const tCase cases[] = {
        {0, true, COORD3(3.4f, 1.0f, -2.0f)},
        {1, true, COORD3(2.6f, 1.0f, -2.5f)},
        {2, false, COORD3(0.0f, 0.0f, 0.0f)},
        {-1, false, COORD3(0.0f, 0.0f, 0.0f)},
    };
    for (const tCase& c : cases) {
        COORD3 position(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(Services().GetSeatPosition(&vehicle, c.mSeat, &position), c.mFound) << "seat " << c.mSeat;
        EXPECT_NEAR(position.x, c.mPosition.x, 1e-5f) << "seat " << c.mSeat;
        EXPECT_NEAR(position.y, c.mPosition.y, 1e-5f) << "seat " << c.mSeat;
        EXPECT_NEAR(position.z, c.mPosition.z, 1e-5f) << "seat " << c.mSeat;
    }
    EXPECT_FALSE(Services().GetSeatPosition(nullptr, 0, nullptr));
}

// What the handlers ask of a prop comes from the prop: its holder, the actor of its parent link,
// its health, and whether it is a vehicle or a cart.
TEST_F(HandlerVehiclesTest, ThePropQueriesReadTheProps) {
    cDynamicProp* car = mProps->Make(mCar.get(), COORD3(0.0f, 0.0f, 0.0f), 1, 40.0f);
    cDynamicProp* cart = mProps->Make(mCrate.get(), COORD3(2.0f, 0.0f, 0.0f), 2);
    cDynamicProp* crate = mProps->Make(mCrate.get(), COORD3(4.0f, 0.0f, 0.0f), 3, 0.0f);
    ASSERT_TRUE(car && cart && crate);
    mProps->Extend<cVehicle>(*car);
    cPushable& pushable = mProps->Extend<cPushable>(*cart);
    pushable.mParentLink.mParent.SetActor(mDriver);

    cHandlerServices& services = Services();
    EXPECT_TRUE(services.IsVehicleOrCart(car));
    EXPECT_TRUE(services.IsVehicleOrCart(cart));
    EXPECT_FALSE(services.IsVehicleOrCart(crate));
    EXPECT_FALSE(services.IsVehicleOrCart(nullptr));
    EXPECT_EQ(services.GetParentLinkActor(cart), mDriver);
    EXPECT_EQ(services.GetParentLinkActor(car), nullptr);
    EXPECT_EQ(services.GetParentLinkActor(crate), nullptr) << "no game object, no link";
    EXPECT_EQ(services.GetPropHolder(crate), nullptr);

    EXPECT_FLOAT_EQ(services.GetPropHealth(car), 40.0f);
    services.SetPropHealth(crate, 25.0f);
    EXPECT_FLOAT_EQ(crate->mDurability, 25.0f);
    EXPECT_FLOAT_EQ(services.GetPropHealth(nullptr), 0.0f);
    pushable.mParentLink.Clear();
}

}  // namespace
