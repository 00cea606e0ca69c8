// cAudioPool: the audio library's one fixed pool. Records live in one array, each followed by an in-use
// byte; allocation searches next-fit from a rotating cursor, so the records taken last are found free
// last. Pools shared between threads take their own lock; pools of one thread only do without.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

template <typename T, bool LOCKED = true>
class cAudioPool {
public:
    cAudioPool() = default;
    virtual ~cAudioPool() { Destroy(); }
    cAudioPool(const cAudioPool&) = delete;
    cAudioPool& operator=(const cAudioPool&) = delete;

    // Makes the storage with every record constructed free; false (and no storage) when it cannot be had.
    bool Create(int32_t count, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
        Destroy();
        if (count <= 0) return false;
        mSlots = new (pool, heap, mode) tSlot[static_cast<size_t>(count)];
        if (mSlots == nullptr) return false;
        mCount = count;
        mCursor = mLive = mHighWaterMark = 0;
        return true;
    }

    void Destroy() {
        delete[] mSlots;
        mSlots = nullptr;
        mCount = mCursor = mLive = mHighWaterMark = 0;
    }

    // A free record marked in use, or none when every record is.
    virtual T* Allocate() {
        tHold hold(*this);
        for (int32_t step = 0; step < mCount; ++step) {
            const int32_t index = (mCursor + step) % mCount;
            if (mSlots[index].mInUse) continue;
            mSlots[index].mInUse = 1;
            mCursor = (index + 1) % mCount;
            if (++mLive > mHighWaterMark) mHighWaterMark = mLive;
            return &mSlots[index].mRecord;
        }
        return nullptr;
    }

    // A record already free, or one that is not of this pool, changes nothing.
    virtual void Free(T* record) {
        tHold hold(*this);
        const int32_t index = IndexOf(record);
        if (index < 0 || !mSlots[index].mInUse) return;
        mSlots[index].mInUse = 0;
        --mLive;
    }

    bool Exists() const { return mSlots != nullptr; }
    int32_t GetCount() const { return mCount; }
    int32_t GetLiveCount() const { return mLive; }
    int32_t GetHighWaterMark() const { return mHighWaterMark; }
    // The bytes of record storage, in-use bytes included.
    int64_t GetStorageSize() const { return static_cast<int64_t>(mCount) * static_cast<int64_t>(sizeof(tSlot)); }
    // -1 for a record outside the array.
    int32_t IndexOf(const T* record) const {
        if (mSlots == nullptr || record == nullptr) return -1;
        const uint8_t* base = reinterpret_cast<const uint8_t*>(&mSlots[0].mRecord);
        const uint8_t* at = reinterpret_cast<const uint8_t*>(record);
        if (at < base) return -1;
        const size_t offset = static_cast<size_t>(at - base);
        if (offset % sizeof(tSlot) != 0 || offset / sizeof(tSlot) >= static_cast<size_t>(mCount)) return -1;
        return static_cast<int32_t>(offset / sizeof(tSlot));
    }
    bool IsInUse(int32_t index) const { return index >= 0 && index < mCount && mSlots[index].mInUse != 0; }
    T* GetRecord(int32_t index) { return index >= 0 && index < mCount ? &mSlots[index].mRecord : nullptr; }

private:
    struct tSlot {
        T mRecord{};
        uint8_t mInUse = 0;
    };
    class tHold {
    public:
        explicit tHold(cAudioPool& pool) : mPool(pool) {
            if constexpr (LOCKED) mPool.mLock.Lock();
        }
        ~tHold() {
            if constexpr (LOCKED) mPool.mLock.Unlock();
        }

    private:
        cAudioPool& mPool;
    };

    tSlot* mSlots = nullptr;
    int32_t mCount = 0;
    int32_t mCursor = 0;
    int32_t mLive = 0;
    int32_t mHighWaterMark = 0;
    cMutex mLock{""};
};
