// The game object factory: the one memory source of the game's small, long-lived objects. It reserves
// one block at start-up and cuts it into size classes of fixed slots, so that definition objects and
// game objects never come from the general heap and never fragment it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/templates/factory.h"

class cGameObjectFactory {
public:
    static constexpr int32_t NUM_POOLS = 11;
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
    // free object; while handed out, the slot's own object.
    struct tFactoryData {
        int32_t mSize = 0;
        uint8_t* mNext = nullptr;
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
    // A default-constructed object of the class in a slot, or null (nothing constructed).
    template <typename T>
    T* Create() {
        void* slot = Allocate(static_cast<int32_t>(sizeof(T)));
        if (slot == nullptr) return nullptr;
        T* object = new (slot) T();
        NoteAllocatedSize(slot, static_cast<int32_t>(sizeof(T)));
        return object;
    }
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
    int32_t GetTotalMemory() const { return mTotalMemory; }
    int32_t GetNumPools() const { return mNumPools; }
    int32_t GetLargestObjectSize() const;
    const tFactoryPool& GetPool(int32_t index) const { return mFactoryPools[index]; }
    void PrintPoolStats() const;

    // An empty name from the pool of names the definitions keep, or null when all are in use.
    cStringName* AllocateStringName();
    // Gives the name back and clears the caller's pointer; a null pointer does nothing.
    void ReleaseStringName(cStringName** name);
    const cFactory<cStringName>& GetStringNamePool() const { return mStringNamePool; }

private:
    static tFactoryData* GetFactoryData(const void* object);
    void NoteAllocatedSize(void* object, int32_t size);

    tFactoryPool mFactoryPools[NUM_POOLS];
    uint8_t* mRawData = nullptr;
    int32_t mTotalMemory = 0;
    int32_t mTotalNumUsed = 0;
    int32_t mHighWaterMark = 0;
    int32_t mNumPools = NUM_POOLS;
    int32_t mWastedMemory = 0;
    cFactory<cStringName> mStringNamePool;

    static cGameObjectFactory* mInstance;
};
