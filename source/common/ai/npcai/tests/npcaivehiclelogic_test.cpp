// The vehicle and ride-pushable logics over a survivor following player 0 in a game scene, with a real
// vehicle and a pushable prop; the physics tests and the shot intervals are the test's own.
#include "source/common/ai/npcai/assignments/npcaivehiclelogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/npcai/assignments/npcairidepushablelogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/playerai/playeraivehiclelogic.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A flat copy of the few event fields the tests compare. The seat and position are filled in for
// enter-exit events only; other kinds leave them at zero, so a zero there proves nothing about the
// event.
struct tSent {
    int32_t mType = 0;
    int32_t mAction = 0;  // the enter-exit action or the attach value
    int32_t mRouting = 0;
    int32_t mSeat = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mLine = 0;
};
// Global because the sender handed to the logics is a plain function with no object behind it.
// SetUp empties it for each test, and loops that expect a count of one empty it again for each
// case.
std::vector<tSent> gSent;

// Stands in for the real broadcast: the event is noted down and goes no further, so nothing it
// asks for happens. Tests that need the result, such as a seated survivor, set that state by hand.
void Record(const cGameActor&, cBroadcastEvent& event, const char*, int32_t line) {
    tSent sent;
    sent.mType = event.mBroadcastType;
    sent.mRouting = event.mRoutingMode;
    sent.mLine = line;
    // The type tag is checked before the cast, since the static_cast itself checks nothing. A
    // gunshot event matches neither branch and keeps action 0.
    if (event.mBroadcastType == cPlayerEnterExitVehicleBroadcastEvent::TYPE) {
        const auto& enter = static_cast<const cPlayerEnterExitVehicleBroadcastEvent&>(event);
        sent.mAction = enter.mAction;
        sent.mSeat = enter.mSeatIndex;
        sent.mPosition = enter.mSeatPosition;
    } else if (event.mBroadcastType == cNPCAIRidePushableLogic::EVENT_ATTACH_PUSHABLE) {
        sent.mAction = static_cast<const cAttachPropToPlayerBroadcastEvent&>(event).mAttachType;
    }
    gSent.push_back(sent);
}

// The exit paths are free unless listed as blocked (exit index and pass); the shot interval is the
// middle of its range and the frame a tenth of a second.
class cTestVehicleLogic : public cNPCAIVehicleLogic {
public:
    cTestVehicleLogic(cScene* scene) : cNPCAIVehicleLogic(scene, 21) { SetSender(Record); }
    // Keyed by pass as well as exit, so one exit can be blocked in the first pass and clear in the
    // second.
    std::set<std::pair<int32_t, int32_t>> mBlocked;  // (exit, pass)
    // Gets one entry per path query, blocked or clear, in the order asked, so its size is the
    // number of tries.
    std::vector<COORD3> mTried;
    int32_t mEngineValue = 0;
    cGameActor* mTarget = nullptr;
    bool mPartyGettingIn = false;

protected:
    // The logic passes a point, not an exit number, so the number is found again by matching the
    // point's offset from the vehicle against the table row for its seat kind. The offset is
    // compared without undoing any rotation, so the vehicle has to stand unturned, as the
    // fixture's car does.
    bool IsExitPathFree(const COORD3&, const COORD3& to, cGameActor&, cVehicle& vehicle, int32_t pass) override {
        mTried.push_back(to);
        const COORD3 offset = to - NPCVehiclePosition(vehicle);
        for (int32_t exit = 0; exit < NUM_VEHICLE_EXIT_POINTS; ++exit) {
            const COORD3 point = VEHICLE_EXIT_POINTS[GetVehicleSeatKind(vehicle)][exit];
            if ((offset - point).Length() < 1e-4f) return mBlocked.count({exit, pass}) == 0;
        }
        // A point that matches no table entry fails the test here, at the cause, and also counts
        // as blocked so the logic doesn't go on to use it.
        ADD_FAILURE() << "an exit point off the table";
        return false;
    }
    // A fixed draw makes shot times exact: a range of 0.5 to 1.5 gives 1.0 second.
    float DrawShotInterval(float minimum, float maximum) override { return 0.5f * (minimum + maximum); }
    void SelectTarget(cGameActor* actor) override {
        cNPCStatusInfo::tAttackTarget& target = actor->GetNPCStatusInfo()->mAttackTarget;
        // Cleared before the null check, so setting mTarget to null makes the survivor lose a
        // target it had before.
        target.Clear();
        if (mTarget != nullptr) target.mRef.mActor = tActorHandle::Of(mTarget);
    }
    // Constant, and separate from the scene clock: a test can move the clock by any amount while
    // per-frame changes still advance by a tenth of a second.
    float FrameTime(const cGameActor&) const override { return 0.1f; }
    bool IsPartyGettingIn(const cGameActor&) const override { return mPartyGettingIn; }
    int32_t EngineValue(const cVehicle&) const override { return mEngineValue; }
};

