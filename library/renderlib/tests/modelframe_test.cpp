// A sample model drawn on the GL device through model drawing: the sample crate, its strip given the
// sample StaticStrip program and the sample rings texture, one instance placed in front of a perspective
// camera and drawn with cModel::Draw; the back buffer read back before the present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using testsupport::cAssertRecorder;

constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
constexpr int32_t TARGET = 0;
constexpr float CLEAR[4] = {0.0f, 0.0f, 0.25f, 1.0f};

std::vector<uint32_t> gModelReadBack;
const auto ReadModelFrame = &rendertesting::ReadBackFrame<gModelReadBack, WIDTH, HEIGHT>;

class ModelFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        InitRenderLibraryPools();
    }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        mInstance.reset();
        mModel = cModel{};
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    // The render object on the GL device with the scene's target cleared in *render; null (the test
    // failed under CI, else skipped) without a device.
    void StartGlFrame(const char* what, shaderbuild::tShaderBuild* build, cDrawRender** render) {
        *render = nullptr;
        graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, build);
        if (HasFailure()) return;
        if (device == nullptr) {
            if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for " << what;
            GTEST_SKIP() << "no OpenGL 3.3 device here; " << what << " is not checked";
        }
        *render = cDrawRender::DrawInstance();
        (*render)->InitRenderTarget(TARGET, 1, "modelframe");
        (*render)->SetViewportInfo(TARGET, 0, 1, "scene");
        (*render)->SetRenderTargetInfo(TARGET, 0, -1);
        (*render)->SetRenderTargetTexture(TARGET, -1);
        (*render)->SetRenderTargetClear(TARGET, true, true, COORD4{CLEAR[0], CLEAR[1], CLEAR[2], CLEAR[3]}, 1.0f);
    }

    // The main-menu level's crate with its wood texture, as the level loads them, into mInstance.
    void LoadLevelCrate(cDrawRender& render) {
        renderdata::tModelFile crate;
        renderdata::tNamedImage texture;
        for (const renderdata::tSampleLevelModel& model : renderdata::SampleLevelModels())
            if (model.mName == "level_crate") {
                crate = model.mModel;
                texture = model.mTextures[0];
            }
        ASSERT_FALSE(crate.mMeshes.empty()) << "the level has no crate";
        ASSERT_TRUE(renderdata::MakeModelImage(crate, &mImage));
        ASSERT_TRUE(mOuter.SetBuffer("level_crate.big", mImage.data(), mImage.size(), false, false));
        ASSERT_TRUE(
            LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        mInstance.reset(mModel.CreateInstance(true));
        ASSERT_NE(mInstance, nullptr);
        ASSERT_TRUE(renderdata::WriteTextureSet("level_crate.tex", {texture}));
        const int32_t set = render.LoadTextureSetByName("level_crate.tex", MAP_RENDER, 0, 0);
        const int32_t wood = render.GetTextureSetTexture(set, 0);
        ASSERT_NE(wood, render.GetMissingTexture());
        EXPECT_EQ(mInstance->SetTextureByName("level_crate", wood), 1);
    }

    // Three frames of the crate below the camera, which looks down at it a little (its top and its
    // front face show), under the scene's sets with the key light given, no ambient, fog that starts
    // far behind it and, when given, point light 0; the last frame is read back into gModelReadBack.
    void DrawLevelCrate(cDrawRender& render, const COORD4 (&key)[4], const COORD4* point) {
        cShaderConstantSetStack& stack = *render.GetShaderConstantSetStack();
        cShaderConstantNameRegistry& names = *render.GetShaderConstantNameRegistry();
        auto add = [&](const char* name, int32_t count, const COORD4* values) {
            const uint32_t hash = HashTextCrc(name);
            stack.SetConstantCopy(hash, names.GetConstantIndex(hash), count, values);
        };
        const COORD4 zero[12] = {};
        const COORD4 fog[2] = {{1000.0f, 0.001f, 0.0f, 1.0f}, {}};
        const COORD4 camera[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

        const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 50.0f);
        MATRIX44 view = MatrixFromAxisAngle(COORD3{1.0f, 0.0f, 0.0f}, -0.45f);
        MATRIX44 world;
        world.SetTranslation(COORD3{0.0f, -1.6f, 3.0f});
        gModelReadBack.clear();
        for (int32_t frame = 0; frame < 3; ++frame) {
            if (frame == 2) gAfterEndOfSceneHook = ReadModelFrame;
            render.BeginFrame(1.0f / 60.0f);
            ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = projection;
            *render.GetViewMatrix() = view;
            stack.BeginSet(__FILE__, __LINE__);
            add("gSHMatrices", 12, zero);
            add("gKeyLightParameters", 4, key);
            add("gFogParameters", 2, fog);
            add("gMiscParameters", 1, zero);
            add("gCameraParameters", 2, camera);
            add("gUVOffset01", 1, zero);
            if (point != nullptr) add("gPointLight0Parameters", 2, point);
            const int32_t scene = stack.EndSet();
            stack.Push(scene, SCSID_VSH1);
            render.PushTransparencyParameters(COORD4{1.0f, 1.0f, 1.0f, 1.0f});
            mInstance->DrawWithMatrix(world, true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0, nullptr);
            render.PopAndReleaseTransparency();
            stack.ReleaseSet(stack.Pop(SCSID_VSH1));
            render.EndFrame();
        }
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "model frame heap"};
    std::filesystem::path mSavedFolder;
    renderdata::tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
    std::unique_ptr<cModel> mInstance;
};

