// Test layouts drawn on the GL device and read back: a bitmap with a left mask, a three-grid stretched
// to half as wide again, and a fill meter at one half, over a black clear; and texts in the sample face: a
// wrapped paragraph cut after two lines with its drop shadow, and a right-justified line of three
// coloured runs. Each read-back is compared within a tolerance with its reference picture stored in
// fereadback/ beside this file; running with GM_REWRITE_FE_READBACK=1 rewrites them (a change that alters
// what a layout draws says why).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/fegrid.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/textureutilities.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/pinnedframe.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

// Runs two layouts through the whole path from layout text to finished pixels, and judges each
// picture twice. A test starts the device, writes its own textures or font, loads them through the
// pack manager, builds the screen and draws three frames. A hook set before the last frame copies
// that frame into a global buffer. Probes worked out by hand from the layout's numbers then check
// the buffer, and after them comes the looser comparison with the stored picture. The fixture
// clears the hook and the global managers afterwards, so that neither test inherits the other's
// state.
constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 90;
constexpr int32_t TARGET = 0;
// The frame loops run from 0 up to and including this number, so three frames are drawn and the
// one with index 2 is read back.
constexpr int32_t FRAMES_BEFORE = 2;
constexpr int32_t CHANNEL_TOLERANCE = 8;
// A share of the whole picture, not of the drawn part: 0.01 of 160 x 90 allows 144 differing
// pixels, and 0.01 of 320 x 180 allows 576.
constexpr double MAX_DIFFERING_SHARE = 0.01;
const char* const REWRITE_VARIABLE = "GM_REWRITE_FE_READBACK";
const std::string REFERENCE_TGA = std::string(GM_FE_READBACK_DIR) + "/fereadback.tga";

// Alpha sits in the top byte, then red, green and blue. The same constants fill the textures and,
// with alpha masked off, serve as the expected colours, so both uses change together.
constexpr uint32_t RED = 0xffff0000u;
constexpr uint32_t GREEN = 0xff00ff00u;
constexpr uint32_t BLUE = 0xff0000ffu;
constexpr uint32_t WHITE_PIXEL = 0xffffffffu;
constexpr uint32_t YELLOW = 0xffffff00u;

// Horizontal spans in screen units: the bitmap covers 0.05 to 0.45 with its mask ending at 0.15,
// the unstretched grid also covers 0.05 to 0.45, and the meter covers 0.75 to 0.9. The grid's
// children are placed in fractions of the grid (0.1 + 0.8 + 0.1 = 1). The probe table in the test
// is derived from these numbers, so moving a widget means moving its probes.
const char* const LAYOUT =
    "cFEScreen s {"
    " cFEBitmap masked { X = 0.05 Y = 0.1 W = 0.4 H = 0.3 File = \"pic\" LeftMask = 0.25 }"
    " cFEThreeGrid grid { X = 0.05 Y = 0.55 W = 0.4 H = 0.2"
    "  cFEBitmap l { W = 0.1 H = 1.0 File = \"left\" } cFEBitmap m { X = 0.1 W = 0.8 H = 1.0 File = \"mid\" }"
    "  cFEBitmap r { X = 0.9 W = 0.1 H = 1.0 File = \"right\" } }"
    " cFEMeter fill { X = 0.75 Y = 0.1 W = 0.15 H = 0.8 File = \"bar\" Type = \"fill\" Direction = \"up\" Size = 2"
    "  Init = 1 }"
    "}";

// Global because it is a template argument of the hook below: that needs an object with static
// storage, and in return the hook is a plain function that carries no state of its own.
std::vector<uint32_t> gReadBack;
const auto ReadFrame = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

// Shared by both tests. TearDown also runs after a skip or a failed ASSERT, so it can be reached
// before a pack manager or a screen has been created.
class FEReadBackTest : public ::testing::Test {
protected:
    // The wrapper passes a fatal failure inside the helper on to SetUp; a bare call would merely
    // return from the helper. GoogleTest then leaves out the test body but still calls TearDown.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    // The hook goes first, because an ASSERT that fails in the last frame leaves the loop with it
    // still set, and it would then fire in another test's frames. The saved folder is handed back
    // last, once the managers are gone.
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        cFEPackManager::DestroyGlobal();
        cFEManager::Destroy();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    // Members are destroyed in reverse order, after TearDown, so the temporary folder outlives the
    // heap.
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "front-end read-back heap"};
    std::filesystem::path mSavedFolder;
};

