// The story clock: its advance at the time scale, the derived values, the save record and its reader,
// the host's synchronisation, and the story endings on one machine and on two.
#include "source/common/ai/timemanager/timemanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/fe/feservices.h"
#include "source/common/flow/flow.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::LoadInto;

// A flat copy of one sent event, holding the fields of several event types side by side. A field
// the event's type does not have keeps its default, -1 or empty, and the copy can still be read
// after the send has returned.
struct tSent {
    int32_t mType = 0;
    int32_t mAction = -1;
    int32_t mRouting = -1;
    int32_t mEndingType = -1;
    bool mAsLevel = false;
    int32_t mLevel = -1;
    std::string mName;
    uint8_t mSyncTime[cTimeManager::TIME_RECORD_BYTES] = {};
};
// RecordSent gets no test object to write to, so the fixture's tests share this one list. It
// outlives each test, which is why SetUp and the case loops clear it before counting.
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
// Installed as the send observer by the fixture. It sees events as they are sent, including those
// that a handler sends while it deals with another event, so the list keeps the order of sending.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent;
    sent.mType = event.mBroadcastType;
    sent.mRouting = event.mRoutingMode;
    // The type tag has to be checked before the cast, because static_cast does not verify what the
    // event really is.
    if (event.mBroadcastType == cMissionTriggerBroadcastEvent::TYPE) {
        const auto& trigger = static_cast<const cMissionTriggerBroadcastEvent&>(event);
        sent.mAction = trigger.mAction;
        sent.mEndingType = trigger.mEndingType;
        sent.mAsLevel = trigger.mPlayEnding;
        sent.mLevel = trigger.mLevel;
        sent.mName = trigger.mCinematicName;
        std::memcpy(sent.mSyncTime, trigger.mSyncTimeData, sizeof(sent.mSyncTime));
    } else if (event.mBroadcastType == cPlayCinematicBroadcastEvent::TYPE) {
        sent.mName = static_cast<const cPlayCinematicBroadcastEvent&>(event).mCinematicName;
    }
    Sent().push_back(sent);
}
// A negative action matches every action. Only mission triggers fill in mAction, so other types
// are counted with the default.
int32_t CountSent(int32_t type, int32_t action = -1) {
    int32_t count = 0;
    for (const tSent& sent : Sent())
        if (sent.mType == type && (action < 0 || sent.mAction == action)) ++count;
    return count;
}

// The four time fields as one value, for the tables.
struct tTime {
    int32_t mDays, mHours, mMinutes, mSeconds;
    // Compares the four fields in order, so a whole clock reading can be checked with one
    // EXPECT_EQ; the stream operator below makes a mismatch print as a time instead of raw bytes.
    bool operator==(const tTime&) const = default;
};
tTime TimeOf(const cTimeManager& clock) { return {clock.mDays, clock.mHours, clock.mMinutes, clock.mSeconds}; }
std::ostream& operator<<(std::ostream& out, const tTime& t) {
    return out << t.mDays << "d " << t.mHours << ":" << t.mMinutes << ":" << t.mSeconds;
}

// Gives each test its own game world with a reset clock and a log of its broadcasts. The time
// scale and the two story halts are static in cTimeManager and do not go away with the world, so
// TearDown has to put them back.
class TimeManager : public testing::Test {
protected:
    void SetUp() override {
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        Clock().Reset();
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        // Some tests leave the scale at 0 or at another pace; without this the clock in a later
        // test would run wrong.
        cTimeManager::SetTimeScale(cTimeManager::DEFAULT_TIME_SCALE);
        cTimeManager::SetTestStoryHalt(false);
        cTimeManager::SetMissionStoryHalt(false);
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
    }
    cTimeManager& Clock() { return *mWorld.Scene().GetAIManager()->GetTimeManager(); }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }

    // Declared before the world, so it is built first and destroyed last and covers the world's
    // whole life.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// ---- The advance ----

