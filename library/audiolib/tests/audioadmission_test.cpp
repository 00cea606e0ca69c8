// Requests through the store's admission on a mixer of limited categories, over recording sound-effect
// assets that make their own instances, with an injected clock and listeners on two dispatchers: the
// queue's order, refusals, the category modes and the voice limit with their kills, the update budget,
// lingering, flushes, cancels and bulk stops, tracking, the dump and the notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequestlistener.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/testing/recordingasset.h"

namespace {

// Each leaf category tries one limiting mode with a limit small enough for two or three plays to
// fill. A category of mode 10 leaves the decision to its parent, so Child1 and Child2 share
// Family's two places, while Master, which has no parent, falls back on its own limit of 1. That
// limit does not hold back plays in Big, where thirty run at once. Changing a number here changes
// the expected kills in the table of limits.
const char* const MIXER_TEXT = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        LimitMode = 10
        DefaultInstances = 1
        cAudioMixerChannel Big
        {
            decode_name = "Big"
            DefaultInstances = 256
            DefaultPriority = 100
        }
        cAudioMixerChannel Refuse
        {
            decode_name = "Refuse"
            LimitMode = 0
            DefaultInstances = 2
        }
        cAudioMixerChannel Requeue
        {
            decode_name = "Requeue"
            LimitMode = 1
            DefaultInstances = 2
        }
        cAudioMixerChannel ByPriority
        {
            decode_name = "ByPriority"
            LimitMode = 2
            DefaultInstances = 3
        }
        cAudioMixerChannel Oldest
        {
            decode_name = "Oldest"
            LimitMode = 3
            DefaultInstances = 2
        }
        cAudioMixerChannel Quieter
        {
            decode_name = "Quieter"
            LimitMode = 4
            DefaultInstances = 2
        }
        cAudioMixerChannel Family
        {
            decode_name = "Family"
            LimitMode = 2
            DefaultInstances = 2
            cAudioMixerChannel Child1
            {
                decode_name = "Child1"
                LimitMode = 10
            }
            cAudioMixerChannel Child2
            {
                decode_name = "Child2"
                LimitMode = 10
            }
        }
    }
}
)";

// The clock is installed as a plain function, so the time it reports has to live outside the
// fixture. SetUp and Pass set it, and it moves only when they do.
float gNow = 0.0f;
float TestClock() { return gNow; }

// The creator can hand its asset only to the store, so it also leaves the pointer here for
// Register to pick up. The next registration overwrites it.
cRecordingAudioAsset* gMade = nullptr;
// Register sets this before it calls the store, because the creator runs inside RegisterAsset and
// has no parameter for a voice count.
int32_t gNextVoices = 1;
int32_t MakingCreator(const tAudioAssetSource&, cAudioAsset** asset) {
    gMade = new cRecordingAudioAsset(AUDIO_ASSET_SOUND_EFFECT);
    gMade->mVoices = gNextVoices;
    gMade->mMakesInstances = true;
    // Without instances going back to the pool, the check in Clean that no instance is live would
    // fail after the first case.
    gMade->mFreesInstances = true;
    *asset = gMade;
    return AudioResult::SUCCESS;
}

tAudioTestPools Pools() {
    tAudioTestPools pools;
    pools.mLists = 512;
    pools.mFields = 2048;
    pools.mStrings = 128;
    pools.mNodes = 256;
    return pools;
}

// The three values compared for a notice. A finish has no error, so its code is 0, and a vector of
// these checks kind, request, code and order of arrival in a single comparison.
struct tNotice {
    uint32_t mKind;
    int32_t mReqID;
    int32_t mCode;
    bool operator==(const tNotice& other) const {
        return mKind == other.mKind && mReqID == other.mReqID && mCode == other.mCode;
    }
};
// It stands in the namespace of tNotice, where gtest finds it by argument-dependent lookup and
// prints readable values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const tNotice& notice) {
    return out << "{" << notice.mKind << ", " << notice.mReqID << ", " << notice.mCode << "}";
}

// Notices pile up in order of arrival. Those of mListener are taken out by Notices, while those of
// mSecond stay for the whole test, so a test that reads mSecond sees everything since its start.
class cNoticeHandler : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override {
        // The defaults make an absent field visible: a notice without an id is recorded as -1,
        // which no play here uses, and one without a code as 0, which is what Finished expects.
        mNotices.push_back({message.GetKind(), message.GetInt("ReqID", -1), message.GetInt("ErrorCode", 0)});
    }
    std::vector<tNotice> mNotices;
};

tNotice Finished(int32_t id) { return {AUDIOMSG_REQ_FINISHED, id, 0}; }
tNotice Failed(int32_t id, int32_t code) { return {AUDIOMSG_REQ_FAILED, id, code}; }

class AdmissionTest : public ::testing::Test {
protected:
    // Room for the largest number of plays held at once, the thirty of the update budget test. A
    // test that plays more than 32 together would meet this limit before the one it means to
    // check.
    static constexpr int32_t POOL = 32;

