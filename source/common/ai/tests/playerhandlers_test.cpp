// The handlers of vehicles, pick-ups, carts, combo stations, health, item cycling, money and voice
// lines between the two machines of a session, their request-and-answer exchanges included.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"

namespace {

using namespace handlertest;

// Sends broadcast events between two machines held in one process, HOST and CLIENT, and checks
// what each one's handlers did with them. A test makes the same prop on both, fills an event with
// the sender's own actor and prop pointers, sends it, pumps the session, then reads the recorded
// service calls (mServices) and notifications (mAI). Send already runs the sender's own handler in
// the normal mode, and only the pump brings the event to the peer, so checks placed between the
// two see one side alone. Player index 0 is the host's player and 1 the joining one on both
// machines. The ComboStationsOnTwoMachines fixture replaces the recording services with real ones,
// so its tests read the stations themselves.
class PlayerHandlers : public cHandlerWorld {};

TEST_F(PlayerHandlers, GettingIntoAnySeatSendsTheSeatTheVehicleAssignedAndAPeersBadSeatIsDropped) {
    cDynamicProp* bike[2] = {};
    CreateEverywhere("Bike", bike);
    // The services keep only the addresses of these locals, so they have to stay alive through
    // every pump of the test.
    cVehicle vehicles[2] = {cVehicle(bike[HOST]), cVehicle(bike[CLIENT])};
    for (int32_t machine : {HOST, CLIENT}) {
        vehicles[machine].SetNumSeats(2);
        mServices[machine].mVehicles[bike[machine]] = &vehicles[machine];
    }
    cGameActor* player = Player(HOST, 0);
    cPlayerEnterExitVehicleBroadcastEvent enter;
    enter.mActor = player;
    enter.mProp = bike[HOST];
    enter.mAction = 0;
    // An index of -1 names no seat and leaves the choice to the vehicle. Both of its two seats are
    // empty, so the event that goes out carries seat 0, and the client seats its own copy of the
    // actor there without choosing again.
    enter.mSeatIndex = -1;
    SendAndPump(HOST, enter, BROADCAST_LOCAL_ONLY);
    // The assigned seat went out in Normal mode: the host handled it and so did the client.
    EXPECT_EQ(mSession.SentBy(HOST), 1);
    EXPECT_EQ(vehicles[HOST].GetSeatOfActor(player), 0);
    EXPECT_EQ(vehicles[CLIENT].GetSeatOfActor(Player(CLIENT, 0)), 0) << "the client seats it too";
    EXPECT_EQ(mAI[CLIENT]->Count("OnActorEnteredVehicle"), 1) << "remote on the client";
    EXPECT_EQ(mServices[HOST].mAnimation, 137);

    cPlayerEnterExitVehicleBroadcastEvent bad = enter;
    // Two seats give the valid indexes 0 and 1, so 2 is the first one past the end. The actor is
    // the other player, who sits nowhere yet, which leaves the seat index as the only thing wrong
    // with the event.
    bad.mSeatIndex = 2;
    bad.mActor = Player(HOST, 1);
    // Comparing the number of calls before and after shows that the dropped event reached no
    // service at all, which is stricter than checking that nobody was seated.
    const size_t calls = mServices[CLIENT].mCalls.size();
    SendAndPump(HOST, bad, BROADCAST_NET_ONLY);
    EXPECT_FALSE(vehicles[CLIENT].IsSeated(Player(CLIENT, 1)));
    EXPECT_EQ(mServices[CLIENT].mCalls.size(), calls);
}

// The event goes out net-only, so the host's own handler does not run and only the client needs a
// vehicle.
TEST_F(PlayerHandlers, AnEjectedRemoteActorGetsTheEjectionFilterAndNoAnimation) {
    cDynamicProp* bike[2] = {};
    CreateEverywhere("Bike", bike);
    cVehicle vehicle(bike[CLIENT]);
    vehicle.SetNumSeats(2);
    vehicle.SetPassengerSeat(Player(CLIENT, 0), 1);
    mServices[CLIENT].mVehicles[bike[CLIENT]] = &vehicle;
    // Being seated is recorded twice, in the vehicle's seat and in the actor's own status. Both
    // are set up here because the ejection has to clear both; a pointer left in the status would
    // keep the actor tied to a vehicle that no longer holds it.
    Player(CLIENT, 0)->GetStatusInfo().mVehicle = &vehicle;
    cPlayerEnterExitVehicleBroadcastEvent eject;
    eject.mActor = Player(HOST, 0);
    eject.mProp = bike[HOST];
    eject.mAction = 4;
    SendAndPump(HOST, eject, BROADCAST_NET_ONLY);
    EXPECT_FALSE(vehicle.IsSeated(Player(CLIENT, 0)));
    EXPECT_TRUE(vehicle.WasLastEjected());
    EXPECT_EQ(Player(CLIENT, 0)->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(mServices[CLIENT].mAnimation, 891);
    EXPECT_EQ(mServices[CLIENT].mProxyFilters, std::vector<uint32_t>{0x0131F9DBu});

    // Getting in at a seat position puts the proxy on the seated filter and the actor at the seat.
    cPlayerEnterExitVehicleBroadcastEvent enter = eject;
    // Actor and prop are carried over from the ejection. Seat 1 is the one the ejection has just
    // emptied, so finding the actor there again also shows that the seat was really freed.
    enter.mAction = 5;
    enter.mSeatIndex = 1;
    enter.mSeatPosition = COORD3(2.0f, 0.0f, 1.0f);
    SendAndPump(HOST, enter, BROADCAST_NET_ONLY);
    EXPECT_EQ(vehicle.GetSeatOfActor(Player(CLIENT, 0)), 1) << "a client seats the actor itself";
    // The filter of the ejection is still the first entry of the list, so only the last one
    // belongs to this entry.
    EXPECT_EQ(mServices[CLIENT].mProxyFilters.back(), 0x01287FBEu);
    EXPECT_EQ(mServices[CLIENT].mPlacedAt, COORD3(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(mAI[CLIENT]->Count("OnActorEnteredVehicle"), 1);
}

// Both players take the cart before either machine has heard of the other. When the claims cross,
// each machine compares the slots on its own: the host holds it for slot 0, hears slot 1 and keeps
// it; the client holds it for slot 1, hears slot 0 and hands it over. The two end up agreeing
// without a further message to settle it.
TEST_F(PlayerHandlers, TwoPlayersTakingOneCartAtOnceLeaveItWithTheLowerSlot) {
    cDynamicProp* cart[2] = {};
    CreateEverywhere("Cart", cart);
    for (int32_t machine : {HOST, CLIENT}) mServices[machine].mExtensions[cart[machine]] = ePropExtension::PUSHABLE;
    cAttachPropToPlayerBroadcastEvent hostTakes(20), clientTakes(20);
    hostTakes.mActor = Player(HOST, 0);
    hostTakes.mProp = cart[HOST];
    hostTakes.mAttachType = 0;
    clientTakes.mActor = Player(CLIENT, 1);
    clientTakes.mProp = cart[CLIENT];
    clientTakes.mAttachType = 0;
    // Both sends must come before the one pump. With a pump in between, the second player would
    // reach for a cart already known to be taken, and the claims would not cross.
    mSession.Send(HOST, hostTakes);
    mSession.Send(CLIENT, clientTakes);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT})
        EXPECT_EQ(mServices[machine].mPushableUsers[cart[machine]], Player(machine, 0)) << machine;
    // The client's own player was told to let go.
    const auto* detached = mAI[CLIENT]->Find("OnPushableDetached");
    ASSERT_NE(detached, nullptr);
    // Notes keep their arguments as plain words, so a pointer has to be turned into one before it
    // can be compared.
    EXPECT_EQ(detached->mArguments[0], reinterpret_cast<uintptr_t>(Player(CLIENT, 1)));
}

// A held prop changes hands only when the taker's slot is strictly below the holder's. Slot 0
// takes from slot 1, while slot 1 against slot 0 and slot 0 against itself are both refused.
TEST_F(PlayerHandlers, APickUpFromAHigherSlotIsTakenAfterTheHolderLetsGoAndNotTheOtherWayRound) {
    cDynamicProp* bat[2] = {};
    CreateEverywhere("Bat", bat);
    mServices[HOST].mHolders[bat[HOST]] = Player(HOST, 1);
    cPlayerAttachToObjectDataBroadcastEvent take;
    take.Set(Player(HOST, 0), bat[HOST], 0, true);
    SendAndPump(HOST, take, BROADCAST_LOCAL_ONLY);
    // The order matters as well as the content: the old holder is released before the new one is
    // told of the object, so the two never count as holding it together.
    EXPECT_EQ(mAI[HOST]->Names(), (std::vector<std::string>{"NotifyPropReleased", "OnPlayerTookObject"}));
    EXPECT_EQ(mAI[HOST]->mNotes[0].mArguments[0], reinterpret_cast<uintptr_t>(Player(HOST, 1))) << "the holder let go";

    mAI[HOST]->mNotes.clear();
    // The holder is written by hand, so this half does not depend on what the first take left in
    // the services.
    mServices[HOST].mHolders[bat[HOST]] = Player(HOST, 0);
    take.Set(Player(HOST, 1), bat[HOST], 0, true);
    SendAndPump(HOST, take, BROADCAST_LOCAL_ONLY);
    EXPECT_TRUE(mAI[HOST]->mNotes.empty()) << "a higher slot is refused";
    take.Set(Player(HOST, 0), bat[HOST], 0, true);
    SendAndPump(HOST, take, BROADCAST_LOCAL_ONLY);
    EXPECT_TRUE(mAI[HOST]->mNotes.empty()) << "so is the holder itself";
}

// The host decides who gets a station, and each machine keeps its own state for it: 0 is free, 2
// is in use by that machine's own player, and 3, on the host, is reserved for the other machine's
// player. A request from the client therefore travels to the host and comes back as a grant or a
// refusal, and the client's state stays 0 until then.
TEST_F(PlayerHandlers, AComboStationRequestWhileThePeerUsesItIsRefusedAndTheRequesterClearsItsMarks) {
    cDynamicProp* station[2] = {};
    CreateEverywhere("Workbench", station);
    for (int32_t machine : {HOST, CLIENT})
        mServices[machine].mExtensions[station[machine]] = ePropExtension::COMBO_STATION;
    mServices[HOST].mStationStates[station[HOST]] = 2;  // the host's player is at it
    cCreateCombinationPropBroadcastEvent request;
    request.SetKind2(Player(CLIENT, 1), station[CLIENT]);
    mSession.Send(CLIENT, request);
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 0) << "the client waits for the host";
    // The mark is set between send and pump, while the request is still under way. Without it the
    // refusal would have nothing to clear and the check below would pass for the wrong reason.
    mServices[CLIENT].mStationMarks[Player(CLIENT, 1)] = true;
    mSession.Pump();
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 0);
    EXPECT_FALSE(mServices[CLIENT].mStationMarks[Player(CLIENT, 1)]);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 2);

    // A free station is reserved for the requester and granted.
    mServices[HOST].mStationStates[station[HOST]] = 0;
    // The same request can be sent again because the refusal left the client's copy free and
    // unmarked. This time the host goes from 0 to 3 and its answer takes the client from 0 to 2.
    mSession.Send(CLIENT, request);
    mSession.Pump();
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 3);
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 2);
    EXPECT_TRUE(mServices[CLIENT].mStationMarks[Player(CLIENT, 1)]);

    // The host's own player is granted at once.
    mServices[HOST].mStationStates[station[HOST]] = 0;
    request.SetKind2(Player(HOST, 0), station[HOST]);
    mSession.Send(HOST, request);
    // Checked before the pump: the host is the one who decides, so its own player needs no round
    // trip.
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 2);
    EXPECT_TRUE(mServices[HOST].mStationMarks[Player(HOST, 0)]);
    mSession.Pump();
    // This 2 is still the one from the client's earlier grant. Hearing the host's request leaves
    // the client's copy as it was.
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 2) << "the client does not answer";
}

