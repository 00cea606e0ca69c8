// Load requests and their priority queues: global object ids, the deferral limit, the load buffer's
// memory rule, one completion per read, the ring's capacity and order, and the timed re-examination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/zoneasyncloaderqueue.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"

namespace {

TEST(GlobalObjectId, FieldsAndDecoding) {
    // The fields from the top are 4 bits of type, 7 of level, 5 of zone and 16 of index: 2 << 28
    // is 0x20000000, 0x55 << 21 is 0x0AA00000, 7 << 16 is 0x00070000, and with 0x1234 they add up
    // to 0x2AA71234.
    const uint32_t id = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0x55, 7, 0x1234);
    EXPECT_EQ(id, 0x2AA71234u);
    EXPECT_EQ(GLOBALOBJ_GET_TYPE(id), 2u);
    EXPECT_EQ(GLOBALOBJ_GET_LEVEL(id), 0x55u);
    EXPECT_EQ(GLOBALOBJ_GET_ZONEID(id), 7u);

    // The decoded index also says which list it belongs to. Static geometry gives the plain index,
    // a prop inside a zone gets bit 31, and a prop with no zone, where the zone field is 31, gets
    // bit 30 instead. Other types, such as the async object here, decode to -1 and 0xFFFFFFFF.
    struct tCase {
        uint32_t mType, mZone;
        bool mValid;
        int32_t mZoneOut;
        uint32_t mIndexOut;
    } cases[] = {
        {GLOBALOBJTYPE_STATICGEOMETRY, 4, true, 4, 0x0042u},
        {GLOBALOBJTYPE_ZONEPROP, 4, true, 4, 0x80000042u},
        {GLOBALOBJTYPE_ZONEPROP, GLOBALOBJ_NO_ZONE, true, 31, 0x40000042u},
        {GLOBALOBJTYPE_ASYNCOBJ, 4, false, -1, 0xFFFFFFFFu},
    };
    for (const tCase& c : cases) {
        // The recorder is shared, so it is cleared per case; otherwise the message from one case
        // could be seen in the next.
        testsupport::cAssertRecorder::Clear();
        // Starts from 0 so that the -1 expected for an invalid type proves that the outputs are
        // written on failure as well.
        int32_t zone = 0;
        uint32_t index = 0;
        EXPECT_EQ(DecodeGlobalObjectId(MakeGlobalObjectId(c.mType, 1, c.mZone, 0x42), &zone, &index), c.mValid);
        EXPECT_EQ(zone, c.mZoneOut);
        EXPECT_EQ(index, c.mIndexOut);
        EXPECT_EQ(testsupport::cAssertRecorder::Saw("Invalid type!"), !c.mValid);
    }
    testsupport::cAssertRecorder::Clear();
}

TEST(ZoneLoadRequest, DeferralLimitIsTwoHundredFiftySixFramesNotCountingWhileMemoryIsFreed) {
    cZoneLoadRequest request;
    request.Acquire();
    // The first check marks the request as deferred and starts the wait at frame 100. Frame 355 is
    // 255 frames later and still allowed; frame 356 makes it 256 and the check fails.
    EXPECT_TRUE(request.CheckDeferralLimit(100, 0));
    EXPECT_NE(request.mFlags & LOADREQ_DEFERRED, 0u);
    EXPECT_TRUE(request.CheckDeferralLimit(355, 0));
    EXPECT_FALSE(request.CheckDeferralLimit(356, 0));
    // While the unloader works (state above 1) the wait starts again from the current frame.
    EXPECT_TRUE(request.CheckDeferralLimit(500, 2));
    // State 1 does not restart the wait, so it runs from frame 500: 755 - 500 = 255 passes and 756
    // - 500 = 256 fails.
    EXPECT_TRUE(request.CheckDeferralLimit(755, 1));
    EXPECT_FALSE(request.CheckDeferralLimit(756, 1));
    // Release has to clear the flag and the start frame, or the next user of this request would
    // inherit an old wait and reach the limit early.
    request.Release();
    EXPECT_EQ(request.mFlags, 0u);
    EXPECT_EQ(request.mDeferralFrame, 0);
    EXPECT_FALSE(request.IsInUse());
}

TEST(ZoneLoadRequest, CompressedEntriesNeedTheirWorkingSpace) {
    // The space depends on the kind of compression passed in. Kind 0 needs none, so it adds
    // nothing to a buffer.
    EXPECT_EQ(DecompressionWorkingSpace(1), 6144u);
    EXPECT_EQ(DecompressionWorkingSpace(2), 1024u);
    EXPECT_EQ(DecompressionWorkingSpace(0), 0u);
}

