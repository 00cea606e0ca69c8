// What the job system buys: 1,000,000 small work items split over the two job threads and waited for,
// beside the same work on the calling thread in the same run. "speedup" is calling-thread time over
// job-thread time (above 1 means the job threads pay). The argument picks the item: 0 a few arithmetic
// operations (bound by memory traffic), 1 a few trigonometric calls (bound by the processor).
// BM_HandOff: what one tiny task costs to hand to the job threads and wait for, with none and with eight
// other threads idle in waits of their own, as the game's streaming, audio and loader threads are;
// "idle_cost" is the second over the first (1 means idle threads cost the hand-off nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr int32_t ITEMS = 1000000;

struct tWork {
    std::vector<float> mInput;
    std::vector<float> mOutput;
};

tWork* gWork = nullptr;
int32_t gJobs[2] = {-1, -1};

// One small item on its own element.
void RunLightItems(const tJobTaskData* data) {
    tWork& work = *reinterpret_cast<tWork*>(data->mUserValue);
    for (int32_t i = data->mFirstItem, end = data->mFirstItem + data->mItemCount; i < end; ++i) {
        float x = work.mInput[i];
        work.mOutput[i] = std::sqrt(x) * 0.5f + x * x * 0.25f - std::fabs(x - 3.0f);
    }
}

void RunHeavierItems(const tJobTaskData* data) {
    tWork& work = *reinterpret_cast<tWork*>(data->mUserValue);
    for (int32_t i = data->mFirstItem, end = data->mFirstItem + data->mItemCount; i < end; ++i) {
        float x = work.mInput[i];
        work.mOutput[i] = std::sin(x) * std::cos(x * 0.5f) + std::sqrt(x);
    }
}

const tJobFunction gItemFunctions[2] = {RunLightItems, RunHeavierItems};

void RunOnCallingThread(int kind) {
    tJobTaskData all;
    all.mItemCount = ITEMS;
    all.mUserValue = reinterpret_cast<uintptr_t>(gWork);
    gItemFunctions[kind](&all);
}

void RunOnJobThreads(int kind) {
    cJobManager* manager = GetJobManager();
    int32_t handle = manager->Submit(gJobs[kind], ITEMS, reinterpret_cast<uintptr_t>(gWork));
    manager->Wait(handle);
    manager->Release(handle);
}

void BM_CallingThread(benchmark::State& state) {
    for (auto _ : state) {
        RunOnCallingThread(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(gWork->mOutput.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_CallingThread)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_JobThreads(benchmark::State& state) {
    for (auto _ : state) {
        RunOnJobThreads(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(gWork->mOutput.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_JobThreads)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Both forms in every iteration, so the ratio is taken under the same conditions.
void BM_SpeedUp(benchmark::State& state) {
    using tClock = std::chrono::steady_clock;
    const int kind = static_cast<int>(state.range(0));
    double calling = 0.0, jobs = 0.0;
    for (auto _ : state) {
        auto t0 = tClock::now();
        RunOnCallingThread(kind);
        benchmark::ClobberMemory();
        auto t1 = tClock::now();
        RunOnJobThreads(kind);
        benchmark::ClobberMemory();
        auto t2 = tClock::now();
        calling += std::chrono::duration<double>(t1 - t0).count();
        jobs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["speedup"] = jobs > 0.0 ? calling / jobs : 0.0;
}
BENCHMARK(BM_SpeedUp)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Threads blocked each on an event of its own until released.
class cIdleThreads {
public:
    explicit cIdleThreads(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            kernel::cWaitable* event = kernel::CreateEvent(true, false);
            mEvents.push_back(event);
            mThreads.emplace_back([event] { kernel::WaitForOne(event, kernel::WAIT_INFINITE, false); });
        }
    }
    ~cIdleThreads() {
        for (kernel::cWaitable* event : mEvents) kernel::SetEvent(event);
        for (std::thread& thread : mThreads) thread.join();
        for (kernel::cWaitable* event : mEvents) kernel::CloseHandle(event);
    }

private:
    std::vector<kernel::cWaitable*> mEvents;
    std::vector<std::thread> mThreads;
};

double HandOffSeconds(int32_t rounds) {
    using tClock = std::chrono::steady_clock;
    cJobManager* manager = GetJobManager();
    const auto start = tClock::now();
    for (int32_t i = 0; i < rounds; ++i) {
        const int32_t handle = manager->Submit(gJobs[0], 1, reinterpret_cast<uintptr_t>(gWork));
        manager->Wait(handle);
        manager->Release(handle);
    }
    return std::chrono::duration<double>(tClock::now() - start).count() / rounds;
}

// Both sides in every iteration, so the ratio is taken under the same conditions.
void BM_HandOff(benchmark::State& state) {
    constexpr int32_t ROUNDS = 200;
    double alone = 0.0, besideIdle = 0.0;
    for (auto _ : state) {
        alone += HandOffSeconds(ROUNDS);
        cIdleThreads idle(8);
        besideIdle += HandOffSeconds(ROUNDS);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["us_alone"] = alone / iterations * 1e6;
    state.counters["us_beside_8_idle"] = besideIdle / iterations * 1e6;
    state.counters["idle_cost"] = alone > 0.0 ? besideIdle / alone : 0.0;
}
BENCHMARK(BM_HandOff)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InitThreads();
    CreateJobManager(2, 20, 5);
    cHWJobManager* manager = static_cast<cHWJobManager*>(GetJobManager());
    const int32_t threads[2] = {manager->AddThread(0, "JobThread0"), manager->AddThread(1, "JobThread1")};
    const int32_t bothThreads = manager->AddQueue(2, threads, 16);
    manager->StartThreads();

    tWork work;
    work.mInput.resize(ITEMS);
    work.mOutput.resize(ITEMS);
    for (int32_t i = 0; i < ITEMS; ++i) work.mInput[i] = static_cast<float>(i % 1000) * 0.01f;
    gWork = &work;
    for (int kind = 0; kind < 2; ++kind) {
        gJobs[kind] = manager->AllocateJob();
        manager->GetJob(gJobs[kind])
            ->Init(kind == 0 ? "light items" : "heavier items", 0, gItemFunctions[kind], bothThreads);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (int32_t job : gJobs) manager->FreeJob(job);
    DestroyJobManager();
    ShutdownThreads();
    return 0;
}
