// The post-processing chain over the sample shaders. On the null device: the shared targets and their
// sizes, the passes of modes 0, 1 and 2 in order (name, program, render target, target texture, inputs
// and their states) and the named events they draw under, the debug redirect, and nothing without the shared targets.
// On the GL device (llvmpipe): a known hdr input (a constant field with one bright spot) read back through the chain:
// the exposure after one and after several frames, the bright pass's spot, and the composite's regions
// under an overlay. The scene's other GL read-backs share this device set-up: sky, mirrors, environment
// maps, shadow cascades and a world decal.
#include "source/common/render/postprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/colourcubes.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/scenelighting.h"
#include "source/common/render/skinneddecallayers.h"
#include "source/common/render/skyandsun.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using testsupport::cAssertRecorder;

constexpr int32_t WIDTH = 128;
constexpr int32_t HEIGHT = 96;
constexpr int32_t HDR_TARGET = 57;
// The hdr input: a field of 0.75 with an 8 x 8 spot of 8.0 whose corner is at (SPOT_X, SPOT_Y).
constexpr float FIELD = 0.75f;
constexpr float SPOT = 8.0f;
constexpr int32_t SPOT_X = 32;
constexpr int32_t SPOT_Y = 40;
constexpr int32_t SPOT_SIZE = 8;

uint16_t Half(float value) {
    // The values the tests use are exact in half precision: 0.75 and 8.0.
    if (value == 0.0f) return 0;
    int32_t exponent = 0;
    const float mantissa = std::frexp(value, &exponent);  // value = mantissa x 2^exponent, mantissa in [0.5, 1)
    const auto bits = static_cast<uint16_t>((exponent + 14) << 10);
    return static_cast<uint16_t>(bits | static_cast<uint16_t>((mantissa * 2.0f - 1.0f) * 1024.0f));
}

// A one-texel A8R8G8B8 texture file of one grey.
bool WriteGreyTexel(const std::string& path, uint8_t grey) {
    renderdata::tQztFile image;
    image.mFormat = renderdata::QZT_A8R8G8B8;
    image.mWidth = 1;
    image.mHeight = 1;
    image.mSurfaces.push_back(renderdata::tBytes{grey, grey, grey, 0xFF});
    return renderdata::WriteQztFile(path, image);
}

// The texture over the whole back buffer.
void ShowTexture(int32_t texture) {
    static constexpr float POSITION[2] = {0.0f, 0.0f};
    static constexpr float SIZE[2] = {1.0f, 1.0f};
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cGFX::DrawTexture2D(texture, POSITION, SIZE, false, WHITE, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
}

// The hdr image as an A16B16G16R16F texture file.
bool WriteHdrInput(const std::string& path) {
    renderdata::tQztFile image;
    image.mFormat = renderdata::QZT_A16B16G16R16F;
    image.mWidth = WIDTH;
    image.mHeight = HEIGHT;
    renderdata::tBytes texels;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const bool spot = x >= SPOT_X && x < SPOT_X + SPOT_SIZE && y >= SPOT_Y && y < SPOT_Y + SPOT_SIZE;
            const uint16_t value = Half(spot ? SPOT : FIELD);
            for (uint16_t channel : {value, value, value, Half(1.0f)}) {
                texels.push_back(static_cast<uint8_t>(channel & 0xFF));
                texels.push_back(static_cast<uint8_t>(channel >> 8));
            }
        }
    }
    image.mSurfaces.push_back(texels);
    return renderdata::WriteQztFile(path, image);
}

std::vector<uint32_t> gReadBack;
const auto ReadChainFrame = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

// The render object with the sample data and shaders in the test's folder, on the device chosen, with the
// pass targets, the back buffer's two viewports, the constant manager, the full-screen quads, the shared
// targets for WIDTH x HEIGHT and the hdr input bound as render target 57's colour.
class PostProcessChain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        mSavedConfig = gConfig;
        gPostProcessTunables = tPostProcessTunables();
        gCurrentLightingSettings = cLightingSettings();
    }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        delete mPost;
        mPost = nullptr;
        cAssetManager::Destroy();
        cPostProcess::ShutdownSharedTargets();
        if (RenderObjectExists()) {
            cGFX::Shutdown();
            cProtoShaderConstantManager::Destroy();
        }
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        gConfig = mSavedConfig;
        gPostProcessTunables = tPostProcessTunables();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // False when no device of the choice could be made.
    bool CreateChain(bool gl) {
        EXPECT_TRUE(renderdata::WriteSampleData("."));
        EXPECT_TRUE(WriteHdrInput("hdrinput.qzt"));
        shaderbuild::tShaderBuild build;
        EXPECT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build));
        EXPECT_TRUE(shaderbuild::WriteShaderArchives(".", build.mArchives));
        if (gl) {
            setenv("GALLIUM_DRIVER", "llvmpipe", 0);
            // Rasterise on the drawing thread: worker threads still running at exit raced the leak
            // checker's stop of the world, which then crashed after a passing test.
            setenv("LP_NUM_THREADS", "0", 0);
            graphics::SelectDevice(graphics::eDeviceChoice::Gl);
        }
        if (!CreateRenderObject()) return false;
        cDrawRender& render = *cDrawRender::DrawInstance();
        render.SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        if (gl) {
            tDisplaySettings settings;
            settings.mWidth = WIDTH;
            settings.mHeight = HEIGHT;
            render.SetDisplaySettings(settings);
            if (!render.InitDevice(WIDTH, HEIGHT, 0, 0, 0) ||
                dynamic_cast<graphics::cGlDevice*>(render.GetDevice()) == nullptr)
                return false;
        } else if (!rendertesting::InitNullDisplay(render, WIDTH, HEIGHT)) {
            return false;
        }
        EXPECT_TRUE(render.InitViewportPools(128, cSubmitRender::MAX_DRAW_NODES, 128, 512));
        for (int32_t target = cPostProcess::VELOCITY_TARGET; target <= cPostProcess::LAST_PASS_TARGET; ++target) {
            render.InitRenderTarget(target, 1, "pass");
            render.SetViewportInfo(target, 0, 1, nullptr);
            render.SetDrawOrder(target, target);
        }
        render.InitRenderTarget(FINAL_RENDER_TARGET, 2, "Default");
        for (int32_t viewport = 0; viewport < 2; ++viewport)
            render.SetViewportInfo(FINAL_RENDER_TARGET, viewport, 1, nullptr);
        render.SetDrawOrder(FINAL_RENDER_TARGET, FINAL_RENDER_TARGET);
        render.SetRenderTargetInfo(FINAL_RENDER_TARGET, 0, -1);
        render.SetRenderTargetTexture(FINAL_RENDER_TARGET, -1);
        render.SetRenderTargetClear(FINAL_RENDER_TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
        // The overlays draw on the back buffer's viewport 0, layer 0.
        render.SetConfiguredNumber(0, FINAL_RENDER_TARGET);
        render.SetConfiguredNumber(3, 0);
        cProtoShaderConstantManager::Create();
        render.SetStandardVertexFormat(cGFX::SLOT_TEXTURED, render.FindShaderDefinition("Textured"), 0);
        render.SetStandardVertexFormat(cGFX::SLOT_RECTANGLE, render.FindShaderDefinition("DebugRect"), 0);
        EXPECT_TRUE(cGFX::Init());
        LookUpPostProcessShaders(gPostProcessShaders);
        // As the game makes them: from the back buffer's size.
        EXPECT_TRUE(cPostProcess::InitSharedTargets());
        mHdr = render.LoadTexture("hdrinput.qzt", MAP_RENDER_MISC_TEX, 0, 0);
        EXPECT_GE(mHdr, 0);
        render.SetRenderTargetInfo(HDR_TARGET, 0, mHdr);
        // The neutral exposure input is the asset manager's.
        cAssetManager* assets = cAssetManager::Create();
        EXPECT_TRUE(assets != nullptr && assets->LoadNeutralExposureTexture());
        mPost = new cPostProcess;
        EXPECT_TRUE(mPost->CreateViewTargets());
        return true;
    }
    // One frame of the view's post step (or of the chain in a mode), with an overlay when asked.
    void Frame(int32_t mode, bool overlay = false) {
        cDrawRender& render = *cDrawRender::DrawInstance();
        render.BeginFrame(1.0f / 60.0f);
        if (mode < 0) {
            cRenderView view(14, false);
            view.SetRenderTarget(HDR_TARGET, 0);
            mPost->RunViewPostStep(view);
        } else {
            mPost->Run(true, mode, HDR_TARGET, FINAL_RENDER_TARGET, 0.1f, 1000.0f);
        }
        if (overlay) {
            const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            DrawGFXRectangle(0.75f, 0.0f, 0.25f, 0.25f, red);
        }
        render.EndFrame();
    }
    int32_t Shared(int32_t target) const { return cPostProcess::GetSharedTarget(target).mTexture; }
    // A render target of one viewport drawn in its own place of the order.
    static void AddTarget(int32_t target, const char* name) {
        cDrawRender& render = *cDrawRender::DrawInstance();
        render.InitRenderTarget(target, 1, name);
        render.SetViewportInfo(target, 0, 1, nullptr);
        render.SetDrawOrder(target, target);
    }
    // One frame of the work given, with the texture (as the work leaves it) shown over the back buffer
    // and read back.
    template <typename tWork>
    void ShownFrame(tWork work, const int32_t& texture) {
        cDrawRender& render = *cDrawRender::DrawInstance();
        gAfterEndOfSceneHook = ReadChainFrame;
        render.BeginFrame(1.0f / 60.0f);
        work();
        ShowTexture(texture);
        render.EndFrame();
        gAfterEndOfSceneHook = nullptr;
    }
    static float Red(int32_t x, int32_t y) {
        return static_cast<float>((gReadBack[static_cast<size_t>(y) * WIDTH + x] >> 16) & 0xFFu) / 255.0f;
    }
    static float Green(int32_t x, int32_t y) {
        return static_cast<float>((gReadBack[static_cast<size_t>(y) * WIDTH + x] >> 8) & 0xFFu) / 255.0f;
    }
    static float Blue(int32_t x, int32_t y) {
        return static_cast<float>(gReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFu) / 255.0f;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{32u << 20, "post-processing heap"};
    std::filesystem::path mSavedFolder;
    tConfig mSavedConfig;
    cPostProcess* mPost = nullptr;
    int32_t mHdr = -1;
};

