// The asynchronous zone loader: streams the world's zones on its update and decompress threads. Callers
// queue a file by global object id, asset type, name and priority; the update thread starts the reads,
// the decompress thread unpacks loaded archives, and the main thread finishes each load in a small
// time budget per frame. Every request ends in exactly one finish, delivered on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/streamingsystem.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/zonemanager/zoneasyncloaderqueue.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"

// A fixed ring of completion records under its own lock (a leaf: nothing is locked inside it).
class cLoadCompletionRing {
public:
    cLoadCompletionRing(tLoadCompletion* storage, int32_t capacity, const char* name)
        : mStorage(storage), mCapacity(capacity), mMutex(name) {}
    bool Push(const tLoadCompletion& record);  // false when full
    bool Pop(tLoadCompletion* record);         // false when empty
    bool Peek(tLoadCompletion* record);
    int32_t GetCount();
    bool IsFull() { return GetCount() >= mCapacity; }
    void Clear();
    cMutex& GetMutex() { return mMutex; }
    // For walks under the lock: the n-th record from the head.
    tLoadCompletion& At(int32_t n) { return mStorage[(mHead + n) % mCapacity]; }
    int32_t CountLocked() const { return mCount; }

private:
    tLoadCompletion* mStorage;
    int32_t mCapacity;
    int32_t mHead = 0;
    int32_t mCount = 0;
    cMutex mMutex;
};

// The start-up settings and level state the loader reads; the level fills them, tests set them.
struct tZoneAsyncLoaderSettings {
    bool mPrioritySwitch = true;
    bool mForceStreamAllProps = false;
    bool mDebugPrintQueues = false;
    bool mStartThreads = true;
    // "EnableStreamingWorldFileEventLog": one "[SW-FileEvent]" line per read started.
    bool mFileEventLog = false;
    int32_t mStreamingHeap = 0;
    // Every request but the streaming system's is read and finished at once, on the thread that queues
    // it: what the world makes, and in which order, then follows the frames alone and not how fast the
    // reads ran (the level frame's runs).
    bool mReadAtOnce = false;
};

class cZoneAsyncLoader;

// What the streaming system hands the bridge for one asset.
using tZoneStreamingAsset = tStreamingAssetRequest;

// The streaming system's assets read through the zone loader: asset type 10 with an id of the
// streaming-system type (level 0, zone 31, the asset's index). Attached while a level streams.
class cZoneStreamingBridge : public cStreamingSystem {
public:
    cZoneStreamingBridge() = default;
    ~cZoneStreamingBridge() override;
    void Attach(cZoneAsyncLoader* loader);
    void Detach();
    bool IsAttached();
    // Loads are taken while a loader is attached.
    bool IsAvailable() override { return IsAttached(); }
    // The loader's main-thread step under the bridge's lock; false without a loader.
    bool RunMainStep();
    // The loader priority of a streaming priority: 1 -> 1, 2 -> 0, -1 none (-1), any other -> 2.
    static int32_t LoaderPriority(int32_t streamingPriority);

protected:
    bool StartAsset(int32_t index, int32_t priority, void* data, uint32_t userWord) override;

private:
    cZoneAsyncLoader* mLoader = nullptr;
    cMutex mBridgeMutex{"cZoneStreamingBridge mutex"};
};

class cZoneAsyncLoader : public cLoadRequestOwner, public cLoadRequestPools {
public:
    static constexpr int32_t NUM_PRIORITIES = 3;
    static constexpr int32_t QUEUE_CAPACITY[NUM_PRIORITIES] = {160, 256, 512};
    static constexpr int32_t REQUEST_POOL_SIZE = 672;
    static constexpr int32_t CREATION_RING_SIZE = 532;
    static constexpr int32_t DECOMPRESS_RING_SIZE = 30;
    static constexpr int32_t MAX_FILES_IN_PROCESS = 37;
    static constexpr int32_t GROUP_POOL_SIZE = 512;
    static constexpr int32_t SINGLE_FILE_LOAD_POOL_SIZE = 1928;
    static constexpr int32_t MAX_ZONE_ARCHIVES = 32;
    // The render library's load manager is held under this key while a cinematic plays.
    static constexpr uint32_t ASYNC_LOAD_MANAGER_HOLD_KEY = 0x10000001u;
    // The decompress thread hands a request on only while its creation ring holds fewer than this.
    static constexpr int32_t CREATION_BACKLOG = 10;
    static constexpr uint32_t BIG_LOAD_SIZE = 0x240000;
    static constexpr float FINISH_BUDGET_SECONDS = 0.002f;
    // New reads wait while this many records wait for decompression.
    static constexpr int32_t DECOMPRESS_BACKLOG = 10;
    static constexpr uint32_t UPDATE_THREAD_STACK = 0x8000;
    static constexpr int32_t UPDATE_THREAD_PROCESSOR = 5;
    static constexpr int32_t DECOMPRESS_THREAD_PROCESSOR = 4;
    // Clothing pieces read ahead of an earlier one of their priority wait for it, at most this many.
    static constexpr int32_t MAX_HELD_IN_ORDER = 64;

