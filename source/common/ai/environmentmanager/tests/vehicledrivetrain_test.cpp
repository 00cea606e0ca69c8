// The vehicle's drive train: the engine, steering, suspension and transmission formulas, which
// components a definition chooses, what the build hands the kit, the definitions it refuses, and the
// chassis the physics build puts into the world.
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/vehiclephysicsobject.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;
// Definitions give angles in degrees while the formulas return radians.
constexpr float DEG = 3.14159265f / 180.0f;

// Four wheels two to an axle, each suspension aimed straight down.
void FillCar(cVehicleItem& item) {
    // Four wheels at two per axle use two axles. The suspension strength must not be 0, because
    // the build refuses an axle without a spring.
    item.mNumberOfWheels = 4;
    item.mNumberOfWheelsPerAxle = 2;
    for (tAxleSet& axle : item.mAxleSets) {
        axle.mSuspensionStrength = 40.0f;
        axle.mRadius = 0.4f;
        axle.mWheelsTorqueRatio = 0.25f;
        axle.mFriction = 1.5f;
    }
}

// Even wheels sit at +x and odd ones at -x; the first two are in front at z 1.2 and the rest
// behind at -1.2. The bone hangs 0.3 below the hard point, so each suspension direction is (0, -1,
// 0).
std::vector<tWheelGeometry> DownwardWheels(int32_t count) {
    std::vector<tWheelGeometry> wheels(static_cast<size_t>(count));
    for (int32_t w = 0; w < count; ++w) {
        wheels[w].mHardPoint = COORD3((w & 1) != 0 ? -0.8f : 0.8f, 0.0f, w < 2 ? 1.2f : -1.2f);
        wheels[w].mBonePosition = wheels[w].mHardPoint + COORD3(0.0f, -0.3f, 0.0f);
    }
    return wheels;
}

TEST(VehicleDrivetrainFormulaTest, EnginesGiveTheirTorqueAndRpm) {
    // Volts over the top speed in radians per second: 6000 rpm is about 628.3, and 48 / 628.3 =
    // 0.0764.
    EXPECT_NEAR(GetElectricEngineConstant(48.0f, 6000.0f), 0.0764f, 5e-5f);
    auto item = MakeItem<cVehicleItem>("Car");
    item->mEngineMaxRPM = 6000.0f;
    item->mEngineOptRPM = 4500.0f;
    item->mEngineMaxTorque = 300.0f;
    item->mEngineResistanceFactorAtOptRPM = 0.1f;
    // Above the pedal's target rpm nothing drives: only the resistance is left.
    physics::tEngineOutput out = CalcTorqueEngine(*item, 0.5f, 4000.0f, 3500.0f);
    // Half the pedal of 6000 rpm sets the target at 3000, and both speeds passed in are above it.
    // What stays is the resistance factor times 4000, with a minus sign.
    EXPECT_FLOAT_EQ(out.torque, -0.1f * 4000.0f);
    EXPECT_FLOAT_EQ(out.rpm, 3000.0f);
    // Below it the pedal's share of the torque, falling off past the optimum rpm.
    EXPECT_FLOAT_EQ(CalcTorqueEngine(*item, 1.0f, 1000.0f, 1000.0f).torque, 300.0f - 100.0f);
    // Past the optimum the torque falls in a straight line to 0 at the top rpm: (6000 - 5250) /
    // (6000 - 4500) = 0.5, so 150 of the 300 are left before the resistance of 0.1 * 1000 is taken
    // off.
    EXPECT_FLOAT_EQ(CalcTorqueEngine(*item, 1.0f, 1000.0f, 5250.0f).torque, 150.0f - 100.0f);
    // The electric engine is clamped to its stall torque.
    const float k = GetElectricEngineConstant(48.0f, 6000.0f);
    // At standstill with full pedal the torque is exactly the stall torque, voltage times constant
    // over resistance, about 89.4 here.
    EXPECT_FLOAT_EQ(CalcElectricEngine(1.0f, 0.0f, k, 48.0f, 0.041f).torque, 48.0f * k / 0.041f);
    // With no pedal and a huge rpm the motor brakes, and the same limit holds on the negative
    // side.
    EXPECT_FLOAT_EQ(CalcElectricEngine(0.0f, 1e6f, k, 48.0f, 0.041f).torque, -48.0f * k / 0.041f);
    EXPECT_FLOAT_EQ(CalcElectricEngine(0.5f, 1234.0f, k, 48.0f, 0.041f).rpm, 1234.0f);
}

TEST(VehicleDrivetrainFormulaTest, SteeringNarrowsWithSpeedAndTurnsAtItsRate) {
    auto item = MakeItem<cVehicleItem>("Car");
    item->mSteeringMaxAngle = 30.0f;
    item->mSteeringMaxSpeedFullAngle = 10.0f;
    // The definition's speeds are in miles per hour, while the function takes metres per second.
    const float a = 10.0f * MPH_TO_METRES_PER_SECOND;
    EXPECT_FLOAT_EQ(GetMaxSteeringAngle(*item, a - 1.0f), 30.0f * DEG);
    // Without the extra point, 1 metre per second past the full-angle speed already halves the 30
    // degrees.
    EXPECT_FLOAT_EQ(GetMaxSteeringAngle(*item, a + 1.0f), 15.0f * DEG);
    // With the extra control point the curve runs through both points.
    item->mSteeringAdditionalControlPoint = true;
    item->mSteeringSpeedS = 40.0f;
    item->mSteeringAngleAtSpeedS = 10.0f;
    EXPECT_NEAR(GetMaxSteeringAngle(*item, 40.0f * MPH_TO_METRES_PER_SECOND), 10.0f * DEG, 1e-5f);
    // Just past the full-angle speed the curve is in use, and it must still give nearly 30 degrees
    // so that the steering does not jump there.
    EXPECT_NEAR(GetMaxSteeringAngle(*item, a + 1e-4f), 30.0f * DEG, 1e-4f);
    // The rate is 460 degrees per second: 0.001 s allows 0.46 degrees, far less than the target of
    // 1 radian.
    EXPECT_FLOAT_EQ(StepSteeringAngle(0.0f, 1.0f, 0.001f), 0.46f * DEG);
    // A step of 0.1 s could turn 46 degrees, but the angle stops on the nearby target and does not
    // swing past it.
    EXPECT_FLOAT_EQ(StepSteeringAngle(0.0f, -0.001f, 0.1f), -0.001f);
}

