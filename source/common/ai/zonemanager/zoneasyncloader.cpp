// The asynchronous zone loader: its pools, queues and rings, queueing, cancel and move, the read start
// of a request, the main-thread finishing step and shutdown. Every exit of a request reaches exactly
// one finish: read and finished, missing or failed (without data), refused (at once, to the caller),
// cancelled (the owner is told), re-queued (a new request takes over) or aborted by shutdown.
#include "source/common/ai/zonemanager/zoneasyncloader.h"

#include <cstring>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

// The one loader of the process: Create sets it, Destroy clears it, and Instance hands it out, so
// it is null before the first and after the second.
cZoneAsyncLoader* gZoneAsyncLoader = nullptr;

// Start size of the missing-file hash list. AddMissingFile doubles it when it is full, so it goes
// 64, 128, 256 and so on.
constexpr int32_t FIRST_MISSING_FILE_CAPACITY = 64;
// The resource heap stack that serves as the allocation context: the archive code decompresses there too.
constexpr int32_t ALLOCATION_CONTEXT_KIND = 6;

// A handle of -1 means that no file operation stands behind the record, as with resident assets,
// cancelled requests and failures that never read, so there is nothing to give back.
void ReleaseFileHandle(int32_t handle) {
    if (handle != -1 && GetAsyncFileSystem() != nullptr) GetAsyncFileSystem()->ReleaseHandle(handle);
}

}  // namespace

// ---- Completion rings ----

bool cLoadCompletionRing::Push(const tLoadCompletion& record) {
    // The ring's own mutex makes push and pop callable from different threads. A full ring refuses
    // the record and leaves the decision to the caller: QueueObjectCreationRequest waits and tries
    // again, CancelLoadRequest tells the owner at once.
    cMutexLock lock(mMutex);
    if (mCount >= mCapacity) return false;
    // The write slot is derived from head and count, so no tail index is kept. With capacity 4,
    // head 3 and count 2 the used slots are 3 and 0, and the new record goes to (3 + 2) % 4 = 1.
    mStorage[(mHead + mCount) % mCapacity] = record;
    ++mCount;
    return true;
}

bool cLoadCompletionRing::Pop(tLoadCompletion* record) {
    cMutexLock lock(mMutex);
    if (mCount == 0) return false;
    *record = mStorage[mHead];
    // The slot is reset so that the ring keeps no pointer to a request or buffer that the taker
    // may soon have released.
    mStorage[mHead] = tLoadCompletion();
    mHead = (mHead + 1) % mCapacity;
    --mCount;
    return true;
}

// Copies the oldest record without removing it. CheckLowMemory looks at a record this way and pops
// it in a second step, which relies on no other thread popping the same ring in between.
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
    // A second Create asserts and returns the loader that exists; the new settings are ignored.
    if (gZoneAsyncLoader != nullptr) return gZoneAsyncLoader;
    cZoneAsyncLoader* loader = new (MAP_MISC, settings.mStreamingHeap, MEM_PERM) cZoneAsyncLoader(settings);
    gZoneAsyncLoader = loader;
    return loader;
}

void cZoneAsyncLoader::Destroy() {
    cZoneAsyncLoader* loader = gZoneAsyncLoader;
    if (loader == nullptr) return;
    // The order matters. Shutdown runs while the threads are still alive, because it cancels what
    // is queued and waits for an unpacking under way to end. Only then are the threads stopped and
    // joined, so neither of them can touch the pools that the destructor frees.
    loader->Shutdown();
    loader->StopThreads();
    gZoneAsyncLoader = nullptr;
    delete loader;
}

cZoneAsyncLoader* cZoneAsyncLoader::Instance() { return gZoneAsyncLoader; }

cZoneAsyncLoader::cZoneAsyncLoader(const tZoneAsyncLoaderSettings& settings) : mSettings(settings) {
    const int32_t heap = settings.mStreamingHeap;
    // Each priority has its own slot array and queue over it, sized by QUEUE_CAPACITY. The queue
    // works on the array given here, which the loader owns and deletes itself.
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        mQueueSlots[p] = new (MAP_MISC, heap, MEM_PERM) cZoneLoadRequest*[QUEUE_CAPACITY[p]];
        mQueues[p] = new (MAP_MISC, heap, MEM_PERM) cZoneAsyncLoaderQueue(p, mQueueSlots[p], QUEUE_CAPACITY[p]);
        mQueues[p]->SetDebugPrint(settings.mDebugPrintQueues);
    }
    mRequests = new (MAP_MISC, heap, MEM_PERM) cZoneLoadRequest[REQUEST_POOL_SIZE];
    mSingleFileLoads = new (MAP_MISC, heap, MEM_PERM) tSingleFileLoad[SINGLE_FILE_LOAD_POOL_SIZE];
    mFreeSingleFileLoads = new (MAP_MISC, heap, MEM_PERM) tSingleFileLoad*[SINGLE_FILE_LOAD_POOL_SIZE];
    // The free list is a stack taken from its end. Filling it from the last index down puts record
    // 0 on top, so records are first handed out in ascending order.
    for (int32_t i = SINGLE_FILE_LOAD_POOL_SIZE - 1; i >= 0; --i)
        mFreeSingleFileLoads[mNumFreeSingleFileLoads++] = &mSingleFileLoads[i];
    mGroups = new (MAP_MISC, heap, MEM_PERM) tAdditionalFileLoadGroup[GROUP_POOL_SIZE];
    mFreeGroups = new (MAP_MISC, heap, MEM_PERM) tAdditionalFileLoadGroup*[GROUP_POOL_SIZE];
    for (int32_t i = GROUP_POOL_SIZE - 1; i >= 0; --i) mFreeGroups[mNumFreeGroups++] = &mGroups[i];
    // Every pooled request reports back through the same two static functions, with this loader as
    // their context. That is how a completion on another thread finds its way to
    // OnRequestCompleted, and a missing name to AddMissingFile.
    for (int32_t i = 0; i < REQUEST_POOL_SIZE; ++i) {
        mRequests[i].mPools = this;
        mRequests[i].mSink = OnRequestCompleted;
        mRequests[i].mMissingSink = OnRequestMissing;
        mRequests[i].mSinkContext = this;
    }
    // One block of storage serves all the creation rings: ring p uses the CREATION_RING_SIZE
    // records that start at p * CREATION_RING_SIZE.
    mCreationStorage = new (MAP_MISC, heap, MEM_PERM) tLoadCompletion[CREATION_RING_SIZE * NUM_PRIORITIES];
    static const char* const ringNames[NUM_PRIORITIES] = {"cZoneAsyncLoader creation 0", "cZoneAsyncLoader creation 1",
                                                          "cZoneAsyncLoader creation 2"};
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        mCreationRings[p] = new (MAP_MISC, heap, MEM_PERM)
            cLoadCompletionRing(mCreationStorage + p * CREATION_RING_SIZE, CREATION_RING_SIZE, ringNames[p]);
    mMissingFileCapacity = FIRST_MISSING_FILE_CAPACITY;
    mMissingFiles = new (MAP_MISC, heap, MEM_PERM) uint32_t[mMissingFileCapacity];

    // The threads come last because they use the queues, pools and rings made above. Without them
    // the loader still works when its owner calls Update and DecompressStep itself. A thread that
    // could not be created has a negative handle and is not counted, so StopThreads does not wait
    // for it.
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
            // The update thread blocks on this semaphore first, so it does not enter its loop
            // before its affinity is set and it has been counted in mThreadsRunning.
            mStartSemaphore.Release(1);
        }
    }
}

cZoneAsyncLoader::~cZoneAsyncLoader() {
    // The rings and queues go before the arrays they were built over.
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        delete mCreationRings[p];
        delete mQueues[p];
        delete[] mQueueSlots[p];
    }
    delete[] mCreationStorage;
    delete[] mRequests;
    delete[] mSingleFileLoads;
    delete[] mFreeSingleFileLoads;
    delete[] mGroups;
    delete[] mFreeGroups;
    delete[] mMissingFiles;
}

// ---- Pool ----

cZoneLoadRequest* cZoneAsyncLoader::AllocateRequest() {
    cMutexLock lock(mLoaderMutex);
    // The search starts behind the record handed out last and wraps round, so a record just given
    // back is normally not reused at once. After index 5 was given out the next search begins at
    // 6. Null means that every record is in use.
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
    // Done before the record becomes free, so that mCurrentRequest does not point at a record
    // which another caller may already have acquired for a different load.
    ClearCurrent(request);
    cMutexLock lock(mLoaderMutex);
    request->Release();
}

cZoneLoadRequest* cZoneAsyncLoader::FinishedAtOnce() {
    // A shared record outside the pool that only says "done": it lets the caller of
    // QueueLoadRequest tell a load that is already complete from a refusal, which is null. Nothing
    // will be reported for it later, and its fields say nothing about the load.
    static cZoneLoadRequest finished;
    return &finished;
}

tSingleFileLoad* cZoneAsyncLoader::TakeSingleFileLoad() {
    cMutexLock lock(mPoolMutex);
    if (mNumFreeSingleFileLoads == 0) return nullptr;
    tSingleFileLoad* file = mFreeSingleFileLoads[--mNumFreeSingleFileLoads];
    // Values from the previous use are wiped here, on taking, rather than when the record is given
    // back.
    file->mObjID = 0;
    file->mAssetType = 0;
    file->mOffset = file->mSize = 0;
    file->mName = nullptr;
    file->mReleaseThroughGpu = false;
    file->mInUse = true;
    return file;
}

void cZoneAsyncLoader::GiveSingleFileLoad(tSingleFileLoad* file) {
    // The in-use mark makes giving a record back twice harmless: without it the same record would
    // stand twice in the free list and be handed to two requests.
    if (file == nullptr || !file->mInUse) return;
    cMutexLock lock(mPoolMutex);
    file->mInUse = false;
    mFreeSingleFileLoads[mNumFreeSingleFileLoads++] = file;
}

tAdditionalFileLoadGroup* cZoneAsyncLoader::TakeGroup() {
    cMutexLock lock(mPoolMutex);
    return mNumFreeGroups > 0 ? mFreeGroups[--mNumFreeGroups] : nullptr;
}

void cZoneAsyncLoader::GiveGroup(tAdditionalFileLoadGroup* group) {
    if (group == nullptr) return;
    cMutexLock lock(mPoolMutex);
    if (mNumFreeGroups < GROUP_POOL_SIZE) mFreeGroups[mNumFreeGroups++] = group;
}

