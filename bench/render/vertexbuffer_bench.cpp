// Creating, locking, filling and unlocking 6144 vertex buffers of mixed sizes on the null device,
// side by side in the same run with a memcpy of the same bytes into one block. Both report MB/s; the
// ratio (buffers' time over the copy's) is the price of the managers and their copies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr int32_t BUFFERS = 6144;
// Element counts and sizes as models, debug shapes and text use them.
constexpr int32_t COUNTS[] = {4, 64, 760, 2048, 96, 300};
constexpr int32_t SIZES[] = {16, 20, 32, 48, 24, 12};

void VertexBuffersAgainstMemcpy(benchmark::State& state) {
    int64_t total = 0;
    for (int32_t i = 0; i < BUFFERS; ++i) total += static_cast<int64_t>(COUNTS[i % 6]) * SIZES[(i / 6) % 6];
    std::vector<uint8_t> source(static_cast<size_t>(2048 * 48), 0x5A);
    std::vector<uint8_t> block(static_cast<size_t>(total));
    double bufferSeconds = 0.0;
    double copySeconds = 0.0;
    std::vector<int32_t> handles(BUFFERS);
    for (auto _ : state) {
        graphics::cNullDevice device;
        device.TakeCalls();
        cVertexBufferManager buffers(BUFFERS, &device);
        auto begin = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BUFFERS; ++i) {
            const int32_t count = COUNTS[i % 6];
            const int32_t size = SIZES[(i / 6) % 6];
            handles[i] = buffers.CreateVertexBuffer(count, size, "bench");
            if (void* data = buffers.Lock(handles[i], 0, 0, 2)) {
                std::memcpy(data, source.data(), static_cast<size_t>(count) * static_cast<size_t>(size));
                buffers.Unlock(handles[i]);
            }
        }
        bufferSeconds += Seconds(begin);
        state.PauseTiming();
        for (int32_t handle : handles) buffers.Release(handle);
        device.TakeCalls();
        state.ResumeTiming();

        begin = std::chrono::steady_clock::now();
        size_t offset = 0;
        for (int32_t i = 0; i < BUFFERS; ++i) {
            const size_t bytes = static_cast<size_t>(COUNTS[i % 6]) * static_cast<size_t>(SIZES[(i / 6) % 6]);
            std::memcpy(block.data() + offset, source.data(), bytes);
            offset += bytes;
        }
        benchmark::DoNotOptimize(block.data());
        copySeconds += Seconds(begin);
    }
    const double megabytes = static_cast<double>(total) * static_cast<double>(state.iterations()) / 1.0e6;
    if (bufferSeconds > 0.0) state.counters["buffers MB/s"] = megabytes / bufferSeconds;
    if (copySeconds > 0.0) {
        state.counters["memcpy MB/s"] = megabytes / copySeconds;
        state.counters["ratio"] = bufferSeconds / copySeconds;
    }
}

BENCHMARK(VertexBuffersAgainstMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