TEST_F(TimeManager, AFrameAddsWholeRealSecondsAtTheTimeScaleAndKeepsTheFraction) {
    const struct {
        const char* mWhat;
        float mFrame;
        int32_t mScale;
        bool mPaused, mFrozen;
        // mAdded is in game seconds, mKept in real seconds. Of a 2.5 s frame the whole 2 are
        // multiplied by 12 to give 24, and 0.5 waits for the next frame. At scale 0 the whole
        // seconds are used up all the same, so only 0.5 remains.
        int32_t mAdded;
        float mKept;
    } cases[] = {
        {"under a second adds nothing", 0.95f, 12, false, false, 0, 0.95f},
        {"1.2 s adds 12", 1.2f, 12, false, false, 12, 0.2f},
        {"2.5 s adds 24", 2.5f, 12, false, false, 24, 0.5f},
        {"the poker table's slower scale", 2.5f, 6, false, false, 12, 0.5f},
        {"a stopped scale counts nothing", 2.5f, 0, false, false, 0, 0.5f},
        {"paused: nothing, not even the fraction", 2.5f, 12, true, false, 0, 0.0f},
        {"frozen: likewise", 2.5f, 12, false, true, 0, 0.0f},
        {"a negative frame adds nothing", -5.0f, 12, false, false, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // Clears the fraction kept by the case before, which would otherwise add to this case's
        // frame.
        Clock().Reset();
        cTimeManager::SetTimeScale(c.mScale);
        Clock().mPaused = c.mPaused;
        Clock().mStopped = c.mFrozen;
        Clock().AdvanceFrame(c.mFrame);
        EXPECT_EQ(Clock().GetWholeSeconds(), c.mAdded) << c.mWhat;
        EXPECT_NEAR(Clock().GetSecondFraction(), c.mKept, 1e-5f) << c.mWhat;
        // The total includes the pending fraction at the current scale: after 1.2 s it is 12 + 12
        // * 0.2 = 14.4.
        EXPECT_NEAR(Clock().GetTotalSeconds(), c.mAdded + c.mScale * c.mKept, 1e-3f) << c.mWhat;
    }
    Clock().mStopped = false;
}

// The poker table slows and stops the clock; leaving it gives the clock its own pace back.
TEST_F(TimeManager, LeavingThePokerTableRestoresTheTimeScale) {
    // Scale 0 is the stopped clock. The value is static, so leaving the table must restore it
    // explicitly or the story would stand still from then on.
    cTimeManager::SetTimeScale(0);
    mWorld.Scene().GetAIManager()->GetPokerGameManager()->LeaveTable();
    EXPECT_EQ(cTimeManager::GetTimeScale(), cTimeManager::DEFAULT_TIME_SCALE);
}

// The clock runs only while the gameplay flow is the active flow and the game-show flow is not.
TEST_F(TimeManager, TheClockRunsOnlyInTheGameplayFlow) {
    // The active flow is a global. The test swaps in a local one and must put the saved pointer
    // back before that local object goes out of scope.
    cFlow* saved = cFlow::Instance();
    cFlow flow;
    cFlow::SetInstance(&flow);
    const struct {
        int32_t mFlow;
        int32_t mAdded;
    } cases[] = {
        {cFlow::FLOW_FE, 0}, {cFlow::FLOW_GAMEPLAY, 24}, {cFlow::FLOW_GAME_SHOW, 0}, {cFlow::FLOW_FE_TO_GAME_SHOW, 0}};
    for (const auto& c : cases) {
        Clock().Reset();
        flow.SetFlow(c.mFlow);
        // Two real seconds at the default scale give 24 game seconds when the flow lets the clock
        // run.
        Clock().Update(2.0f);
        EXPECT_EQ(Clock().GetWholeSeconds(), c.mAdded) << c.mFlow;
    }
    cFlow::SetInstance(nullptr);
    Clock().Reset();
    Clock().Update(2.0f);
    EXPECT_EQ(Clock().GetWholeSeconds(), 0) << "no flow, no gameplay";
    cFlow::SetInstance(saved);
}

TEST_F(TimeManager, SettingTheClockCarriesAndSkippingToMorningKeepsOrEndsTheDay) {
    cTimeManager& clock = Clock();
    const struct {
        const char* mWhat;
        tTime mStart;
        // Each step is a lambda without captures, so it fits a plain function pointer and the
        // table can mix different clock calls.
        void (*mStep)(cTimeManager&);
        tTime mEnd;
    } cases[] = {
        {"59 minutes and 61 seconds", {0, 0, 0, 0}, [](cTimeManager& c) { c.AdvanceTime(0, 0, 59, 61); }, {0, 1, 0, 1}},
        {"seconds carry through every field",
         {0, 23, 59, 59},
         [](cTimeManager& c) { c.AdvanceTime(0, 0, 0, 1); },
         {1, 0, 0, 0}},
        {"a huge span in bounded time",
         {0, 0, 0, 0},
         [](cTimeManager& c) { c.AdvanceTime(0, 0, 0, 2147483647); },
         {24855, 3, 14, 7}},
        {"a negative span stops at day 0",
         {0, 1, 0, 0},
         [](cTimeManager& c) { c.AdvanceTime(0, -5, 0, 0); },
         {0, 0, 0, 0}},
        {"SetClock zeroes first and carries hours into days",
         {3, 4, 5, 6},
         [](cTimeManager& c) { c.SetClock(0, 25, 0, 0); },
         {1, 1, 0, 0}},
        {"SetTime from seconds since day 0", {3, 4, 5, 6}, [](cTimeManager& c) { c.SetTime(90061); }, {1, 1, 1, 1}},
        {"AddHours", {0, 20, 0, 0}, [](cTimeManager& c) { c.AddHours(30); }, {2, 2, 0, 0}},
        {"morning at 08:30 is this day's", {2, 8, 30, 0}, [](cTimeManager& c) { c.SkipToMorning(); }, {2, 7, 0, 0}},
        {"morning at 09:00 is the next day's", {2, 9, 0, 0}, [](cTimeManager& c) { c.SkipToMorning(); }, {3, 7, 0, 0}},
    };
    for (const auto& c : cases) {
        // Every case starts from a set time, so the result depends on its step alone. The largest
        // int is 24855 days plus 11647 s, that is 3:14:07; 90061 s is one day, one hour, one
        // minute and one second; 20 h plus 30 h is 2 days and 2 h.
        clock.SetClock(c.mStart.mDays, c.mStart.mHours, c.mStart.mMinutes, c.mStart.mSeconds);
        c.mStep(clock);
        // Skipping to the morning can turn the clock back: 08:30 becomes 07:00 of the same day,
        // while 09:00 goes forward to 07:00 of the next.
        EXPECT_EQ(TimeOf(clock), c.mEnd) << c.mWhat;
    }
}

TEST_F(TimeManager, TheDialNightCalendarAndCountdownsFollowTheClock) {
    cTimeManager& clock = Clock();
    const struct {
        tTime mTime;
        bool mPrologue;
        int32_t mHour12;
        bool mAM, mNight;
        // Countdowns in seconds. The story ends 103 h after day 0, on day 4 at 07:00, and the
        // early deadline is at 81 h, day 3 at 09:00. In the prologue all three run to 19:00 of day
        // 0. Past the mark they stay at 0, as on day 5.
        int32_t mCalendar, mUntilEnd, mUntilEarly, mUntilLate;
    } cases[] = {
        {{0, 0, 0, 0}, false, 12, true, true, 25, 370800, 81 * 3600, 103 * 3600},
        {{0, 12, 0, 0}, false, 12, false, false, 25, 370800 - 43200, 81 * 3600 - 43200, 103 * 3600 - 43200},
        {{0, 18, 59, 0}, false, 6, false, false, 25, 370800 - 68340, 223260, 302460},
        {{0, 19, 0, 0}, false, 7, false, true, 25, 302400, 223200, 302400},
        {{1, 6, 59, 0}, false, 6, true, true, 26, 370800 - 111540, 180060, 259260},
        {{1, 7, 0, 0}, false, 7, true, false, 26, 259200, 180000, 259200},
        {{5, 0, 0, 0}, false, 12, true, true, 30, 0, 0, 0},
        {{0, 0, 0, 0}, true, 12, true, true, 12, 68400, 68400, 68400},
        {{0, 20, 0, 0}, true, 8, false, true, 12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The prologue switch is a global setting that changes the calendar day and the
        // countdowns, so every case sets it and it is cleared after the loop.
        gConfig.enable_prolog_experience = c.mPrologue ? 1 : 0;
        clock.SetClock(c.mTime.mDays, c.mTime.mHours, c.mTime.mMinutes, c.mTime.mSeconds);
        // The dial has no 0: both midnight and noon read 12, and only IsAM tells them apart.
        EXPECT_EQ(clock.GetHour12(), c.mHour12) << c.mTime;
        EXPECT_EQ(clock.IsAM(), c.mAM) << c.mTime;
        // Night runs from 19:00 up to but not including 07:00: 18:59 and 07:00 are day, 19:00 and
        // 06:59 are night.
        EXPECT_EQ(clock.IsNightTime(), c.mNight) << c.mTime;
        EXPECT_EQ(clock.GetCalendarDay(), c.mCalendar) << c.mTime;
        EXPECT_EQ(clock.GetSecondsUntilStoryEnd(), c.mUntilEnd) << c.mTime;
        // What is left after the full hours, in minutes: 302460 s is 84 h and 60 s, so 1.
        EXPECT_EQ(clock.GetMinutesOfRemainingHour(), c.mUntilEnd % 3600 / 60) << c.mTime;
        EXPECT_EQ(clock.GetSecondsUntilDeadlineHour(true), c.mUntilEarly) << c.mTime;
        EXPECT_EQ(clock.GetSecondsUntilDeadlineHour(false), c.mUntilLate) << c.mTime;
    }
    gConfig.enable_prolog_experience = 0;
    // 21:00 would be night on another level, so the answer below can come only from the arena.
    clock.SetClock(0, 21, 0, 0);
    mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_ARENA_MINIGAMES, 0, 0, 0, 0);
    // Makes the world's level the global one for this check; it is cleared again so that no
    // pointer to it outlives the world.
    cLevel::SetInstance(mWorld.Scene().GetAIManager()->GetLevel());
    EXPECT_FALSE(clock.IsNightTime()) << "never night in the minigame arena";
    cLevel::SetInstance(nullptr);
}

TEST_F(TimeManager, TheDebugTextShowsTheDayFromOneAndTheTime) {
    // mDays counts from 0, so day 2 is shown as day 3.
    Clock().SetClock(2, 7, 5, 9);
    char line[48];
    Clock().FormatDebugLine(line, sizeof(line));
    EXPECT_STREQ(line, "Game Day 3 07:05:09");
    tDebugTextCursor cursor;
    Clock().DebugText(0, &cursor, 0.1f);
    // FormatDebugLine works whatever the switch says, but DebugText stores its line only while the
    // switch is on.
    EXPECT_STREQ(Clock().GetDebugLine(), "") << "the switch is off";
    cTimeManager::SetDebugText(true);
    Clock().DebugText(0, &cursor, 0.1f);
    cTimeManager::SetDebugText(false);
    EXPECT_STREQ(Clock().GetDebugLine(), "Game Day 3 07:05:09");
}

// ---- The save record ----

std::vector<uint8_t> Written(cTimeManager& clock, uint32_t flags) {
    // Saves the clock into memory and returns the bytes. The cursor must end at the number of
    // bytes written, since whatever follows in a save would start from it.
    missiontest::cMemoryStream stream;
    uint32_t cursor = 0;
    EXPECT_TRUE(clock.Serialise(&stream, &cursor, flags));
    EXPECT_EQ(cursor, stream.mBytes.size());
    return stream.mBytes;
}
// Reads the bytes back through the same Serialise call, with the stream in reading mode and the
// cursor at 0. The result is returned rather than checked, because the malformed records are
// expected to fail.
bool ReadInto(cTimeManager& clock, const std::vector<uint8_t>& bytes, uint32_t flags, uint32_t* cursor) {
    missiontest::cMemoryStream stream;
    stream.mBytes = bytes;
    stream.mReading = true;
    *cursor = 0;
    return clock.Serialise(&stream, cursor, flags);
}

TEST_F(TimeManager, TheSaveRecordKeepsTheClockAndItsTimeOnlyFormTheFourTimeFields) {
    cTimeManager& clock = Clock();
    clock.SetClock(3, 22, 41, 7);
    clock.mPaused = true;
    clock.mGameOver = true;
    clock.mEndingAsLevel = true;
    clock.mEndingType = 3;
    const std::vector<uint8_t> full = Written(clock, 0);
    const std::vector<uint8_t> timeOnly = Written(clock, cTimeManager::SERIALISE_TIME_ONLY);
    ASSERT_EQ(full.size(), 25u);
    ASSERT_EQ(timeOnly.size(), 16u);
    // The layout is four 4-byte time fields, low byte first, then five one-byte switches, then the
    // 4-byte ending type: 16 + 5 + 4 = 25. The time-only form is exactly the first 16 bytes, so
    // changing the order breaks both.
    const uint8_t expected[25] = {3, 0, 0, 0, 22, 0, 0, 0, 41, 0, 0, 0, 7, 0, 0, 0, 1, 1, 1, 0, 1, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(full.data(), expected, 25), 0);
    EXPECT_EQ(std::memcmp(timeOnly.data(), expected, 16), 0);
    // Clears the clock, so whatever it holds afterwards must have come from the record.
    clock.Reset();
    uint32_t cursor = 0;
    // Without the apply flag the read still succeeds and moves the cursor by the full 25 bytes, so
    // a caller can step over the record to what follows.
    ASSERT_TRUE(ReadInto(clock, full, 0, &cursor));
    EXPECT_EQ(TimeOf(clock), (tTime{0, 0, 0, 0})) << "without the apply flag the record is read past";
    EXPECT_EQ(cursor, 25u);
    ASSERT_TRUE(ReadInto(clock, full, cTimeManager::SERIALISE_APPLY, &cursor));
    EXPECT_EQ(TimeOf(clock), (tTime{3, 22, 41, 7}));
    EXPECT_TRUE(clock.mPaused && clock.mGameOver && clock.mEndingAsLevel && !clock.mFinalPhase);
    EXPECT_EQ(clock.mEndingType, 3);
    // After the reset mGameOver is false; it staying false shows that the time-only read did not
    // touch it.
    clock.Reset();
    ASSERT_TRUE(ReadInto(clock, timeOnly, cTimeManager::SERIALISE_APPLY | cTimeManager::SERIALISE_TIME_ONLY, &cursor));
    EXPECT_EQ(TimeOf(clock), (tTime{3, 22, 41, 7}));
    EXPECT_FALSE(clock.mGameOver) << "the time-only form leaves the switches";
}

// A record out of range anywhere, or cut short, applies nothing and fails, logged.
TEST_F(TimeManager, AMalformedSaveRecordAppliesNothing) {
    cTimeManager& clock = Clock();
    clock.SetClock(1, 2, 3, 4);
    const std::vector<uint8_t> good = Written(clock, 0);
    const struct {
        const char* mWhat;
        // Offset of the byte to overwrite. Offset 3 is the high byte of the day, so 0x80 makes it
        // negative; offset 21 is the low byte of the ending type, whose values run from 0 to 5.
        size_t mAt;
        uint8_t mValue;
        size_t mLength;
    } cases[] = {
        {"a negative day", 3, 0x80, 25}, {"hour 24", 4, 24, 25},       {"minute 60", 8, 60, 25},
        {"second 60", 12, 60, 25},       {"a switch of 2", 18, 2, 25}, {"ending type 6", 21, 6, 25},
        {"cut short", 0, 1, 24},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        // The cut-short case writes 1 over a day that is already 1, so its missing last byte is
        // the only thing wrong with it.
        bad[c.mAt] = c.mValue;
        bad.resize(c.mLength);
        // A time different from the record's in every field, so even a partly applied record would
        // show.
        clock.SetClock(5, 6, 7, 8);
        uint32_t cursor = 0;
        // The log goes to standard output, so it is captured around the read and searched for the
        // clock's message.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadInto(clock, bad, cTimeManager::SERIALISE_APPLY, &cursor)) << c.mWhat;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("[CLOCK] The clock record"), std::string::npos) << c.mWhat;
        // A failed read leaves the cursor at the start of the record, even when the bad field
        // comes late in it.
        EXPECT_EQ(cursor, 0u) << c.mWhat;
        EXPECT_EQ(TimeOf(clock), (tTime{5, 6, 7, 8})) << c.mWhat;
    }
}

// ---- The synchronisation ----

// While paused no real time counts toward the sync; running, the sync goes out in the first frame
// with a whole second after its timer passes 300, carrying the time before that frame's count.
TEST_F(TimeManager, TheHostSendsTheTimeRecordOnceItsSyncTimerPassesThreeHundredSeconds) {
    cTimeManager& clock = Clock();
    clock.mPaused = true;
    // 400 s would be well past the mark if paused time counted, so no event may go out here.
    for (int32_t i = 0; i < 400; ++i) clock.AdvanceFrame(1.0f);
    EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 8), 0);
    clock.mPaused = false;
    // 300 s in quarter frames: the timer is at the mark, not past it.
    for (int32_t i = 0; i < 1200; ++i) clock.AdvanceFrame(0.25f);
    // Quarter seconds are exact in a float, so the timer holds exactly 300. The comparison is
    // strict, and nothing is sent yet.
    EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 8), 0);
    clock.AdvanceFrame(0.5f);  // past 300, but the fraction holds no whole second yet
    EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 8), 0);
    const tTime before = TimeOf(clock);
    // 300 real seconds at scale 12 make 3600 game seconds, one hour.
    EXPECT_EQ(before, (tTime{0, 1, 0, 0}));
    // This half completes the 301st second, so the sync goes out now. It carries the hour from
    // before this frame, not the 12 s the frame adds.
    clock.AdvanceFrame(0.5f);
    ASSERT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 8), 1);
    const tSent& sync = Sent().back();
    EXPECT_EQ(sync.mRouting, BROADCAST_HOST_ONLY);
    const uint8_t expected[16] = {uint8_t(before.mDays),    0, 0, 0, uint8_t(before.mHours),   0, 0, 0,
                                  uint8_t(before.mMinutes), 0, 0, 0, uint8_t(before.mSeconds), 0, 0, 0};
    EXPECT_EQ(std::memcmp(sync.mSyncTime, expected, 16), 0);
    // 301 * 12 is 3612, while the event says 3600. Had the host applied its own event, the frame's
    // 12 s would be lost.
    EXPECT_EQ(clock.GetWholeSeconds(), 301 * 12) << "the host's own copy of the event does not set it back";
    // The timer starts again from 0 after a send, so the next sync needs another 300 s to pass.
    EXPECT_FLOAT_EQ(clock.GetSyncTimer(), 0.0f);
}

