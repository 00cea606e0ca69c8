// The vehicle game object: its seats and the two halves of entering, leaving with its claims,
// notifications and the bodies of the occupants, the per-frame update over a scripted kit vehicle,
// the physics build's shape list, the read-outs, and the driver input it trades with the peer.
#include "source/common/ai/environmentmanager/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using testsupport::MakeItem;

// An AI manager needs a member factory to be built, so this one hands out null for whatever member
// is asked. Destroy has nothing to free, because Create never allocated anything.
class cNoMembers : public cAIMemberFactory {
public:
    cAIInterface* Create(eAIMember, int32_t, cScene*, cAIInterface* const*) override { return nullptr; }
    void Destroy(eAIMember, cAIInterface*) override {}
};

// The seat notifications in the order they arrive.
class cSeatAIManager : public cAIManager {
public:
    cSeatAIManager(cScene* scene, cAIMemberFactory& members) : cAIManager(scene, members) {}
    // These overrides only write a word into mNotes and do not call the base class, so the base
    // handling of a seat notification does not run in these tests. Notifications 37 and 38 write
    // the same words, which means a list of notes cannot tell the two apart.
    void OnActorEnteredVehicle(cGameActor*, cProp*) override { mNotes.push_back("placed"); }
    void OnNotify36(cGameActor*, cVehicle*) override { mNotes.push_back("began"); }
    void OnNotify151(cVehicle*, tAIWord, tAIWord) override { mNotes.push_back("finished"); }
    void OnNotify37(tAIWord, tAIWord) override { mNotes.push_back("got out"); }
    void OnNotify38(cGameActor*, cVehicle*, int32_t) override { mNotes.push_back("got out"); }
    std::vector<std::string> mNotes;
};

// The bodies' motion types and filters as the vehicle leaves them.
class cBodyKit : public cPropPhysicsKit {
public:
    // The record of one body, created by the map on first touch. An untouched body therefore reads
    // as dynamic, with filter 0 and not activated.
    struct tBody {
        int32_t mMotion = PROP_MOTION_DYNAMIC;
        int32_t mSavedMotion = PROP_MOTION_DYNAMIC;
        uint32_t mFilter = 0;
        int32_t mFilterUpdates = 0;
        bool mActivated = false;
    };
    void LockWorld() override {}
    void UnlockWorld() override {}
    void SetMotionType(cPhysicsObject& o, int32_t type) override {
        tBody& body = mBodies[&o];
        // The type is saved only while the body is still dynamic. Two keyframed requests in a row
        // thus leave the saved type alone, and RestoreMotionType brings the body back to dynamic
        // rather than to keyframed.
        if (body.mMotion == PROP_MOTION_DYNAMIC) body.mSavedMotion = body.mMotion;
        body.mMotion = type;
    }
    void RestoreMotionType(cPhysicsObject& o) override { mBodies[&o].mMotion = mBodies[&o].mSavedMotion; }
    void SetFilter(cPhysicsObject& o, uint32_t filter) override { mBodies[&o].mFilter = filter; }
    // Asking for a body not seen before adds it to the map and answers 0, so a query needs no
    // earlier SetFilter.
    uint32_t GetFilter(const cPhysicsObject& o) override { return mBodies[&o].mFilter; }
    void UpdateFilter(cPhysicsObject& o) override { ++mBodies[&o].mFilterUpdates; }
    void Activate(cPhysicsObject& o) override { mBodies[&o].mActivated = true; }
    // Keyed by the address of the body. References into a std::map stay valid while other bodies
    // are added, which lets a test hold one tBody from entering through leaving and see it change.
    std::map<const cPhysicsObject*, tBody> mBodies;
};

// A kit vehicle whose wheels touch the ground as the test says.
class cScriptedKit : public cVehicleKit {
public:
    int32_t GetNumWheels() const override { return mWheels; }
    // mContact puts all wheels on the ground whatever the mask says; otherwise bit n of
    // mContactMask stands for wheel n. A mask of 0xC, for example, has wheels 2 and 3 touching and
    // wheels 0 and 1 in the air.
    bool IsWheelInContact(int32_t wheel) const override { return mContact || ((mContactMask >> wheel) & 1u) != 0; }
    // The strength differs for each wheel, so a read-out that shows the wrong wheel's value is
    // noticed: wheel 0 gives 10, wheel 3 gives 13.
    float GetSuspensionStrength(int32_t wheel) const override { return 10.0f + static_cast<float>(wheel); }
    float GetEngineRpm() const override { return 3000.0f; }
    // Keeps the extra spin angle the vehicle asked for and answers a fixed place at x = 1. Any
    // sideways offset the vehicle adds afterwards can be read straight from the x of its result.
    // The list of angles is mutable because the interface method is const.
    MATRIX44 GetWheelTransform(int32_t, bool, float extraAngle) const override {
        mAngles.push_back(extraAngle);
        return MATRIX44::MakeTranslation(COORD3(1.0f, 0.0f, 0.0f));
    }
    mutable std::vector<float> mAngles;
    int32_t GetCurrentGear() const override { return 2; }
    // Copies the five values, since the array belongs to the caller and may be gone when the test
    // looks at them.
    void SetVehicleValues(const float values[5]) override { mValues.assign(values, values + 5); }
    void UpdateTyreMarks(float seconds) override { mTyreMarks.push_back(seconds); }
    void ClearDriverInput() override { ++mInputClears; }
    bool IsActionInWorld() const override { return mInWorld; }
    // Adding and removing also switch mInWorld, so a vehicle that asks IsActionInWorld between the
    // two calls gets an answer that fits what it did. mCalls keeps their order.
    void AddAction() override {
        mCalls.push_back("add");
        mInWorld = true;
    }
    void RemoveAction() override {
        mCalls.push_back("remove");
        mInWorld = false;
    }
    int32_t mWheels = 4;
    bool mContact = false;
    uint32_t mContactMask = 0;
    bool mInWorld = true;
    int32_t mInputClears = 0;
    std::vector<float> mValues;
    std::vector<float> mTyreMarks;
    std::vector<std::string> mCalls;
};

// What the vehicle hands to the build, the input table, the zombies, audio, rumble and the drawing.
class cRecordingVehicleServices : public cVehicleServices {
public:
    // Copies the shape list so that it can be examined after the build has returned, and lends out
    // its own body and kit. Both belong to this object, so a prop must drop the body pointer
    // before the prop is destroyed; the tests that build physics do this themselves.
    cPhysicsObject* BuildPhysics(cVehicle&, const tCollisionDescription* shapes, int32_t count, uint32_t name,
                                 cVehicleKit** kit) override {
        mShapes.assign(shapes, shapes + count);
        mShapeName = name;
        *kit = &mKit;
        return &mBody;
    }
    // The player number is stored as a float beside the three inputs, so one vector comparison
    // covers the whole call.
    void SetRemoteDriverInput(cVehicle&, int32_t player, float throttle, float brake, float steer) override {
        mRemoteInputs.push_back({static_cast<float>(player), throttle, brake, steer});
    }
    void StartRumble(cGameActor& driver, int32_t effect) override { mRumbles.push_back({driver.mIndex, effect}); }
    // One address can be marked as over. With mOverZombie left null, every contact with a real
    // address goes on.
    bool IsContactOver(const void* zombie) override { return zombie == mOverZombie; }
    void OnZombieContact(const void* zombie, cVehicle&) override { mReactions.push_back(zombie); }
    void PostAudioEvent(const char* event, cDynamicProp&) override { mEvents.push_back(event); }
    // Answers the same prop for any position, so each wheel that looks for ground finds mUnder.
    cDynamicProp* FindPropAt(const COORD3&) override { return mUnder; }
    cDynamicProp* GetHeldProp(cGameActor&) override { return mHeld; }
    void DrawText(float, float, const char* text) override { mLines.push_back(text); }
    void DrawWorldText(const COORD3&, const char* text) override { mWorldLines.push_back(text); }
    std::vector<tCollisionDescription> mShapes;
    uint32_t mShapeName = 0;
    cScriptedKit mKit;
    cPhysicsObject mBody;
    std::vector<std::vector<float>> mRemoteInputs;
    std::vector<std::pair<int32_t, int32_t>> mRumbles;
    const void* mOverZombie = nullptr;
    cDynamicProp* mUnder = nullptr;
    cDynamicProp* mHeld = nullptr;
    std::vector<const void*> mReactions;
    std::vector<std::string> mEvents;
    std::vector<std::string> mLines;
    std::vector<std::string> mWorldLines;
};

