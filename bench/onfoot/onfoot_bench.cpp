// The on-foot logic's zombie-near scan (radius, height band, in front, near and last-seen times) of 4
// players over an updating list of 150 zombies for 100,000 frames; side by side in the same run, a
// plain squared-distance loop over the same zombies. Both report microseconds a player and frame;
// "ratio" is the scan's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/threadsmain.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t PLAYERS = 4;
constexpr int32_t ZOMBIES = 150;
constexpr int32_t FRAMES = 100000;

class cBenchOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    cZombieManager mZombies;
    float mNow = 0.0f;

protected:
    float Now() const override { return mNow; }
    float FrameStep() const override { return 1.0f / 30.0f; }
    bool IsWeaponModeSet() const override { return false; }
    const cZombieManager* Zombies() const override { return &mZombies; }
};

struct tSetUp {
    gametest::cGameWorld mWorld;
    std::unique_ptr<cBenchOnFoot> mLogic;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    cPlayerActor* mPlayers[PLAYERS] = {};

    tSetUp() {
        mLogic = std::make_unique<cBenchOnFoot>(&mWorld.Scene(), 7);
        for (int32_t i = 0; i < PLAYERS; ++i) {
            mPlayers[i] = mWorld.Scene().GetActorManager()->GetPlayer(i);
            mPlayers[i]->ResetForPlayer(i);
            mPlayers[i]->SetInactive(false);
            mPlayers[i]->GetController().Warp(COORD3(2.0f * static_cast<float>(i), 0.0f, 0.0f), 0.0f);
        }
        // A ring of zombies around the players, a few of them close enough to count.
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            auto zombie = std::make_unique<testsupport::cLoneZombie>();
            const float x = static_cast<float>(i % 15) * 0.7f - 2.0f;
            const float z = static_cast<float>(i / 15) * 0.7f - 3.0f;
            zombie->StorePosition(COORD3(x, 0.0f, z));
            mLogic->mZombies.AddUpdatingZombie(zombie.get());
            mZombies.push_back(std::move(zombie));
        }
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ZombieNearScan(benchmark::State& state) {
    tSetUp setUp;
    cBenchOnFoot& logic = *setUp.mLogic;
    for (auto _ : state) {
        int64_t found = 0;
        const auto scanStart = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            logic.mNow = static_cast<float>(frame) / 30.0f;
            for (cPlayerActor* player : setUp.mPlayers) {
                logic.Memory(*player).mNearTime = 1.0f;  // past the wait, so every scan walks the list
                found += logic.ScanZombiesAhead(*player, false) ? 1 : 0;
            }
        }
        const auto scanEnd = std::chrono::steady_clock::now();
        int64_t near = 0;
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (cPlayerActor* player : setUp.mPlayers) {
                const COORD3& at = player->GetPosition();
                for (int32_t i = 0; i < logic.mZombies.GetUpdatingCount(); ++i) {
                    const COORD3& z = logic.mZombies.GetUpdatingZombie(i)->GetPosition();
                    const float dx = z.x - at.x, dz = z.z - at.z;
                    near += dx * dx + dz * dz < 0.7225f ? 1 : 0;
                }
            }
        }
        const auto plainEnd = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(near);
        const double perScan = 1e6 / (static_cast<double>(FRAMES) * PLAYERS);
        const double scan = Seconds(scanEnd - scanStart) * perScan;
        const double plain = Seconds(plainEnd - scanEnd) * perScan;
        state.counters["scan_us"] = scan;
        state.counters["plain_us"] = plain;
        state.counters["ratio"] = plain > 0.0 ? scan / plain : 0.0;
    }
}
BENCHMARK(BM_ZombieNearScan)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The test world runs without the game's data folder: its missing-file reports are not faults here.
    gAssertNoBreak = 1;
    return RunBenchmarksWithThreads(argc, argv);
}
