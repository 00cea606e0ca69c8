// The game's answers of the handler services for the physics world.
#include "source/common/ai/gameservices/handlerservices.h"

#include "source/common/ai/environmentmanager/dynamicpropphysics.h"

// The kit finds the body's pairs again under its current filter.
void cGameHandlerServices::UpdateCollisionFilterOnEntity(cPhysicsObject* object) {
    if (object != nullptr) GetPropPhysicsKit().UpdateFilter(*object);
}
