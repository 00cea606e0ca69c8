// The play parameters that travel with a sound: every event, request state, asset instance and voice
// holds one block. Each setter compares the new value with the stored one within a tolerance and
// records a change in the change mask, so only changed values reach voices; volume (decibels) and
// pitch (octaves) are offsets that add up when an instance's block merges its parents'.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAudioMessage;

// Change-mask bits. Emitter 0's moved bit overlaps the matrix, Doppler, distance and scaler bits, and
// the positioning mask covers every emitter's.
enum : uint32_t {
    AUDIO_PLAY_CHANGED_VOLUME = 0x1,
    AUDIO_PLAY_CHANGED_PITCH = 0x2,
    AUDIO_PLAY_CHANGED_LOOP_COUNT = 0x4,
    AUDIO_PLAY_CHANGED_REVERB_SEND = 0x10,
    AUDIO_PLAY_CHANGED_SECOND_SEND = 0x20,
    AUDIO_PLAY_CHANGED_MATRIX = 0x100,
    AUDIO_PLAY_CHANGED_DOPPLER = 0x200,
    AUDIO_PLAY_CHANGED_DISTANCE = 0x400,
    AUDIO_PLAY_CHANGED_SCALER_A = 0x800,
    AUDIO_PLAY_CHANGED_SCALER_B = 0x1000,
    AUDIO_PLAY_CHANGED_EMITTER_0 = 0x1F00,
    AUDIO_PLAY_CHANGED_POSITIONING = 0x1FF00,
    AUDIO_PLAY_CHANGED_BLEND = 0x1E100,
    AUDIO_PLAY_CHANGED_FILTER_0 = 0x20000,
    AUDIO_PLAY_CHANGED_FILTER_1 = 0x40000,
    AUDIO_PLAY_CHANGED_FILTER_2 = 0x80000,
};

// Positioning modes.
enum : int16_t {
    AUDIO_POSITIONING_PLAIN = 0,
    AUDIO_POSITIONING_EMITTERS = 1,
    AUDIO_POSITIONING_MATRIX = 2,
};

// Filter types of a filter slot.
enum : int32_t {
    AUDIO_FILTER_OPEN = 0,
    AUDIO_FILTER_LOW_PASS = 1,
    AUDIO_FILTER_HIGH_PASS = 2,
};

// The listener as the acoustics code keeps it: its update flag is raised by the setters and cleared at
// the end of every audio-thread pass.
class cAudioListener {
public:
    void SetPosition(const COORD3& position) {
        mPosition = position;
        mUpdated = true;
    }
    void SetVelocity(const COORD3& velocity) {
        mVelocity = velocity;
        mUpdated = true;
    }
    void SetOrientation(const COORD3& front, const COORD3& top) {
        mFront = front;
        mTop = top;
        mUpdated = true;
    }
    void ClearUpdateFlag() { mUpdated = false; }
    bool IsUpdated() const { return mUpdated; }
    const COORD3& GetPosition() const { return mPosition; }
    const COORD3& GetVelocity() const { return mVelocity; }
    const COORD3& GetFront() const { return mFront; }
    const COORD3& GetTop() const { return mTop; }

private:
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mFront{0.0f, 0.0f, 1.0f};
    COORD3 mTop{0.0f, 1.0f, 0.0f};
    bool mUpdated = false;
};

// A 3D emitter as a block refers to it; the acoustics code owns it.
struct cAudioEmitter {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mFront{0.0f, 0.0f, 1.0f};
    COORD3 mTop{0.0f, 1.0f, 0.0f};
    float mRadius = 0.0f;
    float mChannelRadius = 0.0f;
    float mInnerRadius = 0.0f;
    int32_t mZoneId = -1;
    bool mChanged = false;
    float mOutputScaler = 1.0f;
    bool mOccluded = false;
    // The configuration the mixer category's emitter settings fill: the curves by name hash (volume,
    // reverb, low-pass direct, low-pass reverb, low frequency; -1 none), the channel count, the curves'
    // distance scaler, the volume, the filter mode, a further filter setting and the channel azimuths.
    static constexpr int32_t CURVES = 5;
    static constexpr int32_t AZIMUTHS = 6;
    uint32_t mCurves[CURVES] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t mChannelCount = 1;
    float mCurveDistanceScaler = 1.0f;
    float mVolume = 1.0f;  // a linear scale of the positional levels
    int32_t mFilterMode = 0;
    float mFilterScaler = 0.0f;
    float mAzimuths[AZIMUTHS] = {};
    // Appends the record's fields to a play or modify message: "EnvironmentId" (its zone), "Position",
    // "Velocity", "Front" and "Top".
    void WriteToMessage(cAudioMessage& message) const;
};

class cAudioPlayParams {
public:
    static constexpr int32_t MAX_EMITTERS = 5;
    static constexpr int32_t SPEAKERS = 6;  // left, right, centre, low frequency, surround left and right
    static constexpr int32_t LOW_FREQUENCY_SPEAKER = 3;
    static constexpr int32_t MAX_MATRIX_COEFFICIENTS = 36;
    static constexpr int32_t FILTER_SLOTS = 3;
    static constexpr int32_t LOOP_FOREVER = 255;
    static constexpr uint32_t DISABLED_AT_RESET = AUDIO_PLAY_CHANGED_FILTER_0;
    static constexpr uint16_t SURROUND_FLAG_20 = 0x20;
    static constexpr uint16_t SURROUND_FLAG_MATRIX = 0x100;

