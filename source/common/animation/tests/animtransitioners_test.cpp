// Transitioners: when a change may start, and where the destination workspace starts.
#include "source/common/animation/animtransitioners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "source/common/animation/animstates.h"
#include "source/common/animation/events/attackevent.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

// Loads one small state graph whose state 10 owns transitioners of several kinds, then asks them
// two things: whether they let the source go, and which time they write into the destination. The
// fixture keeps two workspaces of controller 3, the source on animation 1 and the destination on
// animation 3. A test sets their clocks with At, swaps an animation with Play, fetches a
// transitioner with Named and reads its start through StartOf. The active event, the transition
// flag and the controllers' states live on the actor. The SamplePivot tests load the sample graph
// instead and check its routes and starts.
constexpr uint32_t WINDOW = 0x1000;  // an event at frames 6 to 18 of a 30-frame animation: 0.2 to 0.6
constexpr uint32_t LATE = 0x2000;    // an event that starts at the last frame
constexpr uint32_t COMBO = cEventBasedTransitioner::COMBO_BRANCH_EVENT;

// Two values recur in the expected starts. StartOf first puts the destination at 0.9, so a result
// of 0.9 means the transitioner wrote nothing. Animation 3 opens its window at frame 15 of 30, so
// 0.5 usually means the start came from the destination event. Animation 2 has no events and is
// played wherever an event has to be absent.
class Transitioners : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        // Source animations 1 (with the window, the late event and the combo event) and 2 (looping);
        // destination animation 3 with the foot events and its own window at 0.5 to 0.7.
        ASSERT_TRUE(LoadGraph(
            "cGenericAnimState 10 {\n"
            "  cAnimRef 1 { File = \"4097\"\n"
            "    cAnimEvent 4096 { Time = \"6\" Duration = \"12\" }\n"
            "    cAnimEvent 8192 { Time = \"30\" Duration = \"1\" }\n"
            "    cAnimEvent 54438742 { Time = \"6\" Duration = \"12\" }\n"
            "    cAnimEvent 12288 { Time = \"9\" Duration = \"0\" } }\n"
            "  cAnimRef 2 { Looping = \"true\" }\n"
            "  cAnimRef 3 {\n"
            "    cAnimEvent -1283419033 { Time = \"3\" }\n"
            "    cAnimEvent 1526738780 { Time = \"12\" }\n"
            "    cAnimEvent 4096 { Time = \"15\" Duration = \"6\" }\n"
            "    cAnimEvent 12288 { Time = \"15\" Duration = \"6\" } }\n"
            "  cGenericTransitioner plain { Dest = \"11\" }\n"
            "  cGenericTransitioner genericByEvent { Dest = \"11\" UseDestEvent = \"true\" DestEvent = \"4096\" }\n"
            "  cGenericFootTransitioner foot { Dest = \"11\" Event = \"77\" }\n"
            "  cImmediateTransitioner synced { Dest = \"11\" SyncWithDest = \"true\" UseDestEvent = "
            "\"true\" DestEvent = \"4096\" }\n"
            "  cImmediateTransitioner byEvent { Dest = \"11\" UseDestEvent = \"true\" DestEvent = "
            "\"4096\" }\n"
            "  cImmediateTransitioner unset { Dest = \"11\" DestEvent = \"4096\" }\n"
            "  cBoolTransitioner flag { Dest = \"11\" UseDestEvent = \"true\" DestEvent = \"999\" }\n"
            "  cEventBasedTransitioner inverted { Dest = \"11\" Event = \"4096\" DestinationEvent = "
            "\"4096\" InvertTime = \"true\" }\n"
            "  cEventBasedTransitioner straight { Dest = \"11\" Event = \"4096\" DestinationEvent = "
            "\"4096\" }\n"
            "  cEventBasedTransitioner unsynced { Dest = \"11\" Event = \"4096\" DestinationEvent = "
            "\"4096\" SyncWithDest = \"false\" }\n"
            "  cEventBasedTransitioner instant { Dest = \"11\" Event = \"12288\" DestinationEvent = "
            "\"12288\" }\n"
            "  cEventBasedTransitioner noDestination { Dest = \"11\" Event = \"4096\" "
            "DestinationEvent = \"-1\" }\n"
            "  cEventBasedTransitioner late { Dest = \"11\" Event = \"8192\" }\n"
            "  cEventBasedTransitioner missing { Dest = \"11\" Event = \"999\" }\n"
            "  cEventBasedTransitioner combo { Dest = \"11\" Event = \"54438742\" }\n"
            "  cTallowinTransitioner tallowin { Dest = \"5\" }\n"
            "  cRemoteControlAnimTransitioner remote { Dest = \"11\" }\n"
            "}\ncGenericAnimState 11 {}\n"));
        // Both workspaces belong to controller 3, so they share one current state. A test that
        // needs the two sides in different states takes a workspace of another controller, as the
        // combo test does.
        mSource = &mActor.Workspace(3, 0);
        mDestination = &mActor.Workspace(3, 1);
        // Play looks its reference up under state 10, so the graph must be loaded by now.
        Play(*mSource, 1);
        Play(*mDestination, 3);
    }
    // A one-second layer of the state's animation reference, 30 frames at its rate.
    void Play(cAnimStateWorkspace& workspace, uint32_t ref) {
        // Play may be called again in the middle of a test: the layers are rebuilt from the new
        // request, while a poser already in the slot is reused and only given the clip again.
        const tAnimLayerRequest request{1.0f, FindAnimRefById(mManager->GetStateNode(10), ref)};
        workspace.SetLayerRequests(1, &request);
        workspace.RebuildLayers();
        // The workspace keeps the poser; the clip view lives with the test.
        cAnimationPoser*& poser = workspace.mLayers[0].mPosers[POSE_CHANNEL_ROOT];
        if (poser == nullptr) poser = CreateAnimationPoser(nullptr);
        // With 30 frames over the one-second layer, frame 6 falls at 0.2, frame 15 at 0.5 and
        // frame 30 at 1.0. The expected starts are worked out from these fractions.
        mClip.mNumFrames = 30;
        poser->SetAnimationKeepTime(&mClip);
    }
    // Walks the children of state 10 and picks the transitioner whose hashed name matches. The
    // cast is unchecked, so the template argument must be the class the graph text gives to that
    // name.
    template <typename tTransitioner>
    tTransitioner& Named(const char* name) {
        for (cStateGraphObject* child = mManager->GetStateNode(10)->mFirstChild; child; child = child->mNextSibling)
            if (child->GetCategory() == CATEGORY_TRANSITIONER && child->mNameOrNumber == HashName(name))
                return *static_cast<tTransitioner*>(child);
        // ADD_FAILURE marks the test as failed but does not leave the function, so a reference
        // still has to be returned.
        ADD_FAILURE() << name;
        return *static_cast<tTransitioner*>(mManager->GetDefaultTransitioner());
    }
    // The two times are set as a pair because their order carries meaning: a time below the
    // previous one, such as 0.5 after 0.9, stands for a clock that ran over the end and wrapped.
    void At(cAnimStateWorkspace& workspace, float time, float previous) {
        workspace.mTime = time;
        workspace.mPreviousTime = previous;
    }
    // The destination's start after the transitioner set it, from a start of (0.9, 0.8).
    float StartOf(cAnimStateTransitioner& transitioner) {
        // The time and the previous time differ on purpose. Afterwards a test can tell a
        // transitioner that moved both from one that moved only the time and left 0.8 behind.
        At(*mDestination, 0.9f, 0.8f);
        transitioner.SetDestinationTime(mSource, mDestination);
        EXPECT_TRUE(std::isfinite(mDestination->mTime));
        return mDestination->mTime;
    }

    // Declared before the actor and therefore destroyed after it: the posers in the actor's
    // workspaces are given a pointer to this clip. The world likewise comes before the actor that
    // is built on it.
    tAnimation mClip;
    gametest::cGameWorld mWorld;
    gametest::cTestActor mActor{mWorld};
    cAnimStateWorkspace* mSource = nullptr;
    cAnimStateWorkspace* mDestination = nullptr;
};

