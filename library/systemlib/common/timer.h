// Clocks, time spans, calendar time stamps and the five random streams. The streams' states are
// exchanged between co-op peers so that both draw the same numbers.
#pragma once

#include <cstdint>

using tTicks = int64_t;

// ---- Performance-counter clock ----
void InitTimer();
tTicks TimerTick();  // once a frame: the ticks since the previous tick
float GetSecondsSinceStart();
tTicks ReadTimer();
float TimerDeltaSeconds(tTicks t0, tTicks t1);
float TicksToSeconds(tTicks ticks);
tTicks SecondsToTicks(float seconds);
tTicks SecondsSpanToTicks(float s0, float s1);
tTicks ScaleTicks(tTicks ticks, float factor);
inline tTicks AddTicks(tTicks a, tTicks b) { return a + b; }
inline tTicks SubTicks(tTicks a, tTicks b) { return a - b; }
inline bool TicksLess(tTicks a, tTicks b) { return a < b; }
inline tTicks MaxTicks(tTicks a, tTicks b) { return a > b ? a : b; }
inline tTicks MaxTicks3(tTicks low, tTicks value, tTicks high) {
    tTicks atLeastLow = value > low ? value : low;
    return atLeastLow < high ? atLeastLow : high;
}
int64_t GetTimeNow();  // calendar seconds since 1970

// ---- Calendar time stamp ----
class cTimeStamp {
public:
    cTimeStamp() { Validate(); }
    cTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
        : mYear(year), mMonth(month), mDay(day), mHour(hour), mMinute(minute), mSecond(second) {
        Validate();
    }

    // Brings every field into its calendar range (day by the month's length in that year).
    void Validate();

    int32_t mYear = 2007;
    int32_t mMonth = 1;
    int32_t mDay = 1;
    int32_t mHour = 0;
    int32_t mMinute = 0;
    int32_t mSecond = 0;
};

// ---- Time span in whole milliseconds, advanced from the clock ----
class cTimeSpan {
public:
    static constexpr uint32_t FLAG_SUBTRACT = 1u << 0;

    void Start();
    void SetMilliseconds(int32_t milliseconds);
    void AddSeconds(uint32_t flags, float seconds);
    void SplitMilliseconds();

    float mLastReading = 0.0f;
    int32_t mCarryMicroseconds = 0;  // below 1000
    int32_t mTotalMilliseconds = 0;
    int32_t mMilliseconds = 0;
    int32_t mSeconds = 0;
    int32_t mMinutes = 0;
    int32_t mHours = 0;
    int32_t mDays = 0;
};

// ---- Random streams: the minimal standard generator ----
constexpr int NUM_RANDOM_STREAMS = 5;
constexpr uint32_t RANDOM_MAX = 0x7FFFFFFE;

class cRandomGenerator {
public:
    cRandomGenerator();
    virtual ~cRandomGenerator() = default;

    uint32_t mState;
};

// Every stream draws from the one generator; a stream's kind gives its largest value (0x7FFFFFFE for
// streams 0, 1 and 4, 0x7FFFFFA9 for stream 2, 0x7FFF for stream 3), and its draws stay within it, so
// that Rand / RandMax of one stream is a fraction from 0 to 1.
uint32_t Rand(int stream);
uint32_t RandMax(int stream);
// The seed made positive and kept within the generator's range 1 to 0x7FFFFFFE: 0x7FFFFFFF would be
// its fixed point, and 0 its dead state.
void SeedRand(int stream, uint32_t seed);
void SeedAllRandWith(uint32_t seed);
uint32_t GetRandState(int stream);
// One step of the generator: 16807 x mod (2^31 - 1), computed in 32-bit halves.
uint32_t RandomStep(uint32_t state);