TEST(VehicleDrivetrainFormulaTest, SuspensionSitsOnItsStaticDropAndPushesBack) {
    const COORD3 gravity(0.0f, -9.81f, 0.0f);
    // The two accelerations add up to 20 before dividing by strength and wheel count: 20 / 50 / 4
    // = 0.1.
    EXPECT_FLOAT_EQ(GetSuspensionStaticDrop(gravity, COORD3(0.0f, -10.19f, 0.0f), 50.0f, 4), 20.0f / 50.0f / 4.0f);
    tAxleSet axle;
    // Unless the length is manual, the rest length is the static drop plus 0.07.
    EXPECT_FLOAT_EQ(GetSuspensionRestLength(axle, 0.1f), 0.17f);
    axle.mManualLength = true;
    axle.mSuspLength = 0.5f;
    // A manual length replaces the sum, and the drop of 0.1 no longer matters.
    EXPECT_FLOAT_EQ(GetSuspensionRestLength(axle, 0.1f), 0.5f);
    physics::tSuspensionWheelState state;
    state.restLength = 0.5f;
    state.currentLength = 0.3f;
    state.chassisMass = 100.0f;
    state.closingSpeed = -1.0f;  // squeezing: the compression damping works
    // The spring is squeezed by 0.5 - 0.3 = 0.2, which gives 8; compression damping adds 2, and
    // the mass scales the sum to 1000.
    EXPECT_FLOAT_EQ(GetLinearSuspensionForce(state, 40.0f, 2.0f, 3.0f), (0.2f * 40.0f + 2.0f) * 100.0f);
    state.closingSpeed = 1.0f;
    // When the wheel moves away the other damping value applies and is taken off: (8 - 3) * 100 =
    // 500.
    EXPECT_FLOAT_EQ(GetLinearSuspensionForce(state, 40.0f, 2.0f, 3.0f), (0.2f * 40.0f - 3.0f) * 100.0f);
    // The progressive spring is stiffer in this state by a factor of 1.1, while the damping is not
    // scaled: (8.8 - 3) * 100 = 580.
    EXPECT_FLOAT_EQ(GetProgressiveSuspensionForce(state, 40.0f, 2.0f, 3.0f), (0.2f * 40.0f * 1.1f - 3.0f) * 100.0f);
    // With no distance between the two points there is nothing to normalize, so a fixed forward
    // direction comes back instead of a division by zero.
    EXPECT_EQ(GetSuspensionDirection(tWheelGeometry{}).z, 1.0f) << "a bone on its hard point";
}

TEST(VehicleDrivetrainFormulaTest, TransmissionTopSpeedAndWheelRadiusFollowTheDefinition) {
    auto item = MakeItem<cVehicleItem>("Car");
    FillCar(*item);
    item->mAxleSets[0].mRadius = 0.3f;
    item->mAxleSets[0].mWheelsTorqueRatio = 0.0f;
    item->mAxleSets[1].mRadius = 0.5f;
    item->mAxleSets[1].mWheelsTorqueRatio = 0.5f;
    // Counting both axles would give 0.4; leaving out the one with a torque ratio of 0 gives 0.5.
    EXPECT_FLOAT_EQ(GetMeanWheelRadius(*item), 0.5f) << "undriven wheels do not count";
    item->mAxleSets[1].mWheelsTorqueRatio = 0.0f;
    EXPECT_FLOAT_EQ(GetMeanWheelRadius(*item), 0.3f) << "no driven wheel: the first axle's";
    item->mVehicleTopSpeed = 100.0f;
    const float speed = 100.0f * MPH_TO_METRES_PER_SECOND;
    // On this level kind the transmission is laid out for 15 percent more than the definition's
    // top speed, unless the last argument is true.
    EXPECT_FLOAT_EQ(GetTransmissionTopSpeed(*item, FAST_LEVEL_KIND, false), speed * 1.15f);
    EXPECT_FLOAT_EQ(GetTransmissionTopSpeed(*item, FAST_LEVEL_KIND, true), speed);
    EXPECT_FLOAT_EQ(GetTransmissionTopSpeed(*item, 3, false), speed);
    // In the top gear the engine's top rpm turns the wheels at the top speed.
    const float primary = physics::GetPrimaryTransmissionRatio(speed, 0.4f, 6000.0f, 0.8f);
    // Walks the chain back: engine rpm over both ratios gives wheel rpm, the constant turns it
    // into radians per second, and the radius of 0.4 turns that into metres per second.
    EXPECT_NEAR(6000.0f / (primary * 0.8f) / physics::RPM_PER_RADIAN_PER_SECOND * 0.4f, speed, 1e-3f);
    // A top speed of 0 would put a zero into the ratio's calculation, so the neutral ratio 1 is
    // returned.
    EXPECT_EQ(physics::GetPrimaryTransmissionRatio(0.0f, 0.4f, 6000.0f, 0.8f), 1.0f);
}

