// The game client connection and its gameplay traffic: two connections over real datagram sockets on
// this copy's loopback address carry every kind to the receive paths with the sender's slot, the send
// round keeps its priorities and budgets, and the failures end where they should.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sockets/sockets.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/p2p/connectiongameclient.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using onlinetest::cRecordingSink;
using onlinetest::cTestClock;

// What reached the game's receive paths: the kind's bytes and the sender's slot.
struct tReceipts {
    std::vector<int32_t> mPropSenders, mGoalSenders, mZombieSenders;
    std::vector<std::vector<uint8_t>> mGoals;
    bool mAccept = true;
};
tReceipts gReceipts;

bool TakeProp(const uint8_t*, int32_t, int32_t sender) {
    gReceipts.mPropSenders.push_back(sender);
    return gReceipts.mAccept;
}
bool TakeGoal(const uint8_t* unit, int32_t length, int32_t sender) {
    gReceipts.mGoalSenders.push_back(sender);
    gReceipts.mGoals.emplace_back(unit, unit + length);
    return gReceipts.mAccept;
}
bool TakeZombie(const uint8_t*, int32_t, int32_t sender) {
    gReceipts.mZombieSenders.push_back(sender);
    return gReceipts.mAccept;
}

// An event as the game sends them: a type and at least one byte.
tBroadcastMessage DebugEvent(uint32_t word = 0) {
    tBroadcastMessage message;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_DEBUG) << tBroadcastMessage::TYPE_SHIFT) |
                     tBroadcastMessage::FLAG_NO_POSITION | 1u;
    message.mWord = word;
    return message;
}
const uint8_t EVENT_BYTE[1] = {0x42};

class cAnyMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// Hands out the segments a test adds, one a pull.
class cSegmentSource : public cNetworkFileSystem {
public:
    bool HasPendingOutboundData() const override { return mPending > 0; }
    bool GetOutboundDataByLinkID(int32_t, int32_t, tNFSSegment* segment) override {
        if (mPending <= 0) return false;
        --mPending;
        *segment = mSegment;
        return true;
    }
    void Add(int32_t handle, int32_t size) {
        mSegment.mHeaderWord = static_cast<uint32_t>(handle) | (static_cast<uint32_t>(size) << 9);
        mSegment.mData = mBytes;
        mSegment.mLast = true;
        ++mPending;
    }
    tNFSSegment mSegment;
    int32_t mPending = 0;
    uint8_t mBytes[1100] = {};
};

// One side of the session: its buffer, link manager and file system, and its connection.
struct tSide {
    cLinkManager mLinks;
    cSegmentSource mFiles;
    std::unique_ptr<cP2PBuffer> mBuffer;
    cConnectionGameClient* mConnection = nullptr;
};

class cSessionRig {
public:
    // Quiet endpoints raise no events of their own, so an endpoint in Error stays with its layer.
    explicit cSessionRig(bool quietEndpoints = false)
        : mTimers(0, 64, cTimerManager::ID_BASE, &mBroadcaster),
          mSockets(0, 20, 200, nullptr),
          mConnections(&mSockets, &mBroadcaster, nullptr, nullptr, &mPool, 0, cConnectionManager::ID_BASE, 4, nullptr) {
        mClock.SetMilliseconds(mNow);
        mClient.SetLocalPeerId(0x1122334455667788ull);
        SetActiveSessionClient(&mClient);
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &mTimers;
        alloc.mEventBroadcaster = quietEndpoints ? nullptr : &mBroadcaster;
        mAllocated = mPool.AllocateAll(alloc);
        mAddress = sockets::GetInstanceAddress();
        gReceipts = tReceipts();
        SetPropStateReceiver(TakeProp);
        SetAnimGoalReceiver(TakeGoal);
        SetZombieDeadReckonReceiver(TakeZombie);
    }
    ~cSessionRig() {
        SetPropStateReceiver(nullptr);
        SetAnimGoalReceiver(nullptr);
        SetZombieDeadReckonReceiver(nullptr);
        mConnections.DeleteAll();
        mListener.reset();
        mPool.FreeAll();
        SetActiveSessionClient(nullptr);
    }

