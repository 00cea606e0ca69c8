// Sorting and executing a frame of 14000 draw nodes on the null device (the draw side of EndFrame:
// the sort, each node's reset mask and the executor over its commands), side by side in the same run
// with std::sort of the same keys alone. Both report ns per node; the ratio (the draw side's time over
// the sort's) shows the executor's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/render/benchclock.h"
#include "bench/render/benchrender.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/pc/drawnodes.h"

namespace {

constexpr int32_t NODES = 14000;
// The default frame buffer, as far as the node key reaches: 14000 of the smallest draws fit.
constexpr int32_t COMMAND_WORDS = 262144;

uint32_t SortKey(int32_t i) { return static_cast<uint32_t>(i * 7919) & DRAW_NODE_SORT_KEY_MASK; }

void SubmitFrame(cSubmitRender& render) {
    render.BeginFrame(0.0f);
    render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (int32_t i = 0; i < NODES; ++i) {
        render.GetLayerStackTop().mSortKey = SortKey(i);
        render.DrawPrimitives(PRIM_TRIANGLE_LIST, i, 3, 0xF80E, 0x71, 0x1234, 0, 0);
    }
}

void ExecuteNodesAgainstSort(benchmark::State& state) {
    const int32_t savedWords = gRenderCapacities.mCommandBufferWords;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!CreateBenchRenderObject(COMMAND_WORDS)) {
        state.SkipWithError("no render object");
        return;
    }
    render.SetRenderTargetFlag(0, true);
    render.SetRenderTargetInfo(0, 0, -1);
    cDrawRender& draw = static_cast<cDrawRender&>(render);
    // One frame to see that every node is submitted and executed.
    SubmitFrame(render);
    const bool submitted = render.GetDrawNodeCount() == NODES;
    render.EndFrame();
    if (!submitted || draw.GetDrawExecution().mNextNode != NODES) {
        state.SkipWithError("not every node was submitted and executed");
        return;
    }
    std::vector<tDrawNode> keys(NODES);
    for (int32_t i = 0; i < NODES; ++i) keys[i] = MakeDrawNode(0, 0, 0, 0, SortKey(i), static_cast<uint32_t>(i) * 18u);

    double drawSeconds = 0.0;
    double sortSeconds = 0.0;
    std::vector<tDrawNode> sorted;
    for (auto _ : state) {
        SubmitFrame(render);
        auto begin = std::chrono::steady_clock::now();
        render.EndFrame();
        drawSeconds += Seconds(begin);
        benchmark::DoNotOptimize(draw.GetDrawExecution().mNextNode);

        sorted = keys;
        begin = std::chrono::steady_clock::now();
        std::sort(sorted.begin(), sorted.end(), DrawNodeBefore);
        sortSeconds += Seconds(begin);
        benchmark::DoNotOptimize(sorted.data());
    }
    const double nodes = static_cast<double>(state.iterations()) * NODES;
    state.counters["ns/node"] = drawSeconds * 1e9 / nodes;
    state.counters["sort ns/node"] = sortSeconds * 1e9 / nodes;
    state.counters["ratio"] = sortSeconds > 0.0 ? drawSeconds / sortSeconds : 0.0;
    DestroyRenderObject();
    render.Clear();
    gRenderCapacities.mCommandBufferWords = savedWords;
}

BENCHMARK(ExecuteNodesAgainstSort)->Unit(benchmark::kMillisecond);

}  // namespace