// The rows put the point of acceptance between 0.998, which is refused, and 0.9995, which is
// accepted. The third row accepts at 0.5 because the previous time of 0.9 shows a wrap; the fourth
// has the same time without a wrap and is refused.
TEST_F(Transitioners, TheGenericOneAcceptsAtTheEndCountingAWrapAndStartsFromWhatWasPlayedBeyond) {
    cGenericTransitioner& plain = Named<cGenericTransitioner>("plain");
    const struct {
        float mTime;
        float mPrevious;
        bool mAccepts;
    } cases[] = {{0.9995f, 0.5f, true}, {0.998f, 0.5f, false}, {0.5f, 0.9f, true}, {0.5f, 0.4f, false}};
    for (const auto& c : cases) {
        At(*mSource, c.mTime, c.mPrevious);
        EXPECT_EQ(plain.CanTransition(mSource, mDestination), c.mAccepts) << c.mTime << " after " << c.mPrevious;
    }
    // From 0.9 the clock passed the end and reached 0.5, so 0.5 of the animation was played beyond
    // it. The destination takes that over as its start, and its previous time is set to the same
    // value.
    At(*mSource, 0.5f, 0.9f);
    EXPECT_FLOAT_EQ(StartOf(plain), 0.5f);
    EXPECT_FLOAT_EQ(mDestination->mPreviousTime, 0.5f);
    // Not past the end: the destination starts at 0 and keeps its previous time.
    At(*mSource, 0.9995f, 0.5f);
    EXPECT_FLOAT_EQ(StartOf(plain), 0.0f);
    EXPECT_FLOAT_EQ(mDestination->mPreviousTime, 0.8f);
    // With the destination event: its start, or nothing when the destination lacks it.
    cGenericTransitioner& byEvent = Named<cGenericTransitioner>("genericByEvent");
    // The source still stands at 0.9995, where the plain transitioner gave 0.0, so 0.5 can only
    // come from the event at frame 15.
    EXPECT_FLOAT_EQ(StartOf(byEvent), 0.5f);
    Play(*mDestination, 2);
    // Without the event this transitioner leaves the destination at 0.9. The immediate one answers
    // the same case with 0.0, so the two must not be merged carelessly.
    EXPECT_FLOAT_EQ(StartOf(byEvent), 0.9f);
    // A source without layers has nothing to wait for.
    mSource->SetLayerRequests(0, nullptr);
    // A time of 0.1 with no wrap would be refused if there were a layer, so the acceptance comes
    // from the empty source alone.
    At(*mSource, 0.1f, 0.0f);
    EXPECT_TRUE(plain.CanTransition(mSource, mDestination));
}

