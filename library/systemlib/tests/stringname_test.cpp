// String names (inline and pooled forms, the pool's counters and exhaustion), pattern replacement,
// character removal and the UTF-8 helpers.
#include "library/systemlib/common/stringname.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/systemlib/common/utf8.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

class StringNameTest : public ::testing::Test {
protected:
    void SetUp() override { cStringName::ResetLongNamePool(); }
    void TearDown() override { cStringName::ResetLongNamePool(); }
};

TEST_F(StringNameTest, ThirtyCharactersStayInlineAndThirtyOneTakeAnEntry) {
    const std::string thirty(30, 'a'), thirtyOne(31, 'b');
    cStringName name(thirty.c_str());
    EXPECT_FALSE(name.IsLong());
    EXPECT_EQ(name.GetText(), thirty);
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 0);
    name.Set(thirtyOne.c_str());
    EXPECT_TRUE(name.IsLong());
    EXPECT_EQ(name.GetText(), thirtyOne);
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 1);
    EXPECT_EQ(cStringName::LongNamePoolAllocated(), 1);
    name.Set("short");
    EXPECT_FALSE(name.IsLong());
    EXPECT_STREQ(name.GetText(), "short");
    EXPECT_EQ(name.GetLength(), 5);
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 0);
    EXPECT_EQ(cStringName::LongNamePoolAllocated(), 1);  // the entry went to the free list
}

TEST_F(StringNameTest, LongTextsAreCutWhileTheLengthIsKept) {
    const std::string hundred(100, 'x');
    {
        cStringName name(hundred.c_str());
        EXPECT_EQ(name.GetLength(), 100);
        EXPECT_EQ(std::string(name.GetText()), std::string(63, 'x'));
        EXPECT_EQ(cStringName::LongNamePoolInUse(), 1);
    }
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 0);

    // 256 and more cannot be said in the length byte: it stays 255, so the name stays long.
    const std::string long300(300, 'y');
    {
        cStringName name(long300.c_str());
        EXPECT_EQ(name.GetLength(), 255);
        EXPECT_TRUE(name.IsLong());
        EXPECT_EQ(std::string(name.GetText()), std::string(63, 'y'));
    }
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 0);

    cStringName cut("abcdefgh", 3);
    EXPECT_STREQ(cut.GetText(), "abc");
    // A long name cut from a longer text, as a definition file's quoted value is, ends at its length.
    const std::string value = std::string(35, 'p') + "\"\n    Next = \"true\"";
    cStringName longCut(value.c_str(), 35);
    EXPECT_TRUE(longCut.IsLong());
    EXPECT_EQ(std::string(longCut.GetText()), std::string(35, 'p'));
    cStringName early("ab\0cdef", 6);  // stops at the terminator, keeps the given length
    EXPECT_STREQ(early.GetText(), "ab");
    EXPECT_EQ(early.GetLength(), 6);
}

// A name read out of a longer text (a definition file's value, a settings key) takes its own characters
// only, never the text that follows it.
TEST_F(StringNameTest, NamesTakenFromTheMiddleOfATextStopAtTheirLength) {
    std::string text(200, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    for (const int32_t length : {31, 63, 64}) {
        SCOPED_TRACE(length);
        const char* start = text.c_str() + 50;
        const size_t kept = static_cast<size_t>(length < 63 ? length : 63);
        const std::string expected(start, kept);
        cStringName name(start, length);
        EXPECT_TRUE(name.IsLong());
        EXPECT_EQ(name.GetLength(), length);
        EXPECT_EQ(std::string(name.GetText()), expected);
        EXPECT_TRUE(name.IsEqual(expected.c_str(), true));
        cStringName reset("short");
        reset.Set(start, length);
        EXPECT_EQ(std::string(reset.GetText()), expected);
    }
    // A long name found again by the same name read from elsewhere in another text.
    const std::string key(40, 'k');
    const std::string first = "prefix " + key + " = 1\nmore text after the key";
    const std::string second = key + "|another tail";
    EXPECT_TRUE(cStringName(first.c_str() + 7, 40).IsEqual(cStringName(second.c_str(), 40), true));
}

TEST_F(StringNameTest, InvalidSetsLeaveTheNameUnchanged) {
    cStringName name("kept");
    name.Set(nullptr);
    name.Set(nullptr, 3);
    name.Set("other", -1);
    EXPECT_STREQ(name.GetText(), "kept");
    EXPECT_STREQ(cStringName(nullptr).GetText(), "");
    EXPECT_EQ(cStringName("abc", 0).GetLength(), 0);
    EXPECT_EQ(cStringName::Empty().GetLength(), 0);
    EXPECT_STREQ(cStringName::Empty().GetText(), "");
}

TEST_F(StringNameTest, CopiesMoveBetweenForms) {
    const std::string longText(40, 'L');
    cStringName longName(longText.c_str());
    cStringName shortName("s");
    {
        cStringName copy(longName);
        EXPECT_TRUE(copy.IsLong());
        EXPECT_NE(copy.GetText(), longName.GetText());
        EXPECT_EQ(cStringName::LongNamePoolInUse(), 2);
        copy = shortName;
        EXPECT_EQ(cStringName::LongNamePoolInUse(), 1);
        EXPECT_STREQ(copy.GetText(), "s");
        copy = longName;
        copy = longName;  // already long: no second entry
        EXPECT_EQ(cStringName::LongNamePoolInUse(), 2);
        copy = copy;
        EXPECT_EQ(copy.GetText(), longText);
    }
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 1);
}

