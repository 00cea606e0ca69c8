// One pooled load request of the asynchronous zone loader: its id decoding, reset, deferral rule, load
// buffer and the delivery of its read's single completion.
#include "source/common/ai/zonemanager/zoneloadrequest.h"

#include <cstring>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/systemlib/common/debug.h"

bool DecodeGlobalObjectId(uint32_t id, int32_t* zone, uint32_t* index) {
    const uint32_t type = GLOBALOBJ_GET_TYPE(id);
    const uint32_t zoneId = GLOBALOBJ_GET_ZONEID(id);
    if (type == GLOBALOBJTYPE_STATICGEOMETRY) {
        *zone = static_cast<int32_t>(zoneId);
        *index = GLOBALOBJ_GET_INDEX(id);
        return true;
    }
    if (type == GLOBALOBJTYPE_ZONEPROP) {
        *zone = static_cast<int32_t>(zoneId);
        *index = GLOBALOBJ_GET_INDEX(id) | (zoneId == GLOBALOBJ_NO_ZONE ? 0x40000000u : 0x80000000u);
        return true;
    }
    dbAssert(0 && "Invalid type!");
    *zone = -1;
    *index = 0xFFFFFFFFu;
    return false;
}

void cZoneLoadRequest::Acquire() {
    Release();
    mInUse = true;
}

void cZoneLoadRequest::Release() {
    // The readers look into the buffer: they go first.
    GiveFile(mMainFile);
    for (tSingleFileLoad*& file : mAdditionalFiles) GiveFile(file);
    FreeLoadBuffer();
    mLoadState = LOADSTATE_IDLE;
    mFlags = 0;
    mDeferralFrame = 0;
    mNumAdditionalLoad = 0;
    mReadHandle = -1;
    mReadSize = 0;
    mUserWord = 0;
    mOrderTicket = 0;
    mArchive = nullptr;
    mArchiveIndex = mArchiveNextIndex = -1;
    mDecompressedSize = 0;
    if (mAdditionalFileLoadGroup != nullptr) {
        if (mPools != nullptr) mPools->GiveGroup(mAdditionalFileLoadGroup);
        mAdditionalFileLoadGroup = nullptr;
    }
    mInUse = false;
}

namespace {
// A reader whose data went to the GPU helper is let go once the uploads queued before it are done.
void ReleaseFileAfterUploads(void* pools, void* file) {
    auto* single = static_cast<tSingleFileLoad*>(file);
    single->mReader.Release();
    single->mReleaseThroughGpu = false;
    if (pools != nullptr) static_cast<cLoadRequestPools*>(pools)->GiveSingleFileLoad(single);
}
}  // namespace

void cZoneLoadRequest::GiveFile(tSingleFileLoad*& file) {
    if (file == nullptr) return;
    if (file->mReleaseThroughGpu && GetGPUAssetCreationHelper().QueueCallback(ReleaseFileAfterUploads, mPools, file)) {
        file = nullptr;
        return;
    }
    ReleaseFileAfterUploads(mPools, file);
    file = nullptr;
}

bool cZoneLoadRequest::EnsureFiles() {
    if (mPools == nullptr) return false;
    if (mMainFile == nullptr && (mMainFile = mPools->TakeSingleFileLoad()) == nullptr) return false;
    mMainFile->mObjID = mObjID;
    mMainFile->mAssetType = mAssetType;
    mMainFile->mName = mFileName;
    const int32_t count = mAdditionalFileLoadGroup != nullptr ? mAdditionalFileLoadGroup->mNumAdditionFileLoad : 0;
    for (int32_t i = 0; i < count && i < MAX_ADDITIONAL_FILE_LOAD; ++i) {
        if (mAdditionalFiles[i] == nullptr && (mAdditionalFiles[i] = mPools->TakeSingleFileLoad()) == nullptr)
            return false;
        mAdditionalFiles[i]->mObjID = static_cast<uint32_t>(mAdditionalFileLoadGroup->mEntries[i].mObjID);
        mAdditionalFiles[i]->mAssetType = mAdditionalFileLoadGroup->mEntries[i].mAssetType;
    }
    return true;
}

