// The mixer: its channel tree read from text, volumes with mute and solo, pan and filters on a voice, the
// tick, layers stepped with an injected clock, parameter maps, curves, messages and text reports.
#include "library/audiolib/common/audiomixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/audiolib/testing/audiotesting.h"

namespace {

// Master over SFX (its three children) and Music; an exclusive "Default" and "Duck" (SFX down 6 dB after a
// 0.5 s delay, fading in over 1 s), an additive "Stinger" that kills Music, and a "Boost" with a curve.
const char* const MIXER_TEXT = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        DefaultPriority = 10
        cAudioMixerChannel SFX
        {
            decode_name = "SFX"
            DefaultPriority = 300
            DefaultInstances = 32
            LimitMode = 10
            CurveDirect = ""
            CurveLFE = "LinearDecay"
            cAudioMixerChannel SFX_Player
            {
                decode_name = "SFX_Player"
            }
            cAudioMixerChannel SFX_Default
            {
            }
            cAudioMixerChannel SFX_Zombie
            {
                FilterMode = 1
            }
        }
        cAudioMixerChannel Music
        {
            decode_name = "Music"
            Mute = FALSE
        }
    }
    cAudioMixerLayer Default
    {
        Type = 0
        FadeInType = 1
        FadeInTime = 1
        cAudioMixerParamMap Volume
        {
            decode_name = "Volume"
            SFX = 0
            Music = 0
        }
    }
    cAudioMixerLayer Duck
    {
        Type = 0
        Delay = 0.5
        FadeInType = 1
        FadeInTime = 1
        FadeOutType = 1
        FadeOutTime = 1
        cAudioMixerParamMap Volume
        {
            decode_name = "Volume"
            SFX = -6
            Music = 0
        }
    }
    cAudioMixerLayer Stinger
    {
        Type = 1
        HoldTime = 2
        Kill = "Music"
        cAudioMixerParamMap ReverbRatio
        {
            decode_name = "ReverbRatio"
            SFX = 0.5
        }
    }
    cAudioMixerLayer Boost
    {
        Type = 1
        HoldTime = 2
        cAudioMixerParamMap Priority
        {
            SFX_Player = 20
        }
    }
}
)";

// Fixture for tests that own at most one mixer at a time through the raw pointer mMixer. A test
// that needs a second mixer deletes the first before it calls Load, because Load overwrites the
// pointer. Texts, messages and tick times all come from the tests, so nothing depends on the real
// clock.
class AudioMixerTest : public ::testing::Test {
protected:
    // The pool has to exist before a text with parameter maps is loaded, since the maps take their
    // entry blocks from it. A test that wants another pool size destroys this one first and
    // creates its own.
    void SetUp() override {
        RegisterAudioLogThread();
        ASSERT_TRUE(cAudioMixerParamMap::CreateEntryBlockPool(mBlocks, 0));
    }
    // The order matters: deleting the mixer gives its maps' blocks back, so the pool may go only
    // afterwards. Clearing the callback keeps a sink installed by one test from receiving lines in
    // the next.
    void TearDown() override {
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioLogCallback(nullptr);
    }
    // Checks with EXPECT_TRUE because the ASSERT macros return without a value and so cannot be
    // used in a function that returns a reference. A failed load is therefore recorded and the
    // test runs on. The old mMixer is not deleted here.
    cAudioMixer& Load(const std::string& text) {
        mMixer = new cAudioMixer;
        EXPECT_TRUE(mMixer->LoadText(text.data(), static_cast<int32_t>(text.size())));
        return *mMixer;
    }
    // Uses the quiet lookup so that the helper adds no warning to the log lines a test may be
    // counting. The name has to be one the loaded text declares, since the result is dereferenced
    // without a check.
    cAudioMixerChannel& Channel(const char* name) { return *mMixer->GetChannel(mMixer->FindChannelQuiet(name)); }
    // Returns the layer state changes logged since the log was last cleared, oldest first. It
    // empties the whole log, including lines it did not return, so a second call sees only what
    // came after the first.
    std::vector<std::string> StateLines() {
        std::vector<std::string> lines;
        for (const std::string& line : mScope.Log().Lines())
            if (line.find(": State changed to ") != std::string::npos) lines.push_back(line);
        mScope.Log().Clear();
        return lines;
    }
    // HandleMessage acts before it returns, so a test can look at the exclusive layer and the
    // layer states right after a Post, without a tick in between.
    void Post(const char* kind, const char* layer) {
        cAudioMessage message(HashName(kind));
        message.SetString("MixName", layer);
        mMixer->HandleMessage(message);
    }

    // Outlives the mixer: TearDown deletes mMixer before the fixture's members are destroyed, so
    // the log is still there while the mixer shuts down.
    cAudioMessagingScope mScope;
    // Counts blocks, not entries. A block holds four map entries, so 16 blocks leave room for 64,
    // far more than MIXER_TEXT needs.
    int32_t mBlocks = 16;
    cAudioMixer* mMixer = nullptr;
};

