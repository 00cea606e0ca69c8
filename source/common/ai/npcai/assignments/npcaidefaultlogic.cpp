/*
 * Fills an NPC's command by trying sources in a fixed order and settling on idle when none of them
 * takes it.
 */
#include "source/common/ai/npcai/assignments/npcaidefaultlogic.h"

#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/physics/proberecord.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

void cNPCAIDefaultLogic::Reset() {
    cNPCAIStandInLogic::Reset();
    mPoint = UNSET_VECTOR;
    mFlag = false;
}

bool cNPCAIDefaultLogic::Step(cGameActor* actor, tActorCommand* command) {
    mFlag = false;
    if (actor == nullptr || command == nullptr) return true;
    if (actor->IsInactive()) {
        command->mType = GOAL_IDLE;
        return true;
    }
    // The short-circuit makes the order a priority: once one call answers true, the later ones do
    // not run and cannot touch the command.
    if (ExecuteQueuedAction(actor, command) || mOnFoot.Execute(actor, command) || NPCLogicCheckDeath(actor, command))
        return true;
    command->mType = GOAL_IDLE;
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    // An actor without NPC status still idles, just without the force.
    command->mIdle.mForce = status != nullptr && status->mIdleFlag;
    return true;
}
