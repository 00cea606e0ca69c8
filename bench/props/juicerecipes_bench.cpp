// The blender's recipe lookup: 10,000 random unordered pairs in a full 1830-record table, by the
// first-match scan the stations use and by a hash map built from the same table, side by side in
// each iteration. Reports lookups per second of each and the ratio of scan time to map time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "source/common/ai/environmentmanager/combostation.h"

namespace {

constexpr int32_t LOOKUPS = 10000;
constexpr int32_t INGREDIENTS = 61;  // 61 x 60 / 2 = 1830 unordered pairs

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return uint64_t(a) << 32 | b;
}

void BM_JuiceLookup(benchmark::State& state) {
    auto table = std::make_unique<tComboRecipeTable<JUICE_RECIPE_COUNT>>();
    std::vector<uint32_t> names;
    for (int32_t i = 0; i < INGREDIENTS; ++i) names.push_back(HashName(("Food" + std::to_string(i)).c_str()));
    for (int32_t i = 0; i < INGREDIENTS && table->mCount < JUICE_RECIPE_COUNT; ++i)
        for (int32_t j = i + 1; j < INGREDIENTS && table->mCount < JUICE_RECIPE_COUNT; ++j) {
            const uint32_t result = HashName(("Juice" + std::to_string(table->mCount)).c_str());
            table->mRecipes[table->mCount++] = {result, names[i], names[j], {}, {}};
        }
    // The map keeps the first record of a pair, as the scan finds it.
    std::unordered_map<uint64_t, uint32_t> map;
    for (int32_t i = 0; i < table->mCount; ++i) {
        const tComboRecipe& recipe = table->mRecipes[i];
        map.emplace(PairKey(recipe.mIngredientA, recipe.mIngredientB), recipe.mResult);
    }
    std::mt19937 random(20070101);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (int32_t i = 0; i < LOOKUPS; ++i)
        pairs.emplace_back(names[random() % INGREDIENTS], names[random() % INGREDIENTS]);

    using tClock = std::chrono::steady_clock;
    double scanSeconds = 0.0, mapSeconds = 0.0;
    int64_t mismatches = 0;
    std::vector<uint32_t> scanned(LOOKUPS);
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        for (int32_t i = 0; i < LOOKUPS; ++i)
            scanned[i] = FindRecipeResult(table->mRecipes, table->mCount, pairs[i].first, pairs[i].second);
        const tClock::time_point middle = tClock::now();
        for (int32_t i = 0; i < LOOKUPS; ++i) {
            const auto found = map.find(PairKey(pairs[i].first, pairs[i].second));
            const uint32_t result = found != map.end() ? found->second : gRandomizerJuiceHash;
            if (result != scanned[i]) ++mismatches;
        }
        const tClock::time_point end = tClock::now();
        benchmark::DoNotOptimize(scanned.data());
        scanSeconds += std::chrono::duration<double>(middle - start).count();
        mapSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double lookups = static_cast<double>(state.iterations()) * LOOKUPS;
    state.counters["scan_lookups_per_s"] = scanSeconds > 0 ? lookups / scanSeconds : 0.0;
    state.counters["map_lookups_per_s"] = mapSeconds > 0 ? lookups / mapSeconds : 0.0;
    state.counters["ratio_scan_to_map"] = mapSeconds > 0 ? scanSeconds / mapSeconds : 0.0;
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_JuiceLookup)->Unit(benchmark::kMillisecond);

}  // namespace
