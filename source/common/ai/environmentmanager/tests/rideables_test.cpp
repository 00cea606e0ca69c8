// Train cars and boards: the car's lift, front offset, filters and ownership lock; the board's ride
// input, start, state choice, pushes, braking and turning.
#include "source/common/ai/environmentmanager/rideables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/rideableinput.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Both maps are read with the index operator, which adds a missing entry, so a body that was never
// touched reads as filter 0 and no updates.
class cFilterKit : public cPropPhysicsKit {
public:
    void SetFilter(cPhysicsObject& object, uint32_t filter) override { mFilters[&object] = filter; }
    uint32_t GetFilter(const cPhysicsObject& object) override { return mFilters[&object]; }
    void UpdateFilter(cPhysicsObject& object) override { ++mUpdates[&object]; }
    std::map<const cPhysicsObject*, uint32_t> mFilters;
    std::map<const cPhysicsObject*, int32_t> mUpdates;
};

// One status serves for every actor the board asks about, so a test steers the ride by writing
// mStatus and reads the speed and lean from the same place.
class cRecordingRider : public cRideableServices {
public:
    tRiderStatus* GetRiderStatus(cGameActor&) override { return &mStatus; }
    int32_t GetInputSlot(const cGameActor&) override { return mSlot; }
    bool IsInAnimStateSet62(const cGameActor&) override { return mMayStart; }
    // Only layer 3 carries a state. The other layers answer -1, so a board that looked at the
    // wrong one would miss the states the tests set.
    int32_t GetAnimState(const cGameActor&, int32_t layer) override { return layer == 3 ? mLayerState : -1; }
    bool HasControllerOption(const cGameActor&, int32_t option) override { return option == 18 && mOption18; }
    void ResetAction(cGameActor&, int32_t action) override { mResetActions.push_back(action); }
    // Turns add up over all updates, so a test that wants the turn of one update sets mTurned back
    // to 0 first.
    void Turn(cGameActor&, float radians) override { mTurned += radians; }
    tRiderStatus mStatus;
    int32_t mSlot = 1;
    bool mMayStart = true;
    int32_t mLayerState = 697;
    bool mOption18 = false;
    std::vector<int32_t> mResetActions;
    float mTurned = 0.0f;
};

class RideablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetPropPhysicsKit(&mKit);
        SetRideableServices(&mRider);
        // The tuning and both service pointers are global and outlive a test, so TearDown puts the
        // tuning back and clears the pointers; a later test would otherwise start with leftovers.
        mSavedTuning = gTrainBossTuning;
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mCar = MakeItem<cKCTrainItem>("KCTrain02");
        mFrontCar = MakeItem<cKCTrainItem>("KCTrain05");
        mBoard = MakeItem<cRideableItem>("Skateboard");
        // The expected speeds and turns in the tests are worked out from these values, so changing
        // one here changes the results there: a push of 3 at speed 5 gives 8, and the next one
        // stops at 10.
        mBoard->mInitialSpeed = 4.0f;
        mBoard->mPushImpulse = 3.0f;
        mBoard->mMaxRideSpeed = 10.0f;
        mBoard->mBrakingRate = 2.0f;
        mBoard->mMinSpeedBrakeTurn = 0.2f;
        // At 100 a second the lean gets to its target within one update: half a second would allow
        // a change of 50, and the targets are no larger than 1.
        mBoard->mLeanRate = 100.0f;
        mBoard->mRotationSpeed = 1.0f;
        mBoard->mMaxRotationSpeed = 2.0f;
        mBoard->mBrakeRotationSpeed = 0.5f;
        mRider.mStatus.mGroundState = tRiderStatus::GROUND_STATE_ON_GROUND;
        mPlayer = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 1);
    }
    void TearDown() override {
        // The props go first, while the kit and the rider services are still installed.
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetPropPhysicsKit(nullptr);
        SetRideableServices(nullptr);
        gTrainBossTuning = mSavedTuning;
    }
    cDynamicProp* Make(const cBaseItem* item, const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item->GetName();
        params.mPosition = at;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mPosition = at;
        return prop;
    }
    cRideable& MakeBoard() {
        cDynamicProp* prop = Make(mBoard.get());
        cRideable* board = prop->GetExtension() != nullptr ? prop->GetExtension()->AsRideable() : nullptr;
        EXPECT_NE(board, nullptr);
        // The parent link makes the player the holder, and an update without a holder changes
        // nothing on the board.
        board->mParentLink.mParent.SetActor(mPlayer.get());
        return *board;
    }
    // Returns a copy, so later input does not show in it. The slot has to be inside the table,
    // since Get gives null outside it.
    tRideableInputEntry Input() { return *mWorld.Scene().GetRideableInput().Get(mRider.mSlot); }
    // Writes to the slot the rider reports, where it stays until the next call, so a press lasts
    // over several updates. The axes are raw stick values, and the entry holds them with the sign
    // turned.
    void SetInput(bool start, bool jump, float leanAxis, float brakeAxis, bool push, bool alternatePush = false) {
        mWorld.Scene().GetRideableInput().SetFromActions(mRider.mSlot, start, jump, leanAxis, brakeAxis, push,
                                                         alternatePush);
    }
    // A board already riding at the speed.
    cRideable& RidingBoard(float speed) {
        cRideable& board = MakeBoard();
        SetInput(true, false, 0.0f, 0.0f, false);
        // An update of no length starts the ride without letting time pass. Starting sets the
        // initial speed of 4, so the wanted speed can only be written after it.
        board.Update(0.0f);
        EXPECT_TRUE(board.IsRiding());
        mRider.mStatus.mRideSpeed = speed;
        return board;
    }

    gametest::cGameWorld mWorld;
    cFilterKit mKit;
    cRecordingRider mRider;
    tTrainBossTuning mSavedTuning;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cKCTrainItem> mCar, mFrontCar;
    std::unique_ptr<cRideableItem> mBoard;
    std::unique_ptr<cPlayerActor> mPlayer;
};

