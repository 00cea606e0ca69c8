// The frame's prop pass over the 2048 slots holding 1,500 props at random distances from the view (the
// props' updates only counted), side by side in each iteration with a plain loop over the same records
// that tests the distance and sets the active flag. Reports microseconds per pass both ways and their
// ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/proppass.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"

namespace {

// Each timed iteration makes 200 calls of UpdateDynamicProps and then 200 rounds of the plain loop
// over the same transform records, so both ways write the active bit of the same props. The pass
// takes its frame from cStillFrame and hands its active count back there. Both cStillFrame and the
// counting objects are locals that the props or the pass reach by raw pointer, which is why the
// teardown order at the end matters.
constexpr int32_t PROPS = 1500;
constexpr int32_t PASSES = 200;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;

// A game object whose update is only counted.
class cCountingObject : public testsupport::cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    void Update(float) override { ++mUpdates; }
    void SetActive(bool) override {}
    int64_t mUpdates = 0;
};

// Gives the pass the same default frame on every call, so no prop's distance changes from pass to
// pass.
class cStillFrame : public cPropPassServices {
public:
    void GetFrame(cEnvironmentManager&, tPropPassFrame& frame) override { frame = tPropPassFrame{}; }
    void RecordCounters(float, int32_t active) override { mActive = active; }
    int32_t mActive = 0;
};

void BM_PropPassAgainstAPlainDistanceLoop(benchmark::State& state) {
    cStillFrame services;
    SetPropPassServices(&services);
    auto manager = std::make_unique<cEnvironmentManager>(nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
    std::vector<std::unique_ptr<cCountingObject>> objects;
    std::vector<tDynamicPropTransform*> records;
    for (int32_t i = 0; i < PROPS; ++i) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = manager->CreateDynamicProp(params);
        prop->mTransform->mPosition = COORD3(spread(random), 0.0f, spread(random));
        objects.push_back(std::make_unique<cCountingObject>(prop));
        prop->SetExtension(objects.back().get());
        // Only created props are listed, so the plain loop visits 1,500 records and no empty slot.
        records.push_back(prop->GetDynamicTransform());
    }
    double passSeconds = 0.0, plainSeconds = 0.0;
    int64_t plainActive = 0;
    using tClock = std::chrono::steady_clock;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        for (int32_t pass = 0; pass < PASSES; ++pass) manager->UpdateDynamicProps(FRAME_SECONDS);
        const tClock::time_point middle = tClock::now();
        for (int32_t pass = 0; pass < PASSES; ++pass) {
            // Both sides of the test are squared, which spares a square root for each record.
            const float reach = tPropPass::RADIUS_PLAY * tPropPass::RADIUS_PLAY;
            for (tDynamicPropTransform* record : records) {
                const bool active = record->mPosition.LengthSquared() < reach;
                // Sets or clears the active bit alone; the record's other flags keep their values.
                record->mFlag2 = active ? record->mFlag2 | tPropPass::FLAG2_ACTIVE : record->mFlag2 & ~tPropPass::FLAG2_ACTIVE;
                plainActive += active ? 1 : 0;
            }
        }
        const tClock::time_point end = tClock::now();
        benchmark::DoNotOptimize(plainActive);
        passSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Each iteration counts as 200 passes: 5 iterations taking 0.02 s in all are 1,000 passes of
    // 20 microseconds.
    const double passes = static_cast<double>(state.iterations()) * PASSES;
    state.counters["pass_us"] = passSeconds * 1e6 / passes;
    state.counters["plain_loop_us"] = plainSeconds * 1e6 / passes;
    state.counters["ratio_pass_to_plain"] = plainSeconds > 0.0 ? passSeconds / plainSeconds : 0.0;
    state.counters["active_props"] = services.mActive;
    // The props point to objects they do not own, so they are detached first; then the manager
    // goes while the services are still installed, and the services pointer is cleared last.
    for (auto& object : objects) object->GetOwner()->SetExtension(nullptr);
    manager.reset();
    SetPropPassServices(nullptr);
}
BENCHMARK(BM_PropPassAgainstAPlainDistanceLoop)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