    void MakeSide(tSide& side, const char* name) {
        cP2PBuffer::tInit init;
        init.mHeap = 0;
        init.mZombieCapacity = 300;
        init.mEventCapacity = 160;
        init.mPlayerCapacity = 14;
        init.mPropCapacity = 300;
        init.mNFSCapacity = 200;
        init.mLinkManager = &side.mLinks;
        init.mNetworkFileSystem = &side.mFiles;
        init.mVoiceCapacity = 50;
        side.mBuffer = std::make_unique<cP2PBuffer>(init);
        side.mConnection = static_cast<cConnectionGameClient*>(
            mConnections.CreateGameClient(1, name, side.mBuffer.get(), tUnitAddress()));
        ASSERT_NE(side.mConnection, nullptr);
        cConnectionGameClient::tInit connection;
        connection.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
        connection.mRetransmitTime = 100.0f;
        connection.mHeartBeatExpireTime = 4700.0f;
        connection.mMaxConnectionTime = 10000.0f;
        connection.mSocketOption = 1;
        connection.mLinkManager = &side.mLinks;
        connection.mP2PBuffer = side.mBuffer.get();
        connection.mNetworkFileSystem = &side.mFiles;
        ASSERT_TRUE(side.mConnection->Init(connection));
    }

    void Frame(int32_t milliseconds = 16) {
        mNow += milliseconds;
        mClock.SetMilliseconds(mNow);
        mTimers.Update();
        mSockets.PollSockets();
        if (mListener != nullptr) {
            mListener->UpdateMiscAndRecv();
            mListener->UpdateSend();
        }
        mConnections.Update(milliseconds / 1000.0f);
    }
    template <typename tDone>
    bool FramesUntil(tDone done, int32_t limit = 200) {
        for (int32_t n = 0; n < limit; ++n) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // The host's listener lets the client in; the host's connection takes the endpoint over.
    bool Open() {
        MakeSide(mHost, "host");
        MakeSide(mGuest, "client");
        cReliableLayer::tConstruction construction;
        construction.mSocketManager = &mSockets;
        construction.mEventBroadcaster = &mBroadcaster;
        construction.mPool = &mPool;
        mListener = std::make_unique<cReliableLayer>(construction);
        cReliableLayer::tInit init;
        init.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
        init.mRetransmitTime = 100.0f;
        init.mHeartBeatExpireTime = 4700.0f;
        init.mMaxConnectionTime = 10000.0f;
        init.mSocketOption = 1;
        init.mRecvBudget = 2528;
        mListener->Init(init);
        uint8_t address[4];
        for (int32_t i = 0; i < 4; ++i) address[i] = static_cast<uint8_t>(mAddress >> (24 - 8 * i));
        cReliableLayer* guest = mGuest.mConnection->GetReliableLayer();
        if (!mListener->Listen(nullptr, 0) || !guest->CreateNBindSocket(0) ||
            !mGuest.mConnection->Connect(guest->GetLocalPort(), address, mListener->GetLocalPort()))
            return false;
        if (!FramesUntil([&] {
                return mListener->GetEndPoint(0) != nullptr &&
                       mListener->GetEndPoint(0)->GetState() == cEndPoint2::STATE_OPEN;
            }))
            return false;
        if (!mHost.mConnection->Accept(address, guest->GetLocalPort(), mListener->HandOver(0))) return false;
        // Both know the other as link 0: the host plays slot 0, the client slot 1.
        mHost.mLinks.SetPeer(0, tUnitAddress{mAddress, 0}, 1);
        mGuest.mLinks.SetPeer(0, tUnitAddress{mAddress, 0}, 0);
        mHost.mConnection->GetGameplayTraffic()->Start();
        mGuest.mConnection->GetGameplayTraffic()->Start();
        // The host's first reliable unit gets the rebind acknowledged.
        const tSendDestinations to = ToPeer();
        mHost.mConnection->SendToEvent(to, DebugEvent(), EVENT_BYTE);
        return FramesUntil(
            [&] { return mHost.mConnection->GetReliableLayer()->AreAllFullyOpen() && guest->AreAllFullyOpen(); });
    }

    tSendDestinations ToPeer() const {
        tSendDestinations to;
        to.mAddrs[0] = tUnitAddress{mAddress, 0};
        to.mCount = 1;
        return to;
    }

    cTestClock mClock;
    int64_t mNow = 1000;
    cEventBroadcaster mBroadcaster;
    cTimerManager mTimers;
    cSocketManager mSockets;
    cEndPointPool mPool;
    cConnectionManagerPC mConnections;
    cP2PClient mClient;
    bool mAllocated = false;
    uint32_t mAddress = 0;
    std::unique_ptr<cReliableLayer> mListener;
    tSide mHost, mGuest;
};

TEST(GameClientConnection, CarriesEveryKindToItsReceiverWithTheSendersSlot) {
    cSessionRig rig;
    ASSERT_TRUE(rig.mAllocated);
    ASSERT_TRUE(rig.Open());
    const tSendDestinations to = rig.ToPeer();

    tZombieDeadReckonSnapshot zombie;
    zombie.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(rig.mHost.mConnection->SendToZombie(to, 7, zombie));
    tPropSendRecord prop;
    prop.mPropId = 0x1234;
    prop.mDataSize = 3;
    const uint8_t propData[3] = {9, 8, 7};
    ASSERT_TRUE(rig.mHost.mConnection->SendToProp(to, &prop, propData));
    tAnimGoalRecord goal;
    goal.mPosition = COORD3(10.0f, 0.5f, -4.0f);
    goal.mGoalWord = 17;
    tPlayerUnitState state;
    WritePlayerUnitState(goal, &state);
    ASSERT_TRUE(rig.mHost.mConnection->SendToPlayer(to, 0, &state));
    const int32_t eventsBefore = rig.mGuest.mLinks.GetEventsReceived();
    ASSERT_TRUE(rig.mHost.mConnection->SendToEvent(to, DebugEvent(99), EVENT_BYTE));

    ASSERT_TRUE(rig.FramesUntil([&] {
        return !gReceipts.mZombieSenders.empty() && !gReceipts.mPropSenders.empty() &&
               !gReceipts.mGoalSenders.empty() && rig.mGuest.mLinks.GetEventsReceived() > eventsBefore;
    }));
    for (int32_t n = 0; n < 10; ++n) rig.Frame();
    EXPECT_EQ(gReceipts.mZombieSenders, std::vector<int32_t>{0});
    EXPECT_EQ(gReceipts.mPropSenders, std::vector<int32_t>{0});
    EXPECT_EQ(gReceipts.mGoalSenders, std::vector<int32_t>{0});
    EXPECT_EQ(rig.mGuest.mLinks.GetEventsReceived(), eventsBefore + 1) << "the event arrives once";
    ASSERT_EQ(gReceipts.mGoals[0].size(), 318u);
    EXPECT_EQ(gReceipts.mGoals[0][0], 0) << "a player's goal";
    tAnimGoalRecord received;
    ASSERT_TRUE(received.Read(gReceipts.mGoals[0].data() + 2, 316));
    EXPECT_NEAR(received.mPosition.x, 10.0f, 0.05f);
    EXPECT_NEAR(received.mPosition.z, -4.0f, 0.05f);
    EXPECT_EQ(received.MainState(), 17);

    // The client's units come with the client's slot, so an actor it does not drive refuses them.
    ASSERT_TRUE(rig.mGuest.mConnection->SendToPlayer(rig.ToPeer(), 0, &state));
    ASSERT_TRUE(rig.FramesUntil([&] { return gReceipts.mGoalSenders.size() == 2; }));
    EXPECT_EQ(gReceipts.mGoalSenders[1], 1);
    // Once the acknowledgements are in, the host's event ring is empty again.
    ASSERT_TRUE(rig.FramesUntil([&] { return rig.mHost.mBuffer->GetEventSendInfo().mQueued == 0; }));
}

TEST(GameClientConnection, ReliableDataGoesFirstAndEachKindDrainsWithinTheBudget) {
    cSessionRig rig;
    ASSERT_TRUE(rig.Open());
    for (int32_t n = 0; n < 10; ++n) rig.Frame();
    cConnectionGameClient& host = *rig.mHost.mConnection;
    const tSendDestinations to = rig.ToPeer();
    cP2PBuffer& buffer = *rig.mHost.mBuffer;
    for (int32_t n = 0; n < 3; ++n) ASSERT_TRUE(host.SendToEvent(to, DebugEvent(), EVENT_BYTE));
    tZombieDeadReckonSnapshot zombie;
    ASSERT_TRUE(host.SendToZombie(to, 1, zombie));
    ASSERT_TRUE(host.SendDataType(1, 4));
    EXPECT_EQ(buffer.GetEventSendInfo().mHandedOut, 3);
    EXPECT_TRUE(buffer.HasData(DATA_UNIT_ZOMBIE)) << "the reliable class sends no unreliable kind";
    ASSERT_TRUE(host.SendDataType(0, 4));
    EXPECT_FALSE(buffer.HasData(DATA_UNIT_ZOMBIE));

    // Unreliable data the layer cannot take only ends the round; a reliable unit is a desync.
    const int32_t reports = GetDesyncReportCount();
    tSendDestinations nobody;
    nobody.mAddrs[0] = tUnitAddress{0x0A000001u, 0};
    nobody.mCount = 1;
    tPropSendRecord prop;
    ASSERT_TRUE(host.SendToProp(nobody, &prop, nullptr));
    EXPECT_FALSE(host.SendDataType(0, 4));
    EXPECT_EQ(GetDesyncReportCount(), reports);
    cAnyMesh mesh;
    SetOnlineSessionState(false, &mesh);
    rig.mHost.mFiles.Add(3, 100);
    rig.mHost.mLinks.SetPeer(0, nobody.mAddrs[0], 1);
    EXPECT_FALSE(host.SendDataType(1, 4));
    SetOnlineSessionState(true, nullptr);
    EXPECT_EQ(GetDesyncReportCount(), reports + 1);
    EXPECT_STREQ(GetLastDesyncText(),
                 "cConnectionGameClient::SendDataType going to lose reliable data. the system will disconn.");
}

TEST(GameClientConnection, NothingIsSentWithoutReliableRoomAndTheStatesGateTheStores) {
    cRecordingSink log;
    cOnlineLog::Get().SetVerboseLevel(2);
    cSessionRig rig;
    tSide side;
    rig.MakeSide(side, "alone");
    cConnectionGameClient& connection = *side.mConnection;
    const tSendDestinations to = rig.ToPeer();
    tZombieDeadReckonSnapshot zombie;
    // The traffic is Initialized, not Working: the store is skipped and answered true.
    EXPECT_TRUE(connection.SendToZombie(to, 1, zombie));
    EXPECT_TRUE(log.Saw("Warning: Call SendTo in Initialized\n"));
    EXPECT_FALSE(side.mBuffer->HasData(DATA_UNIT_ZOMBIE));

    connection.GetGameplayTraffic()->Start();
    ASSERT_TRUE(connection.SendToEvent(to, DebugEvent(), EVENT_BYTE));
    // The room the game's senders ask for: the event ring's free slots.
    EXPECT_TRUE(connection.GetGameplayTraffic()->HasEventRoom(159));
    EXPECT_FALSE(connection.GetGameplayTraffic()->HasEventRoom(160));
    ASSERT_TRUE(connection.SendToZombie(to, 1, zombie));
    EXPECT_TRUE(connection.ProcessSends());
    EXPECT_TRUE(log.Saw("ProcessSends RL can't send any more Reliable data.\n"));
    EXPECT_EQ(side.mBuffer->GetEventSendInfo().mHandedOut, 0);
    EXPECT_TRUE(side.mBuffer->HasData(DATA_UNIT_ZOMBIE)) << "not even unreliable data goes";

    connection.Shutdown();
    EXPECT_EQ(connection.GetConnectionState(), cConnectionGameClient::STATE_CONSTRUCTED);
    EXPECT_TRUE(connection.SendToZombie(to, 1, zombie));
    EXPECT_TRUE(log.Saw("Warning: Call SendTo in constructed\n"));
    EXPECT_EQ(connection.GetGameplayTraffic()->GetP2PBuffer(), nullptr) << "the traffic forgot its references";
    cOnlineLog::Get().SetVerboseLevel(cOnlineLog::DEFAULT_VERBOSE_LEVEL);
}

TEST(GameClientConnection, HostileUnitsAreDroppedAtTheDispatch) {
    cRecordingSink log;
    cOnlineLog::Get().SetVerboseLevel(3);
    cSessionRig rig;
    tSide side;
    rig.MakeSide(side, "dispatch");
    cP2PGameplayTraffic2& traffic = *side.mConnection->GetGameplayTraffic();
    traffic.Start();

    // A stranger speaks for nobody: none of its units reaches a receiver.
    cDataUnitZombie zombie;
    zombie.SetZombie(3, tZombieDeadReckonSnapshot());
    zombie.SetHeaderAndAddrs(nullptr, 0, zombie.GetSize(), DATA_UNIT_ZOMBIE);
    cDataUnitPlayer player;
    player.SetPlayer(0, tPlayerUnitState());
    player.SetHeaderAndAddrs(nullptr, 0, player.GetSize(), DATA_UNIT_PLAYER);
    cDataUnitProp prop;
    ASSERT_TRUE(prop.SetProp(4, 77, nullptr, 0));
    prop.SetHeaderAndAddrs(nullptr, 0, cDataUnitProp::PROP_HEADER_SIZE, DATA_UNIT_PROP);
    for (cDataUnit* unit : std::initializer_list<cDataUnit*>{&zombie, &player, &prop})
        EXPECT_TRUE(traffic.UnPackDataFromRecv(unit->GetTotalSize(), unit, cLinkManager::NO_SLOT));
    EXPECT_TRUE(gReceipts.mZombieSenders.empty() && gReceipts.mGoalSenders.empty() && gReceipts.mPropSenders.empty());
    EXPECT_EQ(traffic.GetDroppedUnits(), 3);

    // A player unit for an actor slot that does not exist, and a refused prop, are dropped and logged.
    cDataUnitPlayer nobody;
    nobody.SetPlayer(14, tPlayerUnitState());
    nobody.SetHeaderAndAddrs(nullptr, 0, nobody.GetSize(), DATA_UNIT_PLAYER);
    EXPECT_TRUE(traffic.UnPackDataFromRecv(nobody.GetTotalSize(), &nobody, 1));
    EXPECT_TRUE(gReceipts.mGoalSenders.empty());
    gReceipts.mAccept = false;
    EXPECT_TRUE(traffic.UnPackDataFromRecv(prop.GetTotalSize(), &prop, 1));
    EXPECT_TRUE(log.Saw("prop id 77 is not a dynamic prop\n"));
    cDataUnitPadding padding;
    padding.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PADDING);
    EXPECT_TRUE(traffic.UnPackDataFromRecv(padding.GetTotalSize(), &padding, cLinkManager::NO_SLOT));
    EXPECT_EQ(traffic.GetDroppedUnits(), 5) << "padding changes nothing";
    // Each drop is also counted under its unit's kind.
    EXPECT_EQ(traffic.GetDroppedUnits(DATA_UNIT_ZOMBIE), 1);
    EXPECT_EQ(traffic.GetDroppedUnits(DATA_UNIT_PLAYER), 2);
    EXPECT_EQ(traffic.GetDroppedUnits(DATA_UNIT_PROP), 2);
    EXPECT_EQ(traffic.GetDroppedUnits(DATA_UNIT_EVENT), 0);
    EXPECT_FALSE(traffic.UnPackDataFromRecv(0, nullptr, 1));
    cOnlineLog::Get().SetVerboseLevel(cOnlineLog::DEFAULT_VERBOSE_LEVEL);
}

