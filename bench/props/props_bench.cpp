// Model instances of props from the level's fixed-count pool against new and delete of the same class
// through the game's allocator: 3000 cTransModel objects taken, then released in a random order, the
// two ways side by side in each iteration. Reports nanoseconds per take-and-release pair and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/props/releaseorder.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetmanagers.h"

namespace {

constexpr size_t HEAP_SIZE = 64u << 20;
constexpr int32_t COUNT = cLevel::TRANS_MODEL_COUNT;

void BM_TransModelTakeAndRelease(benchmark::State& state) {
    void* buffer = std::aligned_alloc(64, HEAP_SIZE);
    const int32_t heap = cMemSystem::RegisterHeap(buffer, HEAP_SIZE, "Level", 0);
    {
        cLevel level;
        level.InitModelPools(heap);
        const cModel model(4, 16);
        const std::vector<int32_t> order = ShuffledOrder(COUNT, 20070101);
        std::vector<cTransModel*> live(COUNT, nullptr);
        double poolSeconds = 0.0;
        double heapSeconds = 0.0;
        int64_t failures = 0;
        using tClock = std::chrono::steady_clock;
        for (auto _ : state) {
            tClock::time_point start = tClock::now();
            for (int32_t i = 0; i < COUNT; ++i) live[i] = TakeTransModel(level, model);
            for (int32_t index : order) level.ReleaseModel(live[index]);
            tClock::time_point middle = tClock::now();
            for (int32_t i = 0; i < COUNT; ++i) {
                live[i] = new (MAP_RENDER_DYNAMIC_PROP, heap, MEM_PERM, 16) cTransModel(&model, true, true);
                if (live[i] == nullptr) ++failures;
            }
            for (int32_t index : order) delete live[index];
            tClock::time_point end = tClock::now();
            benchmark::DoNotOptimize(live.data());
            poolSeconds += std::chrono::duration<double>(middle - start).count();
            heapSeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double pairs = static_cast<double>(state.iterations()) * COUNT;
        state.counters["pool_ns_per_pair"] = poolSeconds * 1e9 / pairs;
        state.counters["new_delete_ns_per_pair"] = heapSeconds * 1e9 / pairs;
        state.counters["ratio_pool_to_new"] = heapSeconds > 0 ? poolSeconds / heapSeconds : 0.0;
        state.counters["failures"] = static_cast<double>(failures);
    }
    cMemSystem::UnregisterHeap(heap);
    std::free(buffer);
}
BENCHMARK(BM_TransModelTakeAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace

// The benches run without the game's data files: an assertion about a missing file is reported and
// the run goes on, as it does in the delivered program.
int main(int argc, char** argv) {
    gAssertNoBreak = 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
