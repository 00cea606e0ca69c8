// The job system: the job manager with the game's two job threads and four queues, which gameplay and
// the renderer submit their data-parallel work to.
#pragma once

#include <cstdint>

class cJobManager;

class cJobSystem {
public:
    static constexpr int32_t NUM_JOB_THREADS = 2;
    static constexpr int32_t NUM_JOB_QUEUES = 4;
    static constexpr int32_t QUEUE_SUBMISSIONS = 16;
    static constexpr int32_t JOB_CAPACITY = 2;
    static constexpr int32_t TASK_COUNT = 20;
    static constexpr int32_t QUEUE_CAPACITY = 5;

    explicit cJobSystem(cJobManager* jobManager);

    // Registers the threads and queues with the job manager, then starts the threads.
    void ConfigureJobThreads();

    cJobManager* GetJobManager() const { return mJobManager; }
    int32_t GetJobThread(int32_t thread) const;  // -1 out of range
    int32_t GetJobQueue(int32_t queue) const;    // -1 out of range or when the queue could not be made

private:
    cJobManager* mJobManager;
    int32_t mJobThreads[NUM_JOB_THREADS] = {-1, -1};
    int32_t mJobQueues[NUM_JOB_QUEUES] = {-1, -1, -1, -1};
};

// Made on first use, with the job manager when none exists yet; null when it could not be allocated.
cJobSystem* GetJobSystem();
// Stops the job manager's threads and destroys the job system object and the job manager.
void ShutdownJobSystem();
