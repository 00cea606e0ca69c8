// Small-block managers: one per heap, serving small requests from headerless fixed-size slots in
// front of the heap. All are created disabled; only an explicit set-up enables one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/thread.h"

struct tSmlBlkClass {
    int32_t mLargestRequest = 0;  // the largest request the class accepts
    int32_t mSlotSize = 0;        // distance between slots
    int32_t mSlotCount = 0;
    uint8_t* mBase = nullptr;   // first slot
    void* mFreeSlot = nullptr;  // a free slot's first word holds the next free slot
    int32_t mUsed = 0;          // slots handed out (in a copy from GetClass)
    int32_t mPeak = 0;
};

struct tSmlBlkThreadCache;

// One size class of a set-up request: the slots of all classes are laid out one class after another.
struct tSmlBlkClassSetup {
    int32_t mLargestRequest;
    int32_t mSlotSize;  // a multiple of SLOT_ALIGNMENT
    int32_t mSlotCount;
};

class cSmlBlkManager {
public:
    static constexpr int32_t MAX_CLASSES = 16;
    static constexpr uint32_t SLOT_ALIGNMENT = 16;  // what the operator new forms promise

    cSmlBlkManager() = default;
    cSmlBlkManager(const cSmlBlkManager&) = delete;
    cSmlBlkManager& operator=(const cSmlBlkManager&) = delete;

    // Lays the classes out in the given memory (16-aligned) in table order and enables the manager.
    // False, changing nothing, when the manager is already enabled or the classes do not fit.
    bool Setup(const tSmlBlkClassSetup* classes, int32_t count, void* memory, size_t bytes);
    // Disables the manager; its slots must all have been given back.
    void Shutdown();

    // The fast paths, the calling thread's cache, are inline; the rest takes the lock.
    inline void* Allocate(size_t size);
    inline bool Free(void* address);

    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire) != 0; }
    // Read without the lock: the range is fixed once the manager is set up.
    bool IsInRange(const void* address) const {
        uintptr_t value = reinterpret_cast<uintptr_t>(address);
        return value >= mRangeStart.load(std::memory_order_relaxed) &&
               value < mRangeEnd.load(std::memory_order_acquire);
    }
    uintptr_t GetRangeStart() const { return mRangeStart.load(std::memory_order_relaxed); }
    uintptr_t GetRangeEnd() const { return mRangeEnd.load(std::memory_order_acquire); }
    // A copy taken under the lock. While other threads free into or take from their caches, the used
    // count and the peak are close, not exact (the caches' counts are read without their owners).
    tSmlBlkClass GetClass(int32_t index);
    // Waits for an operation in progress on another thread to end.
    void Synchronise();

    // True while any manager is enabled; the free path skips the range tests otherwise.
    static bool AnyEnabled() { return sEnabledCount.load(std::memory_order_acquire) != 0; }
    // One past the highest heap index whose manager was ever set up: no manager above it holds a slot.
    static int32_t GetManagerLimit() { return sManagerLimit.load(std::memory_order_acquire); }
    // Offers the address to every manager whose range holds it, in heap order; true when one took it.
    static bool FreeInAnyManager(void* address);
    // Gives the calling thread's cached slots back to their managers (done by itself at thread exit).
    static void ReleaseThreadCaches();

    // Each thread keeps the slots it frees, up to this many per class, and hands them out again
    // without the lock; a slot stays its manager's, and the statistics count it free.
    static constexpr int32_t CACHE_DEPTH = 32;

private:
    static constexpr int32_t LOOKUP_SIZES = 513;  // requests of 0 to 512 bytes
    static constexpr int32_t MAX_CACHES = 64;     // threads with a cache of one manager's slots

    // The class whose slot the address is, or -1. The layout does not change while the manager is
    // enabled, so no lock is needed.
    inline int32_t ClassOfSlot(uintptr_t value) const;
    inline tSmlBlkThreadCache* CacheOfThisThread();
    void* AllocateLocked(size_t size, int32_t first);
    bool FreeLocked(void* address, int32_t sizeClass, tSmlBlkThreadCache* cache);
    // This thread's cache of the manager, made before the lock is taken: making it takes locks of the C
    // library's, which must never be waited for while this one is held.
    tSmlBlkThreadCache* ThreadCacheStorage();
    tSmlBlkThreadCache* RegisterCacheLocked(tSmlBlkThreadCache* own);
    void PushLocked(int32_t sizeClass, void* slot);
    // Slots in the registered caches of the class, under the lock.
    int32_t CachedLocked(int32_t sizeClass) const;
    void ReleaseCache(tSmlBlkThreadCache* cache);

    int32_t mClassCount = 0;
    tSmlBlkClass mClasses[MAX_CLASSES];
    // For each request size up to 512, the first class in table order that accepts it (mClassCount
    // when none does), so a search starts there.
    uint8_t mFirstClass[LOOKUP_SIZES] = {};
    // Per class, 2^64 / slot size rounded up: an offset n into the class is on a slot boundary exactly
    // when n times it, modulo 2^64, is below it (valid while the class spans less than 4 GiB).
    uint64_t mSlotDivisor[MAX_CLASSES] = {};
    // The classes' first slots in table order, the entries past the last class at the top address.
    uintptr_t mClassStart[MAX_CLASSES + 1] = {};
    // The range cut into at most 1024 equal granules: for each, the last class starting at or below the
    // granule's start, so that the owner of an address is a look-up and a step or two forward.
    static constexpr int32_t GRANULES = 1024;
    uint8_t mGranuleClass[GRANULES] = {};
    uint32_t mGranuleShift = 0;
    std::atomic<uint8_t> mEnabled{0};
    // Guards the class records and the caches' registry. Every hold is a handful of instructions, and
    // every request or free that a thread's cache cannot serve passes through it, so it is a spin lock
    // rather than a cMutex.
    cSpinLock mLock;
    std::atomic<uintptr_t> mRangeStart{0};
    std::atomic<uintptr_t> mRangeEnd{0};
    // Changed with every set-up and shutdown, so a thread's cache of an earlier set-up is dropped.
    std::atomic<uint32_t> mGeneration{0};
    // The caches of this set-up, under the lock; mUsed in the records counts the slots out of the
    // free lists, the cached ones included, and the statistics subtract these caches' counts.
    tSmlBlkThreadCache* mCaches[MAX_CACHES] = {};
    int32_t mCacheCount = 0;

    static std::atomic<int32_t> sEnabledCount;
    static std::atomic<int32_t> sManagerLimit;
};

