// The dead, vomit and being-carried goals: the states they play, the downed time and its revival steps
// on the scene's frame clock, the collision filters, and every event they send with its file and line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/goals/beingcarriedgoal.h"
#include "source/common/assets/gameactors/goals/deadgoal.h"
#include "source/common/assets/gameactors/goals/vomitgoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

// A flat copy of the fields the tests compare. Fields that an event type does not fill keep -1,
// false or null.
struct tSent {
    int32_t mType;
    int32_t mValue;  // the revival percent, the attach kind or the drop state
    bool mFlag;
    // For a kill event this holds the event's mKiller, and mSecond holds its mActor. Keep that in
    // mind when reading the checks on kills.
    const cGameActor* mActor;
    const cGameActor* mSecond;
};
// The observer is a plain function that cannot see the fixture, so the list is a static shared by
// all tests and SetUp has to empty it.
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
// The type is compared before each static_cast because the cast checks nothing at run time.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1, false, nullptr, nullptr};
    if (event.mBroadcastType == cPlayerRevivalStepBroadcastEvent::TYPE) {
        const auto& step = static_cast<const cPlayerRevivalStepBroadcastEvent&>(event);
        sent = {sent.mType, step.mTimePercent, step.mFlag, step.mActor, nullptr};
    } else if (event.mBroadcastType == cPlayerKilledBroadcastEvent::TYPE) {
        const auto& killed = static_cast<const cPlayerKilledBroadcastEvent&>(event);
        sent = {sent.mType, -1, killed.mFlag, killed.mKiller, killed.mActor};
    } else if (event.mBroadcastType == cAttachToNPCBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cAttachToNPCBroadcastEvent&>(event);
        sent = {sent.mType, attach.mAction, false, attach.mActor, attach.mSecondActor};
    } else if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
        sent = {sent.mType, attach.mState, false, attach.mActor, nullptr};
    }
    // This is outside the branches, so an event of another type is still recorded and makes a
    // comparison of the sent types fail.
    Sent().push_back(sent);
}
// The types keep the order of sending, so a comparison with a whole vector catches missing, extra
// and swapped events.
std::vector<int32_t> SentTypes() {
    std::vector<int32_t> types;
    for (const tSent& sent : Sent()) types.push_back(sent.mType);
    return types;
}
// The search goes on one character after the start of each match, so overlapping matches count:
// "aa" is found twice in "aaa".
int32_t CountIn(const std::string& text, const std::string& what) {
    int32_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Lets a test have a connected session while the broadcasts handed to the mesh go nowhere.
class cQuietMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// A character proxy that keeps its filter word and counts the re-evaluations.
class cFilterProxy : public cActorProxyObject {
public:
    cFilterProxy() : cActorProxyObject(0, 0, 0) {}
    void UpdateCollisionFilter(bool) override { ++mRefilters; }
    int32_t mRefilters = 0;
};

void SetEvents(cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    actor.mActiveAnimEventCount = 0;
    for (uint32_t hash : hashes) actor.mActiveAnimEvents[actor.mActiveAnimEventCount++] = hash;
}

// The scene's frame time, which the goals read as their clock.
struct tFrameClock : cScene {
    // Naming the member through the derived class gives access to it, but the pointer's type
    // belongs to cScene, so it can be applied to any scene. No tFrameClock object is ever created.
    static void Set(cScene& scene, float seconds) { scene.*(&tFrameClock::mFrameTime) = seconds; }
};

// The world is declared first because the actors are built on its scene, and members are destroyed
// in reverse order, so it also outlives them. The recorder types still run the real actor code
// after noting a state.
class DeadGoals : public ::testing::Test {
protected:
    using tPlayer = tMainStateRecorder<cPlayerActor>;
    using tNPC = tMainStateRecorder<cNPCActor>;

    void SetUp() override {
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        // The tests count the event lines printed to stdout, so logging has to be on.
        gConfig.online_enable_logging = 1;
        mSurvivor.SetName("srv_test", 8);
        mPlayer.mProxy = &mPlayerProxy;
        mNPC.mProxy = &mNPCProxy;
        mNPC.mSkeletonKind = 0;
        mCarried.mSkeletonKind = 0;
    }
    // The actors are declared before the proxies and the survivor item, so those are destroyed
    // first. The pointers to them are cleared here, while everything still exists.
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        mPlayer.mProxy = nullptr;
        mNPC.mProxy = nullptr;
        mNPC.SetCharacterDefinition(nullptr);
        // The daughter test points this at an item local to its body, which has ended by now, so
        // the pointer must not be followed any more.
        mCarried.SetSpawnCharacter(nullptr);
        // The session state is not part of the fixture, and it must not keep pointing at mMesh
        // after the test.
        SetOnlineSessionState(true, nullptr);
    }
    // A test that does not call this runs the offline rules.
    void Connect() { SetOnlineSessionState(true, &mMesh); }
    template <class tActor>
    static int32_t Played(const tActor& actor) {
        // A forced state takes precedence over a requested one, and -1 means that neither was
        // asked for. Use it where the way a state was set does not matter.
        return actor.mForced != -1 ? actor.mForced : actor.mRequested;
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }

    gametest::cGameWorld mWorld;
    tPlayer mPlayer{&mWorld.Scene(), 0, 0};
    tNPC mNPC{&mWorld.Scene(), 112, 48, 2, 32, 28};
    tNPC mCarried{&mWorld.Scene(), 112, 48, 2, 32, 28};
    cSurvivorItem mSurvivor;
    cFilterProxy mPlayerProxy;
    cFilterProxy mNPCProxy;
    cQuietMesh mMesh;
};

