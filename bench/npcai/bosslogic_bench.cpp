// The boss logic base's own cost: one boss's Execute with all 14 candidates bound (four players and
// ten NPC slots, the boss among them) in a running, ready battle, whose scripted states change three
// times every frame, for 100,000 frames. Side by side in the same run, a plain loop does the same work
// from the same inputs into records of its own: each candidate's distance, bearing, line-of-sight
// question to the same world and seven condition clocks, the damage sums of the window, the three
// rankings and the score ranking, every score term, and the three state changes announced through the
// broadcast manager as the base announces them. Both report microseconds per frame, and "ratio" is the
// base's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 100000;
// At this step 100,000 frames are about 3,333 seconds of game time.
constexpr float FRAME_SECONDS = 1.0f / 30.0f;
// Given both to the spawned boss character and to the logic through SetKind, so the two agree.
constexpr int32_t DIVA = 18;

using gametest::cNamed;

// Every frame walks 0 -> 1 -> 2 -> 3 and stops there: three changes.
class cCyclingBossLogic : public cNPCAIBossLogic {
public:
    using cNPCAIBossLogic::cNPCAIBossLogic;
    // The result always differs from the state passed in, so every call asks for a change: 0, 1
    // and 2 move up by one and 3 wraps to 0.
    int32_t RunState(int32_t state, cGameActor*, tActorCommand*) override { return (state + 1) % 4; }
};

constexpr float PI = 3.14159265f;
// Added to the boss's position to get the point its sight lines start from.
constexpr float SIGHT_HEIGHT = 1.5f;

// A ranking by value, equal values keeping the lower index first.
void SortPlainRanking(tBossRankEntry (&ranking)[NUM_BOSS_CANDIDATES], bool descending) {
    // Callers fill the entries in index order, and a stable sort keeps that order among equals.
    // The comparisons must stay strict, since std::stable_sort requires that equal values do not
    // precede each other.
    std::stable_sort(ranking, ranking + NUM_BOSS_CANDIDATES, [descending](const tBossRankEntry& a, const tBossRankEntry& b) {
        return descending ? a.mValue > b.mValue : a.mValue < b.mValue;
    });
}

