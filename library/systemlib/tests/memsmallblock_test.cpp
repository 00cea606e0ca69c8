// Small-block managers: when the heap asks its manager, the class order, exhaustion, the fall back to
// the heap, and the free path by address.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/smlblkmanager.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"

using memtest::cTestHeap;

namespace {

// A manager set up on a heap for one test: classes of 32 bytes (2 slots) and 1024 bytes (1 slot).
class SmallBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        cMemoryNanny::Reset();
        mHeap = new cTestHeap(8192);
        mSlots = static_cast<uint8_t*>(std::aligned_alloc(16, 4096));
        mManager = cMemSystem::GetSmallBlockManager(mHeap->Index());
    }
    void TearDown() override {
        mManager->Shutdown();
        std::free(mSlots);
        delete mHeap;
        cMemoryNanny::Reset();
    }
    bool Enable() {
        const tSmlBlkClassSetup classes[] = {{32, 32, 2}, {1024, 1024, 1}};
        return mManager->Setup(classes, 2, mSlots, 4096);
    }
    bool IsSlot(const void* address) const { return address >= mSlots && address < mSlots + 32 * 2 + 1024; }

    testsupport::cFinalSwitch mFinal{0};
    cTestHeap* mHeap = nullptr;
    uint8_t* mSlots = nullptr;
    cSmlBlkManager* mManager = nullptr;
};

}  // namespace

TEST_F(SmallBlocks, DisabledManagersLeaveEveryRequestToTheHeap) {
    EXPECT_FALSE(mManager->IsEnabled());
    EXPECT_FALSE(cSmlBlkManager::AnyEnabled());
    void* data = cMemSystem::Allocate(16, MEM_PERM, mHeap->Index(), MAP_MISC);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(cMemSystem::GetBlockHeader(data)->IsUsed());
    EXPECT_EQ(mHeap->OffsetOf(data), 36);
    EXPECT_EQ(mManager->Allocate(16), nullptr);
    EXPECT_FALSE(mManager->Free(data));
    cMemSystem::Free(data);
    EXPECT_EQ(cMemSystem::GetTotalFree(mHeap->Index()), 8192u - 36);
}

TEST_F(SmallBlocks, WhichRequestsAreOfferedToTheManager) {
    ASSERT_TRUE(Enable());
    struct tCase {
        size_t mSize;
        uint32_t mMode;
        bool mExpectSlot;
    } cases[] = {
        {16, MEM_PERM, true},
        {16, MEM_PERM | MEM_NO_SMALL_BLOCK, false},
        {600, MEM_PERM, false},                     // above 512: not offered
        {600, MEM_PERM | MEM_SMALL_BLOCK, true},    // offered, and the 1024 class serves it
        {1100, MEM_PERM | MEM_SMALL_BLOCK, false},  // offered, no class fits: the heap serves it
    };
    for (const tCase& c : cases) {
        void* data = cMemSystem::Allocate(c.mSize, c.mMode, mHeap->Index(), MAP_MISC);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(IsSlot(data), c.mExpectSlot) << c.mSize << " mode " << c.mMode;
        EXPECT_EQ(cMemSystem::IsInHeap(mHeap->Index(), data), !c.mExpectSlot);
        delete[] static_cast<uint8_t*>(data);  // the global delete routes both kinds back
    }
    EXPECT_EQ(mManager->GetClass(0).mUsed, 0);
    EXPECT_EQ(cMemSystem::GetLargestFree(mHeap->Index(), 4), 8192u - 36);
}

