// The game's answers to the front end's shared services: its online object, sounds, progress record,
// loading screen, missions, dialogs, navigation, movies and flow.
#pragma once

#include "source/common/fe/feservices.h"

class cGameFEServicesWorld : public cFEServicesWorld {
public:
    bool HasOnlineObject() override;
    bool IsHostOrOffline() override;
    int32_t GetSessionPlayerCount() override;
    // The online object's quit machine decides the player's quit.
    int32_t RequestOnlineQuit(int32_t reason) override;
    void FlushZombieAmbience() override;
    void PostAudioEvent(const char* name) override;
    void RefreshPlayerData() override;
    void ShowLoading(uint32_t kind, bool fade) override;
    void ClearPendingName() override;
    bool IsDialogOpen() override;
    void DismissDialogs() override;
    void SetNavigationTarget(uint32_t node, int32_t first, int32_t second) override;
    void StopBackendMovies() override;
    void GoToScreen(const char* name) override;
    void SetFlow(int32_t flow) override;
    void SetControllerState(int32_t state) override;
    void RequestTutorial(int32_t id) override;
    void DeferViewportResume(const char* name) override;
    void SuspendRumble() override;
    void StopScoreboardMovie() override;
};

void InstallFEServicesWorld();
void RemoveFEServicesWorld();
