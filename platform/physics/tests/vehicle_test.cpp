// The kit's vehicle: it rests on its springs, drives and brakes through its components, shifts its
// gears, lays tyre marks in a ring, and its reorient action turns a tipped chassis back up.
#include "platform/physics/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace physics {
namespace {

class KitVehicle : public ::testing::Test {
protected:
    // The chassis is the only body asked to be dynamic, with a mass of 1000, which gives each of
    // four wheels a share of 250.
    void SetUp() override {
        mWorld = cWorld::Create(tWorldInfo{});
        ASSERT_NE(mWorld, nullptr);
        mFloorShape = CreateBoxShape({200.0f, 1.0f, 200.0f});
        mChassisShape = CreateBoxShape({0.9f, 0.3f, 2.0f});
        tBodyInfo floor;
        floor.shape = mFloorShape;
        floor.transform.position = {0.0f, -1.0f, 0.0f};
        mFloor = CreateBody(floor);
        mWorld->AddBodies(&mFloor, 1);
        tBodyInfo chassis;
        chassis.shape = mChassisShape;
        chassis.motion = eMotion::DYNAMIC;
        chassis.mass = 1000.0f;
        chassis.transform.position = {0.0f, 0.8f, 0.0f};
        mChassis = CreateBody(chassis);
        mWorld->AddBodies(&mChassis, 1);
    }
    // The order matters. The world holds a plain pointer to the vehicle, so the action is taken
    // out before the vehicle is deleted. Bodies go after the world, and shapes after the bodies
    // that use them. RemoveAction also runs for a vehicle that was never added, as in the inertia
    // test.
    void TearDown() override {
        if (mVehicle) mWorld->RemoveAction(mVehicle.get());
        mVehicle.reset();
        cWorld::Destroy();
        DestroyBody(mChassis);
        DestroyBody(mFloor);
        DestroyShape(mChassisShape);
        DestroyShape(mFloorShape);
    }
    tVehicleInfo Car() {
        tVehicleInfo info;
        info.chassis = mChassis;
        info.wheelCount = 4;
        for (int32_t w = 0; w < 4; ++w) {
            tWheelParams& wheel = info.wheels[w];
            // Odd wheels sit at x = -0.8 and even ones at 0.8. Wheels 0 and 1 are the pair at z =
            // 1.5, which the steering test turns.
            wheel.hardpoint = {(w & 1) != 0 ? -0.8f : 0.8f, -0.2f, w < 2 ? 1.5f : -1.5f};
            wheel.suspensionLength = 0.4f;
            wheel.radius = 0.35f;
            wheel.maxBrakingTorque = 2000.0f;
        }
        // Four points make a ring small enough to wrap within a few steps.
        info.tyreMarks.pointsPerWheel = 4;
        return info;
    }
    void Run(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) mWorld->Step(1.0f / 60.0f);
    }

    cWorld* mWorld = nullptr;
    cShape* mFloorShape = nullptr;
    cShape* mChassisShape = nullptr;
    cBody* mFloor = nullptr;
    cBody* mChassis = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
};

TEST_F(KitVehicle, RestsOnItsWheelsDrivesAndBrakes) {
    // The vehicle borrows its components. These locals are gone by the time TearDown deletes the
    // vehicle, so its destructor must not touch them.
    cDefaultEngine engine;
    cDefaultTransmission transmission;
    transmission.mNumGears = 1;
    transmission.mGearRatios[0] = 1.0f;
    // Four quarters add up to 1, so the wheels together receive the whole output torque.
    for (float& ratio : transmission.mWheelTorqueRatios) ratio = 0.25f;
    transmission.mPrimaryTransmissionRatio = 4.0f;
    tVehicleInfo info = Car();
    info.engine = &engine;
    info.transmission = &transmission;
    mVehicle.reset(cVehicle::Create(info));
    ASSERT_TRUE(mVehicle);
    mWorld->AddAction(mVehicle.get());
    // Two seconds for the chassis to drop and settle before any pedal is pressed.
    Run(120);
    for (int32_t w = 0; w < 4; ++w) EXPECT_EQ(mVehicle->GetWheelContactBody(w), mFloor) << w;
    EXPECT_GT(GetTransform(mChassis).position.y, 0.3f) << "held up by its springs";
    tDriverInputStatus status;
    status.accelerator = 1.0f;
    mVehicle->SetDriverInputStatus(status);
    Run(120);
    const float driving = mVehicle->GetForwardSpeed();
    EXPECT_GT(driving, 1.0f);
    EXPECT_GT(mVehicle->GetEngineRpm(), 0.0f);
    status.accelerator = 0.0f;
    status.brake = 1.0f;
    mVehicle->SetDriverInputStatus(status);
    Run(180);
    EXPECT_LT(std::fabs(mVehicle->GetForwardSpeed()), driving * 0.5f);
}

