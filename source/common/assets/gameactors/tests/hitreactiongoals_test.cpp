// The hit reaction and ejected goals: the reaction state chosen from the pending hit and the actor, the
// drops and events that go with it, the rerodi hit and the ejection sequence on an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/ejectedgoal.h"
#include "source/common/assets/gameactors/goals/hitreactiongoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Index of the main controller; the getting-up test reads that controller directly because it
// needs the start time as well as the state.
constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

// Wraps a real actor class and notes the state asked for in mRequested and the state forced in
// mForced; -1 in either means no such call since Clear.
template <class tBase>
using tRecorder = tMainStateRecorder<tBase>;

// A flat copy of one broadcast, needed because the observer gets the event by reference and the
// tests look at it after the update. The actor pointers serve for identity checks; -1 and null
// mean that nothing was read from the event for that field.
struct tSent {
    int32_t mType;
    int32_t mAction;
    const cGameActor* mActor;
    const cGameActor* mSecond;
};
// The observer is a plain function with no object to write to, so the list is a static that
// outlives a single test. SetUp and Hit empty it.
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
// Tests the type before the cast, since static_cast does not check what the event really is. A
// type without a branch is still stored, so it counts in CountSent and takes up an index in
// Sent().
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1, nullptr, nullptr};
    if (event.mBroadcastType == cAttachToNPCBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cAttachToNPCBroadcastEvent&>(event);
        sent = {sent.mType, attach.mAction, attach.mActor, attach.mSecondActor};
    } else if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
        // This event calls its code mState; it goes into mAction so that one field serves the
        // checks.
        sent = {sent.mType, attach.mState, attach.mActor, nullptr};
    } else if (event.mBroadcastType == cPlayerEnterExitVehicleBroadcastEvent::TYPE) {
        const auto& vehicle = static_cast<const cPlayerEnterExitVehicleBroadcastEvent&>(event);
        sent = {sent.mType, vehicle.mAction, vehicle.mActor, nullptr};
    } else if (event.mBroadcastType == BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT) {
        sent.mActor = static_cast<const cActorBroadcastEvent&>(event).mActor;
    }
    Sent().push_back(sent);
}
// Counts since the list was last emptied, normally at the end of Hit, so two updates after one Hit
// would add up.
int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : Sent()) count += sent.mType == type ? 1 : 0;
    return count;
}

// The time the injected clock answers. Tests set it by assignment before the update, which makes
// elapsed time exact: a reaction started at 10 with gNow at 11.3 has run for 1.3.
float gNow = 0.0f;
float InjectedClock(const cActorStatusInfo&) { return gNow; }

// Replaces the actor's active events. The count goes to zero first, so an empty list leaves none
// active, and events of an earlier table row do not leak into the next.
void SetEvents(cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    actor.mActiveAnimEventCount = 0;
    for (uint32_t hash : hashes) actor.mActiveAnimEvents[actor.mActiveAnimEventCount++] = hash;
}

// Each test follows one path: set the flags on the goal and the actor's hit status, call Hit, run
// the goal's Update once, then compare Played with the expected state and Sent with the expected
// events.
class HitReactionGoals : public ::testing::Test {
protected:
    using tPlayer = tRecorder<cPlayerActor>;
    using tNPC = tRecorder<cNPCActor>;

    void SetUp() override {
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        mSurvivor.SetName("srv_test", 8);
        // The NPC counts as a survivor through this definition, which it reaches by pointer; the
        // fixture owns the object.
        mNPC.SetCharacterDefinition(&mSurvivor);
        mNPC.mSkeletonKind = 0;
        // Both actors read gNow from here on, so no check depends on how long the test takes to
        // run.
        for (cHumanStatusInfo* status : {&mPlayer.GetStatusInfo(), &mNPC.GetStatusInfo()})
            status->mClock = InjectedClock;
        gNow = 0.0f;
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        // Members are destroyed in reverse order, so mSurvivor goes before mNPC. The pointer is
        // taken away here while both still exist.
        mNPC.SetCharacterDefinition(nullptr);
    }
    // A pending hit of that kind on the actor in that state; nothing asked for yet.
    template <class tActor>
    void Hit(tActor& actor, int32_t kind, int32_t state, std::initializer_list<uint32_t> events = {}) {
        // Raises the pending hit that the goal will find. A test that wants a reaction under way
        // without a new hit has to lower mPendingHit again after this call.
        actor.GetStatusInfo().RequestReaction(kind, 0.0f, 10.0f);
        PutInAnimState(actor, state);
        SetEvents(actor, events);
        // The recorder and the event list are cleared last, so that whatever the request and the
        // state change caused is not taken for the goal's doing.
        actor.Clear();
        Sent().clear();
    }
    // What the goal played: the forced state, else the one asked for.
    template <class tActor>
    static int32_t Played(const tActor& actor) {
        // Forced wins over requested. If the goal did neither, the result is -1, which matches no
        // expected state in the tables.
        return actor.mForced != -1 ? actor.mForced : actor.mRequested;
    }

