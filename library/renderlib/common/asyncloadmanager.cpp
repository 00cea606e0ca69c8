// One load at a time, in queue order: the update starts the oldest queued request through the file
// system with callbacks, and reports it to its completion object once the read has been turned into
// its asset on the main thread.
#include "library/renderlib/common/asyncloadmanager.h"

#include <cstring>
#include <new>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The program's file system with callbacks; main-loop list 0 delivers the completions.
class cCallbackFileSource : public cAsyncLoadFileSource {
public:
    int32_t StartRead(const char* path, const tAsyncAllocParams& params, int32_t priority,
                      cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback) override {
        (void)priority;  // the file system serves its slots in order; the priority is kept on the request
        cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
        return callbacks != nullptr ? callbacks->ReadFile(path, params, callback, 0) : -1;
    }
    void ReleaseHandle(int32_t handle) override {
        if (cAsyncFileSystem* fileSystem = GetAsyncFileSystem()) fileSystem->ReleaseHandle(handle);
    }
};

cCallbackFileSource gCallbackFileSource;
cAsyncLoadManager* gAsyncLoadManager = nullptr;
tAsyncLoadTextCallback gTextCallback = nullptr;
tAsyncLoadEmptyFileCallback gEmptyFileCallback = nullptr;

// Where the loaded assets come from in the memory analysis pools.
constexpr eMemAnalysisPool TEXTURE_POOL = MAP_RENDER_MISC_TEX;
constexpr uint32_t TEXTURE_READ_ALIGNMENT = 128;
constexpr uint32_t OTHER_READ_ALIGNMENT = 256;
// A block the manager hands on is the loader's to free: the keep-image flag would leak it.
constexpr uint32_t KEEP_IMAGE_FLAG = 4;

bool SelectsAssetHeap(int32_t kind) {
    return kind == ASYNCLOAD_MODEL || kind == ASYNCLOAD_TEXTURE || kind == ASYNCLOAD_TEXTURE_SET ||
           kind == ASYNCLOAD_COMPRESSED_TEXTURE_SET || kind == ASYNCLOAD_TEXTURE_SET_FLAGGED ||
           kind == ASYNCLOAD_TEXTURE_SET_ACCOUNTED;
}

uint32_t TextureSetFlag(int32_t kind) { return kind == ASYNCLOAD_TEXTURE_SET_FLAGGED ? 1u : 0u; }

// A new block of the decompressed data, or null (size 0) for a block that is not a compressed buffer.
void* Decompress(const void* block, uint32_t size, const char* name, int32_t heap, uint32_t* outSize) {
    *outSize = 0;
    if (block == nullptr || size == 0) return nullptr;
    return DecompressToNewBlock(block, static_cast<int32_t>(size), outSize, COMPRESSION_METHOD_ZLIB, name, MEM_PERM,
                                heap, MAP_RENDER, 16);
}

// Read blocks and decompressed blocks alike: the allocator finds a block's heap by its address.
void FreeBlock(void* block) { delete[] static_cast<uint8_t*>(block); }

// The text handlers get a copy that ends in a zero, whatever the file holds.
void DeliverText(const tAsyncLoadInfo& info, const void* block, uint32_t size, int32_t heap) {
    if (size < 1 || block == nullptr) {
        if (gEmptyFileCallback != nullptr) gEmptyFileCallback(info);
        return;
    }
    if (gTextCallback == nullptr) {
        dbPrintf("AsyncLoadManager: no text handler for \"%s\"; the file is dropped\n", info.mFileName);
        return;
    }
    char* text = new (MAP_TEMP, heap, MEM_TEMP) char[static_cast<size_t>(size) + 1];
    if (text == nullptr) {
        dbPrintf("AsyncLoadManager: no memory for the text of \"%s\"\n", info.mFileName);
        return;
    }
    std::memcpy(text, block, size);
    text[size] = '\0';
    gTextCallback(text, size, info);
    delete[] text;
}

}  // namespace

void SetAsyncLoadTextCallbacks(tAsyncLoadTextCallback text, tAsyncLoadEmptyFileCallback emptyFile) {
    gTextCallback = text;
    gEmptyFileCallback = emptyFile;
}

// ---- Requests ----

