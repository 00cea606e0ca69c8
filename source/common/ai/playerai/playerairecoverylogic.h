// The recovery logic: while the actor is knocked down it keeps the hit reaction going (the rerodi hit
// 594 as kind 11, the knock-back states as kind 14, the in-air reaction as it is), and a further
// knock-down that arrives meanwhile plays through the on-foot step the NPC logics share.
#pragma once

#include <cstdint>

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cPlayerAIRecoveryLogic : public cPlayerAIStandInLogic {
public:
    static constexpr int32_t STATE_RERODI_HIT = ::STATE_RERODI_HIT;
    static constexpr int32_t STATE_IN_AIR_HIT = 306;
    static constexpr int32_t STATE_IN_AIR_FALL = 307;
    // The reaction kinds it keeps the reaction in: thrown off (the rerodi hit) and knocked back.
    static constexpr int32_t KIND_THROWN_OFF = REACTION_KIND_THROWN_OFF;
    static constexpr int32_t KIND_KNOCKBACK = REACTION_KIND_KNOCKBACK;

    cPlayerAIRecoveryLogic(cScene* scene, int32_t id);

    // Broadcasts of the shared step go through the sender while one is set (tests record them).
    void SetSender(tAILogicContext::tSend send);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    // The shared on-foot step, sending through the logic's sender.
    cAIOnFootLogic mOnFoot;
};
