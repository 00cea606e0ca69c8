// The target finder's frame: gathering, scoring, sorting, the angle and sight checks with scripted
// rays and the commit, over 2,048 props, 75 usable objects and 10 NPCs around the local player, for
// 10,000 frames. Side by side in the same run, a plain loop picks the nearest prop inside its pick-up
// radius from the same props. Both report microseconds per frame, and "ratio" is the finder's time
// over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/interface/playertargetfinder.h"

namespace {

constexpr int32_t FRAMES = 10000;
constexpr int32_t PROPS = cPlayerTargetFinder::NUM_PROP_SLOTS;
constexpr int32_t USABLES = cPlayerTargetFinder::NUM_USABLE_SLOTS;
constexpr int32_t NPCS = cPlayerTargetFinder::NUM_NPC_SLOTS;

struct tWorldProp {
    COORD3 mPosition;
    float mRadius;
};

// A fixed scatter: props within 12 m of the player, most of them out of reach.
COORD3 Scatter(int32_t i, float range) {
    const float angle = static_cast<float>(i) * 2.3999632f;
    const float distance = range * std::sqrt(static_cast<float>((i * 7919) % 1000) / 1000.0f);
    return COORD3(distance * std::sin(angle), 0.0f, distance * std::cos(angle));
}

class cBenchFinder : public cPlayerTargetFinder {
public:
    cBenchFinder() : cPlayerTargetFinder(nullptr) {
        mPlayer.mActor = reinterpret_cast<cGameActor*>(&mStandIn);
        mPlayer.mHasInterfaceSlot = true;
        for (int32_t i = 0; i < PROPS; ++i)
            mProps.push_back({Scatter(i, 12.0f), 0.5f + 0.25f * static_cast<float>(i % 5)});
    }
    // The player turns a little every frame, so the choice moves.
    void Turn(int32_t frame) { mPlayer.mHeading = static_cast<float>(frame % 628) * 0.01f; }

    tPlayerView mPlayer;
    std::vector<tWorldProp> mProps;
    int32_t mStandIn = 0;

protected:
    bool IsSearchAllowed() const override { return true; }
    bool ReadPlayer(tPlayerView& out) const override {
        out = mPlayer;
        return true;
    }
    bool ReadProp(int32_t slot, const tPlayerView&, const COORD3& reach, tPropView& out) const override {
        const tWorldProp& prop = mProps[slot];
        out.mObject = &prop;
        out.mEligible = true;
        out.mReference = prop.mPosition;
        out.mPickupRadius = prop.mRadius;
        // A distance-like score, as the props' own operation gives.
        out.mScore = std::sqrt((prop.mPosition - reach).LengthSquared());
        out.mPickupCandidate = true;
        return true;
    }
    bool ReadUsable(int32_t slot, const tPlayerView& player, tUsableView& out) const override {
        out.mObject = &mProps[slot];
        out.mLive = out.mInteractive = true;
        out.mPoint = Scatter(slot * 13, 6.0f);
        out.mType = slot % 3 == 0 ? 3 : 0;
        out.mNeedsSight = slot % 2 == 0;
        const float distance = std::sqrt((out.mPoint - player.mPosition).LengthSquared());
        out.mScore = distance < 3.0f ? distance : -1.0f;
        return true;
    }
    bool ReadActor(int32_t slot, const tPlayerView&, tActorView& out) const override {
        out.mObject = &mProps[slot];
        out.mEligible = true;
        out.mProxyCentre = Scatter(slot * 31, 6.0f);
        return true;
    }
    void Announce(cGameActor*, const void* prop, const void* object) override {
        mPlayer.mCurrentProp = prop;
        mPlayer.mCurrentObject = object;
    }
    bool IsRayFree(const COORD3&, const COORD3& to) const override { return to.x >= 0.0f; }
    bool RayReachesActor(const COORD3&, const COORD3& to, const void*) const override { return to.z >= 0.0f; }
};

void BM_TargetFinderAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    auto finder = std::make_unique<cBenchFinder>();
    double finderSeconds = 0.0, plainSeconds = 0.0;
    const void* nearest = nullptr;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            finder->Turn(frame);
            const auto start = std::chrono::steady_clock::now();
            finder->Update(1.0f / 30.0f);
            benchmark::DoNotOptimize(finder->GetCurrentProp());
            const auto middle = std::chrono::steady_clock::now();
            float best = 1e30f;
            for (const tWorldProp& prop : finder->mProps) {
                const float distanceSq = prop.mPosition.LengthSquared();
                if (distanceSq < prop.mRadius * prop.mRadius && distanceSq < best) {
                    best = distanceSq;
                    nearest = &prop;
                }
            }
            benchmark::DoNotOptimize(nearest);
            const auto end = std::chrono::steady_clock::now();
            finderSeconds += std::chrono::duration<double>(middle - start).count();
            plainSeconds += std::chrono::duration<double>(end - middle).count();
        }
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["finder_us_per_frame"] = finderSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? finderSeconds / plainSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_TargetFinderAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
