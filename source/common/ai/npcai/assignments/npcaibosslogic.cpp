// The boss logics' shared services that other NPC logics call as well.
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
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

bool cNPCAIBossLogic::Execute(cGameActor* actor, tActorCommand* command) {
    (void)command;
    ++mExecuteCount;
    if (BindBoss(actor)) mMover->Update();
    return false;
}

bool cNPCAIBossLogic::BindBoss(cGameActor* boss) {
    mBoss = boss;
    mMover = GetBossMover(boss);
    if (mMover == nullptr) {
        mBoss = nullptr;
        return false;
    }
    mMover->Bind(boss);
    return true;
}

namespace {

float HeadingFromTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

}  // namespace

void cNPCAIBossLogic::MoveToFacingActor(const COORD3& destination, const cGameActor* actor, float moveSpeed,
                                        float turnSpeed) {
    if (mBoss == nullptr || actor == nullptr) return;
    SetMoveTarget(destination, HeadingFromTo(mBoss->GetPosition(), actor->GetPosition()), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToFacingActor(const COORD3& destination, const cGameActor* actor) {
    if (mMover != nullptr) MoveToFacingActor(destination, actor, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::MoveToFacingPoint(const COORD3& destination, const COORD3& point, float moveSpeed,
                                        float turnSpeed) {
    if (mBoss == nullptr) return;
    SetMoveTarget(destination, HeadingFromTo(mBoss->GetPosition(), point), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToFacingPoint(const COORD3& destination, const COORD3& point) {
    if (mMover != nullptr) MoveToFacingPoint(destination, point, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed) {
    if (mMover != nullptr) mMover->SetMoveTarget(point, heading, moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover != nullptr) SetMoveTarget(point, heading, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::MoveToNode(const cBossNode* node, float moveSpeed, float turnSpeed) {
    if (node == nullptr) return;
    // A node placed without a rotation faces straight on.
    const float heading = node->mRotation == BOSS_INVALID_POSITION ? 0.0f : node->mRotation.y;
    SetMoveTarget(node->mLocation, heading, moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToNode(const cBossNode* node) {
    if (mMover != nullptr) MoveToNode(node, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::HoldPosition(float moveSpeed, float turnSpeed) {
    if (mBoss != nullptr) SetMoveTarget(mBoss->GetPosition(), mBoss->GetHeading(), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::HoldPosition() {
    if (mMover != nullptr) HoldPosition(mMover->mMoveSpeed, mMover->mTurnSpeed);
}