    // The message pools are set up by mScope, the first member, so they exist before the
    // dispatchers and handlers are built and are taken down after them.
    AdmissionTest() : mScope(Pools()) {}
    void SetUp() override {
        // The store is created at 10 seconds, and the tests count from there: the active count is
        // logged at 15, an expiry at 11 is already past at 12, and the dump shows a start of
        // 10.00.
        gNow = 10.0f;
        SetAudioClock(TestClock);
        ASSERT_TRUE(mGame.InitQueue(256));
        mGame.Start();
        ASSERT_TRUE(mOther.InitQueue(64));
        mOther.Start();
        // The two handlers sit on different dispatchers, so a notice for one stays out of sight
        // until that dispatcher's own Dispatch is called.
        mGame.RegisterHandler(&mListener);
        mOther.RegisterHandler(&mSecond);
        mMixer = new cAudioMixer;
        ASSERT_TRUE(mMixer->LoadText(MIXER_TEXT, static_cast<int32_t>(std::strlen(MIXER_TEXT))));
        mMixer->Tick(0.0f);
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = POOL;
        init.mMaxSurroundEmitters = 4;
        init.AddBank(0, "", 16, 0, 0, 0);
        ASSERT_TRUE(mStore->Init(init));
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, MakingCreator);
        // Ties the registered assets to bank 0. This is why a flush of bank 0 ends the playing
        // requests and a flush of bank 5 leaves them running.
        mLoad.mBankId = 0;
        mOne = Register("one", 1);
        Register("two", 2);
        Register("three", 3);
        // The voice counts are chosen to add up: filler and two plays of "two" take 203 + 2 + 2 =
        // 207 voices, one short of the 208 that the voice limit test works against.
        Register("filler", 203);
        // The tests count exact log lines, so whatever the setup wrote has to go first.
        mScope.Log().Clear();
    }
    // Undoes SetUp in reverse, with the store gone before the mixer it admits requests against.
    // The creator and the clock are global hooks that point at functions of this file, so they are
    // reset to keep them from reaching other tests.
    void TearDown() override {
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, nullptr);
        cAudioStore::Destroy();
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioClock(nullptr);
    }
    // Returns the asset the creator has just made. The store receives the same pointer, so the
    // caller may inspect the asset but must not delete it.
    cRecordingAudioAsset* Register(const char* name, int32_t voices) {
        gNextVoices = voices;
        EXPECT_EQ(mStore->RegisterAsset(&mLoad, name, "x", 1, 1, AUDIO_FILE_SOUND_EFFECT), 0);
        return gMade;
    }
    // Posts a play of the asset on the category with the game's listener; the request id.
    int32_t Play(const char* asset, const char* category, const std::function<void(cAudioMessage&)>& fill = nullptr) {
        // The message goes straight to the store without a thread, so when Play returns the
        // request is either on the queue or already refused. It starts only in a later Pass.
        cAudioMessage message(AUDIOMSG_PLAY);
        message.SetAsset(asset, nullptr);
        // Setting this field again adds a listener and does not replace the first, so a fill that
        // sets its own gives the request two.
        message.SetInt("Listener", mListener.GetToken());
        // The fill runs before the category is looked up, so a category it sets is kept. One test
        // uses this to send 999, which the mixer does not have.
        if (fill) fill(message);
        int32_t given = 0;
        if (!message.FindInt("MixerCategory", &given))
            message.SetInt("MixerCategory", mMixer->FindChannelQuiet(category));
        // Ids start at 1 in each test, since gtest builds a new fixture for each, and rise by one
        // per play. Expected calls such as "resume 3" and "release 2" rely on this.
        const int32_t id = ++mNextId;
        message.SetReqID(id);
        mStore->HandlePlay(message);
        return id;
    }
    int32_t PlayAt(const char* asset, const char* category, int32_t priority, float volume = 0.0f) {
        return Play(asset, category, [&](cAudioMessage& m) {
            m.SetPriority(priority);
            m.SetFloat("Volume", volume);
        });
    }
    // Sets the time first, as the pass reads it through the clock. The time may also go back: the
    // table tests begin again at an earlier time once Clean has emptied the store.
    void Pass(float now) {
        gNow = now;
        mStore->UpdatePass();
    }
    // Delivers what waits on the first dispatcher and hands it over, leaving the listener empty,
    // so a second call returns only what came in between. Notices for mSecond need a Dispatch of
    // mOther.
    std::vector<tNotice> Notices() {
        mGame.Dispatch();
        std::vector<tNotice> notices = mListener.mNotices;
        mListener.mNotices.clear();
        return notices;
    }
    static std::vector<int32_t> Ids(const cAudioRequestList& list) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetAt(i)->mReqID);
        return ids;
    }
    // Null has two meanings here: the store does not know the request, or the request has no
    // instance, as when it lingers after its end.
    cAudioAssetInstance* InstanceOf(int32_t id) const {
        const cAudioRequestState* request = mStore->FindRequest(id);
        return request != nullptr ? request->mInstance : nullptr;
    }
    // Marks the instance as played out, as its asset would. Nothing is reported yet; the store
    // finds the state in its next pass. The assertion leaves only this helper, so the calling test
    // goes on after a failure.
    void Finish(int32_t id) {
        cAudioAssetInstance* instance = InstanceOf(id);
        ASSERT_NE(instance, nullptr) << id;
        instance->mState = AUDIO_INSTANCE_FINISHED;
    }
    // Everything stopped and every notice drained, for the next case of a table.
    void Clean() {
        // The flush posts notices of its own, so it must come before the drain, or they would be
        // counted in the next case. The live counts then show that the case gave back its
        // requests, nodes and instances.
        mStore->Flush();
        Notices();
        mScope.Log().Clear();
        ASSERT_EQ(mStore->GetRequestPool().GetLiveCount(), 0);
        ASSERT_EQ(mStore->GetInstanceNodeCount(), 0);
        ASSERT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
    }

    cAudioMessagingScope mScope;
    cAudioMessageDispatcher mGame;   // dispatcher 1
    cAudioMessageDispatcher mOther;  // dispatcher 2
    cNoticeHandler mListener;
    cNoticeHandler mSecond;
    cAudioMixer* mMixer = nullptr;
    cAudioStore* mStore = nullptr;
    cAudioLoadRequest mLoad;
    cRecordingAudioAsset* mOne = nullptr;
    int32_t mNextId = 0;
};

// ---- The queue ----

