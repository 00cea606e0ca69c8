// The audio store's loading and unloading: load requests queued, read whole through the file system
// with callbacks and registered as the bank's assets (archives entry by entry), with reference counts,
// deferrals, archive limits with eviction, priority ageing and answers to the requesters.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/fileinfocache.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

namespace {
constexpr int32_t AUDIO_THREAD_LIST = cAudioLoadCallback::THREAD_LIST;
// The size of the path buffers in this code, terminator included; BuildLoadPath reports a path
// that does not fit instead of using a shortened one.
constexpr int32_t PATH_SIZE = 256;
// How long Stop waits for each unload message it posts, in milliseconds.
constexpr int32_t STOP_UNLOAD_WAIT_MS = 1000;

// Indexed by file type. A type without a creator stays null, and RegisterAsset answers
// ERROR_NOT_IMPLEMENTED for it.
tAudioAssetCreator gCreators[AUDIO_FILE_UNKNOWN + 1] = {};

// The archive and its file handle are read when a load starts and may be set from elsewhere, hence
// the atomics.
std::atomic<cBigFile*> gStreamedAssets{nullptr};
std::atomic<int32_t> gStreamedAssetsHandle{-1};

// The streaming system's priorities are the store's 0, 1 and 2; anything else asks for the lowest.
int32_t StreamingPriority(int32_t priority) { return priority >= 0 && priority <= 2 ? priority : 0; }

// The name after the last separator of a path.
const char* FileNameOf(const char* path) {
    // "sfx/ui\click" gives "click", as both kinds of slash count. A path without a separator comes
    // back whole, and one that ends in a separator gives an empty name.
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '/' || *at == '\\') name = at + 1;
    return name;
}

// The streaming system the store may read through now: its switch on and a reader behind it.
cStreamingSystem* UsableStreamingSystem() {
    // Asked anew for each load, so turning the switch off sends the next load to the file system.
    if (!IsStreamLoadPromotionOn()) return nullptr;
    cStreamingSystem* streaming = GetAudioStreamingSystem();
    return streaming != nullptr && streaming->IsAvailable() ? streaming : nullptr;
}

// A block the file system read into: it was made at the sector's alignment (at least the 4 asked for).
void FreeReadBuffer(void* block) {
    if (block == nullptr) return;
    // The sector size decides which form of delete matches: with 2048 the block was made with
    // aligned new and needs the aligned delete, while with no file system the 4 is below the
    // default alignment and the plain form is right. Mixing the two forms is undefined behaviour.
    const cAsyncFileSystem* files = GetAsyncFileSystem();
    const uint32_t sector = files != nullptr ? files->GetSectorSize() : 0;
    const uint32_t alignment = sector > 4 ? sector : 4;
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete[](block, std::align_val_t(alignment));
    else
        ::operator delete[](block);
}

// Cuts a text that is too long and always ends it with a terminator; null gives an empty name.
void CopyName(char* out, const char* text) {
    std::snprintf(out, AUDIO_ASSET_NAME_SIZE, "%s", text != nullptr ? text : "");
}
}  // namespace

// The handle is stored before the archive, so a thread that sees a newly set archive also finds
// its handle. No archive clears the handle to -1.
void SetAudioStreamedAssetsArchive(cBigFile* archive, int32_t fileHandle) {
    gStreamedAssetsHandle.store(archive != nullptr ? fileHandle : -1);
    gStreamedAssets.store(archive);
}

cBigFile* GetAudioStreamedAssetsArchive() { return gStreamedAssets.load(); }

// Only sound effects and samples take a creator; other types are ignored. A later call replaces
// the earlier creator.
void SetAudioAssetCreator(int32_t fileType, tAudioAssetCreator creator) {
    if (fileType == AUDIO_FILE_SOUND_EFFECT || fileType == AUDIO_FILE_SAMPLE) gCreators[fileType] = creator;
}

// Each token is kept once, so a requester that asks twice for the same asset while it loads gets
// one answer. Tokens beyond AUDIO_MAX_LOAD_HANDLERS are not kept.
void cAudioLoadRequest::AddHandler(int32_t token) {
    if (token == 0 || token == INVALID_HANDLE) return;
    for (int32_t i = 0; i < mHandlerCount; ++i)
        if (mHandlers[i] == token) return;
    if (mHandlerCount < AUDIO_MAX_LOAD_HANDLERS) mHandlers[mHandlerCount++] = token;
}

// Answers the load message held since HandleLoad, then releases its fields. The reply has to come
// first, as it is sent from that stored message.
void cAudioLoadRequest::SignalCompletion() {
    mCompletion.ReplyComplete();
    mCompletion.ReleaseFields();
}

// Turns the end of a file read into a message to the store, so that the request is changed only
// where the store handles its messages. The request travels as index and generation, not as a
// pointer, since its record may have been reused by then. The callback goes back to its pool at
// the end, so a caller must not touch it after this.
void cAudioLoadCallback::OnFinished(const tAsyncFileOperation& operation) {
    cAudioMessage done(AUDIOMSG_ASSET_LOADED);
    done.SetInt("FileCompletionStatus", operation.mStatus, true);
    done.SetObject("DataPointer", operation.mStatus == ASYNCFILESTATUS_DONE ? operation.mBuffer : nullptr, true);
    // Archive reads cover whole sectors: an entry of 1000 bytes read as 2048 reports 1000. A zero
    // mExactSize means the read's own size is right, and the smaller value wins, so no more is
    // reported than was read.
    const uint32_t size = mExactSize != 0 && mExactSize < operation.mSize ? mExactSize : operation.mSize;
    done.SetInt("DataSize", static_cast<int32_t>(size), true);
    done.SetInt("FileSize", static_cast<int32_t>(operation.mResult), true);
    done.SetInt("LoadRequestIndex", mRequestIndex, true);
    done.SetInt("LoadRequestGeneration", mRequestGeneration, true);
    done.SetInt("RefCount", mRefCount, true);
    // Without a store, or without room for the fields, the buffer has nobody to go to: it goes here.
    const int32_t store = cAudioStore::GetTargetId();
    if (store != INVALID_HANDLE && done.HasFields()) {
        PostToHandler(done, store);
    } else if (operation.mStatus == ASYNCFILESTATUS_DONE) {
        FreeReadBuffer(operation.mBuffer);
    }
    if (cAsyncFileSystem* files = GetAsyncFileSystem(); files != nullptr && operation.mHandle != INVALID_HANDLE)
        files->ReleaseHandle(operation.mHandle);
    if (cAudioStore* store = cAudioStore::Instance()) store->GetLoadCallbackPool().Free(this);
}