int32_t cZoneAsyncLoader::GetFreeSingleFileLoads() {
    cMutexLock lock(mPoolMutex);
    return mNumFreeSingleFileLoads;
}

int32_t cZoneAsyncLoader::GetFreeGroups() {
    cMutexLock lock(mPoolMutex);
    return mNumFreeGroups;
}

bool cZoneAsyncLoader::IsClothingRequest(const cZoneLoadRequest& request) {
    // Both clothing types count. These requests get an order ticket, are finished in ticket order
    // within their priority, and are not loaded again when memory runs low.
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    return type == GLOBALOBJTYPE_CLOTHING || type == GLOBALOBJTYPE_CLOTHING_ALT;
}

// Whether a request of the same priority with an older ticket is still in use, wherever it is on
// its way. Requests without a ticket (0) neither wait nor hold others up. Across the wrap, ticket
// 0xFFFFFFFF counts as earlier than 1: the difference is 0xFFFFFFFE, which is -2 as a signed
// number.
bool cZoneAsyncLoader::HasEarlierInOrder(const cZoneLoadRequest& request) {
    if (request.mOrderTicket == 0) return false;
    cMutexLock lock(mLoaderMutex);
    for (int32_t i = 0; i < REQUEST_POOL_SIZE; ++i) {
        const cZoneLoadRequest& other = mRequests[i];
        if (&other == &request || !other.IsInUse() || other.mOrderTicket == 0 || other.mPriority != request.mPriority)
            continue;
        // The tickets wrap: the signed difference orders them.
        if (static_cast<int32_t>(other.mOrderTicket - request.mOrderTicket) < 0) return true;
    }
    return false;
}

bool cZoneAsyncLoader::HoldForOrder(const tLoadCompletion& record) {
    // True means that the record was taken over and the caller must not finish it now. With the
    // hold array full it returns false, and the piece is finished out of its turn rather than
    // lost.
    if (record.mRequest == nullptr || !HasEarlierInOrder(*record.mRequest)) return false;
    const int32_t held = mNumHeldInOrder.load();
    if (held >= MAX_HELD_IN_ORDER) {
        dbLog("cZoneAsyncLoader: no room to hold %s for its turn; it is finished now\n",
              record.mRequest->GetFileName());
        return false;
    }
    mHeldInOrder[held] = record;
    mNumHeldInOrder = held + 1;
    return true;
}

void cZoneAsyncLoader::FinishHeldInOrder() {
    // Each finish releases a request, which can make another held record the earliest, so the scan
    // starts again after every finish and ends when a whole pass finds nothing. If 5 has just
    // finished while 7 and 6 are held, the first pass skips 7 and finishes 6, and the next one
    // finishes 7.
    for (bool finished = true; finished;) {
        finished = false;
        for (int32_t i = 0; i < mNumHeldInOrder.load(); ++i) {
            if (HasEarlierInOrder(*mHeldInOrder[i].mRequest)) continue;
            const tLoadCompletion record = mHeldInOrder[i];
            const int32_t last = mNumHeldInOrder.load() - 1;
            // The gap is closed, and the count lowered, before the record is finished, so the
            // array is already consistent when the finish handler runs.
            for (int32_t k = i; k < last; ++k) mHeldInOrder[k] = mHeldInOrder[k + 1];
            mHeldInOrder[last] = tLoadCompletion();
            mNumHeldInOrder = last;
            FinishRecord(record);
            finished = true;
            break;
        }
    }
}

int32_t cZoneAsyncLoader::GetNumInUse() {
    cMutexLock lock(mLoaderMutex);
    int32_t count = 0;
    for (int32_t i = 0; i < REQUEST_POOL_SIZE; ++i) count += mRequests[i].IsInUse() ? 1 : 0;
    return count;
}

void cZoneAsyncLoader::ClearCurrent(cZoneLoadRequest* request) {
    // Clears the current request only if it is still this one. The exchange writes the actual
    // value into its first argument when it fails, hence the local copy. Another request that has
    // become current in the meantime is left alone.
    cZoneLoadRequest* expected = request;
    mCurrentRequest.compare_exchange_strong(expected, nullptr);
}

// ---- Queueing ----

cZoneLoadRequest* cZoneAsyncLoader::QueueLoadRequest(int32_t priority, int32_t assetType, const char* name, uint32_t id,
                                                     int32_t syncLevel, const tAdditionalFileLoadGroup* group,
                                                     const tStreamParams* params, uint32_t flags) {
    // With the priority switch off everything shares queue 2. A priority outside the range, such
    // as -1 or 7, also ends up there instead of being refused.
    if (!mSettings.mPrioritySwitch) priority = 2;
    if (priority < 0 || priority >= NUM_PRIORITIES) priority = 2;
    // The result tells the caller what to expect. Null is a refusal, and no finish will follow.
    // The record of FinishedAtOnce means that the finish has already run inside this call. Any
    // other pointer is a request whose finish comes later.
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
    if (IsClothingRequest(*request)) {
        cMutexLock lock(mLoaderMutex);
        // Zero stands for "no ticket", so the counter steps over it when it wraps: after
        // 0xFFFFFFFF comes 1. The loader mutex keeps two queueing threads from getting the same
        // number.
        if (++mLastOrderTicket == 0) ++mLastOrderTicket;
        request->mOrderTicket = mLastOrderTicket;
    }
    if (group != nullptr && group->mNumAdditionFileLoad > 0) {
        // The caller's group is copied into a pooled one, so it need not outlive this call. A
        // group that is too large, or an empty group pool, refuses the whole request, since
        // loading the main file without its further files would leave the owner incomplete.
        if (group->mNumAdditionFileLoad > MAX_ADDITIONAL_FILE_LOAD ||
            (request->mAdditionalFileLoadGroup = TakeGroup()) == nullptr) {
            dbAssert(0 && "No room for the additional files in QueueLoadRequest()!");
            ReleaseRequest(request);
            return nullptr;
        }
        *request->mAdditionalFileLoadGroup = *group;
    }
    if (params != nullptr) {
        request->mStreamParams = *params;
    } else {
        request->mStreamParams = tStreamParams();
        request->mStreamParams.mHeap = cMemSystem::GetResourceHeap(ALLOCATION_CONTEXT_KIND);
        request->mStreamParams.mMode = static_cast<int32_t>(cMemSystem::GetResourceHeapMode(ALLOCATION_CONTEXT_KIND));
    }
    // A mode of 0, whether from the caller or from the heap, is replaced by the permanent mode
    // before anything is allocated with it.
    if (request->mStreamParams.mMode == 0) request->mStreamParams.mMode = MEM_PERM;
    // The streaming system queues from its own threads, which must not finish a load.
    if (mSettings.mReadAtOnce && !mSettings.mForceStreamAllProps && syncLevel == 0 &&
        assetType != ASSETTYPE_STREAMINGSYSTEM)
        syncLevel = 2;

    // Level 1 asks for an immediate finish only if everything is resident; level 2 and above may
    // also read the file on this thread. If StartLoad declines, the request goes on to the queue
    // below like an ordinary one.
    if (syncLevel > 0) {
        // With every prop streamed only what is resident may be had at once.
        bool startNow = !mSettings.mForceStreamAllProps;
        if (!startNow) {
            startNow = GLOBALOBJ_GET_TYPE(id) == GLOBALOBJTYPE_ASYNCOBJ &&
                       request->mAdditionalFileLoadGroup == nullptr && IsResident(*request, false);
            if (!startNow && syncLevel >= 2) dbAssert(0 && "Illegal sync load");
        }
        if (startNow && StartLoad(*request, true, syncLevel, false)) {
            if (request->mLoadState == LOADSTATE_FINISHED || request->mLoadState == LOADSTATE_NOTHING_TO_LOAD) {
                // Finished at once: the record is free again and nothing is queued.
                ReleaseRequest(request);
                mUpdateSemaphore.Release(1);
                return FinishedAtOnce();
            }
            mUpdateSemaphore.Release(1);
            return request;
        }
        // StartLoad may have left the state changed although it declined; a queued request starts
        // from idle.
        request->mLoadState = LOADSTATE_IDLE;
    }

    cZoneAsyncLoaderQueue& queue = *mQueues[priority];
    {
        // Holding the queue's mutex over both steps keeps the test for room and the insertion
        // together, so another thread cannot take the last slot in between.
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
    // Wakes the update thread, which sleeps on this semaphore while there is nothing queued and
    // nothing current.
    mUpdateSemaphore.Release(1);
    return request;
}

namespace {
// Whether an object id (resolved from its row) names the zone's instance or streamed prop.
bool NamesObject(uint32_t objectId, int32_t zone, int32_t index) {
    const uint32_t type = GLOBALOBJ_GET_TYPE(objectId);
    if (type != GLOBALOBJTYPE_STATICGEOMETRY && type != GLOBALOBJTYPE_ZONEPROP) return false;
    if (static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(objectId)) != zone) return false;
    if (index < 0) return true;
    const uint32_t own = GLOBALOBJ_GET_INDEX(objectId);
    return own == (static_cast<uint32_t>(index) & 0xFFFFu);
}
}  // namespace

bool cZoneAsyncLoader::RemoveQueuedObjectRequests(int32_t zone, int32_t index) {
    bool removed = false;
    // Queue 0 is left out, so requests of the most urgent priority are not withdrawn here.
    for (int32_t priority = 1; priority < NUM_PRIORITIES; ++priority) {
        cZoneAsyncLoaderQueue& queue = *mQueues[priority];
        cMutexLock lock(queue.GetMutex());
        // n counts from the oldest entry and is not advanced after a removal, because the next
        // entry then stands at the same n. Advancing would skip it.
        for (int32_t n = 0; n < queue.GetCount();) {
            cZoneLoadRequest* request = queue.Peek(n);
            if (request == nullptr || !NamesObject(ResolveAsyncObjectId(request->mObjID), zone, index)) {
                ++n;
                continue;
            }
            // Peek takes a position counted from the read index, RemoveAt a slot of the array.
            // With capacity 8, read index 6 and n = 3 the slot is (3 + 6) % 8 = 1.
            queue.RemoveAt((n + queue.GetReadIndex()) % queue.GetCapacity());
            CancelLoadRequest(priority, request);
            removed = true;
        }
    }
    return removed;
}

