// The transition table: its build over a generated graph of the 891 states with three transitioners
// each, and 1,000,000 route queries drawn from the built pairs, answered by the table and, in the same
// run, by a std::unordered_map keyed by (state, target). The query benchmark reports both times per
// query and the table's as a multiple of the map's ("ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/animation/animationmanager.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

constexpr int32_t QUERIES = 1000000;

struct tQuery {
    int32_t mState;
    int32_t mTarget;
};

uint32_t Key(int32_t state, int32_t target) {
    return static_cast<uint32_t>(state) << 16 | static_cast<uint16_t>(target);
}

// A manager with the generated graph read, for one benchmark run; the reading benchmark makes its own.
class cLoadedManager {
public:
    cLoadedManager() {
        gFinal = 1;  // the load's log lines are not part of the work
        sgraphwrite::tGraphShape shape;
        shape.mAnimRefsPerState = 1;
        shape.mEventsPerAnimRef = 0;
        shape.mTransitionersPerState = 3;
        const std::string text = sgraphwrite::GeneratedStateGraph(shape);
        mManager = cAnimationManager::Create();
        if (mManager != nullptr)
            mManager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "sgraph.txt");
    }
    ~cLoadedManager() { cAnimationManager::Destroy(); }
    cAnimationManager* mManager = nullptr;
};

void BM_BuildTransitionTable(benchmark::State& state) {
    cLoadedManager loaded;
    if (loaded.mManager == nullptr) {
        state.SkipWithError("no animation manager");
        return;
    }
    cAnimationManager& manager = *loaded.mManager;
    for (auto _ : state) manager.BuildTransitionTable();
    state.counters["pairs"] = manager.GetTransitionTable().GetTotal();
}

void BM_GetNextState(benchmark::State& state) {
    cLoadedManager loaded;
    if (loaded.mManager == nullptr) {
        state.SkipWithError("no animation manager");
        return;
    }
    cAnimationManager& manager = *loaded.mManager;
    const cAnimStateTransitionTable& table = manager.GetTransitionTable();
    std::vector<tQuery> pairs;
    std::unordered_map<uint32_t, int32_t> map;
    for (int32_t s = 0; s < ANIMSTATE_MAX; ++s) {
        for (int32_t i = 0; i < table.GetPairCount(s); ++i) {
            const cAnimStateTransitionTable::tPair& pair = *table.GetPair(s, i);
            pairs.push_back({s, pair.mTarget});
            map.emplace(Key(s, pair.mTarget), pair.mNext);
        }
    }
    if (pairs.empty()) {
        state.SkipWithError("the generated graph gave no routes");
        return;
    }
    std::mt19937 random(106);
    std::uniform_int_distribution<size_t> pick(0, pairs.size() - 1);
    std::vector<tQuery> queries(QUERIES);
    for (tQuery& query : queries) query = pairs[pick(random)];

    double tableSeconds = 0.0;
    double mapSeconds = 0.0;
    for (auto _ : state) {
        int64_t sum = 0;
        auto begin = std::chrono::steady_clock::now();
        for (const tQuery& query : queries) sum += manager.GetNextState(query.mState, query.mTarget).mState;
        tableSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(sum);
        begin = std::chrono::steady_clock::now();
        for (const tQuery& query : queries) sum += map.find(Key(query.mState, query.mTarget))->second;
        mapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(sum);
    }
    const double runs = static_cast<double>(state.iterations()) * QUERIES;
    state.counters["table_ns"] = tableSeconds * 1e9 / runs;
    state.counters["map_ns"] = mapSeconds * 1e9 / runs;
    state.counters["ratio"] = mapSeconds > 0.0 ? tableSeconds / mapSeconds : 0.0;
    state.counters["pairs"] = static_cast<double>(pairs.size());
}

BENCHMARK(BM_BuildTransitionTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNextState)->Unit(benchmark::kMillisecond);

}  // namespace
