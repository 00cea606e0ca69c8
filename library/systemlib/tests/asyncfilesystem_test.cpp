// The asynchronous file system: slot and record limits, aligned reads and their pieces, exact writes,
// statuses, the release ring, callbacks by thread list and the blocking wait.
#include "library/systemlib/common/asyncfilesystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"
#include "platform/files/files.h"

namespace {

// Checks the asynchronous file system against real files: results and statuses, the transfers it
// issues, the life of handles and records, delivery to callbacks, and the blocking wait. Most
// tests follow one path: a call returns a handle, Wait blocks and copies the operation out, the
// test frees the block and releases the handle. A released slot is not free at once but at a later
// slot search, which ReleaseAndSettle provokes. The transfer trace notes each piece under a lock,
// and tests hold the slot mutex where an operation must not start yet.
struct tPiece {
    int32_t mKind;
    uint64_t mOffset;
    uint32_t mSize;
};
// Pieces are noted on the thread that issues the transfer and taken on the test's thread.
std::mutex gPieceLock;
std::vector<tPiece> gPieces;

void RecordPiece(int32_t kind, uint64_t offset, uint32_t size) {
    std::lock_guard<std::mutex> lock(gPieceLock);
    gPieces.push_back({kind, offset, size});
}

// The swap empties the shared list under the same lock, so each call returns just the pieces noted
// since the one before.
std::vector<tPiece> TakePieces() {
    std::lock_guard<std::mutex> lock(gPieceLock);
    std::vector<tPiece> pieces;
    pieces.swap(gPieces);
    return pieces;
}

// Read blocks are sector-aligned (512 in these tests) and given back in the matching form.
void FreeBlock(void* block) {
    // The alignment given here must stay equal to the sector size set in SetUp, since an aligned
    // block has to be deleted with the alignment it was allocated with.
    if (block) ::operator delete[](block, std::align_val_t(512));
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // Multiples of 7 alone would repeat every 256 bytes, and data from a wrong sector would
    // compare equal. The second term breaks that: byte 0 is 0, byte 256 is 1792 + 1, which leaves
    // 1, and byte 512 leaves 2.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class AsyncFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        // Set before the file system is created, which is expected to report this size; the
        // offsets and sizes in the tests are worked out for 512.
        files::SetSectorSize(512);
        mFileSystem = CreateAsyncFileSystem(288);
        ASSERT_NE(mFileSystem, nullptr);
        // Drops whatever an earlier test left in the global list, before the trace starts to add
        // to it.
        TakePieces();
        files::SetTransferTrace(RecordPiece);
    }
    void TearDown() override {
        files::SetTransferTrace(nullptr);
        DestroyAsyncFileSystem();
        files::SetSectorSize(0);
        // The lookup and the sector size are global and would outlive the test; the one test that
        // installs a lookup relies on this line to remove it.
        SetCachedFileSizeLookup(nullptr);
        ShutdownThreads();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = mFolder.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Returns a copy of the finished operation. The handle is not released and the block not
    // freed; both stay with the caller.
    tAsyncFileOperation Wait(int32_t handle) {
        EXPECT_NE(handle, INVALID_HANDLE);
        mFileSystem->WaitForOperation(handle, false);
        tAsyncFileOperation operation;
        mFileSystem->GetOperation(handle, &operation);
        return operation;
    }
    // Releases and waits until the slot is free again (at the next slot search or pass).
    void ReleaseAndSettle(int32_t handle) {
        mFileSystem->ReleaseHandle(handle);
        for (int i = 0; i < 100000; ++i) {
            int32_t probe = mFileSystem->GetFileSize("");  // a slot search drains the ring
            Wait(probe);
            // Each probe takes a slot itself, so it is finished and released in the same round;
            // otherwise the loop would use up the table it is waiting on.
            mFileSystem->ReleaseHandle(probe);
            tAsyncFileOperation operation;
            mFileSystem->GetOperation(handle, &operation);
            if (operation.mStatus == ASYNCFILESTATUS_FREE) return;
            SleepMs(1, false);
        }
        ADD_FAILURE() << "handle " << handle << " was never freed";
    }

    testsupport::cTempFolder mFolder;
    cAsyncFileSystem* mFileSystem = nullptr;
};

TEST_F(AsyncFileSystemTest, TablesFollowTheOperationCount) {
    EXPECT_EQ(mFileSystem->GetNumOperations(), 288);
    // One open-file record for every three operations: 288 / 3 = 96.
    EXPECT_EQ(mFileSystem->GetNumFileRecords(), 96);
    EXPECT_EQ(mFileSystem->GetSectorSize(), 512u);
    tAsyncFileOperation operation;
    ASSERT_TRUE(mFileSystem->GetOperation(5, &operation));
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_FREE);
    EXPECT_EQ(operation.mBuffer, nullptr);
    // A slot that has never been used shows the empty state: no buffer, and -1 for no file record.
    EXPECT_EQ(operation.mFileRecord, -1);
}