void cAsyncLoadRequest::OnFinished(const tAsyncFileOperation& operation) {
    // A completion of a request that is no longer loading: nobody takes the block.
    if (mOwner == nullptr || !mInUse || mState.load(std::memory_order_acquire) != ASYNCLOAD_STATE_LOADING) {
        FreeBlock(operation.mStatus == ASYNCFILESTATUS_DONE ? operation.mBuffer : nullptr);
        return;
    }
    mOperation = operation;
    mState.store(operation.mStatus == ASYNCFILESTATUS_DONE ? ASYNCLOAD_STATE_FINISHED : ASYNCLOAD_STATE_FAILED,
                 std::memory_order_release);
}

// ---- The manager ----

cAsyncLoadManager::cAsyncLoadManager(int32_t count) {
    if (count <= 0) return;
    void* block = ::operator new(sizeof(cAsyncLoadRequest) * static_cast<size_t>(count), MAP_MISC, 0, MEM_PERM, 16);
    if (block == nullptr) {
        dbAssert(block != nullptr && "No memory for the asynchronous load requests");
        return;
    }
    mRequests = static_cast<cAsyncLoadRequest*>(block);
    for (int32_t i = 0; i < count; ++i) new (&mRequests[i]) cAsyncLoadRequest;
    // The ring keeps one slot empty: one more slot than requests, so every request can be queued.
    if (!mQueue.Init(static_cast<int64_t>(count) + 1, MAP_MISC, 0, MEM_PERM)) {
        for (int32_t i = 0; i < count; ++i) mRequests[i].~cAsyncLoadRequest();
        ::operator delete(mRequests);
        mRequests = nullptr;
        return;
    }
    mRequestCount = count;
}

cAsyncLoadManager::~cAsyncLoadManager() {
    if (mRequests == nullptr) return;
    for (int32_t i = 0; i < mRequestCount; ++i) {
        cAsyncLoadRequest& request = mRequests[i];
        // A read still in flight must not call back into freed memory; the callback goes before the
        // state is read, so the state cannot change after.
        if (request.mState.load(std::memory_order_acquire) != ASYNCLOAD_STATE_IDLE) {
            if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks())
                callbacks->RemoveCallback(&request, 0);
            // A finished read not yet reported still holds its block.
            const int32_t state = request.mState.load(std::memory_order_acquire);
            if (state == ASYNCLOAD_STATE_FINISHED && request.mOperation.mStatus == ASYNCFILESTATUS_DONE)
                FreeBlock(request.mOperation.mBuffer);
            ReleaseRead(request);
        }
        if (request.mInUse && (request.mKind == ASYNCLOAD_RAW || request.mKind == ASYNCLOAD_COMPRESSED_RAW))
            FreeBlock(request.mInfo.mData);
        request.~cAsyncLoadRequest();
    }
    ::operator delete(mRequests);
    mRequests = nullptr;
}

void cAsyncLoadManager::SetAsynchronous(bool asynchronous) {
    for (int32_t i = 0; i < mRequestCount; ++i) mRequests[i].mAsynchronous = asynchronous ? 1 : 0;
}

cAsyncLoadFileSource* cAsyncLoadManager::GetFileSource() {
    return mFileSource != nullptr ? mFileSource : &gCallbackFileSource;
}

cAsyncLoadRequest* cAsyncLoadManager::TakeFreeRequest() {
    if (mRequestCount == 0) return nullptr;
    const int32_t start = mNextFree;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t begin = pass == 0 ? start : 0;
        const int32_t end = pass == 0 ? mRequestCount : start;
        for (int32_t i = begin; i < end; ++i) {
            if (mRequests[i].mInUse) continue;
            mRequests[i].mInUse = 1;
            mNextFree = (i + 1) % mRequestCount;
            return &mRequests[i];
        }
    }
    return nullptr;
}

// The handle goes back once, from the main thread.
void cAsyncLoadManager::ReleaseRead(cAsyncLoadRequest& request) {
    if (request.mReadHandle != -1) GetFileSource()->ReleaseHandle(request.mReadHandle);
    request.mReadHandle = -1;
}

void cAsyncLoadManager::FreeRequest(cAsyncLoadRequest& request) {
    request.mInUse = 0;
    request.mState = ASYNCLOAD_STATE_IDLE;
    request.mReadHandle = -1;
    request.mCompletion = nullptr;
}