// A heap of its own, so its free figures are known.
class cLoadBufferHeap : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 0x40000;
    void SetUp() override {
        mMemory.resize(HEAP_SIZE + 64);
        mHeap = cMemSystem::RegisterHeap(mMemory.data(), HEAP_SIZE, "Load test heap", 0);
        ASSERT_GT(mHeap, 0);
    }
    // Runs before the fixture's members are destroyed, so the heap is unregistered while mMemory
    // still holds its storage.
    void TearDown() override { cMemSystem::UnregisterHeap(mHeap); }
    std::vector<uint8_t> mMemory;
    int32_t mHeap = 0;
};

TEST_F(cLoadBufferHeap, BufferLeavesTheReserveFreeUnlessForced) {
    tStreamParams params;
    params.mHeap = mHeap;
    params.mMode = MEM_PERM;
    params.mPool = MAP_TEMP;
    const uint32_t largest = cMemSystem::GetLargestFree(mHeap, 256);
    // Makes sure the sizes computed below stay positive: they subtract the reserve and then up to
    // 0x1000 more from the largest free block.
    ASSERT_GT(largest, LOADREQ_BUFFER_RESERVE + 0x1000);
    // Exactly at the limit (padded size + reserve == largest free) is refused.
    const uint32_t atLimit = (largest - LOADREQ_BUFFER_RESERVE) & ~0x7FFu;
    // With a granularity of 1 the padding adds nothing, so this size plus the reserve equals the
    // largest free block exactly. The rule needs strictly more than that to be free.
    const uint32_t refused = largest - LOADREQ_BUFFER_RESERVE;
    EXPECT_EQ(cZoneLoadRequest::AllocateLoadBuffer(refused, params, 1, false), nullptr);
    // The same size as the refused call. Forcing gives up the reserve, not the need for a block
    // that large, which the heap does have here.
    void* forced = cZoneLoadRequest::AllocateLoadBuffer(refused, params, 1, true);
    EXPECT_NE(forced, nullptr);
    // Given back before the next allocation, which relies on the largest free block measured at
    // the start.
    cMemSystem::Free(forced);
    // One granule below the rounded limit. If 0x5A00 bytes were left after the reserve, atLimit
    // would be 0x5800 and this request 0x5000.
    void* fits = cZoneLoadRequest::AllocateLoadBuffer(atLimit - 0x800, params, 0x800, false);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fits) % 0x800, 0u) << "the file system's granularity aligns the buffer";
    EXPECT_TRUE(cMemSystem::IsInHeap(mHeap, fits));
    cMemSystem::Free(fits);
}

// One completion per read: what the sink receives.
struct tSinkLog {
    std::vector<tLoadCompletion> mCompletions;
    std::vector<std::string> mMissing;
};
// The sinks are plain function pointers with an untyped context, so the log travels as
// mSinkContext and is cast back here. The completion is stored by value and can be examined after
// the call.
void RecordCompletion(void* context, const tLoadCompletion& completion) {
    static_cast<tSinkLog*>(context)->mCompletions.push_back(completion);
}
// Storing into a std::string copies the text, so the log does not depend on the request keeping
// its file name.
void RecordMissing(void* context, const char* name) { static_cast<tSinkLog*>(context)->mMissing.push_back(name); }

