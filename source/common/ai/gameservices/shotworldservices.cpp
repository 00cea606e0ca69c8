// The game's world for shots, over the physics world's ray queries.
#include "source/common/ai/gameservices/shotworldservices.h"

#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"

namespace {

cGameShotWorld gGameShotWorld;

void FromRayHit(const cRayCastHit& from, tShotHit& to) {
    to.mFraction = from.mFraction;
    to.mNormal = from.mNormal;
    to.mCollidable = from.mObject;
    to.mShapeKey = from.mMaterial;
    to.mShapeKeyValid = from.mHasMaterial;
}

// The bullets' own query filter: what a shot meets.
cPhysicsObject* BulletFilter() {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    return factory != nullptr ? factory->GetQueryFilter(QUERY_BULLET) : nullptr;
}

}  // namespace

bool cGameShotWorld::CastRay(const COORD3& from, const COORD3& to, tShotHit* hit) {
    cRayCastHit found;
    if (!WorldRayCast(BulletFilter(), from, to, &found)) return false;
    FromRayHit(found, *hit);
    return true;
}

int32_t cGameShotWorld::CastRayAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore,
                                       tShotHit* hits, int32_t maxHits) {
    if (maxHits <= 0) return 0;
    // One more than asked, so that the ignored object does not cost a hit.
    cRayCastHit found[cWorldPhysics::MAX_RAY_HITS];
    const int32_t asked = maxHits + 1 < cWorldPhysics::MAX_RAY_HITS ? maxHits + 1 : cWorldPhysics::MAX_RAY_HITS;
    const int32_t count = WorldRayCastAll(BulletFilter(), from, to, found, asked);
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < maxHits; ++i) {
        if (ignore != nullptr && found[i].mObject == ignore) continue;
        FromRayHit(found[i], hits[written++]);
    }
    return written;
}

void InstallShotWorld() { SetShotWorld(&gGameShotWorld); }
void RemoveShotWorld() { SetShotWorld(nullptr); }
