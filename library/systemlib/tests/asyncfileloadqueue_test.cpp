// The load queue: one request at a time, cancel of pending and in-flight requests, readiness, a full
// queue refused, and failures delivered as errors on the request's own list.
#include "library/systemlib/common/asyncfileloadqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

// Drives one load queue against small real files and checks what reaches the callbacks, in which
// order, and how many reads were issued. The fixture brings up threads, file system and queue in
// that order and takes them down in reverse. A test queues requests, waits on the read counter
// until the first one is under way, then pumps Update for a list so that completions are
// delivered. A callback that reports itself not ready keeps its request in flight, which is how
// the tests hold the queue still while they add or cancel others.
std::atomic<int> gReadsIssued{0};
void CountReads(int32_t kind, uint64_t, uint32_t) {
    if (kind == 0) ++gReadsIssued;
}

std::mutex gOrderLock;
// Shared by all callbacks of a test: each delivery appends a name, which shows the order between
// callbacks that their own counters cannot.
std::vector<std::string> gOrder;

// Keeps a copy of what was delivered, so a test can compare it after the block is gone. A test
// that passes its own buffer must clear mOwnsBlocks before the request is delivered.
class cLoadCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    explicit cLoadCallback(const char* name, bool ready = true) : mName(name), mReady(ready) {}
    void OnFinished(const tAsyncFileOperation& operation) override {
        ++mCalls;
        mStatus = operation.mStatus;
        mSize = operation.mSize;
        // The copy has to come before the block is deleted below; a null buffer, as a failed load
        // may bring, leaves mData empty.
        if (operation.mBuffer) mData.assign(static_cast<char*>(operation.mBuffer), operation.mSize);
        // For the Into forms the buffer is an array on the test's stack, which must never reach
        // delete[].
        if (operation.mBuffer && mOwnsBlocks) delete[] static_cast<uint8_t*>(operation.mBuffer);
        std::lock_guard<std::mutex> lock(gOrderLock);
        gOrder.push_back(mName);
    }
    bool IsReady() override { return mReady.load(); }

    const char* mName;
    std::atomic<bool> mReady;
    bool mOwnsBlocks = true;
    int mCalls = 0;
    int32_t mStatus = -1;
    uint32_t mSize = 0;
    std::string mData;
};

class LoadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        // Made this way the queue takes four pending requests beside the one in flight; the
        // full-queue test counts on exactly that.
        mQueue = cFileSystem::CreateAsyncFileLoadQueue(4, 4, 0);
        ASSERT_NE(mQueue, nullptr);
        // Zeroed before the trace is installed, so WaitForReads counts this test's reads only.
        gReadsIssued = 0;
        files::SetTransferTrace(CountReads);
        std::lock_guard<std::mutex> lock(gOrderLock);
        gOrder.clear();
    }
    void TearDown() override {
        files::SetTransferTrace(nullptr);
        cFileSystem::Shutdown();
        ShutdownThreads();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = mFolder.File(name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load can open it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Pumps list 0 until the callbacks have been called the given number of times in all.
    void PumpUntil(const std::vector<cLoadCallback*>& callbacks, int calls, bool checkReady = true) {
        for (int i = 0; i < 200000; ++i) {
            int total = 0;
            // The sum is over all the callbacks given, so two calls of one would pass for one call
            // of each; the tests compare Order() or the single results as well.
            for (cLoadCallback* callback : callbacks) total += callback->mCalls;
            if (total >= calls) return;
            GetAsyncFileSystemWithCallbacks()->Update(0, checkReady);
            SleepMs(0, false);
        }
        // Not fatal: the test goes on to its own checks, which then show which callback was
        // missed.
        ADD_FAILURE() << "callbacks never reached " << calls;
    }
    std::vector<std::string> Order() {
        std::lock_guard<std::mutex> lock(gOrderLock);
        return gOrder;
    }
    // Waits until the queue thread has started n reads.
    void WaitForReads(int n) {
        for (int i = 0; i < 200000 && gReadsIssued.load() < n; ++i) SleepMs(0, false);
        // A failed ASSERT leaves this helper only; the calling test continues.
        ASSERT_GE(gReadsIssued.load(), n);
    }

    testsupport::cTempFolder mFolder;
    cAsyncFileLoadQueue* mQueue = nullptr;
};

TEST_F(LoadQueueTest, RequestsAreIssuedOneAtATime) {
    std::string a = Write("a.bin", "first");
    std::string b = Write("b.bin", "second");
    cLoadCallback first("a", false);
    cLoadCallback second("b");
    ASSERT_TRUE(mQueue->QueueLoadFile(a.c_str(), &first, tAsyncAllocParams(), 0));
    ASSERT_TRUE(mQueue->QueueLoadFile(b.c_str(), &second, tAsyncAllocParams(), 0));
    // Without this wait the count checked below could still be 0 because the queue had not begun.
    WaitForReads(1);
    // While the first is not ready its completion is held back, and the second is not started.
    for (int i = 0; i < 50; ++i) {
        GetAsyncFileSystemWithCallbacks()->Update(0, true);
        SleepMs(1, false);
    }
    // A count of 2 here would mean that the second load began before the first was delivered.
    EXPECT_EQ(gReadsIssued.load(), 1);
    EXPECT_EQ(first.mCalls, 0);
    first.mReady = true;
    PumpUntil({&first, &second}, 2);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first.mData, "first");
    EXPECT_EQ(second.mData, "second");
    EXPECT_EQ(gReadsIssued.load(), 2);
}

