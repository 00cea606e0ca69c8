// The game's side of the kit's collision filter: the owner answers for ordered pairs of physics objects,
// and its adapter turns the kit's candidate pairs into those.
#pragma once

#include <cstdint>

class cPhysicsObject;
namespace physics {
class cBody;
}

// The object with the lower type goes first, and the parts (and whatever else travels with each side)
// swap with it; equal types keep their order.
template <typename tSide>
inline void OrderPair(cPhysicsObject*& a, cPhysicsObject*& b, tSide& sideA, tSide& sideB);

// An object's own say over its pairs: true forbids the pair.
class cCollisionVetoHook {
public:
    virtual ~cCollisionVetoHook() = default;
    virtual bool Vetoes(cPhysicsObject* self, int32_t part, cPhysicsObject* other, int32_t otherPart) = 0;
};

// The one veto hook every ragdoll's bones carry: registered by the game's collision filter when it is
// made, null until then and after it goes.
cCollisionVetoHook* GetRagdollVetoHook();
void SetRagdollVetoHook(cCollisionVetoHook* hook);

class cCollisionFilterOwner {
public:
    cCollisionFilterOwner() = default;
    cCollisionFilterOwner(const cCollisionFilterOwner&) = delete;
    cCollisionFilterOwner& operator=(const cCollisionFilterOwner&) = delete;
    virtual ~cCollisionFilterOwner() = default;
    virtual bool IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t partA, int32_t partB) = 0;

    // What the kit asks about a candidate pair of bodies: their objects and parts, ordered.
    bool IsPairEnabled(const physics::cBody* a, const physics::cBody* b);
};

#include "library/physicslib/common/physicsobject.h"

template <typename tSide>
inline void OrderPair(cPhysicsObject*& a, cPhysicsObject*& b, tSide& sideA, tSide& sideB) {
    if (!a || !b || !(b->mType < a->mType)) return;
    cPhysicsObject* object = a;
    a = b;
    b = object;
    tSide side = sideA;
    sideA = sideB;
    sideB = side;
}
