// What the mixer graph costs, each beside a plain reference in the same run:
// - one 10 ms pass (480 frames at 48 kHz) of 64 voices (PCM and ADPCM, mono and stereo, frequency
//   ratios near 1, matrices into a six-channel submix, a low-pass on half of them), then the down-mix
//   to stereo and the mastering chain (meter, limiter, meter), on the null device; beside a plain loop
//   that sums the same decoded samples with fixed gains into six channels and down-mixes them;
// - decoding MS ADPCM blocks, beside copying the same number of PCM bytes.
// Counters: us per pass of both sides and their ratio; MB/s of PCM produced by the decoder and by the
// copy, and their ratio (the decoder's cost in copies).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"

namespace {

using tClock = std::chrono::steady_clock;
constexpr int32_t VOICES = 64;
constexpr uint32_t SECONDS_OF_DATA = 4;

audio::tWaveFormat Pcm(uint16_t channels) {
    audio::tWaveFormat f;
    f.mFormatTag = audio::FORMAT_PCM;
    f.mChannels = channels;
    f.mSamplesPerSec = 48000;
    f.mBitsPerSample = 16;
    // One 16-bit sample per channel makes a frame: 2 bytes for mono, 4 for stereo.
    f.mBlockAlign = static_cast<uint16_t>(channels * 2);
    return f;
}

audio::tWaveFormat Adpcm(uint16_t channels) {
    audio::tWaveFormat f;
    f.mFormatTag = audio::FORMAT_ADPCM;
    f.mChannels = channels;
    f.mSamplesPerSec = 48000;
    f.mBitsPerSample = 4;
    f.mBlockAlign = static_cast<uint16_t>(512 * channels);
    f.mExtraSize = 32;
    // Each channel has 512 bytes in a block, 7 of them header. The other 505 hold two 4-bit
    // samples each and the header itself carries two more, giving 505 * 2 + 2 = 1012 frames per
    // block.
    const uint16_t samples = static_cast<uint16_t>((512 - 7) * 2 + 2);
    f.mExtra[0] = static_cast<uint8_t>(samples);
    f.mExtra[1] = static_cast<uint8_t>(samples >> 8);
    f.mExtra[2] = 7;
    // The seven predictor coefficient pairs of MS ADPCM. They are written below as little-endian
    // 16-bit values from byte 4 on; the last one ends at byte 31, which exactly fills the 32 extra
    // bytes. Going through uint16_t keeps the bit pattern of negatives: -256 becomes 0x00, 0xFF.
    const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j) {
            const uint16_t v = static_cast<uint16_t>(pairs[i][j]);
            f.mExtra[4 + i * 4 + j * 2] = static_cast<uint8_t>(v);
            f.mExtra[5 + i * 4 + j * 2] = static_cast<uint8_t>(v >> 8);
        }
    return f;
}

// ADPCM blocks of noise-like nibbles with valid headers.
std::vector<uint8_t> AdpcmData(uint16_t channels, size_t blocks) {
    std::vector<uint8_t> data(blocks * 512 * channels);
    // A fixed seed gives the same blocks in every run, so timings can be compared.
    uint32_t state = 12345;
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = data.data() + b * 512 * channels;
        // The top byte of the generator's state is used because the low bits of a power-of-two
        // congruential generator repeat after short periods.
        for (size_t i = 0; i < 512u * channels; ++i) block[i] = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        for (uint16_t c = 0; c < channels; ++c) {
            // The header fields are laid over the noise. The predictor index has to stay within
            // the seven coefficient pairs, hence the modulo.
            block[c] = static_cast<uint8_t>(b % 7);
            // The predictor bytes of all channels come first, then a 16-bit little-endian delta
            // per channel. In stereo the deltas sit at bytes 2-3 and 4-5, each with the value 64.
            // The rest of the header keeps its noise.
            block[channels + c * 2] = 64;  // delta
            block[channels + c * 2 + 1] = 0;
        }
    }
    return data;
}

std::vector<uint8_t> PcmData(uint16_t channels, size_t frames) {
    std::vector<uint8_t> data(frames * channels * 2);
    for (size_t i = 0; i < frames * channels; ++i) {
        // The sine runs over the interleaved sample index, so the two channels of a stereo frame
        // hold neighbouring points of one wave. Its peak of 8000 fits 16 bits.
        const int16_t s = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.01));
        data[i * 2] = static_cast<uint8_t>(s & 0xFF);
        data[i * 2 + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
    }
    return data;
}