// A mesh to stand for the peer: its presence, with a ready client, makes the session connected.
class cQuietMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// Puts the recording services in place of the global ones for the length of a test and supplies
// the actors, the item and the vehicles. Vehicles point to props of mManager, and props may point
// to bodies owned by the fixture or by a test, so the order in which these are let go matters;
// TearDown takes care of it for the fixture's own body.
class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit and the services are installed before any vehicle exists, so even the
        // construction of a vehicle already meets the recorders.
        SetPropPhysicsKit(&mKit);
        SetVehicleServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&Scene());
        mAI = std::make_unique<cSeatAIManager>(&Scene(), mNoMembers);
        Scene().SetAIManagerOverride(mAI.get());
        mItem = MakeItem<cVehicleItem>("Car");
        mItem->mNumberOfSeats = 2;
        // Three players for an item with two seats: one more than fits. Their indices 0 to 2 also
        // serve as input slots and claim numbers, which the tests compare against.
        for (int32_t i = 0; i < 3; ++i) mPlayers.push_back(std::make_unique<cPlayerActor>(&Scene(), 0, i));
        mNPC = std::make_unique<cNPCActor>(&Scene(), 0, nullptr, nullptr, nullptr, 0);
        mNPC->mRole = ROLE_NPC;
        mNPC->mControlState = 0;
    }
    // Undoes the global settings first, then the objects. The vehicles go before the manager,
    // because they refer to its props, and while the services are still installed, so a vehicle's
    // destructor can reach them. The scene's AI override is cleared before mAI is destroyed, so
    // that the scene does not keep a pointer to a dead manager.
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        SetOnlineSessionState(true, nullptr);
        gConfig = tConfig{};
        SetPropNetServices(nullptr);
        for (auto& vehicle : mVehicles) {
            // The prop outlives the vehicle, so an extension pointer to this vehicle must be
            // cleared first. One that points elsewhere is left alone.
            if (vehicle->GetOwner()->GetExtension() == vehicle.get()) vehicle->GetOwner()->SetExtension(nullptr);
            // The stand-in body is the test's own: the manager's destruction must not release it.
            if (vehicle->GetOwner()->mPhysicsObject == &mBody) vehicle->GetOwner()->mPhysicsObject = nullptr;
        }
        mVehicles.clear();
        SetVehicleServices(nullptr);
        SetPropPhysicsKit(nullptr);
        mManager.reset();
        Scene().SetAIManagerOverride(nullptr);
        mAI.reset();
    }
    cScene& Scene() { return mWorld.Scene(); }
    // A vehicle on a prop of the item, ready or still coming in.
    cVehicle& Make(bool ready, const cBaseItem* item = nullptr) {
        tDynamicPropParams params;
        params.mItem = item != nullptr ? item : mItem.get();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // Readiness is a flag in the prop's transform, set here by hand before the vehicle is
        // constructed. Without it, entering is only queued, which is what the tests with
        // Make(false) rely on.
        if (ready) prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        // The vector holds pointers, so this reference stays valid when later calls make the
        // vector grow. It ends with pop_back or TearDown.
        return *mVehicles.back();
    }
    cGameActor* Player(int32_t index) { return mPlayers[static_cast<size_t>(index)].get(); }
    // A ready vehicle with a chassis body and the scripted kit vehicle.
    cVehicle& MakeWithBody() {
        // Builds by hand what CreatePhysicsObject would otherwise set up. The item and the wheel
        // count are written after ResetVehicleState, so the reset cannot undo them. All vehicles
        // made this way share one body and one kit, so recorded calls add up across them within a
        // test.
        cVehicle& vehicle = Make(true);
        vehicle.GetOwner()->mPhysicsObject = &mBody;
        vehicle.SetKit(&mServices.mKit);
        vehicle.ResetVehicleState();
        vehicle.mItem = mItem.get();
        vehicle.mNumWheels = 4;
        return vehicle;
    }
    // The session counts as connected only with a ready client and a mesh together. TearDown ends
    // it by passing null for both pointers.
    void Connect() {
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
        SetOnlineSessionState(true, &mMesh);
    }

    gametest::cGameWorld mWorld;
    cNoMembers mNoMembers;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cSeatAIManager> mAI;
    std::unique_ptr<cVehicleItem> mItem;
    std::vector<std::unique_ptr<cPlayerActor>> mPlayers;
    std::unique_ptr<cNPCActor> mNPC;
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    cBodyKit mKit;
    cRecordingVehicleServices mServices;
    // The chassis that MakeWithBody hands out. It is not the body inside mServices, which
    // BuildPhysics returns: TearDown unlinks this one only, so a test that goes through the build
    // has to unlink the other itself.
    cPhysicsObject mBody;
    cQuietMesh mMesh;
    cP2PClient mClient;
};

TEST_F(VehicleTest, IsTheVehicleKindOfTheFactoryAndResetsToItsStartValues) {
    cVehicle& vehicle = Make(true);
    EXPECT_EQ(vehicle.GetType(), GAMEOBJECT_VEHICLE);
    EXPECT_STREQ(vehicle.GetTypeName(), "Vehicle");
    EXPECT_EQ(vehicle.AsVehicle(), &vehicle);
    EXPECT_EQ(vehicle.GetNetworkStateSize(), 76);
    EXPECT_NE(vehicle.GetNetworkStateRecord(), nullptr);
    EXPECT_EQ(vehicle.GetNumSeats(), 2);
    EXPECT_EQ(vehicle.mSpinState, cVehicle::SPIN_NONE);
    EXPECT_EQ(vehicle.mEffectHandles[7], -1);
    EXPECT_EQ(vehicle.mLastAirborneTime, -1.0f);
    EXPECT_NE(vehicle.GetOwner()->GetDynamicTransform()->mFlag3 & cVehicle::PRIORITY_CALC_BIT, 0u);

    // Slot 7 is filled, then an index one past the last slot is tried, and later one below zero.
    // Both must be ignored: slot 7 still holds player 0 after the first, and only the detach of
    // slot 7 itself empties it.
    vehicle.AttachActor(7, Player(0));
    vehicle.AttachActor(cVehicle::NUM_ATTACH_SLOTS, Player(1));
    EXPECT_EQ(vehicle.GetAttachSlots()[7].mChild.GetActor(), Player(0));
    vehicle.DetachActor(7);
    vehicle.DetachActor(-1);
    EXPECT_EQ(vehicle.GetAttachSlots()[7].mChild.mKind, tObjectReference::KIND_NONE);
}

TEST_F(VehicleTest, ASeatCountFromDataIsClampedToOneToFour) {
    // Each pair is the count in the data and the count the vehicle keeps. Seats are numbered from
    // 0, so the kept count is also the first seat index that does not exist: with 3 seats, placing
    // in seat 3 must do nothing, and with 9 asked for, the limit is reached at 4.
    for (auto [given, kept] : {std::pair{0, 1}, {-3, 1}, {3, 3}, {4, 4}, {9, 4}}) {
        mItem->mNumberOfSeats = given;
        cVehicle& vehicle = Make(true);
        EXPECT_EQ(vehicle.GetNumSeats(), kept) << given;
        // However many seats the data asked for, placing never reaches past the four.
        vehicle.PlaceActorInSeat(Player(0), kept);
        EXPECT_FALSE(vehicle.IsSeated(Player(0))) << given;
    }
}

