// The asynchronous zone loader, stepped by hand (update pass, decompress step, main-thread step) and
// once on its own threads: queueing limits, one finish per request on every road, shutdown.
#include "source/common/ai/zonemanager/zoneasyncloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

// A copy of what the finish handler was given. Values are kept instead of a pointer to the request
// because the tests look at them after the record has gone back to the pool, when GetNumInUse() is
// already 0.
struct tFinished {
    uint32_t mId;
    int32_t mStatus;
    bool mHasData;
    uint32_t mSize;
    // Stays 0 when no buffer came with the finish, so a 0 here means something only together with
    // mHasData: the files that tests fill with 0 give the same value.
    uint8_t mFirstByte;
    uint32_t mFlags = 0;
    uint32_t mDecompressedSize = 0;
};

// Holds one loader and the heap its reads go to. Without threads nothing moves by itself: a
// request travels from its queue through Pass() or PumpRead(), for some loads DecompressStep(),
// and then CheckLowMemory(), which calls RecordFinish(). Tests check the counts between these
// steps.
class cZoneLoaderTest : public ::testing::Test {
protected:
    // 8 MiB, enough for the 4.5 MiB read (0x480000 bytes) of the big load test beside the loader's
    // other blocks.
    static constexpr size_t HEAP_SIZE = 0x800000;

    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mMemory.resize(HEAP_SIZE + 64);
        mHeap = cMemSystem::RegisterHeap(mMemory.data(), HEAP_SIZE, "Load & Decomp heap", 0);
        ASSERT_GT(mHeap, 0);
        // Reads are pointed at the fixture's own heap, so the tests that ask for its largest or
        // total free space see what a load took and gave back.
        mParams.mHeap = mHeap;
        mParams.mPool = MAP_TEMP;
        mParams.mMode = MEM_PERM;
        // The assert recorder and the load log are static and outlive a test. They are cleared at
        // both ends so that Saw() and GetLoadLogName(0) answer for the current test alone.
        testsupport::cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    // The order matters: the loader goes first because it may still have a read under way that
    // uses the file system and the heap. The heap is unregistered before mMemory, its storage, is
    // destroyed with the fixture. A test may have destroyed the loader already, so Destroy() must
    // accept being called again.
    void TearDown() override {
        cZoneAsyncLoader::Destroy();
        DestroyAsyncFileSystem();
        ShutdownThreads();
        cMemSystem::UnregisterHeap(mHeap);
        testsupport::cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }

    // Creates the single loader that Instance() names; the fixture keeps no pointer and TearDown()
    // destroys it. Threads are off by default so that a test decides when each step runs.
    cZoneAsyncLoader& MakeLoader(bool threads = false, bool prioritySwitch = true) {
        tZoneAsyncLoaderSettings settings;
        settings.mStartThreads = threads;
        settings.mPrioritySwitch = prioritySwitch;
        cZoneAsyncLoader* loader = cZoneAsyncLoader::Create(settings);
        // With threads on, they are already running here, but nothing has been queued yet, so no
        // finish can come before the handler is set.
        loader->SetFinishHandler(RecordFinish, this);
        return *loader;
    }
    // Appends one entry per finish, so the length of mFinished also shows a request told twice or
    // not at all. The lock is needed because a finish can come from the update pass too, as for a
    // streamed texture without a file, and that pass may run on another thread.
    static void RecordFinish(void* context, cZoneLoadRequest& request, const tAsyncFileOperation& result) {
        auto* test = static_cast<cZoneLoaderTest*>(context);
        std::lock_guard<std::mutex> lock(test->mFinishedMutex);
        // The buffer is looked at during the call and its address is not kept, since the loader
        // can free it once the request has ended.
        const bool hasData = result.mBuffer != nullptr;
        test->mFinished.push_back({request.mObjID, result.mStatus, hasData, result.mSize,
                                   hasData ? *static_cast<const uint8_t*>(result.mBuffer) : uint8_t(0), request.mFlags,
                                   request.mDecompressedSize});
    }
    // Fills the whole file with one byte, so the first byte of a finished load is enough to tell
    // which file it came from.
    std::string WriteFile(const std::string& name, size_t size, uint8_t fill) {
        const std::string path = mFolder.File(name);
        std::vector<uint8_t> data(size, fill);
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(data.data(), 1, data.size(), file);
        fclose(file);
        return path;
    }
    // Runs the update pass and delivers the read's completion, as the update thread does.
    // The update pass skips its turn while the file system's thread holds the operation list, which a busy
    // machine can make happen on any pass. Holding that (recursive) lock around it makes each call a pass.
    static void Pass(cZoneAsyncLoader& loader) {
        cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
        if (fileSystem != nullptr) fileSystem->GetSlotMutex().Lock();
        loader.Update();
        // Let go before PumpRead() waits for the read, because the file system's thread needs the
        // operation list to carry it out.
        if (fileSystem != nullptr) fileSystem->GetSlotMutex().Unlock();
    }
    // Runs one pass and, if that started a read, brings this read to its end. The request then
    // waits on the decompress or creation ring; it is not finished yet. Requests that need no read
    // can pass in greater number: the missing file test queues two and pumps once.
    void PumpRead(cZoneAsyncLoader& loader) {
        Pass(loader);
        cZoneLoadRequest* current = loader.GetCurrentRequest();
        if (current == nullptr || current->mLoadState != LOADSTATE_READING) return;
        // A handle of -1 means there is no operation to wait for. The wait only covers the read
        // itself; the load state changes when the completion is delivered in the loop below.
        if (current->mReadHandle != -1) WaitForOperation(current->mReadHandle, false);
        // A delivery can wait for a busy slot or for the in-place unpacking; the test main's watchdog
        // bounds this loop.
        while (current->mLoadState == LOADSTATE_READING) {
            GetAsyncFileSystemWithCallbacks()->Update(0, false);
            // The queue exists only in a test that has called CreateInPlaceDecompression(), so a
            // null one is simply passed over.
            if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
        }
    }
    // Takes the lock so it can be polled while the loader's threads run. Tests stepped by hand
    // read mFinished directly.
    size_t FinishedCount() {
        std::lock_guard<std::mutex> lock(mFinishedMutex);
        return mFinished.size();
    }

    testsupport::cTempFolder mFolder;
    // Backing storage of mHeap. It must not be resized or destroyed while the heap is registered.
    std::vector<uint8_t> mMemory;
    int32_t mHeap = 0;
    tStreamParams mParams;
    std::mutex mFinishedMutex;
    std::vector<tFinished> mFinished;
};

// Lies in zone 3, the zone the archive tests attach their archive to. Tests add small numbers to
// it when they need several distinct ids.
const uint32_t PIECE = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 1, 3, 0);
const uint32_t TEXTURE = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMEDWORLDTEXTURE, 1, 3, 7);

// Queues one request each at priorities 0, 1 and 2 and runs no pass, so the counts show where
// queueing itself put them: 0, 0 and 3 instead of 1, 1 and 1.
TEST_F(cZoneLoaderTest, PrioritySwitchOffQueuesEverythingAtPriorityTwo) {
    cZoneAsyncLoader& loader = MakeLoader(false, false);
    for (int32_t priority = 0; priority < 3; ++priority)
        ASSERT_NE(loader.QueueLoadRequest(priority, 0, "a.big", PIECE, 0, nullptr, &mParams, 0), nullptr);
    EXPECT_EQ(loader.GetQueueCount(0), 0);
    EXPECT_EQ(loader.GetQueueCount(1), 0);
    EXPECT_EQ(loader.GetQueueCount(2), 3);
    EXPECT_EQ(loader.GetNumQueued(), 3);
}

