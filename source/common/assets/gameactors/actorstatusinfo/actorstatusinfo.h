// What any actor is doing and holding: the part of an actor's status that every kind of actor keeps.
#pragma once

#include <cstdint>

class cGameActor;

class cActorStatusInfo {
public:
    virtual ~cActorStatusInfo() = default;

    // The owning actor, set when the actor is built; the state-set queries read its controllers.
    cGameActor* mActor = nullptr;
    cGameActor* mParent = nullptr;

    // ---- Animation-state-set queries (bodies in animstatesetqueries.cpp) ----
    // What the actor is doing, read from its animation state: each query is a fixed set of state ids
    // (animstatesets.h), sometimes widened by an NPC's action status or an active animation event. A
    // state argument of NO_ANIM_STATE (891) means the current state; none of the queries changes
    // anything.
    static constexpr int32_t NO_ANIM_STATE = 891;
    // The main controller's current state; the partner states 624 and 625 read as the partner
    // sub-state the controller keeps for them. NO_ANIM_STATE without an actor or a main controller.
    int32_t GetCurrentAnimState() const;
    // Single states.
    bool IsInAnimState602() const { return GetCurrentAnimState() == 602; }
    bool IsInAnimState598() const { return GetCurrentAnimState() == 598; }
    bool IsInAnimState130() const { return GetCurrentAnimState() == 130; }
    bool IsInAnimState132() const { return GetCurrentAnimState() == 132; }
    bool IsInAnimState131() const { return GetCurrentAnimState() == 131; }
    bool IsInAnimState729() const { return GetCurrentAnimState() == 729; }
    bool IsInAnimState67() const { return GetCurrentAnimState() == 67; }
    bool IsInAnimState223() const { return GetCurrentAnimState() == 223; }
    bool IsInAnimState375() const { return GetCurrentAnimState() == 375; }
    bool IsInAnimState152() const { return GetCurrentAnimState() == 152; }
    bool IsInAnimState666() const { return GetCurrentAnimState() == 666; }
    bool IsInAnimState664() const { return GetCurrentAnimState() == 664; }
    bool IsInAnimState60() const { return GetCurrentAnimState() == 60; }
    bool IsInAnimState243() const { return GetCurrentAnimState() == 243; }
    bool IsInAnimState76() const { return GetCurrentAnimState() == 76; }
    bool IsInAnimState69() const { return GetCurrentAnimState() == 69; }
    bool IsInAnimState458() const { return GetCurrentAnimState() == 458; }
    bool IsInAnimState158() const { return GetCurrentAnimState() == 158; }
    bool IsInAnimState159() const { return GetCurrentAnimState() == 159; }
    bool IsInAnimState160() const { return GetCurrentAnimState() == 160; }
    bool IsInAnimState606() const { return GetCurrentAnimState() == 606; }
    bool IsInAnimState386() const { return GetCurrentAnimState() == 386; }
    bool IsInAnimState188() const { return GetCurrentAnimState() == 188; }
    bool IsInAnimState816() const { return GetCurrentAnimState() == 816; }
    bool IsInAnimState870() const { return GetCurrentAnimState() == 870; }
    bool IsInAnimState385() const { return GetCurrentAnimState() == 385; }
    bool IsInAnimState136() const { return GetCurrentAnimState() == 136; }
    bool IsInAnimState74() const { return GetCurrentAnimState() == 74; }
    bool IsInAnimState451() const { return GetCurrentAnimState() == 451; }
    bool IsInAnimState722() const { return GetCurrentAnimState() == 722; }
    bool IsInAnimState536() const { return GetCurrentAnimState() == 536; }
    bool IsInAnimState770() const { return GetCurrentAnimState() == 770; }
    bool IsInAnimState613() const { return GetCurrentAnimState() == 613; }
    bool IsInAnimState298(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimState704(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimState40(int32_t state = NO_ANIM_STATE) const;
    // 594, and 593 too when alsoLanding.
    bool IsInAnimState594(bool alsoLanding) const;
    // Sets.
    bool IsInAnimStateSet224() const;
    bool IsInAnimStateSet646() const;
    bool IsInAnimStateSet611() const;
    bool IsInAnimStateSet604() const;
    bool IsInAnimStateSet605() const;
    bool IsInAnimStateSet595() const;
    // Widened by the NPC's pivot status only for a state passed explicitly.
    bool IsInAnimStateSet467(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet491() const;
    bool IsInAnimStateSet37(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet37Ext(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet752() const;
    bool IsInAnimStateSet152() const;
    bool IsInAnimStateSet686() const;
    bool IsInAnimStateSet137() const;
    bool IsInAnimStateSet138() const;
    bool IsInAnimStateSet803(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet298(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet636(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet636b() const;
    bool IsInAnimStateSet650() const;
    bool IsInAnimStateSet650b() const;
    bool IsInAnimStateSet302() const;
    bool IsInAnimStateSet652() const;
    bool CanTurnWhileMoving() const;
    bool IsInAnimStateSet651(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet754(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet41() const;
    bool IsInAnimStateSet31() const;
    bool IsInAnimStateSet249() const;
    // The knock-back states; the two landings too when withLanding.
    bool IsInAnimStateSet376(bool withLanding = false) const;
    bool IsInAnimStateSet306() const;
    bool IsInAnimStateSet173() const;
    bool IsInAnimStateSet156() const;
    bool IsInAnimStateSet49() const;
    bool IsInAnimStateSet291() const;
    bool IsInAnimStateSet291Ext() const;
    bool IsInAnimStateSet123() const;
    // The first jump states; the second ones while the main controller's previous workspace plays the
    // matching first one.
    bool IsInAnimStateSet316() const;
    bool IsInAnimStateSet386() const;
    bool IsInAnimStateSet53() const;
    bool IsInAnimStateSet46() const;
    bool IsInAnimStateSet229() const;
    bool IsInAnimStateSet21(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet235(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet33(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet661() const;
    bool IsInAnimStateSet62() const;
    bool IsInAnimStateSet62Alt() const;
    bool IsInAnimStateSet158() const;
    bool IsInAnimStateSet158To161() const;
    bool IsInAnimStateSet157() const;
    bool IsInAnimStateSet640() const;
    bool IsInAnimStateSet746() const;
    bool IsInAnimStateSet162() const;
    bool IsFalling() const;
    bool IsAirborne() const;
    bool IsAirborneRunJump() const;
    bool IsInAnimStateSet305() const;
    bool IsInAnimStateSet27(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet23(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet74() const;
    bool IsInAnimStateSet593() const;
    bool IsInSpecialAttack(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet22(int32_t state = NO_ANIM_STATE) const;
    bool IsInComboFinisher(int32_t state = NO_ANIM_STATE) const;
    // Events, looked for on the four controllers.
    bool IsInState161WithEvent() const;
    bool IsInState159WithEvent() const;
    bool HasActiveAnimEvent0x86a1844b() const;
    bool HasActiveAnimEvent0x13896072() const;
    bool HasActiveAnimEvent0x569d3993() const;
    bool HasActiveAnimEvent0x4d0ad4c9() const;
    bool HasActiveAnimEvent0x0aa4fba6() const;
    bool HasActiveAnimEvent0xdb77fe17Ext() const;
    bool IsInAnimStateSet735WithEvent() const;
    // The special move the actor performs, for the camera that frames the zombie it hits: the first
    // rule that holds gives the code; NO_ACTION_CATEGORY (17) means none, and 15 is never produced.
    static constexpr int32_t NO_ACTION_CATEGORY = 17;
    int32_t GetActionCategory() const;
    // Compound checks.
    bool IsNotRunning() const;
    bool IsPivotingInPlace(int32_t state = NO_ANIM_STATE) const;
    bool IsStrafingOrPendingStrafe(bool alsoShooting) const;
    bool IsInAnimStateSet49Ext() const;
    bool IsExtraControllerInState857() const;
    bool CanStartPivot() const;
    bool IsInRunJumpBOrControlled() const;
    bool IsVulnerable() const;
    bool IsNotEnteringOrExitingVehicle() const;
    bool IsSpittingAtTarget() const;
    bool IsAirborneFree() const;
    // Whether the actor may aim; weight (when given) takes how far the aim blends in (1 unless the
    // actor turns into or out of the aim).
    bool CanAim(bool blocked, float* weight = nullptr) const;
    bool QueryHeldPropAnimation() const { return false; }
    // The two turn headings the pivot test compares, and the forced move that keeps the actor from
    // counting as airborne.
    float mTurnHeadingA = 0.0f;
    float mTurnHeadingB = 0.0f;
    bool mForcedMoveSet = false;

protected:
    // The NPC action status the widened queries compare; -1 for an actor without an NPC form.
    int32_t GetNPCActionStatus() const;
    bool HasNPCActionStatus(int32_t status) const { return GetNPCActionStatus() == status; }
    bool HasAnimEvent(uint32_t hash) const;
    bool HasAnimEventOn(int32_t controller, uint32_t hash) const;
    // The state the main controller's previous (outgoing) workspace plays; NO_ANIM_STATE for none.
    int32_t GetPreviousMainState() const;
    int32_t ResolveState(int32_t state) const { return state == NO_ANIM_STATE ? GetCurrentAnimState() : state; }

public:
    // ---- End of the animation-state-set queries ----
};