TEST_F(DeadGoals, ANetworkPlayerLiesDownedWithTwentyRevivalStepsThenDies) {
    Connect();
    PutInAnimState(mPlayer, 62);
    // The recorder starts from -1 again, so what is read below comes from the goal.
    mPlayer.Clear();
    cDeadGoal goal(&mPlayer);
    // GoogleTest allows one stdout capture at a time, so it must be ended before the next begins.
    // This one stays open through the updates and holds the lines from Enter as well.
    testing::internal::CaptureStdout();
    goal.Enter();
    EXPECT_EQ(mPlayer.mForced, 383) << "out of the casual idle the downed state is forced";
    EXPECT_EQ(goal.mPhase, cDeadGoal::PHASE_DOWNED);
    EXPECT_EQ(mPlayerProxy.mMask, cDeadGoal::FILTER_BODY);
    EXPECT_EQ(SentTypes(), std::vector<int32_t>{cPlayerKilledBroadcastEvent::TYPE});
    EXPECT_EQ(Sent()[0].mActor, &mPlayer);
    EXPECT_TRUE(Sent()[0].mFlag);

    // The kill event has been checked, so from here on the list may hold revival steps only.
    Sent().clear();
    // With a frame time of one second, each Update below stands for one second of downed time.
    tFrameClock::Set(mWorld.Scene(), 1.0f);
    PutInAnimState(mPlayer, 383);
    // The last of the 181 updates takes the time past the 180-second limit, so one run covers both
    // the steps and the final death.
    for (int32_t second = 1; second <= 181; ++second) goal.Update();
    const std::string trace = testing::internal::GetCapturedStdout();
    std::vector<int32_t> percents;
    for (const tSent& sent : Sent()) {
        ASSERT_EQ(sent.mType, cPlayerRevivalStepBroadcastEvent::TYPE);
        EXPECT_EQ(sent.mActor, &mPlayer);
        // Among the twenty steps only the one at 80 percent carries the flag.
        EXPECT_EQ(sent.mFlag, sent.mValue == 80) << sent.mValue;
        percents.push_back(sent.mValue);
    }
    // 5 to 100 in steps of 5 gives twenty values, which agree with the 1 + 19 trace lines counted
    // below.
    std::vector<int32_t> expected;
    for (int32_t percent = 5; percent <= 100; percent += 5) expected.push_back(percent);
    EXPECT_EQ(percents, expected);
    EXPECT_EQ(CountIn(trace, "PlayerKilled (Normal): deadgoal:160"), 1) << trace;
    EXPECT_EQ(CountIn(trace, "PlayerRevivalStep (Normal): deadgoal:319"), 1) << trace;
    EXPECT_EQ(CountIn(trace, "PlayerRevivalStep (Normal): deadgoal:333"), 19) << trace;
    // Past 180 seconds the player is dead for good.
    EXPECT_EQ(mPlayer.mRequested, 78);
    EXPECT_EQ(goal.mPhase, cDeadGoal::PHASE_DYING);
    EXPECT_FLOAT_EQ(mPlayer.GetStatusInfo().GetHealth(), 0.0f);
}