void BM_MixerPassBesidePlainSum(benchmark::State& state) {
    audio::tNullDeviceScript script;
    audio::cNullEngine* engine = nullptr;
    audio::CreateNullEngine(script, &engine);
    audio::cEffect* chain[3] = {audio::CreateVolumeMeter(), audio::CreateLimiter(), audio::CreateVolumeMeter()};
    const audio::tEffectDescriptor effects[3] = {{chain[0], true, 2}, {chain[1], true, 2}, {chain[2], true, 2}};
    audio::cMasteringVoice* master = nullptr;
    engine->CreateMasteringVoice(&master, 2, 48000, 0, 0, effects, 3);
    // The mastering voice has been created with the effects by now, and the local pointers are not
    // used again, so the references taken at creation are given up.
    for (audio::cEffect* effect : chain) effect->Release();
    audio::cSubmixVoice* downMix = nullptr;
    engine->CreateSubmixVoice(&downMix, 6, 48000, 0, 100, nullptr, 0, nullptr, 0);
    // One row of six gains per output channel, left then right, the same layout the reference
    // reads as [o * 6 + c]. Each row adds up to about 1.
    const float sixToTwo[12] = {0.2945f, 0, 0.2082f, 0.0909f, 0.2518f, 0.1545f, 0, 0.2945f, 0.2082f, 0.0909f, 0.1545f, 0.2518f};
    downMix->SetOutputMatrix(master, 6, 2, sixToTwo);
    const size_t frames = 48000 * SECONDS_OF_DATA;
    // The block count is rounded up to cover the PCM length: 192000 / 1012 gives 189, plus one
    // makes 190 blocks or 192280 frames.
    std::vector<uint8_t> data[4] = {PcmData(1, frames), PcmData(2, frames), AdpcmData(1, frames / 1012 + 1),
                                    AdpcmData(2, frames / 1012 + 1)};
    const audio::tWaveFormat formats[4] = {Pcm(1), Pcm(2), Adpcm(1), Adpcm(2)};
    // Every voice sends through this one descriptor, so the filter flag is set for all of them,
    // though only the even ones set filter parameters below.
    const audio::tSend send{audio::SEND_USE_FILTER, downMix};
    std::vector<audio::cSourceVoice*> voices;
    std::vector<float> gains[VOICES];
    for (int32_t v = 0; v < VOICES; ++v) {
        // The kinds repeat every four voices, giving 16 of each. Even voices are kinds 0 and 2, so
        // the low-pass lands on the mono PCM and mono ADPCM voices.
        const int32_t kind = v % 4;
        audio::cSourceVoice* voice = nullptr;
        engine->CreateSourceVoice(&voice, formats[kind], 0, 2.0f, nullptr, &send, 1, nullptr, 0);
        audio::tBuffer buffer;
        // The buffer points into the shared vectors, so all voices of a kind read the same bytes.
        // The vectors have to live until the engine is released.
        buffer.mAudioData = data[kind].data();
        buffer.mAudioBytes = static_cast<uint32_t>(data[kind].size());
        // Endless looping keeps all 64 voices playing however many iterations the library chooses.
        buffer.mLoopCount = audio::LOOP_INFINITE;
        voice->SubmitSourceBuffer(buffer);
        const uint32_t channels = formats[kind].mChannels;
        gains[v].assign(channels * 6, 0.0f);
        // The matrix is stored by destination row, d * channels + s, with gains from 0.10 to 0.16.
        // For v = 3, d = 5, s = 1 the sum is 9, 9 % 7 is 2 and the gain is 0.12. The reference
        // reuses these numbers.
        for (uint32_t d = 0; d < 6; ++d)
            for (uint32_t s = 0; s < channels; ++s) gains[v][d * channels + s] = 0.1f + 0.01f * static_cast<float>((d + s + v) % 7);
        voice->SetOutputMatrix(downMix, channels, 6, gains[v].data());
        // Ratios run from 0.98 to 1.019, so nearly every voice plays at a rate slightly off the
        // engine's own.
        voice->SetFrequencyRatio(0.98f + 0.001f * static_cast<float>(v % 40));
        if (v % 2 == 0)
            voice->SetOutputFilterParameters(downMix, {audio::eFilterType::LowPass, audio::CutoffToFilterCoefficient(4000.0f, 48000), 1.0f});
        voice->Start();
        voices.push_back(voice);
    }
    // The reference: the same samples already decoded, summed with the same gains, down-mixed.
    std::vector<std::vector<float>> decoded(VOICES);
    for (int32_t v = 0; v < VOICES; ++v) {
        const uint32_t channels = formats[v % 4].mChannels;
        // One pass of samples per voice is enough, since the reference sums the same buffer again
        // in each iteration.
        decoded[v].resize(audio::PASS_FRAMES * channels);
        for (size_t i = 0; i < decoded[v].size(); ++i) decoded[v][i] = 0.25f * std::sin(0.01f * static_cast<float>(i + v));
    }
    std::vector<float> six(audio::PASS_FRAMES * 6), stereo(audio::PASS_FRAMES * 2);
    double mixerSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        engine->RunPass(audio::PASS_FRAMES);
        const auto t1 = tClock::now();
        // Clearing the accumulators is part of the reference's time, because the loops below add
        // into them.
        std::fill(six.begin(), six.end(), 0.0f);
        for (int32_t v = 0; v < VOICES; ++v) {
            const uint32_t channels = formats[v % 4].mChannels;
            const float* in = decoded[v].data();
            for (uint32_t d = 0; d < 6; ++d)
                for (uint32_t s = 0; s < channels; ++s) {
                    const float g = gains[v][d * channels + s];
                    // The six-channel sum is planar, with each channel's frames in one run, while
                    // the voice input is interleaved. The inner loop therefore writes contiguously
                    // and reads with a stride of channels.
                    float* out = six.data() + d * audio::PASS_FRAMES;
                    for (int32_t i = 0; i < audio::PASS_FRAMES; ++i) out[i] += g * in[i * channels + s];
                }
        }
        for (int32_t i = 0; i < audio::PASS_FRAMES; ++i)
            for (int32_t o = 0; o < 2; ++o) {
                float sum = 0.0f;
                for (int32_t c = 0; c < 6; ++c) sum += sixToTwo[o * 6 + c] * six[c * audio::PASS_FRAMES + i];
                stereo[i * 2 + o] = sum;
            }
        benchmark::DoNotOptimize(stereo.data());
        const auto t2 = tClock::now();
        mixerSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // This call comes after t2, so its cost falls on neither side.
        engine->TakeMix(nullptr, nullptr);
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["mixer_us_per_pass"] = mixerSeconds / passes * 1e6;
    state.counters["plain_us_per_pass"] = plainSeconds / passes * 1e6;
    state.counters["mixer_over_plain"] = plainSeconds > 0 ? mixerSeconds / plainSeconds : 0.0;
    // The engine goes before the sample vectors that its voices' buffers point into, since those
    // are destroyed when the function returns.
    engine->Release();
}
BENCHMARK(BM_MixerPassBesidePlainSum)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AdpcmDecodeBesidePcmCopy(benchmark::State& state) {
    const audio::tWaveFormat format = Adpcm(2);
    audio::tAdpcmLayout layout;
    // Block strides and output offsets below come from this layout rather than from constants, so
    // they follow the format built by Adpcm.
    audio::GetAdpcmLayout(format, &layout);
    const size_t blocks = 256;
    const std::vector<uint8_t> adpcm = AdpcmData(2, blocks);
    std::vector<int16_t> out(static_cast<size_t>(layout.mSamplesPerBlock) * 2 * blocks);
    const size_t pcmBytes = out.size() * sizeof(int16_t);
    // Both vectors are written when they are constructed, so first-touch page faults do not fall
    // into the timed copy.
    std::vector<uint8_t> source(pcmBytes, 1), copy(pcmBytes);
    double decodeSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        // Each block carries its own header and is decoded into its own slot of samples-per-block
        // stereo frames, so no state passes from one block to the next here.
        for (size_t b = 0; b < blocks; ++b)
            audio::DecodeAdpcmBlock(layout, adpcm.data() + b * layout.mBlockAlign, layout.mBlockAlign,
                                    out.data() + b * layout.mSamplesPerBlock * 2, static_cast<uint32_t>(layout.mSamplesPerBlock));
        benchmark::DoNotOptimize(out.data());
        const auto t1 = tClock::now();
        std::memcpy(copy.data(), source.data(), pcmBytes);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
        const auto t2 = tClock::now();
        decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // Both rates use the PCM byte count, not the smaller ADPCM input. The ratio of the two times
    // is therefore the inverse of the ratio of the two rates.
    const double bytes = static_cast<double>(pcmBytes) * static_cast<double>(state.iterations());
    state.counters["decode_MB_per_s"] = decodeSeconds > 0 ? bytes / decodeSeconds / 1e6 : 0.0;
    state.counters["copy_MB_per_s"] = copySeconds > 0 ? bytes / copySeconds / 1e6 : 0.0;
    state.counters["decode_over_copy"] = copySeconds > 0 ? decodeSeconds / copySeconds : 0.0;
}
BENCHMARK(BM_AdpcmDecodeBesidePcmCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
