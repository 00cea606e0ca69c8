// The name hashes. HashDataCrc runs from a 256-entry table; it gives exactly what the bitwise
// definition in ComputeCrcBits gives.
#include "library/systemlib/common/hash.h"

namespace {

// A byte as the hash sees it: signed 8-bit, widened to 32 bits.
inline uint32_t Widen(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))); }

// Case folding of A..Z only, so that the value never depends on a locale.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <bool FOLD>
uint32_t HashLoop(uint32_t hash, const char* text, int32_t length, uint32_t multiplier) {
    if (length <= 0) {
        for (; *text != '\0'; ++text) hash = hash * multiplier ^ Widen(FOLD ? FoldCase(*text) : *text);
    } else {
        for (const char* end = text + length; text != end && *text != '\0'; ++text)
            hash = hash * multiplier ^ Widen(FOLD ? FoldCase(*text) : *text);
    }
    return hash;
}

// The data bits enter least significant first while the register shifts left, so a byte is the
// bit-reversed byte of a plain most-significant-first CRC: one table lookup per byte.
struct tCrcTable {
    uint32_t mStep[256];     // eight register steps from (i << 24)
    uint8_t mReversed[256];  // the byte with its bit order reversed

    constexpr tCrcTable() : mStep(), mReversed() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ HASH_CRC_POLYNOMIAL : crc << 1;
            mStep[i] = crc;
            uint32_t reversed = 0;
            for (int bit = 0; bit < 8; ++bit) reversed |= ((i >> bit) & 1u) << (7 - bit);
            mReversed[i] = static_cast<uint8_t>(reversed);
        }
    }
};

constexpr tCrcTable CRC_TABLE;

}  // namespace

uint32_t HashString(const char* text, int32_t length, uint32_t multiplier) {
    return HashStringFrom(0, text, length, multiplier);
}

uint32_t HashStringFrom(uint32_t start, const char* text, int32_t length, uint32_t multiplier) {
    if (text == nullptr) return start;
    return HashLoop<false>(start, text, length, multiplier);
}

uint32_t HashStringNoCase(const char* text, int32_t length, uint32_t multiplier) {
    if (text == nullptr) return 0;
    return HashLoop<true>(0, text, length, multiplier);
}

uint32_t HashName(const char* text, int32_t length) {
    if (text == nullptr) return 0;
    return HashLoop<false>(0, text, length, 33);
}

uint32_t HashNameFrom(uint32_t start, const char* text, int32_t length) {
    if (text == nullptr) return 0;
    return HashLoop<false>(start, text, length, 33);
}

uint32_t HashNameNoCase(const char* text, int32_t length) {
    if (text == nullptr) return 0;
    return HashLoop<true>(0, text, length, 33);
}

uint32_t ComputeCrcBits(const void* data, size_t size, uint32_t crc, uint32_t polynomial) {
    if (data == nullptr) return crc;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            const uint32_t dataBit = (bytes[i] >> bit) & 1u;
            crc = ((crc >> 31) != dataBit) ? (crc << 1) ^ polynomial : crc << 1;
        }
    }
    return crc;
}

uint32_t HashDataCrc(const void* data, size_t size) {
    if (data == nullptr) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ CRC_TABLE.mStep[(crc >> 24) ^ CRC_TABLE.mReversed[bytes[i]]];
    return crc;
}

uint32_t HashTextCrc(const char* text) {
    if (text == nullptr) return 0;
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return HashDataCrc(text, length);
}