// A grant counts only when it comes from the host. The test sets no station extension on either
// machine, and the host's grant below still takes effect, so the different outcome of the first
// one comes from its sender.
TEST_F(PlayerHandlers, AComboStationGrantFromTheClientIsDropped) {
    cDynamicProp* station[2] = {};
    CreateEverywhere("Workbench", station);
    cCreateCombinationPropBroadcastEvent grant;
    grant.SetKind3(Player(CLIENT, 0), station[CLIENT], true);
    mSession.Send(CLIENT, grant);
    mSession.Pump();
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 0);
    EXPECT_FALSE(mServices[HOST].mStationMarks[Player(HOST, 0)]);

    // The host names the joining player by its own pointer, Player(HOST, 1), and the client's
    // handler sees Player(CLIENT, 1), which is where the mark turns up.
    grant.SetKind3(Player(HOST, 1), station[HOST], true);
    mSession.Send(HOST, grant);
    mSession.Pump();
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 2);
    EXPECT_TRUE(mServices[CLIENT].mStationMarks[Player(CLIENT, 1)]);
}

// The station keeps whom its reservation is held for: a release frees it only for that player and only
// from that player's own machine, the host's player (local index 0) and the joining player (local
// index 1) alike.
TEST_F(PlayerHandlers, AComboStationReleaseFreesOnlyTheReservationItsSenderHolds) {
    cDynamicProp* station[2] = {};
    CreateEverywhere("Workbench", station);
    for (int32_t machine : {HOST, CLIENT})
        mServices[machine].mExtensions[station[machine]] = ePropExtension::COMBO_STATION;
    cCreateCombinationPropBroadcastEvent request;
    request.SetKind2(Player(HOST, 0), station[HOST]);
    SendAndPump(HOST, request, BROADCAST_LOCAL_ONLY);
    ASSERT_EQ(mServices[HOST].mStationStates[station[HOST]], 2);
    EXPECT_EQ(mServices[HOST].GetStationOwner(station[HOST]), Player(HOST, 0));

    cCreateCombinationPropBroadcastEvent release;
    release.SetActors(Player(CLIENT, 1), station[CLIENT]);
    SendAndPump(CLIENT, release, BROADCAST_NET_ONLY);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 2) << "the joining player holds none";
    // The right player from the wrong machine: the host's player does hold the station, but the
    // release comes from the client. Checking only the named player would let it through.
    release.SetActors(Player(CLIENT, 0), station[CLIENT]);
    SendAndPump(CLIENT, release, BROADCAST_NET_ONLY);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 2) << "another machine names the holder";
    release.SetActors(Player(HOST, 0), station[HOST]);
    SendAndPump(HOST, release, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 0) << "the host's player lets its own go";
    EXPECT_EQ(mServices[HOST].GetStationOwner(station[HOST]), nullptr);

    // The joining player asks (its logic marked its own copy) and the host holds the station for it.
    mServices[CLIENT].SetStationState(station[CLIENT], 1);
    mServices[CLIENT].SetStationOwner(station[CLIENT], Player(CLIENT, 1));
    request.SetKind2(Player(CLIENT, 1), station[CLIENT]);
    // One call is enough for the whole exchange, since the pump also delivers the answer that the
    // host sends while it handles the request.
    SendAndPump(CLIENT, request);
    ASSERT_EQ(mServices[HOST].mStationStates[station[HOST]], 3);
    EXPECT_EQ(mServices[HOST].GetStationOwner(station[HOST]), Player(HOST, 1));
    ASSERT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 2);
    EXPECT_EQ(mServices[CLIENT].GetStationOwner(station[CLIENT]), Player(CLIENT, 1));
    // Now the sender is the host itself, which decides on requests but still holds no reservation
    // here. Neither copy may change: 3 and 2 stay until slot 1 releases the station from its own
    // machine.
    release.SetActors(Player(HOST, 0), station[HOST]);
    SendAndPump(HOST, release);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 3) << "the host's player cannot free it";
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 2);
    release.SetActors(Player(CLIENT, 1), station[CLIENT]);
    SendAndPump(CLIENT, release);
    EXPECT_EQ(mServices[HOST].mStationStates[station[HOST]], 0);
    EXPECT_EQ(mServices[CLIENT].mStationStates[station[CLIENT]], 0);
}

