// Archives read from disk: whole and header-only loads, the registry's disk path, runs of entries,
// in-place decompression (synchronous, and asynchronous through the callback pool and the queue),
// and the whole-archive pre-allocation and decompression.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/files/files.h"

namespace {

using namespace bigfixtures;
using testsupport::cAssertRecorder;

// Builds a six-entry archive on disk for each test and reads it back through the loaders: whole,
// header only, from the registry, as runs, and unpacked in place. The fixture starts threads and
// the asynchronous file system before a test body runs and takes them down in reverse.
// Asynchronous results arrive in a recording callback, which the tests wait for by pumping the
// file system first and the decompression queue second. A derived fixture skips the disk and feeds
// made-up finished reads to the queue. Tests compare the results with the texts and image kept by
// the fixture, and check the recorded assertions where a refusal is expected.
constexpr int32_t LIST = 0;

// Records the one completion each read must end in.
class cRecordingCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    // The operation is stored before the counter goes up. The call may come from the decompression
    // thread, so a test that sees the atomic counter change can then read the plain mOperation.
    void OnFinished(const tAsyncFileOperation& operation) override {
        mOperation = operation;
        ++mCalls;
    }
    // A ready callback may be called straight from the decompression thread; one that is not ready
    // has its finished record kept until a dispatch delivers it. Tests clear mReady to hold a
    // result back.
    bool IsReady() override { return mReady; }
    std::atomic<int> mCalls{0};
    std::atomic<bool> mReady{true};
    tAsyncFileOperation mOperation{};
};

// Entry numbers used throughout follow the order of the table written in SetUp: 0 one.txt, 1
// two.txt, 2 three.txt, 3 packed.txt, 4 binary.bin, 5 last.txt. Entries 3 and 4 are compressed.
// Adding or moving an entry shifts these numbers and the expected run lengths and offsets.
class BigFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        // Threads come up before the file system that uses them, and TearDown shuts them down
        // after it.
        InitThreads();
        files::SetSectorSize(512);
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mText = TextLike(30000);
        mBinary = Random(5000, 11);
        mPath = mFolder.File("data.big");
        mImage = WriteArchive(mPath, {{"one.txt", Bytes("first entry"), 4},
                                      {"two.txt", Bytes("second"), 4},
                                      {"three.txt", Bytes("third!!"), 4},
                                      {"packed.txt", mText, 16, BIG_FILE_COMPRESSION_ZLIB},
                                      {"binary.bin", mBinary, 16, BIG_FILE_COMPRESSION_ZLIB},
                                      {"last.txt", Bytes("last"), 16}});
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // teardown calls must cope with a partly built fixture.
        ASSERT_FALSE(mImage.empty());
    }
    void TearDown() override {
        // Runs for every test, including those that did not create the in-place pool. It goes
        // before the file system and the threads, because the unpacking depends on both.
        DestroyInPlaceDecompression();
        DestroyAsyncFileSystem();
        files::SetSectorSize(0);
        ShutdownThreads();
        cAssertRecorder::Clear();
    }
    // Pumps list 0 of the file system and of the decompression queue until the callback ran.
    void PumpUntil(const cRecordingCallback& callback, int calls = 1) {
        // There is no time limit, so wait here only for a read that is sure to end in a
        // completion. A read that was refused with -1 or cancelled gives none.
        while (callback.mCalls < calls) {
            GetAsyncFileSystemWithCallbacks()->Update(LIST, false);
            // The queue exists only after CreateInPlaceDecompression, hence the null check. It is
            // dispatched after the file system's update because a finished in-place read first has
            // to pass from there into the queue.
            if (GetAsyncDecompressQueue()) GetAsyncDecompressQueue()->DispatchCompleted(LIST, false);
            SleepMs(0, false);
        }
    }
    // A null pointer becomes a visible "<null>", so a failed load shows up as a text mismatch
    // instead of crashing in the string constructor.
    static std::string Text(const void* data, uint32_t size) {
        return data ? std::string(static_cast<const char*>(data), size) : std::string("<null>");
    }

    testsupport::cTempFolder mFolder;
    std::string mPath;
    std::vector<uint8_t> mImage, mText, mBinary;
};

