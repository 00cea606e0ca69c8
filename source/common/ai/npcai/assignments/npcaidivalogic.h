// The two boss logics whose bosses do not fight on their own. The diva (kind 18) poses as her battle
// asks through four flag bytes of her state info's record, plays an interaction when flagged, reacts
// to hits and dies. The mechanics (kinds 20 and 21, one object each) idle, react to hits and die.
// Both clear a pending hit once the frame's choice of state has seen it.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIDivaStateData;

class cNPCAIDivaLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 18;
    // The flag bytes of the diva's record, in their order.
    enum eFlag : int32_t { INTERACTION_REQUEST, GESTURE, SECOND_INTERACTION, ALTERNATIVE_IDLE };
    static constexpr int32_t ANIM_GESTURE = 107;
    static constexpr int32_t ANIM_ALTERNATIVE_IDLE = 108;
    static constexpr int32_t ANIM_POSE = 109;
    static constexpr int32_t ANIM_ATTENTION = 111;
    static constexpr int32_t ANIM_INTERACTION = 113;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    // 4 while in Interaction; 2 for a request while no gesture plays; else 0.
    int32_t GetInteractionLevel(const cGameActor* actor) const;
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);

private:
    // The bound diva's flag record; null without a state info.
    cNPCAIDivaStateData* Flags() const;
};

class cNPCAIMechanicLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND_A = 20;
    static constexpr int32_t KIND_B = 21;
    static constexpr int32_t ANIM_CASUAL_IDLE = 62;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
};
