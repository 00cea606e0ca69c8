// Definition parsing throughput: a generated 10 MiB class-typed definition text parsed into the
// asset factory's forest, beside the text-tree reader alone on the same text, in the same run. The
// forest benchmark also reports its time as a multiple of the tree reader's ("ratio").
//
// The forest's objects come from the game object factory's fixed pools and their long labels from the
// fixed pool of long names, which hold a few thousand of them, not the text's 18,000: the text is cut
// into batches of as many definitions as the pools can hold at once, each batch is read and its forest
// freed (untimed) before the next, and the tree reader reads the same batches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textnode.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

constexpr size_t TEXT_SIZE = 10u * 1024u * 1024u;

// Each definition below makes one object, whose label is a long name.
constexpr int32_t OBJECTS_PER_DEFINITION = 1;
constexpr int32_t LONG_NAMES_PER_DEFINITION = 1;

// How many definitions the pools can hold at once: the free slots of every size class that fits the
// object, and the free long names.
int32_t DefinitionsThePoolsHold() {
    if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
    const cGameObjectFactory& factory = *cGameObjectFactory::Instance();
    int32_t slots = 0;
    for (int32_t i = 0; i < factory.GetNumPools(); ++i) {
        const cGameObjectFactory::tFactoryPool& pool = factory.GetPool(i);
        if (pool.mStride - cGameObjectFactory::SLOT_OVERHEAD >= static_cast<int32_t>(sizeof(testfamily::cTestValues)))
            slots += pool.mMaxObjects - pool.mNumUsed;
    }
    const int32_t longNames = cStringName::LONG_NAME_POOL_SIZE - cStringName::LongNamePoolInUse();
    const int32_t bySlots = slots / OBJECTS_PER_DEFINITION;
    const int32_t byNames = longNames / LONG_NAMES_PER_DEFINITION;
    return bySlots < byNames ? bySlots : byNames;
}

struct tText {
    std::vector<std::string> mBatches;  // each a whole definition text of its own
    size_t mBytes = 0;
    int32_t mDefinitions = 0;
};

const tText& Text() {
    static tText text;
    if (text.mBatches.empty()) {
        const int32_t perBatch = DefinitionsThePoolsHold();
        if (perBatch <= 0) return text;
        char block[2048];
        for (int32_t i = 0; text.mBytes < TEXT_SIZE; ++i) {
            if (i % perBatch == 0) text.mBatches.emplace_back();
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
            text.mBatches.back() += block;
            text.mBytes += std::strlen(block);
            ++text.mDefinitions;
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

// The tree reader over every batch; freeing the trees is not part of reading them.
double TreeSeconds(const tText& text) {
    double seconds = 0.0;
    for (const std::string& batch : text.mBatches) {
        const auto begin = std::chrono::steady_clock::now();
        cTextDefinitionLoader loader(1, NODE_TYPES);
        const bool ok = loader.ParseText(batch.c_str(), static_cast<int32_t>(batch.size()), "props.txt", 0, 0);
        benchmark::DoNotOptimize(ok);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        loader.Clear();
    }
    return seconds;
}

void ReportText(benchmark::State& state, const tText& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.mBytes));
    state.counters["definitions"] = text.mDefinitions;
    state.counters["batches"] = static_cast<double>(text.mBatches.size());
}

void BM_TextTreeReader(benchmark::State& state) {
    const tText& text = Text();
    if (text.mBatches.empty()) {
        state.SkipWithError("the pools hold no definition");
        return;
    }
    for (auto _ : state) {
        for (const std::string& batch : text.mBatches) {
            cTextDefinitionLoader loader(1, NODE_TYPES);
            const bool ok = loader.ParseText(batch.c_str(), static_cast<int32_t>(batch.size()), "props.txt", 0, 0);
            benchmark::DoNotOptimize(ok);
            state.PauseTiming();
            loader.Clear();
            state.ResumeTiming();
        }
    }
    ReportText(state, text);
}

void BM_ParseIntoForest(benchmark::State& state) {
    const tText& text = Text();
    if (text.mBatches.empty()) {
        state.SkipWithError("the pools hold no definition");
        return;
    }
    gFinal = 1;  // no log lines in the measurement
    cProtoAssetFactory factory(testfamily::TEST_CLASSES, testfamily::TEST_CLASS_COUNT);
    double forestSeconds = 0.0;
    int64_t runs = 0;
    bool ok = true;
    for (auto _ : state) {
        for (const std::string& batch : text.mBatches) {
            const auto begin = std::chrono::steady_clock::now();
            const char* cursor = batch.c_str();
            ok = factory.ParseFile(batch.c_str(), &cursor, nullptr, 0, "props.txt") && ok;
            forestSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            state.PauseTiming();
            factory.DeleteAll();  // freeing the forest is not part of reading it
            testfamily::Destroyed().clear();
            state.ResumeTiming();
        }
        ++runs;
    }
    if (!ok) {
        state.SkipWithError("the generated text did not parse");
        return;
    }
    ReportText(state, text);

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
