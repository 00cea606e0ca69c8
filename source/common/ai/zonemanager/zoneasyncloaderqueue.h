// The locked ring of pending load requests that the zone loader keeps once per priority, re-examined
// about thirty times a second to drop requests no longer wanted and move others to their new priority.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

class cZoneLoadRequest;

// The answer of a request's validity check.
enum : int32_t { VALIDITY_KEEP = 0, VALIDITY_REMOVE = 1, VALIDITY_MOVE = 2 };

struct tLoadRequestValidity {
    int32_t mAnswer = VALIDITY_KEEP;
    int32_t mPriority = 0;  // the wanted priority of a move
};

// What the validity check and the loader ask of the streaming world, and what a queue's update hands
// back to the loader. The defaults keep everything and find nothing resident.
class cLoadRequestOwner {
public:
    virtual ~cLoadRequestOwner() = default;
    // The object id of an object-creator row (for an id of the asynchronous-object type).
    virtual uint32_t ResolveAsyncObjectId(uint32_t id) { return id; }
    // The type of an object-creator row (3 and 4 are ordering sensitive), -1 unknown.
    virtual int32_t GetAsyncObjectRowType(uint32_t id) {
        (void)id;
        return -1;
    }
    // The streaming priority that the object's zone computed for it.
    virtual int32_t GetObjectPriority(uint32_t id) {
        (void)id;
        return 0;
    }
    virtual int32_t GetUnloadThreshold() { return 0; }
    // Whether a zone instance has a detail partner, which keeps it queued below the threshold.
    virtual bool HasDetailPartner(uint32_t id) {
        (void)id;
        return false;
    }
    // The streamed world texture manager's answer for a type-8 request.
    virtual tLoadRequestValidity CheckStreamedTexture(const cZoneLoadRequest& request) {
        (void)request;
        return {};
    }
    // The streaming system's current priority of an asset: -1 released.
    virtual int32_t GetStreamingAssetPriority(uint32_t index) {
        (void)index;
        return 0;
    }
    virtual bool IsPrioritySwitchOn() { return true; }
    // Whether every asset of an asynchronous-object request is loaded already; with registerAssets the
    // row is given the loaded assets' handles.
    virtual bool IsResident(const cZoneLoadRequest& request, bool registerAssets) {
        (void)request, (void)registerAssets;
        return false;
    }
    // A resident request's row waits for one more piece, so it cannot complete before the main thread
    // finishes the request (nothing when the row was given up).
    virtual void AddPendingPiece(const cZoneLoadRequest& request) { (void)request; }
    virtual bool IsMinigameArenaActive() { return false; }
    virtual bool IsViewportSuspended() { return false; }
    virtual int32_t GetFreeSlots(int32_t priority) {
        (void)priority;
        return 0;
    }
    virtual void CancelLoadRequest(int32_t priority, cZoneLoadRequest* request) { (void)priority, (void)request; }
    virtual bool MoveLoadRequest(int32_t priority, cZoneLoadRequest* request) {
        (void)priority, (void)request;
        return false;
    }
};

class cZoneAsyncLoaderQueue {
public:
    static constexpr int32_t UPDATE_BATCH = 8;
    static constexpr float UPDATE_INTERVAL = 0.03f;
    static constexpr float FULL_SCAN_INTERVAL = 1.0f;
    // A queue counts as full for new entries when this many slots or fewer are free.
    static constexpr int32_t QUEUE_RESERVE = 8;

    using tClock = tTicks (*)();

    // The slots come from the caller's storage (capacity entries); the clock is injectable.
    cZoneAsyncLoaderQueue(int32_t priority, cZoneLoadRequest** slots, int32_t capacity, tClock clock = ReadTimer);
    cZoneAsyncLoaderQueue(const cZoneAsyncLoaderQueue&) = delete;
    cZoneAsyncLoaderQueue& operator=(const cZoneAsyncLoaderQueue&) = delete;

    // False, changing nothing, when the queue is really full (capacity - 1 entries).
    bool Enqueue(cZoneLoadRequest* request);
    // Null when empty.
    cZoneLoadRequest* Dequeue();
    // Keeps the order of the later entries; call with the lock held.
    void RemoveAt(int32_t index);
    int32_t GetCount() const;
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetFreeSlots() const { return mCapacity - GetCount(); }
    bool IsFull(bool exact) const;
    int32_t GetPriority() const { return mPriority; }
    int32_t GetReadIndex() const { return mRead; }
    // The entry at the n-th place from the head, null past the end.
    cZoneLoadRequest* Peek(int32_t n) const;

    void Update(cLoadRequestOwner& owner);
    static tLoadRequestValidity CheckValidity(const cZoneLoadRequest& request, int32_t queuePriority,
                                              cLoadRequestOwner& owner);
    void Dump(cLoadRequestOwner& owner, const char* reporter, const cZoneLoadRequest* highlighted);

    cMutex& GetMutex() { return mMutex; }
    void SetDebugPrint(bool on) { mDebugPrint = on; }

private:
    void DumpLine(cLoadRequestOwner& owner, const cZoneLoadRequest& request, const char* prefix, int32_t index);

    int32_t mPriority;
    // Changed under the lock, but counted from the update thread without it.
    std::atomic<int32_t> mWrite{0};
    std::atomic<int32_t> mRead{0};
    int32_t mCapacity;
    cMutex mMutex{"cZoneAsyncLoaderQueue mutex"};
    cZoneLoadRequest** mSlots;
    tClock mClock;
    tTicks mLastUpdateTime;
    tTicks mLastFullScanTime;
    bool mDebugPrint = false;
};
