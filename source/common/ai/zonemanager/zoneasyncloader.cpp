// The asynchronous zone loader: its pools, queues and rings, queueing, cancel and move, the read start
// of a request, the main-thread finishing step and shutdown. Every exit of a request reaches exactly
// one finish: read and finished, missing or failed (without data), refused (at once, to the caller),
// cancelled (the owner is told), re-queued (a new request takes over) or aborted by shutdown.
#include "source/common/ai/zonemanager/zoneasyncloader.h"

#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

cZoneAsyncLoader* gZoneAsyncLoader = nullptr;

constexpr int32_t FIRST_MISSING_FILE_CAPACITY = 64;
// The resource heap stack that serves as the allocation context: the archive code decompresses there too.
constexpr int32_t ALLOCATION_CONTEXT_KIND = 6;

void ReleaseFileHandle(int32_t handle) {
    if (handle != -1 && GetAsyncFileSystem() != nullptr) GetAsyncFileSystem()->ReleaseHandle(handle);
}

}  // namespace

// ---- Completion rings ----

bool cLoadCompletionRing::Push(const tLoadCompletion& record) {
    cMutexLock lock(mMutex);
    if (mCount >= mCapacity) return false;
    mStorage[(mHead + mCount) % mCapacity] = record;
    ++mCount;
    return true;
}

bool cLoadCompletionRing::Pop(tLoadCompletion* record) {
    cMutexLock lock(mMutex);
    if (mCount == 0) return false;
    *record = mStorage[mHead];
    mStorage[mHead] = tLoadCompletion();
    mHead = (mHead + 1) % mCapacity;
    --mCount;
    return true;
}

bool cLoadCompletionRing::Peek(tLoadCompletion* record) {
    cMutexLock lock(mMutex);
    if (mCount == 0) return false;
    *record = mStorage[mHead];
    return true;
}

int32_t cLoadCompletionRing::GetCount() {
    cMutexLock lock(mMutex);
    return mCount;
}

void cLoadCompletionRing::Clear() {
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < mCapacity; ++i) mStorage[i] = tLoadCompletion();
    mHead = 0;
    mCount = 0;
}

// ---- Construction ----

cZoneAsyncLoader* cZoneAsyncLoader::Create(const tZoneAsyncLoaderSettings& settings) {
    dbAssert(gZoneAsyncLoader == nullptr && "cZoneAsyncLoader already exists");
    if (gZoneAsyncLoader != nullptr) return gZoneAsyncLoader;
    cZoneAsyncLoader* loader = new (MAP_MISC, settings.mStreamingHeap, MEM_PERM) cZoneAsyncLoader(settings);
    gZoneAsyncLoader = loader;
    return loader;
}

void cZoneAsyncLoader::Destroy() {
    cZoneAsyncLoader* loader = gZoneAsyncLoader;
    if (loader == nullptr) return;
    loader->Shutdown();
    loader->StopThreads();
    gZoneAsyncLoader = nullptr;
    delete loader;
}

cZoneAsyncLoader* cZoneAsyncLoader::Instance() { return gZoneAsyncLoader; }

cZoneAsyncLoader::cZoneAsyncLoader(const tZoneAsyncLoaderSettings& settings) : mSettings(settings) {
    const int32_t heap = settings.mStreamingHeap;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        mQueueSlots[p] = new (MAP_MISC, heap, MEM_PERM) cZoneLoadRequest*[QUEUE_CAPACITY[p]];
        mQueues[p] = new (MAP_MISC, heap, MEM_PERM) cZoneAsyncLoaderQueue(p, mQueueSlots[p], QUEUE_CAPACITY[p]);
        mQueues[p]->SetDebugPrint(settings.mDebugPrintQueues);
    }
    mRequests = new (MAP_MISC, heap, MEM_PERM) cZoneLoadRequest[REQUEST_POOL_SIZE];
    for (int32_t i = 0; i < REQUEST_POOL_SIZE; ++i) {
        mRequests[i].mSink = OnRequestCompleted;
        mRequests[i].mMissingSink = OnRequestMissing;
        mRequests[i].mSinkContext = this;
    }
    mCreationStorage = new (MAP_MISC, heap, MEM_PERM) tLoadCompletion[CREATION_RING_SIZE * NUM_PRIORITIES];
    static const char* const ringNames[NUM_PRIORITIES] = {"cZoneAsyncLoader creation 0", "cZoneAsyncLoader creation 1",
                                                          "cZoneAsyncLoader creation 2"};
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        mCreationRings[p] = new (MAP_MISC, heap, MEM_PERM)
            cLoadCompletionRing(mCreationStorage + p * CREATION_RING_SIZE, CREATION_RING_SIZE, ringNames[p]);
    mMissingFileCapacity = FIRST_MISSING_FILE_CAPACITY;
    mMissingFiles = new (MAP_MISC, heap, MEM_PERM) uint32_t[mMissingFileCapacity];

    if (settings.mStartThreads) {
        mDecompressThread =
            CreateThreadWrapper(DecompressThreadMain, 0, this, "AsyncLoader Decompress Thread", UPDATE_THREAD_STACK);
        if (mDecompressThread >= 0) {
            SetThreadAffinity(mDecompressThread, DECOMPRESS_THREAD_PROCESSOR);
            ++mThreadsRunning;
        }
        mUpdateThread =
            CreateThreadWrapper(UpdateThreadMain, 0, this, "AsyncLoader Update Thread", UPDATE_THREAD_STACK);
        if (mUpdateThread >= 0) {
            SetThreadAffinity(mUpdateThread, UPDATE_THREAD_PROCESSOR);
            ++mThreadsRunning;
            mStartSemaphore.Release(1);
        }
    }
}

