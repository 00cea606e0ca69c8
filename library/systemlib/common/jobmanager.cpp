// The job manager and its worker threads. Lock order: a queue's lock, then the job lock, never the other
// way round. A batch that cannot be queued (no task or submission record free, a full ring, no running
// thread to serve its queue) runs on the calling thread, so no caller ever waits for a task that was
// never queued.
#include "library/systemlib/common/jobmanager.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Cuts a job's item range into batches and runs them on worker threads that sleep until a queue's
// semaphore is counted. Setup has an order: AddThread, then AddQueue, which ties semaphores to
// threads not yet started, then StartThreads. Submit fills one task per batch, puts the tasks in
// the queue's ring and counts them on the semaphore; WorkerLoop takes them out and RunTask sets
// each task's event. The returned handle packs job number and submission index, which IsDone,
// Wait, Withdraw and Release decode through FindSubmission. A submission record and its tasks stay
// taken until Release.
cJobManager* gJobManager = nullptr;

// c pieces: the job's own count, or one per thread of its queue; never more than a submission holds.
int32_t PiecesFor(const cJob& job, int32_t queueThreads) {
    int32_t pieces = job.mPiecesPerSubmission > 0 ? job.mPiecesPerSubmission : queueThreads;
    // A queue can have no threads at all; at least 1 keeps BatchSizeFor from dividing by zero.
    if (pieces < 1) pieces = 1;
    if (pieces > cJobManager::MAX_TASKS_PER_SUBMISSION) pieces = cJobManager::MAX_TASKS_PER_SUBMISSION;
    return pieces;
}

// n divided by c, rounded up, in 64 bits so that a count near the top of the range cannot wrap.
int32_t BatchSizeFor(int32_t itemCount, int32_t pieces) {
    // 10 items in 4 pieces give 13 / 4 = 3, so the batches are 3, 3, 3 and 1. 5 items give size 2
    // and batches 2, 2 and 1: the callers' loops stop when the items run out, so there can be
    // fewer batches than pieces.
    return static_cast<int32_t>((static_cast<int64_t>(itemCount) + pieces - 1) / pieces);
}

}  // namespace

// ---- cJob ----

bool cJob::Init(const char* name, int32_t piecesPerSubmission, tJobFunction function, int32_t queueIndex) {
    dbAssert(piecesPerSubmission >= 0 && piecesPerSubmission <= cJobManager::MAX_TASKS_PER_SUBMISSION);
    SafeStrCopy(mName, name, sizeof(mName));
    // 0 leaves the count to PiecesFor, which then uses the number of threads of the job's queue.
    mPiecesPerSubmission = piecesPerSubmission;
    mFunction = function;
    mQueueIndex = queueIndex;
    return true;
}

// ---- cJobManager ----

cJobManager::cJobManager(int32_t jobCapacity, int32_t taskCount) {
    if (jobCapacity > 0) {
        mJobs = new (MAP_MISC, 0, MEM_PERM) cJob[jobCapacity];
        mJobInUse = new (MAP_MISC, 0, MEM_PERM) std::atomic<uint8_t>[jobCapacity];
        // The capacity is set only when both arrays exist, since AllocateJob and GetJob index them
        // on the strength of it alone.
        if (mJobs && mJobInUse) mJobCapacity = jobCapacity;
    }
    if (taskCount > 0) {
        mTasks = new (MAP_MISC, 0, MEM_PERM) cJobTask[taskCount];
        if (mTasks) mTaskCount = taskCount;
    }
}

cJobManager::~cJobManager() {
    delete[] mTasks;
    delete[] mJobs;
    delete[] mJobInUse;
}

// Returns the first free number, or -1 when all are taken. The record still holds what its last
// user set, so Init has to run before the first Submit.
int32_t cJobManager::AllocateJob() {
    cMutexLock lock(mJobLock);
    for (int32_t job = 0; job < mJobCapacity; ++job) {
        // Pairs with the release store in FreeJob, which takes no lock: whoever sees the record
        // free also sees what was written before it was freed.
        if (mJobInUse[job].load(std::memory_order_acquire)) continue;
        mJobInUse[job].store(1, std::memory_order_relaxed);
        return job;
    }
    return -1;
}

