// Definition text throughput: a generated 20 MiB definition text parsed into a tree of nodes, beside
// a plain pass that only tokenises the same text with NextToken, in the same run. The tree benchmark
// also reports its time as a multiple of the tokenising pass ("ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/tokenisepass.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {

constexpr size_t TEXT_SIZE = 20u * 1024u * 1024u;

// A node of the usual shape: it keeps the keys it knows and converts their values.
class cItemNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        static const uint32_t DAMAGE = HashNameNoCase("damage");
        static const uint32_t SPEED = HashNameNoCase("speed");
        static const uint32_t OFFSET = HashNameNoCase("offset");
        static const uint32_t NAME = HashNameNoCase("label");
        if (key.mNoCaseHash == DAMAGE) {
            mDamage = value.ToInt();
        } else if (key.mNoCaseHash == SPEED) {
            mSpeed = value.ToFloat();
        } else if (key.mNoCaseHash == OFFSET) {
            value.ToCOORD3(&mOffset);
        } else if (key.mNoCaseHash == NAME) {
            mLabel = value.ToHash();
        }
    }
    int32_t mDamage = 0;
    float mSpeed = 0.0f;
    COORD3 mOffset;
    uint32_t mLabel = 0;
};

cTextNode* CreateItem(void*, int32_t, int32_t, int32_t) { return new cItemNode(); }

const tTextNodeType NODE_TYPES[] = {
    {&CreateItem, HashName("cWeapon"), "cWeapon"},
    {&CreateItem, HashName("cAttachment"), "cAttachment"},
    {&CreateItem, HashName("Socket"), "Socket"},
};

const std::string& Text() {
    static std::string text;
    if (text.empty()) {
        text.reserve(TEXT_SIZE + 1024);
        char block[1024];
        for (int32_t i = 0; text.size() < TEXT_SIZE; ++i) {
            std::snprintf(block, sizeof(block),
                          "// weapon %d\n"
                          "cWeapon Weapon_%d\n{\n"
                          "    damage = %d\n    speed = -%d.25\n    label = \"weapon number %d\"\n"
                          "    offset = \"%d.5,2,-3\"\n"
                          "    Socket(%d, \"hand_r\", -1)\n"
                          "    cAttachment Sight_%d { damage = 1 speed = 0.5 }\n"
                          "}\n\n",
                          i, i, i % 500, i % 7, i, i % 9, i % 4, i);
            text += block;
        }
    }
    return text;
}

void BM_TokeniseOnly(benchmark::State& state) { RunTokenisePass(state, Text()); }

void BM_ParseTree(benchmark::State& state) {
    const std::string& text = Text();
    double treeSeconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        cTextDefinitionLoader loader(3, NODE_TYPES);
        const bool ok = loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "weapons.txt", 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(loader.GetFirstNode());
        treeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
        state.PauseTiming();
        loader.Clear();  // freeing the tree is not part of reading it
        state.ResumeTiming();
        if (!ok) state.SkipWithError("the generated text did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    ReportTokeniseRatio(state, text, treeSeconds, runs);
}

BENCHMARK(BM_TokeniseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
