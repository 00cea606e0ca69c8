// The game's answers of the handler services for the physics world.
#include "source/common/ai/gameservices/handlerservices.h"

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The physics library's collision groups keep the two apart for the lifetime (-1: until released).
void GroupPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime) {
    if (gCollisionGroupManager != nullptr && a != nullptr && b != nullptr && a != b)
        gCollisionGroupManager->GetGroupForPair(a, b, lifetime, nullptr);
}

}  // namespace

// The kit finds the body's pairs again under its current filter.
void cGameHandlerServices::UpdateCollisionFilterOnEntity(cPhysicsObject* object) {
    if (object != nullptr) GetPropPhysicsKit().UpdateFilter(*object);
}

void cGameHandlerServices::GetGroupForPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime) {
    GroupPair(a, b, lifetime);
}

void cGameHandlerServices::GroupThrowerWithProp(cGameActor* thrower, cZombieInfo* zombie, cDynamicProp* prop,
                                                float lifetime) {
    if (prop == nullptr) return;
    cPhysicsObject* from = thrower != nullptr ? thrower->mProxy : zombie != nullptr ? zombie->mPhysicsObject : nullptr;
    GroupPair(from, prop->GetPhysicsObject(), lifetime);
}

void cGameHandlerServices::GroupActorWithZombie(cGameActor* actor, cZombieInfo* zombie, float lifetime) {
    if (actor == nullptr || zombie == nullptr) return;
    GroupPair(actor->mProxy, zombie->mPhysicsObject, lifetime);
}
