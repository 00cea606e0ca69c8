// The fitness bike: the player mounts it and pedals with the action button; the wheel, the pedalling
// animation and a looping pedal sound follow the rate, five seconds at the top rate earn the bike's
// award once per bike, and a second button dismounts.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cFitnessBikeHandler final : public cMicroGameHandler {
public:
    enum eState : int32_t { STATE_MOUNTING = 1, STATE_RIDING = 2, STATE_DISMOUNTING = 3, STATE_DONE = 4 };
    // The pedal loop ends as the microgames end their sounds: advanced to its last track.
    static constexpr int32_t STOP_TRACK_ARGUMENT = -2;
    static constexpr int32_t PEDAL_ACTION = 75;
    static constexpr int32_t DISMOUNT_ACTION = 76;
    static constexpr int32_t DISMOUNT_HUD_SCREEN = 3;
    static constexpr int32_t NUM_PRESSES = 10;
    static constexpr int32_t TOP_LEVEL = 7;
    static constexpr int32_t TOP_SECONDS = 5;
    // The wheel's rest pose, -pi about its axis; a turn is -pi radians a unit of speed a second.
    static constexpr float WHEEL_REST_ANGLE = -3.14159265f;
    static constexpr float ANIMATION_RATE = 0.2533333f;

    // The wheel's speed a time into the ride at a rate level.
    static float SpeedOf(float rideTime, int32_t level);
    // The level after a second with so many presses.
    static int32_t NextLevel(int32_t level, int32_t presses);
    static float PitchOf(int32_t level) { return static_cast<float>(level + 1) * 0.0857142857f + 0.4f; }
    static float VolumeOf(int32_t level) { return static_cast<float>(level) * 0.06666667f; }

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cFitnessBikeHandler(); }

    int32_t GetState() const { return mState; }
    int32_t GetRateLevel() const { return mRateLevel; }
    int32_t GetTopSeconds() const { return mTopSeconds; }
    // The wheel's turn about its node's x axis, radians.
    float GetWheelAngle() const { return mWheelAngle; }

private:
    void Ride(cDynamicProp* prop, float now);
    void UpdatePedalSound(cDynamicProp* prop);

    int32_t mState = STATE_MOUNTING;
    bool mDismountRequested = false;
    float mRideStart = 0.0f;
    float mLastFrameTime = 0.0f;
    float mLastRateCheck = 0.0f;
    float mRideTime = 0.0f;
    float mPressTimes[NUM_PRESSES] = {};
    int32_t mRateLevel = 0;
    int32_t mTopSeconds = 0;
    int32_t mPedalSound = -1;
    float mWheelAngle = WHEEL_REST_ANGLE;
};
