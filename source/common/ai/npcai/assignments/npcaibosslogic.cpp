// The boss logics' shared services that other NPC logics call as well.
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/core/scene.h"

COORD3 cNPCAIBossLogic::SteerTowards(const tAITarget& agent, const COORD3& goal, float avoidWeight,
                                     float separateWeight) {
    (void)avoidWeight;
    (void)separateWeight;
    const COORD3 from = agent.GetPosition();
    const tPathRecord* plan = agent.GetTrack();
    COORD3 toward = plan != nullptr && plan->mCount > 0 && !plan->IsStale() ? PlanPointAfterCursor(*plan, 0) : goal;
    COORD3 direction(toward.x - from.x, 0.0f, toward.z - from.z);
    float length = direction.Length();
    if (length <= 1e-4f) {
        // Standing on the plan's point: the goal gives the way on.
        direction = COORD3(goal.x - from.x, 0.0f, goal.z - from.z);
        length = direction.Length();
    }
    return length > 1e-6f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
}

cBattleInterface* cNPCAIBossLogic::GetActiveBattle() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetActiveBattle() : nullptr;
}

cBattleInterface* cNPCAIBossLogic::GetActiveBattleWithIndex(int32_t index) const {
    cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr) return nullptr;
    cAIManager* ai = GetScene()->GetAIManager();
    return ai->GetBattleManager()->GetBattleIndex(battle) == index ? battle : nullptr;
}
