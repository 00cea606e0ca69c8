// The bike: its lean, hop, wheelie and endo steps over a scripted kit vehicle, its wheel geometry from
// the bike bones and locators, the posed swing arm and pedals, and its expiry.
#include "source/common/ai/environmentmanager/bike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;
// Degrees to radians: the item's angles are set in degrees, the bike's lean and pitch limit are
// compared in radians.
constexpr float DEG = 3.14159265f / 180.0f;

// The kit vehicle as the bike sees it, with what it was asked recorded.
class cBikeKit : public cVehicleKit {
public:
    int32_t GetNumWheels() const override { return 2; }
    // Indexed by wheel without a check, which holds while callers stay below the two wheels
    // reported above.
    bool IsWheelInContact(int32_t wheel) const override { return mContact[wheel]; }
    float GetSpeedKmh() const override { return mSpeed; }
    float GetEngineRpm() const override { return mRpm; }
    COORD3 GetBalanceUp() const override { return mBalanceUp; }
    bool IsStabiliserOn() const override { return mStabiliser; }
    // The count tells a call that set the same value from no call at all, which the flag alone
    // could not show.
    void SetStabiliser(bool on) override {
        mStabiliser = on;
        ++mStabiliserCalls;
    }
    void SelectConstraint(int32_t axis) override { mConstraint = axis; }
    void SetPitchMode(int32_t mode) override { mPitchMode = mode; }
    void SetCenterOfMass(const COORD3& centre) override { mCentre = centre; }
    // The point of application is dropped: tests tell impulses apart by their order and size.
    void ApplyImpulse(const COORD3& impulse, const COORD3&) override { mImpulses.push_back(impulse); }
    void ApplyAngularImpulse(const COORD3& impulse) override { mAngular.push_back(impulse); }

    bool mContact[2] = {true, true};
    float mSpeed = 50.0f;
    float mRpm = 0.0f;
    COORD3 mBalanceUp{0.0f, 1.0f, 0.0f};
    bool mStabiliser = true;
    int32_t mStabiliserCalls = 0;
    // This and the pitch mode start at -1, so a test can see whether the bike chose one at all.
    int32_t mConstraint = -1;
    int32_t mPitchMode = -1;
    COORD3 mCentre{0.0f, 0.0f, 0.0f};
    std::vector<COORD3> mImpulses;
    std::vector<COORD3> mAngular;
};

class BikeTest : public ::testing::Test {
protected:
    // The wheelie, end and jump impulses have different sizes, so an entry in the kit's list can
    // be traced to its setting. The minimum speed of 20 lies well under the kit's default of 50,
    // so speed blocks a wheelie only where a test lowers it.
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cBikeItem>("Chopper");
        mItem->mMinVehicleSpeedForWheeliesAndEndos = 20.0f;
        mItem->mWheeliePitchModel = 1;
        mItem->mWheelieImpulse = COORD3(0.0f, 100.0f, 0.0f);
        mItem->mWheelieEndImpulse = COORD3(0.0f, -50.0f, 0.0f);
        mItem->mWheelieAngularImpulse = 2.0f;
        mItem->mVehicleJumpImpulse = COORD3(0.0f, 10.0f, 0.0f);
        mItem->mLeaningFactor = 30.0f;
        mItem->mLeaningDampener = 0.5f;
        mDriver = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
    }
    // The bikes are built over props that the manager created, so they must go before it does.
    void TearDown() override {
        mBikes.clear();
        mManager.reset();
    }
    // A null item means the fixture's own chopper. The cBike is constructed here over the prop and
    // owned by mBikes, and each bike made shares the one mKit, so a test with two bikes would see
    // their calls mixed.
    cBike& Make(const cBaseItem* item = nullptr) {
        tDynamicPropParams params;
        params.mItem = item != nullptr ? item : mItem.get();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mBikes.push_back(std::make_unique<cBike>(prop));
        cBike& bike = *mBikes.back();
        bike.SetKit(&mKit);
        bike.mNumWheels = 2;
        return bike;
    }
    // Seat 0 is the seat whose occupant the lean and the expiry tests count as the rider.
    cBike& Ridden() {
        cBike& bike = Make();
        bike.PlaceActorInSeat(mDriver.get(), 0);
        return bike;
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cBikeItem> mItem;
    std::unique_ptr<cPlayerActor> mDriver;
    std::vector<std::unique_ptr<cBike>> mBikes;
    cBikeKit mKit;
};

