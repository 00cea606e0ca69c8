// The memory system describing itself: the heap table, the consistency walk, the block listing of a
// heap in the log and as a comma-separated file.
#include <atomic>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memory_local.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/smlblkmanager.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "platform/files/files.h"

using namespace memlocal;

namespace {

// Shared by DumpHeap and WriteMem, on every thread: a dump inside a dump returns at once.
constinit std::atomic<bool> gDumpInProgress{false};

// Scope guard over the dump flag. Its holder must ask Owns() before going on, since construction
// succeeds either way and does not wait for the other dump.
class cDumpGuard {
public:
    // exchange sets the flag and hands back its old value in one step, so of two threads arriving
    // together just one sees false and becomes the owner.
    cDumpGuard() : mOwner(!gDumpInProgress.exchange(true)) {}
    // Only the owner clears the flag. A refused guard that cleared it would let a third dump start
    // while the first is still running.
    ~cDumpGuard() {
        if (mOwner) gDumpInProgress.store(false);
    }
    bool Owns() const { return mOwner; }

private:
    bool mOwner;
};

// An index outside the table, such as -1, gives an empty name instead of a read past the array, so
// blocks without a valid pool can still be listed.
const char* PoolName(int32_t pool) { return pool >= 0 && pool < MAP_COUNT ? gMemAnalysisPoolNames[pool] : ""; }

// Rounds down: 1023 bytes show as 0 and 1536 as 1. After the division the largest 32-bit size is
// 4194303, so the signed cast cannot overflow.
int32_t Kilobytes(uint32_t bytes) { return static_cast<int32_t>(bytes / 1024); }

// Walks a list while its blocks carry the mark; false, with the offending block and the one before
// it, at the first wrong mark or a link leading out of the heap.
bool WalkList(const tHeap& heap, uint32_t head, bool used, const void** bad, const void** previous) {
    const cMemBlock* before = nullptr;
    for (uint32_t offset = head; offset != NO_BLOCK;) {
        // The sum is made in 64 bits because a damaged offset near the 32-bit limit would wrap to
        // a small number and pass. The test comes before the block is touched, so a wild link is
        // reported and not followed.
        if (static_cast<uint64_t>(offset) + MEM_BLOCK_HEADER_SIZE > heap.mSize) {
            *bad = heap.mBase + offset;
            *previous = before;
            return false;
        }
        const cMemBlock* block = BlockAt(heap, offset);
        // The used list may hold only used blocks and the free list only free ones, so a block
        // linked into the wrong list counts as damage too.
        if (used ? !block->IsUsed() : !block->IsFree()) {
            *bad = block;
            *previous = before;
            return false;
        }
        before = block;
        offset = block->mNext;
    }
    return true;
}

// Calls the visitor for the blocks of both lists in address order; the lists must be sorted. The
// comma-separated file orders by data address, the listing by header address.
template <typename tVisitor>
void WalkInAddressOrder(const tHeap& heap, bool byUserData, tVisitor visitor) {
    // A merge of two sorted lists with one cursor in each. With used blocks at 0x100 and 0x300 and
    // a free one at 0x200, the visits go 0x100, 0x200, 0x300. The loop relies on BlockAt giving
    // null at the end of a list.
    const cMemBlock* used = BlockAt(heap, heap.mUsedHead);
    const cMemBlock* free = BlockAt(heap, heap.mFreeHead);
    while (used || free) {
        bool takeUsed;
        if (!free)
            takeUsed = true;
        else if (!used)
            takeUsed = false;
        else if (byUserData)
            takeUsed = used->GetUserData() < free->GetUserData();
        else
            takeUsed = used < free;
        // A reference to whichever cursor was chosen, so the assignment below advances that list
        // and leaves the other where it is.
        const cMemBlock*& next = takeUsed ? used : free;
        const cMemBlock* block = next;
        // The cursor moves on before the visitor runs, so the walk no longer depends on the link
        // of the block being visited.
        next = BlockAt(heap, block->mNext);
        visitor(*block);
    }
}

FILE* OpenDumpFile(const char* path) { return files::OpenStream(path, "w"); }

}  // namespace