TEST(ZoneLoadRequest, EachReadEndsInOneCompletionAndLateOnesAreDropped) {
    tSinkLog log;
    cZoneLoadRequest request;
    request.mSink = RecordCompletion;
    request.mMissingSink = RecordMissing;
    request.mSinkContext = &log;
    request.Acquire();
    request.SetFileName("data/zones/z01.big");
    // Puts the request by hand into the state of a read under way with handle 5, so that
    // completions can be fed to it without a file system.
    request.mLoadState = LOADSTATE_READING;
    request.mReadHandle = 5;

    char data[16] = {};
    // A completion is matched by handle: 4 is not 5, so it is ignored and the request goes on
    // waiting for its own.
    request.OnFinished({4, ASYNCFILESTATUS_DONE, 16, data, 16, 16, -1});  // not this read's handle
    EXPECT_TRUE(log.mCompletions.empty());
    request.OnFinished({5, ASYNCFILESTATUS_DONE, 16, data, 16, 16, -1});
    ASSERT_EQ(log.mCompletions.size(), 1u);
    EXPECT_EQ(log.mCompletions[0].mRequest, &request);
    EXPECT_EQ(log.mCompletions[0].mResult.mBuffer, data);
    // The state moves on with the delivery. The request stays acquired until its owner calls
    // Release.
    EXPECT_EQ(request.mLoadState, LOADSTATE_LOADED);

    // Aborted and released: a completion arriving afterwards is not delivered.
    request.Release();
    // Carries the handle that was valid before Release, and must still be dropped: the buffer
    // belongs to a load that nobody waits for any more.
    request.OnFinished({5, ASYNCFILESTATUS_DONE, 16, data, 16, 16, -1});
    EXPECT_EQ(log.mCompletions.size(), 1u);

    // A failed read: the owner is finished without data and the name is reported missing once.
    request.Acquire();
    request.SetFileName("data/zones/missing.big");
    request.mLoadState = LOADSTATE_READING;
    // No handle was set after this Acquire, and an error with handle -1 still reaches the sinks.
    // They were set once at the top, so they survive Release and Acquire.
    request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
    // A failure is delivered too, with a null buffer and size 0, so an owner that counts its
    // outstanding loads still gets its one answer. The sink must therefore be ready for a null
    // buffer.
    ASSERT_EQ(log.mCompletions.size(), 2u);
    EXPECT_EQ(log.mCompletions[1].mResult.mBuffer, nullptr);
    EXPECT_EQ(log.mCompletions[1].mResult.mSize, 0u);
    EXPECT_EQ(log.mMissing, std::vector<std::string>{"data/zones/missing.big"});
    request.Release();
}

TEST(ZoneLoadRequest, FileNameIsCutToItsRoom) {
    cZoneLoadRequest request;
    const std::string longName(400, 'n');
    request.SetFileName(longName.c_str());
    // 400 characters are cut to 255, which with the terminator takes 256 bytes.
    EXPECT_EQ(std::string(request.GetFileName()), std::string(255, 'n'));
    // Null is accepted and clears the earlier name, so a stale one cannot stay behind.
    request.SetFileName(nullptr);
    EXPECT_STREQ(request.GetFileName(), "");
}

// ---- Queue ----

tTicks gTestNow = 0;
// Handed to the queue in place of a real clock. Tests set gTestNow and call Update, so the timing
// checks need no sleeping and do not depend on the machine's speed.
tTicks TestClock() { return gTestNow; }

// An owner whose answers the tests set.
class cTestOwner : public cLoadRequestOwner {
public:
    // The remainder keeps the lookup inside the table, so indices 64 apart share a priority. The
    // tests use small indices.
    int32_t GetObjectPriority(uint32_t id) override { return mPriorityByIndex[GLOBALOBJ_GET_INDEX(id) % 64]; }
    int32_t GetUnloadThreshold() override { return mThreshold; }
    bool HasDetailPartner(uint32_t id) override { return GLOBALOBJ_GET_INDEX(id) == mPartnerIndex; }
    int32_t GetStreamingAssetPriority(uint32_t index) override { return mStreamingPriority[index % 8]; }
    bool IsPrioritySwitchOn() override { return mSwitch; }
    int32_t GetFreeSlots(int32_t priority) override { return mFreeSlots[priority]; }
    void CancelLoadRequest(int32_t priority, cZoneLoadRequest* request) override {
        (void)priority;
        mCancelled.push_back(request);
    }
    // Returning true accepts the request, and the queue then drops it from its own ring. The
    // request is recorded with its target priority so that tests can check both.
    bool MoveLoadRequest(int32_t priority, cZoneLoadRequest* request) override {
        mMoved.push_back({priority, request});
        return true;
    }
    uint32_t ResolveAsyncObjectId(uint32_t id) override { return mRowIds[GLOBALOBJ_GET_INDEX(id) % 8]; }

    int32_t mPriorityByIndex[64] = {};
    int32_t mThreshold = 100;
    // Matches none of the small indices in use, so by default no object has a detail partner.
    uint32_t mPartnerIndex = 0xFFFF;
    int32_t mStreamingPriority[8] = {};
    bool mSwitch = true;
    // Indexed by priority, 0 to 2. 100 free slots is far above the reserve, so moves are not held
    // back unless a test lowers a value.
    int32_t mFreeSlots[3] = {100, 100, 100};
    uint32_t mRowIds[8] = {};
    std::vector<cZoneLoadRequest*> mCancelled;
    std::vector<std::pair<int32_t, cZoneLoadRequest*>> mMoved;
    int32_t mExamined = 0;
};

class cQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimer();
        // The clock is a global and keeps the value the previous test left, so it goes back to 0
        // before a queue is built.
        gTestNow = 0;
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    static tTicks At(float seconds) { return SecondsToTicks(seconds); }

    // More requests than the 160 slots, so the wrap test can refill a partly emptied ring with
    // requests it has not used yet.
    cZoneLoadRequest mRequests[200];
    cZoneLoadRequest* mSlots[160] = {};
};

TEST_F(cQueueTest, HoldsCapacityLessOneAndRefusesTheNext) {
    cZoneAsyncLoaderQueue queue(0, mSlots, 160, TestClock);
    // A ring of 160 slots takes 159 entries. The 160th is refused with a recorded assert and the
    // count is left as it was.
    for (int32_t i = 0; i < 159; ++i) ASSERT_TRUE(queue.Enqueue(&mRequests[i]));
    EXPECT_EQ(queue.GetCount(), 159);
    EXPECT_TRUE(queue.IsFull(true));
    EXPECT_FALSE(queue.Enqueue(&mRequests[159]));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("queue full on enqueue"));
    EXPECT_EQ(queue.GetCount(), 159);
    // Order is kept through the wrap.
    for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(queue.Dequeue(), &mRequests[i]);
    // 59 entries remain after 100 dequeues, and 40 more make 99. By then 199 entries have gone
    // into 160 slots, so the write position has wrapped.
    for (int32_t i = 159; i < 199; ++i) ASSERT_TRUE(queue.Enqueue(&mRequests[i]));
    for (int32_t i = 100; i < 199; ++i) ASSERT_EQ(queue.Dequeue(), &mRequests[i]);
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("queue empty on dequeue"));
}

TEST_F(cQueueTest, ReserveCountsEightOrFewerFreeSlotsAsFull) {
    cZoneAsyncLoaderQueue queue(1, mSlots, 20, TestClock);
    // Free slots are counted against the full capacity: 20 - 11 = 9 is just above the reserve of
    // 8, and one more entry reaches it. Passing true lets the caller use the reserve, so the same
    // queue is not full.
    for (int32_t i = 0; i < 11; ++i) queue.Enqueue(&mRequests[i]);
    EXPECT_FALSE(queue.IsFull(false));  // 9 free
    queue.Enqueue(&mRequests[11]);
    EXPECT_TRUE(queue.IsFull(false));  // 8 free
    EXPECT_FALSE(queue.IsFull(true));
}

TEST_F(cQueueTest, RemoveAtKeepsTheOrderWithoutGaps) {
    cZoneAsyncLoaderQueue queue(0, mSlots, 6, TestClock);
    // Start near the end of the ring so the removal crosses the wrap.
    for (int32_t i = 0; i < 4; ++i) queue.Enqueue(&mRequests[190]);
    // Four entries in and out leave the ring empty with its start at slot 4. The five that follow
    // occupy slots 4, 5, 0, 1 and 2.
    for (int32_t i = 0; i < 4; ++i) queue.Dequeue();
    for (int32_t i = 0; i < 5; ++i) queue.Enqueue(&mRequests[i]);
    {
        // The caller holds the queue's mutex around RemoveAt. The inner scope releases it before
        // the queue is used again.
        cMutexLock lock(queue.GetMutex());
        // RemoveAt takes a slot of the ring, not a distance from the front: (4 + 2) % 6 = 0 is the
        // slot of the third entry, request 2. Peek below counts from the front.
        queue.RemoveAt((4 + 2) % 6);
    }
    ASSERT_EQ(queue.GetCount(), 4);
    const int32_t expected[] = {0, 1, 3, 4};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(queue.Peek(i), &mRequests[expected[i]]);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(queue.Dequeue(), &mRequests[expected[i]]);
}

