// The one serialiser of broadcast events and network messages: named fields into caller-owned bytes,
// big-endian values in binary mode, "name=value " text in text mode. Reading is always binary.
#pragma once

#include <cstdint>

// The two small float forms of the event fields. Neither is the IEEE half: there are no infinities,
// NaNs or denormals, the exponent clamps instead of overflowing and the mantissa is cut, not rounded.
// Half: sign in bit 15, exponent (bias 15) in bits 10 to 14, mantissa in bits 0 to 9.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);
// The 21-bit form inside a packed position: sign in bit 20, exponent in bits 15 to 19, mantissa 0 to 14.
uint32_t FloatToPacked21(float value);
float Packed21ToFloat(uint32_t packed);
// Three 21-bit floats in one 64-bit value: x in bits 0 to 20, y in 21 to 41, z in 42 to 62.
uint64_t PackVector(float x, float y, float z);
void UnpackVector(uint64_t packed, float& x, float& y, float& z);

class cPacketBuffer {
public:
    static constexpr int32_t MODE_BINARY = 0;
    static constexpr int32_t MODE_TEXT = 1;

    cPacketBuffer(void* data, int32_t capacity, int32_t mode);

    // Writers return the bytes the field took in binary mode. A position of -1 means the current
    // position, which then advances; any other value is an absolute offset and leaves it alone.
    int32_t WriteSmall(const char* name, int32_t value, int32_t position = -1);
    int32_t WriteUShort(const char* name, uint32_t value, int32_t position = -1);
    int32_t WriteUInt(const char* name, uint32_t value, int32_t position = -1);
    int32_t WriteInt(const char* name, int32_t value, int32_t position = -1) {
        return WriteUInt(name, static_cast<uint32_t>(value), position);
    }
    int32_t WriteShort(const char* name, int32_t value, int32_t position = -1);
    // One byte: the low 8 bits of the value.
    int32_t WriteByte(const char* name, int32_t value, int32_t position = -1);
    int32_t WriteSignedByte(const char* name, int32_t value, int32_t position = -1);
    // One byte, the flag's low 8 bits as given; "name=1(T) " in text mode.
    int32_t WriteBool(const char* name, int32_t value, int32_t position = -1) { return WriteChar(name, value, position); }
    // Eight bytes; the text form shows the low 32 bits.
    int32_t WriteUInt64(const char* name, uint64_t value, int32_t position = -1);
    int32_t WriteUInt64(const char* name, uint32_t lowWord, uint32_t highWord, int32_t position = -1);
    // Two plain ints could mean a value and a position or the two words: the caller says which.
    int32_t WriteUInt64(const char* name, int lowWord, int highWord) = delete;
    int32_t WriteFloat(const char* name, float value, int32_t position = -1);
    int32_t WriteVector3(const char* name, float x, float y, float z, int32_t position = -1);
    int32_t BitStreamWriteHalfFloat(const char* name, float value, int32_t position = -1);
    int32_t WriteHalfVector3(const char* name, float x, float y, float z, int32_t position = -1);
    int32_t WriteQuaternion(const char* name, float x, float y, float z, float w, int32_t position = -1);
    int32_t BitStreamWritePackedVector(const char* name, float x, float y, float z, int32_t position = -1);
    int32_t WriteBits(const char* name, const bool* values, int32_t count, int32_t position = -1);
    int32_t WriteChar(const char* name, int32_t value, int32_t position = -1);
    int32_t WriteString(const char* name, const char* text, int32_t capacity, bool wide = false, int32_t position = -1);
    int32_t WriteText(const char* name, const char* text, int32_t position = -1);
    int32_t WriteBytes(const char* name, const uint8_t* bytes, int32_t count, int32_t position = -1);
    // The value a pointer refers to; a null pointer writes 0, so the field keeps its size.
    int32_t WriteIntRef(const char* name, const int32_t* value, int32_t position = -1);
    int32_t WriteUInt64Ref(const char* name, const uint64_t* value, int32_t position = -1);
    int32_t WriteByteRef(const char* name, const uint8_t* value, int32_t position = -1);