TEST_F(PostProcessChain, SharedTargetsTakeTheirShiftedSizesAndTheVelocityTarget) {
    ASSERT_TRUE(CreateChain(false));
    struct tCase {
        int32_t mTarget;
        const char* mName;
        int32_t mWidth, mHeight, mFormat;
    };
    const tCase cases[] = {
        {TEX_SCREEN_FULL, "TexScreenFullARGB8", 128, 96, 0},
        {TEX_SCREEN_QUARTER, "TexScreenQuarterARGB8", 32, 24, 0},
        {TEX_SCREEN_QUARTER_2_2, "TexScreenQuarter_2_ARGB8_2", 32, 24, 0},
        {TEX_SCREEN_EIGHTH_2, "TexScreenEighthARGB8_2", 16, 12, 0},
        {TEX_SCREEN_SIXTEENTH, "TexScreenSixteenthARGB8", 8, 6, 0},
        {TEX_LUMINANCE_256, "Tex256x256xR32f", 256, 256, 20},
        {TEX_LUMINANCE_8, "Tex8x8xR32f", 8, 8, 20},
        {TEX_SCREEN_HALF_3, "TexScreenHalfARGB8_3", 64, 48, 0},
        {TEX_COLOUR_CUBE_3, "TexColourCube3", 1024, 32, 0},
        {TEX_VELOCITY_BUFFER, "TexVelocityBuffer", 64, 48, 0},
    };
    for (const tCase& c : cases) {
        const cTextureReference& target = cPostProcess::GetSharedTarget(c.mTarget);
        EXPECT_STREQ(target.mName, c.mName);
        EXPECT_EQ(target.mWidth, c.mWidth) << c.mName;
        EXPECT_EQ(target.mHeight, c.mHeight) << c.mName;
        EXPECT_EQ(target.mFormat, c.mFormat) << c.mName;
        const tTexture* texture = cSubmitRender::Instance().GetTexture(target.mTexture);
        ASSERT_NE(texture, nullptr) << c.mName;
        EXPECT_EQ(texture->mHWTexture.mWidth, c.mWidth) << c.mName;
    }
    EXPECT_EQ(cSubmitRender::Instance().GetRenderTargetValue(cPostProcess::VELOCITY_TARGET, 0),
              Shared(TEX_VELOCITY_BUFFER));
    // A back buffer of a few pixels still gives every target one.
    ASSERT_TRUE(cPostProcess::CreateSharedTargets(10, 3));
    EXPECT_EQ(cPostProcess::GetSharedTarget(TEX_SCREEN_SIXTEENTH).mWidth, 1);
    EXPECT_EQ(cPostProcess::GetSharedTarget(TEX_SCREEN_SIXTEENTH).mHeight, 1);
    // An invalid handle gives a reference of no size and no texture.
    cTextureReference reference;
    reference.FromTexture("nothing", 4000);
    EXPECT_EQ(reference.mTexture, -1);
    EXPECT_EQ(reference.mWidth, 0);
}

// The passes in their order for each mode, with their programs, targets, what they write and read.
TEST_F(PostProcessChain, ThePassesRunInTheirOrderInEachMode) {
    ASSERT_TRUE(CreateChain(false));
    struct tPass {
        const char* mName;
        int32_t mShader;
        int32_t mTarget;
        int32_t mViewport;
    };
    const std::vector<tPass> common = {
        {"LumAvgInit", 43, 60, 0},  {"Reduce256To64", 45, 61, 0},   {"Reduce64To8", 45, 62, 0},
        {"LumAvgFinal", 45, 63, 0}, {"ExposureTexture", 51, 64, 0}, {"BrightPass", 44, 66, 0},
        {"BlurX", 38, 67, 0},       {"BlurY", 38, 68, 0},           {"BlurX", 38, 69, 0},
        {"BlurY", 38, 70, 0},       {"BlurX", 38, 71, 0},           {"BlurY", 38, 72, 0},
    };
    struct tMode {
        int32_t mMode;
        std::vector<tPass> mTail;
    };
    // The first frame resolves the colour cube, whose block starts dirty: the identity cube into the two
    // hour and context blends; later frames find it clean.
    const tMode modes[] = {
        {0,
         {{"HwResolveColourCube", 14, 81, 0},
          {"HwResolveColourCube 3", 14, 83, 0},
          {"FinalCompositeLightingTest", 46, 84, 1}}},
        {1,
         {{"FinalCompositeLightingTest", 46, 73, 0},
          {"DOFDown", 40, 74, 0},
          {"DOFBlur", 41, 75, 0},
          {"DOFBlur", 41, 76, 0},
          {"DepthDown", 42, 77, 0},
          {"Blur", 38, 78, 0},
          {"Blur", 38, 79, 0},
          {"FinalCompositePostProcessDOF", 39, 84, 1}}},
        {2,
         {{"FinalCompositeLightingTest", 46, 73, 0},
          {"CombinedDOFDown", 50, 74, 0},
          {"Velocity", 49, 58, 0},
          {"DOFVelocityBlur", 47, 75, 0},
          {"FinalCompositeVelocityDOF", 48, 84, 1}}},
    };
    for (const tMode& mode : modes) {
        Frame(mode.mMode);
        std::vector<tPass> expected = common;
        expected.insert(expected.end(), mode.mTail.begin(), mode.mTail.end());
        ASSERT_EQ(mPost->GetPassCount(), static_cast<int32_t>(expected.size())) << mode.mMode;
        for (size_t i = 0; i < expected.size(); ++i) {
            const tPostPassRecord& pass = mPost->GetPass(static_cast<int32_t>(i));
            EXPECT_STREQ(pass.mName, expected[i].mName) << mode.mMode << " " << i;
            EXPECT_EQ(pass.mShaderIndex, expected[i].mShader) << pass.mName;
            EXPECT_NE(pass.mShader, 0u) << pass.mName << ": the sample set has the program";
            EXPECT_EQ(pass.mRenderTarget, expected[i].mTarget) << pass.mName;
            EXPECT_EQ(pass.mViewport, expected[i].mViewport) << pass.mName;
            EXPECT_TRUE(pass.mDrawn) << pass.mName;
        }
    }
    // Each drawn pass announced itself by its name; the first frame's (mode 0) drew in the chain's order.
    auto* device = dynamic_cast<graphics::cNullDevice*>(cDrawRender::DrawInstance()->GetDevice());
    ASSERT_NE(device, nullptr);
    std::vector<std::string> events = device->GetEventNames();
    std::vector<std::string> expectedEvents;
    for (const tPass& each : common) expectedEvents.push_back(each.mName);
    for (const char* name : {"HwResolveColourCube", "HwResolveColourCube 3", "FinalCompositeLightingTest"})
        expectedEvents.push_back(name);
    ASSERT_GE(events.size(), expectedEvents.size());
    events.resize(expectedEvents.size());
    EXPECT_EQ(events, expectedEvents);
    // What the passes of the last frame (mode 2, the chain's third) wrote and read.
    auto pass = [&](int32_t n) { return mPost->GetPass(n); };
    EXPECT_EQ(pass(0).mInputs[0], mHdr);
    EXPECT_EQ(pass(0).mStates[0], 2);
    EXPECT_EQ(pass(0).mTargetTexture, Shared(TEX_LUMINANCE_256));
    EXPECT_EQ(pass(3).mInputs[0], Shared(TEX_LUMINANCE_8)) << "the neutral input only on the first frame";
    EXPECT_EQ(pass(3).mTargetTexture, mPost->GetLuminance().mTexture);
    // The exposure targets alternate: this frame writes the one last frame read.
    EXPECT_EQ(pass(4).mTargetTexture, mPost->GetExposure(0).mTexture);
    EXPECT_EQ(pass(4).mInputs[0], mPost->GetLuminance().mTexture);
    EXPECT_EQ(pass(4).mInputs[1], mPost->GetExposure(1).mTexture);
    EXPECT_EQ(pass(4).mStates[0], 1);
    EXPECT_EQ(pass(5).mInputs[1], mPost->GetLuminance().mTexture);
    EXPECT_TRUE(pass(6).mSecondQuad);
    EXPECT_EQ(pass(7).mInputs[0], Shared(TEX_SCREEN_QUARTER_2));
    const tPostPassRecord& composite = pass(12);
    const int32_t compositeInputs[6] = {mHdr,
                                        Shared(TEX_SCREEN_QUARTER_2_2),
                                        Shared(TEX_SCREEN_EIGHTH_2),
                                        Shared(TEX_SCREEN_SIXTEENTH_2),
                                        Shared(TEX_COLOUR_CUBE_3),
                                        mPost->GetExposure(0).mTexture};
    const int32_t compositeStates[6] = {1, 2, 2, 2, 3, 1};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(composite.mInputs[i], compositeInputs[i]) << i;
        EXPECT_EQ(composite.mStates[i], compositeStates[i]) << i;
    }
    EXPECT_EQ(composite.mTargetTexture, Shared(TEX_SCREEN_FULL));
    EXPECT_STREQ(cPostProcess::GetSharedTarget(TEX_VELOCITY_BUFFER).mName, "Velocity Texture");
    EXPECT_EQ(pass(14).mTargetTexture, Shared(TEX_VELOCITY_BUFFER));
    EXPECT_EQ(pass(15).mInputs[1], Shared(TEX_VELOCITY_BUFFER));
    // The first frame read the neutral exposure input: a new chain starts over.
    delete mPost;
    mPost = new cPostProcess;
    ASSERT_TRUE(mPost->CreateViewTargets());
    EXPECT_TRUE(mPost->GetResetExposure());
    Frame(0);
    EXPECT_FALSE(mPost->GetResetExposure());
    EXPECT_NE(pass(3).mInputs[0], Shared(TEX_LUMINANCE_8));
    // Mode 0 sets the blur scale from the main camera's focus distance, 3.8 when nothing is focused.
    EXPECT_FLOAT_EQ(cPostProcess::GetBlurScale(), 4.75f);
}