int32_t cAsyncLoadManager::QueueLoad(int32_t kind, const char* fileName, uint32_t parameter, int32_t* out,
                                     uint32_t loaderParameter, int32_t memoryParameter,
                                     cAsyncLoadCompletion* completion, cBigFile* archive, int32_t callerValue1,
                                     int32_t callerValue2) {
    if (kind < ASYNCLOAD_MODEL || kind > ASYNCLOAD_TEXTURE_SET_ACCOUNTED || fileName == nullptr) {
        dbAssert(kind >= ASYNCLOAD_MODEL && kind <= ASYNCLOAD_TEXTURE_SET_ACCOUNTED && fileName != nullptr);
        return -1;
    }
    cAsyncLoadRequest* request = TakeFreeRequest();
    if (request == nullptr) {
        // The caller is told: -1 is a refusal, a count is a request taken.
        dbPrintf("AsyncLoadManager: all %d requests are in use; \"%s\" is not loaded\n", mRequestCount, fileName);
        return -1;
    }
    tAsyncLoadInfo& info = request->mInfo;
    info = tAsyncLoadInfo();
    info.mKind = request->mKind = kind;
    info.mOut = out;
    info.mParameter = parameter;
    info.mArchive = archive;
    info.mCallerValue1 = callerValue1;
    info.mCallerValue2 = callerValue2;
    SafeStrCopy(info.mFileName, fileName, sizeof(info.mFileName));
    request->mCompletion = completion;
    request->mLoaderParameter = loaderParameter;
    request->mMemoryParameter = memoryParameter;
    request->mState = ASYNCLOAD_STATE_IDLE;
    request->mReadHandle = -1;
    request->mOwner = this;
    if (request->mAsynchronous) {
        mQueue.Enqueue(request);
    } else {
        RunSynchronously(*request);
        FreeRequest(*request);
    }
    return mQueue.Used();
}

void cAsyncLoadManager::Start(cAsyncLoadRequest& request) {
    request.mOperation = tAsyncFileOperation{};
    request.mState.store(ASYNCLOAD_STATE_LOADING, std::memory_order_release);
    tAsyncAllocParams params;
    params.mPool = MAP_TEMP;
    params.mHeap = request.mMemoryParameter;
    params.mMode = MEM_TEMP;
    params.mAlignment = request.mKind == ASYNCLOAD_TEXTURE ? TEXTURE_READ_ALIGNMENT : OTHER_READ_ALIGNMENT;
    const int32_t handle =
        GetFileSource()->StartRead(request.mInfo.mFileName, params, request.mInfo.mCallerValue1, &request);
    if (handle == -1) {
        // Nothing will call back: the next update reports the failure.
        dbPrintf("AsyncLoadManager: the read of \"%s\" could not be started\n", request.mInfo.mFileName);
        request.mState.store(ASYNCLOAD_STATE_FAILED, std::memory_order_release);
        return;
    }
    // The read may have finished already; the handle is released by the update either way.
    request.mReadHandle = handle;
}

