// The game's side of the zombies' contacts: the zombie behind a physics object, and each drained
// contact of a zombie handed to the zombie's entry point for what touched it (another zombie, a
// pushable, a vehicle, a door or another prop), with the record of the toucher filled from the real
// prop, vehicle or pushable.
#pragma once

#include "library/physicslib/common/contactlistener.h"

class cDynamicProp;
class cPhysicsObject;
class cPushable;
class cScene;
class cVehicle;
class cZombieInfo;
class cZombiePropContactList;
struct tZombiePropContact;
struct tZombiePushableContact;
struct tZombieVehicleContact;
struct tZombieContact;

// The zombie whose character proxy the object is; none for any other object or a record not in use.
cZombieInfo* GetZombieOfObject(const cPhysicsObject* object);
// The records of what touched a zombie.
void FillVehicleContact(cScene& scene, cVehicle& vehicle, tZombieVehicleContact& out);
void FillPropContact(cScene& scene, cDynamicProp& prop, tZombiePropContact& out);
// With the scene and the zombie, the running wheelbarrow minigame's arena answers too.
void FillPushableContact(cDynamicProp& prop, cPushable& pushable, tZombiePushableContact& out, cScene* scene = nullptr,
                         const cZombieInfo* zombie = nullptr);
// The scene's prop contact list.
cZombiePropContactList& GetZombiePropContactList(cScene& scene);
// True when one side was a zombie and the contact went to the zombie's rules.
bool DispatchZombieContact(cScene& scene, cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport& report);
// The contacts of a zombie's body that the per-frame zombie contact rule reads: one a character proxy
// that touches it (the proxy's position and the normals of its points). The physics step keeps the
// body off every other body by itself, but never sees a proxy. Returns how many (at most capacity).
int32_t GatherZombieBodyContacts(const cZombieInfo* zombie, tZombieContact* out, int32_t capacity);