// Indices follow the text depth first: a channel is numbered before its children, and a whole
// subtree before the next sibling. That puts the three children of SFX at 2 to 4 and Music at 5,
// numbers the later tests use directly.
TEST_F(AudioMixerTest, TheFileBuildsTheChannelTreeInRegistrationOrder) {
    cAudioMixer& mixer = Load(MIXER_TEXT);
    ASSERT_EQ(mixer.GetChannelCount(), 6);
    const char* order[] = {"Master", "SFX", "SFX_Player", "SFX_Default", "SFX_Zombie", "Music"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(mixer.FindChannel(order[i]), i) << order[i];
    EXPECT_EQ(Channel("SFX_Player").GetParentChannel(), &Channel("SFX"));
    EXPECT_EQ(Channel("Master").GetParentChannel(), nullptr);
    EXPECT_STREQ(Channel("SFX_Default").GetChannelName(), "SFX_Default");  // the object's name without a key
    // Channel 4 is a grandchild of channel 0. It counts as below when the last argument is true
    // and does not when it is false. Index 6 is one past the last channel and gives false.
    EXPECT_TRUE(mixer.IsChannelBelow(0, 4, true));
    EXPECT_FALSE(mixer.IsChannelBelow(0, 4, false));
    EXPECT_FALSE(mixer.IsChannelBelow(5, 1, true));
    EXPECT_FALSE(mixer.IsChannelBelow(0, 6, true));
    EXPECT_EQ(mixer.GetDefaultLayer(), mixer.FindLayer(HashName("Default")));

    const cAudioMixerChannel& sfx = Channel("SFX");
    EXPECT_EQ(sfx.mLimitMode, 10);
    EXPECT_EQ(Channel("SFX_Zombie").mFilterMode, 1);
    EXPECT_EQ(sfx.mCurves[0], 0u);  // an empty curve name
    // The text has no key for entries 1 and 2, so these two lines pin the defaults that loading
    // leaves. Entry 4 comes from CurveLFE in the text.
    EXPECT_EQ(sfx.mCurves[1], HashName("CosineDecay"));
    EXPECT_EQ(sfx.mCurves[2], 0xFFFFFFFFu);
    EXPECT_EQ(sfx.mCurves[4], HashName("LinearDecay"));
    EXPECT_FLOAT_EQ(sfx.GetSlot(cAudioMixerChannel::SLOT_ACTIVE_VOICE_COUNT).mPublished, 128.0f);
    // Base values take effect on the first tick, clamped into the definitions' ranges.
    mixer.Tick(0.0f);
    // DefaultPriority is 300 in the text and is cut to the top of the range, 255. The 32 instances
    // and the Master's priority of 10 are within range and come through unchanged.
    EXPECT_FLOAT_EQ(sfx.GetParamValue(HashName("Priority")), 255.0f);
    EXPECT_FLOAT_EQ(sfx.GetParamValue(HashName("Instances")), 32.0f);
    EXPECT_FLOAT_EQ(Channel("Master").GetParamValue(HashName("Priority")), 10.0f);

    // Three failed lookups leave one log line. FindChannel warns about an unknown name,
    // FindChannelQuiet does not, and an empty name gives -1 without a warning even from
    // FindChannel.
    mScope.Log().Clear();
    EXPECT_EQ(mixer.FindChannel("Nowhere"), -1);
    EXPECT_EQ(mixer.FindChannelQuiet("Nowhere"), -1);
    EXPECT_EQ(mixer.FindChannel(""), -1);
    EXPECT_EQ(mScope.Log().Lines(), (std::vector<std::string>{"Warning: Invalid channel name = Nowhere"}));
}

// Two separate mixers: one whose load fails with 0 and leaves it empty, and one whose text
// declares more channels than can register.
TEST_F(AudioMixerTest, AMissingFileLeavesAMixerWithoutChannelsAndOnly256Register) {
    mMixer = new cAudioMixer;
    EXPECT_EQ(mMixer->Load("/nonexistent-folder/"), 0);
    EXPECT_EQ(mMixer->GetChannelCount(), 0);
    delete mMixer;

    // Root takes index 0, so channel Cn lands on index n. With 256 children the text declares 257
    // channels: C255 gets the last index, 255, and C256 finds no place. The load as a whole still
    // succeeds.
    std::string text = "cAudioMixer Mixer\n{\ncAudioMixerChannel Root\n{\n";
    for (int32_t i = 1; i <= 256; ++i) text += "cAudioMixerChannel C" + std::to_string(i) + "\n{\n}\n";
    text += "}\n}\n";
    cAudioMixer& mixer = Load(text);
    EXPECT_EQ(mixer.GetChannelCount(), 256);
    EXPECT_EQ(mixer.FindChannel("C255"), 255);
    mScope.Log().Clear();
    EXPECT_EQ(mixer.FindChannel("C256"), -1);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Invalid channel name = C256"), 1);
}

// Reads the volume in three ways after mute, solo and user volumes have been set: as a linear
// factor, as decibels, and as the channel's own parameter. The cases show where the three differ.
TEST_F(AudioMixerTest, MuteAndSoloDecideTheEffectiveVolume) {
    const uint32_t VOLUME = HashName("Volume");
    struct tCase {
        const char* mName;
        std::vector<std::pair<const char*, float>> mVolumes;  // master volumes
        std::vector<const char*> mMuted;
        std::vector<const char*> mSoloed;
        const char* mChannel;
        // The linear result takes the volumes along the path without the cut at +12 dB. In the
        // "clamped from the root down" case 12 + 12 - 20 gives 4 dB, and 10^(4/20) is the expected
        // 10^0.2, about 1.585.
        float mLinear;
        // The decibel result is held to +12 dB on the way down from the root. For the same case,
        // 12 + 12 is cut to 12, and 12 - 20 gives -8, not the 4 dB of the linear result.
        float mDecibels;
        // The channel's own value without its ancestors, so -20 where the path gives -8. Mute and
        // solo do enter it: the parent of a soloed channel reads -100 here although its effective
        // volume stays at 0 dB.
        float mReadVolume;
    };
    const tCase cases[] = {
        {"plain", {{"SFX", -20.0f}}, {}, {}, "SFX", 0.1f, -20.0f, -20.0f},
        // The muted term is -100 dB; the loud ancestors' clamped +12 dB still add to it.
        {"muted under loud ancestors",
         {{"Master", 12.0f}, {"SFX", 6.0f}},
         {"SFX_Player"},
         {},
         "SFX_Player",
         0.0f,
         -88.0f,
         -100.0f},
        {"clamped from the root down",
         {{"Master", 12.0f}, {"SFX", 12.0f}, {"SFX_Player", -20.0f}},
         {},
         {},
         "SFX_Player",
         std::pow(10.0f, 0.2f),
         -8.0f,
         -20.0f},
        {"a soloed channel", {}, {}, {"SFX_Zombie"}, "SFX_Zombie", 1.0f, 0.0f, 0.0f},
        {"the parent of a solo passes", {}, {}, {"SFX_Zombie"}, "SFX", 1.0f, 0.0f, -100.0f},
        {"a sibling of a solo is silent", {}, {}, {"SFX_Zombie"}, "SFX_Player", 0.0f, -100.0f, -100.0f},
        {"another branch is silent", {}, {}, {"SFX_Zombie"}, "Music", 0.0f, -100.0f, -100.0f},
    };
    for (const tCase& test : cases) {
        // A new mixer for each case, because mute, solo and user volumes would otherwise carry
        // over into the next one.
        cAudioMixer& mixer = Load(MIXER_TEXT);
        mixer.FindLayer(HashName("Default"))->mBypass = true;  // no layer in the way
        for (const auto& [name, volume] : test.mVolumes) mixer.SetUserVolume(name, volume);
        for (const char* name : test.mMuted) Channel(name).SetParamValue(HashName("Mute"), 1.0f);
        for (const char* name : test.mSoloed) Channel(name).SetParamValue(HashName("Solo"), 1.0f);
        // Sets made above show up in the parameter values only after a tick, so this has to come
        // between them and the checks.
        mixer.Tick(0.0f);
        const int32_t index = mixer.FindChannel(test.mChannel);
        EXPECT_NEAR(mixer.GetEffectiveLinear(index, VOLUME), test.mLinear, 1e-4f) << test.mName;
        EXPECT_NEAR(mixer.GetEffectiveDecibels(index, VOLUME), test.mDecibels, 1e-4f) << test.mName;
        EXPECT_NEAR(Channel(test.mChannel).GetParamValue(VOLUME), test.mReadVolume, 1e-4f) << test.mName;
        delete mMixer;
        mMixer = nullptr;
    }
    cAudioMixer& mixer = Load(MIXER_TEXT);
    mixer.Tick(0.0f);
    // Parameters other than the volume do not follow the decibel path. Instances comes back as the
    // configured 32, ReverbRatio gives the neutral factor 1, and asking for Instances in decibels
    // gives the neutral 0.
    EXPECT_FLOAT_EQ(mixer.GetEffectiveLinear(1, HashName("Instances")), 32.0f);
    EXPECT_FLOAT_EQ(mixer.GetEffectiveLinear(1, HashName("ReverbRatio")), 1.0f);
    EXPECT_FLOAT_EQ(mixer.GetEffectiveDecibels(1, HashName("Instances")), 0.0f);
}

// Each case builds a mixer with a single channel, ticks it once and applies that channel to two
// voices, one with an explicit matrix and one placed by emitters. Pan and filter are tried
// separately, so a filter case has no gains to compare.
TEST_F(AudioMixerTest, PanAndTheSourceFilterOnAVoice) {
    struct tCase {
        const char* mName;
        bool mPan;
        // Left to right runs from -1 to 1, and front to back from 1 at the front to -1 at the
        // surrounds. A centre value of 1 moves the front signal wholly into the centre output.
        float mLR, mFB, mCentre;
        int32_t mFilterMode;
        float mSourceFilter;
        std::vector<float> mGains;  // front left, front right, centre, LFE, surround left, surround right
        int32_t mFilterType;        // -1: the filter is not touched
        float mFrequency;
    };
    const tCase cases[] = {
        {"left front", true, -1.0f, 1.0f, 0.0f, 0, 0.0f, {1, 0, 0, 0, 0, 0}, -1, 0.0f},
        {"centre", true, 0.0f, 1.0f, 1.0f, 0, 0.0f, {0, 0, 1, 0, 0, 0}, -1, 0.0f},
        {"surround pair", true, 0.0f, -1.0f, 0.0f, 0, 0.0f, {0, 0, 0, 0, 0.5f, 0.5f}, -1, 0.0f},
        {"low-pass", false, 0.0f, 0.0f, 0.0f, 0, 0.5f, {}, AUDIO_FILTER_LOW_PASS, 4050.0f},
        {"high-pass", false, 0.0f, 0.0f, 0.0f, 1, 0.5f, {}, AUDIO_FILTER_HIGH_PASS, 1005.0f},
        {"open", false, 0.0f, 0.0f, 0.0f, 3, 0.25f, {}, AUDIO_FILTER_OPEN, 1000.0f},
    };
    for (const tCase& test : cases) {
        // The values are written into the text as the channel's base settings, which is why a tick
        // is needed before ApplyToVoice can use them.
        const std::string text = std::string("cAudioMixer M\n{\ncAudioMixerChannel C\n{\n2DPanEnabled = ") +
                                 (test.mPan ? "TRUE" : "FALSE") + "\n2DPanLR = " + std::to_string(test.mLR) +
                                 "\n2DPanFB = " + std::to_string(test.mFB) +
                                 "\n2DPanCenterPercent = " + std::to_string(test.mCentre) +
                                 "\nFilterMode = " + std::to_string(test.mFilterMode) +
                                 "\nSourceFilterRatio = " + std::to_string(test.mSourceFilter) +
                                 "\nReverbRatio = 0.25\n2DPanBlend = 0.5\n}\n}\n";
        cAudioMixer& mixer = Load(text);
        mixer.Tick(0.0f);
        // A voice of an explicit matrix takes the gains; one placed by emitters blends them in.
        cAudioPlayParams params;
        params.SetPositioning(AUDIO_POSITIONING_MATRIX);
        params.AddSurroundFlags(cAudioPlayParams::SURROUND_FLAG_MATRIX);
        // The setters above may have raised change flags of their own. Starting from zero makes
        // sure that the bits checked below come from ApplyToVoice.
        params.mChangedFlags = 0;
        mixer.GetChannel(0)->ApplyToVoice(params);
        // With pan switched off the voice gets no matrix at all, rather than one filled with
        // zeros.
        EXPECT_EQ(params.mNumMatrixCoefficients, test.mPan ? 6 : 0) << test.mName;
        for (size_t i = 0; i < test.mGains.size(); ++i)
            EXPECT_NEAR(params.mOutputMatrix[i], test.mGains[i], 1e-5f) << test.mName << " output " << i;
        EXPECT_FLOAT_EQ(params.mReverbSend, 0.25f) << test.mName;
        EXPECT_NE(params.mChangedFlags & AUDIO_PLAY_CHANGED_REVERB_SEND, 0u) << test.mName;
        // The changed flag has to agree with the filter type in both directions: the pan cases,
        // with a SourceFilterRatio of 0, must leave it clear. A false positive would mean filter
        // changes for voices that asked for none.
        EXPECT_EQ((params.mChangedFlags & AUDIO_PLAY_CHANGED_FILTER_0) != 0, test.mFilterType >= 0) << test.mName;
        if (test.mFilterType >= 0) {
            EXPECT_EQ(params.mFilters[0].mType, test.mFilterType) << test.mName;
            EXPECT_FLOAT_EQ(params.mFilters[0].mFrequency, test.mFrequency) << test.mName;
            EXPECT_FLOAT_EQ(params.mFilters[0].mValue, 1.0f) << test.mName;
        }
        // A voice placed by its emitters keeps its reverb send and takes the gains at the blend weight.
        cAudioPlayParams surround;
        surround.SetPositioning(AUDIO_POSITIONING_EMITTERS);
        // The voice needs its six coefficients beforehand for the gains to blend into. With
        // 2DPanBlend at 0.5, a gain of 1 arrives as 0.5, and the surround pair's 0.5 each as 0.25
        // each.
        surround.SetMatrixCoefficientCount(6);
        mixer.GetChannel(0)->ApplyToVoice(surround);
        EXPECT_FLOAT_EQ(surround.mReverbSend, 0.0f) << test.mName;
        for (size_t i = 0; i < test.mGains.size(); ++i)
            EXPECT_NEAR(surround.mOutputMatrix[i], 0.5f * test.mGains[i], 1e-5f) << test.mName << " output " << i;
        delete mMixer;
        // Reset after the delete because the loop may end here, and TearDown deletes mMixer again.
        // Deleting a null pointer does nothing.
        mMixer = nullptr;
    }
}

// FadeFraction needs no mixer: it turns a time, the start and end of a fade, a type and a
// direction into a share from 0 to 1. Fading in ends at 1 and fading out at 0.
TEST_F(AudioMixerTest, FadeFractionsByType) {
    struct tCase {
        int32_t mType;
        bool mIn;
        float mAt;  // of a fade from 0 to 1
        float mFraction;
    };
    // Type 1 is linear. Type 3 fits 1 - exp(-5x), where x is the elapsed share going in and the
    // remaining share going out: at 0.2 that gives exponents of -1 and -4. Type 2 is sampled at
    // the midpoint, where both directions give exp(-2.5). Type 0 is already at its end value at
    // 0.1.
    const tCase cases[] = {
        {1, true, 0.25f, 0.25f},
        {1, false, 0.25f, 0.75f},
        {2, true, 0.5f, std::exp(-2.5f)},
        {2, false, 0.5f, std::exp(-2.5f)},
        {3, true, 0.2f, 1.0f - std::exp(-1.0f)},
        {3, false, 0.2f, 1.0f - std::exp(-4.0f)},
        {0, true, 0.1f, 1.0f},
        {4, false, 0.1f, 0.0f},
        {5, true, 0.9f, 1.0f},
        {6, true, 0.5f, 0.0f},
        {1, true, 2.0f, 1.0f},  // limited to 0 .. 1
        {1, false, 2.0f, 0.0f},
    };
    for (const tCase& test : cases)
        EXPECT_NEAR(cAudioMixerLayer::FadeFraction(test.mAt, 0.0f, 1.0f, test.mType, test.mIn), test.mFraction, 1e-5f)
            << test.mType << (test.mIn ? " in " : " out ") << test.mAt;
    // Start and end are equal here, so there is no span to divide by. The fade counts as finished
    // and gives the end value of its direction.
    EXPECT_EQ(cAudioMixerLayer::FadeFraction(5.0f, 1.0f, 1.0f, 1, true), 1.0f);  // no length
    EXPECT_EQ(cAudioMixerLayer::FadeFraction(5.0f, 1.0f, 1.0f, 1, false), 0.0f);
}

// Follows the exclusive slot through a full cycle: "Default" on, "Duck" taking over, "Duck" off
// and "Default" back. Times passed to Tick only move forward, and each step relies on the states
// left by the one before.
TEST_F(AudioMixerTest, ExclusiveLayersReplaceOneAnotherAndFallBackToDefault) {
    cAudioMixer& mixer = Load(MIXER_TEXT);
    cAudioMixerLayer* base = mixer.FindLayer(HashName("Default"));
    cAudioMixerLayer* duck = mixer.FindLayer(HashName("Duck"));
    mixer.Tick(0.0f);
    Post("KeyOnMix", "Default");
    EXPECT_EQ(mixer.GetExclusiveLayer(), base);
    // The post has already put the layer into WAIT. It has no delay, so the tick at 0.02 starts
    // the 1 s fade-in, 0.52 is about halfway, and 1.1 is past the end at 1.02, which gives HOLD.
    for (float t : {0.02f, 0.52f, 1.1f}) mixer.Tick(t);
    EXPECT_EQ(StateLines(), (std::vector<std::string>{"AudioMixer (Default) : State changed to WAIT",
                                                      "AudioMixer (Default) : State changed to FADE_IN",
                                                      "AudioMixer (Default) : State changed to HOLD"}));
    EXPECT_FLOAT_EQ(Channel("SFX").mVolume, 0.0f);

    // Another exclusive layer: the old one fades out while the new one waits its delay, then fades in.
    Post("KeyOnMix", "Duck");
    EXPECT_EQ(mixer.GetExclusiveLayer(), duck);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_FADE_OUT);
    EXPECT_EQ(duck->GetState(), cAudioMixerLayer::STATE_WAIT);
    // "Duck" was switched on when the mixer stood at 1.1, so its 0.5 s delay ends at 1.6. The tick
    // at 1.55 is too early and the one at 1.65 starts the fade.
    mixer.Tick(1.55f);
    EXPECT_EQ(duck->GetState(), cAudioMixerLayer::STATE_WAIT);
    mixer.Tick(1.65f);
    EXPECT_EQ(duck->GetState(), cAudioMixerLayer::STATE_FADE_IN);
    // Halfway through the linear fade-in: -100 + (-6 + 100) x 0.5 = -53 dB from the exclusive map.
    mixer.Tick(2.15f);
    // The fade counts from the tick that started it, 1.65, not from the end of the delay at 1.6.
    // Counting from 1.6 would make the share 0.55 and the SFX volume -48.3 dB.
    EXPECT_NEAR(Channel("SFX").mVolume, -53.0f, 1e-3f);
    EXPECT_NEAR(Channel("Music").mVolume, -50.0f, 1e-3f);
    // The fade-in ends at 2.65, so both ticks lie past it. By 3.0 the old layer has finished its
    // fade-out as well and is back in IDLE.
    for (float t : {2.7f, 3.0f}) mixer.Tick(t);
    EXPECT_EQ(duck->GetState(), cAudioMixerLayer::STATE_HOLD);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_IDLE);
    EXPECT_FLOAT_EQ(Channel("SFX").mVolume, -6.0f);
    EXPECT_FLOAT_EQ(Channel("SFX").GetParamValue(HashName("Volume")), -6.0f);

    // Off again: "Default" comes back; switching "Default" itself off does nothing.
    StateLines();
    Post("KeyOffMix", "Duck");
    // The exclusive slot passes to "Default" within the message itself, while the volumes follow
    // over the next ticks. "Default" begins its 1 s fade again at 3.1 and holds by 4.3.
    EXPECT_EQ(mixer.GetExclusiveLayer(), base);
    for (float t : {3.1f, 3.2f, 4.3f, 4.4f}) mixer.Tick(t);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_HOLD);
    EXPECT_FLOAT_EQ(Channel("SFX").mVolume, 0.0f);
    Post("KeyOffMix", "Default");
    mixer.Tick(4.5f);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_HOLD);
    EXPECT_EQ(mixer.GetExclusiveLayer(), base);
    // A name that matches no layer must leave the current exclusive layer in its slot.
    Post("KeyOnMix", "Nobody");
    EXPECT_EQ(mixer.GetExclusiveLayer(), base);
}

