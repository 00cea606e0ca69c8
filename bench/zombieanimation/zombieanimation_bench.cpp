// The zombie animation record over the sample zombie bank and skeleton as tools/renderdata writes
// them: 150 updating zombies, each changing between the idle, the wander and the chase so that two
// slots blend part of the time, advancing time, blend and events, reading root motion and building
// its pose, for 600 frames. Side by side in the same run, the same animations are played by the
// landed poser directly into the same pose buffers (advance, sample, matrices). Both report µs per
// zombie a frame; "ratio" is the record's time over the plain playing's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t ZOMBIES = 150;
constexpr int32_t FRAMES = 600;
constexpr float FRAME = 1.0f / 30.0f;
constexpr uint32_t KEYS[] = {ZOMBIE_KEY_IDLE, ZOMBIE_KEY_WANDER, ZOMBIE_KEY_CHASE};

void BM_ZombieAnimationAgainstPlainPosing(benchmark::State& state) {
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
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
        !renderdata::MakeModelImage(renderdata::SampleCharacter(), &image)) {
        state.SkipWithError("the sample bank or skeleton could not be made");
        return;
    }
    zombies.SetAnimBanks(&banks);
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(handle);
    if (skeleton == nullptr) {
        state.SkipWithError("the skeleton could not be made");
        return;
    }
    zombies.GetAnimManager()->SetSkeleton(skeleton);
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    tZombiePoolConfig config;
    config.mTotal = ZOMBIES;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
    std::vector<cZombieInfo*> made;
    if (zombies.AllocateZombies(config))
        made = testsupport::MakeAnimatedWanderers(zombies, &world.Scene(), ZOMBIES, ZOMBIE_ANIM_NODE, KEYS, 3, false);
    // The plain players: the same animations on the landed poser, posing into the zombies' buffers.
    std::vector<cAnimationPoser*> posers;
    for (size_t n = 0; n < made.size(); ++n) {
        cAnimationPoser* poser = CreateAnimationPoser(skeleton);
        poser->AllocateJoints(skeleton->GetNumNodes(), 0);
        poser->mLooping = 1;
        const tZombieNodeAnimation* entry = cZombieInfo::FindAnimation(FindZombieAnimNode(ZOMBIE_ANIM_NODE), KEYS[n % 3]);
        const tAnimation* animation = entry != nullptr ? ResolveZombieAnimation(&banks, *entry) : nullptr;
        if (animation != nullptr) poser->SetAnimationKeepTime(animation);
        posers.push_back(poser);
    }
    if (made.size() != static_cast<size_t>(ZOMBIES) || made[0]->mPoseBuffer == nullptr) {
        state.SkipWithError("the zombies could not be made");
        return;
    }
    double recordSeconds = 0.0, plainSeconds = 0.0;
    int64_t posed = 0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            auto begin = std::chrono::steady_clock::now();
            for (int32_t n = 0; n < ZOMBIES; ++n) {
                cZombieInfo& zombie = *made[n];
                // Every zombie changes animation each 40 frames, a blend of 0.3 s following.
                if ((frame + n) % 40 == 0) zombie.PlayAnimation(ZOMBIE_ANIM_NODE, KEYS[(frame / 40 + n) % 3], 0.0f, true);
                zombie.AdvanceAnimation(FRAME);
                zombie.AdvanceAnimEvents();
                tZombiePoseJob job;
                if (zombie.FinishAnimation(&world.Scene(), FRAME, &job, 0, 1) == 1) {
                    zombie.BuildPose(job.mWorld);
                    ++posed;
                }
            }
            recordSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            begin = std::chrono::steady_clock::now();
            for (int32_t n = 0; n < ZOMBIES; ++n) {
                cAnimationPoser& poser = *posers[n];
                poser.AdvanceTime(FRAME);
                poser.Update();
                MATRIX44 world;
                made[n]->GetRenderMatrix(world);
                made[n]->mPoseBuffer->SetFromJoints(world, poser.GetJoints(), poser.GetJointCount());
            }
            plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    const double perZombie = 1e6 / (static_cast<double>(state.iterations()) * FRAMES * ZOMBIES);
    state.counters["record_us_per_zombie"] = recordSeconds * perZombie;
    state.counters["plain_us_per_zombie"] = plainSeconds * perZombie;
    state.counters["ratio"] = plainSeconds > 0.0 ? recordSeconds / plainSeconds : 0.0;
    state.counters["posed_share"] =
        static_cast<double>(posed) / (static_cast<double>(state.iterations()) * FRAMES * ZOMBIES);
    for (cAnimationPoser*& poser : posers) ReleaseAnimationPoser(poser);
    for (cZombieInfo* zombie : made) zombie->ReleaseAllResources();
    zombies.GetAnimManager()->SetSkeleton(nullptr);
    zombies.SetAnimBanks(nullptr);
    delete skeleton;
    cSubmitRender::Instance().Clear();
    GetAnimDecompressionBufferManager().Clear();
    gFinal = savedFinal;
}

BENCHMARK(BM_ZombieAnimationAgainstPlainPosing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
