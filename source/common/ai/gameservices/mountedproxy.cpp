// The mounted props' proxy switch.
#include "source/common/ai/gameservices/mountedproxy.h"

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/assets/gameactors/gameactor.h"

// Gives the proxy its new filter word and motion type first, so that the closing filter update
// sees both; an actor without a proxy is left alone.
void SetMountedProxyCollision(cGameActor& actor, uint32_t filter, bool mounting) {
    if (actor.mProxy == nullptr) return;
    actor.mProxy->mMask = filter;
    if (mounting)
        actor.mProxy->SetMotionType(MOTION_KEYFRAMED);
    else
        actor.mProxy->RestoreMotionType();
    actor.UpdateProxyCollisionFilter();
}
