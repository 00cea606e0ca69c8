// Trigger volumes: containment, distance ranking, the repeat and co-operative rules, and the actions
// that reach the game around them.
#include "source/common/ai/environmentmanager/triggervolumeprop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "platform/graphics/graphics.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/tests/testball.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Stands in for the game around a volume. The plain fields are answers a test sets beforehand, and
// the vectors and counters record what the volume asked for. One instance serves a whole test, so
// tests that loop over cases clear the records they compare.
class cRecordingVolumeServices : public cTriggerVolumeServices {
public:
    // A copy of the parts of an event that tests compare, since Broadcast receives the event only
    // by reference. mAction stays -1 for events that carry no action.
    struct tEvent {
        int32_t mType;
        int32_t mRoutingMode;
        int32_t mAction;
    };
    // Equal previous and current positions describe an actor standing still. Different ones
    // describe the path walked this frame, which the volume tests as a whole.
    void GetActorMotion(const cGameActor*, COORD3& outPrevious, COORD3& outCurrent) override {
        outPrevious = mPrevious;
        outCurrent = mCurrent;
    }
    float GetActorHeight(const cGameActor*) override { return mHeight; }
    bool IsActorLocal(const cGameActor*) override { return mLocal; }
    bool IsPlayer(const cGameActor*) override { return true; }
    bool IsInAnimStateSet74(const cGameActor*) override { return mInAnimSet74; }
    cRollable* GetRiddenRollable(const cGameActor*) override { return mBall; }
    void TeleportActor(cGameActor*, const COORD3& point) override {
        mLog.push_back("teleport");
        mPoint = point;
    }
    void PlayActorAnimation(cGameActor*, int32_t state, const COORD3&, float heading) override {
        mLog.push_back("anim " + std::to_string(state));
        mHeading = heading;
    }
    bool ArePlayersWithinRange(const COORD3&, float range) override {
        // The range is kept before the answer is given, so a test can check which range was asked
        // for even when the players are apart.
        mRanges.push_back(range);
        return mTogether;
    }
    void NotifyPlayersApart(cGameActor*) override { ++mApartNotices; }
    void Broadcast(cTriggerVolumeProp&, cBroadcastEvent& event) override {
        int32_t action = -1;
        // The type id has to be checked before the cast, because only this event type has
        // mDefaultTriggerAction.
        if (event.mBroadcastType == cTriggerVolumeActionBroadcastEvent::TYPE)
            action = static_cast<cTriggerVolumeActionBroadcastEvent&>(event).mDefaultTriggerAction;
        mEvents.push_back({event.mBroadcastType, event.mRoutingMode, action});
    }
    bool IsAnotherPlayerSaving() override { return mSaving; }
    void SendSaveNegotiation(cTriggerVolumeProp&, int32_t) override { mLog.push_back("save"); }
    void SendLevelNegotiation(cTriggerVolumeProp&, int32_t, int32_t level, const char* spawnPoint) override {
        // A null spawn point is logged as "-", because building a std::string from a null pointer
        // is undefined.
        mLog.push_back("level " + std::to_string(level) + " " + (spawnPoint != nullptr ? spawnPoint : "-"));
    }
    bool IsCoopClientWaitingForPeers() override { return mWaiting; }
    void PostAudioEvent(const char* name, const char* bank, const COORD3&) override {
        mLog.push_back(std::string("audio ") + name + " " + bank);
    }
    void PostPawnshopDialogue(const char* message) override { mLog.push_back(message); }
    bool IsKnownItem(const char* name) override { return mKnownItem == name; }
    void CreateItemForActor(cTriggerVolumeProp&, cGameActor*, const char* name) override {
        mLog.push_back(std::string("item ") + name);
    }
    void CreateRandomizedZombie(const COORD3& position, uint32_t flags) override {
        mLog.push_back("zombie " + std::to_string(flags));
        mPoint = position;
    }
    void RequestSpawnProp(const char* name, int32_t kind, const COORD3& position) override {
        mLog.push_back(std::string("prop ") + name + " " + std::to_string(kind));
        mPoint = position;
    }
    void SpawnNPC(const char* name, const COORD3& position, float, int32_t kind, const char* weapon) override {
        mLog.push_back(std::string("npc ") + name + " " + std::to_string(kind) + " " + (weapon ? weapon : "-"));
        mPoint = position;
    }
    bool NPCExists(const char* name) override { return mExistingNPC == name; }
    int32_t GetNPCCount() override { return mNPCCount; }
    void DestroyNPC(const char* name) override { mLog.push_back(std::string("destroy ") + name); }
    // Finds every name at the same place, so a spawn that went through this lookup can be
    // recognised by the position (1, 2, 3).
    bool FindSpawnPoint(const char*, COORD3& position, float& heading) override {
        position = COORD3(1.0f, 2.0f, 3.0f);
        heading = 0.5f;
        return true;
    }
    // Answers mOther whatever name is asked for. The name shows up only in the log, so a test has
    // to check it there.
    cTriggerVolumeProp* FindTriggerVolume(cTriggerVolumeProp&, const char* name) override {
        mLog.push_back(std::string("find ") + name);
        return mOther;
    }
    // Returns null unless the test sets mCreated, so the kind asked for can be tested without a
    // zombie.
    cZombieInfo* CreateZombie(cTriggerVolumeProp&, int32_t kind, const COORD3&, float) override {
        mZombieKinds.push_back(kind);
        return mCreated;
    }
    void HoldZombie(cZombieInfo* zombie, const COORD3&, float, int32_t) override { mHeld.push_back(zombie); }
    void ReleaseZombie(cZombieInfo* zombie) override { mReleased.push_back(zombie); }
    void AddAttractor(const cTriggerVolumeProp&, float radiusSq) override { mAttractorRadiusSq = radiusSq; }
    void RemoveAttractor(const cTriggerVolumeProp&) override { ++mAttractorsRemoved; }