bool cZoneLoadRequest::CheckDeferralLimit(int32_t frameCount, int32_t memoryState) {
    if ((mFlags & LOADREQ_DEFERRED) == 0) {
        mFlags |= LOADREQ_DEFERRED;
        mDeferralFrame = frameCount;
    }
    // While the unloader is freeing memory the wait is not the request's fault.
    if (memoryState > 1) mDeferralFrame = frameCount;
    return frameCount - mDeferralFrame < LOADREQ_DEFERRAL_LIMIT_FRAMES;
}

void* cZoneLoadRequest::AllocateLoadBuffer(uint32_t size, const tStreamParams& params, uint32_t granularity,
                                           bool force) {
    if (granularity == 0) granularity = 1;
    const uint64_t padded = AlignUp(size, granularity);
    uint32_t alignment = params.mAlignment > 0 ? static_cast<uint32_t>(params.mAlignment) : 4u;
    if (alignment < granularity) alignment = granularity;
    if (padded > 0xFFFFFFFFull) return nullptr;
    cMemSystem::Lock();
    void* buffer = nullptr;
    const uint64_t needed = padded + LOADREQ_BUFFER_RESERVE;
    if (force || (needed < cMemSystem::GetTotalFree(params.mHeap) &&
                  needed < cMemSystem::GetLargestFree(params.mHeap, alignment))) {
        buffer = cMemSystem::Allocate(static_cast<size_t>(padded), static_cast<uint32_t>(params.mMode), params.mHeap,
                                      params.mPool, nullptr, nullptr, 0, alignment);
    }
    cMemSystem::Unlock();
    return buffer;
}

void cZoneLoadRequest::FreeLoadBuffer() {
    if (mLoadBuffer == nullptr) return;
    // A buffer the GPU helper still reads from is freed after its uploads. The archive reader and the
    // file system allocate through the pool forms, which serve the default heap from the standard heap
    // when no game heap is set up: such a buffer is no block of a game heap.
    if ((mFlags & LOADREQ_GPU_BUFFER) == 0 || !GetGPUAssetCreationHelper().QueueFree(mLoadBuffer))
        cMemSystem::FreeAnyAddress(mLoadBuffer);
    mLoadBuffer = nullptr;
}

void cZoneLoadRequest::SetFileName(const char* name) {
    size_t length = name != nullptr ? strnlen(name, LOADREQ_FILE_NAME_SIZE - 1) : 0;
    if (length > 0) memcpy(mFileName, name, length);
    mFileName[length] = '\0';
}

void cZoneLoadRequest::OnFinished(const tAsyncFileOperation& operation) {
    // A late completion: the record was released, aborted or reused since this read started.
    const bool belongs = mInUse && (mLoadState == LOADSTATE_READING || mLoadState == LOADSTATE_LOADED) &&
                         (mReadHandle == -1 || operation.mHandle == mReadHandle);
    if (!belongs) {
        if (operation.mHandle != -1 && GetAsyncFileSystem() != nullptr)
            GetAsyncFileSystem()->ReleaseHandle(operation.mHandle);
        return;
    }
    mFlags &= ~LOADREQ_DEFERRED;
    mDeferralFrame = 0;
    mReadHandle = -1;

    tLoadCompletion completion;
    completion.mRequest = this;
    completion.mResult = operation;
    if (operation.mStatus != ASYNCFILESTATUS_DONE) {
        // The file is missing or the read failed: the owner is finished without data.
        if (mMissingSink != nullptr) mMissingSink(mSinkContext, mFileName);
        FreeLoadBuffer();
        completion.mResult.mBuffer = nullptr;
        completion.mResult.mSize = 0;
    }
    mLoadState = LOADSTATE_LOADED;
    if (mSink != nullptr) mSink(mSinkContext, completion);
}