TEST_F(VehicleTest, ARiderOutlivingItsVehicleKeepsNoPointerToIt) {
    cVehicle& vehicle = Make(true);
    // Seated through AddPassenger, with the status pointers then written by hand. ForgetRiders
    // finds the riders by their seats, not by searching for actors that point at the vehicle, and
    // this is why player 1 keeps a pointer below.
    ASSERT_TRUE(vehicle.AddPassenger(Player(0)));
    Player(0)->GetStatusInfo().mVehicle = &vehicle;
    Player(0)->GetStatusInfo().mLastVehicle = &vehicle;
    Player(1)->GetStatusInfo().mVehicle = &vehicle;  // not seated: not the vehicle's to clear
    vehicle.ForgetRiders();
    EXPECT_EQ(Player(0)->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(Player(0)->GetStatusInfo().mLastVehicle, nullptr);
    EXPECT_EQ(Player(1)->GetStatusInfo().mVehicle, &vehicle);
    // TearDown destroys the vehicle while the players still exist, so the pointer left in player 1
    // is cleared here.
    Player(1)->GetStatusInfo().mVehicle = nullptr;
}

TEST_F(VehicleTest, PassengersFillTheSeatsInOrderAndASurvivorStartsAtSeatOne) {
    cVehicle& vehicle = Make(true);
    EXPECT_TRUE(vehicle.AddPassenger(Player(0)));
    EXPECT_TRUE(vehicle.AddPassenger(Player(1)));
    EXPECT_FALSE(vehicle.AddPassenger(Player(2))) << "two seats only";
    EXPECT_EQ(vehicle.GetSeatOccupant(0), Player(0));
    EXPECT_EQ(vehicle.GetSeatOccupant(1), Player(1));
    // Seat 0 is the answer both for the driver and for an actor with no seat. A caller that needs
    // to know the difference has to ask IsSeated as well.
    EXPECT_EQ(vehicle.GetSeatOfActor(Player(2)), 0) << "not seated reads as the driver's seat";
    EXPECT_FALSE(vehicle.IsSeated(Player(2)));
    // Succeeds although both seats are taken, because an actor who already sits in the vehicle is
    // recognised before a free seat is looked for. The count stays 2, not 3.
    EXPECT_TRUE(vehicle.AddPassenger(Player(1)));
    EXPECT_EQ(vehicle.CountOccupants(), 2) << "a seated actor keeps its one seat";

    cVehicle& other = Make(true);
    // The NPC is put in seat 1 although seat 0 is empty, while a player would get seat 0. The
    // driver's seat therefore still counts as free.
    EXPECT_TRUE(other.AddPassenger(mNPC.get()));
    EXPECT_EQ(other.GetSeatOccupant(1), mNPC.get());
    EXPECT_TRUE(other.HasFreeSeat());
    // A move to a free seat leaves the old one.
    EXPECT_TRUE(other.SetPassengerSeat(mNPC.get(), 0));
    EXPECT_EQ(other.GetSeatOccupant(1), nullptr);
    EXPECT_EQ(other.CountOccupants(), 1);
}

TEST_F(VehicleTest, EnteringAReadyVehicleMakesTheDriverAndClaimsThePropForThePlayer) {
    cVehicle& vehicle = Make(true);
    cDynamicProp* prop = vehicle.GetOwner();
    // Gives player 1 a claim beforehand. Without it, the check below that the other claims are
    // cleared could pass even if nothing had been cleared.
    SetRenderLayerBits(*prop->mControl, 1, 3, false);
    // On a ready prop both halves of entering run inside this one call, so all the checks below
    // hold without an Update. Player 2 in seat 0 is chosen on purpose: an input slot or claim
    // wrongly taken from the seat number would read 0 instead of 2.
    vehicle.PlaceActorInSeat(Player(2), 0);
    EXPECT_EQ(vehicle.GetDriver(), Player(2));
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.mInputSlot, 2);
    EXPECT_NE(prop->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_EQ(Player(2)->GetStatusInfo().mVehicle, &vehicle);
    EXPECT_EQ(Player(2)->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), cVehicle::ANIM_DRIVER_SEATED)
        << "the seat forces the seated state on the main controller";
    EXPECT_EQ(GetControlMark(*prop->mControl, 2), 2u);
    EXPECT_EQ(GetControlMark(*prop->mControl, 1), 0u) << "the other claims are cleared";
    EXPECT_FALSE(vehicle.CanChangeOwner());

    // The return value is the seat that became free. An actor who was not seated gives -1, so 0
    // here means the driver's seat and not a failure.
    EXPECT_EQ(vehicle.RemovePassenger(Player(2), false), 0);
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.mInputSlot, -1);
    EXPECT_EQ(prop->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_EQ(GetControlMark(*prop->mControl, 2), 1u) << "a player who leaves keeps claim 1";
    EXPECT_EQ(Player(2)->GetStatusInfo().mVehicle, nullptr);
    // The first three notes come from entering and the last two from leaving. Actors are placed
    // before entering begins, and the finishing note comes last.
    EXPECT_EQ(mAI->mNotes, (std::vector<std::string>{"placed", "began", "finished", "got out", "got out"}));
}

TEST_F(VehicleTest, EnteringWaitsUntilThePropIsReady) {
    cVehicle& vehicle = Make(false);
    vehicle.PlaceActorInSeat(Player(0), 0);
    // A frame passes with the prop still not ready: the update must neither finish the entering
    // nor throw the waiting entry away.
    vehicle.Update(0.02f);
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 1);
    vehicle.BeginEnter(Player(0));
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 1) << "an actor waits once";

    vehicle.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    // The update retries the waiting entries, so the first frame after the flag is set makes the
    // driver and empties the queue. Nobody has to call PlaceActorInSeat again.
    vehicle.Update(0.02f);
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 0);
}

TEST_F(VehicleTest, AFifthPendingEnterIsDroppedAndGivesItsSeatBack) {
    mItem->mNumberOfSeats = 4;
    cVehicle& vehicle = Make(false);
    // A fifth actor is needed to overflow the queue of four. It lives on the stack and is gone
    // before TearDown destroys the vehicle, so the vehicle must not keep it in a seat or in the
    // queue.
    cNPCActor extra(&Scene(), 0, nullptr, nullptr, nullptr, 0);
    for (int32_t i = 0; i < 3; ++i) vehicle.PlaceActorInSeat(Player(i), i);
    vehicle.PlaceActorInSeat(mNPC.get(), 3);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 4);
    // Leaving must give back the queue entry too. If it stayed, the actor could be entered later
    // into a vehicle it had already left, and the entry would be lost to the next one.
    vehicle.RemovePassenger(mNPC.get(), false);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 3) << "leaving frees the actor's pending entry";
    vehicle.PlaceActorInSeat(mNPC.get(), 3);
    // A fifth has no entry left: it is not left half in.
    extra.GetStatusInfo().mVehicle = &vehicle;
    // Called directly, because four seats cannot supply a fifth waiting actor through
    // PlaceActorInSeat. The actor already points at the vehicle, as if half entered, and the
    // refusal has to take that pointer back.
    vehicle.BeginEnter(&extra);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 4);
    EXPECT_FALSE(vehicle.IsSeated(&extra));
    EXPECT_EQ(extra.GetStatusInfo().mVehicle, nullptr);
}

TEST_F(VehicleTest, RemovingAnUnseatedActorLeavesTheDriversSeatFlag) {
    cVehicle& vehicle = Make(true);
    vehicle.PlaceActorInSeat(Player(0), 0);
    // GetSeatOfActor answers 0 for an actor without a seat, the same as for the driver. Removal
    // must not rely on that number alone, or a stranger getting out would clear the driver's
    // flags.
    EXPECT_EQ(vehicle.RemovePassenger(Player(1), false), -1);
    EXPECT_NE(vehicle.GetOwner()->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetDriver(), Player(0));
}

TEST_F(VehicleTest, AnOccupantInTransitionHoldsTheVehicle) {
    cVehicle& vehicle = Make(true);
    vehicle.AddPassenger(Player(0));
    // One occupant in any of these animation states is enough to hold the vehicle, and
    // HandlesNetworkCorrection is true for the same time. The ordinary seated state, tested after
    // the loop, is not one of them.
    for (int32_t state : {138, 669, 866, 867}) {
        PutInAnimState(Player(0), state);
        EXPECT_TRUE(vehicle.HasOccupantInTransition()) << state;
        EXPECT_TRUE(vehicle.HandlesNetworkCorrection());
    }
    PutInAnimState(Player(0), cVehicle::ANIM_DRIVER_SEATED);
    EXPECT_FALSE(vehicle.HasOccupantInTransition());
}

