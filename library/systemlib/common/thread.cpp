// The 32-entry thread table and the lock types. The table lock is held only while the table is read
// or changed, never across a kernel wait.
#include "library/systemlib/common/thread.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "library/systemlib/common/debug.h"

// ---- cIndexManager ----

cIndexManager::cIndexManager(int16_t capacity) : mCapacity(capacity) { Init(MAP_MISC, 0, MEM_PERM); }

// The array pointers and the mark get their defaults from the member initialisers before the body
// runs, so the deletes in Init see null here.
cIndexManager::cIndexManager(int16_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode)
    : mCapacity(capacity) {
    Init(pool, heap, mode);
}

cIndexManager::~cIndexManager() {
    delete[] mDense;
    delete[] mPosition;
}

// Can be called again on a live pool: the old arrays go first, the capacity stays as it was, and
// every index becomes free.
void cIndexManager::Init(eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
    delete[] mDense;
    delete[] mPosition;
    if (mCapacity < 0) mCapacity = 0;
    // A capacity of zero still gets one element, so that a null pointer can only mean a failed
    // allocation.
    mDense = new (pool, heap, mode, 4) int16_t[mCapacity > 0 ? mCapacity : 1];
    mPosition = new (pool, heap, mode, 4) int16_t[mCapacity > 0 ? mCapacity : 1];
    if (!mDense || !mPosition) mCapacity = 0;  // out of memory: an empty pool hands out nothing
    Reset();
}

// Starts with both arrays as the identity, which sets up the invariant the other methods keep:
// mPosition[mDense[i]] == i for each position, and an index is in use exactly when its position is
// below mCount. The high-water mark is deliberately not part of this reset and carries on.
void cIndexManager::Reset() {
    for (int16_t i = 0; i < mCapacity; ++i) mDense[i] = mPosition[i] = i;
    mCount = 0;
}

int16_t cIndexManager::Allocate() {
    // The mark records demand, so it rises even when the request fails.
    if (mCount + 1 > mHighWaterMark) mHighWaterMark = mCount + 1;
    if (mCount >= mCapacity) return -1;
    // The free indices lie from mCount onwards, so taking one only moves the boundary. A fresh
    // pool hands out 0, 1, 2 and so on; after a Free, the index freed last comes back first.
    return mDense[mCount++];
}

void cIndexManager::Free(int16_t index) {
    if (!IsInUse(index)) {
        dbAssert(0 && "Index is not in use.");
        return;
    }
    // Swaps the freed index with the last one in use, so that the front stays packed. With 0, 1, 2
    // in use, freeing 0 leaves the dense array as 2, 1, 0 and a count of 2. Freeing the last one
    // rewrites the same values. The swap reorders the in-use part, so a loop over GetInUse must
    // not free as it goes.
    int16_t last = static_cast<int16_t>(mCount - 1);
    int16_t position = mPosition[index];
    int16_t lastIndex = mDense[last];
    mDense[position] = lastIndex;
    mPosition[lastIndex] = position;
    mDense[last] = index;
    mPosition[index] = last;
    --mCount;
}

bool cIndexManager::IsInUse(int16_t index) const {
    // The range tests come first because they guard the read of mPosition.
    return index >= 0 && index < mCapacity && mPosition[index] < mCount;
}

// ---- The thread table ----

