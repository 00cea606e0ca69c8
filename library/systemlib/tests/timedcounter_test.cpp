// The statistics stopwatch on an injected clock, and the timed counter's sample, peak and total.
#include "library/systemlib/common/timedcounter.h"

#include <gtest/gtest.h>

#include "library/systemlib/common/timer.h"
#include "platform/kernel/kernel.h"

namespace {

int64_t gCounter = 0;
int64_t FakeCounter() { return gCounter; }

TEST(StatisticsTiming, AStopwatchReadsTheClockFromItsStartAndClearsItsCounts) {
    gCounter = 1000000;
    kernel::SetPerformanceCounterSource(FakeCounter);
    InitTimer();
    gCounter += 5000000;
    Stopwatch watch;
    watch.mCounts[0] = 3;
    watch.mCounts[1] = 4;
    watch.Start();
    EXPECT_EQ(watch.mCounts[0] + watch.mCounts[1], 0);
    EXPECT_FLOAT_EQ(watch.GetElapsedSeconds(), 0.0f);
    gCounter += 2500000;  // a quarter of a second at the fixed frequency
    EXPECT_FLOAT_EQ(watch.GetElapsedSeconds(), 0.25f);
    kernel::SetPerformanceCounterSource(nullptr);
}

TEST(StatisticsTiming, ATimedCounterSamplesEachIntervalKeepsThePeakWithinItsSpanAndTotals) {
    cTimedCounter counter;
    counter.Reset(100, 1000);
    counter.Add(70);
    counter.Tick(0.05f);
    EXPECT_EQ(counter.GetSample(), 0) << "the interval has not passed";
    counter.Add(30);
    counter.Tick(0.05f);
    EXPECT_EQ(counter.GetSample(), 100);
    EXPECT_EQ(counter.GetPeak(), 100);
    counter.Add(40);
    counter.Tick(0.1f);
    EXPECT_EQ(counter.GetSample(), 40);
    EXPECT_EQ(counter.GetPeak(), 100) << "the peak stays within its span";
    EXPECT_EQ(counter.GetTotal(), 140);
    counter.Tick(0.0f);
    counter.Tick(-1.0f);
    EXPECT_EQ(counter.GetSample(), 40) << "a step of no time advances nothing";
    // Past the span the peak is cleared and starts again from the next sample.
    for (int32_t n = 0; n < 8; ++n) counter.Tick(0.1f);
    EXPECT_EQ(counter.GetPeak(), 0);
    counter.Add(5);
    counter.Tick(0.1f);
    EXPECT_EQ(counter.GetPeak(), 5);
    counter.Reset(100, 10000);
    EXPECT_EQ(counter.GetSample() + counter.GetPeak() + counter.GetTotal(), 0);
}

}  // namespace
