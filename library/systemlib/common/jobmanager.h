// The job manager: spreads data-parallel work (zombie update, zombie drawing preparation, skinning) over
// worker threads. A submission cuts n items into contiguous batches, one task each, queued on the job's
// queue; the caller polls or waits on the handle it gets back and then releases it.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"
#include "platform/kernel/kernel.h"

// What a job function is called with: the batch of one task.
struct tJobTaskData {
    int32_t mItemCount = 0;
    int32_t mFirstItem = 0;
    uintptr_t mUserValue = 0;  // pointer-sized so a caller can pass its data
};

using tJobFunction = void (*)(const tJobTaskData* data);

class cJob {
public:
    static constexpr int32_t MAX_NAME_LENGTH = 32;

    // pieces 0 means one piece per thread of the queue.
    bool Init(const char* name, int32_t piecesPerSubmission, tJobFunction function, int32_t queueIndex);

    char mName[MAX_NAME_LENGTH] = {};
    int32_t mPiecesPerSubmission = 0;
    tJobFunction mFunction = nullptr;
    int32_t mQueueIndex = 0;
};

// A task is an event signalled once its batch has run.
class cJobTask : public cEvent {
public:
    tJobFunction mJobFunction = nullptr;
    tJobTaskData mData;
    std::atomic<uint8_t> mInUse{0};  // taken under the job lock, returned without it
};

class cJobManager {
public:
    static constexpr int32_t MAX_THREADS = 6;
    static constexpr int32_t MAX_WAIT_HANDLES = 16;
    static constexpr int32_t MAX_TASKS_PER_SUBMISSION = 6;
    static constexpr int32_t RING_SLOTS = 16;  // the ring keeps one slot free, so 15 tasks wait at most
    static constexpr int32_t SEMAPHORE_MAXIMUM = 16;
    static constexpr uint32_t THREAD_STACK_SIZE = 0x8000;
    // The submission index of a handle whose tasks all ran on the calling thread: done at once.
    static constexpr int32_t SUBMISSION_RAN_HERE = 0xFFFF;

    cJobManager(int32_t jobCapacity, int32_t taskCount);
    virtual ~cJobManager();
    cJobManager(const cJobManager&) = delete;
    cJobManager& operator=(const cJobManager&) = delete;

    virtual void StartThreads() = 0;
    virtual void Shutdown() = 0;
    // Returns job x 65536 + the submission's index in its queue; -1 for an invalid job.
    virtual int32_t Submit(int32_t job, int32_t itemCount, uintptr_t userValue) = 0;
    virtual bool IsDone(int32_t handle) = 0;
    virtual bool Wait(int32_t handle) = 0;
    virtual void Release(int32_t handle) = 0;
    virtual int32_t AddThread(int32_t processor, const char* name) = 0;
    virtual int32_t AddQueue(int32_t threadCount, const int32_t* threadNumbers, int32_t submissionCapacity) = 0;
    // Takes back the tasks of a submission that no thread has started and marks them run without
    // running them (a caller that did their work itself need not wait for a thread to wake); returns
    // how many. The handle is still waited on and released as usual.
    virtual int32_t Withdraw(int32_t handle) = 0;

    int32_t AllocateJob();  // -1 when every job record is in use
    void FreeJob(int32_t job);
    cJob* GetJob(int32_t job);  // null for an invalid index

    int32_t GetJobCapacity() const { return mJobCapacity; }
    int32_t GetTaskCount() const { return mTaskCount; }
    int32_t GetTasksInUse() const;

protected:
    // Under the job lock, the first free task; null when none is free.
    cJobTask* AllocateTask();
    int32_t IndexOfTask(const cJobTask* task) const { return static_cast<int32_t>(task - mTasks); }

    cMutex mJobLock{"Job Mutex"};
    int32_t mJobCapacity = 0;
    cJob* mJobs = nullptr;
    std::atomic<uint8_t>* mJobInUse = nullptr;
    int32_t mTaskCount = 0;
    cJobTask* mTasks = nullptr;
};

