// Edit fields on the null device with the sample font (one character a sixth of the screen's height
// wide): the key codes, the width and length limits of an insertion, the cursor's place and blink,
// and the screen's one edit at a time, begun by a press and ended by release, back and enter.
#include "library/frontendlib/common/widget/feedit.h"

#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/frontendlib/tests/fedrawtest.h"
#include "tools/fedata/fedata.h"

namespace {

constexpr float GLYPH_WIDTH = 1.0f / 6.0f;
// A key with no editing meaning of its own: it inserts by its character index.
constexpr int32_t LETTER_KEY = 30;
float gPointer[2] = {0.5f, 0.5f};
std::vector<std::string> gSounds;

class FEEditTest : public FEDrawTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FEDrawTest::SetUp());
        // The text draws need the frame's text buffers, which the draw thread's start makes.
        mRender->EndFrame();
        ASSERT_TRUE(mRender->Init());
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        // The cursor's picture, in a pack of its own.
        ASSERT_TRUE(renderdata::WriteTextureSet(
            "data/frontend/edit.tex",
            {{std::string(cFEEdit::CURSOR_TEXTURE) + ".qzt",
              renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4,
                                                           renderdata::SolidPixels(4, 4, 0xffffffffu)))}}));
        mPacks->LoadPack("edit", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
        const int32_t height = cFEPackManager::GetSnappedHeight(36);
        ASSERT_TRUE(renderdata::WriteFontFile("data/system/" + std::to_string(height) + "/arialblk18.qzf",
                                              renderdata::MakeSampleFont()));
        mPacks->LoadFonts(cFEPackManager::KIND_LATIN);
        ASSERT_NE(mPacks->FindFont(HashName("arialblk18")), -1);
        // The letters, then the digits.
        static std::vector<std::string> texts;
        std::vector<tFEStringEntry> entries;
        texts.clear();
        for (char c = 'a'; c <= 'z'; ++c) texts.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) texts.emplace_back(1, c);
        for (size_t i = 0; i < texts.size(); ++i)
            entries.push_back({cFEEdit::FIRST_CHARACTER_STRING + static_cast<int32_t>(i), texts[i].c_str()});
        entries.push_back({77, "preset"});
        ASSERT_TRUE(festringtesting::SetTable(entries.data(), static_cast<int32_t>(entries.size())));
        gSounds.clear();
        tFEScreenHooks hooks;
        hooks.mPlaySound = [](const char* name) { gSounds.push_back(name); };
        hooks.mPointerPosition = [](float* x, float* y) {
            *x = gPointer[0];
            *y = gPointer[1];
            return true;
        };
        cFEScreen::SetHooks(hooks);
    }
    void TearDown() override {
        delete mScreen;
        cFEScreen::SetHooks({});
        festringtesting::SetTable(nullptr, 0);
        mRender->EndFrame();
        mRender->Shutdown();
        mRender->BeginFrame(1.0f / 60.0f);
        FEDrawTest::TearDown();
    }
    // A field inside a box one unit wide (0.5625 of the 16/9 screen).
    cFEEdit* LoadField(const char* keys) {
        const std::string text =
            std::string("cFEScreen s { cFEWidget Box { W = 0.5625 H = 0.2 cFEEdit Field { ") + keys + " } } }";
        mScreen = Load(text.c_str());
        return mScreen != nullptr ? Find<cFEEdit>(mScreen, "Field") : nullptr;
    }
    // Letters typed until one is refused: how many went in.
    static int32_t TypeUntilRefused(cFEEdit* edit) {
        int32_t typed = 0;
        while (typed < 300 && edit->HandleKey(LETTER_KEY, 1)) ++typed;
        return typed;
    }

    cFEScreen* mScreen = nullptr;
};

TEST_F(FEEditTest, AnInsertionThatWouldReachNinetyFivePercentOfTheParentIsRefused) {
    struct tCase {
        const char* mKeys;
        int32_t mFits;
    } cases[] = {
        {"X = 0.0", 5},  // 5/6 fits, 6/6 does not
        {"X = 0.1", 5},  // 0.933
        {"X = 0.2", 4},  // 0.867; a fifth reaches 1.033
        {"X = 0.3", 3},  // 0.8; a fourth reaches 0.967
    };
    for (const tCase& c : cases) {
        const std::string keys = std::string(c.mKeys) + " W = 1.0 H = 1.0 Font = \"arialblk18\"";
        cFEEdit* edit = LoadField(keys.c_str());
        ASSERT_NE(edit, nullptr) << c.mKeys;
        EXPECT_EQ(TypeUntilRefused(edit), c.mFits) << c.mKeys;
        EXPECT_EQ(edit->GetLength(), c.mFits) << c.mKeys;
        EXPECT_EQ(std::string(edit->GetText()), std::string(static_cast<size_t>(c.mFits), 'a')) << c.mKeys;
        delete mScreen;
        mScreen = nullptr;
    }
}

