// The request tracker over a running engine whose audio thread hands its store messages to a recording
// store that plays a stream-like request: not ready at first, ready when the case says, with its time.
// The messages the tracker posts, the synchronous answers it reads and the notices it hears.
#include "library/audiolib/common/audiorequesttracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/testing/audiotesting.h"

namespace {

// The store side of a streamed request: what reaches it, and the tracking answers of one request.
class cStreamLikeStore : public cAudioThreadStore {
public:
    // Reached through the engine's audio thread, which SetUp points at this store. Each message
    // becomes one line of text, so a case can compare whole vectors for content and order. Fields
    // that a message lacks show as fixed fallbacks: listener=-1, paused=0, resume=0, and ReqID
    // falls back to the message's own request id.
    void HandleStoreMessage(cAudioMessage& message) override {
        char line[160];
        float fade = 0.0f;
        // Presence is kept apart from the value: a message without the field prints fade=none,
        // while a fade of zero would print 0.000000.
        const bool hasFade = message.FindFloat("FadeOutTime", &fade);
        std::snprintf(line, sizeof(line), "%u req=%d listener=%d paused=%d resume=%d fade=%s", message.GetKind(),
                      message.GetInt("ReqID", message.GetReqID()), message.GetInt("Listener", -1),
                      message.GetBool("IsPaused", false) ? 1 : 0, message.GetBool("ResumeFromQueued", false) ? 1 : 0,
                      hasFade ? std::to_string(fade).c_str() : "none");
        Note(line);
    }
    void InitPlaybackPosition(int32_t requestId) override {
        // Noted before the lock is taken, because Note locks mLock itself and a std::mutex must
        // not be locked twice by one thread.
        Note("263 req=" + std::to_string(requestId));
        std::lock_guard<std::mutex> hold(mLock);
        mTracked = requestId;
    }
    int32_t GetPlaybackTime(int32_t requestId, float* time) override {
        std::lock_guard<std::mutex> hold(mLock);
        // Until InitPlaybackPosition has named a request, mTracked is -1 and a real id gets the
        // error. A tracker that asks before the audio thread has handled its play therefore gets
        // no time.
        if (requestId != mTracked) return AudioResult::ERROR_BAD_PARAMETERS;
        *time = mTime;
        return 0;
    }
    int32_t GetRequestStatus(int32_t requestId, int32_t* status, bool* ready) override {
        std::lock_guard<std::mutex> hold(mLock);
        if (requestId != mTracked) return AudioResult::ERROR_BAD_PARAMETERS;
        *status = mReady ? 8 : 4;
        *ready = mReady;
        return 0;
    }
    // Called from the test's thread while the audio thread may be using the store, so both values
    // change under one lock.
    void Set(bool ready, float time) {
        std::lock_guard<std::mutex> hold(mLock);
        mReady = ready;
        mTime = time;
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(mLock);
        std::vector<std::string> lines;
        // The swap empties the record, so each call returns just the lines noted since the
        // previous one.
        lines.swap(mLines);
        return lines;
    }

private:
    void Note(const std::string& line) {
        std::lock_guard<std::mutex> hold(mLock);
        mLines.push_back(line);
    }
    std::mutex mLock;
    std::vector<std::string> mLines;
    int32_t mTracked = -1;
    bool mReady = false;
    float mTime = 0.0f;
};

class AudioRequestTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScope = std::make_unique<cSilentDeviceScope>();
        mEngine = mScope->Start();
        ASSERT_NE(mEngine, nullptr);
        // The recording store takes the real one's place before a tracker posts anything, and the
        // log is cleared last so that lines from starting the engine are not counted.
        mEngine->GetAudioThread().SetStore(&mStore);
        mScope->Log().Clear();
    }
    void TearDown() override {
        // The tracker goes first: destroying it while it tracks posts a stop, which needs the
        // engine. The real store is put back before the scope ends. mEngine is null if SetUp's
        // assertion failed, hence the test.
        mTracker.reset();
        if (mEngine != nullptr) mEngine->GetAudioThread().SetStore(cAudioStore::Instance());
        mScope.reset();
    }
    // What the store got since the last look, once the thread has handled everything posted.
    std::vector<std::string> Handled() {
        mEngine->WaitForQueue(0.0f);
        return mStore.Take();
    }
    // The flags alone decide how the play begins: WAIT_FOR_READY has it start paused, 0 lets it
    // start at once.
    void Start(uint32_t flags) {
        cAudioMessage play(AUDIOMSG_PLAY);
        play.SetAsset("sample_card", "cinematics.big");
        mTracker->StartTracking(play, flags);
    }
    // A notice for a request id to the tracker, drained as the game drains the engine's dispatcher.
    void Notify(uint32_t kind, int32_t requestId) {
        cAudioMessage notice(kind);
        notice.SetInt("ReqID", requestId);
        // Addressed to the tracker's token. The dispatch that follows delivers it before Notify
        // returns, so a case can check the tracker's state on its next line.
        mEngine->PostToOwnDispatcher(notice, mTracker->GetToken());
        mEngine->DispatchOwnQueue();
    }
    // The format must hold exactly one %d, since the id is the one argument passed. Parts with
    // other values are appended to the result by the caller.
    std::string Line(const char* format, int32_t id) {
        char line[160];
        std::snprintf(line, sizeof(line), format, id);
        return line;
    }

    std::unique_ptr<cSilentDeviceScope> mScope;
    cAudioEngine* mEngine = nullptr;
    cStreamLikeStore mStore;
    std::unique_ptr<cAudioRequestTracker> mTracker = std::make_unique<cAudioRequestTracker>();
};

