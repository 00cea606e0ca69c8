// The gyroscope: the rider climbs into the spinning ball inside its cage and must push the direction
// shown before each window runs out; enough in a row win. Each win raises the gyroscope level (more
// directions in shorter windows) and pays prestige that grows with the wins on the prop.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/economyai/microgamehandler.h"

struct tGyroscopeCommand;

class cGyroscopeHandler final : public cMicroGameHandler {
public:
    static constexpr float COUNTDOWN_SECONDS = 3.0f;
    static constexpr int32_t TOP_LEVEL = 3;
    static constexpr int32_t NUM_DIRECTIONS = 4;
    static constexpr int32_t NO_DIRECTION = -1;
    // Per level: the counts below which speed indices 0 and 1 hold, and the count that wins.
    static constexpr int32_t COUNTS[TOP_LEVEL + 1][3] = {{10, 12, 12}, {4, 10, 16}, {2, 5, 20}, {2, 5, 20}};
    // Per speed index: the window, and the span at its end in which the input is checked.
    static constexpr float WINDOW_SECONDS[3] = {1.0667f, 0.8667f, 0.7667f};
    static constexpr float CHECK_SECONDS[3] = {0.2333f, 0.2f, 0.2333f};
    // The pad's stick axes (control-map commands) and how far a direction must be pushed.
    static constexpr int32_t STICK_X_COMMAND = 109;
    static constexpr int32_t STICK_Y_COMMAND = 110;
    static constexpr float PUSH_THRESHOLD = 0.4f;
    static constexpr float SPIN_STEP = 0.02f;
    static constexpr float MAX_SPIN = 1.5f;
    static constexpr int32_t MAX_STEP = 12;
    static constexpr int32_t PRIZE_MULTIPLIERS[3] = {1, 5, 10};
    // The rider's machine's judgements, as the other machines receive them.
    static constexpr int32_t JUDGED_LOST = 0;
    static constexpr int32_t JUDGED_RIGHT = 1;
    enum eRideState : int32_t { RIDE_RIDING = 196, RIDE_LOST = 197, RIDE_WON = 198, RIDE_DONE = 450 };
    static constexpr int32_t WIN_STRING = 12961;
    static constexpr int32_t LOSS_STRING = 5654;
    static constexpr int32_t CAGE_ANIMATION_KEY = 3;
    static constexpr int32_t BALL_OPEN_ANIMATION_KEY = 4;
    static constexpr const char* BALL = "Gyroscope_Ball";
    static constexpr const char* CAGE = "Gyroscope";
    static constexpr const char* EXIT_LOCATOR = "GyroscopeExitSpawn";
    // Where the rider climbs in, facing pi.
    static constexpr float ENTRY_X = -132.209f, ENTRY_Y = 0.245f, ENTRY_Z = -18.269f;

    // The speed index of a count at a level (the first i with count < t_i); the current one when none
    // holds. A level outside 0..3 counts as the nearest.
    static int32_t SpeedIndexOf(int32_t level, int32_t count, int32_t current);
    static int32_t TargetOf(int32_t level);
    // The directions pushed on the two stick axes: 0 up, 1 right, 2 left, 3 down.
    static void GetPushedDirections(float x, float y, bool pushed[NUM_DIRECTIONS]);
    // The shown direction is pushed and none after it in the order 0 to 3 is.
    static bool IsCorrectInput(int32_t direction, const bool pushed[NUM_DIRECTIONS]);
    // The prestige of a win by the wins the prop has had: nothing from the fourth win on.
    static int32_t PrizeOf(int32_t award, int32_t wins);

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cGyroscopeHandler(); }

    // The rider's ride parameters as the ball reads them: the step, the previous and the shown
    // direction and the spin.
    void GetRideCommand(tGyroscopeCommand& command) const;
    int32_t GetRideState() const { return mRideState; }
    float GetCountdown() const { return mCountdown; }
    float GetWindow() const { return mWindow; }
    bool HasWon() const { return mWon; }
    bool HasEntered() const { return mEntered; }
    int32_t GetDirection() const { return mDirection; }
    int32_t GetLevel() const { return mLevel; }
    float GetSpin() const { return mSpin; }
    int32_t GetSpeedIndex() const { return mSpeedIndex; }
    int32_t GetCount() const { return mCount; }
    int32_t GetStep() const { return mStep; }

private:
    void ChooseDirection(cDynamicProp* prop);
    void EndRide(cDynamicProp* prop, bool won);
    // The shown direction was pushed through its window: the next one, or the win.
    void AdvanceDirection(cDynamicProp* prop);
    void ResetRideParameters();

    tPropHandle mBall;
    tPropHandle mCage;
    float mCountdown = 0.0f;
    float mWindow = 0.0f;
    bool mWon = false;
    bool mEntered = false;
    // Won or lost: a late judgement from the rider's machine changes nothing.
    bool mDecided = false;
    int32_t mDirection = 0;
    int32_t mPrize = 0;
    int32_t mLevel = 0;
    float mSpin = 0.0f;
    int32_t mSpeedIndex = 0;
    int32_t mCount = 0;
    // The ride parameters written for the rider's animation.
    int32_t mPreviousDirection = NO_DIRECTION;
    int32_t mShownDirection = NO_DIRECTION;
    int32_t mStep = 0;
    int32_t mRideState = 0;
};
