// Heaps and allocation: block layout, placement at both ends, lazy merging, the fit policies, the
// override and resource stacks, the failure paths and the routing of the global operator new and delete.
#include "library/systemlib/common/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __asan_address_is_poisoned(void const volatile* address);
#define GM_TEST_POISONING 1
#endif

using memtest::cScopedPrimaryHeap;
using memtest::cTestHeap;
using testsupport::cAssertRecorder;

namespace {

class MemSystem : public ::testing::Test {
protected:
    void SetUp() override { cMemoryNanny::Reset(); }
    void TearDown() override { cMemoryNanny::Reset(); }
    testsupport::cFinalSwitch mFinal{0};  // the assertions and logs observed here need it off
};

int32_t CountFreeBlocksWithoutTidying(const cTestHeap& heap) {
    // Walks the headers in address order: every block starts where the previous one ends.
    int32_t count = 0;
    for (uint8_t* at = heap.Base(); at < heap.End();) {
        cMemBlock* block = reinterpret_cast<cMemBlock*>(at);
        if (block->IsFree()) ++count;
        at += block->GetTotalBlockSize();
    }
    return count;
}

}  // namespace

TEST_F(MemSystem, FreshHeapBottomAllocationLeavesTheRestFreeOnlyAboveFortyBytes) {
    struct tCase {
        uint32_t mHeapSize;
        uint32_t mRequest;
        uint32_t mExpectedBlockSize;
        uint32_t mExpectedTotalFree;
    } cases[] = {
        {1024, 100, 136, 1024 - 136 - 36},  // 888 left over: a free block
        {1024, 944, 1024 - 44, 8},          // 44 left over (> 40): a free block with 8 usable bytes
        {1024, 948, 1024, 0},               // exactly 40 left over: the used block takes the whole heap
        {1024, 952, 1024, 0},               // 36 left over
    };
    for (const tCase& c : cases) {
        cTestHeap heap(c.mHeapSize);
        ASSERT_GT(heap.Index(), 0);
        void* data = cMemSystem::Allocate(c.mRequest, MEM_PERM, heap.Index(), MAP_MISC);
        ASSERT_NE(data, nullptr) << c.mRequest;
        EXPECT_EQ(heap.OffsetOf(data), 36) << c.mRequest;
        cMemBlock* block = cMemSystem::GetBlockHeader(data);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(block), heap.Base());
        EXPECT_TRUE(block->IsUsed());
        EXPECT_EQ(block->GetTotalBlockSize(), c.mExpectedBlockSize) << c.mRequest;
        EXPECT_EQ(block->GetRequestedSize(), c.mRequest);
        EXPECT_EQ(block->GetHeap(), heap.Index());
        EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), c.mExpectedTotalFree) << c.mRequest;
        cMemSystem::Free(data);
        EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), c.mHeapSize - 36u);
    }
}

TEST_F(MemSystem, TemporaryAllocationTakesTheHighestAlignedAddress) {
    struct tCase {
        uint32_t mRequest;
        uint32_t mAlignment;
        ptrdiff_t mExpectedDataOffset;
    } cases[] = {
        {100, 4, 1024 - 100},
        {13, 4, 1008},   // end - 13 = 1011, down to a multiple of 4
        {13, 64, 960},   // 1011 down to a multiple of 64
        {100, 16, 912},  // 924 down to a multiple of 16
    };
    for (const tCase& c : cases) {
        cTestHeap heap(1024);
        void* data =
            cMemSystem::Allocate(c.mRequest, MEM_TEMP, heap.Index(), MAP_MISC, nullptr, nullptr, 0, c.mAlignment);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(heap.OffsetOf(data), c.mExpectedDataOffset) << c.mRequest << "/" << c.mAlignment;
        cMemBlock* block = cMemSystem::GetBlockHeader(data);
        EXPECT_EQ(block->GetOffset(), 36u);
        EXPECT_EQ(heap.OffsetOf(block) + block->GetTotalBlockSize(), 1024);
        // The free block in front keeps the rest.
        EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), static_cast<uint32_t>(heap.OffsetOf(block) - 36));
        cMemSystem::Free(data);
    }
}

TEST_F(MemSystem, AlignmentSixteenOnAnAlignedBlockGivesOffsetFortyEight) {
    cTestHeap heap(1024);
    void* data = cMemSystem::Allocate(20, MEM_PERM, heap.Index(), MAP_MISC, nullptr, nullptr, 0, 16);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(heap.OffsetOf(data), 48);
    EXPECT_EQ(cMemSystem::GetBlockHeader(data)->GetOffset(), 48u);
    // Alignments below 4 round up to the heap's minimum.
    void* second = cMemSystem::Allocate(1, MEM_PERM, heap.Index(), MAP_MISC, nullptr, nullptr, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 4, 0u);
    EXPECT_EQ(cMemSystem::GetBlockHeader(second)->GetTotalBlockSize(), 40u);  // 1 rounds to 4, plus 36
    cMemSystem::Free(second);
    cMemSystem::Free(data);
}

TEST_F(MemSystem, SizeZeroReturnsNullAndChangesNothing) {
    cTestHeap heap(1024);
    uint32_t before = cMemSystem::GetTotalFree(heap.Index());
    EXPECT_EQ(cMemSystem::Allocate(0, MEM_PERM, heap.Index(), MAP_MISC), nullptr);
    cMemBlock* blocks[4];
    EXPECT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), blocks, 4), 0);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), before);
    EXPECT_EQ(cMemSystem::GetPoolTotal(MAP_MISC), 0u);
}

TEST_F(MemSystem, FreeMergesNeighboursOnlyAtTheNextQuery) {
    cTestHeap heap(1024);
    void* a = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    void* b = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    void* c = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    ASSERT_TRUE(a && b && c);
    cMemBlock* first = cMemSystem::GetBlockHeader(a);
    cMemSystem::Free(a);
    cMemSystem::Free(b);
    // Pushed, not merged: the two blocks and the remainder are still three free blocks.
    EXPECT_EQ(CountFreeBlocksWithoutTidying(heap), 3);
    EXPECT_EQ(first->GetTotalBlockSize(), 136u);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), 136u * 2 - 36 + (1024 - 3 * 136 - 36));
    EXPECT_EQ(CountFreeBlocksWithoutTidying(heap), 2);
    EXPECT_EQ(first->GetTotalBlockSize(), 272u);
    // Freeing the middle block makes the heap one free block again, chains included.
    cMemSystem::Free(c);
    EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 4), 1024u - 36);
    EXPECT_EQ(CountFreeBlocksWithoutTidying(heap), 1);
    EXPECT_FALSE(cMemSystem::IsHeapFragmented(heap.Index()));
}

