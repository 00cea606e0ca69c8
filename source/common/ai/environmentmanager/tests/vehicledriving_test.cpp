// The driving model over a recording body: the input table's lookup, the handbrake of a vehicle
// nobody drives, the reverse switch, the unstuck push, air control, the spin states' wheel
// friction, the jump boost and the side impulse.
#include "source/common/ai/environmentmanager/vehicledriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

using testsupport::MakeItem;
// Degrees to radians. The item holds its angular impulses in degrees, while the body receives them
// in radians.
constexpr float DEG = 3.14159265f / 180.0f;

// One ApplyPointImpulse call, kept whole so a test can check the strength together with the place
// it acts on.
struct tImpulse {
    COORD3 mImpulse;
    COORD3 mPoint;
};

// A body without physics. Impulses are stored and move nothing, so velocity, axes and wheel
// contact stay as the test set them until the test changes them. Friction, brake and status writes
// overwrite the previous value, so a check sees the last write.
class cRecordingBody : public cVehicleDrivingBody {
public:
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 GetAngularVelocity() const override { return mSpin; }
    void SetAngularVelocity(const COORD3& velocity) override { mSpin = velocity; }
    void ApplyLinearImpulse(const COORD3& impulse) override { mLinear.push_back(impulse); }
    void ApplyAngularImpulse(const COORD3& impulse) override { mAngular.push_back(impulse); }
    void ApplyPointImpulse(const COORD3& impulse, const COORD3& point) override { mPoint.push_back({impulse, point}); }
    float GetMass() const override { return 1000.0f; }
    void GetChassisAxes(COORD3& side, COORD3& up, COORD3& forward) const override {
        side = mSide;
        up = mUp;
        forward = mForward;
    }
    bool IsActive() const override { return mActive; }
    void Activate() override { mActive = true; }
    int32_t GetWheelCount() const override { return 4; }
    bool IsWheelInContact(int32_t wheel) const override { return mContact[wheel]; }
    // Wheel 0 alone stands for the front, and another wheel must touch the ground. With every
    // wheel up this is false, which keeps the wheelie case apart from the airborne one.
    bool IsFrontWheelUp() const override { return !mContact[0] && (mContact[1] || mContact[2] || mContact[3]); }
    void SetWheelFriction(int32_t wheel, float friction) override { mFriction[wheel] = friction; }
    void SetWheelViscosityFriction(int32_t wheel, float friction) override { mViscosity[wheel] = friction; }
    void SetWheelBrake(int32_t wheel, bool connected, float minPedal) override {
        mConnected[wheel] = connected;
        mMinPedal[wheel] = minPedal;
    }
    // Keeps the latest status, but counts the calls made with underLock set. Tests use that count
    // to tell the handbrake write of an undriven vehicle from an ordinary frame.
    void SetDriverInputStatus(const physics::tDriverInputStatus& status, bool underLock) override {
        mStatus = status;
        mLockedWrites += underLock ? 1 : 0;
    }
    float GetEngineTorque() const override { return 0.0f; }
    // Metres per second to km/h, from the same mVelocity that the tests set: 10 m/s reads as 36
    // km/h.
    float GetKitSpeedKmh() const override { return mVelocity.Length() * 3.6f; }
    // Axle 0 lies at z = -1, behind the centre while mForward is +z, so a recorded point tells by
    // its z which axle was pushed.
    COORD3 GetAxleCentre(int32_t axle) const override { return COORD3(0.0f, 0.0f, axle == 0 ? -1.0f : 1.0f); }
    // Returns mUnder whatever the arguments are. Nothing limits the copy, so a test must not list
    // more props than the caller's array can hold.
    int32_t CastChassisDown(float, cDynamicProp** hits, int32_t) override {
        for (size_t i = 0; i < mUnder.size(); ++i) hits[i] = mUnder[i];
        return static_cast<int32_t>(mUnder.size());
    }
    void ReevaluateCollisions() override { ++mReevaluations; }

