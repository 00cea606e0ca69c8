// The first drawn frame, pinned on both devices: a small scene drawn through the real submit path (a
// render pass, the draw description, constant sets, the sample shader archives and the sample textures):
// a clear, an alpha-tested DXT5 quad, a mip-mapped DXT1 quad partly behind it, and an alpha-blended
// A8R8G8B8 quad over both, with depth.
//
// The null device's frame dump is hashed and compared exactly; it does not depend on any device. The
// GL device's 320 x 180 read-back is hashed and compared exactly on the renderer it was pinned on, and
// with a tolerance against the stored reference TGA on any other. The stored values live in firstframe/
// beside this file. Running with GM_REWRITE_FIRST_FRAME=1 rewrites them and prints what changed; CI never
// sets it. A change that alters what this scene draws updates them in the same change and says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/textureutilities.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/pinnedframe.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/inifile.h"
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

constexpr int32_t WIDTH = 320;
constexpr int32_t HEIGHT = 180;
constexpr int32_t TARGET = 0;
// Frames drawn before the pinned one, so that deferred uploads and releases have settled.
constexpr int32_t FRAMES_BEFORE = 3;

// The tolerance against the reference picture on a renderer other than the pinned one: a pixel differs
// when any channel is more than CHANNEL_TOLERANCE away, and at most MAX_DIFFERING_SHARE of them may.
constexpr int32_t CHANNEL_TOLERANCE = 8;
constexpr double MAX_DIFFERING_SHARE = 0.01;

const char* const REWRITE_VARIABLE = "GM_REWRITE_FIRST_FRAME";
const std::string STORED_DIR = GM_FIRST_FRAME_DIR;
const std::string VALUES_FILE = STORED_DIR + "/firstframe.txt";
const std::string REFERENCE_TGA = STORED_DIR + "/firstframe.tga";
const std::string STORED_DUMP = STORED_DIR + "/firstframe-dump.txt";

bool Rewriting() { return pinnedframe::Rewriting(REWRITE_VARIABLE); }

using pinnedframe::FirstDifference;
using pinnedframe::Hex;
using pinnedframe::ReadBytes;
using pinnedframe::tValues;

// The stored values: "key value" lines, comments after '#'.
const pinnedframe::cStoredValues STORED_VALUES(
    VALUES_FILE,
    std::string("The first drawn frame as pinned by library/renderlib/tests/firstframe_test.cpp; rewritten with ") +
        REWRITE_VARIABLE + "=1.",
    "first frame");
tValues ReadValues() { return STORED_VALUES.Read(); }
void RewriteValue(const std::string& key, const std::string& value) { STORED_VALUES.Rewrite(key, value); }

// ---- The scene ----

struct tVertex {
    float mX, mY, mZ, mU, mV;
};

// Two triangles of a quad in the layer's screen space (0..1 across and down), at one depth.
void AddQuad(std::vector<tVertex>& vertices, float left, float top, float right, float bottom, float depth,
             float uvScale) {
    const tVertex corners[4] = {{left, top, depth, 0.0f, 0.0f},
                                {right, top, depth, uvScale, 0.0f},
                                {left, bottom, depth, 0.0f, uvScale},
                                {right, bottom, depth, uvScale, uvScale}};
    for (int32_t corner : {0, 1, 2, 2, 1, 3}) vertices.push_back(corners[corner]);
}

struct tQuad {
    int32_t mTexture = -1;
    COORD4 mTransparency{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t mDrawStateA = DEFAULT_DRAW_STATE_A;
    uint32_t mDrawStateB = DEFAULT_DRAW_STATE_B;
};

// What the scene is made of once the device exists; every frame draws it again.
class cFirstFrameScene {
public:
    // In the working folder: the sample textures and the sample shader archives, before the render
    // object looks for any of its files.
    static bool WriteData(int32_t* shader, std::string* failure) {
        if (!renderdata::WriteSampleData(".")) return Fail(failure, "the sample textures could not be written");
        shaderbuild::tShaderBuild build;
        if (!shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build) ||
            !shaderbuild::WriteShaderArchives(".", build.mArchives))
            return Fail(failure, "the sample shader archives could not be built");
        for (const shaderbuild::tBuiltShader& built : build.mShaders)
            if (built.mName == "Textured") *shader = static_cast<int32_t>(built.mId);
        if (*shader == 0) return Fail(failure, "the sample shaders have no Textured shader");
        return true;
    }

