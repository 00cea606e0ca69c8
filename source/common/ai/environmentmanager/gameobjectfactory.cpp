// The game object factory's size classes. The slot counts are the game's; the object areas are twice
// the game's 32-bit sizes, since objects here hold 8-byte pointers.
#include "source/common/ai/environmentmanager/gameobjectfactory.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

cGameObjectFactory* cGameObjectFactory::mInstance = nullptr;

namespace {

struct tPoolSize {
    int32_t mLargestObject32;  // the size class as the 32-bit layout states it
    int32_t mSlots;
};

constexpr tPoolSize POOL_SIZES[cGameObjectFactory::NUM_POOLS] = {
    {68, 800},   {132, 6710}, {196, 7110}, {260, 2510}, {308, 1000}, {516, 1300},
    {1028, 700}, {1108, 25},  {1540, 50},  {2052, 572}, {3380, 4},
};

// A slot: the object area (16-aligned), its record, then the next object's back pointer.
constexpr int32_t SLOT_OVERHEAD = 32;
constexpr int32_t FIRST_OBJECT_OFFSET = 16;
constexpr int32_t BACK_POINTER_SIZE = static_cast<int32_t>(sizeof(void*));

constexpr int32_t ObjectArea(int32_t largest32) { return (largest32 * 2 + 15) & ~15; }

static_assert(sizeof(cGameObjectFactory::tFactoryData) + BACK_POINTER_SIZE <= SLOT_OVERHEAD);

}  // namespace

cGameObjectFactory* cGameObjectFactory::CreateInstance() {
    dbAssert(mInstance == nullptr && "The game object factory already exists");
    if (mInstance == nullptr) mInstance = new (MAP_AI, 0, MEM_PERM) cGameObjectFactory();
    return mInstance;
}

void cGameObjectFactory::DestroyInstance() {
    delete mInstance;
    mInstance = nullptr;
}

cGameObjectFactory::cGameObjectFactory() : mStringNamePool("cStringName") {
    int64_t total = FIRST_OBJECT_OFFSET;
    for (int32_t i = 0; i < NUM_POOLS; ++i) {
        mFactoryPools[i].mStride = ObjectArea(POOL_SIZES[i].mLargestObject32) + SLOT_OVERHEAD;
        mFactoryPools[i].mMaxObjects = POOL_SIZES[i].mSlots;
        total += static_cast<int64_t>(mFactoryPools[i].mStride) * POOL_SIZES[i].mSlots;
    }
    mTotalMemory = static_cast<int32_t>(total);
    mRawData = new (MAP_AI, 0, MEM_PERM, 16) uint8_t[static_cast<size_t>(mTotalMemory)];
    if (mRawData == nullptr) {
        dbAssert(mRawData && "The game object factory could not reserve its block");
        mTotalMemory = 0;
        for (tFactoryPool& pool : mFactoryPools) pool.mMaxObjects = 0;
    } else {
        uint8_t* position = mRawData + FIRST_OBJECT_OFFSET;
        for (tFactoryPool& pool : mFactoryPools) {
            pool.mFirstObject = position;
            pool.mFreeList = pool.mMaxObjects > 0 ? position : nullptr;
            const int32_t area = pool.mStride - SLOT_OVERHEAD;
            for (int32_t k = 0; k < pool.mMaxObjects; ++k) {
                uint8_t* object = position + static_cast<size_t>(k) * pool.mStride;
                tFactoryData* data = reinterpret_cast<tFactoryData*>(object + area);
                std::memcpy(object - BACK_POINTER_SIZE, &data, sizeof(data));
                data->mSize = 0;
                data->mNext = (k + 1 < pool.mMaxObjects) ? object + pool.mStride : nullptr;
            }
            position += static_cast<size_t>(pool.mStride) * pool.mMaxObjects;
        }
    }
    dbLog("Maximum game object size is %d bytes.\n", GetLargestObjectSize());
    dbLog("Total memory used by game object factory is %d bytes.\n", mTotalMemory);
    mStringNamePool.Init(STRING_NAME_POOL_SIZE, MAP_AI, 0);
}

cGameObjectFactory::~cGameObjectFactory() {
    mStringNamePool.Shutdown();
    delete[] mRawData;
    mRawData = nullptr;
}

int32_t cGameObjectFactory::GetLargestObjectSize() const {
    return mFactoryPools[NUM_POOLS - 1].mStride - SLOT_OVERHEAD;
}

