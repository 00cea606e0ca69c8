// The booth's actor, as the game actor and the pads have it.
#include "source/common/ai/gameservices/microgameservices.h"

#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controller.h"

namespace {

cGameMicroGameServices gMicroGameServices;

}  // namespace

bool cGameMicroGameServices::IsActionPressed(const cGameActor& actor, int32_t action) {
    return actor.mControllerIndex >= 0 && cController::GetDigital(action, actor.mControllerIndex);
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

void InstallMicroGameServices() { SetMicroGameServices(&gMicroGameServices); }

void RemoveMicroGameServices() {
    if (&GetMicroGameServices() == &gMicroGameServices) SetMicroGameServices(nullptr);
}
