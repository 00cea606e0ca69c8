// The kernel behaviours the game relies on: reset modes, wait-any order and consumption, recursion,
// semaphore limits, time-outs, alertable waits and the thread start gate.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace kernel;

// Drives the kernel layer with real threads and real time, then compares the wait results,
// counters and exit codes it gets back. Thread bodies receive a pointer to an argument struct on
// the test's stack, so a test has to wait for its threads before that struct goes out of scope.
// Results return through atomics, read after the thread has ended or polled with WaitForCount.
// Long time-outs such as 10000 only bound a hang; short sleeps and waits give something that must
// not happen the chance to show. The counter source and XDG_RUNTIME_DIR are shared by the whole
// process, so the tests that replace them put them back.
struct tWaiterArgs {
    cWaitable* mObject;
    std::atomic<int>* mWoken;
};

// Counts only a signalled wait. A waiter that times out leaves the counter alone and still returns
// 0, so the number of released waiters is read from the counter and not from the exit code.
uint32_t WaitAndCount(void* parameter) {
    auto* args = static_cast<tWaiterArgs*>(parameter);
    if (WaitForOne(args->mObject, 10000) == WAIT_SIGNALLED) args->mWoken->fetch_add(1);
    return 0;
}

// Removes a file the test made when the test's scope ends, however it ends.
struct tScopedRemove {
    std::string mPath;
    // The result of unlink is ignored, so a test that stops before its file exists still ends
    // normally.
    ~tScopedRemove() { unlink(mPath.c_str()); }
};

// Waits until the counter reaches the value, or a generous bound passes.
bool WaitForCount(std::atomic<int>& counter, int value) {
    // Sleeps between polls so the threads being waited for get the processor. The counter is read
    // once more after the loop, so a value reached during the last sleep still counts.
    for (int i = 0; i < 10000 && counter.load() < value; ++i) Sleep(1);
    return counter.load() >= value;
}

// No pause is needed before the signal: the event stays signalled, so a thread that reaches its
// wait late is released as well.
TEST(KernelEvent, ManualResetEventReleasesEveryWaiter) {
    cWaitable* event = CreateEvent(true, false);
    std::atomic<int> woken{0};
    tWaiterArgs args{event, &woken};
    cThread* threads[3];
    for (cThread*& thread : threads) thread = CreateThread(WaitAndCount, &args, 0, false, nullptr);
    ASSERT_TRUE(SetEvent(event));
    for (cThread* thread : threads) {
        EXPECT_EQ(WaitForOne(ThreadWaitable(thread), 10000), WAIT_SIGNALLED);
        CloseThread(thread);
    }
    // Each thread adds to the counter before it returns, so once all three have ended the total is
    // final.
    EXPECT_EQ(woken.load(), 3);
    EXPECT_EQ(WaitForOne(event, 0), WAIT_SIGNALLED) << "a manual-reset event stays signalled";
    ResetEvent(event);
    EXPECT_EQ(WaitForOne(event, 0), WAIT_TIMED_OUT);
    CloseHandle(event);
}

// Which of the two waiters the first signal releases is not fixed, so the test watches the shared
// counter instead of a particular thread.
TEST(KernelEvent, AutoResetEventReleasesOneWaiterPerSignal) {
    cWaitable* event = CreateEvent(false, false);
    std::atomic<int> woken{0};
    tWaiterArgs args{event, &woken};
    cThread* first = CreateThread(WaitAndCount, &args, 0, false, nullptr);
    cThread* second = CreateThread(WaitAndCount, &args, 0, false, nullptr);
    SetEvent(event);
    // The first signal must be consumed before the second is sent. An auto-reset event holds one
    // signal at most, so two SetEvent calls in a row could merge into one and leave a waiter
    // blocked.
    ASSERT_TRUE(WaitForCount(woken, 1));
    cWaitable* both[] = {ThreadWaitable(first), ThreadWaitable(second)};
    // Time for a second waiter to be released wrongly; without it the count could be read before
    // such a release showed.
    Sleep(50);
    EXPECT_EQ(woken.load(), 1) << "one signal released one waiter only";
    SetEvent(event);
    EXPECT_EQ(WaitForOne(both[0], 10000), WAIT_SIGNALLED);
    EXPECT_EQ(WaitForOne(both[1], 10000), WAIT_SIGNALLED);
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(WaitForOne(event, 0), WAIT_TIMED_OUT) << "each release consumed the signal";
    CloseThread(first);
    CloseThread(second);
    CloseHandle(event);
}

