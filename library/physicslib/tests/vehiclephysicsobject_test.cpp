/*
 * Runs a vehicle physics object against a live physics world and checks when it holds its chassis
 * upright with a joint and when it lets go. The fixture owns the world, the bodies and the
 * vehicle; Build lays out floor and chassis at one slope angle, links them to the object and steps
 * once, so a test can then call UpdateUpright and read the joint's two frames, the target up and
 * the chassis spin. Tests that need the bare object skip Build or delay it. TearDown takes
 * everything apart in an order that keeps each part alive while another still points at it.
 */
#include "library/physicslib/common/vehiclephysicsobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

namespace {

using namespace physics;

// A floor (or a slope) and a four-wheeled chassis standing on it.
class VehicleObject : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = cWorld::Create(tWorldInfo{});
        ASSERT_NE(mWorld, nullptr);
        // The tests read these arguments back: 0x100 as the object's mType, 0x200 and 0x43 as
        // mType and mMask of its second object. There is no body or vehicle yet; Build supplies
        // both.
        mObject = std::make_unique<cVehiclePhysicsObject>(0x100, 0x128FDFF, 0, 0x200, 0x43, 0);
    }
    // A test that never called Build arrives here with null bodies and shapes, and these are still
    // handed to the destroy calls.
    void TearDown() override {
        // The object goes first, while the world, the vehicle and the chassis it may have tied
        // with a joint still exist. The vehicle's action then leaves the world before the world is
        // destroyed, and the shapes go after the bodies built from them.
        mObject.reset();
        if (mVehicle) mWorld->RemoveAction(mVehicle.get());
        cWorld::Destroy();
        for (cBody* body : {mFloor, mChassis}) DestroyBody(body);
        for (cShape* shape : {mFloorShape, mChassisShape}) DestroyShape(shape);
    }
    // The ground turned by the angle about z, and the chassis turned with it, its wheels just touching.
    void Build(float slope) {
        // A quaternion holds half the angle: a slope of 0.785398 gives z = sin(0.3927) = 0.383 and
        // w = 0.924, a turn of 45 degrees about z.
        const tQuaternion turn{0.0f, 0.0f, std::sin(slope / 2.0f), std::cos(slope / 2.0f)};
        mFloorShape = CreateBoxShape({50.0f, 1.0f, 50.0f});
        tBodyInfo floor;
        floor.shape = mFloorShape;
        floor.transform.rotation = turn;
        // The turned floor's own up is (-sin, cos, 0), so its centre lies one unit from the origin
        // against that direction; a level floor sits at (0, -1, 0). The chassis below goes 0.6
        // along the same up, which keeps the gap between the two equal at every slope.
        floor.transform.position = {std::sin(slope), -std::cos(slope), 0.0f};
        mFloor = CreateBody(floor);
        mWorld->AddBodies(&mFloor, 1);
        mChassisShape = CreateBoxShape({0.5f, 0.2f, 1.0f});
        tBodyInfo chassis;
        chassis.shape = mChassisShape;
        chassis.motion = eMotion::DYNAMIC;
        chassis.mass = 100.0f;
        chassis.transform.rotation = turn;
        chassis.transform.position = {-0.6f * std::sin(slope), 0.6f * std::cos(slope), 0.0f};
        // Body and object point at each other: the user pointer leads from the chassis to the
        // object, and mEntity leads back once the body exists.
        chassis.user = mObject.get();
        mChassis = CreateBody(chassis);
        mWorld->AddBodies(&mChassis, 1);
        mObject->mEntity = mChassis;
        tVehicleInfo info;
        info.chassis = mChassis;
        info.wheelCount = 4;
        // The first two wheels sit at positive z, the direction the level test reads back as the
        // chassis's forward.
        const float corners[4][2] = {{0.5f, 0.8f}, {-0.5f, 0.8f}, {0.5f, -0.8f}, {-0.5f, -0.8f}};
        for (int32_t w = 0; w < 4; ++w) info.wheels[w].hardpoint = {corners[w][0], 0.0f, corners[w][1]};
        mVehicle.reset(cVehicle::Create(info));
        mWorld->AddAction(mVehicle.get());
        mObject->SetVehicle(mVehicle.get());
        mObject->BuildUprightConstraints();
        // One step runs the vehicle's action, so the wheel contact queries have an answer as soon
        // as Build returns.
        mWorld->Step(1.0f / 60.0f);
    }
    void Lift() {
        SetTransform(mChassis, tTransform{{0.0f, 20.0f, 0.0f}, GetTransform(mChassis).rotation});
        mWorld->Step(1.0f / 60.0f);
    }

    cWorld* mWorld = nullptr;
    std::unique_ptr<cVehiclePhysicsObject> mObject;
    // The world and the object are given plain pointers to this vehicle, while the fixture owns
    // it; it has to outlive the object and its place among the world's actions.
    std::unique_ptr<cVehicle> mVehicle;
    cShape* mFloorShape = nullptr;
    cShape* mChassisShape = nullptr;
    cBody* mFloor = nullptr;
    cBody* mChassis = nullptr;
};