TEST_F(ModelFrameTest, TheSampleCrateIsDrawnOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    cDrawRender* started = nullptr;
    StartGlFrame("the model frame", &build, &started);
    if (started == nullptr) return;
    cDrawRender& render = *started;
    uint32_t shader = 0;
    for (const shaderbuild::tBuiltShader& built : build.mShaders)
        if (built.mName == "StaticStrip") shader = built.mId;
    ASSERT_NE(shader, 0u) << "the sample shaders have no StaticStrip program";

    // The sample crate, its strip bound to the StaticStrip program and its material's texture on sampler 0.
    renderdata::tModelFile crate = renderdata::SampleStaticProp();
    std::vector<uint32_t>& commands = crate.mMeshes[0].mStrips[0].mCommands;
    commands.insert(commands.begin(),
                    {MakeCommand(SET_SHADER, 0), shader, MakeCommand(SET_TEXTURE, PackSlotHandle(0, 0)),
                     MakeCommand(SET_TEXTURE_STATE, PackSlotHandle(0, 0))});
    ASSERT_TRUE(renderdata::MakeModelImage(crate, &mImage));
    ASSERT_TRUE(mOuter.SetBuffer("crate.big", mImage.data(), mImage.size(), false, false));
    ASSERT_TRUE(
        LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
    mInstance.reset(mModel.CreateInstance(true));
    ASSERT_NE(mInstance, nullptr);
    const int32_t rings = render.LoadTexture("data/system/bullseye.qzt", MAP_RENDER, 0, 0);
    ASSERT_NE(rings, render.GetMissingTexture());
    EXPECT_EQ(mInstance->SetTextureByName("zone_floor", rings), 1);

    // The crate (a unit box standing on its origin) 3 units in front of the camera, turned a little so
    // that two of its faces show.
    const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 50.0f);
    MATRIX44 world = MatrixFromAxisAngle(COORD3{0.0f, 1.0f, 0.0f}, 0.5f);
    world.SetTranslation(COORD3{0.0f, -0.5f, 3.0f});
    gModelReadBack.clear();
    for (int32_t frame = 0; frame < 3; ++frame) {
        if (frame == 2) gAfterEndOfSceneHook = ReadModelFrame;
        render.BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        *render.GetProjectionMatrix() = projection;
        *render.GetViewMatrix() = MATRIX44();
        // The strip program fades by the transparency the scene pushes: opaque here.
        render.PushTransparencyParameters(COORD4{1.0f, 1.0f, 1.0f, 1.0f});
        mInstance->DrawWithMatrix(world, true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0, nullptr);
        render.PopAndReleaseTransparency();
        render.EndFrame();
    }
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gModelReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);

    auto pixel = [&](int32_t x, int32_t y) { return gModelReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu; };
    const uint32_t clear = 0x00003Fu;  // each channel x 255, cut
    EXPECT_EQ(pixel(2, 2), clear) << std::hex << pixel(2, 2);
    EXPECT_EQ(pixel(WIDTH - 3, HEIGHT - 3), clear);
    // The crate covers the middle of the picture with the texture: not the clear, and more than one colour.
    int32_t covered = 0;
    uint32_t first = 0;
    bool varied = false;
    for (int32_t y = HEIGHT / 2 - 10; y < HEIGHT / 2 + 10; ++y) {
        for (int32_t x = WIDTH / 2 - 10; x < WIDTH / 2 + 10; ++x) {
            const uint32_t p = pixel(x, y);
            if (p == clear) continue;
            if (covered++ == 0) first = p;
            varied = varied || p != first;
        }
    }
    EXPECT_EQ(covered, 400) << "the crate does not cover the middle of the frame";
    EXPECT_TRUE(varied) << "the crate is drawn without its texture: " << std::hex << first;
    // Nothing of it reaches the left and right edges.
    for (int32_t y = 0; y < HEIGHT; y += 8) {
        EXPECT_EQ(pixel(0, y), clear) << y;
        EXPECT_EQ(pixel(WIDTH - 1, y), clear) << y;
    }
}

