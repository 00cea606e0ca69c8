// Throughput of the name hashes beside a plain byte sum over the same buffer, and cHashList lookups
// of 100,000 keys beside std::unordered_map, in the same run. Target: finds at most twice the map's
// time, the bulk load no slower than appending and one sort.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashlist.h"

namespace {

constexpr int32_t KEY_COUNT = 100000;

// One static buffer serves all the hash benchmarks and is refilled only when another size is asked
// for. A returned reference therefore shows new contents after a call with a different size. The
// fixed seed makes the bytes identical for every benchmark of the same size.
const std::vector<char>& Text(size_t size) {
    static std::vector<char> text;
    if (text.size() != size) {
        std::mt19937 random(11);
        text.resize(size);
        // The remainder runs from 0 to 57, giving codes 65 to 122, that is 'A' to 'z'.
        for (char& c : text) c = static_cast<char>('A' + random() % 58);  // letters and a few signs, no NUL
    }
    return text;
}

void BM_ByteSum(benchmark::State& state) {
    const std::vector<char>& text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        uint32_t sum = 0;
        // The sum cannot overflow at the sizes used: 65,536 bytes of at most 122 come to under 8
        // million.
        for (char c : text) sum += static_cast<uint8_t>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashName(benchmark::State& state) {
    const std::vector<char>& text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HashName(text.data(), static_cast<int32_t>(text.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashNameNoCase(benchmark::State& state) {
    const std::vector<char>& text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HashNameNoCase(text.data(), static_cast<int32_t>(text.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashDataCrc(benchmark::State& state) {
    const std::vector<char>& text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HashDataCrc(text.data(), text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// With 32 bytes the cost of the call itself weighs heavily; with 64 KiB the cost per byte
// dominates.
BENCHMARK(BM_ByteSum)->Arg(32)->Arg(64 * 1024);
BENCHMARK(BM_HashName)->Arg(32)->Arg(64 * 1024);
BENCHMARK(BM_HashNameNoCase)->Arg(32)->Arg(64 * 1024);
BENCHMARK(BM_HashDataCrc)->Arg(32)->Arg(64 * 1024);

// The fixed seed gives the lookup and build benchmarks the same keys in the same order. A draw
// above the int32_t range becomes a negative key, and nothing here removes duplicates.
std::vector<int32_t> Keys() {
    std::mt19937 random(5);
    std::vector<int32_t> keys(KEY_COUNT);
    for (int32_t& key : keys) key = static_cast<int32_t>(random());
    return keys;
}

// Looks up every key once per iteration, in an order unrelated to the sorted one.
void BM_HashListFind(benchmark::State& state) {
    const std::vector<int32_t> keys = Keys();
    cHashList list(KEY_COUNT, MAP_MISC, "bench", 0, MEM_PERM);
    // The values are plain numbers dressed as pointers and are never dereferenced. Counting from 1
    // keeps them all different from null.
    for (int32_t i = 0; i < KEY_COUNT; ++i) list.Add(keys[i], reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    list.Find(keys[0]);  // the one sort after the bulk load
    for (auto _ : state) {
        intptr_t sum = 0;
        // The item is used without a null test because every key searched was added above. Summing
        // the values forces each lookup to reach its stored data.
        for (int32_t key : keys) sum += reinterpret_cast<intptr_t>(list.FindItem(key)->mValue);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * KEY_COUNT);
}

void BM_UnorderedMapFind(benchmark::State& state) {
    const std::vector<int32_t> keys = Keys();
    std::unordered_map<int32_t, void*> map;
    // Room for all the keys is set aside first, as the list gets its size up front, so no rehash
    // happens during the load.
    map.reserve(KEY_COUNT);
    for (int32_t i = 0; i < KEY_COUNT; ++i) map.emplace(keys[i], reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    for (auto _ : state) {
        intptr_t sum = 0;
        for (int32_t key : keys) sum += reinterpret_cast<intptr_t>(map.find(key)->second);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * KEY_COUNT);
}

// The bulk load itself: appending every key and the first search's sort.
void BM_HashListBuild(benchmark::State& state) {
    const std::vector<int32_t> keys = Keys();
    for (auto _ : state) {
        // The list is created and destroyed inside the timed loop, so its setup and teardown count
        // towards the build time. The map benchmark does the same.
        cHashList list(KEY_COUNT, MAP_MISC, "bench", 0, MEM_PERM);
        for (int32_t key : keys) list.Add(key, nullptr);
        // Without this search only the appends would be timed, since the sort waits for the first
        // lookup.
        benchmark::DoNotOptimize(list.Find(keys[0]));
    }
    // Counting keys rather than builds makes the rate comparable with the map's build.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * KEY_COUNT);
}

void BM_UnorderedMapBuild(benchmark::State& state) {
    const std::vector<int32_t> keys = Keys();
    for (auto _ : state) {
        std::unordered_map<int32_t, void*> map;
        map.reserve(KEY_COUNT);
        for (int32_t key : keys) map.emplace(key, nullptr);
        benchmark::DoNotOptimize(map.find(keys[0]));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * KEY_COUNT);
}

BENCHMARK(BM_HashListFind);
BENCHMARK(BM_UnorderedMapFind);
BENCHMARK(BM_HashListBuild);
BENCHMARK(BM_UnorderedMapBuild);

}  // namespace

BENCHMARK_MAIN();
