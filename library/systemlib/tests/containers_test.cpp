// The fixed-capacity containers: ring arithmetic of the queue, the pools and their report, the
// reference-counted record table and the lazily sorted pair array.
#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_FALSE(huge.Init(int64_t{1} << 30, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(huge.Count(), 0);
    EXPECT_EQ(huge.Data(), nullptr);
    EXPECT_FALSE(huge.Init(-1, MAP_MISC, 0, MEM_PERM));
    EXPECT_FALSE(items.Resize(int64_t{1} << 31, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(items.Count(), 2);
}

struct tCounted {
    tCounted() { ++sLive; }
    ~tCounted() { --sLive; }
    static inline int sLive = 0;
};

TEST(Array, ConstructsAndDestroysEveryElement) {
    {
        cArray<tCounted> items;
        ASSERT_TRUE(items.Init(5, MAP_MISC, 0, MEM_PERM));
        EXPECT_EQ(tCounted::sLive, 5);
    }
    EXPECT_EQ(tCounted::sLive, 0);
}

TEST(Queue, HoldsOneItemFewerThanItsSlots) {
    cQueue<int32_t> queue;
    ASSERT_TRUE(queue.Init(4, MAP_MISC, 0, MEM_PERM));
    EXPECT_TRUE(queue.Empty());
    for (int32_t i = 1; i <= 3; ++i) EXPECT_TRUE(queue.Enqueue(i));
    EXPECT_TRUE(queue.Full());
    EXPECT_EQ(queue.Used(), 3);
    EXPECT_FALSE(queue.Enqueue(4));
    EXPECT_EQ(cAssertRecorder::Take(), std::vector<std::string>{"!Full()"});
    EXPECT_EQ(queue.Used(), 3);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(queue.Dequeue(), i);
    EXPECT_TRUE(queue.Empty());
}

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

TEST(Queue, EnqueueFrontUsesTheSlotBeforeTheOldest) {
    cQueue<int32_t> queue;
    ASSERT_TRUE(queue.Init(4, MAP_MISC, 0, MEM_PERM));
    queue.Enqueue(1);
    EXPECT_TRUE(queue.EnqueueFront(2));  // read 0 -> slot 3
    EXPECT_EQ(queue.GetReadIndex(), 3);
    EXPECT_TRUE(queue.EnqueueFront(3));  // slot 2; write is 1
    EXPECT_TRUE(queue.Full());
    EXPECT_FALSE(queue.EnqueueFront(4));  // slot 1 is the write index
    EXPECT_TRUE(cAssertRecorder::Saw("enquing at the front will make the queue appear empty!"));
    cAssertRecorder::Clear();
    EXPECT_EQ(queue.Dequeue(), 3);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_EQ(queue.Dequeue(), 1);
}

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
    EXPECT_EQ(queue.GetReadIndex(), 1);
    EXPECT_NE(queue.Peek(), nullptr);  // the stale slot, asserted
    EXPECT_EQ(cAssertRecorder::Take(), (std::vector<std::string>{"!Empty()", "!Empty()"}));
}

TEST(Queue, WithoutSlotsStoresNothing) {
    cQueue<int32_t> queue;
    EXPECT_FALSE(queue.Enqueue(1));
    EXPECT_FALSE(queue.EnqueueFront(1));
    EXPECT_EQ(queue.Dequeue(), 0);
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.Used(), 0);
    cAssertRecorder::Clear();
}

struct tShape {
    tShape() { ++sConstructed; }
    ~tShape() { ++sDestroyed; }
    int32_t mValue = 42;
    static inline int sConstructed = 0;
    static inline int sDestroyed = 0;
};

TEST(Factory, ReusesFreedSlotsLastInFirstOutAndReportsExhaustion) {
    cFactory<tShape> pool("tCollisionShape");
    ASSERT_TRUE(pool.Init(2, MAP_PHYSICS, 0));
    const int32_t registered = cFactoryRegistry::GetCount();
    EXPECT_EQ(cFactoryRegistry::GetPool(registered - 1), &pool);

    tShape* a = pool.Allocate();
    tShape* b = pool.Allocate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mValue, 42);
    EXPECT_EQ(pool.GetWatermark(), 2);

    testsupport::cFinalSwitch final(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(), nullptr);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate! Increase the max count!"));
    cAssertRecorder::Clear();
    const std::string rule(87, '-');
    char row[128];
    snprintf(row, sizeof(row), "%-32s %-9d %-9d %-9d %-12d\n", "tCollisionShape", 2, 2, 2,
             static_cast<int>(pool.GetTotalSize()));
    EXPECT_EQ(report.rfind("\n\n" + rule +
                               "\nFactory info\nName                             Watermark Max       "
                               "Current   TotalSize   \n",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find(row), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - rule.size() - 1), rule + "\n");

    tShape* freed = a;
    const int destroyed = tShape::sDestroyed;
    pool.Free(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(tShape::sDestroyed, destroyed + 1);
    EXPECT_EQ(pool.GetCurrent(), 1);
    EXPECT_EQ(pool.Allocate(), freed);
    EXPECT_EQ(pool.GetWatermark(), 2);
    EXPECT_TRUE(pool.Contains(b));
    tShape outside;
    EXPECT_FALSE(pool.Contains(&outside));

    pool.Shutdown();
    EXPECT_EQ(cFactoryRegistry::GetCount(), registered - 1);
    EXPECT_EQ(pool.GetMaxCount(), 0);
}

