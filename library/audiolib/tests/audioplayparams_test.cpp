// Play parameters: tolerances and the change mask, loops, emitters, sends and matrices, named
// parameters, merge, sync and the message forms.
#include "library/audiolib/common/audioplayparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// Serves two purposes below: an input that setters must refuse, and a marker for an absent message
// field. NaN compares unequal even to itself, so the marker has to be tested with std::isnan.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Each case makes one call on freshly built params, then checks the field it reads and the whole
// change mask. Because the mask is compared for equality, a stray extra bit fails a case just as a
// missing one does.
TEST(AudioPlayParamsTest, SettersChangeAndFlagOnlyBeyondTheirTolerance) {
    struct tCase {
        const char* mName;
        std::function<void(cAudioPlayParams&)> mSet;
        std::function<float(const cAudioPlayParams&)> mRead;
        float mExpected;
        uint32_t mFlags;
    };
    // These readers are shared by the cases that look at the same field; fields with a single
    // interest spell theirs out in the table.
    auto volume = [](const cAudioPlayParams& p) { return p.mVolume; };
    auto pitch = [](const cAudioPlayParams& p) { return p.mPitch; };
    auto send = [](const cAudioPlayParams& p) { return p.mReverbSend; };
    auto doppler = [](const cAudioPlayParams& p) { return p.mDopplerScaler; };
    // The tolerance differs by call. SetVolume ignores a difference of 0.00005 and SetReverbSend
    // one of 0.0002, yet AddVolume applies a step of 1e-10 and drops only something as small as
    // 1e-21. SetDopplerScaler has no tolerance: writing 1 over the default 1 still raises its bit,
    // -3 is clamped to 0 and 3e20 to 1e20. The NaN and infinite inputs leave both value and mask
    // alone.
    const tCase cases[] = {
        {"volume within", [](cAudioPlayParams& p) { p.SetVolume(0.00005f); }, volume, 0.0f, 0},
        {"volume beyond", [](cAudioPlayParams& p) { p.SetVolume(-6.0f); }, volume, -6.0f, AUDIO_PLAY_CHANGED_VOLUME},
        {"volume NaN", [](cAudioPlayParams& p) { p.SetVolume(NaN); }, volume, 0.0f, 0},
        {"volume step", [](cAudioPlayParams& p) { p.AddVolume(1e-10f); }, volume, 1e-10f, AUDIO_PLAY_CHANGED_VOLUME},
        {"volume tiny step", [](cAudioPlayParams& p) { p.AddVolume(1e-21f); }, volume, 0.0f, 0},
        {"volume infinite step", [](cAudioPlayParams& p) { p.AddVolume(INF); }, volume, 0.0f, 0},
        {"pitch within", [](cAudioPlayParams& p) { p.SetPitch(0.00001f); }, pitch, 0.0f, 0},
        {"pitch beyond", [](cAudioPlayParams& p) { p.SetPitch(0.5f); }, pitch, 0.5f, AUDIO_PLAY_CHANGED_PITCH},
        {"pitch step", [](cAudioPlayParams& p) { p.AddPitch(-1.0f); }, pitch, -1.0f, AUDIO_PLAY_CHANGED_PITCH},
        {"send within", [](cAudioPlayParams& p) { p.SetReverbSend(0.0002f); }, send, 0.0f, 0},
        {"send beyond", [](cAudioPlayParams& p) { p.SetReverbSend(0.5f); }, send, 0.5f, AUDIO_PLAY_CHANGED_REVERB_SEND},
        {"send NaN", [](cAudioPlayParams& p) { p.SetReverbSend(NaN); }, send, 0.0f, 0},
        {"send step", [](cAudioPlayParams& p) { p.AddReverbSend(0.1f); }, send, 0.1f, AUDIO_PLAY_CHANGED_REVERB_SEND},
        {"second send", [](cAudioPlayParams& p) { p.SetSecondSend(0.3f); },
         [](const cAudioPlayParams& p) { return p.mSecondSend; }, 0.3f, AUDIO_PLAY_CHANGED_SECOND_SEND},
        {"distance", [](cAudioPlayParams& p) { p.SetDistanceValue(2.0f); },
         [](const cAudioPlayParams& p) { return p.mDistanceValue; }, 2.0f, AUDIO_PLAY_CHANGED_DISTANCE},
        {"scaler A within", [](cAudioPlayParams& p) { p.SetOutputScalerA(1.00005f); },
         [](const cAudioPlayParams& p) { return p.mOutputScalerA; }, 1.0f, 0},
        {"scaler B", [](cAudioPlayParams& p) { p.SetOutputScalerB(0.5f); },
         [](const cAudioPlayParams& p) { return p.mOutputScalerB; }, 0.5f, AUDIO_PLAY_CHANGED_SCALER_B},
        {"scaler B infinite", [](cAudioPlayParams& p) { p.SetOutputScalerB(-INF); },
         [](const cAudioPlayParams& p) { return p.mOutputScalerB; }, 1.0f, 0},
        {"Doppler same", [](cAudioPlayParams& p) { p.SetDopplerScaler(1.0f); }, doppler, 1.0f, AUDIO_PLAY_CHANGED_DOPPLER},
        {"Doppler below 0", [](cAudioPlayParams& p) { p.SetDopplerScaler(-3.0f); }, doppler, 0.0f,
         AUDIO_PLAY_CHANGED_DOPPLER},
        {"Doppler huge", [](cAudioPlayParams& p) { p.SetDopplerScaler(3e20f); }, doppler, 1e20f,
         AUDIO_PLAY_CHANGED_DOPPLER},
        {"Doppler NaN", [](cAudioPlayParams& p) { p.SetDopplerScaler(NaN); }, doppler, 1.0f, 0},
    };
    for (const tCase& test : cases) {
        cAudioPlayParams params;
        test.mSet(params);
        // The comparison allows a few representable steps, not a fixed epsilon, so it can tell an
        // applied step of 1e-10 from a volume left at 0.
        EXPECT_FLOAT_EQ(test.mRead(params), test.mExpected) << test.mName;
        EXPECT_EQ(params.mChangedFlags, test.mFlags) << test.mName;
    }
}

