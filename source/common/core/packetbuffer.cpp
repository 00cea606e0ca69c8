// The packet buffer. Every binary access is kept inside the caller's array: one that would leave it
// is refused and marked, so a packet that lies about its length can never be read past its end.
#include "source/common/core/packetbuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

cPacketBuffer::cPacketBuffer(void* data, int32_t capacity, int32_t mode)
    : mData(static_cast<uint8_t*>(data)), mCapacity(capacity < 0 ? 0 : capacity), mMode(mode) {}

int32_t cPacketBuffer::Place(int32_t position, int32_t size) {
    int64_t place = position == -1 ? mPosition : position;
    if (!mData || place < 0 || size < 0 || place + size > mCapacity) {
        mOverrun = true;
        return -1;
    }
    return static_cast<int32_t>(place);
}

void cPacketBuffer::Advance(int32_t position, int32_t size) {
    if (position == -1) mPosition += size;
}

void cPacketBuffer::AppendText(const char* format, ...) {
    if (!mData || mPosition >= mCapacity) return;
    va_list args;
    va_start(args, format);
    int32_t room = mCapacity - mPosition;
    int written = std::vsnprintf(reinterpret_cast<char*>(mData) + mPosition, static_cast<size_t>(room), format, args);
    va_end(args);
    if (written < 0) return;
    // A cut field leaves the buffer full, so the text dump can report that it overflowed.
    mPosition = written >= room ? mCapacity : mPosition + written;
}

void cPacketBuffer::PutBigEndian(int32_t place, uint64_t value, int32_t size) {
    for (int32_t i = 0; i < size; ++i) mData[place + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

uint64_t cPacketBuffer::GetBigEndian(int32_t place, int32_t size) const {
    uint64_t value = 0;
    for (int32_t i = 0; i < size; ++i) value = (value << 8) | mData[place + i];
    return value;
}

namespace {
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
}  // namespace

uint16_t FloatToHalf(float value) {
    uint32_t bits = FloatBits(value);
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    if (exponent < -15) exponent = -15;
    if (exponent > 15) exponent = 15;
    return static_cast<uint16_t>(((bits >> 31) << 15) | (static_cast<uint32_t>(exponent + 15) << 10) |
                                 ((bits >> 13) & 0x3FF));
}

float HalfToFloat(uint16_t half) {
    if (half == 0) return 0.0f;
    // The low mantissa bits repeat bits 0 to 12 of the half, exponent bits included; peers decode
    // the same way, so the values agree on every machine.
    uint32_t bits = (static_cast<uint32_t>(half >> 15) << 31) | ((((half >> 10) & 0x1Fu) + 112u) << 23) |
                    (static_cast<uint32_t>(half & 0x3FF) << 13) | (half & 0x1FFFu);
    return BitsFloat(bits);
}

uint32_t FloatToPacked21(float value) {
    uint32_t bits = FloatBits(value);
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    if (exponent < -15) exponent = -15;
    if (exponent > 15) exponent = 15;
    return ((bits >> 31) << 20) | (static_cast<uint32_t>(exponent + 15) << 15) | ((bits >> 8) & 0x7FFF);
}

float Packed21ToFloat(uint32_t packed) {
    packed &= 0x1FFFFF;
    if (packed == 0) return 0.0f;
    uint32_t bits = ((packed >> 20) << 31) | ((((packed >> 15) & 0x1Fu) + 112u) << 23) | ((packed & 0x7FFF) << 8) |
                    (packed & 0xFFu);
    return BitsFloat(bits);
}

uint64_t PackVector(float x, float y, float z) {
    uint64_t packedX = FloatToPacked21(x), packedY = FloatToPacked21(y), packedZ = FloatToPacked21(z);
    return packedX | (packedY << 21) | (packedZ << 42);
}

void UnpackVector(uint64_t packed, float& x, float& y, float& z) {
    x = Packed21ToFloat(static_cast<uint32_t>(packed & 0x1FFFFF));
    y = Packed21ToFloat(static_cast<uint32_t>((packed >> 21) & 0x1FFFFF));
    z = Packed21ToFloat(static_cast<uint32_t>((packed >> 42) & 0x1FFFFF));
}

// Several binary fields of one size, one after another from the position (or the cursor); nothing
// is written when they do not all fit.
int32_t cPacketBuffer::PutFields(const uint64_t* values, int32_t count, int32_t size, int32_t position) {
    int32_t place = Place(position, count * size);
    if (place < 0) return 0;
    for (int32_t i = 0; i < count; ++i) PutBigEndian(place + i * size, values[i], size);
    Advance(position, count * size);
    return count * size;
}

void cPacketBuffer::TakeFields(uint64_t* values, int32_t count, int32_t size, int32_t position) {
    for (int32_t i = 0; i < count; ++i) values[i] = 0;
    int32_t place = Place(position, count * size);
    if (place < 0) return;
    for (int32_t i = 0; i < count; ++i) values[i] = GetBigEndian(place + i * size, size);
    Advance(position, count * size);
}

// One binary field of size bytes, big-endian at the position (or the cursor); 0 when it does not fit.
int32_t cPacketBuffer::PutField(uint64_t value, int32_t size, int32_t position) {
    int32_t place = Place(position, size);
    if (place < 0) return 0;
    PutBigEndian(place, value, size);
    Advance(position, size);
    return size;
}

int32_t cPacketBuffer::WriteSmall(const char* name, int32_t value, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, value);
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    return PutField(static_cast<uint32_t>(value) & 0xFF, 1, position);
}

int32_t cPacketBuffer::WriteUShort(const char* name, uint32_t value, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, static_cast<int32_t>(value));
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    return PutField(value & 0xFFFF, 2, position);
}

