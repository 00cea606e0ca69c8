// The zombies' drawing on the null device, each side by side in the same iterations with a plain
// reference: the coarsest level's DrawLod of 400 records (burning, bloody and plain groups) against
// DrawSkinnedInstances of the same 400 instances built in a plain loop (target ratio at most 1.3); and
// the sprite quads of 6500 records against a plain loop writing 6 x 6500 position-and-coordinate
// vertices (target ratio at most 1.5). The counters give ns a frame for both sides and their ratio.
// The records are posed as the far zombies the coarsest level draws are: from the zombie manager's
// eight shared idle poses on the set's rig. Both sides turn each shared pose into skinning rows once a
// frame, the draw from the records and the reference in its loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/benchclock.h"
#include "bench/render/benchrender.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/memory.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/render/zombiespritemanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t RECORDS = 400;
constexpr int32_t SPRITES = 6500;
constexpr int32_t SET = 0;
// Five sets of three variations and six appearances fill the sheet's 90 cells, as a full crowd does.
constexpr int32_t SPRITE_SETS = 5;

int32_t BenchHeap() {
    static const int32_t heap = [] {
        constexpr size_t SIZE = 16u << 20;
        static uint8_t* block = new uint8_t[SIZE + 64];
        return cMemSystem::RegisterHeap(block, SIZE, "zombie draw bench heap", 0);
    }();
    return heap;
}

