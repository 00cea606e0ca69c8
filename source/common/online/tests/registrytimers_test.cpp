// The named registry's entries and ids, and the timer manager's timers: alarms, laps, the tick's wrap,
// and the deletion of the timers given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/online/on_core/namedregistry.h"
#include "source/common/online/on_core/onlineresource.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/netevent.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

// The registry hands back the same pointer it was given, as the Find checks show, so a bare object
// with nothing but an id is enough here. The objects live on each test's stack.
class cTestResource : public cOnlineResource {
public:
    explicit cTestResource(int32_t id) : cOnlineResource(id, nullptr) {}
    int32_t GetResourceKind() const override { return 99; }
};

// Supplies the overrides a registry needs before it can be built. DeleteAll stays empty because
// the entries point at stack objects, which must not be deleted through the registry.
class cTestRegistry : public cNamedRegistry {
public:
    cTestRegistry(int32_t capacity, int32_t base) : cNamedRegistry(0, capacity, base, nullptr) {}
    bool IsReady() const override { return true; }
    void DeleteAll() override {}
    void Update() override {}
    // Returns the dump as a string of its own, so the result outlives the local buffer that Dump
    // fills.
    std::string Table() const {
        char text[cNamedRegistry::DUMP_SIZE] = {};
        Dump(text, sizeof(text));
        return text;
    }
};

// The expected texts below spell out 300, 301 and 307, so changing this value means changing them
// too.
constexpr int32_t BASE = 300;

TEST(NamedRegistry, RemovingAnEntryMovesTheLaterOnesDownAndFreesItsId) {
    cTestRegistry registry(4, BASE);
    cTestResource a(BASE), b(BASE + 1), c(BASE + 2);
    ASSERT_TRUE(registry.Register(&a, "a"));
    ASSERT_TRUE(registry.Register(&b, "b"));
    ASSERT_TRUE(registry.Register(&c, "c"));
    EXPECT_EQ(registry.GetNextFreeId(), BASE + 3);

    registry.Remove(&a);
    EXPECT_EQ(registry.GetNumUsed(), 2);
    // b and c have slid down to the first two places, and the emptied places at the end show id
    // -1. The ids do not move with the places: 302 now sits in the second place and Find still
    // returns c for it.
    EXPECT_EQ(
        registry.Table(),
        "base id:300, max resources:4, num used:2\r\n\t<301, b>\r\n\t<302, c>\r\n\t<-1, Unused>\r\n\t<-1, Unused>\r\n");
    EXPECT_EQ(registry.Find(BASE + 2), &c);
    EXPECT_EQ(registry.Find(BASE), nullptr);
    EXPECT_STREQ(registry.GetEntryName(BASE + 1), "b");

    // The first id no entry holds, from the base: the one just freed.
    registry.Remove(&b);
    registry.Register(&a, "a");
    // The entries now hold 302 and 300, in that order. The search goes by id and not by place, so
    // it passes 300 and stops at 301.
    EXPECT_EQ(registry.GetNextFreeId(), BASE + 1);
    // An object that is not held changes nothing.
    registry.Remove(&b);
    EXPECT_EQ(registry.GetNumUsed(), 2);
}

TEST(NamedRegistry, AFullRegistryRefusesAndAnOutOfRangeIdIsLoggedWithTheTable) {
    onlinetest::cRecordingSink log;
    cTestRegistry registry(2, BASE);
    // Capacity 2 from base 300 gives the range 300 to 301, so 307 lies outside while 301 stays
    // available for the third object.
    cTestResource inRange(BASE), outside(BASE + 7), third(BASE + 1);
    ASSERT_TRUE(registry.Register(&inRange, "first"));
    // Past the range: logged with the table and taken all the same.
    EXPECT_TRUE(registry.Register(&outside, "outside"));
    // The table in the log still counts one entry: it is dumped before the object with id 307 is
    // stored.
    EXPECT_TRUE(
        log.Saw("ResourceMan: resource id 307 out of bounds, dumping resource table:\n"
                "base id:300, max resources:2, num used:1\r\n\t<300, first>\r\n"))
        << log.mText;
    EXPECT_EQ(registry.Find(BASE + 7), &outside);
    // The id past the range does not count against it: 301 is still free.
    log.mText.clear();
    // The log was emptied just before, so the check on the next line sees only what GetNextFreeId
    // writes, not the earlier message about 307.
    EXPECT_EQ(registry.GetNextFreeId(), BASE + 1);
    EXPECT_FALSE(log.Saw("out of bounds"));
    // No entry is left: the third object is refused and the table is untouched.
    EXPECT_FALSE(registry.Register(&third, "third"));
    EXPECT_EQ(registry.GetNumUsed(), 2);
    EXPECT_TRUE(log.Saw("registry full")) << log.mText;
    EXPECT_EQ(registry.Find(BASE + 1), nullptr);
}