TEST_F(AdmissionTest, TheQueueIsTriedLeastImportantFirstAndKeptInOrderWhenEntriesLeaveIt) {
    const int32_t five = PlayAt("one", "Big", 5);
    const int32_t three = PlayAt("one", "Big", 3);
    const int32_t one = PlayAt("one", "Big", 1);
    EXPECT_EQ(Ids(mStore->GetQueuedRequests()), (std::vector<int32_t>{five, three, one}));
    Pass(15.0f);  // the count is told five seconds into the store's life
    // The queue is held with the highest priority first and tried from its end, so priority 1 is
    // admitted first and the active list reads the other way round.
    EXPECT_EQ(Ids(mStore->GetActiveRequests()), (std::vector<int32_t>{one, three, five}));
    EXPECT_TRUE(mStore->GetQueuedRequests().IsEmpty());
    // Every admitted request started its instance in the same pass.
    EXPECT_EQ(mOne->mCalls, (std::vector<std::string>{"resume 3", "resume 2", "resume 1"}));
    EXPECT_EQ(mScope.Log().CountOf("Active Request Count = 3"), 1);
    Clean();

    // A cancel that moves the last entry into the freed place leaves the order as it was.
    const int32_t nine = PlayAt("one", "Big", 9);
    const int32_t seven = PlayAt("one", "Big", 7);
    const int32_t six = PlayAt("one", "Big", 6);
    const int32_t two = PlayAt("one", "Big", 2);
    EXPECT_TRUE(mStore->CancelQueuedRequest(nine));
    // Putting the last entry in the first place would give two, seven, six, and six would then be
    // tried before two. The order has to be restored to seven, six, two.
    EXPECT_EQ(Ids(mStore->GetQueuedRequests()), (std::vector<int32_t>{seven, six, two}));
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(nine, AudioResult::ERROR_REQUEST_CANCELLED)}));
    // A request not to start yet waits on the queue; one that expired fails.
    const int32_t later = Play("one", "Big", [](cAudioMessage& m) { m.SetFloat("StartTime", 20.0f); });
    const int32_t expired = Play("one", "Big", [](cAudioMessage& m) { m.SetFloat("ExpireTime", 11.0f); });
    Pass(12.0f);
    EXPECT_EQ(Ids(mStore->GetQueuedRequests()), (std::vector<int32_t>{later}));
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(expired, AudioResult::ERROR_REQUEST_EXPIRED)}));
    // The start time itself is enough: at exactly 20.0 the request is admitted.
    Pass(20.0f);
    EXPECT_TRUE(mStore->GetQueuedRequests().IsEmpty());
    // The four are seven, six and two, admitted at 12 although another request was still waiting,
    // and now the late one.
    EXPECT_EQ(mStore->GetActiveRequests().GetCount(), 4);
}

// A priority of 0 reads as not set, so a request cannot ask for 0 in a category that has a
// default: on Big it becomes 100. With no usable category the result stays 0.
TEST_F(AdmissionTest, EffectivePriorityIsTheRequestsOwnOrItsCategorys) {
    cAudioRequestState request;
    struct tCase {
        int32_t mPriority;
        int32_t mCategory;
        int32_t mExpected;
    } cases[] = {
        {7, mMixer->FindChannelQuiet("Big"), 7},
        {0, mMixer->FindChannelQuiet("Big"), 100},
        {0, 0, 0},                              // no category of its own
        {0, mMixer->GetChannelCount() + 3, 0},  // beyond the mixer
    };
    for (const tCase& c : cases) {
        request.mPriority = c.mPriority;
        request.SetMixerCategory(c.mCategory);
        EXPECT_EQ(cAudioStore::GetEffectivePriority(request), c.mExpected) << c.mPriority << " " << c.mCategory;
    }
}

// The failures come at two points. An unknown asset and an empty pool are reported by HandlePlay
// itself, so no pass is needed; a missing or paused category is found only when a pass tries the
// request.
TEST_F(AdmissionTest, APlayThatCannotBeTakenIsReportedToItsListenersAndQueuesNothing) {
    // No request id.
    cAudioMessage anonymous(AUDIOMSG_PLAY);
    anonymous.SetAsset("one", nullptr);
    // Without an id no notice could name the request, so the log line is the only trace of it.
    mStore->HandlePlay(anonymous);
    EXPECT_EQ(mScope.Log().CountOf("Play request has no assigned request ID!"), 1);
    EXPECT_EQ(mScope.Log().LevelOf("Play request has no assigned request ID!"), AUDIOLOG_ERROR);
    // An asset the store does not hold.
    const int32_t missing = Play("nothing", "Big");
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(missing, AudioResult::ERROR_DATA_NOT_FOUND)}));
    // The request pool empty: both listeners hear of it.
    std::vector<cAudioRequestState*> taken;
    while (cAudioRequestState* request = mStore->GetRequestPool().Allocate()) taken.push_back(request);
    // With the pool empty there is no request to hold the listeners, so both have to be read from
    // the message itself.
    const int32_t refused = Play("one", "Big", [this](cAudioMessage& m) { m.SetInt("Listener", mSecond.GetToken()); });
    EXPECT_TRUE(mStore->GetQueuedRequests().IsEmpty());
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(refused, AudioResult::ERROR_RESOURCE_EXHAUSTED)}));
    mOther.Dispatch();
    EXPECT_EQ(mSecond.mNotices, (std::vector<tNotice>{Failed(refused, AudioResult::ERROR_RESOURCE_EXHAUSTED)}));
    // The pool has to be refilled here, or the plays below would fail for lack of a request and
    // not for their category. The live count of 0 at the end depends on it too.
    for (cAudioRequestState* request : taken) mStore->GetRequestPool().Free(request);
    // A category the mixer does not have; a request of no category plays under the root.
    const int32_t lost = Play("one", "Big", [](cAudioMessage& m) { m.SetInt("MixerCategory", 999); });
    Pass(10.0f);
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(lost, AudioResult::ERROR_INVALID_MIX_CATEGORY)}));
    // A paused category refuses.
    mMixer->GetChannel(mMixer->FindChannelQuiet("Refuse"))->mPauseCount = 1;
    // A pause fails the request at once and does not keep it queued until the category resumes, as
    // the empty request pool at the end shows.
    const int32_t paused = Play("one", "Refuse");
    Pass(10.1f);
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(paused, AudioResult::ERROR_MIX_CATEGORY_PAUSED)}));
    EXPECT_EQ(mStore->GetRequestPool().GetLiveCount(), 0);
}

// ---- Limits and kills ----

