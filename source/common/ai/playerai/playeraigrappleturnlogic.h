// The grapple turn: while a zombie grapples the actor, the actor turns to face it (or away from it,
// for a zombie that came from behind) when it is more than 25 degrees off; in the grapple kinds past
// the openings the grapple may hold the turn. Off while zombie grapples are switched off or the
// automated player plays.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cPlayerAIGrappleTurnLogic : public cPlayerAIStandInLogic {
public:
    static constexpr float TURN_THRESHOLD = 0.0174533f * 25.0f;
    // The opening grapple kinds (and none, -1), in which the turn is never held.
    static bool IsOpeningGrappleKind(int32_t kind) {
        return kind == -1 || kind == 0 || kind == 4 || kind == 8 || kind == 23 || kind == 27;
    }

    using cPlayerAIStandInLogic::cPlayerAIStandInLogic;

    // Command 27 toward the grappling zombie; false without one.
    bool FaceGrabbedZombie(cGameActor& actor, tActorCommand& command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // The run-time switch that turns zombie grapples off (its start value is "zombie_grapples_disabled").
    virtual bool AreGrapplesDisabled() const;
    // The automated-player switch.
    virtual bool IsAutomatedPlayerOn() const;
    // Clears the time of the actor's action in the player interface.
    virtual void ClearActionTime(const cGameActor& actor, int32_t action);
};