// Does not look for pending submissions. Handles are decoded through the job's record, so they
// must be released before the job is freed.
void cJobManager::FreeJob(int32_t job) {
    if (job < 0 || job >= mJobCapacity) {
        dbAssert(0 && "Invalid job.");
        return;
    }
    mJobInUse[job].store(0, std::memory_order_release);
}

cJob* cJobManager::GetJob(int32_t job) {
    if (job < 0 || job >= mJobCapacity) {
        dbAssert(0 && "Invalid job.");
        return nullptr;
    }
    return &mJobs[job];
}

// Counts without the job lock, so the result is only a snapshot while other threads submit or
// release.
int32_t cJobManager::GetTasksInUse() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mTaskCount; ++i) count += mTasks[i].mInUse.load(std::memory_order_acquire) ? 1 : 0;
    return count;
}

// Submit calls this with a queue lock held. The task's event is not cleared here: a free record
// must already have it clear, which Release sees to.
cJobTask* cJobManager::AllocateTask() {
    cMutexLock lock(mJobLock);
    for (int32_t i = 0; i < mTaskCount; ++i) {
        if (mTasks[i].mInUse.load(std::memory_order_acquire)) continue;
        mTasks[i].mInUse.store(1, std::memory_order_relaxed);
        return &mTasks[i];
    }
    return nullptr;
}

// ---- cHWJobManager ----

cHWJobManager::cHWJobManager(int32_t jobCapacity, int32_t taskCount, int32_t queueCapacity)
    : cJobManager(jobCapacity, taskCount) {
    mShutdownEvent = kernel::CreateEvent(true, false);
    if (queueCapacity > 0) {
        // The array is never resized, because worker threads keep pointers to its elements.
        mQueues = new (MAP_MISC, 0, MEM_PERM) tQueue[queueCapacity];
        if (mQueues) mQueueCapacity = queueCapacity;
    }
}

cHWJobManager::~cHWJobManager() {
    // Comes first because it joins the workers, which read the queues and the base class's task
    // records.
    Shutdown();
    delete[] mQueues;
}

// Only fills in a record; the thread itself starts in StartThreads. The number returned is the one
// AddQueue expects in threadNumbers.
int32_t cHWJobManager::AddThread(int32_t processor, const char* name) {
    if (mThreadCount >= MAX_THREADS) {
        dbAssert(mThreadCount < MAX_THREADS);
        return -1;
    }
    tWorkerThread& thread = mThreads[mThreadCount];
    thread.mProcessor = processor;
    SafeStrCopy(thread.mName, name, sizeof(thread.mName));
    thread.mThreadIndex = -1;
    // Slot 0 belongs to the shutdown event and has no queue. AddQueue appends to both arrays from
    // slot 1, so the same position in mHandles and mQueues means the same queue.
    thread.mHandles[0] = mShutdownEvent;
    thread.mQueues[0] = nullptr;
    thread.mHandleCount = 1;
    return mThreadCount++;
}

