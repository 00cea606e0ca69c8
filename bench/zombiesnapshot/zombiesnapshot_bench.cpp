// The cost of the zombie snapshots' named big-endian fields: 150 bodies written and read back through
// the packet buffer each frame, beside a plain copy of the same 24-byte records, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "source/common/ai/zombieinfo.h"

namespace {

// Sizes every array in the benchmark and both inner loops, so the two timed halves handle the same
// number of records.
constexpr int32_t SNAPSHOTS_PER_FRAME = 150;
constexpr int32_t FRAMES = 10000;

// Every field except the constant height depends on n, so the records differ from one another. The
// three parts of mPacked never overlap: n % 56 stays in bits 0 to 5, n % 3 in bits 10 and 11, and
// n, at most 149, in bits 19 to 26. For n = 149 they are 37, 2 and 149.
void FillSnapshots(tZombieDeadReckonSnapshot* snapshots) {
    for (int32_t n = 0; n < SNAPSHOTS_PER_FRAME; ++n) {
        tZombieDeadReckonSnapshot& snapshot = snapshots[n];
        snapshot.mAnimation = 0x1B13E121u + static_cast<uint32_t>(n);
        snapshot.mHeading = 0.01f * static_cast<float>(n);
        snapshot.mPosition = COORD3(static_cast<float>(n), 1.5f, -0.5f * static_cast<float>(n));
        snapshot.mPacked = static_cast<uint32_t>(n % 56) | (static_cast<uint32_t>(n % 3) << 10) |
                           (static_cast<uint32_t>(n) << 19);
    }
}

void ZombieSnapshotBodies(benchmark::State& state) {
    tZombieDeadReckonSnapshot sent[SNAPSHOTS_PER_FRAME];
    tZombieDeadReckonSnapshot received[SNAPSHOTS_PER_FRAME];
    tZombieDeadReckonSnapshot copied[SNAPSHOTS_PER_FRAME];
    uint8_t wire[SNAPSHOTS_PER_FRAME][tZombieDeadReckonSnapshot::MAX_WIRE_SIZE];
    uint8_t plain[SNAPSHOTS_PER_FRAME][sizeof(tZombieDeadReckonSnapshot)];
    FillSnapshots(sent);
    double packetSeconds = 0.0;
    double copySeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t n = 0; n < SNAPSHOTS_PER_FRAME; ++n) {
            // The length Write returns bounds the Read, so only the bytes just written are parsed,
            // not the whole row.
            const int32_t length = sent[n].Write(n, wire[n], sizeof(wire[n]));
            int32_t resource = 0;
            received[n].Read(wire[n], length, &resource);
        }
        // Nothing else uses the results, so this keeps the compiler from dropping the round trip.
        // It must stay before the clock is read, or the work could slip out of the packet half.
        benchmark::DoNotOptimize(received);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t n = 0; n < SNAPSHOTS_PER_FRAME; ++n) {
            // Copies out and back, to match the Write and Read pair.
            std::memcpy(plain[n], &sent[n], sizeof(plain[n]));
            std::memcpy(&copied[n], plain[n], sizeof(plain[n]));
        }
        benchmark::DoNotOptimize(copied);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        packetSeconds += std::chrono::duration<double>(middle - start).count();
        copySeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations());
    // Total seconds become microseconds a frame: 0.03 s over 10000 frames gives 3.
    state.counters["packet_us_per_frame"] = packetSeconds * 1e6 / frames;
    state.counters["copy_us_per_frame"] = copySeconds * 1e6 / frames;
    // How many times the plain copy's cost the named fields take.
    state.counters["ratio"] = copySeconds > 0.0 ? packetSeconds / copySeconds : 0.0;
}
BENCHMARK(ZombieSnapshotBodies)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
