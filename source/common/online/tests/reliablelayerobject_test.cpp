// The reliable layer over real datagram sockets on this copy's loopback address: the endpoint pool,
// listen, connect and the hand-over of an accepted endpoint with its rebind, the routing of datagrams
// to endpoints by sender, the receive budget, and the routing of units with their fake acknowledgements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sockets/sockets.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using onlinetest::cRecordingSink;
using onlinetest::cTestClock;

void ToBytes(uint32_t address, uint8_t bytes[4]) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

class cCountingOwner : public cRetransmitUnitOwner {
public:
    void OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const*, int32_t count) override {
        mAcknowledged += count;
        mFrom = from;
    }
    tUnitAddress mFrom;
    int32_t mAcknowledged = 0;
};

// The timers, broadcaster, socket manager and pool of the online side, a clock the test moves and the
// active session client whose id the handshakes carry.
class cLayerRig {
public:
    cLayerRig() : mTimers(0, 64, cTimerManager::ID_BASE, &mBroadcaster), mManager(0, 20, 200, nullptr) {
        mClock.SetMilliseconds(mNow);
        cOnlineLog::Get().SetVerboseLevel(4);
        mClient.SetLocalPeerId(0x1122334455667788ull);
        SetActiveSessionClient(&mClient);
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &mTimers;
        alloc.mEventBroadcaster = &mBroadcaster;
        mAllocated = mPool.AllocateAll(alloc);
        ToBytes(sockets::GetInstanceAddress(), mAddress);
    }
    ~cLayerRig() {
        mLayers.clear();
        mPool.FreeAll();
        SetActiveSessionClient(nullptr);
        cOnlineLog::Get().SetVerboseLevel(cOnlineLog::DEFAULT_VERBOSE_LEVEL);
    }

    cReliableLayer& MakeLayer(const char* name, const tNetSimRecord& simulation = tNetSimRecord()) {
        cReliableLayer::tConstruction construction;
        construction.mSocketManager = &mManager;
        construction.mEventBroadcaster = &mBroadcaster;
        construction.mPool = &mPool;
        std::snprintf(construction.mName, sizeof(construction.mName), "%s", name);
        construction.mSimulation = simulation;
        mLayers.push_back(std::make_unique<cReliableLayer>(construction));
        cReliableLayer::tInit init;
        init.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
        init.mRetransmitTime = 100.0f;
        init.mHeartBeatExpireTime = 4700.0f;
        init.mMaxConnectionTime = 10000.0f;
        init.mSocketOption = 1;
        init.mUnitOwner = &mOwner;
        init.mRecvBudget = 2528;
        init.mPiggybackShare = 0.2f;
        mLayers.back()->Init(init);
        return *mLayers.back();
    }

    // A socket of the test's own on the same address: a stranger to every layer.
    cHwSocket* MakeStranger() {
        cHwSocket* socket =
            static_cast<cHwSocket*>(mManager.CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "stranger", tNetSimRecord()));
        if (socket == nullptr || !socket->Open(tOpenRequest()) || !socket->Bind()) return nullptr;
        return socket;
    }

    // One frame of every layer in the owner's order: receive and misc, then send.
    void Frame() {
        mNow += 16;
        mClock.SetMilliseconds(mNow);
        mTimers.Update();
        mManager.PollSockets();
        for (auto& layer : mLayers) layer->UpdateMiscAndRecv();
        for (auto& layer : mLayers) layer->UpdateSend();
    }
    template <typename tDone>
    bool FramesUntil(tDone done, int32_t limit = 200) {
        for (int32_t n = 0; n < limit; ++n) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // Listener L on the host, the client's layer C connecting to it, and the host's layer H taking the
    // endpoint over once it is open (the rebind to H's port).
    bool OpenPair(cReliableLayer& listener, cReliableLayer& host, cReliableLayer& client) {
        if (!listener.Listen(nullptr, 0) || !client.CreateNBindSocket(0) ||
            !client.Connect(client.GetLocalPort(), mAddress, listener.GetLocalPort(), 0))
            return false;
        if (!FramesUntil([&] {
                return listener.GetEndPoint(0) != nullptr &&
                       listener.GetEndPoint(0)->GetState() == cEndPoint2::STATE_OPEN;
            }))
            return false;
        cEndPoint2* endpoint = listener.HandOver(0);
        if (!host.Accept(mAddress, client.GetLocalPort(), 0, 0, endpoint)) return false;
        return FramesUntil([&] { return host.AreAllFullyOpen() && client.AreAllFullyOpen(); });
    }

    cTestClock mClock;
    int64_t mNow = 1000;
    cEventBroadcaster mBroadcaster;
    cTimerManager mTimers;
    cSocketManager mManager;
    cEndPointPool mPool;
    cP2PClient mClient;
    cCountingOwner mOwner;
    bool mAllocated = false;
    uint8_t mAddress[4] = {};
    std::vector<std::unique_ptr<cReliableLayer>> mLayers;
};

