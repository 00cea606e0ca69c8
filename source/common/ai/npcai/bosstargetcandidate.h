// What a boss keeps of each player and NPC it may turn on: who it is, by identity so that the record
// can travel in replays and state-change events, where it stands from the boss, two timed lists of
// what passed between them, the conditions watched over time and the terms of its score.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "source/common/ai/timedentrylist.h"

// A condition watched over time: every update stamps the clock on one side; the condition holds
// while its last true stamp is later than its last false one.
struct tBossConditionClock {
    static constexpr float FRAME_SECONDS = 1.0f / 30.0f;
    float mTrueTime = 0.0f;
    float mFalseTime = 0.0f;

    bool IsTrue() const { return mTrueTime > mFalseTime; }
    void Update(bool holds, float now) { (holds ? mTrueTime : mFalseTime) = now; }
    void SetTrueFromNow(float now) {
        mTrueTime = now;
        mFalseTime = now - FRAME_SECONDS;
    }
};

struct tBossTargetCandidate {
    static constexpr int32_t NO_IDENTITY = -1;
    static constexpr int32_t NO_SCORE = -1;  // not a target

    int32_t mIdentity = NO_IDENTITY;
    int32_t mCounter = 0;
    float mDistanceSq = 0.0f;     // horizontal, from the boss
    float mRelativeAngle = 0.0f;  // from the boss's facing, minus pi to pi
    tTimedEntryList mFirstList;   // the hits this candidate landed on the boss
    tTimedEntryList mSecondList;  // the damage the boss dealt to this candidate
    tBossConditionClock mInArea;
    tBossConditionClock mVisible;
    tBossConditionClock mDown;
    tBossConditionClock mInVehicle;
    tBossConditionClock mTopScored;
    tBossConditionClock mEngaged;
    tBossConditionClock mInClearoutRange;
    int32_t mScore = NO_SCORE;
    int32_t mVsBossScore = 0;
    int32_t mDistanceScore = 0;
    int32_t mVsBossExcessiveScore = 0;
    int32_t mBattleZoneScore = 0;  // kept between frames
    int32_t mVisibilityScore = 0;

    // The clocks and the score terms in their record order.
    template <class S, class F>
    static void EachClock(S& s, F f) {
        for (auto* clock :
             {&s.mInArea, &s.mVisible, &s.mDown, &s.mInVehicle, &s.mTopScored, &s.mEngaged, &s.mInClearoutRange})
            f(*clock);
    }
    template <class S, class F>
    static void EachScoreTerm(S& s, F f) {
        for (auto* term :
             {&s.mVsBossScore, &s.mDistanceScore, &s.mVsBossExcessiveScore, &s.mBattleZoneScore, &s.mVisibilityScore})
            f(*term);
    }

    tBossTargetCandidate() {
        for (tTimedEntryList* list : {&mFirstList, &mSecondList}) {
            for (tTimedEntryList::tEntry& entry : list->mEntries) tTimedEntryList::InitEntry(entry);
            list->Init();
        }
        Reset();
    }
    // The candidate names nobody again; the score and its terms keep their values.
    void Reset() {
        mIdentity = NO_IDENTITY;
        mCounter = 0;
        mDistanceSq = mRelativeAngle = 0.0f;
        mFirstList.Init();
        mSecondList.Init();
        EachClock(*this, [](tBossConditionClock& clock) { clock = tBossConditionClock(); });
    }
};
static_assert(sizeof(tBossTargetCandidate) == 760, "the candidate record travels at its stated size");
