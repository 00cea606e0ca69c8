// The actor proxy listener: conveyors, walk-through props, overhead attach, avoidance, groups, zombie
// and vehicle pushes, and pushed props.
#include "source/common/ai/physics/actorproxylistener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Calls the actor proxy listener's callbacks and the NPC contact filter directly, with a fake
// services object answering for the game. A test fills the fake's maps with the state of actors,
// zombies, props and vehicles, calls a callback, then reads the plane or output words it changed,
// or the hits, turns, broadcasts and damage the fake recorded. Time is the fake's now, moved by
// hand. The fixture installs the fake before making the player's proxy, and clears the global
// service pointers before anything is torn down. The push formulas are static and are tested
// without a fixture.
class cFakeProxyServices : public cActorProxyServices {
public:
    float GetSceneTime(cGameActor*) override { return now; }
    cScene* GetScene(cGameActor*) override { return nullptr; }
    // Looking up an unknown actor adds an empty set for it, so an actor nobody configured is in no
    // state set.
    bool IsInStateSet(cGameActor* actor, eProxyStateSet set) override { return sets[actor].count(set) > 0; }
    // The first question about an actor creates a default status. Map entries stay where they are
    // as others are added, so the pointer handed out remains good until the entry is erased.
    tProxyActorStatus* GetStatus(cGameActor* actor) override { return actor ? &statuses[actor] : nullptr; }
    // Null tells the listener that the object is no zombie. A test makes an object one by giving
    // it an entry, and the same goes for props and vehicles.
    tProxyZombieState* GetZombie(cPhysicsObject* object) override {
        auto found = zombies.find(object);
        return found == zombies.end() ? nullptr : &found->second;
    }
    tProxyPropState* GetProp(cPhysicsObject* object) override {
        auto found = props.find(object);
        if (found == props.end()) return nullptr;
        // The contact times live in a map of their own and are linked in at each call, so they
        // last from one contact to the next and a test can read them directly.
        found->second.mTimes = &times[object];
        return &found->second;
    }
    tProxyVehicleState* GetVehicle(cPhysicsObject* object) override {
        auto found = vehicles.find(object);
        return found == vehicles.end() ? nullptr : &found->second;
    }
    void ProcessHit(tHitInfo& hit) override { hits.push_back(hit); }
    void Broadcast(cGameActor*, cBroadcastEvent& event, const char* file, int32_t line) override {
        // The cast is valid as long as the attach event is the one kind of event sent through
        // here; another kind would need a check first.
        auto& attach = static_cast<cAttachToNPCBroadcastEvent&>(event);
        sent.push_back({attach.mActor, attach.mSecondActor, attach.mAction, file, line});
    }
    void TurnAside(cGameActor* actor, float angle, const COORD3& point) override {
        turns.push_back({actor, angle, point});
    }
    void RecordPush(cGameActor*, const COORD3& push, float value) override {
        pushes.push_back(push);
        pushValue = value;
    }
    bool SendPortableCommand(cProp*, int32_t, int32_t, int32_t) override {
        ++portableCommands;
        // Reports the command as not taken, so the listener goes on with its ordinary handling of
        // the prop.
        return false;
    }
    void ApplyDamage(cProp*, float damage) override { damages.push_back(damage); }
    void WakeFromRest(cProp*) override {}
    void DamagePropTimed(cProp*) override {}
    void DrawMarker(const COORD3&) override {}

    struct tSent {
        cGameActor* first;
        cGameActor* second;
        int32_t action;
        std::string file;
        int32_t line;
    };
    struct tTurn {
        cGameActor* actor;
        float angle;
        COORD3 point;
    };
    float now = 10.0f;
    std::map<cGameActor*, std::set<eProxyStateSet>> sets;
    std::map<cGameActor*, tProxyActorStatus> statuses;
    std::map<cPhysicsObject*, tProxyZombieState> zombies;
    std::map<cPhysicsObject*, tProxyPropState> props;
    std::map<cPhysicsObject*, tProxyContactTimes> times;
    std::map<cPhysicsObject*, tProxyVehicleState> vehicles;
    std::vector<tHitInfo> hits;
    std::vector<tSent> sent;
    std::vector<tTurn> turns;
    std::vector<COORD3> pushes;
    float pushValue = 0.0f;
    int32_t portableCommands = 0;
    std::vector<float> damages;
};

// Props the player may step through, as the world queries ask.
class cStepThroughServices : public cWorldPhysicsServices {
public:
    // Asks the actor itself, so the player's control state still counts even though each prop may
    // be stepped through.
    bool IsPlayerControlState0(cGameActor* actor) override { return actor->IsPlayerControlState0(); }
    bool CanStepThroughProp(cGameActor*, cPhysicsObject*) override { return true; }
};

// A vehicle physics object: the eleventh kind.
class cVehicleObject : public cPhysicsObject {
public:
    using cPhysicsObject::cPhysicsObject;
    cPhysicsObject* AsKind11() override { return this; }
};