TEST_F(AsyncFileSystemTest, NinetySeventhOpenFailsWithTheRecordAssertion) {
    std::string path = Write("open.bin", "abc");
    std::vector<int32_t> handles;
    // None of these is released inside the loop, so together they hold all 96 records while two
    // thirds of the operation slots are still free. That makes the next failure one of records and
    // not of slots.
    for (int i = 0; i < 96; ++i) {
        int32_t handle = mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ);
        ASSERT_NE(handle, INVALID_HANDLE) << i;
        handles.push_back(handle);
    }
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ), INVALID_HANDLE);
    EXPECT_TRUE(
        testsupport::cAssertRecorder::Saw("Out of mAsyncFileInfo slots. Handles must be freed with ReleaseHandle()."));
    for (int32_t handle : handles) {
        tAsyncFileOperation operation = Wait(handle);
        EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
        // An open reports the size of the file as its result, here the three bytes of "abc".
        EXPECT_EQ(operation.mResult, 3u);
        ASSERT_TRUE(mFileSystem->CloseFile(handle));
        // The close runs as a second operation on the same handle and has to finish before the
        // handle is released.
        Wait(handle);
        mFileSystem->ReleaseHandle(handle);
    }
    testsupport::cAssertRecorder::Clear();
    // Succeeds only if the closes and releases above really gave records back.
    int32_t again = mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ);
    EXPECT_NE(again, INVALID_HANDLE);
    Wait(again);
    mFileSystem->CloseFile(again);
    Wait(again);
    mFileSystem->ReleaseHandle(again);
}

TEST_F(AsyncFileSystemTest, UnalignedReadIsWidenedToTheSector) {
    std::string bytes = Pattern(6000);
    std::string path = Write("range.bin", bytes);
    uint32_t alignedSize = 0;
    uint32_t shift = 0;
    // 4100 is 8 * 512 + 4, so the read starts 4 bytes early at 4096, and the 4 + 10 = 14 bytes
    // needed fit in one sector.
    mFileSystem->GetAlignedRange(4100, 10, 512, &alignedSize, &shift);
    EXPECT_EQ(shift, 4u);
    EXPECT_EQ(alignedSize, 512u);

    tAsyncFileOperation operation = Wait(mFileSystem->ReadFileRange(path.c_str(), 4100, 10));
    ASSERT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(operation.mSize, 10u);
    // The result is the size of the whole file, while mSize is the part that was asked for.
    EXPECT_EQ(operation.mResult, 6000u);
    ASSERT_NE(operation.mBuffer, nullptr);
    // The buffer handed out begins with byte 4100 and not with the sector's first byte; the
    // widening does not show in the result.
    EXPECT_EQ(std::memcmp(operation.mBuffer, bytes.data() + 4100, 10), 0);
    std::vector<tPiece> pieces = TakePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].mOffset, 4096u);
    EXPECT_EQ(pieces[0].mSize, 512u);
    FreeBlock(operation.mBuffer);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

TEST_F(AsyncFileSystemTest, IntoFormsReadExactlyTheRangeIntoTheCallersBuffer) {
    std::string bytes = Pattern(6000);
    std::string path = Write("into.bin", bytes);
    // The 600 guard bytes are more than a sector, so a read widened to 512 bytes would show up in
    // them.
    std::vector<char> buffer(10 + 600, '#');  // whatever lies past the 10 bytes must stay untouched
    tAsyncFileOperation operation = Wait(mFileSystem->ReadFileRangeInto(path.c_str(), 4100, 10, buffer.data()));
    ASSERT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(operation.mBuffer, buffer.data());
    EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + 4100, 10), 0);
    EXPECT_EQ(std::string(buffer.data() + 10, 600), std::string(600, '#'));
    std::vector<tPiece> pieces = TakePieces();
    ASSERT_EQ(pieces.size(), 1u);
    // Neither offset nor size is rounded here: the caller's buffer has room for the 10 bytes asked
    // and no more.
    EXPECT_EQ(pieces[0].mOffset, 4100u);
    EXPECT_EQ(pieces[0].mSize, 10u);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

