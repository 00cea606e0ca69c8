// The fixed-capacity containers: ring arithmetic of the queue, the pools and their report, the
// reference-counted record table and the lazily sorted pair array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/systemlib/templates/array.h"
#include "library/systemlib/templates/factory.h"
#include "library/systemlib/templates/queue.h"
#include "library/systemlib/templates/refmanager.h"
#include "library/systemlib/templates/sortedpairarray.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// Growing and shrinking keep the elements that fit: index 3 still holds 13 after growing to 6, and
// index 1 holds 11 after the cut to 2. A refused request leaves an array as it was.
TEST(Array, InitResizeAndOversizedRequests) {
    cArray<int32_t> items;
    ASSERT_TRUE(items.Init(4, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(items.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) items[i] = i + 10;
    ASSERT_TRUE(items.Resize(6, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(items.Count(), 6);
    EXPECT_EQ(items[3], 13);
    ASSERT_TRUE(items.Resize(2, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items[1], 11);

    // 2^30 elements of 4 bytes is 2^32 bytes: one more than 32 bits can say.
    cArray<int32_t> huge;
    // The count is passed in 64 bits so that the byte size can be checked before it is narrowed.
    // In 32 bits, 2^32 bytes would wrap to 0 and look like a tiny request.
    EXPECT_FALSE(huge.Init(int64_t{1} << 30, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(huge.Count(), 0);
    EXPECT_EQ(huge.Data(), nullptr);
    EXPECT_FALSE(huge.Init(-1, MAP_MISC, 0, MEM_PERM));
    // The failed resize must not release or cut the existing storage, so the count stays at 2.
    EXPECT_FALSE(items.Resize(int64_t{1} << 31, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(items.Count(), 2);
}

// Counts living objects: the default constructor adds one and the destructor takes one away. The
// count is shared by all instances, so it has to be back at 0 when a test ends.
struct tCounted {
    tCounted() { ++sLive; }
    ~tCounted() { --sLive; }
    static inline int sLive = 0;
};

// The inner braces end the array's life before the last check, so the count there shows what its
// destructor did.
TEST(Array, ConstructsAndDestroysEveryElement) {
    {
        cArray<tCounted> items;
        ASSERT_TRUE(items.Init(5, MAP_MISC, 0, MEM_PERM));
        EXPECT_EQ(tCounted::sLive, 5);
    }
    EXPECT_EQ(tCounted::sLive, 0);
}

// Equal read and write indices mean an empty queue, so one slot has to stay unused: four slots
// hold three items. A fourth is refused with an assertion and leaves the stored ones alone.
TEST(Queue, HoldsOneItemFewerThanItsSlots) {
    cQueue<int32_t> queue;
    ASSERT_TRUE(queue.Init(4, MAP_MISC, 0, MEM_PERM));
    EXPECT_TRUE(queue.Empty());
    for (int32_t i = 1; i <= 3; ++i) EXPECT_TRUE(queue.Enqueue(i));
    EXPECT_TRUE(queue.Full());
    EXPECT_EQ(queue.Used(), 3);
    EXPECT_FALSE(queue.Enqueue(4));
    // These tests have no fixture that clears the recorder, so a test that provokes assertions
    // takes or clears them itself. Otherwise a later check for a count of 0 would fail.
    EXPECT_EQ(cAssertRecorder::Take(), std::vector<std::string>{"!Full()"});
    EXPECT_EQ(queue.Used(), 3);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(queue.Dequeue(), i);
    EXPECT_TRUE(queue.Empty());
}

// Three items in and out bring both indices to 3. The next item goes into slot 3 and the write
// index wraps to 0, so the number in use is (0 - 3) mod 4 = 1.
TEST(Queue, WrapsAround) {
    cQueue<int32_t> queue;
    ASSERT_TRUE(queue.Init(4, MAP_MISC, 0, MEM_PERM));
    for (int32_t i = 0; i < 3; ++i) queue.Enqueue(i);
    for (int32_t i = 0; i < 3; ++i) queue.Dequeue();
    queue.Enqueue(7);
    EXPECT_EQ(queue.GetReadIndex(), 3);
    EXPECT_EQ(queue.GetWriteIndex(), 0);
    EXPECT_EQ(queue.Used(), 1);
    EXPECT_EQ(*queue.Peek(), 7);
    queue.Enqueue(8);  // write 0 -> 1, read 3: (1 - 3) mod 4 = 2
    EXPECT_EQ(queue.Used(), 2);
    EXPECT_EQ(queue.Dequeue(), 7);
    EXPECT_EQ(queue.Dequeue(), 8);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The read index steps back first and the item goes into that slot, so items put at the front come
// out in reverse order of insertion, ahead of the older ones.
TEST(Queue, EnqueueFrontUsesTheSlotBeforeTheOldest) {
    cQueue<int32_t> queue;
    ASSERT_TRUE(queue.Init(4, MAP_MISC, 0, MEM_PERM));
    queue.Enqueue(1);
    EXPECT_TRUE(queue.EnqueueFront(2));  // read 0 -> slot 3
    EXPECT_EQ(queue.GetReadIndex(), 3);
    EXPECT_TRUE(queue.EnqueueFront(3));  // slot 2; write is 1
    EXPECT_TRUE(queue.Full());
    // Stepping back from slot 2 would put the read index on 1, equal to the write index, and a
    // full queue would look empty. The call is refused and the three items remain.
    EXPECT_FALSE(queue.EnqueueFront(4));  // slot 1 is the write index
    EXPECT_TRUE(cAssertRecorder::Saw("enquing at the front will make the queue appear empty!"));
    cAssertRecorder::Clear();
    EXPECT_EQ(queue.Dequeue(), 3);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_EQ(queue.Dequeue(), 1);
}

// An empty dequeue returns zeros rather than the old contents of the slot, and it does not move
// the read index. Peek differs: it still hands out a pointer to the slot.
TEST(Queue, EmptyDequeueAssertsAndGivesAValueInitialisedItem) {
    struct tRecord {
        int32_t a;
        float b;
    };
    cQueue<tRecord> queue;
    ASSERT_TRUE(queue.Init(3, MAP_MISC, 0, MEM_PERM));
    queue.Enqueue({5, 2.0f});
    queue.Dequeue();
    const tRecord taken = queue.Dequeue();
    EXPECT_EQ(taken.a, 0);
    EXPECT_EQ(taken.b, 0.0f);
    // One successful dequeue moved the index from 0 to 1. The empty one after it must not advance
    // it, or the read index would pass the write index.
    EXPECT_EQ(queue.GetReadIndex(), 1);
    EXPECT_NE(queue.Peek(), nullptr);  // the stale slot, asserted
    EXPECT_EQ(cAssertRecorder::Take(), (std::vector<std::string>{"!Empty()", "!Empty()"}));
}

// A queue on which Init was not called has no storage. Adding fails, Dequeue gives 0 and Peek
// gives null.
TEST(Queue, WithoutSlotsStoresNothing) {
    cQueue<int32_t> queue;
    EXPECT_FALSE(queue.Enqueue(1));
    EXPECT_FALSE(queue.EnqueueFront(1));
    EXPECT_EQ(queue.Dequeue(), 0);
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.Used(), 0);
    cAssertRecorder::Clear();
}

// Shows that a pool runs constructors and destructors: the value 42 comes from construction. The
// totals are shared by several tests, so a test compares them with a value it saved earlier.
struct tShape {
    tShape() { ++sConstructed; }
    ~tShape() { ++sDestroyed; }
    int32_t mValue = 42;
    static inline int sConstructed = 0;
    static inline int sDestroyed = 0;
};

// Follows one pool of two slots through exhaustion, the printed report, reuse of a freed slot and
// shutdown.
TEST(Factory, ReusesFreedSlotsLastInFirstOutAndReportsExhaustion) {
    cFactory<tShape> pool("tCollisionShape");
    ASSERT_TRUE(pool.Init(2, MAP_PHYSICS, 0));
    const int32_t registered = cFactoryRegistry::GetCount();
    // A newly registered pool takes the last position, which is the count minus one.
    EXPECT_EQ(cFactoryRegistry::GetPool(registered - 1), &pool);

    tShape* a = pool.Allocate();
    tShape* b = pool.Allocate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mValue, 42);
    EXPECT_EQ(pool.GetWatermark(), 2);

    testsupport::cFinalSwitch final(0);
    // The report goes to standard output, so it is captured around the one allocation that fails.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(), nullptr);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate! Increase the max count!"));
    cAssertRecorder::Clear();
    const std::string rule(87, '-');
    char row[128];
    // Both slots are taken, so watermark, maximum and current are 2. The widths must match those
    // of the report, since the row is searched for as exact text.
    snprintf(row, sizeof(row), "%-32s %-9d %-9d %-9d %-12d\n", "tCollisionShape", 2, 2, 2,
             static_cast<int>(pool.GetTotalSize()));
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // report begins with the heading.
    EXPECT_EQ(report.rfind("\n\n" + rule +
                               "\nFactory info\nName                             Watermark Max       "
                               "Current   TotalSize   \n",
                           0),
              0u)
        << report;
    // Other pools may be registered at this time, so the row may stand anywhere in the report.
    EXPECT_NE(report.find(row), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - rule.size() - 1), rule + "\n");

    // Free sets the caller's pointer to null, so the address is saved first to recognise the slot
    // when it is handed out again.
    tShape* freed = a;
    const int destroyed = tShape::sDestroyed;
    pool.Free(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(tShape::sDestroyed, destroyed + 1);
    EXPECT_EQ(pool.GetCurrent(), 1);
    EXPECT_EQ(pool.Allocate(), freed);
    // The watermark is the highest number in use at one time. Going from two to one and back
    // leaves it at 2.
    EXPECT_EQ(pool.GetWatermark(), 2);
    EXPECT_TRUE(pool.Contains(b));
    tShape outside;
    EXPECT_FALSE(pool.Contains(&outside));

    pool.Shutdown();
    EXPECT_EQ(cFactoryRegistry::GetCount(), registered - 1);
    EXPECT_EQ(pool.GetMaxCount(), 0);
}

// Three wrong releases are tried: an object that is already free, an address inside a slot and an
// object from elsewhere. Each is refused with an assertion, without running a destructor or
// touching the free list.
TEST(Factory, SecondReleaseAndStrayObjectsAssertAndChangeNothing) {
    cFactory<tShape> pool("tPropCollisionInfo");
    ASSERT_TRUE(pool.Init(3, MAP_PHYSICS, 0));
    tShape* a = pool.Allocate();
    tShape* b = pool.Allocate();
    // The first release clears the variable it is given, so a second pointer is needed to release
    // the same object again.
    tShape* again = a;
    pool.Free(a);
    const int destroyed = tShape::sDestroyed;
    pool.Free(again);  // already on the free list
    EXPECT_TRUE(cAssertRecorder::Saw("already free"));
    cAssertRecorder::Clear();
    EXPECT_EQ(tShape::sDestroyed, destroyed);
    EXPECT_EQ(pool.GetCurrent(), 1);
    EXPECT_NE(again, nullptr);  // the caller's pointer is left alone too

    // Inside the block but not at an object, and outside it: both refused.
    tShape* inside = reinterpret_cast<tShape*>(reinterpret_cast<unsigned char*>(b) + 1);
    pool.Free(inside);
    tShape outside;
    tShape* stray = &outside;
    pool.Free(stray);
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    cAssertRecorder::Clear();
    EXPECT_TRUE(pool.InBlock(inside));
    EXPECT_FALSE(pool.Contains(inside));
    EXPECT_EQ(pool.GetCurrent(), 1);

    // The free list is intact: two takes give the two free slots, the third runs dry.
    tShape* first = pool.Allocate();
    tShape* second = pool.Allocate();
    // The last slot released is the first one handed out. The second take then gets the slot that
    // was still unused.
    EXPECT_EQ(first, again);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second, b);
    // Running dry prints the report. The capture just keeps it out of the test output, and its
    // text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(), nullptr);
    testing::internal::GetCapturedStdout();
    cAssertRecorder::Clear();
    EXPECT_TRUE(pool.Contains(pool.GetLastObject()));
    EXPECT_FALSE(pool.InBlock(pool.GetLastObject() + 1));
}

// A capacity of 0 is a valid setting: Init succeeds, but the pool stays out of the registry, so
// the report printed by the failing allocation does not name it.
TEST(Factory, EmptyPoolIsNotRegisteredAndNeverAllocates) {
    const int32_t before = cFactoryRegistry::GetCount();
    cFactory<tShape> pool("cZone");
    EXPECT_TRUE(pool.Init(0, MAP_MISC, 0));
    EXPECT_EQ(cFactoryRegistry::GetCount(), before);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(), nullptr);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(report.find("cZone"), std::string::npos);
    cAssertRecorder::Clear();
}

// Fills the registry to its limit and then initialises one more pool. That raises one assertion,
// yet Init succeeds and the pool can be used, because registration serves the registry and not
// allocation.
TEST(FactoryRegistry, UnregisterSwapsWithTheLastAndThirtyThirdPoolStaysOut) {
    const int32_t before = cFactoryRegistry::GetCount();
    std::vector<cFactory<int32_t>*> pools;
    // The registry is shared by the whole program, so the loop starts from the current count
    // instead of assuming that it is empty.
    for (int32_t i = before; i < cFactoryRegistry::MAX_FACTORIES; ++i) {
        pools.push_back(new cFactory<int32_t>("tJointObject"));
        ASSERT_TRUE(pools.back()->Init(1, MAP_MISC, 0));
    }
    EXPECT_EQ(cFactoryRegistry::GetCount(), cFactoryRegistry::MAX_FACTORIES);
    cFactory<int32_t> extra("extra");
    ASSERT_TRUE(extra.Init(1, MAP_MISC, 0));
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
    EXPECT_EQ(cFactoryRegistry::GetCount(), cFactoryRegistry::MAX_FACTORIES);
    int32_t* value = extra.Allocate();  // it still works
    EXPECT_NE(value, nullptr);
    extra.Free(value);

    // With two pools or more, the first and the last are different, which the check of the swap
    // depends on.
    if (pools.size() >= 2) {
        cFactoryBase* last = cFactoryRegistry::GetPool(cFactoryRegistry::MAX_FACTORIES - 1);
        // Removal returns the position the pool had. The last entry moves there to close the gap,
        // so positions are not stable across removals.
        EXPECT_EQ(cFactoryRegistry::Unregister(pools[0]), before);
        EXPECT_EQ(cFactoryRegistry::GetPool(before), last);
        // A pool that is not found yields the current count as its position, which the first
        // removal has just lowered by one.
        EXPECT_EQ(cFactoryRegistry::Unregister(pools[0]), cFactoryRegistry::MAX_FACTORIES - 1);  // not found
    }
    // Deleting a pool takes it out of the registry if it is there. The first one is already out,
    // and the count must still end where it began.
    for (cFactory<int32_t>* pool : pools) delete pool;
    extra.Shutdown();
    EXPECT_EQ(cFactoryRegistry::GetCount(), before);
}

// The strides fit a four-byte link word placed after the object and then rounded up to the
// alignment: 60 + 4 = 64, and 64 + 4 = 68 becomes 80 at alignment 16. The smallest case shows a
// least alignment applied: 1 + 4 = 5 becomes 8.
TEST(FactoryPool, KeepsItsLinkWordBehindEachObjectOnAnAlignedStride) {
    struct tCase {
        uint32_t mObjectSize;
        uint32_t mAlignment;
        uint32_t mStride;
    };
    const tCase cases[] = {{64, 16, 80}, {60, 4, 64}, {1024, 256, 1280}, {492, 16, 496}, {1, 1, 8}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mObjectSize);
        FactoryPool pool("cRenderMesh ptr", c.mObjectSize, c.mAlignment);
        EXPECT_EQ(pool.GetStride(), c.mStride);
        ASSERT_TRUE(pool.Init(3, MAP_RENDER, 0));
        EXPECT_EQ(pool.GetTotalSize(), static_cast<int32_t>(3 * c.mStride));
        void* objects[3];
        for (void*& object : objects) {
            object = pool.Allocate();
            ASSERT_NE(object, nullptr);
            // The pool's own alignment is asked for, since it can be larger than the one
            // requested, as with the one-byte object.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % pool.GetAlignment(), 0u);
            // Filling the whole object would destroy a link word stored inside it. The release and
            // the allocation below still work because the word lies behind the object.
            std::memset(object, 0xA5, c.mObjectSize);  // the whole payload is the caller's
        }
        EXPECT_FALSE(pool.HasFreeObject());
        // Unlike Allocate, this form treats a full pool as a normal answer: null, with no
        // assertion.
        EXPECT_EQ(pool.TryAllocate(), nullptr);
        EXPECT_EQ(cAssertRecorder::Count(), 0u) << "trying reports nothing";
        void* middle = objects[1];
        pool.Free(objects[1]);
        EXPECT_EQ(objects[1], nullptr);
        EXPECT_TRUE(pool.HasFreeObject());
        EXPECT_EQ(pool.TryAllocate(), middle);
        // The storage runs from its first to its last byte; the objects' range ends at the last one's start.
        const unsigned char* last = pool.GetLastObject();
        EXPECT_TRUE(pool.InStorage(pool.GetFirstObject()));
        // With a stride of 80 the three objects start at 0, 80 and 160. Offset 239 is the last
        // byte of the storage and 240 is outside, while the range of InBlock already ends at 160.
        EXPECT_TRUE(pool.InStorage(last + c.mStride - 1));
        EXPECT_FALSE(pool.InStorage(last + c.mStride));
        EXPECT_FALSE(pool.InStorage(pool.GetFirstObject() - 1));
        EXPECT_FALSE(pool.InBlock(last + 1));
    }
}

// The payload tells records apart, so a test can see which one it was given. The reference count
// comes from the base.
struct tRecord : cRefCounted {
    int32_t mPayload = 0;
};

// A new handle starts with one reference. AddReference and Release return the count that remains,
// and the release that reaches 0 gives the index back.
TEST(RefManager, HandsOutIndicesAndReturnsThemAtZero) {
    cRefManager<tRecord> manager(2, MAP_MISC);
    EXPECT_STREQ(manager.GetName(), "Unknown ref manager");
    const int32_t a = manager.AllocateHandle();
    const int32_t b = manager.AllocateHandle();
    EXPECT_NE(a, -1);
    EXPECT_NE(b, -1);
    EXPECT_EQ(manager.AllocateHandle(), -1);
    // The mark is 3 for a table of 2 because the attempt that failed is counted too, showing how
    // many were wanted.
    EXPECT_EQ(manager.GetHighWaterMark(), 3);
    manager.Validate();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    EXPECT_EQ(manager.AddReference(a), 2);
    EXPECT_EQ(manager.Release(a), 1);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.Release(a), 0);
    EXPECT_EQ(manager.GetCount(), 1);
    // A handle of -1 is accepted silently, as the unchanged assertion count at the end of the test
    // shows.
    EXPECT_EQ(manager.Release(-1), 0);
    manager.Validate();
    EXPECT_EQ(manager.AllocateHandle(), a);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Misuse of a released handle raises one assertion per call and returns 0. The other record and
// the index tables stay intact, which Validate confirms.
TEST(RefManager, AFreeRecordIsNeitherReleasedNorRevived) {
    cRefManager<tRecord> manager(3, MAP_MISC);
    const int32_t a = manager.AllocateHandle();
    const int32_t b = manager.AllocateHandle();
    EXPECT_EQ(manager.Release(a), 0);
    cAssertRecorder::Clear();
    // A second release must not free the index again nor swap a free position into the used part.
    EXPECT_EQ(manager.Release(a), 0);
    EXPECT_EQ(manager.AddReference(a), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    EXPECT_EQ(manager.GetRecord(a)->GetRefCount(), 0);
    EXPECT_EQ(manager.GetCount(), 1);
    cAssertRecorder::Clear();
    manager.Validate();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(manager.GetRecord(b)->GetRefCount(), 1);
}

// With the pending list on, a last release only queues the index. It still counts as in use until
// FreePending, so the handle cannot be given to someone else in the meantime.
TEST(RefManager, PendingListHoldsReleasedIndicesUntilFreed) {
    cRefManager<tRecord> manager(3, MAP_MISC, "a name that is longer than thirty-one characters");
    // The stored name is cut to 31 characters.
    EXPECT_STREQ(manager.GetName(), "a name that is longer than thir");
    ASSERT_TRUE(manager.EnablePendingList());
    const int32_t a = manager.AllocateHandle();
    EXPECT_EQ(manager.Release(a), 0);
    EXPECT_EQ(manager.GetPendingCount(), 1);
    EXPECT_EQ(manager.GetPending(0), a);
    EXPECT_EQ(manager.GetCount(), 1);
    manager.FreePending();
    EXPECT_EQ(manager.GetCount(), 0);
}

// Changes counts directly on the records, behind the manager's back, so that they contradict the
// pool. The index tables themselves stay consistent, hence no assertion about them.
TEST(RefManager, ValidateReportsCountsThatDisagreeWithThePool) {
    cRefManager<tRecord> manager(2, MAP_MISC);
    const int32_t a = manager.AllocateHandle();
    manager.GetRecord(a)->ReleaseRef();  // held, but its count is 0
    // The table has two records, so 1 - a is the one not handed out.
    manager.GetRecord(1 - a)->AddRef();  // free, but counted
    manager.Validate();
    EXPECT_TRUE(cAssertRecorder::Saw("object.GetRefCount() > 0"));
    EXPECT_TRUE(cAssertRecorder::Saw("object.GetRefCount() == 0"));
    EXPECT_FALSE(cAssertRecorder::Saw("mIndexLocation[mIndices[i]] == i"));
    cAssertRecorder::Clear();
}

TEST(RefManager, FreshTableGivesLowestHandlesFirstAndAReleasedOneComesBack) {
    constexpr int32_t CAPACITY = 5;
    cRefManager<tRecord> manager(CAPACITY, MAP_MISC, "cTextureStateManager");
    for (int32_t n = 0; n < CAPACITY; ++n) EXPECT_EQ(manager.AllocateHandle(), n);
    EXPECT_EQ(manager.AllocateHandle(), -1);
    EXPECT_EQ(manager.GetHighWaterMark(), CAPACITY + 1);
    // Releasing from 3 upwards leaves 0, 1 and 2 in their positions. The mark of 6 does not drop
    // when records are returned.
    for (int32_t n = 3; n < CAPACITY; ++n) manager.Release(n);
    EXPECT_EQ(manager.GetHighWaterMark(), CAPACITY + 1);

    // 0, 1, 2 in use; releasing 0 moves the last used handle into its position.
    EXPECT_EQ(manager.Release(0), 0);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetHandleAt(0), 2);
    EXPECT_EQ(manager.GetHandleAt(1), 1);
    // Two records are in use, so position 2 is past the used part and gives -1, although an index
    // is still stored there.
    EXPECT_EQ(manager.GetHandleAt(2), -1);
    EXPECT_FALSE(manager.IsValid(0));
    EXPECT_TRUE(manager.IsValid(2));
    EXPECT_EQ(manager.AllocateHandle(), 0);
    manager.Validate();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// GetObject returns a reference and so cannot say that there is no record. It falls back to record
// 0, while GetRecord can answer null. The calls that change counts must not use that fallback.
TEST(RefManager, OutOfRangeHandlesReadRecordZeroAndWriteNothing) {
    cRefManager<tRecord> manager(3, MAP_MISC);
    const int32_t first = manager.AllocateHandle();
    manager.GetRecord(first)->mPayload = 7;
    // Two negative handles, the first index past a table of 3, and one far beyond it.
    for (const int32_t handle : {-1, -5, 3, 40000}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(&manager.GetObject(handle), &manager.GetObject(0));
        EXPECT_EQ(manager.GetObject(handle).mPayload, 7);
        EXPECT_EQ(manager.GetRecord(handle), nullptr);
        EXPECT_FALSE(manager.IsValid(handle));
        EXPECT_EQ(manager.AddReference(handle), 0);
        EXPECT_EQ(manager.Release(handle), 0);
    }
    cAssertRecorder::Clear();
    EXPECT_EQ(manager.GetObject(0).GetRefCount(), 1) << "record 0 kept its count";
    EXPECT_EQ(manager.GetCount(), 1);
}

// The free record is spoilt first and the used one second, the reverse of the expected reports.
// The order seen therefore comes from Validate and not from the order of the changes.
TEST(RefManager, ValidateChecksTheIndexTablesThenTheUsedThenTheFreeRecords) {
    cRefManager<tRecord> manager(2, MAP_MISC);
    const int32_t a = manager.AllocateHandle();
    manager.GetRecord(1 - a)->AddRef();  // free, but counted
    manager.GetRecord(a)->ReleaseRef();  // held, but its count is 0
    cAssertRecorder::Clear();
    manager.Validate();
    const std::vector<std::string> seen = cAssertRecorder::Take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "object.GetRefCount() > 0");
    EXPECT_EQ(seen[1], "object.GetRefCount() == 0");
}

// A table whose last releases are counted, as a manager frees its device objects there.
struct tCountingTable : cRefManager<tRecord> {
    using cRefManager<tRecord>::cRefManager;
    // Called when a record loses its last reference, so the list shows which records were freed
    // and in what order.
    void OnLastRelease(int32_t handle) override { mFreed.push_back(handle); }
    std::vector<int32_t> mFreed;
};

// The records hold 3, 1 and 2 references, and still each is reported freed once. Both modes must
// end with an empty table and nothing pending.
TEST(RefManager, ReleaseAllDropsEveryReferenceOfEveryRecordInUse) {
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        tCountingTable table(4, MAP_MISC);
        if (pending) {
            ASSERT_TRUE(table.EnablePendingList());
        }
        const int32_t a = table.AllocateHandle();
        const int32_t b = table.AllocateHandle();
        const int32_t c = table.AllocateHandle();
        table.AddReference(a);
        table.AddReference(a);
        table.AddReference(c);
        table.ReleaseAll();
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(table.GetPendingCount(), 0);
        // Without a pending list each release moves the last used record to the front; with one the
        // released records stay where they are until the end.
        EXPECT_EQ(table.mFreed, pending ? (std::vector<int32_t>{a, b, c}) : (std::vector<int32_t>{a, c, b}));
        table.Validate();
        EXPECT_EQ(cAssertRecorder::Count(), 0u);
        // The index freed last is the next one handed out: b in the first mode, c in the second.
        EXPECT_EQ(table.AllocateHandle(), pending ? c : b) << "the pool is whole again";
    }
}

// Handles 0 to 3 get payloads 0, 1, 0, 1. After handle 1 is released the order in use is 0, 3, 2,
// so the first odd record is 3. Released records are skipped even though their payload is still
// odd.
TEST(RefManager, FindFirstSearchesRecordsInUseInIterationOrder) {
    cRefManager<tRecord> manager(4, MAP_MISC);
    for (int32_t n = 0; n < 4; ++n) manager.GetRecord(manager.AllocateHandle())->mPayload = n % 2;
    manager.Release(1);  // handle 3 takes position 1
    auto odd = [](const tRecord& record) { return record.mPayload == 1; };
    EXPECT_EQ(manager.FindFirst(odd), 3);
    manager.Release(3);
    EXPECT_EQ(manager.FindFirst(odd), -1);
}

// The pool's indices are signed 16-bit numbers, so 32767 is the largest capacity. A larger request
// is reduced with one assertion instead of being refused.
TEST(RefManager, CapacityAboveTheSixteenBitPoolIsCut) {
    cRefManager<tRecord> manager(40000, MAP_MISC);
    EXPECT_EQ(manager.GetCapacity(), 32767);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
}

// A key alone finds the oldest entry stored under it. A key with a name also compares the stored
// text, which separates names that share a key.
TEST(NamedRefManager, FindsByKeyAndStoredNameAndForgetsAtTheLastRelease) {
    cNamedRefManager<tRecord> shaders(4, MAP_MISC, "cPixelShaderManager");
    // Two names under one key, as two names with one hash would be.
    const int32_t first = shaders.AllocateHandle(0x1234u, "lit");
    const int32_t second = shaders.AllocateHandle(0x1234u, "unlit");
    const int32_t other = shaders.AllocateHandle(0x99u);
    // The key 0x99 was appended after 0x1234 and is smaller, so the pairs are out of order until
    // the next search sorts them.
    EXPECT_FALSE(shaders.GetPairs().IsSorted());
    EXPECT_EQ(shaders.FindHandle(0x1234u, "unlit"), second);
    EXPECT_EQ(shaders.FindHandle(0x1234u, "lit"), first);
    EXPECT_EQ(shaders.FindHandle(0x1234u, "dark"), -1);
    EXPECT_EQ(shaders.FindHandle(0x1234u), first);
    EXPECT_EQ(shaders.FindHandle(0x99u), other);
    EXPECT_EQ(shaders.FindHandle(0x98u), -1);
    EXPECT_EQ(shaders.GetObject(first).GetRefCount(), 1) << "finding adds no reference";

    shaders.AddReference(first);
    // A release that leaves a reference must keep the entry findable. The pair is removed with the
    // last one.
    EXPECT_EQ(shaders.Release(first), 1);
    EXPECT_EQ(shaders.FindHandle(0x1234u, "lit"), first);
    EXPECT_EQ(shaders.Release(first), 0);
    EXPECT_EQ(shaders.FindHandle(0x1234u, "lit"), -1);
    EXPECT_EQ(shaders.FindHandle(0x1234u), second);
    EXPECT_EQ(shaders.GetPairs().GetCount(), 2);
    shaders.ReleaseAll();
    EXPECT_EQ(shaders.GetPairs().GetCount(), 0);
    const int32_t again = shaders.AllocateHandle(1u);
    EXPECT_EQ(shaders.FindHandle(1u), again);
    // After ReleaseAll an old key must not lead to a handle that has since been given to a new
    // entry.
    EXPECT_EQ(shaders.FindHandle(0x99u), -1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The stored length includes the terminator, so the stem is the longest name that fits whole.
// Cutting before hashing gives a long name and its stem the same key.
TEST(NamedRefManager, ANameIsCutToTheStoredLengthBeforeItIsHashed) {
    cNamedRefManager<tRecord> table(2, MAP_MISC);
    const std::string stem(cNamedRefManager<tRecord>::MAX_STORED_NAME - 1, 'x');
    const std::string longName = stem + "_diffuse";
    const int32_t handle = table.AllocateHandleByName(longName.c_str());
    EXPECT_EQ(table.GetStoredName(handle), stem);
    EXPECT_EQ(table.GetKey(handle), HashName(stem.c_str()));
    // Whatever follows the stored length cannot tell two names apart: both name the stored text.
    EXPECT_EQ(table.FindHandleByName((stem + "_normal").c_str()), handle);
    EXPECT_EQ(table.FindHandleByName(stem.c_str()), handle);
    EXPECT_EQ(table.FindHandleByName("x"), -1);
}

// Find returns a position in the sorted order, while GetObjectByKey returns the stored value: key
// 5 has position 1 but value 0. Appending does not sort; the next search does.
TEST(SortedPairArray, SortsOnFindAndSearchesSigned) {
    cSortedPairArray pairs;
    ASSERT_TRUE(pairs.Init(8, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(pairs.Find(1), -1);
    pairs.Append(5, 0);
    pairs.Append(-3, 1);
    pairs.Append(9, 2);
    EXPECT_FALSE(pairs.IsSorted());
    EXPECT_EQ(pairs.Find(-3), 0);
    EXPECT_TRUE(pairs.IsSorted());
    EXPECT_EQ(pairs.Find(9), 2);
    EXPECT_EQ(pairs.Find(4), -1);
    EXPECT_EQ(pairs.GetObjectByKey(5), 0);
    EXPECT_EQ(pairs.GetObjectByKey(4), INVALID_HANDLE);
    // Read as a signed number this key is the smallest possible, so it sorts to the front and
    // moves 9 from position 2 to 3. An unsigned comparison would put it last.
    pairs.Append(static_cast<int32_t>(0x80000000u), 3);
    EXPECT_FALSE(pairs.IsSorted());
    EXPECT_EQ(pairs.Find(static_cast<int32_t>(0x80000000u)), 0);
    EXPECT_EQ(pairs.Find(9), 3);
}

// The value is the order of appending, so comparing with a stable sort of the same pairs reveals
// two equal keys that changed places.
TEST(SortedPairArray, SortIsStableForEqualKeys) {
    for (const int32_t COUNT : {1, 2, 19, 20, 21, 41, 79, 1000}) {
        SCOPED_TRACE(COUNT);
        cSortedPairArray pairs;
        ASSERT_TRUE(pairs.Init(COUNT, MAP_MISC, 0, MEM_PERM));
        std::mt19937 random(COUNT);
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t i = 0; i < COUNT; ++i) {
            // The keys range from -18 to 18, just 37 different values, so the counts of 41 and
            // above are certain to contain repeats.
            const int32_t key = static_cast<int32_t>(random() % 37) - 18;
            pairs.Append(key, i);
            expected.push_back({key, i});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The search is made for its side effect: it sorts the pairs. Whether the key 0 exists
        // does not matter.
        pairs.Find(0);
        for (int32_t i = 0; i < COUNT; ++i) {
            ASSERT_EQ(pairs.GetPair(i).mKey, expected[i].first) << i;
            ASSERT_EQ(pairs.GetPair(i).mValue, expected[i].second) << i;
        }
    }
}

TEST(SortedPairArray, FindFirstGivesTheFirstOfEqualKeysAndRemovalKeepsTheOrder) {
    cSortedPairArray pairs;
    ASSERT_TRUE(pairs.Init(6, MAP_MISC, 0, MEM_PERM));
    // The value is the count before the append, so the values are 0 to 4. Sorted, the pairs are
    // 2:1, 4:0, 4:2, 4:4 and 9:3.
    for (const int32_t key : {4, 2, 4, 9, 4}) pairs.Append(key, pairs.GetCount());
    EXPECT_EQ(pairs.FindFirst(4), 1);  // after 2
    EXPECT_EQ(pairs.GetPair(1).mValue, 0);
    EXPECT_EQ(pairs.FindFirst(3), -1);
    EXPECT_EQ(pairs.FindFirst(10), -1);
    // Removes 4:0 and moves the later pairs down by one. The order holds, so no new sort is
    // needed, and position 1 now has the value 2.
    pairs.RemoveAt(1);
    EXPECT_TRUE(pairs.IsSorted());
    EXPECT_EQ(pairs.FindFirst(4), 1);
    EXPECT_EQ(pairs.GetPair(1).mValue, 2);
    EXPECT_EQ(pairs.Find(9), 3);
    // A position past the four remaining pairs is refused with an assertion and removes nothing.
    pairs.RemoveAt(7);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
    EXPECT_EQ(pairs.GetCount(), 4);
}

TEST(SortedPairArray, RefusesOversizedCapacityAndAppendsPastTheEnd) {
    cSortedPairArray huge;
    // At 8 bytes a pair, 2^29 pairs need 2^32 bytes, which 32 bits cannot express. The refused
    // array keeps a capacity of 0.
    EXPECT_FALSE(huge.Init(0x20000000, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(huge.GetCapacity(), 0);
    cSortedPairArray pairs;
    ASSERT_TRUE(pairs.Init(1, MAP_MISC, 0, MEM_PERM));
    EXPECT_TRUE(pairs.Append(1, 1));
    // The capacity is fixed at Init. An append to a full array returns false with one assertion,
    // and the pair already stored stays.
    EXPECT_FALSE(pairs.Append(2, 2));
    EXPECT_EQ(pairs.GetCount(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
}

}  // namespace
