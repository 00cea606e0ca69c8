// Byte streams: byte orders, aligned mode on both sides, the normalised and packed forms, strings,
// and the bounds on both ends.
#include "library/systemlib/common/bytestream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// Copies what has been written so far, not the whole capacity, so the result stays valid after the
// writer is changed or gone.
std::vector<uint8_t> Bytes(const cByteStreamWriter& writer) {
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetDataSize());
}

// Restores the program-wide settings a test changes.
class ByteStreamTest : public ::testing::Test {
protected:
    // The assertion record is not touched here, so a test that provokes assertions has to clear
    // them itself before it ends.
    void TearDown() override {
        gByteStreamAlignedMode = false;
        gByteStreamDefaultByteOrder = BYTE_ORDER_LITTLE_ENDIAN;
        gByteStreamMatrixLayout = 0;
    }
};

// The writer picks up its order from the program-wide default, while the reader is told its order
// directly. The three values take 4 + 2 + 8 = 14 bytes, and the reader must end with none left.
TEST_F(ByteStreamTest, WordsInBothByteOrdersRoundTrip) {
    struct tCase {
        int32_t order;
        std::vector<uint8_t> bytes;
    };
    const tCase cases[] = {
        {BYTE_ORDER_BIG_ENDIAN, {0x01, 0x02, 0x03, 0x04, 0xA1, 0xA2, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
        {BYTE_ORDER_LITTLE_ENDIAN,
         {0x04, 0x03, 0x02, 0x01, 0xA2, 0xA1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11}},
    };
    for (const tCase& c : cases) {
        gByteStreamDefaultByteOrder = c.order;
        cByteStreamWriter writer;
        ASSERT_TRUE(writer.Create(1, 64));
        writer.WriteU32(0x01020304u);
        writer.WriteU16(0xA1A2u);
        writer.WriteU64(0x1112131415161718ull);
        EXPECT_EQ(Bytes(writer), c.bytes);

        cByteStreamReader reader;
        ASSERT_TRUE(reader.Create(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0, c.order));
        EXPECT_EQ(reader.ReadU32(), 0x01020304u);
        EXPECT_EQ(reader.ReadU16(), 0xA1A2u);
        uint8_t value[8];
        reader.ReadValue(value, 8, GetByteOrderTable(8, c.order));
        uint64_t word = 0;
        // Builds the word from the highest index down, so value[0] must be the least significant
        // byte whichever order the stream had.
        for (int i = 7; i >= 0; --i) word = word << 8 | value[i];
        EXPECT_EQ(word, 0x1112131415161718ull);
        EXPECT_EQ(reader.GetUnread(), 0);
        EXPECT_FALSE(reader.HasError());
    }
}

// The two sides align differently: the writer pads up to a multiple of the value's size counted
// from the start, the reader drops the unread count modulo that size. They agree when the total
// length is itself a multiple of the largest size used.
TEST_F(ByteStreamTest, AlignedModePadsFromTheStartAndReaderDropsByUnreadCount) {
    gByteStreamAlignedMode = true;
    cByteStreamWriter writer;
    ASSERT_TRUE(writer.Create(4, 4));
    writer.WriteU8(0xAA);
    writer.WriteU32(0x11223344u);
    writer.WriteU16(0x5566u);  // at 8: no padding
    // Brings the length from 10 to 12, which the reader depends on. With 10 bytes, 9 would be
    // unread after the first one, 9 % 4 = 1 would be dropped, and the word would be read from
    // offset 2 instead of 4.
    writer.PadTo(4);
    EXPECT_EQ(Bytes(writer), (std::vector<uint8_t>{0xAA, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0, 0}));

    // 12 bytes: after the byte 11 are unread, so 3 are dropped before the word.
    const std::vector<uint8_t> bytes = Bytes(writer);
    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(bytes.data(), 12, 0, BYTE_ORDER_LITTLE_ENDIAN));
    EXPECT_EQ(reader.ReadU8(), 0xAA);
    EXPECT_EQ(reader.ReadU32(), 0x11223344u);
    EXPECT_EQ(reader.ReadU16(), 0x5566u);
    EXPECT_EQ(reader.GetUnread(), 2);
}

// Values are clamped to the range first, then scaled by the largest integer of the type and cut
// towards zero. The signed forms use the same scale on both sides, so -1 becomes -32767 and reads
// back as exactly -1.
TEST_F(ByteStreamTest, NormalisedFormsScaleAndClamp) {
    cByteStreamWriter writer;
    ASSERT_TRUE(writer.Create(1, 64));
    writer.WriteNormalisedS16(1.5f);   // 32767
    writer.WriteNormalisedS16(-2.0f);  // -32767 = 0x8001
    writer.WriteNormalisedS16(0.5f);   // 16383.5 -> 16383 = 0x3FFF
    writer.WriteNormalisedU16(2.0f);   // 65535
    writer.WriteNormalisedU16(-1.0f);  // 0
    writer.WriteNormalisedS8(-3.0f);   // -127 = 0x81
    writer.WriteNormalisedU8(1.0f);    // 255
    writer.WriteNormalisedU8(0.5f);    // 127.5 -> 127
    EXPECT_EQ(Bytes(writer),
              (std::vector<uint8_t>{0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x3F, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0xFF, 0x7F}));
    const std::vector<uint8_t> bytes = Bytes(writer);
    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN));
    EXPECT_FLOAT_EQ(reader.ReadNormalisedS16(), 1.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedS16(), -1.0f);
    // Cutting off the fraction loses a little: 0.5 comes back as 16383 / 32767, just under one
    // half.
    EXPECT_FLOAT_EQ(reader.ReadNormalisedS16(), 16383.0f / 32767.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedU16(), 1.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedU16(), 0.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedS8(), -1.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedU8(), 1.0f);
    EXPECT_FLOAT_EQ(reader.ReadNormalisedU8(), 127.0f / 255.0f);
}

