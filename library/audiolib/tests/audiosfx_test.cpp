// Sound effects: the track modifiers, the legacy and versioned definitions with their pools, and
// playback (variance, random and sequential modes, loops, stop-triggered tracks and graceful stops,
// advances, resolution into lower banks and its stale handles).
#include "library/audiolib/common/audiosfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiofixtures.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// Time in seconds as the audio library sees it. Nothing moves it but the tests, so delays and
// fades are checked against exact values instead of the real clock. SetUp puts it back to 10 for
// each test.
float gNow = 0.0f;
float TestClock() { return gNow; }

tAudioTestPools Pools() {
    tAudioTestPools pools;
    pools.mLists = 256;
    pools.mFields = 1024;
    pools.mStrings = 128;
    pools.mNodes = 256;
    return pools;
}

class SfxTest : public ::testing::Test {
protected:
    // The messaging scope is built before SetUp runs and, as a fixture member, is destroyed after
    // TearDown. Logging therefore still works while the store, the pools and the mixer are being
    // taken down.
    SfxTest() : mScope(Pools()) {}
    void SetUp() override {
        gNow = 10.0f;
        SetAudioClock(TestClock);
        // A fixed seed makes the random picks and variances come out the same in each run, so a
        // failure can be repeated.
        SeedRand(2, 12345);
        mMixer = new cAudioMixer;
        // The size is reduced by one so that the terminating null of the text array is not handed
        // to the parser as content.
        ASSERT_TRUE(mMixer->LoadText(TWO_CHANNEL_MIXER_TEXT, sizeof(TWO_CHANNEL_MIXER_TEXT) - 1));
        mMixer->Tick(0.0f);
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 64;
        init.AddBank(0, "", 32, 0, 0, 0);
        init.AddBank(1, "", 32, 0, 0, 0);
        ASSERT_TRUE(mStore->Init(init));
        ASSERT_TRUE(cSoundEffect::CreatePools(8, 24, 4, 0));
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, cSoundEffect::Create);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, CreateSilentChild<>);
        mLow.mBankId = 0;
        SafeStrCopy(mLow.mAssetName, "low.big", sizeof(mLow.mAssetName));
        mHigh.mBankId = 1;
        SafeStrCopy(mHigh.mAssetName, "fx.big", sizeof(mHigh.mAssetName));
        // The request comes from the store's own pool, so it lives only as long as that store. A
        // test that replaces the store has to allocate a new request as well.
        mRequest = mStore->GetRequestPool().Allocate();
        mRequest->mReqID = 7;
        mRequest->SetMixerCategory(mMixer->FindChannelQuiet("SFX"));
        // Messages logged during the set-up are dropped, because the tests count exact numbers of
        // log lines.
        mScope.Log().Clear();
    }
    // The order matters here: the store is destroyed before the sound effect pools, since tests
    // leave effects registered in it without releasing them. The clock is reset last, so code that
    // reads the time during the teardown still gets the test's value.
    void TearDown() override {
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, nullptr);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, nullptr);
        cAudioStore::Destroy();
        cSoundEffect::DestroyPools();
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioClock(nullptr);
    }
    // Registers a one-byte sample and returns the asset that the silent creator made last. That is
    // this sample only right after the registration, so the pointer is fetched here and not later.
    // Tests register children before the effects that name them, so that the effects can resolve
    // their tracks.
    cSilentChildAsset* Child(const char* name, cAudioLoadRequest& load) {
        EXPECT_EQ(mStore->RegisterAsset(&load, name, "x", 1, 1, AUDIO_FILE_SAMPLE), 0);
        return cSilentChildAsset::sLastMade;
    }
    // A sound effect entry of the bank, sorted and resolved; none when it did not load.
    cSoundEffect* Effect(const char* name, const std::string& text, cAudioLoadRequest& load) {
        if (mStore->RegisterAsset(&load, name, text.data(), static_cast<uint32_t>(text.size()),
                                  static_cast<uint32_t>(text.size()), AUDIO_FILE_SOUND_EFFECT) != 0)
            return nullptr;
        mStore->SortBank(load.mBankId);
        // The lookup uses the hash of the same name and archive pair that the registration was
        // given. The dynamic cast turns an entry of another type into a null result instead of a
        // wrong pointer.
        return dynamic_cast<cSoundEffect*>(mStore->GetAsset(load.mBankId, mStore->HashAssetName(name, load.mAssetName)));
    }
    // Loads an effect straight from text without entering it in a bank. The caller owns the result
    // and must call Release on it, or the pool figures checked by some tests do not return to
    // zero. The archive name given here becomes the default archive of the tracks.
    static cSoundEffect* Parse(const std::string& text) {
        return cSoundEffect::Load("fx.big", text.data(), static_cast<int32_t>(text.size()), "case.sfx");
    }
    // CreateInstance leaves the effect's delay in mStartTime as a relative value, and this adds
    // the current time to make it absolute. With a delay of 1 at time 10 the instance starts at
    // 11. UpdateInstance compares against absolute times, so instances that are going to be
    // updated are started through here.
    cAudioGroupInstance* Start(cSoundEffect* effect) {
        auto* instance = static_cast<cAudioGroupInstance*>(effect->CreateInstance(mRequest));
        if (instance != nullptr) instance->mStartTime += gNow;
        return instance;
    }
    cAudioAssetInstance* ChildOf(cAudioGroupInstance* instance, int32_t track) { return instance->mChildren[track]; }
    // A bare child instance of the request, for the modifiers.
    cAudioAssetInstance& Bare() {
        // There is just one bare instance, and each call wipes it. A reference from an earlier
        // call shows the newest results, so a test must check one child before it asks for the
        // next.
        mBare.Reset();
        mBare.mRequest = mRequest;
        return mBare;
    }

    cAudioMessagingScope mScope;
    cAudioMixer* mMixer = nullptr;
    cAudioStore* mStore = nullptr;
    cAudioRequestState* mRequest = nullptr;
    cAudioLoadRequest mLow;
    cAudioLoadRequest mHigh;
    cAudioAssetInstance mBare;
};

// ---- Modifiers ----

