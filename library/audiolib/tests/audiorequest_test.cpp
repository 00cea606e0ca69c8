// Request states and asset instances on a store of their own, a small mixer and a recording asset, with
// an injected clock: the play message's steps, emitters, listeners, the later messages, local variables
// and their ramps, value sources; the instance's fades, pauses, delay, group state, merge and environment.
#include "library/audiolib/common/audiorequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiosurroundemitter.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/testing/recordingasset.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/hash.h"

namespace {

// The cases read these numbers back, so changing one here changes their expectations: SFX's
// priority 200, radius 40, channel radius 3, filter mode 2 and curve "Near" come out on requests
// and emitters. InnerRadius is the exception, since the emitter case expects 2 where the text has
// 1. SFX has both a _Player and a _Default child while Music has neither, which the postfix case
// relies on.
const char* const MIXER_TEXT = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        cAudioMixerChannel SFX
        {
            decode_name = "SFX"
            DefaultPriority = 200
            EffectiveRadius = 40
            ChannelRadius = 3
            InnerRadius = 1
            FilterMode = 2
            CurveDirect = "Near"
            cAudioMixerChannel SFX_Player
            {
                decode_name = "SFX_Player"
            }
            cAudioMixerChannel SFX_Default
            {
            }
        }
        cAudioMixerChannel Music
        {
            decode_name = "Music"
        }
        cAudioMixerChannel Radio
        {
            decode_name = "Radio"
            2DPanEnabled = TRUE
        }
    }
}
)";

// Time in seconds, moved by hand. SetUp puts it back to 10, so the absolute times in the cases
// (10.25, 11, 12 and so on) are counted from there.
float gNow = 0.0f;
float TestClock() { return gNow; }

cRecordingAudioAsset* gMade = nullptr;
int32_t gNextVoices = 1;
int32_t gNextCategory = 0;
// The store takes a plain function here, which can't carry a fixture pointer. The inputs therefore
// travel through gNextVoices and gNextCategory, and the asset made comes back through gMade.
// Register sets the first two just before the call, and gMade holds only the latest asset.
int32_t RecordingCreator(const tAudioAssetSource&, cAudioAsset** asset) {
    gMade = new cRecordingAudioAsset(AUDIO_ASSET_SOUND_EFFECT);
    gMade->mVoices = gNextVoices;
    gMade->mCategory = gNextCategory;
    *asset = gMade;
    return AudioResult::SUCCESS;
}

constexpr uint32_t SPEED = HashName("Speed");

class RequestTest : public ::testing::Test {
protected:
    // mScope is the first member declared, so it is constructed before the others and destroyed
    // after them, mLoad included.
    RequestTest() : mScope(StoreTestPools()) {}
    // The clock goes in first, then the mixer is loaded and ticked before the store is created.
    // The log is cleared last, so that lines written during setup can't disturb the counts the
    // cases make.
    void SetUp() override {
        gNow = 10.0f;
        SetAudioClock(TestClock);
        mMixer = new cAudioMixer;
        ASSERT_TRUE(mMixer->LoadText(MIXER_TEXT, static_cast<int32_t>(std::strlen(MIXER_TEXT))));
        mMixer->Tick(0.0f);
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        // The limits are small on purpose for the cases: with three emitters here and three
        // rampers below, a single message can run a pool dry and reach the branch for that.
        init.mMaxSurroundEmitters = 3;
        init.AddBank(0, "", 16, 0, 0, 0);
        ASSERT_TRUE(mStore->Init(init));
        ASSERT_TRUE(CreateAudioRamperPool(3, 0));
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, RecordingCreator);
        mLoad.mBankId = 0;
        // The request comes straight out of the store's pool, without the store's own play path.
        // It stays in use for the whole case, which is why the pool figures in the release case
        // show one request used.
        mRequest = mStore->GetRequestPool().Allocate();
        ASSERT_NE(mRequest, nullptr);
        mScope.Log().Clear();
    }
    // The store goes while the mixer and the ramper pool's owner code can still be reached, and
    // the mixer goes before its parameter blocks' pool. The clock, creator and acoustic world are
    // global hooks, so they return to null here or the next case would inherit them.
    void TearDown() override {
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, nullptr);
        cAudioStore::Destroy();
        DestroyAudioRamperPool();
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioClock(nullptr);
        SetRequestAcousticWorld(nullptr);
    }
    // Relies on the store calling RecordingCreator before RegisterAsset returns, because gMade is
    // read right after it. A fatal assertion can't be used in a function that returns a value, so
    // a failed registration is reported but the function still returns whatever gMade held.
    cRecordingAudioAsset* Register(const char* name, int32_t voices = 1, int32_t category = 0) {
        gNextVoices = voices;
        gNextCategory = category;
        EXPECT_EQ(mStore->RegisterAsset(&mLoad, name, "x", 1, 1, AUDIO_FILE_SOUND_EFFECT), 0);
        return gMade;
    }
    int32_t Category(const char* name) const { return mMixer->FindChannelQuiet(name); }
    // A play message of the asset "boom" on a category (SFX unless named), with the case's fields.
    cAudioMessage Play(const std::function<void(cAudioMessage&)>& fill = nullptr, const char* category = "SFX") {
        cAudioMessage message(AUDIOMSG_PLAY);
        message.SetAsset("boom", nullptr);
        // A null category name doesn't leave the field out; it sends -4, the number the
        // invalid-category warning is expected to print.
        message.SetInt("MixerCategory", category != nullptr ? Category(category) : -4);
        // The case's function runs last, so it can add to the default fields or drop them
        // altogether, as the hash case does with ReleaseFields.
        if (fill) fill(message);
        return message;
    }
    // The request playing an instance of the asset, the instance in the state given.
    cAudioAssetInstance* Start(cRecordingAudioAsset* asset, int32_t state = AUDIO_INSTANCE_PLAYING) {
        // Wires request and instance to each other by hand, skipping the steps that would normally
        // start playback, so a case can begin in whatever state it needs. The id 7 appears in the
        // expected log lines and in call strings such as "stop graceful 7". The caller frees the
        // instance.
        cAudioAssetInstance* instance = GetAudioAssetInstancePool().Allocate();
        instance->mAsset = asset;
        instance->mRequest = mRequest;
        instance->mReqID = mRequest->mReqID = 7;
        instance->mState = state;
        mRequest->mInstance = instance;
        mRequest->mState = cAudioRequestState::STATE_PLAYING;
        return instance;
    }
    float Float(uint32_t key) const {
        // A missing variable leaves the output untouched, so the helper then returns -99, a value
        // no case sets. A failed lookup can't pass for a real 0.
        float value = -99.0f;
        mRequest->GetLocalVariableFloat(key, &value);
        return value;
    }

    cAudioMessagingScope mScope;
    cAudioMixer* mMixer = nullptr;
    cAudioStore* mStore = nullptr;
    cAudioLoadRequest mLoad;
    cAudioRequestState* mRequest = nullptr;
};

// ---- The play message ----