// ---- The story endings ----

// The five key missions, each with a start time and a duration (seconds from day 0).
const char* const KEY_MISSIONS =
    "cMissionDefinition Overtime { StartTime = 300000 Duration = 36000 }\n"
    "cMissionDefinition TheFacts { StartTime = 280000 Duration = 20000 }\n"
    "cMissionDefinition Quellix5 { StartTime = 200000 Duration = 36000 }\n"
    "cMissionDefinition Quellix4GiveQuellix1 { StartTime = 100000 Duration = 36000 }\n"
    "cMissionDefinition Case6-1 { StartTime = 230000 Duration = 20000 }\n";

TEST_F(TimeManager, TheEndingPointsChooseTheEndingByTheKeyMissions) {
    constexpr int32_t S = cMission::STATE_SUCCEEDED, F = cMission::STATE_FAILED, W = cMission::STATE_WAITING;
    // One story situation and the ending expected from it. Rows marked A start outside the final
    // phase, rows marked B inside it.
    const struct tCase {
        const char* mWhat;
        // Seconds from day 0, set against each mission's StartTime + Duration. Case6-1 ends at
        // 230000 + 20000 = 250000, and TheFacts at 280000 + 20000 = 300000, which is why 300001
        // counts as late.
        int32_t mNow;
        bool mFinalPhase;
        // Indexed like GetKeyMission, so a change in that order would give the states to the wrong
        // missions.
        int32_t mStates[5];  // Overtime, TheFacts, Quellix5, Quellix4GiveQuellix1, Case6-1
        bool mIntact, mAbandoned;
        int32_t mLevel;
        int32_t mType;  // -1: none
        // The type alone does not identify an ending: type 0 is the battle level after a failed
        // Overtime, but also the cinematic 075_ending_f in the safe house.
        bool mAsLevel;
        const char* mPlays;  // the cinematic, or the level's name
        bool mFinalPhaseAfter;
    } cases[] = {
        {"A: intact, nothing failed",
         250002,
         false,
         {W, W, W, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         -1,
         false,
         "",
         true},
        {"A: before Case6-1's end",
         250000,
         false,
         {W, W, W, W, W},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         -1,
         false,
         "",
         false},
        {"B: Overtime succeeded",
         290000,
         true,
         {S, W, W, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         5,
         false,
         "067_kc_boss_death",
         true},
        {"B: Overtime failed",
         290000,
         true,
         {F, W, W, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         0,
         true,
         "LEVEL_KCOT_BATTLE",
         true},
        {"B: TheFacts late",
         300001,
         true,
         {W, W, W, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         3,
         true,
         "LEVEL_GLIMMER_EXTERIOR",
         true},
        {"B: TheFacts done in time waits",
         290000,
         true,
         {W, W, W, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         -1,
         false,
         "",
         true},
        {"B: TheFacts succeeded, Quellix5 failed",
         300001,
         true,
         {W, S, F, W, S},
         true,
         false,
         LEVEL_SOUTH_PLAZA,
         4,
         false,
         "070_ending_b",
         true},
        {"A: story broken outside the safe house",
         1000,
         false,
         {W, W, W, W, W},
         false,
         false,
         LEVEL_SOUTH_PLAZA,
         1,
         false,
         "073_ending_e1",
         false},
        {"A: abandoned in the safe house",
         1000,
         false,
         {W, W, W, W, W},
         false,
         true,
         LEVEL_SAFEHOUSE,
         0,
         false,
         "075_ending_f",
         false},
        {"A: Quellix4 failed in the prologue safe house",
         1000,
         false,
         {W, W, W, F, W},
         true,
         false,
         LEVEL_PROLOGUE_SAFEHOUSE,
         0,
         false,
         "075_ending_f",
         false},
        {"A: Case6-1 failed in the safe house",
         1000,
         false,
         {W, W, W, W, F},
         true,
         false,
         LEVEL_SAFEHOUSE,
         2,
         false,
         "072_ending_d",
         false},
    };
    LoadInto(mWorld.Scene(), KEY_MISSIONS);
    // The loop dereferences all five key missions, so the test stops here if the last one was not
    // loaded.
    ASSERT_NE(Missions().GetKeyMission(4), nullptr);
    for (const tCase& c : cases) {
        Sent().clear();
        // The clock is reset before the case's time and phase are set; otherwise the game over of
        // the previous ending would block this one.
        Clock().Reset();
        Clock().SetTime(c.mNow);
        Clock().mFinalPhase = c.mFinalPhase;
        // The front end's flag is raised first, so that an ending can be seen to clear it and a
        // case without an ending to keep it.
        feservices::SetGameStateFlag(true);
        for (int32_t k = 0; k < 5; ++k) Missions().GetKeyMission(k)->mState = c.mStates[k];
        Missions().SetStoryIntact(c.mIntact);
        Missions().mStoryAbandoned = c.mAbandoned;
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(c.mLevel, 0, 0, 0, 0);
        // Offline the ending event is handled as soon as it is sent, so its effects on the clock
        // can be checked right after this call.
        Clock().CheckStoryEndings();
        EXPECT_EQ(Clock().mFinalPhase, c.mFinalPhaseAfter) << c.mWhat;
        if (c.mType < 0) {
            EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 11), 0) << c.mWhat;
            EXPECT_FALSE(Clock().mGameOver) << c.mWhat;
            EXPECT_TRUE(feservices::IsGameStateFlagSet()) << "no ending keeps the front end's flag: " << c.mWhat;
            // The flag is global, so it is lowered by hand where no ending did it.
            feservices::SetGameStateFlag(false);
            continue;
        }
        // Asserted rather than expected, because the next line reads the first entry of the list.
        ASSERT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 11), 1) << c.mWhat;
        // The ending trigger comes first; the cinematic and quit events are sent afterwards, while
        // it is handled.
        const tSent& ending = Sent().front();
        EXPECT_EQ(ending.mRouting, BROADCAST_NORMAL) << c.mWhat;
        EXPECT_EQ(ending.mEndingType, c.mType) << c.mWhat;
        EXPECT_EQ(ending.mAsLevel, c.mAsLevel) << c.mWhat;
        // A level ending carries a level number, which is turned into its name so that both kinds
        // compare against the same column.
        EXPECT_EQ(c.mAsLevel ? std::string(GetLevelName(ending.mLevel)) : ending.mName, c.mPlays) << c.mWhat;
        // The event's own handler started it here: game over, and the cinematic for this machine.
        EXPECT_TRUE(Clock().mGameOver) << c.mWhat;
        EXPECT_EQ(Clock().mEndingType, c.mType) << c.mWhat;
        EXPECT_EQ(Clock().mEndingAsLevel, c.mAsLevel) << c.mWhat;
        // Only the type 0 ending played as a level means that Overtime was failed; the type 0
        // cinematic leaves this false.
        EXPECT_EQ(Clock().mOvertimeFailed, c.mType == 0 && c.mAsLevel) << c.mWhat;
        // A level ending sends no cinematic at this point; that waits for OnLevelReady once the
        // level is there.
        EXPECT_EQ(CountSent(cPlayCinematicBroadcastEvent::TYPE), c.mAsLevel ? 0 : 1) << c.mWhat;
        EXPECT_EQ(CountSent(cQuitOnlineBroadcastEvent::TYPE), 1) << "offline: " << c.mWhat;
        EXPECT_FALSE(feservices::IsGameStateFlagSet()) << "the front end's flag, offline: " << c.mWhat;
        // Game over: no second ending.
        Sent().clear();
        // The mission states that led to the ending still hold, so only mGameOver can stop a
        // second one.
        Clock().CheckStoryEndings();
        EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 11), 0) << c.mWhat;
    }
}

