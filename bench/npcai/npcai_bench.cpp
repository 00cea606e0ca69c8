// The NPC AI's own cost: ten NPCs of a game scene through cNPCAI::Update (command reset, the logic
// pass in priority, forwarding to the goal blocks) for 100,000 frames, with its logics answering from
// a scripted table. Side by side in the same run, a plain loop writes the same answers into the same
// records by asking the answering logic of each NPC directly. Both report microseconds per frame, and
// "ratio" is the manager's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 100000;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;

using gametest::cNamed;

// The scripted table: survivors on even slots answer through their survivor logic with a run, the
// others through the default logic with an idle; every logic before them answers false.
struct tAnswer {
    eNPCLogicSlot mLogic;
    int32_t mGoal;
};
tAnswer AnswerOf(int32_t slot) {
    return slot % 2 == 0 ? tAnswer{NPC_LOGIC_SURVIVOR, GOAL_RUN} : tAnswer{NPC_LOGIC_DEFAULT, GOAL_IDLE};
}

void BM_NPCAIAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    std::vector<std::unique_ptr<cNPCItem>> characters;
    gametest::cGameWorld world;
    cActorManager& actors = *world.Scene().GetActorManager();
    cNPCAI& ai = *static_cast<cNPCAI*>(world.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_AI));
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const std::string name = "bench_npc_" + std::to_string(slot);
        cNPCItem* character = slot % 2 == 0 ? static_cast<cNPCItem*>(new cNamed<cSurvivorItem>(name.c_str()))
                                            : new cNamed<cNPCItem>(name.c_str());
        character->mNPCType = slot % 2 == 0 ? cNPCItem::NPC_TYPE_SURVIVOR : cNPCItem::NPC_TYPE_NON_INTERACTIVE;
        characters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        if (actors.SpawnNPC(request) == nullptr) {
            state.SkipWithError("the NPCs could not be spawned");
            return;
        }
    }
    for (int32_t i = 0; i < NUM_NPC_LOGICS; ++i) ai.GetLogic(static_cast<eNPCLogicSlot>(i))->Script(false, GOAL_NONE);
    ai.GetLogic(NPC_LOGIC_SURVIVOR)->Script(true, GOAL_RUN);
    ai.GetLogic(NPC_LOGIC_DEFAULT)->Script(true, GOAL_IDLE);

    double managerSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) ai.Update(FRAME_SECONDS);
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
                tActorCommand* command = ai.GetCommand(slot);
                *command = tActorCommand{};
                const tAnswer answer = AnswerOf(slot);
                ai.GetLogic(answer.mLogic)->Execute(actors.GetNPC(slot), command);
            }
            benchmark::ClobberMemory();
        }
        const auto end = std::chrono::steady_clock::now();
        managerSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["manager_us_per_frame"] = managerSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? managerSeconds / plainSeconds : 0.0;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) actors.DespawnNPC(actors.GetNPC(slot), 0);
}

}  // namespace

BENCHMARK(BM_NPCAIAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
