// The test harness's loopback co-op session: two sessions in one process over real loopback sockets.
#include "source/common/online/loopbacksession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/sockets/sockets.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/tests/onlinetestsupport.h"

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

// A zombie data unit as the synchroniser writes it.
std::vector<uint8_t> ZombieUnit(int32_t id) {
    cDataUnitZombie unit;
    unit.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
    tZombieDeadReckonSnapshot record;
    record.mAnimation = 0xA0B0C0D0u;
    record.mPacked = 3;
    unit.SetZombie(id, record);
    std::vector<uint8_t> bytes(static_cast<size_t>(unit.GetTotalSize()));
    unit.Pack(tUnitAddress(), bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// A datagram of the transport: a header with no flag and the units behind it.
std::vector<uint8_t> Datagram(const std::vector<uint8_t>& units, uint16_t acks = 0) {
    tReliableLayerHeader header;
    header.mOffsetToUnreliableData = 0;
    header.mNumSelectiveAckNum = acks;
    std::vector<uint8_t> bytes(static_cast<size_t>(tReliableLayerHeader::BASE_SIZE));
    header.offset = static_cast<uint16_t>(bytes.size() + units.size() - 2);
    header.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A count the writer refuses to write goes in by hand.
    bytes[13] = static_cast<uint8_t>(acks);
    bytes.insert(bytes.end(), units.begin(), units.end());
    return bytes;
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
    // The sender is pumped too: its sent-rate gate may hold a datagram for a few frames.
    static bool PollUntil(cLoopbackSession& session, int32_t n, cLoopbackSession* sender = nullptr) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session.GetReceivedUnits() + session.GetRefusedUnits() < n) {
            if (std::chrono::steady_clock::now() > limit) return false;
            if (sender != nullptr) sender->Poll();
            session.Poll();
            std::this_thread::yield();
        }
        return true;
    }
};

}  // namespace

TEST_F(LoopbackSessionTest, UnitsReachThePeerAsItsUserAndOnlyThePeerIsHeard) {
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    // Each session's own pool of four endpoints takes four timers an endpoint.
    cTimerManager timers(0, 64, cTimerManager::ID_BASE, nullptr);
    onlinetest::cRecordingSink sink;
    cLoopbackSession host, client, stranger;
    EXPECT_FALSE(stranger.Open(2, &manager)) << "only users 0 and 1 take part";
    EXPECT_FALSE(stranger.Open(0)) << "no online object, no socket manager";
    EXPECT_FALSE(stranger.Join(1234)) << "not open";
    ASSERT_TRUE(host.Open(0, &manager, &timers));
    ASSERT_TRUE(client.Open(1, &manager, &timers));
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
    // The two open their connection: the host listens, the client connects and is moved onto the
    // host's new port.
    const std::vector<uint8_t> early = ZombieUnit(4);
    EXPECT_FALSE(host.SendZombieDeadReckonUnit(early.data(), static_cast<int32_t>(early.size()))) << "not open yet";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(client.GetEndPoint()->IsAccepted() && host.GetEndPoint()->GetState() == cEndPoint2::STATE_OPEN &&
             client.GetEndPoint()->GetState() == cEndPoint2::STATE_OPEN) &&
           std::chrono::steady_clock::now() < limit) {
        host.Poll();
        client.Poll();
        std::this_thread::yield();
    }
    ASSERT_TRUE(client.GetEndPoint()->IsAccepted()) << sink.mText;
    EXPECT_NE(client.GetEndPoint()->GetDataPort(), host.GetPort()) << "the rebind";

    const std::vector<uint8_t> fromHost = ZombieUnit(5), fromClient = ZombieUnit(6);
    ASSERT_TRUE(host.SendZombieDeadReckonUnit(fromHost.data(), static_cast<int32_t>(fromHost.size())));
    host.Poll();
    ASSERT_TRUE(PollUntil(client, 1, &host));
    ASSERT_TRUE(client.SendZombieDeadReckonUnit(fromClient.data(), static_cast<int32_t>(fromClient.size())));
    client.Poll();
    ASSERT_TRUE(PollUntil(host, 1, &client));
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].mBytes, fromHost) << "the unit goes on as it was written";
    EXPECT_EQ(gReceived[0].mSender, 0);
    EXPECT_EQ(gReceived[1].mBytes, fromClient);
    EXPECT_EQ(gReceived[1].mSender, 1);

    // A socket that is not the peer's is refused, whatever it names, and so is every datagram that
    // does not read; a unit too large to send is not sent.
    std::vector<uint8_t> pastTheEnd = fromHost;
    pastTheEnd[3] += 4;
    std::vector<uint8_t> kindSeven = fromHost;
    kindSeven[1] = 7;
    std::vector<uint8_t> noHeader = Datagram(fromHost);
    noHeader.resize(10);
    const std::vector<std::vector<uint8_t>> strangers = {Datagram(fromHost), Datagram(fromHost, 21),
                                                         Datagram(pastTheEnd), Datagram(kindSeven), noHeader};
    const int32_t other = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ASSERT_GE(other, 0);
    ASSERT_EQ(sockets::Bind(other, {sockets::ADDRESS_ANY, 0}), 0);
    for (const std::vector<uint8_t>& datagram : strangers)
        ASSERT_EQ(sockets::SendTo(other, datagram.data(), datagram.size(), {client.GetAddress(), client.GetPort()}),
                  static_cast<int32_t>(datagram.size()));
    sockets::Close(other);
    const std::vector<uint8_t> large(cLoopbackSession::MAX_DATAGRAM - tReliableLayerHeader::BASE_SIZE + 1, 7);
    EXPECT_FALSE(host.SendZombieDeadReckonUnit(large.data(), static_cast<int32_t>(large.size())));
    ASSERT_TRUE(PollUntil(client, 1 + static_cast<int32_t>(strangers.size())));
    EXPECT_EQ(client.GetRefusedUnits(), static_cast<int32_t>(strangers.size()));
    EXPECT_EQ(gReceived.size(), 2u);
    // The peer is still heard.
    ASSERT_TRUE(host.SendZombieDeadReckonUnit(fromHost.data(), static_cast<int32_t>(fromHost.size())));
    host.Poll();
    ASSERT_TRUE(PollUntil(client, 2 + static_cast<int32_t>(strangers.size()), &host));
    EXPECT_EQ(gReceived.size(), 3u);

    // Closing takes the published session down.
    client.Close();
    EXPECT_EQ(GetConnectedMesh(), nullptr);
    EXPECT_EQ(GetActiveSessionClient(), nullptr);
    EXPECT_FALSE(client.SendZombieDeadReckonUnit(fromClient.data(), static_cast<int32_t>(fromClient.size())));
}
