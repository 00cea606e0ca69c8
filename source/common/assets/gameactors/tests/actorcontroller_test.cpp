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

constexpr float DT = 1.0f / 30.0f;
constexpr uint32_t STATIC_TYPE = 1;
constexpr uint32_t STATIC_MASK = 0x288DB3E;
// How far the proxy keeps off what it stands on, with the solver's slack.
constexpr float GROUND_TOLERANCE = 0.06f;

class ActorControllerWorld : public ::testing::Test {
protected:
    void SetUp() override {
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
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, cActorController::GRAVITY * DT, 1e-3f);
    Frame(COORD3());
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, 2.0f * cActorController::GRAVITY * DT, 1e-3f);
    Frames(40, COORD3());
    EXPECT_NEAR(mActor.GetPosition().y, 0.0f, GROUND_TOLERANCE);
    EXPECT_EQ(Control().mSupport, 2);
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_ON_GROUND);
}

TEST_F(ActorControllerWorld, AJumpTakesOffAtTheSpeedOfItsHeightAndHandsOverToTheAir) {
    Frames(3, COORD3());
    ASSERT_EQ(Control().mSupport, 2);
    Control().mJumpValue = 2.3f;
    Control().mJumpRequest = true;
    Frame(COORD3());
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_JUMPING);
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, std::sqrt(2.0f * 14.0f * 2.35f), 1e-3f);
    EXPECT_FALSE(Control().mJumpRequest);
    // Off the floor in the air state: the rise keeps on under gravity.
    PutInAnimState(mActor, 318);
    const float rising = mProxy->GetLinearVelocity().y;
    Frame(COORD3());
    EXPECT_EQ(Controller().GetMovementState(), cActorController::STATE_IN_AIR);
    EXPECT_NEAR(mProxy->GetLinearVelocity().y, rising + cActorController::GRAVITY * DT, 1e-3f);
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
        mProxy->SelectShape(c.startShape);
        ASSERT_EQ(mProxy->GetShapeIndex(), c.startShape);
        PutInAnimState(mActor, c.state);
        const float before = mProxy->GetPosition().y;
        Frame(COORD3());
        EXPECT_EQ(mProxy->GetShapeIndex(), c.expectedShape);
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
        PutInAnimState(mActor, 62);
    }
}

TEST_F(ActorControllerWorld, HighAboveTheGroundTakesTheStraightFreeFallShape) {
    Controller().Warp(COORD3(0.0f, 5.0f, 0.0f), 0.0f);
    Frame(COORD3());  // the first frame only learns the height
    Frame(COORD3());
    EXPECT_EQ(mProxy->GetShapeIndex(), ACTORPROXY_SFREEFALL);
    Control().mNoFreeFall = true;
    mProxy->SelectShape(ACTORPROXY_DEFAULT);
    Frame(COORD3());
    EXPECT_EQ(mProxy->GetShapeIndex(), ACTORPROXY_DEFAULT);
}

TEST_F(ActorControllerWorld, ATooShortStepDoesNothingAndTakesNoLock) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    Controller().Warp(COORD3(0.0f, 3.0f, 0.0f), 0.0f);
    const uint32_t locks = world->GetLockCount();
    const COORD3 before = mProxy->GetPosition();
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
    const COORD3 target(0.0f, 1.2f, 0.65f);
    EXPECT_NEAR((Control().mSnapTarget - target).Length(), 0.0f, 1e-5f);
    probe.mValid = false;
    int32_t frames = 1;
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
    Controller().SetGoalSync(&sync);
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
        EXPECT_NEAR((mActor.GetPosition().x - x) / DT, c.expectedSpeed, 0.05f * c.expectedSpeed + 1e-3f);
        EXPECT_TRUE(std::isfinite(mActor.GetPosition().x));
    }
    // Knocked out, the replica runs the local branch: the root motion moves it instead.
    sync.mRecords[0].mVelocity = COORD3(3.0f, 0.0f, 0.0f);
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
    mProxy->mCharacterProxy->SetPosition(physics::tVector{nan, nan, nan});
    Frame(COORD3());
    EXPECT_TRUE(mActor.GetPosition().IsValid());
    EXPECT_TRUE(mProxy->GetPosition().IsValid());
    EXPECT_NEAR((mActor.GetPosition() - good).Length(), 0.0f, 1e-4f);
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
    EXPECT_NEAR(status.FindJumpHeight(ahead), 0.4f, 0.02f);
    ASSERT_NE(status.FindAabbPhantom(), nullptr);
    const cZombieAabbPhantom* phantom = status.FindAabbPhantom();
    tLedgeResult ledge;
    // From beside the kerb and the crate, the step 2 m ahead.
    Controller().Warp(COORD3(-1.0f, 0.0f, 0.0f), 0.0f);
    Frames(3, COORD3());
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
        input.mForward = -c.velocity.z;
        input.mSide = c.velocity.x;
        input.mTimeStep = DT;
        COORD3 velocity = c.velocity;
        controller.RunMovementState(input, velocity);
        EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
        EXPECT_LT(velocity.Length(), 10.0f);
    }
}

}  // namespace
