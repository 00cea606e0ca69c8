// The actor proxy listener: turns what an actor's character proxy meets into gameplay (conveyors,
// walk-through, pushed and carried props, zombie run-ins, NPC avoidance, vehicle pushes and hits,
// temporary groups).
#pragma once

#include <cstdint>

#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/common/math.h"

class cPhysicsProxyObject;

class cActorProxyListener : public cProxyListener {
public:
    // Registers itself with the physics library for the proxy's character proxy.
    explicit cActorProxyListener(cPhysicsProxyObject* proxy);

    bool OnSurface(cPhysicsObject* other, tSurfacePlane* plane) override;
    void OnContactAdded(cPhysicsObject* other, const COORD3* position, const COORD3* normal) override;
    void OnContactRemoved(cPhysicsObject*, const COORD3*, const COORD3*) override {}
    void OnCharacterInteraction(tCharacterInteraction* interaction) override;
    void OnObjectInteraction(tObjectInteractionInput* input, tObjectInteractionOutput* output) override;

    cPhysicsProxyObject* GetProxy() const { return mProxy; }

private:
    cPhysicsProxyObject* mProxy = nullptr;
};
