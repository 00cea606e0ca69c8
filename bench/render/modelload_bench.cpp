// Loading the sample models from memory through the model loader 100 times over (validate, copy
// persistent.big, build materials, nodes, meshes and locators) on the null device, side by side with a
// memcpy of the same archive bytes. Both report MB/s and the ratio of the load's time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Repeats per benchmark iteration, for the loads and the copies alike. With five images an
// iteration makes 500 loads between two clock reads. The megabyte total multiplies by this count
// too, so a loop with another count would falsify the rates.
constexpr int32_t ROUNDS = 100;

std::vector<renderdata::tBytes> MakeImages() {
    std::vector<renderdata::tBytes> images;
    for (const renderdata::tModelFile& file :
         {renderdata::SampleStaticProp(), renderdata::SampleCharacter(), renderdata::SampleTranslucentModel(),
          renderdata::SampleZoneModel(), renderdata::SampleSkyModel()}) {
        // The empty entry goes in first, so that the image is written straight into its final
        // place in the vector.
        images.emplace_back();
        renderdata::MakeModelImage(file, &images.back());
    }
    return images;
}

void ModelLoadAgainstMemcpy(benchmark::State& state) {
    std::vector<renderdata::tBytes> images = MakeImages();
    int64_t total = 0;
    for (const renderdata::tBytes& image : images) total += static_cast<int64_t>(image.size());
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    if (!CreateRenderObject()) {
        state.SkipWithError("no render object");
        return;
    }
    InitRenderLibraryPools();
    // Sized to the sum of all images, so a round's running offset ends exactly at its end.
    std::vector<uint8_t> block(static_cast<size_t>(total));
    double loadSeconds = 0.0, copySeconds = 0.0;
    int64_t failed = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            for (renderdata::tBytes& image : images) {
                // Both objects live for one pass, and their destructors run inside the timed span,
                // archive first and then model. The load figure therefore includes tearing the
                // model down.
                cModel model;
                cBigFile archive;
                // If the buffer is not accepted, the load is skipped. Either failure counts once
                // and the run goes on, so a nonzero "failed loads" means the load time covers less
                // work than the copy.
                const bool loaded = archive.SetBuffer("bench.big", image.data(), image.size(), false, false) &&
                                    LoadModelResource(model, archive, MAP_RENDER, nullptr, 0, nullptr,
                                                      modelarchive::LOAD_CALLER_KEEPS_MEMORY);
                if (!loaded) ++failed;
                benchmark::DoNotOptimize(model.GetArchiveData());
            }
        }
        loadSeconds += Seconds(begin);

        begin = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            size_t offset = 0;
            for (const renderdata::tBytes& image : images) {
                std::memcpy(block.data() + offset, image.data(), image.size());
                offset += image.size();
            }
            benchmark::DoNotOptimize(block.data());
        }
        copySeconds += Seconds(begin);
    }
    // Reached after every model of the loops is gone, and run in the reverse order of the setup.
    ShutdownRenderLibraryPools();
    DestroyRenderObject();
    render.Clear();
    // For example, 2,000,000 bytes of images over 3 iterations give 2,000,000 * 100 * 3 / 1.0e6 =
    // 600 MB for each side.
    const double megabytes = static_cast<double>(total) * ROUNDS * static_cast<double>(state.iterations()) / 1.0e6;
    if (loadSeconds > 0.0) state.counters["load MB/s"] = megabytes / loadSeconds;
    if (copySeconds > 0.0) {
        state.counters["memcpy MB/s"] = megabytes / copySeconds;
        state.counters["ratio"] = loadSeconds / copySeconds;
    }
    state.counters["failed loads"] = static_cast<double>(failed);
}

BENCHMARK(ModelLoadAgainstMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
