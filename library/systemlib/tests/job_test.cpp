// The job manager in the start-up configuration: batches, handles, the threads that run each queue,
// shutdown with work still queued, and the fallbacks that keep a caller from waiting for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// One record per call of RecordBatch. A batch covers the items mFirst to mFirst + mCount - 1, and
// mThreadIndex tells which thread ran it, so a test can check both the cutting and the placement.
struct tBatch {
    int32_t mCount, mFirst;
    uintptr_t mUserValue;
    int32_t mThreadIndex;
    // Batches of one submission do not overlap, so the first item alone gives them a strict order.
    bool operator<(const tBatch& other) const { return mFirst < other.mFirst; }
};

// Guards gBatches, which both workers and the test's own thread append to.
std::mutex gBatchLock;
std::vector<tBatch> gBatches;

// Copies the fields out instead of keeping the pointer, and asks for the thread index here because
// this code runs on the thread under test.
void RecordBatch(const tJobTaskData* data) {
    std::lock_guard<std::mutex> lock(gBatchLock);
    gBatches.push_back({data->mItemCount, data->mFirstItem, data->mUserValue, GetCurrentThreadIndex()});
}

// Swapping under the lock empties the global list and hands its contents to the caller in one
// step. The sort is needed because two workers may finish in either order: {5, 5} can be recorded
// before {0, 5}. Call it after Wait or Shutdown, or a batch that is still running is missed.
std::vector<tBatch> TakeBatches() {
    std::lock_guard<std::mutex> lock(gBatchLock);
    std::vector<tBatch> taken;
    taken.swap(gBatches);
    std::sort(taken.begin(), taken.end());
    return taken;
}

// Each item of a submission counts itself in the array its user value points to.
void CountItems(const tJobTaskData* data) {
    // The user value carries the address of the caller's counters, so that array must outlive the
    // submission. The counters are atomic so that an item run twice on two threads still shows up
    // as 2.
    auto* counts = reinterpret_cast<std::atomic<int32_t>*>(data->mUserValue);
    // mFirstItem makes the index absolute within the submission: the batch (4, 4) touches counters
    // 4 to 7.
    for (int32_t i = 0; i < data->mItemCount; ++i) counts[data->mFirstItem + i].fetch_add(1);
}

// A task that holds its worker thread until the test opens the gate.
cEvent* gGate = nullptr;
// Reads gGate at run time, so the fixture sets the pointer before anything is submitted and clears
// it only after the manager is destroyed.
void HoldThread(const tJobTaskData*) { gGate->Wait(); }

// A task that holds its worker until Shutdown has signalled the threads to end.
void HoldUntilShutdown(const tJobTaskData*) {
    // Task functions have no access to the fixture, so the manager is fetched through the global
    // accessor.
    auto* manager = static_cast<cHWJobManager*>(GetJobManager());
    while (!manager->IsShuttingDown()) std::this_thread::yield();
}

// Indices into mQueues, in the order of the AddQueue calls in SetUp. Thread 0 serves queues 0, 1
// and 2, thread 1 serves 0 and 3. A task that holds thread 0 through QUEUE_THREAD0_A therefore
// also stops QUEUE_THREAD0_B.
constexpr int32_t QUEUE_BOTH = 0, QUEUE_THREAD0_A = 1, QUEUE_THREAD0_B = 2, QUEUE_THREAD1 = 3;

// The engine's configuration: two threads, four queues of 16 submission records.
class JobManager : public ::testing::Test {
protected:
    // The order matters: queues are given the ids that AddThread returned, and the threads start
    // only once every queue they serve exists. The 2 and the 20 passed to CreateJobManager are the
    // numbers of job and task records that later tests exhaust on purpose.
    void SetUp() override {
        InitThreads();
        CreateJobManager(2, 20, 5);
        mManager = static_cast<cHWJobManager*>(GetJobManager());
        // A fatal failure leaves SetUp here and makes gtest skip the test body, so the null
        // pointer is not used below.
        ASSERT_NE(mManager, nullptr);
        char name[] = "JobThreadx";
        for (int32_t t = 0; t < 2; ++t) {
            // Index 9 is the 'x' of "JobThreadx". The same buffer is rewritten for the second
            // thread, so the name test would read "JobThread1" twice if only the pointer were
            // kept.
            name[9] = static_cast<char>('0' + t);
            mThreads[t] = mManager->AddThread(t, name);
        }
        const int32_t both[] = {mThreads[0], mThreads[1]};
        mQueues[0] = mManager->AddQueue(2, both, 16);
        mQueues[1] = mManager->AddQueue(1, &mThreads[0], 16);
        mQueues[2] = mManager->AddQueue(1, &mThreads[0], 16);
        mQueues[3] = mManager->AddQueue(1, &mThreads[1], 16);
        mManager->StartThreads();
        gGate = &mGate;
        // The result is dropped: this only clears batches left by an earlier test.
        TakeBatches();
    }
    // The gate must open before the manager is destroyed, since a worker blocked in HoldThread
    // could not end. gGate stays valid until the workers that read it are gone.
    void TearDown() override {
        mGate.Set();  // never leave a worker held
        DestroyJobManager();
        gGate = nullptr;
        ShutdownThreads();
    }

