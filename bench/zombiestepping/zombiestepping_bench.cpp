// The zombie stepping of 4 and of 150 updating zombies over the sample zombie bank, on the sample
// character's three bones (rig 0) and on the zombie rig's thirty (rig 1, the skeleton the running
// game's zombies stand on), each changing between the idle, the wander and the chase so that two
// slots blend part of the time, for 600 frames with the passes shared with the game's job thread
// where the manager finds it pays; side by side in the same run, the same frames with every pass on
// the main thread, and with every pass shared whatever it gains ("forced"). Between frames the main
// thread pauses half a millisecond, as the rest of a game frame would, so the job threads are asleep
// when a frame begins (GM_BENCH_BACK_TO_BACK=1 leaves the pause out). Each reports the median frame in ms (a frame of a few microseconds is easily
// stretched by the machine's other work, which the median leaves out); "ratio" is the chosen median
// over the main thread's (below 1 means the threads pay), "forced_ratio" the forced one's, beside the
// passes shared and the items the job threads ran a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t MOST_ZOMBIES = 150;
constexpr int32_t FRAMES = 600;
constexpr float FRAME = 1.0f / 30.0f;
constexpr uint32_t KEYS[] = {ZOMBIE_KEY_IDLE, ZOMBIE_KEY_WANDER, ZOMBIE_KEY_CHASE};

// What the job-thread run measured of its passes: the passes handed off a frame and each pass's
// microseconds an item.
struct tPassFigures {
    double mThreadedPerFrame = 0.0;
    double mJobThreadItemsPerFrame = 0.0;
    double mMicrosecondsPerItem[cZombieManager::NUM_JOB_PASSES] = {};
};

enum class eSide { MainThread, Chosen, Forced };

// Cleared by GM_BENCH_BACK_TO_BACK=1: frames follow each other at once, the job thread still polling.
bool gPauseBetweenFrames = true;

// Appends the seconds each frame took; false when the world could not be made.
bool StepFrames(eSide side, int32_t zombieCount, bool onZombieRig, std::vector<double>& frameSeconds,
                tPassFigures* figures = nullptr) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
    renderdata::tBytes bank, image;
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    if (!renderdata::MakeAnimBankImage(renderdata::SampleZombieBank(), &bank) ||
        !banks.Load("zombies.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr) ||
        !renderdata::MakeModelImage(onZombieRig ? renderdata::SampleZombieRig() : renderdata::SampleCharacter(), &image))
        return false;
    zombies.SetAnimBanks(&banks);
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(handle);
    if (skeleton == nullptr) return false;
    zombies.GetAnimManager()->SetSkeleton(skeleton);
    testsupport::tQuietZombieStates states;
    bool stepped = false;
    if (testsupport::PrepareZombiePools(zombies, 5 * MOST_ZOMBIES + 50)) {
        states.Install(zombies);
        zombies.SetJobPassesOnMainThread(side == eSide::MainThread);
        zombies.SetJobPassesAlwaysHandedOff(side == eSide::Forced);
        SeedRand(0, 1234u);
        const std::vector<cZombieInfo*> made =
            testsupport::MakeAnimatedWanderers(zombies, &world.Scene(), zombieCount, ZOMBIE_ANIM_NODE, KEYS, 3, true);
        if (made.size() == static_cast<size_t>(zombieCount)) {
            for (int32_t frame = 0; frame < FRAMES; ++frame) {
                zombies.SetPickFrame(frame);
                for (int32_t n = 0; n < zombieCount; ++n)
                    if ((frame + n) % 40 == 0)
                        made[n]->PlayAnimation(ZOMBIE_ANIM_NODE, KEYS[(frame / 40 + n) % 3], 0.0f, true);
                world.Scene().SetElapsedSeconds(world.Scene().GetElapsedSeconds() + FRAME);
                if (gPauseBetweenFrames) std::this_thread::sleep_for(std::chrono::microseconds(500));
                const auto begin = std::chrono::steady_clock::now();
                zombies.UpdateZombies(FRAME);
                frameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
                if (figures != nullptr) {
                    figures->mThreadedPerFrame += zombies.GetLastThreadedPasses() / double(FRAMES);
                    figures->mJobThreadItemsPerFrame += zombies.GetLastJobThreadItems() / double(FRAMES);
                }
            }
            stepped = true;
            for (int32_t kind = 0; figures != nullptr && kind < cZombieManager::NUM_JOB_PASSES; ++kind)
                figures->mMicrosecondsPerItem[kind] = zombies.GetPassSecondsPerItem(kind) * 1e6;
        }
        for (cZombieInfo* zombie : made) zombie->SetUpdating(false, &world.Scene());
        for (cZombieInfo* zombie : made) zombie->SetRendered(false);
        zombies.ClearUpdatingZombies();
        zombies.SetStateHandlers(nullptr);
    }
    zombies.GetAnimManager()->SetSkeleton(nullptr);
    zombies.SetAnimBanks(nullptr);
    delete skeleton;
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    return stepped;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_ZombieSteppingJobThreadsAgainstMainThread(benchmark::State& state) {
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
    std::vector<double> chosen, forced, alone;
    tPassFigures figures;
    int32_t turn = 0;
    for (auto _ : state) {
        figures = tPassFigures();
        // Each goes first in turn, so none gains from what another left warm.
        const int32_t count = static_cast<int32_t>(state.range(0));
        const bool rig = state.range(1) != 0;
        bool stepped = true;
        for (int32_t n = 0; n < 3 && stepped; ++n) {
            switch ((turn + n) % 3) {
                case 0: stepped = StepFrames(eSide::Chosen, count, rig, chosen, &figures); break;
                case 1: stepped = StepFrames(eSide::MainThread, count, rig, alone); break;
                default: stepped = StepFrames(eSide::Forced, count, rig, forced); break;
            }
        }
        ++turn;
        if (!stepped) {
            state.SkipWithError("the sample bank, skeleton or zombies could not be made");
            break;
        }
    }
    const double a = Median(chosen), b = Median(alone), c = Median(forced);
    state.counters["job_threads_ms_per_frame"] = a * 1000.0;
    state.counters["main_thread_ms_per_frame"] = b * 1000.0;
    state.counters["forced_ms_per_frame"] = c * 1000.0;
    state.counters["ratio"] = b > 0.0 ? a / b : 0.0;
    state.counters["forced_ratio"] = b > 0.0 ? c / b : 0.0;
    state.counters["threaded_passes_per_frame"] = figures.mThreadedPerFrame;
    state.counters["job_thread_items_per_frame"] = figures.mJobThreadItemsPerFrame;
    for (int32_t kind = 0; kind < cZombieManager::NUM_JOB_PASSES; ++kind)
        state.counters["pass" + std::to_string(kind + 1) + "_us_per_item"] = figures.mMicrosecondsPerItem[kind];
    gFinal = savedFinal;
}

BENCHMARK(BM_ZombieSteppingJobThreadsAgainstMainThread)
    ->ArgNames({"zombies", "rig"})
    ->Args({4, 0})
    ->Args({MOST_ZOMBIES, 0})
    ->Args({4, 1})
    ->Args({MOST_ZOMBIES, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
    if (const char* backToBack = std::getenv("GM_BENCH_BACK_TO_BACK")) gPauseBetweenFrames = std::strcmp(backToBack, "1") != 0;
    InitThreads();
    if (cJobSystem* system = GetJobSystem()) system->ConfigureJobThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownJobSystem();
    ShutdownThreads();
    return 0;
}