// Runs two additive layers with the same 2 s hold side by side. They differ in the kill list, and
// that decides how the hold ends.
TEST_F(AudioMixerTest, HoldTimesKillListsAndAdditiveContributions) {
    cAudioMixer& mixer = Load(MIXER_TEXT);
    cAudioMixerLayer* stinger = mixer.FindLayer(HashName("Stinger"));
    cAudioMixerLayer* boost = mixer.FindLayer(HashName("Boost"));
    EXPECT_EQ(stinger->mKillCount, 1);
    mixer.Tick(0.0f);
    mixer.Activate(HashName("Stinger"));
    mixer.Activate(HashName("Boost"));
    mixer.Tick(0.1f);  // both to FADE_IN; instant fades reach HOLD on the next tick
    mixer.Tick(0.2f);
    EXPECT_EQ(stinger->GetState(), cAudioMixerLayer::STATE_HOLD);
    // The log prints the name's hash as a signed number, hence the cast. Index 5 is Music in
    // registration order.
    const std::string killed = "AudioMixer (Stinger) : Killed category #" +
                               std::to_string(static_cast<int32_t>(HashName("Music"))) + ", channel index = 5";
    EXPECT_EQ(mScope.Log().CountOf(killed), 1);
    // Additive maps add onto the base: 0 + (0.5 - 0) x 1.
    EXPECT_FLOAT_EQ(Channel("SFX").GetParamValue(HashName("ReverbRatio")), 0.5f);
    // SFX_Player has no DefaultPriority in the text, so its base is 128, and the 20 from the map
    // of "Boost" is added to it.
    EXPECT_FLOAT_EQ(Channel("SFX_Player").GetParamValue(HashName("Priority")), 148.0f);
    // Cleared so that the count after the hold ends shows whether the kill list ran a second time.
    mScope.Log().Clear();
    // HOLD was reached at 0.2, so its 2 s end at 2.2. The ticks at 2.15 and 2.25 lie just before
    // and just after that.
    mixer.Tick(2.15f);
    EXPECT_EQ(stinger->GetState(), cAudioMixerLayer::STATE_HOLD);
    mixer.Tick(2.25f);
    // With a kill list the hold ends without a fade; without one it fades out.
    EXPECT_EQ(stinger->GetState(), cAudioMixerLayer::STATE_DONE);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_FADE_OUT);
    EXPECT_EQ(mScope.Log().CountOf(killed), 0);
    // DONE lasts until the next tick, which returns the layer to IDLE. Its 0.5 no longer counts,
    // so the parameter is back at its base of 0.
    mixer.Tick(2.3f);
    EXPECT_EQ(stinger->GetState(), cAudioMixerLayer::STATE_IDLE);
    EXPECT_FLOAT_EQ(Channel("SFX").GetParamValue(HashName("ReverbRatio")), 0.0f);

    // Hold -1 stays until it is switched off.
    cAudioMixerLayer* base = mixer.FindLayer(HashName("Default"));
    mixer.Activate(HashName("Default"));
    // "Default" has no HoldTime in the text. Ticking in steps of 1 s up to nearly 40 s shows that
    // no limit applies to it.
    for (float t = 2.4f; t < 40.0f; t += 1.0f) mixer.Tick(t);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_HOLD);

    // "FlushAll" stops the additive layers at once.
    mixer.Activate(HashName("Boost"));
    mixer.Tick(41.0f);
    // "Boost" goes straight to DONE, skipping the fade-out it took above when its hold ran out.
    // The exclusive "Default" is not touched.
    cAudioMessage flush(HashName("FlushAll"));
    mixer.HandleMessage(flush);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_DONE);
    EXPECT_EQ(base->GetState(), cAudioMixerLayer::STATE_HOLD);
}