// Runs the build without a physics world: each Build call makes a vehicle and fills a drive train
// and a kit description, which the tests then read. Vehicles and items are kept to the end because
// they are tied by raw pointers.
class VehicleBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cVehicleItem>("Car");
        FillCar(*mItem);
    }
    // The vehicle keeps a pointer to the item, so the item must outlive it. The returned reference
    // stays valid when more vehicles are made, because the vector holds pointers and not the
    // vehicles themselves.
    cVehicle& Make(const cVehicleItem& item) {
        tDynamicPropParams params;
        params.mItem = &item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        mVehicles.back()->mItem = &item;
        return *mVehicles.back();
    }
    // Starts from a fresh description and drive train so that no value carries over from an
    // earlier build. The description points into the drive train, so the two must be used
    // together. The wheel array needs an entry for each of the definition's wheels.
    bool Build(const cVehicleItem& item, const std::vector<tWheelGeometry>& wheels, int32_t levelKind = 0) {
        mInfo = physics::tVehicleInfo{};
        mTrain = std::make_unique<tVehicleDrivetrain>();
        return BuildKitVehicle(Make(item), *mTrain, mInfo, COORD3(0.0f, -9.81f, 0.0f), item, wheels.data(), levelKind);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cVehicleItem> mItem;
    std::vector<std::unique_ptr<cVehicleItem>> mItems;
    // Members are destroyed in reverse order, so the vehicles go before the items and the
    // manager's props that they point to.
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    std::unique_ptr<tVehicleDrivetrain> mTrain;
    physics::tVehicleInfo mInfo;
};

TEST_F(VehicleBuildTest, TheDefinitionChoosesTheComponents) {
    using tTrain = tVehicleDrivetrain;
    const std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    // The rows also cover numbers outside the basic choices: engine 7 falls back to the kit's
    // engine, transmission 3 is a direct drive like 2, and 4 and 5 are the game's transmission
    // like 1.
    struct tCase {
        int32_t mEngine, mGears, mSuspension;
        tTrain::eEngine mEngineKind;
        tTrain::eTransmission mGearsKind;
        tTrain::eSuspension mSuspensionKind;
    } cases[] = {
        {0, 0, 0, tTrain::eEngine::KIT, tTrain::eTransmission::KIT, tTrain::eSuspension::LINEAR},
        {1, 1, 1, tTrain::eEngine::TORQUE, tTrain::eTransmission::GAME, tTrain::eSuspension::PROGRESSIVE},
        {2, 2, 2, tTrain::eEngine::ELECTRIC, tTrain::eTransmission::DIRECT, tTrain::eSuspension::KIT},
        {7, 3, 0, tTrain::eEngine::KIT, tTrain::eTransmission::DIRECT, tTrain::eSuspension::LINEAR},
        {0, 4, 0, tTrain::eEngine::KIT, tTrain::eTransmission::GAME, tTrain::eSuspension::LINEAR},
        {0, 5, 0, tTrain::eEngine::KIT, tTrain::eTransmission::GAME, tTrain::eSuspension::LINEAR},
    };
    for (const tCase& c : cases) {
        mItem->mEngineEngineModel = c.mEngine;
        mItem->mGearsTransmissionModel = c.mGears;
        mItem->mSuspensionModel = c.mSuspension;
        ASSERT_TRUE(Build(*mItem, wheels)) << c.mEngine << c.mGears;
        EXPECT_EQ(mTrain->mEngineKind, c.mEngineKind) << c.mEngine;
        EXPECT_EQ(mTrain->mTransmissionKind, c.mGearsKind) << c.mGears;
        EXPECT_EQ(mTrain->mSuspensionKind, c.mSuspensionKind) << c.mSuspension;
        // The driver input and the steering are the drive train's own in each of these cases,
        // whatever the engine or transmission.
        EXPECT_EQ(mInfo.driverInput, &mTrain->mDriverInput);
        EXPECT_EQ(mInfo.steering, &mTrain->mSteering);
    }
    // Reads the description left by the last row of the table, so the order of the rows matters
    // here.
    EXPECT_EQ(mInfo.transmission, &mTrain->mTransmission) << "model 5 is the game's transmission";
    // The definition's default voltage and top rpm are used, since the test sets neither; they
    // give the same constant as the formula test.
    mItem->mEngineEngineModel = 2;
    ASSERT_TRUE(Build(*mItem, wheels));
    EXPECT_NEAR(mTrain->mElectricEngine.mK, 0.0764f, 5e-5f);
    EXPECT_FLOAT_EQ(mTrain->mElectricEngine.mResistance, mItem->mEngineResistanceFactorAtOptRPM);
}

