// The game's answers to what the small world objects ask: their model's animation and node bounds, the
// safe-house gate's sparks through the game scene's effects, and the watch face's texture on the watch
// models. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/simpleworldobjects.h"

class cGameWorldObjectServices : public cWorldObjectServices {
public:
    // 0 while the model plays no animation.
    float GetAnimationLength(const cDynamicProp& prop) override;
    // The looping switch of the instance's poser, which plays the model's animation; nothing without one.
    void SetAnimationLooping(cDynamicProp& prop, bool looping) override;
    // The world heights of the boxes of the meshes the node places; false for a node without meshes.
    bool GetNodeHeightBounds(const cDynamicProp& prop, int32_t node, float& low, float& high) override;
    // Through the AI manager's effects of the game scene; -1 without one.
    int32_t SpawnEffect(int32_t effectId, const COORD3& point) override;
    void StopEffect(int32_t handle) override;
    // A clothing rack turned full circle completes its interaction: the rack collection hears of it.
    void OnFullTurn(cDynamicProp& prop) override;
    // The watch face the front end draws in its watch layer is worn by the local player: the marker
    // names that player while the face exists, and none before the front end has made it.
    tObjectReference GetWatchMarkerSource() override;
    // The constant bound to the watch face's render texture around a watch's draw, and its pop.
    void PushSelfIllumination(uint32_t name) override;
    void PopShaderConstants() override;
};

void InstallWorldObjectServices();
void RemoveWorldObjectServices();
