// POSIX implementation of the kernel services. Every waitable object lives under one kernel lock. A
// thread blocked in a wait links itself to each object it waits on, so a signal wakes only the threads
// waiting on that object: with one shared condition every job hand-off woke every idle thread of the
// game, which cost more than the work handed off. Thread start-up, rare, keeps one shared condition.
#include "platform/kernel/kernel.h"
#include "platform/kernel/processor.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kernel {

namespace {

std::mutex& KernelLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: threads may signal during exit
    return *lock;
}

std::condition_variable& KernelChanged() {
    static std::condition_variable* changed = new std::condition_variable;
    return *changed;
}

enum class eKind { ManualEvent, AutoEvent, Semaphore, Thread };

// A thread blocked in WaitForAny; it lives on that thread's stack for the length of the wait.
struct tWaiter {
    std::condition_variable mWake;
};

// One waiter's place in one object's list of waiters (guarded by the kernel lock).
struct tWaitLink {
    tWaiter* mWaiter = nullptr;
    tWaitLink* mNext = nullptr;
    tWaitLink* mPrevious = nullptr;
};

}  // namespace

class cWaitable : public cSystemObject {
public:
    explicit cWaitable(eKind kind) : mKind(kind) {}
    virtual ~cWaitable() = default;

    // Both called with the kernel lock held.
    bool IsSignalled() const { return mKind == eKind::Semaphore ? mCount > 0 : mSignalled; }
    void Consume() {
        if (mKind == eKind::AutoEvent)
            mSignalled = false;
        else if (mKind == eKind::Semaphore)
            --mCount;
    }

    // Called with the kernel lock held.
    void Link(tWaitLink& link) {
        link.mPrevious = nullptr;
        link.mNext = mWaiters;
        if (mWaiters) mWaiters->mPrevious = &link;
        mWaiters = &link;
    }
    void Unlink(tWaitLink& link) {
        if (link.mPrevious)
            link.mPrevious->mNext = link.mNext;
        else
            mWaiters = link.mNext;
        if (link.mNext) link.mNext->mPrevious = link.mPrevious;
        link.mNext = link.mPrevious = nullptr;
    }
    // Every waiter re-checks: of several waiting on one auto event, the first to take the lock wins.
    void WakeWaiters() {
        for (tWaitLink* link = mWaiters; link; link = link->mNext) link->mWaiter->mWake.notify_one();
    }

    void AddRef() { mReferences.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    eKind mKind;
    bool mSignalled = false;
    int32_t mCount = 0;
    int32_t mMaximum = 0;

private:
    tWaitLink* mWaiters = nullptr;
    std::atomic<int32_t> mReferences{1};
};

using tRoutines =
    std::deque<std::pair<tCompletionRoutine, void*>, tSystemAllocator<std::pair<tCompletionRoutine, void*>>>;

class cCompletionQueue : public cSystemObject {
public:
    tRoutines mRoutines;                // guarded by the kernel lock
    tWaiter* mAlertableWaiter = nullptr;  // the owning thread while it waits alertably; kernel lock
    std::atomic<int32_t> mReferences{1};
};

class cThread : public cWaitable {
public:
    cThread() : cWaitable(eKind::Thread) {}

    tThreadStart mStart = nullptr;
    void* mParameter = nullptr;
    uint32_t mId = 0;
    bool mIdKnown = false;  // guarded by the kernel lock
    bool mResumed = false;  // guarded by the kernel lock
    int32_t mPriority = THREAD_PRIORITY_NORMAL;
    uint32_t mExitCode = 0;
};

namespace {

uint32_t CurrentTid() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

struct tThreadQueueHolder {
    cCompletionQueue* mQueue = nullptr;
    ~tThreadQueueHolder() {
        if (mQueue) ReleaseCompletionQueue(mQueue);
    }
};

thread_local tThreadQueueHolder tlsQueue;

cCompletionQueue* CurrentQueue() {
    if (!tlsQueue.mQueue) tlsQueue.mQueue = new cCompletionQueue;
    return tlsQueue.mQueue;
}

// Runs the calling thread's queued routines outside the kernel lock. Returns true when any ran.
bool RunCompletions(std::unique_lock<std::mutex>& lock) {
    cCompletionQueue* queue = CurrentQueue();
    if (queue->mRoutines.empty()) return false;
    tRoutines routines;
    routines.swap(queue->mRoutines);
    lock.unlock();
    for (auto& [routine, context] : routines) routine(context);
    lock.lock();
    return true;
}

// The processors this process may run on, in the order the game's processor numbers map onto them.
std::vector<int> AllowedProcessors() {
    static const std::vector<int> processors = [] {
        std::vector<int> list;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) list.push_back(cpu);
        }
        if (list.empty()) list.push_back(0);
        return list;
    }();
    return processors;
}

