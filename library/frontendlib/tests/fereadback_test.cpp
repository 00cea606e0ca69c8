// A test layout drawn on the GL device and read back: a bitmap with a left mask, a three-grid stretched
// to half as wide again, and a fill meter at one half, over a black clear. The read-back is compared
// within a tolerance with the reference picture stored in fereadback/ beside this file; running with
// GM_REWRITE_FE_READBACK=1 rewrites it (a change that alters what this layout draws says why).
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

constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 90;
constexpr int32_t TARGET = 0;
constexpr int32_t FRAMES_BEFORE = 2;
constexpr int32_t CHANNEL_TOLERANCE = 8;
constexpr double MAX_DIFFERING_SHARE = 0.01;
const char* const REWRITE_VARIABLE = "GM_REWRITE_FE_READBACK";
const std::string REFERENCE_TGA = std::string(GM_FE_READBACK_DIR) + "/fereadback.tga";

constexpr uint32_t RED = 0xffff0000u;
constexpr uint32_t GREEN = 0xff00ff00u;
constexpr uint32_t BLUE = 0xff0000ffu;
constexpr uint32_t WHITE_PIXEL = 0xffffffffu;
constexpr uint32_t YELLOW = 0xffffff00u;

const char* const LAYOUT =
    "cFEScreen s {"
    " cFEBitmap masked { X = 0.05 Y = 0.1 W = 0.4 H = 0.3 File = \"pic\" LeftMask = 0.25 }"
    " cFEThreeGrid grid { X = 0.05 Y = 0.55 W = 0.4 H = 0.2"
    "  cFEBitmap l { W = 0.1 H = 1.0 File = \"left\" } cFEBitmap m { X = 0.1 W = 0.8 H = 1.0 File = \"mid\" }"
    "  cFEBitmap r { X = 0.9 W = 0.1 H = 1.0 File = \"right\" } }"
    " cFEMeter fill { X = 0.75 Y = 0.1 W = 0.15 H = 0.8 File = \"bar\" Type = \"fill\" Direction = \"up\" Size = 2"
    "  Init = 1 }"
    "}";

std::vector<uint32_t> gReadBack;
const auto ReadFrame = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

class FEReadBackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        cFEPackManager::DestroyGlobal();
        cFEManager::Destroy();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "front-end read-back heap"};
    std::filesystem::path mSavedFolder;
};

TEST_F(FEReadBackTest, AMaskedBitmapAThreeGridAndAHalfFullMeterDrawAsTheReferenceShows) {
    shaderbuild::tShaderBuild build;
    // Rasterise on the drawing thread, as the other read-back tests do.
    setenv("LP_NUM_THREADS", "0", 0);
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the front end's read-back";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the front end's read-back is not checked";
    }
    cDrawRender* render = cDrawRender::DrawInstance();
    ASSERT_TRUE(render->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
    render->InitRenderTarget(TARGET, 1, "fe");
    render->SetViewportInfo(TARGET, 0, 4, "fe");
    render->SetRenderTargetInfo(TARGET, 0, -1);
    render->SetRenderTargetTexture(TARGET, -1);
    render->SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    std::filesystem::create_directories("data/frontend");
    std::vector<renderdata::tNamedImage> images;
    const std::pair<const char*, uint32_t> textures[] = {
        {"pic", RED}, {"left", GREEN}, {"mid", BLUE}, {"right", WHITE_PIXEL}, {"bar", YELLOW}};
    for (const auto& [name, colour] : textures)
        images.push_back(
            {std::string(name) + ".qzt", renderdata::QztBytes(renderdata::MakeTexture(
                                             renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, colour)))});
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/widgets.tex", images));
    cFEPackManager* packs = cFEPackManager::Create(0, {});
    ASSERT_NE(packs, nullptr);
    packs->LoadPack("widgets", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);

    cFEWidget* root = LoadLayoutText(LAYOUT, static_cast<int32_t>(std::strlen(LAYOUT)), "readback.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
    auto* screen = static_cast<cFEScreen*>(root);
    screen->Activate();
    auto* grid = static_cast<cFEThreeGrid*>(screen->FindChild(HashName("grid")));
    grid->SetWidth(grid->mWidth * 1.5f);
    EXPECT_FLOAT_EQ(static_cast<cFEMeter*>(screen->FindChild(HashName("fill")))->GetFraction(), 0.5f);

    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gReadBack.clear();
    for (int32_t frame = 0; frame <= FRAMES_BEFORE; ++frame) {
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
    delete screen;
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);

    // What any renderer must show, in layout units (x across the screen's width, y of its height). The
    // front end's camera looks along z with y up, so the layout's Y runs up the picture, as the widgets'
    // hit test projects it.
    auto at = [&](float x, float y) {
        const int32_t column = static_cast<int32_t>(x * WIDTH);
        const int32_t row = static_cast<int32_t>((1.0f - y) * HEIGHT);
        return gReadBack[static_cast<size_t>(row) * WIDTH + static_cast<size_t>(column)] & 0xFFFFFFu;
    };
    struct tPixel {
        const char* mWhat;
        float mX, mY;
        uint32_t mColour;
    };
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

    if (pinnedframe::Rewriting(REWRITE_VARIABLE)) {
        std::filesystem::create_directories(GM_FE_READBACK_DIR);
        tTgaImageDescription picture;
        picture.mWidth = WIDTH;
        picture.mHeight = HEIGHT;
        picture.mOrder = eTgaPixelOrder::Bgra;
        picture.mPixels = reinterpret_cast<const uint8_t*>(gReadBack.data());
        ASSERT_TRUE(WriteTgaFile(REFERENCE_TGA.c_str(), picture));
        std::printf("front-end read-back: %s written on %s\n", REFERENCE_TGA.c_str(),
                    device->GetRendererName().c_str());
        return;
    }
    const std::vector<uint32_t> reference = pinnedframe::ReadTgaPicture(REFERENCE_TGA, WIDTH, HEIGHT);
    ASSERT_FALSE(reference.empty()) << REFERENCE_TGA << " is missing; run with " << REWRITE_VARIABLE << "=1";
    const int64_t differing = pinnedframe::CountDifferingPixels(gReadBack, reference, CHANNEL_TOLERANCE);
    EXPECT_LE(static_cast<double>(differing), MAX_DIFFERING_SHARE * WIDTH * HEIGHT)
        << differing << " pixels differ by more than " << CHANNEL_TOLERANCE << " from " << REFERENCE_TGA
        << " (here: " << device->GetRendererName() << ")";
}

}  // namespace
