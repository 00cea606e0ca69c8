// The rollable: entering and leaving, the drive with its boost, top speed and air rule, the brake of an
// empty ball, the remote rider's received force, the model's rolling, the gyroscope, the light mesh,
// the hard-surface sound and the drive force on the wire.
#include "source/common/ai/environmentmanager/rollable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/tests/testball.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"

namespace {

using testsupport::cTestBall;

// At this step the drive's scale, seconds x 29.999998, comes to about 1, so the per-frame forces
// appear below almost as whole numbers such as 3200 and 4800.
constexpr float FRAME = 1.0f / 30.0f;

struct tForce {
    COORD3 mForce;
    float mSeconds;
};

// Replaces the game around the ball. Tests write the public fields to choose what the ball is
// told, and read back what it asked for. Forces are recorded without moving anything, so a
// velocity set by a test stays the same from frame to frame.
class cRecordingRollableServices : public cRollableServices {
public:
    bool IsRemote(const cGameActor&) override { return mRemote; }
    bool IsBoostPressed(int32_t) override { return mBoost; }
    // Direction and weight are filled in even when the answer is false, so a test without input
    // rests on the return value alone.
    bool GetMovementInput(const cGameActor&, COORD3& direction, float& weight) override {
        direction = mDirection;
        weight = mWeight;
        return mMoving;
    }
    COORD3 GetForwardVector(const cGameActor&) override { return mForward; }
    // This reports success whatever the command holds, so the bad commands in the gyroscope test
    // are refused for their field values and not for a failed call.
    bool GetGyroscopeCommand(const cGameActor&, tGyroscopeCommand& command) override {
        command = mCommand;
        return true;
    }
    int32_t GetControllerState() override { return mControllerState; }
    int32_t GetAIMode(const cScene*) override { return mAIMode; }
    int32_t GetGameOption(int32_t option) override { return option == cRollable::GYROSCOPE_OPTION ? mOption7 : 0; }
    void SetCameraMode(int32_t mode) override { mCameraMode = mode; }
    void RefreshHeldItem(cGameActor&) override { mLog.push_back("refresh held item"); }
    void SetProxyCollision(cGameActor&, uint32_t filter, bool entering) override {
        mProxyFilters.push_back(filter);
        mLog.push_back(entering ? "proxy in" : "proxy out");
    }
    cDynamicProp* GetHeldProp(const cGameActor&) override { return mHeld; }
    void DetachHeldObject(cGameActor&) override { ++mDrops; }
    // The answer comes from mGround alone. The sweep's ends and radius are kept so that a test can
    // check where the ball probed.
    bool SweepSphere(const COORD3& from, const COORD3& to, float radius, cPhysicsObject*, cPhysicsObject*) override {
        mProbeFrom = from;
        mProbeTo = to;
        mProbeRadius = radius;
        return mGround;
    }
    void ApplyForce(cPhysicsObject&, const COORD3& force, float seconds) override {
        mForces.push_back({force, seconds});
    }
    void ApplyHardKeyFrame(cPhysicsObject&, const COORD3& position, const QUAT&, float inverseTime) override {
        mKeyFramePosition = position;
        mKeyFrameInverseTime = inverseTime;
        ++mKeyFrames;
    }
    // With a radius of 0.5 a ball moving at 2 must turn 2 / 0.5 = 4 radians a second, which the
    // rolling test relies on.
    float GetShapeRadius(const cPhysicsObject&) override { return 0.5f; }
    // The three names are joined as event@bank@submix, so one string comparison checks them
    // together.
    void PlaySound(cDynamicProp&, const char* event, const char* bank, float parameter, const char* subMix) override {
        mSounds.push_back(std::string(event) + "@" + bank + "@" + subMix);
        mSoundParameter = parameter;
    }

