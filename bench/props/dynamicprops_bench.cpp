// The price of handing a dynamic prop's work to its game object: 2048 ready props ticked for 600
// frames, once without game objects and once with an all-default game object on every prop, side by
// side in each iteration. Reports nanoseconds per prop and frame both ways and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"

namespace {

constexpr int32_t PROPS = cEnvironmentManager::NUM_PROP_SLOTS;
constexpr int32_t FRAMES = 600;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;

std::vector<cDynamicProp*> MakeReadyProps(cEnvironmentManager& manager) {
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < PROPS; ++i) {
        tDynamicPropParams params;
        params.mName = "Crate";
        params.mPosition = COORD3(static_cast<float>(i % 64), 0.0f, static_cast<float>(i / 64));
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mFlag |= cDynamicProp::FLAG_NO_FADE_IN;
        prop->mFadeAlpha = 0.0f;
        props.push_back(prop);
    }
    return props;
}

// One frame as the environment manager runs it: the tick, then the step after the physics.
void RunFrames(const std::vector<cDynamicProp*>& props) {
    for (int32_t frame = 0; frame < FRAMES; ++frame) {
        for (cDynamicProp* prop : props) {
            prop->Tick(FRAME_SECONDS);
            prop->PostPhysicsUpdate(FRAME_SECONDS);
        }
    }
}

void BM_DynamicPropTickWithAndWithoutGameObjects(benchmark::State& state) {
    auto bare = std::make_unique<cEnvironmentManager>(nullptr);
    auto delegating = std::make_unique<cEnvironmentManager>(nullptr);
    const std::vector<cDynamicProp*> bareProps = MakeReadyProps(*bare);
    const std::vector<cDynamicProp*> delegatingProps = MakeReadyProps(*delegating);
    std::vector<std::unique_ptr<testsupport::cTestGameObject>> objects;
    for (cDynamicProp* prop : delegatingProps) {
        objects.push_back(std::make_unique<testsupport::cTestGameObject>(prop));
        prop->SetExtension(objects.back().get());
    }
    double bareSeconds = 0.0;
    double delegatingSeconds = 0.0;
    using tClock = std::chrono::steady_clock;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        RunFrames(bareProps);
        const tClock::time_point middle = tClock::now();
        RunFrames(delegatingProps);
        const tClock::time_point end = tClock::now();
        benchmark::DoNotOptimize(bareProps.front()->mFadeAlpha);
        benchmark::DoNotOptimize(delegatingProps.front()->mFadeAlpha);
        bareSeconds += std::chrono::duration<double>(middle - start).count();
        delegatingSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double updates = static_cast<double>(state.iterations()) * PROPS * FRAMES;
    state.counters["bare_ns_per_prop_frame"] = bareSeconds * 1e9 / updates;
    state.counters["game_object_ns_per_prop_frame"] = delegatingSeconds * 1e9 / updates;
    state.counters["ratio_game_object_to_bare"] = bareSeconds > 0.0 ? delegatingSeconds / bareSeconds : 0.0;
    for (cDynamicProp* prop : delegatingProps) prop->SetExtension(nullptr);
}
BENCHMARK(BM_DynamicPropTickWithAndWithoutGameObjects)->Unit(benchmark::kMillisecond);

}  // namespace