tUnitAddress UnitAddress(const uint8_t address[4], uint16_t port) {
    return tUnitAddress{
        (uint32_t{address[0]} << 24) | (uint32_t{address[1]} << 16) | (uint32_t{address[2]} << 8) | address[3], port};
}

}  // namespace

TEST(ReliableLayerPool, FourEndpointsAreLentOnceEachAndComeBack) {
    cEndPointPool pool;
    cEndPoint2* lent[5] = {};
    for (int32_t n = 0; n < 5; ++n) lent[n] = pool.Acquire("reliable layer ");
    for (int32_t n = 0; n < 4; ++n) EXPECT_NE(lent[n], nullptr) << n;
    EXPECT_EQ(lent[4], nullptr);
    EXPECT_EQ(pool.GetNumUsed(), 4);
    EXPECT_STREQ(pool.GetName(2), "reliable layer ");
    cEndPoint2* second = lent[1];
    pool.Release(lent[1]);
    EXPECT_EQ(lent[1], nullptr);
    EXPECT_EQ(pool.GetNumUsed(), 3);
    EXPECT_EQ(pool.Acquire("again"), second);
}

TEST(ReliableLayerOpening, ListenConnectAndAcceptFollowTheirRules) {
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cRecordingSink log;
    const uint8_t zero[4] = {};
    // Connect refuses a missing port or address before it takes anything.
    struct tCase {
        const char* mName;
        uint16_t mLocal;
        const uint8_t* mAddress;
        uint16_t mPeer;
    } cases[] = {{"no local port", 0, rig.mAddress, 5679},
                 {"no peer port", 1000, rig.mAddress, 0},
                 {"zero address", 1000, zero, 5679}};
    cReliableLayer& refused = rig.MakeLayer("refused");
    for (const tCase& c : cases) {
        EXPECT_FALSE(refused.Connect(c.mLocal, c.mAddress, c.mPeer, 0)) << c.mName;
        EXPECT_EQ(refused.GetNumEndPoints(), 0) << c.mName;
        EXPECT_EQ(refused.GetSocket(), nullptr) << c.mName;
    }
    EXPECT_EQ(refused.GetState(), cReliableLayer::STATE_INITIALIZED);

    // A second Listen resets and gives back the endpoint of the first slot.
    cReliableLayer& listener = rig.MakeLayer("listener");
    ASSERT_TRUE(listener.Listen(nullptr, 0));
    cEndPoint2* first = listener.GetEndPoint(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetState(), cEndPoint2::STATE_LISTEN);
    EXPECT_EQ(rig.mPool.GetNumUsed(), 1);
    ASSERT_TRUE(listener.Listen(nullptr, 0));
    EXPECT_TRUE(log.Saw("cReliableLayer::Listen again!"));
    EXPECT_EQ(listener.GetNumEndPoints(), 1);
    EXPECT_EQ(rig.mPool.GetNumUsed(), 1);
    EXPECT_EQ(listener.GetEndPoint(0)->GetState(), cEndPoint2::STATE_LISTEN);

    // With three endpoints attached, a fourth Accept fails and leaves the socket as it was.
    cReliableLayer& full = rig.MakeLayer("full");
    for (int32_t n = 0; n < 3; ++n) full.Accept(rig.mAddress, 4000, 0, 0, rig.mPool.Acquire("reliable layer "));
    EXPECT_EQ(full.GetNumEndPoints(), 3);
    cSocket* socket = full.GetSocket();
    ASSERT_NE(socket, nullptr);
    cEndPoint2* spare = rig.mPool.Acquire("reliable layer ");
    ASSERT_EQ(spare, nullptr);  // the pool of four is lent out: 1 listening, 3 attached
    cEndPoint2 outside;
    EXPECT_FALSE(full.Accept(rig.mAddress, 4000, 0, 0, &outside));
    EXPECT_EQ(full.GetSocket(), socket);
    EXPECT_EQ(full.GetNumEndPoints(), 3);
    // A Listen with no endpoint left to take fails into Error.
    cReliableLayer& starved = rig.MakeLayer("starved");
    EXPECT_FALSE(starved.Listen(nullptr, 0));
    EXPECT_EQ(starved.GetState(), cReliableLayer::STATE_ERROR);
    EXPECT_TRUE(log.Saw("cReliableLayer::Listen failed"));
}

