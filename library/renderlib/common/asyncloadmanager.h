// The asynchronous load manager of render resources: models, textures, texture sets, raw and text files
// loaded one file at a time through the file system with callbacks, so the main thread never blocks.
// Zone streaming holds its next file execution while it needs the file system for itself.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"

class cBigFile;

enum eAsyncLoadKind : int32_t {
    ASYNCLOAD_MODEL = 0,
    ASYNCLOAD_TEXTURE = 1,
    ASYNCLOAD_TEXTURE_SET = 2,
    ASYNCLOAD_RAW = 3,
    ASYNCLOAD_COMPRESSED_TEXTURE_SET = 4,
    ASYNCLOAD_TEXTURE_SET_FLAGGED = 5,  // kind 2 with the set flag 1
    ASYNCLOAD_TEXT = 6,
    ASYNCLOAD_COMPRESSED_RAW = 7,
    ASYNCLOAD_TEXTURE_SET_ACCOUNTED = 8,
    ASYNCLOAD_UNSET = 9,
};

enum eAsyncLoadState : int32_t {
    ASYNCLOAD_STATE_IDLE = 0,
    ASYNCLOAD_STATE_LOADING = 1,
    ASYNCLOAD_STATE_FINISHED = 2,
    ASYNCLOAD_STATE_FAILED = 3,
};

// The part of a request that its completion object is handed. For the raw kinds the data block belongs
// to the completion object from then on (freed with delete[] as a byte array).
struct tAsyncLoadInfo {
    static constexpr int32_t FILE_NAME_LENGTH = 256;
    int32_t mKind = ASYNCLOAD_UNSET;
    int32_t* mOut = nullptr;  // where the resulting handle is stored
    // The loader's flags: texture flags, texture set flags or model flags.
    uint32_t mParameter = 0;
    uint32_t mSize = 0;            // of the loaded data, for the raw kinds
    cBigFile* mArchive = nullptr;  // the archive the request relates to (bookkeeping only)
    int32_t mCallerValue1 = 0;     // the read priority
    int32_t mCallerValue2 = 0;
    void* mData = nullptr;  // the loaded or decompressed block, for the raw kinds
    char mFileName[FILE_NAME_LENGTH] = {};
};

// Told on the main thread, in queue order, when a request has finished; never for a failed one.
class cAsyncLoadCompletion {
public:
    virtual ~cAsyncLoadCompletion() = default;
    virtual void OnLoadFinished(const tAsyncLoadInfo& info) = 0;
};

// Where the manager's reads go: the program's file system with callbacks, or a scripted one in tests.
class cAsyncLoadFileSource {
public:
    virtual ~cAsyncLoadFileSource() = default;
    // The operation's handle, or -1 when the read could not be started.
    virtual int32_t StartRead(const char* path, const tAsyncAllocParams& params, int32_t priority,
                              cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback) = 0;
    virtual void ReleaseHandle(int32_t handle) = 0;
};

// The file system calls OnFinished on whichever thread pumps its callback list (the zone loader's update
// thread pumps it too): it only records the read and publishes the state; the main thread's update makes
// the asset, tells the completion and releases the handle.
class cAsyncLoadRequest : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    void OnFinished(const tAsyncFileOperation& operation) override;
    bool IsReady() override { return true; }

    tAsyncLoadInfo mInfo;
    cAsyncLoadCompletion* mCompletion = nullptr;
    int32_t mAsynchronous = 1;        // 0 runs the request at once, inside QueueLoad
    int32_t mKind = ASYNCLOAD_UNSET;  // the copy the loader switches on
    // Models: their creation flags; textures: their category.
    uint32_t mLoaderParameter = 0;
    int32_t mMemoryParameter = 0;  // the heap the loaded asset is created in
    uint8_t mInUse = 0;
    // Written by the main thread, and by OnFinished from loading to finished or failed (release); the
    // main thread reads mOperation only after seeing that (acquire).
    std::atomic<int32_t> mState{ASYNCLOAD_STATE_IDLE};
    tAsyncFileOperation mOperation{};
    int32_t mReadHandle = -1;  // main thread only
    class cAsyncLoadManager* mOwner = nullptr;
};

