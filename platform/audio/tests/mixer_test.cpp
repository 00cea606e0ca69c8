// The mixer graph on the null device: a few passes mixed on demand, read back sample for sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

using namespace audio;

// Drives the mixer through the null engine and checks the samples, callbacks and call log it gives
// back. The fixture's Open makes an engine with one mastering voice, Source and Submit add voices
// and their data, and Mix runs a pass of a chosen length and returns the interleaved output. Input
// signals are scaled so that an output sample can be turned back into a frame number or a known
// level. Voices must be started before a pass, and a test that releases the engine itself clears
// or replaces mEngine, because TearDown releases whatever is still there.
constexpr float PI = 3.14159265358979f;

tWaveFormat Pcm16(uint16_t channels, uint32_t rate = 48000) {
    tWaveFormat format;
    format.mFormatTag = FORMAT_PCM;
    format.mChannels = channels;
    format.mSamplesPerSec = rate;
    format.mBitsPerSample = 16;
    format.mBlockAlign = static_cast<uint16_t>(channels * 2);
    format.mAvgBytesPerSec = rate * format.mBlockAlign;
    return format;
}

// Writes the low byte first. The cast to unsigned comes before the shift so that negative samples
// give plain bits: -2 becomes FE FF.
std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
}

// Amplitude 1 peaks at 32767. At 48000 a 1000 Hz tone repeats every 48 frames, which lets tests
// mix whole periods.
std::vector<uint8_t> Sine16(float hz, float amplitude, uint32_t frames, uint32_t rate = 48000) {
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0f * std::sin(2.0f * PI * hz * i / rate)));
    return Samples16(samples);
}

// What the voice's owner heard, in order.
struct tHeard : cVoiceCallback {
    std::vector<std::string> mEvents;
    std::vector<int32_t> mErrors;
    // The context is read as a C string, so a test using tHeard must pass text or null; null shows
    // as "-".
    std::string Name(void* context) const { return context ? static_cast<const char*>(context) : "-"; }
    void OnBufferStart(void* context) override { mEvents.push_back("start " + Name(context)); }
    void OnBufferEnd(void* context) override { mEvents.push_back("end " + Name(context)); }
    void OnLoopEnd(void* context) override { mEvents.push_back("loop " + Name(context)); }
    void OnStreamEnd() override { mEvents.push_back("stream end"); }
    // Errors go to a list of their own, so mEvents compares as a plain sequence of buffer and
    // stream events.
    void OnVoiceError(void*, int32_t error) override { mErrors.push_back(error); }
};

class MixerGraph : public ::testing::Test {
protected:
    // The mastering voice is asked for 0 channels and rate 0, which makes it take the scripted
    // device's values. A failed ASSERT leaves this function and not the calling test.
    void Open(uint32_t channels = 2, uint32_t rate = 48000, const tEffectDescriptor* effects = nullptr,
              uint32_t effectCount = 0, tNullDeviceScript script = {}) {
        script.mDevices[0].mChannels = channels;
        script.mDevices[0].mSampleRate = rate;
        ASSERT_EQ(CreateNullEngine(script, &mEngine), AUDIO_OK);
        ASSERT_EQ(mEngine->CreateMasteringVoice(&mMaster, 0, 0, 0, 0, effects, effectCount), AUDIO_OK);
    }
    void TearDown() override {
        if (mEngine) mEngine->Release();
    }
    // The first TakeMix throws away what earlier passes left, so the result covers this pass
    // alone. 480 frames on a stereo master come back as 960 samples.
    std::vector<float> Mix(uint32_t frames) {
        mEngine->TakeMix(nullptr, nullptr);
        mEngine->RunPass(frames);
        std::vector<float> samples;
        uint32_t channels = 0;
        mEngine->TakeMix(&samples, &channels);
        return samples;
    }
    // EXPECT is used because ASSERT cannot leave a function that returns a value; after a failure
    // the test goes on with whatever pointer was set.
    cSourceVoice* Source(const tWaveFormat& format, cVoiceCallback* callback = nullptr, const tSend* sends = nullptr,
                         uint32_t sendCount = 0, uint32_t flags = 0) {
        cSourceVoice* voice = nullptr;
        EXPECT_EQ(mEngine->CreateSourceVoice(&voice, format, flags, MAX_FREQUENCY_RATIO, callback, sends, sendCount,
                                             nullptr, 0),
                  AUDIO_OK);
        return voice;
    }
    // The buffer carries a pointer and a length, so the tests keep their bytes in named vectors
    // that outlive the mixing.
    void Submit(cSourceVoice* voice, const std::vector<uint8_t>& bytes, uint32_t flags = 0, void* context = nullptr) {
        tBuffer buffer;
        buffer.mAudioData = bytes.data();
        buffer.mAudioBytes = static_cast<uint32_t>(bytes.size());
        buffer.mFlags = flags;
        buffer.mContext = context;
        ASSERT_EQ(voice->SubmitSourceBuffer(buffer), AUDIO_OK);
    }

