// The asynchronous file load queue: callers on any thread queue whole-file and range loads with a
// callback; one thread issues them strictly one at a time, so background loading never competes
// with itself for the drive.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"

class cAsyncFileLoadQueue {
public:
    using tCallback = cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback;
    static constexpr int32_t NAME_LENGTH = 256;

    struct tLoadRequest {
        char mName[NAME_LENGTH];
        uint32_t mOffset;
        int32_t mSize;  // negative: the whole file
        void* mBuffer;  // null: the file system allocates a new block
        tAsyncAllocParams mAlloc;
        tCallback* mCallbackClass;
        int32_t mThreadList;
        bool mCancelled;  // withdrawn while being issued: its completion skips the callback
    };

    // Starts the thread on the processor; a negative processor leaves it unstarted (see Start).
    cAsyncFileLoadQueue(int32_t capacity, int32_t processor);
    virtual ~cAsyncFileLoadQueue();
    cAsyncFileLoadQueue(const cAsyncFileLoadQueue&) = delete;
    cAsyncFileLoadQueue& operator=(const cAsyncFileLoadQueue&) = delete;

    bool Start(int32_t processor);
    void Stop();

    // Each false, queueing nothing and waking nothing, when the queue is full or the name does not fit.
    // The queue releases the operation's handle after the callback: callbacks must not.
    bool QueueLoadFile(const char* name, tCallback* callback, const tAsyncAllocParams& params, int32_t list);
    bool QueueLoadFileInto(const char* name, tCallback* callback, void* buffer, int32_t list);
    bool QueueLoadRange(const char* name, tCallback* callback, uint32_t offset, int32_t size,
                        const tAsyncAllocParams& params, int32_t list);
    bool QueueLoadRangeInto(const char* name, tCallback* callback, uint32_t offset, int32_t size, void* buffer,
                            int32_t list);
    void Cancel(tCallback* callback, int32_t list);

    int32_t GetNumPending();
    // True while a request has been issued and its completion not yet delivered (withdrawn ones too).
    bool HasRequestInFlight();
    bool IsRunning() const { return mThread >= 0; }

    // The forwarding callback's two halves.
    void OnRequestFinished(const tAsyncFileOperation& operation);
    bool IsCurrentReady();

private:
    static uint32_t ThreadLoop(void* parameter);
    bool Queue(const char* name, tCallback* callback, uint32_t offset, int32_t size, void* buffer,
               const tAsyncAllocParams& params, int32_t list);
    void Issue();
    void ClearCurrent();

    cQueue<tLoadRequest> mPending;
    cMutex mPendingMutex;  // guards the pending queue and the current request
    int32_t mCapacity;
    tLoadRequest mCurrent;
    int32_t mThread = -1;
    volatile bool mQuit = false;
    int32_t mSurplusWakes = 0;  // work-semaphore counts a Cancel could not take back
    cSemaphore mEnded;
    cSemaphore mWork;
    cSemaphore mRequestDone;
};
