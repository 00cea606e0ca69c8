// Timing for statistics: a stopwatch on the program's clock, and a counter that keeps what it was given
// over its latest sample interval, its peak within a longer span and its total.
#pragma once

#include <cstdint>

// The time since it was started, from the performance-counter clock, and two counts its owner keeps.
class Stopwatch {
public:
    // Stores the current time and clears the two counts.
    void Start();
    float GetElapsedSeconds() const;

    float mStartSeconds = 0.0f;
    int32_t mCounts[2] = {};
};

class cTimedCounter {
public:
    // Restarts both intervals, clears the running value, the sample, the total and the peak, and stores
    // the sample interval and the peak span (milliseconds).
    void Reset(int32_t sampleMilliseconds, int32_t peakMilliseconds);
    void Add(int64_t value) { mRunning += value; }
    // Advances both intervals: a finished sample interval takes the running value as the sample (and
    // into the peak and the total); a finished peak span clears the peak.
    void Tick(float seconds);

    int64_t GetSample() const { return mSample; }
    int64_t GetPeak() const { return mPeak; }
    int64_t GetTotal() const { return mTotal; }

private:
    struct tInterval {
        float mElapsed = 0.0f;
        float mLimit = 0.0f;
    };
    tInterval mSampleInterval;
    tInterval mPeakSpan;
    int64_t mRunning = 0;
    int64_t mSample = 0;
    int64_t mPeak = 0;
    int64_t mTotal = 0;
};