TEST_F(RequestTest, APlayMessageBecomesTheRequestItAsksFor) {
    // The voice counts differ so that the need of a request with both assets can be told apart:
    // "boom" wants 3 and "bang" wants 1, and the expected 3 is the larger of the two, where a sum
    // would give 4.
    Register("boom", 3);
    Register("bang");
    Register("fx_cat", 2, 0);
    const int32_t sfx = Category("SFX");
    struct tCase {
        const char* mName;
        std::function<void(cAudioMessage&)> mFill;
        std::function<void(const cAudioRequestState&)> mCheck;
        int32_t mResult;
        const char* mLine;
    };
    const tCase cases[] = {
        {"names before hashes",
         [](cAudioMessage& m) {
             // The hash matches no registered asset, yet the message is expected to succeed with
             // two assets. So once names are present, the hash neither adds an entry nor causes a
             // not-found error.
             m.SetAsset("bang", nullptr);
             m.SetAssetHash(HashName("nothing"));
         },
         [](const cAudioRequestState& r) {
             EXPECT_EQ(r.GetNumAssets(), 2);
             EXPECT_STREQ(r.GetAssetName(1), "bang");
             EXPECT_EQ(r.mVoicesNeeded, 3);
         },
         0, nullptr},
        {"a ninth asset",
         [](cAudioMessage& m) {
             // Play has already put "boom" in, so eight more make nine. The first eight stay, the
             // ninth is dropped with one log line, and the message still returns 0.
             for (int32_t i = 0; i < 8; ++i) m.SetAsset("bang", nullptr);
         },
         [](const cAudioRequestState& r) { EXPECT_EQ(r.GetNumAssets(), 8); }, 0,
         "cAudioRequestState: Exceeded asset count!"},
        {"a missing asset", [](cAudioMessage& m) { m.SetAsset("gone", nullptr); }, nullptr,
         AudioResult::ERROR_DATA_NOT_FOUND,
         "Warning: Did not find all SFX assets for ReqID = -1, AssetName = boom, BigFile = "},
        {"by hash only",
         [this](cAudioMessage& m) {
             // Releasing the fields also removes the "boom" and the category that Play filled in,
             // so the hash is the sole source of the asset. With no category left, the priority
             // falls to the root's 128 instead of SFX's 200.
             m.ReleaseFields();
             m.SetKind(AUDIOMSG_PLAY);
             m.SetAssetHash(static_cast<uint32_t>(mStore->HashAssetName("bang", "")));
         },
         [](const cAudioRequestState& r) {
             EXPECT_EQ(r.GetNumAssets(), 1);
             EXPECT_TRUE(r.IsSoundEffectRequest());
             EXPECT_EQ(r.mPriority, 128);  // the root channel's default priority
         },
         0, nullptr},
        {"a fifth listener",
         [](cAudioMessage& m) {
             // There are four listener slots. Ids 1 to 4 fill them, so slot 3 holds 4, and id 5 is
             // dropped with a log line while the message still succeeds.
             for (int32_t i = 1; i <= 5; ++i) m.SetInt("Listener", i);
         },
         [](const cAudioRequestState& r) { EXPECT_EQ(r.GetListener(3), 4); }, 0,
         "cAudioRequestState::AddListener : Out of listener slots!"},
        {"the category's priority and the fields as given",
         [](cAudioMessage& m) {
             // 300 doesn't fit the loop count's range and is held at 255; cutting it to eight bits
             // would give 44. The tiny pitch below counts as no change, so its changed flag must
             // stay clear.
             m.SetInt("LoopCount", 300);
             m.SetFloat("Volume", -3.0f);
             m.SetFloat("Pitch", 0.00001f);
             m.SetInt("FormatHint", 0x1234);
             m.SetBool("IsPaused", true);
             m.SetFloat("CompletionDelay", 1.5f);
         },
         [sfx](const cAudioRequestState& r) {
             EXPECT_EQ(r.mPriority, 200);
             EXPECT_EQ(r.GetMixerCategory(), sfx);
             EXPECT_EQ(r.mPlayParams.mLoopCount, 255);
             EXPECT_TRUE(r.mPlayParams.IsChanged(AUDIO_PLAY_CHANGED_LOOP_COUNT | AUDIO_PLAY_CHANGED_VOLUME));
             EXPECT_FLOAT_EQ(r.mPlayParams.mVolume, -3.0f);
             EXPECT_FALSE(r.mPlayParams.IsChanged(AUDIO_PLAY_CHANGED_PITCH));
             EXPECT_EQ(r.mFormatHint, 0x1234u);
             EXPECT_TRUE(r.mIsPaused);
             EXPECT_FLOAT_EQ(r.mCompletionDelay, 1.5f);
         },
         0, nullptr},
        {"an own priority and a volume within its tolerance",
         [](cAudioMessage& m) {
             // A priority in the message wins over the category's 200. The volume of 0.00005 is so
             // close to the default that it isn't marked as changed.
             m.SetPriority(7);
             m.SetFloat("Volume", 0.00005f);
         },
         [](const cAudioRequestState& r) {
             EXPECT_EQ(r.mPriority, 7);
             EXPECT_FALSE(r.mPlayParams.IsChanged(AUDIO_PLAY_CHANGED_VOLUME));
         },
         0, nullptr},
        {"a negative category", nullptr, [](const cAudioRequestState& r) { EXPECT_EQ(r.GetMixerCategory(), 0); }, 0,
         "Warning: Invalid mixer category ID -4 attempted to be assigned."},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // One request serves all the cases, so it is reset before each message. Otherwise assets,
        // listeners and flags of the previous case would be counted again. The reset also brings
        // the request id back to -1, which the missing-asset line prints.
        mRequest->Reset();
        mScope.Log().Clear();
        // Table rows can't carry the category, so this one row is picked out by its name. Renaming
        // the row without this string would send it SFX and lose the warning it expects.
        const bool negative = std::string(c.mName) == "a negative category";
        EXPECT_EQ(mRequest->HandleMessage(Play(c.mFill, negative ? nullptr : "SFX")), c.mResult);
        if (c.mCheck) c.mCheck(*mRequest);
        if (c.mLine != nullptr) EXPECT_EQ(mScope.Log().CountOf(c.mLine), 1) << c.mLine;
    }
}

TEST_F(RequestTest, TheSubMixPostfixPicksTheCategorysVariantOrItsDefault) {
    Register("boom");
    // The postfix is joined to the category's name with an underscore. SFX with Player finds
    // SFX_Player; SFX with Nope has no SFX_Nope and falls back to SFX_Default; Music has neither
    // child, so the request stays on Music itself.
    struct tCase {
        const char* mCategory;
        const char* mPostfix;
        const char* mExpected;
    } cases[] = {{"SFX", "Player", "SFX_Player"}, {"SFX", "Nope", "SFX_Default"}, {"Music", "Nope", "Music"}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mPostfix);
        mRequest->Reset();
        ASSERT_EQ(mRequest->HandleMessage(Play([&](cAudioMessage& m) { m.SetSubMixPostfix(c.mPostfix); }, c.mCategory)),
                  0);
        EXPECT_EQ(mRequest->GetMixerCategory(), Category(c.mExpected));
    }
}

