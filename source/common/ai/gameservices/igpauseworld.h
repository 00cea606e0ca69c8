// The pause menu's and the game-over and save menu's world answered by the game: the viewports and the
// pads, the progress record and settings, the tutorials, missions and clock, the session and the local
// player's negotiations and quit events.
#pragma once

#include "source/common/fe/screen/custom/ig/feigpausemaster.h"

class cGameIGPauseWorld : public cIGPauseWorld {
public:
    void SuspendViewports(const char* name) override;
    void ResumeViewports(const char* name) override;
    // The game keeps no way to empty its suspension stack at once; a connected session's pause is the
    // session's to settle.
    void ClearViewportSuspends() override {}  // neutral until online sessions
    void SetGameInputPaused(bool paused) override;
    bool IsSaveLoadWorking() override;
    void SetControllerState(int32_t state) override;
    void PostAudioEvent(const char* name) override;
    void PlayFESound(const char* name) override;
    void HideGuideArrow() override;
    void HideBlackUnderlay() override;
    float GetSecondsSinceStart() override;
    bool IsMapUnlocked() override;
    bool IsCaseFilesUnlocked() override;
    bool IsSettingOn(eSetting setting) override;
    bool IsTutorialRequested(int32_t message) override;
    void SetDemoQuitFlag() override;
    int32_t GetMissionState(const char* name) override;
    // The two count-downs are the mission HUD's timers.
    bool IsTimeUp() override { return false; }  // neutral until in-game screens
    // The partner's down flag of the AV hub is set by the co-op session's player events.
    bool IsPartnerFlagSet() override { return false; }  // neutral until online sessions
    // The hub's game-over flag is set by the co-op session's game-over event.
    void ClearGameOverFlag() override {}  // neutral until online sessions
    void ReportPosition(const char* name) override;
    int32_t GetSessionPlayerCount() override;
    bool IsHostOrOffline() override;
    bool IsOnlineCoop() override;
    bool IsNetworkGameConnected() override;
    bool IsSessionFullyConnected() override;
    const char* GetPeerDisplayName(int32_t maxLength) override;
    // The other player's network name is the session's peer list.
    const char* GetNetPlayerName() override { return nullptr; }  // neutral until online sessions
    bool HasActiveUserList() override;
    bool IsActiveUserSignedIn() override;
    // The platform's sign-in flow, the co-op client and its records, and the gamer card come with the
    // online session.
    void StartSignIn() override {}                                    // neutral until online sessions
    bool MarkClientQuitting() override { return false; }              // neutral until online sessions
    bool HasLocalCoopRecordFlag(uint32_t) override { return false; }  // neutral until online sessions
    bool ShowPeerGamerCard() override { return false; }               // neutral until online sessions
    void QuitOnlineGame() override;
    void BroadcastNegotiation(int32_t operation, int32_t kind, int32_t mode) override;
    void BroadcastQuitOnline(int32_t reason, bool boot) override;
    void SendSyncMessage(uint32_t name) override;
    bool ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text) override;
    bool ShowSafeWaitForRemote(cFEEventHandler* owner) override;
    void GoToScreen(const char* layout) override;
    const char* GetString(int32_t id) override;
};

void InstallIGPauseWorld();
void RemoveIGPauseWorld();
