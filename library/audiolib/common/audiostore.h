// The audio store: everything the audio library keeps in memory for playback. Up to ten banks with
// their optional sub-heaps and the assets registered in them, found by the hash of their normalised
// names; the asset load requests with their loaded, loading and pending lists, read through the file
// system with callbacks and registered through one creator per file kind; the fixed pools the rest of
// the library draws from; the cache archive of the stream archives. There is one store, made with the
// engine and driven on the audio thread by its messages and the thread's pass.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiothread.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/streamingsystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

class cBigFile;
class cStreamFileCache;
struct tStreamMemberLocation;

constexpr int32_t AUDIO_MAX_BANKS = 10;
constexpr int32_t TRY_ALL = -1;
constexpr int32_t AUDIO_BANK_HEAP_NAME_SIZE = 64;  // 63 characters and the terminator
constexpr int32_t AUDIO_ROOT_PATH_SIZE = 128;      // 127 characters and the terminator
constexpr int32_t AUDIO_ASSET_NAME_SIZE = 64;
constexpr int32_t AUDIO_MAX_LOAD_HANDLERS = 4;
// Archives hold archives; entries come from disk, so the nesting is bounded.
constexpr int32_t AUDIO_MAX_ARCHIVE_DEPTH = 4;

// The record the game fills before the engine starts; the store copies what it keeps.
struct tAudioStoreInit {
    const char* mRootPath = nullptr;
    int32_t mMaxAssetInstances = 1;
    int32_t mNumBanks = 1;
    int32_t mBankMaxAssets[AUDIO_MAX_BANKS] = {};
    int32_t mBankMaxArchives[AUDIO_MAX_BANKS] = {};
    int32_t mBankHeapSize[AUDIO_MAX_BANKS] = {};
    int32_t mBankArchivePolicy[AUDIO_MAX_BANKS] = {};
    char mBankHeapName[AUDIO_MAX_BANKS][AUDIO_BANK_HEAP_NAME_SIZE] = {};
    int32_t mMaxSurroundEmitters = 32;
    int32_t mMaxFileSystemLoads = 1;
    int32_t mMaxStreamingLoads = 1;
    int32_t mMaxLoadRequests = 32;
    int32_t mLoadHeapIndex = -1;
    uint32_t mFlags = 0;
    int32_t mMaxParamMapBlocks = 64;
    int32_t mMaxUnresolvedSfx = 384;

    // Fills one bank's entries; a bank outside 0..9 is ignored (0). The result is the new bank count.
    int32_t AddBank(int32_t bank, const char* heapName, int32_t maxAssets, int32_t heapSize, int32_t maxArchives,
                    int32_t policy);
};

enum : uint32_t {
    AUDIO_STORE_FLAG_ARCHIVE_IN_HASH = 1u << 0,
};

// File types by extension, compared without case.
enum : int32_t {
    AUDIO_FILE_ARCHIVE = 0,
    AUDIO_FILE_SOUND_EFFECT = 1,
    AUDIO_FILE_SAMPLE = 2,
    AUDIO_FILE_UNKNOWN = 3,
};
int32_t GetAudioFileType(const char* name);

// What a creator gets to build one asset: the entry's exact bytes (valid only during the call), the
// bank and the heap it builds in, and the tracking serial of a tracked load (-1 otherwise).
struct tAudioAssetSource {
    const char* mName = "";
    const char* mArchiveName = "";
    const void* mData = nullptr;
    uint32_t mDataSize = 0;
    uint32_t mFileSize = 0;
    int32_t mBankId = 0;
    int32_t mHeap = -1;
    int32_t mTrackingSerial = -1;
};
// 0 and the asset, or an error code. A file kind without a creator is refused with ERROR_NOT_IMPLEMENTED.
using tAudioAssetCreator = int32_t (*)(const tAudioAssetSource& source, cAudioAsset** asset);
void SetAudioAssetCreator(int32_t fileType, tAudioAssetCreator creator);

