// The asynchronous file system: slots, open-file records, the release ring and the thread that
// performs every open, transfer, close and size query, plus the callback front and blocking waits.
#include "library/systemlib/common/asyncfilesystem.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem_local.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"

// One operation. Its index in mSlots is the handle callers hold, and mOperation is the part they
// get a copy of; the rest is the thread's plan for it. mKind names the step to do next while the
// status is QUEUED. A read by path goes through open, size query, read and close, all in the same
// slot.
struct cAsyncFileSystem::tSlot {
    tAsyncFileOperation mOperation;
    uint8_t mInUse;
    // Index into mFileInfos, -1 for none. Operations started on an open handle share the record of
    // that handle.
    int32_t mFileInfo;
    // Bytes that must arrive before the transfer counts as complete, including the alignment
    // prefix: a size of 100 with a shift of 20 makes 120.
    uint32_t mTransferLength;
    // File position where the transfer starts: mOffset less mShift.
    uint32_t mAlignedOffset;
    uint32_t mShift;
    // Set while further steps follow the open. It also decides the ending: a chained operation
    // closes its file, any other leaves it open.
    uint8_t mChained;
    int32_t mNextKind;
    int32_t mKind;
    uint32_t mOffset;
    // Negative means up to the end of the file.
    int32_t mRequestedSize;
    tAsyncAllocParams mAlloc;
    // Ours: what the transfer may fill. A block the file system allocated holds the sector-rounded
    // range; a caller's buffer is trusted with the exact bytes asked and no more.
    uint32_t mBufferCapacity;
    // Set when BeginTransfer allocated the block. It decides whether a read may be rounded up to
    // sectors, whether the start is shifted, and whether a failure frees the block.
    uint8_t mOwnBuffer;
    // Kept because freeing the block needs the alignment it was allocated with.
    uint32_t mBlockAlignment;
    uint8_t mReleasePending;  // released before it finished: freed when it does
    // A completion routine receives just the slot, and gets back to the file system through this.
    cAsyncFileSystem* mOwner;
    // The piece the thread issues once it has let go of the slot mutex.
    files::cFile* mPieceFile;
    uint64_t mPieceOffset;
    uint8_t* mPieceBuffer;
    uint32_t mPieceLength;
};

// One file in use, shared by the slots that work on it. mReferenceCount counts those slots; the
// record is free again when the last of them has been released. mHandle is null until the open has
// been served and again after a close.
struct cAsyncFileSystem::tFileRecord {
    volatile int32_t mReferenceCount;
    uint8_t mInUse;
    char mFullFileName[FULL_FILE_NAME_LENGTH];
    uint32_t mFileSize;
    int32_t mOpenMode;
    files::cFile* mHandle;
};

namespace {

cAsyncFileSystem* gAsyncFileSystem = nullptr;
cAsyncFileSystemWithCallbacks* gAsyncFileSystemWithCallbacks = nullptr;
cBlockingWait* gBlockingWait = nullptr;
tCachedFileSizeLookup gCachedFileSizeLookup = nullptr;
uint64_t gBlockingLoadBytes = 0;

// The handle of -1 is replaced as soon as this is copied into a slot, where the handle equals the
// index.
constexpr tAsyncFileOperation FREE_OPERATION = {-1, ASYNCFILESTATUS_FREE, 0, nullptr, 0, 0, -1};

// FREE is not among the finished states, so a wait that must also end on a released handle uses
// IsFinishedOrFreeStep.
bool IsFinishedStatus(int32_t status) {
    return status == ASYNCFILESTATUS_DONE || status == ASYNCFILESTATUS_CANCELLED || status == ASYNCFILESTATUS_ERROR;
}

// The path as the game writes it: every '/' becomes '\'. False when it does not fit the record.
bool ResolveGamePath(const char* path, char* out) {
    size_t length = std::strlen(path);
    if (length >= static_cast<size_t>(cAsyncFileSystem::FULL_FILE_NAME_LENGTH)) return false;
    // The loop includes index length, which copies the terminator along.
    for (size_t i = 0; i <= length; ++i) out[i] = path[i] == '/' ? '\\' : path[i];
    return true;
}

// Drops the alignment prefix of a block the file system allocated, so the caller's pointer is the
// first requested byte and freeing it frees the block. A block of the game's heaps has its data start
// moved in place; any other has the requested bytes moved down to its start.
void* ShiftBlockStart(void* block, uint32_t shift, uint32_t size) {
    // With shift 20 and size 100, a block of the game's heaps gets its start advanced by 20; any
    // other has bytes 20 to 119 moved to 0 to 99. The two ranges may overlap, hence memmove.
    if (!shift) return block;
    if (cMemSystem::OwnsAddress(block)) {
        cMemBlock* header = cMemSystem::GetBlockHeader(block);
        if (header && header->IsUsed()) {
            // A null result means the start could not be advanced, and the bytes are moved
            // instead.
            if (void* moved = cMemSystem::AdvanceUserData(block, shift)) return moved;
        }
    }
    if (size) std::memmove(block, static_cast<uint8_t*>(block) + shift, size);
    return block;
}

// A released handle's slot is free: nothing is left to finish, so the wait ends there too.
bool IsFinishedOrFreeStep(void* context, int32_t handle) {
    tAsyncFileOperation operation;
    if (!static_cast<cAsyncFileSystem*>(context)->GetOperation(handle, &operation)) return true;
    return IsFinishedStatus(operation.mStatus) || operation.mStatus == ASYNCFILESTATUS_FREE;
}

}  // namespace

// ---- Creation and the thread ----

cAsyncFileSystem::cAsyncFileSystem() : mFileOpListMutex("cAsyncFS::mFileOpListMutex"), mReleaseMutex(nullptr) {}

// The event is closed last, since Shutdown signals it and the thread waits on it until it has been
// joined.
cAsyncFileSystem::~cAsyncFileSystem() {
    Shutdown();
    if (mPendingEvent) kernel::CloseHandle(mPendingEvent);
}

// Sets up operationCount slots and a third as many file records, so ten operations can have three
// files in use. Fewer than three would leave no record at all. Calling it again without a Shutdown
// is refused.
bool cAsyncFileSystem::Init(int32_t operationCount) {
    if (operationCount < 3 || mSlots) {
        dbAssert(operationCount >= 3 && !mSlots);
        return false;
    }
    mNumOperations = operationCount;
    mNumFileInfos = operationCount / 3;
    mFileInfos = new (MAP_MISC, 0, MEM_PERM) tFileRecord[mNumFileInfos];
    mSlots = new (MAP_MISC, 0, MEM_PERM) tSlot[mNumOperations];
    mReleaseRing = new (MAP_MISC, 0, MEM_PERM) int32_t[mNumOperations];
    mIssueList = new (MAP_MISC, 0, MEM_PERM) int32_t[mNumOperations];
    mNumToIssue = 0;
    if (!mFileInfos || !mSlots || !mReleaseRing || !mIssueList) {
        dbLog("cAsyncFileSystem: could not allocate %d operation slots\n", operationCount);
        Shutdown();
        return false;
    }
    for (int32_t i = 0; i < mNumFileInfos; ++i) {
        tFileRecord& record = mFileInfos[i];
        record.mReferenceCount = 0;
        record.mInUse = 0;
        record.mFullFileName[0] = '\0';
        record.mFileSize = 0;
        record.mOpenMode = OPEN_MODE_READ;
        record.mHandle = nullptr;
    }
    {
        cMutexLock lock(mFileOpListMutex);
        for (int32_t i = 0; i < mNumOperations; ++i) {
            FreeSlot(mSlots[i]);
            mSlots[i].mOwner = this;
            // FreeSlot keeps whatever handle it finds in the slot, so the real index has to be
            // written after it.
            mSlots[i].mOperation.mHandle = i;
            mReleaseRing[i] = -1;
        }
    }
    mReleaseConsumed = mReleaseProduced = 0;
    mNextSlot = mNextFileInfo = 0;
    mSectorSize = files::GetSectorSize();
    mSectorMask = 0u - mSectorSize;
    if (!mPendingEvent) mPendingEvent = kernel::CreateEvent(false, false);

    // Run states: 0 keeps the thread going, 1 asks it to end, 2 means it has ended. Set before the
    // thread is created, because ThreadMain tests it first.
    mRunState = 0;
    mThread = CreateThreadWrapper(ThreadMain, kernel::THREAD_PRIORITY_NORMAL, this, "cAsyncFileSystem", 32 * 1024);
    if (mThread < 0) {
        dbAssert(0 && "Could not start the cAsyncFileSystem thread.");
        mRunState = 2;
        Shutdown();
        return false;
    }
    SetThreadAffinity(mThread, 1);
    return true;
}

