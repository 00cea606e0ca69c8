// The NPC state stream's cost: ten NPCs of a game scene, each with eight held props and four
// attachments, written and read back 100,000 times (the read's events go nowhere, its part states
// apply to the same NPCs). Side by side in the same run, a plain memcpy moves the same number of
// bytes. Both report microseconds per round trip, and "ratio" is the stream's time over the copy's:
// the cost of field-by-field, checked records.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/npcstatestream.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t ROUND_TRIPS = 100000;
constexpr int32_t HELD = 8;
constexpr int32_t ATTACHED = 4;

using gametest::cNamed;

// The read side's events are not replayed: the NPCs stand already, and their states apply to them.
class cBenchWorld : public cNPCStreamWorld {
public:
    using cNPCStreamWorld::cNPCStreamWorld;
    void Dispatch(cBroadcastEvent&, int32_t) override {}
    bool PropExists(int32_t) override { return true; }
};

void BM_NPCStreamAgainstMemcpy(benchmark::State& state) {
    gFinal = 1;
    std::vector<std::unique_ptr<cNPCItem>> characters;
    gametest::cGameWorld world;
    cActorManager& actors = *world.Scene().GetActorManager();
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const std::string name = "bench_npc_" + std::to_string(slot);
        characters.emplace_back(new cNamed<cNPCItem>(name.c_str()));
        tSpawnNPCRequest request;
        request.mCharacter = characters.back().get();
        request.mRequestedSlot = slot;
        cNPCActor* npc = actors.SpawnNPC(request);
        if (npc == nullptr) {
            state.SkipWithError("the NPCs could not be spawned");
            return;
        }
        cNPCStatusInfo& status = *npc->GetNPCStatusInfo();
        for (int32_t i = 0; i < HELD; ++i) {
            cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Crate", COORD3(float(slot), 0.0f, float(i)));
            status.mAIPart.mHeldPropIds[i] = prop != nullptr ? prop->GetInstanceId() : -1;
        }
        for (int32_t i = 0; i < ATTACHED; ++i) {
            cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Bat", COORD3(float(slot), 1.0f, float(i)));
            status.mAttachments.mEntries[i].mKind = tActorAttachments::KIND_PROP;
            status.mAttachments.mEntries[i].mProp = tPropHandle::Of(prop);
        }
    }
    cBenchWorld streamWorld(&world.Scene());
    std::vector<uint8_t> bytes(65536), copy(65536);
    uint32_t size = 0;
    {
        cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        if (!SerialiseNPCStateStream(streamWorld, stream, size)) {
            state.SkipWithError("the stream could not be written");
            return;
        }
    }
    double streamSeconds = 0.0, copySeconds = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t trip = 0; trip < ROUND_TRIPS; ++trip) {
            uint32_t written = 0, read = 0;
            cAIMemoryStream out(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            ok = SerialiseNPCStateStream(streamWorld, out, written) && ok;
            cAIMemoryStream in(bytes.data(), written, true);
            ok = SerialiseNPCStateStream(streamWorld, in, read) && ok;
            benchmark::ClobberMemory();
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int32_t trip = 0; trip < ROUND_TRIPS; ++trip) {
            std::memcpy(copy.data(), bytes.data(), size);
            std::memcpy(bytes.data(), copy.data(), size);
            benchmark::ClobberMemory();
        }
        const auto end = std::chrono::steady_clock::now();
        streamSeconds += std::chrono::duration<double>(middle - start).count();
        copySeconds += std::chrono::duration<double>(end - middle).count();
    }
    if (!ok) state.SkipWithError("a round trip failed");
    const double trips = static_cast<double>(state.iterations()) * ROUND_TRIPS;
    state.counters["stream_bytes"] = size;
    state.counters["stream_us_per_round_trip"] = streamSeconds * 1e6 / trips;
    state.counters["memcpy_us_per_round_trip"] = copySeconds * 1e6 / trips;
    state.counters["ratio"] = copySeconds > 0.0 ? streamSeconds / copySeconds : 0.0;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) actors.DespawnNPC(actors.GetNPC(slot), 0);
}

}  // namespace

BENCHMARK(BM_NPCStreamAgainstMemcpy)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