cZoneAsyncLoader::~cZoneAsyncLoader() {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        delete mCreationRings[p];
        delete mQueues[p];
        delete[] mQueueSlots[p];
    }
    delete[] mCreationStorage;
    delete[] mRequests;
    delete[] mMissingFiles;
}

// ---- Pool ----

cZoneLoadRequest* cZoneAsyncLoader::AllocateRequest() {
    cMutexLock lock(mLoaderMutex);
    for (int32_t n = 0; n < REQUEST_POOL_SIZE; ++n) {
        const int32_t index = (mRequestCursor + n) % REQUEST_POOL_SIZE;
        if (mRequests[index].IsInUse()) continue;
        mRequestCursor = (index + 1) % REQUEST_POOL_SIZE;
        mRequests[index].Acquire();
        return &mRequests[index];
    }
    return nullptr;
}

void cZoneAsyncLoader::ReleaseRequest(cZoneLoadRequest* request) {
    if (request == nullptr) return;
    ClearCurrent(request);
    cMutexLock lock(mLoaderMutex);
    request->Release();
}

int32_t cZoneAsyncLoader::GetNumInUse() {
    cMutexLock lock(mLoaderMutex);
    int32_t count = 0;
    for (int32_t i = 0; i < REQUEST_POOL_SIZE; ++i) count += mRequests[i].IsInUse() ? 1 : 0;
    return count;
}

void cZoneAsyncLoader::ClearCurrent(cZoneLoadRequest* request) {
    cZoneLoadRequest* expected = request;
    mCurrentRequest.compare_exchange_strong(expected, nullptr);
}

// ---- Queueing ----

cZoneLoadRequest* cZoneAsyncLoader::QueueLoadRequest(int32_t priority, int32_t assetType, const char* name, uint32_t id,
                                                     int32_t syncLevel, const tAdditionalFileLoadGroup* group,
                                                     const tStreamParams* params, uint32_t flags) {
    if (!mSettings.mPrioritySwitch) priority = 2;
    if (priority < 0 || priority >= NUM_PRIORITIES) priority = 2;
    cZoneLoadRequest* request = AllocateRequest();
    if (request == nullptr) {
        cZoneManager::PushLoadLogName("Request pool is full in QueueLoadRequest()!");
        dbAssert(0 && "Request pool is full in QueueLoadRequest()!");
        return nullptr;
    }
    request->mAssetType = assetType;
    request->mPriority = priority;
    request->mObjID = id;
    request->SetFileName(name);
    request->mFlags |= flags;
    if (group != nullptr && group->mNumAdditionFileLoad > 0) {
        request->mAdditionalFileLoadGroup =
            new (MAP_MISC, mSettings.mStreamingHeap, MEM_PERM) tAdditionalFileLoadGroup(*group);
    }
    if (params != nullptr) {
        request->mStreamParams = *params;
    } else {
        request->mStreamParams = tStreamParams();
        request->mStreamParams.mHeap = cMemSystem::GetResourceHeap(ALLOCATION_CONTEXT_KIND);
        request->mStreamParams.mMode = static_cast<int32_t>(cMemSystem::GetResourceHeapMode(ALLOCATION_CONTEXT_KIND));
    }
    if (request->mStreamParams.mMode == 0) request->mStreamParams.mMode = MEM_PERM;

    if (syncLevel > 0) {
        if (syncLevel >= 2 && mSettings.mForceStreamAllProps) dbAssert(0 && "Illegal sync load");
        if (!mSettings.mForceStreamAllProps && StartLoad(*request, true, syncLevel, false)) {
            // A synchronous start finishes the request at once.
            if (request->mLoadState == LOADSTATE_FINISHED || request->mLoadState == LOADSTATE_NOTHING_TO_LOAD) {
                ReleaseRequest(request);
                mUpdateSemaphore.Release(1);
                return request;
            }
            mUpdateSemaphore.Release(1);
            return request;
        }
        request->mLoadState = LOADSTATE_IDLE;
    }

    cZoneAsyncLoaderQueue& queue = *mQueues[priority];
    {
        cMutexLock lock(queue.GetMutex());
        if (queue.IsFull(false) || !queue.Enqueue(request)) {
            char text[96];
            snprintf(text, sizeof(text), "Queue is full in QueueLoadRequest() priority = %d!", priority);
            cZoneManager::PushLoadLogName(text);
            dbAssert(0 && "Queue is full in QueueLoadRequest()!");
            // Refused: the caller is told now and nothing of the request remains.
            ReleaseRequest(request);
            return nullptr;
        }
    }
    mUpdateSemaphore.Release(1);
    return request;
}

void cZoneAsyncLoader::CancelLoadRequest(int32_t priority, cZoneLoadRequest* request) {
    (void)priority;
    if (request == nullptr) return;
    dbAssert(request->IsInUse() && "We can't cancel a cZoneLoadRequest object which is not in use!");
    if (!request->IsInUse()) return;
    // The owner learns that its load will not come, as a finish without data.
    TellOwner(*request, ASYNCFILESTATUS_CANCELLED);
    ReleaseRequest(request);
}

