// The online event broadcaster: delivery by mask in slot order, the listener table, and the expected
// event's time-out on the broadcaster's own timer.
#include "source/common/online/on_events/eventbroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/netevent.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

// Notes its name in a shared list for every event it hears.
class cNamedListener : public cEventListener {
public:
    // The list is borrowed, not owned, so it has to outlive the listener. The tests share one list
    // among several listeners, which makes its order the order of delivery across all of them.
    cNamedListener(uint32_t mask, std::string name, std::vector<std::string>* heard)
        : cEventListener(mask), mName(std::move(name)), mHeard(heard) {}
    // Name and type are noted before the hook runs. An event sent from inside the hook therefore
    // lands in the list after the one that caused it.
    void HandleEvent(cNetEvent& event) override {
        mHeard->push_back(mName);
        mLastType = event.GetType();
        if (mOnHear) mOnHear(event);
    }
    std::string mName;
    std::vector<std::string>* mHeard;
    // Stays -1 until the first event is heard; after that it holds the type of the latest call,
    // nested ones included.
    int32_t mLastType = -1;
    // Optional: when left empty, the listener only records. A test sets it to act on the
    // broadcaster in the middle of a delivery.
    std::function<void(cNetEvent&)> mOnHear;
};

TEST(NetEvents, EachTypeReachesTheListenersOfItsMaskBits) {
    struct tCase {
        int32_t mType;
        std::vector<std::string> mHeard;
    };
    // A type may carry two mask bits: EVENT_TYPE_SOCKET reaches both 0x004 and 0x010, and the
    // names stand in the order in which the listeners were added. The types 36 and -1 lie on
    // either side of the valid range and must reach nobody.
    const tCase cases[] = {
        {EVENT_TYPE_LOGIN_STATUS_CHANGE, {"0x001"}},
        {EVENT_TYPE_DLC_REMOVED, {"0x001"}},
        {EVENT_TYPE_FRIEND_STATUS_CHANGED, {"0x002"}},
        {EVENT_TYPE_RESOURCE_RELEASED, {"0x004"}},
        {EVENT_TYPE_SOCKET, {"0x004", "0x010"}},
        {EVENT_TYPE_TIMER_ALARM, {"0x004", "0x020"}},
        {EVENT_TYPE_NETCONFIG_CABLEPULL, {"0x040"}},
        {EVENT_TYPE_NPUTIL_MANAGER, {"0x080"}},
        {EVENT_TYPE_NPUTIL_TROPHY, {"0x080"}},
        {EVENT_TYPE_NETUTIL_VOICE, {"0x100"}},
        {EVENT_TYPE_SYSUTIL_COMMON, {"0x200"}},
        {36, {}},  // past the family: no mask
        {-1, {}},
    };
    std::vector<std::string> heard;
    cEventBroadcaster broadcaster;
    std::vector<std::unique_ptr<cNamedListener>> listeners;
    // One listener for each bit, added in rising order so that slot order matches the order of
    // names in the table above. No listener has 0x008, and no case expects it.
    for (uint32_t bit : {0x001u, 0x002u, 0x004u, 0x010u, 0x020u, 0x040u, 0x080u, 0x100u, 0x200u}) {
        char name[8];
        std::snprintf(name, sizeof(name), "0x%03X", bit);
        listeners.push_back(std::make_unique<cNamedListener>(bit, name, &heard));
        ASSERT_GE(broadcaster.AddListener(listeners.back().get()), 0);
    }
    for (const tCase& entry : cases) {
        heard.clear();
        cNetEvent event(entry.mType, true);
        // The return value tells whether anyone heard the event, so it must be false exactly for
        // the cases with an empty list.
        EXPECT_EQ(broadcaster.RaiseEvent(event), !entry.mHeard.empty()) << entry.mType;
        EXPECT_EQ(heard, entry.mHeard) << entry.mType;
    }
}