// Once an ending has started, the missions stand still: one that would start at once waits.
TEST_F(TimeManager, OnceTheGameIsOverNoMissionStarts) {
    LoadInto(mWorld.Scene(), "cMissionDefinition Soon { MissionType = 8 WaitUntilEnd = \"true\" Duration = 36000 }\n");
    Clock().mGameOver = true;
    // The same two updates start the mission once the flag is off, so it waiting here is due to
    // the game being over and not to too few updates.
    Missions().UpdateStore(0.1f);
    Missions().UpdateStore(0.1f);
    EXPECT_EQ(Missions().FindMission("Soon")->mState, cMission::STATE_WAITING);
    Clock().mGameOver = false;
    Missions().UpdateStore(0.1f);
    Missions().UpdateStore(0.1f);
    EXPECT_EQ(Missions().FindMission("Soon")->mState, cMission::STATE_RUNNING);
}

// An ending played as a level plays its cinematic once, when that level is first ready; others play
// nothing.
TEST_F(TimeManager, AnEndingLevelPlaysItsCinematicOnceTheLevelIsReady) {
    const struct {
        int32_t mType;
        bool mAsLevel;
        // nullptr means the level coming up plays nothing: type 5 has no cinematic for it, and
        // type 0 has one only when the ending is a level.
        const char* mCinematic;
    } cases[] = {{0, true, "063a_ending_a2"}, {3, true, "071_ending_c"}, {5, true, nullptr}, {0, false, nullptr}};
    for (const auto& c : cases) {
        Sent().clear();
        Clock().Reset();
        // The ending state is written straight into the clock, so the test covers OnLevelReady
        // without choosing or sending an ending first.
        Clock().mGameOver = true;
        Clock().mEndingType = c.mType;
        Clock().mEndingAsLevel = c.mAsLevel;
        Clock().OnLevelReady();
        if (c.mCinematic == nullptr) {
            EXPECT_EQ(CountSent(cPlayCinematicBroadcastEvent::TYPE), 0) << c.mType;
            continue;
        }
        ASSERT_EQ(CountSent(cPlayCinematicBroadcastEvent::TYPE), 1) << c.mType;
        // Reading the first entry relies on the assert above having found one.
        EXPECT_EQ(Sent().front().mName, c.mCinematic);
        EXPECT_EQ(Sent().front().mRouting, BROADCAST_NORMAL);
        // The ending level readied again (a restart, a joining player) does not replay it.
        Clock().OnLevelReady();
        Clock().OnLevelReady();
        EXPECT_EQ(CountSent(cPlayCinematicBroadcastEvent::TYPE), 1) << c.mType;
    }
}

