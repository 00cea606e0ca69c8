// The gate hack: four-second attempts of mashing a button at the electric safe-house gate. A good
// enough rate closes one more of the gate's five sections on every machine (GateHackSync), a poor one
// electrocutes the player.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cGateHackHandler final : public cMicroGameHandler {
public:
    static constexpr float ATTEMPT_SECONDS = 4.0f;
    static constexpr int32_t PRESSES_TO_WIN = 15;
    // 7.5 presses a second fill the meter.
    static constexpr float RATE_SCALE = 0.13333334f;
    static constexpr float NOISE = 0.03f;
    static constexpr float ELECTROCUTION_DAMAGE = 200.0f;
    static constexpr int32_t NUM_SECTIONS = 5;
    static constexpr int32_t METER_SCALE = 10000;
    // A player knocked out at the gate in a connected game plays this state, and the game ends.
    static constexpr int32_t KNOCKED_OUT_STATE = 383;
    static constexpr int32_t STOP_TRACK_ARGUMENT = -2;
    static constexpr const char* MASH_SOUND = "ElectricGameButtonMashADSR";
    static constexpr const char* MASH_BANK = "fx_case64";
    static constexpr const char* ELECTROCUTION_SOUND = "BodyElectrify";
    static constexpr const char* ELECTROCUTION_BANK = "fx_main";
    static constexpr const char* GATE_DEFINITION = "SafehouseGate";

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    // A peer's (or this machine's) won attempt: the count is outside input, checked once here.
    void OnSync(const cBroadcastEvent& event) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cGateHackHandler(); }

    // The count a GateHackSync may carry: within the gate's sections and not below the count stored.
    static bool IsAcceptableCount(int32_t count, int32_t stored) {
        return count >= 1 && count <= NUM_SECTIONS && count >= stored;
    }

    int32_t GetState() const { return mState; }
    float GetTimer() const { return mTimer; }
    int32_t GetPressCount() const { return mPressCount; }
    float GetRate() const { return mRate; }
    float GetMeter() const { return mMeter; }

private:
    // The meter shows the value (clamped to [0, 1]) and the mash sound follows it.
    void ShowMeter(cDynamicProp* prop, float value);
    void WinAttempt();
    void LoseAttempt(cDynamicProp* prop);

    int32_t mState = 0;
    float mTimer = 0.0f;
    int32_t mMashSound = -1;
    int32_t mPressCount = 0;
    // Kept between frames: the last rate.
    float mRate = 0.0f;
    float mMeter = 0.0f;
};
