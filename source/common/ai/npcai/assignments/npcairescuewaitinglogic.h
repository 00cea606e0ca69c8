// Survivors waiting to be rescued (activities 23 and 17): they greet the player who comes close and
// faces them, and gather in small groups that face their middle.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAIRescueWaitingLogic : public cNPCAIStandInLogic {
public:
    static constexpr int32_t ACTIVITY_WAITING = 23;
    static constexpr int32_t ACTIVITY_HOLDING = 17;
    static constexpr float GREET_RANGE = 2.5f;
    static constexpr float TURN_LIMIT = 0.5235988f;   // 30 degrees
    static constexpr float FACING_LIMIT = 1.0471976f;  // 60 degrees
    // The player's state in which it greets no one.
    static constexpr int32_t STATE_NO_GREETING = 751;
    static constexpr int32_t STATE_FIDGET = 704;
    static constexpr const char* GREETING_EVENT = "SurvivorRescue";

    using cNPCAIStandInLogic::cNPCAIStandInLogic;

    // The local player within 2.5: turn towards it, and greet it once per placement while it faces
    // the survivor.
    bool GreetRescuer(cGameActor* actor, tActorCommand* command);
    // Form a group with the waiting survivors near by, then face the group's middle or fidget.
    bool GatherAndFace(cGameActor* actor, tActorCommand* command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    // The survivor's own facing: from its shoulders for a human actor, else its heading.
    static float FacingOf(cGameActor* actor);
};