// The streaming system's form of the same message. It carries the streaming handle and the
// callback's index as well, because neither is given back here when the message can be posted:
// TakeBackStreamedLoad does that when the store handles it.
void cAudioLoadCallback::OnFinished(const tStreamingAssetRecord& record) {
    const tAsyncFileOperation& operation = record.mOperation;
    cAudioMessage done(AUDIOMSG_ASSET_LOADED);
    done.SetInt("FileCompletionStatus", operation.mStatus, true);
    done.SetObject("DataPointer", operation.mStatus == ASYNCFILESTATUS_DONE ? operation.mBuffer : nullptr, true);
    done.SetInt("DataSize", static_cast<int32_t>(operation.mSize), true);
    // A result of 0 falls back to the size of the read, so the file size is known whenever the
    // data size is.
    done.SetInt("FileSize", static_cast<int32_t>(operation.mResult != 0 ? operation.mResult : operation.mSize), true);
    done.SetInt("LoadRequestIndex", mRequestIndex, true);
    done.SetInt("LoadRequestGeneration", mRequestGeneration, true);
    done.SetInt("RefCount", mRefCount, true);
    // The cancel of every asset may come on another thread: the handle and this callback are taken back
    // where the store's request lives.
    done.SetInt("StreamingHandle", record.mAssetIndex, true);
    cAudioStore* store = cAudioStore::Instance();
    done.SetInt("LoadCallbackIndex", store != nullptr ? store->GetLoadCallbackPool().IndexOf(this) : -1, true);
    const int32_t target = cAudioStore::GetTargetId();
    if (target != INVALID_HANDLE && done.HasFields()) {
        PostToHandler(done, target);
        return;
    }
    if (operation.mStatus == ASYNCFILESTATUS_DONE) FreeReadBuffer(operation.mBuffer);
    if (cStreamingSystem* streaming = GetAudioStreamingSystem())
        streaming->ReleaseAsset(record.mAssetIndex);
    else
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: Streaming System unavailable to release asset handle %d.",
                    record.mAssetIndex);
}

// Runs first for every load completion. A file system load carries no streaming handle and returns
// at once, its callback having gone back already. The handle and callback are returned even when
// the request itself is no longer there.
void cAudioStore::TakeBackStreamedLoad(const cAudioMessage& message) {
    const int32_t handle = message.GetInt("StreamingHandle", -1);
    if (handle < 0) return;
    const int32_t index = message.GetInt("LoadCallbackIndex", -1);
    cAudioLoadRequest* request =
        GetLoadRequest(message.GetInt("LoadRequestIndex", -1), message.GetInt("LoadRequestGeneration", -1));
    // Cleared only while it is still the same handle, so a newer load in the same request would
    // keep its own.
    if (request != nullptr && request->mStreamingHandle == handle) request->mStreamingHandle = -1;
    if (cStreamingSystem* streaming = GetAudioStreamingSystem())
        streaming->ReleaseAsset(handle);
    else
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: Streaming System unavailable to release asset handle %d.",
                    handle);
    // The index is checked against the pool first, so the -1 sent when there was no store frees
    // nothing.
    if (mLoadRequestCallbackPool.IsInUse(index)) mLoadRequestCallbackPool.Free(mLoadRequestCallbackPool.GetRecord(index));
}

// An index alone could point at a record that was freed and taken again. The generation grows with
// each taking, so a late message carrying 4 does not match a record now at 5, and gets null.
cAudioLoadRequest* cAudioStore::GetLoadRequest(int32_t index, int32_t generation) {
    if (!mLoadRequestPool.IsInUse(index)) return nullptr;
    cAudioLoadRequest* request = mLoadRequestPool.GetRecord(index);
    return request->mGeneration == generation ? request : nullptr;
}

// Resets the fields a former user may have left. The request is on no list yet: the caller adds it
// to one or gives it back through FreeLoadRequest.
cAudioLoadRequest* cAudioStore::TakeLoadRequest() {
    cAudioLoadRequest* request = mLoadRequestPool.Allocate();
    if (request == nullptr) return nullptr;
    const int32_t generation = request->mGeneration + 1;
    request->mRefCount.store(0);
    request->mAssetName[0] = '\0';
    request->mAssetHash = -1;
    request->mBankId = 0;
    request->mHandlerCount = 0;
    request->mStatus = AUDIO_LOAD_STATUS_NEW;
    request->mCompletion.ReleaseFields();
    request->mEvictionRank = -1;
    request->mPriority = 0;
    request->mStreamingHandle = -1;
    // The start of the wait that AgePriority measures; each promotion starts it again.
    request->mStartTime = ReadTimer();
    request->mMemoryTracking = false;
    request->mGeneration = generation;
    return request;
}

// Drops the stored load message without replying to it, so a path that owes a reply calls
// SignalCompletion first. The request must be off its list by now.
void cAudioStore::FreeLoadRequest(cAudioLoadRequest* request) {
    if (request == nullptr) return;
    request->mCompletion.ReleaseFields();
    mLoadRequestPool.Free(request);
}

// Searches the pending, loading and loaded lists by bank and hash together. The list index is
// written only on a find, so callers set it to -1 beforehand.
cAudioLoadRequest* cAudioStore::FindRequest(int32_t bank, int32_t hash, int32_t* list) {
    for (int32_t i = 0; i < 3; ++i) {
        if (cAudioLoadRequest* found = mLoadLists[i].Find(bank, hash)) {
            if (list != nullptr) *list = i;
            return found;
        }
    }
    return nullptr;
}

// Without a usable token nothing is sent, so callers need not check whether an answer was wanted.
void cAudioStore::SendResponse(int32_t handler, uint32_t kind, int32_t assetHash, int32_t result) {
    if (handler == 0 || handler == INVALID_HANDLE) return;
    cAudioMessage answer(kind);
    answer.SetInt("AssetHash", assetHash, true);
    answer.SetInt("Result", result, true);
    PostToHandler(answer, handler);
}

// Posts a copy to the store's own handler, so the message is tried again later. Nothing is
// answered at this point, and callers return straight after.
void cAudioStore::RepostToSelf(const cAudioMessage& message) {
    cAudioMessage again(message);
    PostToHandler(again, GetToken());
}

int32_t cAudioStore::NextTrackingSerial() {
    // Runs up to 0x0FFFFFFE and starts again at 0, so a serial is never negative and stays apart
    // from the -1 that RegisterAsset uses for no tracking.
    mTrackingSerial = mTrackingSerial >= 0x0FFFFFFE ? 0 : mTrackingSerial + 1;
    return mTrackingSerial;
}

// ---- LoadAsset ----