TEST_F(BikeTest, AnswersTheBikeQueriesAndItsName) {
    cBike& bike = Make();
    EXPECT_EQ(bike.AsBike(), &bike);
    EXPECT_EQ(bike.AsWeaponizedVehicle(), &bike);
    EXPECT_EQ(bike.AsVehicle(), &bike);
    EXPECT_EQ(bike.AsWheelchairBike(), nullptr);
    EXPECT_STREQ(bike.GetTypeName(), "Bike");
    EXPECT_EQ(bike.VehicleAsBike(), &bike);
    EXPECT_EQ(bike.VehicleAsWheelchairBike(), nullptr);
    EXPECT_EQ(bike.VehicleAsWheelchairTank(), nullptr);
}

// The combo garage takes a bike whose definition allows it while its prop is in one of the first six
// streamed definitions; a prop with none (-1) is not in them.
TEST_F(BikeTest, OnlyAModdableBikeInTheFirstSixDefinitionsCanBeModded) {
    struct cStreamedIndex : cPropDamageServices {
        int32_t GetStreamedDefinitionIndex(const cDynamicProp&) override { return mIndex; }
        int32_t mIndex = 0;
    } services;
    // The services are a local of this test, so the pointer has to be taken out again before it
    // returns.
    SetPropDamageServices(&services);
    cBike& bike = Make();
    EXPECT_FALSE(bike.CanBeModded()) << "the definition does not allow it";
    // The item is changed after the bike was made, and the answer still changes: the definition is
    // read when the question is asked.
    mItem->mCanBeModdable = true;
    // The values sit on both sides of each bound: -1 and 0 at the lower end, 5 and 6 at the upper.
    const struct {
        int32_t mIndex;
        bool mModdable;
    } cases[] = {{-1, false}, {0, true}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        services.mIndex = c.mIndex;
        EXPECT_EQ(bike.CanBeModded(), c.mModdable) << c.mIndex;
    }
    const std::unique_ptr<cVehicleItem> car = MakeItem<cVehicleItem>("SportsCar");
    cBike& unmoddable = Make(car.get());
    // Index 0 is one of the accepted ones, so the refusal can only come from the definition.
    services.mIndex = 0;
    EXPECT_FALSE(unmoddable.CanBeModded()) << "only a bike definition carries the property";
    SetPropDamageServices(nullptr);
}

// The settings are global, so they are saved and put back for the tests that follow. A toggle that
// stays true flips the stabiliser again on the next call: the flag stands for a press in this
// frame, not for a button being held.
TEST_F(BikeTest, TheDebugButtonTogglesTheStabiliserOnlyWithTheSettingOn) {
    const tConfig saved = gConfig;
    cBike& bike = Ridden();
    tBikeInput input;
    input.mDebugToggle = true;
    gConfig.vehicle_enable_debug_buttons = 0;
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_EQ(mKit.mStabiliserCalls, 0);
    gConfig.vehicle_enable_debug_buttons = 1;
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_EQ(mKit.mStabiliserCalls, 1);
    EXPECT_FALSE(mKit.mStabiliser) << "the first press turns it off";
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_TRUE(mKit.mStabiliser) << "the next turns it on again";
    input.mDebugToggle = false;
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_EQ(mKit.mStabiliserCalls, 2);
    gConfig = saved;
}

