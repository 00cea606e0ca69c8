// The game's answers to what the small world objects ask of a prop's own model animation: its
// length, from the model's player and poser. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/simpleworldobjects.h"

class cGameWorldObjectServices : public cWorldObjectServices {
public:
    // 0 while the model plays no animation.
    float GetAnimationLength(const cDynamicProp& prop) override;
};

// One process-wide set, in while any scene's services are.
void InstallPropAnimationServices();
void RemovePropAnimationServices();
