#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"

#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

int32_t cNPCAIPostmanLogic::ScoreDead(const cGameActor* boss) {
    return boss != nullptr && boss->GetNPCStatusInfo() != nullptr && boss->GetStatusInfo().mDead ? DEAD_SCORE : 0;
}
