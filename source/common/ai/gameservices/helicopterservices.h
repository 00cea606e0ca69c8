// The game's answers to what the helicopter asks beyond its own base answers. One set serves every
// scene.
#pragma once

#include "source/common/ai/environmentmanager/helicopter.h"

class cGameHelicopterServices : public cHelicopterServices {
public:
    // The prop's keyed model animation stops with the helicopter.
    void StopAnimations(cDynamicProp& prop) override;
    // The render flag goes on the pass mask of the prop's instance mesh of that name, where it has one.
    void SetNodeRenderFlag(cDynamicProp& prop, const char* node, uint32_t flag) override;
    // The debug renderer's marks: a cross for a sphere, and a line, for one frame.
    void DrawDebugSphere(const COORD3& centre) override;
    void DrawDebugLine(const COORD3& from, const COORD3& to) override;
};

void InstallHelicopterServices();
void RemoveHelicopterServices();