    // What the streaming world does with a finished load (main thread): the request, with its data or
    // without (buffer none) for a missing file, a failed read or a refused request.
    using tFinishHandler = void (*)(void* context, cZoneLoadRequest& request, const tAsyncFileOperation& result);
    // The object creator's side of an asynchronous-object load (main thread): one call per loaded file,
    // the further files first; data none for a missing one. The file's reader holds its archive when
    // the data were one. False when the creator left work on the data to the GPU helper: the buffer
    // and the reader are then let go through it.
    using tCreateAssetHandler = bool (*)(void* context, cZoneLoadRequest& request, tSingleFileLoad& file,
                                         const void* data, uint32_t size, bool main);

    // Creates the one loader (asserting when one exists) and starts its threads unless told not to.
    static cZoneAsyncLoader* Create(const tZoneAsyncLoaderSettings& settings);
    static void Destroy();
    static cZoneAsyncLoader* Instance();

    // Null when refused: the pool has no free record, or the queue is full (the caller is told at once).
    // A synchronous load finished at once answers FinishedAtOnce(): its record is already free again.
    cZoneLoadRequest* QueueLoadRequest(int32_t priority, int32_t assetType, const char* name, uint32_t id,
                                       int32_t syncLevel, const tAdditionalFileLoadGroup* group,
                                       const tStreamParams* params, uint32_t flags);
    void CancelLoadRequest(int32_t priority, cZoneLoadRequest* request) override;
    bool MoveLoadRequest(int32_t priority, cZoneLoadRequest* request) override;
    void QueueDecompressRequest(const tLoadCompletion& record, bool reserved);
    void QueueObjectCreationRequest(const tLoadCompletion& record);
    // What QueueLoadRequest answers for a synchronous load it finished: a record never in use.
    static cZoneLoadRequest* FinishedAtOnce();

    // Hold the render library's load manager while a cinematic starts; it is let go at the next update
    // pass or main-thread step once the loader is idle, the minigame arena runs or the viewports are
    // suspended.
    void HoldAsyncLoadManager();
    void UnholdAsyncLoadManager();
    bool IsHoldingAsyncLoadManager() const { return mHeld.load(); }

    // The main-thread step: finishes loads for about 2 ms, highest priority first.
    bool CheckLowMemory();
    // One pass of the update thread (also the step tests drive).
    void Update();
    // One entry of the decompress thread; false when the ring was empty. With waitForRoom it waits while
    // the request's creation ring holds CREATION_BACKLOG records or more, as the thread does.
    bool DecompressStep(bool waitForRoom = false);

    void Shutdown();
    // Ends and joins the update and decompress threads; the loader then moves only when driven.
    void StopThreads();
    bool AreThreadsRunning() const { return mThreadsRunning > 0; }
    void SetPaused(bool paused) { mPaused = paused; }

