// The deviant (kind 9). His states come later; until then he rests on the base in Idle, with the two
// small steps they share: the activity test and the commit of his asked-for ranges.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

class cNPCAIDeviantLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 9;
    static constexpr int32_t ACTIVITY_KIND = 19;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
    // The actor is an NPC whose activity is 19.
    static bool IsActivityKind19(const cGameActor* actor);
    // The two asked-for squared ranges become the committed ones, with their roots (0 for a square not
    // above 0); the ask is then done.
    void CommitRangeRoots();
};