TEST_F(AsyncFileSystemTest, LargeReadGoesInEightMebibytePieces) {
    // One whole piece and a rest that is no multiple of the sector: 1000 bytes need two sectors,
    // hence the 1024 expected below.
    const uint32_t size = cAsyncFileSystem::MAX_PIECE_SIZE + 1000;
    std::string bytes = Pattern(size);
    std::string path = Write("large.bin", bytes);
    tAsyncFileOperation operation = Wait(mFileSystem->ReadFile(path.c_str()));
    ASSERT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    // The rounding of the last piece stays out of the reported size.
    EXPECT_EQ(operation.mSize, size);
    EXPECT_EQ(std::memcmp(operation.mBuffer, bytes.data(), size), 0);
    std::vector<tPiece> pieces = TakePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].mOffset, 0u);
    EXPECT_EQ(pieces[0].mSize, 8388608u);
    EXPECT_EQ(pieces[1].mOffset, 8388608u);
    EXPECT_EQ(pieces[1].mSize, 1024u);  // the last piece rounded up to the sector
    FreeBlock(operation.mBuffer);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

TEST_F(AsyncFileSystemTest, FinishedStatusesOfTheSimpleCases) {
    std::string path = Write("ten.bin", "0123456789");
    // The handles are made while the table is built, so all six operations are asked for before
    // the first is waited on. Reads at or past the end count as done with size 0, and a range of
    // 100 bytes from offset 6 of 10 is clipped to 4.
    struct tCase {
        const char* mName;
        int32_t mHandle;
        int32_t mStatus;
        uint32_t mSize;
        uint32_t mResult;
    } cases[] = {
        {"size of a missing file", mFileSystem->GetFileSize(mFolder.File("missing").c_str()), ASYNCFILESTATUS_DONE, 0,
         0},
        {"size of a file", mFileSystem->GetFileSize(path.c_str()), ASYNCFILESTATUS_DONE, 0, 10},
        {"read at the end", mFileSystem->ReadFileRange(path.c_str(), 10, 5), ASYNCFILESTATUS_DONE, 0, 10},
        {"read past the end", mFileSystem->ReadFileRange(path.c_str(), 50, 5), ASYNCFILESTATUS_DONE, 0, 10},
        {"read of a missing file", mFileSystem->ReadFile(mFolder.File("missing").c_str()), ASYNCFILESTATUS_ERROR, 0, 0},
        {"range clipped to the end", mFileSystem->ReadFileRange(path.c_str(), 6, 100), ASYNCFILESTATUS_DONE, 4, 10},
    };
    for (const tCase& c : cases) {
        tAsyncFileOperation operation = Wait(c.mHandle);
        EXPECT_EQ(operation.mStatus, c.mStatus) << c.mName;
        EXPECT_EQ(operation.mSize, c.mSize) << c.mName;
        EXPECT_EQ(operation.mResult, c.mResult) << c.mName;
        // Size 4 picks out the clipped range, the only case here that has bytes to compare.
        if (operation.mStatus == ASYNCFILESTATUS_DONE && c.mSize == 4) {
            EXPECT_EQ(std::string(static_cast<char*>(operation.mBuffer), 4), "6789");
        }
        // A read that delivers nothing brings no block, so FreeBlock below gets null for every
        // case but the clipped one.
        if (operation.mSize == 0) {
            EXPECT_EQ(operation.mBuffer, nullptr) << c.mName;
        }
        FreeBlock(operation.mBuffer);
        mFileSystem->ReleaseHandle(c.mHandle);
    }
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);  // a missing file is no error report
}

TEST_F(AsyncFileSystemTest, CloseFileRefusesAnUnfinishedOperation) {
    std::string path = Write("close.bin", "abc");
    int32_t handle;
    {
        cMutexLock hold(mFileSystem->GetSlotMutex());  // the thread cannot start it meanwhile
        handle = mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ);
        // The refusal must leave the pending open as it was; the wait after this block shows that
        // it still completes.
        EXPECT_FALSE(mFileSystem->CloseFile(handle));
        EXPECT_FALSE(mFileSystem->IsFinished(handle));
    }
    EXPECT_EQ(Wait(handle).mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_TRUE(mFileSystem->CloseFile(handle));
    EXPECT_EQ(Wait(handle).mStatus, ASYNCFILESTATUS_DONE);
    mFileSystem->ReleaseHandle(handle);
}