TEST(AudioPlayParamsTest, LoopCountsClampNeverCountDownFromForeverAndFlagWhileNonZero) {
    struct tCase {
        int32_t mSet;
        int32_t mDecrements;
        int32_t mExpected;
        bool mFlagged;
    };
    // A count of 300 is clamped to 255, which means forever: five decrements leave it at 255. A
    // count of 2 decremented four times stops at 0 and does not go negative, and -4 is stored as
    // 0. The row starting at 1 shows that counting down to 0 leaves the changed bit set, since the
    // bit was raised by setting the count.
    const tCase cases[] = {
        {300, 0, 255, true}, {255, 5, 255, true}, {3, 1, 2, true}, {1, 1, 0, true},
        {0, 1, 0, false},    {-4, 0, 0, false},   {2, 4, 0, true},
    };
    for (const tCase& test : cases) {
        cAudioPlayParams params;
        params.SetLoopCount(test.mSet);
        for (int32_t i = 0; i < test.mDecrements; ++i) params.DecrementLoopCount();
        EXPECT_EQ(params.mLoopCount, test.mExpected) << test.mSet;
        EXPECT_EQ((params.mChangedFlags & AUDIO_PLAY_CHANGED_LOOP_COUNT) != 0, test.mFlagged) << test.mSet;
    }
    // Setting zero clears the bit a count set.
    cAudioPlayParams params;
    // Unlike a decrement that reaches 0, an explicit SetLoopCount(0) withdraws the pending change.
    params.SetLoopCount(4);
    params.SetLoopCount(0);
    EXPECT_EQ(params.mChangedFlags & AUDIO_PLAY_CHANGED_LOOP_COUNT, 0u);
}

