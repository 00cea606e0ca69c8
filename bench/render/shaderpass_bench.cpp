// Pass selection for 100,000 (definition, kind, context) queries over the sample shader definitions, as
// the shader builder compiles them and the loaders read them, side by side with looking the same answers
// up in a table computed beforehand. Both report ns per query, with their ratio: the cost of selecting at
// draw time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "library/renderlib/nextgen/shaderarchives.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t QUERIES = 100000;
constexpr uint32_t CONTEXTS = 0x800;  // the context bits a pass code uses below the marked bit

struct tQuery {
    uint32_t mDefinitionId;
    int32_t mDefinitionIndex;
    uint32_t mContext;
    bool mExactKind;
};

struct tPassSelectionData {
    cShaderArchives mTables{tShaderTableCapacities{}, nullptr, nullptr, nullptr};
    std::vector<uint32_t> mDefinitionIds;
    std::vector<tQuery> mQueries;
    std::vector<int16_t> mAnswers;  // (definition index, exact kind, context)
    bool mReady = false;

    tPassSelectionData() {
        shaderbuild::tShaderBuild build;
        if (!shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build)) return;
        for (const shaderbuild::tArchiveEntry& entry : build.mArchives.mDefinitions) {
            if (!mTables.LoadEntry(eShaderArchive::Definitions, entry.mName.c_str(), entry.mBytes.data(),
                                   static_cast<uint32_t>(entry.mBytes.size()), false))
                return;
            mDefinitionIds.push_back(ParseShaderEntryHash(entry.mName.c_str()));
        }
        if (mDefinitionIds.empty()) return;
        std::mt19937 random(68);
        for (int32_t i = 0; i < QUERIES; ++i) {
            const int32_t index = static_cast<int32_t>(random() % mDefinitionIds.size());
            mQueries.push_back({mDefinitionIds[static_cast<size_t>(index)], index,
                                static_cast<uint32_t>(random() % CONTEXTS), (random() & 3u) == 0});
        }
        mAnswers.resize(mDefinitionIds.size() * 2 * CONTEXTS);
        for (size_t index = 0; index < mDefinitionIds.size(); ++index)
            for (uint32_t exact = 0; exact < 2; ++exact)
                for (uint32_t context = 0; context < CONTEXTS; ++context)
                    mAnswers[(index * 2 + exact) * CONTEXTS + context] =
                        static_cast<int16_t>(mTables.SelectShaderPass(mDefinitionIds[index], context, exact != 0));
        mReady = true;
    }
};

tPassSelectionData& Data() {
    static tPassSelectionData data;
    return data;
}

int64_t SelectAll(tPassSelectionData& data) {
    int64_t sum = 0;
    for (const tQuery& query : data.mQueries)
        sum += data.mTables.SelectShaderPass(query.mDefinitionId, query.mContext, query.mExactKind);
    return sum;
}

int64_t LookUpAll(const tPassSelectionData& data) {
    int64_t sum = 0;
    for (const tQuery& query : data.mQueries)
        sum += data.mAnswers[(static_cast<size_t>(query.mDefinitionIndex) * 2 + (query.mExactKind ? 1 : 0)) * CONTEXTS +
                             query.mContext];
    return sum;
}

// Both sides in every iteration, each timed on its own, so that their ratio comes from one run.
void PassSelectionAgainstTable(benchmark::State& state) {
    tPassSelectionData& data = Data();
    if (!data.mReady) {
        state.SkipWithError("the sample shaders did not build or load");
        return;
    }
    using tClock = std::chrono::steady_clock;
    double selectSeconds = 0.0;
    double tableSeconds = 0.0;
    uint64_t queries = 0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        benchmark::DoNotOptimize(SelectAll(data));
        const tClock::time_point middle = tClock::now();
        benchmark::DoNotOptimize(LookUpAll(data));
        const tClock::time_point end = tClock::now();
        selectSeconds += std::chrono::duration<double>(middle - start).count();
        tableSeconds += std::chrono::duration<double>(end - middle).count();
        queries += QUERIES;
    }
    if (queries == 0) return;
    state.counters["select_ns/query"] = selectSeconds * 1e9 / static_cast<double>(queries);
    state.counters["table_ns/query"] = tableSeconds * 1e9 / static_cast<double>(queries);
    state.counters["select/table"] = tableSeconds > 0.0 ? selectSeconds / tableSeconds : 0.0;
    state.counters["definitions"] = static_cast<double>(data.mDefinitionIds.size());
}

}  // namespace

BENCHMARK(PassSelectionAgainstTable);