// HashName over the length, or up to the terminator for 0 or less; -1 for no text.
int32_t HashAudioText(const char* text, int32_t length);
// Folder before the last '/', file name after it; ERROR_BAD_PARAMETERS (both empty) for a path that
// starts with its only '/', missing arguments or sizes of 0 or less. Results are cut to their sizes.
int32_t SplitAssetPath(const char* path, char* fileName, int32_t fileNameSize, char* folder, int32_t folderSize);

// The streamed-assets archive the game opens at start-up (its header, found by file name through the
// archive's own index) and the open file handle its entries are read through (-1: by path). A load of a
// file no loose copy of which is known is read from there when the archive holds its name. None: skipped.
void SetAudioStreamedAssetsArchive(cBigFile* archive, int32_t fileHandle);
cBigFile* GetAudioStreamedAssetsArchive();

// The process-wide switch that lets loads go through the streaming system and raised load priorities
// reach it; off at start.
void EnableStreamLoadPromotion();
void DisableStreamLoadPromotion();
bool IsStreamLoadPromotionOn();

enum : int32_t {
    AUDIO_LOAD_STATUS_LOADED = 2,
    AUDIO_LOAD_STATUS_NEW = 6,
};

class cAudioLoadRequest {
public:
    cAudioLoadRequest() {}
    std::atomic<int32_t> mRefCount{0};
    char mAssetName[AUDIO_ASSET_NAME_SIZE] = {};
    int32_t mAssetHash = -1;
    int32_t mBankId = 0;
    int32_t mHandlers[AUDIO_MAX_LOAD_HANDLERS] = {};
    int32_t mHandlerCount = 0;
    int32_t mStatus = AUDIO_LOAD_STATUS_NEW;
    // A copy of the LoadAsset message: its field list carries the poster's waiting reply.
    cAudioMessage mCompletion;
    int32_t mEvictionRank = -1;
    int32_t mPriority = 0;
    int32_t mStreamingHandle = -1;
    tTicks mStartTime = 0;
    bool mMemoryTracking = false;
    // Counts the record's uses, so that a completion names the use it was started for.
    int32_t mGeneration = 0;

    void AddHandler(int32_t token);
    // Signals the waiting poster "complete" and lets the message go.
    void SignalCompletion();
};

// One load in flight, read by the file system or by the streaming system (its second entry).
class cAudioLoadCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback,
                           public cStreamingAssetCallback {
public:
    // Posts the completion to the store and gives the callback back; the read's handle is released.
    void OnFinished(const tAsyncFileOperation& operation) override;
    // The streaming system's completion, on whichever thread it comes: it only posts. The store takes
    // the asset's handle back and this callback with it on the audio thread.
    void OnFinished(const tStreamingAssetRecord& record) override;
    bool IsReady() override { return true; }
    int32_t GetThreadList() override { return THREAD_LIST; }

    static constexpr int32_t THREAD_LIST = 1;
    int32_t mRequestIndex = -1;
    int32_t mRequestGeneration = 0;
    int32_t mRefCount = 0;
    int32_t mStreamingHandle = -1;
    // The entry's own size when the read covers more (0: the read's).
    uint32_t mExactSize = 0;
};

// A fixed array of request slots; adding takes the first empty slot, removing clears it.
class cAudioLoadList {
public:
    bool Create(int32_t capacity, int32_t heap);
    void Destroy();
    bool Add(cAudioLoadRequest* request);
    void Remove(cAudioLoadRequest* request);
    cAudioLoadRequest* Find(int32_t bank, int32_t hash) const;
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetCount() const { return mCount; }
    cAudioLoadRequest* GetAt(int32_t slot) const { return slot >= 0 && slot < mCapacity ? mSlots[slot] : nullptr; }
    ~cAudioLoadList() { Destroy(); }

private:
    cAudioLoadRequest** mSlots = nullptr;
    int32_t mCapacity = 0;
    int32_t mCount = 0;
};

struct tAudioBankEntry {
    int32_t mHash;
    cAudioAsset* mAsset;
};

