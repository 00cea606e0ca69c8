// The in-game overlay's world answered by the game: the scene's hub and clock, the game mode's HUD
// record, the story clock, the tutorials, the HUD message queue, the front end's screen manager and the
// local player's negotiations.
#pragma once

#include "source/common/fe/screen/custom/ig/feigoverlay.h"

// Overlay questions are answered by finding the owning manager when the call comes in, since the
// class holds no data of its own. A missing scene, manager or tracker gives a fixed fallback, and
// a request with no receiver is dropped. The methods marked neutral in the source file return
// constants or do nothing. The overlay reaches the single shared instance through the default
// world pointer that the install and remove functions set and clear.
class cGameIGOverlayWorld : public cFEIGOverlayWorld {
public:
    void AddAVListener(cAVListener* listener) override;
    void RemoveAVListener(cAVListener* listener) override;
    void DispatchAVEvent(int32_t id, int32_t value) override;
    void PostAVEvent(int32_t id) override;
    void PostAudioEvent(const char* name) override;
    float GetSceneTime() override;
    // With no current game mode this answers true, so a missing mode never counts as a hidden HUD.
    bool IsHudShown() override;
    void SetHudShown(bool shown) override;
    bool IsExclusiveCinematicPlaying() override;
    bool IsLoadingActive() override;
    bool IsBlackUnderlayVisible() override;
    bool IsSettingOn(eSetting setting) override;
    bool HasMarker(eMarker marker) override;
    bool IsNetworkGame() override;
    bool IsHostOrOffline() override;
    bool IsActiveUserSignedIn() override;
    int32_t GetPlayerArea() override;
    int32_t GetCurrentAreaId() override;
    int32_t GetAreaBannerString(int32_t area) override;
    const char* GetString(int32_t id) override;
    int32_t GetCalendarDay() override;
    bool IsAM() override;
    void ResetTutorialDisplay() override;
    int32_t GetCurrentTutorial() override;
    bool RequestTutorial(int32_t id) override;
    void OnNewCaseFile() override;
    void ClearHudQueuePause() override;
    bool IsHudHiddenByQueue() override;
    bool AreAreaBannersOff() override;
    bool HasUnshownHudMessage() override;
    // Null texts become empty ones, and text beyond the message's buffer length is cut. The colour
    // travels in the message's icon field.
    void QueueHudMessage(int32_t kind, int32_t colour, const char* text, const char* subText, int32_t value) override;
    void BroadcastPause(bool withFlag) override;
    bool IsGameStateBusy() override;
    void SetControllerState(int32_t state) override;
    void SuspendViewports(const char* name) override;
    bool IsBattleActive() override;
    bool IsPrologueGame() override;
    bool IsMissionSpecialState() override;
    void NotifyHudGone() override;
    bool HasSpecialSkill() override;
    int32_t CountOwnedComboCards() override;
    bool CheckStoryEnd() override;
    void SetPokerPause() override;
    void SetHudScreenActive(bool active) override;
};

void InstallIGOverlayWorld();
void RemoveIGOverlayWorld();
