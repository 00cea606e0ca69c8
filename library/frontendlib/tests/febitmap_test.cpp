// The drawing widgets on the null device: the bitmap's masks, colour modes and texture references, the
// shape's "blank" quad and its run-time resize, and the aspect modes on 16:9 and 4:3 displays.
#include "library/frontendlib/common/widget/febitmap.h"

#include <gtest/gtest.h>

#include "library/frontendlib/tests/fedrawtest.h"
#include "library/renderlib/common/drawstate.h"

namespace {

using FEBitmapTest = FEDrawTest;

// Each case loads a bitmap with its own keys and checks the quad built for it. The loop compares
// corners with the case's fractions times the bitmap's size, and UVs with the fractions alone, so
// a mask must trim the picture and not squeeze it into a smaller area.
TEST_F(FEBitmapTest, MasksCutTheQuadAndItsTextureAlikeAndTheColourModeChoosesTheDrawState) {
    struct tCase {
        const char* mKeys;
        // In the order left, top, right, bottom. A right or bottom mask counts inwards from the
        // far edge: RightMask 0.5 leaves the right side at 1 - 0.5 = 0.5, and BottomMask 0.2
        // leaves the bottom at 0.8.
        float mCorners[4];  // as fractions of the bitmap's width and height
        float mUVs[4];
        bool mOpaque;
    };
    // The mode names are compared exactly: "opaque" gives the opaque state, while "Opaque" falls
    // back to the same blended state as no key at all. "additive" is also expected to give that
    // blended state.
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
        const std::string text =
            std::string("cFEScreen s { cFEBitmap b { W = 0.5 H = 0.5 File = \"pic\" ") + c.mKeys + " } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mKeys;
        auto* bitmap = Find<cFEBitmap>(screen, "b");
        const cFEQuad& quad = bitmap->GetQuad();
        ASSERT_NE(Renderer().GetModel(quad.GetInstance()), nullptr) << c.mKeys;
        // The size is read back from the widget and not taken as the 0.5 of the text, because
        // loading can scale it: on a 16:9 display a W of 0.5 becomes 0.8888889.
        const float w = bitmap->mWidth;
        const float h = bitmap->mHeight;
        const float expected[4] = {c.mCorners[0] * w, c.mCorners[1] * h, c.mCorners[2] * w, c.mCorners[3] * h};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(quad.GetCorners()[i], expected[i]) << c.mKeys << " corner " << i;
            EXPECT_FLOAT_EQ(quad.GetUVs()[i], c.mUVs[i]) << c.mKeys << " uv " << i;
        }
        EXPECT_EQ(quad.IsOpaque(), c.mOpaque) << c.mKeys;
        // The material's shader as the renderer names it now (its id is kept between quads).
        EXPECT_EQ(Renderer().GetModel(quad.GetInstance())->mShader,
                  cSubmitRender::Instance().FindShaderDefinition(cFEBitmap::MATERIAL))
            << c.mKeys;
        // An opaque quad uses the overlay state. The others blend by source alpha over its
        // inverse, with all four colour channels written (0xF) and no culling.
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

// Follows the reference counts of two textures while one bitmap changes from "pic" to "pic2" to
// none. A missing texture is the handle -1, which loads without failing and is left out of the
// drawing.
TEST_F(FEBitmapTest, ANameNoPackHoldsDrawsNothingAndTexturesAreCountedReferences) {
    cFEScreen* screen = Load("cFEScreen s { cFEBitmap none { File = \"nowhere\" } cFEBitmap b { File = \"pic\" } }");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Find<cFEBitmap>(screen, "none")->GetTexture(), -1);
    // Two bitmaps are loaded but one quad is drawn, the one whose texture was found.
    EXPECT_EQ(RenderCount(screen), 1);
    auto* bitmap = Find<cFEBitmap>(screen, "b");
    const int32_t pic = TextureOf("pic");
    const int32_t pic2 = TextureOf("pic2");
    // Both counts are taken after the load, so the one for "pic" already includes this bitmap's
    // own reference and the one for "pic2" does not. The checks at the end depend on that
    // difference.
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
    // One below the count taken at the start, since that count included the bitmap's reference.
    // "pic2" rose by one and is back where it began.
    EXPECT_EQ(References(pic), picReferences - 1);
    EXPECT_EQ(References(pic2), pic2References);
}

