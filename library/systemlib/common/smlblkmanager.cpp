// The small-block managers of the 128 heaps and their set-up.
#include "library/systemlib/common/smlblkmanager.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

constinit std::atomic<int32_t> cSmlBlkManager::sEnabledCount{0};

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
    cMutexLock lock(mMutex);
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
    mRangeStart.store(base, std::memory_order_relaxed);
    mRangeEnd.store(reinterpret_cast<uintptr_t>(next), std::memory_order_release);
    mEnabled.store(1, std::memory_order_release);
    sEnabledCount.fetch_add(1);
    return true;
}

void cSmlBlkManager::Shutdown() {
    cMutexLock lock(mMutex);
    if (!IsEnabled()) return;
    mEnabled.store(0, std::memory_order_release);
    mRangeEnd.store(0, std::memory_order_release);
    mRangeStart.store(0, std::memory_order_relaxed);
    mClassCount = 0;
    sEnabledCount.fetch_sub(1);
}

void* cSmlBlkManager::Allocate(size_t size) {
    if (!IsEnabled()) return nullptr;
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < mClassCount; ++i) {
        tSmlBlkClass& record = mClasses[i];
        // A class that fits but is exhausted is passed over for the next one.
        if (static_cast<uint64_t>(record.mLargestRequest) < size || !record.mFreeSlot) continue;
        void* slot = record.mFreeSlot;
        record.mFreeSlot = *static_cast<void**>(slot);
        if (++record.mUsed > record.mPeak) record.mPeak = record.mUsed;
        return slot;
    }
    return nullptr;
}

bool cSmlBlkManager::Free(void* address) {
    if (!IsEnabled()) return false;
    cMutexLock lock(mMutex);
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    for (int32_t i = 0; i < mClassCount; ++i) {
        tSmlBlkClass& record = mClasses[i];
        uintptr_t base = reinterpret_cast<uintptr_t>(record.mBase);
        uintptr_t end = base + static_cast<uintptr_t>(record.mSlotSize) * record.mSlotCount;
        if (value < base || value >= end || (value - base) % record.mSlotSize) continue;
        *static_cast<void**>(address) = record.mFreeSlot;
        record.mFreeSlot = address;
        --record.mUsed;
        return true;
    }
    return false;
}

tSmlBlkClass cSmlBlkManager::GetClass(int32_t index) {
    cMutexLock lock(mMutex);
    if (index < 0 || index >= mClassCount) return tSmlBlkClass{};
    return mClasses[index];
}

void cSmlBlkManager::Synchronise() {
    mMutex.Lock();
    mMutex.Unlock();
}

cSmlBlkManager* cMemSystem::GetSmallBlockManager(int32_t heap) {
    // Built in place on first use and never destroyed: frees may reach them during static destruction.
    alignas(cSmlBlkManager) static unsigned char storage[MAX_HEAPS][sizeof(cSmlBlkManager)];
    static bool built = [] {
        for (int32_t i = 0; i < MAX_HEAPS; ++i) new (storage[i]) cSmlBlkManager;
        return true;
    }();
    (void)built;
    if (heap < 0 || heap >= MAX_HEAPS) {
        dbAssert(0 && "Invalid heap index.");
        heap = 0;
    }
    return std::launder(reinterpret_cast<cSmlBlkManager*>(storage[heap]));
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
