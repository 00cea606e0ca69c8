// Dispatchers, handler tokens, the audio thread and its synchronous kinds, and the least engine. The
// threaded cases synchronise only through the engine's own waiting posts and events, never on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// Records the kinds and request ids it is handed, and on which thread.
class cRecordingHandler : public cAudioMessageHandler {
public:
    // The lock stays held while mOnMessage runs, so a callback must not call Count() or Kinds() on
    // its own handler, nor cause another message to be handled by it before returning: std::mutex
    // is not recursive. Posting to the handler is fine, since a post only queues.
    void HandleMessage(cAudioMessage& message) override {
        std::lock_guard<std::mutex> hold(mLock);
        mKinds.push_back(message.GetKind());
        mRequestIds.push_back(message.GetReqID());
        mOnOwner.push_back(IsOnOwnerThread());
        // Called last, so the message is already recorded if the callback blocks or posts again.
        if (mOnMessage) mOnMessage(message);
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(mLock);
        return mKinds.size();
    }
    std::vector<uint32_t> Kinds() {
        std::lock_guard<std::mutex> hold(mLock);
        return mKinds;
    }
    std::mutex mLock;
    // The four recordings grow in step: index i in the kinds, request ids and owner flags
    // describes the same message. Some cases read the vectors directly, without the lock, which
    // holds only once a waiting synchronisation has shown that the audio thread is done with them.
    std::vector<uint32_t> mKinds;
    std::vector<int32_t> mRequestIds;
    std::vector<bool> mOnOwner;
    std::function<void(cAudioMessage&)> mOnMessage;
};

// A store that records what the audio thread hands it.
class cRecordingStore : public cAudioThreadStore {
public:
    // Records the message's own request id, which is -1 when it carries none, so kind 256 with id
    // 7 becomes "store 256:7".
    void HandleStoreMessage(cAudioMessage& message) override {
        Add("store " + std::to_string(message.GetKind()), message.GetReqID());
    }
    void StopTrack(int32_t requestId, int32_t trackId) override { Add("track " + std::to_string(trackId), requestId); }
    void InitPlaybackPosition(int32_t requestId) override { Add("position", requestId); }
    void StopCategory(int32_t category) override { Add("category", category); }
    void Flush() override { Add("flush", 0); }
    void FlushAssets(int32_t assetType) override { Add("assets", assetType); }
    void FlushBank(int32_t bankId) override { Add("bank", bankId); }
    // The categories go into the text and their number behind the colon: categories 1 and 8 give
    // "bypass 1 8:2".
    void StopAllBut(const int32_t* categories, int32_t count) override {
        std::string text = "bypass";
        for (int32_t i = 0; i < count; ++i) text += " " + std::to_string(categories[i]);
        Add(text, count);
    }
    void ReleaseAllInstances() override { Add("release", 0); }
    // Counted rather than added to mCalls, because passes come in no fixed number and would upset
    // the checks on the last call and on the list's size.
    void UpdatePass() override { mPasses.fetch_add(1); }
    // Request 5 is the one request this store knows. For another id the output is left untouched
    // and the error is returned, which lets a case see whether the thread passes the error
    // through.
    int32_t GetPlaybackTime(int32_t requestId, float* time) override {
        if (requestId != 5) return AudioResult::ERROR_DATA_NOT_FOUND;
        *time = 1.25f;
        return 0;
    }
    int32_t GetRequestStatus(int32_t requestId, int32_t* status, bool* ready) override {
        if (requestId != 5) return AudioResult::ERROR_DATA_NOT_FOUND;
        *status = 3;
        *ready = true;
        return 0;
    }
    // Every entry has the form text, colon, number. It takes the lock because the audio thread
    // adds while the test thread may be reading.
    void Add(const std::string& what, int32_t value) {
        std::lock_guard<std::mutex> hold(mLock);
        mCalls.push_back(what + ":" + std::to_string(value));
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(mLock);
        return mCalls;
    }
    std::mutex mLock;
    std::vector<std::string> mCalls;
    std::atomic<int32_t> mPasses{0};
};

// Counts the calls the audio thread makes on a module. The update count is atomic because it is
// read while the thread runs; the other two are plain, being read only after Init or Stop has
// returned.
class cRecordingModule : public cAudioEngineModule {
public:
    void Init() override { ++mInits; }
    void Shutdown() override { ++mShutdowns; }
    void Update(int64_t) override { mUpdates.fetch_add(1); }
    int32_t mInits = 0;
    int32_t mShutdowns = 0;
    std::atomic<int32_t> mUpdates{0};
};

// A post that needs no id returns -1 whether it was queued or refused, so the return values here
// prove little; the log and the counters tell the two apart.
TEST(AudioDispatcherTest, AQueueOfNHoldsNMinusOneAndRefusesTheNext) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.Post(cAudioMessage(AUDIOMSG_FLUSH), 0, nullptr, AUDIO_NO_TIME_LIMIT), -1);  // not running
    ASSERT_TRUE(dispatcher.InitQueue(4));
    dispatcher.Start();
    // With a capacity of 4 these three posts fill the queue, one slot always staying free. The log
    // is still empty after them, and the fourth post brings the error line.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(dispatcher.Post(cAudioMessage(AUDIOMSG_FLUSH), 0, nullptr, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_TRUE(scope.Log().Lines().empty());
    EXPECT_EQ(dispatcher.Post(cAudioMessage(AUDIOMSG_FLUSH), 0, nullptr, AUDIO_NO_TIME_LIMIT), -1);
    const std::string full = "Error: Audio message pool exhausted.  Dropping message.";
    EXPECT_EQ(scope.Log().CountOf(full), 1);
    EXPECT_EQ(scope.Log().LevelOf(full), 1);
    // Neither the post made before Start nor the refused one is counted: five attempts so far,
    // three queued, three posted.
    EXPECT_EQ(dispatcher.GetQueuedCount(), 3);
    EXPECT_EQ(dispatcher.GetPostedCount(), 3);
    dispatcher.Stop();
    // Stop gives up the queue as well, so a later Start would need InitQueue again.
    EXPECT_EQ(dispatcher.GetQueueCapacity(), 0);
    EXPECT_EQ(dispatcher.Post(cAudioMessage(AUDIOMSG_FLUSH), 0, nullptr, AUDIO_NO_TIME_LIMIT), -1);
}

