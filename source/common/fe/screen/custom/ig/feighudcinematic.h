// The HUDs of cinematics and of the co-op game: the cinematic HUD shows the subtitles, the title cards,
// the dialogue pictures and the camera masks the cinematics ask for, and the co-op skip banners with
// the partner's name; the online HUD shows the partner's zombie kill count while the network game is
// connected.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the two HUDs ask of the game: the AV hub, the settings and the renderer, the co-op client and
// the session's players, and the front end's black underlay.
class cHudCinematicWorld {
public:
    virtual ~cHudCinematicWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // The setting disable_subtitles.
    virtual bool AreSubtitlesDisabled() = 0;
    // The renderer's stereoscopic 3D.
    virtual bool IsStereoscopicActive() = 0;
    // The active user's co-op client has both its cinematic-skip flags set.
    virtual bool AreBothSkipFlagsSet() = 0;
    // The co-op client's peer record of the other player slot: its name, null without a client.
    virtual const char* GetPartnerPeerName() = 0;
    virtual void SetBlackUnderlay(bool visible, bool lock) = 0;
    virtual bool IsNetworkGameConnected() = 0;
    // The partner's zombie kill count (the first value of its attribute record); false without one.
    virtual bool GetPartnerKillCount(int32_t* count) = 0;
};

class cFEIGHudCinematic : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 28;  // layout "hud_cinematic"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t NUM_TITLE_CARDS = 4;
    static constexpr int32_t STRING_SKIP_REQUEST = 17;
    static constexpr int32_t STRING_SKIP_WAIT = 19;
    static constexpr int32_t AV_CUTSCENE_START = 107;
    static constexpr int32_t AV_CUTSCENE_END = 108;
    static constexpr const char* NO_PARTNER_NAME = "Player";

    static void SetDefaultWorld(cHudCinematicWorld* world) { sDefaultWorld = world; }

    cFEIGHudCinematic() = default;
    ~cFEIGHudCinematic() override;

    bool Init() override;
    // Every picture, card, mask and banner hidden and the black underlay off.
    void Reset() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    bool IsSkipBannerShown() const { return mSkipBannerShown; }
    const cFEWidget* GetCurrentDialog() const { return mCurrentDialog; }
    // The partner's name as the banners show it.
    const char* GetPartnerName() const;

private:
    cFEWidget* Bind(uint32_t nameHash) const;
    void ShowBanner(cFEWidget* banner, cFEText* text, int32_t stringId);

    cHudCinematicWorld* mWorld = nullptr;
    bool mListening = false;
    bool mSkipBannerShown = false;
    cFEWidget* mCurrentDialog = nullptr;

    cFEWidget* mDialogs = nullptr;
    cFEWidget* mSubtitles = nullptr;
    cFEWidget* mSubtitleBackground = nullptr;
    cFEText* mSubtitleText = nullptr;
    cFEWidget* mBinocular = nullptr;
    cFEWidget* mSniper = nullptr;
    cFEWidget* mVideoCamera = nullptr;
    cFEWidget* mTitleCards[NUM_TITLE_CARDS] = {};
    cFEText* mTitleCardTexts[NUM_TITLE_CARDS] = {};
    cFEWidget* mSkipRequest = nullptr;
    cFEText* mSkipRequestText = nullptr;
    cFEWidget* mSkipWait = nullptr;
    cFEText* mSkipWaitText = nullptr;
    cFEWidget* mFadeToBlack = nullptr;
    cFEWidget* mTgsHack = nullptr;

    static inline cHudCinematicWorld* sDefaultWorld = nullptr;
};

class cFEIGHudOnline : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 27;  // layout "hud_online"
    static constexpr int32_t TEXT_LENGTH = 128;

    static void SetDefaultWorld(cHudCinematicWorld* world) { sDefaultWorld = world; }

    cFEIGHudOnline() = default;
    ~cFEIGHudOnline() override;

    bool Init() override;
    bool Update() override;
    // It hears the hub and reacts to nothing.
    void OnAVEvent(const tAVEvent*) override {}

private:
    void Refresh();

    cHudCinematicWorld* mWorld = nullptr;
    bool mListening = false;
    cFEWidget* mRemoteKills = nullptr;
    cFEText* mRemoteKillsText = nullptr;
    char mBuffer[TEXT_LENGTH] = {};

    static inline cHudCinematicWorld* sDefaultWorld = nullptr;
};
