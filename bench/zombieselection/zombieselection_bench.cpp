// The zombie update and render selection over a city's worth of zombies: 7,610 zombies in use,
// scattered over 500 m around four players who walk circles, one main view following the first, for
// 600 frames. Side by side in the same run, each frame's candidates are ranked by std::sort and cut at
// the updating and rendering budgets (146 and 496), and ranked again by the selection's quickselect
// cuts. All report µs per frame: the selection's time is the whole frame's selection (the walk over
// every zombie, the thresholds and the lists), the sort's and the quickselect's the ranking alone;
// "ratio" is the sort's time over the quickselect's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

namespace {

constexpr int32_t ZOMBIES = 7610;
constexpr int32_t FRAMES = 600;
constexpr float HALF_EXTENT = 250.0f;
constexpr int32_t UPDATE_BUDGET = gMaxUpdatingZombies - 4;
const int32_t RENDER_BUDGET = gMaxRenderingZombies - 4;

using tInputs = cZombieManager::tSelectionInputs;
using tCandidate = cZombieManager::tZombieUpdateCandidate;

// Player p walks a circle of its own radius around the centre; the view looks along the first one's path.
void PlaceFrame(int32_t frame, tInputs& inputs) {
    for (int32_t p = 0; p < tInputs::MAX_PLAYERS; ++p) {
        const float radius = 40.0f + 45.0f * static_cast<float>(p);
        const float angle = 0.004f * static_cast<float>(frame) * static_cast<float>(p + 1) + 1.5f * static_cast<float>(p);
        inputs.mPlayers[p] = COORD3(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
        inputs.mHasPlayer[p] = true;
        if (p != 0) continue;
        inputs.mLocal = inputs.mPlayers[0];
        inputs.mEye = inputs.mPlayers[0] + COORD3(0.0f, 1.7f, 0.0f);
        inputs.mDirection = COORD3(-std::sin(angle), 0.0f, std::cos(angle));
    }
}

void BM_ZombieSelectionAgainstFullSort(benchmark::State& state) {
    cZombieManager zombies;
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    tZombiePoolConfig config;
    config.mTotal = ZOMBIES;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
    if (!zombies.AllocateZombies(config)) {
        state.SkipWithError("the level's array could not be allocated");
        return;
    }
    std::mt19937 random(168);
    std::uniform_real_distribution<float> spread(-HALF_EXTENT, HALF_EXTENT);
    for (int32_t n = 0; n < ZOMBIES; ++n) {
        tZombieCreateRequest request;
        request.mPosition = COORD3(spread(random), 0.0f, spread(random));
        if (zombies.CreateZombie(request) == nullptr) {
            state.SkipWithError("a zombie could not be made");
            return;
        }
    }
    // The guarded log is off, as in normal running: a manager without a scene lends no update infos,
    // and says so for every zombie that starts to update.
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
    tInputs inputs;
    inputs.mAllPlayersCount = true;
    std::vector<tCandidate> reference, selected;
    reference.reserve(ZOMBIES);
    selected.reserve(ZOMBIES);
    double selectionSeconds = 0.0, sortSeconds = 0.0, quickselectSeconds = 0.0;
    int64_t frames = 0;
    int64_t updating = 0, rendering = 0;
    bool agree = true;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame, ++frames) {
            PlaceFrame(frame, inputs);
            auto begin = std::chrono::steady_clock::now();
            zombies.BuildZombieUpdateList(inputs);
            selectionSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            reference.clear();
            for (int32_t c = 0; c < zombies.GetCandidateCount(); ++c) reference.push_back(*zombies.GetCandidate(c));
            selected = reference;
            begin = std::chrono::steady_clock::now();
            std::sort(reference.begin(), reference.end(),
                      [](const tCandidate& a, const tCandidate& b) { return a.mPriority < b.mPriority; });
            const int32_t count = static_cast<int32_t>(reference.size());
            const float threshold = count > UPDATE_BUDGET ? reference[UPDATE_BUDGET - 1].mPriority : 1e20f;
            const int32_t rendered = std::min(count, RENDER_BUDGET);
            sortSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            benchmark::DoNotOptimize(threshold);
            // The selection's own cuts: the updating place, then the rendering place right of it.
            begin = std::chrono::steady_clock::now();
            const auto priority = [](const tCandidate& candidate) { return candidate.mPriority; };
            float quickThreshold = 1e20f;
            if (count > UPDATE_BUDGET) {
                SelectSmallestBy(selected.data(), count, UPDATE_BUDGET, priority);
                quickThreshold = selected[UPDATE_BUDGET - 1].mPriority;
                if (count > RENDER_BUDGET)
                    SelectSmallestBy(selected.data() + UPDATE_BUDGET, count - UPDATE_BUDGET, RENDER_BUDGET - UPDATE_BUDGET,
                                     priority);
            }
            quickselectSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            agree = agree && quickThreshold == threshold;
            // Far zombies that do not update are sprites, so at most the cut renders.
            agree = agree && threshold == zombies.GetUpdateThreshold() && zombies.GetRenderingCount() <= rendered;
            updating += zombies.GetUpdatingCount();
            rendering += zombies.GetRenderingCount();
        }
    }
    gFinal = savedFinal;
    if (!agree) state.SkipWithError("the selection and the full sort disagree");
    const double perFrame = frames > 0 ? 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["selection_us_per_frame"] = selectionSeconds * perFrame;
    state.counters["sort_us_per_frame"] = sortSeconds * perFrame;
    state.counters["quickselect_us_per_frame"] = quickselectSeconds * perFrame;
    state.counters["ratio"] = quickselectSeconds > 0.0 ? sortSeconds / quickselectSeconds : 0.0;
    state.counters["updating"] = frames > 0 ? static_cast<double>(updating) / static_cast<double>(frames) : 0.0;
    state.counters["rendering"] = frames > 0 ? static_cast<double>(rendering) / static_cast<double>(frames) : 0.0;
}

BENCHMARK(BM_ZombieSelectionAgainstFullSort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