TEST_F(ByteStreamTest, HalfFloatAndTwentyFourBitFormsWriteTheValuesOwnBytes) {
    for (int32_t order : {BYTE_ORDER_LITTLE_ENDIAN, BYTE_ORDER_BIG_ENDIAN}) {
        gByteStreamDefaultByteOrder = order;
        cByteStreamWriter writer;
        ASSERT_TRUE(writer.Create(1, 16));
        writer.WriteHalf(1.0f);   // 0x3C00
        writer.WriteHalf(-2.0f);  // 0xC000
        // Three bytes are written, starting in big-endian order with 0x12 and not with the empty
        // top byte of the 32-bit value.
        writer.WriteU24(0x123456);
        const std::vector<uint8_t> expected = order == BYTE_ORDER_BIG_ENDIAN
                                                  ? std::vector<uint8_t>{0x3C, 0x00, 0xC0, 0x00, 0x12, 0x34, 0x56}
                                                  : std::vector<uint8_t>{0x00, 0x3C, 0x00, 0xC0, 0x56, 0x34, 0x12};
        EXPECT_EQ(Bytes(writer), expected);
    }
    // Zero is a case of its own: moving its exponent from bias 127 to bias 15 would give -112,
    // which does not fit the field.
    EXPECT_EQ(PackFloatBits(0, 5, 10, 8, 23), 0u);
    // The exponent 127 becomes 127 - 127 + 15 = 15, which is 0x3C00 in place, and the top mantissa
    // bit adds 0x200.
    EXPECT_EQ(PackFloatBits(0x3FC00000u, 5, 10, 8, 23), 0x3E00u);  // 1.5
    // The exponent 254 would become 142, but five bits hold at most 31, and 31 << 10 is 0x7C00.
    EXPECT_EQ(PackFloatBits(0x7F000000u, 5, 10, 8, 23), 0x7C00u);  // far too large: the exponent clamps
}

// The third argument of WriteString is the full field size, filled up with zeros. Without it the
// second argument is the field size and its last byte is kept for the terminator.
TEST_F(ByteStreamTest, StringsArePaddedAndTerminated) {
    cByteStreamWriter writer;
    ASSERT_TRUE(writer.Create(1, 32));
    writer.WriteString("abc", 3, 8);
    EXPECT_EQ(Bytes(writer), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
    writer.WriteString("abcdef", 4);  // 3 characters and the terminator
    writer.WriteString("xy", 5, 4);   // the text ends first
    const std::vector<uint8_t> bytes = Bytes(writer);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()),
              (std::vector<uint8_t>{'a', 'b', 'c', 0, 'x', 'y', 0, 0}));

    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN));
    char text[8] = {};
    // The two sizes are separate: at most 4 bytes go into the text, but the whole field of 8 is
    // consumed, leaving 8 of the 16 bytes.
    reader.ReadString(text, 4, 8);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(reader.GetUnread(), 8);
}

TEST_F(ByteStreamTest, MatrixLayoutSwitchTransposes) {
    float matrix[16];
    // Each element holds its own index, so a value read back tells where it came from.
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);
    for (int32_t layout : {0, 1}) {
        gByteStreamMatrixLayout = layout;
        cByteStreamWriter writer;
        ASSERT_TRUE(writer.Create(4, 16));
        writer.WriteMatrix44(matrix);
        const std::vector<uint8_t> bytes = Bytes(writer);
        cByteStreamReader reader;
        ASSERT_TRUE(reader.Create(bytes.data(), 16, 0, BYTE_ORDER_LITTLE_ENDIAN, 4));
        float read[16];
        reader.ReadMatrix44(read);
        // Both sides run under the same setting and the result is still transposed with layout 1,
        // so just one of them swaps rows and columns; if both did, the swaps would cancel out.
        EXPECT_EQ(read[1], layout == 1 ? 4.0f : 1.0f);
        EXPECT_EQ(read[4], layout == 1 ? 1.0f : 4.0f);
    }
}

