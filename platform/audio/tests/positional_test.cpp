// The positional calculation by case tables: where a mono emitter lands on six and two speakers, the
// inner radius, a multichannel emitter, the curves, the Doppler factor and the refusals.
#include "platform/audio/positional.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"

namespace {

using audio::tPositionalEmitter;
using audio::tPositionalListener;
using audio::tPositionalResult;

// An emitter midway between two speakers gives each of them this gain, so the squares add up to 1:
// 0.5 + 0.5.
constexpr float S = 0.70710678f;  // cos 45 degrees
constexpr uint32_t ALL = audio::POSITIONAL_MATRIX | audio::POSITIONAL_LOW_PASS_DIRECT |
                         audio::POSITIONAL_LOW_PASS_REVERB | audio::POSITIONAL_REVERB | audio::POSITIONAL_DOPPLER;

// Each row holds one expected gain per destination channel. The two-speaker rows fill only the
// first two entries and the comparison stops at mDestination, so the zero-filled tail is never
// read.
TEST(PositionalCalculation, AMonoEmitterIsPannedBetweenTheTwoSpeakersAroundItsDirection) {
    struct tCase {
        const char* mName;
        audio::tVector3 mPosition;
        uint32_t mDestination;
        float mExpected[6];
    };
    // Channels: front left, front right, centre, low frequency, back left, back right. The listener looks
    // down +z with +x on its right; every emitter stands 1 away (volume 1, low frequency row 1).
    const float side = std::cos(0.75f * 3.14159265f * 0.5f), sideBack = std::sin(0.75f * 3.14159265f * 0.5f);
    const tCase cases[] = {
        {"front", {0.0f, 0.0f, 1.0f}, 6, {0, 0, 1, 1, 0, 0}},
        {"right side", {1.0f, 0.0f, 0.0f}, 6, {0, side, 0, 1, 0, sideBack}},
        {"left side", {-1.0f, 0.0f, 0.0f}, 6, {side, 0, 0, 1, sideBack, 0}},
        {"behind", {0.0f, 0.0f, -1.0f}, 6, {0, 0, 0, 1, S, S}},
        {"front right speaker", {0.5f, 0.0f, 0.8660254f}, 6, {0, 1, 0, 1, 0, 0}},
        {"stereo front", {0.0f, 0.0f, 1.0f}, 2, {S, S}},
        {"stereo right", {1.0f, 0.0f, 0.0f}, 2, {0, 1}},
        {"stereo behind", {0.0f, 0.0f, -1.0f}, 2, {S, S}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        tPositionalListener listener;
        tPositionalEmitter emitter;
        emitter.mPosition = c.mPosition;
        tPositionalResult result;
        ASSERT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, c.mDestination, &result), audio::AUDIO_OK);
        // With one source channel the matrix is a single row, so the destination channel is the
        // index.
        for (uint32_t d = 0; d < c.mDestination; ++d) EXPECT_NEAR(result.mMatrix[d], c.mExpected[d], 1e-4f) << d;
        EXPECT_NEAR(result.mDistance, 1.0f, 1e-5f);
        // No velocity is set on either side, so the factor must stay at exactly 1 even though the
        // Doppler flag is among those asked for.
        EXPECT_FLOAT_EQ(result.mDopplerFactor, 1.0f);
    }
}

TEST(PositionalCalculation, TheListenersOrientationTurnsTheSpeakers) {
    // Facing +x with y up, its right is -z: an emitter at -z is on the right.
    tPositionalListener listener;
    // Only the front is turned. The up vector keeps its default, and the right-hand side has to
    // follow from the two together.
    listener.mFront = {1.0f, 0.0f, 0.0f};
    tPositionalEmitter emitter;
    emitter.mPosition = {0.0f, 0.0f, -2.0f};
    // The scaler equals the distance, so the emitter is at the edge of the full-volume range and
    // the gains below come from panning alone.
    emitter.mCurveDistanceScaler = 2.0f;
    tPositionalResult result;
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, audio::POSITIONAL_MATRIX, 1, 6, &result), audio::AUDIO_OK);
    // The emitter is at 90 degrees to the turned listener, the same as the right side case above:
    // about 0.383 on front right and 0.924 on back right. The bounds sit just under those values,
    // and the left speakers must get nothing.
    EXPECT_GT(result.mMatrix[1], 0.3f);
    EXPECT_GT(result.mMatrix[5], 0.9f);
    EXPECT_FLOAT_EQ(result.mMatrix[0], 0.0f);
    EXPECT_FLOAT_EQ(result.mMatrix[4], 0.0f);
}