TEST_F(RequestTest, EmittersComeFromTheMessageOrThePoolAndAreHeldByHandle) {
    Register("boom");
    const COORD3 a{1.0f, 2.0f, 3.0f};
    const COORD3 b{4.0f, 5.0f, 6.0f};
    // One per position, with the category's settings; the third of three asked for finds the pool empty.
    const uint32_t taken = cSurroundEmitter::Take();
    // The pool holds three and the test has already taken one, so two are left for three
    // positions. The first two get emitters, the third logs the line below, and the message still
    // returns 0 with two emitters.
    ASSERT_EQ(mRequest->HandleMessage(Play([&](cAudioMessage& m) {
        m.SetPosition(a);
        m.SetPosition(b);
        m.SetPosition(a);
    })),
              0);
    EXPECT_EQ(mRequest->GetNumEmitters(), 2);
    EXPECT_EQ(mScope.Log().CountOf("cAudioRequestState::HandleMessagePlay : Out of SurroundEmitters!"), 1);
    EXPECT_TRUE(mRequest->mEmittersFromCategory);
    const cAudioEmitter* second = mRequest->GetEmitter(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->mPosition.y, 5.0f);
    EXPECT_FLOAT_EQ(second->mRadius, 40.0f);
    EXPECT_FLOAT_EQ(second->mChannelRadius, 3.0f);
    // The text gives an InnerRadius of 1, but the emitter is expected to hold 2. The other
    // settings checked here arrive as written.
    EXPECT_FLOAT_EQ(second->mInnerRadius, 2.0f);
    EXPECT_EQ(second->mFilterMode, 2);
    EXPECT_EQ(second->mCurves[0], HashName("Near"));
    EXPECT_EQ(mRequest->mPlayParams.GetNumEmitters(), 2);
    // The request gives back what it took, and only that.
    mRequest->Reset();
    // The one left is the record the test took itself, so both emitters of the request went back
    // to the pool.
    EXPECT_EQ(cSurroundEmitter::GetPool().GetLiveCount(), 1);

    // Environment ids read their emitters; an emitter object of the pool is kept, a foreign one is not.
    ASSERT_EQ(mRequest->HandleMessage(Play([](cAudioMessage& m) {
        // The id is set ahead of the position, and both end up on the same emitter: one emitter,
        // with zone 5 and x at 9.
        m.SetInt("EnvironmentId", 5);
        m.SetPosition(COORD3{9.0f, 0.0f, 0.0f});
    })),
              0);
    ASSERT_EQ(mRequest->GetNumEmitters(), 1);
    EXPECT_EQ(mRequest->GetEmitter(0)->mZoneId, 5);
    EXPECT_FLOAT_EQ(mRequest->GetEmitter(0)->mPosition.x, 9.0f);
    mRequest->Reset();
    // An emitter on the stack is no pool record and so has no handle the request could hold. Of
    // the two objects in the message, just the pool's own is counted.
    cAudioEmitter foreign;
    ASSERT_EQ(mRequest->HandleMessage(Play([&](cAudioMessage& m) {
        m.SetObject("Emitter", cSurroundEmitter::FromHandle(taken));
        m.SetObject("Emitter", &foreign);
    })),
              0);
    EXPECT_EQ(mRequest->GetNumEmitters(), 1);
    // A record given back and taken again is not reached through the old handle.
    cSurroundEmitter::Give(taken);
    // Taking again after the give must yield a different handle value, even if the same record is
    // handed out. That is what lets the request's old handle resolve to null instead of to
    // somebody else's emitter.
    const uint32_t again = cSurroundEmitter::Take();
    EXPECT_NE(again, taken);
    EXPECT_EQ(mRequest->GetEmitter(0), nullptr);
    mRequest->Reset();
    // The live record is the one just taken again. The request's reset didn't give it back, since
    // the request had merely borrowed the earlier emitter and never taken one from the pool for
    // this message.
    EXPECT_EQ(cSurroundEmitter::GetPool().GetLiveCount(), 1);

    // No emitter on a category with a matrix: matrix positioning.
    ASSERT_EQ(mRequest->HandleMessage(Play(nullptr, "Radio")), 0);
    // Radio is the one channel in the mixer text with 2DPanEnabled, and the message carries no
    // position. Both the positioning mode and the matrix bit in the surround flags must follow
    // from that.
    EXPECT_EQ(mRequest->mPlayParams.mPositioning, AUDIO_POSITIONING_MATRIX);
    EXPECT_NE(mRequest->GetSurroundFlags() & cAudioPlayParams::SURROUND_FLAG_MATRIX, 0);
}

// ---- Later messages ----