// The second argument of UpdateLeanAndHop is the time and the impulse is the jump impulse times
// the charge. Held from 1 s to 11 s, the ten seconds are capped at 4, giving 10 x 4 = 40. A hop
// begun and ended at the same moment gets the least charge of 0.25, giving 2.5.
TEST_F(BikeTest, TheHopChargesUpToFourSecondsAndReleasesOnLeavingTheGroundOrTheButton) {
    EXPECT_FLOAT_EQ(GetHopCharge(10.0f), 4.0f);
    EXPECT_FLOAT_EQ(GetHopCharge(0.0f), 0.25f);
    cBike& bike = Ridden();
    tBikeInput input;
    input.mHop = true;
    bike.UpdateLeanAndHop(input, 1.0f, 0.02f);
    EXPECT_TRUE(bike.mHopCharging);
    bike.UpdateLeanAndHop(input, 11.0f, 0.02f);
    input.mHop = false;
    bike.UpdateLeanAndHop(input, 11.0f, 0.02f);
    EXPECT_FALSE(bike.mHopCharging);
    ASSERT_EQ(mKit.mImpulses.size(), 1u);
    EXPECT_FLOAT_EQ(mKit.mImpulses[0].y, 40.0f);
    // A tap; and a charge the air ends.
    input.mHop = true;
    bike.UpdateLeanAndHop(input, 20.0f, 0.02f);
    // With the button still down, losing both wheel contacts is what releases the second hop.
    mKit.mContact[0] = mKit.mContact[1] = false;
    bike.UpdateLeanAndHop(input, 20.0f, 0.02f);
    ASSERT_EQ(mKit.mImpulses.size(), 2u);
    EXPECT_FLOAT_EQ(mKit.mImpulses[1].y, 2.5f);
}

TEST_F(BikeTest, TheLeanFollowsItsModelAndIgnoresTheInputWhenSteepOrWithoutARider) {
    // Model 0 takes the dampener's share of the error.
    cBike& bike = Ridden();
    tBikeInput input;
    input.mLean = 1.0f;
    // The ratio comes from the function the bike's code offers, so the check below is about the
    // share and the sign, not about the speed curve.
    const float ratio = GetSpeedRatio(*mItem, 0, mKit.mSpeed);
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    // The lean starts at 0, so the error is the whole target of -30 degrees times the ratio, and
    // the dampener of 0.5 takes half of it. A positive input leans to a negative angle.
    EXPECT_NEAR(bike.mLeanAngle, 0.5f * -30.0f * ratio * DEG, 1e-6f);
    // Model 2 leaves it where it was.
    mItem->mLeaningModel = 2;
    const float kept = bike.mLeanAngle;
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_EQ(bike.mLeanAngle, kept);
    // At a stop the bound is the plain number.
    mItem->mLeaningAtStop = 90.0f;
    mItem->mMaxLeaningAtStop = 0.5f;
    // The 90 is far over the bound, so the bound itself comes back. It is not converted from
    // degrees, which would have made it about 0.009.
    EXPECT_FLOAT_EQ(GetBikeDesiredLean(*mItem, 0.0f, 1.0f, false, true, false), 0.5f);
    // Without a rider the lean returns to 0.
    bike.RemovePassenger(mDriver.get(), true);
    bike.UpdateLeanAndHop(input, 0.0f, 0.02f);
    EXPECT_EQ(bike.mLeanAngle, 0.0f);
}