    bool mRemote = false;
    bool mBoost = false;
    bool mMoving = false;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    float mWeight = 0.0f;
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    tGyroscopeCommand mCommand;
    int32_t mControllerState = 1;
    int32_t mAIMode = 0;
    int32_t mOption7 = 0;
    int32_t mCameraMode = -1;
    std::vector<uint32_t> mProxyFilters;
    std::vector<std::string> mLog;
    cDynamicProp* mHeld = nullptr;
    int32_t mDrops = 0;
    bool mGround = true;
    COORD3 mProbeFrom, mProbeTo;
    float mProbeRadius = 0.0f;
    std::vector<tForce> mForces;
    COORD3 mKeyFramePosition;
    float mKeyFrameInverseTime = 0.0f;
    int32_t mKeyFrames = 0;
    std::vector<std::string> mSounds;
    float mSoundParameter = 0.0f;
};

// The body's motion types as the kit is told them.
class cRecordingKit : public cPropPhysicsKit {
public:
    // Both the latest type and the whole history are kept: GetMotionType answers with the former,
    // and tests check the order of changes with the latter.
    void SetMotionType(cPhysicsObject&, int32_t type) override {
        mMotionType = type;
        mMotionTypes.push_back(type);
    }
    int32_t GetMotionType(const cPhysicsObject&) override { return mMotionType; }
    bool HasEntity(const cPhysicsObject&) override { return true; }
    void UpdateFilter(cPhysicsObject&) override { ++mFilterUpdates; }
    void SetLinearVelocity(cPhysicsObject&, const COORD3& velocity) override { mLinear.push_back(velocity); }
    void SetAngularVelocity(cPhysicsObject&, const COORD3& velocity) override { mAngular.push_back(velocity); }
    std::vector<COORD3> mLinear, mAngular;
    int32_t mMotionType = 1;
    std::vector<int32_t> mMotionTypes;
    int32_t mFilterUpdates = 0;
};

class cRecordingBroadcasts : public cGameObjectServices {
public:
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        mTypes.push_back(event.mBroadcastType);
        // The type must be compared before the cast. A static_cast checks nothing at run time, and
        // any other event read as an attach event would give a meaningless mAttachType.
        if (event.mBroadcastType == cRollable::ATTACH_EVENT_TYPE)
            mAttachKinds.push_back(static_cast<cAttachPropToPlayerBroadcastEvent&>(event).mAttachType);
    }
    std::vector<int32_t> mTypes;
    std::vector<int32_t> mAttachKinds;
};

// The angle of a rotation from none.
float TurnAngle(const QUAT& q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.GetNormalized().w))); }

// Shared setup for the tests: a world, two actors of whom at most one can ride, and a ball wired
// to the recording services. Each test gets a fresh fixture, so forces, logs and motion types
// start empty.
class RollableTest : public ::testing::Test {
protected:
    // The three recorders are installed before the actors and the ball are built, so calls made
    // during construction already reach them.
    void SetUp() override {
        SetRollableServices(&mServices);
        SetPropPhysicsKit(&mKit);
        SetGameObjectServices(&mBroadcasts);
        mActor = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        mOther = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 1);
        mBall = std::make_unique<cTestBall>(&mWorld.Scene());
        // The local player owns the ball, as the AI manager's handling of a rider climbing in leaves it.
        *mBall->mProp->mControl &= ~0x7u;
    }
    void TearDown() override {
        // The ball goes first, while the services are still installed, so whatever its destruction
        // calls finds the recorders and not a null pointer.
        mBall.reset();
        SetRollableServices(nullptr);
        SetPropPhysicsKit(nullptr);
        SetGameObjectServices(nullptr);
    }
    cRollable& Ball() { return *mBall->mRollable; }
    // The scene's clock step comes before the ball's own update. The qualified call runs
    // cSceneBase's version even if the scene's class overrides Update, which keeps the step to the
    // base part.
    void Frame(float seconds = FRAME) {
        mWorld.Scene().cSceneBase::Update(seconds);
        Ball().Update(seconds);
    }
    // The last force of the frame's drive, the brake or the air rule.
    COORD3 LastForce() const { return mServices.mForces.empty() ? COORD3() : mServices.mForces.back().mForce; }
    // One frame that applies exactly one force: that force.
    COORD3 FrameForce() {
        mServices.mForces.clear();
        Frame();
        EXPECT_EQ(mServices.mForces.size(), 1u);
        return LastForce();
    }

    // Members are destroyed in reverse order, so the world, declared first, outlives the actors
    // and the ball that were built on its scene.
    gametest::cGameWorld mWorld;
    cRecordingRollableServices mServices;
    cRecordingKit mKit;
    cRecordingBroadcasts mBroadcasts;
    std::unique_ptr<cPlayerActor> mActor, mOther;
    std::unique_ptr<cTestBall> mBall;
};

TEST_F(RollableTest, TheFactoryMakesARollableThatReportsItsKind) {
    cGameObjectFactory::CreateInstance();
    {
        // The inner scope ends the manager, and with it the prop it made, before the factory
        // instance is destroyed.
        cEnvironmentManager manager(&mWorld.Scene());
        auto item = testsupport::MakeItem<cRollableItem>("HamsterBall");
        item->mPropType = 1;
        tDynamicPropParams params;
        params.mItem = item.get();
        params.mName = "HamsterBall";
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        cRollable* rollable = prop->GetExtension() != nullptr ? prop->GetExtension()->AsRollable() : nullptr;
        ASSERT_NE(rollable, nullptr);
        EXPECT_STREQ(rollable->GetTypeName(), "Rollable");
        EXPECT_EQ(rollable->GetNumAttachSlots(), 5);
        EXPECT_EQ(prop->GetNetKind(), 1);
        EXPECT_EQ(prop->GetNetSize(), 72);
        EXPECT_NE(prop->GetDynamicTransform()->mFlag3 & cRollable::FLAG3_ROLLABLE, 0u);
        // -1 marks a radius not yet known. It is taken from the body's shape during an update, and
        // none has run here.
        EXPECT_FLOAT_EQ(rollable->GetRadius(), -1.0f);
    }
    cGameObjectFactory::DestroyInstance();
}