TEST(KernelWait, WaitAnyTakesLowestSignalledIndexAndConsumesOnlyIt) {
    // At the start index 0 is unsignalled, 1 is signalled once, 2 has a count of 2 and 3 stays
    // signalled. The polls below therefore give 1, 2, 2, 3, 3, each one using up the lowest index
    // that is ready.
    cWaitable* objects[] = {CreateEvent(false, false), CreateEvent(false, true), CreateSemaphore(2, 5),
                            CreateEvent(true, true)};
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 1);
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 2);  // index 1 was consumed
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 2);  // the semaphore had a count of 2
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 3);
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 3);  // manual reset: never consumed
    // Index 3 is still signalled here, so a result of 0 shows that the lowest index wins over one
    // that was ready earlier.
    SetEvent(objects[0]);
    EXPECT_EQ(WaitForAny(objects, 4, 0), WAIT_SIGNALLED + 0);
    for (cWaitable* object : objects) CloseHandle(object);
}

// mCount tells how many entries of mObjects are waited on; a wait on one object leaves the second
// entry null.
struct tWaitAnyArgs {
    cWaitable* mObjects[2];
    uint32_t mCount;
    std::atomic<uint32_t>* mResult;
};

// Stores the raw wait result, so the test can read from it which index ended the wait, or that it
// timed out.
uint32_t WaitAnyAndRecord(void* parameter) {
    auto* args = static_cast<tWaitAnyArgs*>(parameter);
    args->mResult->store(WaitForAny(args->mObjects, args->mCount, 10000));
    return 0;
}

// Blocked waiters are woken by what they wait on: a wait on several objects by the one signalled,
// another thread's wait on something else untouched until its own signal.
TEST(KernelWait, ASignalReachesTheWaitersOfItsObjectWhateverElseIsWaitedOn) {
    // Differs from the results expected below, so a thread that has not finished its wait can be
    // told from one that was signalled at index 0.
    constexpr uint32_t PENDING = 0xFFFFu;
    cWaitable* first = CreateEvent(false, false);
    cWaitable* semaphore = CreateSemaphore(0, 1);
    cWaitable* other = CreateEvent(false, false);
    std::atomic<uint32_t> pairResult{PENDING}, otherResult{PENDING};
    // The semaphore is the second entry, so its release must show up as WAIT_SIGNALLED + 1.
    tWaitAnyArgs pair{{first, semaphore}, 2, &pairResult};
    tWaitAnyArgs alone{{other, nullptr}, 1, &otherResult};
    cThread* pairThread = CreateThread(WaitAnyAndRecord, &pair, 0, false, nullptr);
    cThread* otherThread = CreateThread(WaitAnyAndRecord, &alone, 0, false, nullptr);
    Sleep(20);  // both blocked, or about to be: either way the signal below is not lost
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(WaitForOne(ThreadWaitable(pairThread), 10000), WAIT_SIGNALLED);
    EXPECT_EQ(pairResult.load(), WAIT_SIGNALLED + 1);
    // A time-out of 0 only asks whether the thread has ended. The signal meant for the pair must
    // not have ended this thread's wait.
    EXPECT_EQ(WaitForOne(ThreadWaitable(otherThread), 0), WAIT_TIMED_OUT) << "still waiting on its own event";
    EXPECT_EQ(otherResult.load(), PENDING);
    SetEvent(other);
    EXPECT_EQ(WaitForOne(ThreadWaitable(otherThread), 10000), WAIT_SIGNALLED);
    EXPECT_EQ(otherResult.load(), WAIT_SIGNALLED);
    // The pair's wait ended through the semaphore, so the event beside it in the same wait must
    // still be unsignalled.
    EXPECT_EQ(WaitForOne(first, 0), WAIT_TIMED_OUT);
    CloseThread(pairThread);
    CloseThread(otherThread);
    for (cWaitable* object : {first, semaphore, other}) CloseHandle(object);
}