TEST_F(VehicleBuildTest, TheKitVehicleTakesTheDefinitionsValues) {
    std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    // Wheel 0 aimed down and forward: the ray-cast radius grows by 1/0.8.
    wheels[0].mBonePosition = wheels[0].mHardPoint + COORD3(0.0f, -0.4f, 0.3f);
    mItem->mAxleSets[0].mSuspensionPadding = 0.05f;
    mItem->mAxleSets[0].mBrakeMaxBreakingTorque = 900.0f;
    mItem->mAxleSets[0].mBrakeIsConnectedToHandbrake = true;
    mItem->mGearsNumberOfGears = 3;
    // Index 2 is the third and top gear, the one the primary ratio is worked out from.
    mItem->mGearRatio[2] = 0.9f;
    ASSERT_TRUE(Build(*mItem, wheels, FAST_LEVEL_KIND));
    EXPECT_EQ(mInfo.wheelCount, 4);
    EXPECT_EQ(mInfo.up.y, 1.0f);
    EXPECT_EQ(mInfo.forward.z, 1.0f);
    // With y up and z forward in a right-handed frame, right is -x.
    EXPECT_EQ(mInfo.right.x, -1.0f);
    EXPECT_EQ(mInfo.tyreMarks.pointsPerWheel, 128);
    EXPECT_FALSE(mInfo.linearCastWheels);
    const physics::tWheelParams& wheel = mInfo.wheels[0];
    // The ray runs along the tilted suspension, so it has to be 0.5 long to reach 0.4 straight
    // down.
    EXPECT_FLOAT_EQ(wheel.radius, 0.4f / 0.8f);
    EXPECT_FLOAT_EQ(wheel.maxContactBodyAcceleration, 2.0f * 9.81f);
    // No second acceleration acts here, so the drop is gravity alone: 9.81 / 40 / 4, about 0.061.
    const float drop = 9.81f / 40.0f / 4.0f;
    EXPECT_FLOAT_EQ(wheel.suspensionLength, drop + 0.07f);
    // The kit's hard point is not the locator's. It is measured from the wheel bone, back up the
    // suspension by padding plus drop, about 0.111; that splits into 0.8 of it upwards and 0.6 of
    // it backwards.
    EXPECT_NEAR(wheel.hardpoint.y, wheels[0].mBonePosition.y + (0.05f + drop) * 0.8f, 1e-6f);
    EXPECT_NEAR(wheel.hardpoint.z, wheels[0].mBonePosition.z - (0.05f + drop) * 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(wheel.maxBrakingTorque, 900.0f);
    EXPECT_TRUE(wheel.connectedToHandbrake);
    // The second wheel of the axle still points straight down, so its radius is divided by 1.
    EXPECT_FLOAT_EQ(mInfo.wheels[1].radius, 0.4f);
    // The build was made for the fast level kind, so the ratio must come from the raised top
    // speed.
    const float top = GetTransmissionTopSpeed(*mItem, FAST_LEVEL_KIND, false);
    EXPECT_FLOAT_EQ(mTrain->mKitTransmission.mPrimaryTransmissionRatio,
                    physics::GetPrimaryTransmissionRatio(top, 0.4f, mItem->mEngineMaxRPM, 0.9f));
    // The linear-cast wheel keeps the definition's radius.
    mItem->mWheelCollisionModel = 1;
    ASSERT_TRUE(Build(*mItem, wheels));
    EXPECT_TRUE(mInfo.linearCastWheels);
    EXPECT_FLOAT_EQ(mInfo.wheels[0].radius, 0.4f);
}

TEST_F(VehicleBuildTest, RefusesDefinitionsItCannotBuild) {
    // Each case spoils one thing on a car that otherwise builds, so the refusal can be put down to
    // that. One wheel per axle makes four axles out of four wheels, and none would divide by zero.
    struct tCase {
        const char* mWhat;
        void (*mSpoil)(cVehicleItem&, std::vector<tWheelGeometry>&);
    } cases[] = {
        {"seven wheels",
         [](cVehicleItem& i, std::vector<tWheelGeometry>& w) {
             // The geometry grows along with the count, so the case is refused for its number of
             // wheels and not for an array that is too short.
             i.mNumberOfWheels = 7;
             w = DownwardWheels(7);
         }},
        {"no wheel per axle", [](cVehicleItem& i, std::vector<tWheelGeometry>&) { i.mNumberOfWheelsPerAxle = 0; }},
        {"a fourth axle", [](cVehicleItem& i, std::vector<tWheelGeometry>&) { i.mNumberOfWheelsPerAxle = 1; }},
        {"no spring", [](cVehicleItem& i, std::vector<tWheelGeometry>&) { i.mAxleSets[1].mSuspensionStrength = 0.0f; }},
        {"a level ray-cast wheel",
         [](cVehicleItem&, std::vector<tWheelGeometry>& w) { w[2].mBonePosition = w[2].mHardPoint; }},
        {"an rpm span of nothing",
         [](cVehicleItem& i, std::vector<tWheelGeometry>&) {
             i.mEngineEngineModel = 1;
             // The torque falls off over the span between optimum and top rpm; when they are
             // equal, that span is a divisor of 0.
             i.mEngineOptRPM = i.mEngineMaxRPM;
         }},
        {"an electric engine without resistance",
         [](cVehicleItem& i, std::vector<tWheelGeometry>&) {
             i.mEngineEngineModel = 2;
             // The stall torque divides by this value.
             i.mEngineResistanceFactorAtOptRPM = 0.0f;
         }},
    };
    for (const tCase& c : cases) {
        auto item = MakeItem<cVehicleItem>("Car");
        FillCar(*item);
        std::vector<tWheelGeometry> wheels = DownwardWheels(4);
        c.mSpoil(*item, wheels);
        EXPECT_FALSE(Build(*item, wheels)) << c.mWhat;
        // The vehicle made in Build still points to this item. Moving the owning pointer leaves
        // the item where it is, so that link stays good.
        mItems.push_back(std::move(item));
    }
    // A level suspension is fine for a linear-cast wheel.
    std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    wheels[2].mBonePosition = wheels[2].mHardPoint;
    mItem->mWheelCollisionModel = 1;
    // The same wheel that was refused above passes, since this kind does not divide its radius by
    // the downward part.
    EXPECT_TRUE(Build(*mItem, wheels));
}

TEST_F(VehicleBuildTest, GameComponentsFollowTheVehiclesState) {
    ASSERT_TRUE(Build(*mItem, DownwardWheels(4)));
    // The build tied the drive train to the newest vehicle, so changing this vehicle's state
    // changes what the components do.
    cVehicle& vehicle = *mVehicles.back();
    // The donut holds the first gear whatever the rpm.
    mTrain->mTransmission.mNumGears = 3;
    mTrain->mTransmission.mCurrentGear = 2;
    vehicle.mSpinState = cVehicle::SPIN_DONUT;
    mTrain->mTransmission.UpdateGears(0.1f, 9000.0f);
    // Gears count from 0, so the donut brings the third gear straight down to the first, even at
    // 9000 rpm.
    EXPECT_EQ(mTrain->mTransmission.mCurrentGear, 0);
    vehicle.mSpinState = cVehicle::SPIN_NONE;
    mTrain->mTransmission.mUpshiftRpm = 5000.0f;
    mTrain->mTransmission.mClutchDelayTime = 0.2f;
    mTrain->mTransmission.UpdateGears(0.1f, 9000.0f);
    // 9000 is above the upshift limit of 5000, and one update shifts up by one gear, from 0 to 1.
    // The shift also starts the clutch delay.
    EXPECT_EQ(mTrain->mTransmission.mCurrentGear, 1);
    EXPECT_TRUE(mTrain->mTransmission.mClutchDelayed);
    // The direct drive passes the engine's torque through its ratio, backwards in reverse.
    mTrain->mDirectDrive.mPrimaryRatio = 2.0f;
    mTrain->mDirectDrive.mReverseRatio = 0.5f;
    EXPECT_FLOAT_EQ(mTrain->mDirectDrive.GetRatio(false), 2.0f);
    // In reverse the two ratios are multiplied and the sign is turned: -(2 * 0.5) = -1.
    EXPECT_FLOAT_EQ(mTrain->mDirectDrive.GetRatio(true), -1.0f);
}

// Steering needs the chassis's speed: a body of the kit, outside any world.
class VehicleSteeringTest : public VehicleBuildTest {
protected:
    void SetUp() override {
        VehicleBuildTest::SetUp();
        mShape = physics::CreateBoxShape({1.0f, 0.5f, 2.0f});
        physics::tBodyInfo body;
        body.shape = mShape;
        body.motion = physics::eMotion::DYNAMIC;
        body.mass = 100.0f;
        mBody = physics::CreateBody(body);
    }
    // The kit vehicle uses the body and the body uses the shape, so they are freed in that order.
    void TearDown() override {
        mKit.reset();
        physics::DestroyBody(mBody);
        physics::DestroyShape(mShape);
    }
    // Builds a new vehicle and drive train, then runs one steering step directly, without stepping
    // a world. The chassis must be in the description before the kit vehicle is created from it.
    physics::tSteeringOutput Steer(cVehicleItem& item, float speed, float input, float dt) {
        EXPECT_TRUE(Build(item, DownwardWheels(4)));
        mInfo.chassis = mBody;
        mKit.reset(physics::cVehicle::Create(mInfo));
        // Forward is z, so this speed does not narrow the angle, yet it still counts for the speed
        // test of the wheelchair.
        physics::SetLinearVelocity(mBody, {speed, 0.0f, 0.0f});  // sideways: the full angle applies
        physics::tFilteredDriverInput filtered;
        filtered.steering = input;
        physics::tSteeringOutput out;
        mTrain->mSteering.CalcSteering(*mKit, dt, filtered, out);
        return out;
    }
    physics::cShape* mShape = nullptr;
    physics::cBody* mBody = nullptr;
    std::unique_ptr<physics::cVehicle> mKit;
};

TEST_F(VehicleSteeringTest, TheWheelchairTurnsAtOnceWhenFastAndOthersAtTheirRate) {
    mItem->mSteeringMaxAngle = 40.0f;
    mItem->mAxleSets[0].mDoesWheelSteer = true;
    physics::tSteeringOutput out = Steer(*mItem, 3.0f, 1.0f, 0.01f);
    // 460 degrees per second for 0.01 s is 4.6 degrees, well short of the full 40.
    EXPECT_FLOAT_EQ(out.mainAngle, 4.6f * DEG);
    // Wheels 0 and 1 form the first axle, the one marked as steering, and they get the main angle.
    EXPECT_FLOAT_EQ(out.wheelAngles[1], 4.6f * DEG);
    EXPECT_EQ(out.wheelAngles[2], 0.0f) << "the rear axle does not steer";
    // The game's vehicle is given the same angle as the kit.
    EXPECT_FLOAT_EQ(mVehicles.back()->mSteeringAngle, 4.6f * DEG);
    // The definition's name is what selects the immediate steering; the other values match the
    // car's.
    auto chair = MakeItem<cVehicleItem>("WheelchairBike");
    FillCar(*chair);
    chair->mSteeringMaxAngle = 40.0f;
    EXPECT_FLOAT_EQ(Steer(*chair, 3.0f, 1.0f, 0.01f).mainAngle, 40.0f * DEG);
    // 2.5 is not yet fast, so the wheelchair turns at the normal rate; the change lies between 2.5
    // and 3.
    EXPECT_FLOAT_EQ(Steer(*chair, 2.5f, 1.0f, 0.01f).mainAngle, 4.6f * DEG);
    mItems.push_back(std::move(chair));
}

// ---- The build in the physics library's world ----

class VehiclePhysicsTest : public VehicleBuildTest {
protected:
    // The library has to be running before the world physics and the vehicles are made. If it
    // fails to start, the assertion leaves before anything is built on it.
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorldPhysics = std::make_unique<cWorldPhysics>();
        VehicleBuildTest::SetUp();
    }
    // Takes things down in the reverse order of need: drive train and vehicles first, as their
    // bodies are in the world, then the world, then the library. Several tests have already
    // destroyed the drive train, so that call must accept an empty one. Resetting the ids lets the
    // next test start afresh.
    void TearDown() override {
        DestroyVehiclePhysics(mDrivetrain);
        mVehicles.clear();
        mManager.reset();
        mWorldPhysics.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    std::unique_ptr<cWorldPhysics> mWorldPhysics;
    tVehicleDrivetrain mDrivetrain;
};

TEST_F(VehiclePhysicsTest, TheChassisEntersTheWorldWithItsVehicleAndReorientAction) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    // The counts are taken first and compared as differences, so whatever the world already holds
    // does not matter.
    const int32_t bodies = world->GetNumBodies();
    const int32_t actions = world->GetNumActions();
    tCollisionShapeDesc box;
    box.mKind = SHAPE_DESC_BOX;
    box.mSize[0] = 1.0f;
    box.mSize[1] = 0.5f;
    box.mSize[2] = 2.0f;
    mItem->mWeight = 1200.0f;
    cVehicle& vehicle = Make(*mItem);
    const std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    const uint32_t locks = world->GetLockCount();
    cVehiclePhysicsObject* object = CreateVehiclePhysics(vehicle, mDrivetrain, *mWorldPhysics->GetShapeFactory(),
                                                         0x1234u, &box, 1, *mItem, wheels.data(), 0);
    ASSERT_NE(object, nullptr);
    // The build must have taken the world's lock at least once, and a depth of 0 shows that each
    // lock was given back.
    EXPECT_GT(world->GetLockCount(), locks);
    EXPECT_EQ(world->GetLockDepth(), 0);
    EXPECT_EQ(vehicle.mPhysicsObject, object);
    EXPECT_EQ(object->mMask, VEHICLE_BODY_FILTER);
    EXPECT_GE(object->mId, 0);
    EXPECT_EQ(object->mVehicle, mDrivetrain.mKitVehicle);
    EXPECT_TRUE(object->IsInWorld());
    EXPECT_FLOAT_EQ(object->GetMass(), 1200.0f);
    EXPECT_EQ(world->GetNumBodies(), bodies + 1);
    // One action is the kit vehicle, the other the one that keeps the chassis upright.
    EXPECT_EQ(world->GetNumActions(), actions + 2);
    ASSERT_NE(mDrivetrain.mReorient, nullptr);
    // The chassis is turned about its forward axis, which counters rolling over, towards y as up.
    EXPECT_EQ(mDrivetrain.mReorient->mRotationAxis.z, 1.0f);
    EXPECT_EQ(mDrivetrain.mReorient->mUpAxis.y, 1.0f);
    EXPECT_EQ(mDrivetrain.mReorient->mStrength, 10.0f);
    EXPECT_FLOAT_EQ(mDrivetrain.mReorient->mDamping, 0.1f);
    DestroyVehiclePhysics(mDrivetrain);
    // Both counts return to their starting values, so neither the body nor one of the two actions
    // stays behind.
    EXPECT_EQ(world->GetNumBodies(), bodies);
    EXPECT_EQ(world->GetNumActions(), actions);
    // A definition the build refuses makes nothing.
    mItem->mNumberOfWheelsPerAxle = 0;
    EXPECT_EQ(CreateVehiclePhysics(vehicle, mDrivetrain, *mWorldPhysics->GetShapeFactory(), 0x1234u, &box, 1, *mItem,
                                   wheels.data(), 0),
              nullptr);
    // The refusal comes back as null, and no half-built body is left in the world.
    EXPECT_EQ(world->GetNumBodies(), bodies);
}