// The main-menu level's crate on the lit static strip program: lit only by a key light straight from above
// (every other lighting value zero), its top shows the key light's colour times its texture while its
// sides stay black, so the program reads the pushed key light and lights by the normal.
TEST_F(ModelFrameTest, TheLevelCrateIsLitByTheKeyLightOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    cDrawRender* started = nullptr;
    StartGlFrame("the lit model frame", &build, &started);
    if (started == nullptr) return;
    cDrawRender& render = *started;

    ASSERT_NO_FATAL_FAILURE(LoadLevelCrate(render));

    // The scene sets as the scene pushes them: a white key light from straight above, no ambient and
    // fog that starts far behind the crate.
    const COORD4 key[4] = {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, {}};
    ASSERT_NO_FATAL_FAILURE(DrawLevelCrate(render, key, nullptr));
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gModelReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    auto pixel = [&](int32_t x, int32_t y) { return gModelReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu; };
    const uint32_t clear = 0x00003Fu;
    // Down the middle column: the clear, the lit top (the wood's own colours), the black front, the clear.
    int32_t lit = 0, black = 0;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        const uint32_t p = pixel(WIDTH / 2, y);
        if (p == clear) continue;
        if (p == 0) {
            ++black;
        } else {
            ++lit;
            EXPECT_GT((p >> 16) & 0xFFu, 0x50u) << std::hex << p << " at " << std::dec << y;
        }
    }
    EXPECT_GT(lit, 4) << "the top is not lit";
    EXPECT_GT(black, 4) << "the front, facing away from the light, is lit";
}

TEST_F(ModelFrameTest, TheLevelCrateTakesAPointLightsPoolOfLightOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    cDrawRender* started = nullptr;
    StartGlFrame("the point-lit model frame", &build, &started);
    if (started == nullptr) return;
    cDrawRender& render = *started;

    ASSERT_NO_FATAL_FAILURE(LoadLevelCrate(render));

    // No key light and no ambient: only a red point light in front of the crate, between it and the
    // camera, lights it.
    const COORD4 key[4] = {{0.0f, 1.0f, 0.0f, 0.0f}, {}, {}, {}};
    const COORD4 point[2] = {{0.0f, -1.4f, 1.2f, 1.0f}, {3.0f, 0.0f, 0.0f, 4.0f}};
    ASSERT_NO_FATAL_FAILURE(DrawLevelCrate(render, key, point));
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gModelReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    auto pixel = [&](int32_t x, int32_t y) { return gModelReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu; };
    const uint32_t clear = 0x00003Fu;
    // Down the middle column: the front face, facing the light, in the light's red alone; the top,
    // above the light, dark.
    int32_t red = 0, other = 0;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        const uint32_t p = pixel(WIDTH / 2, y);
        if (p == clear || p == 0) continue;
        if (((p >> 16) & 0xFFu) > 0x20u && (p & 0xFFFFu) == 0)
            ++red;
        else
            ++other;
    }
    EXPECT_GT(red, 4) << "the face towards the point light takes no red";
    EXPECT_EQ(other, 0) << "some pixel took light that is not the point light's red";
}

}  // namespace
