// The in-game overlay, the screen over the game while the player is in control: it holds the HUD
// screens, hides and reveals them, shows the area banner and the day/night text, and carries every hand-over
// from play to another screen through one pending transition it performs on its next update.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEWidget;
struct tFENavParams;

// The game as the overlay reads and drives it.
class cFEIGOverlayWorld {
public:
    // The player's status markers the overlay reads (the player character gives them their meaning).
    enum class eMarker : int32_t {
        KEEPS_WEAPONS,         // the weapon panel stays faded out
        WEAPON_OUT,            // a weapon in hand fades the weapon panel out
        MICROGAME,             // a microgame's HUD may take the container
        HIDE_MISSIONS,         // the mission HUD stays hidden
        SHOW_HUD_ON_STICK,     // the sticks reveal the HUD
        AT_POKER_TABLE,        // the pause stops the poker game
        KEEP_HEALTH_BAR,       // the auto-hide leaves the health bar
        ITEM_KEEPS_WEAPONS,    // the item in hand keeps the weapon panel up
        WEAPON_SLOT_OCCUPIED,  // the weapon slot holds something
        HOLDS_REVEALING_ITEM,  // the item in hand has a definition of a kind that reveals the HUD
        AIMING_MODE_4,         // the player aims in aim mode 4
    };
    enum class eSetting : int32_t {
        DISABLE_CASEFILES_POPUP,
        SOAK_TEST_TIMER_EXPIRED,
        ENABLE_PROLOG_EXPERIENCE,
        ENABLE_E3_DEMO_EXPERIENCE
    };

    virtual ~cFEIGOverlayWorld() = default;
    // The audio-visual hub: the overlay's subscription, and events it hands back to it.
    virtual void AddAVListener(cAVListener* listener) = 0;
    virtual void RemoveAVListener(cAVListener* listener) = 0;
    // An event with one value (the first of its values; 0 for a bare one).
    virtual void DispatchAVEvent(int32_t id, int32_t value) = 0;
    virtual void PostAVEvent(int32_t id) = 0;
    virtual void PostAudioEvent(const char* name) = 0;
    // The scene's clock in seconds.
    virtual float GetSceneTime() = 0;
    // The game mode's record of whether the HUD is shown: it outlives the overlay.
    virtual bool IsHudShown() = 0;
    virtual void SetHudShown(bool shown) = 0;
    virtual bool IsExclusiveCinematicPlaying() = 0;
    virtual bool IsLoadingActive() = 0;
    virtual bool IsBlackUnderlayVisible() = 0;
    virtual bool IsSettingOn(eSetting setting) = 0;
    virtual bool HasMarker(eMarker marker) = 0;
    virtual bool IsNetworkGame() = 0;
    virtual bool IsHostOrOffline() = 0;
    virtual bool IsActiveUserSignedIn() = 0;
    // Areas: the player's, the AV manager's current one, and the banner string of an area (0 for none).
    virtual int32_t GetPlayerArea() = 0;
    virtual int32_t GetCurrentAreaId() = 0;
    virtual int32_t GetAreaBannerString(int32_t area) = 0;
    virtual const char* GetString(int32_t id) = 0;
    virtual int32_t GetCalendarDay() = 0;
    virtual bool IsAM() = 0;
    // Tutorials: the display reset to none, the current one, a request (false when refused).
    virtual void ResetTutorialDisplay() = 0;
    virtual int32_t GetCurrentTutorial() = 0;
    virtual bool RequestTutorial(int32_t id) = 0;
    // A new case file: the tutorial manager's flag and the game mode's event.
    virtual void OnNewCaseFile() = 0;
    // The HUD message queue: its pause, the flag that hides the HUD, the flag that keeps area banners
    // off, whether a message waits unshown, and a message the overlay queues (kind, colour, two texts,
    // value).
    virtual void ClearHudQueuePause() = 0;
    virtual bool IsHudHiddenByQueue() = 0;
    virtual bool AreAreaBannersOff() = 0;
    virtual bool HasUnshownHudMessage() = 0;
    virtual void QueueHudMessage(int32_t kind, int32_t colour, const char* text, const char* subText,
                                 int32_t value) = 0;
    // The local player's pause negotiation (operation 0, kind 5); withFlag sets its flag byte.
    virtual void BroadcastPause(bool withFlag) = 0;
    virtual bool IsGameStateBusy() = 0;
    virtual void SetControllerState(int32_t state) = 0;
    virtual void SuspendViewports(const char* name) = 0;
    virtual bool IsBattleActive() = 0;
    virtual bool IsPrologueGame() = 0;
    virtual bool IsMissionSpecialState() = 0;
    // The mission manager's HUD state: the HUD is gone.
    virtual void NotifyHudGone() = 0;
    virtual bool HasSpecialSkill() = 0;
    virtual int32_t CountOwnedComboCards() = 0;
    // The story-end check; true when the story has ended.
    virtual bool CheckStoryEnd() = 0;
    virtual void SetPokerPause() = 0;
    virtual void SetHudScreenActive(bool active) = 0;
};