// The game's own handlers of text files (kind 6): the text of a loaded file, zero-terminated, and an
// empty file's request.
using tAsyncLoadTextCallback = void (*)(const char* text, uint32_t size, const tAsyncLoadInfo& info);
using tAsyncLoadEmptyFileCallback = void (*)(const tAsyncLoadInfo& info);
void SetAsyncLoadTextCallbacks(tAsyncLoadTextCallback text, tAsyncLoadEmptyFileCallback emptyFile);

class cAsyncLoadManager {
public:
    // Hold keys that may be held at once; each holds until it is released with that key.
    static constexpr int32_t MAX_HOLD_KEYS = 4;

    explicit cAsyncLoadManager(int32_t count);
    ~cAsyncLoadManager();
    cAsyncLoadManager(const cAsyncLoadManager&) = delete;
    cAsyncLoadManager& operator=(const cAsyncLoadManager&) = delete;

    // The number of queued requests, or -1 when no request was free (nothing is loaded then).
    int32_t QueueLoad(int32_t kind, const char* fileName, uint32_t parameter, int32_t* out, uint32_t loaderParameter,
                      int32_t memoryParameter, cAsyncLoadCompletion* completion, cBigFile* archive,
                      int32_t callerValue1, int32_t callerValue2);
    // One step: reports a finished request or starts the next one. True when nothing is loading and
    // nothing is queued.
    bool Update();

    // Holds or releases the next file execution for a key. A second key holds as well (asserting that
    // it is one more); a release with a key that does not hold changes nothing. Keys beyond the table
    // are counted and still hold. Zone streaming releases from its update thread: the hold state is
    // guarded by a lock that Update's hold check takes too.
    void SetHold(bool hold, uint32_t key);
    bool IsHoldingNextFileExecution() const { return mHoldNextFileExecution.load() != 0; }
    // Whether the next load is held back.
    bool HasHeldLoad() const { return mHoldNextFileExecution.load() != 0; }
    uint32_t GetHoldKey() const { return mHoldKey.load(); }

    int32_t GetNumQueued() const { return mQueue.Used(); }
    int32_t GetRequestCount() const { return mRequestCount; }
    uint64_t GetLoadedBytes() const { return mLoadedBytes; }

    // The asynchronous flag of every request (set from construction; the game never clears it). Cleared,
    // QueueLoad does the work at once.
    void SetAsynchronous(bool asynchronous);

    // Null puts the program's file system with callbacks back.
    void SetFileSource(cAsyncLoadFileSource* source) { mFileSource = source; }
    cAsyncLoadFileSource* GetFileSource();

private:
    friend class cAsyncLoadRequest;
    cAsyncLoadRequest* TakeFreeRequest();
    void FreeRequest(cAsyncLoadRequest& request);
    void Start(cAsyncLoadRequest& request);
    void RunSynchronously(cAsyncLoadRequest& request);
    void Finish(cAsyncLoadRequest& request, void* data, uint32_t size);
    void ReleaseRead(cAsyncLoadRequest& request);

    cAsyncLoadRequest* mRequests = nullptr;
    cQueue<cAsyncLoadRequest*> mQueue;
    int32_t mRequestCount = 0;
    int32_t mNextFree = 0;
    cAsyncLoadRequest* mCurrentRequest = nullptr;
    cSpinLock mHoldLock;
    std::atomic<uint8_t> mHoldNextFileExecution{0};
    std::atomic<uint32_t> mHoldKey{0};
    uint32_t mHoldKeys[MAX_HOLD_KEYS] = {};
    int32_t mNumHoldKeys = 0;
    int32_t mNumOverflowHolds = 0;  // holds of keys that found the table full
    uint64_t mLoadedBytes = 0;
    uint64_t mAccountedBytes = 0;
    cAsyncLoadFileSource* mFileSource = nullptr;
};

// The one manager, made by the asset manager with its request count; destroying it frees the requests.
cAsyncLoadManager* CreateAsyncLoadManager(int32_t count);
void DestroyAsyncLoadManager();
// The made manager; before one is made (and after), a manager without requests that refuses every load
// and keeps holds, so that zone streaming can hold it at any time.
cAsyncLoadManager& GetAsyncLoadManager();
// One update of the manager a frame; true when idle.
bool UpdateAsyncLoadManager();