TEST_F(cZoneLoaderTest, FullQueueOrPoolRefusesAtOnceAndKeepsNothing) {
    cZoneAsyncLoader& loader = MakeLoader();
    // The queue reserve: 160 slots, full for new entries at 8 free.
    int32_t accepted = 0;
    while (loader.QueueLoadRequest(0, 0, "a.big", PIECE, 0, nullptr, &mParams, 0) != nullptr) ++accepted;
    EXPECT_EQ(accepted, 152);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Queue is full in QueueLoadRequest()!"));
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "Queue is full in QueueLoadRequest() priority = 0!");
    // Still 152: the refused request did not keep a pool record.
    EXPECT_EQ(loader.GetNumInUse(), 152);

    // The pool: 672 records in flight at most.
    for (int32_t i = 0; i < 248; ++i)
        ASSERT_NE(loader.QueueLoadRequest(1, 0, "b.big", PIECE, 0, nullptr, &mParams, 0), nullptr);
    // 152 + 248 = 400 records are taken by now, so 272 more reach the pool's 672. The queues of
    // priorities 1 and 2 accept these numbers, which makes the pool the limit that is met next.
    for (int32_t i = 0; i < 672 - 400; ++i)
        ASSERT_NE(loader.QueueLoadRequest(2, 0, "c.big", PIECE, 0, nullptr, &mParams, 0), nullptr);
    // Drops the queue-full assert, so what is found afterwards comes from the request the pool
    // refuses.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(loader.QueueLoadRequest(2, 0, "c.big", PIECE, 0, nullptr, &mParams, 0), nullptr);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Request pool is full"));
    EXPECT_EQ(loader.GetNumInUse(), 672);

    // No pass has run, so all 672 requests are still queued; shutdown itself has to call the
    // finish handler for them.
    loader.Shutdown();
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_EQ(loader.GetNumQueued(), 0);
    EXPECT_EQ(FinishedCount(), 672u) << "every queued request's owner is told once";
}

TEST_F(cZoneLoaderTest, ReadFinishesOnceOnTheMainThreadWithItsData) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("piece.bin", 3000, 0x5A);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    // The creation ring is the one of the priority the request was queued at. A load of asset type
    // 0 goes straight there after its read, while the texture set loads in other tests stop at the
    // decompress ring first.
    EXPECT_EQ(loader.GetCreationCount(1), 1);
    EXPECT_EQ(FinishedCount(), 0u) << "nothing is finished off the main thread";
    EXPECT_TRUE(loader.CheckLowMemory());
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mId, PIECE);
    EXPECT_EQ(mFinished[0].mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(mFinished[0].mSize, 3000u);
    EXPECT_EQ(mFinished[0].mFirstByte, 0x5A);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_TRUE(loader.IsIdle());
    // A second main-thread step finds nothing left, so the count must stay at one finish.
    loader.CheckLowMemory();
    EXPECT_EQ(mFinished.size(), 1u);
}

TEST_F(cZoneLoaderTest, MissingFileFinishesWithoutDataAndIsListedOnce) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = mFolder.File("nothere.bin");
    ASSERT_NE(loader.QueueLoadRequest(2, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    ASSERT_NE(loader.QueueLoadRequest(2, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    // One pass deals with both requests. No read is needed, so PumpRead() has nothing to wait for,
    // yet the requests still end through the main-thread step like loads that succeeded.
    PumpRead(loader);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 2u);
    for (const tFinished& finished : mFinished) EXPECT_FALSE(finished.mHasData);
    EXPECT_TRUE(loader.IsFileMissing(path.c_str()));
    EXPECT_EQ(loader.GetNumInUse(), 0);
}

TEST_F(cZoneLoaderTest, MissingStreamedTextureHasNothingToLoadAndReturnsItsSlot) {
    cZoneAsyncLoader& loader = MakeLoader();
    ASSERT_NE(loader.QueueLoadRequest(1, 6, mFolder.File("tex.bin").c_str(), TEXTURE, 0, nullptr, &mParams, 0),
              nullptr);
    // Unlike a missing zone piece, this request is finished inside the update pass, with no
    // CheckLowMemory() call, and its file is not put on the missing list.
    Pass(loader);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mId, TEXTURE);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_FALSE(loader.IsFileMissing(mFolder.File("tex.bin").c_str()));
}

// The large load takes three places on the decompress ring, 1 for itself and 2 for empty records.
// The empty ones have no owner, so three records go through the steps and only one finish is
// recorded.
TEST_F(cZoneLoaderTest, BigLoadHoldsRingRoomWithEmptyRecords) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("big.bin", 0x480000, 0x11);
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    EXPECT_EQ(loader.GetDecompressCount(), 3) << "the load and two empty records";
    // DecompressStep() returns false once the ring has nothing for it, which ends the loop.
    while (loader.DecompressStep()) {
    }
    EXPECT_EQ(loader.GetDecompressCount(), 0);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(loader.GetNumInUse(), 0);
}

TEST_F(cZoneLoaderTest, DeferredLoadWaitsForMemoryThenTakesItWithoutTheReserve) {
    cZoneAsyncLoader& loader = MakeLoader();
    // Just too big to leave the reserve free.
    const uint32_t size = cMemSystem::GetLargestFree(mHeap, 4096) - 0x6000;
    // The file is 0x6000 bytes (24 KiB) smaller than the largest free block, so the buffer would
    // fit but leave too little behind it. That is what makes the first pass defer the load instead
    // of failing it.
    const std::string path = WriteFile("large.bin", size, 0x22);
    ASSERT_NE(loader.QueueLoadRequest(0, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    Pass(loader);
    cZoneLoadRequest* current = loader.GetCurrentRequest();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->mLoadState, LOADSTATE_DEFERRED);
    // Each main-thread step counts as one frame of waiting. After 255 the next pass still defers;
    // the 256th step below lets the pass after it take the memory even though the reserve is not
    // kept.
    for (int32_t frame = 0; frame < 255; ++frame) loader.CheckLowMemory();
    Pass(loader);
    EXPECT_EQ(current->mLoadState, LOADSTATE_DEFERRED);
    loader.CheckLowMemory();
    PumpRead(loader);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
}

TEST_F(cZoneLoaderTest, ShutdownDuringAReadLeavesNothingInUseAndDropsTheLateCompletion) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("piece.bin", 5000, 0x33);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    ASSERT_NE(loader.QueueLoadRequest(2, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    // Only a pass, not PumpRead(): the first request has to be caught while its read is under way,
    // with the second one still in its queue.
    Pass(loader);
    cZoneLoadRequest* current = loader.GetCurrentRequest();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->mLoadState, LOADSTATE_READING);
    loader.Shutdown();
    EXPECT_EQ(loader.GetNumInUse(), 0);
    // Both are told during Shutdown(), the one being read as well as the one that never left its
    // queue.
    EXPECT_EQ(mFinished.size(), 2u);
    // Shutdown waited for the read before giving its buffer back; nothing is left to deliver.
    GetAsyncFileSystemWithCallbacks()->Update(0, false);
    // Delivers whatever the file system might still hold and runs another main-thread step. The
    // count must stay at 2, or a request would have been finished a second time.
    loader.CheckLowMemory();
    EXPECT_EQ(mFinished.size(), 2u);
    EXPECT_TRUE(loader.IsIdle());
}

TEST_F(cZoneLoaderTest, LowMemoryRequeuesLaterLoadsWhilePriorityZeroWaits) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string first = WriteFile("one.bin", 2000, 1);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, first.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    // Kept at priority 2: the queue's timed pass moves zone pieces to priority 1, and a slow run reaches
    // it before these reads start.
    for (int32_t i = 0; i < 2; ++i) {
        // Each load gets its own file, because a request for a path that is still in process is
        // sent back to its queue and would not reach the creation ring.
        const std::string path = WriteFile("two" + std::to_string(i) + ".bin", 2000, 2);
        ASSERT_NE(loader.QueueLoadRequest(2, 0, path.c_str(), PIECE + 1 + i, 0, nullptr, &mParams, LOADREQ_KEEP),
                  nullptr);
        PumpRead(loader);
    }
    ASSERT_EQ(loader.GetCreationCount(1), 1);
    ASSERT_EQ(loader.GetCreationCount(2), 2);

    // Memory low and the priority-0 queue empty: after the first finish the loaded buffers are kept.
    loader.SetMemoryState(2);
    // Finishes the priority 1 record and returns false with the two priority 2 records still
    // loaded. Nothing more urgent needs their memory yet, so they keep it.
    EXPECT_FALSE(loader.CheckLowMemory());
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mId, PIECE);
    EXPECT_EQ(loader.GetCreationCount(2), 2);

    // With a priority-0 load waiting, a second priority-2 record gives its memory back and is queued again.
    ASSERT_NE(loader.QueueLoadRequest(0, 0, first.c_str(), PIECE + 5, 0, nullptr, &mParams, 0), nullptr);
    // Now a priority 0 request waits. PIECE + 1 is finished, while PIECE + 2 loses its buffer and
    // returns to queue 2, which takes the priority 2 creation ring from 2 to 0.
    EXPECT_TRUE(loader.CheckLowMemory());
    ASSERT_EQ(mFinished.size(), 2u);
    EXPECT_EQ(mFinished[1].mId, PIECE + 1);
    EXPECT_EQ(loader.GetCreationCount(2), 0);
    ASSERT_EQ(loader.GetQueueCount(2), 1);
    EXPECT_EQ(loader.GetQueueCount(0), 1);
    // The two are the requeued priority 2 request and the waiting priority 0 one. A requeued
    // request keeps its pool record and its owner is not told anything.
    EXPECT_EQ(loader.GetNumInUse(), 2);
}