struct tAudioAssetBank {
    int32_t mNumAssets = 0;
    int32_t mMaxAssets = 0;
    bool mIsSorted = false;
    tAudioBankEntry* mEntries = nullptr;
};

// A node of the list of started instances.
struct tAssetInstanceNode {
    cAudioAssetInstance* mInstance = nullptr;
    tAssetInstanceNode* mNext = nullptr;
    tAssetInstanceNode* mPrevious = nullptr;
};

// One of the eight requests whose playback position and readiness the posting thread may ask for.
struct tRequestTrackingSlot {
    int32_t mReqID = -1;
    float mPosition = 0.0f;
    int32_t mStatus = 0;
    bool mReady = false;
};

// A list of request states with room for every request of the pool, so that it never fills. Removing an
// entry moves the last one into its place.
class cAudioRequestList {
public:
    cAudioRequestList() = default;
    ~cAudioRequestList() { Destroy(); }
    cAudioRequestList(const cAudioRequestList&) = delete;
    cAudioRequestList& operator=(const cAudioRequestList&) = delete;

    bool Create(int32_t capacity, int32_t heap);
    void Destroy();
    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    bool IsFull() const { return mCount >= mCapacity; }
    cAudioRequestState* GetAt(int32_t index) const { return index >= 0 && index < mCount ? mEntries[index] : nullptr; }
    int32_t IndexOf(const cAudioRequestState* request) const;
    bool Append(cAudioRequestState* request);
    // The index of the entry when the list holds the request already, else of the one appended (-1: full).
    int32_t AddOnce(cAudioRequestState* request);
    void SetAt(int32_t index, cAudioRequestState* request) {
        if (index >= 0 && index < mCount) mEntries[index] = request;
    }
    void RemoveAt(int32_t index);
    bool Remove(const cAudioRequestState* request);
    void Clear() { mCount = 0; }
    // A stable sort (insertion, on the pointer array): the lists are short and mostly in order already.
    template <typename Less>
    void Sort(Less less) {
        for (int32_t i = 1; i < mCount; ++i) {
            cAudioRequestState* entry = mEntries[i];
            int32_t at = i;
            for (; at > 0 && less(*entry, *mEntries[at - 1]); --at) mEntries[at] = mEntries[at - 1];
            mEntries[at] = entry;
        }
    }

private:
    cAudioRequestState** mEntries = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// The asset kind that selects every queued request and instance in a flush.
constexpr int32_t AUDIO_ANY_ASSET_KIND = -1;
// The hardware voices admission shares out.
constexpr int32_t AUDIO_HW_VOICE_COUNT = 208;

// One pool's figures as the dump writes them.
struct tAudioPoolFigures {
    const char* mName = "";
    int32_t mUsed = 0;
    int32_t mCapacity = 0;
    int32_t mHighWaterMark = 0;
};

// What FindArchiveAsset found.
struct tAudioArchiveAsset {
    char mName[AUDIO_ASSET_NAME_SIZE] = {};
    uint32_t mSize = 0;
    uint32_t mValue = 0;
};

class cAudioStore : public cAudioMessageHandler, public cAudioThreadStore {
public:
    static constexpr int32_t NUM_TRACKING_SLOTS = 8;
    static constexpr int32_t NUM_DUMPED_POOLS = 18;
    static constexpr int32_t PARAM_CURVE_STORE_SIZE = 64;
    static constexpr float PRIORITY_STEP_SECONDS = 3.0f;

    // The one store: made once from the audio heap, deleted by Destroy (stop and shutdown first).
    static cAudioStore* Create();
    static cAudioStore* Instance();
    static void Destroy();
    // The store's handler token, or INVALID_HANDLE without a store.
    static int32_t GetTargetId();

    ~cAudioStore() override;

    bool Init(const tAudioStoreInit& init);
    bool IsInitialised() const { return mInitialised; }
    void HandleMessage(cAudioMessage& message) override;
    void UpdatePass() override;
    // Every asset instance still in use: its asset told first, then the instance back to its pool.
    void ReleaseAllInstances() override;

