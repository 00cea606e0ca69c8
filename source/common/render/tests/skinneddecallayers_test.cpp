// The skinned decal layers on the null device: the fade of a model's stains, the bake of the faded
// stains before a new hit, the empty slot and the custom face decal, the scaled sides.
#include "source/common/render/skinneddecallayers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/config.h"

namespace {

// A model with every layer, counting its draws.
class cCountingModel : public cDecalLayerModel {
public:
    bool HasLayer(int32_t layer) const override { return layer >= 0 && layer < 7; }
    void DrawLayerInTextureSpace(int32_t) override { ++mTextureSpace; }
    void DrawLayerOverSurface(int32_t) override { ++mSurface; }
    void FinishLayers() override { ++mFinished; }
    int32_t mTextureSpace = 0;
    int32_t mSurface = 0;
    int32_t mFinished = 0;
};

class SkinnedDecalLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        mRender->BeginFrame(1.0f / 60.0f);
        mLayers.Create(mProjector, 0.0f, 0.0f);
    }
    void TearDown() override {
        mLayers.Release(mProjector);
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // A hit on the model at the time: a projection queued in a fresh frame.
    bool Hit(const void* model, float time) {
        mProjector.BeginFrame();
        return mProjector.QueueProjection(model, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), 0.2f,
                                          EMITTERDECAL_BLOOD_LIGHT, time, 7);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "layer heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    cSkinnedDecalProjector mProjector;
    cSkinnedDecalLayers mLayers;
    int mModelA = 0, mModelB = 0, mModelC = 0;
};

TEST(SkinnedDecalLayerRulesTest, StainsHoldFiveSecondsAndFadeOverTheNextFiveAndSidesAreHeld) {
    const struct {
        float mTime;
        float mFade;
    } fades[] = {{0.0f, 1.0f}, {5.0f, 1.0f}, {7.5f, 0.5f}, {10.0f, 0.0f}, {30.0f, 0.0f}};
    for (const auto& c : fades) EXPECT_NEAR(cSkinnedDecalLayers::Fade(c.mTime, 0.0f), c.mFade, 1e-6f) << c.mTime;
    const struct {
        int32_t mSide;
        float mScale;
        int32_t mScaled;
    } sides[] = {{64, 0.0f, 64}, {64, -2.0f, 64}, {128, 0.5f, 64}, {32, 2.0f, 64}, {128, 100.0f, 2048},
                 {32, 0.001f, 1}};
    for (const auto& c : sides) EXPECT_EQ(cSkinnedDecalLayers::ScaledSide(c.mSide, c.mScale), c.mScaled) << c.mScale;
    EXPECT_EQ(cSkinnedDecalLayers::RenderTargetOf(0, 0), 27);
    EXPECT_EQ(cSkinnedDecalLayers::RenderTargetOf(1, 6), 40);
}

// A model hit at 0 shows its layers at full alpha until 5 s and half at 7.5 s; hit again at 7.5 s, the
// half-faded stains are first copied in at v = 0.5, the new one drawn over them, and the layers show at
// full alpha again.
TEST_F(SkinnedDecalLayersTest, ANewHitBakesTheFadedStainsThenShowsTheLayersFull) {
    cCountingModel model;
    ASSERT_TRUE(Hit(&mModelA, 0.0f));
    mLayers.DrawModelLayers(mProjector, 0, &mModelA, model, true, false, 0.0f, nullptr);
    ASSERT_EQ(mLayers.GetRenders().size(), 7u);
    for (const tSkinnedLayerRender& render : mLayers.GetRenders()) {
        EXPECT_TRUE(render.mCleared) << "a new slot starts clean";
        EXPECT_FALSE(render.mCopied);
        EXPECT_EQ(render.mProjections, 1);
        EXPECT_EQ(render.mTarget, 27 + render.mLayer);
    }
    EXPECT_EQ(model.mTextureSpace, 7);
    const struct {
        float mTime;
        float mAlpha;
    } shows[] = {{4.0f, 1.0f}, {7.5f, 0.5f}, {10.0f, 0.0f}};
    for (const auto& c : shows) {
        mProjector.BeginFrame();
        mLayers.ClearLog();
        mLayers.DrawModelLayers(mProjector, 0, &mModelA, model, true, false, c.mTime, nullptr);
        EXPECT_TRUE(mLayers.GetRenders().empty()) << "no projection this frame";
        ASSERT_EQ(mLayers.GetDraws().size(), 7u);
        for (const tSkinnedLayerDraw& draw : mLayers.GetDraws()) EXPECT_NEAR(draw.mBlend.w, c.mAlpha, 1e-6f) << c.mTime;
    }
    ASSERT_TRUE(Hit(&mModelA, 7.5f));
    mLayers.ClearLog();
    mLayers.DrawModelLayers(mProjector, 0, &mModelA, model, true, false, 7.5f, nullptr);
    ASSERT_EQ(mLayers.GetRenders().size(), 7u);
    for (const tSkinnedLayerRender& render : mLayers.GetRenders()) {
        EXPECT_FALSE(render.mCleared);
        EXPECT_TRUE(render.mCopied);
        EXPECT_NEAR(render.mCopyFactor, 0.5f, 1e-6f);
    }
    for (const tSkinnedLayerDraw& draw : mLayers.GetDraws()) EXPECT_NEAR(draw.mBlend.w, 1.0f, 1e-6f);
    EXPECT_EQ(model.mFinished, 5);
}

// Two models take the frame's two render-target slots; a third hit in the same frame gets none.
TEST_F(SkinnedDecalLayersTest, AThirdModelHitInOneFrameGetsNoProjection) {
    mProjector.BeginFrame();
    const COORD3 at(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f);
    EXPECT_TRUE(mProjector.QueueProjection(&mModelA, at, down, 0.2f, EMITTERDECAL_BLOOD_LIGHT, 1.0f, 7));
    EXPECT_TRUE(mProjector.QueueProjection(&mModelB, at, down, 0.2f, EMITTERDECAL_BLOOD_LIGHT, 1.0f, 7));
    EXPECT_FALSE(mProjector.QueueProjection(&mModelC, at, down, 0.2f, EMITTERDECAL_BLOOD_LIGHT, 1.0f, 7));
    EXPECT_FALSE(mProjector.HasProjectionFor(&mModelC));
    EXPECT_EQ(mProjector.GetTarget(1).mRenderTarget, 1);
}

// An empty slot's layers show nothing; with the face decal its head layer shows the world texture of the
// face decal type in the face colour; a type outside the table shows no face decal.
TEST_F(SkinnedDecalLayersTest, AnEmptySlotShowsOnlyTheFaceDecalOnItsHeadLayer) {
    const int32_t savedType = gConfig.CustomZombieFaceDecalType;
    const float saved[4] = {gConfig.CustomZombieFaceDecalRed, gConfig.CustomZombieFaceDecalGreen,
                            gConfig.CustomZombieFaceDecalBlue, gConfig.CustomZombieFaceDecalAlpha};
    gConfig.CustomZombieFaceDecalType = 6;
    gConfig.CustomZombieFaceDecalRed = 0.5f;
    gConfig.CustomZombieFaceDecalGreen = 0.25f;
    gConfig.CustomZombieFaceDecalBlue = 0.125f;
    gConfig.CustomZombieFaceDecalAlpha = 1.0f;
    int32_t textures[NUM_DECAL_TYPES];
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type) textures[type] = 100 + type;
    struct tCase {
        bool mFace;
        int32_t mType;
        int32_t mHeadTexture;
        COORD4 mHeadBlend;
    } cases[] = {
        {false, 6, -1, {0.0f, 0.0f, 0.0f, 0.0f}},
        {true, 6, 106, {0.5f, 0.25f, 0.125f, 1.0f}},
        {true, 105, -1, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const tCase& c : cases) {
        gConfig.CustomZombieFaceDecalType = c.mType;
        cCountingModel model;
        mLayers.ClearLog();
        mLayers.DrawModelLayers(mProjector, -1, nullptr, model, false, c.mFace, 3.0f, textures);
        ASSERT_EQ(mLayers.GetDraws().size(), 7u);
        EXPECT_EQ(mLayers.GetDraws()[0].mTexture, c.mHeadTexture) << c.mFace << c.mType;
        EXPECT_TRUE(mLayers.GetDraws()[0].mBlend == c.mHeadBlend) << c.mFace << c.mType;
        for (size_t n = 1; n < 7; ++n) EXPECT_EQ(mLayers.GetDraws()[n].mBlend.w, 0.0f) << n;
        EXPECT_TRUE(mLayers.GetRenders().empty());
        EXPECT_EQ(model.mFinished, 1);
    }
    gConfig.CustomZombieFaceDecalType = savedType;
    gConfig.CustomZombieFaceDecalRed = saved[0];
    gConfig.CustomZombieFaceDecalGreen = saved[1];
    gConfig.CustomZombieFaceDecalBlue = saved[2];
    gConfig.CustomZombieFaceDecalAlpha = saved[3];
}

// A character model's layers are its meshes by the part rows of each layer (a mesh in the first layer
// that takes it); a mesh in no layer is drawn by the finish; an attachment's one layer holds every mesh.
TEST(ModelDecalLayersTest, MeshesGoToTheirLayersByPartName) {
    const char* names[] = {"head_a", "headwear_cap", "chest_a", "chest_acc_bag", "larm_a", "rarm_arm",
                           "pants_a", "lleg_a", "rshoe_a", "eyewear_acc_a", "torso"};
    tModelMesh meshes[11];
    for (int32_t m = 0; m < 11; ++m) meshes[m].mName = names[m];
    cModel model(1, 1);
    model.SetMeshes(meshes, 11);
    const struct {
        int32_t mOnly;
        uint64_t mLayers[7];
        uint64_t mRest;
    } cases[] = {
        // The unnamed "torso" takes the whole-body row; the eyewear is in no layer.
        {-1, {0x3, 0x40C, 0x10, 0x20, 0x40, 0x80, 0x100}, 0x200},
        {3, {0, 0, 0, 0x7FF, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        cModelDecalLayers layers(model, nullptr, 0, c.mOnly);
        for (int32_t layer = 0; layer < 7; ++layer) {
            EXPECT_EQ(layers.GetLayerMeshes(layer), c.mLayers[layer]) << c.mOnly << " layer " << layer;
            EXPECT_EQ(layers.HasLayer(layer), c.mLayers[layer] != 0) << c.mOnly << " layer " << layer;
        }
        EXPECT_EQ(layers.GetRestMeshes(), c.mRest) << c.mOnly;
    }
}

}  // namespace
