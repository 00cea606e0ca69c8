// The load queue's thread, its forwarding callback and the cancel that withdraws pending requests.
#include "library/systemlib/common/asyncfileloadqueue.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem_local.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The one live queue, set by the constructor and cleared by the destructor. The forwarding
// callback is a static object with no queue pointer of its own and finds the queue through this.
cAsyncFileLoadQueue* gLoadQueue = nullptr;

// Every request is issued through this one object; it hands the completion on to the queue.
class cForwardingCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    void OnFinished(const tAsyncFileOperation& operation) override {
        if (gLoadQueue) gLoadQueue->OnRequestFinished(operation);
    }
    // With no queue left there is nobody to ask, and answering true keeps the completion from
    // sitting on its list for ever.
    bool IsReady() override { return gLoadQueue ? gLoadQueue->IsCurrentReady() : true; }
};
cForwardingCallback gForwardingCallback;

// Gives IsFinished the signature that cBlockingWait::Until expects; context is the file system.
bool IsFinishedStep(void* context, int32_t handle) {
    return static_cast<cAsyncFileSystem*>(context)->IsFinished(handle);
}

}  // namespace

cAsyncFileLoadQueue::cAsyncFileLoadQueue(int32_t capacity, int32_t processor)
    : mPendingMutex("cAsyncFileLoadQueue::mPendingMutex"),
      mCapacity(capacity > 0 ? capacity : 1),
      mEnded(0),
      mWork(0),
      mRequestDone(0) {
    dbAssert(!gLoadQueue && "We cannot have multiple async file load queue instances!");
    // A second instance does not take over: completions keep going to the first one.
    if (!gLoadQueue) gLoadQueue = this;
    mPending.Init(mCapacity + 1, MAP_MISC, 0, MEM_PERM);  // one slot stays empty
    ClearCurrent();
    if (processor >= 0) Start(processor);
}

// The thread is stopped before the pointer is cleared, because it still uses the members and a
// failed load may report through them.
cAsyncFileLoadQueue::~cAsyncFileLoadQueue() {
    if (mThread >= 0) Stop();
    if (gLoadQueue == this) gLoadQueue = nullptr;
}

// A null mCallbackClass is what marks "no request in flight"; Stop, Cancel, IsCurrentReady and
// HasRequestInFlight test it. Once the thread runs, call this with mPendingMutex held.
void cAsyncFileLoadQueue::ClearCurrent() {
    mCurrent.mName[0] = '\0';
    mCurrent.mOffset = 0;
    mCurrent.mSize = -1;
    mCurrent.mBuffer = nullptr;
    mCurrent.mAlloc = tAsyncAllocParams();
    mCurrent.mCallbackClass = nullptr;
    mCurrent.mThreadList = 2;
    mCurrent.mCancelled = false;
}

bool cAsyncFileLoadQueue::Start(int32_t processor) {
    // A running queue keeps its thread and its processor; the argument is ignored.
    if (mThread >= 0) return true;
    mQuit = false;
    mThread =
        CreateThreadWrapper(ThreadLoop, kernel::THREAD_PRIORITY_NORMAL, this, "cAsyncFileLoadQueue Thread", 32 * 1024);
    if (mThread < 0) {
        dbAssert(0 && "Could not start the cAsyncFileLoadQueue thread.");
        return false;
    }
    SetThreadAffinity(mThread, processor);
    return true;
}

void cAsyncFileLoadQueue::Stop() {
    if (mThread < 0) return;
    // The flag goes up before the semaphores are released, so that a thread woken by them sees it
    // when it tests its loop condition.
    mQuit = true;
    bool inFlight = false;
    {
        // A request in flight would keep the thread waiting for a list update that may never come
        // (at shutdown nothing pumps the lists): it is withdrawn, and its late completion dropped.
        cMutexLock lock(mPendingMutex);
        if (mCurrent.mCallbackClass) {
            mCurrent.mCancelled = true;
            inFlight = true;
        }
    }
    mWork.Release(1);
    // Stands in for the completion that ThreadLoop waits for after Issue.
    if (inFlight) mRequestDone.Release(1);
    mEnded.Wait();
    JoinThread(mThread);
    mThread = -1;
    // The withdrawn request may have completed as well, which leaves a second count for a single
    // wait. Left in place, it would let a restarted thread issue two requests at once.
    while (mRequestDone.TryWait()) {
    }
}