TEST_F(MemSystem, RandomFreeOrderAlwaysMergesBackToOneBlock) {
    cTestHeap heap(64 * 1024);
    std::vector<void*> blocks;
    uint32_t state = 12345;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 40; ++i) {
            state = state * 1103515245u + 12345u;
            uint32_t mode = (state >> 8) & 1 ? MEM_TEMP : MEM_PERM;
            void* block = cMemSystem::Allocate(8 + (state >> 16) % 300, mode, heap.Index(), MAP_MISC);
            if (block) blocks.push_back(block);
        }
        while (blocks.size() > 10) {
            state = state * 1103515245u + 12345u;
            size_t pick = (state >> 8) % blocks.size();
            cMemSystem::Free(blocks[pick]);
            blocks[pick] = blocks.back();
            blocks.pop_back();
        }
        ASSERT_TRUE(cMemSystem::CheckHeap(heap.Index()));
    }
    for (void* block : blocks) cMemSystem::Free(block);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), 64u * 1024 - 36);
    EXPECT_EQ(CountFreeBlocksWithoutTidying(heap), 1);
}

TEST_F(MemSystem, FitPoliciesChooseTheirBlock) {
    // Free blocks of 1000, 300 and 200 bytes, separated by used ones; a request of 64 needs 100. The
    // size classes take the smallest block that surely holds it, best fit a multiple of the need.
    struct tCase {
        bool mBestFit;
        int32_t mExpectedBlock;  // index into the three free blocks
    } cases[] = {{false, 2}, {true, 1}};
    for (const tCase& c : cases) {
        cTestHeap heap(4096);
        void* holes[3];
        void* separators[3];
        const uint32_t requests[3] = {1000 - 36, 300 - 36, 200 - 36};
        for (int i = 0; i < 3; ++i) {
            holes[i] = cMemSystem::Allocate(requests[i], MEM_PERM, heap.Index(), MAP_MISC);
            separators[i] = cMemSystem::Allocate(16, MEM_PERM, heap.Index(), MAP_MISC);
        }
        // Fill the rest so that only the three holes remain free.
        void* rest =
            cMemSystem::Allocate(cMemSystem::GetLargestFree(heap.Index(), 4), MEM_PERM, heap.Index(), MAP_MISC);
        ASSERT_NE(rest, nullptr);
        uint8_t* holeStarts[3];
        for (int i = 0; i < 3; ++i) {
            holeStarts[i] = reinterpret_cast<uint8_t*>(cMemSystem::GetBlockHeader(holes[i]));
            cMemSystem::Free(holes[i]);
        }
        cMemSystem::SetBestFit(heap.Index(), c.mBestFit, 0x200000);
        void* chosen = cMemSystem::Allocate(64, MEM_PERM, heap.Index(), MAP_MISC);
        EXPECT_EQ(static_cast<uint8_t*>(chosen), holeStarts[c.mExpectedBlock] + 36) << c.mBestFit;
        cMemSystem::Free(chosen);
        cMemSystem::Free(rest);
        for (void* separator : separators) cMemSystem::Free(separator);
    }
}

// The only free block that holds a request lies deep in the request's own class, behind ten blocks
// of that class just too small for it, with nothing larger free: the request still gets it.
TEST_F(MemSystem, ARequestTheClassLooksMissStillGetsTheOneBlockThatHoldsIt) {
    cTestHeap heap(16 * 1024);
    constexpr uint32_t SMALLER = 10;
    void* holes[SMALLER + 1];
    void* separators[SMALLER + 1];
    for (uint32_t i = 0; i <= SMALLER; ++i) {
        // The first hole has room for 108 bytes at alignment 16, the others for 100: one class.
        holes[i] = cMemSystem::Allocate(i == 0 ? 108 : 100, MEM_PERM, heap.Index(), MAP_MISC, nullptr, nullptr, 0, 16);
        separators[i] = cMemSystem::Allocate(16, MEM_PERM, heap.Index(), MAP_MISC);
    }
    void* rest = cMemSystem::Allocate(cMemSystem::GetLargestFree(heap.Index(), 4), MEM_PERM, heap.Index(), MAP_MISC);
    ASSERT_NE(rest, nullptr);
    // It joins the class first (a query tidies the free list), the ten smaller ones after it.
    cMemSystem::Free(holes[0]);
    cMemSystem::GetTotalFree(heap.Index());
    for (uint32_t i = 1; i <= SMALLER; ++i) cMemSystem::Free(holes[i]);
    cMemSystem::GetTotalFree(heap.Index());
    void* taken = cMemSystem::Allocate(108, MEM_PERM, heap.Index(), MAP_MISC, nullptr, nullptr, 0, 16);
    EXPECT_EQ(taken, holes[0]);
    // One byte more fits nowhere.
    void* tooLarge = cMemSystem::Allocate(112, MEM_PERM, heap.Index(), MAP_MISC, nullptr, nullptr, 0, 16);
    EXPECT_EQ(tooLarge, nullptr);
    cMemSystem::Free(taken);
    cMemSystem::Free(rest);
    for (void* separator : separators) cMemSystem::Free(separator);
    // One block again, keeping the first block's data start.
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), static_cast<uint32_t>(16 * 1024 - heap.OffsetOf(holes[0])));
}

