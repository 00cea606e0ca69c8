// The clock reads the platform's performance counter through a fixed frequency; the frame clock's
// total is guarded so that any thread may read the elapsed time while the main loop ticks.
#include "library/systemlib/common/timer.h"

#include <cmath>
#include <cstdlib>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"

namespace {

// The total covers the time up to the last reading, so the two must change together under
// TimerLock. The frequency has an initialiser of its own, so conversions do not depend on
// InitTimer having run.
struct tClockState {
    tTicks mFrequency = kernel::GetPerformanceFrequency();
    tTicks mLastReading = 0;
    tTicks mTotal = 0;
};

tClockState gClock;

cMutex& TimerLock() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static cMutex lock("Timer Mutex");
    return lock;
}

// Converts a float product to ticks without overflowing the 64-bit range.
tTicks TruncateToTicks(double value) {
    // Casting a NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled first. The bound 9.2e18 lies just inside the 64-bit limit of about 9.22e18.
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<tTicks>(value);
}

}  // namespace

void InitTimer() {
    cMutexLock lock(TimerLock());
    gClock.mFrequency = kernel::GetPerformanceFrequency();
    gClock.mLastReading = kernel::ReadPerformanceCounter();
    gClock.mTotal = 0;
}

// Gives the ticks since the previous call (or InitTimer) and moves them into the total.
tTicks TimerTick() {
    cMutexLock lock(TimerLock());
    tTicks now = kernel::ReadPerformanceCounter();
    tTicks delta = now - gClock.mLastReading;
    gClock.mTotal += delta;
    gClock.mLastReading = now;
    return delta;
}

float GetSecondsSinceStart() {
    cMutexLock lock(TimerLock());
    tTicks now = kernel::ReadPerformanceCounter();
    // Adds the time since the last tick, so the result advances between ticks without changing the
    // clock. The division is done in double and only the quotient is narrowed.
    return static_cast<float>(static_cast<double>(gClock.mTotal + now - gClock.mLastReading) /
                              static_cast<double>(gClock.mFrequency));
}

tTicks ReadTimer() { return kernel::ReadPerformanceCounter(); }

float TimerDeltaSeconds(tTicks t0, tTicks t1) { return TicksToSeconds(t1 - t0); }

float TicksToSeconds(tTicks ticks) {
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(gClock.mFrequency));
}

tTicks SecondsToTicks(float seconds) {
    return TruncateToTicks(static_cast<double>(gClock.mFrequency) * static_cast<double>(seconds));
}

tTicks SecondsSpanToTicks(float s0, float s1) {
    return TruncateToTicks(static_cast<double>(s1 - s0) * static_cast<double>(gClock.mFrequency));
}

tTicks ScaleTicks(tTicks ticks, float factor) {
    return TruncateToTicks(static_cast<double>(ticks) * static_cast<double>(factor));
}

int64_t GetTimeNow() { return kernel::GetCalendarSeconds(); }

// ---- Time stamps ----

