// The video layer's decode of one raw 640 x 360 frame into its Y, Cr and Cb planes, side by side in
// the same run with copying the same planes with memcpy ("ratio" is the decode's time over the copy's;
// the target is at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/movie/movie.h"
#include "tools/moviewrite/moviewrite.h"

namespace {

// Both sides of the comparison use this one frame size. The planes take their own sizes from what
// the movie reports, so changing it here is enough.
constexpr uint32_t WIDTH = 640, HEIGHT = 360;
constexpr int32_t ROUNDS = 200;

void DecodeAgainstCopy(benchmark::State& state) {
    movie::tRawHeader header;
    header.mWidth = WIDTH;
    header.mHeight = HEIGHT;
    header.mFrameRate = 30;
    header.mFrameCount = 2;
    header.mTrackCount = 1;
    const std::vector<uint8_t> bytes = moviewrite::RawMovie(header);
    movie::cMovie* opened = movie::OpenFromMemory(bytes.data(), bytes.size(), movie::OPEN_FROM_MEMORY);
    if (opened == nullptr) {
        state.SkipWithError("the movie did not open");
        return;
    }
    movie::tFrameBuffers buffers;
    movie::GetFrameBuffers(opened, &buffers);
    std::vector<uint8_t> planes[movie::MAX_BUFFER_SETS][3];
    for (int32_t set = 0; set < buffers.mSetCount; ++set)
        for (int32_t plane = 0; plane < 3; ++plane) {
            movie::tPlaneBuffer& buffer = buffers.mPlanes[set][plane];
            // The bench owns the plane memory and hands the movie bare pointers into it. These
            // vectors must not be resized after registration and have to outlive the last DoFrame.
            planes[set][plane].resize(static_cast<size_t>(buffer.mWidth) * buffer.mHeight);
            buffer.mLocked = planes[set][plane].data();
            // Pitch equal to width means rows lie back to back, so a plane is exactly width times
            // height bytes and one memcpy covers it.
            buffer.mPitch = buffer.mWidth;
        }
    movie::RegisterFrameBuffers(opened, &buffers);
    const uint8_t* source = bytes.data() + movie::RAW_HEADER_SIZE;
    double decode = 0.0, copy = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) movie::DoFrame(opened);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            const uint8_t* from = source;
            // Successive rounds write to successive buffer sets, wrapping around after
            // MAX_BUFFER_SETS.
            std::vector<uint8_t>* set = planes[round % movie::MAX_BUFFER_SETS];
            for (int32_t plane = 0; plane < 3; ++plane) {
                std::memcpy(set[plane].data(), from, set[plane].size());
                // The source is read as three planes packed one after another, in the same order
                // as the set's planes. Every round starts again right behind the file header.
                from += set[plane].size();
            }
        }
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(planes[0][0].data());
        benchmark::ClobberMemory();
        decode += std::chrono::duration<double>(middle - start).count();
        copy += std::chrono::duration<double>(end - middle).count();
    }
    movie::Close(opened);
    state.counters["ratio"] = copy > 0.0 ? decode / copy : 0.0;
    // Seconds become microseconds per frame: 0.2 s over 10 iterations of 200 rounds is 100.
    state.counters["decode_us"] = decode * 1e6 / (static_cast<double>(state.iterations()) * ROUNDS);
}
BENCHMARK(DecodeAgainstCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