// One player's proxy with its listener at the origin, plus helpers for further proxies and bodies.
// Objects put in mObjects and mProxies must be on the heap, as TearDown deletes them.
class ActorProxyListener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = new cWorldPhysics();
        ASSERT_TRUE(mWorld->GetShapeFactory()->Init());
        SetActorProxyServices(&mServices);
        mActor.mRole = ROLE_NPC;
        mActor.mControlState = 0;  // a survivor: a player by the listener's rules
        mProxy = MakeProxy(&mActor, COORD3(0.0f, 0.0f, 0.0f), false);
        // The proxy owns its listener; this is a borrowed pointer that ends with the proxy.
        mListener = static_cast<cActorProxyListener*>(mProxy->mOwnedListener);
        // The fixture owns both shapes, and many bodies may use one, so they are destroyed after
        // the bodies are gone.
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        mFloorShape = physics::CreateBoxShape({20.0f, 0.5f, 20.0f});
    }
    void TearDown() override {
        // These globals point at objects that die with the fixture or the test, so they are
        // cleared before the releases below can call back into them.
        SetActorProxyServices(nullptr);
        SetWorldPhysicsServices(nullptr);
        for (cPhysicsObject* object : mObjects) {
            gLibPhysics->ReleaseEntity(object, true);
            delete object;
        }
        for (cPhysicsProxyObject* proxy : mProxies) {
            gLibPhysics->ReleaseProxy(proxy);
            delete proxy;
        }
        physics::DestroyShape(mBox);
        physics::DestroyShape(mFloorShape);
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cActorProxyObject* MakeProxy(cGameActor* actor, const COORD3& base, bool npc) {
        tActorProxyDescription d;
        d.mActor = actor;
        d.mBasePosition = base;
        d.mIsNPC = npc;
        cActorProxyObject* proxy = CreateActorProxy(mWorld, d);
        // Creation lifts the proxy ten units above its base position. Setting the position again
        // puts its centre exactly at base, which the contact heights and distances in the tests
        // count from.
        proxy->SetPosition(base);
        mProxies.push_back(proxy);
        return proxy;
    }
    cPhysicsObject* AddBody(physics::cShape* shape, const COORD3& at, uint32_t type, eMotionType motion,
                            cPhysicsObject* object = nullptr) {
        if (!object) object = new cPhysicsObject(type, 0xFFFFFFFF, 0);
        // Set here as well, so that an object passed in gets the wanted type whatever it was
        // constructed with.
        object->mType = type;
        // Dynamic bodies weigh 5 kg, which the push test divides by; the others get mass 0.
        gLibPhysics->CreateRigidBody(shape, at, QUAT(), motion, motion == MOTION_DYNAMIC ? 5.0f : 0.0f, object, true,
                                     false);
        mObjects.push_back(object);
        return object;
    }
    static tSurfacePlane Plane(float nx, float ny, float nz) {
        tSurfacePlane plane;
        plane.mPlane[0] = nx;
        plane.mPlane[1] = ny;
        plane.mPlane[2] = nz;
        // Both values differ from zero, so a listener that stops the surface can be told from one
        // that leaves it alone.
        plane.mVelocity[0] = 1.0f;
        plane.mVelocity[1] = 2.0f;
        return plane;
    }

    cFakeProxyServices mServices;
    cWorldPhysics* mWorld = nullptr;
    cGameActor mActor{nullptr};
    cActorProxyObject* mProxy = nullptr;
    cActorProxyListener* mListener = nullptr;
    physics::cShape* mBox = nullptr;
    physics::cShape* mFloorShape = nullptr;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<cPhysicsProxyObject*> mProxies;
};

TEST_F(ActorProxyListener, APlayerOnAConveyorMovesWithIt) {
    tCollisionShape conveyor;
    conveyor.mSurfaceVelocity = COORD3(2.0f, 0.0f, 0.0f);
    // The belt is a fixed body half a unit thick on either side of -0.5, so its top lies at height
    // 0. It never moves itself: its surface velocity comes from the shape record.
    cPhysicsObject* belt = AddBody(mFloorShape, COORD3(0.0f, -0.5f, 0.0f), 1, MOTION_FIXED);
    belt->mShapeRecord = &conveyor;
    // The proxy's default shape reaches 0.9144 below its centre; stand it the kept gap above the belt.
    mProxy->SetPosition(COORD3(0.0f, 0.9144f + 0.01f, 0.0f));
    // The character state stands still on the surface it reports: its velocity is the surface's.
    for (int32_t i = 0; i < 10; ++i) {
        COORD3 normal, surface;
        // Each step feeds the reported support into the movement calculation, so the listener's
        // surface velocity reaches the proxy by the same path as in a running character state.
        ASSERT_EQ(mProxy->CheckSupport(&normal, &surface, 0), 2);
        tSurfaceMovementInput input;
        input.mUp = COORD3(0.0f, 1.0f, 0.0f);
        input.mForward = COORD3(0.0f, 0.0f, 1.0f);
        input.mSurfaceNormal = normal;
        input.mSurfaceVelocity = surface;
        input.mCurrentVelocity = mProxy->GetLinearVelocity();
        // Far above the belt's speed of 2, so the limit does not hold back the change of velocity.
        input.mMaxVelocityChange = 100.0f;
        COORD3 velocity;
        CalculateSurfaceMovement(&input, &velocity);
        // The slight downward speed keeps the proxy against the belt while it is carried along.
        mProxy->SetVelocity(velocity + COORD3(0.0f, -0.3f, 0.0f), 0.0f);
        mProxy->Integrate(0.1f);
    }
    // Ten steps of 0.1 s at 2 units per second: 10 * 0.1 * 2 = 2.
    EXPECT_NEAR(mProxy->GetPosition().x, 2.0f, 0.05f);

    tCollisionShape still;
    cPhysicsObject plain(1, 0, 0);
    plain.mShapeRecord = &still;
    tSurfacePlane plane = Plane(0.0f, 1.0f, 0.0f);
    // A record with zero surface velocity is no conveyor: the answer is false and the plane keeps
    // the velocity it came with.
    EXPECT_FALSE(mListener->OnSurface(&plain, &plane));
    EXPECT_EQ(plane.mVelocity[0], 1.0f);
}