TEST_F(FEEditTest, TheTwoHundredAndFiftySixthCharacterIsRefused) {
    mScreen = Load("cFEScreen s { cFEWidget Wide { W = 40.0 cFEEdit Field { W = 1.0 Font = \"arialblk18\" } } }");
    ASSERT_NE(mScreen, nullptr);
    cFEEdit* edit = Find<cFEEdit>(mScreen, "Field");
    EXPECT_EQ(TypeUntilRefused(edit), cFEEdit::MAX_LENGTH);
    EXPECT_FALSE(edit->HandleKey(cFEEdit::KEY_SPACE, 0));
    EXPECT_EQ(edit->GetLength(), 255);
    EXPECT_EQ(edit->GetText()[255], '\0');
}

TEST_F(FEEditTest, KeyCodesEditAroundTheCursorAndPlaceIt) {
    cFEEdit* edit = LoadField("W = 1.0 H = 1.0 Font = \"arialblk18\" Text = 77");
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->GetText(), "preset");
    EXPECT_EQ(edit->GetCursor(), 6);
    while (edit->HandleKey(cFEEdit::KEY_BACKSPACE, 0)) {
    }
    EXPECT_EQ(edit->GetLength(), 0);
    struct tCase {
        int32_t mCode;
        int32_t mIndex;
        bool mDone;
        const char* mText;
        int32_t mCursor;
    } cases[] = {
        {LETTER_KEY, 1, true, "a", 1},
        {LETTER_KEY, 2, true, "ab", 2},
        {LETTER_KEY, 3, true, "abc", 3},
        {cFEEdit::KEY_LEFT, 0, true, "abc", 2},
        {cFEEdit::KEY_BACKSPACE, 0, true, "ac", 1},
        {cFEEdit::KEY_SPACE, 0, true, "a c", 2},
        {cFEEdit::KEY_RIGHT, 0, true, "a c", 3},
        {cFEEdit::KEY_RIGHT, 0, false, "a c", 3},  // not past the end
        {cFEEdit::KEY_DELETE, 0, false, "a c", 3},
        {cFEEdit::KEY_LEFT, 0, true, "a c", 2},
        {cFEEdit::KEY_DELETE, 0, true, "a ", 2},
        {LETTER_KEY, 27, true, "a 0", 3},   // the first digit
        {LETTER_KEY, 37, false, "a 0", 3},  // past the 36 indices
        {LETTER_KEY, -1, false, "a 0", 3},
        {cFEEdit::KEY_LEFT, 0, true, "a 0", 2},
        {cFEEdit::KEY_LEFT, 0, true, "a 0", 1},
        {cFEEdit::KEY_LEFT, 0, true, "a 0", 0},
        {cFEEdit::KEY_LEFT, 0, false, "a 0", 0},
        {cFEEdit::KEY_BACKSPACE, 0, false, "a 0", 0},
        {LETTER_KEY, 0, true, " a 0", 1},    // index 0: string 0, a space
        {LETTER_KEY, 36, true, " 9a 0", 2},  // the last digit, at the cursor
        {LETTER_KEY, 1, false, " 9a 0", 2},  // a sixth character is as wide as the parent
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(edit->HandleKey(c.mCode, c.mIndex), c.mDone) << c.mCode << " " << c.mIndex;
        EXPECT_STREQ(edit->GetText(), c.mText) << c.mCode << " " << c.mIndex;
        EXPECT_EQ(edit->GetCursor(), c.mCursor) << c.mCode << " " << c.mIndex;
        // The cursor stands after the measured text before it.
        EXPECT_NEAR(edit->GetCursorWidget()->mX * edit->mWidth, c.mCursor * GLYPH_WIDTH, 1e-5f)
            << c.mCode << " " << c.mIndex;
    }
}

