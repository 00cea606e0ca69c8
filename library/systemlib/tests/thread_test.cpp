// The index pool, the thread table's limits and fallbacks, and the lock types.
#include "library/systemlib/common/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

TEST(IndexManager, HighWaterOfAFullLargestPoolIsCapacityPlusOne) {
    // The largest pool an index can address, run full and asked once more: the mark does not wrap.
    constexpr int16_t CAPACITY = 32767;
    cIndexManager indices(CAPACITY);
    ASSERT_EQ(indices.GetCapacity(), CAPACITY);
    // A fresh pool hands out its indices in rising order from 0, so the last one here is 32766.
    for (int32_t i = 0; i < CAPACITY; ++i) ASSERT_EQ(indices.Allocate(), i);
    EXPECT_EQ(indices.GetHighWaterMark(), 32767);
    EXPECT_EQ(indices.Allocate(), -1);
    // 32768 is one more than an int16_t can hold, so the mark needs a larger range than the
    // indices themselves.
    EXPECT_EQ(indices.GetHighWaterMark(), 32768);
    EXPECT_EQ(indices.Allocate(), -1);
    EXPECT_EQ(indices.GetHighWaterMark(), 32768) << "repeated failures ask for no more than one past full";
    EXPECT_EQ(indices.GetCount(), CAPACITY);
}

TEST(IndexManager, FreedIndexComesBackNextAndHighWaterRisesOnFailure) {
    cIndexManager indices(5);
    for (int16_t expected = 0; expected < 5; ++expected) EXPECT_EQ(indices.Allocate(), expected);
    EXPECT_EQ(indices.GetHighWaterMark(), 5);
    EXPECT_EQ(indices.Allocate(), -1);
    EXPECT_EQ(indices.GetHighWaterMark(), 6) << "the mark counts the failed request too";
    indices.Free(3);
    EXPECT_FALSE(indices.IsInUse(3));
    EXPECT_TRUE(indices.IsInUse(4));
    EXPECT_EQ(indices.Allocate(), 3);
    indices.Free(0);
    // Freed indices return last in, first out: 0 and then 2 are freed, so 2 comes back before 0.
    indices.Free(2);
    EXPECT_EQ(indices.GetCount(), 3);
    EXPECT_EQ(indices.Allocate(), 2);
    EXPECT_EQ(indices.Allocate(), 0);
    // GetInUse turns a position below the count into an index. After frees out of order the two
    // need not agree, so the check goes through IsInUse instead of comparing them.
    for (int16_t position = 0; position < indices.GetCount(); ++position)
        EXPECT_TRUE(indices.IsInUse(indices.GetInUse(position)));
    // 9 lies outside a pool of 5. The call is reported through the assert and the count stays as
    // it was.
    indices.Free(9);
    EXPECT_TRUE(cAssertRecorder::Saw("Index is not in use."));
    EXPECT_EQ(indices.GetCount(), 5) << "a bad free changes nothing";
    indices.Reset();
    EXPECT_EQ(indices.GetCount(), 0);
    EXPECT_EQ(indices.Allocate(), 0);
}

// Fixture: a fresh thread table for each test.
class ThreadTable : public ::testing::Test {
protected:
    // The calling thread takes index 0. Each setup needs its teardown, because InitThreads asserts
    // when the table already exists.
    void SetUp() override { InitThreads(); }
    void TearDown() override { ShutdownThreads(); }
};

// Shared between a test and its threads, hence the atomics. The event resets only by hand, so one
// Set frees all waiting threads and lets later ones pass straight through. mOwnIndex starts at -2
// because -1 is what GetCurrentThreadIndex returns without a table.
struct tGate {
    cEvent mRelease;
    std::atomic<int> mStarted{0};
    std::atomic<int> mOwnIndex{-2};
};