TEST(NamedRegistry, ALongNameIsCutAtThirtyOneCharacters) {
    cTestRegistry registry(1, BASE);
    cTestResource object(BASE);
    const std::string name(40, 'n');
    ASSERT_TRUE(registry.Register(&object, name.c_str()));
    EXPECT_EQ(std::string(registry.GetEntryName(BASE)), std::string(31, 'n'));
}

// ---- Timers ----

class cAlarmListener : public cEventListener {
public:
    cAlarmListener() : cEventListener(EVENT_FILTER_TIMER) {}
    // Keeps the type and the value and no reference to the event, so the tests can compare them
    // after the broadcast is over.
    void HandleEvent(cNetEvent& event) override {
        mTypes.push_back(event.GetType());
        mValues.push_back(event.mValue);
    }
    std::vector<int32_t> mTypes;
    std::vector<int32_t> mValues;
};

// The member order matters. The manager is built with the broadcaster's address, so the
// broadcaster stands before it, and since members are destroyed in reverse order the manager goes
// first. The listener is added in the constructor's body, when every member exists.
struct tTimerWorld {
    tTimerWorld() : timers(0, 8, cTimerManager::ID_BASE, &broadcaster) { slot = broadcaster.AddListener(&listener); }
    onlinetest::cTestClock clock;
    cEventBroadcaster broadcaster;
    cTimerManager timers;
    cAlarmListener listener;
    int32_t slot = -1;
};

TEST(NetTimers, AnAlarmRingsOnTheFirstUpdatePastItsDurationAcrossTheTickWrap) {
    // From a small tick, and from just before the 32-bit tick wraps.
    for (int64_t start : {int64_t{1000}, int64_t{0xFFFFF000}}) {
        tTimerWorld world;
        // The second start leaves 4096 ms before the 32-bit tick wraps, so the alarm at 5000 ms
        // falls 904 ms after the wrap. A plain comparison of tick values would ring too early or
        // too late there.
        world.clock.SetMilliseconds(start);
        cNetTimer* timer = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "alarm");
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->GetId(), cTimerManager::ID_BASE);
        EXPECT_TRUE(timer->StartAlarm(5000.0f));
        world.clock.SetMilliseconds(start + 5000);
        world.timers.Update();
        // At exactly 5000 ms the alarm is still silent: the elapsed time must exceed the duration,
        // so 5001 is the first millisecond that rings.
        EXPECT_TRUE(world.listener.mTypes.empty()) << start;
        EXPECT_TRUE(timer->IsArmed());
        EXPECT_FLOAT_EQ(timer->ElapsedSinceStart(), 5000.0f) << start;
        world.clock.SetMilliseconds(start + 5001);
        world.timers.Update();
        EXPECT_EQ(world.listener.mTypes, std::vector<int32_t>{EVENT_TYPE_TIMER_ALARM}) << start;
        // The event's value carries the timer's id, which is how a listener tells one alarm from
        // another.
        EXPECT_EQ(world.listener.mValues, std::vector<int32_t>{timer->GetId()});
        EXPECT_FALSE(timer->IsArmed());
        // Disarmed: it rings once.
        world.clock.SetMilliseconds(start + 20000);
        world.timers.Update();
        EXPECT_EQ(world.listener.mTypes.size(), 1u);
    }
}