    cNullEngine* mEngine = nullptr;
    cMasteringVoice* mMaster = nullptr;
};

// from counts frames, not samples, and lets a test skip a settling time. With 2 channels, channel
// 1 and from 960, reading starts at sample 1921. No samples give 0.
float Peak(const std::vector<float>& samples, uint32_t channels, uint32_t channel, size_t from = 0) {
    float peak = 0.0f;
    for (size_t i = from * channels + channel; i < samples.size(); i += channels) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// A DC level in one source channel at a time, through a six-channel submix and its matrix into a
// stereo master: each output frame is that channel's column of the matrix.
TEST_F(MixerGraph, ADcLevelPerChannelComesOutThroughTheMatrix) {
    Open(2);
    cSubmixVoice* submix = nullptr;
    ASSERT_EQ(mEngine->CreateSubmixVoice(&submix, 6, 48000, 0, 100, nullptr, 0, nullptr, 0), AUDIO_OK);
    // Rows are destinations here: six left gains and then six right ones. That is the transpose of
    // tPositionalResult::mMatrix, which is source-major.
    const float matrix[12] = {0.3f, 0.0f, 0.2f, 0.1f, 0.25f, 0.15f, 0.0f, 0.3f, 0.2f, 0.1f, 0.15f, 0.25f};
    ASSERT_EQ(submix->SetOutputMatrix(nullptr, 6, 2, matrix), AUDIO_OK);
    // One destination channel does not fit the stereo master, so the call is refused and the
    // matrix set before stays in force for the checks below.
    const float wrongSize[8] = {};
    EXPECT_EQ(submix->SetOutputMatrix(nullptr, 6, 1, wrongSize), AUDIO_E_INVALID_CALL);
    const tSend send{0, submix};
    for (uint32_t channel = 0; channel < 6; ++channel) {
        SCOPED_TRACE(channel);
        std::vector<int16_t> frames(6 * 600, 0);
        // 16384 of 32768 is a level of 0.5. With channel 1, left expects 0.5 * 0.0 = 0 and right
        // 0.5 * 0.3 = 0.15.
        for (size_t f = 0; f < 600; ++f) frames[f * 6 + channel] = 16384;
        const std::vector<uint8_t> bytes = Samples16(frames);
        cSourceVoice* voice = Source(Pcm16(6), nullptr, &send, 1);
        Submit(voice, bytes);
        voice->Start();
        const std::vector<float> mix = Mix(480);
        ASSERT_EQ(mix.size(), 960u);
        for (size_t f = 0; f < 480; f += 97) {
            EXPECT_NEAR(mix[f * 2], 0.5f * matrix[channel], 1e-6f);
            EXPECT_NEAR(mix[f * 2 + 1], 0.5f * matrix[6 + channel], 1e-6f);
        }
        // The voice still has 120 of its 600 frames left; without destroying it they would add to
        // the next channel's mix.
        voice->DestroyVoice();
    }
    // The submix goes after the voices that send to it.
    submix->DestroyVoice();
}

// A full-scale sine at -6 dB peaks at half scale, and the meters of the master's chain read it.
TEST_F(MixerGraph, ASineAtMinusSixDecibelsAndTheMetersReadIt) {
    cEffect* meter = CreateVolumeMeter();
    const tEffectDescriptor chain{meter, true, 2};
    Open(2, 48000, &chain, 1);
    // The test drops its own reference here, yet the meter is still read below through the master,
    // whose chain keeps it alive.
    meter->Release();
    const std::vector<uint8_t> sine = Sine16(1000.0f, 1.0f, 4800);
    cSourceVoice* voice = Source(Pcm16(1));
    Submit(voice, sine);
    // 10 to the power of -0.3 is 0.501187, the peak expected in both output channels of the mono
    // source.
    voice->SetVolume(std::pow(10.0f, -6.0f / 20.0f));
    voice->Start();
    // 960 frames are exactly 20 periods of the tone, so the RMS is not skewed by a partial period.
    const std::vector<float> mix = Mix(960);
    EXPECT_NEAR(Peak(mix, 2, 0), 0.501187f, 1e-3f);
    EXPECT_NEAR(Peak(mix, 2, 1), 0.501187f, 1e-3f);
    // The arrays belong to the test; levels carries pointers to them, and the meter writes its
    // readings through those.
    float peaks[2] = {}, rms[2] = {};
    tVolumeMeterLevels levels{peaks, rms, 2};
    ASSERT_EQ(mMaster->GetEffectParameters(0, &levels, sizeof(levels)), AUDIO_OK);
    EXPECT_NEAR(peaks[0], 0.501187f, 1e-3f);
    // The RMS of a sine is its peak over the square root of 2, here about 0.354.
    EXPECT_NEAR(rms[1], 0.501187f / std::sqrt(2.0f), 2e-3f);
}

// Play and loop regions: the frames come out in the order the regions give, the loop's end is heard
// each time round, and a buffer's end comes before its stream's end.
TEST_F(MixerGraph, LoopRegionsAndCountsPlayInOrderWithTheirCallbacks) {
    Open(1);
    std::vector<int16_t> ramp(40);
    // Frame i has the value i * 256, which is i / 128 of full scale, so an output sample times 128
    // is the number of the frame that made it.
    for (int16_t i = 0; i < 40; ++i) ramp[i] = static_cast<int16_t>(i * 256);
    const std::vector<uint8_t> bytes = Samples16(ramp);
    tHeard heard;
    cSourceVoice* voice = Source(Pcm16(1), &heard);
    tBuffer looped;
    looped.mAudioData = bytes.data();
    looped.mAudioBytes = static_cast<uint32_t>(bytes.size());
    looped.mPlayBegin = 2;
    looped.mPlayLength = 20;  // frames 2 to 21
    looped.mLoopBegin = 5;
    looped.mLoopLength = 3;  // frames 5 to 7
    // A count of 2 means two repeats after the first time through, so frames 5 to 7 sound three
    // times.
    looped.mLoopCount = 2;
    looped.mContext = const_cast<char*>("a");
    ASSERT_EQ(voice->SubmitSourceBuffer(looped), AUDIO_OK);
    tBuffer last = looped;
    last.mPlayBegin = 30;
    last.mPlayLength = 2;
    last.mLoopCount = 0;
    // The copied loop region, frames 5 to 7, lies outside this buffer's play region and would be
    // refused, so it is cleared.
    last.mLoopBegin = last.mLoopLength = 0;
    last.mFlags = END_OF_STREAM;
    last.mContext = const_cast<char*>("b");
    ASSERT_EQ(voice->SubmitSourceBuffer(last), AUDIO_OK);
    // Regions outside the data, or a loop outside the play region, are refused.
    tBuffer bad = looped;
    // The loop would begin at frame 1, before the play region's start at 2.
    bad.mLoopBegin = 1;
    EXPECT_EQ(voice->SubmitSourceBuffer(bad), AUDIO_E_INVALID_CALL);
    bad = looped;
    // The play region would end at 2 + 39 = 41, past the 40 frames of data.
    bad.mPlayLength = 39;
    EXPECT_EQ(voice->SubmitSourceBuffer(bad), AUDIO_E_INVALID_CALL);
    voice->Start();
    const std::vector<float> mix = Mix(480);
    std::vector<int32_t> expected;
    // The expected order is 2 to 7, then 5 to 7 twice, then 8 to 21, then 30 and 31: 6 + 6 + 14 +
    // 2 = 28 frames.
    for (int32_t f = 2; f < 8; ++f) expected.push_back(f);
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t f = 5; f < 8; ++f) expected.push_back(f);
    for (int32_t f = 8; f < 22; ++f) expected.push_back(f);
    expected.push_back(30);
    expected.push_back(31);
    ASSERT_EQ(mix.size(), 480u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(mix[i] * 128.0f, static_cast<float>(expected[i])) << i;
    // Silence is required from frame 29 on; the one straight after the last sound, 28, is left
    // unchecked.
    for (size_t i = expected.size() + 1; i < 480; ++i) EXPECT_EQ(mix[i], 0.0f) << i;
    // The loop is reported at its two jumps back and not at the final pass, so three times through
    // give two events.
    const std::vector<std::string> order = {"start a", "loop a", "loop a", "end a", "start b", "end b", "stream end"};
    EXPECT_EQ(heard.mEvents, order);
    tVoiceState state;
    voice->GetState(&state);
    EXPECT_EQ(state.mBuffersQueued, 0u);
    // Repeated loop frames count as played: 28 here, although the two buffers name 22 distinct
    // frames.
    EXPECT_EQ(state.mSamplesPlayed, expected.size());
}

// A frequency ratio of 2.0 plays two source frames per output frame; a higher ratio is held at 2.0.
TEST_F(MixerGraph, AFrequencyRatioOfTwoPlaysTwiceAsFast) {
    Open(1);
    std::vector<int16_t> ramp(960);
    // The step of 32 keeps the last value, 959 * 32 = 30688, within 16 bits and makes each sample
    // i / 1024 of full scale.
    for (int32_t i = 0; i < 960; ++i) ramp[i] = static_cast<int16_t>(i * 32);
    const std::vector<uint8_t> bytes = Samples16(ramp);
    tHeard heard;
    cSourceVoice* voice = Source(Pcm16(1), &heard);
    Submit(voice, bytes, 0, const_cast<char*>("r"));
    // A ratio above the voice's maximum is accepted and lowered, not refused; the readback shows
    // 2.0.
    ASSERT_EQ(voice->SetFrequencyRatio(3.0f), AUDIO_OK);
    float ratio = 0.0f;
    voice->GetFrequencyRatio(&ratio);
    EXPECT_EQ(ratio, 2.0f);
    voice->Start();
    const std::vector<float> mix = Mix(480);
    ASSERT_EQ(mix.size(), 480u);
    // Output frame i must hold source frame 2 * i, so frame 53 reads 106.
    for (size_t i = 0; i < 478; i += 53) EXPECT_NEAR(mix[i] * 1024.0f, static_cast<float>(2 * i), 1e-3f) << i;
    // 480 output frames use up 960 source frames, so the buffer ends within this one pass.
    EXPECT_EQ(heard.mEvents.back(), "end r");
}

// Each filter type around a cut-off of 1 kHz at 48 kHz (1/Q = 1): the gain of a steady tone.
TEST_F(MixerGraph, EachFilterTypeShapesTonesAroundItsCutoff) {
    // A filter type, a tone in hertz and the range its gain must fall in.
    struct tCase {
        eFilterType mType;
        float mTone;
        float mLowest, mHighest;
    };
    // The tones lie at the cut-off or three octaves away on either side: 1000 / 8 = 125 and 1000 *
    // 8 = 8000.
    const tCase cases[] = {
        {eFilterType::LowPass, 125.0f, 0.95f, 1.05f},  {eFilterType::LowPass, 8000.0f, 0.0f, 0.03f},
        {eFilterType::HighPass, 125.0f, 0.0f, 0.03f},  {eFilterType::HighPass, 8000.0f, 0.95f, 1.1f},
        {eFilterType::BandPass, 1000.0f, 0.9f, 1.2f},  {eFilterType::BandPass, 125.0f, 0.0f, 0.2f},
        {eFilterType::BandPass, 8000.0f, 0.0f, 0.2f},  {eFilterType::Notch, 1000.0f, 0.0f, 0.05f},
        {eFilterType::Notch, 125.0f, 0.95f, 1.05f},    {eFilterType::Notch, 8000.0f, 0.9f, 1.1f},
    };
    Open(1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int32_t>(c.mType) << " at " << c.mTone);
        const std::vector<uint8_t> tone = Sine16(c.mTone, 0.5f, 9600);
        cSourceVoice* voice = Source(Pcm16(1), nullptr, nullptr, 0, VOICE_USE_FILTER);
        tFilterParameters filter{c.mType, CutoffToFilterCoefficient(1000.0f, 48000), 1.0f};
        ASSERT_EQ(voice->SetFilterParameters(filter), AUDIO_OK);
        Submit(voice, tone);
        voice->Start();
        const std::vector<float> mix = Mix(7200);
        // The first 4800 frames, 0.1 s, are skipped so that the filter's onset does not count.
        // Dividing by the input amplitude 0.5 turns the peak into a gain.
        const float gain = Peak(mix, 1, 0, 4800) / 0.5f;
        EXPECT_GE(gain, c.mLowest);
        EXPECT_LE(gain, c.mHighest);
        // Each voice has 2400 frames left and would sound in the next case's mix if it stayed.
        voice->DestroyVoice();
    }
    // The filter needs its flag; an out-of-range frequency is refused.
    cSourceVoice* plain = Source(Pcm16(1));
    EXPECT_EQ(plain->SetFilterParameters(tFilterParameters{}), AUDIO_E_INVALID_CALL);
    cSourceVoice* filtered = Source(Pcm16(1), nullptr, nullptr, 0, VOICE_USE_FILTER);
    EXPECT_EQ(filtered->SetFilterParameters({eFilterType::LowPass, 1.5f, 1.0f}), AUDIO_E_INVALID_CALL);
    // 8000 Hz is a sixth of the rate, and 2 * sin(pi / 6) is 1, the top of the range. Higher
    // cut-offs are held there, as 20000 Hz shows.
    EXPECT_FLOAT_EQ(CutoffToFilterCoefficient(8000.0f, 48000), 1.0f);
    EXPECT_FLOAT_EQ(CutoffToFilterCoefficient(20000.0f, 48000), 1.0f);
}

