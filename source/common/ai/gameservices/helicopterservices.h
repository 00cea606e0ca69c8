// The game's answers to what the helicopter asks beyond its own base answers. One set serves every
// scene.
#pragma once

#include "source/common/ai/environmentmanager/helicopter.h"

class cGameHelicopterServices : public cHelicopterServices {
public:
    // The prop's keyed model animation stops with the helicopter.
    void StopAnimations(cDynamicProp& prop) override;
};

void InstallHelicopterServices();
void RemoveHelicopterServices();