    // Declared first because both actors take its scene in their constructors; it is therefore
    // also destroyed last.
    gametest::cGameWorld mWorld;
    tPlayer mPlayer{&mWorld.Scene(), 0, 0};
    tNPC mNPC{&mWorld.Scene(), 112, 48, 2, 32, 28};
    cSurvivorItem mSurvivor;
};

// Rows that differ in one input show which rule comes first. Kind 0 gives 286 and, with the drop
// flag, 149; kind 12 gives 156 with or without the flag, so its rule precedes the drop. Kind 9
// gives 249, but 286 once the default reaction is to be kept.
TEST_F(HitReactionGoals, TheFirstRuleThatHoldsChoosesThePlayersReaction) {
    struct tCase {
        int32_t mKind, mState;
        // mDropHeld goes into the goal's parameters, mKeepDefault into the actor's hit status.
        bool mDropHeld, mKeepDefault;
        int32_t mExpected;
    } cases[] = {
        {0, 62, false, false, 286},
        {9, 62, false, false, 249},
        {2, 62, false, false, 249},
        {7, 62, false, false, 249},
        {12, 62, false, false, 156},
        {0, 62, true, false, 149},
        {12, 62, true, false, 156},
        {9, 62, false, true, 286},
        {0, 307, false, false, 307},
        {0, 316, false, false, 306},
        {11, 62, false, false, 594},
        // The hit that asks for no reaction is no kind the rules test, never reaction 0's namesake.
        {cHitReactionGoal::NO_REACTION, 62, false, false, 286},
    };
    cHitReactionGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        // One goal and one actor serve the whole table, so both are reset before the row's flags
        // are written.
        goal.Reset();
        goal.mParams.mDropHeld = c.mDropHeld;
        mPlayer.GetStatusInfo().mHitReaction.Reset();
        mPlayer.GetStatusInfo().mHitReaction.mKeepDefaultReaction = c.mKeepDefault;
        Hit(mPlayer, c.mKind, c.mState);
        goal.Update();
        EXPECT_EQ(Played(mPlayer), c.mExpected) << c.mKind << " in " << c.mState;
        // Every reaction clears the pending hit on every machine.
        ASSERT_EQ(CountSent(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT), 1);
        // The count asserted above guarantees that the list is not empty, so back() is defined; it
        // also pins the clear as the last event of the update.
        EXPECT_EQ(Sent().back().mActor, &mPlayer);
    }
    // Out of a hit reaction the choice is forced, and the forced-state bytes say so.
    EXPECT_TRUE(mPlayer.GetStatusInfo().mForcedStateSet);
    // These bytes are what the last row left behind, so the table has to end on a row that starts
    // outside a hit reaction, here state 62.
    EXPECT_FALSE(mPlayer.GetStatusInfo().mForcedStateCompanion);
}