TEST_F(StringNameTest, Comparisons) {
    EXPECT_TRUE(cStringName("Abc").IsEqual(cStringName("aBC"), false));
    EXPECT_FALSE(cStringName("Abc").IsEqual(cStringName("aBC"), true));
    EXPECT_TRUE(cStringName("Abc").IsEqual(cStringName("Abc"), true));
    EXPECT_FALSE(cStringName("abc").IsEqual(cStringName("abcd"), false));
    // A cut name compares by its given length: same 63 characters, different lengths.
    const std::string a(70, 'q'), b(80, 'q');
    EXPECT_FALSE(cStringName(a.c_str()).IsEqual(cStringName(b.c_str()), true));
    EXPECT_TRUE(cStringName("Abc").IsEqual("ABC", false));
    EXPECT_FALSE(cStringName("Abc").IsEqual("ABC", true));
    EXPECT_FALSE(cStringName("\xC9").IsEqual("\xE9", false));  // only A..Z fold
}

TEST_F(StringNameTest, PoolAssertsOnceEveryEntryHasBeenTakenAndFallsBackInline) {
    const std::string text(40, 'p');
    std::vector<std::unique_ptr<cStringName>> names;
    for (int32_t i = 0; i < cStringName::LONG_NAME_POOL_SIZE; ++i)
        names.push_back(std::make_unique<cStringName>(text.c_str()));
    EXPECT_EQ(cStringName::LongNamePoolAllocated(), cStringName::LONG_NAME_POOL_SIZE);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    cStringName overflow(text.c_str());
    EXPECT_TRUE(cAssertRecorder::Saw("Increase cStringName Long name pool size"));
    cAssertRecorder::Clear();
    EXPECT_FALSE(overflow.IsLong());
    EXPECT_EQ(std::string(overflow.GetText()), std::string(30, 'p'));
    EXPECT_EQ(cStringName::LongNamePoolInUse(), cStringName::LONG_NAME_POOL_SIZE);

    // A freed entry is handed out again, but the test looks at the entries ever taken, so it still fires.
    names.pop_back();
    cStringName reused(text.c_str());
    EXPECT_TRUE(reused.IsLong());
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
    names.clear();
}

TEST(ReplaceAll, ReplacesLeftToRightWithinTheOutput) {
    struct tCase {
        const char* pattern;
        const char* replacement;
        const char* text;
        int32_t outputSize;
        const char* output;
        int32_t count;
    };
    const tCase cases[] = {
        {"a", "xy", "banana", 32, "bxynxynxy", 3}, {"aa", "b", "aaaaa", 32, "bba", 2},  // not overlapping
        {"na", "", "banana", 32, "ba", 2},         {"z", "y", "banana", 32, "banana", 0},
        {"a", "xy", "banana", 6, "bxynx", 1},  // cut: the output ends in a terminator
        {"a", "xy", "banana", 1, "", 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.text);
        char output[33];  // one more than the largest size, to see nothing is written past it
        memset(output, 'Z', sizeof(output));
        EXPECT_EQ(ReplaceAll(c.pattern, c.replacement, c.text, output, c.outputSize), c.count);
        EXPECT_STREQ(output, c.output);
        EXPECT_EQ(output[c.outputSize], 'Z');  // nothing past the given size
    }
}