TEST_F(cQueueTest, ValidityRules) {
    cTestOwner owner;
    owner.mPriorityByIndex[1] = 50;    // below the threshold
    owner.mPriorityByIndex[2] = 5000;  // wants 2
    owner.mPriorityByIndex[3] = 9000;  // wants 1
    owner.mPartnerIndex = 4;
    owner.mPriorityByIndex[4] = 10;
    owner.mStreamingPriority[0] = -1;
    owner.mStreamingPriority[1] = 1;
    owner.mStreamingPriority[2] = 2;
    owner.mStreamingPriority[3] = 7;
    // An async object is judged by the id its row resolves to. Row 5 leads to prop 1, whose
    // priority of 50 is below the threshold of 100, so the request is removed.
    owner.mRowIds[5] = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 1);
    // The rows differ by one condition at a time. Priority 10 is below the threshold, but static
    // geometry 4 is kept for its detail partner while prop 4 is not. A keep flag or an animation
    // bank survives a low priority too. Streaming priorities -1, 1, 2 and 7 mean remove, queue 1,
    // queue 0 and queue 2.
    struct tCase {
        uint32_t mId;
        int32_t mAsset;
        uint32_t mFlags;
        int32_t mQueue;
        int32_t mAnswer;
        int32_t mPriority;
    } cases[] = {
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 1), ASSETTYPE_MODEL, LOADREQ_KEEP, 1, VALIDITY_KEEP, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 1), ASSETTYPE_MODEL, 0, 1, VALIDITY_REMOVE, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 0, 2, 4), ASSETTYPE_MODEL, 0, 1, VALIDITY_KEEP, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 4), ASSETTYPE_MODEL, 0, 1, VALIDITY_REMOVE, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 2), ASSETTYPE_TEXTURESET, 0, 1, VALIDITY_MOVE, 2},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 2), ASSETTYPE_TEXTURESET, 0, 2, VALIDITY_KEEP, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 3), ASSETTYPE_MERGEDARCHIVE, 0, 2, VALIDITY_MOVE, 1},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 2, 1), ASSETTYPE_ANIMATIONBANK, 0, 1, VALIDITY_KEEP, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ASYNCOBJ, 0, 31, 5), ASSETTYPE_MODEL, 0, 1, VALIDITY_REMOVE, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 0, 2, 0), 0, 0, 2, VALIDITY_MOVE, 1},
        {MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 0, 2, 0), 0, 0, 1, VALIDITY_KEEP, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 0), 10, 0, 2, VALIDITY_REMOVE, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 1), 10, 0, 2, VALIDITY_MOVE, 1},
        {MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 2), 10, 0, 2, VALIDITY_MOVE, 0},
        {MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 3), 10, 0, 1, VALIDITY_MOVE, 2},
        {MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, 31, 3), 0, 0, 1, VALIDITY_KEEP, 0},
    };
    for (const tCase& c : cases) {
        cZoneLoadRequest request;
        request.mObjID = c.mId;
        request.mAssetType = c.mAsset;
        request.mFlags = c.mFlags;
        const tLoadRequestValidity answer = cZoneAsyncLoaderQueue::CheckValidity(request, c.mQueue, owner);
        EXPECT_EQ(answer.mAnswer, c.mAnswer) << std::hex << c.mId;
        // The target priority has a meaning for a move alone; the zeros in the other rows are not
        // compared.
        if (c.mAnswer == VALIDITY_MOVE) {
            EXPECT_EQ(answer.mPriority, c.mPriority) << std::hex << c.mId;
        }
    }
    // A move needs more than the reserve of free slots in the target.
    owner.mFreeSlots[1] = 8;
    // The same piece moved from queue 2 to queue 1 in the table. With 8 free slots in queue 1 the
    // move is held back, and the answer is to keep the request where it is, not to remove it.
    cZoneLoadRequest piece;
    piece.mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 0, 2, 0);
    EXPECT_EQ(cZoneAsyncLoaderQueue::CheckValidity(piece, 2, owner).mAnswer, VALIDITY_KEEP);
}

