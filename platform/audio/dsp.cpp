// The filter, the ADPCM block decoder and the effects of the mixer graph.
#include "platform/audio/dsp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/kernel/kernel.h"

namespace audio {

namespace {

// Turns encoded wave data into samples and shapes float audio in place. GetAdpcmLayout has to
// accept a format first; its layout then bounds both the frame count and the block decoding, which
// emits interleaved 16-bit samples. ApplyFilter and the effects take planar data instead, and the
// filter, limiter and reverb carry state between passes, so consecutive passes of one stream must
// reach the same state in playback order. Limiter and reverb settings arrive as size-checked
// blocks that the next Process call picks up; the reverb also caches values derived from them and
// from the sample rate.
constexpr int32_t ADAPTATION[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// The largest step that the largest adaptation factor, 768, can multiply within 32 bits: 2796202 *
// 768 = 2147483136, just under 2147483647.
constexpr int32_t MAX_ADPCM_DELTA = 0x7FFFFFFF / 768;

// Assembles the bytes low first, so neither the host's byte order nor the pointer's alignment
// matters. The cast restores the sign: FF FF becomes -1.
int16_t ReadI16(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

// ---- Effects' references ----

void cEffect::AddRef() { std::atomic_ref<int32_t>(mReferences).fetch_add(1); }

void cEffect::Release() {
    // fetch_sub returns the count before the decrement, so the one caller that takes it from 1 to
    // 0 deletes, even when several release at once.
    if (std::atomic_ref<int32_t>(mReferences).fetch_sub(1) == 1) {
        // The Create functions allocate under the same kind of scope; keep allocation and deletion
        // matched.
        kernel::cSystemMemoryScope scope;
        delete this;
    }
}

cEffect* CreateVolumeMeter() {
    kernel::cSystemMemoryScope scope;
    return new cVolumeMeter();
}

cEffect* CreateLimiter() {
    kernel::cSystemMemoryScope scope;
    return new cLimiter();
}

cEffect* CreateReverb() {
    kernel::cSystemMemoryScope scope;
    return new cReverb();
}

float MillibelsToAmplitude(int32_t millibels) {
    // Forces exact silence; the formula alone would still give 0.00001 at -10000.
    if (millibels <= -10000) return 0.0f;
    // Amplitude changes tenfold per 20 dB, or 2000 hundredths: -2000 gives 0.1, 0 gives 1 and 2000
    // gives 10.
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

float CutoffToFilterCoefficient(float cutoffHz, int32_t sampleRate) {
    // The negated comparison catches a NaN cutoff as well as zero and negative ones.
    if (sampleRate <= 0 || !(cutoffHz > 0.0f)) return 0.0f;
    // At a sixth of the rate the sine's argument is pi / 6 and the coefficient reaches 1, so
    // higher cutoffs are held there. At 48000 Hz the cap is 8000 Hz, while a 1000 Hz cutoff gives
    // about 0.13.
    const float capped = std::min(cutoffHz, static_cast<float>(sampleRate) / 6.0f);
    return std::min(MAX_FILTER_FREQUENCY, 2.0f * std::sin(3.14159265358979f * capped / static_cast<float>(sampleRate)));
}

// ---- The filter ----

bool IsFilterOpen(const tFilterParameters& parameters) {
    return parameters.mType == eFilterType::LowPass && parameters.mFrequency >= MAX_FILTER_FREQUENCY;
}

void ApplyFilter(const tFilterParameters& parameters, tFilterState& state, float* data, uint32_t channels,
                 uint32_t frames, uint32_t stride) {
    // An open filter touches neither samples nor state, so a later pass with a lower frequency
    // resumes from the last pass that really filtered.
    if (IsFilterOpen(parameters)) return;
    const float f = parameters.mFrequency;
    const float q = parameters.mOneOverQ;
    for (uint32_t c = 0; c < channels && c < MAX_CHANNELS; ++c) {
        float low = state.mLow[c], band = state.mBand[c];
        float* samples = data + static_cast<size_t>(c) * stride;
        for (uint32_t i = 0; i < frames; ++i) {
            const float x = samples[i];
            // All three values come from the previous frame's low and band, so neither may be
            // overwritten before newBand is computed. With f = 0.5, q = 1, a zero state and a
            // constant input of 1, the first frame gives low 0, high 1, band 0.5 and the second
            // gives low 0.25, high 0.5, band 0.75.
            const float newLow = f * band + low;
            const float high = x - low - q * band;
            const float newBand = f * high + band;
            low = newLow;
            band = newBand;
            switch (parameters.mType) {
                case eFilterType::LowPass: samples[i] = low; break;
                case eFilterType::BandPass: samples[i] = band; break;
                case eFilterType::HighPass: samples[i] = high; break;
                case eFilterType::Notch: samples[i] = low + high; break;
            }
        }
        // A denormal or runaway state would poison every later pass.
        state.mLow[c] = std::isfinite(low) ? low : 0.0f;
        state.mBand[c] = std::isfinite(band) ? band : 0.0f;
    }
}

// ---- PCM ----

void ReadPcmFrame(const uint8_t* data, uint32_t bitsPerSample, uint32_t channels, uint32_t frame, float* out) {
    if (bitsPerSample == 8) {
        const uint8_t* p = data + static_cast<size_t>(frame) * channels;
        // Maps 0 to -1, 128 to 0 and 255 to about 0.992, so full positive scale stays just below
        // 1, as it does for 16-bit samples.
        for (uint32_t c = 0; c < channels; ++c) out[c] = (static_cast<float>(p[c]) - 128.0f) / 128.0f;
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * channels * 2;
        for (uint32_t c = 0; c < channels; ++c) out[c] = static_cast<float>(ReadI16(p + c * 2)) / 32768.0f;
    }
}

// ---- MS ADPCM ----

bool GetAdpcmLayout(const tWaveFormat& format, tAdpcmLayout* layout) {
    // Checks everything the decoder later relies on, and writes the layout only after all checks
    // pass. A null layout merely asks whether the format is usable.
    if (format.mFormatTag != FORMAT_ADPCM) return false;
    const int32_t channels = format.mChannels;
    if (channels < 1 || channels > 2 || format.mBitsPerSample != 4 || format.mExtraSize < 4) return false;
    const int32_t blockAlign = format.mBlockAlign;
    // A block needs its 7-byte header per channel and at least one code byte per channel: 8 bytes
    // for mono, 16 for stereo.
    if (blockAlign < 7 * channels + channels) return false;
    const int32_t samplesPerBlock = format.mExtra[0] | (format.mExtra[1] << 8);
    const int32_t count = format.mExtra[2] | (format.mExtra[3] << 8);
    // Every byte after the header holds two samples of the block's channels.
    const int64_t fits = static_cast<int64_t>(blockAlign - 7 * channels) * 2 / channels + 2;
    // The header itself supplies two frames, hence the minimum. A 256-byte mono block can hold
    // (256 - 7) * 2 + 2 = 500 frames, and a format that claims more is refused.
    if (samplesPerBlock < 2 || samplesPerBlock > fits) return false;
    // Guards the loop below: each coefficient pair takes 4 bytes after the first 4, so seven pairs
    // need at least 32 extra bytes.
    if (count < 1 || count > ADPCM_MAX_COEFFICIENTS || format.mExtraSize < 4 + 4 * count) return false;
    tAdpcmLayout result;
    result.mChannels = channels;
    result.mBlockAlign = blockAlign;
    result.mSamplesPerBlock = samplesPerBlock;
    result.mCoefficientCount = count;
    for (int32_t i = 0; i < count; ++i) {
        result.mCoefficients[i][0] = ReadI16(format.mExtra + 4 + i * 4);
        result.mCoefficients[i][1] = ReadI16(format.mExtra + 6 + i * 4);
    }
    if (layout) *layout = result;
    return true;
}

// Counts whole blocks at their full frame count and adds what a truncated last block still yields.
// For mono blocks of 256 bytes and 500 frames, 600 bytes give two blocks and 88 bytes over: 1000 +
// (88 - 7) * 2 + 2 = 1164 frames.
uint32_t AdpcmFrameCount(const tAdpcmLayout& layout, size_t bytes) {
    if (layout.mBlockAlign <= 0 || layout.mChannels <= 0) return 0;
    const size_t whole = bytes / static_cast<size_t>(layout.mBlockAlign);
    const size_t rest = bytes % static_cast<size_t>(layout.mBlockAlign);
    uint64_t frames = static_cast<uint64_t>(whole) * static_cast<uint64_t>(layout.mSamplesPerBlock);
    const size_t header = 7 * static_cast<size_t>(layout.mChannels);
    // A remainder too short for a complete header contributes nothing, matching DecodeAdpcmBlock,
    // which returns 0 for it.
    if (rest >= header) {
        const uint64_t partial = (rest - header) * 2 / static_cast<size_t>(layout.mChannels) + 2;
        frames += std::min<uint64_t>(partial, static_cast<uint64_t>(layout.mSamplesPerBlock));
    }
    // Saturates instead of wrapping when the count exceeds 32 bits.
    return static_cast<uint32_t>(std::min<uint64_t>(frames, 0xFFFFFFFFu));
}

// Decodes at most one block and returns the frames written. Capacity is counted in frames, so out
// needs room for capacity * channels values. A return of 0 means nothing was written.
uint32_t DecodeAdpcmBlock(const tAdpcmLayout& layout, const uint8_t* block, size_t bytes, int16_t* out,
                          uint32_t capacity) {
    const int32_t channels = layout.mChannels;
    if (channels < 1 || channels > 2 || !block || !out) return 0;
    // Bytes past the block's end belong to the next block and must not be read as codes of this
    // one.
    bytes = std::min(bytes, static_cast<size_t>(layout.mBlockAlign));
    const size_t header = 7 * static_cast<size_t>(channels);
    if (bytes < header) return 0;
    int32_t coefficient1[2], coefficient2[2], delta[2], sample1[2], sample2[2];
    for (int32_t c = 0; c < channels; ++c) {
        const int32_t predictor = block[c];
        // The index comes from the data, so it is checked before it selects a row of the
        // coefficient table.
        if (predictor >= layout.mCoefficientCount) return 0;
        coefficient1[c] = layout.mCoefficients[predictor][0];
        coefficient2[c] = layout.mCoefficients[predictor][1];
        // The header groups each field by channel: for stereo, predictors at bytes 0-1, steps at
        // 2-5, newer samples at 6-9 and older samples at 10-13.
        delta[c] = ReadI16(block + channels + c * 2);
        sample1[c] = ReadI16(block + channels * 3 + c * 2);
        sample2[c] = ReadI16(block + channels * 5 + c * 2);
    }
    const uint64_t available = (bytes - header) * 2 / static_cast<size_t>(channels) + 2;
    const uint32_t frames = static_cast<uint32_t>(
        std::min<uint64_t>({available, static_cast<uint64_t>(layout.mSamplesPerBlock), capacity}));
    if (frames == 0) return 0;
    // The header's two samples come first, the older one before the newer.
    for (int32_t c = 0; c < channels; ++c) out[c] = static_cast<int16_t>(sample2[c]);
    if (frames == 1) return 1;
    for (int32_t c = 0; c < channels; ++c) out[channels + c] = static_cast<int16_t>(sample1[c]);
    const uint8_t* nibbles = block + header;
    // The subtraction relies on the early returns above: with fewer than two frames it would wrap
    // to a huge count.
    const uint32_t total = (frames - 2) * static_cast<uint32_t>(channels);
    for (uint32_t n = 0; n < total; ++n) {
        // Codes alternate between channels and the high half of a byte comes first, so a stereo
        // byte holds one frame, while a mono byte holds two successive frames.
        const int32_t c = static_cast<int32_t>(n % static_cast<uint32_t>(channels));
        const uint8_t byte = nibbles[n / 2];
        const int32_t code = (n % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
        // The four bits are a two's complement number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        // The unsigned code is still needed as the index into ADAPTATION.
        const int32_t signedCode = code >= 8 ? code - 16 : code;
        // In 64 bits: the coefficients come from the file.
        int64_t predicted = (static_cast<int64_t>(sample1[c]) * coefficient1[c] +
                             static_cast<int64_t>(sample2[c]) * coefficient2[c]) >> 8;
        // Coefficients and adaptation factors are in 256ths. With coefficients 256 and 0, a newer
        // sample of 100, a step of 16 and code 3, the prediction is 100 + 3 * 16 = 148; the step
        // would become 230 * 16 / 256 = 14 and is raised to the minimum of 16.
        predicted += static_cast<int64_t>(signedCode) * delta[c];
        predicted = std::clamp<int64_t>(predicted, -32768, 32767);
        // The clamped value, not the raw prediction, becomes history, and the older sample has to
        // be shifted before the newer one is replaced.
        sample2[c] = sample1[c];
        sample1[c] = static_cast<int32_t>(predicted);
        // An encoder's steps stay far below the cap; a hostile block's would grow past 32 bits.
        delta[c] = std::clamp((ADAPTATION[code] * delta[c]) >> 8, 16, MAX_ADPCM_DELTA);
        out[(2 + n / channels) * channels + c] = static_cast<int16_t>(predicted);
    }
    return frames;
}

// ---- Volume meter ----

bool cVolumeMeter::Accepts(uint32_t channels, uint32_t outputChannels) const {
    return outputChannels == 0 || outputChannels == channels;
}

// The meter has nothing to set, so every block is refused.
int32_t cVolumeMeter::SetParameters(const void*, uint32_t) { return AUDIO_E_INVALID_CALL; }

int32_t cVolumeMeter::GetParameters(void* parameters, uint32_t bytes) const {
    if (!parameters || bytes != sizeof(tVolumeMeterLevels)) return AUDIO_E_INVALID_CALL;
    tVolumeMeterLevels* levels = static_cast<tVolumeMeterLevels*>(parameters);
    // The caller states how many entries its arrays hold. Either array may be null, and entries
    // beyond the last measured channels read 0.
    const uint32_t count = std::min(levels->mChannelCount, static_cast<uint32_t>(MAX_CHANNELS));
    for (uint32_t c = 0; c < count; ++c) {
        if (levels->mPeakLevels) levels->mPeakLevels[c] = c < mChannels ? mPeak[c] : 0.0f;
        if (levels->mRmsLevels) levels->mRmsLevels[c] = c < mChannels ? mRms[c] : 0.0f;
    }
    return AUDIO_OK;
}

void cVolumeMeter::Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t) {
    // Each pass replaces the previous levels, so a reader sees the most recent pass alone, with no
    // hold or decay. A pass of zero frames reports 0.
    mChannels = std::min(channels, static_cast<uint32_t>(MAX_CHANNELS));
    for (uint32_t c = 0; c < mChannels; ++c) {
        const float* samples = data + static_cast<size_t>(c) * stride;
        float peak = 0.0f;
        double sum = 0.0;
        for (uint32_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        mPeak[c] = peak;
        mRms[c] = frames ? static_cast<float>(std::sqrt(sum / frames)) : 0.0f;
    }
}

// ---- Limiter ----

bool cLimiter::Accepts(uint32_t channels, uint32_t outputChannels) const {
    return outputChannels == 0 || outputChannels == channels;
}

int32_t cLimiter::SetParameters(const void* parameters, uint32_t bytes) {
    if (!parameters || bytes != sizeof(tLimiterParameters)) return AUDIO_E_INVALID_CALL;
    tLimiterParameters value;
    // Copying into a local first keeps the current settings intact when a value is out of range.
    // Unlike the reverb, the limiter refuses such values rather than clamping them.
    std::memcpy(&value, parameters, sizeof(value));
    if (value.mRelease < LIMITER_MIN_RELEASE || value.mRelease > LIMITER_MAX_RELEASE ||
        value.mLoudness < LIMITER_MIN_LOUDNESS || value.mLoudness > LIMITER_MAX_LOUDNESS)
        return AUDIO_E_INVALID_CALL;
    mParameters = value;
    return AUDIO_OK;
}

int32_t cLimiter::GetParameters(void* parameters, uint32_t bytes) const {
    if (!parameters || bytes != sizeof(tLimiterParameters)) return AUDIO_E_INVALID_CALL;
    std::memcpy(parameters, &mParameters, sizeof(mParameters));
    return AUDIO_OK;
}

void cLimiter::Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) {
    const float ceiling = std::min(1.0f, static_cast<float>(mParameters.mLoudness) / 1000.0f);
    const float releaseSeconds = static_cast<float>(mParameters.mRelease) * 0.01f;
    // The share of the remaining distance to unity gain regained per frame. A release of 10 means
    // 0.1 s, or 4800 frames at 48000 Hz, so about 1/4800 of the gap closes each frame.
    const float recover = 1.0f - std::exp(-1.0f / (releaseSeconds * static_cast<float>(std::max(1u, sampleRate))));
    for (uint32_t i = 0; i < frames; ++i) {
        float peak = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(data[c * stride + i]));
        // Instant attack, linked across channels, so no sample leaves above the ceiling.
        const float wanted = peak * mGain > ceiling ? ceiling / peak : 1.0f;
        // With a ceiling of 1 and a gain of 1, a peak of 2 drops the gain to 0.5 at once. A
        // following peak of 0.5 stays under the ceiling, so the gain creeps back towards 1.
        if (wanted < mGain)
            mGain = wanted;
        else
            mGain = std::min(wanted, mGain + (1.0f - mGain) * recover);
        for (uint32_t c = 0; c < channels; ++c) {
            float& sample = data[c * stride + i];
            // The clamp is still needed: a recovery step can lift the gain slightly past what this
            // frame's peak allows, and rounding can do the same.
            sample = std::clamp(sample * mGain, -ceiling, ceiling);
        }
    }
}

// ---- Reverb ----

float cReverb::tLine::Read(uint32_t delay) const {
    const size_t size = mData.size();
    if (size == 0) return 0.0f;
    // mPosition is the next slot to write, so a delay of 1 is the newest value. In a line of 8 at
    // position 2, a delay of 3 reads slot 7. Adding the size keeps the unsigned subtraction from
    // wrapping, and a delay of 0 or a full length yields the oldest value.
    return mData[(mPosition + size - (delay % size)) % size];
}

void cReverb::tLine::Write(float value) {
    if (mData.empty()) return;
    mData[mPosition] = value;
    mPosition = (mPosition + 1) % static_cast<uint32_t>(mData.size());
}

bool cReverb::Accepts(uint32_t channels, uint32_t outputChannels) const {
    // There is state for two channels, and the output count has to match or be 0.
    return (channels == 1 || channels == 2) && (outputChannels == 0 || outputChannels == channels);
}

int32_t cReverb::SetParameters(const void* parameters, uint32_t bytes) {
    if (!parameters || bytes != sizeof(tReverbParameters)) return AUDIO_E_INVALID_CALL;
    tReverbParameters value;
    std::memcpy(&value, parameters, sizeof(value));
    const bool finite = std::isfinite(value.mWetDryMix) && std::isfinite(value.mRoomRolloffFactor) &&
                        std::isfinite(value.mDecayTime) && std::isfinite(value.mDecayHFRatio) &&
                        std::isfinite(value.mReflectionsDelay) && std::isfinite(value.mReverbDelay) &&
                        std::isfinite(value.mDiffusion) && std::isfinite(value.mDensity) &&
                        std::isfinite(value.mHFReference);
    // Has to precede the clamping, because std::clamp lets a NaN through unchanged.
    if (!finite) return AUDIO_E_INVALID_CALL;
    // The I3DL2 ranges.
    value.mWetDryMix = std::clamp(value.mWetDryMix, 0.0f, 100.0f);
    value.mRoom = std::clamp(value.mRoom, -10000, 0);
    value.mRoomHF = std::clamp(value.mRoomHF, -10000, 0);
    value.mDecayTime = std::clamp(value.mDecayTime, 0.1f, 20.0f);
    value.mDecayHFRatio = std::clamp(value.mDecayHFRatio, 0.1f, 2.0f);
    value.mReflections = std::clamp(value.mReflections, -10000, 1000);
    value.mReflectionsDelay = std::clamp(value.mReflectionsDelay, 0.0f, 0.3f);
    value.mReverb = std::clamp(value.mReverb, -10000, 2000);
    value.mReverbDelay = std::clamp(value.mReverbDelay, 0.0f, 0.1f);
    value.mDiffusion = std::clamp(value.mDiffusion, 0.0f, 100.0f);
    value.mDensity = std::clamp(value.mDensity, 0.0f, 100.0f);
    value.mHFReference = std::clamp(value.mHFReference, 20.0f, 20000.0f);
    mParameters = value;
    // Defers the recalculation to the next Prepare, which knows the sample rate.
    mDirty = true;
    return AUDIO_OK;
}

int32_t cReverb::GetParameters(void* parameters, uint32_t bytes) const {
    if (!parameters || bytes != sizeof(tReverbParameters)) return AUDIO_E_INVALID_CALL;
    std::memcpy(parameters, &mParameters, sizeof(mParameters));
    return AUDIO_OK;
}

void cReverb::Prepare(uint32_t sampleRate) {
    // A new rate resizes and silences the delay lines, dropping any ringing tail. A mere parameter
    // change keeps their contents, so the tail continues under the new settings.
    if (sampleRate != mSampleRate) {
        mSampleRate = sampleRate;
        // Room for the longest pre-delay (0.3 s + 0.1 s) and the longest comb and all-pass lines.
        const size_t preDelay = static_cast<size_t>(sampleRate) * 41 / 100 + 1;
        // The longest comb delay is 0.0437 + 0.00053 s, well inside 0.06 s. A delay beyond the
        // line's size would wrap in Read and come out too short, so longer delays need this
        // enlarged too.
        const size_t comb = static_cast<size_t>(sampleRate) * 6 / 100 + 1;
        for (tChannel& channel : mChannels) {
            channel.mPreDelay.mData.assign(preDelay, 0.0f);
            channel.mPreDelay.mPosition = 0;
            for (tLine& line : channel.mCombs) line.mData.assign(comb, 0.0f), line.mPosition = 0;
            for (tLine& line : channel.mAllpasses) line.mData.assign(comb, 0.0f), line.mPosition = 0;
            std::fill(std::begin(channel.mCombLow), std::end(channel.mCombLow), 0.0f);
            channel.mInputLow = 0.0f;
        }
        mDirty = true;
    }
    if (!mDirty) return;
    mDirty = false;
    static constexpr float COMB_SECONDS[COMBS] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    static constexpr float ALLPASS_SECONDS[ALLPASSES] = {0.0050f, 0.0017f};
    const float rate = static_cast<float>(sampleRate);
    // Denser rooms space their echoes more closely.
    const float spacing = 1.0f - 0.3f * mParameters.mDensity / 100.0f;
    for (int32_t side = 0; side < 2; ++side) {
        // Slightly longer delays on the second channel keep the two tails from coinciding.
        const float spread = side == 0 ? 0.0f : 0.00053f;
        for (int32_t i = 0; i < COMBS; ++i)
            mCombDelay[side][i] = std::max(1u, static_cast<uint32_t>((COMB_SECONDS[i] * spacing + spread) * rate));
        for (int32_t i = 0; i < ALLPASSES; ++i)
            mAllpassDelay[side][i] = std::max(1u, static_cast<uint32_t>((ALLPASS_SECONDS[i] + spread * 0.5f) * rate));
    }
    // Each comb loses 60 dB over the decay time (at high frequencies over decay time x HF ratio).
    const float decayHigh = mParameters.mDecayTime * mParameters.mDecayHFRatio;
    for (int32_t i = 0; i < COMBS; ++i) {
        // A signal passes the comb once per delay, so the gain per pass is 10^(-3 * delay / decay
        // time). A delay of 0.0297 s with a decay of 1.5 s gives about 0.872. Both channels share
        // the gains of the first channel's delays.
        const float seconds = static_cast<float>(mCombDelay[0][i]) / rate;
        mCombLowGain[i] = std::pow(10.0f, -3.0f * seconds / mParameters.mDecayTime);
        // The ratio may reach 2, which brings this gain closer to 1; the cap keeps the feedback
        // below unity.
        mCombHighGain[i] = std::min(0.999f, std::pow(10.0f, -3.0f * seconds / decayHigh));
    }
    mReflectionsDelayFrames = static_cast<uint32_t>(mParameters.mReflectionsDelay * rate);
    mLateDelayFrames = static_cast<uint32_t>((mParameters.mReflectionsDelay + mParameters.mReverbDelay) * rate);
}

void cReverb::Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) {
    if (sampleRate == 0) return;
    // Must run before any line is read, since it sizes the lines and refreshes the cached delays
    // and gains.
    Prepare(sampleRate);
    const float rate = static_cast<float>(sampleRate);
    const float room = MillibelsToAmplitude(mParameters.mRoom);
    const float reflections = room * MillibelsToAmplitude(mParameters.mReflections);
    // Dividing by the number of combs turns their sum into an average.
    const float late = room * MillibelsToAmplitude(mParameters.mReverb) / static_cast<float>(COMBS);
    const float roomHigh = MillibelsToAmplitude(mParameters.mRoomHF);
    const float wet = mParameters.mWetDryMix / 100.0f;
    // Coefficient of a one-pole low-pass at the reference frequency: 5000 Hz at 48000 Hz gives
    // about 0.48. The combs use the same split for damping.
    const float inputSplit = 1.0f - std::exp(-6.2831853f * mParameters.mHFReference / rate);
    const float dampSplit = inputSplit;
    const float allpass = 0.3f + 0.4f * mParameters.mDiffusion / 100.0f;
    for (uint32_t c = 0; c < channels && c < 2; ++c) {
        tChannel& channel = mChannels[c];
        float* samples = data + static_cast<size_t>(c) * stride;
        for (uint32_t i = 0; i < frames; ++i) {
            const float dry = samples[i];
            // The room's high-frequency level: the part above the reference is scaled.
            channel.mInputLow += inputSplit * (dry - channel.mInputLow);
            const float input = channel.mInputLow + roomHigh * (dry - channel.mInputLow);
            channel.mPreDelay.Write(input);
            // The input has just been written, so the extra 1 makes a delay of zero frames return
            // the current sample.
            const float early = channel.mPreDelay.Read(mReflectionsDelayFrames + 1);
            const float lateInput = channel.mPreDelay.Read(mLateDelayFrames + 1);
            float sum = 0.0f;
            for (int32_t k = 0; k < COMBS; ++k) {
                // Combs and all-passes read before they write, so here the delay needs no extra 1.
                const float delayed = channel.mCombs[k].Read(mCombDelay[c][k]);
                channel.mCombLow[k] += dampSplit * (delayed - channel.mCombLow[k]);
                const float high = delayed - channel.mCombLow[k];
                // The low and high parts of the echo are fed back with separate gains, which lets
                // high frequencies decay at their own pace.
                channel.mCombs[k].Write(lateInput + channel.mCombLow[k] * mCombLowGain[k] + high * mCombHighGain[k]);
                sum += delayed;
            }
            for (int32_t k = 0; k < ALLPASSES; ++k) {
                const float delayed = channel.mAllpasses[k].Read(mAllpassDelay[c][k]);
                // Feeding the delayed value forward and back with the same factor smears the
                // echoes in time while leaving the level even across frequencies.
                const float in = sum + allpass * delayed;
                channel.mAllpasses[k].Write(in);
                sum = delayed - allpass * in;
            }
            const float value = reflections * early + late * sum;
            // A non-finite wet value is replaced by silence so that the dry share still gets
            // through.
            samples[i] = dry * (1.0f - wet) + (std::isfinite(value) ? value : 0.0f) * wet;
        }
    }
}

}  // namespace audio
