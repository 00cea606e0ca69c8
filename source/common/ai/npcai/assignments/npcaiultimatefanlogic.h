// The ultimate fan (kind 19). His states come later; until then he rests on the base in Idle.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

class cNPCAIUltimateFanLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 19;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
};