bool cZoneAsyncLoader::MoveLoadRequest(int32_t priority, cZoneLoadRequest* request) {
    cZoneAsyncLoaderQueue& queue = *mQueues[priority];
    cMutexLock lock(queue.GetMutex());
    if (queue.IsFull(false)) {
        char text[96];
        snprintf(text, sizeof(text), "Queue is full in MoveLoadRequest() priority = %d!", priority);
        cZoneManager::PushLoadLogName(text);
        dbAssert(0 && "Queue is full in MoveLoadRequest()!");
        return false;
    }
    request->mPriority = priority;
    return queue.Enqueue(request);
}

int32_t cZoneAsyncLoader::GetNumQueued() {
    int32_t count = 0;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) count += mQueues[p]->GetCount();
    return count;
}

bool cZoneAsyncLoader::IsIdle() {
    cMutexLock lock(mDecompressRing.GetMutex());
    if (mDecompressBusy.load() || mDecompressRing.CountLocked() > 0) return false;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->GetCount() > 0) return false;
    return GetNumQueued() == 0 && mCurrentRequest.load() == nullptr;
}

bool cZoneAsyncLoader::NeedsReservationFirst() {
    cMutexLock lock(mDecompressRing.GetMutex());
    return mDecompressing.load() || mDecompressRing.CountLocked() > mReservedCount;
}

// ---- Files in process and missing files ----

bool cZoneAsyncLoader::AddFileInProcess(const char* name) {
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mFilesInProcessMutex);
    for (int32_t i = 0; i < mNumFilesInProcess; ++i) {
        if (mFilesInProcess[i].mHash != hash) continue;
        ++mFilesInProcess[i].mReferences;
        return true;
    }
    if (mNumFilesInProcess >= MAX_FILES_IN_PROCESS) {
        dbAssert(0 && "Too many files in process!");
        return false;
    }
    mFilesInProcess[mNumFilesInProcess++] = {hash, 1};
    return true;
}

void cZoneAsyncLoader::RemoveFileInProcess(const char* name) {
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mFilesInProcessMutex);
    for (int32_t i = 0; i < mNumFilesInProcess; ++i) {
        if (mFilesInProcess[i].mHash != hash) continue;
        if (--mFilesInProcess[i].mReferences <= 0) mFilesInProcess[i] = mFilesInProcess[--mNumFilesInProcess];
        return;
    }
}

bool cZoneAsyncLoader::IsFileInProcess(const char* name) {
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mFilesInProcessMutex);
    for (int32_t i = 0; i < mNumFilesInProcess; ++i)
        if (mFilesInProcess[i].mHash == hash) return true;
    return false;
}

void cZoneAsyncLoader::ClearFilesInProcess() {
    cMutexLock lock(mFilesInProcessMutex);
    mNumFilesInProcess = 0;
}

bool cZoneAsyncLoader::IsFileMissing(const char* name) {
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mMissingFilesMutex);
    for (int32_t i = 0; i < mNumMissingFiles; ++i)
        if (mMissingFiles[i] == hash) return true;
    return false;
}

void cZoneAsyncLoader::AddMissingFile(const char* name) {
    if (IsFileMissing(name)) return;
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mMissingFilesMutex);
    dbLog("WARNING : Missing file (%s)\n", name);
    if (mNumMissingFiles >= mMissingFileCapacity) {
        uint32_t* grown = new (MAP_MISC, mSettings.mStreamingHeap, MEM_PERM) uint32_t[mMissingFileCapacity * 2];
        if (grown == nullptr) return;
        memcpy(grown, mMissingFiles, sizeof(uint32_t) * mNumMissingFiles);
        delete[] mMissingFiles;
        mMissingFiles = grown;
        mMissingFileCapacity *= 2;
    }
    mMissingFiles[mNumMissingFiles++] = hash;
}

// ---- A request's read ----

void cZoneAsyncLoader::CompleteWithoutData(cZoneLoadRequest& request) {
    request.mLoadState = LOADSTATE_LOADED;
    request.mReadHandle = -1;
    request.OnFinished({-1, ASYNCFILESTATUS_DONE, 0, nullptr, 0xFFFFFFFFu, 0, -1});
}

