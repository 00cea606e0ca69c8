// The zombie sprite sheet on the GL device: one far zombie of the sample set makes the manager render its
// cell from the set's coarsest model, read back from the sheet texture: the figure stands in its own cell,
// upright and in the set's colour, and the cells no set was given stay clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombiespritemanager.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t WIDTH = 64;
constexpr int32_t HEIGHT = 64;
constexpr int32_t CELLS = cZombieSpriteManager::LOW_SPRITE_CELLS;
constexpr int32_t SHEET_WIDTH = cZombieSpriteManager::CELL_WIDTH * CELLS;
constexpr int32_t SHEET_HEIGHT = cZombieSpriteManager::CELL_HEIGHT;

// The sheet's texels as the draw side left them at the end of the scene (red, green, blue, alpha).
std::vector<float> gSheet;
int32_t gSheetTexture = -1;
void ReadSheet() {
    gSheet.clear();
    auto* device = dynamic_cast<graphics::cGlDevice*>(cDrawRender::DrawInstance()->GetDevice());
    const tTexture* sheet = cDrawRender::DrawInstance()->GetTexture(gSheetTexture);
    if (device != nullptr && sheet != nullptr && sheet->mHWTexture.mDeviceTexture)
        device->ReadTexels(sheet->mHWTexture.mDeviceTexture, 0, 0, &gSheet);
}

class ZombieSpriteFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "zombie sprite GL heap"};
    std::filesystem::path mSavedFolder;
};

