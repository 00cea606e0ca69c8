// The audio manager's bank requests: 100 requests of one frame, 25 different ones each asked four times
// (so 75 merge), queued with RequestAsset, beside a std::unordered_map keyed by the same four values (name
// hash, response handler, bank, operation) doing the same merge and building the same record: the name
// copied in, priority and delay, the interlocked reference (target: at most the map's time). The
// queue is sent between rounds, outside the timing; no engine runs, so sending only empties it.
// Counters: ns per request of both sides and the ratio manager / map (below 1: the manager is cheaper).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"

namespace {

using tClock = std::chrono::steady_clock;

struct tRequestKey {
    uint32_t mHash;
    int32_t mHandler;
    int32_t mBank;
    int32_t mOperation;
    bool operator==(const tRequestKey& other) const {
        return mHash == other.mHash && mHandler == other.mHandler && mBank == other.mBank &&
               mOperation == other.mOperation;
    }
};

struct tRequestKeyHash {
    size_t operator()(const tRequestKey& key) const {
        size_t value = key.mHash;
        value = value * 31u + static_cast<uint32_t>(key.mHandler);
        value = value * 31u + static_cast<uint32_t>(key.mBank);
        return value * 31u + static_cast<uint32_t>(key.mOperation);
    }
};

// What the manager's record holds beyond its key: the name the engine is sent, priority, delay and an
// interlocked reference count (both sides keep the reference the same way).
struct tMapRecord {
    std::atomic<int32_t> mRefs{0};
    int32_t mPriority = 0;
    float mDelay = 0.0f;
    char mName[64] = {};
};

struct tAsk {
    std::string mName;
    int32_t mBank;
    int32_t mPriority;
    int32_t mOperation;
    float mDelay;
    int32_t mHandler;
};

}  // namespace

void BM_RequestAssetBesideAnUnorderedMap(benchmark::State& state) {
    constexpr int32_t DISTINCT = 25;
    constexpr int32_t ASKS_EACH = 4;
    std::vector<tAsk> asks;
    for (int32_t round = 0; round < ASKS_EACH; ++round)
        for (int32_t i = 0; i < DISTINCT; ++i)
            asks.push_back({"bank" + std::to_string(i) + ".big", i % 3 == 0 ? 5 : 3, round, i % 4 == 0 ? 1 : 0,
                            0.5f * static_cast<float>(round), i % 5 == 0 ? 77 : 0});
    cAudioManager& manager = cAudioManager::Instance();
    manager.ProcessAssetRequests();
    std::unordered_map<tRequestKey, tMapRecord, tRequestKeyHash> map;
    map.reserve(128);
    double queued = 0.0, mapped = 0.0;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        for (const tAsk& ask : asks)
            benchmark::DoNotOptimize(
                manager.RequestAsset(ask.mName.c_str(), ask.mBank, ask.mPriority, ask.mOperation, ask.mDelay, ask.mHandler));
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        for (const tAsk& ask : asks) {
            tMapRecord& record = map[{HashName(ask.mName.c_str()), ask.mHandler, ask.mBank, ask.mOperation}];
            if (record.mRefs.load(std::memory_order_relaxed) == 0) {
                const size_t length = strnlen(ask.mName.c_str(), sizeof(record.mName) - 1);
                memcpy(record.mName, ask.mName.c_str(), length);
                memset(record.mName + length, 0, sizeof(record.mName) - length);
                record.mPriority = ask.mPriority;
                record.mDelay = ask.mDelay;
                record.mRefs.store(1, std::memory_order_relaxed);
                continue;
            }
            if (ask.mPriority > record.mPriority) record.mPriority = ask.mPriority;
            if (ask.mDelay > record.mDelay) record.mDelay = ask.mDelay;
            record.mRefs.fetch_add(1);
        }
        benchmark::DoNotOptimize(map.size());
        const double b = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        if (manager.GetQueuedAssetRequests() != DISTINCT || static_cast<int32_t>(map.size()) != DISTINCT) {
            state.SkipWithError("the requests did not merge");
            break;
        }
        manager.ProcessAssetRequests();
        map.clear();
        queued += a;
        mapped += b;
        state.SetIterationTime(a * 1e-9);
    }
    const double requests = static_cast<double>(state.iterations()) * static_cast<double>(asks.size());
    state.counters["manager_ns_per_request"] = requests > 0.0 ? queued / requests : 0.0;
    state.counters["map_ns_per_request"] = requests > 0.0 ? mapped / requests : 0.0;
    state.counters["ratio"] = mapped > 0.0 ? queued / mapped : 0.0;
}
BENCHMARK(BM_RequestAssetBesideAnUnorderedMap)->UseManualTime()->Unit(benchmark::kMicrosecond);
