// The byte stream writer and reader.
#include "library/systemlib/common/bytestream.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

// Turns typed values into bytes in a chosen order and back. A multi-byte value becomes
// little-endian bytes, passes through an order table and lands in a fixed buffer; the reader
// undoes this with the same tables from a queue holding its own copy of the input. Create or
// CreateOver must come first, since they set up the storage and byte order the other calls use. A
// value that does not fit is dropped and an over-long read gives zeros, and both raise a lasting
// error flag. Aligned mode is consulted at each value, so it must be the same for writing and
// reading.
bool gByteStreamAlignedMode = false;
int32_t gByteStreamDefaultByteOrder = BYTE_ORDER_LITTLE_ENDIAN;
int32_t gByteStreamMatrixLayout = 0;

namespace {

// The first index is 0 for little-endian, 1 for big-endian. Each table is its own inverse, so
// reading and writing can share it.
constexpr uint8_t ORDER_2[2][2] = {{0, 1}, {1, 0}};
constexpr uint8_t ORDER_4[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
constexpr uint8_t ORDER_8[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}};
constexpr uint8_t ORDER_3[2][3] = {{0, 1, 2}, {2, 1, 0}};

// Values are handled as little-endian bytes whatever the host, so the tables mean the same everywhere.
template <typename T>
void ToBytes(T value, uint8_t* bytes) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T FromBytes(const uint8_t* bytes) {
    // Built in 64 bits because a byte shifted by 56 needs that width. Bytes 34 12 give 0x1234 for
    // a 16-bit T.
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// value * scale clamped to [low, high]; a NaN gives 0.
int32_t Normalise(float value, float scale, float low, float high) {
    float scaled = value * scale;
    // A NaN is unequal to itself. It must leave here: it would pass both clamps, and converting it
    // to an integer is undefined.
    if (!(scaled == scaled)) return 0;
    if (scaled < low) scaled = low;
    if (scaled > high) scaled = high;
    // Drops the fraction instead of rounding: 0.5 with scale 255 is 127.5 and becomes 127.
    return static_cast<int32_t>(scaled);
}

}  // namespace

// Any order other than big-endian counts as little-endian. A size without a table gives null,
// which WriteValue and ReadValue refuse.
const uint8_t* GetByteOrderTable(int32_t size, int32_t byteOrder) {
    const int32_t order = byteOrder == BYTE_ORDER_BIG_ENDIAN ? 1 : 0;
    switch (size) {
        case 2: return ORDER_2[order];
        case 3: return ORDER_3[order];
        case 4: return ORDER_4[order];
        case 8: return ORDER_8[order];
        default: return nullptr;
    }
}

void ByteSwap32(uint32_t& word) {
    word = (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

// 1.0f is 0x3F800000 with exponent 127; for a half (5 and 10 bits) 127 - 127 + 15 gives 15, and 15
// << 10 is 0x3C00.
uint32_t PackFloatBits(uint32_t valueBits, int32_t targetExponentBits, int32_t targetMantissaBits,
                       int32_t sourceExponentBits, int32_t sourceMantissaBits) {
    const uint32_t sign = (valueBits >> (sourceExponentBits + sourceMantissaBits)) & 1u;
    const int32_t exponent = static_cast<int32_t>((valueBits >> sourceMantissaBits) & ((1u << sourceExponentBits) - 1));
    const uint32_t mantissa = valueBits & ((1u << sourceMantissaBits) - 1);
    const int32_t sourceBias = (1 << (sourceExponentBits - 1)) - 1;
    const int32_t targetBias = (1 << (targetExponentBits - 1)) - 1;
    // Signed, because small exponents fall below zero: 0.0f gives 0 - 127 + 15 = -112, which the
    // clamp turns back into 0.
    int32_t rebiased = exponent - sourceBias + targetBias;
    const int32_t maxExponent = (1 << targetExponentBits) - 1;
    if (rebiased < 0) rebiased = 0;
    if (rebiased > maxExponent) rebiased = maxExponent;
    const uint32_t cutMantissa = sourceMantissaBits >= targetMantissaBits
                                     ? mantissa >> (sourceMantissaBits - targetMantissaBits)
                                     : mantissa << (targetMantissaBits - sourceMantissaBits);
    return (sign << (targetExponentBits + targetMantissaBits)) |
           (static_cast<uint32_t>(rebiased) << targetMantissaBits) | cutMantissa;
}

// ---- Writer ----

cByteStreamWriter::~cByteStreamWriter() {
    if (mOwnsBuffer) delete[] mBuffer;
    delete[] mSecondBuffer;
}

// Create(1, 0) serves as a reset that allocates nothing. The storage is attached only after the
// checks, so a refused call leaves an empty writer with capacity 0.
bool cByteStreamWriter::CreateOver(uint8_t* storage, int32_t capacity) {
    if (!Create(1, 0) || capacity < 0 || (storage == nullptr && capacity > 0)) return false;
    mBuffer = storage;
    mOwnsBuffer = false;
    mCapacity = capacity;
    return true;
}

// May be called again on a used writer. The old buffer goes and the state is reset before the size
// is checked, so after a failure the capacity is 0 and values are refused.
bool cByteStreamWriter::Create(int32_t elementSize, int32_t elementCount) {
    if (mOwnsBuffer) delete[] mBuffer;
    mBuffer = nullptr;
    mOwnsBuffer = true;
    mCapacity = 0;
    mLength = 0;
    mError = false;
    mElementSize = elementSize;
    mByteOrder = gByteStreamDefaultByteOrder;
    // Multiplied in 64 bits, so that 65536 * 65536 is seen as too large and not as 0.
    const int64_t capacity = static_cast<int64_t>(elementSize) * elementCount;
    if (elementSize < 0 || elementCount < 0 || capacity > 0x7FFFFFFF) {
        dbLog("cByteStreamWriter: a buffer of %lld bytes is out of range\n", static_cast<long long>(capacity));
        return false;
    }
    if (capacity == 0) return true;
    mBuffer = new (MAP_MISC, 0, MEM_SMALL_BLOCK) uint8_t[static_cast<size_t>(capacity)];
    if (mBuffer == nullptr) return false;
    mCapacity = static_cast<int32_t>(capacity);
    return true;
}

// Append and AppendZeros check nothing themselves and rely on this. A refused value leaves mLength
// alone, so a smaller one may still go in afterwards; HasError, not Position, tells whether the
// stream is complete.
bool cByteStreamWriter::Reserve(int64_t size) {
    if (size >= 0 && mLength + size <= mCapacity) return true;
    dbAssert(0 && "cByteStreamWriter: the value does not fit the buffer");
    mError = true;
    return false;
}

void cByteStreamWriter::Append(const uint8_t* bytes, int32_t size) {
    MemCopy(mBuffer + mLength, bytes, static_cast<size_t>(size));
    mLength += size;
}

void cByteStreamWriter::AppendZeros(int32_t count) {
    MemSet(mBuffer + mLength, static_cast<size_t>(count), 0);
    mLength += count;
}

int32_t cByteStreamWriter::AlignmentPadding(int32_t size) const {
    if (!gByteStreamAlignedMode || size <= 1) return 0;
    // At length 5 a 4-byte value needs (4 - 1) % 4 = 3 zeros; at length 8 the outer remainder
    // turns 4 into 0.
    return (size - mLength % size) % size;
}

void cByteStreamWriter::WriteValue(const void* source, int32_t size, const uint8_t* orderTable) {
    if (source == nullptr || orderTable == nullptr || size <= 0 || size > 8) {
        dbAssert(source != nullptr && orderTable != nullptr && size > 0 && size <= 8);
        return;
    }
    // Padding and value are reserved together, so a value that does not fit leaves no stray
    // padding behind.
    const int32_t padding = AlignmentPadding(size);
    if (!Reserve(static_cast<int64_t>(padding) + size)) return;
    AppendZeros(padding);
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint8_t ordered[8];
    for (int32_t i = 0; i < size; ++i) ordered[i] = bytes[orderTable[i]];
    Append(ordered, size);
}

template <typename T>
static void WriteOrdered(cByteStreamWriter& writer, T value) {
    uint8_t bytes[sizeof(T)];
    ToBytes(value, bytes);
    writer.WriteValue(bytes, sizeof(T), GetByteOrderTable(sizeof(T), writer.GetByteOrder()));
}

void cByteStreamWriter::WriteU16(uint16_t value) { WriteOrdered(*this, value); }
void cByteStreamWriter::WriteS16(int16_t value) { WriteOrdered(*this, static_cast<uint16_t>(value)); }
void cByteStreamWriter::WriteU32(uint32_t value) { WriteOrdered(*this, value); }
void cByteStreamWriter::WriteS32(int32_t value) { WriteOrdered(*this, static_cast<uint32_t>(value)); }
void cByteStreamWriter::WriteFloat(float value) { WriteOrdered(*this, FloatBits(value)); }
void cByteStreamWriter::WriteU64(uint64_t value) { WriteOrdered(*this, value); }

void cByteStreamWriter::WriteNormalisedS16(float value) {
    WriteS16(static_cast<int16_t>(Normalise(value, 32767.0f, -32767.0f, 32767.0f)));
}

void cByteStreamWriter::WriteNormalisedU16(float value) {
    WriteU16(static_cast<uint16_t>(Normalise(value, 65535.0f, 0.0f, 65535.0f)));
}

void cByteStreamWriter::WriteHalf(float value) {
    uint8_t bytes[2];
    ToBytes(static_cast<uint16_t>(PackFloatBits(FloatBits(value), 5, 10, 8, 23)), bytes);
    WriteValue(bytes, 2, GetByteOrderTable(2, mByteOrder));
}

// Only the lowest three bytes are handed on: 0x11223344 is stored as 0x223344. Aligned mode pads
// it to a multiple of 3.
void cByteStreamWriter::WriteU24(uint32_t value) {
    uint8_t bytes[4];
    ToBytes(value, bytes);
    WriteValue(bytes, 3, GetByteOrderTable(3, mByteOrder));
}

void cByteStreamWriter::WriteBytes(const void* source, int32_t size) {
    if (size == 0) return;
    if (source == nullptr || !Reserve(size)) return;
    Append(static_cast<const uint8_t*>(source), size);
}

void cByteStreamWriter::WriteU8(uint8_t value) { WriteBytes(&value, 1); }

void cByteStreamWriter::WriteNormalisedS8(float value) {
    WriteU8(static_cast<uint8_t>(static_cast<int8_t>(Normalise(value, 127.0f, -127.0f, 127.0f))));
}

void cByteStreamWriter::WriteNormalisedU8(float value) {
    WriteU8(static_cast<uint8_t>(Normalise(value, 255.0f, 0.0f, 255.0f)));
}

void cByteStreamWriter::WriteVector3(const float* values) {
    for (int32_t i = 0; i < 3; ++i) WriteFloat(values[i]);
}

// With layout 1 the source elements go out as 0, 4, 8, 12, 1 and so on. Each float is reserved
// alone, so a full buffer can end up holding part of a matrix.
void cByteStreamWriter::WriteMatrix44(const float* rowMajor) {
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            WriteFloat(gByteStreamMatrixLayout == 1 ? rowMajor[column * 4 + row] : rowMajor[row * 4 + column]);
}

// The field is reserved whole, so it is written entirely or not at all. The loop stops one short
// of size, which leaves room for a zero: "abcdef" in a field of 4 becomes abc and a zero, and a
// null text gives only zeros.
void cByteStreamWriter::WriteString(const char* text, int32_t count, int32_t size) {
    if (size <= 0) return;
    if (!Reserve(size)) return;
    int32_t i = 0;
    if (text != nullptr)
        for (; i < count && i < size - 1 && text[i] != '\0'; ++i) mBuffer[mLength + i] = static_cast<uint8_t>(text[i]);
    mLength += i;
    AppendZeros(size - i);
}

void cByteStreamWriter::PadTo(int32_t alignment) { PadTo(0, alignment); }

// Pads until the length modulo alignment equals remainder, whatever the aligned mode. At length
// 10, PadTo(4, 16) gets (4 - 10) % 16 = -6, adds 16 and appends 10 zeros, reaching 20.
void cByteStreamWriter::PadTo(int32_t remainder, int32_t alignment) {
    if (alignment <= 1) return;
    remainder %= alignment;
    if (remainder < 0) remainder += alignment;
    const int32_t padding = ((remainder - mLength % alignment) % alignment + alignment) % alignment;
    if (!Reserve(padding)) return;
    AppendZeros(padding);
}

// ---- Reader ----

bool cByteStreamReader::Create(const void* data, int32_t elementCount, int32_t firstWord, int32_t byteOrder,
                               int32_t elementSize) {
    mFirstWord = firstWord;
    mOwnerWords[0] = mOwnerWords[1] = mOwnerWords[2] = 0;
    mByteOrder = byteOrder;
    mOwnsData = true;
    mError = false;
    const int64_t size = static_cast<int64_t>(elementCount) * elementSize;
    // The limit sits one below the largest int32 so that size + 1, the queue size asked for below,
    // still fits.
    if (elementCount < 0 || elementSize < 0 || size >= 0x7FFFFFFF || (size > 0 && data == nullptr)) {
        dbLog("cByteStreamReader: %lld bytes of data cannot be read\n", static_cast<long long>(size));
        mBytes.Init(0, MAP_MISC, 0, MEM_SMALL_BLOCK);
        mError = true;
        return false;
    }
    // A reader lives as long as its read, also while a level plays: a top-end block when no small
    // block holds the copy.
    if (!mBytes.Init(size + 1, MAP_MISC, 0, MEM_SMALL_BLOCK | MEM_TEMP)) {
        mError = true;
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < size; ++i) mBytes.Enqueue(bytes[i]);
    return true;
}

// Only checks; the caller removes the bytes. The first failure alone is logged, and a later read
// that is short enough still succeeds.
bool cByteStreamReader::Take(int32_t size) {
    if (size >= 0 && size <= mBytes.Used()) return true;
    if (!mError) dbLog("cByteStreamReader: read of %d bytes past the end of the data\n", size);
    mError = true;
    return false;
}

// Goes by what is left, not by the offset: with 8 bytes of data and 1 consumed, 7 are unread, so a
// 4-byte read drops 3. This matches the writer's padding when the total data size is a multiple of
// size. An empty queue ends the loop.
void cByteStreamReader::AlignForRead(int32_t size) {
    if (!gByteStreamAlignedMode || size <= 1) return;
    while (mBytes.Used() % size != 0) mBytes.Dequeue();
}

void cByteStreamReader::ReadValue(void* destination, int32_t size, const uint8_t* orderTable) {
    if (destination == nullptr || orderTable == nullptr || size <= 0 || size > 8) {
        dbAssert(destination != nullptr && orderTable != nullptr && size > 0 && size <= 8);
        return;
    }
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    AlignForRead(size);
    if (!Take(size)) {
        MemSet(bytes, static_cast<size_t>(size), 0);
        return;
    }
    for (int32_t i = 0; i < size; ++i) bytes[orderTable[i]] = mBytes.Dequeue();
}

template <typename T>
static T ReadOrdered(cByteStreamReader& reader) {
    uint8_t bytes[sizeof(T)];
    reader.ReadValue(bytes, sizeof(T), GetByteOrderTable(sizeof(T), reader.GetByteOrder()));
    return FromBytes<T>(bytes);
}

uint8_t cByteStreamReader::ReadU8() {
    uint8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

// Undoes WriteNormalisedS8 up to the fraction cut there: 0.5 is stored as 63 and comes back as
// about 0.496.
float cByteStreamReader::ReadNormalisedS8() { return static_cast<int8_t>(ReadU8()) * (1.0f / 127.0f); }
float cByteStreamReader::ReadNormalisedU8() { return ReadU8() * (1.0f / 255.0f); }
int16_t cByteStreamReader::ReadS16() { return static_cast<int16_t>(ReadOrdered<uint16_t>(*this)); }
uint16_t cByteStreamReader::ReadU16() { return ReadOrdered<uint16_t>(*this); }
float cByteStreamReader::ReadNormalisedS16() { return ReadS16() * (1.0f / 32767.0f); }
float cByteStreamReader::ReadNormalisedU16() { return ReadU16() * (1.0f / 65535.0f); }
uint32_t cByteStreamReader::ReadU32() { return ReadOrdered<uint32_t>(*this); }
int32_t cByteStreamReader::ReadS32() { return static_cast<int32_t>(ReadU32()); }
float cByteStreamReader::ReadFloat() { return BitsFloat(ReadU32()); }
uint64_t cByteStreamReader::ReadOffset(uint64_t base) { return base + ReadU32(); }

// Values arrive in stream order; the matrix layout setting is not looked at here.
void cByteStreamReader::ReadMatrix44(float* values) {
    for (int32_t i = 0; i < 16; ++i) values[i] = ReadFloat();
}

// When fewer than size bytes remain, none is consumed and the destination is zeroed. A null
// destination just drops the bytes, which is how Skip works.
void cByteStreamReader::ReadBytes(void* destination, int32_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    if (size <= 0) return;
    if (!Take(size)) {
        if (bytes != nullptr) MemSet(bytes, static_cast<size_t>(size), 0);
        return;
    }
    for (int32_t i = 0; i < size; ++i) {
        const uint8_t byte = mBytes.Dequeue();
        if (bytes != nullptr) bytes[i] = byte;
    }
}

// Adds no terminator: the text ends inside buffer only if the first count bytes of the field
// include a zero.
void cByteStreamReader::ReadString(char* buffer, int32_t count, int32_t size) {
    ReadBytes(buffer, count);
    if (size > count) Skip(size - count);
}

void cByteStreamReader::Skip(int32_t size) { ReadBytes(nullptr, size); }
