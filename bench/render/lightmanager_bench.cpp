// The light manager's frame step with 512 flickering lights, beside building 512 two-value constant sets
// directly, on the null device in the same run. Both release the sets they replace and end the frame.
// The update reports its nanoseconds per light and its time as a multiple of the direct build's
// ("ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/render/benchrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"
#include "source/common/render/protolightmanager.h"

namespace {

constexpr int32_t LIGHTS = 512;
constexpr float FRAME = 1.0f / 60.0f;

cShaderConstantSetStack& Stack() { return *cSubmitRender::Instance().GetShaderConstantSetStack(); }

// The same work without the manager: one set of two values per light, the old one released.
struct tDirect {
    COORD4 mValues[LIGHTS][2];
    int32_t mSets[LIGHTS];
    tDirect() {
        for (int32_t& set : mSets) set = -1;
    }
    void Build() {
        static const uint32_t hash = HashTextCrc("gPointLight0Parameters");
        const int32_t index = cSubmitRender::Instance().GetShaderConstantNameRegistry()->GetConstantIndex(hash);
        cShaderConstantSetStack& stack = Stack();
        for (int32_t i = 0; i < LIGHTS; ++i) {
            mValues[i][1].x += 0.001f;
            if (mSets[i] != -1) stack.ReleaseSet(mSets[i]);
            stack.BeginSet(__FILE__, __LINE__);
            stack.SetConstant(hash, index, 2, mValues[i]);
            mSets[i] = stack.EndSet();
        }
        stack.ResetFrame();
    }
};

void BM_UpdateFlickeringLights(benchmark::State& state) {
    if (!MakeNullDeviceRender()) {
        state.SkipWithError("no null device");
        return;
    }
    cProtoLightManager manager(LIGHTS);
    for (int32_t i = 0; i < LIGHTS; ++i) {
        tLightDesc desc;
        desc.mNameHash = static_cast<uint32_t>(i + 1);
        desc.mPosition = COORD3(static_cast<float>(i), 1.0f, 0.0f);
        desc.mBaseColour = COORD4(1.0f, 0.5f, 0.25f, 1.0f);
        desc.mRange = 4.0f;
        desc.mFlickerType = 1 + i % NUM_FLICKER_TYPES;
        manager.BuildLightConstantSet(manager.AddLight(desc));
    }
    Stack().ResetFrame();
    int64_t frames = 0;
    for (auto _ : state) {
        manager.Update(FRAME);
        Stack().ResetFrame();
        ++frames;
    }
    // Both over as many frames again, timed by hand in the same run, for the ratio.
    const auto timed = [&](auto&& frame) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < frames; ++i) frame();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    tDirect direct;
    const double updateNs = timed([&] {
        manager.Update(FRAME);
        Stack().ResetFrame();
    });
    const double directNs = timed([&] { direct.Build(); });
    const double perFrame = static_cast<double>(frames > 0 ? frames : 1) * LIGHTS;
    state.counters["ns_per_light"] = updateNs / perFrame;
    state.counters["direct_ns_per_light"] = directNs / perFrame;
    state.counters["ratio"] = directNs > 0.0 ? updateNs / directNs : 0.0;
    manager.Clear();
    Stack().ResetFrame();
}
BENCHMARK(BM_UpdateFlickeringLights)->Unit(benchmark::kMicrosecond);

void BM_BuildSetsDirectly(benchmark::State& state) {
    if (!MakeNullDeviceRender()) {
        state.SkipWithError("no null device");
        return;
    }
    tDirect direct;
    for (auto _ : state) direct.Build();
    state.counters["lights"] = LIGHTS;
}
BENCHMARK(BM_BuildSetsDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
