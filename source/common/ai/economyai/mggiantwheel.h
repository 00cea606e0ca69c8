// The giant wheel: a prize wheel that spins up to a random top speed and slows down by a random rate;
// the segment under the pointer loses, pays a one-time prize or pays money. The spinning machine
// draws the two values and shares them (GiantWheelSync), so every machine spins the same wheel.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/economyai/microgamehandler.h"

class cGiantWheelHandler final : public cMicroGameHandler {
public:
    enum eState : int32_t { STATE_IDLE = 0, STATE_SPINNING_UP = 1, STATE_SLOWING_DOWN = 2, STATE_RESULT = 3 };
    enum eResult : int32_t { RESULT_LOSE, RESULT_PRIZE, RESULT_MONEY };
    struct tSegment {
        float mUpperBound;  // radians
        eResult mResult;
        int32_t mPrizeBit;
    };
    static constexpr int32_t NUM_SEGMENTS = 10;
    static constexpr tSegment SEGMENTS[NUM_SEGMENTS] = {
        {0.6283185f, RESULT_LOSE, 0},  {1.3089969f, RESULT_PRIZE, 0x1}, {2.0071287f, RESULT_MONEY, 0},
        {2.7052605f, RESULT_LOSE, 0},  {3.3684855f, RESULT_PRIZE, 0x2}, {4.0666175f, RESULT_MONEY, 0},
        {4.7647491f, RESULT_LOSE, 0},  {5.4803338f, RESULT_PRIZE, 0x4}, {6.1959190f, RESULT_MONEY, 0},
        {6.2831855f, RESULT_LOSE, 0},
    };
    static constexpr float FULL_TURN = 6.2831855f;
    static constexpr float PEG_ANGLE = 0.17453294f;
    static constexpr float START_SPEED = -0.05f;
    static constexpr float SPEED_UP = 0.011f;
    static constexpr float SLOW_DOWN_PER_VARIANCE = -0.0001f;
    // The two drawn values: 20 top speeds from 0.131 and 10 slow-down factors from 5.
    static constexpr int32_t NUM_TOP_SPEEDS = 20;
    static constexpr float TOP_SPEED_STEP = 0.002f;
    static constexpr float MIN_TOP_SPEED = 0.131f;
    static constexpr float MAX_TOP_SPEED = 0.169f;
    static constexpr int32_t NUM_VARIANCES = 10;
    static constexpr int32_t MIN_VARIANCE = 5;
    static constexpr int32_t MAX_VARIANCE = 14;
    static constexpr float RUN_AWAY_STICK = 0.5f;
    static constexpr int32_t MONEY_PRIZE = 2500;
    static constexpr int32_t LOSE_STRING = 5652;
    static constexpr int32_t MONEY_STRING = 5653;
    static constexpr int32_t PRIZE_UNAVAILABLE_STRING = 5655;
    static constexpr int32_t LOSE_NOTICE_VALUE = 2;
    static constexpr int32_t MONEY_NOTICE_VALUE = 4;
    static constexpr int32_t PRIZE_SET_KIND = 9;
    static constexpr int32_t NOTICE_LENGTH = 128;
    static constexpr const char* TALKER = "GiantWheelTalker";
    static constexpr const char* RUN_AWAY_AREA = "PirateBoatArea";

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp*, uint32_t, int32_t) override {}
    // The spinning machine's two values: outside input, checked once here.
    void OnSync(const cBroadcastEvent& event) override;
    void Finish(cDynamicProp* prop) override;
    // The base rotation is taken once per run of the game and survives a reset.
    void Reset() override;

    // The segment an angle falls in; an angle in none counts as segment 0.
    static int32_t GetSegment(float angle);
    // The two values drawn from two numbers of the random stream.
    static float TopSpeedOf(uint32_t number) { return static_cast<float>(number % NUM_TOP_SPEEDS) * TOP_SPEED_STEP + MIN_TOP_SPEED; }
    static int32_t VarianceOf(uint32_t number) { return static_cast<int32_t>(number % NUM_VARIANCES) + MIN_VARIANCE; }
    static bool AreAcceptableValues(float maxAngularSpeed, int32_t variance);

    int32_t GetState() const { return mState; }
    float GetAngle() const { return mAngle; }
    float GetSpeed() const { return mSpeed; }
    float GetMaxAngularSpeed() const { return mMaxAngularSpeed; }
    int32_t GetVariance() const { return mVariance; }
    int32_t GetSegmentResult() const { return mSegment; }
    bool HasRunAway() const { return mRanAway; }

protected:
    // A spin goes on after the player has walked away from it.
    bool OutlivesUse() const override { return mState != STATE_IDLE; }

private:
    // The angle kept in [0, 2 pi), the pegs clicked and the prop turned about its x axis.
    void TurnWheel(cDynamicProp* prop);
    void ShowResult(cDynamicProp* prop);
    void ReleaseCamera() const;

    int32_t mState = STATE_IDLE;
    float mAngle = 0.0f;
    float mLastPegAngle = 0.0f;
    QUAT mBaseRotation;
    bool mBaseSaved = false;
    float mSpeed = 0.0f;
    float mMaxAngularSpeed = 0.0f;
    float mStep = 0.0f;
    int32_t mVariance = 0;
    int32_t mSegment = 0;
    bool mRanAway = false;
    bool mTalked = false;
    char mNotice[NOTICE_LENGTH] = {};
};
