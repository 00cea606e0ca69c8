// The small-block managers of the 128 heaps and their set-up.
#include "library/systemlib/common/smlblkmanager.h"

#include <cstdlib>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

constinit std::atomic<int32_t> cSmlBlkManager::sEnabledCount{0};
constinit std::atomic<int32_t> cSmlBlkManager::sManagerLimit{0};

// The managers of the 128 heaps, built at compile time and never destroyed (their destructors do
// nothing): frees may reach them during static destruction, and finding one costs no guard.
constinit cSmlBlkManager gSmlBlkManagers[SMLBLK_MANAGER_COUNT];
// The calling thread's caches; their memory is the memory system's own bookkeeping, so it comes from
// the standard heap.
constinit thread_local tSmlBlkThreadCache* gSmlBlkThreadCaches[SMLBLK_MANAGER_COUNT] = {};
static_assert(SMLBLK_MANAGER_COUNT == MAX_HEAPS, "one manager per heap");

namespace {

cSmlBlkManager* ManagerAt(int32_t heap) { return &gSmlBlkManagers[heap]; }

int32_t IndexOfManager(const cSmlBlkManager* manager) { return static_cast<int32_t>(manager - gSmlBlkManagers); }

// Set once the thread's caches were given back at its exit: later frees there take the locked path.
constinit thread_local bool gThreadCachesRetired __attribute__((tls_model("initial-exec"))) = false;

struct tThreadCacheReaper {
    ~tThreadCacheReaper() {
        gThreadCachesRetired = true;
        cSmlBlkManager::ReleaseThreadCaches();
    }
};

}  // namespace

bool cSmlBlkManager::Setup(const tSmlBlkClassSetup* classes, int32_t count, void* memory, size_t bytes) {
    uintptr_t base = reinterpret_cast<uintptr_t>(memory);
    if (IsEnabled() || !classes || count <= 0 || count > MAX_CLASSES || !memory || (base % SLOT_ALIGNMENT)) {
        dbAssert(0 && "Small-block manager set-up refused.");
        return false;
    }
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const tSmlBlkClassSetup& setup = classes[i];
        if (setup.mSlotSize <= 0 || setup.mSlotSize % SLOT_ALIGNMENT || setup.mSlotCount <= 0 ||
            setup.mLargestRequest <= 0 || setup.mLargestRequest > setup.mSlotSize) {
            dbAssert(0 && "Small-block class is malformed.");
            return false;
        }
        total += static_cast<uint64_t>(setup.mSlotSize) * static_cast<uint64_t>(setup.mSlotCount);
    }
    if (total > bytes) {
        dbAssert(0 && "Small-block classes do not fit their memory.");
        return false;
    }
    cSpinLockHold lock(mLock);
    mGeneration.fetch_add(1, std::memory_order_relaxed);
    mCacheCount = 0;
    uint8_t* next = static_cast<uint8_t*>(memory);
    for (int32_t i = 0; i < count; ++i) {
        tSmlBlkClass& record = mClasses[i];
        record.mLargestRequest = classes[i].mLargestRequest;
        record.mSlotSize = classes[i].mSlotSize;
        record.mSlotCount = classes[i].mSlotCount;
        record.mBase = next;
        record.mUsed = 0;
        record.mPeak = 0;
        record.mFreeSlot = nullptr;
        // Threaded from the last slot down, so the first slot is handed out first.
        for (int32_t slot = record.mSlotCount - 1; slot >= 0; --slot) {
            uint8_t* address = next + static_cast<size_t>(slot) * record.mSlotSize;
            *reinterpret_cast<void**>(address) = record.mFreeSlot;
            record.mFreeSlot = address;
        }
        next += static_cast<size_t>(record.mSlotSize) * record.mSlotCount;
    }
    mClassCount = count;
    for (int32_t i = 0; i < MAX_CLASSES; ++i)
        mSlotDivisor[i] = i < count ? ~uint64_t{0} / static_cast<uint64_t>(mClasses[i].mSlotSize) + 1 : 0;
    for (int32_t i = 0; i <= MAX_CLASSES; ++i)
        mClassStart[i] = i < count ? reinterpret_cast<uintptr_t>(mClasses[i].mBase) : ~uintptr_t{0};
    const uint64_t span = static_cast<uint64_t>(next - static_cast<uint8_t*>(memory));
    mGranuleShift = 0;
    while (((span - 1) >> mGranuleShift) >= static_cast<uint64_t>(GRANULES)) ++mGranuleShift;
    for (int32_t granule = 0, owner = 0; granule < GRANULES; ++granule) {
        const uint64_t start = base + (static_cast<uint64_t>(granule) << mGranuleShift);
        while (owner + 1 < count && mClassStart[owner + 1] <= start) ++owner;
        mGranuleClass[granule] = static_cast<uint8_t>(owner);
    }
    for (int32_t size = 0; size < LOOKUP_SIZES; ++size) {
        int32_t first = 0;
        while (first < count && mClasses[first].mLargestRequest < size) ++first;
        mFirstClass[size] = static_cast<uint8_t>(first);
    }
    int32_t limit = IndexOfManager(this) + 1;
    int32_t current = sManagerLimit.load();
    while (current < limit && !sManagerLimit.compare_exchange_weak(current, limit)) {
    }
    mRangeStart.store(base, std::memory_order_relaxed);
    mRangeEnd.store(reinterpret_cast<uintptr_t>(next), std::memory_order_release);
    mEnabled.store(1, std::memory_order_release);
    sEnabledCount.fetch_add(1);
    return true;
}

