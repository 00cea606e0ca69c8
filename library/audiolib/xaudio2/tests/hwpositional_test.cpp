// The positional calculation's use: an emitter and the acoustic world's listener into the play
// parameters (no panning, the low-frequency row, volume and clamps, reverb send, Doppler, distance,
// filters), and the occlusion pass over a world whose surface queries, routes and pairs a test sets.
#include "library/audiolib/xaudio2/hwpositional.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// A world whose walls, occluders, routes and pairs are the test's.
class cScriptedWorld : public cSurroundEnvironmentManager {
public:
    cScriptedWorld() : cSurroundEnvironmentManager(8) {}
    // Fills the list with up to max copies of one material, so three walls and a max of 2 give 2.
    // The thickness is written even when there are no walls, and is skipped when the caller passes
    // null.
    int32_t TraceSegment(const COORD3&, const COORD3&, int32_t* materials, int32_t max, float* thickness) const override {
        int32_t n = 0;
        for (; n < mWalls && n < max; ++n) materials[n] = mWallMaterial;
        if (thickness != nullptr) *thickness = mThickness;
        return n;
    }
    int32_t CollectOccluderMaterials(const COORD3&, const COORD3&, int32_t* materials, int32_t max) const override {
        int32_t n = 0;
        for (; n < mOccluders && n < max; ++n) materials[n] = mOccluderMaterial;
        return n;
    }
    // Without a route the outputs stay untouched. With one, the emitter is in room 1 and the
    // listener in room 2 whatever the positions are; the occlusion test later expects that 1 as
    // the state's zone.
    bool BuildRoute(const COORD3&, const COORD3&, int32_t* emitterRoom, int32_t* listenerRoom, float* length,
                    COORD3* point, float) override {
        if (!mRoute) return false;
        *emitterRoom = 1;
        *listenerRoom = 2;
        *length = mRouteLength;
        *point = mRoutePoint;
        return true;
    }
    // Hands out the same pair for any two rooms, and only while a route is set, so a route and its
    // pair appear and vanish together.
    const tEnvironmentPair* GetPair(int32_t, int32_t) const override { return mRoute ? &mPair : nullptr; }

    // Both material numbers stay 0, the index of the first preset registered after a clear. A test
    // must therefore register its material first, and only then set a wall or an occluder.
    int32_t mWalls = 0, mWallMaterial = 0, mOccluders = 0, mOccluderMaterial = 0;
    float mThickness = 0.0f;
    bool mRoute = false;
    float mRouteLength = 0.0f;
    COORD3 mRoutePoint{0.0f, 0.0f, 0.0f};
    tEnvironmentPair mPair;
};

// Builds one curve in the store's text form. The point count comes from the list itself, so header
// and points agree, and each number has six decimals, as in "Point 1.000000 0.000000". Blocks can
// be joined end to end, since each closes with its own brace and newline.
std::string CurveBlock(const char* name, std::initializer_list<std::pair<float, float>> points) {
    std::string text = std::string("{\nName ") + name + "\nPointCount " + std::to_string(points.size()) + "\n";
    for (const auto& p : points) text += "Point " + std::to_string(p.first) + " " + std::to_string(p.second) + "\n";
    return text + "}\n";
}