    COORD3 mPrevious{0.0f, 0.0f, 0.0f};
    COORD3 mCurrent{0.0f, 0.0f, 0.0f};
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    float mHeight = 2.0f;
    float mHeading = 0.0f;
    bool mLocal = true;
    bool mInAnimSet74 = false;
    bool mTogether = true;
    bool mSaving = false;
    bool mWaiting = false;
    cRollable* mBall = nullptr;
    cTriggerVolumeProp* mOther = nullptr;
    std::string mKnownItem;
    std::string mExistingNPC;
    int32_t mNPCCount = 0;
    int32_t mApartNotices = 0;
    int32_t mAttractorsRemoved = 0;
    // Negative until a volume registers, a value no squared radius can have.
    float mAttractorRadiusSq = -1.0f;
    std::vector<float> mRanges;
    std::vector<tEvent> mEvents;
    std::vector<std::string> mLog;
    std::vector<int32_t> mZombieKinds;
    cZombieInfo* mCreated = nullptr;
    std::vector<cZombieInfo*> mHeld;
    std::vector<cZombieInfo*> mReleased;
};

class TriggerVolumePropTest : public ::testing::Test {
protected:
    // The services are installed through one shared pointer, and mServices dies with the fixture,
    // so TearDown has to take it out again. Volumes local to a test body are destroyed before
    // TearDown and can still reach the services from their destructors.
    void SetUp() override { SetTriggerVolumeServices(&mServices); }
    void TearDown() override {
        SetTriggerVolumeServices(nullptr);
        // The debug mesh is shared by all volumes and outlives each of them, so it is released
        // here rather than by a volume.
        cTriggerVolumeProp::ReleaseDebugMesh();
    }

    // A placed, active volume of the definition, at the origin unless moved.
    void Place(cTriggerVolumeProp& volume, cTriggerVolume& definition, const char* name = "volume") {
        definition.mName.Set(name);
        volume.mDefinition = &definition;
        volume.mName.Set(name);
        volume.mScene = &mScene;
        volume.mActive = true;
        // Init comes last because it reads what was set above. An attractor volume, for example,
        // registers itself here with the radius of its definition.
        volume.Init();
    }
    // Lays a 4 by 4 square on the ground with its corners in order around the edge. The volume
    // splits it into two triangles along the diagonal from corner 0 to corner 2, where x equals z.
    // The sign of the height decides whether the band lies above or below the corners.
    void MakeQuad(cTriggerVolume& definition, float height) {
        definition.mLineSegment = true;
        definition.mVertices[0] = COORD3(0.0f, 0.0f, 0.0f);
        definition.mVertices[1] = COORD3(4.0f, 0.0f, 0.0f);
        definition.mVertices[2] = COORD3(4.0f, 0.0f, 4.0f);
        definition.mVertices[3] = COORD3(0.0f, 0.0f, 4.0f);
        definition.mHeight = height;
    }
    bool Run(cTriggerVolumeProp& volume) { return volume.ExecuteAction(&mScene, &mActor); }
    // Counts one type only, since a single action may broadcast an action event as well as an
    // entered event.
    int32_t CountEvents(int32_t type) const {
        int32_t count = 0;
        for (const auto& event : mServices.mEvents) count += event.mType == type ? 1 : 0;
        return count;
    }

    cRecordingVolumeServices mServices;
    cScene mScene;
    // The actor needs no scene here: the volume asks the services for its motion, height and
    // state.
    cGameActor mActor{nullptr};
};

TEST_F(TriggerVolumePropTest, CircleContainsPointsStrictlyWithinTheHorizontalRadius) {
    cTriggerVolume definition;
    definition.mRadius = 2.0f;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    // The first point is 1 away on both axes, about 1.41 from the centre and so within the radius
    // of 2, although it is 95 units higher.
    volume.mPosition = COORD3(10.0f, 5.0f, 10.0f);
    EXPECT_TRUE(volume.ContainsPoint(COORD3(11.0f, 100.0f, 11.0f)));  // height plays no part
    EXPECT_FALSE(volume.ContainsPoint(COORD3(12.0f, 5.0f, 10.0f)));   // on the rim is outside
    EXPECT_FALSE(volume.ContainsPoint(COORD3(12.5f, 5.0f, 10.0f)));
}

