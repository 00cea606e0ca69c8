// Compressed buffers: bounds and refusals, round trips, the batch, in-place layout and byte moves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"

namespace {

using testsupport::cAssertRecorder;

// Builds repeatable, well compressible text. The generator starts from the same state on each
// call, so equal sizes give equal bytes and a shorter text is a prefix of a longer one:
// TextLike(1) is the first letter of what TextLike(500) returns.
std::vector<uint8_t> TextLike(size_t size) {
    static const char* words[] = {"zombie ", "mall ", "casino ", "survivor ", "weapon\n", "prop ", "= 42; "};
    std::vector<uint8_t> data;
    uint32_t state = 7;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        // The word index comes from the upper half of the state, because the low bits of such a
        // generator repeat after short periods.
        const char* word = words[(state >> 16) % 7];
        data.insert(data.end(), word, word + std::strlen(word));
    }
    // The last word can run past the requested size, so the cut makes the length exact. The tests
    // compare decoded lengths with it.
    data.resize(size);
    return data;
}

// Fills the vector with bytes that hardly compress. Taking the top byte of the state avoids the
// short periods of the low bits, and a given seed reproduces the same data.
std::vector<uint8_t> Random(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (auto& byte : data) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

// Compresses into a block sized by the callee, then copies it into a vector so that the tests need
// not manage its memory. The vector holds the four-byte prefix followed by the zlib stream.
std::vector<uint8_t> CompressToVector(const std::vector<uint8_t>& data) {
    int32_t size = 0;
    void* block = CompressToNewBlock(data.data(), static_cast<int32_t>(data.size()), &size, COMPRESSION_METHOD_ZLIB,
                                     MEM_TEMP, 0, MAP_SYSTEM, 4);
    // A function that returns a value cannot use the ASSERT macros of googletest, so a null block
    // is recorded as a failure and then leaves through the early return with an empty vector.
    EXPECT_NE(block, nullptr);
    if (!block) return {};
    std::vector<uint8_t> result(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    // The caller owns the block. It is released as an array of bytes, after its contents have been
    // copied.
    delete[] static_cast<uint8_t*>(block);
    return result;
}

// Replaces the claimed uncompressed size and leaves the stream as it is. The buffer must hold at
// least four bytes.
void SetPrefix(std::vector<uint8_t>& buffer, uint32_t value) { WriteBigEndian32(buffer.data(), value); }

// Empties the assertion recorder on both sides of each test, so the exact counts checked below
// start from zero and expected assertions do not leak into the next test.
class CompressTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
};

// For method 1 the bound is the rounded-up product plus 16 bytes, four of them the prefix: 1000
// gives 1002 + 16 = 1018. An exact factor of 1.001 would give 1001 and a bound of 1017, so that
// row pins the factor's precision.
TEST_F(CompressTest, BoundFollowsTheSinglePrecisionFactor) {
    struct {
        int32_t length;
        uint32_t method;
        int32_t bound;
    } cases[] = {
        {1000, 1, 1018},      // 1001.0000467... rounds up to 1002
        {0, 1, 16},           // nothing to compress still needs the wrapper
        {1, 1, 18},           // 1.001 rounds up to 2
        {100000, 1, 100117},  // 100100.0046... rounds up to 100101
        {1000, 2, 1004},      // other methods: the prefix only
        {0, 0, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(CompressBound(c.length, c.method), c.bound) << c.length << "/" << c.method;
}

// The most significant byte comes first, whatever the byte order of the machine: 0x12345678 is
// stored with 0x12 at index 0 and 0x78 at index 3.
TEST_F(CompressTest, BigEndianPrefixCodec) {
    uint8_t bytes[4];
    WriteBigEndian32(bytes, 0x12345678u);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[3], 0x78);
    EXPECT_EQ(ReadBigEndian32(bytes), 0x12345678u);
}

// Sends every input through both decoding forms, the one that fills the caller's buffer and the
// one that allocates its own, and expects no assertion from either.
TEST_F(CompressTest, RoundTripsTextAndBinaryOfEverySize) {
    struct {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"one byte", TextLike(1)},
        {"text", TextLike(10000)},
        {"large text", TextLike(700000)},
        {"small random", Random(300, 1)},
        // Incompressible input well past the game's bound: zlib stores it in blocks that cost more
        // than 0.1%, so the new block must be sized from zlib's own worst case.
        {"large random", Random(300000, 2)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> packed = CompressToVector(c.data);
        // Six bytes are the prefix and the two-byte zlib header. The fatal check protects the
        // reads at indices 4 and 5 below.
        ASSERT_GE(packed.size(), 6u) << c.what;
        EXPECT_EQ(ReadBigEndian32(packed.data()), c.data.size()) << c.what;
        // The zlib header: deflate with a 4 KiB window (CINFO 4), and a valid header check.
        EXPECT_EQ(packed[4], 0x48) << c.what;
        // Read as one big-endian number, the two header bytes must be a multiple of 31. For
        // example 0x48 followed by 0x89 is 18569, which is 31 x 599.
        EXPECT_EQ(((packed[4] << 8) | packed[5]) % 31, 0) << c.what;

        // The output has 16 bytes more than the data and is filled with a marker. That shows that
        // the result is the decoded size rather than the room offered, and that the byte after the
        // data keeps its value.
        std::vector<uint8_t> out(c.data.size() + 16, 0xEE);
        EXPECT_EQ(Decompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(),
                             static_cast<int32_t>(out.size()), COMPRESSION_METHOD_ZLIB),
                  static_cast<int32_t>(c.data.size()))
            << c.what;
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.begin())) << c.what;
        EXPECT_EQ(out[c.data.size()], 0xEE) << c.what;  // nothing written past N

        // Here the size comes back through the pointer, and the block belongs to the caller, who
        // frees it as a byte array.
        uint32_t size = 0;
        void* block = DecompressToNewBlock(packed.data(), static_cast<int32_t>(packed.size()), &size,
                                           COMPRESSION_METHOD_ZLIB, "entry", MEM_TEMP, 0, MAP_SYSTEM, 4);
        ASSERT_NE(block, nullptr) << c.what;
        EXPECT_EQ(size, c.data.size());
        EXPECT_EQ(std::memcmp(block, c.data.data(), size), 0) << c.what;
        delete[] static_cast<uint8_t*>(block);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Checks at which point a refusal happens. Too little room is noticed before the first write,
// while a method without an encoder is noticed after the prefix has gone out.
TEST_F(CompressTest, CompressRefusesSmallRoomBeforeWritingAndOtherMethodsAfterThePrefix) {
    std::vector<uint8_t> data = TextLike(1000);
    std::vector<uint8_t> out(2000, 0xAA);
    // The bound for 1000 bytes is 1018, so 1017 is the largest room that must be refused, even if
    // the text would pack into far less. The whole buffer keeps its filling.
    EXPECT_EQ(Compress(data.data(), 1000, out.data(), 1017, COMPRESSION_METHOD_ZLIB), -1);
    EXPECT_EQ(out, std::vector<uint8_t>(2000, 0xAA));

    // The room is ample, so this refusal is due to the method alone. The prefix already says 1000,
    // but the byte behind it still has the filling.
    EXPECT_EQ(Compress(data.data(), 1000, out.data(), 2000, 2), -1);
    EXPECT_EQ(ReadBigEndian32(out.data()), 1000u);
    EXPECT_EQ(out[4], 0xAA);

    // Exactly the bound is accepted. More than four bytes must come back, since four would be a
    // prefix with no stream.
    int32_t written = Compress(data.data(), 1000, out.data(), 1018, COMPRESSION_METHOD_ZLIB);
    ASSERT_GT(written, 4);
    std::vector<uint8_t> back(1000);
    EXPECT_EQ(Decompress(out.data(), written, back.data(), 1000, COMPRESSION_METHOD_ZLIB), 1000);
    EXPECT_EQ(back, data);

    // Starting from 99 shows that the failing call itself sets the size to 0.
    int32_t size = 99;
    EXPECT_EQ(CompressToNewBlock(data.data(), 1000, &size, 2, MEM_TEMP, 0, MAP_SYSTEM, 4), nullptr);
    EXPECT_EQ(size, 0);
}

// Runs an intact stream with a bad prefix, stored size or capacity through both forms. A refusal
// returns 0 or null, leaves the output alone, keeps the decoder from running and raises no
// assertion.
TEST_F(CompressTest, DecompressRefusesBadPrefixesAndShortBuffers) {
    std::vector<uint8_t> packed = CompressToVector(TextLike(500));
    struct {
        const char* what;
        uint32_t prefix;
        int32_t storedSize;
        int32_t capacity;
        bool newBlockDecodes;  // a new block is sized from the prefix, so it has no room limit
    } cases[] = {
        {"top bit", 0x80000000u, static_cast<int32_t>(packed.size()), 0x7FFFFFFF, false},
        {"zero", 0, static_cast<int32_t>(packed.size()), 1000, false},
        {"above the room", 500, static_cast<int32_t>(packed.size()), 499, true},
        {"no stored bytes", 500, 0, 1000, false},
        {"shorter than its prefix", 500, 3, 1000, false},
    };
    // The top-bit row offers 0x7FFFFFFF bytes of room although the output has 1000. That works
    // because the prefix is refused before anything is written.
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer = packed;
        SetPrefix(buffer, c.prefix);
        std::vector<uint8_t> out(1000, 0x55);
        // The totals are cleared first, so an uncompressed total of 0 afterwards means that no
        // decode was counted for this row.
        ResetDecompressionStats();
        EXPECT_EQ(Decompress(buffer.data(), c.storedSize, out.data(), c.capacity, COMPRESSION_METHOD_ZLIB), 0)
            << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(1000, 0x55)) << c.what;
        // Both start at 1 so that the zero read below must have been stored by the call.
        uint64_t uncompressed = 1, compressed = 1;
        GetDecompressionStats(nullptr, &uncompressed, &compressed);
        EXPECT_EQ(uncompressed, 0u) << c.what << ": the decoder must not have run";
        // In that row the prefix of 500 is the true size, and only the room of 499 is too small. A
        // new block would have the right size and decode, so the null check does not apply.
        if (c.newBlockDecodes) continue;
        uint32_t size = 7;
        EXPECT_EQ(DecompressToNewBlock(buffer.data(), c.storedSize, &size, COMPRESSION_METHOD_ZLIB, nullptr, MEM_TEMP,
                                       0, MAP_SYSTEM, 4),
                  nullptr)
            << c.what;
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(Decompress(nullptr, 100, nullptr, 100, COMPRESSION_METHOD_ZLIB), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Damages a good buffer in four ways and expects an assertion plus a failing result each time.
// Decompress reports failure as 0, DecompressArchiveEntry as -1.
TEST_F(CompressTest, DecoderFailuresAreReportedAndNeverPassForData) {
    std::vector<uint8_t> text = TextLike(4000);
    std::vector<uint8_t> packed = CompressToVector(text);

    std::vector<uint8_t> corrupt = packed;
    // Starting at index 8 leaves the prefix and the zlib header intact, so the failure comes from
    // the compressed data rather than from the header check.
    for (size_t i = 8; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> lyingShort = packed;  // claims fewer bytes than the stream holds
    SetPrefix(lyingShort, 3000);
    std::vector<uint8_t> lyingLong = packed;  // claims more bytes than the stream holds
    // The stream itself is sound and ends after 4000 bytes. The decoder succeeds, and the
    // comparison of 4000 with the claimed 4001 is what catches it, hence the different assertion
    // text in the table.
    SetPrefix(lyingLong, 4001);

    struct {
        const char* what;
        const std::vector<uint8_t>& buffer;
        const char* assertion;
    } cases[] = {
        {"corrupt", corrupt, "Error occurred during decompression"},
        {"truncated", truncated, "Error occurred during decompression"},
        {"prefix too small", lyingShort, "Error occurred during decompression"},
        {"prefix too large", lyingLong, "resulting_size == (unsigned long)buffer_size"},
    };
    for (const auto& c : cases) {
        // With 5000 bytes of room, each claimed size (3000, 4000 or 4001) fits, so none of these
        // rows fails for lack of space.
        std::vector<uint8_t> out(5000);
        cAssertRecorder::Clear();
        EXPECT_EQ(Decompress(c.buffer.data(), static_cast<int32_t>(c.buffer.size()), out.data(), 5000,
                             COMPRESSION_METHOD_ZLIB),
                  0)
            << c.what;
        EXPECT_TRUE(cAssertRecorder::Saw(c.assertion)) << c.what;
        EXPECT_EQ(DecompressArchiveEntry(c.buffer.data(), static_cast<int32_t>(c.buffer.size()), out.data(), 5000,
                                         COMPRESSION_METHOD_ZLIB, false),
                  -1)
            << c.what;
    }

    // A stream written with a wider window than the program's is not one of its buffers.
    std::vector<uint8_t> wide(8 + compressBound(text.size()));
    // The stream goes behind the four prefix bytes, so the room told to zlib is the buffer less
    // those four.
    uLongf wideSize = wide.size() - 4;
    // compress2 uses zlib's default window of 32 KiB and says so in the stream header. A decoder
    // opened for 4 KiB refuses such a stream.
    ASSERT_EQ(compress2(wide.data() + 4, &wideSize, text.data(), text.size(), 9), Z_OK);
    SetPrefix(wide, static_cast<uint32_t>(text.size()));
    std::vector<uint8_t> out(5000);
    EXPECT_EQ(Decompress(wide.data(), static_cast<int32_t>(wideSize + 4), out.data(), 5000, COMPRESSION_METHOD_ZLIB),
              0);
    cAssertRecorder::Clear();
}

// A separate destination and one overlapping the stream take different decoders; damaged streams
// must fare the same through both: the same result, and the same bytes when they decode.
TEST_F(CompressTest, SeparateAndOverlappingDecodesAgreeOnDamagedStreams) {
    std::vector<uint8_t> text = TextLike(6000);
    // The second input joins 3000 bytes that barely compress with 3000 that compress well, so
    // damage can land in either kind of data.
    std::vector<uint8_t> mixed = Random(3000, 11);
    mixed.insert(mixed.end(), text.begin(), text.begin() + 3000);
    // A fixed seed makes the damage the same on every run, so the variant number in a failure
    // message is enough to find the case again.
    uint32_t state = 20070101;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const std::vector<uint8_t>* original : {&text, &mixed}) {
        const std::vector<uint8_t> packed = CompressToVector(*original);
        const uint32_t size = static_cast<uint32_t>(original->size());
        for (int variant = 0; variant < 600; ++variant) {
            std::vector<uint8_t> damaged = packed;
            // One variant in three is cut short, the others get flipped bits: 200 cuts and 400
            // flips for each input. Both leave the four prefix bytes alone, so the claimed size
            // stays true.
            if (variant % 3 == 0) {
                damaged.resize(4 + next() % (packed.size() - 4));
            } else {
                // One to three single-bit flips. Two of them can hit the same bit and cancel out,
                // so a variant may still decode, which is why results are compared instead of
                // expected to fail.
                for (uint32_t flips = 1 + next() % 3; flips > 0; --flips)
                    damaged[4 + next() % (damaged.size() - 4)] ^= static_cast<uint8_t>(1u << (next() % 8));
            }
            const int32_t stored = static_cast<int32_t>(damaged.size());
            std::vector<uint8_t> separate(size, 0xEE);
            const int32_t separateResult = DecompressArchiveEntry(
                damaged.data(), stored, separate.data(), static_cast<int32_t>(size), COMPRESSION_METHOD_ZLIB, false);
            // The stream's first byte shares the output's last byte, as in-place reads lay them out.
            std::vector<uint8_t> shared(size + damaged.size(), 0xEE);
            // For 6000 bytes the buffer is placed at offset 5995. Its prefix takes 5995 to 5998
            // and the stream starts at 5999, the last output byte. The prefix thus lies inside the
            // output and a full decode overwrites it.
            uint8_t* source = shared.data() + size - 1 - COMPRESSED_BUFFER_PREFIX_SIZE;
            std::memcpy(source, damaged.data(), damaged.size());
            const int32_t sharedResult = DecompressArchiveEntry(
                source, stored, shared.data(), static_cast<int32_t>(size), COMPRESSION_METHOD_ZLIB, false);
            ASSERT_EQ(separateResult, sharedResult) << "variant " << variant;
            // The bytes must match only after a successful decode. After a failure both results
            // are equal, but the partial contents are not compared.
            if (separateResult > 0) {
                EXPECT_EQ(0, std::memcmp(separate.data(), shared.data(), size)) << "variant " << variant;
            }
        }
        cAssertRecorder::Clear();
    }
}

// Tells the three kinds of result apart: 0 when there is no input or nothing to decode, -1 for a
// refused or failed request, and the uncompressed size on success.
TEST_F(CompressTest, ArchiveEntryFormsAndTheirRefusals) {
    std::vector<uint8_t> text = TextLike(2000);
    std::vector<uint8_t> packed = CompressToVector(text);
    std::vector<uint8_t> out(2000, 0x11);
    const int32_t stored = static_cast<int32_t>(packed.size());

    EXPECT_EQ(DecompressArchiveEntry(packed.data(), stored, out.data(), 2000, COMPRESSION_METHOD_ZLIB, false), 2000);
    EXPECT_EQ(out, text);
    // One byte less than the prefix claims is refused with -1, where Decompress would answer 0.
    EXPECT_EQ(DecompressArchiveEntry(packed.data(), stored, out.data(), 1999, COMPRESSION_METHOD_ZLIB, false), -1);
    EXPECT_EQ(DecompressArchiveEntry(nullptr, stored, out.data(), 2000, COMPRESSION_METHOD_ZLIB, false), 0);
    EXPECT_EQ(DecompressArchiveEntry(packed.data(), 0, out.data(), 2000, COMPRESSION_METHOD_ZLIB, false), 0);
    // Two stored bytes cannot even hold the prefix. That is an error, unlike a stored size of 0,
    // which counts as no input.
    EXPECT_EQ(DecompressArchiveEntry(packed.data(), 2, out.data(), 2000, COMPRESSION_METHOD_ZLIB, false), -1);

    // No decoder for method 2: a failure, and the destination keeps its bytes.
    std::vector<uint8_t> untouched(2000, 0x22);
    EXPECT_EQ(DecompressArchiveEntry(packed.data(), stored, untouched.data(), 2000, 2, false), -1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(2000, 0x22));

    // A prefix of 0 is not refused: an empty stream decodes to nothing.
    std::vector<uint8_t> empty = CompressToVector({});
    EXPECT_EQ(ReadBigEndian32(empty.data()), 0u);
    EXPECT_EQ(DecompressArchiveEntry(empty.data(), static_cast<int32_t>(empty.size()), out.data(), 2000,
                                     COMPRESSION_METHOD_ZLIB, false),
              0);

    // A top-bit prefix gives -1 in both modes and joins no batch: the one announced slot stays free.
    std::vector<uint8_t> topBit = packed;
    SetPrefix(topBit, 0x80000000u);
    EXPECT_EQ(DecompressArchiveEntry(topBit.data(), stored, out.data(), 0x7FFFFFFF, COMPRESSION_METHOD_ZLIB, false),
              -1);
    // The first decode left the right text here. Clearing it makes the comparison after the batch
    // prove that the batch wrote it.
    std::fill(out.begin(), out.end(), 0);
    int32_t result = 0;
    // Room for a single request. Had the refused top-bit request taken the slot, the good one
    // after it would get -1.
    BeginDecompressionBatch(1);
    EXPECT_EQ(DecompressArchiveEntry(topBit.data(), stored, out.data(), 0x7FFFFFFF, COMPRESSION_METHOD_ZLIB, true), -1);
    // A deferred request returns the size from its prefix at once. The actual outcome goes to the
    // result pointer when the batch runs, so that variable must live until then.
    EXPECT_EQ(DecompressArchiveEntry(packed.data(), stored, out.data(), 2000, COMPRESSION_METHOD_ZLIB, true, &result),
              2000);
    EXPECT_TRUE(RunDecompressionBatch());
    EXPECT_EQ(result, 2000);
    EXPECT_EQ(out, text);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Queues two good requests, one with an unsupported method and one damaged. The batch as a whole
// fails, yet each request gets its own result, and a failure does not stop the ones behind it.
TEST_F(CompressTest, BatchKeepsAResultPerRequest) {
    std::vector<uint8_t> a = TextLike(3000), b = Random(1500, 9);
    std::vector<uint8_t> packedA = CompressToVector(a), packedB = CompressToVector(b);
    std::vector<uint8_t> corrupt = packedA;
    // The damage starts behind the prefix, so queuing still sees a plausible size of 3000 and
    // accepts the request. The fault shows up when the batch runs.
    for (size_t i = 10; i < corrupt.size(); i += 2) corrupt[i] ^= 0xFF;
    std::vector<uint8_t> outA(3000), outB(1500), outOther(3000, 0x33), outCorrupt(3000);
    int32_t resultA = 0, resultB = 0, resultOther = 0, resultCorrupt = 0;

    BeginDecompressionBatch(4);
    EXPECT_EQ(DecompressArchiveEntry(packedA.data(), static_cast<int32_t>(packedA.size()), outA.data(), 3000,
                                     COMPRESSION_METHOD_ZLIB, true, &resultA),
              3000);
    EXPECT_EQ(DecompressArchiveEntry(packedA.data(), static_cast<int32_t>(packedA.size()), outOther.data(), 3000, 2,
                                     true, &resultOther),
              3000);
    EXPECT_EQ(DecompressArchiveEntry(corrupt.data(), static_cast<int32_t>(corrupt.size()), outCorrupt.data(), 3000,
                                     COMPRESSION_METHOD_ZLIB, true, &resultCorrupt),
              3000);
    EXPECT_EQ(DecompressArchiveEntry(packedB.data(), static_cast<int32_t>(packedB.size()), outB.data(), 1500,
                                     COMPRESSION_METHOD_ZLIB, true, &resultB),
              1500);
    // Past the announced count: refused, not written past the list.
    EXPECT_EQ(DecompressArchiveEntry(packedB.data(), static_cast<int32_t>(packedB.size()), outB.data(), 1500,
                                     COMPRESSION_METHOD_ZLIB, true),
              -1);
    EXPECT_TRUE(cAssertRecorder::Saw("More decompression requests than the batch announced"));
    cAssertRecorder::Clear();
    // False because two of the four requests failed. The good request queued last has still been
    // decoded.
    EXPECT_FALSE(RunDecompressionBatch());

    EXPECT_EQ(resultA, 3000);
    EXPECT_EQ(outA, a);
    EXPECT_EQ(resultB, 1500);
    EXPECT_EQ(outB, b);
    EXPECT_EQ(resultOther, -1);
    EXPECT_EQ(outOther, std::vector<uint8_t>(3000, 0x33));  // method 2 is left alone, without an assertion
    EXPECT_EQ(resultCorrupt, -1);
    EXPECT_TRUE(cAssertRecorder::Saw("Error occurred during decompression"));
    // A stream that the decoder rejects is reported once for that reason. The size comparison must
    // not add a second complaint.
    EXPECT_FALSE(cAssertRecorder::Saw("resulting_size"));
    cAssertRecorder::Clear();

    // Deferred requests need an open batch.
    EXPECT_EQ(DecompressArchiveEntry(packedB.data(), static_cast<int32_t>(packedB.size()), outB.data(), 1500,
                                     COMPRESSION_METHOD_ZLIB, true),
              -1);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
}

// Three threads open, fill and run their own batches at the same time. If the request list were
// shared, announced counts would collide and results would land with the wrong thread.
TEST_F(CompressTest, BatchesOfSeveralThreadsNeverMix) {
    std::vector<uint8_t> text = TextLike(20000);
    std::vector<uint8_t> packed = CompressToVector(text);
    struct tWork {
        const std::vector<uint8_t>* packed;
        std::vector<uint8_t> out;
        int32_t results[8];
        bool ok;
    };
    tWork work[3];
    for (auto& w : work) {
        w.packed = &packed;
        // The output is allocated before the threads start and divided into eight slices of 20000
        // bytes, request i writing from i * 20000.
        w.out.assign(8 * 20000, 0);
    }
    // The lambda captures nothing so that it can convert to a plain function pointer. Its work
    // reaches it through the parameter.
    auto body = [](void* parameter) -> uint32_t {
        tWork* w = static_cast<tWork*>(parameter);
        w->ok = true;
        for (int round = 0; round < 20; ++round) {
            BeginDecompressionBatch(8);
            for (int i = 0; i < 8; ++i)
                DecompressArchiveEntry(w->packed->data(), static_cast<int32_t>(w->packed->size()),
                                       w->out.data() + i * 20000, 20000, COMPRESSION_METHOD_ZLIB, true, &w->results[i]);
            if (!RunDecompressionBatch()) w->ok = false;
        }
        return 0;
    };
    kernel::cThread* threads[3];
    for (int i = 0; i < 3; ++i) threads[i] = kernel::CreateThread(body, &work[i], 0x10000, false, nullptr);
    for (auto* thread : threads) {
        // The threads write into locals of this test, so they must have finished before those are
        // read or go out of scope.
        ASSERT_EQ(kernel::WaitForOne(kernel::ThreadWaitable(thread), 60000), kernel::WAIT_SIGNALLED);
        kernel::CloseThread(thread);
    }
    for (auto& w : work) {
        EXPECT_TRUE(w.ok);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(w.results[i], 20000);
            EXPECT_TRUE(std::equal(text.begin(), text.end(), w.out.begin() + i * 20000));
        }
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The packed bytes are moved to the end of a buffer 6144 bytes larger than the text, then decoded
// to its start. If 200000 bytes packed into 100000, the source would begin at 106144, inside the
// output range. The margin keeps the writer from overtaking unread input.
TEST_F(CompressTest, InPlaceLayoutDecodesInsideOneBuffer) {
    const uint32_t margin = 6144;
    for (size_t size : {size_t(1), size_t(5000), size_t(200000), size_t(1500000)}) {
        std::vector<uint8_t> text = TextLike(size);
        std::vector<uint8_t> packed = CompressToVector(text);
        const uint32_t stored = static_cast<uint32_t>(packed.size());
        std::vector<uint8_t> buffer(margin + size, 0);
        std::memcpy(buffer.data(), packed.data(), stored);
        // The arguments after the length are the destination offset and then the source offset.
        // The two ranges may overlap, so a plain memcpy would not do.
        MoveBytesWithin(buffer.data(), stored, static_cast<uint32_t>(margin + size - stored), 0);
        EXPECT_EQ(DecompressArchiveEntry(buffer.data() + margin + size - stored, static_cast<int32_t>(stored),
                                         buffer.data(), static_cast<int32_t>(size), COMPRESSION_METHOD_ZLIB, false),
                  static_cast<int32_t>(size))
            << size;
        EXPECT_TRUE(std::equal(text.begin(), text.end(), buffer.begin())) << size;
    }
}

// The moves that shift the text by 1 or 3 overlap themselves. A naive forward copy by 1 towards
// the end would smear the first character over the rest. No row reaches past the 13 characters, so
// the terminator survives for the string comparison.
TEST_F(CompressTest, MoveBytesWithinOverlappingRuns) {
    struct {
        const char* what;
        uint32_t length, to, from;
        const char* expected;
    } cases[] = {
        {"equal offsets", 10, 2, 2, "0123456789abc"},          {"by 3 towards the end", 10, 3, 0, "0120123456789"},
        {"by 3 towards the start", 10, 0, 3, "3456789abcabc"}, {"far apart", 3, 10, 0, "0123456789012"},
        {"by 1 towards the end", 12, 1, 0, "00123456789ab"},   {"nothing", 0, 5, 0, "0123456789abc"},
    };
    for (const auto& c : cases) {
        char buffer[] = "0123456789abc";
        MoveBytesWithin(buffer, c.length, c.to, c.from);
        EXPECT_STREQ(buffer, c.expected) << c.what;
    }
}

// Decodes the same 1234 bytes once immediately and once in a batch, so the uncompressed total is
// 2468. The compressed total is four bytes short of twice the stored size.
TEST_F(CompressTest, StatisticsCountWhatWasHandedIn) {
    std::vector<uint8_t> text = TextLike(1234);
    std::vector<uint8_t> packed = CompressToVector(text);
    std::vector<uint8_t> out(1234);
    ResetDecompressionStats();
    EXPECT_EQ(Decompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(), 1234, 1), 1234);
    BeginDecompressionBatch(1);
    DecompressArchiveEntry(packed.data(), static_cast<int32_t>(packed.size()), out.data(), 1234, 1, true);
    RunDecompressionBatch();
    // A negative start value shows that the call really stored a time, since a measured one cannot
    // be below zero.
    float seconds = -1.0f;
    uint64_t uncompressed = 0, compressed = 0;
    GetDecompressionStats(&seconds, &uncompressed, &compressed);
    EXPECT_EQ(uncompressed, 2 * 1234u);
    // The immediate form counts the stored size, the batch its stream without the prefix.
    EXPECT_EQ(compressed, 2 * packed.size() - 4);
    EXPECT_GE(seconds, 0.0f);
    ResetDecompressionStats();
    GetDecompressionStats(&seconds, &uncompressed, &compressed);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(uncompressed, 0u);
    EXPECT_EQ(compressed, 0u);
}

}  // namespace