// Each count of mWork stands for a queued request, for one that Cancel withdrew, or for the wake
// from Stop. The thread takes one request per wake and then waits on mRequestDone, which is what
// keeps loads one at a time.
uint32_t cAsyncFileLoadQueue::ThreadLoop(void* parameter) {
    cAsyncFileLoadQueue* self = static_cast<cAsyncFileLoadQueue*>(parameter);
    while (!self->mQuit) {
        self->mWork.Wait();
        bool issue = false;
        {
            cMutexLock lock(self->mPendingMutex);
            if (!self->mPending.Empty()) {
                // Dequeued and made current under one lock, so Cancel finds a request either among
                // the pending ones or as the current one, never in between.
                self->mCurrent = self->mPending.Dequeue();
                issue = true;
            } else if (self->mSurplusWakes > 0) {
                --self->mSurplusWakes;  // the wake of a request that Cancel withdrew
            } else if (!self->mQuit) {
                dbAssert(0 && "This shouldn't happen");
            }
        }
        if (issue) {
            self->Issue();
            self->mRequestDone.Wait();
        }
    }
    self->mEnded.Release(1);
    return 0;
}

// Works on a copy, so the lock is not held during the file system calls and other threads can
// queue meanwhile. A negative size picks the whole-file call, a buffer picks the "Into" form.
void cAsyncFileLoadQueue::Issue() {
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    tLoadRequest request;
    {
        cMutexLock lock(mPendingMutex);
        request = mCurrent;
    }
    int32_t handle = INVALID_HANDLE;
    if (callbacks) {
        if (request.mBuffer) {
            handle =
                request.mSize < 0
                    ? callbacks->ReadFileInto(request.mName, request.mBuffer, &gForwardingCallback, request.mThreadList)
                    : callbacks->ReadFileRangeInto(request.mName, request.mOffset, request.mSize, request.mBuffer,
                                                   &gForwardingCallback, request.mThreadList);
        } else {
            handle = request.mSize < 0
                         ? callbacks->ReadFile(request.mName, request.mAlloc, &gForwardingCallback, request.mThreadList)
                         : callbacks->ReadFileRange(request.mName, request.mOffset, request.mSize, request.mAlloc,
                                                    &gForwardingCallback, request.mThreadList);
        }
    }
    // An operation that could not be started still completes, as an error on the request's own list.
    if (handle == INVALID_HANDLE) {
        // PostFailure leaves the error for the next Update of that list, so the callback still
        // runs on the thread it was meant for.
        if (!callbacks || !callbacks->PostFailure(&gForwardingCallback, request.mThreadList)) {
            tAsyncFileOperation failed = {INVALID_HANDLE, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1};
            dbLog("cAsyncFileLoadQueue: \"%s\" could not be started and cannot be reported on its list\n",
                  request.mName);
            // Last resort: the callback runs here, on the queue's thread. mRequestDone is released
            // before ThreadLoop waits for it, so that wait returns at once.
            OnRequestFinished(failed);
        }
    }
}

// The current request is copied and cleared before its callback is called, since releasing
// mRequestDone lets the thread overwrite mCurrent with the next one while the callback still runs.
void cAsyncFileLoadQueue::OnRequestFinished(const tAsyncFileOperation& operation) {
    tLoadRequest finished;
    {
        cMutexLock lock(mPendingMutex);
        finished = mCurrent;
        ClearCurrent();
    }
    mRequestDone.Release(1);
    if (!finished.mCancelled && finished.mCallbackClass) {
        finished.mCallbackClass->OnFinished(operation);
    } else if (!finished.mBuffer && operation.mBuffer) {
        // Nobody will take the block a withdrawn request was given.
        cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
        uint32_t sector = fileSystem ? fileSystem->GetSectorSize() : 0;
        // The alignment must be the one the block was allocated with: BeginTransfer takes the
        // larger of the sector size and the requested alignment, and so does this.
        FreeReadBlock(operation.mBuffer, sector > finished.mAlloc.mAlignment ? sector : finished.mAlloc.mAlignment);
    }
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (fileSystem && operation.mHandle != INVALID_HANDLE) fileSystem->ReleaseHandle(operation.mHandle);
}

bool cAsyncFileLoadQueue::IsCurrentReady() {
    cMutexLock lock(mPendingMutex);
    // A withdrawn request counts as ready, otherwise its completion would be held back and the
    // queue could not move on. The callback's own IsReady runs with mPendingMutex held, so it must
    // not wait for a thread that needs the queue.
    if (mCurrent.mCancelled || !mCurrent.mCallbackClass) return true;
    return mCurrent.mCallbackClass->IsReady();
}

