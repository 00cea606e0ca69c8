// The credits' styled text: the styles and lines readers over small texts, their bounds and the blocks
// they skip.
#include "source/common/fe/festyledtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The alpha is quoted to show that numbers are read with or without quotes. Header2 leaves its
// colour and scale unset and carries Shadow, which is not one of the six keys.
const char* STYLES =
    "Text { R = 0.5 G = 0.25 B = 1 A = \"0.75\" Font = \"arialblk18\" Scale = 1.5 }\n"
    "Header2 { Font = \"arialblk46\" Shadow = 3 }\n";

// Style and text are joined into one string, so "1:Title" checks both at once and an empty line
// shows as "1:". The loop stays below the count because GetLine answers null outside it.
std::vector<std::string> Lines(const cFEStyledText& text) {
    std::vector<std::string> lines;
    for (int32_t n = 0; n < text.GetLineCount(); ++n)
        lines.push_back(std::to_string(text.GetLine(n)->mStyle) + ":" + text.GetLine(n)->mText);
    return lines;
}

// The lookup goes by id, not by position. The text holds two styles with ids 0 and 2, so asking
// for id 1 fails although a second style exists.
TEST(FEStyledText, StylesReadTheirSixKeysAndFindStyleCopiesTheRecordOfAnId) {
    cFEStyledText text(0);
    text.Parse(STYLES, "");
    ASSERT_EQ(text.GetStyleCount(), 2);
    tStyledTextStyle style;
    ASSERT_TRUE(text.FindStyle(0, &style));
    EXPECT_FLOAT_EQ(style.mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(style.mColour[1], 0.25f);
    EXPECT_FLOAT_EQ(style.mColour[2], 1.0f);
    EXPECT_FLOAT_EQ(style.mColour[3], 0.75f) << "a quoted value";
    EXPECT_STREQ(style.mFont, "arialblk18");
    EXPECT_FLOAT_EQ(style.mScale, 1.5f);
    ASSERT_TRUE(text.FindStyle(2, &style));
    EXPECT_STREQ(style.mFont, "arialblk46");
    EXPECT_FLOAT_EQ(style.mColour[0], 1.0f) << "an unset key keeps its default; another key is ignored";
    EXPECT_EQ(text.GetFaults(), 0);
    // The value 9 occurs in neither style, so finding it again after the failed lookup shows that
    // nothing was written to the record.
    style.mScale = 9.0f;
    EXPECT_FALSE(text.FindStyle(1, &style));
    EXPECT_FLOAT_EQ(style.mScale, 9.0f) << "no style of that id leaves the record";
}

TEST(FEStyledText, TheStylesReaderKeepsFiveBlocksAndSkipsWhatIsMalformed) {
    struct tCase {
        const char* mName;
        const char* mStyles;
        int32_t mStyleCount;
        int32_t mFaults;
        int32_t mLastId;  // the id of the last style kept
    };
    // A fault does not always cost the block. A bad value such as "red" counts one fault and the
    // style stays with its default, whereas a missing equals sign drops the style. A block cut off
    // by the end of the text is neither kept nor counted. After a dropped block the reader goes
    // on, so Header1 or Header2 behind it is still found.
    const tCase cases[] = {
        {"a sixth block is ignored", "Text{} Header1{} Header2{} Header3{} CustomAction{} Text{ Scale = 2 }", 5, 0, 4},
        {"a block of another name is read over", "Footer { R = 1 } Header3 { }", 1, 0, 3},
        {"a key without its equals sign drops the block to its brace", "Text { R 1 G = 1 } Header1 { }", 1, 1, 1},
        {"a nested block goes with it", "Text { R = { G = 1 } B = 1 } Header2 { }", 1, 1, 2},
        {"a value that is no number keeps the default", "Text { R = red }", 1, 1, 0},
        {"an overlong number is refused", "Text { R = 0.0000000000000000000000000000001 }", 1, 1, 0},
        {"a name without a block", "Text Header1 { }", 0, 1, -1},
        {"a block cut off at the end", "Text { R = 1", 0, 0, -1},
        {"an unclosed quote runs to the end", "Text { Font = \"arial", 0, 0, -1},
        {"nothing", "", 0, 0, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cFEStyledText text(0);
        text.Parse(c.mStyles, "");
        EXPECT_EQ(text.GetStyleCount(), c.mStyleCount);
        EXPECT_EQ(text.GetFaults(), c.mFaults);
        if (c.mLastId >= 0) {
            // With a null record the lookup only tells whether the id exists.
            EXPECT_TRUE(text.FindStyle(c.mLastId, nullptr));
        }
    }
}

TEST(FEStyledText, LinesTakeTheirBlocksStyleAndAnEndingBackslashJoinsTheNextQuotedPart) {
    struct tCase {
        const char* mName;
        const char* mLines;
        std::vector<std::string> mExpected;
    };
    // In the text itself the joining part ends in a backslash directly before its closing quote,
    // and the backslash does not escape that quote. It is removed on joining, so the space in
    // "first second" comes from the first part. Unlike the styles reader, this one keeps the lines
    // of an unfinished block.
    const tCase cases[] = {
        {"quoted lines and empty ones",
         "Header1 { \"Title\" * } Text { \"one\" \"two\" }",
         {"1:Title", "1:", "0:one", "0:two"}},
        {"a joined line", "Text { \"first \\\" \"second\" \"third\" }", {"0:first second", "0:third"}},
        {"a join runs on while each part asks for it", "Text { \"a\\\" \"b\\\" \"c\" }", {"0:abc"}},
        {"a join with nothing after it", "Text { \"alone\\\" }", {"0:alone"}},
        {"a block of another name and bare words are read over", "Credits { \"x\" } Header3 { word \"y\" }", {"3:y"}},
        {"a nested block inside a block is read over", "CustomAction { { \"x\" } \"z\" }", {"4:z"}},
        {"a block cut off keeps what it read", "Text { \"kept\"", {"0:kept"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cFEStyledText text(0);
        text.Parse("", c.mLines);
        EXPECT_EQ(Lines(text), c.mExpected);
    }
}

TEST(FEStyledText, LinesAreCutToTheirRecordAndTheReadStopsAtTwoThousand) {
    cFEStyledText text(0);
    // The text asks for 2101 lines: one of 150 letters, then 2100 empty ones. The first is cut to
    // 99 characters, and the count ends at MAX_LINES, whose own index is already out of range.
    std::string lines = "Text { \"" + std::string(150, 'w') + "\" ";
    for (int32_t n = 0; n < 2100; ++n) lines += "* ";
    lines += "}";
    text.Parse("", lines.c_str());
    ASSERT_EQ(text.GetLineCount(), cFEStyledText::MAX_LINES);
    EXPECT_EQ(std::string(text.GetLine(0)->mText), std::string(99, 'w'));
    EXPECT_EQ(text.GetLine(cFEStyledText::MAX_LINES), nullptr);
    EXPECT_EQ(text.GetLine(-1), nullptr);
    // A joined line is cut the same way.
    text.Parse("", ("Text { \"" + std::string(60, 'a') + "\\\" \"" + std::string(60, 'b') + "\" }").c_str());
    // The second parse replaces the earlier lines instead of adding to them. The two parts make
    // 120 characters, and the cut at 99 leaves 60 of the first and 39 of the second.
    ASSERT_EQ(text.GetLineCount(), 1);
    EXPECT_EQ(std::string(text.GetLine(0)->mText), std::string(60, 'a') + std::string(39, 'b'));
}

TEST(FEStyledText, AFileThatCannotBeReadKeepsNothing) {
    cFEStyledText text(0);
    // The object is filled first, so the zero counts below show that a failed load empties it and
    // does not merely leave it as it was.
    text.Parse(STYLES, "Text { \"x\" }");
    EXPECT_FALSE(text.LoadStyledText("no_such_styles.txt", "no_such_lines.txt"));
    EXPECT_EQ(text.GetStyleCount(), 0);
    EXPECT_EQ(text.GetLineCount(), 0);
}

}  // namespace