TEST_F(TriggerVolumePropTest, QuadContainsTheBandAboveOrBelowItsCornersButNotTheDiagonal) {
    struct tCase {
        float mHeight;
        COORD3 mPoint;
        bool mInside;
    };
    const tCase cases[] = {
        {2.0f, COORD3(3.0f, 1.0f, 1.0f), true},    // first triangle, inside the band above
        {2.0f, COORD3(1.0f, 1.0f, 3.0f), true},    // second triangle
        {2.0f, COORD3(3.0f, 2.5f, 1.0f), false},   // above the band
        {2.0f, COORD3(3.0f, -0.5f, 1.0f), false},  // below the corners
        {2.0f, COORD3(2.0f, 1.0f, 2.0f), false},   // on the shared diagonal
        {2.0f, COORD3(5.0f, 1.0f, 1.0f), false},   // beside the quad
        {-2.0f, COORD3(3.0f, -1.0f, 1.0f), true},  // a negative height tests the band below
        {-2.0f, COORD3(3.0f, 1.0f, 1.0f), false}, {-2.0f, COORD3(3.0f, -2.5f, 1.0f), false},
    };
    // Each case gets a fresh definition and volume, so the sign of one height cannot carry over
    // into the next case.
    for (const tCase& c : cases) {
        cTriggerVolume definition;
        MakeQuad(definition, c.mHeight);
        cTriggerVolumeProp volume;
        Place(volume, definition);
        EXPECT_EQ(volume.ContainsPoint(c.mPoint), c.mInside)
            << c.mHeight << " at " << c.mPoint.x << "," << c.mPoint.y << "," << c.mPoint.z;
    }
}

TEST_F(TriggerVolumePropTest, ActorWhoseMotionCrossesACircleThisFrameIsInside) {
    cTriggerVolume definition;
    definition.mRadius = 1.0f;
    definition.mActionType = 2;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    volume.mPosition = COORD3(0.0f, 1.0f, 0.0f);  // at half the actor's height
    // Both ends of this step are about 5 units away, well outside the radius of 1, yet the path
    // passes the centre at 0.5. Testing only the current position would let a fast actor jump over
    // a small volume.
    mServices.mPrevious = COORD3(-5.0f, 0.0f, 0.5f);
    mServices.mCurrent = COORD3(5.0f, 0.0f, 0.5f);
    EXPECT_NEAR(volume.GetActorDistance(&mActor), 0.5f, 1e-5f);
    // The same step shifted to z = 3 never comes closer than 3, so it stays outside.
    mServices.mPrevious = COORD3(-5.0f, 0.0f, 3.0f);
    mServices.mCurrent = COORD3(5.0f, 0.0f, 3.0f);
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::OUTSIDE);
    // The actor now stands at the centre, where an active volume would contain it, so being
    // inactive is the only thing that rules it out.
    volume.mActive = false;
    mServices.mPrevious = mServices.mCurrent = COORD3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::OUTSIDE);
}

TEST_F(TriggerVolumePropTest, BallVolumesReachFurtherAndAnswerTheBallDistance) {
    cTriggerVolume definition;
    definition.mRadius = 1.0f;
    definition.mActionType = cTriggerVolumeProp::ACTION_BALL;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    testsupport::cTestBall ball;
    // The volume and the ball are both at height 7 while the rider is reported at 0. The height
    // must come from the ball's prop, or the rider would be too far below.
    ball.SetPosition(COORD3(0.0f, 7.0f, 0.0f));
    mServices.mBall = ball.mRollable.get();
    volume.mPosition = COORD3(0.0f, 7.0f, 0.0f);
    // The rider's feet are far below; the ball's height is what counts, and 2.3 is within 1 + 1.4.
    mServices.mPrevious = mServices.mCurrent = COORD3(2.3f, 0.0f, 0.0f);
    // The answer is a fixed value rather than the measured 2.3, so ball volumes do not rank by how
    // near the rider is.
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::BALL_DISTANCE);
    // 2.5 is past the widened reach of 2.4, so the actor is outside again.
    mServices.mPrevious = mServices.mCurrent = COORD3(2.5f, 0.0f, 0.0f);
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::OUTSIDE);
}

TEST_F(TriggerVolumePropTest, QuadDistanceIsHorizontalFromTheCentre) {
    cTriggerVolume definition;
    MakeQuad(definition, 2.0f);
    cTriggerVolumeProp volume;
    Place(volume, definition);
    // The centre of the square is (2, 2) and the actor stands at (3, 1), so the distance is the
    // square root of 1 + 1. The quad first has to contain the actor: the two later positions, one
    // above the band and one beside the square, have no distance at all.
    mServices.mPrevious = mServices.mCurrent = COORD3(3.0f, 0.0f, 1.0f);
    EXPECT_NEAR(volume.GetActorDistance(&mActor), std::sqrt(2.0f), 1e-5f);
    mServices.mPrevious = mServices.mCurrent = COORD3(3.0f, 10.0f, 1.0f);
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::OUTSIDE);
    mServices.mPrevious = mServices.mCurrent = COORD3(6.0f, 0.0f, 1.0f);
    EXPECT_EQ(volume.GetActorDistance(&mActor), cTriggerVolumeProp::OUTSIDE);
}