// Permanent blocks at the bottom, temporaries at the top, the large gap between them, and one hole of
// 128 KiB among the blocks of one end. A large request keeps to its own end: a permanent one takes the
// lowest free block that holds it, a temporary one the top of the highest, even where the hole is the
// smaller block that would hold it.
TEST_F(MemSystem, LargeRequestsKeepToTheirModesEnd) {
    constexpr uint32_t HOLE = 128 * 1024;
    constexpr uint32_t REQUEST = 96 * 1024;
    struct tCase {
        uint32_t mHoleMode;  // the end the hole lies at
        uint32_t mMode;
        bool mTakesHole;  // else the gap
    } cases[] = {{MEM_TEMP, MEM_PERM, false}, {MEM_TEMP, MEM_TEMP, true},
                 {MEM_PERM, MEM_PERM, true},  {MEM_PERM, MEM_TEMP, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hole mode " << c.mHoleMode << ", request mode " << c.mMode);
        cTestHeap heap(1u << 20);
        const int32_t index = heap.Index();
        void* bottom[3];
        void* top[3];
        for (int i = 0; i < 3; ++i) {
            const uint32_t size = i == 1 ? HOLE : 64;
            bottom[i] = cMemSystem::Allocate(c.mHoleMode == MEM_PERM ? size : 64, MEM_PERM, index, MAP_MISC);
            top[i] = cMemSystem::Allocate(c.mHoleMode == MEM_TEMP ? size : 64, MEM_TEMP, index, MAP_MISC);
        }
        const cMemBlock* lastBottom = cMemSystem::GetBlockHeader(bottom[2]);
        const uint8_t* gapStart = reinterpret_cast<const uint8_t*>(lastBottom) + lastBottom->GetTotalBlockSize();
        const uint8_t* gapEnd = reinterpret_cast<const uint8_t*>(cMemSystem::GetBlockHeader(top[2]));
        void*& hole = c.mHoleMode == MEM_PERM ? bottom[1] : top[1];
        const cMemBlock* holeHeader = cMemSystem::GetBlockHeader(hole);
        const uint8_t* holeStart = reinterpret_cast<const uint8_t*>(holeHeader);
        const uint8_t* holeEnd = holeStart + holeHeader->GetTotalBlockSize();
        cMemSystem::Free(hole);
        hole = nullptr;

        void* taken = cMemSystem::Allocate(REQUEST, c.mMode, index, MAP_MISC);
        ASSERT_NE(taken, nullptr);
        const cMemBlock* header = cMemSystem::GetBlockHeader(taken);
        const uint8_t* start = reinterpret_cast<const uint8_t*>(header);
        const uint8_t* chosenStart = c.mTakesHole ? holeStart : gapStart;
        const uint8_t* chosenEnd = c.mTakesHole ? holeEnd : gapEnd;
        if (c.mMode == MEM_PERM)
            EXPECT_EQ(start, chosenStart);
        else
            EXPECT_EQ(start + header->GetTotalBlockSize(), chosenEnd);
        cMemSystem::Free(taken);
        for (int i = 0; i < 3; ++i) {
            if (bottom[i]) cMemSystem::Free(bottom[i]);
            if (top[i]) cMemSystem::Free(top[i]);
        }
        EXPECT_EQ(cMemSystem::GetLargestFree(index, 4), (1u << 20) - MEM_BLOCK_OVERHEAD);
    }
}

TEST_F(MemSystem, SplitBySizeForcesTheEndByRequestSize) {
    cTestHeap heap(0x500000);
    cMemSystem::SetSplitBySize(heap.Index(), true);
    void* small = cMemSystem::Allocate(0x1FFFFC, MEM_PERM, heap.Index(), MAP_MISC);
    void* large = cMemSystem::Allocate(0x200000, MEM_TEMP, heap.Index(), MAP_MISC);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(heap.OffsetOf(small), static_cast<ptrdiff_t>(0x500000 - 0x1FFFFC));
    EXPECT_EQ(cMemSystem::GetBlockHeader(small)->GetMode() & (MEM_TEMP | MEM_PERM), MEM_TEMP);
    EXPECT_EQ(heap.OffsetOf(large), 36);
    EXPECT_EQ(cMemSystem::GetBlockHeader(large)->GetMode() & (MEM_TEMP | MEM_PERM), MEM_PERM);
    cMemSystem::Free(small);
    cMemSystem::Free(large);
}

TEST_F(MemSystem, ModeOverrideReplacesTheGroupsItNames) {
    cTestHeap heap(1024);
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_TEMP), 1);
    void* data = cMemSystem::Allocate(100, MEM_PERM | MEM_PROTO, heap.Index(), MAP_MISC);
    cMemSystem::PopModeOverride();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(cMemSystem::GetBlockHeader(data)->GetMode(), MEM_TEMP | MEM_PROTO);
    EXPECT_EQ(heap.OffsetOf(data), 1024 - 100);
    cMemSystem::Free(data);
    // Only the low 4 bits of the mode are kept.
    data = cMemSystem::Allocate(100, MEM_PERM | MEM_NO_SMALL_BLOCK, heap.Index(), MAP_MISC);
    EXPECT_EQ(cMemSystem::GetBlockHeader(data)->GetMode(), MEM_PERM);
    cMemSystem::Free(data);
}

TEST_F(MemSystem, ModeOverrideStackRefusesAFourthPushAndAPopAtDepthZero) {
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_TEMP), 1);
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_PROTO), 2);
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_TOOL), 3);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_PERM), 3);
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(cMemSystem::GetModeOverride(), MEM_TOOL);
    for (int i = 0; i < 3; ++i) cMemSystem::PopModeOverride();
    EXPECT_EQ(cMemSystem::GetModeOverride(), 0u);
    cMemSystem::PopModeOverride();
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(cMemSystem::PushModeOverride(MEM_TEMP), 1);
    cMemSystem::PopModeOverride();
}

TEST_F(MemSystem, ResourceHeapStacksHoldSevenPushesPerKind) {
    cScopedPrimaryHeap primary(64 * 1024);  // resets the stacks to their defaults
    for (int32_t kind = 0; kind < cMemSystem::NUM_RESOURCE_HEAP_KINDS; ++kind) {
        EXPECT_EQ(cMemSystem::GetResourceHeap(kind), 0);
        EXPECT_EQ(cMemSystem::GetResourceHeapMode(kind), kind == 6 ? MEM_TEMP : MEM_PERM);
    }
    for (int32_t i = 1; i <= 7; ++i) cMemSystem::PushResourceHeap(2, i, MEM_TEMP);
    EXPECT_EQ(cMemSystem::GetResourceHeap(2), 7);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    cMemSystem::PushResourceHeap(2, 9, MEM_PERM);
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(cMemSystem::GetResourceHeap(2), 7);
    cMemSystem::PopResourceHeap(2);
    EXPECT_EQ(cMemSystem::GetResourceHeap(2), 6);
    for (int32_t i = 0; i < 6; ++i) cMemSystem::PopResourceHeap(2);
    EXPECT_EQ(cMemSystem::GetResourceHeap(2), 0);
    cMemSystem::PopResourceHeap(2);
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(cMemSystem::GetResourceHeap(1), 0);  // the other kinds are untouched
}

TEST_F(MemSystem, NoFitReportsTheHeapAndReturnsNull) {
    cTestHeap heap(1024, "Tiny heap");
    ::testing::internal::CaptureStdout();
    void* data = cMemSystem::Allocate(2000, MEM_PERM, heap.Index(), MAP_MISC);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(data, nullptr);
    EXPECT_NE(output.find("Heap Stats"), std::string::npos);
    char expected[200];
    std::snprintf(expected, sizeof(expected),
                  "out of memory! heap: = %d \"Tiny heap\", size requested = 2000, total_free = 988, largest_free = "
                  "988\n",
                  heap.Index());
    EXPECT_NE(output.find(expected), std::string::npos) << output;
    // A size the 32-bit fields cannot hold fails the same way instead of wrapping.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cMemSystem::Allocate(0xFFFFFFF0ull, MEM_PERM, heap.Index(), MAP_MISC), nullptr);
    EXPECT_EQ(cMemSystem::Allocate(size_t(1) << 40, MEM_PERM, heap.Index(), MAP_MISC), nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), 988u);
}

