// The text scanning functions. Case folding is A..Z only and characters compare as signed bytes, so
// results never depend on a locale.
#include "library/systemlib/common/textscan.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "library/systemlib/common/debug.h"

namespace {

constexpr char QUOTE = '"';

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Since '-' and '.' may start a word, "-1.5" comes out of NextToken as one token, not as
// punctuation followed by digits.
bool IsWordStart(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '-'; }
bool IsWordCharacter(char c) { return IsWordStart(c) || c == QUOTE; }
// Bytes from 0x80 up fail whether plain char is signed (negative, so below 0x20) or unsigned
// (above 0x7F).
bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }
// The second character is read only when the first is '/', so a test at the terminator never reads
// past it.
bool IsComment(const char* p) { return p[0] == '/' && p[1] == '/'; }
int32_t Signed(char c) { return static_cast<int8_t>(c); }
int32_t Lower(char c) { return Signed((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c); }

bool InSet(char c, const char* set) {
    // The terminator is never a member, which keeps SkipCharOfSet from stepping past the end of
    // the text.
    if (set == nullptr || c == '\0') return false;
    for (; *set != '\0'; ++set)
        if (*set == c) return true;
    return false;
}

// Blanks and whole "//" comment lines.
const char* SkipBlanksAndComments(const char* p) {
    // The text must not be null here: SkipWhitespace would pass the null on and IsComment would
    // read through it. Callers test their cursor first.
    p = SkipWhitespace(p);
    while (IsComment(p)) p = SkipWhitespace(SkipToEndOfLine(p));
    return p;
}

void SetToken(const char** start, int32_t* length, const char* from, const char* to) {
    if (start != nullptr) *start = from;
    if (length != nullptr) *length = static_cast<int32_t>(to - from);
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipWhitespace(const char* text) {
    if (text == nullptr) return nullptr;
    while (IsBlank(*text)) ++text;
    return text;
}

const char* SkipToBlank(const char* text) {
    if (text == nullptr) return nullptr;
    while (*text != '\0' && !IsBlank(*text)) ++text;
    return text;
}

const char* SkipToEndOfLine(const char* text) {
    if (text == nullptr) return nullptr;
    while (*text != '\0' && *text != '\r' && *text != '\n') ++text;
    return text;
}

// Cuts one token: a quoted string, a run of word characters, or any other single character. At the
// end of the text the token is empty and the returned cursor stays on the terminator, so a
// caller's loop has to stop on length 0.
const char* NextToken(const char* cursor, const char** start, int32_t* length) {
    if (cursor == nullptr) {
        SetToken(start, length, nullptr, nullptr);
        return nullptr;
    }
    const char* p = SkipBlanksAndComments(cursor);
    const char* begin = p;
    if (*p == '\0') {
        SetToken(start, length, p, p);
        return p;
    }
    // The token keeps its quotes, unlike the one from ReadValueToken. Without a closing quote it
    // runs to the terminator.
    if (*p == QUOTE) {
        ++p;
        while (*p != '\0' && *p != QUOTE) ++p;
        if (*p == QUOTE) ++p;
    } else if (IsWordStart(*p)) {
        while (IsWordCharacter(*p)) ++p;
    } else {
        ++p;
    }
    SetToken(start, length, begin, p);
    return p;
}

// Reads a value up to a blank, a comment or the stop character; a stop of '\0' means there is
// none. The cursor is left on the stop character, so the caller has to step over it. A value that
// opens with a quote ignores the stop and loses its quotes, and an unprintable byte such as a line
// break also ends it.
const char* ReadValueToken(const char* cursor, const char** start, int32_t* length, char stop) {
    if (cursor == nullptr) {
        SetToken(start, length, nullptr, nullptr);
        return nullptr;
    }
    const char* p = SkipWhitespace(cursor);
    if (*p == QUOTE) {
        const char* begin = ++p;
        while (*p != '\0' && *p != QUOTE && IsPrintable(*p)) ++p;
        SetToken(start, length, begin, p);
        return *p == QUOTE ? p + 1 : p;
    }
    const char* begin = p;
    for (;;) {
        if (*p == '\0' || IsBlank(*p) || (*p == stop && stop != '\0')) break;
        if (IsComment(p)) {
            // A comment before the value is skipped and the start moves after it, but one that
            // touches the value ends it: "a//b" gives "a".
            if (p != begin) break;
            p = SkipWhitespace(SkipToEndOfLine(p));
            begin = p;
            continue;
        }
        ++p;
    }
    SetToken(start, length, begin, p);
    return p;
}

// Blanks inside the token, and those before the stop character, stay part of it: "a b ;" with the
// set ";" gives "a b " and a cursor on ';'. A null set leaves only a comment or the terminator to
// end it.
const char* NextTokenUntil(const char* cursor, const char** start, int32_t* length, const char* stopSet) {
    if (cursor == nullptr) {
        SetToken(start, length, nullptr, nullptr);
        return nullptr;
    }
    const char* p = SkipBlanksAndComments(cursor);
    const char* begin = p;
    while (*p != '\0' && !InSet(*p, stopSet) && !(p != begin && IsComment(p))) ++p;
    SetToken(start, length, begin, p);
    return p;
}

const char* SkipChar(const char* text, char c) {
    if (text == nullptr) return nullptr;
    return (*text == c && c != '\0') ? text + 1 : text;
}

// The cursor moves past leading blanks even when the result is false.
bool SkipCharOfSet(const char** cursor, const char* set) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    *cursor = SkipWhitespace(*cursor);
    if (!InSet(**cursor, set)) return false;
    ++*cursor;
    return true;
}

// The cursor moves on failure too: it ends just after the first differing character, so "abc"
// tried on "abd e" leaves it at " e". A caller that wants to try another literal must keep its own
// copy of the cursor.
bool MatchLiteral(const char* literal, const char** cursor) {
    if (literal == nullptr || cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipWhitespace(*cursor);
    for (; *literal != '\0'; ++literal) {
        if (*p == '\0') {  // the text ended first: stay on its terminator
            *cursor = p;
            return false;
        }
        const bool same = *p == *literal;
        ++p;
        if (!same) {
            *cursor = p;
            return false;
        }
    }
    *cursor = p;
    return true;
}

int32_t LengthBeforeDot(const char* text) {
    if (text == nullptr) return 0;
    int32_t i = 0;
    while (text[i] != '\0' && text[i] != '.') ++i;
    return i;
}

int32_t CompareTextNoCase(const char* a, const char* b, int32_t limit) {
    // Null equals null and sorts before any text.
    if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
    if (limit <= 0) limit = 1024;
    for (int32_t i = 0; i < limit; ++i) {
        const int32_t ca = Lower(a[i]);
        const int32_t cb = Lower(b[i]);
        if (ca != cb) return ca > cb ? 1 : -1;
        if (ca == 0) return 0;
    }
    return 0;
}

bool StartsWithWord(const char* text, const char* word, bool wholeWord) {
    if (text == nullptr || word == nullptr) return false;
    int32_t i = 0;
    for (; word[i] != '\0'; ++i)
        if (Lower(text[i]) != Lower(word[i])) return false;
    // The word boundary matters only between two letters: "node" is refused in "nodes" but
    // accepted in "node2" and "node_a".
    if (wholeWord && i > 0 && IsLetter(word[i - 1]) && IsLetter(text[i])) return false;
    return true;
}

// Orders an unterminated token against a terminated literal, with 0 only for an exact match of the
// same length. Token "ab" against "abc" gives -99, the negated 'c', and "abc" against "ab" gives
// 99.
int32_t CompareToken(const char* start, int32_t length, const char* literal) {
    if (literal == nullptr) literal = "";
    if (start == nullptr) length = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (literal[i] == '\0') return Signed(start[i]);
        if (start[i] != literal[i]) return Signed(start[i]) - Signed(literal[i]);
    }
    // The loop returns as soon as the literal ends, so reaching this line proves that the index is
    // at most the literal's terminator. A negative length counts as 0.
    return -Signed(literal[length > 0 ? length : 0]);
}

int32_t CompareTokenNoCase(const char* start, int32_t length, const char* literal) {
    if (literal == nullptr) literal = "";
    if (start == nullptr) length = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (literal[i] == '\0') return Signed(start[i]);
        if (Lower(start[i]) != Lower(literal[i])) return Lower(start[i]) - Lower(literal[i]);
    }
    // The rest of the literal is not looked at, so a token that is a prefix of it matches: "t"
    // equals "true", and an empty token equals everything.
    return 0;
}

