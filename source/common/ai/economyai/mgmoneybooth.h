// Three casino microgames on the handler base: the money booth (button mashing for money blowing
// around a glass booth), the peep show (a booth whose door opens on an eight-second show) and the
// whisperer machine (the next of fifteen prophecies each time it is used).
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

// The money of a money-booth game by its presses: the first 25 are worth 1 each, the next 25 5, the
// next 25 10 and the last 15 100; presses outside 0..90 count as the nearest of them.
int32_t MoneyBoothPayout(int32_t presses);

class cMoneyBoothHandler final : public cMicroGameHandler {
public:
    static constexpr float COUNTDOWN_SECONDS = 3.0f;
    static constexpr float PLAY_SECONDS = 9.0f;
    static constexpr int32_t MAX_PRESSES = 90;
    static constexpr int32_t MAX_SPEED = 15;
    static constexpr int32_t SPEED_PER_PRESS = 4;
    static constexpr float MIN_ANIM_SPEED = 0.7f;
    static constexpr float MAX_ANIM_SPEED = 1.5f;
    // A game paying less is a loss; one paying this much or more also pays the booth's prestige once.
    static constexpr int32_t WIN_FROM = 300;
    static constexpr int32_t PRESTIGE_FROM = 700;
    static constexpr int32_t WIN_STRING = 12961;
    static constexpr int32_t LOSS_STRING = 5654;
    static constexpr int32_t DOOR_ANIMATION_KEY = 4;

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    // Pays the presses and shows the result; the actor leaves through "ExitGame", not here.
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cMoneyBoothHandler(); }

    float GetPlayTime() const { return mPlayTime; }
    int32_t GetPresses() const { return mPresses; }
    int32_t GetSpeed() const { return mSpeed; }

private:
    float mCountdown = 0.0f;
    float mPlayTime = 0.0f;
    int32_t mPresses = 0;
    int32_t mSpeed = 0;
};

class cPeepShowHandler final : public cMicroGameHandler {
public:
    static constexpr float SHOW_SECONDS = 8.0f;
    static constexpr int32_t RUMBLE_EFFECT = 30;
    static constexpr int32_t DOOR_ANIMATION_KEY = 4;

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cPeepShowHandler(); }

private:
    float mShowTime = 0.0f;
};

class cWhispererMachineHandler final : public cMicroGameHandler {
public:
    enum ePhase : int32_t { PHASE_DONE = 0, PHASE_ENGAGE = 1, PHASE_AWARD = 2 };
    static constexpr int32_t NUM_PROPHECIES = 15;
    static constexpr int32_t FIRST_TEXT_ID = 65750;
    static constexpr int32_t MESSAGE_ID = 50619;
    static constexpr int32_t PRESTIGE_TEXT_ID = 2945;
    static constexpr int32_t MESSAGE_KIND = 4;
    static constexpr float ENGAGE_SECONDS = 1.0f;
    static constexpr float AWARD_SECONDS = 3.0f;
    static constexpr float DONE_SECONDS = 1.0f;
    struct tProphecy {
        int32_t mPrestige;
        int32_t mComboCard;  // 0: none
    };
    // Row r is told while the counter is r.
    static constexpr tProphecy PROPHECIES[NUM_PROPHECIES] = {
        {500, 0}, {0, 0}, {0, 0},     {5000, 0}, {0, 0},     {0, 0},  {0, 0}, {15000, 0},
        {0, 0},   {0, 0}, {25000, 0}, {0, 0},    {50000, 0}, {0, 41}, {0, 0},
    };

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp*, uint32_t, int32_t) override {}
    // Closes the message and clears the kind's running prop: the actor's use ended in the engage phase.
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cWhispererMachineHandler(); }

protected:
    // The machine goes on telling after the actor's use of it has ended.
    bool OutlivesUse() const override { return mTimer > 0.0f && mPhase != PHASE_ENGAGE; }

private:
    void Engage(cDynamicProp* prop);

    int32_t mPhase = PHASE_DONE;
    float mTimer = 0.0f;
    int32_t mPrestige = 0;
};
