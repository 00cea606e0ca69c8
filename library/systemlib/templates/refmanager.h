// cRefManager: a table of reference-counted records handed out by index. Holders on any thread add
// and release references with interlocked operations; the record goes back when the last one leaves.
#pragma once

#include <cstdint>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"

// The base of every record a cRefManager keeps: its first word is the reference count.
class cRefCounted {
public:
    int32_t GetRefCount() const { return mRefCount; }
    int32_t AddRef() { return kernel::InterlockedIncrement(&mRefCount); }
    int32_t ReleaseRef() { return kernel::InterlockedDecrement(&mRefCount); }

private:
    volatile int32_t mRefCount = 0;
};

template <typename T>
class cRefManager {
public:
    static constexpr int32_t MAX_NAME_LENGTH = 32;  // 31 characters and a terminator

    cRefManager(int16_t capacity, eMemAnalysisPool pool, const char* name = nullptr, int32_t heap = 0,
                uint32_t mode = MEM_PERM)
        : mIndices(capacity < 0 ? 0 : capacity, pool, heap, mode), mPool(pool), mHeap(heap), mMode(mode) {
        SafeStrCopy(mName, name != nullptr ? name : "Unknown ref manager", sizeof(mName));
        if (mIndices.GetCapacity() > 0) {
            mRecords = new (pool, heap, mode, 16) T[static_cast<size_t>(mIndices.GetCapacity())];
            if (mRecords != nullptr) mCapacity = mIndices.GetCapacity();
        }
    }

    virtual ~cRefManager() {
        // Array delete runs the destructors in reverse order.
        delete[] mRecords;
        delete[] mPendingList;
    }

    cRefManager(const cRefManager&) = delete;
    cRefManager& operator=(const cRefManager&) = delete;

    // A record index with one reference, or -1 when every record is held.
    int32_t AllocateHandle() {
        const int16_t index = mIndices.Allocate();
        if (index == -1) return -1;
        if (index >= mCapacity) {  // the records' block could not be made
            mIndices.Free(index);
            return -1;
        }
        mRecords[index].AddRef();
        return index;
    }

    // A free record is not revived: a count may only rise while someone holds it.
    int32_t AddRef(int32_t index) {
        if (!IsValidIndex(index)) return 0;
        if (mRecords[index].GetRefCount() <= 0) {
            dbAssert(0 && "cRefManager::AddRef of a free record");
            return 0;
        }
        return mRecords[index].AddRef();
    }

    // The count after the decrement; at zero the index waits in the pending list when there is one,
    // otherwise it goes back to the pool at once.
    int32_t Release(int32_t index) {
        if (index == -1) return 0;
        if (!IsValidIndex(index)) {
            dbAssert(0 && "cRefManager::Release of an index outside the table");
            return 0;
        }
        // A second release of a freed record would drive its count below zero and free its index twice.
        if (mRecords[index].GetRefCount() <= 0) {
            dbAssert(0 && "cRefManager::Release of a free record");
            return 0;
        }
        const int32_t count = mRecords[index].ReleaseRef();
        if (count != 0) return count;
        if (mPendingList != nullptr) {
            if (mPendingCount < mCapacity) mPendingList[mPendingCount++] = index;
        } else {
            mIndices.Free(static_cast<int16_t>(index));
        }
        return 0;
    }

    // Checks the index pool's tables and the records' counts against each other; repairs nothing.
    void Validate() const {
        const int16_t capacity = mIndices.GetCapacity();
        const int16_t count = mIndices.GetCount();
        for (int16_t i = 0; i < capacity; ++i) {
            int16_t index = mIndices.GetInUse(i);
            if (index < 0 || index >= capacity) index = 0;
            dbAssert(mIndices.GetPosition(index) == i && "mIndexLocation[mIndices[i]] == i");
            if (mRecords == nullptr) continue;
            const T& object = mRecords[index];
            if (i < count) {
                dbAssert(object.GetRefCount() > 0);
            } else {
                dbAssert(object.GetRefCount() == 0);
            }
        }
    }

    // From now on released indices wait in a pending list until the owner calls FreePending.
    bool EnablePendingList() {
        if (mPendingList != nullptr || mCapacity == 0) return mPendingList != nullptr;
        mPendingList = new (mPool, mHeap, mMode, 16) int32_t[static_cast<size_t>(mCapacity)];
        mPendingCount = 0;
        return mPendingList != nullptr;
    }

    // Returns every pending index to the pool.
    void FreePending() {
        for (int32_t i = 0; i < mPendingCount; ++i) mIndices.Free(static_cast<int16_t>(mPendingList[i]));
        mPendingCount = 0;
    }

    T* GetRecord(int32_t index) { return IsValidIndex(index) ? &mRecords[index] : nullptr; }
    const T* GetRecord(int32_t index) const { return IsValidIndex(index) ? &mRecords[index] : nullptr; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetCount() const { return mIndices.GetCount(); }
    int32_t GetHighWaterMark() const { return mIndices.GetHighWaterMark(); }
    int32_t GetPendingCount() const { return mPendingCount; }
    int32_t GetPending(int32_t position) const { return mPendingList[position]; }
    const char* GetName() const { return mName; }

protected:
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < mCapacity; }

    cIndexManager mIndices;
    int32_t mPendingCount = 0;
    int32_t* mPendingList = nullptr;
    eMemAnalysisPool mPool;
    int32_t mHeap;
    uint32_t mMode;
    int32_t mCapacity = 0;
    T* mRecords = nullptr;
    char mName[MAX_NAME_LENGTH];
};