TEST_F(AdmissionTest, AFullCategoryRefusesRequeuesOrKillsByItsLimitingMode) {
    struct tPlay {
        const char* mAsset;
        int32_t mPriority;
        float mVolume;
        const char* mCategory;  // the case's own when none
    };
    struct tCase {
        const char* mName;
        const char* mCategory;
        std::vector<tPlay> mPlaying;
        tPlay mNew;
        int32_t mResult;               // 0 admitted, REQUEUE still queued, else the failure
        std::vector<int32_t> mKilled;  // indices of mPlaying, in the order of their notices
        const char* mLine;
    };
    const int32_t refuse = AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT;
    // In the table this code means that the request waits. It never reaches a listener, so the
    // loop expects no notice for it.
    const int32_t requeue = AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT_REQUEUE;
    // Limits are counted in voices, not requests: three one-voice plays fill ByPriority, so a play
    // of "two" needs two places and the priorities 1 and 2 both go. Mode 3 looks only at age, so a
    // new play of priority 1 ends an older one of 9. Mode 4 compares volumes: -6 is louder than
    // -12, which is killed, but not louder than -3 or -2, so there the new play is refused.
    const tCase cases[] = {
        {"mode 0 refuses",
         "Refuse",
         {{"one", 5, 0, nullptr}, {"one", 5, 0, nullptr}},
         {"one", 9, 0, nullptr},
         refuse,
         {},
         nullptr},
        {"mode 1 keeps it queued",
         "Requeue",
         {{"one", 5, 0, nullptr}, {"one", 5, 0, nullptr}},
         {"one", 9, 0, nullptr},
         requeue,
         {},
         nullptr},
        {"mode 2 kills a lower priority",
         "ByPriority",
         {{"one", 3, 0, nullptr}, {"one", 7, 0, nullptr}, {"one", 8, 0, nullptr}},
         {"one", 5, 0, nullptr},
         0,
         {0},
         "MixCategory = ByPriority"},
        {"mode 2 kills two for two voices, the last collected first",
         "ByPriority",
         {{"one", 1, 0, nullptr}, {"one", 2, 0, nullptr}, {"one", 8, 0, nullptr}},
         {"two", 5, 0, nullptr},
         0,
         {1, 0},
         nullptr},
        {"mode 2 spares equal priorities",
         "ByPriority",
         {{"one", 5, 0, nullptr}, {"one", 5, 0, nullptr}, {"one", 5, 0, nullptr}},
         {"one", 5, 0, nullptr},
         refuse,
         {},
         nullptr},
        {"mode 3 kills the oldest",
         "Oldest",
         {{"one", 9, 0, nullptr}, {"one", 1, 0, nullptr}},
         {"one", 1, 0, nullptr},
         0,
         {0},
         nullptr},
        {"mode 4 kills a quieter one",
         "Quieter",
         {{"one", 5, -12, nullptr}, {"one", 5, -3, nullptr}},
         {"one", 5, -6, nullptr},
         0,
         {0},
         nullptr},
        {"mode 4 finds none quieter",
         "Quieter",
         {{"one", 5, -3, nullptr}, {"one", 5, -2, nullptr}},
         {"one", 5, -6, nullptr},
         refuse,
         {},
         nullptr},
        {"mode 10 counts the parent's children",
         "Child1",
         {{"one", 3, 0, "Child2"}, {"one", 4, 0, nullptr}},
         {"one", 5, 0, nullptr},
         0,
         {0},
         "MixCategory = Child2"},
        {"mode 10 at the root counts at the root",
         "Master",
         {{"one", 5, 0, nullptr}},
         {"one", 9, 0, nullptr},
         refuse,
         {},
         nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<int32_t> ids;
        float now = 10.0f;
        for (const tPlay& p : c.mPlaying) {
            ids.push_back(PlayAt(p.mAsset, p.mCategory != nullptr ? p.mCategory : c.mCategory, p.mPriority, p.mVolume));
            // Each play gets a pass of its own, one second after the last. That gives the plays
            // different start times, which decide who is oldest, and a known order in the active
            // list.
            Pass(now += 1.0f);
        }
        ASSERT_EQ(mStore->GetActiveRequests().GetCount(), static_cast<int32_t>(c.mPlaying.size()));
        Notices();
        const int32_t added = PlayAt(c.mNew.mAsset, c.mCategory, c.mNew.mPriority, c.mNew.mVolume);
        // A single pass must do both the killing and the admission: the victims' notices and the
        // new request's playing state are checked with no further pass.
        Pass(now += 1.0f);
        std::vector<tNotice> expected;
        // The victims are listed in the order in which their notices must arrive, which is why the
        // two-voice case names index 1 before 0.
        for (int32_t index : c.mKilled)
            expected.push_back(Failed(ids[index], AudioResult::ERROR_TERMINATED_BY_LIMITING));
        if (c.mResult != 0 && c.mResult != requeue) expected.push_back(Failed(added, c.mResult));
        EXPECT_EQ(Notices(), expected);
        const cAudioRequestState* request = mStore->FindRequest(added);
        if (c.mResult == 0) {
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->GetState(), cAudioRequestState::STATE_PLAYING);
        }
        if (c.mResult == requeue) {
            // Queued again, and admitted on the first pass after a place comes free.
            EXPECT_EQ(Ids(mStore->GetQueuedRequests()), std::vector<int32_t>{added});
            // A pass with the category still full must leave the request where it is, without a
            // notice.
            Pass(now += 1.0f);
            EXPECT_EQ(Ids(mStore->GetQueuedRequests()), std::vector<int32_t>{added});
            Finish(ids[0]);
            Pass(now += 1.0f);
            EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(ids[0])});
            // One pass finds the end of the first play and reports it; the new play is checked
            // only after one more.
            Pass(now += 1.0f);
            ASSERT_NE(InstanceOf(added), nullptr);
        }
        // The line names the category of the killed request, not of the new one: a play in Child1
        // that ends one in Child2 logs Child2.
        if (c.mLine != nullptr) {
            EXPECT_EQ(
                mScope.Log().CountOf(std::string("cAudioStore::KillLessImportantRequestsWithinCategory : Kill lower "
                                                 "priority - ReqID = ") +
                                     std::to_string(ids[c.mKilled[0]]) + ", " + c.mLine),
                1);
        }
        Clean();
    }
}

