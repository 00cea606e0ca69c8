// The money toss: the player throws money at the prop for prestige that grows with the tosses made so
// far, up to the tenth; from the eleventh on a toss pays nothing. The throw's animation events say
// when money leaves the hand and when the throw is over.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cMoneyTossHandler final : public cMicroGameHandler {
public:
    enum eState : int32_t { STATE_ENDING = 0, STATE_STARTING = 1, STATE_THROWING = 2, STATE_AWARD = 3 };
    static constexpr int32_t TOSS_COUNT_KIND = 8;
    static constexpr int32_t MAX_TOSSES = 10;
    static constexpr int32_t AWARDS[MAX_TOSSES + 1] = {50, 100, 200, 500, 1000, 2500, 5000, 10000, 15000, 20000, 0};
    static constexpr int32_t TOP_AWARD = 20000;
    static constexpr int32_t TOP_AWARD_TEXT_ID = 2972;
    static constexpr int32_t AWARD_TEXT_ID = 2971;
    static constexpr float THROW_SECONDS = 15.0f;
    static constexpr float END_SECONDS = 1.0f;
    static constexpr int32_t THROWN_AV_EVENT = 11;
    // The prop's keyed timers: 0 while idle, 19 while money burns.
    static constexpr int32_t IDLE_TIMER = 0;
    static constexpr int32_t BURN_TIMER = 19;

    // The award of a toss after this many; a count outside 0..10 counts as the nearest.
    static int32_t AwardOf(int32_t tosses);

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    void Reset() override { *this = cMoneyTossHandler(); }

    int32_t GetState() const { return mState; }
    float GetEndDelay() const { return mEndDelay; }

private:
    int32_t mState = STATE_ENDING;
    float mEndDelay = 0.0f;
    int32_t mAward = 0;
    float mTimer = 0.0f;
};
