// What parameter curves and play-parameter writes cost, each beside a plain reference in the same run:
// - evaluating a 16-node curve over a sweep of inputs, beside a plain linear interpolation over the same
//   nodes held in two arrays;
// - writing a play-parameter block in changed-only mode into a new message, beside writing four floats
//   into a new message with the message's own float writer.
// Counters: ns per call of both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/systemlib/common/thread.h"

namespace {

using tClock = std::chrono::steady_clock;
// Sizes the node pool, both reference arrays and the curve, so the two sides always search the
// same number of nodes.
constexpr int32_t NODES = 16;
constexpr int32_t SWEEP = 256;

void BM_CurveEvaluateBesidePlainInterpolation(benchmark::State& state) {
    CreateAudioParamCurveNodePool(NODES, 0);
    float positions[NODES];
    float values[NODES];
    cAudioParamCurve curve;
    for (int32_t i = 0; i < NODES; ++i) {
        // Positions run evenly from 0 to 1 inclusive, node 15 landing on 15/15 = 1. The swept
        // inputs go from 0 to 255/256, so none falls outside the nodes.
        positions[i] = static_cast<float>(i) / static_cast<float>(NODES - 1);
        // The values cycle through 0, 0.5, 1, 0.25 and 0.75, so neighbouring nodes differ and each
        // segment has a real slope.
        values[i] = static_cast<float>((i * 7) % 5) * 0.25f;
        curve.AddNode(AUDIO_CURVE_LINEAR, positions[i], values[i]);
    }
    double curveSeconds = 0.0, plainSeconds = 0.0;
    float sum = 0.0f;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        for (int32_t s = 0; s < SWEEP; ++s) sum += curve.Evaluate(static_cast<float>(s) / SWEEP);
        const auto t1 = tClock::now();
        for (int32_t s = 0; s < SWEEP; ++s) {
            const float x = static_cast<float>(s) / SWEEP;
            // b stops at the last node, which keeps positions[b] in range. For s = 128, x is 0.5,
            // the scan stops at b = 8 (8/15 is the first position above x), f is 0.5, and the
            // result lies halfway between 1.0 and 0.25, at 0.625.
            int32_t b = 1;
            while (b < NODES - 1 && positions[b] <= x) ++b;
            const float f = (x - positions[b - 1]) / (positions[b] - positions[b - 1]);
            sum += values[b - 1] + f * (values[b] - values[b - 1]);
        }
        const auto t2 = tClock::now();
        benchmark::DoNotOptimize(sum);
        curveSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the curve's span is reported as the benchmark's time; the reference shows up in the
        // counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double calls = static_cast<double>(state.iterations()) * SWEEP;
    state.counters["evaluate_ns"] = curveSeconds / calls * 1e9;
    state.counters["plain_ns"] = plainSeconds / calls * 1e9;
    state.counters["evaluate_over_plain"] = plainSeconds > 0 ? curveSeconds / plainSeconds : 0.0;
    // The curve is a local that outlives the pool's destruction below, so its nodes have to go
    // back first.
    curve.ClearNodes();
    DestroyAudioParamCurveNodePool();
}
BENCHMARK(BM_CurveEvaluateBesidePlainInterpolation)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ChangedOnlyWriteBesideFourFloats(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count, so
    // threads are set up only if this one has no index yet.
    if (GetCurrentThreadIndex() == -1) InitThreads();
    CreateMessagePools(0, 16, 256, 16);
    cAudioPlayParams params;
    params.SetVolume(-6.0f);
    params.SetPitch(0.5f);
    params.SetDopplerScaler(0.5f);
    double writeSeconds = 0.0, floatSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        {
            // The inner scope ends the message's life before t1 is read, so construction, writing
            // and destruction are all timed. The reference block below is scoped the same way.
            cAudioMessage message(AUDIOMSG_MODIFY);
            params.WriteToMessage(message, true);
            benchmark::DoNotOptimize(message.GetFieldList());
        }
        const auto t1 = tClock::now();
        {
            cAudioMessage message(AUDIOMSG_MODIFY);
            message.SetFloat("Volume", -6.0f);
            message.SetFloat("Pitch", 0.5f);
            message.SetFloat("DopplerScaler", 0.5f);
            message.SetFloat("OutputScaler", 1.0f);
            benchmark::DoNotOptimize(message.GetFieldList());
        }
        const auto t2 = tClock::now();
        writeSeconds += std::chrono::duration<double>(t1 - t0).count();
        floatSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["write_ns"] = writeSeconds / calls * 1e9;
    state.counters["floats_ns"] = floatSeconds / calls * 1e9;
    state.counters["write_over_floats"] = floatSeconds > 0 ? writeSeconds / floatSeconds : 0.0;
    // Each call of this function creates the pools anew, so they are torn down here after the last
    // message has gone.
    DestroyMessagePools();
}
BENCHMARK(BM_ChangedOnlyWriteBesideFourFloats)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