TEST_F(RollableTest, AnActorEntersAndLeavesAndAnotherChangesNothing) {
    EXPECT_TRUE(Ball().CanChangeOwner());
    EXPECT_TRUE(Ball().Use(mActor.get()));
    EXPECT_EQ(Ball().GetActorInsideUs(), mActor.get());
    EXPECT_FALSE(Ball().CanChangeOwner());
    // Keyframed to take the rider in, then rolling again.
    EXPECT_EQ(mKit.mMotionTypes, (std::vector<int32_t>{4, 3}));
    // While one actor is inside, a toggle by another is ignored: he neither enters nor puts the
    // rider out.
    Ball().ToggleActor(mOther.get());
    EXPECT_EQ(Ball().GetActorInsideUs(), mActor.get());
    EXPECT_TRUE(Ball().Use(mActor.get()));
    EXPECT_EQ(Ball().GetActorInsideUs(), nullptr);
    // Exactly two filters are expected, one for entering and one for leaving, so the second
    // actor's toggle touched no collision either. The log below shows in the same way that the
    // held item is refreshed on entering only.
    EXPECT_EQ(mServices.mProxyFilters, (std::vector<uint32_t>{1u, 0x131F9DBu}));
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"proxy in", "refresh held item", "proxy out"}));
    // Only an enterable ball takes riders.
    mBall->mItem->mPropType = 2;
    EXPECT_FALSE(Ball().Use(mActor.get()));
    EXPECT_EQ(Ball().GetActorInsideUs(), nullptr);
}