TEST_F(PlayerHandlers, AComboStationSlotThePeerMadeUpIsDropped) {
    cDynamicProp* station[2] = {};
    cDynamicProp* item[2] = {};
    CreateEverywhere("Workbench", station);
    CreateEverywhere("Nail", item);
    // Only the client gets the extension, because both events below are sent net-only and the host
    // never handles them.
    mServices[CLIENT].mExtensions[station[CLIENT]] = ePropExtension::COMBO_STATION;
    cPlayerInteractWithComboStationBroadcastEvent put;
    put.mAction = 0;
    put.mActor = Player(HOST, 0);
    put.mStation = station[HOST];
    put.mItem = item[HOST];
    // The slots this station takes run from 0 to 2, so 3 is the first index outside and 2 the last
    // one inside. The index comes off the wire and has to be checked before it is used to place
    // anything.
    put.mSlotInComboStation = 3;
    SendAndPump(HOST, put, BROADCAST_NET_ONLY);
    EXPECT_EQ(mServices[CLIENT].Count("PlaceInStation"), 0);
    put.mSlotInComboStation = 2;
    SendAndPump(HOST, put, BROADCAST_NET_ONLY);
    EXPECT_EQ(mServices[CLIENT].Count("PlaceInStation"), 1);
    // Placing an item also takes it out of the player's hands. The count covers both sends, so a
    // single release shows that the refused one did not make the player drop the item.
    EXPECT_EQ(mAI[CLIENT]->Count("NotifyPropReleased"), 1);
}