TEST_F(cZoneLoaderTest, NoNewReadForPriorityTwoWhenMemoryIsCritical) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("p.bin", 100, 9);
    // Kept at priority 2 whenever the queue's timed pass runs (it moves zone pieces to priority 1).
    ASSERT_NE(loader.QueueLoadRequest(2, 0, path.c_str(), PIECE, 0, nullptr, &mParams, LOADREQ_KEEP), nullptr);
    loader.SetMemoryState(3);
    // The request is not refused or cancelled at memory state 3. It stays in its queue, and the
    // same record is read once the state drops to 2.
    Pass(loader);
    EXPECT_EQ(loader.GetCurrentRequest(), nullptr);
    EXPECT_EQ(loader.GetQueueCount(2), 1);
    loader.SetMemoryState(2);
    PumpRead(loader);
    EXPECT_EQ(loader.GetCreationCount(2), 1);
}

TEST_F(cZoneLoaderTest, FileStillInProcessGoesBackMarkedToIgnore) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("prop.bin", 700, 4);
    const uint32_t prop = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 1, 2, 5);
    const std::string other = WriteFile("other.bin", 300, 6);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), prop, 0, nullptr, &mParams, 0), nullptr);
    // The prop's read has ended but the prop is not finished, so its path still counts as in
    // process. That lasts until the main-thread step finishes it.
    PumpRead(loader);
    EXPECT_TRUE(loader.IsFileInProcess(path.c_str()));
    cZoneLoadRequest* again = loader.QueueLoadRequest(1, 0, path.c_str(), prop + 1, 0, nullptr, &mParams, 0);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, other.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    // The pass met the busy path, marked the request and put it back behind the others. The record
    // stays in use all along, which is why the pointer can still be read here.
    EXPECT_NE(again->mFlags & LOADREQ_SET_TO_IGNORE, 0u);
    EXPECT_EQ(again->mFlags & LOADREQ_ALREADY_IN_PROCESS, 0u);
    EXPECT_EQ(loader.GetQueueCount(1), 1) << "it waits behind, and the pass went on with the next";
    // The prop and the other file. The marked request is the only one still in the queue.
    EXPECT_EQ(loader.GetCreationCount(1), 2);
    loader.CheckLowMemory();
    EXPECT_FALSE(loader.IsFileInProcess(path.c_str()));
    // The prop's finish has released the path, so the request that was put back can now go through
    // on the next pass.
    PumpRead(loader);
    loader.CheckLowMemory();
    EXPECT_EQ(mFinished.size(), 3u);
    EXPECT_EQ(loader.GetNumInUse(), 0);
}

// A zone piece archive with one compressed entry of the given size.
std::string WriteZoneArchive(const std::string& path, size_t size) {
    std::vector<uint8_t> data(size);
    // The text has 11 characters and repeats, so i = 10 gives the last space and i = 11 starts
    // again at z. The repetition makes the entry compress well, and the literal's terminator is
    // not used.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>("zone piece "[i % 11]);
    const char* names[] = {"piece.dat"};
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), 1, names);
    // A failed start is reported through the returned path, which the callers check before they
    // queue anything.
    if (construction == nullptr) return "";
    AddDataToBigFile(construction, names[0], static_cast<int32_t>(size), data.data(), 4, BIG_FILE_COMPRESSION_ZLIB);
    EndBigFileConstruction(construction, nullptr);
    return path;
}

TEST_F(cZoneLoaderTest, LoadedArchiveIsDecompressedBeforeItIsFinished) {
    cZoneAsyncLoader& loader = MakeLoader();
    // Number 6 is the resource heap that unpacked data is taken from. Whatever is pushed has to be
    // popped before its heap is unregistered, so the tests that push it also pop it at their end.
    cMemSystem::PushResourceHeap(6, mHeap, MEM_PERM);
    const std::string path = WriteZoneArchive(mFolder.File("zone.big"), 0x10000);
    ASSERT_FALSE(path.empty());
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    // The read alone does not make the archive ready: it waits on the decompress ring, and only
    // the step below moves it to the creation ring.
    ASSERT_EQ(loader.GetDecompressCount(), 1);
    EXPECT_TRUE(loader.DecompressStep());
    EXPECT_EQ(loader.GetCreationCount(1), 1);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    cMemSystem::PopResourceHeap(6);
}