// The plain loop's frame over its own candidate records.
void PlainFrame(cScene& scene, cActorManager& actors, cGameActor* boss, float now, tBossTargetCandidate (&records)[NUM_BOSS_CANDIDATES],
                tBossRankEntry (&rankings)[4][NUM_BOSS_CANDIDATES]) {
    const tBossTargetingTuning tuning;
    cBossMoverWorld* world = GetBossMoverWorld();
    const COORD3 from = boss->GetPosition();
    const COORD3 eye(from.x, from.y + SIGHT_HEIGHT, from.z);
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        cGameActor* actor = actors.GetActiveActor(i);
        tBossTargetCandidate& c = records[i];
        if (actor == nullptr || !actor->IsActive()) {
            // A huge distance puts an empty or inactive slot at the end of the ascending distance
            // ranking without a special case there. The slot's clocks are left as they were.
            c.mDistanceSq = 1e20f;
            continue;
        }
        const COORD3 at = actor->GetPosition();
        const float dx = at.x - from.x, dz = at.z - from.z;
        c.mDistanceSq = dx * dx + dz * dz;
        // With x as the first argument, a bearing of zero points along positive z. Subtracting the
        // heading makes zero mean straight ahead of the boss.
        float angle = std::atan2(dx, dz) - boss->GetHeading();
        // One correction is enough while the heading lies within plus or minus PI, as the
        // difference then stays inside two turns of PI. A bearing of 3.0 and a heading of -3.0
        // give 6.0, which becomes about -0.28.
        if (angle > PI) angle -= 2.0f * PI;
        if (angle < -PI) angle += 2.0f * PI;
        c.mRelativeAngle = angle;
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        // With no mover world the line test is skipped and the candidate counts as not visible.
        c.mVisible.Update(world != nullptr && world->IsClearLineBetween(*boss, eye, status.GetPosition(), 0, 0.0f), now);
        c.mInArea.Update(true, now);
        c.mDown.Update(status.IsInAnimStateSet156(), now);
        c.mInVehicle.Update(status.mVehicle != nullptr, now);
        // Both sides are squared, so no square root is needed.
        c.mInClearoutRange.Update(tuning.mClearoutRangeSquared > c.mDistanceSq, now);
        // Uses the clearout clock updated just above, so it must follow it. This line can keep the
        // condition true or end it, but never start it.
        c.mEngaged.Update(c.mEngaged.IsTrue() && c.mInClearoutRange.IsTrue(), now);
    }
    // The window is cut off at time zero, because early in the run it would otherwise start at a
    // negative time.
    const float start = std::fmax(0.0f, now - tuning.mDamageWindow);
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        // Rankings 0 and 1 hold the damage sums of the two lists and ranking 2 the squared
        // distance. All are filled before sorting, while position and candidate index still agree.
        rankings[0][i] = {i, records[i].mFirstList.SumInRange(start, now, -1.0f, 1e20f)};
        rankings[1][i] = {i, records[i].mSecondList.SumInRange(start, now, -1.0f, 1e20f)};
        rankings[2][i] = {i, records[i].mDistanceSq};
    }
    SortPlainRanking(rankings[0], true);
    SortPlainRanking(rankings[1], true);
    // Distance sorts upwards and damage downwards, so the first entry is the nearest or the most
    // damaging candidate.
    SortPlainRanking(rankings[2], false);
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        tBossTargetCandidate& c = records[i];
        const cGameActor* actor = actors.GetActiveActor(i);
        // Set before the skip below, so the boss itself and empty slots keep NO_SCORE yet still
        // take their place in the score ranking.
        c.mScore = tBossTargetCandidate::NO_SCORE;
        if (actor == nullptr || actor == boss) {
            rankings[3][i] = {i, static_cast<float>(c.mScore)};
            continue;
        }
        // Summed again because ranking 0 is sorted by now and can no longer be indexed by
        // candidate.
        const float recent = c.mFirstList.SumInRange(start, now, -1.0f, 1e20f);
        const float top1 = rankings[0][0].mValue, top2 = rankings[0][1].mValue;
        // The shares are taken against the highest and second highest sums, with zero sums
        // guarded. For sums of 60 and 40 the leader gets 1.0 and 1.5, the second about 0.67 and
        // 1.0.
        const float rate1 = top1 > 0.0f ? recent / top1 : 0.0f, rate2 = top2 > 0.0f ? recent / top2 : 0.0f;
        const int32_t unit = tuning.mProximityUnit;
        const float d2 = c.mDistanceSq;
        // The limits are squares of the distances 4, 30 and 60. A squared distance of 100, ten
        // units away, earns three proximity units.
        c.mDistanceScore = d2 < 16.0f ? 4 * unit : d2 < 900.0f ? 3 * unit : d2 < 3600.0f ? 2 * unit : 0;
        const float sinceHit = now - c.mFirstList.mLastTime;
        // Each factor is cut to a whole number before multiplying. The second fades with the time
        // since the last hit: 3 right after it, 2 after a quarter of the window (3 * 0.75 = 2.25),
        // and 0 once more than two thirds have passed.
        c.mVsBossScore = static_cast<int32_t>(static_cast<float>(tuning.mDamageWeight) * rate1) *
                         static_cast<int32_t>(3.0f * std::fmax(0.0f, tuning.mDamageWindow - sinceHit) / tuning.mDamageWindow);
        c.mVsBossExcessiveScore = rate2 > tuning.mRecentHitThreshold ? tuning.mRecentHitBonus : 0;
        c.mVisibilityScore = c.mVisible.IsTrue() ? tuning.mVisibilityBonus : 0;
        // Drawn once per candidate and kept in its record over the frames. Zero means not drawn
        // yet, so the added 1 keeps a drawn value, from 1 to the unit, from being drawn again.
        if (c.mBattleZoneScore == 0) c.mBattleZoneScore = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(unit)) + 1;
        // Players add up all their terms, while an NPC is scored by its damage to the boss alone.
        c.mScore = actor->IsPlayer() ? c.mBattleZoneScore + 1 + c.mVisibilityScore + c.mDistanceScore +
                                           c.mVsBossExcessiveScore + c.mVsBossScore
                                     : c.mVsBossScore;
        rankings[3][i] = {i, static_cast<float>(c.mScore)};
    }
    SortPlainRanking(rankings[3], true);
    // Needs the sorted score ranking, whose first entry names the leader. Only that record's clock
    // is updated.
    records[rankings[3][0].mIndex].mTopScored.Update(true, now);
    // The three changes of the frame, each announced.
    cBroadcastManager* broadcasts = scene.GetAIManager()->GetBroadcastManager();
    for (int32_t change = 1; change <= 3; ++change) {
        cBossStateChangeBroadcastEvent event;
        event.Set(boss, change);
        event.mTime = now;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
}

