// Definition parsing throughput: a generated 10 MiB class-typed definition text parsed into the
// asset factory's forest, beside the text-tree reader alone on the same text, in the same run. The
// forest benchmark also reports its time as a multiple of the tree reader's ("ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textnode.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

constexpr size_t TEXT_SIZE = 10u * 1024u * 1024u;

const std::string& Text() {
    static std::string text;
    if (text.empty()) {
        text.reserve(TEXT_SIZE + 2048);
        char block[2048];
        for (int32_t i = 0; text.size() < TEXT_SIZE; ++i) {
            std::snprintf(block, sizeof(block),
                          "// definition %d: a prop of the usual shape, every kind of value once\n"
                          "cTestValues Prop_%d\n{\n"
                          "    Label = \"prop number %d of the generated file\"\n"
                          "    Radius = -%d.25\n    Count = %d\n    Limit = \"%d\"\n    Enabled = \"True\"\n"
                          "    Id = %d\n    Location = \"%d.5, 2, -3\"\n    Colour = \"0.5, 0.25, 1, 1\"\n"
                          "    Rotation = \"0, 0.7071, 0, 0.7071\"\n    Comment = 1\n    TextId = %d\n"
                          "    Place = \"MAIN_MENU, %d, 0, 12.5\"\n    Model = \"models/props/prop_%d\"\n"
                          "    Sound = \"prop_impact_%d\"\n    Money = %d000000000\n"
                          "    // tuning left at its defaults below\n"
                          "    Unused = 4\n    Location = %dx1x1\n"
                          "}\n\n",
                          i, i, i, i % 7, i % 500, i % 90, i, i % 9, 5000 + i, i % 40, i % 300, i % 12, i % 3, i % 5);
            text += block;
        }
    }
    return text;
}

// The tree reader's node of the same shape: it keeps the keys it knows.
class cPropNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        static const uint32_t RADIUS = HashNameNoCase("radius");
        static const uint32_t COUNT = HashNameNoCase("count");
        static const uint32_t LOCATION = HashNameNoCase("location");
        static const uint32_t MODEL = HashNameNoCase("model");
        if (key.mNoCaseHash == RADIUS) {
            mRadius = value.ToFloat();
        } else if (key.mNoCaseHash == COUNT) {
            mCount = value.ToInt();
        } else if (key.mNoCaseHash == LOCATION) {
            value.ToCOORD3(&mLocation);
        } else if (key.mNoCaseHash == MODEL) {
            mModel = value.ToHash();
        }
    }
    float mRadius = 0.0f;
    int32_t mCount = 0;
    COORD3 mLocation;
    uint32_t mModel = 0;
};

cTextNode* CreateProp(void*, int32_t, int32_t, int32_t) { return new cPropNode(); }

const tTextNodeType NODE_TYPES[] = {{&CreateProp, HashName("cTestValues"), "cTestValues"}};

double TreeSeconds(const std::string& text) {
    const auto begin = std::chrono::steady_clock::now();
    cTextDefinitionLoader loader(1, NODE_TYPES);
    const bool ok = loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "props.txt", 0, 0);
    benchmark::DoNotOptimize(ok);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    loader.Clear();
    return seconds;
}

void BM_TextTreeReader(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        cTextDefinitionLoader loader(1, NODE_TYPES);
        const bool ok = loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "props.txt", 0, 0);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        loader.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseIntoForest(benchmark::State& state) {
    const std::string& text = Text();
    gFinal = 1;  // no log lines in the measurement
    if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
    cProtoAssetFactory factory(testfamily::TEST_CLASSES, testfamily::TEST_CLASS_COUNT);
    double forestSeconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const char* cursor = text.c_str();
        const bool ok = factory.ParseFile(text.c_str(), &cursor, nullptr, 0, "props.txt");
        benchmark::DoNotOptimize(ok);
        forestSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
        state.PauseTiming();
        factory.DeleteAll();  // freeing the forest is not part of reading it
        testfamily::Destroyed().clear();
        state.ResumeTiming();
        if (!ok) state.SkipWithError("the generated text did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));

    // The same run's tree reader, for the ratio.
    constexpr int TREE_RUNS = 3;
    double treeSeconds = 0.0;
    for (int i = 0; i < TREE_RUNS; ++i) treeSeconds += TreeSeconds(text);
    treeSeconds /= TREE_RUNS;
    if (runs > 0 && treeSeconds > 0.0) state.counters["ratio"] = (forestSeconds / runs) / treeSeconds;
}

BENCHMARK(BM_TextTreeReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIntoForest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
