// The actor controller on small worlds: a floor, a step and a wall, with the actor's real proxy.
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// Tests the actor controller at two levels. ActorControllerWorld builds a physics world of boxes,
// drives an actor and its proxy through it a frame at a time, and checks position, support, shape
// and movement state. ActorControllerStateTable needs no world: it feeds hand-made inputs to the
// movement states and compares the velocities and switches that come out. Both set animation
// states by number, because the controller picks shapes and velocity rules by them. In these two
// fixtures the cases of a table share one actor, so each begins with a warp or a reset.
constexpr float DT = 1.0f / 30.0f;
constexpr uint32_t STATIC_TYPE = 1;
constexpr uint32_t STATIC_MASK = 0x288DB3E;
// How far the proxy keeps off what it stands on, with the solver's slack.
constexpr float GROUND_TOLERANCE = 0.06f;

// Gives each test its own physics library, world, floor and actor. mObjects and mShapes remember
// what AddBox made, since TearDown has to release it by hand.
class ActorControllerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The library must exist and be set up before the world, the boxes and the proxy are made.
        // ASSERT leaves SetUp at the first failure, so later steps don't run on something that
        // wasn't created.
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = new cWorldPhysics();
        ASSERT_TRUE(mWorld->GetShapeFactory()->Init());
        // The floor's top is y = 0.
        AddBox(COORD3(20.0f, 0.5f, 20.0f), COORD3(0.0f, -0.5f, 0.0f));
        tActorProxyDescription description;
        description.mActor = &mActor;
        description.mCrouch = true;
        description.mJump = true;
        description.mFreeFall = true;
        description.mWideFreeFall = true;
        mProxy = CreateActorProxy(mWorld, description);
        ASSERT_NE(mProxy, nullptr);
        mActor.mProxy = mProxy;
        mActor.SetInactive(false);
        PutInAnimState(mActor, 62);
        Controller().Warp(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    void TearDown() override {
        // The actor lets go of the proxy first, so it isn't left with a pointer to a deleted
        // object. Bodies leave the library before they are deleted, shapes go only after the
        // bodies that use them, and the library itself goes after the world.
        mActor.mProxy = nullptr;
        gLibPhysics->ReleaseProxy(mProxy);
        delete mProxy;
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // Takes half extents, so the box is twice as large: (1, 0.025, 1) centred at y = 0.025 reaches
    // from y = 0 to 0.05. A box whose bottom should rest on the floor therefore has its centre at
    // its half height.
    void AddBox(const COORD3& halfExtents, const COORD3& centre) {
        physics::cShape* shape = physics::CreateBoxShape({halfExtents.x, halfExtents.y, halfExtents.z});
        auto* object = new cPhysicsObject(STATIC_TYPE, STATIC_MASK, 0);
        gLibPhysics->CreateRigidBody(shape, centre, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mShapes.push_back(shape);
        mObjects.push_back(object);
    }
    cActorController& Controller() { return mActor.GetController(); }
    tActorControlRecord& Control() { return mActor.GetStatusInfo().mControl; }
    // One frame: the root motion moves the actor by velocity × dt, then the controller runs.
    void Frame(const COORD3& rootVelocity, float dt = DT) {
        // Stored ahead of the move, so the controller has the place the actor stood at before the
        // root motion. At a velocity of 1.5 one frame moves it 1.5 / 30 = 0.05 m.
        Controller().mPreAnimationPosition = mActor.GetPosition();
        mActor.SetPosition(mActor.GetPosition() + rootVelocity * dt);
        Controller().Update(dt);
    }
    void Frames(int32_t count, const COORD3& rootVelocity) {
        for (int32_t i = 0; i < count; ++i) Frame(rootVelocity);
    }

    cWorldPhysics* mWorld = nullptr;
    cHumanActor mActor{nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true};
    cActorProxyObject* mProxy = nullptr;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
};

TEST_F(ActorControllerWorld, StandsWalksClimbsALowStepAndStopsAtAWall) {
    AddBox(COORD3(1.0f, 0.025f, 1.0f), COORD3(0.0f, 0.025f, 3.0f));   // a 5 cm step from z = 2 to 4
    AddBox(COORD3(1.0f, 1.5f, 0.25f), COORD3(-4.0f, 1.5f, 0.0f));     // a wall, its face at z = -0.25
    // Expected z is the start plus speed times frames / 30: the floor walk gives -1 + 1.5 · 1 =
    // 0.5 and the step walk 1 + 2 · 1.5 = 4. Unhindered, the wall case would reach -2 + 3 = 1; it
    // has to stop at about -0.6 instead, 0.35 short of the face at -0.25.
    struct tCase {
        const char* what;
        COORD3 start;
        COORD3 velocity;
        int32_t frames;
        COORD3 expected;
        float tolerance;
    } cases[] = {
        {"standing", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 30, {0.0f, 0.0f, 0.0f}, GROUND_TOLERANCE},
        {"walking on the floor", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.5f}, 30, {0.0f, 0.0f, 0.5f}, 0.1f},
        {"walking up onto the step", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, 45, {0.0f, 0.05f, 4.0f}, 0.15f},
        {"walking into the wall", {-4.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 2.0f}, 45, {-4.0f, 0.0f, -0.6f}, 0.1f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave the actor elsewhere in the same world; the warp gives each its own
        // starting point.
        Controller().Warp(c.start, 0.0f);
        Frames(c.frames, c.velocity);
        const COORD3 p = mActor.GetPosition();
        EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
        EXPECT_NEAR(p.z, c.expected.z, c.tolerance);
        EXPECT_EQ(Control().mSupport, 2);
        EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_ON_GROUND);
    }
}

TEST_F(ActorControllerWorld, FallsUnderGravityAndLandsOnTheFloor) {
    Controller().Warp(COORD3(0.0f, 2.0f, 0.0f), 0.0f);
    Frame(COORD3());
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_IN_AIR);
    // One step of gravity after the first frame and two after the second show that the fall adds
    // up across frames rather than being set afresh.
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, cActorController::GRAVITY * DT, 1e-3f);
    Frame(COORD3());
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, 2.0f * cActorController::GRAVITY * DT, 1e-3f);
    // With gravity at 14, a drop of 2 m lasts √(2 · 2 / 14), about 0.53 s or 16 frames, so 40 more
    // leave time to land and settle.
    Frames(40, COORD3());
    EXPECT_NEAR(mActor.GetPosition().y, 0.0f, GROUND_TOLERANCE);
    EXPECT_EQ(Control().mSupport, 2);
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_ON_GROUND);
}

