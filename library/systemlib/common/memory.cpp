// The heap table, allocation and free, the placement policies, the free-space queries, the mode
// override stack, the resource heap stacks and the pool-aware operator new forms.
#include "library/systemlib/common/memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/memory_local.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/smlblkmanager.h"
#include "platform/kernel/kernel.h"

const char* const gMemAnalysisPoolNames[MAP_COUNT] = {
#define GM_POOL_NAME(name) #name,
    GM_MEMORY_POOLS(GM_POOL_NAME)
#undef GM_POOL_NAME
};

namespace memlocal {

constinit tHeap gHeaps[MAX_HEAPS];

constinit cMemSystemLock gMemSystemLock;

void cMemSystemLock::LockContended() {
    constexpr int32_t SPINS = 64;
    constexpr int32_t YIELDS = 256;
    int32_t waits = 0;
    for (;;) {
        // Wait reading, so the waiters do not pull the line away from the holder.
        while (mState.load(std::memory_order_relaxed) != 0) {
            if (waits < SPINS) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else if (waits < SPINS + YIELDS) {
                // The holder may have been preempted: let it run.
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            if (waits < SPINS + YIELDS) ++waits;
        }
        uint32_t expected = 0;
        if (mState.compare_exchange_weak(expected, 1, std::memory_order_acquire)) return;
    }
}

}  // namespace memlocal

using namespace memlocal;

namespace {

// Heap ranges for routing a delete by address without the lock: written under the lock, read relaxed.
constinit std::atomic<uintptr_t> gHeapBegin[MAX_HEAPS] = {};
constinit std::atomic<uintptr_t> gHeapEnd[MAX_HEAPS] = {};
constinit std::atomic<int32_t> gHeapLimit{0};  // one past the highest registered index
// The ranges heap 0 had when ResetAll emptied it: frees of their blocks are ignored from then on. A
// process that starts the engine more than once (the tests do) keeps one range per start, since
// objects that outlive an engine may still hold blocks of any earlier primary heap.
constexpr int32_t MAX_FORMER_PRIMARY_HEAPS = 16;
constinit std::atomic<uintptr_t> gFormerPrimaryBegin[MAX_FORMER_PRIMARY_HEAPS] = {};
constinit std::atomic<uintptr_t> gFormerPrimaryEnd[MAX_FORMER_PRIMARY_HEAPS] = {};
constinit std::atomic<int32_t> gFormerPrimaryCount{0};  // changed under the memory lock

bool InFormerPrimaryHeap(uintptr_t value) {
    for (int32_t i = 0; i < MAX_FORMER_PRIMARY_HEAPS; ++i)
        if (value >= gFormerPrimaryBegin[i].load() && value < gFormerPrimaryEnd[i].load()) return true;
    return false;
}

// Under the memory lock. The oldest range gives way when the table is full.
void RememberFormerPrimaryHeap(uintptr_t begin, uintptr_t end) {
    int32_t count = gFormerPrimaryCount.load();
    if (count == MAX_FORMER_PRIMARY_HEAPS) {
        for (int32_t i = 1; i < MAX_FORMER_PRIMARY_HEAPS; ++i) {
            gFormerPrimaryBegin[i - 1].store(gFormerPrimaryBegin[i].load());
            gFormerPrimaryEnd[i - 1].store(gFormerPrimaryEnd[i].load());
        }
        --count;
    }
    gFormerPrimaryBegin[count].store(begin);
    gFormerPrimaryEnd[count].store(end);
    gFormerPrimaryCount.store(count + 1);
}

constinit std::atomic<bool> gTrackMemoryConditions{false};

constexpr int32_t MAX_MODE_OVERRIDES = 4;  // slot 0 is the empty override
constinit std::atomic<uint32_t> gModeOverrides[MAX_MODE_OVERRIDES] = {};
constinit std::atomic<int32_t> gModeOverrideDepth{0};

struct tResourceHeapEntry {
    std::atomic<int32_t> mHeap{0};
    std::atomic<uint32_t> mMode{MEM_PERM};
};
constinit tResourceHeapEntry gResourceHeaps[cMemSystem::NUM_RESOURCE_HEAP_KINDS][cMemSystem::RESOURCE_HEAP_DEPTH];
constinit std::atomic<int32_t> gResourceHeapDepth[cMemSystem::NUM_RESOURCE_HEAP_KINDS] = {};

constexpr uint32_t MAX_ALIGNMENT = 0x8000;  // keeps every offset inside the header's 16-bit field
constexpr uint32_t SPLIT_BY_SIZE_LIMIT = 0x200000;

inline uint32_t ReadBackWord(const uint8_t* data) {
    uint32_t distance;
    std::memcpy(&distance, data - 4, sizeof(distance));
    return distance;
}

inline void WriteBackWord(cMemBlock* block) {
    uint8_t* data = block->GetUserData();
    std::memcpy(data - 4, &block->mUserData, sizeof(block->mUserData));
}

void PublishRange(int32_t index, const tHeap& heap) {
    gHeapBegin[index].store(reinterpret_cast<uintptr_t>(heap.mBase), std::memory_order_relaxed);
    gHeapEnd[index].store(reinterpret_cast<uintptr_t>(heap.mBase) + heap.mSize, std::memory_order_release);
    int32_t limit = gHeapLimit.load(std::memory_order_relaxed);
    while (limit < index + 1 && !gHeapLimit.compare_exchange_weak(limit, index + 1)) {
    }
}

void WithdrawRange(int32_t index) {
    gHeapEnd[index].store(0, std::memory_order_release);
    gHeapBegin[index].store(0, std::memory_order_relaxed);
}

constexpr uint32_t NODE_SIZE = 12;  // kept addressable after a free block's back word: its class links and more

// Where a free block made here puts its data, and so its class links.
inline uint32_t FreeDataOffset(const uint8_t* address) {
    return static_cast<uint32_t>(AlignUp(reinterpret_cast<uintptr_t>(address) + MEM_BLOCK_OVERHEAD, 4) -
                                 reinterpret_cast<uintptr_t>(address));
}

// A free block spanning [address, address + size): header, back word, the rest poisoned (its class
// links are opened when it joins a class). A block cut from a free one is poisoned already past that
// block's header, back word and links (up to fromEnd), so only those and its own are marked: poisoning
// it whole would cost the size of the heap's free space on every split.
cMemBlock* MakeFreeBlock(tHeap& heap, int32_t index, uint8_t* address, uint32_t size,
                         const uint8_t* fromEnd = nullptr) {
    uint64_t poisoned = size;
    if (fromEnd != nullptr) {
        const uint64_t fromPart = fromEnd > address ? static_cast<uint64_t>(fromEnd - address) : 0;
        const uint64_t own = MEM_BLOCK_OVERHEAD + NODE_SIZE;
        poisoned = std::min<uint64_t>(size, std::max(own, fromPart));
    }
    Poison(address, static_cast<size_t>(poisoned));
    Unpoison(address, MEM_BLOCK_OVERHEAD);
    cMemBlock* block = reinterpret_cast<cMemBlock*>(address);
    block->mMark[0] = 'F';
    block->mMark[1] = 'R';
    block->mHeap = static_cast<uint8_t>(index);
    block->mRegion = -1;
    block->mNestAndMode = 0;
    block->mPool = MAP_FREE;
    const uint32_t offset = FreeDataOffset(address);
    block->mOffset = static_cast<uint16_t>(offset);
    block->mUserData = offset;
    block->mSize = size;
    block->mRequestedSize = 0;
    block->mNext = NO_BLOCK;
    block->mPrevious = NO_BLOCK;
    block->mUserWord = 0;
    (void)heap;
    // From the value at hand, not read back from the header just written (see MakeUsedBlock).
    std::memcpy(address + offset - 4, &offset, sizeof(offset));
    return block;
}

void PushFree(tHeap& heap, cMemBlock* block) {
    uint32_t offset = OffsetOf(heap, block);
    block->mPrevious = NO_BLOCK;
    block->mNext = heap.mFreeHead;
    if (heap.mFreeHead != NO_BLOCK) BlockAt(heap, heap.mFreeHead)->mPrevious = offset;
    heap.mFreeHead = offset;
    if (heap.mFreeTail == NO_BLOCK) heap.mFreeTail = offset;
    heap.mFreeListUnsorted = 1;
    ++heap.mUnsortedCount;
}

// ---- The directory of the tidy free list ----
// For every 4 KiB of a heap, the lowest block of the tidy list that starts there, and a bit telling
// whether there is one: a block joining the list finds its place from the nearest such block instead
// of walking the list from afar. The directory is the memory system's own bookkeeping, so it comes
// from the standard heap; a heap without one (the standard heap refused) walks as before.
constexpr uint32_t DIRECTORY_SHIFT = 12;

struct tFreeDirectory {
    uint32_t* mLowest = nullptr;  // offset + 1 of the lowest block of each stretch, 0 for none
    uint64_t* mOccupied = nullptr;
    uint32_t mStretches = 0;
    uint32_t mCapacity = 0;
};
constinit tFreeDirectory gFreeDirectories[MAX_HEAPS] = {};

inline tFreeDirectory& DirectoryOf(const tHeap& heap) { return gFreeDirectories[&heap - gHeaps]; }

// Empties the directory for the heap's current size, making room for it when needed.
void ResetDirectory(tHeap& heap) {
    tFreeDirectory& directory = DirectoryOf(heap);
    const uint32_t stretches = heap.mSize ? (heap.mSize >> DIRECTORY_SHIFT) + 1 : 0;
    if (stretches > directory.mCapacity) {
        std::free(directory.mLowest);
        std::free(directory.mOccupied);
        directory.mLowest = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * stretches));
        directory.mOccupied = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * ((stretches + 63) / 64)));
        directory.mCapacity = stretches;
        if (!directory.mLowest || !directory.mOccupied) {
            std::free(directory.mLowest);
            std::free(directory.mOccupied);
            directory = tFreeDirectory{};
            return;
        }
    }
    directory.mStretches = stretches;
    if (stretches) {
        std::memset(directory.mLowest, 0, sizeof(uint32_t) * stretches);
        std::memset(directory.mOccupied, 0, sizeof(uint64_t) * ((stretches + 63) / 64));
    }
}

