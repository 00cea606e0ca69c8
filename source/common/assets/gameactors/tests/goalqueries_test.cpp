// The status info's small operations the goals call: the status timer's per-frame rules and its
// animation-event stops, and the per-life reset of DetachAll.
#include <gtest/gtest.h>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"

namespace {

// The status reads its time through a plain function, so the test's time lives in a global that
// SetUp puts back to 10 for each test.
float gClock = 0.0f;
float TestClock(const cActorStatusInfo&) { return gClock; }

class GoalQueries : public ::testing::Test {
protected:
    void SetUp() override {
        gClock = 10.0f;
        Status().mClock = TestClock;
    }
    // The forcing settings are global and would otherwise carry over into later tests, also when
    // an expectation here fails.
    void TearDown() override {
        gConfig.force_injured_state = 0;
        gConfig.force_non_injured_state = 0;
    }
    cHumanStatusInfo& Status() { return mPlayer.GetStatusInfo(); }

    cPlayerActor mPlayer{nullptr, 0, 1};
};

// The rows share one timer and one actor, so each rewrites the timer's fields and both settings
// before the update.
TEST_F(GoalQueries, TheHumanStatusTimerFollowsTheForcingSettingsAndItsEnd) {
    struct tCase {
        const char* mName;
        bool mForceInjured;
        bool mForceNonInjured;
        bool mRunning;
        float mStart, mEnd;
        // Expected after one status update at time 10.
        bool mRunningAfter;
        bool mStopPendingAfter;
        float mStartAfter, mEndAfter;
    } cases[] = {
        {"forced injured runs over 0..1", true, false, false, 4.0f, 6.0f, true, false, 0.0f, 1.0f},
        {"forced injured wins over forced healthy", true, true, false, 4.0f, 6.0f, true, false, 0.0f, 1.0f},
        {"forced healthy stops", false, true, true, 4.0f, 20.0f, false, false, 0.0f, 0.0f},
        // The actor stands idle, so the stop comes at once.
        {"past its end stops", false, false, true, 4.0f, 6.0f, false, false, 0.0f, 0.0f},
        {"before its end runs on", false, false, true, 4.0f, 20.0f, true, false, 4.0f, 20.0f},
        {"without an end runs on", false, false, true, 4.0f, 4.0f, true, false, 4.0f, 4.0f},
        {"a stopped timer stays stopped", false, false, false, 0.0f, 0.0f, false, false, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        tStatusTimer& timer = Status().mStatusTimer;
        timer.Reset();
        timer.mRunning = c.mRunning;
        timer.mStart = c.mStart;
        timer.mEnd = c.mEnd;
        timer.mMode = c.mRunning ? 1 : tStatusTimer::MODE_STOPPED;
        timer.mStopPending = c.mForceInjured;  // a forced timer drops a pending stop
        gConfig.force_injured_state = c.mForceInjured ? 1 : 0;
        gConfig.force_non_injured_state = c.mForceNonInjured ? 1 : 0;
        // The end is judged by the clock, not by this step: at time 10 an end of 6 has passed and
        // one of 20 has not. Equal start and end, as in 4 and 4, mean there is no end, so that
        // timer runs on although 10 is past 4.
        Status().Update(0.01f);
        EXPECT_EQ(timer.mRunning, c.mRunningAfter) << c.mName;
        EXPECT_EQ(timer.mStopPending, c.mStopPendingAfter) << c.mName;
        EXPECT_FLOAT_EQ(timer.mStart, c.mStartAfter) << c.mName;
        EXPECT_FLOAT_EQ(timer.mEnd, c.mEndAfter) << c.mName;
        if (!c.mRunningAfter) {
            EXPECT_EQ(timer.mMode, tStatusTimer::MODE_STOPPED) << c.mName;
        }
    }
}

TEST_F(GoalQueries, TheTimersEventStopsSkipATimedTimerAndAFlaggedOrMissingObject) {
    // An event stops a timer in mode 1 but leaves one in mode 2 running, with or without an
    // object. In mode 1 the form with an object stops only for a non-null pointer whose flag is
    // false.
    struct tCase {
        int32_t mMode;
        int32_t mForm;  // 0 the plain stop, 1 with an object, 2 with a flagged object, 3 without one
        bool mStops;
    } cases[] = {{1, 0, true}, {2, 0, false}, {1, 1, true}, {2, 1, false}, {1, 2, false}, {1, 3, false}};
    // Only the address matters: the event gets a non-null pointer to a plain int.
    int object = 0;
    for (const tCase& c : cases) {
        tStatusTimer& timer = Status().mStatusTimer;
        timer.Reset();
        timer.mRunning = true;
        timer.mMode = c.mMode;
        if (c.mForm == 0) Status().OnStatusTimerStopEvent();
        if (c.mForm == 1) Status().OnStatusTimerStopEvent(&object, false);
        if (c.mForm == 2) Status().OnStatusTimerStopEvent(&object, true);
        if (c.mForm == 3) Status().OnStatusTimerStopEvent(nullptr, false);
        // The actor stands idle, so a stop comes at once.
        EXPECT_EQ(timer.mRunning, !c.mStops) << c.mMode << " " << c.mForm;
    }
}

TEST_F(GoalQueries, DetachAllResetsTheTimerDropsTheCarryLinksAndStandsTheActorIdle) {
    cNPCActor carried(nullptr, 112, 48, 2, 32, 28);
    cActorStatusInfo& status = Status();
    // The carry link is set from both sides: the player names the carried actor, and that actor
    // names the player as its partner.
    status.mCarriedActor = tActorHandle::Of(&carried);
    carried.GetStatusInfo().mPartner = tActorHandle::Of(&mPlayer);
    tStatusTimer& timer = status.mStatusTimer;
    // The timer's values and flags are set to something other than their reset values, so the
    // checks show that DetachAll wrote each of them.
    timer.mRequestTime = 3.0f;
    timer.mNoEnd = 5.0f;
    timer.mStart = 1.0f;
    timer.mEnd = 2.0f;
    timer.mMode = 2;
    timer.mRunning = timer.mDisabled = timer.mStopPending = true;
    status.DetachAll();
    // The reset values are not all zero: the request time goes to -999 and the no-end time to
    // 99999, while start and end go to 0.
    EXPECT_FLOAT_EQ(timer.mRequestTime, -999.0f);
    EXPECT_FLOAT_EQ(timer.mNoEnd, 99999.0f);
    EXPECT_FLOAT_EQ(timer.mStart, 0.0f);
    EXPECT_FLOAT_EQ(timer.mEnd, 0.0f);
    EXPECT_EQ(timer.mMode, 3);
    EXPECT_FALSE(timer.mRunning);
    EXPECT_FALSE(timer.mDisabled);
    EXPECT_FALSE(timer.mStopPending);
    // The timer must still point at its owner after the reset.
    EXPECT_EQ(timer.mActor, &mPlayer);
    EXPECT_EQ(status.mCarriedActor.Get(), nullptr);
    EXPECT_EQ(status.mPartner.Get(), nullptr);
    // Idle is checked as a request on the status, not as a state already playing.
    EXPECT_EQ(Status().mRequestedMainState, cActorStatusInfo::CASUAL_IDLE_STATE);
}

}  // namespace
