// The militia (kind 11): four men of one battle, one logic object. Their states come later; until
// then they rest on the base in Idle, with their Dead state: the rifle dropped as the rifle prop and
// the battle's end cue.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIMilitiaStateData;

class cNPCAIMilitiaLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 11;
    static constexpr int32_t ANIM_DEAD = 421;
    static constexpr uint32_t EVENT_DROP_RIFLE = 0x61BD003Cu;
    static constexpr const char* DROPPED_RIFLE = "Barrett50Caliber";
    static constexpr const char* BATTLE_END_CUE = "MilitiaBattleEnd";
    // The dropped rifle appears a unit above the man and a foot ahead of him.
    static constexpr float DROP_RAISE = 1.0f;
    static constexpr float DROP_AHEAD = 0.3048037f;
    static constexpr int32_t DROP_ITEM_TYPE = 3;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    static int32_t ScoreDead(const cGameActor* boss);
    // The Dead state: stays Dead.
    int32_t RunDead(cGameActor* boss, tActorCommand* command);
    // Where the dropped rifle appears: at the chosen node while its flag is clear, else ahead of him.
    static COORD3 DropPoint(const cGameActor& boss, const cNPCAIMilitiaStateData* block);

private:
    cNPCAIMilitiaStateData* Block() const;
};