// Both physics answers are plain switches here, since a mount has one way to the ride point rather
// than a list of exits. The defaults let a mount through.
class cTestRideLogic : public cNPCAIRidePushableLogic {
public:
    cTestRideLogic(cScene* scene) : cNPCAIRidePushableLogic(scene, 21) { SetSender(Record); }
    bool mPathFree = true;
    bool mOccupied = false;

protected:
    bool IsOccupied(const cDynamicProp&, const cGameActor&) const override { return mOccupied; }
    bool IsPathFree(const COORD3&, const COORD3&, cGameActor&, const cPhysicsObject*) override { return mPathFree; }
};

class NPCVehicleLogics : public ::testing::Test {
protected:
    void SetUp() override {
        gSent.clear();
        // The world comes first because the props, the survivor and the logic are all built on its
        // scene.
        mWorld = std::make_unique<gametest::cGameWorld>();
        mProps = std::make_unique<handlertest::cPropKeeper>(mWorld->Scene());
        mPlayer = mWorld->ActivePlayer(0);
        mCarItem = testsupport::MakeItem<cVehicleItem>("Car");
        mCartItem = testsupport::MakeItem<cPortableItem>("Cart");
        mCharacter = std::make_unique<gametest::cNamed<cSurvivorItem>>("rider");
        mCharacter->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        tSpawnNPCRequest request;
        request.mCharacter = mCharacter.get();
        request.mRequestedSlot = 0;
        mNPC = mWorld->Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mNPC, nullptr);
        mNPC->GetStatusInfo().SetHealth(100.0f);
        mNPC->SetHeading(0.0f);
        PutInAnimState(mNPC, 62);
        // Follow target and activity together make the survivor a follower of player 0. Tests that
        // need a survivor without a leader clear the target again.
        Status().mSurvivor.mFollowTarget = mPlayer;
        Status().mSurvivor.mActivity = cNPCAISurvivorLogic::ACTIVITY_FOLLOW;
        mCarProp = mProps->Make(mCarItem.get(), COORD3(0.0f, 0.0f, 0.0f), 1);
        ASSERT_NE(mCarProp, nullptr);
        mCar = &mProps->Extend<cVehicle>(*mCarProp);
        // Seat 0 goes to the leader, which leaves seat 1 as the only free one; a single extra
        // passenger fills the car.
        mCar->SetNumSeats(2);
        // The leader drives the car.
        ASSERT_TRUE(mCar->SetPassengerSeat(mPlayer, 0));
        // A ride is recorded in three places: the vehicle's seat, the rider's status and the
        // controller's seat state. They are set separately here, and tests change one without the
        // others to see which of them a decision depends on.
        mPlayer->GetStatusInfo().mVehicle = mCar;
        mPlayer->GetController().mVehicleState = cNPCAIVehicleLogic::SEAT_RIDING;
        mLogic = std::make_unique<cTestVehicleLogic>(&mWorld->Scene());
    }
    // Runs in reverse of the set-up. The logic holds the scene and goes first, the car drops its
    // riders while both it and they still exist, and the props go before the world whose scene
    // they were made in.
    void TearDown() override {
        mLogic.reset();
        mCar->ForgetRiders();
        mProps.reset();
        mWorld.reset();
    }
    cNPCStatusInfo& Status() { return *mNPC->GetNPCStatusInfo(); }
    // The survivor seated beside the driver.
    void SeatNPC() {
        // Fills in the same three records as for the leader, because the recorded boarding event
        // never seats anyone.
        ASSERT_TRUE(mCar->SetPassengerSeat(mNPC, 1));
        Status().mVehicle = mCar;
        mNPC->GetController().mVehicleState = cNPCAIVehicleLogic::SEAT_RIDING;
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<handlertest::cPropKeeper> mProps;
    std::unique_ptr<cVehicleItem> mCarItem;
    std::unique_ptr<cPortableItem> mCartItem;
    std::unique_ptr<cNPCItem> mCharacter;
    std::unique_ptr<cTestVehicleLogic> mLogic;
    cPlayerActor* mPlayer = nullptr;
    cNPCActor* mNPC = nullptr;
    cDynamicProp* mCarProp = nullptr;
    cVehicle* mCar = nullptr;
};

}  // namespace