// The first three rows each miss one condition only: the pitch at 0.65, the speed at the minimum
// of 20, the accelerator at 0.4. The fourth passes all three and starts the wheelie, which is then
// ended by letting the accelerator drop.
TEST_F(BikeTest, WheeliesStartOnlyPastTheThresholdsAndEndWhenThePedalDrops) {
    cBike& bike = Ridden();
    struct tCase {
        float mAccelerator, mPitch, mSpeed;
        int32_t mState;
    };
    // Strict thresholds: p = 0.65 or the minimum speed starts nothing.
    for (const tCase& c : {tCase{1.0f, 0.65f, 50.0f, 6}, tCase{1.0f, 0.9f, 20.0f, 6}, tCase{0.4f, 0.9f, 50.0f, 6},
                           tCase{1.0f, 0.9f, 50.0f, 1}}) {
        // Puts every row back to the same start, so that no row depends on the one before.
        bike.mWheelieState = cBike::WHEELIE_NONE;
        mKit.mSpeed = c.mSpeed;
        tBikeInput input;
        input.mAccelerator = c.mAccelerator;
        input.mPitch = c.mPitch;
        bike.UpdateWheelies(input, 0.02f);
        EXPECT_EQ(bike.mWheelieState, c.mState) << c.mAccelerator << " " << c.mPitch << " " << c.mSpeed;
    }
    EXPECT_FALSE(mKit.mStabiliser) << "a starting wheelie frees the bike's pitch";
    // One angular impulse after four rows confirms that the three refused rows pushed nothing. Its
    // x is the negative of the item's setting.
    ASSERT_EQ(mKit.mAngular.size(), 1u);
    EXPECT_FLOAT_EQ(mKit.mAngular[0].x, -2.0f);
    EXPECT_FLOAT_EQ(bike.mPitchLimit, 45.0f * DEG);
    // The frame the accelerator falls to 0.4 the wheelie ends, never going to the endo directly.
    tBikeInput input;
    input.mAccelerator = 0.4f;
    input.mPitch = 0.9f;
    input.mBrake = 1.0f;
    bike.UpdateWheelies(input, 0.02f);
    EXPECT_EQ(bike.mWheelieState, cBike::WHEELIE_NONE);
    // The counter impulse, the end impulse at the front, the counter impulse again.
    ASSERT_EQ(mKit.mImpulses.size(), 6u);
    EXPECT_FLOAT_EQ(mKit.mImpulses[4].y, -50.0f);
}

TEST_F(BikeTest, ContinuousAndCentreOfMassModelsGuardTheirDivisions) {
    // A first argument of 0 has to give 0 and not a division by it. Thirty degrees are 0.524 rad:
    // against 0 the fade is full, and against the larger 0.8 it turns negative.
    EXPECT_EQ(GetWheelieFade(0.0f, 0.3f), 0.0f);
    EXPECT_FLOAT_EQ(GetWheelieFade(30.0f * DEG, 0.0f), 1.0f);
    EXPECT_LT(GetWheelieFade(30.0f * DEG, 0.8f), 0.0f);
    // The centre-of-mass model on a bike pointing straight up keeps the centre finite.
    mItem->mWheeliePitchModel = 4;
    cBike& bike = Ridden();
    bike.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -90.0f * DEG, false);
    tBikeInput input;
    input.mPitch = 1.0f;
    bike.UpdateWheelies(input, 0.02f);
    EXPECT_EQ(mKit.mPitchMode, 2);
    // A division by zero in the model would show here as an infinity or a NaN in one of the three
    // components.
    EXPECT_TRUE(std::isfinite(mKit.mCentre.x) && std::isfinite(mKit.mCentre.y) && std::isfinite(mKit.mCentre.z));
}

// Works from hand-placed joints, so each expected point can be read off the numbers below. The
// prop first has no bone table, then one filled with -1, in which just the forks and the front
// wheel get a joint.
TEST_F(BikeTest, TheFrontHardPointLiesOnTheForkAxisAndMissingBonesAreTheOrigin) {
    testsupport::cPropModelBuilder builder;
    for (int32_t i = 0; i < 5; ++i) builder.Bone(("b" + std::to_string(i)).c_str(), -1, COORD3(0.0f, 0.0f, 0.0f));
    builder.Locator(cBike::FRONT_HARDPOINT_LOCATOR, 0, COORD3(1.0f, 1.0f, 0.0f));
    builder.Locator(cBike::REAR_HARDPOINT_LOCATOR, 0, COORD3(3.0f, 4.0f, 5.0f));
    cModel model = builder.Build();
    cTransModel instance(&model, true, true);
    cBike& bike = Make();
    cDynamicProp* prop = bike.GetOwner();
    prop->mModelInstance = &instance;
    EXPECT_EQ(bike.GetAxleCentre(1), COORD3(0.0f, 0.0f, 0.0f)) << "no bone table";
    prop->mNodeIndices = new int16_t[cDynamicProp::NUM_VEHICLE_BONES];
    // An entry of -1 marks a bone the model lacks. A fresh array holds arbitrary values, so each
    // entry is written before the bike reads one.
    for (int32_t i = 0; i < cDynamicProp::NUM_VEHICLE_BONES; ++i) prop->mNodeIndices[i] = -1;
    tModelPoseJoint* joints = instance.GetJoints();
    joints[0].mTranslation = COORD3(0.0f, 2.0f, 0.0f);  // the forks
    joints[2].mTranslation = COORD3(0.0f, 0.0f, 0.0f);  // the front wheel
    prop->mNodeIndices[BIKE_BONE_FRONT_FORKS] = 0;
    prop->mNodeIndices[BIKE_BONE_FRONT_WHEEL] = 2;
    // The fork axis runs straight down through the origin: the locator's x is dropped.
    const COORD3 front = bike.GetWheelHardPoint(0);
    EXPECT_NEAR(front.x, 0.0f, 1e-6f);
    EXPECT_NEAR(front.y, 1.0f, 1e-6f);
    EXPECT_EQ(bike.GetWheelHardPoint(1), COORD3(3.0f, 4.0f, 5.0f));
    // The instance is a local, so the prop lets go of it before it is destroyed.
    prop->mModelInstance = nullptr;
}