int32_t cZoneAsyncLoader::GetHighestQueuedPriority() {
    // Serves as the floor as well as the answer for empty queues: objects whose own priority is
    // below -1 do not show in the result. Queue 0 is not looked at.
    int32_t highest = -1;
    for (int32_t priority = 1; priority < NUM_PRIORITIES; ++priority) {
        cZoneAsyncLoaderQueue& queue = *mQueues[priority];
        cMutexLock lock(queue.GetMutex());
        for (int32_t n = 0; n < queue.GetCount(); ++n)
            if (cZoneLoadRequest* request = queue.Peek(n)) {
                const int32_t value = GetObjectPriority(ResolveAsyncObjectId(request->mObjID));
                if (value > highest) highest = value;
            }
    }
    return highest;
}

void cZoneAsyncLoader::CancelLoadRequest(int32_t priority, cZoneLoadRequest* request) {
    (void)priority;
    if (request == nullptr) return;
    dbAssert(request->IsInUse() && "We can't cancel a cZoneLoadRequest object which is not in use!");
    // A request that is already free has had its finish, and a second one must not follow.
    if (!request->IsInUse()) return;
    // The queue's check runs on the update thread: the owner learns on the main thread, as a finish
    // without data, that its load will not come. Without ring room it is told now.
    tLoadCompletion record;
    record.mRequest = request;
    record.mResult = {-1, ASYNCFILESTATUS_CANCELLED, 0, nullptr, 0, 0, -1};
    // Once in the ring the request counts as loaded, although it has no data. Finish recognises
    // the cancelled status and creates no assets for it, but the owner is still told.
    request->mLoadState = LOADSTATE_LOADED;
    ClearCurrent(request);
    if (!mCreationRings[request->mPriority]->Push(record)) CancelNow(request);
}

void cZoneAsyncLoader::CancelNow(cZoneLoadRequest* request) {
    // Tells the owner on the calling thread and frees the record in the same step. The test for
    // use keeps the owner from being told twice.
    if (request == nullptr || !request->IsInUse()) return;
    TellOwner(*request, ASYNCFILESTATUS_CANCELLED);
    ReleaseRequest(request);
}

bool cZoneAsyncLoader::MoveLoadRequest(int32_t priority, cZoneLoadRequest* request) {
    cZoneAsyncLoaderQueue& queue = *mQueues[priority];
    cMutexLock lock(queue.GetMutex());
    // On a full queue the request is left untouched with its old priority, and the caller still
    // has to place it somewhere.
    if (queue.IsFull(false)) {
        char text[96];
        snprintf(text, sizeof(text), "Queue is full in MoveLoadRequest() priority = %d!", priority);
        cZoneManager::PushLoadLogName(text);
        dbAssert(0 && "Queue is full in MoveLoadRequest()!");
        return false;
    }
    // The priority is changed together with the queue, since it also selects the creation ring in
    // which the finished load will wait.
    request->mPriority = priority;
    return queue.Enqueue(request);
}

int32_t cZoneAsyncLoader::GetNumQueued() {
    int32_t count = 0;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) count += mQueues[p]->GetCount();
    return count;
}

bool cZoneAsyncLoader::IsIdle() {
    if (mNumHeldInOrder.load() > 0) return false;
    // DecompressStep sets mDecompressBusy before it pops under this mutex, and clears it after the
    // record has reached a creation ring. A record under way is therefore seen here either in the
    // decompress ring, through the busy flag or in a creation ring, and not missed between them.
    cMutexLock lock(mDecompressRing.GetMutex());
    if (mDecompressBusy.load() || mDecompressRing.CountLocked() > 0) return false;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->GetCount() > 0) return false;
    return GetNumQueued() == 0 && mCurrentRequest.load() == nullptr;
}

bool cZoneAsyncLoader::NeedsReservationFirst() {
    // True while the decompress thread is claiming memory, or while the ring holds records without
    // reserved space: 3 records with 2 reserved gives true. A newer load must then not reserve
    // ahead of the older ones. The empty records that QueueDecompressRequest adds are counted but
    // not reserved, so they keep this true until they are popped.
    cMutexLock lock(mDecompressRing.GetMutex());
    return mDecompressing.load() || mDecompressRing.CountLocked() > mReservedCount;
}

// ---- Files in process and missing files ----

bool cZoneAsyncLoader::AddFileInProcess(const char* name) {
    // Names are kept as hashes with a reference count, so the same file may be registered by
    // several requests and stays in process until the last of them removes it. False means that
    // the table is full; the caller then must not remove the name later.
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
        // The last entry fills the gap, since the order of the table has no meaning. A name that
        // is not in the table is ignored.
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
    // A file is listed, and the warning logged, once, however often it is asked for again.
    if (IsFileMissing(name)) return;
    const uint32_t hash = HashTextCrc(name);
    cMutexLock lock(mMissingFilesMutex);
    dbLog("WARNING : Missing file (%s)\n", name);
    if (mNumMissingFiles >= mMissingFileCapacity) {
        uint32_t* grown = new (MAP_MISC, mSettings.mStreamingHeap, MEM_PERM) uint32_t[mMissingFileCapacity * 2];
        // Without memory to grow, the name is simply not remembered. The old list stays valid, and
        // the file will be looked for again.
        if (grown == nullptr) return;
        memcpy(grown, mMissingFiles, sizeof(uint32_t) * mNumMissingFiles);
        delete[] mMissingFiles;
        mMissingFiles = grown;
        mMissingFileCapacity *= 2;
    }
    mMissingFiles[mNumMissingFiles++] = hash;
}

// ---- A request's read ----

void cZoneAsyncLoader::CompleteWithoutData(cZoneLoadRequest& request, bool finishNow) {
    // The status is "done" with a null buffer, unlike the error that FailWithoutRead reports:
    // nothing went wrong, there was just nothing to read. With finishNow the owner is told inside
    // this call and the state becomes finished, so that the caller releases the record. Otherwise
    // the completion takes the usual way through the request's sink and the main thread finishes
    // it later.
    request.EnsureFiles();
    request.mLoadState = LOADSTATE_LOADED;
    request.mReadHandle = -1;
    if (finishNow) {
        tLoadCompletion record;
        record.mRequest = &request;
        record.mResult = {-1, ASYNCFILESTATUS_DONE, 0, nullptr, 0xFFFFFFFFu, 0, -1};
        Finish(record);
        request.mLoadState = LOADSTATE_FINISHED;
        return;
    }
    request.OnFinished({-1, ASYNCFILESTATUS_DONE, 0, nullptr, 0xFFFFFFFFu, 0, -1});
}

void cZoneAsyncLoader::FailWithoutRead(cZoneLoadRequest& request) {
    // For failures before a read was started. The record goes straight to the creation ring, as
    // there is nothing to unpack, and the main thread tells the owner.
    request.FreeLoadBuffer();
    request.mLoadState = LOADSTATE_LOADED;
    tLoadCompletion record;
    record.mRequest = &request;
    record.mResult = {-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1};
    QueueObjectCreationRequest(record);
}

namespace {

bool ArchiveHasCompressedEntries(const cBigFile& archive) {
    for (int32_t i = 0; i < archive.GetNumFiles(); ++i)
        if (archive.GetCompression(i) != BIG_FILE_COMPRESSION_NONE) return true;
    return false;
}

}  // namespace

void cZoneAsyncLoader::SetZoneArchive(int32_t zone, cBigFile* archive) {
    // A zone number out of range is ignored. A null archive empties the slot, and the lookup below
    // then passes over it.
    if (zone >= 0 && zone < MAX_ZONE_ARCHIVES) mZoneArchives[zone] = archive;
}

bool cZoneAsyncLoader::FindInStreamedArchives(const cZoneLoadRequest& request, cBigFile** archive, int32_t* index,
                                              int32_t* next) {
    *archive = nullptr;
    *index = *next = -1;
    // An async object id is only a handle to a row; the type and zone that choose the archive come
    // from the object behind it.
    uint32_t id = request.mObjID;
    if (GLOBALOBJ_GET_TYPE(id) == GLOBALOBJTYPE_ASYNCOBJ) id = ResolveAsyncObjectId(id);
    const uint32_t type = GLOBALOBJ_GET_TYPE(id);
    const bool looseFirst = type == GLOBALOBJTYPE_ZONEPROP || type == GLOBALOBJTYPE_OCCLUDER ||
                            type == GLOBALOBJTYPE_INSTANCEGROUP || type == GLOBALOBJTYPE_CLOTHING ||
                            type == GLOBALOBJTYPE_CLOTHING_ALT || type == GLOBALOBJTYPE_COLOURCUBE ||
                            type == GLOBALOBJTYPE_STREAMINGSYSTEMOBJ || type == 0 || type > GLOBALOBJTYPE_ZONEPIECE;
    // For these types a loose file on disk takes precedence over the archives. Returning false
    // here means "not in an archive", and StartLoad then reads the file by its name.
    if (looseFirst && GetAsyncFileSystem() != nullptr &&
        GetAsyncFileSystem()->GetFileSizeByName(request.GetFileName()) > 0)
        return false;
    cBigFile* candidates[2] = {};
    switch (type) {
        case GLOBALOBJTYPE_STATICGEOMETRY:
        case GLOBALOBJTYPE_STREAMEDWORLDTEXTURE:
        case GLOBALOBJTYPE_ZONEPIECE: candidates[0] = mZoneArchives[GLOBALOBJ_GET_ZONEID(id)]; break;
        case GLOBALOBJTYPE_ZONEPROP:
            if ((request.mAssetType >= ASSETTYPE_MODEL && request.mAssetType <= ASSETTYPE_ANIMATIONBANK) ||
                request.mAssetType == ASSETTYPE_MERGEDARCHIVE) {
                candidates[0] = mModelArchive;
                candidates[1] = mTextureArchive;
            }
            break;
        case GLOBALOBJTYPE_CLOTHING:
        case GLOBALOBJTYPE_CLOTHING_ALT: candidates[0] = mClothingArchive; break;
        case GLOBALOBJTYPE_COLOURCUBE:
        case GLOBALOBJTYPE_STREAMINGSYSTEMOBJ: candidates[0] = mTextureArchive; break;
        default: break;
    }
    const bool clothing = type == GLOBALOBJTYPE_CLOTHING || type == GLOBALOBJTYPE_CLOTHING_ALT;
    // The candidates are tried in order and the first one holding the name wins, so for a zone
    // prop the model archive comes before the texture archive. The following index is -1 when the
    // entry is the archive's last.
    for (cBigFile* candidate : candidates) {
        int32_t found = -1;
        // The clothing archive packs its pieces under their bare names.
        if (candidate == nullptr || (!candidate->FindFile(request.GetFileName(), &found) &&
                                     !(clothing && candidate->FindFile(BareName(request.GetFileName()), &found))))
            continue;
        *archive = candidate;
        *index = found;
        *next = found + 1 < candidate->GetNumFiles() ? found + 1 : -1;
        return true;
    }
    return false;
}