// The listener's endpoint opens, is handed to the host's layer and announces its port; from then on the
// client hears only that port, and the units each side sends reach the other's RecvData.
TEST(ReliableLayerRouting, AHandedOverEndpointRebindsItsPeerAndStrangersAreNeverHeard) {
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& listener = rig.MakeLayer("listener");
    cReliableLayer& host = rig.MakeLayer("host");
    cReliableLayer& client = rig.MakeLayer("client");
    ASSERT_TRUE(rig.OpenPair(listener, host, client));
    EXPECT_EQ(listener.GetNumEndPoints(), 0);
    EXPECT_EQ(rig.mPool.GetNumUsed(), 2);
    cEndPoint2* clientEnd = client.GetEndPoint(0);
    ASSERT_NE(clientEnd, nullptr);
    EXPECT_EQ(clientEnd->GetDataPort(), host.GetLocalPort());
    EXPECT_NE(host.GetLocalPort(), listener.GetLocalPort());
    EXPECT_EQ(host.GetAvailableDataSize(), cReliableLayer::AVAILABLE_DATA_SIZE);

    // A zombie unit from the host reaches the client's RecvData rebuilt.
    cDataUnitZombie zombie;
    const tUnitAddress toClient = UnitAddress(rig.mAddress, 0);
    zombie.SetHeaderAndAddrs(&toClient, 1, 0, DATA_UNIT_ZOMBIE);
    zombie.SetZombie(77, tZombieDeadReckonSnapshot());
    EXPECT_EQ(host.Send(&zombie, zombie.GetTotalSize()), zombie.GetTotalSize());
    tReceivedUnitStorage storage;
    cDataUnit* received = nullptr;
    ASSERT_TRUE(rig.FramesUntil([&] { return client.GetNumUnitsWaiting() > 0; }, 20));
    // Too small a capacity is refused and the unit waits for a caller that can take it.
    EXPECT_EQ(client.RecvData(storage, 2, &received), -1);
    EXPECT_EQ(client.RecvData(storage, 512, &received), zombie.GetTotalSize());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetType(), DATA_UNIT_ZOMBIE);
    EXPECT_EQ(static_cast<cDataUnitZombie*>(received)->GetZombieId(), 77);
    cDataUnit::Destroy(received);
    EXPECT_EQ(client.RecvData(storage, 512, &received), 0);

    // The peer's acknowledgement hands an event back named by the peer it went to.
    tBroadcastMessage message;
    message.mFlags = tBroadcastMessage::FLAG_NO_POSITION | 1u;
    const uint8_t eventByte[1] = {0x42};
    cDataUnitEvent event;
    event.SetHeaderAndAddrs(&toClient, 1, message.GetWireSize(), DATA_UNIT_EVENT);
    ASSERT_TRUE(event.SetEvent(message, eventByte, 1));
    ASSERT_EQ(host.Send(&event, event.GetTotalSize()), event.GetTotalSize());
    const int32_t before = rig.mOwner.mAcknowledged;
    ASSERT_TRUE(rig.FramesUntil([&] { return rig.mOwner.mAcknowledged > before; }, 50));
    EXPECT_TRUE(rig.mOwner.mFrom == toClient);

    // Datagrams of the client's current numbers from a stranger's port, an RBD naming the stranger's
    // port, and the same to the listener: ignored, the connection stays as it was.
    cHwSocket* stranger = rig.MakeStranger();
    ASSERT_NE(stranger, nullptr);
    cRecordingSink log;
    tReliableLayerHeader data =
        tReliableLayerHeader::MakeAck(clientEnd->GetNextSendSequence(), clientEnd->GetReceivedCumulative());
    tReliableLayerHeader rebind = data;
    rebind.mFlags |= tReliableLayerHeader::FLAG_RBD;
    rebind.mNewPortNum = stranger->GetBoundPort();
    const uint16_t hostCumulative = host.GetEndPoint(0)->GetReceivedCumulative();
    for (const tReliableLayerHeader* header : {&data, &rebind}) {
        uint8_t bytes[64] = {};
        const int32_t size = header->Write(bytes, sizeof(bytes));
        ASSERT_GT(size, 0);
        int32_t sent = 0;
        for (uint16_t port : {host.GetLocalPort(), client.GetLocalPort()})
            ASSERT_TRUE(stranger->SendDataTo(bytes, size, &sent, rig.mAddress, port, 0));
    }
    rig.Frame();
    EXPECT_TRUE(log.Saw("!!!!Packet is ignored"));
    EXPECT_TRUE(log.Saw("client ignoring packet"));
    EXPECT_EQ(clientEnd->GetDataPort(), host.GetLocalPort());
    EXPECT_EQ(host.GetEndPoint(0)->GetReceivedCumulative(), hostCumulative);
    EXPECT_TRUE(host.AreAllFullyOpen() && client.AreAllFullyOpen());
    EXPECT_FALSE(host.IsAnyInError() || client.IsAnyInError());
}

