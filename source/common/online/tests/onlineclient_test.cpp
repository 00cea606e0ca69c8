// The session client's flow commands and the on-screen text log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/core/config.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/textlog.h"

namespace {

// Checks the client's flow commands and the on-screen text log without a network or a screen. The
// flow tests replace the send step with a recorder and compare the list of commands that got
// through. The text log tests give the log entry arrays of their own. Some call its functions
// directly, while others print lines, advance time through Render and compare what the writer
// callback received. Those that print need the display switch on in the global configuration,
// which the fixture sets before each test and resets after it.
class cRecordingClient : public cP2PClient {
public:
    std::vector<int32_t> mSent;

protected:
    // Reached only by commands that SendFlowCommandByType lets through, so a refused one leaves no
    // trace in mSent. The tests expect 0 from SendFlowCommandByType for a command that gets this
    // far.
    int32_t SendFlowMessage(int32_t command) override {
        mSent.push_back(command);
        return 0;
    }
};

TEST(FlowCommands, TypesZeroToNineAreSentOnceUntilAnswered) {
    EXPECT_STREQ(GetFlowCommandName(0), "FLOW_COMMAND_AUTO_READY_WAITING_FOR_OTHERS");
    EXPECT_STREQ(GetFlowCommandName(FLOW_COMMAND_READY_TO_START_CINEMATIC), "FLOW_COMMAND_READY_TO_START_CINEMATIC");
    EXPECT_STREQ(GetFlowCommandName(9), "FLOW_COMMAND_READY_TO_TRANSFER_JIP_DATA");
    EXPECT_STREQ(GetFlowCommandName(10), "invalid");
    cRecordingClient client;
    // Keeps printed text out of the test output. The capture has to be ended by GetCapturedStdout,
    // since only one can be active at a time; its text is dropped here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.SendFlowCommandByType(3, nullptr, nullptr), 0);
    EXPECT_TRUE(client.IsFlowCommandPending(3));
    // Type 3 is still pending, so the answer is 53 and nothing is sent. Pending is kept per type:
    // 9 goes out right after, which leaves {3, 9} in the recorder.
    EXPECT_EQ(client.SendFlowCommandByType(3, nullptr, nullptr), 53);
    EXPECT_EQ(client.SendFlowCommandByType(9, nullptr, nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(client.mSent, (std::vector<int32_t>{3, 9}));
}

TEST(FlowCommands, TypesOutsideTheTableSendNothingAndAnswerTheType) {
    cRecordingClient client;
    // 10 is the first type past the table and -1 lies just below it. Both come back unchanged.
    EXPECT_EQ(client.SendFlowCommandByType(10, nullptr, nullptr), 10);
    EXPECT_EQ(client.SendFlowCommandByType(-1, nullptr, nullptr), -1);
    EXPECT_TRUE(client.mSent.empty());
}

TEST(TextLog, CountLinesTakesEightyCharactersALine) {
    const std::string eighty(80, 'x');
    const struct {
        std::string mText;
        int32_t mLines;
    } cases[] = {
        {"abc", 1},
        {eighty, 1},
        {eighty + "x", 2},
        {"a\n\nb", 2},
        {"", 0},
        {"\n", 0},
        {eighty + "\n" + eighty + "y", 3},
    };
    // Exactly 80 characters still fit one line and the 81st starts another. Pieces between
    // newlines are counted apart, and an empty piece adds nothing: "a\n\nb" gives 2, and 80
    // characters, a newline and 81 more give 1 + 2 = 3.
    for (const auto& c : cases) EXPECT_EQ(cTextLog::CountLines(c.mText.c_str()), c.mLines) << c.mText;
    EXPECT_EQ(cTextLog::CountLines(nullptr), 0);
}

TEST(TextLog, FindFreeEntryTakesTheFirstWhoseTimeRanOut) {
    cTextLog::tEntry entries[3];
    entries[0].mTime = 2.0f;
    entries[1].mTime = -0.5f;
    cTextLog log(entries, 3);
    EXPECT_EQ(log.FindFreeEntry(), &entries[1]);
    // With entry 1 in use again the search moves on to entry 2, whose time was never set: a fresh
    // entry counts as free.
    entries[1].mTime = 1.0f;
    EXPECT_EQ(log.FindFreeEntry(), &entries[2]);
    entries[2].mTime = 0.1f;
    EXPECT_EQ(log.FindFreeEntry(), nullptr);
    // A count of 4 without an array must give no entry rather than a read through null.
    cTextLog empty(nullptr, 4);
    EXPECT_EQ(empty.FindFreeEntry(), nullptr);
}

// A shown log over its own entries, with "online_display_log" on and every drawn text recorded.
class TextLogScreen : public ::testing::Test {
protected:
    // Holds its own copy of the text, so the record does not depend on the log's buffer after the
    // callback returns.
    struct tDrawn {
        float mY;
        float mAlpha;
        std::string mText;
    };
    void SetUp() override {
        ResetConfiguration();
        gConfig.online_display_log = true;
        // The lambda captures nothing; it gets the fixture back through the context pointer, which
        // is why `this` is passed along.
        mLog.SetWriter(
            [](void* context, float, float y, const float colour[4], const char* text) {
                static_cast<TextLogScreen*>(context)->mDrawn.push_back({y, colour[3], text});
            },
            this);
    }
    void TearDown() override { ResetConfiguration(); }
    // Lists the lines from oldest to newest, the order in which GetShown numbers them.
    std::vector<std::string> Shown() const {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < mLog.GetShownCount(); ++i) lines.push_back(mLog.GetShown(i)->mText);
        return lines;
    }

    // Must stay declared before mLog: members are built in this order and destroyed in reverse, so
    // the entries exist as long as the log that points to them.
    cTextLog::tEntry mEntries[cTextLog::MAX_LINES];
    cTextLog mLog{mEntries, cTextLog::MAX_LINES};
    std::vector<tDrawn> mDrawn;
};

TEST_F(TextLogScreen, ATextWaitsForItsNewlineAndLongPiecesBreakAtTheirLastSpace) {
    const std::string words = std::string(70, 'a') + " " + std::string(20, 'b');
    const std::string solid(100, 'c');
    const struct {
        std::vector<std::string> mPrints;
        std::vector<std::string> mShown;
    } cases[] = {
        {{"waiting"}, {}},
        {{"half ", "and half\n"}, {"half and half"}},
        {{"one\ntwo\n\nthree\n"}, {"one", "two", "three"}},
        {{words + "\n"}, {std::string(70, 'a'), std::string(20, 'b')}},
        {{solid + "\n"}, {std::string(79, 'c'), std::string(21, 'c')}},
        {{std::string(80, 'd') + "\n"}, {std::string(79, 'd')}},
    };
    for (const auto& c : cases) {
        // A fresh log for each case, because text without a newline, such as "waiting", stays
        // behind and would run into the next case's first line.
        cTextLog::tEntry entries[cTextLog::MAX_LINES];
        cTextLog log(entries, cTextLog::MAX_LINES);
        // Print answers true for accepted text even if no line is shown yet. The 91 characters of
        // `words` break at the space after the 70 a's, and that space is not shown; `solid` has no
        // space, so it is cut into 79 and 21.
        for (const std::string& text : c.mPrints) EXPECT_TRUE(log.Print("%s", text.c_str()));
        std::vector<std::string> shown;
        for (int32_t i = 0; i < log.GetShownCount(); ++i) shown.push_back(log.GetShown(i)->mText);
        EXPECT_EQ(shown, c.mShown) << c.mPrints[0];
    }
}

TEST_F(TextLogScreen, TwentyLinesAndANewOneDropTheOldest) {
    for (int32_t i = 0; i < cTextLog::MAX_LINES + 1; ++i) mLog.Print("line %d\n", i);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), static_cast<size_t>(cTextLog::MAX_LINES));
    EXPECT_EQ(shown.front(), "line 1");
    EXPECT_EQ(shown.back(), "line 20");
}

