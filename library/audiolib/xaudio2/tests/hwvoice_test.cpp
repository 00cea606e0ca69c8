// The hardware voices on the null device: slot allocation, binding by surround mode as the call log
// shows it, the voice limit and its bypass, the play parameters turned into calls, filters, matrices and
// the graph's notifications.
#include "library/audiolib/xaudio2/hwvoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/common/hash.h"

namespace {

audio::tWaveFormat Pcm16(uint16_t channels, uint32_t rate = 48000) {
    audio::tWaveFormat format;
    format.mFormatTag = audio::FORMAT_PCM;
    format.mChannels = channels;
    format.mSamplesPerSec = rate;
    format.mBitsPerSample = 16;
    format.mBlockAlign = static_cast<uint16_t>(channels * 2);
    format.mAvgBytesPerSec = rate * format.mBlockAlign;
    return format;
}

float FloatOf(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The graph calls of a case as text, voices by their creation number (a stereo device: 1 the master,
// 2 the six-channel down-mix, 3 the reverb; the case's voices from 4).
std::string Describe(const std::vector<audio::tCall>& calls) {
    std::string text;
    char line[96];
    for (const audio::tCall& call : calls) {
        const uint32_t* a = call.mArguments;
        switch (call.mCall) {
            case audio::eCall::CreateSourceVoice:
                std::snprintf(line, sizeof(line), "source(%uch f%u) ", a[1], a[3]);
                break;
            case audio::eCall::CreateSubmixVoice:
                std::snprintf(line, sizeof(line), "submix(%uch stage%u) ", a[0], a[2]);
                break;
            case audio::eCall::Send: std::snprintf(line, sizeof(line), "%u>%u:%u ", call.mVoice, a[0], a[1]); break;
            case audio::eCall::SetOutputMatrix:
                std::snprintf(line, sizeof(line), "matrix %u>%u ", call.mVoice, a[0]);
                break;
            case audio::eCall::SetVolume:
                std::snprintf(line, sizeof(line), "volume %u %.6g ", call.mVoice, FloatOf(a[0]));
                break;
            case audio::eCall::SetFrequencyRatio:
                std::snprintf(line, sizeof(line), "ratio %u %.6g ", call.mVoice, FloatOf(a[0]));
                break;
            case audio::eCall::SetFilterParameters:
                std::snprintf(line, sizeof(line), "filter %u t%u %.6g %.6g ", call.mVoice, a[1], FloatOf(a[2]),
                              FloatOf(a[3]));
                break;
            case audio::eCall::SetOutputFilterParameters:
                std::snprintf(line, sizeof(line), "filter %u>%u t%u %.6g %.6g ", call.mVoice, a[0], a[1], FloatOf(a[2]),
                              FloatOf(a[3]));
                break;
            case audio::eCall::DestroyVoice: std::snprintf(line, sizeof(line), "destroy %u ", call.mVoice); break;
            case audio::eCall::Start: std::snprintf(line, sizeof(line), "start %u ", call.mVoice); break;
            case audio::eCall::Stop: std::snprintf(line, sizeof(line), "stop %u f%u ", call.mVoice, a[0]); break;
            default: continue;
        }
        text += line;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

class HWVoices : public ::testing::Test {
protected:
    void SetUp() override {
        audio::SelectDevice(audio::eDeviceChoice::Null);
        Restart();
    }
    void TearDown() override {
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
    }
    void Restart(uint32_t deviceChannels = 2) {
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::tNullDeviceScript script;
        script.mDevices[0].mChannels = deviceChannels;
        audio::SetNullDeviceScript(script);
        HWInitialize(nullptr, tHWStartupSettings());
        ASSERT_NE(HWGetEngine(), nullptr);
        Engine()->ClearCalls();
        mScope.Log().Clear();
    }
    audio::cNullEngine* Engine() { return audio::GetNullEngine(); }
    std::string TakeCalls() {
        std::vector<audio::tCall> calls;
        Engine()->GetCalls(&calls);
        Engine()->ClearCalls();
        return Describe(calls);
    }
    // A slot allocated and bound with the parameters.
    cHWVoice* Bind(const cAudioPlayParams& params, uint16_t channels = 1, int16_t priority = HW_SAMPLE_PRIORITY) {
        const uint16_t id = cHWMixer::AllocateVoice(priority);
        cHWVoice* voice = cHWMixer::GetVoice(id);
        if (voice) voice->BindData(params, Pcm16(channels), priority);
        return voice;
    }
    cAudioMessagingScope mScope;
    cAudioEmitter mEmitters[5];
};

TEST_F(HWVoices, SlotsAreTakenNextFitFromTheSlotTakenLast) {
    // Every slot free: the search starts at the cursor and wraps.
    const int32_t start = cHWMixer::GetNextVoice();
    for (int32_t i = 0; i < HW_VOICE_COUNT; ++i)
        ASSERT_EQ(cHWMixer::AllocateVoice(static_cast<int16_t>(i % 200)), (start + i) % HW_VOICE_COUNT);
    EXPECT_EQ(cHWMixer::AllocateVoice(255), HW_NO_VOICE);
    EXPECT_EQ(cHWMixer::GetVoice(static_cast<uint32_t>(start + 5) % HW_VOICE_COUNT)->GetPriority(), 5);
    EXPECT_EQ(cHWMixer::GetVoice(5)->GetState(), HWVOICE_ALLOCATED);
    EXPECT_FALSE(cHWMixer::GetVoice(5)->Claim(1));
    cHWMixer::ReleaseVoice(17);
    EXPECT_EQ(cHWMixer::AllocateVoice(63), 17);
    EXPECT_EQ(cHWMixer::GetNextVoice(), 17);  // the cursor stays on the slot taken
    // From the cursor on first, then from the start.
    cHWMixer::ReleaseVoice(3);
    cHWMixer::ReleaseVoice(100);
    EXPECT_EQ(cHWMixer::AllocateVoice(63), 100);
    EXPECT_EQ(cHWMixer::AllocateVoice(63), 3);
    EXPECT_EQ(cHWMixer::GetVoice(HW_VOICE_COUNT), nullptr);
    cHWMixer::ReleaseVoice(HW_VOICE_COUNT);
    EXPECT_EQ(mScope.Log().CountOf("cHWMixer::ReleaseVoice - Invalid ID passed in! = 208"), 1);
    EXPECT_EQ(mScope.Log().LevelOf("cHWMixer::ReleaseVoice - Invalid ID passed in! = 208"), AUDIOLOG_WARNING);
}

// Each surround mode's routing: the source voice's creation flags and sends, the per-emitter submixes,
// and the matrix that silences the reverb of a plain voice until its level comes.
TEST_F(HWVoices, BindingRoutesBySurroundMode) {
    constexpr uint32_t FILTERS_OFF = AUDIO_PLAY_CHANGED_FILTER_1 | AUDIO_PLAY_CHANGED_FILTER_2;
    struct tCase {
        const char* mName;
        int16_t mMode;
        uint16_t mFlags;
        int32_t mEmitters;
        uint32_t mDisabled;  // 0: the block's reset value (the voice filter off)
        const char* mCalls;
        const char* mReleased;
    };
    const tCase cases[] = {
        {"plain", 0, 0, 0, 0, "source(1ch f0) volume 4 0.251189", "stop 4 f32 destroy 4"},
        {"plain with reverb", 0, 0x100, 0, 0, "source(1ch f0) 4>2:0 4>3:0 volume 4 0.251189 matrix 4>3",
         "stop 4 f32 destroy 4"},
        {"one emitter", 1, 0, 1, 0, "source(1ch f0) 4>2:128 4>3:128 volume 4 0.251189", "stop 4 f32 destroy 4"},
        {"one emitter, voice filter only", 1, 0, 1, FILTERS_OFF, "source(1ch f8) 4>2:0 4>3:0 volume 4 0.251189",
         "stop 4 f32 destroy 4"},
        {"three emitters, the first not rendered", 1, 0x40, 3, 0,
         "submix(1ch stage0) 4>2:128 4>3:128 submix(1ch stage0) 5>2:128 5>3:128 source(1ch f0) 6>4:0 6>5:0 "
         "volume 6 0.251189",
         "stop 6 f32 destroy 6 destroy 4 destroy 5"},
        {"three emitters", 1, 0, 3, 0,
         "submix(1ch stage0) 4>2:128 4>3:128 submix(1ch stage0) 5>2:128 5>3:128 submix(1ch stage0) 6>2:128 "
         "6>3:128 source(1ch f0) 7>4:0 7>5:0 7>6:0 volume 7 0.251189",
         "stop 7 f32 destroy 7 destroy 4 destroy 5 destroy 6"},
        {"panned", 2, 0, 0, 0, "source(1ch f0) 4>2:0 4>3:0 volume 4 0.251189", "stop 4 f32 destroy 4"},
        {"unknown mode", 7, 0, 0, 0, "source(1ch f0) volume 4 0.251189", "stop 4 f32 destroy 4"},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        Restart();
        cAudioPlayParams params;
        params.mPositioning = test.mMode;
        params.mSurroundFlags = test.mFlags;
        if (test.mDisabled) params.mDisabledFlags = test.mDisabled;
        cAudioEmitter* emitters[5] = {&mEmitters[0], &mEmitters[1], &mEmitters[2], &mEmitters[3], &mEmitters[4]};
        params.SetEmitters(emitters, test.mEmitters);
        const uint16_t id = cHWMixer::AllocateVoice(HW_SAMPLE_PRIORITY);
        cHWVoice* voice = cHWMixer::GetVoice(id);
        voice->BindData(params, Pcm16(1), HW_SAMPLE_PRIORITY);
        EXPECT_EQ(TakeCalls(), test.mCalls);
        EXPECT_EQ(voice->GetState(), HWVOICE_BOUND);
        EXPECT_EQ(cHWMixer::GetCreatedVoices(), 1);
        EXPECT_EQ(mScope.Log().CountOf("Surround Error: Unimplemented surround mode (7)."), test.mMode == 7 ? 1 : 0);
        cHWMixer::ReleaseVoice(id);
        EXPECT_EQ(TakeCalls(), test.mReleased);
        EXPECT_EQ(voice->GetState(), HWVOICE_FREE);
        EXPECT_EQ(voice->GetSendCount(), 0u);
        EXPECT_FALSE(voice->OwnsSubmixes());
        EXPECT_EQ(cHWMixer::GetCreatedVoices(), 0);
    }
}

// The limit counts created voices: a sample is refused at it and keeps its slot; a stream binds past
// it; binding twice, a failed creation and an unbound start are reported.
TEST_F(HWVoices, TheVoiceLimitRefusesSamplesButNotStreams) {
    const cAudioPlayParams params;
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(Bind(params)->GetState(), HWVOICE_BOUND);
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 128);
    cHWVoice* sample = Bind(params, 1, 63);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Out of hardware voices (128)"), 1);
    EXPECT_EQ(sample->GetState(), HWVOICE_ALLOCATED);
    EXPECT_EQ(sample->GetSourceVoice(), nullptr);
    sample->Start(nullptr, 0);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Starting an unbound voice."), 1);
    cHWVoice* stream = Bind(params, 2, HW_STREAM_PRIORITY);
    EXPECT_EQ(stream->GetState(), HWVOICE_BOUND);
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 129);
    stream->BindData(params, Pcm16(2), HW_STREAM_PRIORITY);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Attempt to rebind voice to data.\n"), 1);
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 129);
    Engine()->SetVoiceFailures(audio::FAIL_SOURCE_VOICE);
    cHWVoice* failed = Bind(params, 1, HW_STREAM_PRIORITY);
    EXPECT_EQ(mScope.Log().CountOf("Error: Binding voice failed.  Releasing."), 1);
    EXPECT_EQ(failed->GetState(), HWVOICE_FREE);
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 129);
    // Without the output graph nothing binds and nothing is said.
    HWShutdown();
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 0);
    mScope.Log().Clear();
    EXPECT_EQ(Bind(params)->GetState(), HWVOICE_ALLOCATED);
    EXPECT_TRUE(mScope.Log().Lines().empty());
}