TEST_F(AudioMixerTest, LayerParametersAndCurves) {
    std::string text = MIXER_TEXT;
    // Inserted before the last closing brace, so the new layer still lies inside the mixer object.
    // The Nodes list is read as pairs: (0, 0), (0.5, 1) and (1, 1).
    text.insert(text.rfind('}'),
                "cAudioMixerLayer Curved\n{\nType = 1\ncAudioParamCurve Drive\n{\n"
                "InputParam = Blend\nOutputParam = Active\nInputMin = 0\nInputMax = 1\n"
                "Nodes = \"0,0,0.5,1,1,1\"\n}\n}\n");
    cAudioMixer& mixer = Load(text);
    cAudioMixerLayer* curved = mixer.FindLayer(HashName("Curved"));
    ASSERT_NE(curved, nullptr);
    const cAudioParamCurve* curve =
        static_cast<const cAudioParamCurve*>(cAudioObject::FindChildOfClass(curved, cAudioParamCurve::CLASS_HASH));
    ASSERT_NE(curve, nullptr);
    // An input of 0.25 is halfway to the node at 0.5 and so gives 0.5. An input beyond the last
    // node keeps that node's value.
    EXPECT_FLOAT_EQ(curve->Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(curve->Evaluate(2.0f), 1.0f);
    // The curve drives "Active" from the layer's own blend, so it runs while the layer is idle.
    curved->SetParamValue(HashName("Blend"), 0.1f);
    mixer.Tick(0.0f);
    EXPECT_EQ(curved->GetState(), cAudioMixerLayer::STATE_IDLE);
    curved->SetParamValue(HashName("Blend"), 3.0f);
    EXPECT_FLOAT_EQ(curved->GetParamValue(HashName("Blend")), 1.0f);
    // Setting the blend does not run the curve: 3.0 is limited to 1.0 at once, but "Active" stays
    // at 0 until the next tick. That tick then switches the layer on.
    EXPECT_FLOAT_EQ(curved->GetParamValue(HashName("Active")), 0.0f);
    mixer.Tick(0.1f);
    EXPECT_EQ(curved->GetState(), cAudioMixerLayer::STATE_WAIT);
    // The curve also switches the layer off. A blend of 0 sends it to FADE_OUT directly from WAIT,
    // before any fade-in has begun.
    curved->SetParamValue(HashName("Blend"), 0.0f);
    mixer.Tick(0.2f);
    EXPECT_EQ(curved->GetState(), cAudioMixerLayer::STATE_FADE_OUT);
}

TEST_F(AudioMixerTest, PauseCategoriesAndUserVolumes) {
    cAudioMixer& mixer = Load(MIXER_TEXT);
    // Adds several values under the one key "MixCategory". The first call below relies on this, as
    // SFX must still count as selected after a second name has been added.
    auto pause = [&](bool unPause, bool allBut, std::vector<const char*> names) {
        cAudioMessage message(HashName("PauseCategories"));
        message.SetBool("UnPause", unPause);
        message.SetBool("AllButSelected", allBut);
        for (const char* name : names) message.SetInt("MixCategory", static_cast<int32_t>(HashName(name)));
        mixer.HandleMessage(message);
    };
    auto counts = [&] {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < mixer.GetChannelCount(); ++i) values.push_back(mixer.GetChannel(i)->mPauseCount);
        return values;
    };
    // The selection covers the named channel and not those below it: SFX stays at 0 while its
    // three children are paused with the rest. "Unknown" matches no channel and changes nothing.
    pause(false, true, {"SFX", "Unknown"});
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 0, 1, 1, 1, 1}));
    // Pauses are counted, so a release with the same selection as the pause brings the counts back
    // to 0.
    pause(true, true, {"SFX"});
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    pause(true, false, {"Music"});  // an unmatched release is not held at 0
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0, 0, 0, -1}));

    mScope.Log().Clear();
    cAudioMessage unknown(HashName("SetUserVolume"));
    unknown.SetString("ChName", "Nowhere");
    unknown.SetFloat("Volume", -3.0f);
    mixer.HandleMessage(unknown);
    cAudioMessage known(HashName("SetUserVolume"));
    known.SetString("ChName", "Music");
    known.SetFloat("Volume", -3.0f);
    mixer.HandleMessage(known);
    // The invalid channel is logged at level 1 and the successful change at level 3, with the
    // volume written to two decimals.
    EXPECT_EQ(mScope.Log().LevelOf("AudioMixer : SetUserVolume - Invalid Channel = Nowhere"), 1);
    EXPECT_EQ(mScope.Log().LevelOf("AudioMixer : SetUserVolume - Channel (Music) = -3.00"), 3);
    EXPECT_FLOAT_EQ(Channel("Music").mMasterVolume, -3.0f);
}

