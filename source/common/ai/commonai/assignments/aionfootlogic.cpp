// The shared on-foot step: the pending hit played as the hit reaction goal, deferred, or cleared.
#include "source/common/ai/commonai/assignments/aionfootlogic.h"

#include <initializer_list>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

bool HasAnyEvent(const cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    for (uint32_t hash : hashes)
        if (actor.HasActiveAnimEvent(hash)) return true;
    return false;
}

// A hit the actor can never play now: it is dropped on every machine.
bool DropsHit(const cGameActor& actor, const cHumanStatusInfo& status) {
    // The two bike checks look at the rider's status alone, so they drop the hit whatever
    // animation plays.
    if (status.IsOnBrokenBike() || status.IsOnKXRBike()) return true;
    const int32_t state = actor.GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    if (state == 159) return true;  // landing a free-fall attack
    if (state == 160 && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_FREEFALL_ATTACK_LANDING)) return true;
    // Each of these two states drops the hit only while the event is active. In state 173 without
    // it, the hit goes on to the tests below.
    if ((state == 173 || state == 672) && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_NO_DAMAGE)) return true;
    if (state == 161 && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_FREEFALL_ATTACK_IDLE)) return true;
    // These three events count in whatever state the actor is, unlike the state and event pairs
    // above.
    return HasAnyEvent(actor, {cAIOnFootLogic::EVENT_HIT_PROOF[0], cAIOnFootLogic::EVENT_HIT_PROOF[1],
                               cAIOnFootLogic::EVENT_HIT_PROOF[2]});
}

}  // namespace

bool cAIOnFootLogic::Execute(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (!status.mPendingHit) return false;
    if (!status.mHitReactionsEnabled) {
        SendClearPendingHit(*actor, SOURCE_FILE, LINE_REACTIONS_DISABLED);
        return false;
    }
    // The drop is tested before the deferral, because a hit that can never play would otherwise be
    // left pending by the branch below.
    if (DropsHit(*actor, status)) {
        SendClearPendingHit(*actor, SOURCE_FILE, LINE_DROPPED);
        return false;
    }
    // The hit stays pending until the jump or the fall is over, unless it is one of the kinds that
    // play at once.
    if ((status.IsCarryingStateAlt() || status.IsInAnimStateSet316()) && !status.IsHitKindPlayableWhileCarrying()) {
        // Nothing is cleared or sent here: mPendingHit stays set, so a later call meets the same
        // hit and decides again.
        status.mPendingHitDeferred = true;
        return false;
    }
    command->mType = GOAL_HITREACTION;
    command->mHitReaction.mReactionValue = status.mRequestedReaction;
    command->mHitReaction.mFacingOffset = status.mRequestedReactionValue;
    // Health of exactly 0 already counts as none left, so the killing hit also makes the actor
    // drop what it holds.
    command->mHitReaction.mDropHeld = status.GetHealth() <= 0.0f;
    if (cDynamicProp* held = status.GetHeldObject()) held->ResetHealth();
    // The reaction's values are in the command by now, so the record of the hit can go back to its
    // empty values. mPendingHit is not touched on this path, and no clear event is sent.
    status.mHitSource = tActorHandle{};
    status.mHitSourceIndex = -1;
    status.mHitSourceTime = -1.0f;
    status.mHitTimer = CLEARED_HIT_TIMER;
    status.mHitMarker = CLEARED_HIT_MARKER;
    status.mInterfaceAction = false;
    status.mHitFlag = false;
    return true;
}

namespace {

// Fills the same three fields as Execute, but the kind comes from the caller, since an ongoing
// reaction follows from the animation state and not from mRequestedReaction.
void WriteReaction(const cHumanStatusInfo& status, tActorCommand& command, int32_t kind) {
    command.mType = GOAL_HITREACTION;
    command.mHitReaction.mReactionValue = kind;
    command.mHitReaction.mFacingOffset = status.mRequestedReactionValue;
    command.mHitReaction.mDropHeld = status.GetHealth() <= 0.0f;
}

}  // namespace

bool WriteOngoingHitReaction(const cHumanStatusInfo& status, tActorCommand& command) {
    if (status.GetCurrentAnimState() == STATE_RERODI_HIT) {
        WriteReaction(status, command, REACTION_KIND_THROWN_OFF);
        return true;
    }
    if (status.IsInAnimStateSet376(false)) {
        WriteReaction(status, command, REACTION_KIND_KNOCKBACK);
        return true;
    }
    return false;
}