TEST_F(MemSystem, RegisterHeapTakesTheLowestFreeIndexAndGivesZeroWhenFull) {
    const size_t slice = 64;
    std::vector<uint8_t> buffer(slice * 130 + 64);
    uint8_t* base = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(buffer.data()), 16));
    std::vector<int32_t> indices;
    for (int i = 0; i < 127; ++i) indices.push_back(cMemSystem::RegisterHeap(base + i * slice, slice, "slice", 0));
    for (int i = 0; i < 127; ++i) ASSERT_EQ(indices[i], i + 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cMemSystem::RegisterHeap(base + 127 * slice, slice, "one too many", 0), 0);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Heap Stats"), std::string::npos);
    cMemSystem::UnregisterHeap(40);
    EXPECT_EQ(cMemSystem::RegisterHeap(base + 127 * slice, slice, "reused", 5), 40);
    EXPECT_STREQ(cMemSystem::GetHeapName(40), "reused");
    EXPECT_EQ(cMemSystem::GetHeapParent(40), 5);
    for (int32_t index : indices) cMemSystem::UnregisterHeap(index);
    EXPECT_EQ(cMemSystem::GetHeapSize(40), 0u);
}

TEST_F(MemSystem, FreeSpaceQueriesAndHelpers) {
    cTestHeap heap(8192);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), 8192u - 36);
    EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 4), 8192u - 36);
    EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 64), 8192u - 64);  // data at base + 64
    EXPECT_TRUE(cMemSystem::HasRoomFor(heap.Index(), 8192 - 36 - 4096));
    EXPECT_FALSE(cMemSystem::HasRoomFor(heap.Index(), 8192 - 36 - 4095));
    uint32_t size = 0;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(cMemSystem::GetLargestFreeBlock(heap.Index(), &size)), heap.Base());
    EXPECT_EQ(size, 8192u);
    void* low = cMemSystem::Allocate(1000, MEM_PERM, heap.Index(), MAP_MISC);
    void* separator = cMemSystem::Allocate(16, MEM_PERM, heap.Index(), MAP_MISC);
    cMemSystem::Free(low);
    EXPECT_TRUE(cMemSystem::IsHeapFragmented(heap.Index()));
    EXPECT_TRUE(cMemSystem::IsInHeap(heap.Index(), separator));
    EXPECT_FALSE(cMemSystem::IsInHeap(heap.Index(), heap.End()));
    EXPECT_FALSE(cMemSystem::IsInHeap(128, separator));
    EXPECT_EQ(cMemSystem::GetWorstTotalFree(128), 0u);
    cMemSystem::Free(separator);
    EXPECT_EQ(cMemSystem::GetNumPools(), 37);
    EXPECT_EQ(AlignUp(13, 8), 16u);
    EXPECT_EQ(AlignUp(16, 8), 16u);
    char bytes[4] = {1, 2, 3, 4};
    MemSet(bytes, 2, 0x1AB);  // size before value; the low 8 bits fill
    EXPECT_EQ(bytes[0], char(0xAB));
    EXPECT_EQ(bytes[1], char(0xAB));
    EXPECT_EQ(bytes[2], 3);
    char status[8] = "x";
    EXPECT_FALSE(cMemSystem::GetStatusText(status));
    EXPECT_STREQ(status, "");
}

TEST_F(MemSystem, PoolTotalsAndUsedBlocks) {
    cTestHeap heap(4096);
    void* a = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_AUDIO);
    void* b = cMemSystem::Allocate(60, MEM_TEMP, heap.Index(), MAP_AUDIO);
    void* c = cMemSystem::Allocate(10, MEM_PERM, heap.Index(), MAP_AI);
    EXPECT_EQ(cMemSystem::GetPoolTotal(MAP_AUDIO), 136u + cMemSystem::GetBlockHeader(b)->GetTotalBlockSize());
    EXPECT_EQ(cMemSystem::GetPoolTotal(MAP_AI), 48u);
    cMemBlock* blocks[2];
    EXPECT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), blocks, 2), 2);
    EXPECT_TRUE(cAssertRecorder::Saw("count <= max_count"));
    cAssertRecorder::Clear();
    cMemBlock* all[3];
    EXPECT_EQ(cMemSystem::GetUsedBlocks(heap.Index(), all, 3), 3);
    EXPECT_EQ(all[0], cMemSystem::GetBlockHeader(c));  // the newest block heads the list
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    for (void* block : {a, b, c}) cMemSystem::Free(block);
    EXPECT_EQ(cMemSystem::GetPoolTotal(MAP_AUDIO), 0u);
}

TEST_F(MemSystem, BlockInfoAndUserWords) {
    cTestHeap heap(4096);
    uint32_t word = MAKE_MEMOBJTRACKING(4, 5);
    EXPECT_EQ(word, 0x40000005u);
    void* a = cMemSystem::Allocate(40, MEM_PERM, heap.Index(), MAP_AUDIO, "name", "file", 7, 4, word);
    void* b = cMemSystem::Allocate(40, MEM_PERM, heap.Index(), MAP_AUDIO);
    cMemSystem::SwapUserWords(a, b);
    EXPECT_EQ(cMemSystem::GetBlockHeader(a)->GetUserWord(), 0u);
    EXPECT_EQ(cMemSystem::GetBlockHeader(b)->GetUserWord(), word);
    EXPECT_EQ(cMemSystem::GetRequestedSize(a), 40u);
    cMemBlock* block = cMemSystem::GetBlockHeader(a);
    block->SetInfo(MAP_AI, 3, 0x12, MEM_PROTO | MEM_SMALL_BLOCK);
    int32_t pool, region;
    uint32_t nest, mode;
    block->GetInfo(&pool, &region, &nest, &mode);
    EXPECT_EQ(pool, MAP_AI);
    EXPECT_EQ(region, 3);
    EXPECT_EQ(nest, 2u);
    EXPECT_EQ(mode, MEM_PROTO);
    const char* name = nullptr;
    const char* file = nullptr;
    int32_t line = 1;
    block->GetDebugInfo(&name, &file, &line);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(file, "");
    EXPECT_EQ(line, 0);
    EXPECT_EQ(MAKE_MEMOBJTRACKING(2, -1), 0x2FFFFFFFu);  // a negative index passes unchecked
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    MAKE_MEMOBJTRACKING(16, 1);
    EXPECT_TRUE(cAssertRecorder::Saw("Parameters for MAKE_MEMOBJTRACKING are out of range!"));
    cMemSystem::Free(a);
    cMemSystem::Free(b);
}

