// The driving input of a scene's vehicles: the player's vehicle control writes it, per input slot and
// per player, and the vehicles' driving model reads it each frame.
#pragma once

#include <cstdint>

struct tVehicleInputTable {
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr int32_t NUM_PLAYERS = 4;
    int32_t mControllerMode[NUM_SLOTS] = {};
    float mSteer[NUM_SLOTS] = {};
    float mAxisY[NUM_SLOTS] = {};
    float mUnused[8] = {};
    float mThrottle[NUM_SLOTS] = {};
    float mBrake[NUM_SLOTS] = {};
    float mPlayerSteer[NUM_PLAYERS] = {};
    float mPlayerAxisY[NUM_PLAYERS] = {};
    float mPlayerThrottle[NUM_PLAYERS] = {};
    float mPlayerBrake[NUM_PLAYERS] = {};
    uint8_t mButton[NUM_SLOTS] = {};
    // The two firing feedback channels (A and B) of each slot: on or off and an amount.
    static constexpr int32_t NUM_FEEDBACK_CHANNELS = 2;
    int32_t mFeedbackOn[NUM_FEEDBACK_CHANNELS][NUM_SLOTS] = {};
    float mFeedbackAmount[NUM_FEEDBACK_CHANNELS][NUM_SLOTS] = {};

    // The four inputs that override a player's own vehicle controls; an index outside the table
    // changes nothing.
    void SetPlayerInputs(int32_t player, float steer, float axis, float throttle, float brake) {
        if (player < 0 || player >= NUM_PLAYERS) return;
        mPlayerSteer[player] = steer;
        mPlayerAxisY[player] = axis;
        mPlayerThrottle[player] = throttle;
        mPlayerBrake[player] = brake;
    }
    // A slot outside 0..15 (a vehicle nobody drives has -1) or a channel outside the two changes nothing.
    void SetFeedback(int32_t channel, int32_t slot, int32_t on, float amount) {
        if (channel < 0 || channel >= NUM_FEEDBACK_CHANNELS || slot < 0 || slot >= NUM_SLOTS) return;
        mFeedbackOn[channel][slot] = on;
        mFeedbackAmount[channel][slot] = amount;
    }
};
