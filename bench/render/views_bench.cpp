// The render views' and the post-processing chain's per-frame costs on the null device, each side by
// side in the same iterations with the plain work it stands for: the eighteen views' updates beside
// writing the same viewport and camera records directly, and the main view's post step (in the mode the
// profile selects) beside submitting the same number of plain full-screen quads. The counters give ns for both sides
// and their ratio. Then one frame of the sample level's room: the eighteen views' updates and renders
// (the post chain with them) over a subject that draws the room's model instances in every view, beside
// drawing the same instances straight into one pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/core/scene.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

constexpr int32_t WIDTH = 1280;
constexpr int32_t HEIGHT = 720;
constexpr int32_t NUM_VIEWS = 18;

// The sample level's room models loaded from the render data writer's images, and one placed instance
// per room instance, drawn as a static prop draws itself.
struct tRoomModels {
    struct tLoaded {
        std::string mName;
        std::vector<uint8_t> mImage;
        cBigFile mArchive;
        cModel mModel;
    };
    std::vector<std::unique_ptr<tLoaded>> mModels;
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<MATRIX44> mWorld;
    bool mMade = false;

    tRoomModels() {
        InitRenderLibraryPools();
        for (renderdata::tSampleLevelModel& model : renderdata::SampleLevelModels()) {
            auto loaded = std::make_unique<tLoaded>();
            loaded->mName = model.mName;
            if (!renderdata::MakeModelImage(model.mModel, &loaded->mImage) ||
                !loaded->mArchive.SetBuffer("room.big", loaded->mImage.data(), loaded->mImage.size(), false, false) ||
                !LoadModelResource(loaded->mModel, loaded->mArchive, MAP_RENDER, nullptr, 0, nullptr,
                                   modelarchive::LOAD_CALLER_KEEPS_MEMORY))
                return;
            mModels.push_back(std::move(loaded));
        }
        cDrawRender::DrawInstance()->BuildQueuedMaterials();
        for (const zonewrite::tSampleRoomPlacement& placement : zonewrite::SAMPLE_ROOM_PLACEMENTS)
            for (auto& model : mModels)
                if (model->mName == placement.mModel) {
                    mInstances.emplace_back(model->mModel.CreateInstance(true));
                    if (!mInstances.back()) return;
                    const float half = placement.mTurned ? 0.70710677f : 0.0f;
                    const QUAT turn(0.0f, half, 0.0f, placement.mTurned ? half : 1.0f);
                    const COORD3 at(placement.mPosition[0], placement.mPosition[1], placement.mPosition[2]);
                    mWorld.push_back(MATRIX44::FromQuatTranslation(turn, at));
                    mInstances.back()->UpdatePose(mWorld.back(), true);
                }
        mMade = mInstances.size() == static_cast<size_t>(zonewrite::SAMPLE_ROOM_INSTANCES);
    }
    void Draw() {
        for (size_t i = 0; i < mInstances.size(); ++i)
            mInstances[i]->DrawWithMatrix(mWorld[i], false, 0, 0, 0, false, cStaticProp::DRAW_OPAQUE);
    }
};

// The views' one subject; while it is given the room it draws the room's instances in every view.
class cBenchSubject : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 1; }
    void DrawView(cRenderView&) override {
        if (mRoom == nullptr) return;
        mRoom->Draw();
        ++mRoomDraws;
    }
    tRoomModels* mRoom = nullptr;
    int64_t mRoomDraws = 0;
};

// The render object on the null device with the sample shaders, the targets the views and the chain
// write, the constant manager, the full-screen quads and the shared targets; the eighteen views of the
// game's table, each resumed and following one subject. Made once.
struct tViewWorld {
    bool mMade = false;
    std::filesystem::path mFolder;
    std::unique_ptr<cRenderView> mViews[NUM_VIEWS];
    cBenchSubject mSubject;
    cPostProcess* mPost = nullptr;

