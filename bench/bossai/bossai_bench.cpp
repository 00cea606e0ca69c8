// The boss mover's cost: 10,000 updates of a boss walking a 20-point zigzag plan on a scripted probe
// world (arrival, corners, steering with three probes against two boxes beside the way), the boss
// stepping towards the mover's steer point each update. Side by side in the same run, the plain walk
// it replaces: as many steps that advance within the arrival distance and head straight at the next
// plan point. Both report microseconds per update; "ratio" is the mover's time over the plain walk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/npcai/tests/scriptedboxes.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

constexpr int32_t UPDATES = 10000;
constexpr int32_t KIND = 3;
constexpr float STEP = 0.25f;  // metres the boss walks an update

struct tBox {
    COORD3 mLow, mHigh;
};

// Probes against boxes by the slab test; the finder answers the plan it is given.
class cBenchMoverWorld : public cBossMoverWorld {
public:
    float GetSceneTime(const cGameActor&) override { return mNow; }
    void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>& phantom, const COORD3&, const COORD3&) override {
        if (phantom == nullptr) phantom = std::make_shared<cPhysicsPhantomObject>(0u, 0u, 0u);
    }
    bool CastProbe(cPhysicsPhantomObject*, const COORD3& from, const COORD3& to, bool, tBossProbeHit* hit) override {
        return scriptedboxes::NearestBoxEntered(mBoxes, from, to, &hit->mValue, &hit->mNormal) >= 0;
    }
    void FindBossPath(cGameActor&, const COORD3&, const COORD3&, const tPathRequest&, tPathRecord& plan) override {
        plan.ClearPoints();
        for (const COORD3& point : mPlan) plan.AddPoint(point);
    }
    bool SnapToNavMesh(cGameActor&, COORD3&, float, uint8_t) override { return false; }
    bool IsClearLineBetween(cGameActor&, const COORD3&, const COORD3&, int32_t, float) override { return true; }
    cGameActor* GetSlotActor(cGameActor&, int32_t) override { return nullptr; }
    int32_t FindAgentPath(cGameActor& actor, int32_t, const COORD3& from, const COORD3& to,
                          const tPathRequest& request, tPathRecord& plan) override {
        FindBossPath(actor, from, to, request, plan);
        return 1;
    }

    float mNow = 0.0f;
    std::vector<tBox> mBoxes;
    std::vector<COORD3> mPlan;
};

COORD3 Toward(const COORD3& from, const COORD3& to, float step) {
    COORD3 d = to - from;
    d.y = 0.0f;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length > step ? from + d * (step / length) : COORD3(to.x, from.y, to.z);
}

void BM_BossMoverAgainstAPlainPlanWalk(benchmark::State& state) {
    cBenchMoverWorld world;
    for (int32_t i = 0; i < tPathRecord::MAX_POINTS; ++i)
        world.mPlan.emplace_back(i % 2 == 0 ? 0.0f : 2.0f, 0.0f, 3.0f * static_cast<float>(i));
    world.mBoxes = {{COORD3(-3.0f, -1.0f, 10.0f), COORD3(-1.5f, 3.0f, 14.0f)},
                    {COORD3(3.5f, -1.0f, 30.0f), COORD3(5.0f, 3.0f, 34.0f)}};
    SetBossMoverWorld(&world);
    cNPCItem character;
    character.mBossType = KIND;
    cGameActor boss{nullptr};
    boss.SetSpawnCharacter(&character);
    boss.GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
    cBossMover mover;
    boss.GetStatusInfo().mBossMover = &mover;
    const COORD3 goal = world.mPlan.back();
    const auto restart = [&] {
        boss.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        boss.SetHeading(0.0f);
        boss.GetStatusInfo().mPath.Clear();
        mover.Clear();
        mover.Bind(&boss);
        mover.SetMoveTarget(goal, 0.0f, 3.0f, 2.0f);
    };

    double moverSeconds = 0.0, plainSeconds = 0.0;
    int64_t arrivals = 0;
    for (auto _ : state) {
        restart();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < UPDATES; ++i) {
            world.mNow += 1.0f / 30.0f;
            mover.Bind(&boss);
            mover.Update();
            if (mover.mArrived) {
                ++arrivals;
                restart();
                continue;
            }
            const COORD3 aim = mover.mSteerPoint == BOSS_INVALID_POSITION ? goal : mover.mSteerPoint;
            boss.SetPosition(Toward(boss.GetPosition(), aim, STEP));
        }
        const auto middle = std::chrono::steady_clock::now();
        tPathRecord plan;
        COORD3 at(0.0f, 0.0f, 0.0f);
        for (const COORD3& point : world.mPlan) plan.AddPoint(point);
        for (int32_t i = 0; i < UPDATES; ++i) {
            const COORD3 current = PlanCursorPoint(plan, 0);
            const float dx = current.x - at.x, dz = current.z - at.z;
            if (dx * dx + dz * dz < cBossMover::ARRIVAL_DISTANCE * cBossMover::ARRIVAL_DISTANCE) {
                if (plan.mCursor >= PlanPointCount(plan) - 1) {
                    plan.mCursor = 0;
                    plan.mFinished = false;
                    at = COORD3(0.0f, 0.0f, 0.0f);
                    continue;
                }
                AdvancePlan(plan);
            }
            at = Toward(at, PlanCursorPoint(plan, 0), STEP);
            benchmark::DoNotOptimize(at);
        }
        const auto end = std::chrono::steady_clock::now();
        moverSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double updates = static_cast<double>(state.iterations()) * UPDATES;
    state.counters["mover_us_per_update"] = moverSeconds * 1e6 / updates;
    state.counters["plain_us_per_update"] = plainSeconds * 1e6 / updates;
    state.counters["ratio"] = plainSeconds > 0.0 ? moverSeconds / plainSeconds : 0.0;
    state.counters["arrivals"] = static_cast<double>(arrivals);
    boss.GetStatusInfo().mBossMover = nullptr;
    boss.SetSpawnCharacter(nullptr);
    SetBossMoverWorld(nullptr);
}

}  // namespace

BENCHMARK(BM_BossMoverAgainstAPlainPlanWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
