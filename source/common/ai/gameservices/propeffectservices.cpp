// The props' effect conditions, answered by the actor's status and its grapple.
#include "source/common/ai/gameservices/propeffectservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

cGamePropEffectServices gServices;

}  // namespace

bool cGamePropEffectServices::IsInAnimStateSet138(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet138();
}

bool cGamePropEffectServices::IsHoldingUpdatingZombie(const cGameActor& actor) {
    return actor.GetStatusInfo().mGrapple.IsHoldingUpdatingZombie();
}

bool cGamePropEffectServices::IsMissionPropSwitchOn(int32_t& mode) {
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