TEST_F(VehicleTest, TheFrameTimeIsClampedAndAFrameOfNoLengthKeepsTheAcceleration) {
    cVehicle& vehicle = Make(true);
    // A frame of 0.2 s is cut to 0.05 s. The shorter frame of 0.01 s at the end passes unchanged,
    // so the limit works only from above.
    vehicle.Update(0.2f);
    EXPECT_FLOAT_EQ(vehicle.mFrameTime, 0.05f);
    vehicle.mAcceleration = COORD3(1.0f, 2.0f, 3.0f);
    vehicle.mLinearVelocity = COORD3(5.0f, 0.0f, 0.0f);
    // The velocity was changed by hand just before, so dividing a change of speed by this frame
    // time of zero could leave an infinity or a NaN. The acceleration has to keep its earlier
    // value instead.
    vehicle.Update(0.0f);
    EXPECT_TRUE(std::isfinite(vehicle.mAcceleration.x));
    EXPECT_FLOAT_EQ(vehicle.mAcceleration.y, 2.0f);
    vehicle.Update(0.01f);
    EXPECT_FLOAT_EQ(vehicle.mFrameTime, 0.01f);
}

TEST_F(VehicleTest, BikeKindsDrivenWheelsAndTheSportsCarsWheelOffset) {
    struct tCase {
        const char* mName;
        int32_t mKind;
        bool mFrontDriven;
        float mOffset1;
    };
    const tCase cases[] = {
        {"ChopperBikeSingle", 1, false, 0.0f}, {"GirlsBike", 2, false, 0.0f}, {"WheelchairBike", 3, false, 0.0f},
        {"KXRBike", 4, false, 0.0f},           {"Hummer", 0, true, 0.0f},     {"SportsCar", 0, false, -0.3f}};
    // The vehicle is told apart by the name of its item. Kind 0 covers what is not a bike, wheel 2
    // is driven in all six cases, and only the Hummer drives wheel 0 as well.
    for (const tCase& c : cases) {
        auto item = MakeItem<cVehicleItem>(c.mName);
        cVehicle& vehicle = Make(true, item.get());
        EXPECT_EQ(vehicle.GetBikeKindIndex(), c.mKind) << c.mName;
        EXPECT_EQ(vehicle.IsWheelDriven(0), c.mFrontDriven) << c.mName;
        EXPECT_TRUE(vehicle.IsWheelDriven(2)) << c.mName;
        EXPECT_FLOAT_EQ(vehicle.GetWheelVisualOffset(1), c.mOffset1) << c.mName;
        // The item lives for one turn of the loop, so the vehicle that uses it is destroyed first.
        mVehicles.pop_back();
    }
}

TEST_F(VehicleTest, SeatingTurnsTheBodiesAndTheControllerThroughEnteringAndLeaving) {
    for (bool frozenAfter : {false, true}) {
        SCOPED_TRACE(frozenAfter ? "frozen after leaving" : "left unfrozen");
        cZombieProxyObject proxy;
        Player(0)->mProxy = &proxy;
        // Runs after the proxy is assigned, so the actor is reset with its body already in place.
        // The proxy is local to the turn of the loop, and mProxy is set back to null at the end
        // for that reason.
        Player(0)->ResetActor();
        cVehicle& vehicle = MakeWithBody();
        vehicle.PlaceActorInSeat(Player(0), 0);
        // A reference, not a copy: the checks after RemovePassenger read the same record again and
        // see what leaving changed.
        const cBodyKit::tBody& actor = mKit.mBodies[&proxy];
        EXPECT_EQ(actor.mMotion, PROP_MOTION_KEYFRAMED);
        EXPECT_EQ(actor.mFilter, cVehicle::FILTER_SEATED_ACTOR);
        EXPECT_GE(actor.mFilterUpdates, 1);
        EXPECT_EQ(Player(0)->GetController().GetVehicle(), &vehicle);
        EXPECT_EQ(Player(0)->GetController().mVehicleState, cVehicle::VEHICLE_STATE_GETTING_IN);
        EXPECT_EQ(mKit.mBodies[&mBody].mFilter, cVehicle::FILTER_WITH_DRIVER);
        EXPECT_TRUE(mKit.mBodies[&mBody].mActivated);

        // Bit 1 of the word after the definition keeps the vehicle unfrozen after its driver leaves.
        vehicle.GetOwner()->mUnfrozenWord = frozenAfter ? 0 : -1;
        // The kit is shared by both turns of the loop and may be cleared at other times too, so
        // the test compares against the count just before leaving instead of a fixed number.
        const int32_t clears = mServices.mKit.mInputClears;
        vehicle.RemovePassenger(Player(0), false);
        EXPECT_EQ(mServices.mKit.mInputClears, clears + 1);
        // With -1 all bits are set, bit 1 among them, and the body gets the filter for a vehicle
        // without a driver. With 0 the bit is missing and the filter becomes 0.
        EXPECT_EQ(mKit.mBodies[&mBody].mFilter, frozenAfter ? 0u : cVehicle::FILTER_WITHOUT_DRIVER);
        EXPECT_EQ(actor.mMotion, PROP_MOTION_DYNAMIC);
        EXPECT_EQ(actor.mFilter, cVehicle::FILTER_LEFT_ACTOR);
        // The controller lets go of the vehicle but remembers it as the previous one, so code that
        // runs after the exit can still learn which vehicle was left.
        EXPECT_EQ(Player(0)->GetController().GetVehicle(), nullptr);
        EXPECT_EQ(Player(0)->GetController().GetPreviousVehicle(), &vehicle);
        EXPECT_EQ(Player(0)->GetController().mVehicleState, 0);
        EXPECT_FLOAT_EQ(Player(0)->GetPendingVector().y, 1.0f);
        Player(0)->mProxy = nullptr;
    }
}

TEST_F(VehicleTest, AHeldPropStopsCollidingWhenItsHolderGetsOut) {
    cVehicle& vehicle = MakeWithBody();
    tDynamicPropParams params;
    params.mName = "Crate";
    cDynamicProp* held = mManager->CreateDynamicProp(params);
    cPhysicsObject heldBody;
    held->mPhysicsObject = &heldBody;
    // Starts from a filter other than 0, so the 0 after the exit must have been written by it. The
    // value is put back before the forced exit for the same reason.
    mKit.mBodies[&heldBody].mFilter = 0x13CDBFB;
    mServices.mHeld = held;
    vehicle.PlaceActorInSeat(Player(1), 0);
    vehicle.RemovePassenger(Player(1), false);
    EXPECT_EQ(mKit.mBodies[&heldBody].mFilter, 0u);
    mKit.mBodies[&heldBody].mFilter = 0x13CDBFB;
    vehicle.PlaceActorInSeat(Player(1), 0);
    vehicle.RemovePassenger(Player(1), true);
    EXPECT_EQ(mKit.mBodies[&heldBody].mFilter, 0u) << "a forced exit too";
    // The body is on the stack and the prop belongs to the manager, so the link is cut before the
    // body goes out of scope.
    held->mPhysicsObject = nullptr;
}

TEST_F(VehicleTest, TheKitDriverInputIsClearedOnlyWhileThePropIsReady) {
    cVehicle& vehicle = Make(false);
    vehicle.SetKit(&mServices.mKit);
    vehicle.PlaceActorInSeat(Player(0), 0);
    // The player leaves while still waiting to enter. The kit is present, so only the missing
    // ready flag can be the reason that no input is cleared.
    vehicle.RemovePassenger(Player(0), true);
    EXPECT_EQ(mServices.mKit.mInputClears, 0);
}

