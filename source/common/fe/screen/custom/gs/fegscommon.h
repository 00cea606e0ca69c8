// What every game-show event's heads-up display shares: the four contestants' rows with their ranks,
// colours, portraits, scores and meters, the start held until every machine has reached it, the
// countdown, the event clock and its announcer cues, the local player's point pop-up, the pause and the
// hand-over to the results (or, inside a story mission, back to the mission). The screen holds no game
// rules: it reads the running minigame and answers its AV events and the layout's named events. Until
// each event's own display is built this base runs them all over its own widgets.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEWidget;
class cMiniGameInterface;

class cFEGSCommon : public cFECustomScreen, public cAVListener {
public:
    enum eState : int32_t {
        STATE_IDLE = 0,
        STATE_PREPARED = 1,
        STATE_COUNTDOWN = 2,
        STATE_RESULT_MESSAGE = 4,
        STATE_NEGOTIATING = 6,
        STATE_PAUSE_REQUESTED = 7,
    };
    static constexpr int32_t NUM_ROWS = 4;
    static constexpr int32_t SYNC_POINT = 8;
    static constexpr int32_t AV_EVENT_NEGOTIATE = 4;
    static constexpr int32_t AV_EVENT_PREPARE = 53;
    static constexpr int32_t AV_EVENT_TIME_UP = 54;
    static constexpr int32_t AV_EVENT_POINTS = 56;
    static constexpr int32_t AV_EVENT_LEAD_CHANGE = 57;
    static constexpr int32_t INPUT_START = 35;
    static constexpr int32_t NUM_TIMED_ANNOUNCEMENTS = 3;
    static constexpr int32_t TIMED_ANNOUNCEMENT_SECONDS[NUM_TIMED_ANNOUNCEMENTS] = {82, 30, 5};
    static constexpr int32_t POINT_GAIN_THRESHOLDS[11] = {1500, 2400, 1000, 1500, 2800, 2400,
                                                          3000, 1500, 0,    2000, 1000};
    static constexpr int32_t TEXT_LENGTH = 16;

    // One rank position's widgets and what it shows.
    struct tRow {
        cFEWidget* mRow = nullptr;
        cFEWidget* mColours[NUM_ROWS] = {};
        cFEWidget* mHighlight = nullptr;
        cFEWidget* mScore = nullptr;
        int32_t mShownScore = 0;
        char mScoreText[TEXT_LENGTH] = {};
        cFEWidget* mMeter = nullptr;
        cFEWidget* mPortrait = nullptr;
        cFEWidget* mJammed = nullptr;
        cFEWidget* mName = nullptr;
        int32_t mShownPlayer = -1;
    };

    // While a display is open the minigame's start is its own.
    cFEGSCommon();
    ~cFEGSCommon() override;
    bool Init() override;
    // Called once the screen is shown: the start-of-event synchronisation.
    bool Enter(const tFENavParams* params) override;
    bool Update() override;
    bool HandleInput(int32_t action, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    virtual void ShowTimer();
    virtual void StartCountdown();

    void Refresh();
    void StartGame();
    void UpdateTimer();
    void RefreshScoreboard();
    void UpdateRankOrder(bool animate);
    void ShowPointPopup();
    bool RequestPause();
    bool FinishEvent();
    // Sync point 8 reached on every machine.
    static void OnSyncPointReached(int32_t syncPoint, void* screen);

    int32_t GetState() const { return mState; }
    const tRow& GetRow(int32_t position) const { return mRows[position]; }
    const char* GetTimerText() const { return mTimerText; }
    int32_t GetShownPlayer(int32_t position) const { return mShownOrder[position]; }
    bool IsRankAnimationRunning() const { return mRankAnimationRunning; }
    int32_t GetPoints() const { return mPoints; }
    int32_t GetAccumulatedPoints() const { return mAccumulatedPoints; }
    int32_t GetTimedAnnouncements() const { return mTimedAnnouncements; }

protected:
    void BindWidgets();
    // The minigame's display index of a player (0..3), the player itself without a minigame.
    int32_t DisplayIndex(int32_t player) const;
    // The player at a rank position; 4 (no player) outside 0..3 or without a minigame.
    int32_t PlayerAtRank(int32_t position) const;
    int32_t Score(int32_t player) const;
    // Whole seconds left, truncated (floor) or rounded up, never below 0.
    int32_t SecondsLeft(bool roundUp) const;
    int32_t LocalPlayer() const;

    cMiniGameInterface* mMiniGame = nullptr;
    int32_t mType = 0;
    int32_t mState = STATE_IDLE;
    cFEWidget* mPointGroup = nullptr;
    cFEWidget* mNewWaveGroup = nullptr;
    cFEWidget* mTotalPoints = nullptr;
    int32_t mPoints = 0;
    char mPointsText[TEXT_LENGTH] = {};
    cFEWidget* mNewWave = nullptr;
    cFEWidget* mResults[NUM_ROWS] = {};
    tRow mRows[NUM_ROWS];
    cFEWidget* mStatus = nullptr;
    int32_t mShownOrder[NUM_ROWS] = {0, 1, 2, 3};
    cFEWidget* mCountdown = nullptr;
    cFEWidget* mTimeUpWidget = nullptr;
    int32_t mAccumulatedPoints = 0;
    bool mRankAnimationRunning = false;
    cFEWidget* mScoreText = nullptr;
    char mScoreBuffer[TEXT_LENGTH] = {};
    int32_t mShownPoints = 0;
    cFEWidget* mTimerGroup = nullptr;
    cFEWidget* mTimer = nullptr;
    char mTimerText[TEXT_LENGTH] = {};
    int32_t mShownClock = -1;
    bool mClockStopped = false;
    bool mTenSecondsPosted = false;
    bool mTimeUp = false;
    int32_t mTimedAnnouncements = 0;
    int32_t mLastSeconds = 0;
    bool mSecondsPosted = false;
    bool mListening = false;
    bool mSyncPending = false;
    bool mRowStatesSet = false;
};