TEST_F(LoadQueueTest, FormsFollowBufferAndSize) {
    std::string path = Write("forms.bin", "0123456789");
    cLoadCallback whole("whole"), range("range"), into("into"), rangeInto("rangeInto");
    // These two are delivered the arrays below, not blocks they may delete.
    into.mOwnsBlocks = rangeInto.mOwnsBlocks = false;
    char buffer[16] = {};
    char rangeBuffer[4] = {};
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &whole, tAsyncAllocParams(), 0));
    // Offset 2 and size 3 select bytes 2 to 4 of the digits, "234".
    ASSERT_TRUE(mQueue->QueueLoadRange(path.c_str(), &range, 2, 3, tAsyncAllocParams(), 0));
    ASSERT_TRUE(mQueue->QueueLoadFileInto(path.c_str(), &into, buffer, 0));
    ASSERT_TRUE(mQueue->QueueLoadRangeInto(path.c_str(), &rangeInto, 6, 4, rangeBuffer, 0));
    PumpUntil({&whole, &range, &into, &rangeInto}, 4);
    EXPECT_EQ(whole.mData, "0123456789");
    EXPECT_EQ(range.mData, "234");
    // Ten of the 16 zeroed bytes are filled, so a zero still ends the text; rangeBuffer is filled
    // to its last byte and needs the explicit length.
    EXPECT_EQ(std::string(buffer), "0123456789");
    EXPECT_EQ(std::string(rangeBuffer, 4), "6789");
}

TEST_F(LoadQueueTest, CancelDropsAPendingRequestAndKeepsTheOrder) {
    std::string path = Write("c.bin", "c");
    cLoadCallback blocker("blocker", false), b("b"), c("c"), d("d");
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &blocker, tAsyncAllocParams(), 0));
    // The blocker has to be in flight before the others are queued, or it would be counted as
    // pending below.
    WaitForReads(1);
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &b, tAsyncAllocParams(), 0));
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &c, tAsyncAllocParams(), 0));
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &d, tAsyncAllocParams(), 0));
    mQueue->Cancel(&c, 0);
    // Three were pending and one was dropped; the blocker in flight is not part of the number.
    EXPECT_EQ(mQueue->GetNumPending(), 2);
    blocker.mReady = true;
    PumpUntil({&blocker, &b, &d}, 3);
    EXPECT_EQ(Order(), (std::vector<std::string>{"blocker", "b", "d"}));
    EXPECT_EQ(c.mCalls, 0);
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("This shouldn't happen"));
}

TEST_F(LoadQueueTest, CancelOnAnotherListAsserts) {
    std::string path = Write("m.bin", "m");
    cLoadCallback blocker("blocker", false), other("other");
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &blocker, tAsyncAllocParams(), 0));
    WaitForReads(1);
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &other, tAsyncAllocParams(), 0));
    // The request was queued on list 0, and naming list 1 for the same callback is the mismatch
    // that gets reported.
    mQueue->Cancel(&other, 1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Callback class mismatch!"));
    blocker.mReady = true;
    PumpUntil({&blocker}, 1);
}

TEST_F(LoadQueueTest, CancelOfTheRequestInFlightSkipsItsCallback) {
    std::string path = Write("f.bin", "flight");
    cLoadCallback inFlight("inFlight", false), next("next");
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &inFlight, tAsyncAllocParams(), 0));
    WaitForReads(1);
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &next, tAsyncAllocParams(), 0));
    mQueue->Cancel(&inFlight, 0);
    // The cancelled callback stays unready and the pump does check readiness, so reaching the next
    // request shows that a cancelled one no longer waits for its callback.
    PumpUntil({&next}, 1);  // its block is freed and its handle released by the queue
    EXPECT_EQ(inFlight.mCalls, 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"next"}));
}

