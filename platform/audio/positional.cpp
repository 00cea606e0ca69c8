// The positional calculation: constant-power panning between the neighbouring speakers of the ring by
// the sound's azimuth around the listener, spread over every speaker inside the inner radius, distance
// curves over the normalised distance, and the Doppler factor of the two velocities along the line.
#include "platform/audio/positional.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace audio {

namespace {

// Turns the geometry of a listener and an emitter into mixing values: a gain matrix, low-pass and
// reverb levels, and a pitch factor. CalculatePositional first derives the distance, its scaled
// form and the cone factors, then fills the outputs whose flags are set. For the matrix, each
// source channel gets its own direction, which Pan and Spread turn into speaker gains that are
// blended and scaled by the volume. Nothing is kept between calls.
constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

tVector3 Sub(const tVector3& a, const tVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
tVector3 Add(const tVector3& a, const tVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
tVector3 Scale(const tVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const tVector3& a, const tVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
tVector3 Cross(const tVector3& a, const tVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const tVector3& a) { return std::sqrt(Dot(a, a)); }
// A vector of no length (or not finite) gives the fallback.
tVector3 Normalised(const tVector3& a, const tVector3& fallback) {
    // Squaring happens first, so very large components overflow to infinity and also end in the
    // fallback. The negated comparison catches a length that is not a number.
    const float length = Length(a);
    if (!(length > 1e-20f) || !std::isfinite(length)) return fallback;
    return Scale(a, 1.0f / length);
}

// The five full-range speakers of six channels round the ring by rising azimuth (clockwise from the
// front): centre, front right, back right, back left, front left.
struct tSpeaker {
    int32_t mChannel;
    float mAzimuth;
};
// Must stay sorted by azimuth, as Pan walks neighbouring pairs. Channel 3, the low-frequency one,
// has no direction and is left out.
constexpr tSpeaker RING6[] = {
    {2, 0.0f}, {1, PI / 6.0f}, {5, 110.0f * PI / 180.0f}, {4, 250.0f * PI / 180.0f}, {0, 11.0f * PI / 6.0f},
};
constexpr int32_t RING6_COUNT = 5;
constexpr int32_t LOW_FREQUENCY_CHANNEL = 3;

// Constant-power gains of one direction (azimuth in 0..2pi) over the destination's speakers.
void Pan(float azimuth, uint32_t destination, float* gains) {
    if (destination == 2) {
        // Maps left to right onto a quarter circle, so the squares of the gains sum to 1. Straight
        // ahead gives 0.707 on both sides, a quarter turn right gives 0 and 1, and behind sounds
        // the same as in front.
        const float angle = (std::sin(azimuth) + 1.0f) * (PI / 4.0f);
        gains[0] = std::cos(angle);
        gains[1] = std::sin(angle);
        return;
    }
    for (int32_t k = 0; k < RING6_COUNT; ++k) {
        const tSpeaker& from = RING6[k];
        const tSpeaker& to = RING6[(k + 1) % RING6_COUNT];
        // The last pair runs from front left at 330 degrees over the top to the centre, whose
        // azimuth counts as 360 here.
        const float end = k + 1 < RING6_COUNT ? to.mAzimuth : to.mAzimuth + TWO_PI;
        float a = azimuth;
        if (k + 1 == RING6_COUNT && a < from.mAzimuth) a += TWO_PI;
        if (a < from.mAzimuth || a > end) continue;
        // Share of the way between the two speakers. Azimuth 70 degrees lies midway between 30 and
        // 110, so t is 0.5 and channels 1 and 5 both get 0.707. Other gains are not written, so
        // the caller must pass zeros.
        const float t = (a - from.mAzimuth) / (end - from.mAzimuth);
        gains[from.mChannel] = std::cos(t * PI * 0.5f);
        gains[to.mChannel] = std::sin(t * PI * 0.5f);
        return;
    }
    gains[2] = 1.0f;  // not reached for an azimuth in range
}

void Spread(uint32_t destination, float* gains) {
    if (destination == 2) {
        gains[0] = gains[1] = std::sqrt(0.5f);
        return;
    }
    // Five equal gains of about 0.447 have squares that sum to 1, the same power as Pan gives.
    const float each = 1.0f / std::sqrt(static_cast<float>(RING6_COUNT));
    for (const tSpeaker& speaker : RING6) gains[speaker.mChannel] = each;
}

}  // namespace

// Linear between points, which must be sorted by rising distance, and held flat beyond both ends.
// With points (0, 1) and (1, 0), x = 0.25 gives 0.75. Two points at one distance make a step, and
// x exactly there takes the earlier value.
float EvaluateDistanceCurve(const tDistanceCurve& curve, float x) {
    if (curve.mPoints == nullptr || curve.mCount == 0) return 0.0f;
    const tDistanceCurvePoint* points = curve.mPoints;
    // Written as a negation so that an x that is not a number also gets the first value.
    if (!(x > points[0].mDistance)) return points[0].mValue;
    for (uint32_t i = 1; i < curve.mCount; ++i) {
        if (x > points[i].mDistance) continue;
        const float span = points[i].mDistance - points[i - 1].mDistance;
        // With sorted finite points the span is positive, as x lies above the previous point but
        // not above this one; the test guards the division.
        if (!(span > 0.0f)) return points[i].mValue;
        const float t = (x - points[i - 1].mDistance) / span;
        return points[i - 1].mValue + (points[i].mValue - points[i - 1].mValue) * t;
    }
    return points[curve.mCount - 1].mValue;
}

// Rejects bad arguments before touching the result. After that, mDistance is always filled, and
// outputs whose flag is missing keep their defaults.
int32_t CalculatePositional(const tPositionalListener& listener, const tPositionalEmitter& emitter, uint32_t flags,
                            uint32_t sourceChannels, uint32_t destinationChannels, tPositionalResult* result) {
    if (result == nullptr || sourceChannels < 1 || sourceChannels > MAX_POSITIONAL_CHANNELS ||
        (destinationChannels != 2 && destinationChannels != MAX_POSITIONAL_CHANNELS))
        return AUDIO_E_INVALID_CALL;
    *result = tPositionalResult();
    const tVector3 toEmitter = Sub(emitter.mPosition, listener.mPosition);
    const float distance = Length(toEmitter);
    result->mDistance = distance;
    const float scaler = emitter.mCurveDistanceScaler > 0.0f ? emitter.mCurveDistanceScaler : 1.0f;
    // Curves read this scaled distance: 30 units with a scaler of 10 give x = 3. The inner radius
    // further down is compared with the unscaled distance.
    const float x = distance / scaler;

    // The cone: the listener's angle off the emitter's front, inner to outer values between the halves.
    float coneVolume = 1.0f, coneLowPass = 1.0f, coneReverb = 1.0f;
    if (emitter.mCone != nullptr && emitter.mCone->mOuterAngle > 0.0f && distance > 1e-20f) {
        const tPositionalCone& cone = *emitter.mCone;
        const tVector3 front = Normalised(emitter.mFront, {0.0f, 0.0f, 1.0f});
        // The minus turns the line round to run from emitter to listener. Rounding can push the
        // cosine just past 1, where acos has no result, hence the clamp.
        const float cosine = std::clamp(-Dot(front, toEmitter) / distance, -1.0f, 1.0f);
        const float angle = std::acos(cosine);
        // Cone angles are full openings, so they are halved. With 60 and 120 degrees the halves
        // are 30 and 60, and a listener at 45 gets t = 0.5. The outer half is never less than the
        // inner.
        const float inner = cone.mInnerAngle * 0.5f, outer = std::max(cone.mOuterAngle * 0.5f, inner);
        float t = angle <= inner ? 0.0f : (angle >= outer ? 1.0f : (angle - inner) / (outer - inner));
        if (!(outer > inner)) t = angle <= inner ? 0.0f : 1.0f;
        coneVolume = cone.mInnerVolume + (cone.mOuterVolume - cone.mInnerVolume) * t;
        coneLowPass = cone.mInnerLowPass + (cone.mOuterLowPass - cone.mInnerLowPass) * t;
        coneReverb = cone.mInnerReverb + (cone.mOuterReverb - cone.mInnerReverb) * t;
    }

    // Without a curve the volume is full up to x = 1 and then falls as 1/x, so x = 3 gives a
    // third.
    const float volume =
        (emitter.mVolumeCurve != nullptr ? EvaluateDistanceCurve(*emitter.mVolumeCurve, x) : (x <= 1.0f ? 1.0f : 1.0f / x)) *
        coneVolume;

    if ((flags & POSITIONAL_MATRIX) != 0) {
        const tVector3 front = Normalised(listener.mFront, {0.0f, 0.0f, 1.0f});
        const tVector3 top = Normalised(listener.mTop, {0.0f, 1.0f, 0.0f});
        // Top cross front points right in these axes: y cross z is x. If the two are parallel the
        // product has no length and the x axis is used.
        const tVector3 right = Normalised(Cross(top, front), {1.0f, 0.0f, 0.0f});
        const tVector3 emitterFront = Normalised(emitter.mFront, {0.0f, 0.0f, 1.0f});
        const tVector3 emitterRight =
            Normalised(Cross(Normalised(emitter.mTop, {0.0f, 1.0f, 0.0f}), emitterFront), {1.0f, 0.0f, 0.0f});
        // Rises from 0 at the inner radius to 1 at the listener: radius 4 and distance 1 give
        // 0.75.
        const float spreadNear = emitter.mInnerRadius > 0.0f && distance < emitter.mInnerRadius
                                     ? 1.0f - distance / emitter.mInnerRadius
                                     : 0.0f;
        const float lowFrequency = emitter.mLowFrequencyCurve != nullptr
                                       ? EvaluateDistanceCurve(*emitter.mLowFrequencyCurve, x) * coneVolume
                                       : volume;
        for (uint32_t s = 0; s < sourceChannels; ++s) {
            tVector3 direction = toEmitter;
            if (sourceChannels > 1 && emitter.mChannelRadius > 0.0f) {
                const float azimuth = emitter.mChannelAzimuths[s];
                const tVector3 offset = Add(Scale(emitterRight, std::sin(azimuth)), Scale(emitterFront, std::cos(azimuth)));
                // Sets each channel on a circle around the emitter, azimuth 0 at its front and a
                // quarter turn at its right, so the channels pan separately.
                direction = Add(direction, Scale(offset, emitter.mChannelRadius));
            }
            // Projecting onto right and front drops the height, so only the horizontal direction
            // steers the panning.
            const float across = Dot(direction, right), along = Dot(direction, front);
            float spread = spreadNear;
            if (std::sqrt(across * across + along * along) <= 1e-6f) spread = 1.0f;  // above, below or at the ear
            float azimuth = std::atan2(across, along);
            // atan2 gives -pi to pi and Pan expects 0 to 2pi: a sound at the left moves from -90
            // to 270 degrees.
            if (azimuth < 0.0f) azimuth += TWO_PI;
            float panned[MAX_POSITIONAL_CHANNELS] = {};
            float spreadGains[MAX_POSITIONAL_CHANNELS] = {};
            if (spread < 1.0f) Pan(azimuth, destinationChannels, panned);
            if (spread > 0.0f) Spread(destinationChannels, spreadGains);
            float* row = result->mMatrix + s * destinationChannels;
            // A straight blend of both gain sets. In stereo, a sound hard right with spread 0.75
            // and volume 1 gets 0.53 left and 0.78 right.
            for (uint32_t d = 0; d < destinationChannels; ++d)
                row[d] = ((1.0f - spread) * panned[d] + spread * spreadGains[d]) * volume;
            // Neither Pan nor Spread writes this channel, so it is set from its own level,
            // whatever the direction.
            if (destinationChannels == MAX_POSITIONAL_CHANNELS) row[LOW_FREQUENCY_CHANNEL] = lowFrequency;
        }
    }
    if ((flags & POSITIONAL_LOW_PASS_DIRECT) != 0)
        result->mLowPassDirect = (emitter.mLowPassDirectCurve != nullptr
                                      ? EvaluateDistanceCurve(*emitter.mLowPassDirectCurve, x)
                                      : 1.0f) *
                                 coneLowPass;
    if ((flags & POSITIONAL_LOW_PASS_REVERB) != 0)
        result->mLowPassReverb =
            emitter.mLowPassReverbCurve != nullptr ? EvaluateDistanceCurve(*emitter.mLowPassReverbCurve, x) : 1.0f;
    // Without a curve the reverb falls in a straight line from 1 at the listener to 0 at x = 1.
    if ((flags & POSITIONAL_REVERB) != 0)
        result->mReverbLevel = (emitter.mReverbCurve != nullptr ? EvaluateDistanceCurve(*emitter.mReverbCurve, x)
                                                                 : std::clamp(1.0f - x, 0.0f, 1.0f)) *
                               coneReverb;
    // At zero distance there is no line to measure speeds along, so the factor keeps its default.
    if ((flags & POSITIONAL_DOPPLER) != 0 && distance > 1e-20f) {
        // Speeds along the line from the listener to the emitter, kept below the speed of sound so the
        // factor stays finite and positive.
        const tVector3 line = Scale(toEmitter, 1.0f / distance);
        const float limit = SPEED_OF_SOUND - 1.0f;
        const float listenerSpeed = std::clamp(Dot(listener.mVelocity, line) * emitter.mDopplerScaler, -limit, limit);
        const float emitterSpeed = std::clamp(Dot(emitter.mVelocity, line) * emitter.mDopplerScaler, -limit, limit);
        // Positive speeds point from listener to emitter. An emitter approaching at a fifth of the
        // speed of sound counts as negative, giving 1 / 0.8 = 1.25, a higher pitch.
        const float factor = (SPEED_OF_SOUND + listenerSpeed) / (SPEED_OF_SOUND + emitterSpeed);
        result->mDopplerFactor = std::isfinite(factor) ? factor : 1.0f;
    }
    return AUDIO_OK;
}

}  // namespace audio
