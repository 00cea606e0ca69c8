// The bear sentry gun's aim line through the physics world.
#include "source/common/ai/gameservices/sentrygunservices.h"

#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/weaponmanager/shotray.h"

namespace {

cGameSentryGunServices gSentryGunServices;

}  // namespace

// The hit fraction runs along the segment, so a cast from x = 0 to x = 10 that hits at 0.25 puts
// the obstacle at x = 2.5. On a clear line the obstacle keeps the caller's value.
bool cGameSentryGunServices::FindFirstObstacle(cBearSentryGun&, const COORD3& from, const COORD3& to,
                                               COORD3& obstacle) {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cRayCastHit hit;
    // Without a factory the ray is still cast, with a null filter.
    if (!WorldRayCast(factory != nullptr ? factory->GetQueryFilter(QUERY_BULLET) : nullptr, from, to, &hit))
        return false;
    obstacle = from + (to - from) * hit.mFraction;
    return true;
}

void cGameSentryGunServices::FireBullet(cBullet& bullet, cBearSentryGun& gun, cGameActor*, cGameActor* holder,
                                        const tGunHitQuery& query, float damage) {
    cDynamicProp* prop = gun.GetOwner();
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    tShotRay ray;
    ray.mStart = query.mStart;
    ray.mEnd = query.mEnd;
    // The cast reads the full line from the hit query, and its result then replaces the end. It
    // has to come before Start, which is given the finished ray.
    ray.mEnd = CastShotRay(scene, ray, &gun);
    bullet.Start(scene, prop, holder, nullptr, ray, damage);
}

void InstallSentryGunServices() { SetSentryGunServices(&gSentryGunServices); }

void RemoveSentryGunServices() {
    // Clears the services only while this set is the installed one, so a set installed later stays
    // in place.
    if (&GetSentryGunServices() == &gSentryGunServices) SetSentryGunServices(nullptr);
}