// Skeleton 0 plays 674 for kinds 2 and 21, while skeleton 9 plays 675 for kind 2. The drop flag
// gives 670 on both. A snap, the mermaid flag or the soft event brings skeleton 0 to 675 as well,
// even for a kind that would otherwise play something else.
TEST_F(HitReactionGoals, SurvivorsPlayTheirOwnReactions) {
    struct tCase {
        int32_t mKind, mSkeleton;
        bool mDropHeld, mSnap, mMermaid;
        uint32_t mEvent;
        int32_t mExpected;
    } cases[] = {
        {0, 0, false, false, false, 0, 675},  {2, 0, false, false, false, 0, 674},
        {21, 0, false, false, false, 0, 674}, {0, 0, true, false, false, 0, 670},
        {2, 9, false, false, false, 0, 675},  {0, 9, true, false, false, 0, 670},
        {14, 0, false, false, true, 0, 675},  {14, 9, false, false, false, 0, 675},
        {2, 0, false, true, false, 0, 675},   {2, 0, false, false, false, cHitReactionGoal::EVENT_SOFT_REACTION, 675},
    };
    cHitReactionGoal goal(&mNPC);
    // Without this the rows would run through the rules for other actors and fail for a misleading
    // reason.
    ASSERT_TRUE(mNPC.IsSurvivorNPC());
    for (const tCase& c : cases) {
        goal.Reset();
        goal.mParams.mDropHeld = c.mDropHeld;
        tHitReactionStatus& hit = mNPC.GetStatusInfo().mHitReaction;
        hit.Reset();
        hit.mHitSnap = c.mSnap;
        // Written for every row, but a row without mSnap makes no claim about the position.
        hit.mHoldPosition = COORD3(3.0f, 0.0f, 4.0f);
        hit.mMermaidFlag = c.mMermaid;
        mNPC.mSkeletonKind = c.mSkeleton;
        // Puts the NPC back at the origin, so an x of 3 after the update can come only from the
        // snap.
        mNPC.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.5f);
        // A row without an event passes the hash 0, which makes one active event that must match
        // no rule.
        Hit(mNPC, c.mKind, 677, {c.mEvent});
        goal.Update();
        EXPECT_EQ(Played(mNPC), c.mExpected) << c.mKind << " skeleton " << c.mSkeleton;
        if (c.mSnap) {
            EXPECT_NEAR(mNPC.GetPosition().x, 3.0f, 1e-5f) << "a snapping survivor reacts at its hold position";
            // The snap moves the actor but keeps the heading of 0.5 given by SetAnimFrame.
            EXPECT_NEAR(mNPC.GetHeading(), 0.5f, 1e-5f);
        }
        if (c.mSnap || c.mMermaid || c.mEvent != 0) {
            EXPECT_EQ(goal.mParams.mReactionValue, 0);
        }
    }
}

// Both props lead to state 670; the difference lies in the attach event, sent once for the crate
// and not at all for the rope.
TEST_F(HitReactionGoals, AKillingHitOnASurvivorDropsWhatItHoldsButTheRope) {
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cHitReactionGoal goal(&mNPC);
    for (const auto& [name, dropped] : {std::pair{"Crate", true}, std::pair{"ZaverudRope", false}}) {
        cDynamicProp* prop = testsupport::MakeNamedProp(environment, name, COORD3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(prop, nullptr);
        mNPC.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        goal.mParams.mDropHeld = true;
        Hit(mNPC, 0, 677);
        goal.Update();
        EXPECT_EQ(Played(mNPC), 670) << name;
        ASSERT_EQ(CountSent(cPlayerAttachToObjectDataBroadcastEvent::TYPE), dropped ? 1 : 0) << name;
        if (dropped) {
            // Index 0 means that the drop goes out ahead of the event that clears the pending hit.
            EXPECT_EQ(Sent()[0].mActor, &mNPC);
            EXPECT_EQ(Sent()[0].mAction, 4) << "the drop's state";
        }
        // The hand gives up its handle before the prop is destroyed, so the next round starts with
        // an empty slot.
        mNPC.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
        environment.DestroyPropByPointer(prop);
    }
}

// Kind 14 starts the ejection on an ordinary player, so state 888 shows that the skeleton test
// comes before the kind.
TEST_F(HitReactionGoals, TheZombieSkinnedActorAlwaysPlaysTheZombieReaction) {
    cHitReactionGoal goal(&mPlayer);
    mPlayer.mSkeletonKind = 1;
    Hit(mPlayer, 14, 62);
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 888);
    // Coming from state 62 a plain request is enough; forcing is kept for the restart below.
    EXPECT_EQ(mPlayer.mForced, -1);
    EXPECT_EQ(CountSent(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT), 1);
    // Held by a zombie in the reaction already, it starts again.
    Hit(mPlayer, 0, 888, {cHitReactionGoal::EVENT_ZOMBIE_HOLD});
    goal.Update();
    EXPECT_EQ(mPlayer.mForced, 888);
}

