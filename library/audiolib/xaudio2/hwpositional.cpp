// The back end's positional calculation over the platform's.
#include "library/audiolib/xaudio2/hwpositional.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioparamcurve.h"

namespace {

// The curve store's samples are the calculation's points: (normalised distance, value).
static_assert(std::is_standard_layout_v<tAudioSampledCurve::tPoint> &&
                  sizeof(tAudioSampledCurve::tPoint) == sizeof(audio::tDistanceCurvePoint) &&
                  offsetof(tAudioSampledCurve::tPoint, mX) == offsetof(audio::tDistanceCurvePoint, mDistance) &&
                  offsetof(tAudioSampledCurve::tPoint, mY) == offsetof(audio::tDistanceCurvePoint, mValue),
              "curve samples and distance curve points share their layout");

// Turns one emitter and the listener into play parameters. HWCalculatePositional first lets the
// surround environment update the occlusion state, then fills the platform's listener and emitter
// from it, runs the platform calculation, and writes a speaker matrix, reverb send, Doppler
// factor, two scalers and two filters into the parameters. Curves come from the shared curve store
// by hash and are pointed to, not copied, so the local curve and cone records must live until the
// calculation returns. A missing curve is allowed, and several results are read differently
// without one.
constexpr int32_t OUTPUTS = cAudioPlayParams::SPEAKERS;
constexpr float COEFFICIENT_LIMIT = 2.0f;
constexpr float FILTER_THRESHOLD = 1e-20f;
constexpr float LOW_PASS_MIN = 100.0f, LOW_PASS_MAX = 8000.0f;
constexpr float HIGH_PASS_MIN = 10.0f, HIGH_PASS_MAX = 2000.0f;

// A volume of 1 at both ends, so distance does not attenuate. At file scope because emitters keep
// a pointer to it.
const audio::tDistanceCurvePoint FLAT_POINTS[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
const audio::tDistanceCurve FLAT_CURVE{FLAT_POINTS, 2};

// Flips x to change the handedness of the axes. Positions, velocities and directions must all pass
// through here; one left unconverted would be mirrored left to right against the others.
audio::tVector3 Converted(const COORD3& v) { return {-v.x, v.y, v.z}; }

// One null result covers every reason for having no usable curve: no store, the hash 0xFFFFFFFF,
// an unknown hash, or a curve not ready or empty.
const tAudioSampledCurve* FindStoreCurve(uint32_t hash) {
    const cAudioCurveStore* store = GetAudioCurveStore();
    const tAudioSampledCurve* curve = nullptr;
    if (store == nullptr || hash == 0xFFFFFFFFu || store->FindCurve(hash, &curve) != 0 || curve == nullptr) return nullptr;
    return curve->mReady && curve->mCount > 0 && curve->mPoints != nullptr ? curve : nullptr;
}

// The curve of a configuration's hash at x; the fallback when it is missing.
float CurveValue(uint32_t hash, float x, float fallback) {
    const tAudioSampledCurve* curve = FindStoreCurve(hash);
    return curve != nullptr ? SampledCurveLookup(*curve, x) : fallback;
}

// The filter of an amount G in mode M: open, low-pass falling from 8000 Hz, or high-pass rising from 10 Hz.
void SetFilterFor(cAudioPlayParams& params, int32_t slot, float amount, int32_t mode) {
    // Written as a negated comparison so that NaN opens the filter too. An amount of 0.25 gives a
    // low-pass at 100 + 7900 * 0.75 = 6025 Hz, or a high-pass at 10 + 1990 * 0.25 = 507.5 Hz.
    if (!(amount > FILTER_THRESHOLD))
        params.SetFilter(slot, AUDIO_FILTER_OPEN, 0.0f, 1.0f);
    else if (mode == 0)
        params.SetFilter(slot, AUDIO_FILTER_LOW_PASS, LOW_PASS_MIN + (LOW_PASS_MAX - LOW_PASS_MIN) * (1.0f - amount), 1.0f);
    else
        params.SetFilter(slot, AUDIO_FILTER_HIGH_PASS, HIGH_PASS_MIN + (HIGH_PASS_MAX - HIGH_PASS_MIN) * amount, 1.0f);
}

}  // namespace

void HWFillListener(audio::tPositionalListener& out, const cAudioListener& listener) {
    out.mFront = Converted(listener.GetFront());
    out.mTop = Converted(listener.GetTop());
    out.mPosition = Converted(listener.GetPosition());
    out.mVelocity = Converted(listener.GetVelocity());
}

// The filled emitter points into the caller's curves and cone, so both must outlive its use.
void HWFillEmitter(audio::tPositionalEmitter& out, audio::tDistanceCurve (&curves)[cAudioEmitter::CURVES],
                   audio::tPositionalCone& cone, const cAudioEmitter& emitter, const cAudioPlayParams& params,
                   const tHWOcclusionState& state) {
    // A diffracted sound is placed at the position held in the occlusion state, which must
    // therefore be up to date before this call.
    out.mPosition = Converted(state.mDiffracted ? state.mPosition : emitter.mPosition);
    out.mVelocity = Converted(emitter.mVelocity);
    out.mFront = Converted(emitter.mFront);
    out.mTop = Converted(emitter.mTop);
    out.mChannelRadius = emitter.mChannelRadius;
    out.mInnerRadius = emitter.mInnerRadius;
    out.mInnerRadiusAngle = 0.0f;
    // At least one channel and at most the platform's maximum; the matrix loops of
    // HWCalculatePositional take their size from this clamped count.
    out.mChannelCount = static_cast<uint32_t>(std::clamp(emitter.mChannelCount, 1, audio::MAX_POSITIONAL_CHANNELS));
    out.mCurveDistanceScaler = emitter.mCurveDistanceScaler;
    out.mDopplerScaler = params.mDopplerScaler;
    for (int32_t i = 0; i < cAudioEmitter::AZIMUTHS; ++i) out.mChannelAzimuths[i] = emitter.mAzimuths[i];
    const audio::tDistanceCurve* found[cAudioEmitter::CURVES] = {};
    for (int32_t i = 0; i < cAudioEmitter::CURVES; ++i) {
        curves[i] = audio::tDistanceCurve();
        const tAudioSampledCurve* curve = FindStoreCurve(emitter.mCurves[i]);
        if (curve == nullptr) continue;
        // The cast relies on the layout check at the top of the file. The points stay in the
        // store's memory.
        curves[i].mPoints = reinterpret_cast<const audio::tDistanceCurvePoint*>(curve->mPoints);
        curves[i].mCount = static_cast<uint32_t>(curve->mCount);
        found[i] = &curves[i];
    }
    out.mVolumeCurve = found[HW_CURVE_VOLUME];
    out.mReverbCurve = found[HW_CURVE_REVERB];
    out.mLowPassDirectCurve = found[HW_CURVE_LOW_PASS_DIRECT];
    out.mLowPassReverbCurve = found[HW_CURVE_LOW_PASS_REVERB];
    out.mLowFrequencyCurve = found[HW_CURVE_LOW_FREQUENCY];
    cone = audio::tPositionalCone();
    cone.mInnerAngle = 0.0f;
    cone.mOuterAngle = 0.0f;
    cone.mInnerVolume = 0.0f;
    cone.mOuterVolume = 1.0f;
    cone.mInnerLowPass = 0.0f;
    cone.mOuterLowPass = 1.0f;
    cone.mInnerReverb = 0.0f;
    cone.mOuterReverb = 1.0f;
    out.mCone = &cone;
}

// Returns 0 on every path; the results are in params, and state may be updated by the occlusion
// step.
int32_t HWCalculatePositional(const cAudioEmitter& emitter, cSurroundEnvironmentManager& world,
                              cAudioPlayParams& params, tHWOcclusionState& state) {
    // Neutral values for when occlusion is not evaluated: v is multiplied in and o is added, so 1
    // and 0 change nothing.
    float v = 1.0f, o = 0.0f;
    const uint16_t flags = params.mSurroundFlags;
    // Must precede HWFillEmitter, which reads the diffracted position from the state.
    if ((flags & HW_POSITIONAL_OCCLUSION) != 0 || emitter.mOccluded) world.EvaluateOcclusion(emitter, state, v, o);

    audio::tPositionalListener listener;
    HWFillListener(listener, world.GetListener());
    audio::tPositionalEmitter source;
    audio::tDistanceCurve curves[cAudioEmitter::CURVES];
    audio::tPositionalCone cone;
    HWFillEmitter(source, curves, cone, emitter, params, state);
    const bool hasReverbCurve = source.mReverbCurve != nullptr;
    const bool hasLowPassDirectCurve = source.mLowPassDirectCurve != nullptr;
    const bool hasLowPassReverbCurve = source.mLowPassReverbCurve != nullptr;
    const bool hasLowFrequencyCurve = source.mLowFrequencyCurve != nullptr;
    // Removes distance attenuation from the panning matrix only; output scaler A further down
    // still uses the emitter's own volume curve.
    if ((flags & (HW_POSITIONAL_NO_PANNING | HW_POSITIONAL_FLAT_VOLUME)) != 0) source.mVolumeCurve = &FLAT_CURVE;

    const int32_t n = static_cast<int32_t>(source.mChannelCount);
    uint32_t calculation = audio::POSITIONAL_LOW_PASS_DIRECT | audio::POSITIONAL_REVERB | audio::POSITIONAL_DOPPLER;
    // Without panning the matrix is built by hand below, so the platform is not asked for one.
    if ((flags & HW_POSITIONAL_NO_PANNING) == 0) calculation |= audio::POSITIONAL_MATRIX;
    if (hasLowPassReverbCurve) calculation |= audio::POSITIONAL_LOW_PASS_REVERB;
    audio::tPositionalResult result;
    audio::CalculatePositional(listener, source, calculation, static_cast<uint32_t>(n), OUTPUTS, &result);

    float matrix[cAudioPlayParams::MAX_MATRIX_COEFFICIENTS] = {};
    const float scaler = emitter.mCurveDistanceScaler;
    // The matrix holds one row of OUTPUTS speakers per source channel. Without panning, a mono
    // source goes to the first two speakers at 0.5 each, and otherwise channel i goes to speaker i
    // alone.
    if ((flags & HW_POSITIONAL_NO_PANNING) != 0) {
        if (n == 1) {
            matrix[0] = 0.5f;
            matrix[1] = 0.5f;
        } else {
            for (int32_t i = 0; i < n; ++i) matrix[i * OUTPUTS + i] = 1.0f;
        }
    } else {
        std::copy(result.mMatrix, result.mMatrix + n * OUTPUTS, matrix);
        float lowFrequency = 0.0f;
        if ((flags & HW_POSITIONAL_LOW_FREQUENCY) != 0 || hasLowFrequencyCurve) {
            // An emitter without a radius has no distance term.
            const float x = scaler > 0.0f ? std::clamp(result.mDistance / scaler, 0.0f, 1.0f) : 0.0f;
            lowFrequency = std::clamp(CurveValue(emitter.mCurves[HW_CURVE_LOW_FREQUENCY], x, 0.0f), -COEFFICIENT_LIMIT,
                                      COEFFICIENT_LIMIT);
        }
        // Replaces the low-frequency share from the calculation, with 0 when neither the flag nor
        // a curve asks for one.
        for (int32_t s = 0; s < n; ++s) matrix[s * OUTPUTS + cAudioPlayParams::LOW_FREQUENCY_SPEAKER] = lowFrequency;
    }
    // From here on v is occlusion gain times emitter volume, and it scales the matrix, the reverb
    // send, scaler B and the filter amounts.
    v *= emitter.mVolume;
    if (v != 1.0f)
        for (int32_t i = 0; i < n * OUTPUTS; ++i)
            matrix[i] = std::clamp(matrix[i] * v, -COEFFICIENT_LIMIT, COEFFICIENT_LIMIT);
    params.SetOutputMatrix(matrix, n * OUTPUTS);
    // Without a curve the level is inverted: a result of 0.3 with v at 0.5 sends 0.15 with a curve
    // and 0.7 * 0.5 = 0.35 without.
    params.SetReverbSend((hasReverbCurve ? result.mReverbLevel : 1.0f - result.mReverbLevel) * v);
    params.SetDistanceValue(result.mDopplerFactor);
    // With a scaler of 0 or less there is nothing to divide by, and scaler A keeps the value it
    // had in params.
    if (scaler > 0.0f) params.SetOutputScalerA(CurveValue(emitter.mCurves[HW_CURVE_VOLUME], result.mDistance / scaler, 1.0f));
    params.SetOutputScalerB(v);

    const float d = hasLowPassDirectCurve ? result.mLowPassDirect : 1.0f - result.mLowPassDirect;
    int32_t mode = emitter.mFilterMode == 1 ? 1 : 0;
    float g;
    // Occlusion overrides the high-pass mode with a low-pass and drops the distance term d. With d
    // 0.3, o 0.4 and v 0.5, a high-pass emitter gets g = 0.2, a low-pass at 6420 Hz; a low-pass
    // emitter gets 0.35, or 5235 Hz.
    if (mode == 1 && o > 0.0f) {
        mode = 0;
        g = std::clamp(o * v, 0.0f, 1.0f);
    } else {
        g = std::clamp((d + o) * v, 0.0f, 1.0f);
    }
    SetFilterFor(params, 1, g, mode);
    // No reverb low-pass curve gives 0, which leaves filter 2 open. It shares the mode with filter
    // 1, including a switch made by occlusion.
    const float h = std::clamp((hasLowPassReverbCurve ? result.mLowPassReverb : 0.0f) * v, 0.0f, 1.0f);
    SetFilterFor(params, 2, h, mode);
    return 0;
}
