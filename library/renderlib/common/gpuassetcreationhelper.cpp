// The GPU asset creation helper: an ordered ring of events moved into a second ring and run there.
#include "library/renderlib/common/gpuassetcreationhelper.h"

#include <cstring>
#include <new>

#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {
// Passes resource work from the threads that queue it to the thread that calls ProcessQueue. Queue
// appends events to a ring under the event queue mutex; ProcessQueue moves everything waiting into
// a second array and runs it there in order, so producers wait for the move but not for the work.
// A run takes the process mutex first and the queue mutex inside it. Buffer fills also mark their
// buffer not completed before they are queued, and the mark is cleared when the fill has run or
// was refused.
constexpr const char* SOURCE = "library/renderlib/common/gpuassetcreationhelper";
}  // namespace

// One slot stays free so that a full ring differs from an empty one. With a capacity of 1 the next
// write position would always equal the read position and no event could be queued, hence the
// minimum of 2.
cGpuAssetCreationHelper::cGpuAssetCreationHelper(int32_t capacity) : mCapacity(capacity < 2 ? 2 : capacity) {
    mEventQueue = new (MAP_RENDER_CODE_RELATED, 0, MEM_PERM, 16) tEvent[static_cast<size_t>(mCapacity)];
    mProcessQueue = new (MAP_RENDER_CODE_RELATED, 0, MEM_PERM, 16) tEvent[static_cast<size_t>(mCapacity) + 1];
    if (mEventQueue == nullptr || mProcessQueue == nullptr) {
        dbLog("cGpuAssetCreationHelper: the queues could not be made\n");
        // Capacity 0 stands for a helper without queues: Queue and GetQueuedCount test for it
        // before they take a remainder by it.
        mCapacity = 0;
    }
}

cGpuAssetCreationHelper::~cGpuAssetCreationHelper() {
    delete[] mEventQueue;
    delete[] mProcessQueue;
}

void cGpuAssetCreationHelper::SetBufferManagers(cVertexBufferManager* vertexBuffers,
                                                cIndexBufferManager* indexBuffers) {
    // Waits for a run on another thread, so the managers do not change halfway through a batch.
    cMutexLock lock(mMutexForProcessFunc);
    mVertexBuffers = vertexBuffers;
    mIndexBuffers = indexBuffers;
}

bool cGpuAssetCreationHelper::Queue(const tEvent& event) {
    cMutexLock lock(mMutexForEventQueue);
    // With a capacity of 4 and mRead at 0, three events bring mWrite to 3; (3 + 1) % 4 is 0, so
    // the fourth is refused.
    if (mCapacity == 0 || (mWrite + 1) % mCapacity == mRead) {
        // A dropped event would leave its resource empty, leaked or never completed: the caller learns.
        dbAssertFailed("!mEventQueue.Full() && \"Increase the queue size\"", SOURCE, __LINE__);
        dbLog("cGpuAssetCreationHelper: queue full (%d events), event of kind %u refused\n", mCapacity - 1,
              event.mKind);
        return false;
    }
    mEventQueue[mWrite] = event;
    mWrite = (mWrite + 1) % mCapacity;
    return true;
}

bool cGpuAssetCreationHelper::QueueCallback(tCallback callback, void* value, void* data) {
    if (callback == nullptr) return false;
    // The data travels in the second argument and the value in the third; Run hands them to the
    // callback as value, data.
    return Queue({EVENT_CALLBACK,
                  {reinterpret_cast<uintptr_t>(callback), reinterpret_cast<uintptr_t>(data),
                   reinterpret_cast<uintptr_t>(value)}});
}

bool cGpuAssetCreationHelper::QueueCopy(void* destination, const void* source, uint32_t bytes) {
    return Queue({EVENT_COPY, {reinterpret_cast<uintptr_t>(destination), reinterpret_cast<uintptr_t>(source), bytes}});
}

void cGpuAssetCreationHelper::MarkFill(uint32_t kind, int32_t handle, bool notCompleted) {
    if (kind == EVENT_VERTEX_BUFFER_FILL && mVertexBuffers != nullptr)
        mVertexBuffers->SetNotCompleted(handle, notCompleted);
    // Index buffers are marked like the vertex buffers: a last release before the fill waits for it.
    if (kind == EVENT_INDEX_BUFFER_FILL && mIndexBuffers != nullptr)
        mIndexBuffers->SetNotCompleted(handle, notCompleted);
}

bool cGpuAssetCreationHelper::QueueFill(uint32_t kind, tBufferDescription* description, const void* data) {
    if (description == nullptr) return false;
    // Marked before the event can be seen by ProcessQueue. Marking afterwards could set the flag
    // once the fill had already run, and nothing would clear it again.
    MarkFill(kind, description->mHandle, true);
    const bool queued = Queue({kind, {reinterpret_cast<uintptr_t>(description), reinterpret_cast<uintptr_t>(data), 0}});
    if (!queued) MarkFill(kind, description->mHandle, false);
    return queued;
}

bool cGpuAssetCreationHelper::QueueVertexBufferFill(tBufferDescription* description, const void* data) {
    return QueueFill(EVENT_VERTEX_BUFFER_FILL, description, data);
}