TEST_F(AudioRequestTrackerTest, AWaitingRequestStartsPausedIsResumedOnceReadyAndEndsWithItsOwnNotice) {
    // Without a request the tracker answers with -1 and not ready; the end of this case expects
    // the same answers again.
    EXPECT_EQ(mTracker->GetPlaybackTime(), -1.0f);
    EXPECT_FALSE(mTracker->IsReady());

    Start(cAudioRequestTracker::WAIT_FOR_READY);
    const int32_t id = mTracker->GetRequestId();
    ASSERT_GE(id, 0);
    const int32_t token = mTracker->GetToken();
    EXPECT_EQ(cAudioMessageHandler::DispatcherIndexOf(token), 1) << "registered with the engine's dispatcher";
    // Order matters in this comparison: the play comes first, paused because of WAIT_FOR_READY and
    // carrying the tracker's token as its listener, and the request for a tracking record follows
    // it.
    EXPECT_EQ(Handled(), (std::vector<std::string>{Line("256 req=%d", id) + " listener=" + std::to_string(token) +
                                                       " paused=1 resume=0 fade=none",
                                                   Line("263 req=%d", id)}));
    EXPECT_EQ(mScope->Log().CountOf(Line("cAudioRequestTracker: Started tracking ReqID = %d", id)), 1);

    // Not ready: asked each time, nothing posted.
    EXPECT_FALSE(mTracker->IsReady());
    EXPECT_FALSE(mTracker->IsReady());
    // The start time stays unset while the request waits, and is set once IsReady has seen it
    // ready.
    EXPECT_EQ(mTracker->GetStartTime(), cAudioRequestTracker::NO_TIME);
    EXPECT_TRUE(Handled().empty());
    // Ready: one resume from the queue, and ready from then on without asking.
    mStore.Set(true, 1.25f);
    // The call that first sees the store ready also posts the resume. The second call must not
    // post another, which the single line expected below proves.
    EXPECT_TRUE(mTracker->IsReady());
    EXPECT_TRUE(mTracker->IsReady());
    EXPECT_NE(mTracker->GetStartTime(), cAudioRequestTracker::NO_TIME);
    EXPECT_EQ(Handled(), (std::vector<std::string>{Line("260 req=%d", id) + " listener=-1 paused=0 resume=1 fade=none"}));
    EXPECT_EQ(mScope->Log().CountOf(Line("cAudioRequestTracker - WAIT_FOR_READY complete.  ReqID = %d", id)), 1);
    EXPECT_FLOAT_EQ(mTracker->GetPlaybackTime(), 1.25f);

    mTracker->Pause();
    mTracker->Resume();
    // A plain Resume carries resume=0, unlike the resume=1 of the one that ended the wait.
    EXPECT_EQ(Handled(), (std::vector<std::string>{Line("259 req=%d", id) + " listener=-1 paused=0 resume=0 fade=none",
                                                   Line("260 req=%d", id) + " listener=-1 paused=0 resume=0 fade=none"}));

    // Another request's notice is stale; its own ends the tracking.
    Notify(AUDIOMSG_REQ_FINISHED, id - 1);
    EXPECT_EQ(mTracker->GetRequestId(), id);
    char stale[160];
    std::snprintf(stale, sizeof(stale),
                  "Warning: cAudioRequestTracker received stale finished/failed notification (Current ReqID = %d, "
                  "Stale = %d)",
                  id, id - 1);
    EXPECT_EQ(mScope->Log().CountOf(stale), 1);
    // A failed notice ends the tracking just as a finished one does; the next case covers the
    // finished one.
    Notify(AUDIOMSG_REQ_FAILED, id);
    EXPECT_EQ(mTracker->GetRequestId(), cAudioRequestTracker::NO_REQUEST);
    EXPECT_EQ(mScope->Log().CountOf(Line("cAudioRequestTracker: Stopped tracking ReqID = %d", id)), 1);
    EXPECT_EQ(mTracker->GetPlaybackTime(), -1.0f);
    EXPECT_FALSE(mTracker->IsReady());
    // Unregistered: a later notice reaches nobody.
    Notify(AUDIOMSG_REQ_FAILED, id);
    EXPECT_EQ(mScope->Log().CountOf(stale), 1);
    // With no request to name, Pause posts nothing.
    mTracker->Pause();
    EXPECT_TRUE(Handled().empty());
}

