// Stateless text scanning shared by every hand-written parser: blanks, "//" comments, tokens,
// comparisons and number parsing over terminated 8-bit text, plus the parse error report. A cursor is
// just a pointer into the text; nothing here ever steps past the terminator.
#pragma once

#include <cstdint>

// Blanks are space, tab, carriage return and line feed.
bool IsBlank(char c);

const char* SkipWhitespace(const char* text);   // the first non-blank (the terminator at the end)
const char* SkipToBlank(const char* text);      // the first blank or the terminator
const char* SkipToEndOfLine(const char* text);  // the first carriage return, line feed or terminator

// The next token after blanks and comment lines: a quoted token (quotes included; unclosed, it runs
// to the end), a word of letters, digits, "_", "." and "-" (continuing over quotes), or one other
// character. At the end the token is empty. Returns the position after the token.
const char* NextToken(const char* cursor, const char** start, int32_t* length);
// A value: after blanks, the inside of a quoted text (cursor after the closing quote), or the
// characters up to a blank, the stop character or the end; "//" at the start is a comment line.
const char* ReadValueToken(const char* cursor, const char** start, int32_t* length, char stop);
// After blanks and comment lines, the characters up to one of the stop set, a "//" after at least one
// character, or the end (blanks do not stop it). Returns the stop position.
const char* NextTokenUntil(const char* cursor, const char** start, int32_t* length, const char* stopSet);

const char* SkipChar(const char* text, char c);  // past c when the text starts with it; null stays null
// Skips blanks; steps over the next character and gives true when it belongs to the set.
bool SkipCharOfSet(const char** cursor, const char* set);
// Skips blanks, then compares and advances over each compared character (never past the terminator).
bool MatchLiteral(const char* literal, const char** cursor);

int32_t LengthBeforeDot(const char* text);
// 0 when equal within the limit (0 means 1024) ignoring case, else 1 when a sorts after b, -1 before.
int32_t CompareTextNoCase(const char* a, const char* b, int32_t limit);
// Whether the text begins with the word ignoring case; with wholeWord, not when the word ends in a
// letter that a letter of the text follows.
bool StartsWithWord(const char* text, const char* word, bool wholeWord);
// 0 exactly when the token equals the literal; otherwise the difference of the first differing
// characters (signed), or the first extra character.
int32_t CompareToken(const char* start, int32_t length, const char* literal);
// As CompareToken ignoring case, but 0 already when the token matches the beginning of the literal.
int32_t CompareTokenNoCase(const char* start, int32_t length, const char* literal);

int32_t ParseIntAdvance(const char** cursor);  // blanks, an optional "-", decimal digits; none give 0
float ParseFloatAdvance(const char** cursor);  // "C" conversion, then the cursor to the next blank or end
// The value of a hexadecimal digit (either case), or -1.
int32_t HexDigit(char c);
// The first length characters are digits, with at most one "." and a "-" in the first place only.
bool IsNumberText(const char* text, int32_t length);

// Unless gFinal is on, prints "Error: <message>\n" (the message cut to 1023 characters). Always true.
bool LogError(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The parse context stack has no room in this program: nothing is stored and both give false.
bool PushParseContext(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool PopParseContext();