// The thread is joined before anything is closed or freed, so no step can run on a slot that is
// going away. The pointers are cleared at the end, which makes a second call, such as the one from
// the destructor, find nothing to do.
void cAsyncFileSystem::Shutdown() {
    if (mThread >= 0) {
        mRunState = 1;
        // The thread sleeps without a time limit; without this signal the join would not return.
        SignalWork();
        JoinThread(mThread);
        mThread = -1;
    }
    mRunState = 2;
    if (mFileInfos) {
        for (int32_t i = 0; i < mNumFileInfos; ++i)
            if (mFileInfos[i].mHandle) files::Close(mFileInfos[i].mHandle);
    }
    // Blocks still held by unfinished reads would otherwise be lost.
    if (mSlots) {
        // Finished reads are left out: their blocks belong to the callers who asked for them.
        for (int32_t i = 0; i < mNumOperations; ++i)
            if (mSlots[i].mOwnBuffer && mSlots[i].mOperation.mBuffer && !IsFinishedStatus(mSlots[i].mOperation.mStatus))
                FreeReadBlock(mSlots[i].mOperation.mBuffer, mSlots[i].mBlockAlignment);
    }
    operator delete[](mFileInfos, MAP_MISC, 0, MEM_PERM);
    operator delete[](mSlots, MAP_MISC, 0, MEM_PERM);
    operator delete[](mReleaseRing, MAP_MISC, 0, MEM_PERM);
    operator delete[](mIssueList, MAP_MISC, 0, MEM_PERM);
    mIssueList = nullptr;
    mNumToIssue = 0;
    mFileInfos = nullptr;
    mSlots = nullptr;
    mReleaseRing = nullptr;
    // With no slots left, every handle fails the range checks, so a late GetOperation or
    // ReleaseHandle returns without touching the freed arrays.
    mNumOperations = mNumFileInfos = 0;
}

// One pass of Process per signal. The wait is alertable, and that is the place where
// OnPieceComplete runs, on this same thread; a completion alone does not end the wait.
uint32_t cAsyncFileSystem::ThreadMain(void* parameter) {
    cAsyncFileSystem* self = static_cast<cAsyncFileSystem*>(parameter);
    while (self->mRunState == 0) {
        // Completion routines run inside this wait; it is repeated until work is signalled.
        while (kernel::WaitForOne(self->mPendingEvent, kernel::WAIT_INFINITE, true) == kernel::WAIT_IO_COMPLETION) {
        }
        self->Process();
    }
    // Transfers issued by the last pass still owe their completions.
    while (kernel::Sleep(0, true) == kernel::WAIT_IO_COMPLETION) {
    }
    self->mRunState = 2;
    return 0;
}

void cAsyncFileSystem::SignalWork() {
    if (mPendingEvent) kernel::SetEvent(mPendingEvent);
}

// ---- Slots, records and the release ring (all under the slot mutex) ----

void cAsyncFileSystem::FreeSlot(tSlot& slot) {
    // The handle survives because it is the slot's index. The buffer pointer is dropped without
    // being freed: by now the block belongs to whoever took it from the finished operation.
    int32_t handle = slot.mOperation.mHandle;
    slot.mOperation = FREE_OPERATION;
    slot.mOperation.mHandle = handle;
    slot.mInUse = 0;
    slot.mFileInfo = -1;
    slot.mTransferLength = 0;
    slot.mAlignedOffset = 0;
    slot.mShift = 0;
    slot.mChained = 0;
    slot.mNextKind = KIND_NONE;
    slot.mKind = KIND_NONE;
    slot.mOffset = 0;
    slot.mRequestedSize = -1;
    slot.mAlloc = tAsyncAllocParams();
    slot.mBufferCapacity = 0;
    slot.mOwnBuffer = 0;
    slot.mBlockAlignment = 0;
    slot.mReleasePending = 0;
    slot.mPieceFile = nullptr;
    slot.mPieceOffset = 0;
    slot.mPieceBuffer = nullptr;
    slot.mPieceLength = 0;
}

// Call with the slot mutex held, which makes the caller the one consumer of the ring. The produced
// count is read once under its own mutex; handles released during the loop wait for the next call.
void cAsyncFileSystem::ProcessReleasedHandles() {
    uint32_t produced;
    {
        cMutexLock lock(mReleaseMutex);
        produced = mReleaseProduced;
    }
    while (mReleaseConsumed != produced) {
        int32_t handle = mReleaseRing[mReleaseConsumed % static_cast<uint32_t>(mNumOperations)];
        ++mReleaseConsumed;
        tSlot& slot = mSlots[handle];
        if (!slot.mInUse) continue;  // released twice
        if (!IsFinishedStatus(slot.mOperation.mStatus)) {
            // The thread may still be moving bytes for it. Finish sees the mark and puts the
            // handle on the ring a second time.
            slot.mReleasePending = 1;  // freed when it finishes
            continue;
        }
        if (slot.mFileInfo >= 0) {
            tFileRecord& record = mFileInfos[slot.mFileInfo];
            // An open and two reads on its handle make a count of 3, so the file record goes back
            // when the third handle is released, in whatever order they come.
            if (kernel::InterlockedDecrement(&record.mReferenceCount) <= 0) {
                record.mReferenceCount = 0;
                // A record given back while its file is still open (the owner never closed it) closes it.
                if (record.mHandle) {
                    files::Close(record.mHandle);
                    record.mHandle = nullptr;
                }
                record.mInUse = 0;
            }
        }
        FreeSlot(slot);
    }
}

// Searches round from the slot after the last one given out, which puts off the reuse of a handle
// just freed. The slot is not marked here; the caller sets mInUse before letting go of the slot
// mutex.
int32_t cAsyncFileSystem::TakeSlot() {
    for (int32_t pass = 0; pass < mNumOperations; ++pass) {
        int32_t index = (mNextSlot + pass) % mNumOperations;
        if (!mSlots[index].mInUse) {
            mNextSlot = (index + 1) % mNumOperations;
            return index;
        }
    }
    mNextSlot = 0;
    return INVALID_HANDLE;
}

bool cAsyncFileSystem::IsFileRecordInUse(int32_t record) {
    cMutexLock lock(mFileOpListMutex);
    return record >= 0 && record < mNumFileInfos && mFileInfos[record].mInUse;
}

// Ends an operation with its final status. Callers hold the slot mutex, so whoever polls sees the
// status together with the size and buffer set before it.
void cAsyncFileSystem::Finish(tSlot& slot, int32_t status) {
    slot.mOperation.mStatus = status;
    SignalWork();  // a close may be waiting for this operation to end
    if (slot.mReleasePending) {
        // Its owner has let it go: give it back through the ring so the record is counted down too.
        slot.mReleasePending = 0;
        // Nobody will fetch the result of a handle that was released early, so a block of our own
        // is freed here.
        if (slot.mOwnBuffer && slot.mOperation.mBuffer) {
            FreeReadBlock(slot.mOperation.mBuffer, slot.mBlockAlignment);
            slot.mOperation.mBuffer = nullptr;
        }
        // ReleaseHandle takes just the release mutex, so it can be called with the slot mutex
        // held. The signal above brings the pass that takes the handle off the ring.
        ReleaseHandle(slot.mOperation.mHandle);
    }
}

// ---- Starting operations ----

