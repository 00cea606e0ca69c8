// State-graph reading throughput: a generated state graph of about 8 MiB (the 891 states and about
// 20,000 objects) read into a fresh animation manager, beside a pass that only tokenises the same text
// with NextToken, in the same run. The reading benchmark also reports its time as a multiple of the
// tokenising pass ("ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/tokenisepass.h"
#include "library/systemlib/common/debug.h"
#include "source/common/animation/animationmanager.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

const std::string& Text() {
    static const std::string text = sgraphwrite::GeneratedStateGraph({7, 2, 13});
    return text;
}

void BM_TokeniseOnly(benchmark::State& state) { RunTokenisePass(state, Text()); }

void BM_ReadStateGraph(benchmark::State& state) {
    const std::string& text = Text();
    gFinal = 1;  // the per-load log lines are not part of reading
    double readSeconds = 0.0;
    int64_t runs = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cAnimationManager* manager = cAnimationManager::Create();  // making the empty manager is not reading
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        const bool read = manager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "sgraph.txt");
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
        state.PauseTiming();
        objects = manager->GetObjectCount();
        const int32_t states = manager->GetStateNodeCount();
        cAnimationManager::Destroy();
        state.ResumeTiming();
        if (!read || states != ANIMSTATE_MAX) state.SkipWithError("the generated state graph did not read whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    ReportTokeniseRatio(state, text, readSeconds, runs);
}

BENCHMARK(BM_TokeniseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStateGraph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
