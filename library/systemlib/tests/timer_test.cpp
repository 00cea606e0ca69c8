// Clock arithmetic with an injected counter, time-stamp validation, span splitting and carry, and the
// random streams' exact values.
#include "library/systemlib/common/timer.h"

#include <gtest/gtest.h>

#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"

namespace {

// The clock is a plain function pointer without a context argument, so the count has to be a
// global. Time stands still until a test adds to it.
int64_t gCounter = 0;
int64_t FakeCounter() { return gCounter; }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count and the source are set before InitTimer so that the start is taken from the
        // fake clock. Starting at 1000000 instead of 0 shows that elapsed time is measured from
        // that start: the first test expects 0 seconds at this count.
        gCounter = 1000000;
        kernel::SetPerformanceCounterSource(FakeCounter);
        InitTimer();
    }
    // Later tests in the same process would otherwise go on reading the frozen counter.
    void TearDown() override { kernel::SetPerformanceCounterSource(nullptr); }
};

TEST_F(ClockTest, SecondsSinceStartGrowsWithoutTicksAndTicksAccumulate) {
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 0.0f);
    gCounter += 5000000;  // half a second at the fixed frequency
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 0.5f);
    // The first tick is counted from InitTimer, the next one from this tick, so it returns 2500000
    // and not 7500000.
    EXPECT_EQ(TimerTick(), 5000000);
    gCounter += 2500000;
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 0.75f);
    EXPECT_EQ(TimerTick(), 2500000);
    // A tick moves the open interval into the total without counting it twice: 7500000 ticks are
    // 0.75 seconds both before and after it.
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 0.75f);
}

TEST_F(ClockTest, ConversionsUseTheFrequency) {
    EXPECT_EQ(ReadTimer(), gCounter);
    // The fixed frequency is 10000000 ticks a second, which all the values here follow: 20000000
    // ticks are 2 seconds, and a quarter of a second is 2500000 ticks.
    EXPECT_FLOAT_EQ(TicksToSeconds(20000000), 2.0f);
    EXPECT_FLOAT_EQ(TimerDeltaSeconds(10000000, 15000000), 0.5f);
    EXPECT_EQ(SecondsToTicks(0.25f), 2500000);
    EXPECT_EQ(SecondsSpanToTicks(1.0f, 1.5f), 5000000);
    EXPECT_EQ(ScaleTicks(1000, 0.5f), 500);
    // The product, 1e33, does not fit in 64 bits, and converting such a float to an integer is
    // undefined in C++, so the limit has to be applied before the conversion.
    EXPECT_EQ(ScaleTicks(1000, 1.0e30f), INT64_MAX) << "a wild factor saturates";
    EXPECT_EQ(AddTicks(5, 7), 12);
    EXPECT_EQ(SubTicks(5, 7), -2);
    EXPECT_TRUE(TicksLess(-1, 0));
    EXPECT_EQ(MaxTicks(3, 9), 9);
    // Despite the name, the result in these three cases is the middle value, not the largest: 3 of
    // 5, 1, 3, then 2 of 1, 2, 3 and 4 of 4, 2, 9.
    EXPECT_EQ(MaxTicks3(5, 1, 3), 3);
    EXPECT_EQ(MaxTicks3(1, 2, 3), 2);
    EXPECT_EQ(MaxTicks3(4, 2, 9), 4);
}

// Both arrays run year, month, day, hour, minute, second, the order of the constructor's
// arguments.
struct tStampCase {
    int32_t mIn[6];
    int32_t mOut[6];
};

