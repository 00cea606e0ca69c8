// The looter minigame: the player's side of it, read from the status's looter state (the hand-over
// mode: 0 none, 1 playing, 2 and 3 lost, 4 finishing, 5 waiting) and the player's minigame. A win or
// the second stage hands the player back; a loss in state 507 finishes the minigame under the loading
// screen and then holds the player until the looter time, which this logic sets far ahead and the
// looter minigame's interface lowers once it is done with the player.
#pragma once

#include <cstdint>

#include "source/common/ai/playerai/playeraibuttonminigamelogic.h"

class cPlayerAILooterMinigameLogic : public cPlayerAIButtonMinigameLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playerailooterminigamelogic";
    static constexpr int32_t LINE_CLEAR_PENDING_HIT = 262;
    enum : int32_t {
        LOOTER_NONE = 0,
        LOOTER_PLAYING = 1,
        LOOTER_LOST = 2,
        LOOTER_LOST_TOO = 3,
        LOOTER_FINISHING = 4,
        LOOTER_WAITING = 5,
    };
    static constexpr int32_t STATE_LOST = 507;
    static constexpr float WAIT_UNTIL_LOWERED = 1e20f;
    static constexpr float FINISHED_VALUE = 1.0f;

    using cPlayerAIButtonMinigameLogic::cPlayerAIButtonMinigameLogic;

    bool HandleLooterWin(cGameActor& actor, tActorCommand& command);
    bool HandleLooterStage(cGameActor& actor, tActorCommand& command);
    bool HandleLooterHold(cGameActor& actor, tActorCommand& command);
    bool HandleLooterFinish(cGameActor& actor, tActorCommand& command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    // The AI manager's looter notice (1 won, 0 not).
    virtual void NotifyLooter(cGameActor& actor, int32_t value);
    // The economy's looter minigame value.
    virtual void SetLooterMinigameValue(float value);
    // The front end's loading screen, asked for through the game state manager's world.
    virtual void ActivateLoading();

private:
    // The hand-over with the mode, which becomes the looter state.
    static void HandOver(cGameActor& actor, int32_t mode);
};
