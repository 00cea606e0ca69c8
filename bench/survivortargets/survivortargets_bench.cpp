// The survivors' target selection: ten survivors with full perception lists (80 zombies each) through
// cNPCAISurvivorLogic::SelectTarget for 100,000 frames, the frame phase advancing once a frame so one
// survivor evaluates in each, line tests scripted clear. Side by side in the same run, a plain loop
// finds the nearest enemy of every list every frame. Both report microseconds per frame, and "ratio"
// is the selection's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Both halves run this many frames, and the per-frame counters divide by it.
constexpr int32_t FRAMES = 100000;

using gametest::cNamed;

// Every sight line clear, no gun.
class cClearSightLogic : public cNPCAISurvivorLogic {
public:
    using cNPCAISurvivorLogic::cNPCAISurvivorLogic;

protected:
    // Ignores both points and returns a default-built result, so no ray is cast and the time is
    // that of the selection logic alone.
    tSightHit CastSightRay(const COORD3&, const COORD3&) override { return tSightHit{}; }
    bool HoldsGun(const cGameActor*) override { return false; }
};

// Spawns the survivors and fills their lists once, then times the selection and the plain search
// one after the other over the same lists. A failed spawn ends the benchmark with an error before
// anything is timed.
void BM_SelectTargetAgainstNearestEnemy(benchmark::State& state) {
    gFinal = 1;
    // Declared before the world because locals are destroyed in reverse order: the items are still
    // there when the world that spawned actors from them goes away.
    std::vector<std::unique_ptr<cNPCItem>> characters;
    gametest::cGameWorld world;
    cActorManager& actors = *world.Scene().GetActorManager();
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> zombies;
    // One set of zombies serves every survivor; what differs between the lists is the position
    // stored with each candidate.
    for (int32_t i = 0; i < cPerceptionList::MAX_CANDIDATES; ++i)
        zombies.push_back(std::make_unique<testsupport::cLoneZombie>());
    cNPCActor* survivors[NUM_NPC_SLOTS] = {};
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const std::string name = "bench_survivor_" + std::to_string(slot);
        cNPCItem* character = new cNamed<cSurvivorItem>(name.c_str());
        character->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        // From here the vector owns the item, while the spawn request only borrows the pointer.
        characters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        survivors[slot] = actors.SpawnNPC(request);
        if (survivors[slot] == nullptr) {
            state.SkipWithError("the survivors could not be spawned");
            return;
        }
        // Survivors stand 20 units apart, slot 3 at x = 60. The rings are wider than that and
        // overlap, which does not matter because each survivor has a list of its own.
        const COORD3 at(20.0f * static_cast<float>(slot), 0.0f, 0.0f);
        survivors[slot]->SetPosition(at);
        cPerceptionList& list = survivors[slot]->GetNPCStatusInfo()->GetPerceptionList();
        // A ring of zombies around the survivor, near and far, ahead and behind.
        for (int32_t i = 0; i < cPerceptionList::MAX_CANDIDATES; ++i) {
            // 80 steps of 0.0785 radians make 6.28, one full turn, while the distance grows from
            // 1.0 to 12.85. The candidates thus form a spiral with index 0 the nearest.
            const float angle = 0.0785f * static_cast<float>(i);
            const float distance = 1.0f + 0.15f * static_cast<float>(i);
            const COORD3 p = at + COORD3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
            // The distance is passed squared, and the third argument cycles from 1.00 to 1.06
            // every seven candidates.
            list.AddZombie(zombies[static_cast<size_t>(i)].get(), distance * distance, 1.0f + 0.01f * (i % 7), p);
        }
    }
    gConfig.use_homogeneous_survivor_awareness = false;
    cClearSightLogic logic(&world.Scene(), 24);
    // The phase is a global that the timed loop overwrites, so its value is kept here and put back
    // after the loop.
    const int32_t savedPhase = gAIFramePhase;

    double selectSeconds = 0.0, plainSeconds = 0.0;
    int64_t chosen = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            // Wraps back to 0 after AI_FRAME_PHASE_COUNT frames, so the phase stays in range
            // however many frames are run.
            gAIFramePhase = frame % AI_FRAME_PHASE_COUNT;
            for (cNPCActor* survivor : survivors) logic.SelectTarget(survivor);
            // Makes the compiler treat memory as read and changed here, so work cannot be merged
            // or dropped across frames.
            benchmark::ClobberMemory();
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (cNPCActor* survivor : survivors) {
                // The list and the position are fetched again in every frame, so these lookups
                // count towards the plain loop's time.
                const cPerceptionList& list = survivor->GetNPCStatusInfo()->GetPerceptionList();
                const COORD3 at = survivor->GetPosition();
                int32_t nearest = -1;
                float best = 0.0f;
                for (int32_t i = 0; i < list.GetCount(); ++i) {
                    const float d = (list.GetCandidate(i)->mPosition - at).LengthSquared();
                    // The first candidate is taken because nearest is still -1, so the starting
                    // 0.0 in best is never compared. After that only a strictly smaller value wins
                    // and ties keep the earlier index: 1.0 at index 0 beats 1.3225 at index 1.
                    // Squared distances give the same order as real ones and save the square root.
                    if (nearest < 0 || d < best) {
                        nearest = i;
                        best = d;
                    }
                }
                // The sum exists only so that the search has a used result; it is handed to
                // DoNotOptimize after the loop.
                chosen += nearest;
            }
            benchmark::ClobberMemory();
        }
        const auto end = std::chrono::steady_clock::now();
        selectSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    benchmark::DoNotOptimize(chosen);
    gAIFramePhase = savedPhase;
    // The figures are per frame for all survivors together: 0.5 seconds over 100,000 frames is 5
    // microseconds.
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["select_us_per_frame"] = selectSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? selectSeconds / plainSeconds : 0.0;
    // Done while the world and the character items are both still alive.
    for (cNPCActor* survivor : survivors) actors.DespawnNPC(survivor, 0);
}

}  // namespace

// One iteration already covers all the frames for both sides, so the library is told not to look
// for a count of its own.
BENCHMARK(BM_SelectTargetAgainstNearestEnemy)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
