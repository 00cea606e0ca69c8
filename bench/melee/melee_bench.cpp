// The radius attack's own cost: one attacker's radius attack over a full list of updating zombies (its
// capacity, 256) of a game scene for 100,000 frames, its rays clear (no physics world). The zombies
// stand in a ring beyond the attack's reach, so that every frame weighs each of them without a hit. Side by side in the same run, a plain
// loop does the same distance-and-angle test over the same zombies. Both report microseconds per frame,
// and "ratio" is the stage's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 100000;
constexpr int32_t ZOMBIES = cZombieManager::MAX_UPDATING_ZOMBIES;
constexpr float RADIUS = 2.5f;

void BM_RadiusAttackAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    player->SetHeading(0.0f);
    // The one attacker: the other slots hold no one.
    for (int32_t slot = 1; slot < 4; ++slot) world.Scene().GetPlayer(slot)->SetInactive(true);
    cCombatManager& combat = *world.Scene().GetAIManager()->GetCombatManager();
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> crowd;
    for (int32_t n = 0; n < ZOMBIES; ++n) {
        crowd.push_back(std::make_unique<testsupport::cLoneZombie>(&world.Scene(), n));
        const float angle = 0.37f * static_cast<float>(n);
        const float distance = 3.0f + 0.05f * static_cast<float>(n);
        crowd.back()->StorePosition(COORD3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance));
        if (!zombies.AddUpdatingZombie(crowd.back().get())) {
            state.SkipWithError("the zombies could not be listed");
            return;
        }
    }
    tAttackInfo attack;
    attack.mRadiusAttack = true;
    attack.mAttackRadius = RADIUS;
    attack.mMaxHeightDiff = 1.0f;
    attack.mIsArcAttack = true;
    attack.mAngleWindowSize = 90.0f;
    double stageSeconds = 0.0, plainSeconds = 0.0;
    int32_t inside = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) combat.ProcessRadiusAttack(player, attack);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            const COORD3 centre = cCombatManager::GetAttackCentre(player, attack);
            for (int32_t n = 0; n < zombies.GetUpdatingCount(); ++n) {
                const COORD3 at = zombies.GetUpdatingZombie(n)->GetPosition();
                const float dx = at.x - centre.x, dz = at.z - centre.z;
                if (dx * dx + dz * dz > RADIUS * RADIUS) continue;
                inside += cCombatManager::IsInAttackWindow(player, attack, centre, at) ? 1 : 0;
            }
            benchmark::DoNotOptimize(inside);
        }
        const auto end = std::chrono::steady_clock::now();
        stageSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["stage_us_per_frame"] = stageSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? stageSeconds / plainSeconds : 0.0;
    zombies.ClearUpdatingZombies();
}

}  // namespace

BENCHMARK(BM_RadiusAttackAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
