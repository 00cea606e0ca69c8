// The event wire format: the packet buffer's fields, the shared field encodings with their
// references, the header and envelope, and the type table every event is rebuilt from.
#include "source/common/core/broadcastevents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Copies count bytes out of a raw array so that gtest compares size and content together and
// prints both sides when they differ. The array must hold at least count bytes, since the count is
// taken as given. Callers usually pass GetPosition() as the count, so a field that wrote too much
// or too little shows up as a different length.
std::vector<uint8_t> Bytes(const uint8_t* data, int32_t count) { return std::vector<uint8_t>(data, data + count); }

// Takes the first part by value and appends to that copy, so a braced list can be passed and the
// caller's second vector stays as it was. It lets a case table spell out a few leading bytes and
// then add a long repeated run in one expression.
std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Builds the float whose IEEE 754 pattern is the given word. The memcpy moves the bits without a
// numeric conversion and without breaking the aliasing rules. For example 0xC0000000 becomes
// -2.0f, where a cast would give about 3.2 billion.
float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// ---- Packet buffer ----

TEST(PacketBufferFields, SmallFloatsVectorsAndQuaternionsAreBigEndianAtTheirPositions) {
    // The 32 bytes are laid out by hand in this test: the half float at 0, the half vector at 2,
    // the quaternion at 8 and the full vector at 16. The first three follow the cursor (2 + 6 + 8
    // = 16) and the last is placed by its explicit position.
    uint8_t bytes[32] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(buffer.BitStreamWriteHalfFloat("h", 1.0f), 2);
    EXPECT_EQ(buffer.WriteHalfVector3("v", 1.0f, -0.0f, 0.0f), 6);
    EXPECT_EQ(buffer.WriteQuaternion("q", 0.0f, 0.0f, 0.0f, 1.0f), 8);
    // Read in pairs, these are the eight halves in writing order: 3C00 for h, then 3C00 8000 0000
    // for v, then three zeros and 3C00 for q. The 8000 is -0.0f, so the sign of a zero must
    // survive the encoding.
    EXPECT_EQ(Bytes(bytes, 16), (std::vector<uint8_t>{0x3C, 0x00, 0x3C, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0x3C, 0x00}));
    // A vector at an explicit position lays its parts out from there and leaves the cursor.
    buffer.WriteVector3("p", 1.0f, 2.0f, 3.0f, 16);
    EXPECT_EQ(buffer.GetPosition(), 16);
    cPacketBuffer reader(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    float y = 0.0f;
    // The vector started at 16 with four bytes a part, so its y lies at 20. ReadIntField fills a
    // float with the four bytes as a bit pattern: 0x40000000 must come back as 2.0f and not as the
    // integer's numeric value.
    reader.ReadIntField(y, 20);
    EXPECT_EQ(y, 2.0f);
    float x, z, w;
    reader.ReadQuaternion(x, y, z, w, 8);
    // The expected value goes through HalfToFloat because 0x3C00 does not decode to exactly 1.0f;
    // it comes back as roughly 1.00085, as the half float table further down spells out. Comparing
    // with 1.0f would fail even under the tolerance of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(w, HalfToFloat(0x3C00));
    // Both reads named their position, so the reader's own cursor must still be at the start. Code
    // that mixes positioned and sequential reads depends on this.
    EXPECT_EQ(reader.GetPosition(), 0);
}

// Writes a byte run and four values passed by pointer, 3 + 4 + 8 + 1 + 4 = 20 bytes in all, then
// reads them back in the same order with the matching plain readers. The fields carry no tags, so
// a reader that took another size or order would misread what follows.
TEST(PacketBufferFields, BytesAndReferencedValuesRoundTrip) {
    uint8_t bytes[32] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    const uint8_t raw[3] = {9, 8, 7};
    int32_t word = -2;
    uint64_t wide = 0x0102030405060708ull;
    uint8_t small = 0xAB;
    EXPECT_EQ(writer.WriteBytes("raw", raw, 3), 3);
    EXPECT_EQ(writer.WriteIntRef("word", &word), 4);
    EXPECT_EQ(writer.WriteUInt64Ref("wide", &wide), 8);
    EXPECT_EQ(writer.WriteByteRef("small", &small), 1);
    EXPECT_EQ(writer.WriteIntRef("none", nullptr), 4);  // a null reference keeps the field's size
    // The reader is given the 20 bytes written and not the 32 of the array. That puts the end of
    // the data right after the last field, which the overrun check at the bottom needs.
    cPacketBuffer reader(bytes, writer.GetPosition(), cPacketBuffer::MODE_BINARY);
    uint8_t back[3] = {};
    reader.ReadBytes(back, 3);
    EXPECT_EQ(Bytes(back, 3), Bytes(raw, 3));
    int32_t wordBack = 0;
    reader.ReadIntField(wordBack);
    EXPECT_EQ(wordBack, -2);
    EXPECT_EQ(static_cast<uint64_t>(reader.ReadInt64()), wide);
    // 0xAB has its top bit set, so this also shows that ReadByte gives the unsigned value 171 and
    // does not extend the sign.
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    // The field written from the null pointer reads as zero. It still took its four bytes, so
    // fields after such a reference would keep their places.
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_FALSE(reader.HasOverrun());
    reader.ReadBytes(back, 1);  // nothing left
    EXPECT_TRUE(reader.HasOverrun());
    // back[0] held 9 from the first read. A read that does not fit must clear its output, so a
    // caller that checks HasOverrun() late works with zeros and not with leftovers.
    EXPECT_EQ(back[0], 0);
}

// A field's bytes are copied with overlapping word moves up to 64 bytes and by the library beyond:
// every count, at unaligned ends, copies exactly its bytes and touches nothing on either side.
TEST(PacketBufferFields, FieldBytesCopyExactlyTheirCountAtAnyAlignment) {
    // The source must cover the largest offset plus the largest count, 3 + 130 = 133 bytes.
    // Multiplying by 7 modulo 256 gives 160 different values, so a byte taken from the wrong place
    // cannot pass for the right one.
    std::vector<uint8_t> source(160);
    for (size_t n = 0; n < source.size(); ++n) source[n] = static_cast<uint8_t>(n * 7 + 1);
    for (size_t count = 0; count <= 130; ++count) {
        for (size_t offset : {0u, 1u, 3u}) {
            // The target has eight guard bytes of 0xEE on each side of the copied range. Comparing
            // the whole vector checks the content and both guards at once, and a count of 0 must
            // leave all 16 bytes alone.
            std::vector<uint8_t> to(count + 16, 0xEE);
            CopyFieldBytes(to.data() + 8, source.data() + offset, count);
            std::vector<uint8_t> expected(count + 16, 0xEE);
            std::copy(source.begin() + offset, source.begin() + offset + count, expected.begin() + 8);
            ASSERT_EQ(to, expected) << count << " bytes from offset " << offset;
        }
    }
}

// A text's end is found 16 bytes a step: for every limit and every place of its first zero (or none),
// at unaligned starts, the search answers what the library's search does, the copy writes exactly the
// bytes before the end, and nothing reads past the limit (the text is held in exactly limit bytes).
TEST(PacketBufferFields, TextsEndAtTheirFirstZeroWithinTheLimitAndCopyOnlyTheirBytes) {
    // The limits run past 64 and 128 so that texts of several 16-byte steps, with and without a
    // remainder, are all covered. For each limit the first zero is tried at each place, and the
    // offsets 1 and 3 move the start off its alignment.
    for (size_t limit = 0; limit <= 130; ++limit) {
        for (size_t zeroAt = 0; zeroAt <= limit; ++zeroAt) {  // limit: no zero at all
            for (size_t offset : {0u, 1u, 3u}) {
                std::vector<uint8_t> held(offset + limit);
                // The remainder by 255 plus 1 keeps each filler byte in 1 to 255. No zero can
                // appear by accident, so the text ends where the test plants a zero or at the
                // limit.
                for (size_t n = 0; n < held.size(); ++n) held[n] = static_cast<uint8_t>(n * 7 % 255 + 1);
                // When zeroAt equals the limit no zero is planted and the expected length is the
                // limit itself. With a limit of 0 this is the sole case, and the answer must be 0.
                if (zeroAt < limit) held[offset + zeroAt] = 0;
                if (zeroAt + 5 < limit) held[offset + zeroAt + 5] = 0;  // a later zero changes nothing
                const uint8_t* text = held.data() + offset;
                ASSERT_EQ(TextLength(text, limit), zeroAt) << limit << " " << zeroAt << " " << offset;
                std::vector<uint8_t> to(limit + 16, 0xEE);
                ASSERT_EQ(CopyTextBytes(to.data() + 8, text, limit), zeroAt) << limit << " " << zeroAt;
                // The expected target has zeroAt text bytes and then guards again. So
                // CopyTextBytes must not write a terminator of its own: for a text of 3 bytes,
                // index 11 of the target has to stay 0xEE. A caller that needs a closing zero has
                // to add it.
                std::vector<uint8_t> expected(limit + 16, 0xEE);
                std::copy(text, text + zeroAt, expected.begin() + 8);
                ASSERT_EQ(to, expected) << limit << " " << zeroAt << " " << offset;
            }
        }
    }
}

// The named fields of the wire's messages: each in its size, big-endian, and in its text form.
TEST(PacketBufferFields, TheNamedIntegerFieldsTakeTheirSizesAndTextForms) {
    // One field written in both modes: mBytes is the binary form, whose length is also the
    // expected return value, and mText is the dump form with its trailing space. mWrite is a plain
    // function pointer, so the lambdas in the table may not capture anything.
    struct tCase {
        const char* mName;
        int32_t (*mWrite)(cPacketBuffer& buffer);
        std::vector<uint8_t> mBytes;
        const char* mText;
    };
    // Static storage lets a lambda without captures take this value's address. As an ordinary
    // local it would need a capture, and the lambda would no longer convert to the function
    // pointer in tCase.
    static constexpr uint64_t WIDE = 0x1122334455667788ull;
    const tCase cases[] = {
        {"u32 in order", [](cPacketBuffer& b) { return b.WriteUInt("x", 0x01020304u); }, {1, 2, 3, 4}, "x=16909060 "},
        {"short, low 16 bits", [](cPacketBuffer& b) { return b.WriteShort("x", -2); }, {0xFF, 0xFE}, "x=-2 "},
        {"byte, low 8 bits", [](cPacketBuffer& b) { return b.WriteByte("x", 0x1FF); }, {0xFF}, "x=511 "},
        {"signed byte", [](cPacketBuffer& b) { return b.WriteSignedByte("x", -1); }, {0xFF}, "x=-1 "},
        {"bool as given", [](cPacketBuffer& b) { return b.WriteBool("x", 1); }, {0x01}, "x=1(T) "},
        {"false bool", [](cPacketBuffer& b) { return b.WriteBool("x", 0); }, {0x00}, "x=0(F) "},
        {"u64, low word shown",
         [](cPacketBuffer& b) { return b.WriteUInt64("x", uint64_t{0x0000000500000007ull}); },
         {0, 0, 0, 5, 0, 0, 0, 7},
         "x=7 "},
        {"u64 by reference",
         [](cPacketBuffer& b) { return b.WriteUInt64Ref("x", &WIDE); },
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
         "x=1432778632 "},
    };
    // Each writer runs once per mode. The text shows the value as it was passed and the bytes show
    // it narrowed: 0x1FF is 511 in the dump but a single 0xFF on the wire. The 64-bit fields are
    // the exception, as their text has just the low word: 0x55667788 is 1432778632.
    for (const tCase& entry : cases) {
        uint8_t bytes[16] = {};
        cPacketBuffer binary(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        EXPECT_EQ(entry.mWrite(binary), static_cast<int32_t>(entry.mBytes.size())) << entry.mName;
        EXPECT_EQ(Bytes(bytes, binary.GetPosition()), entry.mBytes) << entry.mName;
        char text[32] = {};
        cPacketBuffer shown(text, sizeof(text), cPacketBuffer::MODE_TEXT);
        entry.mWrite(shown);
        EXPECT_STREQ(text, entry.mText) << entry.mName;
    }
    // ReadByte of 0xFF: 255 in an 8-bit field, -1 in a 32-bit one.
    uint8_t full[1] = {0xFF};
    cPacketBuffer reader(full, 1, cPacketBuffer::MODE_BINARY);
    // Both reads name position 0, so they decode the same byte; sequential reads would run off
    // this one-byte buffer.
    EXPECT_EQ(reader.ReadByte(0), 255);
    EXPECT_EQ(reader.ReadSignedByte(0), -1);
}

TEST(PacketBufferFields, StringsEndInsideTheirBoundOrAreReported) {
    // Describes one read of a zero-terminated string. mTerminated is the reader's answer,
    // mConsumed is how far the cursor moved and mOverrun tells whether the data ran out. These are
    // separate results: a string longer than its bound fails without an overrun, because the bytes
    // were there but the terminator was not.
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
        int32_t mCapacity;
        bool mText;  // ReadText instead of ReadString
        bool mTerminated;
        const char* mResult;
        int32_t mConsumed;
        bool mOverrun;
    };
    // The two readers treat a long string differently. ReadString with capacity 3 on "abcd" takes
    // three bytes, keeps "ab" and fails, as the third is not zero. ReadText with capacity 3 on
    // "abc" and its zero keeps "ab" too, but it walks on to the terminator, takes four bytes and
    // succeeds, so the next field is still read from its proper place.
    const tCase cases[] = {
        {"bounded and terminated", {'a', 'b', 0, 'x'}, 8, false, true, "ab", 3, false},
        // The unit after capacity - 1 characters must be the writer's terminator.
        {"longer than its bound", {'a', 'b', 'c', 'd'}, 3, false, false, "ab", 3, false},
        {"longer than its bound at the end of the data", {'a', 'b', 'c'}, 3, false, false, "ab", 3, false},
        {"running off the data", {'a', 'b'}, 8, false, false, "ab", 2, true},
        {"empty", {0, 'x'}, 8, false, true, "", 1, false},
        {"unbounded text cut to the output", {'a', 'b', 'c', 0, 'x'}, 3, true, true, "ab", 4, false},
        {"unbounded text without a terminator", {'a', 'b', 'c'}, 8, true, false, "abc", 3, true},
    };
    for (const tCase& entry : cases) {
        // The case table is const, so the reader works on a copy of the bytes. The size passed on
        // is the exact size of the case, which is what makes "running off the data" end after two
        // bytes.
        std::vector<uint8_t> bytes = entry.mBytes;
        cPacketBuffer reader(bytes.data(), static_cast<int32_t>(bytes.size()), cPacketBuffer::MODE_BINARY);
        char out[8];
        // The output starts out as 'z' throughout, so the string comparison below passes only if
        // the reader wrote a terminator itself, on its failing paths as well. The array must be at
        // least as large as the largest capacity in the table, which is 8.
        std::memset(out, 'z', sizeof(out));
        bool terminated = entry.mText ? reader.ReadText(out, entry.mCapacity) : reader.ReadString(out, entry.mCapacity);
        EXPECT_EQ(terminated, entry.mTerminated) << entry.mName;
        EXPECT_STREQ(out, entry.mResult) << entry.mName;
        EXPECT_EQ(reader.GetPosition(), entry.mConsumed) << entry.mName;
        EXPECT_EQ(reader.HasOverrun(), entry.mOverrun) << entry.mName;
    }
    // Wide: 16-bit big-endian units, sign-extended characters; an empty string is one zero unit.
    uint8_t wide[8] = {};
    cPacketBuffer writer(wide, sizeof(wide), cPacketBuffer::MODE_BINARY);
    // The expected bytes show the sign extension: the character 0xE9 is negative as a signed char,
    // so its 16-bit unit is FFE9 and not 00E9. With the terminating unit that makes four bytes,
    // and the empty string adds two more, which is why six bytes are compared.
    EXPECT_EQ(writer.WriteString("w", "\xE9", 8, true), 4);
    EXPECT_EQ(writer.WriteString("e", "", 8, true), 2);
    EXPECT_EQ(Bytes(wide, 6), (std::vector<uint8_t>{0xFF, 0xE9, 0x00, 0x00, 0x00, 0x00}));
}

// A name that fills its field to the end has no terminator inside it: it is read within the field's
// capacity only, in both forms.
TEST(PacketBufferFields, ATextThatFillsItsFieldIsReadWithinItsCapacity) {
    const char full[4] = {'a', 'b', 'c', 'd'};
    uint8_t bytes[8] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    // The binary form keeps the last of the four units for the terminator, so it sends "abc" and a
    // zero. A receiver with the same capacity then accepts the string, as the unit after capacity
    // - 1 characters is the zero it looks for.
    EXPECT_EQ(writer.WriteString("s", full, 4), 4);
    EXPECT_EQ(Bytes(bytes, 4), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    char text[32] = {};
    cPacketBuffer shown(text, sizeof(text), cPacketBuffer::MODE_TEXT);
    // The dump has no terminator to fit into the field, so it shows all four characters. It has to
    // stop at the capacity by itself, since the array holds no zero.
    shown.WriteString("s", full, 4);
    EXPECT_STREQ(text, "s=abcd ");
}

// Runs the text mode for the compound fields. Floats take two decimals, vectors and quaternions
// are joined by commas, a byte run shows its count and not its content, and the 64-bit field given
// as two words shows the first argument, 7.
TEST(PacketBufferFields, TextFormsAndACutFieldFillTheBufferWithTheTerminatorInside) {
    char text[160] = {};
    cPacketBuffer buffer(text, sizeof(text), cPacketBuffer::MODE_TEXT);
    const uint8_t raw[4] = {};
    buffer.WriteFloat("f", 1.5f);
    buffer.WriteHalfVector3("v", 1.0f, 2.0f, 3.0f);
    buffer.WriteQuaternion("q", 0.0f, 0.0f, 0.0f, 1.0f);
    buffer.BitStreamWritePackedVector("p", 1.0f, 0.0f, -2.0f);
    buffer.WriteBytes("b", raw, 4);
    buffer.WriteUInt64("l", 7u, 9u);
    buffer.WriteString("s", "name", 65);
    EXPECT_STREQ(text, "f=1.50 v=1.00,2.00,3.00 q=0.00,0.00,0.00,1.00 p=1.00,0.00,-2.00 b=4 bytes l=7 s=name ");

    // The whole field would be "mAction=3 ", ten characters and a terminator, against eight bytes.
    // Seven characters stay and the eighth byte is the zero.
    char small[8];
    std::memset(small, 'z', sizeof(small));
    cPacketBuffer cut(small, sizeof(small), cPacketBuffer::MODE_TEXT);
    cut.WriteSmall("mAction", 3);
    // A cut field leaves the buffer reported as full. That is the sign by which a caller can tell
    // that a dump did not fit, as the text itself is still a valid string.
    EXPECT_EQ(cut.GetSizeRemaining(), 0);
    EXPECT_STREQ(small, "mAction");
}

// Every fixed-size field at the end of the bytes: one that fits exactly is taken, one a byte short
// (or at a position before the start) touches nothing, leaves the cursor and marks the buffer.
TEST(PacketBufferFields, AFieldThatDoesNotFitTouchesNothingAndIsMarked) {
    // One field kind with its wire size, a writer and a reader. Both take the position to use,
    // where -1 stands for the cursor. The writer returns the bytes it wrote, so 0 means that the
    // field was turned away.
    struct tCase {
        const char* mName;
        int32_t mSize;
        int32_t (*mWrite)(cPacketBuffer& buffer, int32_t position);
        // Reads the field and answers whether every value it gave is zero.
        bool (*mReadsZero)(cPacketBuffer& buffer, int32_t position);
    };
    // Static, so that the capture-less lambda of the "bytes" case can name it.
    static const uint8_t RAW[5] = {1, 2, 3, 4, 5};
    const tCase cases[] = {
        {"byte", 1, [](cPacketBuffer& b, int32_t at) { return b.WriteByte("x", 0x7F, at); },
         [](cPacketBuffer& b, int32_t at) { return b.ReadByte(at) == 0; }},
        {"short", 2, [](cPacketBuffer& b, int32_t at) { return b.WriteUShort("x", 0x7F7F, at); },
         [](cPacketBuffer& b, int32_t at) { return b.ReadUShort(at) == 0; }},
        {"half", 2, [](cPacketBuffer& b, int32_t at) { return b.BitStreamWriteHalfFloat("x", 3.0f, at); },
         [](cPacketBuffer& b, int32_t at) { return b.BitStreamReadHalfFloat(at) == 0.0f; }},
        {"int", 4, [](cPacketBuffer& b, int32_t at) { return b.WriteUInt("x", 0x7F7F7F7Fu, at); },
         [](cPacketBuffer& b, int32_t at) { return b.ReadInt(at) == 0; }},
        {"float", 4, [](cPacketBuffer& b, int32_t at) { return b.WriteFloat("x", 3.0f, at); },
         [](cPacketBuffer& b, int32_t at) { return b.ReadFloat(at) == 0.0f; }},
        {"u64", 8, [](cPacketBuffer& b, int32_t at) { return b.WriteUInt64("x", uint64_t{0x7F7F}, at); },
         [](cPacketBuffer& b, int32_t at) { return b.ReadInt64(at) == 0; }},
        {"packed vector", 8,
         [](cPacketBuffer& b, int32_t at) { return b.BitStreamWritePackedVector("x", 1, 2, 3, at); },
         [](cPacketBuffer& b, int32_t at) {
             // The outputs start at 1 so that zeros afterwards prove that the failed read cleared
             // them. Had they started at zero, a reader that left them alone would pass as well.
             // The other compound readers in this table follow the same pattern.
             float x = 1, y = 1, z = 1;
             b.BitStreamReadPackedVector(x, y, z, at);
             return x == 0.0f && y == 0.0f && z == 0.0f;
         }},
        {"half vector", 6, [](cPacketBuffer& b, int32_t at) { return b.WriteHalfVector3("x", 1, 2, 3, at); },
         [](cPacketBuffer& b, int32_t at) {
             float x = 1, y = 1, z = 1;
             b.ReadHalfVector3(x, y, z, at);
             return x == 0.0f && y == 0.0f && z == 0.0f;
         }},
        {"quaternion", 8, [](cPacketBuffer& b, int32_t at) { return b.WriteQuaternion("x", 1, 2, 3, 4, at); },
         [](cPacketBuffer& b, int32_t at) {
             float x = 1, y = 1, z = 1, w = 1;
             b.ReadQuaternion(x, y, z, w, at);
             return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f;
         }},
        {"vector", 12, [](cPacketBuffer& b, int32_t at) { return b.WriteVector3("x", 1, 2, 3, at); },
         [](cPacketBuffer& b, int32_t at) {
             float x = 1, y = 1, z = 1;
             b.ReadVector3(x, y, z, at);
             return x == 0.0f && y == 0.0f && z == 0.0f;
         }},
        {"bytes", 5, [](cPacketBuffer& b, int32_t at) { return b.WriteBytes("x", RAW, 5, at); },
         [](cPacketBuffer& b, int32_t at) {
             uint8_t out[5] = {9, 9, 9, 9, 9};
             b.ReadBytes(out, 5, at);
             return std::all_of(out, out + 5, [](uint8_t v) { return v == 0; });
         }},
        // A run of fields is bounded as a whole: one that does not fit is not valid.
        {"run of fields", 7,
         [](cPacketBuffer& b, int32_t at) {
             // ClaimRun checks the room for the whole group once, here 1 + 2 + 4 = 7 bytes, and
             // the fields then go into the claimed space. IsValid() must be tested before the
             // first field. The -1 makes the size check fail if the fields written do not add up
             // to the claim.
             cPacketBuffer::cFieldRun run = b.ClaimRun(7, at);
             if (!run.IsValid()) return 0;
             run.WriteByte("x", 0x7F);
             run.WriteUShort("y", 0x7F7F);
             run.WriteUInt("z", 0x7F7F7F7Fu);
             return run.IsComplete() ? 7 : -1;
         },
         [](cPacketBuffer& b, int32_t at) { return !b.ClaimRun(7, at).IsValid(); }},
    };
    // Must be larger than the largest field, the 12-byte vector, because the lead before each
    // field is computed as CAPACITY minus its size and one byte more in the failing case.
    constexpr int32_t CAPACITY = 16;
    for (const tCase& entry : cases) {
        // Exactly at the end, by the cursor and at an absolute position.
        uint8_t bytes[CAPACITY + 1];
        // The array is one byte longer than the capacity the buffer is told about. That extra byte
        // is the guard that catches a write just past the end.
        std::memset(bytes, 0xEE, sizeof(bytes));
        cPacketBuffer fits(bytes, CAPACITY, cPacketBuffer::MODE_BINARY);
        // WriteBytes with a null source moves the cursor on and returns the count, which serves
        // here to reach a chosen place. For the four-byte int the lead is 12, so the field covers
        // bytes 12 to 15 and ends exactly at the capacity.
        ASSERT_EQ(fits.WriteBytes("lead", nullptr, CAPACITY - entry.mSize), CAPACITY - entry.mSize) << entry.mName;
        EXPECT_EQ(entry.mWrite(fits, -1), entry.mSize) << entry.mName;
        EXPECT_EQ(fits.GetPosition(), CAPACITY) << entry.mName;
        // The same field is written again over itself by its absolute position. The cursor is
        // already at the end, so this succeeds only if the bounds check uses the given position
        // and not the cursor.
        EXPECT_EQ(entry.mWrite(fits, CAPACITY - entry.mSize), entry.mSize) << entry.mName;
        EXPECT_FALSE(fits.HasOverrun()) << entry.mName;
        EXPECT_EQ(bytes[CAPACITY], 0xEE) << entry.mName << ": a byte past the capacity was written";

        // A byte short, past the end or before the start: nothing is written, read or consumed.
        for (int32_t position : {-1, CAPACITY - entry.mSize + 1, -2}) {
            std::memset(bytes, 0xEE, sizeof(bytes));
            cPacketBuffer writer(bytes, CAPACITY, cPacketBuffer::MODE_BINARY);
            if (position == -1) writer.WriteBytes("lead", nullptr, CAPACITY - entry.mSize + 1);
            // The cursor after the lead, or 0 for the two explicit positions. It serves three
            // checks: the writer's cursor must still be here, the guard pattern must be whole from
            // here on, and the reader must stop at the same place.
            const int32_t before = writer.GetPosition();
            EXPECT_EQ(entry.mWrite(writer, position), 0) << entry.mName << " at " << position;
            EXPECT_TRUE(writer.HasOverrun()) << entry.mName << " at " << position;
            EXPECT_EQ(writer.GetPosition(), before) << entry.mName << " at " << position;
            EXPECT_TRUE(std::all_of(bytes + before, bytes + sizeof(bytes), [](uint8_t v) { return v == 0xEE; }))
                << entry.mName << " at " << position;

            // The bytes the field would have covered are still 0xEE, so a zero from the reader
            // cannot have come from the buffer; it must be the value given for a failed read.
            cPacketBuffer reader(bytes, CAPACITY, cPacketBuffer::MODE_BINARY);
            // A null target skips bytes, as the null source does for the writer. The reader's
            // cursor then equals before.
            if (position == -1) reader.ReadBytes(nullptr, CAPACITY - entry.mSize + 1);
            EXPECT_TRUE(entry.mReadsZero(reader, position)) << entry.mName << " at " << position;
            EXPECT_TRUE(reader.HasOverrun()) << entry.mName << " at " << position;
            EXPECT_EQ(reader.GetPosition(), before) << entry.mName << " at " << position;
        }
    }
}

// ---- Small floats and packed positions ----

TEST(FieldEncodings, HalfFloatsTruncateClampAndDecodeAsTheGameDoes) {
    // A value, the half it encodes to and the float that half decodes to. The decoded value is
    // listed separately because the round trip is not exact: 1.0 comes back as 1 + 7168/8388608,
    // and -0.0 comes back as the small negative number -2^-15.
    struct tCase {
        float mValue;
        uint16_t mHalf;
        float mDecoded;
    };
    const tCase cases[] = {
        {1.0f, 0x3C00, 1.0f + 0x1C00 * std::ldexp(1.0f, -23)},
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x8000, -std::ldexp(1.0f, -15)},
        // 1 + 2^-10 + 2^-11: the bit below the ten kept is dropped, not rounded up.
        {1.0f + std::ldexp(1.0f, -10) + std::ldexp(1.0f, -11), 0x3C01, HalfToFloat(0x3C01)},
        // 65536 and above clamp to exponent field 30 and stay below 65536.
        {65536.0f, 0x7800, HalfToFloat(0x7800)},
        {-2.0f, 0xC000, FromBits(0xC0000000u | 0x0000u)},
    };
    // The comparisons are exact on purpose. Both machines run this arithmetic, and a conversion
    // that is merely close, such as one that rounds to nearest, would give other bits on the wire.
    for (const tCase& entry : cases) {
        EXPECT_EQ(FloatToHalf(entry.mValue), entry.mHalf) << entry.mValue;
        EXPECT_EQ(HalfToFloat(entry.mHalf), entry.mDecoded) << entry.mValue;
    }
    // Shifting out the ten mantissa bits leaves the five exponent bits. 0x7800 >> 10 is 30, the
    // largest exponent an encoded value may take, and 1.0e9 must land there as well.
    EXPECT_EQ((FloatToHalf(1.0e9f) >> 10) & 0x1F, 30);
    EXPECT_LT(HalfToFloat(FloatToHalf(1.0e9f)), 65536.0f);
    // In standard half floats an exponent field of 31 marks infinity or NaN. A peer can still send
    // 0x7FFF, so the decoder must not turn it into an infinite coordinate.
    EXPECT_FALSE(std::isinf(HalfToFloat(0x7FFF)));
}

TEST(FieldEncodings, PackedPositionsSplitTheirWordsAsWritten) {
    uint8_t bytes[8];
    std::memset(bytes, 0xEE, sizeof(bytes));
    cPacketBuffer zero(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(zero.BitStreamWritePackedVector("p", 0.0f, 0.0f, 0.0f), 8);
    EXPECT_EQ(Bytes(bytes, 8), std::vector<uint8_t>(8, 0));

    // 1.0 is 0x078000 as a 21-bit float: exponent field 15, no mantissa; -2.0 sets bit 20 too.
    EXPECT_EQ(FloatToPacked21(1.0f), 0x078000u);
    EXPECT_EQ(FloatToPacked21(-2.0f), 0x180000u);
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    writer.BitStreamWritePackedVector("p", 1.0f, -2.0f, 1.0f);
    uint32_t x = 0x078000, y = 0x180000, z = 0x078000;
    // Three 21-bit values make 63 bits, so y is split over the two words. The low word takes all
    // of x and the low 11 bits of y; here those 11 bits are zero, which leaves 0x00078000.
    uint32_t low = (y << 21) | (x & 0x1FFFFF);
    // The high word takes the top ten bits of y and then z from bit 10 up. Here 0x078000 << 10 is
    // 0x1E000000 and 0x180000 >> 11 is 0x300, together 0x1E000300. The high word goes out first,
    // so the bytes begin 1E 00 03 00.
    uint32_t high = ((z << 10) & 0x7FFFFFFF) | ((y >> 11) & 0x3FF);
    const std::vector<uint8_t> expected = {static_cast<uint8_t>(high >> 24), static_cast<uint8_t>(high >> 16),
                                           static_cast<uint8_t>(high >> 8),  static_cast<uint8_t>(high),
                                           static_cast<uint8_t>(low >> 24),  static_cast<uint8_t>(low >> 16),
                                           static_cast<uint8_t>(low >> 8),   static_cast<uint8_t>(low)};
    EXPECT_EQ(Bytes(bytes, 8), expected);
    EXPECT_EQ(bytes[0] & 0x80, 0);  // bit 63 stays clear
    cPacketBuffer reader(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    float rx, ry, rz;
    reader.BitStreamReadPackedVector(rx, ry, rz);
    // The reader is compared with Packed21ToFloat and not with 1.0f, so the test checks how the
    // words are taken apart and does not depend on how exactly a 21-bit value decodes.
    EXPECT_EQ(rx, Packed21ToFloat(x));
    EXPECT_EQ(ry, Packed21ToFloat(y));
    // y is the value split across both words and the one with a sign. A mistake in rejoining its
    // halves would lose the sign or the exponent, and this check would then fail whatever the
    // decoder's rounding.
    EXPECT_LT(ry, -1.99f);
    EXPECT_EQ(reader.GetPosition(), 8);
}

// ---- References ----

// Stands for the receiving machine's managers: two players, one NPC, zombies 0 to 9, props with
// ids 100 and 0x40000005, volume "gate" in slot 3 and "hall" without a slot, missions by hash.
class cFakeReferences : public cEventReferences {
public:
    // Returns an address that stands for the player and notes the question in mAsked, so a test
    // can tell a reference that was rejected before the lookup from one the lookup did not know.
    // An index of 2 or more has no player here.
    cGameActor* GetPlayer(int32_t index) override {
        mAsked.push_back("player " + std::to_string(index));
        return index < 2 ? Actor(index) : nullptr;
    }
    // Slot 6 is the one NPC. The object number 10 differs from the slot, so code that confused a
    // slot with an object would not match by luck.
    cGameActor* GetNPC(int32_t slot) override {
        mAsked.push_back("npc " + std::to_string(slot));
        return slot == 6 ? Actor(10) : nullptr;
    }
    // The way back from a pointer to a wire slot, used when writing. isNPC is set on each path,
    // and for the NPC the slot is 6 again, so a reference that is written and read ends at the
    // same address. A pointer that is none of the three gives -1.
    int32_t GetActorSlot(const cGameActor* actor, bool& isNPC) override {
        isNPC = actor == Actor(10);
        if (isNPC) return 6;
        for (int32_t i = 0; i < 2; ++i) {
            if (actor == Actor(i)) return i;
        }
        return -1;
    }
    // Zombies take objects 20 to 29, one byte each. These lookups are not noted in mAsked, so the
    // tests judge them by the pointer alone.
    cZombieInfo* GetZombieInfo(int32_t index) override {
        return index < 10 ? reinterpret_cast<cZombieInfo*>(&mObjects[20 + index]) : nullptr;
    }
    // The inverse of GetZombieInfo: the records are one char apart, so the distance from object 20
    // is the index itself. It expects a pointer that GetZombieInfo gave.
    int32_t GetZombieIndex(const cZombieInfo* zombie) override {
        return static_cast<int32_t>(reinterpret_cast<const char*>(zombie) - &mObjects[20]);
    }
    cDynamicProp* GetPropByInstanceId(int32_t id) override {
        if (id == 100) return reinterpret_cast<cDynamicProp*>(&mObjects[40]);
        if (id == 0x40000005) return reinterpret_cast<cDynamicProp*>(&mObjects[41]);
        return nullptr;
    }
    // Only slot 3 has a volume. The question is noted so that a test can show that slots outside
    // the valid range are dropped without asking.
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override {
        mAsked.push_back("volume " + std::to_string(slot));
        return slot == 3 ? Volume(0) : nullptr;
    }
    // Finds "hall" and not "gate". The volume in slot 3 can therefore come back from a round trip
    // only if it travelled by slot, and the other one only if it travelled by name.
    cTriggerVolumeProp* FindTriggerVolumeByName(const char* name) override {
        return std::strcmp(name, "hall") == 0 ? Volume(1) : nullptr;
    }
    // The -1 for "hall" is what sends the writer to the name form.
    int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) override { return volume == Volume(0) ? 3 : -1; }
    const char* GetTriggerVolumeName(const cTriggerVolumeProp* volume) override {
        return volume == Volume(0) ? "gate" : "hall";
    }
    // One mission object exists, under hash 77. Together with GetMissionObjectClass, which answers
    // 5 for whatever it is given, it lets a test ask for the right object with the wrong class.
    cMissionAction* FindMissionObjectByHash(uint32_t hash) override {
        return hash == 77 ? reinterpret_cast<cMissionAction*>(&mObjects[50]) : nullptr;
    }
    uint32_t GetMissionObjectClass(const cMissionAction*) override { return 5; }

    // Turns an object number into a pointer that is just an address inside mObjects. There is no
    // actor behind it, so it may be compared but must not be dereferenced. Volume does the same
    // from object 30.
    cGameActor* Actor(int32_t n) { return reinterpret_cast<cGameActor*>(&mObjects[n]); }
    cTriggerVolumeProp* Volume(int32_t n) { return reinterpret_cast<cTriggerVolumeProp*>(&mObjects[30 + n]); }

    // The lookups asked for, in order, as short texts. Entries pile up, so a test clears the list
    // before each case it wants to judge alone.
    std::vector<std::string> mAsked;

private:
    // Supplies distinct addresses. The ranges must not overlap: 0 and 1 are players, 10 the NPC,
    // 20 to 29 zombies, 30 and 31 volumes, 40 and 41 props and 50 the mission object. A new kind
    // needs numbers of its own below 64.
    char mObjects[64] = {};
};

class FieldReferences : public ::testing::Test {
protected:
    void SetUp() override { mWorld.Scene().SetEventReferences(&mReferences); }
    // The scene is told to forget the references before the fixture's members go. mReferences is
    // declared last and so is destroyed first, and without this line the world would be torn down
    // while its scene still pointed at a dead object.
    void TearDown() override { mWorld.Scene().SetEventReferences(nullptr); }

    gametest::cGameWorld mWorld;
    // Bound to the world's scene when the fixture is built, so mWorld has to be declared above it.
    cScene& mScene = mWorld.Scene();
    cFakeReferences mReferences;
};

TEST_F(FieldReferences, ActorReferencesResolveOnlyValidSlotsAndAlwaysConsumeTheirBytes) {
    // mConsumed is the point of the table: the message has no field lengths, so a reference that
    // cannot be resolved must still take its bytes. The single byte 255 means no actor and takes
    // one byte; the others are a slot and a kind, two bytes.
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
        int32_t mConsumed;
        int32_t mActor;  // -1 none
        const char* mAsked;
    };
    const tCase cases[] = {
        {"none", {255, 1}, 1, -1, ""},
        {"player 1", {1, 0}, 2, 1, "player 1"},
        {"NPC slot 6", {6, 1}, 2, 10, "npc 6"},
        // A player index beyond the players is never asked for.
        {"kind 0 index 7", {7, 0}, 2, -1, ""},
        {"kind 1 index 12", {12, 1}, 2, -1, ""},
        {"unknown kind", {1, 2}, 2, -1, ""},
    };
    for (const tCase& entry : cases) {
        mReferences.mAsked.clear();
        std::vector<uint8_t> bytes = entry.mBytes;
        cPacketBuffer reader(bytes.data(), static_cast<int32_t>(bytes.size()), cPacketBuffer::MODE_BINARY);
        cGameActor* actor = ReadActorRef(&mScene, reader);
        EXPECT_EQ(reader.GetPosition(), entry.mConsumed) << entry.mName;
        EXPECT_EQ(actor, entry.mActor < 0 ? nullptr : mReferences.Actor(entry.mActor)) << entry.mName;
        // An empty list counts as the empty text, so the rejected cases state that neither the
        // player nor the NPC lookup was called.
        std::string asked = mReferences.mAsked.empty() ? "" : mReferences.mAsked[0];
        EXPECT_EQ(asked, entry.mAsked) << entry.mName;
    }
    // The narrowed readers: an NPC is no player and a player no NPC.
    uint8_t npc[] = {6, 1, 1, 0};
    // Holds two references, NPC 6 and then player 1, and reads each with the reader for the other
    // kind. Both exist, so the null results come from the kind check, and the position of 4 shows
    // that both were still consumed.
    cPacketBuffer narrowed(npc, sizeof(npc), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(ReadPlayerRef(&mScene, narrowed), nullptr);
    EXPECT_EQ(ReadNpcRef(&mScene, narrowed), nullptr);
    EXPECT_EQ(narrowed.GetPosition(), 4);

    uint8_t bytes[8] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    WriteActorRef(&mScene, writer, mReferences.Actor(10));
    WriteActorRef(&mScene, writer, nullptr);
    WriteActorRef(&mScene, writer, mReferences.Actor(1));
    // The writer matches the reader's layout: two bytes for an actor and the lone 255 for none.
    // Five bytes therefore hold three references.
    EXPECT_EQ(Bytes(bytes, writer.GetPosition()), (std::vector<uint8_t>{6, 1, 255, 1, 0}));
    char text[64] = {};
    cPacketBuffer dump(text, sizeof(text), cPacketBuffer::MODE_TEXT);
    WriteActorRef(&mScene, dump, mReferences.Actor(10));
    WriteActorRef(&mScene, dump, mReferences.Actor(0));
    // In the dump the second byte's label changes with the kind, NPC for slot 6 and Hmn for player
    // 0, while the slot has the same label in both.
    EXPECT_STREQ(text, "Actr=6 NPC=1 Actr=0 Hmn=0 ");
}

TEST_F(FieldReferences, TriggerVolumesTravelBySlotOrByNameAndForeignSlotsAreNone) {
    uint8_t bytes[80] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    // A volume with a slot is sent as that slot in 32 bits. One without is sent as -1, four bytes
    // of 0xFF, followed by its name and terminator: "hall" takes 4 + 5 = 9 bytes, so the two
    // references end at 13.
    WriteTriggerVolumeRef(&mScene, writer, mReferences.Volume(0));
    EXPECT_EQ(writer.GetPosition(), 4);
    WriteTriggerVolumeRef(&mScene, writer, mReferences.Volume(1));
    EXPECT_EQ(writer.GetPosition(), 4 + 4 + 5);
    EXPECT_EQ(Bytes(bytes + 4, 4), std::vector<uint8_t>(4, 0xFF));
    cPacketBuffer reader(bytes, writer.GetPosition(), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(ReadTriggerVolumeRef(&mScene, reader), mReferences.Volume(0));
    EXPECT_EQ(ReadTriggerVolumeRef(&mScene, reader), mReferences.Volume(1));
    EXPECT_EQ(reader.GetPosition(), writer.GetPosition());

    // Apart from -1, which announces a name, a slot out of range is treated as no volume. It is
    // not looked up and the message stays well formed, so the fields after it can still be read.
    // The smallest 32-bit value is included to catch a check of the upper bound alone.
    for (int32_t slot : {75, 1000, -2, static_cast<int32_t>(0x80000000)}) {
        mReferences.mAsked.clear();
        // The slot is split by hand, high byte first, so the test does not rely on the packet
        // writer for values that the volume writer would not send.
        uint8_t value[4] = {static_cast<uint8_t>(slot >> 24), static_cast<uint8_t>(slot >> 16),
                            static_cast<uint8_t>(slot >> 8), static_cast<uint8_t>(slot)};
        cPacketBuffer foreign(value, 4, cPacketBuffer::MODE_BINARY);
        EXPECT_EQ(ReadTriggerVolumeRef(&mScene, foreign), nullptr) << slot;
        EXPECT_TRUE(mReferences.mAsked.empty()) << slot;
        EXPECT_FALSE(foreign.IsMalformed()) << slot;
    }
    // A name that runs past its 65 bytes is refused.
    std::vector<uint8_t> longName(4 + 70, 'n');
    // Four bytes of 0xFF make the slot -1, which sends the reader on to the name. The 70
    // characters that follow contain no zero. Unlike an unknown slot this refuses the whole
    // message, since the reader cannot tell where the next field starts.
    longName[0] = longName[1] = longName[2] = longName[3] = 0xFF;
    cPacketBuffer overlong(longName.data(), static_cast<int32_t>(longName.size()), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(ReadTriggerVolumeRef(&mScene, overlong), nullptr);
    EXPECT_TRUE(overlong.IsRefused());
}

TEST_F(FieldReferences, ZombiePropTargetAndMissionReferencesYieldNoneForWhatIsMissing) {
    // One stream read from start to end by the calls below: three zombies of 2 bytes, three props
    // of 4, three targets of 3, 3 and 1 bytes, and two mission objects of 4, together 33 bytes.
    // Changing a row means changing the matching reads.
    uint8_t bytes[] = {0xFF, 0xFF, 0x00, 0x03, 0x00, 0x20,          // zombies: none, 3, 32 (beyond the records)
                       0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0,    0, 5,    // props: none, a streamed prop's id
                       0,    0,    0,    99,                        // an unknown prop id
                       2,    0x00, 0x04, 1,    6,    1,    9,       // targets: zombie 4, NPC 6, kind 9 alone
                       0,    0,    0,    77,   0,    0,    0, 77};  // a mission object of class 5, twice
    cPacketBuffer reader(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(ReadZombieRef(&mScene, reader), nullptr);
    EXPECT_NE(ReadZombieRef(&mScene, reader), nullptr);
    EXPECT_EQ(ReadZombieRef(&mScene, reader), nullptr);
    EXPECT_EQ(ReadPropRef(&mScene, reader), nullptr);
    EXPECT_NE(ReadPropRef(&mScene, reader), nullptr);
    EXPECT_EQ(ReadPropRef(&mScene, reader), nullptr);
    // A target starts with a kind byte. Kind 2 is followed by a zombie index in two bytes and kind
    // 1 by an actor reference, also two bytes. A kind the reader does not know has nothing after
    // it, so the 9 stands alone and the next read begins right behind it.
    tEventObjectRef zombie = ReadTargetRef(&mScene, reader);
    EXPECT_EQ(zombie.mKind, tEventObjectRef::KIND_ZOMBIE);
    EXPECT_EQ(zombie.mZombie, mReferences.GetZombieInfo(4));
    tEventObjectRef npc = ReadTargetRef(&mScene, reader);
    EXPECT_EQ(npc.mKind, tEventObjectRef::KIND_ACTOR);
    EXPECT_EQ(npc.mActor, mReferences.Actor(10));
    tEventObjectRef other = ReadTargetRef(&mScene, reader);
    EXPECT_EQ(other.mKind, tEventObjectRef::KIND_NONE);
    EXPECT_NE(ReadMissionObjectRef(&mScene, reader, 5), nullptr);
    EXPECT_EQ(ReadMissionObjectRef(&mScene, reader, 6), nullptr);  // another class than expected
    // Having used all 33 bytes proves that the unresolved references took as much as the resolved
    // ones. If one had stopped early, the reads after it would have started in the wrong place.
    EXPECT_EQ(reader.GetPosition(), static_cast<int32_t>(sizeof(bytes)));
    EXPECT_FALSE(reader.IsMalformed());
    // This form takes an index that was already unpacked from another field, so there is no
    // reader. Its own none value must give no zombie.
    EXPECT_EQ(ResolveZombieIndex13(&mScene, ZOMBIE_INDEX13_NONE), nullptr);
    EXPECT_EQ(ResolveZombieIndex13(&mScene, 2), mReferences.GetZombieInfo(2));
    // Without a scene every reference is none, and the bytes consumed are the same.
    cPacketBuffer again(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    ReadZombieRef(nullptr, again);
    // This is the index 3 that resolved above, so here the null comes from the missing scene. Two
    // references of two bytes put the cursor at 4.
    EXPECT_EQ(ReadZombieRef(nullptr, again), nullptr);
    EXPECT_EQ(again.GetPosition(), 4);
}

// Writes a snapshot, checks its size and reads it back. The matrix is not sent as 16 numbers: its
// rotation goes as a quaternion of halves and its translation as a half vector, so scale or shear
// would not survive the trip.
TEST(FieldEncodings, CollisionSnapshotCarriesRotationAndTranslationAsHalves) {
    tPropCollidedSnapshot snapshot;
    snapshot.mMatrix = MATRIX44::FromQuatTranslation(QUAT(0.0f, 0.0f, 0.0f, 1.0f), COORD3(2.0f, 4.0f, -8.0f));
    snapshot.mContactPoint = COORD3(0.5f, 1.0f, 0.0f);
    uint8_t bytes[32] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    WritePropCollidedSnapshot(writer, snapshot);
    // Three half vectors of 6 bytes and one quaternion of 8 make 26 bytes.
    EXPECT_EQ(writer.GetPosition(), 6 + 6 + 8 + 6);
    tPropCollidedSnapshot back;
    cPacketBuffer reader(bytes, writer.GetPosition(), cPacketBuffer::MODE_BINARY);
    ReadPropCollidedSnapshot(reader, back);
    EXPECT_EQ(reader.GetPosition(), writer.GetPosition());
    // Half floats are inexact, so the values are compared within 0.01. The translation is read
    // from the rebuilt matrix, which also shows that the reader puts both parts back together.
    EXPECT_NEAR(back.mMatrix.GetTranslation().z, -8.0f, 0.01f);
    EXPECT_NEAR(back.mContactPoint.x, 0.5f, 0.01f);
}

TEST(FieldEncodings, NamesAreBoundedStringsReadIntoNameStrings) {
    uint8_t bytes[] = {'l', 'e', 'v', 'e', 'l', '0', '1', 0};
    cPacketBuffer reader(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    cStringName name;
    ReadName64(reader, name);
    EXPECT_STREQ(name.GetText(), "level01");
    // Seven characters and the terminator. The zero is the last byte of the buffer, so a reader
    // that looked one byte further would overrun.
    EXPECT_EQ(reader.GetPosition(), 8);
}

TEST(FieldEncodings, PeerNamesBecomePathsOnlyWhenBare) {
    // A dot inside a name is accepted, as in the second one. The rejected list below covers the
    // empty name, the parent directory, both kinds of slash, a colon and a control character, and
    // the null pointer is answered with false as well.
    for (const char* name : {"intro_01", "cs_boss.txt"}) EXPECT_TRUE(IsBareEventName(name)) << name;
    for (const char* name : {"", "..", "../save", "a/b", "a\\b", "c:x", "tab\there"}) {
        EXPECT_FALSE(IsBareEventName(name)) << name;
    }
    EXPECT_FALSE(IsBareEventName(nullptr));
}

// ---- The event base and the envelope ----

TEST(BroadcastEventBase, HeaderByteStampsUserAndSequenceAndAssertsOutsideTheirBits) {
    cGenericBroadcastEvent event(BROADCAST_TYPE_DEBUG);
    // The header is one byte with the user in the top two bits and the sequence in the low six. 2
    // << 6 is 0x80, and with 5 that gives 0x85. The next stamp uses the largest values, 3 and 63,
    // and fills the byte.
    event.StampHeader(2, 5);
    EXPECT_EQ(event.mPacked, 0x85u);
    event.StampHeader(3, 63);
    EXPECT_EQ(event.mPacked, 0xFFu);
    char text[32] = {};
    cPacketBuffer dump(text, sizeof(text), cPacketBuffer::MODE_TEXT);
    event.StampHeader(2, 5);
    event.DumpText(nullptr, dump);
    // The dump shows the user as one more than the stamped value, so 2 appears as 3, while the
    // sequence is shown as it is.
    EXPECT_STREQ(text, "U=3 S=5 ");
    // Checked before the values out of range follow, so an assert raised by the valid stamps
    // cannot be mistaken for one of theirs.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);

    // 4 is the first user that does not fit two bits and 64 the first sequence that does not fit
    // six. Each would spill into the neighbouring bits, which is what the asserts report.
    event.StampHeader(4, 0);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("out of bounds - player id"));
    event.StampHeader(0, 64);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("out of bounds - seq num"));
    // The recorder keeps what it saw, so it is cleared here for the next check and again at the
    // end for the tests that follow.
    testsupport::cAssertRecorder::Clear();

    // A dump that fills its buffer reports it.
    char small[4];
    cPacketBuffer cut(small, sizeof(small), cPacketBuffer::MODE_TEXT);
    event.DumpText(nullptr, cut);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("stomped memory"));
    testsupport::cAssertRecorder::Clear();
}

// Checks one routing decision in three places that have to agree: whether the event is sent,
// whether it runs on this machine, and which flags the envelope carries. The result depends on the
// mode and on whether this machine is the host.
TEST(BroadcastEventBase, RoutingModesDecideTheNetworkTheLocalMachineAndTheEnvelopeFlags) {
    constexpr uint32_t NET = tBroadcastMessage::FLAG_TO_NETWORK;
    constexpr uint32_t LOCAL = tBroadcastMessage::FLAG_TO_SCENE | tBroadcastMessage::FLAG_TO_ACTIVE_OBJECT;
    constexpr uint32_t NO_LOCAL = tBroadcastMessage::FLAG_NO_LOCAL;
    // One mode on a host or a client. An event that is sent but not run here keeps the scene and
    // active object flags and adds NO_LOCAL; one that is neither sent nor run has no routing flags
    // at all. The to-host mode shows the split: a client sends it without running it, and the host
    // runs it without sending.
    struct tCase {
        int32_t mMode;
        bool mHost;
        bool mSends;
        bool mProcessed;
        uint32_t mFlags;  // beside the type, the send flag and the no-position flag
    };
    const tCase cases[] = {
        {BROADCAST_NORMAL, true, true, true, NET | LOCAL},
        {BROADCAST_LOCAL_ONLY, false, false, true, LOCAL},
        {BROADCAST_NET_ONLY, true, true, false, NET | LOCAL | NO_LOCAL},
        {BROADCAST_HOST_ONLY, true, true, true, NET | LOCAL},
        {BROADCAST_HOST_ONLY, false, false, false, 0},
        {BROADCAST_TO_HOST_ONLY, true, false, true, LOCAL},
        {BROADCAST_TO_HOST_ONLY, false, true, false, NET | LOCAL | NO_LOCAL},
        {BROADCAST_SKIP_COMPLETELY, true, false, false, 0},
        {6, true, false, true, LOCAL},  // outside the table: local only
        {-1, false, false, true, LOCAL},
    };
    for (const tCase& entry : cases) {
        cGenericBroadcastEvent event(BROADCAST_TYPE_DEBUG);
        event.mRoutingMode = entry.mMode;
        const char* mode = cBroadcastEvent::GetModeName(entry.mMode);
        EXPECT_EQ(event.ShouldSendToNetwork(entry.mHost), entry.mSends) << mode << entry.mHost;
        EXPECT_EQ(event.IsProcessedLocally(entry.mHost), entry.mProcessed) << mode << entry.mHost;
        tBroadcastMessage envelope;
        // The three zeros are the position, and a zero position sets the no-position flag. That is
        // why the flag is part of the expected word in each case.
        envelope.Init(BROADCAST_TYPE_DEBUG, entry.mMode, 1, 0.0f, 0.0f, 0.0f, entry.mHost);
        // The whole flag word is compared, not single bits, so a stray flag fails as well. The
        // event type sits in bits 8 and up; 136 is the debug event's number.
        EXPECT_EQ(envelope.mFlags,
                  (136u << 8) | tBroadcastMessage::FLAG_FROM_SEND | tBroadcastMessage::FLAG_NO_POSITION | entry.mFlags)
            << mode << entry.mHost;
    }
    EXPECT_STREQ(cBroadcastEvent::GetModeName(6), "bad broadcast");
    EXPECT_STREQ(cBroadcastEvent::GetModeName(-1), "bad broadcast");
    EXPECT_STREQ(cBroadcastEvent::GetModeName(5), "Skip-Completely");
    EXPECT_STREQ(cBroadcastEvent::GetModeName(0), "Normal");
}

TEST(BroadcastEventBase, EnvelopeWireFormCarriesThePositionOnlyWhenThereIsOne) {
    const uint8_t event[] = {0x41, 0x07};
    tBroadcastMessage envelope;
    // A position with one nonzero part is enough for it to be sent. The wire size is then the
    // event's 2 bytes and 16 more: 4 for the flags, 4 for the word and 8 for the packed position.
    envelope.Init(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, BROADCAST_NORMAL, 1, 1.0f, 0.0f, 0.0f, true);
    envelope.SetLength(2);
    envelope.mWord = 0xA1B2C3D4;
    EXPECT_EQ(envelope.GetWireSize(), 2 + 16);
    uint8_t unit[32] = {};
    ASSERT_EQ(envelope.WriteToWire(event, unit, sizeof(unit)), 18);
    // The low byte of the flags is the event's length, 2, and the byte above it is the type, 0x85
    // = 133. Both come out of the one 32-bit word, so SetLength must run before the envelope is
    // written.
    EXPECT_EQ(Bytes(unit, 4), (std::vector<uint8_t>{0x00, 0x33, 0x85, 0x02}));  // flags, big-endian
    EXPECT_EQ(Bytes(unit + 4, 4), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(Bytes(unit + 16, 2), Bytes(event, 2));
    EXPECT_EQ(envelope.WriteToWire(event, unit, 17), 0);  // does not fit: nothing

    tBroadcastMessage read;
    // The return value is where the event's own bytes begin in the unit: 16 with a position, as
    // here, and 8 without one.
    EXPECT_EQ(read.ReadFromWire(unit, 18), 16);
    EXPECT_EQ(read.mFlags, envelope.mFlags);
    EXPECT_EQ(read.mWord, envelope.mWord);
    // The position goes through the 21-bit packing, so the expected value is packed and unpacked
    // in the same way and not compared with 1.0f.
    EXPECT_EQ(read.mPosition[0], Packed21ToFloat(FloatToPacked21(1.0f)));

    tBroadcastMessage still;
    still.Init(BROADCAST_TYPE_DEBUG, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    still.SetLength(1);
    EXPECT_EQ(still.GetWireSize(), 1 + 8);

    struct tCase {
        const char* mName;
        std::vector<uint8_t> mUnit;
    };
    // Each unit breaks one rule. A first byte of 0x01 marks no position, so 0x00 in the second
    // case calls for eight more bytes that are absent. 0x9E is 158, one above the last type. In
    // the last case the length says 3 while two bytes follow the header.
    const tCase malformed[] = {
        {"shorter than flags and word", {0x01, 0x00, 0x88, 0x01, 0, 0, 0}},
        {"position missing", {0x00, 0x30, 0x88, 0x01, 0, 0, 0, 0, 0x40}},
        {"type above the table", {0x01, 0x30, 0x9E, 0x01, 0, 0, 0, 0, 0x40}},
        {"no event bytes", {0x01, 0x30, 0x88, 0x00, 0, 0, 0, 0}},
        {"length beyond the unit", {0x01, 0x30, 0x88, 0x03, 0, 0, 0, 0, 0x40, 0x00}},
    };
    for (const tCase& entry : malformed) {
        tBroadcastMessage parsed;
        EXPECT_EQ(parsed.ReadFromWire(entry.mUnit.data(), static_cast<int32_t>(entry.mUnit.size())), -1) << entry.mName;
    }
}

// ---- The type table ----

TEST(BroadcastEventTable, EveryTypeBuildsItsFreshEventAndReadsBackWhatItWrote) {
    // Walks the whole table and takes each type through its life: construct, stamp, write, rebuild
    // from the bytes, destroy. No scene is passed, so references are written and read as none, and
    // a new type is covered as soon as it is in the table.
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
        const tBroadcastEventClass* eventClass = GetBroadcastEventClass(type);
        ASSERT_NE(eventClass, nullptr) << type;
        EXPECT_STREQ(eventClass->mName, cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type)));
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        // The storage is zeroed before the event is built, unlike cFreshEvent, which fills it with
        // 0xA5 to bring out fields that were left unset.
        std::memset(storage, 0, sizeof(storage));
        cBroadcastEvent* event = ConstructBroadcastEvent(type, storage, sizeof(storage));
        ASSERT_NE(event, nullptr) << type;
        EXPECT_EQ(event->mBroadcastType, type);
        EXPECT_EQ(event->mRoutingMode,
                  type == BROADCAST_TYPE_DAY_NIGHT_TRANSITION ? BROADCAST_HOST_ONLY : BROADCAST_NORMAL)
            << type;
        EXPECT_EQ(event->mPacked, 0u) << type;
        event->StampHeader(1, 9);
        uint8_t bytes[256] = {};
        cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
        event->WriteHeader(nullptr, writer);
        ASSERT_FALSE(writer.HasOverrun()) << type;
        ASSERT_LE(writer.GetPosition(), MAX_BROADCAST_EVENT_BYTES) << type;
        tBroadcastMessage envelope;
        envelope.Init(type, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        // The length must be exactly what the event wrote. The rebuild refuses an event that
        // leaves bytes over or runs out of them, so this also proves that each reader takes what
        // its writer gives.
        envelope.SetLength(writer.GetPosition());
        // The copy gets storage of its own, so nothing in it can come from the original, which is
        // still alive here.
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t rebuilt[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* copy =
            RebuildBroadcastEvent(nullptr, envelope, bytes, writer.GetPosition(), rebuilt, sizeof(rebuilt));
        ASSERT_NE(copy, nullptr) << type;
        // User 1 and sequence 9 give (1 << 6) | 9 = 0x49. The header thus went through the bytes,
        // since a fresh event would have 0.
        EXPECT_EQ(copy->mPacked, 0x49u) << type;
        // Events built in given storage have to be destroyed by hand: the array ends with the loop
        // body, but it does not run an event's destructor, and some events own memory outside it
        // through their names.
        DestroyBroadcastEventInPlace(copy);
        DestroyBroadcastEventInPlace(event);
    }
    EXPECT_EQ(GetBroadcastEventClass(NUM_BROADCAST_EVENT_TYPES), nullptr);
    EXPECT_EQ(GetBroadcastEventClass(-1), nullptr);
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE + 16];
    // One byte too few must give no event. The next call passes enough room but starts one byte
    // off the alignment; the 16 extra bytes of the array keep that range inside it.
    EXPECT_EQ(ConstructBroadcastEvent(1, storage, BROADCAST_EVENT_BUFFER_SIZE - 1), nullptr);
    EXPECT_EQ(ConstructBroadcastEvent(1, storage + 1, BROADCAST_EVENT_BUFFER_SIZE), nullptr);
}

TEST(BroadcastEventTable, TypeNamesRunFromNetMessageToRemotePlayerReady) {
    // The numbers are signed so that -1 can be listed. The cast below turns it into the largest
    // 32-bit value, which has to be answered with "invalid" just like 158, the first number past
    // the table.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "NetMessage"},
        {17, "PropCreationRequest"},
        {37, "CreateZombie"},
        {39, "BulkDestroyZombie"},
        {111, "BulkMissionActionExecute"},
        {132, "NegotiateOperation"},
        {133, "DayNightTransition"},
        {157, "RemotePlayerReady"},
        {158, "invalid"},
        {-1, "invalid"},
    };
    for (const auto& [type, name] : cases) {
        EXPECT_STREQ(cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type)), name) << type;
    }
}

// The storage every event is rebuilt in, holding the fresh event of a type.
class cFreshEvent {
public:
    // Fills the storage with a pattern before building, then keeps the pointer to the event. If no
    // event can be built the pointer is null, so a caller has to check Get() before it uses As.
    explicit cFreshEvent(int32_t type) {
        std::memset(mStorage, 0xA5, sizeof(mStorage));  // what a fresh event leaves unset shows
        mEvent = ConstructBroadcastEvent(type, mStorage, sizeof(mStorage));
    }
    ~cFreshEvent() { DestroyBroadcastEventInPlace(mEvent); }
    // mEvent points into this object's own storage. A copy would point into the storage of the
    // object it came from, and the two destructors would destroy one event twice.
    cFreshEvent(const cFreshEvent&) = delete;
    cFreshEvent& operator=(const cFreshEvent&) = delete;
    // Checks the type number and then casts. The check is an EXPECT because ASSERT needs a
    // function without a return value, so on a mismatch the failure is recorded and the cast still
    // happens.
    template <class tEvent>
    tEvent& As() const {
        EXPECT_EQ(mEvent->mBroadcastType, tEvent::TYPE);
        return *static_cast<tEvent*>(mEvent);
    }
    // For classes that serve more than one type, such as cDynamicPropBroadcastEvent for 15 and
    // 151. Those cases cast the pointer themselves and compare the type number by hand.
    cBroadcastEvent* Get() const { return mEvent; }

private:
    // ConstructBroadcastEvent returns null for storage that is too small or out of alignment, so
    // both the size and the alignas are needed here.
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t mStorage[BROADCAST_EVENT_BUFFER_SIZE];
    cBroadcastEvent* mEvent = nullptr;
};

bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsIdentity(const QUAT& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }
// Compares bytes with a default-built matrix, which stands for the identity. Unlike the
// comparisons above it is bitwise, so a -0.0 in place of 0.0 would count as different.
bool IsIdentity(const MATRIX44& m) { return std::memcmp(m.m, MATRIX44().m, sizeof(m.m)) == 0; }

// Pins the values an event holds before anyone fills it in. They matter because an event built
// without arguments can be written as it is, and the receiver then has to see none values. Player
// fields, for instance, start at 4, one above the largest index the two header bits can carry.
TEST(BroadcastEventTable, FreshEventsHoldTheNoneValuesOfTheirFields) {
    struct tCase {
        int32_t mType;
        // A predicate that looks at one fresh event. It is a plain function pointer, so it sees
        // nothing but its argument.
        bool (*mIsFresh)(const cFreshEvent&);
    };
    const tCase cases[] = {
        {0, [](const cFreshEvent& e) { return e.As<cNetMessageBroadcastEvent>().mMessage == 4; }},
        {1,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieHitActorBroadcastEvent>();
             return event.mAttackType == 36 && !event.mZombie && !event.mActor && event.mHitDirection == 0.0f;
         }},
        {2,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPlayerEnterExitVehicleBroadcastEvent>();
             return event.mAction == 7 && event.mSeatIndex == -1 && !event.mActor && !event.mProp;
         }},
        {4, [](const cFreshEvent& e) { return e.As<cDoorInteractionBroadcastEvent>().mNextDoorState == 13; }},
        {5, [](const cFreshEvent& e) { return e.As<cSwapPropStateBroadcastEvent>().mState == 2; }},
        {6,
         [](const cFreshEvent& e) {
             // A fresh field is not necessarily 0 or -1: mBitfield starts at 1 here, so clearing
             // the whole event to zero would not replace its constructor.
             auto& event = e.As<cPlayerAttachToObjectDataBroadcastEvent>();
             return event.mKind == 2 && event.mAction == 0 && event.mState == 0 && event.mBitfield == 1;
         }},
        {7,
         [](const cFreshEvent& e) {
             auto& event = e.As<cUpdatePropAttachmentDataBroadcastEvent>();
             return event.mBone == -1 && IsIdentity(event.mRot) && IsZero(event.mPos);
         }},
        {11,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieTakingDamageBroadcastEvent>();
             return event.mPropID == -1 && event.mZombieAnimationToPlay == -1 &&
                    event.mArbitrarySlicedZombieIndex == -1 && event.mWeaponActionDefIndex == 255 &&
                    IsIdentity(event.mSnapshot.mMatrix);
         }},
        {12,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieKilledByBladcycleBroadcastEvent>();
             return event.mPlayerIndex == -1 && event.mZombieIndex == -1;
         }},
        {13,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieExplodeLimbsBroadcastEvent>();
             return event.mAttackType == 36 && event.mPlayerId == 4 && !event.mFlags[0] && !event.mFlags[1];
         }},
        {14,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieActorInteractBroadcastEvent>();
             return event.mAction == 6 && event.mSyncBone == 2 && event.mForceZombieState == 56;
         }},
        {15,
         [](const cFreshEvent& e) {
             auto* event = static_cast<cDynamicPropBroadcastEvent*>(e.Get());
             return event->mBroadcastType == 15 && !event->mProp;
         }},
        {17,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPropCreationRequestBroadcastEvent>();
             return event.mParams.mInstanceId == -1 && IsIdentity(event.mParams.mRotation) &&
                    event.mParams.mName.GetLength() == 0 && event.mType == 6 && !event.mActor &&
                    event.mBreakableSpawnCategory == -1 && event.mVisibleDistance == -1.0f && event.mPropState == -1 &&
                    event.mMirroredParentPropId == -1;
         }},
        {18,
         [](const cFreshEvent& e) {
             // An event held inside another one runs its own constructor. The inner event
             // therefore has its own type number, 19, and its own none values.
             auto& event = e.As<cMinigameActionBroadcastEvent>();
             const auto& points = event.mPointsChange;
             return event.mAction == 7 && event.mMinigame == -1 && event.mMinigameIndexForCurrentRound == -1 &&
                    points.mBroadcastType == 19 && points.mPlayerThatScored == 4 && points.mTotalScore == -1 &&
                    points.mPointsScored == -1;
         }},
        {20,
         [](const cFreshEvent& e) {
             auto* event = static_cast<cAttachPropToPlayerBroadcastEvent*>(e.Get());
             return event->mBroadcastType == 20 && event->mAttachType == -1;
         }},
        {21, [](const cFreshEvent& e) { return e.As<cAttachZombieToMoveableBroadcastEvent>().mType == 2; }},
        {25, [](const cFreshEvent& e) { return e.As<cPropActionBroadcastEvent>().mAction == 8; }},
        {26,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPropThrownBroadcastEvent>();
             return event.mThrower.mKind == tEventObjectRef::KIND_NONE && IsZero(event.mPosition) &&
                    IsIdentity(event.mRotation) && IsZero(event.mVelocity) && IsZero(event.mSpin);
         }},
        {27,
         [](const cFreshEvent& e) {
             auto& event = e.As<cStaticPropDestroyedBroadcastEvent>();
             return event.mPropId == 0 && event.mColMeshIndex == -1 && event.mRenderMeshIndex == -1;
         }},
        {28,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPropBreakageBroadcastEvent>();
             // The storage was filled with 0xA5 beforehand, so a zero in element 31 shows that the
             // constructor clears the piece array at least that far and does not rely on the count
             // of 0.
             return event.mNumPiecesAvailable == 0 && event.mPieces[31].mEnableMeshBits == 0;
         }},
        {30,
         [](const cFreshEvent& e) {
             auto& event = e.As<cRecycleQueueSyncBroadcastEvent>();
             // The queue's entries are preset to 0xFFFF even though the count is 0. Looking at
             // both element 0 and element 63 catches a constructor that sets just the first.
             return event.mPlayerID == 4 && event.mEntryCount == 0 && event.mEntries[0] == 0xFFFF &&
                    event.mEntries[63] == 0xFFFF;
         }},
        {31,
         [](const cFreshEvent& e) {
             auto& event = e.As<cLaunchProjectileBroadcastEvent>();
             return event.mNewPropRawInstanceId == -1 && IsIdentity(event.mRotation) && IsZero(event.mVelocity);
         }},
        {33,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieConstraintBroadcastEvent>();
             return event.mAction == 2 && event.mBoneIndex == -1;
         }},
        {34,
         [](const cFreshEvent& e) {
             auto& event = e.As<cSpawnNPCBroadcastEvent>();
             return event.mRawInstanceId == -1 && event.mHeading == 0.0f && event.mCinematicSkeleton == 1 &&
                    event.mDefaultBehaviour == -1 && event.mPlayerId == 4 && event.mDurability == -1.0f &&
                    event.mName[0] == '\0';
         }},
        {35, [](const cFreshEvent& e) { return e.As<cDestroyNPCBroadcastEvent>().mAction == 3; }},
        {36, [](const cFreshEvent& e) { return e.As<cAttachToNPCBroadcastEvent>().mAction == 5; }},
        {37,
         [](const cFreshEvent& e) {
             auto& event = e.As<cCreateZombieBroadcastEvent>();
             return event.mFlags == 0 && IsZero(event.mPosition) && event.mInitialState == -1 &&
                    event.mPreAttachedItemRawInstanceId == -1;
         }},
        {38,
         [](const cFreshEvent& e) {
             auto& event = e.As<cDestroyZombieBroadcastEvent>();
             return event.mAction == 4 && event.mPlayerId == 4 && !event.mZombie;
         }},
        {40,
         [](const cFreshEvent& e) {
             auto& event = e.As<cHamstroBallActionBroadcastEvent>();
             return event.mAction == 5 && event.mPlayerId == 4 && event.mOffensePlayerId == 4 &&
                    event.mDefensePlayerId == 4 && event.mWinnerPlayerId == 4 && event.mBumperInfoIndex == -1 &&
                    event.mOtherBumperInfoIndex == -1;
         }},
        {43,
         [](const cFreshEvent& e) {
             auto& event = e.As<cMinigameTankActionBroadcastEvent>();
             return event.mAction == 3 && event.mNewTarget == -1 && event.mOldTarget == -1;
         }},
        {46,
         [](const cFreshEvent& e) {
             // The creation request inside is a full event of type 17 with its own none values, so
             // the receiver reads a valid request even if nothing was filled in.
             auto& event = e.As<cCreateCombinationPropBroadcastEvent>();
             return event.mAction == 0 && !event.mActor && !event.mResultProp && event.mRequest.mBroadcastType == 17 &&
                    event.mRequest.mParams.mInstanceId == -1;
         }},
        {47,
         [](const cFreshEvent& e) {
             auto& event = e.As<cCreatePropAndAttachToPlayerBroadcastEvent>();
             // The third option is on in a fresh event while the other three are off. The
             // constructor with arguments, tested below, leaves it on as well.
             return !event.mAttachOptions[0] && !event.mAttachOptions[1] && event.mAttachOptions[2] &&
                    !event.mAttachOptions[3] && !event.mUseExistingProp && !event.mCreatedProp;
         }},
        {48,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPlayHighLevelEffectsBroadcastEvent>();
             return event.mPropIndex == -1 && event.mPropEffectSubLocator == -1 && event.GetZombieIndex() == -1 &&
                    IsIdentity(event.mSnapshot.mMatrix);
         }},
        {49,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPlayerPutOnClothingBroadcastEvent>();
             return event.mAction == 3 && event.mBodyPart == -1 && event.mInstanceId == -1 &&
                    event.mClothingName[0] == '\0';
         }},
        {50, [](const cFreshEvent& e) { return e.As<cPlayerInteractWithComboStationBroadcastEvent>().mAction == 4; }},
        {51,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPlayCinematicBroadcastEvent>();
             return event.mPlayerId == 4 && event.mPostAction == 0;
         }},
        {52,
         [](const cFreshEvent& e) {
             auto& event = e.As<cVideoActionBroadcastEvent>();
             return event.mAction == 0 && event.mVideoName[0] == '\0' && event.mPlayOnFrontEnd && !event.mNegotiated;
         }},
        {54,
         [](const cFreshEvent& e) {
             auto& event = e.As<cKCBroadcastEvent>();
             return event.mAction == 2 && event.mMiniGameState == -1 && event.mTimedMiniGameState == -1;
         }},
        {57, [](const cFreshEvent& e) { return e.As<cBossMinigameBroadcastEvent>().mSecondFlag; }},
        {58,
         [](const cFreshEvent& e) {
             auto& event = e.As<cCreateAndThrowPropBroadcastEvent>();
             return event.mFlags[0] && event.mFlags[1] && event.mDetonationDelay == -1.0f;
         }},
        {63, [](const cFreshEvent& e) { return e.As<cPlayerHoldZombieBroadcastEvent>().mAction == 3; }},
        {71,
         [](const cFreshEvent& e) {
             auto* event = static_cast<cActorBroadcastEvent*>(e.Get());
             return event->mBroadcastType == 71 && !event->mActor;
         }},
        {72, [](const cFreshEvent& e) { return e.As<cActorScriptInfoBroadcastEvent>().mAnimState == 891; }},
        {78, [](const cFreshEvent& e) { return e.As<cActorActorCollisionGroupBroadcastEvent>().mDuration == -1.0f; }},
        {82, [](const cFreshEvent& e) { return e.As<cZombieInteractWithObjectBroadcastEvent>().mAction == 2; }},
        {83,
         [](const cFreshEvent& e) {
             auto& event = e.As<cBossBattleActionBroadcastEvent>();
             return event.mAction == 12 && event.mBattleType == -1 && event.mMessageType == -1;
         }},
        {87, [](const cFreshEvent& e) { return e.As<cMicroGameActivateBroadcastEvent>().mActivate; }},
        {92, [](const cFreshEvent& e) { return e.As<cSlotMachineHugeVideoPokerBroadcastEvent>().mCommand == 5; }},
        {96, [](const cFreshEvent& e) { return e.As<cPropEngagmentBroadcastEvent>().mAction == 2; }},
        {97,
         [](const cFreshEvent& e) {
             auto& event = e.As<cBulletHitDynamicPropBroadcastEvent>();
             return event.mZoneId == -1 && event.mMaterial == -1 && IsZero(event.mHitNormal);
         }},
        {99,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPokerAttachNpcBroadcastEvent>();
             return event.mAction == 2 && event.mSeatIndex == -1;
         }},
        {100,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPokerActionBroadcastEvent>();
             // Starts with one word of the turn card and one of the river card. The loop then adds
             // both words of each dealt card, and a single nonzero word turns the result false for
             // good.
             bool cleared = event.mTurnCard.mWords[0] == 0 && event.mRiverCard.mWords[1] == 0;
             for (const auto& card : event.mDealCards) cleared = cleared && card.mWords[0] == 0 && card.mWords[1] == 0;
             return event.mAction == 24 && event.mAnimationState == 891 && event.mSeatIndex == -1 &&
                    event.mSeat == -1 && cleared;
         }},
        {104, [](const cFreshEvent& e) { return e.As<cGrellPosedZombieBroadcastEvent>().mPosedIndex == -1; }},
        {106,
         [](const cFreshEvent& e) {
             auto& event = e.As<cZombieHealthChangeBroadcastEvent>();
             return event.mAttackType == 36 && event.mPropID == -1;
         }},
        {108,
         [](const cFreshEvent& e) {
             auto& event = e.As<cMissionTriggerBroadcastEvent>();
             return event.mAction == 12 && event.mPlayerId == 4;
         }},
        {109, [](const cFreshEvent& e) { return e.As<cMissionManageBroadcastEvent>().mAction == 2; }},
        {110, [](const cFreshEvent& e) { return e.As<cMissionActionExecuteBroadcastEvent>().mPlayerId == 4; }},
        {115,
         [](const cFreshEvent& e) {
             auto& event = e.As<cPropWeaponAnimBankLoadBroadcastEvent>();
             return event.mAction == 1 && event.mPlayerId == 4 && event.mSlotId == -1;
         }},
        {116, [](const cFreshEvent& e) { return e.As<cTriggerVolumeActionBroadcastEvent>().mAction == 2; }},
        {118, [](const cFreshEvent& e) { return e.As<cZombieSpawnAttachedToPropBroadcastEvent>().mAction == 2; }},
        {119, [](const cFreshEvent& e) { return e.As<cSetNPCLogicBroadcastEvent>().mAction == -1; }},
        {121, [](const cFreshEvent& e) { return e.As<cHostBootBroadcastEvent>().mLogoutReason == 15; }},
        {122,
         [](const cFreshEvent& e) {
             auto& event = e.As<cQuitOnlineBroadcastEvent>();
             return event.mLogoutReason == 15 && event.mDeferred;
         }},
        {123, [](const cFreshEvent& e) { return e.As<cPlayerAttachmentToVehicleBroadcastEvent>().mSeatIndex == 0; }},
        {131,
         [](const cFreshEvent& e) {
             auto& event = e.As<cNPCPartyBroadcastEvent>();
             return event.mAction == 0 && event.mNPCName[0] == '\0';
         }},
        {132,
         [](const cFreshEvent& e) {
             auto& event = e.As<cNegotiateOperationBroadcastEvent>();
             return event.mAction == 7 && event.mOpType == 10 && event.mPlayerId == 4 && event.mTutorialType == -1 &&
                    event.mStringId == 0 && event.mTimer == -1.0f && event.mLevel == -1 &&
                    event.mSpawnPoint[0] == '\0' && !event.mTriggerVolume;
         }},
        {133,
         [](const cFreshEvent& e) {
             auto& event = e.As<cDayNightTransitionBroadcastEvent>();
             // The one event whose fresh routing mode is not normal; the table test above makes
             // the same exception for it.
             return event.mRoutingMode == BROADCAST_HOST_ONLY && event.mAction == 3;
         }},
        {134,
         [](const cFreshEvent& e) {
             auto& event = e.As<cEnemyTargetChangeBroadcastEvent>();
             return !event.mNewTarget.mZombie && !event.mNewTarget.mActor &&
                    IsZero(event.mNewTarget.mLastKnownPosition);
         }},
        {138, [](const cFreshEvent& e) { return e.As<cAutoVardoPropSyncCheckBroadcastEvent>().mSyncSuccesful; }},
        {147,
         [](const cFreshEvent& e) {
             auto& event = e.As<cComboGarageInteractionBroadcastEvent>();
             return event.mType == 0 && event.mTextureSubType == 0 && event.mAnimState == 62;
         }},
        {149, [](const cFreshEvent& e) { return e.As<cGunshipDestroyGeoBroadcastEvent>().mAction == 3; }},
        {151,
         [](const cFreshEvent& e) {
             auto* event = static_cast<cDynamicPropBroadcastEvent*>(e.Get());
             return event->mBroadcastType == 151 && !event->mProp;
         }},
        {155,
         [](const cFreshEvent& e) { return !e.As<cPostWatchMovieInTheatreBroadcastEvent>().mWatchedMovieCompletely; }},
        {156,
         [](const cFreshEvent& e) {
             auto& event = e.As<cQueenBeeBehaviourChangeBroadcastEvent>();
             return event.mBehaviour == 0 && IsZero(event.mPosition);
         }},
    };
    for (const tCase& entry : cases) {
        // Made anew for each case, so the event is destroyed at the end of the pass, before the
        // next type is built.
        cFreshEvent fresh(entry.mType);
        // Has to stop the test, because the predicates use the event without checking it for null.
        ASSERT_NE(fresh.Get(), nullptr) << entry.mType;
        EXPECT_TRUE(entry.mIsFresh(fresh)) << cBroadcastEvent::GetTypeName(static_cast<uint32_t>(entry.mType));
    }
}

