// The test harness's loopback co-op session: two sessions in one process over real loopback sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/sockets/sockets.h"
#include "source/common/online/loopbacksession.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"

namespace {

struct tReceived {
    std::vector<uint8_t> mBytes;
    int32_t mSender = -1;
};
std::vector<tReceived> gReceived;

bool RecordUnit(const uint8_t* unit, int32_t length, int32_t senderUser) {
    gReceived.push_back({std::vector<uint8_t>(unit, unit + length), senderUser});
    return true;
}

class LoopbackSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReceived.clear();
        SetZombieDeadReckonReceiver(RecordUnit);
    }
    void TearDown() override {
        SetZombieDeadReckonReceiver(nullptr);
        SetOnlineSessionState(true, nullptr);
        SetActiveSessionClient(nullptr);
    }
    // Polls until the session has taken n units in all (received or refused), within one limit.
    static bool PollUntil(cLoopbackSession& session, int32_t n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session.GetReceivedUnits() + session.GetRefusedUnits() < n) {
            if (std::chrono::steady_clock::now() > limit) return false;
            session.Poll();
            std::this_thread::yield();
        }
        return true;
    }
};

}  // namespace

TEST_F(LoopbackSessionTest, UnitsReachThePeerAsItsUserAndOnlyThePeerIsHeard) {
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cLoopbackSession host, client, stranger;
    EXPECT_FALSE(stranger.Open(2, &manager)) << "only users 0 and 1 take part";
    EXPECT_FALSE(stranger.Open(0)) << "no online object, no socket manager";
    EXPECT_FALSE(stranger.Join(1234)) << "not open";
    ASSERT_TRUE(host.Open(0, &manager));
    ASSERT_TRUE(client.Open(1, &manager));
    EXPECT_EQ(client.GetAddress(), sockets::GetInstanceAddress());
    EXPECT_FALSE(client.Join(0));
    ASSERT_TRUE(host.Join(client.GetPort()));
    EXPECT_TRUE(IsHostOrOffline());
    ASSERT_TRUE(client.Join(host.GetPort()));
    // The client published last: a connected client with a ready session client.
    EXPECT_FALSE(IsHostOrOffline());
    EXPECT_EQ(GetConnectedMesh(), &client);
    ASSERT_NE(GetActiveSessionClient(), nullptr);
    EXPECT_TRUE(GetActiveSessionClient()->IsReady());

    const uint8_t fromHost[] = {1, 2, 3, 4};
    const uint8_t fromClient[] = {9, 8};
    ASSERT_TRUE(host.SendZombieDeadReckonUnit(fromHost, sizeof(fromHost)));
    ASSERT_TRUE(PollUntil(client, 1));
    ASSERT_TRUE(client.SendZombieDeadReckonUnit(fromClient, sizeof(fromClient)));
    ASSERT_TRUE(PollUntil(host, 1));
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].mBytes, std::vector<uint8_t>(fromHost, fromHost + sizeof(fromHost)));
    EXPECT_EQ(gReceived[0].mSender, 0);
    EXPECT_EQ(gReceived[1].mSender, 1);

    // A socket that is not the peer's is refused, whatever it names; so is a unit too large to hold.
    const int32_t other = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ASSERT_GE(other, 0);
    ASSERT_EQ(sockets::Bind(other, {sockets::ADDRESS_ANY, 0}), 0);
    ASSERT_EQ(sockets::SendTo(other, fromHost, sizeof(fromHost), {client.GetAddress(), client.GetPort()}),
              static_cast<int32_t>(sizeof(fromHost)));
    sockets::Close(other);
    const std::vector<uint8_t> large(cLoopbackSession::MAX_UNIT + 1, 7);
    EXPECT_FALSE(host.SendZombieDeadReckonUnit(large.data(), static_cast<int32_t>(large.size())));
    ASSERT_TRUE(PollUntil(client, 2));
    EXPECT_EQ(client.GetRefusedUnits(), 1);
    EXPECT_EQ(gReceived.size(), 2u);

    // Closing takes the published session down.
    client.Close();
    EXPECT_EQ(GetConnectedMesh(), nullptr);
    EXPECT_EQ(GetActiveSessionClient(), nullptr);
    EXPECT_FALSE(client.SendZombieDeadReckonUnit(fromClient, sizeof(fromClient)));
}
