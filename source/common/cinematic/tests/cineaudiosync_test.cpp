// The cinematic clock's audio synchronisation: the controller's dead band, jump, gains and integral,
// the direct mode, streams that fail or never become ready, and the critical hardware error.
#include "source/common/cinematic/cineaudiosync.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"

namespace {

int64_t gCounter = 0;
int64_t Counter() { return gCounter; }

// A stream whose readiness and time the test sets; it records the stops it is given.
class cFakeTracker : public cAudioRequestTracker {
public:
    void StartTracking(cAudioMessage&, uint32_t flags) override {
        mReqID = mNextId;
        mStarted = (flags & WAIT_FOR_READY) != 0;
    }
    bool IsReady() override { return mReady; }
    float GetPlaybackTime() override {
        mSampleCounter = gCounter;
        return mStreamTime;
    }
    void Stop(float fade) override {
        mFade = fade;
        ++mStops;
    }

    int32_t mNextId = -1;  // the request id the next start is given
    bool mReady = true;
    float mStreamTime = 1.0f;
    bool mStarted = false;
    float mFade = -1.0f;
    int32_t mStops = 0;
};

class CineAudioSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCounter = 1;
        kernel::SetPerformanceCounterSource(Counter);
        mSync.SetTracker(&mTracker);
        Start(7, true);
    }
    void TearDown() override {
        kernel::SetPerformanceCounterSource(nullptr);
        gCineAudioSyncTuning = tCineAudioSyncTuning{};
    }
    // A stream request started as the cinematic's with the id the engine would give it.
    void Start(int32_t id, bool exclusive) {
        mTracker.mNextId = id;
        cAudioMessage request(AUDIOMSG_PLAY);
        mSync.StartAudioStream(request, 0, exclusive);
    }
    // One correction of a clock time against a stream time.
    float Step(float clock, float stream, int32_t mode = tCineAudioSyncParams::MODE_CONTROLLER) {
        mTracker.mStreamTime = stream;
        tCineAudioSyncParams params = tCineAudioSyncParams::ForTime(clock);
        params.mMode = mode;
        return mSync.Correct(params);
    }

    cFakeTracker mTracker;
    cCineAudioSync mSync;
};

constexpr float R = 1.0f / 150.0f;