TEST_F(ActorControllerWorld, AJumpTakesOffAtTheSpeedOfItsHeightAndHandsOverToTheAir) {
    // The jump should start from an actor that is already supported, so a few frames let the proxy
    // settle first.
    Frames(3, COORD3());
    ASSERT_EQ(Control().mSupport, 2);
    Control().mJumpValue = 2.3f;
    Control().mJumpRequest = true;
    Frame(COORD3());
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_JUMPING);
    // 2.35 is the requested 2.3 plus the 0.05 the jump adds, and v = √(2gh) gives √65.8, about
    // 8.11.
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, std::sqrt(2.0f * 14.0f * 2.35f), 1e-3f);
    // The take-off uses up the request; left set, it could start another jump on a later frame.
    EXPECT_FALSE(Control().mJumpRequest);
    // Off the floor in the air state, in an airborne state outside the landing set: the rise keeps on
    // under gravity (a landing state would lose it).
    PutInAnimState(mActor, 308);
    const float rising = mProxy->GetLinearVelocity().y;
    Frame(COORD3());
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_IN_AIR);
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, rising + cActorController::GRAVITY * DT, 1e-3f);
    // A rise of 8.11 makes about 0.27 m in a frame, so passing 0.3 m needs the climb to go on
    // beyond the first one.
    EXPECT_GT(mActor.GetPosition().y, 0.3f);
}

