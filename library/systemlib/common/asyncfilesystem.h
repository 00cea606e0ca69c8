// The asynchronous file system: every read and write of the game goes through a fixed table of
// operation slots served by one thread, with overlapped, sector-aligned transfers. Around it: callbacks
// delivered by thread list, the blocking wait that keeps the window serviced, and blocking loaders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/sortedpairarray.h"  // INVALID_HANDLE

enum : int32_t {
    ASYNCFILESTATUS_QUEUED = 0,
    ASYNCFILESTATUS_IN_PROGRESS = 1,
    ASYNCFILESTATUS_DONE = 2,
    ASYNCFILESTATUS_CANCELLED = 3,
    ASYNCFILESTATUS_ERROR = 4,
    ASYNCFILESTATUS_FREE = 6,
};

// The public part of an operation slot, copied out whole under the slot mutex.
// A free record is {-1, 6, 0, null, 0, 0, -1}.
struct tAsyncFileOperation {
    int32_t mHandle;
    int32_t mStatus;
    uint32_t mBytesDone;
    void* mBuffer;  // for a finished read: the first byte of the requested data
    uint32_t mSize;
    uint32_t mResult;  // the file size after a size query or a finished read
    int32_t mFileRecord;

    bool IsFinished() const {
        return mStatus == ASYNCFILESTATUS_DONE || mStatus == ASYNCFILESTATUS_CANCELLED ||
               mStatus == ASYNCFILESTATUS_ERROR;
    }
};

// Where the file system allocates a read buffer when the caller gives none.
struct tAsyncAllocParams {
    eMemAnalysisPool mPool = MAP_TEMP;
    int32_t mHeap = 0;
    // A read's block is staging for its owner, often while a level plays, when the primary heap takes
    // no permanent blocks: a top-end one unless the owner asks otherwise.
    uint32_t mMode = MEM_TEMP;
    uint32_t mAlignment = 4;
};

class cAsyncFileSystem {
public:
    static constexpr uint32_t MAX_PIECE_SIZE = 8u * 1024u * 1024u;
    static constexpr int32_t FULL_FILE_NAME_LENGTH = 256;

    enum : int32_t { KIND_READ = 0, KIND_WRITE = 1, KIND_OPEN = 2, KIND_CLOSE = 3, KIND_QUERY_SIZE = 4, KIND_NONE = 5 };
    enum : int32_t { OPEN_MODE_NONE = 0, OPEN_MODE_READ = 1, OPEN_MODE_WRITE = 2, OPEN_MODE_READ_WRITE = 3 };

    cAsyncFileSystem();
    virtual ~cAsyncFileSystem();
    cAsyncFileSystem(const cAsyncFileSystem&) = delete;
    cAsyncFileSystem& operator=(const cAsyncFileSystem&) = delete;

    // Tables (operation count / 3 open-file records), the platform state and the thread.
    bool Init(int32_t operationCount);
    // Stops the thread and frees the tables.
    void Shutdown();

    // Each returns the operation's handle, or -1 when it could not be started.
    virtual int32_t ReadFile(const char* path, const tAsyncAllocParams& params = tAsyncAllocParams());
    virtual int32_t ReadFromHandle(int32_t handle, uint32_t offset, int32_t size,
                                   const tAsyncAllocParams& params = tAsyncAllocParams());
    virtual int32_t ReadFileRange(const char* path, uint32_t offset, int32_t size,
                                  const tAsyncAllocParams& params = tAsyncAllocParams());
    virtual int32_t ReadFileInto(const char* path, void* buffer);
    virtual int32_t ReadFromHandleInto(int32_t handle, uint32_t offset, int32_t size, void* buffer);
    virtual int32_t ReadFileRangeInto(const char* path, uint32_t offset, int32_t size, void* buffer);
    virtual int32_t AppendToHandle(int32_t handle, uint32_t size, const void* buffer);
    virtual int32_t WriteFile(const char* path, const void* buffer, uint32_t size);
    virtual int32_t WriteToHandle(int32_t handle, uint32_t offset, uint32_t size, const void* buffer);
    virtual int32_t OpenFile(const char* path, int32_t openMode);
    virtual bool CloseFile(int32_t handle);  // false while the operation is unfinished
    virtual int32_t GetFileSize(const char* path);
    // Waits until the operation is finished, then sets the end of its file.
    virtual bool SetFileLength(int32_t handle, uint32_t length);

    void GetAlignedRange(uint32_t offset, uint32_t size, uint32_t alignment, uint32_t* alignedSize,
                         uint32_t* shift) const;
    uint32_t GetSectorSize() const { return mSectorSize; }
    // The size of a named file from the file information cache when it knows it, else from the
    // system; 0 when the file does not exist.
    uint32_t GetFileSizeByName(const char* path) const;

