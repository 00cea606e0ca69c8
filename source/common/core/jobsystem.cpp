// The job threads and queues the game runs its parallel work on.
#include "source/common/core/jobsystem.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// A single lazily made object maps the game's own thread and queue numbers to the ids the job
// manager hands out. GetJobSystem only builds it; until ConfigureJobThreads has run, both getters
// answer -1. After ShutdownJobSystem the next GetJobSystem makes a new, unconfigured one.
cJobSystem* gJobSystem = nullptr;

// Queue 0 is served by both threads; queues 1 and 2 by thread 0; queue 3, the renderer's, by thread 1.
struct tQueueThreads {
    int32_t mCount;
    // Indices into mJobThreads, not manager ids; only the first mCount are read, and -1 fills the
    // rest.
    int32_t mThreads[cJobSystem::NUM_JOB_THREADS];
};
constexpr tQueueThreads QUEUE_THREADS[cJobSystem::NUM_JOB_QUEUES] = {
    {2, {0, 1}}, {1, {0, -1}}, {1, {0, -1}}, {1, {1, -1}}};

}  // namespace

cJobSystem::cJobSystem(cJobManager* jobManager) : mJobManager(jobManager) {}

void cJobSystem::ConfigureJobThreads() {
    dbAssert(mJobManager);
    if (!mJobManager) return;
    for (int32_t thread = 0; thread < NUM_JOB_THREADS; ++thread) {
        char name[MAX_THREAD_NAME_LENGTH];
        SafeStrCopy(name, "JobThreadx", sizeof(name));
        // Index 9 is the 'x', giving JobThread0 and JobThread1; one digit suffices for at most ten
        // threads.
        name[9] = static_cast<char>('0' + thread);
        mJobThreads[thread] = mJobManager->AddThread(thread, name);
    }
    for (int32_t queue = 0; queue < NUM_JOB_QUEUES; ++queue) {
        const tQueueThreads& serving = QUEUE_THREADS[queue];
        int32_t threads[NUM_JOB_THREADS];
        // Needs the ids stored by the loop above: queue 3 lists index 1, so it gets
        // mJobThreads[1].
        for (int32_t n = 0; n < serving.mCount; ++n) threads[n] = mJobThreads[serving.mThreads[n]];
        mJobQueues[queue] = serving.mCount > 0 ? mJobManager->AddQueue(serving.mCount, threads, QUEUE_SUBMISSIONS) : -1;
    }
    mJobManager->StartThreads();
}

int32_t cJobSystem::GetJobThread(int32_t thread) const {
    if (thread < 0 || thread >= NUM_JOB_THREADS) return -1;
    return mJobThreads[thread];
}

int32_t cJobSystem::GetJobQueue(int32_t queue) const {
    if (queue < 0 || queue >= NUM_JOB_QUEUES) return -1;
    return mJobQueues[queue];
}

cJobSystem* GetJobSystem() {
    if (gJobSystem) return gJobSystem;
    if (!GetJobManager()) {
        CreateJobManager(cJobSystem::JOB_CAPACITY, cJobSystem::TASK_COUNT, cJobSystem::QUEUE_CAPACITY);
    }
    gJobSystem = new (MAP_MISC, 0, MEM_PERM) cJobSystem(GetJobManager());
    return gJobSystem;
}

void ShutdownJobSystem() {
    // Threads stop before the object goes, and the manager is destroyed last because mJobManager
    // points to it.
    if (cJobManager* jobManager = GetJobManager()) jobManager->Shutdown();
    delete gJobSystem;
    gJobSystem = nullptr;
    DestroyJobManager();
}
