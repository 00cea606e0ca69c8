// Byte streams for the program's own binary data: a writer that appends values to a fixed buffer in
// a chosen byte order (optionally naturally aligned), and a reader that takes them back out of a
// byte queue the same way. Both refuse to run past their data and keep a sticky error instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/templates/queue.h"

constexpr int32_t BYTE_ORDER_LITTLE_ENDIAN = 0;
constexpr int32_t BYTE_ORDER_BIG_ENDIAN = 1;

// Program-wide settings, set before any stream is used: aligned mode, the byte order of new writers
// and the matrix layout (1: matrices are written column by column).
extern bool gByteStreamAlignedMode;
extern int32_t gByteStreamDefaultByteOrder;
extern int32_t gByteStreamMatrixLayout;

// For each stream byte in turn, which byte of the value (little-endian in memory) is taken.
const uint8_t* GetByteOrderTable(int32_t size, int32_t byteOrder);

// Reverses the four bytes of a word in place.
void ByteSwap32(uint32_t& word);

// Packs an IEEE float's bits into a narrower float: the sign to the top bit, the exponent re-biased
// and clamped into the target range, the mantissa cut to the target width.
uint32_t PackFloatBits(uint32_t valueBits, int32_t targetExponentBits, int32_t targetMantissaBits,
                       int32_t sourceExponentBits, int32_t sourceMantissaBits);

class cByteStreamWriter {
public:
    cByteStreamWriter() = default;
    ~cByteStreamWriter();
    cByteStreamWriter(const cByteStreamWriter&) = delete;
    cByteStreamWriter& operator=(const cByteStreamWriter&) = delete;

    // A buffer of elementSize * elementCount bytes (MAP_MISC, heap 0, mode 16); the default byte order.
    bool Create(int32_t elementSize, int32_t elementCount);
    // The same over the caller's storage of capacity bytes, which outlives the writer and is never
    // freed by it: for short-lived streams written every frame, which need no heap block.
    bool CreateOver(uint8_t* storage, int32_t capacity);

    // In aligned mode first pads with zeros to a multiple of size counted from the start.
    void WriteValue(const void* source, int32_t size, const uint8_t* orderTable);
    void WriteU16(uint16_t value);
    void WriteS16(int16_t value);
    void WriteU32(uint32_t value);
    void WriteS32(int32_t value);
    void WriteFloat(float value);
    void WriteU64(uint64_t value);
    void WriteNormalisedS16(float value);             // x 32767, clamped to -32767..32767
    void WriteNormalisedU16(float value);             // x 65535, clamped to 0..65535
    // Half-precision float and 24-bit value: the value's own low bytes in the stream's byte order
    // (most significant first when big-endian).
    void WriteHalf(float value);
    void WriteU24(uint32_t value);

    // Plain appends, never aligned.
    void WriteBytes(const void* source, int32_t size);
    void WriteU8(uint8_t value);
    void WriteNormalisedS8(float value);  // x 127, clamped to -127..127
    void WriteNormalisedU8(float value);  // x 255, clamped to 0..255

    void WriteVector3(const float* values);
    void WriteMatrix44(const float* rowMajor);  // transposed when gByteStreamMatrixLayout is 1

    // size - 1 bytes (the text while it lasts and count allows, then zeros) and a terminator.
    void WriteString(const char* text, int32_t count, int32_t size);
    void WriteString(const char* text, int32_t count) { WriteString(text, count, count); }

    void PadTo(int32_t alignment);
    void PadTo(int32_t remainder, int32_t alignment);

    int32_t Position() const { return mLength; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetByteOrder() const { return mByteOrder; }
    void SetByteOrder(int32_t byteOrder) { mByteOrder = byteOrder; }
    // Set once a value did not fit; the value was dropped.
    bool HasError() const { return mError; }

    // The finished bytes: the buffer, or the second buffer once an owner has handed one over.
    const uint8_t* GetData() const { return mUseSecondBuffer ? mSecondBuffer : mBuffer; }
    int32_t GetDataSize() const { return mUseSecondBuffer ? mSecondBufferSize : mLength; }

private:
    bool Reserve(int64_t size);
    void Append(const uint8_t* bytes, int32_t size);
    void AppendZeros(int32_t count);
    int32_t AlignmentPadding(int32_t size) const;

    int32_t mElementSize = 0;
    int32_t mCapacity = 0;
    uint8_t* mBuffer = nullptr;
    bool mOwnsBuffer = true;
    int32_t mLength = 0;
    int32_t mByteOrder = BYTE_ORDER_LITTLE_ENDIAN;
    bool mUseSecondBuffer = false;
    bool mError = false;
    int32_t mSecondBufferSize = 0;
    uint8_t* mSecondBuffer = nullptr;
};

class cByteStreamReader {
public:
    cByteStreamReader() = default;
    cByteStreamReader(const cByteStreamReader&) = delete;
    cByteStreamReader& operator=(const cByteStreamReader&) = delete;

    // Copies elementCount * elementSize bytes into the reader's queue. firstWord is kept for the owner.
    bool Create(const void* data, int32_t elementCount, int32_t firstWord, int32_t byteOrder, int32_t elementSize = 1);

    // In aligned mode first drops bytes until the unread count is a multiple of size. Past the end
    // of the data the destination is zeroed and the sticky error set.
    void ReadValue(void* destination, int32_t size, const uint8_t* orderTable);
    uint8_t ReadU8();
    float ReadNormalisedS8();  // signed byte / 127
    float ReadNormalisedU8();  // unsigned byte / 255
    int16_t ReadS16();
    uint16_t ReadU16();
    float ReadNormalisedS16();  // / 32767
    float ReadNormalisedU16();  // / 65535
    uint32_t ReadU32();
    int32_t ReadS32();
    float ReadFloat();
    uint64_t ReadOffset(uint64_t base);  // base + the 32-bit value
    void ReadMatrix44(float* values);

    // Stream order, no alignment.
    void ReadBytes(void* destination, int32_t size);
    // count bytes into the buffer, then size - count more dropped.
    void ReadString(char* buffer, int32_t count, int32_t size);
    void Skip(int32_t size);

    int32_t GetUnread() const { return mBytes.Used(); }
    int32_t GetFirstWord() const { return mFirstWord; }
    int32_t GetByteOrder() const { return mByteOrder; }
    bool HasError() const { return mError; }

private:
    bool Take(int32_t size);
    void AlignForRead(int32_t size);

    int32_t mFirstWord = 0;
    int32_t mOwnerWords[3] = {};
    int32_t mByteOrder = BYTE_ORDER_LITTLE_ENDIAN;
    bool mOwnsData = false;
    bool mError = false;
    cQueue<uint8_t> mBytes;
};