    // The device over those files, then the scene's target, textures and vertices.
    bool Create(cDrawRender& render, int32_t shader, std::string* failure) {
        mRender = &render;
        mShader = shader;
        render.SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        tDisplaySettings settings;
        settings.mWidth = WIDTH;
        settings.mHeight = HEIGHT;
        render.SetDisplaySettings(settings);
        if (!render.InitDevice(WIDTH, HEIGHT, 0, 0, 0)) return Fail(failure, "the device could not be made");
        if (!render.InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64))
            return Fail(failure, "no viewport pools");

        render.InitRenderTarget(TARGET, 1, "firstframe");
        render.SetViewportInfo(TARGET, 0, 1, "scene");
        render.SetRenderTargetInfo(TARGET, 0, -1);  // the back buffer and its depth surface
        render.SetRenderTargetTexture(TARGET, -1);
        render.SetRenderTargetClear(TARGET, true, true, COORD4{0.125f, 0.25f, 0.5f, 1.0f}, 1.0f);

        const int32_t set = render.LoadTextureSetByName("data/system/firstframe.tex", MAP_RENDER, 0, 0);
        const int32_t checker = render.GetTextureSetTexture(set, 0);   // A8R8G8B8, 64 x 64, full mip chain
        const int32_t gradient = render.GetTextureSetTexture(set, 1);  // DXT1, 64 x 64, full mip chain
        const int32_t bullseye = render.LoadTexture("data/system/bullseye.qzt", MAP_RENDER, 0, 0);  // DXT5 rings
        const int32_t missing = render.GetMissingTexture();
        if (set < 0 || checker < 0 || gradient < 0 || bullseye < 0 || bullseye == missing)
            return Fail(failure, "the sample textures could not be loaded");
        render.PushTextureState();
        mTextureState = render.AcquireTextureStateAndPop();