cGameObjectFactory::tFactoryData* cGameObjectFactory::GetFactoryData(const void* object) {
    tFactoryData* data;
    std::memcpy(&data, static_cast<const uint8_t*>(object) - BACK_POINTER_SIZE, sizeof(data));
    return data;
}

bool cGameObjectFactory::Owns(const void* object) const {
    const uint8_t* address = static_cast<const uint8_t*>(object);
    return mRawData != nullptr && address >= mRawData && address < mRawData + mTotalMemory;
}

void* cGameObjectFactory::Allocate(int32_t size) {
    for (tFactoryPool& pool : mFactoryPools) {
        if (pool.mStride - SLOT_OVERHEAD < size) continue;
        if (pool.mFreeList != nullptr) {
            uint8_t* object = pool.mFreeList;
            tFactoryData* data = GetFactoryData(object);
            pool.mFreeList = data->mNext;
            // A handed-out slot links to its own object, which no free slot does (the last free one
            // links to null), so every second release is recognised.
            data->mNext = object;
            if (++pool.mNumUsed > pool.mHighWaterMark) pool.mHighWaterMark = pool.mNumUsed;
            if (++mTotalNumUsed > mHighWaterMark) mHighWaterMark = mTotalNumUsed;
            return object;
        }
        // A full size class spills into the next larger one.
        if (pool.mNumUsed != pool.mMaxObjects) dbAssert(pool.mNumUsed == pool.mMaxObjects && "Logic error");
    }
    PrintPoolStats();
    dbLog("Requested size was %d\n", size);
    dbAssert(false && "Game object factory is out of free objects.");
    return nullptr;
}

void cGameObjectFactory::NoteAllocatedSize(void* object, int32_t size) {
    tFactoryData* data = GetFactoryData(object);
    data->mSize = size;
    const int32_t area = static_cast<int32_t>(reinterpret_cast<uint8_t*>(data) - static_cast<uint8_t*>(object));
    mWastedMemory += area - size;
}

void cGameObjectFactory::ReleaseMemory(void* object) {
    uint8_t* address = static_cast<uint8_t*>(object);
    if (!Owns(address)) {
        dbAssert(object >= mRawData && object < (mRawData + mTotalMemory) &&
                 "This object was not allocated by this factory.");
        return;
    }
    // The slot's record is found through the back pointer in front of the object, so only the start
    // of an object area may be read as one: any other address in the block would be followed into
    // whatever bytes lie there.
    tFactoryPool* pool = nullptr;
    for (int32_t i = NUM_POOLS - 1; i >= 0; --i) {
        if (mFactoryPools[i].mFirstObject <= address) {
            pool = &mFactoryPools[i];
            break;
        }
    }
    const bool atObject = pool != nullptr && (address - pool->mFirstObject) % pool->mStride == 0;
    if (!atObject) {
        dbAssert(atObject && "This address is not the start of an object of this factory.");
        return;
    }
    tFactoryData* data = GetFactoryData(address);
    if (data->mNext != address) {
        dbAssert(GetFactoryData(object)->mNext == address &&
                 "There is a memory stomp or you are trying to release the same object more than once.");
        return;
    }
    mWastedMemory -= (pool->mStride - SLOT_OVERHEAD) - data->mSize;
    --pool->mNumUsed;
    data->mSize = 0;
    data->mNext = pool->mFreeList;
    pool->mFreeList = address;
    --mTotalNumUsed;
}

void cGameObjectFactory::PrintPoolStats() const {
    dbLog("%-6s %-8s %-8s %-8s %-8s\n", "Pool", "Stride", "Max", "Used", "Peak");
    for (int32_t i = 0; i < NUM_POOLS; ++i) {
        const tFactoryPool& pool = mFactoryPools[i];
        dbLog("%-6d %-8d %-8d %-8d %-8d\n", i, pool.mStride, pool.mMaxObjects, pool.mNumUsed, pool.mHighWaterMark);
    }
    dbLog("Objects in use %d (peak %d), wasted %d of %d bytes\n", mTotalNumUsed, mHighWaterMark, mWastedMemory,
          mTotalMemory);
}

cStringName* cGameObjectFactory::AllocateStringName() { return mStringNamePool.Allocate(); }

void cGameObjectFactory::ReleaseStringName(cStringName** name) {
    if (name == nullptr || *name == nullptr) return;
    mStringNamePool.Free(*name);
}