TEST_F(ActorControllerWorld, StatesPickTheirShapes) {
    Frames(2, COORD3());
    struct tCase {
        int32_t state;
        int32_t startShape;
        int32_t expectedShape;
        int32_t movementState;
        float lift;
    } cases[] = {
        {76, 0, ACTORPROXY_CROUCH, cActorController::STATE_ON_GROUND, 0.0f},
        {69, 1, ACTORPROXY_DEFAULT, cActorController::STATE_CLIMBING, 0.0f},
        {62, 1, ACTORPROXY_DEFAULT, cActorController::STATE_ON_GROUND, 0.0f},
        // Leaving the drop kick lifts the proxy before the default shape is taken.
        {62, ACTORPROXY_DROPKICK, ACTORPROXY_DEFAULT, -1, cActorController::SHAPE_LIFT},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.state);
        Controller().Warp(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        Frames(2, COORD3());
        // The starting shape is forced, so the check sees the controller change it. Otherwise a
        // case that expects the default shape could pass on the one already in place.
        mProxy->SelectShape(c.startShape);
        ASSERT_EQ(mProxy->GetShapeIndex(), c.startShape);
        PutInAnimState(mActor, c.state);
        const float before = mProxy->GetPosition().y;
        Frame(COORD3());
        EXPECT_EQ(mProxy->GetShapeIndex(), c.expectedShape);
        // A movement state of -1 means it isn't checked for that case, and a lift of 0 likewise
        // leaves the height unchecked.
        if (c.movementState >= 0) {
            EXPECT_EQ(Controller().GetMovementState(), c.movementState);
        }
        if (c.lift > 0.0f) {
            EXPECT_GT(mProxy->GetPosition().y - before, 0.5f);
        }
        if (c.state == 69) {
            // Leaving the climb goes back to the air state.
            PutInAnimState(mActor, 62);
            Frame(COORD3());
            EXPECT_NE(Controller().GetMovementState(), cActorController::STATE_CLIMBING);
        }
        // Back to 62, so that the settling frames of the next case don't run in this case's state.
        PutInAnimState(mActor, 62);
    }
}

TEST_F(ActorControllerWorld, HighAboveTheGroundTakesTheStraightFreeFallShape) {
    Controller().Warp(COORD3(0.0f, 5.0f, 0.0f), 0.0f);
    Frame(COORD3());  // the first frame only learns the height
    Frame(COORD3());
    EXPECT_EQ(mProxy->GetShapeIndex(), ACTORPROXY_SFREEFALL);
    Control().mNoFreeFall = true;
    // The free-fall shape is still selected from the frame before, so setting the flag alone would
    // show nothing. The default is put back by hand and must survive the next frame high above the
    // floor.
    mProxy->SelectShape(ACTORPROXY_DEFAULT);
    Frame(COORD3());
    EXPECT_EQ(mProxy->GetShapeIndex(), ACTORPROXY_DEFAULT);
}

TEST_F(ActorControllerWorld, ATooShortStepDoesNothingAndTakesNoLock) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    Controller().Warp(COORD3(0.0f, 3.0f, 0.0f), 0.0f);
    // Read after the warp, so that locks the warp may take don't count.
    const uint32_t locks = world->GetLockCount();
    const COORD3 before = mProxy->GetPosition();
    // A step of 1e-7 s is too short to run: the proxy doesn't move and the lock count stays. The
    // full step afterwards proves that the counter does rise when the controller works.
    Controller().Update(1e-7f);
    EXPECT_EQ(world->GetLockCount(), locks);
    EXPECT_EQ(mProxy->GetPosition(), before);
    Controller().Update(DT);
    EXPECT_GT(world->GetLockCount(), locks);
}

TEST_F(ActorControllerWorld, AnObstacleSnapMovesOntoTheTargetAndEnds) {
    Controller().Warp(COORD3(0.0f, 1.0f, 0.0f), 0.0f);
    PutInAnimState(mActor, 306);  // airborne, not a take-off
    tActorGoalRecord& probe = Control().mObstacleProbe;
    probe.mValid = true;
    probe.mMeasureA = 1.0f;
    probe.mDistance = 0.4f;
    probe.mNormal = COORD3(0.0f, 0.0f, -1.0f);
    probe.mTopHeight = 1.2f;
    probe.mGround = true;
    Frame(COORD3());
    ASSERT_TRUE(Control().mSnapActive);
    // The height is the probe's mTopHeight. The z is the 0.4 distance plus 0.25 further in,
    // against the normal (0, 0, -1): 0.4 + 0.25 = 0.65.
    const COORD3 target(0.0f, 1.2f, 0.65f);
    EXPECT_NEAR((Control().mSnapTarget - target).Length(), 0.0f, 1e-5f);
    // The probe is switched off, so the rest of the move has to run on the snap already started.
    probe.mValid = false;
    int32_t frames = 1;
    // The limit of 60 frames turns a snap that doesn't end into a failed check below rather than a
    // hang.
    while (Control().mSnapActive && frames < 60) {
        Frame(COORD3());
        ++frames;
    }
    EXPECT_FALSE(Control().mSnapActive);
    EXPECT_LT((mActor.GetPosition() - target).Length(), 0.02f + 1e-4f);
    // A probe that fails its measures starts nothing.
    probe = tActorGoalRecord{};
    probe.mValid = true;
    probe.mMeasureA = 1.0f;
    probe.mDistance = 0.9f;
    COORD3 offset, out;
    // Starts as true, so the check after the call shows that the call itself writes false.
    bool ground = true;
    EXPECT_FALSE(Controller().ComputeObstacleSnap(0.0f, 0.25f, offset, out, ground));
    EXPECT_FALSE(ground);
}

