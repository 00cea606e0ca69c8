// The photo standee: the player steps behind the cut-out board, the camera switches to the standee
// view and the game ends a few seconds later. The hat move and the award are the player's standee
// reward (the clothing's); this handler owns the camera and the game's end.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cStandeeHandler final : public cMicroGameHandler {
public:
    enum eState : int32_t { STATE_RUNNING = 0, STATE_TIME_UP = 1 };
    static constexpr int32_t CAMERA_MODE = 38;
    static constexpr float SECONDS = 3.5f;
    // The player's reward counts its own 3.5 s from when the goal placed him, which may be a little
    // later than our start: the game waits this much longer for the standee's used mark.
    static constexpr float REWARD_GRACE_SECONDS = 1.0f;

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cStandeeHandler(); }

    int32_t GetState() const { return mState; }
    float GetStartTime() const { return mStartTime; }

private:
    float Now() const;

    int32_t mState = STATE_RUNNING;
    float mStartTime = 0.0f;
    // The booth had been used before this visit: no reward is to be waited for.
    bool mWasUsed = false;
    bool mSwitchedCamera = false;
};
