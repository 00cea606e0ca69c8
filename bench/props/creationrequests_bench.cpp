// Props made through creation requests end to end on two machines joined by the loopback mesh (the
// request, its event, and the creation on both scenes) against CreateDynamicProp called directly for
// the same items, side by side in each iteration: 1000 props each way. Reports props per second of
// both ways and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;
// The batch size of each way and the count that CountProps is checked against, so it has to fit in
// the prop slots of one manager.
constexpr int32_t REQUESTS = 1000;

// The references of a world whose item table holds one crate.
class cCrateReferences : public cSceneEventReferences {
public:
    cCrateReferences(cScene* scene, cBaseItem* crate) : cSceneEventReferences(scene), mCrate(crate) {}
    cBaseItem* FindItemDefinition(const char* name) override {
        return std::strcmp(name, "Crate") == 0 ? mCrate : nullptr;
    }
    // Matches by address, so only the crate shared by both machines has a name here;
    // FindItemDefinition turns that name back into the same item.
    const char* GetItemDefinitionName(const cBaseItem* item) override { return item == mCrate ? "Crate" : ""; }
    cBaseItem* mCrate;
};

// Holds two scenes, each with its own AI manager and references, around one shared crate. The
// constructor connects them, the two creation methods fill them, and Clear has to run between
// batches because CountProps counts everything present.
class cCreationWorld {
public:
    cCreationWorld() {
        cItemManager::SetInstance(&mItems);
        mCrate.SetName("Crate", 5);
        mCrate.mDurability = 100.0f;
        // The machine number also indexes the two-element arrays, so HOST and CLIENT must be 0 and
        // 1.
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                mAI[machine] = std::make_unique<cAIManager>(&scene);
                // The scene receives a plain pointer while this class keeps ownership, hence the
                // destructor's reset of both pointers.
                scene.SetAIManagerOverride(mAI[machine].get());
                mReferences[machine] = std::make_unique<cCrateReferences>(&scene, &mCrate);
                scene.SetEventReferences(mReferences[machine].get());
                Environment(machine).Init();
            });
            Environment(machine).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
        }
    }
    // Props go first, while the scene still has its references and AI manager; then the scene's
    // pointers are cleared, and only then is the AI manager destroyed.
    ~cCreationWorld() {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                Environment(machine).LevelRestart();
                scene.SetEventReferences(nullptr);
                scene.SetAIManagerOverride(nullptr);
                mAI[machine].reset();
            });
        }
        cItemManager::SetInstance(nullptr);
    }
    // Valid only while mAI holds the machine's manager, from its creation in the constructor to
    // its reset in the destructor.
    cEnvironmentManager& Environment(int32_t machine) { return *mAI[machine]->GetEnvironmentManager(); }
    int32_t CountProps(int32_t machine) {
        int32_t count = 0;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            count += Environment(machine).GetPropInSlot(slot) != nullptr ? 1 : 0;
        return count;
    }
    // Every prop goes, on both machines, without id reports crossing the mesh.
    void Clear() {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
            mSession.As(machine, [&] { Environment(machine).LevelRestart(); });
        // Called in the paused part of the benchmark, so this work is not charged to the next
        // batch.
        mSession.Pump();
    }
    void SendRequests() {
        mSession.As(cTwoSceneSession::HOST, [&] {
            for (int32_t i = 0; i < REQUESTS; ++i) {
                cPropCreationParams params;
                params.mInstanceId = Environment(cTwoSceneSession::HOST).AllocateLocalInstanceId();
                // One unit apart along x, from 0 to 999; CreateDirectly uses the same positions.
                params.mPosition = COORD3(static_cast<float>(i), 0.0f, 0.0f);
                params.mItemDefinition = &mCrate;
                params.mName.Set("Crate", 5);
                cPropCreationRequestBroadcastEvent request;
                request.SetFromParams(params);
                mSession.Send(cTwoSceneSession::HOST, request);
            }
        });
        // Runs once after the whole batch is sent, and inside the timed span, so the measured time
        // includes it.
        mSession.Pump();
    }
    // Creates on the host alone and without pumping, so each prop is made once here but on two
    // machines through a request.
    void CreateDirectly() {
        mSession.As(cTwoSceneSession::HOST, [&] {
            for (int32_t i = 0; i < REQUESTS; ++i) {
                tDynamicPropParams params;
                params.mItem = &mCrate;
                params.mPosition = COORD3(static_cast<float>(i), 0.0f, 0.0f);
                params.mInstanceId = Environment(cTwoSceneSession::HOST).AllocateLocalInstanceId();
                benchmark::DoNotOptimize(Environment(cTwoSceneSession::HOST).CreateDynamicProp(params));
            }
        });
    }

    // Members are destroyed in reverse order, so the session declared first outlives the items,
    // managers and references.
    cTwoSceneSession mSession;
    cItemManager mItems;
    cPhysicsItem mCrate;
    std::unique_ptr<cAIManager> mAI[2];
    std::unique_ptr<cCrateReferences> mReferences[2];
};

void BM_CreationRequestsAgainstDirectCreation(benchmark::State& state) {
    cCreationWorld world;
    using tClock = std::chrono::steady_clock;
    double requestSeconds = 0.0;
    double directSeconds = 0.0;
    int64_t missing = 0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        world.SendRequests();
        const tClock::time_point middle = tClock::now();
        state.PauseTiming();
        // Adds the shortfall of each machine: 1,000 props on the host and 998 on the client add 2.
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
            missing += REQUESTS - world.CountProps(machine);
        world.Clear();
        state.ResumeTiming();
        // A second start point, because the counting and clearing since middle must not fall into
        // either sum.
        const tClock::time_point direct = tClock::now();
        world.CreateDirectly();
        const tClock::time_point end = tClock::now();
        state.PauseTiming();
        // Direct creation fills the host only, so the client is not counted.
        missing += REQUESTS - world.CountProps(cTwoSceneSession::HOST);
        world.Clear();
        state.ResumeTiming();
        requestSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - direct).count();
    }
    // A prop counts once in the request rate too, although it is created on both machines.
    const double props = static_cast<double>(state.iterations()) * REQUESTS;
    state.counters["requests_props_per_s"] = requestSeconds > 0.0 ? props / requestSeconds : 0.0;
    state.counters["direct_props_per_s"] = directSeconds > 0.0 ? props / directSeconds : 0.0;
    // Time over time, so above 1 means requests are slower: 0.3 s against 0.1 s gives 3.
    state.counters["ratio_request_to_direct"] = directSeconds > 0.0 ? requestSeconds / directSeconds : 0.0;
    // Props a request or a direct creation failed to make on a machine: 0 when every path worked.
    state.counters["missing_props"] = static_cast<double>(missing);
}
BENCHMARK(BM_CreationRequestsAgainstDirectCreation)->Unit(benchmark::kMillisecond);

}  // namespace