// Compares one row of a joint frame to within 1e-4 per component; the label tells which row
// failed, as several are checked in a row.
void ExpectRow(const tVector& row, float x, float y, float z, const char* what) {
    EXPECT_NEAR(row.x, x, 1e-4f) << what;
    EXPECT_NEAR(row.y, y, 1e-4f) << what;
    EXPECT_NEAR(row.z, z, 1e-4f) << what;
}

TEST_F(VehicleObject, IsBuiltInTheUnnamedModeWithItsSecondObjectAndFourAxisSets) {
    EXPECT_EQ(mObject->AsKind11(), mObject.get());
    EXPECT_EQ(mObject->mType, 0x100u);
    EXPECT_EQ(mObject->mSecond.mType, 0x200u);
    EXPECT_EQ(mObject->mSecond.mMask, 0x43u);
    EXPECT_EQ(mObject->mSecond.mId, -2);
    EXPECT_EQ(mObject->mAxisMode, 3);
    EXPECT_EQ(mObject->mConstraintRemoved, 1);
    EXPECT_STREQ(mObject->GetConstraintsAxisName(), "<unknown constraints>");
    const char* names[] = {"eConstraintsAxis_Tilt", "eConstraintsAxis_PitchAndTilt", "eConstraintsAxis_TiltAndYaw",
                           "<unknown constraints>", "<unknown constraints>"};
    // Modes 3 and 4 share a name but not a meaning: 3 has its own set of locked axes in the table
    // below, while 4 has none.
    for (int32_t mode = 0; mode < 5; ++mode) {
        mObject->SetConstraintsAxis(mode);
        EXPECT_STREQ(mObject->GetConstraintsAxisName(), names[mode]);
    }
    int owner = 0;
    mObject->SetOwner(&owner);
    EXPECT_EQ(mObject->mSecond.mOwner, &owner);
    mObject->BuildUprightConstraints();
    // One line per mode, one column per axis. Mode 0 locks the first axis alone, modes 1 and 2 add
    // the third or the second, and mode 3 locks just the second.
    const bool locked[4][3] = {{true, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (int32_t mode = 0; mode < 4; ++mode)
        for (int32_t axis = 0; axis < 3; ++axis)
            EXPECT_EQ(mObject->GetConstraintData(mode)->mLocked[axis], locked[mode][axis]) << mode << axis;
}

TEST_F(VehicleObject, ALevelChassisWithoutGainsIsHeldAsItStands) {
    Build(0.0f);
    EXPECT_TRUE(mObject->AllWheelsInContact());
    EXPECT_TRUE(mObject->IsGrounded());
    mObject->SetConstraintsAxis(eConstraintsAxis_Tilt);
    mObject->UpdateUpright(1.0f / 30.0f, true, true);
    ASSERT_TRUE(mObject->HasConstraint());
    EXPECT_EQ(mObject->mConstraintRemoved, 0);
    cWorld::tJointFrame a, b;
    ASSERT_TRUE(mWorld->GetJointFrames(mObject->GetConstraint(), a, b));
    // The rows are forward, up and side, with side = forward x up: (0, 0, 1) x (0, 1, 0) = (-1, 0,
    // 0).
    ExpectRow(a.rows[0], 0.0f, 0.0f, 1.0f, "target forward");
    ExpectRow(a.rows[1], 0.0f, 1.0f, 0.0f, "target up");
    ExpectRow(a.rows[2], -1.0f, 0.0f, 0.0f, "target side");
    ExpectRow(b.rows[1], 0.0f, 1.0f, 0.0f, "chassis up");
    ExpectRow(b.rows[2], -1.0f, 0.0f, 0.0f, "chassis side");
    // A lean rolls the chassis frame about its forward axis.
    mObject->mLeanAngle = 0.3f;
    // A turn of 0.3 about forward takes up from (0, 1, 0) to (-0.296, 0.955, 0) and side from (-1,
    // 0, 0) to (-0.955, -0.296, 0).
    mObject->UpdateUpright(1.0f / 30.0f, true, true);
    ASSERT_TRUE(mWorld->GetJointFrames(mObject->GetConstraint(), a, b));
    ExpectRow(b.rows[1], -std::sin(0.3f), std::cos(0.3f), 0.0f, "leaning up");
    ExpectRow(b.rows[2], -std::cos(0.3f), -std::sin(0.3f), 0.0f, "leaning side");
}

TEST_F(VehicleObject, InTheAirTheJointGoesAndTheChassisRightsItselfThenLandingRebuildsIt) {
    Build(0.0f);
    mObject->SetConstraintsAxis(eConstraintsAxis_Tilt);
    mObject->UpdateUpright(1.0f / 30.0f, true, true);
    // Upside down and far above the floor.
    SetTransform(mChassis, tTransform{{0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, std::sin(1.0f), std::cos(1.0f)}});
    mWorld->Step(1.0f / 60.0f);
    EXPECT_FALSE(mObject->AnyWheelInContact());
    // The chassis's up where the step left it: the old joint still pulled during that step.
    const tQuaternion q = GetTransform(mChassis).rotation;
    // The y component of the body's turned up axis. For the pose set above, z = sin(1) = 0.841
    // gives 1 - 2 * 0.708 = -0.416, before the step changes it.
    const float upY = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    EXPECT_LT(upY, 0.5f);
    mObject->UpdateUpright(0.02f, true, true);
    EXPECT_FALSE(mObject->HasConstraint());
    EXPECT_EQ(mObject->mConstraintRemoved, 1);
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
    // The righting spin grows with the lean: the first factor is 0 when upright and 1 when upside
    // down. With upY = -0.416 it is 0.708, and the spin comes to 0.708 * 7.5 * 0.02 * 30 = 3.19.
    // The whole spin is compared, so nothing left from the step may be added to it.
    const float expected = (1.0f - upY) / 2.0f * 7.5f * 0.02f * 29.999998f;
    const tVector spin = GetAngularVelocity(mChassis);
    EXPECT_NEAR(std::sqrt(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z), expected, 1e-3f);
    // The chassis was turned by a positive angle about z, so a negative spin is the way back.
    EXPECT_LT(spin.z, 0.0f) << "turning back towards the sky";
    // Down on its wheels again, tilted: the joint comes back aimed at the chassis's present up.
    const float tilt = 0.2f;
    SetTransform(mChassis, tTransform{{0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, std::sin(tilt / 2), std::cos(tilt / 2)}});
    // The righting spin is cleared, or the next step would turn the chassis away from the tilt
    // just set.
    SetAngularVelocity(mChassis, {0.0f, 0.0f, 0.0f});
    mWorld->Step(1.0f / 60.0f);
    ASSERT_TRUE(mObject->AnyWheelInContact());
    mObject->UpdateUpright(1.0f / 30.0f, false, true);
    EXPECT_TRUE(mObject->HasConstraint());
    EXPECT_EQ(mWorld->GetNumJoints(), 1);
    // The first target was the present up, then a tenth of the way to the sky.
    EXPECT_LT(mObject->mTargetUp.x, 0.0f);
    EXPECT_GT(mObject->mTargetUp.x, -std::sin(tilt));
}

TEST_F(VehicleObject, AStuckVehicleOnASteepSlopeIsLeftAlone) {
    Build(0.785398f);  // 45°
    ASSERT_TRUE(mObject->AnyWheelInContact());
    // A slow drift along z, the axis the slope is turned about, so the motion leads neither up nor
    // down the slope.
    SetLinearVelocity(mChassis, {0.0f, 0.0f, 0.5f});
    const tVector spin = GetAngularVelocity(mChassis);
    mObject->UpdateUpright(1.0f / 30.0f, true, true);
    EXPECT_FALSE(mObject->HasConstraint());
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
    // Compared exactly: an update that leaves the vehicle alone must not blend the target up
    // either.
    EXPECT_EQ(mObject->mTargetUp.y, 1.0f);
    EXPECT_EQ(GetAngularVelocity(mChassis).z, spin.z);
    // Without the ground's say, the same vehicle is held upright.
    mObject->UpdateUpright(1.0f / 30.0f, false, true);
    EXPECT_TRUE(mObject->HasConstraint());
}

TEST_F(VehicleObject, AModeChangeLeavesExactlyOneJointOnTheNewModesAxes) {
    Build(0.0f);
    mObject->SetConstraintsAxis(eConstraintsAxis_PitchAndTilt);
    EXPECT_FALSE(mObject->HasConstraint()) << "while removed the mode is only stored";
    EXPECT_EQ(mObject->mAxisMode, 1);
    mObject->AddUprightConstraint();
    ASSERT_TRUE(mObject->HasConstraint());
    // Each change on a live joint has to replace it. A count of 2 would mean the old mode's joint
    // still holds the chassis beside the new one.
    for (int32_t mode : {2, 0, 3}) {
        mObject->SetConstraintsAxis(mode);
        EXPECT_EQ(mWorld->GetNumJoints(), 1) << mode;
        EXPECT_TRUE(mObject->HasConstraint());
    }
    mObject->SetConstraintsAxis(7);  // no data for it: the joint goes and none comes back
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
}

TEST_F(VehicleObject, ATiltGainWithoutALimitAndAChassisOnItsNoseGiveNoNaN) {
    Build(0.0f);
    mObject->mTiltGain = 0.2f;  // the tilt limit stays 0: no bias rather than 0 times infinity
    mObject->SetConstraintsAxis(eConstraintsAxis_Tilt);
    mObject->UpdateUpright(1.0f / 30.0f, false, true);
    cWorld::tJointFrame a, b;
    ASSERT_TRUE(mWorld->GetJointFrames(mObject->GetConstraint(), a, b));
    ExpectRow(a.rows[0], 0.0f, 0.0f, 1.0f, "no bias");
    // Forward straight up: the cross products vanish and the fallbacks hold.
    SetTransform(mChassis, tTransform{{0.0f, 0.6f, 0.0f}, {-std::sin(0.785398f), 0.0f, 0.0f, std::cos(0.785398f)}});
    // The pose turns forward (0, 0, 1) into (0, 1, 0). With the target up set to the same
    // direction the two are parallel, which is what makes their cross product vanish.
    mObject->mTargetUp = COORD3(0.0f, 1.0f, 0.0f);
    mObject->UpdateUpright(1.0f / 30.0f, false, true);
    ASSERT_TRUE(mWorld->GetJointFrames(mObject->GetConstraint(), a, b));
    for (const tVector& row : a.rows) EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z));
    EXPECT_TRUE(std::isfinite(mObject->mTargetUp.x));
    // With a limit the bias is there, and it turns the target's forward.
    mObject->mTiltLimit = 0.5f;
    SetTransform(mChassis, tTransform{{0.0f, 0.6f, 0.0f}, {}});
    mObject->UpdateUpright(1.0f / 30.0f, false, true);
    ASSERT_TRUE(mWorld->GetJointFrames(mObject->GetConstraint(), a, b));
    // The gain of 0.2 stays under the limit of 0.5, so forward is pitched by 0.2 and its y is
    // 0.199 in size; the sign is left open.
    EXPECT_NEAR(std::fabs(a.rows[0].y), std::sin(0.2f), 1e-3f);
}