TEST_F(SmallBlocks, ExhaustedClassesArePassedOverAndTheHeapTakesTheTopAfterThem) {
    ASSERT_TRUE(Enable());
    void* first = cMemSystem::Allocate(20, MEM_PERM, mHeap->Index(), MAP_MISC);
    void* second = cMemSystem::Allocate(20, MEM_PERM, mHeap->Index(), MAP_MISC);
    void* third = cMemSystem::Allocate(20, MEM_PERM, mHeap->Index(), MAP_MISC);  // the 1024 class
    EXPECT_EQ(static_cast<uint8_t*>(first), mSlots);
    EXPECT_EQ(static_cast<uint8_t*>(second), mSlots + 32);
    EXPECT_EQ(static_cast<uint8_t*>(third), mSlots + 64);
    EXPECT_EQ(mManager->GetClass(0).mUsed, 2);
    EXPECT_EQ(mManager->GetClass(1).mPeak, 1);
    // Every class exhausted: the heap serves it, from the top end whatever the caller asked.
    void* fourth = cMemSystem::Allocate(20, MEM_PERM, mHeap->Index(), MAP_MISC);
    ASSERT_TRUE(cMemSystem::IsInHeap(mHeap->Index(), fourth));
    EXPECT_EQ(cMemSystem::GetBlockHeader(fourth)->GetMode() & (MEM_TEMP | MEM_PERM), MEM_TEMP);
    EXPECT_EQ(mHeap->OffsetOf(fourth), 8192 - 20);
    cMemSystem::Free(second);
    EXPECT_EQ(mManager->GetClass(0).mUsed, 1);
    EXPECT_EQ(mManager->GetClass(0).mPeak, 2);
    EXPECT_EQ(cMemSystem::Allocate(20, MEM_PERM, mHeap->Index(), MAP_MISC), second);  // the freed slot again
    for (void* data : {first, second, third, fourth}) cMemSystem::Free(data);
}

TEST_F(SmallBlocks, AnAddressOffASlotBoundaryIsNotTheManagers) {
    ASSERT_TRUE(Enable());
    void* slot = mManager->Allocate(8);
    ASSERT_EQ(slot, mSlots);
    EXPECT_FALSE(mManager->Free(mSlots + 8));
    EXPECT_FALSE(mManager->Free(mSlots + 4096));
    EXPECT_TRUE(mManager->Free(slot));
    EXPECT_EQ(mManager->GetClass(0).mUsed, 0);
}

TEST_F(SmallBlocks, SetUpRefusesWhatCannotWorkAndRangesMustNotOverlap) {
    const tSmlBlkClassSetup misaligned[] = {{24, 24, 4}};
    EXPECT_FALSE(mManager->Setup(misaligned, 1, mSlots, 4096));
    const tSmlBlkClassSetup tooBig[] = {{32, 32, 200}};
    EXPECT_FALSE(mManager->Setup(tooBig, 1, mSlots, 4096));
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 2u);
    EXPECT_FALSE(mManager->IsEnabled());
    EXPECT_TRUE(cMemSystem::CheckSmallBlockRanges());
    ASSERT_TRUE(Enable());
    EXPECT_FALSE(Enable());  // already set up
    testsupport::cAssertRecorder::Clear();
    cSmlBlkManager* other = cMemSystem::GetSmallBlockManager(mHeap->Index() == 1 ? 2 : 1);
    const tSmlBlkClassSetup classes[] = {{32, 32, 2}};
    ASSERT_TRUE(other->Setup(classes, 1, mSlots + 32, 64));
    EXPECT_FALSE(cMemSystem::CheckSmallBlockRanges());
    other->Shutdown();
    EXPECT_TRUE(cMemSystem::CheckSmallBlockRanges());
}