// A message sent before the load is dropped, not kept for later: "Boost" is still IDLE once the
// text is in. The early tick and message leave no log lines either.
TEST_F(AudioMixerTest, MessagesAndTicksWaitForTheLoad) {
    mMixer = new cAudioMixer;
    cAudioMessage keyOn(HashName("KeyOnMix"));
    keyOn.SetString("MixName", "Boost");
    mMixer->HandleMessage(keyOn);
    mMixer->Tick(1.0f);
    EXPECT_EQ(mScope.Log().Lines().size(), 0u);
    const std::string text = MIXER_TEXT;
    ASSERT_TRUE(mMixer->LoadText(text.data(), static_cast<int32_t>(text.size())));
    cAudioMixerLayer* boost = mMixer->FindLayer(HashName("Boost"));
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_IDLE);
    // "LoadMix" names the layer by its hash under "MixID" and starts it just as "KeyOnMix" does by
    // its name.
    cAudioMessage byId(HashName("LoadMix"));
    byId.SetInt("MixID", static_cast<int32_t>(HashName("Boost")));
    mMixer->HandleMessage(byId);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_WAIT);
    // The work runs at most every 0.02 s: the instant fade-in reaches "HOLD" only on a later tick.
    mMixer->Tick(1.0f);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_FADE_IN);
    // Only 0.01 s after the last worked tick, so nothing moves. The next one comes 0.03 s after it
    // and does the work. The tick before the load does not count: time 1.0 was worked on when it
    // was passed again.
    mMixer->Tick(1.01f);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_FADE_IN);
    mMixer->Tick(1.03f);
    EXPECT_EQ(boost->GetState(), cAudioMixerLayer::STATE_HOLD);
}