class HWPositionalTest : public ::testing::Test {
protected:
    // Every test starts with the emitter 5 in front of the listener and a radius of 10, which puts
    // it at 0.5 on the curves. "Falling" and "Rising" both give 0.5 there; "Half" gives 0.5 at any
    // distance.
    void SetUp() override {
        const std::string text = CurveBlock("Falling", {{0.0f, 1.0f}, {1.0f, 0.0f}}) +
                                 CurveBlock("Half", {{0.0f, 0.5f}, {1.0f, 0.5f}}) +
                                 CurveBlock("Rising", {{0.0f, 0.0f}, {1.0f, 1.0f}});
        ASSERT_EQ(mCurves.LoadText(text.data(), static_cast<int32_t>(text.size())), 3);
        SetAudioCurveStore(&mCurves);
        SetRequestAcousticWorld(&mWorld);
        cAudioMessage run(790);
        run.SetInt("State", 0);
        mWorld.HandleMessage(run);
        cAudioPresets::Clear();
        mEmitter.mCurveDistanceScaler = 10.0f;
        mEmitter.mPosition = COORD3(0.0f, 0.0f, 5.0f);
    }
    // The world and the curve store are registered by address and are members of the fixture, so
    // both are detached here, before the fixture is destroyed. The presets are static and would
    // otherwise carry over into the next test.
    void TearDown() override {
        SetRequestAcousticWorld(nullptr);
        SetAudioCurveStore(nullptr);
        cAudioPresets::Clear();
    }
    // A material that lets everything through and adds the given low-pass, at index 0.
    static void RegisterLowPassMaterial(float lowFrequency) {
        tAcousticMaterial m;
        m.mLowFreqRatio = lowFrequency;
        ASSERT_TRUE(cAudioPresets::RegisterMaterial("Curtain", m));
    }
    // A failed assertion here leaves only this helper; the calling test runs on and reports its
    // own checks as well.
    void Calculate() { ASSERT_EQ(CalculatePositional(mEmitter, mParams, mState), 0); }

    // Declared first, so it is constructed before the store, world and emitter below and destroyed
    // after them.
    cAudioMessagingScope mScope;
    cAudioCurveStore mCurves;
    cScriptedWorld mWorld;
    cAudioEmitter mEmitter;
    cAudioPlayParams mParams;
    tHWOcclusionState mState;
};

TEST_F(HWPositionalTest, WithoutAnAcousticWorldNothingChanges) {
    SetRequestAcousticWorld(nullptr);
    cAudioEngine* engine = cAudioEngine::Instance();
    // An engine with an acoustic world of its own would defeat the premise of the test, so the
    // test is skipped then.
    if (engine != nullptr && engine->GetAcousticWorld() != nullptr) GTEST_SKIP() << "an engine runs";
    const uint32_t before = mParams.mChangedFlags;
    EXPECT_EQ(CalculatePositional(mEmitter, mParams, mState), AudioResult::ERROR_NOT_IMPLEMENTED);
    // The refusal has to come before any parameter is marked, or a voice would later apply changes
    // from a calculation that never took place.
    EXPECT_EQ(mParams.mChangedFlags, before);
}

