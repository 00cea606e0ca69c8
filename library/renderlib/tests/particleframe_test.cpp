// A sample particle effect drawn on the GL device through the particle effect manager: "missing_effect"
// of the sample particle file (a white puff from a point) started in front of a perspective camera,
// updated and drawn for a few frames with the sample particle programs, and the back buffer read back
// before the present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
constexpr int32_t TARGET = 0;

std::vector<uint32_t> gParticleReadBack;
const auto ReadParticleFrame = &rendertesting::ReadBackFrame<gParticleReadBack, WIDTH, HEIGHT>;

class ParticleFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        InitRenderLibraryPools();
    }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        cParticleEffectManager::Instance().ResetAll();
        cParticleEffectManager::Instance().DestroyDefinitions();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "particle frame heap"};
    std::filesystem::path mSavedFolder;
    renderdata::tBytes mImage;
    cBigFile mArchive;
};

TEST_F(ParticleFrameTest, TheSamplePuffIsDrawnOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    ASSERT_FALSE(HasFailure());
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the particle frame";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the particle frame is not checked";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.InitRenderTarget(TARGET, 1, "particleframe");
    render.SetViewportInfo(TARGET, 0, 1, "scene");
    render.SetRenderTargetInfo(TARGET, 0, -1);
    render.SetRenderTargetTexture(TARGET, -1);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);

    ASSERT_TRUE(renderdata::MakeParticleFileImage(renderdata::SampleParticleFile(), &mImage));
    ASSERT_TRUE(mArchive.SetBuffer("sample.qzp", mImage.data(), mImage.size(), false, false));
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    particles.LoadDefinitions(mArchive);
    particles.ResolveTextures();
    const int32_t puff = particles.FindEffect("missing_effect");
    ASSERT_NE(puff, -1);
    // The puff 3 units in front of the camera, a little below the middle: its particles rise from there.
    const int32_t handle = particles.StartEffectAt(puff, nullptr, COORD3{0.0f, -0.3f, 3.0f}, 0, 0);
    ASSERT_NE(handle, -1);

    const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 50.0f);
    const tParticleCameraView view;  // at the origin, looking along z with y up
    gParticleReadBack.clear();
    constexpr int32_t FRAMES = 10;
    for (int32_t frame = 0; frame < FRAMES; ++frame) {
        const float time = 1.0f + frame * PARTICLE_FRAME_SECONDS;
        if (frame == FRAMES - 1) gAfterEndOfSceneHook = ReadParticleFrame;
        render.BeginFrame(1.0f / 30.0f);
        ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        *render.GetProjectionMatrix() = projection;
        *render.GetViewMatrix() = MATRIX44();
        particles.Update(time);
        particles.Draw(time, view, 0);
        render.EndFrame();
    }
    gAfterEndOfSceneHook = nullptr;
    ASSERT_EQ(gParticleReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    // Every constant the puff's program reads was set on its draws.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);

    // The puff's particles cover part of the middle of the picture; the corners keep the clear colour.
    auto pixel = [&](int32_t x, int32_t y) {
        return gParticleReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu;
    };
    int32_t covered = 0;
    for (int32_t y = HEIGHT / 4; y < HEIGHT * 3 / 4; ++y)
        for (int32_t x = WIDTH / 4; x < WIDTH * 3 / 4; ++x) covered += pixel(x, y) != 0;
    EXPECT_GT(covered, 50) << "the puff is not drawn";
    for (const auto& corner :
         {std::pair{1, 1}, std::pair{WIDTH - 2, 1}, std::pair{1, HEIGHT - 2}, std::pair{WIDTH - 2, HEIGHT - 2}})
        EXPECT_EQ(pixel(corner.first, corner.second), 0u) << corner.first << ", " << corner.second;
}

}  // namespace
