// The asynchronous decompression queue: its thread ("BigFile Decompress Thread") turns finished archive
// reads into decompressed data inside their destination buffers and hands them to the reader's
// callback, at once when it is ready or later through DispatchCompleted on the callback's own list.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"

class cAsyncDecompressQueue {
public:
    using cCallback = cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback;

    cAsyncDecompressQueue(int32_t size, int32_t processor);
    virtual ~cAsyncDecompressQueue();
    cAsyncDecompressQueue(const cAsyncDecompressQueue&) = delete;
    cAsyncDecompressQueue& operator=(const cAsyncDecompressQueue&) = delete;

    // Queues a finished read. The destination holds capacity bytes; the read's bytes may start a few
    // bytes into it. False, queuing nothing, when the queue has no room: the caller then reports the
    // read as failed, so every read still ends in one completion.
    bool Add(void* destination, uint32_t capacity, cCallback* callback, int32_t list,
             const tAsyncFileOperation& operation, uint32_t compression, uint32_t storedSize);
    // Delivers the completed records of that list, in order.
    void DispatchCompleted(int32_t list, bool checkReady);
    // Withdraws that callback's records and releases their operation handles. A record being
    // decompressed is waited for, so the callback never runs after Cancel returns.
    void Cancel(cCallback* callback);
    void Stop();
    bool IsRunning() const { return mThread >= 0; }
    int32_t GetNumOutstanding();
    int32_t GetNumCompleted();

    // Processing one record: the in-place move and decode, with every size checked against the
    // destination first. Public for the tests of the layout.
    static void DecompressRecord(void* destination, uint32_t capacity, uint32_t compression, uint32_t storedSize,
                                 tAsyncFileOperation* operation);

private:
    struct tRecord {
        void* mDestination;
        uint32_t mCapacity;
        cCallback* mCallback;
        int32_t mList;
        tAsyncFileOperation mOperation;
        uint32_t mCompression;
        uint32_t mStoredSize;
    };
    static uint32_t ThreadMain(void* parameter);
    void Run();
    void Deliver(tRecord& record);

    int32_t mSize;
    cQueue<tRecord> mPending;
    cQueue<tRecord> mCompleted;
    cQueue<tRecord> mTemporary;
    cMutex mMutex{nullptr};  // guards the three queues and the current record
    tRecord mCurrent;
    bool mHasCurrent = false;
    bool mCurrentCancelled = false;
    int32_t mSkippedSignals = 0;  // work signals whose record a Cancel withdrew
    int32_t mThread = -1;
    uint32_t mThreadId = 0;
    volatile bool mQuit = false;
    cSemaphore mWork{0};
    cSemaphore mEnded{0};
};

// The program's queue (async_decomp_queue), created by CreateInPlaceDecompression.
cAsyncDecompressQueue* GetAsyncDecompressQueue();
void SetAsyncDecompressQueue(cAsyncDecompressQueue* queue);
