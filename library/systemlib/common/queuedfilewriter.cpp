// The queued file writer's ring and thread, and the synchronous text output file.
#include "library/systemlib/common/queuedfilewriter.h"

#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"

namespace {

// Taken means the entry still belongs to the writer thread. An empty or written entry may be
// filled again, which also discards the old result.
bool IsTaken(int32_t state) {
    return state == cQueuedFileWriter::STATE_QUEUED || state == cQueuedFileWriter::STATE_WRITING;
}

}  // namespace

cQueuedFileWriter::cQueuedFileWriter(int32_t queueLength)
    : mQueueLength(queueLength > 0 ? queueLength : 1), mWriteQueueMutex("cQueuedFileWriter::mWriteQueueMutex") {
    dbAssert(queueLength > 0);
    mEntries = new (MAP_MISC, 0, MEM_TEMP, 4) tWriteEntry[mQueueLength];
    if (!mEntries) {
        dbAssert(mEntries && "Could not allocate the write queue.");
        return;
    }
    for (int32_t i = 0; i < mQueueLength; ++i) {
        mEntries[i].mState = STATE_EMPTY;
        mEntries[i].mPath[0] = '\0';
        mEntries[i].mSize = 0;
        mEntries[i].mData = nullptr;
        mEntries[i].mHandle = -1;
        mEntries[i].mResult = -1;
    }
    // Started last, since the loop may read the entries as soon as the thread exists.
    mThread = CreateThreadWrapper(ThreadLoop, 0, this, "cQueuedFileWriter", 0x8000);
    dbAssert(mThread >= 0 && "Could not start the cQueuedFileWriter thread.");
}

cQueuedFileWriter::~cQueuedFileWriter() {
    // The thread finishes what is queued before it ends, so no queued write is lost.
    mQuit = true;
    if (mThread >= 0) JoinThread(mThread);
    FreePreReservedMemory();
    delete[] mEntries;
}

uint32_t cQueuedFileWriter::ThreadLoop(void* parameter) {
    cQueuedFileWriter* self = static_cast<cQueuedFileWriter*>(parameter);
    for (;;) {
        self->Process();
        // Quitting alone does not end the loop: it goes on until no entry is queued or being
        // written. The lock ends with this block, so the sleep below leaves the mutex free for
        // callers.
        if (self->mQuit) {
            cMutexLock lock(self->mWriteQueueMutex);
            if (!self->HasTakenEntries()) break;
        }
        SleepMs(0, false);
    }
    return 0;
}

// Takes no lock itself; ThreadLoop holds the queue mutex around the call.
bool cQueuedFileWriter::HasTakenEntries() const {
    for (int32_t i = 0; i < mQueueLength; ++i)
        if (IsTaken(mEntries[i].mState)) return true;
    return false;
}

// Moves the entry at the process position on by at most one state per call: queued to writing,
// then writing to written. Later entries wait until it is written, so writes run one at a time and
// in the order they were queued.
void cQueuedFileWriter::Process() {
    if (!mEntries) return;
    cMutexLock lock(mWriteQueueMutex);
    tWriteEntry& entry = mEntries[mProcessPosition];
    if (!IsTaken(entry.mState)) return;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    // The entry is finished with an error and the position moves on. Left as taken, it would block
    // the queue and keep the destructor waiting.
    if (!fileSystem) {
        dbLog("cQueuedFileWriter: no file system for \"%s\"; the write is dropped\n", entry.mPath);
        entry.mResult = ASYNCFILESTATUS_ERROR;
        entry.mState = STATE_WRITTEN;
        entry.mHandle = -1;
        mProcessPosition = (mProcessPosition + 1) % mQueueLength;
        return;
    }
    if (entry.mState == STATE_QUEUED) {
        // No free operation slot: the entry stays queued and is tried again on a later step.
        int32_t handle = fileSystem->WriteFile(entry.mPath, entry.mData, entry.mSize);
        if (handle == INVALID_HANDLE) return;
        entry.mHandle = handle;
        entry.mState = STATE_WRITING;
        return;
    }
    if (!fileSystem->IsFinished(entry.mHandle)) return;
    tAsyncFileOperation operation;
    fileSystem->GetOperation(entry.mHandle, &operation);
    // The status is copied out before the handle is released, so GetEntry can report it
    // afterwards.
    entry.mResult = operation.mStatus;
    if (operation.mStatus != ASYNCFILESTATUS_DONE)
        dbLog("cQueuedFileWriter: writing \"%s\" failed (status %d)\n", entry.mPath, operation.mStatus);
    entry.mState = STATE_WRITTEN;
    fileSystem->ReleaseHandle(entry.mHandle);
    entry.mHandle = -1;
    mProcessPosition = (mProcessPosition + 1) % mQueueLength;
}