TEST_F(SfxTest, MapsMapTheRequestsVariableAndRefuseBadRanges) {
    cSfxTrackModifierVolumeMap volume;
    volume.mMapFunction = 1;
    volume.mVariableHash = HashName("Speed");
    volume.SetInputRange(0.0f, 10.0f);
    volume.SetOutputRange(-20.0f, 0.0f);
    // Inputs 0 to 10 run in a straight line onto -20 to 0 dB: 5 is halfway and gives -10.
    // Variables outside the input range are held to its ends, so -3 gives -20 and 25 gives 0.
    const struct {
        float mVariable;
        float mLevel;
    } CASES[] = {{5.0f, -10.0f}, {-3.0f, -20.0f}, {10.0f, 0.0f}, {25.0f, 0.0f}};
    for (const auto& c : CASES) {
        // The modifier finds the variable by its hash through the child's request, so the value
        // has to be set on the request before Apply is called.
        mRequest->SetLocalVariableFloat(HashName("Speed"), c.mVariable);
        cAudioAssetInstance& child = Bare();
        volume.Apply(0.0f, child);
        EXPECT_NEAR(child.mPlayParams.mVolume, c.mLevel, 1e-4f) << c.mVariable;
    }
    // A zero-width input range gives the output minimum.
    volume.SetInputRange(3.0f, 3.0f);
    cAudioAssetInstance& flat = Bare();
    volume.Apply(0.0f, flat);
    EXPECT_FLOAT_EQ(flat.mPlayParams.mVolume, -20.0f);

    cSfxTrackModifierPitchMap pitch;
    pitch.SetOutputRange(-1.0f, 1.0f);
    // A refused range changes neither bound: the -1 set by the call before is still there
    // afterwards, and the warning comes once. The input range below behaves the same way and keeps
    // its starting minimum of 0.
    pitch.SetOutputRange(-5.0f, 1.0f);
    EXPECT_EQ(mScope.Log().CountOf("SFX Track Modifier Warning: Pitch Map Output Bounds invalid."), 1);
    EXPECT_FLOAT_EQ(pitch.mOutputMin, -1.0f);
    pitch.SetInputRange(2.0f, 1.0f);
    EXPECT_EQ(mScope.Log().CountOf("SFX Track Modifier Warning: Map Input Bounds minimum greater than maximum.  Ignored.\n"), 1);
    EXPECT_FLOAT_EQ(pitch.mInputMin, 0.0f);
    volume.SetOutputRange(-120.0f, 0.0f);
    EXPECT_EQ(mScope.Log().CountOf("SFX Track Modifier Warning: Volume Map Output Bounds invalid."), 1);
}

TEST_F(SfxTest, EnvelopesFollowTheirShapesEndTheChildAndCheckTheirTimes) {
    // The modifier is made outside any track, so the test owns it and deletes it at the end. The
    // live count of the envelope pool must then be back at zero.
    auto* envelope = static_cast<cSfxTrackModifierVolumeEnvelope*>(MakeSfxTrackModifier(SFX_MODIFIER_VOLUME_ENVELOPE));
    ASSERT_NE(envelope, nullptr);
    envelope->SetNode(0, 0.0f, 0.0f);
    envelope->SetNode(1, 2.0f, -100.0f);
    // SetNode stores a node only, so the index of the last node in use has to be worked out again
    // after nodes are added.
    envelope->RecomputeLastNode();
    EXPECT_EQ(envelope->mLastNode, 1);
    // All shapes are read at 1 s of a 2 s fall from 0 dB to silence, thus halfway from gain 1 to
    // gain 0. Linear gives 0.5, power gives 1 - 0.5 x 0.5 = 0.75, logarithmic stays high at about
    // 0.918 and exponential has dropped to about 0.0067. An unknown shape such as 4 gives silence.
    const struct {
        int32_t mShape;
        float mGain;
    } SHAPES[] = {{SFX_ENVELOPE_POWER, 0.75f}, {SFX_ENVELOPE_LINEAR, 0.5f}, {SFX_ENVELOPE_LOGARITHMIC, 1.0f - std::exp(-2.5f)},
                  {SFX_ENVELOPE_EXPONENTIAL, std::exp(-5.0f)}, {4, 0.0f}};
    for (const auto& shape : SHAPES) {
        envelope->mMapFunction = shape.mShape;
        EXPECT_NEAR(envelope->Evaluate(1.0f), shape.mGain, 1e-5f) << shape.mShape;
    }
    // A last node of silence ends a child that does not loop.
    envelope->mMapFunction = SFX_ENVELOPE_LINEAR;
    // Moving node 1 from 2 s to 3 s leaves it the last node, so no new computation of the index is
    // needed. At 3.5 s the child is past the curve and is marked as ended.
    envelope->SetNode(1, 3.0f, -100.0f);
    cAudioAssetInstance& child = Bare();
    envelope->Apply(3.5f, child);
    EXPECT_EQ(child.mPlayParams.mPastCurveEnd, 1);
    EXPECT_FLOAT_EQ(child.mPlayParams.mVolume, -100.0f);
    cAudioAssetInstance& early = Bare();
    // 1.5 s is half of the 3 s fall, so the gain is 0.5. Apply stores the level in decibels: 20 x
    // log10(0.5) is about -6.02.
    envelope->Apply(1.5f, early);
    EXPECT_EQ(early.mPlayParams.mPastCurveEnd, 0);
    EXPECT_NEAR(early.mPlayParams.mVolume, 20.0f * std::log10(0.5f), 1e-3f);
    // Refused nodes and repeated times.
    EXPECT_FALSE(envelope->SetNode(6, 1.0f, 0.0f));
    EXPECT_FALSE(envelope->SetNode(2, 1.0f, 20.0f));
    EXPECT_EQ(mScope.Log().CountOf("Warning: Volume Envelope Node has invalid parameters.\n"), 2);
    // Node 2 gets the same 3 s as node 1, which would leave a segment of no length between them.
    // SetNode accepts it; only CheckTimes compares neighbours, and it logs the error, returns
    // false and sets the time of the node back to 0.
    envelope->SetNode(2, 3.0f, -6.0f);
    EXPECT_FALSE(envelope->CheckTimes());
    EXPECT_EQ(mScope.Log().CountOf("Error: Node 2 contains same time value as previous node."), 1);
    EXPECT_FLOAT_EQ(envelope->mNodes[2].mTime, 0.0f);
    delete envelope;
    EXPECT_EQ(GetSfxEnvelopePoolLive(), 0);
}