TEST_F(RollableTest, AResetLeavesTheBallsBodyAtRestWithItsRiderInside) {
    ASSERT_TRUE(Ball().Use(mActor.get()));
    Ball().ResetPhysics();
    // These must be ASSERTs, since element 0 of both lists is read next and would not exist if no
    // velocity had been set.
    ASSERT_EQ(mKit.mLinear.size(), 1u);
    ASSERT_EQ(mKit.mAngular.size(), 1u);
    for (const COORD3& v : {mKit.mLinear[0], mKit.mAngular[0]}) {
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
    EXPECT_EQ(Ball().GetActorInsideUs(), mActor.get());
}

TEST_F(RollableTest, EnteringDropsAHeldPropExceptTheElkHorn) {
    // Each pass puts the rider in and takes him out again, so the second prop is also tested
    // against an empty ball.
    for (const char* name : {"ElkHorn", "Plank"}) {
        auto item = testsupport::MakeItem<cPhysicsItem>(name);
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* held = mBall->mManager->CreateDynamicProp(params);
        held->mItemDef = item.get();
        mServices.mHeld = held;
        mServices.mDrops = 0;
        Ball().ToggleActor(mActor.get());
        // The drops are counted between entering and leaving, so only entering can have caused
        // them.
        EXPECT_EQ(mServices.mDrops, std::string(name) == "Plank" ? 1 : 0) << name;
        Ball().ToggleActor(mActor.get());
        // The prop was made by the manager and outlives this pass, while the item dies at its end.
        // Clearing the pointer keeps the prop from referring to a freed item.
        held->mItemDef = nullptr;
    }
}

TEST_F(RollableTest, DriveForceFollowsTheInputWeightAndFrameTime) {
    Ball().ToggleActor(mActor.get());
    mServices.mMoving = true;
    mServices.mDirection = COORD3(1.0f, 0.0f, 0.0f);
    mServices.mWeight = 0.5f;
    ASSERT_TRUE(Ball().CanDrive());
    // At half weight one frame gives about 3200 x 0.5 = 1600, and a frame twice as long gives
    // 3200. A force that ignored the frame time would fail the second pass.
    for (float seconds : {FRAME, 2.0f * FRAME}) {
        mServices.mForces.clear();
        Frame(seconds);
        ASSERT_EQ(mServices.mForces.size(), 1u);
        // The same per second at any frame rate: 3200 a frame at 30 frames a second.
        EXPECT_NEAR(LastForce().x, 3200.0f * 0.5f * seconds * 29.999998f, 0.01f);
        EXPECT_NEAR(Ball().GetForceX(), LastForce().x, 1e-3f);
        EXPECT_FLOAT_EQ(Ball().GetForceZ(), 0.0f);
    }
    // The probe: a small sphere just under the ball.
    const COORD3 centre = mBall->mProp->mTransform->mPosition;
    EXPECT_FLOAT_EQ(mServices.mProbeFrom.y, centre.y - 1.3f);
    EXPECT_FLOAT_EQ(mServices.mProbeTo.y, centre.y - 1.4f);
    EXPECT_FLOAT_EQ(mServices.mProbeRadius, 0.1f);
}

TEST_F(RollableTest, BoostWithoutInputPushesAlongTheRiderAndRaisesTheTopSpeed) {
    Ball().ToggleActor(mActor.get());
    mServices.mBoost = true;
    mServices.mForward = COORD3(0.0f, 0.0f, 1.0f);
    Frame();
    // Without movement input the force takes the rider's forward vector at full weight: 3200 x 1.5
    // = 4800 along +z.
    EXPECT_NEAR(LastForce().z, 3200.0f * 1.5f, 0.01f);
    EXPECT_NEAR(Ball().GetBoostTime(), 0.25f - FRAME, 1e-5f);
    // Top speed 10 + 40 x the boost left: a ball at 15 still gains while boosting.
    mBall->mBody.mVelocity = COORD3(0.0f, 0.0f, 15.0f);
    // The boost left is about 0.217 s before this frame and 0.183 s after it, which puts the top
    // speed between 17.3 and 18.7. Either way 15 is still below it.
    Frame();
    EXPECT_NEAR(LastForce().z, 3200.0f * 1.5f, 0.01f);
    // Without the boost the same ball is over its top speed and gets nothing along its motion.
    mServices.mBoost = false;
    mServices.mMoving = true;
    mServices.mDirection = COORD3(0.0f, 0.0f, 1.0f);
    mServices.mWeight = 1.0f;
    // Eight frames last 0.267 s, longer than a full boost of 0.25 s, so nothing of it is left and
    // the top speed is back at 10.
    for (int32_t i = 0; i < 8; ++i) Frame();
    mServices.mForces.clear();
    Frame();
    // The whole push lies along the motion and is removed, and no force is applied at all, not
    // even a zero one.
    EXPECT_TRUE(mServices.mForces.empty());
    EXPECT_FLOAT_EQ(Ball().GetForceZ(), 0.0f);
}

// At top speed the part of the force along the motion is taken away and the rest is kept. If the
// rest is more than half of the original force it is stretched back to full length, so a diagonal
// push still turns the ball firmly.
TEST_F(RollableTest, AtTopSpeedInputAcrossTheMotionStillSteers) {
    Ball().ToggleActor(mActor.get());
    mServices.mMoving = true;
    mServices.mWeight = 1.0f;
    mBall->mBody.mVelocity = COORD3(10.0f, 0.0f, 0.0f);  // the top speed
    // The diagonal case leaves 3200 x 0.7071 = 2263 across the motion, more than 1600, so it
    // becomes 3200. The last case leaves 3200 x 0.25 = 800, which is under the half and is not
    // stretched.
    struct tCase {
        COORD3 mDirection;
        COORD3 mForce;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 3200.0f}},
        {{-1.0f, 0.0f, 0.0f}, {-3200.0f, 0.0f, 0.0f}},  // braking against the motion is free
        // What is left across the motion (2263) is over 1600, so it gets the whole force's length.
        {{0.70710678f, 0.0f, 0.70710678f}, {0.0f, 0.0f, 3200.0f}},
        // Here only 800 is left across: it stays so.
        {{0.96824584f, 0.0f, 0.25f}, {0.0f, 0.0f, 800.0f}},
    };
    for (const tCase& c : cases) {
        mServices.mDirection = c.mDirection;
        const COORD3 force = FrameForce();
        EXPECT_NEAR(force.x, c.mForce.x, 0.05f);
        EXPECT_NEAR(force.z, c.mForce.z, 0.05f);
    }
}

TEST_F(RollableTest, OffTheGroundForMoreThanAFifthOfASecondOnlyFalls) {
    Ball().ToggleActor(mActor.get());
    mServices.mMoving = true;
    mServices.mDirection = COORD3(1.0f, 0.0f, 0.0f);
    mServices.mWeight = 1.0f;
    mServices.mGround = false;
    for (int32_t i = 0; i < 6; ++i) Frame();  // 0.2 s: still driving
    EXPECT_GT(LastForce().x, 0.0f);
    // The seventh frame brings the air time to about 0.233 s, past the limit of 0.2. The downward
    // force then replaces the drive: x is zero although the input is still held.
    Frame();
    EXPECT_EQ(LastForce(), COORD3(0.0f, -4000.0f, 0.0f));
    mServices.mGround = true;
    // A single frame with ground under the ball clears the air time and restores the drive at
    // once.
    Frame();
    EXPECT_GT(LastForce().x, 0.0f);
    EXPECT_FLOAT_EQ(Ball().GetAirTime(), 0.0f);
}