TEST_F(DeadGoals, OfflineAPlayerFallsOrLiesDeadAndTheClockStops) {
    // State 62 alone leads to the fall, 149. Either of the two events, or a carried actor, leads
    // straight to lying dead, 78.
    struct tCase {
        int32_t mState;
        uint32_t mEvent;
        bool mCarrying;
        int32_t mExpected;
    } cases[] = {
        {62, 0, false, 149},
        {62, 0xbbf5984au, false, 78},
        {62, 0x3aaae6ffu, false, 78},
        {62, 0, true, 78},
    };
    // One goal is entered again for every row, so whatever Enter changes has to be reset inside
    // the loop.
    cDeadGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        // Enter stops the clock, so it has to run again before each row for the check to prove
        // anything.
        mWorld.Scene().GetAIManager()->GetTimeManager()->mStopped = false;
        mPlayer.GetStatusInfo().mCarriedActor =
            c.mCarrying ? tActorHandle::Of(&mCarried) : tActorHandle{};
        PutInAnimState(mPlayer, c.mState);
        // A row's 0 is still stored as one active event with hash 0; it matches neither of the two
        // events that matter here.
        SetEvents(mPlayer, {c.mEvent});
        mPlayer.Clear();
        Sent().clear();
        goal.Enter();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << c.mState << " event " << c.mEvent;
        EXPECT_TRUE(mWorld.Scene().GetAIManager()->GetTimeManager()->mStopped);
        // Offline, entering sends no kill event. The carrying row sends a single attach event and
        // the others send nothing.
        const std::vector<int32_t> sent =
            c.mCarrying ? std::vector<int32_t>{cAttachToNPCBroadcastEvent::TYPE} : std::vector<int32_t>{};
        EXPECT_EQ(SentTypes(), sent);
    }
    // A falling player lands dead; then no revival step ever comes, and the death is told once.
    mPlayer.GetStatusInfo().mCarriedActor = tActorHandle{};
    tFrameClock::Set(mWorld.Scene(), 1.0f);
    PutInAnimState(mPlayer, 149);
    mPlayer.Clear();
    Sent().clear();
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 78);
    // The test makes the requested state current itself; the 200 one-second updates then go well
    // past the 180 seconds of the online case.
    PutInAnimState(mPlayer, 78);
    // The capture starts after the update that asked for 78, so the one kill line counted below
    // was printed while the player already lay dead.
    testing::internal::CaptureStdout();
    for (int32_t second = 0; second < 200; ++second) goal.Update();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SentTypes(), std::vector<int32_t>{cPlayerKilledBroadcastEvent::TYPE});
    EXPECT_EQ(CountIn(trace, "PlayerKilled (Normal): deadgoal:265"), 1) << trace;
}

TEST_F(DeadGoals, APlayerCarryingTheDaughterOnlyReportsTheKill) {
    cNPCItem daughter;
    // The length has to match the text, 10 characters here, and the hash is set separately, so a
    // change of name has to be made in all three places.
    daughter.SetName("cast_mirel", 10);
    daughter.SetNameHash(HashName("cast_mirel"));
    mCarried.SetSpawnCharacter(&daughter);
    mPlayer.GetStatusInfo().mCarriedActor = tActorHandle::Of(&mCarried);
    // The session is connected, yet the player is not left downed: the goal goes directly to the
    // dying phase.
    Connect();
    PutInAnimState(mPlayer, 62);
    mPlayer.Clear();
    cDeadGoal goal(&mPlayer);
    testing::internal::CaptureStdout();
    goal.Enter();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SentTypes(), std::vector<int32_t>{cPlayerKilledBroadcastEvent::TYPE});
    // An ordinary online player's kill event carries true here.
    EXPECT_FALSE(Sent()[0].mFlag);
    EXPECT_NE(trace.find("PlayerKilled (Normal): deadgoal:124"), std::string::npos) << trace;
    EXPECT_EQ(Played(mPlayer), -1) << "no death state from entering";
    EXPECT_EQ(goal.mPhase, cDeadGoal::PHASE_DYING);
}

