// What the special props and the physics rules read of actors and vehicles, answered in a started game
// scene with nothing faked: the door-use bar and the ride record in the actor's status, a projectile's
// gravity on its body, a player stepping through a low prop, a knocked carrier and its carried actor
// kept apart, and a vehicle's bumper shape and crashed mark.
#include <gtest/gtest.h>

#include <memory>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A box body standing on the ground at the origin, as tall as twice its half height.
struct tBox {
    explicit tBox(float halfHeight) {
        mShape = physics::CreateBoxShape({0.5f, halfHeight, 0.5f});
        physics::tBodyInfo info;
        info.shape = mShape;
        info.transform.position = {0.0f, halfHeight, 0.0f};
        info.motion = physics::eMotion::DYNAMIC;
        info.mass = 1.0f;
        mObject.mEntity = physics::CreateBody(info);
    }
    ~tBox() {
        if (mObject.mEntity != nullptr) physics::DestroyBody(mObject.mEntity);
        mObject.mEntity = nullptr;
        physics::DestroyShape(mShape);
    }
    physics::cShape* mShape = nullptr;
    cPhysicsObject mObject{cWorldCollisionListener::TYPE_PROP, 0, 0};
};

class ActorRecordServices : public ::testing::Test {
protected:
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    gametest::cGameWorld mWorld;
};

TEST_F(ActorRecordServices, AnActorWhoseDoorBarIsSetMayNotPassAClosedDoor) {
    cGameActor* player = mWorld.ActivePlayer(0);
    cDoorServices& doors = GetDoorServices();
    EXPECT_TRUE(doors.MayUseDoors(player));
    player->GetStatusInfo().mDoorUseBar = 1;
    EXPECT_FALSE(doors.MayUseDoors(player));
    player->GetStatusInfo().mDoorUseBar = 0;
    EXPECT_TRUE(doors.MayUseDoors(player));
}

TEST_F(ActorRecordServices, ABoardRidesOnTheRidersOwnStatusRecord) {
    cGameActor* player = mWorld.ActivePlayer(0);
    tRiderStatus* status = GetRideableServices().GetRiderStatus(*player);
    ASSERT_EQ(status, &player->GetStatusInfo().mRider);
    status->mRideSpeed = 3.5f;
    EXPECT_FLOAT_EQ(player->GetStatusInfo().mRider.mRideSpeed, 3.5f);
    EXPECT_NE(GetRideableServices().GetRiderStatus(*mWorld.ActivePlayer(1)), status) << "one record per rider";
}

TEST_F(ActorRecordServices, AProjectilesGravityFactorReachesItsBody) {
    cDynamicProp* fireball = mWorld.MakeProp("Fireball");
    ASSERT_NE(fireball, nullptr);
    tBox box(0.25f);
    fireball->mPhysicsObject = &box.mObject;
    cProjectileClothingServices& services = GetProjectileClothingServices();
    for (float factor : {0.0f, 1.0f, 0.5f}) {
        services.SetGravityFactor(*fireball, factor);
        EXPECT_FLOAT_EQ(physics::GetGravityFactor(box.mObject.mEntity), factor);
    }
    fireball->mPhysicsObject = nullptr;
    services.SetGravityFactor(*fireball, 0.0f);  // a prop without a body is left alone
}

// A low prop gives way at once, a knee-high one once the player has pressed against it long enough
// (the steep contact time), a tall one never; giving way starts the pressing over.
TEST_F(ActorRecordServices, APlayerStepsThroughALowPropOnceHeHasPressedAgainstItLongEnough) {
    cGameActor* player = mWorld.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    float& pressed = player->GetStatusInfo().mControl.mSteepContactTime;
    cWorldPhysicsServices& services = GetWorldPhysicsServices();
    struct tCase {
        float mHalfHeight;
        float mPressed;
        bool mSteps;
    };
    const tCase cases[] = {
        {0.05f, 0.0f, true},                          // 0.1 high: below 0.2
        {0.25f, 1.0f, false},                         // 0.5 high needs more than 1.23 seconds
        {0.25f, 1.3f, true},   {0.8f, 99.0f, false},  // 1.6 high: never
        {0.05f, -1.0f, false},                        // just stepped through: not again until the pressing starts over
    };
    for (const tCase& c : cases) {
        tBox box(c.mHalfHeight);
        pressed = c.mPressed;
        EXPECT_EQ(services.CanStepThroughProp(player, &box.mObject), c.mSteps) << c.mHalfHeight << " " << c.mPressed;
        if (c.mSteps && c.mPressed > 0.0f) { EXPECT_EQ(pressed, -1.0f); }
    }
    pressed = 0.0f;
    EXPECT_FALSE(services.CanStepThroughProp(player, nullptr));
}

TEST_F(ActorRecordServices, AKnockedCarrierAndTheActorHeCarriesStopCollidingForAMoment) {
    cCollisionGroupManager groups;
    cCollisionGroupManager* saved = gCollisionGroupManager;
    gCollisionGroupManager = &groups;
    cGameActor* carrier = mWorld.ActivePlayer(0);
    cGameActor* carried = mWorld.ActivePlayer(1);
    cZombieProxyObject carrierProxy, carriedProxy;
    cPhysicsProxyObject* savedProxies[2] = {carrier->mProxy, carried->mProxy};
    carrier->mProxy = &carrierProxy;
    carried->mProxy = &carriedProxy;
    cHitServices& hits = mWorld.Scene().GetAIManager()->GetHitServices();
    hits.GroupCarrierWithObject(carrier, carried);
    ASSERT_EQ(groups.mNumGroups, 1);
    EXPECT_EQ(groups.mGroups[0].mCount, 2);
    EXPECT_GT(groups.mGroups[0].mLifetime, 0.0f) << "for a moment, not for ever";
    hits.GroupCarrierWithObject(carrier, nullptr);
    EXPECT_EQ(groups.mNumGroups, 1) << "nothing carried: no group";
    carrier->mProxy = savedProxies[0];
    carried->mProxy = savedProxies[1];
    gCollisionGroupManager = saved;
}

TEST_F(ActorRecordServices, AVehiclesBumperShapeAndCrashedMarkAreItsOwn) {
    cDynamicProp* car = mWorld.MakeProp("Car");
    ASSERT_NE(car, nullptr);
    cVehicle vehicle(car);
    car->SetExtension(&vehicle);
    struct cBumperKit : cVehicleKit {
        uint32_t GetBumperShapeKey() const override { return 7; }
    } kit;
    cPhysicsObject body(cWorldCollisionListener::TYPE_VEHICLE, 0, 0);
    body.mOwner = car;
    cGameWorldCollisionServices services(mWorld.Scene());
    EXPECT_FALSE(services.IsBumperShape(&body, cVehicleKit::NO_BUMPER_SHAPE)) << "no kit vehicle, no bumper";
    vehicle.SetKit(&kit);
    EXPECT_TRUE(services.IsBumperShape(&body, 7));
    EXPECT_FALSE(services.IsBumperShape(&body, 8));
    EXPECT_FALSE(vehicle.IsCrashed());
    services.MarkCrashed(&body);
    EXPECT_TRUE(vehicle.IsCrashed());
    vehicle.SetKit(nullptr);
    car->SetExtension(nullptr);
    Environment().DestroyPropByPointer(car);
}

}  // namespace
