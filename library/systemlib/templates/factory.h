// cFactory: a locked pool of pre-built objects of one type, and the program-wide registry whose
// report shows every pool's demand, so that a pool that runs out can be sized from the log.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

// What the registry and its report know of a pool, whatever its element type.
class cFactoryBase {
public:
    explicit cFactoryBase(const char* name) : mMutex(nullptr), mName(name) {}
    virtual ~cFactoryBase() = default;
    cFactoryBase(const cFactoryBase&) = delete;
    cFactoryBase& operator=(const cFactoryBase&) = delete;

    const char* GetName() const { return mName; }
    int32_t GetMaxCount() const { return mMaxCount; }
    int32_t GetCurrent() const { return mCurrent; }
    int32_t GetWatermark() const { return mWatermark; }
    int32_t GetTotalSize() const { return mTotalSize; }

protected:
    cMutex mMutex;
    int32_t mMaxCount = 0;
    int32_t mCurrent = 0;
    int32_t mWatermark = 0;
    int32_t mTotalSize = 0;
    const char* mName;
};

// The table of live pools, in registration order. Changed only at start-up and shutdown, from one thread.
class cFactoryRegistry {
public:
    static constexpr int32_t MAX_FACTORIES = 32;

    // Gives the new count. A pool beyond the table's 32 entries asserts and stays unregistered (it
    // still works; it is only missing from the report).
    static int32_t Register(cFactoryBase* pool) {
        if (sCount >= MAX_FACTORIES) {
            dbAssert(sCount < MAX_FACTORIES && "Too many factories registered; the report has room for 32");
            return sCount;
        }
        sPools[sCount++] = pool;
        return sCount;
    }

    // Swaps the pool with the last entry and drops the last; gives the position where the search
    // stopped (the count when the pool was not registered).
    static int32_t Unregister(cFactoryBase* pool) {
        int32_t position = 0;
        while (position < sCount && sPools[position] != pool) ++position;
        if (position < sCount) {
            sPools[position] = sPools[sCount - 1];
            sPools[--sCount] = nullptr;
        }
        return position;
    }

    static void Print() {
        static constexpr char RULE[] =
            "---------------------------------------------------------------------------------------";
        static_assert(sizeof(RULE) - 1 == 87, "the report's rules are 87 characters wide");
        dbLog("\n\n%s\nFactory info\n", RULE);
        dbLog("%-32s %-9s %-9s %-9s %-12s\n", "Name", "Watermark", "Max", "Current", "TotalSize");
        for (int32_t i = 0; i < sCount; ++i) {
            const cFactoryBase* pool = sPools[i];
            dbLog("%-32s %-9d %-9d %-9d %-12d\n", pool->GetName(), pool->GetWatermark(), pool->GetMaxCount(),
                  pool->GetCurrent(), pool->GetTotalSize());
        }
        dbLog("%s\n", RULE);
    }

    static int32_t GetCount() { return sCount; }
    static cFactoryBase* GetPool(int32_t index) { return (index >= 0 && index < sCount) ? sPools[index] : nullptr; }

private:
    static inline cFactoryBase* sPools[MAX_FACTORIES] = {};
    static inline int32_t sCount = 0;
};

// FactoryPool: a fixed count of equal blocks of raw storage in one block, for small and frequent
// allocations. Each object is followed by a 4-byte link word: on a free object the number of the next
// free one (0 ends the list), on a handed-out one its own number, so that a second free is recognised.
// Objects lie on a stride of the object size plus the link, rounded up to the pool's alignment, so
// every object keeps that alignment.
class FactoryPool : public cFactoryBase {
public:
    FactoryPool(const char* name, uint32_t objectSize, uint32_t alignment = 16)
        : cFactoryBase(name),
          mObjectSize(objectSize),
          mAlignment(alignment < 4 ? 4u : alignment),
          mStride(static_cast<uint32_t>(AlignUp(objectSize + LINK_BYTES, mAlignment))) {}
    ~FactoryPool() override { Shutdown(); }

    static constexpr uint32_t LINK_BYTES = 4;

    // Builds maxCount objects and registers the pool; a count of 0 or less leaves it empty and unregistered.
    bool Init(int32_t maxCount, eMemAnalysisPool pool, int32_t heap) {
        cMutexLock lock(mMutex);
        dbAssert(mStorage == nullptr);
        if (mStorage != nullptr) return false;
        mMaxCount = 0;
        if (maxCount <= 0) return true;
        if (static_cast<uint64_t>(maxCount) * mStride > 0x7FFFFFFFull) {
            dbLog("FactoryPool %s: %d objects do not fit one allocation\n", mName, maxCount);
            return false;
        }
        const uint32_t blockAlignment = mAlignment > 16 ? mAlignment : 16u;
        mStorage = new (pool, heap, MEM_PERM, blockAlignment) unsigned char[static_cast<size_t>(maxCount) * mStride];
        if (mStorage == nullptr) return false;
        mMaxCount = maxCount;
        mTotalSize = static_cast<int32_t>(static_cast<uint32_t>(maxCount) * mStride);
        mCurrent = 0;
        mWatermark = 0;
        for (int32_t i = 0; i < maxCount; ++i) SetLink(static_cast<uint32_t>(i + 1), i + 1 < maxCount ? i + 2 : 0u);
        mToAllocate = 1;
        cFactoryRegistry::Register(this);
        return true;
    }

