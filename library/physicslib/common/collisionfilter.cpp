// The collision filter adapter: bodies carry their object and part, so every candidate pair of the kit
// reaches the game as objects in type order.
#include "library/physicslib/common/collisionfilter.h"

#include "platform/physics/physics.h"

bool cCollisionFilterOwner::IsPairEnabled(const physics::cBody* a, const physics::cBody* b) {
    cPhysicsObject* objectA = static_cast<cPhysicsObject*>(physics::GetUser(a));
    cPhysicsObject* objectB = static_cast<cPhysicsObject*>(physics::GetUser(b));
    int32_t partA = physics::GetPart(a);
    int32_t partB = physics::GetPart(b);
    OrderPair(objectA, objectB, partA, partB);
    return IsCollisionEnabled(objectA, objectB, partA, partB);
}

namespace {
cCollisionVetoHook* gRagdollVetoHook = nullptr;
}  // namespace

cCollisionVetoHook* GetRagdollVetoHook() { return gRagdollVetoHook; }
void SetRagdollVetoHook(cCollisionVetoHook* hook) { gRagdollVetoHook = hook; }
