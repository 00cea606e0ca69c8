// The text scanners: tokens, values, comments, comparisons and numbers, and the error report.
#include "library/systemlib/common/textscan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

// Feeds each returned pointer back into NextToken until a call yields length 0, the end mark. The
// first call runs in the loop's initialiser, so length is set before it is first tested.
std::vector<std::string> AllTokens(const char* text) {
    std::vector<std::string> tokens;
    const char* start = nullptr;
    int32_t length = 0;
    for (const char* p = NextToken(text, &start, &length); length > 0; p = NextToken(p, &start, &length))
        tokens.emplace_back(start, length);
    return tokens;
}

TEST(NextToken, SplitsWordsQuotesAndSingleCharacters) {
    struct tCase {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Quotes stay in the token here, and an unclosed one runs to the end of the text. A quote only
    // opens a string at the start of a token: say"hi" remains one word. Dots, minus signs and
    // underscores belong to words, while =, #, braces and ; stand alone.
    const tCase cases[] = {
        {"key=value", {"key", "=", "value"}},
        {"  // only a comment\n\t// and another\r\n  ", {}},
        {"", {}},
        {"#include \"a b.txt\" {x}", {"#", "include", "\"a b.txt\"", "{", "x", "}"}},
        {"\"unclosed text", {"\"unclosed text"}},
        {"-1.5 a_b.c-d say\"hi\" ; // tail", {"-1.5", "a_b.c-d", "say\"hi\"", ";"}},
        {"a // comment\nb", {"a", "b"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AllTokens(c.text), c.tokens);
    }
}

TEST(NextToken, EmptyTokenAtTheEndStaysOnTheTerminator) {
    const char* text = "  // note";
    const char* start = nullptr;
    // Starts at -1 so that a 0 afterwards can only have come from the call.
    int32_t length = -1;
    const char* after = NextToken(text, &start, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(*after, '\0');
}

TEST(ReadValueToken, StopsAtBlanksTheStopCharacterAndComments) {
    struct tCase {
        const char* text;
        char stop;
        std::string token;
        std::string rest;
    };
    // The stop character is left in the rest, so the caller has to step over it. A single slash
    // belongs to the value unless it is the stop character; only a double slash starts a comment.
    // Unlike NextToken, this drops the quotes. A tab ends even a quoted value, which leaves the
    // closing quote behind in the rest.
    const tCase cases[] = {
        {"key = 5", '=', "key", " = 5"},
        {"key=5", '=', "key", "=5"},
        {"a/b", '/', "a", "/b"},
        {"a/b c", '=', "a/b", " c"},
        {"ab// note", '=', "ab", "// note"},
        {"  // note\n  value rest", '=', "value", " rest"},
        {"\"a value\" tail", '=', "a value", " tail"},
        {"\"tab\tstops\"", '=', "tab", "\tstops\""},
        {"\"open", '=', "open", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* start = nullptr;
        int32_t length = 0;
        const char* rest = ReadValueToken(c.text, &start, &length, c.stop);
        EXPECT_EQ(std::string(start, length), c.token);
        EXPECT_EQ(std::string(rest), c.rest);
    }
}

TEST(NextTokenUntil, TakesBlanksButStopsAtTheSetOrAComment) {
    const char* start = nullptr;
    int32_t length = 0;
    // The leading comment and the blanks after it are skipped, but the blank between a and b is
    // kept because only the set or a comment ends this token.
    const char* rest = NextTokenUntil("// head\n  a b, c", &start, &length, ",;");
    EXPECT_EQ(std::string(start, length), "a b");
    EXPECT_EQ(std::string(rest), ", c");
    rest = NextTokenUntil("x y// note", &start, &length, ",");
    EXPECT_EQ(std::string(start, length), "x y");
    EXPECT_EQ(std::string(rest), "// note");
}

TEST(TextScan, SkippersAndSingleCharacters) {
    EXPECT_STREQ(SkipWhitespace(" \t\r\nx"), "x");
    EXPECT_STREQ(SkipToBlank("ab cd"), " cd");
    EXPECT_STREQ(SkipToEndOfLine("ab\r\ncd"), "\r\ncd");
    EXPECT_STREQ(SkipChar("=x", '='), "x");
    // Without a match the same position comes back, and a null pointer is passed through rather
    // than read.
    EXPECT_STREQ(SkipChar("x", '='), "x");
    EXPECT_EQ(SkipChar(nullptr, '='), nullptr);
    const char* cursor = "  ,x";
    // Blanks before the character are skipped along with it. The result is the only sign of a
    // match, since the cursor stays on x when the second call fails.
    EXPECT_TRUE(SkipCharOfSet(&cursor, ";,"));
    EXPECT_STREQ(cursor, "x");
    EXPECT_FALSE(SkipCharOfSet(&cursor, ";,"));
    EXPECT_STREQ(cursor, "x");
    EXPECT_EQ(LengthBeforeDot("name.ext"), 4);
    // With no dot the whole length counts, so the result can be used as a length either way.
    EXPECT_EQ(LengthBeforeDot("name"), 4);
}

TEST(TextScan, MatchLiteralAdvancesButNeverPastTheEnd) {
    const char* cursor = "  #include x";
    EXPECT_TRUE(MatchLiteral("#include", &cursor));
    EXPECT_STREQ(cursor, " x");
    // A failed match does not put the cursor back: here it has run to the terminator. A caller
    // that wants to try another literal at the same place must keep its own copy of the position.
    cursor = "#incl";
    EXPECT_FALSE(MatchLiteral("#include", &cursor));
    EXPECT_EQ(*cursor, '\0');
    cursor = "#inxlude";
    EXPECT_FALSE(MatchLiteral("#include", &cursor));
    EXPECT_STREQ(cursor, "lude");  // after the differing character
}

TEST(TextScan, Comparisons) {
    // Only the first 3 characters of the token are looked at, yet it must cover the whole literal
    // to be equal. The results fit the difference of the first unequal characters: 'd' against 'c'
    // gives 1, and 'd' against the literal's terminator gives 'd' itself.
    EXPECT_NE(CompareToken("abc", 3, "abcd"), 0);
    EXPECT_EQ(CompareToken("abcx", 3, "abc"), 0);
    EXPECT_EQ(CompareToken("abd", 3, "abc"), 1);
    EXPECT_EQ(CompareToken("abcd", 4, "abc"), 'd');
    EXPECT_NE(CompareToken("ABC", 3, "abc"), 0);
    // The variant that ignores case also accepts a token that is just the beginning of the
    // literal, which CompareToken rejects above. The two cannot be swapped without changing what
    // matches.
    EXPECT_EQ(CompareTokenNoCase("ABC", 3, "abcd"), 0);
    EXPECT_NE(CompareTokenNoCase("ABCDE", 5, "abcd"), 0);
    EXPECT_NE(CompareTokenNoCase("ABX", 3, "abcd"), 0);

    EXPECT_EQ(CompareTextNoCase("Hello", "hELLO", 0), 0);
    EXPECT_EQ(CompareTextNoCase("abd", "abc", 0), 1);
    // The result is a sign and not a difference: the terminator against 'c' still gives -1.
    EXPECT_EQ(CompareTextNoCase("ab", "abc", 0), -1);
    EXPECT_EQ(CompareTextNoCase("abX", "abY", 2), 0);
    // Signed bytes: 0xE9 is below every ASCII letter.
    EXPECT_EQ(CompareTextNoCase("\xE9", "a", 0), -1);
    // A limit of 0 is 1024: a difference at 1024 is not seen, one at 1023 is.
    std::string a(1100, 'a'), b = a;
    b[1024] = 'b';
    EXPECT_EQ(CompareTextNoCase(a.c_str(), b.c_str(), 0), 0);
    b[1023] = 'b';
    EXPECT_EQ(CompareTextNoCase(a.c_str(), b.c_str(), 0), -1);

    // With the last argument true, a letter right after the prefix spoils the match, as the l in
    // include does. A blank or a digit does not, so inc2 passes. Case is ignored.
    EXPECT_FALSE(StartsWithWord("include", "inc", true));
    EXPECT_TRUE(StartsWithWord("include", "inc", false));
    EXPECT_TRUE(StartsWithWord("INC x", "inc", true));
    EXPECT_TRUE(StartsWithWord("inc2", "inc", true));
    EXPECT_FALSE(StartsWithWord("in", "inc", false));
}

TEST(TextScan, Numbers) {
    const char* cursor = "  -42x";
    EXPECT_EQ(ParseIntAdvance(&cursor), -42);
    EXPECT_STREQ(cursor, "x");
    // Text without a number also gives 0, so only the unmoved cursor tells it from a real zero.
    cursor = "abc";
    EXPECT_EQ(ParseIntAdvance(&cursor), 0);
    EXPECT_STREQ(cursor, "abc");
    // The exponent is applied, 2.5 times 10, and the f suffix is consumed with the number.
    cursor = " 2.5e1f next";
    EXPECT_FLOAT_EQ(ParseFloatAdvance(&cursor), 25.0f);
    EXPECT_STREQ(cursor, " next");
    cursor = "1e300";
    EXPECT_TRUE(std::isinf(ParseFloatAdvance(&cursor)));

    struct tCase {
        const char* text;
        bool number;
    };
    const tCase cases[] = {{"-1.5", true}, {"1.2.3", false}, {"1-2", false}, {"42", true},
                           {".5", true},   {"1a", false},    {"--1", false}};
    for (const tCase& c : cases)
        EXPECT_EQ(IsNumberText(c.text, static_cast<int32_t>(strlen(c.text))), c.number) << c.text;
    // A length of 3 takes in the terminator, which is no part of a number. A length of 2 on "12x"
    // ends before the x and passes.
    EXPECT_FALSE(IsNumberText("12", 3));  // the terminator comes first
    EXPECT_TRUE(IsNumberText("12x", 2));
}

TEST(LogError, PrintsUnlessFinalAndAlwaysSucceeds) {
    {
        testsupport::cFinalSwitch final(0);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(LogError(1, "bad %s at %d", "key", 7));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: bad key at 7\n");
        // The limit applies to the formatted message alone. The prefix and the newline are added
        // around it, so 7 + 1023 + 1 = 1031 characters come out.
        const std::string longText(2000, 'x');
        testing::internal::CaptureStdout();
        LogError(1, "%s", longText.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: " + std::string(1023, 'x') + "\n");
    }
    {
        testsupport::cFinalSwitch final(1);
        testing::internal::CaptureStdout();
        // The result is true although nothing is printed, so it does not tell whether the message
        // was shown.
        EXPECT_TRUE(LogError(1, "bad"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_FALSE(PushParseContext(1, "reading %s", "file"));
    EXPECT_FALSE(PopParseContext());
}

}  // namespace

namespace {

// Random bytes (terminated) never make a scanner read past the terminator or stop making progress.
TEST(TextScan, RandomTextIsScannedWithinItsBounds) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(17);
    const char alphabet[] = "ab1_.-\"/=, \t\r\n#{}\x80\xE9";
    for (int round = 0; round < 500; ++round) {
        std::vector<char> text(random() % 40);
        // The - 1 keeps the alphabet's own terminator out of the draw; the only zero byte is the
        // one appended below. Lengths run from 0 to 39, so empty text is covered too.
        for (char& c : text) c = alphabet[random() % (sizeof(alphabet) - 1)];
        text.push_back('\0');
        const char* end = text.data() + text.size() - 1;
        const char* start = nullptr;
        int32_t length = 0;
        int32_t steps = 0;
        for (const char* p = NextToken(text.data(), &start, &length); length > 0; p = NextToken(p, &start, &length)) {
            ASSERT_LE(start + length, end);
            // A text has at most 39 characters and a token takes at least one, so 64 is reached
            // only if the scanner stops advancing.
            ASSERT_LT(++steps, 64);
        }
        for (const char* p = text.data(); *p != '\0'; ++steps) {
            const char* next = ReadValueToken(p, &start, &length, '=');
            ASSERT_LE(next, end);
            ASSERT_LE(start + length, end);
            // ReadValueToken may return its own start, for example when it stands on the stop
            // character. The loop then steps one character by itself, or it would never end.
            p = next == p ? p + 1 : next;
        }
        const char* cursor = text.data();
        MatchLiteral("ab1_.-", &cursor);
        ASSERT_LE(cursor, end);
        // Parsing starts wherever MatchLiteral left the cursor, matched or not, which may be the
        // terminator.
        ParseFloatAdvance(&cursor);
        ASSERT_LE(cursor, end);
    }
}

}  // namespace