TEST_F(MemSystem, AdvanceUserDataDropsAPrefixAndTheBlockStillFrees) {
    cTestHeap heap(4096);
    uint8_t* data = static_cast<uint8_t*>(cMemSystem::Allocate(200, MEM_PERM, heap.Index(), MAP_MISC));
    uint8_t* moved = static_cast<uint8_t*>(cMemSystem::AdvanceUserData(data, 24));
    EXPECT_EQ(moved, data + 24);
    cMemBlock* block = cMemSystem::GetBlockHeader(moved);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(block), heap.Base());
    EXPECT_EQ(block->GetOffset(), 36u + 24);
    EXPECT_EQ(block->GetRequestedSize(), 0u);
    delete[] moved;  // routed by address to the heap
    // A freed block keeps its offset, and the merged block counts from it.
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), 4096u - 60);
    EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 4), 4096u - 36);
}

TEST_F(MemSystem, FreeRefusesAnAddressThatIsNotAUsedBlock) {
    cTestHeap heap(4096);
    void* data = cMemSystem::Allocate(64, MEM_PERM, heap.Index(), MAP_MISC);
    cMemSystem::Free(data);
    uint32_t before = cMemSystem::GetTotalFree(heap.Index());
    cMemSystem::Free(data);  // a second free would push the block twice
    EXPECT_TRUE(cAssertRecorder::Saw("Freed address is not a used block of a game heap."));
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), before);
    EXPECT_TRUE(cMemSystem::CheckHeap(heap.Index()));
}

TEST_F(MemSystem, WorstFreeValuesFollowTheTrackingSwitch) {
    cTestHeap heap(4096);
    void* a = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    EXPECT_EQ(cMemSystem::GetWorstTotalFree(heap.Index()), 0xFFFFFFFFu);
    cMemSystem::SetTrackMemoryConditions(true);
    void* b = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    cMemSystem::SetTrackMemoryConditions(false);
    uint32_t worst = 4096 - 2 * 136 - 36;
    EXPECT_EQ(cMemSystem::GetWorstTotalFree(heap.Index()), worst);
    EXPECT_EQ(cMemSystem::GetWorstLargestFree(heap.Index()), worst);
    cMemSystem::Free(a);
    cMemSystem::Free(b);
    EXPECT_EQ(cMemSystem::GetWorstTotalFree(heap.Index()), worst);  // a low-water mark never rises
}

TEST_F(MemSystem, ThreadsAllocatingAndFreeingLeaveTheHeapWhole) {
    cTestHeap heap(1 << 20);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            uint32_t state = 77 + t;
            void* held[16] = {};
            for (int i = 0; i < 4000; ++i) {
                state = state * 1103515245u + 12345u;
                int slot = (state >> 10) % 16;
                if (held[slot]) {
                    cMemSystem::Free(held[slot]);
                    held[slot] = nullptr;
                } else {
                    held[slot] = cMemSystem::Allocate(16 + (state >> 16) % 2000, (state & 1) ? MEM_TEMP : MEM_PERM,
                                                      heap.Index(), MAP_MISC);
                    if (!held[slot]) ++failures;
                }
            }
            for (void* block : held) cMemSystem::Free(block);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), (1u << 20) - 36);
}

// A caller holding the memory lock, taken twice, keeps another thread's allocation out however long
// it holds it (past the waiter's spinning and yielding, into its naps), and the waiter gets in once the
// lock is given back as often as it was taken.
TEST_F(MemSystem, TheMemoryLockKeepsOthersOutUntilItsLastRelease) {
    cTestHeap heap(1 << 16);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    cMemSystem::Lock();
    cMemSystem::Lock();
    void* own = cMemSystem::Allocate(64, MEM_PERM, heap.Index(), MAP_MISC);  // re-entered by its holder
    std::thread waiter([&] {
        started = true;
        void* block = cMemSystem::Allocate(64, MEM_TEMP, heap.Index(), MAP_MISC);
        cMemSystem::Free(block);
        done = block != nullptr;
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done.load());
    cMemSystem::Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(done.load());
    cMemSystem::Unlock();
    waiter.join();
    EXPECT_TRUE(done.load());
    EXPECT_NE(own, nullptr);
    cMemSystem::Free(own);
    EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), (1u << 16) - 36);
}