TEST_F(VehicleTest, RightingPutsTheCarUprightRaisedAndAddsItsActionAgain) {
    cVehicle& vehicle = MakeWithBody();
    cDynamicProp* prop = vehicle.GetOwner();
    vehicle.mInitialRotation = QUAT();
    // Three radians about the forward axis is nearly upside down. Righting must return to
    // mInitialRotation and raise the car by 0.4, from y = 2.0 to 2.4.
    prop->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 3.0f, false);
    prop->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    vehicle.mVehicleFlags |= cVehicle::VFLAG_NEEDS_RIGHTING;
    vehicle.Update(0.02f);
    EXPECT_EQ(prop->mTransform->mRotation, QUAT());
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.y, 2.4f);
    // The request is used up by one update. If the flag stayed set, the car would be lifted again
    // on each following frame.
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_NEEDS_RIGHTING, 0);
    // The kit begins with its action in the world, so it is taken out first and put back
    // afterwards; the order in the list is part of what is checked.
    EXPECT_EQ(mServices.mKit.mCalls, (std::vector<std::string>{"remove", "add"}));
}

TEST_F(VehicleTest, TheUpdateKeepsGroundTimesContactsAndTheDriversValues) {
    cVehicle& vehicle = MakeWithBody();
    Scene().SetElapsedSeconds(5.0f);
    vehicle.Update(0.02f);
    EXPECT_FLOAT_EQ(vehicle.mLastAirborneTime, 5.0f);
    // Marks the jump boost as used while the car is in the air. The next update with wheels on the
    // ground must make it available again.
    vehicle.mJumpBoostUsed = 1;
    mServices.mKit.mContact = true;
    Scene().SetElapsedSeconds(5.25f);
    vehicle.Update(0.02f);
    EXPECT_FLOAT_EQ(vehicle.mLastGroundTime, 5.25f);
    EXPECT_EQ(vehicle.mJumpBoostUsed, 0);
    // The last time in the air was 5.0, so at 5.25 the car has been down for 0.25 s, short of the
    // 0.35 s needed. At 5.5 it is 0.5 s, and the answer changes without another update because the
    // scene clock is read at the time of the call.
    EXPECT_FALSE(vehicle.IsGroundedFor());
    Scene().SetElapsedSeconds(5.5f);
    EXPECT_TRUE(vehicle.IsGroundedFor()) << "on its wheels for more than 0.35 s";
    EXPECT_TRUE(mServices.mKit.mTyreMarks.empty()) << "no driver, no tyre marks";

    int zombies[14] = {};
    // The integers serve only as distinct addresses. Fourteen are offered, and the list stops at
    // MAX_CONTACTS without failing.
    for (int& zombie : zombies) vehicle.AddContact(&zombie);
    EXPECT_EQ(vehicle.GetNumContacts(), cVehicle::MAX_CONTACTS);
    mServices.mOverZombie = &zombies[1];
    // One update drops the contact that is over and reacts to the others. The dropped one must not
    // get a last reaction, which the count of 0 for zombies[1] confirms.
    vehicle.Update(0.02f);
    EXPECT_EQ(vehicle.GetNumContacts(), cVehicle::MAX_CONTACTS - 1);
    EXPECT_EQ(mServices.mReactions.size(), static_cast<size_t>(cVehicle::MAX_CONTACTS - 1));
    EXPECT_EQ(std::count(mServices.mReactions.begin(), mServices.mReactions.end(), &zombies[1]), 0);

    vehicle.PlaceActorInSeat(Player(1), 0);
    vehicle.mLeanAngle = 0.5f;
    vehicle.mSpinState = cVehicle::SPIN_DONUT;
    // The long frame shows that the kit receives the clamped time: the tyre marks get 0.05 s, not
    // 0.2 s. With a driver in the seat the five driving values go out as well, the second being
    // the lean angle, and the donut starts the rumble for player 1.
    vehicle.Update(0.2f);
    ASSERT_EQ(mServices.mKit.mValues.size(), 5u);
    EXPECT_FLOAT_EQ(mServices.mKit.mValues[1], 0.5f);
    ASSERT_EQ(mServices.mKit.mTyreMarks.size(), 1u);
    EXPECT_FLOAT_EQ(mServices.mKit.mTyreMarks[0], 0.05f);
    ASSERT_EQ(mServices.mRumbles.size(), 1u);
    EXPECT_EQ(mServices.mRumbles[0], (std::pair<int32_t, int32_t>{1, cVehicle::SPIN_RUMBLE_EFFECT}));
}

TEST_F(VehicleTest, TheSportsCarsDrivenWheelsSpinInADonutAndAWithdrawnPropIsNoGround) {
    auto sports = MakeItem<cVehicleItem>("SportsCar");
    // The item is replaced before the vehicle is made, because Make takes the fixture's current
    // item.
    mItem = std::move(sports);
    cVehicle& vehicle = MakeWithBody();
    Scene().SetElapsedSeconds(2.0f);
    vehicle.mSpinState = cVehicle::SPIN_DONUT;
    const MATRIX44 rear = vehicle.GetWheelWorldTransform(2, true);
    const MATRIX44 front = vehicle.GetWheelWorldTransform(1, true);
    ASSERT_EQ(mServices.mKit.mAngles.size(), 2u);
    // At 2 s of scene time and 9.5 turns per second a driven wheel has turned 19 times, about
    // 119.4 radians. The angle comes from the scene clock and not from a sum kept per frame.
    EXPECT_NEAR(mServices.mKit.mAngles[0], 2.0f * 9.5f * 2.0f * 3.14159265f, 1e-3f);
    EXPECT_EQ(mServices.mKit.mAngles[1], 0.0f) << "a front wheel is not driven";
    // The kit places the wheel at x = 1 and the car sits at the origin, so the rest is the visual
    // offset: 0.3 outwards for wheel 2 and -0.3 for wheel 1.
    EXPECT_FLOAT_EQ(rear.GetTranslation().x, 1.3f);
    EXPECT_FLOAT_EQ(front.GetTranslation().x, 0.7f);

    tDynamicPropParams params;
    params.mItem = mItem.get();
    cDynamicProp* ground = mManager->CreateDynamicProp(params);
    mServices.mUnder = ground;
    mServices.mKit.mContact = true;
    vehicle.PostPhysicsUpdate(0.02f);
    EXPECT_EQ(vehicle.mWheelContactProps[0], ground);
    ground->mTransform->mFlag2 |= tPropFlags::FLAG2_WITHDRAWN;
    vehicle.PostPhysicsUpdate(0.02f);
    EXPECT_EQ(vehicle.mWheelContactProps[0], nullptr);
    // Written by hand, since the update has just emptied the wheel's entry. A removed prop must be
    // dropped from the contact list at once, or the wheel would point to a prop that no longer
    // exists.
    vehicle.mWheelContactProps[1] = ground;
    vehicle.OnPropRemoved(ground);
    EXPECT_EQ(vehicle.mWheelContactProps[1], nullptr);
}

TEST_F(VehicleTest, ARemotePlayersInputDrivesTheInputTableOnlyForPlayersZeroToThree) {
    cVehicle& vehicle = MakeWithBody();
    // Only the flag is set and no actor is seated, as the input comes from the network fields and
    // not from a local driver.
    vehicle.mVehicleFlags |= cVehicle::VFLAG_HAS_DRIVER;
    vehicle.mNetThrottle = 0.75f;
    vehicle.mNetBrake = 0.25f;
    vehicle.mNetSteer = -0.5f;
    uint32_t& control = *vehicle.GetOwner()->mControl;
    vehicle.Update(0.02f);
    EXPECT_TRUE(mServices.mRemoteInputs.empty()) << "offline";
    Connect();
    for (auto [owner, written] : {std::pair{1u, true}, {0u, false}, {4u, false}}) {
        mServices.mRemoteInputs.clear();
        // Replaces the owner bits and keeps the rest of the word. The reference goes to the prop's
        // live control word, so the next update already sees the new owner. Owner 4 lies past the
        // last player, 3, and must not reach the input table.
        control = (control & ~CONTROL_OWNER_BITS) | owner;
        vehicle.Update(0.02f);
        ASSERT_EQ(mServices.mRemoteInputs.size(), written ? 1u : 0u) << owner;
        if (written) {
            EXPECT_EQ(mServices.mRemoteInputs[0], (std::vector<float>{1.0f, 0.75f, 0.25f, -0.5f}));
        }
    }
    EXPECT_FALSE(vehicle.IsDriverLocalOrUnowned()) << "owner 4 is not the local player";
}