int32_t cPacketBuffer::WriteUInt(const char* name, uint32_t value, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, static_cast<int32_t>(value));
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    return PutField(value, 4, position);
}

int32_t cPacketBuffer::WriteShort(const char* name, int32_t value, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, value);
        return 0;
    }
    return WriteUShort(name, static_cast<uint32_t>(value), position);
}

int32_t cPacketBuffer::WriteByte(const char* name, int32_t value, int32_t position) {
    return WriteSmall(name, value, position);
}

int32_t cPacketBuffer::WriteSignedByte(const char* name, int32_t value, int32_t position) {
    return WriteSmall(name, value, position);
}

int32_t cPacketBuffer::WriteUInt64(const char* name, uint64_t value, int32_t position) {
    return WriteUInt64(name, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), position);
}

int32_t cPacketBuffer::WriteUInt64(const char* name, uint32_t lowWord, uint32_t highWord, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, static_cast<int32_t>(lowWord));
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    return PutField((static_cast<uint64_t>(highWord) << 32) | lowWord, 8, position);
}

namespace {
uint64_t FullFloatField(float value) { return FloatBits(value); }
uint64_t HalfFloatField(float value) { return FloatToHalf(value); }
float FullFloatValue(uint64_t field) { return BitsFloat(static_cast<uint32_t>(field)); }
float HalfFloatValue(uint64_t field) { return HalfToFloat(static_cast<uint16_t>(field)); }
}  // namespace

// Floats of one form, printed as one field "name=x,y,z " or written one after another; the text
// form needs no encoding.
int32_t cPacketBuffer::WriteFloats(const char* name, const float* values, int32_t count, int32_t size,
                                   uint64_t (*encode)(float), int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=", name);
        for (int32_t i = 0; i < count; ++i)
            AppendText(i + 1 < count ? "%3.2f," : "%3.2f ", static_cast<double>(values[i]));
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    uint64_t fields[4];
    for (int32_t i = 0; i < count; ++i) fields[i] = encode(values[i]);
    return PutFields(fields, count, size, position);
}

void cPacketBuffer::ReadFloats(float* const* outputs, int32_t count, int32_t size, float (*decode)(uint64_t),
                               int32_t position) {
    uint64_t fields[4];
    TakeFields(fields, count, size, position);
    for (int32_t i = 0; i < count; ++i) *outputs[i] = decode(fields[i]);
}

int32_t cPacketBuffer::WriteFloat(const char* name, float value, int32_t position) {
    return WriteFloats(name, &value, 1, 4, FullFloatField, position);
}

int32_t cPacketBuffer::WriteVector3(const char* name, float x, float y, float z, int32_t position) {
    const float values[3] = {x, y, z};
    return WriteFloats(name, values, 3, 4, FullFloatField, position);
}

int32_t cPacketBuffer::BitStreamWriteHalfFloat(const char* name, float value, int32_t position) {
    return WriteFloats(name, &value, 1, 2, HalfFloatField, position);
}

int32_t cPacketBuffer::WriteHalfVector3(const char* name, float x, float y, float z, int32_t position) {
    const float values[3] = {x, y, z};
    return WriteFloats(name, values, 3, 2, HalfFloatField, position);
}