// A device reset remakes a view's own targets, and the next chain starts its exposure afresh; a chain
// that is gone is asked nothing by a later reset.
// The shared targets' texture records as the reset's managers remake them, before the chain's own
// reset work.
std::vector<std::pair<int32_t, int32_t>> gResetSizes;
void RecordSharedTargetSizes(void*) {
    gResetSizes.clear();
    for (int32_t target : {TEX_SCREEN_FULL, TEX_SCREEN_HALF_3, TEX_SCREEN_QUARTER, TEX_SCREEN_SIXTEENTH}) {
        const tTexture* texture = cSubmitRender::Instance().GetTexture(cPostProcess::GetSharedTarget(target).mTexture);
        gResetSizes.emplace_back(texture ? texture->mHWTexture.mWidth : -1, texture ? texture->mHWTexture.mHeight : -1);
    }
}

TEST_F(PostProcessChain, ADeviceResetRemakesTheViewsTargets) {
    ASSERT_TRUE(CreateChain(false));
    cDrawRender& render = *cDrawRender::DrawInstance();
    auto* device = dynamic_cast<graphics::cNullDevice*>(render.GetDevice());
    ASSERT_NE(device, nullptr);
    Frame(0);
    ASSERT_FALSE(mPost->GetResetExposure());
    auto reset = [&] {
        device->ScriptLost(true);
        render.CheckDevice();
        device->ScriptLost(false);
        render.CheckDevice();
    };
    cSubmitRender::Instance().RegisterDeviceCallback(RecordSharedTargetSizes, 1, nullptr);
    reset();
    cSubmitRender::Instance().UnregisterDeviceCallback(RecordSharedTargetSizes, nullptr);
    // Remade by the managers in the screen's shape, each its share of the back buffer both ways.
    const std::vector<std::pair<int32_t, int32_t>> shapes = {
        {WIDTH, HEIGHT}, {WIDTH / 2, HEIGHT / 2}, {WIDTH / 4, HEIGHT / 4}, {WIDTH / 16, HEIGHT / 16}};
    EXPECT_EQ(gResetSizes, shapes);
    EXPECT_TRUE(mPost->GetResetExposure()) << "the remade exposure holds nothing yet";
    // The shared targets are remade at the back buffer's size, not at one pixel.
    EXPECT_EQ(cPostProcess::GetSharedTarget(TEX_SCREEN_FULL).mWidth, WIDTH);
    EXPECT_EQ(cPostProcess::GetSharedTarget(TEX_SCREEN_QUARTER).mHeight, HEIGHT / 4);
    EXPECT_NE(cSubmitRender::Instance().GetTexture(mPost->GetLuminance().mTexture), nullptr);
    EXPECT_NE(cSubmitRender::Instance().GetTexture(mPost->GetExposure(1).mTexture), nullptr);
    Frame(0);
    EXPECT_FALSE(mPost->GetResetExposure());
    delete mPost;
    mPost = nullptr;
    reset();
    mPost = new cPostProcess;
}

TEST_F(PostProcessChain, TheModeFollowsTheSwitchesAndTheCombinedBlurCanBeForcedOff) {
    ASSERT_TRUE(CreateChain(false));
    cScalabilityProfile& profile = cScalabilityProfile::Instance();
    const int32_t saved = profile.GetOptionValue(COMBINED_BLUR);
    struct tCase {
        bool mDepthOfField, mCombined, mForceOff;
        int32_t mMode;
    };
    const tCase cases[] = {{false, false, false, 0}, {true, false, false, 1}, {true, true, false, 2},
                           {false, true, false, 2},  {true, true, true, 1},   {false, true, true, 0}};
    for (const tCase& c : cases) {
        gPostProcessTunables.mDepthOfField = c.mDepthOfField;
        ASSERT_TRUE(profile.ForceSelectValue(c.mCombined ? COMBINED_BLUR_ENABLED : COMBINED_BLUR_DISABLED));
        gConfig.force_disable_combined_blur = c.mForceOff;
        EXPECT_EQ(cPostProcess::ChooseMode(), c.mMode) << c.mDepthOfField << c.mCombined << c.mForceOff;
    }
    // With depth of field the view's post step sets the blur scale from 0.75.
    gPostProcessTunables.mDepthOfField = true;
    Frame(-1);
    EXPECT_FLOAT_EQ(cPostProcess::GetBlurScale(), 0.9375f);
    profile.ForceSelectValue(saved);
}

TEST_F(PostProcessChain, TheDebugViewShowsOnePassAndWithoutSharedTargetsNothingRuns) {
    ASSERT_TRUE(CreateChain(false));
    gPostProcessTunables.mDebugRenderTarget = 66;
    // The first frame's colour cube resolve is left behind it: this frame's chain is the plain one.
    mPost->mColourCube.mDirty = 0;
    Frame(0);
    ASSERT_EQ(mPost->GetPassCount(), 13);
    const tPostPassRecord& bright = mPost->GetPass(5);
    EXPECT_EQ(bright.mRenderTarget, 84);
    EXPECT_EQ(bright.mViewport, 1);
    EXPECT_TRUE(bright.mDrawn);
    EXPECT_TRUE(mPost->GetPass(4).mDrawn);
    const tPostPassRecord& composite = mPost->GetPass(12);
    EXPECT_EQ(composite.mRenderTarget, 84);
    EXPECT_FALSE(composite.mDrawn) << "the debug view is not drawn over";
    gPostProcessTunables.mDebugRenderTarget = -1;

    cPostProcess::ReleaseSharedTargets();
    Frame(0);
    EXPECT_EQ(mPost->GetPassCount(), 0);
    EXPECT_EQ(cSubmitRender::Instance().GetRenderTargetValue(cPostProcess::VELOCITY_TARGET, 0), NO_RENDER_TARGET);
}