// Reports its index and its start before waiting, so both are stored even while the gate is shut.
// The gate must outlive the thread, which is why the tests join before a local gate goes out of
// scope.
uint32_t WaitAtGate(void* parameter) {
    auto* gate = static_cast<tGate*>(parameter);
    gate->mOwnIndex.store(GetCurrentThreadIndex());
    gate->mStarted.fetch_add(1);
    gate->mRelease.Wait();
    return 0;
}

// This thread was not made by CreateThreadWrapper, so it has no requested stack size or processor:
// 0 and -1 stand for that.
TEST_F(ThreadTable, MainThreadIsIndexZero) {
    EXPECT_EQ(GetCurrentThreadIndex(), 0);
    EXPECT_STREQ(GetThreadName(0), "main_thread");
    EXPECT_EQ(GetThreadStackSize(0), 0u);
    EXPECT_EQ(GetThreadRequestedProcessor(0), -1);
    EXPECT_EQ(GetProcessPriorityClass(), 2);
}

TEST_F(ThreadTable, RefusesThirtyThirdThreadAndStartsNothing) {
    tGate gate;
    // 31 workers and the main thread fill the 32 entries. The shut gate keeps the workers running,
    // so no index can come free before the extra request.
    int32_t indices[31];
    for (int32_t& index : indices) {
        index = CreateThreadWrapper(WaitAtGate, 0, &gate, "worker", 0x8000);
        ASSERT_GE(index, 1);
    }
    // Shows that the refused function never ran, which the -1 alone would not prove.
    std::atomic<int> extraRan{0};
    auto markRan = [](void* parameter) -> uint32_t {
        static_cast<std::atomic<int>*>(parameter)->store(1);
        return 0;
    };
    EXPECT_EQ(CreateThreadWrapper(markRan, 0, &extraRan, "extra", 0), -1);
    EXPECT_EQ(GetTotalThreadStackSize(), 31u * 0x8000u);
    // Must come before the joins, which would otherwise wait forever on threads held at the gate.
    gate.mRelease.Set();
    for (int32_t index : indices) EXPECT_EQ(JoinThread(index), 0);
    EXPECT_EQ(gate.mStarted.load(), 31);
    EXPECT_EQ(extraRan.load(), 0);
    EXPECT_EQ(GetTotalThreadStackSize(), 0u);
}

TEST_F(ThreadTable, RecordIsCompleteBeforeTheThreadRuns) {
    tGate gate;
    // Opened in advance so that each thread runs at once and looks up its index as early as
    // possible, while its creator may still be inside CreateThreadWrapper.
    gate.mRelease.Set();
    for (int round = 0; round < 20; ++round) {
        int32_t index = CreateThreadWrapper(WaitAtGate, 0, &gate, "starter", 0);
        ASSERT_GE(index, 0);
        // The join also makes sure the index has been stored before it is compared.
        EXPECT_EQ(JoinThread(index), 0);
        EXPECT_EQ(gate.mOwnIndex.load(), index) << "the new thread must find its own record";
    }
}

TEST_F(ThreadTable, NamesAreCutToThirtyOneCharacters) {
    tGate gate;
    gate.mRelease.Set();
    const std::string exact(31, 'a');
    const std::string tooLong(32, 'b');
    int32_t first = CreateThreadWrapper(WaitAtGate, 0, &gate, exact.c_str(), 0);
    // Checked before the second thread is created, so the assert seen later can only belong to the
    // 32-character name. That thread is still created, with its name cut.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(GetThreadName(first), exact);
    int32_t second = CreateThreadWrapper(WaitAtGate, 0, &gate, tooLong.c_str(), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("strlen(name) < MAX_THREAD_NAME_LENGTH"));
    EXPECT_EQ(GetThreadName(second), std::string(31, 'b'));
    JoinThread(first);
    JoinThread(second);
}

