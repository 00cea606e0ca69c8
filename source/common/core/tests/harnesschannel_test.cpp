// The harness channel: a scripted session over loopback, answered line by line.
#include "source/common/core/harnesschannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "platform/kernel/kernel.h"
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

// The channel's clock, moved by the tests: idle times are measured on the performance counter.
std::atomic<int64_t> gFakeCounter{0};
int64_t FakeCounter() { return gFakeCounter.load(); }
void AdvanceSeconds(int64_t seconds) { gFakeCounter += seconds * kernel::GetPerformanceFrequency(); }

class HarnessChannelClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeCounter = 1000 * kernel::GetPerformanceFrequency();
        kernel::SetPerformanceCounterSource(FakeCounter);
        ASSERT_TRUE(mChannel.Open(0, mManager));
    }
    void TearDown() override {
        for (int32_t client : mClients) sockets::Close(client);
        mChannel.Close();
        kernel::SetPerformanceCounterSource(nullptr);
    }
    int32_t Connect() {
        const int32_t client = sockets::CreateSocket(sockets::eSocketKind::Stream);
        EXPECT_EQ(sockets::ConnectWithTimeout(client, {sockets::ADDRESS_LOOPBACK, mChannel.GetPort()}, 5000), 0);
        mClients.push_back(client);
        return client;
    }
    // Polls until the client's end is closed by the channel (true), or ten seconds pass.
    bool SeesClose(int32_t client) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            mChannel.Poll();
            char buffer[256];
            const int32_t length = sockets::Receive(client, buffer, sizeof(buffer));
            if (length == 0) return true;
            if (length < 0 && sockets::GetLastError() != sockets::SOCKET_ERROR_WOULD_BLOCK) return true;
        }
        return false;
    }
    // Polls a few times and gives whatever the client has been sent meanwhile.
    std::string PollAndRead(int32_t client) {
        std::string received;
        for (int32_t i = 0; i < 50; ++i) {
            mChannel.Poll();
            char buffer[256];
            const int32_t length = sockets::Receive(client, buffer, sizeof(buffer));
            if (length > 0) received.append(buffer, static_cast<size_t>(length));
        }
        return received;
    }
    cCustomTestManager mManager;
    cHarnessChannel mChannel;
    std::vector<int32_t> mClients;
};

TEST_F(HarnessChannelClockTest, ConnectionThatNeverSendsALineIsDroppedAfterItsIdleTime) {
    const int32_t idle = Connect();
    EXPECT_EQ(sockets::SendAll(idle, "getweapon", 9, 5000), 9);  // never ends its line
    EXPECT_EQ(PollAndRead(idle), "");
    AdvanceSeconds(HARNESS_IDLE_SECONDS - 1);
    EXPECT_EQ(PollAndRead(idle), "");  // still held
    AdvanceSeconds(1);
    EXPECT_TRUE(SeesClose(idle));

    const int32_t harness = Connect();
    EXPECT_EQ(Exchange(mChannel, harness, "getweaponnum\n", 1), "wait:weapon_amount:370\n");
}

TEST_F(HarnessChannelClockTest, WaitingConnectionReplacesOneThatHasFallenSilent) {
    const int32_t first = Connect();
    EXPECT_EQ(Exchange(mChannel, first, "getweaponnum\n", 1), "wait:weapon_amount:370\n");
    // Another connection waits while the first still speaks.
    const int32_t second = Connect();
    EXPECT_EQ(sockets::SendAll(second, "getweaponnum\n", 13, 5000), 13);
    AdvanceSeconds(HARNESS_IDLE_SECONDS - 1);
    EXPECT_EQ(Exchange(mChannel, first, "getweaponnum\n", 1), "wait:weapon_amount:370\n");
    EXPECT_EQ(PollAndRead(second), "");
    // Once the first has sent no line for the idle time, the waiting one takes its place.
    AdvanceSeconds(HARNESS_IDLE_SECONDS);
    EXPECT_TRUE(SeesClose(first));
    EXPECT_EQ(Exchange(mChannel, second, "", 1), "wait:weapon_amount:370\n");
}

// A harness that has spoken may wait long for a reply the game sends later; with nobody else waiting to
// connect it keeps the channel.
TEST_F(HarnessChannelClockTest, SilentHarnessKeepsTheChannelWhileNobodyWaits) {
    const int32_t harness = Connect();
    EXPECT_EQ(Exchange(mChannel, harness, "getweaponnum\n", 1), "wait:weapon_amount:370\n");
    AdvanceSeconds(10 * HARNESS_IDLE_SECONDS);
    EXPECT_EQ(PollAndRead(harness), "");
    mManager.SendTestCompleted(true);
    EXPECT_EQ(Exchange(mChannel, harness, "getweaponnum\n", 2), "wait:testcompleted:pass\nwait:weapon_amount:370\n");
}

TEST_F(HarnessChannelClockTest, LineHoldingANulIsRefusedAndTheLinesAfterItAreAnswered) {
    const int32_t harness = Connect();
    const char sent[] = "getweaponnum\nget\0weaponnum\ngetweaponnum\n";
    const std::string lines(sent, sizeof(sent) - 1);
    EXPECT_EQ(Exchange(mChannel, harness, lines, 3),
              "wait:weapon_amount:370\nerror:line holds a NUL byte\nwait:weapon_amount:370\n");
    // Split across reads, with the NUL in the part that waits for the rest of its line.
    EXPECT_EQ(Exchange(mChannel, harness, std::string("a\0", 2), 0), "");
    EXPECT_EQ(Exchange(mChannel, harness, "b\ngetweaponnum\n", 2),
              "error:line holds a NUL byte\nwait:weapon_amount:370\n");
}

// Quick reconnects queue in the listener's backlog rather than waiting for the system to retry them.
TEST(HarnessChannel, SeveralConnectionsQueueAtOnce) {
    cCustomTestManager manager;
    cHarnessChannel channel;
    ASSERT_TRUE(channel.Open(0, manager));
    std::vector<int32_t> clients;
    for (int32_t i = 0; i < 6; ++i) {
        clients.push_back(sockets::CreateSocket(sockets::eSocketKind::Stream));
        EXPECT_EQ(sockets::ConnectWithTimeout(clients.back(), {sockets::ADDRESS_LOOPBACK, channel.GetPort()}, 500), 0)
            << "connection " << i;
    }
    for (int32_t client : clients) sockets::Close(client);
    channel.Close();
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