TEST(NetEvents, AnEventDescribesItselfFromTheTypeTable) {
    cNetEvent alarm(EVENT_TYPE_TIMER_ALARM);
    EXPECT_STREQ(alarm.Describe(), "EVENT_FILTER_TIMER: EVENT_TYPE_TIMER_ALARM: Timer alarm");
    cNetEvent login(EVENT_TYPE_LOGIN_STATUS_CHANGE);
    EXPECT_STREQ(login.GetDescription(), "LoginStatus");
    EXPECT_STREQ(cNetEvent(EVENT_TYPE_1STPARTY_DISCONN).GetDescription(), "Disconnected From 1st Party Server");
    // A type number outside the table gets a fallback name instead of reading past its end.
    EXPECT_STREQ(cNetEvent(40).GetTypeName(), "Unknown");
    // Equal: the same type and first value.
    cNetEvent other(EVENT_TYPE_TIMER_ALARM);
    // With both values at 301 the two alarms are equal although they are separate objects;
    // changing one to 302 is enough to part them.
    alarm.mValue = other.mValue = 301;
    EXPECT_TRUE(alarm.Equals(other));
    other.mValue = 302;
    EXPECT_FALSE(alarm.Equals(other));
    EXPECT_FALSE(alarm.Equals(login));
}

TEST(EventBroadcaster, TheTableTakesSeventyFiveListenersEachOnce) {
    std::vector<std::string> heard;
    cEventBroadcaster broadcaster;
    std::vector<std::unique_ptr<cNamedListener>> listeners;
    // The bound is inclusive on purpose: it makes one listener more than the table holds, and that
    // last one is used to test the full table and later the reuse of a slot.
    for (int32_t i = 0; i <= cEventBroadcaster::MAX_LISTENERS; ++i)
        listeners.push_back(std::make_unique<cNamedListener>(EVENT_FILTER_EXTERNAL, std::to_string(i), &heard));
    for (int32_t i = 0; i < cEventBroadcaster::MAX_LISTENERS; ++i)
        ASSERT_EQ(broadcaster.AddListener(listeners[i].get()), i);
    EXPECT_EQ(broadcaster.AddListener(listeners.back().get()), -1);
    EXPECT_EQ(broadcaster.AddListener(nullptr), -1);
    // One already in answers its own slot.
    EXPECT_EQ(broadcaster.AddListener(listeners[7].get()), 7);

    int32_t slot = 7;
    // The slot is passed by reference and reset to -1, so a holder that removes twice cannot empty
    // a slot that has since gone to another listener.
    broadcaster.RemoveListener(slot);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(broadcaster.GetListener(7), nullptr);
    // A holder of -1 or of a slot outside the table empties nothing.
    for (int32_t holder : {-1, 75, 1000}) {
        broadcaster.RemoveListener(holder);
        EXPECT_EQ(holder, -1);
    }
    EXPECT_NE(broadcaster.GetListener(74), nullptr);
    // Slot 7 is the only free one, so the listener refused earlier now gets it. This also shows
    // that the bad holders above freed nothing else.
    EXPECT_EQ(broadcaster.AddListener(listeners.back().get()), 7);
}

TEST(EventBroadcaster, ListenersHearInSlotOrderAndOneTakenOutMeanwhileIsNotCalled) {
    onlinetest::cRecordingSink log;
    std::vector<std::string> heard;
    cEventBroadcaster broadcaster;
    cNamedListener first(EVENT_FILTER_EXTERNAL, "first", &heard);
    cNamedListener second(EVENT_FILTER_EXTERNAL | EVENT_FILTER_SERVER, "second", &heard);
    cNamedListener third(EVENT_FILTER_EXTERNAL, "third", &heard);
    broadcaster.AddListener(&first);
    int32_t secondSlot = broadcaster.AddListener(&second);
    int32_t thirdSlot = broadcaster.AddListener(&third);
    // The first takes the third out and answers with an event of its own, which is delivered at once.
    first.mOnHear = [&](cNetEvent& event) {
        // Only the login event is answered; the hook ignores any other type.
        if (event.GetType() != EVENT_TYPE_LOGIN_STATUS_CHANGE) return;
        // Third leaves while the login event is still being delivered and its slot has not been
        // reached, so the loop has to look at the table as it goes and not at an earlier copy.
        broadcaster.RemoveListener(thirdSlot);
        cNetEvent answer(EVENT_TYPE_FRIEND_STATUS_CHANGED, true);
        broadcaster.SendEvent(answer);
    };
    cNetEvent login(EVENT_TYPE_LOGIN_STATUS_CHANGE, true);
    EXPECT_TRUE(broadcaster.SendEvent(login));
    // First hears the login and sends its answer from inside the hook. Second hears that answer,
    // then the login once the outer delivery goes on, which gives it two entries. Third gets none.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
    // The login is second's last event, which proves that the nested answer came before it and was
    // not queued.
    EXPECT_EQ(second.mLastType, EVENT_TYPE_LOGIN_STATUS_CHANGE);
    EXPECT_TRUE(log.Saw("ONL EB: event raised EVENT_FILTER_EXTERNAL: EVENT_TYPE_LOGIN_STATUS_CHANGE: LoginStatus\n"))
        << log.mText;
    broadcaster.RemoveListener(secondSlot);
}

