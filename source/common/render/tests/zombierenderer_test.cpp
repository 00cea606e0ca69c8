#include "source/common/render/zombierenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t TARGET = 2;

// The renderer on the null display, the sample zombie model written where the game finds it, and a
// frame's pass selected.
class ZombieRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        mRender->InitRenderTarget(TARGET, 1, "zombies");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        renderdata::tBytes image;
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &image));
        mPath = mFolder.File("zombie.big");
        std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                     static_cast<std::streamsize>(image.size()));
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    }
    void TearDown() override {
        mRenderer.ReleaseModel();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "zombie renderer heap"};
    std::filesystem::path mSavedFolder;
    std::string mPath;
    cDrawRender* mRender = nullptr;
    cZombieRenderer mRenderer;
    cCameraRecord mCamera;
};

TEST_F(ZombieRendererTest, TheMainBatchDrawsOneModelPerZombieAndTheOtherBatchesAreOnlyRecorded) {
    const int32_t model = mRenderer.LoadModel(mPath.c_str());
    ASSERT_GE(model, 0);
    EXPECT_EQ(mRenderer.LoadModel(mPath.c_str()), model) << "the model is loaded once";
    tZombieRenderRecord records[3];
    for (int32_t i = 0; i < 3; ++i) records[i].mPosition = COORD3(static_cast<float>(i) - 1.0f, 0.0f, 5.0f);

    mRenderer.BeginZombieDraw(mCamera);
    mRenderer.SubmitBatch(model, mCamera, records, 3);
    mRenderer.SubmitBatch(model, mCamera, records, 2);
    EXPECT_EQ(mRenderer.GetBatchCount(), 2);
    EXPECT_EQ(mRenderer.GetBatchZombies(1), 2);
    const int32_t before = mRender->GetDrawNodeCount();
    EXPECT_EQ(mRenderer.DrawZombies(), 3);
    // The sample zombie is one mesh of one strip: one draw node each.
    EXPECT_EQ(mRender->GetDrawNodeCount() - before, 3);
    EXPECT_EQ(mRenderer.GetModelDrawCount(), 3);

    // A batch of another model, or a new draw without batches, draws nothing.
    mRenderer.BeginZombieDraw(mCamera);
    EXPECT_EQ(mRenderer.DrawZombies(), 0);
    mRenderer.SubmitBatch(-1, mCamera, records, 3);
    EXPECT_EQ(mRenderer.DrawZombies(), 0);
    EXPECT_EQ(mRender->GetDrawNodeCount() - before, 3);
    EXPECT_EQ(mRenderer.GetBatchZombies(0), 3);
}

TEST_F(ZombieRendererTest, AMissingModelLeavesTheBatchesRecordedAndNothingDrawn) {
    EXPECT_EQ(mRenderer.LoadModel(mFolder.File("none.big").c_str()), -1);
    tZombieRenderRecord record;
    mRenderer.BeginZombieDraw(mCamera);
    mRenderer.SubmitBatch(-1, mCamera, &record, 1);
    EXPECT_EQ(mRenderer.GetBatchZombies(0), 1);
    EXPECT_EQ(mRenderer.DrawZombies(), 0);
    EXPECT_EQ(mRender->GetDrawNodeCount(), 0);
}

TEST(ZombieRendererMatrix, TheWorldMatrixTurnsByTheHeadingScalesAndStandsAtThePosition) {
    struct tCase {
        float mHeading;
        float mScale;
        COORD3 mForward;  // where +z goes, scaled
    };
    const tCase cases[] = {{0.0f, 1.0f, {0.0f, 0.0f, 1.0f}},
                           {1.5707964f, 1.0f, {1.0f, 0.0f, 0.0f}},
                           {3.1415927f, 2.0f, {0.0f, 0.0f, -2.0f}},
                           // A broken scale draws at full size rather than folded away.
                           {0.0f, NAN, {0.0f, 0.0f, 1.0f}},
                           {0.0f, 0.0f, {0.0f, 0.0f, 1.0f}}};
    for (const tCase& c : cases) {
        tZombieRenderRecord record;
        record.mPosition = COORD3(3.0f, 1.0f, -2.0f);
        record.mHeading = c.mHeading;
        record.mScale = c.mScale;
        const MATRIX44 m = cZombieRenderer::WorldMatrix(record);
        const COORD3 at = m.GetTranslation();
        EXPECT_FLOAT_EQ(at.x, 3.0f);
        EXPECT_FLOAT_EQ(at.y, 1.0f);
        EXPECT_FLOAT_EQ(at.z, -2.0f);
        // The third column is the image of +z.
        EXPECT_NEAR(m.m[2], c.mForward.x, 1e-5f) << c.mHeading;
        EXPECT_NEAR(m.m[6], c.mForward.y, 1e-5f) << c.mHeading;
        EXPECT_NEAR(m.m[10], c.mForward.z, 1e-5f) << c.mHeading;
    }
}

}  // namespace