TEST_F(cZoneLoaderTest, ShutdownWithAFullCreationRingStillFinishesWhatWaitsForDecompression) {
    cZoneAsyncLoader& loader = MakeLoader();
    cMemSystem::PushResourceHeap(6, mHeap, MEM_PERM);
    const std::string missing = mFolder.File("missing.bin");
    while (loader.GetCreationCount(1) < cZoneAsyncLoader::CREATION_RING_SIZE) {
        // Missing files fill the ring cheaply, as they reach it without a read. A batch stays at
        // 200 or less to fit the priority 1 queue, and the last one is cut to the places left so
        // that the ring ends exactly full.
        const int32_t batch = std::min(cZoneAsyncLoader::CREATION_RING_SIZE - loader.GetCreationCount(1), 200);
        for (int32_t i = 0; i < batch; ++i)
            ASSERT_NE(loader.QueueLoadRequest(1, 0, missing.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
        Pass(loader);
    }
    const std::string path = WriteZoneArchive(mFolder.File("zone.big"), 0x10000);
    ASSERT_FALSE(path.empty());
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    ASSERT_EQ(loader.GetDecompressCount(), 1);
    // The unpacked archive would have no place on the full creation ring. Shutdown must therefore
    // end it directly from the decompress ring, which gives the ring's size plus one finishes.
    loader.Shutdown();
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_EQ(mFinished.size(), static_cast<size_t>(cZoneAsyncLoader::CREATION_RING_SIZE + 1));
    cMemSystem::PopResourceHeap(6);
}

TEST_F(cZoneLoaderTest, DecompressionWithoutSpaceFailsOnceAtTheDeferralLimit) {
    cZoneAsyncLoader& loader = MakeLoader();
    // The decompression heap is too small for the entry.
    std::vector<uint8_t> small(0x8000 + 64);
    // 0x8000 bytes (32 KiB) cannot hold an entry of 0x40000 bytes (256 KiB), however long the load
    // waits. The compressed file itself is still read, because reads go to mHeap.
    const int32_t smallHeap = cMemSystem::RegisterHeap(small.data(), 0x8000, "Small decomp heap", 0);
    ASSERT_GT(smallHeap, 0);
    cMemSystem::PushResourceHeap(6, smallHeap, MEM_PERM);
    const std::string path = WriteZoneArchive(mFolder.File("zone.big"), 0x40000);
    ASSERT_FALSE(path.empty());
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    ASSERT_EQ(loader.GetDecompressCount(), 1);
    EXPECT_TRUE(loader.DecompressStep());
    EXPECT_EQ(loader.GetDeferredCount(), 1);
    EXPECT_EQ(loader.GetDecompressCount(), 1) << "put back on the ring";
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("Out of memory in the load & decomp heap"));
    int32_t frames = 0;
    // Every round is one frame: a main-thread step, then a retry that puts the load back until the
    // limit is reached. The bound of 400 only keeps a broken limit from looping without end.
    while (loader.GetDecompressCount() > 0 && frames < 400) {
        loader.CheckLowMemory();
        loader.DecompressStep();
        ++frames;
    }
    // The same limit of 256 main-thread steps as for a read deferred for lack of memory. The first
    // attempt, made before the loop, is not counted in it.
    EXPECT_EQ(frames, 256);
    EXPECT_EQ(loader.GetDeferredCount(), 0);
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 1u) << "asserted once, not once per retry";
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "Out of memory in the load & decomp heap!");
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_FALSE(mFinished[0].mHasData) << "finished once, as a missing asset";
    EXPECT_EQ(loader.GetNumInUse(), 0);
    // Shows that a load given up for lack of space does not leave the loader stuck: another pass
    // runs and finds it idle.
    PumpRead(loader);
    EXPECT_TRUE(loader.IsIdle()) << "streaming goes on";
    // Popped before the heap is unregistered, and both happen while the vector behind it still
    // exists.
    cMemSystem::PopResourceHeap(6);
    cMemSystem::UnregisterHeap(smallHeap);
}

TEST_F(cZoneLoaderTest, ThreadsLoadEverythingAndStopOnce) {
    cZoneAsyncLoader& loader = MakeLoader(true);
    constexpr int32_t COUNT = 12;
    for (int32_t i = 0; i < COUNT; ++i) {
        const std::string path = WriteFile("f" + std::to_string(i) + ".bin", 1000 + i * 300, uint8_t(i));
        // The index in the id equals the file's fill byte. Finishes may arrive in an order that is
        // not known beforehand across the three priorities, so each is matched by its id.
        ASSERT_NE(loader.QueueLoadRequest(i % 3, 0, path.c_str(), MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 1, 2, i),
                                          0, nullptr, &mParams, 0),
                  nullptr);
    }
    // The main thread keeps finishing until every request has ended; the test main's watchdog bounds it.
    while (FinishedCount() < COUNT) {
        loader.CheckLowMemory();
        SleepMs(0, false);
    }
    // Read without the lock: every request has ended by now, so the handler is not called again.
    for (const tFinished& finished : mFinished) {
        EXPECT_TRUE(finished.mHasData);
        EXPECT_EQ(finished.mFirstByte, uint8_t(GLOBALOBJ_GET_INDEX(finished.mId)));
    }
    // Destroyed here to check Instance(); TearDown() then calls Destroy() a second time with no
    // loader left.
    cZoneAsyncLoader::Destroy();
    EXPECT_EQ(cZoneAsyncLoader::Instance(), nullptr);
}

// Seven clothing pieces queued at once, as an outfit is put on. The first one's file is still being
// read for a prop, so its read is sent behind the others and comes back last; one piece is missing.
// The clothing owner still takes them in the order they were queued.
TEST_F(cZoneLoaderTest, OnePrioritysClothingRequestsFinishInTheOrderQueued) {
    cZoneAsyncLoader& loader = MakeLoader();
    constexpr int32_t PIECES = 7;
    constexpr int32_t MISSING = 3;
    const std::string shared = WriteFile("chest_default.big", 500, 0);
    const uint32_t prop = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 1, 2, 5);
    // The prop reads the shared file and is left unfinished, so the path is still in process when
    // the first clothing piece asks for it.
    ASSERT_NE(loader.QueueLoadRequest(1, 0, shared.c_str(), prop, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    ASSERT_TRUE(loader.IsFileInProcess(shared.c_str()));

    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < PIECES; ++i) {
        const std::string path = i == 0         ? shared
                                 : i == MISSING ? mFolder.File("absent.big")
                                                : WriteFile("piece" + std::to_string(i) + ".big", 300 + i, uint8_t(i));
        ids.push_back(MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, GLOBALOBJ_NO_ZONE, uint32_t(i)));
        ASSERT_NE(loader.QueueLoadRequest(0, 1, path.c_str(), ids.back(), 0, nullptr, &mParams, 0), nullptr);
    }
    // A pass on a slow run can end before its read is taken up: pump until every piece but the first
    // is being made, within a bound.
    for (int32_t pass = 0; pass < 8 * PIECES && loader.GetCreationCount(0) < PIECES - 1; ++pass) PumpRead(loader);
    ASSERT_EQ(loader.GetQueueCount(0), 1) << "the first piece waits behind the others";
    ASSERT_EQ(loader.GetCreationCount(0), PIECES - 1);

    // The pieces read are held for the first one; the prop finishes and lets its file go.
    EXPECT_TRUE(loader.CheckLowMemory());
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mId, prop);
    // All six wait, the absent one included, because the first queued piece has not ended. Held
    // pieces also keep the loader from being idle.
    EXPECT_EQ(loader.GetHeldInOrderCount(), PIECES - 1);
    EXPECT_FALSE(loader.IsIdle());

    // The prop's finish released the shared file, so the first piece can be read now. Ending it
    // lets the six held pieces follow in the same main-thread step.
    PumpRead(loader);
    EXPECT_TRUE(loader.CheckLowMemory());
    ASSERT_EQ(mFinished.size(), size_t(PIECES) + 1);
    for (int32_t i = 0; i < PIECES; ++i) {
        // Entry 0 is the prop, so clothing piece i is found at i + 1.
        EXPECT_EQ(mFinished[i + 1].mId, ids[i]) << "finish " << i;
        EXPECT_EQ(mFinished[i + 1].mHasData, i != MISSING) << "finish " << i;
    }
    // 500 bytes is the size of the shared file, so the first piece got its own read of it after
    // the wait.
    EXPECT_EQ(mFinished[1].mSize, 500u);
    EXPECT_EQ(loader.GetHeldInOrderCount(), 0);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_TRUE(loader.IsIdle());
}

