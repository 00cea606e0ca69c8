// The boss framework's partner operations as far as the boss events call them.
#include "source/common/ai/npc/bossstates/bosslogic.h"

#include "source/common/assets/gameactors/gameactor.h"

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