    // Forgets the recorded impulses alone. Velocity, contacts, frictions, the last status and both
    // counters carry on, so counts such as mReevaluations run over the whole test.
    void Clear() {
        mLinear.clear();
        mAngular.clear();
        mPoint.clear();
    }

    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
    COORD3 mSide{1.0f, 0.0f, 0.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    bool mActive = true;
    bool mContact[4] = {true, true, true, true};
    float mFriction[4] = {};
    float mViscosity[4] = {};
    bool mConnected[4] = {};
    float mMinPedal[4] = {};
    physics::tDriverInputStatus mStatus;
    int32_t mLockedWrites = 0;
    int32_t mReevaluations = 0;
    // Props reported as lying under the chassis. The pointers are borrowed; the environment
    // manager creates the props.
    std::vector<cDynamicProp*> mUnder;
    std::vector<COORD3> mLinear;
    std::vector<COORD3> mAngular;
    std::vector<tImpulse> mPoint;
};

// Each test drives real vehicles through UpdateDriving against the recording body. The members are
// destroyed in reverse order, so the vehicles go before the driver, the item, the manager and the
// world they were built on.
class VehicleDrivingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cVehicleItem>("Car");
        mItem->mNumberOfWheels = 4;
        mItem->mNumberOfSeats = 2;
        // Four distinct friction values on every axle set, so a value found on a wheel shows which
        // field it was taken from.
        for (int32_t a = 0; a < 3; ++a) {
            mItem->mAxleSets[a].mFriction = 1.5f;
            mItem->mAxleSets[a].mViscosityFriction = 0.2f;
            mItem->mAxleSets[a].mFrictionQuickSpin = 0.4f;
            mItem->mAxleSets[a].mFrictionDonut = 0.6f;
        }
        // The driver is player 2. This has to match the entry that Pedals fills, and it differs
        // from 0 so the fallback to player 0 can be told apart.
        mDriver = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 2);
    }
    // Builds a vehicle on a ready prop with durability left, since a wrecked one gets no throttle.
    // The vehicles are held by pointer, so a returned reference stays valid when a later call
    // grows the list.
    cVehicle& Make(const cVehicleItem& item) {
        tDynamicPropParams params;
        params.mItem = &item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mDurability = 100.0f;
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        cVehicle& vehicle = *mVehicles.back();
        vehicle.mItem = &item;
        // Impulses applied per frame are scaled by this step, not by the difference between two
        // Drive times. A strength of 500 therefore gives 10 in one frame.
        vehicle.mFrameTime = 0.02f;
        return vehicle;
    }
    cVehicle& Driven(const cVehicleItem& item) {
        cVehicle& vehicle = Make(item);
        vehicle.PlaceActorInSeat(mDriver.get(), 0);
        vehicle.mInputSlot = -1;  // read the driver's player entry
        return vehicle;
    }
    // Sets the input of player 2, which stays until the next call. Leaving out steer centres the
    // wheel again.
    void Pedals(float throttle, float brake, float steer = 0.0f) {
        mTable.mPlayerThrottle[2] = throttle;
        mTable.mPlayerBrake[2] = brake;
        mTable.mPlayerSteer[2] = steer;
    }
    // Runs one frame at an absolute time in seconds. The other fields of mFrame keep what the test
    // last gave them, and the time may also go backwards between calls.
    void Drive(cVehicle& vehicle, float now) {
        mFrame.mNow = now;
        UpdateDriving(vehicle, mBody, mTable, mFrame);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cVehicleItem> mItem;
    std::unique_ptr<cPlayerActor> mDriver;
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    tVehicleInputTable mTable;
    tDrivingFrame mFrame;
    cRecordingBody mBody;
};