TEST(AudioDispatcherTest, PlayPostsDrawRequestIdsThatTheQueuedCopiesCarry) {
    cAudioMessagingScope scope;
    cAudioThread thread;  // its dispatcher only: the test drains it
    cRecordingStore store;
    thread.SetStore(&store);
    ASSERT_TRUE(thread.InitQueue(8));
    thread.Start();
    cAudioMessage play(AUDIOMSG_PLAY);
    play.SetString("AssetName", "door");
    // Ids are drawn from 0 upwards, and a play post returns its id instead of -1.
    EXPECT_EQ(thread.Post(play, 0, nullptr, AUDIO_NO_TIME_LIMIT), 0);
    EXPECT_EQ(thread.Post(play, 0, nullptr, AUDIO_NO_TIME_LIMIT), 1);
    // Both queued entries share the field list of this message, and the id lives in that list. The
    // second post therefore overwrites the 0 with 1, and both entries are handed to the store as
    // "store 256:1" below.
    EXPECT_EQ(play.GetReqID(), 1);  // the poster's list is the queued one
    // A message without fields gets none: its id has nowhere to go.
    EXPECT_EQ(thread.Post(cAudioMessage(AUDIOMSG_PLAY), 0, nullptr, AUDIO_NO_TIME_LIMIT), 2);
    cAudioMessage own(AUDIOMSG_PLAY);
    // One field is enough to give the message a list of its own, and with it a place for id 3.
    own.SetInt("BankId", 0);
    EXPECT_EQ(thread.Post(own, 0, nullptr, AUDIO_NO_TIME_LIMIT), 3);
    // Drained on the test thread, which called Start and so owns the dispatcher. Token 0 names no
    // handler, so the thread object handles the messages itself and passes them to the store.
    thread.DispatchBatched();
    EXPECT_EQ(store.Calls(), (std::vector<std::string>{"store 256:1", "store 256:1", "store 256:-1", "store 256:3"}));
    EXPECT_EQ(thread.GetDispatchedCount(), 4);

    // With the ids reset to a negative number the next play post gets none: it logs the error,
    // returns -1 and leaves the queue empty instead of sending a play without an id.
    cAudioMessagingTestReset::ResetRequestIds(-5);
    EXPECT_EQ(thread.Post(play, 0, nullptr, AUDIO_NO_TIME_LIMIT), -1);
    const std::string exhausted = "cAudioThread::PostAudioMessage - Unable to allocate free request slot!";
    EXPECT_EQ(scope.Log().CountOf(exhausted), 1);
    EXPECT_EQ(scope.Log().LevelOf(exhausted), 2);
    EXPECT_EQ(thread.GetQueuedCount(), 0);
}

// The queries are answered inside Post by asking the store directly, so no drain is needed and
// both the queued and the posted count stay at 0 to the end.
TEST(AudioDispatcherTest, PositionAndStatusQueriesAnswerOnThePosterAndAreNeverQueued) {
    cAudioMessagingScope scope;
    cAudioThread thread;
    ASSERT_TRUE(thread.InitQueue(8));
    thread.Start();
    cAudioMessage position(AUDIOMSG_GET_PLAYBACK_POSITION), status(AUDIOMSG_GET_REQUEST_STATUS);
    // The field "ReqID" is required, and its absence is reported before anything else can be
    // asked. Further down, a missing store gives the same error even with the field present.
    EXPECT_EQ(thread.Post(position, 0, nullptr, AUDIO_NO_TIME_LIMIT), AudioResult::ERROR_BAD_PARAMETERS);
    EXPECT_EQ(thread.Post(status, 0, nullptr, AUDIO_NO_TIME_LIMIT), AudioResult::ERROR_BAD_PARAMETERS);
    position.SetInt("ReqID", 5);
    status.SetInt("ReqID", 5);
    // No store tracks a request yet.
    EXPECT_EQ(thread.Post(position, 0, nullptr, AUDIO_NO_TIME_LIMIT), AudioResult::ERROR_BAD_PARAMETERS);

    cRecordingStore store;
    thread.SetStore(&store);
    cAudioMessage reply;
    EXPECT_EQ(thread.Post(position, 0, &reply, AUDIO_NO_TIME_LIMIT), 5);  // the request id when the store says 0
    EXPECT_EQ(reply.GetFloat("Time", -1.0f), 1.25f);
    cAudioMessage statusReply;
    EXPECT_EQ(thread.Post(status, 0, &statusReply, AUDIO_NO_TIME_LIMIT), 5);
    EXPECT_EQ(statusReply.GetInt("Status", -1), 3);
    EXPECT_TRUE(statusReply.GetBool("IsReadyForPlayback", false));
    cAudioMessage unknown(AUDIOMSG_GET_REQUEST_STATUS);
    unknown.SetInt("ReqID", 6);
    // The store's own error comes back unchanged for request 6, and a query may be made without a
    // reply object.
    EXPECT_EQ(thread.Post(unknown, 0, nullptr, AUDIO_NO_TIME_LIMIT), AudioResult::ERROR_DATA_NOT_FOUND);
    EXPECT_EQ(thread.GetQueuedCount(), 0);
    EXPECT_EQ(thread.GetPostedCount(), 0);
}

