// The queued file writer: ring order and the wait on a full ring, pre-reserved slots, refused paths,
// outcomes kept in the entries; and the synchronous output file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/queuedfilewriter.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The vector has no lock. The test clears it before installing the trace and reads it only after
// the writer's scope has ended, when the queued writes are finished.
std::vector<uint32_t> gWriteSizes;
void RecordWrite(int32_t kind, uint64_t, uint32_t size) {
    if (kind == 1) gWriteSizes.push_back(size);  // only the file system's thread writes
}

// The trace is a process-wide function pointer, so TearDown removes it; otherwise writes of later
// tests would still be recorded.
class QueuedFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    void TearDown() override {
        files::SetTransferTrace(nullptr);
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }
    testsupport::cTempFolder mFolder;
};

TEST_F(QueuedFileWriterTest, RingHandsOutEntriesInOrderAndWaitsWhenFull) {
    gWriteSizes.clear();
    files::SetTransferTrace(RecordWrite);
    static const char DATA[] = "abcdefgh";
    std::vector<std::string> paths;
    {
        cQueuedFileWriter writer(4);
        for (int i = 0; i < 4; ++i) {
            paths.push_back(mFolder.File("f" + std::to_string(i)));
            // Each file gets one byte more than the one before: f0 holds "a" and f3 holds "abcd".
            // The distinct sizes let the trace tell the writes apart.
            EXPECT_EQ(writer.QueueWrite(paths.back().c_str(), i + 1, DATA), i);
            // Every QueueWrite here is paired with an Unlock, which lets go of the entry just
            // handed out.
            writer.Unlock();
        }
        // The fifth waits until entry 0 has been written, then takes it again.
        paths.push_back(mFolder.File("f4"));
        EXPECT_EQ(writer.QueueWrite(paths.back().c_str(), 5, DATA), 0);
        // Getting index 0 back proves that the first write is over, so f0 can be read without
        // further waiting.
        EXPECT_EQ(ReadAll(paths[0]), "a");
        writer.Unlock();
    }  // the writer finishes what is queued before it goes
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadAll(paths[i]), std::string(DATA, i + 1)) << i;
    EXPECT_EQ(gWriteSizes, (std::vector<uint32_t>{1, 2, 3, 4, 5}));  // started in the order queued
}

