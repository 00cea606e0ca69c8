// The little-endian appenders the render data writers share.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tools/renderdata/renderdata.h"

namespace renderdata {

// The bytes as the whole file of the path, its folders made as needed.
bool WriteBytes(const std::string& path, const tBytes& bytes);

inline void AppendU32(tBytes& bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendF32(tBytes& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendU32(bytes, bits);
}
// The value over the four bytes at that offset, which the bytes already hold.
inline void PutU32(tBytes& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
// A NUL-padded text field of that many bytes (the text cut to leave its terminator).
inline void AppendText(tBytes& bytes, const std::string& text, size_t field) {
    for (size_t i = 0; i < field; ++i)
        bytes.push_back(i + 1 < field && i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace renderdata
