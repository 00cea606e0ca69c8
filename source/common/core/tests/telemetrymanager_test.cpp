// The telemetry manager over a fake sink and a fake clock: its kinds, the session id and game time,
// kill sampling, level records, session updates and the 900-second delta and clothing records.
#include "source/common/core/telemetrymanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "source/common/core/config.h"

namespace {

struct tPosted {
    std::string mPage;
    std::string mFields;  // "name=value&..." in order
};
std::vector<tPosted> gPosted;

// Most checks compare the front of a record, because the game time, session id and changelist
// follow at its end.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Joins the pairs in the order given, with "&" before all but the first, so a test checks the
// order of the fields too.
void Record(const char* page, int32_t count, const cStringName* names, const cStringName* values) {
    tPosted posted{page, ""};
    for (int32_t i = 0; i < count; ++i)
        posted.mFields += std::string(i ? "&" : "") + names[i].GetText() + "=" + values[i].GetText();
    gPosted.push_back(posted);
}

int32_t gGameSeconds = -1;  // -1: no clock
bool GameClock(int32_t* day, int32_t* hour, int32_t* minute, int32_t* second) {
    // Without a clock the outputs stay unset and the manager reports a game time of -1.
    if (gGameSeconds < 0) return false;
    *day = gGameSeconds / 86400;
    *hour = gGameSeconds / 3600 % 24;
    *minute = gGameSeconds / 60 % 60;
    *second = gGameSeconds % 60;
    return true;
}
// The manager takes the first number off, which leaves 1000 for the low half of the session id.
int64_t FixedNow() { return 1254268800 + 1000; }
uint32_t Address() { return 0x0100A8C0u; }  // 192.168.0.1, lowest byte first
const char* Player() { return "Tester"; }
const char* Level(int32_t level) { return level == 10 ? "SOUTH_PLAZA" : "OTHER"; }
int32_t gPrestige = 0;
// Kills and money stay at zero, so a delta record shows a change in prestige alone.
void Progress(int32_t* prestige, int32_t* kills, int32_t* money) {
    *prestige = gPrestige;
    *kills = 0;
    *money = 0;
}
// Changed by a test to put on another piece of clothing.
const char* gHead = "cap";
void Clothing(const char* names[6]) {
    names[0] = gHead;
    names[1] = "glasses";
    names[2] = "shirt";
    names[3] = "jeans";
    names[4] = "gloves";
    names[5] = "boots";
}

class TelemetryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gConfig;
        gConfig.soak_test_timer_expired_DONT_USE = 1;  // records are made
        gPosted.clear();
        gGameSeconds = -1;
        gPrestige = 0;
        gHead = "cap";
        // No player position is given here. The sample test accordingly expects the location
        // 0.0,0.0,0.0, and the prestige test supplies its own.
        mSources.mTimeNow = FixedNow;
        mSources.mAddressWord = Address;
        mSources.mPlayerName = Player;
        mSources.mLevelName = Level;
        mSources.mGameClock = GameClock;
        mSources.mProgress = Progress;
        mSources.mClothing = Clothing;
        // The sample table is global and outlives the managers, so it is emptied before and after
        // each test.
        ClearTelemetrySamples();
    }
    void TearDown() override {
        ClearTelemetrySamples();
        gConfig = mSaved;
    }
    // Copies the records of one page in the order they were posted.
    std::vector<tPosted> Pages(const char* page) {
        std::vector<tPosted> found;
        for (const tPosted& posted : gPosted)
            if (posted.mPage == page) found.push_back(posted);
        return found;
    }
    tTelemetrySources mSources;
    tConfig mSaved;
};

TEST_F(TelemetryManagerTest, KindsHaveTheirPagesAndFieldCounts) {
    cTelemetryManager manager(mSources, Record);
    EXPECT_STREQ(manager.GetPage(0), "gravemarch/sessionstart.php");
    EXPECT_STREQ(manager.GetPage(22), "gravemarch/framerate2.php");
    EXPECT_EQ(manager.GetFieldCount(3), 5);
    EXPECT_EQ(manager.GetFieldCount(1), 8);
    EXPECT_EQ(manager.GetFieldCount(17), 5);
}