// Every thread's allocations are counted, on the heap path and on the standard heap's alike, and a
// count taken while threads allocate loses none of them.
TEST_F(MemSystem, TheAllocationCountMissesNoThreadsAllocation) {
    cTestHeap heap(1 << 20);
    constexpr int THREADS = 4;
    constexpr int EACH = 5000;
    const uint64_t before = GetAllocationCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&heap] {
            for (int i = 0; i < EACH; ++i) {
                cMemSystem::Free(cMemSystem::Allocate(32, MEM_TEMP, heap.Index(), MAP_MISC));
                ::operator delete(::operator new(24));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const uint64_t counted = GetAllocationCount() - before;
    // The threads' own start-up may allocate a little besides.
    EXPECT_GE(counted, uint64_t{2} * THREADS * EACH);
    EXPECT_LT(counted, uint64_t{2} * THREADS * EACH + 64);
}

TEST_F(MemSystem, UnregisteredHeapMemoryIsTheCallersAgain) {
    std::vector<uint8_t> check;
    {
        cTestHeap heap(4096);
        void* data = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
        ASSERT_NE(data, nullptr);
        cMemSystem::UnregisterHeap(heap.Index());
        EXPECT_EQ(cMemSystem::GetHeapSize(heap.Index()), 0u);
        // Every byte is addressable again, free space and slack included.
        std::memset(heap.Base(), 0x5A, heap.Size());
        check.assign(heap.Base(), heap.Base() + heap.Size());
    }
    EXPECT_EQ(check[4095], 0x5A);
}

#if defined(GM_TEST_POISONING)
TEST_F(MemSystem, FreeSpaceAndSlackArePoisonedHeadersAreNot) {
    cTestHeap heap(4096);
    uint8_t* data = static_cast<uint8_t*>(cMemSystem::Allocate(10, MEM_PERM, heap.Index(), MAP_MISC));
    EXPECT_FALSE(__asan_address_is_poisoned(heap.Base()));        // header
    EXPECT_FALSE(__asan_address_is_poisoned(data - 4));           // back word
    EXPECT_FALSE(__asan_address_is_poisoned(data + 9));           // last requested byte
    EXPECT_TRUE(__asan_address_is_poisoned(data + 10));           // slack
    EXPECT_TRUE(__asan_address_is_poisoned(heap.Base() + 2000));  // free space
    cMemSystem::Free(data);
    EXPECT_TRUE(__asan_address_is_poisoned(data));  // freed data
    EXPECT_FALSE(__asan_address_is_poisoned(heap.Base()));
}

// Every free block of the heap is poisoned past its header, back word and class links; every used
// block's back word and requested bytes are addressable; the blocks tile the heap.
void ExpectFreeBlocksPoisoned(const cTestHeap& heap, const char* step) {
    SCOPED_TRACE(step);
    constexpr uintptr_t NODE_BYTES = 12;
    const uint8_t* at = heap.Base();
    while (at < heap.End()) {
        const cMemBlock* block = reinterpret_cast<const cMemBlock*>(at);
        ASSERT_TRUE(block->IsFree() || block->IsUsed()) << heap.OffsetOf(at);
        ASSERT_GT(block->GetTotalBlockSize(), 0u);
        const uint8_t* data = block->GetUserData();
        EXPECT_FALSE(__asan_address_is_poisoned(data - 4)) << heap.OffsetOf(at);
        if (block->IsFree()) {
            // The sanitizer marks whole granules of eight bytes: one shared with a neighbour's header is
            // addressable, so only the granules wholly inside are looked at.
            const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + NODE_BYTES + 7) & ~uintptr_t(7);
            const uintptr_t end = reinterpret_cast<uintptr_t>(at + block->GetTotalBlockSize()) & ~uintptr_t(7);
            for (uintptr_t p = first; p < end; ++p) {
                if (__asan_address_is_poisoned(reinterpret_cast<const void*>(p))) continue;
                ADD_FAILURE() << "free byte " << heap.OffsetOf(reinterpret_cast<const void*>(p))
                              << " is addressable, in the free block at " << heap.OffsetOf(at);
                break;
            }
        } else if (block->GetRequestedSize() > 0) {
            EXPECT_FALSE(__asan_address_is_poisoned(data + block->GetRequestedSize() - 1));
        }
        at += block->GetTotalBlockSize();
    }
    EXPECT_EQ(at, heap.End());
}

// Blocks taken from the bottom and from the top of free blocks, large and small, freed and taken again
// from the holes they leave: the part left free stays poisoned.
TEST_F(MemSystem, SplitFreeBlocksStayPoisonedPastTheirHeaders) {
    cTestHeap heap(64 * 1024);
    std::vector<void*> blocks;
    for (size_t size : {100u, 1u, 3000u, 7u, 20000u}) {
        for (uint32_t mode : {uint32_t(MEM_PERM), uint32_t(MEM_TEMP)}) {
            blocks.push_back(cMemSystem::Allocate(size, mode, heap.Index(), MAP_MISC));
            ASSERT_NE(blocks.back(), nullptr);
            ExpectFreeBlocksPoisoned(heap, mode == MEM_TEMP ? "taken from the top" : "taken from the bottom");
        }
    }
    for (size_t i = 0; i < blocks.size(); i += 2) cMemSystem::Free(blocks[i]);
    ExpectFreeBlocksPoisoned(heap, "every other block freed");
    for (size_t size : {40u, 2u}) {
        for (uint32_t mode : {uint32_t(MEM_PERM), uint32_t(MEM_TEMP)}) {
            ASSERT_NE(cMemSystem::Allocate(size, mode, heap.Index(), MAP_MISC), nullptr);
            ExpectFreeBlocksPoisoned(heap, "taken from a hole");
        }
    }
    // A block whose data began far past its header (a large alignment) is freed, the only free space of
    // its heap, and cut from the top and from the bottom: its old back word is free space as well.
    for (uint32_t mode : {uint32_t(MEM_TEMP), uint32_t(MEM_PERM)}) {
        cTestHeap small(4096);
        void* aligned = cMemSystem::Allocate(2000, MEM_PERM, small.Index(), MAP_MISC, nullptr, nullptr, 0, 256);
        ASSERT_NE(aligned, nullptr);
        while (cMemSystem::Allocate(64, MEM_PERM, small.Index(), MAP_MISC) != nullptr) {
        }
        cMemSystem::Free(aligned);
        ASSERT_NE(cMemSystem::Allocate(700, mode, small.Index(), MAP_MISC), nullptr);
        ExpectFreeBlocksPoisoned(small, mode == MEM_TEMP ? "an aligned block's hole taken from the top"
                                                         : "an aligned block's hole taken from the bottom");
    }
}
#endif

// ---- The primary heap and the global operator new and delete ----

TEST_F(MemSystem, PlainNewUsesThePrimaryHeapOnlyWhileItExists) {
    int* before = new int(1);  // standard heap
    EXPECT_FALSE(cMemSystem::OwnsAddress(before));
    int* inside = nullptr;
    {
        cScopedPrimaryHeap primary(256 * 1024);
        EXPECT_STREQ(cMemSystem::GetHeapName(0), "Primary heap");
        EXPECT_EQ(cMemSystem::GetHeapParent(0), -1);
        inside = new int(2);
        EXPECT_TRUE(cMemSystem::IsInHeap(0, inside));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(inside) % 16, 0u);
        cMemBlock* block = cMemSystem::GetBlockHeader(inside);
        EXPECT_EQ(block->GetPool(), MAP_UNKNOWN);
        EXPECT_EQ(block->GetMode(), MEM_TEMP);
        // A block from before the primary heap goes back to the standard heap.
        delete before;
        // Pool forms take the named heap.
        int16_t* array = new (MAP_RENDER, 0, MEM_PERM, 4) int16_t[8];
        EXPECT_TRUE(cMemSystem::IsInHeap(0, array));
        EXPECT_EQ(cMemSystem::GetBlockHeader(array)->GetPool(), MAP_RENDER);
        delete[] array;
        struct alignas(64) tWide {
            char mBytes[64];
        };
        tWide* wide = new tWide;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
        EXPECT_TRUE(cMemSystem::IsInHeap(0, wide));
        delete wide;
        cMemSystem::ResetAll();
        // After the reset the former heap's blocks are dropped, and new comes from the standard heap.
        delete inside;
        int* after = new int(3);
        EXPECT_FALSE(cMemSystem::OwnsAddress(after));
        delete after;
    }
}

