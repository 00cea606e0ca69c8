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
    int32_t mUsed = 0;
    int32_t mPeak = 0;
};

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

    void* Allocate(size_t size);
    bool Free(void* address);

    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire) != 0; }
    // Read without the lock: the range is fixed once the manager is set up.
    bool IsInRange(const void* address) const {
        uintptr_t value = reinterpret_cast<uintptr_t>(address);
        return value >= mRangeStart.load(std::memory_order_relaxed) &&
               value < mRangeEnd.load(std::memory_order_acquire);
    }
    uintptr_t GetRangeStart() const { return mRangeStart.load(std::memory_order_relaxed); }
    uintptr_t GetRangeEnd() const { return mRangeEnd.load(std::memory_order_acquire); }
    int32_t GetClassCount() const { return mClassCount; }
    tSmlBlkClass GetClass(int32_t index);  // a copy taken under the lock
    // Waits for an operation in progress on another thread to end.
    void Synchronise();

    // True while any manager is enabled; the free path skips the range tests otherwise.
    static bool AnyEnabled() { return sEnabledCount.load(std::memory_order_acquire) != 0; }
    // One past the highest heap index whose manager was ever set up: no manager above it holds a slot.
    static int32_t GetManagerLimit() { return sManagerLimit.load(std::memory_order_acquire); }
    // Offers the address to every manager whose range holds it, in heap order; true when one took it.
    static bool FreeInAnyManager(void* address);

private:
    static constexpr int32_t LOOKUP_SIZES = 513;  // requests of 0 to 512 bytes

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
    // The range cut into at most 256 equal granules: for each, the last class starting at or below the
    // granule's start, so that the owner of an address is a look-up and a step or two forward.
    static constexpr int32_t GRANULES = 256;
    uint8_t mGranuleClass[GRANULES] = {};
    uint32_t mGranuleShift = 0;
    std::atomic<uint8_t> mEnabled{0};
    // Guards the class records. Every hold is a handful of instructions, and every small request and
    // free of the heap passes through it, so it is a spin lock rather than a cMutex.
    cSpinLock mLock;
    std::atomic<uintptr_t> mRangeStart{0};
    std::atomic<uintptr_t> mRangeEnd{0};

    static std::atomic<int32_t> sEnabledCount;
    static std::atomic<int32_t> sManagerLimit;
};
