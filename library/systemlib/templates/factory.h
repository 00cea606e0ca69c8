// cFactory: a locked pool of pre-built objects of one type, and the program-wide registry whose
// report shows every pool's demand, so that a pool that runs out can be sized from the log.
#pragma once

#include <cstdint>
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

template <typename T>
class cFactory : public cFactoryBase {
public:
    explicit cFactory(const char* name) : cFactoryBase(name) {}
    ~cFactory() override { Shutdown(); }

    // Builds maxCount slots and registers the pool; a count of 0 or less leaves it empty and unregistered.
    bool Init(int32_t maxCount, eMemAnalysisPool pool, int32_t heap) {
        cMutexLock lock(mMutex);
        dbAssert(mSlots == nullptr);
        if (mSlots != nullptr) return false;
        mMaxCount = maxCount;
        if (maxCount <= 0) {
            mMaxCount = 0;
            return true;
        }
        if (static_cast<uint64_t>(maxCount) * sizeof(tSlot) > 0x7FFFFFFFull) {
            dbLog("cFactory %s: %d slots do not fit one allocation\n", mName, maxCount);
            mMaxCount = 0;
            return false;
        }
        mSlots = new (pool, heap, MEM_PERM, AllocationAlignment()) tSlot[static_cast<size_t>(maxCount)];
        if (mSlots == nullptr) {
            mMaxCount = 0;
            return false;
        }
        mTotalSize = static_cast<int32_t>(maxCount * sizeof(tSlot));
        mCurrent = 0;
        mWatermark = 0;
        for (int32_t i = 0; i + 1 < maxCount; ++i) mSlots[i].mNext = &mSlots[i + 1];
        mSlots[maxCount - 1].mNext = nullptr;
        mToAllocate = &mSlots[0];
        mLastSlot = &mSlots[maxCount - 1];
        cFactoryRegistry::Register(this);
        return true;
    }

    // A default-constructed object, or null (after the factory report) when every slot is handed out.
    T* Allocate() {
        cMutexLock lock(mMutex);
        if (mToAllocate == nullptr) {
            cFactoryRegistry::Print();
            dbAssert(mToAllocate && "No more slot to allocate! Increase the max count!");
            return nullptr;
        }
        tSlot* slot = mToAllocate;
        mToAllocate = slot->mNext;
        slot->mNext = slot;
        ++mCurrent;
        if (mCurrent > mWatermark) mWatermark = mCurrent;
        return new (slot->mStorage) T();
    }

    // Destroys the object, returns its slot (reused first) and clears the caller's pointer. An object
    // from elsewhere, or one already returned, asserts and changes nothing: a second push would put the
    // slot on the free list twice and hand it to two owners.
    void Free(T*& object) {
        if (object == nullptr) return;
        cMutexLock lock(mMutex);
        if (!Contains(object)) {
            dbAssert(0 && "cFactory::Free of an object that is not from this pool");
            return;
        }
        tSlot* slot = reinterpret_cast<tSlot*>(object);
        if (slot->mNext != slot) {
            dbAssert(0 && "cFactory::Free of an object that is already free");
            return;
        }
        object->~T();
        slot->mNext = mToAllocate;
        mToAllocate = slot;
        --mCurrent;
        object = nullptr;
    }

    // Whether an address is one of this pool's objects, for owners that also hold heap-made objects.
    bool Contains(const void* object) const {
        const unsigned char* address = static_cast<const unsigned char*>(object);
        return InBlock(object) && (address - mSlots[0].mStorage) % sizeof(tSlot) == 0;
    }
    // Whether an address lies between the first and the last object of the block, whatever it points at.
    bool InBlock(const void* object) const {
        const unsigned char* address = static_cast<const unsigned char*>(object);
        return mSlots != nullptr && address >= mSlots[0].mStorage && address <= mLastSlot->mStorage;
    }
    const T* GetFirstObject() const { return mSlots ? reinterpret_cast<const T*>(mSlots[0].mStorage) : nullptr; }
    const T* GetLastObject() const { return mLastSlot ? reinterpret_cast<const T*>(mLastSlot->mStorage) : nullptr; }

    void Shutdown() {
        if (mMaxCount <= 0) return;
        cMutexLock lock(mMutex);
        cFactoryRegistry::Unregister(this);
        delete[] mSlots;
        mSlots = nullptr;
        mToAllocate = nullptr;
        mLastSlot = nullptr;
        mWatermark = 0;
        mCurrent = 0;
        mMaxCount = 0;
    }

private:
    // The object followed by the free-list link. A handed-out slot links to itself, which no free slot
    // does (the free list ends in null and never loops), so a second release is recognised.
    struct tSlot {
        alignas(T) unsigned char mStorage[sizeof(T)];
        tSlot* mNext;
    };
    static constexpr uint32_t AllocationAlignment() { return alignof(tSlot) > 16 ? alignof(tSlot) : 16u; }

    tSlot* mSlots = nullptr;
    tSlot* mToAllocate = nullptr;
    tSlot* mLastSlot = nullptr;
};