// An output filter works on its send only: the direct path keeps the tone while the filtered send loses it.
TEST_F(MixerGraph, AnOutputFilterWorksOnItsSendOnly) {
    Open(2);
    cSubmixVoice* plain = nullptr;
    cSubmixVoice* filtered = nullptr;
    ASSERT_EQ(mEngine->CreateSubmixVoice(&plain, 1, 48000, 0, 1, nullptr, 0, nullptr, 0), AUDIO_OK);
    ASSERT_EQ(mEngine->CreateSubmixVoice(&filtered, 1, 48000, 0, 1, nullptr, 0, nullptr, 0), AUDIO_OK);
    // The plain submix feeds the left speaker alone and the filtered one the right, so each path
    // can be measured by itself.
    const float left[2] = {1.0f, 0.0f}, right[2] = {0.0f, 1.0f};
    plain->SetOutputMatrix(nullptr, 1, 2, left);
    filtered->SetOutputMatrix(nullptr, 1, 2, right);
    const tSend sends[2] = {{0, plain}, {SEND_USE_FILTER, filtered}};
    cSourceVoice* voice = Source(Pcm16(1), nullptr, sends, 2);
    // The send to plain was made without SEND_USE_FILTER, so it has no filter to set.
    EXPECT_EQ(voice->SetOutputFilterParameters(plain, {eFilterType::HighPass, 0.1f, 1.0f}), AUDIO_E_INVALID_CALL);
    // The 200 Hz tone lies 20 times below this high-pass cut-off, which is why the right channel
    // must nearly vanish.
    ASSERT_EQ(voice->SetOutputFilterParameters(filtered, {eFilterType::HighPass, CutoffToFilterCoefficient(4000.0f, 48000), 1.0f}),
              AUDIO_OK);
    const std::vector<uint8_t> tone = Sine16(200.0f, 0.5f, 4800);
    Submit(voice, tone);
    voice->Start();
    const std::vector<float> mix = Mix(2400);
    // The first 960 frames are skipped to let the filter settle; the 1440 that remain hold six
    // periods of the tone.
    EXPECT_NEAR(Peak(mix, 2, 0, 960), 0.5f, 0.01f);
    EXPECT_LT(Peak(mix, 2, 1, 960), 0.02f);
}

