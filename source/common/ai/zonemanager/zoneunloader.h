// The zone unloader and memory monitor: the list of resident static props and streamed props with
// their priorities, the texture heap's memory state, and the unload threshold below which nothing is
// loaded and everything is unloaded. The threshold climbs one prop at a time while memory is short
// and sinks back by 10 a frame while it is fine.
#pragma once

#include <cstdint>

struct tStreamingWorld;

class cZoneUnloader {
public:
    static constexpr int32_t MAX_ENTRIES = 8192;
    static constexpr int32_t MAX_THRESHOLD = 5000;
    static constexpr int32_t MAX_UNLOADS_PER_FRAME = 8;
    static constexpr int32_t RAISE_COOLDOWN_FRAMES = 5;
    static constexpr uint32_t FINE_LARGEST_BLOCK = 4194304;
    static constexpr uint32_t CRITICAL_LARGEST_BLOCK = 3145728;
    static constexpr uint32_t RAISE_TOTAL_FREE = 10485760;
    static constexpr double NEW_ENTRY_SECONDS = 1.0;
    static constexpr double DEFRAGMENT_SECONDS = 0.5;
    using tClock = double (*)();

    struct tEntry {
        int32_t mZoneId = -1;
        int32_t mObjectId = -1;
        int32_t mPriority = 0;
        int32_t mWords[2] = {};
        double mAddedAt = 0.0;
    };

    cZoneUnloader();
    ~cZoneUnloader();
    cZoneUnloader(const cZoneUnloader&) = delete;
    cZoneUnloader& operator=(const cZoneUnloader&) = delete;

    void SetWorld(tStreamingWorld* world) { mWorld = world; }
    // The seconds clock the entry ages and the defragmenting window are measured with (tests).
    void SetClock(tClock clock);

    // False (logged once) when the list is full; nothing while everything is loaded at once.
    bool Push(int32_t zone, int32_t object, int32_t priority);
    bool Remove(int32_t zone, int32_t object);
    bool SetPriority(int32_t zone, int32_t object, int32_t value);
    void RemoveZone(int32_t zone);
    void RefreshPriorities();
    void Reset();
    void CheckHeapSpace();
    void Update();
    void UnloadBelow(int32_t margin);
    void RefreshAndUnload();
    void UnloadOne();
    bool IsLazy() const;
    bool IsDefragmenting() const;

    int32_t GetThreshold() const { return mThreshold; }
    void SetThreshold(int32_t threshold) { mThreshold = threshold; }
    int32_t GetMemoryState() const { return mOutOfMemoryLevel; }
    int32_t GetOutOfMemoryLevel() const { return mOutOfMemoryLevel; }
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    uint32_t GetTotalFree() const { return mTotalFree; }
    uint32_t GetLargestFree() const { return mLargestFree; }
    int32_t GetUsedKilobytes() const { return mUsedKilobytes; }
    int32_t GetAvailableKilobytes() const { return mAvailableKilobytes; }
    bool CheckIfPrioritiesAreUpToDate() const {
        return mPrioritiesUpToDate && mCooldowns[0] == 0 && mCooldowns[1] == 0;
    }
    bool IsIdle() const { return mPending == 0 && IsLazy(); }

    // The memory state: 0 threshold forced to 0, 1 fine, 2 short, 3 critical.
    int32_t mOutOfMemoryLevel = 1;
    int32_t mUsedKilobytes = 0;
    int32_t mAvailableKilobytes = 0;
    // Work a test scripts on top of the list, and its stale-priorities switch.
    int32_t mPending = 0;
    bool mPrioritiesUpToDate = true;
    int32_t mUpdates = 0;
    int32_t mResets = 0;

private:
    int32_t CurrentPriority(const tEntry& entry) const;
    void Sort();
    void RaiseThreshold();
    int32_t Find(int32_t zone, int32_t object) const;
    double Now() const;

    tStreamingWorld* mWorld = nullptr;
    tEntry* mEntries = nullptr;
    int32_t mCount = 0;
    bool mUnsorted = false;
    bool mFullLogged = false;
    int32_t mThreshold = 0;
    uint32_t mTotalFree = 0;
    uint32_t mLargestFree = 0;
    int32_t mSurplus = 0;
    int32_t mCooldowns[2] = {};
    double mCreatedAt = 0.0;
    tClock mClock = nullptr;
    int32_t mUnloads = 0;
};
