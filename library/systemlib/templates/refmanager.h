// cRefManager: a table of reference-counted records handed out by index. Holders on any thread add
// and release references with interlocked operations; the record goes back when the last one leaves.
#pragma once

#include <cstdint>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/sortedpairarray.h"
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

// The table's own checks name the table's source, whichever header or file the table is used from.
inline void RefManagerCheck(bool condition, const char* expression, int line) {
    if (!condition) dbAssertFailed(expression, "library/systemlib/common/refmanager", line);
}

template <typename T>
class cRefManager {
public:
    static constexpr int32_t MAX_NAME_LENGTH = 32;  // 31 characters and a terminator
    // The index pool stores 16-bit indices.
    static constexpr int32_t MAX_CAPACITY = 32767;

    cRefManager(int32_t capacity, eMemAnalysisPool pool, const char* name = nullptr, int32_t heap = 0,
                uint32_t mode = MEM_PERM)
        : mIndices(ClampCapacity(capacity), pool, heap, mode), mPool(pool), mHeap(heap), mMode(mode) {
        SafeStrCopy(mName, name != nullptr ? name : "Unknown ref manager", sizeof(mName));
        if (mIndices.GetCapacity() > 0) {
            mRecords = new (pool, heap, mode, 16) T[static_cast<size_t>(mIndices.GetCapacity())];
            if (mRecords != nullptr) mCapacity = mIndices.GetCapacity();
        }
    }

    virtual ~cRefManager() {
        // Array delete runs the destructors from the last record to the first.
        delete[] mRecords;
        delete[] mPendingList;
    }

    cRefManager(const cRefManager&) = delete;
    cRefManager& operator=(const cRefManager&) = delete;

    // A record index with one reference, or -1 when every record is held. The high-water mark counts
    // the demand, so a full table reports capacity + 1.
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

    // The new count. -1 and handles outside the table do nothing; a free record is not revived: a count
    // may only rise while someone holds it.
    int32_t AddReference(int32_t handle) {
        if (!IsInTable(handle)) return 0;
        if (mRecords[handle].GetRefCount() <= 0) {
            dbAssert(0 && "cRefManager::AddReference of a free record");
            return 0;
        }
        return mRecords[handle].AddRef();
    }

    // The count after the decrement; at zero the index waits in the pending list when there is one,
    // otherwise it goes back to the pool at once.
    int32_t Release(int32_t handle) {
        if (handle == -1) return 0;
        if (!IsInTable(handle)) {
            dbAssert(0 && "cRefManager::Release of an index outside the table");
            return 0;
        }
        // A second release of a freed record would drive its count below zero and free its index twice.
        if (mRecords[handle].GetRefCount() <= 0) {
            dbAssert(0 && "cRefManager::Release of a free record");
            return 0;
        }
        const int32_t count = mRecords[handle].ReleaseRef();
        if (count != 0) return count;
        OnLastRelease(handle);
        if (mPendingList != nullptr) {
            if (mPendingCount < mCapacity) mPendingList[mPendingCount++] = handle;
        } else {
            mIndices.Free(static_cast<int16_t>(handle));
        }
        return 0;
    }

    // Releases every record in use until none is: the record at the first used position, one reference
    // at a time. Records waiting in the pending list go back to the pool at the end.
    void ReleaseAll() {
        int32_t position = 0;
        while (position < GetCount()) {
            const int32_t handle = mIndices.GetInUse(static_cast<int16_t>(position));
            if (mRecords[handle].GetRefCount() <= 0) {  // released already, waiting in the pending list
                ++position;
                continue;
            }
            while (Release(handle) != 0) {
            }
        }
        FreePending();
    }

    // For reading only: the record of the handle, record 0 for a handle outside the table, so that a
    // stale or invalid handle never reads outside the block. Whatever changes a record goes through
    // GetRecord, which gives null for such a handle.
    const T& GetObject(int32_t handle) const {
        if (mRecords == nullptr) return EmptyRecord();
        return mRecords[IsInTable(handle) ? handle : 0];
    }
    T* GetRecord(int32_t handle) { return IsInTable(handle) ? &mRecords[handle] : nullptr; }
    const T* GetRecord(int32_t handle) const { return IsInTable(handle) ? &mRecords[handle] : nullptr; }