void cSmlBlkManager::Shutdown() {
    cSpinLockHold lock(mLock);
    if (!IsEnabled()) return;
    mEnabled.store(0, std::memory_order_release);
    // The slots cached by threads were free ones: they go with the set-up.
    mGeneration.fetch_add(1, std::memory_order_relaxed);
    mCacheCount = 0;
    mRangeEnd.store(0, std::memory_order_release);
    mRangeStart.store(0, std::memory_order_relaxed);
    mClassCount = 0;
    sEnabledCount.fetch_sub(1);
}

tSmlBlkThreadCache* cSmlBlkManager::ThreadCacheStorage() {
    if (gThreadCachesRetired) return nullptr;
    tSmlBlkThreadCache*& own = gSmlBlkThreadCaches[IndexOfManager(this)];
    if (!own) {
        void* memory = std::malloc(sizeof(tSmlBlkThreadCache));
        if (!memory) return nullptr;
        own = new (memory) tSmlBlkThreadCache;
        // Gives the caches back when the thread ends.
        static thread_local tThreadCacheReaper reaper;
        (void)reaper;
    }
    return own;
}

tSmlBlkThreadCache* cSmlBlkManager::RegisterCacheLocked(tSmlBlkThreadCache* own) {
    if (!own || gThreadCachesRetired || mCacheCount == MAX_CACHES) return nullptr;
    own->mGeneration = mGeneration.load(std::memory_order_relaxed);
    for (std::atomic<int32_t>& count : own->mCount) count.store(0, std::memory_order_relaxed);
    mCaches[mCacheCount++] = own;
    return own;
}

inline void cSmlBlkManager::PushLocked(int32_t sizeClass, void* slot) {
    tSmlBlkClass& record = mClasses[sizeClass];
    *static_cast<void**>(slot) = record.mFreeSlot;
    record.mFreeSlot = slot;
    --record.mUsed;
}

int32_t cSmlBlkManager::CachedLocked(int32_t sizeClass) const {
    int32_t cached = 0;
    for (int32_t i = 0; i < mCacheCount; ++i) cached += mCaches[i]->mCount[sizeClass].load(std::memory_order_relaxed);
    return cached;
}

void* cSmlBlkManager::AllocateLocked(size_t size, int32_t first) {
    cSpinLockHold lock(mLock);
    tSmlBlkThreadCache* cache = CacheOfThisThread();
    // The classes before the first that accepts the size cannot serve it.
    for (int32_t i = first; i < mClassCount; ++i) {
        tSmlBlkClass& record = mClasses[i];
        // A class that fits but is exhausted is passed over for the next one. A class's slots in this
        // thread's cache go first, so a slot is taken from the free list only while the thread holds
        // none of the class: the peak then misses nothing the thread itself handed out.
        if (static_cast<uint64_t>(record.mLargestRequest) < size) continue;
        if (cache) {
            const int32_t count = cache->mCount[i].load(std::memory_order_relaxed);
            if (count) {
                cache->mCount[i].store(count - 1, std::memory_order_relaxed);
                return cache->mSlots[i][count - 1];
            }
        }
        if (!record.mFreeSlot) continue;
        void* slot = record.mFreeSlot;
        record.mFreeSlot = *static_cast<void**>(slot);
        // The next request of this class reads the new first free slot.
        __builtin_prefetch(record.mFreeSlot);
        const int32_t used = ++record.mUsed - CachedLocked(i);
        if (used > record.mPeak) record.mPeak = used;
        return slot;
    }
    return nullptr;
}

