// The session client's flow commands and the on-screen text log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/online/onlinesession.h"
#include "source/common/online/textlog.h"

namespace {

class cRecordingClient : public cP2PClient {
public:
    std::vector<int32_t> mSent;

protected:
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
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.SendFlowCommandByType(3, nullptr, nullptr), 0);
    EXPECT_TRUE(client.IsFlowCommandPending(3));
    EXPECT_EQ(client.SendFlowCommandByType(3, nullptr, nullptr), 53);
    EXPECT_EQ(client.SendFlowCommandByType(9, nullptr, nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(client.mSent, (std::vector<int32_t>{3, 9}));
}

TEST(FlowCommands, TypesOutsideTheTableSendNothingAndAnswerTheType) {
    cRecordingClient client;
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
    for (const auto& c : cases) EXPECT_EQ(cTextLog::CountLines(c.mText.c_str()), c.mLines) << c.mText;
    EXPECT_EQ(cTextLog::CountLines(nullptr), 0);
}

TEST(TextLog, FindFreeEntryTakesTheFirstWhoseTimeRanOut) {
    cTextLog::tEntry entries[3];
    entries[0].mTime = 2.0f;
    entries[1].mTime = -0.5f;
    cTextLog log(entries, 3);
    EXPECT_EQ(log.FindFreeEntry(), &entries[1]);
    entries[1].mTime = 1.0f;
    EXPECT_EQ(log.FindFreeEntry(), &entries[2]);
    entries[2].mTime = 0.1f;
    EXPECT_EQ(log.FindFreeEntry(), nullptr);
    cTextLog empty(nullptr, 4);
    EXPECT_EQ(empty.FindFreeEntry(), nullptr);
}

}  // namespace
