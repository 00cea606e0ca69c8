/*
 * Fills the command of a survivor who is with the local player. An inactive actor is told to idle;
 * otherwise a queued action comes first, then being carried, then keeping to the player's side,
 * and the first that applies ends the step. A false return means that none of them claimed the
 * command. Both activities are read from the survivor's status on each step, so nothing is
 * remembered between steps.
 */
#include "source/common/ai/npcai/assignments/npcaiaccompanylogic.h"

#include <cmath>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

bool cNPCAIAccompanyLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (actor->IsInactive()) {
        command->mType = GOAL_IDLE;
        return true;
    }
    if (ExecuteQueuedAction(actor, command) || BeingCarried(actor, command)) return true;
    return StayBesidePlayer(actor, command);
}

bool cNPCAIAccompanyLogic::BeingCarried(cGameActor* actor, tActorCommand* command) {
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr || status->mSurvivor.mActivity != ACTIVITY_CARRIED || status->mCarrier.Get() == nullptr) return false;
    const cNPCItem* character = actor->GetCharacterDefinition();
    if (character != nullptr && character->mNPCType == UNCARRIED_KIND) return false;
    // The goal rides with its carrier, whose status names the vehicle; the block carries nothing of it.
    command->mType = GOAL_BEING_CARRIED;
    return true;
}

COORD3 cNPCAIAccompanyLogic::SidePoint(const COORD3& player, float heading) {
    // Heading 0 gives fx 0 and fz 1, so the point is 0.85 below the player's x at the same z.
    const float fx = std::sin(heading), fz = std::cos(heading);
    return COORD3(player.x - SIDE_DISTANCE * fz, player.y, player.z + SIDE_DISTANCE * fx);
}

bool cNPCAIAccompanyLogic::StayBesidePlayer(cGameActor* actor, tActorCommand* command) {
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr || status->mSurvivor.mActivity != ACTIVITY_BESIDE_PLAYER) return false;
    cScene* scene = SceneFor(*actor);
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return false;
    const COORD3 at = player->GetPosition();
    const COORD3 side = SidePoint(at, player->GetHeading());
    command->mType = GOAL_IDLE;
    command->mIdle.mHeading = player->GetHeading();
    command->mIdle.mSetHeading = true;
    command->mIdle.mForce = true;
    const COORD3 npc = actor->GetPosition();
    if (npc.x != side.x || npc.y != side.y || npc.z != side.z) {
        const COORD3 a = npc - at, b = side - at;
        // At heading 0, b is (-0.85, 0) and the test becomes -0.85 * a.z < 0: a survivor with a
        // larger z than the player runs, one with a smaller z stays idle.
        if (a.z * b.x - a.x * b.z < 0.0f) {
            // Not normalised: the run's own step takes the length as it comes.
            command->mType = GOAL_RUN;
            command->mRun.mDirection = side - npc;
        }
    }
    return true;
}