// The limiter holds every sample at its ceiling (loudness / 1000 of full scale) once enabled; it is
// refused parameters outside its ranges.
TEST_F(MixerGraph, TheLimiterHoldsItsCeiling) {
    cEffect* limiter = CreateLimiter();
    // The effect joins the chain disabled, so the first mix shows the level it will later have to
    // hold.
    const tEffectDescriptor chain{limiter, false, 2};
    Open(2, 48000, &chain, 1);
    limiter->Release();
    const std::vector<uint8_t> sine = Sine16(440.0f, 0.5f, 9600);
    cSourceVoice* voice = Source(Pcm16(1));
    Submit(voice, sine);
    voice->SetVolume(4.0f);  // peaks at 2.0
    voice->Start();
    // 0.5 * 4 = 2.0 gets through whole: the graph does not clip at full scale.
    EXPECT_NEAR(Peak(Mix(960), 2, 0), 2.0f, 0.01f);
    const tLimiterParameters half{6, 500};
    ASSERT_EQ(mMaster->SetEffectParameters(0, &half, sizeof(half)), AUDIO_OK);
    ASSERT_EQ(mMaster->EnableEffect(0), AUDIO_OK);
    const std::vector<float> limited = Mix(2400);
    EXPECT_LE(Peak(limited, 2, 0), 0.5f + 1e-6f);
    // The lower bound rules out a limiter that keeps its ceiling by turning the sound down too far
    // or off.
    EXPECT_GT(Peak(limited, 2, 0, 1200), 0.45f);
    // Each case steps just outside one end of a range, which puts the first field at 1 to 20 and
    // the second at 1 to 1800.
    for (const tLimiterParameters bad : {tLimiterParameters{0, 1000}, tLimiterParameters{21, 1000},
                                         tLimiterParameters{6, 0}, tLimiterParameters{6, 1801}})
        EXPECT_EQ(mMaster->SetEffectParameters(0, &bad, sizeof(bad)), AUDIO_E_INVALID_CALL);
}

