// The online event tracker: what it follows and screens, its queue of twenty, the ageing of what nobody
// takes, the hold that lets only the session's critical events through, and its one handler.
#include "source/common/online/on_events/eventtracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

class cRecordingHandler : public cOnlineEventHandler {
public:
    void HandleOnlineEvent(cNetEvent& event) override { mTypes.push_back(event.GetType()); }
    std::vector<int32_t> mTypes;
};

// A platform event of the external family as its senders raise it, life counting.
cNetEvent PlatformEvent(int32_t type, int32_t value = 0) {
    cNetEvent event(type, true);
    event.mValue = value;
    return event;
}

}  // namespace

TEST(EventTracker, OnlyFollowedTypesEnterAndTheScreenedOnesOnceWhilePending) {
    cEventTracker tracker(0);
    struct tCase {
        const char* mName;
        int32_t mType;
        int32_t mValue;
        bool mQueued;
    } cases[] = {
        {"stats", EVENT_TYPE_STATS, 0, true},
        {"stats again", EVENT_TYPE_STATS, 1, false},
        {"friends result 1", EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT, 1, true},
        {"friends result 1 again", EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT, 1, false},
        {"friends result 2", EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT, 2, true},
        {"login", EVENT_TYPE_LOGIN_STATUS_CHANGE, 0, true},
        {"login again", EVENT_TYPE_LOGIN_STATUS_CHANGE, 0, true},
        {"matchmaker result (not followed)", EVENT_TYPE_MATCHMAKER_RESULT, 0, false},
        {"connection", EVENT_TYPE_CONNECTION, 0, false},
        {"connection mesh", EVENT_TYPE_CONNMESH, 0, false},
        {"topology", EVENT_TYPE_TOPOLOGY, 0, false},
        {"lost link", EVENT_TYPE_P2P_LOSTLINK, 0, false},
        {"game session", EVENT_TYPE_GAME_SESSION, 0, false},
        {"signal ready", EVENT_TYPE_P2P_SIGNAL_READY, 0, true},
        {"host declined", EVENT_TYPE_HOST_DECLINE_JOIN, 0, true},
    };
    int32_t queued = 0;
    for (const tCase& c : cases) {
        if (c.mType >= cOnlineEvent::FIRST_TYPE) {
            cOnlineEvent event(c.mType);
            event.mValue = c.mValue;
            tracker.HandleEvent(event);
        } else {
            cNetEvent event = PlatformEvent(c.mType, c.mValue);
            tracker.HandleEvent(event);
        }
        queued += c.mQueued ? 1 : 0;
        EXPECT_EQ(tracker.GetNumPending(), queued) << c.mName;
    }
    // The copies are the tracker's, of their own kind.
    EXPECT_STREQ(tracker.GetPending(queued - 1)->Describe(),
                 "EVENT_FILTER_EXTERNAL: EVENT_TYPE_HOST_DECLINE_JOIN: P2P JOINNING DECLINED: ");

    // Through the broadcaster its mask decides first: the mesh, topology and connection events never
    // reach it, and nothing does while the mask is 0.
    cEventBroadcaster broadcaster;
    cEventTracker heard(0);
    ASSERT_GE(broadcaster.AddListener(&heard), 0);
    for (int32_t type : {int32_t{EVENT_TYPE_CONNMESH}, int32_t{EVENT_TYPE_TOPOLOGY}, EVENT_TYPE_CONNECTION}) {
        cOnlineEvent event(type);
        broadcaster.RaiseEvent(event);
    }
    EXPECT_EQ(heard.GetNumPending(), 0);
    heard.SetFilterMask(0);
    cOnlineEvent ready(EVENT_TYPE_P2P_SIGNAL_READY);
    broadcaster.RaiseEvent(ready);
    EXPECT_EQ(heard.GetNumPending(), 0);
    heard.SetFilterMask(cEventTracker::RECEPTOR_MASK);
    broadcaster.RaiseEvent(ready);
    cNetEvent login = PlatformEvent(EVENT_TYPE_LOGIN_STATUS_CHANGE);
    broadcaster.RaiseEvent(login);
    EXPECT_EQ(heard.GetNumPending(), 2);
}

TEST(EventTracker, TheTwentyFirstEventIsDroppedWithItsLinesAndTheAssertion) {
    onlinetest::cRecordingSink log;
    testsupport::cAssertRecorder::Clear();
    cEventTracker tracker(0);
    for (int32_t n = 0; n < cEventTracker::MAX_EVENTS + 1; ++n) {
        cOnlineEvent event(EVENT_TYPE_P2P_CLIENT_CHANGE);
        event.mValue = n;
        tracker.HandleEvent(event);
    }
    EXPECT_EQ(tracker.GetNumPending(), cEventTracker::MAX_EVENTS);
    EXPECT_EQ(tracker.GetPending(cEventTracker::MAX_EVENTS - 1)->mValue, cEventTracker::MAX_EVENTS - 1);
    EXPECT_TRUE(log.Saw("cEventTracker::HandleEvent - too many events...yikes!  Discarding (EVENT_FILTER_EXTERNAL: "
                        "EVENT_TYPE_P2P_CLIENT_CHANGE: P2P CLIENT CHANGE: )\n"));
    size_t queuedLines = 0;
    for (size_t at = log.mText.find("\tEVENT_FILTER_EXTERNAL"); at != std::string::npos;
         at = log.mText.find("\tEVENT_FILTER_EXTERNAL", at + 1))
        ++queuedLines;
    EXPECT_EQ(queuedLines, static_cast<size_t>(cEventTracker::MAX_EVENTS));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("our event management is faulty - losing an event is dangerous!"));
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    testsupport::cAssertRecorder::Clear();
}

