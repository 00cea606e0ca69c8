// The streaming system's asset queue: 32 entries handed out to the readers of large files (the zone
// loader, the audio streamer). A derived class decides how an asset is read; this keeps each asset's
// status, priority and callback object and delivers finished assets on the thread that owns their list.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"

constexpr int32_t MAX_STREAMING_ASSETS = 32;

// Where an asset's load buffer comes from: memory analysis pool, heap, allocation mode, alignment.
struct tStreamParams {
    int32_t mPool = 3;
    int32_t mHeap = 0;
    int32_t mMode = 0;
    int32_t mAlignment = 256;
};

// What a client hands AddAsset for one asset: the file (a path, or an entry's name) and where its
// buffer comes from (none: the reader's default). Read only during the call.
struct tStreamingAssetRequest {
    const char* mFileName = nullptr;
    const tStreamParams* mParams = nullptr;
};

enum : int32_t {
    ASSET_INVALID = -1,  // the derived class could not start it
    ASSET_EMPTY = 0,
    ASSET_LOADING = 1,
    ASSET_DONE = 2,  // read finished, waiting for delivery
    ASSET_DELIVERED = 3,
};

struct tStreamingAssetRecord {
    int32_t mAssetIndex;
    tAsyncFileOperation mOperation;
};

class cStreamingAssetCallback {
public:
    virtual ~cStreamingAssetCallback() = default;
    virtual void OnFinished(const tStreamingAssetRecord& record) = 0;
    virtual bool IsReady() = 0;
    virtual int32_t GetThreadList() = 0;
};

class cStreamingSystem {
public:
    cStreamingSystem();
    virtual ~cStreamingSystem();
    cStreamingSystem(const cStreamingSystem&) = delete;
    cStreamingSystem& operator=(const cStreamingSystem&) = delete;

    // The asset's handle (its index), also when StartAsset failed (the asset is then ASSET_INVALID and
    // must be released); -1 when all 32 entries are busy.
    int32_t AddAsset(void* data, int32_t priority, cStreamingAssetCallback* callback, uint32_t userWord);
    // Whether the reader behind it can take loads now.
    virtual bool IsAvailable() { return true; }
    void SetPriority(int32_t handle, int32_t priority);
    int32_t GetPriority(int32_t handle);
    bool IsAssetInUse(int32_t handle);
    bool IsAssetFinished(int32_t handle);
    void ReleaseAsset(int32_t handle);
    void CancelAsset(int32_t handle);
    // Cancels every loading or undelivered asset and tells its callback at once, inside the mutex.
    void CancelAll();

    // For the derived class when an asset's read has finished. A completion for an asset that is no
    // longer loading (released, cancelled, or taken again, which the generation tells) is dropped and
    // its buffer freed, so nothing is delivered twice or to the wrong asset.
    void OnAssetLoaded(int32_t handle, const tAsyncFileOperation& operation);
    void OnAssetLoaded(int32_t handle, uint32_t generation, const tAsyncFileOperation& operation);
    // Delivers the finished assets whose callbacks belong to this thread list.
    void DeliverFinished(int32_t threadList, bool checkReady);

    // Changes each time the entry is handed out; StartAsset reads it to tag its read.
    uint32_t GetAssetGeneration(int32_t handle);
    int32_t GetAssetStatus(int32_t handle);

protected:
    // Begins reading an asset; false when it cannot.
    virtual bool StartAsset(int32_t index, int32_t priority, void* data, uint32_t userWord) = 0;

private:
    struct tAssetEntry {
        int32_t mStatus = ASSET_EMPTY;
        int32_t mPriority = 0;
        cStreamingAssetCallback* mCallback = nullptr;
        tAsyncFileOperation mOperation = {-1, ASYNCFILESTATUS_FREE, 0, nullptr, 0, 0, -1};
        uint32_t mGeneration = 0;
    };

    bool IsValidHandle(int32_t handle) const;
    void Deliver(int32_t index);

    tAssetEntry mAssetQueue[MAX_STREAMING_ASSETS];
    int32_t mNextFreeAsset = 0;
    cMutex mMutex{nullptr};
};