TEST_F(cZoneLoaderTest, ClothingPiecesHeldForTheirTurnAreCancelledAtShutdown) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string shared = WriteFile("head_default.big", 200, 0);
    ASSERT_NE(loader.QueueLoadRequest(1, 0, shared.c_str(), MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 1, 2, 5), 0,
                                      nullptr, &mParams, 0),
              nullptr);
    PumpRead(loader);
    const uint32_t first = MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, GLOBALOBJ_NO_ZONE, 0);
    const uint32_t second = MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, GLOBALOBJ_NO_ZONE, 1);
    ASSERT_NE(loader.QueueLoadRequest(0, 1, shared.c_str(), first, 0, nullptr, &mParams, 0), nullptr);
    const std::string other = WriteFile("head_default.tex", 100, 1);
    // The two pieces have different asset types, 1 and 2, yet share one order: the second is read
    // from its own free file but has to wait for the first.
    ASSERT_NE(loader.QueueLoadRequest(0, 2, other.c_str(), second, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    EXPECT_TRUE(loader.CheckLowMemory());
    ASSERT_EQ(loader.GetHeldInOrderCount(), 1);

    // One piece is still queued and the other is held with its data already read. Both end as
    // cancelled without data, so an owner is not handed a piece whose predecessor was dropped.
    loader.Shutdown();
    EXPECT_EQ(loader.GetHeldInOrderCount(), 0);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    size_t cancelled = 0;
    // The prop finished normally before the shutdown and is skipped here.
    for (const tFinished& finished : mFinished)
        if (finished.mId == first || finished.mId == second) {
            EXPECT_EQ(finished.mStatus, ASYNCFILESTATUS_CANCELLED);
            EXPECT_FALSE(finished.mHasData);
            ++cancelled;
        }
    EXPECT_EQ(cancelled, 2u) << "each piece ends once";
}

TEST_F(cZoneLoaderTest, ClothingPiecesReadOnTheLoadersThreadsFinishInTheOrderQueued) {
    cZoneAsyncLoader& loader = MakeLoader(true);
    constexpr int32_t PIECES = 7;
    // The sizes fall from 4000 to 1000 bytes, so a later piece may well be read sooner than an
    // earlier one. The asset types alternate between 1 and 2, and the order must hold across both.
    for (int32_t i = 0; i < PIECES; ++i) {
        // Sizes differ so the reads do not take the same time.
        const std::string path = WriteFile("part" + std::to_string(i) + ".big", 4000 - i * 500, uint8_t(i));
        ASSERT_NE(loader.QueueLoadRequest(0, 1 + i % 2, path.c_str(),
                                          MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, GLOBALOBJ_NO_ZONE, uint32_t(i)),
                                          0, nullptr, &mParams, 0),
                  nullptr);
    }
    // The test main's watchdog bounds the wait.
    while (FinishedCount() < PIECES) {
        loader.CheckLowMemory();
        SleepMs(0, false);
    }
    for (int32_t i = 0; i < PIECES; ++i) {
        EXPECT_EQ(GLOBALOBJ_GET_INDEX(mFinished[i].mId), uint32_t(i));
        EXPECT_TRUE(mFinished[i].mHasData);
        EXPECT_EQ(mFinished[i].mFirstByte, uint8_t(i));
    }
}

// The streaming world's answers the loader asks for.
class cTestWorld : public cLoadRequestOwner {
public:
    // With mRowId at 0 an id stands for itself. Otherwise each id is answered with that row, which
    // is how the archive tests give ASYNC_ROW, an id without a zone, a place in zone 3.
    uint32_t ResolveAsyncObjectId(uint32_t id) override { return mRowId != 0 ? mRowId : id; }
    int32_t GetObjectPriority(uint32_t id) override {
        (void)id;
        return mPriority;
    }
    // The queue check compares this with GetObjectPriority(). With the default priority of 0, a
    // threshold of 10 gets a zone object's request cancelled, while the default of 0 leaves it
    // alone.
    int32_t GetUnloadThreshold() override { return mThreshold; }
    bool IsResident(const cZoneLoadRequest& request, bool registerAssets) override {
        (void)request;
        // Counts only the calls that ask for registration and find the assets resident, so plain
        // queries do not change the number.
        if (mResident && registerAssets) ++mRegistered;
        return mResident;
    }
    void AddPendingPiece(const cZoneLoadRequest& request) override {
        (void)request;
        ++mPendingPieces;
    }
    bool IsViewportSuspended() override { return mViewportSuspended; }

    uint32_t mRowId = 0;
    int32_t mPriority = 0;
    int32_t mThreshold = 0;
    bool mResident = false;
    bool mViewportSuspended = false;
    int32_t mRegistered = 0;
    int32_t mPendingPieces = 0;
};

const uint32_t ASYNC_ROW = MakeGlobalObjectId(GLOBALOBJTYPE_ASYNCOBJ, 1, GLOBALOBJ_NO_ZONE, 4);

TEST_F(cZoneLoaderTest, ResidentAssetsAreNeverReadAndFinishOnTheMainThread) {
    cZoneAsyncLoader& loader = MakeLoader();
    cTestWorld world;
    world.mResident = true;
    loader.SetWorld(&world);
    // The file is not written to disk. If the loader looked for it, the path would end up on the
    // missing list, which is checked below.
    const std::string absent = mFolder.File("resident.big");
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_MODEL, absent.c_str(), ASYNC_ROW, 0, nullptr, &mParams, 0), nullptr);
    Pass(loader);
    // The pass reports the piece as pending and registers its assets once, but leaves the finish
    // to the main-thread step.
    EXPECT_EQ(world.mPendingPieces, 1);
    EXPECT_EQ(world.mRegistered, 1);
    EXPECT_TRUE(mFinished.empty()) << "the row completes on the main thread";
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_FALSE(mFinished[0].mHasData);
    EXPECT_NE(mFinished[0].mFlags & LOADREQ_RESIDENT, 0u);
    EXPECT_FALSE(loader.IsFileMissing(absent.c_str()));

    // A synchronous caller has it at once; the answer names no pooled record.
    EXPECT_EQ(loader.QueueLoadRequest(1, ASSETTYPE_MODEL, absent.c_str(), ASYNC_ROW, 1, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    // The handler ran inside QueueLoadRequest(), without a pass or a main-thread step.
    EXPECT_EQ(mFinished.size(), 2u);
    // The returned pointer is only a marker to compare with. It is not a record in use, so a
    // caller must not treat it as a queued request.
    EXPECT_FALSE(cZoneAsyncLoader::FinishedAtOnce()->IsInUse());
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_EQ(loader.GetNumQueued(), 0);
}

TEST_F(cZoneLoaderTest, SynchronousLoadsFinishAtOnceOrQueueWhenDeclined) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("sync.bin", 2500, 0x44);
    // Level 1 only takes what is resident: this is queued as an asynchronous load.
    cZoneLoadRequest* declined = loader.QueueLoadRequest(1, 0, path.c_str(), PIECE, 1, nullptr, &mParams, 0);
    // A null answer would mean the request was refused. Declining the synchronous load gives a
    // normal pooled record instead, which ends later like an asynchronous one.
    ASSERT_NE(declined, nullptr);
    EXPECT_NE(declined, cZoneAsyncLoader::FinishedAtOnce());
    EXPECT_EQ(loader.GetQueueCount(1), 1);
    EXPECT_TRUE(mFinished.empty());

    // Level 2 reads the file in the call itself. It finishes ahead of the level 1 request, which
    // was asked for earlier and still sits in the queue.
    EXPECT_EQ(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE + 1, 2, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mId, PIECE + 1);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(mFinished[0].mSize, 2500u);
    EXPECT_EQ(mFinished[0].mFirstByte, 0x44);
    EXPECT_EQ(loader.GetNumInUse(), 1) << "only the declined one is left";

    // A missing file read synchronously is listed and finished without data.
    const std::string absent = mFolder.File("absent.bin");
    EXPECT_EQ(loader.QueueLoadRequest(1, 0, absent.c_str(), PIECE + 2, 2, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    ASSERT_EQ(mFinished.size(), 2u);
    EXPECT_FALSE(mFinished[1].mHasData);
    EXPECT_TRUE(loader.IsFileMissing(absent.c_str()));

    // With every prop streamed, only resident assets may be had at once.
    loader.GetSettings().mForceStreamAllProps = true;
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE + 3, 2, nullptr, &mParams, 0), nullptr);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Illegal sync load"));
    EXPECT_EQ(loader.GetQueueCount(1), 2);
}

