// Loading a mix of sample .qzt images from memory through the render object (validate, relocate,
// create, upload every level). On the null device it runs side by side with a memcpy of the same bytes;
// on the GL device (headless, llvmpipe) side by side with the device's raw upload of the same levels.
// Both report MB/s and the ratio of the load's time over the other's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using renderdata::tPixels;
using renderdata::tQztFile;

// Reads the clock at the moment of the call, so it has to follow the timed work directly. Anything
// placed between the two would be counted.
double Seconds(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Fills all 32 bits of each texel, alpha included, from a multiply-and-add sequence that wraps at
// 32 bits. The same seed gives the same pixels, so every run loads the same data. Seed 0, for
// example, makes the first texel 1013904223.
tPixels Noise(int32_t width, int32_t height, uint32_t seed) {
    tPixels pixels(static_cast<size_t>(width) * height);
    for (uint32_t& texel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        texel = seed;
    }
    return pixels;
}

// The mix a level start loads: world textures in DXT1 and DXT5, a few uncompressed ones, an environment
// cube and the small system textures, each with its full mip chain.
struct tSample {
    std::string mName;
    // The surfaces as separate levels, which the raw upload reads.
    tQztFile mFile;
    // The same texture as one complete file image, which the loads and the memcpy read.
    tBytes mBytes;
};
// Makes 23 samples: 8 DXT1, 4 DXT5, 4 uncompressed, the cube, 5 small ones and a last DXT1. Both
// benchmarks call it before their timed loops.
std::vector<tSample> MakeSamples() {
    std::vector<tSample> samples;
    auto add = [&samples](const tQztFile& file) {
        // The name takes the count before the new entry is added, so names are unique: the first
        // is "bench0" and the cube, after 16 others, is "bench16".
        samples.push_back({"bench" + std::to_string(samples.size()), file, renderdata::QztBytes(file)});
    };
    for (uint32_t i = 0; i < 8; ++i)
        add(renderdata::MakeTexture(renderdata::QZT_DXT1, 256, 256, Noise(256, 256, i), 0));
    for (uint32_t i = 0; i < 4; ++i)
        add(renderdata::MakeTexture(renderdata::QZT_DXT5, 256, 128, Noise(256, 128, i), 0));
    for (uint32_t i = 0; i < 4; ++i)
        add(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 128, 128, Noise(128, 128, i), 0));
    tPixels faces[6];
    for (uint32_t face = 0; face < 6; ++face) faces[face] = Noise(64, 64, face);
    add(renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 64, faces, 0));
    // The shift puts i in the top byte alone, so the five solid textures differ: i = 4 gives
    // 0x04000000.
    for (uint32_t i = 0; i < 5; ++i)
        add(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 8, 8, renderdata::SolidPixels(8, 8, i << 24), 0));
    add(renderdata::MakeTexture(renderdata::QZT_DXT1, 64, 64, Noise(64, 64, 99), 0));
    return samples;
}

// Sums whole file images, headers included. Both benchmarks take their megabytes from it.
int64_t TotalBytes(const std::vector<tSample>& samples) {
    int64_t total = 0;
    for (const tSample& sample : samples) total += static_cast<int64_t>(sample.mBytes.size());
    return total;
}

// Returns one handle per sample in the samples' order, whatever the creation gave, so handles[i]
// belongs to samples[i]. The raw upload relies on that pairing.
std::vector<int32_t> LoadAll(const std::vector<tSample>& samples) {
    cSubmitRender& render = cSubmitRender::Instance();
    std::vector<int32_t> handles;
    for (const tSample& sample : samples)
        handles.push_back(render.CreateTextureFromFile(sample.mBytes.data(), sample.mBytes.size(), sample.mName.c_str(),
                                                       MAP_RENDER_MISC_TEX, 0, 0));
    return handles;
}

// Goes by reference because ReleaseTexture takes the address of the handle.
void ReleaseAll(std::vector<int32_t>& handles) {
    for (int32_t& handle : handles) cSubmitRender::Instance().ReleaseTexture(&handle, 0);
}