// The left pad is a child of the crank, so turning the crank would carry the pedal round with it.
// At 60 rpm a quarter of a second is a quarter turn, about 1.571 rad.
TEST_F(BikeTest, PedalsTurnWithTheEngineOnlyWithAFootPad) {
    testsupport::cPropModelBuilder builder;
    builder.Bone("pad", -1, COORD3(0.0f, 0.0f, 0.0f)).Bone("left", 0, COORD3(0.0f, 0.0f, 0.0f));
    cModel model = builder.Build();
    cTransModel instance(&model, true, true);
    cBike& bike = Make();
    cDynamicProp* prop = bike.GetOwner();
    prop->mModelInstance = &instance;
    prop->mNodeIndices = new int16_t[cDynamicProp::NUM_VEHICLE_BONES];
    for (int32_t i = 0; i < cDynamicProp::NUM_VEHICLE_BONES; ++i) prop->mNodeIndices[i] = -1;
    prop->mNodeIndices[BIKE_BONE_LEFT_FOOTPAD] = 1;
    mKit.mRpm = 60.0f;
    // Only the left pad has a node so far. This step must also leave the crank angle alone: had it
    // counted, the angle read below would be a half turn.
    bike.UpdateProceduralAnimation(0.25f);
    EXPECT_EQ(instance.GetJoints()[1].mRotation, QUAT()) << "no crank: no pedals";
    prop->mNodeIndices[BIKE_BONE_FOOTPAD] = 0;
    bike.UpdateProceduralAnimation(0.25f);
    COORD3 axis;
    float angle = 0.0f;
    instance.GetJoints()[0].mRotation.ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 2.0f * 3.14159265f * 0.25f, 1e-4f);
    const QUAT both = QUAT::Multiply(instance.GetJoints()[0].mRotation, instance.GetJoints()[1].mRotation);
    // Parent times child must be no rotation at all. A quaternion and its negative are the same
    // rotation, so w may be 1 or -1 and its absolute value is compared.
    EXPECT_NEAR(std::fabs(both.w), 1.0f, 1e-5f) << "the pedal keeps its attitude";
    prop->mModelInstance = nullptr;
}

// Expire can be called on every frame of a dead bike. The posting happens at once, rider or not,
// while the prop joins the destroy list only in a call made after the seat is empty. Being on the
// list is not yet being deleted, so the bike can still be used here.
TEST_F(BikeTest, ADeadBikeLeavesOnlyWithoutARiderAndPostsItsExpiryOnce) {
    cBike& bike = Ridden();
    bike.GetOwner()->mDurability = 0.0f;
    bike.Expire();
    bike.Expire();
    EXPECT_TRUE(bike.mExpiryPosted);
    EXPECT_FALSE(mManager->IsPropInDestroyList(bike.GetOwner())) << "a rider keeps it";
    bike.RemovePassenger(mDriver.get(), true);
    bike.Expire();
    EXPECT_TRUE(mManager->IsPropInDestroyList(bike.GetOwner())) << "removed between frames";
}

}  // namespace
