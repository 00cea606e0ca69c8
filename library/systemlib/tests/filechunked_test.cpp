// Chunked writer and reader: whole chunks on disk, the final cut, byte order across chunks, a full
// queue, useful bytes per chunk and reported failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/chunkedfile.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so callers compare
// against known contents.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Multiplying by 13 alone repeats every 256 bytes, and chunks of 16384 bytes would then all look
// alike. The i / 509 term shifts the pattern as it goes: with seed 0, byte 0 is 0 and byte 16384
// is 32, so chunks written or read in the wrong order show up as a mismatch.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + seed + i / 509) & 0xFF);
    return bytes;
}

// Threads start before the asynchronous file system and stop after it. The sector size is
// process-wide state, set before any file is opened and put to 0 again for the next test.
class ChunkedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        files::SetSectorSize(512);
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        files::SetSectorSize(0);
        ShutdownThreads();
    }
    testsupport::cTempFolder mFolder;
};

// With chunks of 16384 bytes, a write of 20000 queues one chunk and leaves 3616 bytes in the
// current one. A write of 200000 makes 12 whole chunks and leaves 3392, yet the queued count stops
// at 9.
TEST_F(ChunkedFileTest, WriterCutsTheFileToTheBytesWritten) {
    struct tCase {
        std::vector<uint32_t> mWrites;
        bool mWait;
        int32_t mQueuedAfterFirst;
        uint32_t mInCurrentAfterFirst;
    } cases[] = {
        {{10}, false, 0, 10}, {{20000}, true, 1, 3616},      {{100, 20000}, false, 0, 100}, {{16384}, false, 1, 0},
        {{0}, false, 0, 0},   {{200000, 7}, false, 9, 3392},  // more whole chunks than the queue holds
    };
    for (const tCase& c : cases) {
        std::string path = mFolder.File("w.bin");
        std::string expected;
        {
            // The inner scope ends the writer's life before the file is read back.
            cChunkedFileWriter writer(path.c_str(), c.mWait, 16384);
            ASSERT_TRUE(writer.IsOpen());
            for (size_t i = 0; i < c.mWrites.size(); ++i) {
                std::string bytes = Pattern(c.mWrites[i], static_cast<int>(i));
                expected += bytes;
                ASSERT_TRUE(writer.Write(bytes.data(), c.mWrites[i]));
                if (i == 0) {
                    // The counts are read before Flush, so they show the effect of Write alone.
                    EXPECT_EQ(writer.GetNumQueuedChunks(), c.mQueuedAfterFirst) << c.mWrites[0];
                    EXPECT_EQ(writer.GetBytesInCurrentChunk(), c.mInCurrentAfterFirst) << c.mWrites[0];
                }
                writer.Flush();
            }
            EXPECT_TRUE(writer.Close());
        }
        std::string written = ReadAll(path);
        EXPECT_EQ(written.size(), expected.size()) << c.mWrites[0];
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 200007 bytes of binary
        // data.
        EXPECT_TRUE(written == expected) << c.mWrites[0];
    }
}

TEST_F(ChunkedFileTest, WriterThatCannotOpenReportsIt) {
    cChunkedFileWriter writer(mFolder.File("no/such/dir/w.bin").c_str(), false, 16384);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write("x", 1));
    EXPECT_FALSE(writer.Close());
}

TEST_F(ChunkedFileTest, ReaderQueuesUsefulBytesPerChunkAndStopsAtTheEnd) {
    std::string bytes = Pattern(40000, 3);
    std::string path = mFolder.File("r.bin");
    // The temporary stream closes at the end of this statement, so all bytes are in the file
    // before the reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    cChunkedFileReader reader(path.c_str(), false);
    ASSERT_TRUE(reader.IsOpen());
    // Chunks are queued by the constructor, before any Read: 40000 is two chunks of 16384 plus
    // 7232.
    ASSERT_EQ(reader.GetNumQueuedChunks(), 3);
    EXPECT_EQ(reader.GetQueuedChunkBytes(0), 16384u);
    EXPECT_EQ(reader.GetQueuedChunkBytes(1), 16384u);
    EXPECT_EQ(reader.GetQueuedChunkBytes(2), 7232u);
    std::string out(40010, '\0');
    // The reads end at 10, 16394, 36394 and 40000, so the second and third each cross a chunk
    // boundary. The fifth starts at the end and must return 0; the 10 spare bytes in out keep its
    // address in range.
    uint32_t sizes[] = {10, 16384, 20000, 3606, 10};
    uint32_t expected[] = {10, 16384, 20000, 3606, 0};
    uint32_t position = 0;
    for (size_t i = 0; i < 5; ++i) {
        uint32_t got = reader.Read(&out[position], sizes[i]);
        EXPECT_EQ(got, expected[i]) << i;
        position += got;
    }
    EXPECT_EQ(out.substr(0, 40000), bytes);
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(reader.Close());
}

TEST_F(ChunkedFileTest, ReaderReadsAheadPastItsQueueWhenAsked) {
    // This makes 13 chunks, the last of 5 bytes. Nine are queued at the start, so the other four
    // can only arrive while earlier ones are consumed.
    std::string bytes = Pattern(16384 * 12 + 5, 9);  // more chunks than the queue holds
    std::string path = mFolder.File("big.bin");
    std::ofstream(path, std::ios::binary) << bytes;
    for (bool wait : {false, true}) {
        cChunkedFileReader reader(path.c_str(), wait);
        EXPECT_EQ(reader.GetNumQueuedChunks(), 9);
        std::string out(bytes.size(), '\0');
        uint32_t position = 0;
        // The request stays at 5000 even when less room is left in out: at position 195000 only
        // 1613 bytes remain. The loop relies on Read delivering no more than the file holds and
        // returning 0 at the end.
        while (uint32_t got = reader.Read(&out[position], 5000)) {
            position += got;
            reader.Update();
        }
        EXPECT_EQ(position, bytes.size());
        EXPECT_TRUE(out == bytes);
        EXPECT_TRUE(reader.Close());
    }
}

TEST_F(ChunkedFileTest, ReaderOfAMissingFileIsNotOpen) {
    cChunkedFileReader reader(mFolder.File("missing.bin").c_str(), false);
    EXPECT_FALSE(reader.IsOpen());
    char buffer[4];
    EXPECT_EQ(reader.Read(buffer, 4), 0u);
}

}  // namespace