TEST_F(FEReadBackTest, AMaskedBitmapAThreeGridAndAHalfFullMeterDrawAsTheReferenceShows) {
    shaderbuild::tShaderBuild build;
    // Rasterise on the drawing thread, as the other read-back tests do.
    setenv("LP_NUM_THREADS", "0", 0);
    // The variable set above has to be in place before this call, since the software rasteriser
    // reads it when it starts up. Its last argument, 0, keeps a value already present in the
    // environment.
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    if (device == nullptr) {
        // FAIL returns from the test, so the skip below is reached only outside CI. A build
        // machine that loses its device therefore reports an error rather than quietly dropping
        // the check.
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the front end's read-back";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the front end's read-back is not checked";
    }
    cDrawRender* render = cDrawRender::DrawInstance();
    ASSERT_TRUE(render->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
    render->InitRenderTarget(TARGET, 1, "fe");
    render->SetViewportInfo(TARGET, 0, 4, "fe");
    render->SetRenderTargetInfo(TARGET, 0, -1);
    render->SetRenderTargetTexture(TARGET, -1);
    // Opaque black. The probes that expect 0 (behind the mask, past the grid, in the meter's empty
    // half) count on this colour showing through.
    render->SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    std::filesystem::create_directories("data/frontend");
    // Each texture is one flat colour, so filtering and stretching cannot alter it and the probes
    // can ask for exact values. The layout's File entries are these names without the .qzt ending.
    std::vector<renderdata::tNamedImage> images;
    const std::pair<const char*, uint32_t> textures[] = {
        {"pic", RED}, {"left", GREEN}, {"mid", BLUE}, {"right", WHITE_PIXEL}, {"bar", YELLOW}};
    for (const auto& [name, colour] : textures)
        images.push_back(
            {std::string(name) + ".qzt", renderdata::QztBytes(renderdata::MakeTexture(
                                             renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, colour)))});
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/widgets.tex", images));
    // The texture set has to be on disk before the pack is loaded, and the pack loaded before the
    // layout that names its textures.
    cFEPackManager* packs = cFEPackManager::Create(0, {});
    ASSERT_NE(packs, nullptr);
    packs->LoadPack("widgets", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);

    cFEWidget* root = LoadLayoutText(LAYOUT, static_cast<int32_t>(std::strlen(LAYOUT)), "readback.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
    auto* screen = static_cast<cFEScreen*>(root);
    screen->Activate();
    auto* grid = static_cast<cFEThreeGrid*>(screen->FindChild(HashName("grid")));
    // 0.4 x 1.5 = 0.6, so the right edge moves from 0.45 to 0.65. The probes at 0.55 and 0.63 lie
    // past the old edge and would find black if the new width were ignored.
    grid->SetWidth(grid->mWidth * 1.5f);
    // Init 1 out of Size 2 gives one half. Being an EXPECT, a wrong fraction is reported and the
    // picture is still drawn and checked.
    EXPECT_FLOAT_EQ(static_cast<cFEMeter*>(screen->FindChild(HashName("fill")))->GetFraction(), 0.5f);

    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gReadBack.clear();
    for (int32_t frame = 0; frame <= FRAMES_BEFORE; ++frame) {
        // Set just before the last frame, so the buffer receives that frame and none of the
        // earlier ones.
        if (frame == FRAMES_BEFORE) gAfterEndOfSceneHook = ReadFrame;
        render->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(render->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        // The front end's camera: 45 degrees high, looking along z at the screen's plane.
        *render->GetProjectionMatrix() = cFEManager::DefaultCameraMatrix();
        *render->GetViewMatrix() = MATRIX44();
        screen->Render(MATRIX44(), WHITE);
        render->EndFrame();
    }
    gAfterEndOfSceneHook = nullptr;
    // The loaded root belongs to this test. It is deleted while the pack manager and the renderer
    // still exist, and before the next ASSERT, which could return early.
    delete screen;
    // Guards the lookup below, which indexes without a bounds check: had the hook not run, the
    // buffer would be empty.
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);

    // What any renderer must show, in layout units (x across the screen's width, y of its height). The
    // layout's Y runs down the picture, whose rows the device keeps top first, as the widgets' hit test
    // projects it.
    auto at = [&](float x, float y) {
        // Truncation picks the pixel that contains the point: y = 0.25 gives 22.5 and so row 22.
        // Both coordinates must stay below 1. Alpha is masked off, so the target's alpha does not
        // affect a comparison.
        const int32_t column = static_cast<int32_t>(x * WIDTH);
        const int32_t row = static_cast<int32_t>(y * HEIGHT);
        return gReadBack[static_cast<size_t>(row) * WIDTH + static_cast<size_t>(column)] & 0xFFFFFFu;
    };
    struct tPixel {
        const char* mWhat;
        float mX, mY;
        uint32_t mColour;
    };
    // Each point lies well inside its area, away from edges where rasterisers may differ. The
    // meter spans y 0.1 to 0.9, so its fill starts at 0.5, halfway between the probes at 0.25 and
    // 0.75.
    const tPixel pixels[] = {
        {"the masked-off left quarter of the bitmap", 0.10f, 0.25f, 0u},
        {"the bitmap's shown three quarters", 0.30f, 0.25f, RED & 0xFFFFFFu},
        {"the grid's left cap", 0.07f, 0.65f, GREEN & 0xFFFFFFu},
        {"the grid's stretched middle", 0.55f, 0.65f, BLUE & 0xFFFFFFu},
        {"the grid's right cap, moved out", 0.63f, 0.65f, WHITE_PIXEL & 0xFFFFFFu},
        {"past the stretched grid", 0.68f, 0.65f, 0u},
        {"the meter's filled lower half", 0.82f, 0.75f, YELLOW & 0xFFFFFFu},
        {"the meter's empty upper half", 0.82f, 0.25f, 0u},
    };
    for (const tPixel& p : pixels) EXPECT_EQ(at(p.mX, p.mY), p.mColour) << std::hex << p.mWhat;

    // Comes after the probes, so a rewriting run still reports a wrong layout. It returns without
    // comparing, as the new file would match itself.
    if (pinnedframe::Rewriting(REWRITE_VARIABLE)) {
        std::filesystem::create_directories(GM_FE_READBACK_DIR);
        tTgaImageDescription picture;
        picture.mWidth = WIDTH;
        picture.mHeight = HEIGHT;
        // A pixel 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha. The
        // description points into the read-back buffer, which must stay unchanged until the file
        // is written.
        picture.mOrder = eTgaPixelOrder::Bgra;
        picture.mPixels = reinterpret_cast<const uint8_t*>(gReadBack.data());
        ASSERT_TRUE(WriteTgaFile(REFERENCE_TGA.c_str(), picture));
        std::printf("front-end read-back: %s written on %s\n", REFERENCE_TGA.c_str(),
                    device->GetRendererName().c_str());
        return;
    }
    const std::vector<uint32_t> reference = pinnedframe::ReadTgaPicture(REFERENCE_TGA, WIDTH, HEIGHT);
    ASSERT_FALSE(reference.empty()) << REFERENCE_TGA << " is missing; run with " << REWRITE_VARIABLE << "=1";
    // Two separate allowances: a channel may be off by up to 8 before its pixel counts, and up to
    // 144 pixels may count before the test fails. This absorbs differences between renderers,
    // while the probes above stay exact.
    const int64_t differing = pinnedframe::CountDifferingPixels(gReadBack, reference, CHANNEL_TOLERANCE);
    EXPECT_LE(static_cast<double>(differing), MAX_DIFFERING_SHARE * WIDTH * HEIGHT)
        << differing << " pixels differ by more than " << CHANNEL_TOLERANCE << " from " << REFERENCE_TGA
        << " (here: " << device->GetRendererName() << ")";
}

// The texts' picture: wider, so that the sample face's six-texel characters fit a paragraph.
constexpr int32_t TEXT_WIDTH = 320;
// Twice the first picture in each direction, so the 16:9 shape stays the same.
constexpr int32_t TEXT_HEIGHT = 180;
const std::string TEXT_REFERENCE_TGA = std::string(GM_FE_READBACK_DIR) + "/fetext.tga";
// A buffer and hook of its own, because the picture's size is part of the hook's template
// arguments.
std::vector<uint32_t> gTextReadBack;
const auto ReadTextFrame = &rendertesting::ReadBackFrame<gTextReadBack, TEXT_WIDTH, TEXT_HEIGHT>;

// The text is yellow and its shadow red, so the two differ in the green channel alone and can be
// counted apart where they overlap. The runs occupy the right half, clear of the paragraph.
const char* const TEXT_LAYOUT =
    "cFEScreen s {"
    " cFEText paragraph { X = 0.05 Y = 0.1 W = 0.4 H = 0.1 Font = \"arialblk18\" Wrap = \"true\" Truncate = \"true\""
    "  R = 1 G = 1 B = 0 DropShadow = \"true\" DropShadowX = 0.006 DropShadowY = 0.006 DropShadowR = 1 }"
    " cFEText runs { X = 0.5 Y = 0.6 W = 0.45 H = 0.1 Font = \"arialblk18\" Justify = \"right\" }"
    "}";

TEST_F(FEReadBackTest, AWrappedCutShadowedTextAndColouredRunsDrawAsTheReferenceShows) {
    shaderbuild::tShaderBuild build;
    // Has to come before the device starts; an existing setting wins, because the last argument is
    // 0.
    setenv("LP_NUM_THREADS", "0", 0);
    graphics::cGlDevice* device =
        rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, TEXT_WIDTH, TEXT_HEIGHT, &build);
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the front end's text read-back";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the front end's text read-back is not checked";
    }
    cDrawRender* render = cDrawRender::DrawInstance();
    // The frame's text buffers come with the draw thread's start; the frames then stay on this thread.
    ASSERT_TRUE(render->Init());
    render->Shutdown();
    ASSERT_TRUE(render->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
    render->InitRenderTarget(TARGET, 1, "fe");
    render->SetViewportInfo(TARGET, 0, 4, "fe");
    render->SetRenderTargetInfo(TARGET, 0, -1);
    render->SetRenderTargetTexture(TARGET, -1);
    render->SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    // Fonts are kept in a folder named after the snapped height, not the raw one. The file must be
    // written there before ReloadFonts runs.
    const int32_t height = cFEPackManager::GetSnappedHeight(TEXT_HEIGHT);
    ASSERT_TRUE(renderdata::WriteFontFile("data/system/" + std::to_string(height) + "/arialblk18.qzf",
                                          renderdata::MakeSampleFaceFont(1, {})));
    cFEPackManager* packs = cFEPackManager::Create(0, {});
    ASSERT_NE(packs, nullptr);
    packs->ReloadFonts(0, false);

    cFEWidget* root =
        LoadLayoutText(TEXT_LAYOUT, static_cast<int32_t>(std::strlen(TEXT_LAYOUT)), "textreadback.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    auto* screen = static_cast<cFEScreen*>(root);
    screen->Activate();
    auto* paragraph = static_cast<cFEText*>(screen->FindChild(HashName("paragraph")));
    auto* runs = static_cast<cFEText*>(screen->FindChild(HashName("runs")));
    paragraph->SetText("Zombies follow noise. Lead them away from the survivors before you make for the safe house.");
    // Each bracket opens with eight hex digits in the order red, green, blue, alpha, followed
    // directly by its text: 0000FFFF is opaque blue. The pixel constants above put alpha first
    // instead.
    runs->SetText("@[FF0000FFred] [00FF00FFgreen] [0000FFFFblue]");
    ASSERT_EQ(paragraph->GetVisibleLineCount(), 2);
    ASSERT_EQ(paragraph->GetEllipsisLine(), 1);

    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gTextReadBack.clear();
    for (int32_t frame = 0; frame <= FRAMES_BEFORE; ++frame) {
        if (frame == FRAMES_BEFORE) gAfterEndOfSceneHook = ReadTextFrame;
        render->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(render->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        *render->GetProjectionMatrix() = cFEManager::DefaultCameraMatrix();
        *render->GetViewMatrix() = MATRIX44();
        screen->Render(MATRIX44(), WHITE);
        render->EndFrame();
    }
    gAfterEndOfSceneHook = nullptr;
    delete screen;
    ASSERT_EQ(gTextReadBack.size(), static_cast<size_t>(TEXT_WIDTH) * TEXT_HEIGHT);

    // The pixels of a hue inside a rectangle of layout units (x across the width, y of the height, the
    // layout's Y down the picture as for the quads). The glyphs' edges blend, so a hue is a channel
    // pattern: the named channels lit, the others dark.
    enum eHue : uint32_t { HUE_RED = 4, HUE_GREEN = 2, HUE_BLUE = 1, HUE_YELLOW = 6 };
    // Counts the pixels whose pattern equals the hue exactly: a yellow pixel does not count as
    // red, although its red channel is lit. The start is truncated and the end is exclusive, so y
    // from 0.1 to 0.21 covers rows 18 to 37.
    auto count = [&](float x0, float y0, float x1, float y1, eHue hue) {
        int32_t n = 0;
        for (int32_t row = static_cast<int32_t>(y0 * TEXT_HEIGHT); row < y1 * TEXT_HEIGHT; ++row)
            for (int32_t column = static_cast<int32_t>(x0 * TEXT_WIDTH); column < x1 * TEXT_WIDTH; ++column) {
                const uint32_t pixel =
                    gTextReadBack[static_cast<size_t>(row) * TEXT_WIDTH + static_cast<size_t>(column)];
                uint32_t lit = 0;
                for (int32_t channel = 0; channel < 3; ++channel) {
                    // Channel 0 is red (shift 16, bit 4), channel 1 green (shift 8, bit 2) and
                    // channel 2 blue (shift 0, bit 1), matching the enum's values.
                    const uint32_t value = (pixel >> (8 * (2 - channel))) & 0xFFu;
                    // Above 40 is lit and up to 8 is dark. Anything between sets bit 8, which no
                    // hue contains, so the pixel is left out: red 255 with green 32 gives 4 + 8 =
                    // 12, neither red nor yellow, while 128, 128, 0 gives 6 and counts as yellow.
                    if (value > 40)
                        lit |= 4u >> channel;
                    else if (value > 8)
                        lit |= 8;  // neither lit nor dark
                }
                if (lit == hue) ++n;
            }
        return n;
    };
    // The rectangle reaches 0.01 past the widget's right and bottom edges, more than the shadow's
    // offset of 0.006. The floor of 20 pixels asks merely that the colour is present; the glyphs'
    // shapes are left to the stored picture.
    EXPECT_GT(count(0.05f, 0.1f, 0.46f, 0.21f, HUE_YELLOW), 20) << "the paragraph";
    EXPECT_GT(count(0.05f, 0.1f, 0.46f, 0.21f, HUE_RED), 20) << "its shadow";
    EXPECT_GT(count(0.5f, 0.6f, 0.95f, 0.7f, HUE_RED), 20) << "the red run";
    EXPECT_GT(count(0.5f, 0.6f, 0.95f, 0.7f, HUE_GREEN), 20) << "the green run";
    EXPECT_GT(count(0.5f, 0.6f, 0.95f, 0.7f, HUE_BLUE), 20) << "the blue run";
    // Right-justified: the runs' line ends at the widget's right edge, so its left part is empty.
    EXPECT_EQ(count(0.5f, 0.6f, 0.6f, 0.7f, HUE_RED) + count(0.5f, 0.6f, 0.6f, 0.7f, HUE_GREEN), 0);
    // Cut after two lines: nothing of the paragraph beyond its height.
    EXPECT_EQ(count(0.0f, 0.25f, 0.5f, 0.55f, HUE_YELLOW), 0);

    // As in the first test, the counts above have already been judged, and a rewriting run ends
    // here without comparing.
    if (pinnedframe::Rewriting(REWRITE_VARIABLE)) {
        std::filesystem::create_directories(GM_FE_READBACK_DIR);
        tTgaImageDescription picture;
        picture.mWidth = TEXT_WIDTH;
        picture.mHeight = TEXT_HEIGHT;
        picture.mOrder = eTgaPixelOrder::Bgra;
        picture.mPixels = reinterpret_cast<const uint8_t*>(gTextReadBack.data());
        ASSERT_TRUE(WriteTgaFile(TEXT_REFERENCE_TGA.c_str(), picture));
        std::printf("front-end text read-back: %s written on %s\n", TEXT_REFERENCE_TGA.c_str(),
                    device->GetRendererName().c_str());
        return;
    }
    const std::vector<uint32_t> reference = pinnedframe::ReadTgaPicture(TEXT_REFERENCE_TGA, TEXT_WIDTH, TEXT_HEIGHT);
    // An empty result means there is no usable reference. Stopping here gives the remedy instead
    // of a comparison against nothing.
    ASSERT_FALSE(reference.empty()) << TEXT_REFERENCE_TGA << " is missing; run with " << REWRITE_VARIABLE << "=1";
    const int64_t differing = pinnedframe::CountDifferingPixels(gTextReadBack, reference, CHANNEL_TOLERANCE);
    // The limit here is 576 pixels, taken from the whole 320 x 180 picture, black background
    // included.
    EXPECT_LE(static_cast<double>(differing), MAX_DIFFERING_SHARE * TEXT_WIDTH * TEXT_HEIGHT)
        << differing << " pixels differ by more than " << CHANNEL_TOLERANCE << " from " << TEXT_REFERENCE_TGA
        << " (here: " << device->GetRendererName() << ")";
}

}  // namespace
