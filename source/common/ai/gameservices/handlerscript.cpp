// The handler services' answers for the boss utilities' events: a scripted action plays through the
// actor's scripted goal, a scripted pair and an animation partner link two actors, a collision group
// keeps two actors' proxies apart, an NPC voice plays at the actor's head. Each changes this machine's
// actors only; the one event it may send (an attached NPC let go) stays on this machine.
#include "source/common/ai/gameservices/handlerservices.h"

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The start frame counts frames of the animation at its default rate.
constexpr float DEFAULT_FRAME_RATE = 30.0f;
// A scripted pair stays grouped until the script clears it.
constexpr float PAIR_GROUP_SECONDS = BOSS_GROUP_NO_END;
constexpr int32_t ATTACH_TO_NPC_LET_GO = 2;

// The attached NPC follows the actor into its action on every machine alike, so the let-go stays local.
void LetAttachedNPCGo(cGameActor& actor) {
    cGameActor* npc = actor.GetStatusInfo().mCarriedActor.Get();
    cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (npc == nullptr || broadcasts == nullptr) return;
    cAttachToNPCBroadcastEvent event;
    event.SetKind2(&actor, npc);
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

}  // namespace

void cGameHandlerServices::ForceScriptAction(cGameActor* actor, int32_t flags, const COORD3& position, float heading,
                                             float frame, int32_t state) {
    if (actor == nullptr) return;
    if ((flags & BOSS_KEEP_HELD_FLAG) == 0) BossUtilReleaseHeld(actor);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.SetAnimRequest(state, nullptr, nullptr, 0, position.x, position.y, position.z, heading,
                          static_cast<uint32_t>(flags));
    status.mPendingHit = false;
    LetAttachedNPCGo(*actor);
    // The components take the request through their scripted goal (goal mode 19).
    cActorComponents* goals = GetActorComponents(actor);
    if (goals == nullptr) return;
    cScriptedGoal::tParams params = cScriptedGoal::ParamsFromAnimRequest(status.mAnimRequest);
    params.mStartTime = frame / DEFAULT_FRAME_RATE;
    goals->RequestGoalScripted(params, __FILE__, __LINE__);
}

void cGameHandlerServices::SetAnimRequest(cGameActor* actor, int32_t state, cDynamicProp* target,
                                          const COORD3& position, float heading, int32_t flags) {
    if (actor == nullptr) return;
    actor->GetStatusInfo().SetAnimRequest(state, nullptr, target, 0, position.x, position.y, position.z, heading,
                                          static_cast<uint32_t>(flags));
}

void cGameHandlerServices::ClearScriptAction(cGameActor* actor) {
    cActorComponents* goals = GetActorComponents(actor);
    if (goals == nullptr) return;
    actor->GetStatusInfo().ClearAnimRequest();
    if (goals->mCurrentGoal == GOAL_SCRIPT || goals->mRequestedGoal == GOAL_SCRIPT)
        goals->RequestGoalIdle({}, __FILE__, __LINE__);
}

void cGameHandlerServices::SetPartnerScript(cGameActor* actor, cGameActor* partner,
                                            const cPartnerScriptInfoBroadcastEvent& info) {
    if (actor != nullptr && partner != nullptr) {
        GroupActors(actor, partner, PAIR_GROUP_SECONDS);
        cHumanStatusInfo& status = actor->GetStatusInfo();
        status.mAnimPartner = tActorHandle::Of(partner);
        status.mAnimPartnerFlag = true;
        status.mAnimPartnerState = info.mParentAnimState;
    }
    if (actor != nullptr) ForceScriptAction(actor, info.mFlags, info.mPos, info.mRot, 0.0f, info.mChildAnimState);
    if (partner != nullptr) ForceScriptAction(partner, info.mFlags, info.mPos, info.mRot, 0.0f, info.mParentAnimState);
}

void cGameHandlerServices::ClearPartnerScript(cGameActor* actor, cGameActor* partner) {
    if (actor == nullptr || partner == nullptr) return;
    // Without a second actor the group call lets the actor's groups go.
    GroupActors(actor, nullptr, 0.0f);
    GroupActors(partner, nullptr, 0.0f);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mAnimPartner.Get() != partner) return;
    status.mAnimPartner.Clear();
    status.mAnimPartnerState = cScriptedGoal::NO_STATE;
    status.mAnimPartnerFlag = false;
    ClearScriptAction(actor);
    ClearScriptAction(partner);
}

void cGameHandlerServices::LinkAnimPartners(cGameActor* actor, cGameActor* partner, bool flag, int32_t state) {
    BossUtilApplyAnimPartner(actor, partner, flag, state);
}

void cGameHandlerServices::UnlinkAnimPartners(cGameActor* actor, cGameActor* partner) {
    BossUtilApplyClearAnimPartner(actor, partner);
}

void cGameHandlerServices::GroupActors(cGameActor* actor, cGameActor* second, float duration) {
    if (actor == nullptr || actor->mProxy == nullptr || gCollisionGroupManager == nullptr) return;
    if (second == nullptr) {
        gCollisionGroupManager->Release(actor->mProxy);
        return;
    }
    if (second->mProxy == nullptr || second->mProxy == actor->mProxy) return;
    // No duration means until released: the sender asked for a group without end.
    const float lifetime = duration > 0.0f && duration < BOSS_GROUP_NO_END ? duration : cCollisionGroupManager::NO_EXPIRY;
    gCollisionGroupManager->GetGroupForPair(actor->mProxy, second->mProxy, lifetime, nullptr);
}

void cGameHandlerServices::PlayNPCAudioEvent(cGameActor* actor, const char* name, float) {
    if (actor == nullptr || actor->GetStatusInfo().mPoseSuspended) return;
    cNPCAI::PlayVoice(actor, name);
}