namespace {

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    // The month must be 1 to 12, as it indexes the table directly.
    static constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void cTimeStamp::Validate() {
    if (mYear == 0) mYear = 1;
    mMonth = Clamp(mMonth, 1, 12);
    mSecond = Clamp(mSecond, 0, 59);
    mMinute = Clamp(mMinute, 0, 59);
    mHour = Clamp(mHour, 0, 23);
    // The day comes last because its limit needs the corrected year and month: day 31 in February
    // 2023 becomes 28.
    mDay = Clamp(mDay, 1, DaysInMonth(mYear, mMonth));
}

// ---- Time spans ----

void cTimeSpan::Start() { SetMilliseconds(0); }

void cTimeSpan::SetMilliseconds(int32_t milliseconds) {
    mLastReading = GetSecondsSinceStart();
    // A remainder from earlier steps must not leak into the new total.
    mCarryMicroseconds = 0;
    mTotalMilliseconds = milliseconds;
    SplitMilliseconds();
}

void cTimeSpan::AddSeconds(uint32_t flags, float seconds) {
    // The product is kept in 64 bits and the total clamped, so a long or wild step cannot wrap.
    double scaled = static_cast<double>(seconds * 1000000.0f);
    int64_t micro = std::isnan(scaled) ? 0
                    : scaled > 4.0e15  ? 4000000000000000ll
                    : scaled < -4.0e15 ? -4000000000000000ll
                                       : static_cast<int64_t>(scaled);
    // Less than a millisecond is carried to the next call, so many short steps still add up. A sum
    // of 2500 microseconds gives 2 whole milliseconds and carries 500.
    micro += mCarryMicroseconds;
    int64_t whole = 0;
    if (micro < 1000) {
        mCarryMicroseconds = static_cast<int32_t>(micro < INT32_MIN ? INT32_MIN : micro);
    } else {
        mCarryMicroseconds = static_cast<int32_t>(micro % 1000);
        whole = micro / 1000;
    }
    int64_t total = mTotalMilliseconds;
    if (flags & FLAG_SUBTRACT) {
        total -= whole;
        if (total < 0) total = 0;
    } else {
        total += whole;
        if (total > INT32_MAX) total = INT32_MAX;
    }
    mTotalMilliseconds = static_cast<int32_t>(total);
    SplitMilliseconds();
}

void cTimeSpan::SplitMilliseconds() {
    // Widened before taking the magnitude, since that of INT32_MIN does not fit in 32 bits. The
    // parts carry no sign. For example, 90061001 splits into 1 day, 1 hour, 1 minute, 1 second and
    // 1 millisecond.
    int64_t m = std::llabs(static_cast<int64_t>(mTotalMilliseconds));
    mDays = static_cast<int32_t>(m / 86400000);
    mHours = static_cast<int32_t>((m % 86400000) / 3600000);
    mMinutes = static_cast<int32_t>((m % 3600000) / 60000);
    mSeconds = static_cast<int32_t>((m % 60000) / 1000);
    mMilliseconds = static_cast<int32_t>(m % 1000);
}

// ---- Random streams ----

cRandomGenerator::cRandomGenerator() : mState(static_cast<uint32_t>(GetTimeNow())) {}

namespace {

// Each stream has its own state, so drawing from one does not disturb the sequence of another.
cRandomGenerator gRandomStreams[NUM_RANDOM_STREAMS];

cRandomGenerator* Stream(int stream) {
    if (stream < 0 || stream >= NUM_RANDOM_STREAMS) {
        dbAssert(0 && "Invalid random stream.");
        return nullptr;
    }
    return &gRandomStreams[stream];
}

}  // namespace

// Computes state * 16807 modulo 2^31 - 1 in 32-bit arithmetic. The product is split at 16 bits,
// and the part above bit 31 is added back at the bottom, because 2^31 leaves remainder 1. For a
// state below 2^31 the sum fits in 32 bits and one subtraction is enough. State 1 gives 16807;
// state 0 would stay 0.
uint32_t RandomStep(uint32_t state) {
    uint32_t lo = 16807u * (state & 0xFFFFu);
    uint32_t hi = 16807u * (state >> 16);
    uint32_t next = lo + ((hi & 0x7FFFu) << 16) + (hi >> 15);
    if (next > 0x7FFFFFFFu) next -= 0x7FFFFFFFu;
    return next;
}

uint32_t RandMax(int stream) {
    switch (stream) {
        case 2: return 0x7FFFFFA9u;
        case 3: return 0x7FFFu;
        default: return RANDOM_MAX;
    }
}

uint32_t Rand(int stream) {
    cRandomGenerator* generator = Stream(stream);
    if (!generator) return 0;
    generator->mState = RandomStep(generator->mState);
    const uint32_t max = RandMax(stream);
    // Only the returned number is reduced; the state keeps its full value. On stream 3, seeded
    // with 1, the second state 282475249 returns 15089.
    return generator->mState <= max ? generator->mState : generator->mState % (max + 1u);
}

void SeedRand(int stream, uint32_t seed) {
    cRandomGenerator* generator = Stream(stream);
    if (!generator) return;
    const uint32_t state = seed & 0x7FFFFFFFu;
    // Zero is replaced because the generator could never leave it. The seed 0x80000000 also ends
    // up as 1, as its top bit is masked off.
    generator->mState = state == 0 ? 1 : state > RANDOM_MAX ? RANDOM_MAX : state;
}

void SeedAllRandWith(uint32_t seed) {
    // With the same seed, all streams step through the same states; their results differ only
    // where RandMax does.
    for (int stream = 0; stream < NUM_RANDOM_STREAMS; ++stream) SeedRand(stream, seed);
}

uint32_t GetRandState(int stream) {
    cRandomGenerator* generator = Stream(stream);
    return generator ? generator->mState : 0;
}
