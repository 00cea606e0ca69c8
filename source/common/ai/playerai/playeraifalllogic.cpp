// The player's fall logic: the ledge grabs first, then the shared fall step with the air catch and the
// air attacks on top of it, and the freefall attack states that keep the frame.
#include "source/common/ai/playerai/playeraifalllogic.h"

#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {
cPlayerInterface* InterfaceOf(cScene* scene) { return scene != nullptr ? scene->GetPlayerInterface() : nullptr; }
}  // namespace

bool cPlayerAIFallLogic::IsBlockingHoldKind(int32_t kind) {
    return kind == 2 || kind == 7 || kind == 9 || kind == 11 || kind == 14 || kind == 15;
}

bool cPlayerAIFallLogic::CanStartAirAttack(const cHumanStatusInfo& status) {
    return !status.mAirAttackBlocked && status.mLinkedObject == nullptr && !status.mOnPhone;
}

// Returns true when this logic has filled the command for the frame, and each such path first sets
// mPermission to 1. The returns of false leave mPermission as this function found it.
bool cPlayerAIFallLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The kind counts only while the hold byte is set: kind 7 with the byte clear still goes on to
    // the ledge and fall steps.
    if (status.mHoldByte && IsBlockingHoldKind(status.mHoldKind)) return false;
    if (status.IsInAnimStateSet686()) return false;

    // Short-circuiting sets the order here: neither ledge test runs for a linked, phoning or
    // move-requesting actor, and the hang is tried only after the grab has declined. A caught
    // ledge returns before the fall step can write to the command.
    if (status.mLinkedObject == nullptr && !status.mOnPhone &&
        status.mRequestedMoveId == cHumanStatusInfo::NO_SKILL_MOVE &&
        (TryLedgeGrabFromFall(actor, command) || TryLedgeHang(actor, command))) {
        // A caught ledge also cancels a buffered jump.
        ClearActionTime(*actor, ACTION_JUMP);
        command->mPermission = 1;
        return true;
    }

    // The fall step runs before mAirMove is read, so the test below sees the flag as that step
    // leaves it.
    const bool fell = FallStep(actor, command);
    if (fell || status.mAirMove) {
        if (HandleAirCatch(*actor, *command)) {
            command->mPermission = 1;
            return true;
        }
        // Melee has first choice, and the air attack is tried only when it declines. Neither
        // result changes what Step returns.
        if (!HandleMeleeMove(*actor, *command)) HandleAirAttack(*actor, *command);
        if (fell) {
            command->mPermission = 1;
            return true;
        }
    }
    // Reached only when the fall step declined and no air move or catch took the frame. The two
    // attack states still claim it, so the command is filled until the animation leaves them.
    const int32_t state = status.GetCurrentAnimState();
    if (state == STATE_FREEFALL_ATTACK || state == STATE_FREEFALL_ATTACK_TO_GROUND) {
        WriteAirCommand(*command, true, false, false, false);
        command->mPermission = 1;
        return true;
    }
    return false;
}

bool cPlayerAIFallLogic::HandleAirCatch(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mAirMove) {
        WriteAirCommand(command, false, false, false, false);
        // Step returns right after a catch, so this flag matters for later frames: HandleAirAttack
        // starts nothing until it is set again.
        status.mAirAttackAllowed = false;
        if (status.mAirMoveCompanion) status.mCatch[1] = true;
        return true;
    }
    if (status.GetCurrentAnimState() != STATE_RUNNING_JUMP) return false;
    // The refresh has to precede the reads below, because the strength and heights are copied into
    // locals.
    RefreshProbe(actor);
    const float s = status.mProbeStrength;
    const float a = status.mProbeHeights[0];
    const float b = status.mProbeHeights[1];
    const float c = status.mProbeHeights[2];
    // All three tests are strict. With strength 0.96 and heights 0.2, 0.7 and 0.75, the rise is
    // 0.5 and the drop -0.05, so the catch happens; a third height of 0.9 makes the drop -0.2 and
    // it does not.
    if (!(s > CATCH_STRENGTH && b - a > CATCH_RISE && b - c > CATCH_DROP)) return false;
    WriteAirCommand(command, false, false, false, false);
    status.mAirAttackAllowed = false;
    status.mCatch[0] = status.mCatch[1] = true;
    return true;
}

bool cPlayerAIFallLogic::HandleAirAttack(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // This return comes before the clears at the end, so a forbidding prop leaves the buffered
    // presses in place.
    if (status.GetHeldProp() != nullptr && HeldPropForbidsAirAttack(actor)) return false;
    bool took = false;
    if (CanStartAirAttack(status) && status.mAirAttackAllowed && actor.HasActiveAnimEvent(EVENT_AIR_ATTACK_WINDOW)) {
        // Kind 0 is a real attack, the jump kick, so -1 marks no choice and the test below is for
        // zero or more.
        int32_t kind = -1;
        float damage = 0.0f;
        // The elbow drop needs the shift action and the other two refuse it, so holding shift
        // without that skill starts nothing.
        if (IsAirAttackKind1(actor)) {
            kind = AIR_ATTACK_ELBOWDROP;
            damage = AIR_ATTACK_DAMAGE;
        } else if (IsAirAttackKind2(actor)) {
            kind = AIR_ATTACK_DOUBLE_DROPKICK;
            damage = AIR_ATTACK_DAMAGE;
        } else if (IsAirAttackKind0(actor)) {
            kind = AIR_ATTACK_JUMPKICK;
            damage = JUMPKICK_DAMAGE;
        }
        if (kind >= 0) {
            WriteAirCommand(command, false, false, false, false);
            command.mFall.mFallKind = kind;
            SetSharedAttackValue(damage);
            took = true;
        }
    }
    // The buffered presses are spent either way, so they start nothing once the actor lands.
    ClearActionTime(actor, ACTION_BUFFERED_A);
    ClearActionTime(actor, ACTION_BUFFERED_B);
    return took;
}