int32_t cAsyncFileSystem::StartByPath(const char* path, int32_t kind, int32_t openMode, uint32_t offset, int32_t size,
                                      void* buffer, uint32_t dataSize, const tAsyncAllocParams* params) {
    // Files the request and returns its handle; the disk work is left to the thread. The caller's
    // buffer is not copied, so it must stay valid until the operation has finished.
    if (!path || !mSlots) {
        dbAssert(path && mSlots);
        return INVALID_HANDLE;
    }
    char resolved[FULL_FILE_NAME_LENGTH];
    if (!ResolveGamePath(path, resolved)) {
        // A cut name would open another file.
        dbLog("ASYNC ERROR: File \"%.64s...\" is longer than %d characters.\n", path, FULL_FILE_NAME_LENGTH - 1);
        return INVALID_HANDLE;
    }
    cMutexLock lock(mFileOpListMutex);
    // Done first, so that slots and records released earlier are available to this request.
    ProcessReleasedHandles();
    int32_t handle = TakeSlot();
    int32_t fileinfo_index = INVALID_HANDLE;
    if (handle != INVALID_HANDLE) {
        for (int32_t pass = 0; pass < mNumFileInfos; ++pass) {
            int32_t index = (mNextFileInfo + pass) % mNumFileInfos;
            if (!mFileInfos[index].mInUse) {
                fileinfo_index = index;
                mNextFileInfo = (index + 1) % mNumFileInfos;
                break;
            }
        }
        if (fileinfo_index == INVALID_HANDLE) {
            dbAssert(INVALID_HANDLE != fileinfo_index &&
                     "Out of mAsyncFileInfo slots. Handles must be freed with ReleaseHandle().");
            mNextFileInfo = 0;
        }
    }
    dbAssert(INVALID_HANDLE != handle);
    if (handle == INVALID_HANDLE) return INVALID_HANDLE;
    dbAssert(INVALID_HANDLE != fileinfo_index);
    if (fileinfo_index == INVALID_HANDLE) return INVALID_HANDLE;  // the slot was never marked taken

    tSlot& slot = mSlots[handle];
    tFileRecord& record = mFileInfos[fileinfo_index];
    slot.mFileInfo = fileinfo_index;
    kernel::InterlockedIncrement(&record.mReferenceCount);
    std::memcpy(record.mFullFileName, resolved, sizeof(resolved));
    record.mInUse = 1;
    record.mOpenMode = openMode;
    // A write's final size is known now; for the other kinds the size query fills it in.
    record.mFileSize = kind == KIND_WRITE ? dataSize : 0;

    slot.mOperation = FREE_OPERATION;
    slot.mOperation.mHandle = handle;
    slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
    slot.mOperation.mBuffer = buffer;
    slot.mInUse = 1;
    slot.mReleasePending = 0;
    slot.mOwnBuffer = 0;
    switch (kind) {
        // Steps of a read by path: open, size query, read, close. The range is not fixed until the
        // query has told the file's size.
        case KIND_READ:
            slot.mOffset = offset;
            slot.mRequestedSize = size;
            slot.mAlloc = params ? *params : tAsyncAllocParams();
            slot.mKind = KIND_OPEN;
            slot.mChained = 1;
            slot.mNextKind = KIND_QUERY_SIZE;
            break;
        // A write needs no size query and goes from the open straight to the transfer, then to the
        // close. Its length is settled here, with no rounding.
        case KIND_WRITE:
            slot.mKind = KIND_OPEN;
            slot.mOperation.mSize = dataSize;
            slot.mTransferLength = dataSize;
            slot.mBufferCapacity = dataSize;
            slot.mOffset = 0;
            slot.mAlignedOffset = 0;
            slot.mShift = 0;
            slot.mChained = 1;
            slot.mNextKind = KIND_WRITE;
            break;
        // Not chained, so after the open Dispatch queries the size and finishes with the file
        // still open, ready for ReadFromHandle and WriteToHandle.
        case KIND_OPEN:
            slot.mKind = KIND_OPEN;
            slot.mChained = 0;
            slot.mNextKind = KIND_NONE;
            break;
        // A size query works on the name alone and opens nothing.
        default:
            slot.mKind = KIND_QUERY_SIZE;
            slot.mChained = 0;
            slot.mNextKind = KIND_NONE;
            break;
    }
    SignalWork();
    return handle;
}

// Starts a read or write on a file that is already open. The new slot shares the given handle's
// record and has a handle of its own, which must be released separately.
int32_t cAsyncFileSystem::StartOnHandle(int32_t handle, bool write, uint32_t offset, int32_t size, void* buffer,
                                        const tAsyncAllocParams* params) {
    if (handle == INVALID_HANDLE || !mSlots) return INVALID_HANDLE;
    cMutexLock lock(mFileOpListMutex);
    if (handle < 0 || handle >= mNumOperations) return INVALID_HANDLE;
    tSlot& given = mSlots[handle];
    if (!given.mInUse || given.mFileInfo < 0 || !mFileInfos[given.mFileInfo].mInUse) return INVALID_HANDLE;
    // The range is settled here from the file's size, which only its served open knows: an earlier
    // request would read nothing and still report success.
    if (!mFileInfos[given.mFileInfo].mHandle) {
        dbLog("ASYNC ERROR: File \"%s\" is used before its open has finished.\n",
              mFileInfos[given.mFileInfo].mFullFileName);
        return INVALID_HANDLE;
    }
    ProcessReleasedHandles();
    int32_t index = TakeSlot();
    dbAssert(INVALID_HANDLE != index);
    if (index == INVALID_HANDLE) return INVALID_HANDLE;
    tSlot& slot = mSlots[index];
    tFileRecord& record = mFileInfos[given.mFileInfo];
    slot.mOperation = FREE_OPERATION;
    slot.mOperation.mHandle = index;
    slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
    slot.mOperation.mBuffer = buffer;
    slot.mInUse = 1;
    slot.mFileInfo = given.mFileInfo;
    slot.mChained = given.mChained;
    slot.mNextKind = given.mNextKind;
    slot.mReleasePending = 0;
    slot.mOwnBuffer = 0;
    kernel::InterlockedIncrement(&record.mReferenceCount);
    if (!write) {
        slot.mOffset = offset;
        slot.mRequestedSize = size;
        slot.mAlloc = params ? *params : tAsyncAllocParams();
        // Unchained, so the end of this read leaves the file open for further operations on the
        // handle.
        slot.mChained = 0;
        slot.mNextKind = KIND_NONE;
        // May finish the operation at once, when the range is empty or no block can be allocated;
        // the handle is returned all the same.
        BeginTransfer(slot);
    } else {
        slot.mKind = KIND_WRITE;
        slot.mOffset = offset;
        slot.mAlignedOffset = offset;
        slot.mShift = 0;
        slot.mOperation.mSize = static_cast<uint32_t>(size);
        slot.mTransferLength = static_cast<uint32_t>(size);
        slot.mBufferCapacity = static_cast<uint32_t>(size);
        record.mOpenMode = OPEN_MODE_WRITE;
        uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint32_t>(size);
        // The size is raised when the write is queued, not when it is done. For a file of 100
        // bytes, 50 bytes at 80 raise it to 130, while 50 bytes at 10 leave it at 100. The sum is
        // taken in 64 bits and capped.
        if (end > record.mFileSize) record.mFileSize = end > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(end);
        SignalWork();
    }
    return index;
}

