// The game's answers to a vehicle, in a started game scene with nothing faked: a scripted throttle
// drives a car on the ground and the car measures its own speed over the step the physics library
// took; the prop under a wheel is found in the physics world, the car's own body is not.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr float STEP = 1.0f / 30.0f;

class VehicleServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        ASSERT_NE(physics::cWorld::Get(), nullptr);
        mFloorShape = physics::CreateBoxShape({200.0f, 1.0f, 200.0f});
        physics::tBodyInfo floor;
        floor.shape = mFloorShape;
        floor.transform.position = {0.0f, -1.0f, 0.0f};
        mFloor = physics::CreateBody(floor);
        physics::cWorld::Get()->AddBodies(&mFloor, 1);
    }
    void TearDown() override {
        // As the level lets its props go: the vehicle gives its drive train back with its game object.
        for (cDynamicProp* prop : mProps) Environment()->DestroyPropByPointer(prop);
        physics::cWorld::Get()->RemoveBodies(&mFloor, 1);
        physics::DestroyBody(mFloor);
        physics::DestroyShape(mFloorShape);
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cEnvironmentManager* Environment() { return mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* Make(const cBaseItem& item, const COORD3& at, cTransModel& model) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mPosition = at;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        prop->mModelInstance = &model;
        return prop;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    physics::cShape* mFloorShape = nullptr;
    physics::cBody* mFloor = nullptr;
    std::vector<cDynamicProp*> mProps;
};

TEST_F(VehicleServicesTest, AScriptedThrottleDrivesTheCarAndItsSpeedIsMeasuredOverThePhysicsStep) {
    // A car whose wheel locators sit over its wheel bones, each suspension pointing straight down.
    testsupport::cPropModelBuilder builder;
    for (int32_t w = 0; w < 4; ++w) {
        const COORD3 at((w & 1) != 0 ? -0.8f : 0.8f, 0.0f, w < 2 ? 1.5f : -1.5f);
        builder.Bone(("wheel" + std::to_string(w)).c_str(), -1, at + COORD3(0.0f, -0.3f, 0.0f));
        builder.Locator(31 + w, 0, at);
    }
    builder.Mesh("COL_MAINShape", true);
    cModel model = builder.Build();
    model.mBoxHalfExtents = COORD3(0.9f, 0.3f, 2.0f);
    cTransModel instance(&model, true, true);
    std::unique_ptr<cVehicleItem> car = testsupport::MakeItem<cVehicleItem>("Car");
    car->mNumberOfWheels = 4;
    car->mNumberOfWheelsPerAxle = 2;
    for (tAxleSet& axle : car->mAxleSets) {
        axle.mSuspensionStrength = 40.0f;
        axle.mRadius = 0.4f;
        axle.mWheelsTorqueRatio = 0.5f;
        axle.mFriction = 1.5f;
        axle.mMaxFriction = 2.0f;
    }
    car->mWeight = 1000.0f;
    car->mVehicleTopSpeed = 60.0f;
    car->mEngineMaxTorque = 3000.0f;
    car->mGearsNumberOfGears = 1;
    car->mGearRatio[0] = 1.0f;
    cDynamicProp* prop = Make(*car, COORD3(0.0f, 0.8f, 0.0f), instance);
    ASSERT_NE(prop, nullptr);
    cVehicle* vehicle = prop->GetExtension() != nullptr ? prop->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    prop->mNodeIndices = new int16_t[cDynamicProp::NUM_VEHICLE_BONES];
    for (int32_t i = 0; i < cDynamicProp::NUM_VEHICLE_BONES; ++i) prop->mNodeIndices[i] = -1;
    for (int32_t w = 0; w < 4; ++w) prop->mNodeIndices[cVehicle::FIRST_WHEEL_BONE + w] = static_cast<int16_t>(w);
    ASSERT_NE(vehicle->CreatePhysicsObject(&mWorld->Scene(), "Zone", 0, false), nullptr);
    for (int32_t i = 0; i < 60; ++i) gLibPhysics->Update(STEP);

    cGameActor* driver = mWorld->Scene().GetPlayer(0);
    ASSERT_NE(driver, nullptr);
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    prop->mDurability = 10.0f;
    vehicle->PlaceActorInSeat(driver, 0);
    vehicle->mInputSlot = -1;
    mWorld->Scene().GetVehicleInputTable().mPlayerThrottle[0] = 1.0f;
    const float startZ = vehicle->mPhysicsObject->GetPosition().z;
    for (int32_t i = 0; i < 60; ++i) {
        vehicle->UpdateDriving();
        gLibPhysics->Update(STEP);
        vehicle->Update(STEP);
    }
    const float driven = vehicle->mPhysicsObject->GetPosition().z - startZ;
    EXPECT_GT(driven, 1.0f) << "the throttle drives it forward";
    EXPECT_FLOAT_EQ(GetVehicleServices().GetPhysicsStep(), STEP);
    // The body's last step over the step's length: the chassis's own speed, not twice or half of it.
    EXPECT_NEAR(vehicle->mStepVelocity.z, vehicle->mPhysicsObject->GetLinearVelocity().z, 0.5f);
    EXPECT_GT(vehicle->mStepVelocity.z, 1.0f);
    // Spinning in place: tyre smoke at the two rear wheels through the AI manager's effects, stopped
    // once the spin ends.
    cParticleEffectManager& particles = mWorld->Scene().GetAIManager()->GetEffectSpawner()->GetParticleManager();
    ASSERT_GE(particles.AddDefinition(cEffectSpawner::GetParticleName(cVehicle::SPIN_SMOKE_EFFECT)), 0);
    vehicle->mSpinState = cVehicle::SPIN_QUICK;
    vehicle->UpdateSpinEffects();
    EXPECT_NE(vehicle->mEffectHandles[0], -1);
    EXPECT_NE(vehicle->mEffectHandles[1], -1);
    EXPECT_EQ(vehicle->mEffectHandles[2], -1);
    vehicle->mSpinState = cVehicle::SPIN_NONE;
    vehicle->UpdateSpinEffects();
    EXPECT_EQ(vehicle->mEffectHandles[0], -1);
    EXPECT_EQ(vehicle->mEffectHandles[1], -1);
    vehicle->RemovePassenger(driver, true);
    mWorld->Scene().GetVehicleInputTable().mPlayerThrottle[0] = 0.0f;

    // Under a wheel: a crate's body is a prop there, the car's own body is not.
    testsupport::cPropModelBuilder crateBuilder;
    crateBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
    cModel crateModel = crateBuilder.Build();
    cTransModel crateInstance(&crateModel);
    std::unique_ptr<cPortableItem> crateItem = testsupport::MakeItem<cPortableItem>("Crate");
    cDynamicProp* crate = Make(*crateItem, COORD3(10.0f, 0.0f, 0.0f), crateInstance);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->CreateDynamicPhysics(&mWorld->Scene(), "Crate", 0, false), nullptr);
    gLibPhysics->Update(STEP);  // the world pairs new bodies at its next step
    cVehicleServices& services = GetVehicleServices();
    EXPECT_EQ(services.FindPropAt(crate->GetPhysicsObject()->GetPosition()), crate);
    EXPECT_EQ(services.FindPropAt(COORD3(10.0f, 1.0f, 0.0f)), crate) << "on its top";
    EXPECT_EQ(services.FindPropAt(vehicle->mPhysicsObject->GetPosition()), nullptr) << "the car itself";
    EXPECT_EQ(services.FindPropAt(COORD3(-30.0f, 5.0f, -30.0f)), nullptr) << "nothing there";
    // The props go while their models are still here.
    for (cDynamicProp* each : mProps) Environment()->DestroyPropByPointer(each);
    mProps.clear();
}

