// Actor and zombie proxies: shared pose shapes by radius, types and masks, the kit proxy's settings,
// and the zombie proxy's pending state.
#include "source/common/ai/physics/actorproxies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Creates actor and zombie proxies in a real physics library and world, and checks their types,
// masks, settings, shapes and release. A description's radius becomes part of a shape name, the
// name's hash is the key in the shape factory, and so the factory's record count shows which
// proxies share. SetUp builds library, world and shape pool in that order. Proxies listed in
// mProxies are released and deleted by TearDown before the world goes; a test that disposes of a
// proxy itself must keep it out of that list.
class ActorProxies : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but gtest still runs TearDown, so mWorld starts
    // as null and may be deleted as such.
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = new cWorldPhysics();
        ASSERT_TRUE(mWorld->GetShapeFactory()->Init());
    }
    void TearDown() override {
        // Each proxy leaves the library before its memory goes, and all of them before the world
        // they were created with.
        for (cPhysicsProxyObject* proxy : mProxies) {
            gLibPhysics->ReleaseProxy(proxy);
            delete proxy;
        }
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // The three radii are equal, so poses that read different ones still agree on the radius. No
    // pose flag is set, and half of the height, 0.9144, turns up again in the shape offsets.
    tActorProxyDescription Description(float radius) {
        tActorProxyDescription d;
        d.mActor = &mActor;
        d.mRadius = radius;
        d.mFreeFallRadius = radius;
        d.mWideFreeFallRadius = radius;
        d.mHeight = 1.8288f;
        return d;
    }
    // A failed creation is handed back as null and not recorded, so a test can check for it
    // without TearDown touching it.
    cActorProxyObject* Make(const tActorProxyDescription& d) {
        cActorProxyObject* proxy = CreateActorProxy(mWorld, d);
        if (proxy) mProxies.push_back(proxy);
        return proxy;
    }
    cShapeFactory& Shapes() { return *mWorld->GetShapeFactory(); }

    cWorldPhysics* mWorld = nullptr;
    // As a fixture member the actor outlives TearDown, and with it the proxies that point at it.
    cGameActor mActor{nullptr};
    std::vector<cPhysicsProxyObject*> mProxies;
};

// The last three states widen the radius by half before it is printed: 0.35 * 1.5 = 0.525. The
// quadruped flag changes the word in the name but not the number. The text matters because its
// hash is the cache key.
TEST(ActorProxyShapeNames, FormatTheRadiusWithSixDecimalsAndWiderForThreeStates) {
    struct tCase {
        int32_t state;
        bool quadruped;
        const char* expected;
    } cases[] = {
        {ACTORPROXY_DEFAULT, false, "ACTORPROXY_DEFAULT_0.350000"},
        {ACTORPROXY_DEFAULT, true, "ACTORPROXY_QUAD_0.350000"},
        {ACTORPROXY_CROUCH, false, "ACTORPROXY_CROUCH_0.350000"},
        {ACTORPROXY_ONGROUND, false, "ACTORPROXY_ONGROUND_0.350000"},
        {ACTORPROXY_SFREEFALL, false, "ACTORPROXY_SFREEFALL_0.350000"},
        {ACTORPROXY_SHOULDERASSIST, false, "ACTORPROXY_SHOULDERASSIST_0.525000"},
        {ACTORPROXY_ANIMSYNCPARTNER, false, "ACTORPROXY_ANIMSYNCPARTNER_0.525000"},
        {ACTORPROXY_GRAPPLEONGROUND, false, "ACTORPROXY_GRAPPLEONGROUND_0.525000"},
    };
    for (const tCase& c : cases) {
        // The longest name expected here has 35 characters, so 64 bytes leave room for it and the
        // terminator.
        char name[64];
        ASSERT_TRUE(FormatActorProxyShapeName(c.state, c.quadruped, 0.35f, name, sizeof(name)));
        EXPECT_STREQ(name, c.expected);
    }
    char name[8];
    EXPECT_FALSE(FormatActorProxyShapeName(11, false, 0.35f, name, sizeof(name)));
}