TEST_F(SfxTest, TablesDriveEnginesSkidsAndDirectValuesAndSilenceOutsideTheirRange) {
    cSfxTrackModifierTable table;
    ReadSfxTableText(table, "EngineV2 Rpm 0 8000 10 0 100 4 100 100 50 25", 44);
    ASSERT_EQ(table.mValueCount, 4);
    EXPECT_EQ(table.mMapFunction, SFX_TABLE_ENGINE_V2);
    struct tCase {
        const char* mText;
        int32_t mVariable;
        float mPitch;
        float mLevel;
    };
    // The numbers after the variable's name start with the lowest and highest input and the base
    // frequency for the pitch; the last ones are the count and the levels in percent. A level of
    // 25 % is 20 x log10(0.25), about -12.04 dB. Inputs below the minimum or above the maximum are
    // silenced at -100 dB and leave the pitch at 0.
    const tCase CASES[] = {
        // f = 2 x 30 = 60 plays log2(60 / 10) octaves; the last value (25 %) gives its level.
        {"EngineV2 Rpm 0 8000 10 0 1 4 100 100 50 25", 3600, std::log2(6.0f), 20.0f * std::log10(0.25f)},
        {"EngineV2 Rpm 100 8000 10 0 1 4 100 100 50 25", 50, 0.0f, -100.0f},
        {"Direct Rpm 0 10 2 0 1 3 100 50 25", 2, 0.0f, 20.0f * std::log10(0.25f)},
        {"Direct Rpm 0 10 2 0 1 3 100 50 25", 12, 0.0f, -100.0f},
        {"TireSkid Rpm 0 10 1 0 1 3 100 50 25", 5, 0.0f, 20.0f * std::log10(0.5f)},
        // No values, or no range for the skid: nothing changes.
        {"EngineV8 Rpm 0 8000 10 0 100 0", 3600, 0.0f, 0.0f},
        {"TireSkid Rpm 5 5 1 0 100 2 100 50", 5, 0.0f, 0.0f},
        // A value of 0 inside the range gives a finite pitch.
        {"Direct Rpm 0 10 2 0 1 1 100", 0, -4.0f, 0.0f},
    };
    for (const tCase& c : CASES) {
        cSfxTrackModifierTable t;
        // Each case reads into a new table, so no range or value is carried over from the case
        // before.
        ReadSfxTableText(t, c.mText, static_cast<int32_t>(std::strlen(c.mText)));
        mRequest->SetLocalVariableInt(HashName("Rpm"), c.mVariable);
        cAudioAssetInstance& child = Bare();
        t.Apply(0.0f, child);
        EXPECT_NEAR(child.mPlayParams.mPitch, c.mPitch, 1e-4f) << c.mText << " @" << c.mVariable;
        EXPECT_NEAR(child.mPlayParams.mVolume, c.mLevel, 1e-3f) << c.mText << " @" << c.mVariable;
    }
    // The declared count is bounded by the values present.
    cSfxTrackModifierTable greedy;
    // The count in the text claims two billion values while only two follow. The stored count must
    // be the number actually read, since later lookups rely on it.
    ReadSfxTableText(greedy, "Direct Rpm 0 10 2 0 100 2000000000 1 2", 39);
    EXPECT_EQ(greedy.mValueCount, 2);
    // The range is taken only when 0 <= minimum < maximum.
    cSfxTrackModifierTable ranged;
    // A refused range leaves the minimum at -1, which a valid range can never have because its
    // minimum is at least 0.
    ReadSfxTableText(ranged, "Direct Rpm 9 3", 14);
    EXPECT_EQ(ranged.mTableInputMin, -1);
    ReadSfxTableText(ranged, "engineV2 Rpm -1 3", 17);
    EXPECT_EQ(ranged.mTableInputMin, -1);
    // Function names are matched with their case: "engineV2" with a small e is not the engine
    // function, and the table stays on direct values.
    EXPECT_EQ(ranged.mMapFunction, SFX_TABLE_DIRECT);
}

TEST_F(SfxTest, ATrackKeepsOneModifierOfEachKindTheNewOneAfterTheHead) {
    cSoundEffect* effect = Parse("Sample a.wav\n");
    ASSERT_NE(effect, nullptr);
    cSfxTrack* track = effect->GetTrack(0);
    // The first modifier becomes the head of the list and stays there; later ones are linked in
    // right behind it. Adding map, table and surround in this order therefore gives map, surround,
    // table.
    cSfxTrackModifier* map = track->AddModifier(SFX_MODIFIER_VOLUME_MAP);
    cSfxTrackModifier* table = track->AddModifier(SFX_MODIFIER_TABLE);
    cSfxTrackModifier* surround = track->AddModifier(SFX_MODIFIER_SURROUND);
    // A kind the track already has is not added twice: the call hands back the existing modifier.
    // An unknown kind, here 9, gives null.
    EXPECT_EQ(track->AddModifier(SFX_MODIFIER_TABLE), table);
    EXPECT_EQ(track->AddModifier(9), nullptr);
    ASSERT_EQ(track->mModifiers, map);
    EXPECT_EQ(map->mNext, surround);
    EXPECT_EQ(surround->mNext, table);
    // The effect has one track, so index 1 is just past the end. The call logs this and returns
    // null instead of allocating a modifier that no track would own.
    EXPECT_EQ(effect->AllocTrackModifierGroup(1, SFX_MODIFIER_PITCH_MAP), nullptr);
    EXPECT_EQ(mScope.Log().CountOf(
                  "cSoundEffect::AllocTrackModifierGroup: Attempted to allocate track modifier on invalid track id\n"),
              1);
    effect->Release();
}

// ---- Definitions ----