void ReleaseDirectory(tHeap& heap) {
    tFreeDirectory& directory = DirectoryOf(heap);
    std::free(directory.mLowest);
    std::free(directory.mOccupied);
    directory = tFreeDirectory{};
}

inline void DirectoryAdd(const tHeap& heap, uint32_t offset) {
    tFreeDirectory& directory = DirectoryOf(heap);
    if (!directory.mStretches) return;
    const uint32_t stretch = offset >> DIRECTORY_SHIFT;
    uint32_t& lowest = directory.mLowest[stretch];
    if (!lowest || offset + 1 < lowest) lowest = offset + 1;
    directory.mOccupied[stretch / 64] |= uint64_t{1} << (stretch % 64);
}

// Before the block leaves the list: its next in the list is the stretch's next lowest, if it lies there.
inline void DirectoryRemove(const tHeap& heap, uint32_t offset, uint32_t next) {
    tFreeDirectory& directory = DirectoryOf(heap);
    if (!directory.mStretches) return;
    const uint32_t stretch = offset >> DIRECTORY_SHIFT;
    uint32_t& lowest = directory.mLowest[stretch];
    if (lowest != offset + 1) return;
    if (next != NO_BLOCK && (next >> DIRECTORY_SHIFT) == stretch) {
        lowest = next + 1;
    } else {
        lowest = 0;
        directory.mOccupied[stretch / 64] &= ~(uint64_t{1} << (stretch % 64));
    }
}

// The lowest block of the tidy list in the first occupied stretch from `stretch` on, or NO_BLOCK.
uint32_t DirectoryFirstFrom(const tFreeDirectory& directory, uint32_t stretch) {
    const uint32_t words = (directory.mStretches + 63) / 64;
    uint32_t word = stretch / 64;
    if (word >= words) return NO_BLOCK;
    uint64_t bits = directory.mOccupied[word] & (~uint64_t{0} << (stretch % 64));
    while (!bits) {
        if (++word == words) return NO_BLOCK;
        bits = directory.mOccupied[word];
    }
    return directory.mLowest[word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits))] - 1;
}

void UnlinkFree(tHeap& heap, cMemBlock* block) {
    DirectoryRemove(heap, OffsetOf(heap, block), block->mNext);
    if (block->mPrevious != NO_BLOCK)
        BlockAt(heap, block->mPrevious)->mNext = block->mNext;
    else
        heap.mFreeHead = block->mNext;
    if (block->mNext != NO_BLOCK)
        BlockAt(heap, block->mNext)->mPrevious = block->mPrevious;
    else
        heap.mFreeTail = block->mPrevious;
    block->mNext = block->mPrevious = NO_BLOCK;
}

void PushUsed(tHeap& heap, cMemBlock* block) {
    uint32_t offset = OffsetOf(heap, block);
    block->mPrevious = NO_BLOCK;
    block->mNext = heap.mUsedHead;
    if (heap.mUsedHead != NO_BLOCK) BlockAt(heap, heap.mUsedHead)->mPrevious = offset;
    heap.mUsedHead = offset;
}

void UnlinkUsed(tHeap& heap, cMemBlock* block) {
    if (block->mPrevious != NO_BLOCK)
        BlockAt(heap, block->mPrevious)->mNext = block->mNext;
    else
        heap.mUsedHead = block->mNext;
    if (block->mNext != NO_BLOCK) BlockAt(heap, block->mNext)->mPrevious = block->mPrevious;
    block->mNext = block->mPrevious = NO_BLOCK;
}

// Links a block between two neighbours of a tidy list (either may be NO_BLOCK).
void LinkBetween(tHeap& heap, cMemBlock* block, uint32_t previous, uint32_t next) {
    uint32_t offset = OffsetOf(heap, block);
    DirectoryAdd(heap, offset);
    block->mPrevious = previous;
    block->mNext = next;
    if (previous != NO_BLOCK)
        BlockAt(heap, previous)->mNext = offset;
    else
        heap.mFreeHead = offset;
    if (next != NO_BLOCK)
        BlockAt(heap, next)->mPrevious = offset;
    else
        heap.mFreeTail = offset;
}

// Absorbs the free block after `lower` when it starts where `lower` ends; the lower header stays.
void AbsorbNextIfAdjacent(tHeap& heap, uint32_t lower) {
    cMemBlock* block = BlockAt(heap, lower);
    uint32_t next = block->mNext;
    if (next == NO_BLOCK || static_cast<uint64_t>(lower) + block->mSize != next) return;
    cMemBlock* absorbed = BlockAt(heap, next);
    DirectoryRemove(heap, next, absorbed->mNext);
    // Its header, back word and class links become free space like the rest, wherever its data began.
    // The sanitizer marks whole granules of eight bytes, and a header that begins inside one left its
    // front addressable: that front is the lower block's free space too, unless its own marks reach it.
    uint8_t* marksBegin = reinterpret_cast<uint8_t*>(absorbed);
    uint8_t* marksEnd = std::min(absorbed->GetUserData() + NODE_SIZE, marksBegin + absorbed->mSize);
    uint8_t* granule = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(marksBegin) & ~uintptr_t(7));
    if (granule >= block->GetUserData() + NODE_SIZE) marksBegin = granule;
    block->mSize += absorbed->mSize;
    block->mRequestedSize = 0;
    block->mNext = absorbed->mNext;
    if (absorbed->mNext != NO_BLOCK)
        BlockAt(heap, absorbed->mNext)->mPrevious = lower;
    else
        heap.mFreeTail = lower;
    Poison(marksBegin, static_cast<size_t>(marksEnd - marksBegin));
}

// ---- The size classes of the free blocks ----
// Every tidy free block with room for two links after its back word sits in one list of 416 size
// classes, by the room it has for data aligned to 16 (what the operator new forms ask for): 16-byte
// steps below 1 KiB, sixteen steps to each power of two above. A bit per class tells which hold a
// block, so a search is a look at the request's own class and a find-first-set over a few words,
// whatever the number of free blocks; joining and leaving a class is a push and an unlink. Blocks
// too small for the links stay out, and only a search that no class can serve walks the list.

constexpr uint32_t CLASS_LINK_SIZE = 8;
constexpr uint32_t CLASS_ALIGNMENT = 16;
constexpr uint32_t LINEAR_CLASS_LIMIT = 1024;
constexpr uint32_t LINEAR_CLASSES = LINEAR_CLASS_LIMIT / 16;
constexpr uint32_t STEPS_PER_OCTAVE = 16;
constexpr uint32_t SIZE_CLASS_COUNT = LINEAR_CLASSES + (32 - 10) * STEPS_PER_OCTAVE;
constexpr uint32_t CLASS_WORDS = (SIZE_CLASS_COUNT + 63) / 64;
// A request's own class holds blocks that may be too small for it; this many are looked at first.
constexpr int32_t OWN_CLASS_LOOKS = 8;
enum : uint32_t { CLASS_PREVIOUS = 0, CLASS_NEXT = 4 };

// Heads and links hold offset + 1, 0 for none, so the classes of an unused heap are all zeros.
struct tSizeClassIndex {
    uint32_t mHead[SIZE_CLASS_COUNT];
    uint64_t mOccupied[CLASS_WORDS];
};
constinit tSizeClassIndex gSizeClasses[MAX_HEAPS] = {};

