// The fixed pools of the sound effects, their tracks and their volume envelopes: raw slots from the
// audio heap taken next-fit from a rotating cursor. The pooled classes take their storage through their
// own operator new and give it back through operator delete, so an object refused by the text reader is
// deleted like any other and its slot comes back. The pools belong to the audio thread and take no lock.
#pragma once

#include <cstddef>
#include <cstdint>

class cSfxSlotPool {
public:
    explicit cSfxSlotPool(const char* name) : mName(name) {}
    ~cSfxSlotPool() { Destroy(); }
    cSfxSlotPool(const cSfxSlotPool&) = delete;
    cSfxSlotPool& operator=(const cSfxSlotPool&) = delete;

    // A count of 0 or less makes no pool. Slots are 16-byte aligned.
    bool Create(int32_t count, size_t slotSize, int32_t heap);
    void Destroy();
    // A free slot marked in use, or none (also for a request larger than a slot).
    void* Take(size_t size);
    // A slot already free, or an address that is not a slot of this pool, changes nothing.
    bool Give(void* slot);

    const char* GetName() const { return mName; }
    int32_t GetCount() const { return mCount; }
    int32_t GetLiveCount() const { return mLive; }
    int32_t GetHighWaterMark() const { return mHighWaterMark; }
    bool Exists() const { return mStorage != nullptr; }

private:
    int32_t IndexOf(const void* slot) const;

    const char* mName;
    uint8_t* mStorage = nullptr;
    uint8_t* mInUse = nullptr;
    size_t mSlotSize = 0;
    int32_t mCount = 0;
    int32_t mCursor = 0;
    int32_t mLive = 0;
    int32_t mHighWaterMark = 0;
};