TEST_F(AsyncFileSystemTest, HandleFormsShareTheOpenRecord) {
    std::string path = mFolder.File("rw.bin");
    // The file does not exist yet; opening it for reading and writing creates it.
    int32_t file = mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ_WRITE);
    ASSERT_EQ(Wait(file).mStatus, ASYNCFILESTATUS_DONE);
    int32_t first = mFileSystem->AppendToHandle(file, 5, "hello");
    EXPECT_EQ(Wait(first).mStatus, ASYNCFILESTATUS_DONE);
    // Asked for only after the first append has finished, so it lands at offset 5 and the file
    // reads "hello world".
    int32_t second = mFileSystem->AppendToHandle(file, 6, " world");
    EXPECT_EQ(Wait(second).mStatus, ASYNCFILESTATUS_DONE);
    char buffer[5] = {};
    int32_t read = mFileSystem->ReadFromHandleInto(file, 6, 5, buffer);
    tAsyncFileOperation operation = Wait(read);
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // The size seen through the shared record includes both appends, 5 + 6 = 11, although the file
    // was empty when opened.
    EXPECT_EQ(operation.mResult, 11u);
    // Cuts the 11 bytes to 4, which is why the file holds "hell" at the end.
    EXPECT_TRUE(mFileSystem->SetFileLength(file, 4));
    EXPECT_EQ(mFileSystem->ReadFromHandle(INVALID_HANDLE, 0, 4), INVALID_HANDLE);

    // Releasing the opening handle keeps the record for the others until they are released too.
    ASSERT_TRUE(mFileSystem->CloseFile(file));
    Wait(file);
    // Every operation on the open file names the same record. Its index is kept here, because the
    // record must be looked up after the handles are gone.
    int32_t record = operation.mFileRecord;
    ReleaseAndSettle(file);
    // Closed and with its opening handle freed, the record is still named by two appends and a
    // read.
    EXPECT_TRUE(mFileSystem->IsFileRecordInUse(record));
    mFileSystem->ReleaseHandle(first);
    mFileSystem->ReleaseHandle(second);
    // The last of the three; settling on it gives the two releases before it their turn as well.
    ReleaseAndSettle(read);
    EXPECT_FALSE(mFileSystem->IsFileRecordInUse(record));
    EXPECT_EQ(Read(path), "hell");
}