TEST_F(ThreadTable, InvalidIndexGivesFallbacksAndAsserts) {
    // One index below the range, one free entry inside it, the first past the end and one far
    // beyond.
    for (int32_t index : {-1, 5, 32, 1000}) {
        cAssertRecorder::Clear();
        EXPECT_EQ(GetThreadRequestedProcessor(index), -1);
        EXPECT_EQ(GetThreadAppliedProcessor(index), -1);
        EXPECT_STREQ(GetThreadName(index), "invalid_thread");
        // The fallback 15 is also the value named "time_critical", so the number alone does not
        // reveal a bad index.
        EXPECT_EQ(GetThreadPriority(index), 15);
        EXPECT_EQ(GetThreadStackSize(index), 0u);
        SetThreadPriorityWrapper(index, 1);
        SetThreadAffinity(index, 2);
        float kernelMs = -1, userMs = -1;
        GetThreadRunTimes(index, &kernelMs, &userMs);
        EXPECT_EQ(kernelMs, -1.0f);
        const auto recorded = cAssertRecorder::Take();
        // Five getters, two setters and GetThreadRunTimes assert once each: 5 + 2 + 1 = 8. The
        // records are taken before the join and the close, so those two are not part of the count.
        EXPECT_EQ(recorded.size(), 8u);
        for (const std::string& text : recorded) EXPECT_EQ(text, "0 && \"Invalid thread handle.\"");
        EXPECT_EQ(JoinThread(index), -1);
        EXPECT_EQ(CloseThread(index), -1);
    }
}

