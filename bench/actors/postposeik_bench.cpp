// The post-pose limb IK of fourteen actors with all four limbs on: each solve copies into and out of the
// kit pose only the bone chains the two sides need (at most 34 bones), side by side in the same run
// with the same solves on the whole 112-bone pose copied in and out. Both report us per actor, and
// "ratio" is the whole pose's time over the chains'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "platform/physics/ragdoll.h"
#include "source/common/assets/gameactors/limbik.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t ACTORS = 14;
constexpr int32_t BONES = 112;
constexpr int32_t ROUNDS = 200;

// The sample character's skeleton of kind 0, grown to 112 bones by stubs under its root (the actors'
// skeleton rig size).
struct tActorPose {
    physics::cSkeleton mSkeleton;
    std::vector<MATRIX44> mRest;
    std::vector<MATRIX44> mLocal;
    tLimbTarget mTargets[NUM_IK_LIMBS];
};

bool BuildActor(tActorPose& actor, int32_t index) {
    renderdata::tModelFile rigs[renderdata::NUM_SAMPLE_CHARACTER_PARTS];
    if (!renderdata::SampleCharacterRigs(0, rigs)) return false;
    const std::vector<renderdata::tModelNodeFile>& nodes = rigs[renderdata::SAMPLE_PART_FULL_BODY].mNodes;
    actor.mSkeleton.SetNumBones(BONES);
    std::vector<MATRIX44> model(BONES);
    for (int32_t bone = 0; bone < BONES; ++bone) {
        const bool sample = bone < static_cast<int32_t>(nodes.size());
        const int32_t parent = sample ? nodes[bone].mParent : 0;
        const float* t = sample ? nodes[bone].mTranslation : nullptr;
        const COORD3 offset = t != nullptr ? COORD3(t[0], t[1], t[2]) : COORD3(0.0f, 0.02f, 0.0f);
        actor.mSkeleton.mParentIndices[bone] = static_cast<int16_t>(parent);
        actor.mSkeleton.mReferencePose[bone].translation = {offset.x, offset.y, offset.z};
        actor.mRest.push_back(MATRIX44::MakeTranslation(offset));
        MATRIX44::Multiply(parent >= 0 ? model[parent] : MATRIX44{}, actor.mRest.back(), model[bone]);
    }
    // Every limb reaches for a point a little off its end bone.
    const float spread = 0.01f * static_cast<float>(index);
    const COORD3 shifts[NUM_IK_LIMBS] = {
        {-0.15f, -0.2f + spread, 0.1f}, {0.15f, -0.25f, 0.05f + spread}, {0.0f, 0.2f, 0.15f}, {spread, 0.25f, 0.1f}};
    for (int32_t limb = 0; limb < NUM_IK_LIMBS; ++limb) {
        const int32_t end = GetBoneSlotIndex(0, LIMB_TABLE[limb].mEnd);
        tLimbTarget& target = actor.mTargets[limb];
        target.mFlags = tLimbTarget::FLAG_SOLVE;
        target.mTarget.SetTranslation(model[end].GetTranslation() + shifts[limb]);
    }
    return true;
}

void BM_PostPoseIKChainsAgainstWholePose(benchmark::State& state) {
    std::vector<tActorPose> actors(ACTORS);
    for (int32_t i = 0; i < ACTORS; ++i) {
        if (!BuildActor(actors[i], i)) {
            state.SkipWithError("the sample character could not be built");
            return;
        }
    }
    double chainSeconds = 0.0, wholeSeconds = 0.0;
    int32_t solved = 0;
    const auto run = [&](bool wholePose) {
        const auto begin = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < ROUNDS; ++round) {
            for (tActorPose& actor : actors) {
                actor.mLocal = actor.mRest;
                solved += SolvePostPoseLimbs(actor.mSkeleton, 0, actor.mLocal.data(), BONES, actor.mTargets,
                                             MATRIX44{}, true, true, wholePose);
            }
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    for (auto _ : state) {
        chainSeconds += run(false);
        wholeSeconds += run(true);
    }
    benchmark::DoNotOptimize(solved);
    const double solves = static_cast<double>(state.iterations()) * ROUNDS * ACTORS;
    state.counters["chains_us_per_actor"] = chainSeconds * 1e6 / solves;
    state.counters["whole_pose_us_per_actor"] = wholeSeconds * 1e6 / solves;
    state.counters["ratio"] = chainSeconds > 0.0 ? wholeSeconds / chainSeconds : 0.0;
}

BENCHMARK(BM_PostPoseIKChainsAgainstWholePose)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