TEST_F(TelemetryManagerTest, SessionIdHoldsTheAddressWordAboveTheSeconds) {
    cTelemetryManager manager(mSources, Record);
    // The address fills the upper 32 bits and the seconds the lower, so the id is the decimal text
    // of 0x0100A8C0 * 2^32 + 1000.
    EXPECT_EQ(std::string(manager.GetSessionId()), std::to_string((uint64_t{0x0100A8C0u} << 32) | 1000u));
    EXPECT_EQ(manager.GetGameTime(), -1);
    gGameSeconds = 86400 + 3600 * 2 + 60 * 3 + 4;
    // One day, two hours, three minutes and four seconds: 86400 + 7200 + 180 + 4 = 93784.
    EXPECT_EQ(manager.GetGameTime(), 93784);
}

TEST_F(TelemetryManagerTest, SessionStartThenItsFirstUpdate) {
    cTelemetryManager manager(mSources, Record);
    manager.ReportSessionStart();
    // Starting a session posts the start record and at once the first update.
    ASSERT_EQ(gPosted.size(), 2u);
    const std::string session = manager.GetSessionId();
    EXPECT_EQ(gPosted[0].mPage, "gravemarch/sessionstart.php");
    // The player is named by the address, written from the lowest byte up: C0 A8 00 01 reads
    // 192.168.0.1. The changelist appears twice, as a field of this kind and again among the
    // common fields at the end.
    EXPECT_EQ(gPosted[0].mFields,
              "sku=pc&gamertag=192.168.0.1&changelist=INVALID_CHANGELIST&module=QV2&gametime=-1"
              "&sessionid=" +
                  session + "&changelist=INVALID_CHANGELIST");
    // Fields with nothing to say are sent empty, not left out.
    EXPECT_EQ(gPosted[1].mFields, "bongid=&who=Tester&duration=&autovardo=&soak=&gametime=-1&sessionid=" + session +
                                      "&changelist=INVALID_CHANGELIST");
}

TEST_F(TelemetryManagerTest, APageOfItsOwnPairsTakesTheCommonFieldsAndNeedsTelemetryOn) {
    cTelemetryManager manager(mSources, Record);
    const char* const names[6] = {"missionname", "override", "failover", "fromlevel", "nextlevel", "goallevel"};
    const char* const values[6] = {"Case2-2",          "true", "false", "LEVEL_CRESTFIELD", "LEVEL_UNDERGROUND",
                                   "LEVEL_UNDERGROUND"};
    manager.ReportPage("gravemarch/guidearrow.php", 6, names, values);
    ASSERT_EQ(gPosted.size(), 1u);
    EXPECT_EQ(gPosted[0].mPage, "gravemarch/guidearrow.php");
    // The caller's pairs come first and in order; the three common fields are appended behind
    // them.
    EXPECT_EQ(gPosted[0].mFields,
              "missionname=Case2-2&override=true&failover=false&fromlevel=LEVEL_CRESTFIELD"
              "&nextlevel=LEVEL_UNDERGROUND&goallevel=LEVEL_UNDERGROUND&gametime=-1&sessionid=" +
                  std::string(manager.GetSessionId()) + "&changelist=INVALID_CHANGELIST");
    // More pairs than a record holds, and telemetry off, post nothing.
    const char* const many[9] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // Nine pairs are refused as a whole; the record is not cut to the pairs that would fit.
    manager.ReportPage("gravemarch/guidearrow.php", 9, many, many);
    gConfig.soak_test_timer_expired_DONT_USE = 0;
    manager.ReportPage("gravemarch/guidearrow.php", 6, names, values);
    EXPECT_EQ(gPosted.size(), 1u);
}

TEST_F(TelemetryManagerTest, OneKillInTenIsSampledAndTheHundredthFlushesTen) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(10);
    const COORD3 victim(1.0f, 2.0f, 3.0f);
    // These kills hold nine samples, which stay in the manager until the tenth arrives.
    for (int kill = 1; kill <= 99; ++kill) manager.OnZombieKilled("Broadsword", nullptr, false, &victim);
    EXPECT_TRUE(Pages("gravemarch/zombieskilled.php").empty());
    manager.OnZombieKilled(nullptr, nullptr, true, &victim);
    const std::vector<tPosted> kills = Pages("gravemarch/zombieskilled.php");
    // The hundredth kill supplies the tenth sample and sends all ten together.
    ASSERT_EQ(kills.size(), 10u);
    EXPECT_TRUE(StartsWith(kills[0].mFields, "level=SOUTH_PLAZA&x=1.000000&y=2.000000&z=3.000000&killer=Broads"))
        << kills[0].mFields;
    // The last kill had no weapon name and its flag set. Its name in the tenth record shows that
    // the hundredth kill is itself the one sampled.
    EXPECT_NE(kills[9].mFields.find("killer=ZOMBIE&"), std::string::npos);
}