// What changed and is not disabled reaches the voice, and only that: the 12 dB headroom, pitch as a
// ratio (in positional mode with the Doppler factor), filters on the voice and on its sends, the
// reverb levels.
TEST_F(HWVoices, ApplyParamsTurnsPendingChangesIntoCalls) {
    struct tCase {
        const char* mName;
        int16_t mMode;
        uint32_t mDisabled;
        std::function<void(cAudioPlayParams&)> mChange;
        const char* mCalls;
    };
    const tCase cases[] = {
        {"nothing changed", 0, 0, [](cAudioPlayParams&) {}, ""},
        {"volume", 0, 0, [](cAudioPlayParams& p) { p.SetVolume(-8.0f); }, "volume 4 0.1"},
        {"volume at the floor", 0, 0, [](cAudioPlayParams& p) { p.SetVolume(-88.0f); }, "volume 4 0"},
        {"volume disabled", 0, AUDIO_PLAY_CHANGED_VOLUME, [](cAudioPlayParams& p) { p.SetVolume(-8.0f); }, ""},
        {"pitch", 0, 0, [](cAudioPlayParams& p) { p.SetPitch(1.0f); }, "ratio 4 2"},
        {"pitch and volume", 2, 0,
         [](cAudioPlayParams& p) {
             p.SetPitch(-1.0f);
             p.SetVolume(0.0f);
             p.SetVolume(12.0f);
         },
         "volume 4 1 ratio 4 0.5"},
        {"positional pitch without a Doppler factor", 1, 0, [](cAudioPlayParams& p) { p.SetPitch(1.0f); }, ""},
        {"positional pitch with the Doppler factor", 1, 0,
         [](cAudioPlayParams& p) {
             p.SetPitch(1.0f);
             p.SetDistanceValue(0.75f);
         },
         "ratio 4 1.5"},
        {"positional reverb level", 1, 0, [](cAudioPlayParams& p) { p.SetReverbSend(0.5f); }, "matrix 4>3"},
        {"positional filters", 1, 0,
         [](cAudioPlayParams& p) {
             p.SetFilter(0, 1, 8000.0f, 1.0f);
             p.SetFilter(1, 2, 20000.0f, 1.0f);
             p.SetFilter(2, 0, 0.0f, 0.0f);
             p.SetFilter(2, 3, 1000.0f, 2.0f);
         },
         "filter 4 t0 1 1 filter 4>2 t2 1 1 filter 4>3 t1 0.130806 0.5"},
        {"positional send filters disabled", 1, AUDIO_PLAY_CHANGED_FILTER_1 | AUDIO_PLAY_CHANGED_FILTER_2,
         [](cAudioPlayParams& p) { p.SetFilter(1, 1, 500.0f, 1.0f); }, ""},
        {"unknown mode", 7, 0, [](cAudioPlayParams& p) { p.SetPositioning(7); }, ""},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        Restart();
        cAudioPlayParams params;
        params.mPositioning = test.mMode;
        cAudioEmitter* emitter = &mEmitters[0];
        if (test.mMode == 1) params.SetEmitters(&emitter, 1);
        params.mDisabledFlags = test.mDisabled;
        cHWVoice* voice = Bind(params);
        ASSERT_NE(voice->GetSourceVoice(), nullptr);
        voice->ApplyParams(&params);
        TakeCalls();
        params.mChangedFlags = 0;
        test.mChange(params);
        voice->ApplyParams(&params);
        EXPECT_EQ(TakeCalls(), test.mCalls);
        // Every update of a voice in an unknown mode says so.
        EXPECT_EQ(mScope.Log().CountOf("Surround Error: Unimplemented surround mode (7).\n"), test.mMode == 7 ? 2 : 0);
        // The same parameters again change nothing.
        params.mChangedFlags = 0;
        voice->ApplyParams(&params);
        EXPECT_EQ(TakeCalls(), "");
    }
}