TEST_F(TriggerVolumePropTest, OnceVolumesAndNetActionsNeverRepeatOthersDo) {
    struct tCase {
        int32_t mType;
        bool mButton;
        bool mRepeatAllowed;
        bool mSecondRuns;
    };
    // The net action is refused even with both flags set. A mission trigger repeats when either
    // flag is set and not when both are clear. Type 2 needs neither.
    const tCase cases[] = {
        {cTriggerVolumeProp::ACTION_ONCE, false, false, false},
        {cTriggerVolumeProp::ACTION_NET_ACTION, true, true, false},
        {cTriggerVolumeProp::ACTION_MISSION_TRIGGER, false, false, false},
        {cTriggerVolumeProp::ACTION_MISSION_TRIGGER, true, false, true},
        {cTriggerVolumeProp::ACTION_MISSION_TRIGGER, false, true, true},
        {2, false, false, true},
    };
    for (const tCase& c : cases) {
        cTriggerVolume definition;
        definition.mActionType = c.mType;
        definition.mInteractButton = c.mButton;
        cTriggerVolumeProp volume;
        Place(volume, definition);
        // Permission to repeat belongs to the placed volume and not to its definition, so it is
        // set on the volume itself.
        volume.mRepeatAllowed = c.mRepeatAllowed;
        EXPECT_TRUE(Run(volume)) << c.mType;
        // The refusal of the second run rests on this field: the volume compares the action it is
        // about to run with the last one it ran.
        EXPECT_EQ(volume.mLastAction, c.mType);
        EXPECT_EQ(Run(volume), c.mSecondRuns) << c.mType;
    }
}

TEST_F(TriggerVolumePropTest, RefusedCooperativeVolumeWaitsTenSecondsUnlessItIsAButton) {
    for (bool button : {false, true}) {
        cTriggerVolume definition;
        definition.mActionType = cTriggerVolumeProp::ACTION_ONCE;
        definition.mCooperative = true;
        definition.mInteractButton = button;
        cTriggerVolumeProp volume;
        Place(volume, definition);
        // The services are shared by both passes, so the counter starts again for the second one.
        mServices.mApartNotices = 0;
        mServices.mTogether = false;
        EXPECT_FALSE(Run(volume));
        EXPECT_EQ(mServices.mRanges.back(), cTriggerVolumeProp::TOGETHER_RANGE);
        EXPECT_EQ(mServices.mApartNotices, 1);
        // A refused run is recorded as the last action too. That is why the volume still refuses
        // once the players are together.
        EXPECT_EQ(volume.mLastAction, cTriggerVolumeProp::ACTION_ONCE);
        // Only a walk-in volume starts the delay. A button volume gets none, so nothing will reset
        // its last action later on.
        EXPECT_EQ(volume.mRetriggerDelay, button ? 0.0f : cTriggerVolumeProp::RETRIGGER_DELAY);
        // Now together, the action is the last one: a once volume cannot run until the delay resets it.
        mServices.mTogether = true;
        EXPECT_FALSE(Run(volume));
        // 9 seconds leave the delay running. The further 1.5 bring the total to 10.5, past the
        // ten-second delay, which sets the last action back to 0 and lets the walk-in volume run.
        volume.Update(9.0f);
        EXPECT_FALSE(Run(volume));
        volume.Update(1.5f);
        EXPECT_EQ(volume.mLastAction, button ? cTriggerVolumeProp::ACTION_ONCE : 0);
        EXPECT_EQ(Run(volume), !button) << button;
    }
}

TEST_F(TriggerVolumePropTest, NothingRunsForARemoteActorAnInactiveVolumeOrABusyActor) {
    cTriggerVolume definition;
    definition.mActionType = 2;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    // Each condition is put back before the next is tried, so these refusals have one cause
    // apiece: first the remote actor, then the animation state, then the inactive volume.
    mServices.mLocal = false;
    EXPECT_FALSE(Run(volume));
    mServices.mLocal = true;
    mServices.mInAnimSet74 = true;
    EXPECT_FALSE(Run(volume));
    mServices.mInAnimSet74 = false;
    volume.mActive = false;
    EXPECT_FALSE(Run(volume));
    EXPECT_FALSE(volume.ExecuteAction(nullptr, &mActor));
    EXPECT_TRUE(mServices.mEvents.empty());
    // No action belongs to this type. The run is refused and, unlike a cooperative refusal, leaves
    // the last action at 0.
    definition.mActionType = 55;
    volume.mActive = true;
    EXPECT_FALSE(Run(volume));
    EXPECT_EQ(volume.mLastAction, 0);
}