TEST(BroadcastEventTable, ArgumentConstructorsTakeTheirPayloadAndKeepTheFreshHeader) {
    // These pointers are made-up addresses. The constructors may store them and the test may
    // compare them, but nothing here may follow them.
    auto* actor = reinterpret_cast<cGameActor*>(uintptr_t{0x100});
    auto* prop = reinterpret_cast<cDynamicProp*>(uintptr_t{0x200});
    // The pool is shared by the whole program, so the checks below compare with this starting
    // value and do not expect zero.
    const int32_t namesInUse = cStringName::LongNamePoolInUse();
    {
        // A fresh combination event in the rebuild storage releases its request's name with it.
        cFreshEvent combination(46);
        // The name is long enough to leave the string's inline storage and take an entry in the
        // pool. A short name would not change the count, and the test could not see whether it was
        // released.
        combination.As<cCreateCombinationPropBroadcastEvent>().mRequest.mParams.mName.Set(
            "a_prop_name_long_enough_to_leave_the_inline_storage");
        EXPECT_EQ(cStringName::LongNamePoolInUse(), namesInUse + 1);
    }
    // The block's end ran the destructor of cFreshEvent, which destroys the event in place and
    // with it the request and its name. Had the storage just been dropped, the count would still
    // be one higher.
    EXPECT_EQ(cStringName::LongNamePoolInUse(), namesInUse);
    cPropCreationRequestBroadcastEvent request;
    request.mParams.mInstanceId = 12;
    request.mParams.mName.Set("a_prop_name_long_enough_to_leave_the_inline_storage");
    request.StampHeader(1, 2);
    // The flags fill options 0, 1 and 3 in that order: true, false and, after the request, true.
    // Option 2 has no argument and keeps its fresh value of true.
    cCreatePropAndAttachToPlayerBroadcastEvent attach(actor, true, false, request, true);
    EXPECT_EQ(attach.mActor, actor);
    EXPECT_TRUE(attach.mAttachOptions[0] && !attach.mAttachOptions[1] && attach.mAttachOptions[2] &&
                attach.mAttachOptions[3]);
    EXPECT_EQ(attach.mRequest.mParams.mInstanceId, 12);
    EXPECT_STREQ(attach.mRequest.mParams.mName.GetText(), request.mParams.mName.GetText());
    EXPECT_EQ(attach.mRequest.mPacked, request.mPacked);          // the copy carries the header
    EXPECT_EQ(cStringName::LongNamePoolInUse(), namesInUse + 2);  // the copy owns its own name
    // The outer event has its own header, which stays unstamped even though the request copied
    // into it has one.
    EXPECT_EQ(attach.mPacked, 0u);
    EXPECT_FALSE(attach.mUseExistingProp);

    cSpawnNPCBroadcastEvent spawn(1, 2, 3, "a_name_of_more_than_thirty_two_characters", 5, 0.5f);
    EXPECT_STREQ(spawn.mName, "a_name_of_more_than_thirty_two_");  // the field's 31 characters kept
    // This constructor sets the heading to -1, whereas the event built without arguments starts at
    // 0. The two ways of making the event are not interchangeable.
    EXPECT_EQ(spawn.mHeading, -1.0f);
    EXPECT_EQ(spawn.mRawInstanceId, -1);

    cPropEngagmentBroadcastEvent engagement(prop, actor, 0);
    EXPECT_EQ(engagement.mAction, 0);
    cAudioOnVardoBroadcastEvent audio(actor, 2);
    // The class takes its type number as an argument, so one class can serve several types that
    // carry nothing but an actor.
    cActorBroadcastEvent clearHit(71, actor);
    // The loop goes over events made through constructors with arguments and checks that none of
    // them leaves the routing mode unset or changed.
    for (cBroadcastEvent* event : {static_cast<cBroadcastEvent*>(&attach), static_cast<cBroadcastEvent*>(&spawn),
                                   static_cast<cBroadcastEvent*>(&engagement), static_cast<cBroadcastEvent*>(&audio),
                                   static_cast<cBroadcastEvent*>(&clearHit)}) {
        EXPECT_EQ(event->mRoutingMode, BROADCAST_NORMAL) << event->mBroadcastType;
    }
    EXPECT_EQ(audio.mAudioOnVardoType, 2);
    EXPECT_EQ(clearHit.mActor, actor);
}

