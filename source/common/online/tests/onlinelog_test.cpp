// The online log: channel switches and levels per target, the places of its targets, the console sink,
// the objects' lines and the log file target.
#include "source/common/online/on_core/onlinelog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/on_core/onlineresource.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

// Leaves the shared log as every test finds it.
struct tCleanLog {
    // The log is one shared object, so it is reset on entry as well as on exit. The destructor
    // also runs when a failed ASSERT leaves the test early.
    tCleanLog() { cOnlineLog::Get().Reset(); }
    ~tCleanLog() { cOnlineLog::Get().Reset(); }
};

TEST(OnlineLog, TheSummaryChannelIsOnWhileAnyChannelIs) {
    struct tCase {
        const char* mName;
        std::vector<std::pair<int32_t, bool>> mSwitches;
        bool mSummary;
        std::vector<int32_t> mOn;
        std::vector<int32_t> mOff;
    };
    // Channel 0 acts on the whole table, in both directions. Switching 5 off while 7 is still on
    // must leave the summary on; it goes off only with the last channel. 63 is the last valid
    // channel, so 64 must change nothing.
    const tCase cases[] = {
        {"5 on then off", {{5, true}, {5, false}}, false, {}, {5}},
        {"5 and 7 on, 5 off", {{5, true}, {7, true}, {5, false}}, true, {7}, {5}},
        {"0 switches all", {{0, true}}, true, {0, 1, 35, 63}, {}},
        {"0 off switches all off", {{0, true}, {0, false}}, false, {}, {1, 63}},
        {"past 63 ignored", {{64, true}}, false, {}, {63}},
    };
    for (const tCase& entry : cases) {
        // Declared inside the loop, so each case starts from a reset log and no switch carries
        // over.
        tCleanLog clean;
        cOnlineLog& log = cOnlineLog::Get();
        for (const auto& [channel, on] : entry.mSwitches) log.SetChannel(2, channel, on);
        EXPECT_EQ(log.IsChannelOn(2, cOnlineLog::SUMMARY_CHANNEL), entry.mSummary) << entry.mName;
        for (int32_t channel : entry.mOn) EXPECT_TRUE(log.IsChannelOn(2, channel)) << entry.mName << " " << channel;
        for (int32_t channel : entry.mOff) EXPECT_FALSE(log.IsChannelOn(2, channel)) << entry.mName << " " << channel;
        // Another target's table is its own.
        EXPECT_FALSE(log.IsChannelOn(1, 5)) << entry.mName;
    }
    tCleanLog clean;
    cOnlineLog::Get().SetChannel(4, 5, true);  // no target 4: nothing
    // SetChannel does not treat 4 as "every target", unlike SetChannelLevel below; if it did,
    // channel 5 would be on in these tables.
    for (int32_t target = 0; target < cOnlineLog::NUM_TARGETS; ++target)
        EXPECT_FALSE(cOnlineLog::Get().IsChannelOn(target, 5));
}

TEST(OnlineLog, LevelsUpToSixAreKeptBesideTheSwitchAndAHigherOneClearsThem) {
    tCleanLog clean;
    cOnlineLog& log = cOnlineLog::Get();
    log.SetChannel(0, 9, true);
    log.SetChannelLevel(0, 9, 6);
    EXPECT_EQ(log.GetChannelLevel(0, 9), 6);
    EXPECT_TRUE(log.IsChannelOn(0, 9));
    // A level above 6 is not clamped: it replaces the stored 6 with 0, while the channel's switch
    // stays on.
    log.SetChannelLevel(0, 9, 7);
    EXPECT_EQ(log.GetChannelLevel(0, 9), 0);
    EXPECT_TRUE(log.IsChannelOn(0, 9));
    // Target 4 speaks for every target.
    log.SetChannelLevel(cOnlineLog::ALL_TARGETS, 9, 3);
    for (int32_t target = 0; target < cOnlineLog::NUM_TARGETS; ++target) EXPECT_EQ(log.GetChannelLevel(target, 9), 3);
    // Target 4 is accepted when setting levels but has no table of its own; the tables are 0 to 3.
    EXPECT_TRUE(cOnlineLog::HasChannelTable(3));
    EXPECT_FALSE(cOnlineLog::HasChannelTable(4));
    EXPECT_FALSE(cOnlineLog::IsValidChannel(64));
}

TEST(OnlineLog, LinesReachTheEnabledTargetsOfTheFourPlacesAndNoneWhileSilenced) {
    tCleanLog clean;
    cOnlineLog& log = cOnlineLog::Get();
    // The sinks take their places on construction, with no attach call here. Being declared after
    // `clean`, they are destroyed before its final reset.
    onlinetest::cRecordingSink first(0);
    onlinetest::cRecordingSink second(3);
    onlinetest::cRecordingSink spare(3);  // the place is taken
    EXPECT_EQ(log.GetTarget(3), &second);
    EXPECT_FALSE(log.AttachTarget(&spare, 4));
    EXPECT_FALSE(log.AttachTarget(nullptr, 1));
    second.mEnabled = false;
    log.Print("line %d\n", 1);
    EXPECT_EQ(first.mText, "line 1\n");
    EXPECT_EQ(second.mText, "");
    {
        // The inner braces limit the switch to these two checks.
        testsupport::cFinalSwitch silenced(1);
        EXPECT_FALSE(log.WantsLines());
        log.Print("silenced\n");
    }
    EXPECT_EQ(first.mText, "line 1\n");
    // Every target set is ticked, enabled or not.
    log.Tick(0.25f);
    EXPECT_EQ(first.mRenders, 1);
    EXPECT_EQ(second.mRenders, 1);
    EXPECT_FLOAT_EQ(second.mSeconds, 0.25f);
    // Detaching hands back the sink that held the place and leaves the place empty; a place out of
    // range gives null.
    EXPECT_EQ(log.DetachTarget(3), &second);
    EXPECT_EQ(log.GetTarget(3), nullptr);
    EXPECT_EQ(log.DetachTarget(5), nullptr);
}

