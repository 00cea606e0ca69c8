/*
 * Hands the actor's status info and the command to WriteOngoingHitReaction and returns its answer;
 * a null input gives false.
 */
#include "source/common/ai/npcai/assignments/npcaihitreactionlogic.h"

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/assets/gameactors/gameactor.h"

bool cNPCAIHitReactionLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    return WriteOngoingHitReaction(actor->GetStatusInfo(), *command);
}
