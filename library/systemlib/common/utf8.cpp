// UTF-8 helpers and the cUtf8String cursor.
#include "library/systemlib/common/utf8.h"

#include <cstring>

namespace {

// The bytes the character at p takes: its lead byte's length, 1 for a stray continuation byte,
// cut short at a terminator, and 0 only on the terminator itself.
int32_t StepLength(const char* p) {
    // Null and the terminator share the result 0, which callers take as the signal to stop.
    if (p == nullptr || *p == '\0') return 0;
    int32_t length = LeadByteLength(static_cast<uint8_t>(*p));
    // A stray byte must still count as 1, since 0 would stop Step early and leave CountChars
    // looping in place.
    if (length == 0) return 1;
    // Bytes are checked in order, so nothing beyond the terminator is read: E3 81 00 gives 2, not
    // 3.
    for (int32_t i = 1; i < length; ++i)
        if (p[i] == '\0') return i;
    return length;
}

// A count past the end stops on the terminator; a zero or negative count gives p back unchanged.
const char* Step(const char* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t length = StepLength(p);
        if (length == 0) break;
        p += length;
    }
    return p;
}

// strncmp stops at a terminator in p, so text shorter than the sequence simply fails to match.
bool StartsWith(const char* p, const char* bytes) { return strncmp(p, bytes, strlen(bytes)) == 0; }

}  // namespace

int32_t LeadByteLength(uint8_t byte) {
    if (byte < 0x80) return 1;
    // The thresholds must be tested from the highest down: 0xE3 is also at least 0xC0 and would
    // otherwise give 2.
    if (byte >= 0xF0) return 4;
    if (byte >= 0xE0) return 3;
    if (byte >= 0xC0) return 2;
    return 0;
}

bool IsLeadByte(const char* p) {
    if (p == nullptr) return false;
    const uint8_t byte = static_cast<uint8_t>(*p);
    return byte < 0x80 || byte >= 0xC0;
}

bool IsClosingPunctuation(const char* p) {
    if (p == nullptr || *p == '\0') return false;
    static const char* const SEQUENCES[] = {
        "!", ".", ":", "?", "\xE3\x80\x81", "\xE3\x80\x82", "\xE3\x80\x8D", "\xE3\x83\xBB", "\xEF\xBC\x9F"};
    for (const char* sequence : SEQUENCES)
        if (StartsWith(p, sequence)) return true;
    return false;
}

uint32_t DecodeUtf8Char(const char*& p) {
    if (p == nullptr || *p == '\0') return 0;
    const uint8_t lead = static_cast<uint8_t>(*p);
    const int32_t declared = LeadByteLength(lead);
    const int32_t length = StepLength(p);
    if (declared == 0 || length < declared) {  // stray continuation byte, or a sequence cut short
        p += length;
        return 0;
    }
    static const uint8_t LEAD_MASK[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t value = lead & LEAD_MASK[declared];
    // Each continuation byte adds six bits. E3 80 81 starts as 3, becomes 0xC0, then 0x3001.
    for (int32_t i = 1; i < declared; ++i) value = (value << 6) | (static_cast<uint8_t>(p[i]) & 0x3Fu);
    p += length;
    return value;
}

const char* cUtf8String::Advance() {
    mCurrent = Step(mCurrent, 1);
    return mCurrent;
}

const char* cUtf8String::Advance(int32_t n) {
    if (n == 0) return mStart;
    mCurrent = Step(mCurrent, n);
    return mCurrent;
}

const char* cUtf8String::Offset(int32_t n) const { return Step(mStart, n); }

int32_t cUtf8String::CountChars() const {
    int32_t count = 0;
    // Stepping by StepLength keeps the count in line with Offset and GetCharAt; a stray byte
    // counts as one character.
    for (const char* p = mStart; p != nullptr && *p != '\0'; p += StepLength(p)) ++count;
    return count;
}

uint32_t cUtf8String::GetCharAt(int32_t n) const {
    // Decoding advances only this local pointer, so the cursor stays put; an n past the end
    // decodes the terminator and gives 0.
    const char* p = Step(mStart, n);
    return DecodeUtf8Char(p);
}

int32_t cUtf8String::SkipRun(char c) {
    int32_t count = 0;
    // Without the terminator test, a c of '\0' would match there, step by 0 and never end.
    while (mCurrent != nullptr && *mCurrent != '\0' && *mCurrent == c) {
        mCurrent += StepLength(mCurrent);
        ++count;
    }
    return count;
}

int32_t cUtf8String::IndexOf(char c) {
    if (mCurrent == nullptr) return -1;
    int32_t count = 0;
    for (;;) {
        // The match comes before the terminator test, so searching for '\0' gives the number of
        // characters left rather than -1.
        if (*mCurrent == c) return count;
        if (*mCurrent == '\0') return -1;
        mCurrent += StepLength(mCurrent);
        ++count;
    }
}

int32_t cUtf8String::WordLength(bool wideBreaks, char breakCharacter) const {
    const char* p = mCurrent;
    if (p == nullptr) return 0;
    const bool quoted = *p == '"';
    // A wide character forms a word of its own together with the closing punctuation after it.
    if (wideBreaks && !quoted && StepLength(p) > 1) {
        int32_t count = 1;
        // The run ends at the terminator, which is not closing punctuation. E3 81 82, E3 80 82,
        // "!" counts 3.
        for (p += StepLength(p); IsClosingPunctuation(p); p += StepLength(p)) ++count;
        return count;
    }
    int32_t count = 0;
    for (; *p != '\0' && *p != '\n' && *p != ' ' && *p != breakCharacter; p += StepLength(p), ++count) {
        if (wideBreaks && StepLength(p) > 1) {
            // A count of 1 means only the opening quote has been passed, so the first wide
            // character stays with it; a second one ends the word, giving 2.
            const bool afterQuote = quoted && count == 1;
            if (!afterQuote && !StartsWith(p, "\xE3\x80\x8D")) break;
        }
    }
    return count;
}
