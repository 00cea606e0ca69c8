// The game's answers to the player status HUD, the screen fade and the transition screen: the AI
// manager's hub, the scene clock, the progress record, the local player's status and the controller.
// One world serves every scene.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudplayer.h"
#include "source/common/fe/screen/custom/ig/feigscreenfade.h"

class cGameHudPlayerWorld : public cHudPlayerWorld, public cIGFadeWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    float GetNow() override;
    bool GetPlayerState(tPlayerState* out) override;
    int32_t GetLevelPoints(int32_t level) override;
    const char* GetEffectName(int32_t id) override;
    bool IsNetworkGameConnected() override;
    void SetControllerState(int32_t state) override;
};

void InstallHudPlayerWorld();
void RemoveHudPlayerWorld();
