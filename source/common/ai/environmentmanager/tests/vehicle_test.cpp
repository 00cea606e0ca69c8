// The vehicle game object: its seats and the two halves of entering, leaving with its claims and
// notifications, the clamped frame time, and the driver input it trades with the peer.
#include "source/common/ai/environmentmanager/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

class cNoMembers : public cAIMemberFactory {
public:
    cAIInterface* Create(eAIMember, int32_t, cScene*, cAIInterface* const*) override { return nullptr; }
    void Destroy(eAIMember, cAIInterface*) override {}
};

// The seat notifications in the order they arrive.
class cSeatAIManager : public cAIManager {
public:
    cSeatAIManager(cScene* scene, cAIMemberFactory& members) : cAIManager(scene, members) {}
    void OnActorEnteredVehicle(cGameActor*, cProp*) override { mNotes.push_back("placed"); }
    void OnNotify36(cGameActor*, cVehicle*) override { mNotes.push_back("began"); }
    void OnNotify151(cVehicle*, tAIWord, tAIWord) override { mNotes.push_back("finished"); }
    void OnNotify37(tAIWord, tAIWord) override { mNotes.push_back("got out"); }
    void OnNotify38(cGameActor*, cVehicle*, int32_t) override { mNotes.push_back("got out"); }
    std::vector<std::string> mNotes;
};

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&Scene());
        mAI = std::make_unique<cSeatAIManager>(&Scene(), mNoMembers);
        Scene().SetAIManagerOverride(mAI.get());
        mItem = MakeItem<cVehicleItem>("Car");
        mItem->mNumberOfSeats = 2;
        for (int32_t i = 0; i < 3; ++i) mPlayers.push_back(std::make_unique<cPlayerActor>(&Scene(), 0, i));
        mNPC = std::make_unique<cNPCActor>(&Scene(), 0, nullptr, nullptr, nullptr, 0);
        mNPC->mRole = ROLE_NPC;
        mNPC->mControlState = 0;
    }
    void TearDown() override {
        mVehicles.clear();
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
        if (ready) prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        return *mVehicles.back();
    }
    cGameActor* Player(int32_t index) { return mPlayers[static_cast<size_t>(index)].get(); }

    gametest::cGameWorld mWorld;
    cNoMembers mNoMembers;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cSeatAIManager> mAI;
    std::unique_ptr<cVehicleItem> mItem;
    std::vector<std::unique_ptr<cPlayerActor>> mPlayers;
    std::unique_ptr<cNPCActor> mNPC;
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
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
}

TEST_F(VehicleTest, ASeatCountFromDataIsClampedToOneToFour) {
    for (auto [given, kept] : {std::pair{0, 1}, {-3, 1}, {3, 3}, {4, 4}, {9, 4}}) {
        mItem->mNumberOfSeats = given;
        cVehicle& vehicle = Make(true);
        EXPECT_EQ(vehicle.GetNumSeats(), kept) << given;
        // However many seats the data asked for, placing never reaches past the four.
        vehicle.PlaceActorInSeat(Player(0), kept);
        EXPECT_FALSE(vehicle.IsSeated(Player(0))) << given;
    }
}

TEST_F(VehicleTest, PassengersFillTheSeatsInOrderAndASurvivorStartsAtSeatOne) {
    cVehicle& vehicle = Make(true);
    EXPECT_TRUE(vehicle.AddPassenger(Player(0)));
    EXPECT_TRUE(vehicle.AddPassenger(Player(1)));
    EXPECT_FALSE(vehicle.AddPassenger(Player(2))) << "two seats only";
    EXPECT_EQ(vehicle.GetSeatOccupant(0), Player(0));
    EXPECT_EQ(vehicle.GetSeatOccupant(1), Player(1));
    EXPECT_EQ(vehicle.GetSeatOfActor(Player(2)), 0) << "not seated reads as the driver's seat";
    EXPECT_FALSE(vehicle.IsSeated(Player(2)));
    EXPECT_TRUE(vehicle.AddPassenger(Player(1)));
    EXPECT_EQ(vehicle.CountOccupants(), 2) << "a seated actor keeps its one seat";

    cVehicle& other = Make(true);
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
    SetRenderLayerBits(*prop->mControl, 1, 3, false);
    vehicle.PlaceActorInSeat(Player(2), 0);
    EXPECT_EQ(vehicle.GetDriver(), Player(2));
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.mInputSlot, 2);
    EXPECT_NE(prop->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_EQ(Player(2)->GetStatusInfo().mVehicle, &vehicle);
    EXPECT_EQ(Player(2)->GetStatusInfo().mAnimState, cVehicle::ANIM_DRIVER_SEATED);
    EXPECT_EQ(GetControlMark(*prop->mControl, 2), 2u);
    EXPECT_EQ(GetControlMark(*prop->mControl, 1), 0u) << "the other claims are cleared";
    EXPECT_FALSE(vehicle.CanChangeOwner());

    EXPECT_EQ(vehicle.RemovePassenger(Player(2), false), 0);
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.mInputSlot, -1);
    EXPECT_EQ(prop->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_EQ(GetControlMark(*prop->mControl, 2), 1u) << "a player who leaves keeps claim 1";
    EXPECT_EQ(Player(2)->GetStatusInfo().mVehicle, nullptr);
    EXPECT_EQ(mAI->mNotes, (std::vector<std::string>{"placed", "began", "finished", "got out", "got out"}));
}