TEST_F(AsyncFileSystemTest, HandleIsRefusedUntilItsOpenHasFinished) {
    // A read's range is settled from the file's size when it is asked for; before the open is served
    // that size is unknown, and the read would report success with nothing read.
    std::string path = Write("order.bin", "0123456789");
    char buffer[4] = {};
    int32_t file;
    {
        cMutexLock hold(mFileSystem->GetSlotMutex());  // the file system's thread cannot serve the open yet
        file = mFileSystem->OpenFile(path.c_str(), cAsyncFileSystem::OPEN_MODE_READ);
        // Refused outright: there is no handle to wait for or release, and the buffer is left
        // alone.
        EXPECT_EQ(mFileSystem->ReadFromHandleInto(file, 3, 4, buffer), INVALID_HANDLE);
    }
    ASSERT_EQ(Wait(file).mStatus, ASYNCFILESTATUS_DONE);
    // The same call as before, now with the size known: 4 bytes from offset 3 are "3456".
    int32_t read = mFileSystem->ReadFromHandleInto(file, 3, 4, buffer);
    ASSERT_EQ(Wait(read).mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    mFileSystem->CloseFile(file);
    Wait(file);
    ReleaseAndSettle(read);
    ReleaseAndSettle(file);
}

TEST_F(AsyncFileSystemTest, WriteFileWritesExactlyTheBytesAsked) {
    std::string data = Pattern(100);
    std::string path = mFolder.File("out.bin");
    tAsyncFileOperation operation = Wait(mFileSystem->WriteFile(path.c_str(), data.data(), 100));
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    std::vector<tPiece> pieces = TakePieces();
    ASSERT_EQ(pieces.size(), 1u);
    // A write is not widened to 512 as reads into the system's own blocks are; that would leave
    // bytes in the file which nobody asked for.
    EXPECT_EQ(pieces[0].mSize, 100u);
    EXPECT_EQ(Read(path), data);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

TEST_F(AsyncFileSystemTest, FileEndingBeforeItsReportedSizeIsAnError) {
    std::string path = Write("short.bin", Pattern(100));
    SetCachedFileSizeLookup([](const char*, uint32_t* size) {
        *size = 5000;  // what a stale cache would say of a file that has since shrunk
        return true;
    });
    // The file holds 100 bytes but the lookup says 5000, so the data ends before the expected size
    // is reached. That is an error and not a short success.
    tAsyncFileOperation operation = Wait(mFileSystem->ReadFile(path.c_str()));
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_ERROR);
    // The partly filled block is not handed out, so after an error the caller has nothing to free.
    EXPECT_EQ(operation.mBuffer, nullptr);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Async File System Error"));
    mFileSystem->ReleaseHandle(operation.mHandle);
}

TEST_F(AsyncFileSystemTest, RefusesPathsTooLongForTheRecord) {
    std::string longPath = mFolder.Path() + "/" + std::string(300, 'x');
    // Refused at the call, with no operation to wait for or release. The path must not be cut to
    // fit, since a shortened path would name another file.
    EXPECT_EQ(mFileSystem->ReadFile(longPath.c_str()), INVALID_HANDLE);
    EXPECT_EQ(mFileSystem->OpenFile(longPath.c_str(), 1), INVALID_HANDLE);
}

TEST_F(AsyncFileSystemTest, ReleaseIgnoresInvalidHandlesAndWaitsForUnfinishedOnes) {
    mFileSystem->ReleaseHandle(-1);
    // The slots run from 0 to 287, so 288 is the first handle past the table.
    mFileSystem->ReleaseHandle(288);
    mFileSystem->ReleaseHandle(100000);
    std::string path = Write("pending.bin", Pattern(2000));
    int32_t handle;
    {
        cMutexLock hold(mFileSystem->GetSlotMutex());
        // With the mutex held the read cannot finish before the release on the next line, which is
        // the order this test is about.
        handle = mFileSystem->ReadFile(path.c_str());
        mFileSystem->ReleaseHandle(handle);  // before it finished: its own block goes with it
    }
    // The same polling as in ReleaseAndSettle, without its first step: the handle has already been
    // released and must not be released again.
    for (int i = 0; i < 100000; ++i) {
        tAsyncFileOperation operation;
        int32_t probe = mFileSystem->GetFileSize("");
        Wait(probe);
        mFileSystem->ReleaseHandle(probe);
        mFileSystem->GetOperation(handle, &operation);
        if (operation.mStatus == ASYNCFILESTATUS_FREE) break;
        SleepMs(1, false);
    }
    // Read once more after the loop, so that running out of tries fails here as well.
    tAsyncFileOperation operation;
    mFileSystem->GetOperation(handle, &operation);
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_FREE);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

// A wait that would never end is cut short by its tick hook, so that the test can fail instead of hang.
struct tWaitTooLong {};
// Global because a tick hook takes no argument.
std::chrono::steady_clock::time_point gWaitDeadline;
void ThrowPastTheDeadline() {
    if (std::chrono::steady_clock::now() > gWaitDeadline) throw tWaitTooLong{};
}

TEST_F(AsyncFileSystemTest, WaitingOnAReleasedHandleReturnsAtOnce) {
    std::string path = Write("released.bin", "abc");
    const int32_t handle = mFileSystem->ReadFile(path.c_str());
    // The block is the test's to free, and its address is read from the operation before the slot
    // is given up.
    FreeBlock(Wait(handle).mBuffer);
    ReleaseAndSettle(handle);
    cBlockingWait& wait = cBlockingWait::Get();
    wait.SetTickHooks(ThrowPastTheDeadline, nullptr);
    // Five seconds is far more than a wait that returns at once needs, and well below the
    // watchdog's limit for a test.
    gWaitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both results start as true, the wrong answer, so the checks below pass only if the two calls
    // really returned false.
    bool returned = false, waited = true, waitedGlobally = true;
    try {
        waited = mFileSystem->WaitForOperation(handle, true);
        waitedGlobally = WaitForOperation(handle, true);
        returned = true;
    } catch (const tWaitTooLong&) {
        wait.End();  // the wait that was cut short never ended its level
    }
    // The waiting object is shared by the whole binary, so the hook comes out before the ASSERT,
    // which may leave the test early.
    wait.SetTickHooks(nullptr, nullptr);
    ASSERT_TRUE(returned) << "the wait on a released handle did not return";
    EXPECT_FALSE(waited);  // nothing was waited for
    EXPECT_FALSE(waitedGlobally);
    tAsyncFileOperation operation;
    mFileSystem->GetOperation(handle, &operation);
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_FREE);
    // Each level that was begun has been ended, so a later wait starts again as the outermost one.
    EXPECT_EQ(wait.GetDepth(), 0);
}

