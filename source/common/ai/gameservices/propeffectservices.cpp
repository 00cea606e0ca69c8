// The props' effect conditions, answered by the actor's status and its grapple.
#include "source/common/ai/gameservices/propeffectservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Tells the props' effect conditions about the things around a prop: who holds it, what state an
// actor is in and whether the mission switch is on. Holder questions start from the prop's
// portable extension, actor questions from the actor's status, and the switch from the game scene.
// Nothing is stored here, so each answer reflects the moment of the call.
cGamePropEffectServices gServices;

const cPortableProp* PortableOf(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr ? extension->AsPortableProp() : nullptr;
}

}  // namespace

// A parent actor decides alone: the answer is then whether that actor holds some object, without
// comparing it to this prop, and the zombie is consulted only when there is no parent actor.
bool cGamePropEffectServices::IsHeldByPortableHolder(const cDynamicProp& prop) {
    const cPortableProp* portable = PortableOf(prop);
    if (portable == nullptr) return false;
    // A holder's held object: the actor's hands, or the zombie it sticks on.
    if (const cGameActor* actor = portable->GetParentActor()) return actor->GetStatusInfo().GetHeldObject() != nullptr;
    const cZombieInfo* zombie = portable->GetAttachInfo().mZombie;
    return zombie != nullptr;
}

bool cGamePropEffectServices::HolderUsesBodyTypeSelect(const cDynamicProp& prop) {
    const cPortableProp* portable = PortableOf(prop);
    const cZombieInfo* zombie = portable != nullptr ? portable->GetAttachInfo().mZombie : nullptr;
    // True is the default, also for a prop that is not portable; only a zombie holder can make it
    // false.
    return zombie == nullptr || zombie->UsesBodyTypeSelect();
}

bool cGamePropEffectServices::IsInAnimStateSet138(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet138();
}

bool cGamePropEffectServices::IsHoldingUpdatingZombie(const cGameActor& actor) {
    return actor.GetStatusInfo().mGrapple.IsHoldingUpdatingZombie();
}

bool cGamePropEffectServices::IsMissionPropSwitchOn(int32_t& mode) {
    // The mode is cleared first so that the caller reads 0 when there is no mission manager. With
    // one, the mode is filled in even if the switch is off.
    mode = 0;
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions == nullptr) return false;
    mode = missions->mPropSwitchMode;
    return missions->mPropSwitch != 0;
}

void InstallPropEffectServices() { SetPropEffectServices(&gServices); }

void RemovePropEffectServices() {
    if (&GetPropEffectServices() == &gServices) SetPropEffectServices(nullptr);
}