TEST_F(TriggerVolumePropTest, AnActorLeavingLetsTheLastActionRunAgainAndEndsTheDelayOutsideTheRadius) {
    struct tCase {
        int32_t type;
        bool local;
        COORD3 at;  // the actor, against a circle of radius 4 at the origin
        int32_t lastAction;
        // Leaving has two separate effects. The last action is cleared for a local actor even
        // inside the radius, but the delay is ended only outside it. At x = 1 the delay of 5
        // stays, and at x = 6 it drops to 0. Remote actors and mission triggers change neither.
        float delay;
    } cases[] = {
        {2, true, {1.0f, 0.0f, 0.0f}, 0, 5.0f},                                          // inside: the delay runs on
        {2, true, {6.0f, 0.0f, 0.0f}, 0, 0.0f},                                          // outside the radius
        {2, false, {6.0f, 0.0f, 0.0f}, 2, 5.0f},                                         // a remote actor
        {cTriggerVolumeProp::ACTION_MISSION_TRIGGER, true, {6.0f, 0.0f, 0.0f}, 23, 5.0f},  // a mission trigger
    };
    for (const tCase& c : cases) {
        cTriggerVolume definition;
        definition.mActionType = c.type;
        definition.mRadius = 4.0f;
        cTriggerVolumeProp volume;
        Place(volume, definition);
        // Puts the volume in the state it would have after a run that also started a delay,
        // without running anything.
        volume.mLastAction = c.type;
        volume.mRetriggerDelay = 5.0f;
        mServices.mPrevious = mServices.mCurrent = c.at;
        mServices.mLocal = c.local;
        volume.OnActorLeft(&mScene, &mActor);
        EXPECT_EQ(volume.mLastAction, c.lastAction) << c.type << " " << c.local << " " << c.at.x;
        EXPECT_EQ(volume.mRetriggerDelay, c.delay) << c.type << " " << c.local << " " << c.at.x;
    }
    mServices.mLocal = true;
    cTriggerVolume definition;
    definition.mActionType = 2;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    volume.mLastAction = 2;
    // With a scene and a local actor this call would clear the last action of a type 2 volume. If
    // either pointer is null it does nothing, so the value of 2 must survive both calls.
    volume.OnActorLeft(nullptr, &mActor);
    volume.OnActorLeft(&mScene, nullptr);
    EXPECT_EQ(volume.mLastAction, 2);
}

TEST_F(TriggerVolumePropTest, TeleportMovesTheActorThenSendsTheEnteredEvent) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_TELEPORT;
    definition.mActionPoint = COORD3(7.0f, 8.0f, 9.0f);
    cTriggerVolumeProp volume;
    Place(volume, definition);
    EXPECT_TRUE(Run(volume));
    EXPECT_EQ(mServices.mLog, std::vector<std::string>{"teleport"});
    // The destination comes from the definition's action point and not from the volume's own
    // position, which is still the origin.
    EXPECT_EQ(mServices.mPoint, definition.mActionPoint);
    EXPECT_EQ(CountEvents(cTriggerVolumeEnteredBroadcastEvent::TYPE), 1);
}

TEST_F(TriggerVolumePropTest, LevelChangeAsksOnceAndTheAcceptanceNegotiatesOnce) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_LEVEL_CHANGE;
    definition.mLevelSpawnPoint.Set("north_gate");
    definition.mRadius = 6.0f;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    // Running the volume only broadcasts a request. The negotiation waits for OnActionAccepted, so
    // nothing is in the log yet and the single event is the question itself.
    EXPECT_TRUE(Run(volume));
    ASSERT_EQ(mServices.mEvents.size(), 1u);
    EXPECT_EQ(mServices.mEvents[0].mType, cTriggerVolumeActionBroadcastEvent::TYPE);
    EXPECT_EQ(mServices.mEvents[0].mAction, cTriggerVolumeProp::ACTION_LEVEL_CHANGE);
    EXPECT_EQ(mServices.mRanges.back(), 6.0f);  // a walk-in volume gathers the players in its radius

    EXPECT_TRUE(volume.OnActionAccepted(&mScene, &mActor, cTriggerVolumeProp::ACCEPT_LEVEL_CHANGE));
    // The second acceptance is refused, so two answers to the same request cannot start two level
    // changes. The log and the count of entered events below both stay at one entry.
    EXPECT_FALSE(volume.OnActionAccepted(&mScene, &mActor, cTriggerVolumeProp::ACCEPT_LEVEL_CHANGE));
    EXPECT_EQ(mServices.mLog, std::vector<std::string>{"level 0 north_gate"});
    EXPECT_EQ(CountEvents(cTriggerVolumeEnteredBroadcastEvent::TYPE), 1);
    // Once accepted, the volume asks no more.
    EXPECT_FALSE(Run(volume));
}