namespace {

// One row of the table, found by the same index that mIndexManager hands out. The row owns its
// handle until JoinThread, CloseThread or ShutdownThreads closes it and puts the defaults back. A
// processor of -1 means none was chosen.
struct tThreadRecord {
    kernel::cThread* mHandle = nullptr;
    uint32_t mThreadId = 0;
    int32_t mRequestedProcessor = -1;
    int32_t mAppliedProcessor = -1;
    char mName[MAX_THREAD_NAME_LENGTH] = {};
    int32_t mPriority = kernel::THREAD_PRIORITY_NORMAL;
    uint32_t mStackSize = 0;
};

// Null before InitThreads and after ShutdownThreads; the other functions take that as "no table".
cIndexManager* mIndexManager = nullptr;
tThreadRecord gThreadRecords[MAX_THREADS];
cMutex* gThreadTableLock = nullptr;
// A position in PRIORITY_CLASSES, where 2 is Normal.
int32_t gProcessPriorityClass = 2;
// While this is off, SetThreadAffinity only notes the request.
bool gAffinityEnabled = false;

// The order is the numbering that SetProcessPriorityClass and GetProcessPriorityClass use, so
// moving an entry changes what callers' numbers mean.
constexpr kernel::ePriorityClass PRIORITY_CLASSES[] = {
    kernel::ePriorityClass::Idle,        kernel::ePriorityClass::BelowNormal, kernel::ePriorityClass::Normal,
    kernel::ePriorityClass::AboveNormal, kernel::ePriorityClass::High,        kernel::ePriorityClass::Realtime,
};
constexpr int32_t NUM_PRIORITY_CLASSES = sizeof(PRIORITY_CLASSES) / sizeof(PRIORITY_CLASSES[0]);

// Holds the table lock when the table exists.
class cTableLock {
public:
    // The pointer is copied so that the destructor unlocks the very mutex that was locked here.
    // Scopes may nest on one thread, since cMutex is re-entrant.
    cTableLock() : mLock(gThreadTableLock) {
        if (mLock) mLock->Lock();
    }
    ~cTableLock() {
        if (mLock) mLock->Unlock();
    }

private:
    cMutex* mLock;
};

// Call with the table lock held.
bool IsValidThread(int32_t index) {
    // The range is checked on the full 32 bits before narrowing; otherwise 65536 would turn into
    // index 0 and pass.
    return mIndexManager && index >= 0 && index < MAX_THREADS && mIndexManager->IsInUse(static_cast<int16_t>(index));
}

// The name must not be null. One of 32 characters or more is cut to 31 plus the terminator.
void StoreName(tThreadRecord& record, const char* name) {
    dbAssert(std::strlen(name) < MAX_THREAD_NAME_LENGTH);
    std::snprintf(record.mName, sizeof(record.mName), "%s", name);
}

}  // namespace

void InitThreads() {
    dbAssert((mIndexManager == NULL));
    if (mIndexManager) return;
    mIndexManager = new (MAP_RENDER, 0, MEM_PERM) cIndexManager(MAX_THREADS, MAP_RENDER, 0, MEM_PERM);
    gThreadTableLock = new (MAP_RENDER, 0, MEM_PERM) cMutex("Thread Table Mutex");
    // The first index of a fresh pool is 0, so the thread that calls InitThreads owns row 0.
    int16_t index = mIndexManager->Allocate();
    tThreadRecord& record = gThreadRecords[index];
    record = tThreadRecord{};
    record.mHandle = kernel::OpenCurrentThread();
    if (!record.mHandle) dbAssert(0 && "Could not duplicate main thread's handle.");
    record.mThreadId = kernel::GetCurrentThreadId();
    // This thread already runs, so its priority is read from the kernel rather than set.
    record.mPriority = kernel::GetThreadPriority(record.mHandle);
    StoreName(record, "main_thread");
    // Translates the kernel's class back into a position in the table; with no match the earlier
    // value stands.
    kernel::ePriorityClass current = kernel::GetPriorityClass();
    for (int32_t i = 0; i < NUM_PRIORITY_CLASSES; ++i)
        if (PRIORITY_CLASSES[i] == current) gProcessPriorityClass = i;
}

// Closes the handles without waiting for the threads to finish. Afterwards InitThreads can build
// the table again.
void ShutdownThreads() {
    if (mIndexManager) {
        // Walks the packed front and leaves the pool untouched, since freeing here would reorder
        // the entries still to be visited.
        for (int16_t i = 0; i < mIndexManager->GetCount(); ++i) {
            tThreadRecord& record = gThreadRecords[mIndexManager->GetInUse(i)];
            kernel::CloseThread(record.mHandle);
            record = tThreadRecord{};
        }
    }
    delete gThreadTableLock;
    gThreadTableLock = nullptr;
    delete mIndexManager;
    mIndexManager = nullptr;
    gAffinityEnabled = false;
}