// The active event on the actor plays two parts here: it decides whether the change may start, and
// it selects which of the two foot events in the destination gives the start.
TEST_F(Transitioners, TheFootOneWaitsForItsEventAndStartsOnTheMatchingFoot) {
    cGenericFootTransitioner& foot = Named<cGenericFootTransitioner>("foot");
    EXPECT_FALSE(foot.CanTransition(mSource, mDestination));
    mActor.SetActiveAnimEvent(77);
    EXPECT_TRUE(foot.CanTransition(mSource, mDestination));
    // Event 77 is not the left foot's, so the start is the foot event at frame 12, that is 0.4.
    EXPECT_FLOAT_EQ(StartOf(foot), 12.0f / 30.0f);
    mActor.SetActiveAnimEvent(cGenericFootTransitioner::LEFT_FOOT_EVENT);
    // With the left foot's event active the start moves to the other foot event, at frame 3, that
    // is 0.1.
    EXPECT_FLOAT_EQ(StartOf(foot), 3.0f / 30.0f);
    Play(*mDestination, 2);
    // Animation 2 has neither foot event. The start is then written as 0 and not left at 0.9.
    EXPECT_FLOAT_EQ(StartOf(foot), 0.0f);
    mActor.SetActiveAnimEvent(0);
}

// The transitioner named synced has both options switched on. The source at 0.3 and the
// destination event at 0.5 give different answers, so the result shows which option wins.
TEST_F(Transitioners, TheImmediateOnePrefersTheSourceTimeToTheDestinationEvent) {
    At(*mSource, 0.3f, 0.25f);
    cImmediateTransitioner& synced = Named<cImmediateTransitioner>("synced");
    EXPECT_TRUE(synced.CanTransition(mSource, mDestination));
    EXPECT_FLOAT_EQ(StartOf(synced), 0.3f);
    // Syncing copies the source's time into the previous time as well; the source's own previous
    // time, 0.25, is not carried over.
    EXPECT_FLOAT_EQ(mDestination->mPreviousTime, 0.3f);
    cImmediateTransitioner& byEvent = Named<cImmediateTransitioner>("byEvent");
    EXPECT_FLOAT_EQ(StartOf(byEvent), 0.5f);
    cImmediateTransitioner& unset = Named<cImmediateTransitioner>("unset");
    EXPECT_FALSE(unset.mUseDestEvent) << "not written: false";
    // The event number alone has no effect: DestEvent is written for this one, but without
    // UseDestEvent the time stays at 0.9.
    EXPECT_FLOAT_EQ(StartOf(unset), 0.9f);
    Play(*mDestination, 2);
    EXPECT_FLOAT_EQ(StartOf(byEvent), 0.0f) << "a missing event starts at 0";
}