TEST_F(VehicleTest, ThePhysicsBuildGetsTheCollidableMeshesTheHashedNameAndTheSeatLocators) {
    testsupport::cPropModelBuilder builder;
    // Only the meshes marked true are collidable, so the list has two shapes. The second one keeps
    // its mesh index 2 from the model, not its place in the list, and the camera shape index is
    // counted in the same way.
    builder.Mesh("COL_MAINShape", true).Mesh("Body", false).Mesh("COL_CameraShape", true);
    builder.Locator(50, 0, COORD3(1.0f, 2.0f, 3.0f)).Locator(51, 0, COORD3(4.0f, 5.0f, 6.0f));
    const cModel model = builder.Build();
    cTransModel instance(&model, true, true);
    mItem->mSeatLocatorTypes[0] = 50;
    mItem->mSeatLocatorTypes[1] = 51;
    mItem->mWeight = 900.0f;
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring the locators" : "taking the locators");
        mItem->mIgnoreSeatLocators = ignore;
        // Taking the locators writes their positions into the item, which both turns of the loop
        // share. Without this reset the second turn would still find the y of 2.0 from the first
        // and seem to take a locator it should ignore.
        mItem->mSeats[0] = COORD3(0.0f, 0.0f, 0.0f);
        cVehicle& vehicle = Make(false);
        cDynamicProp* prop = vehicle.GetOwner();
        prop->mModelInstance = &instance;
        EXPECT_EQ(vehicle.CreatePhysicsObject(&Scene(), "Zone", 7, false), &mServices.mBody);
        ASSERT_EQ(mServices.mShapes.size(), 2u);
        EXPECT_EQ(mServices.mShapes[1].mMeshIndex, 2);
        EXPECT_FLOAT_EQ(mServices.mShapes[0].mMass, 900.0f);
        // The name is put together as zone, colon, item name, at sign and the number passed in,
        // and is then hashed.
        EXPECT_EQ(mServices.mShapeName, HashName("Zone:Car@7"));
        EXPECT_EQ(vehicle.mCameraShapeIndex, 2);
        EXPECT_NE(prop->mTransform->mFlag2 & tPropFlags::FLAG2_PHYSICS_CREATED, 0u);
        // Holds in both turns: the locators are looked up and kept even when the item ignores
        // them. Ignoring only stops their positions from replacing the seat positions.
        EXPECT_EQ(vehicle.mSeatLocators[1], model.GetLocator(1));
        EXPECT_FLOAT_EQ(mItem->mSeats[0].y, ignore ? 0.0f : 2.0f);
        EXPECT_EQ(vehicle.mNumWheels, 4);
        EXPECT_EQ(vehicle.GetKit(), &mServices.mKit);
        // The model instance is local and the body belongs to the services, so the prop must give
        // up both before it is destroyed.
        prop->mModelInstance = nullptr;
        prop->mPhysicsObject = nullptr;
    }

    // Past 64 collidable meshes the rest stay out of the list.
    testsupport::cPropModelBuilder many;
    for (int32_t i = 0; i < 70; ++i) many.Mesh(("COL_Part" + std::to_string(i)).c_str(), true);
    const cModel big = many.Build();
    cTransModel bigInstance(&big, true, true);
    cVehicle& vehicle = Make(false);
    vehicle.GetOwner()->mModelInstance = &bigInstance;
    vehicle.CreatePhysicsObject(&Scene(), "Zone", 0, false);
    EXPECT_EQ(mServices.mShapes.size(), static_cast<size_t>(cVehicle::MAX_SHAPES));
    vehicle.GetOwner()->mModelInstance = nullptr;
    vehicle.GetOwner()->mPhysicsObject = nullptr;
}

TEST_F(VehicleTest, PartAnimationsKeepOneEntryPerKeyAndEightAtMost) {
    cVehicle& vehicle = Make(true);
    for (int32_t key = 1; key <= cVehicle::NUM_PART_ANIMATIONS; ++key)
        ASSERT_NE(vehicle.StartPartAnimation(key, 100 + key, 1, 0), nullptr);
    EXPECT_EQ(vehicle.StartPartAnimation(99, 5, 1, 1), nullptr) << "a ninth key finds no room";
    // The table is full, yet key 3 succeeds because its own entry is used again. Animation 103
    // becomes 7 and its time starts again from 0, while the number of entries stays the same.
    cVehicle::tPartAnimation* again = vehicle.StartPartAnimation(3, 7, 2, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mAnimation, 7);
    EXPECT_EQ(again->mTime, 0.0f);
    EXPECT_EQ(again->mLoop, 1);
    EXPECT_EQ(vehicle.GetNumPartAnimations(), cVehicle::NUM_PART_ANIMATIONS);
}

TEST_F(VehicleTest, ExpiringPostsTheSoundOnlyForAPlayersCarThatWasNotDamagedOrSpawnedToGo) {
    struct tCase {
        const char* mName;
        bool mPlayerDriver, mNPCDriver, mDamaged, mSpawnBit;
        bool mPosted;
    } cases[] = {
        {"a player drives", true, false, false, false, true}, {"nobody drives", false, false, false, false, false},
        {"an NPC drives", false, true, false, false, false},  {"already damaged", true, false, true, false, false},
        {"spawned to go", true, false, false, true, false},
    };
    for (const tCase& c : cases) {
        mServices.mEvents.clear();
        cVehicle& vehicle = Make(true);
        if (c.mPlayerDriver) vehicle.PlaceActorInSeat(Player(0), 0);
        // SetPassengerSeat is used because AddPassenger would put an NPC in seat 1, and the case
        // needs it in the driver's seat.
        if (c.mNPCDriver) vehicle.SetPassengerSeat(mNPC.get(), 0);
        if (c.mDamaged) vehicle.GetOwner()->mTransform->mFlag |= cDynamicProp::FLAG_DAMAGED_STATE;
        if (c.mSpawnBit) vehicle.GetOwner()->mSpawnBits |= 0x2;
        vehicle.Expire();
        EXPECT_EQ(mServices.mEvents, c.mPosted ? std::vector<std::string>{"PropExpired"} : std::vector<std::string>{})
            << c.mName;
        // Both actors are taken out whether or not this case seated them; removing one who is not
        // seated changes nothing. Otherwise the next turn would start with an actor still sitting
        // in the old vehicle.
        vehicle.RemovePassenger(Player(0), true);
        vehicle.RemovePassenger(mNPC.get(), true);
    }
}

TEST_F(VehicleTest, TheReadOutsFollowTheirSettings) {
    cVehicle& vehicle = MakeWithBody();
    float cursor[2] = {0.5f, 0.0f};
    // With the settings off, nothing is drawn and the cursor does not move, so the text of
    // whatever draws next leaves no gap.
    vehicle.DebugDraw(cursor, 0.1f);
    EXPECT_TRUE(mServices.mLines.empty());
    EXPECT_FLOAT_EQ(cursor[1], 0.0f);

    gConfig.vehicle_show_info = 1;
    gConfig.vehicle_show_health_info = 1;
    vehicle.mDriveDirection = cVehicle::DRIVE_REVERSE;
    vehicle.DebugDraw(cursor, 0.1f);
    ASSERT_GE(mServices.mLines.size(), 10u);
    EXPECT_EQ(mServices.mLines[0], "Vehicle Info");
    EXPECT_EQ(mServices.mLines[5], "Properties");
    EXPECT_EQ(mServices.mLines[6], "  [0] : Strength = 10.00, length = 0.00");
    // Found by its heading, because the number of lines before it depends on the vehicle. The
    // state is expected on the line right after the heading.
    const auto spin = std::find(mServices.mLines.begin(), mServices.mLines.end(), "QUICK TURN STATE");
    ASSERT_NE(spin, mServices.mLines.end());
    EXPECT_EQ(*(spin + 1), "notInQuickSpin");
    EXPECT_NE(std::find(mServices.mLines.begin(), mServices.mLines.end(), "RPM: 3000"), mServices.mLines.end());
    EXPECT_NE(std::find(mServices.mLines.begin(), mServices.mLines.end(), "Brake / Reverse State : Reverse"),
              mServices.mLines.end());
    EXPECT_EQ(mServices.mLines.back(), "Steering angle: 0.00");
    // Each line moves the cursor down by one line height, so its y tells how many lines were
    // drawn. The health text goes into the world and does not count.
    EXPECT_FLOAT_EQ(cursor[1], 0.1f * static_cast<float>(mServices.mLines.size()));
    EXPECT_EQ(mServices.mWorldLines, (std::vector<std::string>{"Vehicle Health: 20.0 / 20.0"}));

    // The driving read-out shows while a driver sits in.
    mServices.mWorldLines.clear();
    gConfig.online_display_vehicle_info = 1;
    // The setting is on but nobody drives, so nothing may appear. The flag set below is enough to
    // bring the five lines up.
    vehicle.Render(nullptr, 0, 0.0f);
    EXPECT_TRUE(mServices.mWorldLines.empty());
    vehicle.mVehicleFlags |= cVehicle::VFLAG_HAS_DRIVER | cVehicle::VFLAG_BRAKING;
    vehicle.mSteerInput = 0.5f;
    vehicle.mThrottle = 0.25f;
    vehicle.Render(nullptr, 0, 0.0f);
    ASSERT_EQ(mServices.mWorldLines.size(), 5u);
    EXPECT_EQ(mServices.mWorldLines[1], "SX: 0.50 Thtl: 0.25");
    // The braking flag was set and the accelerating one was not, hence Y and N.
    EXPECT_EQ(mServices.mWorldLines[2], "Brake: Y Accl: N");
}