// An event with no data would pack, and the receiving layer would refuse it and put its endpoint in
// Error: the store refuses it, and the session goes on carrying the next event.
TEST(GameClientConnection, AnEventWithNoDataIsRefusedAtTheStoreAndTheSessionStaysOpen) {
    cSessionRig rig;
    ASSERT_TRUE(rig.Open());
    const tSendDestinations to = rig.ToPeer();
    tBroadcastMessage empty = DebugEvent();
    empty.mFlags &= ~tBroadcastMessage::LENGTH_MASK;
    const int32_t queued = rig.mHost.mBuffer->GetEventSendInfo().mQueued;
    EXPECT_FALSE(rig.mHost.mConnection->SendToEvent(to, empty, nullptr));
    EXPECT_EQ(rig.mHost.mBuffer->GetEventSendInfo().mQueued, queued);
    const int32_t eventsBefore = rig.mGuest.mLinks.GetEventsReceived();
    ASSERT_TRUE(rig.mHost.mConnection->SendToEvent(to, DebugEvent(5), EVENT_BYTE));
    ASSERT_TRUE(rig.FramesUntil([&] { return rig.mGuest.mLinks.GetEventsReceived() > eventsBefore; }));
    for (int32_t n = 0; n < 10; ++n) rig.Frame();
    EXPECT_FALSE(rig.mGuest.mConnection->IsInError());
    EXPECT_FALSE(rig.mHost.mConnection->IsInError());
}

