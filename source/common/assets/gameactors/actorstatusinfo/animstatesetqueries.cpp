// The animation-state-set queries of the status info: what the actor is doing, read from its main
// controller's state against the fixed sets, widened by an NPC's action status and by active events.
#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"
#include "source/common/assets/gameactors/gameactor.h"

using namespace animstatesets;

namespace {

// Tests the actor before asking it for the controller, so a caller needs just one null test on the
// result: it covers both a missing actor and an actor without a main controller.
const cAnimStateController* MainController(const cGameActor* actor) {
    return actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
}

// The upper-body controller's current state, NO_STATE when the actor has none.
int32_t UpperBodyState(const cGameActor* actor) {
    if (actor == nullptr) return NO_STATE;
    // This state is returned as the controller holds it. The sub-state substitution that
    // GetCurrentAnimState makes for 624 and 625 is not applied to the upper body.
    const cAnimStateController* upper = actor->GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    return upper != nullptr ? upper->mCurrentState : NO_STATE;
}

}  // namespace

int32_t cActorStatusInfo::GetCurrentAnimState() const {
    const cAnimStateController* main = MainController(mActor);
    if (main == nullptr) return NO_STATE;
    const int32_t state = main->mCurrentState;
    // In these two states the answer comes from a remote-control slot: 624 reads slot 0, 625 reads
    // slot 1. With the main controller in 624 and slot 0 holding 594, the set queries see 594. The
    // substitution is made once and not repeated on the result. Code that needs the raw state must
    // read mCurrentState from the controller, as IsNotRunning and IsInAnimStateSet49Ext do.
    if (state == 624 || state == 625) return main->mRemoteControl.mSlots[state - 624].mSubState;
    return state;
}

int32_t cActorStatusInfo::GetNPCActionStatus() const {
    // The NPC's action status lives on the status info the NPC's states write today; an NPC status
    // info of its own takes it over later. Players have no NPC form.
    if (mActor == nullptr || !mActor->HasNPCStatusInfo()) return -1;
    // A second check after the actor's own: the action status is a member of the human status
    // info, so a status info of another class also ends in -1.
    const cHumanStatusInfo* human = AsHumanStatusInfo();
    return human != nullptr ? human->mNPCActionStatus : -1;
}

bool cActorStatusInfo::HasAnimEvent(uint32_t hash) const {
    // The actor keeps the events of its four controllers, 0 to 3, as they stood after its last update.
    return mActor != nullptr && mActor->HasActiveAnimEvent(hash);
}

// Asks one controller instead of all four. The mask keeps the index within 0 to 3, so an
// out-of-range number wraps onto another controller instead of failing: 5 asks controller 1.
bool cActorStatusInfo::HasAnimEventOn(int32_t controller, uint32_t hash) const {
    return mActor != nullptr && mActor->FindActiveAnimEvent(hash, controller & 3) != nullptr;
}

// Gives the state the main controller was in before the current one, for checks that depend on how
// a state was entered. It is the raw workspace state, so a previous 624 or 625 comes back as such,
// without its slot's sub-state. A missing actor, controller or previous workspace gives NO_STATE.
int32_t cActorStatusInfo::GetPreviousMainState() const {
    const cAnimStateController* main = MainController(mActor);
    const cAnimStateWorkspace* previous = main != nullptr ? main->GetPreviousWorkspace() : nullptr;
    return previous != nullptr ? previous->mState : NO_STATE;
}

// ---- Single states with an argument ----

bool cActorStatusInfo::IsInAnimState298(int32_t state) const { return ResolveState(state) == 298; }
bool cActorStatusInfo::IsInAnimState704(int32_t state) const { return ResolveState(state) == 704; }
// The argument narrows only the state test. An NPC whose action status is reload gets true
// whatever state the caller passes, and the other queries here that join a state test and an
// action status with a plain "or" behave the same way.
bool cActorStatusInfo::IsInAnimState40(int32_t state) const {
    return ResolveState(state) == 40 || HasNPCActionStatus(NPC_ACTION_RELOAD);
}
bool cActorStatusInfo::IsInAnimState594(bool alsoLanding) const {
    const int32_t state = GetCurrentAnimState();
    return state == 594 || (alsoLanding && state == 593);
}

// ---- Sets ----