// Accepting consumes the flag. CanTransition clears it on the actor, so asking twice gives true
// and then false, and a caller must not query this transitioner just to look.
TEST_F(Transitioners, TheBoolOneAcceptsOncePerSettingOfTheFlag) {
    cBoolTransitioner& flag = Named<cBoolTransitioner>("flag");
    EXPECT_FALSE(flag.CanTransition(mSource, mDestination));
    mActor.GetStatusInfo().mTransitionFlag = true;
    EXPECT_TRUE(flag.CanTransition(mSource, mDestination));
    EXPECT_FALSE(flag.CanTransition(mSource, mDestination));
    EXPECT_FALSE(mActor.GetStatusInfo().mTransitionFlag);
    EXPECT_FLOAT_EQ(StartOf(flag), 0.9f) << "a missing event leaves the time";
    // A workspace made on its own belongs to no actor, so there is no status info to read the flag
    // from and the answer is a refusal.
    cAnimStateWorkspace lonely;
    EXPECT_FALSE(flag.CanTransition(&lonely, mDestination)) << "no actor, no flag";
}

// Progress through the source event is carried into the destination event. At 0.3 the source is
// (0.3 - 0.2) / 0.4 = 0.25 through its window, and the destination window is 0.2 long from 0.5, so
// the straight start is 0.55. Inverting takes the remaining 0.75 and gives 0.65, and without
// syncing the start is the window's opening, 0.5.
TEST_F(Transitioners, TheEventBasedOneStartsInStepWithTheSourcesEvent) {
    At(*mSource, 0.3f, 0.25f);  // a quarter through the window 0.2 to 0.6
    // The destination's window is 0.5 to 0.7.
    EXPECT_FLOAT_EQ(StartOf(Named<cEventBasedTransitioner>("inverted")), 0.5f + 0.2f * 0.75f);
    EXPECT_FLOAT_EQ(StartOf(Named<cEventBasedTransitioner>("straight")), 0.5f + 0.2f * 0.25f);
    EXPECT_FLOAT_EQ(StartOf(Named<cEventBasedTransitioner>("unsynced")), 0.5f);
    // An event of no length gives no progress rather than a division by 0.
    EXPECT_FLOAT_EQ(StartOf(Named<cEventBasedTransitioner>("instant")), 0.5f);
    cEventBasedTransitioner& noDestination = Named<cEventBasedTransitioner>("noDestination");
    // A written value of -1 switches the destination event off, and the time is then left alone.
    EXPECT_FALSE(noDestination.mHasDestinationEvent);
    EXPECT_FLOAT_EQ(StartOf(noDestination), 0.9f);
    EXPECT_TRUE(Named<cEventBasedTransitioner>("missing").mHasDestinationEvent) << "not written is not -1";
    Play(*mDestination, 2);
    EXPECT_FLOAT_EQ(StartOf(Named<cEventBasedTransitioner>("straight")), 0.9f) << "the destination lacks it";
}