// A hit on the carrier adds 0.25 to the carried NPC's meter, capped at 1. Kinds 14, 11, 2, 9 and 7
// drop it whatever the meter says; for kind 0 the meter must exceed the tolerance. From 0.3 it
// reaches 0.55, above 0.5, and drops; from 0.9 it is capped at 1.0, which equals the tolerance and
// holds. Skeleton 7 is not dropped in either way.
TEST_F(HitReactionGoals, ACarriedNPCFeelsTheHitAndIsDroppedOnTheHeavyKinds) {
    struct tCase {
        int32_t mKind, mCarriedSkeleton;
        float mMeter, mTolerance;
        bool mDropped;
    } cases[] = {
        {14, 0, 0.0f, 1.0f, true}, {11, 0, 0.0f, 1.0f, true}, {2, 0, 0.0f, 1.0f, true},   {9, 0, 0.0f, 1.0f, true},
        {7, 0, 0.0f, 1.0f, true},  {0, 0, 0.0f, 1.0f, false}, {14, 7, 0.0f, 1.0f, false}, {0, 0, 0.9f, 1.0f, false},
        {0, 0, 0.3f, 0.5f, true},  {0, 7, 0.3f, 0.5f, false},
    };
    cHitReactionGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        cHumanStatusInfo& status = mPlayer.GetStatusInfo();
        // Set again for each row, so that a row after a drop starts out carrying.
        status.mCarriedActor = tActorHandle::Of(&mNPC);
        mNPC.mSkeletonKind = c.mCarriedSkeleton;
        // The meter and the tolerance belong to the carried NPC, although the hit lands on the
        // player.
        tHitReactionStatus& carried = mNPC.GetStatusInfo().mHitReaction;
        carried.mCarriedHitMeter = c.mMeter;
        carried.mCarriedHitTolerance = c.mTolerance;
        Hit(mPlayer, c.mKind, 62);
        goal.Update();
        EXPECT_NEAR(carried.mCarriedHitMeter, std::fmin(c.mMeter + 0.25f, 1.0f), 1e-6f);
        const bool dropped = CountSent(cAttachToNPCBroadcastEvent::TYPE) == 1;
        EXPECT_EQ(dropped, c.mDropped) << c.mKind << " skeleton " << c.mCarriedSkeleton;
        if (dropped) {
            // As with props, the drop is the first event of the update, before the clear.
            EXPECT_EQ(Sent()[0].mAction, 2);
            EXPECT_EQ(Sent()[0].mActor, &mPlayer);
            EXPECT_EQ(Sent()[0].mSecond, &mNPC);
        }
        // Still carrying, the reaction is the carrier's; once dropped, the kind's own.
        if (dropped) {
            EXPECT_NE(Played(mPlayer), 287) << c.mKind;
        } else {
            EXPECT_EQ(Played(mPlayer), 287) << c.mKind;
        }
    }
}

// Outside a minigame kind 12 gives this player 156. Under minigame 9 the same hit gives 249 and
// under minigame 3 it gives 286, so the minigame is looked at before the kind.
TEST_F(HitReactionGoals, AMinigameTakesThePlainOrThePikesHeavyReaction) {
    cMiniGameManager& minigames = *mWorld.Scene().GetAIManager()->GetMiniGameManager();
    cHitReactionGoal goal(&mPlayer);
    for (const auto& [minigame, expected] : {std::pair{9, 249}, std::pair{3, 286}}) {
        minigames.SetCurrentMiniGame(minigame);
        Hit(mPlayer, 12, 62);
        goal.Update();
        EXPECT_EQ(Played(mPlayer), expected) << minigame;
    }
    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
}