int32_t cAsyncFileSystem::ReadFile(const char* path, const tAsyncAllocParams& params) {
    return ReadFileRange(path, 0, -1, params);
}
int32_t cAsyncFileSystem::ReadFromHandle(int32_t handle, uint32_t offset, int32_t size,
                                         const tAsyncAllocParams& params) {
    return StartOnHandle(handle, false, offset, size, nullptr, &params);
}
int32_t cAsyncFileSystem::ReadFileRange(const char* path, uint32_t offset, int32_t size,
                                        const tAsyncAllocParams& params) {
    return StartByPath(path, KIND_READ, OPEN_MODE_READ, offset, size, nullptr, 0, &params);
}
int32_t cAsyncFileSystem::ReadFileInto(const char* path, void* buffer) {
    return ReadFileRangeInto(path, 0, -1, buffer);
}
int32_t cAsyncFileSystem::ReadFromHandleInto(int32_t handle, uint32_t offset, int32_t size, void* buffer) {
    return StartOnHandle(handle, false, offset, size, buffer, nullptr);
}
int32_t cAsyncFileSystem::ReadFileRangeInto(const char* path, uint32_t offset, int32_t size, void* buffer) {
    return StartByPath(path, KIND_READ, OPEN_MODE_READ, offset, size, buffer, 0, nullptr);
}
// Writes at the recorded end of the file. As that end moves when a write is queued, appends can
// follow each other without waiting: two of 10 bytes to a 100-byte file go to 100 and 110.
int32_t cAsyncFileSystem::AppendToHandle(int32_t handle, uint32_t size, const void* buffer) {
    uint32_t end = 0;
    {
        cMutexLock lock(mFileOpListMutex);
        if (handle < 0 || handle >= mNumOperations || mSlots[handle].mFileInfo < 0) return INVALID_HANDLE;
        end = mFileInfos[mSlots[handle].mFileInfo].mFileSize;
    }
    return WriteToHandle(handle, end, size, buffer);
}
// The const is cast away because reads and writes share one buffer field; a write just reads from
// it.
int32_t cAsyncFileSystem::WriteFile(const char* path, const void* buffer, uint32_t size) {
    return StartByPath(path, KIND_WRITE, OPEN_MODE_WRITE, 0, static_cast<int32_t>(size), const_cast<void*>(buffer),
                       size, nullptr);
}
int32_t cAsyncFileSystem::WriteToHandle(int32_t handle, uint32_t offset, uint32_t size, const void* buffer) {
    return StartOnHandle(handle, true, offset, static_cast<int32_t>(size), const_cast<void*>(buffer), nullptr);
}
int32_t cAsyncFileSystem::OpenFile(const char* path, int32_t openMode) {
    return StartByPath(path, KIND_OPEN, openMode, 0, 0, nullptr, 0, nullptr);
}
// Returns a handle, not a size. The size is in mResult once the operation has finished.
int32_t cAsyncFileSystem::GetFileSize(const char* path) {
    return StartByPath(path, KIND_QUERY_SIZE, OPEN_MODE_NONE, 0, 0, nullptr, 0, nullptr);
}

// Refused while the handle's operation is unfinished. The close reuses the same slot, whose status
// goes back to QUEUED, so a caller can wait on the same handle for the file to be closed.
bool cAsyncFileSystem::CloseFile(int32_t handle) {
    cMutexLock lock(mFileOpListMutex);
    if (handle < 0 || handle >= mNumOperations || !mSlots[handle].mInUse) return false;
    tSlot& slot = mSlots[handle];
    if (!IsFinishedStatus(slot.mOperation.mStatus)) return false;
    QueueClose(slot);
    return true;
}

bool cAsyncFileSystem::SetFileLength(int32_t handle, uint32_t length) {
    if (handle < 0 || handle >= mNumOperations) return false;
    // Waits before taking the slot mutex, because the thread needs that mutex to finish the
    // operation. The length is then set on the caller's own thread.
    WaitForOperation(handle, false);
    cMutexLock lock(mFileOpListMutex);
    tSlot& slot = mSlots[handle];
    if (!slot.mInUse || slot.mFileInfo < 0 || !mFileInfos[slot.mFileInfo].mHandle) return false;
    tFileRecord& record = mFileInfos[slot.mFileInfo];
    if (!files::SetLength(record.mHandle, length, nullptr)) return false;
    record.mFileSize = length;
    return true;
}

void cAsyncFileSystem::GetAlignedRange(uint32_t offset, uint32_t size, uint32_t alignment, uint32_t* alignedSize,
                                       uint32_t* shift) const {
    // The alignment must be a power of two for this mask. With sectors and alignment of 512,
    // offset 1000 and size 100 give s = 488, and 488 + 100 = 588 rounds up to 1024: the bytes from
    // 512 to 1535.
    uint32_t s = offset & (alignment - 1);
    uint64_t aligned =
        (static_cast<uint64_t>(mSectorSize) + s + size - 1) & static_cast<uint64_t>(~(mSectorSize - 1ull));
    if (shift) *shift = s;
    if (alignedSize) *alignedSize = aligned > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(aligned);
}

// A missing file, a directory and an empty file all give 0; sizes above 32 bits are capped. The
// lookup, if one is set, is asked before the disk.
uint32_t cAsyncFileSystem::GetFileSizeByName(const char* path) const {
    uint32_t size = 0;
    if (gCachedFileSizeLookup && gCachedFileSizeLookup(path, &size)) return size;
    files::tFileInfo info;
    if (!files::GetInfo(path, &info) || info.mIsDirectory) return 0;
    return info.mSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(info.mSize);
}

// ---- Status ----

bool cAsyncFileSystem::GetOperation(int32_t handle, tAsyncFileOperation* operation) {
    if (!operation) return false;
    cMutexLock lock(mFileOpListMutex);
    if (handle < 0 || handle >= mNumOperations) {
        *operation = FREE_OPERATION;
        return false;
    }
    *operation = mSlots[handle].mOperation;
    return true;
}

bool cAsyncFileSystem::IsFinished(int32_t handle) {
    tAsyncFileOperation operation;
    if (!GetOperation(handle, &operation)) return true;  // nothing to wait for
    return IsFinishedStatus(operation.mStatus);
}

// Only notes the handle in the ring; the slot is freed by the next ProcessReleasedHandles. As it
// does not need the slot mutex, it does not wait for a pass of the thread.
void cAsyncFileSystem::ReleaseHandle(int32_t handle) {
    if (handle < 0 || handle >= mNumOperations) return;
    cMutexLock lock(mReleaseMutex);
    // The ring has one place per slot, enough as long as each handle is released once.
    if (mReleaseProduced - mReleaseConsumed >= static_cast<uint32_t>(mNumOperations)) {
        dbAssert(0 && "Release ring is full: a handle was released more than once.");
        return;
    }
    mReleaseRing[mReleaseProduced % static_cast<uint32_t>(mNumOperations)] = handle;
    ++mReleaseProduced;
}

// True means the operation has ended, which includes an error, so the status still has to be
// looked at. False means the handle is out of range or has been freed.
bool cAsyncFileSystem::WaitForOperation(int32_t handle, bool withHooks) {
    if (handle < 0 || handle >= mNumOperations) return false;
    cBlockingWait::Get().Until(IsFinishedOrFreeStep, this, handle, withHooks);
    tAsyncFileOperation operation;
    GetOperation(handle, &operation);
    return operation.mStatus != ASYNCFILESTATUS_FREE;
}

// Returns true for everything but DONE. For an operation still queued or in progress it leaves the
// text as it was.
bool cAsyncFileSystem::GetStatusText(const tAsyncFileOperation& operation, char* text, size_t textSize) {
    switch (operation.mStatus) {
        case ASYNCFILESTATUS_DONE:
            if (text && textSize) text[0] = '\0';
            return false;
        case ASYNCFILESTATUS_CANCELLED:
            if (text) SafeStrCopy(text, "tAsyncFileOperation::ASYNCFILESTATUS_CANCELLED", textSize);
            return true;
        case ASYNCFILESTATUS_ERROR:
            if (text) SafeStrCopy(text, "tAsyncFileOperation::ASYNCFILESTATUS_ERROR", textSize);
            return true;
        default: return true;
    }
}

void cAsyncFileSystem::DumpFileInfos(const char* path) {
    std::FILE* file = files::OpenStream(path, "w");
    if (!file) return;
    cMutexLock lock(mFileOpListMutex);
    for (int32_t i = 0; i < mNumFileInfos && mFileInfos[i].mInUse; ++i) {
        const tFileRecord& record = mFileInfos[i];
        std::fprintf(file, "===============================\n");
        std::fprintf(file, "i = %d\n", i);
        std::fprintf(file, "mInUse = %d\n", record.mInUse);
        std::fprintf(file, "mFileSize = %d\n", static_cast<int32_t>(record.mFileSize));
        std::fprintf(file, "mOpenMode = %d\n", record.mOpenMode);
        std::fprintf(file, "mFullFileName = %s\n", record.mFullFileName);
    }
    std::fclose(file);
}

// ---- The thread's work (under the slot mutex) ----

