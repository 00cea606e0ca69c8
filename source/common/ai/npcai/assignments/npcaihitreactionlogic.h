// NPCs thrown off a ride or knocked back: the reaction goes on while the actor is in those states.
#pragma once

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAIHitReactionLogic : public cNPCAIStandInLogic {
public:
    using cNPCAIStandInLogic::cNPCAIStandInLogic;

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
};