// On the GL device: the exposure (shown through the debug view), the bright pass and the composite,
// read back from the back buffer. With a desired luminance of 0.25 and the other lighting settings at
// their defaults (transition rate 0.05, middle grey 0.36, threshold 0.8, offset 5, white 1), and an
// average luminance L of about 0.79 (the field and the spot), the exposure starts at 0.25 / 0.502 (the
// mid-grey neutral input) and moves 5% a frame towards 0.25 / L; both stay below 1, which the back buffer
// can show.
TEST_F(PostProcessChain, TheChainAdaptsItsExposureAndCompositesUnderTheOverlaysOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the post-processing chain";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the post-processing chain is not read back";
    }
    gConfig.force_disable_combined_blur = true;
    gCurrentLightingSettings.mDesiredLuminance = 0.25f;
    auto value = [](int32_t x, int32_t y) {
        return static_cast<float>((gReadBack[static_cast<size_t>(y) * WIDTH + x] >> 16) & 0xFFu) / 255.0f;
    };
    // Frame 1 shows its exposure: the neutral input's.
    gPostProcessTunables.mDebugRenderTarget = 64;
    gAfterEndOfSceneHook = ReadChainFrame;
    Frame(-1);
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    const float first = 0.25f / (128.0f / 255.0f);
    EXPECT_NEAR(value(10, 10), first, 0.01f);
    EXPECT_NEAR(value(100, 80), first, 0.01f);

    // A new chain: five frames adapt, the sixth shows its exposure, then the bright pass and the composite.
    delete mPost;
    mPost = new cPostProcess;
    ASSERT_TRUE(mPost->CreateViewTargets());
    gPostProcessTunables.mDebugRenderTarget = -1;
    gAfterEndOfSceneHook = nullptr;
    for (int32_t frame = 1; frame <= 5; ++frame) Frame(-1);
    gPostProcessTunables.mDebugRenderTarget = 64;
    gAfterEndOfSceneHook = ReadChainFrame;
    Frame(-1);
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    // e6 = t + (e1 - t) x 0.95^5 with t = 0.25 / L, L between 0.75 and 0.83.
    const float decay = std::pow(0.95f, 5.0f);
    const float low = 0.25f / 0.83f + (first - 0.25f / 0.83f) * decay;
    const float high = 0.25f / 0.75f + (first - 0.25f / 0.75f) * decay;
    const float sixth = value(10, 10);
    EXPECT_GT(sixth, low - 0.01f);
    EXPECT_LT(sixth, high + 0.01f);
    EXPECT_LT(sixth, first - 0.02f) << "the exposure came down towards the brighter scene's";

    // The bright pass: only the spot stands out, at b / (5 + b) with b = 8 x 0.36 / L - 0.8.
    gPostProcessTunables.mDebugRenderTarget = 66;
    Frame(-1);
    const float spot = value(SPOT_X + SPOT_SIZE / 2, SPOT_Y + SPOT_SIZE / 2);
    EXPECT_GT(spot, 0.30f);
    EXPECT_LT(spot, 0.41f);
    EXPECT_EQ(value(100, 10), 0.0f) << "the field stays under the threshold";

    // The composite: the field at its exposure (white 1 leaves it as it is), the spot saturated, the bloom
    // around the spot; the overlay's red square lies over the picture in the top right corner.
    gPostProcessTunables.mDebugRenderTarget = -1;
    Frame(-1, true);
    const float exposure = sixth;  // two frames further on, within the read-back's steps
    EXPECT_NEAR(value(110, 80), FIELD * exposure, 0.04f);
    EXPECT_EQ(value(SPOT_X + 4, SPOT_Y + 4), 1.0f);
    EXPECT_GT(value(SPOT_X + SPOT_SIZE + 3, SPOT_Y + 4), value(110, 80) + 0.01f) << "the bloom";
    const uint32_t overlay = gReadBack[static_cast<size_t>(5) * WIDTH + 120];
    EXPECT_EQ((overlay >> 16) & 0xFFu, 0xFFu) << std::hex << overlay;
    EXPECT_EQ((overlay >> 8) & 0xFFu, 0u) << std::hex << overlay;
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The colour cube resolves when its block is dirty and no slot of its state loads; the target context's
// pass only while contexts blend, and missing cubes read as the identity cube.
TEST_F(PostProcessChain, TheColourCubeResolvesOnlyWhenDirtyAndNoSlotLoads) {
    ASSERT_TRUE(CreateChain(false));
    tColourCubeBlock& block = mPost->mColourCube;
    auto resolves = [&]() {
        Frame(0);
        std::vector<std::string> names;
        for (int32_t i = 0; i < mPost->GetPassCount(); ++i)
            if (std::string(mPost->GetPass(i).mName).rfind("HwResolveColourCube", 0) == 0)
                names.push_back(mPost->GetPass(i).mName);
        return names;
    };
    const std::vector<std::string> hourOnly = {"HwResolveColourCube", "HwResolveColourCube 3"};
    const std::vector<std::string> both = {"HwResolveColourCube", "HwResolveColourCube 2", "HwResolveColourCube 3"};
    EXPECT_EQ(resolves(), hourOnly) << "dirty at creation";
    EXPECT_EQ(block.mDirty, 0);
    EXPECT_TRUE(resolves().empty()) << "clean";
    const int32_t identity = cPostProcess::GetIdentityCube();
    ASSERT_GE(identity, 0);
    EXPECT_EQ(mPost->GetPass(12).mInputs[4], Shared(TEX_COLOUR_CUBE_3)) << "the composite reads the resolved cube";

    tColourCubeState state;
    state.mSlots[2].mLoading = 1;
    block.mState = &state;
    block.mBlendContexts = 1;
    block.mDirty = 1;
    EXPECT_TRUE(resolves().empty()) << "a slot loads";
    EXPECT_EQ(block.mDirty, 1);
    state.mSlots[2].mLoading = 0;
    ASSERT_EQ(resolves(), both);
    const tPostPassRecord& hour = mPost->GetPass(12);
    EXPECT_EQ(hour.mInputs[0], identity);
    EXPECT_EQ(hour.mInputs[1], identity);
    EXPECT_EQ(hour.mTargetTexture, Shared(TEX_COLOUR_CUBE));
    EXPECT_EQ(mPost->GetPass(13).mTargetTexture, Shared(TEX_COLOUR_CUBE_2));
    const tPostPassRecord& final = mPost->GetPass(14);
    EXPECT_EQ(final.mInputs[0], Shared(TEX_COLOUR_CUBE));
    EXPECT_EQ(final.mInputs[1], Shared(TEX_COLOUR_CUBE_2));
    EXPECT_EQ(final.mTargetTexture, Shared(TEX_COLOUR_CUBE_3));
    block.mState = nullptr;
}