TEST_F(ThreadTable, PriorityNamesAndAffinityRecording) {
    tGate gate;
    // The gate stays shut so that the thread is still alive while its priority and affinity are
    // changed.
    int32_t index = CreateThreadWrapper(WaitAtGate, 0, &gate, "prio", 0);
    const struct {
        int32_t mPriority;
        const char* mName;
    } names[] = {{-2, "low"},    {-1, "below_normal"},  {0, "normal"},    {1, "above_normal"},
                 {2, "highest"}, {15, "time_critical"}, {-15, "unknown"}, {3, "unknown"}};
    for (const auto& n : names) {
        SetThreadPriorityWrapper(index, n.mPriority);
        EXPECT_STREQ(GetThreadPriorityName(index), n.mName) << n.mPriority;
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "priorities never fail for an ordinary user";

    SetThreadAffinity(index, 4);
    EXPECT_EQ(GetThreadRequestedProcessor(index), 4);
    EXPECT_EQ(GetThreadAppliedProcessor(index), -1) << "only recorded until affinity is enabled";
    EnableThreadAffinity(true);
    // With affinity enabled, 37 is recorded as applied and no assert is expected, whether or not
    // the machine has that many processors.
    SetThreadAffinity(index, 37);
    EXPECT_EQ(GetThreadAppliedProcessor(index), 37);
    SetThreadAffinity(index, -1);
    EXPECT_EQ(GetThreadAppliedProcessor(index), -1);
    EXPECT_EQ(GetThreadRequestedProcessor(index), -1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // The switch takes no thread index, so it is not tied to this thread and is turned off again
    // by hand.
    EnableThreadAffinity(false);

    float kernelMs = -1, userMs = -1;
    GetThreadRunTimes(0, &kernelMs, &userMs);
    EXPECT_GE(kernelMs, 0.0f);
    EXPECT_GE(userMs, 0.0f);
    gate.mRelease.Set();
    EXPECT_EQ(JoinThread(index), 0);
    EXPECT_EQ(JoinThread(index), -1) << "a joined index is free";
}

TEST_F(ThreadTable, CloseFreesTheIndexAndProcessClassIsRecorded) {
    // The closed thread is never joined and may still be leaving after the test ends, so its gate
    // outlives the test.
    static tGate gate;
    gate.mRelease.Set();
    int32_t index = CreateThreadWrapper(WaitAtGate, 0, &gate, "closer", 0);
    // Closing gives the index back without waiting for the thread to end, which is why the next
    // thread can get the same one.
    EXPECT_NE(CloseThread(index), -1);
    EXPECT_EQ(CreateThreadWrapper(WaitAtGate, 0, &gate, "again", 0), index) << "the freed index comes back";
    JoinThread(index);
    SetProcessPriorityClass(-1);
    EXPECT_EQ(GetProcessPriorityClass(), 2) << "a negative class is ignored";
    SetProcessPriorityClass(4);
    EXPECT_EQ(GetProcessPriorityClass(), 4);
    // A class that is refused leaves the last accepted one, 4, in place.
    SetProcessPriorityClass(6);
    EXPECT_TRUE(cAssertRecorder::Saw("Could not set process priority"));
    EXPECT_EQ(GetProcessPriorityClass(), 4);
    // Puts back the class that MainThreadIsIndexZero expects to find.
    SetProcessPriorityClass(2);
    EXPECT_GE(GetProcessorCount(), 1);
}

TEST(Locks, MutexIsReentrantAndTryLockFailsForOtherThreads) {
    InitThreads();
    cMutex mutex("Test Mutex");
    EXPECT_STREQ(mutex.GetName(), "Test Mutex");
    mutex.Lock();
    // A second lock by the owner succeeds and counts, so two Unlock calls are needed at the end.
    EXPECT_TRUE(mutex.TryLock());
    // -1 means the thread never stored a result, which keeps that apart from a failed TryLock,
    // stored as 0.
    std::atomic<int> otherGot{-1};
    struct tArgs {
        cMutex* mMutex;
        std::atomic<int>* mGot;
    } args{&mutex, &otherGot};
    int32_t index = CreateThreadWrapper(
        [](void* parameter) -> uint32_t {
            auto* a = static_cast<tArgs*>(parameter);
            // Lock would hang here: the main thread holds the mutex while it waits in JoinThread.
            bool got = a->mMutex->TryLock();
            if (got) a->mMutex->Unlock();
            a->mGot->store(got);
            return 0;
        },
        0, &args, "trylock", 0);
    JoinThread(index);
    EXPECT_EQ(otherGot.load(), 0);
    mutex.Unlock();
    mutex.Unlock();
    ShutdownThreads();
}

// Threads adding to a plain counter under the spin lock lose no addition, however often they meet.
TEST(Locks, SpinLockKeepsOutEveryOtherThread) {
    constexpr int THREADS = 4;
    constexpr int ADDITIONS = 100000;
    cSpinLock lock;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < ADDITIONS; ++n) {
                // The hold lasts for one addition, so the lock is taken and released 400000 times
                // in all. Without it two threads could read the same count and one addition would
                // be lost. These are std::thread objects, so no thread table is needed.
                cSpinLockHold hold(lock);
                counter = counter + 1;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, int64_t{THREADS} * ADDITIONS);
}

TEST(Locks, SemaphoreMaximumAndManualResetEvent) {
    cSemaphore semaphore(0);
    EXPECT_FALSE(semaphore.TryWait());
    // Fills the semaphore from 0 to its maximum in one call. One more is refused; after TryWait
    // takes it to 9999, exactly one release fits again.
    EXPECT_TRUE(semaphore.Release(10000));
    EXPECT_FALSE(semaphore.Release(1)) << "past the maximum of 10000";
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.Release(1));
    EXPECT_FALSE(semaphore.Release(1));

    cEvent event;
    EXPECT_FALSE(event.IsSet());
    event.Set();
    event.Wait();
    EXPECT_TRUE(event.IsSet()) << "manual reset: waiting does not clear it";
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(Locks, InitThreadsTwiceAsserts) {
    InitThreads();
    InitThreads();
    EXPECT_TRUE(cAssertRecorder::Saw("(mIndexManager == NULL)"));
    // One shutdown is enough after the doubled InitThreads: the table is gone and the current
    // thread has no index.
    ShutdownThreads();
    EXPECT_EQ(GetCurrentThreadIndex(), -1);
    // The null gate is never read, because without a table the thread is refused before WaitAtGate
    // could run.
    EXPECT_EQ(CreateThreadWrapper(WaitAtGate, 0, nullptr, "none", 0), -1);
}

}  // namespace