TEST_F(RequestTest, ModifyStopPauseAndResumeReachThePlayingInstance) {
    cRecordingAudioAsset* asset = Register("boom");
    // The play message brings one position so that the request already owns emitter 0; the modify
    // case below needs it to see its new position arrive.
    ASSERT_EQ(mRequest->HandleMessage(Play([](cAudioMessage& m) { m.SetPosition(COORD3{1.0f, 0.0f, 0.0f}); })), 0);
    // mInstanceState is the state the instance is put in before the message. mCall is the complete
    // list of calls the asset must have seen, and mLine must be logged exactly once. A null in
    // either means it isn't checked.
    struct tCase {
        const char* mName;
        int32_t mInstanceState;
        uint32_t mKind;
        std::function<void(cAudioMessage&)> mFill;
        std::function<void(const cAudioAssetInstance&)> mCheck;
        const char* mCall;
        const char* mLine;
    };
    // The starting state decides the branch. A stop with a fade time starts a fade on a playing
    // instance but becomes a graceful stop on a waiting one, which has nothing sounding to fade. A
    // pause during a fade is refused: the flag stays false and a warning is logged.
    const tCase cases[] = {
        {"a fade-out time on a playing instance", AUDIO_INSTANCE_PLAYING, AUDIOMSG_STOP,
         [](cAudioMessage& m) { m.SetFadeOutTime(2.0f); },
         [](const cAudioAssetInstance& i) { EXPECT_EQ(i.mState, AUDIO_INSTANCE_FADING); }, nullptr,
         "cAudioAssetInstance::StartFadeOut - 2.000 seconds (ReqID = 7)"},
        {"a fade-out time on a waiting instance", AUDIO_INSTANCE_WAITING, AUDIOMSG_STOP,
         [](cAudioMessage& m) { m.SetFadeOutTime(2.0f); }, nullptr, "stop graceful 7", nullptr},
        {"a plain stop", AUDIO_INSTANCE_PLAYING, AUDIOMSG_STOP, nullptr, nullptr, "stop graceful 7", nullptr},
        {"a pause", AUDIO_INSTANCE_PLAYING, AUDIOMSG_REQUEST_CONTROL_259, nullptr,
         [this](const cAudioAssetInstance&) { EXPECT_TRUE(mRequest->mIsPaused); }, nullptr, nullptr},
        {"a pause while fading", AUDIO_INSTANCE_FADING, AUDIOMSG_REQUEST_CONTROL_259, nullptr,
         [this](const cAudioAssetInstance&) { EXPECT_FALSE(mRequest->mIsPaused); }, nullptr,
         "Warning: Attempting to pause or resume request ReqID = 7 with a fadeout curve.  This is unsupported."},
        {"a resume from the queue", AUDIO_INSTANCE_PAUSED, AUDIOMSG_REQUEST_CONTROL_260,
         [](cAudioMessage& m) { m.SetBool("ResumeFromQueued", true); },
         [this](const cAudioAssetInstance&) { EXPECT_FALSE(mRequest->mIsPaused); }, "resume 7",
         "cAudioRequestState: Resuming Queued Asset.  ReqID = 7"},
        {"a modify", AUDIO_INSTANCE_PLAYING, AUDIOMSG_MODIFY,
         [](cAudioMessage& m) {
             // One message must reach two places: the volume lands in the instance's own play
             // parameters, and the position shows up on the request's emitter 0.
             m.SetFloat("Volume", -6.0f);
             m.SetPosition(COORD3{0.0f, 8.0f, 0.0f});
         },
         [this](const cAudioAssetInstance& i) {
             EXPECT_FLOAT_EQ(i.mPlayParams.mVolume, -6.0f);
             EXPECT_FLOAT_EQ(mRequest->GetEmitter(0)->mPosition.y, 8.0f);
         },
         nullptr, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case gets a fresh instance, since the message before may have left the old one
        // fading or paused. Start also points the request at the new one.
        cAudioAssetInstance* instance = Start(asset, c.mInstanceState);
        // The paused flag starts true for the resume message alone, so that its check for false
        // proves something. The pause cases start from false for the same reason.
        mRequest->mIsPaused = c.mKind == AUDIOMSG_REQUEST_CONTROL_260;
        asset->mCalls.clear();
        mScope.Log().Clear();
        cAudioMessage message(c.mKind);
        if (c.mFill) c.mFill(message);
        EXPECT_EQ(mRequest->HandleMessage(message), 0);
        if (c.mCheck) c.mCheck(*instance);
        if (c.mCall != nullptr) EXPECT_EQ(asset->mCalls, std::vector<std::string>{c.mCall});
        if (c.mLine != nullptr) EXPECT_EQ(mScope.Log().CountOf(c.mLine), 1) << c.mLine;
        GetAudioAssetInstancePool().Free(instance);
    }
}

// An object of the edited tree that takes "Volume".
class tEditedNode : public cAudioObject {
public:
    // Keys other than "Volume" are ignored. The text is copied by pointer and length, so it
    // needn't end in a zero byte. std::stof throws on text that isn't a number, so the cases send
    // digits.
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override {
        if (key.mHash == HashName("Volume")) mVolume = std::stof(std::string(value.GetText(), value.GetLength()));
    }
};

// An edit has to travel from the path to a node of the tree, and from there to the child instance
// that plays that node. The check is made on the child, at the far end of that chain.
TEST_F(RequestTest, TheRemoteToolsEditFollowsABoundedPathAndMovesThePlayingChild) {
    cRecordingAudioAsset* asset = Register("boom");
    ASSERT_EQ(mRequest->HandleMessage(Play()), 0);
    cAudioObject tree;
    tree.SetName("Boom");
    tEditedNode* track = new tEditedNode;
    track->SetName("Track");
    tree.AddChild(track);
    cAudioAssetInstance child;
    // The recording asset answers the request's questions with these three: the tree to search,
    // the object being played, and the instance that plays it. An edit of the track is therefore
    // expected to change the child's volume.
    asset->mTree = &tree;
    asset->mPlayedObject = track;
    asset->mPlayingChild = &child;
    Start(asset);
    std::string deep;
    // Seventeen segments run past the depth the path search accepts, so the edit must have no
    // effect.
    for (int32_t i = 0; i < 17; ++i) deep += "Track:";
    struct tCase {
        std::string mPath;
        float mVolume;
    } cases[] = {{"Boom:Track", 3.0f}, {"Track", 5.0f}, {"Boom:Nothing", 5.0f}, {deep, 5.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mPath);
        cAudioMessage message(AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD);
        message.SetString("ObjectPath", c.mPath.c_str());
        message.SetString("Field", "Volume");
        // The values tell an applied edit from an ignored one. "Boom:Track" sets 3, then "Track",
        // without the root's name, sets 5. The last two paths send 3 again, so a volume still at 5
        // shows that they changed nothing. The order of the rows matters for this.
        message.SetString("Value", c.mPath == "Track" ? "5" : "3");
        mRequest->HandleMessage(message);
        EXPECT_FLOAT_EQ(child.mPlayParams.mVolume, c.mVolume);
    }
    GetAudioAssetInstancePool().Free(mRequest->mInstance);
}

// ---- Local variables ----

TEST_F(RequestTest, LocalVariablesSetAtOnceOrGlideOverTheirRampTime) {
    Register("boom");
    // The variable didn't exist before, so there is nothing to glide from and it takes 1 at once,
    // in spite of the ramp time. The half second is kept in a ramper for later changes, and
    // holding a ramper is what asks for frequent updates.
    ASSERT_EQ(mRequest->HandleMessage(Play([](cAudioMessage& m) { m.SetLocalVariable(SPEED, 1.0f, 0.5f); })), 0);
    EXPECT_FLOAT_EQ(Float(SPEED), 1.0f);
    EXPECT_TRUE(mRequest->NeedsHighFrequencyUpdate());
    // A value without a ramp time glides from the current value over the installed half second.
    cAudioMessage modify(AUDIOMSG_MODIFY);
    // A ramp time of 0 doesn't mean an immediate change here, because the variable already has a
    // ramper. Right after the message the value is still 1; it moves when UpdateRampers runs.
    modify.SetLocalVariable(SPEED, 0.0f, 0.0f);
    mRequest->HandleMessage(modify);
    EXPECT_FLOAT_EQ(Float(SPEED), 1.0f);
    struct tStep {
        float mAt;
        float mValue;
    } steps[] = {{10.25f, 0.5f}, {10.5f, 0.0f}, {11.0f, 0.0f}};
    // The ramp starts at the clock's 10 and lasts 0.5 s from 1 down to 0. At 10.25 it is halfway,
    // at 0.5; at 10.5 it arrives at 0; at 11 it holds there and doesn't run on below the target.
    for (const tStep& step : steps) {
        mRequest->UpdateRampers(step.mAt);
        EXPECT_NEAR(Float(SPEED), step.mValue, 1e-5f) << step.mAt;
    }
    // Retargeting mid-ramp starts from where the variable is.
    gNow = 12.0f;
    cAudioMessage up(AUDIOMSG_MODIFY);
    up.SetLocalVariable(SPEED, 1.0f, 0.0f);
    mRequest->HandleMessage(up);
    // Rising from 0 to 1 since 12.0, the variable is at 0.5 after 0.25 s. The clock is then moved
    // to the same moment, because the next message takes its start time from the clock and not
    // from the last update.
    mRequest->UpdateRampers(12.25f);
    gNow = 12.25f;
    cAudioMessage down(AUDIOMSG_MODIFY);
    down.SetLocalVariable(SPEED, 0.0f, 0.0f);
    mRequest->HandleMessage(down);
    // The new ramp starts at 0.5, not at the earlier target of 1, so the value doesn't jump. It
    // still takes the full half second, so 0.25 s later it is halfway between 0.5 and 0.
    EXPECT_FLOAT_EQ(mRequest->FindRamper(SPEED)->mStartValue, 0.5f);
    mRequest->UpdateRampers(12.5f);
    EXPECT_NEAR(Float(SPEED), 0.25f, 1e-5f);

    // An integer with a ramp time is stored as an integer, with a ramper; a second ramp time replaces it.
    constexpr uint32_t GEAR = HashName("Gear");
    cAudioMessage gear(AUDIOMSG_MODIFY);
    // Fields are read in their order, and a ramp time applies to the variable before it. The same
    // variable follows again with 2 s, so the ramper made for 1 s is replaced. That leaves two
    // rampers in total, one for SPEED and one for GEAR.
    gear.SetLocalVariable(GEAR, 3);
    gear.SetFloat("LocalVariableRampTime", 1.0f);
    gear.SetLocalVariable(GEAR, 1.0f, 2.0f);
    mRequest->HandleMessage(gear);
    EXPECT_EQ(mRequest->CountRampers(), 2);
    EXPECT_EQ(GetAudioRamperPool()->GetLiveCount(), 2);
    EXPECT_FLOAT_EQ(mRequest->FindRamper(GEAR)->mCurve.mDuration, 2.0f);
    // The pool of three has one left: a third and fourth variable find it empty and are set at once.
    cAudioMessage more(AUDIOMSG_MODIFY);
    // "A" takes the last ramper and "B" finds none, hence exactly one log line. Running out costs
    // "B" its glide but not its value, which is 2 straight away.
    more.SetLocalVariable(HashName("A"), 1.0f, 1.0f);
    more.SetLocalVariable(HashName("B"), 2.0f, 1.0f);
    mRequest->HandleMessage(more);
    EXPECT_EQ(mScope.Log().CountOf("cAudioRequestState::ExtractLocalVariables : Out of rampers!"), 1);
    EXPECT_FLOAT_EQ(mRequest->GetParameter(HashName("B")), 2.0f);
    mRequest->Reset();
    // Reset gives the rampers back to the shared pool, and without any the request stops asking
    // for frequent updates.
    EXPECT_EQ(GetAudioRamperPool()->GetLiveCount(), 0);
    EXPECT_FALSE(mRequest->NeedsHighFrequencyUpdate());
}

TEST_F(RequestTest, VariablesReadByTypeAndValueSourcesMapThem) {
    constexpr uint32_t THREE = HashName("Three");
    mRequest->SetLocalVariableInt(THREE, 3);
    // With the last argument true, a variable that exists keeps its value: the 9 is dropped and 3
    // is read back.
    mRequest->SetLocalVariableInt(THREE, 9, true);
    float value = 0.0f;
    EXPECT_EQ(mRequest->GetLocalVariableFloat(THREE, &value), 0);
    EXPECT_FLOAT_EQ(value, 3.0f);
    // The two ways of reading differ on integers. GetLocalVariableFloat converts the stored 3 to
    // 3.0, while GetParameter does not and returns 0.
    EXPECT_FLOAT_EQ(mRequest->GetParameter(THREE), 0.0f);
    EXPECT_EQ(mRequest->GetLocalVariableFloat(HashName("None"), &value), AudioResult::ERROR_DATA_NOT_FOUND);

    // The child has no request of its own, so a variable can be found only by climbing from the
    // child to its parent and on to the request the root belongs to.
    cAudioAssetInstance root;
    root.mRequest = mRequest;
    cAudioAssetInstance child;
    child.mParent = &root;
    struct tCase {
        int32_t mKind;
        bool mGlobal;
        float mVariable;
        float mIn0, mIn1;
        const cAudioAssetInstance* mInstance;
        float mExpected;
    } cases[] = {
        {1, false, 5.0f, 0.0f, 10.0f, &child, 0.5f},   {1, false, 20.0f, 0.0f, 10.0f, &child, 0.0f},
        {1, false, -3.0f, 0.0f, 10.0f, &child, 1.0f},  {1, false, 5.0f, 4.0f, 4.0f, &child, 1.0f},
        {1, true, 5.0f, 0.0f, 10.0f, &child, 0.0f},    {1, false, 5.0f, 0.0f, 10.0f, nullptr, 0.0f},
        {0, false, 5.0f, 0.0f, 10.0f, nullptr, 0.75f}, {2, false, 5.0f, 0.0f, 10.0f, &child, 0.0f},
    };
    // Kind 0 gives the constant, even without an instance. Kind 1 maps the variable from the input
    // range onto the output range; a global source, a missing instance and kind 2 all come out as
    // 0 here.
    for (const tCase& c : cases) {
        tValueSource source;
        source.mKind = c.mKind;
        source.mGlobal = c.mGlobal;
        source.mVariable = SPEED;
        source.mConstant = 0.75f;
        source.mIn[0] = c.mIn0;
        source.mIn[1] = c.mIn1;
        // The output runs downwards, from 1 to 0, so the ends can be told apart. With inputs 0 to
        // 10, 5 gives 0.5, 20 is held at the upper end and gives 0, and -3 is held at the lower
        // end and gives 1. An empty range of 4 to 4 gives the first output, 1, with no division by
        // zero.
        source.mOut[0] = 1.0f;
        source.mOut[1] = 0.0f;
        mRequest->SetLocalVariableFloat(SPEED, c.mVariable);
        EXPECT_FLOAT_EQ(EvaluateValueSource(source, c.mInstance), c.mExpected)
            << c.mKind << " " << c.mVariable << " " << c.mIn0 << ".." << c.mIn1;
    }
}

// ---- The asset instance ----

TEST_F(RequestTest, AnInstanceFadesOutByTimeAndFollowsItsPauses) {
    cRecordingAudioAsset* asset = Register("boom");
    ASSERT_EQ(mRequest->HandleMessage(Play()), 0);
    cAudioAssetInstance* instance = Start(asset);
    // Not playing, or no time: nothing.
    instance->mState = AUDIO_INSTANCE_WAITING;
    // Neither call may have an effect: the first meets a waiting instance, the second asks for no
    // time at all. The state is still playing before the real fade begins.
    instance->StartFadeOut(2.0f);
    instance->mState = AUDIO_INSTANCE_PLAYING;
    instance->StartFadeOut(0.0f);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_PLAYING);
    instance->StartFadeOut(2.0f);
    // The request's pause does not stop a fade.
    mRequest->mIsPaused = true;
    // The fade began at 10 and lasts 2 s, so at 11 the gain is one half, and 20 * log10(0.5) is
    // -6.02 dB. The fade is linear in gain; a fade linear in decibels would give another figure.
    instance->Update(11.0f);
    EXPECT_NEAR(instance->mPlayParams.mVolume, -6.02f, 0.01f);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FADING);
    instance->Update(12.0f);
    // The end of the fade stops the instance outright: the call is "stop 7", where a stop message
    // on a playing instance gives "stop graceful 7".
    EXPECT_EQ(asset->mCalls, std::vector<std::string>{"stop 7"});
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_IDLE);
    // A fade without a duration ends at once, logged.
    instance->mState = AUDIO_INSTANCE_FADING;
    // This state can't be reached through StartFadeOut, which ignores a time of zero, so it is set
    // by hand. The update has to catch it before dividing the elapsed time by the duration.
    instance->mFadeDuration = 0.0f;
    instance->Update(12.0f);
    EXPECT_EQ(
        mScope.Log().CountOf("cAudioAssetInstance::Update - Attempt to fade out with invalid fade params - ReqID = 7"),
        1);

    // The category's pause count pauses and releases it; the start time moves on by the pause.
    mRequest->mIsPaused = false;
    instance->mState = AUDIO_INSTANCE_PLAYING;
    // Started at 10 and paused at 13, the instance has played 3 s. The pause lasts 2 s, so on
    // resuming at 15 the start moves from 10 to 12, and the playback time is 15 - 12, still 3 s.
    instance->mStartTime = 10.0f;
    asset->mCalls.clear();
    cAudioMixerChannel* channel = mMixer->GetChannel(Category("SFX"));
    // The request's own flag is false here, so the category's count is the sole reason for the
    // pause, and its return to 0 the sole reason for the resume.
    channel->mPauseCount = 1;
    gNow = 13.0f;
    instance->Update(gNow);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_PAUSED);
    channel->mPauseCount = 0;
    gNow = 15.0f;
    instance->Update(gNow);
    EXPECT_EQ(asset->mCalls, (std::vector<std::string>{"pause 7", "resume 7"}));
    EXPECT_FLOAT_EQ(instance->mStartTime, 12.0f);
    EXPECT_FLOAT_EQ(instance->GetPlaybackTime(), 3.0f);
    EXPECT_EQ(mScope.Log().CountOf("cAudioAssetInstance::Update - Pausing Instance - ReqID = 7"), 1);
    EXPECT_EQ(mScope.Log().CountOf("cAudioAssetInstance::Update - Resuming Instance - ReqID = 7"), 1);
    GetAudioAssetInstancePool().Free(instance);
}