TEST_F(VehicleTest, EnteringWaitsUntilThePropIsReady) {
    cVehicle& vehicle = Make(false);
    vehicle.PlaceActorInSeat(Player(0), 0);
    vehicle.Update(0.02f);
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 1);
    vehicle.BeginEnter(Player(0));
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 1) << "an actor waits once";

    vehicle.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    vehicle.Update(0.02f);
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 0);
}

TEST_F(VehicleTest, AFifthPendingEnterIsDroppedAndGivesItsSeatBack) {
    mItem->mNumberOfSeats = 4;
    cVehicle& vehicle = Make(false);
    cNPCActor extra(&Scene(), 0, nullptr, nullptr, nullptr, 0);
    for (int32_t i = 0; i < 3; ++i) vehicle.PlaceActorInSeat(Player(i), i);
    vehicle.PlaceActorInSeat(mNPC.get(), 3);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 4);
    vehicle.RemovePassenger(mNPC.get(), false);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 3) << "leaving frees the actor's pending entry";
    vehicle.PlaceActorInSeat(mNPC.get(), 3);
    // A fifth has no entry left: it is not left half in.
    extra.GetStatusInfo().mVehicle = &vehicle;
    vehicle.BeginEnter(&extra);
    EXPECT_EQ(vehicle.GetNumPendingEnters(), 4);
    EXPECT_FALSE(vehicle.IsSeated(&extra));
    EXPECT_EQ(extra.GetStatusInfo().mVehicle, nullptr);
}

TEST_F(VehicleTest, RemovingAnUnseatedActorLeavesTheDriversSeatFlag) {
    cVehicle& vehicle = Make(true);
    vehicle.PlaceActorInSeat(Player(0), 0);
    EXPECT_EQ(vehicle.RemovePassenger(Player(1), false), -1);
    EXPECT_NE(vehicle.GetOwner()->mTransform->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN, 0u);
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_HAS_DRIVER, 0);
    EXPECT_EQ(vehicle.GetDriver(), Player(0));
}

TEST_F(VehicleTest, AnOccupantInTransitionHoldsTheVehicle) {
    cVehicle& vehicle = Make(true);
    vehicle.AddPassenger(Player(0));
    for (int32_t state : {138, 669, 866, 867}) {
        Player(0)->GetStatusInfo().mAnimState = state;
        EXPECT_TRUE(vehicle.HasOccupantInTransition()) << state;
        EXPECT_TRUE(vehicle.HandlesNetworkCorrection());
    }
    Player(0)->GetStatusInfo().mAnimState = cVehicle::ANIM_DRIVER_SEATED;
    EXPECT_FALSE(vehicle.HasOccupantInTransition());
}

TEST_F(VehicleTest, TheFrameTimeIsClampedAndAFrameOfNoLengthKeepsTheAcceleration) {
    cVehicle& vehicle = Make(true);
    vehicle.Update(0.2f);
    EXPECT_FLOAT_EQ(vehicle.mFrameTime, 0.05f);
    vehicle.mAcceleration = COORD3(1.0f, 2.0f, 3.0f);
    vehicle.mLinearVelocity = COORD3(5.0f, 0.0f, 0.0f);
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
    for (const tCase& c : cases) {
        auto item = MakeItem<cVehicleItem>(c.mName);
        cVehicle& vehicle = Make(true, item.get());
        EXPECT_EQ(vehicle.GetBikeKindIndex(), c.mKind) << c.mName;
        EXPECT_EQ(vehicle.IsWheelDriven(0), c.mFrontDriven) << c.mName;
        EXPECT_TRUE(vehicle.IsWheelDriven(2)) << c.mName;
        EXPECT_FLOAT_EQ(vehicle.GetWheelVisualOffset(1), c.mOffset1) << c.mName;
        mVehicles.pop_back();
    }
}

// ---- Network ----

TEST_F(VehicleTest, InputChangesOfMoreThanATenthAndAFifthOrAnOldSendAreSent) {
    cVehicle& vehicle = Make(true);
    tPropSendTracking tracking;
    vehicle.mNetSteer = 0.2f;
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking)) << "exactly 0.2";
    vehicle.mNetThrottle = 0.21f;
    EXPECT_TRUE(vehicle.NeedsNetworkSend(tracking));
    vehicle.MarkInputSent();
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking));
    tracking.mTime = 0.3f;
    EXPECT_FALSE(vehicle.NeedsNetworkSend(tracking));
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
    for (const tCase& c : cases) {
        cVehicleNetState record;
        record.mSteer = c.mSteer;
        record.mThrottle = c.mThrottle;
        record.mBrake = c.mBrake;
        record.mWord = static_cast<uint16_t>(c.mParity << 10);
        vehicle.ReadNetworkState(record);
        EXPECT_EQ(vehicle.ApplyNetworkState(0), c.mApplied);
        EXPECT_FLOAT_EQ(vehicle.mNetSteer, c.mWantSteer);
        EXPECT_FLOAT_EQ(vehicle.mNetThrottle, c.mWantThrottle);
        EXPECT_FLOAT_EQ(vehicle.mNetBrake, c.mWantBrake);
    }
    EXPECT_FALSE(vehicle.ApplyNetworkState(0)) << "nothing waits";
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
        std::memcpy(wire + size - 4, &nan, sizeof(nan));
        EXPECT_FALSE(untouched.Read(wire, size));
        EXPECT_EQ(untouched.mBrake, 0.0f);
    }
}

}  // namespace
