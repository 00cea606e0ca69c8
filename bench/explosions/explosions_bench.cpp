// One explosion's passes over the updating zombies (as many as the zombie manager lends update records
// to, up to its list's 256) and the four player slots of a game scene, its rays clear (no physics
// world) and its hits counted rather than processed, so that the zombies live on. Side by side in the
// same run, a plain loop takes the nearest segment point and its distance for the same victims. Both
// report microseconds per explosion, and "ratio" is the passes' time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Builds one scene with a spiral of zombies and a single explosive, then times two loops over it
// and turns the times into counters. Set-up comes first, in a fixed order: factory, world, zombie
// pools, zombies, explosive, combat manager. Each half repeats its work EXPLOSIONS times between
// shared clock readings, so both see the same victims and machine state. The subclassed combat
// manager takes the hits, which leaves the scene unchanged from one explosion to the next.
constexpr int32_t EXPLOSIONS = 2000;
constexpr int32_t ZOMBIES = cZombieManager::MAX_UPDATING_ZOMBIES;

class cCountingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    // Replaces the base handling of a blast hit, so no damage is applied here; the returned value
    // is the running total over all explosions, not a per-blast result.
    int32_t ProcessBlastHit(tHitInfo&) override { return ++mHits; }
    int32_t mHits = 0;
};

void BM_ExplosionPassesAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    // The factory is made here only when none exists, and the flag makes sure that only such a
    // factory is destroyed at the end.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        // The inner scope ends the world, and with it the prop, before the factory is destroyed
        // below.
        gametest::cGameWorld world;
        cZombieManager& zombies = *world.Scene().GetZombieManager();
        if (!testsupport::PrepareZombiePools(zombies)) {
            state.SkipWithError("the zombie pools could not be made");
            return;
        }
        // Starts the update list empty, so that its count covers just the zombies placed here.
        zombies.ClearUpdatingZombies();
        for (int32_t n = 0; n < ZOMBIES; ++n) {
            const float angle = 0.37f * static_cast<float>(n);
            // Distances run from 0.5 for n = 0 to 13.25 for n = 255, all inside the 20.0 explode
            // radius. Horizontally, n up to about 30 falls within the heavy radius of 2.0 and n up
            // to about 150 within the medium radius of 8.0, so every damage band has victims.
            const float distance = 0.5f + 0.05f * static_cast<float>(n);
            cZombieInfo* zombie = testsupport::MakePoolZombie(
                zombies, &world.Scene(), COORD3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance), 0, true);
            // Running out of pool zombies or update records ends the filling without an error; the
            // loops and the "zombies" counter use the count actually reached.
            if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) break;
        }
        auto item = testsupport::MakeItem<cExplosiveItem>("Firework");
        item->mExplodeRadius = 20.0f;
        item->mMediumDamageRadius = 8.0f;
        item->mHeavyDamageRadius = 2.0f;
        item->mMaxDamage = 1.0f;  // no zombie is killed by a blast
        cDynamicProp* prop = world.MakeProp("Firework", item.get());
        cExplosive* explosive =
            prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
        if (explosive == nullptr) {
            state.SkipWithError("the explosive could not be made");
            return;
        }
        // Must stay equal to the plain loop's centre below, or the two halves would measure
        // different distances.
        prop->SetPosition(COORD3(0.0f, 0.5f, 0.0f));
        cCountingCombat combat(&world.Scene());
        combat.Init();
        double passSeconds = 0.0, plainSeconds = 0.0;
        float sum = 0.0f;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (int32_t n = 0; n < EXPLOSIONS; ++n) combat.OnExplosion(nullptr, explosive);
            // One reading ends the first half and starts the second, so nothing between them goes
            // uncounted.
            const auto middle = std::chrono::steady_clock::now();
            const COORD3 centre(0.0f, 0.5f, 0.0f);
            for (int32_t n = 0; n < EXPLOSIONS; ++n) {
                for (int32_t z = 0; z < zombies.GetUpdatingCount(); ++z) {
                    const cZombieInfo* zombie = zombies.GetUpdatingZombie(z);
                    const COORD3 feet = zombie->GetPosition();
                    const COORD3 nearest =
                        cCombatManager::NearestSegmentPoint(feet, GetZombieHeadPosition(feet, zombie->mFlags), centre);
                    sum += (nearest - centre).Length();
                }
                // Players are measured to their position alone, without a feet-to-head segment,
                // and empty slots are skipped.
                for (int32_t slot = 0; slot < cCombatManager::PLAYER_SLOTS; ++slot) {
                    const cGameActor* player = world.Scene().GetPlayer(slot);
                    if (player != nullptr) sum += (player->GetPosition() - centre).Length();
                }
                // Makes the sum count as used, so the compiler cannot drop the plain loop.
                benchmark::DoNotOptimize(sum);
            }
            const auto end = std::chrono::steady_clock::now();
            passSeconds += std::chrono::duration<double>(middle - start).count();
            plainSeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double explosions = static_cast<double>(state.iterations()) * EXPLOSIONS;
        state.counters["zombies"] = zombies.GetUpdatingCount();
        // Seconds to microseconds, shared over all explosions: 0.01 s over 1 iteration of 2000
        // gives 5 us.
        state.counters["passes_us_per_explosion"] = passSeconds * 1e6 / explosions;
        state.counters["plain_us_per_explosion"] = plainSeconds * 1e6 / explosions;
        state.counters["ratio"] = plainSeconds > 0.0 ? passSeconds / plainSeconds : 0.0;
        zombies.ClearUpdatingZombies();
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace

// The single fixed iteration keeps the library from calling the function again to find a count,
// which would repeat the whole set-up; the averaging comes from the inner EXPLOSIONS loops.
BENCHMARK(BM_ExplosionPassesAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
