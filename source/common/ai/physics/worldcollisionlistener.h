// The world collision listener: decides each new contact point between game objects (kept or dropped,
// and how hard each side pushes), queues collision reports for gameplay and keeps each vehicle's list
// of zombies in contact. The world physics manager owns one.
#pragma once

#include <cstdint>

#include "library/physicslib/common/contactlistener.h"

// The zombies touching one vehicle.
class cVehicleZombieContacts {
public:
    static constexpr int32_t MAX_ZOMBIES = 12;
    // The zombie's index; -1 when the list is full, since 0 names the first zombie.
    int32_t Add(const void* zombie);
    void Remove(const void* zombie);
    int32_t GetCount() const { return mCount; }

private:
    const void* mZombies[MAX_ZOMBIES] = {};
    int32_t mCount = 0;
};

// What the rules ask of the game about the objects in contact. Zombies are handles the services hand
// out; the neutral answers keep every contact as a plain one.
class cWorldCollisionServices {
public:
    virtual ~cWorldCollisionServices() = default;
    virtual bool IsBumperShape(cPhysicsObject* /*vehicle*/, uint32_t /*shapeData*/) { return false; }
    virtual bool HasOwner(cPhysicsObject* object);
    // A dispenser or vending machine, or a prop marked as attached.
    virtual bool IsFixedInPlaceProp(cPhysicsObject* /*prop*/) { return false; }
    // The vehicle (an object owner) of a running kind-21 battle whose boss is ready; null otherwise.
    virtual void* GetBattleVehicle() { return nullptr; }
    virtual bool IsRidingHeldObject(cPhysicsObject* /*player*/) { return false; }
    virtual void* GetZombie(cPhysicsObject* /*object*/) { return nullptr; }
    // The zombie plays one of the three get-up animations, has a body and its ragdoll waits (state 2).
    virtual bool HasPendingRagdoll(void* /*zombie*/) { return false; }
    virtual void MarkRagdollTouched(void* /*zombie*/) {}
    virtual bool IsUpdatingWithRagdoll(void* /*zombie*/) { return false; }
    virtual bool IsSpecialAnimType(void* /*zombie*/) { return false; }
    virtual bool HasStateFlag2000(void* /*zombie*/) { return false; }
    virtual bool HasRenderModel(void* /*zombie*/) { return false; }
    virtual bool IsHeldByActor(void* /*zombie*/) { return false; }
    // Bouncables, the plate launcher's plates and props an actor holds.
    virtual bool IsSpecialProp(cPhysicsObject* /*prop*/) { return false; }
    virtual bool IsPushable(cPhysicsObject* /*prop*/) { return false; }
    virtual bool IsActiveInArena(cPhysicsObject* /*prop*/) { return false; }
    // Mass times the x and z of the linear velocity.
    virtual float GetHorizontalMomentum(cPhysicsObject* prop);
    virtual bool IsZombieTank(cPhysicsObject* /*object*/) { return false; }
    virtual cVehicleZombieContacts* GetVehicleContacts(cPhysicsObject* /*vehicle*/) { return nullptr; }
    virtual bool IsFastBike(cPhysicsObject* /*vehicle*/) { return false; }
    virtual bool PropHasRenderModel(cPhysicsObject* /*object*/) { return false; }
    virtual float GetEngineValue(cPhysicsObject* /*vehicle*/) { return 0.0f; }
    virtual void MarkCrashed(cPhysicsObject* /*vehicle*/) {}
    virtual bool IsInPropList(cPhysicsObject* /*prop*/) { return false; }
    virtual bool IsRollable(cPhysicsObject* /*prop*/) { return false; }
    // Money not to be touched yet, or a portable prop carrying an idle, chasing or wandering zombie.
    virtual bool IsPassThroughProp(cPhysicsObject* /*prop*/) { return false; }
    // The AI manager's collision queue: one waiting report per pair.
    virtual void QueueCollision(cPhysicsObject* /*a*/, cPhysicsObject* /*b*/, const tCollisionReport& /*report*/) {}
};

class cWorldCollisionListener : public cContactListener {
public:
    static constexpr uint32_t TYPE_STATIC = 1;
    static constexpr uint32_t TYPE_PROP = 2;
    static constexpr uint32_t TYPE_PLAYER = 8;
    static constexpr uint32_t TYPE_ZOMBIE = 16;
    static constexpr uint32_t TYPE_RAGDOLL = 32;
    static constexpr uint32_t TYPE_VEHICLE = 256;
    static constexpr uint32_t TYPE_CARRIED = 0x80000;
    static constexpr float PUSH_START = 100.0f;
    static constexpr float PUSH_THROUGH = 250.0f;
    static constexpr float CRASH_ENGINE = 10.0f;
    static constexpr float CRASH_FACTOR_A = 0.99999988f;
    static constexpr float CRASH_FACTOR_B = 1e-7f;

    // Null services give the neutral answers.
    explicit cWorldCollisionListener(cWorldCollisionServices* services);
    void SetServices(cWorldCollisionServices* services);

    bool OnContactAdded(cPhysicsObject* a, cPhysicsObject* b, uint32_t shapeDataA, uint32_t shapeDataB,
                        const tContactPointInfo& point, tContactModifiers* out) override;
    void OnContactConfirmed(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport* report) override;
    void OnContactProcess(cPhysicsObject*, cPhysicsObject*, tContactProcessModifiers*) override {}
    void OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) override;

private:
    void Queue(cPhysicsObject* a, cPhysicsObject* b, const tContactPointInfo& point);

    cWorldCollisionServices* mServices;
};
