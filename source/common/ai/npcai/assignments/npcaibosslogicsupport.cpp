// The support operations of the boss-logic base that several boss logics share: the down-on-the-ground
// test, the time in the current state and the protester's battle area.
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

constexpr int32_t ANIM_DOWN_A = 848;
constexpr int32_t ANIM_DOWN_B = 853;
constexpr int32_t ANIM_GETTING_UP = 847;
constexpr int32_t PROTESTER_KIND = 4;

}  // namespace

// The narrow test wants a down state and rejects set 173; the wide one accepts set 173 and the
// getting-up state as well. With the main controller in state 847 and none of the three sets
// active, the narrow test gives false and the wide one true. A null actor counts as not down.
bool cNPCAIBossLogic::IsActorInAnimStateSets(const cGameActor* actor, bool wide) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    const bool down =
        status.IsInAnimStateSet156() || status.IsInAnimStateSet249() || state == ANIM_DOWN_A || state == ANIM_DOWN_B;
    if (!wide) return down && !status.IsInAnimStateSet173();
    return down || status.IsInAnimStateSet173() || state == ANIM_GETTING_UP;
}

// Strictly greater, and false without a current state. The time runs from mCurrentEnterTime, which
// a state may set again while it lasts, as the chaser's RunMove does on reaching its node.
bool cNPCAIBossLogic::IsStateTimeAbove(float seconds) const {
    if (mStateInfo == nullptr || mStateInfo->mCurrentState == nullptr) return false;
    return mClock - mStateInfo->mCurrentEnterTime > seconds;
}

bool cNPCAIBossLogic::IsInBattleArea(const cGameActor* actor) const {
    if (actor == nullptr || mStateInfo == nullptr || GetActiveBattle() == nullptr) return false;
    const auto* block = static_cast<const cNPCAIProtesterStateData*>(mStateInfo->GetKindBlock(PROTESTER_KIND));
    if (block == nullptr) return false;
    const int32_t count = block->mNodeCounts[cNPCAIProtesterStateData::AREA_NODES];
    // The count is checked before it bounds the loop, because corners has room for MAX_GROUP_NODES
    // entries only. An empty or oversized group puts no actor in the area.
    if (count < 1 || count > cNPCAIProtesterStateData::MAX_GROUP_NODES) return false;
    const cBossNode* corners[cNPCAIProtesterStateData::MAX_GROUP_NODES] = {};
    for (int32_t i = 0; i < count; ++i)
        corners[i] = BattleNodeAt(GetScene(), block->mNodeGroups[cNPCAIProtesterStateData::AREA_NODES][i]);
    return IsPointInNodePolygon(actor->GetPosition(), corners, count);
}
