// Bounded save streams.
#include "source/common/storage/guardedstream.h"

#include <bit>

#include "library/systemlib/common/stringname.h"

// The room check subtracts instead of adding, so a huge size cannot wrap round and pass; mPosition
// never exceeds mSize, which keeps the subtraction itself in range. A refused field moves no bytes
// and leaves the position unchanged. A counting stream copies nothing and just advances.
bool cGuardedStream::Bytes(void* data, size_t size) {
    if (size > mSize - mPosition) return false;
    if (mKind == eKind::WRITE) std::memcpy(mArea + mPosition, data, size);
    if (mKind == eKind::READ) std::memcpy(data, mArea + mPosition, size);
    mPosition += size;
    return true;
}

namespace {

template <typename T>
bool WordValue(cGuardedStream& stream, T& value) {
    uint8_t bytes[sizeof(T)];
    // Shifts fix the byte order whatever the machine: 0x1234 as a uint16_t travels as 34 12. The
    // reading branch below reverses this.
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    if (!stream.Bytes(bytes, sizeof(bytes))) return false;
    if (stream.IsReading()) {
        uint64_t read = 0;
        for (size_t i = 0; i < sizeof(T); ++i) read |= uint64_t(bytes[i]) << (8 * i);
        value = T(read);
    }
    return true;
}

}  // namespace

bool cGuardedStream::Value(uint16_t& value) { return WordValue(*this, value); }
bool cGuardedStream::Value(uint32_t& value) { return WordValue(*this, value); }

bool cGuardedStream::Value(int32_t& value) {
    // Signed values travel as their two's complement bits, so -1 becomes four FF bytes.
    uint32_t word = uint32_t(value);
    if (!WordValue(*this, word)) return false;
    value = int32_t(word);
    return true;
}

bool cGuardedStream::Value(float& value) {
    uint32_t word = std::bit_cast<uint32_t>(value);
    if (!WordValue(*this, word)) return false;
    value = std::bit_cast<float>(word);
    return true;
}

bool cGuardedStream::Name(char (&text)[NAME_FIELD_SIZE]) {
    char field[NAME_FIELD_SIZE] = {};
    if (!IsReading()) SafeStrCopy(field, text, sizeof(field));
    if (!Bytes(field, sizeof(field))) return false;
    if (IsReading()) {
        // The area may hold 64 non-zero bytes, so the terminator is forced before the text is
        // handed out.
        field[NAME_FIELD_SIZE - 1] = '\0';
        std::memcpy(text, field, sizeof(field));
    }
    return true;
}

bool cGuardedStream::Name(cStringName& name) {
    char field[NAME_FIELD_SIZE] = {};
    SafeStrCopy(field, name.GetText(), sizeof(field));
    if (!Name(field)) return false;
    if (IsReading()) name.Set(field);
    return true;
}