// The three resolve passes read back for two known cubes A and B in slots (A, B, B, A): the hour blend t
// mixes each pair, the context blend c the two results.
TEST_F(PostProcessChain, TheColourCubeBlendsItsFourCubesByTheHourAndContextBlendsOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the colour cube";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the colour cube is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    constexpr uint32_t A = 0xFFC02010u;
    constexpr uint32_t B = 0xFF2060E0u;
    for (const auto& [name, colour] : {std::pair{"cubea.qzt", A}, std::pair{"cubeb.qzt", B}})
        ASSERT_TRUE(renderdata::WriteQztFile(name, renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 1024, 32,
                                                                           renderdata::SolidPixels(1024, 32, colour))));
    const int32_t a = render.LoadTexture("cubea.qzt", MAP_RENDER_MISC_TEX, 0, 0);
    const int32_t b = render.LoadTexture("cubeb.qzt", MAP_RENDER_MISC_TEX, 0, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto channel = [](uint32_t argb, int32_t shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    struct tCase {
        float mHour;
        float mContext;
    };
    const tCase cases[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {1.0f, 1.0f}};
    for (const tCase& c : cases) {
        int32_t shown = -1;
        ShownFrame([&] { shown = mPost->ResolveColourCube(a, b, b, a, c.mHour, c.mContext, true, true); }, shown);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
        EXPECT_EQ(shown, Shared(TEX_COLOUR_CUBE_3));
        for (int32_t shift : {16, 8, 0}) {
            const float first = channel(A, shift) + (channel(B, shift) - channel(A, shift)) * c.mHour;
            const float second = channel(B, shift) + (channel(A, shift) - channel(B, shift)) * c.mHour;
            const float expected = first + (second - first) * c.mContext;
            const float read = channel(gReadBack[static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2], shift);
            EXPECT_NEAR(read, expected, 2.5f / 255.0f) << c.mHour << " " << c.mContext << " channel " << shift;
        }
    }
}

// The views' passes on the GL device, each target's texture shown over the back buffer and read back.
// A subject that draws a white full-screen quad (in the frame globals' transparency of 1) at mid depth,
// tested against the depth there.
class cDepthTestedQuad : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 3; }
    void DrawView(cRenderView&) override {
        cSubmitRender& render = cSubmitRender::Instance();
        render.SetTexture(0, render.GetDefaultTexture());
        cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, gPostProcessShaders[TEXTURED_SHADER], 0,
                          DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B);
    }
    static constexpr int32_t TEXTURED_SHADER = 3;
};

// Cascade 0 clears its target's depth to 1 under a lit key light and to 0 (nothing shadowed) under a
// black one, where it draws nothing itself: the last cascade's quad into the same target passes the
// depth test only over the depth of 1.
TEST_F(PostProcessChain, AShadowCascadeClearsItsDepthByTheKeyLightOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the shadow cascade";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the shadow cascade's depth is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    constexpr int32_t CASCADE_TARGET = 41;
    AddTarget(CASCADE_TARGET, "cascade");
    const int32_t colour = render.CreateRenderTarget(16, 16, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetRenderTargetInfo(CASCADE_TARGET, 0, colour);
    render.SetRenderTargetTexture(CASCADE_TARGET,
                                  render.CreateDepthStencilTarget(16, 16, POST_FORMAT_D24S8, 0, 0, 0, "cascade depth"));
    render.SetRenderTargetFlag(CASCADE_TARGET, true);
    cLevel level;
    cLevel::SetInstance(&level);
    cDepthTestedQuad quad;
    cCSMRenderView first(0, nullptr, 1.0f, 50.0f, CASCADE_TARGET);
    cCSMRenderView last(cCSMRenderView::NUM_CASCADES - 1, nullptr, 1.0f, 50.0f, CASCADE_TARGET);
    first.SetSuspended(false);
    last.SetSuspended(false);
    last.AttachSceneObject(&quad);
    struct tCase {
        const char* mWhat;
        COORD4 mKey;
        float mShown;
    };
    const tCase cases[] = {
        {"black key light", {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
        {"lit key light", {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f},
    };
    for (const tCase& c : cases) {
        gCurrentLightingSettings.mKeyLightColour = c.mKey;
        render.SetRenderTargetClear(CASCADE_TARGET, true, false, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 0.5f);
        ShownFrame(
            [&] {
                cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
                const bool globals = constants->PushFrameGlobals();
                first.Render();
                last.Render();
                if (globals) constants->PopFrameGlobals();
            },
            colour);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << c.mWhat;
        EXPECT_EQ(Red(WIDTH / 2, HEIGHT / 2), c.mShown) << c.mWhat;
    }
    cLevel::SetInstance(nullptr);
}

// The particle shadow texel goes halfway from the previous frame's texel to the shadow maps' lit share:
// frames over a shadow map of a quarter settle on a quarter, and one frame over white maps goes from
// there halfway to white.
TEST_F(PostProcessChain, TheParticleShadowTexelSettlesFromThePreviousFramesOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the particle shadow pass";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the particle shadow texel is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    AddTarget(cParticleLighting::SHADOW_RENDER_TARGET, "particle shadow scale");
    ASSERT_TRUE(WriteGreyTexel("quarter.qzt", 64));
    const int32_t quarter = render.LoadTexture("quarter.qzt", MAP_RENDER_MISC_TEX, 0, 0);
    ASSERT_GE(quarter, 0);
    gametest::cGameWorld world;
    cAssertRecorder::Clear();
    cParticleLighting lighting;
    lighting.Create();
    cRenderView main(cRenderView::MAIN_VIEW, false);
    auto pass = [&] { lighting.RenderParticleShadow(world.Scene(), main); };
    render.mCascadedShadowMapTexture = quarter;
    render.mAttenuatedShadowMapTexture = render.GetDefaultTexture();
    for (int32_t frame = 0; frame < 8; ++frame) ShownFrame(pass, gCurrentParticleShadowTexture);
    ShownFrame(pass, gCurrentParticleShadowTexture);
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    EXPECT_NEAR(Red(WIDTH / 2, HEIGHT / 2), 64.0f / 255.0f, 0.015f);
    render.mCascadedShadowMapTexture = render.GetDefaultTexture();
    ShownFrame(pass, gCurrentParticleShadowTexture);
    EXPECT_NEAR(Red(WIDTH / 2, HEIGHT / 2), (64.0f / 255.0f + 1.0f) / 2.0f, 0.015f) << "halfway from the last texel";
    lighting.Release();
}

// The mirror draws into render target 20 only in a frame with a stored mirror: its clear colour reaches
// the reflection then, and a frame without one leaves the reflection as it was.
TEST_F(PostProcessChain, TheMirrorDrawsItsReflectionOnlyWithAStoredMirrorOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the mirror";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the mirror's reflection is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    AddTarget(cMirrorRenderView::FIRST_MIRROR_TARGET, "mirror");
    InitMirrorViews(1);
    cMirrorRenderView view(16, cMirrorRenderView::FIRST_MIRROR_TARGET);
    // The view binds a reflection texture of its own; a small one read back in its place.
    const int32_t reflection = render.CreateRenderTarget(32, 16, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetRenderTargetInfo(cMirrorRenderView::FIRST_MIRROR_TARGET, 0, reflection);
    view.SetSuspended(false);
    struct tCase {
        const char* mWhat;
        bool mStored;
        COORD4 mClear;
        float mRed, mGreen;
    };
    const tCase cases[] = {
        {"a stored mirror", true, {0.0f, 1.0f, 0.0f, 1.0f}, 0.0f, 1.0f},
        {"none stored", false, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1.0f},
        {"a stored mirror again", true, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        render.SetRenderTargetClear(cMirrorRenderView::FIRST_MIRROR_TARGET, true, true, c.mClear, 1.0f);
        ShownFrame(
            [&] {
                if (c.mStored) view.StoreMirror(cMirrorRenderView::tStoredMirror{});
                view.Render();
            },
            reflection);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << c.mWhat;
        EXPECT_EQ(Red(WIDTH / 2, HEIGHT / 2), c.mRed) << c.mWhat;
        EXPECT_EQ(Green(WIDTH / 2, HEIGHT / 2), c.mGreen) << c.mWhat;
    }
    EXPECT_EQ(gMirrorsDrawnMask, 1u);
    gMirrorsDrawnMask = 0;
}

// A subject that paints each face of the environment map by the target it draws into: the face looking
// up green, the others red.
class cFacePainter : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 3; }
    void DrawView(cRenderView& view) override {
        cSubmitRender& render = cSubmitRender::Instance();
        const int32_t up = cEnvMapRenderView::FIRST_CAPTURE_TARGET + 2 * UP_FACE;
        // The cube filter's program over one texture twice: the face's picture whatever the camera.
        const int32_t texture = view.GetRenderTarget() == up ? mUp : mOther;
        for (int32_t sampler : {0, 1}) {
            render.SetTexture(sampler, texture);
            render.SetTextureState(sampler, 1);
        }
        cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, gPostProcessShaders[BLEND_SHADER], 0,
                          OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    }
    static constexpr int32_t BLEND_SHADER = 14;
    static constexpr int32_t UP_FACE = 2;
    int32_t mUp = -1;
    int32_t mOther = -1;
};

// The environment map's first capture draws each face into its own texture and filters them into the
// output cube: the cube's faces read back side by side show the up face green and the others red.
TEST_F(PostProcessChain, TheEnvironmentMapsFirstCaptureFillsEachCubeFaceOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the environment map";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the captured cube is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    for (int32_t target = cEnvMapRenderView::FIRST_CAPTURE_TARGET; target <= cEnvMapRenderView::FIRST_FILTER_TARGET + 10;
         ++target)
        AddTarget(target, "cube face");
    cFacePainter painter;
    for (const auto& [name, colour, texture] :
         {std::tuple{"green.qzt", 0xFF00FF00u, &painter.mUp}, std::tuple{"red.qzt", 0xFFFF0000u, &painter.mOther}}) {
        ASSERT_TRUE(renderdata::WriteQztFile(
            name, renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 1, 1, renderdata::SolidPixels(1, 1, colour))));
        *texture = render.LoadTexture(name, MAP_RENDER_MISC_TEX, 0, 0);
        ASSERT_GE(*texture, 0) << name;
    }
    gametest::cGameWorld world;
    ASSERT_NE(world.Game().GetViewport(cGame::MAIN_VIEWPORT), nullptr);
    cEnvMapRenderView view(4);
    view.SetSuspended(false);
    view.SetCameraIndex(0);
    view.AttachSceneObject(&painter);
    const int32_t faces[] = {0, cFacePainter::UP_FACE, 3};
    constexpr int32_t COUNT = 3;
    gAfterEndOfSceneHook = ReadChainFrame;
    render.BeginFrame(1.0f / 60.0f);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool globals = constants->PushFrameGlobals();
    view.Update();
    ASSERT_EQ(view.GetSubViewCount(), 6) << "the first capture draws every face";
    view.Render();
    if (globals) constants->PopFrameGlobals();
    for (int32_t i = 0; i < COUNT; ++i) {
        const float at[2] = {static_cast<float>(i) / COUNT, 0.0f};
        const float size[2] = {1.0f / COUNT, 1.0f};
        cGFX::DrawCubeFace(view.GetCubeTexture(), faces[i], at, size, false);
    }
    render.EndFrame();
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    for (int32_t i = 0; i < COUNT; ++i) {
        const int32_t x = WIDTH * (2 * i + 1) / (2 * COUNT), y = HEIGHT / 2;
        const bool up = faces[i] == cFacePainter::UP_FACE;
        EXPECT_NEAR(Green(x, y), up ? 1.0f : 0.0f, 0.02f) << "face " << faces[i];
        EXPECT_NEAR(Red(x, y), up ? 0.0f : 1.0f, 0.02f) << "face " << faces[i];
    }
}

// A subject that draws the sample level's crate, a lit unit box, at a place in the world.
class cPlacedBox : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 3; }
    void DrawView(cRenderView&) override {
        if (mInstance == nullptr) return;
        MATRIX44 world;
        world.SetTranslation(mPlace);
        mInstance->DrawWithMatrix(world, true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0, nullptr);
    }
    cModel* mInstance = nullptr;
    COORD3 mPlace;
};