        const graphics::tVertexElement elements[] = {
            {0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
            {0, 12, graphics::D3DDECLTYPE_FLOAT2, 0, graphics::D3DDECLUSAGE_TEXCOORD, 0},
            graphics::D3DDECL_END};
        mDeclaration = render.CreateVertexDeclaration(elements);

        // Drawn in this order, all in one layer: the rings first (alpha-tested, in front), the gradient
        // behind them (seen through the rings' cut-out parts only), the checker last, blended over both.
        std::vector<tVertex> vertices;
        AddQuad(vertices, 0.45f, 0.15f, 0.90f, 0.95f, 0.4f, 1.0f);
        mQuads.push_back({bullseye,
                          {1.0f, 1.0f, 1.0f, 1.0f},
                          DEFAULT_DRAW_STATE_A,
                          MakeDrawStateB(COMPARE_LESS, COMPARE_GREATER, 128)});
        AddQuad(vertices, 0.05f, 0.05f, 0.65f, 0.75f, 0.5f, 3.0f);  // minified: the mip levels are sampled
        mQuads.push_back({gradient});
        AddQuad(vertices, 0.25f, 0.45f, 0.75f, 0.90f, 0.2f, 1.0f);
        mQuads.push_back({checker,
                          {1.0f, 1.0f, 1.0f, 0.5f},
                          MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA,
                                         false, 0xF, CULL_NONE),
                          DEFAULT_DRAW_STATE_B});
        mVertexBuffer = render.CreateVertexBufferForDeclaration(
            static_cast<int32_t>(vertices.size()), static_cast<int32_t>(sizeof(tVertex)), 0, "firstframe", 0);
        void* locked = mVertexBuffer >= 0
                           ? render.LockVertexBuffer(mVertexBuffer, 0, static_cast<int32_t>(vertices.size()), 0)
                           : nullptr;
        if (!locked || mDeclaration < 0) return Fail(failure, "the scene's vertices could not be made");
        std::memcpy(locked, vertices.data(), vertices.size() * sizeof(tVertex));
        render.UnlockVertexBuffer(mVertexBuffer);
        return true;
    }

    // One frame of the scene, drawn at EndFrame (there is no draw thread here).
    void DrawFrame(bool dump) {
        cDrawRender& render = *mRender;
        render.BeginFrame(1.0f / 60.0f);
        if (render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr)) {
            COORD4* world = render.AllocateCOORD4s(3);
            if (world) {
                world[0] = COORD4{1.0f, 0.0f, 0.0f, 0.0f};
                world[1] = COORD4{0.0f, 1.0f, 0.0f, 0.0f};
                world[2] = COORD4{0.0f, 0.0f, 1.0f, 0.0f};
            }
            tDrawDescription& description = render.GetDrawDescription();
            description.mWorldMatrices = world;
            description.mWorldMatrixCount = world ? 1 : 0;
            render.SetStreamSource(0, mVertexBuffer);
            render.SetVertexDeclaration(mDeclaration);
            render.SetTextureState(0, mTextureState);
            for (size_t n = 0; n < mQuads.size(); ++n) {
                const tQuad& quad = mQuads[n];
                render.SetTexture(0, quad.mTexture);
                render.PushTransparencyParameters(quad.mTransparency);
                render.DrawPrimitives(PRIM_TRIANGLE_LIST, static_cast<int32_t>(n * 6), 6, quad.mDrawStateA,
                                      quad.mDrawStateB, mShader, 0, 0);
                render.PopAndReleaseTransparency();
            }
        }
        if (dump) gDumpRenderFrame = true;
        render.EndFrame();
    }

private:
    static bool Fail(std::string* failure, const char* text) {
        if (failure) *failure = text;
        return false;
    }
    cDrawRender* mRender = nullptr;
    int32_t mShader = 0;
    int32_t mTextureState = -1;
    int32_t mDeclaration = -1;
    int32_t mVertexBuffer = -1;
    std::vector<tQuad> mQuads;
};

// The render object on the chosen device in a folder of its own (the sample data and the dumps land
// there), headless, and everything put back after.
class FirstFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        gDumpRenderFrame = false;
        DestroyDebugRender();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // The render object with the scene on the chosen device; false with the reason.
    bool MakeScene(graphics::eDeviceChoice device, std::string* failure) {
        graphics::SelectDevice(device);
        int32_t shader = 0;
        if (!cFirstFrameScene::WriteData(&shader, failure)) return false;
        if (!CreateRenderObject()) {
            *failure = "no render object";
            return false;
        }
        mRender = cDrawRender::DrawInstance();
        return mScene.Create(*mRender, shader, failure);
    }
    // The scene on the GL device (llvmpipe where Mesa picks); without one *device stays null and the
    // test fails under CI, else is skipped, with what goes unchecked.
    void MakeGlScene(const char* what, graphics::cGlDevice** device) {
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        // Rasterise on the drawing thread: worker threads still running at exit raced the leak
        // checker's stop of the world, which then crashed after a passing test.
        setenv("LP_NUM_THREADS", "0", 0);
        std::string failure;
        const bool made = MakeScene(graphics::eDeviceChoice::Gl, &failure);
        *device = made && mRender ? dynamic_cast<graphics::cGlDevice*>(mRender->GetDevice()) : nullptr;
        if (*device) return;
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for " << what << ": " << failure;
        GTEST_SKIP() << "no OpenGL 3.3 device here (" << failure << "); " << what << " is not checked";
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "first frame heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    cFirstFrameScene mScene;
};

