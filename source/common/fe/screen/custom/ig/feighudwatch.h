// The player's wrist watch and the game's clock on screen: the watch menu raised over the game with
// the mission list and the map button, which closes to the game, the case files, the poker table or
// the map; the watch face drawn on the watch model with the date and time; and the time-is-up slate.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// The story clock as the watch face shows it.
struct tWatchClock {
    bool mAM = true;
    int32_t mHour12 = 12;
    int32_t mMinute = 0;
    int32_t mCalendarDay = 0;
};

// What the watch, its face and the time slate ask of the game.
class cHudWatchWorld {
public:
    virtual ~cHudWatchWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    virtual void SetControllerState(int32_t state) = 0;
    virtual void PostAudioEvent(const char* name) = 0;
    // The player data tracker's map flag: the map may be opened.
    virtual bool HasMapFlag() = 0;
    // The mission manager hears the watch open and close, and counts the missions to choose.
    virtual void NotifyMissionManager(bool watchOpen) = 0;
    virtual int32_t GetAvailableMissionCount() = 0;
    virtual void SetHudScreenActive(bool active) = 0;
    // The watch face's layer, made the first time the watch opens.
    virtual void EnsureWatchFace() = 0;
    // The player's watch animation object, and the camera director's mode.
    virtual void StartWatchAnimation() = 0;
    virtual void SetCameraMode(int32_t mode) = 0;
    // The AI manager's watch-close request for the local player; it ends with AV event 15.
    virtual void RequestWatchClose() = 0;
    // The local player's map negotiation (operation 0, kind 5, its flag byte set).
    virtual void BroadcastMapRequest() = 0;
    virtual bool IsNetworkGameConnected() = 0;
    // The AI manager's map-commit notification with the local player.
    virtual void NotifyMapCommit() = 0;
    // The setting disable_casefiles_popup.
    virtual bool IsCaseFilesPopupDisabled() = 0;
    // The current game mode receives the new-case-file event.
    virtual void OnNewCaseFile() = 0;
    virtual bool IsAtPokerTable() = 0;
    virtual void SuspendViewports(const char* name) = 0;
    virtual bool IsCinematicCurrent() = 0;
    virtual bool IsHeldByZombie() = 0;
    // The profile's map target mission cleared.
    virtual void ClearMapTargetMission() = 0;
    // The player's status says the watch is raised.
    virtual bool IsWatchRaised() = 0;
    // The story clock; false without one.
    virtual bool GetClock(tWatchClock* clock) = 0;
};

class cFEIGHudWatch : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 54;  // layout "hud_watch"
    static constexpr uint32_t MISSIONS_WIDGET = HashName("hud_missions");
    static constexpr uint32_t MAP_BUTTON_WIDGET = HashName("button_map");
    static constexpr int32_t CONTROLLER_STATE_WATCH = 32;
    static constexpr int32_t CONTROLLER_STATE_PLAY = 1;
    static constexpr int32_t CONTROLLER_STATE_FRONT_END = 4;
    static constexpr int32_t CAMERA_MODE_WATCH = 14;
    static constexpr int32_t AV_WATCH_CLOSED = 15;
    static constexpr int32_t AV_POKER_TABLE = 16;
    static constexpr int32_t AV_NEW_CASE_FILE = 110;
    enum eResult : int32_t { STAY = 0, BACK_TO_GAME = 1, CASE_FILES = 2, POKER_TABLE = 3 };

    static void SetDefaultWorld(cHudWatchWorld* world) { sDefaultWorld = world; }

    cFEIGHudWatch() = default;
    // Unless the map was committed, the map target goes and "HudWatchExit" is posted.
    ~cFEIGHudWatch() override;

    bool Init() override;
    bool SetInitialFocus() override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t pad) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    // Finds and keeps the mission list and the map button of the layout; the map button (null when the
    // layout has none).
    cFEWidget* BindMissionWidgets();
    cFEWidget* GetMissionsWidget() const { return mMissions; }
    int32_t GetResult() const { return mResult; }
    bool IsMapRequested() const { return mMapRequested; }
    bool IsLeaving() const { return mLeaving; }

private:
    void RequestMap();
    void Navigate(const char* target, const tFENavParams* params);

    cHudWatchWorld* mWorld = nullptr;
    bool mListening = false;
    cFEWidget* mMissions = nullptr;
    cFEWidget* mMapButton = nullptr;
    int32_t mResult = STAY;
    bool mMapRequested = false;
    bool mLeaving = false;

    static inline cHudWatchWorld* sDefaultWorld = nullptr;
};

class cFEIGWatchFace : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 55;  // layout "watch_face"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t STRING_TIME_AM = 29;
    static constexpr int32_t STRING_TIME_PM = 30;
    // The calendar's month: the story runs within it.
    static constexpr int32_t MONTH = 9;

    static void SetDefaultWorld(cHudWatchWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    bool Update() override;

private:
    cHudWatchWorld* mWorld = nullptr;
    bool mHasClock = false;
    const char* mFormatAM = nullptr;
    const char* mFormatPM = nullptr;
    cFEText* mDate = nullptr;
    cFEText* mTime = nullptr;
    char mDateBuffer[TEXT_LENGTH] = {};
    char mTimeBuffer[TEXT_LENGTH] = {};

    static inline cHudWatchWorld* sDefaultWorld = nullptr;
};

class cFEIGHudTimeSlate : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 56;  // layout "hud_timeslate"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t AV_TIME_UP = 101;

    static void SetDefaultWorld(cHudWatchWorld* world) { sDefaultWorld = world; }

    cFEIGHudTimeSlate() = default;
    ~cFEIGHudTimeSlate() override;

    bool Init() override;
    // "End_Anim": the slate's parts go; not consumed.
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    bool IsActive() const { return mActive; }

private:
    cHudWatchWorld* mWorld = nullptr;
    bool mListening = false;
    bool mActive = false;
    cFEWidget* mMain = nullptr;
    cFEWidget* mFiveMinutes = nullptr;
    cFEWidget* mOneMinute = nullptr;
    cFEWidget* mInfo = nullptr;
    cFEWidget* mOvertime = nullptr;
    cFEText* mMinutesLeft = nullptr;
    char mBuffer[TEXT_LENGTH] = {};

    static inline cHudWatchWorld* sDefaultWorld = nullptr;
};
