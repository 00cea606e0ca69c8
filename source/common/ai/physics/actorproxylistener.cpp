// The actor proxy listener's rules, one kit event at a time.
#include "source/common/ai/physics/actorproxylistener.h"

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"

cActorProxyListener::cActorProxyListener(cPhysicsProxyObject* proxy) : mProxy(proxy) {
    if (gLibPhysics) gLibPhysics->AddProxyListener(this, proxy);
}

bool cActorProxyListener::OnSurface(cPhysicsObject*, tSurfacePlane*) { return false; }
void cActorProxyListener::OnContactAdded(cPhysicsObject*, const COORD3*, const COORD3*) {}
void cActorProxyListener::OnCharacterInteraction(tCharacterInteraction*) {}
void cActorProxyListener::OnObjectInteraction(tObjectInteractionInput*, tObjectInteractionOutput*) {}