// The get-up is turned round in time: a survivor 0.3 of the way through state 672 would enter 674
// at 0.7. The recorder passes the call on, so the controller itself holds the result.
TEST_F(HitReactionGoals, AHitOnAGettingUpSurvivorStartsTheHeavyReactionAtTheRestOfTheTime) {
    cHitReactionGoal goal(&mNPC);
    Hit(mNPC, 2, 672);
    goal.Update();
    const cAnimStateController& main = *mNPC.GetAnimController(MAIN);
    EXPECT_EQ(main.mDesiredState, 674);
    EXPECT_NEAR(main.GetStartTime(), 1.0f - main.GetNormalizedTime(), 1e-6f);
    EXPECT_TRUE(mNPC.GetStatusInfo().mForcedStateSet);
}

// With a start at 10 and a length of 2, sixty percent falls at 11.2. At 11.3 the actor goes to 593
// if it may get up or its lying kind is 2, and otherwise stays in 594. A pending hit at 11.24, or
// 62 percent, does not stop the landing, but at 11.4, or 70 percent, it starts 594 again.
TEST_F(HitReactionGoals, TheRerodiHitLandsAfterSixtyPercentOnlyWhenItMayGetUp) {
    struct tCase {
        float mNow, mDuration;
        int32_t mLyingKind;
        bool mGetUp, mPending;
        int32_t mExpected;
        bool mForced;
    } cases[] = {
        {10.5f, 2.0f, 0, true, false, 594, false},
        {11.3f, 2.0f, 0, false, false, 594, false},
        {11.3f, 2.0f, 0, true, false, 593, true},
        {11.3f, 2.0f, 2, false, false, 593, true},
        {11.24f, 2.0f, 0, true, true, 593, true},
        {11.4f, 2.0f, 0, true, true, 594, true},
        // A reaction without a length is over: no division by it, no reaction that never ends.
        {10.0f, 0.0f, 0, true, false, 593, true},
        {10.0f, -1.0f, 0, false, true, 594, true},
    };
    cHitReactionGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        tHitReactionStatus& hit = mPlayer.GetStatusInfo().mHitReaction;
        hit.Reset();
        hit.mReactionStartTime = 10.0f;
        hit.mReactionDuration = c.mDuration;
        hit.mLyingKind = c.mLyingKind;
        hit.mGetUpAllowed = c.mGetUp;
        hit.mFloorHeading = 1.25f;
        gNow = c.mNow;
        Hit(mPlayer, 11, 594);
        // Hit has just raised the pending flag, so rows that test the mere passing of time lower
        // it again.
        if (!c.mPending) mPlayer.GetStatusInfo().mPendingHit = false;
        goal.Update();
        EXPECT_EQ(Played(mPlayer), c.mExpected) << c.mNow << " " << c.mDuration;
        // State 594 is expected both while waiting and when struck again; whether it was forced is
        // what tells the two apart.
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mNow << " " << c.mDuration;
        EXPECT_TRUE(hit.mRerodiStarted);
        if (c.mExpected == 593) {
            EXPECT_TRUE(hit.mGetUpMarked);
            EXPECT_NEAR(mPlayer.GetHeading(), 1.25f, 1e-5f) << "it lands facing the floor's heading";
        }
    }
}

