#include "source/common/ai/npcai/assignments/npcaibomberlogic.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

cBomberBossData* cNPCAIBomberLogic::Block() const {
    return mStateInfo != nullptr ? static_cast<cBomberBossData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

int32_t cNPCAIBomberLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    (void)state;
    (void)actor;
    (void)command;
    return STATE_IDLE;
}
