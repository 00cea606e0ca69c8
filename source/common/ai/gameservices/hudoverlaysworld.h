// The game's answers to the interaction overlays HUD: the local player's prompt record and use target
// with its price and stock, the scene's proximity lists with the marker rules of their entries, the
// struggle and the safe house's queued work.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudoverlays.h"

class cGameHudOverlaysWorld : public cHudOverlaysWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    bool GetPrompt(tPrompt* out) override;
    bool GetMarkers(tMarkers* out) override;
    void NotifyPromptState(int32_t markerMode) override;
    bool ShowsStrugglePrompt() override;
    bool SafeHouseBusy() override;
    void ClearQueueWaiting() override;
};

void InstallHudOverlaysWorld();
void RemoveHudOverlaysWorld();