TEST(NetTimers, LapsCountFromTheStartThenFromTheLastLapAndResetDisarms) {
    tTimerWorld world;
    // This start is 256 ms before the wrap. The first lap, at 100 ms, ends before it, and the
    // second, at 350 ms, ends 94 ms after it.
    world.clock.SetMilliseconds(0xFFFFFF00);
    cNetTimer* timer = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "laps");
    ASSERT_NE(timer, nullptr);
    timer->StartAlarm(1000.0f);
    world.clock.SetMilliseconds(0xFFFFFF00 + 100);
    EXPECT_FLOAT_EQ(timer->Lap(), 100.0f);
    world.clock.SetMilliseconds(0xFFFFFF00 + 350);
    // Elapsed only reads the time since the last lap, so the Lap that follows still gets 250. The
    // time since the start is not touched by laps: 100 + 250 = 350.
    EXPECT_FLOAT_EQ(timer->Elapsed(), 250.0f);
    EXPECT_FLOAT_EQ(timer->Lap(), 250.0f);
    EXPECT_FLOAT_EQ(timer->ElapsedSinceStart(), 350.0f);
    // A new start leaves the alarm armed; a reset disarms it.
    timer->Start();
    EXPECT_TRUE(timer->IsArmed());
    timer->Reset();
    EXPECT_FALSE(timer->IsArmed());
    // The alarm was set for 1000 ms, so at 5000 it would be long overdue. The silence comes from
    // the reset alone.
    world.clock.SetMilliseconds(0xFFFFFF00 + 5000);
    world.timers.Update();
    EXPECT_TRUE(world.listener.mTypes.empty());
}

TEST(NetTimers, TimersGivenBackAreDeletedAtTheNextUpdateOneAfterAnother) {
    onlinetest::cRecordingSink log;
    tTimerWorld world;
    cNetTimer* first = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "first");
    cNetTimer* second = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "second");
    cNetTimer* kept = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "kept");
    ASSERT_NE(kept, nullptr);
    // A kind other than KIND_TIMER is refused and takes neither an entry nor an id, so the count
    // below is still 3.
    EXPECT_EQ(world.timers.CreateTimer(1, "another kind"), nullptr);
    SafeRelease(&first);
    SafeRelease(&second);
    EXPECT_EQ(first, nullptr);
    SafeRelease(&first);  // holds none: nothing happens
    // SafeRelease clears the caller's pointer at once, but the two timers keep their entries until
    // Update runs.
    EXPECT_EQ(world.timers.GetNumUsed(), 3);
    world.timers.Update();
    // The two released timers are neighbours, the hard case for a loop over entries that close up
    // on removal: stepping on after deleting the first would pass over the second.
    EXPECT_EQ(world.timers.GetNumUsed(), 1);
    EXPECT_EQ(world.timers.Find(cTimerManager::ID_BASE + 2), kept);
    EXPECT_TRUE(log.Saw("TmrMan: deleting timer (300 - first)\nTmrMan: deleting timer (301 - second)\n")) << log.mText;
    // The freed ids are handed out again.
    cNetTimer* again = world.timers.CreateTimer(cTimerManager::KIND_TIMER, "again");
    ASSERT_NE(again, nullptr);
    // 302 is still held by the timer that was kept, and the search from the base finds 300 first.
    EXPECT_EQ(again->GetId(), cTimerManager::ID_BASE);
}

TEST(NetTimers, AFullManagerRefusesANewTimer) {
    onlinetest::cRecordingSink log;
    cEventBroadcaster broadcaster;
    cTimerManager timers(0, 2, cTimerManager::ID_BASE, &broadcaster);
    ASSERT_NE(timers.CreateTimer(cTimerManager::KIND_TIMER, "one"), nullptr);
    ASSERT_NE(timers.CreateTimer(cTimerManager::KIND_TIMER, "two"), nullptr);
    EXPECT_EQ(timers.CreateTimer(cTimerManager::KIND_TIMER, "three"), nullptr);
    EXPECT_EQ(timers.GetNumUsed(), 2);
    // With 300 and 301 held, the next id tried is 302, one past the range of a manager for two
    // timers. That is logged, and the timer is then refused because no entry is left.
    EXPECT_TRUE(log.Saw("ResourceMan: resource id 302 out of bounds")) << log.mText;
}

}  // namespace