// The reverb's tail: an impulse's level falls 60 dB over the decay time; the default preset is silent.
TEST_F(MixerGraph, TheReverbTailFollowsItsDecayTime) {
    Open(2);
    for (const float decay : {1.0f, 2.0f}) {
        SCOPED_TRACE(decay);
        cEffect* reverb = CreateReverb();
        const tEffectDescriptor chain{reverb, true, 2};
        cSubmixVoice* submix = nullptr;
        ASSERT_EQ(mEngine->CreateSubmixVoice(&submix, 2, 48000, 0, 2, nullptr, 0, &chain, 1), AUDIO_OK);
        reverb->Release();
        tReverbParameters room;
        // Room and reverb levels of 0 make the tail audible; the default preset, tested at the
        // end, mutes it.
        room.mRoom = 0;
        room.mReverb = 0;
        room.mDecayTime = decay;
        // A ratio of 1 makes high frequencies decay as fast as the rest, so one straight line fits
        // the whole tail.
        room.mDecayHFRatio = 1.0f;
        ASSERT_EQ(submix->SetEffectParameters(0, &room, sizeof(room)), AUDIO_OK);
        // One full-scale frame is followed by 479 silent ones. The windows begin at 0.1 s, well
        // after the impulse has passed.
        std::vector<int16_t> impulse(2 * 480, 0);
        impulse[0] = impulse[1] = 32767;
        const std::vector<uint8_t> bytes = Samples16(impulse);
        const tSend send{0, submix};
        cSourceVoice* voice = Source(Pcm16(2), nullptr, &send, 1);
        Submit(voice, bytes);
        voice->Start();
        const std::vector<float> mix = Mix(static_cast<uint32_t>(48000 * decay * 1.2f));
        // Levels of 50 ms windows from 0.1 s on; the slope of their decibels gives the time to fall 60 dB.
        std::vector<double> x, y;
        // Windows stop at 0.8 of the decay time: for 1 s they start at frames 4800 to 36000, 14 in
        // all.
        for (size_t start = 4800; start + 2400 <= mix.size() / 2 && start < 48000 * decay * 0.8; start += 2400) {
            double sum = 0.0;
            for (size_t i = start; i < start + 2400; ++i) sum += static_cast<double>(mix[i * 2]) * mix[i * 2];
            x.push_back(static_cast<double>(start) / 48000.0);
            // Ten times the logarithm, because sum is a power. The tiny addend keeps a silent
            // window finite, at -300 dB.
            y.push_back(10.0 * std::log10(sum / 2400.0 + 1e-30));
        }
        ASSERT_GE(x.size(), 4u);
        // A least-squares line through the points: sxy / sxx is its slope in decibels a second. A
        // slope of -30 gives -60 / -30 = 2 s.
        double mx = 0, my = 0;
        for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
        mx /= x.size();
        my /= y.size();
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < x.size(); ++i) sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx);
        const double decayTime = -60.0 / (sxy / sxx);
        EXPECT_NEAR(decayTime, decay, decay * 0.2);
        // The voice goes before the submix it sends to, and both go before the next decay time is
        // tried.
        voice->DestroyVoice();
        submix->DestroyVoice();
    }
    cEffect* reverb = CreateReverb();
    const tEffectDescriptor chain{reverb, true, 2};
    cSubmixVoice* quiet = nullptr;
    ASSERT_EQ(mEngine->CreateSubmixVoice(&quiet, 2, 48000, 0, 2, nullptr, 0, &chain, 1), AUDIO_OK);
    reverb->Release();
    const tReverbParameters preset;  // the "default" preset: the room at -10000
    ASSERT_EQ(quiet->SetEffectParameters(0, &preset, sizeof(preset)), AUDIO_OK);
    const std::vector<uint8_t> sine = Sine16(500.0f, 0.5f, 4800);
    const tSend send{0, quiet};
    cSourceVoice* voice = Source(Pcm16(1), nullptr, &send, 1);
    Submit(voice, sine);
    voice->Start();
    // The comparison is exact: the muted room must give true zeros, not just a low level.
    EXPECT_EQ(Peak(Mix(4800), 2, 0), 0.0f);
}