// The mirror's reflection of a box between the main camera and the mirror: the box in the middle of the
// reflection and the clear colour around it; without the box the middle shows the clear colour too.
TEST_F(PostProcessChain, TheMirrorsReflectionShowsABoxBeforeTheMirrorOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the mirror";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the mirror's reflection is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    constexpr int32_t MIRROR_TARGET = cMirrorRenderView::FIRST_MIRROR_TARGET;
    AddTarget(MIRROR_TARGET, "mirror");
    constexpr int32_t SEEN_TARGET = MIRROR_TARGET + 1;
    AddTarget(SEEN_TARGET, "mirror seen");
    InitMirrorViews(1);
    gametest::cGameWorld world;
    cRenderView* main = world.Game().GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(main, nullptr);
    main->GetCamera().mPosition = COORD3(0.0f, 1.0f, -2.0f);
    main->GetCamera().mLook = COORD3(0.0f, 0.0f, 1.0f);
    main->GetCamera().mMatrixValid = 0;
    // A 4 x 2 mirror 6 units ahead of the main camera facing it, the box 4 units ahead.
    const tSceneMirror mirror{{0.0f, 1.0f, 4.0f}, {0.0f, 0.0f, -1.0f}, 4.0f, 2.0f, 1};
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    renderdata::tBytes image;
    for (const renderdata::tSampleLevelModel& level : renderdata::SampleLevelModels())
        if (level.mName == "level_crate") {
            ASSERT_TRUE(renderdata::MakeModelImage(level.mModel, &image));
        }
    ASSERT_FALSE(image.empty()) << "the level has no crate";
    {
        std::ofstream file("box.big", std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    const int32_t model = render.LoadModelByName("box.big", 0);
    ASSERT_GE(model, 0);
    cPlacedBox box;
    box.mInstance = render.GetModel(model)->CreateInstance(true);
    ASSERT_NE(box.mInstance, nullptr);
    box.mPlace = COORD3(0.0f, 0.5f, 2.0f);
    cMirrorRenderView view(16, MIRROR_TARGET);
    view.SetSuspended(false);
    view.SetCameraIndex(0);
    const COORD4 clear(0.0f, 1.0f, 0.0f, 1.0f);
    render.SetRenderTargetClear(MIRROR_TARGET, true, true, clear, 1.0f);
    struct tCase {
        const char* mWhat;
        bool mBox;
    };
    const tCase cases[] = {{"a box before the mirror", true}, {"nothing before it", false}};
    for (const tCase& c : cases) {
        view.AttachSceneObject(c.mBox ? &box : nullptr);
        int32_t reflection = -1;
        ShownFrame(
            [&] {
                // The back end's mirror, seen in this frame's pass of a target of its own. A pass without
                // a frustum keeps the last one given (the mirror's), so this one gets one that culls nothing.
                const cFrustum open{};
                ASSERT_TRUE(render.SetRenderPass(SEEN_TARGET, 0, 0, 0, 0, 0, nullptr, &open));
                render.SetCameraProjectionMatrix(MATRIX44{});
                *render.GetViewMatrix() = MATRIX44{};
                ASSERT_TRUE(render.AddMirrorView(&mirror, identity));
                cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
                const bool globals = constants->PushFrameGlobals();
                view.Update();
                ASSERT_EQ(view.GetStoredMirrorCount(), 1);
                view.Render();
                if (globals) constants->PopFrameGlobals();
                reflection = render.GetRenderTargetValue(MIRROR_TARGET, 0);
            },
            reflection);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << c.mWhat;
        const auto isClear = [&](int32_t x, int32_t y) {
            return Red(x, y) < 0.02f && Green(x, y) > 0.98f && Blue(x, y) < 0.02f;
        };
        EXPECT_TRUE(isClear(2, HEIGHT / 2)) << c.mWhat << ": the side of the reflection";
        EXPECT_TRUE(isClear(WIDTH / 2, 2)) << c.mWhat << ": the top of the reflection";
        EXPECT_EQ(isClear(WIDTH / 2, HEIGHT / 2), !c.mBox) << c.mWhat << ": the middle of the reflection";
    }
    delete box.mInstance;
    render.ReleaseModel(model);
    gMirrorsDrawnMask = 0;
}

// The sample sky seen from its centre: the first sky colour at the horizon, the third overhead; the sun
// sprite straight ahead brightens the horizon's middle with the key light, and a black key light draws
// no sun at all.
TEST_F(PostProcessChain, TheSkyShowsItsColoursByHeightAndTheSunItsDiscOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the sky";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the sky is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    constexpr int32_t TARGET = 21;
    // Camera record 2, as the game's views draw the sky and the sun through.
    render.InitRenderTarget(TARGET, 1, "sky");
    render.SetViewportInfo(TARGET, 0, 3, nullptr);
    render.SetDrawOrder(TARGET, TARGET);
    const int32_t picture = render.CreateRenderTarget(64, 64, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetRenderTargetInfo(TARGET, 0, picture);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    const int32_t model = render.LoadModelByName(renderdata::SAMPLE_MODEL_PATHS[4], 0);
    ASSERT_GE(model, 0);
    const int32_t textures =
        render.LoadTextureSetByName(renderdata::SAMPLE_SKY_TEXTURE_SET_PATH, MAP_RENDER_MISC_TEX, 0, 0);
    const cLightingSettings saved = gCurrentLightingSettings;
    gCurrentLightingSettings.mSkyColor1 = COORD4(1.0f, 0.0f, 0.0f, 1.0f);
    gCurrentLightingSettings.mSkyColor2 = COORD4(0.0f, 1.0f, 0.0f, 1.0f);
    gCurrentLightingSettings.mSkyColor3 = COORD4(0.0f, 0.0f, 1.0f, 1.0f);
    gCurrentLightingSettings.mSkyMidPoint = 0.3f;
    gCurrentLightingSettings.mSunLightDirection = COORD3(0.0f, 0.0f, -1.0f);
    gCurrentLightingSettings.mSunMultiplier = COORD3(1.0f, 1.0f, 1.0f);
    gCurrentLightingSettings.mSunScale = 60.0f;
    // A square camera at the sky's centre looking along z, 90 degrees across.
    cCameraView camera;
    const MATRIX44 view = camera.GetViewMatrix();
    MATRIX44 projection;
    projection.m[10] = 2000.0f / 1999.0f;
    projection.m[11] = -2000.0f / 1999.0f;
    projection.m[14] = 1.0f;
    projection.m[15] = 0.0f;
    const tSkyPass pass{TARGET, 0,      cSkyAndSun::SUN_CAMERA_RECORD, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                        true,   nullptr};
    cSkyAndSun sky;
    sky.Load(render.GetModel(model), textures);
    ASSERT_NE(sky.GetSky(), nullptr);
    ASSERT_NE(sky.GetSunQuad(), -1);
    struct tCase {
        const char* mWhat;
        COORD4 mKey;
        bool mSun;
    };
    const tCase cases[] = {{"a white key light", {1, 1, 1, 1}, true}, {"a black key light", {0, 0, 0, 0}, false}};
    for (const tCase& c : cases) {
        gCurrentLightingSettings.mKeyLightColour = c.mKey;
        ShownFrame(
            [&] {
                // The views write their camera records every frame.
                render.SetCameraRecord(TARGET, 0, cSkyAndSun::SUN_CAMERA_RECORD, projection, view);
                sky.DrawSkyAndSun(&pass, 1);
            },
            picture);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << c.mWhat;
        // Just above the horizon at the side: mostly the first colour; at the top: past the mid point.
        const int32_t horizon = HEIGHT / 2 - 2, top = 1, side = WIDTH / 8;
        EXPECT_GT(Red(side, horizon), 0.7f) << c.mWhat;
        EXPECT_LT(Blue(side, horizon), 0.1f) << c.mWhat;
        EXPECT_GT(Blue(WIDTH / 2, top) + Green(WIDTH / 2, top), 0.7f) << c.mWhat;
        EXPECT_LT(Red(WIDTH / 2, top), 0.3f) << c.mWhat;
        // The sun's disc at the centre adds white to the horizon's red.
        if (c.mSun)
            EXPECT_GT(Blue(WIDTH / 2, HEIGHT / 2), 0.5f) << c.mWhat;
        else
            EXPECT_LT(Blue(WIDTH / 2, HEIGHT / 2), 0.1f) << c.mWhat;
    }
    sky.Release();
    gCurrentLightingSettings = saved;
    render.ReleaseTextureSet(textures);
    render.ReleaseModel(model);
}

// A stain on a wall two metres before the camera, drawn by the world decal list through its stream and
// read back: the region about the stain's centre shows it (the type's own texture colour on
// "DecalColouredTexture", a print's colour on "Decal"), the corners keep the clear colour.
TEST_F(PostProcessChain, AStainOnAWallShowsWhereItLiesOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the decals";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the decals are not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    constexpr int32_t TARGET = 21;
    AddTarget(TARGET, "decals");
    const int32_t picture = render.CreateRenderTarget(64, 64, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetRenderTargetInfo(TARGET, 0, picture);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    // The wall at z = 2 facing the camera, as a collision mesh of two triangles.
    std::vector<float> vertices{-4, -4, 2, 4, -4, 2, -4, 4, 2, 4, 4, 2};
    std::vector<uint32_t> indices{0, 2, 1, 1, 2, 3};
    tCollisionShape shape;
    shape.mKind = SHAPE_RECORD_MESH;
    shape.mHasMesh = true;
    shape.mMesh.mVertexCount = 4;
    shape.mMesh.mTriangleCount = 2;
    shape.mMesh.mVertices = vertices.data();
    shape.mMesh.mIndices = indices.data();
    shape.mMesh.mIndexSize = 4;
    cPhysicsObject wall;
    wall.mShapeRecord = &shape;
    // A square camera at the origin looking along z, 90 degrees across.
    cCameraView camera;
    const MATRIX44 view = camera.GetViewMatrix();
    MATRIX44 projection;
    projection.m[10] = 2000.0f / 1999.0f;
    projection.m[11] = -2000.0f / 1999.0f;
    projection.m[14] = 1.0f;
    projection.m[15] = 0.0f;
    struct tCase {
        int32_t mType;
        COORD4 mColour;
        bool mRed;  // only red shows
    } cases[] = {{EMITTERDECAL_BLOOD_HEAVY, {1, 1, 1, 1}, false}, {EMITTERDECAL_SHOEPRINT, {1, 0, 0, 1}, true}};
    for (const tCase& c : cases) {
        cWorldDecalList list(16, 8192);
        list.CreateStreams();
        ASSERT_GE(list.AddDecal(1.0f, c.mColour, COORD3(0.0f, 0.0f, 2.0f), COORD3(0.0f, 0.0f, -1.0f),
                                COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f), 1.0f, c.mType, &wall),
                  0)
            << c.mType;
        ShownFrame(
            [&] {
                render.SetCameraRecord(TARGET, 0, 0, projection, view);
                const bool state = render.PushRenderState();
                ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, render.GetPassStateByte(0), render.GetPassStateByte(1),
                                                 render.GetPassStateByte(2), nullptr, nullptr));
                list.Render(2.0f);
                if (state) render.PopRenderState();
            },
            picture);
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << c.mType;
        ASSERT_EQ(list.GetBatches().size(), 1u) << c.mType;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const int32_t x = WIDTH / 2 + dx, y = HEIGHT / 2 + dy;
                EXPECT_GT(Red(x, y), 0.3f) << c.mType << " at " << x << "," << y;
                if (c.mRed) {
                    EXPECT_LT(Green(x, y), 0.05f) << c.mType;
                    EXPECT_LT(Blue(x, y), 0.05f) << c.mType;
                } else {
                    EXPECT_GT(Green(x, y), 0.3f) << c.mType;
                }
            }
        for (const auto& [x, y] : {std::pair{2, 2}, std::pair{WIDTH - 3, 2}, std::pair{2, HEIGHT - 3}})
            EXPECT_LT(Red(x, y) + Green(x, y) + Blue(x, y), 0.05f) << c.mType << " at " << x << "," << y;
        list.ReleaseStreams();
    }
}

