// The handler services' game answers about the combo garage, in a started game scene with nothing
// faked: its events take a vehicle in by the vehicle's own health, clear the vehicle's marker, load
// its alternate texture and hand it out; over two scenes a client's request reaches the host, whose
// answer parks the vehicle in both garages, and an answer a client sends is not the host's to take.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
// Masks the low five bits, so values 0 to 31 compare exactly and whatever mTextureBits holds above
// them is ignored.
constexpr uint32_t TEXTURE_INDEX_BITS = 0x1F;

// Fills in just the kind, the vehicle and the actor. Routing and mTextureSubType keep the event's
// defaults, so a caller that needs them sets them on the returned copy before sending.
cComboGarageInteractionBroadcastEvent GarageEvent(int32_t type, cDynamicProp* vehicle, cGameActor* actor = nullptr) {
    cComboGarageInteractionBroadcastEvent event;
    event.mType = type;
    event.mProp = vehicle;
    event.mActor = actor;
    return event;
}

cComboGarageManager& Garage(cScene& scene) { return *scene.GetAIManager()->GetComboGarageManager(); }

// One running story: each step relies on the garage state the step before it left, so the sends
// cannot be reordered freely.
TEST(HandlerComboGarage, TheGaragesEventsWorkOnTheRealVehicleAndGarage) {
    gametest::cGameWorld world;
    // Declared after the world, so it is destroyed before the scene it refers to.
    handlertest::cPropKeeper props(world.Scene());
    std::unique_ptr<cVehicleItem> bike = testsupport::MakeItem<cVehicleItem>("Bike");
    // Both props share one item and differ in place, id and health: 0 here, 30 for the next.
    cDynamicProp* wreck = props.Make(bike.get(), COORD3(0.0f, 0.0f, 0.0f), 1, 0.0f);
    cDynamicProp* vehicle = props.Make(bike.get(), COORD3(4.0f, 0.0f, 0.0f), 2, 30.0f);
    ASSERT_TRUE(wreck && vehicle);
    props.Extend<cVehicle>(*wreck);
    props.Extend<cVehicle>(*vehicle);
    cPlayerActor& player = *world.Scene().GetPlayer(0);
    cComboGarageManager& garage = Garage(world.Scene());
    // Takes the event by value, so setting the routing leaves the caller's event as it was.
    auto send = [&](cComboGarageInteractionBroadcastEvent event) {
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        world.Broadcasts().Broadcast(event, __FILE__, __LINE__);
    };

    // Sent while the garage is still empty, so the refusal cannot come from the place being
    // occupied.
    send(GarageEvent(1, wreck));
    EXPECT_EQ(garage.GetVehicle(), nullptr) << "a vehicle without health stays out";
    send(GarageEvent(1, vehicle));
    EXPECT_EQ(garage.GetVehicle(), vehicle);

    // Set by hand first; otherwise the check below would pass even if the event did nothing.
    vehicle->mStateBits |= cComboGarageManager::STATE_BIT_HELD_FOR_GARAGE;
    send(GarageEvent(2, vehicle));
    EXPECT_EQ(vehicle->mStateBits & cComboGarageManager::STATE_BIT_HELD_FOR_GARAGE, 0) << "its marker cleared";

    cComboGarageInteractionBroadcastEvent paint = GarageEvent(11, vehicle);
    paint.mTextureSubType = 3;
    send(paint);
    EXPECT_EQ(vehicle->mTextureBits & TEXTURE_INDEX_BITS, 3u) << "the alternate texture waits for the model";
    // The wreck was refused earlier, so the garage still holds the other vehicle. Subtype 5 would
    // show up in the wreck's low bits, which must stay 0.
    cComboGarageInteractionBroadcastEvent notParked = GarageEvent(11, wreck);
    notParked.mTextureSubType = 5;
    send(notParked);
    EXPECT_EQ(wreck->mTextureBits & TEXTURE_INDEX_BITS, 0u) << "only the garage's vehicle is painted";

    // Plants a pending request so that its removal can be seen; this kind of event needs the actor
    // and no vehicle.
    player.GetStatusInfo().mAnimRequest.mState = 137;
    send(GarageEvent(13, nullptr, &player));
    EXPECT_FALSE(player.GetStatusInfo().HasAnimRequest()) << "its pending animation dropped";

    // Comes last because the painting above needs the vehicle parked.
    send(GarageEvent(5, vehicle, &player));
    EXPECT_EQ(garage.GetVehicle(), nullptr) << "handed out to the player";
}

TEST(HandlerComboGarage, AClientsRequestParksTheVehicleInBothGaragesAndItsOwnAnswerIsRefused) {
    cTwoSceneSession session;
    std::unique_ptr<cVehicleItem> bike = testsupport::MakeItem<cVehicleItem>("Bike");
    // These arrays are indexed by machine, which relies on HOST and CLIENT being 0 and 1.
    std::unique_ptr<handlertest::cPropKeeper> props[2];
    cDynamicProp* vehicles[2] = {};
    cDynamicProp* others[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            props[machine] = std::make_unique<handlertest::cPropKeeper>(session.Scene(machine));
            // Both machines give this vehicle id 7 and the other one id 8, so each scene has its
            // own counterpart of the same vehicle.
            vehicles[machine] = props[machine]->Make(bike.get(), COORD3(4.0f, 0.0f, 0.0f), 7, 30.0f);
            others[machine] = props[machine]->Make(bike.get(), COORD3(8.0f, 0.0f, 0.0f), 8, 30.0f);
        });
        // Checked outside the lambda, because a failed ASSERT inside it would leave only the
        // lambda and the lines below would dereference null.
        ASSERT_TRUE(vehicles[machine] && others[machine]);
        props[machine]->Extend<cVehicle>(*vehicles[machine]);
        props[machine]->Extend<cVehicle>(*others[machine]);
    }

    // Names the client's copy of vehicle 7, yet the host must end up with its own copy parked.
    cComboGarageInteractionBroadcastEvent request = GarageEvent(1, vehicles[CLIENT]);
    session.Send(CLIENT, request);
    EXPECT_EQ(Garage(session.Scene(CLIENT)).GetVehicle(), nullptr) << "the host decides";
    // A single pump covers the round trip: the request to the host and the answer back.
    session.Pump();
    EXPECT_EQ(Garage(session.Scene(HOST)).GetVehicle(), vehicles[HOST]);
    EXPECT_EQ(Garage(session.Scene(CLIENT)).GetVehicle(), vehicles[CLIENT]) << "the host's answer parks it";

    cComboGarageInteractionBroadcastEvent paint = GarageEvent(11, vehicles[CLIENT]);
    paint.mTextureSubType = 2;
    session.Send(CLIENT, paint);
    session.Pump();
    for (int32_t machine : {HOST, CLIENT})
        EXPECT_EQ(vehicles[machine]->mTextureBits & TEXTURE_INDEX_BITS, 2u) << "machine " << machine;

    // An answer is the host's to give: the host does not take one from its client.
    cComboGarageInteractionBroadcastEvent answer = GarageEvent(2, others[CLIENT]);
    // Carries vehicle 8, which was never parked, so it differs from the vehicle 7 the host's
    // garage must keep.
    session.Send(CLIENT, answer);
    session.Pump();
    EXPECT_EQ(Garage(session.Scene(HOST)).GetVehicle(), vehicles[HOST]);

    // Each keeper is released under its own machine while the session still exists; leaving it to
    // the end of the scope would run outside As.
    for (int32_t machine : {HOST, CLIENT}) session.As(machine, [&] { props[machine].reset(); });
}

}  // namespace
