// The status info's animation-state-set queries over a real actor's controllers: 891 as the current
// state, the partner sub-states, NPC widening, the history and event rules, the action category and
// the aim weight.
#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"

#include <gtest/gtest.h>

#include <functional>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// As a query argument this asks about the actor's current state; held by a controller it means
// there is no current state.
constexpr int32_t NONE = cActorStatusInfo::NO_ANIM_STATE;

// GoogleTest builds a new fixture object for each test, so the role, states and events set in one
// test do not reach the next.
class AnimStateSets : public ::testing::Test {
protected:
    cAnimStateController& Main() { return *mActor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER); }
    const cHumanStatusInfo& Status() const { return mActor.GetStatusInfo(); }
    // The events the actor's controllers had active after its last update.
    void SetActiveEvents(std::initializer_list<uint32_t> hashes) {
        // The count is reset first, so the new list replaces the old one and an empty list leaves
        // no active event. The list must fit into mActiveAnimEvents.
        mActor.mActiveAnimEventCount = 0;
        for (uint32_t hash : hashes) mActor.mActiveAnimEvents[mActor.mActiveAnimEventCount++] = hash;
    }
    // Nothing here turns the role back, so checks on a player have to come before the first call
    // in a test.
    void MakeNPC(int32_t actionStatus) {
        mActor.mRole = ROLE_NPC;
        mActor.GetStatusInfo().mNPCActionStatus = actionStatus;
    }

    cGameActor mActor{nullptr};
};

TEST(AnimStateSetBits, IdsOutsideTheStateRangeAreNeverMembers) {
    using animstatesets::tAnimStateSet;
    // The range overshoots both ends, so the count matches NUM_IDS only if the ids below 0 and
    // past the last one are dropped instead of landing on other bits.
    constexpr tAnimStateSet all = animstatesets::Range(-5, 900);
    EXPECT_EQ(all.Count(), animstatesets::NUM_IDS);
    for (int32_t id : {-1, 892, 100000}) EXPECT_FALSE(all.Contains(id)) << id;
    // These asserts fail the build rather than the test. 891 is still a valid id and 892, tested
    // above, is the first one outside.
    static_assert(animstatesets::SET_37.Contains(891), "no state counts as idle");
    static_assert(!animstatesets::SET_62_ALT.Contains(613) && animstatesets::SET_62_ALT.Contains(725));
    // 120 is in and 121 is out, which pins an edge of the set.
    static_assert(animstatesets::SET_22.Contains(22) && animstatesets::SET_22.Contains(120) &&
                  !animstatesets::SET_22.Contains(121));
}