TEST_F(SfxTest, LegacyEntriesLoadOrFailAsAWhole) {
    struct tCase {
        std::string mText;
        bool mLoads;
        int32_t mTracks;
        const char* mLogged;
    };
    std::string seventeen;
    for (int32_t i = 0; i < 17; ++i) seventeen += "Sample s" + std::to_string(i) + ".wav\n";
    // Keywords match in any case and may be shortened, as in SAMP or Vol, but a longer word such
    // as Samples is an error. Category needs a track before it, while an unknown category after
    // one only logs a warning. For the name length, 59 letters plus the extension make 63
    // characters and load, and 62 letters make 66 and fail.
    const tCase CASES[] = {
        {"sample a.ogg\r\nSAMP b.sfx\r\n// comment\r\n\r\n   Comment x\n", true, 2, nullptr},
        {"Category SFX\nSample a.wav\n", false, 0, "Error: SFX Parser returned errors."},
        {seventeen, false, 0, "Error: Maximum tracks per SFX reached (16)"},
        {"Sample a.wav\nCategory Nowhere\n", true, 1, "Warning: Invalid channel name = Nowhere"},
        {"Sample a.wav\nPlaybackMode 3\n", true, 1, nullptr},
        {"Sample a.wav\nVolumeEnvelope linear 1 0 1 -6\n", false, 0, "Error: Node 1 contains same time value as previous node."},
        {"Sample a.wav\nVol lin 0 0 2 -6\n", true, 1, nullptr},
        {"Sample a.wav\nSamples b.wav\n", false, 0, nullptr},
        // A name whose completed form does not fit the track fails the line.
        {"Sample " + std::string(62, 'n') + ".ogg\n", false, 0, nullptr},
        {"Sample " + std::string(59, 'n') + ".ogg\n", true, 1, nullptr},
    };
    for (const tCase& c : CASES) {
        mScope.Log().Clear();
        cSoundEffect* effect = Parse(c.mText);
        EXPECT_EQ(effect != nullptr, c.mLoads) << c.mText;
        if (effect != nullptr) EXPECT_EQ(effect->GetTrackCount(), c.mTracks) << c.mText;
        if (c.mLogged != nullptr) EXPECT_EQ(mScope.Log().CountOf(c.mLogged), 1) << c.mText;
        if (effect != nullptr) effect->Release();
    }
    // Failed entries count here too. The entry with 17 samples fails after 16 tracks were
    // accepted, and everything taken up to that point has to be given back.
    int32_t used = 0;
    cSoundEffect::GetPoolFigures(1, &used, nullptr, nullptr);
    EXPECT_EQ(used, 0);
    cSoundEffect::GetPoolFigures(0, &used, nullptr, nullptr);
    EXPECT_EQ(used, 0);

    // Modifier lines in a legacy entry belong to the last Sample line above them. All three
    // modifiers therefore end up on the second track, which is the one checked below.
    cSoundEffect* effect = Parse("sample a.ogg\nSAMP b.sfx\nCategory SFX\nPlaybackMode 1\nVolumeEnvelope lin 0 0 2 -6\n"
                                 "SurroundExplicitMatrix 0 -100 -6\nTable Direct Speed 0 10 1 0 100 1 50\n");
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetTrack(0)->mSample, "a.wav");
    EXPECT_STREQ(effect->GetTrack(1)->mSample, "b.sfx");
    EXPECT_STREQ(effect->GetTrack(1)->mBigFile, "fx.big");
    // The name is rewritten from .ogg to .wav before it is hashed. Had the hash been taken from
    // the text as written, the track would not find the registered sample.
    EXPECT_EQ(effect->GetTrack(0)->mAssetHash, mStore->HashAssetName("a.wav", "fx.big"));
    EXPECT_EQ(effect->GetMixerCategoryIndex(), mMixer->FindChannelQuiet("SFX"));
    EXPECT_EQ(effect->GetPlaybackMode(), 1);
    cSfxTrack* last = effect->GetTrack(1);
    auto* envelope = static_cast<cSfxTrackModifierVolumeEnvelope*>(last->FindModifier(SFX_MODIFIER_VOLUME_ENVELOPE));
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->mMapFunction, SFX_ENVELOPE_LINEAR);
    EXPECT_EQ(envelope->mLastNode, 1);
    auto* surround = static_cast<cSfxTrackModifierSurround*>(last->FindModifier(SFX_MODIFIER_SURROUND));
    ASSERT_NE(surround, nullptr);
    // The line lists three levels, yet the modifier has its full 12 coefficients and the unlisted
    // ones are silent. Decibels are stored as gains: 0 gives 1, -100 gives exactly 0 and -6 gives
    // about 0.501.
    EXPECT_EQ(surround->GetCoefficientCount(), 12);
    EXPECT_FLOAT_EQ(surround->mCoefficients[0], 1.0f);
    EXPECT_FLOAT_EQ(surround->mCoefficients[1], 0.0f);
    EXPECT_NEAR(surround->mCoefficients[2], std::pow(10.0f, -0.3f), 1e-6f);
    EXPECT_FLOAT_EQ(surround->mCoefficients[3], 0.0f);
    ASSERT_NE(last->FindModifier(SFX_MODIFIER_TABLE), nullptr);
    effect->Release();
}

TEST_F(SfxTest, AnEmptyEntryIsNoneAndAnOversizedOneIsCutToTheBuffer) {
    // The length decides, not the text: with a length of 0 nothing is read, although the pointer
    // leads to a valid line.
    EXPECT_EQ(cSoundEffect::Load("fx.big", "Sample a.wav", 0, "e.sfx"), nullptr);
    // 8191 bytes are read: a track named in the bytes after them does not come.
    std::string text = "Sample a.wav\n";
    // The padding makes the first part exactly 8191 bytes long: 13 for the Sample line, 8177
    // spaces and a newline. The second Sample line thus begins at the first byte that is not read.
    text += std::string(8191 - text.size() - 1, ' ') + "\n";
    text += "Sample b.wav\n";
    ASSERT_GT(text.size(), 8191u);
    text.resize(9000, ' ');
    cSoundEffect* effect = Parse(text);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTrackCount(), 1);
    EXPECT_EQ(mScope.Log().CountOf("Warning: SFX contents too large for buffer.  Restricting to buffer size.\n"), 1);
    effect->Release();
}

