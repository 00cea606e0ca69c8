// Building a text tree's sibling chains: 20,000 nodes appended one by one through the chain's first
// node (as the scalability profiles are kept), added as children of one node (as the reader adds a
// block's objects), and read from a definition text of 20,000 top-level profiles, each beside a plain
// vector that takes the same nodes, in the same run, at 5,000, 10,000 and 20,000 nodes. The summary
// prints each build's time over the vector's at each size: it stays level when the build is linear,
// as the vector is, and doubles with each doubling when every append walks the chain.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/timesreporter.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {

constexpr int64_t SIZES[] = {5000, 10000, 20000};

class cProfileNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        static const uint32_t OPTION = HashNameNoCase("option");
        if (key.mNoCaseHash == OPTION) mOption = value.ToInt();
    }
    int32_t mOption = 0;
};

std::vector<cTextNode*> MakeNodes(int64_t count) {
    std::vector<cTextNode*> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) nodes.push_back(new cProfileNode());
    return nodes;
}

// Each iteration links freshly made nodes; making and deleting them is not timed.
template <typename tBuild>
void RunBuild(benchmark::State& state, tBuild build) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<cTextNode*> nodes = MakeNodes(count);
        state.ResumeTiming();
        cTextNode* tree = build(nodes);
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        if (tree != nullptr) {
            delete tree;  // a parent deletes its children with it
        } else {
            for (cTextNode* node : nodes) delete node;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The chain grown through its first node, as a chain of top-level nodes is.
void BM_AppendSiblings(benchmark::State& state) {
    RunBuild(state, [](std::vector<cTextNode*>& nodes) -> cTextNode* {
        for (size_t i = 1; i < nodes.size(); ++i) nodes[0]->AppendSibling(nodes[i]);
        benchmark::DoNotOptimize(nodes[0]->mNextSibling);
        return nullptr;  // the nodes are deleted one by one
    });
}

// The children of one node, as the reader adds the objects of a block.
void BM_AddChildren(benchmark::State& state) {
    RunBuild(state, [](std::vector<cTextNode*>& nodes) -> cTextNode* {
        for (size_t i = 1; i < nodes.size(); ++i) nodes[0]->AddChild(nodes[i]);
        return nodes[0];
    });
}

// The same nodes into a plain vector, which grows at its end; it keeps its room from one build to the
// next, so that what is measured is the appending, not the system's page faults.
void BM_VectorOfNodes(benchmark::State& state) {
    std::vector<cTextNode*> list;
    RunBuild(state, [&list](std::vector<cTextNode*>& nodes) -> cTextNode* {
        list.clear();
        for (cTextNode* node : nodes) list.push_back(node);
        benchmark::DoNotOptimize(list.data());
        return nullptr;
    });
}

cTextNode* CreateProfile(void*, int32_t, int32_t, int32_t) { return new cProfileNode(); }
const tTextNodeType NODE_TYPES[] = {{&CreateProfile, HashName("Profile"), "Profile"}};

std::string ProfilesText(int64_t count) {
    std::string text;
    char block[128];
    for (int64_t i = 0; i < count; ++i) {
        std::snprintf(block, sizeof(block), "Profile Profile_%lld { option = %lld }\n", static_cast<long long>(i),
                      static_cast<long long>(i % 4));
        text += block;
    }
    return text;
}

// The top-level nodes of a text, as the scalability profiles keep them: the first node heads the chain
// and every later one is appended through it.
struct tCollected {
    cTextNode* mFirst = nullptr;
    std::vector<cTextNode*>* mList = nullptr;  // or the nodes go into this vector
};

void CollectTopLevel(void* userData, cTextNode* node, int32_t depth) {
    if (depth != 0) return;
    tCollected& collected = *static_cast<tCollected*>(userData);
    if (collected.mList != nullptr) {
        collected.mList->push_back(node);
    } else if (collected.mFirst == nullptr) {
        collected.mFirst = node;
    } else {
        collected.mFirst->AppendSibling(node);
    }
}

void RunRead(benchmark::State& state, bool intoVector) {
    const int64_t count = state.range(0);
    const std::string text = ProfilesText(count);
    std::vector<cTextNode*> list;
    for (auto _ : state) {
        list.clear();
        tCollected collected;
        if (intoVector) collected.mList = &list;
        cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 0, &CollectTopLevel, 0, &collected);
        reader->SetNodeTypes(1, NODE_TYPES);
        const bool ok = reader->Parse(text.c_str(), static_cast<int32_t>(text.size()), "profiles.txt");
        delete reader;
        state.PauseTiming();
        DeleteTextNodeChain(collected.mFirst);
        for (cTextNode* node : list) delete node;
        if (!ok) state.SkipWithError("the generated text did not parse");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReadProfiles_Chain(benchmark::State& state) { RunRead(state, false); }
void BM_ReadProfiles_Vector(benchmark::State& state) { RunRead(state, true); }

BENCHMARK(BM_AppendSiblings)->Arg(SIZES[0])->Arg(SIZES[1])->Arg(SIZES[2]);
BENCHMARK(BM_AddChildren)->Arg(SIZES[0])->Arg(SIZES[1])->Arg(SIZES[2]);
BENCHMARK(BM_VectorOfNodes)->Arg(SIZES[0])->Arg(SIZES[1])->Arg(SIZES[2]);
BENCHMARK(BM_ReadProfiles_Chain)->Arg(SIZES[0])->Arg(SIZES[1])->Arg(SIZES[2]);
BENCHMARK(BM_ReadProfiles_Vector)->Arg(SIZES[0])->Arg(SIZES[1])->Arg(SIZES[2]);

// Each build's time over its vector's, size by size.
void PrintRatios(const cTimesReporter& reporter) {
    const struct {
        const char* mBuild;
        const char* mVector;
    } pairs[] = {{"BM_AppendSiblings", "BM_VectorOfNodes"},
                 {"BM_AddChildren", "BM_VectorOfNodes"},
                 {"BM_ReadProfiles_Chain", "BM_ReadProfiles_Vector"}};
    for (const auto& pair : pairs) {
        std::printf("%s / %s:", pair.mBuild, pair.mVector);
        for (int64_t size : SIZES) {
            const std::string argument = "/" + std::to_string(size);
            const double build = reporter.GetTime(pair.mBuild + argument);
            const double vector = reporter.GetTime(pair.mVector + argument);
            if (build > 0 && vector > 0)
                std::printf(" %lld nodes %.0f us / %.0f us = %.2f;", static_cast<long long>(size), build / 1000.0,
                            vector / 1000.0, build / vector);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksThenSummary(argc, argv, PrintRatios); }
