// The shared on-foot step: the pending hit turned into the hit reaction goal.
#include "source/common/ai/npcai/onfootlogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

bool HasAnyEvent(const cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    for (uint32_t hash : hashes)
        if (actor.HasActiveAnimEvent(hash)) return true;
    return false;
}

// A hit the actor can never play now: it is dropped on every machine.
bool DropsHit(const cGameActor& actor) {
    const int32_t state = actor.GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    if (state == 159) return true;  // FreefallAttackLand
    if (state == 160 && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_FREEFALL_ATTACK_LANDING)) return true;
    if ((state == 173 || state == 672) && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_NO_DAMAGE)) return true;
    if (state == 161 && actor.HasActiveAnimEvent(cAIOnFootLogic::EVENT_FREEFALL_ATTACK_IDLE)) return true;
    return HasAnyEvent(actor, {cAIOnFootLogic::EVENT_HIT_PROOF[0], cAIOnFootLogic::EVENT_HIT_PROOF[1],
                               cAIOnFootLogic::EVENT_HIT_PROOF[2]});
}

}  // namespace

bool cAIOnFootLogic::IsHitKindPlayableWhileCarrying(int32_t kind) {
    return kind == 2 || kind == 7 || kind == 9 || kind == 11 || kind == 14 || kind == 15;
}

bool cAIOnFootLogic::Execute(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.mPendingHit) return false;
    // The bikes that never play a hit come with the vehicles' names (8).
    if (DropsHit(actor)) {
        cScene* scene = actor.GetGameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cActorBroadcastEvent clear(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, &actor);
            broadcasts->Broadcast(clear, __FILE__, LINE_DROPPED);
        }
        return false;
    }
    const int32_t kind = status.mRequestedReaction;
    const bool carrying = status.IsInAnimStateSet316() || status.mCarriedActor.Get() != nullptr;
    // The hit stays pending until the carry or the jump is over.
    if (carrying && !IsHitKindPlayableWhileCarrying(kind)) return false;
    cActorComponents* goals = GetActorComponents(&actor);
    if (goals == nullptr) return false;
    cHitReactionGoal::tParams params;
    params.mReactionValue = kind;
    params.mDropHeld = status.GetHealth() <= 0.0f;
    goals->RequestGoalHitReaction(params, __FILE__, __LINE__);
    return true;
}