TEST_F(AnimStateSets, NoStateAndTheArgument891MeanTheCurrentState) {
    // A new actor has no current state, so this must run before the first PutInAnimState.
    EXPECT_EQ(Status().GetCurrentAnimState(), NONE);
    // The argument falls back to the current state, which is also 891, and set 37 contains that
    // id.
    EXPECT_TRUE(Status().IsInAnimStateSet37(NONE)) << "no state at all is idle";
    PutInAnimState(mActor, 298);
    // The actor stays in 298 while the arguments vary, so a query that ignores its argument fails.
    // Set 37 is false for NONE, which reads 298, and true for a given 62.
    const struct {
        const char* mName;
        std::function<bool(int32_t)> mQuery;
        int32_t mArgument;
        bool mExpected;
    } cases[] = {
        {"37 current", [&](int32_t s) { return Status().IsInAnimStateSet37(s); }, NONE, false},
        {"37 given", [&](int32_t s) { return Status().IsInAnimStateSet37(s); }, 62, true},
        {"298 current", [&](int32_t s) { return Status().IsInAnimStateSet298(s); }, NONE, true},
        {"298 given", [&](int32_t s) { return Status().IsInAnimStateSet298(s); }, 62, false},
        {"21 given", [&](int32_t s) { return Status().IsInAnimStateSet21(s); }, 286, true},
        {"21 current not given", [&](int32_t s) { return Status().IsInAnimStateSet21(s); }, 593, false},
        {"33 given", [&](int32_t s) { return Status().IsInAnimStateSet33(s); }, 383, true},
        {"754 given", [&](int32_t s) { return Status().IsInAnimStateSet754(s); }, 769, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mQuery(c.mArgument), c.mExpected) << c.mName;
    // The hit reactions that count only as the current state.
    PutInAnimState(mActor, 593);
    // The argument 0 is not in the set, yet the query is true because the current state is checked
    // as well. Above, 593 given as the argument while the actor was in 298 was false.
    EXPECT_TRUE(Status().IsInAnimStateSet21(0));
}

TEST_F(AnimStateSets, ThePartnerStatesReadAsTheirSubStates) {
    // The two slots get different sub-states so that reading the wrong slot shows: 624 has to give
    // the PING slot's 62 and 625 the PONG slot's 636.
    Main().mRemoteControl.mSlots[tRemoteControlRequest::PING].mSubState = 62;
    Main().mRemoteControl.mSlots[tRemoteControlRequest::PONG].mSubState = 636;
    PutInAnimState(mActor, 624);
    EXPECT_EQ(Status().GetCurrentAnimState(), 62);
    EXPECT_TRUE(Status().IsInAnimStateSet37());
    PutInAnimState(mActor, 625);
    EXPECT_TRUE(Status().IsInAnimStateSet636b());
    EXPECT_FALSE(Status().IsInAnimStateSet37());
}

TEST_F(AnimStateSets, AnNPCsActionStatusWidensItsQueriesAndAPlayersNever) {
    // State 0 is in none of the sets queried below, so a true answer can come only from the action
    // status.
    PutInAnimState(mActor, 0);
    // The status is written directly instead of through MakeNPC, because the role has to stay a
    // player's for the next check.
    mActor.GetStatusInfo().mNPCActionStatus = animstatesets::NPC_ACTION_IDLE;
    EXPECT_FALSE(Status().IsInAnimStateSet37()) << "a player is never widened";
    const struct {
        int32_t mStatus;
        std::function<bool()> mQuery;
        const char* mName;
    } cases[] = {
        {animstatesets::NPC_ACTION_IDLE, [&] { return Status().IsInAnimStateSet37(); }, "idle"},
        {animstatesets::NPC_ACTION_RUN, [&] { return Status().IsInAnimStateSet298(); }, "run"},
        {animstatesets::NPC_ACTION_DEAD, [&] { return Status().IsInAnimStateSet33(); }, "dead"},
        {animstatesets::NPC_ACTION_VULNERABLE_HITREACT, [&] { return Status().IsInAnimStateSet21(); }, "hit"},
        {animstatesets::NPC_ACTION_VULNERABLE, [&] { return Status().IsVulnerable(); }, "vulnerable"},
        {animstatesets::NPC_ACTION_SHOOT, [&] { return Status().IsInAnimStateSet49Ext(); }, "shoot"},
        {animstatesets::NPC_ACTION_RELOAD, [&] { return Status().IsInAnimState40(); }, "reload"},
    };
    // Each query runs with its status and again with NPC_ACTION_NONE; the second run proves that
    // the status made the first one true.
    for (const auto& c : cases) {
        MakeNPC(c.mStatus);
        EXPECT_TRUE(c.mQuery()) << c.mName;
        MakeNPC(animstatesets::NPC_ACTION_NONE);
        EXPECT_FALSE(c.mQuery()) << c.mName;
    }
    MakeNPC(animstatesets::NPC_ACTION_PIVOT);
    EXPECT_FALSE(Status().IsInAnimStateSet467()) << "not with the current state";
    // The value passed is the same state 0 the default argument reads, so it is the passing of an
    // explicit state that lets the pivot status count here.
    EXPECT_TRUE(Status().IsInAnimStateSet467(Status().GetCurrentAnimState())) << "the state passed explicitly";
}

TEST_F(AnimStateSets, HistoryFlagAndEventRules) {
    PutInAnimState(mActor, 593);
    EXPECT_FALSE(Status().IsInAnimState594(false));
    EXPECT_TRUE(Status().IsInAnimState594(true));
    // 378 joins the set only when the flag is passed.
    PutInAnimState(mActor, 378);
    EXPECT_FALSE(Status().IsInAnimStateSet376());
    EXPECT_TRUE(Status().IsInAnimStateSet376(true));

    // The second jump state counts only after the first one in the outgoing workspace.
    PutInAnimState(mActor, 317);
    // The lines below write through this pointer, so the test has to stop here if it is null.
    ASSERT_NE(Main().GetPreviousWorkspace(), nullptr);
    EXPECT_FALSE(Status().IsInAnimStateSet316());
    Main().GetPreviousWorkspace()->mState = 639;
    EXPECT_FALSE(Status().IsInAnimStateSet316()) << "317 follows 316 only";
    Main().GetPreviousWorkspace()->mState = 316;
    EXPECT_TRUE(Status().IsInAnimStateSet316());

    PutInAnimState(mActor, 161);
    EXPECT_FALSE(Status().IsFalling());
    EXPECT_FALSE(Status().IsInState161WithEvent());
    // The state stays 161 and only the events change, so the two queries that were false above
    // turn true through the events.
    SetActiveEvents({animstatesets::EVENT_FALL_WINDOW, animstatesets::EVENT_FREEFALL_ATTACK_END});
    EXPECT_TRUE(Status().IsFalling());
    EXPECT_TRUE(Status().IsAirborne());
    EXPECT_TRUE(Status().IsInState161WithEvent());
    EXPECT_FALSE(Status().IsAirborneFree()) << "161 is never free flight";
    EXPECT_TRUE(Status().IsInComboFinisher());
}

TEST_F(AnimStateSets, TheFirstMatchingRuleGivesTheActionCategory) {
    // Rows that share a state or an event show the order of the rules. Event 0x13896072 gives 3 in
    // state 0, but in state 386 the result is 0, so the rule for 386 wins. State 159 gives 2 with
    // the landing event and falls through to 17 without it.
    const struct {
        int32_t mState;
        // The array behind each list lives as long as the table because it is brace-initialised in
        // place. A list assigned later from a temporary would dangle.
        std::initializer_list<uint32_t> mEvents;
        int32_t mCategory;
    } cases[] = {
        {158, {}, 1},
        {159, {animstatesets::EVENT_FREEFALL_ATTACK_LAND}, 2},
        {159, {}, 17},
        {386, {animstatesets::EVENT_0x13896072}, 0},
        {0, {animstatesets::EVENT_0x13896072}, 3},
        {123, {}, 4},
        {152, {animstatesets::EVENT_0x0aa4fba6}, 11},
        {816, {}, 9},
        {0, {animstatesets::EVENT_0x86a1844b}, 13},
        {387, {}, 16},
        {NONE, {}, cActorStatusInfo::NO_ACTION_CATEGORY},
    };
    for (const auto& c : cases) {
        PutInAnimState(mActor, c.mState);
        // An empty list has to clear the previous row's event; otherwise the second 159 row would
        // still give 2.
        SetActiveEvents(c.mEvents);
        EXPECT_EQ(Status().GetActionCategory(), c.mCategory) << c.mState;
    }
}

TEST_F(AnimStateSets, AimingNeedsTheStrafeSetOrItsEventAndBlendsInAndOut) {
    float weight = 0.0f;
    PutInAnimState(mActor, 760);
    // 760 needs no event and gives the full weight.
    EXPECT_TRUE(Status().CanAim(false, &weight));
    EXPECT_FLOAT_EQ(weight, 1.0f);
    EXPECT_FALSE(Status().CanAim(true, &weight)) << "blocked";
    // Only the outgoing state changes here, and 173 there is enough to refuse aiming in 760. It is
    // put back to NONE below so that it does not refuse the later cases too.
    Main().GetPreviousWorkspace()->mState = 173;
    EXPECT_FALSE(Status().CanAim(false)) << "just got up";
    Main().GetPreviousWorkspace()->mState = NONE;

    PutInAnimState(mActor, 682);
    EXPECT_FALSE(Status().CanAim(false)) << "outside the strafe set without the aim event";
    SetActiveEvents({animstatesets::EVENT_AIM_ALLOWED});
    // The workspace time drives the blend. At 0.25, state 682 blends in with weight 0.25, and 679
    // blends out with 1 - 0.25 = 0.75.
    Main().GetCurrentWorkspace()->mTime = 0.25f;
    EXPECT_TRUE(Status().CanAim(false, &weight));
    EXPECT_FLOAT_EQ(weight, 0.25f);
    // PutInAnimState writes only the current state, so the event and the time of 0.25 carry over
    // from the case above.
    PutInAnimState(mActor, 679);
    EXPECT_TRUE(Status().CanAim(false, &weight));
    EXPECT_FLOAT_EQ(weight, 0.75f);
}

TEST_F(AnimStateSets, CompoundChecks) {
    PutInAnimState(mActor, 731);
    // 731 alone counts as not running; the desired state 730 is what reverses the answer.
    Main().mDesiredState = 730;
    EXPECT_FALSE(Status().IsNotRunning()) << "stopping on the way into a run";
    Main().mDesiredState = NONE;
    EXPECT_TRUE(Status().IsNotRunning());
    PutInAnimState(mActor, 636);
    EXPECT_FALSE(Status().IsNotRunning());
    mActor.mSkeletonKind = 9;
    EXPECT_TRUE(Status().IsNotRunning()) << "skeleton kind 9 never runs";

    PutInAnimState(mActor, 754);
    EXPECT_TRUE(Status().IsStrafingOrPendingStrafe(false)) << "no outgoing workspace";
    // With false passed, an outgoing 293 turns the answer off; with true passed it does not
    // matter.
    Main().GetPreviousWorkspace()->mState = 293;
    EXPECT_FALSE(Status().IsStrafingOrPendingStrafe(false));
    EXPECT_TRUE(Status().IsStrafingOrPendingStrafe(true));

    PutInAnimState(mActor, 722);
    EXPECT_FALSE(Status().IsSpittingAtTarget());
    // State 722 is not enough by itself; the entry in slot 3 has to be there as well.
    mActor.GetStatusInfo().mStatusEffects[3] = {4, 1.5f};
    EXPECT_TRUE(Status().IsSpittingAtTarget());

    // The query is a negative one, so false means that the actor is entering or exiting. 868, one
    // past the last of these, is already outside.
    for (int32_t state : {137, 667, 138, 669, 866, 867}) {
        PutInAnimState(mActor, state);
        EXPECT_FALSE(Status().IsNotEnteringOrExitingVehicle()) << state;
    }
    PutInAnimState(mActor, 868);
    EXPECT_TRUE(Status().IsNotEnteringOrExitingVehicle());
}

TEST_F(AnimStateSets, AnActorCannotActWhileLinkedOrKnockedBackAndARequestForItsStateDecides) {
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    PutInAnimState(mActor, 62);
    EXPECT_TRUE(status.CanAct());
    PutInAnimState(mActor, 380);
    EXPECT_FALSE(status.CanAct()) << "knocked back";
    PutInAnimState(mActor, 378);
    EXPECT_TRUE(status.CanAct()) << "the landings are not knock-back states here";
    PutInAnimState(mActor, 594);
    cSceneObject* pushable = reinterpret_cast<cSceneObject*>(&mActor);  // only compared with null
    // State 594 itself allows acting, as the check after the reset shows, so the refusal comes
    // from the pointer alone.
    status.mRiddenPushable = pushable;
    EXPECT_FALSE(status.CanAct()) << "riding a pushable";
    status.mRiddenPushable = nullptr;
    EXPECT_TRUE(status.CanAct());
    PutInAnimState(mActor, 62);
    status.SetAnimRequest(62, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0u);
    EXPECT_FALSE(status.CanAct()) << "a request for the state the actor is in, without its flag";
    // Bit 3 of the last argument decides when the requested state is the current one: 62 in 62 is
    // refused without the bit and allowed with it. For 63 the bit is clear and the actor may still
    // act.
    status.SetAnimRequest(62, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1u << 3);
    EXPECT_TRUE(status.CanAct());
    status.SetAnimRequest(63, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0u);
    EXPECT_TRUE(status.CanAct()) << "a request for another state";
}

// Ready to shoot: an aim state (754 to 769) with the upper body inactive, in 291, in 293 for a weapon
// with an alternate mode, or in an aim state itself.
TEST_F(AnimStateSets, ReadyToShootNeedsAnAimStateAndAFreeUpperBody) {
    // PutInAnimState reaches only the main controller, so the upper body's state is written
    // directly.
    cAnimStateController& upper = *mActor.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    // 754 and 769 pass as the two ends of the aim range, and 753 and 770 fail just outside it. An
    // upper state of 293 passes only with the alternate mode, while 111 fails even with it.
    const struct {
        int32_t mMain;
        int32_t mUpper;
        bool mAlternate;
        bool mExpected;
    } cases[] = {{754, NONE, false, true}, {769, 450, false, true}, {753, NONE, false, false},
                 {770, NONE, false, false}, {760, 291, false, true}, {760, 293, false, false},
                 {760, 293, true, true},    {760, 762, false, true}, {760, 111, true, false}};
    for (const auto& c : cases) {
        PutInAnimState(mActor, c.mMain);
        upper.mCurrentState = c.mUpper;
        EXPECT_EQ(Status().IsReadyToShoot(c.mAlternate), c.mExpected) << c.mMain << " " << c.mUpper;
    }
}

}  // namespace