bool cZoneAsyncLoader::StartLoad(cZoneLoadRequest& request, bool execute, int32_t immediate, bool fromUpdate) {
    (void)execute, (void)fromUpdate;
    request.mNumAdditionalLoad =
        request.mAdditionalFileLoadGroup != nullptr ? request.mAdditionalFileLoadGroup->mNumAdditionFileLoad : 0;
    // Only resident assets can be had at once; this loader reads nothing synchronously.
    if (immediate >= 1) return false;

    if ((request.mFlags & LOADREQ_ALREADY_IN_PROCESS) != 0) {
        if (!IsFileMissing(request.GetFileName())) return false;
        CompleteWithoutData(request);
        return true;
    }

    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    const uint32_t length = fileSystem != nullptr ? fileSystem->GetFileSizeByName(request.GetFileName()) : 0;
    if (length == 0) {
        if (GLOBALOBJ_GET_TYPE(request.mObjID) == GLOBALOBJTYPE_STREAMEDWORLDTEXTURE) {
            request.mLoadState = LOADSTATE_NOTHING_TO_LOAD;
            TellOwner(request, ASYNCFILESTATUS_ERROR);
            return true;
        }
        dbLog("ERROR: The file %s doesn't exist or the file name is in wrong case.\n", request.GetFileName());
        // A missing file finishes its owner without data, as a missing asset.
        request.mLoadState = LOADSTATE_READING;
        request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
        return true;
    }

    request.mLoadState = LOADSTATE_READING;
    const uint32_t granularity = fileSystem->GetSectorSize();
    void* buffer = cZoneLoadRequest::AllocateLoadBuffer(length, request.mStreamParams, granularity, false);
    if (buffer == nullptr) {
        if (request.CheckDeferralLimit(mFrameCount, mMemoryState.load())) {
            dbLog("Defered async load : %s (%d)\n", request.GetFileName(), static_cast<int32_t>(length));
            request.mLoadState = LOADSTATE_DEFERRED;
            return true;
        }
        buffer = cZoneLoadRequest::AllocateLoadBuffer(length, request.mStreamParams, granularity, true);
        if (buffer == nullptr) {
            // No memory even without the reserve: the owner is finished without data.
            request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
            return true;
        }
    }
    request.mLoadBuffer = buffer;
    request.mReadSize = length;
    const uint32_t idType = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (idType == GLOBALOBJTYPE_ZONEPROP || idType == GLOBALOBJTYPE_ASYNCOBJ) {
        if (AddFileInProcess(request.GetFileName())) request.mFlags |= LOADREQ_NAME_REGISTERED;
    }
    const int32_t handle =
        callbacks != nullptr ? callbacks->ReadFileInto(request.GetFileName(), buffer, &request, 0) : -1;
    if (handle == -1) {
        // The read could not start: the one completion is the failure.
        request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
        return true;
    }
    request.mReadHandle = handle;
    return true;
}

void cZoneAsyncLoader::OnRequestMissing(void* context, const char* name) {
    static_cast<cZoneAsyncLoader*>(context)->AddMissingFile(name);
}

void cZoneAsyncLoader::OnRequestCompleted(void* context, const tLoadCompletion& completion) {
    cZoneAsyncLoader& loader = *static_cast<cZoneAsyncLoader*>(context);
    cZoneLoadRequest& request = *completion.mRequest;
    tLoadCompletion record = completion;
    if (record.mResult.mStatus == ASYNCFILESTATUS_DONE && record.mResult.mBuffer != nullptr)
        record.mResult.mSize = request.mReadSize;
    if (record.mResult.mBuffer == nullptr || record.mResult.mStatus != ASYNCFILESTATUS_DONE) {
        loader.ClearCurrent(&request);
        loader.QueueObjectCreationRequest(record);
        return;
    }
    const bool reserved = !loader.NeedsReservationFirst() && loader.NeedsDecompression(request, record.mResult) &&
                          loader.ReserveDecompressionSpace(request, record.mResult);
    loader.QueueDecompressRequest(record, reserved);
}

// ---- Decompression ----

void cZoneAsyncLoader::TellOwner(cZoneLoadRequest& request, int32_t status) {
    const tAsyncFileOperation none = {-1, status, 0, nullptr, 0, 0, -1};
    HandOver(request, none);
}

void cZoneAsyncLoader::HandOver(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    if (GLOBALOBJ_GET_TYPE(request.mObjID) == GLOBALOBJTYPE_STREAMINGSYSTEMOBJ && mBridge != nullptr) {
        // The streaming system takes the buffer with the asset (it frees it when it drops a late one).
        tAsyncFileOperation operation = result;
        if (operation.mStatus != ASYNCFILESTATUS_DONE) operation.mStatus = ASYNCFILESTATUS_ERROR;
        if (operation.mBuffer != nullptr && operation.mBuffer == request.mLoadBuffer) request.mLoadBuffer = nullptr;
        mBridge->OnAssetLoaded(static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mObjID)), request.mUserWord, operation);
        return;
    }
    if (mFinishHandler != nullptr) mFinishHandler(mFinishContext, request, result);
}

void cZoneAsyncLoader::FailWithoutData(const tLoadCompletion& record) {
    tLoadCompletion failed = record;
    record.mRequest->FreeLoadBuffer();
    record.mRequest->mMainArchive.Release();
    failed.mResult.mBuffer = nullptr;
    failed.mResult.mSize = 0;
    failed.mResult.mStatus = ASYNCFILESTATUS_ERROR;
    QueueObjectCreationRequest(failed);
}

bool cZoneAsyncLoader::NeedsDecompression(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    if (result.mBuffer == nullptr || (request.mFlags & LOADREQ_COMPRESSED) != 0) return false;
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (type != GLOBALOBJTYPE_STREAMEDWORLDTEXTURE && type != GLOBALOBJTYPE_ZONEPIECE) return false;
    return request.mAssetType == ASSETTYPE_STREAMEDWORLDTEXTURES || request.mAssetType == ASSETTYPE_TEXTURESET;
}