TEST_F(ActorProxies, PlayersAndNPCsGetTheirTypesMasksAndKitProxy) {
    tActorProxyDescription player = Description(0.35f);
    player.mBasePosition = COORD3(1.0f, 2.0f, 3.0f);
    cActorProxyObject* proxy = Make(player);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->mType, 8u);
    EXPECT_EQ(proxy->mMask, 0x131F9DBu);
    EXPECT_EQ(*proxy->GetValue(0), HashName("ACTORPROXY_DEFAULT_0.350000"));
    // The proxy lists its default shape as its one value, although on-ground and drop-kick shapes
    // are cached for it too. The release test depends on this when it counts what goes.
    EXPECT_EQ(proxy->GetValueCount(), 1);
    // Creation writes the proxy's id back into the actor, so the link runs both ways: serial to
    // proxy, and owner to actor.
    EXPECT_EQ(mActor.mProxySerial, proxy->mId);
    EXPECT_EQ(proxy->mProxyOwner, &mActor);
    ASSERT_NE(proxy->mOwnedListener, nullptr);
    EXPECT_EQ(static_cast<cActorProxyListener*>(proxy->mOwnedListener)->GetProxy(), proxy);
    ASSERT_NE(proxy->mCharacterProxy, nullptr);
    EXPECT_TRUE(physics::IsInWorld(proxy->mPhantom));
    const physics::tCharacterProxyInfo& info = proxy->mCharacterProxy->GetInfo();
    EXPECT_EQ(proxy->GetPosition(), COORD3(1.0f, 12.0f, 3.0f));  // ten along up
    EXPECT_FLOAT_EQ(info.characterMass, 90.0f);
    EXPECT_FLOAT_EQ(info.characterStrength, 300000.0f);
    // A quarter of pi: 45 degrees in radians.
    EXPECT_FLOAT_EQ(info.maxSlope, 0.7853982f);
    EXPECT_FLOAT_EQ(info.maxCharacterSpeedForSolver, 10.0f);
    EXPECT_FLOAT_EQ(info.penetrationRecoverySpeed, 12.0f);
    EXPECT_EQ(info.maxCastIterations, 20);
    EXPECT_FLOAT_EQ(info.keepDistance, 0.01f);
    EXPECT_EQ(info.userPlanes, 4);
    EXPECT_TRUE(info.refreshManifoldInCheckSupport);
    EXPECT_FLOAT_EQ(info.up.y, 1.0f);

    // Same radius as the player, so the flag alone accounts for the other type and mask. The
    // player's mask has two bits more, 0x1000000 and 0x4000.
    tActorProxyDescription npc = Description(0.35f);
    npc.mIsNPC = true;
    cActorProxyObject* other = Make(npc);
    EXPECT_EQ(other->mType, 4096u);
    EXPECT_EQ(other->mMask, 0x31B9DBu);
}

TEST_F(ActorProxies, OnlyTheFlaggedPosesGetShapesWithTheirOffsets) {
    tActorProxyDescription d = Description(0.35f);
    d.mBaseOffset = 0.1f;
    // A crouch height without mCrouch builds no crouch shape; it is the flag that counts.
    d.mCrouchHeight = 1.2f;
    d.mJump = true;
    d.mFreeFall = true;
    cActorProxyObject* proxy = Make(d);
    ASSERT_NE(proxy, nullptr);
    // Six slots are filled: default, on-ground and drop-kick, which need no flag, and three more
    // brought by the jump and free-fall flags.
    const bool has[cActorProxyObject::SHAPE_SLOTS] = {true,  false, true, true,  true, false,
                                                      false, true,  true, false, false};
    for (int32_t state = 0; state < cActorProxyObject::SHAPE_SLOTS; ++state)
        EXPECT_EQ(proxy->GetShape(state) != nullptr, has[state]) << state;
    // The base offset less half the height: 0.1 - 1.8288 / 2 = -0.8144. The -0.6 further down
    // equals minus half the crouch height of 1.2, without the base offset.
    EXPECT_FLOAT_EQ(proxy->mShapeOffsets[0], 0.1f - 0.9144f);
    EXPECT_FLOAT_EQ(proxy->mShapeOffsets[2], -0.15f);
    EXPECT_FLOAT_EQ(proxy->mShapeOffsets[3], -0.6f);
    EXPECT_FLOAT_EQ(proxy->mShapeOffsets[8], 0.1f - 0.9144f);
    // No crouch shape: switching there leaves the proxy as it was.
    const physics::cShape* before = physics::GetPhantomShape(proxy->mPhantom);
    proxy->SelectShape(ACTORPROXY_CROUCH);
    EXPECT_EQ(proxy->GetShapeIndex(), ACTORPROXY_DEFAULT);
    EXPECT_EQ(physics::GetPhantomShape(proxy->mPhantom), before);
    // This pose has a shape, so the switch must reach the phantom in the world and not just the
    // proxy's own index.
    proxy->SelectShape(ACTORPROXY_ONGROUND);
    EXPECT_EQ(physics::GetPhantomShape(proxy->mPhantom), proxy->GetShape(ACTORPROXY_ONGROUND));
}

