// The boss logic base's own cost: one boss's Execute with all 14 candidates bound (four players and
// ten NPC slots, the boss among them) in a running, ready battle, whose scripted states change three
// times every frame, for 100,000 frames. Side by side in the same run, a plain loop writes the same
// candidate fields (distance, bearing, conditions) and the same scores from the same inputs. Both
// report microseconds per frame, and "ratio" is the base's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t FRAMES = 100000;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;
constexpr int32_t DIVA = 18;

using gametest::cNamed;

// Every frame walks 0 -> 1 -> 2 -> 3 and stops there: three changes.
class cCyclingBossLogic : public cNPCAIBossLogic {
public:
    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor*, tActorCommand*) override { return (state + 1) % 4; }
};

// The plain loop's record of the same inputs.
struct tPlainCandidate {
    float mDistanceSq = 0.0f;
    float mAngle = 0.0f;
    float mInRangeTime = 0.0f;
    int32_t mScore = 0;
};

void BM_BossLogicAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    std::vector<std::unique_ptr<cNPCItem>> characters;
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cActorManager& actors = *scene.GetActorManager();
    cBattleInterface* battle = scene.GetAIManager()->GetBattleManager()->GetBattle(4);
    battle->mState = cBattleInterface::STATE_RUNNING;
    battle->mDataLoaded = battle->mReady = true;
    for (int32_t index = 0; index < 4; ++index)
        world.ActivePlayer(index)->SetAnimFrame(COORD3(2.0f + index, 0.0f, 3.0f), 0.0f);
    cGameActor* boss = nullptr;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const std::string name = "bench_boss_npc_" + std::to_string(slot);
        auto* character = new cNamed<cNPCItem>(name.c_str());
        character->mNPCType = slot == 0 ? cNPCItem::NPC_TYPE_BOSS_RERODIPATH : cNPCItem::NPC_TYPE_NON_INTERACTIVE;
        character->mBossType = slot == 0 ? DIVA : 25;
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
    tPlainCandidate plain[NUM_BOSS_CANDIDATES];

    double baseSeconds = 0.0, plainSeconds = 0.0;
    float now = 1.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            now += FRAME_SECONDS;
            scene.SetElapsedSeconds(now);
            command.Reset();
            logic.Execute(boss, &command);
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            now += FRAME_SECONDS;
            const COORD3 from = boss->GetPosition();
            for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
                const cGameActor* actor = actors.GetActiveActor(i);
                tPlainCandidate& c = plain[i];
                if (actor == nullptr) {
                    c.mDistanceSq = 1e20f;
                    continue;
                }
                const COORD3 at = actor->GetPosition();
                const float dx = at.x - from.x, dz = at.z - from.z;
                c.mDistanceSq = dx * dx + dz * dz;
                c.mAngle = std::atan2(dx, dz) - boss->GetHeading();
                if (c.mDistanceSq < 3.34459f) c.mInRangeTime = now;
                c.mScore = actor == boss ? -1 : (c.mDistanceSq < 16.0f ? 40 : 30) + 1;
            }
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
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) actors.DespawnNPC(actors.GetNPC(slot), 0);
}

}  // namespace

BENCHMARK(BM_BossLogicAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
