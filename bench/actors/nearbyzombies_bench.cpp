// The per-frame zombie scans of 10 NPCs over 1,000 zombies (four zombie lists of 250, the most one
// list updates): the nearby-zombie count and the chasing-zone ranking each NPC's status runs, side by
// side in the same run with a plain loop of the same distances over the same zombies. Both report ms
// per frame, and "ratio" is the scans' time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

constexpr int32_t NUM_NPCS = 10;
constexpr int32_t NUM_LISTS = 4;
constexpr int32_t ZOMBIES_PER_LIST = 250;
constexpr int32_t NUM_ZOMBIES = NUM_LISTS * ZOMBIES_PER_LIST;
constexpr int32_t FRAMES = 100;

void BM_NearbyZombieScansAgainstAPlainDistanceLoop(benchmark::State& state) {
    std::mt19937 random(119);
    std::uniform_real_distribution<float> spread(-40.0f, 40.0f);
    cZombieRecordArray zombies(NUM_ZOMBIES);
    std::vector<tZombieUpdateInfo> infos(NUM_ZOMBIES);
    std::vector<std::unique_ptr<cZombieManager>> lists;
    for (int32_t l = 0; l < NUM_LISTS; ++l) lists.push_back(std::make_unique<cZombieManager>(nullptr));
    std::vector<std::unique_ptr<cNPCActor>> npcs;
    for (int32_t n = 0; n < NUM_NPCS; ++n) {
        npcs.push_back(std::make_unique<cNPCActor>(nullptr, 112, 48, 2, 32, 28));
        npcs.back()->SetPosition(COORD3(spread(random), 0.0f, spread(random)));
    }
    for (int32_t i = 0; i < NUM_ZOMBIES; ++i) {
        cZombieInfo* zombie = zombies.TakeInUse(i);
        zombie->StorePosition(COORD3(spread(random), 0.0f, spread(random)));
        zombie->mUpdateInfo = &infos[i];
        zombie->MarkUpdating(true);
        // A third chase one of the NPCs.
        if (i % 3 == 0) {
            infos[i].mTargets[0] = {tZombieTarget::KIND_ACTOR, npcs[i % NUM_NPCS].get(), 0.0f};
            infos[i].mNumTargets = 1;
            infos[i].mCurrentTarget = 0;
        }
        lists[i / ZOMBIES_PER_LIST]->AddUpdatingZombie(zombie);
    }
    double scanSeconds = 0.0, plainSeconds = 0.0;
    int64_t touches = 0;
    double sum = 0.0;
    float now = 0.0f;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            now += 1.0f / 30.0f;
            for (auto& npc : npcs) {
                cHumanStatusInfo& status = npc->GetStatusInfo();
                for (auto& list : lists) {
                    status.UpdateNearbyZombies(list.get(), 1.0f / 30.0f);
                    touches += status.mNearby.mTouchCount;
                    // Ranked again every frame, as a list gone stale asks.
                    status.mChasers.mAssigned = 0;
                    status.UpdateChasingZombies(list.get(), now);
                }
            }
        }
        benchmark::DoNotOptimize(touches);
        scanSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (auto& npc : npcs) {
                const COORD3 at = npc->GetPosition();
                for (auto& list : lists)
                    for (int32_t i = 0; i < list->GetUpdatingCount(); ++i)
                        sum += (list->GetUpdatingZombie(i)->GetPosition() - at).LengthSquared();
            }
        }
        benchmark::DoNotOptimize(sum);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["scans_ms_per_frame"] = scanSeconds * 1e3 / frames;
    state.counters["plain_ms_per_frame"] = plainSeconds * 1e3 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? scanSeconds / plainSeconds : 0.0;
}

BENCHMARK(BM_NearbyZombieScansAgainstAPlainDistanceLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