TEST_F(VehicleDrivingTest, InputComesFromTheSlotElseTheDriversPlayerElsePlayerZero) {
    cVehicle& vehicle = Make(*mItem);
    mTable.mSteer[5] = 0.5f;
    mTable.mPlayerSteer[0] = -0.25f;
    mTable.mPlayerSteer[2] = 0.75f;
    // A null vehicle is accepted and steers straight ahead.
    EXPECT_EQ(GetVehicleSteer(nullptr, mTable), 0.0f);
    EXPECT_EQ(GetVehicleSteer(&vehicle, mTable), -0.25f) << "no driver: player 0";
    vehicle.PlaceActorInSeat(mDriver.get(), 0);
    vehicle.mInputSlot = 5;
    EXPECT_EQ(GetVehicleSteer(&vehicle, mTable), 0.5f);
    // 16 is not taken as a slot, so the lookup moves on to the driver's player entry, 0.75,
    // instead of reading mSteer[16].
    vehicle.mInputSlot = 16;
    EXPECT_EQ(GetVehicleSteer(&vehicle, mTable), 0.75f);
    // An NPC driver's index (-1) is no player's: player 0's entry, never a read before the table.
    cNPCActor npc(&mWorld.Scene(), 0, nullptr, nullptr, nullptr, 0);
    npc.mIndex = -1;
    cVehicle& other = Make(*mItem);
    other.PlaceActorInSeat(&npc, 0);
    other.mInputSlot = -1;
    EXPECT_EQ(GetVehicleSteer(&other, mTable), -0.25f);
    // A wrecked vehicle has no throttle.
    mTable.mPlayerThrottle[2] = 1.0f;
    vehicle.mInputSlot = -1;
    EXPECT_EQ(GetVehicleThrottle(&vehicle, mTable), 1.0f);
    // Durability is read from the owning prop. At zero it overrides a pedal that is still fully
    // pressed.
    vehicle.GetOwner()->mDurability = 0.0f;
    EXPECT_EQ(GetVehicleThrottle(&vehicle, mTable), 0.0f);
    mTable.mButton[5] = 1;
    vehicle.mInputSlot = 5;
    // The vehicle is still wrecked here: losing the throttle does not take the button away.
    EXPECT_TRUE(GetVehicleButton(&vehicle, mTable));
    SetVehicleControllerMode(&vehicle, mTable, 3, true);
    EXPECT_EQ(mTable.mControllerMode[5], 3);
}

TEST_F(VehicleDrivingTest, AVehicleNobodyDrivesHoldsItsHandbrakeWhileItRolls) {
    cVehicle& vehicle = Make(*mItem);
    // Start in a donut, to show that a vehicle without a driver also drops its spin state.
    vehicle.mSpinState = cVehicle::SPIN_DONUT;
    mBody.mVelocity = COORD3(0.0f, 0.0f, 3.0f);
    Drive(vehicle, 1.0f);
    Drive(vehicle, 1.1f);
    EXPECT_EQ(vehicle.mSpinState, cVehicle::SPIN_NONE);
    EXPECT_EQ(mBody.mLockedWrites, 2) << "every frame, under the world lock";
    EXPECT_TRUE(mBody.mStatus.handbrake);
    EXPECT_EQ(mBody.mStatus.accelerator, 0.0f);
    // Zero speed ends the writes, so the count stays at 2 and the body keeps the last status it
    // got.
    mBody.mVelocity = COORD3(0.0f, 0.0f, 0.0f);
    Drive(vehicle, 1.2f);
    EXPECT_EQ(mBody.mLockedWrites, 2) << "at rest nothing is written";
    // A driver getting out cannot drive either.
    cVehicle& driven = Driven(*mItem);
    PutInAnimState(*mDriver, 138);
    mBody.mVelocity = COORD3(0.0f, 0.0f, 3.0f);
    // Seat 0 is taken, yet the locked write comes a third time: an occupied seat is not enough,
    // the driver must also be able to drive.
    Drive(driven, 1.3f);
    EXPECT_EQ(mBody.mLockedWrites, 3);
}