TEST_F(RollableTest, NoDriveWithoutControlOrOwnership) {
    Ball().ToggleActor(mActor.get());
    mServices.mMoving = true;
    mServices.mDirection = COORD3(1.0f, 0.0f, 0.0f);
    mServices.mWeight = 1.0f;
    struct tCase {
        int32_t mControllerState;
        bool mDrives;
    } cases[] = {{1, true}, {64, true}, {4, false}, {2, false}};
    // Input, owner and rider stay the same throughout, so the controller state alone decides.
    // States 1 and 64 let the ball drive, while 4 and 2 stop it.
    for (const tCase& c : cases) {
        mServices.mControllerState = c.mControllerState;
        mServices.mForces.clear();
        Frame();
        EXPECT_EQ(!mServices.mForces.empty(), c.mDrives) << c.mControllerState;
    }
    // The controller state goes back to one that drives, so that ownership is the only thing left
    // to stop the ball. SetUp left the low three bits of the control word at 0, the local player,
    // and they become 2 here.
    mServices.mControllerState = 1;
    // Another player's ball is not driven here.
    *mBall->mProp->mControl = (*mBall->mProp->mControl & ~0x7u) | 2u;
    mServices.mForces.clear();
    Frame();
    EXPECT_TRUE(mServices.mForces.empty());
}

TEST_F(RollableTest, AnEmptyBallBrakesExceptInAIModeThree) {
    mBall->mBody.mVelocity = COORD3(0.0f, 0.0f, 2.0f);
    Frame();
    ASSERT_EQ(mServices.mForces.size(), 1u);
    // The brake opposes the velocity and grows with it and with the frame time: -4800 x 2 / 30 =
    // -320.
    EXPECT_NEAR(LastForce().z, -4800.0f * 2.0f * FRAME, 1e-3f);
    // The ball still moves at 2, since the recorded brake did not slow it. The missing force
    // therefore comes from the mode and not from a ball at rest.
    mServices.mAIMode = 3;
    mServices.mForces.clear();
    Frame();
    EXPECT_TRUE(mServices.mForces.empty());
}

TEST_F(RollableTest, ARemoteRiderAppliesTheReceivedForceHeldToTheLocalMaximum) {
    Ball().ToggleActor(mActor.get());
    mServices.mRemote = true;
    // This is the strongest force a local rider can produce in a frame, full weight with boost,
    // about 4800. A received force of length 500 passes unchanged, while 1.0e9 is cut to this
    // limit.
    const float limit = 3200.0f * 1.5f * FRAME * 29.999998f;
    struct tCase {
        float mX, mZ;
        COORD3 mApplied;
    } cases[] = {
        {300.0f, -400.0f, {300.0f, 0.0f, -400.0f}},
        {0.0f, 1.0e9f, {0.0f, 0.0f, limit}},
    };
    for (const tCase& c : cases) {
        cRollableNetState state;
        state.mForceX = c.mX;
        state.mForceZ = c.mZ;
        // The state is applied with its own parity, so it is accepted. No local input is set,
        // which leaves the received values as the only source of the force.
        ASSERT_TRUE(Ball().ApplyReceivedForce(state, state.GetParity()));
        const COORD3 force = FrameForce();
        EXPECT_NEAR(force.x, c.mApplied.x, 0.01f);
        EXPECT_NEAR(force.z, c.mApplied.z, 0.01f);
    }
}

TEST_F(RollableTest, TheNetworkRecordCarriesTheForceAndRefusesWhatIsNotFinite) {
    for (bool shortForm : {false, true}) {
        cRollableNetState sent(shortForm);
        sent.mForceX = 12.5f;
        sent.mForceZ = -3.0f;
        uint8_t bytes[128] = {};
        const int32_t size = sent.Write(bytes, sizeof(bytes));
        ASSERT_EQ(size, sent.GetWireSize());
        // The force adds 8 bytes, two floats, to either form: 34 bytes in the short one and 62 in
        // the long one.
        EXPECT_EQ(size, (shortForm ? 26 : 54) + 8);
        cRollableNetState received(shortForm);
        int32_t consumed = 0;
        ASSERT_TRUE(received.Read(bytes, size, &consumed));
        EXPECT_EQ(consumed, size);
        EXPECT_FLOAT_EQ(received.mForceX, 12.5f);
        EXPECT_FLOAT_EQ(received.mForceZ, -3.0f);
        // A record one byte short is refused, so the force is never read past the end of what
        // arrived.
        EXPECT_FALSE(received.Read(bytes, size - 1));
        // Writing does not check the value; reading does. The refused record leaves the receiver's
        // earlier -3 in place, so a bad packet cannot put a NaN into the ball's force.
        sent.mForceZ = std::numeric_limits<float>::quiet_NaN();
        ASSERT_EQ(sent.Write(bytes, sizeof(bytes)), size);
        EXPECT_FALSE(received.Read(bytes, size));
        EXPECT_FLOAT_EQ(received.mForceZ, -3.0f);
    }
}