TEST(AsyncFileSystemStatus, StatusTexts) {
    struct tCase {
        int32_t mStatus;
        bool mResult;
        const char* mText;
    } cases[] = {
        {ASYNCFILESTATUS_DONE, false, ""},
        {ASYNCFILESTATUS_CANCELLED, true, "tAsyncFileOperation::ASYNCFILESTATUS_CANCELLED"},
        {ASYNCFILESTATUS_ERROR, true, "tAsyncFileOperation::ASYNCFILESTATUS_ERROR"},
        {ASYNCFILESTATUS_QUEUED, true, "untouched"},
    };
    for (const tCase& c : cases) {
        tAsyncFileOperation operation = {0, c.mStatus, 0, nullptr, 0, 0, -1};
        char text[64];
        // Filled beforehand to tell two outcomes apart: a finished operation writes an empty text,
        // while a queued one leaves the buffer as it was.
        std::strcpy(text, "untouched");
        EXPECT_EQ(cAsyncFileSystem::GetStatusText(operation, text, sizeof(text)), c.mResult);
        EXPECT_STREQ(text, c.mText);
    }
}

// Keeps the last operation delivered, including its block pointer; the test must free that block.
// mReady can be a plain bool because Update is called on the same thread that sets it.
class cRecordingCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    void OnFinished(const tAsyncFileOperation& operation) override {
        ++mCalls;
        mLast = operation;
    }
    bool IsReady() override { return mReady; }
    int mCalls = 0;
    bool mReady = false;
    tAsyncFileOperation mLast = {};
};

// An update pass skips a slot while the file system thread holds its mutex, so a delivery that must
// happen is asked for until it does; the test's watchdog bounds the wait.
void UpdateUntilDelivered(cAsyncFileSystemWithCallbacks* callbacks, int32_t list, bool checkReady,
                          const cRecordingCallback& callback, int calls) {
    // Stops as soon as the count is reached, so no further pass runs that could hide or add a
    // second delivery. Running out of tries reports nothing; the caller checks the count.
    for (int tries = 0; tries < 100000 && callback.mCalls < calls; ++tries) {
        callbacks->Update(list, checkReady);
        if (callback.mCalls < calls) std::this_thread::yield();
    }
}

TEST_F(AsyncFileSystemTest, UpdateDeliversByListAndReadiness) {
    std::string path = Write("cb.bin", "callback");
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    ASSERT_NE(callbacks, nullptr);
    cRecordingCallback callback;
    int32_t handle = callbacks->ReadFile(path.c_str(), tAsyncAllocParams(), &callback, 1);
    ASSERT_NE(handle, INVALID_HANDLE);
    // The search goes by callback and list together, so the same callback is not found under list
    // 0.
    EXPECT_EQ(callbacks->FindCallback(&callback, 1), handle);
    EXPECT_EQ(callbacks->FindCallback(&callback, 0), INVALID_HANDLE);
    // Once the operation has finished, the list and the readiness are what the next two passes are
    // held back by.
    Wait(handle);
    callbacks->Update(0, false);  // another list
    EXPECT_EQ(callback.mCalls, 0);
    callbacks->Update(1, true);  // not ready
    EXPECT_EQ(callback.mCalls, 0);
    callback.mReady = true;
    UpdateUntilDelivered(callbacks, 1, true, callback, 1);
    EXPECT_EQ(callback.mCalls, 1);
    EXPECT_EQ(callback.mLast.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(std::string(static_cast<char*>(callback.mLast.mBuffer), 8), "callback");
    // A second pass over the same finished operation finds nothing to deliver, although the handle
    // has not been released yet.
    callbacks->Update(1, true);
    EXPECT_EQ(callback.mCalls, 1);  // delivered once
    FreeBlock(callback.mLast.mBuffer);
    // Delivery does not release the handle; the caller still has to.
    mFileSystem->ReleaseHandle(handle);

    // Without the readiness check the callback is delivered whatever IsReady says.
    cRecordingCallback unready;
    handle = callbacks->ReadFile(path.c_str(), tAsyncAllocParams(), &unready, 0);
    Wait(handle);
    UpdateUntilDelivered(callbacks, 0, false, unready, 1);
    EXPECT_EQ(unready.mCalls, 1);
    FreeBlock(unready.mLast.mBuffer);
    mFileSystem->ReleaseHandle(handle);

    EXPECT_EQ(callbacks->ReadFile(mFolder.File(std::string(300, 'y')).c_str(), tAsyncAllocParams(), &unready, 0),
              INVALID_HANDLE);
    // A request refused for its path must leave no callback registered, or one would wait for a
    // completion that never comes.
    EXPECT_EQ(callbacks->FindCallback(&unready, 0), INVALID_HANDLE);
}

TEST_F(AsyncFileSystemTest, UpdateSkipsHandlesWhileTheSlotMutexIsBusy) {
    std::string path = Write("busy.bin", "busy");
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    cRecordingCallback callback;
    int32_t handle = callbacks->ReadFile(path.c_str(), tAsyncAllocParams(), &callback, 0);
    Wait(handle);
    // Stage 1 says that the holder has the mutex, stage 2 tells it to let go; the callback pass
    // below falls between the two.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        cMutexLock hold(mFileSystem->GetSlotMutex());
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
    });
    while (stage.load() != 1) std::this_thread::yield();
    // This must return without waiting for the mutex: the holder lets go only after the line that
    // follows, so a blocking pass would never end.
    callbacks->Update(0, false);
    EXPECT_EQ(callback.mCalls, 0);
    stage = 2;
    holder.join();
    // The skipped completion is not lost; the next pass with the mutex free delivers it.
    callbacks->Update(0, false);
    EXPECT_EQ(callback.mCalls, 1);
    FreeBlock(callback.mLast.mBuffer);
    mFileSystem->ReleaseHandle(handle);
}