// Reserves an index, creates the thread, fills the row and only then lets the thread run. The
// table lock covers all of it, so no locked query can meet a half-filled row.
int32_t CreateThreadWrapper(tThreadFunction start, int32_t priority, void* parameter, const char* name,
                            uint32_t stackSize) {
    kernel::cThread* handle = nullptr;
    {
        cTableLock lock;
        if (!mIndexManager) {
            dbAssert(0 && "Threads are not initialised.");
            return -1;
        }
        int16_t index = mIndexManager->Allocate();
        if (index < 0) return -1;
        uint32_t threadId = 0;
        // Created suspended: the record, id included, is complete before the start function runs.
        handle = kernel::CreateThread(start, parameter, stackSize, true, &threadId);
        if (!handle) {
            // The index was reserved before the kernel was asked, so a refusal has to give it back
            // or the table would lose a row.
            mIndexManager->Free(index);
            return -1;
        }
        tThreadRecord& record = gThreadRecords[index];
        record = tThreadRecord{};
        record.mHandle = handle;
        record.mThreadId = threadId;
        record.mStackSize = stackSize;
        if (name) {
            StoreName(record, name);
            kernel::SetThreadName(handle, record.mName);
        }
        // Takes the table lock a second time, which relies on cMutex being re-entrant. If the
        // kernel refuses the priority, the row keeps the normal one and the thread still starts.
        SetThreadPriorityWrapper(index, priority);
        kernel::ResumeThread(handle);
        return index;
    }
}

// Waits for the thread to end, then releases its row. Gives 0 on success and -1 for an invalid
// index or a failed wait.
int32_t JoinThread(int32_t index) {
    kernel::cThread* handle = nullptr;
    {
        cTableLock lock;
        if (!IsValidThread(index)) return -1;
        // Only the handle is taken out under the lock. Waiting with the lock held would block
        // every other table user, and would deadlock if the joined thread itself needed the table
        // to finish.
        handle = gThreadRecords[index].mHandle;
    }
    if (kernel::WaitForOne(kernel::ThreadWaitable(handle), kernel::WAIT_INFINITE) != kernel::WAIT_SIGNALLED) return -1;
    cTableLock lock;
    // The table was open to others during the wait, so the index may have been freed or given to
    // another thread; the row must still hold the handle that was waited for.
    if (!IsValidThread(index) || gThreadRecords[index].mHandle != handle) return -1;
    // The handle is closed with the index, so a joined thread leaves nothing behind.
    kernel::CloseThread(handle);
    gThreadRecords[index] = tThreadRecord{};
    mIndexManager->Free(static_cast<int16_t>(index));
    return 0;
}

// Releases the row at once without waiting for the thread, after which the index may go to a new
// one. Success is 1 here, whereas JoinThread gives 0.
int32_t CloseThread(int32_t index) {
    cTableLock lock;
    if (!IsValidThread(index)) return -1;
    kernel::CloseThread(gThreadRecords[index].mHandle);
    gThreadRecords[index] = tThreadRecord{};
    mIndexManager->Free(static_cast<int16_t>(index));
    return 1;
}

void SetThreadPriorityWrapper(int32_t index, int32_t priority) {
    cTableLock lock;
    if (!IsValidThread(index)) {
        dbAssert(0 && "Invalid thread handle.");
        return;
    }
    if (!kernel::SetThreadPriority(gThreadRecords[index].mHandle, priority)) {
        dbAssert(0 && "Could not set thread priority.");
        return;
    }
    // Stored only after the kernel accepted it, so the row shows the last priority that took
    // effect.
    gThreadRecords[index].mPriority = priority;
}