TEST_F(ActorProxies, ActorsOfOneRadiusShareEveryShape) {
    tActorProxyDescription d = Description(0.35f);
    // With all seven flags on, no slot stays empty, which the count below needs.
    d.mCrouch = d.mJump = d.mFreeFall = d.mWideFreeFall = d.mShoulderAssist = d.mPartner = d.mGrapple = true;
    cActorProxyObject* a = Make(d);
    cActorProxyObject* b = Make(d);
    // Counted after both proxies exist: one record per slot means that the second proxy found all
    // its names in the cache.
    const int32_t cached = Shapes().GetCount();
    EXPECT_EQ(cached, cActorProxyObject::SHAPE_SLOTS);
    for (int32_t state = 0; state < cActorProxyObject::SHAPE_SLOTS; ++state) {
        ASSERT_NE(a->GetShape(state), nullptr) << state;
        EXPECT_EQ(a->GetShape(state), b->GetShape(state)) << state;
    }
    // The radius differs in the sixth decimal, the last one the name keeps, so 0.350001 gives
    // another name and another record.
    cActorProxyObject* c = Make(Description(0.350001f));
    EXPECT_NE(c->GetShape(0), a->GetShape(0));
    EXPECT_EQ(Shapes().GetCount(), cached + 3);  // default, on-ground and drop-kick of its own
}

TEST_F(ActorProxies, ZombiesShareEightShapesAndAStateWaitsForActivation) {
    cZombieProxyObject* zombie = new cZombieProxyObject();
    mProxies.push_back(zombie);
    // Checked before CreateZombieProxy runs: type and mask come from the constructor.
    EXPECT_EQ(zombie->mType, 16u);
    EXPECT_EQ(zombie->mMask, 0x229B9FBu);
    EXPECT_EQ(zombie->AsKind3(), zombie);
    CreateZombieProxy(mWorld, nullptr, zombie, COORD3(0.0f, 5.0f, 0.0f));
    ASSERT_NE(zombie->mCharacterRigidBody, nullptr);
    // One value per state, where an actor's proxy has just one. The names carry no radius, so
    // zombies share all eight.
    EXPECT_EQ(zombie->GetValueCount(), 8);
    EXPECT_EQ(*zombie->GetValue(3), HashName("ZOMBIEPROXY_DEAD_SHAPE"));
    for (int32_t state = 0; state < 8; ++state) EXPECT_NE(zombie->GetShape(state), nullptr) << state;
    const physics::tCharacterRigidBodyInfo& info = zombie->mCharacterRigidBody->GetInfo();
    EXPECT_FLOAT_EQ(info.mass, 30.0f);
    // 70 degrees in radians, steeper than the 45 of an actor's proxy.
    EXPECT_FLOAT_EQ(info.maxSlope, 1.2217305f);
    EXPECT_FLOAT_EQ(info.maxForce, 1000.0f);
    EXPECT_FLOAT_EQ(info.maxSpeedForSimplexSolver, 3.0f);
    EXPECT_EQ(physics::GetShape(zombie->GetRigidBody()), zombie->GetShape(0));

    cZombieProxyObject* second = new cZombieProxyObject();
    mProxies.push_back(second);
    CreateZombieProxy(mWorld, nullptr, second, COORD3(3.0f, 5.0f, 0.0f));
    EXPECT_EQ(second->GetShape(5), zombie->GetShape(5));
    EXPECT_EQ(Shapes().GetCount(), 8);

    // With the body out of the world, selecting a state leaves index and shape alone and notes the
    // state as pending; Activate then applies it and clears the note.
    zombie->Deactivate(true);
    zombie->SelectShape(3);
    EXPECT_EQ(zombie->GetShapeIndex(), 0);
    EXPECT_EQ(zombie->mPendingState, 3);
    zombie->Activate(true);
    EXPECT_TRUE(physics::IsInWorld(zombie->GetRigidBody()));
    EXPECT_EQ(zombie->GetShapeIndex(), 3);
    EXPECT_EQ(zombie->mPendingState, cZombieProxyObject::NO_PENDING_STATE);
    EXPECT_EQ(physics::GetShape(zombie->GetRigidBody()), zombie->GetShape(3));
    int32_t next = 0;
    const tProxyDeactivation* trace = GetProxyDeactivations(next);
    // next is the slot to be written next, so the latest entry lies one before it. Adding the
    // trace length first keeps the index from going negative: with next at 0 it gives the last
    // slot, not -1.
    const tProxyDeactivation& last = trace[(next + PROXY_DEACTIVATION_TRACE - 1) % PROXY_DEACTIVATION_TRACE];
    EXPECT_EQ(last.mObject, zombie);
    EXPECT_TRUE(last.mRemoveBody);

    // A state without a shape keeps the current one and drops the pending state.
    zombie->mShapes[6] = nullptr;
    zombie->SelectShape(6);
    EXPECT_EQ(zombie->GetShapeIndex(), 3);
    EXPECT_EQ(zombie->mPendingState, cZombieProxyObject::NO_PENDING_STATE);
    // The current state again does nothing.
    const uint32_t locks = physics::cWorld::Get()->GetLockCount();
    zombie->SelectShape(3);
    EXPECT_EQ(physics::cWorld::Get()->GetLockCount(), locks);
}

