/*
 * Measures elapsed time by subtracting a stored clock reading, and gathers added values into
 * samples that close only when Tick is given enough time.
 */
#include "library/systemlib/common/timedcounter.h"

#include "library/systemlib/common/timer.h"

void Stopwatch::Start() {
    mStartSeconds = GetSecondsSinceStart();
    mCounts[0] = mCounts[1] = 0;
}

float Stopwatch::GetElapsedSeconds() const { return GetSecondsSinceStart() - mStartSeconds; }

void cTimedCounter::Reset(int32_t sampleMilliseconds, int32_t peakMilliseconds) {
    mSampleInterval = {0.0f, static_cast<float>(sampleMilliseconds) / 1000.0f};
    mPeakSpan = {0.0f, static_cast<float>(peakMilliseconds) / 1000.0f};
    mRunning = mSample = mPeak = mTotal = 0;
}

void cTimedCounter::Tick(float seconds) {
    // A step that is no time (or no number) advances nothing.
    if (!(seconds > 0.0f)) return;
    mSampleInterval.mElapsed += seconds;
    mPeakSpan.mElapsed += seconds;
    if (mSampleInterval.mElapsed >= mSampleInterval.mLimit) {
        mSample = mRunning;
        mTotal += mRunning;
        mRunning = 0;
        mSampleInterval.mElapsed = 0.0f;
    }
    // Clearing comes before the comparison below, so a new span starts from the current sample
    // instead of zero.
    if (mPeakSpan.mElapsed >= mPeakSpan.mLimit) {
        mPeak = 0;
        mPeakSpan.mElapsed = 0.0f;
    }
    if (mSample > mPeak) mPeak = mSample;
}