TEST_F(NPCVehicleLogics, AFollowerBoardsItsLeadersStoppedVehicleNearByWithAFreeSeat) {
    // The defaults describe a case that boards. Each later case changes one condition and expects
    // a refusal or, for the harmless variations, the same boarding, so a failure points at one
    // rule.
    struct tCase {
        const char* mName;
        float mDistance = 5.4f;
        int32_t mEngine = 0;
        int32_t mSkeleton = 0;
        int32_t mActivity = cNPCAISurvivorLogic::ACTIVITY_FOLLOW;
        int32_t mLeaderSeat = cNPCAIVehicleLogic::SEAT_RIDING;
        int32_t mBlock = 0;
        bool mHold = false;
        bool mSeatTaken = false;
        float mHealth = 10.0f;
        bool mBoards = true;
    };
    std::vector<tCase> cases(12);
    cases[0].mName = "5.4 away, stopped";
    cases[1].mName = "engine value 1 is stopped", cases[1].mEngine = 1;
    cases[2].mName = "the leader just got in", cases[2].mLeaderSeat = cNPCAIVehicleLogic::SEAT_ENTERED;
    cases[3].mName = "activity 11 boards as well", cases[3].mActivity = cNPCAISurvivorLogic::ACTIVITY_NO_TETHER;
    // With the 5.4 of the default case this brackets the reach: the limit lies somewhere between
    // the two distances.
    cases[4].mName = "5.6 away", cases[4].mDistance = 5.6f, cases[4].mBoards = false;
    cases[5].mName = "engine value 2", cases[5].mEngine = 2, cases[5].mBoards = false;
    cases[6].mName = "skeleton kind 9", cases[6].mSkeleton = 9, cases[6].mBoards = false;
    cases[7].mName = "held", cases[7].mHold = true, cases[7].mBoards = false;
    cases[8].mName = "blocked from boarding", cases[8].mBlock = 1, cases[8].mBoards = false;
    cases[9].mName = "no free seat", cases[9].mSeatTaken = true, cases[9].mBoards = false;
    cases[10].mName = "a wreck", cases[10].mHealth = 0.0f, cases[10].mBoards = false;
    // The leader's seat and status still name the car here; the controller's seat state alone has
    // to stop the boarding.
    cases[11].mName = "the leader stands beside it", cases[11].mLeaderSeat = 6, cases[11].mBoards = false;
    cGameActor* other = mWorld->ActivePlayer(1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        // The car stands at the origin, so the z coordinate is the distance itself.
        mNPC->SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        mNPC->mSkeletonKind = c.mSkeleton;
        Status().mSurvivor.mActivity = c.mActivity;
        Status().mBoardingBlock = c.mBlock;
        Status().mHoldFlag = c.mHold;
        mPlayer->GetController().mVehicleState = c.mLeaderSeat;
        mLogic->mEngineValue = c.mEngine;
        mCarProp->mDurability = c.mHealth;
        if (c.mSeatTaken) { ASSERT_TRUE(mCar->SetPassengerSeat(other, 1)); }
        tActorCommand command;
        EXPECT_EQ(mLogic->BoardLeaderVehicle(mNPC, &command), c.mBoards);
        // The seat is freed before the refusal branch can skip the rest of the loop. Otherwise the
        // wreck and the standing leader would be refused for want of a seat, and their own rules
        // would go untested.
        if (c.mSeatTaken) mCar->RemovePassenger(other, true);
        if (!c.mBoards) {
            EXPECT_TRUE(gSent.empty());
            continue;
        }
        // The survivor idles while its request is under way; the vehicle goal comes only once it
        // is seated.
        EXPECT_EQ(command.mType, GOAL_IDLE);
        ASSERT_EQ(gSent.size(), 1u);
        EXPECT_EQ(gSent[0].mType, cPlayerEnterExitVehicleBroadcastEvent::TYPE);
        EXPECT_EQ(gSent[0].mAction, cNPCAIVehicleLogic::ENTER);
        EXPECT_EQ(gSent[0].mSeat, -1) << "any seat";
        EXPECT_EQ(gSent[0].mRouting, BROADCAST_TO_HOST_ONLY);
        EXPECT_EQ(gSent[0].mLine, cNPCAIVehicleLogic::LINE_BOARD);
    }
}