void cAudioStore::HandleLoad(cAudioMessage& message) {
    char name[tAudioStringRecord::TEXT_SIZE];
    message.GetString(name, "AssetName", "");
    char folder[tAudioStringRecord::TEXT_SIZE];
    const bool hasFolder = message.FindString("FolderPath", folder, 0) && folder[0] != '\0';
    // 1. One folder load at a time.
    if (hasFolder && mLoadsInFlight.load() >= mFileSystemLoadLimit) {
        RepostToSelf(message);
        return;
    }
    int32_t bank = message.GetInt("BankId", 0);
    const int32_t refs = message.GetInt("RefCount", 1);
    tAudioHandlerToken handler;
    handler.Read(message, "ResponseHandler");
    // 0 stands for no handler, which both AddHandler and SendResponse pass over.
    const int32_t handlerToken = handler.mTokenBits == INVALID_HANDLE ? 0 : handler.mTokenBits;
    // 2. A request record.
    cAudioLoadRequest* request = TakeLoadRequest();
    // The record is taken before the lists are searched, so with the pool empty even a load of an
    // asset already held is refused.
    if (request == nullptr) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                    "Storage Error: Load Request Pool exhausted.  Increase size on initialization.");
        message.ReplyComplete();
        SendResponse(handlerToken, AUDIOMSG_LOAD_ANSWER, HashAssetName(name, nullptr),
                     AudioResult::ERROR_RESOURCE_EXHAUSTED);
        return;
    }
    // 3. Filled from the message.
    if (bank == TRY_ALL) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                    "Storage Warning: Bank ID should not be set to TRY_ALL for a load request.");
        bank = 0;
    }
    CopyName(request->mAssetName, name);
    int32_t hash = message.GetInt("AssetHash", -1);
    // -1 means the sender gave no hash, and the name's hash is used. With the bank it makes the
    // key for finding this asset again.
    if (hash == -1) hash = HashAssetName(name, nullptr);
    request->mAssetHash = hash;
    request->mBankId = bank;
    request->AddHandler(handlerToken);
    request->mPriority = message.GetInt("LoadPriority", 0);
    request->mMemoryTracking = message.GetBool("MemoryTracking", false);
    // The bank tables hold only the banks in use: a load into another bank registers nothing.
    if (bank < 0 || bank >= mNumBanks) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Invalid Bank ID (%d) for loading %s.", bank, name);
        FreeLoadRequest(request);
        message.ReplyComplete();
        SendResponse(handlerToken, AUDIOMSG_LOAD_ANSWER, hash, AudioResult::ERROR_BAD_PARAMETERS);
        return;
    }
    // 4. The same asset in the same bank.
    int32_t list = -1;
    cAudioLoadRequest* found = FindRequest(bank, hash, &list);
    // A forced reload drops the loaded request with all its references, and the new request starts
    // with this message's count alone. A request still pending or loading is not forced; it is
    // joined as usual.
    if (found != nullptr && list == AUDIO_LOAD_LIST_LOADED && message.GetBool("ForceReload", false)) {
        found->mRefCount.store(0);
        UnloadRequestAssets(found);
        mLoadLists[AUDIO_LOAD_LIST_LOADED].Remove(found);
        FreeLoadRequest(found);
        found = nullptr;
    }
    if (found != nullptr) {
        // The request already there takes over, so the new record goes back unused.
        FreeLoadRequest(request);
        // No references on the loading list means the load was cancelled and its completion is
        // still to come. The message goes round until that completion has taken the old request
        // off the list, and then loads afresh.
        if (list == AUDIO_LOAD_LIST_LOADING && found->mRefCount.load() < 1) {
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage Warning: Deferring load of canceled asset %s.",
                        found->mAssetName);
            RepostToSelf(message);
            return;
        }
        // From here on the references add up: two loads of one reference each need two unloads.
        found->mRefCount.fetch_add(refs);
        message.ReplyComplete();
        // Still on its way: the handler joins the request and gets its answer when the read
        // completes. For a loaded asset the answer goes out at once, below.
        if (list != AUDIO_LOAD_LIST_LOADED) {
            found->AddHandler(handlerToken);
            return;
        }
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %s already loaded (%d refs).", found->mAssetName,
                    found->mRefCount.load());
        SendResponse(handlerToken, AUDIOMSG_LOAD_ANSWER, hash, AudioResult::SUCCESS);
        return;
    }
    // 5. Queued and started when a read is free.
    request->mRefCount.fetch_add(refs);
    // The message is kept in the request, and its reply waits for SignalCompletion at the end or
    // cancel of the load.
    request->mCompletion = message;
    mLoadLists[AUDIO_LOAD_LIST_PENDING].Add(request);
    StartNextLoad(request, &message);
}

// ---- StartNextLoad ----

bool cAudioStore::BuildLoadPath(const cAudioLoadRequest& request, const cAudioMessage* message, char* path,
                                int32_t size) const {
    // The message can hold several "FolderPath" fields, and they are joined in order without
    // separators. A later piece is left out once name and folders would reach 128 characters: a
    // name of 20, folders of 60 and a piece of 50 make 130, so the join stops there.
    char slice[tAudioStringRecord::TEXT_SIZE];
    char folder[PATH_SIZE] = {};
    int32_t folderLength = 0;
    const int32_t nameLength = static_cast<int32_t>(std::strlen(request.mAssetName));
    for (int32_t i = 0; message != nullptr && message->FindString("FolderPath", slice, i); ++i) {
        const int32_t sliceLength = static_cast<int32_t>(std::strlen(slice));
        if (i > 0 && nameLength + folderLength + sliceLength >= 128) break;
        // Keeps one byte for the terminator.
        if (folderLength + sliceLength >= PATH_SIZE) break;
        std::memcpy(folder + folderLength, slice, static_cast<size_t>(sliceLength));
        folderLength += sliceLength;
        folder[folderLength] = '\0';
    }
    // A folder gets a backslash before the name; the root path is used as it stands and has to
    // bring its own separator.
    const int written = folderLength > 0 ? std::snprintf(path, static_cast<size_t>(size), "%s\\%s", folder, request.mAssetName)
                                         : std::snprintf(path, static_cast<size_t>(size), "%s%s", mRootPath, request.mAssetName);
    // snprintf returns the length it would have needed, so this is false for a path that was cut.
    return written > 0 && written < size;
}

