// The game object factory's size classes against new and delete of the same sizes through the game's
// allocator: 10,000 live objects over the eleven classes, their sizes drawn from the classes the
// factory serves, taken and then released in a shuffled order, the two ways side by side in each
// iteration. Reports nanoseconds per create-and-release pair and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/props/releaseorder.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"

namespace {

constexpr size_t HEAP_SIZE = 64u << 20;
// Live objects per size class: 10,000 in all, no class past its slot count.
constexpr int32_t PER_CLASS[cGameObjectFactory::NUM_POOLS] = {800, 3000, 3000, 1500, 500, 600, 400, 20, 40, 137, 3};

// The sizes of the reported classes that fall into each class, cycled through; the class's own
// largest size where no reported class falls into it.
std::vector<int32_t> DrawSizes(const cGameObjectFactory& factory) {
    std::vector<int32_t> sizes;
    int32_t smallest = 1;
    for (int32_t pool = 0; pool < cGameObjectFactory::NUM_POOLS; ++pool) {
        const int32_t largest = factory.GetPool(pool).mStride - cGameObjectFactory::SLOT_OVERHEAD;
        std::vector<int32_t> candidates;
        for (int32_t i = 0; i < cGameObjectFactory::NUM_REPORTED_CLASSES; ++i) {
            const int32_t size = cGameObjectFactory::GetReportedClassSize(i);
            if (size >= smallest && size <= largest) candidates.push_back(size);
        }
        if (candidates.empty()) candidates.push_back(largest);
        for (int32_t k = 0; k < PER_CLASS[pool]; ++k) sizes.push_back(candidates[k % candidates.size()]);
        smallest = largest + 1;
    }
    return sizes;
}

void BM_GameObjectFactoryCreateAndRelease(benchmark::State& state) {
    void* buffer = std::aligned_alloc(64, HEAP_SIZE);
    const int32_t heap = cMemSystem::RegisterHeap(buffer, HEAP_SIZE, "Bench", 0);
    {
        cGameObjectFactory factory;
        const std::vector<int32_t> sizes = DrawSizes(factory);
        const std::vector<int32_t> order = ShuffledOrder(sizes.size(), 20070101);
        std::vector<void*> live(sizes.size(), nullptr);
        double factorySeconds = 0.0;
        double heapSeconds = 0.0;
        int64_t failures = 0;
        using tClock = std::chrono::steady_clock;
        for (auto _ : state) {
            const tClock::time_point start = tClock::now();
            for (size_t i = 0; i < sizes.size(); ++i) {
                live[i] = factory.Allocate(sizes[i]);
                if (live[i] == nullptr) ++failures;
            }
            for (int32_t index : order)
                if (live[index] != nullptr) factory.ReleaseMemory(live[index]);
            const tClock::time_point middle = tClock::now();
            for (size_t i = 0; i < sizes.size(); ++i) {
                live[i] = operator new(static_cast<size_t>(sizes[i]), MAP_AI, heap, MEM_PERM, 16);
                if (live[i] == nullptr) ++failures;
            }
            for (int32_t index : order) operator delete(live[index]);
            const tClock::time_point end = tClock::now();
            benchmark::DoNotOptimize(live.data());
            factorySeconds += std::chrono::duration<double>(middle - start).count();
            heapSeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double pairs = static_cast<double>(state.iterations()) * static_cast<double>(sizes.size());
        state.counters["factory_ns_per_pair"] = factorySeconds * 1e9 / pairs;
        state.counters["new_delete_ns_per_pair"] = heapSeconds * 1e9 / pairs;
        state.counters["ratio_factory_to_new"] = heapSeconds > 0 ? factorySeconds / heapSeconds : 0.0;
        state.counters["failures"] = static_cast<double>(failures);
    }
    cMemSystem::UnregisterHeap(heap);
    std::free(buffer);
}
BENCHMARK(BM_GameObjectFactoryCreateAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace
