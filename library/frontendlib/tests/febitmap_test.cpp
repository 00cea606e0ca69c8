// The drawing widgets on the null device: the bitmap's masks, colour modes and texture references, the
// shape's "blank" quad and its run-time resize, and the aspect modes on 16:9 and 4:3 displays.
#include "library/frontendlib/common/widget/febitmap.h"

#include <gtest/gtest.h>

#include "library/frontendlib/tests/fedrawtest.h"
#include "library/renderlib/common/drawstate.h"

namespace {

using FEBitmapTest = FEDrawTest;

TEST_F(FEBitmapTest, MasksCutTheQuadAndItsTextureAlikeAndTheColourModeChoosesTheDrawState) {
    struct tCase {
        const char* mKeys;
        float mCorners[4];  // as fractions of the bitmap's width and height
        float mUVs[4];
        bool mOpaque;
    };
    const tCase cases[] = {
        {"", {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, false},
        // The right three quarters of the texture on the right three quarters of the area.
        {"LeftMask = 0.25", {0.25f, 0.0f, 1.0f, 1.0f}, {0.25f, 0.0f, 1.0f, 1.0f}, false},
        {"RightMask = 0.5 TopMask = 0.1 BottomMask = 0.2 ColourMode = \"opaque\"",
         {0.0f, 0.1f, 0.5f, 0.8f},
         {0.0f, 0.1f, 0.5f, 0.8f},
         true},
        {"ColourMode = \"additive\"", {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, false},
        {"ColourMode = \"Opaque\"", {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, false},
    };
    for (const tCase& c : cases) {
        const std::string text = std::string("cFEScreen s { cFEBitmap b { W = 0.5 H = 0.5 File = \"pic\" ") +
                                 c.mKeys + " } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mKeys;
        auto* bitmap = Find<cFEBitmap>(screen, "b");
        const cFEQuad& quad = bitmap->GetQuad();
        ASSERT_NE(Renderer().GetModel(quad.GetInstance()), nullptr) << c.mKeys;
        const float w = bitmap->mWidth;
        const float h = bitmap->mHeight;
        const float expected[4] = {c.mCorners[0] * w, c.mCorners[1] * h, c.mCorners[2] * w, c.mCorners[3] * h};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(quad.GetCorners()[i], expected[i]) << c.mKeys << " corner " << i;
            EXPECT_FLOAT_EQ(quad.GetUVs()[i], c.mUVs[i]) << c.mKeys << " uv " << i;
        }
        EXPECT_EQ(quad.IsOpaque(), c.mOpaque) << c.mKeys;
        EXPECT_EQ(Renderer().GetModel(quad.GetInstance())->mDrawStateA,
                  c.mOpaque ? OVERLAY_DRAW_STATE_A
                            : MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA,
                                             BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0xF, CULL_NONE))
            << c.mKeys;
        EXPECT_EQ(bitmap->GetTexture(), TextureOf("pic"));
        EXPECT_EQ(RenderCount(screen), 1) << c.mKeys;
        delete screen;
    }
}

TEST_F(FEBitmapTest, ANameNoPackHoldsDrawsNothingAndTexturesAreCountedReferences) {
    cFEScreen* screen = Load("cFEScreen s { cFEBitmap none { File = \"nowhere\" } cFEBitmap b { File = \"pic\" } }");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Find<cFEBitmap>(screen, "none")->GetTexture(), -1);
    EXPECT_EQ(RenderCount(screen), 1);
    auto* bitmap = Find<cFEBitmap>(screen, "b");
    const int32_t pic = TextureOf("pic");
    const int32_t pic2 = TextureOf("pic2");
    const int32_t picReferences = References(pic);
    const int32_t pic2References = References(pic2);
    bitmap->SetTexture(pic);  // the same handle: nothing changes
    EXPECT_EQ(References(pic), picReferences);
    bitmap->SetTexture(pic2);
    EXPECT_EQ(References(pic2), pic2References + 1);
    bitmap->SetTexture(-1);
    EXPECT_EQ(RenderCount(screen), 0);
    delete screen;
    // The bitmap gave its references back (the releases wait a frame).
    mRender->EndFrame();
    mRender->EndFrame();
    mRender->BeginFrame(1.0f / 60.0f);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(References(pic), picReferences - 1);
    EXPECT_EQ(References(pic2), pic2References);
}

TEST_F(FEBitmapTest, AShapeDrawsBlankTintedAndARunTimeResizeMakesANewQuad) {
    cFEScreen* screen = Load("cFEScreen s { cFEShape sh { W = 0.5 H = 0.25 R = 0 G = 0.5 } }");
    ASSERT_NE(screen, nullptr);
    auto* shape = Find<cFEShape>(screen, "sh");
    EXPECT_EQ(shape->GetTexture(), TextureOf("blank"));
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[2], 0.8888889f);
    EXPECT_EQ(RenderCount(screen), 1);
    const COORD4* colour = rendertesting::LastPushedConstant("gDiffuseColour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, (COORD4{0.0f, 0.5f, 1.0f, 1.0f}));
    shape->SetWidth(1.0f);
    shape->SetHeight(0.5f);
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[2], 1.0f);
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[3], 0.5f);
    EXPECT_NE(Renderer().GetModel(shape->GetQuad().GetInstance()), nullptr);
    EXPECT_TRUE(shape->HasFlag(cFEWidget::TRANSFORM_DIRTY));
    EXPECT_EQ(RenderCount(screen), 1);
    delete screen;
}

TEST_F(FEBitmapTest, AspectModesShowHideAndMoveOnStandardAndWideDisplays) {
    struct tCase {
        const char* mMode;
        float mAspect;
        bool mVisible;
        float mY;
    };
    const float shift = (1.7777778f / 1.3333334f - 1.0f) * 0.4f;
    const tCase cases[] = {
        {"WidescreenOnly", 1.7777778f, true, 0.5f}, {"WidescreenOnly", 1.3333334f, false, 0.5f},
        {"StandardOnly", 1.7777778f, false, 0.5f},  {"StandardOnly", 1.3333334f, true, 0.5f},
        {"LockToTop", 1.3333334f, true, 0.5f - shift}, {"LockToBottom", 1.3333334f, true, 0.5f + shift},
        {"LockToTop", 1.7777778f, true, 0.5f},      {"Normal", 1.3333334f, true, 0.5f},
        {"MakeLarger", 1.3333334f, true, 0.5f},     {"Sideways", 1.3333334f, true, 0.5f},
    };
    tFEStartupWords words;
    cFEManager* manager = cFEManager::Create(words);
    ASSERT_NE(manager, nullptr);
    for (const tCase& c : cases) {
        manager->SetDisplayAspect(c.mAspect);
        const std::string text =
            std::string("cFEScreen s { cFEBitmap b { Y = 0.5 File = \"pic\" ARMode = \"") + c.mMode + "\" } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr);
        auto* bitmap = Find<cFEBitmap>(screen, "b");
        EXPECT_EQ(bitmap->HasFlag(cFEWidget::VISIBLE), c.mVisible) << c.mMode << " " << c.mAspect;
        EXPECT_FLOAT_EQ(bitmap->mY, c.mY) << c.mMode << " " << c.mAspect;
        delete screen;
    }
    EXPECT_NEAR(shift, 0.1333333f, 1e-6f);
}

}  // namespace
