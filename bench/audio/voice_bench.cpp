// What handing a hardware voice its play parameters costs, beside copying the parameter block alone:
// - a voice whose parameters did not change (the block taken in, nothing reaches the graph);
// - a panned stereo voice whose coefficient list changed each time (the pan and reverb matrices set on
//   the null device's graph).
// Counters: ns per call of each and of the copy, and both ratios to the copy.
#include <benchmark/benchmark.h>

#include <chrono>

#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"

namespace {

using tClock = std::chrono::steady_clock;
constexpr int32_t CALLS = 1000;

audio::tWaveFormat Pcm16(uint16_t channels) {
    audio::tWaveFormat format;
    format.mFormatTag = audio::FORMAT_PCM;
    format.mChannels = channels;
    format.mSamplesPerSec = 48000;
    format.mBitsPerSample = 16;
    format.mBlockAlign = static_cast<uint16_t>(channels * 2);
    format.mAvgBytesPerSec = 48000u * format.mBlockAlign;
    return format;
}

cHWVoice* BoundVoice(const cAudioPlayParams& params, uint16_t channels) {
    cHWVoice* voice = cHWMixer::GetVoice(cHWMixer::AllocateVoice(HW_SAMPLE_PRIORITY));
    voice->BindData(params, Pcm16(channels), HW_SAMPLE_PRIORITY);
    voice->ApplyParams(&params);
    return voice;
}

void BM_ApplyParamsBesideCopyingTheBlock(benchmark::State& state) {
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    HWInitialize(nullptr, tHWStartupSettings());

    cAudioPlayParams still;
    still.SetVolume(-6.0f);
    cHWVoice* unchanged = BoundVoice(still, 1);
    still.mChangedFlags = 0;

    const float lists[2][6] = {{1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f}, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}};
    cAudioPlayParams panned[2];
    for (int32_t i = 0; i < 2; ++i) {
        panned[i].SetPositioning(AUDIO_POSITIONING_MATRIX);
        panned[i].AddSurroundFlags(HW_ROUTE_REVERB_OR_MATRIX);
        panned[i].SetReverbSend(0.25f);
        panned[i].SetOutputMatrix(lists[i], 6);
        panned[i].mChangedFlags = 0;
    }
    cHWVoice* moving = BoundVoice(panned[0], 2);

    double unchangedSeconds = 0.0, matrixSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        for (int32_t i = 0; i < CALLS; ++i) unchanged->ApplyParams(&still);
        const auto t1 = tClock::now();
        for (int32_t i = 0; i < CALLS; ++i) moving->ApplyParams(&panned[(i + 1) & 1]);
        const auto t2 = tClock::now();
        for (int32_t i = 0; i < CALLS; ++i) {
            cAudioPlayParams copy = panned[i & 1];
            benchmark::DoNotOptimize(copy);
        }
        const auto t3 = tClock::now();
        unchangedSeconds += std::chrono::duration<double>(t1 - t0).count();
        matrixSeconds += std::chrono::duration<double>(t2 - t1).count();
        copySeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        // The null device's call log is capped; keep it from filling between iterations.
        if (audio::cNullEngine* engine = audio::GetNullEngine()) engine->ClearCalls();
    }
    const double calls = static_cast<double>(state.iterations()) * CALLS;
    state.counters["unchanged_ns"] = unchangedSeconds / calls * 1e9;
    state.counters["matrix_ns"] = matrixSeconds / calls * 1e9;
    state.counters["copy_ns"] = copySeconds / calls * 1e9;
    state.counters["unchanged_over_copy"] = copySeconds > 0 ? unchangedSeconds / copySeconds : 0.0;
    state.counters["matrix_over_copy"] = copySeconds > 0 ? matrixSeconds / copySeconds : 0.0;
    HWShutdown();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}
BENCHMARK(BM_ApplyParamsBesideCopyingTheBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