int32_t cPacketBuffer::WriteQuaternion(const char* name, float x, float y, float z, float w, int32_t position) {
    const float values[4] = {x, y, z, w};
    return WriteFloats(name, values, 4, 2, HalfFloatField, position);
}

int32_t cPacketBuffer::BitStreamWritePackedVector(const char* name, float x, float y, float z, int32_t position) {
    if (mMode == MODE_TEXT) {
        const float values[3] = {x, y, z};
        return WriteFloats(name, values, 3, 0, nullptr, position);
    }
    if (mMode != MODE_BINARY) return 0;
    return PutField(PackVector(x, y, z), 8, position);
}

int32_t cPacketBuffer::WriteBits(const char* name, const bool* values, int32_t count, int32_t position) {
    uint8_t byte = 0;
    for (int32_t i = 0; i < count && i < 8; ++i) {
        if (values && values[i]) byte = static_cast<uint8_t>(byte | (1u << i));
    }
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, byte);
        return 0;
    }
    return WriteSmall(name, byte, position);
}

int32_t cPacketBuffer::WriteChar(const char* name, int32_t value, int32_t position) {
    uint8_t byte = static_cast<uint8_t>(value);
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d(%c) ", name, byte, byte ? 'T' : 'F');
        return 0;
    }
    return WriteSmall(name, byte, position);
}

int32_t cPacketBuffer::WriteString(const char* name, const char* text, int32_t capacity, bool wide, int32_t position) {
    if (!text) text = "";
    // A field's text is read only within its capacity: a name that fills its buffer to the end has no
    // terminator inside it.
    const size_t bound = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    if (mMode == MODE_TEXT) {
        AppendText("%s=%.*s ", name, static_cast<int>(strnlen(text, bound)), text);
        return 0;
    }
    if (mMode != MODE_BINARY || capacity <= 0) return 0;
    int32_t length = static_cast<int32_t>(strnlen(text, bound));
    int32_t maxCharacters = wide ? capacity / 2 - 1 : capacity - 1;
    if (maxCharacters < 0) maxCharacters = 0;
    if (length > maxCharacters) length = maxCharacters;
    int32_t unit = wide ? 2 : 1;
    int32_t size = (length + 1) * unit;
    int32_t place = Place(position, size);
    if (place < 0) return 0;
    for (int32_t i = 0; i < length; ++i) {
        // Wide units carry the character sign-extended from 8 bits.
        int32_t character = static_cast<int8_t>(text[i]);
        PutBigEndian(place + i * unit, static_cast<uint32_t>(character) & (wide ? 0xFFFFu : 0xFFu), unit);
    }
    PutBigEndian(place + length * unit, 0, unit);
    Advance(position, size);
    return size;
}

int32_t cPacketBuffer::WriteText(const char* name, const char* text, int32_t position) {
    if (!text) text = "";
    return WriteString(name, text, static_cast<int32_t>(std::strlen(text)) + 1, false, position);
}

int32_t cPacketBuffer::WriteBytes(const char* name, const uint8_t* bytes, int32_t count, int32_t position) {
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d bytes ", name, count);
        return 0;
    }
    if (mMode != MODE_BINARY) return 0;
    int32_t place = Place(position, count);
    if (place < 0) return 0;
    if (count > 0 && bytes) std::memcpy(mData + place, bytes, static_cast<size_t>(count));
    if (count > 0 && !bytes) std::memset(mData + place, 0, static_cast<size_t>(count));
    Advance(position, count);
    return count;
}

int32_t cPacketBuffer::WriteIntRef(const char* name, const int32_t* value, int32_t position) {
    return WriteInt(name, value ? *value : 0, position);
}

int32_t cPacketBuffer::WriteUInt64Ref(const char* name, const uint64_t* value, int32_t position) {
    return WriteUInt64(name, value ? *value : 0, position);
}

int32_t cPacketBuffer::WriteByteRef(const char* name, const uint8_t* value, int32_t position) {
    return WriteSignedByte(name, value ? *value : 0, position);
}

// One binary field of size bytes read big-endian at the position (or the cursor); 0 past the end.
uint64_t cPacketBuffer::TakeField(int32_t size, int32_t position) {
    int32_t place = Place(position, size);
    if (place < 0) return 0;
    Advance(position, size);
    return GetBigEndian(place, size);
}

uint8_t cPacketBuffer::ReadByte(int32_t position) { return static_cast<uint8_t>(TakeField(1, position)); }