// The lock is held for the whole table, so the rows describe one moment. Sizes are in kilobytes,
// and each free column pairs the total free space with the largest single free block.
void cMemSystem::PrintHeapStats() {
    cMemoryLock lock;
    dbLog("\n\n");
    dbLog("---------------------------------------------------------------------------------------\n");
    dbLog("Heap Stats\n");
    dbLog("%5s %6s %-35s %8s %-15s %-15s\n", "Index", "Parent", "Name", "Total", "CurrentFree", "WorstFree");
    for (int32_t index = 0; index < MAX_HEAPS; ++index) {
        const tHeap& heap = gHeaps[index];
        // A size of zero marks a slot in the table without a heap.
        if (heap.mSize == 0) continue;
        dbLog("%5d %6d %-35s %7dK %7d/%-7d %7d/%-7d\n", index, heap.mParent, heap.mName ? heap.mName : "",
              Kilobytes(heap.mSize), Kilobytes(GetTotalFree(index)), Kilobytes(GetLargestFree(index, 4)),
              Kilobytes(GetWorstTotalFree(index)), Kilobytes(GetWorstLargestFree(index)));
    }
}

// Returns false for an invalid index as well as for a damaged heap. The dumps and GetPoolTotals
// call it before they sort or walk the lists, because those steps follow the links without
// checking them.
bool cMemSystem::CheckHeap(int32_t index) {
    if (!IsValidHeap(index)) return false;
    // A small-block operation in progress on another thread ends first.
    GetSmallBlockManager(index)->Synchronise();
    cMemoryLock lock;
    const tHeap& heap = gHeaps[index];
    bool sound = true;
    // Pass 0 walks the used list and pass 1 the free list. Damage in the first does not stop the
    // second, so one call can report a bad block from each.
    for (int list = 0; list < 2; ++list) {
        const void* bad = nullptr;
        const void* previous = nullptr;
        bool used = list == 0;
        if (WalkList(heap, used ? heap.mUsedHead : heap.mFreeHead, used, &bad, &previous)) continue;
        sound = false;
        dbLog("Heap is corrupt @ 0x%08llX (prev 0x%08llX)\n", AddressValue(bad), AddressValue(previous));
        dbAssert(0 && "Heap is corrupt.");
    }
    return sound;
}