// Turns a finished read into the request's asset; the block is consumed whatever happens.
void cAsyncLoadManager::Finish(cAsyncLoadRequest& request, void* data, uint32_t size) {
    tAsyncLoadInfo& info = request.mInfo;
    const int32_t kind = request.mKind;
    const int32_t heap = request.mMemoryParameter;
    const bool selectHeap = SelectsAssetHeap(kind);
    if (selectHeap) cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, heap, MEM_PERM);
    cSubmitRender& render = cSubmitRender::Instance();
    int32_t handle = -1;
    bool hasHandle = false;
    switch (kind) {
        case ASYNCLOAD_MODEL: {
            // The model copies what it keeps; the block is this manager's to free. Loads finish while
            // a level plays, when the primary heap takes no permanent blocks: top-end ones.
            const cModelHeapScope modelHeap(0, MEM_TEMP);
            handle = render.CreateModel(data, size, info.mFileName, request.mLoaderParameter, info.mParameter);
            FreeBlock(data);
            hasHandle = true;
            break;
        }
        case ASYNCLOAD_TEXTURE: {
            char name[48];
            cSubmitRender::GetFileBaseName(info.mFileName, name, sizeof(name));
            handle = render.CreateTextureFromBuffer(data, size, name, TEXTURE_POOL, request.mLoaderParameter,
                                                    info.mParameter & ~KEEP_IMAGE_FLAG);
            hasHandle = true;
            break;
        }
        case ASYNCLOAD_TEXTURE_SET_ACCOUNTED: mAccountedBytes += size; [[fallthrough]];
        case ASYNCLOAD_TEXTURE_SET:
        case ASYNCLOAD_TEXTURE_SET_FLAGGED:
            handle = data != nullptr ? render.LoadTextureSet(data, size, info.mFileName, TEXTURE_POOL,
                                                             TextureSetFlag(kind), info.mParameter & ~KEEP_IMAGE_FLAG)
                                     : -1;
            hasHandle = true;
            break;
        case ASYNCLOAD_COMPRESSED_TEXTURE_SET: {
            uint32_t unpackedSize = 0;
            void* unpacked = Decompress(data, size, info.mFileName, heap, &unpackedSize);
            FreeBlock(data);
            if (unpacked == nullptr) dbPrintf("AsyncLoadManager: \"%s\" is not a compressed buffer\n", info.mFileName);
            handle = unpacked != nullptr ? render.LoadTextureSet(unpacked, unpackedSize, info.mFileName, TEXTURE_POOL,
                                                                 0, info.mParameter & ~KEEP_IMAGE_FLAG)
                                         : -1;
            hasHandle = true;
            break;
        }
        case ASYNCLOAD_RAW:
            info.mData = data;
            info.mSize = data != nullptr ? size : 0;
            break;
        case ASYNCLOAD_TEXT:
            DeliverText(info, data, size, heap);
            FreeBlock(data);
            break;
        case ASYNCLOAD_COMPRESSED_RAW: {
            uint32_t unpackedSize = 0;
            info.mData = Decompress(data, size, info.mFileName, heap, &unpackedSize);
            info.mSize = info.mData != nullptr ? unpackedSize : 0;
            FreeBlock(data);
            break;
        }
        default: FreeBlock(data); break;
    }
    if (hasHandle && info.mOut != nullptr) *info.mOut = handle;
    if (selectHeap) cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
}

void cAsyncLoadManager::RunSynchronously(cAsyncLoadRequest& request) {
    tAsyncLoadInfo& info = request.mInfo;
    const int32_t kind = request.mKind;
    cSubmitRender& render = cSubmitRender::Instance();
    const bool selectHeap = SelectsAssetHeap(kind);
    int32_t handle = -1;
    bool hasHandle = true;
    if (selectHeap) cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, request.mMemoryParameter, MEM_PERM);
    switch (kind) {
        case ASYNCLOAD_MODEL: handle = render.LoadModelByName(info.mFileName, info.mParameter); break;
        case ASYNCLOAD_TEXTURE:
            handle = render.LoadTexture(info.mFileName, TEXTURE_POOL, request.mLoaderParameter, info.mParameter);
            break;
        case ASYNCLOAD_TEXTURE_SET:
        case ASYNCLOAD_TEXTURE_SET_FLAGGED:
            handle = render.LoadTextureSetByName(info.mFileName, TEXTURE_POOL, TextureSetFlag(kind), info.mParameter);
            break;
        default: {
            // The other kinds read the whole file and share the asynchronous path's handling of it.
            uint32_t size = 0;
            void* data = cFileSystem::LoadFile(info.mFileName, MAP_TEMP, request.mMemoryParameter, MEM_TEMP,
                                               OTHER_READ_ALIGNMENT, &size);
            if (selectHeap) cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
            // The file system gives null for an empty file as for a missing one: only a file that exists
            // is an empty text.
            if (data == nullptr && (kind != ASYNCLOAD_TEXT || !FileExistsOnDisk(info.mFileName))) {
                dbPrintf("AsyncLoadManager: \"%s\" could not be loaded\n", info.mFileName);
                request.mState = ASYNCLOAD_STATE_FAILED;
                return;
            }
            // The texture set kinds 4 and 8 load as their compressed form.
            if (kind == ASYNCLOAD_TEXTURE_SET_ACCOUNTED) request.mKind = ASYNCLOAD_COMPRESSED_TEXTURE_SET;
            Finish(request, data, size);
            request.mKind = kind;
            hasHandle = false;
            break;
        }
    }
    if (hasHandle) {
        if (selectHeap) cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
        if (info.mOut != nullptr) *info.mOut = handle;
    }
    if (request.mCompletion != nullptr) {
        request.mCompletion->OnLoadFinished(info);
    } else if (kind == ASYNCLOAD_RAW || kind == ASYNCLOAD_COMPRESSED_RAW) {
        // Nobody receives the data: it goes with the request, as in the update.
        FreeBlock(info.mData);
    }
    info.mData = nullptr;
    request.mState = ASYNCLOAD_STATE_FINISHED;
}

