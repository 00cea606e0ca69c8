// Kernel services the game expects of its operating system: threads, locks, events, semaphores, waits,
// queued completion routines, the performance counter and a few process calls.
// Built on POSIX threads; the behaviours the game relies on (recursive locks, manual and auto reset,
// wait-any order, alertable waits) are reproduced exactly.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kernel {

// Results of the waits, with the values the game tests.
constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_SIGNALLED = 0;          // plus the index of the object that ended the wait
constexpr uint32_t WAIT_IO_COMPLETION = 0xC0u;  // an alertable wait ran queued completion routines
constexpr uint32_t WAIT_TIMED_OUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
constexpr uint32_t MAX_WAIT_OBJECTS = 64;

// Thread priorities as the game numbers them.
constexpr int32_t THREAD_PRIORITY_LOW = -2;
constexpr int32_t THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int32_t THREAD_PRIORITY_NORMAL = 0;
constexpr int32_t THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int32_t THREAD_PRIORITY_HIGHEST = 2;
constexpr int32_t THREAD_PRIORITY_TIME_CRITICAL = 15;

// Process priority classes, in the order of the game's class table.
enum class ePriorityClass : int32_t { Idle, BelowNormal, Normal, AboveNormal, High, Realtime };

// An object a thread can wait on: an event, a semaphore or a thread (signalled once it has ended).
// Handles are reference counted; CloseHandle drops the caller's reference.
class cWaitable;
class cThread;

// ---- The system's own memory ----
// What the services of this layer keep for themselves (the kernel's objects and queues, the graphics
// driver's records) is the system's memory, never the game's: the game's heaps, budgets and lifetime
// checks see only the game's own blocks, as they would on the game's platform.
// While a thread is inside a scope (scopes nest), the game's plain operator new takes the system heap.
class cSystemMemoryScope {
public:
    cSystemMemoryScope();
    ~cSystemMemoryScope();
    cSystemMemoryScope(const cSystemMemoryScope&) = delete;
    cSystemMemoryScope& operator=(const cSystemMemoryScope&) = delete;
};
bool IsInSystemMemoryScope();

// A lock held with the system heap in use, for the services whose records are the system's memory.
template <typename tLock>
class cSystemMemoryHold {
public:
    explicit cSystemMemoryHold(tLock& lock) : mLock(lock) { mLock.lock(); }
    ~cSystemMemoryHold() { mLock.unlock(); }
    cSystemMemoryHold(const cSystemMemoryHold&) = delete;
    cSystemMemoryHold& operator=(const cSystemMemoryHold&) = delete;

private:
    cSystemMemoryScope mScope;  // opened before the lock is taken, closed after it is given back
    tLock& mLock;
};

// The system heap for the layer's containers, on whatever thread they grow or shrink.
template <typename T>
struct tSystemAllocator {
    using value_type = T;
    tSystemAllocator() = default;
    template <typename U>
    tSystemAllocator(const tSystemAllocator<U>&) {}
    T* allocate(size_t count) {
        if (void* block = std::malloc(count * sizeof(T))) return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t) { std::free(block); }
    template <typename U>
    bool operator==(const tSystemAllocator<U>&) const {
        return true;
    }
};

// A base for the layer's objects: made and freed on the system heap.
struct cSystemObject {
    static void* operator new(size_t size) {
        if (void* block = std::malloc(size)) return block;
        throw std::bad_alloc();
    }
    static void operator delete(void* block) { std::free(block); }
};