TEST_F(NPCVehicleLogics, TheBoardingRequestRepeatsUntilTheVehicleSeatsTheSurvivor) {
    mNPC->SetPosition(COORD3(2.0f, 0.0f, 0.0f));
    // The list isn't cleared between frames, so its size equals the frame number: one request for
    // each Execute as long as no seat is given.
    for (int32_t frame = 1; frame <= 3; ++frame) {
        tActorCommand command;
        EXPECT_TRUE(mLogic->Execute(mNPC, &command));
        EXPECT_EQ(gSent.size(), static_cast<size_t>(frame));
    }
    // Applied: the vehicle names it as seated, and the logic keeps it riding instead.
    SeatNPC();
    gSent.clear();
    tActorCommand command;
    EXPECT_TRUE(mLogic->Execute(mNPC, &command));
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_EQ(command.mVehicle.mVehicle, mCar);
}

TEST_F(NPCVehicleLogics, WhenTheLeaderLeavesTheSurvivorGetsOutThroughTheFirstClearExit) {
    SeatNPC();
    // The seat kind selects the row of the exit table, the same row the path check above uses.
    const int32_t layout = GetVehicleSeatKind(*mCar);
    struct tCase {
        const char* mName;
        std::set<std::pair<int32_t, int32_t>> mBlocked;
        int32_t mExit;  // -1: none
        int32_t mTries;
    };
    // Sets of (exit, pass) pairs over four exits and three passes. They hold 4 pairs, 3 pairs (7
    // once merged) and all 12.
    std::set<std::pair<int32_t, int32_t>> allInPass0, allButThreeInPass1, everything;
    for (int32_t exit = 0; exit < 4; ++exit) {
        for (int32_t pass = 0; pass < 3; ++pass) {
            everything.insert({exit, pass});
            if (pass == 0) allInPass0.insert({exit, pass});
            if (pass == 1 && exit != 3) allButThreeInPass1.insert({exit, pass});
        }
    }
    // Exit 3 in the second pass is reached only if the whole first pass fails too, so its four
    // pairs are added.
    allButThreeInPass1.insert(allInPass0.begin(), allInPass0.end());
    // Each pass tries the exits in the order 1, 2, 3, 0, which gives the expected number of tries.
    // Exit 3 in the second pass takes four failed tries, then exits 1 and 2, then itself: 7.
    const tCase cases[] = {
        {"all clear: exit 1 first", {}, 1, 1},
        {"exit 1 blocked: exit 2", {{1, 0}}, 2, 2},
        {"exits 1 and 2 blocked: exit 3", {{1, 0}, {2, 0}}, 3, 3},
        {"only exit 0 clear", {{1, 0}, {2, 0}, {3, 0}}, 0, 4},
        {"the second pass", allInPass0, 1, 5},
        {"the second pass, exit 3", allButThreeInPass1, 3, 7},
        {"no exit in three passes", everything, -1, 12},
    };
    // This alone makes the survivor want to leave: the leader keeps seat 0 of the car, but its
    // status no longer names the car.
    mPlayer->GetStatusInfo().mVehicle = nullptr;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        mLogic->mTried.clear();
        mLogic->mBlocked = c.mBlocked;
        tActorCommand command;
        const bool answer = mLogic->LeaveVehicle(mNPC, &command);
        EXPECT_EQ(static_cast<int32_t>(mLogic->mTried.size()), c.mTries);
        if (c.mExit < 0) {
            // False is also the answer for exit 1, so the return value can't tell staying from
            // leaving by the door. The empty event list does.
            EXPECT_FALSE(answer) << "it stays in its seat";
            EXPECT_TRUE(gSent.empty());
            continue;
        }
        ASSERT_EQ(gSent.size(), 1u);
        EXPECT_EQ(Status().mExitSlot, c.mExit);
        const COORD3 expected = VEHICLE_EXIT_POINTS[layout][c.mExit];
        // The car is at the origin, so a table offset and the world position it leads to are the
        // same point.
        EXPECT_NEAR((Status().mExitPosition - expected).Length(), 0.0f, 1e-4f);
        if (c.mExit == 1) {
            // Exit 1 gets out by the door and keeps the vehicle goal for the next step.
            EXPECT_FALSE(answer);
            EXPECT_EQ(gSent[0].mAction, cNPCAIVehicleLogic::EXIT);
            EXPECT_EQ(gSent[0].mLine, cNPCAIVehicleLogic::LINE_LEAVE);
            EXPECT_EQ(command.mType, GOAL_VEHICLE);
            EXPECT_EQ(command.mVehicle.mVehicle, mCar);
        } else {
            EXPECT_TRUE(answer);
            // The other exits set the survivor down at a given point, so the event carries the
            // position and the goal drops to idle at once.
            EXPECT_EQ(gSent[0].mAction, cNPCAIVehicleLogic::EXIT_AT);
            EXPECT_EQ(gSent[0].mLine, cNPCAIVehicleLogic::LINE_LEAVE_AT);
            EXPECT_NEAR((gSent[0].mPosition - expected).Length(), 0.0f, 1e-4f);
            EXPECT_EQ(command.mType, GOAL_IDLE);
        }
        // The recorded exit is never carried out, so the survivor still sits in seat 1 and the
        // next case can start from there.
        EXPECT_EQ(gSent[0].mSeat, 1) << "its own seat";
    }
}

