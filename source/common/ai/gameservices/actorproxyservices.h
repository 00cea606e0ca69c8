// The game's answers to the actor proxy listener: what the actors, props and vehicles an actor's
// character proxy meets say about themselves, and the hit processing, broadcasts and prop operations
// the listener asks for. Process-wide: every answer reads the objects it is handed (an actor's own
// scene for the clock and the arena), whichever scene they belong to.
#pragma once

#include "source/common/ai/physics/actorproxylistener.h"

class cGameActorProxyServices : public cActorProxyServices {
public:
    float GetSceneTime(cGameActor* actor) override;
    cScene* GetScene(cGameActor* actor) override;
    bool IsInStateSet(cGameActor* actor, eProxyStateSet set) override;
    tProxyActorStatus* GetStatus(cGameActor* actor) override;
    // The zombie whose character proxy the object is, from its record and its update info.
    tProxyZombieState* GetZombie(cPhysicsObject* object) override;
    tProxyPropState* GetProp(cPhysicsObject* object) override;
    tProxyVehicleState* GetVehicle(cPhysicsObject* object) override;
    void ProcessHit(tHitInfo& hit) override;
    // The running battle hears of a contact that became a hit.
    void OnActorProxyContact(cGameActor* actor, cPhysicsObject* other, const COORD3& position,
                             const COORD3& normal) override;
    // A vehicle that shoves an actor's proxy has struck the actor: the AI event of a vehicle hitting an
    // actor, with the contact as a collision report.
    void OnVehiclePush(cVehicle* vehicle, cGameActor* actor, const tObjectInteractionInput& event) override;
    void OnVehiclePushSpecial(cVehicle* vehicle, cGameActor* actor, const tObjectInteractionInput& event) override;
    void Broadcast(cGameActor* actor, cBroadcastEvent& event, const char* sourceFile, int32_t line) override;
    // An NPC turns aside by the angle about the point through its status's push; a player keeps no
    // push to turn by.
    void TurnAside(cGameActor* actor, float angle, const COORD3& point) override;
    // The vehicle's shove goes to the status's mover, which the actor controller adds over the value's
    // seconds.
    void RecordPush(cGameActor* actor, const COORD3& push, float value) override;
    bool SendPortableCommand(cProp* prop, int32_t command, int32_t value, int32_t pieceCount) override;
    void ApplyDamage(cProp* prop, float damage) override;
    void WakeFromRest(cProp* prop) override;
    void DamagePropTimed(cProp* prop) override;
    void DrawMarker(const COORD3& position) override;

private:
    // The listener reads a state while it handles one event; the prop's own times live on the prop.
    tProxyPropState mProp;
    tProxyVehicleState mVehicle;
    tProxyZombieState mZombie;
};

void InstallActorProxyServices();
void RemoveActorProxyServices();