TEST(BroadcastEventTable, BulkEventsEmbedTheirRecordsAndReadNoMoreThanTheirTables) {
    cFreshEvent zombies(39);
    // A bulk event holds an array of complete single events, not of plain records. Each entry has
    // to be constructed, with type number, empty header and none values, although the count says
    // that none is in use.
    auto& bulk = zombies.As<cBulkDestroyZombieBroadcastEvent>();
    EXPECT_EQ(bulk.mNumData, 0);
    for (const cDestroyZombieBroadcastEvent& entry : bulk.mEntries) {
        ASSERT_EQ(entry.mBroadcastType, 38);
        ASSERT_EQ(entry.mPacked, 0u);
        ASSERT_EQ(entry.mAction, 4);
    }
    cFreshEvent actions(111);
    auto& missions = actions.As<cBulkMissionActionExecuteBroadcastEvent>();
    EXPECT_EQ(missions.mNumData, 0);
    for (const cMissionActionExecuteBroadcastEvent& entry : missions.mEntries) {
        ASSERT_EQ(entry.mBroadcastType, 110);
        ASSERT_EQ(entry.mPlayerId, 4);
    }

    // A writer keeps its count to the table.
    bulk.mNumData = 51;
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
    bulk.WriteHeader(nullptr, writer);
    ASSERT_EQ(writer.GetPosition(), 2 + 50 * 4);  // each record one 32-bit word
    EXPECT_EQ(Bytes(bytes, 6), (std::vector<uint8_t>{0x00, 50, 0x00, 0x02, 0x7F, 0xFC}));  // player 4, no zombie

    // A count as it arrives from another machine and whether it is accepted. For both bulk types
    // the pair around the table's size is tried: 50 and 51 zombies, 25 and 26 mission actions.
    struct tCase {
        int32_t mType;
        uint8_t mCount;
        bool mAccepted;
    };
    const tCase cases[] = {
        {39, 0, true}, {39, 50, true}, {39, 51, false}, {39, 255, false}, {111, 25, true}, {111, 26, false},
    };
    for (const tCase& entry : cases) {
        // The records follow the count: four bytes a zombie, nine a mission action (all zero).
        const int32_t recordSize = entry.mType == 39 ? 4 : 9;
        // 255 zombies would need 1022 bytes, more than an event may have. Capping the length keeps
        // the unit itself acceptable, so that the count is what leads to the refusal.
        const int32_t length = std::min(2 + entry.mCount * recordSize, MAX_BROADCAST_EVENT_BYTES);
        std::vector<uint8_t> unit(static_cast<size_t>(length), 0);
        unit[0] = 0x41;
        unit[1] = entry.mCount;
        tBroadcastMessage envelope;
        envelope.Init(entry.mType, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        envelope.SetLength(length);
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* event =
            RebuildBroadcastEvent(nullptr, envelope, unit.data(), length, storage, sizeof(storage));
        EXPECT_EQ(event != nullptr, entry.mAccepted) << entry.mType << " " << int(entry.mCount);
        // For a refused count event is null here, so this line relies on the destroy function
        // accepting a null pointer.
        DestroyBroadcastEventInPlace(event);
    }
}

TEST(BroadcastEventTable, AWriterKeepsAnInventoryCountToItsTwelveItems) {
    // A count past the item arrays would send entries the event does not hold (the first list runs
    // into the second): the writer cuts it to the arrays, and what it sends reads back whole.
    struct tCase {
        // The counts set on the event and the counts that should remain. The second case has one
        // item too many, the third has both lists too long, and the first shows that a count of
        // exactly 12 is left alone.
        int32_t mFirst, mSecond;
        int32_t mSentFirst, mSentSecond;
    };
    const tCase cases[] = {{3, 12, 3, 12}, {13, 0, 12, 0}, {40, 200, 12, 12}};
    for (const tCase& c : cases) {
        cInventorySyncBroadcastEvent sync;
        sync.mP1ItemCount = c.mFirst;
        sync.mP2ItemCount = c.mSecond;
        uint8_t bytes[256] = {};
        cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
        sync.WriteHeader(nullptr, writer);
        ASSERT_FALSE(writer.HasOverrun()) << c.mFirst << " " << c.mSecond;
        // Looks at the event that was written, not at the copy: WriteHeader cuts the counts in the
        // event itself, so a sender that goes on using it sees the smaller numbers.
        EXPECT_EQ(sync.mP1ItemCount, c.mSentFirst);
        EXPECT_EQ(sync.mP2ItemCount, c.mSentSecond);
        // The length comes from the writer. If the count sent and the items sent disagreed, the
        // rebuild would find bytes left over or missing and return null.
        const int32_t length = writer.GetPosition();
        tBroadcastMessage envelope;
        envelope.Init(cInventorySyncBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        envelope.SetLength(length);
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* event = RebuildBroadcastEvent(nullptr, envelope, bytes, length, storage, sizeof(storage));
        ASSERT_NE(event, nullptr) << c.mFirst << " " << c.mSecond;
        const auto& read = *static_cast<cInventorySyncBroadcastEvent*>(event);
        EXPECT_EQ(read.mP1ItemCount, c.mSentFirst);
        EXPECT_EQ(read.mP2ItemCount, c.mSentSecond);
        DestroyBroadcastEventInPlace(event);
    }
    // A negative count loops over nothing and goes out as it is: the reader refuses the event, so no
    // machine empties the record it holds.
    cInventorySyncBroadcastEvent sync;
    sync.mP1ItemCount = -1;
    sync.mP2ItemCount = 5;
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
    sync.WriteHeader(nullptr, writer);
    ASSERT_FALSE(writer.HasOverrun());
    // The upper limit is applied to the counts, but a negative one is not raised to 0. An event
    // with 0 items would be valid and would tell the receiver that the inventory is empty.
    EXPECT_EQ(sync.mP1ItemCount, -1);
    const int32_t length = writer.GetPosition();
    tBroadcastMessage envelope;
    envelope.Init(cInventorySyncBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    envelope.SetLength(length);
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
    EXPECT_EQ(RebuildBroadcastEvent(nullptr, envelope, bytes, length, storage, sizeof(storage)), nullptr);
}

TEST(BroadcastEventTable, EventClassesWithFieldsKeepTheirBytes) {
    // Golden bytes of the classes this core carries, after the header byte 0x85.
    cLevelTransitionBroadcastEvent level;
    // Sets fields to values that can be told apart in the byte lists, so a swapped order shows.
    // The day-night event is left as it was built, which makes its one byte, 3, the fresh action.
    level.mAction = 1;
    level.mFlag = true;
    cNPCPartyBroadcastEvent party;
    // Sets the action together with the flag: the expected bytes show 7 for the action and then 1
    // for the value.
    party.SetPartyBuff(true);
    cPlayCinematicBroadcastEvent cinematic(2, "cs", false);
    cinematic.mPostAction = 1;
    // The id has four different bytes, so the expected 1, 2, 3, 4 pins the byte order. In the
    // cinematic's bytes it follows the player, the name with its terminator and the post action.
    cinematic.mPropInstanceId = 0x01020304;
    cDayNightTransitionBroadcastEvent dayNight;
    cGenericBroadcastEvent debug(BROADCAST_TYPE_DEBUG);
    struct tCase {
        cBroadcastEvent* mEvent;
        std::vector<uint8_t> mBytes;
    };
    const tCase cases[] = {
        {&level, {0x85, 1, 0x01}}, {&party, {0x85, 7, 1}}, {&cinematic, {0x85, 2, 'c', 's', 0, 1, 1, 2, 3, 4}},
        {&dayNight, {0x85, 3}},    {&debug, {0x85}},  // DebugEvent: its header only
    };
    for (const tCase& entry : cases) {
        // The same stamp for each event, (2 << 6) | 5 = 0x85, so the first byte is equal in every
        // row and the differences lie in the fields.
        entry.mEvent->StampHeader(2, 5);
        uint8_t bytes[256] = {};
        cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
        entry.mEvent->WriteHeader(nullptr, writer);
        EXPECT_EQ(Bytes(bytes, writer.GetPosition()), entry.mBytes)
            << cBroadcastEvent::GetTypeName(static_cast<uint32_t>(entry.mEvent->mBroadcastType));
    }
}

// A party event's NPC name is read to its terminator within the bytes received: a longer name than
// the field holds is cut, and never inside a character.
TEST(BroadcastEventTable, PartyNamesLongerThanTheFieldAreCutAtACharacter) {
    cNPCPartyBroadcastEvent named;
    named.SetNameText(nullptr, "x");
    named.StampHeader(2, 5);
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
    named.WriteHeader(nullptr, writer);
    // Writing a real event first gives the bytes that come before the name, without repeating
    // their layout here. The loop below keeps them and puts another name behind them, including
    // names that the event's own field could not hold.
    const int32_t nameAt = writer.GetPosition() - 2;  // the "x" and its terminator end the event
    ASSERT_EQ(bytes[nameAt], 'x');
    struct tCase {
        std::string mName;
        std::string mKept;
    };
    const std::string thirty(30, 'a');
    // The field keeps 31 bytes and a terminator. After 30 letters a two-byte character would end
    // at byte 32, so it is dropped whole and 30 remain; after 29 letters it ends at byte 31 and is
    // kept. The three-byte character after 30 letters goes the same way as the first.
    const tCase cases[] = {
        {std::string(40, 'n'), std::string(31, 'n')},
        {thirty + "\xC3\xA9zz", thirty},  // a two-byte character across the cut
        {std::string(29, 'a') + "\xC3\xA9zz", std::string(29, 'a') + "\xC3\xA9"},  // ends at the cut
        {thirty + "\xE2\x82\xAC", thirty},                                         // a three-byte one
        {"Jo", "Jo"},
    };
    for (const tCase& entry : cases) {
        std::vector<uint8_t> unit(bytes, bytes + nameAt);
        unit.insert(unit.end(), entry.mName.begin(), entry.mName.end());
        // The terminator ends the long name, and the reader has to go on to it even after its
        // field is full. If it stopped at 31 bytes, the rest would be left over and the rebuild
        // would refuse the event.
        unit.push_back(0);
        tBroadcastMessage envelope;
        envelope.Init(cNPCPartyBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        envelope.SetLength(static_cast<int32_t>(unit.size()));
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* event = RebuildBroadcastEvent(nullptr, envelope, unit.data(),
                                                       static_cast<int32_t>(unit.size()), storage, sizeof(storage));
        ASSERT_NE(event, nullptr) << entry.mName;
        const auto* party = static_cast<cNPCPartyBroadcastEvent*>(event);
        EXPECT_EQ(party->mAction, 5);
        EXPECT_EQ(std::string(party->mNPCName), entry.mKept) << entry.mName;
        DestroyBroadcastEventInPlace(event);
    }
}

TEST(BroadcastEventTable, RebuildRefusesShortLyingAndOverBoundBytes) {
    // mLength is what the envelope claims and mBytes is what arrived, so the two can disagree.
    struct tCase {
        const char* mName;
        int32_t mType;
        std::vector<uint8_t> mBytes;
        int32_t mLength;
    };
    // The first case has two bytes where the envelope says three. The second has the three bytes,
    // but a day-night event uses two of them. The name case has 3 + 40 = 43 bytes and no
    // terminator among them, and the last lacks even the header byte.
    const tCase cases[] = {
        {"fewer bytes than the length", BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {0x41, 3}, 3},
        {"a byte left over", BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {0x41, 3, 0}, 3},
        {"a read past the end", BROADCAST_TYPE_LEVEL_TRANSITION, {0x41, 0, 0, 0}, 4},
        {"a name past its bound", BROADCAST_TYPE_NPC_PARTY, Joined({0x41, 5, 255}, std::vector<uint8_t>(40, 'x')), 43},
        {"no header", BROADCAST_TYPE_DEBUG, {}, 0},
    };
    for (const tCase& entry : cases) {
        tBroadcastMessage envelope;
        envelope.Init(entry.mType, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        envelope.SetLength(entry.mLength);
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        std::vector<uint8_t> bytes = entry.mBytes;
        // The extra zero would close the unterminated name if the reader looked one byte past the
        // count, so such a slip would change that case. It also gives the empty case a real
        // address to pass.
        bytes.push_back(0);  // never read: the available count excludes it
        cBroadcastEvent* event = RebuildBroadcastEvent(
            nullptr, envelope, bytes.data(), static_cast<int32_t>(entry.mBytes.size()), storage, sizeof(storage));
        EXPECT_EQ(event, nullptr) << entry.mName;
    }
}

}  // namespace