std::atomic<tCounterSource> gCounterSource{nullptr};
std::atomic<int32_t> gPriorityClass{static_cast<int32_t>(ePriorityClass::Normal)};

constexpr int64_t PERFORMANCE_FREQUENCY = 10000000;  // 100-ns ticks

// The OS stack a thread gets for a requested size: sanitizers need far more than the game's 32 KB.
size_t OsStackSize(uint32_t requested) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t minimum = 8u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr size_t minimum = 8u << 20;
#else
    constexpr size_t minimum = 1u << 20;
#endif
#else
    constexpr size_t minimum = 1u << 20;
#endif
    return requested > minimum ? requested : minimum;
}

void* ThreadTrampoline(void* argument) {
    cThread* thread = static_cast<cThread*>(argument);
    {
        std::unique_lock<std::mutex> lock(KernelLock());
        thread->mId = CurrentTid();
        thread->mIdKnown = true;
        KernelChanged().notify_all();
        // The start gate: the creator finishes its records before the start function runs.
        KernelChanged().wait(lock, [&] { return thread->mResumed; });
    }
    uint32_t exitCode = thread->mStart(thread->mParameter);
    {
        std::lock_guard<std::mutex> lock(KernelLock());
        thread->mExitCode = exitCode;
        thread->mSignalled = true;
        thread->WakeWaiters();
    }
    thread->Release();  // the thread's own reference
    return nullptr;
}

int NiceForPriority(int32_t priority) {
    if (priority <= THREAD_PRIORITY_LOW) return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL) return 5;
    if (priority == THREAD_PRIORITY_NORMAL) return 0;
    if (priority == THREAD_PRIORITY_ABOVE_NORMAL) return -5;
    return -10;
}

}  // namespace

// ---- Critical sections ----

// A recursive lock on a futex: taking it free or again is one atomic operation or none, giving it
// back one exchange; only a thread that finds it held for long sleeps in the kernel.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

namespace {

// A tag unique to each running thread: the address of a thread-local byte.
thread_local char tThreadTag;
inline uintptr_t ThisThreadTag() { return reinterpret_cast<uintptr_t>(&tThreadTag); }

void FutexCall(std::atomic<uint32_t>* word, int operation, uint32_t value) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation, value, nullptr, nullptr, 0);
}

}  // namespace

cCriticalSection::cCriticalSection() = default;

cCriticalSection::~cCriticalSection() = default;

void cCriticalSection::Enter() {
    // Fails only when another thread holds the lock.
    if (TryEnter()) return;
    EnterContended();
    mOwner.store(ThisThreadTag(), std::memory_order_relaxed);
    mDepth = 1;
}

void cCriticalSection::EnterContended() {
    // A holder usually leaves within a few hundred cycles: wait reading before sleeping.
    for (int32_t spins = 0; spins < 100; ++spins) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        uint32_t expected = 0;
        if (mState.load(std::memory_order_relaxed) == 0 &&
            mState.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            return;
    }
    // Marked as awaited, so the holder wakes a sleeper when it leaves.
    while (mState.exchange(2, std::memory_order_acquire) != 0) FutexCall(&mState, FUTEX_WAIT_PRIVATE, 2);
}