// ---- Recursive critical sections ----
class cCriticalSection {
public:
    cCriticalSection();
    ~cCriticalSection();
    cCriticalSection(const cCriticalSection&) = delete;
    cCriticalSection& operator=(const cCriticalSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();  // true when taken without waiting (recursion by the owner counts as taken)

private:
    void EnterContended();

    // 0 free, 1 held, 2 held and a thread may be asleep waiting for it.
    std::atomic<uint32_t> mState{0};
    std::atomic<uintptr_t> mOwner{0};  // the holder's thread tag, 0 when free
    uint32_t mDepth = 0;               // written by the holder only
};

// ---- Events and semaphores ----
cWaitable* CreateEvent(bool manualReset, bool initiallySignalled);
bool SetEvent(cWaitable* event);
bool ResetEvent(cWaitable* event);

// Release is all-or-nothing: a release that would pass the maximum fails and changes nothing.
cWaitable* CreateSemaphore(int32_t initialCount, int32_t maximumCount);
bool ReleaseSemaphore(cWaitable* semaphore, int32_t count, int32_t* previousCount);

void CloseHandle(cWaitable* object);

// ---- Waits ----
// A wait on several objects ends at the lowest signalled index; only that object is consumed
// (an auto-reset event reset, a semaphore count taken). An alertable wait first runs the calling
// thread's queued completion routines and, when it ran any, returns WAIT_IO_COMPLETION.
uint32_t WaitForOne(cWaitable* object, uint32_t milliseconds, bool alertable = false);
uint32_t WaitForAny(cWaitable* const* objects, uint32_t count, uint32_t milliseconds, bool alertable = false);
uint32_t Sleep(uint32_t milliseconds, bool alertable = false);  // 0, or WAIT_IO_COMPLETION

// ---- Completion routines queued to a thread ----
// A routine runs on its target thread in that thread's next alertable wait, never inside the call
// that queued it. The queue of a thread lives as long as any reference to it.
using tCompletionRoutine = void (*)(void* context);
class cCompletionQueue;
cCompletionQueue* GetCurrentCompletionQueue();  // a new reference to the calling thread's queue
void ReleaseCompletionQueue(cCompletionQueue* queue);
bool QueueCompletion(cCompletionQueue* queue, tCompletionRoutine routine, void* context);

// ---- Threads ----
using tThreadStart = uint32_t (*)(void* parameter);

// Creates a thread. The requested stack size is what the caller records; the OS stack is given at
// least the room the sanitizers need. A suspended thread runs only after ResumeThread.
cThread* CreateThread(tThreadStart start, void* parameter, uint32_t stackSize, bool suspended, uint32_t* threadId);
bool ResumeThread(cThread* thread);
cThread* OpenCurrentThread();  // a handle on the calling thread (the main thread's table record)
cWaitable* ThreadWaitable(cThread* thread);
void CloseThread(cThread* thread);
bool GetThreadExitCode(cThread* thread, uint32_t* exitCode);
uint32_t GetCurrentThreadId();
uint32_t GetThreadId(cThread* thread);

void SetThreadName(cThread* thread, const char* name);  // the OS keeps 15 characters
// Priorities and processors succeed wherever the game's platform would: they are recorded and
// applied as far as this user may.
bool SetThreadPriority(cThread* thread, int32_t priority);
int32_t GetThreadPriority(cThread* thread);
bool SetThreadAffinityMask(cThread* thread, uint64_t mask);  // bit i is processor i modulo the count
bool GetProcessAffinityMask(uint64_t* processMask, uint64_t* systemMask);
// Run times of a thread in kernel and user mode, in 100-nanosecond units.
bool GetThreadTimes(cThread* thread, uint64_t* kernelTime, uint64_t* userTime);

int32_t GetProcessorCount();
uint32_t GetCurrentProcessId();
bool SetPriorityClass(ePriorityClass priorityClass);
ePriorityClass GetPriorityClass();

// ---- Clocks ----
// The performance counter: a monotonic count reported at a fixed frequency.
int64_t ReadPerformanceCounter();
int64_t GetPerformanceFrequency();
// Tests replace the counter's source; null restores the monotonic clock.
using tCounterSource = int64_t (*)();
void SetPerformanceCounterSource(tCounterSource source);
// Sleeps until the performance counter reaches `counter`, to well under a millisecond (the clock's own
// timer, not whole milliseconds); returns at once when it already has. A replaced counter source is not
// the clock the sleep waits on, so against one it returns at once and the caller polls. The calling
// thread's timer slack becomes a microsecond at its first sleep.
void SleepUntilPerformanceCounter(int64_t counter);
int64_t GetCalendarSeconds();  // seconds since 1970

// ---- Interlocked operations ----
int32_t InterlockedIncrement(volatile int32_t* value);
int32_t InterlockedDecrement(volatile int32_t* value);
int32_t InterlockedExchange(volatile int32_t* value, int32_t newValue);
int32_t InterlockedCompareExchange(volatile int32_t* value, int32_t newValue, int32_t comparand);

// ---- Single-instance lock ----
// A named lock held for the life of the process (a lock file in $XDG_RUNTIME_DIR, else /tmp).
// Only a lock another live process holds is HeldElsewhere. A lock file that cannot be made or locked is
// Unavailable, and `reason` (when given) is filled with the path and what failed, cut to fit.
enum class eInstanceLock { Acquired, HeldElsewhere, Unavailable };
eInstanceLock AcquireInstanceLock(const char* name, char* reason = nullptr, size_t reasonSize = 0);
void ReleaseInstanceLock();

// ---- Program file and working folder ----
// The program file's full path with '\\' as separator, as the game cuts it at its last backslash.
// False when it does not fit.
bool GetModuleFileName(char* path, size_t size);
bool SetCurrentDirectory(const char* path);  // either separator

// ---- Debugger ----
bool IsDebuggerPresent();
void DebugBreak();
void OutputDebugText(const char* text);  // goes to stderr, unless stderr is the same file as stdout

}  // namespace kernel