TEST(AudioPlayParamsTest, EmittersAreCappedAtFiveAndMoveTheirBitsWithTheListener) {
    cAudioMessagingScope scope;
    cAudioEmitter emitters[6];
    cAudioPlayParams params;
    // Adding an emitter also switches the positioning mode. That raises the positioning bit alone;
    // the per-emitter bits are left to UpdateEmitterRanges.
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(params.AddEmitter(&emitters[i]));
    EXPECT_EQ(params.mPositioning, AUDIO_POSITIONING_EMITTERS);
    EXPECT_EQ(params.mChangedFlags, AUDIO_PLAY_CHANGED_POSITIONING);
    // The sixth emitter is refused and logged, and the five already held stay in place.
    EXPECT_FALSE(params.AddEmitter(&emitters[5]));
    EXPECT_EQ(params.GetNumEmitters(), 5);
    EXPECT_EQ(scope.Log().CountOf("cAudioPlayParams: Exceeded emitter count!"), 1);

    // Emitter 0 inside its radius, 1 on it (out), 2 far out.
    cAudioListener listener;
    // Measured from the origin, the distances are 3, 4 and 100 against a radius of 4. Emitter 1
    // pins the boundary: a distance equal to the radius counts as out of range.
    emitters[0].mPosition = COORD3(3.0f, 0.0f, 0.0f);
    emitters[0].mRadius = 4.0f;
    emitters[1].mPosition = COORD3(0.0f, 4.0f, 0.0f);
    emitters[1].mRadius = 4.0f;
    emitters[2].mPosition = COORD3(0.0f, 0.0f, 100.0f);
    emitters[2].mRadius = 4.0f;
    // The argument is the params' own array, cut to its first three entries, so SetEmitters must
    // keep working when its source is the member it fills.
    params.SetEmitters(params.mEmitters, 3);
    // The calls above left the positioning bit set; clearing it lets the mask below show only what
    // the range update raises.
    params.mChangedFlags = 0;
    params.mOutOfRangeMask = 0;  // every emitter was in range before
    // With the mask starting at 0, emitters 1 and 2 go from in range to out, and that transition
    // raises their bits. Emitter 0 stays in range and the listener has not been moved yet, so it
    // raises nothing.
    params.UpdateEmitterRanges(listener);
    EXPECT_FALSE(params.IsEmitterOutOfRange(0));
    EXPECT_TRUE(params.IsEmitterOutOfRange(1));
    EXPECT_TRUE(params.IsEmitterOutOfRange(2));
    // Index 7 lies beyond the five possible emitters and is answered with false.
    EXPECT_FALSE(params.IsEmitterOutOfRange(7));
    EXPECT_EQ(params.mChangedFlags, cAudioPlayParams::EmitterMovedBit(1) | cAudioPlayParams::EmitterMovedBit(2));
    // Still out: no flags; in range while the listener moved: its bit.
    params.mChangedFlags = 0;
    params.UpdateEmitterRanges(listener);
    EXPECT_EQ(params.mChangedFlags, 0u);
    // Setting the position is what marks the listener as moved. Only emitter 0 reacts, because 1
    // and 2 were out before and are still out.
    listener.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    params.UpdateEmitterRanges(listener);
    EXPECT_EQ(params.mChangedFlags, AUDIO_PLAY_CHANGED_EMITTER_0);
    EXPECT_TRUE(params.IsEmitterChanged(0));
    // A disabled bit hides the change from IsEmitterChanged while the bit itself stays set in
    // mChangedFlags.
    params.mDisabledFlags |= AUDIO_PLAY_CHANGED_EMITTER_0;
    EXPECT_FALSE(params.IsEmitterChanged(0));

    params.ClearEmitters();
    EXPECT_EQ(params.GetNumEmitters(), 0);
    // The first clear removed three emitters; from here the list is empty, and clearing it again
    // must not report a change.
    params.mChangedFlags = 0;
    params.ClearEmitters();
    EXPECT_EQ(params.mChangedFlags, 0u);
}