bool cAsyncFileLoadQueue::Queue(const char* name, tCallback* callback, uint32_t offset, int32_t size, void* buffer,
                                const tAsyncAllocParams& params, int32_t list) {
    // The longest name that fits has NAME_LENGTH - 1 characters, as the terminator needs a place
    // too.
    if (!name || std::strlen(name) >= static_cast<size_t>(NAME_LENGTH)) {
        dbLog("cAsyncFileLoadQueue: the name \"%.40s...\" does not fit; the load is refused\n", name ? name : "");
        return false;
    }
    tLoadRequest request;
    SafeStrCopy(request.mName, name, NAME_LENGTH);
    request.mOffset = offset;
    request.mSize = size;
    request.mBuffer = buffer;
    request.mAlloc = params;
    request.mCallbackClass = callback;
    request.mThreadList = list;
    request.mCancelled = false;
    {
        cMutexLock lock(mPendingMutex);
        if (mPending.Full()) {
            dbAssert(!mPending.Full() && "The async file load queue is full. Increase the queue size.");
            return false;
        }
        mPending.Enqueue(request);
    }
    // Released after the request is in the queue, so a woken thread finds it. A Cancel that gets
    // in between finds one wake missing and books it as held.
    mWork.Release(1);
    return true;
}

bool cAsyncFileLoadQueue::QueueLoadFile(const char* name, tCallback* callback, const tAsyncAllocParams& params,
                                        int32_t list) {
    return Queue(name, callback, 0, -1, nullptr, params, list);
}
bool cAsyncFileLoadQueue::QueueLoadFileInto(const char* name, tCallback* callback, void* buffer, int32_t list) {
    return Queue(name, callback, 0, -1, buffer, tAsyncAllocParams(), list);
}
// The size must not be negative: Issue would take it for a whole-file load and ignore the offset.
bool cAsyncFileLoadQueue::QueueLoadRange(const char* name, tCallback* callback, uint32_t offset, int32_t size,
                                         const tAsyncAllocParams& params, int32_t list) {
    return Queue(name, callback, offset, size, nullptr, params, list);
}
bool cAsyncFileLoadQueue::QueueLoadRangeInto(const char* name, tCallback* callback, uint32_t offset, int32_t size,
                                             void* buffer, int32_t list) {
    return Queue(name, callback, offset, size, buffer, tAsyncAllocParams(), list);
}

int32_t cAsyncFileLoadQueue::GetNumPending() {
    cMutexLock lock(mPendingMutex);
    return mPending.Used();
}

bool cAsyncFileLoadQueue::HasRequestInFlight() {
    cMutexLock lock(mPendingMutex);
    return mCurrent.mCallbackClass != nullptr;
}

// Looks in three places in turn: the pending requests, the one being issued, and reads registered
// directly with the callback front. Only the last case waits for the operation to end.
void cAsyncFileLoadQueue::Cancel(tCallback* callback, int32_t list) {
    bool dropped = false;
    {
        cMutexLock lock(mPendingMutex);
        // Survivors pass through a second queue and back, which keeps their order.
        cQueue<tLoadRequest> kept;
        kept.Init(mCapacity + 1, MAP_MISC, 0, MEM_PERM);
        int32_t pending = mPending.Used();
        int32_t taken = 0;
        while (taken < pending && mWork.TryWait()) ++taken;
        while (!mPending.Empty()) {
            tLoadRequest request = mPending.Dequeue();
            if (request.mCallbackClass == callback) {
                dbAssert(request.mThreadList == list && "Callback class mismatch!");
                dropped = true;
                continue;
            }
            kept.Enqueue(request);
        }
        int32_t putBack = 0;
        while (!kept.Empty()) {
            mPending.Enqueue(kept.Dequeue());
            ++putBack;
        }
        // The thread may already hold wakes for requests it has not taken yet; those count first.
        int32_t held = pending - taken;
        if (putBack > held) mWork.Release(putBack - held);
        // Say three requests are pending and two wakes can be taken back, so the thread holds one.
        // If all three are dropped, that wake finds an empty queue and is booked as surplus. If
        // one survives, the held wake serves it and nothing is released.
        if (held > putBack) mSurplusWakes += held - putBack;
        if (!dropped && mCurrent.mCallbackClass == callback && mCurrent.mThreadList == list) {
            // Being issued now: it completes, but its callback is not called.
            mCurrent.mCancelled = true;
            return;
        }
    }
    if (dropped) return;
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    if (!callbacks) return;
    int32_t handle = callbacks->RemoveCallback(callback, list);
    if (handle == INVALID_HANDLE) return;
    // The read itself goes on after its callback is removed; waiting for it means the buffer is no
    // longer written to once Cancel returns.
    cBlockingWait::Get().Until(IsFinishedStep, &callbacks->GetFileSystem(), handle, true);
    callbacks->GetFileSystem().ReleaseHandle(handle);
}
