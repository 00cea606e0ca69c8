// The lighting's per-frame costs, each side by side in the same iterations with the plain work it
// stands for: blending two lighting settings (a plain loop blending 160 floats beside it), one frame's
// frame globals, scene sets and post sets pushed and popped on the null device's stack (copying the same
// COORD4s into a plain array beside it), and the lighting manager's update during a cross-fade (the two
// hour blends and the one Lerp it makes beside it). The counters give ns for both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

namespace {

constexpr int32_t BLENDS = 1000;

void LerpAgainstPlainBlend(benchmark::State& state) {
    cLightingSettings a;
    cLightingSettings b;
    b.mKeyLightDirection = COORD3(-0.3f, -1.0f, 0.4f);
    b.mSunLightDirection = COORD3(0.2f, -0.5f, 0.1f);
    b.mFogStart = 10.0f;
    cLightingSettings out;
    float plainA[cLightingSettings::NUM_VALUES];
    float plainB[cLightingSettings::NUM_VALUES];
    float plainOut[cLightingSettings::NUM_VALUES];
    std::memcpy(plainA, &a, sizeof(plainA));
    std::memcpy(plainB, &b, sizeof(plainB));
    double lerpSeconds = 0.0, plainSeconds = 0.0;
    uint64_t blends = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BLENDS; ++i) {
            out.Lerp(a, b, static_cast<float>(i) / BLENDS);
            benchmark::DoNotOptimize(out);
        }
        lerpSeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BLENDS; ++i) {
            const float t = static_cast<float>(i) / BLENDS;
            for (int32_t n = 0; n < cLightingSettings::NUM_VALUES; ++n)
                plainOut[n] = plainA[n] * (1.0f - t) + plainB[n] * t;
            benchmark::DoNotOptimize(plainOut);
        }
        plainSeconds += Seconds(t1);
        blends += BLENDS;
    }
    const double perBlend = 1e9 / static_cast<double>(blends > 0 ? blends : 1);
    state.counters["Lerp ns"] = lerpSeconds * perBlend;
    state.counters["plain ns"] = plainSeconds * perBlend;
    state.counters["ratio"] = plainSeconds > 0.0 ? lerpSeconds / plainSeconds : 0.0;
}
BENCHMARK(LerpAgainstPlainBlend)->Unit(benchmark::kMicrosecond);

// The game object, a game scene over a running level, and the two managers, made once.
struct tFrameWorld {
    bool mMade = false;
    cScene* mScene = nullptr;
    cLevel* mLevel = nullptr;
    cProtoShaderConstantManager* mConstants = nullptr;
    tFrameWorld() {
        // The scene complains of what a benchmark does not bring (ragdoll files); it carries on.
        gAssertNoBreak = 1;
        InitThreads();
        CreateAsyncFileSystem(288);
        cSubmitRender::Instance().Clear();
        if (!CreateRenderObject()) return;
        cGame::Create();
        mScene = new cScene;
        cGame::Instance()->SetObject(mScene);
        mScene->Reset();
        cGame::Instance()->GetViewport(cGame::MAIN_VIEWPORT)->AttachSceneObject(mScene);
        mLevel = new cLevel;
        mLevel->SetRunning(true);
        cLevel::SetInstance(mLevel);
        mConstants = cProtoShaderConstantManager::Create();
        cAnimatedPostFXManager::Create();
        mMade = mConstants != nullptr;
    }
    // One frame's pushes and pops; how many COORD4s they copied into the frame's memory.
    int32_t PushAndPop() {
        cSubmitRender& render = cSubmitRender::Instance();
        const cLightingSettings& s = gCurrentLightingSettings;
        const int32_t used = render.GetUsedCOORD4s();
        mConstants->PushFrameGlobals();
        mConstants->PushSceneConstants(mScene);
        mConstants->PushPostFX(s.mBrightThreshold, s.mBrightOffset, s.mBloomScale, s.mMiddleGray, s.mLumScale,
                               s.mLwhite, s.mMinLum, s.mTransitionRate, s.mAvgLum, s.mMaxLum, MATRIX44{}, MATRIX44{});
        const int32_t copied = render.GetUsedCOORD4s() - used;
        mConstants->ReleaseSet(mConstants->Pop(SCSID_POST_FX2));
        mConstants->ReleaseSet(mConstants->Pop(SCSID_POST_FX1));
        mConstants->PopSceneConstants();
        mConstants->PopFrameGlobals();
        return copied;
    }
};

// Both benchmarks share the one game and scene.
tFrameWorld& FrameWorld() {
    static tFrameWorld world;
    return world;
}