// The blender's animation as the model would run it: near its end.
class cMixingServices : public cComboStationServices {
public:
    // The end of a mix is judged by these times and not by the step given to Update, which is why
    // the tests can pass 0.0f and still see it finish: 1.9 of 2.0 has been played.
    bool GetAnimationTimes(const cDynamicProp&, float* time, float* length) override {
        *time = 1.9f;
        *length = 2.0f;
        return true;
    }
};

// Real stations on both machines, under one instance id each, as the level makes them.
class ComboStationsOnTwoMachines : public PlayerHandlers {
protected:
    void SetUp() override {
        PlayerHandlers::SetUp();
        // The factory is shared by the whole process. It is created only when there is none yet,
        // and mOwnFactory remembers this so that TearDown does not destroy one that belongs to
        // somebody else.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        // From here on the handlers act on the real stations, so mServices records nothing of use
        // in these tests.
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(&mReal[machine]);
        mStove.mPropType = cComboStation::TYPE_STOVE;
        mBlender.mPropType = cComboStation::TYPE_BLENDER;
        Name(mStove, "Stove");
        Name(mBlender, "Blender");
        Name(mPan, "Pan");
        Name(mPanHeat, "Pan_heat");
        Name(mJuice, "Sweet");
    }
    void TearDown() override {
        // This comes first because a test may have registered a cMixingServices that lived on its
        // own stack and is gone by the time TearDown runs. Destroying the stations below must not
        // reach it.
        SetComboStationServices(nullptr);
        for (int32_t machine : {HOST, CLIENT}) {
            for (cDynamicProp* prop : mMade[machine])
                mSession.As(machine, [&] { Environment(machine).DestroyProp(prop->GetSlot()); });
            // mReal belongs to this fixture and is destroyed before the base class is, so the AI
            // managers must stop pointing at it before the base tears them down.
            mAI[machine]->SetHandlerServices(&mServices[machine]);
        }
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        PlayerHandlers::TearDown();
    }
    template <typename T>
    static void Name(T& item, const char* name) {
        // The length leaves out the terminating zero. Name and hash are set together, as a lookup
        // by hash would otherwise miss the item.
        item.SetName(name, static_cast<int32_t>(std::strlen(name)));
        item.SetNameHash(HashName(name));
    }
    void Make(const cBaseItem& item, cDynamicProp* (&props)[2]) {
        // The id is read once, before the loop, so both machines are asked for the same one even
        // if the host's allocation moves its counter on. The shared id lets an event sent with one
        // machine's pointer find its counterpart on the other.
        const int32_t raw = Environment(HOST).PeekNextInstanceId(0);
        for (int32_t machine : {HOST, CLIENT}) {
            mSession.As(machine, [&] {
                tDynamicPropParams params;
                params.mName = item.GetName();
                // The prop is given the address of the item, not a copy made here. The items are
                // members of the fixture and outlive the props, which TearDown destroys.
                params.mItem = &item;
                params.mInstanceId = Environment(machine).AllocateInstanceId(0, raw);
                props[machine] = Environment(machine).CreateDynamicProp(params);
            });
            ASSERT_NE(props[machine], nullptr);
            props[machine]->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
            mMade[machine].push_back(props[machine]);
        }
    }
    // Yields null for a prop without an extension. The tests assert on the result once before they
    // call through it.
    static cComboStation* StationOf(cDynamicProp* prop) {
        return prop->GetExtension() != nullptr ? prop->GetExtension()->AsComboStation() : nullptr;
    }

