// UTF-8 stepping and word measuring for the text renderer and the front end. Malformed text (a
// stray continuation byte, a sequence cut by the terminator) is stepped over one byte at a time and
// nothing steps or decodes past the terminator, so text from packages can never hang a loop.
#pragma once

#include <cstdint>

// 1 below 0x80, 2 for 0xC0..0xDF, 3 for 0xE0..0xEF, 4 from 0xF0, 0 for a continuation byte.
int32_t LeadByteLength(uint8_t byte);
// p is not null and its byte is below 0x80 or at least 0xC0.
bool IsLeadByte(const char* p);
// "!", ".", ":", "?" or one of the sequences E3 80 81, E3 80 82, E3 80 8D, E3 83 BB, EF BC 9F.
bool IsClosingPunctuation(const char* p);
// Decodes the character at p and moves p past it. A continuation byte where a character should begin
// gives 0 and is stepped over; at the terminator the result is 0 and p stays.
uint32_t DecodeUtf8Char(const char*& p);

class cUtf8String {
public:
    cUtf8String() = default;
    explicit cUtf8String(const char* text) : mStart(text), mCurrent(text) {}
    virtual ~cUtf8String() = default;

    void Set(const char* text) { mStart = mCurrent = text; }
    const char* Advance();                // past the character at current
    const char* Advance(int32_t n);       // n characters on; start when n is 0
    const char* Offset(int32_t n) const;  // n characters after start; current does not move
    int32_t CountChars() const;           // from start to the terminator
    uint32_t GetCharAt(int32_t n) const;  // the character n characters after start
    bool IsValid() const { return IsLeadByte(mStart); }
    const char* GetStart() const { return mStart; }
    const char* GetCurrent() const { return mCurrent; }
    void Rewind() { mCurrent = mStart; }
    int32_t SkipRun(char c);  // characters passed while current stands on c
    int32_t IndexOf(char c);  // characters passed to reach c, or -1 (current on the terminator)
    // Characters of the word at current, for word wrapping; current does not move.
    int32_t WordLength(bool wideBreaks, char breakCharacter) const;

private:
    const char* mStart = nullptr;
    const char* mCurrent = nullptr;
};