const char* cZoneAsyncLoader::BareName(const char* path) {
    // The part behind the last slash: "a/b/c.big" gives "c.big". A path without a slash comes back
    // as it is, and null as an empty string, so the result can be passed on to a lookup.
    if (path == nullptr) return "";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void cZoneAsyncLoader::FormatFileEventLine(char* text, size_t size, float seconds, const char* event) {
    // Time is split into hours, minutes and seconds. For 3725.5 seconds there are 62 whole
    // minutes, which leaves 5.5 seconds, and the line shows (01:02:5.500).
    if (seconds < 0.0f) seconds = 0.0f;
    const int32_t totalMinutes = static_cast<int32_t>(seconds / 60.0f);
    const double rest = static_cast<double>(seconds) - totalMinutes * 60.0;
    snprintf(text, size, "[SW-FileEvent] (%02d:%02d:%02.3f) %s\n", totalMinutes / 60, totalMinutes % 60,
             rest < 0.0 ? 0.0 : rest, event);
}

void cZoneAsyncLoader::LogFileEvent(const char* tag, const cZoneLoadRequest& request, uint32_t size) {
    if (!mSettings.mFileEventLog || gFinal) return;
    char event[LOADREQ_FILE_NAME_SIZE * 2 + 64];
    if ((request.mFlags & LOADREQ_IN_ARCHIVE) != 0 && request.mArchive != nullptr) {
        // Zeroed first, so that an entry which cannot be read is logged with offset 0 instead of
        // random values.
        tBigFileEntry entry = {};
        request.mArchive->GetEntry(request.mArchiveIndex, &entry);
        snprintf(event, sizeof(event), "%s%9d\t%9d\t%s\t[%s]", tag, static_cast<int32_t>(entry.mDataOffset),
                 static_cast<int32_t>(size), request.mArchive->GetPath(), request.GetFileName());
    } else {
        snprintf(event, sizeof(event), "%s%9d\t%9d\t%s", tag, 0, static_cast<int32_t>(size), request.GetFileName());
    }
    char line[sizeof(event) + 48];
    FormatFileEventLine(line, sizeof(line), GetSecondsSinceStart(), event);
    dbPrintf("%s", line);
}

void cZoneAsyncLoader::SetUpAdditionalFiles(cZoneLoadRequest& request, const tBigFileRun& run) {
    // The count is rebuilt from what was really filled in. If the run has three followers but only
    // two file records exist, it ends at 2, and the later steps (reserving, unpacking, creating)
    // go by this number.
    request.mNumAdditionalLoad = 0;
    for (int32_t k = 0; k < run.mNumFilled && k < MAX_ADDITIONAL_FILE_LOAD; ++k) {
        tSingleFileLoad* file = request.mAdditionalFiles[k];
        if (file == nullptr) break;
        file->mOffset = run.mSlots[k].mOffset;
        file->mSize = run.mSlots[k].mSize;
        file->mName = run.mSlots[k].mName;
        request.mNumAdditionalLoad = k + 1;
    }
}

void cZoneAsyncLoader::LoadSynchronously(cZoneLoadRequest& request, const tBigFileEntry* entry, uint32_t length) {
    const tStreamParams& params = request.mStreamParams;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    const uint32_t granularity = fileSystem != nullptr ? fileSystem->GetSectorSize() : 1u;
    // The block must suit both the caller and the disk: it starts from the wanted alignment, or 4
    // when none is given, and is raised to the sector size. A wish for 16 with 4096-byte sectors
    // gives 4096.
    uint32_t alignment = params.mAlignment > 0 ? static_cast<uint32_t>(params.mAlignment) : 4u;
    if (alignment < granularity) alignment = granularity;
    LogFileEvent("<Sync> ", request, length);
    void* data = nullptr;
    uint32_t size = 0;
    if (entry != nullptr) {
        tBigFileRunSlot slots[MAX_ADDITIONAL_FILE_LOAD];
        tBigFileRun run;
        run.mSlots = slots;
        // Further files are taken along only by a plain read, where they lie behind the main entry
        // in the same run. A compressed entry is loaded alone.
        run.mNumSlots = (request.mFlags & LOADREQ_COMPRESSED) != 0 ? 0 : request.mNumAdditionalLoad;
        data = request.mArchive->LoadFileData(request.mArchiveIndex, &size, static_cast<eMemAnalysisPool>(params.mPool),
                                              params.mHeap, static_cast<uint32_t>(params.mMode), alignment, &run,
                                              (request.mFlags & LOADREQ_COMPRESSED) != 0);
        SetUpAdditionalFiles(request, run);
        if (data != nullptr)
            request.mMainFile->mSize = (request.mFlags & LOADREQ_COMPRESSED) != 0 ? size : entry->mStoredSize;
    } else {
        // The blocking read allocates with the last argument set from the start, which StartLoad
        // does only after a deferral is no longer allowed: the caller is waiting, so there is no
        // later try.
        data = cZoneLoadRequest::AllocateLoadBuffer(length, params, granularity, true);
        if (data != nullptr && !LoadWholeFileBlocking(request.GetFileName(), &data, &size)) {
            cMemSystem::Free(data);
            data = nullptr;
        }
        request.mMainFile->mSize = size;
    }
    if (data == nullptr) {
        // The name is remembered as missing, and the owner still gets its finish, with an error
        // and no data.
        AddMissingFile(request.GetFileName());
        size = 0;
    }
    request.mLoadBuffer = data;
    request.mReadSize = size;
    request.mLoadState = LOADSTATE_LOADED;
    tLoadCompletion record;
    record.mRequest = &request;
    record.mResult = {-1, data != nullptr ? ASYNCFILESTATUS_DONE : ASYNCFILESTATUS_ERROR, size, data, size, 0, -1};
    // Runs the finish on the calling thread, past the rings. The finished state set afterwards
    // tells QueueLoadRequest to release the record.
    Finish(record);
    request.mLoadState = LOADSTATE_FINISHED;
}

bool cZoneAsyncLoader::StartRead(cZoneLoadRequest& request, void* buffer, uint32_t capacity) {
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    // False from this method means that no read is under way and no completion will come, so the
    // caller has to report the failure itself.
    if (callbacks == nullptr) return false;
    if ((request.mFlags & LOADREQ_IN_ARCHIVE) != 0) {
        tBigFileRunSlot slots[MAX_ADDITIONAL_FILE_LOAD];
        tBigFileRun run;
        run.mSlots = slots;
        const bool compressed = (request.mFlags & LOADREQ_COMPRESSED) != 0;
        run.mNumSlots = compressed ? 0 : request.mNumAdditionalLoad;
        void* destination = buffer;
        // A compressed entry is unpacked in place by the system library's decompress queue.
        const int32_t followers = request.mArchive->ReadFileAsync(request.mArchiveIndex, &destination, &request, &run,
                                                                  compressed, 0, capacity);
        if (followers < 0) return false;
        SetUpAdditionalFiles(request, run);
        // A plain read is registered under this request: its handle tells its completion from others.
        if (!compressed) request.mReadHandle = callbacks->FindCallback(&request, 0);
        return true;
    }
    const int32_t handle = callbacks->ReadFileInto(request.GetFileName(), buffer, &request, 0);
    if (handle == -1) return false;
    request.mReadHandle = handle;
    return true;
}

bool cZoneAsyncLoader::StartLoad(cZoneLoadRequest& request, bool execute, int32_t immediate, bool fromUpdate) {
    (void)fromUpdate;
    // Set again from the group on every call, because SetUpAdditionalFiles may have lowered it in
    // an earlier attempt and a deferred request comes through here again.
    request.mNumAdditionalLoad =
        request.mAdditionalFileLoadGroup != nullptr ? request.mAdditionalFileLoadGroup->mNumAdditionFileLoad : 0;
    // True means that the request has been dealt with: a read is running, it is complete, it has
    // failed with its completion on the way, or it is deferred and stays current. False means that
    // nothing was started and the caller must queue it. An immediate value of 0 reads in the
    // background, 1 accepts only what is resident, and 2 or more reads before returning.
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    const bool finishNow = execute && immediate > 0;

    // Everything already loaded: nothing is read. The pending piece keeps the row from completing
    // before the main thread finishes the request.
    if (type == GLOBALOBJTYPE_ASYNCOBJ && request.mNumAdditionalLoad == 0 && IsResident(request, false)) {
        if (IsMinigameArenaActive()) dbLog("<> Hold %s\n", request.GetFileName());
        AddPendingPiece(request);
        IsResident(request, true);
        request.mFlags |= LOADREQ_RESIDENT;
        CompleteWithoutData(request, finishNow);
        return true;
    }
    // The caller wanted the load at once only if it cost no read, and it does.
    if (immediate == 1) return false;

    tBigFileEntry entry = {};
    cBigFile* archive = nullptr;
    int32_t index = -1, next = -1;
    const bool inArchive = FindInStreamedArchives(request, &archive, &index, &next) && archive->GetEntry(index, &entry);
    if (inArchive) {
        request.mFlags |= LOADREQ_IN_ARCHIVE;
        request.mArchive = archive;
        request.mArchiveIndex = index;
        request.mArchiveNextIndex = next;
        // An empty entry needs no read unless a group comes with it: then the main entry may be
        // empty while the files behind it hold data.
        if (entry.mStoredSize == 0 && request.mAdditionalFileLoadGroup == nullptr) {
            CompleteWithoutData(request, finishNow);
            return true;
        }
    } else {
        request.mFlags &= ~LOADREQ_IN_ARCHIVE;
        request.mArchive = nullptr;
        request.mArchiveIndex = request.mArchiveNextIndex = -1;
    }

    // Another request is loading the same file. This one is sent back to its queue until that load
    // has ended, unless the file is already known to be missing; then waiting would bring nothing
    // and it completes without data.
    if ((request.mFlags & LOADREQ_ALREADY_IN_PROCESS) != 0) {
        if (!IsFileMissing(request.GetFileName())) return false;
        CompleteWithoutData(request, finishNow);
        return true;
    }

    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    uint32_t readSize = 0;
    if (inArchive) {
        // The read covers whole alignment units: a stored size of 1000 with alignment 512 reads
        // 1024 bytes.
        readSize = AlignUp(entry.mStoredSize, entry.mAlignment > 0 ? entry.mAlignment : 1u);
        if (entry.mCompression != BIG_FILE_COMPRESSION_NONE) {
            request.mFlags |= LOADREQ_COMPRESSED;
            // Packed data are read into the same buffer they are unpacked in, so it must hold the
            // full unpacked size and the extra room the method needs to keep its output from
            // overtaking its input.
            request.mDecompressedSize =
                entry.mUncompressedSize + DecompressionWorkingSpace(static_cast<int32_t>(entry.mCompression));
        } else if (request.mNumAdditionalLoad > 0) {
            // Main entry and followers are fetched in one read, whose length runs to the end of
            // the last follower.
            readSize = archive->GetRunLength(index, request.mNumAdditionalLoad);
        }
    } else {
        readSize = fileSystem != nullptr ? fileSystem->GetFileSizeByName(request.GetFileName()) : 0;
        if (readSize == 0) {
            if (type == GLOBALOBJTYPE_STREAMEDWORLDTEXTURE) {
                // For a streamed world texture a file that does not exist is no error worth
                // logging. The owner is told right here, and this state makes the caller free the
                // record without expecting a completion.
                request.mLoadState = LOADSTATE_NOTHING_TO_LOAD;
                TellOwner(request, ASYNCFILESTATUS_ERROR);
                return true;
            }
            dbLog("ERROR: The file %s doesn't exist or the file name is in wrong case.\n", request.GetFileName());
            // A missing file finishes its owner without data, as a missing asset.
            if (immediate >= 2) {
                AddMissingFile(request.GetFileName());
                CompleteWithoutData(request, finishNow);
                return true;
            }
            request.mLoadState = LOADSTATE_READING;
            request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
            return true;
        }
    }

    if (!request.EnsureFiles()) {
        // No file records left: the owner is finished without data and may ask again.
        dbLog("cZoneAsyncLoader: no file records left for %s\n", request.GetFileName());
        FailWithoutRead(request);
        return true;
    }
    request.mMainFile->mOffset = 0;
    request.mMainFile->mSize =
        inArchive ? ((request.mFlags & LOADREQ_COMPRESSED) != 0 ? entry.mUncompressedSize : entry.mStoredSize)
                  : readSize;

    if (immediate >= 2) {
        LoadSynchronously(request, inArchive ? &entry : nullptr, readSize);
        return true;
    }

    request.mLoadState = LOADSTATE_READING;
    // For a plain read of 100 KB a group total of 300 KB raises the buffer to 300 KB, while a
    // total of 50 KB leaves it at 100 KB.
    uint32_t bufferSize = (request.mFlags & LOADREQ_COMPRESSED) != 0 ? request.mDecompressedSize : readSize;
    // A group's total never shrinks the buffer below what the read writes.
    if ((request.mFlags & LOADREQ_COMPRESSED) == 0 && request.mAdditionalFileLoadGroup != nullptr &&
        request.mAdditionalFileLoadGroup->mTotalSize > bufferSize)
        bufferSize = request.mAdditionalFileLoadGroup->mTotalSize;
    const uint32_t granularity = fileSystem != nullptr ? fileSystem->GetSectorSize() : 1u;
    void* buffer = cZoneLoadRequest::AllocateLoadBuffer(bufferSize, request.mStreamParams, granularity, false);
    if (buffer == nullptr) {
        // While the limit allows, the request stays current in the deferred state and Update calls
        // StartLoad for it again. As long as it is current no other read is started, so the memory
        // that becomes free is not taken by a later request.
        if (request.CheckDeferralLimit(mFrameCount, mMemoryState.load())) {
            dbLog("Defered async load : %s (%d)\n", request.GetFileName(), static_cast<int32_t>(bufferSize));
            request.mLoadState = LOADSTATE_DEFERRED;
            return true;
        }
        buffer = cZoneLoadRequest::AllocateLoadBuffer(bufferSize, request.mStreamParams, granularity, true);
        if (buffer == nullptr) {
            // No memory even without the reserve: the owner is finished without data.
            FailWithoutRead(request);
            return true;
        }
    }
    request.mLoadBuffer = buffer;
    request.mReadSize = readSize;
    const uint32_t rowId = type == GLOBALOBJTYPE_ASYNCOBJ ? ResolveAsyncObjectId(request.mObjID) : request.mObjID;
    if (GLOBALOBJ_GET_TYPE(rowId) == GLOBALOBJTYPE_ZONEPROP) {
        // Registered before the read starts, since the completion may come on another thread at
        // once. The flag records that this request holds a reference, and Finish or Requeue gives
        // it back.
        if (AddFileInProcess(request.GetFileName())) request.mFlags |= LOADREQ_NAME_REGISTERED;
    }
    LogFileEvent("<Async>", request, readSize);
    if (!StartRead(request, buffer, AlignUp(bufferSize, granularity > 0 ? granularity : 1u))) {
        // The read could not start: the one completion is the failure.
        request.OnFinished({-1, ASYNCFILESTATUS_ERROR, 0, nullptr, 0, 0, -1});
        // Still true although the read failed: the request has had its one completion, and false
        // would make the caller queue it a second time.
        return true;
    }
    return true;
}

void cZoneAsyncLoader::OnRequestMissing(void* context, const char* name) {
    static_cast<cZoneAsyncLoader*>(context)->AddMissingFile(name);
}

void cZoneAsyncLoader::OnRequestCompleted(void* context, const tLoadCompletion& completion) {
    cZoneAsyncLoader& loader = *static_cast<cZoneAsyncLoader*>(context);
    cZoneLoadRequest& request = *completion.mRequest;
    // Runs on whichever thread delivers the completion and passes the load on: a failed or empty
    // one directly to the creation ring, one with data through QueueDecompressRequest, which sends
    // on what needs no unpacking.
    tLoadCompletion record = completion;
    // A loose read reports its sector-rounded length; an archive read the entry's own.
    if (record.mResult.mStatus == ASYNCFILESTATUS_DONE && record.mResult.mBuffer != nullptr &&
        (request.mFlags & LOADREQ_IN_ARCHIVE) == 0)
        record.mResult.mSize = request.mReadSize;
    if (record.mResult.mBuffer == nullptr || record.mResult.mStatus != ASYNCFILESTATUS_DONE) {
        loader.ClearCurrent(&request);
        loader.QueueObjectCreationRequest(record);
        return;
    }
    // Space is claimed here only when no older record still waits for its own. The tests are
    // ordered so that memory is touched last, and a failure is no loss: the record is queued
    // unreserved and the decompress thread tries again.
    const bool reserved = !loader.NeedsReservationFirst() && loader.NeedsDecompression(request, record.mResult) &&
                          loader.ReserveDecompressionSpace(request, record.mResult);
    loader.QueueDecompressRequest(record, reserved);
}

// ---- Decompression ----

void cZoneAsyncLoader::TellOwner(cZoneLoadRequest& request, int32_t status) {
    // A finish without a buffer: the status alone says whether the load failed or was cancelled.
    const tAsyncFileOperation none = {-1, status, 0, nullptr, 0, 0, -1};
    HandOver(request, none);
}

void cZoneAsyncLoader::HandOver(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    if (GLOBALOBJ_GET_TYPE(request.mObjID) == GLOBALOBJTYPE_STREAMINGSYSTEMOBJ && mBridge != nullptr) {
        // The streaming system takes the buffer with the asset (it frees it when it drops a late one).
        tAsyncFileOperation operation = result;
        // The streaming system knows two outcomes, so a cancelled load reaches it as an error.
        if (operation.mStatus != ASYNCFILESTATUS_DONE) operation.mStatus = ASYNCFILESTATUS_ERROR;
        // Ownership of the buffer moves with the call. The request forgets its pointer first, so
        // that releasing the request cannot free memory the streaming system now holds.
        if (operation.mBuffer != nullptr && operation.mBuffer == request.mLoadBuffer) request.mLoadBuffer = nullptr;
        mBridge->OnAssetLoaded(static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mObjID)), request.mUserWord, operation);
        return;
    }
    if (mFinishHandler != nullptr) mFinishHandler(mFinishContext, request, result);
}