TEST_F(LoadQueueTest, FullQueueIsRefusedWithoutLosingAnything) {
    std::string path = Write("q.bin", "q");
    cLoadCallback blocker("blocker", false), r1("1"), r2("2"), r3("3"), r4("4"), refused("refused");
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &blocker, tAsyncAllocParams(), 0));
    // Once the blocker is in flight it takes none of the four pending places, so the fifth request
    // after it is the one refused.
    WaitForReads(1);
    for (cLoadCallback* callback : {&r1, &r2, &r3, &r4})
        ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), callback, tAsyncAllocParams(), 0));
    EXPECT_FALSE(mQueue->QueueLoadFile(path.c_str(), &refused, tAsyncAllocParams(), 0));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Increase the queue size"));
    blocker.mReady = true;
    // The blocker and four accepted requests make five deliveries; the refused one must not be
    // among them.
    PumpUntil({&blocker, &r1, &r2, &r3, &r4}, 5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"blocker", "1", "2", "3", "4"}));
    EXPECT_EQ(refused.mCalls, 0);
}

TEST_F(LoadQueueTest, FailuresArriveAsErrorsOnTheRequestsList) {
    cLoadCallback missing("missing");
    // A missing file is no reason to refuse the request: queueing succeeds and the error comes
    // with the callback.
    ASSERT_TRUE(mQueue->QueueLoadFile(mFolder.File("none.bin").c_str(), &missing, tAsyncAllocParams(), 0));
    PumpUntil({&missing}, 1);
    EXPECT_EQ(missing.mStatus, ASYNCFILESTATUS_ERROR);

    // No open-file record free: the operation cannot start, and still completes, on list 1.
    std::string path = Write("held.bin", "held");
    std::vector<int32_t> held;
    // These 96 opens take every open-file record of a file system made for 288 operations.
    for (int i = 0; i < 96; ++i) held.push_back(GetAsyncFileSystem()->OpenFile(path.c_str(), 1));
    cLoadCallback unstarted("unstarted");
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &unstarted, tAsyncAllocParams(), 1));
    for (int i = 0; i < 200000 && unstarted.mCalls == 0; ++i) {
        GetAsyncFileSystemWithCallbacks()->Update(0, false);  // the wrong list delivers nothing
        GetAsyncFileSystemWithCallbacks()->Update(1, false);
        SleepMs(0, false);
    }
    EXPECT_EQ(unstarted.mCalls, 1);
    EXPECT_EQ(unstarted.mStatus, ASYNCFILESTATUS_ERROR);
    for (int32_t handle : held) {
        // CloseFile refuses an operation that has not finished, so the open is waited for first,
        // and then the close, before the handle is given back.
        GetAsyncFileSystem()->WaitForOperation(handle, false);
        GetAsyncFileSystem()->CloseFile(handle);
        GetAsyncFileSystem()->WaitForOperation(handle, false);
        GetAsyncFileSystem()->ReleaseHandle(handle);
    }
}

TEST_F(LoadQueueTest, SecondInstanceAsserts) {
    // The second call hands back the existing queue besides recording the assertion, so mQueue
    // stays valid for TearDown.
    EXPECT_EQ(cFileSystem::CreateAsyncFileLoadQueue(4, 4, 0), mQueue);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("We cannot have multiple async file load queue instances!"));
}

}  // namespace

namespace {

TEST_F(LoadQueueTest, StopDoesNotWaitForAListNobodyPumps) {
    std::string path = Write("s.bin", "stop");
    cLoadCallback never("never", false);
    ASSERT_TRUE(mQueue->QueueLoadFile(path.c_str(), &never, tAsyncAllocParams(), 0));
    WaitForReads(1);
    mQueue->Stop();  // returns although the request's completion was never delivered
    EXPECT_FALSE(mQueue->IsRunning());
    never.mReady = true;
    // The late completion is dropped, and the block it carried freed (a leak shows under the sanitizer).
    for (int i = 0; i < 200000 && mQueue->HasRequestInFlight(); ++i) {
        GetAsyncFileSystemWithCallbacks()->Update(0, true);
        SleepMs(0, false);
    }
    EXPECT_FALSE(mQueue->HasRequestInFlight());
    // Ready or not, a callback is not called for a completion that arrives after Stop.
    EXPECT_EQ(never.mCalls, 0);
}

}  // namespace
