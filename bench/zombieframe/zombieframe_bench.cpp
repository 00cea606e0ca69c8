// The frame of 150 updating zombies with their physics bodies, walking a floor among crates (fixed
// ones and ones they push), over the sample zombie bank and skeleton as tools/renderdata writes them:
// each frame the zombies' update (behaviour, job passes, probes, driving the bodies and their support
// checks) and then the world's physics step, timed apart. Reports the median frame's zombie update in
// microseconds a zombie and ms, and beside it from the same frames the median physics step alone in ms
// (the median leaves out frames stretched by the machine's other work). The sample level's frame is the
// same at 0, 50 and 200 zombies on the full zombie rig with player 0 walking.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t ZOMBIES = 150;
constexpr int32_t FRAMES = 300;
constexpr float FRAME = 1.0f / 30.0f;
constexpr uint32_t KEYS[] = {ZOMBIE_KEY_IDLE, ZOMBIE_KEY_WANDER, ZOMBIE_KEY_CHASE};
constexpr uint32_t CRATE_TYPE = 2;
constexpr uint32_t SCENERY_MASK = 0x288DB3Eu;

struct tTimes {
    bool mStepped = false;
    std::vector<double> mZombieSeconds;
    std::vector<double> mPhysicsSeconds;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Fixed or pushable boxes of the world, kept with their shapes.
struct tScenery {
    std::vector<std::unique_ptr<cPhysicsObject>> mObjects;
    std::vector<physics::cShape*> mShapes;
    void Add(const COORD3& centre, const COORD3& half, uint32_t type, eMotionType motion, float mass) {
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        auto object = std::make_unique<cPhysicsObject>(type, SCENERY_MASK, 0u);
        gLibPhysics->CreateRigidBody(shape, centre, QUAT(), motion, mass, object.get(), true, false);
        mObjects.push_back(std::move(object));
        mShapes.push_back(shape);
    }
    ~tScenery() {
        for (auto& object : mObjects) gLibPhysics->ReleaseEntity(object.get(), true);
        mObjects.clear();
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
    }
};

// The frame of `count` zombies posed on the skeleton; with a player, player 0 walks across the floor
// at 1.4 m/s among them.
void StepFrames(tTimes& times, int32_t count, const renderdata::tModelFile& rig, bool player) {
    gametest::cGameWorld world;
    cPlayerActor* walker = player ? world.ActivePlayer(0) : nullptr;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cWorldPhysics* worldPhysics = world.Scene().GetWorldPhysics();
    if (worldPhysics == nullptr) return;
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
    renderdata::tBytes bank, image;
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    if (!renderdata::MakeAnimBankImage(renderdata::SampleZombieBank(), &bank) ||
        !banks.Load("zombies.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr) ||
        !renderdata::MakeModelImage(rig, &image))
        return;
    zombies.SetAnimBanks(&banks);
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(handle);
    if (skeleton == nullptr) return;
    zombies.GetAnimManager()->SetSkeleton(skeleton);
    {
        tScenery scenery;
        scenery.Add(COORD3(7.0f, -0.5f, 5.0f), COORD3(40.0f, 0.5f, 40.0f), cWorldPhysics::FLOOR_TYPE, MOTION_FIXED, 0.0f);
        // Between the zombies' rows: fixed crates, and light ones they push about.
        for (int32_t n = 0; n < 60; ++n) {
            const COORD3 at(static_cast<float>(n % 15) + 0.5f, 0.3f, static_cast<float>(n / 15) * 2.5f + 0.5f);
            if (n % 2 == 0)
                scenery.Add(at, COORD3(0.25f, 0.3f, 0.25f), CRATE_TYPE, MOTION_FIXED, 0.0f);
            else
                scenery.Add(at, COORD3(0.2f, 0.2f, 0.2f), CRATE_TYPE, MOTION_DYNAMIC, 5.0f);
        }
        testsupport::tQuietZombieStates states;
        if (testsupport::PrepareZombiePools(zombies, 5 * count + 50)) {
            states.Install(zombies);
            SeedRand(0, 1234u);
            const std::vector<cZombieInfo*> made =
                testsupport::MakeAnimatedWanderers(zombies, &world.Scene(), count, ZOMBIE_ANIM_NODE, KEYS, 3, true);
            int32_t bodies = 0;
            for (cZombieInfo* zombie : made) bodies += zombie->AcquirePhysicsBody() != nullptr ? 1 : 0;
            if (made.size() == static_cast<size_t>(count) && bodies == count) {
                // Settled on the floor before the frames are timed.
                for (int32_t frame = 0; frame < 10; ++frame) worldPhysics->Update(FRAME);
                using tClock = std::chrono::steady_clock;
                for (int32_t frame = 0; frame < FRAMES; ++frame) {
                    zombies.SetPickFrame(frame);
                    for (int32_t n = 0; n < count; ++n)
                        if ((frame + n) % 40 == 0)
                            made[n]->PlayAnimation(ZOMBIE_ANIM_NODE, KEYS[(frame / 40 + n) % 3], 0.0f, true);
                    world.Scene().SetElapsedSeconds(world.Scene().GetElapsedSeconds() + FRAME);
                    if (walker != nullptr)
                        walker->SetPosition(COORD3(7.0f, 0.0f, -5.0f + 1.4f * FRAME * static_cast<float>(frame)));
                    const tClock::time_point begin = tClock::now();
                    zombies.UpdateZombies(FRAME);
                    const tClock::time_point middle = tClock::now();
                    worldPhysics->Update(FRAME);
                    const tClock::time_point end = tClock::now();
                    times.mZombieSeconds.push_back(std::chrono::duration<double>(middle - begin).count());
                    times.mPhysicsSeconds.push_back(std::chrono::duration<double>(end - middle).count());
                }
                times.mStepped = true;
            }
            for (cZombieInfo* zombie : made) zombie->SetUpdating(false, &world.Scene());
            for (cZombieInfo* zombie : made) zombie->SetRendered(false);
            zombies.ClearUpdatingZombies();
            zombies.SetStateHandlers(nullptr);
        }
    }
    zombies.GetAnimManager()->SetSkeleton(nullptr);
    zombies.SetAnimBanks(nullptr);
    delete skeleton;
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
}

// The benchmark's one run of the frames in a physics world of its own; false, with the error given to
// the state, when the world or the frames could not be made.
bool RunFrames(benchmark::State& state, tTimes& times, int32_t count, const renderdata::tModelFile& rig,
               bool player) {
    for (auto _ : state) {
        if (!CreateLibPhysics(0x4000000) || !gLibPhysics->Setup(false)) {
            state.SkipWithError("no physics world");
            return false;
        }
        StepFrames(times, count, rig, player);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        if (!times.mStepped) {
            state.SkipWithError("the sample bank, skeleton, zombies or their bodies could not be made");
            return false;
        }
    }
    return true;
}

void BM_ZombieFrameWithBodiesOnAFloorWithCrates(benchmark::State& state) {
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
    tTimes times;
    RunFrames(state, times, ZOMBIES, renderdata::SampleCharacter(), false);
    const double zombieSeconds = Median(times.mZombieSeconds);
    state.counters["zombies_us_per_zombie"] = zombieSeconds * 1e6 / ZOMBIES;
    state.counters["zombies_ms_per_frame"] = zombieSeconds * 1e3;
    state.counters["physics_step_ms_per_frame"] = Median(times.mPhysicsSeconds) * 1e3;
    gFinal = savedFinal;
}

BENCHMARK(BM_ZombieFrameWithBodiesOnAFloorWithCrates)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sample level's zombie frame at 0, 50 and 200 zombies: the zombies on the full zombie rig the
// sample data writes, wandering with their bodies among the crates while player 0 walks through them.
// Reports the median frame in ms and, with zombies, in microseconds a zombie, so that the cost of a
// zombie at 50 and at 200 stand side by side.
void BM_SampleLevelZombieFrame(benchmark::State& state) {
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
    const int32_t count = static_cast<int32_t>(state.range(0));
    tTimes times;
    RunFrames(state, times, count, renderdata::SampleZombieRig(), true);
    const double frameSeconds = Median(times.mZombieSeconds) + Median(times.mPhysicsSeconds);
    state.counters["frame_ms"] = frameSeconds * 1e3;
    state.counters["zombies_ms_per_frame"] = Median(times.mZombieSeconds) * 1e3;
    if (count > 0) state.counters["us_per_zombie"] = Median(times.mZombieSeconds) * 1e6 / count;
    gFinal = savedFinal;
}

BENCHMARK(BM_SampleLevelZombieFrame)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    InitThreads();
    if (cJobSystem* system = GetJobSystem()) system->ConfigureJobThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownJobSystem();
    ShutdownThreads();
    return 0;
}