    // Takes a job record and binds it to one of the QUEUE_ constants. Only two records exist, so a
    // test that needs more must call FreeJob in between. EXPECT_GE records a failure but goes on,
    // hence the second check before GetJob; the caller then receives -1.
    int32_t NewJob(const char* name, int32_t pieces, tJobFunction function, int32_t queue) {
        int32_t job = mManager->AllocateJob();
        EXPECT_GE(job, 0);
        if (job >= 0) mManager->GetJob(job)->Init(name, pieces, function, mQueues[queue]);
        return job;
    }

    // Borrowed from GetJobManager; DestroyJobManager ends its life, not the fixture.
    cHWJobManager* mManager = nullptr;
    int32_t mThreads[2] = {-1, -1};
    int32_t mQueues[4] = {-1, -1, -1, -1};
    // A member, so it is destroyed after TearDown has run and no worker can still be waiting on
    // it.
    cEvent mGate;
};

TEST_F(JobManager, StartUpConfigurationNamesThreadsAndQueues) {
    EXPECT_EQ(mThreads[0], 0);
    EXPECT_EQ(mThreads[1], 1);
    for (int32_t t = 0; t < 2; ++t) {
        // The manager numbers its threads from 0, while the thread functions use an index of their
        // own; GetThreadIndex translates between the two.
        int32_t index = mManager->GetThreadIndex(t);
        ASSERT_GE(index, 0);
        EXPECT_STREQ(::GetThreadName(index), t == 0 ? "JobThread0" : "JobThread1");
        EXPECT_EQ(GetThreadStackSize(index), 0x8000u);
        EXPECT_EQ(::GetThreadPriority(index), 0);
        EXPECT_EQ(GetThreadRequestedProcessor(index), t);
    }
    const char* names[] = {"ThreadPoolEvent0", "ThreadPoolEvent1", "ThreadPoolEvent2", "ThreadPoolEvent3"};
    const int32_t threadCounts[] = {2, 1, 1, 1};
    for (int32_t q = 0; q < 4; ++q) {
        EXPECT_EQ(mQueues[q], q);
        EXPECT_STREQ(mManager->GetQueueName(q), names[q]);
        EXPECT_EQ(mManager->GetQueueThreadCount(q), threadCounts[q]);
        EXPECT_EQ(mManager->GetQueueSubmissionCapacity(q), 16);
    }
    EXPECT_STREQ(mManager->GetShutdownEventName(), "HWJobManagerShutdownEvent");
    // The arguments differ from those in SetUp, and the pointer comparison shows that the first
    // manager is still in place.
    CreateJobManager(9, 9, 9);
    EXPECT_EQ(GetJobManager(), mManager) << "a second creation does nothing";
}

