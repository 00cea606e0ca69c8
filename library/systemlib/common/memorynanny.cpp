// The memory nanny's regions, stacks, budgets, checks and leak reports. Every operation holds the
// re-entrant memory lock, so region changes and block walks never race an allocation.
#include "library/systemlib/common/memorynanny.h"

#include <cinttypes>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memory_local.h"

using namespace memlocal;

namespace {

// Tracks which region each allocation belongs to and reports leaks, budget overruns and misplaced
// frees. Entering a region pushes it on the global stack or on one heap's stack; the top entry
// decides which region CheckAllocation charges and which nest level it returns. CheckFree compares
// the region and level passed for a block with the current ones and takes the size off again.
// Ending a region walks the used blocks for leftovers, then pops the stack. All of this state sits
// in mData, guarded by the memory lock, and Init must run before regions are registered.
struct tNannyRegion {
    const char* mName;
    // 0xFFFFFFFF means no limit, since the check is a 32-bit "greater than" that no total can
    // pass.
    uint32_t mBudget;
    // Bytes charged to the region, not kept up while the nanny is disabled. RecountHeap adds whole
    // block sizes, header included, so CheckAllocation and CheckFree must be given sizes in the
    // same measure.
    uint32_t mAllocated;
    // How many times the region was already on the global stack when last entered: 0 for the
    // outermost entry, 1 for the first re-entry.
    uint32_t mGlobalNestLevel;
    uint32_t mHeapNestLevels[MAX_HEAPS];
    // Per heap, whether allocations without MEM_TEMP are accepted while this region is current.
    // Entering the region sets it back to 1.
    uint8_t mPermanentAllowed[MAX_HEAPS];
    // While this region is current, MEM_TEMP blocks from other regions or nest levels may be freed
    // without a report.
    uint8_t mTolerant;
};

// Entry 0 is the outermost region and mDepth - 1 the current one. The same region may appear
// several times, which is what nest levels count.
struct tRegionStack {
    int32_t mRegions[MAX_NANNY_REGION_DEPTH];
    int32_t mDepth;
};

struct tNannyData {
    tNannyRegion mRegions[MAX_NANNY_REGIONS];
    // Also the next free index. Regions are never unregistered one by one, so every index below
    // this stays valid until Init or Reset clears the table.
    uint32_t mNumRegisteredRegions;
    tRegionStack mGlobalStack;
    tRegionStack mHeapStacks[MAX_HEAPS];
    uint32_t mPoolBudgets[MAP_COUNT][MAX_HEAPS];
    uint32_t mPoolUsage[MAP_COUNT][MAX_HEAPS];
    // Heaps whose allocations and frees are neither checked nor counted, and which the leak search
    // skips.
    uint8_t mUnchecked[MAX_HEAPS];
    uint8_t mOutsideRegionsAllowed[MAX_HEAPS];
    uint8_t mIsInitialized;
    uint8_t mEnabled;
    // Makes the two End functions return at once, so regions closed during shutdown neither report
    // leaks nor touch the stacks.
    uint8_t mShuttingDown;
    // Set while a report's assertion runs: an assertion handler that allocates must not be reported on
    // again inside it, or the report would recurse without end.
    uint8_t mReporting;
};

// Constant-initialised, so allocations made by static constructors find valid data. In the
// all-zero state the nanny is disabled and CheckAllocation does no more than count pool usage.
constinit tNannyData mData = {};

// Both bits lie in the low 4 bits of the mode (0x4 | 0x8 = 0xC), the part a block header keeps, so
// a block can still be recognised as exempt when it is freed or walked.
constexpr uint32_t EXEMPT_MODES = MEM_PROTO | MEM_TOOL;

bool IsRegistered(int32_t region) { return region >= 0 && static_cast<uint32_t>(region) < mData.mNumRegisteredRegions; }

// The heap's own stack takes precedence over the global one, however recently the global region
// was entered. The global region applies again once the heap's stack is empty; -1 means neither
// stack holds a region.
int32_t CurrentRegion(int32_t heap) {
    const tRegionStack& own = mData.mHeapStacks[heap];
    if (own.mDepth > 0) return own.mRegions[own.mDepth - 1];
    if (mData.mGlobalStack.mDepth > 0) return mData.mGlobalStack.mRegions[mData.mGlobalStack.mDepth - 1];
    return -1;
}

// Adds both levels: a region entered twice globally (level 1) and twice on this heap (level 1)
// gives 2. EndRegion searches with the same sum, so the two must change together.
uint32_t NestLevel(int32_t region, int32_t heap) {
    if (!IsRegistered(region)) return 0;
    const tNannyRegion& record = mData.mRegions[region];
    return record.mHeapNestLevels[heap] + record.mGlobalNestLevel;
}

uint32_t CountOnStack(const tRegionStack& stack, int32_t region) {
    uint32_t count = 0;
    for (int32_t i = 0; i < stack.mDepth; ++i)
        if (stack.mRegions[i] == region) ++count;
    return count;
}

bool Push(tRegionStack& stack, int32_t region) {
    if (stack.mDepth >= MAX_NANNY_REGION_DEPTH) {
        dbAssert(0 && "Nanny region stack is full.");
        return false;
    }
    stack.mRegions[stack.mDepth++] = region;
    return true;
}

// Removes whatever is on top, so regions have to end in the reverse of the order in which they
// were entered on that stack.
void Pop(tRegionStack& stack) {
    if (stack.mDepth <= 0) {
        dbAssert(0 && "Nanny region stack is empty.");
        return;
    }
    --stack.mDepth;
}

bool IsExempt(const cMemBlock* block) { return (block->GetMode() & EXEMPT_MODES) != 0; }

void ReportLeakStart(int32_t region, uint32_t level) {
    const char* name = cMemoryNanny::GetRegionName(region);
    if (level > 0)
        dbLog(
            "[Memory Nanny] Region \"%s\" (nest level %d) is ending and all of its allocations have not been "
            "freed.\n",
            name, static_cast<int32_t>(level));
    else
        dbLog("[Memory Nanny] Region \"%s\" is ending and all of its allocations have not been freed.\n", name);
}

// Walks one heap's used blocks for leaks of the region at or above the level; returns the count.
int32_t FindLeaks(int32_t heapIndex, int32_t region, uint32_t level, bool listBlocks, int32_t alreadyFound) {
    // A size of 0 marks a heap slot with nothing to walk.
    const tHeap& heap = gHeaps[heapIndex];
    if (heap.mSize == 0 || mData.mUnchecked[heapIndex]) return 0;
    int32_t found = 0;
    for (cMemBlock* block = BlockAt(heap, heap.mUsedHead); block; block = BlockAt(heap, block->mNext)) {
        // Blocks below the level belong to an outer entry of the same region and may outlive this
        // one. Ending level 1 skips a level 0 block but reports those at levels 1 and 2.
        if (IsExempt(block) || block->GetRegion() != region || block->GetNestLevel() < level) continue;
        // The heading is printed for the first leak only. EndGlobalRegion passes in its running
        // count, so a search over all heaps still gives one heading.
        if (alreadyFound + found == 0) {
            ReportLeakStart(region, level);
            dbLog(listBlocks ? "Run with MEM_DEBUG set for more information.\n"
                             : "Run with MEM_DEBUG set for more information.\n\n");
        }
        ++found;
        // The whole address is printed: the game's 8 digits are too few on a 64-bit build.
        if (listBlocks)
            dbLog("    %s alloc, 0x%08llx, %d bytes in heap %d.\n", gMemAnalysisPoolNames[block->GetPool()],
                  AddressValue(block->GetUserData()), static_cast<int32_t>(block->GetRequestedSize()), heapIndex);
    }
    return found;
}

// Also raises the assertion for CheckAllocation's budget and permission failures. The details have
// been logged by then, and nothing is undone: the allocation or region end carries on afterwards.
void AssertNoLeaks(bool ok) {
    if (ok || mData.mReporting) return;
    mData.mReporting = 1;
    // clang-format off
    dbAssert(ok && "Memory Nanny has clubbed you over the head.  Please look at your debug output window for more information." "OR your allocation mode with 'MEM_PROTO' for allocations that need to be temporarily exempt from Memory Nanny checks.");
    // clang-format on
    mData.mReporting = 0;
}

// Sets the heap's pool usage from its blocks; regions gain the blocks of a checked heap and lose those
// of a heap that has just become unchecked.
void RecountHeap(int32_t heapIndex, bool adjustRegions) {
    // Clears this heap's entry in each pool's row before the walk, so counting again never adds to
    // old figures.
    for (uint32_t(&usage)[MAX_HEAPS] : mData.mPoolUsage) usage[heapIndex] = 0;
    const tHeap& heap = gHeaps[heapIndex];
    // Read from mData, so a caller changing the flag must store it before calling.
    bool checked = !mData.mUnchecked[heapIndex];
    for (cMemBlock* block = BlockAt(heap, heap.mUsedHead); block; block = BlockAt(heap, block->mNext)) {
        if (IsExempt(block)) continue;
        int32_t region = block->GetRegion();
        if (adjustRegions && IsRegistered(region)) {
            if (checked)
                mData.mRegions[region].mAllocated += block->GetTotalBlockSize();
            else
                mData.mRegions[region].mAllocated -= block->GetTotalBlockSize();
        }
        int32_t pool = block->GetPool();
        if (checked && pool >= 0 && pool < MAP_COUNT) mData.mPoolUsage[pool][heapIndex] += block->GetTotalBlockSize();
    }
}

bool IsValidPoolAndHeap(int32_t pool, int32_t heap) {
    return pool >= 0 && pool < MAP_COUNT && heap >= 0 && heap < MAX_HEAPS;
}

}  // namespace

