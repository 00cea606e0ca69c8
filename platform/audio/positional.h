// The positional calculation: where a sound sits around the listener, as levels for the output's
// speakers, distance-driven filter and reverb values, and the Doppler factor. A pure function of the
// listener, the emitter, its distance curves and cone, the calculation flags and the channel counts; it
// touches no device. Vectors are in the calculation's own frame: y up, and the listener's right is
// top x front (the caller converts its world's handedness before it hands vectors in).
#pragma once

#include <cstdint>

namespace audio {

struct tVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr float SPEED_OF_SOUND = 343.5f;  // metres a second
constexpr int32_t MAX_POSITIONAL_CHANNELS = 6;
constexpr int32_t MAX_POSITIONAL_COEFFICIENTS = MAX_POSITIONAL_CHANNELS * MAX_POSITIONAL_CHANNELS;

struct tPositionalListener {
    tVector3 mPosition;
    tVector3 mVelocity;
    tVector3 mFront{0.0f, 0.0f, 1.0f};
    tVector3 mTop{0.0f, 1.0f, 0.0f};
};

// A curve over the normalised distance (distance / curve distance scaler): points with rising distance
// from 0 to 1, linear between them, the end values beyond the ends.
struct tDistanceCurvePoint {
    float mDistance = 0.0f;
    float mValue = 0.0f;
};
struct tDistanceCurve {
    const tDistanceCurvePoint* mPoints = nullptr;
    uint32_t mCount = 0;
};

// The emitter's cone; angles in radians. A cone whose outer angle is 0 has no effect.
struct tPositionalCone {
    float mInnerAngle = 0.0f;
    float mOuterAngle = 0.0f;
    float mInnerVolume = 0.0f;
    float mOuterVolume = 1.0f;
    float mInnerLowPass = 0.0f;
    float mOuterLowPass = 1.0f;
    float mInnerReverb = 0.0f;
    float mOuterReverb = 1.0f;
};

struct tPositionalEmitter {
    const tPositionalCone* mCone = nullptr;
    tVector3 mPosition;
    tVector3 mVelocity;
    tVector3 mFront{0.0f, 0.0f, 1.0f};
    tVector3 mTop{0.0f, 1.0f, 0.0f};
    // Within the inner radius the sound spreads over every speaker, fully so at its centre.
    float mInnerRadius = 0.0f;
    float mInnerRadiusAngle = 0.0f;
    uint32_t mChannelCount = 1;
    // A multichannel emitter's channels stand this far from its centre, at their azimuths (radians,
    // clockwise from the emitter's front).
    float mChannelRadius = 0.0f;
    float mChannelAzimuths[MAX_POSITIONAL_CHANNELS] = {};
    // Absent curves: the volume falls with the inverse of the normalised distance beyond 1, the
    // low-frequency row follows the volume, the low-pass values stay open (1) and the reverb level
    // falls from 1 to 0 over the normalised distance.
    const tDistanceCurve* mVolumeCurve = nullptr;
    const tDistanceCurve* mLowFrequencyCurve = nullptr;
    const tDistanceCurve* mLowPassDirectCurve = nullptr;
    const tDistanceCurve* mLowPassReverbCurve = nullptr;
    const tDistanceCurve* mReverbCurve = nullptr;
    float mCurveDistanceScaler = 1.0f;  // a scaler not above 0 reads as 1
    float mDopplerScaler = 1.0f;
};

// What to calculate.
enum : uint32_t {
    POSITIONAL_MATRIX = 0x01,
    POSITIONAL_LOW_PASS_DIRECT = 0x08,
    POSITIONAL_LOW_PASS_REVERB = 0x10,
    POSITIONAL_REVERB = 0x20,
    POSITIONAL_DOPPLER = 0x40,
};

struct tPositionalResult {
    // Source-major: source channel s feeds output channel d with mMatrix[s * destination channels + d].
    float mMatrix[MAX_POSITIONAL_COEFFICIENTS] = {};
    float mLowPassDirect = 1.0f;
    float mLowPassReverb = 1.0f;
    float mReverbLevel = 0.0f;
    float mDopplerFactor = 1.0f;
    float mDistance = 0.0f;  // listener to emitter, world units
};

// The value of a curve at a normalised distance; 0 for a curve without points.
float EvaluateDistanceCurve(const tDistanceCurve& curve, float x);

// Fills the result for the flags asked. The destination is 2 (front left and right) or 6 channels
// (front left, front right, centre, low frequency, back left, back right); the sources 1 to 6.
// AUDIO_E_INVALID_CALL (result untouched) for other counts or a missing result.
int32_t CalculatePositional(const tPositionalListener& listener, const tPositionalEmitter& emitter, uint32_t flags,
                            uint32_t sourceChannels, uint32_t destinationChannels, tPositionalResult* result);

}  // namespace audio