class cFEIGOverlay : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 20;  // layout "IGOverlay"
    static constexpr float AUTO_HIDE_SECONDS = 20.0f;
    enum ePending : int32_t {
        PENDING_NONE = 0,
        PENDING_PAUSE = 1,
        PENDING_STOP = 3,
        PENDING_CASE_FILES = 4,
        PENDING_LOCATION = 5,
        PENDING_GAME_END = 6,
        PENDING_COMBO_CARD = 7,
        PENDING_MEDICINE = 8,
        PENDING_COMBO_ROOM_KEY = 9,
        PENDING_PROLOGUE_BIKE_PART = 10,
        PENDING_PAUSE_BIKE_PARTS = 11,
    };
    // The value a parameter block {1, value} at Enter asks for; any other value is an AV event handed back.
    static constexpr int32_t ENTER_TUTORIALS = 123;
    static constexpr int32_t ENTER_PAUSE = 146;
    static constexpr int32_t ENTER_SYNC_DIALOG = 147;
    static constexpr int32_t ENTER_CLIENT_BOOTED = 148;
    static constexpr int32_t MEDICINE_ITEM = 85001;
    // The negotiations' notices come as the front end's kind-7 messages with these ids; each shows as the
    // HUD queue's small notice (its event 122) with its own string.
    static constexpr int32_t NEGOTIATION_NOTICE_FIRST = 60;
    static constexpr int32_t NUM_NEGOTIATION_NOTICES = 10;
    static constexpr int32_t NOTICE_STRING_FIRST = 13160;
    static constexpr int32_t AV_SMALL_NOTICE = 122;

    static void SetDefaultWorld(cFEIGOverlayWorld* world) { sDefaultWorld = world; }

    cFEIGOverlay() = default;
    ~cFEIGOverlay() override;

    void AttachScreen(cFEScreen* screen) override;
    bool Init() override { return true; }
    bool Enter(const tFENavParams* params) override;
    void Reset() override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t pad) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool SetInitialFocus() override { return true; }
    void Exit() override;
    void OnAVEvent(const tAVEvent* event) override;

    // The pause asked for: refused over a pending transition other than none or the banner's.
    void RequestPause();
    void RevealHud();

    int32_t GetPendingTransition() const { return mPendingTransition; }
    bool IsLeaving() const { return mLeaving; }
    bool IsAutoHidden() const { return mAutoHidden; }
    bool IsSuspended() const { return mSuspended; }
    bool IsLocationShowing() const { return mLocationShowing; }
    bool IsHudSuppressed() const { return mHudSuppressed; }
    int32_t GetComboCardId() const { return mComboCardId; }
    float GetLastActivityTime() const { return mLastActivityTime; }
    const char* GetDayText() const { return mDayText; }
    const char* GetTimeText() const { return mTimeText; }
    static int32_t GetLastLocationShown() { return sLastLocationShown; }
    static void SetLastLocationShown(int32_t area) { sLastLocationShown = area; }