TEST_F(RollableTest, AReceivedStateWaitsInItsBufferAndOnlyTheSessionsParityApplies) {
    cPropNetState base;
    uint8_t force[8] = {};
    cRollableNetState values;
    values.mForceX = 5.0f;
    values.mForceZ = 6.0f;
    ASSERT_EQ(values.WriteForce(force, sizeof(force)), 8);
    // Seven bytes cannot hold both floats and are refused, and nothing is left waiting from them.
    EXPECT_FALSE(Ball().ReadNetworkExtra(base, force, 7));
    ASSERT_TRUE(Ball().ReadNetworkExtra(base, force, 8));
    // Applying uses up the waiting state whether or not the parity fits. After the attempt with
    // the wrong parity, even the right one finds nothing until the bytes are read in again.
    const int32_t parity = base.GetParity();
    // The other session's state is dropped.
    EXPECT_FALSE(Ball().ApplyNetworkState(parity ^ 1));
    EXPECT_FLOAT_EQ(Ball().GetForceX(), 0.0f);
    EXPECT_FALSE(Ball().ApplyNetworkState(parity));  // nothing waits any more
    ASSERT_TRUE(Ball().ReadNetworkExtra(base, force, 8));
    EXPECT_TRUE(Ball().ApplyNetworkState(parity));
    EXPECT_FLOAT_EQ(Ball().GetForceX(), 5.0f);
    EXPECT_FLOAT_EQ(Ball().GetForceZ(), 6.0f);
}

TEST_F(RollableTest, ASendIsDueAfterThreeTenthsOfASecond) {
    tPropSendTracking tracking;
    // Just past the limit of 0.3 s, so the elapsed time alone is enough to make a send due.
    tracking.mTime = 0.31f;
    EXPECT_TRUE(Ball().NeedsNetUpdate(tracking));
    uint8_t bytes[16] = {};
    Ball().ToggleActor(mActor.get());
    mServices.mMoving = true;
    mServices.mDirection = COORD3(0.0f, 0.0f, -1.0f);
    mServices.mWeight = 1.0f;
    // The drive stores the force it applied, and that stored value is what goes on the wire. A
    // frame has to run before writing for there to be a force to send.
    Frame();
    ASSERT_EQ(Ball().WriteNetworkExtra(bytes, sizeof(bytes)), 8);
    cRollableNetState read;
    ASSERT_TRUE(read.ReadForce(bytes, 8));
    EXPECT_FLOAT_EQ(read.mForceZ, Ball().GetForceZ());
}

TEST_F(RollableTest, TheModelRollsWithTheMotionOnceTheRadiusIsKnown) {
    mBall->mBody.mVelocity = COORD3(0.0f, 0.0f, 2.0f);
    Frame();  // the radius (0.5) is taken from the body here
    const QUAT before = Ball().GetRotation();
    Frame();
    // Multiplying by the inverse of the earlier rotation leaves just the turn made in the second
    // frame: 2 / 0.5 x 1/30, about 0.133 radians.
    const QUAT step = QUAT::Multiply(Ball().GetRotation(), before.GetInverse());
    EXPECT_NEAR(TurnAngle(step), 2.0f / 0.5f * FRAME, 1e-4f);
    // Rolling along +z turns about +x.
    COORD3 axis;
    float angle = 0.0f;
    step.ToAxisAngle(axis, angle);
    EXPECT_NEAR(axis.x, 1.0f, 1e-3f);
    EXPECT_EQ(mBall->mProp->mTransform->mRotation, Ball().GetRotation());
}

TEST_F(RollableTest, WithTheRadiusUnknownTheModelDoesNotTurn) {
    // The shape reports -1, the same value as a radius that was never read. Two frames are run
    // because even a good radius would only start to turn the model in the second.
    struct cNoRadius : cRecordingRollableServices {
        float GetShapeRadius(const cPhysicsObject&) override { return -1.0f; }
    } services;
    SetRollableServices(&services);
    mBall->mBody.mVelocity = COORD3(0.0f, 0.0f, 2.0f);
    Frame();
    Frame();
    EXPECT_EQ(Ball().GetRotation(), QUAT());
}

TEST_F(RollableTest, TheGyroscopeItemIsFixedAndQuarterTurnedWhileOptionSevenIsTwoOrLess) {
    struct tCase {
        int32_t mOption;
        bool mGyroscope;
    } cases[] = {{0, true}, {2, true}, {3, false}};
    for (const tCase& c : cases) {
        // The option must be set before the item definition is given, because the mode is chosen
        // at that call. A new ball is made for each case so that no earlier choice carries over.
        mServices.mOption7 = c.mOption;
        cTestBall ball(&mWorld.Scene(), cRollable::GYROSCOPE_ITEM);
        ball.mRollable->SetItemDefinition(ball.mItem.get());
        EXPECT_EQ(ball.mRollable->IsGyroscope(), c.mGyroscope) << c.mOption;
        if (c.mGyroscope) {
            // A half-angle with sine and cosine of 0.707 is 45 degrees, so this is a 90 degree
            // turn about y. The comparison is exact and expects these rounded values unnormalised.
            EXPECT_EQ(ball.mProp->mTransform->mRotation, (QUAT(0.0f, 0.707f, 0.0f, 0.707f)));
        }
    }
}