// A shape names no file and still has a texture, "blank", so its colour comes from the tint alone.
TEST_F(FEBitmapTest, AShapeDrawsBlankTintedAndARunTimeResizeMakesANewQuad) {
    cFEScreen* screen = Load("cFEScreen s { cFEShape sh { W = 0.5 H = 0.25 R = 0 G = 0.5 } }");
    ASSERT_NE(screen, nullptr);
    auto* shape = Find<cFEShape>(screen, "sh");
    EXPECT_EQ(shape->GetTexture(), TextureOf("blank"));
    // The loaded width is scaled by the display's aspect: 0.5 * 1.7777778 = 0.8888889.
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[2], 0.8888889f);
    EXPECT_EQ(RenderCount(screen), 1);
    const COORD4* colour = rendertesting::LastPushedConstant("gDiffuseColour");
    ASSERT_NE(colour, nullptr);
    // R and G come from the text; B and A are not given and stay at 1.
    EXPECT_EQ(*colour, (COORD4{0.0f, 0.5f, 1.0f, 1.0f}));
    // Sizes set at run time are taken as they are, without the aspect scaling of the load: a width
    // of 1 puts the right corner at 1, not at 1.7777778.
    shape->SetWidth(1.0f);
    shape->SetHeight(0.5f);
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[2], 1.0f);
    EXPECT_FLOAT_EQ(shape->GetQuad().GetCorners()[3], 0.5f);
    EXPECT_NE(Renderer().GetModel(shape->GetQuad().GetInstance()), nullptr);
    EXPECT_TRUE(shape->HasFlag(cFEWidget::TRANSFORM_DIRTY));
    EXPECT_EQ(RenderCount(screen), 1);
    delete screen;
}

