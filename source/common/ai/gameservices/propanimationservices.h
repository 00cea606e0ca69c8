// The game's answers to what the combo stations ask of a prop's own model animation: its time and
// length, from the model's player and poser. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/combostation.h"

class cGameComboStationServices : public cComboStationServices {
public:
    bool GetAnimationTimes(const cDynamicProp& prop, float* time, float* length) override;
};

// One process-wide set, in while any scene's services are.
void InstallPropAnimationServices();
void RemovePropAnimationServices();