void cAsyncFileSystem::Process() {
    {
        // The mutex covers the choice and preparation of the steps and ends with this block; the
        // actual reads and writes are issued after it.
        cMutexLock lock(mFileOpListMutex);
        ProcessReleasedHandles();
        // Slots are found in index order, not in the order they were asked for: opens go first and
        // closes last, so a read or write queued on a handle whose open is still waiting finds its file
        // open, and a close does not overtake them.
        const auto phaseOf = [](int32_t kind) { return kind == KIND_OPEN ? 0 : kind == KIND_CLOSE ? 2 : 1; };
        // A write by path is opened in phase 0 and has its first piece prepared in phase 1 of the
        // same pass. A read by path has its open and size query done in one pass and its first
        // piece in the next, for which BeginTransfer signals.
        for (int32_t phase = 0; phase < 3; ++phase) {
            for (int32_t i = 0; i < mNumOperations; ++i) {
                tSlot& slot = mSlots[i];
                if (slot.mFileInfo != -1 && slot.mInUse && slot.mOperation.mStatus == ASYNCFILESTATUS_QUEUED &&
                    phaseOf(slot.mKind) == phase && !(phase == 2 && HasTransferInFlight(slot)))
                    Dispatch(slot);
            }
        }
    }
    IssuePending();
}

// A close waits while another operation on its file is still moving bytes; it is looked at again on
// the pass that the operation's completion starts.
bool cAsyncFileSystem::HasTransferInFlight(const tSlot& close) const {
    for (int32_t i = 0; i < mNumOperations; ++i) {
        const tSlot& other = mSlots[i];
        if (&other != &close && other.mInUse && other.mFileInfo == close.mFileInfo && other.mKind != KIND_CLOSE &&
            !IsFinishedStatus(other.mOperation.mStatus) && other.mOperation.mStatus != ASYNCFILESTATUS_QUEUED)
            return true;
    }
    return false;
}

// Performs one step of an operation. The step either finishes it, starts a transfer, or sets the
// next mKind and leaves the status QUEUED for the scan to pick up again.
void cAsyncFileSystem::Dispatch(tSlot& slot) {
    tFileRecord& record = mFileInfos[slot.mFileInfo];
    switch (slot.mKind) {
        case KIND_READ:
        case KIND_WRITE: IssuePiece(slot); break;
        case KIND_OPEN: {
            files::cFile* file = nullptr;
            if (record.mHandle) {
                files::Close(record.mHandle);  // a record is reopened only after a failed or closed use
                record.mHandle = nullptr;
            }
            if (record.mOpenMode >= OPEN_MODE_READ && record.mOpenMode <= OPEN_MODE_READ_WRITE)
                file = files::Open(record.mFullFileName, record.mOpenMode, nullptr);
            if (!file) {
                // A failed open also takes a caller's buffer out of the operation, so the caller
                // has to keep its own pointer.
                slot.mOperation.mBuffer = nullptr;
                slot.mOperation.mSize = 0;
                Finish(slot, ASYNCFILESTATUS_ERROR);
                break;
            }
            record.mHandle = file;
            if (slot.mChained) {
                slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
                slot.mKind = slot.mNextKind;
                // For a write both fields are now KIND_WRITE; for a read mKind is the size query
                // and this is the read that follows it.
                slot.mNextKind = record.mOpenMode == OPEN_MODE_WRITE ? KIND_WRITE : KIND_READ;
            } else {
                slot.mChained = 0;
                // A plain open finishes through the size query, so the record knows the file's
                // size before operations on the handle are accepted as finished work.
                slot.mKind = KIND_QUERY_SIZE;
                slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
                slot.mNextKind = KIND_NONE;
            }
            SignalWork();
            break;
        }
        // For a chained operation this is where DONE is reported, so a caller who sees it finished
        // can count on the file being closed.
        case KIND_CLOSE:
            if (record.mHandle) files::Close(record.mHandle);
            record.mHandle = nullptr;
            slot.mChained = 0;
            Finish(slot, ASYNCFILESTATUS_DONE);
            break;
        case KIND_QUERY_SIZE: {
            uint32_t size = GetFileSizeByName(record.mFullFileName);
            record.mFileSize = size;
            slot.mOperation.mResult = size;
            // A chained query belongs to a read, whose range can now be worked out; otherwise the
            // size itself was the request.
            if (slot.mChained) {
                BeginTransfer(slot);
            } else {
                Finish(slot, ASYNCFILESTATUS_DONE);
            }
            break;
        }
        default: break;
    }
}

// Settles range and buffer of a read and leaves it queued for IssuePiece. Returns false when the
// operation has already been ended here, or sent on to its close.
bool cAsyncFileSystem::BeginTransfer(tSlot& slot) {
    tFileRecord& record = mFileInfos[slot.mFileInfo];
    // For a file of 100 bytes, a request for 50 at offset 90 is cut to 10. An offset at or behind
    // the end gives 0 and not a wrapped difference.
    uint32_t available = slot.mOffset >= record.mFileSize ? 0 : record.mFileSize - slot.mOffset;
    uint32_t size = (slot.mRequestedSize < 0 || static_cast<uint32_t>(slot.mRequestedSize) >= available)
                        ? available
                        : static_cast<uint32_t>(slot.mRequestedSize);
    slot.mOperation.mResult = record.mFileSize;
    if (size == 0) {
        slot.mOperation.mSize = 0;
        slot.mOperation.mFileRecord = slot.mFileInfo;
        // Nothing to read, whether at the end or past it: finished at once, so it cannot wait for ever.
        if (slot.mChained) {
            QueueClose(slot);
        } else {
            slot.mKind = KIND_READ;
            Finish(slot, ASYNCFILESTATUS_DONE);
        }
        return false;
    }
    slot.mOperation.mSize = size;
    slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
    slot.mKind = KIND_READ;
    record.mOpenMode = OPEN_MODE_READ;
    uint32_t alignment = mSectorSize > slot.mAlloc.mAlignment ? mSectorSize : slot.mAlloc.mAlignment;
    if (slot.mOperation.mBuffer) {
        // A caller's buffer: its capacity is unknown, so exactly the requested range goes into it.
        slot.mShift = 0;
        slot.mAlignedOffset = slot.mOffset;
        slot.mTransferLength = size;
        slot.mBufferCapacity = size;
        slot.mOwnBuffer = 0;
    } else {
        uint32_t alignedSize = 0;
        uint32_t shift = 0;
        GetAlignedRange(slot.mOffset, size, alignment, &alignedSize, &shift);
        slot.mShift = shift;
        slot.mAlignedOffset = slot.mOffset - shift;
        // Continuing the figures of GetAlignedRange: shift 488, start at 512, 488 + 100 = 588
        // bytes to transfer into a block of 1024. FinishTransfer drops the prefix afterwards.
        slot.mTransferLength = size + shift;
        void* block = operator new[](alignedSize, slot.mAlloc.mPool, slot.mAlloc.mHeap,
                                     slot.mAlloc.mMode | MEM_NO_SMALL_BLOCK, alignment);
        if (!block) {
            dbLog("ASYNC ERROR: File \"%s\" needs a %u-byte buffer that could not be allocated.\n",
                  record.mFullFileName, alignedSize);
            slot.mOperation.mSize = 0;
            // A chained read ends here without its close step; the file is closed when its record
            // is given back after the release.
            Finish(slot, ASYNCFILESTATUS_ERROR);
            return false;
        }
        slot.mOperation.mBuffer = block;
        slot.mBufferCapacity = alignedSize;
        slot.mBlockAlignment = alignment;
        slot.mOwnBuffer = 1;
    }
    slot.mOperation.mBytesDone = 0;
    SignalWork();
    return true;
}

// Prepares the next piece, at most MAX_PIECE_SIZE long, starting behind the bytes already done.
// Called from Dispatch for the first piece and from OnTransferComplete for the others, with the
// slot mutex held both times.
void cAsyncFileSystem::IssuePiece(tSlot& slot) {
    tFileRecord& record = mFileInfos[slot.mFileInfo];
    uint32_t done = slot.mOperation.mBytesDone;
    uint32_t length = slot.mTransferLength - done;
    if (length > MAX_PIECE_SIZE) length = MAX_PIECE_SIZE;
    if (slot.mKind == KIND_READ && slot.mOwnBuffer) {
        // Our own block holds the sector-rounded range.
        uint64_t rounded = (static_cast<uint64_t>(length) + mSectorSize - 1) & ~(mSectorSize - 1ull);
        // The check keeps the rounded length inside the block. In the example above, 588 becomes
        // 1024, which is just what the block holds.
        if (rounded <= slot.mBufferCapacity - done) length = static_cast<uint32_t>(rounded);
    }
    // Writes move exactly the bytes asked, never what lies past the caller's data.
    slot.mOperation.mStatus = ASYNCFILESTATUS_IN_PROGRESS;
    slot.mPieceFile = record.mHandle;
    // Computed in 64 bits, as the sum can pass the 32-bit range of the offset.
    slot.mPieceOffset = static_cast<uint64_t>(slot.mAlignedOffset) + done;
    slot.mPieceBuffer = static_cast<uint8_t*>(slot.mOperation.mBuffer) + done;
    slot.mPieceLength = length;
    // Only this thread issues and closes files, so the piece can wait until the slot mutex is let go:
    // a transfer never holds up the callers that poll their operations.
    mIssueList[mNumToIssue++] = slot.mOperation.mHandle;
}