TEST(AudioPlayParamsTest, MatricesFiltersAndSurroundFlags) {
    // One value more than the 36 coefficients a matrix can hold, so the same array serves both the
    // refused and the accepted sizes.
    float values[37];
    for (int32_t i = 0; i < 37; ++i) values[i] = 0.1f * static_cast<float>(i % 6);
    struct tCase {
        const char* mName;
        std::function<void(cAudioPlayParams&)> mSet;
        uint32_t mFlags;
        int32_t mCount;
    };
    // Input that does not fit is refused whole, not trimmed: 37 coefficients leave a count of 0,
    // and so does asking for a count of 40. Calls that change nothing, such as removing a flag
    // that is not set or choosing the positioning already in force, raise no bit. Filter slots run
    // from 0 to 2, so slot 3 is ignored.
    const tCase cases[] = {
        {"37 coefficients", [&](cAudioPlayParams& p) { p.SetOutputMatrix(values, 37); }, 0, 0},
        {"12 coefficients", [&](cAudioPlayParams& p) { p.SetOutputMatrix(values, 12); }, AUDIO_PLAY_CHANGED_MATRIX, 12},
        {"a NaN coefficient",
         [&](cAudioPlayParams& p) {
             // One bad coefficient among six rejects the entire matrix, so no partly written
             // matrix is left behind.
             float bad[6] = {0, 0, NaN, 0, 0, 0};
             p.SetOutputMatrix(bad, 6);
         },
         0, 0},
        {"clear an empty matrix", [](cAudioPlayParams& p) { p.ClearOutputMatrix(); }, 0, 0},
        {"clear a matrix",
         [&](cAudioPlayParams& p) {
             p.SetOutputMatrix(values, 6);
             // Drops the bit raised by setting the matrix, so that the expected bit can only come
             // from the clear.
             p.mChangedFlags = 0;
             p.ClearOutputMatrix();
         },
         AUDIO_PLAY_CHANGED_MATRIX, 0},
        {"count above 36", [](cAudioPlayParams& p) { p.SetMatrixCoefficientCount(40); }, 0, 0},
        {"surround flags", [](cAudioPlayParams& p) { p.AddSurroundFlags(0x100); }, AUDIO_PLAY_CHANGED_POSITIONING, 0},
        {"remove an absent flag", [](cAudioPlayParams& p) { p.RemoveSurroundFlags(0x20); }, 0, 0},
        {"flag 0x20", [](cAudioPlayParams& p) { p.SetSurroundFlag20(true); }, AUDIO_PLAY_CHANGED_POSITIONING, 0},
        {"same positioning", [](cAudioPlayParams& p) { p.SetPositioning(0); }, 0, 0},
        {"filter slot 1", [](cAudioPlayParams& p) { p.SetFilter(1, 1, 4000.0f, 1.0f); }, AUDIO_PLAY_CHANGED_FILTER_1, 0},
        {"filter within", [](cAudioPlayParams& p) { p.SetFilter(2, 0, 0.4f, 0.00005f); }, 0, 0},
        {"filter slot 3", [](cAudioPlayParams& p) { p.SetFilter(3, 1, 4000.0f, 1.0f); }, 0, 0},
        {"filter NaN", [](cAudioPlayParams& p) { p.SetFilter(1, 1, NaN, 1.0f); }, 0, 0},
    };
    for (const tCase& test : cases) {
        cAudioPlayParams params;
        test.mSet(params);
        EXPECT_EQ(params.mChangedFlags, test.mFlags) << test.mName;
        EXPECT_EQ(params.mNumMatrixCoefficients, test.mCount) << test.mName;
    }

    // Slot 0 switches its disabled bit off.
    cAudioPlayParams params;
    // Params start with the bit 0x20000 disabled. It belongs to filter slot 0, and setting that
    // filter takes it away, which is why this slot is checked apart from the table.
    EXPECT_EQ(params.mDisabledFlags, 0x20000u);
    params.SetFilter(0, 1, 4000.0f, 1.0f);
    EXPECT_EQ(params.mDisabledFlags, 0u);
    EXPECT_EQ(params.mChangedFlags, AUDIO_PLAY_CHANGED_FILTER_0);

    // Low-frequency levels need six coefficients, scaled by both output scalers.
    cAudioPlayParams lfe;
    // There are no coefficients yet, so the call has nothing to write and raises nothing.
    lfe.SetLowFrequencyLevel(0.5f);
    EXPECT_EQ(lfe.mChangedFlags, 0u);
    // Twelve coefficients form two groups of six. The low-frequency entry is the fourth of each
    // group, hence indices 3 and 9 below.
    lfe.SetMatrixCoefficientCount(12);
    lfe.SetOutputScalerA(0.5f);
    // Clears the bits left by the preparation, the scaler's among them.
    lfe.mChangedFlags = 0;
    // 0.8 times scaler A at 0.5 times scaler B at its default 1 gives 0.4 in both groups.
    lfe.SetLowFrequencyLevel(0.8f);
    EXPECT_FLOAT_EQ(lfe.mOutputMatrix[3], 0.4f);
    EXPECT_FLOAT_EQ(lfe.mOutputMatrix[9], 0.4f);
    EXPECT_EQ(lfe.mChangedFlags, AUDIO_PLAY_CHANGED_MATRIX);
    lfe.mChangedFlags = 0;
    // A factor of 1 leaves the levels as they are and so is not a change; the factor 0.5 after it
    // takes 0.4 down to 0.2.
    lfe.ScaleLowFrequencyLevel(1.0f);
    EXPECT_EQ(lfe.mChangedFlags, 0u);
    lfe.ScaleLowFrequencyLevel(0.5f);
    EXPECT_FLOAT_EQ(lfe.mOutputMatrix[9], 0.2f);
}