// At 207 voices a play of three does not fit. For priority 5 only low counts as lower, and 207 - 2
// + 3 = 208 is not accepted as enough, so the play fails and low goes on. For priority 6 both low
// and mid are lower, and both are ended.
TEST_F(AdmissionTest, OutOfVoicesOnlyStrictlyLowerPrioritiesAreKilledAndOnlyWhenTheyAreEnough) {
    const int32_t filler = PlayAt("filler", "Big", 200);
    const int32_t low = PlayAt("two", "Big", 1);
    const int32_t mid = PlayAt("two", "Big", 5);
    Pass(10.0f);
    ASSERT_EQ(mStore->GetActiveRequests().GetCount(), 3);  // 207 of the 208 voices
    Notices();
    // Arms a dump for the next time the voices run out. It works once and then switches itself
    // off.
    mStore->SetRequestDumpSwitches(true, false);
    const int32_t equal = PlayAt("three", "Big", 5);
    Pass(10.1f);
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(equal, AudioResult::ERROR_NO_VOICES_AVAILABLE)}));
    EXPECT_EQ(mStore->GetActiveRequests().GetCount(), 3);
    EXPECT_EQ(mScope.Log().CountOf("- Active Requests : "), 0);  // the dump's header carries the time
    int32_t dumped = 0;
    // The header holds the time and cannot be matched as a whole line, so the lines are searched
    // for a part of it.
    for (const std::string& line : mScope.Log().Lines()) dumped += line.find(" - Out of Voices") != std::string::npos;
    EXPECT_EQ(dumped, 1);
    const int32_t higher = PlayAt("three", "Big", 6);
    Pass(10.2f);
    // As in the category case, the last one collected is ended first. Low was admitted before mid,
    // so mid's notice comes first.
    EXPECT_EQ(Notices(), (std::vector<tNotice>{Failed(mid, AudioResult::ERROR_TERMINATED_BY_LIMITING),
                                               Failed(low, AudioResult::ERROR_TERMINATED_BY_LIMITING)}));
    EXPECT_EQ(Ids(mStore->GetActiveRequests()), (std::vector<int32_t>{filler, higher}));
    for (int32_t id : {low, mid})
        EXPECT_EQ(mScope.Log().CountOf("cAudioStore::KillLowerPriorityRequests : Kill lower priority - ReqID = " +
                                       std::to_string(id)),
                  1);
    // The switch dumped once and is off again.
    dumped = 0;
    // The log was not cleared since the first count, so a total still at 1 shows that the pass for
    // the higher play added no second dump.
    for (const std::string& line : mScope.Log().Lines()) dumped += line.find(" - Out of Voices") != std::string::npos;
    EXPECT_EQ(dumped, 1);
}

// ---- Updates ----

TEST_F(AdmissionTest, APassUpdatesTwentyFourRequestsHighFrequencyOnesFirst) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 30; ++i) ids.push_back(PlayAt("one", "Big", 5));
    Pass(10.0f);
    // The expected order is read from the active list, so the test does not depend on how thirty
    // equal priorities are sorted.
    const std::vector<int32_t> order = Ids(mStore->GetActiveRequests());
    ASSERT_EQ(order.size(), 30u);
    EXPECT_EQ(mOne->mUpdated, std::vector<int32_t>(order.begin(), order.begin() + 24));
    mOne->mUpdated.clear();
    Pass(10.1f);
    std::vector<int32_t> second(order.begin() + 24, order.end());
    // The second pass goes on where the first stopped and wraps round: entries 24 to 29 make six
    // updates, and entries 0 to 17 make the other eighteen of the 24.
    second.insert(second.end(), order.begin(), order.begin() + 18);
    EXPECT_EQ(mOne->mUpdated, second);
    Clean();

    // Thirteen high-frequency requests beside the others: all thirteen, then eleven others.
    for (int32_t i = 0; i < 13; ++i) Play("one", "Big", [](cAudioMessage& m) { m.SetBool("HiFreqUpdate", true); });
    for (int32_t i = 0; i < 15; ++i) PlayAt("one", "Big", 5);
    // The asset keeps its record of updates through Clean, so it has to be emptied by hand.
    mOne->mUpdated.clear();
    Pass(11.0f);
    // There are 13 + 15 = 28 requests for 24 updates. Only the total and the warning are checked
    // here, not which requests were updated.
    EXPECT_EQ(mOne->mUpdated.size(), 24u);
    EXPECT_EQ(mScope.Log().CountOf("Hi-Freq Asset updates starving regular updates! hi_freq_count = 13"), 1);
}

TEST_F(AdmissionTest, AFinishedRequestLingersForItsDelayBeforeItsListenersHear) {
    const int32_t plain = PlayAt("one", "Big", 5);
    const int32_t lingering = Play("one", "Big", [](cAudioMessage& m) { m.SetFloat("CompletionDelay", 2.0f); });
    Pass(10.0f);
    Finish(plain);
    Finish(lingering);
    // This pass finds both ends and releases both instances. The delay counts from here and not
    // from the start of the play, so the second notice is due at 10.5 + 2.0 = 12.5.
    Pass(10.5f);
    EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(plain)});
    const cAudioRequestState* request = mStore->FindRequest(lingering);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetState(), cAudioRequestState::STATE_LINGERING);
    EXPECT_EQ(request->mInstance, nullptr);
    EXPECT_EQ(Ids(mStore->GetLingeringRequests()), std::vector<int32_t>{lingering});
    // The instance is given back when the lingering begins, so during the delay only the request
    // itself remains.
    EXPECT_EQ(mOne->mCalls.back(), "release 2");
    Pass(12.4f);
    EXPECT_TRUE(Notices().empty());
    // The end of the delay counts as reached: nothing is heard at 12.4, and the notice comes at
    // exactly 12.5.
    Pass(12.5f);
    EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(lingering)});
    EXPECT_TRUE(mStore->GetActiveRequests().IsEmpty());
    EXPECT_TRUE(mStore->GetLingeringRequests().IsEmpty());
    EXPECT_EQ(mStore->GetRequestPool().GetLiveCount(), 0);
}

// ---- Messages for requests ----

