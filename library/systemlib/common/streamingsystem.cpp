// The streaming system's asset queue. The entries and the next free index are guarded by one mutex;
// StartAsset runs outside it, the callbacks of CancelAll, OnAssetLoaded and DeliverFinished inside it
// (so a callback must not call back into the same streaming system).
#include "library/systemlib/common/streamingsystem.h"

#include "library/systemlib/common/debug.h"

namespace {

// Its buffer is null, so a callback that receives this record has nothing to free, and FreeBuffer
// does nothing with it.
const tAsyncFileOperation CANCELLED_RECORD = {-1, ASYNCFILESTATUS_CANCELLED, 0, nullptr, 0, 0, -1};

void FreeBuffer(const tAsyncFileOperation& operation) {
    if (operation.mBuffer) ::operator delete[](operation.mBuffer);
}

}  // namespace

cStreamingSystem::cStreamingSystem() = default;

// Callbacks of pending assets run from here, so the callback objects must outlive the streaming
// system.
cStreamingSystem::~cStreamingSystem() { CancelAll(); }

bool cStreamingSystem::IsValidHandle(int32_t handle) const {
    if (handle >= 0 && handle < MAX_STREAMING_ASSETS) return true;
    dbAssert(0 && "invalid asset handle");
    return false;
}

// The caller holds the mutex and has checked that the callback is not null. From here on the queue
// no longer frees the buffer, so it is the callback's concern. The entry stays occupied until
// ReleaseAsset.
void cStreamingSystem::Deliver(int32_t index) {
    tAssetEntry& entry = mAssetQueue[index];
    entry.mStatus = ASSET_DELIVERED;
    tStreamingAssetRecord record = {index, entry.mOperation};
    entry.mCallback->OnFinished(record);
}

int32_t cStreamingSystem::AddAsset(void* data, int32_t priority, cStreamingAssetCallback* callback, uint32_t userWord) {
    int32_t index;
    {
        cMutexLock lock(mMutex);
        const int32_t start_index = mNextFreeAsset;
        while (mAssetQueue[mNextFreeAsset].mStatus != ASSET_EMPTY) {
            // The search goes round the ring: starting at 30 it tries 31, 0, 1 and so on, and
            // gives up on reaching 30 again.
            mNextFreeAsset = (mNextFreeAsset + 1) % MAX_STREAMING_ASSETS;
            // Only a release on another thread could free an entry, and it needs this mutex: give up.
            if (mNextFreeAsset == start_index) {
                dbAssert(start_index != mNextFreeAsset && "wrap-around? increase MAX_STREAMING_ASSETS!");
                return -1;
            }
        }
        index = mNextFreeAsset;
        tAssetEntry& entry = mAssetQueue[index];
        // Marked as loading before the mutex is let go, so that another AddAsset cannot take the
        // entry while StartAsset runs, and a completion that arrives before StartAsset returns is
        // accepted.
        entry.mStatus = ASSET_LOADING;
        entry.mPriority = priority;
        entry.mCallback = callback;
        entry.mOperation = {-1, ASYNCFILESTATUS_FREE, 0, nullptr, 0, 0, -1};
        // Tells this use of the entry from earlier ones. ReleaseAsset leaves the number alone, so
        // a late read from the previous use still carries an older one.
        ++entry.mGeneration;
        mNextFreeAsset = (mNextFreeAsset + 1) % MAX_STREAMING_ASSETS;
    }
    // Called without the mutex because StartAsset may ask for the generation, and
    // GetAssetGeneration takes the mutex itself.
    if (!StartAsset(index, priority, data, userWord)) {
        cMutexLock lock(mMutex);
        tAssetEntry& entry = mAssetQueue[index];
        // The entry is not given back: the search above takes only ASSET_EMPTY, so it stays
        // occupied until the caller releases it. With the callback cleared, nothing is delivered
        // for it.
        entry.mStatus = ASSET_INVALID;
        entry.mPriority = 0;
        entry.mCallback = nullptr;
    }
    return index;
}

void cStreamingSystem::SetPriority(int32_t handle, int32_t priority) {
    if (!IsValidHandle(handle)) return;
    cMutexLock lock(mMutex);
    tAssetEntry& entry = mAssetQueue[handle];
    if (entry.mStatus == ASSET_EMPTY || entry.mStatus == ASSET_INVALID) {
        dbLog("Warning: Called cStreamingSystem::SetPriority on invalid asset handle (%d)\n", handle);
        return;
    }
    // Once the read has finished, the call is silently ignored. While it is loading, only the
    // stored number changes; StartAsset was given its priority earlier.
    if (entry.mStatus == ASSET_LOADING) entry.mPriority = priority;
}

int32_t cStreamingSystem::GetPriority(int32_t handle) {
    if (!IsValidHandle(handle)) return -1;
    cMutexLock lock(mMutex);
    const tAssetEntry& entry = mAssetQueue[handle];
    return (entry.mStatus != ASSET_EMPTY && entry.mStatus != ASSET_INVALID) ? entry.mPriority : -1;
}

bool cStreamingSystem::IsAssetInUse(int32_t handle) {
    if (!IsValidHandle(handle)) return false;
    cMutexLock lock(mMutex);
    // Relies on the order of the status values: ASSET_INVALID is -1, so an asset that failed to
    // start counts as not in use although its entry is still taken.
    return mAssetQueue[handle].mStatus > ASSET_EMPTY;
}