TEST(AudioPlayParamsTest, NamedParametersReadAndWriteTheVolumeAndPitch) {
    struct tCase {
        const char* mKey;
        // In the reads this is the volume set beforehand; in the writes it is the value written
        // under mKey, whatever that key stands for.
        float mVolume;
        float mExpected;
    };
    // "Amplitude" is the volume in decibels turned into a linear factor, 10^(dB/20): -20 gives 0.1
    // and 0 gives 1. At -100 the formula would give 0.00001, but the result is cut to 0, and the
    // tolerance of 1e-6 is fine enough to notice. "Pitch" does not follow the volume, and an
    // unknown name reads 0.
    const tCase reads[] = {
        {"Volume", -6.0f, -6.0f},     {"Amplitude", -100.0f, 0.0f}, {"Amplitude", -120.0f, 0.0f},
        {"Amplitude", -20.0f, 0.1f},  {"Amplitude", 0.0f, 1.0f},    {"Pitch", -6.0f, 0.0f},
        {"Loudness", -6.0f, 0.0f},
    };
    for (const tCase& test : reads) {
        cAudioPlayParams params;
        params.SetVolume(test.mVolume);
        EXPECT_NEAR(params.GetParameter(HashName(test.mKey)), test.mExpected, 1e-6f) << test.mKey << test.mVolume;
    }
    // Writing "Amplitude" runs the conversion backwards, 20*log10(value): 0.1 becomes -20. Zero
    // has no finite logarithm and becomes the floor of -100, while 100 would be +40 and is clamped
    // to 12. An unknown name leaves the volume at 0.
    const tCase writes[] = {
        {"Volume", -3.0f, -3.0f}, {"Amplitude", 0.1f, -20.0f}, {"Amplitude", 0.0f, -100.0f},
        {"Amplitude", 100.0f, 12.0f}, {"Loudness", 5.0f, 0.0f},
    };
    for (const tCase& test : writes) {
        cAudioPlayParams params;
        params.SetParameter(HashName(test.mKey), test.mVolume);
        EXPECT_NEAR(params.mVolume, test.mExpected, 1e-4f) << test.mKey << test.mVolume;
    }
    cAudioPlayParams params;
    params.SetParameter(HashName("Pitch"), 0.25f);
    EXPECT_FLOAT_EQ(params.mPitch, 0.25f);
}