TEST_F(NPCVehicleLogics, TheSurvivorStaysWhileItsLeaderDrivesAndLeavesOtherwise) {
    SeatNPC();
    // The leader's own record of the car and the occupied driver's seat vary separately. A leader
    // who is elsewhere is shown by a null vehicle while seat 0 stays taken, so a driver alone
    // isn't enough to keep a follower in.
    struct tCase {
        const char* mName;
        bool mLeaderInCar;
        bool mDriver;
        bool mIndependent;
        bool mLeader;
        bool mLeaves;
    } cases[] = {
        {"the leader drives it", true, true, false, true, false},
        {"the leader rides another", false, true, false, true, true},
        {"nobody drives", true, false, false, true, true},
        {"on its own, nobody drives", false, false, true, false, true},
        {"on its own, someone drives", false, true, true, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        mPlayer->GetStatusInfo().mVehicle = c.mLeaderInCar ? mCar : nullptr;
        if (!c.mDriver) mCar->RemovePassenger(mPlayer, true);
        Status().mIndependent = c.mIndependent;
        Status().mSurvivor.mFollowTarget = c.mLeader ? mPlayer : nullptr;
        tActorCommand command;
        // The answer is ignored because it is false both for staying and for leaving by exit 1.
        // With no exit blocked, leaving always sends an event, so the event decides the case.
        mLogic->LeaveVehicle(mNPC, &command);
        EXPECT_EQ(!gSent.empty(), c.mLeaves);
        // Puts the driver back, since the next case starts from a full front seat.
        if (!c.mDriver) { ASSERT_TRUE(mCar->SetPassengerSeat(mPlayer, 0)); }
    }
}

TEST_F(NPCVehicleLogics, SeatStateSixStandsTheSurvivorUpAndAVehicleHitGoesToTheVehicle) {
    // No seat is taken yet: the seat state by itself triggers standing up, and the call resets it
    // to 0 so that this happens once.
    mNPC->GetController().mVehicleState = cNPCAIVehicleLogic::SEAT_LEFT;
    tActorCommand stand;
    EXPECT_TRUE(mLogic->LeaveVehicle(mNPC, &stand));
    EXPECT_EQ(stand.mType, GOAL_IDLE);
    EXPECT_EQ(mNPC->GetController().mVehicleState, 0);
    EXPECT_TRUE(tActorCommand::IsAnimStateDesired(mNPC, cNPCAIVehicleLogic::STATE_STAND_SURVIVOR));

    // Seated only now, which also sets the seat state back to riding for the hit cases.
    SeatNPC();
    struct tCase {
        int32_t mKind;
        bool mRides;
    } cases[] = {{11, false}, {14, false}, {2, true}};
    // Kinds 11 and 14 end the ride step with a hit event and a false answer; kind 2 leaves the
    // survivor riding with the vehicle goal and sends nothing.
    for (const tCase& c : cases) {
        gSent.clear();
        mNPC->GetStatusInfo().RequestReaction(c.mKind, 0.0f, 1.0f);
        tActorCommand command;
        EXPECT_EQ(mLogic->RideVehicle(mNPC, &command), c.mRides) << c.mKind;
        if (c.mRides) {
            EXPECT_EQ(command.mType, GOAL_VEHICLE) << c.mKind;
            continue;
        }
        ASSERT_EQ(gSent.size(), 1u) << c.mKind;
        EXPECT_EQ(gSent[0].mAction, cNPCAIVehicleLogic::EXIT_HIT);
        EXPECT_EQ(gSent[0].mLine, cNPCAIVehicleLogic::LINE_VEHICLE_HIT);
    }
}

TEST_F(NPCVehicleLogics, TheGunnersFirstShotComesOneIntervalAfterItSeesItsTarget) {
    testsupport::tGameObjectFactoryScope factory;
    SeatNPC();
    auto pistolItem = testsupport::MakeItem<cFirearmItem>("Pistol");
    cDynamicProp* pistol = mProps->Make(pistolItem.get(), COORD3(0.0f, 1.0f, 0.0f), 2);
    ASSERT_NE(pistol, nullptr);
    cGun& gun = mProps->Extend<cGun>(*pistol);
    // The gunner finds its gun through the right hand's slot, so the pistol has to be held there
    // as well as exist in the scene.
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(pistol);
    cGameActor* target = mWorld->ActivePlayer(1);
    target->SetPosition(COORD3(0.0f, 0.0f, 10.0f));

    // Nothing seen: no aim, no shot.
    mWorld->Scene().SetElapsedSeconds(10.0f);
    mLogic->UpdateGunner(mNPC);
    EXPECT_FLOAT_EQ(Status().mGunnerAimWeight, 0.0f);
    // A negative time means no shot is scheduled, which can't be confused with a time on the scene
    // clock.
    EXPECT_LT(Status().mGunnerNextShotTime, 0.0f);
    // Seen at 10: the intervals default to 0.5 to 1.5, so the first shot is due at 11.
    mLogic->mTarget = target;
    // The shot counts are running totals. The first shot is due at 10 + 1 = 11, so 10.99 is too
    // early and 11.01 fires. The next is due about a second later: 11.5 is too early, and 12.02 is
    // late enough whether counted from 11 or from 11.01.
    struct tFrame {
        float mNow;
        size_t mShots;
        float mWeight;
    } frames[] = {{10.0f, 0, 0.4f},  {10.5f, 0, 0.8f}, {10.99f, 0, 1.0f},
                  {11.01f, 1, 1.0f}, {11.5f, 1, 1.0f}, {12.02f, 2, 1.0f}};
    for (const tFrame& f : frames) {
        mWorld->Scene().SetElapsedSeconds(f.mNow);
        const size_t before = gSent.size();
        mLogic->UpdateGunner(mNPC);
        EXPECT_EQ(gSent.size(), f.mShots) << f.mNow;
        // The weight rises by 0.4 with each update, whatever the clock does, and is capped: 0.4,
        // 0.8, then 1.2 cut to 1.
        EXPECT_NEAR(Status().mGunnerAimWeight, f.mWeight, 1e-5f) << f.mNow;
        if (gSent.size() > before) {
            EXPECT_EQ(gSent.back().mType, cGunShotFiredBroadcastEvent::TYPE);
            EXPECT_EQ(gSent.back().mLine, cNPCAIVehicleLogic::LINE_SHOT);
            EXPECT_FALSE(gun.IsFireRequested()) << "the shot takes the fire request";
        }
    }
    EXPECT_TRUE(Status().mGunnerAimSet);
    // The target stands at height 0, so the aim height is just the actor height less the drop to
    // the head.
    EXPECT_NEAR(Status().mGunnerAimPoint.y, cNPCAIVehicleLogic::ACTOR_HEIGHT - cNPCAIVehicleLogic::HEAD_DROP, 1e-5f);
    // The target gone, the aim comes down; while a party member gets in, nobody shoots.
    mLogic->mTarget = nullptr;
    // One update without a target takes off the same 0.4 that one with a target adds: 1.0 falls to
    // 0.6.
    mLogic->UpdateGunner(mNPC);
    EXPECT_NEAR(Status().mGunnerAimWeight, 0.6f, 1e-5f);
    mLogic->mTarget = target;
    mLogic->mPartyGettingIn = true;
    mWorld->Scene().SetElapsedSeconds(20.0f);
    const size_t shots = gSent.size();
    mLogic->UpdateGunner(mNPC);
    EXPECT_EQ(gSent.size(), shots);
    // The survivor outlives the props in teardown, so its hand is emptied before the pistol goes.
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
}

TEST_F(NPCVehicleLogics, TheRideRequestsAreConsumedWhetherOrNotTheSurvivorGetsOnOrOff) {
    cTestRideLogic ride(&mWorld->Scene());
    cDynamicProp* cart = mProps->Make(mCartItem.get(), COORD3(0.0f, 0.0f, 0.0f), 3);
    ASSERT_NE(cart, nullptr);
    mPlayer->GetStatusInfo().mVehicle = nullptr;
    // The height case is about 5.8 away in a straight line yet mounts, while 3.1 on the flat
    // doesn't. So the reach is measured along the ground, with its limit between 2.9 and 3.1.
    struct tCase {
        const char* mName;
        bool mPushes;
        COORD3 mAt;
        bool mPathFree;
        bool mOccupied;
        bool mMounts;
    } cases[] = {
        {"the leader pushes nothing", false, COORD3(1.0f, 0.0f, 0.0f), true, false, false},
        {"2.9 along the ground, 5 up", true, COORD3(2.9f, 5.0f, 0.0f), true, false, true},
        {"3.1 along the ground", true, COORD3(0.0f, 0.0f, 3.1f), true, false, false},
        {"the way to the ride point is blocked", true, COORD3(1.0f, 0.0f, 0.0f), false, false, false},
        {"someone rides it", true, COORD3(1.0f, 0.0f, 0.0f), true, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        // An empty handle stands for a leader who pushes nothing.
        mPlayer->GetStatusInfo().mAttachedPushable = c.mPushes ? tPropHandle::Of(cart) : tPropHandle();
        mNPC->SetPosition(c.mAt);
        ride.mPathFree = c.mPathFree;
        ride.mOccupied = c.mOccupied;
        // Set again for each case because the call clears it, whatever the outcome. A refused
        // request is dropped and not retried on a later frame.
        Status().mMountRequest = true;
        tActorCommand command;
        EXPECT_EQ(ride.Mount(mNPC, &command), c.mMounts);
        EXPECT_FALSE(Status().mMountRequest) << "consumed";
        if (!c.mMounts) {
            EXPECT_TRUE(gSent.empty());
            continue;
        }
        EXPECT_EQ(command.mType, GOAL_RIDEPUSHABLE);
        // The three flags of the goal tell the steps apart: the first marks getting on, the second
        // getting off, and the third passes on the one-shot flag.
        EXPECT_TRUE(command.mRidePushable.mFirst);
        ASSERT_EQ(gSent.size(), 1u);
        EXPECT_EQ(gSent[0].mType, cNPCAIRidePushableLogic::EVENT_ATTACH_PUSHABLE);
        EXPECT_EQ(gSent[0].mAction, cNPCAIRidePushableLogic::ATTACH_MOUNT);
        EXPECT_EQ(gSent[0].mLine, cNPCAIRidePushableLogic::LINE_MOUNT);
    }

    // Riding: a dismount outside the ride state is consumed and the survivor keeps riding, passing the
    // one-shot flag once.
    gSent.clear();
    // The status names the ridden pushable by its address, as the pushable's events do.
    Status().mRiddenPushable = reinterpret_cast<cSceneObject*>(cart);
    // Riding goes on only while the leader's attached pushable matches the ridden address, so both
    // are set to the same cart.
    mPlayer->GetStatusInfo().mAttachedPushable = tPropHandle::Of(cart);
    // The survivor is still in the animation state from SetUp, so this request comes too early to
    // be acted on.
    Status().mDismountRequest = true;
    Status().mRideOnce = true;
    tActorCommand kept;
    EXPECT_TRUE(ride.Execute(mNPC, &kept));
    EXPECT_FALSE(Status().mDismountRequest);
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(kept.mType, GOAL_RIDEPUSHABLE);
    EXPECT_TRUE(kept.mRidePushable.mThird);
    // The flag is cleared as it is copied into the command, so the next command no longer carries
    // it.
    EXPECT_FALSE(Status().mRideOnce);
    tActorCommand again;
    EXPECT_TRUE(ride.Execute(mNPC, &again));
    EXPECT_FALSE(again.mRidePushable.mThird);
    // In the ride state it gets off.
    PutInAnimState(mNPC, cNPCAIRidePushableLogic::STATE_RIDING);
    // The earlier request was used up without effect, so getting off needs a new one.
    Status().mDismountRequest = true;
    tActorCommand off;
    EXPECT_TRUE(ride.Execute(mNPC, &off));
    EXPECT_TRUE(off.mRidePushable.mSecond);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mAction, cNPCAIRidePushableLogic::ATTACH_DISMOUNT);
    EXPECT_EQ(gSent[0].mLine, cNPCAIRidePushableLogic::LINE_DISMOUNT);
    // A ridden address the leader no longer pushes (the cart let go or gone) keeps no ride going.
    mPlayer->GetStatusInfo().mAttachedPushable.Clear();
    tActorCommand stale;
    EXPECT_FALSE(ride.KeepRiding(mNPC, &stale));
    EXPECT_NE(stale.mType, GOAL_RIDEPUSHABLE);
    // The address is a raw pointer that doesn't follow the cart's lifetime, so it is cleared
    // before teardown removes the cart.
    Status().mRiddenPushable = nullptr;
}

TEST_F(NPCVehicleLogics, ThePushablesRidePointIsInItsOwnFrame) {
    cDynamicProp* cart = mProps->Make(mCartItem.get(), COORD3(4.0f, 1.0f, 2.0f), 3);
    ASSERT_NE(cart, nullptr);
    // Turned a quarter about the up axis: the frame's +z points along world +x.
    cart->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false);
    // The expected point less the cart's position is (1.5, -0.2, 0). Undoing the quarter turn
    // gives a local offset of 1.5 along +z and 0.2 down. Added without the rotation it would end
    // at (4, 0.8, 3.5), so the x and z checks both catch a lost rotation.
    const COORD3 point = cNPCAIRidePushableLogic::GetRidePoint(*cart);
    EXPECT_NEAR(point.x, 5.5f, 1e-4f);
    EXPECT_NEAR(point.y, 0.8f, 1e-4f);
    EXPECT_NEAR(point.z, 2.0f, 1e-4f);
}