bool cPlayerAIFallLogic::IsAirAttackKind1(const cGameActor& actor) {
    return HasSkill("skill_elbowdrop") && IsActionPressed(actor, ACTION_HAND_TO_HAND_SHIFT) &&
           IsActionPressed(actor, ACTION_X_PRESSED);
}

bool cPlayerAIFallLogic::IsAirAttackKind2(const cGameActor& actor) {
    if (!HasSkill("skill_dbldropkick") || IsActionPressed(actor, ACTION_HAND_TO_HAND_SHIFT)) return false;
    if (!IsActionPressed(actor, ACTION_X_HELD)) return false;
    const float held = GetActionHeldTime(actor, ACTION_X_HELD);
    // Both bounds are inclusive: 0.3 s qualifies, while 0.1 s is too short and 0.5 s too long.
    return held >= DROPKICK_HELD_MIN && held <= DROPKICK_HELD_MAX;
}

bool cPlayerAIFallLogic::IsAirAttackKind0(const cGameActor& actor) {
    if (!HasSkill("skill_jumpkick") || IsActionPressed(actor, ACTION_HAND_TO_HAND_SHIFT)) return false;
    // Without the double dropkick there is no hold to tell apart from a tap, so the kick can start
    // on the press instead of waiting for the release.
    if (!HasSkill("skill_dbldropkick")) return IsActionPressed(actor, ACTION_X_PRESSED_WINDOW);
    // With the double dropkick learned, a short tap (released within 0.7 s of its press) kicks.
    return IsActionPressed(actor, ACTION_X_RELEASED) &&
           GetActionReleaseTime(actor, ACTION_X_HELD) - GetActionPressTime(actor, ACTION_X_HELD) <=
               DROPKICK_RELEASE_SECONDS &&
           !actor.GetStatusInfo().IsInAnimStateSet23();
}

// ---- The world ----

bool cPlayerAIFallLogic::IsActionPressed(const cGameActor& actor, int32_t action) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr && input->IsActionPressed(&actor, action, false);
}

float cPlayerAIFallLogic::GetActionHeldTime(const cGameActor& actor, int32_t action) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    // The fallback of 0 lies below DROPKICK_HELD_MIN, so a scene without a player interface never
    // yields a dropkick.
    return input != nullptr ? input->GetActionHeldTime(cPlayerInterface::SlotOf(&actor), action) : 0.0f;
}

float cPlayerAIFallLogic::GetActionPressTime(const cGameActor& actor, int32_t action) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr ? input->GetActionTime(cPlayerInterface::SlotOf(&actor), action)
                            : cPlayerInterface::CLEARED_PRESS_TIME;
}

float cPlayerAIFallLogic::GetActionReleaseTime(const cGameActor& actor, int32_t action) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    const cPlayerInterface::tSlot* slot = input != nullptr ? input->GetSlot(cPlayerInterface::SlotOf(&actor)) : nullptr;
    // The action is checked before it indexes the slot's array; a missing slot or invalid action
    // reads as never released.
    if (slot == nullptr || !cPlayerInterface::IsValidAction(action)) return cPlayerInterface::CLEARED_PRESS_TIME;
    return slot->mActions[action].mReleaseTime;
}

void cPlayerAIFallLogic::ClearActionTime(const cGameActor& actor, int32_t action) {
    if (cPlayerInterface* input = InterfaceOf(SceneFor(actor))) input->ClearActionTime(&actor, action);
}

bool cPlayerAIFallLogic::HasSkill(const char* skill) {
    // There is no actor parameter here, so the scene comes from the logic's own context rather
    // than from SceneFor.
    const cPlayerInterface* input = InterfaceOf(mContext.mScene);
    return input != nullptr && input->IsSkillAvailable(skill);
}

void cPlayerAIFallLogic::RefreshProbe(cGameActor& actor) { (void)actor; }

bool cPlayerAIFallLogic::HeldPropForbidsAirAttack(const cGameActor& actor) {
    (void)actor;
    return false;
}

bool cPlayerAIFallLogic::HandleMeleeMove(cGameActor& actor, tActorCommand& command) {
    // Until SetOnFootLogic supplies a pointer this declines, which lets Step go on to the air
    // attack.
    return mOnFoot != nullptr && mOnFoot->HandleMeleeMove(actor, command, true);
}

// This writes a global, so the damage of the last air attack stays there until something else
// overwrites it.
void cPlayerAIFallLogic::SetSharedAttackValue(float value) { gUnarmedMoveDamage = value; }