bool cStreamingSystem::IsAssetFinished(int32_t handle) {
    if (!IsValidHandle(handle)) return false;
    cMutexLock lock(mMutex);
    // True for cancelled assets as well, but never for ASSET_INVALID. A loop waiting for this must
    // also check GetAssetStatus, or it would wait forever on an asset that did not start.
    return mAssetQueue[handle].mStatus > ASSET_LOADING;
}

int32_t cStreamingSystem::GetAssetStatus(int32_t handle) {
    if (!IsValidHandle(handle)) return ASSET_INVALID;
    cMutexLock lock(mMutex);
    return mAssetQueue[handle].mStatus;
}

uint32_t cStreamingSystem::GetAssetGeneration(int32_t handle) {
    if (!IsValidHandle(handle)) return 0;
    cMutexLock lock(mMutex);
    return mAssetQueue[handle].mGeneration;
}

// The assertion keeps the program's own text, whose && binds tighter than its ||.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
void cStreamingSystem::ReleaseAsset(int32_t asset_index) {
    if (!IsValidHandle(asset_index)) return;
    cMutexLock lock(mMutex);
    dbAssert(mAssetQueue[asset_index].mStatus == ASSET_INVALID ||
             mAssetQueue[asset_index].mStatus >= ASSET_DONE && "releasing an asset that is not ready");
    tAssetEntry& entry = mAssetQueue[asset_index];
    entry.mStatus = ASSET_EMPTY;
    entry.mPriority = 0;
    entry.mCallback = nullptr;
}
#pragma GCC diagnostic pop

// Does not stop the read itself; its completion is dropped later because the status is no longer
// ASSET_LOADING. The callback is not told here but by a later DeliverFinished. An asset already
// read keeps its real result.
void cStreamingSystem::CancelAsset(int32_t asset_index) {
    if (!IsValidHandle(asset_index)) return;
    cMutexLock lock(mMutex);
    dbAssert(mAssetQueue[asset_index].mStatus != ASSET_EMPTY && "invalid asset handle");
    dbAssert(mAssetQueue[asset_index].mStatus != ASSET_INVALID && "invalid asset handle");
    tAssetEntry& entry = mAssetQueue[asset_index];
    if (entry.mStatus != ASSET_LOADING) return;
    entry.mOperation = CANCELLED_RECORD;
    entry.mStatus = ASSET_DONE;
}

void cStreamingSystem::CancelAll() {
    cMutexLock lock(mMutex);
    for (int32_t index = 0; index < MAX_STREAMING_ASSETS; ++index) {
        tAssetEntry& entry = mAssetQueue[index];
        if (entry.mStatus != ASSET_LOADING && entry.mStatus != ASSET_DONE) continue;
        // A finished read's buffer would be lost under the cancelled record: nobody else will free it.
        if (entry.mStatus == ASSET_DONE) FreeBuffer(entry.mOperation);
        entry.mOperation = CANCELLED_RECORD;
        entry.mStatus = ASSET_DONE;
        // An asset without a callback stays in ASSET_DONE until it is released. Cancelling it
        // again does no harm, since its record now has no buffer.
        if (entry.mCallback) Deliver(index);
    }
}

void cStreamingSystem::OnAssetLoaded(int32_t asset_index, const tAsyncFileOperation& operation) {
    if (!IsValidHandle(asset_index)) {
        // The buffer is taken over even when the handle is bad, so the caller must not free it
        // after this call.
        FreeBuffer(operation);
        return;
    }
    uint32_t generation;
    {
        cMutexLock lock(mMutex);
        // Uses the entry's present generation, so it cannot tell a late read from the current one.
        // A reader whose reads may outlast their asset should pass the generation it noted at the
        // start.
        generation = mAssetQueue[asset_index].mGeneration;
    }
    OnAssetLoaded(asset_index, generation, operation);
}

void cStreamingSystem::OnAssetLoaded(int32_t asset_index, uint32_t generation, const tAsyncFileOperation& operation) {
    if (!IsValidHandle(asset_index)) {
        FreeBuffer(operation);
        return;
    }
    cMutexLock lock(mMutex);
    dbAssert(mAssetQueue[asset_index].mStatus != ASSET_INVALID && "invalid asset handle");
    tAssetEntry& entry = mAssetQueue[asset_index];
    // For example, entry 5 is cancelled in generation 7, released and taken again as generation 8.
    // The old read then finds ASSET_LOADING, and only the comparison of 7 with 8 keeps its data
    // from the new asset.
    if (entry.mStatus != ASSET_LOADING || entry.mGeneration != generation) {
        FreeBuffer(operation);
        return;
    }
    entry.mOperation = operation;
    entry.mStatus = ASSET_DONE;
    // This delivery runs on the reporting thread without looking at GetThreadList. If IsReady says
    // no, the asset waits in ASSET_DONE for DeliverFinished.
    if (entry.mCallback && entry.mCallback->IsReady()) Deliver(asset_index);
}

// Delivers in index order, not by priority or time of completion. Without checkReady, callbacks
// that are not ready are served too.
void cStreamingSystem::DeliverFinished(int32_t threadList, bool checkReady) {
    cMutexLock lock(mMutex);
    for (int32_t index = 0; index < MAX_STREAMING_ASSETS; ++index) {
        tAssetEntry& entry = mAssetQueue[index];
        if (entry.mStatus != ASSET_DONE || !entry.mCallback) continue;
        if (entry.mCallback->GetThreadList() != threadList) continue;
        if (checkReady && !entry.mCallback->IsReady()) continue;
        Deliver(index);
    }
}
