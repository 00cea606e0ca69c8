// The thread table, through which every thread of the program is started and addressed by index,
// and the program's lock, semaphore and event types.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/memory.h"
#include "platform/kernel/kernel.h"

// A dense pool of 16-bit indices: the in-use indices are packed at the front of the dense array,
// so allocation and release are O(1) and the in-use set can be walked directly.
class cIndexManager {
public:
    explicit cIndexManager(int16_t capacity);
    cIndexManager(int16_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    ~cIndexManager();
    cIndexManager(const cIndexManager&) = delete;
    cIndexManager& operator=(const cIndexManager&) = delete;

    void Init(eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    void Reset();
    int16_t Allocate();  // -1 when every index is in use
    void Free(int16_t index);
    bool IsInUse(int16_t index) const;

    int16_t GetCapacity() const { return mCapacity; }
    int16_t GetCount() const { return mCount; }
    // The most indices ever asked for at once: a full pool that was asked once more reads capacity + 1,
    // so the mark is wider than an index.
    int32_t GetHighWaterMark() const { return mHighWaterMark; }
    int16_t GetInUse(int16_t position) const { return mDense[position]; }  // position < GetCount()
    int16_t GetPosition(int16_t index) const { return mPosition[index]; }  // 0 <= index < GetCapacity()

private:
    int16_t mCapacity;
    int16_t mCount = 0;
    int16_t* mDense = nullptr;
    int16_t* mPosition = nullptr;
    int32_t mHighWaterMark = 0;
};

constexpr int MAX_THREADS = 32;
constexpr int MAX_THREAD_NAME_LENGTH = 32;

using tThreadFunction = uint32_t (*)(void* parameter);

void InitThreads();
void ShutdownThreads();
// Returns the new thread's index, or -1 when the table is full or the kernel refuses.
int32_t CreateThreadWrapper(tThreadFunction start, int32_t priority, void* parameter, const char* name,
                            uint32_t stackSize);
int32_t JoinThread(int32_t index);
int32_t CloseThread(int32_t index);
void SetThreadPriorityWrapper(int32_t index, int32_t priority);
void SetThreadAffinity(int32_t index, int32_t processor);
void EnableThreadAffinity(bool enable);  // the game object switches affinity on
void GetThreadRunTimes(int32_t index, float* kernelMilliseconds, float* userMilliseconds);
int32_t GetThreadRequestedProcessor(int32_t index);
int32_t GetThreadAppliedProcessor(int32_t index);
const char* GetThreadName(int32_t index);
int32_t GetThreadPriority(int32_t index);
uint32_t GetThreadStackSize(int32_t index);
uint32_t GetTotalThreadStackSize();
const char* GetThreadPriorityName(int32_t index);
int32_t GetCurrentThreadIndex();
void SetProcessPriorityClass(int32_t classIndex);
int32_t GetProcessPriorityClass();
int32_t GetProcessorCount();
uint32_t SleepMs(uint32_t milliseconds, bool alertable);

// A named critical section, re-entrant for its owner. The name is kept for identification only.
class cMutex {
public:
    explicit cMutex(const char* name) : mName(name) {}
    virtual ~cMutex() = default;
    cMutex(const cMutex&) = delete;
    cMutex& operator=(const cMutex&) = delete;

    void Lock() { mSection.Enter(); }
    void Unlock() { mSection.Leave(); }
    bool TryLock() { return mSection.TryEnter(); }
    const char* GetName() const { return mName; }

private:
    kernel::cCriticalSection mSection;
    const char* mName;
};

// A lock for critical sections of a few instructions that many threads pass through often: taking it
// free is one atomic exchange and giving it back a plain store, where a cMutex pays two calls into the
// kernel layer and two atomic operations. Not re-entrant. A waiter spins briefly, then yields.
class cSpinLock {
public:
    cSpinLock() = default;
    cSpinLock(const cSpinLock&) = delete;
    cSpinLock& operator=(const cSpinLock&) = delete;

    void Lock() {
        if (!mLocked.exchange(true, std::memory_order_acquire)) return;
        LockContended();
    }
    void Unlock() { mLocked.store(false, std::memory_order_release); }

private:
    void LockContended();

    std::atomic<bool> mLocked{false};
};

// Holds a cSpinLock for the life of a scope.
class cSpinLockHold {
public:
    explicit cSpinLockHold(cSpinLock& lock) : mLock(lock) { mLock.Lock(); }
    ~cSpinLockHold() { mLock.Unlock(); }
    cSpinLockHold(const cSpinLockHold&) = delete;
    cSpinLockHold& operator=(const cSpinLockHold&) = delete;

private:
    cSpinLock& mLock;
};

// Holds a cMutex for the life of a scope.
class cMutexLock {
public:
    explicit cMutexLock(cMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~cMutexLock() { mMutex.Unlock(); }
    cMutexLock(const cMutexLock&) = delete;
    cMutexLock& operator=(const cMutexLock&) = delete;

private:
    cMutex& mMutex;
};

// A counting semaphore with a maximum count of 10000.
class cSemaphore {
public:
    static constexpr int32_t MAX_COUNT = 10000;

    explicit cSemaphore(int32_t initialCount);
    virtual ~cSemaphore();
    cSemaphore(const cSemaphore&) = delete;
    cSemaphore& operator=(const cSemaphore&) = delete;

    bool Release(int32_t count);  // fails, changing nothing, past the maximum
    void Wait();
    bool TryWait();

private:
    kernel::cWaitable* mHandle;
};

// A manual-reset event, created not signalled. The function pointer and byte belong to the job manager.
class cEvent {
public:
    cEvent();
    virtual ~cEvent();
    cEvent(const cEvent&) = delete;
    cEvent& operator=(const cEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    bool IsSet() const;

    void (*mFunction)(void*) = nullptr;
    uint8_t mFlag = 0;

private:
    kernel::cWaitable* mHandle;
};
