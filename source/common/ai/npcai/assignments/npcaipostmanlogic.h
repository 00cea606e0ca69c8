// The postman (kind 10). His states come later; until then he rests on the base in Idle, with the
// score of his Dead state.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

class cNPCAIPostmanLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 10;
    static constexpr int32_t DEAD_SCORE = 12;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
    // 12 while the boss's status says he is dead, else 0 (the militia score theirs alike).
    static int32_t ScoreDead(const cGameActor* boss);
};