// The chassis is the drive train's own object, freed by it rather than by the physics object factory:
// those who keep what the factory's objects do (the AI manager's queue of contacts still to hand out)
// hear that it goes before it is freed, so a contact queued against it is never read after.
std::vector<const cPhysicsObject*> gGoneObjects;
// Stores the address without reading the object, so the list can still be compared after the
// object has been freed.
void RecordGoneObject(cPhysicsObject* object, void*) { gGoneObjects.push_back(object); }

TEST_F(VehiclePhysicsTest, TheFactorysReleaseObserversHearThatTheChassisGoes) {
    tCollisionShapeDesc box;
    box.mKind = SHAPE_DESC_BOX;
    box.mSize[0] = 1.0f;
    box.mSize[1] = 0.5f;
    box.mSize[2] = 2.0f;
    mItem->mWeight = 1200.0f;
    cVehicle& vehicle = Make(*mItem);
    const std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    cVehiclePhysicsObject* object = CreateVehiclePhysics(vehicle, mDrivetrain, *mWorldPhysics->GetShapeFactory(),
                                                         0x1234u, &box, 1, *mItem, wheels.data(), 0);
    ASSERT_NE(object, nullptr);
    gGoneObjects.clear();
    // Added after the build, so the list holds what the destruction reports and nothing from
    // before.
    ASSERT_TRUE(cPhysicsObjectFactory::AddReleaseObserver(RecordGoneObject, nullptr));
    DestroyVehiclePhysics(mDrivetrain);
    // The observer list is shared, so the function is taken off before TearDown destroys the drive
    // train a second time.
    cPhysicsObjectFactory::RemoveReleaseObserver(RecordGoneObject, nullptr);
    // The whole list is compared, so a second report of the same object would also fail.
    EXPECT_EQ(gGoneObjects, (std::vector<const cPhysicsObject*>{object}));
}