// Read at once, a request the caller would have queued is read and finished inside its queueing, in the
// order asked; the streaming system's (queued from its own threads) and those while every prop streams
// still wait in the queues.
TEST_F(cZoneLoaderTest, ReadAtOnceFinishesTheWorldsRequestsInTheirOrderAsTheyAreQueued) {
    cZoneAsyncLoader& loader = MakeLoader();
    loader.GetSettings().mReadAtOnce = true;
    const std::string first = WriteFile("first.bin", 1200, 0x11), second = WriteFile("second.bin", 900, 0x22);
    // This one has priority 2 and the next has priority 1, yet it finishes first: read at once,
    // the order of the calls counts and not the priority.
    EXPECT_EQ(loader.QueueLoadRequest(2, 0, first.c_str(), PIECE, 0, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    EXPECT_EQ(loader.QueueLoadRequest(1, 0, second.c_str(), PIECE + 1, 0, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    ASSERT_EQ(mFinished.size(), 2u);
    EXPECT_EQ(mFinished[0].mId, PIECE);
    EXPECT_EQ(mFinished[0].mFirstByte, 0x11);
    EXPECT_EQ(mFinished[0].mSize, 1200u);
    EXPECT_EQ(mFinished[1].mId, PIECE + 1);
    EXPECT_EQ(mFinished[1].mFirstByte, 0x22);
    EXPECT_EQ(loader.GetNumInUse(), 0);

    // The streaming system's requests are left out of reading at once, so this one stays in queue
    // 0 even though the setting is on.
    const uint32_t asset = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, GLOBALOBJ_NO_ZONE, 5);
    cZoneLoadRequest* streamed =
        loader.QueueLoadRequest(0, ASSETTYPE_STREAMINGSYSTEM, first.c_str(), asset, 0, nullptr, &mParams, 0);
    EXPECT_NE(streamed, cZoneAsyncLoader::FinishedAtOnce());
    EXPECT_EQ(loader.GetQueueCount(0), 1);
    loader.GetSettings().mForceStreamAllProps = true;
    EXPECT_NE(loader.QueueLoadRequest(2, 0, second.c_str(), PIECE + 2, 0, nullptr, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    EXPECT_EQ(loader.GetQueueCount(2), 1);
    // Both requests were asynchronous ones (level 0), so queueing them while props are streamed is
    // no error. The assert is for callers that ask for level 2 themselves.
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("Illegal sync load"));
    EXPECT_EQ(mFinished.size(), 2u);
}

// An archive of count uncompressed entries "e0", "e1", ..., each filled with its index + 1.
std::string WriteEntries(const std::string& path, int32_t count, size_t size, uint32_t compression) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) names.push_back("e" + std::to_string(i));
    std::vector<const char*> pointers;
    // The pointers are taken only after the last name has been added. Growing the vector moves its
    // strings, and pointers taken earlier could then refer to old storage.
    for (const std::string& name : names) pointers.push_back(name.c_str());
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), count, pointers.data());
    if (construction == nullptr) return "";
    for (int32_t i = 0; i < count; ++i) {
        // The index + 1 keeps the first entry's byte at 1, distinct from the 0 that is recorded
        // when there is no data. Entry e1 therefore reads as 2 and e3 as 4.
        std::vector<uint8_t> data(size, static_cast<uint8_t>(i + 1));
        AddDataToBigFile(construction, pointers[i], static_cast<int32_t>(size), data.data(), 4, compression);
    }
    EndBigFileConstruction(construction, nullptr);
    return path;
}

// One call of the asset creator. mMain tells the requested file itself from the further files that
// its group loads along with it.
struct tCreated {
    std::string mName;
    uint32_t mSize;
    uint8_t mFirstByte;
    bool mMain;
};

bool RecordCreated(void* context, cZoneLoadRequest& request, tSingleFileLoad& file, const void* data, uint32_t size,
                   bool main) {
    (void)request;
    static_cast<std::vector<tCreated>*>(context)->push_back(
        {file.mName != nullptr ? file.mName : "", size,
         data != nullptr ? *static_cast<const uint8_t*>(data) : uint8_t(0), main});
    // True says the creator is done with the data. False leaves the data to the GPU helper, which
    // then decides when the buffer is freed.
    return true;
}

// A creator that leaves the main file's data to the GPU helper.
bool LeaveToTheGpu(void* context, cZoneLoadRequest& request, tSingleFileLoad& file, const void* data, uint32_t size,
                   bool main) {
    // Recorded first, so tests see the same entries as with RecordCreated(). Only the main file is
    // left to the helper; further files count as handled.
    RecordCreated(context, request, file, data, size, main);
    return !main;
}

// A loader whose asynchronous objects are zone 3's instances, with zone 3's merged archive of
// uncompressed entries and a creator that records what it is handed.
class cZoneArchiveTest : public cZoneLoaderTest {
protected:
    void TearDown() override {
        // The archive's header was loaded into mHeap, so it has to be released before the base
        // class unregisters that heap.
        mArchive.Release();
        cZoneLoaderTest::TearDown();
    }
    cZoneAsyncLoader& MakeArchiveLoader(int32_t count, size_t size,
                                        cZoneAsyncLoader::tCreateAssetHandler creator = RecordCreated) {
        cZoneAsyncLoader& loader = MakeLoader();
        mWorld.mRowId = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 1, 3, 9);
        loader.SetWorld(&mWorld);
        loader.SetAssetCreator(creator, &mCreated);
        const std::string path = WriteEntries(mFolder.File("zone3.big"), count, size, BIG_FILE_COMPRESSION_NONE);
        // EXPECT and not ASSERT, because a fatal googletest check returns without a value and this
        // function has to return the loader.
        EXPECT_TRUE(mArchive.LoadHeader(path.c_str(), MAP_TEMP, mHeap, MEM_PERM));
        // The loader works with this very object and not a copy: the search for an entry hands
        // back its address. The archive must therefore stay in place while loads use it.
        loader.SetZoneArchive(3, &mArchive);
        return loader;
    }
    cTestWorld mWorld;
    std::vector<tCreated> mCreated;
    cBigFile mArchive;
};
TEST_F(cZoneArchiveTest, ArchiveEntryAndItsFollowersLoadInOneReadAndReachTheCreatorFurtherFilesFirst) {
    cZoneAsyncLoader& loader = MakeArchiveLoader(4, 600);
    loader.GetSettings().mFileEventLog = true;
    // A request built by hand is enough for the search, which goes by name and object id. Entry e1
    // is at index 1, and 2 is the index where its further files begin.
    cZoneLoadRequest probe;
    probe.mObjID = ASYNC_ROW;
    probe.SetFileName("e1");
    cBigFile* found = nullptr;
    int32_t index = -1, next = -1;
    ASSERT_TRUE(loader.FindInStreamedArchives(probe, &found, &index, &next));
    EXPECT_EQ(found, &mArchive);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(next, 2);

    tAdditionalFileLoadGroup group;
    group.mNumAdditionFileLoad = 2;
    group.mEntries[0] = {static_cast<int32_t>(ASYNC_ROW + 1), ASSETTYPE_TEXTURESET};
    group.mEntries[1] = {static_cast<int32_t>(ASYNC_ROW + 2), ASSETTYPE_ICONTEXTURE};
    // Only e1 is named. The group's two entries bring ids and asset types, while their data comes
    // from the entries that follow in the archive, e2 and e3.
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_MODEL, "e1", ASYNC_ROW, 0, &group, &mParams, 0), nullptr);
    EXPECT_EQ(loader.GetFreeGroups(), cZoneAsyncLoader::GROUP_POOL_SIZE - 1);
    // The event line is printed while the read is started, so stdout has to be captured before the
    // pump.
    testing::internal::CaptureStdout();
    PumpRead(loader);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[SW-FileEvent] ("), std::string::npos) << log;
    EXPECT_NE(log.find("<Async>"), std::string::npos) << log;
    EXPECT_NE(log.find("\t[e1]\n"), std::string::npos) << log;
    // One record per file, e1, e2 and e3, although the three share one read and one place on the
    // decompress ring.
    EXPECT_EQ(loader.GetFreeSingleFileLoads(), cZoneAsyncLoader::SINGLE_FILE_LOAD_POOL_SIZE - 3);
    ASSERT_EQ(loader.GetDecompressCount(), 1);
    EXPECT_TRUE(loader.DecompressStep());
    loader.CheckLowMemory();

    // The further files come first and the main file last: e2 with byte 3, e3 with byte 4, then e1
    // with byte 2. A creator can count on the further files being there when it gets the main one.
    ASSERT_EQ(mCreated.size(), 3u);
    EXPECT_EQ(mCreated[0].mName, "e2");
    EXPECT_EQ(mCreated[0].mFirstByte, 3);
    EXPECT_FALSE(mCreated[0].mMain);
    EXPECT_EQ(mCreated[1].mName, "e3");
    EXPECT_EQ(mCreated[1].mSize, 600u);
    EXPECT_EQ(mCreated[1].mFirstByte, 4);
    EXPECT_TRUE(mCreated[2].mMain);
    EXPECT_EQ(mCreated[2].mFirstByte, 2);
    EXPECT_EQ(mCreated[2].mSize, 600u);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_NE(mFinished[0].mFlags & LOADREQ_IN_ARCHIVE, 0u);
    // The request, its group and its three file records have separate pools, and each has to be
    // back at its full count after the finish.
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_EQ(loader.GetFreeGroups(), cZoneAsyncLoader::GROUP_POOL_SIZE);
    EXPECT_EQ(loader.GetFreeSingleFileLoads(), cZoneAsyncLoader::SINGLE_FILE_LOAD_POOL_SIZE);
}

