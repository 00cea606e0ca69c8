// The game's answers to what the treadmill asks of its scene: its players. Process-wide: every answer
// reads the scene of the prop it is handed.
#pragma once

#include "source/common/ai/environmentmanager/appliance.h"

class cGameApplianceServices : public cApplianceServices {
public:
    cGameActor* GetPlayerActor(const cDynamicProp& appliance, int32_t player) override;
    cGameActor* GetLocalPlayer(const cDynamicProp& appliance) override;
    // The actor's status: its current state in the running states.
    bool IsRunning(const cGameActor& actor) override;
    // The local player's run finished: the treadmill collection hears of it.
    void AwardTreadmill(cDynamicProp& treadmill) override;
};

void InstallApplianceServices();
void RemoveApplianceServices();
