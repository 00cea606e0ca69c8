// The zombie renderer's main pass without its drawing (the render list of 500 records of the main view,
// its stable sort by screen-size key and the cut into detail levels) side by side in the same iterations
// with a plain loop computing the same keys, std::stable_sort and a linear cut. The counters give ns a
// frame for both sides and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/memory.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombierenderer.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Builds one fixed crowd and, in each iteration, times two ways of turning it into detail-level
// slices. The renderer's PrepareMainPass runs first; then a hand-written loop culls, keys, sorts
// and cuts the same infos against the same view. Both sides share the loaded sets, the frustum and
// the infos' flags, so the sets must be loaded and the view's camera set up before the loop
// starts. The sums of both timings become the counters after the last iteration.
constexpr int32_t RECORDS = 500;
constexpr int32_t SETS[2] = {0, 2};

class cBenchMainView : public cRenderView {
public:
    // The camera's fields are filled before the projection is built, because the frustum is cut
    // from projection times view. The reference loop culls against this frustum.
    cBenchMainView() : cRenderView(MAIN_VIEW, false) {
        SetSuspended(false);
        mCamera.SetPosition(COORD3(0.0f, 1.7f, 0.0f));
        mCamera.SetOrientation(COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
        mCamera.mFieldOfView = 60.0f;
        mCamera.mNear = 0.1f;
        mCamera.mFar = 500.0f;
        MATRIX44 viewProjection;
        MATRIX44::Multiply(BuildProjection(), mCamera.GetViewMatrix(), viewProjection);
        mFrustum.SetFromMatrix(viewProjection);
    }
};

// The heap the sets' records live in, made once for the run.
int32_t BenchHeap() {
    // The static runs the lambda once, so repeated calls of the benchmark function get the same
    // heap index instead of registering another 8 MiB block. The block is never freed, which keeps
    // the heap valid until the process ends.
    static const int32_t heap = [] {
        constexpr size_t SIZE = 8u << 20;
        static uint8_t* block = new uint8_t[SIZE + 64];
        return cMemSystem::RegisterHeap(block, SIZE, "zombie pass bench heap", 0);
    }();
    return heap;
}

struct tPlainEntry {
    float mKey;
    const tZombieRenderInfo* mInfo;
};

void ZombieMainPassAgainstPlainSort(benchmark::State& state) {
    // Two sample sets read into records (no render object: their records stand without models).
    tZombieSetChoice choice;
    choice.mPrimaryHeap = choice.mReadHeap = BenchHeap();
    if (choice.mPrimaryHeap <= 0) {
        state.SkipWithError("no heap");
        return;
    }
    const uint8_t none[cZombieRenderer::NUM_SETS] = {};
    cZombieRenderer renderer(choice, nullptr, none, false);
    for (int32_t set : SETS) {
        renderdata::tBytes image;
        if (!renderdata::MakeSampleZombieSetImage(cZombieRenderer::SET_NAMES[set], &image)) {
            state.SkipWithError("no sample set");
            return;
        }
        void* block = cMemSystem::Allocate(image.size(), MEM_TEMP, choice.mReadHeap, MAP_TEMP, "bench zombie set");
        std::memcpy(block, image.data(), image.size());
        renderer.OnZombieSetLoaded(nullptr, set, block, static_cast<uint32_t>(image.size()));
    }
    // A set that is not loaded would have its records skipped by the cull, and with 250 records
    // per set the timing would cover half the crowd.
    if (!renderer.IsSetLoaded(SETS[0]) || !renderer.IsSetLoaded(SETS[1])) {
        state.SkipWithError("the sample sets were not loaded");
        return;
    }
    cBenchMainView view;
    cAnimationPoseBuffer pose;
    // 500 zombies over 2 to 120 units ahead and 40 either side, of the two sets.
    std::vector<MATRIX44> worlds(RECORDS);
    // Both vectors get their full size at once because infos point into worlds, and the plain
    // entries into infos; growing either later would leave dangling pointers.
    std::vector<tZombieRenderInfo> infos(RECORDS);
    uint32_t seed = 12345u;
    // A fixed seed gives the same sequence in each run. The product wraps at 32 bits, and the top
    // 24 bits divided by 2^24 give a float from 0 up to but not including 1. The first draw has
    // seed 87628868, shifted to 342300, so about 0.0204.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t n = 0; n < RECORDS; ++n) {
        const COORD3 at(next() * 80.0f - 40.0f, 0.0f, 2.0f + next() * 118.0f);
        worlds[n] = cZombieRenderer::WorldMatrix(at, next() * 6.28f, 1.0f);
        infos[n].mWorld = &worlds[n];
        infos[n].mSet = SETS[n % 2];
        infos[n].mPosition = at;
        infos[n].mPoseBuffer = &pose;
    }
    const float scale = cZombieRenderer::SelectedZombieCountScale();
    std::vector<tPlainEntry> plain(RECORDS);
    double passSeconds = 0.0, plainSeconds = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        // Cleared before the clock starts, since the loop below sets the seen flag and it would
        // otherwise carry over into the next iteration.
        for (tZombieRenderInfo& info : infos) info.mFlags = 0;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderer.PrepareMainPass(view, infos.data(), RECORDS));
        passSeconds += Seconds(t0);

        const auto t1 = std::chrono::steady_clock::now();
        cCameraRecord& camera = view.GetCamera();
        const MATRIX44& m = camera.GetViewMatrix();
        const float factor = cZombieRenderer::ScreenSizeFactor(camera.GetEffectiveFieldOfView(), view.GetAspect());
        const cFrustum& frustum = view.GetFrustum();
        int32_t listed = 0;
        for (tZombieRenderInfo& info : infos) {
            if (!renderer.IsSetLoaded(info.mSet) ||
                !frustum.IsSphereVisible(info.mPosition, cZombieRenderer::ZOMBIE_SPHERE_RADIUS))
                continue;
            const COORD3& p = info.mPosition;
            // The divisor is the view matrix's third row applied to the position, the depth along
            // the view, so halving the depth doubles the key.
            const float key = factor / (m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]);
            // A depth of zero gives an infinite or NaN key. Zero replaces it, since a NaN would
            // break the ordering that the sort relies on.
            plain[listed++] = {std::isfinite(key) ? key : 0.0f, &info};
            info.mFlags |= tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW;
        }
        std::stable_sort(plain.begin(), plain.begin() + listed,
                         [](const tPlainEntry& a, const tPlainEntry& b) { return a.mKey > b.mKey; });
        std::array<int32_t, cZombieRenderer::NUM_LODS> counts{};
        int32_t at = 0;
        // The position runs on from level to level, so an entry lands in at most one. With a cap
        // of 10 and 14 keys over the threshold, the first 10 stay and the other 4 are tried
        // against the next level. Descending keys let a level stop at the first one below its
        // threshold. Level 0 keeps a count of zero.
        for (int32_t lod = 1; lod < cZombieRenderer::NUM_LODS; ++lod) {
            const int32_t cap = cZombieRenderer::EffectiveCap(lod, scale);
            const float threshold = cZombieRenderer::EffectiveThreshold(lod, scale);
            while (counts[lod] < cap && at < listed && plain[at].mKey >= threshold) ++counts[lod], ++at;
        }
        benchmark::DoNotOptimize(counts);
        plainSeconds += Seconds(t1);
        ++frames;
    }
    // Seconds summed over all frames become nanoseconds for one: 0.02 s over 1000 frames gives
    // 20000. With no frames it is zero instead of a division by zero.
    const double perFrame = frames > 0 ? 1e9 / static_cast<double>(frames) : 0.0;
    state.counters["PrepareMainPass ns/frame"] = passSeconds * perFrame;
    state.counters["plain loop ns/frame"] = plainSeconds * perFrame;
    state.counters["ratio"] = plainSeconds > 0.0 ? passSeconds / plainSeconds : 0.0;
    state.counters["listed"] = renderer.GetRenderListCount();
    for (int32_t lod = 1; lod < cZombieRenderer::NUM_LODS; ++lod)
        state.counters["LOD" + std::to_string(lod)] = renderer.GetLodSliceCount(lod);
}
BENCHMARK(ZombieMainPassAgainstPlainSort)->Unit(benchmark::kMicrosecond);

}  // namespace
