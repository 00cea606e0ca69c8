// The kit's own memory and its growable array: blocks come from the kit's allocator (the hooks of
// physics.h, counted in its statistics), and an array that runs short grows to the larger of the need
// and twice its capacity, so that arrays sized once at construction never move again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace physics {

// Any thread may call these; a block goes back with the size it was asked for.
void* AllocateMemory(size_t size);
void DeallocateMemory(void* address, size_t size);

// Holds plain records only: elements are copied as bytes when the array grows.
template <typename T>
class cKitArray {
    static_assert(std::is_trivially_copyable_v<T>, "kit arrays hold plain records");

public:
    cKitArray() = default;
    cKitArray(const cKitArray& other) { *this = other; }
    cKitArray(cKitArray&& other) noexcept { Swap(other); }
    ~cKitArray() { Release(); }
    cKitArray& operator=(const cKitArray& other) {
        if (this == &other) return *this;
        mSize = 0;
        reserve(other.mSize);
        if (mCapacity < other.mSize) return *this;  // the allocator ran dry: the copy stays empty
        if (other.mSize > 0) std::memcpy(static_cast<void*>(mData), other.mData, sizeof(T) * other.mSize);
        mSize = other.mSize;
        return *this;
    }
    cKitArray& operator=(cKitArray&& other) noexcept {
        if (this != &other) {
            Release();
            Swap(other);
        }
        return *this;
    }

    int32_t size() const { return mSize; }
    int32_t capacity() const { return mCapacity; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T& operator[](int32_t index) { return mData[index]; }
    const T& operator[](int32_t index) const { return mData[index]; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }

    // Grows to max(need, 2 x capacity) when the capacity is below the need; never shrinks.
    void reserve(int32_t need) {
        if (need <= mCapacity) return;
        const int32_t capacity = need > 2 * mCapacity ? need : 2 * mCapacity;
        T* data = static_cast<T*>(AllocateMemory(sizeof(T) * static_cast<size_t>(capacity)));
        if (!data) return;
        if (mSize > 0) std::memcpy(static_cast<void*>(data), mData, sizeof(T) * mSize);
        if (mData) DeallocateMemory(mData, sizeof(T) * static_cast<size_t>(mCapacity));
        mData = data;
        mCapacity = capacity;
    }
    // New elements take the value given (a default record unless said otherwise).
    void resize(int32_t count, const T& value = T{}) {
        if (count < 0) count = 0;
        reserve(count);
        if (count > mCapacity) return;  // the allocator ran dry: the array keeps what it had
        for (int32_t i = mSize; i < count; ++i) new (&mData[i]) T(value);
        mSize = count;
    }
    // Gives the memory back.
    void Release() {
        if (mData) DeallocateMemory(mData, sizeof(T) * static_cast<size_t>(mCapacity));
        mData = nullptr;
        mSize = 0;
        mCapacity = 0;
    }

private:
    void Swap(cKitArray& other) {
        T* data = mData;
        mData = other.mData;
        other.mData = data;
        const int32_t size = mSize;
        mSize = other.mSize;
        other.mSize = size;
        const int32_t capacity = mCapacity;
        mCapacity = other.mCapacity;
        other.mCapacity = capacity;
    }

    T* mData = nullptr;
    int32_t mSize = 0;
    int32_t mCapacity = 0;
};

}  // namespace physics
