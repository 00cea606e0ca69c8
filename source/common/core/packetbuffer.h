// The one serialiser of broadcast events and network messages: named fields into caller-owned bytes,
// big-endian values in binary mode, "name=value " text in text mode. Reading is always binary.
#pragma once

#include <cstdint>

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
    int32_t WriteUInt64(const char* name, uint32_t lowWord, uint32_t highWord, int32_t position = -1);
    int32_t WriteFloat(const char* name, float value, int32_t position = -1);
    int32_t WriteVector3(const char* name, float x, float y, float z, int32_t position = -1);
    int32_t WriteBits(const char* name, const bool* values, int32_t count, int32_t position = -1);
    int32_t WriteChar(const char* name, int32_t value, int32_t position = -1);
    int32_t WriteString(const char* name, const char* text, int32_t capacity, bool wide = false, int32_t position = -1);
    int32_t WriteText(const char* name, const char* text, int32_t position = -1);

    uint8_t ReadByte(int32_t position = -1);
    int32_t ReadSignedByte(int32_t position = -1) { return static_cast<int8_t>(ReadByte(position)); }
    bool ReadBool(int32_t position = -1) { return ReadByte(position) != 0; }
    uint16_t ReadUShort(int32_t position = -1);
    int32_t ReadInt(int32_t position = -1);
    int64_t ReadInt64(int32_t position = -1);
    float ReadFloat(int32_t position = -1);
    void ReadVector3(float& x, float& y, float& z, int32_t position = -1);
    // Up to eight outputs; null ones are skipped but the byte is still consumed.
    uint8_t ReadBits(bool* outputs[], int32_t count, int32_t position = -1);
    void ReadString(char* output, int32_t capacity, bool wide = false, int32_t position = -1);
    void ReadText(char* output, int32_t outputCapacity, int32_t position = -1);

    int32_t GetPosition() const { return mPosition; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetSizeRemaining() const { return mCapacity - mPosition; }
    int32_t GetMode() const { return mMode; }
    const uint8_t* GetData() const { return mData; }
    // Set once any access would have gone past the capacity; such an access touches nothing. Bytes
    // from a peer are read over exactly the length received, so this marks a short or lying packet.
    bool HasOverrun() const { return mOverrun; }

private:
    // The place of a binary field of that size, or -1 (and the overrun mark) when it does not fit.
    int32_t Place(int32_t position, int32_t size);
    void Advance(int32_t position, int32_t size);
    void AppendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PutBigEndian(int32_t place, uint64_t value, int32_t size);
    int32_t PutField(uint64_t value, int32_t size, int32_t position);
    uint64_t TakeField(int32_t size, int32_t position);
    uint64_t GetBigEndian(int32_t place, int32_t size) const;

    uint8_t* mData;
    int32_t mCapacity;
    int32_t mPosition = 0;
    int32_t mMode;
    bool mOverrun = false;
};
