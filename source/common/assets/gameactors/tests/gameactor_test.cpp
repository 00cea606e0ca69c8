// The game actor's physics proxy: where the body mode puts it, and how the switch to several players
// takes it out of the world.
#include "source/common/assets/gameactors/gameactor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/core/config.h"

namespace {

// A proxy without a kit backing that records what it is told.
class cRecordingProxy : public cActorProxyObject {
public:
    cRecordingProxy() : cActorProxyObject(0, 0xFFu, 0) {}
    void SetPosition(const COORD3& position) override {
        mCalls.push_back("position");
        mPosition = position;
    }
    void SetRotation(const QUAT& rotation) override {
        mCalls.push_back("rotation");
        mRotation = rotation;
    }
    // One entry stands for place and turn together, yet both fields are filled as by the separate
    // setters. Tests can thus read mPosition and mRotation whichever way the actor went, and tell
    // the ways apart by mCalls.
    void SetTransform(const MATRIX44& matrix) override {
        mCalls.push_back("transform");
        mPosition = matrix.GetTranslation();
        mRotation = matrix.ToQuat();
    }
    // The two velocity setters leave no entry in mCalls, so a test that compares the whole list
    // sees only moves and filter updates.
    void SetLinearVelocity(const COORD3& velocity) override { mLinear = velocity; }
    void SetAngularVelocity(const COORD3& velocity) override { mAngular = velocity; }
    void UpdateCollisionFilter(bool) override { mCalls.push_back("filter"); }
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    // Both velocities start at one, not zero; otherwise a check that the actor was stilled would
    // pass even if no setter had been called.
    COORD3 mLinear{1.0f, 1.0f, 1.0f};
    COORD3 mAngular{1.0f, 1.0f, 1.0f};
    std::vector<std::string> mCalls;
};

// A rigid body that keeps what it is given.
class cKeptBody : public cPhysicsObject {
public:
    cKeptBody() : cPhysicsObject(0, 0, 0) {}
    void SetPosition(const COORD3& position) override { mPosition = position; }
    void SetRotation(const QUAT& rotation) override { mRotation = rotation; }
    // The getters answer from the same fields the setters fill, so a test can write mPosition
    // directly and the actor reads it as the body's place.
    COORD3 GetPosition() const override { return mPosition; }
    QUAT GetRotation() const override { return mRotation; }
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
};

// Joins a player-kind actor to the recording proxy. The body is left unattached, because a missing
// body is itself a case; tests that need one set mBodyObject themselves.
class GameActorProxy : public ::testing::Test {
protected:
    void SetUp() override {
        mActor.mProxy = &mProxy;
        mActor.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
        mActor.SetHeading(0.5f);
        // This is the offset of shape index 0. It explains the 0.5 in the expected heights below,
        // as in 2.0 - 0.5 = 1.5.
        mProxy.SetShapeOffset(0, 0.5f);
    }
    // Members are destroyed in reverse order of declaration, so mProxy goes before mActor.
    // Clearing the pointer keeps the actor's destruction from reaching a proxy that is already
    // gone.
    void TearDown() override { mActor.mProxy = nullptr; }
    // Must use the same angle as the SetHeading call in SetUp, since tests compare against it.
    QUAT Heading() const { return QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f, false); }

    cHumanActor mActor{nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true};
    cRecordingProxy mProxy;
    cKeptBody mBody;
};

TEST_F(GameActorProxy, ABodyThatLeadsCarriesTheProxyBelowIt) {
    mActor.GetStatusInfo().mEjectState = cHumanStatusInfo::EJECT_FLYING;
    mActor.SyncPhysicsProxy();  // no body: nothing
    EXPECT_TRUE(mProxy.mCalls.empty());
    mActor.mBodyObject = &mBody;
    mBody.mPosition = COORD3(4.0f, 5.0f, 6.0f);
    mBody.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
    mActor.SyncPhysicsProxy();
    // The height is 5.0 - 0.25 - 0.5 = 4.25: the shape's offset from SetUp plus a further 0.25
    // that applies only while the body leads. x and z are copied unchanged.
    EXPECT_EQ(mProxy.mPosition, COORD3(4.0f, 5.0f - 0.25f - 0.5f, 6.0f));
    // The actor's heading is 0.5 and the body's turn 1.0, so this tells which of the two the proxy
    // took.
    EXPECT_FLOAT_EQ(mProxy.mRotation.y, mBody.mRotation.y);
}

