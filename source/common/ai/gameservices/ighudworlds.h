// The game's answers for the cinematic and online HUDs, the watch with its face and the time slate, and
// the boss-battle HUD, the reticle and the radar: the scene's AV hub and players, the AI manager's
// notifications, aim and blips, the story clock, the battles and the front end's screen manager.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudbossbattle.h"
#include "source/common/fe/screen/custom/ig/feighudcinematic.h"
#include "source/common/fe/screen/custom/ig/feighudradar.h"
#include "source/common/fe/screen/custom/ig/feighudreticle.h"
#include "source/common/fe/screen/custom/ig/feighudwatch.h"

class cGameHudCinematicWorld : public cHudCinematicWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    bool AreSubtitlesDisabled() override;
    // The renderer's stereo state (never active on this platform).
    bool IsStereoscopicActive() override;
    // The co-op client's two cinematic-skip flags come with the co-op client.
    bool AreBothSkipFlagsSet() override { return false; }  // neutral until online sessions
    // The peers' player names come with the session's peer list.
    const char* GetPartnerPeerName() override { return nullptr; }  // neutral until online sessions
    void SetBlackUnderlay(bool visible, bool lock) override;
    bool IsNetworkGameConnected() override;
    bool GetPartnerKillCount(int32_t* count) override;
};

class cGameHudWatchWorld : public cHudWatchWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    void SetControllerState(int32_t state) override;
    void PostAudioEvent(const char* name) override;
    // The tracker's map flag is the map screen's, which gives the map to the player.
    bool HasMapFlag() override { return false; }  // neutral until in-game screens
    // The mission list's choices and the mission manager's watch state come with the mission HUD.
    void NotifyMissionManager(bool) override {}                // neutral until in-game screens
    int32_t GetAvailableMissionCount() override { return 0; }  // neutral until in-game screens
    void SetHudScreenActive(bool active) override;
    void EnsureWatchFace() override;
    // The local player takes up the watch unless the toggle already raised it.
    void StartWatchAnimation() override;
    void SetCameraMode(int32_t mode) override;
    void RequestWatchClose() override;
    void BroadcastMapRequest() override;
    bool IsNetworkGameConnected() override;
    void NotifyMapCommit() override;
    bool IsCaseFilesPopupDisabled() override;
    // The game mode's case-file event comes with the case files screen.
    void OnNewCaseFile() override {}  // neutral until in-game screens
    bool IsAtPokerTable() override;
    void SuspendViewports(const char* name) override;
    bool IsCinematicCurrent() override;
    bool IsHeldByZombie() override;
    // The map's target mission is the map screen's.
    void ClearMapTargetMission() override {}  // neutral until in-game screens
    bool IsWatchRaised() override;
    bool GetClock(tWatchClock* clock) override;
};

class cGameHudBossBattleWorld : public cHudBossBattleWorld {
public:
    // The two ends the tug-of-war's beam last joined, for the scene's beam drawer.
    struct tBeamEnds {
        const void* mFirst = nullptr;
        const void* mSecond = nullptr;
        COORD3 mFirstAt{0.0f, 0.0f, 0.0f};
        COORD3 mSecondAt{0.0f, 0.0f, 0.0f};
    };

    void Listen(cAVListener* listener, bool on) override;
    bool IsKeyboardPrompt() override;
    bool IsBossShow() override;
    bool FindBeamEnds(const void** first, const void** second, COORD3* firstAt, COORD3* secondAt) override;
    int32_t GetTelekinesisTexture() override;
    void SetBeamEnds(const void* first, const void* second, const COORD3& firstAt, const COORD3& secondAt) override;
    const tBeamEnds& GetBeamEnds() const { return mEnds; }

private:
    tBeamEnds mEnds;
};

class cGameHudReticleWorld : public cHudReticleWorld {
public:
    // The weapon manager's aim for the local player, its aim point projected through the front end's camera.
    bool GetAim(tAim* out) override;
    bool PushEffectParams(float value) override;
    void PopEffectParams() override;
};

class cGameHudRadarWorld : public cHudRadarWorld {
public:
    // The AI manager's blip list; a player entry is read only while it is still the scene's player.
    bool GetBlip(eList list, int32_t index, COORD3* position, int32_t* kind) override;
};

void InstallInGameHudWorlds();
void RemoveInGameHudWorlds();