TEST_F(VehicleDrivingTest, TheDriversInputGoesToTheKitAndThePeer) {
    cVehicle& vehicle = Driven(*mItem);
    Pedals(0.8f, 0.0f, -0.5f);
    mTable.mPlayerAxisY[2] = 0.25f;
    Drive(vehicle, 1.0f);
    EXPECT_EQ(mBody.mStatus.steeringX, -0.5f);
    EXPECT_EQ(mBody.mStatus.steeringY, 0.25f);
    EXPECT_EQ(mBody.mStatus.accelerator, 0.8f);
    EXPECT_FALSE(mBody.mStatus.handbrake);
    EXPECT_EQ(vehicle.mNetThrottle, 0.8f);
    EXPECT_EQ(vehicle.mNetSteer, -0.5f);
    EXPECT_EQ(vehicle.mSteerInput, -0.5f);
    EXPECT_NE(vehicle.mVehicleFlags & cVehicle::VFLAG_ACCELERATING, 0);
    EXPECT_EQ(vehicle.mVehicleFlags & cVehicle::VFLAG_BRAKING, 0);
    // A peer's vehicle keeps the net input it received.
    mFrame.mDriverLocalOrUnowned = false;
    Pedals(0.1f, 0.0f);
    // The local pedal now says 0.1. The 0.8 stored by the first frame has to survive, or local
    // input would overwrite what the owning peer sent.
    Drive(vehicle, 1.1f);
    EXPECT_EQ(vehicle.mNetThrottle, 0.8f);
}

// The body is at rest throughout, so the drive direction steps from stopped to reverse to idle by
// pedals and frames alone. Each Drive makes at most one step, which is why stopping and reversing
// need two calls.
TEST_F(VehicleDrivingTest, HoldingTheBrakeAtRestStopsThenReversesAndLettingGoDrivesOn) {
    cVehicle& vehicle = Driven(*mItem);
    Pedals(0.0f, 1.0f);
    Drive(vehicle, 1.0f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_STOPPED);
    Drive(vehicle, 1.02f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_REVERSE);
    EXPECT_TRUE(mBody.mStatus.reverseButton || vehicle.mDriveDirection == cVehicle::DRIVE_REVERSE);
    // The status is sent with the direction the frame began with, so the change made in the
    // previous call reaches the kit here.
    Drive(vehicle, 1.04f);
    EXPECT_TRUE(mBody.mStatus.reverseButton) << "the kit drives backwards from the next frame";
    Pedals(0.0f, 0.0f);
    // Letting go of the brake returns to idle in this same frame, without a stop in between.
    Drive(vehicle, 1.06f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_IDLE);
    // Pressing the accelerator leaves reverse too.
    vehicle.mDriveDirection = cVehicle::DRIVE_REVERSE;
    // The brake stays down on purpose: the accelerator wins over it when leaving reverse.
    Pedals(1.0f, 1.0f);
    Drive(vehicle, 1.08f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_IDLE);
}

TEST_F(VehicleDrivingTest, TheSportsCarWaitsHalfASecondBeforeItStopsToReverse) {
    auto sports = MakeItem<cVehicleItem>("SportsCar");
    sports->mNumberOfWheels = 4;
    cVehicle& vehicle = Driven(*sports);
    EXPECT_FLOAT_EQ(GetReverseDelay(vehicle), 0.5f);
    EXPECT_FLOAT_EQ(GetReverseDelay(Make(*mItem)), 0.0f);
    // The delay runs from the last time the vehicle moved, not from the press of the brake. At 1.4
    // only 0.4 s have passed and it stays idle; at 1.51 it is 0.51 s, past the 0.5 s limit, and it
    // stops.
    vehicle.mLastMovingTime = 1.0f;
    Pedals(0.0f, 1.0f);
    Drive(vehicle, 1.4f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_IDLE);
    Drive(vehicle, 1.51f);
    EXPECT_EQ(vehicle.mDriveDirection, cVehicle::DRIVE_STOPPED);
    // Both pedals on the sports car block the front pair alone.
    Pedals(1.0f, 1.0f);
    Drive(vehicle, 1.6f);
    EXPECT_TRUE(mBody.mConnected[0] && mBody.mConnected[1]);
    EXPECT_FALSE(mBody.mConnected[2] || mBody.mConnected[3]);
    EXPECT_EQ(mBody.mMinPedal[0], 0.0f);
}