TEST_F(DeadGoals, ASurvivorDropsAllButTheRopeAndReportsItsDeathOnce) {
    mNPC.SetCharacterDefinition(&mSurvivor);
    // The drop and the report below are a survivor's, so the test stops if the definition did not
    // make the NPC one.
    ASSERT_TRUE(mNPC.IsSurvivorNPC());
    for (const auto& [name, dropped] : {std::pair{"Crate", true}, std::pair{"ZaverudRope", false}}) {
        cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), name, COORD3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(prop, nullptr);
        mNPC.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        // Enter reports a death only while this is false. Without the reset, the rope row would
        // find the crate row's report and send no kill event.
        mNPC.GetNPCStatusInfo()->mDeathReported = false;
        cDeadGoal goal(&mNPC);
        Sent().clear();
        testing::internal::CaptureStdout();
        goal.Enter();
        goal.Enter();  // entered again: the death is not told twice
        const std::string trace = testing::internal::GetCapturedStdout();
        // The order matters: the dropped prop is announced before the death. For the rope only the
        // kill event remains.
        std::vector<int32_t> expected;
        if (dropped) expected.push_back(cPlayerAttachToObjectDataBroadcastEvent::TYPE);
        expected.push_back(cPlayerKilledBroadcastEvent::TYPE);
        EXPECT_EQ(SentTypes(), expected) << name;
        // The kill event is the last one in both rows, whether or not a drop came before it.
        EXPECT_EQ(Sent().back().mActor, &mNPC);
        EXPECT_EQ(Sent().back().mSecond, mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()))
            << "the local player is named as the source";
        EXPECT_EQ(CountIn(trace, "PlayerAttachToObjectData (Normal): deadgoal:90"), dropped ? 1 : 0) << name;
        EXPECT_EQ(CountIn(trace, "PlayerKilled (Normal): deadgoal:95"), 1) << name;
        mNPC.Clear();
        goal.Update();
        // This is the state for skeleton kind 0; the filter test gets 887 with kind 1.
        EXPECT_EQ(mNPC.mRequested, 663);
        mNPC.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};
    }
}

TEST_F(DeadGoals, TheFiltersOfTheBodyAndOfTheLiving) {
    mWorld.Scene().GetAIManager()->GetTimeManager()->mStopped = false;
    cDeadGoal playerGoal(&mPlayer);
    cDeadGoal npcGoal(&mNPC);
    // Set by hand so that the check after Exit can see it being cleared.
    mPlayer.GetStatusInfo().mDowned = true;
    playerGoal.Enter();
    npcGoal.Enter();
    EXPECT_EQ(mPlayerProxy.mMask, cDeadGoal::FILTER_BODY);
    EXPECT_EQ(mNPCProxy.mMask, cDeadGoal::FILTER_BODY);
    // Both actors shared one body filter while dead, but Exit has to choose between the player's
    // and the NPC's living filter.
    playerGoal.Exit();
    npcGoal.Exit();
    EXPECT_EQ(mPlayerProxy.mMask, cDeadGoal::FILTER_LIVING_PLAYER);
    EXPECT_EQ(mNPCProxy.mMask, cDeadGoal::FILTER_LIVING_NPC);
    EXPECT_FALSE(mPlayer.GetStatusInfo().mDowned) << "leaving the goal ends the downed state";
    // The rerodipath NPC plays the requester's death and the zombie-skinned actor its own.
    mNPC.mSkeletonKind = 1;
    // Forgets what the earlier Enter asked for, so the state read below comes from this Update.
    mNPC.Clear();
    npcGoal.Update();
    EXPECT_EQ(mNPC.mRequested, 887);
}

TEST_F(DeadGoals, APlayerRevivedOutOfTheDeadGoalIsNoLongerDowned) {
    // The partner's revival asks for another goal: leaving the dead goal through the block ends the
    // downed state that targeting, the zombies and the co-op game-over check read.
    mWorld.Scene().GetAIManager()->GetTimeManager()->mStopped = false;
    // Here the goals are switched by the components and not called directly, so the test covers
    // the path from a requested goal through UpdateGoals to leaving the old goal.
    cPlayerComponents components(&mPlayer);
    components.mRequestedGoal = GOAL_DEAD;
    components.UpdateGoals();
    // If the dead goal were not current, the switch below would not leave it and the later checks
    // would prove nothing.
    ASSERT_EQ(components.mCurrentGoal, GOAL_DEAD);
    cHumanStatusInfo& status = mPlayer.GetStatusInfo();
    // Both values are written after the goal was entered, so only the change to the idle goal can
    // clear them.
    status.mDowned = true;
    status.mReviveCountdown = 120.0f;
    EXPECT_EQ(mPlayerProxy.mMask, cDeadGoal::FILTER_BODY);
    components.mRequestedGoal = GOAL_IDLE;
    components.UpdateGoals();
    EXPECT_EQ(components.mCurrentGoal, GOAL_IDLE);
    EXPECT_FALSE(status.mDowned);
    // Exactly zero is expected, so the countdown has to be reset and not merely reduced from 120.
    EXPECT_EQ(status.mReviveCountdown, 0.0f);
    EXPECT_EQ(mPlayerProxy.mMask, cDeadGoal::FILTER_LIVING_PLAYER);
}