// With a metrics option on, each traffic counts the units and bytes of every kind it sends and takes,
// and its timed counters sample the bytes each 100 ms as the connection's frames go by.
TEST(GameClientConnection, TheStatisticsBlockCountsAndSamplesEachKindBothWays) {
    struct tMetricsOn {
        tMetricsOn() : mWas(gConfig.online_display_type_metrics) { gConfig.online_display_type_metrics = true; }
        ~tMetricsOn() { gConfig.online_display_type_metrics = mWas; }
        bool mWas;
    } metricsOn;
    cSessionRig rig;
    ASSERT_TRUE(rig.Open());
    const cP2PGameplayTraffic2::tStats* sent = rig.mHost.mConnection->GetGameplayTraffic()->GetStats();
    const cP2PGameplayTraffic2::tStats* taken = rig.mGuest.mConnection->GetGameplayTraffic()->GetStats();
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(taken, nullptr);
    tZombieDeadReckonSnapshot zombie;
    ASSERT_TRUE(rig.mHost.mConnection->SendToZombie(rig.ToPeer(), 7, zombie));
    ASSERT_TRUE(rig.FramesUntil([&] { return taken->mUnits[1][DATA_UNIT_ZOMBIE] > 0; }));
    for (int32_t n = 0; n < 10; ++n) rig.Frame();
    constexpr int32_t SEND = cP2PGameplayTraffic2::DIRECTION_SEND, RECEIVE = cP2PGameplayTraffic2::DIRECTION_RECEIVE;
    EXPECT_EQ(sent->mUnits[SEND][DATA_UNIT_ZOMBIE], 1);
    EXPECT_EQ(taken->mUnits[RECEIVE][DATA_UNIT_ZOMBIE], 1);
    EXPECT_EQ(sent->mBytes[SEND][DATA_UNIT_ZOMBIE], taken->mBytes[RECEIVE][DATA_UNIT_ZOMBIE]);
    EXPECT_GT(sent->mBytes[SEND][DATA_UNIT_ZOMBIE], 0);
    // A hundred and sixty milliseconds of frames later the sample interval has passed.
    EXPECT_EQ(sent->mCounters[SEND][DATA_UNIT_ZOMBIE].GetTotal(), sent->mBytes[SEND][DATA_UNIT_ZOMBIE]);
    EXPECT_EQ(taken->mCounters[RECEIVE][DATA_UNIT_ZOMBIE].GetTotal(), taken->mBytes[RECEIVE][DATA_UNIT_ZOMBIE]);
    EXPECT_EQ(taken->mCounters[SEND][DATA_UNIT_ZOMBIE].GetTotal(), 0);
}

