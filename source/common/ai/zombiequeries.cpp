// The zombie side's answers to the player side's questions.
#include "source/common/ai/zombiequeries.h"

#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

bool FindSkillMoveZombie(cGameActor& actor, int32_t) {
    actor.GetStatusInfo().mSkillMoveTarget = nullptr;
    return false;
}