// A voice of several emitters sets the levels on each emitter's submix, and its pitch with the Doppler
// factor on the source voice.
TEST_F(HWVoices, EachEmitterSubmixTakesTheSendLevels) {
    cAudioPlayParams params;
    params.mPositioning = AUDIO_POSITIONING_EMITTERS;
    params.mSurroundFlags = HW_ROUTE_SKIP_FIRST_EMITTER;
    cAudioEmitter* emitters[3] = {&mEmitters[0], &mEmitters[1], &mEmitters[2]};
    params.SetEmitters(emitters, 3);
    cHWVoice* voice = Bind(params);
    voice->ApplyParams(&params);
    TakeCalls();
    params.mChangedFlags = 0;
    params.SetReverbSend(0.5f);
    params.SetFilter(1, 1, 8000.0f, 1.0f);
    voice->ApplyParams(&params);
    EXPECT_EQ(TakeCalls(), "matrix 4>3 filter 4>2 t0 1 1 matrix 5>3 filter 5>2 t0 1 1");
    params.mChangedFlags = 0;
    params.SetPitch(1.0f);
    params.SetDistanceValue(0.5f);
    voice->ApplyParams(&params);
    EXPECT_EQ(TakeCalls(), "ratio 6 1 ratio 6 1");
}

// A positional voice follows its emitter round the listener: each move's positional calculation
// reaches the source voice's send to the output as its level matrix, and a change of distance its
// direct filter; a move round the listener at the same distance leaves the filter alone.
TEST_F(HWVoices, APositionalVoiceFollowsItsEmitterRoundTheListener) {
    Restart(6);
    cSurroundEnvironmentManager world(8);
    SetRequestAcousticWorld(&world);
    const char* curve = "{\nName Falling\nPointCount 2\nPoint 0 1\nPoint 1 0\n}\n";
    cAudioCurveStore curves;
    ASSERT_EQ(curves.LoadText(curve, static_cast<int32_t>(std::strlen(curve))), 1);
    SetAudioCurveStore(&curves);
    cAudioPlayParams params;
    params.mPositioning = AUDIO_POSITIONING_EMITTERS;
    cAudioEmitter* emitter = &mEmitters[0];
    emitter->mCurveDistanceScaler = 10.0f;
    emitter->mCurves[2] = HashName("Falling");  // the direct low-pass closes as the emitter comes near
    params.SetEmitters(&emitter, 1);
    cHWVoice* voice = Bind(params);
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(voice->GetSourceVoice(), nullptr);
    struct tCase {
        const char* mName;
        COORD3 mPosition;
        int32_t mLoudest;  // output channel; +x is the listener's left
        bool mFilterCall;
    };
    const tCase cases[] = {
        {"front", {0.0f, 0.0f, 5.0f}, 2, true},          {"left", {5.0f, 0.0f, 0.0f}, 4, false},
        {"behind left", {3.0f, 0.0f, -4.0f}, 4, false}, {"right", {-5.0f, 0.0f, 0.0f}, 5, false},
        {"near front", {0.0f, 0.0f, 2.0f}, 2, true},
    };
    TakeCalls();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        emitter->mPosition = c.mPosition;
        tHWOcclusionState occlusion;
        ASSERT_EQ(CalculatePositional(*emitter, params, occlusion), 0);
        voice->ApplyParams(&params);
        params.mChangedFlags = 0;
        float matrix[6] = {};
        voice->GetSourceVoice()->GetOutputMatrix(HWGetOutputVoice(), 1, 6, matrix);
        int32_t loudest = 0;
        for (int32_t d : {0, 1, 2, 4, 5})
            if (matrix[d] > matrix[loudest]) loudest = d;
        EXPECT_EQ(loudest, c.mLoudest);
        EXPECT_GT(matrix[loudest], 0.1f);
        const std::string calls = TakeCalls();
        EXPECT_NE(calls.find("matrix "), std::string::npos) << calls;
        EXPECT_EQ(calls.find("filter ") != std::string::npos, c.mFilterCall) << calls;
    }
    SetAudioCurveStore(nullptr);
    SetRequestAcousticWorld(nullptr);
}

