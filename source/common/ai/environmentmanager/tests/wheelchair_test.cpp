// The wheelchairs: their queries, the chair bones found by name, the wheels rolled by the distance
// travelled and the casters trailing their pivots, and the wheelchair bike kept while its second seat
// is taken.
#include "source/common/ai/environmentmanager/wheelchair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;
constexpr float PI_F = 3.14159265f;

// Every point of the chassis moves with the same velocity.
class cMovingKit : public cVehicleKit {
public:
    COORD3 GetPointVelocity(const COORD3&) const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// An axis and angle pair can describe one turn in two ways, so the sign comes from the axis handed
// back. A turn of -0.25 about x may come out as 0.25 about (-1, 0, 0); the dot product is then -1
// and the result is -0.25. The rotation is expected to be about the given axis or its opposite, as
// only the sign of the dot product is used.
float AngleAbout(const QUAT& rotation, const COORD3& axis) {
    COORD3 turned;
    float angle = 0.0f;
    rotation.ToAxisAngle(turned, angle);
    return Dot(turned, axis) < 0.0f ? -angle : angle;
}

class WheelchairTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cWheelchairBikeItem>("WheelchairBike");
        mItem->mNumberOfSeats = 2;
        // The radii are chosen for round numbers: 0.1 of travel turns the big wheel by 0.1 / 0.4 =
        // 0.25 radians and the small one by 0.1 / 0.1 = 1 radian.
        mItem->mChairBigWheelRadius = 0.4f;
        mItem->mNumberOfWheels = 4;
        mItem->mAxleSets[0].mRadius = 0.1f;
        mTankItem = MakeItem<cWheelchairTankItem>("WheelchairTank");
        mTankItem->mNumberOfSeats = 1;
        // The chair's bones, the small wheels hanging 0.1 behind their brackets.
        const char* names[] = {"car_frontwheel_left", "car_frontwheel_right", "car_rearwheel_left",
                               "car_rearwheel_right", "wc_bracket_left",      "wc_bracket_right"};
        // The four wheels go in first and the two brackets after them with pivots of their own.
        // The order matters, because the tests use the rig's slot numbers directly as joint
        // indices.
        for (int32_t i = 0; i < 4; ++i) mBuilder.Bone(("Chair." + std::string(names[i])).c_str(), -1, COORD3());
        mBuilder.Bone("Chair.wc_bracket_left", -1, COORD3(0.3f, 0.0f, 0.5f));
        mBuilder.Bone("Chair.wc_bracket_right", -1, COORD3(-0.3f, 0.0f, 0.5f));
        mModel = mBuilder.Build();
        mInstance = std::make_unique<cTransModel>(&mModel, true, true);
        mInstance->GetJoints()[tWheelchairRig::FRONT_LEFT].mTranslation = COORD3(0.0f, 0.0f, 0.1f);
        mInstance->GetJoints()[tWheelchairRig::FRONT_RIGHT].mTranslation = COORD3(0.0f, 0.0f, 0.1f);
    }
    // The props only borrow the fixture's model instance, so they let go of it before the manager
    // ends. The vehicle objects are built around the manager's props and therefore go before the
    // manager does.
    void TearDown() override {
        for (cDynamicProp* prop : mProps) prop->mModelInstance = nullptr;
        mObjects.clear();
        mManager.reset();
    }
    // Each call makes a new prop, but every prop shares the one model instance and the one kit, so
    // two vehicles made in a test see the same joints. The returned reference stays valid when
    // mObjects grows, since the vector moves only the owning pointers.
    template <typename T>
    T& Make(const cBaseItem& item) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mName = "Chair";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mModelInstance = mInstance.get();
        mProps.push_back(prop);
        auto object = std::make_unique<T>(prop);
        T& made = *object;
        made.SetKit(&mKit);
        mObjects.push_back(std::move(object));
        return made;
    }
    tModelPoseJoint& Joint(int32_t bone) { return mInstance->GetJoints()[bone]; }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cWheelchairBikeItem> mItem;
    std::unique_ptr<cWheelchairTankItem> mTankItem;
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    std::unique_ptr<cTransModel> mInstance;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cDynamicPropExtension>> mObjects;
    cMovingKit mKit;
};