    // An object's storage, or null (after the factory report) when every object is handed out.
    void* Allocate() {
        cMutexLock lock(mMutex);
        if (mToAllocate == 0) {
            cFactoryRegistry::Print();
            dbAssertFailed("mToAllocate && \"No more slot to allocate! Increase the max count!\"",
                           "library/systemlib/common/templates/factory", __LINE__);
            return nullptr;
        }
        return Take();
    }
    // An object's storage while one is free, else null without a report: for owners with a fallback,
    // so that testing for a free object and taking it are one step under the mutex.
    void* TryAllocate() {
        cMutexLock lock(mMutex);
        return mToAllocate == 0 ? nullptr : Take();
    }
    bool HasFreeObject() {
        cMutexLock lock(mMutex);
        return mToAllocate != 0;
    }

    // Returns an object (reused first) and clears the caller's pointer. An object from elsewhere, or one
    // already returned, asserts and changes nothing: a second push would put it on the free list twice
    // and hand it to two owners.
    void Free(void*& object) {
        if (object == nullptr) return;
        cMutexLock lock(mMutex);
        if (!IsHandedOut(object)) return;
        const uint32_t number = NumberOf(object);
        SetLink(number, mToAllocate);
        mToAllocate = number;
        --mCurrent;
        object = nullptr;
    }

    // Whether an address is one of this pool's objects, for owners that also hold heap-made objects.
    bool Contains(const void* object) const {
        return InBlock(object) &&
               static_cast<uint32_t>(static_cast<const unsigned char*>(object) - mStorage) % mStride == 0;
    }
    // Whether an address lies between the first and the last object of the block, whatever it points at.
    bool InBlock(const void* object) const {
        const unsigned char* address = static_cast<const unsigned char*>(object);
        return mStorage != nullptr && address >= mStorage && address <= GetLastObject();
    }
    // Whether an address lies in the storage block, its first and last byte included.
    bool InStorage(const void* object) const {
        const unsigned char* address = static_cast<const unsigned char*>(object);
        return mStorage != nullptr && address >= mStorage &&
               address < mStorage + static_cast<size_t>(mMaxCount) * mStride;
    }
    const unsigned char* GetFirstObject() const { return mStorage; }
    const unsigned char* GetLastObject() const {
        return mStorage ? mStorage + static_cast<size_t>(mMaxCount - 1) * mStride : nullptr;
    }
    uint32_t GetObjectSize() const { return mObjectSize; }
    uint32_t GetAlignment() const { return mAlignment; }
    uint32_t GetStride() const { return mStride; }

    void Shutdown() {
        if (mMaxCount <= 0) return;
        cMutexLock lock(mMutex);
        cFactoryRegistry::Unregister(this);
        delete[] mStorage;
        mStorage = nullptr;
        mToAllocate = 0;
        mWatermark = 0;
        mCurrent = 0;
        mMaxCount = 0;
        mTotalSize = 0;
    }

protected:
    // A handed-out object of this pool; anything else asserts. Under the mutex.
    bool IsHandedOut(const void* object) const {
        if (!Contains(object)) {
            dbAssert(0 && "FactoryPool::Free of an object that is not from this pool");
            return false;
        }
        const uint32_t number = NumberOf(object);
        if (GetLink(number) != number) {
            dbAssert(0 && "FactoryPool::Free of an object that is already free");
            return false;
        }
        return true;
    }

private:
    // Objects are numbered from 1, so that 0 can end the free list.
    unsigned char* ObjectAt(uint32_t number) const { return mStorage + static_cast<size_t>(number - 1) * mStride; }
    uint32_t NumberOf(const void* object) const {
        return static_cast<uint32_t>(static_cast<const unsigned char*>(object) - mStorage) / mStride + 1;
    }
    uint32_t GetLink(uint32_t number) const {
        uint32_t link;
        std::memcpy(&link, ObjectAt(number) + mObjectSize, sizeof(link));
        return link;
    }
    void SetLink(uint32_t number, uint32_t link) { std::memcpy(ObjectAt(number) + mObjectSize, &link, sizeof(link)); }
    void* Take() {
        const uint32_t number = mToAllocate;
        mToAllocate = GetLink(number);
        SetLink(number, number);
        ++mCurrent;
        if (mCurrent > mWatermark) mWatermark = mCurrent;
        return ObjectAt(number);
    }

    const uint32_t mObjectSize;
    const uint32_t mAlignment;
    const uint32_t mStride;
    unsigned char* mStorage = nullptr;
    uint32_t mToAllocate = 0;  // the first free object's number, 0 when none is free
};

// A pool of objects of one type: FactoryPool's storage, with construction on Allocate and destruction
// on Free.
template <typename T>
class cFactory : public FactoryPool {
public:
    explicit cFactory(const char* name)
        : FactoryPool(name, sizeof(T), alignof(T) > 16 ? static_cast<uint32_t>(alignof(T)) : 16u) {}

    // A default-constructed object, or null (after the factory report) when every object is handed out.
    T* Allocate() {
        void* storage = FactoryPool::Allocate();
        return storage != nullptr ? new (storage) T() : nullptr;
    }

    // Destroys the object, returns it (reused first) and clears the caller's pointer; an object from
    // elsewhere, or one already returned, asserts and changes nothing.
    void Free(T*& object) {
        if (object == nullptr) return;
        cMutexLock lock(mMutex);
        if (!IsHandedOut(object)) return;
        object->~T();
        void* storage = object;
        FactoryPool::Free(storage);
        object = nullptr;
    }

    const T* GetFirstObject() const { return reinterpret_cast<const T*>(FactoryPool::GetFirstObject()); }
    const T* GetLastObject() const { return reinterpret_cast<const T*>(FactoryPool::GetLastObject()); }
};