TEST(TimeStamp, ValidatesEveryFieldIntoRange) {
    // The day's limit depends on the month and the leap year: 1900 divides by 100 but not by 400,
    // so February ends on the 28th, while 2000 keeps the 29th. Year 0 becomes 1, yet negative
    // years such as -44 stay.
    const tStampCase cases[] = {
        {{2008, 2, 31, 0, 0, 0}, {2008, 2, 29, 0, 0, 0}}, {{2007, 2, 31, 0, 0, 0}, {2007, 2, 28, 0, 0, 0}},
        {{2000, 2, 31, 0, 0, 0}, {2000, 2, 29, 0, 0, 0}}, {{1900, 2, 31, 0, 0, 0}, {1900, 2, 28, 0, 0, 0}},
        {{2007, 1, 1, 25, 0, 0}, {2007, 1, 1, 23, 0, 0}}, {{2007, 1, 1, -1, 0, 0}, {2007, 1, 1, 0, 0, 0}},
        {{2007, 1, 1, 0, 60, 0}, {2007, 1, 1, 0, 59, 0}}, {{2007, 1, 1, 0, -3, 75}, {2007, 1, 1, 0, 0, 59}},
        {{2007, 13, 1, 0, 0, 0}, {2007, 12, 1, 0, 0, 0}}, {{2007, 0, 0, 0, 0, 0}, {2007, 1, 1, 0, 0, 0}},
        {{2007, 4, 31, 0, 0, 0}, {2007, 4, 30, 0, 0, 0}}, {{0, 6, 15, 0, 0, 0}, {1, 6, 15, 0, 0, 0}},
        {{-44, 3, 15, 0, 0, -1}, {-44, 3, 15, 0, 0, 0}},
    };
    for (const tStampCase& c : cases) {
        cTimeStamp stamp(c.mIn[0], c.mIn[1], c.mIn[2], c.mIn[3], c.mIn[4], c.mIn[5]);
        const int32_t got[6] = {stamp.mYear, stamp.mMonth, stamp.mDay, stamp.mHour, stamp.mMinute, stamp.mSecond};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.mOut[i]) << "field " << i << " of " << c.mIn[0] << "-" << c.mIn[1] << "-" << c.mIn[2];
    }
    cTimeStamp fallback;
    EXPECT_EQ(fallback.mYear, 2007);
    EXPECT_EQ(fallback.mMonth, 1);
    EXPECT_EQ(fallback.mDay, 1);
    EXPECT_EQ(fallback.mHour, 0);
}

struct tSplitCase {
    int32_t mTotal;
    int32_t mDays, mHours, mMinutes, mSeconds, mMilliseconds;
};

// The parts hold the magnitude and only the total keeps the sign, so -1500 and 1500 both split
// into 1 second and 500 milliseconds. The magnitude of INT32_MIN, 2147483648, does not fit in
// int32_t, so the split needs a wider or unsigned value.
TEST(TimeSpan, SplitsTheAbsoluteTotal) {
    const tSplitCase cases[] = {
        {90061001, 1, 1, 1, 1, 1}, {-1500, 0, 0, 0, 1, 500},       {1500, 0, 0, 0, 1, 500},
        {0, 0, 0, 0, 0, 0},        {86399999, 0, 23, 59, 59, 999}, {INT32_MIN, 24, 20, 31, 23, 648},
    };
    for (const tSplitCase& c : cases) {
        cTimeSpan span;
        span.SetMilliseconds(c.mTotal);
        EXPECT_EQ(span.mTotalMilliseconds, c.mTotal);
        EXPECT_EQ(span.mDays, c.mDays) << c.mTotal;
        EXPECT_EQ(span.mHours, c.mHours) << c.mTotal;
        EXPECT_EQ(span.mMinutes, c.mMinutes) << c.mTotal;
        EXPECT_EQ(span.mSeconds, c.mSeconds) << c.mTotal;
        EXPECT_EQ(span.mMilliseconds, c.mMilliseconds) << c.mTotal;
    }
}

TEST(TimeSpan, AddSecondsCarriesMicrosecondsAndSubtractionStopsAtZero) {
    cTimeSpan span;
    span.Start();
    // The step is exactly 1/512 second, 1953.125 microseconds: 1 millisecond is added and 953
    // microseconds are carried. The second step makes 953 + 1953 = 2906, so 2 more milliseconds
    // are added and 906 carried.
    span.AddSeconds(0, 0.001953125f);
    EXPECT_EQ(span.mTotalMilliseconds, 1);
    EXPECT_EQ(span.mCarryMicroseconds, 953);
    span.AddSeconds(0, 0.001953125f);
    EXPECT_EQ(span.mTotalMilliseconds, 3);
    EXPECT_EQ(span.mCarryMicroseconds, 906);

    cTimeSpan small;
    small.Start();
    // 0.0005 has no exact float value, so the carry may come out just under 500. The test
    // therefore checks only that it stays below a whole millisecond.
    small.AddSeconds(0, 0.0005f);
    EXPECT_EQ(small.mTotalMilliseconds, 0);
    EXPECT_LT(small.mCarryMicroseconds, 1000);

    cTimeSpan down;
    down.SetMilliseconds(3000);
    down.AddSeconds(cTimeSpan::FLAG_SUBTRACT, 5.0f);
    EXPECT_EQ(down.mTotalMilliseconds, 0);

    cTimeSpan up;
    up.SetMilliseconds(INT32_MAX - 10);
    up.AddSeconds(0, 1.0e9f);
    EXPECT_EQ(up.mTotalMilliseconds, INT32_MAX) << "a total past the range saturates instead of wrapping";
    // The parts are split again from the saturated total: 2147483647 milliseconds end in 23
    // seconds and 647 milliseconds.
    EXPECT_EQ(up.mSeconds, 23);
}