// "-12abc" gives -12 with the cursor on 'a'. Without digits the result is 0, yet blanks and a '-'
// are still consumed. Unlike ParseInt, which saturates, 4294967297 becomes 1 here.
int32_t ParseIntAdvance(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return 0;
    const char* p = SkipWhitespace(*cursor);
    const bool negative = *p == '-';
    if (negative) ++p;
    // Unsigned arithmetic: an overlong number wraps instead of overflowing.
    uint32_t value = 0;
    while (IsDigit(*p)) value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    *cursor = p;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The cursor goes to the next blank, not to where the number ended, so "1.5,2 3" gives 1.5 and
// skips ",2" as well.
float ParseFloatAdvance(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return 0.0f;
    const char* p = SkipWhitespace(*cursor);
    // The process locale is never changed, so strtod reads the "C" form.
    const double value = strtod(p, nullptr);
    *cursor = SkipToBlank(p);
    // Past the float range the conversion would be undefined: give the infinity of that sign.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks which characters occur, not that a digit is among them: an empty text and "-" pass.
// "-1.5" passes too, while "1.2.3", "+1" and "1e5" do not.
bool IsNumberText(const char* text, int32_t length) {
    if (text == nullptr) return false;
    bool seenDot = false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\0') return false;
        if (IsDigit(c)) continue;
        if (c == '.' && !seenDot) {
            seenDot = true;
            continue;
        }
        if (c == '-' && i == 0) continue;
        return false;
    }
    return true;
}

bool LogError(int32_t level, const char* format, ...) {
    (void)level;
    // Returning before the formatting spares its cost when gFinal is set; the result is true
    // either way.
    if (gFinal) return true;
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    if (format != nullptr)
        vsnprintf(message, sizeof(message), format, arguments);
    else
        message[0] = '\0';
    va_end(arguments);
    dbPrintf("Error: %s\n", message);
    return true;
}

bool PushParseContext(int32_t level, const char* format, ...) {
    (void)level;
    (void)format;
    return false;
}

bool PopParseContext() { return false; }
