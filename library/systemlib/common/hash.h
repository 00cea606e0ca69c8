// The name hashes: a multiplicative string hash and a bitwise CRC-style hash. Their values are
// stored in archives and definition files, so every function here is bit-exact and pure.
#pragma once

#include <cstddef>
#include <cstdint>

// String hashes: h = h * multiplier XOR c, each byte widened as a signed 8-bit value, modulo 2^32.
// A length of 0 (or below) means up to the terminator; otherwise hashing stops after that many
// characters or at a terminator, whichever comes first.
uint32_t HashString(const char* text, int32_t length, uint32_t multiplier);
uint32_t HashStringFrom(uint32_t start, const char* text, int32_t length, uint32_t multiplier);
uint32_t HashStringNoCase(const char* text, int32_t length, uint32_t multiplier);  // folds A..Z only

namespace hashloop {

// A byte as the hash sees it: signed 8-bit, widened to 32 bits.
constexpr uint32_t Widen(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))); }

// Case folding of A..Z only, so that the value never depends on a locale.
// Written as one unsigned range test with no branch: capitals are unpredictable in mixed-case text.
constexpr char FoldCase(char c) {
    const uint32_t byte = static_cast<uint8_t>(c);
    return static_cast<char>(byte + ((byte - 'A' < 26u) ? 32u : 0u));
}

template <bool FOLD>
constexpr uint32_t HashLoop(uint32_t hash, const char* text, int32_t length, uint32_t multiplier) {
    if (length <= 0) {
        for (; *text != '\0'; ++text) hash = hash * multiplier ^ Widen(FOLD ? FoldCase(*text) : *text);
    } else {
        for (const char* end = text + length; text != end && *text != '\0'; ++text)
            hash = hash * multiplier ^ Widen(FOLD ? FoldCase(*text) : *text);
    }
    return hash;
}

}  // namespace hashloop

// The multiplier-33 forms; a null text gives 0. HashName is constexpr so that type ids and fixed
// name hashes are worked out by the compiler.
constexpr uint32_t HashName(const char* text, int32_t length = 0) {
    return text == nullptr ? 0 : hashloop::HashLoop<false>(0, text, length, 33);
}
uint32_t HashNameFrom(uint32_t start, const char* text, int32_t length = 0);
uint32_t HashNameNoCase(const char* text, int32_t length = 0);

constexpr uint32_t HASH_CRC_POLYNOMIAL = 0xEDB88320u;

// For each byte in order and its bits from bit 0 to bit 7: when the top bit of crc differs from the
// data bit, crc = (crc << 1) ^ polynomial, otherwise crc <<= 1.
uint32_t ComputeCrcBits(const void* data, size_t size, uint32_t crc, uint32_t polynomial);
// ComputeCrcBits(data, size, 0, HASH_CRC_POLYNOMIAL), no final inversion.
uint32_t HashDataCrc(const void* data, size_t size);
// HashDataCrc over a terminated text without its terminator; a null text gives 0.
uint32_t HashTextCrc(const char* text);

// One word: the HashName of a text, 0 for none.
class cHashedName {
public:
    cHashedName() = default;
    cHashedName(const char* text, int32_t length = 0)
        : mHash((text == nullptr || length < 0) ? 0u : HashName(text, length)) {}

    void Set(const char* text, int32_t length = 0) {
        if (text != nullptr) mHash = HashName(text, length);
    }
    uint32_t GetHash() const { return mHash; }
    void SetHash(uint32_t hash) { mHash = hash; }
    bool operator==(const cHashedName& other) const { return mHash == other.mHash; }
    bool operator!=(const cHashedName& other) const { return mHash != other.mHash; }

private:
    uint32_t mHash = 0;
};