inline tSizeClassIndex& SizeClassesOf(const tHeap& heap) { return gSizeClasses[&heap - gHeaps]; }

inline uint8_t* NodeOf(const tHeap& heap, uint32_t offset) {
    cMemBlock* block = BlockAt(heap, offset);
    return reinterpret_cast<uint8_t*>(block) + block->mUserData;
}
// After AdvanceUserData a block's data, and so its links, may sit on any byte: fields go through memcpy.
inline uint32_t NodeField(const tHeap& heap, uint32_t offset, uint32_t field) {
    uint32_t value;
    std::memcpy(&value, NodeOf(heap, offset) + field, sizeof(value));
    return value;
}
inline void SetNodeField(const tHeap& heap, uint32_t offset, uint32_t field, uint32_t value) {
    std::memcpy(NodeOf(heap, offset) + field, &value, sizeof(value));
}

inline bool InSizeClass(const cMemBlock* block) {
    return block->mSize >= static_cast<uint64_t>(block->mUserData) + CLASS_LINK_SIZE;
}
inline uint32_t ClassOfRoom(int64_t room) {
    if (room < static_cast<int64_t>(LINEAR_CLASS_LIMIT)) return room <= 0 ? 0 : static_cast<uint32_t>(room >> 4);
    const uint32_t octave = 63u - static_cast<uint32_t>(__builtin_clzll(static_cast<uint64_t>(room)));
    const uint32_t step = static_cast<uint32_t>(room >> (octave - 4)) & (STEPS_PER_OCTAVE - 1);
    return std::min(LINEAR_CLASSES + (octave - 10) * STEPS_PER_OCTAVE + step, SIZE_CLASS_COUNT - 1);
}
// The room for data at alignment 16; headers lie on multiples of 4.
inline uint32_t ClassOfSpan(const uint8_t* address, uint64_t size) {
    uintptr_t start = reinterpret_cast<uintptr_t>(address);
    int64_t offset = static_cast<int64_t>(AlignUp(start + MEM_BLOCK_OVERHEAD, CLASS_ALIGNMENT) - start);
    return ClassOfRoom(static_cast<int64_t>(size) - offset);
}
inline uint32_t SizeClassOf(const cMemBlock* block) {
    return ClassOfSpan(reinterpret_cast<const uint8_t*>(block), block->mSize);
}

// The first class from `first` on that holds a block, SIZE_CLASS_COUNT for none.
inline uint32_t FirstOccupiedFrom(const tSizeClassIndex& classes, uint32_t first) {
    uint32_t word = first / 64;
    if (word >= CLASS_WORDS) return SIZE_CLASS_COUNT;
    uint64_t bits = classes.mOccupied[word] & (~uint64_t{0} << (first % 64));
    while (!bits) {
        if (++word == CLASS_WORDS) return SIZE_CLASS_COUNT;
        bits = classes.mOccupied[word];
    }
    return word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
}

void RemoveFromSizeClass(tHeap& heap, uint32_t offset) {
    tSizeClassIndex& classes = SizeClassesOf(heap);
    const uint32_t sizeClass = SizeClassOf(BlockAt(heap, offset));
    const uint32_t previous = NodeField(heap, offset, CLASS_PREVIOUS);
    const uint32_t next = NodeField(heap, offset, CLASS_NEXT);
    if (next) SetNodeField(heap, next - 1, CLASS_PREVIOUS, previous);
    if (previous) {
        SetNodeField(heap, previous - 1, CLASS_NEXT, next);
    } else {
        classes.mHead[sizeClass] = next;
        if (!next) classes.mOccupied[sizeClass / 64] &= ~(uint64_t{1} << (sizeClass % 64));
    }
}

// A block joining the tidy part of the list joins its class; one leaving it (or about to change its
// size or place) leaves its class first, with the size it was added with. A caller that has just
// written the block's header passes its size and data distance: read back, they could wait for the
// header's line to arrive, as a load that a store it overlaps cannot answer waits for that store.
void IndexFreeBlock(tHeap& heap, uint32_t offset, uint32_t size, uint32_t userData) {
    if (size < static_cast<uint64_t>(userData) + CLASS_LINK_SIZE) return;
    uint8_t* node = heap.mBase + offset + userData;
    Unpoison(node, CLASS_LINK_SIZE);
    tSizeClassIndex& classes = SizeClassesOf(heap);
    const uint32_t sizeClass = ClassOfSpan(heap.mBase + offset, size);
    const uint32_t head = classes.mHead[sizeClass];
    const uint32_t none = 0;
    std::memcpy(node + CLASS_PREVIOUS, &none, sizeof(none));
    std::memcpy(node + CLASS_NEXT, &head, sizeof(head));
    if (head) SetNodeField(heap, head - 1, CLASS_PREVIOUS, offset + 1);
    classes.mHead[sizeClass] = offset + 1;
    classes.mOccupied[sizeClass / 64] |= uint64_t{1} << (sizeClass % 64);
}

void IndexFreeBlock(tHeap& heap, uint32_t offset) {
    const cMemBlock* block = BlockAt(heap, offset);
    IndexFreeBlock(heap, offset, block->mSize, block->mUserData);
}

void UnindexFreeBlock(tHeap& heap, uint32_t offset) {
    cMemBlock* block = BlockAt(heap, offset);
    if (InSizeClass(block)) {
        RemoveFromSizeClass(heap, offset);
        Poison(NodeOf(heap, offset), CLASS_LINK_SIZE);
    }
}

void ClearFreeIndex(tHeap& heap) {
    SizeClassesOf(heap) = tSizeClassIndex{};
    ResetDirectory(heap);
}

// While the tidy goes on, the blocks still waiting for their place carry this in mRequestedSize, which
// is 0 in every other free block.
constexpr uint32_t AWAITING_PLACE = 1;

// The blocks tile the heap, so the first free block in place after the one at offset, found by
// stepping over the blocks that follow it in memory, is its next in the tidy list and that block's
// previous is its previous. False when that takes more than a step or leads nowhere sound: each step
// is a header read that waits for memory where the heap is cold, and a second step misses far more
// often than it finds, while the directory answers a miss at about the cost of one step.
bool NeighboursInMemory(const tHeap& heap, uint32_t offset, uint32_t* previous, uint32_t* next) {
    constexpr int32_t STEPS = 1;
    uint64_t at = static_cast<uint64_t>(offset) + BlockAt(heap, offset)->mSize;
    for (int32_t step = 0; step < STEPS; ++step) {
        if (at == heap.mSize) {
            *previous = heap.mFreeTail;
            *next = NO_BLOCK;
            return true;
        }
        if (at + MEM_BLOCK_HEADER_SIZE > heap.mSize) return false;
        const cMemBlock* block = BlockAt(heap, static_cast<uint32_t>(at));
        if (block->IsFree() && block->mRequestedSize != AWAITING_PLACE) {
            *previous = block->mPrevious;
            *next = static_cast<uint32_t>(at);
            return true;
        }
        if (block->mSize == 0) return false;
        at += block->mSize;
    }
    return false;
}

// The neighbours in a tidy list of a block about to join it, through the directory; a heap without
// one walks the list.
void NeighboursInList(const tHeap& heap, uint32_t offset, uint32_t* previousOut, uint32_t* nextOut) {
    const tFreeDirectory& directory = DirectoryOf(heap);
    uint32_t previous = NO_BLOCK;
    uint32_t next = heap.mFreeHead;
    if (directory.mStretches) {
        // From the lowest block of the block's own stretch when that lies below it, otherwise the
        // first block of the stretches from there on is the next one.
        const uint32_t stretch = offset >> DIRECTORY_SHIFT;
        const uint32_t lowest = directory.mLowest[stretch];
        if (!lowest || lowest - 1 > offset) {
            next = lowest ? lowest - 1 : DirectoryFirstFrom(directory, stretch + 1);
            *previousOut = next != NO_BLOCK ? BlockAt(heap, next)->mPrevious : heap.mFreeTail;
            *nextOut = next;
            return;
        }
        next = lowest - 1;
    }
    for (; next != NO_BLOCK && next < offset; next = BlockAt(heap, next)->mNext) previous = next;
    *previousOut = previous;
    *nextOut = next;
}