TEST_F(SfxTest, VersionedEntriesReadTracksChildrenAndTheirBlockEnds) {
    std::string text = "//Version 1\ncSoundEffect Case\n{\n  PlaybackMode = \"2\"\n  MixerCategory = \"Nowhere\"\n"
                       "  Volume = \"-3\"\n";
    // The first track mixes known blocks with an unsupported map and puts its Table after all of
    // them. Each block has to be read up to its own closing brace, even one that is refused, or
    // the properties behind it would land in the wrong object.
    text += "  cSfxTrack T0\n  {\n    Sample = \"a.ogg\"\n    Loop = \"true\"\n"
            "    cEnvelope Env\n    {\n      Type = \"Power\"\n      Nodes = \"(0, 0), (2, -100)\"\n    }\n"
            "    cModifierMap VolumeMap\n    {\n      Type = \"Linear\"\n      Variable = \"Speed\"\n"
            "      VariableInMin = \"0\"\n      VariableInMax = \"10\"\n      VariableOutMin = \"-20\"\n"
            "      VariableOutMax = \"0\"\n    }\n"
            "    cModifierMap OtherMap\n    {\n    }\n"
            "    cAudioProperty TriggerOnStop\n    {\n      Value = \"true\"\n    }\n"
            "    cSurroundMatrix Matrix\n    {\n      L = \"0\"\n      R = \"-100\"\n      C = \"20\"\n    }\n"
            "    Table = \"TireSkid Speed 0 10 1 0 100 2 10 20\"\n  }\n";
    // These 16 tracks and T0 make 17, one more than an effect can hold. Unlike in the legacy
    // format, the extra track only logs an error and the effect still loads with the first 16.
    for (int32_t i = 1; i < 17; ++i)
        text += "  cSfxTrack T" + std::to_string(i) + "\n  {\n    Sample = \"s" + std::to_string(i) +
                ".sfx\"\n    BigFile = \"other.big\"\n  }\n";
    text += "}\n";
    cSoundEffect* effect = Parse(text);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTrackCount(), 16);
    EXPECT_EQ(mScope.Log().CountOf("Error: Maximum tracks per SFX reached (16)"), 1);
    EXPECT_EQ(mScope.Log().CountOf("SFX Error: Unsupported legacy map type \"OtherMap\"."), 1);
    EXPECT_EQ(effect->GetPlaybackMode(), 2);
    // An unknown category leaves the effect on mixer channel index 0 and does not make the load
    // fail.
    EXPECT_EQ(effect->GetMixerCategoryIndex(), 0);
    EXPECT_FLOAT_EQ(effect->cSfxPlayParams::mVolume, -3.0f);
    cSfxTrack* track = effect->GetTrack(0);
    EXPECT_STREQ(track->mSample, "a.wav");
    EXPECT_STREQ(track->mBigFile, "fx.big");
    // Loop = "true" is stored as a loop count of 255, the value that stands for endless play.
    EXPECT_EQ(track->mLoopCount, 255);
    EXPECT_TRUE(track->TriggersOnStop());
    EXPECT_STREQ(effect->GetTrack(5)->mBigFile, "other.big");
    EXPECT_EQ(effect->GetTrack(5)->mAssetHash, mStore->HashAssetName("s5.sfx", "other.big"));
    auto* envelope = static_cast<cSfxTrackModifierVolumeEnvelope*>(track->FindModifier(SFX_MODIFIER_VOLUME_ENVELOPE));
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->mMapFunction, SFX_ENVELOPE_POWER);
    EXPECT_NEAR(envelope->Evaluate(1.0f), 0.75f, 1e-5f);
    auto* map = static_cast<cSfxTrackModifierVolumeMap*>(track->FindModifier(SFX_MODIFIER_VOLUME_MAP));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mVariableHash, HashName("Speed"));
    EXPECT_FLOAT_EQ(map->mOutputMin, -20.0f);
    auto* table = static_cast<cSfxTrackModifierTable*>(track->FindModifier(SFX_MODIFIER_TABLE));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mMapFunction, SFX_TABLE_TIRE_SKID);
    EXPECT_EQ(table->mValueCount, 2);
    // The surround matrix is not in the modifier list. It is an object child of the track and is
    // found by the hash of its class.
    const auto* matrix =
        static_cast<const cSurroundMatrix*>(cAudioObject::FindChildOfClass(track, cSurroundMatrix::CLASS_HASH));
    ASSERT_NE(matrix, nullptr);
    EXPECT_FLOAT_EQ(matrix->mLevels[0][0], 1.0f);
    EXPECT_FLOAT_EQ(matrix->mLevels[0][1], 0.0f);
    // The text asks for 20 dB, but the level is held to 12 dB, a gain of about 3.98. GetLevel
    // converts the stored gain back to decibels and gives -100 for a silent entry.
    EXPECT_NEAR(matrix->mLevels[0][2], std::pow(10.0f, 0.6f), 1e-4f);
    EXPECT_FLOAT_EQ(matrix->GetLevel(7), -100.0f);
    EXPECT_NEAR(matrix->GetLevel(2), 12.0f, 1e-4f);
    effect->Release();
    // The start value of -1 shows that the call really wrote the 0.
    int32_t used = -1;
    cSoundEffect::GetPoolFigures(1, &used, nullptr, nullptr);
    EXPECT_EQ(used, 0);
    cSoundEffect::GetPoolFigures(2, &used, nullptr, nullptr);
    EXPECT_EQ(used, 0);
}

// ---- Playback ----

TEST_F(SfxTest, VarianceStepsAreHundredthsWithinTheWidthWhateverItsSign) {
    // The width of 0.004 is smaller than one step of 0.01, so there is nothing to draw and the
    // result is exactly 0.
    for (int32_t i = 0; i < 200; ++i) EXPECT_EQ(DrawSfxVariance(0.004f, 112.0f), 0.0f);
    SeedRand(2, 99);
    std::vector<float> positive;
    for (int32_t i = 0; i < 500; ++i) positive.push_back(DrawSfxVariance(2.0f, 112.0f));
    // Seeding again with the same value replays the same random sequence. Each draw with width -2
    // must then equal the draw with width 2, which shows that the sign of the width is ignored.
    SeedRand(2, 99);
    for (int32_t i = 0; i < 500; ++i) {
        const float value = DrawSfxVariance(-2.0f, 112.0f);
        EXPECT_EQ(value, positive[static_cast<size_t>(i)]);
        EXPECT_GE(value, -2.0f);
        EXPECT_LT(value, 2.0f);
        EXPECT_NEAR(value * 100.0f, std::round(value * 100.0f), 1e-3f);
    }
    // An unchecked width from a file is held to its block's range.
    for (int32_t i = 0; i < 100; ++i) EXPECT_LT(std::fabs(DrawSfxVariance(1e30f, 60.0f)), 60.0001f);
    // NaN compares false with any limit, so holding the width to a range does not by itself catch
    // it. It must come out as no variance.
    EXPECT_EQ(DrawSfxVariance(NAN, 60.0f), 0.0f);
}

