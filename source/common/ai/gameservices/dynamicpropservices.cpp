// The dynamic props' actor and minigame questions, answered by the actor's status and the minigame
// manager.
#include "source/common/ai/gameservices/dynamicpropservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/camerabehaviorattached.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

cGameDynamicPropServices gServices;

constexpr uint32_t FLAG2_WATCHED = 0x200000;
// The bills keep no toss strength of their own: they fly as a machine's dispensed item does.
constexpr float MONEY_TOSS_STRENGTH = 1.0f;

}  // namespace

bool cGameDynamicPropServices::IsWatchedProp(const cDynamicProp& prop) {
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & FLAG2_WATCHED) != 0;
}

bool cGameDynamicPropServices::IsActorAlive(const cGameActor& actor) { return actor.GetStatusInfo().GetHealth() > 0.0f; }

bool cGameDynamicPropServices::IsHeldBy(const cDynamicProp& prop, const cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldObject() == &prop;
}

void cGameDynamicPropServices::MoveAttachedActor(cGameActor& actor, cDynamicProp& from, cDynamicProp& to) {
    cAIManager* ai = from.mScene != nullptr ? from.mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    ai->NotifyPropReleased(&actor, &from, 0);
    ai->OnPlayerTookObject(&actor, &to);
}

bool cGameDynamicPropServices::IsMinigameRunning() { return IsGameMinigameRunning(); }

void cGameDynamicPropServices::SpawnMoneyFromProp(cDynamicProp& source, cDynamicProp& money) {
    EjectDispensedProp(&source, &money, MONEY_TOSS_STRENGTH);
}

const cGameActor* cGameDynamicPropServices::GetCloseFollowTarget() {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return main != nullptr ? GetCloseFollowSubject(GetGameServicesScene(), main->GetCameraManager()) : nullptr;
}

void InstallDynamicPropServices() { SetDynamicPropServices(&gServices); }

void RemoveDynamicPropServices() {
    if (&GetDynamicPropServices() == &gServices) SetDynamicPropServices(nullptr);
}