// Runs on the file system's thread without the slot mutex. It reads the piece fields IssuePiece
// filled in, which stay put because the slot is in progress and cannot be freed.
void cAsyncFileSystem::IssuePending() {
    for (int32_t i = 0; i < mNumToIssue; ++i) {
        tSlot& slot = mSlots[mIssueList[i]];
        // Reported as it stands when the record has no open file, for instance for a write queued
        // on a handle whose file has been closed.
        uint32_t error = files::ERROR_INVALID_HANDLE;
        bool issued = false;
        if (slot.mPieceFile) {
            issued = slot.mKind == KIND_READ ? files::ReadAt(slot.mPieceFile, slot.mPieceOffset, slot.mPieceBuffer,
                                                             slot.mPieceLength, OnPieceComplete, &slot, &error)
                                             : files::WriteAt(slot.mPieceFile, slot.mPieceOffset, slot.mPieceBuffer,
                                                              slot.mPieceLength, OnPieceComplete, &slot, &error);
        }
        if (!issued) {
            // ReportError changes the slot and its status, so the mutex is taken again for it.
            cMutexLock lock(mFileOpListMutex);
            ReportError(slot, error);
        }
    }
    mNumToIssue = 0;
}

// Runs during the thread's alertable wait. An end-of-file result is passed on as success, because
// a read rounded up to sectors may reach past the end; OnTransferComplete decides whether enough
// bytes came.
void cAsyncFileSystem::OnPieceComplete(uint32_t error, uint32_t bytes, void* context) {
    tSlot& slot = *static_cast<tSlot*>(context);
    cAsyncFileSystem* self = slot.mOwner;
    {
        cMutexLock lock(self->mFileOpListMutex);
        if (error == files::ERROR_NONE || error == files::ERROR_HANDLE_EOF)
            self->OnTransferComplete(slot, bytes);
        else
            self->ReportError(slot, error);
    }
    // The wait in ThreadMain goes on after a completion without a pass of Process, so a piece
    // prepared above has to be issued from here.
    self->IssuePending();
}

void cAsyncFileSystem::OnTransferComplete(tSlot& slot, uint32_t bytes) {
    if (slot.mOperation.mStatus == ASYNCFILESTATUS_CANCELLED) {
        QueueClose(slot);
        return;
    }
    slot.mOperation.mBytesDone += bytes;
    // The total may be larger than the transfer length, since a rounded read can bring more than
    // was asked. With 588 bytes wanted and 1024 read, the transfer is complete.
    if (slot.mOperation.mBytesDone < slot.mTransferLength) {
        if (bytes == 0) {
            // The file ended before the size it reported: another piece would read nothing again.
            ReportError(slot, files::ERROR_HANDLE_EOF);
            return;
        }
        IssuePiece(slot);
        return;
    }
    // Counts the bytes requested, without the alignment prefix or the rounding.
    mTransferredBytes += slot.mOperation.mSize;
    slot.mOperation.mFileRecord = slot.mFileInfo;
    slot.mOperation.mResult = mFileInfos[slot.mFileInfo].mFileSize;
    FinishTransfer(slot);
}

// The slot's next step closes its file: the end of a chained request, or a close asked for.
void cAsyncFileSystem::QueueClose(tSlot& slot) {
    // Takes the operation out of the finished states until the close has been done, even if the
    // caller had already seen it as DONE.
    slot.mOperation.mStatus = ASYNCFILESTATUS_QUEUED;
    slot.mKind = KIND_CLOSE;
    slot.mChained = 0;
    slot.mNextKind = KIND_NONE;
    SignalWork();
}

void cAsyncFileSystem::FinishTransfer(tSlot& slot) {
    // Done before the status changes, so a finished operation never shows a buffer that still
    // starts with the alignment prefix.
    if (slot.mKind == KIND_READ && slot.mOwnBuffer && slot.mShift) {
        slot.mOperation.mBuffer = ShiftBlockStart(slot.mOperation.mBuffer, slot.mShift, slot.mOperation.mSize);
    }
    if (slot.mChained) {
        QueueClose(slot);
    } else {
        Finish(slot, ASYNCFILESTATUS_DONE);
    }
}

// Ends an operation whose transfer failed. It finishes at once without a close step; a file still
// open is closed when its record is given back.
void cAsyncFileSystem::ReportError(tSlot& slot, uint32_t error) {
    const char* name = slot.mFileInfo >= 0 ? mFileInfos[slot.mFileInfo].mFullFileName : "";
    if (!gFinal) {
        if (error == files::ERROR_INVALID_PARAMETER) {
            dbPrintf("ASYNC ERROR: File \"%s\" generated error ERROR_INVALID_PARAMETER.\n", name);
            dbAssert(false && "Async File System Error -- ERROR_INVALID_PARAMETER -- Game has requested bad data.");
        } else {
            dbPrintf("ASYNC ERROR: File \"%s\" generated unknown error code %d.\n", name, static_cast<int32_t>(error));
            dbAssert(false &&
                     "Async File System Error -- Please see TTY for detailed error code (possibly a hardware error).");
        }
    }
    // A read's own block goes back at once: the caller of a failed read gets no buffer.
    if (slot.mKind == KIND_READ && slot.mOwnBuffer && slot.mOperation.mBuffer) {
        FreeReadBlock(slot.mOperation.mBuffer, slot.mBlockAlignment);
        slot.mOperation.mBuffer = nullptr;
        slot.mOwnBuffer = 0;
    }
    // The slot keeps its record until the handle is released, so a failed operation has to be
    // released like any other.
    slot.mOperation.mFileRecord = slot.mFileInfo;
    Finish(slot, ASYNCFILESTATUS_ERROR);
}

// ---- The global file system ----

cAsyncFileSystem* CreateAsyncFileSystem(int32_t operationCount) {
    // A second call returns the existing file system with the number of slots it already has;
    // operationCount is then ignored.
    if (gAsyncFileSystem) {
        dbAssert(!gAsyncFileSystem && "We cannot have multiple async file systems!");
        return gAsyncFileSystem;
    }
    cAsyncFileSystem* fileSystem = new (MAP_MISC, 0, MEM_PERM) cAsyncFileSystem;
    if (!fileSystem) return nullptr;
    if (!fileSystem->Init(operationCount)) {
        delete fileSystem;
        return nullptr;
    }
    gAsyncFileSystem = fileSystem;
    // Created after Init, because its callback tables are sized by the number of operations.
    gAsyncFileSystemWithCallbacks = new (MAP_MISC, 0, MEM_PERM) cAsyncFileSystemWithCallbacks(*fileSystem);
    return fileSystem;
}

cAsyncFileSystem* GetAsyncFileSystem() { return gAsyncFileSystem; }

// Shutdown comes first so that the thread is gone. The callback front is deleted before the file
// system it holds a reference to.
void DestroyAsyncFileSystem() {
    if (gAsyncFileSystem) gAsyncFileSystem->Shutdown();
    delete gAsyncFileSystemWithCallbacks;
    gAsyncFileSystemWithCallbacks = nullptr;
    delete gAsyncFileSystem;
    gAsyncFileSystem = nullptr;
}

bool WaitForOperation(int32_t handle, bool withHooks) {
    return gAsyncFileSystem ? gAsyncFileSystem->WaitForOperation(handle, withHooks) : false;
}