// Sixteen classes in an order unrelated to their sizes: every request size goes to the first class in
// table order that accepts it; handing out every slot goes through the classes in table order; every
// slot frees, and no address off a slot does.
TEST_F(SmallBlocks, SixteenClassesServeInTableOrderAndFreeOnlyTheirSlots) {
    tSmlBlkClassSetup classes[cSmlBlkManager::MAX_CLASSES];
    int32_t total = 0;
    for (int32_t i = 0; i < cSmlBlkManager::MAX_CLASSES; ++i) {
        int32_t slotSize = 16 * (1 + (i * 7) % 11);  // 16 to 176 bytes, unsorted
        classes[i] = {slotSize - 4 * (i % 3), slotSize, 1 + i % 3};
        total += slotSize * classes[i].mSlotCount;
    }
    ASSERT_LE(total, 4096);
    ASSERT_TRUE(mManager->Setup(classes, cSmlBlkManager::MAX_CLASSES, mSlots, 4096));
    for (int32_t size = 1; size <= 200; ++size) {
        SCOPED_TRACE(size);
        int32_t expected = 0;
        while (expected < cSmlBlkManager::MAX_CLASSES && classes[expected].mLargestRequest < size) ++expected;
        void* slot = mManager->Allocate(static_cast<size_t>(size));
        if (expected == cSmlBlkManager::MAX_CLASSES) {
            EXPECT_EQ(slot, nullptr);
            continue;
        }
        EXPECT_EQ(slot, mManager->GetClass(expected).mBase);  // a class hands out its first slot first
        EXPECT_TRUE(mManager->Free(slot));
    }
    std::vector<void*> handedOut;
    while (void* slot = mManager->Allocate(1)) handedOut.push_back(slot);
    uint8_t* at = mSlots;
    size_t next = 0;
    for (int32_t i = 0; i < cSmlBlkManager::MAX_CLASSES; ++i) {
        for (int32_t slot = 0; slot < classes[i].mSlotCount; ++slot, at += classes[i].mSlotSize) {
            ASSERT_LT(next, handedOut.size());
            EXPECT_EQ(handedOut[next++], at) << "class " << i;
            for (int32_t off : {4, 8, 16, classes[i].mSlotSize / 2, classes[i].mSlotSize - 4}) {
                if (off % classes[i].mSlotSize == 0) continue;
                EXPECT_FALSE(mManager->Free(at + off)) << "class " << i << " offset " << off;
            }
        }
    }
    EXPECT_EQ(next, handedOut.size());
    for (void* slot : handedOut) EXPECT_TRUE(mManager->Free(slot));
    EXPECT_FALSE(mManager->Free(at));  // one past the last class
    EXPECT_FALSE(mManager->Free(mSlots - 16));
    for (int32_t i = 0; i < cSmlBlkManager::MAX_CLASSES; ++i) EXPECT_EQ(mManager->GetClass(i).mUsed, 0);
}

// Several threads taking and giving back slots of one class at once: no slot is ever held by two of
// them (each claims a slot in a table and fills it with its mark, checked before it gives the slot
// back), the counts stay within the class, and once all are done every slot is free exactly once.
TEST_F(SmallBlocks, ThreadsSharingAManagerNeverHoldTheSameSlot) {
    constexpr int32_t SLOT_SIZE = 64;
    constexpr int32_t SLOT_COUNT = 48;
    constexpr int32_t THREADS = 6;
    constexpr int32_t ROUNDS = 20000;
    const tSmlBlkClassSetup classes[] = {{SLOT_SIZE, SLOT_SIZE, SLOT_COUNT}};
    ASSERT_TRUE(mManager->Setup(classes, 1, mSlots, 4096));
    std::atomic<int32_t> holder[SLOT_COUNT] = {};
    std::atomic<int32_t> faults{0};
    auto run = [&](int32_t mark) {
        void* held[3] = {};
        for (int32_t round = 0; round < ROUNDS; ++round) {
            int32_t which = round % 3;
            if (void* slot = held[which]) {
                uint8_t* bytes = static_cast<uint8_t*>(slot);
                for (int32_t i = 8; i < SLOT_SIZE; ++i)
                    if (bytes[i] != static_cast<uint8_t>(mark)) ++faults;
                holder[(bytes - mSlots) / SLOT_SIZE].store(0);
                // Half the slots go back through the heap's free path, which finds the manager by address.
                if (round & 1)
                    cMemSystem::Free(slot);
                else if (!mManager->Free(slot))
                    ++faults;
                held[which] = nullptr;
                continue;
            }
            void* slot = mManager->Allocate(1 + round % SLOT_SIZE);
            if (!slot) continue;  // every slot is held by someone
            uint8_t* bytes = static_cast<uint8_t*>(slot);
            int32_t expected = 0;
            if (!holder[(bytes - mSlots) / SLOT_SIZE].compare_exchange_strong(expected, mark)) ++faults;
            std::memset(bytes + 8, mark, SLOT_SIZE - 8);
            held[which] = slot;
        }
        for (void* slot : held)
            if (slot) {
                holder[(static_cast<uint8_t*>(slot) - mSlots) / SLOT_SIZE].store(0);
                mManager->Free(slot);
            }
    };
    std::atomic<bool> done{false};
    std::thread observer([&] {
        while (!done.load()) {
            tSmlBlkClass record = mManager->GetClass(0);
            if (record.mUsed < 0 || record.mUsed > SLOT_COUNT || record.mPeak > SLOT_COUNT) ++faults;
            cMemSystem::CheckHeap(mHeap->Index());
        }
    });
    std::vector<std::thread> threads;
    for (int32_t mark = 1; mark <= THREADS; ++mark) threads.emplace_back(run, mark);
    for (std::thread& thread : threads) thread.join();
    done.store(true);
    observer.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(mManager->GetClass(0).mUsed, 0);
    EXPECT_GT(mManager->GetClass(0).mPeak, 0);
    std::vector<void*> all;
    while (void* slot = mManager->Allocate(1)) all.push_back(slot);
    ASSERT_EQ(all.size(), static_cast<size_t>(SLOT_COUNT));
    std::vector<bool> seen(SLOT_COUNT, false);
    for (void* slot : all) {
        ptrdiff_t into = static_cast<uint8_t*>(slot) - mSlots;
        ASSERT_EQ(into % SLOT_SIZE, 0);
        EXPECT_FALSE(seen[into / SLOT_SIZE]) << "slot " << into / SLOT_SIZE << " handed out twice";
        seen[into / SLOT_SIZE] = true;
    }
    for (void* slot : all) EXPECT_TRUE(mManager->Free(slot));
}