TEST_F(TelemetryManagerTest, KillsInTheArenaAreNeverSampled) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_ARENA_MINIGAMES);
    const COORD3 victim(0.0f, 0.0f, 0.0f);
    for (int kill = 0; kill < 200; ++kill) manager.OnZombieKilled(nullptr, nullptr, false, &victim);
    // Flushing sends whatever is still held, so an empty page proves that no sample was taken, not
    // merely that none was sent yet. Elsewhere 200 kills would give 20.
    manager.FlushKills();
    EXPECT_TRUE(Pages("gravemarch/zombieskilled.php").empty());
}

TEST_F(TelemetryManagerTest, APrestigeAwardPostsTheLevelThePlayersPlaceTheAmountAndHowOnlyWithTelemetryOn) {
    mSources.mPlayerPosition = [](COORD3* position) {
        *position = COORD3(1.0f, -2.5f, 30.0f);
        return true;
    };
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(10);
    manager.OnPrestigeAwarded(500, 3116);
    const std::vector<tPosted> awards = Pages("gravemarch/gotprestige.php");
    ASSERT_EQ(awards.size(), 1u);
    // The position is written with one decimal, and the amount and the reason follow as plain
    // numbers.
    EXPECT_TRUE(StartsWith(awards[0].mFields, "level=SOUTH_PLAZA&location=1.0,-2.5,30.0&amount=500&how=3116&gametime="))
        << awards[0].mFields;
    gConfig.soak_test_timer_expired_DONT_USE = 0;
    manager.OnPrestigeAwarded(500, 0);
    EXPECT_EQ(Pages("gravemarch/gotprestige.php").size(), 1u);
}

TEST_F(TelemetryManagerTest, LeavingALevelPostsItsMinutesExceptTheMetricsBox) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_X_METRICS_BOX);
    manager.Update(1.0f);
    manager.OnLevelLeft();
    // The metrics box is left without a record, although a second was spent in it.
    EXPECT_TRUE(Pages("gravemarch/levels.php").empty());
    manager.OnLevelStarted(10);
    for (int i = 0; i < 45; ++i) manager.Update(2.0f);
    manager.OnLevelLeft();
    const std::vector<tPosted> levels = Pages("gravemarch/levels.php");
    ASSERT_EQ(levels.size(), 1u);
    // 45 steps of 2 s are 90 s, or 1.5 minutes. The second spent in the level before is not part
    // of it.
    EXPECT_TRUE(StartsWith(levels[0].mFields, "level=SOUTH_PLAZA&duration=1.500000&")) << levels[0].mFields;
}

TEST_F(TelemetryManagerTest, SessionUpdatesEverySixtyOneSeconds) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_MAIN_MENU);
    const auto updates = [&] { return Pages("gravemarch/sessionupdate.php").size(); };
    for (int i = 0; i < 61; ++i) manager.Update(1.0f);
    EXPECT_EQ(updates(), 0u);  // 61 s is not past 61
    // The 62nd second is the first to pass the limit. The duration then shows the full 62 seconds.
    manager.Update(1.0f);
    EXPECT_EQ(updates(), 1u);
    EXPECT_NE(Pages("gravemarch/sessionupdate.php")[0].mFields.find("duration=62.00&"), std::string::npos);
    for (int i = 0; i < 61; ++i) manager.Update(1.0f);
    // The timer starts again from zero with each update, so another 62 seconds are needed.
    EXPECT_EQ(updates(), 1u);
    manager.Update(1.0f);
    EXPECT_EQ(updates(), 2u);
}