void SetCachedFileSizeLookup(tCachedFileSizeLookup lookup) { gCachedFileSizeLookup = lookup; }

// ---- Callbacks by thread list ----

cAsyncFileSystemWithCallbacks::cAsyncFileSystemWithCallbacks(cAsyncFileSystem& fileSystem)
    : mFileSystem(fileSystem), mListMutex{cMutex(nullptr), cMutex(nullptr)}, mNumSlots(fileSystem.GetNumOperations()) {
    for (int32_t list = 0; list < NUM_THREAD_LISTS; ++list) {
        mCallbacks[list] = new (MAP_MISC, 0, MEM_PERM) cAsyncFileSystemCallback*[mNumSlots];
        // A list whose table could not be allocated keeps a null pointer, which the other methods
        // test before they use it.
        if (!mCallbacks[list]) continue;
        for (int32_t i = 0; i < mNumSlots; ++i) mCallbacks[list][i] = nullptr;
    }
}

cAsyncFileSystemWithCallbacks::~cAsyncFileSystemWithCallbacks() {
    for (int32_t list = 0; list < NUM_THREAD_LISTS; ++list) operator delete[](mCallbacks[list], MAP_MISC, 0, MEM_PERM);
}

cAsyncFileSystemWithCallbacks* GetAsyncFileSystemWithCallbacks() { return gAsyncFileSystemWithCallbacks; }

// The table is indexed by handle. Registering after the operation was started loses nothing:
// Update polls the status, so one that has finished in the meantime is still delivered. A bad list
// does not stop the operation, and its handle is returned without a callback.
int32_t cAsyncFileSystemWithCallbacks::Register(int32_t handle, cAsyncFileSystemCallback* callback, int32_t list) {
    if (handle == INVALID_HANDLE) return handle;
    if (list < 0 || list >= NUM_THREAD_LISTS || !mCallbacks[list] || handle >= mNumSlots) {
        dbAssert(list >= 0 && list < NUM_THREAD_LISTS);
        return handle;
    }
    cMutexLock lock(mListMutex[list]);
    mCallbacks[list][handle] = callback;
    return handle;
}

int32_t cAsyncFileSystemWithCallbacks::ReadFile(const char* path, const tAsyncAllocParams& params,
                                                cAsyncFileSystemCallback* callback, int32_t list) {
    return Register(mFileSystem.ReadFile(path, params), callback, list);
}
int32_t cAsyncFileSystemWithCallbacks::ReadFromHandle(int32_t handle, uint32_t offset, int32_t size,
                                                      const tAsyncAllocParams& params,
                                                      cAsyncFileSystemCallback* callback, int32_t list) {
    return Register(mFileSystem.ReadFromHandle(handle, offset, size, params), callback, list);
}
int32_t cAsyncFileSystemWithCallbacks::ReadFileRange(const char* path, uint32_t offset, int32_t size,
                                                     const tAsyncAllocParams& params,
                                                     cAsyncFileSystemCallback* callback, int32_t list) {
    return Register(mFileSystem.ReadFileRange(path, offset, size, params), callback, list);
}
int32_t cAsyncFileSystemWithCallbacks::ReadFileInto(const char* path, void* buffer, cAsyncFileSystemCallback* callback,
                                                    int32_t list) {
    return Register(mFileSystem.ReadFileInto(path, buffer), callback, list);
}
int32_t cAsyncFileSystemWithCallbacks::ReadFromHandleInto(int32_t handle, uint32_t offset, int32_t size, void* buffer,
                                                          cAsyncFileSystemCallback* callback, int32_t list) {
    return Register(mFileSystem.ReadFromHandleInto(handle, offset, size, buffer), callback, list);
}
int32_t cAsyncFileSystemWithCallbacks::ReadFileRangeInto(const char* path, uint32_t offset, int32_t size, void* buffer,
                                                         cAsyncFileSystemCallback* callback, int32_t list) {
    return Register(mFileSystem.ReadFileRangeInto(path, offset, size, buffer), callback, list);
}

// When one callback waits for several operations, the lowest handle is found.
int32_t cAsyncFileSystemWithCallbacks::FindCallback(cAsyncFileSystemCallback* callback, int32_t list) {
    if (list < 0 || list >= NUM_THREAD_LISTS || !mCallbacks[list]) return INVALID_HANDLE;
    cMutexLock lock(mListMutex[list]);
    for (int32_t i = 0; i < mNumSlots; ++i)
        if (mCallbacks[list][i] == callback) return i;
    return INVALID_HANDLE;
}

// Withdraws a single registration, the one with the lowest handle. The operation itself goes on,
// and its handle is returned so that the caller can wait for it and release it. Update holds the
// same list mutex, so another thread cannot be in the middle of delivering the entry.
int32_t cAsyncFileSystemWithCallbacks::RemoveCallback(cAsyncFileSystemCallback* callback, int32_t list) {
    if (list < 0 || list >= NUM_THREAD_LISTS || !mCallbacks[list]) return INVALID_HANDLE;
    cMutexLock lock(mListMutex[list]);
    for (int32_t i = 0; i < mNumSlots; ++i) {
        if (mCallbacks[list][i] == callback) {
            mCallbacks[list][i] = nullptr;
            return i;
        }
    }
    return INVALID_HANDLE;
}

// Holds an error for a request that never got a handle, until Update delivers it on the given
// list. The array is of fixed size; on false nothing has been stored and the caller must report
// the failure in another way.
bool cAsyncFileSystemWithCallbacks::PostFailure(cAsyncFileSystemCallback* callback, int32_t list) {
    if (!callback || list < 0 || list >= NUM_THREAD_LISTS) return false;
    cMutexLock lock(mListMutex[list]);
    for (cAsyncFileSystemCallback*& slot : mFailures[list]) {
        if (!slot) {
            slot = callback;
            return true;
        }
    }
    dbAssert(0 && "Too many failed requests waiting for delivery.");
    return false;
}

// Delivers finished operations to their callbacks, on the thread that calls it. The list mutex is
// held throughout, callbacks included, so a slow callback holds up threads that want to register
// on the same list.
void cAsyncFileSystemWithCallbacks::Update(int32_t list, bool checkReady) {
    if (list < 0 || list >= NUM_THREAD_LISTS || !mCallbacks[list]) return;
    cMutexLock lock(mListMutex[list]);
    for (cAsyncFileSystemCallback*& slot : mFailures[list]) {
        if (!slot || (checkReady && !slot->IsReady())) continue;
        cAsyncFileSystemCallback* callback = slot;
        // Emptied before the call, so the callback can post another failure without this entry
        // being in the way.
        slot = nullptr;
        tAsyncFileOperation failed = {INVALID_HANDLE, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1};
        callback->OnFinished(failed);
    }
    cMutex& slotMutex = mFileSystem.GetSlotMutex();
    for (int32_t handle = 0; handle < mNumSlots; ++handle) {
        cAsyncFileSystemCallback* callback = mCallbacks[list][handle];
        if (!callback) continue;
        // A busy file system never blocks the pumping thread: this handle waits for the next update.
        if (!slotMutex.TryLock()) continue;
        tAsyncFileOperation operation;
        mFileSystem.GetOperation(handle, &operation);
        // Let go before the callback runs, so its work does not hold up the file system's thread;
        // the callback gets a copy of the operation.
        slotMutex.Unlock();
        if (!operation.IsFinished()) continue;
        if (checkReady && !callback->IsReady()) continue;
        // Cleared before the call: once the callback releases the handle, the slot can be given to
        // a new operation that registers under the same number.
        mCallbacks[list][handle] = nullptr;
        callback->OnFinished(operation);
    }
}

// ---- The blocking wait ----

cBlockingWait& cBlockingWait::Get() {
    // Loaders on several threads may be the first to wait.
    static kernel::cCriticalSection* creation = new kernel::cCriticalSection;
    // The critical section is created on first use and never deleted, so it also outlives the wait
    // object, which CloseNotificationListener deletes and a later Get creates anew.
    creation->Enter();
    if (!gBlockingWait) gBlockingWait = new (MAP_MISC, 0, MEM_PERM) cBlockingWait;
    cBlockingWait* wait = gBlockingWait;
    creation->Leave();
    return *wait;
}