TEST_F(RequestTest, DelayParametersGroupStatesAndTheMergedChain) {
    cAudioAssetInstance instance;
    instance.mState = AUDIO_INSTANCE_WAITING;
    // A delay makes sense only before the start. The waiting instance takes 0.5; once it is
    // playing, the 3.0 is ignored and 0.5 is read back. Volume, set further down, is accepted
    // while playing.
    instance.SetParameter(HashName("Delay"), 0.5f);
    instance.mState = AUDIO_INSTANCE_PLAYING;
    instance.SetParameter(HashName("Delay"), 3.0f);
    EXPECT_FLOAT_EQ(instance.GetParameter(HashName("Delay")), 0.5f);
    instance.SetParameter(HashName("Volume"), -2.0f);
    EXPECT_FLOAT_EQ(instance.mPlayParams.mVolume, -2.0f);

    // A group that is idle itself reports for its children: a playing child outranks a fading one,
    // a held child beside a finished one reads as waiting, and no children leaves it idle. A state
    // of its own, such as paused, wins over the children.
    struct tCase {
        int32_t mOwn;
        std::vector<int32_t> mChildren;
        int32_t mExpected;
    } cases[] = {{AUDIO_INSTANCE_IDLE, {AUDIO_INSTANCE_PLAYING, AUDIO_INSTANCE_FADING}, AUDIO_INSTANCE_PLAYING},
                 {AUDIO_INSTANCE_IDLE, {AUDIO_INSTANCE_HELD, AUDIO_INSTANCE_FINISHED}, AUDIO_INSTANCE_WAITING},
                 {AUDIO_INSTANCE_PAUSED, {AUDIO_INSTANCE_FADING}, AUDIO_INSTANCE_PAUSED},
                 {AUDIO_INSTANCE_IDLE, {}, AUDIO_INSTANCE_IDLE}};
    for (const tCase& c : cases) {
        cAudioGroupInstance group;
        group.mState = c.mOwn;
        cAudioAssetInstance children[4];
        for (size_t i = 0; i < c.mChildren.size(); ++i) {
            children[i].mState = c.mChildren[i];
            group.AddChild(&children[i]);
        }
        EXPECT_EQ(group.GetState(), c.mExpected);
    }

    // Parents' blocks add up the chain; the root's category replaces and its disabled flags join.
    cAudioAssetInstance root;
    // The volumes add along the chain: leaf 0, middle -1 and root -3 give -4 dB. The category
    // doesn't add: the root's 4 takes the place of the 2 set below. The root's flag bits are
    // joined to the 0 set there.
    root.mPlayParams.SetVolume(-3.0f);
    root.mPlayParams.SetMixerCategory(4);
    root.mPlayParams.mDisabledFlags = 0x40000;
    cAudioAssetInstance middle;
    middle.mParent = &root;
    middle.mPlayParams.SetVolume(-1.0f);
    cAudioAssetInstance leaf;
    leaf.mParent = &middle;
    // MergeChain adds the parents to the block it is given, so that block must start out as the
    // leaf's own parameters.
    cAudioPlayParams params = leaf.mPlayParams;
    params.SetMixerCategory(2);
    params.mDisabledFlags = 0;
    leaf.MergeChain(params);
    EXPECT_FLOAT_EQ(params.mVolume, -4.0f);
    EXPECT_EQ(params.mMixerCategory, 4);
    EXPECT_EQ(params.mDisabledFlags, 0x40000u);
    // A fade curve writes its output at now minus its start.
    cAudioParamCurve curve;
    // The nodes lie in a 0 to 1 range and are scaled by the limits below. The curve starts at 20
    // and is read at 21, so 1 s of 2 is 0.5 along, and halfway from 0 to -40 is -20 dB.
    curve.AddNode(AUDIO_CURVE_LINEAR, 0.0f, 0.0f);
    curve.AddNode(AUDIO_CURVE_LINEAR, 1.0f, 1.0f);
    curve.mInputMax = 2.0f;
    curve.mOutputMin = 0.0f;
    curve.mOutputMax = -40.0f;
    curve.mOutputParam = HashName("Volume");
    // Not relative means the curve's output replaces the volume. The block already holds -4 from
    // the merge before, and the result is exactly -20, with nothing added.
    curve.mIsRelative = false;
    gNow = 20.0f;
    leaf.StartFadeCurve(&curve);
    gNow = 21.0f;
    leaf.MergeChain(params);
    EXPECT_FLOAT_EQ(params.mVolume, -20.0f);
}

