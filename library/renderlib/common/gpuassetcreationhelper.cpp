// The GPU asset creation helper: an ordered ring of callbacks and buffer frees.
#include "library/renderlib/common/gpuassetcreationhelper.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

bool cGPUAssetCreationHelper::Queue(const tEvent& event) {
    cMutexLock lock(mMutex);
    if (mCount >= MAX_EVENTS) {
        dbAssert(0 && "cGPUAssetCreationHelper queue is full!");
        return false;
    }
    mEvents[(mHead + mCount) % MAX_EVENTS] = event;
    ++mCount;
    return true;
}

bool cGPUAssetCreationHelper::QueueCallback(tCallback callback, void* argument, void* data) {
    if (callback == nullptr) return false;
    return Queue({callback, argument, data});
}

bool cGPUAssetCreationHelper::QueueFree(void* buffer) {
    if (buffer == nullptr) return true;
    return Queue({nullptr, nullptr, buffer});
}

void cGPUAssetCreationHelper::ProcessQueue() {
    int32_t pending;
    {
        cMutexLock lock(mMutex);
        pending = mCount;
    }
    // Each event runs outside the lock: a callback may queue more, which waits for the next call.
    for (int32_t i = 0; i < pending; ++i) {
        tEvent event;
        {
            cMutexLock lock(mMutex);
            event = mEvents[mHead];
            mHead = (mHead + 1) % MAX_EVENTS;
            --mCount;
        }
        if (event.mCallback != nullptr)
            event.mCallback(event.mArgument, event.mData);
        else
            cMemSystem::Free(event.mData);
    }
}

bool cGPUAssetCreationHelper::HasWork() {
    cMutexLock lock(mMutex);
    return mCount > 0;
}

cGPUAssetCreationHelper& GetGPUAssetCreationHelper() {
    static cGPUAssetCreationHelper helper;
    return helper;
}