// Events live three updates undispatched and go at the fourth; a held tracker does not age them and
// lets only the priority events through; the hold ends at the Update after the request is withdrawn.
TEST(EventTracker, UndispatchedEventsAgeOutAndTheHoldPassesOnlyPriorityEvents) {
    cEventTracker tracker(0);
    cOnlineEvent lost(EVENT_TYPE_P2P_LOSTCLIENT);
    tracker.HandleEvent(lost);
    // Without a handler, dispatching leaves the queue as it is; the event still ages.
    tracker.DispatchEvents();
    for (int32_t update = 1; update <= 3; ++update) {
        tracker.Update();
        EXPECT_EQ(tracker.GetNumPending(), 1) << update;
    }
    tracker.Update();
    EXPECT_EQ(tracker.GetNumPending(), 0);

    cRecordingHandler handler, second;
    ASSERT_TRUE(tracker.AttachHandler(&handler));
    EXPECT_FALSE(tracker.AttachHandler(&second));
    tracker.DetachHandler(&second);
    EXPECT_EQ(tracker.GetHandler(), &handler);

    tracker.SetHold(1);
    EXPECT_TRUE(tracker.IsHeld());
    cOnlineEvent shutdown(EVENT_TYPE_P2P_SHUTDOWN), ready(EVENT_TYPE_P2P_SIGNAL_READY);
    tracker.HandleEvent(shutdown);
    tracker.HandleEvent(ready);
    tracker.DispatchEvents();
    EXPECT_EQ(handler.mTypes, std::vector<int32_t>{EVENT_TYPE_P2P_SIGNAL_READY});
    for (int32_t update = 0; update < 6; ++update) tracker.Update();
    ASSERT_EQ(tracker.GetNumPending(), 1);
    EXPECT_EQ(tracker.GetPending(0)->GetLife(), cNetEvent::INITIAL_LIFE) << "a held event does not age";
    EXPECT_EQ(tracker.GetNumDone(), 0) << "the dispatched one went at the next update";

    // Withdrawn: still held until the next Update; then the queue goes in arrival order.
    tracker.SetHold(0);
    tracker.HandleEvent(ready);
    tracker.DispatchEvents();
    EXPECT_EQ(handler.mTypes.size(), 2u);
    tracker.Update();
    EXPECT_FALSE(tracker.IsHeld());
    cNetEvent login = PlatformEvent(EVENT_TYPE_LOGIN_STATUS_CHANGE);
    tracker.HandleEvent(login);
    tracker.DispatchEvents();
    EXPECT_EQ(handler.mTypes, (std::vector<int32_t>{EVENT_TYPE_P2P_SIGNAL_READY, EVENT_TYPE_P2P_SIGNAL_READY,
                                                    EVENT_TYPE_P2P_SHUTDOWN, EVENT_TYPE_LOGIN_STATUS_CHANGE}));
    EXPECT_EQ(tracker.GetNumPending(), 0);
    EXPECT_EQ(tracker.GetNumDone(), 2);
}

// The front end's synchroniser takes the tracker's events once a frame, whether it started before the
// online object's tracker existed or after, never holds them, and lets go of a tracker that went.
TEST(EventTracker, TheFrontEndsSynchroniserAttachesOnceAndLogsEachDispatchedEvent) {
    cFESynchronizer synchroniser;
    synchroniser.Attach();
    EXPECT_FALSE(synchroniser.HasTracker());
    synchroniser.Update(0.016f);
    {
        cEventTracker tracker(0);
        cEventTracker::SetCurrent(&tracker);
        cRecordingHandler other;
        tracker.SetHold(1);
        cOnlineEvent shutdown(EVENT_TYPE_P2P_SHUTDOWN);
        tracker.HandleEvent(shutdown);
        testing::internal::CaptureStdout();
        synchroniser.Update(0.016f);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(synchroniser.HasTracker());
        EXPECT_EQ(tracker.GetHandler(), &synchroniser);
        EXPECT_FALSE(tracker.AttachHandler(&other));
        // Its request is 0: the event held before it came waits for the next Update, then goes.
        EXPECT_EQ(out.find("[FE] online event"), std::string::npos) << out;
        tracker.Update();
        testing::internal::CaptureStdout();
        synchroniser.Update(0.016f);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(
                      "[FE] online event: EVENT_FILTER_EXTERNAL: EVENT_TYPE_P2P_SHUTDOWN: P2P SHUTDOWN: "),
                  std::string::npos);
        EXPECT_EQ(tracker.GetNumPending(), 0);
    }
    // The tracker went with its online object: nothing of it is touched again.
    EXPECT_FALSE(synchroniser.HasTracker());
    synchroniser.Update(0.016f);
    synchroniser.Detach();
    EXPECT_FALSE(synchroniser.IsAttached());
}
