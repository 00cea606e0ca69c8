// The game's answers to what a microgame booth asks of the actor at it: its pad, its user index,
// whether this machine drives it and where it stands; of the player's record, the economy AI and the
// front end. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/microgame.h"

class cGameMicroGameServices : public cMicroGameServices {
public:
    // The player data tracker's health and money (none without a tracker).
    float GetPlayerHealth() override;
    int32_t GetPlayerMoney() override;
    // The tracker's microgame value of the kind (9: the giant wheel's prize set, the tiered booths'
    // bits), and its stake level.
    int32_t GetProgressValue(int32_t kind) override;
    uint32_t GetStakeLevel() override;
    // The game scene's economy AI: whether the kind's handler is busy.
    bool IsMicroGameBusy(int32_t kind) override;
    // Every AI manager of the actor's scene hears the start (with the booth's prop) or the end.
    void NotifyMicroGame(cGameActor* actor, cMicroGame* booth, int32_t kind) override;
    // The front end's current screen.
    int32_t GetCurrentScreenId() override;
    // The game scene's AV manager puts out every explosive not gone off yet.
    void ResetExplosives() override;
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