void cZoneAsyncLoader::FailWithoutData(const tLoadCompletion& record) {
    tLoadCompletion failed = record;
    cZoneLoadRequest& request = *record.mRequest;
    // For a load that had its data but cannot be unpacked. Readers are released because they are
    // attached to the buffer just freed, and the count of further files is set to 0 so that Finish
    // offers only the main file, without data.
    request.FreeLoadBuffer();
    if (request.mMainFile != nullptr) request.mMainFile->mReader.Release();
    for (int32_t i = 0; i < request.mNumAdditionalLoad; ++i)
        if (request.mAdditionalFiles[i] != nullptr) request.mAdditionalFiles[i]->mReader.Release();
    request.mNumAdditionalLoad = 0;
    failed.mResult.mBuffer = nullptr;
    failed.mResult.mSize = 0;
    failed.mResult.mStatus = ASYNCFILESTATUS_ERROR;
    QueueObjectCreationRequest(failed);
}

// A packed model is an archive with exactly one entry, whose name begins with "_COMP_". On success
// the reader stays attached, so that ReserveDecompressionSpace can use it directly; otherwise it
// is released again and the data are handed over as they are.
bool cZoneAsyncLoader::IsPackedModel(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    tSingleFileLoad* main = request.mMainFile;
    if (main == nullptr) return false;
    cBigFile& reader = main->mReader;
    if (reader.GetNumFiles() == 0 &&
        !reader.SetBuffer(request.GetFileName(), static_cast<uint8_t*>(result.mBuffer) + main->mOffset,
                          main->mSize != 0 ? main->mSize : result.mSize, false, true))
        return false;
    const char* first = reader.GetNumFiles() == 1 ? reader.GetFileName(0) : nullptr;
    if (first != nullptr && strncmp(first, "_COMP_", 6) == 0) return true;
    reader.Release();
    return false;
}