    bool GetOperation(int32_t handle, tAsyncFileOperation* operation);
    bool IsFinished(int32_t handle);
    // Gives the slot back once its operation has finished; out-of-range and free handles are ignored.
    void ReleaseHandle(int32_t handle);
    // Blocks until the operation has finished. A released handle (its slot free) has nothing to wait
    // for: it returns at once, false, and its record reads free. False also for a handle out of range.
    bool WaitForOperation(int32_t handle, bool withHooks);
    // For a finished operation: DONE gives an empty text and false; the failures their names and true.
    static bool GetStatusText(const tAsyncFileOperation& operation, char* text, size_t textSize);
    void DumpFileInfos(const char* path = "..\\..\\build\\PC\\asyncfilesystem.log");

    cMutex& GetSlotMutex() { return mFileOpListMutex; }
    int32_t GetNumOperations() const { return mNumOperations; }
    int32_t GetNumFileRecords() const { return mNumFileInfos; }
    uint64_t GetTransferredBytes() const { return mTransferredBytes; }
    // The in-use flag of an open-file record, for the owner's checks.
    bool IsFileRecordInUse(int32_t record);

    struct tSlot;
    struct tFileRecord;

private:
    static uint32_t ThreadMain(void* parameter);
    static void OnPieceComplete(uint32_t error, uint32_t bytes, void* context);
    void Process();
    bool HasTransferInFlight(const tSlot& close) const;
    void QueueClose(tSlot& slot);
    void Dispatch(tSlot& slot);
    bool BeginTransfer(tSlot& slot);
    void IssuePiece(tSlot& slot);
    void IssuePending();
    void OnTransferComplete(tSlot& slot, uint32_t bytes);
    void FinishTransfer(tSlot& slot);
    void Finish(tSlot& slot, int32_t status);
    void ReportError(tSlot& slot, uint32_t error);
    void ProcessReleasedHandles();
    void FreeSlot(tSlot& slot);
    int32_t TakeSlot();
    int32_t StartByPath(const char* path, int32_t kind, int32_t openMode, uint32_t offset, int32_t size, void* buffer,
                        uint32_t dataSize, const tAsyncAllocParams* params);
    int32_t StartOnHandle(int32_t handle, bool write, uint32_t offset, int32_t size, void* buffer,
                          const tAsyncAllocParams* params);
    void SignalWork();

    volatile int32_t mRunState = 2;  // 2 stopped, 0 running, 1 stop requested
    cMutex mFileOpListMutex;
    tSlot* mSlots = nullptr;
    int32_t mNumOperations = 0;
    int32_t mNextSlot = 0;
    tFileRecord* mFileInfos = nullptr;
    int32_t mNumFileInfos = 0;
    int32_t mNextFileInfo = 0;
    int32_t mThread = -1;
    cMutex mReleaseMutex;
    int32_t* mReleaseRing = nullptr;  // one entry per slot, so that every slot can be released at once
    uint32_t mReleaseConsumed = 0;
    uint32_t mReleaseProduced = 0;
    uint32_t mSectorSize = 0;
    uint32_t mSectorMask = 0;
    kernel::cWaitable* mPendingEvent = nullptr;
    int32_t* mIssueList = nullptr;  // pieces the thread issues once it has let go of the slot mutex
    int32_t mNumToIssue = 0;
    uint64_t mTransferredBytes = 0;
};

// The program's file system, made once at start-up (288 operation slots).
cAsyncFileSystem* CreateAsyncFileSystem(int32_t operationCount);
cAsyncFileSystem* GetAsyncFileSystem();
// Stops and deletes the file system and its callback front.
void DestroyAsyncFileSystem();
bool WaitForOperation(int32_t handle, bool withHooks);

// Callbacks by thread list: list 0 is pumped by the main loop, list 1 by the audio thread.
class cAsyncFileSystemWithCallbacks {
public:
    static constexpr int32_t NUM_THREAD_LISTS = 2;

    class cAsyncFileSystemCallback {
    public:
        virtual ~cAsyncFileSystemCallback() = default;
        virtual void OnFinished(const tAsyncFileOperation& operation) { (void)operation; }
        virtual bool IsReady() { return false; }
    };

    explicit cAsyncFileSystemWithCallbacks(cAsyncFileSystem& fileSystem);
    ~cAsyncFileSystemWithCallbacks();
    cAsyncFileSystemWithCallbacks(const cAsyncFileSystemWithCallbacks&) = delete;
    cAsyncFileSystemWithCallbacks& operator=(const cAsyncFileSystemWithCallbacks&) = delete;