// Waits can nest, for example when a hook loads a file itself. The begin hooks run when the depth
// goes from 0 to 1 and the end hooks when it returns to 0, so the inner waits do not repeat them.
void cBlockingWait::Begin() {
    if (mDepth == 0 && mBegin[0]) mBegin[0]();
    if (mDepth == 0 && mBegin[1]) mBegin[1]();
    ++mDepth;
}

void cBlockingWait::Tick() {
    if (mTick[0]) mTick[0]();
    if (mTick[1]) mTick[1]();
}

void cBlockingWait::End() {
    --mDepth;
    if (mDepth == 0 && mEnd[0]) mEnd[0]();
    if (mDepth == 0 && mEnd[1]) mEnd[1]();
}

// The condition is tested before the first tick, so something already finished costs no tick and
// no sleep. There is no time limit: step has to become true by the work of another thread or of a
// hook.
void cBlockingWait::Until(tStep step, void* context, int32_t value, bool withHooks) {
    if (!step) return;
    if (withHooks) Begin();
    while (!step(context, value)) {
        if (withHooks) Tick();
        SleepMs(0, false);
    }
    if (withHooks) End();
}

void cBlockingWait::CreateNotificationListener(tNotificationSource source) { Get().mSource = source; }

// Takes at most one notification per call and reports a change of visibility, not each
// notification.
void cBlockingWait::PollNotifications() {
    cBlockingWait& wait = Get();
    uint32_t notification = 0;
    uint32_t parameter = 0;
    if (!wait.mSource || !wait.mSource(&notification, &parameter)) return;
    if (notification != NOTIFICATION_SYSTEM_UI) return;
    // Reduced to 0 or 1, so that two different non-zero parameters do not look like a change.
    uint8_t visible = parameter != 0 ? 1 : 0;
    if (visible == wait.mSystemInterfaceVisible) return;
    wait.mSystemInterfaceVisible = visible;
    // Static, so the pointer handed to mChange stays valid after this function returns.
    static const int32_t one = 1;
    static const int32_t zero = 0;
    if (wait.mChange) wait.mChange(visible ? &one : &zero);
}

// Deletes the whole wait object, including hooks set on it; the next Get starts with a new one. No
// wait may be running at that time.
void cBlockingWait::CloseNotificationListener() {
    delete gBlockingWait;
    gBlockingWait = nullptr;
}

// ---- Blocking loaders ----

namespace {

// Archives can hold entries named after other archives' files, so a read can come back here through
// another archive; hostile archives naming each other would recurse for ever.
constexpr int32_t MAX_LOADED_ARCHIVE_DEPTH = 8;
// Per thread, so loads running side by side do not add to each other's depth.
thread_local int32_t tlsLoadedArchiveDepth = 0;

// Counts down in its destructor, which covers all the early returns of CopyFromLoadedBigFiles.
// Eight nested levels are allowed, and the ninth is refused.
class cLoadedArchiveDepth {
public:
    cLoadedArchiveDepth() { ++tlsLoadedArchiveDepth; }
    ~cLoadedArchiveDepth() { --tlsLoadedArchiveDepth; }
    bool TooDeep() const { return tlsLoadedArchiveDepth > MAX_LOADED_ARCHIVE_DEPTH; }
};

}  // namespace

// Fills the caller's buffer from an archive already loaded. *buffer must point to enough room; a
// null one gives false. False also means "not found here", on which the blocking loaders go on to
// the disk.
bool CopyFromLoadedBigFiles(const char* name, uint32_t offset, int32_t size, void** buffer, uint32_t* sizeOut) {
    if (!name || !buffer || !*buffer) return false;
    cLoadedArchiveDepth depth;
    if (depth.TooDeep()) {
        dbLog("ASYNC ERROR: File \"%s\" is reached through more than %d loaded archives.\n", name,
              MAX_LOADED_ARCHIVE_DEPTH);
        return false;
    }
    tBigFileInfo info;
    int32_t index = -1;
    if (!FindInLoadedBigFiles(name, &info) || !info.mBigFile || !info.mBigFile->FindFile(name, &index)) return false;
    // An offset equal to the size passes and gives a count of 0; beyond it the subtraction below
    // would wrap.
    if (offset > info.mUncompressedSize) return false;
    uint32_t available = info.mUncompressedSize - offset;
    uint32_t count = (size < 0 || static_cast<uint32_t>(size) > available) ? available : static_cast<uint32_t>(size);
    const bool headerOnly = info.mBigFile->IsHeaderOnly();
    if (headerOnly && info.mStoredSize == info.mUncompressedSize && gAsyncFileSystem) {
        // Stored bytes are read straight from the archive file, just the range asked.
        void* target = *buffer;
        // This load looks for the archive's own path among the loaded archives first, and so can
        // come back into this function; the depth counter bounds that. The address is passed in a
        // local, so the caller's pointer cannot be replaced.
        return LoadFileRangeBlocking(info.mBigFile->GetPath(), info.mDataOffset + offset, static_cast<int32_t>(count),
                                     &target, sizeOut);
    }
    // A compressed entry of a header-only archive comes decompressed from the archive's loader.
    uint32_t dataSize = 0;
    // Tells whether the data is a block made for this call, which must be deleted after copying,
    // or memory the archive keeps.
    bool copied = headerOnly || info.mBigFile->IsFileDataCopied(index);
    void* data = headerOnly ? LoadFromLoadedBigFiles(name, MAP_TEMP, 0, MEM_TEMP, 4, &dataSize, 0, -1)
                            : info.mBigFile->GetFileData(index, &dataSize);
    if (!data) return false;
    if (offset > dataSize) offset = dataSize;
    // The range is cut a second time, now to the bytes really obtained, in case they are fewer
    // than the entry's listed size.
    if (count > dataSize - offset) count = dataSize - offset;
    MemCopy(*buffer, static_cast<uint8_t*>(data) + offset, count);
    if (copied) delete[] static_cast<uint8_t*>(data);
    // Callers size what they read by this, as they do for a read from disk.
    if (sizeOut) *sizeOut = count;
    return true;
}

namespace {

// Waits for an operation, takes its result and releases the handle, whether it succeeded or not.
// The operation is copied before the release, as the slot may be given to another request
// afterwards.
bool LoadBlocking(int32_t handle, void** buffer, uint32_t* sizeOut) {
    if (handle == INVALID_HANDLE) return false;
    gAsyncFileSystem->WaitForOperation(handle, true);
    tAsyncFileOperation operation;
    gAsyncFileSystem->GetOperation(handle, &operation);
    // A DONE read with no buffer counts as not loaded. That happens for an empty file when the
    // caller supplied no buffer; with one supplied, an empty file loads with size 0.
    bool loaded = operation.mStatus == ASYNCFILESTATUS_DONE && operation.mBuffer;
    if (loaded) {
        *buffer = operation.mBuffer;
        if (sizeOut) *sizeOut = operation.mSize;
        gBlockingLoadBytes += operation.mSize;
    }
    gAsyncFileSystem->ReleaseHandle(handle);
    return loaded;
}

}  // namespace

// An entry in a loaded archive takes precedence over a file of the same name on disk. With *buffer
// set, it must have room for the whole file, as no size is checked. With *buffer null, the
// archives are passed over and the disk read allocates a block, which *buffer then points to and
// the caller has to free.
bool LoadWholeFileBlocking(const char* name, void** buffer, uint32_t* size) {
    if (!name || !buffer) return false;
    if (CopyFromLoadedBigFiles(name, 0, -1, buffer, size)) return true;
    if (!gAsyncFileSystem) return false;
    return LoadBlocking(gAsyncFileSystem->ReadFileInto(name, *buffer), buffer, size);
}

// As for whole files, archives come first and a null *buffer makes the read allocate. sizeOut
// receives the bytes delivered, which are fewer than asked when the range runs past the end.
bool LoadFileRangeBlocking(const char* name, uint32_t offset, int32_t size, void** buffer, uint32_t* sizeOut) {
    if (!name || !buffer) return false;
    if (CopyFromLoadedBigFiles(name, offset, size, buffer, sizeOut)) return true;
    if (!gAsyncFileSystem) return false;
    return LoadBlocking(gAsyncFileSystem->ReadFileRangeInto(name, offset, size, *buffer), buffer, sizeOut);
}