struct tExpectWorld {
    // The manager is built before the broadcaster, following the order of declaration, so at this
    // point it gets only the address of an object not yet constructed.
    tExpectWorld() : timers(0, 4, cTimerManager::ID_BASE, &broadcaster) {
        clock.SetMilliseconds(1000);
        // This is where the broadcaster takes its own timer from the manager; ExpectEvent depends
        // on it.
        broadcaster.SetTimerManager(&timers);
        broadcaster.AddListener(&timerListener);
    }
    onlinetest::cTestClock clock;
    std::vector<std::string> heard;
    // The broadcaster gives its timer back before the manager deletes what is left.
    cTimerManager timers;
    cEventBroadcaster broadcaster;
    cNamedListener timerListener{EVENT_FILTER_TIMER, "timer", &heard};
};

TEST(EventBroadcaster, TheExpectedEventsTimeOutTakesItsOwnAlarmAndEndsTheWait) {
    tExpectWorld world;
    const cNetTimer* own = world.broadcaster.GetTimer();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(world.timers.GetEntryName(own->GetId()), cEventBroadcaster::TIMER_NAME);
    cNetTimer* other = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "other");
    ASSERT_NE(other, nullptr);

    world.broadcaster.ExpectEvent(EVENT_TYPE_MATCHMAKER_RESULT, 500.0f);
    // Both alarms start at 1000 with 500 ms to run, so the single update at 1501 finds both due.
    other->StartAlarm(500.0f);
    EXPECT_TRUE(world.broadcaster.IsExpecting());
    EXPECT_EQ(world.broadcaster.GetExpectedType(), EVENT_TYPE_MATCHMAKER_RESULT);
    world.clock.SetMilliseconds(1501);
    world.timers.Update();
    // The other timer's alarm is heard; the broadcaster's own is not, and the wait is over.
    EXPECT_EQ(world.heard, std::vector<std::string>{"timer"});
    EXPECT_FALSE(world.broadcaster.IsExpecting());
    EXPECT_EQ(world.broadcaster.GetExpectedType(), EVENT_TYPE_NONE);
}

TEST(EventBroadcaster, ACancelledExpectationRingsNoAlarm) {
    tExpectWorld world;
    world.broadcaster.ExpectEvent(EVENT_TYPE_STATS, 500.0f);
    world.broadcaster.CancelExpectedEvent();
    EXPECT_FALSE(world.broadcaster.IsExpecting());
    // Far beyond the 1500 at which the wait would have ended, so a timer still armed would show up
    // in this update.
    world.clock.SetMilliseconds(5000);
    world.timers.Update();
    EXPECT_TRUE(world.heard.empty());
    EXPECT_FALSE(world.broadcaster.GetTimer()->IsArmed());
}

// The broadcaster gives its timer back when it goes; the manager deletes it at its next update.
TEST(EventBroadcaster, ItsOwnTimerIsGivenBackWithIt) {
    onlinetest::cTestClock clock;
    cTimerManager timers(0, 4, cTimerManager::ID_BASE, nullptr);
    {
        cEventBroadcaster broadcaster;
        broadcaster.SetTimerManager(&timers);
        // The one timer in use is the broadcaster's, taken when the manager was set.
        EXPECT_EQ(timers.GetNumUsed(), 1);
    }
    // The broadcaster is gone by now, so this update must manage without it while it clears the
    // returned timer.
    timers.Update();
    EXPECT_EQ(timers.GetNumUsed(), 0);
}

}  // namespace