// Two blocks hold eight entries, and the map asks for nine channels. C8 comes last and is refused
// with one log line. The repeated C1 needs no new entry, so it still gets its new value although
// the pool is full.
TEST_F(AudioMixerTest, ParameterMapsTakeBlocksOfFourFromTheSharedPool) {
    mBlocks = 2;
    // SetUp has already created the larger pool. It is replaced before the load, while no map
    // holds a block from it.
    cAudioMixerParamMap::DestroyEntryBlockPool();
    ASSERT_TRUE(cAudioMixerParamMap::CreateEntryBlockPool(mBlocks, 0));
    std::string text = "cAudioMixer M\n{\ncAudioMixerChannel Root\n{\n";
    for (int32_t i = 0; i < 9; ++i) text += "cAudioMixerChannel C" + std::to_string(i) + "\n{\n}\n";
    text += "}\ncAudioMixerLayer L\n{\ncAudioMixerParamMap Volume\n{\n";
    for (int32_t i = 0; i < 9; ++i) text += "C" + std::to_string(i) + " = " + std::to_string(-i) + "\n";
    text += "C1 = -10\n}\n}\n}\n";
    cAudioMixer& mixer = Load(text);
    const cAudioMixerParamMap* map = static_cast<const cAudioMixerParamMap*>(
        cAudioObject::FindChildOfClass(mixer.FindLayer(HashName("L")), cAudioMixerParamMap::CLASS_HASH));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetCount(), 8);
    // The live count is in blocks, so eight entries show as 2.
    EXPECT_EQ(cAudioMixerParamMap::GetEntryBlockPool()->GetLiveCount(), 2);
    EXPECT_EQ(mScope.Log().CountOf("cAudioMixerParamMap::SetValue - Out of map entry blocks!!"), 1);
    int32_t channel = 0;
    float value = 0.0f;
    ASSERT_TRUE(map->GetEntry(0, &channel, &value));
    EXPECT_EQ(channel, 1);  // the root is channel 0
    EXPECT_FLOAT_EQ(value, 0.0f);
    ASSERT_TRUE(map->GetEntry(1, &channel, &value));
    EXPECT_FLOAT_EQ(value, -10.0f);  // updated in place
    // Deleted here rather than in TearDown so that the test can see both blocks return to the pool
    // while the pool still exists.
    delete mMixer;
    mMixer = nullptr;
    EXPECT_EQ(cAudioMixerParamMap::GetEntryBlockPool()->GetLiveCount(), 0);
}