// No ending is chosen in the prologue, under a story halt, or on a network client.
TEST_F(TimeManager, TheEndingCheckStandsStillInThePrologueUnderAHaltAndOnAClient) {
    LoadInto(mWorld.Scene(), KEY_MISSIONS);
    // A broken story would end the game at once, so each case that stays quiet does so because of
    // its own halt.
    Missions().SetStoryIntact(false);
    const struct {
        const char* mWhat;
        // Called with true before the check and with false after it, so one halt does not leak
        // into the next case. For the client case this flips the session state and then makes this
        // machine the host again.
        void (*mSet)(cMissionManager&, bool);
    } cases[] = {
        {"the prologue", [](cMissionManager& m, bool on) { m.SetCurrentModule(on ? 1 : 0); }},
        {"the mission's halt", [](cMissionManager&, bool on) { cTimeManager::SetMissionStoryHalt(on); }},
        {"the test interpreter's halt", [](cMissionManager&, bool on) { cTimeManager::SetTestStoryHalt(on); }},
        {"a client", [](cMissionManager&, bool on) { SetOnlineSessionState(!on, nullptr); }},
    };
    for (const auto& c : cases) {
        Sent().clear();
        Clock().Reset();
        c.mSet(Missions(), true);
        Clock().CheckStoryEndings();
        c.mSet(Missions(), false);
        EXPECT_EQ(CountSent(cMissionTriggerBroadcastEvent::TYPE, 11), 0) << c.mWhat;
        EXPECT_FALSE(Clock().mGameOver) << c.mWhat;
    }
    // The control run: the same situation with nothing holding it back must end the game, or the
    // quiet cases above would prove nothing.
    Clock().CheckStoryEndings();
    EXPECT_TRUE(Clock().mGameOver) << "with all of them off the broken story ends";
}