TEST(AudioPlayParamsTest, AppliedMessagesTakeSendsSurroundAndDisabledFields) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mName;
        float mSendDb;  // NaN: no field
        bool mSpeakers;
        float mSend;
        int16_t mPositioning;
    };
    // The message carries its send in decibels and the params hold it as a linear factor, so -20
    // becomes 0.1 and 0 becomes 1. A speaker field in the message also switches the positioning to
    // the matrix mode.
    const tCase cases[] = {
        {"-100 dB", -100.0f, false, 0.0f, 0},
        {"-20 dB", -20.0f, false, 0.1f, 0},
        {"no send", NaN, false, 0.0f, 0},
        {"speakers", 0.0f, true, 1.0f, AUDIO_POSITIONING_MATRIX},
    };
    for (const tCase& test : cases) {
        cAudioMessage message(AUDIOMSG_PLAY);
        if (!std::isnan(test.mSendDb)) message.SetFloat("ReverbSend", test.mSendDb);
        if (test.mSpeakers) message.SetFloat("SpkL", 0.5f);
        // The message's disabled bits are added to those already there: 0x4 joins the default
        // 0x20000 to give the 0x20004 expected below.
        message.SetInt("PlayParametersDisabled", 0x4);
        message.SetInt("SurroundFlags", 0x20);
        message.SetFloat("DopplerScaler", 2.0f);
        cAudioPlayParams params;
        // A send that is not 0 beforehand shows that a message without the field resets it to 0
        // and does not keep the old value.
        params.SetReverbSend(0.5f);
        params.ApplyMessage(message);
        EXPECT_FLOAT_EQ(params.mReverbSend, test.mSend) << test.mName;
        EXPECT_EQ(params.mPositioning, test.mPositioning) << test.mName;
        EXPECT_EQ(params.mDisabledFlags, 0x20004u) << test.mName;
        EXPECT_EQ(params.mSurroundFlags, 0x20) << test.mName;
        EXPECT_FLOAT_EQ(params.mDopplerScaler, 2.0f) << test.mName;
        // The bit is expected even in the cases whose positioning mode stays 0; each message here
        // does bring in surround flags.
        EXPECT_NE(params.mChangedFlags & AUDIO_PLAY_CHANGED_POSITIONING, 0u) << test.mName;
    }
    // -100 dB gives exactly 0.
    cAudioMessage silent(AUDIOMSG_PLAY);
    silent.SetFloat("ReverbSend", -100.0f);
    cAudioPlayParams params;
    params.SetReverbSend(0.5f);
    params.ApplyMessage(silent);
    // Compared with EXPECT_EQ because the approximate comparison above would also accept a tiny
    // remainder next to 0.
    EXPECT_EQ(params.mReverbSend, 0.0f);
}