    int32_t GetNumQueued();
    // Requests of priorities 1 and 2 for a zone instance or streamed prop (index -1: any of the zone)
    // are taken out and cancelled; true when any was.
    bool RemoveQueuedObjectRequests(int32_t zone, int32_t index);
    // The highest streaming priority of a request waiting in the queues of priorities 1 and 2, -1 none.
    int32_t GetHighestQueuedPriority();
    int32_t GetQueueCount(int32_t priority) { return mQueues[priority]->GetCount(); }
    bool IsQueueFull(int32_t priority, bool exact) { return mQueues[priority]->IsFull(exact); }
    bool IsIdle();
    bool NeedsReservationFirst();
    int32_t GetNumInUse();
    int32_t GetDecompressCount() { return mDecompressRing.GetCount(); }
    int32_t GetCreationCount(int32_t priority) { return mCreationRings[priority]->GetCount(); }
    int32_t GetFrameCount() const { return mFrameCount; }
    int32_t GetDeferredCount() const { return mDeferredCount; }
    // One priority's clothing requests are finished in the order they were queued, however their reads
    // came back: the clothing manager takes a part's pieces one part at a time, as an outfit queues
    // them. A piece ready before an earlier one of its priority waits on the main thread.
    static bool IsClothingRequest(const cZoneLoadRequest& request);
    int32_t GetHeldInOrderCount() const { return mNumHeldInOrder.load(); }
    cZoneLoadRequest* GetCurrentRequest() const { return mCurrentRequest.load(); }

    bool AddFileInProcess(const char* name);
    void RemoveFileInProcess(const char* name);
    bool IsFileInProcess(const char* name);
    void ClearFilesInProcess();
    bool IsFileMissing(const char* name);
    void AddMissingFile(const char* name);

    // The archives that hold streamed data: each zone's merged archive, the render side's model and
    // texture archives and the clothing archive (none: not set).
    void SetZoneArchive(int32_t zone, cBigFile* archive);
    void SetClothingArchive(cBigFile* archive) { mClothingArchive = archive; }
    const cBigFile* GetClothingArchive() const { return mClothingArchive; }
    // The name after its last folder.
    static const char* BareName(const char* path);
    // Where a request's file is an entry: its archive, the entry and the entry after it (-1 none).
    // False for a loose file (one on disk is preferred for the types read loose first).
    bool FindInStreamedArchives(const cZoneLoadRequest& request, cBigFile** archive, int32_t* index, int32_t* next);
    // One "[SW-FileEvent]" line: hours, minutes and seconds since start, then the event text.
    static void FormatFileEventLine(char* text, size_t size, float seconds, const char* event);

    // The streaming system that reads through this loader, or none.
    void SetStreamingBridge(cZoneStreamingBridge* bridge) { mBridge = bridge; }
    cZoneStreamingBridge* GetStreamingBridge() const { return mBridge; }

    // The streaming world's answers (zone priorities, memory state) and who takes finished loads.
    void SetWorld(cLoadRequestOwner* world) { mWorld = world; }
    void SetFinishHandler(tFinishHandler handler, void* context) { mFinishHandler = handler, mFinishContext = context; }
    void SetAssetCreator(tCreateAssetHandler handler, void* context) {
        mCreateAsset = handler, mCreateContext = context;
    }
    // The zone unloader's memory state (0 plenty .. 3 critical) and the level's loading step.
    void SetMemoryState(int32_t state) { mMemoryState = state; }
    // While the in-game map screen loads, the level vacates its load and decompression heap: no new
    // read starts and loads of priority 1 and 2 are loaded again later when memory is short.
    void SetLoadAndDecompHeapVacating(bool vacating) { mVacating = vacating; }
    bool IsLoadAndDecompHeapVacating() const { return mVacating; }
    tZoneAsyncLoaderSettings& GetSettings() { return mSettings; }
    // The heap the loader's pools and rings live in, for the statistics display.
    int32_t GetHeap() const { return mSettings.mStreamingHeap; }

    // cLoadRequestOwner: the world's answers, with the loader's own queues.
    uint32_t ResolveAsyncObjectId(uint32_t id) override { return mWorld ? mWorld->ResolveAsyncObjectId(id) : id; }
    int32_t GetAsyncObjectRowType(uint32_t id) override { return mWorld ? mWorld->GetAsyncObjectRowType(id) : -1; }
    int32_t GetObjectPriority(uint32_t id) override { return mWorld ? mWorld->GetObjectPriority(id) : 0; }
    int32_t GetUnloadThreshold() override { return mWorld ? mWorld->GetUnloadThreshold() : 0; }
    bool HasDetailPartner(uint32_t id) override { return mWorld ? mWorld->HasDetailPartner(id) : false; }
    tLoadRequestValidity CheckStreamedTexture(const cZoneLoadRequest& request) override {
        return mWorld ? mWorld->CheckStreamedTexture(request) : tLoadRequestValidity{};
    }
    int32_t GetStreamingAssetPriority(uint32_t index) override {
        if (mBridge != nullptr) return mBridge->GetPriority(static_cast<int32_t>(index));
        return mWorld ? mWorld->GetStreamingAssetPriority(index) : 0;
    }
    bool IsPrioritySwitchOn() override { return mSettings.mPrioritySwitch; }
    bool IsResident(const cZoneLoadRequest& request, bool registerAssets) override {
        return mWorld ? mWorld->IsResident(request, registerAssets) : false;
    }
    void AddPendingPiece(const cZoneLoadRequest& request) override {
        if (mWorld) mWorld->AddPendingPiece(request);
    }
    bool IsMinigameArenaActive() override { return mWorld ? mWorld->IsMinigameArenaActive() : false; }
    bool IsViewportSuspended() override { return mWorld ? mWorld->IsViewportSuspended() : false; }