TEST_F(HWVoices, CutoffsBecomeFilterCoefficients) {
    struct tCase {
        float mFrequency, mRate, mExpected;
    };
    const tCase cases[] = {
        {8000.0f, 48000.0f, 1.0f},   // 2 sin(pi / 6)
        {20000.0f, 48000.0f, 1.0f},  // capped at a sixth of the rate first
        {1000.0f, 48000.0f, 2.0f * std::sin(3.14159265f / 48.0f)},
        {-10.0f, 48000.0f, 0.0f},
        {1000.0f, 0.0f, 0.0f},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mFrequency);
        EXPECT_NEAR(CutoffToFilterCoefficient(test.mFrequency, test.mRate), test.mExpected, 1e-6f);
    }
    struct tConversion {
        float mValue, mDecibels, mRatio;
    };
    const tConversion conversions[] = {{0.0f, 1.0f, 1.0f},
                                       {-6.0f, 0.501187f, 1.0f / 64.0f},
                                       {-100.0f, 0.0f, 0.0f},
                                       {-120.0f, 0.0f, 0.0f},
                                       {1.0f, 1.122018f, 2.0f}};
    for (const tConversion& test : conversions) {
        SCOPED_TRACE(test.mValue);
        EXPECT_NEAR(DecibelsToLinear(test.mValue), test.mDecibels, 1e-6f);
        EXPECT_NEAR(OctavesToRatio(test.mValue), test.mRatio, 1e-6f);
    }
    // The descriptor types on a voice of its own: open, low-pass, high-pass, band-pass and notch with 1/Q;
    // an unknown type, a closed cut-off or a Q without an inverse leave the filter as it is.
    struct tFilterCase {
        cAudioPlayParams::tFilter mDescriptor;
        const char* mCalls;
    };
    const tFilterCase filters[] = {
        {{0, 500.0f, 4.0f}, "filter 4 t0 1 1"},
        {{1, 8000.0f, 4.0f}, "filter 4 t0 1 1"},
        {{2, 8000.0f, 4.0f}, "filter 4 t2 1 1"},
        {{3, 8000.0f, 4.0f}, "filter 4 t1 1 0.25"},
        {{4, 8000.0f, 2.0f}, "filter 4 t3 1 0.5"},
        {{5, 8000.0f, 2.0f}, ""},
        {{1, 0.0f, 1.0f}, ""},
        {{3, 8000.0f, 0.0f}, ""},
    };
    cAudioPlayParams params;
    params.mDisabledFlags = 0;
    params.mPositioning = AUDIO_POSITIONING_EMITTERS;
    cAudioEmitter* emitter = &mEmitters[0];
    params.SetEmitters(&emitter, 1);
    cHWVoice* voice = Bind(params);
    TakeCalls();
    for (const tFilterCase& test : filters) {
        SCOPED_TRACE(test.mDescriptor.mType);
        ApplyFilter(voice->GetSourceVoice(), 48000.0f, nullptr, test.mDescriptor);
        EXPECT_EQ(TakeCalls(), test.mCalls);
    }
}