void cCriticalSection::Leave() {
    if (--mDepth != 0) return;
    mOwner.store(0, std::memory_order_relaxed);
    if (mState.exchange(0, std::memory_order_release) == 2) FutexCall(&mState, FUTEX_WAKE_PRIVATE, 1);
}

bool cCriticalSection::TryEnter() {
    uintptr_t self = ThisThreadTag();
    // Only this thread stores its own tag, so seeing it means this thread holds the lock.
    if (mOwner.load(std::memory_order_relaxed) == self) {
        ++mDepth;
        return true;
    }
    uint32_t expected = 0;
    if (!mState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return false;
    mOwner.store(self, std::memory_order_relaxed);
    mDepth = 1;
    return true;
}

// ---- Events and semaphores ----

cWaitable* CreateEvent(bool manualReset, bool initiallySignalled) {
    cWaitable* event = new cWaitable(manualReset ? eKind::ManualEvent : eKind::AutoEvent);
    event->mSignalled = initiallySignalled;
    return event;
}

bool SetEvent(cWaitable* event) {
    if (!event || (event->mKind != eKind::ManualEvent && event->mKind != eKind::AutoEvent)) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    event->mSignalled = true;
    event->WakeWaiters();
    return true;
}

bool ResetEvent(cWaitable* event) {
    if (!event || (event->mKind != eKind::ManualEvent && event->mKind != eKind::AutoEvent)) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    event->mSignalled = false;
    return true;
}

cWaitable* CreateSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
    cWaitable* semaphore = new cWaitable(eKind::Semaphore);
    semaphore->mCount = initialCount;
    semaphore->mMaximum = maximumCount;
    return semaphore;
}

bool ReleaseSemaphore(cWaitable* semaphore, int32_t count, int32_t* previousCount) {
    if (!semaphore || semaphore->mKind != eKind::Semaphore || count <= 0) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    if (count > semaphore->mMaximum - semaphore->mCount) return false;
    if (previousCount) *previousCount = semaphore->mCount;
    semaphore->mCount += count;
    semaphore->WakeWaiters();
    return true;
}

void CloseHandle(cWaitable* object) {
    if (object) object->Release();
}

// ---- Waits ----

namespace {

// Takes the first signalled object; called with the kernel lock held.
uint32_t TakeSignalled(cWaitable* const* objects, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i]->IsSignalled()) {
            objects[i]->Consume();
            return WAIT_SIGNALLED + i;
        }
    }
    return WAIT_TIMED_OUT;
}

// The waiter's links to its objects and to its completion queue, undone however the wait ends.
class cWaitRegistration {
public:
    cWaitRegistration(tWaiter& waiter, cWaitable* const* objects, uint32_t count, cCompletionQueue* queue)
        : mObjects(objects), mCount(count), mQueue(queue) {
        for (uint32_t i = 0; i < count; ++i) {
            mLinks[i].mWaiter = &waiter;
            objects[i]->Link(mLinks[i]);
        }
        if (mQueue) mQueue->mAlertableWaiter = &waiter;
    }
    ~cWaitRegistration() {
        for (uint32_t i = 0; i < mCount; ++i) mObjects[i]->Unlink(mLinks[i]);
        if (mQueue) mQueue->mAlertableWaiter = nullptr;
    }
    cWaitRegistration(const cWaitRegistration&) = delete;
    cWaitRegistration& operator=(const cWaitRegistration&) = delete;

private:
    cWaitable* const* mObjects;
    uint32_t mCount;
    cCompletionQueue* mQueue;
    tWaitLink mLinks[MAX_WAIT_OBJECTS];
};

}  // namespace