TEST_F(FirstFrameTest, TheNullDevicesFrameDumpIsPinned) {
    std::string failure;
    ASSERT_TRUE(MakeScene(graphics::eDeviceChoice::Null, &failure)) << failure;
    for (int32_t frame = 0; frame < FRAMES_BEFORE; ++frame) mScene.DrawFrame(false);
    auto& device = *static_cast<graphics::cNullDevice*>(mRender->GetDevice());
    device.TakeCalls();
    mScene.DrawFrame(true);
    // Each quad reaches the device as two triangles from its own six vertices.
    std::vector<uint32_t> firstVertices;
    for (const graphics::tCall& call : device.TakeCalls()) {
        if (call.mCall != graphics::eCall::DrawPrimitive) continue;
        EXPECT_EQ(call.mArguments[0], static_cast<uint32_t>(PRIM_TRIANGLE_LIST));
        EXPECT_EQ(call.mArguments[2], 2u);
        firstVertices.push_back(call.mArguments[1]);
    }
    EXPECT_EQ(firstVertices, (std::vector<uint32_t>{0, 6, 12}));
    const std::vector<uint8_t> dump = ReadBytes("renderframedump_000.txt");
    ASSERT_FALSE(dump.empty()) << "the frame dump was not written";
    // The frame holds the scene's three draws, each a node of layer 0 with its commands.
    const std::string text(dump.begin(), dump.end());
    EXPECT_NE(text.find("RenderTarget 0 (firstframe) : 3 sort nodes"), std::string::npos) << text;
    size_t nodes = 0;
    for (size_t at = text.find("Layer 0, Sort key"); at != std::string::npos;
         at = text.find("Layer 0, Sort key", at + 1))
        ++nodes;
    EXPECT_EQ(nodes, 3u) << text;
    const std::string hash = Hex(HashDataCrc(dump.data(), dump.size()));
    const std::vector<uint8_t> storedDump = ReadBytes(STORED_DUMP);
    if (Rewriting()) {
        RewriteValue("null-dump-crc", hash);
        const std::string difference = FirstDifference(storedDump, dump);
        if (!difference.empty()) std::printf("first frame: the dump's first change is at %s\n", difference.c_str());
        pinnedframe::WriteBytes(STORED_DUMP, dump);
        return;
    }
    const tValues stored = ReadValues();
    ASSERT_EQ(stored.count("null-dump-crc"), 1u) << "no stored hash: run with " << REWRITE_VARIABLE << "=1";
    EXPECT_EQ(hash, stored.at("null-dump-crc"))
        << "the first frame's dump changed (against " << STORED_DUMP << ", " << FirstDifference(storedDump, dump)
        << "); if the change is meant, run with " << REWRITE_VARIABLE << "=1 and say why in the change";
}

// The read-back of the GL device's back buffer, taken after the scene ends and before the present.
std::vector<uint32_t> gReadBack;
const auto ReadBackBeforePresent = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

std::vector<uint32_t> ReadReferencePicture() { return pinnedframe::ReadTgaPicture(REFERENCE_TGA, WIDTH, HEIGHT); }

int64_t CountDifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return pinnedframe::CountDifferingPixels(a, b, CHANNEL_TOLERANCE);
}

// What any renderer must show of the scene, whatever its exact pixels: the clear where nothing is
// drawn, the rings in front of the gradient, the gradient through the rings' cut-out corner, and the
// checker blended over the clear.
void ExpectTheSceneIsDrawn(const std::vector<uint32_t>& pixels) {
    auto at = [&](float x, float y) {
        return pixels[static_cast<size_t>(y * HEIGHT) * WIDTH + static_cast<size_t>(x * WIDTH)];
    };
    auto channel = [](uint32_t pixel, int32_t shift) { return static_cast<int32_t>((pixel >> shift) & 0xFFu); };
    const uint32_t clear = at(0.02f, 0.97f);
    EXPECT_EQ(clear & 0xFFFFFFu, 0x1F3F7Fu) << std::hex << clear;  // each channel x 255, cut
    const uint32_t gradient = at(0.10f, 0.10f);
    EXPECT_NE(gradient, clear) << "the DXT1 quad is not drawn";
    const uint32_t ring = at(0.585f, 0.43f);  // a red ring, in front of the gradient
    EXPECT_GT(channel(ring, 16), channel(ring, 0) + 64) << std::hex << ring << ": the rings are not in front";
    const uint32_t corner = at(0.4725f, 0.19f);  // the rings' cut-out corner: the gradient behind
    EXPECT_NE(corner, clear) << "the alpha-tested quad's cut-out does not show what is behind";
    EXPECT_LT(channel(corner, 16), channel(ring, 16)) << std::hex << corner << " " << ring;
    const uint32_t blended = at(0.30f, 0.85f);  // the checker at half opacity over the clear
    EXPECT_NE(blended, clear) << "the blended quad is not drawn";
    // Grey half over the clear keeps the clear's red < green < blue, which the grey alone has not.
    EXPECT_LT(channel(blended, 16), channel(blended, 8)) << std::hex << blended << ": not blended";
    EXPECT_LT(channel(blended, 8), channel(blended, 0)) << std::hex << blended << ": not blended";
}

