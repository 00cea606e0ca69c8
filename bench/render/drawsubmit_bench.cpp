// Submitting 14000 draws (block, node and key) into one render pass on the null device, side by side
// in the same run with appending the same words and nodes to plain vectors. Both report ns per draw;
// the ratio (submission's time over the vectors') is the price of the draw description, the room check
// and the node bookkeeping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/render/benchclock.h"
#include "bench/render/benchrender.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"

namespace {

constexpr int32_t DRAWS = 14000;
// The default frame buffer, as far as the node key reaches: 14000 of the smallest draws (18 words each)
// fit.
constexpr int32_t COMMAND_WORDS = 262144;

void SubmitDraws(cSubmitRender& render) {
    for (int32_t i = 0; i < DRAWS; ++i) {
        render.GetLayerStackTop().mSortKey = static_cast<uint32_t>(i * 7919) & 0xFFFFFFFu;
        render.SetVertexDeclaration(1);
        render.DrawPrimitives(PRIM_TRIANGLE_LIST, i, 3, 0xF80E, 0x71, 0x1234, 0, 0);
    }
}

void DrawSubmissionAgainstVectors(benchmark::State& state) {
    const int32_t savedWords = gRenderCapacities.mCommandBufferWords;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!CreateBenchRenderObject(COMMAND_WORDS)) {
        state.SkipWithError("no render object");
        return;
    }
    render.BeginFrame(0.0f);
    render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    // One frame to take the words of one draw from.
    SubmitDraws(render);
    const uint32_t* first = render.GetCommandBuffer()->GetSubmitBuffer();
    const uint32_t wordsPerDraw = render.GetCommandBuffer()->GetWritePosition() / DRAWS;
    const std::vector<uint32_t> pattern(first, first + wordsPerDraw);
    const bool complete = render.GetDrawNodeCount() == DRAWS;
    render.EndFrame();
    if (!complete) {
        state.SkipWithError("not every draw was submitted");
        return;
    }

    double submitSeconds = 0.0;
    double vectorSeconds = 0.0;
    std::vector<uint32_t> words;
    std::vector<tDrawNode> nodes;
    for (auto _ : state) {
        render.BeginFrame(0.0f);
        render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        auto begin = std::chrono::steady_clock::now();
        SubmitDraws(render);
        submitSeconds += Seconds(begin);
        benchmark::DoNotOptimize(render.GetDrawNodeCount());
        render.EndFrame();

        begin = std::chrono::steady_clock::now();
        words.clear();
        nodes.clear();
        for (int32_t i = 0; i < DRAWS; ++i) {
            const uint32_t start = static_cast<uint32_t>(words.size());
            for (uint32_t word : pattern) words.push_back(word);
            nodes.push_back(MakeDrawNode(0, 0, 0, 0, static_cast<uint32_t>(i * 7919) & 0xFFFFFFFu, start + 11));
        }
        vectorSeconds += Seconds(begin);
        benchmark::DoNotOptimize(words.data());
        benchmark::DoNotOptimize(nodes.data());
    }
    const double draws = static_cast<double>(state.iterations()) * DRAWS;
    state.counters["ns/draw"] = submitSeconds * 1e9 / draws;
    state.counters["vector ns/draw"] = vectorSeconds * 1e9 / draws;
    state.counters["ratio"] = vectorSeconds > 0.0 ? submitSeconds / vectorSeconds : 0.0;
    state.counters["words/draw"] = static_cast<double>(wordsPerDraw);
    DestroyRenderObject();
    render.Clear();
    gRenderCapacities.mCommandBufferWords = savedWords;
}

BENCHMARK(DrawSubmissionAgainstVectors)->Unit(benchmark::kMillisecond);

}  // namespace