TEST_F(cZoneArchiveTest, SynchronousArchiveLoadHandsEveryFileOverAtOnce) {
    cZoneAsyncLoader& loader = MakeArchiveLoader(3, 500);
    tAdditionalFileLoadGroup group;
    group.mNumAdditionFileLoad = 1;
    group.mEntries[0] = {static_cast<int32_t>(ASYNC_ROW + 1), ASSETTYPE_TEXTURESET};
    // Level 2 does the read, the creator calls and the finish within this call, in the same order
    // as the asynchronous path: e2 first, then the main file e1.
    EXPECT_EQ(loader.QueueLoadRequest(0, ASSETTYPE_MODEL, "e1", ASYNC_ROW, 2, &group, &mParams, 0),
              cZoneAsyncLoader::FinishedAtOnce());
    ASSERT_EQ(mCreated.size(), 2u);
    EXPECT_EQ(mCreated[0].mName, "e2");
    EXPECT_EQ(mCreated[0].mFirstByte, 3);
    EXPECT_TRUE(mCreated[1].mMain);
    EXPECT_EQ(mCreated[1].mFirstByte, 2);
    EXPECT_EQ(mCreated[1].mSize, 500u);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_EQ(loader.GetFreeSingleFileLoads(), cZoneAsyncLoader::SINGLE_FILE_LOAD_POOL_SIZE);
}

TEST_F(cZoneArchiveTest, DataLeftToTheGpuHelperIsFreedOnlyAfterItsQueuedWork) {
    cZoneAsyncLoader& loader = MakeArchiveLoader(2, 500, LeaveToTheGpu);
    // Measured after the archive's header is loaded, so the later drop comes from the read and not
    // from the setup.
    const size_t freeBefore = cMemSystem::GetTotalFree(mHeap);
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_MODEL, "e0", ASYNC_ROW, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_NE(mFinished[0].mFlags & LOADREQ_GPU_BUFFER, 0u);
    // The request's record is free again although its buffer is not. The buffer and its file
    // record now belong to the helper's queued work.
    EXPECT_EQ(loader.GetNumInUse(), 0);
    EXPECT_TRUE(GetGPUAssetCreationHelper().HasWork());
    const size_t freeHeld = cMemSystem::GetTotalFree(mHeap);
    // More than the entry's 500 bytes are missing from the heap, so the read's buffer is still
    // allocated after the finish.
    EXPECT_LT(freeHeld + 500, freeBefore) << "the buffer waits for the uploads";
    EXPECT_EQ(loader.GetFreeSingleFileLoads(), cZoneAsyncLoader::SINGLE_FILE_LOAD_POOL_SIZE - 1);
    Pass(loader);  // the update pass runs the helper's queue
    EXPECT_FALSE(GetGPUAssetCreationHelper().HasWork());
    EXPECT_GE(cMemSystem::GetTotalFree(mHeap), freeHeld + 500);
    EXPECT_EQ(loader.GetFreeSingleFileLoads(), cZoneAsyncLoader::SINGLE_FILE_LOAD_POOL_SIZE);
}

TEST_F(cZoneLoaderTest, CompressedEntryIsUnpackedByTheReadWithItsWorkingSpace) {
    // Creates the queue that PumpRead() otherwise finds null. With it, a compressed entry is
    // unpacked as part of its read and skips the decompress ring.
    ASSERT_TRUE(CreateInPlaceDecompression(8, 8, 0, 0));
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteEntries(mFolder.File("zone3.big"), 2, 0x4000, BIG_FILE_COMPRESSION_ZLIB);
    ASSERT_FALSE(path.empty());
    cBigFile archive;
    ASSERT_TRUE(archive.LoadHeader(path.c_str(), MAP_TEMP, mHeap, MEM_PERM));
    loader.SetZoneArchive(3, &archive);
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, "e1", PIECE, 0, nullptr, &mParams, 0), nullptr);
    PumpRead(loader);
    // The unpacking thread delivers the read itself; the test main's watchdog bounds the wait.
    while (loader.GetCreationCount(1) == 0) {
    }
    EXPECT_EQ(loader.GetDecompressCount(), 0) << "already unpacked: straight to the main thread";
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_EQ(mFinished[0].mSize, 0x4000u);
    EXPECT_EQ(mFinished[0].mFirstByte, 2);
    EXPECT_NE(mFinished[0].mFlags & LOADREQ_COMPRESSED, 0u);
    // The size counts the working space too: 16384 bytes of data plus 6144 make 22528, while mSize
    // reports only the 16384 bytes of data.
    EXPECT_EQ(mFinished[0].mDecompressedSize, 0x4000u + 6144u);
    EXPECT_EQ(loader.GetNumInUse(), 0);
    // Destroyed here and not in TearDown(), so that the loader is gone before the unpacking
    // service it uses and before the local archive goes out of scope.
    cZoneAsyncLoader::Destroy();
    DestroyInPlaceDecompression();
}

TEST(ZoneFileEvent, LineCarriesTheTimeSinceStart) {
    char line[128];
    // 3725.5 seconds are 1 hour (3600), 2 minutes (120) and 5.5 seconds. Hours and minutes are
    // padded to two digits, seconds are not, and the line break is added by the function.
    cZoneAsyncLoader::FormatFileEventLine(line, sizeof(line), 3725.5f, "<Async>        0\t     1000\ta.bin");
    EXPECT_STREQ(line, "[SW-FileEvent] (01:02:5.500) <Async>        0\t     1000\ta.bin\n");
}

TEST_F(cZoneLoaderTest, QueueCheckCancelsAreToldOnTheMainThread) {
    cZoneAsyncLoader& loader = MakeLoader();
    cTestWorld world;
    world.mThreshold = 10;  // every zone object is below it
    loader.SetWorld(&world);
    loader.SetMemoryState(3);  // no read starts
    const uint32_t instance = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 1, 3, 2);
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_MODEL, "m.big", instance, 0, nullptr, &mParams, 0), nullptr);
    // The check runs once a thirtieth of a second has passed; the test main's watchdog bounds this.
    while (loader.GetQueueCount(1) > 0) Pass(loader);
    EXPECT_TRUE(mFinished.empty());
    // The cancelled request is put on the creation ring like a loaded one, so that its owner hears
    // of it from the main-thread step and not from the update pass.
    EXPECT_EQ(loader.GetCreationCount(1), 1);
    loader.CheckLowMemory();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mStatus, ASYNCFILESTATUS_CANCELLED);
    EXPECT_EQ(loader.GetNumInUse(), 0);
}