private:
    static constexpr int32_t TEXT_LENGTH = 128;

    cFEIGOverlayWorld* World() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }
    void BindWidgets();
    static void EnterNested(cFEWidget* widget);
    // The front end's notice messages that are the negotiations': shown, the others left queued.
    void TakeNotices();
    // Navigation through the root to a flow target; leaving is set whatever the answer.
    void Navigate(const char* target, const tFENavParams* params);
    void Navigate(const char* target, int32_t a, int32_t b);
    void OpenPauseMenu();
    bool RunPending(int32_t pending);
    bool RunComboCard();
    void AutoHide();
    void ShowBanner(int32_t stringId);
    void HideBanner();
    void InterruptBanner();
    void ScreenSuspended();
    void ScreenResumed();
    void FadeWeaponsOut();
    void FadeWeaponsIn();
    void ShowHudParts(bool shown);
    void ShowFour(bool shown);
    void SendNamed(cFEWidget* target, int32_t kind, const char* name, int32_t value);
    bool Soak() { return World()->IsSettingOn(cFEIGOverlayWorld::eSetting::SOAK_TEST_TIMER_EXPIRED); }
    static void SetShown(cFEWidget* widget, bool shown);
    static void Restart(cFEWidget* widget, uint32_t state);

    static inline cFEIGOverlayWorld* sDefaultWorld = nullptr;
    // The area whose name was last shown: kept from one overlay to the next.
    static inline int32_t sLastLocationShown = 0;

    cFEIGOverlayWorld* mWorld = nullptr;
    bool mListening = false;
    int32_t mPendingTransition = PENDING_LOCATION;
    float mEnterTime = 0.0f;
    float mLastActivityTime = 0.0f;
    bool mAutoHidden = false;
    bool mHealthBarHidden = false;
    bool mWeaponsHidden = false;
    bool mWeaponLock = false;
    bool mWeaponLock2 = false;
    bool mLocationShowing = false;
    bool mLocationQueued = false;
    bool mMessageShowing = false;
    bool mMedicineHudShown = false;
    bool mHudSuppressed = false;
    bool mNoWeaponFade = false;
    bool mForceReveal = false;
    bool mPendingPause = false;
    bool mPendingSyncDialog = false;
    bool mPendingTutorials = false;
    bool mSuspended = false;
    char mDayText[TEXT_LENGTH] = {};
    char mTimeText[TEXT_LENGTH] = {};
    bool mDayNightShowing = false;
    bool mDayNightPending = false;
    int32_t mBikePartId = 0;
    int32_t mComboCardId = -1;
    bool mBossRefreshPending = false;
    bool mAutosavePending = false;
    bool mLeaving = false;

    cFEWidget* mMain = nullptr;
    cFEWidget* mHealthBar = nullptr;
    cFEWidget* mWeapons = nullptr;
    cFEWidget* mFadeIn = nullptr;
    cFEWidget* mFadeOut = nullptr;
    cFEWidget* mHudPlayer = nullptr;
    cFEWidget* mHudInventory = nullptr;
    cFEWidget* mHudMissions = nullptr;
    cFEWidget* mHudNpc = nullptr;
    cFEWidget* mHudOverlays = nullptr;
    cFEWidget* mHudCinematic = nullptr;
    cFEWidget* mHudMessages = nullptr;
    // The player status HUD and the screen fade read into their places.
    cFEWidget* mHudPlayerScreen = nullptr;
    cFEWidget* mHudInventoryScreen = nullptr;
    cFEWidget* mHudOverlaysScreen = nullptr;
    cFEWidget* mScreenFadeScreen = nullptr;
    cFEWidget* mPlaceholder = nullptr;
    cFEWidget* mScreenFade = nullptr;
    cFEWidget* mMicrogame = nullptr;
    cFEWidget* mBanner = nullptr;
    cFEWidget* mBannerText = nullptr;
    cFEWidget* mKills = nullptr;
    cFEWidget* mBossBattle = nullptr;
    cFEWidget* mDayNight = nullptr;
    cFEWidget* mDayNightText = nullptr;
    cFEWidget* mDayNightText2 = nullptr;
};
