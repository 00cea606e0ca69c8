// The props' effect conditions, answered by the actor's status.
#include "source/common/ai/gameservices/propeffectservices.h"

#include "source/common/assets/gameactors/gameactor.h"

namespace {

cGamePropEffectServices gServices;

}  // namespace

bool cGamePropEffectServices::IsInAnimStateSet138(const cGameActor& actor) {
    const int32_t state = actor.GetStatusInfo().mAnimState;
    return state == 138 || state == 669 || state == 866 || state == 867;
}

void InstallPropEffectServices() { SetPropEffectServices(&gServices); }

void RemovePropEffectServices() {
    if (&GetPropEffectServices() == &gServices) SetPropEffectServices(nullptr);
}