bool cSmlBlkManager::FreeLocked(void* address, int32_t sizeClass, tSmlBlkThreadCache* cache) {
    // The slot's first word is written under the lock, and the next taking of the lock waits for that
    // write: fetching the line now lets the miss overlap the work up to there.
    __builtin_prefetch(address, 1);
    tSmlBlkThreadCache* storage = cache ? nullptr : ThreadCacheStorage();
    cSpinLockHold lock(mLock);
    if (!cache) cache = RegisterCacheLocked(storage);
    if (!cache) {
        PushLocked(sizeClass, address);
        return true;
    }
    // A full cache gives its older half back, so a thread that only frees does not take the lock
    // for every slot.
    int32_t count = cache->mCount[sizeClass].load(std::memory_order_relaxed);
    if (count == CACHE_DEPTH) {
        constexpr int32_t HALF = CACHE_DEPTH / 2;
        void** slots = cache->mSlots[sizeClass];
        for (int32_t i = 0; i < HALF; ++i) PushLocked(sizeClass, slots[i]);
        for (int32_t i = HALF; i < CACHE_DEPTH; ++i) slots[i - HALF] = slots[i];
        count -= HALF;
    }
    cache->mSlots[sizeClass][count] = address;
    cache->mCount[sizeClass].store(count + 1, std::memory_order_relaxed);
    return true;
}

void cSmlBlkManager::ReleaseCache(tSmlBlkThreadCache* cache) {
    cSpinLockHold lock(mLock);
    if (cache->mGeneration != mGeneration.load(std::memory_order_relaxed) || !IsEnabled()) return;
    for (int32_t sizeClass = 0; sizeClass < mClassCount; ++sizeClass) {
        const int32_t count = cache->mCount[sizeClass].load(std::memory_order_relaxed);
        // Newest last in the cache, so pushed oldest first it is the first handed out again.
        for (int32_t i = 0; i < count; ++i) PushLocked(sizeClass, cache->mSlots[sizeClass][i]);
        cache->mCount[sizeClass].store(0, std::memory_order_relaxed);
    }
    for (int32_t i = 0; i < mCacheCount; ++i) {
        if (mCaches[i] != cache) continue;
        mCaches[i] = mCaches[--mCacheCount];
        break;
    }
    cache->mGeneration = mGeneration.load(std::memory_order_relaxed) - 1;
}

void cSmlBlkManager::ReleaseThreadCaches() {
    for (int32_t index = 0; index < MAX_HEAPS; ++index) {
        tSmlBlkThreadCache* cache = gSmlBlkThreadCaches[index];
        if (!cache) continue;
        ManagerAt(index)->ReleaseCache(cache);
        if (gThreadCachesRetired) {
            gSmlBlkThreadCaches[index] = nullptr;
            cache->~tSmlBlkThreadCache();
            std::free(cache);
        }
    }
}

bool cSmlBlkManager::FreeInAnyManager(void* address) {
    // A manager was set up below the limit, so the managers there have been built.
    int32_t limit = GetManagerLimit();
    for (int32_t index = 0; index < limit; ++index) {
        cSmlBlkManager* manager = ManagerAt(index);
        if (manager->IsInRange(address) && manager->Free(address)) return true;
    }
    return false;
}

tSmlBlkClass cSmlBlkManager::GetClass(int32_t index) {
    cSpinLockHold lock(mLock);
    if (index < 0 || index >= mClassCount) return tSmlBlkClass{};
    tSmlBlkClass record = mClasses[index];
    record.mUsed -= CachedLocked(index);
    if (record.mUsed < 0) record.mUsed = 0;
    return record;
}

void cSmlBlkManager::Synchronise() {
    mLock.Lock();
    mLock.Unlock();
}

cSmlBlkManager* cMemSystem::GetSmallBlockManager(int32_t heap) {
    if (heap < 0 || heap >= MAX_HEAPS) {
        dbAssert(0 && "Invalid heap index.");
        heap = 0;
    }
    return ManagerAt(heap);
}

bool cMemSystem::CheckSmallBlockRanges() {
    for (int32_t i = 0; i < MAX_HEAPS; ++i) {
        cSmlBlkManager* first = GetSmallBlockManager(i);
        if (!first->IsEnabled()) continue;
        for (int32_t j = i + 1; j < MAX_HEAPS; ++j) {
            cSmlBlkManager* second = GetSmallBlockManager(j);
            if (!second->IsEnabled()) continue;
            if (first->GetRangeStart() < second->GetRangeEnd() && second->GetRangeStart() < first->GetRangeEnd())
                return false;
        }
    }
    return true;
}
