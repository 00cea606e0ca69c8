// The output graph on the null device: the chain built for each device, the down-mix read back from a
// DC level per source channel, the device choice, the forced rate, accessors, limiter, meters, master
// mute and the critical-error message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

audio::tDeviceDetails Device(uint32_t channels, uint32_t role = audio::DEVICE_ROLE_DEFAULT_GAME, uint32_t rate = 48000) {
    audio::tDeviceDetails device;
    device.mDeviceId = "test:" + std::to_string(channels);
    device.mDisplayName = "Test output";
    device.mRole = role;
    device.mChannels = channels;
    device.mSampleRate = rate;
    device.mBitsPerSample = 32;
    return device;
}

class HWOutput : public ::testing::Test {
protected:
    void SetUp() override { audio::SelectDevice(audio::eDeviceChoice::Null); }
    void TearDown() override {
        HWShutdown();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
    }
    void Start(const std::vector<audio::tDeviceDetails>& devices, int32_t forcedRate = 0, bool failEngine = false) {
        audio::tNullDeviceScript script;
        script.mDevices = devices;
        script.mFailEngine = failEngine;
        audio::SetNullDeviceScript(script);
        tHWStartupSettings settings;
        settings.mForcedSampleRate = forcedRate;
        HWInitialize(nullptr, settings);
    }
    std::vector<audio::tCall> Calls(audio::eCall kind) {
        std::vector<audio::tCall> calls, found;
        if (audio::cNullEngine* engine = audio::GetNullEngine()) engine->GetCalls(&calls);
        for (const audio::tCall& call : calls)
            if (call.mCall == kind) found.push_back(call);
        return found;
    }
    cAudioMessagingScope mScope;
};

