// The small-block managers of the 128 heaps and their set-up.
#include "library/systemlib/common/smlblkmanager.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

constinit std::atomic<int32_t> cSmlBlkManager::sEnabledCount{0};
constinit std::atomic<int32_t> cSmlBlkManager::sManagerLimit{0};

namespace {

// The managers of the 128 heaps, built at compile time and never destroyed (their destructors do
// nothing): frees may reach them during static destruction, and finding one costs no guard.
constinit cSmlBlkManager gManagers[MAX_HEAPS];

cSmlBlkManager* ManagerAt(int32_t heap) { return &gManagers[heap]; }

int32_t IndexOfManager(const cSmlBlkManager* manager) { return static_cast<int32_t>(manager - gManagers); }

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
    mRangeEnd.store(0, std::memory_order_release);
    mRangeStart.store(0, std::memory_order_relaxed);
    mClassCount = 0;
    sEnabledCount.fetch_sub(1);
}

void* cSmlBlkManager::Allocate(size_t size) {
    if (!IsEnabled()) return nullptr;
    cSpinLockHold lock(mLock);
    // The classes before the first that accepts the size cannot serve it.
    for (int32_t i = size < LOOKUP_SIZES ? mFirstClass[size] : 0; i < mClassCount; ++i) {
        tSmlBlkClass& record = mClasses[i];
        // A class that fits but is exhausted is passed over for the next one.
        if (static_cast<uint64_t>(record.mLargestRequest) < size || !record.mFreeSlot) continue;
        void* slot = record.mFreeSlot;
        record.mFreeSlot = *static_cast<void**>(slot);
        // The next request of this class reads the new first free slot.
        __builtin_prefetch(record.mFreeSlot);
        if (++record.mUsed > record.mPeak) record.mPeak = record.mUsed;
        return slot;
    }
    return nullptr;
}

bool cSmlBlkManager::Free(void* address) {
    if (!IsEnabled()) return false;
    // The slot's first word is written under the lock, and the next taking of the lock waits for that
    // write: fetching the line now lets the miss overlap the work up to there.
    __builtin_prefetch(address, 1);
    cSpinLockHold lock(mLock);
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    // The classes lie one after another in table order: the owner is the last one starting at or
    // below the address, at or after the one its granule names.
    const uintptr_t rangeStart = mRangeStart.load(std::memory_order_relaxed);
    if (value < rangeStart || value >= mRangeEnd.load(std::memory_order_relaxed)) return false;
    int32_t i = mGranuleClass[(value - rangeStart) >> mGranuleShift];
    while (mClassStart[i + 1] <= value) ++i;
    tSmlBlkClass& record = mClasses[i];
    uintptr_t base = reinterpret_cast<uintptr_t>(record.mBase);
    uint64_t span = static_cast<uint64_t>(record.mSlotSize) * static_cast<uint64_t>(record.mSlotCount);
    if (value < base || value - base >= span) return false;
    uint64_t into = value - base;
    bool onSlot = span <= 0xFFFFFFFFull ? into * mSlotDivisor[i] < mSlotDivisor[i]
                                        : into % static_cast<uint64_t>(record.mSlotSize) == 0;
    if (!onSlot) return false;
    *static_cast<void**>(address) = record.mFreeSlot;
    record.mFreeSlot = address;
    --record.mUsed;
    return true;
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
    return mClasses[index];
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