    bool mOwnFactory = false;
    cHandlerServices mReal[2];
    cComboStationItem mStove, mBlender;
    cPhysicsItem mPan, mPanHeat, mJuice;
    std::vector<cDynamicProp*> mMade[2];
};

// Heating runs on both machines, but only the host announces its end. The pan's link names what it
// turns into, so it has to be set before the pan is placed and the timer runs.
TEST_F(ComboStationsOnTwoMachines, TheHostsHeatedPanTurnsIntoItsReplacementOnBothMachines) {
    cDynamicProp* stove[2] = {};
    cDynamicProp* pan[2] = {};
    cDynamicProp* heated[2] = {};
    Make(mStove, stove);
    Make(mPan, pan);
    Make(mPanHeat, heated);
    for (int32_t machine : {HOST, CLIENT}) {
        ASSERT_NE(StationOf(stove[machine]), nullptr);
        pan[machine]->SetLinked(heated[machine]);
        mSession.As(machine, [&] { StationOf(stove[machine])->OnItemPlaced(0, pan[machine]); });
    }
    // The client's stove finishes its own timer but leaves the word to the host.
    mSession.As(CLIENT, [&] { StationOf(stove[CLIENT])->Update(5.0f); });
    EXPECT_EQ(mSession.InFlight(), 0u);
    EXPECT_EQ(StationOf(stove[CLIENT])->GetSlotProp(0), pan[CLIENT]);

    mSession.As(HOST, [&] { StationOf(stove[HOST])->Update(5.0f); });
    EXPECT_EQ(StationOf(stove[HOST])->GetSlotProp(0), heated[HOST]) << "the sender's own handler ran";
    // The count shows that the swap went out as exactly one message.
    EXPECT_EQ(mSession.Pump(), 1);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(StationOf(stove[machine])->GetSlotProp(0), heated[machine]) << machine;
        EXPECT_EQ(StationOf(stove[machine])->GetHeatTime(), 0.0f) << machine;
    }
    // The slot now holds the replacement and the heat time is 0, so another full step has nothing
    // left to finish and sends nothing.
    mSession.As(HOST, [&] { StationOf(stove[HOST])->Update(5.0f); });
    EXPECT_EQ(mSession.InFlight(), 0u) << "sent once";
}

