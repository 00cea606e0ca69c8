// The telemetry manager over a fake sink and a fake clock: its kinds, the session id and game time,
// kill sampling, level records, session updates and the 900-second delta and clothing records.
#include "source/common/core/telemetrymanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/core/config.h"

namespace {

struct tPosted {
    std::string mPage;
    std::string mFields;  // "name=value&..." in order
};
std::vector<tPosted> gPosted;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void Record(const char* page, int32_t count, const cStringName* names, const cStringName* values) {
    tPosted posted{page, ""};
    for (int32_t i = 0; i < count; ++i)
        posted.mFields += std::string(i ? "&" : "") + names[i].GetText() + "=" + values[i].GetText();
    gPosted.push_back(posted);
}

int32_t gGameSeconds = -1;  // -1: no clock
bool GameClock(int32_t* day, int32_t* hour, int32_t* minute, int32_t* second) {
    if (gGameSeconds < 0) return false;
    *day = gGameSeconds / 86400;
    *hour = gGameSeconds / 3600 % 24;
    *minute = gGameSeconds / 60 % 60;
    *second = gGameSeconds % 60;
    return true;
}
int64_t FixedNow() { return 1254268800 + 1000; }
uint32_t Address() { return 0x0100A8C0u; }  // 192.168.0.1, lowest byte first
const char* Player() { return "Tester"; }
const char* Level(int32_t level) { return level == 10 ? "SOUTH_PLAZA" : "OTHER"; }
int32_t gPrestige = 0;
void Progress(int32_t* prestige, int32_t* kills, int32_t* money) {
    *prestige = gPrestige;
    *kills = 0;
    *money = 0;
}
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
        mSources.mTimeNow = FixedNow;
        mSources.mAddressWord = Address;
        mSources.mPlayerName = Player;
        mSources.mLevelName = Level;
        mSources.mGameClock = GameClock;
        mSources.mProgress = Progress;
        mSources.mClothing = Clothing;
        ClearHighWaterMarks();
    }
    void TearDown() override {
        ClearHighWaterMarks();
        gConfig = mSaved;
    }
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
    EXPECT_EQ(std::string(manager.GetSessionId()), std::to_string((uint64_t{0x0100A8C0u} << 32) | 1000u));
    EXPECT_EQ(manager.GetGameTime(), -1);
    gGameSeconds = 86400 + 3600 * 2 + 60 * 3 + 4;
    EXPECT_EQ(manager.GetGameTime(), 93784);
}

TEST_F(TelemetryManagerTest, SessionStartThenItsFirstUpdate) {
    cTelemetryManager manager(mSources, Record);
    manager.ReportSessionStart();
    ASSERT_EQ(gPosted.size(), 2u);
    const std::string session = manager.GetSessionId();
    EXPECT_EQ(gPosted[0].mPage, "gravemarch/sessionstart.php");
    EXPECT_EQ(gPosted[0].mFields,
              "sku=pc&gamertag=192.168.0.1&changelist=INVALID_CHANGELIST&module=QV2&gametime=-1"
              "&sessionid=" +
                  session + "&changelist=INVALID_CHANGELIST");
    EXPECT_EQ(gPosted[1].mFields, "bongid=&who=Tester&duration=&autovardo=&soak=&gametime=-1&sessionid=" + session +
                                      "&changelist=INVALID_CHANGELIST");
}

TEST_F(TelemetryManagerTest, OneKillInTenIsSampledAndTheHundredthFlushesTen) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(10);
    const COORD3 victim(1.0f, 2.0f, 3.0f);
    for (int kill = 1; kill <= 99; ++kill) manager.OnZombieKilled("Broadsword", nullptr, false, &victim);
    EXPECT_TRUE(Pages("gravemarch/zombieskilled.php").empty());
    manager.OnZombieKilled(nullptr, nullptr, true, &victim);
    const std::vector<tPosted> kills = Pages("gravemarch/zombieskilled.php");
    ASSERT_EQ(kills.size(), 10u);
    EXPECT_TRUE(StartsWith(kills[0].mFields, "level=SOUTH_PLAZA&x=1.000000&y=2.000000&z=3.000000&killer=Broads"))
        << kills[0].mFields;
    EXPECT_NE(kills[9].mFields.find("killer=ZOMBIE&"), std::string::npos);
}

TEST_F(TelemetryManagerTest, KillsInTheArenaAreNeverSampled) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_ARENA_MINIGAMES);
    const COORD3 victim(0.0f, 0.0f, 0.0f);
    for (int kill = 0; kill < 200; ++kill) manager.OnZombieKilled(nullptr, nullptr, false, &victim);
    manager.FlushKills();
    EXPECT_TRUE(Pages("gravemarch/zombieskilled.php").empty());
}