TEST_F(FirstFrameTest, TheGlDevicesReadBackIsPinned) {
    graphics::cGlDevice* device = nullptr;
    MakeGlScene("the GL frame", &device);
    if (!device) return;
    for (int32_t frame = 0; frame < FRAMES_BEFORE; ++frame) mScene.DrawFrame(false);
    gAfterEndOfSceneHook = ReadBackBeforePresent;
    mScene.DrawFrame(false);
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    ExpectTheSceneIsDrawn(gReadBack);
    const std::string hash = Hex(HashDataCrc(gReadBack.data(), gReadBack.size() * 4));
    const std::string renderer = device->GetRendererName();
    if (Rewriting()) {
        RewriteValue("gl-renderer", renderer);
        RewriteValue("gl-readback-crc", hash);
        tTgaImageDescription picture;
        picture.mWidth = WIDTH;
        picture.mHeight = HEIGHT;
        picture.mOrder = eTgaPixelOrder::Bgra;
        picture.mPixels = reinterpret_cast<const uint8_t*>(gReadBack.data());
        const std::vector<uint32_t> before = ReadReferencePicture();
        ASSERT_TRUE(WriteTgaFile(REFERENCE_TGA.c_str(), picture));
        if (before.empty())
            std::printf("first frame: %s written\n", REFERENCE_TGA.c_str());
        else
            std::printf("first frame: %s rewritten; %lld pixels differ by more than %d from the one before\n",
                        REFERENCE_TGA.c_str(), static_cast<long long>(CountDifferingPixels(before, gReadBack)),
                        CHANNEL_TOLERANCE);
        return;
    }
    const tValues stored = ReadValues();
    ASSERT_EQ(stored.count("gl-readback-crc"), 1u) << "no stored hash: run with " << REWRITE_VARIABLE << "=1";
    if (stored.count("gl-renderer") == 1 && stored.at("gl-renderer") == renderer) {
        EXPECT_EQ(hash, stored.at("gl-readback-crc"))
            << "the first frame drawn on " << renderer << " changed; if the change is meant, run with "
            << REWRITE_VARIABLE << "=1 and say why in the change";
        return;
    }
    // Another renderer: the picture within the tolerance of the reference.
    const std::vector<uint32_t> reference = ReadReferencePicture();
    ASSERT_FALSE(reference.empty()) << REFERENCE_TGA << " is missing or not a " << WIDTH << " x " << HEIGHT
                                    << " 32-bit TGA";
    const int64_t differing = CountDifferingPixels(gReadBack, reference);
    EXPECT_LE(static_cast<double>(differing), MAX_DIFFERING_SHARE * WIDTH * HEIGHT)
        << differing << " pixels differ by more than " << CHANNEL_TOLERANCE << " from the reference drawn on "
        << (stored.count("gl-renderer") ? stored.at("gl-renderer") : "?") << " (here: " << renderer << ")";
}

