// The main loop's frame pacing: frames started by the game's frame limiter, the loop sleeping to shortly
// before each frame (the game's way) beside the same loop spinning between frames, each frame doing a
// fixed 0.85 ms of work (an idle headless frame's cost). Reports, for both, the median and 99th
// percentile of the intervals between frame starts in ms and the processor time a wall second uses.
// Pacing must not change: the two medians and p99s stay within noise of each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/kernel/kernel.h"
#include "source/pc/core/winmain.h"

namespace {

constexpr int32_t FRAMES = 600;  // five seconds at the cap
constexpr double FRAME_WORK_SECONDS = 0.00085;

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

// The main loop's own pacing step, without its messages and with a fixed frame.
void PaceFrames(benchmark::State& state, bool sleeps) {
    for (auto _ : state) {
        cFrameLimiter limiter;
        std::vector<double> intervals;
        intervals.reserve(FRAMES);
        tTicks last = 0;
        const tTicks wallStart = ReadTimer();
        const double cpuStart = ThreadSeconds();
        for (int32_t frames = 0; frames < FRAMES;) {
            const tTicks now = ReadTimer();
            if (!limiter.IsFrameDue(now)) {
                if (uint32_t idle = sleeps ? limiter.IdleMilliseconds(now) : 0u) kernel::Sleep(idle);
                continue;
            }
            if (frames > 0) intervals.push_back(TimerDeltaSeconds(last, now) * 1e3);
            last = now;
            limiter.FrameStarted(now);
            Work(now);
            ++frames;
        }
        const double wall = TimerDeltaSeconds(wallStart, ReadTimer());
        state.counters["median_ms"] = Percentile(intervals, 0.5);
        state.counters["p99_ms"] = Percentile(intervals, 0.99);
        state.counters["cpu_share"] = (ThreadSeconds() - cpuStart) / wall;
    }
}

void BM_MainLoopSleeping(benchmark::State& state) { PaceFrames(state, true); }
void BM_MainLoopSpinning(benchmark::State& state) { PaceFrames(state, false); }

}  // namespace

BENCHMARK(BM_MainLoopSleeping)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainLoopSpinning)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