// While the event exists in the animation, only the actor's active event opens the way; the
// source's clock is not enough. If the event is absent, or starts at the very end, waiting for it
// would never finish, so the change is let through at the end and a message is logged.
TEST_F(Transitioners, TheEventBasedOneAcceptsDuringItsEventOrAtTheEndWhenTheEventIsMissingOrLate) {
    cEventBasedTransitioner& straight = Named<cEventBasedTransitioner>("straight");
    // The controller's current and desired states supply the two state names in the logged
    // message.
    mActor.GetAnimController(3)->mCurrentState = 10;
    mActor.GetAnimController(3)->mDesiredState = 11;
    At(*mSource, 0.3f, 0.25f);
    // The time of 0.3 lies inside the window, yet the answer is no until the actor reports the
    // event as active.
    EXPECT_FALSE(straight.CanTransition(mSource, mDestination));
    mActor.SetActiveAnimEvent(WINDOW);
    EXPECT_TRUE(straight.CanTransition(mSource, mDestination));
    mActor.SetActiveAnimEvent(0);
    At(*mSource, 0.9995f, 0.9f);
    EXPECT_FALSE(straight.CanTransition(mSource, mDestination)) << "the event has passed";

    // The message prints its numbers in hexadecimal: file 4097 appears as 1001 and event 999 as
    // 3E7.
    const std::string missing =
        "Anim 1001 is either missing event 3E7 or the event is set beyond the end of the anim\n"
        "Actor was trying to get from " +
        std::string(ANIMSTATE_NAMES[10]) + " to " + ANIMSTATE_NAMES[11] + ".\n";
    // The switch at 0 lets the message through to standard output; at 1, further down, the same
    // acceptance is silent.
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Named<cEventBasedTransitioner>("missing").CanTransition(mSource, mDestination));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), missing);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Named<cEventBasedTransitioner>("late").CanTransition(mSource, mDestination));
    // Event 8192 is present, but at frame 30 of 30, so it is reported like an absent one, as 2000
    // in hexadecimal.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("missing event 2000"), std::string::npos);
    {
        // The inner block limits this switch to the one silent check.
        testsupport::cFinalSwitch quiet(1);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Named<cEventBasedTransitioner>("missing").CanTransition(mSource, mDestination));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // Layers requested but not built yet are built before the event is looked up.
    const tAnimLayerRequest request = mSource->mLayerRequests[0];
    // The request was copied out first, so the pointer passed here does not point into the
    // workspace's own array. The source is still at 0.9995, where an absent event would be
    // accepted, so the refusal below shows that the event was found in the rebuilt layers.
    mSource->SetLayerRequests(1, &request);
    EXPECT_FALSE(straight.CanTransition(mSource, mDestination));
    EXPECT_NE(mSource->mLayers[0].mAnimRef, nullptr);
}

// The combo event covers 0.2 to 0.6 and is over at 0.9995. For another event that means refusal,
// as the straight transitioner shows, but this one still accepts if both workspaces' controllers
// are in the same state.
TEST_F(Transitioners, OnlyTheComboEventAcceptsOnceItHasPassedWithinTheSameState) {
    cEventBasedTransitioner& combo = Named<cEventBasedTransitioner>("combo");
    At(*mSource, 0.9995f, 0.9f);
    // The destination comes from controller 2 so that its current state can be set apart from the
    // source's: 10 against 12 is refused, 10 against 10 is accepted.
    cAnimStateWorkspace& other = mActor.Workspace(2, 0);
    mActor.GetAnimController(3)->mCurrentState = 10;
    mActor.GetAnimController(2)->mCurrentState = 12;
    EXPECT_FALSE(combo.CanTransition(mSource, &other));
    mActor.GetAnimController(2)->mCurrentState = 10;
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(combo.CanTransition(mSource, &other));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Anim 1001 looped to itself outside of the combo branch-out event\n");
    // Without a destination there is no second state to compare, so the answer is a refusal.
    EXPECT_FALSE(combo.CanTransition(mSource, nullptr));
}