TEST(GameClientConnection, AnEndpointInErrorRaisesOneConnectionEventAndStopsTheFrameWork) {
    cSessionRig rig(true);
    ASSERT_TRUE(rig.Open());
    cConnectionGameClient& host = *rig.mHost.mConnection;
    // The client goes silent: its heartbeat runs out on the host.
    rig.mGuest.mConnection->Stop();
    ASSERT_TRUE(rig.FramesUntil([&] { return host.IsInError(); }, 400));
    EXPECT_EQ(host.GetConnectionEventsRaised(), 1);
    for (int32_t n = 0; n < 20; ++n) rig.Frame(100);
    EXPECT_EQ(host.GetConnectionEventsRaised(), 1) << "later updates do no frame work";
    EXPECT_FALSE(host.IsNotFailed());
}

// An endpoint that raises its own error event is taken out of its layer at once: the connection that
// had it still goes to Error with its one event.
TEST(GameClientConnection, AnEndpointItsLayerDroppedOnItsErrorStillPutsTheConnectionInError) {
    cSessionRig rig;
    ASSERT_TRUE(rig.Open());
    cConnectionGameClient& host = *rig.mHost.mConnection;
    rig.mGuest.mConnection->Stop();
    ASSERT_TRUE(rig.FramesUntil([&] { return host.GetReliableLayer()->GetNumEndPoints() == 0; }, 400));
    rig.Frame();
    EXPECT_TRUE(host.IsInError());
    EXPECT_EQ(host.GetConnectionEventsRaised(), 1);
    for (int32_t n = 0; n < 5; ++n) rig.Frame(100);
    EXPECT_EQ(host.GetConnectionEventsRaised(), 1);
}

}  // namespace