// An event unit whose first destination has no endpoint is fake-acknowledged there and goes no
// further; another kind counts -1; a unit for the open peer goes to its endpoint, also when a
// destination before it in the table was removed (a peer that left).
TEST(ReliableLayerRouting, UnitsGoToTheirDestinationsEndpointsOrAreFakeAcknowledged) {
    // The units outlive the endpoints that hold them.
    std::vector<std::unique_ptr<cDataUnit>> units;
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& listener = rig.MakeLayer("listener");
    cReliableLayer& host = rig.MakeLayer("host");
    cReliableLayer& client = rig.MakeLayer("client");
    ASSERT_TRUE(rig.OpenPair(listener, host, client));
    cRecordingSink log;
    const uint8_t nobody[4] = {10, 9, 8, 7};
    const tUnitAddress peer = UnitAddress(rig.mAddress, 0);
    const tUnitAddress missing = UnitAddress(nobody, 0);
    const int32_t freeBefore = host.GetFreeUnits(true);
    struct tCase {
        const char* mName;
        int32_t mKind;
        tUnitAddress mAddrs[2];
        int32_t mCount;
        int32_t mResult;  // 0: the unit's size
        int32_t mAcks;
        int32_t mQueued;
        bool mFirstLeft;
    } cases[] = {
        {"event, first has none", DATA_UNIT_EVENT, {missing, peer}, 2, 0, 1, 0, false},
        {"event to the peer, then none", DATA_UNIT_EVENT, {peer, missing}, 2, 0, 1, 1, false},
        {"zombie, first has none", DATA_UNIT_ZOMBIE, {missing, peer}, 2, -1, 0, 0, false},
        {"event, first left", DATA_UNIT_EVENT, {missing, peer}, 2, 0, 0, 1, true},
    };
    int32_t queued = 0;
    for (const tCase& c : cases) {
        if (c.mKind == DATA_UNIT_EVENT)
            units.push_back(std::make_unique<cDataUnitEvent>());
        else
            units.push_back(std::make_unique<cDataUnitZombie>());
        std::unique_ptr<cDataUnit>& unit = units.back();
        unit->SetHeaderAndAddrs(c.mAddrs, c.mCount, 20, c.mKind);
        if (c.mFirstLeft) ASSERT_TRUE(unit->RemoveAddr(c.mAddrs[0])) << c.mName;
        const int32_t result = host.Send(unit.get(), unit->GetTotalSize());
        EXPECT_EQ(result, c.mResult == 0 ? unit->GetTotalSize() : c.mResult) << c.mName;
        if (c.mKind == DATA_UNIT_EVENT) {
            EXPECT_EQ(static_cast<cDataUnitEvent*>(unit.get())->GetAckCount(), c.mAcks) << c.mName;
        }
        queued += c.mQueued;
        EXPECT_EQ(host.GetFreeUnits(true), freeBefore - queued) << c.mName;
    }
    EXPECT_TRUE(log.Saw("Can't find any endpoint w addr (10.9.8.7) to send this event."));
}

