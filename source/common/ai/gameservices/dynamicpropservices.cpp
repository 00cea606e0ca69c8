// The dynamic props' actor and minigame questions, answered by the actor's status and the minigame
// manager.
#include "source/common/ai/gameservices/dynamicpropservices.h"

#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cGameDynamicPropServices gServices;

constexpr uint32_t FLAG2_WATCHED = 0x200000;

}  // namespace

bool cGameDynamicPropServices::IsWatchedProp(const cDynamicProp& prop) {
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & FLAG2_WATCHED) != 0;
}

bool cGameDynamicPropServices::IsActorAlive(const cGameActor& actor) { return actor.GetStatusInfo().GetHealth() > 0.0f; }

bool cGameDynamicPropServices::IsHeldBy(const cDynamicProp& prop, const cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldObject() == &prop;
}

bool cGameDynamicPropServices::IsMinigameRunning() { return IsGameMinigameRunning(); }

void InstallDynamicPropServices() { SetDynamicPropServices(&gServices); }

void RemoveDynamicPropServices() {
    if (&GetDynamicPropServices() == &gServices) SetDynamicPropServices(nullptr);
}