// Two places each for the begin, tick and end hooks, in that order.
int gHookCalls[6];
void BeginA() { ++gHookCalls[0]; }
void BeginB() { ++gHookCalls[1]; }
void TickA() { ++gHookCalls[2]; }
void EndA() { ++gHookCalls[4]; }
// False twice and true at the third call, so a wait on it ticks twice.
bool StepThrice(void* context, int32_t) { return ++*static_cast<int*>(context) >= 3; }

TEST(BlockingWait, HooksRunAtTheOutermostLevelAndOnEveryTick) {
    cBlockingWait& wait = cBlockingWait::Get();
    std::memset(gHookCalls, 0, sizeof(gHookCalls));
    wait.SetBeginHooks(BeginA, BeginB);
    wait.SetTickHooks(TickA, nullptr);
    wait.SetEndHooks(EndA, nullptr);
    // Opens the outermost level by hand, so the wait below is nested and the begin hooks have run
    // exactly once before it.
    wait.Begin();
    int steps = 0;
    wait.Until(StepThrice, &steps, 0, true);  // nested: no begin or end hooks
    EXPECT_EQ(gHookCalls[0], 1);
    EXPECT_EQ(gHookCalls[1], 1);
    EXPECT_EQ(gHookCalls[2], 2);  // two failed steps
    EXPECT_EQ(gHookCalls[4], 0);
    // Closing the outermost level is what runs the end hook, not the nested wait before it.
    wait.End();
    EXPECT_EQ(gHookCalls[4], 1);
    EXPECT_EQ(wait.GetDepth(), 0);
    steps = 0;
    // Now an outermost wait, but with the last argument false it runs no begin hook; the count
    // stays at 1.
    wait.Until(StepThrice, &steps, 0, false);
    EXPECT_EQ(gHookCalls[0], 1);
    cBlockingWait::CloseNotificationListener();
}

std::vector<std::pair<uint32_t, uint32_t>> gNotifications;
std::vector<int32_t> gChanges;
// Plays the system's part: hands out the scripted entries from the front and returns false when
// none is left.
bool NextNotification(uint32_t* notification, uint32_t* parameter) {
    if (gNotifications.empty()) return false;
    *notification = gNotifications.front().first;
    *parameter = gNotifications.front().second;
    gNotifications.erase(gNotifications.begin());
    return true;
}
void OnChange(const int32_t* visible) { gChanges.push_back(*visible); }

TEST(BlockingWait, SystemInterfaceNotificationsCallTheChangeHookOnChanges) {
    // The first entry makes the interface visible and calls the hook with 1. The second carries 5,
    // still not zero and so no change. The third is a different notification and is passed over.
    // The last brings 0 and the second call.
    gNotifications = {{9, 1}, {9, 5}, {3, 0}, {9, 0}};
    gChanges.clear();
    cBlockingWait::CreateNotificationListener(NextNotification);
    cBlockingWait::Get().SetChangeHook(OnChange);
    // Five polls for four entries, so the empty source is met as well.
    for (int i = 0; i < 5; ++i) cBlockingWait::PollNotifications();
    EXPECT_EQ(gChanges, (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(cBlockingWait::Get().IsSystemInterfaceVisible());
    cBlockingWait::CloseNotificationListener();
}

TEST_F(AsyncFileSystemTest, BlockingLoadersFillTheCallersBufferOrANewBlock) {
    std::string path = Write("blocking.bin", "blocking loads");
    void* buffer = nullptr;
    uint32_t size = 0;
    // A null pointer asks for a new block, which the caller then frees; a pointer that is already
    // set, as in the range load below, is filled in place.
    ASSERT_TRUE(LoadWholeFileBlocking(path.c_str(), &buffer, &size));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), 14), "blocking loads");
    FreeBlock(buffer);
    char mine[5] = {};
    void* into = mine;
    // Byte 9 of "blocking loads" is the l, and the 5 bytes from there fill the array to its end
    // without a terminating zero.
    ASSERT_TRUE(LoadFileRangeBlocking(path.c_str(), 9, 5, &into));
    EXPECT_EQ(into, mine);
    EXPECT_EQ(std::string(mine, 5), "loads");
    void* none = nullptr;
    EXPECT_FALSE(LoadWholeFileBlocking(mFolder.File("missing").c_str(), &none));
    // A failed load leaves the pointer null, so there is nothing to free.
    EXPECT_EQ(none, nullptr);
    cBlockingWait::CloseNotificationListener();
}

}  // namespace

