// The actor draw's opening and closing steps: fourteen actors of the sample character, each lit by three
// lights, drawn into the main view with the steps (the lights' sets, the local SH set, the shader
// context flags, then all of it taken back) and, side by side in the same frames, the same body draws
// without them. Both report ms per frame, and "ratio" is the lit draws' time over the plain ones'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/render/benchrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t ACTORS = 14;
constexpr int32_t LIGHTS = 3;

// Everything the benchmark draws, built once and kept. The constructor returns at the first step
// that fails, so mMade stays false unless all fourteen actors are complete, and the benchmark
// checks it before touching anything else.
struct tDrawWorld {
    bool mMade = false;
    renderdata::tBytes mImage;
    cBigFile mArchive;
    cModel mBody;
    std::vector<std::unique_ptr<cModel>> mInstances;
    std::vector<std::unique_ptr<cHumanActor>> mActors;
    // A -1 marks a set not made yet; MakeLightSets fills only those entries.
    int32_t mLightSets[LIGHTS] = {-1, -1, -1};

    tDrawWorld() {
        gFinal = 1;
        if (!CreateBenchRenderObject(1 << 22)) return;
        InitRenderLibraryPools();
        renderdata::tModelFile rigs[renderdata::NUM_SAMPLE_CHARACTER_PARTS];
        // Each step feeds the next: rigs, model image, archive, then model. The short-circuit
        // keeps a later step from running on a failed one's output. The image is a member rather
        // than a local because the model is loaded with LOAD_CALLER_KEEPS_MEMORY, so its bytes
        // must outlive this constructor.
        if (!renderdata::SampleCharacterRigs(0, rigs) ||
            !renderdata::MakeModelImage(rigs[renderdata::SAMPLE_PART_FULL_BODY], &mImage) ||
            !mArchive.SetBuffer("body.big", mImage.data(), mImage.size(), false, false) ||
            !LoadModelResource(mBody, mArchive, MAP_RENDER, nullptr, 0, nullptr,
                               modelarchive::LOAD_CALLER_KEEPS_MEMORY))
            return;
        cDrawRender::DrawInstance()->BuildQueuedMaterials();
        if (cProtoShaderConstantManager::Create() == nullptr) return;
        // Only the first rig gets a model; the other four slots are null.
        const cModel* models[cGameActor::NUM_RIGS] = {&mBody, nullptr, nullptr, nullptr, nullptr};
        for (int32_t i = 0; i < ACTORS; ++i) {
            auto actor = std::make_unique<cNPCActor>(nullptr, 0, nullptr, nullptr, nullptr, 0);
            actor->BindModels(0, models);
            actor->SetInactive(false);
            // The actors stand in a row one unit apart, x running from -7 for the first to 6 for
            // the last.
            actor->SetPosition(COORD3(static_cast<float>(i) - 7.0f, -1.0f, 12.0f));
            actor->CaptureRenderState();
            mInstances.emplace_back(mBody.CreateInstance(true));
            if (!mInstances.back()) return;
            // The actor gets a plain pointer while mInstances owns the instance, so the instance
            // must stay alive as long as the actor may draw.
            actor->mModel = mInstances.back().get();
            actor->mModelPending = false;
            mActors.push_back(std::move(actor));
        }
        mMade = true;
    }
    // The lights' sets live as a light's do: made once, pushed and popped every frame.
    bool MakeLightSets() {
        cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
        if (stack == nullptr) return false;
        for (int32_t& set : mLightSets) {
            // Sets made by an earlier frame are kept. If the second one fails, the first stays
            // made and another call would start again at the second.
            if (set != -1) continue;
            static const COORD4 value(1.0f, 0.9f, 0.8f, 4.0f);
            stack->BeginSet(__FILE__, __LINE__);
            stack->SetConstant(0x4C494748u, 0, 1, &value);
            set = stack->EndSet();
            if (set == -1) return false;
        }
        return true;
    }
};

