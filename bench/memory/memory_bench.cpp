// Allocation speed of the game heap against the standard heap, side by side on the same request
// streams: the game's typical mix of sizes from 16 bytes to 64 KiB with a random free order and a
// MEM_PERM/MEM_TEMP mix, the small-block sizes, both on the heap itself and through the heap's
// small-block manager, and a larger block taken past a low end full of small holes. The ratios to the standard heap are
// printed at the end, of the median times when the benchmarks are repeated. Targets: the typical mix and the small
// sizes on the heap at most 1.5 times the standard heap's time, the small-block manager at most 1.1 times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/timesreporter.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/smlblkmanager.h"

namespace {

constexpr size_t HEAP_SIZE = 256u << 20;
constexpr int LIVE_BLOCKS = 2000;  // blocks held at any time
constexpr int STREAM_LENGTH = 1 << 16;

struct tRequest {
    uint32_t mSize;
    uint32_t mMode;
    uint32_t mVictim;  // which live block is freed to make room
};

// A fixed pseudo-random stream, so both allocators see exactly the same requests.
std::vector<tRequest> MakeStream(uint32_t smallest, uint32_t largest, uint32_t seed) {
    std::vector<tRequest> stream(STREAM_LENGTH);
    uint64_t state = seed;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    double low = std::log2(static_cast<double>(smallest));
    double high = std::log2(static_cast<double>(largest));
    for (tRequest& request : stream) {
        // Sizes spread evenly over the powers of two, as the game's small objects outnumber its buffers.
        double exponent = low + (high - low) * (next() / 2147483648.0);
        request.mSize = static_cast<uint32_t>(std::exp2(exponent));
        request.mMode = (next() & 1) ? MEM_PERM : MEM_TEMP;
        request.mVictim = next() % LIVE_BLOCKS;
    }
    return stream;
}

class cGameHeap {
public:
    cGameHeap() {
        mBuffer = std::aligned_alloc(64, HEAP_SIZE);
        mIndex = cMemSystem::RegisterHeap(mBuffer, HEAP_SIZE, "Benchmark heap", 0);
    }
    ~cGameHeap() {
        cMemSystem::UnregisterHeap(mIndex);
        std::free(mBuffer);
    }
    void* Allocate(const tRequest& request) {
        return cMemSystem::Allocate(request.mSize, request.mMode, mIndex, MAP_MISC, nullptr, nullptr, 0, 16);
    }
    void Free(void* block) { cMemSystem::Free(block); }
    int32_t Index() const { return mIndex; }

private:
    void* mBuffer;
    int32_t mIndex;
};

// The same heap with its small-block manager in front. Nothing in the game sets one up, so its classes
// are laid out here: sixteen-byte steps for the smallest requests, wider ones above, each class able to
// hold every live block of the stream, in slots taken from the heap itself.
class cSmallBlockHeap : public cGameHeap {
public:
    cSmallBlockHeap() {
        static constexpr int32_t LARGEST[] = {16, 32, 48, 64, 80, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512};
        tSmlBlkClassSetup classes[cSmlBlkManager::MAX_CLASSES];
        size_t bytes = 0;
        int32_t count = 0;
        for (int32_t largest : LARGEST) {
            classes[count++] = {largest, largest, LIVE_BLOCKS};
            bytes += static_cast<size_t>(largest) * LIVE_BLOCKS;
        }
        mSlots = cMemSystem::Allocate(bytes, MEM_PERM | MEM_NO_SMALL_BLOCK, Index(), MAP_SYSTEM, nullptr, nullptr, 0,
                                      cSmlBlkManager::SLOT_ALIGNMENT);
        mManager = cMemSystem::GetSmallBlockManager(Index());
        if (!mSlots || !mManager->Setup(classes, count, mSlots, bytes)) std::abort();
    }
    ~cSmallBlockHeap() {
        mManager->Shutdown();
        cMemSystem::Free(mSlots);
    }

private:
    void* mSlots = nullptr;
    cSmlBlkManager* mManager = nullptr;
};

class cStandardHeap {
public:
    void* Allocate(const tRequest& request) { return std::malloc(request.mSize); }
    void Free(void* block) { std::free(block); }
};

// Steady state: each step frees one random live block and allocates one new block in its place.
template <typename tHeapType>
void RunMix(benchmark::State& state, uint32_t smallest, uint32_t largest) {
    tHeapType heap;
    std::vector<tRequest> stream = MakeStream(smallest, largest, 20070101);
    std::vector<void*> live(LIVE_BLOCKS, nullptr);
    for (int i = 0; i < LIVE_BLOCKS; ++i) live[i] = heap.Allocate(stream[i]);
    size_t position = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        const tRequest& request = stream[position];
        position = (position + 1) & (STREAM_LENGTH - 1);
        void*& slot = live[request.mVictim];
        heap.Free(slot);
        slot = heap.Allocate(request);
        if (!slot) ++failures;
        benchmark::DoNotOptimize(slot);
    }
    for (void* block : live) heap.Free(block);
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
}