TEST_F(CineAudioSyncTest, TheControllerKeepsItsDeadBandJumpsAndStepsWithPAndDBeforeTheIntegral) {
    struct tCase {
        const char* mName;
        float mError;  // clock - stream - offset, with the offset 0 before the step
        bool mInBand;
    };
    const tCase cases[] = {
        {"just inside above", 0.015f + R - 0.001f, true},
        {"just inside below", -(0.005f + R) + 0.001f, true},
        {"just outside above", 0.015f + R + 0.002f, false},
        {"just outside below", -(0.005f + R) - 0.002f, false},
    };
    for (const tCase& c : cases) {
        mSync.ResetController();
        mSync.mIntegral = 3.0f;
        const float clock = 5.0f + c.mError;
        const float result = Step(clock, 5.0f);
        if (c.mInBand) {
            EXPECT_EQ(mSync.mOffset, 0.0f) << c.mName;
            EXPECT_EQ(mSync.mIntegral, 0.0f) << c.mName << ": the integral resets in the band";
            EXPECT_FLOAT_EQ(result, clock) << c.mName;
        } else {
            EXPECT_NE(mSync.mOffset, 0.0f) << c.mName;
        }
    }

    // 1.5 s off: the clock lands on the stream in one frame.
    mSync.ResetController();
    EXPECT_FLOAT_EQ(Step(11.5f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(mSync.mOffset, 1.5f);

    // After a dead-band frame: P and D only, the integral starting with the next step.
    mSync.ResetController();
    Step(10.0f + 0.01f, 10.0f);
    const float bandError = 0.01f - (0.015f + R);
    EXPECT_NEAR(mSync.mLastError, bandError, 1e-5f);
    const float d = 0.2f;
    const float e = d - (0.015f + R);
    const float first = Step(20.0f + d, 20.0f);
    const float p = 0.025f * e, dTerm = 0.0001f * (e - bandError);
    EXPECT_NEAR(mSync.mOffset, p + dTerm, 1e-7f);
    EXPECT_NEAR(first, 20.0f + d - (p + dTerm), 1e-5f);
    EXPECT_EQ(mSync.mIntegral, 0.0f);
    EXPECT_NEAR(mSync.GetCounters().mI, 0.0f, 1e-9f);
    EXPECT_NEAR(mSync.GetCounters().mP, p * 1000.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mSync.mStartedAt, 20.0f + d);
    const float offset = mSync.mOffset;
    const float e2 = (21.0f + d) - 21.0f - offset - (0.015f + R);
    Step(21.0f + d, 21.0f);
    EXPECT_NEAR(mSync.mIntegral, e2, 1e-6f) << "the second step adds to the integral";
    EXPECT_NEAR(mSync.GetCounters().mI, 0.0f, 1e-9f) << "the integral term uses the sum before this step";
    Step(22.0f + d, 22.0f);
    EXPECT_GT(mSync.GetCounters().mI, 0.0f);

    // The counters: the error against the old offset, and what is left after the correction.
    mSync.ResetController();
    Step(30.0f + 0.5f, 30.0f);
    EXPECT_NEAR(mSync.GetCounters().mAbsoluteLatency, 500.0f, 0.05f);
}

TEST_F(CineAudioSyncTest, ModesStreamsAndTheHardwareError) {
    // Mode 1 follows the stream; any other leaves the clock.
    EXPECT_FLOAT_EQ(Step(4.0f, 3.0f, tCineAudioSyncParams::MODE_FOLLOW_STREAM), 3.0f);
    EXPECT_FLOAT_EQ(mSync.mOffset, 1.0f);
    EXPECT_FLOAT_EQ(Step(4.0f, 3.0f, 0), 4.0f);
    // A stream time of 0 holds the controller at 0.
    EXPECT_EQ(Step(4.0f, 0.0f), 0.0f);
    // Bit 0: the stream is not corrected.
    mSync.mAudioFlags = cCineAudioSync::FLAG_DO_NOT_CORRECT;
    EXPECT_FLOAT_EQ(Step(4.0f, 3.0f), 4.0f);
    mSync.mAudioFlags = 0;

    // Not ready: 0, until five seconds on the counter have gone by; then the stream is given up.
    mTracker.mReady = false;
    const int64_t second = kernel::GetPerformanceFrequency();
    EXPECT_EQ(Step(2.0f, 1.0f), 0.0f);
    gCounter += 4 * second;
    EXPECT_EQ(Step(2.0f, 1.0f), 0.0f);
    EXPECT_TRUE(mSync.IsAudioStreamActive());
    gCounter += 2 * second;
    {
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        EXPECT_FLOAT_EQ(Step(2.0f, 1.0f), 2.0f);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("was not ready after 5 seconds"), std::string::npos);
    }
    EXPECT_FALSE(mSync.IsAudioStreamActive()) << "the clock runs on the counter from now on";
    EXPECT_FLOAT_EQ(Step(2.0f, 1.0f), 2.0f);

    // A failing stream stops tracking and clears the controller.
    mTracker.mReady = true;
    Start(8, false);
    EXPECT_EQ(mSync.mAudioFlags, cCineAudioSync::FLAG_NON_EXCLUSIVE);
    mSync.mOffset = 0.3f;
    EXPECT_FLOAT_EQ(Step(2.0f, -1.0f), 2.0f);
    EXPECT_FALSE(mSync.IsAudioStreamActive());
    EXPECT_EQ(mSync.mOffset, 0.0f);

    // The end: a skipped exclusive cinematic's stream fades, a non-exclusive one's stops at once.
    Start(9, true);
    mSync.EndStream(true);
    EXPECT_FLOAT_EQ(mTracker.mFade, 0.5f);
    Start(9, false);
    mSync.EndStream(true);
    EXPECT_FLOAT_EQ(mTracker.mFade, 0.0f);
    Start(9, true);
    EXPECT_TRUE(mTracker.mStarted) << "the stream start flag goes with the request";
    mSync.EndStream(false);
    EXPECT_FLOAT_EQ(mTracker.mFade, 0.0f);

    // The critical hardware error: mode 0 and no stream start from then on.
    OnCriticalAudioHardwareError();
    EXPECT_EQ(tCineAudioSyncParams::ForTime(1.0f).mMode, 0);
    Start(10, true);
    EXPECT_FALSE(mTracker.mStarted);
    mTracker.mStreamTime = 0.5f;
    EXPECT_FLOAT_EQ(mSync.Correct(tCineAudioSyncParams::ForTime(3.0f)), 3.0f) << "the counter alone";
}

}  // namespace