void BM_BossLogicAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    // Declared before the world so that it is destroyed after it: the spawned actors are given
    // pointers to these items.
    std::vector<std::unique_ptr<cNPCItem>> characters;
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cActorManager& actors = *scene.GetActorManager();
    cBattleInterface* battle = scene.GetAIManager()->GetBattleManager()->GetBattle(4);
    battle->mState = cBattleInterface::STATE_RUNNING;
    battle->mDataLoaded = battle->mReady = true;
    // The players stand at x = 2 to 5 and z = 3, with the boss at x = 0, z = 1. Their squared
    // distances are 8, 13, 20 and 29, so two fall into the nearest proximity band and two into the
    // next.
    for (int32_t index = 0; index < 4; ++index)
        world.ActivePlayer(index)->SetAnimFrame(COORD3(2.0f + index, 0.0f, 3.0f), 0.0f);
    cGameActor* boss = nullptr;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const std::string name = "bench_boss_npc_" + std::to_string(slot);
        auto* character = new cNamed<cNPCItem>(name.c_str());
        // Slot 0 becomes the boss and the other slots non-interactive characters.
        character->mNPCType = slot == 0 ? cNPCItem::NPC_TYPE_BOSS_RERODIPATH : cNPCItem::NPC_TYPE_NON_INTERACTIVE;
        character->mBossType = slot == 0 ? DIVA : 25;
        // The vector takes ownership here; the plain pointer stays valid for the request, as the
        // item itself does not move when the vector grows.
        characters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = actors.SpawnNPC(request);
        if (npc == nullptr) {
            state.SkipWithError("the NPCs could not be spawned");
            return;
        }
        npc->SetAnimFrame(COORD3(-1.0f * slot, 0.0f, 1.0f + slot), 0.0f);
        if (slot == 0) boss = npc;
    }
    cCyclingBossLogic logic(&scene);
    logic.SetKind(DIVA);
    tActorCommand command;
    // These records live outside the frame loop so that clocks and drawn scores carry over from
    // frame to frame, as PlainFrame expects.
    tBossTargetCandidate plain[NUM_BOSS_CANDIDATES];
    tBossRankEntry rankings[4][NUM_BOSS_CANDIDATES];

    double baseSeconds = 0.0, plainSeconds = 0.0;
    // The clock runs on through both loops and is never set back, so the plain loop continues
    // where the base's frames ended.
    float now = 1.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            now += FRAME_SECONDS;
            scene.SetElapsedSeconds(now);
            // Each frame starts with a reset command, so nothing from the frame before is left in
            // it.
            command.Reset();
            logic.Execute(boss, &command);
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            now += FRAME_SECONDS;
            scene.SetElapsedSeconds(now);
            PlainFrame(scene, actors, boss, now, plain, rankings);
            // Makes the compiler treat the records as used after each frame, so that it cannot
            // drop their writes.
            benchmark::ClobberMemory();
        }
        const auto end = std::chrono::steady_clock::now();
        baseSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["base_us_per_frame"] = baseSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? baseSeconds / plainSeconds : 0.0;
    // The NPCs are removed while the world and their character items still exist.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) actors.DespawnNPC(actors.GetNPC(slot), 0);
}

}  // namespace

// A single iteration already runs 100,000 frames on each side.
BENCHMARK(BM_BossLogicAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