TEST_F(RideablesTest, TrainCarsRideLiftedAndTheFrontCarSitsAtItsOffsetInItsOwnFrame) {
    cDynamicProp* car = Make(mCar.get(), COORD3(10.0f, 0.0f, 5.0f));
    cDynamicProp* front = Make(mFrontCar.get(), COORD3(10.0f, 0.0f, 5.0f));
    ASSERT_NE(car->GetExtension()->AsKCTrain(), nullptr);
    EXPECT_STREQ(car->GetExtension()->GetTypeName(), "cKCTrain");
    // The front car faces along x: a quarter turn about up takes its x axis to world -z.
    front->mTransform->mRotation = QUAT(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f));
    cPhysicsObject body;
    car->mPhysicsObject = &body;

    car->GetExtension()->Update(0.0f);
    front->GetExtension()->Update(0.0f);
    const COORD3 carAt = car->mTransform->mPosition;
    EXPECT_FLOAT_EQ(carAt.x, 10.0f);
    EXPECT_FLOAT_EQ(carAt.y, 2.5f);
    EXPECT_FLOAT_EQ(carAt.z, 5.0f);
    const COORD3 frontAt = front->mTransform->mPosition;
    // Lifted by 2.5, the front car then moves by 0.8 down and 2.4 along its own x axis. Turned as
    // it is, that axis points to world -z, so x stays at 10 and z goes from 5 to 2.6. Sine and
    // cosine are rounded, hence the tolerance.
    EXPECT_NEAR(frontAt.x, 10.0f, 1e-4f);
    EXPECT_NEAR(frontAt.y, 2.5f - 0.8f, 1e-4f);
    EXPECT_NEAR(frontAt.z, 5.0f - 2.4f, 1e-4f);
    EXPECT_EQ(mKit.mFilters[&body], cKCTrain::RIDING_FILTER);
    EXPECT_EQ(mKit.mUpdates[&body], 1);
    // The body lives on this test's stack while the prop lasts until TearDown, so the link must
    // not outlast the test.
    car->mPhysicsObject = nullptr;
}

TEST_F(RideablesTest, OwnershipPassesOnlyWhileUnlockedAndNeverForABoard) {
    cKCTrain* car = Make(mCar.get())->GetExtension()->AsKCTrain();
    EXPECT_TRUE(car->MayPassOwnership());
    EXPECT_FALSE(car->IsOwnedLocally());  // nobody (4) owns it
    car->SetOwner(0);
    EXPECT_TRUE(car->IsOwnedLocally());
    // The car is still owned locally; the lock alone keeps the ownership from passing on.
    car->SetOwnerLock(1);
    EXPECT_FALSE(car->MayPassOwnership());
    cRideable& board = MakeBoard();
    // No lock was set on the board, so the refusal comes from its being a board.
    EXPECT_FALSE(board.MayPassOwnership());
    EXPECT_NE(board.GetIdentity(), car->GetIdentity());
    EXPECT_NE(board.GetOwner()->GetDynamicTransform()->mFlag3 & cRideable::FLAG3_RIDEABLE, 0u);
}