TEST_F(AdmissionTest, ModifyAndStopFindTheirRequestOrSayItIsGone) {
    cAudioMessage modify(AUDIOMSG_MODIFY);
    modify.SetInt("ReqID", 77);
    modify.SetInt("Listener", mListener.GetToken());
    // The request does not exist, so the failure can go only to listeners named in the modify
    // message. The stop below names none and leaves just a log line.
    modify.SetInt("Listener", mSecond.GetToken());
    mStore->HandleStoreMessage(modify);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Received modify message for non-existent ReqID = 77"), 1);
    EXPECT_EQ(Notices(), std::vector<tNotice>{Failed(77, AudioResult::ERROR_REQUEST_EXPIRED)});
    mOther.Dispatch();
    EXPECT_EQ(mSecond.mNotices, std::vector<tNotice>{Failed(77, AudioResult::ERROR_REQUEST_EXPIRED)});
    cAudioMessage stop(AUDIOMSG_STOP);
    stop.SetInt("ReqID", 78);
    mStore->HandleStoreMessage(stop);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Received stop message for non-existent ReqID = 78"), 1);

    // A playing request takes the modify; a stop of a queued one cancels it; of a playing one stops it.
    const int32_t playing = PlayAt("one", "Big", 5);
    Pass(10.0f);
    // Posted after the pass, so it is still queued when the stops arrive.
    const int32_t queued = PlayAt("one", "Big", 5);
    cAudioMessage louder(AUDIOMSG_MODIFY);
    louder.SetInt("ReqID", playing);
    louder.SetFloat("Volume", -4.0f);
    mStore->HandleStoreMessage(louder);
    EXPECT_FLOAT_EQ(InstanceOf(playing)->mPlayParams.mVolume, -4.0f);
    // The two stops take different paths. The queued request is cancelled on the spot, while the
    // playing one is asked to stop gracefully and ends in the next pass, so its notice comes
    // second and is a finish, not a failure.
    for (int32_t id : {queued, playing}) {
        cAudioMessage end(AUDIOMSG_STOP);
        end.SetInt("ReqID", id);
        mStore->HandleStoreMessage(end);
    }
    EXPECT_EQ(mScope.Log().CountOf("Request Cancelled : ReqID = " + std::to_string(queued) + " - one"), 1);
    EXPECT_EQ(mOne->mCalls.back(), "stop graceful " + std::to_string(playing));
    Pass(10.1f);
    EXPECT_EQ(Notices(),
              (std::vector<tNotice>{Failed(queued, AudioResult::ERROR_REQUEST_CANCELLED), Finished(playing)}));
}

// ---- Flushes, cancels and bulk stops ----

TEST_F(AdmissionTest, FlushesCancelsAndStopsEndWhatTheySelect) {
    struct tCase {
        const char* mName;
        std::function<void(cAudioStore&, int32_t bigCategory)> mRun;
        std::vector<int32_t> mEnded;  // of {queued Big, queued Big, queued Oldest, playing Big, playing Oldest}
        int32_t mCode;                // for the queued ones
        const char* mLine;
    };
    const int32_t big = mMixer->FindChannelQuiet("Big");
    // The code tells how a queued request was ended: flushes and StopAllBut give the flushed code,
    // StopCategory and the cancels the cancelled one. Playing requests end as finished in either
    // case. A flush of bank 5 still empties the queue, although the assets are in bank 0. Stopping
    // by asset "one" leaves its two queued plays alone, and cancelling by category must not skip
    // the second of two neighbours as it removes the first.
    const tCase cases[] = {
        {"flush",
         [](cAudioStore& s, int32_t) { s.Flush(); },
         {0, 1, 2, 3, 4},
         AudioResult::ERROR_REQUEST_FLUSHED,
         "Request Flushed : ReqID = "},
        {"flush sound effects",
         [](cAudioStore& s, int32_t) { s.FlushAssets(AUDIO_ASSET_SOUND_EFFECT); },
         {0, 1, 2, 3, 4},
         AudioResult::ERROR_REQUEST_FLUSHED,
         nullptr},
        {"flush samples", [](cAudioStore& s, int32_t) { s.FlushAssets(AUDIO_ASSET_SAMPLE); }, {}, 0, nullptr},
        {"flush bank 0",
         [](cAudioStore& s, int32_t) { s.FlushBank(0); },
         {0, 1, 2, 3, 4},
         AudioResult::ERROR_REQUEST_FLUSHED,
         nullptr},
        {"flush bank 5",
         [](cAudioStore& s, int32_t) { s.FlushBank(5); },
         {0, 1, 2},
         AudioResult::ERROR_REQUEST_FLUSHED,
         nullptr},
        {"stop all but Big",
         [](cAudioStore& s, int32_t category) { s.StopAllBut(&category, 1); },
         {2, 4},
         AudioResult::ERROR_REQUEST_FLUSHED,
         nullptr},
        {"stop category Big",
         [](cAudioStore& s, int32_t category) { s.StopCategory(category); },
         {0, 1, 3},
         AudioResult::ERROR_REQUEST_CANCELLED,
         "Request Cancelled : ReqID = "},
        {"cancel by category, one after another",
         [](cAudioStore& s, int32_t category) { EXPECT_EQ(s.CancelQueuedByCategory(category), 2); },
         {0, 1},
         AudioResult::ERROR_REQUEST_CANCELLED,
         nullptr},
        {"cancel by asset",
         [](cAudioStore& s, int32_t) { EXPECT_EQ(s.CancelQueuedByAsset(s.HashAssetName("two", "")), 1); },
         {1},
         AudioResult::ERROR_REQUEST_CANCELLED,
         nullptr},
        {"stop by asset",
         [](cAudioStore& s, int32_t) { EXPECT_EQ(s.StopInstancesByAsset(s.HashAssetName("one", "")), 2); },
         {3, 4},
         0,
         nullptr},
        {"release the instances of an unloaded asset",
         [](cAudioStore& s, int32_t) { EXPECT_EQ(s.ReleaseInstancesOfAsset(s.HashAssetName("one", "")), 2); },
         {3, 4},
         0,
         nullptr},
        {"stop all instances", [](cAudioStore& s, int32_t) { EXPECT_EQ(s.StopAllInstances(), 2); }, {3, 4}, 0, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<int32_t> ids(5);
        // The two playing requests are posted first, so the pass admits just them. The other three
        // follow with no further pass and are still queued when the case runs.
        ids[3] = PlayAt("one", "Big", 5);
        ids[4] = PlayAt("one", "Oldest", 5);
        Pass(10.0f);
        ids[0] = PlayAt("one", "Big", 5);
        ids[1] = PlayAt("two", "Big", 5);
        ids[2] = PlayAt("one", "Oldest", 5);
        ASSERT_EQ(mStore->GetActiveRequests().GetCount(), 2);
        c.mRun(*mStore, big);
        std::vector<tNotice> expected;
        // No pass runs between the call and this drain, so these calls must end their requests at
        // once, unlike a stop message to a playing request.
        std::vector<tNotice> notices = Notices();
        for (int32_t index : c.mEnded) {
            const tNotice notice = index < 3 ? Failed(ids[index], c.mCode) : Finished(ids[index]);
            // The order of notices is left open; each expected one must be present, and the equal
            // counts below rule out any extra.
            EXPECT_NE(std::find(notices.begin(), notices.end(), notice), notices.end()) << notice;
            EXPECT_EQ(mStore->FindRequest(ids[index]), nullptr);
        }
        EXPECT_EQ(notices.size(), c.mEnded.size());
        if (c.mLine != nullptr) EXPECT_EQ(mScope.Log().CountOf(c.mLine + std::to_string(ids[0]) + " - one"), 1);
        EXPECT_EQ(mStore->GetRequestPool().GetLiveCount(), 5 - static_cast<int32_t>(c.mEnded.size()));
        // What stays keeps its order.
        const cAudioRequestList& queued = mStore->GetQueuedRequests();
        for (int32_t i = 1; i < queued.GetCount(); ++i)
            EXPECT_GE(cAudioStore::GetEffectivePriority(*queued.GetAt(i - 1)),
                      cAudioStore::GetEffectivePriority(*queued.GetAt(i)));
        Clean();
    }
    // A stop for a request neither playing nor queued changes nothing.
    const int32_t playing = PlayAt("one", "Big", 5);
    Pass(11.0f);
    mStore->StopRequest(99);
    EXPECT_EQ(mScope.Log().CountOf("cAudioThread::StopRequest - Could not find ReqID = 99"), 1);
    EXPECT_NE(InstanceOf(playing), nullptr);
    EXPECT_TRUE(Notices().empty());
    // Called directly, the stop takes effect at once: the notice is there without a pass, and the
    // asset's last call is a release.
    mStore->StopRequest(playing);
    EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(playing)});
    EXPECT_EQ(mOne->mCalls.back(), "release " + std::to_string(playing));
}