bool cZoneAsyncLoader::NeedsDecompression(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    if (result.mBuffer == nullptr) return false;
    // When the read itself was of a compressed archive entry, its unpacking is already done by the
    // time the completion arrives.
    const bool unpackedByRead = (request.mFlags & LOADREQ_COMPRESSED) != 0;
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (type == GLOBALOBJTYPE_ASYNCOBJ) {
        // Texture sets and loads with further files go to the decompress thread even if their
        // contents turn out to be plain; ReserveDecompressionSpace looks inside and then finds
        // nothing to reserve.
        if (request.mNumAdditionalLoad > 0 || request.mAssetType == ASSETTYPE_TEXTURESET) return !unpackedByRead;
        if (request.mAssetType == ASSETTYPE_MODEL) return IsPackedModel(request, result);
        return false;
    }
    if (type != GLOBALOBJTYPE_STREAMEDWORLDTEXTURE && type != GLOBALOBJTYPE_ZONEPIECE) return false;
    if (request.mAssetType != ASSETTYPE_STREAMEDWORLDTEXTURES && request.mAssetType != ASSETTYPE_TEXTURESET)
        return false;
    return !unpackedByRead;
}

bool cZoneAsyncLoader::ReserveDecompressionSpace(cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    // The flag makes a second call harmless: the space may have been claimed on completion, or by
    // the decompress thread while the record was waiting.
    if ((request.mFlags & LOADREQ_SPACE_RESERVED) != 0) return true;
    uint8_t* base = static_cast<uint8_t*>(result.mBuffer);
    tSingleFileLoad* reserved[MAX_ADDITIONAL_FILE_LOAD + 1] = {};
    int32_t numReserved = 0;
    uint64_t total = 0;
    // Reservation is all or nothing. When one file finds no room, the blocks already claimed for
    // the others are given back, so a waiting request does not sit on memory that could let
    // another one finish.
    auto releaseAll = [&]() {
        for (int32_t i = 0; i < numReserved; ++i) reserved[i]->mReader.Release();
    };
    // Attaches a file's part of the buffer to its reader and reserves the blocks of its compressed
    // entries; true when there is nothing to unpack.
    auto reserve = [&](tSingleFileLoad& file, uint32_t size) {
        if (file.mReader.GetNumFiles() == 0 &&
            !file.mReader.SetBuffer(file.mName, base + file.mOffset, size, false, true))
            return true;  // not an archive: its data go on as they are
        if (!ArchiveHasCompressedEntries(file.mReader)) return true;
        total += file.mReader.GetTotalOriginalSize(true);
        if (!file.mReader.PreAllocateSpaceToExtractHeader(true, true)) return false;
        reserved[numReserved++] = &file;
        return true;
    };

    // The heap stays locked while the files of the load claim their blocks, so that allocations of
    // other threads do not come between them. Each way out below has to unlock it again.
    cMemSystem::Lock();
    const int32_t count = request.mNumAdditionalLoad;
    for (int32_t i = 0; i < count; ++i) {
        tSingleFileLoad* file = request.mAdditionalFiles[i];
        if (file == nullptr || reserve(*file, file->mSize)) continue;
        releaseAll();
        cMemSystem::Unlock();
        dbLog("Need space to decompress (%d/%d objects) <additional> (%d)\n", i, count, static_cast<int32_t>(total));
        return false;
    }
    tSingleFileLoad* main = request.mMainFile;
    // A main file without a recorded size takes the size of the whole result.
    const uint32_t mainSize = main != nullptr && main->mSize != 0 ? main->mSize : result.mSize;
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (main != nullptr) {
        bool ok = true;
        if (type == GLOBALOBJTYPE_ASYNCOBJ && request.mAssetType == ASSETTYPE_TEXTURESET && main->mSize == 0 &&
            (request.mFlags & LOADREQ_IN_ARCHIVE) != 0) {
            request.mFlags |= LOADREQ_MAIN_EMPTY;
        } else if (type == GLOBALOBJTYPE_ASYNCOBJ && request.mAssetType == ASSETTYPE_MODEL) {
            // Only a packed model (one "_COMP_" entry) is unpacked; anything else is handed over as it is.
            cMemSystem::Unlock();
            const bool packed = IsPackedModel(request, result);
            cMemSystem::Lock();
            if (packed) ok = reserve(*main, mainSize);
        } else {
            ok = reserve(*main, mainSize);
        }
        if (!ok) {
            releaseAll();
            main->mReader.Release();
            cMemSystem::Unlock();
            if (type == GLOBALOBJTYPE_ASYNCOBJ)
                dbLog(request.mAssetType == ASSETTYPE_MODEL
                          ? "Need space to decompress (last model of %d objects) (%d/%d)\n"
                          : "Need space to decompress (last tex of %d objects) (%d/%d)\n",
                      count + 1, static_cast<int32_t>(total), static_cast<int32_t>(mainSize));
            else
                dbLog("Need space to decompress (%d)\n", static_cast<int32_t>(mainSize));
            return false;
        }
    }
    // Done only when every file has its blocks: up to here the reservation can still be undone.
    for (int32_t i = 0; i < numReserved; ++i) reserved[i]->mReader.FinishPreAllocationForDecompressing();
    cMemSystem::Unlock();
    request.mFlags |= LOADREQ_SPACE_RESERVED;
    return true;
}

void cZoneAsyncLoader::QueueDecompressRequest(const tLoadCompletion& record, bool reserved) {
    cZoneLoadRequest* request = record.mRequest;
    if (request != nullptr) {
        ClearCurrent(request);
        // Records that need no unpacking go straight to the main thread and take no room in this
        // ring.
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
        // Record and count change under one lock, because NeedsReservationFirst compares the two.
        // A push counted a moment later would look like a record without space.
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
    // The count is of waiting requests, not of attempts, so a request already marked as deferred
    // does not raise it again. While it is above 0 Update starts no new read.
    if ((request.mFlags & LOADREQ_DEFERRED) == 0) ++mDeferredCount;
    if (!request.CheckDeferralLimit(mFrameCount, mMemoryState.load())) {
        // At the limit the load fails once, as a missing asset, so streaming never stalls behind it.
        cZoneManager::PushLoadLogName("Out of memory in the load & decomp heap!");
        dbAssert(0 && "Out of memory in the load & decomp heap");
        cMemSystem::DumpHeap(cMemSystem::GetResourceHeap(ALLOCATION_CONTEXT_KIND));
        --mDeferredCount;
        request.mFlags &= ~LOADREQ_DEFERRED;
        AddMissingFile(request.GetFileName());
        // The load ends here with an error, and the count and the mark were taken back before, so
        // new reads can start again.
        FailWithoutData(record);
        return;
    }
    {
        cMutexLock lock(mDecompressRing.GetMutex());
        // The record goes to the end of the ring for a later try, so others get their turn
        // meanwhile. The semaphore is released because the wake-up for this record has already
        // been used.
        if (mDecompressRing.Push(record)) {
            mDecompressSemaphore.Release(1);
            return;
        }
    }
    QueueDecompressRequest(record, false);
}

bool cZoneAsyncLoader::DecompressStep(bool waitForRoom) {
    // Claims space for the waiting records from the oldest on and stops at the first that finds no
    // room. Going on would let small later loads use up the memory the older one waits for.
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
    // Set before the pop, so that IsIdle and Shutdown cannot find the ring empty and the thread
    // apparently at rest while a record is in hand. It is cleared on every way out.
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
    // An empty record that only held ring room; taking it out is the whole work. True tells the
    // caller that the ring was not empty.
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
    // From here on the memory is claimed, so newer loads may reserve theirs while this one is
    // being unpacked.
    mDecompressing = false;
    // Every file whose compressed entries have their blocks reserved is unpacked; an empty main entry
    // has nothing.
    for (int32_t i = 0; i < request.mNumAdditionalLoad; ++i) {
        // A reader without a decompressed array had no compressed entries; its data are used where
        // they lie.
        tSingleFileLoad* file = request.mAdditionalFiles[i];
        if (file != nullptr && file->mReader.GetDecompressedArray() != nullptr) file->mReader.DecompressAllFiles();
    }
    if (request.mMainFile != nullptr && (request.mFlags & LOADREQ_MAIN_EMPTY) == 0 &&
        request.mMainFile->mReader.GetDecompressedArray() != nullptr)
        request.mMainFile->mReader.DecompressAllFiles();
    if ((request.mFlags & LOADREQ_DEFERRED) != 0) {
        request.mFlags &= ~LOADREQ_DEFERRED;
        --mDeferredCount;
    }
    // The main thread is behind: wait for it to drain the ring (a stopping loader does not wait).
    while (waitForRoom && !mStop.load() && mCreationRings[request.mPriority]->GetCount() >= CREATION_BACKLOG)
        SleepMs(5, false);
    // The record must be in the creation ring before the busy flag falls, otherwise the loader
    // would look idle for a moment with a load still to finish.
    QueueObjectCreationRequest(record);
    mDecompressBusy = false;
    return true;
}

// ---- Object creation rings and the main-thread step ----

void cZoneAsyncLoader::QueueObjectCreationRequest(const tLoadCompletion& record) {
    if (record.mRequest == nullptr) return;
    ClearCurrent(record.mRequest);
    // The ring goes by the request's own priority, so urgent loads are not stuck behind others on
    // the main thread.
    cLoadCompletionRing& ring = *mCreationRings[record.mRequest->mPriority];
    // The main thread drains the ring under its own lock; waiting happens outside every other lock.
    while (!ring.Push(record)) {
        // Nobody may be draining the ring any more, so waiting on could keep the thread from
        // ending. In this case the record is freed without a word to its owner.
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
    // The lowest number is the most urgent, and records of priority 0 are taken before those of 1
    // and 2.
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->GetCount() > 0) return p;
    return -1;
}

bool cZoneAsyncLoader::TakeCreationRecord(tLoadCompletion* record) {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p)
        if (mCreationRings[p]->Pop(record)) return true;
    return false;
}

