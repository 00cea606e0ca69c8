// The level's world-streaming components beside the zone loader: the streaming loader with its two
// priority passes, the zone unloader, the main-thread object creator, the streamed texture manager,
// the volume manager, the prop instance renderer, the prop definition table and the stream rate meter.
// Until the zones stream they do no work of their own: each keeps the state the level asks about,
// which tests set to script a load, and counts the calls it is given.
#pragma once

#include <cstdint>

class cStreamingLoader {
public:
    static constexpr int32_t NUM_PASSES = 2;

    void StartPass() { ++mPassesStarted; }
    // Whether priority pass 1 or 2 still has work; each answer uses up one frame of scripted work.
    bool HasPassWork(int32_t pass, bool bigLevel);
    // Out of memory: everything still to load is dropped.
    void DropWork(bool bigLevel);
    void Update(bool bigLevel);
    void Reset();
    bool CheckIfPrioritiesAreUpToDate() const { return mPrioritiesUpToDate; }

    int32_t mPassWork[NUM_PASSES] = {};  // frames each pass still reports work
    bool mPrioritiesUpToDate = true;
    int32_t mPassesStarted = 0;
    int32_t mDrops = 0;
    int32_t mUpdates = 0;
    int32_t mResets = 0;
};

class cZoneUnloader {
public:
    void Update() { ++mUpdates; }
    // Above 1 when memory ran out.
    int32_t GetOutOfMemoryLevel() const { return mOutOfMemoryLevel; }
    int32_t GetUsedKilobytes() const { return mUsedKilobytes; }
    int32_t GetAvailableKilobytes() const { return mAvailableKilobytes; }
    bool CheckIfPrioritiesAreUpToDate() const { return mPrioritiesUpToDate; }
    bool IsIdle() const { return mPending == 0; }
    void Reset();

    int32_t mOutOfMemoryLevel = 0;
    int32_t mUsedKilobytes = 0;
    int32_t mAvailableKilobytes = 0;
    int32_t mPending = 0;
    bool mPrioritiesUpToDate = true;
    int32_t mUpdates = 0;
    int32_t mResets = 0;
};

class cAsyncObjectCreator {
public:
    void Reset() {
        mBusy = false;
        ++mResets;
    }
    bool mBusy = false;
    int32_t mResets = 0;
};

class cStreamingWorldTextureManager {
public:
    static constexpr int32_t NUM_ENTRIES = 4096;

    void Update() { ++mUpdates; }
    // No texture and no LOD work pending.
    bool IsIdle() const { return mPendingTextures == 0 && mPendingLods == 0; }
    void Reset();

    int32_t mPriorityWord = -1;
    int32_t mPendingTextures = 0;
    int32_t mPendingLods = 0;
    int32_t mUpdates = 0;
    int32_t mResets = 0;
};

class cVolumeManager {
public:
    static constexpr int32_t NUM_VOLUMES = 256;

    void Clear() { ++mClears; }
    void Init() { ++mInits; }
    void Reset() { ++mResets; }
    void Update() { ++mUpdates; }

    int32_t mClears = 0;
    int32_t mInits = 0;
    int32_t mResets = 0;
    int32_t mUpdates = 0;
};

class cPropInstanceRenderer {
public:
    void LoadBulkModels(int32_t levelId) { mLoadedLevel = levelId; }
    void ReleaseModels() { mLoadedLevel = 0; }
    int32_t mLoadedLevel = 0;
};

// The prop definitions of the streamed zones: a 40,960-byte table with a hash index of 2560 entries.
class cPropDefManager {
public:
    static constexpr uint32_t TABLE_SIZE = 40960;
    static constexpr int32_t INDEX_SIZE = 2560;
};

// The streaming rate: at most every 0.1 s the amount counted since the last sample becomes a sample
// (amount x 100 / elapsed seconds) in a ring of 10, and the average of the ring is kept.
class cStreamRateMeter {
public:
    static constexpr int32_t NUM_SAMPLES = 10;
    static constexpr double SAMPLE_SECONDS = 0.1;

    void Count(uint32_t amount) { mCounted += amount; }
    void Update(double now);
    float GetAverage() const { return mAverage; }
    int32_t GetSampleCount() const { return mSampleCount; }

private:
    float mSamples[NUM_SAMPLES] = {};
    int32_t mNext = 0;
    int32_t mSampleCount = 0;
    double mLastSampleTime = -1.0;
    uint64_t mCounted = 0;
    float mAverage = 0.0f;
};