uint32_t WaitForAny(cWaitable* const* objects, uint32_t count, uint32_t milliseconds, bool alertable) {
    if (count > MAX_WAIT_OBJECTS || (count > 0 && !objects)) return WAIT_FAILED;
    for (uint32_t i = 0; i < count; ++i)
        if (!objects[i]) return WAIT_FAILED;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(KernelLock());
    if (alertable && RunCompletions(lock)) return WAIT_IO_COMPLETION;
    uint32_t result = TakeSignalled(objects, count);
    if (result != WAIT_TIMED_OUT || milliseconds == 0) return result;

    // State is only changed under the kernel lock, and checked under it before every wait: a signal
    // given while the completions ran unlocked is seen by the next check, never lost.
    tWaiter waiter;
    cWaitRegistration registration(waiter, objects, count, alertable ? CurrentQueue() : nullptr);
    for (;;) {
        bool timedOut = false;
        if (milliseconds == WAIT_INFINITE)
            waiter.mWake.wait(lock);
        else
            timedOut = waiter.mWake.wait_until(lock, deadline) == std::cv_status::timeout;
        if (alertable && RunCompletions(lock)) return WAIT_IO_COMPLETION;
        result = TakeSignalled(objects, count);
        if (result != WAIT_TIMED_OUT || timedOut) return result;
    }
}

uint32_t WaitForOne(cWaitable* object, uint32_t milliseconds, bool alertable) {
    if (!object) return WAIT_FAILED;
    return WaitForAny(&object, 1, milliseconds, alertable);
}

uint32_t Sleep(uint32_t milliseconds, bool alertable) {
    if (!alertable) {
        if (milliseconds == WAIT_INFINITE) {
            for (;;) pause();
        }
        struct timespec delay = {static_cast<time_t>(milliseconds / 1000),
                                 static_cast<long>(milliseconds % 1000) * 1000000L};
        while (nanosleep(&delay, &delay) != 0) {
        }
        return 0;
    }
    uint32_t result = WaitForAny(nullptr, 0, milliseconds, true);
    return result == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

// ---- The system's own memory ----

namespace {
thread_local int32_t tlsSystemMemoryDepth = 0;
}  // namespace

cSystemMemoryScope::cSystemMemoryScope() { ++tlsSystemMemoryDepth; }
cSystemMemoryScope::~cSystemMemoryScope() { --tlsSystemMemoryDepth; }
bool IsInSystemMemoryScope() { return tlsSystemMemoryDepth > 0; }

// ---- Completion queues ----

cCompletionQueue* GetCurrentCompletionQueue() {
    cCompletionQueue* queue = CurrentQueue();
    queue->mReferences.fetch_add(1, std::memory_order_relaxed);
    return queue;
}

void ReleaseCompletionQueue(cCompletionQueue* queue) {
    if (!queue) return;
    if (queue->mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(KernelLock());
        delete queue;
    }
}

bool QueueCompletion(cCompletionQueue* queue, tCompletionRoutine routine, void* context) {
    if (!queue || !routine) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    queue->mRoutines.emplace_back(routine, context);
    if (queue->mAlertableWaiter) queue->mAlertableWaiter->mWake.notify_one();
    return true;
}

// ---- Threads ----

cThread* CreateThread(tThreadStart start, void* parameter, uint32_t stackSize, bool suspended, uint32_t* threadId) {
    if (!start) return nullptr;
    cThread* thread = new cThread;
    thread->mStart = start;
    thread->mParameter = parameter;
    thread->AddRef();  // the running thread's own reference

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, OsStackSize(stackSize));
    pthread_t handle;
    int error = pthread_create(&handle, &attributes, ThreadTrampoline, thread);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        thread->Release();
        thread->Release();
        return nullptr;
    }

    std::unique_lock<std::mutex> lock(KernelLock());
    KernelChanged().wait(lock, [&] { return thread->mIdKnown; });
    if (threadId) *threadId = thread->mId;
    if (!suspended) {
        thread->mResumed = true;
        KernelChanged().notify_all();
    }
    return thread;
}

bool ResumeThread(cThread* thread) {
    if (!thread) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    thread->mResumed = true;
    KernelChanged().notify_all();
    return true;
}

cThread* OpenCurrentThread() {
    cThread* thread = new cThread;
    thread->mId = CurrentTid();
    thread->mIdKnown = true;
    thread->mResumed = true;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, thread->mId);
    if (errno == 0 && nice > 0) thread->mPriority = nice >= 10 ? THREAD_PRIORITY_LOW : THREAD_PRIORITY_BELOW_NORMAL;
    return thread;
}