TEST_F(VehicleDrivingTest, AStuckVehicleIsPushedAlongTheGroundAndBreaksWhatHoldsIt) {
    mItem->mUnstuckImpulse = 500.0f;
    cVehicle& vehicle = Driven(*mItem);
    tDynamicPropParams params;
    cDynamicProp* crate = mManager->CreateDynamicProp(params);
    mBody.mUnder.push_back(crate);
    // A plain prop without an item gives way. The two checks below are the exceptions: a
    // particular item name, and a prop that carries a vehicle.
    EXPECT_TRUE(GivesWayToStuckVehicle(*crate));
    auto van = MakeItem<cVehicleItem>("merc_van_dmg");
    params.mItem = van.get();
    EXPECT_FALSE(GivesWayToStuckVehicle(*mManager->CreateDynamicProp(params)));
    // Make does not link the prop back to its vehicle, so the link is set for this one check and
    // removed before driving starts.
    vehicle.GetOwner()->SetExtension(&vehicle);
    EXPECT_FALSE(GivesWayToStuckVehicle(*vehicle.GetOwner())) << "vehicles hold their ground";
    vehicle.GetOwner()->SetExtension(nullptr);
    // Both components are the square root of one half, which makes a unit vector at 45 degrees.
    const float s = std::sqrt(0.5f);
    mBody.mForward = COORD3(0.0f, s, s);  // nose up a slope
    Pedals(1.0f, 0.0f);
    Drive(vehicle, 1.0f);
    EXPECT_TRUE(mBody.mLinear.empty()) << "not yet stuck for 0.05 s";
    // The first frame with throttle and no speed just marks the vehicle as stuck. The push waits
    // until that has lasted 0.05 s; the next call comes 0.1 s later.
    EXPECT_EQ(vehicle.mStuck, 1);
    mBody.Clear();
    Drive(vehicle, 1.1f);
    ASSERT_EQ(mBody.mLinear.size(), 1u);
    // Forward is flattened and brought back to unit length before use: (0, 0.707, 0.707) becomes
    // (0, 0, 1), so the push is 500 * 0.02 = 10. Without the second step a slope would weaken it
    // to about 7.07.
    EXPECT_NEAR(mBody.mLinear[0].z, 500.0f * 1.0f * 1.0f * 0.02f, 1e-3f) << "along the ground, full factor";
    EXPECT_NEAR(mBody.mLinear[0].y, 0.0f, 1e-6f);
    // Clear leaves this counter alone, so one call in total means the waiting frame made none and
    // the pushing frame made one.
    EXPECT_EQ(mBody.mReevaluations, 1);
    // A chassis standing on its nose or tail has no ground direction: no push, no division by zero.
    for (float y : {1.0f, -1.0f}) {
        mBody.Clear();
        mBody.mForward = COORD3(0.0f, y, 0.0f);
        Drive(vehicle, 1.2f);
        EXPECT_TRUE(mBody.mLinear.empty()) << y;
        EXPECT_TRUE(mBody.mPoint.empty()) << "no side impulse either";
    }
    // Moving again ends the stuck test.
    mBody.mVelocity = COORD3(0.0f, 0.0f, 5.0f);
    mBody.mForward = COORD3(0.0f, 0.0f, 1.0f);
    Drive(vehicle, 1.3f);
    EXPECT_EQ(vehicle.mStuck, 0);
    // The time of the moving frame is stored, and the reverse delay is later measured from it.
    EXPECT_EQ(vehicle.mLastMovingTime, 1.3f);
}

