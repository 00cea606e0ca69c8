// The mission manager's store update with 344 missions of the day's and the coming days' hours (one
// every 900 game seconds), over 1000 frames in which the clock moves 12 game seconds a frame. Side by
// side in the same run, a plain walk tests every mission's start each frame. Both report microseconds
// per frame, and "ratio" is the store update's time over the plain walk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/threadsmain.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 1000;
constexpr int32_t MISSIONS = cMissionManager::MAX_MISSIONS - 1;
constexpr int32_t SPACING = 900;
constexpr int32_t GAME_SECONDS_PER_FRAME = 12;

void BM_StoreUpdateAgainstAPlainWalk(benchmark::State& state) {
    gAssertNoBreak = 1;
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cMissionManager& missions = *scene.GetAIManager()->GetMissionManager();
    cTimeManager& clock = *scene.GetAIManager()->GetTimeManager();
    std::vector<std::unique_ptr<cMissionDefinition>> definitions;
    for (int32_t i = 0; i < MISSIONS; ++i) {
        definitions.push_back(std::make_unique<cMissionDefinition>());
        // Missions travel by their name hash, as the file names them.
        const std::string name = "BenchMission" + std::to_string(i);
        definitions.back()->SetName(name.c_str(), static_cast<int32_t>(name.size()));
        definitions.back()->SetNameHash(HashName(name.c_str()));
        // Far enough apart that the active list never fills in the frames measured.
        definitions.back()->mStartTime = 3600 + i * SPACING;
        definitions.back()->mMissionType = 8;
        // Each waits six game hours for its end, so the measured frames keep missions active.
        definitions.back()->mDuration = 21600;
        definitions.back()->mWaitUntilEnd = true;
        missions.AddMission(definitions.back().get());
    }
    if (missions.GetMissionCount() != MISSIONS) {
        state.SkipWithError("not 344 missions");
        return;
    }
    missions.ResolveLinks();
    missions.BuildCaseTable();
    gFinal = 1;

    double managerSeconds = 0.0, plainSeconds = 0.0;
    int32_t startable = 0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            const int32_t now = frame * GAME_SECONDS_PER_FRAME;
            clock.SetClock(0, now / 3600, (now / 60) % 60, now % 60);
            const auto start = std::chrono::steady_clock::now();
            missions.UpdateStore(1.0f / 30.0f);
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();
            for (int32_t i = 0; i < missions.GetMissionCount(); ++i)
                startable += missions.GetMission(i)->CanStart(missions, 0, now) ? 1 : 0;
            benchmark::DoNotOptimize(startable);
            const auto end = std::chrono::steady_clock::now();
            managerSeconds += std::chrono::duration<double>(middle - start).count();
            plainSeconds += std::chrono::duration<double>(end - middle).count();
        }
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["store_update_us_per_frame"] = managerSeconds * 1e6 / frames;
    state.counters["plain_walk_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? managerSeconds / plainSeconds : 0.0;
    state.counters["active"] = missions.GetActiveList().mCount;
    missions.ClearMissions();
}

}  // namespace

BENCHMARK(BM_StoreUpdateAgainstAPlainWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithThreads(argc, argv); }