TEST_F(HWVoices, PanMatricesSplitStereoAndTakeTheListOtherwise) {
    const float h = 0.501187f;
    const float list[12] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f, 0.01f};
    struct tCase {
        const char* mName;
        uint32_t mSources;
        int32_t mLength;
        int32_t mResult;
        std::vector<float> mSource0, mSource1;  // the gains of each source to the six destinations
    };
    const tCase cases[] = {
        {"stereo, six entries",
         2,
         6,
         0,
         {1.0f, 0, 0.8f * h, 0.7f * h, 0.6f, 0},
         {0, 0.9f, 0.8f * h, 0.7f * h, 0, 0.5f}},
        {"stereo, a row per source",
         2,
         12,
         0,
         {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f},
         {0.4f, 0.3f, 0.2f, 0.1f, 0.05f, 0.01f}},
        {"mono, a longer list", 1, 12, 0, {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f}, {}},
        {"shorter than the output", 2, 5, -4, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"three sources", 3, 6, -3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        cAudioPlayParams params;
        params.SetOutputMatrix(list, test.mLength);
        cHWLevelMatrix matrix(test.mSources, 6);
        EXPECT_EQ(BuildPanMatrix(matrix, params), test.mResult);
        for (uint32_t d = 0; d < 6; ++d) {
            EXPECT_NEAR(matrix.Get(0, d), test.mSource0[d], 1e-6f) << d;
            if (!test.mSource1.empty()) {
                EXPECT_NEAR(matrix.Get(1, d), test.mSource1[d], 1e-6f) << d;
            }
        }
    }
    // On a panned stereo voice the split reaches the output, the reverb levels the reverb submix.
    cAudioPlayParams params;
    params.mPositioning = AUDIO_POSITIONING_MATRIX;
    cHWVoice* voice = Bind(params, 2);
    TakeCalls();
    params.mChangedFlags = 0;
    params.AddSurroundFlags(HW_ROUTE_REVERB_OR_MATRIX);
    params.SetOutputMatrix(list, 6);
    params.SetReverbSend(0.5f);
    voice->ApplyParams(&params);
    EXPECT_EQ(TakeCalls(), "matrix 4>2 matrix 4>3");
    float direct[12] = {};
    voice->GetSourceVoice()->GetOutputMatrix(HWGetOutputVoice(), 2, 6, direct);
    EXPECT_NEAR(direct[0], 1.0f, 1e-6f);      // left to front left
    EXPECT_NEAR(direct[1], 0.0f, 1e-6f);      // right to front left
    EXPECT_NEAR(direct[4], 0.8f * h, 1e-6f);  // left to centre
    EXPECT_NEAR(direct[11], 0.5f, 1e-6f);     // right to back right
    float reverb[4] = {};
    voice->GetSourceVoice()->GetOutputMatrix(HWGetSubmixVoice(0), 2, 2, reverb);
    for (float gain : reverb) EXPECT_NEAR(gain, 0.5f, 1e-6f);  // no pan amount: the send level alone
}

