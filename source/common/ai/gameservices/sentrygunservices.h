// The game's answer to what the bear sentry gun asks of the physics world: the first thing a bullet
// meets on its aim line, and the bullet it fires. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/bearsentrygun.h"

class cGameSentryGunServices : public cSentryGunServices {
public:
    // Against what stops a bullet; false when the line is clear.
    bool FindFirstObstacle(cBearSentryGun& gun, const COORD3& from, const COORD3& to, COORD3& obstacle) override;
    // The gun's shot along its hit query, cast as every gun's is and flown by the pooled bullet; an
    // actor holding the sentry is its shooter, else it fires for nobody.
    void FireBullet(cBullet& bullet, cBearSentryGun& gun, cGameActor* thrower, cGameActor* holder,
                    const tGunHitQuery& query, float damage) override;
};

void InstallSentryGunServices();
void RemoveSentryGunServices();
