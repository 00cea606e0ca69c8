// The eject body's launches and the clearance test through the overlap phantom, on a physics world with
// a wall.
#include "source/common/assets/gameactors/ejectbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Angle above the ground in radians. The vector must not have zero length, as the length is the
// divisor.
float Elevation(const COORD3& v) { return std::asin(v.y / v.Length()); }

// The speed runs from 5 at strength 100 to 7 at 150 and is held at those ends, so 125 gives 6 and
// both 50 and NaN give 5. The elevation is the hit's own plus 20 degrees, held between 30 and 40.
// For (1, 0.3, 0) that is 16.7 + 20 = 36.7 degrees, or 0.640523. A level hit reaches only 20 and
// is lifted to 30, and one straight up is cut to 40.
TEST(EjectLaunch, TheHitsStrengthGivesTheSpeedAndItsDirectionARaisedClampedElevation) {
    struct tCase {
        float mStrength;
        COORD3 mDirection;
        float mSpeed, mElevation;
    } cases[] = {
        {125.0f, {0.0f, 0.0f, 1.0f}, 6.0f, 0.523599f}, {200.0f, {0.0f, 0.0f, 1.0f}, 7.0f, 0.523599f},
        {50.0f, {0.0f, 0.0f, 1.0f}, 5.0f, 0.523599f},  {150.0f, {0.0f, -1.0f, 0.0f}, 7.0f, 0.523599f},
        {100.0f, {0.0f, 1.0f, 0.0f}, 5.0f, 0.698132f}, {125.0f, {1.0f, 0.3f, 0.0f}, 6.0f, 0.640523f},
        {NAN, {0.0f, 0.0f, 1.0f}, 5.0f, 0.523599f},
    };
    for (const tCase& c : cases) {
        const COORD3 v = ejectbody::HitLaunchVelocity(c.mStrength, c.mDirection);
        EXPECT_NEAR(v.Length(), c.mSpeed, 1e-4f) << c.mStrength;
        EXPECT_NEAR(Elevation(v), c.mElevation, 1e-4f) << c.mDirection.x << " " << c.mDirection.y;
    }
    // The yaw follows the hit across the ground.
    const COORD3 sideways = ejectbody::HitLaunchVelocity(125.0f, COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(sideways.z, 0.0f, 1e-5f);
    EXPECT_GT(sideways.x, 0.0f);
}

// The lift is added on top: a level speed of 7 gains 1 upwards and keeps its 7 along the ground,
// so the total speed grows slightly.
TEST(EjectLaunch, ARiddenLaunchWithLiftRisesByASeventhOfItsSpeed) {
    const COORD3 v = ejectbody::AddRiddenLift(COORD3(7.0f, 0.0f, 0.0f));
    EXPECT_NEAR(v.x, 7.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(EjectLaunch, TheClearanceRaysRunTwoAheadAtBothHeightsOnEitherSide) {
    ejectbody::tClearanceRay rays[ejectbody::NUM_CLEARANCE_RAYS];
    ejectbody::ClearanceRays(COORD3(1.0f, 0.0f, 1.0f), 2.0f, 0.0f, rays);
    // Comes to 0.49212, so the rays start at x 1.49212 and 0.50788, with the low pair first and
    // the high pair after it.
    const float side = 0.24606f * 2.0f;
    const COORD3 starts[] = {
        {1.0f + side, 0.25f, 1.0f}, {1.0f - side, 0.25f, 1.0f}, {1.0f + side, 2.0f, 1.0f}, {1.0f - side, 2.0f, 1.0f}};
    for (int32_t i = 0; i < ejectbody::NUM_CLEARANCE_RAYS; ++i) {
        EXPECT_NEAR(rays[i].mFrom.x, starts[i].x, 1e-5f) << i;
        EXPECT_NEAR(rays[i].mFrom.y, starts[i].y, 1e-5f) << i;
        EXPECT_NEAR(rays[i].mFrom.z, starts[i].z, 1e-5f) << i;
        EXPECT_NEAR((rays[i].mTo - rays[i].mFrom).Length(), 2.0f, 1e-5f) << i;
        // The z difference equals the full length of the ray, which leaves nothing for sideways or
        // vertical drift at heading 0.
        EXPECT_NEAR(rays[i].mTo.z - rays[i].mFrom.z, 2.0f, 1e-5f) << i;
    }
}

// A physics world with an actor at the origin facing +z and a slab one unit in front of it.
class EjectBody : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mActor = std::make_unique<cPlayerActor>(&mWorld->Scene(), 0, 0);
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        // Half extents again: 0.1 in depth means a slab centred at 1.1 has its near face at 1.0.
        // All bodies in these tests share this one shape.
        mWallShape = physics::CreateBoxShape({2.0f, 2.0f, 0.1f});
    }
    // Bodies that a test never placed have no entity and are skipped. The shared shape goes only
    // after all of its users are released, and the actor goes before the world whose scene it was
    // created with.
    void TearDown() override {
        for (cPhysicsObject* object : {&mWall, &mCrate, &mCar})
            if (object->GetEntity() != nullptr) gLibPhysics->ReleaseEntity(object, true);
        physics::DestroyShape(mWallShape);
        mActor.reset();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    void Place(cPhysicsObject& object, const COORD3& at) {
        gLibPhysics->CreateRigidBody(mWallShape, at, QUAT(), MOTION_FIXED, 0.0f, &object, true, false);
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cPlayerActor> mActor;
    physics::cShape* mWallShape = nullptr;
    cPhysicsObject mWall{1, 0xFFFFFFFFu, 0};   // world geometry
    cPhysicsObject mCrate{2, 0xFFFFFFFFu, 0};  // anything else
    cPhysicsObject mCar{2, 0, 0};              // a vehicle's body, colliding with nothing
};

// The crate stands in front and the wall behind, so each heading tests one case: 0 meets only the
// crate and stays open, and a half turn meets the wall. At a quarter turn the rays run along x,
// past the wall's face at z -1.0.
TEST_F(EjectBody, AWallOneUnitAheadClosesTheCorridorAndOnlyWorldGeometryCounts) {
    ASSERT_NE(mActor->GetPhantom(), nullptr);
    EXPECT_TRUE(mActor->TestClearance(0.0f)) << "open ground";
    Place(mCrate, COORD3(0.0f, 1.0f, 1.1f));
    EXPECT_TRUE(mActor->TestClearance(0.0f)) << "a prop does not close it";
    Place(mWall, COORD3(0.0f, 1.0f, -1.1f));
    EXPECT_FALSE(mActor->TestClearance(3.14159265f)) << "the wall behind closes the way back";
    EXPECT_TRUE(mActor->TestClearance(1.5707964f)) << "the side stays open";
    // Each test shows its four rays, the blocked ones apart.
    const cDebugMarkerList& markers = mWorld->Scene().GetDebugMarkers();
    // Four tests have been made by now, yet only four markers exist, so each test replaces the
    // rays of the one before.
    EXPECT_EQ(markers.GetCount(), 4);
    EXPECT_TRUE(markers.Get(0).mTwoPoints);
}

TEST_F(EjectBody, AHitLaunchesTheBodyOnceAndTheEndTakesItOut) {
    cPhysicsObject* body = mActor->GetEjectBody();
    ASSERT_NE(body, nullptr);
    cHumanStatusInfo& status = mActor->GetStatusInfo();
    // The vector handed over points against the launch: (0, 0, -2) sends the body towards +z. Its
    // length of 2 has no effect on the speed, which comes from the strength of 125 and is 6.
    status.ApplyKnockback(0.3f, 0.0f, 0.0f, 125.0f, COORD3(0.0f, 0.0f, -2.0f));
    mActor->Eject(false);
    EXPECT_EQ(status.mEjectState, cActorStatusInfo::EJECT_FLYING);
    EXPECT_TRUE(body->IsInWorld());
    const COORD3 launched = ejectbody::HitLaunchVelocity(125.0f, COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 velocity = body->GetLinearVelocity();
    // At 30 degrees the speed of 6 splits into 3 upwards and about 5.196 along z.
    EXPECT_NEAR(velocity.Length(), 6.0f, 1e-3f);
    EXPECT_NEAR(velocity.z, launched.z, 1e-3f);
    EXPECT_NEAR(velocity.y, launched.y, 1e-3f);
    // A second launch while flying changes nothing.
    status.ApplyKnockback(0.0f, 0.0f, 0.0f, 200.0f, COORD3(-2.0f, 0.0f, 0.0f));
    // This launch has a new strength, a new direction and the other flag value. Had it been taken,
    // the z speed would have dropped to about 0.
    mActor->Eject(true);
    EXPECT_NEAR(body->GetLinearVelocity().z, launched.z, 1e-3f);
    mActor->EndEject();
    EXPECT_EQ(status.mEjectState, 0);
    EXPECT_FALSE(body->IsInWorld());
    // Ending twice must do no harm, so the second call finds the body already out of the world and
    // leaves the state at 0.
    mActor->EndEject();
    EXPECT_EQ(status.mEjectState, 0);
}

// No knockback is applied here: speed and starting point both come from the vehicle's body. It
// moves at 7 along x, and the lift adds a seventh of that upwards.
TEST_F(EjectBody, ALaunchFromTheVehicleRiddenTakesItsMotionAndRisesWithLift) {
    cEnvironmentManager& environment = *mWorld->Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Car", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    // The body is dynamic so that it can carry a velocity, and it stands away from the actor at
    // the origin, which makes the starting point of the launch easy to tell.
    gLibPhysics->CreateRigidBody(mWallShape, COORD3(5.0f, 3.0f, 5.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mCar, true,
                                 false);
    mCar.SetLinearVelocity(COORD3(7.0f, 0.0f, 0.0f));
    prop->mPhysicsObject = &mCar;
    cVehicle vehicle(prop);
    cHumanStatusInfo& status = mActor->GetStatusInfo();
    status.mVehicle = &vehicle;
    mActor->Eject(true);
    const cPhysicsObject& body = *mActor->GetEjectBody();
    EXPECT_NEAR(body.GetLinearVelocity().x, 7.0f, 1e-4f);
    EXPECT_NEAR(body.GetLinearVelocity().y, 1.0f, 1e-4f);
    EXPECT_NEAR(body.GetLinearVelocity().z, 0.0f, 1e-4f);
    EXPECT_NEAR(body.GetPosition().x, 5.0f, 1e-4f) << "it leaves from where the vehicle is";
    mActor->EndEject();
    // The vehicle is a local and the car's body belongs to the fixture, so the player and the prop
    // both let go of them before the prop is destroyed.
    status.mVehicle = nullptr;
    prop->mPhysicsObject = nullptr;
    prop->SetExtension(nullptr);
    environment.DestroyPropByPointer(prop);
}

}  // namespace