    static constexpr float VOLUME_TOLERANCE = 0.0001f;
    static constexpr float PITCH_TOLERANCE = 0.000015f;
    static constexpr float REVERB_SEND_TOLERANCE = 0.000230232f;
    static constexpr float MATRIX_TOLERANCE = 0.000230232f;
    static constexpr float SCALER_TOLERANCE = 0.0001f;
    static constexpr float SECOND_SEND_TOLERANCE = 0.0001f;
    static constexpr float FILTER_VALUE1_TOLERANCE = 0.5f;
    static constexpr float FILTER_VALUE2_TOLERANCE = 0.0001f;
    static constexpr float DISTANCE_TOLERANCE = 0.000015f;
    static constexpr float DOPPLER_MAX = 1e20f;

    // The steps below which AddVolume, AddPitch, AddReverbSend and AddSecondSend (and Merge) change
    // nothing; process-wide.
    static inline float sVolumeStepTolerance = 1e-20f;
    static inline float sPitchStepTolerance = 1e-20f;
    static inline float sReverbSendStepTolerance = 1e-20f;
    static inline float sSecondSendStepTolerance = 1e-20f;

    struct tFilter {
        int32_t mType = AUDIO_FILTER_OPEN;
        float mFrequency = 0.0f;  // the first value
        float mValue = 0.0f;      // the second value
    };

    cAudioPlayParams() { Reset(); }
    cAudioPlayParams(const cAudioPlayParams&) = default;
    cAudioPlayParams& operator=(const cAudioPlayParams&) = default;
    virtual ~cAudioPlayParams() = default;

    // Parameters by name hash: "Volume", "Amplitude" and "Pitch"; any other key reads 0 and writes
    // nothing.
    virtual float GetParameter(uint32_t keyHash) const;
    virtual void SetParameter(uint32_t keyHash, float value);

    void Reset();

    // A value that is not finite never reaches the block: the current one stays.
    void SetVolume(float decibels);
    void SetPitch(float octaves);
    void AddVolume(float step);
    void AddPitch(float step);
    void SetLoopCount(int32_t count);
    void DecrementLoopCount();
    void SetMixerCategory(int32_t category) { mMixerCategory = category; }
    void SetBankId(int32_t bank) { mBankId = static_cast<int16_t>(bank); }

    void SetPositioning(int32_t mode);
    void AddSurroundFlags(uint16_t bits);
    void RemoveSurroundFlags(uint16_t bits);
    void SetSurroundFlag20(bool on);

    void SetReverbSend(float send);
    void AddReverbSend(float step);
    void SetSecondSend(float send);
    void AddSecondSend(float step);
    void SetDistanceValue(float value);
    void SetOutputScalerA(float scale);
    void SetOutputScalerB(float scale);
    void SetDopplerScaler(float scale);
    void SetFilter(int32_t slot, int32_t type, float value1, float value2);

    void SetOutputMatrix(const float* values, int32_t count);
    void ClearOutputMatrix();
    void SetMatrixCoefficientCount(int32_t count);
    void BlendOutputMatrix(const float (&levels)[SPEAKERS], float weight);
    void SetLowFrequencyLevel(float level);
    void ScaleLowFrequencyLevel(float scale);

    // False (warned) when the block holds five already.
    bool AddEmitter(cAudioEmitter* emitter);
    void SetEmitters(cAudioEmitter* const* emitters, int32_t count);
    void ClearEmitters();
    int32_t GetNumEmitters() const { return mNumEmitters; }
    cAudioEmitter* GetEmitter(int32_t index) const {
        return index >= 0 && index < mNumEmitters ? mEmitters[index] : nullptr;
    }
    bool IsEmitterChanged(int32_t index) const;
    bool IsEmitterOutOfRange(int32_t index) const {
        return index >= 0 && index < MAX_EMITTERS && (mOutOfRangeMask & (1u << index)) != 0;
    }
    // Marks every emitter beyond its radius from the listener; one that has just gone out of range, or
    // that is in range while the listener moved, flags its moved bit.
    void UpdateEmitterRanges(const cAudioListener& listener);

    // The play fields of a play message taken in.
    void ApplyMessage(const cAudioMessage& message);
    // A parent's block taken in: offsets add, positioning follows its mode, filters are set.
    void Merge(const cAudioPlayParams& other);
    // A voice's copy brought up to the source, the change mask telling what moved.
    void SyncFrom(const cAudioPlayParams& source);
    // The block as play fields: all of them, or only what changed (and what is always written).
    void WriteToMessage(cAudioMessage& message, bool changedOnly) const;

    // A bit of the change mask that is set and not disabled.
    bool IsChanged(uint32_t bits) const { return (mChangedFlags & ~mDisabledFlags & bits) != 0; }
    static uint32_t EmitterMovedBit(int32_t index) {
        return index == 0 ? AUDIO_PLAY_CHANGED_EMITTER_0 : 0x2000u << (index - 1);
    }

    uint32_t mChangedFlags;
    uint32_t mDisabledFlags;
    float mVolume;
    float mPitch;
    int32_t mMixerCategory;
    int16_t mLoopCount;
    int16_t mBankId;
    float mReverbSend;
    float mSecondSend;
    cAudioEmitter* mEmitters[MAX_EMITTERS];
    int16_t mNumEmitters;
    uint16_t mSurroundFlags;
    int16_t mPositioning;
    int16_t mNumMatrixCoefficients;
    float mOutputMatrix[MAX_MATRIX_COEFFICIENTS];
    float mDopplerScaler;
    float mDistanceValue;
    float mOutputScalerA;
    float mOutputScalerB;
    tFilter mFilters[FILTER_SLOTS];
    uint8_t mPastCurveEnd;
    uint8_t mOutOfRangeMask;

private:
    void SetSurroundFlags(uint16_t flags);
};