// The world is created on the first call and never deleted, so its destructor doesn't run at exit.
// A failed build isn't tried again: later calls return the same world with mMade still false.
tDrawWorld& DrawWorld() {
    static tDrawWorld* world = new tDrawWorld;
    return *world;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The body as the actor draw draws it, with the actors' stencil.
void DrawBody(cHumanActor& actor) {
    cSubmitRender& render = cSubmitRender::Instance();
    const cDrawState stencil(1, STENCIL_KEEP, STENCIL_KEEP, cHumanActor::STENCIL_OPERATION,
                             cHumanActor::STENCIL_COMPARE, cHumanActor::STENCIL_REFERENCE,
                             cHumanActor::STENCIL_READ_MASK, cHumanActor::STENCIL_WRITE_MASK, 0, STENCIL_KEEP,
                             STENCIL_KEEP, STENCIL_KEEP, cHumanActor::STENCIL_COMPARE, cHumanActor::STENCIL_REFERENCE,
                             cHumanActor::STENCIL_READ_MASK, cHumanActor::STENCIL_WRITE_MASK);
    // The state has to be set before the draw below and is still set on return; taking it back is
    // left to the caller.
    render.SetBaseDrawState(stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);
    actor.mModel->Draw(actor.GetPoseBuffer(), 0, false, 0, 0, false, 0, cHumanActor::DRAW_MODE_OPAQUE, 0);
}

void BM_LitActorDrawsAgainstPlainDraws(benchmark::State& state) {
    tDrawWorld& world = DrawWorld();
    if (!world.mMade) {
        state.SkipWithError("the render object or the sample character could not be made");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    double litSeconds = 0.0, plainSeconds = 0.0;
    uint64_t frames = 0;
    bool balanced = true;
    for (auto _ : state) {
        render.BeginFrame(0.0f);
        render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        if (!world.MakeLightSets()) {
            state.SkipWithError("the light sets could not be made");
            return;
        }
        tActorView view;
        view.mNumber = tActorView::MAIN_VIEW;
        view.mFrameNumber = render.GetFrameNumber();
        // Preparation runs once per frame, before either clock starts, so both passes draw the
        // same prepared actors and neither is charged for it.
        for (auto& actor : world.mActors) actor->PrepareRender(view);
        cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
        // The depth before both passes, which the check after the lit pass must find again.
        const int32_t depth = stack != nullptr ? stack->GetDepth() : 0;
        auto begin = std::chrono::steady_clock::now();
        for (auto& actor : world.mActors) {
            DrawBody(*actor);
            render.ResetBaseDrawState();
        }
        plainSeconds += Seconds(begin);
        begin = std::chrono::steady_clock::now();
        for (auto& actor : world.mActors) {
            // BeginDraw and EndDraw bracket each body draw inside the timed span; that pair is
            // what the lit time adds to the plain one.
            actor->BeginDraw(world.mLightSets, LIGHTS, tSHProbeBlend::DEFAULT_MATRICES);
            DrawBody(*actor);
            actor->EndDraw();
        }
        litSeconds += Seconds(begin);
        // Once false this stays false, so one unbalanced frame is enough to fail the run after the
        // loop.
        balanced = balanced && (stack == nullptr || stack->GetDepth() == depth);
        render.EndFrame();
        ++frames;
    }
    if (!balanced) state.SkipWithError("the closing steps left the constant set stack unbalanced");
    // Turns summed seconds into ms per frame: 0.9 s over 600 frames gives 0.9 * 1000 / 600 = 1.5
    // ms. With no frames the divisor is 1, which avoids dividing by zero.
    const double perFrame = 1e3 / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["lit_ms_per_frame"] = litSeconds * perFrame;
    state.counters["plain_ms_per_frame"] = plainSeconds * perFrame;
    state.counters["ratio"] = plainSeconds > 0.0 ? litSeconds / plainSeconds : 0.0;
}

// One iteration is one frame, so each side's figure averages 600 frames of fourteen draws, 8,400
// in all.
BENCHMARK(BM_LitActorDrawsAgainstPlainDraws)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