// Wipes regions, stacks and counters, so anything registered or budgeted earlier is lost. Every
// heap starts out allowed to allocate outside regions, and every pool without a limit.
void cMemoryNanny::Init() {
    cMemoryLock lock;
    std::memset(&mData, 0, sizeof(mData));
    for (int32_t heap = 0; heap < MAX_HEAPS; ++heap) mData.mOutsideRegionsAllowed[heap] = 1;
    for (uint32_t(&budgets)[MAX_HEAPS] : mData.mPoolBudgets)
        for (uint32_t& budget : budgets) budget = 0xFFFFFFFFu;
    mData.mIsInitialized = 1;
    mData.mShuttingDown = 0;
    // A final build starts disabled and stays so, because SetEnabled returns early there.
    mData.mEnabled = gFinal ? 0 : 1;
}

void cMemoryNanny::Reset() {
    cMemoryLock lock;
    std::memset(&mData, 0, sizeof(mData));
}

void cMemoryNanny::BeginShutdown() {
    cMemoryLock lock;
    mData.mEnabled = 0;
    mData.mShuttingDown = 1;
}

// Keeps the name pointer rather than a copy, so the string must outlive the region. Names are not
// checked for duplicates; FindRegion returns the lowest index that matches. A full table gives -1,
// which the other functions treat as no region.
int32_t cMemoryNanny::RegisterRegion(const char* name, bool tolerant) {
    cMemoryLock lock;
    dbAssert(mData.mIsInitialized);
    dbAssert(mData.mNumRegisteredRegions < MAX_NANNY_REGIONS);
    if (mData.mNumRegisteredRegions >= MAX_NANNY_REGIONS) return -1;
    int32_t index = static_cast<int32_t>(mData.mNumRegisteredRegions++);
    tNannyRegion& region = mData.mRegions[index];
    std::memset(&region, 0, sizeof(region));
    region.mName = name;
    region.mBudget = 0xFFFFFFFFu;
    std::memset(region.mPermanentAllowed, 1, sizeof(region.mPermanentAllowed));
    region.mTolerant = tolerant ? 1 : 0;
    return index;
}