// ---- Tracking and the dump ----

TEST_F(AdmissionTest, EightRequestsAreTrackedUntilTheyEnd) {
    const int32_t playing = PlayAt("one", "Big", 5);
    Pass(10.0f);
    EXPECT_EQ(mStore->EnableRequestTracking(playing), 0);
    EXPECT_EQ(mScope.Log().CountOf("Tracking information enabled for ReqID = " + std::to_string(playing)), 1);
    EXPECT_EQ(mStore->EnableRequestTracking(playing), 0);  // already tracked: no second slot
    // Tracking does not require a request to exist. These seven ids and the playing one fill the
    // eight slots, so 107 finds none.
    for (int32_t id = 100; id < 107; ++id) EXPECT_EQ(mStore->EnableRequestTracking(id), 0);
    EXPECT_EQ(mStore->EnableRequestTracking(107), AudioResult::ERROR_RESOURCE_EXHAUSTED);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Out of live request status tracking slots for ReqID = 107"), 1);
    float position = 0.0f;
    int32_t status = -1;
    bool ready = false;
    Pass(11.5f);  // the ids without a request are let go
    // The slots hold what the last pass saw. Readiness changes after the pass at 11.5, so the
    // status still reads ready and turns false only after the pass at 12.0.
    mOne->mReady = false;
    EXPECT_EQ(mStore->GetTrackedPosition(playing, &position), 0);
    // The position is the time since the request started, 11.5 - 10.0.
    EXPECT_FLOAT_EQ(position, 1.5f);
    EXPECT_EQ(mStore->GetTrackedStatus(playing, &status, &ready), 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ready);
    // The last pass freed the seven slots whose ids had no request, so 107 is now accepted.
    EXPECT_EQ(mStore->EnableRequestTracking(107), 0);
    Pass(12.0f);
    EXPECT_EQ(mStore->GetTrackedStatus(playing, &status, &ready), 0);
    EXPECT_FALSE(ready);
    // The thread's synchronous answers read the same slots.
    EXPECT_EQ(mStore->GetPlaybackTime(playing, &position), 0);
    EXPECT_FLOAT_EQ(position, 2.0f);
    Finish(playing);
    Pass(12.1f);
    Pass(12.2f);
    EXPECT_EQ(mStore->GetTrackedPosition(playing, &position), AudioResult::ERROR_BAD_PARAMETERS);
    // A failed query overwrites its outputs, position with -1 and ready with false, so a caller
    // does not keep values from an earlier success.
    EXPECT_FLOAT_EQ(position, -1.0f);
    EXPECT_EQ(mStore->GetRequestStatus(playing, &status, &ready), AudioResult::ERROR_BAD_PARAMETERS);
    EXPECT_FALSE(ready);
    // One warning comes from the position query and one from the status query.
    EXPECT_EQ(mScope.Log().CountOf("Warning: No tracking information available for ReqID = " + std::to_string(playing)),
              2);
}