TEST(ReplaceAll, MissingArgumentsWriteNothing) {
    char output[8] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(ReplaceAll("a", "b", nullptr, output, 8), 0);
    EXPECT_EQ(ReplaceAll("a", "b", "abc", output, 0), 0);
    EXPECT_EQ(ReplaceAll("a", "b", "abc", nullptr, 8), 0);
    EXPECT_EQ(ReplaceAll("a", "b", "abc", output, 8, 0), 0);
    EXPECT_EQ(ReplaceAll("a", "b", "abc", output, 8, -1, 0), 0);
    EXPECT_EQ(output[0], 'Z');
    EXPECT_EQ(ReplaceAll("ab", "X", "abcab", output, 8, 4, 2), 1);  // lengths given
    EXPECT_STREQ(output, "Xca");
}

TEST(RemoveChar, RemovesEveryOccurrence) {
    char text[] = "a-b--c-";
    RemoveChar(text, '-');
    EXPECT_STREQ(text, "abc");
    RemoveChar(nullptr, '-');
}

TEST(Utf8, LeadBytesAndPunctuation) {
    const struct {
        uint8_t byte;
        int32_t length;
    } leads[] = {{0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2},
                 {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xFF, 4}};
    for (const auto& c : leads) EXPECT_EQ(LeadByteLength(c.byte), c.length) << int(c.byte);
    EXPECT_FALSE(IsLeadByte(nullptr));
    EXPECT_TRUE(IsLeadByte("a"));
    EXPECT_FALSE(IsLeadByte("\x80"));
    EXPECT_TRUE(IsLeadByte("\xC3\xA9"));

    for (const char* p :
         {"!", ".", ":", "?", "\xE3\x80\x81", "\xE3\x80\x82", "\xE3\x80\x8D", "\xE3\x83\xBB", "\xEF\xBC\x9F", ".x"})
        EXPECT_TRUE(IsClosingPunctuation(p)) << p;
    for (const char* p : {",", "a", "", "\xE3\x80\x83", "\xE3\x80"}) EXPECT_FALSE(IsClosingPunctuation(p)) << p;
    EXPECT_FALSE(IsClosingPunctuation(nullptr));
}

TEST(Utf8, DecodesAndCountsCharacters) {
    // a, e-acute (C3 A9), euro (E2 82 AC), U+1F600 (F0 9F 98 80)
    cUtf8String text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_TRUE(text.IsValid());
    EXPECT_EQ(text.CountChars(), 4);
    EXPECT_EQ(text.GetCharAt(0), 0x61u);
    EXPECT_EQ(text.GetCharAt(1), 0xE9u);
    EXPECT_EQ(text.GetCharAt(2), 0x20ACu);
    EXPECT_EQ(text.GetCharAt(3), 0x1F600u);
    EXPECT_EQ(text.GetCharAt(9), 0u);
    EXPECT_EQ(text.Offset(2) - text.GetStart(), 3);
    EXPECT_EQ(text.GetCurrent(), text.GetStart());
    text.Advance();
    EXPECT_EQ(text.Advance(2) - text.GetStart(), 6);
    EXPECT_EQ(text.Advance(0), text.GetStart());
    text.Rewind();
    EXPECT_EQ(text.GetCurrent(), text.GetStart());

    const char* p = "\xC3\xA9z";
    EXPECT_EQ(DecodeUtf8Char(p), 0xE9u);
    EXPECT_STREQ(p, "z");
    EXPECT_EQ(cUtf8String(nullptr).CountChars(), 0);
}