// The field is a text: it takes the text keys, draws through the text base (its shadow first), and shows
// every character it holds, a leading space too, so that the cursor stands after what it measured.
TEST_F(FEEditTest, AFieldTakesTheTextKeysAndItsCursorFollowsTheShownLine) {
    struct tCase {
        const char* mKeys;
        bool mLeadingSpace;  // a space typed before "ab"
        float mCursorX;      // in layout units, the field one unit wide
        int32_t mDraws;
    } cases[] = {
        {"", false, 2 * GLYPH_WIDTH, 1},
        {"Justify = \"center\"", false, 0.5f + GLYPH_WIDTH, 1},
        {"Justify = \"right\"", false, 1.0f, 1},
        {"DropShadow = \"true\" DropShadowX = 0.01", false, 2 * GLYPH_WIDTH, 2},
        {"", true, 3 * GLYPH_WIDTH, 1},
    };
    for (const tCase& c : cases) {
        const std::string keys = std::string("W = 1.0 H = 1.0 Font = \"arialblk18\" ") + c.mKeys;
        cFEEdit* edit = LoadField(keys.c_str());
        ASSERT_NE(edit, nullptr) << c.mKeys;
        if (c.mLeadingSpace) {
            EXPECT_TRUE(edit->HandleKey(cFEEdit::KEY_SPACE, 0));
        }
        EXPECT_TRUE(edit->HandleKey(LETTER_KEY, 1)) << c.mKeys;
        EXPECT_TRUE(edit->HandleKey(LETTER_KEY, 2)) << c.mKeys;
        EXPECT_STREQ(static_cast<const cFEText*>(edit)->GetText(), c.mLeadingSpace ? " ab" : "ab") << c.mKeys;
        EXPECT_EQ(edit->GetLineStart(0), 0) << c.mKeys;
        EXPECT_NEAR(edit->GetCursorWidget()->mX * edit->mWidth, c.mCursorX, 1e-5f) << c.mKeys;
        EXPECT_EQ(RenderCount(mScreen), c.mDraws) << c.mKeys;
        delete mScreen;
        mScreen = nullptr;
    }
}

TEST_F(FEEditTest, TheCursorBlinksEveryThirtyTwoFramesWhileEditing) {
    cFEEdit* edit = LoadField("W = 1.0 H = 1.0 Font = \"arialblk18\" Text = 77");
    ASSERT_NE(edit, nullptr);
    // Not editing: the text alone, through the renderer's text draw.
    EXPECT_EQ(RenderCount(mScreen), 1);
    EXPECT_FALSE(edit->GetCursorWidget()->HasFlag(cFEWidget::VISIBLE));
    ASSERT_TRUE(mScreen->BeginEdit(edit));
    for (int32_t frame = 0; frame <= 2 * cFEEdit::BLINK_FRAMES; ++frame) {
        const bool shown = frame % (2 * cFEEdit::BLINK_FRAMES) < cFEEdit::BLINK_FRAMES;
        EXPECT_EQ(RenderCount(mScreen), shown ? 2 : 1) << frame;
        EXPECT_EQ(edit->GetCursorWidget()->HasFlag(cFEWidget::VISIBLE), shown) << frame;
    }
    mScreen->EndEdit();
    EXPECT_EQ(RenderCount(mScreen), 1);
}