TEST_F(AdmissionTest, TheDumpListsTheActiveRequests) {
    const int32_t first = Play("one", "Big", [](cAudioMessage& m) {
        m.SetPriority(5);
        m.SetFloat("Volume", -6.0f);
        m.SetInt("LoopCount", 2);
    });
    Pass(10.0f);
    mScope.Log().Clear();
    cAudioMessage dump(AUDIOMSG_DUMP_ACTIVE_REQUESTS);
    mStore->HandleMessage(dump);
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "- ReqID: %04d  Mix: Big  Pri: 05  Vol: -6.00  Start: 10.00  AssetName: one  AssetHash: #%d  Loop: True", first,
        mStore->HashAssetName("one", ""));
    EXPECT_EQ(mScope.Log().CountOf(line), 1) << line;
    int32_t headers = 0;
    for (const std::string& text : mScope.Log().Lines())
        headers += text.find(" - DumpActiveRequests") != std::string::npos;
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(mScope.Log().CountOf("------------------------------------------------------------"), 3);
}

// The thread is never started. HandleMessage is called on the test's own thread, so its effects
// can be checked as soon as it returns.
TEST_F(AdmissionTest, TheAudioThreadHandsItsRequestKindsToTheStore) {
    cAudioThread thread;
    thread.SetStore(mStore);
    cAudioMessage play(AUDIOMSG_PLAY);
    play.SetAsset("one", nullptr);
    play.SetInt("MixerCategory", mMixer->FindChannelQuiet("Big"));
    play.SetInt("Listener", mListener.GetToken());
    play.SetReqID(40);
    thread.HandleMessage(play);
    cAudioMessage track(AUDIOMSG_INIT_PLAYBACK_POSITION);
    track.SetInt("ReqID", 40);
    // Tracking is requested while the play is still queued, and the slot is filled once passes
    // run.
    thread.HandleMessage(track);
    Pass(10.0f);
    // The first pass starts the request and the second brings its slot up to date, giving a
    // position of 10.25 - 10.0 = 0.25.
    Pass(10.25f);
    // The synchronous queries answer on the posting thread from the tracking slots.
    cAudioMessage position(AUDIOMSG_GET_PLAYBACK_POSITION);
    position.SetInt("ReqID", 40);
    cAudioMessage reply(AUDIOMSG_GET_PLAYBACK_POSITION);
    int32_t result = 0;
    // False is the expected return although the query succeeds: it was answered in place, with the
    // request id as the result. The default of -5 below would show a reply without a time.
    EXPECT_FALSE(thread.PostAudioMessage(position, result, &reply));
    EXPECT_EQ(result, 40);
    EXPECT_FLOAT_EQ(reply.GetFloat("Time", -5.0f), 0.25f);
    cAudioMessage status(AUDIOMSG_GET_REQUEST_STATUS);
    status.SetInt("ReqID", 40);
    cAudioMessage answer(AUDIOMSG_GET_REQUEST_STATUS);
    EXPECT_FALSE(thread.PostAudioMessage(status, result, &answer));
    EXPECT_EQ(result, 40);
    EXPECT_TRUE(answer.GetBool("IsReadyForPlayback", false));
    // An edit for a request that is gone is a modify of an unknown id.
    cAudioMessage edit(AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD);
    edit.SetInt("ReqID", 41);
    thread.HandleMessage(edit);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Received modify message for non-existent ReqID = 41"), 1);
    // The flush of the engine's shutdown ends what plays.
    cAudioMessage flush(AUDIOMSG_FLUSH);
    flush.SetBool("Shutdown", true);
    thread.HandleMessage(flush);
    EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(40)});
    EXPECT_TRUE(thread.IsShuttingDown());
    // The thread passes the stop on to its store. The flush has already ended request 40, so only
    // the log line remains.
    thread.StopRequest(40);
    EXPECT_EQ(mScope.Log().CountOf("cAudioThread::StopRequest - Could not find ReqID = 40"), 1);
    // The thread is a local that ends with this test, while the store lives until TearDown, so the
    // link is cut first.
    thread.SetStore(nullptr);
}

// ---- Notices ----

TEST_F(AdmissionTest, NoticesReachEveryListenerOnItsOwnDispatcherOnly) {
    // Keeps the low 28 bits of the listener's token and puts 3 in the top four, which names the
    // same handler on a dispatcher that does not exist here.
    const int32_t third = 0x30000000 | (mListener.GetToken() & 0x0FFFFFFF);
    const int32_t id = Play("one", "Big", [&](cAudioMessage& m) {
        m.SetInt("Listener", mSecond.GetToken());
        m.SetInt("Listener", third);
    });
    Pass(10.0f);
    Finish(id);
    Pass(10.1f);
    // Exactly one notice: the token for the third dispatcher must not be delivered to the first
    // one because the rest of it matches.
    EXPECT_EQ(Notices(), std::vector<tNotice>{Finished(id)});
    mOther.Dispatch();
    EXPECT_EQ(mSecond.mNotices, std::vector<tNotice>{Finished(id)});
    // With both queues empty, the notice for the third dispatcher was not left behind on either of
    // them.
    EXPECT_EQ(mGame.GetQueuedCount() + mOther.GetQueuedCount(), 0);

    // The receiving side takes the two notices and nothing else.
    struct cRecordingListener : cAudioRequestListener {
        void OnRequestFinished(int32_t requestId) override { mSeen.push_back({AUDIOMSG_REQ_FINISHED, requestId, 0}); }
        void OnRequestFailed(int32_t requestId, int32_t code) override {
            mSeen.push_back({AUDIOMSG_REQ_FAILED, requestId, code});
        }
        std::vector<tNotice> mSeen;
    } listener;
    cAudioMessage finished(AUDIOMSG_REQ_FINISHED);
    finished.SetInt("ReqID", 4);
    // Left without an id or a code on purpose: the listener must still take it and report -1 for
    // both, as the last line checks.
    cAudioMessage failed(AUDIOMSG_REQ_FAILED);
    cAudioMessage other(AUDIOMSG_MODIFY);
    other.SetInt("ReqID", 5);
    EXPECT_TRUE(listener.HandleRequestMessage(finished));
    EXPECT_TRUE(listener.HandleRequestMessage(failed));
    // False tells the caller that the message was not for this listener, and nothing may be
    // recorded for it.
    EXPECT_FALSE(listener.HandleRequestMessage(other));
    EXPECT_EQ(listener.mSeen, (std::vector<tNotice>{Finished(4), Failed(-1, -1)}));
}

}  // namespace