TEST_F(ComboStationsOnTwoMachines, TheEndOfAMixReleasesTheJuiceOnBothMachines) {
    cMixingServices mixing;
    SetComboStationServices(&mixing);
    cDynamicProp* blender[2] = {};
    cDynamicProp* juice[2] = {};
    Make(mBlender, blender);
    Make(mJuice, juice);
    cCreateCombinationPropBroadcastEvent created;
    for (int32_t machine : {HOST, CLIENT}) {
        ASSERT_NE(StationOf(blender[machine]), nullptr);
        // Each machine is put into the middle of the mix directly, with no actor and an empty
        // event, so the test starts from a busy blender with the juice in slot 0.
        mSession.As(machine,
                    [&] { StationOf(blender[machine])->OnCombinationCreated(nullptr, created, juice[machine]); });
        ASSERT_TRUE(StationOf(blender[machine])->IsBusy());
        ASSERT_EQ(StationOf(blender[machine])->GetSlotProp(0), juice[machine]);
    }
    // Only the host's blender is updated. The client's animation times say the same, but its
    // station stays busy until the message arrives, which the two checks before the pump tell
    // apart.
    mSession.As(HOST, [&] { StationOf(blender[HOST])->Update(0.0f); });
    EXPECT_FALSE(StationOf(blender[HOST])->IsBusy()) << "the sender's own handler ran";
    EXPECT_TRUE(StationOf(blender[CLIENT])->IsBusy());
    EXPECT_EQ(mSession.Pump(), 1);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_FALSE(StationOf(blender[machine])->IsBusy()) << machine;
        EXPECT_EQ(StationOf(blender[machine])->CountItems(), 0) << machine;
        EXPECT_EQ(juice[machine]->IsHidden(), 0) << machine;
    }
    // The mix is over everywhere: the client's blender has nothing more to say.
    mSession.As(CLIENT, [&] { StationOf(blender[CLIENT])->Update(0.0f); });
    EXPECT_EQ(mSession.InFlight(), 0u);
}

// A heated pan is the host's word and the end of a mix the word of the machine whose player it names:
// the same events from any other peer change no station.
TEST_F(ComboStationsOnTwoMachines, AHeatedPanOrAnEndOfMixFromAPeerThatMayNotSayItIsRefused) {
    cMixingServices mixing;
    SetComboStationServices(&mixing);
    cDynamicProp* stove[2] = {};
    cDynamicProp* pan[2] = {};
    cDynamicProp* heated[2] = {};
    cDynamicProp* blender[2] = {};
    cDynamicProp* juice[2] = {};
    Make(mStove, stove);
    Make(mPan, pan);
    Make(mPanHeat, heated);
    Make(mBlender, blender);
    Make(mJuice, juice);
    cCreateCombinationPropBroadcastEvent created;
    for (int32_t machine : {HOST, CLIENT}) {
        ASSERT_NE(StationOf(stove[machine]), nullptr);
        ASSERT_NE(StationOf(blender[machine]), nullptr);
        pan[machine]->SetLinked(heated[machine]);
        mSession.As(machine, [&] {
            StationOf(stove[machine])->OnItemPlaced(0, pan[machine]);
            StationOf(blender[machine])->OnCombinationCreated(nullptr, created, juice[machine]);
        });
    }
    cPlayerInteractWithComboStationBroadcastEvent heat;
    // Action 2 says that a pan is heated, action 3 further down that a mix has ended. Everything
    // else in this event is correct, so it is refused for coming from the client.
    heat.mAction = 2;
    heat.mActor = Player(CLIENT, 1);
    heat.mStation = stove[CLIENT];
    heat.mItem = pan[CLIENT];
    heat.mSlotInComboStation = 0;
    mSession.Send(CLIENT, heat);
    mSession.Pump();
    cPlayerInteractWithComboStationBroadcastEvent mixed;
    mixed.mAction = 3;
    mixed.mActor = Player(CLIENT, 0);  // the host's player, as the client names it
    mixed.mStation = blender[CLIENT];
    mixed.mItem = juice[CLIENT];
    mixed.mSlotInComboStation = 0;
    mSession.Send(CLIENT, mixed);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(StationOf(stove[machine])->GetSlotProp(0), pan[machine]) << machine;
        // Placing the pan started the timer and no station is updated in this test, while a swap
        // would have set the time back to 0. A positive value therefore shows that the pan is
        // still heating. The loop includes the client, whose own handler must refuse the event
        // too.
        EXPECT_GT(StationOf(stove[machine])->GetHeatTime(), 0.0f) << machine;
        EXPECT_TRUE(StationOf(blender[machine])->IsBusy()) << machine;
    }
    // The client's own player ends the client's mix for both.
    mixed.mActor = Player(CLIENT, 1);
    mSession.Send(CLIENT, mixed);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) EXPECT_FALSE(StationOf(blender[machine])->IsBusy()) << machine;
}

// The poster is a lambda without captures and needs a place outside the test to write to. The list
// outlives a single test, so it is cleared before use.
std::vector<std::string> gReports;

