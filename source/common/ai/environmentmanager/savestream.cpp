// The save stream over memory and the little-endian values props serialise through it.
#include "source/common/ai/environmentmanager/savestream.h"

#include <bit>

// Moves values between props and a bounded memory area in strict order. A block is refused unless
// the caller's cursor equals the stream position, and the cursor advances only after the bytes
// have gone through, so a refused block leaves it where it was. The typed helpers below all end in
// this call.
bool cSaveStream::SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) {
    if (cursor != mStream.GetPosition()) return false;
    if (size == 0) return true;
    if (data == nullptr || !mStream.Bytes(data, size)) return false;
    cursor += size;
    return true;
}

namespace {

template <typename T>
bool SerializeWord(cSerializeStream& stream, uint32_t& cursor, T& value) {
    uint8_t bytes[sizeof(T)];
    // Shifting by value fixes the byte order whatever the host: 0x1234 is stored as 34, 12. A
    // reading stream replaces these bytes in the call below.
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    if (!stream.SerializeBlock(cursor, bytes, sizeof(T), 0)) return false;
    uint64_t read = 0;
    for (size_t i = 0; i < sizeof(T); ++i) read |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    value = static_cast<T>(read);
    return true;
}

}  // namespace

bool SerializeU8(cSerializeStream& stream, uint32_t& cursor, uint8_t& value) {
    return stream.SerializeBlock(cursor, &value, 1, 0);
}
bool SerializeU16(cSerializeStream& stream, uint32_t& cursor, uint16_t& value) {
    return SerializeWord(stream, cursor, value);
}
bool SerializeU32(cSerializeStream& stream, uint32_t& cursor, uint32_t& value) {
    return SerializeWord(stream, cursor, value);
}
bool SerializeF32(cSerializeStream& stream, uint32_t& cursor, float& value) {
    // The float travels as its bit pattern, so it comes back exactly: 1.0f is the word 0x3F800000.
    uint32_t word = std::bit_cast<uint32_t>(value);
    if (!SerializeWord(stream, cursor, word)) return false;
    value = std::bit_cast<float>(word);
    return true;
}