// Skinned models before the camera, each hit by a white stain in the middle of the face it turns to the
// camera: a box striped in two greys, drawn by the unlit skinned program, and the sample survivor, drawn
// by the lit one under a plain white ambient light. The hit is baked into the model's layer target in its
// texture space and the layer drawn over its surface. Against the model's plain draw the read-back is
// brighter where the projection hit, on no more than a part of the face, and the same texel for texel
// away from the stain (stripes and all: an empty layer leaves the surface as it was).
TEST_F(PostProcessChain, ABakedLayerShowsItsStainOnTheModelOnTheGlDevice) {
    if (!CreateChain(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the decal layers";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the decal layers are not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    // After the layer targets (27 to 40) in the draw order, so the frame's bake is there to be read.
    constexpr int32_t TARGET = 41;
    AddTarget(TARGET, "layered model");
    const int32_t picture = render.CreateRenderTarget(64, 64, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetRenderTargetInfo(TARGET, 0, picture);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    for (int32_t layer = 0; layer < cSkinnedDecalProjector::NUM_LAYERS; ++layer) {
        const int32_t target = cSkinnedDecalLayers::RenderTargetOf(0, layer);
        render.InitRenderTarget(target, 1, nullptr);
        render.SetViewportInfo(target, 0, 2, nullptr);
        render.SetDrawOrder(target, target);
        // A clear layer holds no stain: transparent black.
        render.SetRenderTargetClear(target, true, true, COORD4{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
    }
    struct tModelCase {
        const char* mName;
        renderdata::tModelFile mFile;
        std::vector<renderdata::tNamedImage> mTextures;
        const char* mFacingMesh;  // the mesh whose face nearest the camera is hit
        float mFaceDistance;      // where that face is put ahead of the camera
        float mStainSize;
        // Whether the hit face is the only one in sight with its texture coordinates: the sample
        // survivor's boxes share theirs, so its stain shows again on the other faces in sight.
        bool mOwnCoordinates;
    };
    std::vector<tModelCase> cases;
    {
        // One box on the root node, its front face 1.5 ahead.
        tModelCase box{"stainbox", {}, {}, "stainbox", 1.5f, 0.2f, true};
        renderdata::tModelMaterialFile material;
        material.mSlots.push_back({"stainbox"});
        box.mFile.mMaterials.push_back(material);
        renderdata::tModelNodeFile root;
        root.mName = "stainbox_root";
        box.mFile.mNodes.push_back(root);
        const float lo[3] = {-0.5f, -0.5f, 1.5f}, hi[3] = {0.5f, 0.5f, 2.5f};
        box.mFile.mMeshes.push_back(renderdata::SkinnedBoxMesh(box.mFile, "stainbox", lo, hi, 0, 0));
        renderdata::BindStripsToLayeredShader(box.mFile, "SkinnedStrip");
        renderdata::tPixels stripes(64);
        for (size_t n = 0; n < stripes.size(); ++n) stripes[n] = (n / 2) % 2 ? 0xFFA0A0A0u : 0xFF606060u;
        box.mTextures = {{"stainbox", renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 8, 8,
                                                                                      stripes, 0))}};
        cases.push_back(std::move(box));
        // The sample survivor's torso 1.0 ahead, in its own skin.
        tModelCase survivor{"survivor", renderdata::SampleSurvivor(), {}, "geo_torso", 1.0f, 0.1f, false};
        survivor.mTextures = {{"zone_wall", renderdata::QztBytes(renderdata::MakeTexture(
                                                renderdata::QZT_A8R8G8B8, 8, 8,
                                                renderdata::SolidPixels(8, 8, 0xFFB08060u), 0))}};
        cases.push_back(std::move(survivor));
    }
    cCameraView camera;
    const MATRIX44 view = camera.GetViewMatrix();
    MATRIX44 projection;
    projection.m[10] = 2000.0f / 1999.0f;
    projection.m[11] = -2000.0f / 1999.0f;
    projection.m[14] = 1.0f;
    projection.m[15] = 0.0f;
    // A plain white ambient: each SH matrix gives 1 at every normal, and nothing else lights.
    MATRIX44 ambient;
    for (float& value : ambient.m) value = 0.0f;
    ambient.m[15] = 1.0f;
    // No view culls for this pass: the models are in sight by construction.
    const bool culling = gDisableCulling;
    gDisableCulling = true;
    ASSERT_GT(GetDecalColour(EMITTERDECAL_BLOOD_HEAVY).y, 0.9f) << "the stain is white";
    for (const tModelCase& model : cases) {
        SCOPED_TRACE(model.mName);
        // The facing mesh's bounds, from its vertex positions (the first three floats of each vertex).
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const renderdata::tModelMeshFile& mesh : model.mFile.mMeshes) {
            if (mesh.mName != model.mFacingMesh || mesh.mVertexBuffers.empty()) continue;
            const renderdata::tModelBufferFile& buffer = mesh.mVertexBuffers[0];
            for (size_t at = 0; buffer.mElementSize > 0 && at + 12 <= buffer.mData.size(); at += buffer.mElementSize) {
                float position[3];
                std::memcpy(position, buffer.mData.data() + at, sizeof(position));
                for (int32_t axis = 0; axis < 3; ++axis) {
                    lo[axis] = std::min(lo[axis], position[axis]);
                    hi[axis] = std::max(hi[axis], position[axis]);
                }
            }
        }
        ASSERT_LT(lo[0], hi[0]) << "the model has the mesh " << model.mFacingMesh;
        // Placed with the face's middle straight ahead.
        const MATRIX44 world = MATRIX44::MakeTranslation(
            COORD3(-0.5f * (lo[0] + hi[0]), -0.5f * (lo[1] + hi[1]), model.mFaceDistance - lo[2]));
        renderdata::tBytes image;
        ASSERT_TRUE(renderdata::MakeModelImage(model.mFile, &image));
        const std::string name = model.mName;
        {
            std::ofstream out(name + ".big", std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        ASSERT_TRUE(renderdata::WriteTextureSet(name + ".tex", model.mTextures));
        const int32_t handle = render.LoadModelByName((name + ".big").c_str(), 0);
        ASSERT_GE(handle, 0);
        const int32_t textures = render.LoadTextureSetByName((name + ".tex").c_str(), MAP_RENDER_MISC_TEX, 0, 0);
        ASSERT_GE(textures, 0);
        cModel* instance = render.GetModel(handle)->CreateInstance(true);
        ASSERT_NE(instance, nullptr);
        instance->SetTextureSet(textures);
        render.BuildQueuedMaterials();
        std::vector<uint32_t> plain;
        for (const bool layered : {false, true}) {
            cSkinnedDecalProjector projector;
            cSkinnedDecalLayers layers;
            layers.Create(projector, 0.0f, 0.0f);
            projector.BeginFrame();
            ASSERT_TRUE(projector.QueueProjection(instance, COORD3(0.0f, 0.0f, model.mFaceDistance),
                                                  COORD3(0.0f, 0.0f, 1.0f), model.mStainSize,
                                                  EMITTERDECAL_BLOOD_HEAVY, 1.0f, render.GetDefaultTexture()));
            ShownFrame(
                [&] {
                    render.SetCameraRecord(TARGET, 0, 0, projection, view);
                    const bool state = render.PushRenderState();
                    ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, render.GetPassStateByte(0),
                                                     render.GetPassStateByte(1), render.GetPassStateByte(2), nullptr,
                                                     nullptr));
                    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
                    const int32_t depth = stack->GetDepth();
                    render.GetRenderLibShaderConstantManager()->PushTransparencyParameters(
                        COORD4(1.0f, 1.0f, 1.0f, 1.0f));
                    const bool pushed = stack->GetDepth() > depth;
                    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
                    const bool lit = constants->PushLocalSHMatrices(ambient, ambient, ambient);
                    instance->UpdatePose(world, true);
                    if (layered) {
                        cModelDecalLayers layerModel(*instance, instance->GetPoseBuffer(), 0, 0);
                        layers.DrawModelLayers(projector, 0, instance, layerModel, true, false, 1.0f, nullptr);
                    } else {
                        instance->Draw(instance->GetPoseBuffer(), 0, false, 0, 0, false, 0, 0, 0);
                    }
                    if (lit) constants->PopLocalSHMatrices();
                    if (pushed) stack->ReleaseSet(stack->Pop(SCSID_TRANSPARENCY));
                    if (state) render.PopRenderState();
                },
                picture);
            layers.Release(projector);
            ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT) << layered;
            if (!layered) {
                plain = gReadBack;
                EXPECT_GT(Green(WIDTH / 2, HEIGHT / 2), 0.2f) << "the plain draw shows the face";
                if (model.mOwnCoordinates) {
                    float least = 1.0f, most = 0.0f;
                    for (int32_t x = 46; x < 82; ++x)
                        least = std::min(least, Green(x, 40)), most = std::max(most, Green(x, 40));
                    EXPECT_GT(most - least, 0.2f) << "the plain draw shows the stripes";
                }
                EXPECT_LT(Red(2, 2) + Green(2, 2) + Blue(2, 2), 0.05f) << "beside the model";
                continue;
            }
            const auto brighter = [&](int32_t x, int32_t y) {
                const uint32_t before = (plain[static_cast<size_t>(y) * WIDTH + x] >> 8) & 0xFFu;
                return Green(x, y) - static_cast<float>(before) / 255.0f;
            };
            int32_t stained = 0, changedAway = 0;
            for (int32_t y = 0; y < HEIGHT; ++y)
                for (int32_t x = 0; x < WIDTH; ++x) {
                    if (brighter(x, y) > 0.1f) ++stained;
                    const bool away = std::abs(x - WIDTH / 2) > 16 || std::abs(y - HEIGHT / 2) > 16;
                    const size_t at = static_cast<size_t>(y) * WIDTH + x;
                    if (away && gReadBack[at] != plain[at]) ++changedAway;
                }
            EXPECT_GT(stained, 30) << "the layer's stain shows on the face";
            EXPECT_LT(stained, 40 * 30 / 2) << "the rest of the face is not stained";
            EXPECT_GT(brighter(WIDTH / 2, HEIGHT / 2), 0.2f) << "the stain where the projection hit";
            if (model.mOwnCoordinates) {
                EXPECT_EQ(changedAway, 0) << "away from the stain the surface is drawn as without layers";
            }
        }
        delete instance;
        render.ReleaseModel(handle);
        render.ReleaseTextureSet(textures);
    }
    gDisableCulling = culling;
}

}  // namespace
