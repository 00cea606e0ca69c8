// The mechanical bull: after a count-down the player rides for ten seconds and must press each button
// prompt within its window; ten right presses, or the ride's end between prompts, win. Each of the two
// bulls keeps its own level, which shortens the windows sooner; the cowboy outfit multiplies the prize.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cMechanicalBullHandler final : public cMicroGameHandler {
public:
    static constexpr float COUNTDOWN_SECONDS = 3.0f;
    static constexpr float RIDE_SECONDS = 10.0f;
    static constexpr float PROMPT_DELAY_SECONDS = 0.5f;
    static constexpr int32_t NUM_BUTTONS = 4;
    static constexpr int32_t WINNING_PRESSES = 10;
    static constexpr int32_t TOP_LEVEL = 3;
    static constexpr int32_t RANDOM_STREAM = 3;
    static constexpr int32_t COWBOY_OUTFIT = 1;
    static constexpr int32_t COWBOY_MULTIPLIER = 5;
    static constexpr int32_t PRIZE_MULTIPLIERS[TOP_LEVEL + 1] = {1, 5, 10, 0};
    // The press counts below which each speed index holds, by level (level 3 uses level 2's row).
    static constexpr int32_t SPEED_THRESHOLDS[3][3] = {{5, 10, 10}, {3, 8, 10}, {0, 2, 10}};
    static constexpr float WINDOW_SECONDS[3] = {1.0f, 0.85f, 0.7f};
    static constexpr int32_t WIN_STRING = 12961;
    static constexpr int32_t LOSS_STRING = 5654;
    static constexpr int32_t BULL_ANIMATION_KEY = 3;
    // Where the actor is put down: this far off the hips in x and z, on the ground below.
    static constexpr int32_t DISMOUNT_BONE = 1;
    static constexpr float DISMOUNT_OFFSET = 0.3048037f;
    static constexpr float GROUND_DEPTH = 160.0f;

    // The rider's machine's judgements, as the other machines receive them.
    static constexpr int32_t JUDGED_WRONG = 0;
    static constexpr int32_t JUDGED_RIGHT = 1;
    static constexpr int32_t JUDGED_RIDE_OVER = 2;

    // The player-interface action of each button, in the order the answer is judged.
    static int32_t ButtonAction(int32_t button);
    // The speed index of a press count at a level; a level outside 0..3 counts as the nearest.
    static int32_t SpeedIndexOf(int32_t level, int32_t presses);

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cMechanicalBullHandler(); }

    float GetWindow() const { return mWindow; }
    float GetRideTime() const { return mRideTime; }
    int32_t GetDirection() const { return mDirection; }
    int32_t GetPrize() const { return mPrize; }
    int32_t GetPressCount() const { return mPressCount; }
    int32_t GetSpeedIndex() const { return mSpeedIndex; }
    int32_t GetLevel() const { return mLevel; }

private:
    void PreparePrompt(cDynamicProp* prop);
    // The window closed: by a press (answered) or by running out.
    void Answer(cDynamicProp* prop, bool correct);
    void Win(cDynamicProp* prop);
    void Lose(cDynamicProp* prop);
    void StopRide();

    float mCountdown = 0.0f;
    float mPromptDelay = 0.0f;
    float mWindow = 0.0f;
    float mRideTime = 0.0f;
    int32_t mDirection = 0;
    int32_t mPrize = 0;
    int32_t mPressCount = 0;
    int32_t mSpeedIndex = 0;
    // The bull's kind (1 or 15), whose kept value is its level, and that level at the start.
    int32_t mKind = 0;
    int32_t mLevel = 0;
    // Won or lost: a late judgement from the rider's machine changes nothing.
    bool mDecided = false;
};