TEST(OnlineLog, TheConsoleSinkPrintsOnlyWhileEnabledAndNotSilenced) {
    cConsoleSink& console = cConsoleSink::Get();
    struct tCase {
        bool mEnabled;
        uint8_t mFinal;
        const char* mPrinted;
    };
    const tCase cases[] = {{true, 0, "hello 7\n"}, {false, 0, ""}, {true, 1, ""}};
    for (const tCase& entry : cases) {
        // The console is a shared object, so each case sets its state explicitly instead of
        // relying on the one before.
        if (entry.mEnabled) {
            console.Enable();
        } else {
            console.Disable();
        }
        testsupport::cFinalSwitch final(entry.mFinal);
        testing::internal::CaptureStdout();
        // The result follows the enabled state alone: in the third case Print answers true
        // although silencing keeps the text from being printed.
        EXPECT_EQ(console.Print("hello %d\n", 7), entry.mEnabled);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), entry.mPrinted);
    }
    console.Disable();
}

class cDescribedObject : public cOnlineResource {
public:
    explicit cDescribedObject(int32_t id) : cOnlineResource(id, nullptr) {}
    int32_t GetResourceKind() const override { return 1; }
};

class cUndescribedObject : public cDescribedObject {
public:
    cUndescribedObject() : cDescribedObject(0) {}
    // Gives an empty description by writing just the terminator. With a size of 0 there is no room
    // even for that, so the buffer is left alone.
    void Describe(char* text, int32_t size) const override {
        if (size > 0) text[0] = '\0';
    }
};

TEST(OnlineLog, AnObjectsLineStartsWithItsDescriptionAndLevelsAboveFiveAreDropped) {
    tCleanLog clean;
    onlinetest::cRecordingSink sink(0);
    cDescribedObject described(7);
    cUndescribedObject undescribed;
    described.Log("state %s\n", "up");
    undescribed.Log("bare\n");
    described.LogLevel(5, "kept\n");
    described.LogLevel(6, "dropped\n");
    // The prefix and its space appear only when there is a description, so "bare" stands alone.
    // Level 5 is the highest that gets through.
    EXPECT_EQ(sink.mText, "(Resource 7) state up\nbare\n(Resource 7) kept\n");
    testsupport::cFinalSwitch silenced(1);
    described.Log("silenced\n");
    EXPECT_FALSE(sink.Saw("silenced"));
}

// Reads the whole file at once; a file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST(LogFileTarget, OpensOnlyAPlainNameInItsFolderWithTheBuildHeader) {
    testsupport::cTempFolder folder;
    std::filesystem::create_directories(folder.File("logs"));
    cLogFileTarget target(folder.File("logs").c_str());
    // Before a file is open, writing and seeking fail, while closing counts as success.
    EXPECT_FALSE(target.Write("nothing open\n"));
    EXPECT_FALSE(target.Seek(0, SEEK_SET));
    EXPECT_TRUE(target.Close());  // nothing to close

    // A name must be a single plain file name. "sub/file.txt" is refused although it would stay
    // below the folder, just like the parent and absolute paths.
    for (const char* name : {"../escape.txt", "sub/file.txt", "/tmp/absolute.txt", "..", ""}) {
        EXPECT_FALSE(target.Open(name)) << name;
        EXPECT_FALSE(target.IsOpen()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("escape.txt")));

    ASSERT_TRUE(target.Open("session.txt"));
    EXPECT_TRUE(target.Write("first line\n"));
    // Read while the target is still open, so the header and the line must have reached the file
    // without waiting for Close.
    const std::string text = FileText(folder.File("logs/session.txt"));
    // The build text and the time vary, so they are matched by pattern. regex_match covers the
    // entire text, which also proves that nothing else was written.
    EXPECT_TRUE(std::regex_match(text, std::regex("-----\nBuild: .+ - \\d\\d:\\d\\d:\\d\\d\n-----\n\nfirst line\n")))
        << text;
    EXPECT_TRUE(target.Seek(0, SEEK_SET));
    EXPECT_TRUE(target.Close());
    EXPECT_FALSE(target.IsOpen());
    // An existing file is replaced.
    ASSERT_TRUE(target.Open("session.txt"));
    target.Close();
    // Opening the same name again must start the file anew, not append to the earlier session.
    EXPECT_EQ(FileText(folder.File("logs/session.txt")).find("first line"), std::string::npos);

    // No name: the default name of the local time, in the same folder.
    ASSERT_TRUE(target.Open(nullptr));
    target.Close();
    int32_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("logs"))) {
        // Four digits for month and day, then six for the time. "session.txt" does not match, so
        // exactly one file is counted.
        if (std::regex_match(entry.path().filename().string(), std::regex("onlog_\\d{4}_\\d{6}\\.txt"))) ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST(LogFileTarget, TheDefaultNameIsTheLocalTimesMonthDayAndTime) {
    std::tm time{};
    // tm_mon counts from 0, so 2 must come out as "03".
    time.tm_mon = 2;  // March
    time.tm_mday = 4;
    time.tm_hour = 5;
    time.tm_min = 6;
    time.tm_sec = 7;
    char name[cLogFileTarget::DEFAULT_NAME_SIZE];
    // Each field is padded to two digits, so the name always has 21 characters and needs 22 bytes
    // with its terminator. The year is not part of it.
    cLogFileTarget::FormatDefaultName(time, name, sizeof(name));
    EXPECT_STREQ(name, "onlog_0304_050607.txt");
}

}  // namespace