// Puts one block into a tidy list at its address, merging it with its neighbours.
void InsertSorted(tHeap& heap, uint32_t offset) {
    cMemBlock* block = BlockAt(heap, offset);
    block->mRequestedSize = 0;
    uint32_t previous, next;
    if (!NeighboursInMemory(heap, offset, &previous, &next)) NeighboursInList(heap, offset, &previous, &next);
    bool joinsPrevious =
        previous != NO_BLOCK && static_cast<uint64_t>(previous) + BlockAt(heap, previous)->mSize == offset;
    bool joinsNext = next != NO_BLOCK && static_cast<uint64_t>(offset) + block->mSize == next;
    if (joinsPrevious) UnindexFreeBlock(heap, previous);
    if (joinsNext) UnindexFreeBlock(heap, next);
    LinkBetween(heap, block, previous, next);
    uint32_t lower = offset;
    if (joinsPrevious) {
        AbsorbNextIfAdjacent(heap, previous);
        lower = previous;
    }
    if (joinsNext) AbsorbNextIfAdjacent(heap, lower);
    IndexFreeBlock(heap, lower);
}
// Merges two address-ordered chains linked by mNext only.
uint32_t MergeChains(const tHeap& heap, uint32_t first, uint32_t second) {
    uint32_t head = NO_BLOCK;
    uint32_t* link = &head;
    while (first != NO_BLOCK && second != NO_BLOCK) {
        if (first < second) {
            *link = first;
            link = &BlockAt(heap, first)->mNext;
            first = *link;
        } else {
            *link = second;
            link = &BlockAt(heap, second)->mNext;
            second = *link;
        }
    }
    *link = first != NO_BLOCK ? first : second;
    return head;
}

// Bottom-up merge sort of a chain linked by mNext, ascending by address; prev links are not touched.
uint32_t SortChain(const tHeap& heap, uint32_t head) {
    constexpr int BINS = 33;
    uint32_t bins[BINS];
    for (uint32_t& bin : bins) bin = NO_BLOCK;
    while (head != NO_BLOCK) {
        uint32_t run = head;
        head = BlockAt(heap, head)->mNext;
        BlockAt(heap, run)->mNext = NO_BLOCK;
        int i = 0;
        for (; i < BINS - 1 && bins[i] != NO_BLOCK; ++i) {
            run = MergeChains(heap, bins[i], run);
            bins[i] = NO_BLOCK;
        }
        bins[i] = MergeChains(heap, bins[i], run);
    }
    uint32_t sorted = NO_BLOCK;
    for (uint32_t bin : bins) sorted = MergeChains(heap, bin, sorted);
    return sorted;
}

uint32_t SearchSize(size_t size) { return static_cast<uint32_t>(AlignUp(size, 4)); }

inline uint32_t DataOffset(const cMemBlock* block, uint32_t alignment) {
    uintptr_t start = AddressOf(block);
    return static_cast<uint32_t>(AlignUp(start + MEM_BLOCK_OVERHEAD, alignment) - start);
}

inline bool FitsAt(const cMemBlock* block, uint32_t searchSize, uint32_t alignment) {
    uint64_t size = block->mSize;
    return size >= static_cast<uint64_t>(searchSize) + MEM_BLOCK_OVERHEAD &&
           size >= static_cast<uint64_t>(searchSize) + DataOffset(block, alignment);
}

// The size classes' choice: a block of the request's own class that holds it, else the first block
// of the next class that holds a block, every block of which holds it. Data aligned to 16 or less
// lies no further into a block than at 16, and at a larger alignment at most that less 16 further.
cMemBlock* SizeClassFit(tHeap& heap, uint32_t searchSize, uint32_t alignment) {
    const tSizeClassIndex& classes = SizeClassesOf(heap);
    const int64_t sureRoom =
        static_cast<int64_t>(searchSize) + (alignment > CLASS_ALIGNMENT ? alignment - CLASS_ALIGNMENT : 0);
    const uint32_t own = ClassOfRoom(sureRoom);
    int32_t looks = 0;
    for (uint32_t at = classes.mHead[own]; at && looks < OWN_CLASS_LOOKS;
         at = NodeField(heap, at - 1, CLASS_NEXT), ++looks) {
        cMemBlock* block = BlockAt(heap, at - 1);
        if (FitsAt(block, searchSize, alignment)) return block;
    }
    // The last class is open-ended: its blocks are not sure to hold what its first one does not.
    const uint32_t sizeClass = own + 1 < SIZE_CLASS_COUNT ? FirstOccupiedFrom(classes, own + 1) : SIZE_CLASS_COUNT;
    if (sizeClass == SIZE_CLASS_COUNT) return nullptr;
    cMemBlock* block = BlockAt(heap, classes.mHead[sizeClass] - 1);
    return FitsAt(block, searchSize, alignment) ? block : nullptr;
}

// Requests this large (level buffers, sub-heaps, big arrays) are few and mostly long-lived, so where
// they land matters more than the walk's cost: the size classes, which ignore the mode, could put a
// permanent one into a hole among the temporaries at the top and pin the gap between the two ends.
// Below it lie the many small requests, whose speed the classes are for.
constexpr uint32_t ORDERED_FIT_SIZE = 64 * 1024;

// The size classes answer almost every request. What they miss (a block outside them, one that
// holds the request only by where its data falls, one past the first looks of the own class) is
// found by the first fit of the tidy list from the request's end, so a request fails only when no
// free block holds it. A large request goes to that walk at once, so it keeps to its mode's end.
cMemBlock* FirstFit(tHeap& heap, uint32_t searchSize, uint32_t alignment, bool fromTop) {
    if (searchSize < ORDERED_FIT_SIZE) {
        if (cMemBlock* block = SizeClassFit(heap, searchSize, alignment)) return block;
    }
    for (uint32_t offset = fromTop ? heap.mFreeTail : heap.mFreeHead; offset != NO_BLOCK;) {
        cMemBlock* block = BlockAt(heap, offset);
        if (FitsAt(block, searchSize, alignment)) return block;
        offset = fromTop ? block->mPrevious : block->mNext;
    }
    return nullptr;
}
cMemBlock* BestFit(tHeap& heap, uint32_t searchSize, uint32_t alignment) {
    cMemBlock* best = nullptr;
    int64_t bestScore = 0;
    for (uint32_t offset = heap.mFreeHead; offset != NO_BLOCK;) {
        cMemBlock* block = BlockAt(heap, offset);
        offset = block->mNext;
        int64_t size = block->mSize;
        int64_t need = static_cast<int64_t>(searchSize) + DataOffset(block, alignment);
        // A block that does not fit never wins, even against a leftover score below its -2.
        if (size < static_cast<int64_t>(searchSize) + MEM_BLOCK_OVERHEAD || size < need) continue;
        int64_t q = size / need;
        int64_t score;
        if (q <= 8 && q * need == size)
            score = 0x100000 + (200 - q) + ((q & 1) ? 200 : 0);
        else
            score = (0x40000000LL - (size - need)) / 1024;
        if (!best || score > bestScore) {
            best = block;
            bestScore = score;
        }
    }
    return best;
}

// Starts fetching, for writing, the lines of a header, its back word and a free block's class links.
inline void PrefetchHeader(const uint8_t* header) {
    __builtin_prefetch(header, 1);
    __builtin_prefetch(header + MEM_BLOCK_OVERHEAD + NODE_SIZE - 1, 1);
}

// Fills a used block's header and back word, and poisons its padding and slack.
void MakeUsedBlock(tHeap& heap, int32_t index, cMemBlock* block, uint32_t blockSize, uint32_t offset, size_t requested,
                   uint32_t userWord) {
    uint8_t* start = reinterpret_cast<uint8_t*>(block);
    Poison(start, blockSize);
    Unpoison(start, MEM_BLOCK_HEADER_SIZE);
    Unpoison(start + offset - 4, 4 + requested);
    block->mMark[0] = 'U';
    block->mMark[1] = 'S';
    block->mHeap = static_cast<uint8_t>(index);
    block->mRegion = -1;
    block->mNestAndMode = 0;
    block->mPool = MAP_UNKNOWN;
    block->mOffset = static_cast<uint16_t>(offset);
    block->mUserData = offset;
    block->mSize = blockSize;
    block->mRequestedSize = static_cast<uint32_t>(requested);
    block->mUserWord = userWord;
    PushUsed(heap, block);
    // From the value at hand: a header placed at the top of a free block is on a line not yet fetched,
    // and reading a field back from it waits for that line where the stores alone would not.
    std::memcpy(start + offset - 4, &offset, sizeof(offset));
}

void ApplyModeOverride(uint32_t& mode) {
    uint32_t override = gModeOverrides[gModeOverrideDepth.load(std::memory_order_acquire)].load();
    if (!override) return;
    static constexpr uint32_t GROUPS[] = {MEM_TEMP | MEM_PERM, MEM_SMALL_BLOCK | MEM_NO_SMALL_BLOCK,
                                          MEM_PROTO | MEM_TOOL};
    for (uint32_t group : GROUPS)
        if (override & group) mode &= ~group;
    mode |= override;
}