    // cLoadRequestPools: the loader's fixed pools of file records and groups.
    tSingleFileLoad* TakeSingleFileLoad() override;
    void GiveSingleFileLoad(tSingleFileLoad* file) override;
    tAdditionalFileLoadGroup* TakeGroup() override;
    void GiveGroup(tAdditionalFileLoadGroup* group) override;
    int32_t GetFreeSingleFileLoads();
    int32_t GetFreeGroups();
    int32_t GetFreeSlots(int32_t priority) override { return mQueues[priority]->GetFreeSlots(); }

private:
    explicit cZoneAsyncLoader(const tZoneAsyncLoaderSettings& settings);
    ~cZoneAsyncLoader() override;

    static void OnRequestCompleted(void* context, const tLoadCompletion& completion);
    static void OnRequestMissing(void* context, const char* name);
    static uint32_t UpdateThreadMain(void* parameter);
    static uint32_t DecompressThreadMain(void* parameter);

    cZoneLoadRequest* AllocateRequest();
    void ReleaseRequest(cZoneLoadRequest* request);
    // Starts a request's read; false when declined (it goes back to its queue).
    bool StartLoad(cZoneLoadRequest& request, bool execute, int32_t immediate, bool fromUpdate);
    // With finishNow (a synchronous caller on the main thread) the owner is finished at once, else on
    // the main thread's next step.
    void CompleteWithoutData(cZoneLoadRequest& request, bool finishNow);
    // A cancel on the main thread (shutdown): the owner is told at once and the record released.
    void CancelNow(cZoneLoadRequest* request);
    // A request that ends before any read: its owner is finished without data on the main thread.
    void FailWithoutRead(cZoneLoadRequest& request);
    // The synchronous read of an archive entry (and the entries after it) or a whole loose file.
    void LoadSynchronously(cZoneLoadRequest& request, const tBigFileEntry* entry, uint32_t length);
    bool StartRead(cZoneLoadRequest& request, void* buffer, uint32_t capacity);
    void SetUpAdditionalFiles(cZoneLoadRequest& request, const tBigFileRun& run);
    void LogFileEvent(const char* tag, const cZoneLoadRequest& request, uint32_t size);
    bool IsPackedModel(cZoneLoadRequest& request, const tAsyncFileOperation& result);
    void CreateAsset(cZoneLoadRequest& request, tSingleFileLoad& file, const uint8_t* buffer, bool main);
    // Finishes a loaded or failed request on the main thread, leaving it to be released.
    void Finish(const tLoadCompletion& record);
    bool NeedsDecompression(cZoneLoadRequest& request, const tAsyncFileOperation& result);
    bool ReserveDecompressionSpace(cZoneLoadRequest& request, const tAsyncFileOperation& result);
    void DeferDecompression(const tLoadCompletion& record);
    // The owner is told without data: a cancel, a refusal, or nothing to load.
    void TellOwner(cZoneLoadRequest& request, int32_t status);
    // A finished request to its owner: the streaming system for its assets, else the finish handler.
    void HandOver(cZoneLoadRequest& request, const tAsyncFileOperation& result);
    // The record goes on to be finished without data (its buffer freed), as a missing asset.
    void FailWithoutData(const tLoadCompletion& record);
    void FinishRecord(const tLoadCompletion& record);
    void Requeue(const tLoadCompletion& record);
    bool TakeCreationRecord(tLoadCompletion* record);
    int32_t FirstWaitingPriority();
    void ClearCurrent(cZoneLoadRequest* request);
    // Whether an unfinished clothing request of the same priority was queued before this one.
    bool HasEarlierInOrder(const cZoneLoadRequest& request);
    // True when the record waits for an earlier clothing request (it is kept, not finished).
    bool HoldForOrder(const tLoadCompletion& record);
    // Finishes every held record whose earlier requests have all finished.
    void FinishHeldInOrder();
    void EmptyQueues();
    void EmptyCreationRings();

