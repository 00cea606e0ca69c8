// The GPU asset creation helper: work that fills resources the loaders have created, run in the order
// it was queued on the main thread. Loaders beside the game queue callbacks, copies, buffer fills and
// frees; ProcessQueue runs them in one batch.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cVertexBufferManager;
class cIndexBufferManager;
struct tBufferDescription;

class cGpuAssetCreationHelper {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 4096;
    using tCallback = void (*)(void* value, void* data);

    enum eKind : uint32_t {
        EVENT_CALLBACK = 1,
        EVENT_COPY = 2,
        EVENT_VERTEX_BUFFER_FILL = 3,
        EVENT_INDEX_BUFFER_FILL = 4,
        EVENT_TEXTURE_UPLOAD = 5,
        EVENT_FREE = 6,
    };
    // Three pointer-sized arguments: they carry addresses.
    struct tEvent {
        uint32_t mKind = 0;
        uintptr_t mArguments[3] = {};
    };

    explicit cGpuAssetCreationHelper(int32_t capacity = DEFAULT_CAPACITY);
    ~cGpuAssetCreationHelper();
    cGpuAssetCreationHelper(const cGpuAssetCreationHelper&) = delete;
    cGpuAssetCreationHelper& operator=(const cGpuAssetCreationHelper&) = delete;

    // The buffers the fill events write (the render object's managers).
    void SetBufferManagers(cVertexBufferManager* vertexBuffers, cIndexBufferManager* indexBuffers);

    // What a texture upload event runs: the owner and the event's three arguments.
    using tTextureUpload = void (*)(void* owner, const uintptr_t* arguments);
    void SetTextureUpload(tTextureUpload upload, void* owner) {
        mTextureUpload = upload;
        mTextureUploadOwner = owner;
    }

    // Each Queue returns false and queues nothing (asserted and logged) when capacity - 1 events wait.
    bool QueueCallback(tCallback callback, void* value, void* data);
    bool QueueCopy(void* destination, const void* source, uint32_t bytes);
    // The buffer is marked not completed until the fill has run; the description and the data must
    // live until then.
    bool QueueVertexBufferFill(tBufferDescription* description, const void* data);
    bool QueueIndexBufferFill(tBufferDescription* description, const void* data);
    // The block is freed in order, after the work queued before it; null is queued and does nothing.
    bool QueueFree(void* block);
    // Any event (tests and the loaders' own kinds); unknown kinds are skipped when run.
    bool Queue(const tEvent& event);

    int32_t GetQueuedCount();
    bool HasWork() { return GetQueuedCount() > 0; }
    int32_t GetCapacity() const { return mCapacity; }
    // Runs every event queued so far in order; events queued meanwhile wait for the next run.
    void ProcessQueue();

private:
    bool QueueFill(uint32_t kind, tBufferDescription* description, const void* data);
    void MarkFill(uint32_t kind, int32_t handle, bool notCompleted);
    void Run(const tEvent& event);
    void FillBuffer(const tEvent& event, bool vertex);

    int32_t mCapacity;
    tEvent* mEventQueue = nullptr;  // a ring of mCapacity: at most mCapacity - 1 wait
    int32_t mWrite = 0;
    int32_t mRead = 0;
    tEvent* mProcessQueue = nullptr;  // mCapacity + 1
    cMutex mMutexForEventQueue{"mMutexForEventQueue"};
    cMutex mMutexForProcessFunc{"mMutexForProcessFunc"};
    cVertexBufferManager* mVertexBuffers = nullptr;
    cIndexBufferManager* mIndexBuffers = nullptr;
    tTextureUpload mTextureUpload = nullptr;
    void* mTextureUploadOwner = nullptr;
};

// The render back end's helper.
cGpuAssetCreationHelper& GetGPUAssetCreationHelper();