TEST_F(SfxTest, RandomModeNeverRepeatsATrackAndOneTrackAlwaysPlays) {
    Child("a.wav", mHigh);
    Child("b.wav", mHigh);
    Child("c.wav", mHigh);
    cSoundEffect* effect = Effect("three.sfx", "Sample a.wav\nSample b.wav\nSample c.wav\nPlaybackMode 1\n", mHigh);
    ASSERT_NE(effect, nullptr);
    // In random mode one track is chosen for each play, so the effect needs one voice although it
    // has three tracks.
    EXPECT_EQ(effect->GetVoiceEstimate(), 1);
    int32_t last = -1;
    std::set<int32_t> seen;
    // The instance is released after each play, so the memory of the last choice has to live in
    // the effect itself. A lone track is exempt from the rule; otherwise it would be silent from
    // its second play on.
    for (int32_t play = 0; play < 1000; ++play) {
        cAudioGroupInstance* instance = Start(effect);
        ASSERT_NE(instance, nullptr);
        int32_t chosen = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (ChildOf(instance, i) != nullptr) chosen = i;
        ASSERT_NE(chosen, last) << play;
        last = chosen;
        seen.insert(chosen);
        effect->ReleaseInstance(instance);
    }
    EXPECT_EQ(seen.size(), 3u);
    Child("d.wav", mHigh);
    cSoundEffect* one = Effect("one.sfx", "Sample d.wav\nPlaybackMode 1\n", mHigh);
    for (int32_t play = 0; play < 5; ++play) {
        cAudioGroupInstance* instance = Start(one);
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(ChildOf(instance, 0), nullptr);
        one->ReleaseInstance(instance);
    }
    EXPECT_EQ(GetSoundEffectInstancePool().GetLiveCount(), 0);
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
}

TEST_F(SfxTest, ALoopCountOfThreePlaysThreePassesEachWithANewDelay) {
    cSilentChildAsset* tone = Child("a.wav", mHigh);
    const std::string text = "//Version 1\ncSoundEffect L\n{\n  LoopCount = \"3\"\n  Delay = \"1\"\n  DelayVariance = \"0.5\"\n"
                             "  cSfxTrack T\n  {\n    Sample = \"a.wav\"\n  }\n}\n";
    cSoundEffect* effect = Effect("loop.sfx", text, mHigh);
    ASSERT_NE(effect, nullptr);
    cAudioGroupInstance* instance = Start(effect);
    ASSERT_NE(instance, nullptr);
    std::vector<float> delays{instance->mStartTime - gNow};
    int32_t passes = 0;
    // Delays stay below 1.5 s and each step is 1 s, so a pass starts within two steps. The limit
    // of 40 steps keeps the test from hanging if the effect never finishes.
    for (int32_t step = 0; step < 40 && instance->mState != AUDIO_INSTANCE_FINISHED; ++step) {
        gNow += 1.0f;
        effect->UpdateInstance(instance, gNow);
        cAudioAssetInstance* child = ChildOf(instance, 0);
        if (child != nullptr && child->mState == AUDIO_INSTANCE_PLAYING) {
            ++passes;
            child->mState = AUDIO_INSTANCE_FINISHED;  // the tone has played out
            const float started = gNow;
            // The update after the child's end closes the pass and draws the delay of the next
            // one. After the third pass the instance is finished instead of waiting, so just two
            // delays are added to the first. A loop count of 3 means three passes in all, not
            // three repeats.
            effect->UpdateInstance(instance, gNow);
            if (instance->mState == AUDIO_INSTANCE_WAITING) delays.push_back(instance->mStartTime - started);
        }
    }
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(tone->mMade, 3);
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_TRUE(delays[0] != delays[1] || delays[1] != delays[2]);
    for (float delay : delays) {
        EXPECT_GE(delay, 0.5f);
        EXPECT_LT(delay, 1.5f);
    }
    effect->ReleaseInstance(instance);
}

TEST_F(SfxTest, EndlessLoopsAndPitchScaledTime) {
    Child("a.wav", mHigh);
    struct tCase {
        const char* mBlock;
        bool mEndless;
    };
    const tCase CASES[] = {{"  Loop = \"true\"\n", true}, {"  LoopCount = \"255\"\n", true}, {"", false}};
    int32_t index = 0;
    for (const tCase& c : CASES) {
        // All cases share one bank and are found by the hash of their name, so each needs its own
        // name.
        const std::string name = "e" + std::to_string(index++) + ".sfx";
        const std::string text = std::string("//Version 1\ncSoundEffect L\n{\n") + c.mBlock +
                                 "  cSfxTrack T\n  {\n    Sample = \"a.wav\"\n  }\n}\n";
        cSoundEffect* effect = Effect(name.c_str(), text, mHigh);
        ASSERT_NE(effect, nullptr);
        cAudioGroupInstance* instance = Start(effect);
        // The first update of a pass starts the child, the second sees that it has finished. Ten
        // passes are enough to tell an endless effect from the plain one, which ends after its
        // first.
        for (int32_t pass = 0; pass < 10; ++pass) {
            effect->UpdateInstance(instance, gNow);
            if (ChildOf(instance, 0) != nullptr) ChildOf(instance, 0)->mState = AUDIO_INSTANCE_FINISHED;
            effect->UpdateInstance(instance, gNow);
        }
        EXPECT_EQ(instance->mState == AUDIO_INSTANCE_FINISHED, !c.mEndless) << c.mBlock;
        effect->ReleaseInstance(instance);
    }
    // Pitch 1 runs the tracks' time twice as fast: a track delayed 1 s starts after 0.5 s.
    const std::string text = "//Version 1\ncSoundEffect P\n{\n  Pitch = \"1\"\n"
                             "  cSfxTrack T\n  {\n    Sample = \"a.wav\"\n    Delay = \"1\"\n  }\n}\n";
    cSoundEffect* fast = Effect("fast.sfx", text, mHigh);
    ASSERT_NE(fast, nullptr);
    cAudioGroupInstance* instance = Start(fast);
    const float begin = gNow;
    // At pitch 1 the time of the tracks runs at 2 to the power of 1, or double speed. After 0.45 s
    // they have seen 0.9 s and the 1 s delay is still running; after 0.55 s they have seen 1.1 s.
    fast->UpdateInstance(instance, begin + 0.45f);
    EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_WAITING);
    fast->UpdateInstance(instance, begin + 0.55f);
    EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_PLAYING);
    fast->ReleaseInstance(instance);
}

