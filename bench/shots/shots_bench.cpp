// The shot layer's own cost: 10,000 shots of a punch-through-3 gun, each cast (CastShotRay) into a
// scripted world of 20 zombies, 5 actors and a wall, handed to a pooled bullet (its hits classified) and
// landed (its zombie hits collected and flushed). Side by side in the same run, the world's multi-hit
// query alone answers the same rays. Both report microseconds per shot, and "ratio" is the shot layer's
// time over the query's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// SHOTS is both the loop count of the two timed halves and the divisor of the per-shot figures, so
// one change here keeps them consistent.
constexpr int32_t SHOTS = 10000;
constexpr int32_t ZOMBIES = 20;
constexpr int32_t ACTORS = 5;

// The world is built once, outside the timed loop. Each iteration then runs all shots through the
// shot layer and after that all rays through the bare query, with three clock readings marking the
// borders. The results are the counters set at the end.
void BM_ShotLayerAgainstTheMultiHitQuery(benchmark::State& state) {
    gFinal = 1;
    // Remembers whether the factory was created here, so that the last line destroys it only in
    // that case and leaves an instance made elsewhere alone.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        // The locals of this inner block are gone before DestroyInstance runs, so the world and
        // its objects never outlive the factory.
        gametest::cGameWorld world;
        cScene& scene = world.Scene();
        cEnvironmentManager& environment = *scene.GetAIManager()->GetEnvironmentManager();
        cGameActor* shooter = world.ActivePlayer(0);
        cFirearmItem rifle;
        // The plain query further down asks for 3 hits as well; the two numbers have to change
        // together or the ratio compares different work.
        rifle.mZombiePunchThroughCount = 3;
        rifle.mBaseBulletDamage = 10.0f;
        cDynamicProp* prop = world.MakeProp("BenchRifle", &rifle);
        cGun gun(prop);
        cAnimationPoseBuffer pose;
        pose.AllocateMatrices(32);
        std::vector<std::unique_ptr<testsupport::cLoneZombie>> zombies;
        std::vector<std::unique_ptr<cZombieProxyObject>> zombieProxies;
        // Sized in full up front because the zombies keep the addresses of its elements; growing
        // it later would move them.
        std::vector<tZombieBodyPart> bodies(ZOMBIES);
        testsupport::cScriptedShotWorld shots;
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            zombies.push_back(std::make_unique<testsupport::cLoneZombie>(&scene, i));
            zombies.back()->mBodyPart = &bodies[i];
            zombies.back()->mPoseBuffer = &pose;
            zombieProxies.push_back(std::make_unique<cZombieProxyObject>());
            zombieProxies.back()->mProxyOwner = zombies.back().get();
            // The first argument runs from 0.02 for zombie 0 to 0.40 for zombie 19, below the
            // actors' 0.45 to 0.53 and the wall's 0.9, so the three groups do not mix.
            shots.Add(0.02f * static_cast<float>(i + 1), zombieProxies.back().get());
        }
        std::vector<std::unique_ptr<cActorProxyObject>> actorProxies;
        for (int32_t i = 0; i < ACTORS; ++i) {
            actorProxies.push_back(std::make_unique<cActorProxyObject>(PLAYER_PROXY_TYPE, PLAYER_PROXY_MASK, 0u));
            // The index runs 1, 2, 3, 1, 2: five proxies share three owners, and index 0, which
            // the shooter was fetched with, is left out.
            actorProxies.back()->mProxyOwner = scene.GetPlayer(1 + i % 3);
            shots.Add(0.45f + 0.02f * static_cast<float>(i), actorProxies.back().get());
        }
        cPhysicsObject wall;
        wall.mType = cWorldCollisionListener::TYPE_STATIC;
        shots.Add(0.9f, &wall);
        cZombieDamageCollector& collector = *environment.GetDamageCollector();
        tShotHit hits[MAX_BULLET_PUNCH_THROUGH];
        double layerSeconds = 0.0, querySeconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (int32_t shot = 0; shot < SHOTS; ++shot) {
                // Shot 0 points along +z and each shot turns 0.001 radians further, so 10,000
                // shots sweep 10 radians, a little over one and a half turns.
                const float angle = 0.001f * static_cast<float>(shot);
                tShotRay ray;
                ray.mEnd = COORD3(std::sin(angle) * 100.0f, 0.0f, std::cos(angle) * 100.0f);
                // The result replaces the 100-unit end point, so the bullet is started with the
                // ray as the cast left it.
                ray.mEnd = CastShotRay(&scene, ray, &gun);
                cBullet* bullet = environment.AllocateBullet();
                if (bullet == nullptr) continue;
                bullet->Start(&scene, prop, shooter, nullptr, ray, rifle.mBaseBulletDamage);
                // Emptied before the bullet moves, so the flush after it deals with this shot's
                // hits alone.
                collector.Clear();
                bullet->Update(1.0f);
                collector.Flush();
            }
            const auto middle = std::chrono::steady_clock::now();
            // Summing the results and handing the sum to DoNotOptimize keeps the compiler from
            // dropping the queries.
            int32_t total = 0;
            for (int32_t shot = 0; shot < SHOTS; ++shot) {
                // Must stay the same formula as in the first loop, so that both halves send the
                // same rays and both pay for the sine and cosine.
                const float angle = 0.001f * static_cast<float>(shot);
                total += shots.CastRayAllHits(COORD3(0.0f, 0.0f, 0.0f),
                                              COORD3(std::sin(angle) * 100.0f, 0.0f, std::cos(angle) * 100.0f), nullptr,
                                              hits, 3);
            }
            benchmark::DoNotOptimize(total);
            const auto end = std::chrono::steady_clock::now();
            layerSeconds += std::chrono::duration<double>(middle - start).count();
            querySeconds += std::chrono::duration<double>(end - middle).count();
            // Cleared after the last clock reading, so the clearing is charged to neither side.
            shots.mRays.clear();
        }
        // With one iteration this is 10,000, so 0.02 seconds in a half would be reported as 2
        // microseconds per shot.
        const double runs = static_cast<double>(state.iterations()) * SHOTS;
        state.counters["shot_us"] = layerSeconds * 1e6 / runs;
        state.counters["query_us"] = querySeconds * 1e6 / runs;
        state.counters["ratio"] = querySeconds > 0.0 ? layerSeconds / querySeconds : 0.0;
        // All the zombies borrow the one local pose buffer, so each drops its pointer before any
        // of them is destroyed.
        for (auto& zombie : zombies) zombie->mPoseBuffer = nullptr;
        // The bullets were started with the prop and the shooter, so they are reset before the
        // environment's objects are destroyed.
        environment.ResetBullets();
        environment.DestroyAllObjects();
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// One iteration is enough because it already holds 10,000 shots for each side.
BENCHMARK(BM_ShotLayerAgainstTheMultiHitQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