// Callbacks are made outside the graph's lock: a buffer's end may queue the next buffer at once, and
// a voice destroyed from its own callback hears nothing more.
TEST_F(MixerGraph, CallbacksMayQueueBuffersAndDestroyTheirVoice) {
    Open(1);
    const std::vector<uint8_t> bytes = Samples16(std::vector<int16_t>(100, 8192));
    struct tFeeder : cVoiceCallback {
        cSourceVoice* mVoice = nullptr;
        const std::vector<uint8_t>* mBytes = nullptr;
        int32_t mEnds = 0;
        void OnBufferEnd(void*) override {
            // The first two ends queue another buffer and the third destroys the voice, so with
            // the one submitted below three buffers of 100 frames play.
            if (++mEnds < 3) {
                tBuffer buffer;
                buffer.mAudioData = mBytes->data();
                buffer.mAudioBytes = static_cast<uint32_t>(mBytes->size());
                mVoice->SubmitSourceBuffer(buffer);
            } else {
                mVoice->DestroyVoice();
            }
        }
    } feeder;
    feeder.mBytes = &bytes;
    // The voice needs the callback's address at creation, and the callback needs the voice. Both
    // pointers are in place before Start, ahead of the first pass that could call OnBufferEnd.
    feeder.mVoice = Source(Pcm16(1), &feeder);
    Submit(feeder.mVoice, bytes);
    feeder.mVoice->Start();
    // The 300 frames fit in the first 480-frame pass; the extra passes give a destroyed voice the
    // chance to call back wrongly, which would raise mEnds above 3.
    for (int32_t pass = 0; pass < 4; ++pass) Mix(480);
    EXPECT_EQ(feeder.mEnds, 3);
}

