// The world as shots see it: the closest hit of a ray and the ordered hits along it. The game answers
// from the physics world's ray queries; tests script the hits.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cPhysicsObject;

// One hit along a ray: how far along it (0 at the start, 1 at the end), the surface normal, what was
// hit and the shape key of the part hit.
struct tShotHit {
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mCollidable = nullptr;
    int32_t mShapeKey = 0;
    bool mShapeKeyValid = false;
};

class cShotWorld {
public:
    virtual ~cShotWorld() = default;
    // The closest hit between the points; false for a clear line.
    virtual bool CastRay(const COORD3& from, const COORD3& to, tShotHit* hit) = 0;
    // Up to maxHits hits nearest first, the ignored object (when given) left out; the count.
    virtual int32_t CastRayAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore, tShotHit* hits,
                                   int32_t maxHits) = 0;
};

// The installed world; without one every ray is clear.
cShotWorld* GetShotWorld();
void SetShotWorld(cShotWorld* world);
bool ShotRayCast(const COORD3& from, const COORD3& to, tShotHit* hit);
int32_t ShotRayCastAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore, tShotHit* hits,
                           int32_t maxHits);