TEST_F(HWPositionalTest, NoPanningGivesTheFrontPairOrTheIdentityAndVolumeIsScaledAndClamped) {
    struct tCase {
        const char* mName;
        // Coefficients lie six per source channel, so source s to output d is entry s * 6 + d. The
        // straight-through entries are therefore 0, 7, 14 and so on up to 35. Mono has no single
        // matching output and is split 0.5 and 0.5 over the front pair.
        int32_t mChannels;
        float mVolume;
        std::initializer_list<std::pair<int32_t, float>> mSet;  // every other coefficient 0
    };
    const tCase cases[] = {
        {"mono", 1, 1.0f, {{0, 0.5f}, {1, 0.5f}}},
        {"stereo", 2, 1.0f, {{0, 1.0f}, {7, 1.0f}}},
        {"six", 6, 1.0f, {{0, 1.0f}, {7, 1.0f}, {14, 1.0f}, {21, 1.0f}, {28, 1.0f}, {35, 1.0f}}},
        {"mono at volume 2", 1, 2.0f, {{0, 1.0f}, {1, 1.0f}}},
        {"stereo at volume 3 clamped", 2, 3.0f, {{0, 2.0f}, {7, 2.0f}}},
        {"more than six channels", 9, 1.0f, {{0, 1.0f}, {7, 1.0f}, {14, 1.0f}, {21, 1.0f}, {28, 1.0f}, {35, 1.0f}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Fresh parameters clear the change flags, so the matrix flag checked below can only come
        // from this case's calculation.
        mParams = cAudioPlayParams();
        mParams.AddSurroundFlags(HW_POSITIONAL_NO_PANNING);
        mEmitter.mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mEmitter.mChannelCount = c.mChannels;
        mEmitter.mVolume = c.mVolume;
        Calculate();
        // Channels past the sixth are dropped: nine channels still give 36 coefficients, which is
        // also the size of the expected array.
        const int32_t n = std::min(c.mChannels, 6);
        ASSERT_EQ(mParams.mNumMatrixCoefficients, n * 6);
        float expected[36] = {};
        for (const auto& [index, value] : c.mSet) expected[index] = value;
        for (int32_t i = 0; i < n * 6; ++i) EXPECT_FLOAT_EQ(mParams.mOutputMatrix[i], expected[i]) << i;
        // The clamp applies to the coefficients only. At volume 3 the matrix entries stop at 2.0
        // while this scale stays at 3.0.
        EXPECT_FLOAT_EQ(mParams.mOutputScalerB, c.mVolume);
        EXPECT_TRUE(mParams.IsChanged(AUDIO_PLAY_CHANGED_MATRIX));
    }
}

TEST_F(HWPositionalTest, ThePannedMatrixFollowsTheEmitterAroundTheListenerWithItsLowFrequencyRow) {
    // The listener looks down +z with +y up: +x lies on its left.
    struct tCase {
        const char* mName;
        COORD3 mPosition;
        uint16_t mFlags;
        uint32_t mLowFrequencyCurve;
        // Output index in the order front left, front right, centre, low frequency, back left,
        // back right.
        int32_t mLoudest;
        float mLowFrequency;
    };
    // The curve hash that stands for no curve.
    const uint32_t none = 0xFFFFFFFFu;
    const tCase cases[] = {
        {"front", {0.0f, 0.0f, 5.0f}, 0, none, 2, 0.0f},
        {"left", {5.0f, 0.0f, 0.0f}, 0, none, 4, 0.0f},
        {"right", {-5.0f, 0.0f, 0.0f}, 0, none, 5, 0.0f},
        {"behind, a little to the left", {0.5f, 0.0f, -5.0f}, 0, none, 4, 0.0f},
        {"low-frequency flag without a curve", {0.0f, 0.0f, 5.0f}, HW_POSITIONAL_LOW_FREQUENCY, none, 2, 0.0f},
        {"low-frequency curve at half the radius", {0.0f, 0.0f, 5.0f}, 0, HashName("Falling"), 2, 0.5f},
        {"low-frequency curve beyond the radius", {0.0f, 0.0f, 50.0f}, 0, HashName("Rising"), 2, 1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mParams = cAudioPlayParams();
        mParams.AddSurroundFlags(c.mFlags);
        mEmitter.mPosition = c.mPosition;
        // The emitter is kept from case to case, so the curve is set each time, even to none;
        // otherwise a low-frequency curve would leak into the cases after it.
        mEmitter.mCurves[HW_CURVE_LOW_FREQUENCY] = c.mLowFrequencyCurve;
        Calculate();
        ASSERT_EQ(mParams.mNumMatrixCoefficients, 6);
        int32_t loudest = 0;
        // Output 3 is left out because the low-frequency level does not follow direction and is
        // checked separately. The comparison is strict, so a silent matrix would give 0, which no
        // case expects.
        for (int32_t d : {0, 1, 2, 4, 5})
            if (mParams.mOutputMatrix[d] > mParams.mOutputMatrix[loudest]) loudest = d;
        EXPECT_EQ(loudest, c.mLoudest);
        EXPECT_FLOAT_EQ(mParams.mOutputMatrix[3], c.mLowFrequency);
    }
}

TEST_F(HWPositionalTest, TheVolumeCurveAttenuatesUnlessAFlagFlattensItAndTheDistanceTermFollowsTheConfiguration) {
    struct tCase {
        const char* mName;
        uint16_t mFlags;
        float mScaler;
        // Expected level of output 2, the centre, which carries an emitter straight ahead.
        float mCentre;
        float mScalerA;
    };
    // The emitter 5 in front; volume curve "Falling" over a radius of 10 gives 0.5.
    const tCase cases[] = {
        {"curve", 0, 10.0f, 0.5f, 0.5f},
        {"flat by 0x80", HW_POSITIONAL_FLAT_VOLUME, 10.0f, 1.0f, 0.5f},
        {"radius 0: no distance term", 0, 0.0f, 0.0f, 1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mParams = cAudioPlayParams();
        // The distance term works on this start value of 1.0: at half the radius it becomes 0.5
        // even when the volume curve is flattened, and with a radius of 0 it stays as it is.
        mParams.SetOutputScalerA(1.0f);
        mParams.AddSurroundFlags(c.mFlags);
        mEmitter.mCurves[HW_CURVE_VOLUME] = HashName("Falling");
        mEmitter.mCurveDistanceScaler = c.mScaler;
        Calculate();
        EXPECT_NEAR(mParams.mOutputMatrix[2], c.mCentre, 1e-5f);
        EXPECT_NEAR(mParams.mOutputScalerA, c.mScalerA, 1e-5f);
        // With a radius of 0, dividing the distance by it would give infinity; no such value may
        // reach the matrix, where "Falling" is expected at its far end, 0.
        for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(std::isfinite(mParams.mOutputMatrix[i]));
    }
}

TEST_F(HWPositionalTest, ReverbSendAndDopplerComeFromTheCalculation) {
    // Without a reverb curve the send is 1 - the reverb level, so it grows with the distance (x = 0.5).
    Calculate();
    EXPECT_NEAR(mParams.mReverbSend, 0.5f, 1e-5f);
    // An emitter at rest leaves the pitch factor at 1.
    EXPECT_FLOAT_EQ(mParams.mDistanceValue, 1.0f);
    // With a curve its level itself; an emitter coming at the listener raises the pitch.
    mEmitter.mCurves[HW_CURVE_REVERB] = HashName("Half");
    mEmitter.mVolume = 0.5f;
    mEmitter.mVelocity = COORD3(0.0f, 0.0f, -34.35f);
    mParams.SetDopplerScaler(1.0f);
    Calculate();
    // The curve's 0.5 times the emitter's volume of 0.5.
    EXPECT_NEAR(mParams.mReverbSend, 0.25f, 1e-5f);
    // The speed towards the listener is a tenth of the speed of sound, 343.5, so the factor is 1 /
    // 0.9, about 1.111.
    EXPECT_NEAR(mParams.mDistanceValue, 343.5f / (343.5f - 34.35f), 1e-4f);
    // A change within the tolerances marks nothing.
    mParams.mChangedFlags = 0;
    // Moving by 0.00001 in a radius of 10 shifts the place on the curves by a millionth.
    mEmitter.mPosition = COORD3(0.0f, 0.0f, 5.00001f);
    Calculate();
    EXPECT_FALSE(mParams.IsChanged(AUDIO_PLAY_CHANGED_MATRIX | AUDIO_PLAY_CHANGED_REVERB_SEND |
                                   AUDIO_PLAY_CHANGED_DISTANCE | AUDIO_PLAY_CHANGED_SCALER_B |
                                   AUDIO_PLAY_CHANGED_FILTER_1 | AUDIO_PLAY_CHANGED_FILTER_2));
}

// The expected low-pass cut-offs fit 8000 - 7900 * level: 0.5 gives 4050 and 0.25 gives 6025. Mode
// 1 asks for a high-pass, but any occlusion turns both filters to low-pass, the reverb's included,
// which then takes its own curve's level.
TEST_F(HWPositionalTest, FiltersFollowOcclusionModeAndCurves) {
    struct tCase {
        const char* mName;
        float mOcclusion;  // the low-pass an occluder face adds
        int32_t mMode;
        uint32_t mDirectCurve;
        uint32_t mReverbCurve;
        cAudioPlayParams::tFilter mDirect;
        cAudioPlayParams::tFilter mReverb;
    };
    const uint32_t none = 0xFFFFFFFFu;
    const tCase cases[] = {
        {"nothing to filter", 0.0f, 0, none, none, {AUDIO_FILTER_OPEN, 0.0f, 1.0f}, {AUDIO_FILTER_OPEN, 0.0f, 1.0f}},
        {"occlusion 0.5, low-pass", 0.5f, 0, none, none, {AUDIO_FILTER_LOW_PASS, 4050.0f, 1.0f},
         {AUDIO_FILTER_OPEN, 0.0f, 1.0f}},
        {"occlusion 0.25 turns high-pass to low-pass", 0.25f, 1, none, HashName("Half"),
         {AUDIO_FILTER_LOW_PASS, 6025.0f, 1.0f}, {AUDIO_FILTER_LOW_PASS, 4050.0f, 1.0f}},
        {"high-pass by the direct curve", 0.0f, 1, HashName("Half"), HashName("Half"),
         {AUDIO_FILTER_HIGH_PASS, 1005.0f, 1.0f}, {AUDIO_FILTER_HIGH_PASS, 1005.0f, 1.0f}},
        {"low-pass by the direct curve", 0.0f, 0, HashName("Half"), none, {AUDIO_FILTER_LOW_PASS, 4050.0f, 1.0f},
         {AUDIO_FILTER_OPEN, 0.0f, 1.0f}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Clearing first puts this case's material at index 0 again, the one the scripted occluder
        // reports.
        cAudioPresets::Clear();
        RegisterLowPassMaterial(c.mOcclusion);
        mWorld.mOccluders = c.mOcclusion > 0.0f ? 1 : 0;
        mParams = cAudioPlayParams();
        mParams.AddSurroundFlags(HW_POSITIONAL_OCCLUSION);
        mEmitter.mFilterMode = c.mMode;
        mEmitter.mCurves[HW_CURVE_LOW_PASS_DIRECT] = c.mDirectCurve;
        mEmitter.mCurves[HW_CURVE_LOW_PASS_REVERB] = c.mReverbCurve;
        Calculate();
        // Slot 1 filters the direct path and slot 2 the reverb send.
        const cAudioPlayParams::tFilter* filters[2] = {&mParams.mFilters[1], &mParams.mFilters[2]};
        const cAudioPlayParams::tFilter* expected[2] = {&c.mDirect, &c.mReverb};
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(filters[k]->mType, expected[k]->mType) << k;
            EXPECT_NEAR(filters[k]->mFrequency, expected[k]->mFrequency, 0.01f) << k;
            EXPECT_FLOAT_EQ(filters[k]->mValue, expected[k]->mValue) << k;
        }
        EXPECT_FALSE(mState.mDiffracted);
    }
}

TEST_F(HWPositionalTest, TheOcclusionPassWeighsWallsRoutesAndTheDirectPath) {
    tAcousticMaterial brick;
    brick.mAbsorptionRatio = 0.5f;
    brick.mReflectionRatio = 0.25f;  // lets through max(0.25, 0.5 - impact)
    brick.mImpactRatio = 0.4f;
    brick.mLowFreqRatio = 0.8f;
    ASSERT_TRUE(cAudioPresets::RegisterMaterial("Brick", brick));
    struct tCase {
        const char* mName;
        float mDistance;    // emitter in front of the listener at the origin
        float mRadius;
        int32_t mWalls;
        float mThickness;
        bool mRoute;
        float mRouteLength;
        COORD3 mRoutePoint;
        float mGain;
        bool mDiffracted;
        // The expected values fit the route's length / 75 with a ceiling of 2: 75 gives 1, 10
        // gives 0.133, and 300 gives 2 instead of 4. Without a route the spread is 1.
        float mSpread;
    };
    const tCase cases[] = {
        // A wall lets 0.25 through, less a tenth for its thickness of 1 in a radius of 10.
        {"wall, near, no route", 5.0f, 10.0f, 1, 1.0f, false, 0.0f, {}, 0.225f, false, 1.0f},
        {"wall, beyond the radius, no route: silent", 20.0f, 10.0f, 1, 0.0f, false, 0.0f, {}, 0.0f, false, 1.0f},
        // The route's pair lets 80 % through: better than 0.25 through the wall.
        {"route of 75", 5.0f, 1000.0f, 1, 0.0f, true, 75.0f, {3.0f, 0.0f, 4.0f}, 0.8f, true, 1.0f},
        {"route of 300", 5.0f, 1000.0f, 1, 0.0f, true, 300.0f, {3.0f, 0.0f, 4.0f}, 0.8f, true, 2.0f},
        {"route from a point at the listener", 5.0f, 100.0f, 1, 0.0f, true, 10.0f, {0.0f, 0.0f, 0.0f}, 0.8f, true,
         20.0f / 150.0f},
        // A radius of 0 has no distance term: the wall's thickness takes nothing.
        {"radius 0", 5.0f, 0.0f, 1, 1.0f, false, 0.0f, {}, 0.25f, false, 1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mWalls = c.mWalls;
        mWorld.mThickness = c.mThickness;
        mWorld.mRoute = c.mRoute;
        mWorld.mRouteLength = c.mRouteLength;
        mWorld.mRoutePoint = c.mRoutePoint;
        // The second byte of this word is the share the pair lets through in percent, the third
        // its low-pass: 80 gives a gain of 0.8 and 30 a low-pass of 0.3.
        mWorld.mPair.mWords[2] = (80u << 8) | (30u << 16);
        mEmitter.mPosition = COORD3(0.0f, 0.0f, c.mDistance);
        mEmitter.mCurveDistanceScaler = c.mRadius;
        // A new state for each case keeps the position, zone and spread of an earlier route out of
        // the next result.
        tHWOcclusionState state;
        float gain = 1.0f, lowPass = 0.0f;
        mWorld.EvaluateOcclusion(mEmitter, state, gain, lowPass);
        EXPECT_NEAR(gain, c.mGain, 1e-5f);
        EXPECT_EQ(state.mDiffracted, c.mDiffracted);
        EXPECT_NEAR(state.mSpread, c.mSpread, 1e-5f);
        // A route point at the listener has length 0 and no direction, so normalizing it must not
        // put a NaN into the position.
        EXPECT_TRUE(std::isfinite(state.mPosition.x) && std::isfinite(state.mPosition.z));
        if (c.mDiffracted) {
            EXPECT_NEAR(lowPass, 0.3f, 1e-5f);
            EXPECT_EQ(state.mZone, 1);
            // The sound seems to come from the route's point, pushed out to the route's length.
            COORD3 u;
            c.mRoutePoint.GetNormalized(u);
            // For the point (3, 0, 4), 5 away, and a route of 75, the direction (0.6, 0, 0.8) is
            // followed for another 70, giving (45, 0, 60), which is 75 from the listener.
            const COORD3 expected = c.mRoutePoint + u * (c.mRouteLength - c.mRoutePoint.Length());
            EXPECT_NEAR(state.mPosition.x, expected.x, 1e-3f);
            EXPECT_NEAR(state.mPosition.z, expected.z, 1e-3f);
        } else if (c.mGain > 0.0f) {
            // The share let through times the material's low-pass ratio, 0.2. The thickness does
            // not enter: the first case expects 0.2 as well, though its gain falls to 0.225. The
            // silent case is left out.
            EXPECT_NEAR(lowPass, 0.25f * 0.8f, 1e-5f);
        }
    }
    // Through the calculation: the silenced emitter's volume scale is 0, and a diffracted one is placed
    // at the route's point.
    mWorld.mRoute = false;
    // The one wall of the last case is still set, so the emitter, 20 away in a radius of 10 and
    // without a route, is silenced.
    mWorld.mThickness = 0.0f;
    mEmitter.mPosition = COORD3(0.0f, 0.0f, 20.0f);
    mEmitter.mCurveDistanceScaler = 10.0f;
    mParams.AddSurroundFlags(HW_POSITIONAL_OCCLUSION);
    Calculate();
    EXPECT_FLOAT_EQ(mParams.mOutputScalerB, 0.0f);
    for (int32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mParams.mOutputMatrix[i], 0.0f);
}

}  // namespace