void cAudioStore::StartNextLoad(cAudioLoadRequest* request, cAudioMessage* message) {
    cAudioLoadList& pending = mLoadLists[AUDIO_LOAD_LIST_PENDING];
    // 1. The given request, or the first pending one.
    if (request == nullptr) {
        // Takes the first filled slot of the list. Priority plays no part in which pending request
        // starts next.
        for (int32_t slot = 0; slot < pending.GetCapacity() && request == nullptr; ++slot) request = pending.GetAt(slot);
        if (request == nullptr) {
            if (message != nullptr) message->ReplyComplete();
            return;
        }
        // A request started later uses the root path: the folder was the message's that queued it.
        if (message != nullptr && message->GetKind() != AUDIOMSG_LOAD_ASSET) message = nullptr;
    }
    // 2. The streaming system's limit while it may be used, else the file system's.
    cStreamingSystem* streaming = UsableStreamingSystem();
    // The two ways of reading have limits of their own, while the reads in flight share one
    // counter.
    const int32_t limit = streaming != nullptr ? mStreamingLoadLimit : mFileSystemLoadLimit;
    // The request stays pending, and UpdatePass tries again on a later pass.
    if (mLoadsInFlight.load() >= limit) return;
    // 3. A callback.
    cAudioLoadCallback* callback = mLoadRequestCallbackPool.Allocate();
    // Checked before the request changes lists, so running out of callbacks leaves it pending for
    // another try.
    if (callback == nullptr) {
        if (message != nullptr) message->ReplyComplete();
        return;
    }
    // 4. From pending to loading.
    pending.Remove(request);
    // On the loading list before any read starts: HandleLoadComplete accepts only requests it
    // finds there, and a failure can be delivered before this method returns.
    mLoadLists[AUDIO_LOAD_LIST_LOADING].Add(request);
    // Gives the request credit for its time in the queue before the streaming system is told its
    // priority.
    AgePriority(request, ReadTimer());
    // HandleLoadComplete takes this off again when it settles the request.
    const int32_t inFlight = mLoadsInFlight.fetch_add(1) + 1;
    callback->mRequestIndex = mLoadRequestPool.IndexOf(request);
    callback->mRequestGeneration = request->mGeneration;
    callback->mRefCount = request->mRefCount.load();
    callback->mStreamingHandle = -1;
    callback->mExactSize = 0;
    // 5. The path.
    char path[PATH_SIZE];
    // A path that did not fit becomes empty. It then matches neither a loose file nor an archive
    // entry, and the load ends as a failure through the normal completion.
    if (!BuildLoadPath(*request, message, path, PATH_SIZE)) path[0] = '\0';
    // 6. A loose file known to the file information cache, else an entry of the streamed-assets archive,
    // else the whole file read at once (without a line and without the streaming system).
    cFileInfoCache* known = cFileSystem::GetFileInfoCache();
    uint32_t size = 0;
    const bool loose = known != nullptr && path[0] != '\0' && known->Find(path, false, &size);
    // A loose file wins over the archive, which is not even looked at then.
    cBigFile* archive = loose || path[0] == '\0' ? nullptr : GetAudioStreamedAssetsArchive();
    int32_t entry = -1;
    // The archive is searched by bare file name, so the folder makes no difference there.
    if (archive != nullptr && !archive->FindFile(FileNameOf(path), &entry)) archive = nullptr;
    // 7. The streaming system first.
    if (streaming != nullptr && (loose || archive != nullptr) &&
        StartStreamingLoad(*streaming, request, callback, loose ? path : FileNameOf(path), inFlight, limit, path))
        return;
    if (archive != nullptr) {
        // 9. The archive's entry.
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Load Request / BigFile - %s (%d/%d)", path, inFlight,
                    limit);
        // On false no callback was started, so the failed operation is handed to it here. The
        // request then ends through HandleLoadComplete like any other, and its handlers are
        // answered.
        if (!StartArchiveEntryLoad(*archive, entry, callback, path)) {
            tAsyncFileOperation failed = {-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1};
            callback->OnFinished(failed);
        }
        return;
    }
    // 8. A loose or plain file, whole.
    if (loose)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Load Request / AFS - %s (%d/%d)", path, inFlight, limit);
    cAsyncFileSystemWithCallbacks* files = GetAsyncFileSystemWithCallbacks();
    tAsyncAllocParams params;
    params.mPool = MAP_TEMP;
    params.mHeap = mLoadHeap;
    params.mMode = MEM_TEMP;
    params.mAlignment = 4;
    const int32_t handle = files != nullptr && path[0] != '\0' ? files->ReadFile(path, params, callback, AUDIO_THREAD_LIST)
                                                               : INVALID_HANDLE;
    // A read that could not start is reported through the file system's callback list if possible.
    if (handle == INVALID_HANDLE && (files == nullptr || !files->PostFailure(callback, AUDIO_THREAD_LIST))) {
        // Nobody will call the callback: the failure is delivered here.
        tAsyncFileOperation failed = {-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1};
        callback->OnFinished(failed);
    }
}

bool cAudioStore::StartStreamingLoad(cStreamingSystem& streaming, cAudioLoadRequest* request,
                                     cAudioLoadCallback* callback, const char* file, int32_t inFlight, int32_t limit,
                                     const char* path) {
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Load Request / Streaming System: %s (%d/%d)", path, inFlight,
                limit);
    tStreamParams params;
    params.mPool = MAP_TEMP;
    // The streaming heap is used when one was set; -1 means none, and the load heap serves.
    params.mHeap = mStreamingTempHeap != -1 ? mStreamingTempHeap : mLoadHeap;
    params.mMode = MEM_TEMP;
    params.mAlignment = 4;
    tStreamingAssetRequest asset;
    asset.mFileName = file;
    asset.mParams = &params;
    // The request's priority is passed on here, and later changes go through SetStreamingPriority.
    const int32_t handle = streaming.AddAsset(&asset, StreamingPriority(request->mPriority), callback, 0);
    // An asset the reader would not start stays invalid until it is released; only this thread adds.
    if (handle >= 0 && streaming.GetAssetStatus(handle) != ASSET_INVALID) {
        callback->mStreamingHandle = handle;
        // Kept in the request too, so that an unload can cancel the read and a promotion can reach
        // it.
        request->mStreamingHandle = handle;
        return true;
    }
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                "Storage: Load Request Failed / Streaming System: %s (%d/%d) / (will retry via AFS/BigFile)", path,
                inFlight, limit);
    // A refused asset is released before falling back, and both stored handles stay -1, so the
    // request counts as a file system load from here on.
    if (handle >= 0) streaming.ReleaseAsset(handle);
    return false;
}

// Returns true once the read is under way, and from then on the buffer belongs to the read and its
// completion. On false no buffer is left behind, and the caller has to report the failure.
bool cAudioStore::StartArchiveEntryLoad(cBigFile& archive, int32_t entry, cAudioLoadCallback* callback,
                                        const char* path) {
    cAsyncFileSystemWithCallbacks* files = GetAsyncFileSystemWithCallbacks();
    const cAsyncFileSystem* system = GetAsyncFileSystem();
    tBigFileEntry record;
    if (files == nullptr || system == nullptr || !archive.GetEntry(entry, &record)) return false;
    // The bytes one read of the entry covers, or its unpacked size when larger, at the file system's
    // granularity, with room to unpack a packed entry in place.
    const uint32_t sector = system->GetSectorSize();
    const uint32_t alignment = sector > 4 ? sector : 4;
    const uint32_t unpacked = record.mCompression != BIG_FILE_COMPRESSION_NONE ? record.mUncompressedSize : 0;
    // A packed entry may need more room unpacked than packed, so the larger of the two sizes the
    // block.
    const uint64_t covered = std::max<uint64_t>(archive.GetRunLength(entry, 0), unpacked);
    // Rounds up to whole units: 5000 bytes at an alignment of 2048 become 6144. The sums are
    // 64-bit so that sizes near 4 GB do not wrap before the test below.
    const uint64_t read = (covered + alignment - 1) / alignment * alignment;
    const uint64_t wanted = read + GetCompressionMargin(record.mCompression);
    const uint64_t largest = cMemSystem::GetLargestFree(mLoadHeap, alignment);
    // The largest free block is what counts, not the total free memory, since the buffer has to be
    // in one piece. The first test keeps the size within the 32 bits passed to the read.
    if (wanted > 0xFFFFFFFFull || wanted > largest) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage: Error - Cannot load %s.  Heap %d.  Mem required: %d Mem Free: %d",
                    path, mLoadHeap, static_cast<int32_t>(wanted), static_cast<int32_t>(largest));
        return false;
    }
    void* buffer = operator new[](static_cast<size_t>(wanted), MAP_TEMP, mLoadHeap, MEM_TEMP, alignment);
    if (buffer == nullptr) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "could not allocate buffer for file %s, size %d", path,
                    static_cast<int32_t>(wanted));
        return false;
    }
    // The read covers the entry rounded up to its alignment: the creator gets its exact bytes.
    callback->mExactSize = record.mCompression != BIG_FILE_COMPRESSION_NONE ? record.mUncompressedSize : record.mStoredSize;
    tBigFileRun run;
    run.mFileHandle = gStreamedAssetsHandle.load();
    if (archive.ReadFileAsync(entry, &buffer, callback, &run, true, AUDIO_THREAD_LIST,
                              static_cast<uint32_t>(wanted)) < 0) {
        FreeReadBuffer(buffer);
        return false;
    }
    return true;
}