uint16_t cPacketBuffer::ReadUShort(int32_t position) { return static_cast<uint16_t>(TakeField(2, position)); }

int32_t cPacketBuffer::ReadInt(int32_t position) {
    return static_cast<int32_t>(static_cast<uint32_t>(TakeField(4, position)));
}

int64_t cPacketBuffer::ReadInt64(int32_t position) { return static_cast<int64_t>(TakeField(8, position)); }

void cPacketBuffer::ReadIntField(float& field, int32_t position) { field = ReadFloat(position); }

float cPacketBuffer::ReadFloat(int32_t position) {
    float value = 0.0f;
    float* const outputs[1] = {&value};
    ReadFloats(outputs, 1, 4, FullFloatValue, position);
    return value;
}

void cPacketBuffer::ReadVector3(float& x, float& y, float& z, int32_t position) {
    float* const outputs[3] = {&x, &y, &z};
    ReadFloats(outputs, 3, 4, FullFloatValue, position);
}

float cPacketBuffer::BitStreamReadHalfFloat(int32_t position) {
    float value = 0.0f;
    float* const outputs[1] = {&value};
    ReadFloats(outputs, 1, 2, HalfFloatValue, position);
    return value;
}

void cPacketBuffer::ReadHalfVector3(float& x, float& y, float& z, int32_t position) {
    float* const outputs[3] = {&x, &y, &z};
    ReadFloats(outputs, 3, 2, HalfFloatValue, position);
}

void cPacketBuffer::ReadQuaternion(float& x, float& y, float& z, float& w, int32_t position) {
    float* const outputs[4] = {&x, &y, &z, &w};
    ReadFloats(outputs, 4, 2, HalfFloatValue, position);
}

void cPacketBuffer::BitStreamReadPackedVector(float& x, float& y, float& z, int32_t position) {
    UnpackVector(TakeField(8, position), x, y, z);
}

uint8_t cPacketBuffer::ReadBits(bool* outputs[], int32_t count, int32_t position) {
    uint8_t byte = ReadByte(position);
    for (int32_t i = 0; i < count && i < 8; ++i) {
        if (outputs && outputs[i]) *outputs[i] = ((byte >> i) & 1u) != 0;
    }
    return byte;
}

bool cPacketBuffer::ReadString(char* output, int32_t capacity, bool wide, int32_t position) {
    if (!output || capacity <= 0) return false;
    int32_t unit = wide ? 2 : 1;
    int64_t cursor = position == -1 ? mPosition : position;
    int32_t copied = 0;
    bool terminated = false;
    // The field ends at its terminator, or after capacity - 1 characters and the unit that follows
    // them, as the writer bounded it.
    for (;;) {
        if (!mData || cursor < 0 || cursor + unit > mCapacity) {
            mOverrun = true;
            cursor = mCapacity;
            break;
        }
        uint32_t value = static_cast<uint32_t>(GetBigEndian(static_cast<int32_t>(cursor), unit));
        cursor += unit;
        if (value == 0) {
            terminated = true;
            break;
        }
        if (copied >= capacity - 1) break;
        output[copied++] = static_cast<char>(value & 0xFF);
    }
    output[copied] = '\0';
    if (position == -1) mPosition = static_cast<int32_t>(cursor);
    return terminated;
}

bool cPacketBuffer::ReadText(char* output, int32_t outputCapacity, int32_t position) {
    int64_t cursor = position == -1 ? mPosition : position;
    int32_t copied = 0;
    bool terminated = false;
    while (mData && cursor >= 0 && cursor < mCapacity) {
        uint8_t value = mData[cursor++];
        if (value == 0) {
            terminated = true;
            break;
        }
        if (output && copied < outputCapacity - 1) output[copied++] = static_cast<char>(value);
    }
    if (output && outputCapacity > 0) output[copied] = '\0';
    if (!terminated) {
        mOverrun = true;
        cursor = mCapacity;
    }
    if (position == -1) mPosition = static_cast<int32_t>(cursor);
    return terminated;
}

void cPacketBuffer::ReadBytes(uint8_t* output, int32_t count, int32_t position) {
    int32_t place = Place(position, count);
    if (place < 0) {
        if (output && count > 0) std::memset(output, 0, static_cast<size_t>(count));
        return;
    }
    if (output && count > 0) std::memcpy(output, mData + place, static_cast<size_t>(count));
    Advance(position, count);
}
