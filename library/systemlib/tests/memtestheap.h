// What the memory system's tests share: a heap on a buffer of its own, registered for one test and
// unregistered after, and a primary heap that lives for one scope.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"

namespace memtest {

// The buffer comes from the standard heap directly, 64-aligned, so that layouts are predictable.
class cTestHeap {
public:
    explicit cTestHeap(size_t size, const char* name = "Test heap") : mSize(size) {
        mBuffer = static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) & ~size_t(63)));
        mIndex = cMemSystem::RegisterHeap(mBuffer, size, name, 0);
    }
    ~cTestHeap() {
        if (mIndex > 0) cMemSystem::UnregisterHeap(mIndex);
        std::free(mBuffer);
    }
    cTestHeap(const cTestHeap&) = delete;
    cTestHeap& operator=(const cTestHeap&) = delete;

    int32_t Index() const { return mIndex; }
    uint8_t* Base() const { return mBuffer; }
    uint8_t* End() const { return mBuffer + mSize; }
    size_t Size() const { return mSize; }
    ptrdiff_t OffsetOf(const void* address) const { return static_cast<const uint8_t*>(address) - mBuffer; }

private:
    uint8_t* mBuffer;
    size_t mSize;
    int32_t mIndex;
};

// The primary heap for one scope. Its memory is never reused by the standard heap while the former
// range is remembered, and the range is forgotten when the scope ends.
class cScopedPrimaryHeap {
public:
    explicit cScopedPrimaryHeap(size_t size) : mSize(size) {
        mBuffer = static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) & ~size_t(63)));
        cMemSystem::InitPrimaryHeap(mBuffer, size);
    }
    ~cScopedPrimaryHeap() {
        cMemSystem::ResetAll();
        cMemSystem::ForgetPrimaryHeap();
        std::free(mBuffer);
    }
    cScopedPrimaryHeap(const cScopedPrimaryHeap&) = delete;
    cScopedPrimaryHeap& operator=(const cScopedPrimaryHeap&) = delete;

    uint8_t* Base() const { return mBuffer; }
    size_t Size() const { return mSize; }

private:
    uint8_t* mBuffer;
    size_t mSize;
};

}  // namespace memtest
