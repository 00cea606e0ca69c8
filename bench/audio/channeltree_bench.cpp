// What the mixer's channel tree costs, each beside a plain reference in the same run:
// - one mixer tick over 256 channels with two active layers whose volume and reverb maps hold every
//   channel, beside a plain loop adding the same map values into an array of 256 volumes;
// - reading the sample "audiomixer.txt" through the object loader into a new mixer, beside tokenising
//   the same text with the landed token routines.
// Counters: us per tick or per read of both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/tokenisepass.h"
#include "library/audiolib/common/audiomixer.h"
#include "tools/audiodata/audiodata.h"

namespace {

using tClock = std::chrono::steady_clock;
constexpr int32_t CHANNELS = 256;

std::string WideMixerText() {
    std::string text = "cAudioMixer Mixer\n{\ncAudioMixerChannel C0\n{\n";
    for (int32_t i = 1; i < CHANNELS; ++i) text += "cAudioMixerChannel C" + std::to_string(i) + "\n{\n}\n";
    text += "}\n";
    for (const char* layer : {"First", "Second"}) {
        text += std::string("cAudioMixerLayer ") + layer + "\n{\nType = 1\n";
        for (const char* parameter : {"Volume", "ReverbRatio"}) {
            text += std::string("cAudioMixerParamMap ") + parameter + "\n{\ndecode_name = \"" + parameter + "\"\n";
            for (int32_t i = 0; i < CHANNELS; ++i)
                text += "C" + std::to_string(i) + " = -" + std::to_string(i % 7) + "\n";
            text += "}\n";
        }
        text += "}\n";
    }
    return text + "}\n";
}

void BM_MixerTickBesidePlainSum(benchmark::State& state) {
    cAudioMixerParamMap::CreateEntryBlockPool(4 * CHANNELS, 0);
    const std::string text = WideMixerText();
    auto* mixer = new cAudioMixer;
    mixer->LoadText(text.data(), static_cast<int32_t>(text.size()));
    mixer->Activate(HashName("First"));
    mixer->Activate(HashName("Second"));
    float now = 0.0f;
    for (int32_t i = 0; i < 4; ++i) mixer->Tick(now += cAudioMixer::TICK_SECONDS);  // both layers hold
    std::vector<float> values(CHANNELS), volumes(CHANNELS), reverbs(CHANNELS);
    for (int32_t i = 0; i < CHANNELS; ++i) values[i] = -static_cast<float>(i % 7);
    double tickSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        mixer->Tick(now += cAudioMixer::TICK_SECONDS);
        const auto t1 = tClock::now();
        for (int32_t i = 0; i < CHANNELS; ++i) volumes[i] = reverbs[i] = 0.0f;
        for (int32_t layer = 0; layer < 2; ++layer)
            for (int32_t i = 0; i < CHANNELS; ++i) {
                volumes[i] += values[i];
                reverbs[i] += values[i];
            }
        benchmark::DoNotOptimize(volumes.data());
        benchmark::DoNotOptimize(reverbs.data());
        const auto t2 = tClock::now();
        tickSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["tick_us"] = tickSeconds / ticks * 1e6;
    state.counters["plain_us"] = plainSeconds / ticks * 1e6;
    state.counters["tick_over_plain"] = plainSeconds > 0 ? tickSeconds / plainSeconds : 0.0;
    delete mixer;
    cAudioMixerParamMap::DestroyEntryBlockPool();
}
BENCHMARK(BM_MixerTickBesidePlainSum)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MixerFileReadBesideTokenising(benchmark::State& state) {
    cAudioMixerParamMap::CreateEntryBlockPool(64, 0);
    const std::string text = audiodata::MixerText();
    double readSeconds = 0.0, tokeniseSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        auto* mixer = new cAudioMixer;
        mixer->LoadText(text.data(), static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(mixer->GetChannelCount());
        delete mixer;
        const auto t1 = tClock::now();
        TokeniseOnce(text);
        const auto t2 = tClock::now();
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        tokeniseSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double reads = static_cast<double>(state.iterations());
    state.counters["read_us"] = readSeconds / reads * 1e6;
    state.counters["tokenise_us"] = tokeniseSeconds / reads * 1e6;
    state.counters["read_over_tokenise"] = tokeniseSeconds > 0 ? readSeconds / tokeniseSeconds : 0.0;
    cAudioMixerParamMap::DestroyEntryBlockPool();
}
BENCHMARK(BM_MixerFileReadBesideTokenising)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