TEST_F(PlayerHandlers, HealthAtZeroWithTheDeathSequenceOffComesBackTo100AndIsReported) {
    // The settings are global to the process and are put back below, so later tests do not inherit
    // the changed ones.
    const tConfig saved = gConfig;
    gConfig.disable_death_sequence = 1;
    gConfig.soak_test_timer_expired_DONT_USE = 1;
    gReports.clear();
    mAI[HOST]->GetTelemetryManager()->SetPoster(
        [](const char*, int32_t count, const cStringName*, const cStringName* values) {
            for (int32_t i = 0; i < count; ++i) gReports.push_back(values[i].GetText());
        });
    cPlayerHealthChangeBroadcastEvent change;
    change.mActor = Player(HOST, 0);
    change.mCurrentHealth = 0.0f;
    SendAndPump(HOST, change, BROADCAST_LOCAL_ONLY);
    EXPECT_FLOAT_EQ(Player(HOST, 0)->GetStatusInfo().GetHealth(), 100.0f);
    EXPECT_EQ(mServices[HOST].Count("ClearDead"), 1);
    EXPECT_NE(std::find(gReports.begin(), gReports.end(), "health_event"), gReports.end());

    // Held by a zombie in online co-op, the player is let go and the zombie gets state 18.
    gConfig.disable_death_sequence = 0;
    gReports.clear();
    mServices[HOST].mHoldingZombie = Zombie(HOST);
    mServices[HOST].mOnlineCoop = true;
    // The first half left the player at 100. Starting from 10 makes the event's 0 a real drop
    // again, and with the death sequence on it stays at 0 and does not come back to 100.
    Player(HOST, 0)->GetStatusInfo().SetHealth(10.0f);
    SendAndPump(HOST, change, BROADCAST_LOCAL_ONLY);
    gConfig = saved;
    EXPECT_NE(std::find(gReports.begin(), gReports.end(), "grapple"), gReports.end());
    EXPECT_EQ(mServices[HOST].mZombieDesiredState, 18);
    EXPECT_EQ(mAI[HOST]->Count("OnActorFreedFromZombie"), 1);
    EXPECT_FLOAT_EQ(Player(HOST, 0)->GetStatusInfo().GetHealth(), 0.0f);
}

TEST_F(PlayerHandlers, ACycleAboutOurselvesFromThePeerIsAnsweredWithOurCurrentItem) {
    cDynamicProp* pipe[2] = {};
    CreateEverywhere("Pipe", pipe);
    mServices[HOST].mCurrentItem = pipe[HOST];
    // The client claims the host's own player cycled to nothing.
    cPlayerCycleItemsBroadcastEvent cycle;
    // The machine that owns a player has the last word on what that player holds. The event names
    // the host's player and no item, so the host replies with the pipe, and each machine applies
    // the reply with its own pointer to it.
    cycle.mActor = Player(CLIENT, 0);
    SendAndPump(CLIENT, cycle);
    EXPECT_EQ(mServices[HOST].mSetCurrentItem, pipe[HOST]) << "the answer is handled here too";
    EXPECT_EQ(mServices[CLIENT].mSetCurrentItem, pipe[CLIENT]) << "and corrects the client";
}

TEST_F(PlayerHandlers, ACycleToNothingFromATrustedSenderIsADesync) {
    // The counter runs on through the process, so only the difference counts. Unlike in the test
    // before, the sender owns the player here, so nobody holds a better answer: both machines
    // report once and neither touches the current item.
    const int32_t desyncs = GetDesyncReportCount();
    cPlayerCycleItemsBroadcastEvent cycle;
    cycle.mActor = Player(HOST, 0);
    SendAndPump(HOST, cycle);
    EXPECT_EQ(GetDesyncReportCount(), desyncs + 2) << "the sender and the machine that plays it remotely";
    EXPECT_STREQ(GetLastDesyncText(), "Unrecoverable desync in the inventory manager");
    EXPECT_EQ(mServices[HOST].Count("SetCurrentItem"), 0);
    EXPECT_EQ(mServices[CLIENT].Count("SetCurrentItem"), 0);
}

TEST_F(PlayerHandlers, AnInventorySyncOfMoreThanTwelveItemsIsRefused) {
    cInventorySyncBroadcastEvent sync;
    // Twelve is the largest count accepted, so 13 is the first one refused. The limit has to be
    // checked before anything is replaced.
    sync.mP1ItemCount = 13;
    Deliver(CLIENT, sync);
    EXPECT_EQ(mServices[CLIENT].mReplacedInventories, 0);
    sync.mP1ItemCount = 12;
    Deliver(CLIENT, sync);
    // One accepted event replaces two inventories. The 0 after the refused one shows that it did
    // not get as far as the first of them.
    EXPECT_EQ(mServices[CLIENT].mReplacedInventories, 2);
}

// A claim made by this machine itself passes whichever player it names. One from a peer passes
// only if the player number equals the sender's and is 0 or 1: sender 1 with player 1 is taken,
// sender 1 with player 0 is not, and sender 2 with player 2 fails although the numbers match.
TEST(WeaponSlotClaims, APeerClaimsOnlyItsOwnPlayersSlots) {
    // Player 0 owns slots 0-13 and player 1 slots 14-27; any other player's range is all 28, so a peer
    // naming one, or naming the other machine's player, would take this machine's slots.
    struct tCase {
        int32_t mSender, mLocal, mPlayer;
        bool mAccepted;
    };
    const tCase cases[] = {
        {1, 0, 1, true},   // the peer's own player
        {0, 1, 0, true},   // the same from the other side
        {1, 0, 0, false},  // this machine's player
        {0, 1, 1, false},  // the same from the other side
        {1, 0, 2, false},  // a player whose range is every slot
        {1, 0, 7, false},  // the same, at the top of the players
        {2, 0, 2, false},  // no third player owns slots
        {0, 0, 0, true},   // this machine's own claim
        {0, 0, 1, true},   // re-made here from a join stream
    };
    for (const tCase& c : cases)
        EXPECT_EQ(broadcasthandlers::IsOwnWeaponSlotClaim(c.mSender, c.mLocal, c.mPlayer), c.mAccepted)
            << c.mSender << " " << c.mLocal << " " << c.mPlayer;
}

