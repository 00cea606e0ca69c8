// The game's answers to the dynamic prop pass: the main view's camera (the cinematic camera's while one
// plays), the local player, the arena and cinematic modes, the level's streaming inputs and the game
// scene's proximity tracker.
#pragma once

#include "source/common/ai/environmentmanager/proppass.h"

class cGamePropPassServices : public cPropPassServices {
public:
    void GetFrame(cEnvironmentManager& manager, tPropPassFrame& frame) override;
};

class cProximityTracker;

void InstallPropPassServices();
// The game scene's proximity tracker: per player, the nearest items, trigger locations and marker
// props, as its prop pass last wrote them.
cProximityTracker& GetGameProximityTracker();
void RemovePropPassServices();