TEST_F(TelemetryManagerTest, ClockJumpSuppressesThePeriodRecordsButMovesTheBoundaries) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_MAIN_MENU);
    manager.OnLevelStarted(10);
    gGameSeconds = 100;
    // Gives the manager a first clock reading to measure the next step against.
    manager.Update(0.0f);
    gGameSeconds = 899;
    manager.Update(0.0f);  // a jump of 799 s: the clothing boundary (450) moves to 900
    // The boundary was passed within the jump, but a leap of the clock is not play time, so it is
    // skipped without a record.
    EXPECT_TRUE(Pages("gravemarch/clothing.php").empty());
    // Raised after the last reading, so the next delta holds the difference 5 - 0.
    gPrestige = 5;
    gGameSeconds = 901;
    // A step of two seconds counts as steady and crosses 900, which is due for both kinds.
    manager.Update(0.0f);  // steady: both records
    const std::vector<tPosted> deltas = Pages("gravemarch/deltaevent.php");
    ASSERT_EQ(deltas.size(), 1u);
    // The time field holds the boundary, 900, and not the clock's 901.
    EXPECT_TRUE(StartsWith(deltas[0].mFields, "level=SOUTH_PLAZA&prestige=5&kills=0&money=0&time=900"))
        << deltas[0].mFields;
    std::vector<tPosted> clothing = Pages("gravemarch/clothing.php");
    ASSERT_EQ(clothing.size(), 4u);
    EXPECT_TRUE(StartsWith(clothing[0].mFields, "article=cap-glasses&duration=900&"))
        << clothing[0].mFields;  // worn since 899
    EXPECT_TRUE(StartsWith(clothing[3].mFields, "article=gloves-boots&duration=900&")) << clothing[3].mFields;

    gHead = "helmet";
    // 889 s after the last reading and still short of 1800.
    gGameSeconds = 1790;
    manager.Update(0.0f);  // before the boundary: nothing
    gGameSeconds = 1800;
    // Reaching the boundary exactly is enough here.
    manager.Update(0.0f);
    clothing = Pages("gravemarch/clothing.php");
    // Nothing was cleared, so the second batch of four starts at index 4.
    ASSERT_EQ(clothing.size(), 8u);
    // The helmet is first noticed when this batch is made, so its time starts at zero.
    EXPECT_TRUE(StartsWith(clothing[4].mFields, "article=helmet-glasses&duration=0")) << clothing[4].mFields;
}

TEST_F(TelemetryManagerTest, SamplesAreReportedAfterTheirPeriods) {
    cTelemetryManager manager(mSources, Record);
    // The manager registers this sample itself when it is built, which is why the test's own goes
    // to entry 1.
    EXPECT_STREQ(GetTelemetrySample(0).mName, "stringpool");
    EXPECT_FLOAT_EQ(GetTelemetrySample(0).mPeriod, 10.9f * 60.0f);
    // The table keeps pointers to the counters, so they are static and stay valid as long as an
    // entry refers to them.
    static volatile int32_t a = 7, b = 8, c = 9;
    // The period is given in minutes: 0.1 becomes 6 s.
    ASSERT_TRUE(RegisterTelemetrySample("a label longer than nineteen", 0.1f, &a, &b, &c));
    const tTelemetrySample& sample = GetTelemetrySample(1);
    EXPECT_STREQ(sample.mName, "a label longer than");
    EXPECT_EQ(sample.mName[TELEMETRY_SAMPLE_NAME_LENGTH], '\0');
    manager.OnLevelStarted(10);
    for (int i = 0; i < 6; ++i) manager.Update(1.0f);
    EXPECT_TRUE(Pages("gravemarch/highwatermark.php").empty());  // 6 s is not past 6 s
    manager.Update(1.0f);
    const std::vector<tPosted> marks = Pages("gravemarch/highwatermark.php");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(StartsWith(marks[0].mFields, "label=a label longer than&location=0.0,0.0,0.0&arg1=7&arg2=8&arg3=9&"))
        << marks[0].mFields;
    // The elapsed time goes back to zero with the report, and what ran past the period is not
    // carried over.
    EXPECT_EQ(GetTelemetrySample(1).mElapsed, 0.0f);
    // A long frame counts as 2 s: three of them pass the 6 s period, two do not.
    gPosted.clear();
    manager.Update(60.0f);
    manager.Update(60.0f);
    manager.Update(60.0f);
    // Three frames held to 2 s each add up to 6 s, which is not past the period; the fourth makes
    // 8 s and posts.
    EXPECT_TRUE(Pages("gravemarch/highwatermark.php").empty());
    manager.Update(60.0f);
    EXPECT_EQ(Pages("gravemarch/highwatermark.php").size(), 1u);
    // Counters not given read as zero.
    ASSERT_TRUE(RegisterTelemetrySample("partial", 0.01f, &a, nullptr, nullptr));
    // A missing counter points to a zero, so a report can read all three without testing for null.
    EXPECT_EQ(*GetTelemetrySample(2).mValues[1], 0);
    EXPECT_EQ(*GetTelemetrySample(2).mValues[2], 0);

    char name[24];
    // Entries 0 to 2 are in use by now, so this fills the table to its last place.
    for (int i = 3; i < NUM_TELEMETRY_SAMPLES; ++i) {
        std::snprintf(name, sizeof(name), "filler_%d", i);
        EXPECT_TRUE(RegisterTelemetrySample(name, 1.0f, &a, &b, &c)) << name;
    }
    EXPECT_FALSE(RegisterTelemetrySample("one too many", 1.0f, &a, &b, &c));
    EXPECT_FALSE(RegisterTelemetrySample(nullptr, 1.0f, &a, &b, &c));
    EXPECT_FALSE(RegisterTelemetrySample("", 1.0f, &a, &b, &c));
}

