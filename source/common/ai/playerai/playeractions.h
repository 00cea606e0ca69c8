// The player AI's bookkeeping of the action a local player chooses: a choice outlives a following
// run of no choice of up to 0.3 s (0.1 s in animation state 60), so a brief gap between presses does
// not drop the action.
#pragma once

#include <cstdint>

struct tPlayerActionMemory {
    static constexpr int32_t NO_ACTION = 17;
    static constexpr float HOLD_SECONDS = 0.3f;
    static constexpr float HOLD_SECONDS_STATE_60 = 0.1f;

    int32_t mLastAction = NO_ACTION;
    float mLastActionTime = -1.0e9f;

    // The action to act on now, given what the player interface chose at the scene time now.
    int32_t Choose(int32_t chosen, float now, bool inAnimState60) {
        const float hold = inAnimState60 ? HOLD_SECONDS_STATE_60 : HOLD_SECONDS;
        if (chosen == NO_ACTION) {
            if (now - mLastActionTime <= hold) chosen = mLastAction;
        } else {
            mLastActionTime = now;
        }
        mLastAction = chosen;
        return chosen;
    }
};