// Reads what a contact's removal reports, as the game's listeners do.
class cRemovalListener : public cContactListener {
public:
    bool OnContactAdded(cPhysicsObject*, cPhysicsObject*, uint32_t, uint32_t, const tContactPointInfo&,
                        tContactModifiers*) override {
        return true;
    }
    void OnContactConfirmed(cPhysicsObject*, cPhysicsObject*, const tCollisionReport*) override {}
    void OnContactProcess(cPhysicsObject*, cPhysicsObject*, tContactProcessModifiers*) override {}
    // Reads the type out of the object itself, so this works only while the object is alive. The
    // type is copied, since a kept pointer would be of no use once the chassis is freed.
    void OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) override {
        for (cPhysicsObject* object : {a, b}) {
            if (object != nullptr) mRemovedTypes.push_back(object->mType);
        }
    }
    std::vector<uint32_t> mRemovedTypes;
};

TEST_F(VehiclePhysicsTest, AChassisInContactLeavesTheWorldBeforeItsObjectIsFreed) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    cRemovalListener listener;
    gLibPhysics->AddContactListener(&listener);
    // A wall the chassis's side touches from its first step.
    physics::cShape* wallShape = physics::CreateBoxShape({0.2f, 2.0f, 5.0f});
    cPhysicsObject wallObject(2, 0xFFFFFFFFu, 0);
    physics::tBodyInfo wallInfo;
    wallInfo.shape = wallShape;
    // The wall's near face is at 1.08 - 0.2 = 0.88 and the chassis reaches 0.9, so they overlap by
    // 0.02.
    wallInfo.transform.position = {1.08f, 0.0f, 0.0f};
    // Links the body to its object, which is how the listener's callbacks get it.
    wallInfo.user = &wallObject;
    physics::cBody* wall = physics::CreateBody(wallInfo);
    world->AddBodies(&wall, 1);
    tCollisionShapeDesc box;
    box.mKind = SHAPE_DESC_BOX;
    box.mSize[0] = 0.9f;
    box.mSize[1] = 0.5f;
    box.mSize[2] = 2.0f;
    cVehicle& vehicle = Make(*mItem);
    vehicle.GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.6f, 0.0f);
    const std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    ASSERT_NE(CreateVehiclePhysics(vehicle, mDrivetrain, *mWorldPhysics->GetShapeFactory(), 0x77u, &box, 1, *mItem,
                                   wheels.data(), 0),
              nullptr);
    // The contact has to exist before it can be removed, so the world runs for two steps first.
    for (int32_t i = 0; i < 2; ++i) gLibPhysics->Update(1.0f / 60.0f);
    // Drops removals from the steps themselves; what is found below was reported by the
    // destruction.
    listener.mRemovedTypes.clear();
    DestroyVehiclePhysics(mDrivetrain);
    // Finding the vehicle's type means that the callback could still read the chassis object, so
    // the body left the world before the object was freed.
    EXPECT_NE(std::find(listener.mRemovedTypes.begin(), listener.mRemovedTypes.end(),
                        static_cast<uint32_t>(cVehiclePhysicsObject::VEHICLE_TYPE)),
              listener.mRemovedTypes.end())
        << "the chassis's contact with the wall ends while its object still stands";
    // The listener and the wall's object are locals, so the listener is taken off and the wall
    // removed before the test ends. The body leaves the world first, then is destroyed, then its
    // shape.
    gLibPhysics->RemoveContactListener(&listener);
    world->RemoveBodies(&wall, 1);
    physics::DestroyBody(wall);
    physics::DestroyShape(wallShape);
}