TEST(AudioDispatcherTest, TokensNameTheirDispatcherAndUnregisteredOnesAreDroppedSilently) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher first, second, third;
    // Indices are handed out from 1 in the order of construction, and the declaration above
    // constructs from left to right. Adding a dispatcher in front would shift the tokens expected
    // below.
    EXPECT_EQ(first.GetIndex(), 1);
    EXPECT_EQ(second.GetIndex(), 2);
    EXPECT_EQ(cAudioMessageDispatcher::GetDispatcher(1), &first);
    EXPECT_EQ(cAudioMessageDispatcher::GetDispatcher(2), &second);
    EXPECT_EQ(third.GetIndex(), 3);
    ASSERT_TRUE(second.InitQueue(8));
    second.Start();

    cRecordingHandler handler, never;
    const int32_t id = handler.GetToken();
    // Before registration a token holds just the handler's id, with dispatcher index 0.
    EXPECT_EQ(cAudioMessageHandler::DispatcherIndexOf(id), 0);
    EXPECT_FALSE(never.IsOnOwnerThread());
    second.RegisterHandler(&handler);
    // The dispatcher index sits above the id: index 2 shifted left by 28 bits is 0x20000000, and
    // the id bits below stay as they were.
    EXPECT_EQ(handler.GetToken(), id | 0x20000000);
    EXPECT_TRUE(handler.IsOnOwnerThread());  // the test thread started the dispatcher
    first.RegisterHandler(&handler);         // a handler belongs to one dispatcher
    EXPECT_EQ(handler.GetToken(), id | 0x20000000);

    EXPECT_EQ(PostToHandler(cAudioMessage(1280), handler.GetToken()), -1);
    EXPECT_EQ(PostToHandler(cAudioMessage(1281), never.GetToken()), -1);  // index 0: no dispatcher
    // This token carries the right dispatcher index but the id of a handler that was never
    // registered, so it gets as far as the second dispatcher and is dropped there without a call
    // or a log line.
    EXPECT_EQ(second.Post(cAudioMessage(1282), never.GetToken() | 0x20000000, nullptr, AUDIO_NO_TIME_LIMIT), -1);
    second.Dispatch();
    EXPECT_EQ(handler.Kinds(), std::vector<uint32_t>{1280});
    EXPECT_TRUE(scope.Log().Lines().empty());

    // Kept because unregistering takes the index out of the handler's token; the old value stands
    // for a poster that still holds a token from before.
    const int32_t registered = handler.GetToken();
    second.UnregisterHandler(&handler);
    EXPECT_EQ(handler.GetToken(), id);
    EXPECT_FALSE(second.IsRegistered(registered));
    EXPECT_FALSE(handler.IsOnOwnerThread());
    // The old token still names the second dispatcher, but its id is no longer registered, so the
    // handler's count stays at 1 after the drain.
    PostToHandler(cAudioMessage(1283), registered);
    second.Dispatch();
    EXPECT_EQ(handler.Count(), 1u);
    EXPECT_TRUE(scope.Log().Lines().empty());

    // A token of -1 read from a message is asserted and nothing is posted through it.
    cAudioMessage message;
    // The test support records the failed assertion and lets the code run on, which is why the
    // post through the token can be checked afterwards.
    message.SetInt("ResponseHandler", -1);
    tAudioHandlerToken token;
    token.Read(message, "ResponseHandler");
    EXPECT_EQ(PostToHandler(cAudioMessage(1284), token), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("mTokenBits != INVALID_HANDLE"));
    // A token can be read from a float field too, by value and not by bit pattern. Masked to 16
    // bits the number is far below 2^24, so the float holds it exactly and the same integer comes
    // back.
    message.SetFloat("Other", static_cast<float>(registered & 0xffff));
    token.Read(message, "Other");
    EXPECT_EQ(token.mTokenBits, registered & 0xffff);

    // A handler destroyed while registered leaves the registry.
    int32_t gone = 0;
    {
        // Ends its life at the closing brace while still registered, so that its destructor has to
        // remove it; otherwise the dispatcher would keep a pointer to a dead object.
        cRecordingHandler temporary;
        second.RegisterHandler(&temporary);
        gone = temporary.GetToken();
        EXPECT_TRUE(second.IsRegistered(gone));
    }
    EXPECT_FALSE(second.IsRegistered(gone));
}

