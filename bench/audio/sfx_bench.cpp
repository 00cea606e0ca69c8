// What one update pass of 64 playing sound effects costs, each of four tracks with a volume envelope and
// a volume map on every track, beside a plain loop in the same run that applies the same envelope
// gains and map curves to 256 records; µs per pass of both and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiofixtures.h"
#include "library/systemlib/common/hash.h"

namespace {

constexpr int32_t EFFECTS = 64;
constexpr int32_t TRACKS = 4;

// The library's clock is driven by hand through BenchClock, so the effects see fixed steps however
// long a pass really takes.
float gNow = 10.0f;
float BenchClock() { return gNow; }

std::string EffectText() {
    std::string text = "//Version 1\ncSoundEffect Bench\n{\n  Loop = \"true\"\n";
    for (int32_t i = 0; i < TRACKS; ++i) {
        // The sample names c0.wav to c3.wav have to match the assets that Bench registers. The
        // envelope nodes and the map's ranges are repeated as constants in PlainEnvelope and in
        // the plain loop, so a change here needs the same change there.
        text += "  cSfxTrack T" + std::to_string(i) + "\n  {\n    Sample = \"c" + std::to_string(i) + ".wav\"\n" +
                "    cEnvelope Env\n    {\n      Type = \"Linear\"\n      Nodes = \"(0, 0), (50, -12), (100, -24)\"\n    }\n"
                "    cModifierMap VolumeMap\n    {\n      Type = \"Linear\"\n      Variable = \"Speed\"\n"
                "      VariableInMin = \"0\"\n      VariableInMax = \"10\"\n      VariableOutMin = \"-20\"\n"
                "      VariableOutMax = \"0\"\n    }\n  }\n";
    }
    return text + "}\n";
}

struct tBench {
    cSoundEffect* mEffect = nullptr;
    std::vector<cAudioAssetInstance*> mInstances;
};

// Built on the first call and kept for the life of the process, so repeated runs go on with the
// same playing instances. Failure shows as a null mEffect or as fewer than EFFECTS instances,
// which the benchmark checks before timing.
tBench& Bench() {
    static tBench bench = [] {
        tBench made;
        CreateMessagePools(0, 256, 2048, 256);
        CreateVariantMapNodePool(512, 0);
        SetAudioClock(BenchClock);
        cAudioStore* store = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 128;
        init.AddBank(0, "", 16, 0, 0, 0);
        store->Init(init);
        cSoundEffect::CreatePools(4, 16, 8, 0);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, CreateSilentChild<>);
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, cSoundEffect::Create);
        // Static, so that the request the assets are registered under outlives this initialiser.
        static cAudioLoadRequest load;
        for (int32_t i = 0; i < TRACKS; ++i) {
            const std::string name = "c" + std::to_string(i) + ".wav";
            store->RegisterAsset(&load, name.c_str(), "x", 1, 1, AUDIO_FILE_SAMPLE);
        }
        const std::string text = EffectText();
        store->RegisterAsset(&load, "bench.sfx", text.data(), static_cast<uint32_t>(text.size()),
                             static_cast<uint32_t>(text.size()), AUDIO_FILE_SOUND_EFFECT);
        // The bank is sorted once all five assets are in, and before the lookup by hash below.
        store->SortBank(0);
        // The cast gives null both when the asset was not found and when it is of another type.
        made.mEffect = dynamic_cast<cSoundEffect*>(store->GetAsset(0, store->HashAssetName("bench.sfx", nullptr)));
        if (made.mEffect == nullptr) return made;
        for (int32_t i = 0; i < EFFECTS; ++i) {
            cAudioRequestState* request = store->GetRequestPool().Allocate();
            request->mReqID = i + 1;
            // Speeds cycle through 0 to 9, inside the map's input range of 0 to 10, so the
            // instances sit at different points of the volume map.
            request->SetLocalVariableFloat(HashName("Speed"), static_cast<float>(i % 10));
            cAudioAssetInstance* instance = made.mEffect->CreateInstance(request);
            // Stopping here leaves the vector short, and the size check then skips the benchmark.
            if (instance == nullptr) break;
            // Moves the start time onto the hand-driven clock, keeping what CreateInstance put
            // there as an offset.
            instance->mStartTime += gNow;
            made.mInstances.push_back(instance);
        }
        return made;
    }();
    return bench;
}