// Freed slots wait in the freeing thread's cache, more of them than the cache holds spill back to
// the class, and the statistics count every one of them free: the class hands out all its slots
// again, each once, and no more.
TEST_F(SmallBlocks, SlotsFreedPastTheCacheStayCountedAndAreHandedOutOnce) {
    constexpr int32_t SLOT_COUNT = 3 * cSmlBlkManager::CACHE_DEPTH + 5;
    const tSmlBlkClassSetup classes[] = {{16, 16, SLOT_COUNT}};
    ASSERT_TRUE(mManager->Setup(classes, 1, mSlots, 4096));
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<void*> all;
        while (void* slot = mManager->Allocate(8)) all.push_back(slot);
        ASSERT_EQ(all.size(), static_cast<size_t>(SLOT_COUNT));
        std::vector<bool> seen(SLOT_COUNT, false);
        for (void* slot : all) {
            ptrdiff_t index = (static_cast<uint8_t*>(slot) - mSlots) / 16;
            ASSERT_TRUE(index >= 0 && index < SLOT_COUNT);
            EXPECT_FALSE(seen[index]) << "slot " << index << " handed out twice";
            seen[index] = true;
        }
        EXPECT_EQ(mManager->GetClass(0).mUsed, SLOT_COUNT);
        EXPECT_EQ(mManager->GetClass(0).mPeak, SLOT_COUNT);
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(mManager->Free(all[i]));
            EXPECT_EQ(mManager->GetClass(0).mUsed, SLOT_COUNT - static_cast<int32_t>(i) - 1);
        }
    }
}

// A manager shut down and set up again on the same memory with another layout: slots a thread still
// cached from the earlier set-up are never handed out, and a thread that ends gives its cache back.
TEST_F(SmallBlocks, CachedSlotsOfAnEarlierSetUpAreDroppedAndAnEndingThreadGivesItsOwnBack) {
    ASSERT_TRUE(Enable());
    void* first = mManager->Allocate(20);
    void* second = mManager->Allocate(20);
    ASSERT_EQ(second, mSlots + 32);
    EXPECT_TRUE(mManager->Free(first));
    EXPECT_TRUE(mManager->Free(second));
    mManager->Shutdown();
    const tSmlBlkClassSetup single[] = {{64, 64, 1}};
    ASSERT_TRUE(mManager->Setup(single, 1, mSlots, 4096));
    EXPECT_EQ(mManager->Allocate(20), mSlots);
    EXPECT_EQ(mManager->Allocate(20), nullptr);
    EXPECT_EQ(mManager->GetClass(0).mUsed, 1);
    std::thread([&] { EXPECT_TRUE(mManager->Free(mSlots)); }).join();
    EXPECT_EQ(mManager->GetClass(0).mUsed, 0);
    EXPECT_EQ(mManager->Allocate(20), mSlots);
    EXPECT_TRUE(mManager->Free(mSlots));
}
