// The KC counter game: while the player plays it (the status's KC byte), the countdown done and the
// minigame in phases 3 to 5, each frame tells the partner the phase through "KCEvent"; otherwise the
// player holds the idle pose.
#pragma once

#include <cstdint>

#include "source/common/ai/playerai/playeraibuttonminigamelogic.h"

class cPlayerAIKCMinigameLogic : public cPlayerAIButtonMinigameLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraikcminigamelogic";
    static constexpr int32_t LINE_CLEAR_PENDING_HIT = 126;
    static constexpr int32_t LINE_KC_EVENT = 131;
    static constexpr int32_t FIRST_PHASE = 3;
    static constexpr int32_t LAST_PHASE = 5;

    using cPlayerAIButtonMinigameLogic::cPlayerAIButtonMinigameLogic;

    bool HandleKCCounter(cGameActor& actor, tActorCommand& command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
};
