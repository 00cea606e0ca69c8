// Drawing 8192 glyphs of the sample font with one DrawText into the frame's text buffer on the null
// device, side by side in the same run with a plain loop writing the same 32768 vertices (position and
// texture coordinates) into an array. Both report ns per glyph; the ratio (DrawText's time over the
// loop's) is the price of the glyph lookups, kerning, matrix and the draw around them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/utf8.h"
#include "tools/renderdata/renderdata.h"

namespace {

// The glyph capacity, the length of the text and the divisor of the results at once. Four vertices
// a glyph give the 32768 vertices.
constexpr int32_t GLYPHS = 8192;

void DrawTextAgainstPlainLoop(benchmark::State& state) {
    const int32_t savedGlyphs = gRenderCapacities.mTextGlyphs;
    // Set before the render object is created, to exactly one draw's glyphs. It is a global shared
    // with the other benchmarks, hence the saved value.
    gRenderCapacities.mTextGlyphs = GLYPHS;
    InitThreads();
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    renderdata::tBytes image;
    // The steps run left to right and stop at the first that fails, so Init runs only once the
    // pools and the font image exist.
    if (!CreateRenderObject() || !render.InitViewportPools(16, cSubmitRender::MAX_DRAW_NODES, 4, 16) ||
        !renderdata::MakeFontImage(renderdata::MakeSampleFont(), &image) || !render.Init()) {
        state.SkipWithError("no render object");
        return;
    }
    render.InitRenderTarget(0, 1, "bench");
    render.SetViewportInfo(0, 0, 4, "bench");
    render.SetRenderTargetInfo(0, 0, render.CreateRenderTarget(1280, 720, 20, 0, 0, 0));
    const int32_t font = render.GetFontManager()->LoadFontFromImage(image.data(), image.size(), "bench.qzf");
    std::string text;
    // Cycles through the codes 32 to 126: i = 94 gives 126 and i = 95 starts again at 32. Each is
    // one byte in UTF-8, so the byte count equals the character count.
    for (int32_t i = 0; i < GLYPHS; ++i) text += static_cast<char>(32 + i % 95);
    cUtf8String string(text.c_str());
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const MATRIX44 identity;

    double drawSeconds = 0.0;
    double loopSeconds = 0.0;
    bool complete = true;
    std::vector<float> vertices(static_cast<size_t>(GLYPHS) * 4 * cSubmitRender::TEXT_VERTEX_FLOATS);
    for (auto _ : state) {
        // Starting the frame, setting the pass and ending the frame lie outside the two clock
        // spans. They do count in the benchmark's own reported time, so compare the sides by the
        // counters.
        render.BeginFrame(0.0f);
        render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        COORD3 pen{0.0f, 0.5f, 0.0f};
        auto begin = std::chrono::steady_clock::now();
        render.DrawText(font, pen, colour, &string, 0, GLYPHS - 1, {}, 1.0f, identity, 1.0f);
        drawSeconds += Seconds(begin);
        // Read before the frame ends. One frame with another count keeps the flag false for the
        // rest of the run, and the result is then reported as an error.
        complete = complete && render.GetTextGlyphCount() == GLYPHS;
        render.EndFrame();

        begin = std::chrono::steady_clock::now();
        float x = 0.0f;
        float* out = vertices.data();
        for (int32_t i = 0; i < GLYPHS; ++i) {
            // A fixed glyph of 6 by 8 pixels, as fractions of the 1280 x 720 target.
            const float x1 = x + 6.0f / 1280.0f, y1 = 0.5f + 8.0f / 720.0f;
            // Stands in for a glyph lookup with 16 columns and 6 rows: i = 17 gives u = 1/16 and v
            // = 5/6.
            const float u = static_cast<float>(i % 16) / 16.0f, v = static_cast<float>(i % 6) / 6.0f;
            const float quad[4][cSubmitRender::TEXT_VERTEX_FLOATS] = {{x, 0.5f, 0.0f, u, v},
                                                                      {x, y1, 0.0f, u, v + 0.05f},
                                                                      {x1, y1, 0.0f, u + 0.05f, v + 0.05f},
                                                                      {x1, 0.5f, 0.0f, u + 0.05f, v}};
            for (const auto& vertex : quad)
                for (float value : vertex) *out++ = value;
            // The next quad starts at this one's right edge, as a pen would advance.
            x = x1;
        }
        loopSeconds += Seconds(begin);
        benchmark::DoNotOptimize(vertices.data());
    }
    if (!complete) state.SkipWithError("not every glyph was drawn");
    const double glyphs = static_cast<double>(state.iterations()) * GLYPHS;
    state.counters["ns/glyph"] = drawSeconds * 1e9 / glyphs;
    state.counters["loop ns/glyph"] = loopSeconds * 1e9 / glyphs;
    state.counters["ratio"] = loopSeconds > 0.0 ? drawSeconds / loopSeconds : 0.0;
    // Teardown goes from the render object to the threads, and the shared capacity is put back
    // last.
    render.Shutdown();
    DestroyRenderObject();
    render.Clear();
    ShutdownThreads();
    gRenderCapacities.mTextGlyphs = savedGlyphs;
}

BENCHMARK(DrawTextAgainstPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
