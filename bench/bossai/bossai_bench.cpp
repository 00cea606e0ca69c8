// The boss mover's cost: 10,000 updates of a boss walking a 20-point zigzag plan on a scripted probe
// world (arrival, corners, steering with three probes against two boxes beside the way), the boss
// stepping towards the mover's steer point each update. Side by side in the same run, a plain walk
// doing the same work: as many steps that advance the plan within the arrival distance, cast the
// same three raised, pitched probes (ahead and 45 degrees to each side) into the same world, blend
// their normals into the steering and step on. Both report microseconds per update; "ratio" is the
// mover's time over the plain walk's.
// The militia's reposition search: a search of all 63 candidates (none accepted, so every one is
// tried), each with its ground probe into a scripted floor of boxes and a mover update, side by side
// with the same 63 ground probes alone; microseconds per search and the ratio, the search's own cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"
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
constexpr float PROBE_LENGTH = 2.0f;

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
            // The three probes from half a metre up, along the way to the point and 45 degrees off it.
            const COORD3 next = PlanCursorPoint(plan, 0);
            COORD3 ahead = next - at;
            ahead.y = 0.0f;
            const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
            if (length > 0.0f) ahead = ahead * (1.0f / length);
            const COORD3 start(at.x, at.y + cBossMover::PROBE_RAISE, at.z);
            const float yaw = std::atan2(ahead.x, ahead.z);
            COORD3 steer = ahead;
            for (const float turn : {0.0f, -cBossMover::PROBE_TURN, cBossMover::PROBE_TURN}) {
                const float h = yaw + turn;
                const COORD3 end = start + COORD3(std::cos(cBossMover::PROBE_PITCH) * std::sin(h),
                                                  std::sin(cBossMover::PROBE_PITCH),
                                                  std::cos(cBossMover::PROBE_PITCH) * std::cos(h)) *
                                               PROBE_LENGTH;
                tBossProbeHit hit;
                if (world.CastProbe(nullptr, start, end, false, &hit)) steer = steer + hit.mNormal * 0.2f;
            }
            const float heading = std::atan2(steer.x, steer.z);
            benchmark::DoNotOptimize(heading);
            at = Toward(at, next, STEP);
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

constexpr int32_t SEARCHES = 2000;

// A floor of boxes: the ground under a point is the top of the first box the drop enters.
float ScriptedGround(const std::vector<tBox>& floor, const COORD3& point) {
    const COORD3 below(point.x, point.y - cNPCAIMilitiaLogic::GROUND_DEPTH, point.z);
    float enter = 0.0f;
    COORD3 normal;
    const int32_t box = scriptedboxes::NearestBoxEntered(floor, point, below, &enter, &normal);
    return point.y - (box >= 0 ? enter : 1.0f) * cNPCAIMilitiaLogic::GROUND_DEPTH;
}

// The search's questions put to the scripted floor and to the mover, whose finder finds no plan.
class cBenchRepositionProbes : public cNPCAIMilitiaLogic::tRepositionProbes {
public:
    cBenchRepositionProbes(const std::vector<tBox>& floor, cBossMover& mover) : mFloor(floor), mMover(mover) {}
    float GroundHeight(const COORD3& point) override { return ScriptedGround(mFloor, point); }
    bool IsClear(const COORD3&, const COORD3&) override { return true; }
    bool Accept(const COORD3& candidate) override {
        mMover.SetMoveTarget(candidate, 0.0f, 1.0f, 0.1745329f);
        return mMover.Update();
    }

private:
    const std::vector<tBox>& mFloor;
    cBossMover& mMover;
};

// No way anywhere: no straight line and no plan, so the mover accepts no candidate.
class cNoWayWorld : public cBenchMoverWorld {
public:
    bool IsClearLineBetween(cGameActor&, const COORD3&, const COORD3&, int32_t, float) override { return false; }
    void FindBossPath(cGameActor&, const COORD3&, const COORD3&, const tPathRequest&, tPathRecord& plan) override {
        plan.ClearPoints();
    }
    int32_t FindAgentPath(cGameActor&, int32_t, const COORD3&, const COORD3&, const tPathRequest&,
                          tPathRecord& plan) override {
        plan.ClearPoints();
        return 3;
    }
};

void BM_MilitiaRepositionSearchAgainstItsGroundProbes(benchmark::State& state) {
    cNoWayWorld world;
    SetBossMoverWorld(&world);
    std::vector<tBox> floor;
    for (int32_t i = -5; i < 5; ++i)
        for (int32_t j = -5; j < 5; ++j)
            floor.push_back({COORD3(5.0f * static_cast<float>(i), -1.0f, 5.0f * static_cast<float>(j)),
                             COORD3(5.0f * static_cast<float>(i + 1), 0.0f, 5.0f * static_cast<float>(j + 1))});
    cNPCItem character;
    character.mBossType = cNPCAIMilitiaLogic::KIND;
    cGameActor boss{nullptr};
    boss.SetSpawnCharacter(&character);
    boss.GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
    cBossMover mover;
    boss.GetStatusInfo().mBossMover = &mover;
    // Away from every candidate, so that none is where he stands.
    boss.SetPosition(COORD3(0.0f, 0.0f, 18.5f));
    mover.Clear();
    mover.Bind(&boss);
    const COORD3 target(0.0f, 0.0f, 0.0f);
    double searchSeconds = 0.0, probeSeconds = 0.0;
    int64_t tried = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < SEARCHES; ++i) {
            world.mNow += 1.0f / 30.0f;
            cBenchRepositionProbes probes(floor, mover);
            int32_t count = 0;
            const COORD3 goal = cNPCAIMilitiaLogic::SearchReposition(target, boss.GetPosition(), target,
                                                                     BOSS_INVALID_POSITION, probes, &count);
            benchmark::DoNotOptimize(goal);
            tried += count;
        }
        const auto middle = std::chrono::steady_clock::now();
        const COORD3 raised(target.x, target.y + cNPCAIMilitiaLogic::SEARCH_RAISE, target.z);
        const COORD3 direction(0.0f, 0.0f, 1.0f);
        for (int32_t i = 0; i < SEARCHES; ++i) {
            float sum = 0.0f;
            for (int32_t r = 0; r < cNPCAIMilitiaLogic::NUM_RADII; ++r)
                for (int32_t t = 0; t < cNPCAIMilitiaLogic::NUM_TURNS; ++t)
                    sum += ScriptedGround(floor, cNPCAIMilitiaLogic::RepositionCandidate(raised, direction, r, t));
            benchmark::DoNotOptimize(sum);
        }
        const auto end = std::chrono::steady_clock::now();
        searchSeconds += std::chrono::duration<double>(middle - start).count();
        probeSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double searches = static_cast<double>(state.iterations()) * SEARCHES;
    state.counters["search_us"] = searchSeconds * 1e6 / searches;
    state.counters["probes_only_us"] = probeSeconds * 1e6 / searches;
    state.counters["ratio"] = probeSeconds > 0.0 ? searchSeconds / probeSeconds : 0.0;
    state.counters["candidates_per_search"] = searches > 0.0 ? static_cast<double>(tried) / searches : 0.0;
    boss.GetStatusInfo().mBossMover = nullptr;
    boss.SetSpawnCharacter(nullptr);
    SetBossMoverWorld(nullptr);
}

}  // namespace

BENCHMARK(BM_BossMoverAgainstAPlainPlanWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MilitiaRepositionSearchAgainstItsGroundProbes)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
