// The decompression thread and its queues. Every record ends in exactly one delivery (decoded, or
// with ERROR status) or, when withdrawn, in the release of its read's handle.
#include "library/systemlib/common/decompressqueue.h"

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"

namespace {

// Decompresses finished archive reads on a worker thread, inside the buffers they were read into.
// Add puts a record in mPending and raises mWork; Run takes it, decodes it without holding mMutex,
// then calls its callback or parks it in mCompleted until DispatchCompleted is called for its
// list. Cancel looks for a callback's record in each of these stages. mTemporary is scratch space
// that keeps the order of the remaining records while a queue is filtered.
cAsyncDecompressQueue* async_decomp_queue = nullptr;
constexpr uint32_t DECOMPRESS_THREAD_STACK = 32 * 1024;

void ReleaseReadHandle(int32_t handle) {
    if (handle == INVALID_HANDLE) return;
    if (cAsyncFileSystem* fileSystem = GetAsyncFileSystem()) fileSystem->ReleaseHandle(handle);
}

}  // namespace

cAsyncDecompressQueue* GetAsyncDecompressQueue() { return async_decomp_queue; }
void SetAsyncDecompressQueue(cAsyncDecompressQueue* queue) { async_decomp_queue = queue; }

// The size is at least 2 because Add takes at most mSize - 1 records. The thread starts after the
// queues are set up, since Run uses them at once.
cAsyncDecompressQueue::cAsyncDecompressQueue(int32_t size, int32_t processor) : mSize(size > 1 ? size : 2) {
    mPending.Init(mSize, MAP_MISC, 0, MEM_PERM);
    mCompleted.Init(mSize, MAP_MISC, 0, MEM_PERM);
    mTemporary.Init(mSize + 1, MAP_MISC, 0, MEM_PERM);
    mCurrent = {};
    mCurrent.mOperation = {INVALID_HANDLE, ASYNCFILESTATUS_FREE, 0, nullptr, 0, 0, -1};
    mThread = CreateThreadWrapper(ThreadMain, kernel::THREAD_PRIORITY_NORMAL, this, "BigFile Decompress Thread",
                                  DECOMPRESS_THREAD_STACK);
    if (mThread >= 0) SetThreadAffinity(mThread, processor);
}

cAsyncDecompressQueue::~cAsyncDecompressQueue() {
    if (mThread >= 0) Stop();
}

// mQuit is set before the signal so that a thread sleeping in mWork.Wait wakes and sees it. A
// record being decoded is finished first. The queues are emptied after the join, when the thread
// can no longer take records, and no callback is called for what was left in them.
void cAsyncDecompressQueue::Stop() {
    if (mThread < 0) return;
    mQuit = true;
    mWork.Release(1);
    mEnded.Wait();
    JoinThread(mThread);
    mThread = -1;
    // Reads still queued will never be delivered now: give their handles back.
    cMutexLock lock(mMutex);
    while (!mPending.Empty()) ReleaseReadHandle(mPending.Dequeue().mOperation.mHandle);
    while (!mCompleted.Empty()) ReleaseReadHandle(mCompleted.Dequeue().mOperation.mHandle);
}

uint32_t cAsyncDecompressQueue::ThreadMain(void* parameter) {
    static_cast<cAsyncDecompressQueue*>(parameter)->Run();
    return 0;
}

int32_t cAsyncDecompressQueue::GetNumOutstanding() {
    cMutexLock lock(mMutex);
    return mPending.Used() + mCompleted.Used() + (mHasCurrent ? 1 : 0);
}

int32_t cAsyncDecompressQueue::GetNumCompleted() {
    cMutexLock lock(mMutex);
    return mCompleted.Used();
}

bool cAsyncDecompressQueue::Add(void* destination, uint32_t capacity, cCallback* callback, int32_t list,
                                const tAsyncFileOperation& operation, uint32_t compression, uint32_t storedSize) {
    {
        cMutexLock lock(mMutex);
        // Completed records wait in a queue of the same size, so the total in flight stays within it.
        const int32_t outstanding = mPending.Used() + mCompleted.Used() + (mHasCurrent ? 1 : 0);
        // A size of 8 allows 7 records in flight.
        if (mQuit || outstanding >= mSize - 1) {
            dbLog("cAsyncDecompressQueue: full, %d reads in flight\n", outstanding);
            return false;
        }
        mPending.Enqueue({destination, capacity, callback, list, operation, compression, storedSize});
    }
    mWork.Release(1);
    return true;
}