TEST_F(ActorProxies, ReleasedThroughTheFactoryAProxyLeavesTheWorldWithItsListener) {
    const int32_t phantoms = physics::cWorld::Get()->GetNumPhantoms();
    tActorProxyDescription d = Description(0.4f);
    // Created without Make, because the release below disposes of the proxy and TearDown must not
    // do so again.
    cActorProxyObject* proxy = CreateActorProxy(mWorld, d);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), phantoms + 1);
    // Taken once the proxy's three shapes are cached. One goes with it; the on-ground and
    // drop-kick records stay.
    const int32_t shapes = Shapes().GetCount();
    // What an NPC's despawn does with its proxy.
    ReleasePhysicsObject(proxy, 1);
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), phantoms);
    // The proxy names its default shape, which loses its one user.
    EXPECT_EQ(Shapes().GetCount(), shapes - 1);
    EXPECT_EQ(Shapes().Find(HashName("ACTORPROXY_DEFAULT_0.400000")), nullptr);
}

// Without a shape the kit can stand its proxy on (here: a shape cache with no room for a new one),
// there is no proxy at all: nothing stays in the world and the actor keeps no serial of one.
TEST_F(ActorProxies, AProxyTheKitCannotMakeIsNoProxy) {
    tCollisionShapeDesc sphere;
    sphere.mKind = SHAPE_DESC_SPHERE;
    sphere.mSize[0] = 1.0f;
    // Records are cached by name, so equal spheres under different names each take a slot. Filling
    // starts at the current count and stops at 1024, and radius 0.37 then needs a new record that
    // has no slot.
    for (int32_t i = Shapes().GetCount(); i < cShapeFactory::MAX_RECORDS; ++i)
        ASSERT_NE(Shapes().CreateShape(HashName(("filler" + std::to_string(i)).c_str()), sphere), nullptr);
    const int32_t phantoms = physics::cWorld::Get()->GetNumPhantoms();
    const int32_t live = mWorld->GetObjectFactory()->GetLiveCount();
    // Preset to -1 so that a serial written by the failed creation would show.
    mActor.mProxySerial = -1;
    EXPECT_EQ(Make(Description(0.37f)), nullptr);
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), phantoms);
    EXPECT_EQ(mWorld->GetObjectFactory()->GetLiveCount(), live);
    EXPECT_EQ(mActor.mProxySerial, -1);
}

TEST(ActorProxyShape, NeedsASceneWithAShapeFactory) {
    // Runs without library or world: a null scene must be refused before anything is built,
    // leaving the holder's record null.
    tActorProxyShapeHolder holder;
    EXPECT_FALSE(CreateActorProxyShape(holder, nullptr));
    EXPECT_EQ(holder.mRecord, nullptr);
}

}  // namespace
