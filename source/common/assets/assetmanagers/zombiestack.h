// The fixed stacks the zombie asset managers hand their records out from: the records are built once
// and acquiring or releasing one is a pop or a push.
#pragma once

#include <cstdint>

template <typename T>
struct tZombieStack {
    int32_t mCapacity = 0;
    T** mArray = nullptr;
    int32_t mCount = 0;

    // The array is the owner's; the stack starts empty.
    void Init(T** array, int32_t capacity) {
        mArray = array;
        mCapacity = capacity;
        mCount = 0;
    }
    // False when the stack is full.
    bool Push(T* item) {
        if (item == nullptr || mCount >= mCapacity) return false;
        mArray[mCount++] = item;
        return true;
    }
    // Null when the stack is empty.
    T* Pop() { return mCount > 0 ? mArray[--mCount] : nullptr; }
    int32_t GetCount() const { return mCount; }
};