TEST_F(RequestTest, TheEnvironmentStepSilencesFarEmittersAndTakesTheZonesSends) {
    cRecordingAudioAsset* asset = Register("boom");
    cSurroundEnvironmentManager world(8);
    SetRequestAcousticWorld(&world);
    cAudioMessage on(790);
    on.SetInt("State", 0);
    world.HandleMessage(on);
    // A room around the origin whose reverb sends lie within 0.2 .. 0.4, with a second send of 0.3.
    cAudioMessage room(785);
    // The box is centred on the origin with unit axes and extents of 5. An emitter at x = 1 is
    // therefore inside it and one at x = 100 is outside.
    room.SetInt("Name", 11);
    room.SetInt("VolumeType", cSurroundEnvironmentManager::VOLUME_ROOM);
    room.SetCoord3("Obb.C", COORD3{0.0f, 0.0f, 0.0f});
    room.SetCoord3("Obb.U0", COORD3{1.0f, 0.0f, 0.0f});
    room.SetCoord3("Obb.U1", COORD3{0.0f, 1.0f, 0.0f});
    room.SetCoord3("Obb.U2", COORD3{0.0f, 0.0f, 1.0f});
    room.SetCoord3("Obb.E", COORD3{5.0f, 5.0f, 5.0f});
    room.SetFloat("ReverbScalers.LevelMin", 0.2f);
    room.SetFloat("ReverbScalers.LevelMax", 0.4f);
    room.SetFloat("ReverbScalers.DirectionalBias", 0.3f);
    world.HandleMessage(room);
    // Both checks are fatal because the cases below mean nothing unless the room exists and the
    // listener is counted as standing in it.
    ASSERT_EQ(world.GetRoomCount(), 1);
    ASSERT_EQ(world.GetCurrentRoom(0), 0);
    struct tCase {
        COORD3 mEmitter;
        int32_t mZone;
        float mReverb;
        float mSecondSend;
        float mScalerA;
    };
    // The listener at the origin stands in the room too (the world finds its rooms when they change),
    // so a far emitter outside every room takes the listener's room's sends.
    const tCase cases[] = {{{1.0f, 0.0f, 0.0f}, 0, 0.2f, 0.3f, 1.0f}, {{100.0f, 0.0f, 0.0f}, -1, 0.2f, 0.3f, 0.0f}};
    // The near emitter gets zone 0 and an output scaler of 1. The far one lies 100 away, well past
    // SFX's radius of 40, so its zone is -1 and its scaler 0, while its sends remain those of the
    // listener's room.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mZone);
        mRequest->Reset();
        ASSERT_EQ(mRequest->HandleMessage(Play([&](cAudioMessage& m) { m.SetPosition(c.mEmitter); })), 0);
        cAudioAssetInstance* instance = Start(asset);
        // UpdateEnvironment works on the instance's own block, and Start doesn't fill it. Without
        // this copy the instance would lack the request's emitters and settings.
        instance->mPlayParams = mRequest->GetPlayParams();
        instance->UpdateEnvironment();
        EXPECT_EQ(mRequest->GetEmitter(0)->mZoneId, c.mZone);
        EXPECT_FLOAT_EQ(instance->mPlayParams.mReverbSend, c.mReverb);
        EXPECT_FLOAT_EQ(instance->mPlayParams.mSecondSend, c.mSecondSend);
        EXPECT_FLOAT_EQ(instance->mPlayParams.mOutputScalerA, c.mScalerA);
        if (c.mZone == -1) EXPECT_EQ(instance->mPlayParams.mNumMatrixCoefficients, 6);
        GetAudioAssetInstancePool().Free(instance);
    }
}