TEST_F(VehiclePhysicsTest, TheVehiclesDrivingStepFeedsTheKitFromTheScenesInputTable) {
    tCollisionShapeDesc box;
    box.mKind = SHAPE_DESC_BOX;
    box.mSize[0] = box.mSize[1] = box.mSize[2] = 1.0f;
    cVehicle& vehicle = Make(*mItem);
    // This drive train belongs to the vehicle, unlike the fixture's own in the other tests, and
    // goes when the vehicle is destroyed.
    vehicle.mDrivetrain = new tVehicleDrivetrain();
    const std::vector<tWheelGeometry> wheels = DownwardWheels(4);
    ASSERT_NE(CreateVehiclePhysics(vehicle, *vehicle.mDrivetrain, *mWorldPhysics->GetShapeFactory(), 0x99u, &box, 1,
                                   *mItem, wheels.data(), 0),
              nullptr);
    cPlayerActor driver(&mWorld.Scene(), 0, 1);
    vehicle.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    vehicle.GetOwner()->mDurability = 10.0f;
    vehicle.PlaceActorInSeat(&driver, 0);
    // Without an input slot, the throttle is read from the player's entry, index 1 here.
    vehicle.mInputSlot = -1;
    mWorld.Scene().GetVehicleInputTable().mPlayerThrottle[1] = 0.75f;
    vehicle.UpdateDriving();
    // The value arrives unchanged, both in the kit's driver input and in the vehicle's own
    // throttle field.
    EXPECT_EQ(vehicle.mDrivetrain->mKitVehicle->GetDriverInputStatus().accelerator, 0.75f);
    EXPECT_EQ(vehicle.mNetThrottle, 0.75f);
    // The driver is a local actor, so it leaves the seat before it goes away.
    vehicle.RemovePassenger(&driver, true);
    // The vehicle frees its drive train, and the body leaves the world with it.
    const int32_t bodies = physics::cWorld::Get()->GetNumBodies();
    mVehicles.clear();
    EXPECT_EQ(physics::cWorld::Get()->GetNumBodies(), bodies - 1);
}