TEST_F(TriggerVolumePropTest, LevelChangeWithPlayersApartIsRefused) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_LEVEL_CHANGE;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    // The test sets no cooperative flag: a level change checks that the players are together by
    // itself. When they are apart it asks nothing, notifies them and starts the retrigger delay.
    mServices.mTogether = false;
    EXPECT_FALSE(Run(volume));
    EXPECT_TRUE(mServices.mEvents.empty());
    EXPECT_EQ(mServices.mApartNotices, 1);
    EXPECT_EQ(volume.mRetriggerDelay, cTriggerVolumeProp::RETRIGGER_DELAY);
}

TEST_F(TriggerVolumePropTest, SaveIsRefusedWhileAnotherPlayerSavesButStillRecorded) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_SAVE_GAME;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    mServices.mSaving = true;
    // The run counts as done although no negotiation was sent. Since the action is recorded, the
    // second run also shows that a save volume may repeat its last action.
    EXPECT_TRUE(Run(volume));
    EXPECT_TRUE(mServices.mLog.empty());
    EXPECT_EQ(volume.mLastAction, cTriggerVolumeProp::ACTION_SAVE_GAME);
    mServices.mSaving = false;
    EXPECT_TRUE(Run(volume));
    EXPECT_EQ(mServices.mLog, std::vector<std::string>{"save"});
}

TEST_F(TriggerVolumePropTest, SpawnByNameTriesEachFormInOrder) {
    struct tCase {
        const char* mName;
        const char* mKnownItem;
        const char* mExpected;
        COORD3 mPoint;
    };
    // Distances from the actor, taken off x and added to y. With the actor at (10, 0, 0), z gives
    // about (6.95, 3.05) and w, half of it, about (8.48, 1.52).
    const float z = 3.048037f, w = 1.5240185f;
    // The order of the forms matters because the names overlap. The katana is handed over whole as
    // an item when the full name is known, and becomes a prop called "Katana" only when it is not.
    // "Spawn a Zombie" also begins like the NPC form, so the zombie has to be tried first.
    const tCase cases[] = {
        {"Spawn Weapon Katana", "Spawn Weapon Katana", "item Spawn Weapon Katana", COORD3()},
        {"Spawn a Zombie", "", "zombie 64", COORD3(10.0f - z, z, 0.0f)},
        {"Spawn Weapon Katana", "", "prop Katana 2", COORD3(10.0f - w, w, 0.0f)},
        {"Spawn Gus", "", "npc Gus 14 -", COORD3(10.0f - z, z, 0.0f)},
        {"Pick Up Bat", "", "item Bat", COORD3()},
        {"Destroy Gus", "", "destroy Gus", COORD3()},
        {"Destroy Nobody", "", "", COORD3()},
        {"Whatever", "", "", COORD3()},
    };
    // Only Gus exists, so "Destroy Gus" reaches the services while "Destroy Nobody" logs nothing.
    mServices.mExistingNPC = "Gus";
    mServices.mCurrent = COORD3(10.0f, 0.0f, 0.0f);
    for (const tCase& c : cases) {
        cTriggerVolume definition;
        definition.mActionType = cTriggerVolumeProp::ACTION_SPAWN_BY_NAME;
        cTriggerVolumeProp volume;
        Place(volume, definition, c.mName);
        mServices.mKnownItem = c.mKnownItem;
        mServices.mLog.clear();
        // Forms that spawn nothing at a point leave this untouched, so without the reset they
        // would be compared with the point of an earlier case.
        mServices.mPoint = COORD3();
        // The run succeeds even for a name that fits no form, so a return of true does not mean
        // that something was spawned.
        EXPECT_TRUE(Run(volume)) << c.mName;
        // The guard is needed because reading the first entry of an empty vector is undefined.
        EXPECT_EQ(mServices.mLog.empty() ? std::string() : mServices.mLog[0], c.mExpected) << c.mName;
        EXPECT_NEAR(mServices.mPoint.x, c.mPoint.x, 1e-5f) << c.mName;
        EXPECT_NEAR(mServices.mPoint.y, c.mPoint.y, 1e-5f) << c.mName;
    }
}

TEST_F(TriggerVolumePropTest, BallBoostPushesAlongTheMotionAndNotAtRest) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_BALL_BOOST;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    testsupport::cTestBall ball;  // a top speed of 10
    mServices.mBall = ball.mRollable.get();
    // At rest there is no direction to push along, so no impulse is given, but the run still
    // counts as done.
    EXPECT_TRUE(Run(volume));  // at rest: nothing to push along
    EXPECT_TRUE(ball.mBody.mImpulses.empty());
    // The speed is 5 out of 10, so the fraction is 0.5 and the direction (0.6, 0, 0.8). Multiplied
    // by 100, the impulse is 30 along x and 40 along z. SetMotion also refreshes the speed
    // fraction, which setting the body's velocity alone would leave stale.
    ball.SetMotion(COORD3(3.0f, 0.0f, 4.0f));  // half the top speed
    EXPECT_TRUE(Run(volume));
    ASSERT_EQ(ball.mBody.mImpulses.size(), 1u);
    EXPECT_NEAR(ball.mBody.mImpulses[0].x, 0.6f * 0.5f * 100.0f, 1e-3f);
    EXPECT_NEAR(ball.mBody.mImpulses[0].z, 0.8f * 0.5f * 100.0f, 1e-3f);
    // An actor without a ball still runs the action, but nothing is pushed, so the count stays at
    // one.
    mServices.mBall = nullptr;
    EXPECT_TRUE(Run(volume));
    EXPECT_EQ(ball.mBody.mImpulses.size(), 1u);
}