TEST_F(RequestTest, TheThreadsEndReleasesEveryInstanceStillInUse) {
    cRecordingAudioAsset* asset = Register("boom");
    // The recording asset normally just notes the call. With this set it also frees the instance
    // on release, without which the live count at the end could not reach 0.
    asset->mFreesInstances = true;
    cAudioAssetInstance* played = GetAudioAssetInstancePool().Allocate();
    played->mAsset = asset;
    played->mReqID = 3;
    // This one has no asset that could release it. The store must log that and still return the
    // record to the pool.
    cAudioAssetInstance* orphan = GetAudioAssetInstancePool().Allocate();
    orphan->mReqID = 4;
    mStore->ReleaseAllInstances();
    EXPECT_EQ(asset->mCalls, std::vector<std::string>{"release 3"});
    EXPECT_EQ(mScope.Log().CountOf(
                  "cAudioAssetInstance::Release - Attempting to release instance with no attached asset! ReqID = 4"),
              1);
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
    tAudioPoolFigures figures[cAudioStore::NUM_DUMPED_POOLS];
    mStore->GetPoolFigures(figures, cAudioStore::NUM_DUMPED_POOLS);
    // The figures are read by fixed index, so reordering the store's list of pools breaks these
    // lines. The one request in use is the fixture's own, taken in SetUp.
    EXPECT_STREQ(figures[7].mName, "mAudioRequestPool");
    EXPECT_EQ(figures[7].mCapacity, 8);
    EXPECT_EQ(figures[7].mUsed, 1);
    EXPECT_EQ(figures[8].mCapacity, 32);
    EXPECT_EQ(figures[10].mCapacity, 3);
}

// ---- The instance on a hardware voice ----

// What a sample does with its voice, as far as the instance's drivers reach: bind and start it (only
// start a paused one), give it back, hand it the parameters until it has played its one buffer.
class cTestVoicePlayer : public cAudioVoicePlayer {
public:
    void PlayVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params) override {
        cHWVoice* voice = cHWMixer::GetVoice(instance.mVoice);
        // A paused instance kept its voice with the data still bound, so it just needs starting.
        // Binding again would put a second buffer and extra volume calls into the expected
        // sequence.
        if (instance.mState != AUDIO_INSTANCE_PAUSED) {
            audio::tWaveFormat format;
            format.mFormatTag = audio::FORMAT_PCM;
            format.mChannels = 1;
            format.mSamplesPerSec = 48000;
            format.mBitsPerSample = 16;
            // One channel of 16 bits is 2 bytes a frame, and 48000 frames of 2 bytes make the
            // 96000 bytes a second below. These fields have to agree with each other.
            format.mBlockAlign = 2;
            format.mAvgBytesPerSec = 96000;
            voice->BindData(params, format, 63);
            // The parameters go on before the start, so that the first sound already has the
            // instance's volume.
            voice->ApplyParams(&params);
        }
        voice->Start(nullptr, 0);
    }
    void StopVoice(cAudioAssetInstance& instance) override { cHWMixer::ReleaseVoice(instance.mVoice); }
    // The return value is the voice the instance holds from now on, and state is changed through
    // the reference. With no buffer finished, the voice is kept and given the current parameters.
    // Afterwards it is released, the state becomes finished and NO_VOICE is returned, so the
    // caller doesn't keep a handle to a released voice.
    uint16_t UpdateVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state) override {
        cHWVoice* voice = cHWMixer::GetVoice(instance.mVoice);
        if (voice->GetBuffersDone() == 0) {
            voice->ApplyParams(&params);
            return instance.mVoice;
        }
        cHWMixer::ReleaseVoice(instance.mVoice);
        state = AUDIO_INSTANCE_FINISHED;
        return cAudioAssetInstance::NO_VOICE;
    }
};

// An asset whose instances play on voices through the drivers.
class cVoiceAudioAsset : public cRecordingAudioAsset {
public:
    cVoiceAudioAsset() : cRecordingAudioAsset(AUDIO_ASSET_SAMPLE) {}
    // The overrides hand straight on to the instance's voice drivers with this asset's player, so
    // the code being exercised is the drivers'. They replace the recording versions, so the cases
    // look at the audio graph's calls and not at mCalls.
    void ResumeInstance(cAudioAssetInstance* instance) override { instance->ResumeOnVoice(mPlayer); }
    void PauseInstance(cAudioAssetInstance* instance) override {
        // Pausing stops the voice but doesn't release it; PlayVoice counts on that when it starts
        // a paused instance again.
        if (instance->mState == AUDIO_INSTANCE_PLAYING) cHWMixer::StopVoice(instance->mVoice);
    }
    void StopInstance(cAudioAssetInstance* instance, bool) override { instance->StopOnVoice(mPlayer); }
    void UpdateInstance(cAudioAssetInstance* instance, float) override { instance->UpdateOnVoice(mPlayer); }
    cTestVoicePlayer mPlayer;
};

class InstanceVoiceTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // The device choice and its script have to be in place before HWInitialize, which opens
        // the device. The null device notes the graph's calls and needs no sound hardware.
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::tNullDeviceScript script;
        script.mDevices[0].mChannels = 2;
        audio::SetNullDeviceScript(script);
        HWInitialize(nullptr, tHWStartupSettings());
        ASSERT_NE(HWGetEngine(), nullptr);
        mChannel = mMixer->GetChannel(Category("SFX"));
        Register("boom");
        ASSERT_EQ(mRequest->HandleMessage(Play()), 0);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the hardware layer goes first, then the voices, then the script
        // and the device choice, and the base fixture's mixer and store last. Leaving the null
        // device selected would carry over into later tests.
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
        RequestTest::TearDown();
    }
    // An instance as a sample makes it: a voice of its own, waiting, counted on its category.
    cAudioAssetInstance* Queue(bool withVoice = true) {
        // mAsset belongs to the fixture and was never registered with the store. The request was
        // filled from "boom", but the instance plays through mAsset and its drivers.
        cAudioAssetInstance* instance = Start(&mAsset, AUDIO_INSTANCE_WAITING);
        // This reserves a voice record; the graph's source voice isn't created until the start,
        // which is why "create" appears in the resume's calls. The calls are cleared below so that
        // a case sees just what it causes.
        if (withVoice) instance->mVoice = cHWMixer::AllocateVoice(HW_SAMPLE_PRIORITY);
        mChannel->AddPlayingInstance();
        audio::GetNullEngine()->ClearCalls();
        return instance;
    }
    // The graph's calls since the last look, the case's voice as "v" (the device's own voices come first).
    std::string TakeCalls() {
        std::vector<audio::tCall> calls;
        audio::GetNullEngine()->GetCalls(&calls);
        audio::GetNullEngine()->ClearCalls();
        std::string text;
        char line[64];
        for (const audio::tCall& call : calls) {
            float value = 0.0f;
            // The first argument is stored as raw bits, and memcpy turns them into a float without
            // breaking aliasing rules. The value is meaningful for SetVolume alone, the one call
            // that prints it.
            std::memcpy(&value, &call.mArguments[0], sizeof(value));
            switch (call.mCall) {
                case audio::eCall::CreateSourceVoice: std::snprintf(line, sizeof(line), "create "); break;
                case audio::eCall::SetVolume: std::snprintf(line, sizeof(line), "volume %.4g ", value); break;
                case audio::eCall::Start: std::snprintf(line, sizeof(line), "start "); break;
                case audio::eCall::Stop: std::snprintf(line, sizeof(line), "stop "); break;
                case audio::eCall::DestroyVoice: std::snprintf(line, sizeof(line), "destroy "); break;
                // Calls that aren't listed are skipped before the append; otherwise the previous
                // call's text would be added a second time.
                default: continue;
            }
            text += line;
        }
        if (!text.empty()) text.pop_back();
        return text;
    }
    float Playing() const { return mChannel->GetSlot(cAudioMixerChannel::SLOT_ACTIVE_VOICE_COUNT).mPublished; }

    cVoiceAudioAsset mAsset;
    cAudioMixerChannel* mChannel = nullptr;
};