TEST_F(VehicleDrivingTest, SteeringInTheAirYawsAndRolls) {
    mItem->mSteeringAngularImpulseWhenAllWheelsUp = 90.0f;
    mItem->mSteeringTiltAngularImpulseInAir = 45.0f;
    mItem->mSteeringAngularImpulseWhenFrontWheelUp = 10.0f;
    cVehicle& vehicle = Driven(*mItem);
    for (bool& contact : mBody.mContact) contact = false;
    Pedals(0.0f, 0.0f, 1.0f);
    Drive(vehicle, 1.0f);
    // Yaw and roll arrive in a single impulse. ASSERT stops the test here, because the lines below
    // would index an empty list.
    ASSERT_EQ(mBody.mAngular.size(), 1u);
    // Steering right yaws negatively about y: 90 degrees is 1.571 rad, times 0.02 gives -0.0314.
    // The roll about z is positive and half as large.
    EXPECT_FLOAT_EQ(mBody.mAngular[0].y, -90.0f * DEG * 0.02f);
    EXPECT_FLOAT_EQ(mBody.mAngular[0].z, 45.0f * DEG * 0.02f);
    // With the front wheel alone up the front-wheel strength yaws, and nothing rolls.
    mBody.Clear();
    // Wheels 0 and 1 stay up while 2 and 3 touch down, so IsFrontWheelUp turns true and the
    // strength of 10 replaces the 90.
    mBody.mContact[2] = mBody.mContact[3] = true;
    Drive(vehicle, 1.1f);
    ASSERT_EQ(mBody.mAngular.size(), 1u);
    EXPECT_FLOAT_EQ(mBody.mAngular[0].y, -10.0f * DEG * 0.02f);
    EXPECT_EQ(mBody.mAngular[0].z, 0.0f);
}

TEST_F(VehicleDrivingTest, TheQuickSpinAndDonutChangeTheFrontFrictionAndGiveItBack) {
    mItem->mSteeringCanQuickSpin = true;
    mItem->mSteeringMaxSpeedForDonut = 20.0f;
    cVehicle& vehicle = Driven(*mItem);
    mBody.mVelocity = COORD3(0.0f, 0.0f, 10.0f);
    // The spin is chosen by this field, set by hand to match the body's 10 m/s. 36 is above the
    // donut limit of 20.
    vehicle.mForwardSpeed = 36.0f;  // fast: a quick spin
    Pedals(0.0f, 1.0f, 1.0f);
    Drive(vehicle, 1.0f);
    EXPECT_EQ(vehicle.mSpinState, cVehicle::SPIN_QUICK);
    EXPECT_EQ(mBody.mFriction[0], 0.4f);
    EXPECT_EQ(mBody.mFriction[1], 0.4f);
    // Zero is the recorder's starting value, so it shows that wheel 2 was not given the spin
    // friction of 0.4.
    EXPECT_EQ(mBody.mFriction[2], 0.0f) << "only wheels 0 and 1";
    // Slow with the accelerator: the donut.
    vehicle.mSpinState = cVehicle::SPIN_NONE;
    // Below the limit of 20, with both pedals and full steering, the donut is chosen. The body
    // still reports 10 m/s, so this field decides.
    vehicle.mForwardSpeed = 5.0f;
    Pedals(1.0f, 1.0f, 1.0f);
    Drive(vehicle, 2.0f);
    EXPECT_EQ(vehicle.mSpinState, cVehicle::SPIN_DONUT);
    EXPECT_EQ(mBody.mFriction[0], 0.6f);
    Pedals(0.0f, 0.0f);
    // Releasing the pedals and the wheel ends the donut, and the same frame writes the normal
    // friction 1.5 and viscosity 0.2 back from the item.
    Drive(vehicle, 2.1f);
    EXPECT_EQ(vehicle.mSpinState, cVehicle::SPIN_NONE);
    EXPECT_EQ(mBody.mFriction[0], 1.5f);
    EXPECT_EQ(mBody.mViscosity[1], 0.2f);
}

