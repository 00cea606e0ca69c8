// The signal processing of the mixer graph: the state-variable filter, the resampler's sample readers,
// and the effects (volume meter, limiter, reverb). Known to the audio layer's own sources and tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"

namespace audio {

// The state-variable filter of voices and sends, per channel:
//   low = F band' + low',  high = x - low' - Q band',  band = F high + band'
// with the low-pass, band-pass, high-pass or notch (low + high) output. A low-pass at F = 1 is open.
struct tFilterState {
    float mLow[MAX_CHANNELS] = {};
    float mBand[MAX_CHANNELS] = {};
};
bool IsFilterOpen(const tFilterParameters& parameters);
// Planar data: channel c's frames start at c * stride.
void ApplyFilter(const tFilterParameters& parameters, tFilterState& state, float* data, uint32_t channels,
                 uint32_t frames, uint32_t stride);

// The effects behind cEffect.
class cEffectImpl : public cEffect {
public:
    // Whether the effect can run on a voice of these channels with this many output channels.
    virtual bool Accepts(uint32_t channels, uint32_t outputChannels) const = 0;
    virtual int32_t SetParameters(const void* parameters, uint32_t bytes) = 0;
    virtual int32_t GetParameters(void* parameters, uint32_t bytes) const = 0;
    // In place, planar; `enabled` false lets an effect that watches (a meter) see nothing.
    virtual void Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) = 0;
};

class cVolumeMeter final : public cEffectImpl {
public:
    bool Accepts(uint32_t channels, uint32_t outputChannels) const override;
    int32_t SetParameters(const void* parameters, uint32_t bytes) override;
    int32_t GetParameters(void* parameters, uint32_t bytes) const override;
    void Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) override;

private:
    uint32_t mChannels = 0;
    float mPeak[MAX_CHANNELS] = {};
    float mRms[MAX_CHANNELS] = {};
};

class cLimiter final : public cEffectImpl {
public:
    bool Accepts(uint32_t channels, uint32_t outputChannels) const override;
    int32_t SetParameters(const void* parameters, uint32_t bytes) override;
    int32_t GetParameters(void* parameters, uint32_t bytes) const override;
    void Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) override;

private:
    tLimiterParameters mParameters;
    float mGain = 1.0f;
};

class cReverb final : public cEffectImpl {
public:
    static constexpr int32_t COMBS = 4;
    static constexpr int32_t ALLPASSES = 2;
    bool Accepts(uint32_t channels, uint32_t outputChannels) const override;
    int32_t SetParameters(const void* parameters, uint32_t bytes) override;
    int32_t GetParameters(void* parameters, uint32_t bytes) const override;
    void Process(float* data, uint32_t channels, uint32_t frames, uint32_t stride, uint32_t sampleRate) override;

private:
    struct tLine {
        std::vector<float> mData;
        uint32_t mPosition = 0;
        float Read(uint32_t delay) const;
        void Write(float value);
    };
    struct tChannel {
        tLine mPreDelay;
        tLine mCombs[COMBS];
        float mCombLow[COMBS] = {};
        tLine mAllpasses[ALLPASSES];
        float mInputLow = 0.0f;
    };
    void Prepare(uint32_t sampleRate);

    tReverbParameters mParameters;
    uint32_t mSampleRate = 0;
    tChannel mChannels[2];
    // Derived at Prepare or when the parameters change.
    uint32_t mCombDelay[2][COMBS] = {};
    float mCombLowGain[COMBS] = {};
    float mCombHighGain[COMBS] = {};
    uint32_t mAllpassDelay[2][ALLPASSES] = {};
    uint32_t mReflectionsDelayFrames = 0;
    uint32_t mLateDelayFrames = 0;
    bool mDirty = true;
};

// Levels in hundredths of a decibel as amplitudes; -10000 and below are silent.
float MillibelsToAmplitude(int32_t millibels);

// One frame of a PCM format at a frame index, as floats: 8-bit samples are unsigned (128 is silence),
// 16-bit signed.
void ReadPcmFrame(const uint8_t* data, uint32_t bitsPerSample, uint32_t channels, uint32_t frame, float* out);

}  // namespace audio