TEST_F(AudioRequestTrackerTest, StopsFadeOnlyOnceReadyAndARestartWarnsOfTheLiveRequest) {
    // All three cases stop with a fade of one second. A request still waiting to be ready drops
    // the fade and prints none. The other two keep it and print 1.000000, and the last does so
    // although the store never says ready, because without WAIT_FOR_READY there is nothing to wait
    // for.
    struct tCase {
        const char* mWhat;
        uint32_t mFlags;
        bool mMadeReady;
        const char* mFade;
    } cases[] = {
        {"waiting, not ready", cAudioRequestTracker::WAIT_FOR_READY, false, "none"},
        {"waiting, then ready", cAudioRequestTracker::WAIT_FOR_READY, true, "1.000000"},
        {"started at once", 0, false, "1.000000"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The store is shared by the cases, so the readiness left by the one before is taken back.
        mStore.Set(false, 0.0f);
        Start(c.mFlags);
        const int32_t id = mTracker->GetRequestId();
        Handled();  // the tracking record is made
        if (c.mMadeReady) {
            mStore.Set(true, 0.0f);
            // This call works only because the queue was drained above: the store refuses status
            // questions until the audio thread has given it this id.
            EXPECT_TRUE(mTracker->IsReady());
        }
        // Takes away the resume that IsReady may have posted, so that the stop is the one line
        // left to compare.
        Handled();
        mTracker->Stop(1.0f);
        const std::vector<std::string> handled = Handled();
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled[0], Line("258 req=%d", id) + " listener=-1 paused=0 resume=0 fade=" + c.mFade);
        EXPECT_EQ(mTracker->GetRequestId(), cAudioRequestTracker::NO_REQUEST);
    }

    Start(0);
    const int32_t first = mTracker->GetRequestId();
    // True although the store was last set to not ready: a request started without WAIT_FOR_READY
    // does not depend on that answer.
    EXPECT_TRUE(mTracker->IsReady());
    // Starting over a live request is allowed: it warns with the old id and goes on to track the
    // new one.
    Start(0);
    EXPECT_EQ(mScope->Log().CountOf(
                  Line("Warning: cAudioRequestTracker stopped tracking reqID = %d while it was live.", first)),
              1);
    const int32_t second = mTracker->GetRequestId();
    EXPECT_GT(second, first);
    // Still registered: its own notice reaches it.
    Notify(AUDIOMSG_REQ_FINISHED, second);
    EXPECT_EQ(mTracker->GetRequestId(), cAudioRequestTracker::NO_REQUEST);
    // Gone: a tracker destroyed while tracking stops first.
    Start(0);
    const int32_t third = mTracker->GetRequestId();
    // TearDown resets the pointer again, which does nothing once it is empty.
    mTracker.reset();
    EXPECT_EQ(mScope->Log().CountOf(Line("cAudioRequestTracker: Stopped tracking ReqID = %d", third)), 1);
}

TEST(AudioRequestTrackerWithoutEngine, APlayThatCannotBePostedLeavesItNotTracking) {
    // This scope starts no engine, so the play has nowhere to go and StartTracking gets no request
    // id.
    cAudioMessagingScope scope;
    cAudioRequestTracker tracker;
    cAudioMessage play(AUDIOMSG_PLAY);
    tracker.StartTracking(play, cAudioRequestTracker::WAIT_FOR_READY);
    EXPECT_EQ(tracker.GetRequestId(), cAudioRequestTracker::NO_REQUEST);
    EXPECT_FALSE(tracker.IsReady());
    EXPECT_EQ(tracker.GetPlaybackTime(), -1.0f);
    // The start must not be logged for a request that was never made, not even with the id -1.
    EXPECT_EQ(scope.Log().CountOf("cAudioRequestTracker: Started tracking ReqID = -1"), 0);
}

}  // namespace