// Formats the mixer cannot decode are refused at creation; the test switch makes vendor voices that
// record their buffers; an ADPCM block that cannot be decoded stops its voice with an error.
TEST_F(MixerGraph, FormatsItCannotPlayAreRefusedAndBadDataStopsTheVoice) {
    tNullDeviceScript script;
    Open(2, 48000, nullptr, 0, script);
    tWaveFormat vendor = Pcm16(2);
    cSourceVoice* voice = nullptr;
    for (const uint16_t tag : {FORMAT_WMA2, FORMAT_WMA3, FORMAT_XMA2, static_cast<uint16_t>(85)}) {
        vendor.mFormatTag = tag;
        EXPECT_EQ(mEngine->CreateSourceVoice(&voice, vendor, 0, 2.0f, nullptr, nullptr, 0, nullptr, 0),
                  AUDIO_E_NOT_SUPPORTED);
        EXPECT_EQ(voice, nullptr);
    }
    tWaveFormat eightBits = Pcm16(1);
    // Despite the variable's name the depth is 24 bits. A PCM format with a bad depth is an
    // invalid call, while an unknown tag is reported as not supported.
    eightBits.mBitsPerSample = 24;
    EXPECT_EQ(mEngine->CreateSourceVoice(&voice, eightBits, 0, 2.0f, nullptr, nullptr, 0, nullptr, 0),
              AUDIO_E_INVALID_CALL);
    mEngine->Release();

    script.mAllowVendorFormats = true;
    // Cleared before Open so that TearDown does not release the old engine again if creating the
    // new one fails.
    mEngine = nullptr;
    Open(2, 48000, nullptr, 0, script);
    vendor.mFormatTag = FORMAT_XMA2;
    ASSERT_EQ(mEngine->CreateSourceVoice(&voice, vendor, 0, 2.0f, nullptr, nullptr, 0, nullptr, 0), AUDIO_OK);
    const std::vector<uint8_t> packet(2048, 0x55);
    Submit(voice, packet);
    voice->Start();
    // The accepted vendor voice is not decoded: it adds silence, and its buffer shows up in the
    // log.
    EXPECT_EQ(Peak(Mix(480), 2, 0), 0.0f);
    std::vector<tCall> calls;
    mEngine->GetCalls(&calls);
    bool submitted = false;
    // The first argument of a submit entry is the buffer's size in bytes.
    for (const tCall& call : calls) submitted |= call.mCall == eCall::SubmitSourceBuffer && call.mArguments[0] == 2048;
    EXPECT_TRUE(submitted);

    tWaveFormat adpcm;
    adpcm.mFormatTag = FORMAT_ADPCM;
    adpcm.mChannels = 1;
    adpcm.mSamplesPerSec = 48000;
    adpcm.mBlockAlign = 64;
    adpcm.mBitsPerSample = 4;
    adpcm.mExtraSize = 8;
    adpcm.mExtra[0] = 116;  // (64 - 7) * 2 + 2
    adpcm.mExtra[2] = 1;    // one coefficient pair: (256, 0)
    adpcm.mExtra[5] = 1;
    tHeard heard;
    cSourceVoice* decoder = nullptr;
    ASSERT_EQ(mEngine->CreateSourceVoice(&decoder, adpcm, 0, 2.0f, &heard, nullptr, 0, nullptr, 0), AUDIO_OK);
    std::vector<uint8_t> blocks(128, 0);
    blocks[0] = 0;
    blocks[1] = 16;  // delta
    // Byte 64 starts the second block. The first decodes to 116 frames, so the 480-frame pass runs
    // on into the bad one.
    blocks[64] = 3;  // a predictor the format does not have
    Submit(decoder, blocks);
    decoder->Start();
    Mix(480);
    // One error is expected from the pass, not one for each frame that could not be filled.
    ASSERT_EQ(heard.mErrors.size(), 1u);
    EXPECT_EQ(heard.mErrors[0], AUDIO_E_INVALID_DATA);
}

