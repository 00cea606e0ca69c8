// The game object factory: the one memory source of the game's small, long-lived objects. It reserves
// one block at start-up and cuts it into size classes of fixed slots, so that definition objects and
// game objects never come from the general heap and never fragment it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/templates/factory.h"

class cDynamicProp;
class cDynamicPropExtension;

class cGameObjectFactory {
public:
    static constexpr int32_t NUM_POOLS = 11;
    static constexpr int32_t TOTAL_MEMORY = 6504032;
    static constexpr int32_t LARGEST_OBJECT_SIZE = 3380;
    // Behind each object area: its record (size and free link) and the next object's back pointer.
    static constexpr int32_t SLOT_OVERHEAD = 12;
    static constexpr int32_t STRING_NAME_POOL_SIZE = 3800;

    // One size class: slots of mStride bytes, each an object area, the slot's record and the next
    // slot's back pointer.
    struct tFactoryPool {
        int32_t mStride = 0;
        int32_t mMaxObjects = 0;
        int32_t mNumUsed = 0;
        int32_t mHighWaterMark = 0;
        uint8_t* mFreeList = nullptr;
        uint8_t* mFirstObject = nullptr;
    };
    // Behind each object area: the size of the object in it (0 while free) and, while free, the next
    // free object (0: none); while handed out, the slot's own object. Both are offsets in the block.
    struct tFactoryData {
        int32_t mSize = 0;
        uint32_t mNext = 0;
    };

    // The one factory of the program; creating it twice asserts and gives the one there is.
    static cGameObjectFactory* CreateInstance();
    static cGameObjectFactory* Instance() { return mInstance; }
    static void DestroyInstance();

    cGameObjectFactory();
    virtual ~cGameObjectFactory();
    cGameObjectFactory(const cGameObjectFactory&) = delete;
    cGameObjectFactory& operator=(const cGameObjectFactory&) = delete;

    // The object area of a free slot of the first size class large enough that has one, or null after
    // the report when every class that could serve is full.
    void* Allocate(int32_t size);
    // An object of the class made with the arguments in a slot, or null (nothing constructed).
    template <typename T, typename... tArgs>
    T* Create(tArgs&&... args) {
        static_assert(sizeof(T) <= LARGEST_OBJECT_SIZE, "the class is larger than the largest size class");
        void* slot = Allocate(static_cast<int32_t>(sizeof(T)));
        if (slot == nullptr) return nullptr;
        T* object = new (slot) T(static_cast<tArgs&&>(args)...);
        NoteAllocatedSize(slot, static_cast<int32_t>(sizeof(T)));
        return object;
    }
    // The game object of a type id 0..43 for the prop, from a slot; null for any other id, for a
    // class not built yet and when no slot is free.
    cDynamicPropExtension* CreateGameObject(int32_t type, cDynamicProp* owner);
    // Whether the class of a type id is built, so that its props get a game object.
    static bool HasGameObjectClass(int32_t type);

    // Runs the object's destructor without freeing it and gives its slot back.
    template <typename T>
    void Free(T* object) {
        object->~T();
        ReleaseMemory(object);
    }
    template <typename T>
    void FreeIfNotNull(T* object) {
        if (object != nullptr) Free(object);
    }
    // Gives back the slot of an object whose destructor has already run.
    void ReleaseMemory(void* object);

    bool IsEmpty() const { return mTotalNumUsed == 0; }
    bool Owns(const void* object) const;
    int32_t GetTotalNumUsed() const { return mTotalNumUsed; }
    int32_t GetHighWaterMark() const { return mHighWaterMark; }
    int32_t GetWastedMemory() const { return mWastedMemory; }
    // Bytes handed out since start-up, with the bookkeeping overheads callers count in.
    int64_t GetRunningTotal() const { return mRunningTotal; }
    void AddToRunningTotal(int32_t bytes) { mRunningTotal += bytes; }
    int32_t GetTotalMemory() const { return mTotalMemory; }
    int32_t GetNumPools() const { return mNumPools; }
    int32_t GetLargestObjectSize() const;
    const tFactoryPool& GetPool(int32_t index) const { return mFactoryPools[index]; }
    // The per-pool table and the totals.
    void PrintPoolStats() const;
    // The size of every class the factory serves, then the pool table.
    void PrintClassSizes() const;
    // The classes of the size report, in its order.
    static constexpr int32_t NUM_REPORTED_CLASSES = 332;
    static const char* GetReportedClassName(int32_t index);
    static int32_t GetReportedClassSize(int32_t index);

    // An empty name from the pool of names the definitions keep, or null when all are in use.
    cStringName* AllocateStringName();
    // Gives the name back and clears the caller's pointer; a null pointer does nothing.
    void ReleaseStringName(cStringName** name);
    const cFactory<cStringName>& GetStringNamePool() const { return mStringNamePool; }

private:
    tFactoryData* GetFactoryData(const void* object) const;
    uint32_t OffsetOf(const uint8_t* address) const;
    uint8_t* AddressOf(uint32_t offset) const;
    void NoteAllocatedSize(void* object, int32_t size);

    tFactoryPool mFactoryPools[NUM_POOLS];
    uint8_t* mRawData = nullptr;
    int32_t mTotalMemory = 0;
    int32_t mTotalNumUsed = 0;
    int32_t mHighWaterMark = 0;
    int32_t mNumPools = NUM_POOLS;
    int32_t mWastedMemory = 0;
    int64_t mRunningTotal = 0;
    cFactory<cStringName> mStringNamePool;

    static cGameObjectFactory* mInstance;
};