TEST(AudioDispatcherTest, MessagesPostedDuringADrainWaitForTheNextOne) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher first, dispatcher;
    // Holds up to 255 messages, enough for the 130 posted at once and the one posted from inside
    // the drain.
    ASSERT_TRUE(dispatcher.InitQueue(256));
    dispatcher.Start();
    cRecordingHandler handler;
    dispatcher.RegisterHandler(&handler);
    bool reposted = false;
    handler.mOnMessage = [&](cAudioMessage&) {
        // Limits the callback to one repost. Without the flag every handled message would post
        // another, and the counts would not settle.
        if (reposted) return;
        reposted = true;
        PostToHandler(cAudioMessage(999), handler.GetToken());
    };
    // More than two batches of 64.
    for (int32_t i = 0; i < 130; ++i) PostToHandler(cAudioMessage(100 + i), handler.GetToken());
    // The 130 messages need batches of 64, 64 and 2. The repost comes during the very first
    // message, so it is already queued when the later batches are taken and must still be left
    // alone.
    dispatcher.DispatchBatched();
    EXPECT_EQ(handler.Count(), 130u);
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1);
    dispatcher.DispatchBatched();
    ASSERT_EQ(handler.Count(), 131u);
    EXPECT_EQ(handler.Kinds().back(), 999u);
    // The kinds run from 100 to 229 in the order posted, so index 129 holds 100 + 129 = 229.
    EXPECT_EQ(handler.Kinds()[129], 229u);  // in order

    // The one-at-a-time drain does the same.
    reposted = false;
    PostToHandler(cAudioMessage(1), handler.GetToken());
    dispatcher.Dispatch();
    EXPECT_EQ(handler.Count(), 132u);
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1);
    dispatcher.Dispatch();
    EXPECT_EQ(handler.Count(), 133u);
}

// Calls HandleMessage directly on the test thread, with no thread started and no queue, so each
// kind can be checked right after the call.
TEST(AudioThreadTest, TheThreadHandsItsKindsOnAndAnswersEachOne) {
    cAudioMessagingScope scope;
    cAudioThread thread;
    cRecordingStore store;
    thread.SetStore(&store);
    struct tCase {
        uint32_t mKind;
        const char* mExpected;  // null: nothing handed on
    };
    // The numbers tell which id was used: the kinds passed on whole show the message's own request
    // id 7, while 261 and 263 take 9 from the field "ReqID". The last three kinds reach no store
    // method but must be answered all the same.
    const tCase cases[] = {{256, "store 256:7"},  {257, "store 257:7"},   {258, "store 258:7"}, {259, "store 259:7"},
                           {260, "store 260:7"},  {2048, "store 2048:7"}, {261, "track 4:9"},   {263, "position:9"},
                           {272, "category:2"},   {273, "flush:0"},       {274, "assets:3"},    {275, "bank:6"},
                           {276, "bypass 1 8:2"}, {1538, nullptr},        {2304, nullptr},      {4096, nullptr}};
    for (const tCase& c : cases) {
        cAudioMessage message(c.mKind);
        message.SetReqID(7);
        message.SetInt("ReqID", 9);
        message.SetInt("TrackID", 4);
        message.SetInt("CatID", 2);
        message.SetInt("AssetType", 3);
        message.SetInt("BankID", 6);
        message.SetInt("BypassCatID", 1);
        // A second value under the same name is added and does not replace the first: kind 276
        // hands on both 1 and 8, in this order.
        message.SetInt("BypassCatID", 8);
        // Set again now that there are fields, since the id is kept in the field list and a
        // message without one cannot carry it.
        message.SetReqID(7);
        cAudioMessage reply;
        message.SetReplyTarget(&reply);
        // Comparing the size before and after shows that a kind leads to exactly one store call,
        // or to none, and not merely that the last call looks right.
        const size_t before = store.Calls().size();
        thread.HandleMessage(message);
        const std::vector<std::string> calls = store.Calls();
        if (c.mExpected == nullptr) {
            EXPECT_EQ(calls.size(), before) << c.mKind;
        } else {
            ASSERT_EQ(calls.size(), before + 1) << c.mKind;
            EXPECT_EQ(calls.back(), c.mExpected) << c.mKind;
        }
        EXPECT_TRUE(message.IsReplied()) << c.mKind;
        EXPECT_EQ(reply.GetKind(), HashName("complete")) << c.mKind;
        // The reply is declared after the message and so is destroyed before it; clearing the
        // target keeps the message from pointing at a dead object.
        message.ClearReplyTarget();
    }
    // Defaults: no "ReqID" for 263 hands nothing on; a category of 0 and a bank of -1.
    const size_t before = store.Calls().size();
    cAudioMessage noRequest(AUDIOMSG_INIT_PLAYBACK_POSITION);
    thread.HandleMessage(noRequest);
    EXPECT_EQ(store.Calls().size(), before);
    cAudioMessage bare(AUDIOMSG_FLUSH_BANK);
    thread.HandleMessage(bare);
    EXPECT_EQ(store.Calls().back(), "bank:-1");
    EXPECT_FALSE(thread.IsShuttingDown());
    cAudioMessage shutdown(AUDIOMSG_FLUSH);
    // The flag turns a plain flush into the request to shut down. The flushes in the loop above
    // carried no such field and left the thread's state unchanged.
    shutdown.SetBool("Shutdown", true);
    thread.HandleMessage(shutdown);
    EXPECT_TRUE(thread.IsShuttingDown());

    cAudioMessage stats(AUDIOMSG_STATISTICS_SWITCH);
    stats.SetBool("State", true);
    thread.HandleMessage(stats);
    EXPECT_TRUE(thread.GetStats().mEnabled);
    EXPECT_EQ(scope.Log().LevelOf("Audio Stats enabled."), 3);
    // Without a "State" field the switch counts as off.
    cAudioMessage off(AUDIOMSG_STATISTICS_SWITCH);
    thread.HandleMessage(off);
    EXPECT_EQ(scope.Log().CountOf("Audio Stats disabled."), 1);
}