    tZoneAsyncLoaderSettings mSettings;
    cZoneAsyncLoaderQueue* mQueues[NUM_PRIORITIES] = {};
    cZoneLoadRequest** mQueueSlots[NUM_PRIORITIES] = {};
    cZoneLoadRequest* mRequests = nullptr;
    int32_t mRequestCursor = 0;
    std::atomic<cZoneLoadRequest*> mCurrentRequest{nullptr};
    cMutex mLoaderMutex{"cZoneAsyncLoader mutex"};
    uint32_t mLastOrderTicket = 0;  // under mLoaderMutex
    // Main thread only; the count is read by the idle check.
    tLoadCompletion mHeldInOrder[MAX_HELD_IN_ORDER];
    std::atomic<int32_t> mNumHeldInOrder{0};
    tLoadCompletion* mCreationStorage = nullptr;
    cLoadCompletionRing* mCreationRings[NUM_PRIORITIES] = {};
    tLoadCompletion mDecompressStorage[DECOMPRESS_RING_SIZE];
    cLoadCompletionRing mDecompressRing{mDecompressStorage, DECOMPRESS_RING_SIZE, "cZoneAsyncLoader decompress"};

    struct tFileInProcess {
        uint32_t mHash;
        int32_t mReferences;
    };
    tFileInProcess mFilesInProcess[MAX_FILES_IN_PROCESS] = {};
    int32_t mNumFilesInProcess = 0;
    cMutex mFilesInProcessMutex{"cZoneAsyncLoader files in process"};

    uint32_t* mMissingFiles = nullptr;  // name hashes
    int32_t mNumMissingFiles = 0;
    int32_t mMissingFileCapacity = 0;
    cMutex mMissingFilesMutex{"cZoneAsyncLoader missing files"};

    std::atomic<bool> mStop{false};
    std::atomic<bool> mDecompressBusy{false};
    std::atomic<bool> mDecompressing{false};
    std::atomic<int32_t> mDeferredCount{0};
    int32_t mReservedCount = 0;  // under the decompress ring's lock
    cSemaphore mFinishedSemaphore{0};
    cSemaphore mStartSemaphore{0};
    cSemaphore mUpdateSemaphore{0};
    cSemaphore mDecompressSemaphore{0};
    int32_t mUpdateThread = -1;
    int32_t mDecompressThread = -1;
    int32_t mThreadsRunning = 0;
    int32_t mFrameCount = 0;
    std::atomic<int32_t> mMemoryState{0};
    std::atomic<int32_t> mLevelLoadingStep{0};
    bool mPaused = false;

    tSingleFileLoad* mSingleFileLoads = nullptr;
    tSingleFileLoad** mFreeSingleFileLoads = nullptr;
    int32_t mNumFreeSingleFileLoads = 0;
    tAdditionalFileLoadGroup* mGroups = nullptr;
    tAdditionalFileLoadGroup** mFreeGroups = nullptr;
    int32_t mNumFreeGroups = 0;
    cMutex mPoolMutex{"cZoneAsyncLoader pools"};

    cBigFile* mZoneArchives[MAX_ZONE_ARCHIVES] = {};
    cBigFile* mModelArchive = nullptr;
    cBigFile* mTextureArchive = nullptr;
    cBigFile* mClothingArchive = nullptr;

    std::atomic<bool> mHeld{false};
    std::atomic<bool> mVacating{false};
    std::atomic<bool> mSuspended{false};

    cLoadRequestOwner* mWorld = nullptr;
    cZoneStreamingBridge* mBridge = nullptr;
    tFinishHandler mFinishHandler = nullptr;
    void* mFinishContext = nullptr;
    tCreateAssetHandler mCreateAsset = nullptr;
    void* mCreateContext = nullptr;
};
