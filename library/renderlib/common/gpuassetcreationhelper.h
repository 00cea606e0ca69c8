// The GPU asset creation helper: work that must wait until the render side has uploaded what it read
// from a buffer. Callbacks and buffer frees run in the order they were queued, when the queue is
// processed.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cGPUAssetCreationHelper {
public:
    static constexpr int32_t MAX_EVENTS = 4096;
    using tCallback = void (*)(void* argument, void* data);

    // False (nothing queued, after the assertion) when the queue is full.
    bool QueueCallback(tCallback callback, void* argument, void* data);
    // The buffer is freed in order, after the uploads queued before it.
    bool QueueFree(void* buffer);
    // Runs every queued event in order; events queued meanwhile wait for the next call.
    void ProcessQueue();
    bool HasWork();

private:
    struct tEvent {
        tCallback mCallback;  // null: free mData
        void* mArgument;
        void* mData;
    };
    bool Queue(const tEvent& event);

    cMutex mMutex{"cGPUAssetCreationHelper"};
    tEvent mEvents[MAX_EVENTS] = {};
    int32_t mHead = 0;
    int32_t mCount = 0;
};

// The render back end's helper.
cGPUAssetCreationHelper& GetGPUAssetCreationHelper();