TEST_F(TimeManager, TheTelemetryLetterCountsDownFromE) {
    // The letter is 'E' minus the type, so type 5 gives '@', the character before 'A'.
    const char letters[] = {'E', 'D', 'C', 'B', 'A', '@'};
    for (int32_t type = 0; type < 6; ++type) EXPECT_EQ(cTimeManager::GetEndingLetter(type), letters[type]);
}

// ---- Two machines ----

// The client takes the host's time from the sync event; a time record or an ending from the client
// is not taken by the host, nor one out of range by the client.
TEST(TimeManagerTwoMachines, TheClientTakesTheHostsTimeAndTheHostTakesNoneFromTheClient) {
    gametest::cTwoSceneSession session;
    // Index 0 is the host and index 1 the client, matching the scene numbers of the session.
    cTimeManager* clocks[2] = {session.Scene(0).GetAIManager()->GetTimeManager(),
                               session.Scene(1).GetAIManager()->GetTimeManager()};
    for (cTimeManager* clock : clocks) clock->Reset();
    // The two clocks start on different times, so the client can end up on the host's time only by
    // taking it from the event.
    clocks[0]->SetClock(1, 10, 20, 30);
    clocks[1]->SetClock(0, 3, 0, 0);
    testing::internal::CaptureStdout();
    // Runs the frames as the host machine. The first 300 bring the sync timer to its mark, and the
    // 301st passes it and sends.
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        for (int32_t i = 0; i < 301; ++i) clocks[0]->AdvanceFrame(1.0f);
    });
    EXPECT_EQ(clocks[0]->GetSyncsSent(), 1);
    // Delivers the waiting events between the machines; until then the client still has its own
    // time.
    session.Pump();
    // 301 s at scale 12 are 3612 game seconds, or 1:00:12, added to 10:20:30. The client lacks the
    // last 12 s because the record was taken before that frame's count.
    EXPECT_EQ(TimeOf(*clocks[0]), (tTime{1, 11, 20, 42}));
    EXPECT_EQ(TimeOf(*clocks[1]), (tTime{1, 11, 20, 30})) << "the host's time before its 301st second";
    // The client's own sync, a client's ending and an out-of-range time do not pass.
    cMissionTriggerBroadcastEvent sync;
    // 05:00 on day 0 is a valid time, so the host can turn it down only because of who sent it.
    // The ending sent next is valid in the same way.
    const uint8_t late[16] = {0, 0, 0, 0, 5, 0, 0, 0};
    sync.SetSyncTime(late, 16);
    session.Send(gametest::cTwoSceneSession::CLIENT, sync);
    cMissionTriggerBroadcastEvent ending;
    ending.SetEndingCinematic(2, "072_ending_d");
    session.Send(gametest::cTwoSceneSession::CLIENT, ending);
    session.Pump();
    EXPECT_EQ(TimeOf(*clocks[0]), (tTime{1, 11, 20, 42}));
    EXPECT_FALSE(clocks[0]->mGameOver);
    cMissionTriggerBroadcastEvent wrong;
    // Hour 25 comes from the host, so the sender is accepted and the range check alone must refuse
    // it.
    const uint8_t hour25[16] = {0, 0, 0, 0, 25, 0, 0, 0};
    wrong.SetSyncTime(hour25, 16);
    session.Send(gametest::cTwoSceneSession::HOST, wrong);
    cMissionTriggerBroadcastEvent badEnding;
    // LEVEL_COUNT is one past the last level, the smallest level number that is out of range; the
    // log prints it as 83.
    badEnding.SetEndingLevel(2, LEVEL_COUNT);
    session.Send(gametest::cTwoSceneSession::HOST, badEnding);
    session.Pump();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TimeOf(*clocks[1]), (tTime{1, 11, 20, 30}));
    EXPECT_FALSE(clocks[1]->mGameOver);
    // The three messages tell the refusals apart: wrong sender, bad time and bad ending. An
    // unchanged clock alone would not show which check had stopped the event.
    EXPECT_NE(log.find("not the session host: ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("MissionTrigger 8: the clock record is out of range, ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("MissionTrigger 11: ending 2 (level 83) out of range, ignored"), std::string::npos) << log;
}