TEST_F(ActorControllerWorld, AReplicaMovesWithTheCheckedReceivedVelocity) {
    Frames(2, COORD3());
    PutInAnimState(mActor, 871);  // a run: the replica follows what it receives
    mActor.mNotLocallyControlled = true;
    tAnimGoalSync sync;
    sync.mFlags = tAnimGoalSync::FLAG_APPLIED;
    // The controller is given a pointer to a local, which is why it is set back to null before the
    // test ends.
    Controller().SetGoalSync(&sync);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An ordinary speed passes through, a huge one is cut to MAX_RECEIVED_SPEED, and a NaN becomes
    // no movement at all.
    struct tCase {
        COORD3 received;
        float expectedSpeed;
    } cases[] = {
        {{3.0f, 0.0f, 0.0f}, 3.0f},
        {{1.0e6f, 0.0f, 0.0f}, cActorController::MAX_RECEIVED_SPEED},
        {{nan, 0.0f, 0.0f}, 0.0f},
    };
    for (const tCase& c : cases) {
        Controller().Warp(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        sync.mRecords[0].mVelocity = c.received;
        const float x = mActor.GetPosition().x;
        Frame(COORD3());
        // Speed is measured as the displacement of one frame over DT. The tolerance is 5 % of the
        // expected speed plus 0.001: 0.151 for 3, and just 0.001 for the NaN case, which has to
        // stand still.
        EXPECT_NEAR((mActor.GetPosition().x - x) / DT, c.expectedSpeed, 0.05f * c.expectedSpeed + 1e-3f);
        EXPECT_TRUE(std::isfinite(mActor.GetPosition().x));
    }
    // Knocked out, the replica runs the local branch: the root motion moves it instead.
    sync.mRecords[0].mVelocity = COORD3(3.0f, 0.0f, 0.0f);
    // The record still asks for 3 along x, which would be 0.1 m in the frame below. With x staying
    // at 0 and z growing, by up to 1.5 / 30 = 0.05 against the 0.02 checked, the received velocity
    // is shown to be out of play.
    PutInAnimState(mActor, 383);
    Controller().Warp(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    Frame(COORD3(0.0f, 0.0f, 1.5f));
    EXPECT_NEAR(mActor.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_GT(mActor.GetPosition().z, 0.02f);
    Controller().SetGoalSync(nullptr);
    mActor.mNotLocallyControlled = false;
}

TEST_F(ActorControllerWorld, ANotFiniteProxyPositionIsPutBackAndTheStepSkipped) {
    Frames(3, COORD3());
    const COORD3 good = mActor.GetPosition();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written straight to the character proxy, past the controller, so that the next update is the
    // first to meet the bad position.
    mProxy->mCharacterProxy->SetPosition(physics::tVector{nan, nan, nan});
    Frame(COORD3());
    EXPECT_TRUE(mActor.GetPosition().IsValid());
    EXPECT_TRUE(mProxy->GetPosition().IsValid());
    EXPECT_NEAR((mActor.GetPosition() - good).Length(), 0.0f, 1e-4f);
    // The recovery must leave a working actor: after more frames it still stands on the floor.
    Frames(3, COORD3());
    EXPECT_NEAR(mActor.GetPosition().y, 0.0f, GROUND_TOLERANCE);
}

// The actor probes through the edge detector its status info owns, as itself: a player needs no
// obstacle at its feet and climbs from 0.69 m; its jump takes the highest height of its profile below
// the limit. The actor's own proxy, standing in the probes, is never taken for a ledge.
TEST_F(ActorControllerWorld, TheActorsOwnEdgeDetectorFindsItsLedgesAndJumpHeights) {
    AddBox(COORD3(1.5f, 0.5f, 1.5f), COORD3(0.0f, 0.5f, 3.5f));     // a 1 m step, its face at z = 2
    AddBox(COORD3(0.4f, 0.2f, 0.1f), COORD3(0.0f, 0.2f, 0.35f));    // a 0.4 m kerb under the second sample
    AddBox(COORD3(0.4f, 0.55f, 0.1f), COORD3(0.0f, 0.55f, 0.65f));  // a 1.1 m crate under the fourth
    AddBox(COORD3(1.5f, 0.1f, 1.5f), COORD3(6.0f, 0.1f, 3.5f));     // a 0.2 m step to the side
    Frames(3, COORD3());
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    ASSERT_EQ(status.FindAabbPhantom(), nullptr) << "made on first use";
    const COORD3 ahead(0.0f, 0.0f, 1.0f);
    // The samples ahead meet tops at 0.4 m and 1.1 m. The crate is over the limit, so the kerb's
    // 0.4 is the answer.
    EXPECT_NEAR(status.FindJumpHeight(ahead), 0.4f, 0.02f);
    ASSERT_NE(status.FindAabbPhantom(), nullptr);
    const cZombieAabbPhantom* phantom = status.FindAabbPhantom();
    tLedgeResult ledge;
    // From beside the kerb and the crate, the step 2 m ahead.
    Controller().Warp(COORD3(-1.0f, 0.0f, 0.0f), 0.0f);
    Frames(3, COORD3());
    // At x = -1 the actor is clear of the kerb and the crate, whose sides end at x = -0.4, while
    // the 1 m step reaches out to x = -1.5 and so lies straight ahead.
    EXPECT_TRUE(status.FindLedge(ahead, ledge));
    EXPECT_EQ(ledge.mValid, 1);
    EXPECT_NEAR(ledge.mTopHeight, 1.0f, 0.01f);
    EXPECT_TRUE(ledge.mSideContinues);
    // A 0.2 m step is a zombie's ledge but not an actor's.
    Controller().Warp(COORD3(6.0f, 0.0f, 1.0f), 0.0f);
    Frames(3, COORD3());
    EXPECT_FALSE(status.FindLedge(ahead, ledge));
    EXPECT_EQ(ledge.mValid, 0);
    EXPECT_GE(ledge.mEdgeIndex, 0) << "the step's edge is found; its height refuses it";
    EXPECT_EQ(status.FindAabbPhantom(), phantom) << "one edge detector for the actor";
}

// The ground state on its own: a steep contact counted as support must not blow the velocity up.
TEST(ActorControllerStates, TheGroundProjectionIsSkippedOnANearlyVerticalSurface) {
    cHumanActor actor{nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true};
    cActorController& controller = actor.GetController();
    // The normals run from flat through 45° to vertical. The third has y = 0.0141, so a projection
    // that divided by it would turn a speed of 2 into about 142. The limit of 10 catches that,
    // while the starting speeds are 3 or less.
    struct tCase {
        COORD3 normal;
        COORD3 velocity;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}},
        {{0.70710677f, 0.70710677f, 0.0f}, {-2.0f, 0.0f, 0.0f}},
        {{0.9999f, 0.0141f, 0.0f}, {-2.0f, 1.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}},
    };
    for (const tCase& c : cases) {
        cActorController::tMovementInput input;
        input.mSupported = true;
        input.mSurfaceNormal = c.normal;
        // Turns the wanted velocity back into input: forward runs along -z and side along +x, so a
        // velocity of z = 2 needs a forward input of -2.
        input.mForward = -c.velocity.z;
        input.mSide = c.velocity.x;
        input.mTimeStep = DT;
        COORD3 velocity = c.velocity;
        controller.RunMovementState(input, velocity);
        EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
        EXPECT_LT(velocity.Length(), 10.0f);
    }
}


// The movement states on their own, over velocity tables: the view faces +z with y up, so the step's
// frame on flat ground is forward input along -z and side input along +x.
class ActorControllerStateTable : public ::testing::Test {
protected:
    using tInput = cActorController::tMovementInput;
    static constexpr float G = 14.0f;
    cActorController& Controller() { return mActor.GetController(); }
    // Enters the state without running it, then runs one update of the set.
    COORD3 RunFrom(int32_t state, const tInput& input, COORD3 velocity) {
        // A change to the state already current is ignored, so without the reset a case could
        // carry on in the state the last one ended in. The velocity comes by value, so the caller
        // sees the result only through the return.
        Controller().Reset();
        Controller().ChangeState(state, input, velocity, false);
        Controller().RunMovementState(input, velocity);
        return velocity;
    }
    static tInput Input(float forward, float side, const COORD3& velocity, bool supported) {
        tInput input;
        input.mForward = forward;
        input.mSide = side;
        input.mVelocity = velocity;
        input.mSupported = supported;
        input.mTimeStep = DT;
        input.mGravity = COORD3(0.0f, -G, 0.0f);
        return input;
    }
    static void ExpectNear(const COORD3& got, const COORD3& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }
    cHumanActor mActor{nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true};
};

TEST_F(ActorControllerStateTable, EachStateSwitchesInItsOwnOrderWithinOneUpdate) {
    using C = cActorController;
    // Each row names the state after one update, which can pass through several: climbing without
    // a ladder but with support leaves for the air and lands from there. From the ground a jump
    // beats a ladder, a ladder beats flying, and flying beats standing. Flying goes on even with
    // support.
    struct tCase {
        int32_t from;
        bool jump, ladder, fly, supported;
        int32_t to;
    } cases[] = {
        {C::STATE_ON_GROUND, true, true, true, true, C::STATE_JUMPING},
        {C::STATE_ON_GROUND, false, true, true, true, C::STATE_CLIMBING},
        {C::STATE_ON_GROUND, false, false, true, true, C::STATE_FLYING},
        {C::STATE_ON_GROUND, false, false, false, false, C::STATE_IN_AIR},
        {C::STATE_ON_GROUND, false, false, false, true, C::STATE_ON_GROUND},
        {C::STATE_IN_AIR, true, true, true, true, C::STATE_JUMPING},
        {C::STATE_IN_AIR, false, false, false, true, C::STATE_ON_GROUND},
        {C::STATE_IN_AIR, false, true, false, true, C::STATE_CLIMBING},  // lands, and the ground sees the ladder
        {C::STATE_IN_AIR, false, true, true, false, C::STATE_CLIMBING},
        {C::STATE_IN_AIR, false, false, true, false, C::STATE_FLYING},
        {C::STATE_CLIMBING, false, false, false, true, C::STATE_ON_GROUND},  // to the air, which lands
        {C::STATE_CLIMBING, true, true, false, true, C::STATE_JUMPING},
        {C::STATE_CLIMBING, false, true, false, false, C::STATE_CLIMBING},
        {C::STATE_FLYING, false, false, false, false, C::STATE_IN_AIR},
        {C::STATE_FLYING, true, true, true, false, C::STATE_JUMPING},
        {C::STATE_FLYING, false, true, true, false, C::STATE_CLIMBING},
        {C::STATE_FLYING, false, false, true, true, C::STATE_FLYING},
    };
    for (const tCase& c : cases) {
        // No movement input and no speed, so the rows differ in their flags and starting state
        // alone.
        tInput input = Input(0.0f, 0.0f, COORD3(), c.supported);
        input.mJump = c.jump;
        input.mAtLadder = c.ladder;
        input.mWantFly = c.fly;
        RunFrom(c.from, input, COORD3());
        EXPECT_EQ(Controller().GetMovementState(), c.to) << "from " << c.from << " jump " << c.jump << " ladder "
                                                        << c.ladder << " fly " << c.fly << " supported " << c.supported;
    }
}

TEST_F(ActorControllerStateTable, SwitchingToTheCurrentStateNeitherEntersNorRuns) {
    const tInput input = Input(1.0f, 0.0f, COORD3(), true);
    COORD3 velocity(0.0f, 0.0f, 0.0f);
    Controller().Reset();
    // The last argument asks for a run on entry, which brings the counter to 1. The second call
    // has the same arguments and must leave both the counter and the velocity as they are.
    Controller().ChangeState(cActorController::STATE_JUMPING, input, velocity, true);
    auto* jumping = static_cast<cActorController::cJumpingState*>(Controller().GetState(cActorController::STATE_JUMPING));
    ASSERT_EQ(jumping->mCounter, 1);
    const COORD3 before = velocity;
    Controller().ChangeState(cActorController::STATE_JUMPING, input, velocity, true);
    EXPECT_EQ(jumping->mCounter, 1) << "entered or run again";
    ExpectNear(velocity, before, "the velocity moved");
}

TEST_F(ActorControllerStateTable, TheStatesTurnTheirInputIntoTheseVelocities) {
    using C = cActorController;
    // One step of gravity, -14 / 30 or about -0.467. A row that starts with a rise and expects
    // just this has lost the rise and then fallen for one frame.
    const float fall = -G * DT;
    struct tCase {
        const char* what;
        int32_t state;
        int32_t animState;
        float forward, side;
        COORD3 inputVelocity, surfaceNormal, surfaceVelocity;
        bool supported, ladder, fly;
        COORD3 want;
    } cases[] = {
        {"ground walks in the surface frame", C::STATE_ON_GROUND, 62, 2.0f, 1.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
         {0.0f, 0.0f, 0.0f}, true, false, false, {1.0f, 0.0f, -2.0f}},
        {"ground carries the surface's velocity", C::STATE_ON_GROUND, 62, 2.0f, 0.0f, {0.0f, 0.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, true, false, false, {0.5f, 0.0f, -2.0f}},
        // The step moves at most 100 toward (0, 0, 0) from a relative (30, 200) rise, which leaves
        // (15.166, 101.11); flat ground keeps just its horizontal part.
        {"flat ground keeps the horizontal part of a rise", C::STATE_ON_GROUND, 62, 0.0f, 0.0f, {30.0f, 200.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, false, false,
         {30.0f * (1.0f - 100.0f / std::sqrt(40900.0f)), 0.0f, 0.0f}},
        {"leaving the ground kills the rise, then the air adds gravity", C::STATE_ON_GROUND, 62, 2.0f, 1.0f,
         {1.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false, false, {1.0f, fall, -2.0f}},
        {"a rising actor in the air loses its rise", C::STATE_IN_AIR, 62, 0.0f, 1.0f, {0.0f, 3.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false, false, {1.0f, fall, 0.0f}},
        {"a falling actor in the air keeps its fall", C::STATE_IN_AIR, 62, 0.0f, 0.0f, {0.0f, -3.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false, false, {0.0f, -3.0f + fall, 0.0f}},
        {"a jump carries its rise through the air", C::STATE_IN_AIR, 316, 0.0f, 0.0f, {0.0f, 3.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false, false, {0.0f, 3.0f + fall, 0.0f}},
        {"but not in the landing states", C::STATE_IN_AIR, 318, 0.0f, 0.0f, {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
         {0.0f, 0.0f, 0.0f}, false, false, false, {0.0f, fall, 0.0f}},
        // On a ladder facing +x with its normal -z, the frame's first axis is -x and the normal itself
        // takes the small push away from the rungs.
        {"climbing moves along the ladder", C::STATE_CLIMBING, 62, 2.0f, 5.0f, {0.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, false, true, false, {-2.0f, 0.0f, 0.1f}},
        {"flying takes only the side input and sinks", C::STATE_FLYING, 62, 2.0f, 1.5f, {0.0f, 0.0f, 0.0f},
         {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false, true, {1.5f, -0.1f, 0.0f}},
    };
    for (const tCase& c : cases) {
        // Set before the run because the air state goes by it: with a rise of 3, state 316 keeps
        // it and ends at 3 - 0.467 = 2.533, while 318 drops it and ends at -0.467.
        PutInAnimState(mActor, c.animState);
        tInput input = Input(c.forward, c.side, c.inputVelocity, c.supported);
        input.mSurfaceNormal = c.surfaceNormal;
        input.mSurfaceVelocity = c.surfaceVelocity;
        input.mAtLadder = c.ladder;
        input.mWantFly = c.fly;
        // The ladder's normal is -z, so a view along +z would run straight into it; looking along
        // +x gives the climb a direction in the ladder's plane.
        if (c.state == C::STATE_CLIMBING) input.mViewForward = COORD3(1.0f, 0.0f, 0.0f);
        ExpectNear(RunFrom(c.state, input, c.inputVelocity), c.want, c.what);
    }
}

TEST_F(ActorControllerStateTable, AJumpTakesOffRelativeToItsSurfaceAndHandsOverToTheAir) {
    using C = cActorController;
    // 0.95 and the 0.05 the jump adds outside the run-jump states: one metre.
    mActor.GetStatusInfo().mControl.mJumpValue = 0.95f;
    PutInAnimState(mActor, 62);
    // Jumps of 1 m and 0.95 m take off at √28 ≈ 5.292 and √26.6 ≈ 5.158. They differ by about
    // 0.13, far more than the 1e-4 tolerance, so a row can't pass on the wrong height.
    const float speed = std::sqrt(2.0f * G * 1.0f);
    const float asIs = std::sqrt(2.0f * G * 0.95f);
    struct tCase {
        float surfaceRise;
        int32_t animState;
        bool fallWindow;  // the free-fall window's event plays
        float want;
    } takeOffs[] = {
        {0.0f, 62, false, speed},
        {2.0f, 62, false, 2.0f + speed},  // a rising floor still gives the full speed on top of its own
        // The run-jump and free-fall states take the height as it is, the vaults only inside the window.
        {0.0f, 639, false, asIs},
        {0.0f, 643, false, asIs},
        {0.0f, 644, false, speed},
        {0.0f, 158, false, asIs},
        {0.0f, 160, false, asIs},
        {0.0f, 159, false, speed},
        {0.0f, 161, false, speed},
        {0.0f, 161, true, asIs},
        {0.0f, 746, true, asIs},
        {0.0f, 648, true, asIs},
        {0.0f, 648, false, speed},
        {0.0f, 62, true, speed},
    };
    for (const auto& c : takeOffs) {
        PutInAnimState(mActor, c.animState);
        // The event list is emptied for each row before the window's event is added, so a window
        // from one row doesn't carry over into the next.
        mActor.mActiveAnimEventCount = 0;
        if (c.fallWindow) mActor.mActiveAnimEvents[mActor.mActiveAnimEventCount++] = 0xa53d10d3u;
        tInput input = Input(0.0f, 0.0f, COORD3(), true);
        input.mSurfaceVelocity = COORD3(0.0f, c.surfaceRise, 0.0f);
        input.mJump = true;
        // Starting on the ground with mJump set, a single update both switches to the jump and
        // takes off.
        EXPECT_NEAR(RunFrom(C::STATE_ON_GROUND, input, COORD3()).y, c.want, 1e-4f)
            << c.surfaceRise << " state " << c.animState << " window " << c.fallWindow;
        EXPECT_EQ(Controller().GetMovementState(), C::STATE_JUMPING);
    }
    mActor.mActiveAnimEventCount = 0;
    PutInAnimState(mActor, 62);
    // Still supported it hands over on its 32nd update; off the surface on its second.
    struct tHandOver {
        bool supported;
        int32_t updates;
    } handOvers[] = {{true, 32}, {false, 2}};
    for (const tHandOver& h : handOvers) {
        tInput input = Input(0.0f, 0.0f, COORD3(), true);
        COORD3 velocity;
        Controller().Reset();
        // The take-off runs within this call, so it counts as the first update and the counter
        // below starts at 1. Support changes only afterwards: off the surface the jump ends on the
        // next update, still supported it lasts 31 more.
        Controller().ChangeState(C::STATE_JUMPING, input, velocity, true);
        input.mSupported = h.supported;
        int32_t updates = 1;
        while (Controller().GetMovementState() == C::STATE_JUMPING && updates < 100) {
            Controller().RunMovementState(input, velocity);
            ++updates;
        }
        EXPECT_EQ(updates, h.updates) << "supported " << h.supported;
    }
}

TEST_F(ActorControllerStateTable, TheGroundStatesFallLimitHoldsAndEnteringClearsItsOptions) {
    using C = cActorController;
    auto* ground = static_cast<C::cOnGroundState*>(Controller().GetState(C::STATE_ON_GROUND));
    // On a floor sinking at 5 from a fall of 1, the fall grows by no more than one step of gravity.
    tInput input = Input(0.0f, 0.0f, COORD3(0.0f, -1.0f, 0.0f), true);
    input.mSurfaceVelocity = COORD3(0.0f, -5.0f, 0.0f);
    COORD3 velocity = input.mVelocity;
    Controller().Reset();
    Controller().ChangeState(C::STATE_ON_GROUND, input, velocity, false);
    // Set after entering, because entry puts these options back to their defaults, as the second
    // half of the test checks.
    ground->mLimitVerticalVelocity = ground->mDisableHorizontalProjection = true;
    Controller().RunMovementState(input, velocity);
    // -1 - 0.467 = -1.467: the floor's -5 isn't taken over in one step.
    EXPECT_NEAR(velocity.y, -1.0f - G * DT, 1e-4f);
    // Entering again puts the options back.
    Controller().Reset();
    Controller().ChangeState(C::STATE_ON_GROUND, input, velocity, false);
    EXPECT_TRUE(ground->mKillVelocityOnLaunch);
    EXPECT_FALSE(ground->mLimitVerticalVelocity || ground->mDisableHorizontalProjection);
}

}  // namespace