TEST(PositionalCalculation, InsideTheInnerRadiusTheSoundSpreadsOverEverySpeaker) {
    // Five speakers share the spread sound at equal power, 1 / sqrt(5) = 0.447 each. The low
    // frequency channel is not one of the five.
    const float each = 1.0f / std::sqrt(5.0f);
    struct tCase {
        float mZ;
        float mCentre;
        float mFrontLeft;
    };
    // Inner radius 2: at the ear all spread; halfway half spread, half on the centre; at the edge panned.
    const tCase cases[] = {{0.0f, each, each}, {1.0f, 0.5f + 0.5f * each, 0.5f * each}, {2.0f, 1.0f, 0.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mZ);
        tPositionalListener listener;
        tPositionalEmitter emitter;
        emitter.mPosition = {0.0f, 0.0f, c.mZ};
        emitter.mInnerRadius = 2.0f;
        // All three distances lie well within this scaler, so distance does not lower the volume
        // and only the spread changes between cases.
        emitter.mCurveDistanceScaler = 10.0f;
        tPositionalResult result;
        ASSERT_EQ(audio::CalculatePositional(listener, emitter, audio::POSITIONAL_MATRIX, 1, 6, &result),
                  audio::AUDIO_OK);
        EXPECT_NEAR(result.mMatrix[2], c.mCentre, 1e-4f);
        EXPECT_NEAR(result.mMatrix[0], c.mFrontLeft, 1e-4f);
        EXPECT_NEAR(result.mMatrix[4], c.mFrontLeft, 1e-4f);
        // The low frequency gain is unaffected by the spread and stays at 1 in all three cases.
        EXPECT_FLOAT_EQ(result.mMatrix[3], 1.0f);
    }
}

TEST(PositionalCalculation, AMultichannelEmittersChannelsStandAtTheirAzimuths) {
    // Two channels 1 from an emitter at the listener, 30 degrees either side of its front: on the front
    // left and front right speakers.
    tPositionalListener listener;
    tPositionalEmitter emitter;
    emitter.mChannelCount = 2;
    emitter.mChannelRadius = 1.0f;
    // Azimuths are in radians, negative to the left: 0.5236 is 30 degrees, where the front
    // speakers stand.
    emitter.mChannelAzimuths[0] = -0.52359878f;
    emitter.mChannelAzimuths[1] = 0.52359878f;
    tPositionalResult result;
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, audio::POSITIONAL_MATRIX, 2, 6, &result), audio::AUDIO_OK);
    EXPECT_NEAR(result.mMatrix[0], 1.0f, 1e-3f);  // source 0 on front left
    EXPECT_NEAR(result.mMatrix[2], 0.0f, 1e-3f);
    // The matrix holds one row of destination gains per source channel, so the index is source * 6
    // + destination.
    EXPECT_NEAR(result.mMatrix[6 + 1], 1.0f, 1e-3f);  // source 1 on front right
    EXPECT_NEAR(result.mMatrix[6 + 2], 0.0f, 1e-3f);
}

TEST(PositionalCalculation, TheCurvesAreReadAtTheNormalisedDistanceAndDefaultWithout) {
    const audio::tDistanceCurvePoint falling[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    // The middle point bends this curve so that a lookup must use the right segment: x = 0.25 is
    // halfway to (0.5, 0.8) and gives 0.4, whereas a straight line between the end points would
    // give 0.25.
    const audio::tDistanceCurvePoint rising[] = {{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}};
    const audio::tDistanceCurve fallingCurve{falling, 2}, risingCurve{rising, 3};
    tPositionalListener listener;
    tPositionalEmitter emitter;
    emitter.mPosition = {0.0f, 0.0f, 5.0f};
    emitter.mCurveDistanceScaler = 20.0f;  // x = 0.25
    tPositionalResult result;
    // Without curves: volume 1 within the scaler, low-pass open, reverb 1 - x.
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 6, &result), audio::AUDIO_OK);
    EXPECT_FLOAT_EQ(result.mMatrix[2], 1.0f);
    EXPECT_FLOAT_EQ(result.mLowPassDirect, 1.0f);
    EXPECT_FLOAT_EQ(result.mLowPassReverb, 1.0f);
    EXPECT_FLOAT_EQ(result.mReverbLevel, 0.75f);
    // The emitter keeps pointers to the curves, so the curves and their point arrays must outlive
    // the calculation. The two low-pass curves differ on purpose: direct reads 0.4 and reverb
    // 0.75, so swapping them would show.
    emitter.mVolumeCurve = &fallingCurve;
    emitter.mLowFrequencyCurve = &risingCurve;
    emitter.mLowPassDirectCurve = &risingCurve;
    emitter.mLowPassReverbCurve = &fallingCurve;
    emitter.mReverbCurve = &risingCurve;
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 6, &result), audio::AUDIO_OK);
    EXPECT_FLOAT_EQ(result.mMatrix[2], 0.75f);
    EXPECT_FLOAT_EQ(result.mMatrix[3], 0.4f);
    EXPECT_FLOAT_EQ(result.mLowPassDirect, 0.4f);
    EXPECT_FLOAT_EQ(result.mLowPassReverb, 0.75f);
    EXPECT_FLOAT_EQ(result.mReverbLevel, 0.4f);
    // Beyond the scaler without a volume curve the level falls as 1 / x; a scaler of 0 reads as 1.
    emitter = tPositionalEmitter();
    // The emitter has just been reset, which drops all the curves. With the scaler read as 1, x is
    // 4: the volume is 1 / 4, and the default reverb 1 - 4 is held at 0.
    emitter.mPosition = {0.0f, 0.0f, 4.0f};
    emitter.mCurveDistanceScaler = 0.0f;
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 6, &result), audio::AUDIO_OK);
    EXPECT_FLOAT_EQ(result.mMatrix[2], 0.25f);
    EXPECT_FLOAT_EQ(result.mReverbLevel, 0.0f);
    // Flags not asked leave their values at rest.
    ASSERT_EQ(audio::CalculatePositional(listener, emitter, 0, 1, 6, &result), audio::AUDIO_OK);
    // The same result object held 0.25 here after the previous call, so this also shows that the
    // matrix is cleared when it is not asked for. The distance is filled in whatever the flags.
    EXPECT_FLOAT_EQ(result.mMatrix[2], 0.0f);
    EXPECT_FLOAT_EQ(result.mDistance, 4.0f);
}