void FramePushesAgainstPlainCopy(benchmark::State& state) {
    tFrameWorld& world = FrameWorld();
    if (!world.mMade) {
        state.SkipWithError("the render object or the scene could not be made");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    // The plain side copies as many COORD4s as the frame's sets copy into the frame's memory.
    render.BeginFrame(0.0f);
    const int32_t count = world.PushAndPop();
    render.EndFrame();
    if (count <= 0) {
        state.SkipWithError("the frame pushed nothing");
        return;
    }
    std::vector<COORD4> source(static_cast<size_t>(count), COORD4(1.0f, 2.0f, 3.0f, 4.0f));
    std::vector<COORD4> plain(source.size());
    double pushSeconds = 0.0, copySeconds = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        render.BeginFrame(0.0f);
        const auto t0 = std::chrono::steady_clock::now();
        world.PushAndPop();
        pushSeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(static_cast<void*>(plain.data()), source.data(), source.size() * sizeof(COORD4));
        benchmark::DoNotOptimize(plain.data());
        copySeconds += Seconds(t1);
        render.EndFrame();
        ++frames;
    }
    const double perFrame = 1e9 / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["push ns"] = pushSeconds * perFrame;
    state.counters["copy ns"] = copySeconds * perFrame;
    state.counters["ratio"] = copySeconds > 0.0 ? pushSeconds / copySeconds : 0.0;
    state.counters["COORD4s"] = static_cast<double>(source.size());
}
BENCHMARK(FramePushesAgainstPlainCopy)->Unit(benchmark::kMicrosecond);

// Two volumes side by side, each with its own (missing, so default) table file.
constexpr const char FADE_LAYOUT[] = R"(
cPolygonLarge QuadA { NumVertex = 4 Vertex0 = "0,0,-10" Vertex1 = "10,0,-10" Vertex2 = "10,0,10" Vertex3 = "0,0,10" }
cPolygonLarge QuadB { NumVertex = 4 Vertex0 = "10,0,-10" Vertex1 = "20,0,-10" Vertex2 = "20,0,10" Vertex3 = "10,0,10" }
cLightContextVolume VolumeA { QuadName = "QuadA" ContextFileName = "a.csv" }
cLightContextVolume VolumeB { QuadName = "QuadB" ContextFileName = "b.csv" }
)";

void FadeUpdateAgainstTwoBlendsAndALerp(benchmark::State& state) {
    tFrameWorld& world = FrameWorld();
    if (!world.mMade) {
        state.SkipWithError("the render object or the scene could not be made");
        return;
    }
    if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
    cScene& scene = *world.mScene;
    cLayoutObjectManager& layout = *scene.GetLayoutObjectManager();
    layout.Clear();
    const char* cursor = FADE_LAYOUT;
    cLightingManager& lighting = *scene.GetLightingManager();
    // A fade long enough never to end while measured.
    cLightingManager::sFadeSeconds = 1e5f;
    const COORD3 inA(5.0f, 0.0f, 0.0f);
    const COORD3 inB(15.0f, 0.0f, 0.0f);
    cRenderView& main = *cGame::Instance()->GetViewport(cGame::MAIN_VIEWPORT);
    main.GetCamera().mPosition = inA;
    if (!layout.ParseFile(FADE_LAYOUT, &cursor, nullptr, 0, "bench layout")) {
        state.SkipWithError("the layout could not be read");
        return;
    }
    lighting.LoadLevel();
    main.GetCamera().mPosition = inB;
    scene.Update(0.2f);
    if (lighting.GetTransitionState() != cLightingManager::TRANSITION_FADING) {
        state.SkipWithError("no cross-fade started");
        return;
    }
    cLightingSettings from;
    cLightingSettings to;
    cLightingSettings out;
    double updateSeconds = 0.0, plainSeconds = 0.0;
    uint64_t updates = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BLENDS; ++i) lighting.Update(cLightingManager::MODE_GAMEPLAY, 12.5f, inB);
        benchmark::DoNotOptimize(gCurrentLightingSettings);
        updateSeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BLENDS; ++i) {
            lighting.GetHourBlend(0, 12, 0.5f, from);
            lighting.GetHourBlend(1, 12, 0.5f, to);
            out.Lerp(from, to, static_cast<float>(i) / BLENDS);
            benchmark::DoNotOptimize(out);
        }
        plainSeconds += Seconds(t1);
        updates += BLENDS;
    }
    cLightingManager::sFadeSeconds = 3.0f;
    const double perUpdate = 1e9 / static_cast<double>(updates > 0 ? updates : 1);
    state.counters["Update ns"] = updateSeconds * perUpdate;
    state.counters["blends ns"] = plainSeconds * perUpdate;
    state.counters["ratio"] = plainSeconds > 0.0 ? updateSeconds / plainSeconds : 0.0;
}
BENCHMARK(FadeUpdateAgainstTwoBlendsAndALerp)->Unit(benchmark::kMicrosecond);

}  // namespace
