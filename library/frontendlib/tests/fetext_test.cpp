// Text widgets on the null device with the sample face at a 1280 x 720 display (a character 1/120 of the
// screen's height wide, a line 1/90 high): line breaking by words and, for Japanese, by characters,
// truncation with the suffix, justification and vertical centring, the "@" colour runs and their faults,
// the drop shadow drawn first, the run-time keys, the text box's pages and the "@" texts' pictures.
#include "library/frontendlib/common/widget/fetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/frontendlib/tests/fedrawtest.h"
#include "library/systemlib/common/utf8.h"
#include "tools/fedata/fedata.h"

namespace {

constexpr float CHAR = 1.0f / 120.0f;
constexpr float LINE = 1.0f / 90.0f;
// Layout fractions of the screen (16/9 wide, 1 high) for n characters across and n lines down.
std::string Across(float chars) { return std::to_string(chars * CHAR / FE_SCREEN_ASPECT); }
std::string Down(float lines) { return std::to_string(lines * LINE); }

const char* const JAPANESE =
    "\xE3\x82\xBE\xE3\x83\xB3\xE3\x83\x93\xE3\x81\xAF\xE9\x9F\xB3\xE3\x82\x92\xE8\xBF\xBD"
    "\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x8F\xE3\x82\x8B\xE3\x80\x82\xE5\xAE\x89\xE5\x85\xA8"
    "\xE3\x81\xAA\xE5\xA0\xB4\xE6\x89\x80\xE3\x81\xB8";

struct tVertex {
    float mX, mY, mZ, mU, mV;
};

class FETextTest : public FEDrawTest {
protected:
    FETextTest() {
        mDisplayWidth = 1280;
        mDisplayHeight = 720;
        mTextBuffers = true;
    }
    void SetUp() override {
        FEDrawTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<uint32_t> wide;
        for (const char* p = JAPANESE; *p != '\0';) wide.push_back(DecodeUtf8Char(p));
        const renderdata::tFontFile face = renderdata::MakeSampleFaceFont(1, wide);
        for (const char* name : {"arialblk18", "arialblk46", "arialutf"})
            ASSERT_TRUE(renderdata::WriteFontFile(std::string("data/system/720/") + name + ".qzf", face));
        mPacks->ReloadFonts(0, false);
    }
    // A screen holding the one widget of that class and keys, attached.
    cFEText* Make(const std::string& keys, const char* type = "cFEText") {
        delete mScreen;
        const std::string text = std::string("cFEScreen s { ") + type + " t { Font = \"arialblk18\" " + keys + " } }";
        mScreen = Load(text.c_str());
        return mScreen != nullptr ? Find<cFEText>(mScreen, "t") : nullptr;
    }
    // The lines as shown, "|" between them.
    static std::string Lines(const cFEText& t) {
        std::string out;
        const cUtf8String text(t.GetText());
        const int32_t last = t.GetFirstVisibleLine() + t.GetVisibleLineCount();
        for (int32_t line = t.GetFirstVisibleLine(); line < last; ++line) {
            const char* from = text.Offset(t.GetLineStart(line));
            const char* to = text.Offset(t.GetLineStart(line) + t.GetLineLength(line));
            if (!out.empty() || line > t.GetFirstVisibleLine()) out += "|";
            out.append(from, to);
        }
        return out;
    }
    // The glyph vertices one render writes.
    std::vector<tVertex> RenderGlyphs() {
        int32_t room = 0;
        const uint8_t* staging = mRender->GetFreeTextGlyphs(&room);
        const int32_t before = mRender->GetTextGlyphCount();
        static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        mScreen->Render(MATRIX44(), WHITE);
        std::vector<tVertex> vertices(static_cast<size_t>(mRender->GetTextGlyphCount() - before) * 4);
        if (!vertices.empty()) std::memcpy(vertices.data(), staging, vertices.size() * sizeof(tVertex));
        return vertices;
    }
    void TearDown() override {
        delete mScreen;
        mScreen = nullptr;
        FEDrawTest::TearDown();
    }
    cFEScreen* mScreen = nullptr;
};

// The Latin faces come from the folder of the back buffer's snapped height (720 here), not of a target
// that has no size before the first frame.
TEST_F(FETextTest, TheFontsAreLoadedForTheBackBuffersHeight) {
    EXPECT_EQ(mPacks->GetFontHeight(), 720);
    EXPECT_NE(mPacks->FindFont(HashName("arialblk18", 0)), -1);
}

TEST_F(FETextTest, BreaksLinesByWordsAtLineBreaksAndAfterTheSixteenthLine) {
    struct tCase {
        const char* mText;
        float mChars;
        const char* mKeys;
        const char* mLines;
    };
    const tCase cases[] = {
        {"one two three four", 12.5f, "Wrap = \"true\"", "one two|three four"},
        {"one   two", 7.5f, "Wrap = \"true\"", "one|two"},
        {"a\nb c", 12.5f, "Wrap = \"true\"", "a|b c"},
        {"unbreakableword next", 6.5f, "Wrap = \"true\"", "unbreakableword|next"},
        // Without "Wrap" one line of every character after the leading spaces.
        {"  one two three four", 6.5f, "", "one two three four"},
        // "CharWrap" sets its flag and nothing else.
        {"one two three", 8.5f, "CharWrap = \"true\"", "one two three"},
        {"a b c d e f g h i j k l m n o p q r s", 1.5f, "Wrap = \"true\"", "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p"},
    };
    for (const tCase& c : cases) {
        cFEText* t = Make("W = " + Across(c.mChars) + " H = 1.0 " + c.mKeys);
        ASSERT_NE(t, nullptr) << c.mText;
        t->SetText(c.mText);
        EXPECT_EQ(Lines(*t), c.mLines) << c.mText;
        for (int32_t line = 0; line < t->GetLineCount(); ++line)
            EXPECT_NEAR(t->GetLineWidthAt(line), static_cast<float>(t->GetLineLength(line)) * CHAR, 1e-5f) << c.mText;
    }
    cFEText* t = Make("W = 0.5 H = 1.0 CharWrap = \"true\"");
    EXPECT_EQ(t->GetTextFlags() & cFEText::CHAR_WRAP, cFEText::CHAR_WRAP);
    EXPECT_EQ(t->GetTextFlags() & cFEText::WRAP, 0u);
}

TEST_F(FETextTest, TruncatesTheLastFittingLineWithTheSuffix) {
    struct tCase {
        const char* mText;
        float mChars;
        float mLines;
        const char* mKeys;
        const char* mShown;
        int32_t mEllipsisLine;
        bool mCut;
    };
    const tCase cases[] = {
        // Cut until it fits with "...": seven characters and three of the suffix in ten.
        {"A title far too long", 10.5f, 1.0f, "Truncate = \"true\"", "A title", 0, true},
        {"Short", 10.5f, 1.0f, "Truncate = \"true\"", "Short", -1, false},
        // Four lines in the width, two in the height: the second carries the suffix.
        {"aaaa bbbb cccc dddd", 6.5f, 2.5f, "Wrap = \"true\" Truncate = \"true\"", "aaaa|bbb", 1, true},
        // Without "Truncate" every line shows.
        {"aaaa bbbb cccc dddd", 6.5f, 2.5f, "Wrap = \"true\"", "aaaa|bbbb|cccc|dddd", 1, false},
    };
    for (const tCase& c : cases) {
        cFEText* t = Make("W = " + Across(c.mChars) + " H = " + Down(c.mLines) + " " + c.mKeys);
        ASSERT_NE(t, nullptr) << c.mText;
        t->SetText(c.mText);
        EXPECT_EQ(Lines(*t), c.mShown) << c.mText;
        EXPECT_EQ(t->GetEllipsisLine(), c.mEllipsisLine) << c.mText;
        EXPECT_EQ((t->GetTextFlags() & cFEText::CUT) != 0, c.mCut) << c.mText;
        if (c.mCut) {
            const int32_t line = t->GetEllipsisLine();
            EXPECT_LE(t->GetLineWidthAt(line) + 3.0f * CHAR, c.mChars * CHAR + 1e-5f) << c.mText;
        }
    }
    // The attach sets the suffix only with "Truncate".
    EXPECT_STREQ(Make("Truncate = \"true\"")->GetSuffix(), "...");
    EXPECT_EQ(Make("")->GetSuffix(), nullptr);
}

TEST_F(FETextTest, JustifiesEachLineAndCentresTheBlockVertically) {
    struct tCase {
        const char* mJustify;
        float mX0;  // of the 7-character first line, in characters, in a 12-character widget
        float mX1;  // of the 4-character second line
    };
    const tCase cases[] = {{"left", 0.0f, 0.0f}, {"center", 2.5f, 4.0f}, {"right", 5.0f, 8.0f}};
    for (const tCase& c : cases) {
        cFEText* t =
            Make("W = " + Across(12.0f) + " H = " + Down(6.0f) + " Wrap = \"true\" Justify = \"" + c.mJustify + "\"");
        ASSERT_NE(t, nullptr);
        t->SetText("one two four");
        ASSERT_EQ(t->GetLineCount(), 2) << c.mJustify;
        EXPECT_NEAR(t->GetLineX(0), c.mX0 * CHAR, 1e-5f) << c.mJustify;
        EXPECT_NEAR(t->GetLineX(1), c.mX1 * CHAR, 1e-5f) << c.mJustify;
        // Two lines in six: two lines' height above.
        EXPECT_NEAR(t->GetBlockTop(), 2.0f * LINE, 1e-5f) << c.mJustify;
        EXPECT_NEAR(t->GetTextHeight(), 2.0f * LINE, 1e-5f) << c.mJustify;
    }
}

TEST_F(FETextTest, ReadsColourRunsAndTakesAMarkerWithoutEightDigitsAsText) {
    struct tCase {
        const char* mText;
        const char* mShown;
        int32_t mRuns;
        int32_t mFirst, mLast;  // of the first run
    };
    const tCase cases[] = {
        {"@[FF0000FFred] plain", "red plain", 1, 0, 2},
        {"@a [00ff00ffgreen]b", "a greenb", 1, 2, 6},
        // A run without "]" runs to the end.
        {"@x[0000FF80blue", "xblue", 1, 1, 4},
        // Fewer than eight digits before the end, or a non-digit: text, and nothing is read past the end.
        {"@[FF00", "[FF00", 0, 0, 0},
        {"@[FF0000F", "[FF0000F", 0, 0, 0},
        {"@[GG0000FFx]", "[GG0000FFx]", 0, 0, 0},
        {"no [FF0000FFmarkup]", "no [FF0000FFmarkup]", 0, 0, 0},
        {"@[11111111a][22222222b][33333333c][44444444d][55555555e][66666666f][77777777g][88888888h][99999999i]",
         "abcdefghi", 8, 0, 0},
    };
    for (const tCase& c : cases) {
        cFEText* t = Make("W = 1.0 H = 0.1");
        ASSERT_NE(t, nullptr);
        // A buffer of the text's own size: a read past its end is one past the allocation.
        std::vector<char> exact(c.mText, c.mText + std::strlen(c.mText) + 1);
        t->SetText(exact.data());
        EXPECT_STREQ(t->GetText(), c.mShown) << c.mText;
        ASSERT_EQ(t->GetRunCount(), c.mRuns) << c.mText;
        if (c.mRuns == 0) continue;
        EXPECT_EQ(t->GetRun(0).mFirst, c.mFirst) << c.mText;
        EXPECT_EQ(t->GetRun(0).mLast, c.mLast) << c.mText;
        EXPECT_TRUE(t->GetRun(0).mHasColour) << c.mText;
    }
    cFEText* t = Make("W = 1.0 H = 0.1");
    t->SetText("@[FF800040red]");
    const float expected[4] = {1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(t->GetRun(0).mColour[i], expected[i]) << i;
    // The ninth run's "i" keeps the widget's colour: eight runs, one draw each, and one more for it.
    t = Make("W = 1.0 H = 0.1 Text = 0");
    t->SetText(cases[7].mText);
    const int32_t before = mRender->GetDrawNodeCount();
    RenderGlyphs();
    EXPECT_EQ(mRender->GetDrawNodeCount() - before, 9);
}

TEST_F(FETextTest, DrawsNothingForAnEmptyTextOrWithoutAFontAndTheShadowFirst) {
    cFEText* t = Make("W = 1.0 H = 0.1");
    t->SetText("");
    EXPECT_TRUE(RenderGlyphs().empty());
    EXPECT_FLOAT_EQ(t->GetTextHeight(), 0.0f);
    EXPECT_FLOAT_EQ(t->GetTextWidth(), 0.0f);
    delete mScreen;
    mScreen = Load("cFEScreen s { cFEText t { W = 1.0 H = 0.1 Font = \"nosuchfont\" } }");
    t = Find<cFEText>(mScreen, "t");
    t->SetText("text");
    EXPECT_EQ(t->GetFont(), -1);
    EXPECT_TRUE(RenderGlyphs().empty());
    EXPECT_FLOAT_EQ(t->GetTextWidth(), 0.0f);

    t = Make("W = 1.0 H = 0.1 DropShadow = \"true\" DropShadowX = 0.01 DropShadowY = 0.02");
    t->SetText("ab");
    const std::vector<tVertex> glyphs = RenderGlyphs();
    ASSERT_EQ(glyphs.size(), 16u);
    // The shadow's two glyphs come first, behind the text and moved by the offset.
    for (int32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(glyphs[static_cast<size_t>(i)].mZ, cFEText::SHADOW_Z) << i;
    for (int32_t i = 8; i < 16; ++i) EXPECT_FLOAT_EQ(glyphs[static_cast<size_t>(i)].mZ, 0.0f) << i;
    // Through the front end's camera, as the widgets' quads go: x across, the layout's y down the screen.
    EXPECT_GT(glyphs[0].mX, glyphs[8].mX);
    EXPECT_GT(glyphs[0].mY, glyphs[8].mY);
    // One line of two characters: its width measured, one line high.
    EXPECT_NEAR(t->GetTextWidth(), 2.0f * CHAR, 1e-5f);
    EXPECT_NEAR(t->GetLineWidth(), 2.0f * CHAR, 1e-5f);
}

TEST_F(FETextTest, SetsItsPropertiesByNameAtRunTime) {
    cFEText* t = Make("W = 1.0 H = 0.1");
    struct tCase {
        const char* mKey;
        const char* mValue;
        uint32_t mFlags;
    };
    const tCase flags[] = {{"Wrap", "true", cFEText::WRAP},
                           {"CharWrap", "true", cFEText::CHAR_WRAP},
                           {"Truncate", "true", cFEText::TRUNCATE},
                           {"DropShadow", "true", cFEText::DROP_SHADOW},
                           {"Justify", "right", cFEText::JUSTIFY_RIGHT},
                           {"Justify", "center", cFEText::JUSTIFY_CENTRE}};
    for (const tCase& c : flags) {
        EXPECT_TRUE(t->SetValueByHash(HashName(c.mKey), c.mValue, -1)) << c.mKey;
        EXPECT_EQ(t->GetTextFlags() & c.mFlags, c.mFlags) << c.mKey;
    }
    // Anything but "true" clears a flag.
    EXPECT_TRUE(t->SetValueByHash(HashName("Wrap"), "yes", -1));
    EXPECT_EQ(t->GetTextFlags() & cFEText::WRAP, 0u);
    const char* const floats[] = {"DropShadowX", "DropShadowY", "DropShadowR",
                                  "DropShadowG", "DropShadowB", "DropShadowA"};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(t->SetValueByHash(HashName(floats[i]), "0.123456789012", -1));
        EXPECT_FLOAT_EQ(t->GetDropShadow()[i], 0.123456789012f) << floats[i];
    }
    EXPECT_TRUE(t->SetValueByHash(HashName("LineSpacing"), "0.5", -1));
    EXPECT_FLOAT_EQ(t->GetLineSpacing(), 0.5f);
    EXPECT_TRUE(t->SetValueByHash(HashName("JPScale"), "1.5", -1));
    EXPECT_FLOAT_EQ(t->GetJPScale(), 1.5f);
    EXPECT_TRUE(t->SetValueByHash(HashName("Font"), "nosuchfont", -1));
    EXPECT_EQ(t->GetFont(), -1);
    EXPECT_TRUE(t->SetValueByHash(HashName("Font"), "arialblk18", -1));
    EXPECT_EQ(t->GetFont(), mPacks->FindFont(HashName("arialblk18", 0)));
    // An id no table holds shows " ".
    EXPECT_TRUE(t->SetValueByHash(HashName("Text"), "12345", -1));
    EXPECT_STREQ(t->GetText(), " ");
    EXPECT_FALSE(t->SetValueByHash(HashName("NotAKey"), "1", -1));
    // The common keys come first.
    EXPECT_TRUE(t->SetValueByHash(HashName("R"), "0.25", -1));
    EXPECT_FLOAT_EQ(t->mColour[0], 0.25f);
}

TEST_F(FETextTest, JapaneseWrapsBetweenCharactersAndOnlyJapaneseReadsJPScale) {
    // English: "JPScale" in a layout is not read.
    cFEText* t = Make("W = 1.0 H = 0.1 JPScale = 2.0");
    EXPECT_FLOAT_EQ(t->GetJPScale(), 1.0f);
    EXPECT_FLOAT_EQ(t->GetTextScale(), 1.0f);
    mPacks->CreateStringTables(6);
    t = Make("W = " + Across(10.5f) + " H = 1.0 Wrap = \"true\" JPScale = 2.0");
    EXPECT_FLOAT_EQ(t->GetJPScale(), 2.0f);
    t->SetValueByHash(HashName("JPScale"), "1.0", -1);
    t->SetText(JAPANESE);
    t->RelayoutText();
    // Twenty characters without a space: ten on each line at the Japanese face's scale of 1 (720 high).
    const float scale = t->GetTextScale();
    ASSERT_GT(scale, 0.0f);
    ASSERT_GE(t->GetLineCount(), 2);
    for (int32_t line = 0; line < t->GetLineCount(); ++line)
        EXPECT_LE(t->GetLineWidthAt(line), 10.5f * CHAR + 1e-5f) << line;
    EXPECT_EQ(t->GetLineStart(1), t->GetLineLength(0));
}

TEST_F(FETextTest, ATextBoxShowsItsFileAPageAtATime) {
    std::ofstream("box.txt") << "l1 l2 l3 l4 l5 l6 l7";
    delete mScreen;
    // Seven lines of two characters, three lines to a page: three pages, the last of one line.
    const std::string layout = "cFEScreen s { cFEWidget p { W = " + Across(2.5f) + " H = " + Down(3.0f) +
                               " cFETextBox t { Font = \"arialblk18\" Wrap = \"true\" File = \"box.txt\" } } }";
    mScreen = Load(layout.c_str());
    ASSERT_NE(mScreen, nullptr);
    auto* box = Find<cFETextBox>(mScreen, "t");
    EXPECT_EQ(box->GetLinesPerPage(), 3);
    EXPECT_EQ(box->GetPageCount(), 3);
    EXPECT_EQ(box->GetSelection().GetCount(), 3);
    EXPECT_EQ(Lines(*box), "l1|l2|l3");
    box->GetSelection().SetIndex(2, false);
    EXPECT_EQ(Lines(*box), "l7");
    // A layout's file name stays inside the data folders.
    delete mScreen;
    mScreen = Load("cFEScreen s { cFETextBox t { Font = \"arialblk18\" File = \"../box.txt\" } }");
    EXPECT_EQ(Find<cFETextBox>(mScreen, "t")->GetCharCount(), 0);
}

TEST_F(FETextTest, AnAtTextSplitsIntoSegmentsAndShowsAtMostThreePictures) {
    const std::string children =
        " cFEBitmap b0 { W = 0.05 H = 1.0 } cFEBitmap b1 { W = 0.05 H = 1.0 } cFEBitmap b2 { W = 0.05 H = 1.0 }";
    struct tCase {
        const char* mText;
        const char* mKinds;  // p plain, b bitmap shown, n bitmap not shown, c coloured
        int32_t mShown;
    };
    const std::string longName = "@[@" + std::string(70, 'x');
    const tCase cases[] = {
        {"@plain [@pic] more [FF0000FFred]", "pbpc", 1},
        {"@[@pic][@pic2][@pic][@pic2]", "bbbn", 3},
        {"@a[@nosuchpicture]b", "pnp", 0},
        {"no markup [@pic]", "p", 0},
        {longName.c_str(), "n", 0},
        {"@[FF00", "p", 0},
        {"@1[@pic]2[@pic]3[@pic]4[@pic]5[@pic]6", "pbpbpbpnp", 3},
    };
    for (const tCase& c : cases) {
        cFEText* t = Make("W = 1.0 H = 0.1" + children, "cFEEBMText");
        ASSERT_NE(t, nullptr);
        auto* ebm = static_cast<cFEEBMText*>(t);
        std::vector<char> exact(c.mText, c.mText + std::strlen(c.mText) + 1);
        ebm->SetText(exact.data());
        std::string kinds;
        for (int32_t i = 0; i < ebm->GetSegmentCount(); ++i) {
            const cFEEBMText::tSegment& s = ebm->GetSegment(i);
            kinds += s.mIsBitmap ? (s.mBitmap != nullptr ? 'b' : 'n') : s.mHasColour ? 'c' : 'p';
        }
        EXPECT_EQ(kinds, c.mKinds) << c.mText;
        int32_t shown = 0;
        for (const char* name : {"b0", "b1", "b2"})
            if (Find<cFEBitmap>(mScreen, name)->HasFlag(cFEWidget::VISIBLE)) ++shown;
        EXPECT_EQ(shown, c.mShown) << c.mText;
    }
    cFEText* t = Make("W = 1.0 H = 0.1" + children, "cFEEBMText");
    auto* ebm = static_cast<cFEEBMText*>(t);
    ebm->SetText("@ab[@pic]cd[FF0000FFef]");
    EXPECT_STREQ(ebm->GetText(), "abcdef");
    const cFEEBMText::tSegment& red = ebm->GetSegment(3);
    EXPECT_FLOAT_EQ(red.mColour[0], 1.0f);
    EXPECT_FLOAT_EQ(red.mColour[1], 0.0f);
    // The picture sits after "ab", the text after it moves on by the bitmap's width.
    const cFEBitmap* picture = Find<cFEBitmap>(mScreen, "b0");
    EXPECT_NEAR(picture->mX * ebm->mWidth, 2.0f * CHAR, 1e-5f);
    EXPECT_NEAR(ebm->GetSegment(2).mX, 2.0f * CHAR + picture->mWidth, 1e-5f);
}

// The sample's text layout with the sample's English table: its paragraph wraps, its title is cut, its
// label sits at the right, its heading has a shadow, its coloured words are three runs and its prompt shows
// two button pictures between its words.
// With "Wrap" an "@" text breaks by words as plain texts do, its pictures taking their width on the line
// they fall on; each picture stands at its line's place across (by the justification) and at its top.
TEST_F(FETextTest, AWrappedAtTextPlacesItsPicturesOnTheirLines) {
    struct tCase {
        const char* mKeys;
        float mLineX[2];  // in characters, where each line starts
    } cases[] = {
        {"", {0.0f, 0.0f}},
        {" Justify = \"right\"", {3.5f, 1.0f}},
    };
    for (const tCase& c : cases) {
        // Ten characters wide, the picture a quarter of that: "one " and the picture fill 6.5 of them,
        // " two" would pass the width and starts the next line, "two three" 9.
        cFEText* t =
            Make("W = " + Across(10.0f) + " H = 1.0 Wrap = \"true\"" + c.mKeys + " cFEBitmap b0 { W = 0.25 H = 0.01 }",
                 "cFEEBMText");
        ASSERT_NE(t, nullptr);
        auto* ebm = static_cast<cFEEBMText*>(t);
        ebm->SetText("@one [@pic] two three");
        ASSERT_EQ(ebm->GetLineCount(), 2) << c.mKeys;
        EXPECT_NEAR(ebm->GetLineWidthAt(0), 6.5f * CHAR, 1e-5f) << c.mKeys;
        EXPECT_NEAR(ebm->GetLineWidthAt(1), 9.0f * CHAR, 1e-5f) << c.mKeys;
        ASSERT_EQ(ebm->GetPieceCount(), 3) << c.mKeys;
        const struct {
            int32_t mLine;
            float mX;
            const char* mText;
        } pieces[] = {{0, 0.0f, "one "}, {0, 4.0f, ""}, {1, 0.0f, "two three"}};
        const cUtf8String text(ebm->GetText());
        for (int32_t i = 0; i < 3; ++i) {
            const cFEEBMText::tPiece& piece = ebm->GetPiece(i);
            EXPECT_EQ(piece.mLine, pieces[i].mLine) << i << c.mKeys;
            EXPECT_NEAR(piece.mX, pieces[i].mX * CHAR, 1e-5f) << i << c.mKeys;
            EXPECT_EQ(std::string(text.Offset(piece.mFirst), text.Offset(piece.mEnd)), pieces[i].mText) << i;
        }
        const cFEBitmap* picture = Find<cFEBitmap>(mScreen, "b0");
        EXPECT_TRUE(picture->HasFlag(cFEWidget::VISIBLE));
        EXPECT_NEAR(picture->mX * ebm->mWidth, (c.mLineX[0] + 4.0f) * CHAR, 1e-5f) << c.mKeys;
        EXPECT_NEAR(picture->mY * ebm->mHeight, ebm->GetBlockTop(), 1e-5f) << c.mKeys;
        EXPECT_NEAR(ebm->GetLineX(1), c.mLineX[1] * CHAR, 1e-5f) << c.mKeys;
        // The second line's glyphs below the first's.
        const std::vector<tVertex> glyphs = RenderGlyphs();
        ASSERT_GE(glyphs.size(), 8u);
        EXPECT_GT(glyphs.back().mY, glyphs.front().mY + 0.5f * LINE) << c.mKeys;
    }
}

TEST_F(FETextTest, TheSampleTextLayoutShowsEachOfItsTextWidgets) {
    auto read = [](const std::string& path) {
        std::stringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    };
    fedata::tStrings strings;
    int32_t bad = 0;
    ASSERT_TRUE(fedata::ParseStringSource(read(GM_SAMPLE_FRONTEND_DIR "/strings_en.txt"), &strings, &bad)) << bad;
    std::vector<tFEStringEntry> entries;
    for (const auto& entry : strings) entries.push_back({entry.first, entry.second.c_str()});
    ASSERT_TRUE(festringtesting::SetTable(entries.data(), static_cast<int32_t>(entries.size())));
    std::vector<renderdata::tNamedImage> buttons;
    for (const char* name : {"a_button", "b_button"})
        buttons.push_back({std::string(name) + ".qzt",
                           renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4,
                                                                        renderdata::SolidPixels(4, 4, 0xff00ff00u)))});
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/buttons.tex", buttons));
    mPacks->LoadPack("buttons", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
    const std::string layout = read(GM_SAMPLE_FRONTEND_DIR "/layouts/fecmn/sampletext.txt");
    delete mScreen;
    mScreen = Load(layout.c_str());
    ASSERT_NE(mScreen, nullptr);
    const cFEText* paragraph = Find<cFEText>(mScreen, "Paragraph");
    EXPECT_GE(paragraph->GetLineCount(), 2);
    EXPECT_EQ(paragraph->GetJustify(), cFEText::JUSTIFY_CENTRE);
    EXPECT_NE(Find<cFEText>(mScreen, "Title")->GetTextFlags() & cFEText::CUT, 0u);
    const cFEText* label = Find<cFEText>(mScreen, "Label");
    EXPECT_NEAR(label->GetLineX(0) + label->GetLineWidthAt(0), label->mWidth, 1e-5f);
    EXPECT_NE(Find<cFEText>(mScreen, "Heading")->GetTextFlags() & cFEText::DROP_SHADOW, 0u);
    EXPECT_EQ(Find<cFEText>(mScreen, "Colours")->GetRunCount(), 3);
    const auto* prompt = Find<cFEEBMText>(mScreen, "Prompt");
    ASSERT_EQ(prompt->GetSegmentCount(), 5);
    EXPECT_TRUE(prompt->GetSegment(1).mIsBitmap);
    EXPECT_TRUE(prompt->GetSegment(3).mIsBitmap);
    EXPECT_TRUE(Find<cFEBitmap>(mScreen, "First")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Find<cFEBitmap>(mScreen, "Second")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(Find<cFEBitmap>(mScreen, "Third")->HasFlag(cFEWidget::VISIBLE));
    // The spinner's option names, the first shown, and the name field's label.
    const auto* names = Find<cFETextList>(mScreen, "Names");
    EXPECT_EQ(names->GetEntryCount(), 3);
    EXPECT_STREQ(names->GetText(), "Easy");
    EXPECT_STREQ(Find<cFEText>(mScreen, "NameLabel")->GetText(), "Name");
    delete mScreen;
    mScreen = nullptr;
    festringtesting::SetTable(nullptr, 0);
}

}  // namespace
