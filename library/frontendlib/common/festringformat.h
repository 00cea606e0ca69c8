// The one formatter of texts that are data (string-table texts, layout patterns, peers' names): the
// values the call site supplies fill the conversions of the text in order, each only a conversion of its
// own type; every other "%" sequence is copied as text, so no text is ever handed to printf as a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// One value for a text's conversion: an integer fills "%d" or "%i", an unsigned one "%u", a float "%f"
// (with a precision, "%.2f"), a text "%s"; each with an optional width and zero flag ("%02d", "%5s").
struct tFEFormatArg {
    enum class eKind : uint8_t { INTEGER, UNSIGNED, FLOAT, TEXT };

    tFEFormatArg(int32_t value) : mKind(eKind::INTEGER), mInteger(value) {}
    tFEFormatArg(int64_t value) : mKind(eKind::INTEGER), mInteger(value) {}
    tFEFormatArg(uint32_t value) : mKind(eKind::UNSIGNED), mUnsigned(value) {}
    tFEFormatArg(uint64_t value) : mKind(eKind::UNSIGNED), mUnsigned(value) {}
    tFEFormatArg(float value) : mKind(eKind::FLOAT), mFloat(value) {}
    tFEFormatArg(double value) : mKind(eKind::FLOAT), mFloat(value) {}
    // A null text counts as "".
    tFEFormatArg(const char* value) : mKind(eKind::TEXT), mText(value != nullptr ? value : "") {}

    eKind mKind;
    union {
        int64_t mInteger;
        uint64_t mUnsigned;
        double mFloat;
        const char* mText;
    };
};

// The text with its conversions filled from the values, into out: at most outSize - 1 characters,
// always terminated (nothing for outSize 0); what does not fit is cut. A conversion takes the next unused
// value when that value is of its type and is copied as text otherwise (the value then waits for the
// next conversion of its type); a conversion left over when the values are used up is copied too.
// Widths and precisions above 64 are not conversions. Answers the length written.
size_t FormatText(char* out, size_t outSize, const char* text, std::initializer_list<tFEFormatArg> values);

// The kind of the first conversion of the text that takes a value of one of the two kinds: 1 for the
// first, 2 for the second, 0 when the text has none.
int32_t FindFirstConversion(const char* text, tFEFormatArg::eKind first, tFEFormatArg::eKind second);