// The debug renderer on the GL device, through the frame cycle with its draw thread: a line of text and a
// set of lines queued once with a long lifetime, then drawn over the clear by each frame's Render. The
// lines are given in clip space (identity world, view and projection), so each lands on a known row or
// column; the text is checked for its colour and its shadow inside the place it was put.
TEST_F(FirstFrameTest, TheGlDevicesDebugTextAndLinesAreDrawn) {
    graphics::cGlDevice* device = nullptr;
    MakeGlScene("the GL debug drawing", &device);
    if (!device) return;
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    // The overlay is the scene's own target: lines with sort key 0 and text with key 1 on its one layer.
    for (int32_t i = 0; i < 4; ++i) mRender->SetConfiguredNumber(i, i == 0 ? TARGET : 0);
    ASSERT_GE(mRender->GetSystemFont(), 0) << "the sample font was not loaded at start";
    gReadBack.clear();
    gAfterEndOfSceneHook = ReadBackBeforePresent;  // every frame; the last one drawn is kept
    ASSERT_TRUE(mRender->Init());

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    constexpr float LIFETIME = 100.0f;
    debug->SetLinesEnabled(true);
    debug->DrawLineSimple(COORD3(-0.9f, -0.5f, 0.5f), COORD3(0.9f, -0.5f, 0.5f), green, LIFETIME, 0);  // row 135
    debug->DrawLineSimple(COORD3(0.5f, -0.9f, 0.5f), COORD3(0.5f, 0.9f, 0.5f), red, LIFETIME, 0);      // column 240
    constexpr float TEXT_X = 0.1f, TEXT_Y = 0.1f;
    debug->DrawText(TEXT_X, TEXT_Y, 1.0f, 1.0f, 0.0f, 1.0f, "DEBUG TEXT", LIFETIME, true, 1.0f);
    // Frame 0 hands the queued records to the draw side; from frame 1 on both are drawn.
    for (int32_t frame = 0; frame < 3; ++frame) {
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        *mRender->GetProjectionMatrix() = MATRIX44();
        *mRender->GetViewMatrix() = MATRIX44();
        COORD4* world = mRender->AllocateCOORD4s(3);
        ASSERT_NE(world, nullptr);
        world[0] = COORD4{1.0f, 0.0f, 0.0f, 0.0f};
        world[1] = COORD4{0.0f, 1.0f, 0.0f, 0.0f};
        world[2] = COORD4{0.0f, 0.0f, 1.0f, 0.0f};
        tDrawDescription& description = mRender->GetDrawDescription();
        description.mWorldMatrices = world;
        description.mWorldMatrixCount = 1;
        debug->Render();
        mRender->EndFrame();
    }
    mRender->WaitForDraw();
    mRender->Shutdown();
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);

    auto pixel = [&](int32_t x, int32_t y) { return gReadBack[static_cast<size_t>(y) * WIDTH + x]; };
    auto channel = [](uint32_t value, int32_t shift) { return static_cast<int32_t>((value >> shift) & 0xFFu); };
    auto isGreen = [&](uint32_t p) { return channel(p, 8) > 200 && channel(p, 16) < 64 && channel(p, 0) < 64; };
    auto isRed = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 64 && channel(p, 0) < 64; };
    // The glyphs' edges blend their coverage over the clear: any pixel with yellow's red and without the
    // clear's blue is text, any darker than the clear in every channel is shadow.
    auto isYellow = [&](uint32_t p) { return channel(p, 16) > 100 && channel(p, 8) > 80 && channel(p, 0) < 100; };
    auto isShadow = [&](uint32_t p) { return channel(p, 16) < 31 && channel(p, 8) < 63 && channel(p, 0) < 127; };
    EXPECT_EQ(pixel(5, 175) & 0xFFFFFFu, 0x1F3F7Fu) << "the clear is not shown where nothing is drawn";

    // Lines: along each, one pixel of the line's colour within a row (or column) of where it should be.
    int32_t greenColumns = 0, redRows = 0;
    for (int32_t x = 40; x < 280; ++x)
        if (isGreen(pixel(x, 134)) || isGreen(pixel(x, 135)) || isGreen(pixel(x, 136))) ++greenColumns;
    for (int32_t y = 20; y < 160; ++y)
        if (isRed(pixel(239, y)) || isRed(pixel(240, y)) || isRed(pixel(241, y))) ++redRows;
    EXPECT_GE(greenColumns, 230) << "the horizontal debug line is not drawn on row 135";
    EXPECT_GE(redRows, 120) << "the vertical debug line is not drawn on column 240";
    EXPECT_FALSE(isGreen(pixel(80, 60)) || isRed(pixel(80, 60))) << "a debug line is drawn where none is";

    // Text: yellow glyphs with their shadow, all below and right of where the line was put and none of
    // them far from it.
    int32_t yellow = 0, shadow = 0, strayYellow = 0;
    const int32_t left = static_cast<int32_t>(TEXT_X * WIDTH), top = static_cast<int32_t>(TEXT_Y * HEIGHT);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const uint32_t p = pixel(x, y);
            const bool near = x >= left && x < left + 160 && y >= top && y < top + 40;
            if (isYellow(p)) near ? ++yellow : ++strayYellow;
            if (isShadow(p) && near) ++shadow;
        }
    }
    EXPECT_GE(yellow, 20) << "the debug text's glyphs are not drawn";
    EXPECT_GE(shadow, 20) << "the debug text's shadow is not drawn";
    EXPECT_EQ(strayYellow, 0) << "debug text drawn away from where it was put";
}

