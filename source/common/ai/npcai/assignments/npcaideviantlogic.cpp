#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"

#include <cmath>

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

bool cNPCAIDeviantLogic::IsActivityKind19(const cGameActor* actor) {
    const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return status != nullptr && status->mSurvivor.mActivity == ACTIVITY_KIND;
}

void cNPCAIDeviantLogic::CommitRangeRoots() {
    auto* block = mStateInfo != nullptr ? static_cast<cDeviantBossData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
    if (block == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        block->mCommittedRangesSquared[i] = block->mRangesSquared[i];
        block->mRanges[i] = block->mRangesSquared[i] > 0.0f ? std::sqrt(block->mRangesSquared[i]) : 0.0f;
    }
    block->mRangeFlag = false;
}
