// The name hashes. HashDataCrc runs from sliced tables; it gives exactly what the bitwise definition
// in ComputeCrcBits gives.
#include "library/systemlib/common/hash.h"

namespace {

using hashloop::HashLoop;

// The register shifts left while the data bits enter least significant first. Mirrored, that is the
// common right-shifting CRC with the mirrored polynomial 0x04C11DB7 fed whole bytes, which runs eight
// bytes a step from sliced tables; the result is mirrored back at the end.
constexpr uint32_t MirrorBits(uint32_t value) {
    value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
    value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
    value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
    value = ((value >> 8) & 0x00FF00FFu) | ((value & 0x00FF00FFu) << 8);
    return (value >> 16) | (value << 16);
}

constexpr uint32_t MIRRORED_POLYNOMIAL = MirrorBits(HASH_CRC_POLYNOMIAL);

struct tCrcTable {
    uint32_t mSlice[8][256];  // mSlice[k][b]: byte b followed by k zero bytes

    constexpr tCrcTable() : mSlice() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ MIRRORED_POLYNOMIAL : crc >> 1;
            mSlice[0][i] = crc;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                mSlice[k][i] = (mSlice[k - 1][i] >> 8) ^ mSlice[0][mSlice[k - 1][i] & 0xFFu];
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
    const auto& slice = CRC_TABLE.mSlice;
    uint32_t crc = 0;  // mirrored register
    for (; size >= 8; size -= 8, bytes += 8) {
        const uint32_t low =
            crc ^ (uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
        crc = slice[7][low & 0xFFu] ^ slice[6][(low >> 8) & 0xFFu] ^ slice[5][(low >> 16) & 0xFFu] ^
              slice[4][low >> 24] ^ slice[3][bytes[4]] ^ slice[2][bytes[5]] ^ slice[1][bytes[6]] ^ slice[0][bytes[7]];
    }
    for (; size > 0; --size, ++bytes) crc = (crc >> 8) ^ slice[0][(crc ^ *bytes) & 0xFFu];
    return MirrorBits(crc);
}

uint32_t HashTextCrc(const char* text) {
    if (text == nullptr) return 0;
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return HashDataCrc(text, length);
}