// The host's ending starts on both machines.
TEST(TimeManagerTwoMachines, TheHostsEndingStartsOnTheClientToo) {
    // Created before the session, so it is still there while the session's scenes are destroyed.
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    // Each machine loads its own copy of the missions, and does so while acting as that machine.
    for (int32_t machine : {0, 1}) session.As(machine, [&] { LoadInto(session.Scene(machine), KEY_MISSIONS); });
    cTimeManager* clocks[2] = {session.Scene(0).GetAIManager()->GetTimeManager(),
                               session.Scene(1).GetAIManager()->GetTimeManager()};
    for (int32_t machine : {0, 1}) {
        clocks[machine]->Reset();
        // A broken story outside the safe house leads to ending 1, the same situation as in the
        // table of endings above.
        session.Scene(machine).GetAIManager()->GetMissionManager()->SetStoryIntact(false);
        session.Scene(machine).GetAIManager()->GetLevel()->SetLevel(LEVEL_SOUTH_PLAZA, 0, 0, 0, 0);
    }
    testing::internal::CaptureStdout();
    // The client is asked first, while the host has not chosen yet; afterwards the host's event
    // would have ended its game anyway.
    session.As(gametest::cTwoSceneSession::CLIENT, [&] { clocks[1]->CheckStoryEndings(); });
    EXPECT_FALSE(clocks[1]->mGameOver) << "a client chooses none";
    session.As(gametest::cTwoSceneSession::HOST, [&] { clocks[0]->CheckStoryEndings(); });
    session.Pump();
    testing::internal::GetCapturedStdout();
    for (int32_t machine : {0, 1}) {
        // The client never chose an ending itself, so its game over and type 1 can only have come
        // with the host's event.
        EXPECT_TRUE(clocks[machine]->mGameOver) << machine;
        EXPECT_EQ(clocks[machine]->mEndingType, 1) << machine;
    }
    // Missions and mission objects are cleared while acting as their own machine, before the
    // session and the factory scope go away.
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
        });
    }
}

}  // namespace