TEST_F(TextLogScreen, AFullBufferWithoutANewlineIsShownRatherThanStuck) {
    const std::string chunk(200, 'e');
    for (int32_t i = 0; i < 3; ++i) mLog.Print("%s", chunk.c_str());
    // Stops the test here if nothing is shown, since back() on an empty list below would be
    // undefined.
    ASSERT_GT(mLog.GetShownCount(), 0);
    mLog.Print("after\n");
    EXPECT_EQ(Shown().back(), "after");
}

TEST_F(TextLogScreen, ALineFadesInItsLastSecondsAndGoesWhenItsTimeIsUp) {
    mLog.Print("hello\n");
    const struct {
        float mStep;
        bool mDrawn;
        float mAlpha;
    } frames[] = {{1.0f, true, 1.0f}, {6.6f, true, 0.5f}, {0.5f, false, 0.0f}};
    for (const auto& frame : frames) {
        mDrawn.clear();
        // Steps add up: the line is opaque after 1.0 s, at half alpha after 7.6 s and gone after
        // 8.1 s. The title is drawn in each of these frames, so the last one still records one
        // text.
        mLog.Render(frame.mStep);
        ASSERT_FALSE(mDrawn.empty());
        EXPECT_EQ(mDrawn[0].mText, cTextLog::TITLE);
        EXPECT_EQ(mDrawn.size(), frame.mDrawn ? 2u : 1u) << frame.mStep;
        // A failed EXPECT does not end the test, so the size is checked again before mDrawn[1] is
        // read.
        if (frame.mDrawn && mDrawn.size() == 2) {
            EXPECT_NEAR(mDrawn[1].mAlpha, frame.mAlpha, 1e-4f);
            EXPECT_NEAR(mDrawn[1].mY, 0.04f, 1e-6f);
        }
    }
    EXPECT_EQ(mLog.GetShownCount(), 0);
}

TEST_F(TextLogScreen, NothingIsTakenOrDrawnWhileTheLogIsOffOrDisabled) {
    gConfig.online_display_log = false;
    EXPECT_FALSE(mLog.Print("off\n"));
    mLog.Render(0.1f);
    // Switched on again so that the next refusal can come only from Disable.
    gConfig.online_display_log = true;
    mLog.Disable();
    EXPECT_FALSE(mLog.Print("disabled\n"));
    mLog.Render(0.1f);
    // Not even the title is drawn in either state.
    EXPECT_TRUE(mDrawn.empty());
    EXPECT_EQ(mLog.GetShownCount(), 0);
}

}  // namespace
