// The HUDs of the casino and mall microgames: the mechanical bull, the money booth, the golf booth, the
// gate hack, the gyroscope and the fitness bike show the prompts, countdowns, meters and results their
// microgame sends as named events; the golf booth's embedded screen also runs the swing meter and
// presses for the player when the meter runs full.
#pragma once

#include <cstdint>

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

// One class for the six HUDs: the screen's id picks the events it takes. The economy AI names the HUD by
// its "MicroGameHUD" event (the hash of the booth's "FEScreen", 0 to hide) and then sends it its named
// events; the in-game overlay's "c_hud_microgame" host goes to the named HUD and passes those events on.
class cFEIGMicroGameHud : public cFEIGEMMachineScreen {
public:
    enum eScreen : int32_t {
        MECHANICAL_BULL = 93,
        MONEY_BOOTH = 94,
        GOLF_BOOTH = 95,
        GATE_HACK = 96,
        GYROSCOPE = 98,
        FITNESS_BIKE = 99,
    };
    static constexpr int32_t GOLF_KIND = 3;
    static constexpr int32_t NUM_COUNTDOWN = 4;
    static constexpr int32_t NUM_SPEEDS = 3;
    static constexpr int32_t NUM_ARROWS = 4;

    bool Init() override;
    void Exit() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent*) override {}

    int32_t GetSpeed() const { return mSpeed; }

private:
    int32_t Kind() const;
    bool Countdown(uint32_t name, int32_t value);
    void ShowSpeed();
    void ShowPrompt(const char* sound);
    void HidePrompt(const char* sound);
    void SetNeedle(int32_t value);

    cFEWidget* mCountdownGroup = nullptr;
    cFEWidget* mCountdown[NUM_COUNTDOWN] = {};
    cFEWidget* mButton = nullptr;
    cFEWidget* mFlashing = nullptr;
    cFEWidget* mProgress = nullptr;
    cFEWidget* mSpeeds[NUM_SPEEDS] = {};
    cFEWidget* mArrows[NUM_ARROWS] = {};
    cFEWidget* mKeyIcons = nullptr;
    cFEWidget* mMoney = nullptr;
    cFEWidget* mMoneyMeter = nullptr;
    cFEWidget* mVu = nullptr;
    cFEWidget* mNeedle = nullptr;
    int32_t mSpeed = 0;
    int32_t mShownCount = -1;
};

// The golf booth's embedded screen: the shot texts, the balls' grades, the shot markers and the swing
// meter that follows the player's swing while it runs.
class cFEIGMGEMGolfBooth : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 97;
    static constexpr int32_t GOLF_KIND = 3;
    static constexpr int32_t METER_MAX = 120;
    static constexpr int32_t METER_STEPS = 73;
    static constexpr int32_t NUM_BALLS = 3;
    static constexpr int32_t NUM_MARKERS = 3;
    static constexpr int32_t INPUT_SELECT = 18;

    // The meter value of a swing power: the first of 73 steps of 0.005 (summed in single precision) after
    // which the sum exceeds the power, scaled to 0..120.
    static int32_t MeterOf(float power);
    // The meter value moved into the grade's band for a difficulty (0 easy, 1 normal, 2 and above hard).
    static int32_t Band(int32_t grade, int32_t difficulty, int32_t value);

    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t eventId, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent*) override {}

    int32_t GetMeter() const { return mMeterValue; }
    int32_t GetShot() const { return mShot; }

private:
    void ShowDifficulty();
    void NextMarker();
    void SetMeter(int32_t value);

    cFEWidget* mWinGroup = nullptr;
    cFEWidget* mWinText = nullptr;
    cFEWidget* mDistanceGroup = nullptr;
    cFEWidget* mDistanceText = nullptr;
    cFEWidget* mBalls[NUM_BALLS][3] = {};
    cFEWidget* mHoleInOne = nullptr;
    cFEWidget* mButton = nullptr;
    cFEWidget* mMeter = nullptr;
    cFEWidget* mFrames[3] = {};
    cFEWidget* mMarkers[NUM_MARKERS] = {};
    bool mSwinging = false;
    bool mForced = false;
    int32_t mMeterValue = 0;
    int32_t mLastMeter = 0;
    int32_t mGrade = 0;
    int32_t mShot = 0;
    char mDistance[fecasino::TEXT_LENGTH] = {};
    char mWin[fecasino::TEXT_LENGTH] = {};
    bool mDistancePending = false;
    bool mWinPending = false;
};