TEST(KernelWait, WaitTimesOut) {
    cWaitable* event = CreateEvent(true, false);
    const int64_t before = ReadPerformanceCounter();
    EXPECT_EQ(WaitForOne(event, 20), WAIT_TIMED_OUT);
    // Converts 20 ms to counter ticks: at 10000000 ticks a second that is 10000 per millisecond,
    // so 200000. Only the lower bound is checked, since a busy machine may wake the thread late.
    EXPECT_GE(ReadPerformanceCounter() - before, GetPerformanceFrequency() / 1000 * 20);
    // A null object is reported as a failure, not as a time-out, even when the wait would not
    // block.
    EXPECT_EQ(WaitForOne(nullptr, 0), WAIT_FAILED);
    CloseHandle(event);
}

// The test's thread enters three times, once through TryEnter, so three Leave calls are needed
// before another thread can get in.
TEST(KernelCriticalSection, IsRecursiveForItsOwnerAndExclusiveForOthers) {
    cCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    section.Enter();
    // Starts at -1, which the thread never stores, so a thread that did not run fails both checks
    // below.
    std::atomic<int> taken{-1};
    struct tArgs {
        cCriticalSection* mSection;
        std::atomic<int>* mTaken;
    } args{&section, &taken};
    // The lambda captures nothing so that it converts to a plain thread function; what it needs
    // comes through the parameter.
    auto tryFromOtherThread = [](void* parameter) -> uint32_t {
        auto* a = static_cast<tArgs*>(parameter);
        bool got = a->mSection->TryEnter();
        // Leaves only what it took: a Leave without a successful TryEnter would upset the owner's
        // count.
        if (got) a->mSection->Leave();
        a->mTaken->store(got ? 1 : 0);
        return 0;
    };
    cThread* thread = CreateThread(tryFromOtherThread, &args, 0, false, nullptr);
    WaitForOne(ThreadWaitable(thread), 10000);
    CloseThread(thread);
    EXPECT_EQ(taken.load(), 0);
    section.Leave();
    section.Leave();
    section.Leave();
    thread = CreateThread(tryFromOtherThread, &args, 0, false, nullptr);
    WaitForOne(ThreadWaitable(thread), 10000);
    CloseThread(thread);
    EXPECT_EQ(taken.load(), 1) << "three enters need three leaves";
}

TEST(KernelCriticalSection, KeepsContendingThreadsOutOfEachOther) {
    // Enough threads and rounds that waiters spin out and sleep, and every sleeper must be woken.
    constexpr int THREADS = 6;
    // With 6 threads the final count must be 6 * 20000 = 120000; one lost increment makes it
    // smaller.
    constexpr int ROUNDS = 20000;
    cCriticalSection section;
    struct tArgs {
        cCriticalSection* mSection;
        int64_t* mCount;  // plain on purpose: only the section keeps the increments whole
    };
    int64_t count = 0;
    tArgs args{&section, &count};
    auto work = [](void* parameter) -> uint32_t {
        auto* a = static_cast<tArgs*>(parameter);
        for (int i = 0; i < ROUNDS; ++i) {
            a->mSection->Enter();
            // The nested Enter mixes recursion with contention: it must not block the owner, and
            // the first Leave below must not let another thread in yet.
            a->mSection->Enter();
            // Read and write are separate steps. If two threads were inside together, both could
            // read 41 and both write 42, losing one increment.
            int64_t seen = *a->mCount;
            *a->mCount = seen + 1;
            a->mSection->Leave();
            a->mSection->Leave();
        }
        return 0;
    };
    cThread* threads[THREADS];
    for (cThread*& thread : threads) thread = CreateThread(work, &args, 0, false, nullptr);
    for (cThread* thread : threads) {
        // The bound is longer than elsewhere because all the rounds pass through one section. A
        // sleeper that is never woken shows up here as a time-out.
        EXPECT_EQ(WaitForOne(ThreadWaitable(thread), 60000), WAIT_SIGNALLED);
        CloseThread(thread);
    }
    EXPECT_EQ(count, int64_t{THREADS} * ROUNDS);
    // After balanced enters and leaves the section must be free again, with no owner or count left
    // over.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

// A release is all or nothing: 9998 + 3 would pass 10000, so none of the three is added and the
// previous count is not written. 9998 + 2 reaches the maximum exactly and is allowed.
TEST(KernelSemaphore, ReleasePastMaximumFailsAndChangesNothing) {
    cWaitable* semaphore = CreateSemaphore(9998, 10000);
    int32_t previous = -1;
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, -1);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 9998);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    // Releasing zero is refused as well, and so is creating a semaphore whose initial count is
    // above its maximum.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(CreateSemaphore(3, 2), nullptr);
    CloseHandle(semaphore);
}