// Returns the number that a job's mQueueIndex needs, or -1 when the table is full. An unusable
// thread number is skipped and the queue is still made, with fewer threads than listed.
int32_t cHWJobManager::AddQueue(int32_t threadCount, const int32_t* threadNumbers, int32_t submissionCapacity) {
    if (mQueueCount >= mQueueCapacity) {
        dbAssert(mQueueCount < mQueueCapacity);
        return -1;
    }
    const int32_t number = mQueueCount;
    tQueue& queue = mQueues[number];
    SafeStrCopy(queue.mName, "ThreadPoolEventx", sizeof(queue.mName));
    // Position 15 is the closing "x", replaced by the number's last digit: queues 3 and 13 both
    // end in "3".
    queue.mName[15] = static_cast<char>('0' + number % 10);
    queue.mSemaphore = kernel::CreateSemaphore(0, SEMAPHORE_MAXIMUM);
    queue.mThreadCount = 0;
    queue.mRunningThreads.store(0);
    queue.mSubmissionCapacity = 0;
    if (submissionCapacity > 0) {
        // A handle keeps the submission index in 16 bits, and 0xFFFF marks work done on the caller.
        if (submissionCapacity >= SUBMISSION_RAN_HERE) submissionCapacity = SUBMISSION_RAN_HERE - 1;
        queue.mSubmissions = new (MAP_MISC, 0, MEM_PERM) tSubmission[submissionCapacity];
        if (queue.mSubmissions) queue.mSubmissionCapacity = submissionCapacity;
    }
    for (int32_t s = 0; s < queue.mSubmissionCapacity; ++s)
        for (int32_t slot = 0; slot < MAX_TASKS_PER_SUBMISSION; ++slot) {
            queue.mSubmissions[s].mTaskIndices[slot] = -1;
            queue.mSubmissions[s].mTasks[slot] = nullptr;
        }
    queue.mRing.Init(RING_SLOTS, MAP_MISC, 0, MEM_PERM);

    for (int32_t i = 0; threadNumbers && i < threadCount; ++i) {
        int32_t t = threadNumbers[i];
        if (t < 0 || t >= mThreadCount) {
            dbAssert(0 && "Invalid job thread number.");
            continue;
        }
        tWorkerThread& thread = mThreads[t];
        // A running thread reads its handle list without a lock.
        dbAssert(thread.mThreadIndex < 0);
        if (thread.mHandleCount >= MAX_WAIT_HANDLES || thread.mThreadIndex >= 0) {
            dbAssert(thread.mHandleCount < MAX_WAIT_HANDLES);
            continue;
        }
        thread.mHandles[thread.mHandleCount] = queue.mSemaphore;
        thread.mQueues[thread.mHandleCount] = &queue;
        ++thread.mHandleCount;
        // Counts the threads assigned, which decides the number of pieces. mRunningThreads counts
        // those that really started, and Submit queues nothing while it is 0.
        ++queue.mThreadCount;
    }
    mQueueCount = number + 1;
    return number;
}

// A further call passes over threads already running and tries again those that failed to start.
void cHWJobManager::StartThreads() {
    if (!mShutdownEvent) return;  // shut down already
    for (int32_t t = 0; t < mThreadCount; ++t) {
        tWorkerThread& thread = mThreads[t];
        if (thread.mThreadIndex >= 0) continue;
        int32_t index =
            CreateThreadWrapper(WorkerLoop, kernel::THREAD_PRIORITY_NORMAL, &thread, thread.mName, THREAD_STACK_SIZE);
        if (index < 0) {
            dbLog("cHWJobManager: could not start %s; its queues' work runs on the caller\n", thread.mName);
            continue;
        }
        thread.mThreadIndex = index;
        SetThreadAffinity(index, thread.mProcessor);
        // From here on Submit may queue work for these queues; before, it ran that work on the
        // caller. Counting starts at 1 because slot 0 is the shutdown event.
        for (int32_t h = 1; h < thread.mHandleCount; ++h) thread.mQueues[h]->mRunningThreads.fetch_add(1);
    }
}

// The parameter points into mThreads, so the manager must outlive the thread. The position of the
// signalled handle picks the queue, and each wake takes at most one task, matching the one count
// that Submit adds per queued task.
uint32_t cHWJobManager::WorkerLoop(void* parameter) {
    tWorkerThread* thread = static_cast<tWorkerThread*>(parameter);
    for (;;) {
        uint32_t result =
            kernel::WaitForAny(thread->mHandles, static_cast<uint32_t>(thread->mHandleCount), kernel::WAIT_INFINITE);
        if (result == kernel::WAIT_IO_COMPLETION) continue;
        if (result == kernel::WAIT_FAILED) {
            dbAssert(0 && "Job thread wait failed.");
            break;
        }
        uint32_t signalled = result - kernel::WAIT_SIGNALLED;
        if (signalled == 0) break;  // the shutdown event
        if (signalled >= static_cast<uint32_t>(thread->mHandleCount)) continue;
        tQueue* queue = thread->mQueues[signalled];
        cJobTask* task = nullptr;
        {
            cMutexLock lock(queue->mLock);
            if (!queue->mRing.Empty()) task = queue->mRing.Dequeue();
        }
        // Runs with the queue lock left, so that other workers can take tasks and callers can
        // submit meanwhile.
        if (task) RunTask(task);
    }
    return 0;
}