class cBenchView : public cRenderView {
public:
    cBenchView() : cRenderView(MAIN_VIEW, false) {
        SetSuspended(false);
        mCamera.SetPosition(COORD3(0.0f, 28.0f, 0.0f));
        mCamera.SetOrientation(COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
    }
};

void ZombieLodAgainstPlainInstances(benchmark::State& state) {
    cSubmitRender& render = cSubmitRender::Instance();
    if (!CreateBenchRenderObject(1 << 20)) {
        state.SkipWithError("no render object");
        return;
    }
    InitRenderLibraryPools();
    CreateBulkCommandBuffers();
    {
        tZombieSetChoice choice;
        choice.mPrimaryHeap = choice.mReadHeap = BenchHeap();
        const uint8_t none[cZombieRenderer::NUM_SETS] = {};
        cZombieRenderer renderer(choice, nullptr, none, false);
        renderdata::tBytes image;
        if (!renderdata::MakeSampleZombieSetImage(cZombieRenderer::SET_NAMES[SET], &image)) {
            state.SkipWithError("no sample set");
            return;
        }
        void* block = cMemSystem::Allocate(image.size(), MEM_TEMP, choice.mReadHeap, MAP_TEMP, "bench zombie set");
        std::memcpy(block, image.data(), image.size());
        renderer.OnZombieSetLoaded(nullptr, SET, block, static_cast<uint32_t>(image.size()));
        cBulkRenderer* bulk = const_cast<cBulkRenderer*>(renderer.GetLodRenderer(3));
        if (bulk == nullptr) {
            state.SkipWithError("no level-3 bulk renderer");
            return;
        }
        const tZombieSetRecord* set = renderer.GetSetRecord(SET);
        cModel* instance = set != nullptr ? set->mLods[3].mInstance : nullptr;
        if (instance == nullptr || instance->GetNumNodes() <= 0) {
            state.SkipWithError("no level-3 model");
            return;
        }
        cBenchView view;
        constexpr int32_t SHARED_POSES = 8;
        std::unique_ptr<cAnimationPoseBuffer> poses[SHARED_POSES];
        for (auto& pose : poses) {
            pose = std::make_unique<cAnimationPoseBuffer>(instance);
            pose->AllocateMatrices(instance->GetNumNodes());
            pose->ResetToIdentity();
        }
        std::vector<MATRIX44> worlds(RECORDS);
        std::vector<tZombieRenderInfo> infos(RECORDS);
        std::vector<tZombieRenderListEntry> slice(RECORDS);
        for (int32_t n = 0; n < RECORDS; ++n) {
            const COORD3 at(static_cast<float>(n % 20) - 10.0f, 0.0f, 20.0f + static_cast<float>(n / 20));
            worlds[n] = cZombieRenderer::WorldMatrix(at, 0.0f, 1.0f);
            tZombieRenderInfo& info = infos[n];
            info.mWorld = &worlds[n];
            info.mSet = SET;
            info.mPosition = at;
            info.mPoseBuffer = poses[n % SHARED_POSES].get();
            // A tenth burn, a tenth bleed.
            if (n % 10 == 0) info.mFlags = tZombieRenderInfo::FLAG_BURNING, info.mFireIntensity = 1.0f;
            if (n % 10 == 1) info.mFlags = tZombieRenderInfo::FLAG_BLOODY, info.mBloodAmount = 128;
            slice[n] = tZombieRenderListEntry{1.0f, &info};
        }
        std::stable_sort(slice.begin(), slice.end(), cZombieRenderer::BatchesBefore);
        std::vector<tBulkSkinnedInstance> plain(RECORDS);
        double lodSeconds = 0.0, plainSeconds = 0.0;
        for (auto _ : state) {
            render.BeginFrame(0.0f);
            render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
            SwapBulkCommandBuffers();
            auto begin = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(renderer.DrawLod(3, slice.data(), RECORDS, view));
            lodSeconds += Seconds(begin);
            SwapBulkCommandBuffers();
            begin = std::chrono::steady_clock::now();
            const COORD4* rows[SHARED_POSES];
            for (int32_t k = 0; k < SHARED_POSES; ++k)
                rows[k] = poses[k]->BuildSkinningMatrices(instance->GetNodeMatrices(), instance->GetModel());
            for (int32_t n = 0; n < RECORDS; ++n) {
                const tZombieRenderInfo& info = *slice[n].mInfo;
                int32_t k = 0;
                while (k + 1 < SHARED_POSES && poses[k].get() != info.mPoseBuffer) ++k;
                plain[n] = tBulkSkinnedInstance{nullptr, info.mSet, 0, info.mPartMask, rows[k], -1, 0};
            }
            bulk->DrawSkinnedInstances(plain.data(), RECORDS, false);
            plainSeconds += Seconds(begin);
            render.EndFrame();
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["DrawLod ns/frame"] = lodSeconds * 1e9 / frames;
        state.counters["plain ns/frame"] = plainSeconds * 1e9 / frames;
        state.counters["ratio"] = plainSeconds > 0.0 ? lodSeconds / plainSeconds : 0.0;
        state.counters["batched"] = renderer.GetLastBatched();
    }
    ReleaseBulkCommandBuffers();
    DestroyRenderObject();
    ShutdownRenderLibraryPools();
    render.Clear();
}
BENCHMARK(ZombieLodAgainstPlainInstances)->Unit(benchmark::kMicrosecond);

void SpriteQuadsAgainstPlainVertices(benchmark::State& state) {
    // The manager's tables come from the heap the other benchmark registers; run alone, none would be.
    BenchHeap();
    cZombieSpriteManager sprites(SPRITES, false);
    // Without a render object the sheet is not made: the cells stand for the quads' coordinates.
    sprites.Init(cZombieSpriteManager::RENDER_TARGET, 16, 64, 90, nullptr);
    for (int32_t set = 0; set < SPRITE_SETS; ++set) sprites.AddSetSprites(set, 3, 6, nullptr, -1, nullptr, 0);
    const COORD3 forward(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    std::vector<tZombieSprite> records(SPRITES);
    for (int32_t n = 0; n < SPRITES; ++n)
        records[n] = tZombieSprite{COORD3(static_cast<float>(n % 100), 0.0f, 130.0f + static_cast<float>(n / 100)),
                                   n % SPRITE_SETS, (n / 6) % 3, n % 6, static_cast<uint8_t>(n % 7 != 0)};
    std::vector<tZombieSpriteVertex> quads(6 * SPRITES), plain(6 * SPRITES);
    double quadSeconds = 0.0, plainSeconds = 0.0;
    int32_t written = 0;
    for (auto _ : state) {
        // What the sprite draw does between its buffer's lock and unlock.
        auto begin = std::chrono::steady_clock::now();
        const tZombieQuadFrame frame =
            cZombieSpriteManager::QuadFrameOf(forward, up, cZombieSpriteManager::WidthFactor(28.0f));
        const int32_t frameQuads = sprites.WriteQuads(records.data(), SPRITES, frame, quads.data());
        benchmark::DoNotOptimize(frameQuads);
        written = frameQuads;
        benchmark::DoNotOptimize(quads.data());
        quadSeconds += Seconds(begin);
        begin = std::chrono::steady_clock::now();
        for (int32_t n = 0; n < SPRITES; ++n)
            for (int32_t v = 0; v < 6; ++v) {
                tZombieSpriteVertex& out = plain[6 * n + v];
                const COORD3& p = records[n].mPosition;
                out.mPosition[0] = p.x + static_cast<float>(v & 1);
                out.mPosition[1] = p.y + static_cast<float>(v >> 1);
                out.mPosition[2] = p.z;
                out.mUV[0] = static_cast<float>(v & 1);
                out.mUV[1] = static_cast<float>(v >> 1);
            }
        benchmark::DoNotOptimize(plain.data());
        plainSeconds += Seconds(begin);
    }
    // Fewer quads than records means some had no cell: the timing would not be of the whole crowd.
    if (written != SPRITES) {
        const std::string error =
            std::to_string(written) + " quads written for " + std::to_string(SPRITES) + " sprites";
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["quads"] = written;
    const double frames = static_cast<double>(state.iterations());
    state.counters["quads ns/frame"] = quadSeconds * 1e9 / frames;
    state.counters["plain ns/frame"] = plainSeconds * 1e9 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? quadSeconds / plainSeconds : 0.0;
}
BENCHMARK(SpriteQuadsAgainstPlainVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