TEST(Factory, SecondReleaseAndStrayObjectsAssertAndChangeNothing) {
    cFactory<tShape> pool("tPropCollisionInfo");
    ASSERT_TRUE(pool.Init(3, MAP_PHYSICS, 0));
    tShape* a = pool.Allocate();
    tShape* b = pool.Allocate();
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
    EXPECT_EQ(first, again);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second, b);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(), nullptr);
    testing::internal::GetCapturedStdout();
    cAssertRecorder::Clear();
    EXPECT_TRUE(pool.Contains(pool.GetLastObject()));
    EXPECT_FALSE(pool.InBlock(pool.GetLastObject() + 1));
}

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

TEST(FactoryRegistry, UnregisterSwapsWithTheLastAndThirtyThirdPoolStaysOut) {
    const int32_t before = cFactoryRegistry::GetCount();
    std::vector<cFactory<int32_t>*> pools;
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

    if (pools.size() >= 2) {
        cFactoryBase* last = cFactoryRegistry::GetPool(cFactoryRegistry::MAX_FACTORIES - 1);
        EXPECT_EQ(cFactoryRegistry::Unregister(pools[0]), before);
        EXPECT_EQ(cFactoryRegistry::GetPool(before), last);
        EXPECT_EQ(cFactoryRegistry::Unregister(pools[0]), cFactoryRegistry::MAX_FACTORIES - 1);  // not found
    }
    for (cFactory<int32_t>* pool : pools) delete pool;
    extra.Shutdown();
    EXPECT_EQ(cFactoryRegistry::GetCount(), before);
}

struct tRecord : cRefCounted {
    int32_t mPayload = 0;
};

TEST(RefManager, HandsOutIndicesAndReturnsThemAtZero) {
    cRefManager<tRecord> manager(2, MAP_MISC);
    EXPECT_STREQ(manager.GetName(), "Unknown ref manager");
    const int32_t a = manager.AllocateHandle();
    const int32_t b = manager.AllocateHandle();
    EXPECT_NE(a, -1);
    EXPECT_NE(b, -1);
    EXPECT_EQ(manager.AllocateHandle(), -1);
    EXPECT_EQ(manager.GetHighWaterMark(), 3);
    manager.Validate();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    EXPECT_EQ(manager.AddRef(a), 2);
    EXPECT_EQ(manager.Release(a), 1);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.Release(a), 0);
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.Release(-1), 0);
    manager.Validate();
    EXPECT_EQ(manager.AllocateHandle(), a);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(RefManager, AFreeRecordIsNeitherReleasedNorRevived) {
    cRefManager<tRecord> manager(3, MAP_MISC);
    const int32_t a = manager.AllocateHandle();
    const int32_t b = manager.AllocateHandle();
    EXPECT_EQ(manager.Release(a), 0);
    cAssertRecorder::Clear();
    // A second release must not free the index again nor swap a free position into the used part.
    EXPECT_EQ(manager.Release(a), 0);
    EXPECT_EQ(manager.AddRef(a), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    EXPECT_EQ(manager.GetRecord(a)->GetRefCount(), 0);
    EXPECT_EQ(manager.GetCount(), 1);
    cAssertRecorder::Clear();
    manager.Validate();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(manager.GetRecord(b)->GetRefCount(), 1);
}

TEST(RefManager, PendingListHoldsReleasedIndicesUntilFreed) {
    cRefManager<tRecord> manager(3, MAP_MISC, "a name that is longer than thirty-one characters");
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

TEST(RefManager, ValidateReportsCountsThatDisagreeWithThePool) {
    cRefManager<tRecord> manager(2, MAP_MISC);
    const int32_t a = manager.AllocateHandle();
    manager.GetRecord(a)->ReleaseRef();  // held, but its count is 0
    manager.GetRecord(1 - a)->AddRef();  // free, but counted
    manager.Validate();
    EXPECT_TRUE(cAssertRecorder::Saw("object.GetRefCount() > 0"));
    EXPECT_TRUE(cAssertRecorder::Saw("object.GetRefCount() == 0"));
    EXPECT_FALSE(cAssertRecorder::Saw("mIndexLocation[mIndices[i]] == i"));
    cAssertRecorder::Clear();
}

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
    pairs.Append(static_cast<int32_t>(0x80000000u), 3);
    EXPECT_FALSE(pairs.IsSorted());
    EXPECT_EQ(pairs.Find(static_cast<int32_t>(0x80000000u)), 0);
    EXPECT_EQ(pairs.Find(9), 3);
}

TEST(SortedPairArray, SortIsStableForEqualKeys) {
    for (const int32_t COUNT : {1, 2, 19, 20, 21, 41, 79, 1000}) {
        SCOPED_TRACE(COUNT);
        cSortedPairArray pairs;
        ASSERT_TRUE(pairs.Init(COUNT, MAP_MISC, 0, MEM_PERM));
        std::mt19937 random(COUNT);
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t i = 0; i < COUNT; ++i) {
            const int32_t key = static_cast<int32_t>(random() % 37) - 18;
            pairs.Append(key, i);
            expected.push_back({key, i});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        pairs.Find(0);
        for (int32_t i = 0; i < COUNT; ++i) {
            ASSERT_EQ(pairs.GetPair(i).mKey, expected[i].first) << i;
            ASSERT_EQ(pairs.GetPair(i).mValue, expected[i].second) << i;
        }
    }
}

TEST(SortedPairArray, RefusesOversizedCapacityAndAppendsPastTheEnd) {
    cSortedPairArray huge;
    EXPECT_FALSE(huge.Init(0x20000000, MAP_MISC, 0, MEM_PERM));
    EXPECT_EQ(huge.GetCapacity(), 0);
    cSortedPairArray pairs;
    ASSERT_TRUE(pairs.Init(1, MAP_MISC, 0, MEM_PERM));
    EXPECT_TRUE(pairs.Append(1, 1));
    EXPECT_FALSE(pairs.Append(2, 2));
    EXPECT_EQ(pairs.GetCount(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
}

}  // namespace