// Global because the sink is a plain function with no way to carry the test's own data. The test
// clears it before each stretch it wants to compare.
std::vector<std::pair<std::string, std::string>> gLines;
// The mixer's lines only: the log's own lines go to the same sink.
void Record(const char* channel, const char* text) {
    if (std::string(channel) == "mixer") gLines.emplace_back(channel, text);
}

// Follows the reports through a mixer with no sink, the first scan, a requested state dump and a
// tree too wide for one scan. The expected lists are exact, so order and repeats matter as well as
// content.
TEST_F(AudioMixerTest, TextReportsGoToTheSinkOnly) {
    cAudioMixer& mixer = Load(MIXER_TEXT);
    gLines.clear();
    mixer.Activate(HashName("Duck"));
    mixer.Tick(0.0f);
    EXPECT_TRUE(gLines.empty());
    SetAudioLogCallback(Record);
    // The lines expected below show -1.00 for every channel, children included: a report gives a
    // channel's own volume, not the sum along its path.
    for (int32_t i = 0; i < mixer.GetChannelCount(); ++i) mixer.SetUserVolume(mixer.GetChannel(i)->GetName(), -1.0f);
    mixer.Tick(0.1f);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const char* name : {"Master", "SFX", "SFX_Player", "SFX_Default", "SFX_Zombie", "Music"})
        expected.emplace_back("mixer", std::string("ch:") + name + ":Volume:-1.00");
    EXPECT_EQ(gLines, expected);
    gLines.clear();
    mixer.Tick(0.15f);  // within 0.1 s of the scan: nothing
    EXPECT_TRUE(gLines.empty());
    // Reported as WAIT at once, since the sink is now installed. "Duck" was switched on before
    // that, so its WAIT appears only through the dump.
    mixer.Activate(HashName("Stinger"));
    cAudioMessage broadcast(HashName("TelmeBroadcastState"));
    // The dump is held back until the tick: the step of "Stinger" to FADE_IN comes out first, and
    // the dump then lists it in that state. "Duck" is still within its 0.5 s delay, and the idle
    // layers are left out.
    mixer.HandleMessage(broadcast);
    Channel("Music").SetParamValue(HashName("Mute"), 1.0f);
    mixer.Tick(0.3f);
    // The state changes as they happen, then the state dump (remembered volumes cleared), then the scan.
    EXPECT_EQ(gLines, (std::vector<std::pair<std::string, std::string>>{{"mixer", "layer:Stinger:state:WAIT"},
                                                                        {"mixer", "layer:Stinger:state:FADE_IN"},
                                                                        {"mixer", "layer:Duck:state:WAIT"},
                                                                        {"mixer", "layer:Stinger:state:FADE_IN"},
                                                                        {"mixer", "ch:Music:Mute:1.00"},
                                                                        {"mixer", "ch:Master:Volume:-1.00"},
                                                                        {"mixer", "ch:SFX:Volume:-1.00"},
                                                                        {"mixer", "ch:SFX_Player:Volume:-1.00"},
                                                                        {"mixer", "ch:SFX_Default:Volume:-1.00"},
                                                                        {"mixer", "ch:SFX_Zombie:Volume:-1.00"},
                                                                        {"mixer", "ch:Music:Volume:-100.00"}}));

    // A scan reports at most nine channels and resumes where it stopped.
    delete mMixer;
    // C0 holds the other eleven, which makes twelve channels and so more than one scan can report.
    std::string text = "cAudioMixer M\n{\ncAudioMixerChannel C0\n{\n";
    for (int32_t i = 1; i < 12; ++i) text += "cAudioMixerChannel C" + std::to_string(i) + "\n{\n}\n";
    text += "}\n}\n";
    cAudioMixer& wide = Load(text);
    for (int32_t i = 0; i < 12; ++i) wide.SetUserVolume(("C" + std::to_string(i)).c_str(), -2.0f);
    gLines.clear();
    // The first scan covers C0 to C8. The tick at 1.05 falls within the 0.1 s interval, and the
    // one at 1.1 picks up at C9. Only three lines follow, since the nine already reported have not
    // changed.
    wide.Tick(1.0f);
    EXPECT_EQ(gLines.size(), 9u);
    EXPECT_EQ(gLines.back().second, "ch:C8:Volume:-2.00");
    gLines.clear();
    wide.Tick(1.05f);
    EXPECT_TRUE(gLines.empty());
    wide.Tick(1.1f);
    EXPECT_EQ(gLines, (std::vector<std::pair<std::string, std::string>>{{"mixer", "ch:C9:Volume:-2.00"},
                                                                        {"mixer", "ch:C10:Volume:-2.00"},
                                                                        {"mixer", "ch:C11:Volume:-2.00"}}));
}

}  // namespace