cWaitable* ThreadWaitable(cThread* thread) { return thread; }

void CloseThread(cThread* thread) {
    if (thread) thread->Release();
}

bool GetThreadExitCode(cThread* thread, uint32_t* exitCode) {
    if (!thread) return false;
    std::lock_guard<std::mutex> lock(KernelLock());
    if (!thread->mSignalled) return false;
    if (exitCode) *exitCode = thread->mExitCode;
    return true;
}

uint32_t GetCurrentThreadId() { return CurrentTid(); }

uint32_t GetThreadId(cThread* thread) { return thread ? thread->mId : 0; }

void SetThreadName(cThread* thread, const char* name) {
    if (!thread || !name) return;
    char shortName[16];
    std::snprintf(shortName, sizeof(shortName), "%s", name);
    std::string path = "/proc/self/task/" + std::to_string(thread->mId) + "/comm";
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(shortName, file);
        std::fclose(file);
    }
}

bool SetThreadPriority(cThread* thread, int32_t priority) {
    if (!thread) return false;
    thread->mPriority = priority;
    // Raising a priority needs rights an ordinary user lacks; the game's platform grants it, so the
    // request is recorded and applied only as far as it can be.
    setpriority(PRIO_PROCESS, thread->mId, NiceForPriority(priority));
    return true;
}

int32_t GetThreadPriority(cThread* thread) { return thread ? thread->mPriority : THREAD_PRIORITY_NORMAL; }

bool SetThreadAffinityMask(cThread* thread, uint64_t mask) {
    if (!thread || mask == 0) return false;
    const std::vector<int> processors = AllowedProcessors();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int bit = 0; bit < 64; ++bit)
        if (mask & (uint64_t{1} << bit)) CPU_SET(processors[bit % processors.size()], &set);
    sched_setaffinity(static_cast<pid_t>(thread->mId), sizeof(set), &set);
    return true;
}

bool GetProcessAffinityMask(uint64_t* processMask, uint64_t* systemMask) {
    const size_t count = AllowedProcessors().size();
    const uint64_t mask = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    if (processMask) *processMask = mask;
    if (systemMask) *systemMask = mask;
    return true;
}

int32_t GetCurrentProcessorNumber() { return sched_getcpu(); }

