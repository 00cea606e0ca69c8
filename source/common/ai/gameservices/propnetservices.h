// The game's answers to what the props' network state asks: their state units go out through the
// session's connected mesh, and the units the session receives go to the props of the game scene.
// One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"

class cGamePropNetServices : public cPropNetServices {
public:
    bool SendPropState(const uint8_t* unit, int32_t length, int32_t kind, int32_t size) override;
    // The level's focus, where its streaming looks from; the origin without a level.
    COORD3 GetLevelCameraPosition() override;
    // The game scene's local player's status has its blocking byte set.
    bool IsLocalPlayerBlocked() override;
};

// The session's received prop state units, read against the game scene's environment manager.
bool ReceiveGamePropState(const uint8_t* unit, int32_t length, int32_t senderUser);

// One process-wide set, in while any scene's services are.
void InstallPropNetServices();
void RemovePropNetServices();
