// A back-end movie's frame through the player on the null device: one raw 640 x 360 frame decoded into
// the locked Y, Cr and Cb plane textures and presented to a render target's three stages (the two
// movie hooks' work each frame), side by side in the same run with copying the same planes with memcpy.
// "ratio" is the player's time over the copy's; the target is at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/movielib/common/binkmovieplayer.h"
#include "library/renderlib/common/renderobject.h"
#include "platform/graphics/graphics.h"
#include "tools/moviewrite/moviewrite.h"

namespace {

constexpr uint32_t WIDTH = 640, HEIGHT = 360;
constexpr int32_t ROUNDS = 200;
constexpr int32_t TARGET = 51;

void PresentAgainstCopy(benchmark::State& state) {
    movie::tRawHeader header;
    header.mWidth = WIDTH;
    header.mHeight = HEIGHT;
    header.mFrameRate = 30;
    header.mFrameCount = 2;
    header.mTrackCount = 1;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_moviepresent.bik").string();
    if (!moviewrite::WriteRawMovie(path, header)) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    const std::vector<uint8_t> bytes = moviewrite::RawMovie(header);
    cSubmitRender::Instance().Clear();
    if (!CreateRenderObject()) {
        state.SkipWithError("no render object");
        return;
    }
    auto* device = static_cast<graphics::cNullDevice*>(cSubmitRender::Instance().GetDevice());
    cBinkMoviePlayer* player = cBinkMoviePlayer::Create(0, 0);
    if (player == nullptr ||
        !player->Open(path.c_str(), false, tMoviePoint{-1.0f, -1.0f}, tMoviePoint{1.0f, 1.0f}, true, 0.0f, true, 5)) {
        state.SkipWithError("the movie did not open");
        delete player;
        DestroyRenderObject();
        return;
    }
    // The copy's planes: one set's Y, Cr and Cb, as the decode writes them.
    std::vector<uint8_t> planes[3];
    const size_t halfPlane = static_cast<size_t>(WIDTH / 2) * (HEIGHT / 2);
    planes[0].resize(static_cast<size_t>(WIDTH) * HEIGHT);
    planes[1].resize(halfPlane);
    planes[2].resize(halfPlane);
    const uint8_t* source = bytes.data() + movie::RAW_HEADER_SIZE;
    double present = 0.0, copy = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            // Hook 1 decodes (time 0: paced by the movie's own clock), hook 2 hands the set over.
            player->UpdateAt(0.0f);
            player->PresentTo(TARGET, 0.0f);
        }
        present += Seconds(start);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            const uint8_t* from = source;
            for (std::vector<uint8_t>& plane : planes) {
                std::memcpy(plane.data(), from, plane.size());
                from += plane.size();
            }
            benchmark::DoNotOptimize(planes[round % 3].data());
            benchmark::ClobberMemory();
        }
        copy += Seconds(middle);
        state.PauseTiming();
        device->TakeCalls();
        state.ResumeTiming();
    }
    player->DetachFrom(TARGET);
    delete player;
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    std::filesystem::remove(path);
    state.counters["ratio"] = copy > 0.0 ? present / copy : 0.0;
    state.counters["present_us"] = present * 1e6 / (static_cast<double>(state.iterations()) * ROUNDS);
    state.counters["copy_us"] = copy * 1e6 / (static_cast<double>(state.iterations()) * ROUNDS);
}
BENCHMARK(PresentAgainstCopy)->Unit(benchmark::kMillisecond);

}  // namespace
