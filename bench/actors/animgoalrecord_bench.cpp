// The co-op animation goal record's cost: for fourteen actors (four players, ten NPCs), 100,000 times,
// the record built from the actor, compared with the last one (HasChanged) and written field by field
// in its little-endian wire form. Side by side in the same run, the same fourteen 316-byte blocks
// copied with memcpy and compared with memcmp. Both report ns per actor record, and "ratio" is the
// record's time over the plain copy's: the cost of building and writing the record field by field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

constexpr int32_t PLAYERS = 4;
constexpr int32_t NPCS = 10;
constexpr int32_t ROUNDS = 100000;

void BM_AnimGoalRecordAgainstMemcpy(benchmark::State& state) {
    gFinal = 1;
    std::vector<std::unique_ptr<cHumanActor>> actors;
    for (int32_t i = 0; i < PLAYERS; ++i) actors.push_back(std::make_unique<cPlayerActor>(nullptr, 0, i));
    for (int32_t i = 0; i < NPCS; ++i)
        actors.push_back(std::make_unique<cNPCActor>(nullptr, 0, nullptr, nullptr, nullptr, 0));
    const size_t count = actors.size();
    for (size_t i = 0; i < count; ++i) actors[i]->SetPosition(COORD3(static_cast<float>(i), 0.0f, 1.0f));
    std::vector<tAnimGoalRecord> last(count);
    std::vector<uint8_t> wire(count * tAnimGoalRecord::WIRE_SIZE);
    std::vector<uint8_t> plainFrom(count * tAnimGoalRecord::WIRE_SIZE, 0x5A), plainTo(plainFrom.size());

    double recordSeconds = 0.0, plainSeconds = 0.0;
    int64_t changed = 0, differ = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            for (size_t i = 0; i < count; ++i) {
                tAnimGoalRecord record;
                actors[i]->BuildAnimGoalRecord(record);
                changed += record.HasChanged(last[i]);
                uint8_t(&out)[tAnimGoalRecord::WIRE_SIZE] =
                    *reinterpret_cast<uint8_t(*)[tAnimGoalRecord::WIRE_SIZE]>(&wire[i * tAnimGoalRecord::WIRE_SIZE]);
                record.Write(out);
                last[i] = record;
            }
            benchmark::DoNotOptimize(wire.data());
        }
        recordSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            for (size_t i = 0; i < count; ++i) {
                const size_t at = i * tAnimGoalRecord::WIRE_SIZE;
                differ += std::memcmp(&plainFrom[at], &plainTo[at], tAnimGoalRecord::WIRE_SIZE) != 0;
                std::memcpy(&plainTo[at], &plainFrom[at], tAnimGoalRecord::WIRE_SIZE);
            }
            benchmark::DoNotOptimize(plainTo.data());
            plainFrom[round % plainFrom.size()] ^= 1;
        }
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    benchmark::DoNotOptimize(changed);
    benchmark::DoNotOptimize(differ);
    const double records = static_cast<double>(state.iterations()) * ROUNDS * static_cast<double>(count);
    state.counters["record_ns_per_actor"] = recordSeconds * 1e9 / records;
    state.counters["memcpy_ns_per_actor"] = plainSeconds * 1e9 / records;
    state.counters["ratio"] = plainSeconds > 0.0 ? recordSeconds / plainSeconds : 0.0;
}

BENCHMARK(BM_AnimGoalRecordAgainstMemcpy)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