// Each device size: the down-mix submix and its log line for fewer than six channels, none for six; a
// DC level in each of the six source channels comes out as that column of the device's matrix.
TEST_F(HWOutput, EachDeviceGetsItsDownMixAndADcLevelComesOutAsTheMatrix) {
    const float stereo[12] = {0.294545442f, 0, 0.208181813f, 0.0909090936f, 0.25181818f, 0.154545456f,
                              0, 0.294545442f, 0.208181813f, 0.0909090936f, 0.154545456f, 0.25181818f};
    const float four[24] = {0.5f, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // The sizes the fixed tables do not cover, each built at its own size.
    const float mono[6] = {0.147272721f, 0.147272721f, 0.208181813f, 0.0909090936f, 0.203181818f, 0.203181818f};
    const float three[18] = {0.294545442f, 0, 0, 0.0909090936f, 0.25181818f, 0.154545456f,
                             0, 0.294545442f, 0, 0.0909090936f, 0.154545456f, 0.25181818f,
                             0, 0, 0.416363626f, 0, 0, 0};
    const float five[30] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float* tables[6] = {mono, stereo, three, four, five, nullptr};
    for (uint32_t channels = 1; channels <= 6; ++channels) {
        SCOPED_TRACE(channels);
        mScope.Log().Clear();
        Start({Device(channels)});
        ASSERT_NE(HWGetMasterVoice(), nullptr);
        const std::string created = "6-to-" + std::to_string(channels) + " DownMix Channel Created.";
        if (channels == 6) {
            EXPECT_EQ(HWGetOutputVoice(), HWGetMasterVoice());
            EXPECT_EQ(mScope.Log().CountOf(created), 0);
        } else {
            EXPECT_NE(HWGetOutputVoice(), HWGetMasterVoice());
            EXPECT_EQ(mScope.Log().CountOf(created), 1);
        }
        audio::cNullEngine* engine = audio::GetNullEngine();
        ASSERT_NE(engine, nullptr);
        audio::tWaveFormat format;
        format.mFormatTag = audio::FORMAT_PCM;
        format.mChannels = 6;
        format.mSamplesPerSec = 48000;
        format.mBitsPerSample = 16;
        format.mBlockAlign = 12;
        for (uint32_t source = 0; source < 6; ++source) {
            SCOPED_TRACE(source);
            std::vector<uint8_t> bytes(12 * 600, 0);
            for (size_t f = 0; f < 600; ++f) bytes[f * 12 + source * 2 + 1] = 0x40;  // 0.5
            const audio::tSend send{0, HWGetOutputVoice()};
            audio::cSourceVoice* voice = nullptr;
            ASSERT_EQ(HWGetEngine()->CreateSourceVoice(&voice, format, 0, 2.0f, nullptr, &send, 1, nullptr, 0),
                      audio::AUDIO_OK);
            audio::tBuffer buffer;
            buffer.mAudioData = bytes.data();
            buffer.mAudioBytes = static_cast<uint32_t>(bytes.size());
            voice->SubmitSourceBuffer(buffer);
            voice->Start();
            engine->TakeMix(nullptr, nullptr);
            engine->RunPass(480);
            std::vector<float> mix;
            uint32_t outputs = 0;
            engine->TakeMix(&mix, &outputs);
            ASSERT_EQ(outputs, channels);
            for (uint32_t d = 0; d < channels; ++d) {
                const float expected = 0.5f * (channels == 6 ? (d == source ? 1.0f : 0.0f) : tables[channels - 1][d * 6 + source]);
                EXPECT_NEAR(mix[100 * channels + d], expected, 1e-6f) << "output " << d;
            }
            voice->DestroyVoice();
        }
        HWShutdown();
        EXPECT_EQ(HWGetEngine(), nullptr);
        EXPECT_EQ(HWGetOutputVoice(), nullptr);
    }
    // No table of the 6-to-2 size is handed to a device of another size.
    float matrix[30];
    EXPECT_FALSE(HWGetDownMixMatrix(6, matrix));
    EXPECT_FALSE(HWGetDownMixMatrix(0, matrix));
}

// The device choice: the last device with the default-game role; none with it, none at all, or no
// engine leave the back end without an engine, with their lines.
TEST_F(HWOutput, TheDeviceWithTheRoleIsChosenAndEachFailureIsLogged) {
    Start({Device(2), Device(6, 0), Device(2)});
    ASSERT_NE(HWGetMasterVoice(), nullptr);
    const std::vector<audio::tCall> masters = Calls(audio::eCall::CreateMasteringVoice);
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters[0].mArguments[2], 2u);
    const std::vector<std::string> lines = mScope.Log().Lines();
    const std::string ruler(64, '=');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], ruler);
    EXPECT_EQ(lines[1], "XAudio2 Device Enumeration Details");
    EXPECT_EQ(lines[2], ruler);
    for (const char* line : {"DeviceIndex = 2", "DeviceID = test:6", "DisplayName = Test output", "Role = 0x8",
                             "Channels = 6 (Mask = 0x0)", "SampleRate = 48000Hz", "BitsPerSample = 32"})
        EXPECT_GE(mScope.Log().CountOf(line), 1) << line;
    EXPECT_EQ(HWGetSpeakerMode(), 1);
    HWShutdown();

    struct tCase {
        std::vector<audio::tDeviceDetails> mDevices;
        bool mFailEngine;
        const char* mError;
        bool mWarning;
    };
    const tCase cases[] = {
        {{Device(2, 0), Device(6, 1)}, false, "Error: No sound devices available for XAudio2.\n", false},
        {{}, false, "Error: No sound devices available for XAudio2.\n", true},
        {{Device(2)}, true, "Error: Unable to create XAudio2 instance.\n", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mError);
        mScope.Log().Clear();
        Start(c.mDevices, 0, c.mFailEngine);
        EXPECT_EQ(HWGetEngine(), nullptr);
        EXPECT_EQ(HWGetMasterVoice(), nullptr);
        EXPECT_EQ(HWGetOutputVoice(), nullptr);
        EXPECT_EQ(HWGetSubmixVoice(-1), nullptr);
        EXPECT_EQ(mScope.Log().LevelOf(c.mError), 1);
        EXPECT_EQ(mScope.Log().CountOf("Warning: No XAudio2 devices available."), c.mWarning ? 1 : 0);
        // Every later operation does nothing.
        HWMuteMaster();
        EXPECT_EQ(HWSetMasteringLimiter(true, 6, 1000), 1);
        tHWMeterRecord record;
        EXPECT_EQ(HWGetMeters(&record), 0);
        HWShutdown();
    }
}

// With logging silenced (gFinal on) the enumeration and chain lines go; the graph is the same.
TEST_F(HWOutput, SilencedLoggingDropsTheEnumerationAndChainLines) {
    testsupport::cFinalSwitch final(1);
    Start({Device(2)});
    EXPECT_NE(HWGetOutputVoice(), HWGetMasterVoice());
    EXPECT_EQ(mScope.Log().CountOf("XAudio2 Device Enumeration Details"), 0);
    EXPECT_EQ(mScope.Log().CountOf("DeviceIndex = 0"), 0);
    EXPECT_EQ(mScope.Log().CountOf("6-to-2 DownMix Channel Created."), 0);
}