TEST_F(TelemetryManagerTest, LeavingALevelPostsItsMinutesExceptTheMetricsBox) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_X_METRICS_BOX);
    manager.Update(1.0f);
    manager.OnLevelLeft();
    EXPECT_TRUE(Pages("gravemarch/levels.php").empty());
    manager.OnLevelStarted(10);
    for (int i = 0; i < 45; ++i) manager.Update(2.0f);
    manager.OnLevelLeft();
    const std::vector<tPosted> levels = Pages("gravemarch/levels.php");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_TRUE(StartsWith(levels[0].mFields, "level=SOUTH_PLAZA&duration=1.500000&")) << levels[0].mFields;
}

TEST_F(TelemetryManagerTest, SessionUpdatesEverySixtyOneSeconds) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_MAIN_MENU);
    const auto updates = [&] { return Pages("gravemarch/sessionupdate.php").size(); };
    for (int i = 0; i < 61; ++i) manager.Update(1.0f);
    EXPECT_EQ(updates(), 0u);  // 61 s is not past 61
    manager.Update(1.0f);
    EXPECT_EQ(updates(), 1u);
    EXPECT_NE(Pages("gravemarch/sessionupdate.php")[0].mFields.find("duration=62.00&"), std::string::npos);
    for (int i = 0; i < 61; ++i) manager.Update(1.0f);
    EXPECT_EQ(updates(), 1u);
    manager.Update(1.0f);
    EXPECT_EQ(updates(), 2u);
}

TEST_F(TelemetryManagerTest, ClockJumpSuppressesThePeriodRecordsButMovesTheBoundaries) {
    cTelemetryManager manager(mSources, Record);
    manager.OnLevelStarted(LEVEL_MAIN_MENU);
    manager.OnLevelStarted(10);
    gGameSeconds = 100;
    manager.Update(0.0f);
    gGameSeconds = 899;
    manager.Update(0.0f);  // a jump of 799 s: the clothing boundary (450) moves to 900
    EXPECT_TRUE(Pages("gravemarch/clothing.php").empty());
    gPrestige = 5;
    gGameSeconds = 901;
    manager.Update(0.0f);  // steady: both records
    const std::vector<tPosted> deltas = Pages("gravemarch/deltaevent.php");
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_TRUE(StartsWith(deltas[0].mFields, "level=SOUTH_PLAZA&prestige=5&kills=0&money=0&time=900"))
        << deltas[0].mFields;
    std::vector<tPosted> clothing = Pages("gravemarch/clothing.php");
    ASSERT_EQ(clothing.size(), 4u);
    EXPECT_TRUE(StartsWith(clothing[0].mFields, "article=cap-glasses&duration=900&"))
        << clothing[0].mFields;  // worn since 899
    EXPECT_TRUE(StartsWith(clothing[3].mFields, "article=gloves-boots&duration=900&")) << clothing[3].mFields;

    gHead = "helmet";
    gGameSeconds = 1790;
    manager.Update(0.0f);  // before the boundary: nothing
    gGameSeconds = 1800;
    manager.Update(0.0f);
    clothing = Pages("gravemarch/clothing.php");
    ASSERT_EQ(clothing.size(), 8u);
    EXPECT_TRUE(StartsWith(clothing[4].mFields, "article=helmet-glasses&duration=0")) << clothing[4].mFields;
}

TEST_F(TelemetryManagerTest, HighWaterWatchesPostAfterTheirIntervals) {
    cTelemetryManager manager(mSources, Record);
    EXPECT_STREQ(GetHighWaterWatch(0).mLabel, "stringpool");
    static volatile int32_t a = 7, b = 8, c = 9;
    ASSERT_TRUE(RegisterHighWaterMark("a label longer than nineteen", 0.1f, &a, &b, &c));
    EXPECT_STREQ(GetHighWaterWatch(1).mLabel, "a label longer than");
    manager.OnLevelStarted(10);
    for (int i = 0; i < 6; ++i) manager.Update(1.0f);
    EXPECT_TRUE(Pages("gravemarch/highwatermark.php").empty());  // 6 s is not past 6 s
    manager.Update(1.0f);
    const std::vector<tPosted> marks = Pages("gravemarch/highwatermark.php");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(StartsWith(marks[0].mFields, "label=a label longer than&location=0.0,0.0,0.0&arg1=7&arg2=8&arg3=9&"))
        << marks[0].mFields;
    for (int i = 2; i < HIGH_WATER_WATCHES; ++i) EXPECT_TRUE(RegisterHighWaterMark("x", 1.0f, &a, &b, &c));
    EXPECT_FALSE(RegisterHighWaterMark("one too many", 1.0f, &a, &b, &c));
}

}  // namespace