bool cQueuedFileWriter::PreReserveMemory(uint32_t slotSize, bool fromMemorySystem) {
    // The old block must go before mFromMemorySystem changes, because that flag selects the
    // allocator it is returned to.
    FreePreReservedMemory();
    mFromMemorySystem = fromMemorySystem;
    // Multiplied in 64 bits so that the limit check sees the true size: 4 slots of 0x40000000
    // bytes make 0x100000000, which 32 bits would cut to 0.
    uint64_t total = static_cast<uint64_t>(slotSize) * static_cast<uint64_t>(mQueueLength);
    if (total > 0xFFFFFFFFull) total = 0;  // refused below: the block could not be addressed
    if (total > 0) {
        if (fromMemorySystem)
            mPreReservedMemory = new (MAP_MISC, 0, MEM_PERM, 4) uint8_t[total];
        else
            mPreReservedMemory = static_cast<uint8_t*>(std::malloc(total));
    }
    mSlotSize = slotSize;
    // Also reached for a slot size of 0, where nothing was allocated; the call then fails like a
    // refused allocation.
    if (!mPreReservedMemory) {
        if (fromMemorySystem)
            dbAssert(mPreReservedMemory &&
                     "Couldn't allocate a pre-reserved pool that large.  Try not using the memory manager?");
        else
            dbAssert(mPreReservedMemory && "Couldn't allocate that much memory on the heap.");
        mSlotSize = 0;
        return false;
    }
    return true;
}

void cQueuedFileWriter::FreePreReservedMemory() {
    dbLog("Freeing prereserved memory.\n");
    if (mPreReservedMemory) {
        // Each block goes back to the allocator that gave it: a memory-system block never reaches free().
        if (mFromMemorySystem)
            delete[] mPreReservedMemory;
        else
            std::free(mPreReservedMemory);
    }
    mPreReservedMemory = nullptr;
    mSlotSize = 0;
}

void* cQueuedFileWriter::GetPreReservedSlot(int32_t index) {
    dbAssert(mPreReservedMemory && "Can't get pre-reserved memory when you didn't pre-reserve any!");
    dbAssert((index >= 0) && (index < mQueueLength) && "Invalid queue index.");
    if (!mPreReservedMemory || index < 0 || index >= mQueueLength) return nullptr;
    // Slots lie back to back: with 1000-byte slots, index 3 starts at byte 3000. The index is
    // widened first so the product does not wrap at 32 bits.
    return mPreReservedMemory + static_cast<uint64_t>(index) * mSlotSize;
}

// Every return leaves the queue mutex locked, the refusals with -1 included, and the caller ends
// with Unlock(). Until then the thread cannot pick up the entry, so its data can still be set. The
// path is copied but the data pointer is merely stored, so the buffer must stay valid until the
// entry is written.
int32_t cQueuedFileWriter::QueueWrite(const char* path, uint32_t size, const void* data) {
    mWriteQueueMutex.Lock();
    if (!mEntries) return -1;
    if (!path || std::strlen(path) >= static_cast<size_t>(PATH_LENGTH)) {
        dbLog("cQueuedFileWriter: the path \"%.40s...\" does not fit %d characters; the write is refused\n",
              path ? path : "", PATH_LENGTH - 1);
        return -1;
    }
    // The ring is full while the next entry is still taken. The mutex is released for the sleep,
    // since Process needs it to finish that entry. With a length of 2, a third write waits for the
    // first.
    while (IsTaken(mEntries[mAddPosition].mState)) {
        mWriteQueueMutex.Unlock();
        SleepMs(0, false);
        mWriteQueueMutex.Lock();
    }
    int32_t index = mAddPosition;
    tWriteEntry& entry = mEntries[index];
    SafeStrCopy(entry.mPath, path, PATH_LENGTH);
    entry.mSize = size;
    entry.mData = data;
    entry.mState = STATE_QUEUED;
    entry.mResult = -1;
    mAddPosition = (mAddPosition + 1) % mQueueLength;
    return index;
}

void cQueuedFileWriter::Unlock() { mWriteQueueMutex.Unlock(); }

// Takes no lock: it belongs between QueueWrite and Unlock(), while the caller still holds the
// mutex.
void cQueuedFileWriter::SetEntryData(int32_t index, uint32_t size, const void* data) {
    dbAssert((index >= 0) && (index < mQueueLength) && "Invalid queue index.");
    if (!mEntries || index < 0 || index >= mQueueLength) return;
    mEntries[index].mSize = size;
    mEntries[index].mData = data;
}

// Returns a copy made under the lock, so state and result match each other. A bad index gives an
// empty entry with result -1.
cQueuedFileWriter::tWriteEntry cQueuedFileWriter::GetEntry(int32_t index) {
    cMutexLock lock(mWriteQueueMutex);
    if (!mEntries || index < 0 || index >= mQueueLength) return tWriteEntry{STATE_EMPTY, {}, 0, nullptr, -1, -1};
    return mEntries[index];
}

// ---- cFileOutput ----

cFileOutput::cFileOutput(const char* path) {
    if (path) mFile = files::OpenStream(path, "w");
}

cFileOutput::~cFileOutput() {
    if (mFile) std::fclose(mFile);
}

// Closes the stream already open first, so a failed or null open leaves the object without a file.
bool cFileOutput::Open(const char* path) {
    Close();
    if (path) mFile = files::OpenStream(path, "w");
    return mFile != nullptr;
}

bool cFileOutput::Close() {
    if (mFile) std::fclose(mFile);
    // Cleared so that the destructor or a second Close does not close the same stream again.
    mFile = nullptr;
    return true;
}

bool cFileOutput::Write(const void* data, uint32_t size) {
    if (!mFile) return false;
    // A size of 0 skips fwrite and succeeds, so data may be null then. A short write makes the
    // result false.
    size_t written = size ? std::fwrite(data, 1, size, mFile) : 0;
    // Flushed on each call, so the text leaves the stream's buffer without waiting for Close.
    std::fflush(mFile);
    return written == size;
}