void cHWJobManager::RunTask(cJobTask* task) {
    if (task->mJobFunction) task->mJobFunction(&task->mData);
    // Must stay last: once the event is set, the owner may release the record and another
    // submission may take it. It is set even when there is no function, so a waiter is not left
    // hanging.
    task->Set();
}

// Finishes the whole job before returning, cut by the same rule as queued work. The job number
// must have been checked already, since GetJob's result is used without a test.
int32_t cHWJobManager::RunOnCallingThread(int32_t job, int32_t itemCount, uintptr_t userValue, const char* reason) {
    cJob& record = *GetJob(job);
    // Without a valid queue there is no thread count, so a job set to 0 pieces runs as a single
    // batch.
    int32_t queueThreads = 1;
    if (record.mQueueIndex >= 0 && record.mQueueIndex < mQueueCount)
        queueThreads = mQueues[record.mQueueIndex].mThreadCount;
    const int32_t pieces = PiecesFor(record, queueThreads);
    const int32_t batchSize = BatchSizeFor(itemCount, pieces);
    dbLog("cHWJobManager: job \"%s\" runs on the calling thread (%s)\n", record.mName, reason);
    int32_t start = 0;
    for (int32_t piece = 0; start < itemCount && piece < pieces; ++piece) {
        tJobTaskData data;
        // The last batch takes what is left: with 10 items in batches of 3, start reaches 9 and
        // one item remains.
        data.mItemCount = batchSize < itemCount - start ? batchSize : itemCount - start;
        data.mFirstItem = start;
        data.mUserValue = userValue;
        if (record.mFunction) record.mFunction(&data);
        start += data.mItemCount;
    }
    // Job 2 gives 2 * 65536 + 65535 = 196607. No submission record stands behind such a handle, so
    // IsDone and Wait answer true at once and Release has nothing to free.
    return job * 65536 + SUBMISSION_RAN_HERE;
}