// A forced rate makes the mastering voice, the down-mix and the reverb submix at that rate, whatever the
// device says; the graph's other voices are where the lookups say.
TEST_F(HWOutput, AForcedRateAndTheSubmixLookups) {
    Start({Device(2, audio::DEVICE_ROLE_DEFAULT_GAME, 48000)}, 44100);
    EXPECT_EQ(mScope.Log().CountOf("Forcing master voice sample rate to 44100Hz."), 1);
    const std::vector<audio::tCall> masters = Calls(audio::eCall::CreateMasteringVoice);
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters[0].mArguments[1], 44100u);
    const std::vector<audio::tCall> submixes = Calls(audio::eCall::CreateSubmixVoice);
    ASSERT_EQ(submixes.size(), 2u);
    for (const audio::tCall& call : submixes) EXPECT_EQ(call.mArguments[1], 44100u);
    EXPECT_EQ(submixes[0].mArguments[2], 100u);  // the down-mix's stage
    EXPECT_EQ(submixes[1].mArguments[2], 2u);    // the reverb's
    EXPECT_EQ(HWGetSubmixVoice(-1), HWGetMasterVoice());
    EXPECT_NE(HWGetSubmixVoice(0), nullptr);
    EXPECT_EQ(HWGetSubmixVoice(1), nullptr);
    EXPECT_EQ(HWGetSubmixVoice(9), nullptr);
    EXPECT_EQ(HWGetSubmixCount(0), 1);
    EXPECT_EQ(HWGetSubmixCount(1), 0);
    EXPECT_EQ(HWGetSubmixCount(2), 0);
    const tX3DAudioInstance* positional = HWGetX3DAudioInstance();
    EXPECT_TRUE(positional->mInitialised);
    EXPECT_EQ(positional->mSpeakerMask, 0x3Fu);
    EXPECT_FLOAT_EQ(positional->mSpeedOfSound, 343.5f);
    // The reverb's left and right reach the down-mix's front and back pairs.
    float matrix[12] = {};
    HWGetSubmixVoice(0)->GetOutputMatrix(HWGetOutputVoice(), 2, 6, matrix);
    const float expected[12] = {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1};
    EXPECT_TRUE(std::equal(matrix, matrix + 12, expected));
}