TEST_F(TriggerVolumePropTest, BumperPushesTheBallUpAndSounds) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_BUMPER;
    cTriggerVolumeProp volume;
    Place(volume, definition);
    testsupport::cTestBall ball;
    // The push goes straight up however the ball is rolling: a fraction of 0.2 times 10 gives an
    // impulse of 2 along y.
    ball.SetMotion(COORD3(0.0f, 0.0f, 2.0f));  // a fifth of the top speed
    mServices.mBall = ball.mRollable.get();
    EXPECT_TRUE(Run(volume));
    ASSERT_EQ(ball.mBody.mImpulses.size(), 1u);
    EXPECT_NEAR(ball.mBody.mImpulses[0].y, 0.2f * 10.0f, 1e-5f);
    EXPECT_EQ(mServices.mLog, std::vector<std::string>{"audio BumperHit fx_hamstroball"});
}

TEST_F(TriggerVolumePropTest, NetActionRoutesLocallyOnlyWhileACoopClientWaits) {
    for (bool waiting : {false, true}) {
        cTriggerVolume definition;
        definition.mActionType = cTriggerVolumeProp::ACTION_NET_ACTION;
        // A new volume is needed for each pass, because a net action never runs twice on the same
        // one.
        cTriggerVolumeProp volume;
        Place(volume, definition);
        mServices.mEvents.clear();
        mServices.mWaiting = waiting;
        EXPECT_TRUE(Run(volume));
        ASSERT_EQ(mServices.mEvents.size(), 1u);
        EXPECT_EQ(mServices.mEvents[0].mRoutingMode, waiting ? BROADCAST_LOCAL_ONLY : BROADCAST_NET_ONLY);
    }
}

TEST_F(TriggerVolumePropTest, PawnshopVolumesHandOverToTheirPartner) {
    cTriggerVolume definition, partnerDefinition;
    definition.mActionType = 43;
    cTriggerVolumeProp volume, partner;
    Place(volume, definition);
    Place(partner, partnerDefinition, "PawnshopSouthEnter");
    // Place makes the partner active, so it is switched off here. Otherwise its being active after
    // the run would prove nothing.
    partner.mActive = false;
    mServices.mOther = &partner;
    EXPECT_TRUE(Run(volume));
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"MissionExitPawnshopDialogue", "find PawnshopSouthEnter"}));
    EXPECT_TRUE(partner.IsActive());
    EXPECT_FALSE(volume.IsActive());
}

TEST_F(TriggerVolumePropTest, LooterSpawnsOnceAndAFullNPCListStillDeactivates) {
    struct tCase {
        int32_t mNPCCount;
        const char* mExisting;
        bool mSpawns;
    };
    // The second case has a full list of ten NPCs. The third has room but already holds the
    // looter, so the name is checked apart from the count. In all three the volume runs and
    // switches itself off, so it will not try again later.
    const tCase cases[] = {{0, "", true}, {10, "", false}, {3, "pawnshop_looter_crown", false}};
    for (const tCase& c : cases) {
        cTriggerVolume definition;
        definition.mActionType = 50;
        cTriggerVolumeProp volume;
        Place(volume, definition);
        mServices.mLog.clear();
        mServices.mNPCCount = c.mNPCCount;
        mServices.mExistingNPC = c.mExisting;
        EXPECT_TRUE(Run(volume));
        EXPECT_EQ(mServices.mLog.size(), c.mSpawns ? 1u : 0u);
        if (c.mSpawns) {
            EXPECT_EQ(mServices.mLog[0], "npc pawnshop_looter_crown 14 Crowbar");
            // This is the place FindSpawnPoint answers, so the looter appears at a spawn point
            // rather than at the volume, which is at the origin.
            EXPECT_EQ(mServices.mPoint, COORD3(1.0f, 2.0f, 3.0f));
        }
        EXPECT_FALSE(volume.IsActive());
    }
}

TEST_F(TriggerVolumePropTest, ZombieVolumeTakesTheLastMatchingKind) {
    EXPECT_EQ(cTriggerVolumeProp::GetZombieKind("mercenary_kc"), 26);
    EXPECT_EQ(cTriggerVolumeProp::GetZombieKind("zombie_fat"), 0);
    // The name also contains "zombie_cop", which stands for kind 9 in the test below. The later
    // match wins, giving 31.
    EXPECT_EQ(cTriggerVolumeProp::GetZombieKind("pro_zombie_cop"), 31);
    // No match gives -1, because 0 is a real kind, as "zombie_fat" shows.
    EXPECT_EQ(cTriggerVolumeProp::GetZombieKind("zombie_unknown"), -1);
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_ZOMBIE;
    cTriggerVolumeProp volume;
    Place(volume, definition, "mercenary_kc");
    // The zombie is requested by the update and not by Init, so placing the volume alone would
    // leave the list empty.
    volume.Update(0.1f);
    EXPECT_EQ(mServices.mZombieKinds, std::vector<int32_t>{26});
}