TEST_F(DeadGoals, VomitingDropsWhatItMayAndLetsGoOfTheCarriedNPC) {
    // The crate is dropped, the walkie-talkie stays in hand, and an empty hand must pass without
    // any event.
    struct tCase {
        const char* mProp;
        bool mDrops;
    } cases[] = {{"Crate", true}, {"VardoWalkieTalkie", false}, {nullptr, false}};
    cInventoryManager& inventory = *mWorld.Scene().GetAIManager()->GetInventoryManager();
    cVomitGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        cDynamicProp* prop =
            c.mProp != nullptr ? testsupport::MakeNamedProp(Environment(), c.mProp, COORD3(0.0f, 0.0f, 0.0f)) : nullptr;
        mPlayer.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] =
            prop != nullptr ? tPropHandle::Of(prop) : tPropHandle{};
        // The crate row leaves this true, so without the reset the next row would read the old
        // value.
        inventory.mDropHeldItem = false;
        Sent().clear();
        testing::internal::CaptureStdout();
        goal.Enter();
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(SentTypes().size(), c.mDrops ? 1u : 0u) << (c.mProp ? c.mProp : "nothing");
        // The inventory's flag and the sent event have to go together: both for the crate, neither
        // for the other rows.
        EXPECT_EQ(inventory.mDropHeldItem, c.mDrops);
        EXPECT_EQ(CountIn(trace, "PlayerAttachToObjectData (Normal): vomitgoal:88"), c.mDrops ? 1 : 0);
    }
    // A prop whose item does not drop stays in hand.
    cVomitGoal::sDropsOnVomit = [](const cDynamicProp&) { return false; };
    mPlayer.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] =
        tPropHandle::Of(testsupport::MakeNamedProp(Environment(), "Crate", COORD3(0.0f, 0.0f, 0.0f)));
    Sent().clear();
    goal.Enter();
    EXPECT_TRUE(Sent().empty());
    // The hook is static and shared by all vomit goals, so it must answer true again before other
    // tests run.
    cVomitGoal::sDropsOnVomit = [](const cDynamicProp&) { return true; };
    mPlayer.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};

    // Every frame while carrying: the let-go; out of eating, or with the force byte, the state is forced.
    struct tStateCase {
        // In 62 the state is only requested. It is forced when the actor is in 136, or in 62 with
        // the force byte set; all three rows end in 870.
        int32_t mState;
        bool mForce;
        bool mForced;
    } states[] = {{62, false, false}, {136, false, true}, {62, true, true}};
    mPlayer.GetStatusInfo().mCarriedActor = tActorHandle::Of(&mCarried);
    for (const tStateCase& c : states) {
        PutInAnimState(mPlayer, c.mState);
        mPlayer.GetStatusInfo().mForceVomit = c.mForce;
        mPlayer.Clear();
        Sent().clear();
        testing::internal::CaptureStdout();
        // Two updates have to give two events and two trace lines, which shows that the let-go
        // repeats while the carried handle is set.
        goal.Update();
        goal.Update();
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Played(mPlayer), 870);
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mState;
        // The checks below index the list, so the test stops here if the count is wrong.
        ASSERT_EQ(Sent().size(), 2u);
        EXPECT_EQ(Sent()[0].mValue, 2);
        EXPECT_EQ(Sent()[0].mSecond, &mCarried);
        EXPECT_EQ(CountIn(trace, "AttachToNPC (Normal): vomitgoal:120"), 2) << trace;
    }
    mPlayer.GetStatusInfo().mForceVomit = false;
}