// The plain reference: a record's envelope gain at its time and a map of its variable, added as dB.
struct tPlainRecord {
    float mTime;
    float mVariable;
    // The result in dB, stored so that the loop has an output to keep alive.
    float mLevel;
};

float PlainEnvelope(float t) {
    static constexpr float TIMES[3] = {0.0f, 50.0f, 100.0f};
    // The nodes' -12 and -24 dB as linear gains, about 0.251 and 0.063. Interpolation runs on
    // these gains, not on dB: t = 25 gives about 0.626. Times before the first node or after the
    // last hold the end values.
    static const float GAINS[3] = {1.0f, std::pow(10.0f, -0.6f), std::pow(10.0f, -1.2f)};
    if (t <= TIMES[0]) return GAINS[0];
    for (int32_t i = 1; i < 3; ++i)
        if (t <= TIMES[i]) return GAINS[i - 1] + (t - TIMES[i - 1]) / (TIMES[i] - TIMES[i - 1]) * (GAINS[i] - GAINS[i - 1]);
    return GAINS[2];
}

void BM_SoundEffectUpdateBesidePlainLoop(benchmark::State& state) {
    tBench& bench = Bench();
    // Timing fewer effects than the reference's record count stands for would make the ratio
    // meaningless, so the run is skipped with an error instead.
    if (bench.mEffect == nullptr || bench.mInstances.size() != EFFECTS) {
        state.SkipWithError("the sound effects did not start");
        return;
    }
    std::vector<tPlainRecord> records(EFFECTS * TRACKS);
    for (size_t i = 0; i < records.size(); ++i) records[i] = {0.0f, static_cast<float>(i % 10), 0.0f};
    double pass = 0.0;
    double reference = 0.0;
    int64_t passes = 0;
    for (auto _ : state) {
        // The clock moves before t0, and each record moves by the same 0.006 inside the reference.
        // Record times start at 0 in every run, whereas gNow carries on from the run before.
        gNow += 0.006f;
        const auto t0 = std::chrono::steady_clock::now();
        for (cAudioAssetInstance* instance : bench.mInstances) bench.mEffect->UpdateInstance(instance, gNow);
        const auto t1 = std::chrono::steady_clock::now();
        for (tPlainRecord& record : records) {
            record.mTime += 0.006f;
            // The map from 0..10 to -20..0 has a slope of 2 dB per unit, so a variable of 5 gives
            // -10 dB.
            const float mapped = -20.0f + std::clamp(record.mVariable, 0.0f, 10.0f) * 2.0f;
            const float gain = PlainEnvelope(record.mTime);
            // The gain goes back to dB and is added to the mapped volume. The test for zero avoids
            // the logarithm of 0, and the floor holds quiet gains at -100 dB.
            record.mLevel = mapped + (gain > 0.0f ? std::max(20.0f * std::log10(gain), -100.0f) : -100.0f);
        }
        benchmark::DoNotOptimize(records.data());
        const auto t2 = std::chrono::steady_clock::now();
        pass += std::chrono::duration<double, std::micro>(t1 - t0).count();
        reference += std::chrono::duration<double, std::micro>(t2 - t1).count();
        // The library expects seconds here, while the two totals above are kept in microseconds
        // for the counters.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++passes;
    }
    state.counters["pass_us"] = pass / static_cast<double>(passes);
    state.counters["plain_us"] = reference / static_cast<double>(passes);
    state.counters["ratio"] = reference > 0.0 ? pass / reference : 0.0;
}
BENCHMARK(BM_SoundEffectUpdateBesidePlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