TEST_F(VehicleObject, WheelSettersCheckTheirWheelAndTheQueriesWorkWithoutAVehicle) {
    EXPECT_EQ(mObject->GetWheelCount(), 0);
    // With no wheels "all" holds and "any" does not, so a caller that needs real contact has to
    // ask for any wheel.
    EXPECT_TRUE(mObject->AllWheelsInContact());
    EXPECT_FALSE(mObject->AnyWheelInContact());
    EXPECT_EQ(mObject->GetEngineRpm(), 0.0f);
    EXPECT_EQ(mObject->GetChassisCenterOfMassInWorld().y, 0.0f);
    mObject->SetWheelFriction(0, 2.0f);
    Build(0.0f);
    // Wheel indices run from 0 to 3 here; 4 and -1 are the nearest ones outside, and the setters
    // must ignore them.
    mObject->SetWheelFriction(4, 9.0f);
    mObject->SetWheelFriction(-1, 9.0f);
    mObject->SetWheelFriction(2, 2.5f);
    mObject->SetWheelViscosityFriction(3, 0.5f);
    EXPECT_EQ(mVehicle->GetWheelParams(2)->friction, 2.5f);
    EXPECT_EQ(mVehicle->GetWheelParams(3)->viscosityFriction, 0.5f);
    EXPECT_EQ(mVehicle->GetWheelParams(4), nullptr);
    mObject->SetChassisCenterOfMass(COORD3(0.0f, -0.1f, 0.0f));
    // On the level floor the local offset passes into world space unturned, so its -0.1 shows up
    // whole in y.
    EXPECT_NEAR(mObject->GetChassisCenterOfMassInWorld().y, GetTransform(mChassis).position.y - 0.1f, 1e-5f);
    tVehicleInfo info;
    info.chassis = mChassis;
    info.wheelCount = 2;
    cVehicle* other = cVehicle::Create(info);
    mObject->SetVehicle(other);
    EXPECT_EQ(mObject->GetWheelCount(), 4) << "the first vehicle stays";
    // The object kept its first vehicle and did not take this one over, so the test deletes it
    // itself.
    delete other;
    info.wheelCount = 9;
    EXPECT_EQ(cVehicle::Create(info), nullptr);
}

}  // namespace
