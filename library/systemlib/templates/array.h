// cArray: a counted array allocated once, as one block, from a named heap. It is the storage under
// the queues, pools and name tables, none of which ever grows behind its owner's back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

// Whether count elements of elementSize bytes fit the allocator's 32-bit sizes. Sizes are worked out
// in 64 bits so that an oversized request fails instead of wrapping to a small block.
constexpr bool FitsAllocationSize(int64_t count, size_t elementSize) {
    return count >= 0 && static_cast<uint64_t>(count) <= 0xFFFFFFFFull / (elementSize ? elementSize : 1);
}

// The alignment the pool-aware forms are asked for: objects hold 8-byte pointers, so at least 16.
template <typename T>
constexpr uint32_t AllocationAlignment() {
    return alignof(T) > 16 ? static_cast<uint32_t>(alignof(T)) : 16u;
}

template <typename T>
class cArray {
public:
    cArray() = default;
    ~cArray() { Free(); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // Allocates count default-constructed elements. False (and an empty array) when the byte size
    // does not fit 32 bits or the heap refuses. The name only labels the allocation.
    bool Init(int64_t count, eMemAnalysisPool pool, int32_t heap, uint32_t mode, const char* name = "Array") {
        (void)name;
        Free();
        if (count == 0) return true;
        if (!FitsAllocationSize(count, sizeof(T))) {
            dbLog("cArray: %lld elements of %zu bytes do not fit one allocation\n", static_cast<long long>(count),
                  sizeof(T));
            return false;
        }
        mItems = new (pool, heap, mode, AllocationAlignment<T>()) T[static_cast<size_t>(count)];
        if (mItems == nullptr) return false;
        mCount = static_cast<int32_t>(count);
        return true;
    }

    // A new block of newCount elements keeping the first min(old, new) of the old ones.
    bool Resize(int64_t newCount, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
        if (newCount == mCount) return true;
        if (!FitsAllocationSize(newCount, sizeof(T))) return false;
        T* items = nullptr;
        if (newCount > 0) {
            items = new (pool, heap, mode, AllocationAlignment<T>()) T[static_cast<size_t>(newCount)];
            if (items == nullptr) return false;
        }
        const int64_t kept = newCount < mCount ? newCount : mCount;
        for (int64_t i = 0; i < kept; ++i) items[i] = mItems[i];
        delete[] mItems;
        mItems = items;
        mCount = static_cast<int32_t>(newCount);
        return true;
    }

    void Free() {
        delete[] mItems;
        mItems = nullptr;
        mCount = 0;
    }

    int32_t Count() const { return mCount; }
    T* Data() { return mItems; }
    const T* Data() const { return mItems; }
    T& operator[](int32_t index) {
        dbAssert(index >= 0 && index < mCount);
        return mItems[index];
    }
    const T& operator[](int32_t index) const {
        dbAssert(index >= 0 && index < mCount);
        return mItems[index];
    }

private:
    int32_t mCount = 0;
    T* mItems = nullptr;
};