TEST_F(ZombieSpriteFrameTest, AFarZombiesCellOfTheSheetShowsItsSetsFigure) {
    shaderbuild::tShaderBuild build;
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    ASSERT_FALSE(HasFailure());
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the zombie sprites";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the sprite sheet is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.InitRenderTarget(cZombieSpriteManager::RENDER_TARGET, cZombieSpriteManager::MAX_NUM_VIEWPORTS,
                            "Zombie Sprites");
    for (int32_t cell = 0; cell < CELLS; ++cell)
        render.SetViewportInfo(cZombieSpriteManager::RENDER_TARGET, cell, 1, "cell");
    // The main view's pass, on the back buffer.
    constexpr int32_t MAIN_TARGET = 1;
    render.InitRenderTarget(MAIN_TARGET, 1, "main");
    render.SetViewportInfo(MAIN_TARGET, 0, 8, "scene");
    render.SetRenderTargetInfo(MAIN_TARGET, 0, -1);
    render.SetRenderTargetTexture(MAIN_TARGET, -1);
    render.SetRenderTargetClear(MAIN_TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);

    // The sample set's coarsest model and its one texture.
    const char* const set = "zombie_fat";
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeSampleZombieSetImage(set, &image));
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer("zombie_fat.big", image.data(), image.size(), false, false));
    uint32_t textureBytes = 0;
    void* textureImage = archive.CopyFileByName("zombie_fat_4.tex", &textureBytes, MAP_RENDER, 0, MEM_PERM, 16);
    ASSERT_NE(textureImage, nullptr);
    const int32_t textures = render.LoadTextureSet(textureImage, textureBytes, "zombie_fat_4.tex", MAP_RENDER, 0, 0);
    ASSERT_GE(textures, 0);
    // The set's level-3 model drawn unlit: the plain skinned strip program shows the texture as it is.
    renderdata::tModelFile file = renderdata::SampleZombieSetModel(set, 3);
    const uint32_t lit = renderdata::SampleShaderId(renderdata::LIT_SKINNED_STRIP_SHADER);
    for (renderdata::tModelMeshFile& mesh : file.mMeshes)
        for (renderdata::tModelStripFile& strip : mesh.mStrips)
            for (size_t w = 0; w + 1 < strip.mCommands.size(); ++w)
                // The sets choose their pass by the draw's context: here the unlit program's one pass.
                if ((strip.mCommands[w] == MakeCommand(SET_SHADER, 0) ||
                     strip.mCommands[w] == MakeCommand(SET_SHADER_RUNTIME_PASS, 0)) &&
                    strip.mCommands[w + 1] == lit) {
                    strip.mCommands[w] = MakeCommand(SET_SHADER, 0);
                    strip.mCommands[w + 1] = renderdata::SampleShaderId("SkinnedStrip");
                }
    std::vector<bigpack::tEntry> entries(1);
    entries[0].mName = "zombie_fat_4.big";
    ASSERT_TRUE(renderdata::MakeModelImage(file, &entries[0].mBytes));
    renderdata::tBytes modelImage;
    ASSERT_TRUE(bigpack::MakeArchiveImage(entries, &modelImage));
    cBigFile modelArchive;
    ASSERT_TRUE(modelArchive.SetBuffer("zombie_model.big", modelImage.data(), modelImage.size(), false, false));
    const int32_t handle = render.LoadModel(modelArchive, "zombie_fat_4.big", 0);
    ASSERT_GE(handle, 0);
    cModel* model = render.GetModel(handle);
    ASSERT_NE(model, nullptr);
    {
        cZombieSpriteManager sprites(4, true);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(sprites.Init(cZombieSpriteManager::RENDER_TARGET, cZombieSpriteManager::CELL_WIDTH,
                                 cZombieSpriteManager::CELL_HEIGHT, CELLS, nullptr));
        // Set 1's one appearance and variation: the sheet's first cell.
        sprites.AddSetSprites(1, 1, 1, model, textures, nullptr, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(sprites.GetCell(1, 0, 0)->mSpriteIndex, 0);
        render.BuildQueuedMaterials();
        gSheetTexture = sprites.GetSheetTexture();
        cRenderView main(cZombieSpriteManager::MAIN_VIEW, false);
        main.SetSuspended(false);
        main.GetCamera().SetPosition(COORD3(0.0f, 1.7f, 0.0f));
        main.GetCamera().SetOrientation(COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
        for (int32_t frame = 0; frame < 2; ++frame) {
            if (frame == 1) gAfterEndOfSceneHook = ReadSheet;
            render.BeginFrame(1.0f / 60.0f);
            ASSERT_TRUE(render.SetRenderPass(MAIN_TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
            sprites.AddSprite(COORD3(0.0f, 0.0f, 130.0f), 1, 0, 0, 0, true);
            // Full opacity for the strip program, as the scene's pass gives it.
            cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
            const int32_t depth = stack->GetDepth();
            render.GetRenderLibShaderConstantManager()->PushTransparencyParameters(COORD4(1.0f, 1.0f, 1.0f, 1.0f));
            const bool pushed = stack->GetDepth() > depth;
            testing::internal::CaptureStdout();
            sprites.Render(main);
            testing::internal::GetCapturedStdout();
            if (pushed) stack->ReleaseSet(stack->Pop(SCSID_TRANSPARENCY));
            render.EndFrame();
        }
        gAfterEndOfSceneHook = nullptr;
        EXPECT_EQ(sprites.GetSheetRenders(), 2);
    }
    render.ReleaseModel(handle);
    render.ReleaseTextureSet(textures);
    ASSERT_EQ(gSheet.size(), 4u * SHEET_WIDTH * SHEET_HEIGHT);
    // Covered texels of each cell, and the rows and columns the first cell's figure spans.
    const auto alpha = [](int32_t x, int32_t y) { return gSheet[4u * (static_cast<size_t>(y) * SHEET_WIDTH + x) + 3]; };
    int32_t covered[CELLS] = {};
    int32_t top = SHEET_HEIGHT, bottom = -1;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    for (int32_t y = 0; y < SHEET_HEIGHT; ++y)
        for (int32_t x = 0; x < SHEET_WIDTH; ++x) {
            if (alpha(x, y) < 0.5f) continue;
            const int32_t cell = x / cZombieSpriteManager::CELL_WIDTH;
            ++covered[cell];
            if (cell != 0) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const size_t at = 4u * (static_cast<size_t>(y) * SHEET_WIDTH + x);
            red = std::max(red, gSheet[at]);
            green = std::max(green, gSheet[at + 1]);
            blue = std::max(blue, gSheet[at + 2]);
        }
    EXPECT_GT(covered[0], cZombieSpriteManager::CELL_WIDTH * 4) << "no figure in the set's cell";
    for (int32_t cell = 1; cell < CELLS; ++cell) EXPECT_EQ(covered[cell], 0) << "cell " << cell << " was never given";
    // Seen 2.35 m away at 45 degrees, a figure of about 2 m fills most of the cell's height, standing.
    EXPECT_GT(bottom - top, SHEET_HEIGHT / 2) << top << " to " << bottom;
    // The set's colour, as the sample set's one texture holds it.
    const uint32_t colour = (HashName(set) & 0x7F7F7Fu) | 0x404040u;
    EXPECT_NEAR(red, static_cast<float>((colour >> 16) & 0xFFu) / 255.0f, 0.02f);
    EXPECT_NEAR(green, static_cast<float>((colour >> 8) & 0xFFu) / 255.0f, 0.02f);
    EXPECT_NEAR(blue, static_cast<float>(colour & 0xFFu) / 255.0f, 0.02f);
}

}  // namespace