// The cube views on the GL device: a cube map whose faces are six colours, each with a white mark in the
// left half of its top quarter, drawn as the unfolded cross and, beside it, as its front face alone. Each
// cell of the cross shows its face upright and unturned (the mark top left, wider than high) and the cells
// the cross leaves empty show the clear.
TEST_F(FirstFrameTest, TheGlDevicesCubeViewsShowEachFaceInItsCell) {
    graphics::cGlDevice* device = nullptr;
    MakeGlScene("the GL cube views", &device);
    if (!device) return;
    constexpr int32_t EDGE = 8;
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    renderdata::tPixels faces[6];
    for (int32_t face = 0; face < 6; ++face) {
        faces[face].assign(EDGE * EDGE, colours[face]);
        for (int32_t y = 0; y < EDGE / 4; ++y)
            for (int32_t x = 0; x < EDGE / 2; ++x) faces[face][static_cast<size_t>(y * EDGE + x)] = 0xFFFFFFFFu;
    }
    ASSERT_TRUE(renderdata::WriteQztFile("data/system/cubeview.qzt",
                                         renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, EDGE, faces, 1)));
    const int32_t cube = mRender->LoadTexture("data/system/cubeview.qzt", MAP_RENDER, 0, 0);
    ASSERT_GE(cube, 0);
    ASSERT_NE(cube, mRender->GetMissingTexture());
    for (int32_t i = 0; i < 4; ++i) mRender->SetConfiguredNumber(i, i == 0 ? TARGET : 0);
    ASSERT_TRUE(cGFX::Init());
    const float crossAt[2] = {0.05f, 0.1f}, crossSize[2] = {0.6f, 0.6f};
    const float faceAt[2] = {0.7f, 0.1f}, faceSize[2] = {0.25f, 0.4f};
    gReadBack.clear();
    for (int32_t frame = 0; frame <= FRAMES_BEFORE; ++frame) {
        if (frame == FRAMES_BEFORE) gAfterEndOfSceneHook = ReadBackBeforePresent;
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        cGFX::DrawCubeTexture(cube, crossAt, crossSize, false);
        cGFX::DrawCubeFace(cube, 4, faceAt, faceSize, false);
        mRender->EndFrame();
    }
    gAfterEndOfSceneHook = nullptr;
    cGFX::Shutdown();
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);

    auto at = [&](float x, float y) {
        return gReadBack[static_cast<size_t>(y * HEIGHT) * WIDTH + static_cast<size_t>(x * WIDTH)] & 0xFFFFFFu;
    };
    // A point of a rectangle, in fractions of it.
    auto within = [&](const float* place, const float* size, float u, float v) {
        return at(place[0] + u * size[0], place[1] + v * size[1]);
    };
    for (int32_t face = 0; face < cGFX::NUM_CUBE_FACES; ++face) {
        const float cell[2] = {crossSize[0] / cGFX::CUBE_CROSS_COLUMNS, crossSize[1] / cGFX::CUBE_CROSS_ROWS};
        const float place[2] = {crossAt[0] + cell[0] * static_cast<float>(cGFX::CUBE_CROSS_CELLS[face][0]),
                                crossAt[1] + cell[1] * static_cast<float>(cGFX::CUBE_CROSS_CELLS[face][1])};
        const char* name = cGFX::CUBE_FACE_NAMES[face];
        EXPECT_EQ(within(place, cell, 0.25f, 0.125f), 0xFFFFFFu) << name << ": the mark is not top left";
        EXPECT_EQ(within(place, cell, 0.125f, 0.375f), colours[face] & 0xFFFFFFu) << name << ": turned";
        EXPECT_EQ(within(place, cell, 0.75f, 0.125f), colours[face] & 0xFFFFFFu) << name << ": mirrored";
        EXPECT_EQ(within(place, cell, 0.75f, 0.75f), colours[face] & 0xFFFFFFu) << name;
    }
    const float corner[2] = {crossSize[0] / cGFX::CUBE_CROSS_COLUMNS, crossSize[1] / cGFX::CUBE_CROSS_ROWS};
    EXPECT_EQ(within(crossAt, corner, 0.5f, 0.5f), 0x1F3F7Fu) << "the cross's empty top-left cell is drawn";
    EXPECT_EQ(within(faceAt, faceSize, 0.25f, 0.125f), 0xFFFFFFu);
    EXPECT_EQ(within(faceAt, faceSize, 0.8f, 0.8f), colours[4] & 0xFFFFFFu) << "the front face is not drawn";
    EXPECT_EQ(at(0.98f, 0.9f), 0x1F3F7Fu);
}

