// The typed formatter of texts that are data.
#include "library/frontendlib/common/festringformat.h"

#include <cstdio>
#include <cstring>

namespace {

// Fills the "%" conversions of a text from typed values without giving the text itself to printf.
// FormatText walks the text, ParseConversion judges each "%" it meets, and WriteValue prints an
// accepted value through a small format built from the parsed parts. FindFirstConversion uses the
// same parser, so both agree on what counts as a conversion. This limit bounds widths and
// precisions, and with them the room a number can take.
constexpr int32_t MAX_WIDTH = 64;

// One parsed "%" sequence: what it converts and how, and the characters it spans.
struct tConversion {
    bool mValid = false;
    tFEFormatArg::eKind mKind = tFEFormatArg::eKind::INTEGER;
    bool mZero = false;
    bool mLeft = false;
    int32_t mWidth = -1;
    int32_t mPrecision = -1;
    // Counts from the "%" through the conversion letter, so "%02d" gives 4. It is set together
    // with mValid.
    size_t mLength = 1;
};

// A number of at most two digits read at the cursor; -1 (cursor kept) when none, more than 64 marks it
// too wide.
int32_t ReadSmallNumber(const char* text, size_t* at) {
    if (text[*at] < '0' || text[*at] > '9') return -1;
    int32_t value = 0;
    while (text[*at] >= '0' && text[*at] <= '9') {
        // Digits beyond the limit are still consumed but no longer added, so a long run cannot
        // overflow: "9999" stops growing at 99, which is already over 64 and gets refused.
        if (value <= MAX_WIDTH) value = value * 10 + (text[*at] - '0');
        ++*at;
    }
    return value;
}

// text[0] is '%'.
tConversion ParseConversion(const char* text) {
    tConversion conversion;
    size_t at = 1;
    // Leading zeros are taken as flags here, so "%02d" yields the zero flag and a width of 2.
    while (text[at] == '0' || text[at] == '-') {
        (text[at] == '0' ? conversion.mZero : conversion.mLeft) = true;
        ++at;
    }
    conversion.mWidth = ReadSmallNumber(text, &at);
    if (text[at] == '.') {
        ++at;
        conversion.mPrecision = ReadSmallNumber(text, &at);
        // A point without digits, as in "%.f", leaves the conversion invalid, and the text keeps
        // it as written.
        if (conversion.mPrecision < 0) return conversion;
    }
    if (conversion.mWidth > MAX_WIDTH || conversion.mPrecision > MAX_WIDTH) return conversion;
    switch (text[at]) {
        case 'd':
        case 'i': conversion.mKind = tFEFormatArg::eKind::INTEGER; break;
        case 'u': conversion.mKind = tFEFormatArg::eKind::UNSIGNED; break;
        case 'f': conversion.mKind = tFEFormatArg::eKind::FLOAT; break;
        case 's': conversion.mKind = tFEFormatArg::eKind::TEXT; break;
        default: return conversion;
    }
    // A precision belongs to floats only.
    if (conversion.mPrecision >= 0 && conversion.mKind != tFEFormatArg::eKind::FLOAT) return conversion;
    conversion.mValid = true;
    conversion.mLength = at + 1;
    return conversion;
}

// The value as its conversion writes it; the format is built here from checked parts only.
int WriteValue(char* buffer, size_t size, const tConversion& conversion, const tFEFormatArg& value) {
    // The longest results, "%-0*.*f" and "%-0*lld", are 7 characters and a terminator.
    char format[16];
    size_t length = 0;
    format[length++] = '%';
    if (conversion.mLeft) format[length++] = '-';
    // printf leaves the zero flag undefined for "s", so a text drops it.
    if (conversion.mZero && conversion.mKind != tFEFormatArg::eKind::TEXT) format[length++] = '0';
    format[length++] = '*';
    if (conversion.mKind == tFEFormatArg::eKind::FLOAT) {
        format[length++] = '.';
        format[length++] = '*';
        format[length++] = 'f';
    } else {
        const char* tail = conversion.mKind == tFEFormatArg::eKind::INTEGER    ? "lld"
                           : conversion.mKind == tFEFormatArg::eKind::UNSIGNED ? "llu"
                                                                               : "s";
        for (const char* c = tail; *c != '\0'; ++c) format[length++] = *c;
    }
    format[length] = '\0';
    // An absent width of -1 must not reach the "*": printf reads a negative width as a
    // left-justify flag with a width of 1.
    const int width = conversion.mWidth > 0 ? conversion.mWidth : 0;
    switch (conversion.mKind) {
        case tFEFormatArg::eKind::INTEGER:
            return std::snprintf(buffer, size, format, width, static_cast<long long>(value.mInteger));
        case tFEFormatArg::eKind::UNSIGNED:
            return std::snprintf(buffer, size, format, width, static_cast<unsigned long long>(value.mUnsigned));
        case tFEFormatArg::eKind::FLOAT:
            // 6 is the precision printf itself uses for a plain "%f".
            return std::snprintf(buffer, size, format, width, conversion.mPrecision >= 0 ? conversion.mPrecision : 6,
                                 value.mFloat);
        case tFEFormatArg::eKind::TEXT: return std::snprintf(buffer, size, format, width, value.mText);
    }
    return 0;
}

}  // namespace