// A value that does not fit is refused whole and the position stays put. The error flag does not
// block later writes: the single byte still goes into the last place.
TEST_F(ByteStreamTest, WriterRefusesToPassItsCapacity) {
    cByteStreamWriter writer;
    ASSERT_TRUE(writer.Create(1, 5));
    writer.WriteU32(1);
    writer.WriteU32(2);  // needs 4, 1 left
    EXPECT_TRUE(writer.HasError());
    EXPECT_EQ(writer.Position(), 4);
    writer.WriteU8(9);  // still fits
    EXPECT_EQ(writer.Position(), 5);
    writer.WriteString("abc", 3, 2);
    EXPECT_EQ(writer.Position(), 5);
    // One assertion for the word and one for the string; the byte that fitted adds none.
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    cAssertRecorder::Clear();

    cByteStreamWriter empty;
    // The product is 2^32, too large for a 32-bit size. The failed writer must then refuse even a
    // single byte.
    EXPECT_FALSE(empty.Create(0x10000, 0x10000));
    empty.WriteU8(1);
    EXPECT_TRUE(empty.HasError());
    cAssertRecorder::Clear();
}

// A writer over the caller's storage writes there, keeps to its size and never frees it: neither when
// it is made again over the heap nor when it goes (a freed stack array would be reported).
TEST_F(ByteStreamTest, AWriterOverTheCallersStorageKeepsToItAndNeverFreesIt) {
    uint8_t storage[6] = {};
    {
        cByteStreamWriter writer;
        ASSERT_TRUE(writer.CreateOver(storage, 5));
        EXPECT_EQ(writer.GetData(), storage);
        writer.WriteU32(0x01020304u);
        writer.WriteU16(0xA1A2u);  // one byte left
        EXPECT_TRUE(writer.HasError());
        EXPECT_EQ(Bytes(writer), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}));
        // The two-byte value is not split to fill the one free byte, which therefore stays zero.
        EXPECT_EQ(storage[4], 0u);
        EXPECT_EQ(cAssertRecorder::Count(), 1u);
        cAssertRecorder::Clear();
        // Moves the same writer from the caller's storage to the heap and back, then lets it go
        // out of scope, so both ways of giving up the storage are covered.
        ASSERT_TRUE(writer.Create(1, 8));
        EXPECT_NE(writer.GetData(), storage);
        ASSERT_TRUE(writer.CreateOver(storage, 6));
        writer.WriteU16(0xB1B2u);
    }
    // The new start wrote from the beginning again, low byte first, and the bytes are still there
    // after the writer is gone.
    EXPECT_EQ(storage[0], 0xB2u);
    // A capacity of zero is accepted even with a null pointer, as there is nothing to write to.
    // Null with a real size and a negative size are refused, and both leave the capacity at zero.
    const struct {
        uint8_t* mStorage;
        int32_t mCapacity;
        bool mMade;
    } cases[] = {{storage, 0, true}, {nullptr, 0, true}, {nullptr, 4, false}, {storage, -1, false}};
    for (const auto& c : cases) {
        cByteStreamWriter writer;
        EXPECT_EQ(writer.CreateOver(c.mStorage, c.mCapacity), c.mMade) << c.mCapacity;
        EXPECT_EQ(writer.GetCapacity(), 0) << c.mCapacity;
    }
}

// The reader reports running short through its error flag and not by an assertion, which is why
// the count stays zero. A read that needs 4 of 3 bytes returns zero and takes nothing, so the
// following two-byte read starts at the first byte.
TEST_F(ByteStreamTest, ReaderReportsUnderflowWithZeros) {
    const uint8_t bytes[3] = {1, 2, 3};
    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(bytes, 3, 7, BYTE_ORDER_LITTLE_ENDIAN));
    EXPECT_EQ(reader.GetFirstWord(), 7);
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetUnread(), 3);  // nothing was taken
    EXPECT_EQ(reader.ReadU16(), 0x0201u);
    char text[4] = {'x', 'x', 'x', 'x'};
    // One byte is left for a field of 4, so the text comes back empty and not with its old
    // characters.
    reader.ReadString(text, 4, 4);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The swap works in place on the variable passed in.
TEST(ByteSwap, ReversesTheFourBytes) {
    uint32_t word = 0x01020304u;
    ByteSwap32(word);
    EXPECT_EQ(word, 0x04030201u);
}

}  // namespace
