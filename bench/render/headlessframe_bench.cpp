// A headless frame with nothing in it on the null device: BeginFrame, the pass of render target 0 and
// EndFrame, beside a frame of 1,000 of the smallest draws, in the same run. What the empty frame costs
// is what every headless frame pays before the game draws anything, the device's own share included.
#include <benchmark/benchmark.h>

#include "bench/render/benchrender.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"

namespace {

constexpr int32_t DRAWS = 1000;

template <int32_t tDraws>
void HeadlessFrame(benchmark::State& state) {
    cSubmitRender& render = cSubmitRender::Instance();
    if (!CreateBenchRenderObject(gRenderCapacities.mCommandBufferWords)) {
        state.SkipWithError("no render object");
        return;
    }
    render.SetRenderTargetFlag(0, true);
    render.SetRenderTargetInfo(0, 0, -1);
    for (auto _ : state) {
        render.BeginFrame(0.0f);
        render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        for (int32_t i = 0; i < tDraws; ++i) {
            render.GetLayerStackTop().mSortKey = static_cast<uint32_t>(i * 7919) & 0xFFFFFFFu;
            render.DrawPrimitives(PRIM_TRIANGLE_LIST, i, 3, 0xF80E, 0x71, 0x1234, 0, 0);
        }
        render.EndFrame();
    }
    DestroyRenderObject();
    render.Clear();
}

void BM_HeadlessFrame_Empty(benchmark::State& state) { HeadlessFrame<0>(state); }
void BM_HeadlessFrame_ThousandDraws(benchmark::State& state) { HeadlessFrame<DRAWS>(state); }

BENCHMARK(BM_HeadlessFrame_Empty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrame_ThousandDraws)->Unit(benchmark::kMicrosecond);

}  // namespace