    const char* GetRootPath() const { return mRootPath; }
    uint32_t GetFlags() const { return mFlags; }
    int32_t GetNumBanks() const { return mNumBanks; }
    int32_t GetBankHeapIndex(int32_t bank) const;
    // The memory system's listing of a bank's heap, written under the name given; a bank outside 0..9
    // writes nothing.
    void WriteBankHeapReport(int32_t bank, const char* name) const;
    int32_t GetBankArchiveLimit(int32_t bank) const;
    int32_t GetBankArchivePolicy(int32_t bank) const;
    int32_t GetStreamingTempHeap() const { return mStreamingTempHeap; }
    bool IsUnloadDeferOn() const { return mUnloadDefer; }
    int32_t GetLoadsInFlight() const { return mLoadsInFlight.load(); }
    const std::atomic<int32_t>& GetLoadsInFlightCount() const { return mLoadsInFlight; }

    // The hash of a normalised asset name (the archive name in front when the flags ask for it).
    int32_t HashAssetName(const char* name, const char* archiveName) const;
    cAudioAsset* FindAsset(int32_t hash, int32_t* bank);
    cAudioAsset* GetAsset(int32_t bank, int32_t hash);
    int32_t FindAssetIndex(int32_t bank, int32_t hash);
    int32_t FindAssetIndexByName(int32_t bank, const char* name, const char* archiveName);
    cAudioAsset* GetAssetAt(int32_t bank, int32_t index) const;
    int32_t GetBankAssetCount(int32_t bank) const;
    // Moves on whenever the bank loses entries: a handle of an entry taken before reads as stale.
    uint32_t GetBankGeneration(int32_t bank) const {
        return bank >= 0 && bank < AUDIO_MAX_BANKS ? mBankGeneration[bank] : 0;
    }
    void SortBank(int32_t bank);

    // The cache archive of the stream archives: made when there is none, of the kind given.
    bool OpenCacheArchive(int32_t kind, int32_t slots);
    void CloseCacheArchive();
    // The set the stream archives are registered in, made once with room for `capacity` archives:
    // "cache.big" under the root as the shared archive gives the cached kind, else the plain one.
    bool OpenArchiveSet(int32_t capacity);
    // A stream archive under the root, with its read handles and its class value; false when the set is
    // not made or the file does not open.
    bool RegisterArchive(const char* fileName, int32_t readHandles, uint32_t value);
    bool FindArchiveAsset(const char* assetName, const char* archiveName, tAudioArchiveAsset& result);
    // A stream archive's member through the cache archive (the archive by its path): a read handle (-1
    // when all are taken), its place and its table entry. 0, or -1 when it is not there.
    int32_t LocateStreamMember(const char* assetName, const char* archivePath, tStreamMemberLocation& location);
    void ReleaseStreamReadHandle(int32_t handle);

    // The dumps of the pools, the load lists and the banks' own heaps, on the "AUDIOLIB" channel (storage,
    // at the error level, so that a dump asked for is printed).
    void DumpPools();
    void DumpBankMemory();
    // The dumped pools' figures in the dump's order; returns how many were written.
    int32_t GetPoolFigures(tAudioPoolFigures* figures, int32_t capacity) const;
    const cAudioLoadList& GetLoadList(int32_t list) const;

    // Loading and unloading.
    void HandleLoad(cAudioMessage& message);
    void HandleLoadComplete(cAudioMessage& message);
    void HandleUnload(cAudioMessage& message);
    void HandleUnloadBank(cAudioMessage& message);
    void HandlePromoteLoad(cAudioMessage& message);
    void StartNextLoad(cAudioLoadRequest* request, cAudioMessage* message);
    int32_t RegisterLoadedFile(cAudioLoadRequest* request, const char* fileName, const void* data, uint32_t dataSize,
                               uint32_t fileSize);
    int32_t RegisterAsset(cAudioLoadRequest* request, const char* name, const void* data, uint32_t dataSize,
                          uint32_t fileSize, int32_t fileType);
    int32_t UnloadRequestAssets(cAudioLoadRequest* request);
    void PromoteLoadingRequests(tTicks now);
    void SendResponse(int32_t handler, uint32_t kind, int32_t assetHash, int32_t result);
    // The stop before the library's shutdown: unloads of the loads in flight, the cache archive closed.
    void Stop();

