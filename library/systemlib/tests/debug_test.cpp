// The failure path of dbAssert under the final switch, the printer's limits and log-channel filtering.
#include "library/systemlib/common/debug.h"

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cFinalSwitch;

// A global, because the hook is a plain function pointer and cannot carry state of its own.
int gPreHookCalls = 0;
void CountPreHook(const char*, const char*, int) { ++gPreHookCalls; }

// The hook, the handler and the no-break flag are globals shared by the whole test program.
// TearDown puts the recorder back, so a test that removes it does not affect the ones that follow.
class AssertTest : public ::testing::Test {
protected:
    void SetUp() override { gPreHookCalls = 0; }
    void TearDown() override {
        gPreAssertHook = nullptr;
        gAssertHandler = cAssertRecorder::Record;
        gAssertNoBreak = 1;
    }
};

TEST_F(AssertTest, FinalSwitchSilencesAssertionsButStillEvaluatesTheCondition) {
    cFinalSwitch final(1);
    gPreAssertHook = CountPreHook;
    int evaluated = 0;
    testing::internal::CaptureStdout();
    // The increment makes this 1 == 0, a failing condition, so the silence below is due to the
    // switch. The counter shows that side effects inside an assertion still happen.
    dbAssert(++evaluated == 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(gPreHookCalls, 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(AssertTest, PreHookRunsBeforeTheHandlerAndNothingIsPrinted) {
    cFinalSwitch final(0);
    gPreAssertHook = CountPreHook;
    testing::internal::CaptureStdout();
    dbAssert(1 == 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gPreHookCalls, 1);
    // The recorder receives the source text of the condition. With a handler installed, the report
    // is not printed as well.
    EXPECT_EQ(cAssertRecorder::Take(), std::vector<std::string>{"1 == 2"});
}

TEST_F(AssertTest, WithoutHandlerTheReportIsPrintedAndNoBreakContinues) {
    cFinalSwitch final(0);
    gAssertHandler = nullptr;
    gAssertNoBreak = 1;
    testing::internal::CaptureStdout();
    // The line number below is taken as one less than its own line, so that statement must stay
    // directly under this assertion; anything put between the two breaks the expected text.
    dbAssert(0 && "Invalid thread handle.");
    const int line = __LINE__ - 1;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "dbAssert: 0 && \"Invalid thread handle.\"\n" + std::string(__FILE__) + ":" +
                           std::to_string(line) + "\n");
}

TEST(Printf, CutsAt2047CharactersAndReturnsZeroWhateverTheFinalSwitch) {
    // The unguarded printer writes even with the switch at 1. Of 3000 characters the first 2047
    // come out and the rest are dropped, and the return value is 0, not a character count as with
    // printf.
    cFinalSwitch final(1);
    const std::string longText(3000, 'x');
    testing::internal::CaptureStdout();
    EXPECT_EQ(dbPrintf("%s", longText.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(2047, 'x'));
}

TEST(Printf, GuardedLogPrintsOnlyWhileFinalIsOff) {
    testing::internal::CaptureStdout();
    {
        // Each switch lasts until its block ends, so the two settings do not overlap, while one
        // capture spans both.
        cFinalSwitch final(1);
        dbLog("hidden %d\n", 1);
    }
    {
        cFinalSwitch final(0);
        dbLog("shown %d\n", 2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 2\n");
}

TEST(Printf, LogFileIsNeverOpened) { EXPECT_FALSE(OpenLogFile("pc.log")); }

// One row of the filter table: mMask and mChannelLevel set up the channel, mCategories and mLevel
// belong to the message.
struct tChannelCase {
    const char* mWhat;
    uint32_t mMask;
    int32_t mChannelLevel;
    uint32_t mCategories;
    int32_t mLevel;
    bool mPrints;
};

// A message passes when its categories share a bit with the channel's mask and its level is not
// above the channel's. For example, 0x0F and 0xF0 share no bit, so level 0 does not help; 0xFF and
// 0x01 share one, yet level 3 is above 2 and is dropped.
TEST(LogChannel, FiltersByEnabledFlagCategoryMaskAndLevel) {
    cFinalSwitch final(0);
    const tChannelCase cases[] = {
        {"mask 0 prints nothing", 0, 5, 0xFFFFFFFF, 0, false},
        {"no shared category", 0x0F, 5, 0xF0, 0, false},
        {"level above the channel's is dropped", 0xFF, 2, 0x01, 3, false},
        {"level equal to the channel's passes", 0xFF, 2, 0x01, 2, true},
        {"lower level passes", 0xFF, 2, 0x80, -1, true},
    };
    for (const tChannelCase& c : cases) {
        cLogChannel channel("TEST");
        channel.SetCategoryMask(c.mMask);
        channel.SetLevel(c.mChannelLevel);
        testing::internal::CaptureStdout();
        cLogChannel::Printf(&channel, c.mCategories, c.mLevel, "hello %d", 7);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.mPrints ? "[TEST] hello 7\n" : "") << c.mWhat;
    }
}

TEST(LogChannel, FinalSwitchAndMissingChannelPrintNothing) {
    cLogChannel channel("TEST");
    // Mask and level would let both messages through, so the empty output can come only from the
    // switch and from the null channel.
    channel.SetCategoryMask(0xFF);
    channel.SetLevel(5);
    testing::internal::CaptureStdout();
    {
        cFinalSwitch final(1);
        cLogChannel::Printf(&channel, 1, 0, "final");
    }
    cFinalSwitch final(0);
    cLogChannel::Printf(nullptr, 1, 0, "no channel");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LogChannel, TimePrefixFormatAndOverlongTextWrittenEmpty) {
    cFinalSwitch final(0);
    cLogChannel channel("AUDIOLIB");
    channel.SetCategoryMask(0xFF);
    channel.SetFlags(cLogChannel::FLAG_TIME_PREFIX);
    // The enabled flag is still set after SetFlags was called with the time prefix alone.
    EXPECT_EQ(channel.GetFlags(), cLogChannel::FLAG_ENABLED | cLogChannel::FLAG_TIME_PREFIX);
    testing::internal::CaptureStdout();
    cLogChannel::Printf(&channel, 1, 0, "tick");
    const std::string printed = testing::internal::GetCapturedStdout();
    // The time itself differs from run to run, so only the text on both sides of it is compared.
    ASSERT_EQ(printed.rfind("[AUDIOLIB](", 0), 0u) << printed;
    EXPECT_NE(printed.find(") tick\n"), std::string::npos) << printed;

    cLogChannel plain("PLAIN");
    plain.SetCategoryMask(1);
    // 1023 characters are the longest text that fits. One more and the text is written empty, not
    // cut as dbPrintf does, though the name prefix and the newline still appear.
    const std::string fits(1023, 'y');
    const std::string tooLong(1024, 'y');
    testing::internal::CaptureStdout();
    cLogChannel::Printf(&plain, 1, 0, "%s", fits.c_str());
    cLogChannel::Printf(&plain, 1, 0, "%s", tooLong.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[PLAIN] " + fits + "\n[PLAIN] \n");
}

TEST(LogChannel, NameIsCutToFifteenCharacters) {
    // 21 letters go in and the first 15, A to O, are kept.
    cLogChannel channel("ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_STREQ(channel.GetName(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(channel.GetLevel(), 0);
    // A new channel has mask 0 and so prints nothing until categories are added.
    EXPECT_EQ(channel.GetCategoryMask(), 0u);
    channel.AddCategories(0x6);
    channel.RemoveCategories(0x2);
    // 0x6 without 0x2 leaves 0x4.
    EXPECT_EQ(channel.GetCategoryMask(), 0x4u);
}

}  // namespace
