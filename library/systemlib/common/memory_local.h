// Shared by the memory system's sources only: the heap table, the lock, the list helpers and the
// sanitizer hooks. Never included from outside this folder.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define GM_MEMORY_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GM_MEMORY_POISONING 1
#endif
#endif

#if defined(GM_MEMORY_POISONING)
extern "C" void __asan_poison_memory_region(void const volatile* address, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, size_t size);
#endif

namespace memlocal {

// Free space and the slack past each block's requested size are poisoned under AddressSanitizer, so a
// use after free inside a game heap is caught; headers and back words stay addressable.
inline void Poison(const void* address, size_t size) {
#if defined(GM_MEMORY_POISONING)
    if (size) __asan_poison_memory_region(address, size);
#else
    (void)address;
    (void)size;
#endif
}
inline void Unpoison(const void* address, size_t size) {
#if defined(GM_MEMORY_POISONING)
    if (size) __asan_unpoison_memory_region(address, size);
#else
    (void)address;
    (void)size;
#endif
}

constexpr uint32_t NO_BLOCK = cMemBlock::NO_BLOCK;

struct tHeap {
    uint8_t* mBase = nullptr;
    uint32_t mSize = 0;
    const char* mName = nullptr;
    int32_t mParent = 0;
    uint32_t mMinAlignment = 4;
    uint32_t mFreeHead = NO_BLOCK;
    uint32_t mFreeTail = NO_BLOCK;  // the highest block once the list is tidy
    uint32_t mUsedHead = NO_BLOCK;
    uint32_t mUnsortedCount = 0;  // blocks pushed at the head since the list was last tidied
    uint8_t mFreeListUnsorted = 0;
    uint8_t mBestFit = 0;
    uint8_t mSplitBySize = 0;
    uint32_t mBestFitSize = 0;
    std::atomic<uint32_t> mWorstTotalFree{0xFFFFFFFFu};
    std::atomic<uint32_t> mWorstLargestFree{0xFFFFFFFFu};
};

extern tHeap gHeaps[MAX_HEAPS];

// The memory-system lock "cMemSystem::mMemSystemMutex": re-entrant, and taken by every allocation and
// free for a few hundred instructions. Taking it free is one compare-exchange and giving it back plain
// stores. A lock whose release has to learn whether a sleeper waits pays a second atomic operation
// there, which also waits for every store of the operation to reach memory; so a waiter never sleeps
// on this one: it spins briefly, then yields, then naps, and a long hold (a dump, a caller's Lock)
// costs the waiters polling, never a lost wake-up.
class cMemSystemLock {
public:
    constexpr cMemSystemLock() = default;
    cMemSystemLock(const cMemSystemLock&) = delete;
    cMemSystemLock& operator=(const cMemSystemLock&) = delete;

    void Lock() {
        const uintptr_t self = ThreadTag();
        // Only this thread stores its own tag, so seeing it means this thread holds the lock.
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return;
        }
        uint32_t expected = 0;
        if (!mState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) LockContended();
        mOwner.store(self, std::memory_order_relaxed);
        mDepth = 1;
    }
    void Unlock() {
        if (--mDepth != 0) return;
        mOwner.store(0, std::memory_order_relaxed);
        mState.store(0, std::memory_order_release);
    }

private:
    static uintptr_t ThreadTag() {
        static constinit thread_local char tag = 0;
        return reinterpret_cast<uintptr_t>(&tag);
    }
    void LockContended();

    std::atomic<uint32_t> mState{0};   // 0 free, 1 held
    std::atomic<uintptr_t> mOwner{0};  // the holder's thread tag, 0 when free
    uint32_t mDepth = 0;               // written by the holder only
};

// Constant-initialised and trivially destroyed, so static constructors and destructors may allocate
// and free at any time.
extern constinit cMemSystemLock gMemSystemLock;
inline cMemSystemLock& MemoryLock() { return gMemSystemLock; }

class cMemoryLock {
public:
    cMemoryLock() { MemoryLock().Lock(); }
    ~cMemoryLock() { MemoryLock().Unlock(); }
    cMemoryLock(const cMemoryLock&) = delete;
    cMemoryLock& operator=(const cMemoryLock&) = delete;
};

inline bool IsValidHeap(int32_t heap) { return heap >= 0 && heap < MAX_HEAPS; }
inline bool HeapInUse(const tHeap& heap) { return heap.mFreeHead != NO_BLOCK || heap.mUsedHead != NO_BLOCK; }

inline cMemBlock* BlockAt(const tHeap& heap, uint32_t offset) {
    return offset == NO_BLOCK ? nullptr : reinterpret_cast<cMemBlock*>(heap.mBase + offset);
}
inline uint32_t OffsetOf(const tHeap& heap, const cMemBlock* block) {
    return block ? static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(block) - heap.mBase) : NO_BLOCK;
}
inline uintptr_t AddressOf(const cMemBlock* block) { return reinterpret_cast<uintptr_t>(block); }

// Call with the lock held. Sorts the free list by address and merges neighbours when it is unsorted.
void TidyFreeList(tHeap& heap);
// Call with the lock held. Sorts the used list by address (dumps only).
void SortUsedList(tHeap& heap);

// Prints a pointer-sized address explicitly, so the formats stay defined on a 64-bit build.
inline unsigned long long AddressValue(const void* address) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address));
}

}  // namespace memlocal