bool GetThreadTimes(cThread* thread, uint64_t* kernelTime, uint64_t* userTime) {
    if (!thread) return false;
    std::string path = "/proc/self/task/" + std::to_string(thread->mId) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char buffer[1024];
    size_t length = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    buffer[length] = '\0';
    // The command name may hold spaces and parentheses: fields resume after the last ')'.
    const char* fields = std::strrchr(buffer, ')');
    if (!fields) return false;
    unsigned long long user = 0, system = 0;
    // After ')': state(3) ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime(14) stime(15)
    if (std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return false;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const uint64_t unitsPerTick = ticksPerSecond > 0 ? 10000000ull / static_cast<uint64_t>(ticksPerSecond) : 100000;
    if (kernelTime) *kernelTime = system * unitsPerTick;
    if (userTime) *userTime = user * unitsPerTick;
    return true;
}

int32_t GetProcessorCount() { return static_cast<int32_t>(AllowedProcessors().size()); }

bool SetPriorityClass(ePriorityClass priorityClass) {
    // Recorded only: a process class would change every thread's nice value, irreversibly for an
    // ordinary user, and the game only asks for it to be set, never relies on its effect.
    gPriorityClass.store(static_cast<int32_t>(priorityClass));
    return true;
}

ePriorityClass GetPriorityClass() { return static_cast<ePriorityClass>(gPriorityClass.load()); }

// ---- Clocks ----

int64_t ReadPerformanceCounter() {
    if (tCounterSource source = gCounterSource.load()) return source();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * PERFORMANCE_FREQUENCY + now.tv_nsec / 100;
}

int64_t GetPerformanceFrequency() { return PERFORMANCE_FREQUENCY; }

void SetPerformanceCounterSource(tCounterSource source) { gCounterSource.store(source); }

void SleepUntilPerformanceCounter(int64_t counter) {
    if (gCounterSource.load() != nullptr || counter <= 0) return;
    // The counter is the monotonic clock in 100-ns ticks, so the deadline is an absolute time on it: a
    // wake-up late by a signal or a busy scheduler does not add to the next sleep.
    const struct timespec deadline = {static_cast<time_t>(counter / PERFORMANCE_FREQUENCY),
                                      static_cast<long>(counter % PERFORMANCE_FREQUENCY) * 100L};
    // The kernel may let a timer run up to its thread's slack (50 us by default) late to batch wake-ups;
    // a thread that sleeps to deadlines asks for a microsecond, once.
    static thread_local bool fineSlack = false;
    if (!fineSlack) {
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        fineSlack = true;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

int64_t GetCalendarSeconds() { return static_cast<int64_t>(::time(nullptr)); }

// ---- Interlocked operations ----

int32_t InterlockedIncrement(volatile int32_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }

int32_t InterlockedDecrement(volatile int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

int32_t InterlockedExchange(volatile int32_t* value, int32_t newValue) {
    return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

int32_t InterlockedCompareExchange(volatile int32_t* value, int32_t newValue, int32_t comparand) {
    __atomic_compare_exchange_n(value, &comparand, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the value found, whether or not it was replaced
}

// ---- Single-instance lock ----

namespace {
int gInstanceLockFile = -1;
}

eInstanceLock AcquireInstanceLock(const char* name, char* reason, size_t reasonSize) {
    auto unavailable = [&](const std::string& path, const char* what) {
        if (reason && reasonSize > 0) std::snprintf(reason, reasonSize, "%s: %s", path.c_str(), what);
        return eInstanceLock::Unavailable;
    };
    if (!name || !*name || std::strchr(name, '/') || std::strstr(name, ".."))
        return unavailable(name ? name : "", "not a plain lock name");
    if (gInstanceLockFile >= 0) return eInstanceLock::Acquired;
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + name + ".lock";
    int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) return unavailable(path, std::strerror(errno));
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(file);
        if (error == EWOULDBLOCK) return eInstanceLock::HeldElsewhere;
        return unavailable(path, std::strerror(error));
    }
    gInstanceLockFile = file;
    return eInstanceLock::Acquired;
}

void ReleaseInstanceLock() {
    if (gInstanceLockFile < 0) return;
    flock(gInstanceLockFile, LOCK_UN);
    close(gInstanceLockFile);
    gInstanceLockFile = -1;
}

// ---- Debugger ----

bool GetModuleFileName(char* path, size_t size) {
    if (!path || size == 0) return false;
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0 || static_cast<size_t>(length) >= size) {
        path[0] = '\0';
        return false;
    }
    for (ssize_t index = 0; index < length; ++index) path[index] = buffer[index] == '/' ? '\\' : buffer[index];
    path[length] = '\0';
    return true;
}

bool SetCurrentDirectory(const char* path) {
    if (!path || !*path) return false;
    std::string native(path);
    for (char& character : native) {
        if (character == '\\') character = '/';
    }
    return chdir(native.c_str()) == 0;
}

bool IsDebuggerPresent() {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), file)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(file);
    return traced;
}

void DebugBreak() { raise(SIGTRAP); }

void OutputDebugText(const char* text) {
    if (!text) return;
    // The game prints every debug line to standard output as well; when both streams reach the same
    // file (a terminal, one log), the second copy would only repeat it.
    struct stat errorFile, outputFile;
    if (fstat(STDERR_FILENO, &errorFile) == 0 && fstat(STDOUT_FILENO, &outputFile) == 0 &&
        errorFile.st_dev == outputFile.st_dev && errorFile.st_ino == outputFile.st_ino)
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace kernel

namespace kernel {
uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(getpid()); }
}  // namespace kernel