TEST_F(WheelchairTest, TheChairsAnswerTheirOwnQueriesAndFindTheirBones) {
    cWheelchairBike& bike = Make<cWheelchairBike>(*mItem);
    EXPECT_EQ(bike.AsWheelchairBike(), &bike);
    EXPECT_EQ(bike.AsBike(), &bike);
    EXPECT_STREQ(bike.GetTypeName(), "WheelchairBike");
    cWheelchairTank& tank = Make<cWheelchairTank>(*mTankItem);
    EXPECT_EQ(tank.AsWheelchairTank(), &tank);
    EXPECT_EQ(tank.AsWeaponizedVehicle(), &tank);
    EXPECT_EQ(tank.AsBike(), nullptr);
    EXPECT_EQ(tank.AsWheelchairBike(), nullptr);
    EXPECT_STREQ(tank.GetTypeName(), "WheelchairTank");
    // The vehicle's own queries answer alike.
    EXPECT_EQ(bike.VehicleAsBike(), &bike);
    EXPECT_EQ(bike.VehicleAsWheelchairBike(), &bike);
    EXPECT_EQ(bike.VehicleAsWheelchairTank(), nullptr);
    EXPECT_EQ(tank.VehicleAsWheelchairTank(), &tank);
    EXPECT_EQ(tank.VehicleAsBike(), nullptr);
    EXPECT_EQ(tank.VehicleAsWheelchairBike(), nullptr);
    tWheelchairRig rig;
    rig.Lookup(*bike.GetOwner());
    // This holds because SetUp adds the bones in the order of the rig's slots; a bone added in
    // between would shift the indices.
    for (int32_t bone = 0; bone < tWheelchairRig::NUM_BONES; ++bone) EXPECT_EQ(rig.mBones[bone], bone);
    // A model without the bones finds none, and the steps then touch nothing.
    testsupport::cPropModelBuilder bare;
    bare.Bone("Chair.other", -1, COORD3());
    const cModel bareModel = bare.Build();
    cTransModel bareInstance(&bareModel, true, true);
    bike.GetOwner()->mModelInstance = &bareInstance;
    rig.Lookup(*bike.GetOwner());
    for (int32_t bone : rig.mBones) EXPECT_EQ(bone, -1);
    // The chassis moves and both radii are above zero, so a wheel that had been found would turn
    // here. The unchanged joint shows that a bone of -1 is skipped and not used as an index.
    mKit.mVelocity = COORD3(0.0f, 0.0f, 1.0f);
    rig.Update(bike, 0.1f, 0.4f, 0.1f, false);
    EXPECT_EQ(bareInstance.GetJoints()[0].mRotation, QUAT());
    // The bare instance is local to this test, so the prop is pointed back at the fixture's
    // instance before the local one goes out of scope.
    bike.GetOwner()->mModelInstance = mInstance.get();
}

TEST_F(WheelchairTest, WheelsRollByTheDistanceAndCastersTrailUnlessStandingStill) {
    cWheelchairBike& bike = Make<cWheelchairBike>(*mItem);
    bike.mChairBones.Lookup(*bike.GetOwner());
    mKit.mVelocity = COORD3(0.0f, 0.0f, 1.0f);
    bike.UpdateProceduralAnimation(0.1f);
    // A speed of 1 for 0.1 s is 0.1 of travel, which gives 0.25 radians on the rear wheel and 1
    // radian on the front one.
    EXPECT_NEAR(AngleAbout(Joint(tWheelchairRig::REAR_LEFT).mRotation, COORD3(1.0f, 0.0f, 0.0f)), 0.25f, 1e-5f);
    EXPECT_NEAR(AngleAbout(Joint(tWheelchairRig::FRONT_RIGHT).mRotation, COORD3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
    // The caster behind its pivot turns about y by pi.
    EXPECT_NEAR(std::fabs(AngleAbout(Joint(tWheelchairRig::BRACKET_LEFT).mRotation, COORD3(0.0f, 1.0f, 0.0f))), PI_F,
                1e-4f);
    // The wheel keeps rolling on from where it was; backwards it turns back.
    mKit.mVelocity = COORD3(0.0f, 0.0f, -1.0f);
    bike.UpdateProceduralAnimation(0.1f);
    // The step back is -0.25 radians on top of the 0.25 already rolled, so the wheel ends where it
    // began.
    EXPECT_NEAR(AngleAbout(Joint(tWheelchairRig::REAR_LEFT).mRotation, COORD3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    // Below the speed test the caster keeps its heading.
    const QUAT heading(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    Joint(tWheelchairRig::BRACKET_RIGHT).mRotation = heading;
    mKit.mVelocity = COORD3(0.02f, 0.0f, 0.02f);
    bike.UpdateProceduralAnimation(0.1f);
    EXPECT_EQ(Joint(tWheelchairRig::BRACKET_RIGHT).mRotation, heading);
    // A radius of nothing turns nothing.
    mItem->mChairBigWheelRadius = 0.0f;
    // The radius is read from the item at each update, so setting it to zero takes effect without
    // another bone lookup. The rotation must stay exactly equal, with no division by the zero
    // radius reaching the joint.
    const QUAT rolled = Joint(tWheelchairRig::REAR_RIGHT).mRotation;
    mKit.mVelocity = COORD3(0.0f, 0.0f, 5.0f);
    bike.UpdateProceduralAnimation(0.1f);
    EXPECT_EQ(Joint(tWheelchairRig::REAR_RIGHT).mRotation, rolled);
}

TEST_F(WheelchairTest, TheWheelchairBikeStaysWhileItsSecondSeatIsTaken) {
    cWheelchairBike& bike = Make<cWheelchairBike>(*mItem);
    cPlayerActor passenger(&mWorld.Scene(), 0, 1);
    // Seats count from zero, so seat 1 is the second one. Expire leaves the bike alone while that
    // seat is taken and has to be called again once the passenger is out; removing the passenger
    // does not by itself put the bike on the destroy list in this test.
    bike.PlaceActorInSeat(&passenger, 1);
    bike.Expire();
    EXPECT_FALSE(mManager->IsPropInDestroyList(bike.GetOwner()));
    bike.RemovePassenger(&passenger, true);
    bike.Expire();
    EXPECT_TRUE(mManager->IsPropInDestroyList(bike.GetOwner()));
}

}  // namespace