TEST(AudioOnVardo, EachKindHasItsLine) {
    EXPECT_STREQ(broadcasthandlers::AudioOnVardoName(0), "VardoRevival");
    EXPECT_STREQ(broadcasthandlers::AudioOnVardoName(1), "VardoLevelSwitch");
    EXPECT_STREQ(broadcasthandlers::AudioOnVardoName(2), "VardoFriendlyFire");
    EXPECT_STREQ(broadcasthandlers::AudioOnVardoName(3), "VardoLevelSwitch");
    // Kinds run from 0 to 3, and the first one past them has no line, so a caller must be ready
    // for null.
    EXPECT_EQ(broadcasthandlers::AudioOnVardoName(4), nullptr);
}

TEST_F(PlayerHandlers, FriendlyFireIsPostedFirstAndMoneyAlreadyCollectedIsIgnored) {
    cAudioOnVardoBroadcastEvent audio(Player(HOST, 0), 2);
    SendAndPump(HOST, audio);
    EXPECT_EQ(mServices[CLIENT].mAudioMessages, std::vector<std::string>{"VardoFriendlyFire"});
    EXPECT_EQ(mServices[CLIENT].mAudioPriority, 1);

    cDynamicProp* cash[2] = {};
    CreateEverywhere("Cash", cash);
    // Only the client's copy is marked as collected. The same event therefore pays 25 on the host
    // and nothing on the client, which shows that each machine goes by the state of its own prop.
    cash[CLIENT]->mState = 2;
    cPlayerGainsMoneyBroadcastEvent money(Player(HOST, 0), cash[HOST]);
    SendAndPump(HOST, money);
    EXPECT_EQ(mServices[HOST].mMoney, 25);
    EXPECT_EQ(mServices[CLIENT].mMoney, 0);
    EXPECT_EQ(mAI[HOST]->Count("OnMoneyCollected"), 1);
}

TEST_F(PlayerHandlers, TheBallOfTheBallMinigamePutsItsCarrierOnTheSpot) {
    cDynamicProp* ball[2] = {};
    CreateEverywhere("Ball", ball);
    // The event is handled locally only, so the host alone needs the extension and the minigame
    // switched on.
    mServices[HOST].mExtensions[ball[HOST]] = ePropExtension::BASIC_MOBILE;
    mServices[HOST].mBallMinigame = true;
    cAttachPropToPlayerBroadcastEvent attach(32);
    attach.mActor = Player(HOST, 0);
    attach.mProp = ball[HOST];
    attach.mAttachType = 1;
    SendAndPump(HOST, attach, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(mAI[HOST]->Count("OnMobilePropAttached"), 1);
    EXPECT_EQ(mServices[HOST].mPlacedAt, COORD3(-132.209f, 0.245f, -18.869f));
    // The heading is pi, half a turn in radians, and is set together with the position.
    EXPECT_FLOAT_EQ(mServices[HOST].mPlacedHeading, 3.1415927f);
}

TEST_F(PlayerHandlers, TheHostTakesAVehicleIntoTheGarageAndTheClientFollowsItsAnswer) {
    cDynamicProp* van[2] = {};
    CreateEverywhere("Van", van);
    cComboGarageInteractionBroadcastEvent bring;
    bring.mType = 1;
    bring.mActor = Player(CLIENT, 1);
    bring.mProp = van[CLIENT];
    // The request goes to the host alone, and the client's garage changes only through the host's
    // answer. Until then it must stay empty, or the two would differ after a refusal.
    SendAndPump(CLIENT, bring, BROADCAST_TO_HOST_ONLY);
    // No health: refused, and the client keeps an empty garage.
    EXPECT_EQ(mAI[HOST]->GetComboGarageManager()->GetVehicle(), nullptr);
    EXPECT_EQ(mAI[CLIENT]->GetComboGarageManager()->GetVehicle(), nullptr);

    // The request is the same as before and only the health differs, so the refusal above came
    // from the vehicle's condition. Each manager then holds its own machine's copy of the van.
    mServices[HOST].mPropHealth = 50.0f;
    SendAndPump(CLIENT, bring, BROADCAST_TO_HOST_ONLY);
    EXPECT_EQ(mAI[HOST]->GetComboGarageManager()->GetVehicle(), van[HOST]);
    EXPECT_EQ(mAI[CLIENT]->GetComboGarageManager()->GetVehicle(), van[CLIENT]) << "taken, answer 2";
}

}  // namespace