// The sum over its ring of the counter of that name bound to that chart; -1 when there is none.
float ChartTotal(const char* counter, const char* chart) {
    for (int32_t i = 0; i < GetMaxCounters(); ++i) {
        const cChartzCounter* record = GetCounterByIndex(i);
        if (!record || std::strcmp(record->mName, counter) != 0 || !record->mFrameTracker ||
            std::strcmp(record->mFrameTracker->mName, chart) != 0)
            continue;
        float total = 0.0f;
        for (int32_t n = 0; n < gChartzManager.mHistoryLength; ++n) total += record->mValues[n];
        return total;
    }
    return -1.0f;
}

// With the GPU timing switch on and the end-of-frame fence running, the draw side's frames feed the
// "GPU(ms)" chart from the GL device's timestamp queries and the "EndFrameQuery(ms)" chart from its fence.
TEST_F(FirstFrameTest, TheGlDevicesFramesFeedTheDrawSidesCharts) {
    graphics::cGlDevice* device = nullptr;
    MakeGlScene("the GL charts", &device);
    if (!device) return;
    InitChartz(16, 8, 4);
    const uint8_t savedSwitch = gSystemSwitches[SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES];
    const bool savedFence = gDisableEndFrameFence;
    gSystemSwitches[SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES] = 1;
    gDisableEndFrameFence = false;
    for (int32_t frame = 0; frame < 4; ++frame) mScene.DrawFrame(false);
    const float gpu = ChartTotal("GPU(ms)", "gpu"), fence = ChartTotal("EndFrameQuery(ms)", "draw");
    gSystemSwitches[SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES] = savedSwitch;
    gDisableEndFrameFence = savedFence;
    DestroyRenderObject();  // its timing queries go before the charts they write
    ShutdownChartz();
    EXPECT_GT(gpu, 0.0f) << "the GPU timing of the frames reached no chart";
    EXPECT_GE(fence, 0.0f) << "the end-of-frame fence reached no chart";
}

}  // namespace