TEST_F(RideablesTest, TheLeanStickHasADeadZoneAndSlotsOutsideTheTableReadNothing) {
    // Up to and including 0.2 either way the stick reads 0. Beyond that the full value passes with
    // its sign turned and is not counted from the edge: 0.21 gives -0.21, not -0.01.
    struct tCase {
        float mAxis;
        float mLean;
    } cases[] = {{0.2f, 0.0f}, {-0.2f, 0.0f}, {0.1f, 0.0f}, {0.21f, -0.21f}, {-0.8f, 0.8f}};
    for (const tCase& c : cases) {
        SetInput(false, false, c.mAxis, 0.5f, false);
        EXPECT_FLOAT_EQ(Input().mLean, c.mLean) << c.mAxis;
        EXPECT_FLOAT_EQ(Input().mBrake, -0.5f);
    }
    const cRideableInput& input = mWorld.Scene().GetRideableInput();
    // The table has the slots 0 to 15, so the two refusals lie one outside each end.
    EXPECT_EQ(input.Get(-1), nullptr);
    EXPECT_EQ(input.Get(16), nullptr);
    EXPECT_NE(input.Get(15), nullptr);
}

TEST_F(RideablesTest, ARideStartsOnlyFromTheStartPressInAStartingStateWithTheBoardShown) {
    cRideable& board = MakeBoard();
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_NONE);
    mRider.mMayStart = false;
    // The start press stays set through the following updates, so each refusal comes from the one
    // condition changed before it and not from a missing press.
    SetInput(true, false, 0.0f, 0.0f, false);
    board.Update(0.1f);
    EXPECT_FALSE(board.IsRiding());
    mRider.mMayStart = true;
    board.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    board.Update(0.1f);
    EXPECT_FALSE(board.IsRiding());
    board.GetOwner()->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
    board.Update(0.1f);
    EXPECT_TRUE(board.IsRiding());
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_CRUISE);
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 4.0f);
    // Without a holder nothing rides.
    board.mParentLink.mParent.Clear();
    // With a holder this flag ends the ride as a fall, as the test of the states shows. The ride
    // goes on here because the update without a holder does not get as far as the rider's status.
    mRider.mStatus.mFlags = 1;
    board.Update(0.1f);
    EXPECT_TRUE(board.IsRiding());
}

TEST_F(RideablesTest, BrakingNeedsMoreThanHalfTheBrakeAndSlowsByTheBrakingRate) {
    cRideable& board = RidingBoard(5.0f);
    // Exactly half is not enough: the board goes on cruising and keeps its speed.
    SetInput(false, false, 0.0f, 0.5f, false);  // B = 0.5
    board.Update(0.5f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_CRUISE);
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 5.0f);
    SetInput(false, false, 0.0f, 1.0f, false);  // B = 1
    board.Update(0.5f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_BRAKE);
    // The braking rate of 2 over half a second takes 1 off the speed of 5.
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 4.0f);
    // A hard lean below the brake-turn speed brakes too, turning at the brake rotation speed.
    mRider.mStatus.mRideSpeed = 1.0f;
    mRider.mTurned = 0.0f;
    SetInput(false, false, -0.8f, 0.0f, false);
    board.Update(1.0f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_BRAKE);
    // A lean of 0.8 at the brake rotation speed of 0.5 over one second turns the rider by 0.4
    // radians.
    EXPECT_FLOAT_EQ(mRider.mTurned, 0.8f * 0.5f);
}

TEST_F(RideablesTest, APushOnASlopeAddsTheImpulseOnceEveryOneAndAHalfSecondsUpToTheTopSpeed) {
    cRideable& board = RidingBoard(5.0f);
    // The sideways part of the normal is what makes this ground a slope.
    mRider.mStatus.mGroundNormal = COORD3(0.0f, 1.0f, 0.2f);
    SetInput(false, false, 0.0f, 0.0f, true);
    board.Update(0.1f);
    // The impulse of 3 comes on top of 5 at once, not spread over the frame, and the timer starts
    // at its full 1.5.
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 8.0f);
    EXPECT_FLOAT_EQ(board.GetPushTimer(), 1.5f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_CRUISE);
    // The push stays pressed all the while. After fourteen updates about 0.1 s is left on the
    // timer, so the speed has not changed.
    for (int32_t i = 0; i < 14; ++i) board.Update(0.1f);  // 1.4 s later
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 8.0f);
    // This step passes the end of the wait, so the held button pushes again: 8 + 3 would be 11,
    // and the top speed holds it at 10.
    board.Update(0.2f);
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 10.0f);  // clamped at MaxRideSpeed
    // On flat ground the push only shows.
    mRider.mStatus.mGroundNormal = COORD3(0.0f, 1.0f, 0.0f);
    mRider.mStatus.mRideSpeed = 5.0f;
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_PUSH);
    // A push on the flat adds no speed and leaves no wait behind.
    EXPECT_FLOAT_EQ(board.GetPushTimer(), 0.0f);
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 5.0f);
}