    // Where a load callback comes back and how a completion finds its request.
    cAudioPool<cAudioLoadCallback, false>& GetLoadCallbackPool() { return mLoadRequestCallbackPool; }
    tAssetOwnerNodePool& GetOwnerNodePool() { return mOwnerNodePool; }
    cAudioPool<cAudioRequestState, false>& GetRequestPool() { return mAudioRequestPool; }
    // A request of the pool as a handle kept across passes: the record's generation in the upper 16
    // bits, its slot + 1 in the lower (NO_REQUEST_HANDLE for none, or for a record not of the pool).
    static constexpr uint32_t NO_REQUEST_HANDLE = 0;
    uint32_t GetRequestHandle(const cAudioRequestState* request) const;
    // The live request of a handle; none once its record has gone back to the pool.
    cAudioRequestState* GetRequestFromHandle(uint32_t handle);
    // Back to the pool, its generation moved on.
    void FreeRequest(cAudioRequestState* request);

    // ---- Requests: admission, updates, ends, flushes and tracking (audioadmission.cpp) ----
    static constexpr int32_t UPDATE_BUDGET = 24;
    static constexpr int32_t HI_FREQ_WARNING_COUNT = 12;
    static constexpr float ACTIVE_COUNT_LOG_SECONDS = 5.0f;

    // The thread's hand-offs: kinds 256 to 260 and 2048, 263, 272 to 276, 262 and 264.
    void HandleStoreMessage(cAudioMessage& message) override;
    void InitPlaybackPosition(int32_t requestId) override;
    void StopCategory(int32_t category) override;
    void Flush() override;
    void FlushAssets(int32_t assetType) override;
    void FlushBank(int32_t bankId) override;
    void StopAllBut(const int32_t* bypassCategories, int32_t count) override;
    void StopRequest(int32_t requestId) override;
    // Each active instance of the request advanced to the track (-2 the last, which ends a sound
    // effect gracefully).
    void StopTrack(int32_t requestId, int32_t trackId) override;
    int32_t GetPlaybackTime(int32_t requestId, float* time) override;
    int32_t GetRequestStatus(int32_t requestId, int32_t* status, bool* ready) override;

    void HandlePlay(const cAudioMessage& message);
    // 257, 259, 260 and 2048.
    void HandleModify(const cAudioMessage& message);
    void HandleStop(const cAudioMessage& message);
    void ProcessQueuedRequests(float now);
    // 0, or the code the request fails with.
    int32_t TryStartRequest(cAudioRequestState* request, float now);
    int32_t StartResidentRequest(cAudioRequestState* request, cAudioAsset* asset, int32_t bank,
                                 tAssetInstanceNode** node);
    int32_t StartStreamRequest(cAudioRequestState* request, tAssetInstanceNode** node);
    // Whether enough voices were freed.
    bool KillLowerPriorityRequests(int32_t voicesNeeded, int32_t priority);
    bool KillLessImportantRequestsWithinCategory(const cAudioRequestState* request);
    void TerminateAudioRequest(int32_t requestId, int32_t code, bool reportMissing);
    void UpdateActiveRequests();
    // Whether the request's instance has finished.
    bool UpdateRequest(cAudioRequestState* request, float now);
    // The lingering requests looked at.
    int32_t ReleaseLingeringRequests();
    // Every queued request, or those whose first asset is of the kind.
    void FlushQueuedRequests(int32_t assetKind);
    void FlushQueuedRequestsExcept(const int32_t* categories, int32_t count);
    bool CancelQueuedRequest(int32_t requestId);
    // Stops and releases the instances playing the asset; the count.
    int32_t ReleaseInstancesOfAsset(int32_t assetHash);
    // A queued or active (lingering included) request.
    cAudioRequestState* FindRequest(int32_t requestId) const;
    int32_t EnableRequestTracking(int32_t requestId);
    // On any thread, under the tracking lock.
    int32_t GetTrackedPosition(int32_t requestId, float* position);
    int32_t GetTrackedStatus(int32_t requestId, int32_t* status, bool* ready);
    void RefreshRequestTracking();
    void DumpActiveRequests(const char* label);
    // The request's own priority, else its category's.
    static int32_t GetEffectivePriority(const cAudioRequestState& request);