// A list shorter than the matrix gives silence past its end, never an old entry beyond its length.
TEST_F(HWVoices, NothingIsReadPastTheCoefficientList) {
    const float stale[36] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                             9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    cAudioPlayParams params;
    params.SetOutputMatrix(stale, 36);
    const float short_[3] = {0.5f, 0.25f, 0.125f};
    params.SetOutputMatrix(short_, 3);
    params.SetReverbSend(1.0f);
    params.SetSecondSend(1.0f);  // gain = a x m: the list entry itself
    cHWLevelMatrix reverb(2, 2);
    ASSERT_EQ(BuildReverbMatrix(reverb, params), 0);
    EXPECT_FLOAT_EQ(reverb.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(reverb.Get(1, 0), 0.25f);
    EXPECT_FLOAT_EQ(reverb.Get(0, 1), 0.125f);
    EXPECT_FLOAT_EQ(reverb.Get(1, 1), 0.0f);
    // Through a positional stereo voice into the six-channel output, whose copy held a longer list before.
    cAudioPlayParams positional;
    positional.mPositioning = AUDIO_POSITIONING_EMITTERS;
    cAudioEmitter* emitter = &mEmitters[0];
    positional.SetEmitters(&emitter, 1);
    positional.SetOutputMatrix(stale, 36);
    cHWVoice* voice = Bind(positional, 2);
    voice->ApplyParams(&positional);
    positional.SetOutputMatrix(short_, 3);
    voice->ApplyParams(&positional);
    float direct[12] = {};
    voice->GetSourceVoice()->GetOutputMatrix(HWGetOutputVoice(), 2, 6, direct);
    for (float gain : direct) EXPECT_NE(gain, 9.0f);
}

// The low-frequency channel of the reverb stays silent unless the routing asks for it.
TEST_F(HWVoices, ReverbMatricesLeaveTheLowFrequencyChannelToTheirFlag) {
    cAudioPlayParams params;
    params.SetReverbSend(0.5f);
    cHWLevelMatrix matrix(1, 6);
    ASSERT_EQ(BuildReverbMatrix(matrix, params), 0);
    EXPECT_FLOAT_EQ(matrix.Get(0, 2), 0.5f);
    EXPECT_FLOAT_EQ(matrix.Get(0, 3), 0.0f);
    params.AddSurroundFlags(HW_ROUTE_REVERB_LFE);
    ASSERT_EQ(BuildReverbMatrix(matrix, params), 0);
    EXPECT_FLOAT_EQ(matrix.Get(0, 3), 0.5f);
    params.mChangedFlags = 0;
    EXPECT_EQ(BuildReverbMatrix(matrix, params), -20);
}

TEST_F(HWVoices, LevelMatricesAreDestinationMajorAndBounded) {
    cHWLevelMatrix matrix(2, 3);
    EXPECT_EQ(matrix.Set(1, 2, 0.5f), 0);
    EXPECT_FLOAT_EQ(matrix.Data()[1 + 2 * 2], 0.5f);
    EXPECT_EQ(matrix.Set(2, 0, 1.0f), -4);
    EXPECT_EQ(matrix.Scale(1, 2, 2.0f), 0);
    EXPECT_FLOAT_EQ(matrix.Get(1, 2), 1.0f);
    EXPECT_FLOAT_EQ(matrix.Get(1, 3), 0.0f);
    float row[3] = {};
    EXPECT_EQ(matrix.GetSource(1, row, 3), 3);
    EXPECT_FLOAT_EQ(row[2], 1.0f);
    EXPECT_EQ(matrix.GetSource(1, row, 2), 0);
    float all[6] = {};
    EXPECT_EQ(matrix.CopyTo(all, 5), 0);
    EXPECT_EQ(matrix.CopyTo(all, 6), 6);
    const float data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(matrix.CopyFrom(data, 6, 0), -3);
    EXPECT_EQ(matrix.CopyFrom(data, 7, 1), -4);
    EXPECT_EQ(matrix.CopyFrom(data, 4, 1), 0);
    EXPECT_FLOAT_EQ(matrix.Get(1, 1), 4.0f);
    EXPECT_FLOAT_EQ(matrix.Get(1, 2), 0.0f);  // zeroed before the copy
    EXPECT_EQ(matrix.SetSource(0, data, 4), -4);
    EXPECT_EQ(matrix.GetCount(), 6u);
    const cHWLevelMatrix wide(8);
    EXPECT_EQ(wide.GetCount(), 36u);
}

// Finished buffers are counted and reach the owner with its context; the playback time is the samples
// played over the voice's rate; an error from the graph marks the voice.
TEST_F(HWVoices, NotificationsReachTheSlotAndItsOwner) {
    struct tOwner : cHWVoiceOwner {
        std::vector<std::pair<uint32_t, void*>> mHeard;
        void OnVoiceBufferFinished(cHWVoice*, uint32_t context, void* buffer) override {
            mHeard.push_back({context, buffer});
        }
    } owner;
    cHWVoice* voice = Bind(cAudioPlayParams());
    std::vector<uint8_t> pcm(2 * 4800, 0);
    audio::tBuffer buffer;
    buffer.mAudioData = pcm.data();
    buffer.mAudioBytes = static_cast<uint32_t>(pcm.size());
    buffer.mContext = &owner;
    voice->GetSourceVoice()->SubmitSourceBuffer(buffer);
    voice->Start(&owner, 42);
    EXPECT_EQ(voice->GetState(), HWVOICE_PLAYING);
    Engine()->RunPass(9600);
    EXPECT_EQ(voice->GetBuffersDone(), 1);
    ASSERT_EQ(owner.mHeard.size(), 1u);
    EXPECT_EQ(owner.mHeard[0].first, 42u);
    EXPECT_EQ(owner.mHeard[0].second, &owner);
    EXPECT_NEAR(voice->GetPlaybackTime(), 0.1f, 1e-4f);
    struct tError {
        int32_t mError;
        const char* mLine;
    };
    const tError errors[] = {
        {audio::AUDIO_E_INVALID_DATA,
         "Error: IXAudio2VoiceCallback::OnVoiceError returned HRESULT -2147024883 (0x8007000D).\n"},
        {7, "Error: IXAudio2VoiceCallback::OnVoiceError returned HRESULT 7 (0x7).\n"},
    };
    for (const tError& test : errors) {
        SCOPED_TRACE(test.mError);
        voice->SetState(HWVOICE_PLAYING);
        voice->OnVoiceError(nullptr, test.mError);
        EXPECT_EQ(voice->GetState(), HWVOICE_ERROR);
        EXPECT_EQ(mScope.Log().CountOf(test.mLine), 1);
        EXPECT_EQ(mScope.Log().LevelOf(test.mLine), AUDIOLOG_ERROR);
    }
    voice->Stop();
    EXPECT_EQ(voice->GetState(), HWVOICE_STOPPING);
    cHWMixer::ReleaseVoice(static_cast<uint32_t>(voice - cHWMixer::GetVoice(0)));
    EXPECT_EQ(voice->GetBuffersDone(), 0);
    EXPECT_EQ(voice->GetPlaybackTime(), 0.0f);
}

}  // namespace