TEST_F(TelemetryManagerTest, RegisteringANameAgainReplacesItsSample) {
    static volatile int32_t a = 1, b = 2, c = 3;
    // The compare here is exact, which lets the test tell which spelling the table holds.
    auto count = [](const char* name) {
        int32_t found = 0;
        for (int32_t i = 0; i < NUM_TELEMETRY_SAMPLES; ++i) found += std::strcmp(GetTelemetrySample(i).mName, name) == 0;
        return found;
    };
    // One sample per name however many managers a run makes, one per scene.
    {
        cTelemetryManager first(mSources, Record);
        // The second manager registers the same name again and takes over the entry instead of
        // adding one.
        cTelemetryManager second(mSources, Record);
    }
    EXPECT_EQ(count("stringpool"), 1);
    // The later registration holds; the compare ignores case and reaches only the 19 characters kept.
    ASSERT_TRUE(RegisterTelemetrySample("queued_missions_actions", 10.98f, &a, &b, &c));
    // Differs in case, period and the order of its counters, so the checks below can see that each
    // of them was replaced.
    ASSERT_TRUE(RegisterTelemetrySample("QUEUED_missions_actions", 5.0f, &c, &b, &a));
    EXPECT_EQ(count("queued_missions_act"), 0);
    // The kept name is the later spelling, cut to 19 characters.
    EXPECT_EQ(count("QUEUED_missions_act"), 1);
    int32_t index = 0;
    while (index < NUM_TELEMETRY_SAMPLES && std::strcmp(GetTelemetrySample(index).mName, "QUEUED_missions_act") != 0)
        ++index;
    // Guards the lookups below against an index past the table.
    ASSERT_LT(index, NUM_TELEMETRY_SAMPLES);
    // 5 minutes are 300 s; the first registration would have given 658.8.
    EXPECT_FLOAT_EQ(GetTelemetrySample(index).mPeriod, 300.0f);
    EXPECT_EQ(GetTelemetrySample(index).mValues[0], &c);
    // With every entry taken a new name is refused, but a known one is still replaced.
    char name[24];
    int32_t filled = 0;
    for (int32_t i = 0; i < NUM_TELEMETRY_SAMPLES; ++i) {
        std::snprintf(name, sizeof(name), "gof_%d", i);
        filled += RegisterTelemetrySample(name, 8.1f + 0.1f * static_cast<float>(i), &a, &b, &c);
    }
    // Two entries were taken before the loop, so its last two names find no room and add nothing.
    EXPECT_EQ(filled, NUM_TELEMETRY_SAMPLES - 2);
    EXPECT_FALSE(RegisterTelemetrySample("active_missions", 5.23f, &a, &b, &c));
    // Matches "stringpool" without regard to case, so it needs no free entry and replaces the old
    // spelling as well.
    EXPECT_TRUE(RegisterTelemetrySample("Stringpool", 10.9f, &a, &b, &c));
    EXPECT_EQ(count("Stringpool"), 1);
    EXPECT_EQ(count("stringpool"), 0);
}

}  // namespace
