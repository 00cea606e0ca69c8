// The booth's actor, as the game actor and the pads have it.
#include "source/common/ai/gameservices/microgameservices.h"

#include "source/common/ai/interface/playerinterface.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGameMicroGameServices gMicroGameServices;

}  // namespace

float cGameMicroGameServices::GetPlayerHealth() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGameMicroGameServices::IsActionPressed(const cGameActor& actor, int32_t action) {
    cScene* scene = actor.GetGameScene();
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return buttons != nullptr && buttons->IsActionPressed(&actor, action, false);
}

int32_t cGameMicroGameServices::GetUserIndex(const cGameActor& actor) {
    return actor.IsPlayer() && actor.mIndex >= 0 && actor.mIndex < MAX_USER_PLAYERS ? actor.mIndex : cMicroGame::FREE;
}

bool cGameMicroGameServices::IsLocal(const cGameActor& actor) { return !actor.IsRemote(); }

bool cGameMicroGameServices::IsRemote(const cGameActor& actor) { return actor.IsRemote(); }

COORD3 cGameMicroGameServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

bool cGameMicroGameServices::IsInAnimStateSet661(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet661();
}

bool cGameMicroGameServices::IsBlockedForActivity(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // The status's blocking byte comes with the status rules of the actor's hold and carry links.
    return status.IsInAnimState870() || status.IsInAnimStateSet162() || status.mCarrying;
}

void cGameMicroGameServices::ReturnActor(cGameActor& actor, const COORD3& position) {
    actor.SetPosition(position);
    actor.SyncPhysicsToTransform();
    ReleaseActor(actor);
}

void cGameMicroGameServices::ReleaseActor(cGameActor& actor) {
    cActorComponents* goals = GetActorComponents(&actor);
    if (goals != nullptr && (goals->mCurrentGoal == GOAL_MICROGAME || goals->mRequestedGoal == GOAL_MICROGAME))
        goals->RequestGoalIdle({}, __FILE__, __LINE__);
}

void cGameMicroGameServices::SetActorUp(cGameActor& actor) { actor.SetUpAxis(COORD3(0.0f, 1.0f, 0.0f)); }

bool cGameMicroGameServices::HasIdleLocalPlayer() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    if (actors == nullptr || local < 0 || local >= MAX_USER_PLAYERS) return false;
    cGameActor* player = actors->GetActiveActor(local);
    cActorComponents* goals = GetActorComponents(player);
    return goals != nullptr && goals->mCurrentGoal != GOAL_MICROGAME;
}

void InstallMicroGameServices() { SetMicroGameServices(&gMicroGameServices); }

void RemoveMicroGameServices() {
    if (&GetMicroGameServices() == &gMicroGameServices) SetMicroGameServices(nullptr);
}
