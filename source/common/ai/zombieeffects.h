// What a zombie's fire, freeze and electrify effects ask of the rest of the game: the flames and
// sparks of the effect spawner, the body sounds, the burning-zombie ambience, the props and actors
// that light or electrify it, the hits and events that carry the outcome to every machine. The
// defaults reach the scene's managers; tests install a recording stand-in.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBaseItem;
class cBroadcastEvent;
class cGameActor;
class cProp;
class cZombieAnimSetItem;
class cZombieInfo;
struct tHitInfo;

class cZombieEffectServices {
public:
    virtual ~cZombieEffectServices() = default;
    // ---- The hits, events and random draws (the zombie hit services by default) ----
    virtual int32_t ProcessHit(cZombieInfo& zombie, tHitInfo& hit);
    virtual void Broadcast(cZombieInfo& zombie, cBroadcastEvent& event, int32_t line);
    // A float in [0, range).
    virtual float RandomFloat(float range);
    // ---- Effects and sounds ----
    // A flame by particle name at a position for the zombie's owning player: its handle, -1 when it
    // cannot start.
    virtual int32_t SpawnFlame(cZombieInfo& zombie, const char* name, const COORD3& position);
    virtual void StopEffect(cZombieInfo& zombie, int32_t handle);
    virtual void SetEffectPosition(cZombieInfo& zombie, int32_t handle, const COORD3& position);
    // The spark effect on the zombie (its owner, part 3, no offset, following it, the prop's id): the
    // timed slot's index, -1 when none was filled.
    virtual int32_t SpawnSparks(cZombieInfo& zombie, int32_t effectId, int32_t propId);
    // The spark effect of that slot runs out at the scene time, when the spawner still knows it.
    virtual void EndSparksAt(cZombieInfo& zombie, int32_t handle, float time);
    virtual void PlayFreezeSound(cZombieInfo& zombie);
    virtual void PlayElectrifySound(cZombieInfo& zombie);
    // ---- The burning-zombie ambience of the audio manager ----
    virtual void RegisterBurningZombie(int32_t zombieIndex);
    virtual void ForgetBurningZombie(int32_t zombieIndex);
    // ---- Actors, props and items ----
    virtual bool IsIncapacitated(const cGameActor& actor);
    // The actor holding the prop of that instance id, and the prop's item definition; none for an id
    // without a prop.
    virtual cGameActor* GetPropHolder(cZombieInfo& zombie, int32_t propId);
    virtual const cBaseItem* GetPropItem(cZombieInfo& zombie, int32_t propId);
    virtual cProp* GetProp(cZombieInfo& zombie, int32_t propId);
    // The player of that index (0 to 13); none outside.
    virtual cGameActor* GetPlayer(cZombieInfo& zombie, int32_t index);
    // The local player's actor is that actor.
    virtual bool IsLocalPlayer(cZombieInfo& zombie, const cGameActor& actor);
    virtual bool IsFlameThrower(const cBaseItem* item);
    // One of the zombie events manager's burning animation sets, none when it has none.
    virtual const cZombieAnimSetItem* PickFireAnimSet(cZombieInfo& zombie);
};
void SetZombieEffectServices(cZombieEffectServices* services);
cZombieEffectServices& GetZombieEffectServices();