TEST(Random, MinimalStandardSequenceAndSeedMask) {
    SeedRand(0, 0);
    // A state of 0 would stay 0 under multiplication, so a seed of 0 becomes 1. The first draw is
    // then the multiplier itself, 16807, and the second its square.
    EXPECT_EQ(GetRandState(0), 1u);
    EXPECT_EQ(Rand(0), 16807u);
    EXPECT_EQ(Rand(0), 282475249u);
    EXPECT_EQ(Rand(0), 1622650073u);

    // The top bit of a seed is dropped before the check for 0, so 0x80000000 also ends as 1, and
    // -5, which is 0xFFFFFFFB, becomes 0x7FFFFFFB.
    const struct {
        uint32_t mSeed;
        uint32_t mState;
    } seeds[] = {{0x80000000u, 1u}, {static_cast<uint32_t>(-5), 0x7FFFFFFBu}, {0x7FFFFFFFu, 0x7FFFFFFEu}, {42u, 42u}};
    for (const auto& s : seeds) {
        SeedRand(3, s.mSeed);
        EXPECT_EQ(GetRandState(3), s.mState) << s.mSeed;
    }
    // 0x7FFFFFFF, the generator's fixed point, is never a state: the stream moves on.
    SeedRand(0, 0x7FFFFFFF);
    const uint32_t first = Rand(0);
    EXPECT_NE(first, Rand(0));
    EXPECT_LE(first, RandMax(0));
}

TEST(Random, EachStreamKindKeepsItsDrawsWithinItsMaximumFromTheOneGenerator) {
    const struct {
        int mStream;
        uint32_t mMax;
    } kinds[] = {{0, 0x7FFFFFFEu}, {1, 0x7FFFFFFEu}, {2, 0x7FFFFFA9u}, {3, 0x7FFFu}, {4, 0x7FFFFFFEu}};
    for (const auto& kind : kinds) {
        EXPECT_EQ(RandMax(kind.mStream), kind.mMax) << kind.mStream;
        SeedRand(kind.mStream, 0x7FFFFFF0u);
        // The state is followed separately with RandomStep because a draw can be smaller than the
        // state behind it: stream 3 returns only the low 15 bits, from which the next state could
        // not be worked out.
        uint32_t state = GetRandState(kind.mStream);
        for (int draw = 0; draw < 200; ++draw) {
            state = RandomStep(state);
            const uint32_t value = Rand(kind.mStream);
            EXPECT_LE(value, kind.mMax) << kind.mStream;
            EXPECT_EQ(value, state % (kind.mMax + 1u)) << "the one generator's step, within the kind";
        }
    }
    // Peers that seed alike draw alike on a stream of each kind.
    SeedRand(3, 777);
    const uint32_t a = Rand(3);
    SeedRand(3, 777);
    EXPECT_EQ(Rand(3), a);
}

TEST(Random, StepMatchesTheModularFormulaAndStreamsAreIndependent) {
    for (uint32_t state : {1u, 2u, 12345u, 0x10000u, 0x7FFFFFFEu, 0x40000000u, 987654321u}) {
        // The product reaches about 2 to the 45th, so the reference formula needs 64 bits.
        const uint64_t expected = (16807ull * state) % 0x7FFFFFFFull;
        EXPECT_EQ(RandomStep(state), expected) << state;
    }
    SeedAllRandWith(99);
    for (int stream = 0; stream < NUM_RANDOM_STREAMS; ++stream) EXPECT_EQ(GetRandState(stream), 99u);
    // One draw must advance stream 1 by a single step and leave its neighbour at the seed.
    Rand(1);
    EXPECT_EQ(GetRandState(0), 99u);
    EXPECT_EQ(GetRandState(1), RandomStep(99));
}

TEST(Random, InvalidStreamAssertsAndGivesZero) {
    // A bad index, above or below the range, is reported and the call still returns, so callers
    // get 0 instead of a read outside the streams.
    EXPECT_EQ(Rand(5), 0u);
    EXPECT_EQ(GetRandState(-1), 0u);
    SeedRand(7, 3);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Invalid random stream."));
}

}  // namespace