TEST_F(DeadGoals, ACarriedNPCFollowsItsCarrierAndLetsGoOnAFallOrAGap) {
    cNPCStatusInfo& carried = *mNPC.GetNPCStatusInfo();
    // In this test mNPC is the one being carried, and this handle is how the goal finds its
    // carrier.
    carried.mPartner = tActorHandle::Of(&mPlayer);
    cAnimStateController& carrier = *mPlayer.GetAnimController(MAIN);
    // With the carrier at 62 for both states the NPC plays 677; with 130 desired it asks for 130.
    // That state is forced when the carrier has no current state (891), and 63 is forced when the
    // carrier's own state was forced.
    struct tCase {
        int32_t mCurrent, mDesired;
        bool mCarrierForced;
        int32_t mExpected;
        bool mForced;
    } cases[] = {
        {62, 62, false, 677, false},
        {62, 130, false, 130, false},
        {891, 130, false, 130, true},
        {62, 63, true, 63, true},
    };
    cBeingCarriedGoal goal(&mNPC);
    goal.Reset();
    for (const tCase& c : cases) {
        carrier.mCurrentState = c.mCurrent;
        carrier.mDesiredState = c.mDesired;
        mPlayer.GetStatusInfo().mForcedStateSet = c.mCarrierForced;
        // Cleared for each row, so a true value below was set by this Update. A forced state has
        // to mark the NPC just as it marked the carrier.
        carried.mForcedStateSet = false;
        mNPC.Clear();
        Sent().clear();
        goal.Update();
        EXPECT_EQ(Played(mNPC), c.mExpected) << c.mCurrent << " -> " << c.mDesired;
        EXPECT_EQ(mNPC.mForced != -1, c.mForced);
        EXPECT_EQ(carried.mForcedStateSet, c.mForced);
        EXPECT_TRUE(Sent().empty());
    }
    mPlayer.GetStatusInfo().mForcedStateSet = false;
    // Back to the pair from the first row, which sent no event, so a let-go below can come only
    // from the height.
    carrier.mCurrentState = 62;
    carrier.mDesiredState = 62;

    // Exactly three and a half feet apart stays; any more lets go (kind 2).
    struct tGap {
        // 1.066813 is still within the limit and 1.07 is past it. -1.07 shows that the gap counts
        // in both directions, and 5.0 shows that mNoHeightCheck switches the test off.
        float mHeight;
        bool mNoCheck;
        int32_t mLetGo;
    } gaps[] = {{1.066813f, false, 0}, {1.07f, false, 1}, {-1.07f, false, 1}, {5.0f, true, 0}};
    for (const tGap& gap : gaps) {
        // The NPC stays at height 0 and the other coordinates are equal, so mHeight is the signed
        // gap between the two.
        mPlayer.SetAnimFrame(COORD3(0.0f, gap.mHeight, 0.0f), 0.0f);
        mNPC.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        carried.mNoHeightCheck = gap.mNoCheck;
        Sent().clear();
        testing::internal::CaptureStdout();
        goal.Update();
        const std::string trace = testing::internal::GetCapturedStdout();
        // This must stop the test on a mismatch, because the block below reads the first entry.
        ASSERT_EQ(static_cast<int32_t>(Sent().size()), gap.mLetGo) << gap.mHeight;
        EXPECT_EQ(CountIn(trace, "AttachToNPC (Normal): beingcarriedgoal:161"), gap.mLetGo);
        if (gap.mLetGo == 1) {
            EXPECT_EQ(Sent()[0].mValue, 2);
            EXPECT_EQ(Sent()[0].mActor, &mPlayer);
            EXPECT_EQ(Sent()[0].mSecond, &mNPC);
        }
    }
    carried.mNoHeightCheck = false;
    mPlayer.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);

    // A carrier without the NPC: nothing; the drive-with-child variant forces its own state.
    goal.mParams.mDriveWithChild = true;
    mNPC.Clear();
    goal.Update();
    // The carrier is still at 62 for both states, which gave 677 above, so the parameter overrides
    // the following rules.
    EXPECT_EQ(mNPC.mForced, 133);
    // The drive-with-child parameter is still on, so this also shows that without a partner even
    // that variant plays nothing.
    carried.mPartner = tActorHandle{};
    mNPC.Clear();
    goal.Update();
    EXPECT_EQ(Played(mNPC), -1);
}

}  // namespace