// Compares the two ways of loading, then sends one object through several failing loads to show
// that failure leaves it empty and usable for another try.
TEST_F(BigFileReadTest, LoadsWholeAndHeaderOnly) {
    cBigFile whole;
    ASSERT_TRUE(whole.Load(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    EXPECT_FALSE(whole.IsHeaderOnly());
    EXPECT_EQ(whole.GetNumFiles(), 6);
    EXPECT_STREQ(whole.GetPath(), mPath.c_str());
    EXPECT_EQ(DataTextByName(whole, "two.txt"), "second");

    cBigFile header;
    ASSERT_TRUE(header.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    EXPECT_TRUE(header.IsHeaderOnly());
    // The 32-bit little-endian value at offset 4 of the file is the size of the header block, and
    // a header-only load keeps exactly that many bytes.
    EXPECT_EQ(header.GetImageSize(), Le32(mImage, 4));
    EXPECT_EQ(header.GetNumFiles(), 6);

    cBigFile missing;
    EXPECT_FALSE(missing.Load(mFolder.File("none.big").c_str(), MAP_MISC, 0, MEM_TEMP));
    EXPECT_FALSE(missing.LoadHeader(mFolder.File("none.big").c_str(), MAP_MISC, 0, MEM_TEMP));

    // A file cut inside its header block, and one with a foreign signature.
    std::vector<uint8_t> cut(mImage.begin(), mImage.begin() + Le32(mImage, 4) - 3);
    ASSERT_TRUE(WriteFile(mFolder.File("cut.big"), cut));
    EXPECT_FALSE(missing.LoadHeader(mFolder.File("cut.big").c_str(), MAP_MISC, 0, MEM_TEMP));
    EXPECT_FALSE(missing.Load(mFolder.File("cut.big").c_str(), MAP_MISC, 0, MEM_TEMP));
    std::vector<uint8_t> foreign = mImage;
    // Overwrites the first four bytes, the signature, and leaves the rest of the archive valid, so
    // nothing else can be the cause of the refusal.
    PutLe32(foreign, 0, 0xDEADBEEFu);
    ASSERT_TRUE(WriteFile(mFolder.File("foreign.big"), foreign));
    EXPECT_FALSE(missing.Load(mFolder.File("foreign.big").c_str(), MAP_MISC, 0, MEM_TEMP));
    // After six failed loads the object must hold no table left over from any of them.
    EXPECT_EQ(missing.GetNumFiles(), 0);

    // Unowned into a new block, and a reload into the owned image.
    void* buffer = nullptr;
    cBigFile unowned;
    // The buffer pointer goes in as null, so the loader allocates the block and hands it back
    // through it. The archive works inside that block but does not own it.
    ASSERT_TRUE(unowned.LoadUnowned(mPath.c_str(), &buffer));
    EXPECT_EQ(unowned.GetImage(), buffer);
    EXPECT_TRUE(unowned.FindFile("last.txt", nullptr));
    // Unload comes before the delete because the archive still points into the block. The caller
    // frees it, as the object does not.
    unowned.Unload();
    delete[] static_cast<uint8_t*>(buffer);
    EXPECT_TRUE(whole.ReloadInPlace(mPath.c_str()));
    EXPECT_EQ(whole.GetNumFiles(), 6);
    EXPECT_FALSE(header.ReloadInPlace(mPath.c_str()));  // a header block cannot hold the archive
}

TEST_F(BigFileReadTest, LoadedArchivesAnswerFromMemoryOrFromTheirFile) {
    // Runs the same lookups twice, with the data in memory and with only the table in memory. The
    // answers must not differ between the two.
    for (bool headerOnly : {false, true}) {
        SCOPED_TRACE(headerOnly);
        cBigFile bigFile;
        ASSERT_TRUE(headerOnly ? bigFile.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP)
                               : bigFile.Load(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
        // The registry is given the address of a local object, so the archive is unregistered at
        // the end of each pass, before it goes out of scope.
        ASSERT_TRUE(RegisterLoadedBigFile(&bigFile));
        uint32_t size = 0;
        // The archive stores "three.txt"; asking for "THREE.txt" shows that lookup ignores case.
        // The block returned is a new one that the caller deletes.
        void* plain = LoadFromLoadedBigFiles("THREE.txt", MAP_TEMP, 0, MEM_TEMP, 4, &size, 1, -1);
        EXPECT_EQ(Text(plain, size), "third!!");
        delete[] static_cast<uint8_t*>(plain);
        // A compressed entry comes back decompressed, whether from memory or from the file.
        void* packed = LoadFromLoadedBigFiles("packed.txt", MAP_TEMP, 0, MEM_TEMP, 16, &size, 0, -1);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(size, mText.size());
        EXPECT_EQ(std::memcmp(packed, mText.data(), size), 0);
        delete[] static_cast<uint8_t*>(packed);
        EXPECT_EQ(LoadFromLoadedBigFiles("absent", MAP_TEMP, 0, MEM_TEMP, 4, &size, 0, -1), nullptr);
        // size still held the packed entry's length from the load before, so this shows that a
        // miss writes 0 and does not merely leave the value alone.
        EXPECT_EQ(size, 0u);

        void* stored = nullptr;
        // This path gives the bytes as stored, without unpacking. The size therefore equals the
        // table's stored size, and the first four bytes are the big-endian unpacked size, here
        // that of mBinary.
        ASSERT_TRUE(bigFile.ReadFileFromDiskByName("binary.bin", &stored, &size));
        tBigFileEntry entry;
        ASSERT_TRUE(bigFile.GetEntry(4, &entry));
        EXPECT_EQ(size, entry.mStoredSize);
        EXPECT_EQ(ReadBigEndian32(stored), mBinary.size());
        delete[] static_cast<uint8_t*>(stored);
        // The blocking loaders say how much they read when the loaded archive serves them, as from disk.
        char bytes[32] = {};
        // A non-null pointer tells the loader to fill the caller's buffer. After the whole-file
        // load below it must still point at bytes, so no new block was put in its place.
        void* into = bytes;
        uint32_t got = 0;
        // The range is cut at the end of the entry: "third!!" has 7 bytes, so 100 bytes asked for
        // from offset 2 give 7 - 2 = 5.
        ASSERT_TRUE(LoadFileRangeBlocking("THREE.txt", 2, 100, &into, &got));
        EXPECT_EQ(got, 5u);
        EXPECT_EQ(std::string(bytes, got), "ird!!");
        got = 0;
        ASSERT_TRUE(LoadWholeFileBlocking("THREE.txt", &into, &got));
        EXPECT_EQ(into, static_cast<void*>(bytes));
        EXPECT_EQ(got, 7u);
        UnregisterLoadedBigFile(&bigFile);
    }
}

TEST_F(BigFileReadTest, HeaderOnlyEntryWhoseStreamLiesIsRefused) {
    // The table says one size, the stored prefix another: nothing is handed out.
    std::vector<uint8_t> lying = mImage;
    tBigFileEntry entry;
    // The probe parses the good image merely to learn where entry 3's stored bytes begin, so that
    // the copy can be changed at that place.
    cBigFile probe(mImage.data(), mImage.size(), false);
    ASSERT_TRUE(probe.GetEntry(3, &entry));
    // Raises the unpacked size in the prefix by 100 and leaves the table and the compressed stream
    // as they were, so the two sizes disagree.
    WriteBigEndian32(lying.data() + entry.mDataOffset, static_cast<uint32_t>(mText.size() + 100));
    const std::string path = mFolder.File("lying.big");
    ASSERT_TRUE(WriteFile(path, lying));
    cBigFile bigFile;
    // The header load succeeds because the changed bytes lie in the data behind the header block.
    // The mismatch can first be noticed when the entry itself is read.
    ASSERT_TRUE(bigFile.LoadHeader(path.c_str(), MAP_MISC, 0, MEM_TEMP));
    ASSERT_TRUE(RegisterLoadedBigFile(&bigFile));
    uint32_t size = 0;
    EXPECT_EQ(LoadFromLoadedBigFiles("packed.txt", MAP_TEMP, 0, MEM_TEMP, 4, &size, 0, -1), nullptr);
    // Asks the archive directly, with in-place unpacking, so that the refusal is checked on this
    // path as well as on the registry's.
    EXPECT_EQ(bigFile.LoadFileData(3, &size, MAP_TEMP, 0, MEM_TEMP, 16, nullptr, true), nullptr);
    UnregisterLoadedBigFile(&bigFile);
    // The whole image is refused at once.
    cBigFile whole;
    // A whole load has the data at hand and can compare prefix and table for the entries straight
    // away, unlike the header load above.
    EXPECT_FALSE(whole.Load(path.c_str(), MAP_MISC, 0, MEM_TEMP));
}

// The entry asked for is returned as the data pointer, and the slots describe just the entries
// after it. Offsets in the slots count from the start of that same block, so one delete frees the
// whole run.
TEST_F(BigFileReadTest, RunsReadConsecutiveEntriesInOneRequest) {
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    tBigFileRunSlot slots[8];
    tBigFileRun run;
    run.mSlots = slots;
    // Eight slots are more than the archive can fill, so what ends the runs here is the entries
    // themselves and not a lack of slots.
    run.mNumSlots = 8;
    uint32_t size = 0;
    void* data = bigFile.LoadFileData(0, &size, MAP_TEMP, 0, MEM_TEMP, 4, &run, false);
    ASSERT_NE(data, nullptr);
    // The run stops before the first compressed entry.
    ASSERT_EQ(run.mNumFilled, 2);
    EXPECT_EQ(Text(data, 11), "first entry");
    EXPECT_EQ(slots[0].mOffset, 12u);  // 11 bytes rounded to 4
    EXPECT_STREQ(slots[0].mName, "two.txt");
    EXPECT_EQ(Text(static_cast<uint8_t*>(data) + slots[0].mOffset, slots[0].mSize), "second");
    // The previous entry starts at 12 and has 6 bytes, which ends at 18; rounded up to 4 that
    // gives 20.
    EXPECT_EQ(slots[1].mOffset, 20u);
    EXPECT_EQ(Text(static_cast<uint8_t*>(data) + slots[1].mOffset, slots[1].mSize), "third!!");
    delete[] static_cast<uint8_t*>(data);

    data = bigFile.LoadFileData(5, &size, MAP_TEMP, 0, MEM_TEMP, 4, &run, false);  // the last entry
    // The same run structure is used again after holding 2, so the count must be reset even when
    // nothing follows the entry.
    EXPECT_EQ(run.mNumFilled, 0);
    EXPECT_EQ(Text(data, 4), "last");
    delete[] static_cast<uint8_t*>(data);

    // With a callback the run takes compressed entries too (their stored bytes).
    cRecordingCallback callback;
    // The return value is the number of entries that follow the first one in the request:
    // binary.bin and last.txt. It is known at once, before any data has arrived.
    EXPECT_EQ(bigFile.ReadFileToNewBlockWithCallback(3, &callback, MAP_TEMP, 0, MEM_TEMP, 4, &run), 2);
    EXPECT_STREQ(slots[0].mName, "binary.bin");
    EXPECT_STREQ(slots[1].mName, "last.txt");
    PumpUntil(callback);
    ASSERT_EQ(callback.mOperation.mStatus, ASYNCFILESTATUS_DONE);
    const uint8_t* bytes = static_cast<const uint8_t*>(callback.mOperation.mBuffer);
    EXPECT_EQ(ReadBigEndian32(bytes), mText.size());
    EXPECT_EQ(ReadBigEndian32(bytes + slots[0].mOffset), mBinary.size());
    EXPECT_EQ(Text(bytes + slots[1].mOffset, slots[1].mSize), "last");
    // The receiver of the completion has to give back two things: the operation's handle and the
    // block that was allocated for the read.
    GetAsyncFileSystem()->ReleaseHandle(callback.mOperation.mHandle);
    delete[] static_cast<uint8_t*>(callback.mOperation.mBuffer);
}

// A run works out offsets by rounding sizes, which holds only while the file has the same gaps.
// Here b really lies 96 - 84 = 12 bytes after a, while rounding 3 up to 4 would place it at 4.
TEST_F(BigFileReadTest, RunsEndBeforeAnEntryOfAnotherAlignment) {
    // a: 3 bytes at 84 (alignment 4); b: alignment 16, so the writer puts it at 96, not at 88.
    const std::string path = mFolder.File("mixed.big");
    std::vector<uint8_t> image = WriteArchive(path, {{"a", Bytes("aaa"), 4}, {"b", Bytes("bbbbb"), 16}});
    // Checks the writer's layout first: the table starts at 24, each entry takes 28 bytes and
    // keeps its data offset at byte 16. If the layout changed, the run check below would prove
    // nothing.
    ASSERT_EQ(Le32(image, 24 + 16), 84u);
    ASSERT_EQ(Le32(image, 52 + 16), 96u);
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(path.c_str(), MAP_MISC, 0, MEM_TEMP));
    tBigFileRunSlot slots[4];
    tBigFileRun run;
    run.mSlots = slots;
    run.mNumSlots = 4;
    uint32_t size = 0;
    void* data = bigFile.LoadFileData(0, &size, MAP_TEMP, 0, MEM_TEMP, 4, &run, false);
    EXPECT_EQ(run.mNumFilled, 0);  // reporting b at offset 4 would hand out padding as its bytes
    EXPECT_EQ(Text(data, 3), "aaa");
    delete[] static_cast<uint8_t*>(data);
}

// The blocking in-place path needs neither the callback pool nor the queue, so
// CreateInPlaceDecompression is not called here.
TEST_F(BigFileReadTest, SynchronousInPlaceDecompression) {
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    uint32_t size = 0;
    // Asked to unpack, the loader reports the unpacked size, while the load of binary.bin below
    // without it returns the stored form with its prefix.
    void* data = bigFile.LoadFileByName("packed.txt", &size, MAP_TEMP, 0, MEM_TEMP, 16, nullptr, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, mText.size());
    EXPECT_EQ(std::memcmp(data, mText.data(), size), 0);
    delete[] static_cast<uint8_t*>(data);
    // Not compressed: an ordinary read.
    data = bigFile.LoadFileByName("one.txt", &size, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, true);
    EXPECT_EQ(Text(data, 11), "first entry");
    delete[] static_cast<uint8_t*>(data);
    // Without in place, the stored bytes.
    data = bigFile.LoadFileByName("binary.bin", &size, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadBigEndian32(data), mBinary.size());
    delete[] static_cast<uint8_t*>(data);
    EXPECT_EQ(bigFile.LoadFileByName("absent", &size, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, true), nullptr);
    // Covers all the loads above: a missing name is an ordinary null result and must not raise an
    // assertion.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(BigFileReadTest, AsynchronousInPlaceDecompression) {
    ASSERT_TRUE(CreateInPlaceDecompression(10, 10, 4, 0));
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    // Stored and unpacked bytes share one buffer, so it needs room beyond the unpacked size. The
    // margin keeps the output from running over input that has not been read yet.
    const uint32_t capacity = static_cast<uint32_t>(mText.size()) + BIG_FILE_ZLIB_MARGIN;
    std::vector<uint8_t> destination(capacity, 0);
    void* target = destination.data();
    cRecordingCallback callback;
    // The 0 says the read was accepted; its outcome comes later through the callback. A read that
    // cannot be started returns -1 and makes no callback.
    EXPECT_EQ(bigFile.ReadFileAsyncByName("packed.txt", &target, &callback, nullptr, true, LIST, capacity), 0);
    PumpUntil(callback);
    EXPECT_EQ(callback.mCalls, 1);
    ASSERT_EQ(callback.mOperation.mStatus, ASYNCFILESTATUS_DONE);
    // The completion describes the unpacked data: it starts at the buffer's first byte and has the
    // unpacked size, wherever the stored bytes were read to.
    EXPECT_EQ(callback.mOperation.mBuffer, destination.data());
    EXPECT_EQ(callback.mOperation.mSize, mText.size());
    EXPECT_TRUE(std::equal(mText.begin(), mText.end(), destination.begin()));
    GetAsyncFileSystem()->ReleaseHandle(callback.mOperation.mHandle);

    // A buffer without the margin: the read still ends, with ERROR, and nothing is written past it.
    std::vector<uint8_t> small(mText.size() + 100, 0);
    target = small.data();
    cRecordingCallback refused;
    EXPECT_EQ(bigFile.ReadFileAsyncByName("packed.txt", &target, &refused, nullptr, true, LIST,
                                          static_cast<uint32_t>(small.size())),
              0);
    PumpUntil(refused);
    EXPECT_EQ(refused.mOperation.mStatus, ASYNCFILESTATUS_ERROR);
    GetAsyncFileSystem()->ReleaseHandle(refused.mOperation.mHandle);
    // The refused read may leave assertions behind; they are dropped here so that they do not mix
    // with the next case.
    cAssertRecorder::Clear();

    // A failed read reaches the caller too.
    cBigFile gone;
    ASSERT_TRUE(gone.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    const std::string moved = mFolder.File("moved.big");
    // The table is already in memory when the file is moved away, so the entry is still found and
    // it is the read of its data that fails.
    ASSERT_EQ(std::rename(mPath.c_str(), moved.c_str()), 0);
    target = destination.data();
    cRecordingCallback failed;
    EXPECT_EQ(gone.ReadFileAsyncByName("packed.txt", &target, &failed, nullptr, true, LIST, capacity), 0);
    PumpUntil(failed);
    EXPECT_EQ(failed.mOperation.mStatus, ASYNCFILESTATUS_ERROR);
    GetAsyncFileSystem()->ReleaseHandle(failed.mOperation.mHandle);
    cAssertRecorder::Clear();
}

// Goes through the two reasons for a -1, no pool and no free callback, and then cancels one of the
// two reads that were accepted.
TEST_F(BigFileReadTest, InPlaceReadsNeedThePoolAndAFreeCallback) {
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    std::vector<uint8_t> destination(mText.size() + BIG_FILE_ZLIB_MARGIN);
    void* target = destination.data();
    cRecordingCallback callback;
    // With no pool the call fails at once and the callback is not used.
    EXPECT_EQ(bigFile.ReadFileAsync(3, &target, &callback, nullptr, true, LIST, 1), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("In-Place Decompression callback pool not initialized"));
    cAssertRecorder::Clear();

    // The second argument sets the number of callbacks in the pool; each in-place read occupies
    // one until it is delivered or cancelled.
    ASSERT_TRUE(CreateInPlaceDecompression(10, 2, 4, 0));
    // Each read gets its own buffer, because several are under way at once and would otherwise
    // overwrite each other's bytes.
    std::vector<std::vector<uint8_t>> buffers(3, std::vector<uint8_t>(destination.size()));
    cRecordingCallback callbacks[3];
    // Two callbacks in the pool: the third read is refused rather than given one in use. The first
    // two stay undelivered until list 0 is pumped.
    for (int i = 0; i < 3; ++i) {
        target = buffers[i].data();
        EXPECT_EQ(bigFile.ReadFileAsync(3, &target, &callbacks[i], nullptr, true, LIST,
                                        static_cast<uint32_t>(destination.size())),
                  i < 2 ? 0 : -1);
    }
    EXPECT_TRUE(cAssertRecorder::Saw("out of decompression callbacks"));
    cAssertRecorder::Clear();
    // A cancelled read never reaches its caller.
    EXPECT_TRUE(CancelInPlaceRead(&callbacks[1], LIST));
    EXPECT_FALSE(CancelInPlaceRead(&callbacks[1], LIST));
    // Waiting for read 0 also pumps the list that the other two belong to, so a wrong delivery to
    // them would have its chance before the counts are checked.
    PumpUntil(callbacks[0]);
    EXPECT_EQ(callbacks[0].mOperation.mStatus, ASYNCFILESTATUS_DONE);
    GetAsyncFileSystem()->ReleaseHandle(callbacks[0].mOperation.mHandle);
    EXPECT_EQ(callbacks[1].mCalls, 0);
    EXPECT_EQ(callbacks[2].mCalls, 0);
}

// The queue on its own, with reads made up in memory.
class DecompressQueueTest : public BigFileReadTest {
protected:
    // Makes the completion the file system would hand over. The stored bytes are put shift bytes
    // into the buffer, as when a read does not begin at the buffer's start, and mBuffer points at
    // them there. The buffer must hold shift plus the stored size. The handle is INVALID_HANDLE,
    // so these tests have none to release.
    tAsyncFileOperation FinishedRead(std::vector<uint8_t>& buffer, const std::vector<uint8_t>& stored, uint32_t shift) {
        std::memcpy(buffer.data() + shift, stored.data(), stored.size());
        return {INVALID_HANDLE,
                ASYNCFILESTATUS_DONE,
                static_cast<uint32_t>(stored.size()),
                buffer.data() + shift,
                static_cast<uint32_t>(stored.size()),
                0,
                -1};
    }
};

TEST_F(DecompressQueueTest, DecodesInPlaceFromAShiftedStart) {
    const std::vector<uint8_t> stored = CompressedBuffer(mText);
    // The stored bytes begin at the buffer's start, at an odd offset and well inside it. The
    // unpacked text must land at the buffer's start in all three cases.
    for (uint32_t shift : {0u, 3u, 200u}) {
        std::vector<uint8_t> buffer(mText.size() + BIG_FILE_ZLIB_MARGIN + 300, 0);
        tAsyncFileOperation operation = FinishedRead(buffer, stored, shift);
        // Called directly, without a queue object or a thread, so the result is in operation as
        // soon as the call returns.
        cAsyncDecompressQueue::DecompressRecord(buffer.data(), static_cast<uint32_t>(buffer.size()), 1,
                                                static_cast<uint32_t>(stored.size()), &operation);
        ASSERT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE) << shift;
        EXPECT_EQ(operation.mBuffer, buffer.data());
        EXPECT_EQ(operation.mSize, mText.size());
        EXPECT_TRUE(std::equal(mText.begin(), mText.end(), buffer.begin())) << shift;
    }
    // Sizes from the file that the buffer cannot hold are refused before anything moves.
    struct {
        const char* what;
        uint32_t prefix;
        uint32_t capacity;
    } cases[] = {
        {"prefix with the top bit", 0x80000001u, 0xFFFFFFFFu},
        {"prefix of zero", 0, 100000},
        {"no room for the margin", static_cast<uint32_t>(mText.size()),
         static_cast<uint32_t>(mText.size() + BIG_FILE_ZLIB_MARGIN - 1)},
    };
    for (const auto& c : cases) {
        // The fill value makes a stray write visible anywhere in the buffer, including the part
        // behind the stored bytes.
        std::vector<uint8_t> buffer(mText.size() + BIG_FILE_ZLIB_MARGIN + 16, 0x5A);
        std::vector<uint8_t> bad = stored;
        WriteBigEndian32(bad.data(), c.prefix);
        tAsyncFileOperation operation = FinishedRead(buffer, bad, 0);
        // Taken after the stored bytes were copied in, so the comparison below shows that a
        // refused record neither moved nor changed them.
        const std::vector<uint8_t> before = buffer;
        // The capacity is limited to the buffer's real size, so the case that asks for 0xFFFFFFFF
        // does not claim memory the test does not own.
        cAsyncDecompressQueue::DecompressRecord(buffer.data(),
                                                std::min<uint32_t>(c.capacity, static_cast<uint32_t>(buffer.size())), 1,
                                                static_cast<uint32_t>(bad.size()), &operation);
        EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_ERROR) << c.what;
        EXPECT_EQ(buffer, before) << c.what;
    }
}

// Three records separate the two conditions for delivery: one on list 0 that is not ready, one on
// list 1 that is not ready, and one that is ready.
TEST_F(DecompressQueueTest, DeliversByReadinessAndList) {
    const std::vector<uint8_t> stored = CompressedBuffer(mText);
    const uint32_t capacity = static_cast<uint32_t>(mText.size()) + BIG_FILE_ZLIB_MARGIN;
    std::vector<uint8_t> first(capacity), second(capacity), third(capacity);
    cRecordingCallback notReady, otherList, ready;
    cAsyncDecompressQueue queue(10, 4);  // after what it points at, so its thread stops first
    // Set before Add, because the decompression thread may finish a record and ask IsReady as soon
    // as it is queued.
    notReady.mReady = false;
    otherList.mReady = false;
    ASSERT_TRUE(queue.Add(first.data(), capacity, &notReady, 0, FinishedRead(first, stored, 0), 1,
                          static_cast<uint32_t>(stored.size())));
    ASSERT_TRUE(queue.Add(second.data(), capacity, &otherList, 1, FinishedRead(second, stored, 0), 1,
                          static_cast<uint32_t>(stored.size())));
    ASSERT_TRUE(queue.Add(third.data(), capacity, &ready, 0, FinishedRead(third, stored, 0), 1,
                          static_cast<uint32_t>(stored.size())));
    // A ready callback is called from the decompression thread itself.
    while (ready.mCalls == 0 || queue.GetNumCompleted() != 2) SleepMs(0, false);
    // Nothing has been dispatched yet, so this result can only have come from the decompression
    // thread. The other two are finished and kept.
    EXPECT_EQ(ready.mOperation.mSize, mText.size());

    // With true, the dispatch passes over callbacks that are not ready; with false, as two lines
    // down, it delivers them regardless.
    queue.DispatchCompleted(0, true);
    EXPECT_EQ(notReady.mCalls, 0);  // not ready: stays queued
    queue.DispatchCompleted(0, false);
    EXPECT_EQ(notReady.mCalls, 1);
    EXPECT_TRUE(std::equal(mText.begin(), mText.end(), first.begin()));
    EXPECT_EQ(otherList.mCalls, 0);  // list 1 is never delivered by a dispatch of list 0
    queue.DispatchCompleted(0, false);
    EXPECT_EQ(otherList.mCalls, 0);
    queue.DispatchCompleted(1, false);
    EXPECT_EQ(otherList.mCalls, 1);
    // A delivered record gives its place back, so the queue ends empty.
    EXPECT_EQ(queue.GetNumOutstanding(), 0);
}

TEST_F(DecompressQueueTest, CancelWithdrawsAndAFullQueueRefuses) {
    const std::vector<uint8_t> stored = CompressedBuffer(mText);
    const uint32_t capacity = static_cast<uint32_t>(mText.size()) + BIG_FILE_ZLIB_MARGIN;
    std::vector<std::vector<uint8_t>> buffers(4, std::vector<uint8_t>(capacity));
    cRecordingCallback callbacks[4];
    cAsyncDecompressQueue queue(4, 4);  // room for 3 in flight
    // Callbacks that are not ready keep their finished records in the queue. The three places
    // therefore stay taken however fast the thread unpacks, and the fourth Add is refused every
    // time.
    for (auto& callback : callbacks) callback.mReady = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.Add(buffers[i].data(), capacity, &callbacks[i], 0, FinishedRead(buffers[i], stored, 0), 1,
                              static_cast<uint32_t>(stored.size())));
    EXPECT_FALSE(queue.Add(buffers[3].data(), capacity, &callbacks[3], 0, FinishedRead(buffers[3], stored, 0), 1,
                           static_cast<uint32_t>(stored.size())));
    // The thread may not have reached this record yet or may already have unpacked it. Either way
    // it must vanish, leaving the two others as completed.
    queue.Cancel(&callbacks[1]);
    while (queue.GetNumCompleted() != 2) SleepMs(0, false);
    queue.DispatchCompleted(0, false);
    EXPECT_EQ(callbacks[0].mCalls, 1);
    EXPECT_EQ(callbacks[1].mCalls, 0);
    EXPECT_EQ(callbacks[2].mCalls, 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// A cancel that comes while a finished in-place read is on its way to the unpacker waits until the read
// is in the unpacker's queue, where the caller's cancel there withdraws it: the read never reaches a
// caller that was told it was cancelled. The unpacker's lock is held meanwhile by a delivery that
// waits, so the read stays on its way for as long as the test needs.
TEST_F(DecompressQueueTest, ACancelDuringTheHandOverToTheUnpackerWaitsForItAndTheReadNeverArrives) {
    // Uses the global queue and pool, not a local queue, because CancelInPlaceRead and the
    // in-place callback work on those.
    ASSERT_TRUE(CreateInPlaceDecompression(10, 4, 4, 0));
    cAsyncDecompressQueue& queue = *GetAsyncDecompressQueue();
    const std::vector<uint8_t> stored = CompressedBuffer(mText);
    const uint32_t capacity = static_cast<uint32_t>(mText.size()) + BIG_FILE_ZLIB_MARGIN;
    std::vector<uint8_t> held(capacity), read(capacity);

    // Delivered by a dispatch, which holds the unpacker's lock, it waits for the test.
    class cHoldingCallback : public cRecordingCallback {
    public:
        void OnFinished(const tAsyncFileOperation& operation) override {
            // Tells the test that the dispatch is now inside the callback and so holds the lock.
            // It then stays there until mRelease is set.
            mEntered = true;
            while (!mRelease) SleepMs(0, false);
            cRecordingCallback::OnFinished(operation);
        }
        std::atomic<bool> mEntered{false}, mRelease{false};
    } holding;
    // Not ready, so that the decompression thread keeps the record and the dispatch below, not
    // that thread, makes the call.
    holding.mReady = false;
    ASSERT_TRUE(queue.Add(held.data(), capacity, &holding, LIST, FinishedRead(held, stored, 0), 1,
                          static_cast<uint32_t>(stored.size())));
    while (queue.GetNumCompleted() != 1) SleepMs(0, false);
    // Runs on a thread of its own because it blocks in the holding callback until the test lets
    // go.
    std::thread dispatch([&] { queue.DispatchCompleted(LIST, false); });
    while (!holding.mEntered) SleepMs(0, false);

    cRecordingCallback owner;
    owner.mReady = false;
    // Takes an in-place callback from the pool and fills it in by hand, so the test decides when
    // its read finishes and needs no disk.
    cDecompressCallback* inPlace = mDecompressionAsyncFileSystemCallbackPool->Get();
    ASSERT_NE(inPlace, nullptr);
    inPlace->Set(&owner, LIST, read.data(), capacity, static_cast<uint32_t>(stored.size()), 1);
    const tAsyncFileOperation finished = FinishedRead(read, stored, 0);
    // The hand-over has to add to the queue and is stopped by the lock the dispatch holds. The
    // wait that follows ends once it is seen on its way, or if the callback is already given back.
    std::thread handOver([&] { inPlace->OnFinished(finished); });
    while (inPlace->IsValid() && !inPlace->IsHandingOver()) SleepMs(0, false);

    std::atomic<bool> cancelReturned{false};
    // A plain bool is enough here, as it is read after the cancelling thread has been joined;
    // cancelReturned is read while that thread runs and must be atomic.
    bool cancelled = false;
    std::thread cancel([&] {
        // The order matters: the first cancel returns once the read is in the queue, and the
        // second then removes it there. The other way round, the queue would have nothing to
        // remove yet.
        cancelled = CancelInPlaceRead(&owner, LIST);
        cancelReturned = true;
        queue.Cancel(&owner);
    });
    // Gives a cancel that does not wait enough time to return and be noticed.
    SleepMs(50, false);
    EXPECT_FALSE(cancelReturned) << "the cancel must wait for the read on its way to the unpacker";
    // Letting go undoes the blocking in turn: the delivery ends and frees the lock, the hand-over
    // can add its read, and the cancel returns.
    holding.mRelease = true;
    dispatch.join();
    handOver.join();
    cancel.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(holding.mCalls, 1);
    // The unpacker drops the cancelled read in its own time: on a busy machine that can take a while.
    for (int i = 0; i < 5000 && (i < 20 || queue.GetNumOutstanding() != 0); ++i) {
        // Passing false would deliver the owner's read even though it is not ready, had it
        // survived. At least 20 rounds are made even if the queue is already empty, so that a late
        // delivery still shows.
        queue.DispatchCompleted(LIST, false);
        SleepMs(1, false);
    }
    // The queue outlives this test's buffers and callbacks, which go away before TearDown destroys
    // it, so nothing may be left in it that points at them.
    EXPECT_EQ(queue.GetNumOutstanding(), 0);
    EXPECT_EQ(owner.mCalls, 0);
    EXPECT_FALSE(inPlace->IsValid());
}

// Follows the required order: load the whole archive, pre-allocate, finish, which keeps just the
// header in memory, and then decompress. Between the last two steps the entries have no data to
// give out.
TEST_F(BigFileReadTest, PreAllocationSwapsTheHeaderAndDecompressesLater) {
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.Load(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    ASSERT_TRUE(bigFile.PreAllocateSpaceToExtractHeader(false, true));
    const tBigFileDecompressedRecord* records = bigFile.GetDecompressedArray();
    ASSERT_NE(records, nullptr);
    // Entry 0 is not compressed, so its record holds no block.
    EXPECT_EQ(records[0].mData, nullptr);
    // For a text of 30000 bytes: 30000 + 6144 + 31 = 36175, and cut down to a multiple of 16 that
    // is 36160.
    EXPECT_EQ(records[3].mSize, (mText.size() + 6144 + 31) / 16 * 16);
    ASSERT_TRUE(bigFile.FinishPreAllocationForDecompressing());
    EXPECT_TRUE(bigFile.IsHeaderOnly());
    EXPECT_EQ(bigFile.GetImageSize(), Le32(mImage, 4));
    uint32_t size = 0;
    EXPECT_EQ(bigFile.GetFileData(3, &size), nullptr);  // nothing until decompressed
    bigFile.DecompressAllFiles();
    EXPECT_TRUE(bigFile.IsDecompressed());
    void* data = bigFile.GetFileData(3, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, mText.size());
    EXPECT_EQ(std::memcmp(data, mText.data(), size), 0);
    data = bigFile.GetFileData(4, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, mBinary.data(), size), 0);
    EXPECT_EQ(bigFile.GetFileData(0, &size), nullptr);  // uncompressed entries are not in memory
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    cBigFile unprepared;
    ASSERT_TRUE(unprepared.Load(mPath.c_str(), MAP_MISC, 0, MEM_TEMP));
    // Finishing without the pre-allocation is refused and raises an assertion. The recorder keeps
    // the text of the asserted expression, which is why "0" is searched for.
    EXPECT_FALSE(unprepared.FinishPreAllocationForDecompressing());
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    EXPECT_NE(std::find(assertions.begin(), assertions.end(), "0"), assertions.end());
}

TEST_F(BigFileReadTest, DecompressAllFilesWithoutPreAllocation) {
    // Works on a copy, as the loop below damages it and the probe still reads the good image.
    std::vector<uint8_t> image = mImage;
    cBigFile probe(mImage.data(), mImage.size(), false);
    tBigFileEntry entry;
    ASSERT_TRUE(probe.GetEntry(4, &entry));
    // Starting at byte 8 leaves the four-byte size prefix whole, so the entry still looks right
    // and fails when its stream is decoded.
    for (uint32_t i = 8; i < entry.mStoredSize; i += 7) image[entry.mDataOffset + i] ^= 0x3C;  // corrupt one
    cBigFile bigFile(image.data(), image.size(), false);
    bigFile.DecompressAllFiles();
    ASSERT_TRUE(bigFile.IsDecompressed());
    uint32_t size = 0;
    void* data = bigFile.GetFileData(3, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, mText.size());
    // One bad entry does not stop the others: entry 3 before it was unpacked, and this one alone
    // gives null.
    EXPECT_EQ(bigFile.GetFileData(4, &size), nullptr);  // its decode failed: no record
    EXPECT_FALSE(bigFile.IsFileDataCopied(3));
    cAssertRecorder::Clear();

    // No compressed entries: nothing to prepare, and no array.
    std::vector<uint8_t> plain = WriteArchive(mFolder.File("plain.big"), {{"p", Bytes("plain")}});
    cBigFile plainFile(plain.data(), plain.size(), false);
    // Having nothing to unpack counts as success, so callers must expect a null array even after
    // true.
    EXPECT_TRUE(plainFile.PreAllocateSpaceToExtractHeader(false, false));
    EXPECT_EQ(plainFile.GetDecompressedArray(), nullptr);
}

TEST_F(BigFileReadTest, SharedAndIndexedArchivesLoadFromDisk) {
    EXPECT_FALSE(LoadSharedBigFile(nullptr, 0));
    ASSERT_TRUE(LoadSharedBigFile(mPath.c_str(), 0));
    // The count is compared with its earlier value, since this test need not be the first to raise
    // it. Two lookups follow, and just the one that finds its entry is counted.
    const int32_t before = GetSharedFileDataCount();
    uint32_t size = 0;
    // The test does not delete this pointer; the data goes away when the shared archive is
    // released.
    void* data = GetSharedFileData("one.txt", &size);
    EXPECT_EQ(Text(data, size), "first entry");
    EXPECT_EQ(GetSharedFileData("absent", &size), nullptr);
    EXPECT_EQ(GetSharedFileDataCount(), before + 1);
    ReleaseSharedBigFile();
    EXPECT_EQ(GetSharedBigFile().GetImage(), nullptr);

    cIndexedBigFile indexed;
    ASSERT_TRUE(indexed.Load(mPath.c_str(), MAP_MISC, "indexed", 0, MEM_TEMP, true));
    ASSERT_NE(indexed.GetIndex(), nullptr);
    EXPECT_EQ(indexed.GetIndex()->GetCount(), 6);
    cIndexedBigFile failed;
    // Here a missing file still gives true, and the object ends up with an empty archive and no
    // index. A caller that needs the entries has to check the file count or the index, not the
    // return value.
    EXPECT_TRUE(failed.Load(mFolder.File("none.big").c_str(), MAP_MISC, "none", 0, MEM_TEMP, true));
    ASSERT_NE(failed.GetBigFile(), nullptr);
    EXPECT_EQ(failed.GetBigFile()->GetNumFiles(), 0);
    EXPECT_EQ(failed.GetIndex(), nullptr);
}

// Writes a version 0 archive by hand, since the fixture's archive comes from the regular writer,
// and loads its compressed entry in place. The size reported must be that of the unpacked text.
TEST_F(BigFileReadTest, VersionZeroInPlaceTakesItsSizeFromThePrefix) {
    const std::string path = mFolder.File("old.big");
    ASSERT_TRUE(WriteFile(path, RawArchive(0, {{"a", Bytes("plain")}, {"z", mText, 4, BIG_FILE_COMPRESSION_ZLIB}})));
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(path.c_str(), MAP_MISC, 0, MEM_TEMP));
    uint32_t size = 0;
    void* data = bigFile.LoadFileByName("z", &size, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, mText.size());
    EXPECT_EQ(std::memcmp(data, mText.data(), size), 0);
    delete[] static_cast<uint8_t*>(data);
}

TEST_F(BigFileReadTest, ATruncatedFileShortensTheRun) {
    const std::string path = mFolder.File("short.big");
    std::vector<uint8_t> image =
        WriteArchive(path, {{"a", Bytes("aaaa"), 4}, {"b", Bytes("bbbb"), 4}, {"c", Bytes("cccc"), 4}});
    image.resize(image.size() - 2);  // the file ends inside c
    // Replaces the complete file that WriteArchive made. The header block is untouched, so
    // LoadHeader accepts the file and the table still lists c in full.
    ASSERT_TRUE(WriteFile(path, image));
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(path.c_str(), MAP_MISC, 0, MEM_TEMP));
    tBigFileRunSlot slots[4];
    tBigFileRun run;
    run.mSlots = slots;
    run.mNumSlots = 4;
    uint32_t size = 0;
    void* data = bigFile.LoadFileData(0, &size, MAP_TEMP, 0, MEM_TEMP, 4, &run, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(run.mNumFilled, 1);  // only b lies inside what was read
    EXPECT_EQ(Text(static_cast<uint8_t*>(data) + slots[0].mOffset, slots[0].mSize), "bbbb");
    delete[] static_cast<uint8_t*>(data);
    // As the entry asked for, a cut c gives null and not a short block; as a follower in a run it
    // was simply left out.
    EXPECT_EQ(bigFile.LoadFileData(2, &size, MAP_TEMP, 0, MEM_TEMP, 4, &run, false), nullptr);  // c is cut
}

TEST_F(BigFileReadTest, AnArchiveNeverAnswersForItsOwnPath) {
    // A hostile table can give an entry the hash of the archive's own path; reading the archive's file
    // must still go to the disk, not back into the archive.
    const std::string path = mFolder.File("self.big");
    // The last argument replaces the hashes of the first entries, so "self" is stored under the
    // hash of the archive's path while "x" keeps its own.
    ASSERT_TRUE(WriteFile(
        path, RawArchive(2, {{"self", Bytes("0123456789")}, {"x", Bytes("x")}}, {HashNameNoCase(path.c_str())})));
    cBigFile bigFile;
    ASSERT_TRUE(bigFile.LoadHeader(path.c_str(), MAP_MISC, 0, MEM_TEMP));
    ASSERT_TRUE(RegisterLoadedBigFile(&bigFile));
    tBigFileInfo info;
    // The table does contain this hash, so it is the rule against an archive answering for its own
    // path that makes the lookup fail.
    EXPECT_FALSE(FindInLoadedBigFiles(path.c_str(), &info));
    uint32_t size = 0;
    // The archive is header only, so this read has to open its file by path. Were that path
    // answered from the archive, the bytes would come out of "self" and not match "x".
    void* data = LoadFromLoadedBigFiles("x", MAP_TEMP, 0, MEM_TEMP, 4, &size, 0, -1);
    EXPECT_EQ(Text(data, size), "x");
    delete[] static_cast<uint8_t*>(data);
    UnregisterLoadedBigFile(&bigFile);
}

TEST_F(BigFileReadTest, ArchivesNamingEachOtherDoNotRecurseForEver) {
    // Each archive holds an entry under the other's path, so reading either file from the loaded
    // archives leads into the other one; the chain is cut and the read ends.
    const std::string first = mFolder.File("first.big");
    const std::string second = mFolder.File("second.big");
    // Each hop moves the read by the entry's data offset, so large entries make a deep chain.
    const std::vector<uint8_t> large(1 << 20, 0x5A);
    // Paths may be looked up with either separator, so each archive names the other both ways.
    auto backslashed = [](std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    };
    // The two hashes replace those of o1 and o2, so both spellings of the other archive's path
    // lead to a large entry. The third entry keeps its own name and can be asked for.
    ASSERT_TRUE(
        WriteFile(first, RawArchive(2, {{"o1", large}, {"o2", large}, {"x", Bytes("x")}},
                                    {HashNameNoCase(second.c_str()), HashNameNoCase(backslashed(second).c_str())})));
    ASSERT_TRUE(
        WriteFile(second, RawArchive(2, {{"o1", large}, {"o2", large}, {"y", Bytes("y")}},
                                     {HashNameNoCase(first.c_str()), HashNameNoCase(backslashed(first).c_str())})));
    cBigFile a, b;
    ASSERT_TRUE(a.LoadHeader(first.c_str(), MAP_MISC, 0, MEM_TEMP));
    ASSERT_TRUE(b.LoadHeader(second.c_str(), MAP_MISC, 0, MEM_TEMP));
    ASSERT_TRUE(RegisterLoadedBigFile(&a));
    ASSERT_TRUE(RegisterLoadedBigFile(&b));
    uint32_t size = 0;
    // The result is not compared: what counts is that the call returns at all. It may be null,
    // which delete[] accepts.
    void* data = LoadFromLoadedBigFiles("x", MAP_TEMP, 0, MEM_TEMP, 4, &size, 0, -1);
    delete[] static_cast<uint8_t*>(data);
    char bytes[4] = {};
    void* into = bytes;
    // Capturing starts after the first load, so the message looked for must come from the range
    // read alone.
    testing::internal::CaptureStdout();
    // Reading the first file is answered by b, whose own file is answered by a, and so on. The
    // message shows that the chain was cut by its limit and did not end by chance.
    LoadFileRangeBlocking(first.c_str(), 0, 4, &into);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is reached through more than 8 loaded archives"),
              std::string::npos);
    UnregisterLoadedBigFile(&b);
    UnregisterLoadedBigFile(&a);
}

}  // namespace