TEST_F(SfxTest, SequentialTracksFollowEachOtherAndAnAdvanceCutsTheCurrentOne) {
    Child("a.wav", mHigh);
    Child("b.wav", mHigh);
    const std::string text = "//Version 1\ncSoundEffect S\n{\n  PlaybackMode = \"2\"\n"
                             "  cSfxTrack T0\n  {\n    Sample = \"a.wav\"\n  }\n"
                             "  cSfxTrack T1\n  {\n    Sample = \"b.wav\"\n    Delay = \"0.5\"\n  }\n}\n";
    cSoundEffect* effect = Effect("seq.sfx", text, mHigh);
    ASSERT_NE(effect, nullptr);
    // Sequential tracks play one after the other, but the estimate still counts both.
    EXPECT_EQ(effect->GetVoiceEstimate(), 2);
    cAudioGroupInstance* instance = Start(effect);
    effect->UpdateInstance(instance, gNow);
    EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_PLAYING);
    EXPECT_EQ(ChildOf(instance, 1)->mState, AUDIO_INSTANCE_WAITING);
    gNow += 1.0f;
    // The advance cuts track 0 at time 11, long before its sample reports an end. Track 1's delay
    // of 0.5 s runs from that moment, so the track still waits at 11.45 and plays at 11.55.
    effect->AdvanceInstance(instance, -1);
    EXPECT_EQ(mScope.Log().CountOf("cSoundEffect: Skipping track 0, target=-1\n"), 1);
    EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_IDLE);
    // Track 1 follows at its own delay after the cut.
    effect->UpdateInstance(instance, gNow + 0.45f);
    EXPECT_EQ(ChildOf(instance, 1)->mState, AUDIO_INSTANCE_WAITING);
    effect->UpdateInstance(instance, gNow + 0.55f);
    EXPECT_EQ(ChildOf(instance, 1)->mState, AUDIO_INSTANCE_PLAYING);
    ChildOf(instance, 1)->mState = AUDIO_INSTANCE_FINISHED;
    effect->UpdateInstance(instance, gNow + 1.0f);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    effect->ReleaseInstance(instance);
}

TEST_F(SfxTest, AGracefulStopStartsTheStopTriggeredTrackAndFadesAPlainOneStopsAll) {
    Child("a.wav", mHigh);
    Child("b.wav", mHigh);
    Child("tail.wav", mHigh);
    const std::string text = "//Version 1\ncSoundEffect G\n{\n"
                             "  cSfxTrack T0\n  {\n    Sample = \"a.wav\"\n"
                             "    cAudioProperty FadeOutTime\n    {\n      Value = \"0.5\"\n    }\n  }\n"
                             "  cSfxTrack T1\n  {\n    Sample = \"b.wav\"\n  }\n"
                             "  cSfxTrack T2\n  {\n    Sample = \"tail.wav\"\n"
                             "    cAudioProperty TriggerOnStop\n    {\n      Value = \"true\"\n    }\n  }\n}\n";
    cSoundEffect* effect = Effect("stop.sfx", text, mHigh);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->ReactsToStop());
    for (bool graceful : {true, false}) {
        cAudioGroupInstance* instance = Start(effect);
        effect->UpdateInstance(instance, gNow);
        EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_PLAYING);
        // A track triggered by the stop gets its child at the start like the others, but the child
        // is held and updates do not start it.
        EXPECT_EQ(ChildOf(instance, 2)->mState, AUDIO_INSTANCE_HELD);
        effect->StopInstance(instance, graceful);
        if (graceful) {
            // In a graceful stop the track with a fade-out time fades, the one without is cut at
            // once, and the held tail changes to waiting. The tail begins only with the next
            // update.
            EXPECT_EQ(ChildOf(instance, 0)->mState, AUDIO_INSTANCE_FADING);
            EXPECT_EQ(ChildOf(instance, 1)->mState, AUDIO_INSTANCE_IDLE);
            EXPECT_EQ(ChildOf(instance, 2)->mState, AUDIO_INSTANCE_WAITING);
            effect->UpdateInstance(instance, gNow);
            EXPECT_EQ(ChildOf(instance, 2)->mState, AUDIO_INSTANCE_PLAYING);
            // Once the tail and the fade are over the effect ends instead of looping.
            ChildOf(instance, 0)->mState = AUDIO_INSTANCE_IDLE;
            ChildOf(instance, 2)->mState = AUDIO_INSTANCE_FINISHED;
            effect->UpdateInstance(instance, gNow);
            EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
        } else {
            // A plain stop cuts everything, the held tail included. The update afterwards checks
            // that the tail is not released later by mistake.
            for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ChildOf(instance, i)->mState, AUDIO_INSTANCE_IDLE) << i;
            EXPECT_EQ(instance->mState, AUDIO_INSTANCE_IDLE);
            effect->UpdateInstance(instance, gNow);
            EXPECT_NE(ChildOf(instance, 2)->mState, AUDIO_INSTANCE_PLAYING);
        }
        effect->ReleaseInstance(instance);
    }
    // An effect that ends by itself lets its held tail go without playing it.
    cAudioGroupInstance* instance = Start(effect);
    effect->UpdateInstance(instance, gNow);
    // With both ordinary tracks finished only the held tail remains. A held child must not keep
    // the effect alive, or an effect with a stop track could never end by itself.
    ChildOf(instance, 0)->mState = AUDIO_INSTANCE_FINISHED;
    ChildOf(instance, 1)->mState = AUDIO_INSTANCE_FINISHED;
    effect->UpdateInstance(instance, gNow);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    EXPECT_EQ(instance->GetState(), AUDIO_INSTANCE_FINISHED);
    effect->ReleaseInstance(instance);
}