    // Completion: the listeners' notices on their dispatchers, the end of a finished request, bulk stops.
    static void NotifyFinished(const cAudioRequestState& request);
    static void NotifyFailed(const cAudioRequestState& request, int32_t code);
    void FinishRequest(cAudioRequestState* request, bool atOnce);
    int32_t CancelQueuedByAsset(int32_t assetHash);
    int32_t CancelQueuedByCategory(int32_t category);
    int32_t StopAllInstances();
    int32_t StopInstancesByAsset(int32_t assetHash);

    const cAudioRequestList& GetQueuedRequests() const { return mQueuedRequests; }
    const cAudioRequestList& GetActiveRequests() const { return mActiveRequests; }
    const cAudioRequestList& GetLingeringRequests() const { return mLingeringRequests; }
    int32_t GetInstanceNodeCount() const { return mInstanceNodeCount; }
    // The debug switches that dump the active requests when voices run out and around kills.
    void SetRequestDumpSwitches(bool outOfVoices, bool kills) {
        mDumpOutOfVoices = outOfVoices;
        mDumpKills = kills;
    }
    cAudioLoadRequest* GetLoadRequest(int32_t index, int32_t generation);
    int32_t GetLoadRequestIndex(const cAudioLoadRequest* request) const { return mLoadRequestPool.IndexOf(request); }

private:
    cAudioStore();
    bool InitBanks(const tAudioStoreInit& init);
    bool InitPools(const tAudioStoreInit& init);
    void HandleRelocateAsset(cAudioMessage& message);
    void HandleSetBankHeap(cAudioMessage& message);
    void HandleSetStreamingTempHeap(cAudioMessage& message);
    int32_t FindEntry(int32_t bank, int32_t hash);
    cAudioLoadRequest* TakeLoadRequest();
    void FreeLoadRequest(cAudioLoadRequest* request);
    cAudioLoadRequest* FindRequest(int32_t bank, int32_t hash, int32_t* list);
    void AgePriority(cAudioLoadRequest* request, tTicks now);
    int32_t RegisterArchive(cAudioLoadRequest* request, const char* fileName, const void* data, uint32_t dataSize);
    int32_t MakeRoomForArchive(cAudioLoadRequest* request, const char* fileName);
    void RepostToSelf(const cAudioMessage& message);
    void ResolveUnresolved(int32_t bank);
    bool BuildLoadPath(const cAudioLoadRequest& request, const cAudioMessage* message, char* path, int32_t size) const;
    // The streaming system's read of a load; false when it would not take it.
    bool StartStreamingLoad(cStreamingSystem& streaming, cAudioLoadRequest* request, cAudioLoadCallback* callback,
                            const char* file, int32_t inFlight, int32_t limit, const char* path);
    // An entry of the streamed-assets archive read into a buffer of the load heap; false when it failed.
    bool StartArchiveEntryLoad(cBigFile& archive, int32_t entry, cAudioLoadCallback* callback, const char* path);
    // What a streamed completion leaves to the audio thread: its handle and its callback.
    void TakeBackStreamedLoad(const cAudioMessage& message);
    void SetStreamingPriority(cAudioLoadRequest* request);
    int32_t NextTrackingSerial();

