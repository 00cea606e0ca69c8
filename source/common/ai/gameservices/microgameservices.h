// The game's answers to what a microgame booth asks of the actor at it: its pad, its user index,
// whether this machine drives it and where it stands. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/microgame.h"

class cGameMicroGameServices : public cMicroGameServices {
public:
    // The player data tracker's health (none without a tracker).
    float GetPlayerHealth() override;
    // The action on the pad the actor plays with; false for an actor without one.
    bool IsActionPressed(const cGameActor& actor, int32_t action) override;
    // A player's index; any other actor counts as nobody (the booth stays free).
    int32_t GetUserIndex(const cGameActor& actor) override;
    bool IsLocal(const cGameActor& actor) override;
    bool IsRemote(const cGameActor& actor) override;
    COORD3 GetActorPosition(const cGameActor& actor) override;
    // The climbing states, from the actor's status.
    bool IsInAnimStateSet661(const cGameActor& actor) override;
    // Vomiting, landing from a jump or carrying.
    bool IsBlockedForActivity(const cGameActor& actor) override;
    // The booth's end through the actor's microgame goal: the actor stands at the return position with
    // its proxy, and leaves the goal for idle; the camera's return is the cameras'.
    void ReturnActor(cGameActor& actor, const COORD3& position) override;
    // The actor's microgame goal ends (idle is asked for) when it is the running one.
    void ReleaseActor(cGameActor& actor) override;
    // Upright again.
    void SetActorUp(cGameActor& actor) override;
    // The game scene's local player stands outside a microgame goal.
    bool HasIdleLocalPlayer() override;
};

void InstallMicroGameServices();
void RemoveMicroGameServices();
