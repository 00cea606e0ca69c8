// The boss framework's partner operations as far as the boss events call them.
#include "source/common/ai/npcai/bossstates/bosslogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

void BossUtilSetAnimPartner(cGameActor* boss, cGameActor* partner, int32_t mode, int32_t state) {
    if (boss == nullptr || partner == nullptr || boss == partner) return;
    for (cGameActor* actor : {boss, partner}) {
        cActorStatusInfo& status = actor->GetStatusInfo();
        status.mAnimPartner = tActorHandle::Of(actor == boss ? partner : boss);
        status.mAnimPartnerState = state;
        status.mAnimPartnerFlag = mode != 0;
    }
}

void BossUtilClearAnimPartner(cGameActor* boss, cGameActor* partner) {
    for (cGameActor* actor : {boss, partner}) {
        if (actor == nullptr) continue;
        cActorStatusInfo& status = actor->GetStatusInfo();
        // Only the pair itself: a partner that took another partner since keeps it.
        cGameActor* other = actor == boss ? partner : boss;
        if (other != nullptr && status.mAnimPartner.Get() != other) continue;
        status.mAnimPartner.Clear();
        status.mAnimPartnerState = cActorStatusInfo::NO_ANIM_STATE;
        status.mAnimPartnerFlag = false;
    }
}

int32_t BossUtilRequestAction(cGameActor* actor, int32_t state, const COORD3& position, float speed, float value,
                              int32_t flags) {
    if (actor == nullptr) return 0;
    const cActorStatusInfo& status = actor->GetStatusInfo();
    // Asked again every frame of the action: the one already under way is left to play.
    if (status.HasAnimRequest() && actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == state) return 0;
    cScene* scene = actor->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return 0;
    cActorScriptInfoBroadcastEvent event;
    event.Set(actor, state, position, speed, value, flags | BOSS_ACTION_FLAG);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    return 1;
}