namespace {

TEST_F(AsyncFileSystemTest, UnalignedReadIntoAHeapBlockMovesItsDataStart) {
    memtest::cTestHeap heap(1 << 20);
    ASSERT_GT(heap.Index(), 0);
    std::string bytes = Pattern(6000);
    std::string path = Write("heap.bin", bytes);
    tAsyncAllocParams params;
    params.mHeap = heap.Index();
    cMemBlock* blocks[8];
    // The heap starts with no used block, so the counts of 1 and 0 further down are this read's
    // block alone.
    ASSERT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), blocks, 8), 0);
    tAsyncFileOperation operation = Wait(mFileSystem->ReadFileRange(path.c_str(), 4100, 10, params));
    ASSERT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    uint8_t* data = static_cast<uint8_t*>(operation.mBuffer);
    // Checked before anything relies on the block's header: the data must come from the heap named
    // in the parameters.
    ASSERT_TRUE(cMemSystem::IsInHeap(heap.Index(), data));
    EXPECT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), blocks, 8), 1);
    // 4100 leaves 4 when divided by 512. The data stays where the widened read put it and the
    // start of the block's data is moved there instead.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 512, 4u);  // 4 bytes into the sector-aligned block
    EXPECT_EQ(std::memcmp(data, bytes.data() + 4100, 10), 0);
    // The header can be found from the moved pointer and agrees with it, which is what allows the
    // plain delete[] below.
    EXPECT_EQ(cMemSystem::GetBlockHeader(data)->GetUserData(), data);
    delete[] data;  // frees the whole block
    EXPECT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), blocks, 8), 0);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

}  // namespace

namespace {

// Run inside a transfer as it is issued: another thread tries the slot mutex meanwhile. The waiting
// test thread polls and takes the mutex for a moment now and then, so one refused try proves nothing;
// a transfer that held it would refuse every try, since the transfer waits for the probe.
std::atomic<int> gMutexFreeDuringTransfer{-1};
// Global because the trace is a plain function without a context; it has to be set before the
// trace is installed.
cAsyncFileSystem* gProbedFileSystem = nullptr;
void ProbeSlotMutex(int32_t, uint64_t, uint32_t) {
    // Tried from a thread of its own, since a try on the transferring thread would not show
    // reliably whether that thread holds the mutex itself.
    std::thread probe([] {
        bool taken = false;
        // At most 200 tries a millisecond apart: enough to get past the short holds of a polling
        // thread, and still an end if the mutex is never free.
        for (int attempt = 0; attempt < 200 && !taken; ++attempt) {
            taken = gProbedFileSystem->GetSlotMutex().TryLock();
            if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (taken) gProbedFileSystem->GetSlotMutex().Unlock();
        // Stays at -1 if no transfer ever ran, so the test cannot pass without a probe; 0 means
        // that every try was refused.
        gMutexFreeDuringTransfer = taken ? 1 : 0;
    });
    // Keeps the transfer open until the probe has its answer; without the join the mutex might be
    // tried after the transfer was over.
    probe.join();
}

TEST_F(AsyncFileSystemTest, TransfersDoNotHoldTheSlotMutex) {
    std::string path = Write("probe.bin", Pattern(1000));
    gProbedFileSystem = mFileSystem;
    // Takes the place of the recorder installed in SetUp, so no pieces are noted in this test.
    files::SetTransferTrace(ProbeSlotMutex);
    tAsyncFileOperation operation = Wait(mFileSystem->ReadFile(path.c_str()));
    files::SetTransferTrace(nullptr);
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_EQ(gMutexFreeDuringTransfer.load(), 1);  // pollers and list updates are never held up
    FreeBlock(operation.mBuffer);
    mFileSystem->ReleaseHandle(operation.mHandle);
}

}  // namespace