    bool mInitialised = false;
    char mRootPath[AUDIO_ROOT_PATH_SIZE] = {};
    uint32_t mFlags = 0;
    bool mUnloadDefer = false;
    int32_t mNumBanks = 0;
    tAudioAssetBank* mAssetBanks = nullptr;
    int32_t mBankHeap[AUDIO_MAX_BANKS];
    void* mBankHeapBlock[AUDIO_MAX_BANKS] = {};
    int32_t mBankArchiveLimit[AUDIO_MAX_BANKS] = {};
    int32_t mBankArchivePolicy[AUDIO_MAX_BANKS] = {};
    uint32_t mBankGeneration[AUDIO_MAX_BANKS] = {};
    tRequestTrackingSlot mTrackingSlots[NUM_TRACKING_SLOTS];
    cMutex mTrackingLock{"cAudioStore tracking"};

    // Requests (audioadmission.cpp).
    void FailRequest(cAudioRequestState* request, int32_t code);
    void RemoveQueuedAt(int32_t index);
    void SortQueuedRequests();
    void LinkInstanceNode(tAssetInstanceNode* node);
    void UnlinkInstanceNode(tAssetInstanceNode* node);
    tAssetInstanceNode* FindInstanceNode(const cAudioAssetInstance* instance) const;
    // Stops the node's instance at once, releases it, and ends its request with a notice.
    void EndInstanceNode(tAssetInstanceNode* node, bool failed, int32_t code);
    template <typename Select>
    int32_t EndInstancesWhere(Select select);
    template <typename Select>
    int32_t CancelQueuedWhere(Select select, int32_t code);
    // The voices the admitted requests of a category (with its subtree) hold, or of every category.
    int32_t VoicesInUse(int32_t category, bool subtree) const;
    int32_t TotalVoicesInUse() const;
    // The first `collected` entries, last first; by priority or within the category (for the log).
    void TerminateCollected(cAudioRequestList& list, int32_t collected, bool byPriority);

    cAudioRequestList mQueuedRequests;
    cAudioRequestList mActiveRequests;
    cAudioRequestList mLingeringRequests;
    cAudioRequestList mScratchRequests[2];
    tAssetInstanceNode* mInstanceHead = nullptr;
    tAssetInstanceNode* mInstanceTail = nullptr;
    int32_t mInstanceNodeCount = 0;
    int32_t mUpdateCursor = 0;
    float mLastCountLog = 0.0f;
    bool mDumpOutOfVoices = false;
    bool mDumpKills = false;

    cAudioPool<cAudioLoadRequest, false> mLoadRequestPool;
    cAudioPool<cAudioLoadCallback, false> mLoadRequestCallbackPool;
    cAudioPool<tAssetInstanceNode, false> mAssetInstancePool;
    cAudioPool<cAudioRequestState, false> mAudioRequestPool;
    // The stored parameter curves, constructed with their defaults.
    cAudioPool<cAudioParamCurve> mParamCurveStore;
    tAssetOwnerNodePool mOwnerNodePool;
    cAudioLoadList mLoadLists[3];  // loaded, loading, pending
    std::atomic<int32_t> mLoadsInFlight{0};
    int32_t mFileSystemLoadLimit = 1;
    int32_t mStreamingLoadLimit = 1;
    int32_t mLoadHeap = -1;
    int32_t mStreamingTempHeap = -1;
    int32_t mArchiveDepth = 0;

    cAudioAsset** mUnresolved = nullptr;
    int32_t mUnresolvedCount = 0;
    int32_t mUnresolvedCapacity = 0;
    int32_t mUnresolvedBank = -1;
    bool mResolving = false;

    cStreamFileCache* mCacheArchive = nullptr;
    mutable cMutex mCacheLock{"cAudioStore cache"};
    int32_t mTrackingSerial = 0;
};

enum : int32_t {
    AUDIO_LOAD_LIST_LOADED = 0,
    AUDIO_LOAD_LIST_LOADING = 1,
    AUDIO_LOAD_LIST_PENDING = 2,
};
