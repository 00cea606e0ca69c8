// What the job system buys: 1,000,000 small work items split over the two job threads and waited for,
// beside the same work on the calling thread in the same run. "speedup" is calling-thread time over
// job-thread time (above 1 means the job threads pay). The argument picks the item: 0 a few arithmetic
// operations (bound by memory traffic), 1 a few trigonometric calls (bound by the processor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/thread.h"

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