TEST(AudioThreadTest, UpdateIntervalFollowsTheRateAndTheSleepKeepsWithinIt) {
    cAudioMessagingScope scope;
    cAudioThread thread;
    // Model 0 is refused with -1 and a log line, yet the interval and the queue have been set up
    // by then. The interval is 1000 / 150 in whole milliseconds, thus 6.
    EXPECT_EQ(thread.Init(0, nullptr, 0, 150, 16), -1);
    EXPECT_EQ(scope.Log().CountOf("Audio Engine Model: Unsupported!"), 1);
    EXPECT_EQ(thread.GetUpdateIntervalMs(), 6);
    EXPECT_EQ(thread.GetQueueCapacity(), 16);
    // The sleep is what the pass left of the interval: 6 - 2 = 4. A pass of 9 has overrun and
    // sleeps 0, and a negative time, as from a clock that went back, counts as 0 and sleeps the
    // full 6.
    EXPECT_EQ(cAudioThread::GetSleepMs(2), 4);
    EXPECT_EQ(cAudioThread::GetSleepMs(9), 0);
    EXPECT_EQ(cAudioThread::GetSleepMs(-3), 6);
    EXPECT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_FLUSH), 0, false, AUDIO_NO_TIME_LIMIT), -1);  // no thread runs
    cAudioThread other;
    // A rate of 0 must not be divided by and ends in an interval of 2, and a queue size of 0 is
    // raised to 1. The interval is static, so this Init also replaces the 6 set through the first
    // thread.
    other.Init(0, nullptr, 0, 0, 0);
    EXPECT_EQ(cAudioThread::GetUpdateIntervalMs(), 2);
    EXPECT_EQ(other.GetQueueCapacity(), 1);
}

TEST(AudioThreadTest, ModulesAreInitialisedUpdatedUntilTheShutdownFlushAndShutDown) {
    cAudioMessagingScope scope;
    cRecordingModule module;
    tAudioModuleList modules;
    modules.Add(&module);
    // Takes dispatcher index 1, so the audio thread becomes dispatcher 2, the index expected in
    // the module's token.
    cAudioMessageDispatcher own;
    cAudioThread thread;
    cRecordingStore store;
    thread.SetStore(&store);
    ASSERT_GE(thread.Init(1, &modules, 0, 150, 64), 0);
    EXPECT_EQ(module.mInits, 1);
    EXPECT_EQ(cAudioMessageHandler::DispatcherIndexOf(module.GetToken()), 2);
    EXPECT_EQ(scope.Log().CountOf("Audio Engine Model: Multithreaded."), 1);
    bool timed = false;
    // The line ends in a measured time, so only its beginning is compared; rfind with position 0
    // matches at the start or not at all.
    for (const std::string& line : scope.Log().Lines())
        timed |= line.rfind("Audio thread initialization took ", 0) == 0;
    EXPECT_TRUE(timed);
    EXPECT_STREQ(GetThreadName(thread.GetThreadIndex()), "Audio Thread");
    EXPECT_EQ(GetThreadStackSize(thread.GetThreadIndex()), 0x8000u);
    EXPECT_EQ(GetThreadRequestedProcessor(thread.GetThreadIndex()), 0);

    // The pass that handles the first synchronisation ends with its update before the next pass drains the
    // second one.
    ASSERT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, AUDIO_NO_TIME_LIMIT), -1);
    ASSERT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_GE(module.mUpdates.load(), 1);
    EXPECT_GE(store.mPasses.load(), 1);

    cAudioMessage shutdown(AUDIOMSG_FLUSH);
    shutdown.SetBool("Shutdown", true);
    ASSERT_EQ(thread.PostMessage(shutdown, 0, true, AUDIO_NO_TIME_LIMIT), -1);
    // Read after the shutdown flush has been answered. The two synchronisations that follow
    // enclose at least one whole pass, so an unchanged count shows that passes no longer update
    // the modules, while the thread still drains its queue and answers.
    const int32_t updates = module.mUpdates.load();
    ASSERT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, AUDIO_NO_TIME_LIMIT), -1);
    ASSERT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_EQ(module.mUpdates.load(), updates);

    // Stop ends the thread, so the plain counters and the store's calls can be read from here on.
    // The module has been shut down once and unregistered, and releasing the instances was the
    // last thing asked of the store.
    thread.Stop();
    EXPECT_EQ(thread.GetThreadIndex(), -1);
    EXPECT_EQ(thread.GetState(), 0);
    EXPECT_EQ(module.mShutdowns, 1);
    EXPECT_EQ(cAudioMessageHandler::DispatcherIndexOf(module.GetToken()), 0);
    EXPECT_EQ(store.Calls().back(), "release:0");
    EXPECT_EQ(thread.PostMessage(cAudioMessage(AUDIOMSG_FLUSH), 0, false, AUDIO_NO_TIME_LIMIT), -1);
}

