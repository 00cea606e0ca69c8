// The handler services' answers for the script events: a scripted action plays through the actor's
// scripted goal.
#include "source/common/ai/gameservices/handlerservices.h"

#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/core/broadcastevents.h"

namespace {

// The start frame counts frames of the animation at its default rate.
constexpr float DEFAULT_FRAME_RATE = 30.0f;
// A scripted pair stays grouped until the script clears it.
constexpr float PAIR_GROUP_SECONDS = 1e20f;

}  // namespace

void cGameHandlerServices::ForceScriptAction(cGameActor* actor, int32_t flags, const COORD3& position, float heading,
                                             float frame, int32_t state) {
    cActorComponents* goals = GetActorComponents(actor);
    if (goals == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.SetAnimRequest(state, nullptr, nullptr, 0, position.x, position.y, position.z, heading,
                          static_cast<uint32_t>(flags));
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