bool cZoneAsyncLoader::ReserveDecompressionSpace(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    if ((request.mFlags & LOADREQ_SPACE_RESERVED) != 0) return true;
    if (!request.mMainArchive.SetBuffer(request.GetFileName(), result.mBuffer, result.mSize, false, true)) {
        // Not an archive: nothing to unpack, the data go on as they are.
        request.mFlags |= LOADREQ_SPACE_RESERVED;
        return true;
    }
    cMemSystem::Lock();
    const bool ok = request.mMainArchive.PreAllocateSpaceToExtractHeader(true, true) &&
                    request.mMainArchive.FinishPreAllocationForDecompressing();
    cMemSystem::Unlock();
    if (!ok) {
        dbLog("Need space to decompress (%d)\n", static_cast<int32_t>(result.mSize));
        request.mMainArchive.Release();
        return false;
    }
    request.mFlags |= LOADREQ_SPACE_RESERVED;
    return true;
}

void cZoneAsyncLoader::QueueDecompressRequest(const tLoadCompletion& record, bool reserved) {
    cZoneLoadRequest* request = record.mRequest;
    if (request != nullptr) {
        ClearCurrent(request);
        if (!NeedsDecompression(*request, record.mResult)) {
            QueueObjectCreationRequest(record);
            return;
        }
    }
    // Waits outside every lock while the decompress thread makes room; a stopping loader gives up.
    while (mDecompressRing.IsFull() && !mStop.load()) {
        dbLog("cZoneAsyncLoader::QueueDecompressRequest - Queue is full!\n");
        SleepMs(0, false);
    }
    bool pushed;
    {
        cMutexLock lock(mDecompressRing.GetMutex());
        pushed = mDecompressRing.Push(record);
        if (pushed && reserved && request != nullptr && (request->mFlags & LOADREQ_SPACE_RESERVED) != 0)
            ++mReservedCount;
    }
    if (!pushed) {
        cZoneManager::PushLoadLogName("Queue is full in QueueDecompressRequest()!");
        dbAssert(0 && "Queue is full in QueueDecompressRequest()!");
        if (request != nullptr) FailWithoutData(record);
        return;
    }
    mDecompressSemaphore.Release(1);
    if (request != nullptr && record.mResult.mSize > BIG_LOAD_SIZE) {
        dbLog("[Warning] Avoid loading TOO big file(s) at once. Want to decompress this (size : %d)(File : %s)\n",
              static_cast<int32_t>(record.mResult.mSize), request->GetFileName());
        // Empty records hold ring room so fewer new reads start while a big one unpacks.
        const uint32_t empties = record.mResult.mSize / BIG_LOAD_SIZE;
        for (uint32_t i = 0; i < empties; ++i) QueueDecompressRequest(tLoadCompletion(), false);
    }
}

void cZoneAsyncLoader::DeferDecompression(const tLoadCompletion& record) {
    cZoneLoadRequest& request = *record.mRequest;
    dbLog("Defered decompression : %s\n", request.GetFileName());
    if ((request.mFlags & LOADREQ_DEFERRED) == 0) ++mDeferredCount;
    if (!request.CheckDeferralLimit(mFrameCount, mMemoryState.load())) {
        // At the limit the load fails once, as a missing asset, so streaming never stalls behind it.
        cZoneManager::PushLoadLogName("Out of memory in the load & decomp heap!");
        dbAssert(0 && "Out of memory in the load & decomp heap");
        cMemSystem::DumpHeap(cMemSystem::GetResourceHeap(ALLOCATION_CONTEXT_KIND));
        --mDeferredCount;
        request.mFlags &= ~LOADREQ_DEFERRED;
        AddMissingFile(request.GetFileName());
        FailWithoutData(record);
        return;
    }
    {
        cMutexLock lock(mDecompressRing.GetMutex());
        if (mDecompressRing.Push(record)) {
            mDecompressSemaphore.Release(1);
            return;
        }
    }
    QueueDecompressRequest(record, false);
}

bool cZoneAsyncLoader::DecompressStep() {
    if (NeedsReservationFirst()) {
        mDecompressing = true;
        cMutexLock lock(mDecompressRing.GetMutex());
        for (int32_t n = 0; n < mDecompressRing.CountLocked(); ++n) {
            tLoadCompletion& entry = mDecompressRing.At(n);
            if (entry.mRequest == nullptr || (entry.mRequest->mFlags & LOADREQ_SPACE_RESERVED) != 0) continue;
            if (!ReserveDecompressionSpace(*entry.mRequest, entry.mResult)) break;
            ++mReservedCount;
        }
        mDecompressing = false;
    }
    mDecompressBusy = true;
    mDecompressing = true;
    tLoadCompletion record;
    bool wasReserved = false;
    {
        cMutexLock lock(mDecompressRing.GetMutex());
        if (!mDecompressRing.Pop(&record)) {
            mDecompressing = false;
            mDecompressBusy = false;
            return false;
        }
        if (record.mRequest != nullptr && (record.mRequest->mFlags & LOADREQ_SPACE_RESERVED) != 0 &&
            mReservedCount > 0) {
            --mReservedCount;
            wasReserved = true;
        }
    }
    if (record.mRequest == nullptr) {
        mDecompressing = false;
        mDecompressBusy = false;
        return true;
    }
    cZoneLoadRequest& request = *record.mRequest;
    if (!wasReserved && !ReserveDecompressionSpace(request, record.mResult)) {
        DeferDecompression(record);
        mDecompressing = false;
        mDecompressBusy = false;
        return true;
    }
    mDecompressing = false;
    if (request.mMainArchive.GetDecompressedArray() != nullptr) request.mMainArchive.DecompressAllFiles();
    if ((request.mFlags & LOADREQ_DEFERRED) != 0) {
        request.mFlags &= ~LOADREQ_DEFERRED;
        --mDeferredCount;
    }
    QueueObjectCreationRequest(record);
    mDecompressBusy = false;
    return true;
}

