// The inventory manager's own cost: four full inventories (twelve items each, 44 of them stowed and
// kept with their owners, the combo marks of each record) through cInventoryManager::Update for
// 100,000 frames, the owners moving each frame. Side by side in the same run, a plain loop copies
// each owner's position to the same 44 props. Both report microseconds per frame, and "ratio" is the
// manager's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/threadsmain.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 100000;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;
constexpr int32_t PLAYERS = cInventoryManager::NUM_PLAYERS;
constexpr int32_t SLOTS = cInventoryManager::NUM_SLOTS;

void BM_InventoryUpdateAgainstAPlainLoop(benchmark::State& state) {
    // The bare scene has no sample data: its missing-file reports must not stop the run.
    gAssertNoBreak = 1;
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cInventoryManager& inventory = *scene.GetAIManager()->GetInventoryManager();
    cEnvironmentManager& environment = *scene.GetAIManager()->GetEnvironmentManager();
    inventory.Init();
    inventory.OnLevelRestart();
    // The slot logs print on every insert; the filling is not what is measured.
    std::vector<cDynamicProp*> stowed;
    for (int32_t player = 0; player < PLAYERS; ++player) {
        tInventoryInfo* record = inventory.GetRecord(player);
        for (int32_t slot = 0; slot < SLOTS; ++slot) {
            tDynamicPropParams params;
            params.mName = "BenchItem";
            params.mInstanceId = environment.AllocateLocalInstanceId();
            cDynamicProp* prop = environment.CreateDynamicProp(params);
            if (prop == nullptr || !record->InsertItemAtIndex(slot, prop)) {
                state.SkipWithError("the inventories could not be filled");
                return;
            }
            if (slot != record->mCurrent) stowed.push_back(prop);
        }
    }
    if (stowed.size() != 44) {
        state.SkipWithError("not 44 stowed props");
        return;
    }
    cGameActor* owners[PLAYERS];
    for (int32_t player = 0; player < PLAYERS; ++player) owners[player] = scene.GetPlayer(player);
    gFinal = 1;

    double managerSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (int32_t player = 0; player < PLAYERS; ++player)
                owners[player]->SetPosition(COORD3(static_cast<float>(frame % 100), 0.0f, static_cast<float>(player)));
            const auto start = std::chrono::steady_clock::now();
            inventory.Update(FRAME_SECONDS);
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();
            for (size_t i = 0; i < stowed.size(); ++i) stowed[i]->SetPosition(owners[i / (SLOTS - 1)]->GetPosition());
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();
            managerSeconds += std::chrono::duration<double>(middle - start).count();
            plainSeconds += std::chrono::duration<double>(end - middle).count();
        }
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["inventory_us_per_frame"] = managerSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? managerSeconds / plainSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_InventoryUpdateAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithThreads(argc, argv); }