// ---- LoadComplete ----

void cAudioStore::HandleLoadComplete(cAudioMessage& message) {
    // Comes before the request is looked up, so a completion that belongs to nobody still returns
    // its streaming handle and callback.
    TakeBackStreamedLoad(message);
    int32_t status = message.GetInt("FileCompletionStatus", ASYNCFILESTATUS_ERROR);
    void* data = message.GetObject("DataPointer", nullptr);
    const uint32_t dataSize = static_cast<uint32_t>(message.GetInt("DataSize", 0));
    const uint32_t fileSize = static_cast<uint32_t>(message.GetInt("FileSize", 0));
    const int32_t refs = message.GetInt("RefCount", 1);
    cAudioLoadRequest* request =
        GetLoadRequest(message.GetInt("LoadRequestIndex", -1), message.GetInt("LoadRequestGeneration", -1));
    // A completion whose request has moved on belongs to nobody: its buffer goes and nothing else changes.
    if (request == nullptr || mLoadLists[AUDIO_LOAD_LIST_LOADING].Find(request->mBankId, request->mAssetHash) != request) {
        FreeReadBuffer(data);
        return;
    }
    // The result sent to the handlers when the read did not succeed.
    int32_t result = AudioResult::ERROR_BAD_DATA;
    mLoadLists[AUDIO_LOAD_LIST_LOADING].Remove(request);
    // All references were dropped during the read, so even data that arrived whole is treated as
    // cancelled and not registered.
    if (request->mRefCount.load() < 1) status = ASYNCFILESTATUS_CANCELLED;
    // The answers go out after the request may be gone.
    const int32_t hash = request->mAssetHash;
    int32_t handlers[AUDIO_MAX_LOAD_HANDLERS];
    const int32_t handlerCount = request->mHandlerCount;
    // Copied because a failed request is freed below, before its handlers are answered.
    std::copy(request->mHandlers, request->mHandlers + handlerCount, handlers);
    if (status == ASYNCFILESTATUS_DONE) {
        request->mStatus = AUDIO_LOAD_STATUS_LOADED;
        request->mStreamingHandle = -1;
        // The request joins the loaded list before its file is registered, so MakeRoomForArchive
        // already counts it.
        mLoadLists[AUDIO_LOAD_LIST_LOADED].Add(request);
        result = RegisterLoadedFile(request, request->mAssetName, data, dataSize, fileSize);
        // The read buffer goes as soon as registration returns, so nothing may keep pointing into
        // it.
        FreeReadBuffer(data);
        // Sorted once for the whole file, not for each asset an archive brings.
        SortBank(request->mBankId);
        request->SignalCompletion();
    } else {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage Warning: Unable to load %s (AFS error code: %d).",
                    request->mAssetName, status);
        request->mStreamingHandle = -1;
        request->SignalCompletion();
        const int32_t held = request->mRefCount.load();
        if (refs > held)
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO,
                        "Storage Warning: Requested RefCount out of sync with pending load request (%d > %d).", refs,
                        held);
        // A failed request is on no list any more: it goes once its answers are out, whatever references
        // came during the read, so that it is never left behind unreachable.
        FreeLoadRequest(request);
        FreeReadBuffer(data);
    }
    // The counter drops before the answers go out.
    mLoadsInFlight.fetch_sub(1);
    for (int32_t i = 0; i < handlerCount; ++i) SendResponse(handlers[i], AUDIOMSG_LOAD_ANSWER, hash, result);
}

// ---- Registration ----

int32_t cAudioStore::RegisterLoadedFile(cAudioLoadRequest* request, const char* fileName, const void* data,
                                        uint32_t dataSize, uint32_t fileSize) {
    // The name decides the kind. For an archive the method comes back here for each of its
    // entries, so an entry may itself be an archive.
    const int32_t type = GetAudioFileType(fileName);
    if (type == AUDIO_FILE_ARCHIVE) {
        // Only the outermost archive is checked against the bank's limit; nested ones belong to
        // the same request.
        if (mArchiveDepth == 0) {
            const int32_t room = MakeRoomForArchive(request, fileName);
            if (room != AudioResult::SUCCESS) return room;
        }
        const int32_t result = RegisterArchive(request, fileName, data, dataSize);
        if (result != AudioResult::SUCCESS)
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Loading bank %s (%d/%d bytes). ERROR = %d",
                        fileName, static_cast<int32_t>(dataSize), static_cast<int32_t>(fileSize), result);
        return result;
    }
    if (type == AUDIO_FILE_UNKNOWN) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Unknown asset type for file: %s", fileName);
        return AudioResult::ERROR_NOT_IMPLEMENTED;
    }
    const int32_t result = RegisterAsset(request, fileName, data, dataSize, fileSize, type);
    if (result != AudioResult::SUCCESS)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Loading asset %s/%s (%d/%d bytes). ERROR = %d\n",
                    request->mAssetName, fileName, static_cast<int32_t>(dataSize), static_cast<int32_t>(fileSize),
                    result);
    return result;
}