    uint8_t ReadByte(int32_t position = -1);
    int32_t ReadSignedByte(int32_t position = -1) { return static_cast<int8_t>(ReadByte(position)); }
    bool ReadBool(int32_t position = -1) { return ReadByte(position) != 0; }
    uint16_t ReadUShort(int32_t position = -1);
    int32_t ReadInt(int32_t position = -1);
    // Four bytes into a 32-bit field; a float field takes them bit for bit.
    void ReadIntField(int32_t& field, int32_t position = -1) { field = ReadInt(position); }
    void ReadIntField(uint32_t& field, int32_t position = -1) { field = static_cast<uint32_t>(ReadInt(position)); }
    void ReadIntField(float& field, int32_t position = -1);
    int64_t ReadInt64(int32_t position = -1);
    float ReadFloat(int32_t position = -1);
    void ReadVector3(float& x, float& y, float& z, int32_t position = -1);
    float BitStreamReadHalfFloat(int32_t position = -1);
    void ReadHalfVector3(float& x, float& y, float& z, int32_t position = -1);
    void ReadQuaternion(float& x, float& y, float& z, float& w, int32_t position = -1);
    void BitStreamReadPackedVector(float& x, float& y, float& z, int32_t position = -1);
    // Up to eight outputs; null ones are skipped but the byte is still consumed.
    uint8_t ReadBits(bool* outputs[], int32_t count, int32_t position = -1);
    // Copies up to capacity - 1 characters and consumes them and the unit after them, as the writer
    // bounded the field. False when that unit was not a terminator or the bytes ended first: the
    // field was longer than its bound.
    bool ReadString(char* output, int32_t capacity, bool wide = false, int32_t position = -1);
    // An unbounded string: consumed up to its terminator, copied as far as the output holds. False
    // (and the overrun mark) when the bytes end before a terminator.
    bool ReadText(char* output, int32_t outputCapacity, int32_t position = -1);
    void ReadBytes(uint8_t* output, int32_t count, int32_t position = -1);

    int32_t GetPosition() const { return mPosition; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetSizeRemaining() const { return mCapacity - mPosition; }
    int32_t GetMode() const { return mMode; }
    const uint8_t* GetData() const { return mData; }
    // Set once any access would have gone past the capacity; such an access touches nothing. Bytes
    // from a peer are read over exactly the length received, so this marks a short or lying packet.
    bool HasOverrun() const { return mOverrun; }
    // A reader that found a value no writer produces (a count above its table, an unterminated
    // bounded string) refuses the bytes; the dispatch drops them as it drops an overrun.
    void Refuse() { mRefused = true; }
    bool IsRefused() const { return mRefused; }
    bool IsMalformed() const { return mOverrun || mRefused; }

private:
    // The place of a binary field of that size, or -1 (and the overrun mark) when it does not fit.
    int32_t Place(int32_t position, int32_t size);
    void Advance(int32_t position, int32_t size);
    void AppendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PutBigEndian(int32_t place, uint64_t value, int32_t size);
    int32_t PutField(uint64_t value, int32_t size, int32_t position);
    int32_t PutFields(const uint64_t* values, int32_t count, int32_t size, int32_t position);
    void TakeFields(uint64_t* values, int32_t count, int32_t size, int32_t position);
    int32_t WriteFloats(const char* name, const float* values, int32_t count, int32_t size, uint64_t (*encode)(float),
                        int32_t position);
    void ReadFloats(float* const* outputs, int32_t count, int32_t size, float (*decode)(uint64_t), int32_t position);
    uint64_t TakeField(int32_t size, int32_t position);
    uint64_t GetBigEndian(int32_t place, int32_t size) const;

    uint8_t* mData;
    int32_t mCapacity;
    int32_t mPosition = 0;
    int32_t mMode;
    bool mOverrun = false;
    bool mRefused = false;
};