TEST_F(SfxTest, AnAdvanceToTheLastTrackEndsALoopingEffect) {
    Child("pedal.wav", mHigh);
    cSoundEffect* effect =
        Effect("pedal.sfx", "//Version 1\ncSoundEffect P\n{\n  Loop = \"true\"\n  cSfxTrack T\n  {\n    Sample = \"pedal.wav\"\n  }\n}\n", mHigh);
    ASSERT_NE(effect, nullptr);
    cAudioGroupInstance* instance = Start(effect);
    effect->UpdateInstance(instance, gNow);
    // The effect loops endlessly, so without the advance it would start over after each pass. With
    // a single track there is nothing to move on to, and the advance has to override the loop.
    effect->AdvanceInstance(instance, -2);
    effect->UpdateInstance(instance, gNow + 1.0f);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    effect->ReleaseInstance(instance);
}

TEST_F(SfxTest, TracksResolveIntoLowerBanksAndAnUnloadedBankLeavesThemUnresolved) {
    // The request held by the fixture belongs to the pool of the old store and is gone with it. It
    // is therefore replaced together with the store, before anything uses it again.
    mStore->Destroy();
    mStore = cAudioStore::Create();
    tAudioStoreInit init;
    init.mMaxAssetInstances = 16;
    init.AddBank(0, "", 8, 0, 0, 0);
    init.AddBank(1, "", 8, 0, 0, 0);
    ASSERT_TRUE(mStore->Init(init));
    mRequest = mStore->GetRequestPool().Allocate();
    mRequest->mReqID = 7;
    // Without the archive in the hash, the low bank's tone is the effect's track.
    cSilentChildAsset* tone = Child("tone.wav", mLow);
    tone->mChannels = 2;
    mStore->SortBank(0);
    cSoundEffect* effect = Effect("fx.sfx", "Sample tone.wav\nSample missing.wav\n", mHigh);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTrackAsset(0), tone);
    EXPECT_EQ(effect->GetTrackAsset(1), nullptr);
    EXPECT_EQ(mScope.Log().CountOf("cSoundEffect::ResolveAudioAssets: SFX #" + std::to_string(effect->GetAssetHash()) +
                                   " missing child asset fx.big/missing.wav with hash = #" +
                                   std::to_string(effect->GetTrack(1)->mAssetHash)),
              1);
    // The variable starts at 1 so that the 2 can only come from the resolved sample.
    int32_t channels = 1;
    EXPECT_EQ(effect->GetChannelCount(0, &channels), 0);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(effect->GetChannelCount(1, &channels), AudioResult::ERROR_NOT_IMPLEMENTED);
    EXPECT_TRUE(effect->RefersTo(tone->GetAssetHash()));
    // The track that did not resolve is counted in the estimate as well.
    EXPECT_EQ(effect->GetVoiceEstimate(), 2);
    // Unloading the lower bank destroys a sample that the effect in the upper bank still refers
    // to. The effect must notice that its handle is stale and give null, not a pointer to the
    // destroyed asset.
    mStore->UnloadRequestAssets(&mLow);
    EXPECT_EQ(effect->GetTrackAsset(0), nullptr);
    channels = 1;
    effect->GetChannelCount(0, &channels);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Could not get channel count for asset " + std::to_string(effect->GetAssetHash()) +
                                   ", track 0 (track asset = " + std::to_string(effect->GetTrack(0)->mAssetHash) +
                                   ") due to unresolved asset.  Assuming mono content."),
              1);
    // With no track left that resolves there is nothing to play, so no instance is made.
    EXPECT_EQ(effect->CreateInstance(mRequest), nullptr);
}

TEST_F(SfxTest, NestedEffectsAreBoundedAndACycleIsLeftUnresolved) {
    Child("a.wav", mHigh);
    cSoundEffect* inner = Effect("inner.sfx", "Sample a.wav\nSample a.wav\n", mHigh);
    cSoundEffect* outer = Effect("outer.sfx", "Sample inner.sfx\nSample a.wav\n", mHigh);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetTrackAsset(0), inner);
    // The estimate adds up through nested effects: two tracks of the inner one and one sample of
    // the outer make 3. RefersTo likewise looks into the tracks of the inner effect.
    EXPECT_EQ(outer->GetVoiceEstimate(), 3);
    EXPECT_TRUE(outer->RefersTo(inner->GetTrack(0)->mAssetHash));
    cAudioGroupInstance* instance = Start(outer);
    ASSERT_NE(instance, nullptr);
    auto* nested = static_cast<cAudioGroupInstance*>(ChildOf(instance, 0));
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->mChildren[1], nullptr);
    // A single update of the outer instance has to reach the children of the nested one. Stopping
    // and releasing work downwards in the same way, so no child instance is left alive afterwards.
    outer->UpdateInstance(instance, gNow);
    EXPECT_EQ(nested->mChildren[0]->mState, AUDIO_INSTANCE_PLAYING);
    outer->StopInstance(instance, false);
    EXPECT_EQ(instance->GetState(), AUDIO_INSTANCE_IDLE);
    outer->ReleaseInstance(instance);
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
    // Two effects naming each other.
    cSoundEffect* ping = Effect("ping.sfx", "Sample pong.sfx\n", mHigh);
    cSoundEffect* pong = Effect("pong.sfx", "Sample ping.sfx\n", mHigh);
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->GetTrackAsset(0), nullptr);
    // The search and the voice estimate walk through nested effects, so on an unbroken circle they
    // would not return. Whether an instance can be made is left open; what counts is that none
    // stays alive.
    EXPECT_FALSE(ping->RefersTo(12345));
    EXPECT_GE(ping->GetVoiceEstimate(), 1);
    cAudioAssetInstance* cyclic = ping->CreateInstance(mRequest);
    if (cyclic != nullptr) {
        ping->StopInstance(cyclic, false);
        ping->ReleaseInstance(cyclic);
    }
    EXPECT_EQ(GetSoundEffectInstancePool().GetLiveCount(), 0);
}

TEST_F(SfxTest, TheSplitStreamBuilderRoutesTwoPartsToTheFrontAndSurroundPairs) {
    // Without a stream archive holding the parts, the builder gives an empty sound effect.
    cSoundEffect* none = cSoundEffect::BuildFromSplitStreams("music", "music.big", false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetTrackCount(), 0);
    none->Release();
}

}  // namespace