// Runs before the archive is opened, so an eviction comes before any of the new assets are
// created. A limit of 0 or less means no limit.
int32_t cAudioStore::MakeRoomForArchive(cAudioLoadRequest* request, const char* fileName) {
    const int32_t bank = request->mBankId;
    const int32_t limit = GetBankArchiveLimit(bank);
    if (limit <= 0) return AudioResult::SUCCESS;
    const cAudioLoadList& loaded = mLoadLists[AUDIO_LOAD_LIST_LOADED];
    int32_t archives = 0;
    for (int32_t slot = 0; slot < loaded.GetCapacity(); ++slot) {
        const cAudioLoadRequest* other = loaded.GetAt(slot);
        // Counts the loaded requests of the bank, the new one included. With a limit of 2 and two
        // already loaded the count is 3, and one has to go.
        if (other != nullptr && other->mBankId == bank) ++archives;
    }
    if (archives <= limit) return AudioResult::SUCCESS;
    // Policy 0 refuses the new archive, policy 1 evicts an older one, and other values are refused
    // as not implemented.
    const int32_t policy = GetBankArchivePolicy(bank);
    if (policy == 0) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage Warning: Max banks reached for bank %d.  Cannot load %s.\n",
                    bank, fileName);
        return AudioResult::ERROR_RESOURCE_EXHAUSTED;
    }
    if (policy != 1) return AudioResult::ERROR_NOT_IMPLEMENTED;
    // The lowest eviction rank goes; on ties the first in pool order.
    cAudioLoadRequest* victim = nullptr;
    for (int32_t i = 0; i < mLoadRequestPool.GetCount(); ++i) {
        if (!mLoadRequestPool.IsInUse(i)) continue;
        cAudioLoadRequest* other = mLoadRequestPool.GetRecord(i);
        // The new request is never its own victim, and only requests on the loaded list qualify.
        if (other == request || other->mBankId != bank || loaded.Find(bank, other->mAssetHash) != other) continue;
        if (victim == nullptr || other->mEvictionRank < victim->mEvictionRank) victim = other;
    }
    if (victim == nullptr) return AudioResult::SUCCESS;
    cAudioMessage unload(AUDIOMSG_UNLOAD_ASSET);
    unload.SetInt("BankId", bank, true);
    unload.SetString("AssetName", victim->mAssetName, true);
    unload.SetInt("AssetHash", victim->mAssetHash, true);
    // The full count is dropped in one go, so the unload is the last one and takes effect here.
    // Without an "ExecuteTimestamp" it is not put off, and without a handler nobody is answered.
    unload.SetInt("RefCount", victim->mRefCount.load(), true);
    HandleUnload(unload);
    return AudioResult::SUCCESS;
}

int32_t cAudioStore::RegisterArchive(cAudioLoadRequest* request, const char* fileName, const void* data,
                                     uint32_t dataSize) {
    // Bounds the recursion through RegisterLoadedFile, so archives nested in one another cannot
    // exhaust the stack.
    if (mArchiveDepth >= AUDIO_MAX_ARCHIVE_DEPTH) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: %s is nested deeper than %d archives.", fileName,
                    AUDIO_MAX_ARCHIVE_DEPTH);
        return AudioResult::ERROR_BAD_DATA;
    }
    if (data == nullptr || dataSize == 0) return AudioResult::ERROR_BAD_DATA;
    cBigFile archive;
    // The reader checks the image against what its header declares before anything is read from it.
    if (!archive.SetBuffer(fileName, const_cast<void*>(data), dataSize, false, true)) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: %s is not an archive.", fileName);
        return AudioResult::ERROR_BAD_DATA;
    }
    // Raised for the length of the loop and lowered once after it. A return added in between would
    // leave the depth too high for later loads.
    ++mArchiveDepth;
    const int32_t entries = archive.GetNumFiles();
    int32_t loaded = 0;
    for (int32_t i = 0; i < entries; ++i) {
        tBigFileEntry entry;
        const char* name = archive.GetFileName(i);
        if (!archive.GetEntry(i, &entry) || name == nullptr ||
            static_cast<uint64_t>(entry.mDataOffset) + entry.mStoredSize > dataSize) {
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: entry %d of %s lies outside it.", i, fileName);
            continue;
        }
        void* loose = nullptr;
        uint32_t size = 0;
        // With this setting a loose file of the entry's name under the root path takes the place
        // of the archived one. A missing or empty loose file falls back to the entry.
        if (GetEngineSettingBool(AUDIO_ENGINE_SETTING_PREFER_LOOSE)) {
            char path[PATH_SIZE];
            std::snprintf(path, sizeof(path), "%s%s", mRootPath, name);
            uint32_t looseSize = 0;
            loose = cFileSystem::LoadFile(path, MAP_TEMP, mLoadHeap, MEM_TEMP, 4, &looseSize);
            if (loose != nullptr && looseSize == 0) {
                FreeReadBuffer(loose);
                loose = nullptr;
            }
            size = looseSize;
        }
        const void* bytes = loose;
        void* copied = nullptr;
        if (bytes == nullptr) {
            // The reader gets the entry's exact bytes; a compressed entry comes back in a block of its own.
            copied = archive.IsFileDataCopied(i) ? archive.GetFileData(i, &size, mLoadHeap) : nullptr;
            bytes = copied != nullptr ? copied : archive.GetFileData(i, &size);
        }
        // One bad entry does not stop the others. Assets that did register stay, but the archive
        // as a whole then reports ERROR_BAD_DATA.
        if (bytes != nullptr && RegisterLoadedFile(request, name, bytes, size, size) == AudioResult::SUCCESS) ++loaded;
        // Both temporary blocks go right after registration, each with the form of delete that
        // fits how it was made.
        FreeReadBuffer(loose);
        if (copied != nullptr) ::operator delete[](copied);
    }
    --mArchiveDepth;
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %d/%d assets loaded from %s (%d refs).", loaded, entries,
                fileName, request->mRefCount.load());
    return loaded == entries ? AudioResult::SUCCESS : AudioResult::ERROR_BAD_DATA;
}

int32_t cAudioStore::RegisterAsset(cAudioLoadRequest* request, const char* name, const void* data, uint32_t dataSize,
                                   uint32_t fileSize, int32_t fileType) {
    const int32_t bank = request->mBankId;
    if (bank < 0 || bank >= mNumBanks) return AudioResult::ERROR_BAD_PARAMETERS;
    tAudioAssetBank& record = mAssetBanks[bank];
    // The hash depends on the archive's name as well as the asset's own.
    const int32_t hash = HashAssetName(name, request->mAssetName);
    // 1. Already held: one more reference and owner.
    if (mArchiveDepth == 0) {
        // A file loaded on its own may already be in the bank through another request. It is then
        // shared: this request becomes an owner, and the asset stays until its last reference
        // goes.
        if (cAudioAsset* held = GetAsset(bank, hash)) {
            held->AddReference();
            held->AddOwner(request);
            return AudioResult::SUCCESS;
        }
    }
    // 2. Room in the bank.
    if (record.mNumAssets >= record.mMaxAssets) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Audio Store Error: Out of asset slots (bank id = %d, max size = %d)\n",
                    bank, record.mMaxAssets);
        return AudioResult::ERROR_RESOURCE_EXHAUSTED;
    }
    // 3. Made by the creator of its kind.
    tAudioAssetCreator creator = gCreators[fileType];
    if (creator == nullptr) return AudioResult::ERROR_NOT_IMPLEMENTED;
    tAudioAssetSource source;
    source.mName = name;
    source.mArchiveName = request->mAssetName;
    source.mData = data;
    source.mDataSize = dataSize;
    source.mFileSize = fileSize;
    source.mBankId = bank;
    // The asset is made in its bank's heap, not in the load heap that held the file.
    source.mHeap = mBankHeap[bank];
    source.mTrackingSerial = request->mMemoryTracking ? NextTrackingSerial() : -1;
    cAudioAsset* asset = nullptr;
    const int32_t made = creator(source, &asset);
    // A creator that reports success but hands back no asset is treated as bad data.
    if (made != AudioResult::SUCCESS || asset == nullptr) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Asset %s/%s failed to load.", request->mAssetName,
                    name);
        return made != AudioResult::SUCCESS ? made : AudioResult::ERROR_BAD_DATA;
    }
    // 4. Entered in the bank.
    asset->SetAssetHash(hash);
    // One reference goes with each owner; UnloadRequestAssets removes them as a pair.
    asset->AddReference();
    asset->AddOwner(request);
    // Added at the end, which breaks the order, so the bank is marked for SortBank.
    record.mEntries[record.mNumAssets++] = {hash, asset};
    record.mIsSorted = false;
    if (asset->GetKind() == AUDIO_ASSET_SOUND_EFFECT) {
        // A full list is resolved before the next one goes on, so nothing is written past it.
        if (mUnresolvedCount >= mUnresolvedCapacity) SortBank(bank);
        if (mUnresolvedCount < mUnresolvedCapacity) mUnresolved[mUnresolvedCount++] = asset;
    }
    return AudioResult::SUCCESS;
}