TEST_F(VehicleTest, HeadingPitchCartsAndAFrontWheelUp) {
    for (auto [name, cart] :
         {std::pair{"IndustrialCart", true}, {"SecurityCart", true}, {"PostalCart", true}, {"Car", false}}) {
        auto item = MakeItem<cVehicleItem>(name);
        EXPECT_EQ(Make(true, item.get()).IsCart(), cart) << name;
        mVehicles.pop_back();
    }
    // Axle 0 steers and carries two wheels, which makes wheels 0 and 1 the front pair. Its radius
    // of 0.4 is what GetHeight adds to the height of the prop.
    mItem->mAxleSets[0].mRadius = 0.4f;
    mItem->mAxleSets[0].mDoesWheelSteer = true;
    mItem->mNumberOfWheelsPerAxle = 2;
    mItem->mNumberOfWheels = 4;
    cVehicle& bodiless = Make(true);
    bodiless.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -0.3f, false);
    // The sign is turned round: a rotation of -0.3 about the x axis lifts the nose, and GetPitch
    // reports it as +0.3.
    EXPECT_NEAR(bodiless.GetPitch(), 0.3f, 1e-5f) << "nose up";
    bodiless.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
    // The heading comes from the vehicle's own mRotation. The prop's transform still holds the
    // pitched rotation, which has no turn about the up axis.
    EXPECT_NEAR(bodiless.GetHeading(), 1.0f, 1e-5f);
    cVehicle& vehicle = MakeWithBody();
    EXPECT_FLOAT_EQ(vehicle.GetHeight(), vehicle.GetOwner()->GetPhysicsHeight() + 0.4f);

    // The front pair steers: it alone in the air is a wheelie.
    mServices.mKit.mContactMask = 0xC;
    // The mask 0xC leaves both front wheels up and both rear wheels down. With 0xE wheel 1
    // touches, and one front wheel down is enough to end the wheelie.
    EXPECT_TRUE(vehicle.IsFrontWheelUp());
    mServices.mKit.mContactMask = 0xE;
    EXPECT_FALSE(vehicle.IsFrontWheelUp());
    mServices.mKit.mContactMask = 0x4;
    // Only wheel 2 touches. Both rear wheels have to be on the ground, so a car balancing on one
    // of them does not count.
    EXPECT_FALSE(vehicle.IsFrontWheelUp());
}

// ---- Network ----

TEST_F(VehicleTest, InputChangesOfMoreThanATenthAndAFifthOrAnOldSendAreSent) {
    cVehicle& vehicle = Make(true);
    tPropSendTracking tracking;
    vehicle.mNetSteer = 0.2f;
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking)) << "exactly 0.2";
    // The throttle has its own, smaller limit than the steering: 0.21 is enough here while the
    // steering at exactly 0.2 is not. The change is measured from the input last sent.
    vehicle.mNetThrottle = 0.21f;
    EXPECT_TRUE(vehicle.NeedsNetworkSend(tracking));
    // Makes the current input the new base for comparison. From here on nothing has changed, so
    // only the age of the last send can ask for another one.
    vehicle.MarkInputSent();
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking));
    tracking.mTime = 0.3f;
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking));
    // The limit of 0.3 s is itself not old enough; just past it the same input is sent again, so a
    // lost unit is made good even when the driver holds still.
    tracking.mTime = 0.31f;
    EXPECT_TRUE(vehicle.NeedsNetworkSend(tracking));
}

TEST_F(VehicleTest, ReceivedInputIsBoundedRefusedWhenNotANumberAndDroppedFromAnotherSession) {
    cVehicle& vehicle = Make(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        float mSteer, mThrottle, mBrake;
        int32_t mParity;
        bool mApplied;
        float mWantSteer, mWantThrottle, mWantBrake;
    };
    const tCase cases[] = {
        {0.5f, 0.25f, 0.0f, 0, true, 0.5f, 0.25f, 0.0f},
        {-3.0f, 2.0f, -1.0f, 0, true, -1.0f, 1.0f, 0.0f},
        {nan, 0.5f, 0.5f, 0, false, -1.0f, 1.0f, 0.0f},
        {0.1f, 0.1f, 0.1f, 1, false, -1.0f, 1.0f, 0.0f},
    };
    // One vehicle goes through all the cases, so a refused record must leave what the case before
    // it applied. The last two rows therefore expect -1, 1 and 0 from the second row, where -3 was
    // raised to -1, 2 lowered to 1 and -1 raised to 0.
    for (const tCase& c : cases) {
        cVehicleNetState record;
        record.mSteer = c.mSteer;
        record.mThrottle = c.mThrottle;
        record.mBrake = c.mBrake;
        // The session parity sits in bit 10 of the word. A 1 there does not match the parity of 0
        // that the vehicle expects, so the record is dropped although its numbers are good.
        record.mWord = static_cast<uint16_t>(c.mParity << 10);
        // Reading only stores the record and applying takes it over. A NaN has to be refused as a
        // whole, since limits built on comparisons do not reliably catch it and it would spread
        // through the physics.
        vehicle.ReadNetworkState(record);
        EXPECT_EQ(vehicle.ApplyNetworkState(0), c.mApplied);
        EXPECT_FLOAT_EQ(vehicle.mNetSteer, c.mWantSteer);
        EXPECT_FLOAT_EQ(vehicle.mNetThrottle, c.mWantThrottle);
        EXPECT_FLOAT_EQ(vehicle.mNetBrake, c.mWantBrake);
    }
    EXPECT_FALSE(vehicle.ApplyNetworkState(0)) << "nothing waits";
}

// The units the owner sends, as they would travel.
class cUnitCatcher : public cPropNetServices {
public:
    // Copies the bytes, because the buffer is the sender's. Each send replaces the one before, so
    // a test that still needs a unit must copy it first.
    bool SendPropState(const uint8_t* unit, int32_t length, int32_t, int32_t) override {
        mUnit.assign(unit, unit + length);
        return true;
    }
    std::vector<uint8_t> mUnit;
};

