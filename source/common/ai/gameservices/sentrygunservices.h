// The game's answer to what the bear sentry gun asks of the physics world: the first thing a bullet
// meets on its aim line. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/bearsentrygun.h"

class cGameSentryGunServices : public cSentryGunServices {
public:
    // Against what stops a bullet; false when the line is clear.
    bool FindFirstObstacle(cBearSentryGun& gun, const COORD3& from, const COORD3& to, COORD3& obstacle) override;
};

void InstallSentryGunServices();
void RemoveSentryGunServices();