TEST_F(RollableTest, TheGyroscopeSpinsByItsPhaseAndHoldsOnABadCommand) {
    cTestBall gyroscope(&mWorld.Scene(), cRollable::GYROSCOPE_ITEM);
    gyroscope.mRollable->SetItemDefinition(gyroscope.mItem.get());
    ASSERT_TRUE(gyroscope.mRollable->IsGyroscope());
    gyroscope.mRollable->ToggleActor(mActor.get());
    // An ordinary ball goes from 4 back to 3 once its rider is in; the gyroscope stays at 4.
    EXPECT_EQ(mKit.mMotionTypes.back(), 4);  // kept keyframed with its rider
    // For phase 0 and opposite directions the rate is 2 x |0 - 6| x 0.1 x 5 / 0.5 = 12 radians a
    // second, or 0.4 a frame. Phase 6 gives zero, and neighbouring directions drop the phase
    // factor: 20 a second, about 0.667 a frame. The angles have no sign, so phases 0 and 12 look
    // alike here.
    struct tCase {
        int32_t mPhase, mSource, mTarget;
        float mAngle;
    } cases[] = {
        // Opposite directions: the speed value x |p - 6| x 0.1, turned 5 / r a second.
        {0, 0, 3, 2.0f * 0.6f * 5.0f / 0.5f * FRAME},
        {12, 0, 3, 2.0f * 0.6f * 5.0f / 0.5f * FRAME},
        {6, 0, 3, 0.0f},
        // Neighbouring directions: the speed value.
        {12, 0, 1, 2.0f * 5.0f / 0.5f * FRAME},
        // A missing source or a phase outside 0..12 holds.
        {6, -1, 2, 0.0f},
        {13, 0, 3, 0.0f},
        {0, 4, 3, 0.0f},
    };
    mServices.mCommand.mSpeed = 2.0f;
    for (const tCase& c : cases) {
        mServices.mCommand.mPhase = c.mPhase;
        mServices.mCommand.mSource = c.mSource;
        mServices.mCommand.mTarget = c.mTarget;
        mWorld.Scene().cSceneBase::Update(FRAME);
        // The first update makes sure the radius is known. The rotation is saved after it, so only
        // the second update's turn is measured.
        gyroscope.mRollable->Update(FRAME);  // the radius
        const QUAT before = gyroscope.mRollable->GetRotation();
        gyroscope.mRollable->Update(FRAME);
        const QUAT step = QUAT::Multiply(gyroscope.mRollable->GetRotation(), before.GetInverse());
        EXPECT_NEAR(TurnAngle(step), c.mAngle, 1e-3f) << c.mPhase << " " << c.mSource << " " << c.mTarget;
    }
    // Keyframed at its place, over the frame.
    EXPECT_GT(mServices.mKeyFrames, 0);
    EXPECT_FLOAT_EQ(mServices.mKeyFramePosition.x, -132.149f);
    // The inverse time is 1 / FRAME = 30, and with a zero frame it would be a division by zero.
    // The update below must therefore add no keyframe.
    EXPECT_NEAR(mServices.mKeyFrameInverseTime, 30.0f, 1e-3f);
    // No frame: no keyframe with an infinite inverse time.
    const int32_t keyFrames = mServices.mKeyFrames;
    gyroscope.mRollable->Update(0.0f);
    EXPECT_EQ(mServices.mKeyFrames, keyFrames);
    // The rider gets out while both he and this local ball still exist.
    gyroscope.mRollable->ToggleActor(mActor.get());
}

TEST_F(RollableTest, EndingTheGyroscopeMakesAnOrdinaryBall) {
    cTestBall gyroscope(&mWorld.Scene(), cRollable::GYROSCOPE_ITEM);
    gyroscope.mRollable->SetItemDefinition(gyroscope.mItem.get());
    // The bit is set by hand so that the check further down shows EndGyroscope clearing it, and
    // not merely that it was never set.
    gyroscope.mProp->mTransform->mFlag |= cDynamicProp::FLAG_SECOND_WORD_BIT;
    gyroscope.mRollable->EndGyroscope();
    EXPECT_FALSE(gyroscope.mRollable->IsGyroscope());
    EXPECT_EQ(mKit.mMotionTypes.back(), 3);
    EXPECT_NE(gyroscope.mProp->mTransform->mFlag2 & 0x80000u, 0u);
    EXPECT_EQ(gyroscope.mProp->mTransform->mFlag & cDynamicProp::FLAG_SECOND_WORD_BIT, 0u);
    // The recorder starts at -1, so 16 can only come from a call to SetCameraMode.
    EXPECT_EQ(mServices.mCameraMode, 16);
}