    tViewWorld() {
        gAssertNoBreak = 1;
        InitThreads();
        CreateAsyncFileSystem(288);
        mFolder = std::filesystem::temp_directory_path() / "gm-views-bench";
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
        shaderbuild::tShaderBuild build;
        if (!renderdata::WriteSampleData(".") || !shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build) ||
            !shaderbuild::WriteShaderArchives(".", build.mArchives))
            return;
        window::SelectDriver(window::eDriver::Headless);
        cSubmitRender::Instance().Clear();
        if (!CreateRenderObject()) return;
        cDrawRender& render = *cDrawRender::DrawInstance();
        render.SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        render.SetInterface(new graphics::cNullInterface(graphics::tNullScript{}));
        tDisplaySettings settings;
        settings.mWidth = WIDTH;
        settings.mHeight = HEIGHT;
        render.SetDisplaySettings(settings);
        if (!render.InitDevice(WIDTH, HEIGHT, 0, 0, 0)) return;
        if (!render.InitViewportPools(512, cSubmitRender::MAX_DRAW_NODES, 256, 1024)) return;
        auto target = [&render](int32_t number, int32_t viewports, int32_t layers) {
            render.InitRenderTarget(number, viewports, "bench");
            for (int32_t viewport = 0; viewport < viewports; ++viewport)
                render.SetViewportInfo(number, viewport, layers, nullptr);
            render.SetDrawOrder(number, number);
        };
        for (int32_t cascade = 1; cascade <= 4; ++cascade) target(cascade, 4, 4);
        for (int32_t number : {20, 41, 57, 58}) target(number, 1, 16);
        for (int32_t number = 42; number <= 50; ++number) target(number, 1, 4);
        for (int32_t number = 59; number <= 83; ++number) target(number, 1, 1);
        target(84, 2, 16);
        render.SetRenderTargetInfo(84, 0, -1);
        render.SetRenderTargetInfo(57, 0, render.CreateRenderTarget(WIDTH, HEIGHT, 19, 0, 0, 0));
        cProtoShaderConstantManager::Create();
        render.SetStandardVertexFormat(cGFX::SLOT_TEXTURED, render.FindShaderDefinition("Textured"), 0);
        cGFX::Init();
        LookUpPostProcessShaders(gPostProcessShaders);
        if (!cPostProcess::CreateSharedTargets(WIDTH, HEIGHT)) return;

        cRenderView* main = new cRenderView(14, true);
        mViews[14].reset(main);
        for (int32_t i = 0; i < 4; ++i) mViews[i] = std::make_unique<cCSMRenderView>(i, main, 0.1f, 40.0f, i + 1);
        mViews[4] = std::make_unique<cEnvMapRenderView>(4);
        for (int32_t i = 5; i <= 13; ++i) mViews[i] = std::make_unique<cObjectRenderView>(i, 37 + i, 64);
        mViews[15] = std::make_unique<cFollowerRenderView>(15, main, 58);
        mViews[16] = std::make_unique<cMirrorRenderView>(16, 20);
        mViews[17] = std::make_unique<cRenderView>(17, false);
        for (auto& view : mViews) {
            view->SetCameraIndex(2);
            view->SetSuspended(false);
            view->AttachSceneObject(&mSubject);
        }
        main->SetRenderTarget(57, 0);
        mPost = main->GetPostProcess();
        mMade = mPost->CreateViewTargets();
    }
};

// The world and the room are kept to the end of the program, never destroyed: a later benchmark of the
// run shuts the render library's pools down, and their models and views would give blocks back to them.
tViewWorld& World() {
    static tViewWorld* world = new tViewWorld;
    return *world;
}

tRoomModels& Room() {
    static tRoomModels* room = new tRoomModels;
    return *room;
}

void ViewUpdatesAgainstDirectRecords(benchmark::State& state) {
    tViewWorld& world = World();
    if (!world.mMade) {
        state.SkipWithError("the render object or the views could not be made");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const MATRIX44 projection = MATRIX44::MakePerspective(45.0f, 1.3333334f, 0.1f, 1000.0f);
    const MATRIX44 view = world.mViews[14]->GetCamera().GetViewMatrix();
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    double updateSeconds = 0.0, directSeconds = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& each : world.mViews) each->Update();
        updateSeconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        for (auto& each : world.mViews) {
            const int32_t target = each->GetRenderTarget();
            const int32_t viewport = each->GetViewportIndex();
            render.SetViewportRect(target, viewport, rect);
            render.SetCameraRecord(target, viewport, 2, projection, view);
            render.SetViewportCamera(target, viewport, COORD4(0.0f, 0.0f, 0.0f, 1.0f), COORD4(0.0f, 0.0f, 1.0f, 1.0f),
                                     45.0f);
        }
        directSeconds += Seconds(t1);
        ++frames;
    }
    const double perFrame = 1e9 / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["18 updates ns"] = updateSeconds * perFrame;
    state.counters["direct records ns"] = directSeconds * perFrame;
    state.counters["ratio"] = directSeconds > 0.0 ? updateSeconds / directSeconds : 0.0;
}
BENCHMARK(ViewUpdatesAgainstDirectRecords)->Unit(benchmark::kMicrosecond);