TEST_F(cQueueTest, UpdateRunsEveryThirtiethSecondOverEightOrAllAfterASecond) {
    cTestOwner owner;
    cZoneLoadRequest* slots[64] = {};
    cZoneAsyncLoaderQueue queue(2, slots, 64, TestClock);
    // Twenty zone pieces, each wanting priority 1: every examined one moves.
    for (int32_t i = 0; i < 20; ++i) {
        mRequests[i].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 0, 1, i);
        queue.Enqueue(&mRequests[i]);
    }
    // Updates are at least 1/30 s apart, about 0.033 s, so 0.02 s after the start nothing is
    // examined.
    gTestNow = At(0.02f);
    queue.Update(owner);
    EXPECT_TRUE(owner.mMoved.empty()) << "too soon after the start";
    gTestNow = At(0.05f);
    queue.Update(owner);
    // A normal update examines 8 entries from the front, so requests 0 to 7 move, in order.
    ASSERT_EQ(owner.mMoved.size(), 8u);
    EXPECT_EQ(owner.mMoved[0].first, 1);
    EXPECT_EQ(owner.mMoved[0].second, &mRequests[0]);
    EXPECT_EQ(owner.mMoved[7].second, &mRequests[7]);
    gTestNow = At(0.07f);
    queue.Update(owner);
    EXPECT_EQ(owner.mMoved.size(), 8u) << "0.02 s after the last update";
    // 20 - 8 = 12: a moved request leaves this queue at once, and the skipped update changed
    // nothing.
    EXPECT_EQ(queue.GetCount(), 12);

    // More than a second since the last full scan: all the rest.
    gTestNow = At(1.1f);
    // The full scan has its own timer. Over a second has passed since the start, so the remaining
    // 12 are examined in one go instead of 8.
    queue.Update(owner);
    EXPECT_EQ(owner.mMoved.size(), 20u);
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(cQueueTest, UpdateCancelsUnwantedAndKeepsMovesWhileTheSwitchIsOff) {
    cTestOwner owner;
    owner.mSwitch = false;
    cZoneLoadRequest* slots[16] = {};
    cZoneAsyncLoaderQueue queue(1, slots, 16, TestClock);
    mRequests[0].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 0);  // released
    mRequests[1].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 3);  // wants 2
    mRequests[2].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, 31, 0);  // released
    owner.mStreamingPriority[0] = -1;
    owner.mStreamingPriority[3] = 7;
    for (int32_t i = 0; i < 3; ++i) queue.Enqueue(&mRequests[i]);
    // Long enough for an update but under a second, so this is a normal pass of up to 8 entries,
    // which covers all three.
    gTestNow = At(0.5f);
    queue.Update(owner);
    // Both unwanted requests go in the same pass, the first and the last. Removing an entry during
    // the scan must not make it skip the one that takes its place.
    EXPECT_EQ(owner.mCancelled, (std::vector<cZoneLoadRequest*>{&mRequests[0], &mRequests[2]}));
    EXPECT_TRUE(owner.mMoved.empty());
    // Request 1 wants queue 2, but with the switch off it stays put. The switch stops moves and
    // has no effect on cancelling.
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue.Peek(0), &mRequests[1]);
}

TEST_F(cQueueTest, DumpPrintsEveryEntry) {
    cTestOwner owner;
    cZoneLoadRequest* slots[8] = {};
    cZoneAsyncLoaderQueue queue(0, slots, 8, TestClock);
    mRequests[0].SetFileName("data/zones/a.big");
    mRequests[0].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_CLOTHING, 0, 31, 0);
    // This request never gets a file name, so the dump prints NULL for it instead of an empty
    // field.
    mRequests[1].mFlags = LOADREQ_SET_TO_IGNORE;
    mRequests[1].mObjID = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, 0, 3, 2);
    owner.mPriorityByIndex[2] = 4321;
    queue.Enqueue(&mRequests[0]);
    queue.Enqueue(&mRequests[1]);
    // Dump writes to standard output, so capturing has to start before the call and end before the
    // checks.
    testing::internal::CaptureStdout();
    queue.Dump(owner, "TEST", &mRequests[1]);
    const std::string text = testing::internal::GetCapturedStdout();
    char prefix[32];
    // Output lines start with the address of the queue, padded to at least 8 hex digits, so the
    // expected text is built at run time.
    snprintf(prefix, sizeof(prefix), "[0x%08llx] ",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&queue)));
    // The checks search for whole lines with their exact spacing and leave room for other lines in
    // the dump.
    EXPECT_NE(text.find(std::string(prefix) + "Reported by: TEST\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(prefix) +
                        "index: 0    priority: 0       name: data/zones/a.big  (ordering sensitive)  \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string(prefix) + "index: 1    priority: 4321    name: NULL    (set to ignore)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string(prefix) + "Highlighted request:\n"), std::string::npos);
    // The highlighted request is printed again without its index. Here the priority follows the
    // prefix directly, so the entry's own line, which has "index: 1" in between, cannot satisfy
    // this search.
    EXPECT_NE(text.find(std::string(prefix) + "priority: 4321    name: NULL    (set to ignore)\n"), std::string::npos);
}

}  // namespace
