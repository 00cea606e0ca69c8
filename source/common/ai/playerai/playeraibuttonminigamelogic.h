// What the four button minigame logics share: the player's minigame as the minigame manager keeps it,
// the minigame pose (command 29) that a pending animation request always replaces, and the idle pose.
// A running minigame owns the actor: these logics are asked before all others.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cButtonMiniGame;
class cGameActor;
struct tActorCommand;

class cPlayerAIButtonMinigameLogic : public cPlayerAIStandInLogic {
public:
    // The poses of command 29.
    static constexpr int32_t POSE_IDLE = 2;
    static constexpr int32_t POSE_STAGE_ONE = 3;
    static constexpr int32_t POSE_STAGE_TWO = 4;

    using cPlayerAIStandInLogic::cPlayerAIStandInLogic;

    // Broadcasts go through the sender while one is set (tests record them).
    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }

    // The pending animation request as command 19, else command 29 with the pose; always true.
    bool WritePose(cGameActor& actor, tActorCommand& command, int32_t pose);
    // At health above 0 the idle pose; false otherwise.
    bool HandleMinigameIdle(cGameActor& actor, tActorCommand& command);

protected:
    // The player's button minigame: the minigame manager's, null without one.
    virtual const cButtonMiniGame* MiniGameOf(const cGameActor& actor) const;
    virtual float Now(const cGameActor& actor) const;
};
