// The pass the text readers' benchmarks compare against: NextToken alone over the same text. A reading
// benchmark reports its time as a multiple of this pass ("ratio"), measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "library/systemlib/common/textscan.h"

inline int64_t TokeniseOnce(const std::string& text) {
    const char* cursor = text.c_str();
    int64_t tokens = 0;
    for (;;) {
        const char* start;
        int32_t length;
        cursor = NextToken(cursor, &start, &length);
        if (length == 0) break;
        ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
    return tokens;
}

// The body of a tokenise-only benchmark over the text.
inline void RunTokenisePass(benchmark::State& state, const std::string& text) {
    for (auto _ : state) TokeniseOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Sets the "ratio" counter: the reading's seconds per run over the seconds of one tokenising pass.
inline void ReportTokeniseRatio(benchmark::State& state, const std::string& text, double readSeconds, int64_t runs) {
    const auto begin = std::chrono::steady_clock::now();
    constexpr int TOKENISE_RUNS = 3;
    for (int i = 0; i < TOKENISE_RUNS; ++i) TokeniseOnce(text);
    const double tokeniseSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / TOKENISE_RUNS;
    if (runs > 0 && tokeniseSeconds > 0.0) state.counters["ratio"] = (readSeconds / runs) / tokeniseSeconds;
}