TEST_F(VehiclePhysicsTest, TheDefaultBuildMakesAVehicleThatDrivesOnTheGround) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    physics::cShape* floorShape = physics::CreateBoxShape({200.0f, 1.0f, 200.0f});
    physics::tBodyInfo floorInfo;
    floorInfo.shape = floorShape;
    // The floor is 1 high on each side of its middle, so its top lies at y 0.
    floorInfo.transform.position = {0.0f, -1.0f, 0.0f};
    physics::cBody* floor = physics::CreateBody(floorInfo);
    world->AddBodies(&floor, 1);

    // The wheel locators sit over the wheel bones: each suspension points straight down.
    testsupport::cPropModelBuilder builder;
    for (int32_t w = 0; w < 4; ++w) {
        const COORD3 at((w & 1) != 0 ? -0.8f : 0.8f, 0.0f, w < 2 ? 1.5f : -1.5f);
        builder.Bone(("wheel" + std::to_string(w)).c_str(), -1, at + COORD3(0.0f, -0.3f, 0.0f));
        // Locators 31 to 34 give the hard points, and the bones hang 0.3 below them.
        builder.Locator(31 + w, 0, at);
    }
    builder.Mesh("COL_MAINShape", true);
    cModel model = builder.Build();
    // The default build needs this box for the chassis; without one there is no drive train.
    model.mBoxHalfExtents = COORD3(0.9f, 0.3f, 2.0f);
    cTransModel instance(&model, true, true);
    mItem->mWeight = 1000.0f;
    for (tAxleSet& axle : mItem->mAxleSets) {
        axle.mWheelsTorqueRatio = 0.5f;
        axle.mMaxFriction = 2.0f;
    }
    mItem->mVehicleTopSpeed = 60.0f;
    mItem->mEngineMaxTorque = 3000.0f;
    mItem->mGearsNumberOfGears = 1;
    mItem->mGearRatio[0] = 1.0f;
    cVehicle& vehicle = Make(*mItem);
    cDynamicProp* prop = vehicle.GetOwner();
    prop->mModelInstance = &instance;
    prop->mNodeIndices = new int16_t[cDynamicProp::NUM_VEHICLE_BONES];
    // -1 marks a bone the model does not have. The wheels were added first, so their nodes are 0
    // to 3.
    for (int32_t i = 0; i < cDynamicProp::NUM_VEHICLE_BONES; ++i) prop->mNodeIndices[i] = -1;
    for (int32_t w = 0; w < 4; ++w) prop->mNodeIndices[cVehicle::FIRST_WHEEL_BONE + w] = static_cast<int16_t>(w);
    // The wheel bones start at 0.8 - 0.3 = 0.5; with a radius of 0.4 the wheels hang 0.1 above the
    // floor and have to drop onto it.
    prop->mTransform->mPosition = COORD3(0.0f, 0.8f, 0.0f);

    ASSERT_NE(vehicle.CreatePhysicsObject(&mWorld.Scene(), "Zone", 0, false), nullptr);
    ASSERT_NE(vehicle.mDrivetrain, nullptr);
    // The kit is a part of the drive train and not an object of its own, so it lives just as long.
    ASSERT_EQ(vehicle.GetKit(), &vehicle.mDrivetrain->mKit);
    EXPECT_EQ(vehicle.mNumWheels, 4);
    EXPECT_TRUE(vehicle.GetKit()->IsActionInWorld());
    const physics::cBody* chassis = vehicle.mDrivetrain->mBody;
    // One second without a driver lets the car fall and come to rest before anything is measured.
    for (int32_t i = 0; i < 60; ++i) world->Step(1.0f / 60.0f);
    EXPECT_TRUE(vehicle.HasAnyWheelContact()) << "the car settles on its wheels";
    // The wheel stands below its hard point, on the chassis's side.
    const MATRIX44 wheel = vehicle.GetKit()->GetWheelTransform(1, false, 0.0f);
    EXPECT_LT(wheel.GetTranslation().x, 0.0f);
    EXPECT_LT(wheel.GetTranslation().y, physics::GetTransform(chassis).position.y);

    cPlayerActor driver(&mWorld.Scene(), 0, 1);
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    prop->mDurability = 10.0f;
    vehicle.PlaceActorInSeat(&driver, 0);
    vehicle.mInputSlot = -1;
    mWorld.Scene().GetVehicleInputTable().mPlayerThrottle[1] = 1.0f;
    const float startZ = physics::GetTransform(chassis).position.z;
    for (int32_t i = 0; i < 120; ++i) {
        // Comes before the step because it writes the driver input that the kit's action reads
        // while stepping. Over 120 steps this is two seconds of full throttle.
        vehicle.UpdateDriving();
        world->Step(1.0f / 60.0f);
    }
    EXPECT_GT(physics::GetTransform(chassis).position.z - startZ, 1.0f) << "the throttle drives it forward";
    EXPECT_GT(vehicle.GetKit()->GetSpeedKmh(), 1.0f);
    EXPECT_GT(vehicle.GetKit()->GetEngineRpm(), 0.0f);

    // Leaving clears the driver input the kit reads; the action can leave the world and come back.
    vehicle.RemovePassenger(&driver, true);
    // The table still says 1, so the 0 comes from leaving the seat and not from a new reading.
    EXPECT_EQ(vehicle.mDrivetrain->mKitVehicle->GetDriverInputStatus().accelerator, 0.0f);
    const int32_t actions = world->GetNumActions();
    vehicle.GetKit()->RemoveAction();
    // The second removal does nothing: the count drops by one in all, and the other action stays
    // in the world.
    vehicle.GetKit()->RemoveAction();
    EXPECT_EQ(world->GetNumActions(), actions - 1);
    vehicle.GetKit()->AddAction();
    EXPECT_EQ(world->GetNumActions(), actions);
    // Unloading the prop gives the drive train's body back once; the vehicle then frees nothing twice.
    prop->SetExtension(&vehicle);
    prop->ReleasePhysics(&mWorld.Scene(), true);
    prop->SetExtension(nullptr);
    EXPECT_EQ(prop->mPhysicsObject, nullptr);
    EXPECT_EQ(vehicle.mDrivetrain->mPhysicsObject, nullptr);
    // The model instance is local, so the prop lets go of it before the vehicles are freed. The
    // floor goes last, after the chassis that stood on it.
    prop->mModelInstance = nullptr;
    mVehicles.clear();
    world->RemoveBodies(&floor, 1);
    physics::DestroyBody(floor);
    physics::DestroyShape(floorShape);
}

TEST_F(VehiclePhysicsTest, TheDefaultBuildRefusesWithoutABoxAndWritesTheInputTable) {
    testsupport::cPropModelBuilder builder;
    // A model built from nothing has no chassis box, and that is the whole reason for the refusal.
    const cModel model = builder.Build();
    cTransModel instance(&model, true, true);
    cVehicle& vehicle = Make(*mItem);
    vehicle.GetOwner()->mModelInstance = &instance;
    // No chassis box: the prop makes its own body and there is no drive train.
    vehicle.CreatePhysicsObject(&mWorld.Scene(), "Zone", 0, false);
    EXPECT_EQ(vehicle.mDrivetrain, nullptr);
    EXPECT_EQ(vehicle.GetKit(), nullptr);
    vehicle.GetOwner()->mModelInstance = nullptr;

    tVehicleInputTable& table = mWorld.Scene().GetVehicleInputTable();
    GetVehicleServices().SetRemoteDriverInput(vehicle, 2, 0.5f, 0.25f, -1.0f);
    EXPECT_EQ(table.mPlayerThrottle[2], 0.5f);
    EXPECT_EQ(table.mPlayerBrake[2], 0.25f);
    EXPECT_EQ(table.mPlayerSteer[2], -1.0f);
    // The four players have entries 0 to 3, so index 4 is dropped instead of being written past
    // the end.
    GetVehicleServices().SetRemoteDriverInput(vehicle, 4, 0.5f, 0.25f, -1.0f);  // outside the table: nothing
    vehicle.mInputSlot = 3;
    GetVehicleServices().SetControllerMode(vehicle, 2);
    // The controller mode is stored under the vehicle's input slot, 3, whereas the driver input
    // above is stored under the player's number.
    EXPECT_EQ(table.mControllerMode[3], 2);
}

}  // namespace
