// The main loop's frame pacing: frames started by the game's frame limiter, the loop sleeping to a
// deadline just before each frame and spinning the rest (the game's way), beside the same loop sleeping
// whole milliseconds (the way it paced before) and spinning between frames. Each frame does a fixed
// 0.85 ms of work (an idle headless frame's cost). Reports, for each, the median and 99th percentile of
// the intervals between frame starts in ms, "p99_share" (the p99 over 1/120 s; the target is 1.03 or
// less), the processor time a wall second uses ("cpu_share") and the part of it spent outside the
// frames' work ("idle_cpu_share", the limiter's own cost; the target is under 0.15).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/kernel/kernel.h"
#include "source/pc/core/winmain.h"

namespace {

constexpr int32_t FRAMES = 600;  // five seconds at the cap
constexpr double FRAME_WORK_SECONDS = 0.00085;

enum class ePacing { Deadline, WholeMilliseconds, Spin };

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

void Work(tTicks from) {
    while (TimerDeltaSeconds(from, ReadTimer()) < FRAME_WORK_SECONDS) benchmark::ClobberMemory();
}

// The earlier limiter: whole milliseconds of sleep ending at least half a millisecond before the frame.
void SleepWholeMilliseconds(const cFrameLimiter& limiter, tTicks now) {
    const float left = FRAME_INTERVAL_SECONDS - 0.0005f - TimerDeltaSeconds(limiter.GetLastFrame(), now);
    if (left >= 0.001f) kernel::Sleep(static_cast<uint32_t>(left * 1000.0f));
}

// The main loop's own pacing step, without its messages and with a fixed frame.
void PaceFrames(benchmark::State& state, ePacing pacing) {
    InitTimer();
    for (auto _ : state) {
        cFrameLimiter limiter;
        std::vector<double> intervals;
        intervals.reserve(FRAMES);
        tTicks last = 0;
        double workCpu = 0.0;
        const tTicks wallStart = ReadTimer();
        const double cpuStart = ThreadSeconds();
        for (int32_t frames = 0; frames < FRAMES;) {
            const tTicks now = ReadTimer();
            if (!limiter.IsFrameDue(now)) {
                if (pacing == ePacing::Deadline && limiter.ShouldSleep(now))
                    kernel::SleepUntilPerformanceCounter(limiter.WakeAt());
                else if (pacing == ePacing::WholeMilliseconds)
                    SleepWholeMilliseconds(limiter, now);
                continue;
            }
            if (frames > 0) intervals.push_back(TimerDeltaSeconds(last, now) * 1e3);
            last = now;
            limiter.FrameStarted(now);
            const double workStart = ThreadSeconds();
            Work(now);
            workCpu += ThreadSeconds() - workStart;
            ++frames;
        }
        const double wall = TimerDeltaSeconds(wallStart, ReadTimer());
        const double cpu = ThreadSeconds() - cpuStart;
        const double p99 = Percentile(intervals, 0.99);
        state.counters["median_ms"] = Percentile(intervals, 0.5);
        state.counters["p99_ms"] = p99;
        state.counters["p99_share"] = p99 / (1e3 * static_cast<double>(FRAME_INTERVAL_SECONDS));
        state.counters["cpu_share"] = cpu / wall;
        state.counters["idle_cpu_share"] = (cpu - workCpu) / wall;
    }
}

void BM_MainLoopDeadline(benchmark::State& state) { PaceFrames(state, ePacing::Deadline); }
void BM_MainLoopWholeMilliseconds(benchmark::State& state) { PaceFrames(state, ePacing::WholeMilliseconds); }
void BM_MainLoopSpinning(benchmark::State& state) { PaceFrames(state, ePacing::Spin); }

}  // namespace

BENCHMARK(BM_MainLoopDeadline)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainLoopWholeMilliseconds)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainLoopSpinning)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
