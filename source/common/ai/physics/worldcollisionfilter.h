// The one place that decides whether two physics objects may collide: ordered rules on types, masks
// and groups, the game's exceptions for vehicles, zombies and props, then the objects' veto hooks.
#pragma once

#include <cstdint>

#include "library/physicslib/common/collisionfilter.h"

// What the filter asks of the rest of the game. The answers given here are those of a world without
// actors, zombies or props; the game's subsystems answer for their own objects.
class cCollisionFilterServices {
public:
    virtual ~cCollisionFilterServices() = default;
    // The carried object's actor sits in the vehicle the vehicle object belongs to.
    virtual bool IsCarrierInVehicle(cPhysicsObject* /*vehicle*/, cPhysicsObject* /*carried*/) { return false; }
    // The two bones of one ragdoll are parent and child.
    virtual bool AreBonesAdjacent(cPhysicsObject* /*ragdoll*/, int32_t /*partA*/, int32_t /*partB*/) { return false; }
    // The zombie, grapple and vehicle exceptions between an actor, a zombie and what they touch.
    virtual bool IsPairExcepted(cPhysicsObject* /*a*/, cPhysicsObject* /*b*/) { return false; }
    // The item name of the object's prop, or null.
    virtual const char* GetPropName(cPhysicsObject* /*object*/) { return nullptr; }
    // The actor whose proxy is the object must treat the prop as solid.
    virtual bool ShouldActorCollideWith(cPhysicsObject* /*actorProxy*/, cPhysicsObject* /*prop*/) { return true; }
    // An actor holds the prop and it is neither pushed nor rolled.
    virtual bool IsHeldUnmovableProp(cPhysicsObject* /*prop*/) { return false; }
    // For the ragdoll bone hook: the prop is a rollable and the bone's zombie has an active ragdoll.
    virtual bool IsRollableAgainstActiveRagdoll(cPhysicsObject* /*bone*/, cPhysicsObject* /*prop*/) { return false; }
    // For the ragdoll bone hook: the zombie object must not meet the bone.
    virtual bool ZombieVetoesBone(cPhysicsObject* /*bone*/, cPhysicsObject* /*zombie*/) { return false; }
};

// The game's answers for every filter made without services of its own; null restores the neutral
// answers. Process wide: the answers read the objects they are handed.
void SetWorldCollisionFilterServices(cCollisionFilterServices* services);

// The veto hook every ragdoll bone carries.
class cRagdollBoneCollisionHook : public cCollisionVetoHook {
public:
    explicit cRagdollBoneCollisionHook(cCollisionFilterServices& services) : mServices(services) {}
    bool Vetoes(cPhysicsObject* bone, int32_t part, cPhysicsObject* other, int32_t otherPart) override;

private:
    cCollisionFilterServices& mServices;
};

// Pairs of objects kept apart for a while (a thrown or dropped prop and its thrower), on the scene
// clock. The world collision filter reads them at the table's time, which every Add and Advance moves
// on; a pair that ends has both objects' filters asked again, so that the kit finds the pair anew.
class cCollisionIgnorePairs {
public:
    static constexpr int32_t MAX_PAIRS = 64;
    // Until now + seconds; a pair already kept apart is renewed. False (after a log line) when every
    // entry still runs.
    bool Add(cPhysicsObject* a, cPhysicsObject* b, float seconds, float now);
    bool IsIgnored(const cPhysicsObject* a, const cPhysicsObject* b, float now) const;
    bool IsIgnored(const cPhysicsObject* a, const cPhysicsObject* b) const { return IsIgnored(a, b, mNow); }
    // Moves the table's time (never back) and lets the pairs that have ended meet again.
    void Advance(float now);
    // Drops every pair of an object that goes away, without touching it.
    void Forget(const cPhysicsObject* object);
    void Clear();
    int32_t GetCount() const;
    float GetTime() const { return mNow; }

private:
    struct tPair {
        cPhysicsObject* mA = nullptr;
        cPhysicsObject* mB = nullptr;
        float mUntil = 0.0f;
    };
    tPair mPairs[MAX_PAIRS];
    float mNow = 0.0f;
};
// Process wide, like the kit's world.
cCollisionIgnorePairs& GetCollisionIgnorePairs();

class cWorldCollisionFilter : public cCollisionFilterOwner {
public:
    static constexpr uint32_t TYPE_STATIC = 1;
    static constexpr uint32_t TYPE_DYNAMIC_PROP = 2;
    static constexpr uint32_t TYPE_PLAYER = 8;
    static constexpr uint32_t TYPE_ZOMBIE = 16;
    static constexpr uint32_t TYPE_RAGDOLL_BONE = 32;
    static constexpr uint32_t TYPE_BLOCKING = 64;  // blocking tests treat it as static world
    static constexpr uint32_t TYPE_VEHICLE = 256;
    static constexpr uint32_t TYPE_NPC = 4096;
    static constexpr uint32_t TYPE_CARRIED = 0x80000;

    // Without services of its own the filter asks the installed game services, and without those
    // answers as for a world of plain bodies.
    explicit cWorldCollisionFilter(cCollisionFilterServices* services = nullptr);
    ~cWorldCollisionFilter() override;
    bool IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t partA, int32_t partB) override;

private:
    cCollisionFilterServices& mServices;
    cRagdollBoneCollisionHook mBoneHook;
};

// The hook ragdoll bones answer with; null while no filter exists.
cRagdollBoneCollisionHook* GetRagdollBoneCollisionHook();
