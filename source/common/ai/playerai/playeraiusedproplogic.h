// The used-prop logic: an actor working an operated object (the status's interaction prop) rides it
// (interaction kind 7), walks with it and leaves the frame to the on-foot logic (kind 6), or uses it
// (any other kind).
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cHumanStatusInfo;

// The operated object's interaction kind: its item's inventory interaction type; 0 without an
// operated object or a portable item.
int32_t GetOperatedObjectKind(const cHumanStatusInfo& status);

class cPlayerAIUsedPropLogic : public cPlayerAIStandInLogic {
public:
    static constexpr int32_t KIND_WALKABLE = 6;
    static constexpr int32_t KIND_RIDDEN = 7;

    using cPlayerAIStandInLogic::cPlayerAIStandInLogic;

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
};