// This one is stricter than the generic transitioner. It refuses at 0.9995, which the generic one
// accepts, and wants 1.0 or a wrap such as 0.1 after 0.9. A looping source is released at once, as
// in the first row.
TEST_F(Transitioners, TheDefaultOneWaitsForTheEndOfANonLoopingAnimation) {
    cAnimStateTransitioner& fallback = *mManager->GetDefaultTransitioner();
    EXPECT_EQ(fallback.mDest, 0);
    const struct {
        uint32_t mRef;
        float mTime;
        float mPrevious;
        bool mAccepts;
    } cases[] = {{2, 0.1f, 0.0f, true},
                 {1, 0.5f, 0.4f, false},
                 {1, 0.9995f, 0.5f, false},
                 {1, 1.0f, 0.9f, true},
                 {1, 0.1f, 0.9f, true}};
    for (const auto& c : cases) {
        Play(*mSource, c.mRef);
        At(*mSource, c.mTime, c.mPrevious);
        EXPECT_EQ(fallback.CanTransition(mSource, mDestination), c.mAccepts) << c.mRef << " at " << c.mTime;
    }
    mSource->SetLayerRequests(0, nullptr);
    EXPECT_TRUE(fallback.CanTransition(mSource, mDestination));
    // It decides only when to go: the destination's time is not written.
    EXPECT_FLOAT_EQ(StartOf(fallback), 0.9f);
}

TEST_F(Transitioners, TheTallowinOneReadsNoDestinationAndTheOthersAcceptAtOnce) {
    cTallowinTransitioner& tallowin = Named<cTallowinTransitioner>("tallowin");
    // The graph text gives Dest as 5, but the value is not read, so the field keeps 0 and Finish
    // still succeeds.
    EXPECT_EQ(tallowin.mDest, 0) << "it registers no property";
    EXPECT_TRUE(tallowin.Finish());
    EXPECT_TRUE(tallowin.CanTransition(mSource, mDestination));
    EXPECT_TRUE(Named<cRemoteControlAnimTransitioner>("remote").CanTransition(mSource, mDestination));
    EXPECT_FLOAT_EQ(StartOf(tallowin), 0.9f);
}

// The sample graph's ways into the player's pivot start it at its beginning, where its turn window
// opens: its workspace may still hold the end of the pivot before, and a pivot begun there plays none
// of its turn (the hero would stand facing away from where his run asks him to go).
class SamplePivot : public cAnimationManagerTest {
protected:
    gametest::cGameWorld mWorld;
    gametest::cTestActor mActor{mWorld};
};

// The source stands at 0.4 and the destination at 1.0, so a transitioner that copied the source's
// time or left the old one would be caught by the expected 0.
TEST_F(SamplePivot, EveryWayIntoThePivotStartsItAtItsBeginning) {
    ASSERT_TRUE(LoadGraph(sgraphwrite::SampleStateGraph()));
    const int32_t pivot = FindAnimStateNoCase("Pivot");
    cAnimStateWorkspace& source = mActor.Workspace(3, 0);
    cAnimStateWorkspace& destination = mActor.Workspace(3, 1);
    for (const char* from : {"CasualIdle", "Run"}) {
        const tTransitionerList ways = mManager->GetTransitioners(FindAnimStateNoCase(from), pivot);
        // Without this check an empty list would skip the loop below and the test would pass
        // having checked nothing.
        ASSERT_GT(ways.mCount, 0) << from;
        for (int32_t i = 0; i < ways.mCount; ++i) {
            source.mTime = source.mPreviousTime = 0.4f;
            destination.mTime = destination.mPreviousTime = 1.0f;
            ways.mTransitioners[i]->SetDestinationTime(&source, &destination);
            EXPECT_FLOAT_EQ(destination.mTime, 0.0f) << from;
            EXPECT_FLOAT_EQ(destination.mPreviousTime, 0.0f) << from;
        }
    }
}