TEST_F(MemSystem, PoolFormsOnHeapZeroWithoutAPrimaryHeapUseTheStandardHeap) {
    int* value = new (MAP_MISC, 0, MEM_PERM) int(5);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(cMemSystem::OwnsAddress(value));
    delete value;
    // A named heap that does not exist fails instead.
    ::testing::internal::CaptureStdout();
    int* missing = new (MAP_MISC, 99, MEM_PERM) int(5);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing, nullptr);
    // Direct calls keep the allocator's rule: heap 0 without memory has no fit.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cMemSystem::Allocate(16, MEM_PERM, 0, MAP_MISC), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("out of memory! heap: = 0"), std::string::npos);
}

TEST_F(MemSystem, PoolFormsOnARegisteredHeapAlignToSixteen) {
    cTestHeap heap(4096);
    struct tThing {
        explicit tThing(int value = 0) : mValue(value) {}
        int mValue;
    };
    tThing* thing = new (MAP_AI, heap.Index(), MEM_PERM) tThing(9);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->mValue, 9);
    EXPECT_EQ(heap.OffsetOf(thing), 48);
    EXPECT_EQ(cMemSystem::GetBlockHeader(thing)->GetPool(), MAP_AI);
    delete thing;
    // An exhausted heap gives null and constructs nothing.
    ::testing::internal::CaptureStdout();
    tThing* none = new (MAP_AI, heap.Index(), MEM_PERM) tThing[5000];
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 4), 4096u - 36);
}

namespace {

// The linear walks of the list, kept as the reference for the search. The tidy free list they walk is
// every run of adjacent free blocks merged into its lowest header, in address order; the heap's own
// headers give it, pushed blocks not yet merged included.
struct tReferenceBlock {
    const cMemBlock* mHeader;
    uint64_t mSize;
};

std::vector<tReferenceBlock> ReferenceFreeList(const cTestHeap& heap) {
    std::vector<tReferenceBlock> blocks;
    for (uint8_t* at = heap.Base(); at < heap.End();) {
        const cMemBlock* block = reinterpret_cast<const cMemBlock*>(at);
        if (!block->IsFree()) {
            at += block->GetTotalBlockSize();
            continue;
        }
        tReferenceBlock merged{block, 0};
        while (at < heap.End() && reinterpret_cast<const cMemBlock*>(at)->IsFree()) {
            uint32_t size = reinterpret_cast<const cMemBlock*>(at)->GetTotalBlockSize();
            merged.mSize += size;
            at += size;
        }
        blocks.push_back(merged);
    }
    return blocks;
}

uint64_t ReferenceDataOffset(const tReferenceBlock& block, uint32_t alignment) {
    uintptr_t start = reinterpret_cast<uintptr_t>(block.mHeader);
    return AlignUp(start + MEM_BLOCK_OVERHEAD, alignment) - start;
}

const tReferenceBlock* ReferenceFirstFit(const std::vector<tReferenceBlock>& blocks, uint32_t searchSize,
                                         uint32_t alignment, bool fromTop) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const tReferenceBlock& block = blocks[fromTop ? blocks.size() - 1 - i : i];
        if (block.mSize >= searchSize + uint64_t{MEM_BLOCK_OVERHEAD} &&
            block.mSize >= searchSize + ReferenceDataOffset(block, alignment))
            return &block;
    }
    return nullptr;
}

const tReferenceBlock* ReferenceBestFit(const std::vector<tReferenceBlock>& blocks, uint32_t searchSize,
                                        uint32_t alignment) {
    const tReferenceBlock* best = nullptr;
    int64_t bestScore = 0;
    for (const tReferenceBlock& block : blocks) {
        int64_t size = static_cast<int64_t>(block.mSize);
        int64_t need = searchSize + static_cast<int64_t>(ReferenceDataOffset(block, alignment));
        if (size < searchSize + int64_t{MEM_BLOCK_OVERHEAD} || size < need) continue;
        int64_t q = size / need;
        int64_t score = q <= 8 && q * need == size ? 0x100000 + (200 - q) + ((q & 1) ? 200 : 0)
                                                   : (0x40000000LL - (size - need)) / 1024;
        if (!best || score > bestScore) {
            best = &block;
            bestScore = score;
        }
    }
    return best;
}

uint32_t ReferenceTotalFree(const std::vector<tReferenceBlock>& blocks) {
    uint64_t total = 0;
    for (const tReferenceBlock& block : blocks)
        if (block.mSize > block.mHeader->GetOffset()) total += block.mSize - block.mHeader->GetOffset();
    return static_cast<uint32_t>(total);
}

// The size classes' promise: a block whose room for 16-aligned data lies in the class of the smallest
// room that surely holds a request (16-byte steps below 1 KiB, sixteen to each power of two above),
// unless one of the request's own class holds it.
uint64_t ClassEnd(uint64_t room) {
    if (room < 1024) return (room | 15) + 1;
    uint64_t width = uint64_t{1} << (63 - __builtin_clzll(room) - 4);
    return (room | (width - 1)) + 1;
}

uint64_t ReferenceRoom(const tReferenceBlock& block) {
    uint64_t offset = ReferenceDataOffset(block, 16);
    return block.mSize > offset ? block.mSize - offset : 0;
}

// Which free block a taken one came from, when it lies in one.
const tReferenceBlock* ReferenceContaining(const std::vector<tReferenceBlock>& blocks, const void* header) {
    const uint8_t* at = static_cast<const uint8_t*>(header);
    for (const tReferenceBlock& block : blocks) {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(block.mHeader);
        if (at >= start && at < start + block.mSize) return &block;
    }
    return nullptr;
}