TEST_F(JobManager, JobRecordsRunOutAtTwo) {
    EXPECT_EQ(mManager->AllocateJob(), 0);
    EXPECT_EQ(mManager->AllocateJob(), 1);
    EXPECT_EQ(mManager->AllocateJob(), -1);
    mManager->FreeJob(0);
    // A freed record is handed out again, so job numbers stay in the range 0 to 1.
    EXPECT_EQ(mManager->AllocateJob(), 0);
    // Index 2 is one past the last record: the answer is null together with an assertion.
    EXPECT_EQ(mManager->GetJob(2), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid job."));

    cJob job;
    EXPECT_TRUE(job.Init("a job name that is far longer than thirty-one", 3, RecordBatch, 1));
    EXPECT_EQ(std::string(job.mName), "a job name that is far longer t") << "cut to 31 characters";
}

// The batch size is the number of items divided by the pieces, rounded up, and 0 pieces means one
// per thread of the queue. Seven items in 6 pieces give ceil(7 / 6) = 2, so four batches are
// enough: 2, 2, 2 and 1.
TEST_F(JobManager, SubmitCutsItemsIntoContiguousBatchesOnTheQueuesThreads) {
    struct tCase {
        const char* what;
        int32_t queue, pieces, items;
        std::vector<std::pair<int32_t, int32_t>> batches;  // (first, count)
    } cases[] = {
        {"0 pieces on the two-thread queue", QUEUE_BOTH, 0, 10, {{0, 5}, {5, 5}}},
        {"3 pieces", QUEUE_BOTH, 3, 10, {{0, 4}, {4, 4}, {8, 2}}},
        {"0 pieces on a one-thread queue", QUEUE_THREAD0_A, 0, 10, {{0, 10}}},
        {"more pieces than items", QUEUE_THREAD0_B, 4, 3, {{0, 1}, {1, 1}, {2, 1}}},
        {"batch of 2 ends after four pieces", QUEUE_THREAD1, 6, 7, {{0, 2}, {2, 2}, {4, 2}, {6, 1}}},
    };
    const int32_t thread0 = mManager->GetThreadIndex(0), thread1 = mManager->GetThreadIndex(1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t job = NewJob("batches", c.pieces, RecordBatch, c.queue);
        int32_t handle = mManager->Submit(job, c.items, 0xABCD);
        // A handle is the job number times 65536 plus the submission record. For job 0 and record
        // 0 it is 0, so zero is a valid handle and must not be tested for as "none".
        EXPECT_EQ(handle, job * 65536 + 0) << "the first free submission record";
        EXPECT_TRUE(mManager->Wait(handle));
        EXPECT_TRUE(mManager->IsDone(handle));
        mManager->Release(handle);
        // Without this the five cases would use up the two job records at the third round.
        mManager->FreeJob(job);
        std::vector<tBatch> batches = TakeBatches();
        // Fatal on purpose, because the loop below indexes the expected list with the same
        // counter.
        ASSERT_EQ(batches.size(), c.batches.size());
        for (size_t i = 0; i < batches.size(); ++i) {
            EXPECT_EQ(batches[i].mFirst, c.batches[i].first);
            EXPECT_EQ(batches[i].mCount, c.batches[i].second);
            EXPECT_EQ(batches[i].mUserValue, 0xABCDu);
            const int32_t ran = batches[i].mThreadIndex;
            // Either worker may take a batch from the shared queue, even both batches, so the test
            // cannot demand one thread each.
            if (c.queue == QUEUE_BOTH) {
                EXPECT_TRUE(ran == thread0 || ran == thread1);
            } else {
                EXPECT_EQ(ran, c.queue == QUEUE_THREAD1 ? thread1 : thread0) << "the queue's own thread";
            }
        }
        EXPECT_EQ(mManager->GetTasksInUse(), 0) << "Release returns every task";
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(JobManager, HandlesNameTheSubmissionUntilReleased) {
    int32_t job = NewJob("zero", 0, RecordBatch, QUEUE_BOTH);
    // No items means no tasks, but the submission still occupies a record until it is released,
    // which is why the next handle is one higher.
    int32_t first = mManager->Submit(job, 0, 0);
    EXPECT_TRUE(mManager->IsDone(first)) << "no items: done at once";
    EXPECT_EQ(mManager->GetTasksInUse(), 0);
    int32_t second = mManager->Submit(job, 0, 0);
    EXPECT_EQ(second, first + 1) << "the next submission record";
    mManager->Release(first);
    EXPECT_EQ(mManager->Submit(job, 0, 0), first) << "a released record is taken again";
    EXPECT_TRUE(TakeBatches().empty());

    // A held task keeps its submission pending until it has run.
    int32_t held = NewJob("held", 1, HoldThread, QUEUE_THREAD1);
    int32_t handle = mManager->Submit(held, 1, 0);
    // The record number is 0 again although two submissions of the first job are unreleased:
    // records are counted per queue, and this is the first one on queue 3.
    EXPECT_EQ(handle, held * 65536);
    EXPECT_FALSE(mManager->IsDone(handle));
    mGate.Set();
    EXPECT_TRUE(mManager->Wait(handle));
    EXPECT_TRUE(mManager->IsDone(handle));
    mManager->Release(handle);
    EXPECT_EQ(mManager->GetTasksInUse(), 0);
    // Checked before the invalid handles below, because those do raise an assertion.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // An invalid handle counts as done, so a caller that polls IsDone is not stuck, while Wait
    // reports it with false.
    EXPECT_TRUE(mManager->IsDone(-1));
    EXPECT_FALSE(mManager->Wait(-1));
    mManager->Release(-1);
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid job handle."));
}

TEST_F(JobManager, ShutdownRunsQueuedTasksOnTheCallingThread) {
    // Thread 0 is held until Shutdown signals it; shutdown then wins its next wait, so the work on
    // queue 2 (served by thread 0 alone) is still queued when the threads have been joined.
    int32_t holder = NewJob("hold", 1, HoldUntilShutdown, QUEUE_THREAD0_A);
    // Nine items in 3 pieces make three batches of 3, all behind the holder on thread 0.
    int32_t work = NewJob("work", 3, RecordBatch, QUEUE_THREAD0_B);
    mManager->Submit(holder, 1, 0);
    int32_t handle = mManager->Submit(work, 9, 7);
    EXPECT_FALSE(mManager->IsDone(handle));
    mManager->Shutdown();
    // No Wait is needed: Shutdown has run the queued tasks itself before it returns.
    std::vector<tBatch> batches = TakeBatches();
    ASSERT_EQ(batches.size(), 3u);
    for (const tBatch& batch : batches) {
        EXPECT_EQ(batch.mCount, 3);
        EXPECT_EQ(batch.mThreadIndex, GetCurrentThreadIndex()) << "run by Shutdown's caller";
    }
    EXPECT_EQ(mManager->GetThreadCount(), 0);
    EXPECT_EQ(mManager->GetQueueCount(), 0);
    mManager->Shutdown();  // a second shutdown does nothing

    // With the queues gone, work runs on the caller and its handle is done at once.
    int32_t late = mManager->Submit(work, 4, 0);
    // The job record outlived the queues, so the job can still be submitted.
    EXPECT_TRUE(mManager->IsDone(late));
    EXPECT_TRUE(mManager->Wait(late));
    mManager->Release(late);
    EXPECT_EQ(TakeBatches().size(), 2u) << "4 items in batches of ceil(4 / 3) = 2";
}

TEST_F(JobManager, FullRingRunsTheOverflowOnTheCaller) {
    // Thread 0 is held, so queue 2 fills: 6 + 6 + 3 tasks fit the ring of 15.
    int32_t holder = NewJob("hold", 1, HoldThread, QUEUE_THREAD0_A);
    int32_t work = NewJob("work", 6, CountItems, QUEUE_THREAD0_B);
    int32_t held = mManager->Submit(holder, 1, 0);
    // One row per submission and one counter per item, so a lost item shows as 0 and a repeated
    // one as 2. The rows are on the stack; the waits below must finish before the test returns.
    std::atomic<int32_t> counts[4][12] = {};
    int32_t handles[4];
    for (int32_t s = 0; s < 3; ++s) handles[s] = mManager->Submit(work, 12, reinterpret_cast<uintptr_t>(counts[s]));
    EXPECT_TRUE(cAssertRecorder::Saw("!Full()")) << "the ring reports the overflow";
    // One task for the holder and 6 for each of three submissions: 1 + 18 = 19. The three batches
    // that ran on the caller keep their records until Release, which leaves 1 of the 20.
    EXPECT_EQ(mManager->GetTasksInUse(), 19);
    // The last three batches of the third submission ran here: items 6 to 11.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(counts[2][i].load(), i < 6 ? 0 : 1) << "item " << i;
    EXPECT_FALSE(mManager->IsDone(handles[2]));

    // One task record is left: its batch and the five without a record all run here, so it is done at once.
    handles[3] = mManager->Submit(work, 12, reinterpret_cast<uintptr_t>(counts[3]));
    EXPECT_TRUE(mManager->IsDone(handles[3]));
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(counts[3][i].load(), 1);
    // Shows that thread 0 was still held, so the fourth submission cannot have been run by the
    // worker.
    EXPECT_FALSE(mManager->IsDone(handles[0]));

    mGate.Set();
    for (int32_t handle : handles) {
        EXPECT_TRUE(mManager->Wait(handle));
        mManager->Release(handle);
    }
    mManager->Wait(held);
    mManager->Release(held);
    for (auto& submission : counts)
        for (auto& count : submission) EXPECT_EQ(count.load(), 1) << "every item ran exactly once";
    EXPECT_EQ(mManager->GetTasksInUse(), 0);
}

TEST_F(JobManager, NoFreeSubmissionRecordRunsTheWorkOnTheCaller) {
    int32_t empty = NewJob("empty", 0, RecordBatch, QUEUE_THREAD0_A);
    int32_t handles[16];
    // Empty submissions take up all 16 records of the queue without using a task or giving the
    // worker anything to do.
    for (int32_t& handle : handles) handle = mManager->Submit(empty, 0, 0);
    EXPECT_EQ(handles[15] % 65536, 15);
    int32_t extra = mManager->Submit(empty, 10, 0);
    // The low part carries a marker instead of a record number, so the handle can still be polled,
    // waited for and released.
    EXPECT_EQ(extra % 65536, cJobManager::SUBMISSION_RAN_HERE);
    EXPECT_TRUE(mManager->IsDone(extra));
    EXPECT_TRUE(mManager->Wait(extra));
    mManager->Release(extra);
    std::vector<tBatch> batches = TakeBatches();
    ASSERT_EQ(batches.size(), 1u);
    // Zero pieces on a one-thread queue keep all 10 items in one batch, also when the caller runs
    // it.
    EXPECT_EQ(batches[0].mCount, 10);
    EXPECT_EQ(batches[0].mThreadIndex, GetCurrentThreadIndex());
    for (int32_t handle : handles) mManager->Release(handle);
    EXPECT_EQ(mManager->Submit(empty, 0, 0) % 65536, 0) << "records are free again";
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(JobManagerWithoutThreads, WorkRunsOnTheCallerUntilThreadsStart) {
    InitThreads();
    {
        // A local manager rather than the global one. The inner block ends its life before
        // ShutdownThreads is called.
        cHWJobManager manager(2, 20, 5);
        int32_t thread = manager.AddThread(0, "JobThread0");
        int32_t queue = manager.AddQueue(1, &thread, 16);
        int32_t job = manager.AllocateJob();
        manager.GetJob(job)->Init("early", 2, RecordBatch, queue);
        TakeBatches();
        // The queue exists but its thread has not started, so the two batches (0, 5) and (5, 5)
        // run inside Submit.
        int32_t handle = manager.Submit(job, 10, 0);
        EXPECT_TRUE(manager.IsDone(handle)) << "nothing would ever run it";
        std::vector<tBatch> batches = TakeBatches();
        ASSERT_EQ(batches.size(), 2u);
        EXPECT_EQ(batches[1].mFirst, 5);
        EXPECT_EQ(batches[0].mThreadIndex, GetCurrentThreadIndex());

        manager.StartThreads();
        handle = manager.Submit(job, 10, 0);
        // Record 0 is still free, so the early submission, which was never released, had not taken
        // one.
        EXPECT_EQ(handle % 65536, 0);
        EXPECT_TRUE(manager.Wait(handle));
        manager.Release(handle);
        batches = TakeBatches();
        ASSERT_EQ(batches.size(), 2u);
        EXPECT_EQ(batches[0].mThreadIndex, manager.GetThreadIndex(thread));
    }
    ShutdownThreads();
}

TEST_F(JobManager, EarlyReleaseWaitsForTheTasks) {
    // The assertion of an early release opens the gate, so the wait that follows it ends. With gFinal on,
    // as delivered, no assertion reports: a thread of the test opens the gate a little later instead,
    // while the release waits.
    gPreAssertHook = [](const char*, const char*, int) { gGate->Set(); };
    // The first round has assertions reporting, the second runs with gFinal on; the release must
    // wait for the tasks in both.
    for (uint8_t final : {uint8_t{0}, uint8_t{1}}) {
        testsupport::cFinalSwitch delivered(final);
        // The previous round left the gate open, so it is closed before the next holder is
        // submitted. The recorder is cleared too, or the first round's assertion would be found
        // again in the second.
        mGate.Reset();
        cAssertRecorder::Clear();
        std::atomic<int32_t> counts[2] = {};
        int32_t holder = NewJob("hold", 1, HoldThread, QUEUE_THREAD1);
        int32_t handle = mManager->Submit(holder, 1, 0);
        // The same queue as the holder, so this one batch of 2 items cannot start before the gate
        // opens.
        int32_t work = NewJob("work", 0, CountItems, QUEUE_THREAD1);
        int32_t queued = mManager->Submit(work, 2, reinterpret_cast<uintptr_t>(counts));
        std::thread opener;
        if (final != 0)
            opener = std::thread([] {
                // The delay gives Release time to reach its wait. If it is late the result is
                // still right, because the work is done in either case.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                gGate->Set();
            });
        // Called without a Wait before it; this is the early release under test.
        mManager->Release(queued);
        // The thread exists only in the second round, and destroying a std::thread that was not
        // joined would end the program.
        if (opener.joinable()) opener.join();
        EXPECT_EQ(cAssertRecorder::Saw("Release of a job whose tasks have not all run."), final == 0) << +final;
        EXPECT_EQ(counts[0].load() + counts[1].load(), 2) << "released only after its tasks ran, gFinal " << +final;
        mManager->Release(handle);
        // Both job records go back, since the next round takes two again.
        mManager->FreeJob(holder);
        mManager->FreeJob(work);
        EXPECT_EQ(mManager->GetTasksInUse(), 0) << +final;
    }
}

// A caller that did a submission's work itself takes back the tasks no thread has started: they count
// as run, never run, and the tasks of other submissions on the queue keep their turn.
TEST_F(JobManager, WithdrawnTasksCountAsRunAndNeverRun) {
    std::atomic<int32_t> mine[3] = {}, theirs[2] = {};
    const int32_t holder = NewJob("hold", 1, HoldThread, QUEUE_THREAD1);
    const int32_t held = mManager->Submit(holder, 1, 0);
    const int32_t work = NewJob("work", 3, CountItems, QUEUE_THREAD1);
    const int32_t handle = mManager->Submit(work, 3, reinterpret_cast<uintptr_t>(mine));
    // Two items in 3 pieces give batches of 1, so this adds two tasks behind the three of the
    // first submission.
    const int32_t other = mManager->Submit(work, 2, reinterpret_cast<uintptr_t>(theirs));
    EXPECT_FALSE(mManager->IsDone(handle));
    // The holder keeps all three tasks unstarted, so all three are taken back; the second call
    // finds none left.
    EXPECT_EQ(mManager->Withdraw(handle), 3);
    EXPECT_TRUE(mManager->IsDone(handle));
    EXPECT_EQ(mManager->Withdraw(handle), 0);
    EXPECT_TRUE(mManager->Wait(handle));
    mManager->Release(handle);
    mGate.Set();
    EXPECT_TRUE(mManager->Wait(other));
    EXPECT_EQ(theirs[0].load() + theirs[1].load(), 2);
    // The withdrawn tasks stood ahead of the others on a one-thread queue. Had they still been
    // queued they would have run before Wait(other) returned, so reading zeros here proves they
    // were gone.
    EXPECT_EQ(mine[0].load() + mine[1].load() + mine[2].load(), 0);
    mManager->Release(other);
    mManager->Wait(held);
    mManager->Release(held);
    mManager->FreeJob(holder);
    EXPECT_EQ(mManager->GetTasksInUse(), 0);
    mManager->FreeJob(work);
}

// Two callers on their own threads share the two-thread queue; every item runs exactly once.
TEST_F(JobManager, ConcurrentCallersEachSeeTheirOwnItemsDone) {
    constexpr int32_t ITEMS = 1000, ROUNDS = 100;
    auto caller = [this](int32_t job) {
        // Each caller has its own counters, so an item credited to the wrong submission shows as a
        // wrong total.
        std::vector<std::atomic<int32_t>> counts(ITEMS);
        for (int32_t round = 0; round < ROUNDS; ++round) {
            int32_t handle = mManager->Submit(job, ITEMS, reinterpret_cast<uintptr_t>(counts.data()));
            mManager->Wait(handle);
            mManager->Release(handle);
        }
        int32_t wrong = 0;
        // Each item runs once per round, so each counter must end at exactly ROUNDS.
        for (auto& count : counts) wrong += count.load() != ROUNDS ? 1 : 0;
        return wrong;
    };
    // The two jobs are cut differently, 500 + 500 items against 334 + 334 + 332, so batches of
    // unequal size mix on the queue.
    int32_t first = NewJob("first", 0, CountItems, QUEUE_BOTH);
    int32_t second = NewJob("second", 3, CountItems, QUEUE_BOTH);
    // Starts at -1, so a thread that never stored its result fails the check. It is read only
    // after the join.
    int32_t wrongSecond = -1;
    std::thread other([&] { wrongSecond = caller(second); });
    int32_t wrongFirst = caller(first);
    other.join();
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongSecond, 0);
    EXPECT_EQ(mManager->GetTasksInUse(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

}  // namespace