int32_t cMemoryNanny::FindRegion(const char* name) {
    cMemoryLock lock;
    if (name == nullptr) return -1;
    for (uint32_t i = 0; i < mData.mNumRegisteredRegions; ++i)
        if (mData.mRegions[i].mName != nullptr && std::strcmp(mData.mRegions[i].mName, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

void cMemoryNanny::EnterGlobalRegion(int32_t region) {
    cMemoryLock lock;
    if (!IsRegistered(region)) {
        dbAssert(0 && "Invalid nanny region.");
        return;
    }
    tRegionStack& stack = mData.mGlobalStack;
    // Tested before the record is touched, so a refused entry leaves the nest level and
    // permissions as they were.
    if (stack.mDepth >= MAX_NANNY_REGION_DEPTH) {
        dbAssert(0 && "Nanny region stack is full.");
        return;
    }
    tNannyRegion& record = mData.mRegions[region];
    // Counted before the push, so the entry does not count itself: the first gives 0, the second
    // 1.
    record.mGlobalNestLevel = CountOnStack(stack, region);
    std::memset(record.mPermanentAllowed, 1, sizeof(record.mPermanentAllowed));
    Push(stack, region);
}

void cMemoryNanny::EnterRegion(int32_t region, int32_t heap) {
    cMemoryLock lock;
    if (!IsRegistered(region) || heap < 0 || heap >= MAX_HEAPS) {
        dbAssert(0 && "Invalid nanny region or heap.");
        return;
    }
    tRegionStack& stack = mData.mHeapStacks[heap];
    if (stack.mDepth >= MAX_NANNY_REGION_DEPTH) {
        dbAssert(0 && "Nanny region stack is full.");
        return;
    }
    tNannyRegion& record = mData.mRegions[region];
    // Counts this heap's stack only; entries on the global stack are added by NestLevel.
    record.mHeapNestLevels[heap] = CountOnStack(stack, region);
    record.mPermanentAllowed[heap] = 1;
    Push(stack, region);
}

void cMemoryNanny::EndGlobalRegion(int32_t region) {
    cMemoryLock lock;
    if (mData.mShuttingDown) return;
    if (!IsRegistered(region)) {
        dbAssert(0 && "Invalid nanny region.");
        return;
    }
    tNannyRegion& record = mData.mRegions[region];
    if (mData.mEnabled) {
        // A global region can have allocated from any heap, so all of them are searched and a
        // single assertion follows the complete list.
        int32_t leaks = 0;
        for (int32_t heap = 0; heap < MAX_HEAPS; ++heap)
            leaks += FindLeaks(heap, region, record.mGlobalNestLevel, true, leaks);
        if (leaks) AssertNoLeaks(false);
    }
    // Steps back to the level of the entry underneath. After two entries the level is 1; the inner
    // end makes it 0, and the guard keeps the outer end from wrapping below 0.
    if (record.mGlobalNestLevel > 0) --record.mGlobalNestLevel;
    Pop(mData.mGlobalStack);
}

void cMemoryNanny::EndRegion(int32_t region, int32_t heap) {
    cMemoryLock lock;
    if (mData.mShuttingDown) return;
    if (!IsRegistered(region) || heap < 0 || heap >= MAX_HEAPS) {
        dbAssert(0 && "Invalid nanny region or heap.");
        return;
    }
    tNannyRegion& record = mData.mRegions[region];
    // The search must come before the decrement below, while the level is still that of the entry
    // being ended.
    if (mData.mEnabled && FindLeaks(heap, region, record.mGlobalNestLevel + record.mHeapNestLevels[heap], false, 0))
        AssertNoLeaks(false);
    if (record.mHeapNestLevels[heap] > 0) --record.mHeapNestLevels[heap];
    Pop(mData.mHeapStacks[heap]);
}

void cMemoryNanny::SetEnabled(bool enabled) {
    cMemoryLock lock;
    // clang-format off
    dbAssert(mData.mIsInitialized && "Cannot disable the memory nanny before it is initialized -- the init will just re-enable it.  (Init is called from cMemSystem::InitPrimaryHeap()).");
    // clang-format on
    if (gFinal) return;
    // Region totals stand still while the nanny is off, so they are stale here and are cleared
    // before the blocks are counted. Enabling it when already enabled skips the walk.
    if (enabled && !mData.mEnabled) {
        for (uint32_t i = 0; i < mData.mNumRegisteredRegions; ++i) mData.mRegions[i].mAllocated = 0;
        for (int32_t heap = 0; heap < MAX_HEAPS; ++heap) RecountHeap(heap, true);
    }
    mData.mEnabled = enabled ? 1 : 0;
}

bool cMemoryNanny::IsEnabled() {
    cMemoryLock lock;
    return mData.mEnabled != 0;
}

void cMemoryNanny::SetHeapUnchecked(int32_t heap, bool unchecked) {
    if (heap < 0 || heap >= MAX_HEAPS) return;
    cMemoryLock lock;
    uint8_t value = unchecked ? 1 : 0;
    // A repeated call must stop here, or the recount would add or subtract the same blocks a
    // second time.
    if (mData.mUnchecked[heap] == value) return;
    mData.mUnchecked[heap] = value;
    RecountHeap(heap, true);
}

void cMemoryNanny::AllowOutsideRegions(int32_t heap, bool allow) {
    if (heap < 0 || heap >= MAX_HEAPS) return;
    cMemoryLock lock;
    mData.mOutsideRegionsAllowed[heap] = allow ? 1 : 0;
}

// Acts on the region that is current for the heap at the time of the call, so it must follow the
// Enter call, which resets the permission. Outside any region it does nothing.
void cMemoryNanny::SetPermanentAllowed(int32_t heap, bool allow) {
    if (heap < 0 || heap >= MAX_HEAPS) return;
    cMemoryLock lock;
    int32_t region = CurrentRegion(heap);
    if (IsRegistered(region)) mData.mRegions[region].mPermanentAllowed[heap] = allow ? 1 : 0;
}

void cMemoryNanny::SetRegionBudget(int32_t index, uint32_t bytes) {
    cMemoryLock lock;
    if (!IsRegistered(index)) {
        dbAssert(0 && "Invalid nanny region.");
        return;
    }
    tNannyRegion& region = mData.mRegions[index];
    // Stored even when the region already holds more; the assertion fires now, and each further
    // checked allocation in the region is reported until it fits.
    region.mBudget = bytes;
    dbAssert(region.mBudget >= region.mAllocated && "Nanny region memory budget exceeded!");
}

uint32_t cMemoryNanny::GetRegionBudget(int32_t region) {
    cMemoryLock lock;
    return IsRegistered(region) ? mData.mRegions[region].mBudget : 0xFFFFFFFFu;
}

uint32_t cMemoryNanny::GetRegionAllocated(int32_t region) {
    cMemoryLock lock;
    return IsRegistered(region) ? mData.mRegions[region].mAllocated : 0;
}

const char* cMemoryNanny::GetRegionName(int32_t region) {
    if (!IsRegistered(region) || !mData.mRegions[region].mName) return "INVALID";
    return mData.mRegions[region].mName;
}

void cMemoryNanny::SetPoolBudget(int32_t pool, int32_t heap, uint32_t bytes) {
    if (!IsValidPoolAndHeap(pool, heap)) return;
    cMemoryLock lock;
    mData.mPoolBudgets[pool][heap] = bytes;
}

uint32_t cMemoryNanny::GetPoolBudget(int32_t pool, int32_t heap) {
    if (!IsValidPoolAndHeap(pool, heap)) return 0;
    cMemoryLock lock;
    return mData.mPoolBudgets[pool][heap];
}

uint32_t cMemoryNanny::GetPoolUsage(int32_t pool, int32_t heap) {
    if (!IsValidPoolAndHeap(pool, heap)) return 0;
    cMemoryLock lock;
    return mData.mPoolUsage[pool][heap];
}

int32_t cMemoryNanny::GetCurrentRegion(int32_t heap) {
    if (heap < 0 || heap >= MAX_HEAPS) return -1;
    cMemoryLock lock;
    return CurrentRegion(heap);
}

int32_t cMemoryNanny::GetCurrentRegionLocked(int32_t heap) {
    return heap < 0 || heap >= MAX_HEAPS ? -1 : CurrentRegion(heap);
}

// Takes no lock itself, so the caller must hold the memory lock. The result is the nest level to
// record for the block, 0 when the block is exempt, unchecked or outside a region; a failed check
// is reported but does not refuse the allocation.
uint32_t cMemoryNanny::CheckAllocation(int32_t heap, uint32_t mode, int32_t pool, uint32_t size) {
    if (!IsValidPoolAndHeap(pool, heap)) return 0;
    // One MEM_TOOL allocation switches off checking for all heaps, even when its own heap is
    // unchecked, and it stays off until SetEnabled(true) or Init.
    if (mode & MEM_TOOL) mData.mEnabled = 0;
    if (mData.mUnchecked[heap] || (mode & EXEMPT_MODES)) return 0;
    // Pool usage is still counted while disabled, because CheckFree subtracts it in that state
    // too.
    if (!mData.mEnabled) {
        mData.mPoolUsage[pool][heap] += size;
        return 0;
    }
    // Failures are gathered here so that each one is logged before the single assertion at the
    // end.
    bool ok = true;
    uint32_t result = 0;
    int32_t current = CurrentRegion(heap);
    if (!IsRegistered(current)) {
        if (!mData.mOutsideRegionsAllowed[heap]) {
            ok = false;
            dbLog(
                "[Memory Nanny] Heap %d does not have permission to perform allocations outside of a valid nanny "
                "region.\n",
                heap);
        }
    } else {
        tNannyRegion& region = mData.mRegions[current];
        // Anything without MEM_TEMP counts as permanent, even if MEM_PERM is not set.
        if (!(mode & MEM_TEMP) && !region.mPermanentAllowed[heap]) {
            ok = false;
            dbLog("[Memory Nanny] Heap %d does not have permission to perform MEM_PERM allocations at this time.\n",
                  heap);
        }
        // Charged before the comparison, so the allocation that crosses the limit is itself
        // reported: with a budget of 100 and 90 in use, 50 more gives 140 and fails at once.
        region.mAllocated += size;
        if (region.mAllocated > region.mBudget) {
            ok = false;
            dbLog("[Memory Nanny] Region \"%s\" is over its budget of %d bytes.\n", GetRegionName(current),
                  static_cast<int32_t>(region.mBudget));
        }
        result = NestLevel(current, heap);
    }
    // The pool is judged by what it held before this allocation, so the overrun shows on the next one.
    if (mData.mPoolUsage[pool][heap] > mData.mPoolBudgets[pool][heap]) {
        dbLog("[Memory Nanny] Memory analysis pool \"%s\" is over its heap %d budget of %d bytes.\n",
              gMemAnalysisPoolNames[pool], heap, static_cast<int32_t>(mData.mPoolBudgets[pool][heap]));
        ok = false;
    }
    AssertNoLeaks(ok);
    // With a pool budget of 100 and 90 in use, a 50-byte allocation passes and leaves 140; the
    // next one, whatever its size, is reported.
    mData.mPoolUsage[pool][heap] += size;
    return result;
}

// Expects the caller to hold the memory lock and to pass the mode, pool, size, region and nest
// level the block was allocated with, so that the totals balance.
void cMemoryNanny::CheckFree(int32_t heap, uint32_t modeBits, int32_t pool, uint32_t size, int32_t region,
                             uint32_t nestLevel) {
    if (!IsValidPoolAndHeap(pool, heap)) return;
    if (mData.mUnchecked[heap] || (modeBits & EXEMPT_MODES)) return;
    if (mData.mEnabled) {
        int32_t current = CurrentRegion(heap);
        uint32_t currentNest = IsRegistered(current) ? NestLevel(current, heap) : 0;
        // An exempt mode override silences the report only; the totals below are still reduced.
        if (!(cMemSystem::GetModeOverride() & EXEMPT_MODES)) {
            // A block allocated outside any region has region -1 and level 0, which matches a free
            // made outside any region.
            bool same = current == region && currentNest == nestLevel;
            bool tolerated = (modeBits & MEM_TEMP) && IsRegistered(current) && mData.mRegions[current].mTolerant;
            if (!same && !tolerated) {
                if (current == region)
                    dbLog(
                        "[Memory Nanny] You are freeing memory from nest level %d of region \"%s\" while you are in "
                        "nest level %d.  This can create fragmentation.\n",
                        static_cast<int32_t>(nestLevel), GetRegionName(region), static_cast<int32_t>(currentNest));
                else
                    dbLog(
                        "[Memory Nanny] You are freeing memory from region \"%s\" while you are in region \"%s\".  "
                        "This can create fragmentation.\n",
                        GetRegionName(region), GetRegionName(current));
                if (!mData.mReporting) {
                    mData.mReporting = 1;
                    // clang-format off
                    dbAssert(false && "Memory Nanny has clubbed you over the head.  Please look at your debug output window for more information.");
                    // clang-format on
                    mData.mReporting = 0;
                }
            }
        }
        // Taken off the region that was charged for the block, which need not be the current one.
        if (IsRegistered(region)) mData.mRegions[region].mAllocated -= size;
    }
    // Done whether or not the nanny is enabled, mirroring CheckAllocation.
    mData.mPoolUsage[pool][heap] -= size;
}