// ---- Object creation rings and the main-thread step ----

void cZoneAsyncLoader::QueueObjectCreationRequest(const tLoadCompletion& record) {
    if (record.mRequest == nullptr) return;
    ClearCurrent(record.mRequest);
    cLoadCompletionRing& ring = *mCreationRings[record.mRequest->mPriority];
    // The main thread drains the ring under its own lock; waiting happens outside every other lock.
    while (!ring.Push(record)) {
        if (mStop.load()) {
            // A stopping loader cannot finish it: drop the data with the request.
            ReleaseFileHandle(record.mResult.mHandle);
            ReleaseRequest(record.mRequest);
            return;
        }
        dbLog("cZoneAsyncLoader::QueueObjectCreationRequest - Queue is full!\n");
        SleepMs(1, false);
    }
}

int32_t cZoneAsyncLoader::FirstWaitingPriority() {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->GetCount() > 0) return p;
    return -1;
}

bool cZoneAsyncLoader::TakeCreationRecord(tLoadCompletion* record) {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->Pop(record)) return true;
    return false;
}

void cZoneAsyncLoader::FinishRecord(const tLoadCompletion& record) {
    cZoneLoadRequest& request = *record.mRequest;
    if ((request.mFlags & LOADREQ_NAME_REGISTERED) != 0) RemoveFileInProcess(request.GetFileName());
    HandOver(request, record.mResult);
    if (GLOBALOBJ_GET_TYPE(request.mObjID) != GLOBALOBJTYPE_CLOTHING) ReleaseFileHandle(record.mResult.mHandle);
    ReleaseRequest(&request);
}

void cZoneAsyncLoader::Requeue(const tLoadCompletion& record) {
    cZoneLoadRequest& old = *record.mRequest;
    if ((old.mFlags & LOADREQ_NAME_REGISTERED) != 0) RemoveFileInProcess(old.GetFileName());
    ReleaseFileHandle(record.mResult.mHandle);
    old.FreeLoadBuffer();
    char name[LOADREQ_FILE_NAME_SIZE];
    memcpy(name, old.GetFileName(), sizeof(name));
    const tStreamParams params = old.mStreamParams;
    tAdditionalFileLoadGroup group;
    if (old.mAdditionalFileLoadGroup != nullptr) group = *old.mAdditionalFileLoadGroup;
    const int32_t priority = old.mPriority, assetType = old.mAssetType;
    const uint32_t id = old.mObjID;
    ReleaseRequest(&old);
    // The new request takes over; when it is refused the owner is told now.
    if (QueueLoadRequest(priority, assetType, name, id, 0, &group, &params, 0) == nullptr) {
        cZoneLoadRequest stand;
        stand.mObjID = id;
        stand.mAssetType = assetType;
        stand.mPriority = priority;
        stand.SetFileName(name);
        TellOwner(stand, ASYNCFILESTATUS_ERROR);
    }
}

bool cZoneAsyncLoader::CheckLowMemory() {
    ++mFrameCount;
    const tTicks start = ReadTimer();
    bool finishedLowPriority = false;
    for (;;) {
        const int32_t first = FirstWaitingPriority();
        if (first < 0) return true;
        if (first > 0 && finishedLowPriority && mMemoryState.load() >= 2) {
            if (mQueues[0]->GetCount() == 0) {
                dbLog("Low on memory. Keeping loaded buffers in memory.\n");
                return false;
            }
            // A loaded record of priority 1 or 2 gives its memory back and loads again later; one
            // without data, or of resident assets, stays for a later frame.
            tLoadCompletion record;
            if (!mCreationRings[first]->Peek(&record) || record.mRequest == nullptr ||
                (record.mRequest->mFlags & LOADREQ_RESIDENT) != 0 || record.mResult.mBuffer == nullptr) {
                dbLog("Low on memory. Keeping loaded buffers in memory.\n");
                return false;
            }
            mCreationRings[first]->Pop(&record);
            Requeue(record);
            continue;
        }
        tLoadCompletion record;
        if (!TakeCreationRecord(&record)) return true;
        if (record.mRequest->mPriority > 0) finishedLowPriority = true;
        FinishRecord(record);
        if (TimerDeltaSeconds(start, ReadTimer()) > FINISH_BUDGET_SECONDS) return true;
    }
}

// ---- The update pass ----

