// The bear sentry gun's aim line through the physics world.
#include "source/common/ai/gameservices/sentrygunservices.h"

#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"

namespace {

cGameSentryGunServices gSentryGunServices;

}  // namespace

bool cGameSentryGunServices::FindFirstObstacle(cBearSentryGun&, const COORD3& from, const COORD3& to,
                                               COORD3& obstacle) {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cRayCastHit hit;
    if (!WorldRayCast(factory != nullptr ? factory->GetQueryFilter(QUERY_BULLET) : nullptr, from, to, &hit))
        return false;
    obstacle = from + (to - from) * hit.mFraction;
    return true;
}

void InstallSentryGunServices() { SetSentryGunServices(&gSentryGunServices); }

void RemoveSentryGunServices() {
    if (&GetSentryGunServices() == &gSentryGunServices) SetSentryGunServices(nullptr);
}
