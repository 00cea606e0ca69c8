// The fixed animation-state sets: 10,000,000 membership queries over all of them as the constexpr
// bitsets the status info tests, side by side in the same run with the same sets as
// std::unordered_set<int32_t>. Both report ns per query, and "ratio" is the hash sets' time over the
// bitsets'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"

namespace {

constexpr int32_t QUERIES = 10000000;
constexpr int32_t NUM_SETS = static_cast<int32_t>(std::size(animstatesets::ALL_SETS));

void BM_StateSetBitsetsAgainstHashSets(benchmark::State& state) {
    std::vector<std::unordered_set<int32_t>> hashed(NUM_SETS);
    for (int32_t set = 0; set < NUM_SETS; ++set)
        for (int32_t id = 0; id < animstatesets::NUM_IDS; ++id)
            if (animstatesets::ALL_SETS[set]->Contains(id)) hashed[set].insert(id);
    // The same ids for both: every state id with no state among them, in a fixed random order.
    std::mt19937 random(109);
    std::uniform_int_distribution<int32_t> pick(0, animstatesets::NUM_IDS - 1);
    std::vector<int32_t> ids(QUERIES);
    for (int32_t& id : ids) id = pick(random);

    double bitsetSeconds = 0.0, hashSeconds = 0.0;
    int64_t bitsetHits = 0, hashHits = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < QUERIES; ++i) bitsetHits += animstatesets::ALL_SETS[i % NUM_SETS]->Contains(ids[i]);
        benchmark::DoNotOptimize(bitsetHits);
        bitsetSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < QUERIES; ++i) hashHits += hashed[i % NUM_SETS].count(ids[i]);
        benchmark::DoNotOptimize(hashHits);
        hashSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    if (bitsetHits != hashHits) state.SkipWithError("the two forms of the sets disagree");
    const double queries = static_cast<double>(state.iterations()) * QUERIES;
    state.counters["bitset_ns_per_query"] = bitsetSeconds * 1e9 / queries;
    state.counters["hashset_ns_per_query"] = hashSeconds * 1e9 / queries;
    state.counters["ratio"] = bitsetSeconds > 0.0 ? hashSeconds / bitsetSeconds : 0.0;
}

BENCHMARK(BM_StateSetBitsetsAgainstHashSets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