// ---- Unloading ----

int32_t cAudioStore::UnloadRequestAssets(cAudioLoadRequest* request) {
    // Takes the request off every asset it owns in its bank, and removes those left without
    // references. Assets shared with another request stay. Returns the number removed, which can
    // be lower than the number it owned.
    const int32_t bank = request->mBankId;
    if (bank < 0 || bank >= mNumBanks) return 0;
    tAudioAssetBank& record = mAssetBanks[bank];
    int32_t removed = 0;
    for (int32_t i = 0; i < record.mNumAssets;) {
        cAudioAsset* asset = record.mEntries[i].mAsset;
        // The index moves on only when the entry stays.
        if (asset == nullptr || !asset->IsOwnedBy(request)) {
            ++i;
            continue;
        }
        asset->RemoveOwner(request);
        if (asset->DropReference() > 0) {
            ++i;
            continue;
        }
        // Playing instances stop first; then the asset lets its data go.
        ReleaseInstancesOfAsset(record.mEntries[i].mHash);
        // Unresolved sound effects leave the list with it.
        for (int32_t u = 0; u < mUnresolvedCount; ++u)
            if (mUnresolved[u] == asset) mUnresolved[u] = mUnresolved[--mUnresolvedCount];
        asset->Release();
        // The last entry fills the gap: removing index 1 of four moves index 3 there, and i stays
        // at 1 so that the moved entry is looked at too.
        record.mEntries[i] = record.mEntries[--record.mNumAssets];
        record.mEntries[record.mNumAssets] = {0, nullptr};
        record.mIsSorted = false;
        ++removed;
    }
    if (removed > 0) {
        // Changes only when an entry really went.
        ++mBankGeneration[bank];
        SortBank(bank);
    }
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Unloading %s from bank %d removed %d assets.",
                request->mAssetName, bank, removed);
    return removed;
}

void cAudioStore::HandleUnload(cAudioMessage& message) {
    int32_t result = AudioResult::SUCCESS;
    char name[tAudioStringRecord::TEXT_SIZE];
    message.GetString(name, "AssetName", "");
    const int32_t bank = message.GetInt("BankId", 0);
    int32_t hash = message.GetInt("AssetHash", -1);
    // The same rule as in HandleLoad, so an unload by name finds what a load by name made.
    if (hash == -1) hash = HashAssetName(name, nullptr);
    const int32_t refs = message.GetInt("RefCount", 1);
    tAudioHandlerToken handler;
    handler.Read(message, "ResponseHandler");
    int32_t list = -1;
    cAudioLoadRequest* request = FindRequest(bank, hash, &list);
    if (request == nullptr) {
        result = AudioResult::ERROR_DATA_NOT_FOUND;
        if (name[0] != '\0')
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage: Could not find asset for unload: %s (%d)", name,
                        result);
        else
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage: Could not find asset for unload: %d (%d)", hash,
                        result);
    } else {
        // 3. Deferrals: a read in flight cannot be called back unless the streaming system has not yet
        // read it; a timed unload waits for its time.
        if (list == AUDIO_LOAD_LIST_LOADING) {
            cStreamingSystem* streaming = GetAudioStreamingSystem();
            const int32_t streamed = request->mStreamingHandle;
            // Such a read is left to finish: the message goes round until the request has left the
            // loading list, and then meets it as loaded or not at all.
            if (streamed == -1 || streaming == nullptr || streaming->IsAssetFinished(streamed)) {
                if (streamed != -1)
                    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                                "Storage Warning: Deferring unload of %s (handle = %d).", request->mAssetName, streamed);
                RepostToSelf(message);
                return;
            }
        }
        // Without a timestamp the time is 0, already past, so the unload goes ahead.
        if (list == AUDIO_LOAD_LIST_LOADED && mUnloadDefer &&
            message.GetFloat("ExecuteTimestamp", 0.0f) > GetSecondsSinceStart()) {
            RepostToSelf(message);
            return;
        }
        // 4. References dropped one by one.
        bool last = true;
        // A count of 0 or less drops nothing and goes through as the last unload, whatever
        // references are left.
        if (refs > 0) {
            int32_t excess = 0;
            for (int32_t i = 0; i < refs; ++i) {
                if (request->mRefCount.load() <= 0) {
                    // Asking for 3 when 2 are held drops both and stops at i = 2 with an excess of
                    // 1. The count never falls below zero.
                    excess = refs - i;
                    break;
                }
                request->mRefCount.fetch_sub(1);
            }
            if (excess > 0)
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                            "Storage Warning: %d excess unload requests ignored for %s from bank %d.", excess,
                            request->mAssetName, bank);
            if (request->mRefCount.load() > 0) {
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Unloading %s from bank %d (%d refs remaining).",
                            request->mAssetName, bank, request->mRefCount.load());
                last = false;
            }
        }
        // 5. The last reference.
        if (last && list == AUDIO_LOAD_LIST_LOADED) {
            // The assets go while the request is still valid, since they are matched to it as
            // their owner.
            UnloadRequestAssets(request);
            mLoadLists[AUDIO_LOAD_LIST_LOADED].Remove(request);
            FreeLoadRequest(request);
        } else if (last && list == AUDIO_LOAD_LIST_PENDING) {
            // The read never started, so those waiting for the load hear now that it was
            // cancelled; no completion will come to tell them.
            for (int32_t i = 0; i < request->mHandlerCount; ++i)
                SendResponse(request->mHandlers[i], AUDIOMSG_LOAD_ANSWER, request->mAssetHash,
                             AudioResult::ERROR_REQUEST_CANCELLED);
            // Must come before FreeLoadRequest, which drops the stored message without a reply.
            request->SignalCompletion();
            mLoadLists[AUDIO_LOAD_LIST_PENDING].Remove(request);
            FreeLoadRequest(request);
        } else if (last && list == AUDIO_LOAD_LIST_LOADING) {
            // Its completion, cancelled, still comes and then finds no references.
            cStreamingSystem* streaming = GetAudioStreamingSystem();
            const int32_t streamed = request->mStreamingHandle;
            if (streaming != nullptr && !streaming->IsAssetFinished(streamed)) {
                // The request stays on the loading list with no references. HandleLoadComplete
                // sees that, treats the read as cancelled and frees it.
                streaming->CancelAsset(streamed);
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Canceling load of %s (handle = %d)",
                            request->mAssetName, streamed);
            } else {
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage Warning: Canceling load %s already done (handle = %d).",
                            request->mAssetName, streamed);
            }
        }
    }
    // 6. The answer.
    SendResponse(handler.mTokenBits == INVALID_HANDLE ? 0 : handler.mTokenBits, AUDIOMSG_UNLOAD_ANSWER, hash, result);
    message.ReplyComplete();
}