// Emitter velocity acts on the denominator and listener velocity on the numerator, so equal speeds
// of approach give different factors: c / (c - v) against (c + v) / c. The scaler multiplies the
// velocity, so 2 turns 34.35 into 68.7 and 0 switches the effect off. Above the speed of sound the
// denominator would turn negative; the expected c is the quotient with a denominator of 1.
TEST(PositionalCalculation, TheDopplerFactorFollowsBothVelocitiesAlongTheLine) {
    const float c = audio::SPEED_OF_SOUND;
    struct tCase {
        const char* mName;
        audio::tVector3 mEmitterVelocity;
        audio::tVector3 mListenerVelocity;
        float mScaler;
        float mExpected;
    };
    // The emitter stands at +z 10.
    const tCase cases[] = {
        {"emitter approaching", {0, 0, -34.35f}, {}, 1.0f, c / (c - 34.35f)},
        {"emitter leaving", {0, 0, 34.35f}, {}, 1.0f, c / (c + 34.35f)},
        {"listener approaching", {}, {0, 0, 34.35f}, 1.0f, (c + 34.35f) / c},
        {"across the line", {20.0f, 0, 0}, {}, 1.0f, 1.0f},
        {"scaler 0", {0, 0, -34.35f}, {}, 0.0f, 1.0f},
        {"scaler 2", {0, 0, -34.35f}, {}, 2.0f, c / (c - 68.7f)},
        {"faster than sound", {0, 0, -1000.0f}, {}, 1.0f, c},
    };
    for (const tCase& k : cases) {
        SCOPED_TRACE(k.mName);
        tPositionalListener listener;
        listener.mVelocity = k.mListenerVelocity;
        tPositionalEmitter emitter;
        emitter.mPosition = {0.0f, 0.0f, 10.0f};
        emitter.mVelocity = k.mEmitterVelocity;
        emitter.mDopplerScaler = k.mScaler;
        tPositionalResult result;
        ASSERT_EQ(audio::CalculatePositional(listener, emitter, audio::POSITIONAL_DOPPLER, 1, 6, &result),
                  audio::AUDIO_OK);
        EXPECT_NEAR(result.mDopplerFactor, k.mExpected, 1e-4f);
    }
}

TEST(PositionalCalculation, AnEmitterAtTheEarOrAboveSpreadsAndCountsOutsideTheRangesAreRefused) {
    tPositionalListener listener;
    tPositionalEmitter emitter;
    tPositionalResult result;
    // Neither position has a horizontal direction to pan towards: one is at the ear, the other
    // straight above. Both must spread evenly, and the scaler of 5 keeps the height of 3 at full
    // volume.
    for (const audio::tVector3 position : {audio::tVector3{0, 0, 0}, audio::tVector3{0, 3.0f, 0}}) {
        emitter.mPosition = position;
        emitter.mCurveDistanceScaler = 5.0f;
        ASSERT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 6, &result), audio::AUDIO_OK);
        // Index 3, the low frequency channel, is left out because it takes no part in the spread.
        for (int32_t d : {0, 1, 2, 4, 5}) EXPECT_NEAR(result.mMatrix[d], 1.0f / std::sqrt(5.0f), 1e-5f);
        // At zero distance there is no line between the two to project a velocity on, so a plain
        // division by the distance would give a value that is not finite.
        EXPECT_TRUE(std::isfinite(result.mDopplerFactor));
    }
    // These calls reuse the emitter from the loop, which was accepted with 1 source and 6
    // destinations, so each refusal is down to the one argument changed: no source channels, 7 of
    // them, 4 destinations, or no result to write to.
    EXPECT_EQ(audio::CalculatePositional(listener, emitter, ALL, 0, 6, &result), audio::AUDIO_E_INVALID_CALL);
    EXPECT_EQ(audio::CalculatePositional(listener, emitter, ALL, 7, 6, &result), audio::AUDIO_E_INVALID_CALL);
    EXPECT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 4, &result), audio::AUDIO_E_INVALID_CALL);
    EXPECT_EQ(audio::CalculatePositional(listener, emitter, ALL, 1, 6, nullptr), audio::AUDIO_E_INVALID_CALL);
}

}  // namespace
