// The boss minigame: only for the scene's active player while it plays (the status's boss byte). Once
// the countdown is done with a result of 0 or more, the first stage and then the second each hold
// their pose and tell the boss through "BossMinigame"; otherwise the player holds the idle pose.
#pragma once

#include <cstdint>

#include "source/common/ai/playerai/playeraibuttonminigamelogic.h"

class cPlayerAIBossMinigameLogic : public cPlayerAIButtonMinigameLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraibossminigamelogic";
    static constexpr int32_t LINE_STAGE_ONE_CLEAR_PENDING_HIT = 114;
    static constexpr int32_t LINE_STAGE_ONE_EVENT = 120;
    static constexpr int32_t LINE_STAGE_TWO_CLEAR_PENDING_HIT = 151;
    static constexpr int32_t LINE_STAGE_TWO_EVENT = 157;
    // The minigame states the boss is told of.
    static constexpr int32_t EVENT_STAGE_ONE = 3;
    static constexpr int32_t EVENT_STAGE_TWO = 4;

    using cPlayerAIButtonMinigameLogic::cPlayerAIButtonMinigameLogic;

    bool HandleBossStageOne(cGameActor& actor, tActorCommand& command);
    bool HandleBossStageTwo(cGameActor& actor, tActorCommand& command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
    // Whether the actor is the scene's active (local) player.
    virtual bool IsActivePlayer(const cGameActor& actor) const;

private:
    // A started stage once the countdown is done with a result of 0 or more.
    bool HandleStage(cGameActor& actor, tActorCommand& command, const cButtonMiniGame& game, int32_t pose,
                     int32_t eventState, int32_t clearLine, int32_t eventLine);
};
