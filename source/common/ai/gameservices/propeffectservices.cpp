// The props' effect conditions, answered by the actor's status and its grapple.
#include "source/common/ai/gameservices/propeffectservices.h"

#include "source/common/assets/gameactors/gameactor.h"

namespace {

cGamePropEffectServices gServices;

}  // namespace

bool cGamePropEffectServices::IsInAnimStateSet138(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet138();
}

bool cGamePropEffectServices::IsHoldingUpdatingZombie(const cGameActor& actor) {
    return actor.GetStatusInfo().mGrapple.IsHoldingUpdatingZombie();
}

void InstallPropEffectServices() { SetPropEffectServices(&gServices); }

void RemovePropEffectServices() {
    if (&GetPropEffectServices() == &gServices) SetPropEffectServices(nullptr);
}