// Returns a handle, or -1 for a bad job number. Each batch gets the same userValue, so anything it
// refers to must last until the job is done. With no items no task is made, but the handle can
// still hold a submission record until Release.
int32_t cHWJobManager::Submit(int32_t job, int32_t itemCount, uintptr_t userValue) {
    cJob* record = GetJob(job);
    if (!record) return -1;
    if (itemCount < 0) itemCount = 0;
    if (record->mQueueIndex < 0 || record->mQueueIndex >= mQueueCount) {
        dbAssert(0 && "Job has no valid queue.");
        return RunOnCallingThread(job, itemCount, userValue, "no such queue");
    }
    tQueue& queue = mQueues[record->mQueueIndex];
    if (mShuttingDown.load() || queue.mRunningThreads.load() == 0)
        return RunOnCallingThread(job, itemCount, userValue, "no thread serves its queue");

    const int32_t pieces = PiecesFor(*record, queue.mThreadCount);
    const int32_t batchSize = BatchSizeFor(itemCount, pieces);

    // Batches that could not be queued, run here once the queue lock is left.
    cJobTask* runHere[MAX_TASKS_PER_SUBMISSION];
    int32_t runHereCount = 0;
    // A batch without a task record has no event and is not listed in the submission; it counts as
    // done because it finishes before Submit returns. A batch in runHere does have a listed task,
    // so it goes through RunTask, which sets the event that Wait looks at.
    tJobTaskData untasked[MAX_TASKS_PER_SUBMISSION];
    int32_t untaskedCount = 0;
    int32_t queued = 0;
    int32_t submissionIndex = -1;
    {
        cMutexLock lock(queue.mLock);
        for (int32_t s = 0; s < queue.mSubmissionCapacity; ++s)
            if (!queue.mSubmissions[s].mInUse) {
                submissionIndex = s;
                break;
            }
        if (submissionIndex >= 0) {
            tSubmission& submission = queue.mSubmissions[submissionIndex];
            // Taken under the queue lock, so that two submitters cannot pick the same record.
            submission.mInUse = 1;
            submission.mTaskCount = 0;
            for (int32_t slot = 0; slot < MAX_TASKS_PER_SUBMISSION; ++slot) {
                submission.mTaskIndices[slot] = -1;
                submission.mTasks[slot] = nullptr;
            }
            int32_t start = 0;
            for (int32_t piece = 0; start < itemCount && piece < pieces; ++piece) {
                tJobTaskData data;
                data.mItemCount = batchSize < itemCount - start ? batchSize : itemCount - start;
                data.mFirstItem = start;
                data.mUserValue = userValue;
                start += data.mItemCount;
                cJobTask* task = AllocateTask();
                if (!task) {
                    untasked[untaskedCount++] = data;
                    continue;
                }
                task->mJobFunction = record->mFunction;
                task->mData = data;
                submission.mTaskIndices[submission.mTaskCount] = IndexOfTask(task);
                submission.mTasks[submission.mTaskCount] = task;
                ++submission.mTaskCount;
                if (queue.mRing.Enqueue(task))
                    ++queued;
                else
                    runHere[runHereCount++] = task;
            }
        }
    }
    // Handled after the lock is left: running the job function under it would hold up workers and
    // other submitters for as long as the job takes.
    if (submissionIndex < 0) {
        dbLog("cHWJobManager: queue %s has no free submission record\n", queue.mName);
        return RunOnCallingThread(job, itemCount, userValue, "no free submission record");
    }
    // Counted only once the tasks are in the ring; a worker woken sooner could find it empty and
    // use up the count. It also comes before the leftover batches run here, so the workers can
    // start alongside them.
    if (queued > 0 && !kernel::ReleaseSemaphore(queue.mSemaphore, queued, nullptr))
        dbAssert(0 && "Could not release the job queue's semaphore.");
    if (untaskedCount > 0) dbLog("cHWJobManager: no free task record for job \"%s\"\n", record->mName);
    for (int32_t i = 0; i < untaskedCount; ++i)
        if (record->mFunction) record->mFunction(&untasked[i]);
    for (int32_t i = 0; i < runHereCount; ++i) RunTask(runHere[i]);
    return job * 65536 + submissionIndex;
}

// Handle 196613 is 3 * 65536 + 5: job 3, record 5. The queue comes from the job's present
// mQueueIndex, so a job must keep its queue while handles are out. When ranHere is set, queue and
// submission are left untouched, so callers test it before using them.
bool cHWJobManager::FindSubmission(int32_t handle, tQueue*& queue, tSubmission*& submission, bool& ranHere) {
    ranHere = false;
    if (handle < 0) {
        dbAssert(0 && "Invalid job handle.");
        return false;
    }
    cJob* record = GetJob(handle / 65536);
    if (!record) return false;
    int32_t index = handle % 65536;
    if (index == SUBMISSION_RAN_HERE) {
        ranHere = true;
        return true;
    }
    if (record->mQueueIndex < 0 || record->mQueueIndex >= mQueueCount ||
        index >= mQueues[record->mQueueIndex].mSubmissionCapacity) {
        dbAssert(0 && "Invalid job handle.");
        return false;
    }
    queue = &mQueues[record->mQueueIndex];
    submission = &queue->mSubmissions[index];
    return true;
}