TEST_F(cZoneLoaderTest, HeldLoadManagerIsLetGoOnceIdleOrWhenTheViewportsAreSuspended) {
    cZoneAsyncLoader& loader = MakeLoader();
    cTestWorld world;
    loader.SetWorld(&world);
    const std::string path = WriteFile("held.bin", 400, 1);
    loader.HoldAsyncLoadManager();
    // The hold is placed on the shared load manager, so the test checks both the loader's own flag
    // and the manager's.
    EXPECT_TRUE(GetAsyncLoadManager().IsHoldingNextFileExecution());
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    loader.CheckLowMemory();
    EXPECT_TRUE(loader.IsHoldingAsyncLoadManager()) << "work is queued";
    PumpRead(loader);
    // This step finishes the last load but does not let go yet. The hold ends with the next step,
    // which starts with no work left.
    loader.CheckLowMemory();
    EXPECT_TRUE(loader.IsHoldingAsyncLoadManager());
    loader.CheckLowMemory();
    EXPECT_FALSE(loader.IsHoldingAsyncLoadManager());
    EXPECT_FALSE(GetAsyncLoadManager().IsHoldingNextFileExecution());

    loader.HoldAsyncLoadManager();
    ASSERT_NE(loader.QueueLoadRequest(1, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    world.mViewportSuspended = true;
    // The request is still queued, so the loader is not idle; the suspended viewports alone are
    // enough to end the hold.
    loader.CheckLowMemory();
    EXPECT_FALSE(loader.IsHoldingAsyncLoadManager());
}

TEST_F(cZoneLoaderTest, NoReadStartsWhileTheLevelVacatesItsLoadHeap) {
    cZoneAsyncLoader& loader = MakeLoader();
    const std::string path = WriteFile("v.bin", 300, 5);
    ASSERT_NE(loader.QueueLoadRequest(0, 0, path.c_str(), PIECE, 0, nullptr, &mParams, 0), nullptr);
    loader.SetLoadAndDecompHeapVacating(true);
    // Even a priority 0 request has to wait while the heap is being vacated. It keeps its place in
    // the queue and is read on the first pass after that ends.
    Pass(loader);
    EXPECT_EQ(loader.GetCurrentRequest(), nullptr);
    EXPECT_EQ(loader.GetQueueCount(0), 1);
    loader.SetLoadAndDecompHeapVacating(false);
    PumpRead(loader);
    EXPECT_EQ(loader.GetCreationCount(0), 1);
}

}  // namespace

namespace {

// Keeps a copy of each record it is given. The copy still points at the loaded buffer, which the
// test then has to free itself.
class cRecordingAsset : public cStreamingAssetCallback {
public:
    void OnFinished(const tStreamingAssetRecord& record) override { mRecords.push_back(record); }
    bool IsReady() override { return true; }
    int32_t GetThreadList() override { return 0; }
    std::vector<tStreamingAssetRecord> mRecords;
};

// The streaming system's priority 2 is the loader's most urgent 0, priority 1 stays 1, and other
// values such as 0 or 7 become 2. The value -1 passes through unchanged, and AddAsset() queues
// nothing for it.
TEST(ZoneStreamingBridge, MapsPrioritiesAndRefusesUnwantedAssets) {
    EXPECT_EQ(cZoneStreamingBridge::LoaderPriority(1), 1);
    EXPECT_EQ(cZoneStreamingBridge::LoaderPriority(2), 0);
    EXPECT_EQ(cZoneStreamingBridge::LoaderPriority(0), 2);
    EXPECT_EQ(cZoneStreamingBridge::LoaderPriority(7), 2);
    EXPECT_EQ(cZoneStreamingBridge::LoaderPriority(-1), -1);
}

TEST_F(cZoneLoaderTest, StreamingSystemAssetsLoadThroughTheBridge) {
    cZoneAsyncLoader& loader = MakeLoader();
    cZoneStreamingBridge bridge;
    cRecordingAsset callback;
    const std::string path = WriteFile("stream.bin", 1500, 0x77);
    tZoneStreamingAsset asset;
    asset.mFileName = path.c_str();
    asset.mParams = &mParams;

    // Without a loader nothing is queued.
    int32_t handle = bridge.AddAsset(&asset, 2, &callback, 0);
    // The handle is valid even though nothing was queued; the failure shows only in the asset's
    // status. It still has to be released like any other.
    ASSERT_GE(handle, 0);
    EXPECT_EQ(bridge.GetAssetStatus(handle), ASSET_INVALID);
    bridge.ReleaseAsset(handle);

    bridge.Attach(&loader);
    EXPECT_TRUE(bridge.IsAttached());
    handle = bridge.AddAsset(&asset, -1, &callback, 0);
    EXPECT_EQ(bridge.GetAssetStatus(handle), ASSET_INVALID) << "priority -1 queues nothing";
    bridge.ReleaseAsset(handle);
    EXPECT_EQ(loader.GetNumQueued(), 0);

    handle = bridge.AddAsset(&asset, 2, &callback, 0);
    ASSERT_EQ(bridge.GetAssetStatus(handle), ASSET_LOADING);
    ASSERT_EQ(loader.GetQueueCount(0), 1) << "streaming priority 2 is loader priority 0";
    EXPECT_EQ(loader.GetCurrentRequest(), nullptr);
    PumpRead(loader);
    // RunMainStep() does the main-thread work here in place of CheckLowMemory(). The callback is
    // called only when DeliverFinished() runs after it.
    EXPECT_TRUE(bridge.RunMainStep());
    bridge.DeliverFinished(0, false);
    ASSERT_EQ(callback.mRecords.size(), 1u);
    EXPECT_EQ(callback.mRecords[0].mOperation.mStatus, ASYNCFILESTATUS_DONE);
    ASSERT_NE(callback.mRecords[0].mOperation.mBuffer, nullptr);
    EXPECT_EQ(*static_cast<const uint8_t*>(callback.mRecords[0].mOperation.mBuffer), 0x77);
    cMemSystem::Free(callback.mRecords[0].mOperation.mBuffer);  // the asset's buffer is its user's
    EXPECT_TRUE(mFinished.empty()) << "the streaming system is its owner";
    EXPECT_EQ(loader.GetNumInUse(), 0);
    bridge.ReleaseAsset(handle);

    // Shutdown also detaches the bridge, after which its main step does nothing and returns false.
    // The asset was released before this.
    loader.Shutdown();
    EXPECT_FALSE(bridge.IsAttached());
    EXPECT_FALSE(bridge.RunMainStep());
}

}  // namespace

// A request without stream settings reads into the default heap, which without a game heap is the
// standard one: its buffer must still be freed once the request finishes.
TEST_F(cZoneArchiveTest, ARequestReadIntoTheDefaultHeapFreesItsBuffer) {
    cZoneAsyncLoader& loader = MakeArchiveLoader(2, 600);
    // Left at its defaults on purpose, unlike mParams, which names the fixture's heap.
    const tStreamParams defaults;
    // Level 2 puts the read, the finish and the freeing of the buffer inside this one call, so an
    // assert raised by the free is already recorded when the checks below run.
    ASSERT_NE(loader.QueueLoadRequest(1, ASSETTYPE_TEXTURESET, "e1", PIECE, 2, nullptr, &defaults, 0), nullptr);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(mFinished[0].mHasData);
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("Freed address is not a used block of a game heap."));
    EXPECT_EQ(loader.GetNumInUse(), 0);
}