// Whether the block taken keeps the promise; with no block surely holding the request, the first fit
// of the list from the request's end is taken.
::testing::AssertionResult KeepsTheClassPromise(const std::vector<tReferenceBlock>& blocks,
                                                const tReferenceBlock& taken, uint32_t searchSize, uint32_t alignment,
                                                bool fromTop) {
    const uint64_t sureRoom = searchSize + (alignment > 16 ? alignment - 16 : 0);
    const uint64_t ownEnd = ClassEnd(sureRoom);
    uint64_t smallestSure = 0;
    for (const tReferenceBlock& block : blocks) {
        // A block keeps its data start when freed; one with no room for two links past it is in no class.
        if (block.mSize < block.mHeader->GetOffset() + uint64_t{8}) continue;
        uint64_t room = ReferenceRoom(block);
        if (room >= ownEnd && (!smallestSure || room < smallestSure)) smallestSure = room;
    }
    const uint64_t room = ReferenceRoom(taken);
    if (room < ownEnd) return ::testing::AssertionSuccess();
    if (smallestSure) {
        if (room < ClassEnd(smallestSure)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "room " << room << " taken where " << smallestSure << " would do";
    }
    if (&taken == ReferenceFirstFit(blocks, searchSize, alignment, fromTop)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not the first fit when no class holds the request";
}

}  // namespace

// A long seeded stream of bursts of frees and allocations of mixed sizes (tiny ones included, whose
// blocks are too small for a size class), alignments and modes, with some data starts moved forward,
// on a first-fit, a best-fit and a split-by-size heap: every request that some free block holds is
// served, from a block the size classes promise or, on the best-fit heap, the one its scores pick;
// the free totals agree and the heap checks sound throughout.
TEST_F(MemSystem, SearchChoosesTheBlockItsPolicyPromises) {
    struct tSetting {
        const char* mName;
        bool mBestFit;
        bool mSplitBySize;
    } settings[] = {{"first fit", false, false}, {"best fit", true, false}, {"split by size", false, true}};
    static constexpr uint32_t ALIGNMENTS[] = {4, 4, 4, 8, 16, 16, 16, 64, 256, 4096};
    for (const tSetting& setting : settings) {
        SCOPED_TRACE(setting.mName);
        cTestHeap heap(2u << 20);
        cMemSystem::SetBestFit(heap.Index(), setting.mBestFit, 0x200000);
        cMemSystem::SetSplitBySize(heap.Index(), setting.mSplitBySize);
        uint32_t state = 20070101;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        std::vector<void*> live;
        // Allocates through the heap and holds the block it took to the reference.
        auto allocate = [&](size_t size, uint32_t alignment, uint32_t mode, int step) {
            uint32_t searchSize = static_cast<uint32_t>(AlignUp(size, 4));
            bool fromTop = setting.mSplitBySize || (mode & MEM_TEMP);
            std::vector<tReferenceBlock> blocks = ReferenceFreeList(heap);
            const tReferenceBlock* fitting = setting.mBestFit
                                                 ? ReferenceBestFit(blocks, searchSize, alignment)
                                                 : ReferenceFirstFit(blocks, searchSize, alignment, fromTop);
            ASSERT_NE(fitting, nullptr) << "step " << step;
            void* data = cMemSystem::Allocate(size, mode, heap.Index(), MAP_MISC, nullptr, nullptr, 0, alignment);
            ASSERT_NE(data, nullptr) << "step " << step;
            const cMemBlock* header = cMemSystem::GetBlockHeader(data);
            const tReferenceBlock* expected = setting.mBestFit ? fitting : ReferenceContaining(blocks, header);
            ASSERT_NE(expected, nullptr) << "step " << step;
            if (!setting.mBestFit) {
                ASSERT_TRUE(KeepsTheClassPromise(blocks, *expected, searchSize, alignment, fromTop)) << "step " << step;
            }
            const uint8_t* chosenStart = reinterpret_cast<const uint8_t*>(expected->mHeader);
            const uint8_t* start = reinterpret_cast<const uint8_t*>(header);
            // From the bottom the block starts at the chosen one; from the top it ends where it ends.
            if (start == chosenStart) {
                ASSERT_LE(header->GetTotalBlockSize(), expected->mSize) << "step " << step;
            } else {
                ASSERT_TRUE(fromTop) << "step " << step;
                ASSERT_GT(start, chosenStart) << "step " << step;
                ASSERT_EQ(start + header->GetTotalBlockSize(), chosenStart + expected->mSize) << "step " << step;
            }
            // As a loader drops a prefix of what it read: the new start stays inside the data.
            if (next() % 8 == 0 && header->GetRequestedSize() >= 12)
                data = cMemSystem::AdvanceUserData(data, 1 + next() % 7);
            live.push_back(data);
        };
        for (int step = 0; step < 6000; ++step) {
            for (uint32_t frees = next() % 4; frees > 0 && live.size() > 0; --frees) {
                size_t pick = next() % live.size();
                cMemSystem::Free(live[pick]);
                live[pick] = live.back();
                live.pop_back();
            }
            for (uint32_t allocations = next() % 4; allocations > 0 && live.size() < 400; --allocations) {
                // Sizes spread over the powers of two from 1 byte to 16 KiB.
                size_t size = (size_t{1} << (next() % 15)) + next() % 64;
                allocate(size, ALIGNMENTS[next() % 10], (next() & 1) ? MEM_TEMP : MEM_PERM, step);
                if (HasFatalFailure()) return;
            }
            // Now and then a run of small holes at one end, so that searches walk past many blocks.
            if (step % 500 == 250) {
                uint32_t mode = (next() & 1) ? MEM_TEMP : MEM_PERM;
                size_t first = live.size();
                for (int i = 0; i < 48 && !HasFatalFailure(); ++i) allocate(16 + next() % 200, 4, mode, step);
                if (HasFatalFailure()) return;
                for (size_t i = first; i < live.size(); i += 2) {
                    cMemSystem::Free(live[i]);
                    live[i] = nullptr;
                }
                std::erase(live, nullptr);
            }
            // And a run of holes of graded sizes across the small classes and the first larger ones, freed
            // from the top down in pairs of neighbours, so that one tidy puts neighbours in place together.
            if (step % 100 == 50) {
                uint32_t mode = (next() & 1) ? MEM_TEMP : MEM_PERM;
                size_t first = live.size();
                for (int i = 0; i < 60 && !HasFatalFailure(); ++i)
                    allocate(16 + next() % 1100, ALIGNMENTS[next() % 10], mode, step);
                if (HasFatalFailure()) return;
                for (size_t i = live.size(); i-- > first;) {
                    if (i % 3 == 0) continue;
                    cMemSystem::Free(live[i]);
                    live[i] = nullptr;
                }
                std::erase(live, nullptr);
            }
            if (step % 64 == 0) {
                std::vector<tReferenceBlock> blocks = ReferenceFreeList(heap);
                ASSERT_EQ(cMemSystem::GetTotalFree(heap.Index()), ReferenceTotalFree(blocks)) << "step " << step;
                ASSERT_TRUE(cMemSystem::CheckHeap(heap.Index())) << "step " << step;
            }
        }
        // Everything freed is one block again (its offset is its first block's, maybe moved forward).
        for (void* data : live) cMemSystem::Free(data);
        std::vector<tReferenceBlock> blocks = ReferenceFreeList(heap);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(cMemSystem::GetTotalFree(heap.Index()), ReferenceTotalFree(blocks));
        EXPECT_EQ(cMemSystem::GetLargestFree(heap.Index(), 4), (2u << 20) - MEM_BLOCK_OVERHEAD);
        EXPECT_TRUE(cMemSystem::CheckHeap(heap.Index()));
    }
}