// The goal walks the seats in order. A rider whose own pending hit is of kind 11 is reported with
// action 3, like the player; the one hit with kind 0 gets action 1.
TEST_F(HitReactionGoals, ThrownOffAVehicleTheRiderAndEveryOtherRiderHearOnce) {
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Car", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    cVehicle vehicle(prop);
    cPlayerActor other(&mWorld.Scene(), 0, 1);
    vehicle.AttachActor(0, &mPlayer);
    vehicle.AttachActor(1, &mNPC);
    vehicle.AttachActor(2, &other);
    // Asked for directly and not through Hit: the pending kind is enough to choose this rider's
    // action, and its state does not matter here.
    mNPC.GetStatusInfo().RequestReaction(11, 0.0f, 0.0f);  // thrown off as well
    other.GetStatusInfo().RequestReaction(0, 0.0f, 0.0f);
    mPlayer.GetStatusInfo().mVehicle = &vehicle;
    cHitReactionGoal goal(&mPlayer);
    Hit(mPlayer, 11, 62);
    goal.Update();
    EXPECT_EQ(Played(mPlayer), 594);
    struct tExpected {
        const cGameActor* mActor;
        int32_t mAction;
    } expected[] = {{&mPlayer, 3}, {&mNPC, 3}, {&other, 1}};
    // The clear event lands in the same list, so the vehicle events are picked out before order
    // and number are compared.
    std::vector<tSent> exits;
    for (const tSent& sent : Sent())
        if (sent.mType == cPlayerEnterExitVehicleBroadcastEvent::TYPE) exits.push_back(sent);
    // Stops the test on a wrong number, because the loop below uses the same index in expected.
    ASSERT_EQ(exits.size(), 3u);
    for (size_t i = 0; i < exits.size(); ++i) {
        EXPECT_EQ(exits[i].mActor, expected[i].mActor) << i;
        EXPECT_EQ(exits[i].mAction, expected[i].mAction) << i;
    }
    // The sequence has started: the next frame of it sends nothing again.
    Hit(mPlayer, 11, 594);
    goal.Update();
    EXPECT_EQ(CountSent(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 0);
    // The vehicle is a local and dies before the fixture's player, so the player and the prop both
    // let go of it here, ahead of the prop's destruction.
    mPlayer.GetStatusInfo().mVehicle = nullptr;
    prop->SetExtension(nullptr);
    environment.DestroyPropByPointer(prop);
}

// Airborne, phase 1 asks for 377 and phase 2 for 379. On the ground an unhandled landing asks for
// 378 whatever the phase; once it is handled, phase 0 launches with 376 and moves to phase 1,
// phase 1 gives 382 and phase 3 gives 381.
TEST_F(HitReactionGoals, TheEjectionGoesOnFromWhereItsRecordStands) {
    struct tCase {
        bool mAirborne;
        int32_t mPhase;
        bool mLandingHandled;
        float mThreshold;
        int32_t mExpected, mPhaseAfter;
    } cases[] = {
        {true, 1, true, 0.0f, 377, 1},   {true, 2, true, 0.0f, 379, 2},  {false, 2, false, 0.0f, 378, 2},
        {false, 1, true, 5.0f, 382, 1},  {false, 0, true, 5.0f, 376, 1}, {false, 3, true, 0.0f, 381, 3},
        {false, 0, false, 0.0f, 378, 0},
    };
    cHitReactionGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        tEjectionRecord& record = mPlayer.GetStatusInfo().mHitReaction.mEjection;
        record = tEjectionRecord{};
        // Marks the sequence as already begun, so the goal continues from the record and does not
        // launch the actor afresh.
        record.mEjectPositionActivated = true;
        record.mAirborne = c.mAirborne;
        record.mPhase = c.mPhase;
        record.mLandingHandled = c.mLandingHandled;
        record.mVerticalThreshold = c.mThreshold;
        record.mFlyDirectionX = 1.0f;
        record.mFlyDirectionZ = 0.0f;
        mPlayer.GetStatusInfo().mEjectState = cActorStatusInfo::EJECT_FLYING;
        Hit(mPlayer, 0, 381);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << c.mAirborne << " " << c.mPhase;
        EXPECT_EQ(mPlayer.mForced, -1) << "inside the sequence nothing is forced";
        EXPECT_EQ(record.mPhase, c.mPhaseAfter) << c.mAirborne << " " << c.mPhase;
        // Only hitting the ground lands the flying body.
        const bool landed = !c.mAirborne && c.mPhase == 2;
        // The row on the ground in phase 0 also plays 378, yet its eject state stays at flying: it
        // takes phase 2 to land the body.
        EXPECT_EQ(mPlayer.GetStatusInfo().mEjectState,
                  landed ? cActorStatusInfo::EJECT_LANDED : cActorStatusInfo::EJECT_FLYING);
        mPlayer.GetStatusInfo().mEjectState = 0;
        if (c.mExpected == 376) {
            EXPECT_TRUE(record.mAirborne);
            EXPECT_EQ(record.mDirection, 1);
            // The body faces against its flight. Flying along +x gives 1.5708 + 3.1416 = 4.7124,
            // and the record keeps that value without wrapping it into a half turn.
            EXPECT_NEAR(record.mHeading, std::atan2(1.0f, 0.0f) + 3.14159265f, 1e-5f);
        }
    }
    // The knock-back hit starts the sequence by launching the actor once and marking the debug display.
    mPlayer.GetStatusInfo().mHitReaction.Reset();
    mWorld.Scene().GetDebugMarkers().Clear();
    for (cHumanActor* actor : {static_cast<cHumanActor*>(&mPlayer), static_cast<cHumanActor*>(&mNPC)}) {
        actor->GetStatusInfo().mHitReaction.Reset();
        // Hit needs the recorder type for Clear, which the base pointer of the loop does not
        // offer, so the call goes to the member itself.
        if (actor == &mPlayer)
            Hit(mPlayer, 14, 62);
        else
            Hit(mNPC, 14, 677);
        cHitReactionGoal knockBack(actor);
        knockBack.Update();
        const int32_t forced = actor == &mPlayer ? mPlayer.mForced : mNPC.mForced;
        // The test accepts any state from 376 to 382, since the point is that the sequence was
        // entered by force.
        EXPECT_TRUE(forced >= 376 && forced <= 382) << forced;
        EXPECT_TRUE(actor->GetStatusInfo().mHitReaction.mEjection.mEjectPositionActivated);
    }
    EXPECT_GE(mWorld.Scene().GetDebugMarkers().GetCount(), 2);
}