TEST_F(RollableTest, TheGyroscopesModeTravelsInItsChildrenStream) {
    cTestBall gyroscope(&mWorld.Scene(), cRollable::GYROSCOPE_ITEM);
    gyroscope.mRollable->SetItemDefinition(gyroscope.mItem.get());
    uint8_t buffer[8] = {};
    cAIMemoryStream writing(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(gyroscope.mRollable->SerializeChildren(writing, cursor, 0));
    EXPECT_EQ(cursor, 1u);
    // The mode is ended between writing and reading, so the gyroscope found afterwards can only
    // have come from the stream.
    gyroscope.mRollable->EndGyroscope();
    // The cursor still holds the number of bytes written, which limits the reader to that one
    // byte. It must be used here before it is reset to 0.
    cAIMemoryStream reading(buffer, cursor, true);
    cursor = 0;
    ASSERT_TRUE(gyroscope.mRollable->SerializeChildren(reading, cursor, 0));
    EXPECT_TRUE(gyroscope.mRollable->IsGyroscope());
    // Any other ball writes nothing.
    cAIMemoryStream plain(buffer, sizeof(buffer), false);
    cursor = 0;
    EXPECT_TRUE(Ball().SerializeChildren(plain, cursor, 0));
    EXPECT_EQ(cursor, 0u);
}

TEST_F(RollableTest, TheLightMeshShowsOnlyWhileTheLightIsOn) {
    // A mesh's position is its bit in mHiddenMeshes: the ball is bit 0x1 and the light, at index
    // 1, is bit 0x2.
    tModelMesh meshes[2];
    meshes[0].mNameHash = HashName("geo_ballShape");
    meshes[1].mNameHash = HashName("geo_ramballlightShape");
    cModel model;
    model.SetMeshes(meshes, 2);
    cTransModel instance(&model);
    mBall->mProp->mModelInstance = &instance;
    Ball().SetLightOn(true);
    Ball().PrepareRender(FRAME, nullptr);
    EXPECT_EQ(instance.mHiddenMeshes & 0x2u, 0u);
    Ball().SetLightOn(false);
    Ball().PrepareRender(FRAME, nullptr);
    EXPECT_NE(instance.mHiddenMeshes & 0x2u, 0u);
    // A model without the mesh only warns.
    model.SetMeshes(meshes, 1);
    Ball().SetLightOn(true);
    Ball().PrepareRender(FRAME, nullptr);
    // With the light's mesh gone from the model, the search must not fall back on another mesh:
    // the ball's own stays visible.
    EXPECT_EQ(instance.mHiddenMeshes & 0x1u, 0u);
    // The instance lives on this test's stack while the ball lives until TearDown, so the pointer
    // is cleared before it dangles.
    mBall->mProp->mModelInstance = nullptr;
}

TEST_F(RollableTest, HardGroundSoundsOnceTheSpeedBeatsTheCountdown) {
    cStringName audio("Ball");
    mBall->mItem->mAudioItemName = &audio;
    mBall->mItem->mAssetFilename = cStringName("hamsterball");
    mBall->mItem->mAudioActionBits = 0x100;
    Ball().ToggleActor(mActor.get());
    mBall->mBody.mVelocity = COORD3(0.0f, 0.0f, 1.0f);  // s = 1 > -1: sounds at once
    Frame();
    ASSERT_EQ(mServices.mSounds.size(), 1u);
    // The event is the item's audio name followed by HitHardSurface, and the bank is the asset's
    // file name with _p added.
    EXPECT_EQ(mServices.mSounds[0], "BallHitHardSurface@hamsterball_p@Player");
    EXPECT_NEAR(mServices.mSoundParameter, 1.0f * 0.02f * 0.1f, 1e-7f);
    EXPECT_EQ(Ball().GetHitSoundCountdown(), 50);
    // Now the countdown must fall below s first: 49 frames at s = 1 stay quiet.
    for (int32_t i = 0; i < 49; ++i) Frame();
    EXPECT_EQ(mServices.mSounds.size(), 1u);
    Frame();
    EXPECT_EQ(mServices.mSounds.size(), 2u);
    // The audio name is a local of this test, so the item must let go of it before it is
    // destroyed.
    mBall->mItem->mAudioItemName = nullptr;
    Ball().ToggleActor(mActor.get());
}

TEST_F(RollableTest, ExpiringWithARiderLetsHimOutEverywhere) {
    Ball().Expire();
    // With nobody inside, expiring sends no broadcast of any type. With a rider it sends exactly
    // one attach event, of kind 2.
    EXPECT_TRUE(mBroadcasts.mTypes.empty());
    Ball().ToggleActor(mActor.get());
    Ball().Expire();
    EXPECT_EQ(mBroadcasts.mAttachKinds, std::vector<int32_t>{2});
}

}  // namespace
