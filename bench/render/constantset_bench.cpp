// Activating the shader constant sets of 14000 draw nodes, as the draw side does before each upload:
// the nodes hang under 140 groups of 100 siblings, so each step changes the innermost set (and every
// hundredth the group's). Each node's 8 constants are then copied into a register array. Side by side,
// in the same iterations, the same values are copied straight from pointers precomputed per node; the
// counters give ns per node for both and their ratio, the cost of rebuilding values from the stack.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"

namespace {

constexpr int32_t GROUPS = 140;
constexpr int32_t SIBLINGS = 100;
constexpr int32_t DRAWS = GROUPS * SIBLINGS;
constexpr int32_t DRAW_SETS = 64;
constexpr int32_t CONSTANTS = 8;  // 4 of the frame, 2 of the group, 2 of the draw

struct tScene {
    cShaderConstantSetManager mSets;
    cShaderConstantNameRegistry mRegistry{mSets};
    cShaderConstantSetStack mStack{mSets, cShaderConstantSetStack::MAX_DEPTH, DRAWS + GROUPS + 1};
    std::vector<COORD4> mValues = std::vector<COORD4>(1024);
    int32_t mConstants[CONSTANTS] = {};
    std::vector<int32_t> mNodes;
    std::vector<const COORD4*> mDirect;  // per node, the value of each constant

    int32_t MakeSet(int32_t firstConstant, int32_t count, int32_t valueBase) {
        mStack.BeginSet(__FILE__, __LINE__);
        for (int32_t i = 0; i < count; ++i)
            mStack.SetConstant(0, mConstants[firstConstant + i], 1, &mValues[static_cast<size_t>(valueBase + i)]);
        return mStack.EndSet();
    }

    tScene() {
        const char* names[CONSTANTS] = {"gViewProjection", "gCameraPosition", "gFogParams",    "gTime",
                                        "gGroupTint",      "gGroupOffset",    "gTransparency", "gUVOffset01"};
        for (int32_t i = 0; i < CONSTANTS; ++i) mConstants[i] = mRegistry.GetConstantIndex(HashTextCrc(names[i]));
        for (size_t i = 0; i < mValues.size(); ++i) mValues[i] = COORD4(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
        const int32_t frame = MakeSet(0, 4, 0);
        int32_t draws[DRAW_SETS];
        for (int32_t d = 0; d < DRAW_SETS; ++d) draws[d] = MakeSet(6, 2, 4 + 2 * d);
        mStack.Push(frame, SCSID_FRAME_GLOBALS);
        for (int32_t g = 0; g < GROUPS; ++g) {
            const int32_t groupValues = 4 + 2 * DRAW_SETS + 2 * (g % 256);
            const int32_t group = MakeSet(4, 2, groupValues);
            mStack.Push(group, SCSID_STATIC_PROP);
            for (int32_t s = 0; s < SIBLINGS; ++s) {
                const int32_t d = (g * SIBLINGS + s) % DRAW_SETS;
                mStack.Push(draws[d], SCSID_UV_OFFSETS);
                mNodes.push_back(mStack.GetTopNode());
                for (int32_t i = 0; i < 4; ++i) mDirect.push_back(&mValues[static_cast<size_t>(i)]);
                for (int32_t i = 0; i < 2; ++i) mDirect.push_back(&mValues[static_cast<size_t>(groupValues + i)]);
                for (int32_t i = 0; i < 2; ++i) mDirect.push_back(&mValues[static_cast<size_t>(4 + 2 * d + i)]);
                mStack.Pop(SCSID_UV_OFFSETS);
            }
            mStack.Pop(SCSID_STATIC_PROP);
        }
        mStack.Pop(SCSID_FRAME_GLOBALS);
        mRegistry.SetDrawStack(&mStack);
    }
};

void ActivationAgainstDirectCopy(benchmark::State& state) {
    static tScene scene;
    COORD4 registers[CONSTANTS];
    // Both sides must copy the same values, or the comparison says nothing.
    for (size_t n = 0; n < scene.mNodes.size(); ++n) {
        scene.mRegistry.SetActiveNode(scene.mNodes[n]);
        for (int32_t i = 0; i < CONSTANTS; ++i)
            if (scene.mRegistry.GetCurrentValue(scene.mConstants[i]) != scene.mDirect[n * CONSTANTS + i]) {
                state.SkipWithError("activation and the direct copy disagree");
                return;
            }
    }
    scene.mRegistry.SetActiveNode(-1);
    double activationSeconds = 0.0, copySeconds = 0.0;
    uint64_t nodes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t node : scene.mNodes) {
            scene.mRegistry.SetActiveNode(node);
            for (int32_t i = 0; i < CONSTANTS; ++i)
                std::memcpy(&registers[i], scene.mRegistry.GetCurrentValue(scene.mConstants[i]), sizeof(COORD4));
            benchmark::DoNotOptimize(registers);
        }
        scene.mRegistry.SetActiveNode(-1);
        const auto t1 = std::chrono::steady_clock::now();
        for (size_t n = 0; n < scene.mNodes.size(); ++n) {
            const COORD4* const* values = &scene.mDirect[n * CONSTANTS];
            for (int32_t i = 0; i < CONSTANTS; ++i) std::memcpy(&registers[i], values[i], sizeof(COORD4));
            benchmark::DoNotOptimize(registers);
        }
        const auto t2 = std::chrono::steady_clock::now();
        activationSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        nodes += scene.mNodes.size();
    }
    const double perNode = 1e9 / static_cast<double>(nodes > 0 ? nodes : 1);
    state.counters["activate ns/node"] = activationSeconds * perNode;
    state.counters["copy ns/node"] = copySeconds * perNode;
    state.counters["ratio"] = copySeconds > 0.0 ? activationSeconds / copySeconds : 0.0;
}

BENCHMARK(ActivationAgainstDirectCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