TEST(AudioPlayParamsTest, MergeAddsOffsetsAndTakesPositioningByTheOthersMode) {
    cAudioEmitter emitter;
    struct tCase {
        int16_t mMode;
        bool mTakesMatrix;
        bool mTakesEmitters;
    };
    // What is taken grows with the other side's mode. Mode 0 brings neither matrix nor emitters,
    // the matrix mode brings the coefficients and surround flags, and the emitter mode adds the
    // emitters, output scaler, Doppler scaler and second send.
    const tCase cases[] = {{0, false, false}, {AUDIO_POSITIONING_MATRIX, true, false}, {AUDIO_POSITIONING_EMITTERS, true, true}};
    for (const tCase& test : cases) {
        cAudioPlayParams other;
        other.SetVolume(-6.0f);
        other.SetPitch(0.5f);
        const float matrix[6] = {1, 0.5f, 0, 0, 0, 0};
        other.SetOutputMatrix(matrix, 6);
        other.AddSurroundFlags(0x100);
        other.AddEmitter(&emitter);
        other.SetOutputScalerA(0.5f);
        other.SetDopplerScaler(3.0f);
        other.SetSecondSend(0.25f);
        other.SetFilter(2, AUDIO_FILTER_HIGH_PASS, 300.0f, 1.0f);
        // AddEmitter has just set the emitter mode. Writing the field directly replaces the mode
        // while the matrix and emitters stay filled in, so a merge that ignored the mode would be
        // caught.
        other.mPositioning = test.mMode;

        cAudioPlayParams params;
        params.SetVolume(-3.0f);
        // Both sides hold 0.25, so a sum (0.5) can be told from a value merely kept (0.25).
        params.SetSecondSend(0.25f);
        params.Merge(other);
        // Volumes are decibel offsets and add up, -3 and -6 giving -9. Volume, pitch and filters
        // are merged in all three modes.
        EXPECT_FLOAT_EQ(params.mVolume, -9.0f) << test.mMode;
        EXPECT_FLOAT_EQ(params.mPitch, 0.5f) << test.mMode;
        EXPECT_EQ(params.mPositioning, test.mMode) << test.mMode;
        EXPECT_EQ(params.mNumMatrixCoefficients, test.mTakesMatrix ? 6 : 0) << test.mMode;
        EXPECT_EQ(params.mSurroundFlags, test.mTakesMatrix ? 0x100 : 0) << test.mMode;
        EXPECT_EQ(params.GetNumEmitters(), test.mTakesEmitters ? 1 : 0) << test.mMode;
        EXPECT_FLOAT_EQ(params.mOutputScalerA, test.mTakesEmitters ? 0.5f : 1.0f) << test.mMode;
        EXPECT_FLOAT_EQ(params.mDopplerScaler, test.mTakesEmitters ? 3.0f : 1.0f) << test.mMode;
        EXPECT_FLOAT_EQ(params.mSecondSend, test.mTakesEmitters ? 0.5f : 0.25f) << test.mMode;
        EXPECT_EQ(params.mFilters[2].mType, AUDIO_FILTER_HIGH_PASS) << test.mMode;
        EXPECT_NE(params.mChangedFlags & AUDIO_PLAY_CHANGED_FILTER_2, 0u) << test.mMode;
    }
}

TEST(AudioPlayParamsTest, SyncFromFlagsOnlyWhatDiffers) {
    cAudioPlayParams source;
    cAudioPlayParams voice;
    // Even two untouched objects yield the Doppler bit, in line with SetDopplerScaler flagging an
    // unchanged value.
    voice.SyncFrom(source);
    // Doppler is always flagged; nothing else differs.
    EXPECT_EQ(voice.mChangedFlags, AUDIO_PLAY_CHANGED_DOPPLER);

    source.SetVolume(-12.0f);
    source.SetLoopCount(3);
    source.SetDistanceValue(5.0f);
    source.SetReverbSend(0.5f);
    source.SetMixerCategory(4);
    // Direct assignment drops the source's default 0x20000. The voice still ends with 0x20004, so
    // the sync adds the source's disabled bits to its own and does not overwrite them.
    source.mDisabledFlags = 0x4;
    source.mOutOfRangeMask = 2;
    // A stale bit for a field that does not differ. It is missing from the mask expected below, so
    // SyncFrom starts the mask afresh and does not add to it.
    voice.mChangedFlags = AUDIO_PLAY_CHANGED_PITCH;
    voice.SyncFrom(source);
    EXPECT_FLOAT_EQ(voice.mVolume, -12.0f);
    EXPECT_EQ(voice.mLoopCount, 3);
    EXPECT_EQ(voice.mMixerCategory, 4);
    EXPECT_EQ(voice.mOutOfRangeMask, 2);
    EXPECT_EQ(voice.mDisabledFlags, 0x20004u);
    // The mixer category and the out-of-range mask were carried over too, yet have no bit here:
    // code that watches only mChangedFlags will not see them change.
    EXPECT_EQ(voice.mChangedFlags, AUDIO_PLAY_CHANGED_VOLUME | AUDIO_PLAY_CHANGED_LOOP_COUNT |
                                       AUDIO_PLAY_CHANGED_DOPPLER | AUDIO_PLAY_CHANGED_DISTANCE |
                                       AUDIO_PLAY_CHANGED_REVERB_SEND);
}

}  // namespace