void cZoneAsyncLoader::CreateAsset(cZoneLoadRequest& request, tSingleFileLoad& file, const uint8_t* buffer, bool main) {
    // Streaming-system assets are passed to the bridge in HandOver instead. For the others the
    // callback also runs without data, with null and size 0, so that the creator can deal with a
    // missing asset.
    if (file.mAssetType == ASSETTYPE_STREAMINGSYSTEM || mCreateAsset == nullptr) return;
    const uint8_t* data = buffer != nullptr ? buffer + file.mOffset : nullptr;
    if (!mCreateAsset(mCreateContext, request, file, data, data != nullptr ? file.mSize : 0, main)) {
        // The creator returned false: both the request and this file are marked, so that the
        // release of the data takes the GPU's use of them into account.
        request.mFlags |= LOADREQ_GPU_BUFFER;
        file.mReleaseThroughGpu = true;
    }
}

void cZoneAsyncLoader::Finish(const tLoadCompletion& record) {
    cZoneLoadRequest& request = *record.mRequest;
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    // Failed and cancelled loads are treated as having no data, whatever their result still holds.
    const uint8_t* buffer =
        record.mResult.mStatus == ASYNCFILESTATUS_DONE ? static_cast<const uint8_t*>(record.mResult.mBuffer) : nullptr;
    if (type == GLOBALOBJTYPE_ASYNCOBJ && record.mResult.mStatus != ASYNCFILESTATUS_CANCELLED) {
        // The object creator takes the further files first, then the main one.
        for (int32_t i = 0; i < request.mNumAdditionalLoad; ++i)
            if (request.mAdditionalFiles[i] != nullptr)
                CreateAsset(request, *request.mAdditionalFiles[i], buffer, false);
        // A resident load read nothing, so there is no main asset to create; the owner is still
        // told below.
        if (buffer == nullptr && (request.mFlags & LOADREQ_RESIDENT) != 0) {
            if (IsMinigameArenaActive()) dbLog("<> Unhold %s\n", request.GetFileName());
        } else if (request.mMainFile != nullptr) {
            if (request.mMainFile->mAssetType != request.mAssetType) {
                dbLog("ERROR : Invalid mAdditionalAssetType found! mAssetType = %d, mAdditionalAssetType = %d(%s)\n",
                      request.mAssetType, request.mMainFile->mAssetType, request.GetFileName());
                dbAssert(0);
            }
            if ((request.mFlags & LOADREQ_MAIN_EMPTY) == 0) CreateAsset(request, *request.mMainFile, buffer, true);
        }
        // A texture set with an empty main entry consisted of its further files alone. They have
        // been offered to the creator above, so the buffer can go.
        if ((request.mFlags & LOADREQ_MAIN_EMPTY) != 0) request.FreeLoadBuffer();
    }
    if ((request.mFlags & LOADREQ_NAME_REGISTERED) != 0) {
        // From now on a queued request for the same file is no longer sent back by StartLoad.
        RemoveFileInProcess(request.GetFileName());
        request.mFlags &= ~LOADREQ_NAME_REGISTERED;
    }
    // The owner hears of the load after its assets have been offered to the creator, and before
    // the request is released.
    HandOver(request, record.mResult);
    if (type != GLOBALOBJTYPE_CLOTHING) ReleaseFileHandle(record.mResult.mHandle);
}

void cZoneAsyncLoader::FinishRecord(const tLoadCompletion& record) {
    Finish(record);
    ReleaseRequest(record.mRequest);
}

void cZoneAsyncLoader::Requeue(const tLoadCompletion& record) {
    cZoneLoadRequest& old = *record.mRequest;
    // Gives up a loaded record and asks for the same load again. Its name must leave the files in
    // process first, or the new request would be held back by the old one.
    if ((old.mFlags & LOADREQ_NAME_REGISTERED) != 0) RemoveFileInProcess(old.GetFileName());
    ReleaseFileHandle(record.mResult.mHandle);
    old.FreeLoadBuffer();
    // Everything the new request needs is copied out before the release, because the freed record
    // may be the very one that QueueLoadRequest takes from the pool.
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
        // The owner was promised a finish. Since the old record is gone, a temporary one on the
        // stack carries the fields it is recognised by.
        cZoneLoadRequest stand;
        stand.mObjID = id;
        stand.mAssetType = assetType;
        stand.mPriority = priority;
        stand.SetFileName(name);
        TellOwner(stand, ASYNCFILESTATUS_ERROR);
    }
}

// The main thread's finishing step. True means that the rings are empty or the time budget is used
// up; false means that finishing is suspended or that loaded data are being kept back because
// memory is short.
bool cZoneAsyncLoader::CheckLowMemory() {
    if (mSuspended.load()) return false;
    // The update pass runs the GPU helper's queued work.
    if (GetGPUAssetCreationHelper().HasWork()) mUpdateSemaphore.Release(1);
    UnholdAsyncLoadManager();
    ++mFrameCount;
    const tTicks start = ReadTimer();
    // What waited for a request since finished or cancelled goes first.
    FinishHeldInOrder();
    // Under low memory one record of priority 1 or 2 may still be finished per call, so that these
    // loads advance slowly instead of stopping altogether.
    bool finishedLowPriority = false;
    for (;;) {
        const int32_t first = FirstWaitingPriority();
        if (first < 0) return true;
        // The request goes back to its queue, and since Update starts nothing new while mVacating
        // is set, the memory stays free until the level has finished with it.
        if (first > 0 && mVacating.load() && mMemoryState.load() > 1) {
            // The level empties its load and decompression heap: loaded data of priority 1 and 2 give
            // their memory back and load again later.
            tLoadCompletion record;
            // A clothing piece is not loaded again: a new request would lose its place in the order.
            if (mCreationRings[first]->Peek(&record) && record.mRequest != nullptr &&
                (record.mRequest->mFlags & LOADREQ_RESIDENT) == 0 && record.mResult.mBuffer != nullptr &&
                !IsClothingRequest(*record.mRequest)) {
                mCreationRings[first]->Pop(&record);
                Requeue(record);
                continue;
            }
        }
        if (first > 0 && finishedLowPriority && mMemoryState.load() >= 2) {
            // With no urgent request waiting nobody needs the memory now, so the loaded data are
            // kept for a later call rather than read from disk again.
            if (mQueues[0]->GetCount() == 0) {
                dbLog("Low on memory. Keeping loaded buffers in memory.\n");
                return false;
            }
            // A loaded record of priority 1 or 2 gives its memory back and loads again later; one
            // without data, of resident assets or a clothing piece stays for a later frame.
            tLoadCompletion record;
            if (!mCreationRings[first]->Peek(&record) || record.mRequest == nullptr ||
                (record.mRequest->mFlags & LOADREQ_RESIDENT) != 0 || record.mResult.mBuffer == nullptr ||
                IsClothingRequest(*record.mRequest)) {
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
        // A record that was held back is no longer in the ring; FinishHeldInOrder brings it out
        // when its predecessors are gone.
        if (HoldForOrder(record)) continue;
        // Read before the finish, which releases the request.
        const bool ordered = record.mRequest->mOrderTicket != 0;
        FinishRecord(record);
        if (ordered) FinishHeldInOrder();
        // Checked after a finished record, so each call that has work gets at least one done, even
        // if that one alone exceeds the budget.
        if (TimerDeltaSeconds(start, ReadTimer()) > FINISH_BUDGET_SECONDS) return true;
    }
}

// ---- The update pass ----

void cZoneAsyncLoader::Update() {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    // The pass does not wait for the file system; if the slots are busy it is skipped and comes
    // round again. Shutdown takes the same two mutexes in the same order, slots first and loader
    // second, which keeps the two from blocking each other.
    if (fileSystem != nullptr && !fileSystem->GetSlotMutex().TryLock()) return;
    {
        // Held over the whole pass, and ReleaseRequest locks it once more further down, so this
        // relies on a mutex that its owner may lock again.
        cMutexLock lock(mLoaderMutex);
        UnholdAsyncLoadManager();
        const int32_t step = mLevelLoadingStep.load();
        // During level-loading steps 1 to 11 the two lower queues are not swept, so nothing in
        // them is cancelled or moved by that check.
        if (step < 1 || step > 11) {
            mQueues[1]->Update(*this);
            mQueues[2]->Update(*this);
        }
        const int32_t queued = GetNumQueued();
        // Requests that StartLoad declines go back to their queue, so the rounds are limited to
        // the number queued at the start: 5 requests are looked at once each. With an empty queue
        // one round still runs, to look after the current request.
        const int32_t rounds = queued > 1 ? queued : 1;
        for (int32_t round = 0; round < rounds; ++round) {
            cZoneLoadRequest* current = mCurrentRequest.load();
            if (current != nullptr) {
                // A finished request is released, a deferred one is tried again, and one that is
                // idle or aborted only loses its place as current. A request still being read
                // stays as it is.
                switch (current->mLoadState) {
                    case LOADSTATE_IDLE:
                    case LOADSTATE_ABORTED: ClearCurrent(current); break;
                    case LOADSTATE_FINISHED:
                    case LOADSTATE_NOTHING_TO_LOAD: ReleaseRequest(current); break;
                    case LOADSTATE_DEFERRED: StartLoad(*current, false, 0, false); break;
                    default: break;
                }
                // One read at a time: nothing new is started while a request is current.
                if (mCurrentRequest.load() != nullptr) break;
            }
            // New reads wait while the later stages are behind: a full decompress backlog, a
            // deferred request or records without space. From memory state 3 on a read is started
            // only when queue 0 has something, which is then also what is taken.
            const bool roomToStart = !mVacating.load() && mDecompressRing.GetCount() < DECOMPRESS_BACKLOG &&
                                     mDeferredCount.load() == 0 && !NeedsReservationFirst() &&
                                     (mQueues[0]->GetCount() > 0 || mMemoryState.load() < 3) && GetNumQueued() > 0;
            if (!roomToStart) break;
            int32_t from = 0;
            cZoneLoadRequest* request = nullptr;
            for (; from < NUM_PRIORITIES && request == nullptr; ++from)
                if (mQueues[from]->GetCount() > 0) request = mQueues[from]->Dequeue();
            // The loop steps on once more after it has found a request: a hit in queue 1 leaves 2,
            // and this brings back 1, the queue the request must return to.
            --from;
            if (request == nullptr) break;
            mCurrentRequest = request;
            bool setHere = false;
            if (GLOBALOBJ_GET_TYPE(request->mObjID) != GLOBALOBJTYPE_STREAMEDWORLDTEXTURE &&
                IsFileInProcess(request->GetFileName()) && (request->mFlags & LOADREQ_ALREADY_IN_PROCESS) == 0) {
                // Tells StartLoad that another request is already loading this file. World
                // textures are left out of this test.
                request->mFlags |= LOADREQ_ALREADY_IN_PROCESS;
                setHere = true;
            }
            if (StartLoad(*request, false, 0, true)) {
                if (request->mLoadState == LOADSTATE_NOTHING_TO_LOAD || request->mLoadState == LOADSTATE_FINISHED) {
                    ReleaseRequest(request);
                    continue;
                }
                // The completion may already have arrived and cleared the current request, in
                // which case the next one can start in the same pass. If it is still current, its
                // read or its deferral is pending and the pass ends.
                if (mCurrentRequest.load() != request) continue;
                break;
            }
            // StartLoad declined. The mark is taken off so that the next attempt tests the name
            // afresh, and the request goes to the end of the queue it came from, which lets the
            // others pass.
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
    // Runs after both mutexes are free, so GPU work does not hold up the file system or threads
    // that queue loads.
    GetGPUAssetCreationHelper().ProcessQueue();
}

// ---- Shutdown ----

void cZoneAsyncLoader::EmptyQueues() {
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        cZoneAsyncLoaderQueue& queue = *mQueues[p];
        cMutexLock lock(queue.GetMutex());
        while (queue.GetCount() > 0) CancelNow(queue.Dequeue());
    }
}

void cZoneAsyncLoader::EmptyCreationRings() {
    // Shutdown finishes what was loaded without handing the data over, held clothing pieces first.
    auto cancel = [this](const tLoadCompletion& record) {
        // The owner gets the cancelled status without the data, and handle and request are freed
        // after that, in this order, since the owner is told through the request.
        tAsyncFileOperation none = record.mResult;
        none.mBuffer = nullptr;
        none.mSize = 0;
        none.mStatus = ASYNCFILESTATUS_CANCELLED;
        HandOver(*record.mRequest, none);
        ReleaseFileHandle(record.mResult.mHandle);
        ReleaseRequest(record.mRequest);
    };
    const int32_t held = mNumHeldInOrder.exchange(0);
    for (int32_t i = 0; i < held; ++i) {
        const tLoadCompletion record = mHeldInOrder[i];
        mHeldInOrder[i] = tLoadCompletion();
        if (record.mRequest != nullptr) cancel(record);
    }
    tLoadCompletion record;
    for (int32_t p = 0; p < NUM_PRIORITIES; ++p) {
        while (mCreationRings[p]->Pop(&record)) {
            if (record.mRequest != nullptr) cancel(record);
        }
    }
}

// Ends every load but not the threads: mStop is set in StopThreads, so the loader can take new
// requests afterwards. The stages are emptied from the front: current request and queues, then the
// unpacking under way, then the rings.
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
            // A compressed archive entry is read through the in-place decompression, cancelled below.
            const bool inPlace =
                (current->mFlags & LOADREQ_IN_ARCHIVE) != 0 && (current->mFlags & LOADREQ_COMPRESSED) != 0;
            if (!inPlace && GetAsyncFileSystemWithCallbacks() != nullptr) {
                const int32_t handle = GetAsyncFileSystemWithCallbacks()->RemoveCallback(current, 0);
                if (current->mReadHandle == -1) current->mReadHandle = handle;
            }
            // A completion delivered meanwhile already handed the record on; it finishes that way.
            if (current->mLoadState == LOADSTATE_READING) {
                current->mLoadState = LOADSTATE_ABORTED;
                aborted = current;
            }
        } else if (current != nullptr && current->mLoadState == LOADSTATE_DEFERRED) {
            ClearCurrent(current);
            CancelNow(current);
        }
        mCurrentRequest = nullptr;
        EmptyQueues();
    }
    if (fileSystem != nullptr) fileSystem->GetSlotMutex().Unlock();
    if (aborted != nullptr) {
        if ((aborted->mFlags & LOADREQ_IN_ARCHIVE) != 0 && (aborted->mFlags & LOADREQ_COMPRESSED) != 0) {
            // Waits for the read and for an unpacking already under way before the buffer goes.
            CancelInPlaceRead(aborted, 0);
            if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->Cancel(aborted);
        } else if (aborted->mReadHandle != -1 && fileSystem != nullptr) {
            // The buffer may be freed only when the operation no longer writes to it. The wait
            // happens outside the locks, so that threads needing them to complete the operation
            // can go on.
            WaitForOperation(aborted->mReadHandle, false);
            fileSystem->ReleaseHandle(aborted->mReadHandle);
        }
        TellOwner(*aborted, ASYNCFILESTATUS_CANCELLED);
        ReleaseRequest(aborted);
    }
    // Uses up the pending wake-ups, so the decompress thread does not start on records that are
    // dropped below.
    while (mDecompressSemaphore.TryWait()) {
    }
    // The thread may itself be waiting for room in a creation ring, so the rings are emptied again
    // and again until it has handed on its record. Just waiting could go on for ever.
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
            // Empty records have no request and no owner to tell.
            if (record.mRequest == nullptr) continue;
            record.mRequest->FreeLoadBuffer();
            record.mResult.mBuffer = nullptr;
            record.mResult.mSize = 0;
            // Sent through the creation ring without its data, so that the second emptying below
            // cancels it in the same way as the loads that were already unpacked.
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
    GetGPUAssetCreationHelper().ProcessQueue();
}