void cZoneAsyncLoader::Update() {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (fileSystem != nullptr && !fileSystem->GetSlotMutex().TryLock()) return;
    {
        cMutexLock lock(mLoaderMutex);
        const int32_t step = mLevelLoadingStep.load();
        if (step < 1 || step > 11) {
            mQueues[1]->Update(*this);
            mQueues[2]->Update(*this);
        }
        const int32_t queued = GetNumQueued();
        const int32_t rounds = queued > 1 ? queued : 1;
        for (int32_t round = 0; round < rounds; ++round) {
            cZoneLoadRequest* current = mCurrentRequest.load();
            if (current != nullptr) {
                switch (current->mLoadState) {
                    case LOADSTATE_IDLE:
                    case LOADSTATE_ABORTED: ClearCurrent(current); break;
                    case LOADSTATE_FINISHED:
                    case LOADSTATE_NOTHING_TO_LOAD: ReleaseRequest(current); break;
                    case LOADSTATE_DEFERRED: StartLoad(*current, false, 0, false); break;
                    default: break;
                }
                if (mCurrentRequest.load() != nullptr) break;
            }
            const bool roomToStart = mDecompressRing.GetCount() < DECOMPRESS_BACKLOG && mDeferredCount.load() == 0 &&
                                     !NeedsReservationFirst() &&
                                     (mQueues[0]->GetCount() > 0 || mMemoryState.load() < 3) && GetNumQueued() > 0;
            if (!roomToStart) break;
            int32_t from = 0;
            cZoneLoadRequest* request = nullptr;
            for (; from < NUM_PRIORITIES && request == nullptr; ++from)
                if (mQueues[from]->GetCount() > 0) request = mQueues[from]->Dequeue();
            --from;
            if (request == nullptr) break;
            mCurrentRequest = request;
            bool setHere = false;
            if (GLOBALOBJ_GET_TYPE(request->mObjID) != GLOBALOBJTYPE_STREAMEDWORLDTEXTURE &&
                IsFileInProcess(request->GetFileName()) && (request->mFlags & LOADREQ_ALREADY_IN_PROCESS) == 0) {
                request->mFlags |= LOADREQ_ALREADY_IN_PROCESS;
                setHere = true;
            }
            if (StartLoad(*request, false, 0, true)) {
                if (request->mLoadState == LOADSTATE_NOTHING_TO_LOAD || request->mLoadState == LOADSTATE_FINISHED) {
                    ReleaseRequest(request);
                    continue;
                }
                if (mCurrentRequest.load() != request) continue;
                break;
            }
            if (setHere || !IsFileInProcess(request->GetFileName())) request->mFlags &= ~LOADREQ_ALREADY_IN_PROCESS;
            request->mFlags |= LOADREQ_SET_TO_IGNORE;
            ClearCurrent(request);
            cZoneAsyncLoaderQueue& queue = *mQueues[from];
            cMutexLock queueLock(queue.GetMutex());
            if (queue.IsFull(false)) {
                cZoneManager::PushLoadLogName("Queue is full in Update()!");
                dbAssert(0 && "Queue is full in Update()!");
            }
            if (!queue.Enqueue(request)) {
                // No room to put it back: its owner is finished without data.
                request->mLoadState = LOADSTATE_READING;
                request->OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
            }
        }
    }
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Unlock();
}

// ---- Shutdown ----

void cZoneAsyncLoader::EmptyQueues() {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        cZoneAsyncLoaderQueue& queue = *mQueues[p];
        cMutexLock lock(queue.GetMutex());
        while (queue.GetCount() > 0) CancelLoadRequest(p, queue.Dequeue());
    }
}

void cZoneAsyncLoader::EmptyCreationRings() {
    tLoadCompletion record;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        while (mCreationRings[p]->Pop(&record)) {
            if (record.mRequest == nullptr) continue;
            // Shutdown finishes what was loaded without handing the data over.
            tAsyncFileOperation none = record.mResult;
            none.mBuffer = nullptr;
            none.mSize = 0;
            none.mStatus = ASYNCFILESTATUS_CANCELLED;
            HandOver(*record.mRequest, none);
            ReleaseFileHandle(record.mResult.mHandle);
            ReleaseRequest(record.mRequest);
        }
    }
}

void cZoneAsyncLoader::Shutdown() {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    cZoneLoadRequest* aborted = nullptr;
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Lock();
    {
        cMutexLock lock(mLoaderMutex);
        if (mBridge != nullptr) {
            // The level attaches it again when it next streams.
            mBridge->Detach();
            mBridge->CancelAll();
            mBridge = nullptr;
        }
        cZoneLoadRequest* current = mCurrentRequest.load();
        if (current != nullptr && current->mLoadState == LOADSTATE_READING) {
            // A read in flight still writes into its buffer: it is aborted now (no completion will be
            // delivered) and released once the operation has ended, below, outside the locks.
            if (GetAsyncFileSystemWithCallbacks() != nullptr)
                GetAsyncFileSystemWithCallbacks()->RemoveCallback(current, 0);
            // A completion delivered meanwhile already handed the record on; it finishes that way.
            if (current->mLoadState == LOADSTATE_READING) {
                current->mLoadState = LOADSTATE_ABORTED;
                aborted = current;
            }
        } else if (current != nullptr && current->mLoadState == LOADSTATE_DEFERRED) {
            ClearCurrent(current);
            CancelLoadRequest(current->mPriority, current);
        }
        mCurrentRequest = nullptr;
        EmptyQueues();
    }
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Unlock();
    if (aborted != nullptr) {
        if (aborted->mReadHandle != -1 && fileSystem != nullptr) {
            WaitForOperation(aborted->mReadHandle, false);
            fileSystem->ReleaseHandle(aborted->mReadHandle);
        }
        TellOwner(*aborted, ASYNCFILESTATUS_CANCELLED);
        ReleaseRequest(aborted);
    }
    while (mDecompressSemaphore.TryWait()) {
    }
    while (mDecompressBusy.load()) {
        EmptyCreationRings();
        SleepMs(1, false);
    }
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Lock();
    {
        cMutexLock lock(mLoaderMutex);
        // The creation rings are emptied first, so every record still waiting to unpack finds room there.
        EmptyCreationRings();
        tLoadCompletion record;
        for (;;) {
            {
                cMutexLock ringLock(mDecompressRing.GetMutex());
                if (!mDecompressRing.Pop(&record)) break;
            }
            if (record.mRequest == nullptr) continue;
            record.mRequest->FreeLoadBuffer();
            record.mResult.mBuffer = nullptr;
            record.mResult.mSize = 0;
            mCreationRings[record.mRequest->mPriority]->Push(record);
        }
        {
            cMutexLock ringLock(mDecompressRing.GetMutex());
            mReservedCount = 0;
        }
        EmptyCreationRings();
        ClearFilesInProcess();
        mDeferredCount = 0;
    }
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Unlock();
}