TEST_F(GameActorProxy, AnActorThatLeadsPlacesTheBodyAndTheProxyFollows) {
    mActor.GetStatusInfo().mEjectState = cHumanStatusInfo::EJECT_LANDED;
    mActor.mBodyObject = &mBody;
    mActor.SyncPhysicsProxy();
    // The body started at the origin, so a match shows that the sync wrote the actor's place into
    // it.
    EXPECT_EQ(mBody.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mBody.mRotation.y, Heading().y);
    // The shape's offset is not taken off in this mode: y stays 2.0, where the mode without a body
    // gives 1.5.
    EXPECT_EQ(mProxy.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(mProxy.mCalls, (std::vector<std::string>{"position", "rotation"}));
}

TEST_F(GameActorProxy, OtherwiseTheProxyStandsOnTheGroundUnderTheActor) {
    mActor.SyncPhysicsProxy();
    EXPECT_EQ(mProxy.mPosition, COORD3(1.0f, 1.5f, 3.0f));  // down by the shape's offset
    EXPECT_FLOAT_EQ(mProxy.mRotation.y, Heading().y);
    EXPECT_EQ(mProxy.mCalls, (std::vector<std::string>{"position", "rotation"}));

    // Crawling: place and turn in one step.
    mProxy.SetShapeOffset(cGameActor::PROXY_STATE_CRAWL, 0.1f);
    // The shape index picks both the offset and the way of moving. With the crawl shape the height
    // is 2.0 - 0.1 = 1.9, and it arrives through SetTransform alone.
    mProxy.mShapeIndex = cGameActor::PROXY_STATE_CRAWL;
    mProxy.mCalls.clear();
    mActor.SyncPhysicsProxy();
    EXPECT_EQ(mProxy.mCalls, (std::vector<std::string>{"transform"}));
    EXPECT_NEAR(mProxy.mPosition.y, 1.9f, 1e-5f);

    // With this index the sync must leave the proxy where it is, without even a position call.
    mProxy.mShapeIndex = cGameActor::PROXY_STATE_UNSYNCED;
    mProxy.mCalls.clear();
    mActor.SyncPhysicsProxy();
    EXPECT_TRUE(mProxy.mCalls.empty());
}

TEST_F(GameActorProxy, TheMultiplayerSwitchStillsTheProxyAndItCollidesWithNothing) {
    mActor.BeginMultiplayerSwitch();
    EXPECT_TRUE(mActor.mMultiplayerSwitch);
    EXPECT_EQ(mProxy.mLinear, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mProxy.mAngular, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mProxy.mMask, 0u);
    // The filter update is the only recorded call, so the switch neither moves nor turns the
    // proxy.
    EXPECT_EQ(mProxy.mCalls, (std::vector<std::string>{"filter"}));
    cGameActor bare(nullptr);
    bare.BeginMultiplayerSwitch();  // no proxy: only the mark
    EXPECT_TRUE(bare.mMultiplayerSwitch);
}

// An actor that records which layer poses it was asked to reset.
class cLayerResetActor : public cGameActor {
public:
    cLayerResetActor() : cGameActor(nullptr) {}
    // Neither override calls the base class, so a reset is only noted and no pose changes.
    void ResetLayer2Pose() override { mCalls.push_back("layer2"); }
    void ResetLayer1Pose(bool requestOnly) override { mCalls.push_back(requestOnly ? "layer1 request" : "layer1"); }
    std::vector<std::string> mCalls;
};

// Requests set the desired state and keep the current one; forcing drops the current state too, and
// only on the main controller resets the face and hand layers. Other indices change nothing.
TEST(GameActorAnimState, RequestsAndForcesReachOnlyControllersZeroToThree) {
    struct tCase {
        int32_t mController;
        bool mForce;
        std::vector<std::string> mLayerCalls;
    };
    // Index 3 is the main controller. Its forced row expects layer 1 before layer 2, and the order
    // counts because whole lists are compared. The indices -1 and 4 lie just outside the range on
    // either side.
    const tCase cases[] = {
        {3, false, {}},  {3, true, {"layer1", "layer2"}},
        {0, true, {}},   {1, true, {}},
        {2, false, {}},  {4, true, {}},
        {-1, false, {}}, {4, false, {}},
        {-1, true, {}},
    };
    constexpr int32_t STATE = 871;  // "Walk"
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "controller " << c.mController << (c.mForce ? " forced" : " requested"));
        cLayerResetActor actor;
        // 62 differs from both STATE and ANIMSTATE_MAX, so a current state that was kept, replaced
        // or dropped can be told apart.
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) actor.GetAnimController(i)->mCurrentState = 62;
        if (c.mForce)
            actor.ForceAnimState(STATE, c.mController);
        else
            actor.RequestAnimState(STATE, c.mController);
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
            const cAnimStateController* controller = actor.GetAnimController(i);
            // For the indices -1 and 4 this is never true, so every controller must still have no
            // desired state and 62 as its current one.
            const bool asked = i == c.mController;
            EXPECT_EQ(controller->mDesiredState, asked ? STATE : ANIMSTATE_MAX) << i;
            EXPECT_EQ(controller->mCurrentState, asked && c.mForce ? ANIMSTATE_MAX : 62) << i;
        }
        EXPECT_EQ(actor.mCalls, c.mLayerCalls);
    }
}

// A player slot's reset leaves its controllers in no state and asks the main one for the casual idle.
TEST(GameActorAnimState, APlayerResetAsksTheMainControllerForTheCasualIdle) {
    cPlayerActor player(nullptr, 0, 0);
    // One controller gets a stale current state and another a stale desired state, so the reset
    // has to clear both kinds.
    player.GetAnimController(0)->mCurrentState = 871;
    player.GetAnimController(3)->mDesiredState = 871;
    player.ResetForPlayer(2);
    EXPECT_EQ(player.mIndex, 2);
    for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
        EXPECT_EQ(player.GetAnimController(i)->mCurrentState, ANIMSTATE_MAX) << i;
        EXPECT_EQ(player.GetAnimController(i)->mDesiredState,
                  i == cGameActor::MAIN_ANIM_CONTROLLER ? cPlayerActor::CASUAL_IDLE_STATE : ANIMSTATE_MAX)
            << i;
    }
}

TEST(ActorGoals, TheDebugGoalReadOutShowsOnlyWhenSwitchedOn) {
    cPlayerComponents goals(nullptr);
    goals.mRequestedGoal = 16;
    float y = 0.5f;
    // y is passed by reference and moved down by the lines drawn. With the setting off it must
    // come back unchanged.
    goals.DrawGoalDebug(0.2f, y, 0.1f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    gConfig.player_render_goal_info = 1;
    goals.DrawGoalDebug(0.2f, y, 0.1f);
    gConfig.player_render_goal_info = 0;
    // Three lines of 0.1 below 0.5 give 0.8.
    EXPECT_FLOAT_EQ(y, 0.8f);  // a line for the heading, two after the name
}

}  // namespace