TEST(AudioThreadTest, TheStatisticsReporterPostsOnlyWhenEnabledAndRequested) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher own;
    // Puts this dispatcher in slot 0, as the engine's Init does with its own, so the reports
    // arrive in a queue the test can count and drain.
    cAudioMessageDispatcher::SetDispatcher(0, &own);
    ASSERT_TRUE(own.InitQueue(8));
    own.Start();
    cAudioThread thread;
    // Usage goes to 10 and then to 14, so current and peak are both 14, and the delta peak is the
    // larger single step, 10.
    thread.AddUsage(10);
    thread.AddUsage(4);
    // Passes until a number of reports have been made; the reporter reports at most every half second.
    auto passUntilReports = [&](int32_t reports) {
        while (thread.GetStats().mReportCount < reports) thread.UpdateEngine(ReadTimer());
    };
    passUntilReports(1);
    EXPECT_EQ(own.GetQueuedCount(), 0);  // neither enabled nor requested
    cAudioMessage enable(AUDIOMSG_STATISTICS_SWITCH);
    enable.SetBool("State", true);
    thread.HandleMessage(enable);
    passUntilReports(2);
    EXPECT_EQ(own.GetQueuedCount(), 0);  // enabled, not requested
    cAudioMessage request(AUDIOMSG_STATISTICS_REQUEST);
    thread.HandleMessage(request);
    // The third report answers the request. The fourth is there to show that the request was
    // cleared and that staying enabled does not post again.
    passUntilReports(3);
    passUntilReports(4);
    ASSERT_EQ(own.GetQueuedCount(), 1);  // the request is answered once
    const tAudioThreadStats& stats = thread.GetStats();
    EXPECT_EQ(stats.mCurrent, 14);
    EXPECT_EQ(stats.mPeak, 14);
    EXPECT_EQ(stats.mDeltaPeak, 10);
    // The running total over the reports, over half a second each.
    EXPECT_EQ(stats.mAverage, 28);
    EXPECT_GT(stats.mPassesPerSecond, 0);
    EXPECT_FALSE(stats.mRequested);
    cRecordingHandler game;
    // The handler is not registered with any dispatcher; it gets the report because a dispatcher
    // hands messages that name no handler to its forward target.
    own.SetForwardTarget(&game);
    game.mOnMessage = [&](cAudioMessage& message) {
        EXPECT_EQ(message.GetInt("OTMemStats.Current", -1), 14);
        EXPECT_EQ(message.GetInt("OTMemStats.Peak", -1), 14);
        EXPECT_EQ(message.GetInt("OTMemStats.DeltaPeak", -1), 10);
        // The 14 in use at each report, spread over half a second, makes 14 / 0.5 = 28, whatever
        // the number of reports.
        EXPECT_EQ(message.GetInt("OTMemStats.Average", -1), 28);
        EXPECT_GT(message.GetInt("FPS", -1), 0);
    };
    own.Dispatch();
    EXPECT_EQ(game.Kinds(), std::vector<uint32_t>{AUDIOMSG_STATISTICS});
}

// The audio thread started for a case, with a recording handler registered with it.
class AudioThreadRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A queue of 2048 takes the 800 posts of the largest case even if the audio thread has not
        // drained one of them. If Init fails, the body of the case is skipped.
        ASSERT_GE(mThread.Init(1, nullptr, 0, 150, 2048), 0);
        mThread.RegisterHandler(&mHandler);
    }
    void TearDown() override { mThread.Stop(); }
    // Posts to the thread itself and waits without limit. The queue is drained in order, so when
    // this returns -1, everything the caller posted earlier has been handled.
    int32_t Sync() { return mThread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, AUDIO_NO_TIME_LIMIT); }

    // The order of these members matters. The scope comes first so that its pools exist before the
    // dispatchers and outlive them; the two dispatchers get indices 1 and 2; the handler comes
    // last and is destroyed first, while the dispatcher it is registered with still exists.
    cAudioMessagingScope mScope{Pools()};
    cAudioMessageDispatcher mOwn;  // dispatcher 1, as the engine's own
    cAudioThread mThread;          // dispatcher 2
    cRecordingHandler mHandler;

private:
    static tAudioTestPools Pools() {
        tAudioTestPools pools;
        // Each waiting play holds a field list and at least one field, and up to 800 can be
        // waiting at once.
        pools.mLists = 2048;
        pools.mFields = 4096;
        return pools;
    }
};

TEST_F(AudioThreadRunTest, TwoThreadsPostingPlayAtOnceDrawDistinctIds) {
    constexpr int32_t POSTS = 400;
    // One vector for each thread, so that neither needs a lock; they are read only after both
    // joins.
    std::vector<int32_t> ids[2];
    std::atomic<int32_t> ready{0};
    auto post = [&](int32_t which) {
        // Each thread announces itself and spins until the other is there too, so that the posts
        // really overlap instead of one thread finishing before the other starts.
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int32_t i = 0; i < POSTS; ++i) {
            cAudioMessage play(AUDIOMSG_PLAY);
            // Gives the message a field list, without which the drawn id would be returned but not
            // reach the handler.
            play.SetInt("BankId", which);
            ids[which].push_back(mThread.PostMessage(play, mHandler.GetToken(), false, AUDIO_NO_TIME_LIMIT));
        }
    };
    std::thread a(post, 0), b(post, 1);
    a.join();
    b.join();
    std::set<int32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    // 800 distinct ids with 0 as the least and 799 as the greatest leave no gap and no duplicate:
    // a lost or doubled draw would change one of the three numbers.
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * POSTS));
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), 2 * POSTS - 1);
    // Everything posted before the synchronisation has been handled, each with the id its post drew.
    EXPECT_EQ(Sync(), -1);
    ASSERT_EQ(mHandler.Count(), static_cast<size_t>(2 * POSTS));
    std::set<int32_t> handled(mHandler.mRequestIds.begin(), mHandler.mRequestIds.end());
    EXPECT_EQ(handled, all);
    // The handler always ran on the audio thread, whereas the test thread, which merely registered
    // it, is not the owner.
    for (bool onOwner : mHandler.mOnOwner) EXPECT_TRUE(onOwner);
    EXPECT_FALSE(mHandler.IsOnOwnerThread());
}