    // In the table and in use.
    bool IsValid(int32_t handle) const { return IsInTable(handle) && mIndices.IsInUse(static_cast<int16_t>(handle)); }

    // Iteration over the records in use: positions 0 .. GetCount() - 1, in allocation order except that a
    // release moves the last used handle into the freed position.
    int32_t GetCount() const { return mIndices.GetCount(); }
    int32_t GetHandleAt(int32_t position) const {
        return (position >= 0 && position < GetCount()) ? mIndices.GetInUse(static_cast<int16_t>(position)) : -1;
    }
    // The first record in use, in iteration order, that the test accepts; -1 when none does.
    template <typename tTest>
    int32_t FindFirst(tTest test) const {
        for (int32_t position = 0; position < GetCount(); ++position) {
            const int32_t handle = mIndices.GetInUse(static_cast<int16_t>(position));
            if (test(static_cast<const T&>(mRecords[handle]))) return handle;
        }
        return -1;
    }

    // Checks the index pool's tables and the records' counts against each other; repairs nothing.
    void Validate() const {
        const int16_t capacity = mIndices.GetCapacity();
        const int16_t count = mIndices.GetCount();
        for (int16_t i = 0; i < capacity; ++i) {
            const int16_t index = mIndices.GetInUse(i);
            const bool inside = index >= 0 && index < capacity;
            RefManagerCheck(inside && mIndices.GetPosition(index) == i, "mIndexLocation[mIndices[i]] == i", __LINE__);
        }
        if (mRecords == nullptr) return;
        for (int16_t i = 0; i < count; ++i) {
            const T& object = GetObject(mIndices.GetInUse(i));
            RefManagerCheck(object.GetRefCount() > 0, "object.GetRefCount() > 0", __LINE__);
        }
        for (int16_t i = count; i < capacity; ++i) {
            const T& object = GetObject(mIndices.GetInUse(i));
            RefManagerCheck(object.GetRefCount() == 0, "object.GetRefCount() == 0", __LINE__);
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

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetHighWaterMark() const { return mIndices.GetHighWaterMark(); }
    int32_t GetPendingCount() const { return mPendingCount; }
    int32_t GetPending(int32_t position) const { return mPendingList[position]; }
    const char* GetName() const { return mName; }
    eMemAnalysisPool GetPool() const { return mPool; }

protected:
    bool IsInTable(int32_t handle) const { return handle >= 0 && handle < mCapacity; }
    // Called when a record's count reaches 0, before its index goes back.
    virtual void OnLastRelease(int32_t) {}

    cIndexManager mIndices;
    int32_t mPendingCount = 0;
    int32_t* mPendingList = nullptr;
    eMemAnalysisPool mPool;
    int32_t mHeap;
    uint32_t mMode;
    int32_t mCapacity = 0;
    T* mRecords = nullptr;
    char mName[MAX_NAME_LENGTH];

private:
    static int16_t ClampCapacity(int32_t capacity) {
        if (capacity > MAX_CAPACITY) {
            dbAssert(capacity <= MAX_CAPACITY && "cRefManager capacity above 32767");
            return MAX_CAPACITY;
        }
        return static_cast<int16_t>(capacity < 0 ? 0 : capacity);
    }
    // What a table whose block could not be made reads.
    static const T& EmptyRecord() {
        static const T empty{};
        return empty;
    }
};

// The named variant: each record also keeps a 32-bit key and the name it was made from, and the table
// finds records by key through a sorted array of (key, handle) pairs. Two names can share a hash, so a
// lookup by name compares the stored name too; a name is cut to the stored length before it is hashed,
// so that the key always describes the stored text.
template <typename T>
class cNamedRefManager : public cRefManager<T> {
    using tBase = cRefManager<T>;

public:
    static constexpr int32_t MAX_STORED_NAME = 128;  // 127 characters and a terminator

    cNamedRefManager(int32_t capacity, eMemAnalysisPool pool, const char* name = nullptr, int32_t heap = 0,
                     uint32_t mode = MEM_PERM)
        : tBase(capacity, pool, name, heap, mode) {
        if (this->mCapacity <= 0) return;
        const size_t count = static_cast<size_t>(this->mCapacity);
        mKeys = new (pool, heap, mode, 16) uint32_t[count];
        mNames = new (pool, heap, mode, 16) char[count * MAX_STORED_NAME];
        if (mKeys == nullptr || mNames == nullptr || !mPairs.Init(this->mCapacity, pool, heap, mode)) {
            // Without its keys the table hands out nothing.
            dbLog("%s: the name table could not be made\n", this->mName);
            this->mCapacity = 0;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            mKeys[i] = 0;
            mNames[i * MAX_STORED_NAME] = '\0';
        }
    }

    ~cNamedRefManager() override {
        delete[] mKeys;
        delete[] mNames;
    }

    // The key of a name as the table stores it: the hash of the name cut to the stored length.
    static uint32_t MakeKey(const char* name) {
        if (name == nullptr) return 0;
        int32_t length = 0;
        while (length < MAX_STORED_NAME - 1 && name[length] != '\0') ++length;
        return HashName(name, length);
    }

    // A new record under the key (and the name, when one is given), or -1 when the table is full.
    int32_t AllocateHandle(uint32_t key, const char* name = nullptr) {
        const int32_t handle = tBase::AllocateHandle();
        if (handle == -1) return -1;
        mKeys[handle] = key;
        SafeStrCopy(&mNames[static_cast<size_t>(handle) * MAX_STORED_NAME], name, MAX_STORED_NAME);
        mPairs.Append(static_cast<int32_t>(key), handle);
        return handle;
    }
    int32_t AllocateHandleByName(const char* name) { return AllocateHandle(MakeKey(name), name); }

    // The record under the key, -1 for none; with a name, only a record whose stored name is that name
    // (cut to the stored length). No reference is added.
    int32_t FindHandle(uint32_t key, const char* name = nullptr) {
        for (int32_t i = mPairs.FindFirst(static_cast<int32_t>(key)); i != -1 && i < mPairs.GetCount(); ++i) {
            const tSortedPair& pair = mPairs.GetPair(i);
            if (pair.mKey != static_cast<int32_t>(key)) break;
            if (name == nullptr || StoredNameIs(pair.mValue, name)) return pair.mValue;
        }
        return -1;
    }
    int32_t FindHandleByName(const char* name) { return FindHandle(MakeKey(name), name); }

    uint32_t GetKey(int32_t handle) const { return this->IsInTable(handle) ? mKeys[handle] : 0; }
    const char* GetStoredName(int32_t handle) const {
        return this->IsInTable(handle) ? &mNames[static_cast<size_t>(handle) * MAX_STORED_NAME] : "";
    }
    const cSortedPairArray& GetPairs() const { return mPairs; }

protected:
    // The record's pair leaves the array with its last reference.
    void OnLastRelease(int32_t handle) override {
        for (int32_t i = 0; i < mPairs.GetCount(); ++i) {
            if (mPairs.GetPair(i).mValue == handle) {
                mPairs.RemoveAt(i);
                break;
            }
        }
        mKeys[handle] = 0;
        mNames[static_cast<size_t>(handle) * MAX_STORED_NAME] = '\0';
    }

private:
    bool StoredNameIs(int32_t handle, const char* name) const {
        const char* stored = GetStoredName(handle);
        for (int32_t i = 0; i < MAX_STORED_NAME - 1; ++i) {
            if (stored[i] != name[i]) return false;
            if (stored[i] == '\0') return true;
        }
        return true;  // equal up to the stored length
    }

    uint32_t* mKeys = nullptr;
    char* mNames = nullptr;
    cSortedPairArray mPairs;
};