// The worker-thread implementation: each thread waits on the shutdown event and one semaphore per queue
// it serves; the lowest signalled handle wins, so shutdown takes precedence.
class cHWJobManager : public cJobManager {
public:
    cHWJobManager(int32_t jobCapacity, int32_t taskCount, int32_t queueCapacity);
    ~cHWJobManager() override;

    void StartThreads() override;
    void Shutdown() override;
    int32_t Submit(int32_t job, int32_t itemCount, uintptr_t userValue) override;
    bool IsDone(int32_t handle) override;
    bool Wait(int32_t handle) override;
    void Release(int32_t handle) override;
    int32_t AddThread(int32_t processor, const char* name) override;
    int32_t AddQueue(int32_t threadCount, const int32_t* threadNumbers, int32_t submissionCapacity) override;
    int32_t Withdraw(int32_t handle) override;

    // True once Shutdown has signalled the worker threads to end.
    bool IsShuttingDown() const;
    const char* GetShutdownEventName() const { return mShutdownEventName; }
    int32_t GetThreadCount() const { return mThreadCount; }
    int32_t GetQueueCount() const { return mQueueCount; }
    int32_t GetThreadIndex(int32_t thread) const;  // in the thread table; -1 when not running
    const char* GetThreadName(int32_t thread) const;
    int32_t GetThreadProcessor(int32_t thread) const;
    const char* GetQueueName(int32_t queue) const;
    int32_t GetQueueThreadCount(int32_t queue) const;
    int32_t GetQueueSubmissionCapacity(int32_t queue) const;

    struct tSubmission {
        int32_t mTaskIndices[MAX_TASKS_PER_SUBMISSION];
        cJobTask* mTasks[MAX_TASKS_PER_SUBMISSION];
        int32_t mTaskCount = 0;
        uint8_t mInUse = 0;
    };

    struct tQueue {
        char mName[32] = {};
        kernel::cWaitable* mSemaphore = nullptr;
        int32_t mThreadCount = 0;
        std::atomic<int32_t> mRunningThreads{0};  // serving threads that were started
        tSubmission* mSubmissions = nullptr;
        int32_t mSubmissionCapacity = 0;
        cQueue<cJobTask*> mRing;
        cMutex mLock{nullptr};
    };

    struct tWorkerThread {
        int32_t mProcessor = -1;
        char mName[MAX_THREAD_NAME_LENGTH] = {};
        int32_t mThreadIndex = -1;
        int32_t mHandleCount = 0;
        kernel::cWaitable* mHandles[MAX_WAIT_HANDLES] = {};
        tQueue* mQueues[MAX_WAIT_HANDLES] = {};  // none for the shutdown event
    };

private:
    static uint32_t WorkerLoop(void* parameter);
    static void RunTask(cJobTask* task);
    // The queue and submission a handle names, or false (with an assertion) for an invalid handle.
    bool FindSubmission(int32_t handle, tQueue*& queue, tSubmission*& submission, bool& ranHere);
    // Runs every batch of a submission that cannot be queued on the calling thread.
    int32_t RunOnCallingThread(int32_t job, int32_t itemCount, uintptr_t userValue, const char* reason);

    kernel::cWaitable* mShutdownEvent = nullptr;
    char mShutdownEventName[32] = "HWJobManagerShutdownEvent";
    std::atomic<uint8_t> mShuttingDown{0};
    tWorkerThread mThreads[MAX_THREADS];
    int32_t mThreadCount = 0;
    tQueue* mQueues = nullptr;
    int32_t mQueueCapacity = 0;
    int32_t mQueueCount = 0;
};

// The singleton: created once (a second call does nothing), destroyed with its threads shut down.
void CreateJobManager(int32_t jobCapacity, int32_t taskCount, int32_t queueCapacity);
cJobManager* GetJobManager();
void DestroyJobManager();