// Voice goes through the layer's voice send into each destination's voice queue: a destination without
// an endpoint fails the send (no acknowledgement is faked for voice), a reliable unit is refused, and a
// full voice queue takes no more.
TEST(ReliableLayerRouting, VoiceUnitsGoToTheirEndpointsVoiceQueues) {
    std::vector<std::unique_ptr<cDataUnit>> units;
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& listener = rig.MakeLayer("listener");
    cReliableLayer& host = rig.MakeLayer("host");
    cReliableLayer& client = rig.MakeLayer("client");
    ASSERT_TRUE(rig.OpenPair(listener, host, client));
    const uint8_t nobody[4] = {10, 9, 8, 7};
    const tUnitAddress peer = UnitAddress(rig.mAddress, 0);
    const tUnitAddress missing = UnitAddress(nobody, 0);
    const auto voice = [&](const tUnitAddress* addrs, int32_t count) {
        auto unit = std::make_unique<cDataUnitVoice>();
        unit->SetHeaderAndAddrs(addrs, count, 0, DATA_UNIT_VOICE);
        const uint64_t muster[3] = {};
        const uint8_t talk[12] = {};
        EXPECT_TRUE(unit->SetVoice(1, muster, talk, 12));
        units.push_back(std::move(unit));
        return units.back().get();
    };
    const int32_t freeBefore = host.GetFreeUnits(false);
    const uint32_t sentBefore = cEndPoint2::sVoiceUnitsSent.load();
    cDataUnit* toPeer = voice(&peer, 1);
    EXPECT_EQ(host.SendVoice(toPeer, toPeer->GetTotalSize()), toPeer->GetTotalSize());
    EXPECT_EQ(host.GetFreeUnits(false), freeBefore - 1) << "the voice queue counts among the unreliable room";
    EXPECT_EQ(cEndPoint2::sVoiceUnitsSent.load(), sentBefore + 1);
    const tUnitAddress both[2] = {peer, missing};
    cDataUnit* half = voice(both, 2);
    EXPECT_EQ(host.SendVoice(half, half->GetTotalSize()), -1) << "a destination without an endpoint";
    auto event = std::make_unique<cDataUnitEvent>();
    event->SetHeaderAndAddrs(&peer, 1, 20, DATA_UNIT_EVENT);
    EXPECT_EQ(host.SendVoice(event.get(), event->GetTotalSize()), 0) << "a reliable unit is not voice";
    EXPECT_EQ(event->GetAckCount(), 0);
    // The queue holds the send queue's size; the next unit finds it full.
    int32_t taken = 2;
    while (host.SendVoice(voice(&peer, 1), 50) > 0) ++taken;
    EXPECT_EQ(taken, 100);
    EXPECT_EQ(host.SendVoice(voice(&peer, 1), 50), 0);
}

// Five datagrams of 1000 bytes wait: a frame reads while it is below 2528 bytes (three), the next the
// rest; each from a stranger is ignored.
TEST(ReliableLayerRouting, AFrameReadsUpToItsBudgetAndTheRestWaits) {
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& listener = rig.MakeLayer("listener");
    ASSERT_TRUE(listener.Listen(nullptr, 0));
    cHwSocket* stranger = rig.MakeStranger();
    ASSERT_NE(stranger, nullptr);
    const std::vector<uint8_t> bytes(1000, 0x5A);
    for (int32_t n = 0; n < 5; ++n) {
        int32_t sent = 0;
        ASSERT_TRUE(stranger->SendDataTo(bytes.data(), 1000, &sent, rig.mAddress, listener.GetLocalPort(), 0));
    }
    rig.Frame();
    EXPECT_EQ(listener.GetLastRecvBytes(), 3000u);
    rig.Frame();
    EXPECT_EQ(listener.GetLastRecvBytes(), 2000u);
    rig.Frame();
    EXPECT_EQ(listener.GetLastRecvBytes(), 0u);
    EXPECT_EQ(listener.GetEndPoint(0)->GetState(), cEndPoint2::STATE_LISTEN);
}