// ---- Threads ----

uint32_t cZoneAsyncLoader::UpdateThreadMain(void* parameter) {
    cZoneAsyncLoader& loader = *static_cast<cZoneAsyncLoader*>(parameter);
    loader.mStartSemaphore.Wait();
    while (!loader.mStop.load()) {
        loader.mUpdateSemaphore.Wait();
        if (loader.mStop.load()) break;
        loader.Update();
        if (loader.mCurrentRequest.load() != nullptr || loader.GetNumQueued() > 0) loader.mUpdateSemaphore.Release(1);
        if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
        SleepMs(2, false);
    }
    loader.mFinishedSemaphore.Release(1);
    return 0;
}

uint32_t cZoneAsyncLoader::DecompressThreadMain(void* parameter) {
    cZoneAsyncLoader& loader = *static_cast<cZoneAsyncLoader*>(parameter);
    while (!loader.mStop.load()) {
        loader.mDecompressSemaphore.Wait();
        if (loader.mStop.load()) break;
        const int32_t before = loader.mDeferredCount.load();
        loader.DecompressStep();
        if (loader.mDeferredCount.load() > before) SleepMs(3, false);
    }
    loader.mFinishedSemaphore.Release(1);
    return 0;
}

void cZoneAsyncLoader::StopThreads() {
    if (mThreadsRunning == 0) return;
    mStop = true;
    if (mUpdateThread >= 0) mUpdateSemaphore.Release(1);
    if (mDecompressThread >= 0) mDecompressSemaphore.Release(1);
    for (int32_t i = 0; i < mThreadsRunning; ++i) mFinishedSemaphore.Wait();
    if (mUpdateThread >= 0) JoinThread(mUpdateThread);
    if (mDecompressThread >= 0) JoinThread(mDecompressThread);
    mUpdateThread = mDecompressThread = -1;
    mThreadsRunning = 0;
}

// ---- The streaming system's bridge ----

void cZoneStreamingBridge::Attach(cZoneAsyncLoader* loader) {
    cMutexLock lock(mBridgeMutex);
    mLoader = loader;
    if (loader != nullptr) loader->SetStreamingBridge(this);
}

cZoneStreamingBridge::~cZoneStreamingBridge() {
    cMutexLock lock(mBridgeMutex);
    if (mLoader != nullptr && mLoader->GetStreamingBridge() == this) mLoader->SetStreamingBridge(nullptr);
}

void cZoneStreamingBridge::Detach() {
    cMutexLock lock(mBridgeMutex);
    mLoader = nullptr;
}

bool cZoneStreamingBridge::IsAttached() {
    cMutexLock lock(mBridgeMutex);
    return mLoader != nullptr;
}

bool cZoneStreamingBridge::RunMainStep() {
    cMutexLock lock(mBridgeMutex);
    return mLoader != nullptr && mLoader->CheckLowMemory();
}

int32_t cZoneStreamingBridge::LoaderPriority(int32_t streamingPriority) {
    if (streamingPriority == -1) return -1;
    if (streamingPriority == 1) return 1;
    if (streamingPriority == 2) return 0;
    return 2;
}

bool cZoneStreamingBridge::StartAsset(int32_t index, int32_t priority, void* data, uint32_t userWord) {
    (void)userWord;
    const auto* asset = static_cast<const tZoneStreamingAsset*>(data);
    const int32_t loaderPriority = LoaderPriority(priority);
    // An asset nobody wants any more (-1) is not queued.
    if (asset == nullptr || asset->mFileName == nullptr || loaderPriority < 0 || index < 0 || index > 0xFFFF)
        return false;
    cZoneAsyncLoader* loader;
    {
        // The loader's own locks come before the bridge's, so it is not held while queueing.
        cMutexLock lock(mBridgeMutex);
        loader = mLoader;
    }
    if (loader == nullptr) return false;
    const uint32_t id =
        MakeGlobalObjectId(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ, 0, GLOBALOBJ_NO_ZONE, static_cast<uint32_t>(index));
    cZoneLoadRequest* request = loader->QueueLoadRequest(loaderPriority, ASSETTYPE_STREAMINGSYSTEM, asset->mFileName,
                                                         id, 0, nullptr, asset->mParams, 0);
    if (request == nullptr) return false;
    request->mUserWord = GetAssetGeneration(index);
    return true;
}