TEST_F(VehicleTest, TheDriverInputTravelsAfterThePropStateAndWaitsForTheApplyStep) {
    cUnitCatcher catcher;
    SetPropNetServices(&catcher);
    Connect();
    cVehicle& vehicle = Make(true);
    cDynamicProp* prop = vehicle.GetOwner();
    // Links the prop to the vehicle, so that sending, receiving and applying on the prop reach the
    // driver input. TearDown cuts this link again.
    prop->SetExtension(&vehicle);
    prop->mTransform->mInstanceId = 0x40;
    vehicle.mNetSteer = -0.5f;
    vehicle.mNetThrottle = 1.0f;
    vehicle.mNetBrake = 0.25f;
    tPropSendTracking tracking;
    EXPECT_TRUE(vehicle.NeedsNetUpdate(tracking));
    ASSERT_TRUE(vehicle.FillNetUpdate(tracking));
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking)) << "what went out is the input last sent";
    const std::vector<uint8_t> unit = catcher.mUnit;
    ASSERT_EQ(unit.size(), static_cast<size_t>(tPropNetHeader::WIRE_SIZE + vehicle.mNetState[0].GetWireSize()));

    // The unit goes back to the same prop that sent it. Clearing the input first proves that the
    // values at the end came out of the unit and were not simply left over.
    vehicle.mNetSteer = vehicle.mNetThrottle = vehicle.mNetBrake = 0.0f;
    // One byte short is refused before anything is stored: the dirty mark stays 0, so no half-read
    // input waits to be applied.
    EXPECT_FALSE(ReceivePropNetUnit(*mManager, unit.data(), static_cast<int32_t>(unit.size()) - 1, 0));
    EXPECT_EQ(vehicle.mNetStateDirty, 0);
    ASSERT_TRUE(ReceivePropNetUnit(*mManager, unit.data(), static_cast<int32_t>(unit.size()), 0));
    EXPECT_EQ(vehicle.mNetStateDirty, 1);
    EXPECT_FLOAT_EQ(vehicle.mNetSteer, 0.0f) << "received input waits for the apply step";
    // The prop's network step is also where a waiting record is applied. It clears the dirty mark
    // and only then do the received steering, throttle and brake show up.
    prop->SendNetState(false);
    EXPECT_EQ(vehicle.mNetStateDirty, 0);
    EXPECT_FLOAT_EQ(vehicle.mNetSteer, -0.5f);
    EXPECT_FLOAT_EQ(vehicle.mNetThrottle, 1.0f);
    EXPECT_FLOAT_EQ(vehicle.mNetBrake, 0.25f);
}

TEST(VehicleNetState, RoundTripsItsInputsAfterTheBaseAndRefusesShortOrBadRecords) {
    for (bool shortForm : {true, false}) {
        cVehicleNetState sent(shortForm);
        sent.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        sent.mSteer = -0.5f;
        sent.mThrottle = 0.75f;
        sent.mBrake = 1.0f;
        uint8_t wire[128] = {};
        const int32_t size = sent.Write(wire, sizeof(wire));
        ASSERT_EQ(size, sent.GetWireSize());
        EXPECT_EQ(size, shortForm ? cVehicleNetState::SHORT_WIRE_SIZE : cVehicleNetState::FULL_WIRE_SIZE);
        // A buffer one byte too small gives -1 instead of a cut record. The same bytes are read
        // back below, so the failed write must also have left them usable.
        EXPECT_EQ(sent.Write(wire, size - 1), -1);

        cVehicleNetState received(shortForm);
        int32_t consumed = 0;
        ASSERT_TRUE(received.Read(wire, size, &consumed));
        EXPECT_EQ(consumed, size);
        EXPECT_FLOAT_EQ(received.mSteer, -0.5f);
        EXPECT_FLOAT_EQ(received.mThrottle, 0.75f);
        EXPECT_FLOAT_EQ(received.mBrake, 1.0f);
        EXPECT_FLOAT_EQ(received.mPosition.y, 2.0f);

        cVehicleNetState untouched(shortForm);
        EXPECT_FALSE(untouched.Read(wire, size - 1));
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The brake is the last float of the record, so its bytes are the final four. They are
        // overwritten through memcpy because a position in a byte buffer need not be aligned for a
        // float.
        std::memcpy(wire + size - 4, &nan, sizeof(nan));
        EXPECT_FALSE(untouched.Read(wire, size));
        // The refused reads must not have written into the record, so the brake still has its
        // start value.
        EXPECT_EQ(untouched.mBrake, 0.0f);
    }
}

}  // namespace

TEST_F(VehicleTest, LocalOffsetExitPositionAndDamageCurves) {
    mItem->mSeats[0] = COORD3(0.4f, 1.0f, 0.0f);
    mItem->mSeats[1] = COORD3(-0.4f, 1.0f, -0.5f);
    cVehicle& vehicle = Make(true);
    // Turned a quarter to the right about up and moved: local forward (+z) points along world +x.
    vehicle.GetOwner()->mTransform->mPosition = COORD3(10.0f, 0.0f, 5.0f);
    vehicle.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false);
    struct tOffsetCase {
        COORD3 mPoint;
        COORD3 mLocal;
    };
    // The first point lies 3 along world +x from the vehicle, which is its forward, so the answer
    // is z = 3. The third lies 1 along world -z, which after the quarter turn is the vehicle's +x
    // side.
    for (const tOffsetCase& c : {tOffsetCase{COORD3(13.0f, 0.0f, 5.0f), COORD3(0.0f, 0.0f, 3.0f)},
                                 tOffsetCase{COORD3(8.0f, 1.0f, 5.0f), COORD3(0.0f, 1.0f, -2.0f)},
                                 tOffsetCase{COORD3(10.0f, 0.0f, 4.0f), COORD3(1.0f, 0.0f, 0.0f)}}) {
        const COORD3 local = vehicle.GetLocalOffsetTo(c.mPoint);
        EXPECT_NEAR(local.x, c.mLocal.x, 1e-4f);
        EXPECT_NEAR(local.y, c.mLocal.y, 1e-4f);
        EXPECT_NEAR(local.z, c.mLocal.z, 1e-4f);
    }
    // Each seat steps out on its own side; a seat the vehicle has not answers the vehicle's place.
    struct tExitCase {
        int32_t mSeat;
        COORD3 mWorld;
    };
    // The exit lies 1 further out than the seat on the seat's own side. Seat 0 at x = 0.4 becomes
    // 1.4, and local +x is world -z, so z is 5 - 1.4 = 3.6. Seat 1 goes the other way to 6.4, and
    // its local z of -0.5 moves world x to 9.5.
    for (const tExitCase& c : {tExitCase{0, COORD3(10.0f, 1.0f, 3.6f)}, tExitCase{1, COORD3(9.5f, 1.0f, 6.4f)},
                               tExitCase{2, COORD3(10.0f, 0.0f, 5.0f)}, tExitCase{-1, COORD3(10.0f, 0.0f, 5.0f)}}) {
        const COORD3 exit = vehicle.GetExitPosition(c.mSeat);
        EXPECT_NEAR(exit.x, c.mWorld.x, 1e-4f) << c.mSeat;
        EXPECT_NEAR(exit.y, c.mWorld.y, 1e-4f) << c.mSeat;
        EXPECT_NEAR(exit.z, c.mWorld.z, 1e-4f) << c.mSeat;
    }
    // base + factor x max(0, speed x 3.6 - threshold): the standing victim's curve and the grounded one's.
    mItem->mDamageBOSSMinSpeed = 20.0f;
    // The three BOSS fields feed the curve for a standing victim and the three SURV fields the one
    // for a victim on the ground, as the numbers below show.
    mItem->mDamageBOSSPerKMH = 2.0f;
    mItem->mDamageBOSSFlat = 25.0f;
    mItem->mDamageSURVMinSpeed = 5.0f;
    mItem->mDamageSURVPerKMH = 1.0f;
    mItem->mDamageSURVFlat = 40.0f;
    struct tCurveCase {
        bool mOnGround;
        float mSpeed;
        float mDamage;
    };
    // At speed 10 the factor 3.6 gives 36. Standing: 25 + 2 x (36 - 20) = 57; on the ground: 40 +
    // 1 x (36 - 5) = 71. Speed 5 gives 18, below the threshold of 20, so only the flat 25 remains
    // and the damage never drops under it.
    for (const tCurveCase& c : {tCurveCase{false, 0.0f, 25.0f}, tCurveCase{false, 5.0f, 25.0f},
                                tCurveCase{false, 10.0f, 57.0f}, tCurveCase{true, 1.0f, 40.0f},
                                tCurveCase{true, 10.0f, 71.0f}})
        EXPECT_NEAR(vehicle.GetDamageCurve(c.mOnGround).Evaluate(c.mSpeed), c.mDamage, 1e-3f)
            << c.mOnGround << " " << c.mSpeed;
}
