// The photo standee's reward: a player behind the cut-out board, in its camera view, is moved back a
// little when he wears a hat (so that the hat does not cut through the board); after a few seconds
// the standee counts as used and a local player earns its prestige award once per game.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cDynamicProp;
class cGameActor;

class cStandeeReward {
public:
    static constexpr int32_t CAMERA_MODE = 38;
    static constexpr float SECONDS = 3.5f;
    // Along the prop's own z axis: behind the board.
    static constexpr float HAT_OFFSET = -0.4f;
    static constexpr const char* BASE_HEADWEAR = "headwear_base";

    // The player steps behind the prop at scene time now.
    void Start(cGameActor* actor, cDynamicProp* prop, float now);
    // One frame at scene time now; true on the frame the reward ends (and nothing more after it).
    bool Update(float now);
    bool IsRunning() const { return mRunning; }
    bool IsPlaced() const { return mPlaced; }

private:
    tActorHandle mActor;
    tPropHandle mProp;
    float mStartTime = 0.0f;
    bool mRunning = false;
    bool mPlaced = false;
};
