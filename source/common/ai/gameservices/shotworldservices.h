// The game's world for shots: the physics world's ray queries, the ordered hits with the ignored
// object left out.
#pragma once

#include "source/common/ai/weaponmanager/shotworld.h"

class cGameShotWorld : public cShotWorld {
public:
    bool CastRay(const COORD3& from, const COORD3& to, tShotHit* hit) override;
    int32_t CastRayAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore, tShotHit* hits,
                           int32_t maxHits) override;
};

void InstallShotWorld();
void RemoveShotWorld();