// Each case sets the display's aspect before it loads its layout, and the checks read the flags
// and position with no update in between.
TEST_F(FEBitmapTest, AspectModesShowHideAndMoveOnStandardAndWideDisplays) {
    struct tCase {
        const char* mMode;
        float mAspect;
        bool mVisible;
        float mY;
    };
    // The move grows with how much narrower the display is than 16:9. For 4:3 it is (1.3333333 -
    // 1) * 0.4 = 0.1333333, so a Y of 0.5 becomes 0.3666667 locked to the top and 0.6333333 locked
    // to the bottom.
    const float shift = (1.7777778f / 1.3333334f - 1.0f) * 0.4f;
    // The locked modes move only on the narrow display. An unknown name such as "Sideways" leaves
    // the bitmap visible and in place, as "Normal" does.
    const tCase cases[] = {
        {"WidescreenOnly", 1.7777778f, true, 0.5f},    {"WidescreenOnly", 1.3333334f, false, 0.5f},
        {"StandardOnly", 1.7777778f, false, 0.5f},     {"StandardOnly", 1.3333334f, true, 0.5f},
        {"LockToTop", 1.3333334f, true, 0.5f - shift}, {"LockToBottom", 1.3333334f, true, 0.5f + shift},
        {"LockToTop", 1.7777778f, true, 0.5f},         {"Normal", 1.3333334f, true, 0.5f},
        {"MakeLarger", 1.3333334f, true, 0.5f},        {"Sideways", 1.3333334f, true, 0.5f},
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
    // Pins the formula to a number, so that the cases above can't pass on a shift of the wrong
    // size.
    EXPECT_NEAR(shift, 0.1333333f, 1e-6f);
}

// Without a "Size" the list has ten entries, and each File line takes the next one. An empty File
// uses up its entry too: "icon2" lands in entry 3 and entry 2 stays -1.
TEST_F(FEBitmapTest, FileLinesFillTenEntriesInOrderAndTheIndexChoosesTheTextureShown) {
    cFEScreen* screen =
        Load("cFEScreen s { cFEBitmapList l { File = \"icon0\" File = \"icon1\" File = \"\" File = \"icon2\" } }");
    ASSERT_NE(screen, nullptr);
    auto* list = Find<cFEBitmapList>(screen, "l");
    ASSERT_EQ(list->GetEntryCount(), 10);
    const int32_t expected[10] = {
        TextureOf("icon0"), TextureOf("icon1"), -1, TextureOf("icon2"), -1, -1, -1, -1, -1, -1};
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(list->GetEntry(i), expected[i]) << i;
    EXPECT_EQ(list->GetSelection().GetIndex(), 0);
    EXPECT_EQ(list->GetTexture(), expected[0]);
    list->GetSelection().SelectNext();
    EXPECT_EQ(list->GetTexture(), expected[1]);
    EXPECT_EQ(RenderCount(screen), 1);
    // Entry 5 was never filled, so a valid index can still show nothing.
    list->GetSelection().SetIndex(5, false);
    EXPECT_EQ(list->GetTexture(), -1);
    EXPECT_EQ(RenderCount(screen), 0);
    // A "Size" first: only that many lines are taken.
    cFEScreen* sized = Load("cFEScreen s { cFEBitmapList l { Size = 1 File = \"icon0\" File = \"icon1\" } }");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(Find<cFEBitmapList>(sized, "l")->GetEntryCount(), 1);
    EXPECT_EQ(Find<cFEBitmapList>(sized, "l")->GetEntry(0), expected[0]);
    delete sized;
    // A "Size" past the cap is refused: nothing is allocated for it, the lines land nowhere, and a
    // pattern makes no names.
    cFEScreen* huge = Load(
        "cFEScreen s { cFEBitmapList l { Size = 2147483647 File = \"icon0\" } cFEBitmapList f { Size = 1025 "
        "Format = \"icon%d\" } }");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(Find<cFEBitmapList>(huge, "l")->GetEntryCount(), 0);
    // Reading an entry of an empty list gives -1.
    EXPECT_EQ(Find<cFEBitmapList>(huge, "l")->GetEntry(0), -1);
    EXPECT_EQ(Find<cFEBitmapList>(huge, "f")->GetEntryCount(), 0);
    delete huge;
    delete screen;
}

// Three values: an integer through the pattern, a text used as it is, an integer again.
class cNameSource : public cFEDataSource {
public:
    int32_t GetCount() const override { return 3; }
    // With the pattern "icon%d" the three values become "icon2", "pic" and "icon1". The order
    // differs from the indices, so a list that formatted the index and not the value would be
    // caught.
    tFEDataValue GetValue(int32_t index, int32_t) const override {
        tFEDataValue value;
        if (index == 1) {
            value.mKind = tFEDataValue::TEXT;
            value.mText = "pic";
        } else {
            value.mInteger = index == 0 ? 2 : 1;
        }
        return value;
    }
};

class cNameScreen : public cFECustomScreen {
public:
    void* CreateDataProvider(uint32_t, uint32_t name, int32_t) override {
        // The cast to the base comes before the pointer turns into void*, so that it can be cast
        // back to cFEDataSource. The source is a member and lives only as long as this object.
        return name == HashName("names") ? static_cast<cFEDataSource*>(&mSource) : nullptr;
    }
    cNameSource mSource;
};

TEST_F(FEBitmapTest, AFormatMakesTheNamesFromNumbersOrTheSourcesValuesAndTakesOnlyOneInteger) {
    struct tCase {
        const char* mFormat;
        const char* mNames[3];
    };
    // Without a data source the numbers are the entry indices 0 to 2. In a printf call "%s" would
    // read the number as an address and "%n" would write through it; here such patterns just give
    // names that no pack holds, so every entry is -1.
    const tCase cases[] = {
        {"icon%d", {"icon0", "icon1", "icon2"}},
        {"ic%son%d", {nullptr, nullptr, nullptr}},  // "%s" takes no number: the name keeps it and matches none
        {"%n%x%d", {nullptr, nullptr, nullptr}},
    };
    for (const tCase& c : cases) {
        const std::string text =
            std::string("cFEScreen s { cFEBitmapList l { Size = 3 Format = \"") + c.mFormat + "\" } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mFormat;
        auto* list = Find<cFEBitmapList>(screen, "l");
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(list->GetEntry(i), c.mNames[i] != nullptr ? TextureOf(c.mNames[i]) : -1) << c.mFormat << i;
        delete screen;
    }
    const char* text = "cFEScreen s { cFEBitmapList l { Data = \"menu:names\" Format = \"icon%d\" } }";
    // Loaded step by step and not through Load, because the custom screen has to be in place
    // before the activation for its data source to be found.
    cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "names.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    auto* screen = static_cast<cFEScreen*>(root);
    screen->SetCustomScreen(new cNameScreen, 0);
    screen->Activate();
    auto* list = Find<cFEBitmapList>(screen, "l");
    EXPECT_EQ(list->GetEntry(0), TextureOf("icon2"));
    EXPECT_EQ(list->GetEntry(1), TextureOf("pic"));
    EXPECT_EQ(list->GetEntry(2), TextureOf("icon1"));
    // The source's value at 0 is the index shown.
    EXPECT_EQ(list->GetSelection().GetIndex(), 2);
    // Entry 2 was made from the source's third value, 1, hence "icon1".
    EXPECT_EQ(list->GetTexture(), TextureOf("icon1"));
    delete screen;
}

}  // namespace