// The bare-handed attack plays the left haymaker: the sample graph leads into it from every state the
// hero stands, starts, walks, runs, stops or turns in, starting it at its beginning, and its animation
// carries a hand-to-hand attack window of the left hand; played out, it goes back to the idle. Without
// it an unarmed attack command asks for a state no route reaches, and no blow starts. A held weapon's
// swing asked for during the punch starts from it.
TEST_F(SamplePivot, TheBareHandedAttackStartsItsPunchFromEveryFootStateAndReturnsToTheIdle) {
    ASSERT_TRUE(LoadGraph(sgraphwrite::SampleStateGraph()));
    const int32_t punch = FindAnimStateNoCase("LeftHaymaker");
    // The later lookups all use this number, so the test stops here if the name resolves to
    // another state.
    ASSERT_EQ(punch, 386);
    cAnimStateWorkspace& source = mActor.Workspace(3, 0);
    cAnimStateWorkspace& destination = mActor.Workspace(3, 1);
    for (const char* from :
         {"CasualIdle", "IdleToWalk", "Walk", "WalkToIdle", "IdleToRun", "Run", "RunToIdle", "Pivot"}) {
        // GetNextState returns the next step on the way to the goal. The goal itself as the answer
        // means a direct change, with no state in between.
        const tNextState next = mManager->GetNextState(FindAnimStateNoCase(from), punch);
        EXPECT_TRUE(next.mFound) << from;
        EXPECT_EQ(next.mState, punch) << from;
        const tTransitionerList ways = mManager->GetTransitioners(FindAnimStateNoCase(from), punch);
        for (int32_t i = 0; i < ways.mCount; ++i) {
            source.mTime = source.mPreviousTime = 0.4f;
            // The destination starts away from 0 so that a transitioner which writes nothing is
            // noticed.
            destination.mTime = destination.mPreviousTime = 0.3f;
            ways.mTransitioners[i]->SetDestinationTime(&source, &destination);
            EXPECT_FLOAT_EQ(destination.mTime, 0.0f) << from;
        }
    }
    const tNextState back = mManager->GetNextState(punch, FindAnimStateNoCase("CasualIdle"));
    EXPECT_TRUE(back.mFound);
    EXPECT_EQ(back.mState, FindAnimStateNoCase("CasualIdle"));
    // A held weapon's swing asked for meanwhile starts at once.
    EXPECT_EQ(mManager->GetNextState(punch, FindAnimStateNoCase("AttackSequence")).mState,
              FindAnimStateNoCase("AttackSequence"));
    // The punch's own animation and, in it, the left hand's window.
    const cStateGraphObject* state = mManager->GetStateNode(punch);
    ASSERT_NE(state, nullptr);
    const cAttackEvent* window = nullptr;
    for (const cStateGraphObject* child = state->mFirstChild; child != nullptr; child = child->mNextSibling) {
        // The state also owns children of other classes, so the class index is tested before the
        // cast.
        if (child->mClassIndex != CLASS_cAnimRef) continue;
        EXPECT_EQ(static_cast<const cAnimRef*>(child)->mAnimHash, HashName("LeftHaymaker_Anim.anm"));
        for (const cStateGraphObject* event = child->mFirstChild; event != nullptr; event = event->mNextSibling)
            if (event->mClassIndex == CLASS_cAttackEvent) window = static_cast<const cAttackEvent*>(event);
    }
    // Stops the test if no attack event was found, since the checks below read through the
    // pointer.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetAttackInfo().mHandToHandAttack);
    EXPECT_EQ(window->mLimbs[0], 1);  // the left hand
    EXPECT_EQ(window->mLimbs[1], 0);
    // A duration of 0 would leave the window no time in which the blow could land.
    EXPECT_GT(window->mDuration, 0.0f);
}

}  // namespace