// A connection error event of a peer takes its endpoint out of the layer (no other event or peer does);
// Stop gives every endpoint and the socket back.
TEST(ReliableLayerRouting, AnErrorEventRemovesItsPeersEndpointAndStopGivesEverythingBack) {
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& listener = rig.MakeLayer("listener");
    cReliableLayer& host = rig.MakeLayer("host");
    cReliableLayer& client = rig.MakeLayer("client");
    ASSERT_TRUE(rig.OpenPair(listener, host, client));
    cRecordingSink log;
    struct tCase {
        const char* mName;
        int32_t mCode;
        uint8_t mAddress[4];
        int32_t mLeft;
    } cases[] = {
        {"connected", cConnectionEvent::CODE_CONNECTED, {}, 1},
        {"another peer", cConnectionEvent::CODE_ERROR, {10, 9, 8, 7}, 1},
        {"the peer", cConnectionEvent::CODE_ERROR, {}, 0},
    };
    for (tCase& c : cases) {
        cConnectionEvent event;
        event.mCode = c.mCode;
        std::memcpy(event.mPeerAddress, c.mAddress[0] != 0 ? c.mAddress : rig.mAddress, 4);
        rig.mBroadcaster.RaiseEvent(event);
        EXPECT_EQ(client.GetNumEndPoints(), c.mLeft) << c.mName;
    }
    EXPECT_TRUE(log.Saw("cReliableLayer::HandleEvent removed endpoint w addr"));
    for (cReliableLayer* layer : {&listener, &host, &client}) {
        layer->Stop();
        EXPECT_EQ(layer->GetState(), cReliableLayer::STATE_INACTIVE);
        EXPECT_EQ(layer->GetNumEndPoints(), 0);
        EXPECT_EQ(layer->GetSocket(), nullptr);
    }
    EXPECT_EQ(rig.mPool.GetNumUsed(), 0);
}