void TextureLoadAgainstMemcpy(benchmark::State& state) {
    const std::vector<tSample> samples = MakeSamples();
    const int64_t total = TotalBytes(samples);
    cSubmitRender::Instance().Clear();
    if (!CreateRenderObject()) {
        state.SkipWithError("no render object");
        return;
    }
    // The cast is unchecked and holds only while a newly created render object runs on the null
    // device.
    auto* device = static_cast<graphics::cNullDevice*>(cSubmitRender::Instance().GetDevice());
    std::vector<uint8_t> block(static_cast<size_t>(total));
    double loadSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        std::vector<int32_t> handles = LoadAll(samples);
        loadSeconds += Seconds(begin);
        // Releasing the textures and taking the device's calls stay out of the benchmark's timer,
        // and out of loadSeconds, which was added up before.
        state.PauseTiming();
        ReleaseAll(handles);
        device->TakeCalls();
        state.ResumeTiming();

        begin = std::chrono::steady_clock::now();
        size_t offset = 0;
        for (const tSample& sample : samples) {
            std::memcpy(block.data() + offset, sample.mBytes.data(), sample.mBytes.size());
            offset += sample.mBytes.size();
        }
        benchmark::DoNotOptimize(block.data());
        copySeconds += Seconds(begin);
    }
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    // For example, 3,000,000 bytes over 10 iterations make 30 MB.
    const double megabytes = static_cast<double>(total) * static_cast<double>(state.iterations()) / 1.0e6;
    if (loadSeconds > 0.0) state.counters["load MB/s"] = megabytes / loadSeconds;
    if (copySeconds > 0.0) {
        state.counters["memcpy MB/s"] = megabytes / copySeconds;
        state.counters["ratio"] = loadSeconds / copySeconds;
    }
}

// The same loads on the GL device, against the device's raw upload of every level the loads made.
void TextureLoadAgainstRawUpload(benchmark::State& state) {
    // The last argument 0 keeps a value already set in the environment, so another driver can be
    // chosen from outside. It has to come before the device creates its context.
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    graphics::tGlDeviceOptions options;
    options.mWidth = 64;
    options.mHeight = 64;
    std::string reason;
    graphics::cGlDevice* device = graphics::cGlDevice::Create(options, &reason);
    if (!device) {
        state.SkipWithError(("no GL context: " + reason).c_str());
        return;
    }
    const std::vector<tSample> samples = MakeSamples();
    const int64_t total = TotalBytes(samples);
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    if (!CreateRenderObject()) {
        // The render object has not taken the device over yet, so it is deleted here. After
        // AdoptDevice a delete would free it twice.
        delete device;
        state.SkipWithError("no render object");
        return;
    }
    render.AdoptDevice(device);  // the render object owns it from here
    double loadSeconds = 0.0, rawSeconds = 0.0;
    int64_t refused = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        std::vector<int32_t> handles = LoadAll(samples);
        // Inside the timed span on purpose: GL may queue uploads, and work still pending would
        // otherwise be charged to the raw side's time.
        device->FinishUploads();
        loadSeconds += Seconds(begin);

        begin = std::chrono::steady_clock::now();
        for (size_t i = 0; i < samples.size(); ++i) {
            // The raw side writes into the textures the loads have just made, so it must run
            // before they are released. A null texture counts every one of its levels as refused.
            const tTexture* texture = render.GetTexture(handles[i]);
            const tQztFile& file = samples[i].mFile;
            const uint32_t faces = file.mCube ? 6u : 1u;
            // Surfaces are taken level by level with the faces side by side within a level. For
            // the cube, surface 8 is face 8 % 6 = 2 of level 8 / 6 = 1; for a flat texture the
            // face is 0 and the level is the surface index.
            for (size_t surface = 0; surface < file.mSurfaces.size(); ++surface) {
                const tBytes& level = file.mSurfaces[surface];
                const bool uploaded =
                    texture &&
                    device->UploadLevelBytes(texture->mHWTexture.mDeviceTexture, static_cast<uint32_t>(surface % faces),
                                             static_cast<uint32_t>(surface / faces), level.data(), level.size());
                if (!uploaded) ++refused;
            }
        }
        device->FinishUploads();
        rawSeconds += Seconds(begin);

        state.PauseTiming();
        ReleaseAll(handles);
        // Finishes the release while the timer is paused, so that none of it runs into the next
        // iteration's load.
        device->FinishUploads();
        state.ResumeTiming();
    }
    DestroyRenderObject();
    render.Clear();
    // The raw rate is also given in file bytes, so both rates share one numerator and the ratio
    // compares times alone.
    const double megabytes = static_cast<double>(total) * static_cast<double>(state.iterations()) / 1.0e6;
    if (loadSeconds > 0.0) state.counters["load MB/s"] = megabytes / loadSeconds;
    if (rawSeconds > 0.0) {
        state.counters["raw upload MB/s"] = megabytes / rawSeconds;
        state.counters["ratio"] = loadSeconds / rawSeconds;
    }
    // Above zero, the raw side uploaded fewer levels than the samples hold, and the ratio no
    // longer compares equal work.
    state.counters["refused levels"] = static_cast<double>(refused);
}

BENCHMARK(TextureLoadAgainstMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(TextureLoadAgainstRawUpload)->Unit(benchmark::kMillisecond);

}  // namespace