bool cActorStatusInfo::IsInAnimStateSet224() const { return SET_224.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet646() const { return SET_646.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet611() const { return SET_611.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet604() const { return SET_604.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet605() const { return SET_605.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet595() const { return SET_595.Contains(GetCurrentAnimState()); }

// Differs from its siblings in when the NPC status counts: only if the caller passes a state.
// Called with NO_STATE, the answer rests on SET_467 alone, even while the NPC's action status is
// pivot.
bool cActorStatusInfo::IsInAnimStateSet467(int32_t state) const {
    if (SET_467.Contains(ResolveState(state))) return true;
    return state != NO_STATE && HasNPCActionStatus(NPC_ACTION_PIVOT);
}

bool cActorStatusInfo::IsInAnimStateSet491() const { return SET_491.Contains(GetCurrentAnimState()); }

bool cActorStatusInfo::IsInAnimStateSet37(int32_t state) const {
    return SET_37.Contains(ResolveState(state)) || HasNPCActionStatus(NPC_ACTION_IDLE);
}
bool cActorStatusInfo::IsInAnimStateSet37Ext(int32_t state) const {
    return SET_37_EXT.Contains(ResolveState(state)) || HasNPCActionStatus(NPC_ACTION_IDLE);
}

bool cActorStatusInfo::IsInAnimStateSet752() const { return SET_752.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet152() const { return SET_152.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet686() const { return SET_686.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet137() const { return SET_137.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet138() const { return SET_138.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet803(int32_t state) const { return SET_803.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet298(int32_t state) const {
    return SET_298.Contains(ResolveState(state)) || HasNPCActionStatus(NPC_ACTION_RUN);
}
bool cActorStatusInfo::IsInAnimStateSet636(int32_t state) const { return SET_636.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet636b() const { return SET_636_B.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet650() const { return SET_650.Contains(GetCurrentAnimState()); }

// Reads a running time kept in the status info and does not update it, so the answer is as fresh
// as the last update of that member. The comparison is strict: a time exactly at the limit is not
// yet long.
bool cActorStatusInfo::IsLongInAnimStateSet650() const {
    const float limit = IsNPC() ? LONG_IN_SET_650_NPC_SECONDS : LONG_IN_SET_650_PLAYER_SECONDS;
    return mTimeInAnimStateSet650 > limit;
}

bool cActorStatusInfo::IsInAnimStateSet650b() const {
    const int32_t state = GetCurrentAnimState();
    // The global co-op switch (kept by the co-op session, not built yet) is clear: 526 counts.
    constexpr bool coopSwitch = false;
    return SET_650.Contains(state) || (state == 526 && !coopSwitch);
}

bool cActorStatusInfo::IsInAnimStateSet302() const { return SET_302.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet652() const { return SET_652.Contains(GetCurrentAnimState()); }

// Works in two tiers. States in the first set allow the turn for their whole length; those in the
// second allow it only while the event is active, so one state can answer differently from one
// update to the next.
bool cActorStatusInfo::CanTurnWhileMoving() const {
    const int32_t state = GetCurrentAnimState();
    if (TURN_WHILE_MOVING.Contains(state)) return true;
    return TURN_WHILE_MOVING_EVENT.Contains(state) && HasAnimEvent(EVENT_TURN_WHILE_RUN_JUMP);
}

bool cActorStatusInfo::IsInAnimStateSet651(int32_t state) const { return SET_651.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet754(int32_t state) const { return SET_754.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet41() const {
    return SET_41.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_TAUNT);
}
// The dead status also satisfies IsInAnimStateSet33, so an NPC with that status answers true to
// both queries whatever its main controller plays.
bool cActorStatusInfo::IsInAnimStateSet31() const {
    return SET_31.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_DEAD);
}
bool cActorStatusInfo::IsInAnimStateSet249() const { return SET_249.Contains(GetCurrentAnimState()); }

bool cActorStatusInfo::IsInAnimStateSet376(bool withLanding) const {
    const int32_t state = GetCurrentAnimState();
    return SET_376.Contains(state) || (withLanding && SET_376_LANDING.Contains(state));
}

bool cActorStatusInfo::IsInAnimStateSet306() const { return SET_306.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet173() const { return SET_173.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet156() const { return SET_156.Contains(GetCurrentAnimState()); }

// Either body half is enough: the upper-body controller can make this true while the main
// controller is in a state outside SET_49.
bool cActorStatusInfo::IsInAnimStateSet49() const {
    return SET_49.Contains(GetCurrentAnimState()) || UPPER_BODY_SHOOTING.Contains(UpperBodyState(mActor));
}

bool cActorStatusInfo::IsInAnimStateSet291() const { return SET_291.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet291Ext() const { return SET_291_EXT.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet123() const { return SET_123.Contains(GetCurrentAnimState()); }

// States 317 and 640, when not in the set themselves, count only as the direct continuation of 316
// and 639. Going from 316 to 317 gives true; reaching 317 from any other state gives false. Only
// one step of history is looked at.
bool cActorStatusInfo::IsInAnimStateSet316() const {
    const int32_t state = GetCurrentAnimState();
    if (SET_316.Contains(state)) return true;
    if (state == 317) return GetPreviousMainState() == 316;
    if (state == 640) return GetPreviousMainState() == 639;
    return false;
}

bool cActorStatusInfo::IsInAnimStateSet386() const { return SET_386.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet53() const {
    return SET_53.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_THROW);
}
bool cActorStatusInfo::IsInAnimStateSet46() const {
    return SET_46.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_MELEE);
}
bool cActorStatusInfo::IsInAnimStateSet229() const {
    return SET_229.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_CLEAROUT);
}

// Two sets with different subjects: SET_21 is tested against the resolved argument, SET_21_CURRENT
// against the actor's own state. Passing a state therefore does not turn this into a pure test of
// that state.
bool cActorStatusInfo::IsInAnimStateSet21(int32_t state) const {
    if (SET_21.Contains(ResolveState(state)) || SET_21_CURRENT.Contains(GetCurrentAnimState())) return true;
    return HasNPCActionStatus(NPC_ACTION_HITREACTION) || HasNPCActionStatus(NPC_ACTION_VULNERABLE_HITREACT);
}

bool cActorStatusInfo::IsInAnimStateSet235(int32_t state) const { return SET_235.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet33(int32_t state) const {
    return SET_33.Contains(ResolveState(state)) || HasNPCActionStatus(NPC_ACTION_DEAD);
}
bool cActorStatusInfo::IsInAnimStateSet661() const { return SET_661.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet62() const { return SET_62.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet62Alt() const { return SET_62_ALT.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet158() const { return SET_158.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet158To161() const { return SET_158_TO_161.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet157() const { return SET_157.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet640() const { return SET_640.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet746() const { return SET_746.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet162() const { return SET_162.Contains(GetCurrentAnimState()); }

// The fall window is shared with IsAirborne and IsAirborneRunJump: its states count in all three
// only while the event is active. Changing FALL_WINDOW or its event changes all three answers
// together.
bool cActorStatusInfo::IsFalling() const {
    const int32_t state = GetCurrentAnimState();
    return FALLING.Contains(state) || (FALL_WINDOW.Contains(state) && HasAnimEvent(EVENT_FALL_WINDOW));
}

bool cActorStatusInfo::IsAirborne() const {
    const int32_t state = GetCurrentAnimState();
    return AIRBORNE.Contains(state) || (FALL_WINDOW.Contains(state) && HasAnimEvent(EVENT_FALL_WINDOW));
}

bool cActorStatusInfo::IsAirborneRunJump() const {
    const int32_t state = GetCurrentAnimState();
    return AIRBORNE_RUN_JUMP.Contains(state) || (FALL_WINDOW.Contains(state) && HasAnimEvent(EVENT_FALL_WINDOW));
}

bool cActorStatusInfo::IsInAnimStateSet305() const { return SET_305.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet27(int32_t state) const { return SET_27.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet23(int32_t state) const { return SET_23.Contains(ResolveState(state)); }
bool cActorStatusInfo::IsInAnimStateSet74() const { return SET_74.Contains(GetCurrentAnimState()); }
bool cActorStatusInfo::IsInAnimStateSet593() const { return SET_593.Contains(GetCurrentAnimState()); }

// The argument reaches only the set. State 158 and the event-bound states 159 to 161 are always
// read from the actor itself, so they can give true for an argument outside the set.
bool cActorStatusInfo::IsInSpecialAttack(int32_t state) const {
    if (SPECIAL_ATTACK.Contains(ResolveState(state))) return true;
    return GetCurrentAnimState() == 158 || IsInState159WithEvent() || IsInState161WithEvent();
}

// Contains IsInSpecialAttack with the same argument, so whatever is true there is true here;
// widening that query widens this one too.
bool cActorStatusInfo::IsInAnimStateSet22(int32_t state) const {
    if (SET_22.Contains(ResolveState(state)) || IsInSpecialAttack(state)) return true;
    return SET_158.Contains(GetCurrentAnimState()) || HasNPCActionStatus(NPC_ACTION_MELEE);
}

// Only COMBO_FINISHER_GIVEN looks at the argument. The tests before it read the actor's current
// state and can answer true on their own.
bool cActorStatusInfo::IsInComboFinisher(int32_t state) const {
    const int32_t current = GetCurrentAnimState();
    if (SET_305.Contains(current)) return true;
    if (IsInState161WithEvent() || IsInState159WithEvent() || current == 158) return true;
    return COMBO_FINISHER_GIVEN.Contains(ResolveState(state));
}

// ---- Events ----

bool cActorStatusInfo::IsInState161WithEvent() const {
    return GetCurrentAnimState() == 161 && HasAnimEvent(EVENT_FREEFALL_ATTACK_END);
}

// Covers 160 as well as 159, and neither counts without the event. GetActionCategory and both
// attack queries rely on this, so a bare 159 is not taken for an attack through this check.
bool cActorStatusInfo::IsInState159WithEvent() const {
    const int32_t state = GetCurrentAnimState();
    return (state == 159 || state == 160) && HasAnimEvent(EVENT_FREEFALL_ATTACK_LAND);
}

bool cActorStatusInfo::HasActiveAnimEvent0x86a1844b() const { return HasAnimEvent(EVENT_0x86a1844b); }
bool cActorStatusInfo::HasActiveAnimEvent0x13896072() const { return HasAnimEvent(EVENT_0x13896072); }
bool cActorStatusInfo::HasActiveAnimEvent0x569d3993() const { return HasAnimEvent(EVENT_0x569d3993); }
bool cActorStatusInfo::HasActiveAnimEvent0x4d0ad4c9() const { return HasAnimEvent(EVENT_0x4d0ad4c9); }
bool cActorStatusInfo::HasActiveAnimEvent0x0aa4fba6() const { return HasAnimEvent(EVENT_0x0aa4fba6); }

bool cActorStatusInfo::HasActiveAnimEvent0xdb77fe17Ext() const {
    if (HasAnimEvent(EVENT_0xdb77fe17)) return true;
    // The collision kind 9 is the actor kind word's; the forced special move is the status's.
    if (mActor != nullptr && mActor->mActorKind == 9) return true;
    return false;
}

bool cActorStatusInfo::IsInAnimStateSet735WithEvent() const {
    const int32_t state = GetCurrentAnimState();
    return state == 735 || (SIT_WITH_EVENT.Contains(state) && HasAnimEvent(EVENT_SIT_WINDOW));
}

// The first match wins, so the order of the tests is a priority and not a numbering. In state 158
// with event 0x13896072 active the result is 1, not 3. Zero is a real category, so a caller must
// compare with NO_ACTION_CATEGORY instead of testing for zero.
int32_t cActorStatusInfo::GetActionCategory() const {
    const int32_t state = GetCurrentAnimState();
    if (state == 158) return 1;
    if (IsInState159WithEvent()) return 2;
    if (IsInState161WithEvent()) return 6;
    // Must stay ahead of the SET_386 test near the end, which gives 16. State 386 itself always
    // leaves here with 0, so 16 is left for other states of that set which no earlier test has
    // claimed.
    if (state == 386) return 0;
    if (HasActiveAnimEvent0x13896072()) return 3;
    if (IsInAnimStateSet123()) return 4;
    if (IsInAnimState152()) return 11;
    if (HasActiveAnimEvent0x0aa4fba6()) return 5;
    if (HasActiveAnimEvent0x569d3993()) return 8;
    if (IsInAnimState375()) return 7;
    if (IsInAnimStateSet305() || IsInAnimState816()) return 9;
    if (HasActiveAnimEvent0x4d0ad4c9()) return 10;
    if (HasActiveAnimEvent0x86a1844b()) return 13;
    // The grapple states 21 and 22 (codes 14 and 12) come with the zombie grapple record.
    if (IsInAnimStateSet386()) return 16;
    return NO_ACTION_CATEGORY;
}

// ---- Compound checks ----

bool cActorStatusInfo::IsNotRunning() const {
    if (mActor != nullptr && mActor->mSkeletonKind == 9) return true;
    const cAnimStateController* main = MainController(mActor);
    // A change towards 730 already counts as running while the controller is still in 731 or 683.
    // With 730 desired and 683 current the result is false, whatever SET_636_B says. Desired and
    // current state are read from the same controller, without the sub-state substitution.
    if (main != nullptr && main->mDesiredState == 730 && (main->mCurrentState == 731 || main->mCurrentState == 683))
        return false;
    return !IsInAnimStateSet636b();
}

bool cActorStatusInfo::IsPivotingInPlace(int32_t state) const {
    if (mActor != nullptr && mActor->IsSurvivorNPC() && IsInAnimStateSet37()) {
        // A survivor NPC standing in SET_37, or with the idle status, is judged by its two turn
        // headings alone, and the state argument is ignored. Headings of 1.00 and 1.04 differ by
        // more than the threshold and give true; 1.00 and 1.03 give false.
        return std::fabs(mTurnHeadingA - mTurnHeadingB) > 0.034906585f;
    }
    const int32_t resolved = ResolveState(state);
    return resolved == 467 || resolved == 723;
}

// Membership of SET_754 is required first, then the previous state decides. With no previous state
// the answer is true. Otherwise it must be 291, a state of SET_754, or 293, which counts only with
// alsoShooting set.
bool cActorStatusInfo::IsStrafingOrPendingStrafe(bool alsoShooting) const {
    if (!IsInAnimStateSet754()) return false;
    const int32_t previous = GetPreviousMainState();
    if (previous == NO_STATE) return true;
    return previous == 291 || (alsoShooting && previous == 293) || SET_754.Contains(previous);
}

bool cActorStatusInfo::IsInAnimStateSet49Ext() const {
    // Takes the raw main state and not GetCurrentAnimState, so in 624 or 625 the slot's sub-state
    // is not considered here.
    const cAnimStateController* main = MainController(mActor);
    if (main != nullptr && SET_49_EXT.Contains(main->mCurrentState)) return true;
    return HasNPCActionStatus(NPC_ACTION_SHOOT) || UPPER_BODY_SHOOTING.Contains(UpperBodyState(mActor));
}

bool cActorStatusInfo::IsReadyToShoot(bool alternate) const {
    const int32_t state = GetCurrentAnimState();
    // Both ends are included: 754 and 769 pass, 753 and 770 do not. The same range is used for the
    // upper body below, but the two states need not be equal: main 754 with upper 769 is ready.
    // Main 760 with upper 293 is ready only with alternate set.
    if (state < 754 || state > 769) return false;
    const int32_t upper = UpperBodyState(mActor);
    return upper == NO_STATE || upper == 450 || upper == 291 || (alternate && upper == 293) ||
           (upper >= 754 && upper <= 769);
}

bool cActorStatusInfo::IsExtraControllerInState857() const { return UpperBodyState(mActor) == 857; }

bool cActorStatusInfo::CanStartPivot() const {
    if (IsInAnimStateSet298() || IsInAnimStateSet302()) return true;
    const int32_t state = GetCurrentAnimState();
    if (CAN_START_PIVOT.Contains(state)) return true;
    // An actor already in 467 or 723 is turned away before the controller is asked, so a pivot
    // under way does not qualify through a transition to 467. The set tests above come first and
    // would still win. The null test also protects the call on mActor that follows.
    if (state == 467 || state == 723 || mActor == nullptr) return false;
    cAnimStateController* main = mActor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr && main->HasTransitionFor(467);
}

// A survivor NPC answers true in every state; for other actors only 640 and 317 count, with no
// look at the state before them, unlike IsInAnimStateSet316.
bool cActorStatusInfo::IsInRunJumpBOrControlled() const {
    const int32_t state = GetCurrentAnimState();
    if (state == 640 || state == 317) return true;
    return mActor != nullptr && mActor->IsSurvivorNPC();
}

// The second status also counts as a hit reaction in IsInAnimStateSet21, so a vulnerable NPC that
// is reacting to a hit answers true to both queries.
bool cActorStatusInfo::IsVulnerable() const {
    return HasNPCActionStatus(NPC_ACTION_VULNERABLE) || HasNPCActionStatus(NPC_ACTION_VULNERABLE_HITREACT);
}

bool cActorStatusInfo::IsNotEnteringOrExitingVehicle() const {
    return !ENTERING_OR_EXITING_VEHICLE.Contains(GetCurrentAnimState());
}

bool cActorStatusInfo::IsSpittingAtTarget() const { return GetCurrentAnimState() == 722 && HasStatusEffect(4); }

// A forced move overrides everything else. IsInAnimStateSet316 depends on history, so an airborne
// 317 entered from 316 is not free, while the same state entered another way can be.
bool cActorStatusInfo::IsAirborneFree() const {
    if (mForcedMoveSet) return false;
    return IsAirborne() && !IsInAnimStateSet316() && !SET_158.Contains(GetCurrentAnimState());
}

bool cActorStatusInfo::CanAim(bool blocked, float* weight) const {
    // Written before the first refusal, so a caller that passes a pointer gets a defined weight
    // even when the answer is false. A null pointer means the caller wants only the yes or no.
    if (weight != nullptr) *weight = 1.0f;
    if (blocked) return false;
    // States of SET_754 need no event. Elsewhere the allowing event must be active, and the
    // blocking event must not be active on the upper-body controller; the same event on another
    // controller does not block.
    if (!IsInAnimStateSet754()) {
        if (!HasAnimEvent(EVENT_AIM_ALLOWED)) return false;
        if (HasAnimEventOn(cGameActor::UPPER_BODY_ANIM_CONTROLLER, EVENT_AIM_BLOCKED_UPPER_BODY)) return false;
    }
    const cAnimStateController* main = MainController(mActor);
    const int32_t state = GetCurrentAnimState();
    // The weight fades out over 679 and in over 682. At a normalized time of 0.25 it is 0.75 in
    // 679 and 0.25 in 682; other states keep 1. This runs before the previous-state checks, so a
    // refusal below can still leave a faded weight behind.
    if (weight != nullptr && main != nullptr) {
        if (state == 679) *weight = 1.0f - main->GetNormalizedTime();
        if (state == 682) *weight = main->GetNormalizedTime();
    }
    const int32_t previous = GetPreviousMainState();
    if (previous == NO_STATE) return true;
    // From here the way the state was entered can refuse aiming. Some previous states block
    // whatever follows; others block only in a pair: 292 followed by 291, or 767 followed by a
    // state of AIM_AFTER_STRAFE_RUN.
    if (AIM_BLOCKING_PREVIOUS.Contains(previous)) return false;
    if (previous == 292 && state == 291) return false;
    if (previous == 767 && AIM_AFTER_STRAFE_RUN.Contains(state)) return false;
    return true;
}

bool cActorStatusInfo::CanAct() const {
    // Being tied to any one of these objects rules out acting before the animation state is looked
    // at. The two attachments are resolved through Get on each call, so the answer follows what
    // they refer to now.
    if (mRiddenPushable != nullptr || mAttachedRollable.Get() != nullptr || mAttachedCannon.Get() != nullptr)
        return false;
    // The interaction prop's microgame kinds (other than 5, 6 and 9 block) are asked where the actor
    // takes the prop; the status does not reach the microgame from here.
    const int32_t state = GetCurrentAnimState();
    // Has to come before the set and the request: 594 allows acting even if SET_376 holds it or a
    // matching request has its flag clear.
    if (state == 594) return true;
    if (SET_376.Contains(state)) return false;
    // A request has a say only while the actor is in the state it names; its fourth flag then
    // decides alone. With a request for another state, or none, acting stays allowed.
    if (HasAnimRequest() && mAnimRequest.mState == state) return mAnimRequest.mFlags[3] != 0;
    return true;
}

bool cActorStatusInfo::IsHoldingFlameThrower() const {
    // The name is hashed at compile time, so the check compares two numbers and no text. It
    // matches only while the item definition's name hash is made from this same name in the same
    // way.
    static constexpr uint32_t FLAME_THROWER = HashName("FlameThrower");
    const cDynamicProp* prop = GetHeldProp();
    // The tests run from the prop to its definition to the hash, so empty hands or a prop without
    // an item definition give false before anything is read through a null pointer.
    return prop != nullptr && prop->mItemDef != nullptr && prop->mItemDef->GetNameHash() == FLAME_THROWER;
}