void cMemSystem::DumpHeap(int32_t index) {
    if (!IsValidHeap(index)) return;
    cDumpGuard guard;
    if (!guard.Owns()) return;
    // The totals live on the stack: a dump is what runs when memory is short.
    uint32_t poolTotals[MAP_COUNT] = {};
    // Called before this function takes the memory lock, so the wait in Synchronise is not made
    // while the dump holds it.
    if (!CheckHeap(index)) return;
    cMemoryLock lock;
    tHeap& heap = gHeaps[index];
    // The merge needs both lists in address order. Sorting and walking share one lock, so no other
    // thread can relink blocks in between.
    TidyFreeList(heap);
    SortUsedList(heap);

    dbLog("####### Begin Mem Dump, Heap %d (%s) #######\n", index, heap.mName ? heap.mName : "");
    dbLog("%-24s %-65s %-10s %-10s %-10s %-42s %-10s\n", "Map_Name,", "Name,", "Request,", "Total,", "User_Data,",
          "File,", "Line");
    uint32_t totalMemory = 0, protoMemory = 0, toolMemory = 0, blockCount = 0, smallCount = 0;
    uint32_t overhead = 0, smallOverhead = 0, smallRequested = 0;
    WalkInAddressOrder(heap, false, [&](const cMemBlock& block) {
        int32_t pool = block.GetPool();
        // A block with a pool outside the table still counts in the heap total below, so the pool
        // totals can add up to less than the heap total.
        if (pool >= 0 && pool < MAP_COUNT) poolTotals[pool] += block.GetTotalBlockSize();
        totalMemory += block.GetTotalBlockSize();
        ++blockCount;
        // Overhead, small-block and mode figures cover used blocks only, while the block count and
        // total memory include free ones.
        if (block.IsUsed()) {
            overhead += block.GetOffset();
            uint32_t requested = block.GetRequestedSize();
            // Both ends are inclusive: a request of 512 bytes is small, one of 513 is not, and a
            // request of 0 is left out.
            if (requested >= 1 && requested <= 512) {
                ++smallCount;
                smallOverhead += block.GetOffset();
                smallRequested += requested;
            }
            // The two mode bits are tested separately, so a block carrying both is added to both
            // totals.
            if (block.GetMode() & MEM_PROTO) protoMemory += block.GetTotalBlockSize();
            if (block.GetMode() & MEM_TOOL) toolMemory += block.GetTotalBlockSize();
        }
        // The name, file and line columns are filled with empty strings and 0, which keeps the
        // later columns in their places.
        dbLog("%-24s \"%-63s\" %-10d %-10d 0x%-.8llX \"%-40s\" %-10d %-20s %-2d %-2d %-4d\n", PoolName(pool), "",
              static_cast<int32_t>(block.GetRequestedSize()), static_cast<int32_t>(block.GetTotalBlockSize()),
              AddressValue(block.GetUserData()), "", 0, cMemoryNanny::GetRegionName(block.GetRegion()),
              static_cast<int32_t>(block.GetNestLevel()), static_cast<int32_t>(block.GetMode()), 0);
    });
    dbLog("\n");
    dbLog("Total memory in heap: %d bytes\n\n", static_cast<int32_t>(totalMemory));
    dbLog("Total MEM_PROTO memory in heap: %9d bytes\n", static_cast<int32_t>(protoMemory));
    dbLog("Total MEM_TOOL memory in heap:  %9d bytes\n\n", static_cast<int32_t>(toolMemory));
    dbLog("Total number of mem blocks (including small and free blocks): %d\n", static_cast<int32_t>(blockCount));
    dbLog("Total number of small mem blocks (<= 512 bytes):              %d\n\n", static_cast<int32_t>(smallCount));
    dbLog("Total mem block overhead (including small blocks and debug overhead):           %9d bytes\n",
          static_cast<int32_t>(overhead));
    dbLog("Total debug overhead (including small blocks):                                  %9d bytes\n\n", 0);
    dbLog("Total small block (<= 512 bytes) mem block overhead (including debug overhead): %9d bytes\n",
          static_cast<int32_t>(smallOverhead));
    dbLog("Total small block (<= 512 bytes) debug overhead:                                %9d bytes\n\n", 0);
    dbLog("Total small block (<= 512 bytes) requested memory:                              %9d bytes\n\n",
          static_cast<int32_t>(smallRequested));
    for (int32_t pool = 0; pool < MAP_COUNT; ++pool)
        dbLog("%-24s %9d\n", gMemAnalysisPoolNames[pool], static_cast<int32_t>(poolTotals[pool]));
    dbLog("\n####### End Mem Dump #######\n");
}

