// The game's answers to the world collision listener: what the props, vehicles and the scene say
// about two objects in contact, and the AI manager's queue that carries the contact to gameplay.
#pragma once

#include "source/common/ai/physics/worldcollisionlistener.h"

class cBaseItem;
class cScene;
class cDynamicProp;

// The dynamic prop that owns a physics object: the owner of a dynamic prop's or a vehicle's body.
cDynamicProp* GetOwningProp(const cPhysicsObject* object);
// Dispensers (of items and of clothing) and vending machines: props that stay where they stand.
bool IsFixedInPlaceItem(const cBaseItem* item);

class cGameWorldCollisionServices : public cWorldCollisionServices {
public:
    explicit cGameWorldCollisionServices(cScene& scene) : mScene(scene) {}

    bool IsFixedInPlaceProp(cPhysicsObject* prop) override;
    // The running battle's vehicle that the contacts leave unmoved: the ultimate fan's bike, once he is
    // ready on it; none otherwise.
    void* GetBattleVehicle() override;
    // A player's proxy whose actor holds a board it is riding.
    bool IsRidingHeldObject(cPhysicsObject* player) override;
    // The zombie behind a character proxy, and what its record says; the pending ragdoll a touch sets
    // going (zombieragdollservices.cpp).
    void* GetZombie(cPhysicsObject* object) override;
    bool IsUpdatingWithRagdoll(void* zombie) override;
    bool HasPendingRagdoll(void* zombie) override;
    void MarkRagdollTouched(void* zombie) override;
    bool HasStateFlag2000(void* zombie) override;
    bool HasRenderModel(void* zombie) override;
    bool IsHeldByActor(void* zombie) override;
    bool IsSpecialAnimType(void* zombie) override;
    // Each vehicle's zombies in contact, kept here for the vehicles that met a zombie.
    cVehicleZombieContacts* GetVehicleContacts(cPhysicsObject* vehicle) override;
    bool IsSpecialProp(cPhysicsObject* prop) override;
    bool IsPushable(cPhysicsObject* prop) override;
    bool IsActiveInArena(cPhysicsObject* prop) override;
    bool IsZombieTank(cPhysicsObject* object) override;
    bool IsFastBike(cPhysicsObject* vehicle) override;
    bool PropHasRenderModel(cPhysicsObject* object) override;
    float GetEngineValue(cPhysicsObject* vehicle) override;
    // The vehicle's own bumper shape key and crashed mark.
    bool IsBumperShape(cPhysicsObject* vehicle, uint32_t shapeData) override;
    void MarkCrashed(cPhysicsObject* vehicle) override;
    bool IsRollable(cPhysicsObject* prop) override;
    // The debris the environment manager's limiter tracks.
    bool IsInPropList(cPhysicsObject* prop) override;
    // Money still settling after it was paid out, or a portable prop on an idle, chasing or wandering
    // zombie: neither stops at the static world.
    bool IsPassThroughProp(cPhysicsObject* prop) override;
    // From the physics step, which may run on the kit's threads: the AI manager's queue takes its lock.
    void QueueCollision(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport& report) override;

private:
    cScene& mScene;
    static constexpr int32_t MAX_VEHICLE_CONTACT_LISTS = 16;
    struct tVehicleContacts {
        const cPhysicsObject* mVehicle = nullptr;
        cVehicleZombieContacts mContacts;
    };
    tVehicleContacts mVehicleContacts[MAX_VEHICLE_CONTACT_LISTS];
};
