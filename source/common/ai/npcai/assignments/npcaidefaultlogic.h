// The last resort of the NPC logic pass: NPCs that no other logic claims idle here.
#pragma once

#include "library/systemlib/common/math.h"
#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAIDefaultLogic : public cNPCAIStandInLogic {
public:
    cNPCAIDefaultLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

    void Reset() override;

    // The logic's point (unset) and flag; nothing reads them.
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    bool mFlag = false;

protected:
    // Always true: a disabled NPC idles; else a queued action, the on-foot step or the death check,
    // and when none writes, the idle with the status's idle flag byte.
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    cAIOnFootLogic mOnFoot;
};