// Never waits for a task to finish. A handle that cannot be resolved also gives true, whereas Wait
// gives false for it.
bool cHWJobManager::IsDone(int32_t handle) {
    tQueue* queue = nullptr;
    tSubmission* submission = nullptr;
    bool ranHere = false;
    if (!FindSubmission(handle, queue, submission, ranHere)) return true;  // nothing is pending on it
    if (ranHere) return true;
    cJobTask* tasks[MAX_TASKS_PER_SUBMISSION];
    int32_t count = 0;
    {
        cMutexLock lock(queue->mLock);
        // The task list is copied under the lock so that the events can be looked at after it is
        // left.
        count = submission->mTaskCount;
        for (int32_t i = 0; i < count; ++i) tasks[i] = submission->mTasks[i];
    }
    // The events are manual-reset, so looking at each in turn is a zero-time wait for all of them.
    for (int32_t i = 0; i < count; ++i)
        if (!tasks[i]->IsSet()) return false;
    return true;
}

bool cHWJobManager::Wait(int32_t handle) {
    tQueue* queue = nullptr;
    tSubmission* submission = nullptr;
    bool ranHere = false;
    if (!FindSubmission(handle, queue, submission, ranHere)) return false;
    if (ranHere) return true;
    cJobTask* tasks[MAX_TASKS_PER_SUBMISSION];
    int32_t count = 0;
    {
        cMutexLock lock(queue->mLock);
        count = submission->mTaskCount;
        for (int32_t i = 0; i < count; ++i) tasks[i] = submission->mTasks[i];
    }
    // The queue lock must be free here, since workers need it to fetch the very tasks waited for.
    // The order of the waits does not matter: the loop ends once the slowest task is done.
    for (int32_t i = 0; i < count; ++i) tasks[i]->Wait();
    return true;
}

// Returns how many tasks were taken back before a worker reached them. Those already fetched run
// to their end, so the handle still needs Wait and then Release.
int32_t cHWJobManager::Withdraw(int32_t handle) {
    tQueue* queue = nullptr;
    tSubmission* submission = nullptr;
    bool ranHere = false;
    if (!FindSubmission(handle, queue, submission, ranHere) || ranHere) return 0;
    int32_t withdrawn = 0;
    cMutexLock lock(queue->mLock);
    // The ring keeps its order: every waiting task comes out and the others' go back in turn. The
    // semaphore still counts the withdrawn ones; a thread it wakes finds nothing for them.
    cJobTask* others[RING_SLOTS];
    int32_t otherCount = 0;
    while (!queue->mRing.Empty() && otherCount < RING_SLOTS) {
        cJobTask* task = queue->mRing.Dequeue();
        bool own = false;
        for (int32_t i = 0; i < submission->mTaskCount && !own; ++i) own = submission->mTasks[i] == task;
        if (own) {
            // The job function will not run for this task, but its event is set so that Wait and
            // Release do not hang on it.
            task->Set();
            ++withdrawn;
        } else {
            others[otherCount++] = task;
        }
    }
    // The lock has been held since the first Dequeue, so no worker sees the ring half empty. These
    // tasks need no new semaphore counts, as their old ones still stand.
    for (int32_t i = 0; i < otherCount; ++i) queue->mRing.Enqueue(others[i]);
    return withdrawn;
}

// Ends the life of the handle. Its submission index can go to the next Submit, which may then
// return the same number, so the old handle must not be used again.
void cHWJobManager::Release(int32_t handle) {
    tQueue* queue = nullptr;
    tSubmission* submission = nullptr;
    bool ranHere = false;
    if (!FindSubmission(handle, queue, submission, ranHere) || ranHere) return;
    // Checked before the lock is taken, because IsDone and Wait lock the queue themselves.
    if (!IsDone(handle)) {
        // Freeing a task that a worker may still run would hand its record to another submission.
        dbAssert(0 && "Release of a job whose tasks have not all run.");
        Wait(handle);
    }
    cMutexLock lock(queue->mLock);
    if (!submission->mInUse) {
        dbAssert(0 && "Release of a job handle that is not in use.");
        return;
    }
    for (int32_t i = 0; i < submission->mTaskCount; ++i) {
        cJobTask* task = submission->mTasks[i];
        // The event is cleared while the record is still taken. In the other order AllocateTask
        // could hand the record out first, and this Reset could then wipe out the new task's
        // completion.
        task->Reset();
        task->mInUse.store(0, std::memory_order_release);
        submission->mTaskIndices[i] = -1;
        submission->mTasks[i] = nullptr;
    }
    submission->mTaskCount = 0;
    submission->mInUse = 0;
}

