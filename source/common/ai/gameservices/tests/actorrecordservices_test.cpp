// What the special props and the physics rules read of actors and vehicles, answered in a started game
// scene with nothing faked: the door-use bar and the ride record in the actor's status, a projectile's
// gravity on its body, an actor stepping through a low prop it walks against, a knocked carrier and its carried actor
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
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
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

// A low prop gives way at once, a knee-high one once the actor has walked against it long enough (its
// blocked time), a tall one never; giving way starts the cool-down.
TEST_F(ActorRecordServices, AnActorStepsThroughALowPropOnceItHasWalkedAgainstItLongEnough) {
    cGameActor* player = mWorld.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    float& blocked = player->GetStatusInfo().mBlockedTime;
    cWorldPhysicsServices& services = GetWorldPhysicsServices();
    struct tCase {
        float mHalfHeight;
        float mBlocked;
        bool mSteps;
    };
    const tCase cases[] = {
        {0.05f, 0.0f, true},                          // 0.1 high: below 0.2
        {0.25f, 1.0f, false},                         // 0.5 high needs more than 1.23 seconds
        {0.25f, 1.3f, true},   {0.8f, 99.0f, false},  // 1.6 high: never
        {0.05f, -1.0f, false},                        // just stepped through: not again until the cool-down ends
    };
    for (const tCase& c : cases) {
        tBox box(c.mHalfHeight);
        blocked = c.mBlocked;
        EXPECT_EQ(services.CanStepThroughProp(player, &box.mObject), c.mSteps) << c.mHalfHeight << " " << c.mBlocked;
        if (c.mSteps && c.mBlocked > 0.0f) { EXPECT_EQ(blocked, -1.0f); }
    }
    blocked = 0.0f;
    EXPECT_FALSE(services.CanStepThroughProp(player, nullptr));
}

// A survivor walking into a knee-high prop: its proxy stalls, the blocked time grows frame by frame, and
// after the prop's wait the survivor's proxy stops treating the prop as solid.
TEST_F(ActorRecordServices, ASurvivorWalkingAgainstAKneeHighPropStepsThroughItAfterItsWait) {
    cNPCActor* npc = mWorld.Scene().GetActorManager()->GetNPC(0);
    ASSERT_NE(npc, nullptr);
    npc->Reset();
    npc->SetInactive(false);
    npc->mControlState = 0;
    ASSERT_TRUE(npc->IsPlayerControlState0());
    npc->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cZombieProxyObject proxy;  // a proxy with no backing stands still
    cPhysicsProxyObject* saved = npc->mProxy;
    npc->mProxy = &proxy;
    npc->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 636;
    tBox box(0.425f);  // 0.85 high: a 1.5 s wait
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    ASSERT_NE(crate, nullptr);
    crate->mPhysicsObject = &box.mObject;
    box.mObject.SetOwner(static_cast<cProp*>(crate));
    int32_t frames = 0;
    while (cWorldPhysics::ShouldActorCollideWith(&mWorld.Scene(), npc, &box.mObject) && frames < 200) {
        npc->GetStatusInfo().UpdateMotion(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 13) << "more than 1.5 s against it";
    EXPECT_EQ(npc->GetStatusInfo().mBlockedTime, -1.0f);
    box.mObject.mOwner = nullptr;
    crate->mPhysicsObject = nullptr;
    npc->mProxy = saved;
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