TEST(Utf8, MalformedTextNeitherHangsNorRunsPastTheEnd) {
    cUtf8String stray(
        "\x80\x80"
        "a");
    EXPECT_FALSE(stray.IsValid());
    EXPECT_EQ(stray.CountChars(), 3);  // each stray byte counts as one character
    EXPECT_EQ(stray.IndexOf('x'), -1);
    EXPECT_EQ(*stray.GetCurrent(), '\0');

    // A three-byte lead with the terminator after one continuation byte.
    const char cut[] = "\xE2\x82";
    cUtf8String shortText(cut);
    EXPECT_EQ(shortText.CountChars(), 1);
    EXPECT_EQ(shortText.Advance(5), cut + 2);
    const char* p = cut;
    EXPECT_EQ(DecodeUtf8Char(p), 0u);
    EXPECT_EQ(p, cut + 2);
    p = "\x80z";
    EXPECT_EQ(DecodeUtf8Char(p), 0u);
    EXPECT_STREQ(p, "z");
    const char* end = "";
    EXPECT_EQ(DecodeUtf8Char(end), 0u);
    EXPECT_EQ(*end, '\0');
}

TEST(Utf8, SkipRunAndIndexOf) {
    cUtf8String spaces("   a");
    EXPECT_EQ(spaces.SkipRun(' '), 3);
    EXPECT_EQ(*spaces.GetCurrent(), 'a');
    cUtf8String text(
        "\xC3\xA9"
        "bcx");
    EXPECT_EQ(text.IndexOf('x'), 3);
    EXPECT_EQ(*text.GetCurrent(), 'x');
    cUtf8String none("abc");
    EXPECT_EQ(none.IndexOf('x'), -1);
    EXPECT_EQ(*none.GetCurrent(), '\0');
    EXPECT_EQ(cUtf8String(nullptr).IndexOf('x'), -1);
}

TEST(Utf8, WordLength) {
    struct tCase {
        const char* text;
        bool wide;
        char breakCharacter;
        int32_t length;
    };
    const tCase cases[] = {
        {"ab,c d", false, ',', 2},
        {"abc def", false, ',', 3},
        {"abc\ndef", false, ',', 3},
        {"\xE4\xB8\x80\xE3\x80\x82x", true, ',', 2},   // wide character and its closing punctuation
        {"\xE4\xB8\x80\xE4\xB8\x80", true, ',', 1},    // each wide character is a word
        {"ab\xE4\xB8\x80", true, ',', 2},              // stops before a wide character
        {"ab\xE4\xB8\x80", false, ',', 3},             // without wide breaks it is counted
        {"\"\xE4\xB8\x80\xE4\xB8\x80", true, ',', 2},  // quoted: the character after the quote counts
        {"ab\xE3\x80\x8D"
         "c",
         true, ',', 4},  // E3 80 8D is counted
        {"", true, ',', 0},
    };
    for (const tCase& c : cases) {
        cUtf8String text(c.text);
        EXPECT_EQ(text.WordLength(c.wide, c.breakCharacter), c.length) << c.text;
        EXPECT_EQ(text.GetCurrent(), c.text);
    }
    EXPECT_EQ(cUtf8String(nullptr).WordLength(true, ','), 0);
}

}  // namespace

namespace {

// Random bytes, valid or not, are counted, searched and measured within the text's bounds.
TEST(Utf8, RandomBytesStayWithinTheText) {
    std::mt19937 random(29);
    const uint8_t alphabet[] = {'a', ' ', '\n', ',', '"', '.', 0x80, 0xBF, 0xC3, 0xA9, 0xE3, 0x80, 0x82, 0xF0, 0x9F};
    for (int round = 0; round < 500; ++round) {
        std::vector<char> text(random() % 24);
        for (char& c : text) c = static_cast<char>(alphabet[random() % sizeof(alphabet)]);
        text.push_back('\0');
        const char* end = text.data() + text.size() - 1;
        cUtf8String cursor(text.data());
        const int32_t count = cursor.CountChars();
        ASSERT_LE(count, static_cast<int32_t>(text.size()));
        EXPECT_EQ(cursor.Offset(count), end);
        EXPECT_EQ(cursor.Offset(count + 3), end);
        for (int32_t i = 0; i <= count; ++i) cursor.GetCharAt(i);
        EXPECT_GE(cursor.WordLength(true, ','), 0);
        EXPECT_LE(cursor.WordLength(false, ','), count);
        cursor.IndexOf('z');
        EXPECT_EQ(cursor.GetCurrent(), end);
        const char* p = text.data();
        for (int32_t i = 0; i < count; ++i) DecodeUtf8Char(p);
        EXPECT_EQ(p, end);
    }
}

}  // namespace