// Decodes in place: the stored bytes are moved to the end of the first size + margin bytes and
// inflated to the start, so the output grows behind the input still to be read. With a size of
// 1000, a stored size of 400 and a margin of, say, 20, the move goes to offset 620 and the input
// ends at 1020. Failed reads and uncompressed entries return unchanged.
void cAsyncDecompressQueue::DecompressRecord(void* destination, uint32_t capacity, uint32_t compression,
                                             uint32_t storedSize, tAsyncFileOperation* operation) {
    if (operation->mStatus != ASYNCFILESTATUS_DONE || compression == BIG_FILE_COMPRESSION_NONE) return;
    uint8_t* base = static_cast<uint8_t*>(destination);
    const uint8_t* read = static_cast<const uint8_t*>(operation->mBuffer);
    const uint64_t margin = GetCompressionMargin(compression);
    const uint64_t stored = storedSize;
    // Everything below comes from the file, so it is checked against the destination before the move.
    bool valid = base && read && read >= base && stored >= COMPRESSED_BUFFER_PREFIX_SIZE &&
                 operation->mSize == storedSize && static_cast<uint64_t>(read - base) + stored <= capacity;
    // The prefix is read only once its 4 bytes are known to be present. Besides fitting the
    // buffer, the size must pass as a signed count, and stored <= size + margin keeps the
    // subtraction for the target offset from wrapping.
    uint64_t size = valid ? ReadBigEndian32(read) : 0;
    valid = valid && size > 0 && size < 0x80000000u && size + margin <= capacity && stored <= size + margin;
    if (!valid) {
        dbLog("BigFile decompression: entry of %u stored bytes does not fit its buffer of %u\n", storedSize, capacity);
        operation->mStatus = ASYNCFILESTATUS_ERROR;
        return;
    }
    const uint32_t to = static_cast<uint32_t>(size + margin - stored);
    MoveBytesWithin(base, storedSize, to, static_cast<uint32_t>(read - base));
    int32_t result = -1;
    // The deferred call returns the size before anything is decoded, so its answer is ignored; the
    // batch writes the real one to result, which starts at -1 and so counts as a failure until
    // then.
    BeginDecompressionBatch(1);
    DecompressArchiveEntry(base + to, static_cast<int32_t>(storedSize), base, static_cast<int32_t>(size), compression,
                           true, &result);
    RunDecompressionBatch();
    if (result != static_cast<int32_t>(size)) {
        operation->mStatus = ASYNCFILESTATUS_ERROR;
        return;
    }
    operation->mBuffer = base;
    operation->mSize = static_cast<uint32_t>(size);
}

void cAsyncDecompressQueue::Run() {
    mThreadId = kernel::GetCurrentThreadId();
    while (!mQuit) {
        mWork.Wait();
        {
            cMutexLock lock(mMutex);
            if (mPending.Empty()) {
                // Cancel can withdraw a record after the thread has consumed its signal but before
                // the thread gets the lock. Cancel's TryWait then fails and raises mSkippedSignals
                // to 1, and this empty pass lowers it to 0. Without such a debt, an empty queue is
                // expected only when quitting.
                if (mSkippedSignals > 0)
                    --mSkippedSignals;
                else if (!mQuit)
                    dbAssert(0 && "This shouldn't happen");
                continue;
            }
            mCurrent = mPending.Dequeue();
            mHasCurrent = true;
            mCurrentCancelled = false;
        }
        DecompressRecord(mCurrent.mDestination, mCurrent.mCapacity, mCurrent.mCompression, mCurrent.mStoredSize,
                         &mCurrent.mOperation);
        bool cancelled;
        bool queued = false;
        {
            // A record for a callback that is not ready is queued in the same hold as the cancel test: a
            // cancel that comes later finds it among the completed, instead of it being queued behind
            // the cancel's back and delivered after all.
            cMutexLock lock(mMutex);
            cancelled = mCurrentCancelled;
            if (!cancelled && mCurrent.mCallback && !mCurrent.mCallback->IsReady()) {
                mCompleted.Enqueue(mCurrent);  // room is kept by Add
                queued = true;
            }
        }
        if (cancelled)
            ReleaseReadHandle(mCurrent.mOperation.mHandle);
        else if (!queued)
            Deliver(mCurrent);
        // The record stays current until its callback has returned, which is what Cancel waits on;
        // clearing mHasCurrent earlier would let Cancel return while OnFinished is still running.
        cMutexLock lock(mMutex);
        mHasCurrent = false;
        mCurrent.mCallback = nullptr;
    }
    mEnded.Release(1);
}

