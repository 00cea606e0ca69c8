// Eight-pellet shots of a player's gun through the gun layer: each shot is stored as every machine
// stores a received one (`ProcessShotEvent`) and fired by the gun's next update (aim, the pellets' shot
// rays, bullets started; "gun_rays_per_shot" counts the rays the update cast: seven, as the aimed bullet
// flies along the record the event brought),
// over a scripted world that lays three hits along every ray. Side by side in the same run, the eight
// `CastShotRay` calls of a shot alone. Both report microseconds per shot, and "ratio" is the gun
// layer's time over the rays' alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t SHOTS = 10000;
constexpr int32_t PELLETS = 8;

void BM_EightPelletShotsAgainstTheirRaysAlone(benchmark::State& state) {
    gFinal = 1;
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        gametest::cGameWorld world;
        auto item = testsupport::MakeItem<cFirearmItem>("BenchShotgun");
        item->mNumPelletsPerShot = PELLETS;
        item->mMaxBulletsPerClip = 1000;
        item->mBaseBulletDamage = 10.0f;
        cDynamicProp* prop = world.MakeProp("BenchShotgun", item.get());
        cGun* gun = prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsGun() : nullptr;
        if (gun == nullptr) {
            state.SkipWithError("the gun could not be made");
            return;
        }
        cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
        testsupport::cScriptedShotWorld shots;
        for (float fraction : {0.2f, 0.5f, 0.8f}) shots.Add(fraction, nullptr);
        cGameActor* shooter = world.ActivePlayer(0);
        // Held by the player, whose pellets are aimed and cast by the gun's update.
        gun->mParentLink.mParent.SetActor(shooter);
        const COORD3 start(0.0f, 1.0f, 0.0f), end(0.0f, 1.0f, 50.0f), direction(0.0f, 0.0f, 1.0f);
        double gunSeconds = 0.0, raySeconds = 0.0;
        size_t gunRays = 0;
        float sum = 0.0f;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            for (int32_t n = 0; n < SHOTS; ++n) {
                gun->ProcessShotEvent(shooter, nullptr, start, end, direction, 0.0f);
                gun->Update(1.0f / 30.0f);
                environment.ResetBullets();
                gunRays += shots.mRays.size();
                shots.mRays.clear();
            }
            const auto middle = std::chrono::steady_clock::now();
            for (int32_t n = 0; n < SHOTS; ++n) {
                for (int32_t pellet = 0; pellet < PELLETS; ++pellet) {
                    tShotRay ray;
                    ray.mStart = start;
                    ray.mEnd = ray.mAimEnd = end;
                    ray.mDirection = direction;
                    sum += CastShotRay(&world.Scene(), ray, gun).z;
                }
                shots.mRays.clear();
                benchmark::DoNotOptimize(sum);
            }
            const auto finish = std::chrono::steady_clock::now();
            gunSeconds += std::chrono::duration<double>(middle - begin).count();
            raySeconds += std::chrono::duration<double>(finish - middle).count();
        }
        const double count = static_cast<double>(state.iterations()) * SHOTS;
        state.counters["gun_us_per_shot"] = gunSeconds * 1e6 / count;
        state.counters["rays_us_per_shot"] = raySeconds * 1e6 / count;
        state.counters["gun_rays_per_shot"] = static_cast<double>(gunRays) / count;
        state.counters["ratio"] = raySeconds > 0.0 ? gunSeconds / raySeconds : 0.0;
        environment.ResetBullets();
        environment.DestroyAllObjects();
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace

BENCHMARK(BM_EightPelletShotsAgainstTheirRaysAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