// States 130, 664 and 729 force 866 whatever mFly says. From other states 867 is requested without
// mFly; with it the player gets 173 and a survivor in control state 0 gets 672.
TEST_F(HitReactionGoals, TheEjectedGoalLeavesARideAtOnceElseFlies) {
    struct tCase {
        bool mSurvivor, mFly;
        int32_t mState, mExpected;
        bool mForced;
        // The default lets rows leave this out; one row sets 2 and falls back from 672 to 173.
        int32_t mControlState = 0;
    } cases[] = {
        {false, false, 130, 866, true}, {true, false, 664, 866, true}, {false, true, 729, 866, true},
        {false, false, 62, 867, false}, {false, true, 62, 173, false}, {true, true, 677, 672, false},
        {true, false, 677, 867, false},
        // Only an NPC in control state 0 gets up as a survivor.
        {true, true, 677, 173, false, 2},
    };
    for (const tCase& c : cases) {
        cHumanActor& actor = c.mSurvivor ? static_cast<cHumanActor&>(mNPC) : mPlayer;
        mNPC.mControlState = c.mControlState;
        cEjectedGoal goal(&actor);
        goal.mParams.mFly = c.mFly;
        PutInAnimState(actor, c.mState);
        // Both recorders are cleared after the state change, so what is read below comes from the
        // goal.
        mPlayer.Clear();
        mNPC.Clear();
        goal.Update();
        const int32_t forced = c.mSurvivor ? mNPC.mForced : mPlayer.mForced;
        const int32_t requested = c.mSurvivor ? mNPC.mRequested : mPlayer.mRequested;
        EXPECT_EQ(c.mForced ? forced : requested, c.mExpected) << c.mState << " fly " << c.mFly;
    }
    mNPC.mControlState = 0;
}

// The list does not grow or drop its oldest entry: the add after the last free place begins again
// at index 0 and the count falls to 1.
TEST_F(HitReactionGoals, AFullMarkerListStartsAgainFromItsFirstEntry) {
    cDebugMarkerList markers;
    for (int32_t i = 0; i < cDebugMarkerList::NUM_MARKERS; ++i)
        markers.AddPoint(COORD3(float(i), 0.0f, 0.0f), 0, "hit ground", 1.5f);
    EXPECT_EQ(markers.GetCount(), cDebugMarkerList::NUM_MARKERS);
    EXPECT_STREQ(markers.Get(0).mLabel, "hit ground frame<1.50>");
    // The 80 letters alone exceed the label, so the frame suffix is lost as well; 63 characters
    // and the terminator remain.
    markers.AddRay(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 2.0f), 0, std::string(80, 'x').c_str(), 2.0f);
    EXPECT_EQ(markers.GetCount(), 1);
    EXPECT_TRUE(markers.Get(0).mTwoPoints);
    EXPECT_EQ(std::strlen(markers.Get(0).mLabel), 63u) << "a label is cut to its 63 characters";
}

}  // namespace