TEST_F(KitVehicle, SteeredWheelsTurnAndTheDriverInputFiltersTheStick) {
    cDefaultDriverInput input;
    input.mDeadZone = 0.2f;
    cDefaultSteering steering;
    steering.mMaxSteeringAngle = 0.5f;
    steering.mDoesWheelSteer[0] = steering.mDoesWheelSteer[1] = true;
    tVehicleInfo info = Car();
    info.driverInput = &input;
    info.steering = &steering;
    mVehicle.reset(cVehicle::Create(info));
    mWorld->AddAction(mVehicle.get());
    tDriverInputStatus status;
    status.steeringX = 0.1f;
    mVehicle->SetDriverInputStatus(status);
    Run(1);
    EXPECT_EQ(mVehicle->GetMainSteeringAngle(), 0.0f) << "inside the dead zone";
    status.steeringX = 1.0f;
    mVehicle->SetDriverInputStatus(status);
    Run(1);
    // A full stick passes the dead zone as (1 - 0.2) / (1 - 0.2) = 1, so the wheel takes the whole
    // maximum angle.
    EXPECT_FLOAT_EQ(mVehicle->GetWheelSteeringAngle(0), 0.5f);
    EXPECT_EQ(mVehicle->GetWheelSteeringAngle(2), 0.0f);
    // In reverse the brake pedal drives.
    status.reverseButton = true;
    status.brake = 0.7f;
    mVehicle->SetDriverInputStatus(status);
    Run(1);
    // The pedals change places in reverse, so the brake's 0.7 arrives as the accelerator.
    EXPECT_FLOAT_EQ(mVehicle->GetFilteredInput().accelerator, 0.7f);
    EXPECT_TRUE(mVehicle->IsReversing());
}

TEST_F(KitVehicle, TheChassisTakesItsUnitInertiaPerAxis) {
    tVehicleInfo info = Car();
    info.chassisUnitInertiaPitch = 2.0f;
    info.chassisUnitInertiaYaw = 1.0f;
    info.chassisUnitInertiaRoll = 0.5f;
    mVehicle.reset(cVehicle::Create(info));
    const tVector inertia = GetLocalInertia(mChassis);
    // The inertia is the unit value times the mass of 1000. Pitch goes to x, yaw to y and roll to
    // z.
    EXPECT_FLOAT_EQ(inertia.x, 2000.0f);
    EXPECT_FLOAT_EQ(inertia.y, 1000.0f);
    EXPECT_FLOAT_EQ(inertia.z, 500.0f);
    EXPECT_EQ(cVehicle::Create(tVehicleInfo{}), nullptr) << "no chassis";
}

TEST(KitTransmission, ShiftsByRpmWithTheClutchDelay) {
    cDefaultTransmission gears;
    gears.mNumGears = 3;
    gears.mUpshiftRpm = 5000.0f;
    gears.mDownshiftRpm = 2000.0f;
    gears.mClutchDelayTime = 0.25f;
    // Starts in gear 0. 6000 is above the upshift limit, so the gear becomes 1 and the clutch
    // timer is set to 0.25.
    gears.UpdateGear(0.1f, 6000.0f);
    EXPECT_EQ(gears.mCurrentGear, 1);
    EXPECT_TRUE(gears.mClutchDelayed);
    // The 0.3 seconds outlast the timer. 3000 lies between the two limits, so no new shift starts.
    gears.UpdateGear(0.3f, 3000.0f);
    EXPECT_FALSE(gears.mClutchDelayed);
    gears.UpdateGear(0.1f, 6000.0f);
    // Gears count from 0, so gear 2 is the last of three and the second call has nowhere to go.
    gears.UpdateGear(0.1f, 6000.0f);
    EXPECT_EQ(gears.mCurrentGear, 2) << "never past the last gear";
    gears.UpdateGear(0.1f, 1000.0f);
    EXPECT_EQ(gears.mCurrentGear, 1);
}

TEST_F(KitVehicle, TyreMarksKeepTheLastPointsOfEachWheel) {
    tVehicleInfo info = Car();
    info.tyreMarks.minEnergy = 0.0f;
    info.tyreMarks.maxEnergy = 1.0f;
    mVehicle.reset(cVehicle::Create(info));
    mWorld->AddAction(mVehicle.get());
    // A chassis sliding sideways skids every wheel.
    SetLinearVelocity(mChassis, {5.0f, 0.0f, 0.0f});
    SetTransform(mChassis, tTransform{{0.0f, 0.45f, 0.0f}, {}});
    // Ten steps offer each wheel more marks than its ring can hold.
    Run(10);
    tTyreMarkPoint points[8];
    EXPECT_EQ(mVehicle->GetTyreMarks(0, points, 8), 4) << "a ring of four";
    // The chassis slides towards plus x, so a later mark can't have a smaller x than an earlier
    // one.
    EXPECT_GE(points[3].position.x, points[0].position.x) << "oldest first";
    EXPECT_EQ(mVehicle->GetTyreMarks(9, points, 8), 0);
}

TEST_F(KitVehicle, TheReorientActionTurnsATippedChassisBackUp) {
    // With neither floor nor gravity, the action is the only thing left that can turn the chassis.
    mWorld->RemoveBodies(&mFloor, 1);
    mWorld->SetGravity({0.0f, 0.0f, 0.0f});
    // A quaternion holds half the angle, so 0.25 here is a tilt of 0.5 radians about z.
    const float s = std::sin(0.25f);
    SetTransform(mChassis, tTransform{{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, s, std::cos(0.25f)}});
    cReorientAction reorient(mChassis, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 0.1f);
    mWorld->AddAction(&reorient);
    Run(240);
    // The action is a local of this test, so the world has to let go of it before the test
    // returns.
    mWorld->RemoveAction(&reorient);
    const tQuaternion q = GetTransform(mChassis).rotation;
    EXPECT_LT(std::fabs(q.z), s * 0.5f);
    mWorld->AddBodies(&mFloor, 1);
}

}  // namespace
}  // namespace physics