TEST_F(TriggerVolumePropTest, ZombieVolumeHoldsItsZombieUntilTheRecordIsFreedOrReused) {
    // Declared outside the inner scope so that it outlives the volume, whose destructor may still
    // look at the record it held.
    testsupport::cLoneZombie zombie;
    mServices.mCreated = &zombie;
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_ZOMBIE;
    {
        cTriggerVolumeProp volume;
        Place(volume, definition, "zombie_cop");
        // The first update creates the zombie and holds it, and the second only holds it again:
        // two holds, but one kind requested.
        volume.Update(0.1f);
        volume.Update(0.1f);
        EXPECT_EQ(mServices.mHeld, (std::vector<cZombieInfo*>{&zombie, &zombie}));
        // Freed and handed out again: the volume holds nobody and makes no second zombie.
        zombie.MarkFree();
        // The record keeps its address when it is reused, so comparing pointers would not show
        // that this is now another zombie. The volume has to notice the change by other means and
        // let go.
        zombie.TakeInUse(9, 0);
        volume.Update(0.1f);
        EXPECT_EQ(mServices.mHeld.size(), 2u);
        // Losing its zombie does not make the volume ask for another, so the list still has the
        // one request from the first update.
        EXPECT_EQ(mServices.mZombieKinds, (std::vector<int32_t>{9}));
    }
    EXPECT_TRUE(mServices.mReleased.empty()) << "the new zombie is not the volume's to release";
}

TEST_F(TriggerVolumePropTest, AttractorVolumeJoinsTheListAndLeavesItWhenDestroyed) {
    cTriggerVolume definition;
    definition.mActionType = cTriggerVolumeProp::ACTION_ATTRACTOR;
    definition.mRadius = 3.0f;
    {
        cTriggerVolumeProp volume;
        Place(volume, definition);
        // The radius of 3 is passed on squared, and the volume joins the list during Init, before
        // any update.
        EXPECT_EQ(mServices.mAttractorRadiusSq, 9.0f);
    }
    // Leaving the inner scope destroyed the volume, which must take itself off the list, or the
    // list would keep a reference to a volume that is gone.
    EXPECT_EQ(mServices.mAttractorsRemoved, 1);
}

TEST_F(TriggerVolumePropTest, DebugRingIsMadeOnceAndAgainAfterItsRelease) {
    // Starts without a mesh, so that the first Init below has to make one.
    cTriggerVolumeProp::ReleaseDebugMesh();
    rendertesting::cNullRenderObject renderObject;
    ASSERT_TRUE(renderObject.IsCreated());
    cTriggerVolume definition;
    cTriggerVolumeProp first, second;
    // Creating the render object may make buffers of its own, so the calls are counted from here
    // and only the difference is compared.
    const int32_t created = renderObject.Device().CountCalls(graphics::eCall::CreateVertexBuffer);
    Place(first, definition);
    const int32_t buffer = cTriggerVolumeProp::GetDebugMeshBuffer();
    ASSERT_NE(buffer, -1);
    EXPECT_EQ(cTriggerVolumeProp::GetDebugMeshVertexCount(), 760);
    rendertesting::ExpectDebugSphere(buffer, "cTriggerVolumeProp::Init()", 1.0f);
    // The device object is noted while the buffer is valid, because after the release it can no
    // longer be read from there.
    const graphics::tObject object = rendertesting::ReadVertexBuffer(buffer).mObject;
    // The second volume finds the mesh already made and shares it: the same buffer, and still a
    // single creation call.
    Place(second, definition);
    EXPECT_EQ(cTriggerVolumeProp::GetDebugMeshBuffer(), buffer);
    EXPECT_EQ(renderObject.Device().CountCalls(graphics::eCall::CreateVertexBuffer) - created, 1);
    cTriggerVolumeProp::ReleaseDebugMesh();
    // The release clears the index and the vertex count together and also destroys the object on
    // the device, so no later draw can refer to a buffer that is gone.
    EXPECT_EQ(cTriggerVolumeProp::GetDebugMeshBuffer(), -1);
    EXPECT_EQ(cTriggerVolumeProp::GetDebugMeshVertexCount(), 0);
    EXPECT_FALSE(renderObject.Device().IsLive(object));
    EXPECT_FALSE(rendertesting::ReadVertexBuffer(buffer).mValid);
    // An Init after the release makes the mesh again, even for a volume that was set up before.
    first.Init();
    EXPECT_NE(cTriggerVolumeProp::GetDebugMeshBuffer(), -1);
    // The render object is local to this test and is gone by the time TearDown runs, so the new
    // mesh has to be released here while its device still exists.
    cTriggerVolumeProp::ReleaseDebugMesh();
}

}  // namespace