void ChainAgainstPlainQuads(benchmark::State& state) {
    tViewWorld& world = World();
    if (!world.mMade) {
        state.SkipWithError("the render object or the views could not be made");
        return;
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    // The quads draw with a chain program whose only constant, the half-pixel offset, is pushed once.
    const uint32_t program = render.FindShaderDefinition("LT-Reducex8");
    cProtoShaderConstantManager& constants = *cProtoShaderConstantManager::Instance();
    double chainSeconds = 0.0, quadSeconds = 0.0;
    int32_t passes = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        render.BeginFrame(1.0f / 60.0f);
        const auto t0 = std::chrono::steady_clock::now();
        world.mPost->RunViewPostStep(*world.mViews[14]);
        chainSeconds += Seconds(t0);
        passes = world.mPost->GetPassCount();
        const auto t1 = std::chrono::steady_clock::now();
        const bool halfPixel = constants.PushHalfPixel(59);
        for (int32_t i = 0; i < passes; ++i) {
            render.SetRenderPass(59 + i, 0, 0, 0, 0, 0, nullptr, nullptr);
            cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, program, 0, OVERLAY_DRAW_STATE_A,
                              OVERLAY_DRAW_STATE_B);
        }
        if (halfPixel) constants.ReleaseSet(constants.Pop(SCSID_HALF_PIXEL));
        quadSeconds += Seconds(t1);
        render.EndFrame();
        ++frames;
    }
    const double perFrame = 1e9 / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["chain ns"] = chainSeconds * perFrame;
    state.counters["plain quads ns"] = quadSeconds * perFrame;
    state.counters["passes"] = passes;
    state.counters["ratio"] = quadSeconds > 0.0 ? chainSeconds / quadSeconds : 0.0;
}
BENCHMARK(ChainAgainstPlainQuads)->Unit(benchmark::kMicrosecond);

void SampleLevelFrameAgainstOnePass(benchmark::State& state) {
    tViewWorld& world = World();
    if (!world.mMade) {
        state.SkipWithError("the render object or the views could not be made");
        return;
    }
    tRoomModels& room = Room();
    if (!room.mMade) {
        state.SkipWithError("the room's models could not be loaded");
        return;
    }
    // The main view stands where the main-menu camera does, looking into the room.
    cCameraRecord& camera = world.mViews[14]->GetCamera();
    const cCameraRecord saved = camera;
    camera.mPosition = COORD3(0.0f, 1.7f, -8.0f);
    camera.mLook = COORD3(0.0f, 0.0f, 1.0f);
    camera.mMatrixValid = 0;
    world.mSubject.mRoom = &room;
    world.mSubject.mRoomDraws = 0;
    cDrawRender& render = *cDrawRender::DrawInstance();
    cProtoShaderConstantManager& constants = *cProtoShaderConstantManager::Instance();
    double frameSeconds = 0.0, passSeconds = 0.0;
    int32_t frameNodes = 0, passNodes = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        render.BeginFrame(1.0f / 60.0f);
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& view : world.mViews) view->Update();
        for (auto& view : world.mViews) view->PostUpdate();
        bool globals = constants.PushFrameGlobals();
        for (auto& view : world.mViews) view->Render();
        if (globals) constants.PopFrameGlobals();
        frameSeconds += Seconds(t0);
        frameNodes = render.GetDrawNodeCount();
        render.EndFrame();

        render.BeginFrame(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        globals = constants.PushFrameGlobals();
        render.SetRenderPass(57, 0, 2, 0, 0, 0, nullptr, nullptr);
        room.Draw();
        if (globals) constants.PopFrameGlobals();
        passSeconds += Seconds(t1);
        passNodes = render.GetDrawNodeCount();
        render.EndFrame();
        ++frames;
    }
    world.mSubject.mRoom = nullptr;
    camera = saved;
    const double perFrame = 1e9 / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["frame ns"] = frameSeconds * perFrame;
    state.counters["one pass ns"] = passSeconds * perFrame;
    state.counters["frame nodes"] = frameNodes;
    state.counters["pass nodes"] = passNodes;
    state.counters["views drawn"] =
        static_cast<double>(world.mSubject.mRoomDraws) / static_cast<double>(frames > 0 ? frames : 1);
    state.counters["ratio"] = passSeconds > 0.0 ? frameSeconds / passSeconds : 0.0;
}
BENCHMARK(SampleLevelFrameAgainstOnePass)->Unit(benchmark::kMicrosecond);

}  // namespace