TEST_F(FEEditTest, APressOnTheBlockHoldingAFieldEditsItUntilReleaseBackOrEnter) {
    mScreen = Load(
        "cFEScreen s { cFESpinGroup Group { X = 0.25 Y = 0.25 W = 0.5 H = 0.5"
        " cFEEdit Field { W = 1.0 H = 1.0 Font = \"arialblk18\" } } cFEEdit Other { } }");
    ASSERT_NE(mScreen, nullptr);
    auto* group = Find<cFESpinGroup>(mScreen, "Group");
    cFEEdit* edit = Find<cFEEdit>(mScreen, "Field");
    cFEEdit* other = Find<cFEEdit>(mScreen, "Other");
    cFEFocusable* block = group->GetFocusable();
    RenderCount(mScreen);
    ProjectToScreen(gPointer, group->mWorld.TransformPoint({group->mWidth * 0.5f, group->mHeight * 0.5f, 0.0f}), true);
    const struct {
        const char* mName;
        bool (*mEnd)(cFEFocusable* block, cFEEdit* edit);
    } enders[] = {
        {"release", [](cFEFocusable* b, cFEEdit*) { return b->HandleEvent(cFEFocusable::POINTER_RELEASE, 0); }},
        {"back", [](cFEFocusable* b, cFEEdit*) { return b->HandleEvent(cFEFocusable::INPUT_BACK, 0); }},
        {"enter", [](cFEFocusable*, cFEEdit* e) { return e->HandleKey(cFEEdit::KEY_ENTER, 0); }},
    };
    for (const auto& ender : enders) {
        // The press starts the edit and runs nothing else.
        EXPECT_FALSE(block->HandleEvent(cFEFocusable::POINTER_PRESS, 0)) << ender.mName;
        EXPECT_EQ(mScreen->GetEdit(), edit) << ender.mName;
        EXPECT_TRUE(edit->IsEditing()) << ender.mName;
        EXPECT_TRUE(edit->GetCursorWidget()->HasFlag(cFEWidget::VISIBLE)) << ender.mName;
        // One edit at a time.
        EXPECT_FALSE(mScreen->BeginEdit(other)) << ender.mName;
        EXPECT_FALSE(other->IsEditing()) << ender.mName;
        ender.mEnd(block, edit);
        EXPECT_EQ(mScreen->GetEdit(), nullptr) << ender.mName;
        EXPECT_FALSE(edit->IsEditing()) << ender.mName;
        EXPECT_FALSE(edit->GetCursorWidget()->HasFlag(cFEWidget::VISIBLE)) << ender.mName;
    }
    // A press beside the block edits nothing.
    gPointer[0] = gPointer[1] = 0.01f;
    EXPECT_FALSE(block->HandleEvent(cFEFocusable::POINTER_PRESS, 0));
    EXPECT_EQ(mScreen->GetEdit(), nullptr);
    // The screen goes while its edit runs: the field is told while both are whole.
    EXPECT_TRUE(mScreen->BeginEdit(other));
}

// The sample text layout as fedata packs it: its spinner steps the level bar inside it with the slider
// sound and its arrow, and a press on the name's frame edits the name.
TEST_F(FEEditTest, TheSampleTextLayoutSpinsItsBarAndEditsItsName) {
    ASSERT_TRUE(fedata::WriteSampleFrontEnd(".", GM_SAMPLE_LAYOUTS_DIR));
    mPacks->LoadPack("fecmn", cFEPackManager::LOAD_ARCHIVE | cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
    cFEWidget* root = LoadLayout("sampletext.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
    mScreen = static_cast<cFEScreen*>(root);
    mScreen->Activate();
    auto* spin = Find<cFESpinGroup>(mScreen, "Difficulty");
    auto* level = Find<cFEMeter>(mScreen, "Level");
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(level, nullptr);
    auto* names = Find<cFETextList>(mScreen, "Names");
    EXPECT_EQ(spin->GetFirstSelection(), &level->GetSelection());
    EXPECT_EQ(level->GetSelection().mNextInGroup, &names->GetSelection());
    ASSERT_NE(spin->GetNextButton(), nullptr);
    spin->GetNextButton()->SetFlag(cFEWidget::ACTIVE, false);
    EXPECT_TRUE(spin->GetFocusable()->FireInput(cFEFocusable::ON_RIGHT, 0));
    EXPECT_EQ(level->GetSelection().GetIndex(), 1);
    EXPECT_EQ(names->GetSelection().GetIndex(), 1);
    EXPECT_EQ(gSounds, std::vector<std::string>{cFESpinGroup::SOUND});
    EXPECT_TRUE(spin->GetNextButton()->HasFlag(cFEWidget::ACTIVE));
    // The name field, in its frame button.
    cFEWidget* entry = mScreen->FindChild(HashName("NameEntry"));
    auto* name = Find<cFEEdit>(mScreen, "Name");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_NE(name->GetCursorWidget()->GetTexture(), -1);
    RenderCount(mScreen);
    ProjectToScreen(gPointer, entry->mWorld.TransformPoint({entry->mWidth * 0.5f, entry->mHeight * 0.5f, 0.0f}), true);
    entry->GetFocusable()->HandleEvent(cFEFocusable::POINTER_PRESS, 0);
    ASSERT_TRUE(name->IsEditing());
    for (int32_t index : {7, 13, 28}) EXPECT_TRUE(name->HandleKey(LETTER_KEY, index));
    EXPECT_STREQ(name->GetText(), "gm1");
    EXPECT_TRUE(name->HandleKey(cFEEdit::KEY_ENTER, 0));
    EXPECT_EQ(mScreen->GetEdit(), nullptr);
}

}  // namespace