TEST_F(RideablesTest, StatesFollowTheirOrder) {
    cRideable& board = RidingBoard(5.0f);
    mRider.mStatus.mGroundState = 0;
    // The jump is pressed while the board is off the ground. Being airborne comes first, so the
    // press does not end the ride here, though the same press does on the ground further down.
    SetInput(false, true, 0.0f, 0.0f, false);
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_AIRBORNE);
    mRider.mStatus.mGroundState = tRiderStatus::GROUND_STATE_ON_GROUND;
    SetInput(false, false, 0.0f, 0.0f, false, true);
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_CRUISE);  // alternate push needs option 18
    mRider.mOption18 = true;
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_ALTERNATE_PUSH);
    // The rider's layer now reports the alternate push and the button is let go, which is what
    // leads to the state after it.
    mRider.mLayerState = cRideable::ANIM_ALTERNATE_PUSH;
    SetInput(false, false, 0.0f, 0.0f, false);
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_AFTER_ALTERNATE_PUSH);
    // Back to cruising, so that the jump is not tried out of the alternate push.
    mRider.mLayerState = cRideable::ANIM_CRUISE;
    SetInput(false, true, 0.0f, 0.0f, false);
    board.Update(0.1f);
    EXPECT_EQ(board.GetRideAnimState(), cRideable::ANIM_JUMP_OFF);
    EXPECT_FALSE(board.IsRiding());
    EXPECT_FLOAT_EQ(mRider.mStatus.mJumpValue, -999.0f);
    // Equality of the whole list also shows that no earlier update of this test reset an action,
    // and that the three come in this order.
    EXPECT_EQ(mRider.mResetActions, (std::vector<int32_t>{88, 90, 6}));

    cRideable& fallen = RidingBoard(5.0f);
    // Set only after RidingBoard has started the second ride, because the flag brings a ride down
    // at the next update.
    mRider.mStatus.mFlags = 1;
    fallen.Update(0.1f);
    EXPECT_EQ(fallen.GetRideAnimState(), cRideable::ANIM_FALLEN);
    EXPECT_FALSE(fallen.IsRiding());
}

TEST_F(RideablesTest, TheLeanTurnsTheRiderWithinTheMaximumRateAndCostsSpeed) {
    mBoard->mTurningFriction = 0.5f;
    cRideable& board = RidingBoard(10.0f);
    SetInput(false, false, -1.0f, 0.0f, false);  // lean 1: target 1 / 10 x 10 = 1
    board.Update(0.5f);
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideLean, 1.0f);
    // 1 x RotationSpeed x 10 = 10, clamped to 2 a second.
    EXPECT_FLOAT_EQ(mRider.mTurned, 1.0f);
    // Turning costs friction times the turn rate times the time: 0.5 x 2 x 0.5 = 0.5, which leaves
    // 9.5. The clamped rate of 2 counts; with the unclamped 10 the cost would be 2.5.
    EXPECT_FLOAT_EQ(mRider.mStatus.mRideSpeed, 10.0f - 0.5f * 2.0f * 0.5f);
}

}  // namespace

// The world contacts ask whether a player's proxy rides what it holds: only a held board whose ride
// has started keeps the player's contacts with the zombies.
TEST_F(RideablesTest, APlayerProxyRidesTheBoardItHoldsOnlyOnceTheRideStarts) {
    cGameWorldCollisionServices services(mWorld.Scene());
    cZombieProxyObject proxy;
    proxy.mProxyOwner = mPlayer.get();
    EXPECT_FALSE(services.IsRidingHeldObject(&proxy)) << "nothing held";
    cRideable& board = MakeBoard();
    tPropHandle& hand = mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND];
    // Being held has two sides: MakeBoard linked the board to the player, and this handle lets the
    // player's own status find the board. The collision services start from the player, so they
    // need this one.
    hand = tPropHandle::Of(board.GetOwner());
    ASSERT_EQ(mPlayer->GetStatusInfo().GetHeldObject(), board.GetOwner());
    EXPECT_FALSE(services.IsRidingHeldObject(&proxy)) << "held, not ridden";
    // The press alone changes nothing for the proxy; the update after it starts the ride, and only
    // then does the answer turn to true.
    SetInput(true, false, 0.0f, 0.0f, false);
    board.Update(0.0f);
    ASSERT_TRUE(board.IsRiding());
    EXPECT_TRUE(services.IsRidingHeldObject(&proxy));
    // A null proxy is answered with false even while a ride is on.
    EXPECT_FALSE(services.IsRidingHeldObject(nullptr));
    // Emptied so that the player no longer refers to the board when TearDown destroys it with its
    // manager.
    hand.Clear();
}