// ---- Threads ----

uint32_t cZoneAsyncLoader::UpdateThreadMain(void* parameter) {
    cZoneAsyncLoader& loader = *static_cast<cZoneAsyncLoader*>(parameter);
    loader.mStartSemaphore.Wait();
    while (!loader.mStop.load()) {
        loader.mUpdateSemaphore.Wait();
        if (loader.mStop.load()) break;
        loader.Update();
        // Keeps the loop turning while work remains. Requests that were sent back or deferred have
        // no event of their own that would wake the thread; the sleep at the end keeps this from
        // using a whole processor.
        if (loader.mCurrentRequest.load() != nullptr || loader.GetNumQueued() > 0) loader.mUpdateSemaphore.Release(1);
        // Delivers the finished reads and, in the next line, the finished in-place unpackings,
        // which arrive in OnRequestCompleted on this thread.
        if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
        if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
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
        // A rise means that the step found no memory for its record and put it back. The pause
        // gives the main thread time to free some, instead of trying again at once.
        const int32_t before = loader.mDeferredCount.load();
        loader.DecompressStep(true);
        if (loader.mDeferredCount.load() > before) SleepMs(3, false);
    }
    loader.mFinishedSemaphore.Release(1);
    return 0;
}

void cZoneAsyncLoader::StopThreads() {
    if (mThreadsRunning == 0) return;
    // Set before the semaphores are released, so that a woken thread sees it and leaves its loop.
    mStop = true;
    if (mUpdateThread >= 0) mUpdateSemaphore.Release(1);
    if (mDecompressThread >= 0) mDecompressSemaphore.Release(1);
    // One signal comes from each running thread as it leaves its main function; the joins then
    // wait for the threads themselves to end.
    for (int32_t i = 0; i < mThreadsRunning; ++i) mFinishedSemaphore.Wait();
    if (mUpdateThread >= 0) JoinThread(mUpdateThread);
    if (mDecompressThread >= 0) JoinThread(mDecompressThread);
    mUpdateThread = mDecompressThread = -1;
    mThreadsRunning = 0;
}

// ---- The render library's load manager ----

void cZoneAsyncLoader::HoldAsyncLoadManager() {
    cMutexLock lock(mLoaderMutex);
    dbLog("*** cZoneAsyncLoader::HoldAsyncLoadManager ***\n");
    GetAsyncLoadManager().SetHold(true, ASYNC_LOAD_MANAGER_HOLD_KEY);
    // Remembered so that UnholdAsyncLoadManager lifts only a hold that was set here.
    mHeld = true;
}

void cZoneAsyncLoader::UnholdAsyncLoadManager() {
    // A quick way out without the lock, as both Update and the main-thread step call this each
    // time. The flag is tested again under the lock, because another thread may have lifted the
    // hold in between.
    if (!mHeld.load()) return;
    cMutexLock lock(mLoaderMutex);
    cAsyncLoadManager& manager = GetAsyncLoadManager();
    if (!mHeld.load() || !manager.HasHeldLoad()) return;
    // The hold is lifted as soon as one of three things is true: the minigame arena is active, the
    // viewport is suspended, or the loader has nothing left to do.
    if (!IsMinigameArenaActive() && !IsViewportSuspended() && !IsIdle()) return;
    dbLog("*** cZoneAsyncLoader::UnholdAsyncLoadManager ***\n");
    manager.SetHold(false, ASYNC_LOAD_MANAGER_HOLD_KEY);
    mHeld = false;
}

// ---- The streaming system's bridge ----

void cZoneStreamingBridge::Attach(cZoneAsyncLoader* loader) {
    cMutexLock lock(mBridgeMutex);
    // Links both sides: the bridge needs the loader to queue assets, and the loader needs the
    // bridge to hand them over. Attaching null only cuts the bridge's side.
    mLoader = loader;
    if (loader != nullptr) loader->SetStreamingBridge(this);
}

cZoneStreamingBridge::~cZoneStreamingBridge() {
    cMutexLock lock(mBridgeMutex);
    // The loader is told only if it still points to this bridge; another one may have been
    // attached to it since.
    if (mLoader != nullptr && mLoader->GetStreamingBridge() == this) mLoader->SetStreamingBridge(nullptr);
}

void cZoneStreamingBridge::Detach() {
    cMutexLock lock(mBridgeMutex);
    // Cuts the bridge's side only. Shutdown, which calls this, clears the loader's pointer itself
    // after cancelling the assets.
    mLoader = nullptr;
}

bool cZoneStreamingBridge::IsAttached() {
    cMutexLock lock(mBridgeMutex);
    return mLoader != nullptr;
}

bool cZoneStreamingBridge::RunMainStep() {
    cMutexLock lock(mBridgeMutex);
    // Without a loader the result is false, the same as for a step that was held back.
    return mLoader != nullptr && mLoader->CheckLowMemory();
}

int32_t cZoneStreamingBridge::LoaderPriority(int32_t streamingPriority) {
    // The two scales run in opposite directions: streaming priority 2 goes to queue 0, the most
    // urgent, 1 stays 1, and other values go to queue 2. -1 is passed through as "not wanted".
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