    int32_t ReadFile(const char* path, const tAsyncAllocParams& params, cAsyncFileSystemCallback* callback,
                     int32_t list);
    int32_t ReadFromHandle(int32_t handle, uint32_t offset, int32_t size, const tAsyncAllocParams& params,
                           cAsyncFileSystemCallback* callback, int32_t list);
    int32_t ReadFileRange(const char* path, uint32_t offset, int32_t size, const tAsyncAllocParams& params,
                          cAsyncFileSystemCallback* callback, int32_t list);
    int32_t ReadFileInto(const char* path, void* buffer, cAsyncFileSystemCallback* callback, int32_t list);
    int32_t ReadFromHandleInto(int32_t handle, uint32_t offset, int32_t size, void* buffer,
                               cAsyncFileSystemCallback* callback, int32_t list);
    int32_t ReadFileRangeInto(const char* path, uint32_t offset, int32_t size, void* buffer,
                              cAsyncFileSystemCallback* callback, int32_t list);

    // Delivers an ERROR record {-1, 4, ...} to the callback at the list's next update, for a request
    // whose operation could not even be started. False when the list's small backlog is full.
    bool PostFailure(cAsyncFileSystemCallback* callback, int32_t list);

    int32_t FindCallback(cAsyncFileSystemCallback* callback, int32_t list);
    int32_t RemoveCallback(cAsyncFileSystemCallback* callback, int32_t list);
    // Delivers the list's finished operations; handles whose slot is busy wait for a later call.
    // OnFinished runs on the calling thread with the list's mutex held.
    void Update(int32_t list, bool checkReady);

    cAsyncFileSystem& GetFileSystem() { return mFileSystem; }

private:
    int32_t Register(int32_t handle, cAsyncFileSystemCallback* callback, int32_t list);

    cAsyncFileSystem& mFileSystem;
    cMutex mListMutex[NUM_THREAD_LISTS];
    static constexpr int32_t MAX_POSTED_FAILURES = 8;

    cAsyncFileSystemCallback** mCallbacks[NUM_THREAD_LISTS];
    cAsyncFileSystemCallback* mFailures[NUM_THREAD_LISTS][MAX_POSTED_FAILURES] = {};
    int32_t mNumSlots;
};

cAsyncFileSystemWithCallbacks* GetAsyncFileSystemWithCallbacks();

// The blocking wait: loaders that must block call its hooks so loading screens keep drawing and the
// platform's notifications stay serviced.
class cBlockingWait {
public:
    using tHook = void (*)();
    using tChangeHook = void (*)(const int32_t* visible);
    using tStep = bool (*)(void* context, int32_t value);
    // Where the platform's notifications come from; false when none waits. Notification 9 of area 1
    // carries the system interface's visible flag.
    using tNotificationSource = bool (*)(uint32_t* notification, uint32_t* parameter);

    static constexpr uint32_t NOTIFICATION_AREA_SYSTEM = 1;
    static constexpr uint32_t NOTIFICATION_SYSTEM_UI = 9;

    void Begin();
    void Tick();
    void End();
    void Until(tStep step, void* context, int32_t value, bool withHooks);

    void SetBeginHooks(tHook a, tHook b) { mBegin[0] = a, mBegin[1] = b; }
    void SetTickHooks(tHook a, tHook b) { mTick[0] = a, mTick[1] = b; }
    void SetEndHooks(tHook a, tHook b) { mEnd[0] = a, mEnd[1] = b; }
    void SetChangeHook(tChangeHook hook) { mChange = hook; }
    int32_t GetDepth() const { return mDepth; }
    bool IsSystemInterfaceVisible() const { return mSystemInterfaceVisible != 0; }

    static cBlockingWait& Get();  // created on first use
    static void CreateNotificationListener(tNotificationSource source);
    static void PollNotifications();
    static void CloseNotificationListener();  // also deletes the object

private:
    uint8_t mSystemInterfaceVisible = 0;
    tHook mBegin[2] = {};
    tHook mTick[2] = {};
    tHook mEnd[2] = {};
    int32_t mDepth = 0;
    tChangeHook mChange = nullptr;
    tNotificationSource mSource = nullptr;
};

// Blocking loaders: the loaded archives first, then the disk. The buffer is in/out: the caller's own
// or, when null, a new block that the caller frees.
bool CopyFromLoadedBigFiles(const char* name, uint32_t offset, int32_t size, void** buffer,
                            uint32_t* sizeOut = nullptr);
bool LoadWholeFileBlocking(const char* name, void** buffer, uint32_t* size = nullptr);
bool LoadFileRangeBlocking(const char* name, uint32_t offset, int32_t size, void** buffer, uint32_t* sizeOut = nullptr);

// The file information cache answers size questions when it exists; the file system installs it.
using tCachedFileSizeLookup = bool (*)(const char* path, uint32_t* size);
void SetCachedFileSizeLookup(tCachedFileSizeLookup lookup);