// The limiter pair truncated toward zero; the held peaks fall after a second and stop at 0; the clear
// zeroes the highest peaks; master mute through the engine's master volume.
TEST_F(HWOutput, LimiterMetersAndMasterMute) {
    Start({Device(2)});
    EXPECT_EQ(HWSetMasteringLimiter(true, 6.9f, 500.7f), audio::AUDIO_OK);
    EXPECT_EQ(HWGetOutputState().mLimiterRelease, 6u);
    EXPECT_EQ(HWGetOutputState().mLimiterLoudness, 500u);
    bool enabled = false;
    HWGetMasterVoice()->GetEffectState(1, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_LT(HWSetMasteringLimiter(false, 0.0f, 1000.0f), 0);  // a release the limiter refuses
    HWGetMasterVoice()->GetEffectState(1, &enabled);
    EXPECT_FALSE(enabled);

    audio::tWaveFormat format;
    format.mFormatTag = audio::FORMAT_PCM;
    format.mChannels = 2;
    format.mSamplesPerSec = 48000;
    format.mBitsPerSample = 16;
    format.mBlockAlign = 4;
    std::vector<uint8_t> bytes(4 * 480, 0);
    for (size_t f = 0; f < 480; ++f) bytes[f * 4] = 66;  // about 0.002 on the left
    audio::cSourceVoice* voice = nullptr;
    ASSERT_EQ(HWGetEngine()->CreateSourceVoice(&voice, format, 0, 2.0f, nullptr, nullptr, 0, nullptr, 0), audio::AUDIO_OK);
    audio::tBuffer buffer;
    buffer.mAudioData = bytes.data();
    buffer.mAudioBytes = static_cast<uint32_t>(bytes.size());
    voice->SubmitSourceBuffer(buffer);
    voice->Start();
    audio::GetNullEngine()->RunPass(240);
    float peaks[2][2] = {}, rms[2][2] = {};
    tHWMeterRecord record;
    for (int32_t m = 0; m < 2; ++m) record.mLevels[m] = {peaks[m], rms[m], 2};
    HWGetMetersAt(&record, 10.0f);
    const float level = 66.0f / 32768.0f;
    EXPECT_FLOAT_EQ(record.mPeakMax[0][0], level);
    EXPECT_FLOAT_EQ(record.mPeakHold[1][0], level);
    EXPECT_EQ(record.mPeakMax[0][1], 0.0f);
    audio::GetNullEngine()->RunPass(960);  // the rest of the buffer, then a pass of silence
    HWGetMetersAt(&record, 10.5f);
    EXPECT_FLOAT_EQ(record.mPeakHold[0][0], level);  // held within its second
    HWGetMetersAt(&record, 11.5f);
    EXPECT_NEAR(record.mPeakHold[0][0], level - 0.001f, 1e-7f);
    HWGetMetersAt(&record, 11.6f);
    EXPECT_NEAR(record.mPeakHold[0][0], level - 0.002f, 1e-7f);
    HWGetMetersAt(&record, 11.7f);
    EXPECT_EQ(record.mPeakHold[0][0], 0.0f);
    EXPECT_FLOAT_EQ(record.mPeakMax[0][0], level);
    HWClearMeters();
    EXPECT_EQ(record.mPeakMax[0][0], 0.0f);
    EXPECT_EQ(record.mPeakMax[1][0], 0.0f);

    float volume = -1.0f;
    SetMasterVolume(0.0f);
    HWGetMasterVoice()->GetVolume(&volume);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(GetMasterVolume(), 0.0f);
    SetMasterVolume(1.0f);
    HWGetMasterVoice()->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
}

TEST(HWOutputConstants, ConstantsAndClamps) {
    EXPECT_EQ(HWGetUpdateRate(), 150);
    EXPECT_EQ(HWGetAudioThreadProcessor(), 0);
    EXPECT_EQ(HWGetMaxStreams(), 8);
    uint32_t segment = 0, alignment = 0;
    HWGetStreamBufferSizes(&segment, &alignment);
    EXPECT_EQ(segment, 0x40000u);
    EXPECT_EQ(alignment, 8192u);
    EXPECT_EQ(HWGetVolumeOffset(), -12.0f);
    EXPECT_EQ(HWGetMatrixLayout(), 1);
    EXPECT_EQ(HWGetAssetExtensionCount(), 3);
    const int32_t voices = HWGetMaxVoices();
    const int32_t extension = HWGetSampleExtensionIndex();
    const struct {
        int32_t mIn, mVoices, mExtension;
    } cases[] = {{0, 1, 0}, {-5, 1, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {128, 128, 2}};
    for (const auto& c : cases) {
        HWSetMaxVoices(c.mIn);
        EXPECT_EQ(HWGetMaxVoices(), c.mVoices) << c.mIn;
        HWSetSampleExtensionIndex(c.mIn);
        EXPECT_EQ(HWGetSampleExtensionIndex(), c.mExtension) << c.mIn;
    }
    HWSetMaxVoices(voices);
    HWSetSampleExtensionIndex(extension);
}

// The engine starts the output at its start-up and releases it with itself; a critical device error
// reaches the game's handler as kind 0xDEADDEAD with its code.
TEST(HWOutputEngine, TheEngineOwnsTheOutputAndReportsCriticalErrors) {
    tAudioTestPools pools;
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::tNullDeviceScript script;
    audio::SetNullDeviceScript(script);
    cAudioEngine* engine = cAudioEngine::Create(3, nullptr);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->Init(tAudioEngineConfig(), tAudioEngineOptions()));
    ASSERT_NE(HWGetMasterVoice(), nullptr);
    EXPECT_EQ(HWGetMaxVoices(), 128);
    struct tGame : cAudioMessageHandler {
        std::vector<uint32_t> mKinds;
        std::vector<int32_t> mCodes;
        void HandleMessage(cAudioMessage& message) override {
            mKinds.push_back(message.GetKind());
            mCodes.push_back(message.GetInt("HWErrorCode", 0));
        }
    } game;
    engine->RegisterHandler(&game);
    engine->GetOwnDispatcher().SetForwardTarget(&game);
    audio::GetNullEngine()->RaiseCriticalError(static_cast<int32_t>(0x88960004u));
    engine->DispatchOwnQueue();
    ASSERT_EQ(game.mKinds.size(), 1u);
    EXPECT_EQ(game.mKinds[0], static_cast<uint32_t>(AUDIOMSG_HARDWARE_ERROR));
    EXPECT_EQ(game.mCodes[0], static_cast<int32_t>(0x88960004u));
    engine->Shutdown();
    engine->UnregisterHandler(&game);
    engine->GetOwnDispatcher().SetForwardTarget(nullptr);
    cAudioEngine::ShutdownAudioLibrary();
    EXPECT_EQ(HWGetEngine(), nullptr);
    EXPECT_EQ(audio::GetNullEngine(), nullptr);
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

}  // namespace