// A zombie struck from a vehicle: the game's hit reaction answers read the bike's speed and heading
// from the prop that struck, else from the vehicle the attacker rides, and a train's heading from its
// owner prop; so a fast bike plays a fast reaction and a parked one a slow one.
TEST_F(VehicleServicesTest, AZombieStruckFromAVehicleReactsToItsSpeedAndHeading) {
    cTransModel instance;
    std::unique_ptr<cVehicleItem> bike = testsupport::MakeItem<cVehicleItem>("Bike");
    bike->mNumberOfWheels = 2;
    bike->mNumberOfWheelsPerAxle = 1;
    cDynamicProp* prop = Make(*bike, COORD3(0.0f, 0.0f, 0.0f), instance);
    ASSERT_NE(prop, nullptr);
    cVehicle* vehicle = prop->GetExtension() != nullptr ? prop->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    // Heading a quarter turn (facing +x), at 100 km/h; the prop itself faces half a turn.
    const float half = 0.70710678f;
    vehicle->mRotation = QUAT(0.0f, half, 0.0f, half);
    vehicle->mLinearVelocity = COORD3(100.0f / 3.6f, 0.0f, 0.0f);
    prop->mTransform->mRotation = QUAT(0.0f, 1.0f, 0.0f, 0.0f);

    testsupport::cLoneZombie zombie(nullptr, 0, 0);
    tZombieBodyPart part;
    zombie.mBodyPart = &part;
    // The blow travels the way the bike goes.
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    tHitInfo hit(nullptr, &zombie, nullptr, 0.0f, prop, 0, 0, tHitInfo::DEFAULT_DEATH_REACTION, 0, zero, zero,
                 tHitInfo::NO_BONE, COORD3(1.0f, 0.0f, 0.0f), 1.0f, nullptr, false, false);
    cZombieHitReactionServices& services = GetZombieHitReactionServices();
    float speed = 0.0f;
    float heading = 0.0f;
    ASSERT_TRUE(services.GetHitVehicle(hit, &speed, &heading));
    EXPECT_NEAR(speed, 100.0f, 0.01f);
    EXPECT_NEAR(heading, 1.5707963f, 1e-4f);
    ASSERT_TRUE(services.GetHitTrainHeading(hit, &heading));
    EXPECT_NEAR(std::fabs(heading), 3.1415927f, 1e-4f);
    constexpr int32_t BIKE_REACTION = 41;
    float zombieHeading = 0.0f;
    EXPECT_EQ(SelectZombieHitReaction(hit, BIKE_REACTION, &zombieHeading), ZombieHitAnimKey(eZombieHitAnim::BIKE_FAST_0));

    // Struck by the rider, not by the bike: the ridden bike answers; parked, it plays a slow reaction.
    cGameActor* rider = mWorld->Scene().GetPlayer(0);
    ASSERT_NE(rider, nullptr);
    vehicle->PlaceActorInSeat(rider, 0);
    vehicle->mLinearVelocity = COORD3(0.0f, 0.0f, 0.0f);
    hit.mSource = nullptr;
    hit.mAttacker = rider;
    ASSERT_TRUE(services.GetHitVehicle(hit, &speed, &heading));
    EXPECT_EQ(speed, 0.0f);
    EXPECT_FALSE(services.GetHitTrainHeading(hit, &heading)) << "a train reaction needs the struck-by prop";
    const uint32_t slow = SelectZombieHitReaction(hit, BIKE_REACTION, &zombieHeading);
    EXPECT_TRUE(slow == ZombieHitAnimKey(eZombieHitAnim::BIKE_SLOW_45) ||
                slow == ZombieHitAnimKey(eZombieHitAnim::BIKE_SLOW_MINUS_45));
    vehicle->RemovePassenger(rider, true);
    hit.mAttacker = nullptr;
    EXPECT_FALSE(services.GetHitVehicle(hit, &speed, &heading));
}

}  // namespace
