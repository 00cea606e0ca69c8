// The goal of a human actor that has died: the death animation, the body's collision filter, letting go
// of what it holds, the kill report and, in a connected network game, the downed time with its revival
// steps.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"

class cDeadGoal : public cGoal {
public:
    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/deadgoal";
    static constexpr float DOWNED_SECONDS = 180.0f;
    static constexpr float NEAR_END_SECONDS = 45.0f;
    static constexpr int32_t REVIVAL_STEPS = 20;
    static constexpr int32_t REVIVAL_STEP_PERCENT = 100 / REVIVAL_STEPS;
    static constexpr uint32_t FILTER_BODY = 0x20A8C3u;
    static constexpr uint32_t FILTER_LIVING_PLAYER = 0x131F9DBu;
    static constexpr uint32_t FILTER_LIVING_NPC = 0x31B9DBu;
    static constexpr int32_t PHASE_DOWNED = 0;
    static constexpr int32_t PHASE_DYING = 1;
    static constexpr int32_t PHASE_ENTERING = 2;

    // The death animation the requester chose; played by rerodipath NPCs.
    struct tParams {
        int32_t mDeathState = 891;
    };

    using cGoal::cGoal;
    void Enter() override;
    bool Update() override;
    // The living filter again, and the downed state is over (the goal is left for a revival or a
    // respawn).
    void Exit() override;
    // Forces the downed state and the body's filter unless the actor lies down already.
    void LieDown();

    tParams mParams;
    int32_t mPhase = PHASE_ENTERING;
    bool mKilledSent = false;
    float mDownTime = 0.0f;
    int32_t mRevivalPercent = 0;
    bool mNearEndSent = false;
};