bool cAsyncLoadManager::Update() {
    if (mCurrentRequest != nullptr) {
        cAsyncLoadRequest& request = *mCurrentRequest;
        switch (request.mState.load(std::memory_order_acquire)) {
            case ASYNCLOAD_STATE_LOADING: return false;
            case ASYNCLOAD_STATE_FINISHED: {
                // The read's block becomes the asset here, on the main thread.
                const tAsyncFileOperation operation = request.mOperation;
                mLoadedBytes += operation.mSize;
                Finish(request, operation.mBuffer, operation.mSize);
                ReleaseRead(request);
                request.mState = ASYNCLOAD_STATE_IDLE;
                if (request.mCompletion != nullptr) {
                    request.mCompletion->OnLoadFinished(request.mInfo);
                } else if (request.mKind == ASYNCLOAD_RAW || request.mKind == ASYNCLOAD_COMPRESSED_RAW) {
                    // Nobody receives the data: it goes with the request.
                    FreeBlock(request.mInfo.mData);
                }
                request.mInfo.mData = nullptr;
                FreeRequest(request);
                mCurrentRequest = nullptr;
                break;
            }
            case ASYNCLOAD_STATE_FAILED:
                dbPrintf("AsyncLoadManager: \"%s\" failed to load\n", request.mInfo.mFileName);
                ReleaseRead(request);
                FreeRequest(request);
                mCurrentRequest = nullptr;
                break;
            default: mCurrentRequest = nullptr; break;
        }
    }
    if (mCurrentRequest == nullptr) {
        if (mQueue.Empty()) return true;
        {
            cSpinLockHold lock(mHoldLock);
            if (mHoldNextFileExecution.load()) return false;
        }
        mCurrentRequest = mQueue.Dequeue();
        Start(*mCurrentRequest);
    }
    return false;
}

void cAsyncLoadManager::SetHold(bool hold, uint32_t key) {
    cSpinLockHold lock(mHoldLock);
    int32_t found = -1;
    for (int32_t i = 0; i < mNumHoldKeys; ++i)
        if (mHoldKeys[i] == key) found = i;
    if (hold) {
        if (found >= 0) return;
        dbAssert(!mHoldNextFileExecution.load() && "We can't hold for multiple keys yet!");
        if (mNumHoldKeys == MAX_HOLD_KEYS) {
            // Its caller's file work relies on the hold: counted, it holds until one more release.
            dbAssert(mNumHoldKeys < MAX_HOLD_KEYS && "Too many hold keys");
            ++mNumOverflowHolds;
        } else {
            // A second key holds too: the queue waits until every key has let go.
            mHoldKeys[mNumHoldKeys++] = key;
        }
    } else if (found >= 0) {
        mHoldKeys[found] = mHoldKeys[--mNumHoldKeys];
    } else if (mNumOverflowHolds > 0) {
        --mNumOverflowHolds;  // one of the keys that did not fit the table
    } else {
        dbAssert(found >= 0 && "Invalid key to unhold!");
        return;
    }
    const bool held = mNumHoldKeys > 0 || mNumOverflowHolds > 0;
    mHoldNextFileExecution = held ? 1 : 0;
    mHoldKey = mNumHoldKeys > 0 ? mHoldKeys[0] : 0;
}

// ---- The one manager ----

cAsyncLoadManager* CreateAsyncLoadManager(int32_t count) {
    if (gAsyncLoadManager != nullptr) {
        dbAssert(gAsyncLoadManager == nullptr && "The asynchronous load manager exists already");
        return gAsyncLoadManager;
    }
    void* block = ::operator new(sizeof(cAsyncLoadManager), MAP_MISC, 0, MEM_PERM, 16);
    if (block == nullptr) return nullptr;
    gAsyncLoadManager = new (block) cAsyncLoadManager(count);
    return gAsyncLoadManager;
}

void DestroyAsyncLoadManager() {
    if (gAsyncLoadManager == nullptr) return;
    gAsyncLoadManager->~cAsyncLoadManager();
    ::operator delete(gAsyncLoadManager);
    gAsyncLoadManager = nullptr;
}

cAsyncLoadManager& GetAsyncLoadManager() {
    static cAsyncLoadManager withoutRequests(0);
    return gAsyncLoadManager != nullptr ? *gAsyncLoadManager : withoutRequests;
}

bool UpdateAsyncLoadManager() { return GetAsyncLoadManager().Update(); }
