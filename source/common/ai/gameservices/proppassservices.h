// The game's answers to the dynamic prop pass: the main view's camera (the cinematic camera's while one
// plays), the local player, the arena and cinematic modes and the level's streaming inputs.
#pragma once

#include "source/common/ai/environmentmanager/proppass.h"

class cGamePropPassServices : public cPropPassServices {
public:
    void GetFrame(cEnvironmentManager& manager, tPropPassFrame& frame) override;
};

void InstallPropPassServices();
void RemovePropPassServices();