void cAudioStore::HandleUnloadBank(cAudioMessage& message) {
    const int32_t bank = message.GetInt("BankId", -1);
    if (bank < 0 || bank > AUDIO_MAX_BANKS) return;
    // Goes through all three lists, and HandleUnload applies the rule for each: pending loads are
    // cancelled, loaded assets released, and reads under way cancelled or put off.
    for (int32_t list = 0; list < 3; ++list) {
        for (int32_t slot = 0; slot < mLoadLists[list].GetCapacity(); ++slot) {
            cAudioLoadRequest* request = mLoadLists[list].GetAt(slot);
            if (request == nullptr || request->mBankId != bank) continue;
            cAudioMessage unload(AUDIOMSG_UNLOAD_ASSET);
            // The name serves only when there is no hash; HandleUnload then works the hash out
            // from it.
            if (request->mAssetHash == -1)
                unload.SetString("AssetName", request->mAssetName, true);
            else
                unload.SetInt("AssetHash", request->mAssetHash, true);
            unload.SetInt("BankId", bank, true);
            unload.SetFloat("ExecuteTimestamp", 0.0f, true);
            // The whole count at once, so one message is enough for each request.
            unload.SetInt("RefCount", request->mRefCount.load(), true);
            HandleUnload(unload);
        }
    }
}

// ---- Priorities ----

void cAudioStore::AgePriority(cAudioLoadRequest* request, tTicks now) {
    const int32_t from = request->mPriority;
    // Priority 2 is the top of the ageing, and negative priorities do not age.
    if (from >= 2 || from < 0) return;
    const float waited = TimerDeltaSeconds(request->mStartTime, now);
    int32_t to = from;
    // With a step of S seconds, a request at 0 goes to 1 after S and straight to 2 after 2S. One
    // at 1 goes to 2 after S.
    if (from == 0 && waited >= 2.0f * PRIORITY_STEP_SECONDS)
        to = 2;
    else if (waited >= PRIORITY_STEP_SECONDS)
        to = from + 1;
    if (to == from) return;
    request->mPriority = to;
    // The wait starts again, so the next step needs its full time.
    request->mStartTime = now;
    if (IsStreamLoadPromotionOn() && request->mStreamingHandle != -1) {
        SetStreamingPriority(request);
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Promoted Stream Load %s Priority (%d->%d)",
                    request->mAssetName, from, to);
        return;
    }
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Promoted Queued/AFS Load %s Priority (%d->%d)",
                request->mAssetName, from, to);
}

void cAudioStore::SetStreamingPriority(cAudioLoadRequest* request) {
    if (cStreamingSystem* streaming = GetAudioStreamingSystem())
        streaming->SetPriority(request->mStreamingHandle, StreamingPriority(request->mPriority));
}

// Only requests being read are aged here. Pending ones are aged in StartNextLoad, from the whole
// time they waited.
void cAudioStore::PromoteLoadingRequests(tTicks now) {
    const cAudioLoadList& loading = mLoadLists[AUDIO_LOAD_LIST_LOADING];
    for (int32_t slot = 0; slot < loading.GetCapacity(); ++slot)
        if (cAudioLoadRequest* request = loading.GetAt(slot)) AgePriority(request, now);
}

void cAudioStore::HandlePromoteLoad(cAudioMessage& message) {
    const int32_t hash = message.GetInt("AssetHash", 0);
    const int32_t bank = message.GetInt("BankId", 0);
    const int32_t priority = message.GetInt("LoadPriority", 0);
    cAudioLoadRequest* request = mLoadLists[AUDIO_LOAD_LIST_LOADING].Find(bank, hash);
    if (request == nullptr) request = mLoadLists[AUDIO_LOAD_LIST_PENDING].Find(bank, hash);
    // A promotion only raises: an equal or lower priority changes nothing, not even the start of
    // the wait. Loaded requests are not searched.
    if (request == nullptr || request->mPriority >= priority) return;
    request->mStartTime = ReadTimer();
    request->mPriority = priority;
    if (IsStreamLoadPromotionOn() && request->mStreamingHandle != -1) SetStreamingPriority(request);
}

// ---- The pass and the stop ----

void cAudioStore::UpdatePass() {
    if (!mInitialised) return;
    // Starts at most one pending load on each pass, if a read is free.
    if (mLoadLists[AUDIO_LOAD_LIST_PENDING].GetCount() > 0) StartNextLoad(nullptr, nullptr);
    PromoteLoadingRequests(ReadTimer());
    // One time for the whole queue.
    const float now = GetAudioTime();
    ProcessQueuedRequests(now);
    RefreshRequestTracking();
    UpdateActiveRequests();
    ReleaseLingeringRequests();
}

void cAudioStore::Stop() {
    const cAudioLoadList& loading = mLoadLists[AUDIO_LOAD_LIST_LOADING];
    // The streaming system outlives the store: it must not call back into callbacks that go with it.
    if (cStreamingSystem* streaming = GetAudioStreamingSystem()) {
        for (int32_t slot = 0; slot < loading.GetCapacity(); ++slot) {
            cAudioLoadRequest* request = loading.GetAt(slot);
            if (request == nullptr || request->mStreamingHandle == -1) continue;
            // Only asks for the cancel; the handle stays in the request until the completion takes
            // it back.
            streaming->CancelAsset(request->mStreamingHandle);
        }
    }
    cAudioEngine* engine = cAudioEngine::Instance();
    // Each read still under way gets an unload of one reference, posted through the audio thread
    // with a limited wait. Without an engine there is nobody to post to, and the loop does not
    // run.
    for (int32_t slot = 0; slot < loading.GetCapacity() && engine != nullptr; ++slot) {
        const cAudioLoadRequest* request = loading.GetAt(slot);
        if (request == nullptr) continue;
        cAudioMessage unload(AUDIOMSG_UNLOAD_ASSET);
        unload.SetInt("AssetHash", request->mAssetHash, true);
        unload.SetInt("BankId", request->mBankId, true);
        unload.SetFloat("ExecuteTimestamp", 0.0f, true);
        unload.SetInt("RefCount", 1, true);
        // A read that never ends must not hold the shutdown.
        engine->GetAudioThread().PostMessage(unload, GetToken(), true, STOP_UNLOAD_WAIT_MS);
    }
    // Checked after the waits above, which give the callbacks time to come back.
    if (mLoadRequestCallbackPool.GetLiveCount() != 0)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                    "Storage Error: %d load callbacks had not come back when the store stopped.",
                    mLoadRequestCallbackPool.GetLiveCount());
    if (cAudioStreamManager* streams = cAudioStreamManager::GetInstance()) streams->Stop();
    CloseCacheArchive();
}