TEST_F(VehicleDrivingTest, TheJumpBoostFiresOncePerAirbornePhaseInTheTrainBattle) {
    mItem->mApplyJumpBoostInTrainBattle = true;
    mItem->mJumpBoost = COORD3(0.0f, 100.0f, 300.0f);
    cVehicle& vehicle = Driven(*mItem);
    for (bool& contact : mBody.mContact) contact = false;
    mBody.mVelocity = COORD3(0.0f, 0.0f, 10.0f);
    // Air time is counted from here. No wheel touches the ground afterwards, so the value stays at
    // 1.0 for the whole test.
    vehicle.mLastGroundTime = 1.0f;
    Drive(vehicle, 1.5f);
    EXPECT_TRUE(mBody.mLinear.empty()) << "no train battle";
    mFrame.mTrainBattleRunning = true;
    // The clock is set back on purpose: 0.1 s in the air is too short, while the 0.5 s of the next
    // call is enough.
    Drive(vehicle, 1.1f);
    EXPECT_TRUE(mBody.mLinear.empty()) << "not up long enough";
    Drive(vehicle, 1.5f);
    ASSERT_EQ(mBody.mLinear.size(), 1u);
    // The boost is one kick and is not scaled by the frame time: the full 300 arrives, not 300 *
    // 0.02 = 6.
    EXPECT_EQ(mBody.mLinear[0].z, 300.0f);
    EXPECT_EQ(vehicle.mJumpBoostUsed, 1);
    Drive(vehicle, 1.6f);
    // Still airborne with the battle running, but mJumpBoostUsed holds back a second boost.
    EXPECT_EQ(mBody.mLinear.size(), 1u);
}

TEST_F(VehicleDrivingTest, TheSideImpulseBlendsWithSpeedAndWorksAtTheRearAxle) {
    // Three points of a curve, speed in km/h against impulse: 0 gives 100, 50 gives 300, 100 gives
    // 200. The peak in the middle shows that both halves are blended separately.
    mItem->mSteeringDrivingSideImpulseSpeed[0] = 0.0f;
    mItem->mSteeringDrivingSideImpulseSpeed[1] = 50.0f;
    mItem->mSteeringDrivingSideImpulseSpeed[2] = 100.0f;
    mItem->mSteeringDrivingSideImpulse[0] = 100.0f;
    mItem->mSteeringDrivingSideImpulse[1] = 300.0f;
    mItem->mSteeringDrivingSideImpulse[2] = 200.0f;
    // Halfway between 0 and 50 lies halfway between 100 and 300. Beyond the last point, as at
    // speed 200 below, the last impulse holds and the curve is not extended.
    EXPECT_FLOAT_EQ(GetDrivingSideImpulse(*mItem, 25.0f), 200.0f);
    EXPECT_FLOAT_EQ(GetDrivingSideImpulse(*mItem, 50.0f), 300.0f);
    EXPECT_FLOAT_EQ(GetDrivingSideImpulse(*mItem, 200.0f), 200.0f);
    cVehicle& vehicle = Driven(*mItem);
    // 50 km/h in metres per second, which lands exactly on the middle point and its impulse of
    // 300.
    mBody.mVelocity = COORD3(0.0f, 0.0f, 50.0f / 3.6f);
    Pedals(0.5f, 0.0f, 1.0f);
    Drive(vehicle, 1.0f);
    // forward x up is -x: steering right pushes the tail out along +x.
    EXPECT_FLOAT_EQ(vehicle.mSideImpulse.x, 300.0f);
    ASSERT_EQ(mBody.mPoint.size(), 2u);
    // mSideImpulse holds the unscaled 300, while the body gets it times the frame step, 6. The
    // order counts: the rear axle's impulse is the second of the two.
    EXPECT_FLOAT_EQ(mBody.mPoint[1].mImpulse.x, 300.0f * 0.02f);
    EXPECT_EQ(mBody.mPoint[1].mPoint.z, -1.0f);
}

}  // namespace