TEST_F(QueuedFileWriterTest, EntriesKeepTheOutcomeOfTheirWrite) {
    cQueuedFileWriter writer(2);
    std::string good = mFolder.File("good.bin");
    std::string bad = mFolder.File("no/such/folder/bad.bin");
    EXPECT_EQ(writer.QueueWrite(good.c_str(), 2, "ok"), 0);
    writer.Unlock();
    EXPECT_EQ(writer.QueueWrite(bad.c_str(), 2, "no"), 1);
    writer.Unlock();
    // STATE_WRITTEN means the attempt is over, not that it succeeded; mResult holds the outcome.
    // Entries are written in the order queued, so once entry 1 is finished entry 0 is too. The
    // bound ends the wait after 100000 sleeps of 1 ms instead of hanging the test.
    for (int i = 0; i < 100000 && writer.GetEntry(1).mState != cQueuedFileWriter::STATE_WRITTEN; ++i) SleepMs(1, false);
    EXPECT_EQ(writer.GetEntry(0).mResult, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(writer.GetEntry(1).mState, cQueuedFileWriter::STATE_WRITTEN);
    EXPECT_EQ(writer.GetEntry(1).mResult, ASYNCFILESTATUS_ERROR);
}

TEST_F(QueuedFileWriterTest, RefusesAPathThatDoesNotFit) {
    cQueuedFileWriter writer(2);
    // A name of 200 characters is still within the usual limit of 255 for a file name, so it is
    // the writer that refuses this path, not the disk.
    std::string longPath = mFolder.File(std::string(200, 'p'));
    EXPECT_EQ(writer.QueueWrite(longPath.c_str(), 1, "x"), -1);
    // Unlock is needed after a refused path as well. The refusal uses up no entry: entry 0 stays
    // empty.
    writer.Unlock();
    EXPECT_EQ(writer.GetEntry(0).mState, cQueuedFileWriter::STATE_EMPTY);
}

TEST_F(QueuedFileWriterTest, PreReservedSlots) {
    cQueuedFileWriter writer(4);
    EXPECT_EQ(writer.GetPreReservedSlot(0), nullptr);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Can't get pre-reserved memory when you didn't pre-reserve any!"));
    for (bool fromMemorySystem : {true, false}) {
        // Recorded messages pile up, and the two checked in this loop must come from this pass.
        // Without clearing, the message seen before the loop would satisfy the later check by
        // itself.
        testsupport::cAssertRecorder::Clear();
        ASSERT_TRUE(writer.PreReserveMemory(4096, fromMemorySystem));
        uint8_t* start = static_cast<uint8_t*>(writer.GetPreReservedSlot(0));
        ASSERT_NE(start, nullptr);
        // The reserved size is per slot, not for the whole ring: with 4096 bytes each, slot 2
        // starts 8192 bytes after slot 0. The ring has 4 entries, so index 4 is the first invalid
        // one.
        EXPECT_EQ(static_cast<uint8_t*>(writer.GetPreReservedSlot(2)), start + 8192);
        EXPECT_EQ(writer.GetPreReservedSlot(4), nullptr);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Invalid queue index."));
        writer.FreePreReservedMemory();
        testsupport::cAssertRecorder::Clear();
        EXPECT_EQ(writer.GetPreReservedSlot(1), nullptr);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Can't get pre-reserved memory"));
    }
    writer.FreePreReservedMemory();  // nothing held: only the log line

    // A slot filled in place between QueueWrite and Unlock is what gets written.
    ASSERT_TRUE(writer.PreReserveMemory(16, true));
    std::string path = mFolder.File("slot.bin");
    // The slot to fill depends on the index, which is known only after queueing, so the entry is
    // queued with no data first. SetEntryData then supplies size and pointer, and must run before
    // Unlock lets the write start.
    int32_t index = writer.QueueWrite(path.c_str(), 0, nullptr);
    char* slot = static_cast<char*>(writer.GetPreReservedSlot(index));
    // Eight bytes copy the text without its terminator and fit the 16 reserved for the slot.
    std::memcpy(slot, "in place", 8);
    writer.SetEntryData(index, 8, slot);
    writer.Unlock();
    while (writer.GetEntry(index).mState != cQueuedFileWriter::STATE_WRITTEN) SleepMs(1, false);
    EXPECT_EQ(ReadAll(path), "in place");
}

TEST(FileOutput, WritesOnlyWhenOpenAndReopensCleanly) {
    // The folder is declared before the output objects, so both are destroyed, and their files let
    // go, before it is.
    testsupport::cTempFolder folder;
    cFileOutput output;
    EXPECT_FALSE(output.Write("x", 1));
    ASSERT_TRUE(output.Open(folder.File("a.txt").c_str()));
    EXPECT_TRUE(output.Write("first", 5));
    // One object serves several files in turn. Opening the second must complete the first, which
    // is why a.txt can be read while b.txt is still open.
    ASSERT_TRUE(output.Open(folder.File("b.txt").c_str()));  // closes a.txt first
    EXPECT_EQ(ReadAll(folder.File("a.txt")), "first");
    EXPECT_TRUE(output.Write("second", 6));
    EXPECT_TRUE(output.Close());
    EXPECT_FALSE(output.Write("x", 1));
    EXPECT_EQ(ReadAll(folder.File("b.txt")), "second");
    cFileOutput constructed(folder.File("c.txt").c_str());
    EXPECT_TRUE(constructed.IsOpen());
}

}  // namespace
