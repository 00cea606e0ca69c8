// A frame of the full-load level (the minigame arena with its whole crowd, "--level=LEVEL_ARENA_MINIGAMES")
// in the game itself: headless, on the null graphics and audio devices, the main loop pacing its frames
// at 1/120 s, the main thread held on one core once the game has started (the job threads keep theirs).
// The game's own main loop runs; its sleep between frames is where each frame is measured: from the
// frame's start (the limiter's deadline less one interval) to the sleep. Once the crowd is in (sprites
// and the full rendering list) the next FRAMES frames are kept. Reports the median frame in ms and as a
// share of the 8.33 ms frame ("frame_share"; the target is 0.25 or less), its 90th percentile, the
// frames that ran over the interval, the crowd's counts, and the median of each of the game's own
// per-subsystem time counters over the same frames (the counters the statistics display charts).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/chartz.h"
#include "platform/audio/audio.h"
#include "platform/graphics/gldevice.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/pc/core/winmain.h"

namespace {

constexpr int32_t FRAMES = 600;                 // five seconds at the cap
constexpr uint32_t MOST_FRAMES = 120 * 120;     // a run that never gets its crowd ends after two minutes
constexpr int32_t CROWD_SPRITES = 1000;
constexpr int32_t MAX_COUNTERS = 64;

struct tRun {
    bool mCrowdIn = false;
    bool mPinned = false;
    tTicks mLastUntil = 0;
    tTicks mLastFrameStart = 0;
    std::vector<double> mFrameMs;
    int32_t mOverruns = 0;
    int32_t mUpdating = 0, mRendering = 0, mSprites = 0;
    // The game's time counters: their names, and each frame's value.
    std::vector<std::string> mNames;
    std::vector<std::vector<double>> mValues;
    std::vector<double> mLast;
};
tRun* gRun = nullptr;

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The counters that hold milliseconds: "(ms)" ones, the zones' "<>" ones and the few named plainly;
// the rest count things.
bool IsTimeCounter(const char* name) {
    static constexpr const char* PLAIN[] = {"BuildZombieUpdateList", "CacheNumAliveZombies", "cActorManager::PreRender",
                                            "cActorManager::Render", "cZombieRenderer::Render"};
    const size_t length = std::strlen(name);
    if (length > 4 && std::strcmp(name + length - 4, "(ms)") == 0) return true;
    if (std::strncmp(name, "<>", 2) == 0) return true;
    for (const char* plain : PLAIN)
        if (std::strcmp(name, plain) == 0) return true;
    return false;
}

// The "submit" counters sum into one slot for good (nothing moves that tracker on): a frame's value is
// the change since the frame before.
void TakeCounters(tRun& run, bool keep) {
    const int32_t history = gChartzManager.mHistoryLength;
    if (history <= 0) return;
    for (int32_t i = 0; i < gChartzManager.mCounterCount && i < MAX_COUNTERS; ++i) {
        const cChartzCounter& counter = gChartzManager.mCounters[i];
        if (counter.mValues == nullptr || counter.mFrameTracker == nullptr ||
            std::strcmp(counter.mFrameTracker->mName, "submit") != 0 || !IsTimeCounter(counter.mName))
            continue;
        const uint32_t slot = counter.mFrameTracker->mFrame % static_cast<uint32_t>(history);
        const double total = counter.mValues[slot];
        size_t at = 0;
        while (at < run.mNames.size() && run.mNames[at] != counter.mName) ++at;
        if (at == run.mNames.size()) {
            run.mNames.emplace_back(counter.mName);
            run.mValues.emplace_back();
            run.mLast.push_back(total);
            continue;
        }
        if (keep) run.mValues[at].push_back(total - run.mLast[at]);
        run.mLast[at] = total;
    }
}

const cZombieManager* Zombies() {
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}

// The main loop's sleep before the next frame: the frame that just ran is measured, then the game's own
// sleep runs.
void MeasureAndSleep(tTicks until) {
    tRun& run = *gRun;
    const tTicks now = ReadTimer();
    if (!run.mPinned) {
        // The main thread alone: the job threads made at start-up keep their own cores.
        cpu_set_t one;
        CPU_ZERO(&one);
        const int cpu = sched_getcpu();
        CPU_SET(cpu >= 0 ? cpu : 0, &one);
        sched_setaffinity(0, sizeof(one), &one);
        run.mPinned = true;
    }
    if (until != run.mLastUntil) {
        const tTicks frameStart = until - (cFrameLimiter::IntervalTicks() - SecondsToTicks(FRAME_SPIN_SECONDS));
        const bool keep = run.mCrowdIn && static_cast<int32_t>(run.mFrameMs.size()) < FRAMES;
        if (keep) {
            run.mFrameMs.push_back(static_cast<double>(TicksToSeconds(now - frameStart)) * 1000.0);
            // A frame that ran past its interval starts the next at once, with no sleep between.
            if (run.mLastFrameStart != 0 &&
                TicksToSeconds(frameStart - run.mLastFrameStart) > 1.5f * FRAME_INTERVAL_SECONDS)
                ++run.mOverruns;
        }
        TakeCounters(run, keep);
        const cZombieManager* zombies = Zombies();
        if (!run.mCrowdIn && zombies != nullptr && zombies->GetSpriteCount() >= CROWD_SPRITES &&
            zombies->GetRenderingCount() >= cZombieManager::MAX_RENDERING_ZOMBIES - 4) {
            run.mCrowdIn = true;
        }
        if (keep && zombies != nullptr) {
            run.mUpdating = std::max(run.mUpdating, zombies->GetUpdatingCount());
            run.mRendering = std::max(run.mRendering, zombies->GetRenderingCount());
            run.mSprites = std::max(run.mSprites, zombies->GetSpriteCount());
        }
        if (static_cast<int32_t>(run.mFrameMs.size()) == FRAMES) window::SetCloseAfterFrames(1);
        run.mLastUntil = until;
        run.mLastFrameStart = frameStart;
    }
    kernel::SleepUntilPerformanceCounter(until);
}

void BM_FullLoadLevelFrame(benchmark::State& state) {
    // The game's lock file and documents go to a folder of the run's own, beside other copies.
    char folder[] = "/tmp/bench_fullload_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_DOCUMENTS_DIR", (std::string(folder) + "/Documents").c_str(), 1);
    tRun run;
    gRun = &run;
    for (auto _ : state) {
        window::SelectDriver(window::eDriver::Headless);
        graphics::SelectDevice(graphics::eDeviceChoice::Null);
        audio::SelectDevice(audio::eDeviceChoice::Null);
        window::SetCloseAfterFrames(MOST_FRAMES);
        SetCommandLineLevel("LEVEL_ARENA_MINIGAMES");
        SetMainLoopSleep(MeasureAndSleep);
        const int32_t status = WinMain(nullptr, nullptr, "", 1);
        SetMainLoopSleep(nullptr);
        if (status != 0) state.SkipWithError("the game did not run");
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (static_cast<int32_t>(run.mFrameMs.size()) < FRAMES) {
        state.SkipWithError("the full-load level's crowd never came in");
        return;
    }
    const double median = Percentile(run.mFrameMs, 0.5);
    state.counters["frame_ms"] = median;
    state.counters["frame_share"] = median / (static_cast<double>(FRAME_INTERVAL_SECONDS) * 1000.0);
    state.counters["p90_ms"] = Percentile(run.mFrameMs, 0.9);
    state.counters["overruns"] = run.mOverruns;
    state.counters["updating"] = run.mUpdating;
    state.counters["rendering"] = run.mRendering;
    state.counters["sprites"] = run.mSprites;
    std::printf("Full-load frame: median %.3f ms over %d frames; the game's counters, median ms a frame:\n", median,
                FRAMES);
    for (size_t i = 0; i < run.mNames.size(); ++i)
        if (!run.mValues[i].empty())
            std::printf("  %-40s %.3f\n", run.mNames[i].c_str(), Percentile(run.mValues[i], 0.5));
}
BENCHMARK(BM_FullLoadLevelFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