// A second call finds the event handle null and returns at once, so the destructor may follow an
// explicit Shutdown.
void cHWJobManager::Shutdown() {
    if (!mShutdownEvent) return;
    // Set before the workers are told to stop, so that Submit calls from now on run their work on
    // the caller.
    mShuttingDown.store(1);
    kernel::SetEvent(mShutdownEvent);
    for (int32_t t = 0; t < mThreadCount; ++t) {
        // A worker finishes the task in hand before it looks at the event again, so the join can
        // last as long as that task.
        if (mThreads[t].mThreadIndex >= 0 && JoinThread(mThreads[t].mThreadIndex) != 0)
            dbAssert(0 && "Could not join a job thread.");
        mThreads[t].mThreadIndex = -1;
    }
    mThreadCount = 0;
    kernel::ResetEvent(mShutdownEvent);
    kernel::CloseHandle(mShutdownEvent);
    mShutdownEvent = nullptr;

    for (int32_t q = 0; q < mQueueCount; ++q) {
        tQueue& queue = mQueues[q];
        queue.mRunningThreads.store(0);
        kernel::CloseHandle(queue.mSemaphore);
        queue.mSemaphore = nullptr;
        // Tasks still queued run here, so their callers' handles complete.
        for (;;) {
            cJobTask* task = nullptr;
            {
                cMutexLock lock(queue.mLock);
                if (queue.mRing.Empty()) break;
                task = queue.mRing.Dequeue();
            }
            RunTask(task);
        }
        delete[] queue.mSubmissions;
        queue.mSubmissions = nullptr;
        queue.mSubmissionCapacity = 0;
    }
    // With no queues left, a handle that names a submission record no longer resolves, and a new
    // Submit runs on the caller.
    mQueueCount = 0;
}

bool cHWJobManager::IsShuttingDown() const {
    // The event is closed only after every worker has been joined.
    return mShuttingDown.load() && (!mShutdownEvent || kernel::WaitForOne(mShutdownEvent, 0) == kernel::WAIT_SIGNALLED);
}

// Gives -1 for a thread that was added but has not started, as well as for a bad number.
int32_t cHWJobManager::GetThreadIndex(int32_t thread) const {
    return (thread >= 0 && thread < mThreadCount) ? mThreads[thread].mThreadIndex : -1;
}

const char* cHWJobManager::GetThreadName(int32_t thread) const {
    return (thread >= 0 && thread < mThreadCount) ? mThreads[thread].mName : "";
}

int32_t cHWJobManager::GetThreadProcessor(int32_t thread) const {
    return (thread >= 0 && thread < mThreadCount) ? mThreads[thread].mProcessor : -1;
}

const char* cHWJobManager::GetQueueName(int32_t queue) const {
    return (queue >= 0 && queue < mQueueCount) ? mQueues[queue].mName : "";
}

// Counts the threads assigned by AddQueue, whether or not they started.
int32_t cHWJobManager::GetQueueThreadCount(int32_t queue) const {
    return (queue >= 0 && queue < mQueueCount) ? mQueues[queue].mThreadCount : 0;
}

int32_t cHWJobManager::GetQueueSubmissionCapacity(int32_t queue) const {
    return (queue >= 0 && queue < mQueueCount) ? mQueues[queue].mSubmissionCapacity : 0;
}

// ---- The singleton ----

void CreateJobManager(int32_t jobCapacity, int32_t taskCount, int32_t queueCapacity) {
    // A second call keeps the existing manager and ignores the new sizes.
    if (gJobManager) return;
    gJobManager = new (MAP_MISC, 0, MEM_PERM) cHWJobManager(jobCapacity, taskCount, queueCapacity);
}

cJobManager* GetJobManager() { return gJobManager; }

void DestroyJobManager() {
    delete gJobManager;
    // Cleared so that CreateJobManager can make a new manager later.
    gJobManager = nullptr;
}
