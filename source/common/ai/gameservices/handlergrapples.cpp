// The game's answers of the handler services about zombie grapples and held zombies: the actor's
// grapple record and the scene's zombie meter.
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/playerzombiemeter.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Left to the handler services' own answers: the grab alert and the struggle word's flag (the player
// interface, 12), the hold damage (the zombies, 11) and the collision groups of a grab (physics, 6).

void cGameHandlerServices::SetGrappler(cGameActor* actor, cZombieInfo* zombie, float heading) {
    (void)heading;
    if (actor != nullptr) actor->GetStatusInfo().mGrapple.SetGrapplingZombie(zombie);
}

void cGameHandlerServices::StartZombieSync(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mGrapple.SetZombieSync(true, true);
}

void cGameHandlerServices::StartGrappleEscape(cGameActor* actor, bool gas) {
    (void)gas;
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cPlayerZombieMeter* meter = scene != nullptr ? scene->GetZombieMeter() : nullptr;
    if (meter != nullptr && !meter->IsActive()) meter->Start(actor);
}

void cGameHandlerServices::EndPlayerGrapple(cGameActor* actor) {
    if (actor == nullptr) return;
    cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
    if (grapple.GetState() >= 0) grapple.EndGrapple();
}

void cGameHandlerServices::ResetActorGrapple(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mGrapple.SetGrapplingZombie(nullptr);
}

void cGameHandlerServices::ReleaseActorGrapple(cGameActor* actor, cZombieInfo* zombie) {
    if (actor == nullptr) return;
    cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
    if (zombie != nullptr && grapple.GetHeldZombie() == zombie) grapple.ReleaseGrappledZombie();
}

void cGameHandlerServices::SetZombieLastAttacker(cZombieInfo* zombie, cGameActor* actor, int32_t kind) {
    tZombieBodyPart* part = zombie != nullptr ? zombie->mBodyPart : nullptr;
    if (part == nullptr) return;
    part->mLastAttackerKind = kind;
    part->mLastAttacker = actor;
}

cZombieInfo* cGameHandlerServices::GetHoldingZombie(cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr;
}

void cGameHandlerServices::EndHold(cGameActor* actor, cZombieInfo* zombie) {
    DropHoldState(actor, zombie);
}

void cGameHandlerServices::DropHoldState(cGameActor* actor, cZombieInfo* zombie) {
    if (actor == nullptr) return;
    cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
    if (zombie == nullptr || grapple.GetGrapplingZombie() == zombie) grapple.SetGrapplingZombie(nullptr);
}