struct tSmlBlkThreadCache {
    uint32_t mGeneration = 0;
    // Written by the owning thread only; read by the statistics under the manager's lock.
    std::atomic<int32_t> mCount[cSmlBlkManager::MAX_CLASSES] = {};
    void* mSlots[cSmlBlkManager::MAX_CLASSES][cSmlBlkManager::CACHE_DEPTH] = {};
};

// The managers of the 128 heaps, and the calling thread's caches of their slots, by heap index.
constexpr int32_t SMLBLK_MANAGER_COUNT = 128;
extern cSmlBlkManager gSmlBlkManagers[SMLBLK_MANAGER_COUNT];
extern constinit thread_local tSmlBlkThreadCache* gSmlBlkThreadCaches[SMLBLK_MANAGER_COUNT]
    __attribute__((tls_model("initial-exec")));

inline tSmlBlkThreadCache* cSmlBlkManager::CacheOfThisThread() {
    tSmlBlkThreadCache* cache = gSmlBlkThreadCaches[this - gSmlBlkManagers];
    return cache && cache->mGeneration == mGeneration.load(std::memory_order_relaxed) ? cache : nullptr;
}

inline int32_t cSmlBlkManager::ClassOfSlot(uintptr_t value) const {
    // The classes lie one after another in table order: the owner is the last one starting at or
    // below the address, at or after the one its granule names.
    const uintptr_t rangeStart = mRangeStart.load(std::memory_order_relaxed);
    if (value < rangeStart || value >= mRangeEnd.load(std::memory_order_acquire)) return -1;
    int32_t i = mGranuleClass[(value - rangeStart) >> mGranuleShift];
    // Most granules hold one class start at most: one step without a branch, and a rarely taken loop
    // for granules across several small classes.
    i += mClassStart[i + 1] <= value;
    while (__builtin_expect(mClassStart[i + 1] <= value, 0)) ++i;
    const tSmlBlkClass& record = mClasses[i];
    const uint64_t into = value - reinterpret_cast<uintptr_t>(record.mBase);
    const uint64_t span = static_cast<uint64_t>(record.mSlotSize) * static_cast<uint64_t>(record.mSlotCount);
    if (into >= span) return -1;
    const bool onSlot = span <= 0xFFFFFFFFull ? into * mSlotDivisor[i] < mSlotDivisor[i]
                                              : into % static_cast<uint64_t>(record.mSlotSize) == 0;
    return onSlot ? i : -1;
}

inline void* cSmlBlkManager::Allocate(size_t size) {
    if (!IsEnabled()) return nullptr;
    // The first class that accepts the size serves it from this thread's cache when it can.
    const int32_t first = size < LOOKUP_SIZES ? mFirstClass[size] : 0;
    if (size < LOOKUP_SIZES && first < mClassCount) {
        if (tSmlBlkThreadCache* cache = CacheOfThisThread()) {
            const int32_t count = cache->mCount[first].load(std::memory_order_relaxed);
            if (count) {
                cache->mCount[first].store(count - 1, std::memory_order_relaxed);
                return cache->mSlots[first][count - 1];
            }
        }
    }
    return AllocateLocked(size, first);
}

inline bool cSmlBlkManager::Free(void* address) {
    if (!IsEnabled()) return false;
    const int32_t sizeClass = ClassOfSlot(reinterpret_cast<uintptr_t>(address));
    if (sizeClass < 0) return false;
    tSmlBlkThreadCache* cache = CacheOfThisThread();
    if (cache) {
        const int32_t count = cache->mCount[sizeClass].load(std::memory_order_relaxed);
        if (count < CACHE_DEPTH) {
            cache->mSlots[sizeClass][count] = address;
            cache->mCount[sizeClass].store(count + 1, std::memory_order_relaxed);
            return true;
        }
    }
    return FreeLocked(address, sizeClass, cache);
}