TEST_F(ActorProxyListener, PlanesByWhatTheyBelongTo) {
    cStepThroughServices stepThrough;
    cPhysicsObject* crate = AddBody(mBox, COORD3(5.0f, 0.5f, 0.0f), 2, MOTION_DYNAMIC);
    // A prop the player may walk through stops blocking.
    SetWorldPhysicsServices(&stepThrough);
    tSurfacePlane plane = Plane(1.0f, 0.0f, 0.0f);
    // True means that the listener changed the plane, false that it left it alone; the checks
    // below follow the same rule.
    EXPECT_TRUE(mListener->OnSurface(crate, &plane));
    EXPECT_EQ(plane.mPlane[3], 1.0f);
    SetWorldPhysicsServices(nullptr);
    // Any other prop side: flattened and still, and the contact is timed.
    plane = Plane(0.6f, 0.8f, 0.0f);
    EXPECT_TRUE(mListener->OnSurface(crate, &plane));
    EXPECT_NEAR(plane.mPlane[0], 1.0f, 1e-6f);
    EXPECT_EQ(plane.mPlane[1], 0.0f);
    EXPECT_EQ(plane.mVelocity[0], 0.0f);
    EXPECT_EQ(mServices.statuses[&mActor].mLastPropContactTime, 10.0f);
    // A held zombie lets the actor through; a ragdoll bone only stops moving.
    cPhysicsObject zombie(16, 0, 0), bone(32, 0, 0), other(64, 0, 0);
    tProxyZombieState& held = mServices.zombies[&zombie];
    held.mUpdating = true;
    // Held by this very actor, which is what sets the zombie's plane back by one.
    held.mHeldBy = &mActor;
    plane = Plane(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(mListener->OnSurface(&zombie, &plane));
    EXPECT_EQ(plane.mPlane[3], 1.0f);
    plane = Plane(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(mListener->OnSurface(&bone, &plane));
    EXPECT_EQ(plane.mVelocity[1], 0.0f);
    // The distance stays 0, so the bone still blocks; it has just lost its velocity.
    EXPECT_EQ(plane.mPlane[3], 0.0f);
    EXPECT_FALSE(mListener->OnSurface(&other, &plane));
    EXPECT_FALSE(mListener->OnSurface(nullptr, &plane));
}

TEST_F(ActorProxyListener, ACarriedPropUnderfootJoinsTheActorAfterAQuarterSecond) {
    cPhysicsObject* crate = AddBody(mBox, COORD3(5.0f, 0.5f, 0.0f), 2, MOTION_DYNAMIC);
    mServices.sets[&mActor].insert(eProxyStateSet::CARRYING);
    mServices.props[crate];  // a prop with nothing else to say
    // Contacts 0.05 s apart count as one unbroken run that began at 10.0. At 10.25 the run is
    // exactly 0.25 s old and that is not yet enough; at 10.3 it is.
    for (float t : {10.0f, 10.05f, 10.1f, 10.15f, 10.2f, 10.25f}) {
        mServices.now = t;
        tSurfacePlane plane = Plane(0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(mListener->OnSurface(crate, &plane));
        EXPECT_EQ(plane.mVelocity[0], 0.0f);
    }
    EXPECT_FLOAT_EQ(mServices.times[crate].mContactRunStart, 10.0f);
    // A shared group bit is how the prop and the proxy are marked as belonging together, so none
    // may be shared before the time is up.
    EXPECT_EQ(crate->mGroupBits & mProxy->mGroupBits, 0u);
    mServices.now = 10.3f;
    tSurfacePlane plane = Plane(0.0f, 1.0f, 0.0f);
    mListener->OnSurface(crate, &plane);
    EXPECT_NE(crate->mGroupBits & mProxy->mGroupBits, 0u);
}

TEST_F(ActorProxyListener, AStaticContactHighAboveALinkedPlayerAttachesTheNPC) {
    cGameActor linked(nullptr);
    // The linked NPC is what the broadcast is about, so this is set before the first contact.
    mServices.statuses[&mActor].mLinkedNPC = &linked;
    cPhysicsObject wall(1, 0, 0);
    const COORD3 normal(0.0f, -1.0f, 0.0f);
    // The proxy's centre is at height 0, so these are heights above it. The limit lies between
    // them: 0.4 sends nothing, 0.5 does.
    const COORD3 low(0.0f, 0.4f, 0.0f), high(0.0f, 0.5f, 0.0f);
    mListener->OnContactAdded(&wall, &low, &normal);
    EXPECT_TRUE(mServices.sent.empty());
    mListener->OnContactAdded(&wall, &high, &normal);
    ASSERT_EQ(mServices.sent.size(), 1u);
    // The order matters: the linked NPC comes first, the player it is attached to second.
    EXPECT_EQ(mServices.sent[0].first, &linked);
    EXPECT_EQ(mServices.sent[0].second, &mActor);
    EXPECT_EQ(mServices.sent[0].action, 1);
    // Sender name and line number are part of the event and are compared as fixed values.
    EXPECT_EQ(mServices.sent[0].file, "actorproxylistener");
    EXPECT_EQ(mServices.sent[0].line, 134);
}

TEST_F(ActorProxyListener, RunningIntoAZombieKnocksItOver) {
    cPhysicsObject zombieObject(16, 0, 0);
    tProxyZombieState& zombie = mServices.zombies[&zombieObject];
    // The zombie counts as updating throughout, so the three calls differ just in the actor's
    // speed and the zombie's state.
    zombie.mUpdating = true;
    mServices.sets[&mActor].insert(eProxyStateSet::ANIM_STATE_SET_21);
    const COORD3 at(1.0f, 0.0f, 0.0f), normal(-1.0f, 0.0f, 0.0f);
    mListener->OnContactAdded(&zombieObject, &at, &normal);
    EXPECT_TRUE(mServices.hits.empty());  // not running
    mServices.statuses[&mActor].mRunSpeed = 6.0f;
    zombie.mState = 4;  // attacking
    // The same contact as before, now with enough speed; the zombie's state 4 alone holds the hit
    // back.
    mListener->OnContactAdded(&zombieObject, &at, &normal);
    EXPECT_TRUE(mServices.hits.empty());
    zombie.mState = 0;
    mListener->OnContactAdded(&zombieObject, &at, &normal);
    ASSERT_EQ(mServices.hits.size(), 1u);
    EXPECT_EQ(mServices.hits[0].mAttackType, 17);
    EXPECT_EQ(mServices.hits[0].mAttacker, &mActor);
    EXPECT_EQ(mServices.hits[0].mReaction, 39);
    // The actor's run speed of 6 is used twice: as the magnitude of the hit, and stored in the
    // zombie's own state below.
    EXPECT_EQ(mServices.hits[0].mHitMagnitude, 6.0f);
    EXPECT_EQ(zombie.mRunSpeed, 6.0f);
}

TEST_F(ActorProxyListener, TwoNPCsWalkingIntoEachOtherTurnTheSameWay) {
    cGameActor npc(nullptr), other(nullptr);
    npc.mRole = other.mRole = ROLE_NPC;
    // Another control state than the fixture's player, so the listener takes both for NPCs.
    npc.mControlState = other.mControlState = 1;
    // Five units up keeps this pair away from the fixture's proxy at the origin.
    cActorProxyObject* a = MakeProxy(&npc, COORD3(0.0f, 5.0f, 0.0f), true);
    cActorProxyObject* b = MakeProxy(&other, COORD3(0.2f, 5.0f, 1.0f), true);
    // The speeds decide who acts: this proxy moves at 2, the other at 1, and the faster one's
    // listener starts the turn.
    a->SetVelocity(COORD3(0.0f, 0.0f, 2.0f), 0.0f);
    b->SetVelocity(COORD3(0.0f, 0.0f, -1.0f), 0.0f);
    const COORD3 at(0.0f, 5.0f, 0.5f), normal(0.0f, 0.0f, -1.0f);
    static_cast<cActorProxyListener*>(a->mOwnedListener)->OnContactAdded(b, &at, &normal);
    // One contact turns both actors, the partner first. If each listener did this for its own
    // contact, the pair would be turned twice.
    ASSERT_EQ(mServices.turns.size(), 2u);
    EXPECT_EQ(mServices.turns[0].actor, &other);
    EXPECT_EQ(mServices.turns[1].actor, &npc);
    // The other lies on the +x side of the way, against the side axis (-x for +z): both turn by +8 degrees.
    EXPECT_FLOAT_EQ(mServices.turns[0].angle, 0.13962634f);
    EXPECT_FLOAT_EQ(mServices.turns[1].angle, 0.13962634f);
    EXPECT_NEAR(mServices.turns[0].point.z, 0.5f, 1e-5f);  // own position - 0.5 m
    EXPECT_NEAR(mServices.turns[1].point.z, 0.5f, 1e-5f);  // other's position + 0.5 m
    // The slower one does not start a turn.
    mServices.turns.clear();
    static_cast<cActorProxyListener*>(b->mOwnedListener)->OnContactAdded(a, &at, &normal);
    EXPECT_TRUE(mServices.turns.empty());
}

TEST_F(ActorProxyListener, ProxiesInContactFormOneGroupOfAtMostEight) {
    // One busy side is enough for a group; the other proxies' actors are in no state set.
    mServices.sets[&mActor].insert(eProxyStateSet::CARRYING_ALT);
    std::vector<cGameActor*> actors;
    tCharacterInteraction interaction;
    // The interaction is filled to its limit, so that together with the player's own proxy there
    // are more candidates than a group takes.
    for (int32_t i = 0; i < tCharacterInteraction::MAX_OBJECTS; ++i) {
        actors.push_back(new cGameActor(nullptr));
        interaction.mObjects[interaction.mNumObjects++] =
            MakeProxy(actors.back(), COORD3(3.0f * static_cast<float>(i), 5.0f, 9.0f), false);
    }
    mListener->OnCharacterInteraction(&interaction);
    ASSERT_EQ(gCollisionGroupManager->mNumGroups, 1);
    const cCollisionGroupManager::tGroup& group = gCollisionGroupManager->mGroups[0];
    // The player's proxy takes the first of the eight places, which leaves seven for the others.
    EXPECT_EQ(group.mCount, 8);
    EXPECT_EQ(group.mObjects[0], mProxy);
    EXPECT_FLOAT_EQ(group.mLifetime, 1.0f);
    // Empties the manager, so that the count of 0 further down can be trusted to come from the
    // second call.
    for (cPhysicsProxyObject* proxy : mProxies) gCollisionGroupManager->Release(proxy);
    // Neither busy: no group.
    mServices.sets[&mActor].clear();
    mListener->OnCharacterInteraction(&interaction);
    EXPECT_EQ(gCollisionGroupManager->mNumGroups, 0);
    // The actors are deleted next, so their proxies leave the library first. TearDown calls
    // ReleaseProxy on them again, so it must accept a proxy that was already released.
    for (cPhysicsProxyObject* proxy : mProxies) gLibPhysics->ReleaseProxy(proxy);
    for (cGameActor* actor : actors) delete actor;
}

// A zombie's proxy touching the player's is no actor: its owner is the zombie's record, never read as
// an actor; it still joins the group of proxies in contact.
TEST_F(ActorProxyListener, AZombiesProxyInContactIsNoActorButJoinsTheGroup) {
    mServices.sets[&mActor].insert(eProxyStateSet::CARRYING_ALT);
    cZombieProxyObject zombieProxy;
    // A record that is no actor: read as one, its first word would be taken for a table of operations.
    alignas(16) unsigned char record[512] = {};
    zombieProxy.mProxyOwner = record;
    tCharacterInteraction interaction;
    interaction.mObjects[interaction.mNumObjects++] = &zombieProxy;
    mListener->OnCharacterInteraction(&interaction);
    ASSERT_EQ(gCollisionGroupManager->mNumGroups, 1);
    // The player's proxy and the zombie's: not being an actor does not keep a proxy out of the
    // group.
    EXPECT_EQ(gCollisionGroupManager->mGroups[0].mCount, 2);
    // The zombie proxy is a local and not in mProxies, so it has to leave the group by hand before
    // it goes out of scope.
    gCollisionGroupManager->Release(mProxy);
    gCollisionGroupManager->Release(&zombieProxy);
}

TEST_F(ActorProxyListener, AZombieTouchedOutsideTheRideAndGrabStatesGetsNoImpulse) {
    cZombieProxyObject zombieProxy;
    tProxyZombieState& zombie = mServices.zombies[&zombieProxy];
    zombie.mZombie = reinterpret_cast<cZombieInfo*>(&zombieProxy);
    tObjectInteractionInput input;
    input.mObject = &zombieProxy;
    tObjectInteractionOutput output;
    output.mWords[0] = 3.0f;
    output.mWords[1] = 4.0f;
    output.mWords[3] = 1.0f;
    mListener->OnObjectInteraction(&input, &output);
    // The impulse words are cleared, while the fourth word keeps its 1: it is no part of the
    // impulse.
    EXPECT_EQ(output.mWords[0], 0.0f);
    EXPECT_EQ(output.mWords[1], 0.0f);
    EXPECT_EQ(output.mWords[3], 1.0f);
    EXPECT_EQ(zombieProxy.mGroupBits, 0u);
}

TEST_F(ActorProxyListener, APlayerPushesPropsWithSixTenthsAndVehiclesWithTwoTenths) {
    mActor.mControlState = 2;
    // Heading 0 faces +z, so the push shows in z, with a small part in y from the upward tilt.
    mActor.SetHeading(0.0f);
    // The factor is 0.6 for a prop and 0.2 for a vehicle. A bike pushed by an actor of kind 1 is
    // the exception and gets the factor of a prop, so the last two rows differ in the actor kind
    // alone.
    struct tCase {
        const char* name;
        bool vehicle;
        bool bike;
        int32_t actorKind;
        float strength;
    } cases[] = {
        {"a prop", false, false, 0, 0.6f},
        {"a vehicle", true, false, 0, 0.2f},
        {"a bike by a kind-1 actor", true, true, 1, 0.6f},
        {"a bike by another", true, true, 0, 0.2f},
    };
    float x = 0.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own crate three units further on, so none starts with speed left from
        // an earlier push or touches its neighbour.
        cPhysicsObject* crate = AddBody(mBox, COORD3(x += 3.0f, 10.0f, 20.0f), 2, MOTION_DYNAMIC);
        crate->mOwner = crate;
        tProxyPropState& prop = mServices.props[crate];
        prop.mPushValue = 10.0f;
        prop.mIsVehicle = c.vehicle;
        prop.mVehicleIsBike = c.bike;
        mServices.statuses[&mActor].mActorTypeKind = c.actorKind;
        tObjectInteractionInput input;
        input.mObject = crate;
        tObjectInteractionOutput output;
        mListener->OnObjectInteraction(&input, &output);
        // Along the heading (+z), five degrees up, on 5 kg.
        const COORD3 v = crate->GetLinearVelocity();
        // Impulse over mass: for the prop 10 * 0.6 / 5 = 1.2 in all, about 1.195 forward and 0.105
        // up; for the vehicle 10 * 0.2 / 5 = 0.4.
        EXPECT_NEAR(v.z, std::cos(0.0872665f) * 10.0f * c.strength / 5.0f, 0.02f);
        EXPECT_NEAR(v.y, std::sin(0.0872665f) * 10.0f * c.strength / 5.0f, 0.02f);
    }
}

TEST_F(ActorProxyListener, PushDamageComesAtMostOncePerSecond) {
    mActor.mControlState = 2;
    mServices.statuses[&mActor].mDamageOnPush = true;
    cPhysicsObject* crate = AddBody(mBox, COORD3(0.0f, 10.0f, 20.0f), 2, MOTION_DYNAMIC);
    crate->mOwner = crate;
    // The push value is 1 and the damage checked below is 10, so the damage is not simply the push
    // value.
    mServices.props[crate].mPushValue = 1.0f;
    tObjectInteractionInput input;
    input.mObject = crate;
    // Damage at 10 holds off 10.5 and 10.99. At 11 a full second has passed, and exactly one
    // second is enough; that restarts the wait, so 11.5 is too early and 12.1 counts.
    for (float t : {10.0f, 10.5f, 10.99f, 11.0f, 11.5f, 12.1f}) {
        mServices.now = t;
        tObjectInteractionOutput output;
        mListener->OnObjectInteraction(&input, &output);
    }
    ASSERT_EQ(mServices.damages.size(), 3u);  // at 10, 11 and 12.1
    EXPECT_EQ(mServices.damages[0], 10.0f);
}

TEST(ActorProxyPush, FactorsByVehicleClass) {
    // A vehicle heading +z at the origin, hit dead ahead (angle 0, w = 1) at 20 km/h.
    cActorProxyListener::tPushResponse push;
    push.mStrength = 20.0f;
    push.mAngle = 0.0f;
    struct tCase {
        const char* name;
        bool bike, seat2, near, cart, tank;
        float heading, side;
    } cases[] = {
        {"bike, seat state 2, near side", true, true, true, false, false, 5.0f, 5.0f},
        {"bike, seat state 2", true, true, false, false, false, 1.25f, 0.0f},
        {"bike", true, false, false, false, false, 0.0f, 20.0f / 30.0f},
        {"cart", false, false, false, true, false, 2.5f, 2.5f},
        {"wheelchair tank", false, false, false, false, true, 1.25f, 2.5f},
        {"any other", false, false, false, false, false, 5.0f, 5.0f},
    };
    for (const tCase& c : cases) {
        tProxyVehicleState vehicle;
        vehicle.mBike = c.bike;
        vehicle.mSeatState2 = c.seat2;
        vehicle.mActorOnNearSide = c.near;
        vehicle.mCart = c.cart;
        vehicle.mWheelchairTank = c.tank;
        float heading = 0.0f, side = 0.0f;
        cActorProxyListener::ComputePushFactors(vehicle, push, heading, side);
        EXPECT_NEAR(heading, c.heading, 1e-5f) << c.name;
        EXPECT_NEAR(side, c.side, 1e-5f) << c.name;
    }
    // w falls with the angle to 0.1.
    tProxyVehicleState car;
    push.mAngle = 0.5f;
    float heading = 0.0f, side = 0.0f;
    cActorProxyListener::ComputePushFactors(car, push, heading, side);
    // w goes from 1 straight ahead down to 0.1 at 4 / pi times the angle = 1, that is at 45
    // degrees. For 0.5: 1 - 0.6366 = 0.3634, times 0.9 plus 0.1 gives 0.427, and times 5 about
    // 2.135.
    EXPECT_NEAR(side, ((1.0f - 1.2732395f * 0.5f) * 0.9f + 0.1f) * 5.0f, 1e-5f);
    // Past 45 degrees w stays at 0.1 and does not turn negative. The sign of the angle plays no
    // part, or -1 would give more than straight ahead.
    push.mAngle = -1.0f;
    cActorProxyListener::ComputePushFactors(car, push, heading, side);
    EXPECT_NEAR(side, 0.1f * 5.0f, 1e-5f);
}

TEST(ActorProxyPush, TheNearerEndGivesTheAngleAndTheWayDecidesThePush) {
    tProxyVehicleState vehicle;
    vehicle.mHeading = 0.0f;
    // Positive is forward: the vehicle moves towards a contact in front and away from one behind,
    // which decides whether a push is allowed.
    vehicle.mForwardSpeedKmh = 10.0f;
    auto ahead = cActorProxyListener::ComputePushResponse(vehicle, COORD3(0.5f, 0.0f, 3.0f));
    EXPECT_TRUE(ahead.mFront);
    EXPECT_TRUE(ahead.mAllowed);
    EXPECT_NEAR(ahead.mAngle, std::atan2(0.5f, 3.0f), 1e-5f);
    EXPECT_NEAR(ahead.mSide.x, -1.0f, 1e-5f);  // (-cos, 0, sin) of the heading, kept for a positive angle
    auto behind = cActorProxyListener::ComputePushResponse(vehicle, COORD3(0.0f, 0.0f, -3.0f));
    EXPECT_FALSE(behind.mFront);
    EXPECT_FALSE(behind.mAllowed);  // moving away from it
    vehicle.mBike = vehicle.mSeatState2 = true;
    // A bike in seat state 2 may push even against its direction of travel, so the contact refused
    // above now passes.
    EXPECT_TRUE(cActorProxyListener::ComputePushResponse(vehicle, COORD3(0.0f, 0.0f, -3.0f)).mAllowed);
}

TEST_F(ActorProxyListener, ARiddenBikeKeepsATenthsOfTheHeadingAndSideImpulse) {
    cGameActor rider(nullptr);
    cVehicleObject bike(256, 0, 0);
    bike.mOwner = &bike;
    tProxyVehicleState& vehicle = mServices.vehicles[&bike];
    vehicle.mBike = true;
    vehicle.mHeading = 0.0f;  // heading +z, side axis -x (or +x for a contact on the left)
    // One occupant who is no passenger; the second half shows that a passenger changes the
    // outcome.
    vehicle.mOccupants[0] = &rider;
    // Three units behind the contact point with the heading along +z, so the contact is dead ahead
    // and the angle is 0.
    vehicle.mPosition = COORD3(0.0f, 0.0f, -3.0f);
    tObjectInteractionInput input;
    input.mObject = &bike;
    input.mPosition = COORD3(0.0f, 0.0f, 0.0f);  // dead ahead
    tObjectInteractionOutput output;
    output.mWords[0] = 2.0f;
    output.mWords[1] = 7.0f;
    output.mWords[2] = 3.0f;
    output.mWords[3] = 9.0f;
    mListener->OnObjectInteraction(&input, &output);
    // The impulse is split along the bike's axes and scaled for each: z lies along the heading and
    // keeps 0.2, so 3 becomes 0.6; x lies along the side and keeps 0.4, so 2 becomes 0.8. Neither
    // axis has an upward part, so the 7 in y is lost.
    EXPECT_NEAR(output.mWords[2], 3.0f * 0.2f, 1e-5f);
    EXPECT_NEAR(output.mWords[0], 2.0f * 0.4f, 1e-5f);
    EXPECT_NEAR(output.mWords[1], 0.0f, 1e-5f);
    EXPECT_EQ(output.mWords[3], 9.0f);
    // A passenger aboard: nothing.
    vehicle.mOccupants[1] = &rider;
    vehicle.mSeatRoles[1] = SEAT_ROLE_PASSENGER;
    // The first call overwrote this word, so it is set again; otherwise the zero below would be
    // checked from a different start.
    output.mWords[2] = 3.0f;
    mListener->OnObjectInteraction(&input, &output);
    EXPECT_EQ(output.mWords[2], 0.0f);
}

}  // namespace

// An actor the filter takes for a player.
class cPlayerLikeActor : public cGameActor {
public:
    using cGameActor::cGameActor;
    bool IsPlayer() const override { return true; }
};

TEST_F(ActorProxyListener, TheNPCFilterLetsACarrierMeetOnlyWhatItCarries) {
    cNPCProxyContactFilter filter;
    // What is carried is recognised by its address, so a plain integer will do; the other prop
    // gets a different address.
    int32_t carried = 0;
    cPhysicsObject* crate = AddBody(mBox, COORD3(5.0f, 0.5f, 0.0f), 2, MOTION_DYNAMIC);
    cPhysicsObject* other = AddBody(mBox, COORD3(-5.0f, 0.5f, 0.0f), 2, MOTION_DYNAMIC);
    mServices.props[crate].mGameObject = &carried;
    mServices.props[other].mGameObject = &mServices;
    EXPECT_FALSE(filter.Allows(crate, other)) << "two props";
    EXPECT_FALSE(filter.Allows(mProxy, crate)) << "nothing carried";
    tProxyActorStatus& status = mServices.statuses[&mActor];
    status.mCarriedObject = &carried;
    EXPECT_FALSE(filter.Allows(mProxy, crate)) << "linked but not carrying";
    // The link to the object is not enough: a carry mode other than 0 has to go with it.
    status.mCarryMode = 1;
    EXPECT_TRUE(filter.Allows(mProxy, crate));
    // Either body may come first for a carried prop.
    EXPECT_TRUE(filter.Allows(crate, mProxy));
    EXPECT_FALSE(filter.Allows(mProxy, other));
    EXPECT_FALSE(filter.Allows(mProxy, nullptr));
}

TEST_F(ActorProxyListener, TheNPCFilterLetsAMovingPlayerBumpAPartyNPCAtEase) {
    cNPCProxyContactFilter filter;
    cPlayerLikeActor player{nullptr};
    cGameActor bystander{nullptr};
    cActorProxyObject* playerProxy = MakeProxy(&player, COORD3(1.0f, 0.0f, 0.0f), false);
    cActorProxyObject* bystanderProxy = MakeProxy(&bystander, COORD3(-1.0f, 0.0f, 0.0f), true);
    using S = eProxyStateSet;
    // The first three rows are the states that let a player through. Each later row changes one
    // condition of the first row, and that alone must turn the answer to no.
    struct tCase {
        const char* mName;
        int32_t mMode;
        float mBusy;
        S mOpenState;
        bool mPartyFlag;
        bool mPlayerMoving;
        int32_t mBumpDisabled;
        bool mBystander;
        bool mAllowed;
    } cases[] = {
        {"at ease in set 37", 0, 0.0f, S::ANIM_STATE_SET_37, true, true, 0, false, true},
        {"state 704", 0, 0.0f, S::ANIM_STATE_704, true, true, 0, false, true},
        {"set 21", 0, 0.0f, S::ANIM_STATE_SET_21, true, true, 0, false, true},
        {"no open state", 0, 0.0f, S::CARRYING, true, true, 0, false, false},
        {"mode 9", 9, 0.0f, S::ANIM_STATE_SET_37, true, true, 0, false, false},
        {"busy", 0, 0.5f, S::ANIM_STATE_SET_37, true, true, 0, false, false},
        {"not in the party", 0, 0.0f, S::ANIM_STATE_SET_37, false, true, 0, false, false},
        {"player standing", 0, 0.0f, S::ANIM_STATE_SET_37, true, false, 0, false, false},
        {"bump disabled", 0, 0.0f, S::ANIM_STATE_SET_37, true, true, 1, false, false},
        {"other is no player", 0, 0.0f, S::ANIM_STATE_SET_37, true, true, 0, true, false},
    };
    for (const tCase& c : cases) {
        // States and status outlast a case in the fake's maps, so both are reset; otherwise an
        // open state from one row would let a later one pass.
        mServices.sets.clear();
        tProxyActorStatus& npc = mServices.statuses[&mActor];
        npc = tProxyActorStatus();
        npc.mMode = c.mMode;
        npc.mBusyTimer = c.mBusy;
        npc.mFirstPartyFlag = c.mPartyFlag;
        npc.mBumpDisabled = c.mBumpDisabled;
        mServices.sets[&mActor].insert(c.mOpenState);
        cGameActor* second = c.mBystander ? &bystander : static_cast<cGameActor*>(&player);
        // Moving is a state of the second actor, the one that bumps, and not of the NPC.
        if (c.mPlayerMoving) mServices.sets[second].insert(S::ANIM_STATE_SET_298);
        EXPECT_EQ(filter.Allows(mProxy, c.mBystander ? bystanderProxy : playerProxy), c.mAllowed) << c.mName;
    }
    // Unlike the carrying rule, this one depends on the order of the bodies.
    EXPECT_FALSE(filter.Allows(playerProxy, mProxy)) << "the first body is the NPC's";
    // The two actors go with the test: their proxies go first.
    for (cActorProxyObject* proxy : {playerProxy, bystanderProxy}) {
        // Taken off the list before deletion, as TearDown would otherwise release and delete the
        // proxy a second time.
        mProxies.erase(std::find(mProxies.begin(), mProxies.end(), proxy));
        gLibPhysics->ReleaseProxy(proxy);
        delete proxy;
    }
}