void cMemSystem::WriteMem(int32_t index, const char* fileName) {
    if (!IsValidHeap(index) || !fileName) return;
    cDumpGuard guard;
    if (!guard.Owns()) return;
    uint32_t poolTotals[MAP_COUNT] = {};
    // Final builds or runs with gFinal set leave here without a log line or a file; the guard
    // still releases the flag on the way out.
    if (gFinal) return;
    dbLog("Trying to write memdump(%s)\n", fileName);
    dbLog("TEST Memdump is on\n");
    dbLog("Memdump is on\n");
    tTicks start = ReadTimer();
    // The result is kept and not acted on at once: an unsound heap opens no file, yet the closing
    // time line is still logged.
    bool sound = CheckHeap(index);
    {
        cMemoryLock lock;
        tHeap& heap = gHeaps[index];
        // The file named, relative to the game's folder: a development folder two levels up, tried first
        // where the game came from, lies outside the game's own folders, and the name may come from
        // outside the process (the test harness).
        FILE* file = sound ? OpenDumpFile(fileName) : nullptr;
        if (file) {
            // Sorted only now: opening the file may itself allocate.
            TidyFreeList(heap);
            SortUsedList(heap);
            std::fputs("####### Begin Mem Dump #######\n", file);
            std::fputs(
                "Map_Name,Name,Request,Total,User_Data,File,Line,TotalMem,NannyRegion,RegionNestLevel,AllocMode\n",
                file);
            // Feeds the TotalMem column, which includes the current row: blocks of 64, 32 and 128
            // bytes show 64, 96 and 224.
            uint32_t running = 0;
            WalkInAddressOrder(heap, true, [&](const cMemBlock& block) {
                int32_t pool = block.GetPool();
                if (pool >= 0 && pool < MAP_COUNT) poolTotals[pool] += block.GetTotalBlockSize();
                running += block.GetTotalBlockSize();
                std::fprintf(file, "%s,%s,%d,%d,0x%08llX,%s,%u,%d,%s,%d,%d\n", PoolName(pool), "",
                             static_cast<int32_t>(block.GetRequestedSize()),
                             static_cast<int32_t>(block.GetTotalBlockSize()), AddressValue(block.GetUserData()), "", 0u,
                             static_cast<int32_t>(running), cMemoryNanny::GetRegionName(block.GetRegion()),
                             static_cast<int32_t>(block.GetNestLevel()), static_cast<int32_t>(block.GetMode()));
            });
            // The first pool row is preceded by an empty line that separates the totals from the
            // block rows. Pools with a total of 0 are written too.
            for (int32_t pool = 0; pool < MAP_COUNT; ++pool)
                std::fprintf(file, "%s%s,%d\n", pool == 0 ? "\n" : "", gMemAnalysisPoolNames[pool],
                             static_cast<int32_t>(poolTotals[pool]));
            std::fputs("####### End Mem Dump #######\n", file);
            std::fclose(file);
        }
    }
    dbLog("cMemSystem::WriteMem took %f seconds\n", static_cast<double>(TimerDeltaSeconds(start, ReadTimer())));
}

// Fills names and values in parallel and returns how many pairs were written. Both arrays need
// room for MAP_COUNT entries, since every pool is written when onlyNonEmpty is false. Invalid
// arguments or a damaged heap give 0 and leave the arrays untouched.
int32_t cMemSystem::GetPoolTotals(int32_t index, cStringName* names, cStringName* values, bool onlyNonEmpty) {
    if (!IsValidHeap(index) || !names || !values) return 0;
    uint32_t poolTotals[MAP_COUNT] = {};  // on the stack, as for the dumps
    if (!CheckHeap(index)) return 0;
    cMemoryLock lock;
    tHeap& heap = gHeaps[index];
    TidyFreeList(heap);
    SortUsedList(heap);
    // Used and free blocks both count towards the pool they report.
    WalkInAddressOrder(heap, false, [&](const cMemBlock& block) {
        int32_t pool = block.GetPool();
        if (pool >= 0 && pool < MAP_COUNT) poolTotals[pool] += block.GetTotalBlockSize();
    });
    int32_t count = 0;
    for (int32_t pool = 0; pool < MAP_COUNT; ++pool) {
        // Skipped pools leave no gap, because count moves only on a write: if just pools 2 and 5
        // hold memory, they land in slots 0 and 1 and the result is 2.
        if (onlyNonEmpty && poolTotals[pool] == 0) continue;
        // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 are
        // enough.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(poolTotals[pool]));
        names[count].Set(gMemAnalysisPoolNames[pool]);
        values[count].Set(text);
        ++count;
    }
    return count;
}
