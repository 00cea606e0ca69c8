// The cascade test of the viewport array, side by side in the same iterations with the plain frustum test
// it stands beside: 10000 boxes given their cascade bits by the array built from four fitted cascades and
// a main view, and the same boxes classified against the main view's frustum. The counters give ns per
// box for both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/frustum.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/viewportarray.h"

namespace {

constexpr int32_t BOXES = 10000;

// The main view at the origin looking along +z, its frustum set directly.
class cBenchMainView : public cRenderView {
public:
    cBenchMainView() : cRenderView(MAIN_VIEW, false) {
        SetSuspended(false);
        mCamera.mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mCamera.mLook = COORD3(0.0f, 0.0f, 1.0f);
        mCamera.mUp = COORD3(0.0f, 1.0f, 0.0f);
        mCamera.mNear = 0.5f;
        mCamera.mFar = 100.0f;
        mFrustum = cFrustum(mCamera.mPosition, mCamera.mLook, 60.0f, GetAspect(), 0.5f, 100.0f,
                            MATRIX44::MakePerspective(60.0f, GetAspect(), 0.5f, 100.0f));
    }
};

void CascadeBitsAgainstFrustumClassify(benchmark::State& state) {
    std::unique_ptr<cRenderView> owned[cRenderView::NUM_VIEWS];
    cRenderView* table[cRenderView::NUM_VIEWS] = {};
    auto main = std::make_unique<cBenchMainView>();
    cRenderView* mainView = main.get();
    table[cRenderView::MAIN_VIEW] = mainView;
    owned[cRenderView::MAIN_VIEW] = std::move(main);
    for (int32_t i = 0; i < cCSMRenderView::NUM_CASCADES; ++i) {
        auto cascade = std::make_unique<cCSMRenderView>(i, mainView, 0.1f, 40.0f, i + 1);
        cascade->SetSuspended(false);
        cascade->PostUpdate();
        table[i] = cascade.get();
        owned[i] = std::move(cascade);
    }
    cViewportArray array;
    array.Build(table);
    const cFrustum& frustum = mainView->GetFrustum();

    // Boxes of 0.5 to 2 units scattered over 30 units either side and 0 to 40 ahead.
    struct tBox {
        COORD3 mCorners[2];
    };
    std::vector<tBox> boxes(BOXES);
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < BOXES; ++i) {
        const COORD3 low(next() * 60.0f - 30.0f, next() * 10.0f - 5.0f, next() * 40.0f);
        const float size = 0.5f + next() * 1.5f;
        boxes[i].mCorners[0] = low;
        boxes[i].mCorners[1] = low + COORD3(size, size, size);
    }
    double cascadeSeconds = 0.0, frustumSeconds = 0.0;
    uint64_t passes = 0;
    for (auto _ : state) {
        uint32_t bits = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const tBox& box : boxes) bits += array.IsBoxInCascades(box.mCorners, 0xF);
        benchmark::DoNotOptimize(bits);
        cascadeSeconds += Seconds(t0);
        int32_t classified = 0;
        const auto t1 = std::chrono::steady_clock::now();
        for (const tBox& box : boxes) classified += frustum.ClassifyBox(box.mCorners);
        benchmark::DoNotOptimize(classified);
        frustumSeconds += Seconds(t1);
        ++passes;
    }
    const double perBox = passes > 0 ? 1e9 / (static_cast<double>(passes) * BOXES) : 0.0;
    state.counters["IsBoxInCascades ns/box"] = cascadeSeconds * perBox;
    state.counters["ClassifyBox ns/box"] = frustumSeconds * perBox;
    state.counters["ratio"] = frustumSeconds > 0.0 ? cascadeSeconds / frustumSeconds : 0.0;
}
BENCHMARK(CascadeBitsAgainstFrustumClassify)->Unit(benchmark::kMicrosecond);

}  // namespace
