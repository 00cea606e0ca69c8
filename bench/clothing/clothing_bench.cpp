// Part lookups in the clothing database: 1,000,000 lookups by full part name in a database of 500
// generated parts (2n + 61 entries, unsigned index, bounded probing), hashing the name each time as
// the game does. Side by side in the same run the same lookups in a std::unordered_map keyed by the
// names. Both report nanoseconds per lookup, and "ratio" is the database's time over the map's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/threadsmain.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/clothingmanager/clothingdatabase.h"
#include "tools/clothingdata/clothingdata.h"

namespace {

constexpr int32_t PARTS = 500;
constexpr int32_t LOOKUPS = 1000000;

void BM_DatabaseLookupsAgainstAnUnorderedMap(benchmark::State& state) {
    gFinal = 1;  // the reader logs every line it reads; the reading is not what is measured
    const std::string text = clothingdata::GeneratedDatabase(PARTS);
    cClothingDatabase database;
    if (!database.Parse(text.c_str(), static_cast<uint32_t>(text.size())) || database.GetCount() != PARTS) {
        state.SkipWithError("the generated database did not read whole");
        return;
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, tClothingDatabaseEntry> map;
    for (int32_t i = 0; i < PARTS; ++i) {
        names.push_back(clothingdata::GeneratedPartName(i));
        map.emplace(names.back(), *database.Find(names.back().c_str()));
    }
    double databaseSeconds = 0.0, mapSeconds = 0.0;
    uint32_t found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < LOOKUPS; ++i) {
            const tClothingDatabaseEntry* entry = database.Find(names[size_t(i) % PARTS].c_str());
            found += entry != nullptr ? entry->mModelSlot : 0u;
        }
        benchmark::DoNotOptimize(found);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < LOOKUPS; ++i) {
            auto entry = map.find(names[size_t(i) % PARTS]);
            found += entry != map.end() ? entry->second.mModelSlot : 0u;
        }
        benchmark::DoNotOptimize(found);
        const auto end = std::chrono::steady_clock::now();
        databaseSeconds += std::chrono::duration<double>(middle - start).count();
        mapSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double lookups = static_cast<double>(state.iterations()) * LOOKUPS;
    state.counters["database_ns_per_lookup"] = databaseSeconds * 1e9 / lookups;
    state.counters["map_ns_per_lookup"] = mapSeconds * 1e9 / lookups;
    state.counters["ratio"] = mapSeconds > 0.0 ? databaseSeconds / mapSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_DatabaseLookupsAgainstAnUnorderedMap)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithThreads(argc, argv); }
