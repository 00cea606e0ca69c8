// NPCs while a minigame runs: a queued action or the on-foot step, once the minigame is under way.
#pragma once

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAIMinigameLogic : public cNPCAIStandInLogic {
public:
    // The running minigame's states before it is under way.
    static constexpr int32_t LAST_STARTING_STATE = 2;

    cNPCAIMinigameLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    cAIOnFootLogic mOnFoot;
};