void SetThreadAffinity(int32_t index, int32_t processor) {
    cTableLock lock;
    if (!IsValidThread(index)) {
        dbAssert(0 && "Invalid thread handle.");
        return;
    }
    tThreadRecord& record = gThreadRecords[index];
    // The request is kept even while affinity is off, so GetThreadRequestedProcessor and
    // GetThreadAppliedProcessor can differ.
    record.mRequestedProcessor = processor;
    if (!gAffinityEnabled) return;
    record.mAppliedProcessor = processor;
    uint64_t mask = 0;
    // -1 lifts the restriction to one processor by using the whole mask of the process.
    if (processor == -1) {
        uint64_t systemMask = 0;
        if (!kernel::GetProcessAffinityMask(&mask, &systemMask)) {
            dbAssert(0 && "Could not get the current process's affinity mask.");
            return;
        }
    } else {
        // Wraps any other number into 0 to 31, negative ones included: 33 selects bit 1 and -2
        // selects bit 30. Without the added 32, a negative remainder would be an invalid shift.
        mask = uint64_t{1} << (((processor % 32) + 32) % 32);
    }
    if (!kernel::SetThreadAffinityMask(record.mHandle, mask)) dbAssert(0 && "Could not set thread's affinity mask.");
}

// Changes the flag alone. Requests noted while it was off are not applied by this;
// SetThreadAffinity has to be called again for them.
void EnableThreadAffinity(bool enable) { gAffinityEnabled = enable; }

void GetThreadRunTimes(int32_t index, float* kernelMilliseconds, float* userMilliseconds) {
    kernel::cThread* handle = nullptr;
    {
        cTableLock lock;
        if (!IsValidThread(index)) {
            dbAssert(0 && "Invalid thread handle.");
            return;
        }
        handle = gThreadRecords[index].mHandle;
    }
    uint64_t kernelTime = 0, userTime = 0;
    // On failure, as with an invalid index, the caller's values are left untouched.
    if (!kernel::GetThreadTimes(handle, &kernelTime, &userTime)) {
        dbAssert(0 && "Could not obtain thread times.");
        return;
    }
    // The factor turns counts of 100 nanoseconds into milliseconds: 25000 becomes 2.5. Either
    // output may be null.
    if (kernelMilliseconds) *kernelMilliseconds = static_cast<float>(kernelTime) * 0.0001f;
    if (userMilliseconds) *userMilliseconds = static_cast<float>(userTime) * 0.0001f;
}

// The queries by index share one shape: a valid index reads the record, an invalid one asserts and
// gives the fixed fallback.
#define GM_THREAD_QUERY(type, function, field, fallback) \
    type function(int32_t index) {                       \
        cTableLock lock;                                 \
        if (!IsValidThread(index)) {                     \
            dbAssert(0 && "Invalid thread handle.");     \
            return fallback;                             \
        }                                                \
        return gThreadRecords[index].field;              \
    }

// The fallback -1 is also what a row without a request holds, so the value alone does not tell the
// two apart.
GM_THREAD_QUERY(int32_t, GetThreadRequestedProcessor, mRequestedProcessor, -1)
GM_THREAD_QUERY(int32_t, GetThreadAppliedProcessor, mAppliedProcessor, -1)
GM_THREAD_QUERY(const char*, GetThreadName, mName, "invalid_thread")
GM_THREAD_QUERY(int32_t, GetThreadPriority, mPriority, 15)
GM_THREAD_QUERY(uint32_t, GetThreadStackSize, mStackSize, 0)
#undef GM_THREAD_QUERY

uint32_t GetTotalThreadStackSize() {
    cTableLock lock;
    if (!mIndexManager) return 0;
    uint32_t total = 0;
    // Adds up the sizes as requested at creation; the main thread's row holds 0 and adds nothing.
    for (int16_t i = 0; i < mIndexManager->GetCount(); ++i)
        total += gThreadRecords[mIndexManager->GetInUse(i)].mStackSize;
    return total;
}