// Filled in by the completion routine: how often it ran, and on which thread it ran last.
struct tCompletionRecord {
    std::atomic<int> mRuns{0};
    std::atomic<uint32_t> mThreadId{0};
};

// The thread id is stored before the count goes up, so whoever sees the new count also sees the id
// that belongs to it.
void RecordCompletion(void* context) {
    auto* record = static_cast<tCompletionRecord*>(context);
    record->mThreadId.store(GetCurrentThreadId());
    record->mRuns.fetch_add(1);
}

TEST(KernelCompletion, AlertableWaitRunsQueuedRoutineOnItsOwnThread) {
    // Taken on the test's own thread, because the queue is that of the calling thread; asking
    // inside the lambda would give the helper's queue.
    cCompletionQueue* queue = GetCurrentCompletionQueue();
    tCompletionRecord record;
    struct tArgs {
        cCompletionQueue* mQueue;
        tCompletionRecord* mRecord;
    } args{queue, &record};
    cThread* thread = CreateThread(
        [](void* parameter) -> uint32_t {
            auto* a = static_cast<tArgs*>(parameter);
            return QueueCompletion(a->mQueue, RecordCompletion, a->mRecord) ? 0 : 1;
        },
        &args, 0, false, nullptr);
    // This wait is not alertable either, so the routine stays queued although the thread that owns
    // the queue is waiting.
    WaitForOne(ThreadWaitable(thread), 10000);
    CloseThread(thread);
    EXPECT_EQ(record.mRuns.load(), 0) << "never run by the queuing thread";

    cWaitable* event = CreateEvent(true, false);
    EXPECT_EQ(WaitForOne(event, 0, false), WAIT_TIMED_OUT);
    EXPECT_EQ(record.mRuns.load(), 0) << "a wait that is not alertable runs nothing";
    // The event is never signalled, so only the queued routine can end this wait. The result says
    // so, and the routine has already run when the call returns.
    EXPECT_EQ(WaitForOne(event, 1000, true), WAIT_IO_COMPLETION);
    EXPECT_EQ(record.mRuns.load(), 1);
    EXPECT_EQ(record.mThreadId.load(), GetCurrentThreadId());
    EXPECT_EQ(WaitForOne(event, 0, true), WAIT_TIMED_OUT) << "each routine runs once";

    // A thread may also queue to itself. The routine does not run inside this call but in the
    // alertable Sleep that follows, even though that sleep lasts 0.
    QueueCompletion(queue, RecordCompletion, &record);
    EXPECT_EQ(Sleep(0, true), WAIT_IO_COMPLETION);
    EXPECT_EQ(record.mRuns.load(), 2);
    EXPECT_EQ(Sleep(0, true), 0u);
    // Released after the last use; the queue obtained at the start of the test is held until here.
    ReleaseCompletionQueue(queue);
    CloseHandle(event);
}