TEST_F(AudioThreadRunTest, AWaitingSynchronisationReturnsAfterEverythingPostedBeforeIt) {
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_EQ(mThread.PostMessage(cAudioMessage(5000 + i), mHandler.GetToken(), false, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_EQ(Sync(), -1);
    // Checked at once, with no sleep or retry: a synchronisation that overtook earlier posts would
    // show here as a smaller count.
    EXPECT_EQ(mHandler.Count(), 300u);
}

TEST_F(AudioThreadRunTest, AWaitingPostFromTheAudioThreadToItsOwnDispatcherCompletes) {
    // Starts at 0 so that the expected -1 can only come from the inner post. Atomic, as it is
    // written on the audio thread and read here.
    std::atomic<int32_t> innerResult{0};
    std::atomic<bool> innerOnOwner{false};
    mHandler.mOnMessage = [&](cAudioMessage& message) {
        if (message.GetKind() != 1000) return;
        innerOnOwner.store(mHandler.IsOnOwnerThread());
        // The poster is the dispatcher's owner: it drains its own queue while it waits.
        cAudioMessage inner(AUDIOMSG_SYNCHRONISE);
        // The nested drain runs inside this handler's HandleMessage, with its lock held. That
        // works because the inner message goes to token 0, the thread itself; addressed to this
        // handler it would lock the same mutex twice.
        innerResult.store(mThread.PostMessage(inner, 0, true, AUDIO_NO_TIME_LIMIT));
        // A handler of its own answers a waiting poster itself.
        message.ReplyComplete();
    };
    EXPECT_EQ(mThread.PostMessage(cAudioMessage(1000), mHandler.GetToken(), true, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_EQ(innerResult.load(), -1);
    EXPECT_TRUE(innerOnOwner.load());
    // Only the outer message is listed, so the inner synchronisation was handled by the thread and
    // not by this handler.
    EXPECT_EQ(mHandler.Kinds(), std::vector<uint32_t>{1000});
}

// A handler's own answer reaches the waiting poster whole, its kind and its fields; the thread's own
// handling answers a waiting post with "complete" through the same reply.
TEST_F(AudioThreadRunTest, AHandlersAnswerReachesTheWaitingPosterWithItsFields) {
    mHandler.mOnMessage = [&](cAudioMessage& message) {
        if (message.GetKind() != 700) return;
        cAudioMessage answer(701);
        answer.SetFloat("Time", 2.5f);
        // Built from the query's field, 41 + 1 = 42, so the poster's result shows that the fields
        // travelled in both directions.
        answer.SetInt("Status", message.GetInt("ReqID", -1) + 1);
        message.Reply(answer);
    };
    cAudioMessage query(700);
    query.SetInt("ReqID", 41);
    // Starts with kind 0 so that a reply that was never written cannot pass for an answer.
    cAudioMessage reply(0);
    // The return value tells only that the wait ended well; the answer itself is in the reply,
    // filled before the post returns.
    EXPECT_EQ(mThread.Post(query, mHandler.GetToken(), &reply, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_EQ(reply.GetKind(), 701u);
    EXPECT_FLOAT_EQ(reply.GetFloat("Time", 0.0f), 2.5f);
    EXPECT_EQ(reply.GetInt("Status", 0), 42);
    // Through the thread's own handling a waiting post ends in the plain answer.
    cAudioMessage sync(AUDIOMSG_SYNCHRONISE);
    cAudioMessage done(0);
    EXPECT_EQ(mThread.Post(sync, 0, &done, AUDIO_NO_TIME_LIMIT), -1);
    EXPECT_EQ(done.GetKind(), HashName("complete"));
}

TEST_F(AudioThreadRunTest, AWaitThatTimesOutLeavesNothingForTheLateAnswerToWrite) {
    cEvent gate;
    std::atomic<bool> entered{false};
    mHandler.mOnMessage = [&](cAudioMessage& message) {
        if (message.GetKind() != 500) return;
        entered.store(true);
        // Blocks the audio thread with the handler's lock held, so the test must not ask this
        // handler for its count or kinds until the gate is open.
        gate.Wait();
    };
    EXPECT_EQ(mThread.PostMessage(cAudioMessage(500), mHandler.GetToken(), false, AUDIO_NO_TIME_LIMIT), -1);
    // The gate holds the audio thread until the wait is over, so the answer can only come late.
    cAudioMessage late(AUDIOMSG_SYNCHRONISE);
    // The field is there to give the message a list, through which the reply target is inspected
    // at the end.
    late.SetInt("Marker", 1);
    // The queue keeps its order, so this message stays behind the one held at the gate and the
    // short limit must run out.
    EXPECT_EQ(mThread.PostMessage(late, 0, true, 5), AudioResult::ERROR_MSG_TIMEOUT);
    // Must come before the synchronisation below, which waits without limit and would otherwise
    // never return.
    gate.Set();
    // The late answer found no reply target; its handling is proven by the next synchronisation, and
    // any write into the timed-out poster's stack would be reported by the sanitizer build.
    EXPECT_EQ(Sync(), -1);
    EXPECT_TRUE(entered.load());
    // The reply target is shared between poster and audio thread, so it is read under the mutex
    // that guards it.
    cMutexLock hold(GetReplyMutex());
    EXPECT_EQ(late.GetFieldList()->mReplyTarget, nullptr);
}

TEST(AudioEngineTest, TheLeastEngineStartsItsThreadAndShutsDownInOrder) {
    tAudioTestPools pools;
    // The scope makes no pools here, so the pool counts checked below come from the engine's own
    // Init.
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    cAudioEngine* engine = cAudioEngine::Create(3, nullptr);
    ASSERT_NE(engine, nullptr);
    // A second Create returns the existing engine instead of building another.
    EXPECT_EQ(cAudioEngine::Create(3, nullptr), engine);
    EXPECT_EQ(engine->GetOwnDispatcher().GetIndex(), 1);
    EXPECT_EQ(engine->GetAudioThread().GetIndex(), 2);
    ASSERT_TRUE(engine->Init(tAudioEngineConfig(), tAudioEngineOptions()));
    // The own dispatcher is reached under two indices: 1, taken at construction, and 0, set by
    // Init.
    EXPECT_EQ(cAudioMessageDispatcher::GetDispatcher(0), &engine->GetOwnDispatcher());
    EXPECT_EQ(GetFieldListPool()->GetCount(), 1024);
    EXPECT_EQ(GetFieldPool()->GetCount(), 5120);
    EXPECT_EQ(GetMessageStringPool()->GetCount(), 768);
    EXPECT_EQ(GetVariantMapNodePool()->GetCount(), 640);
    EXPECT_EQ(engine->GetOwnDispatcher().GetQueueCapacity(), 512);
    EXPECT_EQ(engine->GetAudioThread().GetQueueCapacity(), 1024);
    EXPECT_EQ(engine->GetOwnDispatcher().GetOwnerThread(), GetCurrentThreadIndex());

    // The three start-up lines, in order.
    std::vector<std::string> lines = scope.Log().Lines();
    // Gives the position of the first line that starts with the prefix, or -1. Since the first
    // position is checked to be at least 0, the two comparisons after it also fail if a line is
    // missing.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(at("Total memory used by messaging system = "), 0);
    EXPECT_GT(at("Audio Engine Model: Multithreaded."), at("Total memory used by messaging system = "));
    EXPECT_GT(at("Audio thread initialization took "), at("Audio Engine Model: Multithreaded."));

    // The game's handler: registered with the own dispatcher and its forward target.
    cRecordingHandler game;
    engine->RegisterHandler(&game);
    // Registration serves messages that carry the game's token; the forward target serves those
    // posted with token 0, such as the hardware error below.
    engine->GetOwnDispatcher().SetForwardTarget(&game);
    EXPECT_EQ(cAudioMessageHandler::DispatcherIndexOf(game.GetToken()), 1);
    EXPECT_EQ(engine->PostToOwnDispatcher(cAudioMessage(AUDIOMSG_REQ_FINISHED), game.GetToken()), -1);
    EXPECT_EQ(engine->PostToOwnDispatcher(cAudioMessage(AUDIOMSG_HARDWARE_ERROR), 0), -1);
    // A notification posted from the audio thread reaches the game on its next drain.
    cRecordingHandler relay;
    engine->GetAudioThread().RegisterHandler(&relay);
    relay.mOnMessage = [&](cAudioMessage& message) {
        // Runs on the audio thread. The notification is queued before the reply is sent, so it is
        // already in the own queue when the waiting post returns.
        PostToHandler(cAudioMessage(AUDIOMSG_REQ_FAILED), game.GetToken());
        message.ReplyComplete();
    };
    EXPECT_EQ(engine->PostMessage(cAudioMessage(42), relay.GetToken(), true), -1);
    // Waiting on the queue does not dispatch: the game has still seen nothing, although three
    // messages are there.
    EXPECT_EQ(engine->WaitForQueue(0.0f), -1);
    EXPECT_EQ(game.Count(), 0u);
    // Drains on the test thread, the dispatcher's owner, and hands the three messages over in the
    // order posted, whether they came by token, by forwarding or from the other thread.
    engine->DispatchOwnQueue();
    EXPECT_EQ(game.Kinds(),
              (std::vector<uint32_t>{AUDIOMSG_REQ_FINISHED, AUDIOMSG_HARDWARE_ERROR, AUDIOMSG_REQ_FAILED}));
    for (bool onOwner : game.mOnOwner) EXPECT_TRUE(onOwner);

    // Shutdown only puts the audio thread into its shutting-down state; the thread itself ends in
    // Stop.
    EXPECT_EQ(engine->Shutdown(), -1);
    EXPECT_TRUE(engine->GetAudioThread().IsShuttingDown());
    // Both handlers are locals of this case and are taken out of their dispatchers while those are
    // still running.
    engine->UnregisterHandler(&game);
    engine->GetAudioThread().UnregisterHandler(&relay);
    engine->Stop();
    EXPECT_EQ(engine->GetAudioThread().GetThreadIndex(), -1);
    EXPECT_FALSE(engine->GetOwnDispatcher().IsRunning());
    EXPECT_EQ(engine->PostMessage(cAudioMessage(AUDIOMSG_PLAY), 0, false), -1);
    // Takes down the engine and the pools it made, so the engine pointer must not be used after
    // this; the checks below go through the static functions.
    cAudioEngine::ShutdownAudioLibrary();
    EXPECT_EQ(cAudioEngine::Instance(), nullptr);
    EXPECT_EQ(GetFieldListPool(), nullptr);
    EXPECT_EQ(GetVariantMapNodePool(), nullptr);
    EXPECT_EQ(cAudioMessageDispatcher::GetDispatcher(0), nullptr);
    EXPECT_EQ(cAudioMessageDispatcher::GetDispatcher(1), nullptr);
    EXPECT_EQ(GetAudioLogChannel(), &scope.Log());  // the case's channel stays its own
}

}  // namespace