size_t FormatText(char* out, size_t outSize, const char* text, std::initializer_list<tFEFormatArg> values) {
    if (out == nullptr || outSize == 0) return 0;
    size_t length = 0;
    const size_t limit = outSize - 1;
    // Copies as much as fits and answers false when it had to cut. The last byte of out stays free
    // for the terminator.
    auto put = [&](const char* from, size_t count) {
        const size_t room = limit - length;
        const size_t taken = count < room ? count : room;
        std::memcpy(out + length, from, taken);
        length += taken;
        return taken == count;
    };
    const tFEFormatArg* next = values.begin();
    const char* c = text != nullptr ? text : "";
    while (*c != '\0' && length < limit) {
        if (*c != '%') {
            const char* run = c;
            while (*c != '\0' && *c != '%') ++c;
            if (!put(run, static_cast<size_t>(c - run))) break;
            continue;
        }
        const tConversion conversion = ParseConversion(c);
        // Only the "%" is copied on a mismatch; what follows is scanned again as ordinary text. So
        // "%%d" with the integer 5 becomes "%5": the first "%" is copied, then "%d" takes the
        // value.
        if (!conversion.mValid || next == values.end() || next->mKind != conversion.mKind) {
            put(c, 1);
            ++c;
            continue;
        }
        // A float of 1e300 with a precision of 64 is 365 characters; long texts are cut by the output.
        char value[512];
        const int written = WriteValue(value, sizeof(value), conversion, *next);
        ++next;
        c += conversion.mLength;
        if (written > 0) {
            const size_t count = static_cast<size_t>(written) < sizeof(value) ? written : sizeof(value) - 1;
            // snprintf answers the length it needed, not what it stored, so 512 or more means a
            // cut. Only a text gets there: the longest double takes 375 characters with sign,
            // point and 64 decimals.
            if (conversion.mKind == tFEFormatArg::eKind::TEXT && static_cast<size_t>(written) >= sizeof(value)) {
                // A text longer than the scratch: copied straight, padded as the width asks.
                const char* textValue = values.begin()[next - values.begin() - 1].mText;
                const size_t textLength = std::strlen(textValue);
                const size_t pad = conversion.mWidth > 0 && static_cast<size_t>(conversion.mWidth) > textLength
                                       ? conversion.mWidth - textLength
                                       : 0;
                for (size_t i = 0; i < pad && !conversion.mLeft; ++i) put(" ", 1);
                put(textValue, textLength);
                for (size_t i = 0; i < pad && conversion.mLeft; ++i) put(" ", 1);
            } else {
                put(value, count);
            }
        }
    }
    out[length] = '\0';
    return length;
}

// Moves on by one character after an invalid "%", as FormatText does, so "%%d" counts as holding
// "%d". When both kinds are the same the answer is 1.
int32_t FindFirstConversion(const char* text, tFEFormatArg::eKind first, tFEFormatArg::eKind second) {
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (*c != '%') continue;
        const tConversion conversion = ParseConversion(c);
        if (!conversion.mValid) continue;
        if (conversion.mKind == first) return 1;
        if (conversion.mKind == second) return 2;
    }
    return 0;
}