bool cGpuAssetCreationHelper::QueueIndexBufferFill(tBufferDescription* description, const void* data) {
    return QueueFill(EVENT_INDEX_BUFFER_FILL, description, data);
}

bool cGpuAssetCreationHelper::QueueFree(void* block) {
    return Queue({EVENT_FREE, {reinterpret_cast<uintptr_t>(block), 0, 0}});
}

int32_t cGpuAssetCreationHelper::GetQueuedCount() {
    cMutexLock lock(mMutexForEventQueue);
    // The added capacity keeps the difference from going negative after a wrap: capacity 8, mWrite
    // 2 and mRead 6 give (2 - 6 + 8) % 8 = 4.
    return mCapacity == 0 ? 0 : (mWrite - mRead + mCapacity) % mCapacity;
}

void cGpuAssetCreationHelper::ProcessQueue() {
    // Held for the whole run, because mProcessQueue is shared by all callers and two batches must
    // not mix.
    cMutexLock process(mMutexForProcessFunc);
    int32_t count = 0;
    {
        // Given back before anything runs, so a callback may queue more work; that work waits for
        // the next run.
        cMutexLock queue(mMutexForEventQueue);
        while (mRead != mWrite) {
            mProcessQueue[count++] = mEventQueue[mRead];
            mRead = (mRead + 1) % mCapacity;
        }
    }
    for (int32_t i = 0; i < count; ++i) Run(mProcessQueue[i]);
}

void cGpuAssetCreationHelper::FillBuffer(const tEvent& event, bool vertex) {
    // The description is read now, not when the fill was queued, so its handle and size are those
    // of this moment.
    auto* description = reinterpret_cast<tBufferDescription*>(event.mArguments[0]);
    const auto* data = reinterpret_cast<const uint8_t*>(event.mArguments[1]);
    if (description == nullptr || description->mHandle < 0) {
        dbAssertFailed("0 <= buffer->mHandle && \"This can cause Memory stomping!\"", SOURCE, __LINE__);
        dbLog("cGpuAssetCreationHelper: fill of a buffer without a handle skipped\n");
        return;
    }
    const int32_t handle = description->mHandle;
    const int64_t bytes = static_cast<int64_t>(description->mCount) * description->mElementSize;
    if (vertex) {
        if (mVertexBuffers == nullptr) return;
        void* locked = mVertexBuffers->Lock(handle, 0, 0, 2);
        if (locked != nullptr) {
            // Null data or more bytes than the buffer holds copies nothing, but the buffer is
            // still unlocked and marked completed.
            if (data != nullptr && bytes > 0 && bytes <= mVertexBuffers->GetSize(handle))
                std::memcpy(locked, data, static_cast<size_t>(bytes));
            mVertexBuffers->Unlock(handle);
        }
        // Cleared even when the lock failed, so that a release waiting for this fill is not held
        // back for ever.
        mVertexBuffers->SetNotCompleted(handle, false);
    } else {
        if (mIndexBuffers == nullptr) return;
        void* locked = mIndexBuffers->Lock(handle);
        if (locked != nullptr) {
            if (data != nullptr && bytes > 0 && bytes <= mIndexBuffers->GetSize(handle))
                std::memcpy(locked, data, static_cast<size_t>(bytes));
            mIndexBuffers->Unlock(handle);
        }
        mIndexBuffers->SetNotCompleted(handle, false);
    }
}

void cGpuAssetCreationHelper::Run(const tEvent& event) {
    switch (event.mKind) {
        case EVENT_CALLBACK: {
            auto callback = reinterpret_cast<tCallback>(event.mArguments[0]);
            if (callback != nullptr)
                callback(reinterpret_cast<void*>(event.mArguments[2]), reinterpret_cast<void*>(event.mArguments[1]));
            break;
        }
        case EVENT_COPY:
            if (event.mArguments[0] != 0 && event.mArguments[1] != 0 && event.mArguments[2] != 0)
                std::memcpy(reinterpret_cast<void*>(event.mArguments[0]),
                            reinterpret_cast<const void*>(event.mArguments[1]), event.mArguments[2]);
            break;
        case EVENT_VERTEX_BUFFER_FILL: FillBuffer(event, true); break;
        case EVENT_INDEX_BUFFER_FILL: FillBuffer(event, false); break;
        case EVENT_FREE:
            // A game heap's block or a file loader's block from the system allocator.
            if (event.mArguments[0] != 0) cMemSystem::FreeAnyAddress(reinterpret_cast<void*>(event.mArguments[0]));
            break;
        case EVENT_TEXTURE_UPLOAD:
            // Without a registered upload function the event is used up and does nothing.
            if (mTextureUpload != nullptr) mTextureUpload(mTextureUploadOwner, event.mArguments);
            break;
        default:
            dbAssertFailed("0 && \"Invalid type!\"", SOURCE, __LINE__);
            break;
    }
}

cGpuAssetCreationHelper& GetGPUAssetCreationHelper() {
    static cGpuAssetCreationHelper helper(cGpuAssetCreationHelper::DEFAULT_CAPACITY);
    return helper;
}