const char* GetThreadPriorityName(int32_t index) {
    // The numbers are the stored kernel priorities, and one between the named levels, such as 3,
    // reads as "unknown".
    switch (GetThreadPriority(index)) {
        case -2: return "low";
        case -1: return "below_normal";
        case 0: return "normal";
        case 1: return "above_normal";
        case 2: return "highest";
        case 15: return "time_critical";
        default: return "unknown";
    }
}

int32_t GetCurrentThreadIndex() {
    // No lock: threads ask this often, and their own record does not change while they run.
    if (!mIndexManager) return -1;
    const uint32_t id = kernel::GetCurrentThreadId();
    for (int16_t i = 0; i < mIndexManager->GetCount(); ++i) {
        int16_t index = mIndexManager->GetInUse(i);
        if (gThreadRecords[index].mThreadId == id) return index;
    }
    // The calling thread has no row, for example because it was not started through
    // CreateThreadWrapper.
    return -1;
}

void SetProcessPriorityClass(int32_t classIndex) {
    if (classIndex < 0) return;
    // The range test must stay first, since it keeps the table read within bounds.
    if (classIndex >= NUM_PRIORITY_CLASSES || !kernel::SetPriorityClass(PRIORITY_CLASSES[classIndex])) {
        dbAssert(0 && "Could not set process priority");
        return;
    }
    gProcessPriorityClass = classIndex;
}

int32_t GetProcessPriorityClass() { return gProcessPriorityClass; }

int32_t GetProcessorCount() { return kernel::GetProcessorCount(); }

uint32_t SleepMs(uint32_t milliseconds, bool alertable) { return kernel::Sleep(milliseconds, alertable); }

// ---- Lock types ----

cSemaphore::cSemaphore(int32_t initialCount) : mHandle(kernel::CreateSemaphore(initialCount, MAX_COUNT)) {
    if (!mHandle) dbAssert(0 && "Could not create semaphore.");
}

cSemaphore::~cSemaphore() { kernel::CloseHandle(mHandle); }

bool cSemaphore::Release(int32_t count) { return kernel::ReleaseSemaphore(mHandle, count, nullptr); }

void cSemaphore::Wait() { kernel::WaitForOne(mHandle, kernel::WAIT_INFINITE); }

// A zero timeout makes this a poll; success takes one from the count just as Wait does.
bool cSemaphore::TryWait() { return kernel::WaitForOne(mHandle, 0) == kernel::WAIT_SIGNALLED; }

cEvent::cEvent() : mHandle(kernel::CreateEvent(true, false)) {}

cEvent::~cEvent() { kernel::CloseHandle(mHandle); }

void cEvent::Set() { kernel::SetEvent(mHandle); }

void cEvent::Reset() { kernel::ResetEvent(mHandle); }

void cEvent::Wait() { kernel::WaitForOne(mHandle, kernel::WAIT_INFINITE); }

// Polling does not use up the signal, because the event is manual-reset and stays set until Reset.
bool cEvent::IsSet() const { return kernel::WaitForOne(mHandle, 0) == kernel::WAIT_SIGNALLED; }

// Entered only after the exchange in Lock found the lock taken.
void cSpinLock::LockContended() {
    // Counted over the whole wait, not per attempt: a waiter that has used its 64 spins and then
    // loses the exchange goes on yielding.
    int32_t spins = 0;
    // Seeing the flag clear is not ownership, as several waiters may see it at once. The exchange
    // decides: the one that gets false back holds the lock, and its acquire pairs with the release
    // in Unlock.
    do {
        // Wait reading, so the waiters do not pull the line away from the holder.
        while (mLocked.load(std::memory_order_relaxed)) {
            if (spins < 64) {
                ++spins;
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                // The holder may have been preempted: let it run.
                std::this_thread::yield();
            }
        }
    } while (mLocked.exchange(true, std::memory_order_acquire));
}
