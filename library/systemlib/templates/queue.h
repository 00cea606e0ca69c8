// cQueue: a fixed ring of items over a cArray, copied in and out by value. One slot always stays
// empty so that full and empty can be told apart: a queue of N slots holds N - 1 items.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/templates/array.h"

template <typename T>
class cQueue {
public:
    cQueue() = default;
    cQueue(const cQueue&) = delete;
    cQueue& operator=(const cQueue&) = delete;

    // slots is the ring's size; owners that want room for N items ask for N + 1.
    bool Init(int64_t slots, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
        mRead = mWrite = 0;
        return mItems.Init(slots, pool, heap, mode, "Queue");
    }

    bool Empty() const { return mRead == mWrite; }
    bool Full() const { return mItems.Count() == 0 || Next(mWrite) == mRead; }
    int32_t Used() const {
        const int32_t used = mWrite - mRead;
        return used < 0 ? used + mItems.Count() : used;
    }
    int32_t GetReadIndex() const { return mRead; }
    int32_t GetWriteIndex() const { return mWrite; }
    void Clear() { mRead = mWrite = 0; }

    // False, storing nothing, when the queue is full.
    bool Enqueue(const T& item) {
        if (Full()) {
            dbAssert(!Full());
            return false;
        }
        mItems.Data()[mWrite] = item;
        mWrite = Next(mWrite);
        return true;
    }

    // The slot of the next item, taken: the caller fills it in place (field by field, so nothing is
    // copied through a temporary). Null, taking nothing, when the queue is full.
    T* EnqueueSlot() {
        if (Full()) {
            dbAssert(!Full());
            return nullptr;
        }
        T* slot = &mItems.Data()[mWrite];
        mWrite = Next(mWrite);
        return slot;
    }

    // The oldest item's slot, given up: it stays readable until the next enqueue. Null when empty.
    const T* DequeueSlot() {
        if (Empty()) {
            dbAssert(!Empty());
            return nullptr;
        }
        const T* slot = &mItems.Data()[mRead];
        mRead = Next(mRead);
        return slot;
    }

    // Puts an item before the oldest one, so it is the next one dequeued.
    bool EnqueueFront(const T& item) {
        const int32_t capacity = mItems.Count();
        const int32_t slot = mRead == 0 ? capacity - 1 : mRead - 1;
        if (capacity == 0 || slot == mWrite) {
            dbAssert(false && "enquing at the front will make the queue appear empty!");
            return false;
        }
        mItems.Data()[slot] = item;
        mRead = slot;
        return true;
    }

    // The oldest item; on an empty queue the (stale) slot at the read index, or null without slots.
    T* Peek() {
        dbAssert(!Empty());
        return mItems.Count() == 0 ? nullptr : &mItems.Data()[mRead];
    }
    const T* Peek() const {
        dbAssert(!Empty());
        return mItems.Count() == 0 ? nullptr : &mItems.Data()[mRead];
    }

    // The n-th item from the oldest (0 is the oldest); n must be below Used().
    const T& At(int32_t n) const { return mItems.Data()[(mRead + n) % mItems.Count()]; }
    T& At(int32_t n) { return mItems.Data()[(mRead + n) % mItems.Count()]; }

    // The oldest item, removed; a value-initialised T when the queue is empty.
    T Dequeue() {
        if (Empty()) {
            dbAssert(!Empty());
            return T{};
        }
        T item = mItems.Data()[mRead];
        mRead = Next(mRead);
        return item;
    }

private:
    // The slot after an index: both indices stay below the count, so a compare does what a modulo
    // would, without a division on every push and pop.
    int32_t Next(int32_t index) const { return index + 1 == mItems.Count() ? 0 : index + 1; }

    cArray<T> mItems;
    int32_t mWrite = 0;
    int32_t mRead = 0;
};