// One instance's life on its voice, pass by pass with the injected clock: the voice starts with the
// chain's and the category's volume (-6 - 3 dB, under the 12 dB headroom), follows the category, the
// request's pause and resume, and a two-second fade to its stop, which gives the voice back.
TEST_F(InstanceVoiceTest, TheDriversPlayTheInstanceOnItsVoiceUntilItsFadeStopsIt) {
    // The steps form one story, each starting from the state the last one left, so they can't be
    // reordered. The volumes are decibels turned into gain. Creation sets the headroom alone, -12
    // dB or 0.2512; the parameters then make it -6 - 3 - 12 = -21 dB, which is 0.08913.
    cAudioAssetInstance* instance = Queue();
    instance->mPlayParams.SetVolume(-6.0f);
    mChannel->mPublishedVolume = -3.0f;
    struct tStep {
        const char* mWhat;
        std::function<void()> mDo;
        const char* mCalls;
        int32_t mState;
        bool mHoldsVoice;
        float mPlaying;
    } steps[] = {
        {"start", [&] { instance->Resume(); }, "create volume 0.2512 volume 0.08913 start", AUDIO_INSTANCE_PLAYING,
         true, 1.0f},
        {"nothing moved", [&] { instance->Update(gNow); }, "", AUDIO_INSTANCE_PLAYING, true, 1.0f},
        {"category down 3 dB",
         [&] {
             // The total drops to -24 dB, which is a gain of 0.0631. The step before expects no
             // call at all, because an unchanged volume isn't sent to the voice again.
             mChannel->mPublishedVolume = -6.0f;
             instance->Update(gNow);
         },
         "volume 0.0631", AUDIO_INSTANCE_PLAYING, true, 1.0f},
        {"request paused",
         [&] {
             // A pause sends a single stop. The voice is kept and the instance still counts as
             // playing on its category, so the resume needs no more than a start.
             mRequest->mIsPaused = true;
             instance->Update(gNow);
         },
         "stop", AUDIO_INSTANCE_PAUSED, true, 1.0f},
        {"request resumed 2 s later",
         [&] {
             mRequest->mIsPaused = false;
             gNow += 2.0f;
             instance->Update(gNow);
         },
         "start", AUDIO_INSTANCE_PLAYING, true, 1.0f},
        {"fade of 2 s, 1 s in",
         [&] {
             // The fade takes its start time from the clock, so it must begin before the clock
             // moves. One second into two halves the gain, from 0.0631 to 0.03155.
             instance->StartFadeOut(2.0f);
             gNow += 1.0f;
             instance->Update(gNow);
         },
         "volume 0.03155", AUDIO_INSTANCE_FADING, true, 1.0f},
        {"fade at its end",
         [&] {
             // At the end of the fade the volume reaches 0 before the voice is stopped and
             // destroyed. The category's count falls to 0 here, and the further stop in the next
             // row must neither reach the graph nor lower the count again.
             gNow += 1.0f;
             instance->Update(gNow);
         },
         "volume 0 stop destroy", AUDIO_INSTANCE_IDLE, false, 0.0f},
        {"stopped again", [&] { instance->Stop(false); }, "", AUDIO_INSTANCE_IDLE, false, 0.0f},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.mWhat);
        step.mDo();
        EXPECT_EQ(TakeCalls(), step.mCalls);
        EXPECT_EQ(instance->mState, step.mState);
        EXPECT_EQ(instance->mVoice != cAudioAssetInstance::NO_VOICE, step.mHoldsVoice);
        EXPECT_EQ(Playing(), step.mPlaying);
    }
    // The voice must be back with the mixer before the instance itself is freed.
    EXPECT_EQ(cHWMixer::GetCreatedVoices(), 0);
    GetAudioAssetInstancePool().Free(instance);
}

// The drivers' other branches: no voice to start finishes the instance, a stop without a voice only
// idles it, a voice that has played its buffer finishes it and counts it off once, and an instance
// that is only waiting hands its voice nothing (a second instance plays on beside them).
TEST_F(InstanceVoiceTest, WithoutAVoiceOrOncePlayedOutTheInstanceFinishes) {
    // mPlaying is the category's count after the case. It starts at 1 for the other instance and
    // Queue adds one, so 2 means this instance was not counted off and 1 means it was counted off
    // once.
    struct tCase {
        const char* mWhat;
        bool mWithVoice;
        std::function<void(cAudioAssetInstance&)> mDo;
        const char* mCalls;
        int32_t mState;
        float mPlaying;
    } cases[] = {
        {"resume without a voice", false, [](cAudioAssetInstance& i) { i.Resume(); }, "", AUDIO_INSTANCE_FINISHED,
         2.0f},
        {"stop without a voice", false, [](cAudioAssetInstance& i) { i.Stop(false); }, "", AUDIO_INSTANCE_IDLE, 2.0f},
        {"update while waiting", true, [](cAudioAssetInstance& i) { i.Update(gNow); }, "", AUDIO_INSTANCE_WAITING,
         2.0f},
        {"played out", true,
         [](cAudioAssetInstance& i) {
             i.Resume();
             // Stands in for the engine's callback at the end of a buffer, which makes
             // GetBuffersDone return something other than 0. The first update then releases the
             // voice and finishes the instance; the second must change nothing, or the count would
             // fall from 1 to 0.
             cHWMixer::GetVoice(i.mVoice)->OnBufferEnd(nullptr);
             i.Update(gNow);
             i.Update(gNow);
         },
         "create volume 0.2512 start stop destroy", AUDIO_INSTANCE_FINISHED, 1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Another instance already plays: a count taken off twice would show.
        mChannel->mUseCount = 1;
        // In the played-out case the chain and category add 0 dB, so the volume is the 0.2512 set
        // at creation. That is why its expected calls hold a single volume, unlike the run above.
        cAudioAssetInstance* instance = Queue(c.mWithVoice);
        c.mDo(*instance);
        EXPECT_EQ(TakeCalls(), c.mCalls);
        EXPECT_EQ(instance->mState, c.mState);
        EXPECT_EQ(Playing(), c.mPlaying);
        // The waiting case ends with its voice still reserved. Voices are taken back before the
        // instance is reset and returned to the pool, so the next row starts with none in use.
        cHWMixer::ReleaseAllVoices();
        instance->Reset();
        GetAudioAssetInstancePool().Free(instance);
    }
}

}  // namespace