void cAsyncDecompressQueue::Deliver(tRecord& record) {
    if (!record.mCallback) return;
    if (record.mCallback->IsReady()) {
        record.mCallback->OnFinished(record.mOperation);
        return;
    }
    cMutexLock lock(mMutex);
    mCompleted.Enqueue(record);  // room is kept by Add
}

// Delivers this list's records and puts the others back in order: with lists 1, 2, 1, a call for
// list 1 takes the first and third and keeps the second. With checkReady set, records whose
// callback is not ready stay too. Callbacks run while mMutex is held, so Add and the thread wait
// for them.
void cAsyncDecompressQueue::DispatchCompleted(int32_t list, bool checkReady) {
    cMutexLock lock(mMutex);
    mTemporary.Clear();
    while (!mCompleted.Empty()) {
        tRecord record = mCompleted.Dequeue();
        if (!record.mCallback) continue;
        if ((checkReady && !record.mCallback->IsReady()) || record.mList != list) {
            mTemporary.Enqueue(record);
            continue;
        }
        record.mCallback->OnFinished(record.mOperation);
    }
    while (!mTemporary.Empty()) mCompleted.Enqueue(mTemporary.Dequeue());
}

void cAsyncDecompressQueue::Cancel(cCallback* callback) {
    if (!callback) return;
    int32_t handle = INVALID_HANDLE;
    bool waitForCurrent = false;
    {
        cMutexLock lock(mMutex);
        int32_t withdrawn = 0;
        mTemporary.Clear();
        while (!mPending.Empty()) {
            tRecord record = mPending.Dequeue();
            if (record.mCallback == callback) {
                dbAssert(handle == INVALID_HANDLE && "callback found twice");
                handle = record.mOperation.mHandle;
                ++withdrawn;
            } else {
                mTemporary.Enqueue(record);
            }
        }
        while (!mTemporary.Empty()) mPending.Enqueue(mTemporary.Dequeue());
        // Each withdrawn record took one work signal with it.
        for (int32_t i = 0; i < withdrawn; ++i)
            if (!mWork.TryWait()) ++mSkippedSignals;
        // A callback is expected to have one record at a time, so the completed queue is searched
        // only when the pending one held none.
        if (withdrawn == 0) {
            while (!mCompleted.Empty()) {
                tRecord record = mCompleted.Dequeue();
                if (record.mCallback == callback) {
                    dbAssert(handle == INVALID_HANDLE && "callback found twice");
                    handle = record.mOperation.mHandle;
                } else {
                    mTemporary.Enqueue(record);
                }
            }
            while (!mTemporary.Empty()) mCompleted.Enqueue(mTemporary.Dequeue());
        }
        if (mHasCurrent && mCurrent.mCallback == callback) {
            // Run tests this flag after decoding and then releases the handle itself; if it is
            // already past that test, the wait below lets the delivery end.
            mCurrentCancelled = true;
            // The thread itself (a ready callback cancelling) must not wait for its own record.
            waitForCurrent = kernel::GetCurrentThreadId() != mThreadId;
        }
    }
    ReleaseReadHandle(handle);
    // The current record is bounded work (one decode), so waiting for it ends.
    while (waitForCurrent) {
        {
            cMutexLock lock(mMutex);
            waitForCurrent = mHasCurrent && mCurrent.mCallback == callback;
        }
        if (waitForCurrent) SleepMs(0, false);
    }
}