// The log shows each send a voice is made with or given, with its filter flag, and how a voice stops.
TEST_F(MixerGraph, TheCallLogShowsSendsAndStopFlags) {
    Open(2);
    cSubmixVoice* submix = nullptr;
    ASSERT_EQ(mEngine->CreateSubmixVoice(&submix, 2, 48000, 0, 0, nullptr, 0, nullptr, 0), AUDIO_OK);
    // The log numbers voices in order of creation: the master is 1, the submix 2 and the source
    // voice 3.
    const tSend sends[2] = {{SEND_USE_FILTER, mMaster}, {0, submix}};
    cSourceVoice* voice = Source(Pcm16(1), nullptr, sends, 2);
    // Replaces both sends with the submix alone, so its place in the list changes from 1 to 0 in
    // the log.
    ASSERT_EQ(voice->SetOutputVoices(sends + 1, 1), AUDIO_OK);
    voice->Stop(PLAY_TAILS);
    voice->Stop();
    std::vector<tCall> calls;
    mEngine->GetCalls(&calls);
    std::vector<std::vector<uint32_t>> seen;
    for (const tCall& call : calls)
        if (call.mCall == eCall::Send || call.mCall == eCall::Stop)
            seen.push_back({static_cast<uint32_t>(call.mCall), call.mVoice, call.mArguments[0], call.mArguments[1],
                            call.mArguments[2]});
    const uint32_t send = static_cast<uint32_t>(eCall::Send), stop = static_cast<uint32_t>(eCall::Stop);
    // After the call and the voice, a send entry holds the target voice, the send's flags and its
    // place in the list; a stop entry holds its flags.
    const std::vector<std::vector<uint32_t>> expected = {
        {send, 3, 1, SEND_USE_FILTER, 0}, {send, 3, 2, 0, 1}, {send, 3, 2, 0, 0}, {stop, 3, PLAY_TAILS, 0, 0},
        {stop, 3, 0, 0, 0}};
    EXPECT_EQ(seen, expected);
}

// The call log keeps its first calls and stops at its cap; a scripted voice failure fails creation.
TEST_F(MixerGraph, TheCallLogIsCappedAndFailuresAreScripted) {
    Open(2);
    // Ten calls more than the log can hold, on top of the master's creation, so the cap is certain
    // to be reached.
    for (size_t i = 0; i < MAX_RECORDED_CALLS + 10; ++i) mMaster->SetVolume(0.5f);
    std::vector<tCall> calls;
    mEngine->GetCalls(&calls);
    ASSERT_EQ(calls.size(), MAX_RECORDED_CALLS);
    EXPECT_EQ(calls[0].mCall, eCall::CreateMasteringVoice);
    // Open asked for 0 channels and rate 0; the log holds the values taken from the device.
    EXPECT_EQ(calls[0].mArguments[0], 2u);
    EXPECT_EQ(calls[0].mArguments[1], 48000u);
    EXPECT_EQ(calls[1].mCall, eCall::SetVolume);
    // Float arguments are logged as their bits: 0x3F000000 is 0.5f.
    EXPECT_EQ(calls[1].mArguments[0], 0x3F000000u);
    // Failures can be switched on for a running engine; the voice pointer must then stay null.
    mEngine->SetVoiceFailures(FAIL_SUBMIX_VOICE);
    cSubmixVoice* submix = nullptr;
    EXPECT_EQ(mEngine->CreateSubmixVoice(&submix, 6, 48000, 0, 100, nullptr, 0, nullptr, 0), AUDIO_E_FAIL);
    EXPECT_EQ(submix, nullptr);
    tNullDeviceScript failing;
    failing.mFailEngine = true;
    cNullEngine* none = nullptr;
    EXPECT_EQ(CreateNullEngine(failing, &none), AUDIO_E_FAIL);
    EXPECT_EQ(none, nullptr);
}

// With its setting the null device writes what it mixed as a float WAV file.
TEST_F(MixerGraph, TheNullDeviceWritesItsMixToAWavFile) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("gm_nullmix_" + std::to_string(getpid()) + ".wav");
    tNullDeviceScript script;
    script.mWavPath = path.string();
    Open(2, 48000, nullptr, 0, script);
    const std::vector<uint8_t> sine = Sine16(1000.0f, 0.5f, 960);
    cSourceVoice* voice = Source(Pcm16(1));
    Submit(voice, sine);
    voice->Start();
    mEngine->RunPass(960);
    // The file is read after the engine is gone, and mEngine is cleared because TearDown would
    // release it a second time.
    mEngine->Release();
    mEngine = nullptr;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The buffer has 20 bytes more than the 44-byte header and the samples need, so a file that is
    // too long changes the count read.
    std::vector<uint8_t> bytes(64 + 960 * 8);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::filesystem::remove(path);
    // Two float channels take 8 bytes a frame: 44 + 960 * 8 = 7724.
    ASSERT_EQ(read, 44u + 960 * 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[20], 3);  // float samples
    EXPECT_EQ(bytes[22], 2);
    // The data chunk's size sits at byte 40, low byte first, and counts the samples without the
    // header: 7680.
    const uint32_t data = bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (bytes[43] << 24);
    EXPECT_EQ(data, 960u * 8);
}

}  // namespace