void LowerWorst(std::atomic<uint32_t>& worst, uint32_t value) {
    uint32_t current = worst.load(std::memory_order_relaxed);
    while (value < current && !worst.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

void ReportOutOfMemory(int32_t index, uint32_t searchSize) {
    cMemSystem::PrintHeapStats();
    if (!gFinal) {
        const tHeap& heap = gHeaps[index];
        dbPrintf("out of memory! heap: = %d \"%s\", size requested = %d, total_free = %d, largest_free = %d\n", index,
                 heap.mName ? heap.mName : "", static_cast<int32_t>(searchSize),
                 static_cast<int32_t>(cMemSystem::GetTotalFree(index)),
                 static_cast<int32_t>(cMemSystem::GetLargestFree(index, 4)));
    }
}

bool IsPowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

// The allocation count, kept per thread so that counting costs no atomic read-modify-write on the
// allocation path: each of the first threads to allocate takes a slot of its own, which only it
// writes. Slot 0 is shared by every later thread, and they add to it atomically.
constexpr uint32_t ALLOCATION_COUNT_SLOTS = 1024;
struct alignas(64) tAllocationCountSlot {
    std::atomic<uint64_t> mCount{0};
};
constinit tAllocationCountSlot gAllocationCounts[ALLOCATION_COUNT_SLOTS];
constinit std::atomic<uint32_t> gNextAllocationCountSlot{1};
constinit thread_local uint32_t gThreadAllocationCountSlot = 0;  // 0 until the thread's first allocation

inline void CountAllocation() {
    uint32_t slot = gThreadAllocationCountSlot;
    if (!slot) {
        slot = gNextAllocationCountSlot.load(std::memory_order_relaxed);
        while (slot < ALLOCATION_COUNT_SLOTS && !gNextAllocationCountSlot.compare_exchange_weak(slot, slot + 1)) {
        }
        gThreadAllocationCountSlot = slot;  // ALLOCATION_COUNT_SLOTS once the own slots are taken
    }
    if (slot == ALLOCATION_COUNT_SLOTS) {
        gAllocationCounts[0].mCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::atomic<uint64_t>& count = gAllocationCounts[slot].mCount;
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void* AllocateFromStandardHeap(size_t size, size_t alignment) noexcept {
    CountAllocation();
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    size_t rounded = static_cast<size_t>(AlignUp(size, alignment));
    if (rounded < size) return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

bool PrimaryHeapExists() { return gHeapEnd[0].load(std::memory_order_acquire) != 0; }

// Heap 0 with no primary heap behind it takes the standard heap, as plain new does.
void* AllocateForPoolForm(size_t size, int32_t pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                          int32_t line, uint32_t alignment, uint32_t userWord) noexcept {
    uint32_t newAlignment = alignment < 16 ? 16 : alignment;
    if (heap == 0 && !PrimaryHeapExists()) return AllocateFromStandardHeap(size, newAlignment);
    return cMemSystem::Allocate(size, mode, heap, pool, name, file, line, newAlignment, userWord);
}

// The header of a block about to be freed, or null when the back word leads nowhere sound: outside
// every heap that holds the address, to a block that is not in use, or to a heap that does not hold
// it. Following such a header would corrupt the lists. Call with the lock held.
cMemBlock* ValidatedHeader(const void* address) {
    const uint8_t* data = static_cast<const uint8_t*>(address);
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    // No heap above the highest index ever registered is in use.
    int32_t limit = gHeapLimit.load(std::memory_order_relaxed);
    for (int32_t index = 0; index < limit; ++index) {
        const tHeap& heap = gHeaps[index];
        if (!HeapInUse(heap)) continue;
        uintptr_t begin = reinterpret_cast<uintptr_t>(heap.mBase);
        if (value < begin + 4 || value > begin + heap.mSize) continue;
        uint32_t distance = ReadBackWord(data);
        if (distance < MEM_BLOCK_OVERHEAD || distance > value - begin) continue;
        cMemBlock* block = reinterpret_cast<cMemBlock*>(value - distance);
        const tHeap& owner = gHeaps[block->mHeap];
        uintptr_t header = AddressOf(block);
        uintptr_t ownerBegin = reinterpret_cast<uintptr_t>(owner.mBase);
        if (!HeapInUse(owner) || header < ownerBegin || header + MEM_BLOCK_HEADER_SIZE > ownerBegin + owner.mSize)
            return nullptr;
        return block->IsUsed() ? block : nullptr;
    }
    return nullptr;
}
}  // namespace

namespace memlocal {

void TidyFreeList(tHeap& heap) {
    if (!heap.mFreeListUnsorted) return;
    // The list is the blocks pushed since the last tidy, followed by the tidy part. The pushed ones
    // are taken off and put in place one by one, each merging with its neighbours; the result is the
    // one address-ordered, fully merged list whatever their order.
    uint32_t pushed = heap.mFreeHead;
    uint32_t rest = heap.mFreeHead;
    uint32_t lastPushed = NO_BLOCK;
    for (uint32_t i = 0; i < heap.mUnsortedCount && rest != NO_BLOCK; ++i) {
        lastPushed = rest;
        BlockAt(heap, rest)->mRequestedSize = AWAITING_PLACE;
        rest = BlockAt(heap, rest)->mNext;
    }
    if (lastPushed != NO_BLOCK) {
        BlockAt(heap, lastPushed)->mNext = NO_BLOCK;
        heap.mFreeHead = rest;
        if (rest != NO_BLOCK)
            BlockAt(heap, rest)->mPrevious = NO_BLOCK;
        else
            heap.mFreeTail = NO_BLOCK;
    } else {
        pushed = NO_BLOCK;
    }
    while (pushed != NO_BLOCK) {
        uint32_t offset = pushed;
        pushed = BlockAt(heap, offset)->mNext;
        InsertSorted(heap, offset);
    }
    heap.mFreeListUnsorted = 0;
    heap.mUnsortedCount = 0;
}

void SortUsedList(tHeap& heap) {
    heap.mUsedHead = SortChain(heap, heap.mUsedHead);
    uint32_t previous = NO_BLOCK;
    for (uint32_t offset = heap.mUsedHead; offset != NO_BLOCK; offset = BlockAt(heap, offset)->mNext) {
        BlockAt(heap, offset)->mPrevious = previous;
        previous = offset;
    }
}

}  // namespace memlocal

// ---- cMemBlock ----

void cMemBlock::SetInfo(int32_t pool, int32_t region, uint32_t nestLevel, uint32_t mode) {
    mPool = static_cast<int8_t>(pool);
    mRegion = static_cast<int8_t>(region);
    mNestAndMode = static_cast<uint8_t>(((mode & 0x0F) << 4) | (nestLevel & 0x0F));
}

void cMemBlock::GetInfo(int32_t* pool, int32_t* region, uint32_t* nestLevel, uint32_t* mode) const {
    if (pool) *pool = mPool;
    if (region) *region = mRegion;
    if (nestLevel) *nestLevel = GetNestLevel();
    if (mode) *mode = GetMode();
}

void cMemBlock::GetDebugInfo(const char** name, const char** file, int32_t* line) const {
    if (name) *name = "";
    if (file) *file = "";
    if (line) *line = 0;
}

// ---- Heaps ----

void cMemSystem::InitPrimaryHeap(void* base, size_t size) {
    cMemoryNanny::Init();
    for (int32_t kind = 0; kind < NUM_RESOURCE_HEAP_KINDS; ++kind) {
        gResourceHeapDepth[kind].store(0);
        gResourceHeaps[kind][0].mHeap.store(0);
        gResourceHeaps[kind][0].mMode.store(kind == NUM_RESOURCE_HEAP_KINDS - 1 ? MEM_TEMP : MEM_PERM);
    }
    cMemoryLock lock;
    tHeap& heap = gHeaps[0];
    if (!HeapInUse(heap)) {
        // The size field is 32-bit; a header at an unaligned base would be a misaligned record.
        if (!base || (reinterpret_cast<uintptr_t>(base) & 3) || size < MEM_BLOCK_OVERHEAD || size > 0xFFFFFFFFu) {
            dbAssert(0 && "Primary heap memory is unusable.");
            return;
        }
        heap.mBase = static_cast<uint8_t*>(base);
        heap.mSize = static_cast<uint32_t>(size);
        heap.mMinAlignment = 4;
        heap.mFreeHead = heap.mFreeTail = heap.mUsedHead = NO_BLOCK;
        heap.mUnsortedCount = 0;
        ClearFreeIndex(heap);
        PushFree(heap, MakeFreeBlock(heap, 0, heap.mBase, heap.mSize));
        heap.mWorstTotalFree.store(0xFFFFFFFFu);
        heap.mWorstLargestFree.store(0xFFFFFFFFu);
        heap.mSplitBySize = 0;
        heap.mParent = -1;
        PublishRange(0, heap);
    }
    heap.mBestFit = 0;
    heap.mName = "Primary heap";
}

int32_t cMemSystem::RegisterHeap(void* base, size_t size, const char* name, int32_t parent) {
    if (!base || (reinterpret_cast<uintptr_t>(base) & 3) || size < MEM_BLOCK_OVERHEAD || size > 0xFFFFFFFFu) {
        dbAssert(0 && "Heap memory is unusable.");
        return 0;
    }
    MemoryLock().Lock();
    int32_t index = 1;
    while (index < MAX_HEAPS && HeapInUse(gHeaps[index])) ++index;
    if (index == MAX_HEAPS) {
        PrintHeapStats();
        MemoryLock().Unlock();
        return 0;
    }
    tHeap& heap = gHeaps[index];
    heap.mBase = static_cast<uint8_t*>(base);
    heap.mSize = static_cast<uint32_t>(size);
    heap.mName = name;
    heap.mParent = parent;
    heap.mMinAlignment = 4;
    heap.mBestFit = 0;
    heap.mBestFitSize = 0;
    heap.mSplitBySize = 0;
    heap.mWorstTotalFree.store(0xFFFFFFFFu);
    heap.mWorstLargestFree.store(0xFFFFFFFFu);
    heap.mFreeHead = heap.mFreeTail = heap.mUsedHead = NO_BLOCK;
    heap.mUnsortedCount = 0;
    ClearFreeIndex(heap);
    PushFree(heap, MakeFreeBlock(heap, index, heap.mBase, heap.mSize));
    PublishRange(index, heap);
    MemoryLock().Unlock();
    return index;
}

void cMemSystem::UnregisterHeap(int32_t index) {
    if (!IsValidHeap(index)) {
        dbAssert(0 && "Invalid heap index.");
        return;
    }
    cMemoryLock lock;
    tHeap& heap = gHeaps[index];
    WithdrawRange(index);
    // The memory goes back to its owner, who may use it as it likes.
    if (heap.mBase) Unpoison(heap.mBase, heap.mSize);
    heap.mFreeHead = heap.mFreeTail = heap.mUsedHead = NO_BLOCK;
    heap.mFreeListUnsorted = 0;
    heap.mUnsortedCount = 0;
    ClearFreeIndex(heap);
    ReleaseDirectory(heap);
    heap.mSize = 0;
}

void cMemSystem::ResetAll() {
    cMemoryLock lock;
    cMemoryNanny::Reset();
    tHeap& heap = gHeaps[0];
    if (HeapInUse(heap)) {
        RememberFormerPrimaryHeap(reinterpret_cast<uintptr_t>(heap.mBase),
                                  reinterpret_cast<uintptr_t>(heap.mBase) + heap.mSize);
        Unpoison(heap.mBase, heap.mSize);
    }
    WithdrawRange(0);
    heap.mFreeHead = heap.mFreeTail = heap.mUsedHead = NO_BLOCK;
    heap.mFreeListUnsorted = 0;
    heap.mUnsortedCount = 0;
    ClearFreeIndex(heap);
}

void cMemSystem::ForgetPrimaryHeap() {
    cMemoryLock lock;
    int32_t count = gFormerPrimaryCount.load();
    if (count == 0) return;
    gFormerPrimaryEnd[count - 1].store(0);
    gFormerPrimaryBegin[count - 1].store(0);
    gFormerPrimaryCount.store(count - 1);
}

// ---- Allocation and free ----

void* cMemSystem::Allocate(size_t size, uint32_t mode, int32_t index, int32_t pool, const char* name, const char* file,
                           int32_t line, uint32_t alignment, uint32_t userWord) {
    CountAllocation();
    (void)name;
    (void)file;
    (void)line;
    ApplyModeOverride(mode);
    if (size == 0) return nullptr;
    if (!IsValidHeap(index) || pool < 0 || pool >= MAP_COUNT) {
        dbAssert(0 && "Invalid heap or memory analysis pool.");
        return nullptr;
    }
    if (alignment != 0 && (!IsPowerOfTwo(alignment) || alignment > MAX_ALIGNMENT)) {
        dbAssert(0 && "Alignment must be a power of two no larger than 0x8000.");
        return nullptr;
    }

    // The manager has a lock of its own and touches no heap, so a slot is handed out without the
    // memory lock.
    if (!(mode & MEM_NO_SMALL_BLOCK) && (size <= 512 || (mode & MEM_SMALL_BLOCK)) && cSmlBlkManager::AnyEnabled()) {
        cSmlBlkManager* manager = &gSmlBlkManagers[index];
        // Slots are 16-aligned; a request for more alignment cannot be served from them.
        if (manager->IsEnabled() && alignment <= cSmlBlkManager::SLOT_ALIGNMENT) {
            if (void* slot = manager->Allocate(size)) return slot;
            mode = (mode | MEM_TEMP) & ~MEM_PERM;
        }
    }

    MemoryLock().Lock();
    tHeap& heap = gHeaps[index];

    uint32_t minAlignment = heap.mMinAlignment;
    alignment = static_cast<uint32_t>(AlignUp(alignment ? alignment : minAlignment, minAlignment));
    // The size fields are 32-bit: a request they cannot describe fails.
    bool tooLarge = static_cast<uint64_t>(size) + alignment + MEM_BLOCK_OVERHEAD > 0xFFFFFFFFull;
    uint32_t searchSize = tooLarge ? 0xFFFFFFFFu : SearchSize(size);
    if (heap.mSplitBySize) {
        if (searchSize < SPLIT_BY_SIZE_LIMIT)
            mode = (mode | MEM_TEMP) & ~MEM_PERM;
        else
            mode = (mode & ~MEM_TEMP) | MEM_PERM;
    }
    cMemBlock* chosen = nullptr;
    if (!tooLarge && HeapInUse(heap)) {
        TidyFreeList(heap);
        chosen = heap.mBestFit ? BestFit(heap, searchSize, alignment)
                               : FirstFit(heap, searchSize, alignment, (mode & MEM_TEMP) != 0);
    }
    if (!chosen) {
        MemoryLock().Unlock();
        ReportOutOfMemory(index, searchSize);
        return nullptr;
    }

    // The list is tidy here, and a part of the chosen block left free keeps the block's place in it.
    uint32_t previousFree = chosen->mPrevious;
    uint32_t nextFree = chosen->mNext;
    uint8_t* start = reinterpret_cast<uint8_t*>(chosen);
    uint32_t chosenSize = chosen->mSize;
    uint32_t bottomOffset = DataOffset(chosen, alignment);
    // Past here the chosen block is poisoned already: its header, back word and class links are not.
    const uint8_t* chosenMarkedEnd = chosen->GetUserData() + NODE_SIZE;
    // A block for MEM_TEMP takes the top of the chosen one, its data as high as its alignment allows.
    uintptr_t topData =
        (reinterpret_cast<uintptr_t>(start) + chosenSize - size) & ~static_cast<uintptr_t>(alignment - 1);
    uint8_t* topHeader = reinterpret_cast<uint8_t*>(topData - MEM_BLOCK_OVERHEAD);
    // The header written away from the chosen one (the new block's at the top, or the rest's above the
    // new block) is usually on a line not touched for long: fetch it while the lists are updated.
    PrefetchHeader((mode & MEM_TEMP) ? topHeader : start + static_cast<uint64_t>(searchSize) + bottomOffset);
    const uint32_t chosenOffset = OffsetOf(heap, chosen);
    const uint64_t front = static_cast<uint64_t>(topHeader - start);
    cMemBlock* block = chosen;
    uint32_t blockSize = chosenSize;
    uint32_t offset = bottomOffset;
    if ((mode & MEM_TEMP) && front > static_cast<uint64_t>(alignment) + MEM_BLOCK_OVERHEAD) {
        // The part left free in front keeps the chosen block's header and so its place in the list,
        // and its place in its class when its links stay where they are and its class is the same.
        const bool staysInClass = chosen->mUserData == MEM_BLOCK_OVERHEAD && InSizeClass(chosen) &&
                                  front >= MEM_BLOCK_OVERHEAD + CLASS_LINK_SIZE &&
                                  ClassOfSpan(start, front) == SizeClassOf(chosen);
        if (!staysInClass) UnindexFreeBlock(heap, chosenOffset);
        MakeFreeBlock(heap, index, start, static_cast<uint32_t>(front), chosenMarkedEnd);
        chosen->mPrevious = previousFree;
        chosen->mNext = nextFree;
        if (staysInClass)
            Unpoison(start + FreeDataOffset(start), CLASS_LINK_SIZE);
        else
            IndexFreeBlock(heap, chosenOffset, static_cast<uint32_t>(front), FreeDataOffset(start));
        block = reinterpret_cast<cMemBlock*>(topHeader);
        blockSize = static_cast<uint32_t>(chosenSize - front);
        offset = MEM_BLOCK_OVERHEAD;
    } else {
        UnlinkFree(heap, chosen);
        UnindexFreeBlock(heap, chosenOffset);
        uint64_t need = static_cast<uint64_t>(searchSize) + bottomOffset;
        uint64_t rest = chosenSize - need;
        if (!(mode & MEM_TEMP) && rest > static_cast<uint64_t>(alignment) + MEM_BLOCK_OVERHEAD) {
            // The part left free takes the chosen block's place in address order.
            blockSize = static_cast<uint32_t>(need);
            cMemBlock* remainder =
                MakeFreeBlock(heap, index, start + need, static_cast<uint32_t>(rest), chosenMarkedEnd);
            LinkBetween(heap, remainder, previousFree, nextFree);
            IndexFreeBlock(heap, OffsetOf(heap, remainder), static_cast<uint32_t>(rest), FreeDataOffset(start + need));
        }
    }
    MakeUsedBlock(heap, index, block, blockSize, offset, size, userWord);

    uint32_t nestLevel = cMemoryNanny::CheckAllocation(index, mode, pool, blockSize);
    block->SetInfo(pool, cMemoryNanny::GetCurrentRegionLocked(index), nestLevel, mode);
    uint8_t* data = reinterpret_cast<uint8_t*>(block) + offset;
    MemoryLock().Unlock();

    if (gTrackMemoryConditions.load(std::memory_order_relaxed)) {
        LowerWorst(heap.mWorstTotalFree, GetTotalFree(index));
        LowerWorst(heap.mWorstLargestFree, GetLargestFree(index, 4));
    }
    return data;
}

void cMemSystem::Free(void* address) {
    if (!address) return;
    if (cSmlBlkManager::AnyEnabled() && cSmlBlkManager::FreeInAnyManager(address)) return;
    cMemoryLock lock;
    cMemBlock* block = ValidatedHeader(address);
    if (!block) {
        dbAssert(0 && "Freed address is not a used block of a game heap.");
        return;
    }
    int32_t index = block->mHeap;
    tHeap& heap = gHeaps[index];
    // Unlinking writes the headers of the block's neighbours in the used list and of the first free
    // block, which lie anywhere in the heap.
    if (block->mPrevious != NO_BLOCK) __builtin_prefetch(BlockAt(heap, block->mPrevious), 1);
    if (block->mNext != NO_BLOCK) __builtin_prefetch(BlockAt(heap, block->mNext), 1);
    if (heap.mFreeHead != NO_BLOCK) __builtin_prefetch(BlockAt(heap, heap.mFreeHead), 1);
    cMemoryNanny::CheckFree(index, block->GetMode(), block->mPool, block->mSize, block->mRegion, block->GetNestLevel());
    UnlinkUsed(heap, block);
    block->mMark[0] = 'F';
    block->mMark[1] = 'R';
    block->mPool = MAP_FREE;
    block->mRegion = -1;
    block->mNestAndMode = 0;
    block->mRequestedSize = 0;
    block->mUserWord = 0;
    uint8_t* start = reinterpret_cast<uint8_t*>(block);
    Poison(start, block->mSize);
    Unpoison(start, MEM_BLOCK_HEADER_SIZE);
    Unpoison(block->GetUserData() - 4, 4);
    PushFree(heap, block);
}

// ---- Free-space queries ----

uint32_t cMemSystem::GetTotalFree(int32_t index) {
    if (!IsValidHeap(index)) return 0;
    cMemoryLock lock;
    tHeap& heap = gHeaps[index];
    TidyFreeList(heap);
    uint32_t total = 0;
    for (cMemBlock* block = BlockAt(heap, heap.mFreeHead); block; block = BlockAt(heap, block->mNext))
        if (block->mSize > block->mOffset) total += block->mSize - block->mOffset;
    return total;
}

uint64_t cMemSystem::GetTotalUsed(int32_t index) {
    if (!IsValidHeap(index)) return 0;
    cMemoryLock lock;
    const tHeap& heap = gHeaps[index];
    uint64_t total = 0;
    for (cMemBlock* block = BlockAt(heap, heap.mUsedHead); block; block = BlockAt(heap, block->mNext))
        total += block->mSize;
    return total;
}

uint32_t cMemSystem::GetLargestFree(int32_t index, uint32_t alignment) {
    if (!IsValidHeap(index)) return 0;
    if (!IsPowerOfTwo(alignment)) alignment = 4;
    cMemoryLock lock;
    tHeap& heap = gHeaps[index];
    TidyFreeList(heap);
    uint32_t largest = 0;
    for (cMemBlock* block = BlockAt(heap, heap.mFreeHead); block; block = BlockAt(heap, block->mNext)) {
        uint64_t offset = DataOffset(block, alignment);
        if (block->mSize > offset && block->mSize - offset > largest)
            largest = static_cast<uint32_t>(block->mSize - offset);
    }
    return largest;
}

bool cMemSystem::IsHeapFragmented(int32_t heap) {
    cMemoryLock lock;
    return GetTotalFree(heap) > GetLargestFree(heap, 4);
}

bool cMemSystem::HasRoomFor(int32_t heap, size_t size) {
    return static_cast<uint64_t>(GetLargestFree(heap, 4)) >= static_cast<uint64_t>(size) + 4096;
}

cMemBlock* cMemSystem::GetLargestFreeBlock(int32_t index, uint32_t* size) {
    cMemBlock* largest = nullptr;
    uint32_t largestSize = 0;
    if (IsValidHeap(index)) {
        cMemoryLock lock;
        tHeap& heap = gHeaps[index];
        TidyFreeList(heap);
        for (cMemBlock* block = BlockAt(heap, heap.mFreeHead); block; block = BlockAt(heap, block->mNext)) {
            if (!largest || block->mSize >= largestSize) {
                largest = block;
                largestSize = block->mSize;
            }
        }
    }
    if (size) *size = largestSize;
    return largest;
}

uint32_t cMemSystem::GetWorstTotalFree(int32_t heap) {
    return IsValidHeap(heap) ? gHeaps[heap].mWorstTotalFree.load(std::memory_order_relaxed) : 0;
}

uint32_t cMemSystem::GetWorstLargestFree(int32_t heap) {
    return IsValidHeap(heap) ? gHeaps[heap].mWorstLargestFree.load(std::memory_order_relaxed) : 0;
}

uint32_t cMemSystem::GetPoolTotal(int32_t pool) {
    uint32_t total = 0;
    cMemoryLock lock;
    for (const tHeap& heap : gHeaps)
        for (cMemBlock* block = BlockAt(heap, heap.mUsedHead); block; block = BlockAt(heap, block->mNext))
            if (block->mPool == pool) total += block->mSize;
    return total;
}

bool cMemSystem::IsInHeap(int32_t heap, const void* address) {
    if (!IsValidHeap(heap)) return false;
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    uintptr_t end = gHeapEnd[heap].load(std::memory_order_acquire);
    return value >= gHeapBegin[heap].load(std::memory_order_relaxed) && value < end;
}

bool cMemSystem::GetStatusText(char* text) {
    if (text) text[0] = '\0';
    return false;
}

// ---- Block operations ----

cMemBlock* cMemSystem::GetBlockHeader(const void* address) {
    const uint8_t* data = static_cast<const uint8_t*>(address);
    return reinterpret_cast<cMemBlock*>(const_cast<uint8_t*>(data - ReadBackWord(data)));
}

uint32_t cMemSystem::GetRequestedSize(const void* address) {
    cMemoryLock lock;
    return GetBlockHeader(address)->mRequestedSize;
}

void* cMemSystem::AdvanceUserData(void* address, uint32_t count) {
    cMemoryLock lock;
    cMemBlock* block = GetBlockHeader(address);
    uint64_t offset = static_cast<uint64_t>(block->mUserData) + count;
    // The header keeps the offset in 16 bits, and the data must stay inside the block.
    if (offset > 0xFFFF || offset >= block->mSize) {
        dbAssert(0 && "AdvanceUserData moves the data out of its block.");
        return nullptr;
    }
    block->mOffset = static_cast<uint16_t>(offset);
    block->mUserData = static_cast<uint32_t>(offset);
    block->mRequestedSize = 0;
    block->mMark[0] = 'U';
    block->mMark[1] = 'S';
    WriteBackWord(block);
    return block->GetUserData();
}

void cMemSystem::SwapUserWords(void* first, void* second) {
    cMemoryLock lock;
    cMemBlock* a = GetBlockHeader(first);
    cMemBlock* b = GetBlockHeader(second);
    uint32_t word = a->mUserWord;
    a->mUserWord = b->mUserWord;
    b->mUserWord = word;
}

int32_t cMemSystem::GetUsedBlocks(int32_t index, cMemBlock** blocks, int32_t capacity) {
    if (!IsValidHeap(index)) return 0;
    cMemoryLock lock;
    const tHeap& heap = gHeaps[index];
    int32_t count = 0;
    int32_t stored = 0;
    int32_t max_count = capacity;
    for (cMemBlock* block = BlockAt(heap, heap.mUsedHead); block; block = BlockAt(heap, block->mNext)) {
        if (stored < max_count) blocks[stored++] = block;
        ++count;
    }
    dbAssert(count <= max_count);
    return stored;
}

int32_t cMemSystem::GetFreeBlocks(int32_t index, cMemBlock** blocks, int32_t capacity) {
    if (!IsValidHeap(index)) return 0;
    cMemoryLock lock;
    const tHeap& heap = gHeaps[index];
    int32_t stored = 0;
    for (cMemBlock* block = BlockAt(heap, heap.mFreeHead); block && stored < capacity;
         block = BlockAt(heap, block->mNext))
        blocks[stored++] = block;
    return stored;
}

void cMemSystem::SetHeapMinAlignment(int32_t heap, uint32_t alignment) {
    if (!IsValidHeap(heap) || !IsPowerOfTwo(alignment) || alignment > MAX_ALIGNMENT) {
        dbAssert(0 && "The minimum alignment must be a power of two.");
        return;
    }
    cMemoryLock lock;
    gHeaps[heap].mMinAlignment = alignment;
}

void cMemSystem::SetBestFit(int32_t heap, bool bestFit, uint32_t sizeValue) {
    if (!IsValidHeap(heap)) return;
    cMemoryLock lock;
    gHeaps[heap].mBestFit = bestFit ? 1 : 0;
    gHeaps[heap].mBestFitSize = sizeValue;
}

void cMemSystem::SetSplitBySize(int32_t heap, bool splitBySize) {
    if (!IsValidHeap(heap)) return;
    cMemoryLock lock;
    gHeaps[heap].mSplitBySize = splitBySize ? 1 : 0;
}

const char* cMemSystem::GetHeapName(int32_t heap) {
    if (!IsValidHeap(heap)) return "";
    cMemoryLock lock;
    return gHeaps[heap].mName ? gHeaps[heap].mName : "";
}

uint32_t cMemSystem::GetHeapSize(int32_t heap) {
    if (!IsValidHeap(heap)) return 0;
    cMemoryLock lock;
    return gHeaps[heap].mSize;
}

int32_t cMemSystem::GetHeapParent(int32_t heap) {
    if (!IsValidHeap(heap)) return 0;
    cMemoryLock lock;
    return gHeaps[heap].mParent;
}

void cMemSystem::Lock() { MemoryLock().Lock(); }

void cMemSystem::Unlock() { MemoryLock().Unlock(); }

// ---- Mode override and resource heap stacks ----

int32_t cMemSystem::PushModeOverride(uint32_t mode) {
    int32_t depth = gModeOverrideDepth.load();
    if (depth + 1 >= MAX_MODE_OVERRIDES) {
        dbAssert(0 && "Too many mode overrides pushed.");
        return depth;
    }
    gModeOverrides[depth + 1].store(mode);
    gModeOverrideDepth.store(depth + 1, std::memory_order_release);
    return depth + 1;
}

void cMemSystem::PopModeOverride() {
    int32_t depth = gModeOverrideDepth.load();
    if (depth <= 0) {
        dbAssert(0 && "Mode override popped with none pushed.");
        return;
    }
    gModeOverrideDepth.store(depth - 1, std::memory_order_release);
}

uint32_t cMemSystem::GetModeOverride() { return gModeOverrides[gModeOverrideDepth.load()].load(); }

void cMemSystem::PushResourceHeap(int32_t kind, int32_t heap, uint32_t mode) {
    if (kind < 0 || kind >= NUM_RESOURCE_HEAP_KINDS) {
        dbAssert(0 && "Invalid resource heap kind.");
        return;
    }
    int32_t depth = gResourceHeapDepth[kind].load();
    if (depth + 1 >= RESOURCE_HEAP_DEPTH) {
        dbAssert(0 && "Too many resource heaps pushed.");
        return;
    }
    gResourceHeaps[kind][depth + 1].mHeap.store(heap);
    gResourceHeaps[kind][depth + 1].mMode.store(mode);
    gResourceHeapDepth[kind].store(depth + 1, std::memory_order_release);
}

void cMemSystem::PopResourceHeap(int32_t kind) {
    if (kind < 0 || kind >= NUM_RESOURCE_HEAP_KINDS) {
        dbAssert(0 && "Invalid resource heap kind.");
        return;
    }
    int32_t depth = gResourceHeapDepth[kind].load();
    if (depth <= 0) {
        dbAssert(0 && "Resource heap popped with none pushed.");
        return;
    }
    gResourceHeapDepth[kind].store(depth - 1, std::memory_order_release);
}

int32_t cMemSystem::GetResourceHeap(int32_t kind) {
    if (kind < 0 || kind >= NUM_RESOURCE_HEAP_KINDS) return 0;
    return gResourceHeaps[kind][gResourceHeapDepth[kind].load(std::memory_order_acquire)].mHeap.load();
}

uint32_t cMemSystem::GetResourceHeapMode(int32_t kind) {
    if (kind < 0 || kind >= NUM_RESOURCE_HEAP_KINDS) return MEM_PERM;
    return gResourceHeaps[kind][gResourceHeapDepth[kind].load(std::memory_order_acquire)].mMode.load();
}

void cMemSystem::SetTrackMemoryConditions(bool track) { gTrackMemoryConditions.store(track); }

// ---- Routing for the global operator new and delete ----

bool cMemSystem::OwnsAddress(const void* address) {
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    int32_t limit = gHeapLimit.load(std::memory_order_acquire);
    for (int32_t index = 0; index < limit; ++index) {
        uintptr_t end = gHeapEnd[index].load(std::memory_order_acquire);
        if (value < end && value >= gHeapBegin[index].load(std::memory_order_relaxed)) return true;
    }
    if (cSmlBlkManager::AnyEnabled())
        for (int32_t index = 0; index < cSmlBlkManager::GetManagerLimit(); ++index)
            if (GetSmallBlockManager(index)->IsInRange(address)) return true;
    return false;
}

void* cMemSystem::AllocateForNew(size_t size, size_t alignment) {
    if (alignment < 16) alignment = 16;
    // The platform layer's services and the graphics driver keep their memory outside the game's heaps.
    if (PrimaryHeapExists() && alignment <= MAX_ALIGNMENT && !kernel::IsInSystemMemoryScope()) {
        void* block = Allocate(size ? size : 1, MEM_TEMP, 0, MAP_UNKNOWN, "default new", "unknown", 0,
                               static_cast<uint32_t>(alignment), 0);
        // A primary heap that went away meanwhile leaves the standard heap.
        if (block || PrimaryHeapExists()) return block;
    }
    return AllocateFromStandardHeap(size, alignment);
}

void cMemSystem::FreeAnyAddress(void* address) {
    if (!address) return;
    if (OwnsAddress(address)) {
        Free(address);
        return;
    }
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    // After ResetAll the former primary heap's blocks are simply dropped with it.
    if (InFormerPrimaryHeap(value)) return;
    std::free(address);
}

// ---- The pool-aware operator new forms ----

void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, 4, 0);
}
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, alignment, 0);
}
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                   uint32_t userWord) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, alignment, userWord);
}
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, 4, 0);
}
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line, uint32_t alignment) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, alignment, 0);
}
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line, uint32_t alignment, uint32_t userWord) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, alignment, userWord);
}
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, 4, 0);
}
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, alignment, 0);
}
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                     uint32_t userWord) noexcept {
    return AllocateForPoolForm(size, pool, nullptr, heap, mode, nullptr, 0, alignment, userWord);
}
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, 4, 0);
}
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, alignment, 0);
}
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment, uint32_t userWord) noexcept {
    return AllocateForPoolForm(size, pool, name, heap, mode, file, line, alignment, userWord);
}

// The placement deletes run only if a constructor fails; they free like the plain forms.
void operator delete(void* pointer, eMemAnalysisPool, int32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete(void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete(void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete(void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete(void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t,
                     uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete(void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t, uint32_t,
                     uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, int32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t, uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t,
                       uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, const char*, int32_t, uint32_t, const char*, int32_t, uint32_t,
                       uint32_t) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}

// ---- Raw-memory helpers ----

void MemCopy(void* destination, const void* source, size_t size) {
    if (size) std::memcpy(destination, source, size);
}

void MemSet(void* destination, size_t size, int value) {
    if (size) std::memset(destination, value, size);
}

uint64_t GetAllocationCount() {
    uint64_t total = 0;
    for (const tAllocationCountSlot& slot : gAllocationCounts) total += slot.mCount.load(std::memory_order_relaxed);
    return total;
}
