// Building the bulk blocks of 2000 instances of the sample models on the null device, unrolled and
// instanced, side by side in the same run with copying as many words as the blocks took. Each reports
// ns per instance and the ratio of its time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/render/benchclock.h"
#include "bench/render/benchrender.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/bigfile.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Loads five sample models, spreads 2000 instances over them and has a bulk renderer write their
// command words once per iteration. The words just written are then copied with memcpy, and the
// two steps are clocked separately. Poses and matrices are set up once and stay at fixed
// addresses, since the registered regions and the pointer arrays both refer to them. The benchmark
// argument picks the instanced or the unrolled path.
constexpr int32_t INSTANCES = 2000;
// The poses of the sample models have at most this many node matrices.
constexpr int32_t POSE_MATRICES = 4;

// Keeps a model together with the archive and image bytes it was loaded from, as the load flag
// leaves that memory to the caller. Members are destroyed in reverse order, so the model goes
// first and the image last.
struct tLoadedModel {
    renderdata::tBytes mImage;
    cBigFile mArchive;
    cModel mModel;
};

void BulkBlocksAgainstCopy(benchmark::State& state) {
    const bool instanced = state.range(0) != 0;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!CreateBenchRenderObject(262144)) {
        state.SkipWithError("no render object");
        return;
    }
    InitRenderLibraryPools();
    CreateBulkCommandBuffers();
    std::vector<std::unique_ptr<tLoadedModel>> models;
    std::vector<tBulkModelDescription> descriptions;
    for (const renderdata::tModelFile& file :
         {renderdata::SampleStaticProp(), renderdata::SampleCharacter(), renderdata::SampleTranslucentModel(),
          renderdata::SampleZoneModel(), renderdata::SampleSkyModel()}) {
        // Allocated on the heap so that the model's address, stored in descriptions, stays valid
        // when the models vector grows.
        auto loaded = std::make_unique<tLoadedModel>();
        const bool made =
            renderdata::MakeModelImage(file, &loaded->mImage) &&
            loaded->mArchive.SetBuffer("bench.big", loaded->mImage.data(), loaded->mImage.size(), false, false) &&
            LoadModelResource(loaded->mModel, loaded->mArchive, MAP_RENDER, nullptr, 0, nullptr,
                              modelarchive::LOAD_CALLER_KEEPS_MEMORY);
        if (!made) {
            state.SkipWithError("a sample model does not load");
            return;
        }
        descriptions.push_back({&loaded->mModel, nullptr, 0, nullptr});
        models.push_back(std::move(loaded));
    }
    // Done once after the last model has loaded, so that the timed frames do not include it.
    render.BuildQueuedMaterials();
    // The renderer is made with FLAG_INSTANCED for both arguments; the path is chosen by the last
    // parameter of DrawInstances.
    auto bulk = std::make_unique<cBulkRenderer>(descriptions.data(), static_cast<int32_t>(descriptions.size()),
                                                INSTANCES, 0, cBulkRenderer::FLAG_INSTANCED, -1);

    // The poses and matrices where the game keeps them: in a registered command region.
    std::vector<COORD4> poses(static_cast<size_t>(INSTANCES) * POSE_MATRICES * 3 + 4);
    std::vector<MATRIX44> matrices(INSTANCES);
    for (int32_t i = 0; i < INSTANCES; ++i) matrices[i] = MATRIX44::MakeTranslation(COORD3{1.0f * i, 0.0f, 0.0f});
    // Region sizes are in 32-bit words: 4 for a COORD4 and 16 for a matrix, so the 2000 matrices
    // take 32000 words.
    const int32_t poseRegion = RegisterCommandRegion(poses.data(), static_cast<uint32_t>(poses.size() * 4));
    const int32_t matrixRegion = RegisterCommandRegion(matrices.data(), static_cast<uint32_t>(matrices.size() * 16));
    std::vector<const COORD4*> posePointers(INSTANCES);
    std::vector<const MATRIX44*> matrixPointers(INSTANCES);
    std::vector<int32_t> modelIndices(INSTANCES), variants(INSTANCES, 0);
    std::vector<uint64_t> hideMasks(INSTANCES, 0);
    for (int32_t i = 0; i < INSTANCES; ++i) {
        // A pose slot is 4 matrices of 3 COORD4 each, so instance 3 starts at element 36. A model
        // with fewer nodes leaves the rest of its slot unused.
        posePointers[i] = &poses[static_cast<size_t>(i) * POSE_MATRICES * 3];
        matrixPointers[i] = &matrices[i];
        // Models alternate from one instance to the next: instance 7 gets model 2, and each of the
        // five gets 400 instances. Neighbours in the list therefore never share a model.
        modelIndices[i] = i % static_cast<int32_t>(descriptions.size());
    }

    // Sized for a whole bulk buffer, so whatever a frame writes fits, and allocated before the
    // loop to keep that cost out of the copy's time.
    std::vector<uint32_t> copy(BULK_COMMAND_BUFFER_WORDS);
    double drawSeconds = 0.0, copySeconds = 0.0;
    uint64_t words = 0;
    for (auto _ : state) {
        render.BeginFrame(0.0f);
        render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        // The swap comes before the draw, so the current buffer is still the one just written when
        // the copy below looks it up.
        SwapBulkCommandBuffers();
        auto begin = std::chrono::steady_clock::now();
        bulk->DrawInstances(posePointers.data(), matrixPointers.data(), modelIndices.data(), variants.data(),
                            hideMasks.data(), nullptr, nullptr, 1, nullptr, INSTANCES, 0, instanced);
        drawSeconds += Seconds(begin);
        const uint32_t used = GetBulkCommandWordsUsed();
        words += used;

        // The copy takes exactly the words the draw reported, from the start of the buffer, and
        // runs before EndFrame.
        const uint32_t* block = GetBulkCommandBuffer(GetCurrentBulkCommandBuffer());
        begin = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), block, static_cast<size_t>(used) * 4u);
        benchmark::DoNotOptimize(copy.data());
        copySeconds += Seconds(begin);
        render.EndFrame();
    }
    // Totals are divided by every instance drawn: 10 iterations make 20000, so 0.004 s of drawing
    // would be 200 ns per instance.
    const double instances = static_cast<double>(state.iterations()) * INSTANCES;
    state.counters["ns/instance"] = drawSeconds * 1e9 / instances;
    state.counters["copy ns/instance"] = copySeconds * 1e9 / instances;
    state.counters["ratio"] = copySeconds > 0.0 ? drawSeconds / copySeconds : 0.0;
    state.counters["words/instance"] = static_cast<double>(words) / instances;
    // The renderer goes before the models its descriptions point to, and the regions are
    // unregistered while their vectors still exist. The command buffers, render object and pools
    // follow once no model is left.
    bulk.reset();
    UnregisterCommandRegion(poseRegion);
    UnregisterCommandRegion(matrixRegion);
    models.clear();
    ReleaseBulkCommandBuffers();
    DestroyRenderObject();
    ShutdownRenderLibraryPools();
    render.Clear();
}

// Registers two runs, 0 for unrolled and 1 for instanced; each builds and tears down its own
// render object, pools and models.
BENCHMARK(BulkBlocksAgainstCopy)->ArgName("instanced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
