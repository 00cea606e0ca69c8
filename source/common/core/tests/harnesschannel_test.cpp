// The harness channel: a scripted session over loopback, answered line by line.
#include "source/common/core/harnesschannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "library/systemlib/common/debug.h"
#include "platform/sockets/sockets.h"

namespace {

// Polls the channel until the harness has read the expected number of lines, or ten seconds pass.
std::string Exchange(cHarnessChannel& channel, int32_t harness, const std::string& lines, int32_t expectedLines) {
    EXPECT_EQ(sockets::SendAll(harness, lines.data(), lines.size(), 5000), static_cast<int32_t>(lines.size()));
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int32_t count = 0;
    while (count < expectedLines && std::chrono::steady_clock::now() < deadline) {
        channel.Poll();
        char buffer[512];
        const int32_t length = sockets::Receive(harness, buffer, sizeof(buffer));
        if (length > 0) {
            received.append(buffer, static_cast<size_t>(length));
            count = 0;
            for (char c : received) count += c == '\n';
        }
    }
    return received;
}

TEST(HarnessChannel, ScriptedSessionIsAnsweredLineByLine) {
    const uint8_t savedNoBreak = gAssertNoBreak;
    cCustomTestManager manager;
    cHarnessChannel channel;
    ASSERT_TRUE(channel.Open(0, manager));
    const int32_t harness = sockets::CreateSocket(sockets::eSocketKind::Stream);
    ASSERT_EQ(sockets::ConnectWithTimeout(harness, {sockets::ADDRESS_LOOPBACK, channel.GetPort()}, 5000), 0);

    // Lines may arrive split anywhere.
    EXPECT_EQ(Exchange(channel, harness, "conn", 0), "");
    EXPECT_EQ(Exchange(channel, harness, "ect\ngetweaponnum\r\n", 2), "wait:ready\nwait:weapon_amount:370\n");
    EXPECT_EQ(Exchange(channel, harness, "testcompleted\n", 1), "wait:testcompleted:pass\n");
    sockets::Close(harness);
    channel.Close();
    gAssertNoBreak = savedNoBreak;
}

TEST(HarnessChannel, ListensOnLoopbackOnly) {
    cCustomTestManager manager;
    cHarnessChannel channel;
    ASSERT_TRUE(channel.Open(0, manager));
    // The instance address of another copy of the game is not the loopback listener's.
    const int32_t other = sockets::CreateSocket(sockets::eSocketKind::Stream);
    EXPECT_NE(sockets::ConnectWithTimeout(other, {0x7F000002u, channel.GetPort()}, 5000), 0);
    sockets::Close(other);
}

}  // namespace