// The thread has an id and can be waited on before it has run any of its code, and it has no exit
// code until it ends.
TEST(KernelThread, SuspendedThreadStartsOnlyAfterResume) {
    std::atomic<int> ran{0};
    uint32_t id = 0;
    cThread* thread = CreateThread(
        [](void* parameter) -> uint32_t {
            static_cast<std::atomic<int>*>(parameter)->store(1);
            return 7;
        },
        &ran, 0x8000, true, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    // Gives a thread that wrongly started the time to store its 1 before the check.
    EXPECT_EQ(WaitForOne(ThreadWaitable(thread), 30), WAIT_TIMED_OUT);
    EXPECT_EQ(ran.load(), 0);
    uint32_t exitCode = 0;
    // While the thread is unfinished the call returns false, so a caller must look at the result
    // before using exitCode.
    EXPECT_FALSE(GetThreadExitCode(thread, &exitCode));
    ResumeThread(thread);
    EXPECT_EQ(WaitForOne(ThreadWaitable(thread), 10000), WAIT_SIGNALLED);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(GetThreadExitCode(thread, &exitCode));
    EXPECT_EQ(exitCode, 7u);
    CloseThread(thread);
}

TEST(KernelThread, PriorityAffinityAndTimesSucceedForAnOrdinaryUser) {
    cThread* self = OpenCurrentThread();
    EXPECT_EQ(GetThreadId(self), GetCurrentThreadId());
    // The helper thread blocks on this event, so the priority, affinity and name calls below act
    // on a thread that is still alive.
    cWaitable* event = CreateEvent(true, false);
    cThread* thread = CreateThread(
        [](void* parameter) -> uint32_t {
            WaitForOne(static_cast<cWaitable*>(parameter), 10000);
            return 0;
        },
        event, 0, false, nullptr);
    for (int32_t priority : {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_LOW}) {
        EXPECT_TRUE(SetThreadPriority(thread, priority));
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    // Processors 5 and 31 need not exist on the machine that runs the test; the call is expected
    // to succeed whatever the processor count is.
    EXPECT_TRUE(SetThreadAffinityMask(thread, uint64_t{1} << 5));
    EXPECT_TRUE(SetThreadAffinityMask(thread, uint64_t{1} << 31));
    uint64_t processMask = 0, systemMask = 0;
    EXPECT_TRUE(GetProcessAffinityMask(&processMask, &systemMask));
    EXPECT_NE(processMask, 0u);
    EXPECT_GE(GetProcessorCount(), 1);
    // All bits set marks a value that was not written; a user time of 0 would be a valid answer
    // for a thread that has hardly run.
    uint64_t kernelTime = ~0ull, userTime = ~0ull;
    EXPECT_TRUE(GetThreadTimes(self, &kernelTime, &userTime));
    EXPECT_NE(userTime, ~0ull);
    // Linux keeps at most fifteen characters of a thread name, so a longer one must be coped with
    // and not disturb the thread.
    SetThreadName(thread, "a name longer than fifteen characters");
    SetEvent(event);
    WaitForOne(ThreadWaitable(thread), 10000);
    CloseThread(thread);
    CloseThread(self);
    CloseHandle(event);

    EXPECT_TRUE(SetPriorityClass(ePriorityClass::High));
    EXPECT_EQ(GetPriorityClass(), ePriorityClass::High);
    // Leaves the process at normal priority for the tests that run after this one.
    SetPriorityClass(ePriorityClass::Normal);
}

// The counter source is a plain function without a context argument, so its value has to live in a
// global.
int64_t gFakeCounter = 0;
int64_t FakeCounter() { return gFakeCounter; }

TEST(KernelClock, CounterSourceCanBeReplaced) {
    EXPECT_EQ(GetPerformanceFrequency(), 10000000);
    const int64_t first = ReadPerformanceCounter();
    // Two reads in a row may fall on the same tick, so equal values are accepted.
    EXPECT_LE(first, ReadPerformanceCounter());
    gFakeCounter = 12345;
    SetPerformanceCounterSource(FakeCounter);
    EXPECT_EQ(ReadPerformanceCounter(), 12345);
    // Null brings the real counter back. Without this, later tests would read a clock that stands
    // still and their elapsed times would come out as 0.
    SetPerformanceCounterSource(nullptr);
    EXPECT_GE(ReadPerformanceCounter(), first);
    EXPECT_GT(GetCalendarSeconds(), 1600000000);
}

// The sleep never ends before its deadline, whether that lies ahead or has passed. Against a replaced
// counter the real clock is not the one asked about, so the sleep hands back to the poller at once (a
// deadline an hour off would otherwise hold the test).
TEST(KernelClock, SleepUntilPerformanceCounterWakesAtItsDeadline) {
    // Offsets in ticks at 10000000 a second: now, one second ago, 2 ms ahead and 200 ms ahead.
    for (int64_t ahead : {int64_t{0}, int64_t{-10000000}, int64_t{20000}, int64_t{2000000}}) {
        const int64_t deadline = ReadPerformanceCounter() + ahead;
        SleepUntilPerformanceCounter(deadline);
        EXPECT_GE(ReadPerformanceCounter(), deadline) << ahead;
    }
    // Worked out from the real counter before it is replaced, so it can be compared with real time
    // again at the end.
    const int64_t hourAhead = ReadPerformanceCounter() + 3600 * GetPerformanceFrequency();
    gFakeCounter = 0;
    SetPerformanceCounterSource(FakeCounter);
    SleepUntilPerformanceCounter(hourAhead);
    // The real counter is restored before the check. Against the fake one, fixed at 0, the
    // comparison would say nothing about how long the sleep took.
    SetPerformanceCounterSource(nullptr);
    EXPECT_LT(ReadPerformanceCounter(), hourAhead);
}

// Increment and decrement return the new value, while exchange and compare-exchange return the old
// one.
TEST(KernelInterlocked, OperationsReturnWhatTheGameExpects) {
    volatile int32_t value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(value, 9);
    // The second argument is stored when the third matches the current value: 9 equals 9, so 9 is
    // returned and 1 is stored.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
    EXPECT_EQ(value, 1);
}

TEST(KernelInstanceLock, SecondProcessIsRefused) {
    // The process id keeps test runs that share a folder from taking each other's lock.
    const std::string name = "gm-kernel-test-" + std::to_string(getpid());
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // Follows the lock's own choice of folder: XDG_RUNTIME_DIR, or /tmp when that is unset or
    // empty.
    const std::string lockPath = std::string(runtime && *runtime ? runtime : "/tmp") + "/" + name + ".lock";
    {
        // Releasing the lock keeps its file, as the game's does; the test's own name goes with the test.
        const tScopedRemove removeLock{lockPath};
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The second process is forked before the first takes the lock, so it starts without it.
        pid_t child = fork();
        if (child == 0) {
            char byte;
            // Blocks until the parent has the lock, so the child's attempt cannot come first. Exit
            // status 2 marks a failed read, 1 a wrong answer about the lock.
            if (read(ready[0], &byte, 1) != 1) _exit(2);
            // _exit ends the child without running the exit handlers and buffer flushes it copied
            // from the test program.
            _exit(AcquireInstanceLock(name.c_str()) == eInstanceLock::HeldElsewhere ? 0 : 1);
        }
        ASSERT_EQ(AcquireInstanceLock(name.c_str()), eInstanceLock::Acquired);
        ASSERT_EQ(write(ready[1], "x", 1), 1);
        int status = 0;
        // The child must be finished before the lock is released below, or it could take the lock
        // itself.
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process must be told the lock is held";
        ReleaseInstanceLock();
    }
    // Checked after the inner block, when the scoped removal has run.
    EXPECT_NE(access(lockPath.c_str(), F_OK), 0) << "the test leaves its lock file behind: " << lockPath;
}

// Only a lock another process holds means another instance runs; a lock that cannot be made says where
// and why.
TEST(KernelInstanceLock, LockThatCannotBeMadeIsNotAnotherInstance) {
    const std::string folder = testing::TempDir() + "gm-lock-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A folder in the lock's place makes opening it as a file fail, whatever rights the user has.
    ASSERT_EQ(mkdir((folder + "/Gravemarch2.lock").c_str(), 0700), 0);
    const char* saved = getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the string that getenv returned; afterwards the pointer
    // only tells whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    const struct {
        std::string mRuntimeFolder;
        const char* mName;
        // A piece of text the reason must contain, here part of the path or name that was refused.
        const char* mReason;
    } cases[] = {
        {folder + "/missing", "Gravemarch2", "missing/Gravemarch2.lock"},  // the folder does not exist
        {folder, "Gravemarch2", "Gravemarch2.lock"},                       // the lock path is a folder
        {folder, "../escape", "escape"},                                   // a name that would leave the folder
    };
    for (const auto& c : cases) {
        setenv("XDG_RUNTIME_DIR", c.mRuntimeFolder.c_str(), 1);
        // The starting text contains none of the expected pieces, so a call that writes no reason
        // fails the search.
        char reason[512] = "unchanged";
        EXPECT_EQ(AcquireInstanceLock(c.mName, reason, sizeof(reason)), eInstanceLock::Unavailable) << c.mName;
        EXPECT_NE(std::string(reason).find(c.mReason), std::string::npos) << reason;
        ReleaseInstanceLock();
    }
    // A reason that does not fit is cut, and still terminated.
    setenv("XDG_RUNTIME_DIR", (folder + "/missing").c_str(), 1);
    char tiny[8];
    // Filled with non-zero bytes so that a terminator found below was written by the call.
    std::memset(tiny, 'x', sizeof(tiny));
    EXPECT_EQ(AcquireInstanceLock("Gravemarch2", tiny, sizeof(tiny)), eInstanceLock::Unavailable);
    EXPECT_LT(std::strlen(tiny), sizeof(tiny));
    // A variable that was unset is removed again, not set to an empty string.
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    // The lock path is a folder here, so rmdir removes it, and it goes first because rmdir refuses
    // a folder that is not empty.
    rmdir((folder + "/Gravemarch2.lock").c_str());
    rmdir(folder.c_str());
}

}  // namespace