// A heap whose low end is riddled with small holes, as after a level's many small objects went, and
// one hole of a larger object past them: each step takes and gives back a block that only the larger
// hole can hold, so a search that looks at the small holes one by one pays for all of them.
template <typename tHeapType>
void RunPastSmallHoles(benchmark::State& state) {
    constexpr int HOLES = 4000;
    tHeapType heap;
    std::vector<void*> blocks(2 * HOLES);
    const tRequest small{64, MEM_PERM, 0};
    for (void*& block : blocks) block = heap.Allocate(small);
    void* larger = heap.Allocate(tRequest{700, MEM_PERM, 0});
    void* separator = heap.Allocate(small);
    for (int i = 0; i < 2 * HOLES; i += 2) heap.Free(blocks[i]);
    heap.Free(larger);
    const tRequest request{600, MEM_PERM, 0};
    int64_t failures = 0;
    for (auto _ : state) {
        void* block = heap.Allocate(request);
        if (!block) ++failures;
        benchmark::DoNotOptimize(block);
        heap.Free(block);
    }
    for (int i = 1; i < 2 * HOLES; i += 2) heap.Free(blocks[i]);
    heap.Free(separator);
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
}

void BM_TypicalMix_GameHeap(benchmark::State& state) { RunMix<cGameHeap>(state, 16, 64 * 1024); }
void BM_TypicalMix_StandardHeap(benchmark::State& state) { RunMix<cStandardHeap>(state, 16, 64 * 1024); }
void BM_SmallBlocks_GameHeap(benchmark::State& state) { RunMix<cGameHeap>(state, 16, 512); }
void BM_SmallBlocks_StandardHeap(benchmark::State& state) { RunMix<cStandardHeap>(state, 16, 512); }
void BM_SmallBlocks_SmallBlockManager(benchmark::State& state) { RunMix<cSmallBlockHeap>(state, 16, 512); }
void BM_PastSmallHoles_GameHeap(benchmark::State& state) { RunPastSmallHoles<cGameHeap>(state); }
void BM_PastSmallHoles_StandardHeap(benchmark::State& state) { RunPastSmallHoles<cStandardHeap>(state); }

BENCHMARK(BM_TypicalMix_GameHeap);
BENCHMARK(BM_TypicalMix_StandardHeap);
BENCHMARK(BM_SmallBlocks_GameHeap);
BENCHMARK(BM_SmallBlocks_StandardHeap);
BENCHMARK(BM_SmallBlocks_SmallBlockManager);
BENCHMARK(BM_PastSmallHoles_GameHeap);
BENCHMARK(BM_PastSmallHoles_StandardHeap);

// The game/standard ratio of each workload's time per step, of the medians over the repetitions.
void PrintRatios(const cTimesReporter& reporter) {
    struct {
        const char* mWorkload;
        const char* mGame;
        const char* mWhat;
    } pairs[] = {{"BM_TypicalMix", "_GameHeap", "game heap"},
                 {"BM_SmallBlocks", "_GameHeap", "game heap"},
                 {"BM_SmallBlocks", "_SmallBlockManager", "small-block manager"},
                 {"BM_PastSmallHoles", "_GameHeap", "game heap"}};
    for (const auto& pair : pairs) {
        const double game = reporter.GetTime(std::string(pair.mWorkload) + pair.mGame);
        const double standard = reporter.GetTime(std::string(pair.mWorkload) + "_StandardHeap");
        if (game <= 0 || standard <= 0) continue;
        const size_t repetitions = reporter.GetRepetitions(std::string(pair.mWorkload) + pair.mGame);
        std::printf("%s: %s %.1f ns, standard heap %.1f ns per step, ratio %.2f", pair.mWorkload, pair.mWhat, game,
                    standard, game / standard);
        if (repetitions > 1) std::printf(" (medians of %zu repetitions)", repetitions);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksThenSummary(argc, argv, PrintRatios); }