// The joint report of a layer of two endpoints reaches both (the lowest report shared out, less the
// fudge margin); a handed-over endpoint reports to its new layer; the statistics text joins the lines
// of every endpoint.
TEST(ReliableLayerBandwidth, TheJointReportReachesEveryEndpointAndTheStatisticsJoinTheirLines) {
    const tConfig saved = gConfig;
    gConfig.online_send_rate_limit_kbps = 0.0f;
    gConfig.online_bandwidth_throttling = 1;
    gConfig.online_bandwidth_fudge_ratio = 10.0f;
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer& two = rig.MakeLayer("two");
    uint8_t nowhere[4] = {127, 0, 0, 9};
    ASSERT_TRUE(two.CreateNBindSocket(0));
    ASSERT_TRUE(two.Connect(two.GetLocalPort(), nowhere, 4001, 0));
    ASSERT_TRUE(two.Connect(two.GetLocalPort(), nowhere, 4002, 0));
    ASSERT_EQ(two.GetNumEndPoints(), 2);
    const struct {
        int32_t mSlot;
        float mKbps;
        float mJoint;
        float mTarget;
    } reports[] = {
        // Lowest 100 over two: 50, less a tenth, 45; 80 drops to (1 - 35/80) x 45.
        {0, 100.0f, 50.0f, 25.3125f},
        // Lowest 60 over two: 30, less a tenth, 27: above the target, which climbs later from where it is.
        {1, 60.0f, 30.0f, 25.3125f},
    };
    for (const auto& report : reports) {
        two.ReportBandwidthMeasurement(two.GetEndPoint(report.mSlot), report.mKbps);
        EXPECT_FLOAT_EQ(two.GetJointBandwidth(), report.mJoint);
        for (int32_t slot = 0; slot < 2; ++slot) {
            const cBandWidthInfo* bandwidth = two.GetEndPoint(slot)->GetBandWidthInfo();
            EXPECT_FLOAT_EQ(bandwidth->GetReportedBandwidth(), 0.9f * report.mJoint) << slot;
            EXPECT_FLOAT_EQ(bandwidth->GetMinimumTarget(), 20.0f) << slot;
            EXPECT_NEAR(bandwidth->GetTarget(), report.mTarget, 1e-3f) << slot;
        }
    }
    char text[512];
    ASSERT_GT(two.GetStatsText(0, text, sizeof(text)), 0);
    const std::string lines(text);
    EXPECT_EQ(lines.find("(0)"), 0u) << lines;
    const size_t second = lines.find("127.0.0.9:4001, ");
    ASSERT_NE(second, std::string::npos) << lines;
    EXPECT_NE(lines.find("Syn Sent\n(0)", second), std::string::npos) << lines;
    EXPECT_NE(lines.find("127.0.0.9:4002, ", second), std::string::npos) << lines;
    EXPECT_EQ(two.GetStatsText(4, text, sizeof(text)), 0);
    char tiny[8];
    EXPECT_EQ(two.GetStatsText(0, tiny, sizeof(tiny)), 7);
    two.Stop();

    // After the hand-over the host's layer hears the endpoint's reports, the listener nothing.
    cReliableLayer& listener = rig.MakeLayer("listener");
    cReliableLayer& host = rig.MakeLayer("host");
    cReliableLayer& client = rig.MakeLayer("client");
    ASSERT_TRUE(rig.OpenPair(listener, host, client));
    cBandWidthInfo* taken = host.GetEndPoint(0)->GetBandWidthInfo();
    // The first measurement only sets the smoothed value; the second is reported.
    taken->RecordNewMeasurement(200);
    taken->RecordNewMeasurement(200);
    EXPECT_FLOAT_EQ(host.GetSlotBandwidth(0), 200.0f);
    EXPECT_FLOAT_EQ(listener.GetSlotBandwidth(0), cReliableLayer::NO_BANDWIDTH);
    EXPECT_FLOAT_EQ(taken->GetReportedBandwidth(), 180.0f);
    gConfig = saved;
}

// A layer over a mock socket reads the one datagram its peer sent and stops at the empty ring: an
// empty ring is no empty datagram from the peer, dropped and counted again and again up to the budget.
TEST(ReliableLayerRouting, AnEmptyMockRingEndsTheFramesReading) {
    cLayerRig rig;
    ASSERT_TRUE(rig.mAllocated);
    cReliableLayer::tConstruction construction;
    construction.mSocketManager = &rig.mManager;
    construction.mPool = &rig.mPool;
    cReliableLayer layer(construction);
    cReliableLayer::tInit init;
    init.mSocketKind = SOCKET_TYPE_MOCK;
    init.mRecvBudget = 2528;
    layer.Init(init);
    ASSERT_TRUE(layer.CreateNBindSocket(1000));
    auto* own = static_cast<cMockSocket*>(layer.GetSocket());
    auto* peer = static_cast<cMockSocket*>(rig.mManager.CreateSocket(SOCKET_TYPE_MOCK, "peer", tNetSimRecord()));
    tMockConfiguration configuration;
    configuration.mRingCapacity = 4096;
    configuration.mOwnAddress[0] = 10;
    configuration.mOwnPortNetworkOrder = 0x0100;
    own->Adopt(&configuration);
    peer->Adopt(&configuration);
    own->SetPeer(peer);
    peer->SetPeer(own);
    const uint8_t stranger[16] = {14, 0, 0x02, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    int32_t sent = 0;
    ASSERT_TRUE(peer->SendData(stranger, 14, &sent));
    layer.UpdateMiscAndRecv();
    EXPECT_EQ(layer.GetNumIgnored(), 1) << "the stranger's datagram, and nothing for the empty ring";
    EXPECT_EQ(layer.GetLastRecvBytes(), 14u);
    layer.UpdateMiscAndRecv();
    EXPECT_EQ(layer.GetNumIgnored(), 1);
    peer->Release();
}
