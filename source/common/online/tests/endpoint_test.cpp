// The endpoint of the reliable layer: the handshake and its control answers, the rebind, heartbeats
// and time-outs; the receive window and its acknowledgements at the wrap; reliable groups delivered
// exactly once and in order over a lossy mock-socket pair; and the assembly of datagrams.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using tHeader = tReliableLayerHeader;

// The random values the next Inits draw, oldest first; 1000 once they run out.
std::deque<uint16_t>& Randoms() {
    static std::deque<uint16_t> values;
    return values;
}
bool TestRandom(void* buffer, size_t size) {
    uint16_t value = 1000;
    if (!Randoms().empty()) {
        value = Randoms().front();
        Randoms().pop_front();
    }
    std::memcpy(buffer, &value, size < sizeof(value) ? size : sizeof(value));
    return true;
}

class cEventRecorder : public cEventListener {
public:
    cEventRecorder() : cEventListener(EVENT_FILTER_CONNECTION) {}
    void HandleEvent(cNetEvent& event) override {
        if (event.GetType() != EVENT_TYPE_CONNECTION) return;
        const auto& connection = static_cast<cConnectionEvent&>(event);
        mCodes.push_back(connection.mCode);
        mSources.push_back(connection.mSource);
    }
    int32_t Count(int32_t code) const {
        int32_t count = 0;
        for (int32_t seen : mCodes) count += seen == code ? 1 : 0;
        return count;
    }
    std::vector<int32_t> mCodes;
    std::vector<int32_t> mSources;
};

class cUnitOwner : public cRetransmitUnitOwner {
public:
    void OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const*, int32_t count) override {
        mAcknowledged += count;
        mFrom = from;
    }
    tUnitAddress mFrom;
    int32_t mAcknowledged = 0;
};

// The host's acceptor of the harness kind: the first SYN from one address and port, nothing else.
class cOneAcceptor : public cEndPointAcceptor {
public:
    bool LetIn(const uint8_t address[4], uint16_t port, uint16_t, const tHeader& header) override {
        const bool ok =
            !mTaken && (header.mFlags & tHeader::FLAG_SYN) && std::memcmp(address, mAddress, 4) == 0 && port == mPort;
        mTaken = mTaken || ok;
        return ok;
    }
    uint8_t mAddress[4] = {};
    uint16_t mPort = 0;
    bool mTaken = false;
};

constexpr uint8_t ADDRESS_A[4] = {10, 0, 0, 1};
constexpr uint8_t ADDRESS_B[4] = {10, 0, 0, 2};
constexpr uint8_t STRANGER[4] = {10, 0, 0, 3};
constexpr uint16_t PORT_A = 1000;
constexpr uint16_t PORT_B = 2000;
constexpr uint16_t PORT_B_NEW = 2001;

uint32_t ToHost(const uint8_t bytes[4]) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Two endpoints over a mock-socket pair, side 0 on A (the client) and side 1 on B (the host); the
// test clock, the timers, the broadcaster and the active session client with its peer id.
class cEndPointRig {
public:
    explicit cEndPointRig(int32_t lossMode = 0, float lossRate = 0.0f,
                          int32_t recvQueueSize = cReliableLayerPacketQueue::DEFAULT_SIZE)
        : mManager(0, 4, 200, nullptr), mTimers(0, 64, cTimerManager::ID_BASE, &mBroadcaster) {
        mClock.SetMilliseconds(mNow);
        cOnlineLog::Get().SetVerboseLevel(4);
        cEndPoint2::SetRandomSource(TestRandom);
        mClient.SetLocalPeerId(0x1122334455667788ull);
        SetActiveSessionClient(&mClient);
        mBroadcaster.AddListener(&mEvents);
        const uint8_t* addresses[2] = {ADDRESS_A, ADDRESS_B};
        const uint16_t ports[2] = {PORT_A, PORT_B};
        for (int32_t side = 0; side < 2; ++side) {
            mSockets[side] =
                static_cast<cMockSocket*>(mManager.CreateSocket(SOCKET_TYPE_MOCK, "side", tNetSimRecord()));
            tMockConfiguration configuration;
            configuration.mRingCapacity = 1 << 18;
            configuration.mLossMode = lossMode;
            configuration.mTargetLossRate = lossRate;
            configuration.mLongestLossRun = 3;
            std::memcpy(configuration.mOwnAddress, addresses[side], 4);
            configuration.mOwnPortNetworkOrder = static_cast<uint16_t>((ports[side] >> 8) | (ports[side] << 8));
            mSockets[side]->Adopt(&configuration);
        }
        mSockets[0]->SetPeer(mSockets[1]);
        mSockets[1]->SetPeer(mSockets[0]);
        for (int32_t side = 0; side < 2; ++side) {
            cEndPoint2::tAllocInfo alloc;
            alloc.mIndex = side;
            alloc.mTimerManager = &mTimers;
            alloc.mEventBroadcaster = &mBroadcaster;
            alloc.mRecvQueueSize = recvQueueSize;
            mEndPoints[side] = std::make_unique<cEndPoint2>();
            mEndPoints[side]->Allocate(alloc);
        }
    }
    ~cEndPointRig() {
        for (auto& endpoint : mEndPoints) endpoint.reset();
        SetActiveSessionClient(nullptr);
        cEndPoint2::SetRandomSource(nullptr);
        cOnlineLog::Get().SetVerboseLevel(cOnlineLog::DEFAULT_VERBOSE_LEVEL);
        Randoms().clear();
    }
    cEndPoint2& operator[](int32_t side) { return *mEndPoints[side]; }

    void Init(int32_t side, uint16_t random) {
        Randoms().push_back(random);
        cEndPoint2::tInitInfo init;
        init.mEndPointId = 50 + side;
        init.mUnitOwner = &mOwners[side];
        ASSERT_TRUE(mEndPoints[side]->Init(init));
    }
    // Side 1 listens, side 0 connects; both Open after a few frames, the host accepts onto its new port.
    void Open(uint16_t clientRandom = 1000, uint16_t hostRandom = 2000, bool accept = true) {
        Init(0, clientRandom);
        Init(1, hostRandom);
        mAcceptor.mTaken = false;
        std::memcpy(mAcceptor.mAddress, ADDRESS_A, 4);
        mAcceptor.mPort = PORT_A;
        ASSERT_TRUE(mEndPoints[1]->Listen(&mAcceptor));
        ASSERT_TRUE(mEndPoints[0]->Connect(ADDRESS_B, PORT_B, 0));
        for (int32_t n = 0; n < 50 && !(mEndPoints[0]->GetState() == cEndPoint2::STATE_OPEN &&
                                        mEndPoints[1]->GetState() == cEndPoint2::STATE_OPEN);
             ++n)
            Frame();
        ASSERT_EQ(mEndPoints[0]->GetState(), cEndPoint2::STATE_OPEN) << mSink.mText.substr(0, 6000);
        ASSERT_EQ(mEndPoints[1]->GetState(), cEndPoint2::STATE_OPEN) << mSink.mText.substr(0, 6000);
        if (!accept) return;
        ASSERT_TRUE(mEndPoints[1]->Accept(ADDRESS_A, PORT_A, 0, PORT_B_NEW, &mOwners[1]));
        // The host's datagrams now come from its new port.
        SetOwnPort(1, PORT_B_NEW);
        for (int32_t n = 0; n < 20 && !mEndPoints[0]->IsAccepted(); ++n) Frame();
        ASSERT_TRUE(mEndPoints[0]->IsAccepted());
        // A side just fully open holds its datagrams until one full datagram more keeps its sent rate
        // under the target: about 125 ms at the starting 80 kbit/s.
        for (int32_t n = 0; n < 30 && !(GateOpen(0) && GateOpen(1)); ++n) Frame();
        ASSERT_TRUE(GateOpen(0) && GateOpen(1));
    }
    bool GateOpen(int32_t side) const { return mEndPoints[side]->GetBandWidthInfo()->CanSendFullDatagram(); }
    // The port the side's datagrams are reported from, as a socket bound anew would report it.
    void SetOwnPort(int32_t side, uint16_t port) {
        mOwnPorts[side] = port;
        mPortOverride[side] = true;
    }
    // Hands what waits on the side's socket to its endpoint.
    void Receive(int32_t side) {
        uint8_t datagram[2048];
        for (;;) {
            int32_t length = 0;
            uint8_t from[4];
            uint16_t port = 0, signalling = 0;
            mSockets[side]->RecvDataFrom(datagram, sizeof(datagram), &length, from, &port, &signalling);
            if (length <= 0) return;
            if (mPortOverride[1 - side]) port = mOwnPorts[1 - side];
            mEndPoints[side]->HandleIncomingData(datagram, length, from, port, signalling);
        }
    }
    // One frame of the given milliseconds: the clock moves, each side receives, checks and sends.
    void Frame(int32_t milliseconds = 16) {
        mNow += milliseconds;
        mClock.SetMilliseconds(mNow);
        for (int32_t side = 0; side < 2; ++side) {
            Receive(side);
            mEndPoints[side]->UpdateMisc();
            mEndPoints[side]->SendDataPacket(mSockets[side], milliseconds * 0.001f);
        }
    }
    // Takes the datagrams that side sent and the other side has not read: their headers.
    std::vector<std::vector<uint8_t>> Take(int32_t side) {
        std::vector<std::vector<uint8_t>> taken;
        uint8_t datagram[2048];
        for (;;) {
            int32_t length = 0;
            uint8_t from[4];
            uint16_t port = 0, signalling = 0;
            mSockets[1 - side]->RecvDataFrom(datagram, sizeof(datagram), &length, from, &port, &signalling);
            if (length <= 0) return taken;
            taken.emplace_back(datagram, datagram + length);
        }
    }
    // A datagram to the side as if from the address and port.
    void Deliver(int32_t side, const std::vector<uint8_t>& datagram, const uint8_t from[4], uint16_t port) {
        mEndPoints[side]->HandleIncomingData(datagram.data(), static_cast<int32_t>(datagram.size()), from, port, 0);
    }

    onlinetest::cRecordingSink mSink;
    onlinetest::cTestClock mClock;
    int64_t mNow = 100000;
    cSocketManager mManager;
    cEventBroadcaster mBroadcaster;
    cTimerManager mTimers;
    cEventRecorder mEvents;
    cP2PClient mClient;
    cOneAcceptor mAcceptor;
    cUnitOwner mOwners[2];
    cMockSocket* mSockets[2] = {};
    std::unique_ptr<cEndPoint2> mEndPoints[2];
    uint16_t mOwnPorts[2] = {};
    bool mPortOverride[2] = {};
};

// A control or data datagram: the header, then the bytes of its reliable and unreliable parts.
std::vector<uint8_t> Datagram(tHeader header, const std::vector<uint8_t>& reliable = {},
                              const std::vector<uint8_t>& unreliable = {}) {
    const bool alone =
        reliable.empty() && unreliable.empty() && header.mOffsetToUnreliableData == tHeader::NO_DATA_OFFSET;
    if (!alone) header.mOffsetToUnreliableData = static_cast<uint16_t>(reliable.size());
    const int32_t size = header.GetSize() + static_cast<int32_t>(reliable.size() + unreliable.size());
    header.offset = static_cast<uint16_t>(size - 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(header.GetSize()));
    header.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    bytes.insert(bytes.end(), reliable.begin(), reliable.end());
    bytes.insert(bytes.end(), unreliable.begin(), unreliable.end());
    return bytes;
}

tHeader Parse(const std::vector<uint8_t>& datagram) {
    tHeader header;
    EXPECT_TRUE(header.Read(datagram.data(), static_cast<int32_t>(datagram.size())));
    return header;
}

// The bytes of a reliable unit as a peer numbers it: an event unit of n data bytes.
std::vector<uint8_t> ReliableUnit(uint16_t sequence, uint8_t fill, int32_t dataBytes = 4) {
    std::vector<uint8_t> unit = {0x01,
                                 0x00,
                                 0x00,
                                 static_cast<uint8_t>(dataBytes),
                                 static_cast<uint8_t>(sequence >> 8),
                                 static_cast<uint8_t>(sequence)};
    unit.insert(unit.end(), static_cast<size_t>(dataBytes), fill);
    return unit;
}
// Drives side 1 as a host into Open against a peer at A whose initial number is given.
void OpenHostAgainst(cEndPointRig& rig, uint16_t peerIsn) {
    rig.Init(1, 2000);
    ASSERT_TRUE(rig[1].Listen(nullptr));
    rig.Deliver(1, Datagram(tHeader::MakeSyn(peerIsn, 7)), ADDRESS_A, PORT_A);
    ASSERT_EQ(rig[1].GetState(), cEndPoint2::STATE_SYN_RECVD);
    rig.Deliver(1, Datagram(tHeader::MakeAck(static_cast<uint16_t>(peerIsn + 1), rig[1].GetInitialSendSequence())),
                ADDRESS_A, PORT_A);
    ASSERT_EQ(rig[1].GetState(), cEndPoint2::STATE_OPEN);
    while (!rig[1].GetHeaderQueue().IsEmpty()) rig[1].GetHeaderQueue().Pop();
}

std::vector<uint8_t> StreamBytes(cEndPoint2& endpoint) {
    std::vector<uint8_t> fills;
    // A bandwidth probe's padding reaches the stream like any unreliable unit; its reader skips it.
    while (const tRecvUnitRecord* record = endpoint.GetRecvStream().Dequeue())
        if (record->mKind != DATA_UNIT_PADDING)
            fills.push_back(cReliableLayerPacketQueue::GetData(record)[record->mSize + 5]);
    return fills;
}

// An event unit for a destination, of the total size given (at least 15 bytes).
std::unique_ptr<cDataUnitEvent> EventUnit(const uint8_t to[4], int32_t total, uint8_t fill) {
    auto unit = std::make_unique<cDataUnitEvent>();
    const tUnitAddress address{ToHost(to), 0};
    unit->SetHeaderAndAddrs(&address, 1, 0, DATA_UNIT_EVENT);
    tBroadcastMessage message;
    const int32_t length = total - 6 - 8;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_DEBUG) << tBroadcastMessage::TYPE_SHIFT) |
                     static_cast<uint32_t>(length) | tBroadcastMessage::FLAG_NO_POSITION;
    std::vector<uint8_t> data(static_cast<size_t>(length), fill);
    EXPECT_TRUE(unit->SetEvent(message, data.data(), length));
    EXPECT_EQ(unit->GetTotalSize(), total);
    return unit;
}

std::unique_ptr<cDataUnitPadding> Padding(int32_t total) {
    auto unit = std::make_unique<cDataUnitPadding>();
    unit->SetHeaderAndAddrs(nullptr, 0, total - 6, DATA_UNIT_PADDING);
    return unit;
}

}  // namespace

// ---- States, handshake and rebind ----

TEST(EndPointStates, TheInitialNumberComesFromTheRandomValueAndEveryChangeIsLogged) {
    const struct {
        uint16_t mRandom, mIsn, mNext;
    } cases[] = {{65535, 0, 1}, {65534, 65534, 65535}, {0, 0, 1}, {1234, 1234, 1235}};
    cEndPointRig rig;
    for (const auto& one : cases) {
        rig.Init(0, one.mRandom);
        EXPECT_EQ(rig[0].GetInitialSendSequence(), one.mIsn) << one.mRandom;
        EXPECT_EQ(rig[0].GetNextSendSequence(), one.mNext) << one.mRandom;
    }
    EXPECT_TRUE(rig.mSink.Saw("cEndPoint: Allocated -> Close\n"));
    EXPECT_STREQ(cEndPoint2::GetStateName(cEndPoint2::STATE_SYN_RECVD), "Syn Recvd");
    EXPECT_STREQ(cEndPoint2::GetStateName(cEndPoint2::NUM_STATES), "");
    // Listen and Connect start only from Close.
    EXPECT_TRUE(rig[0].Listen(nullptr));
    EXPECT_FALSE(rig[0].Listen(nullptr));
    EXPECT_FALSE(rig[0].Connect(ADDRESS_B, PORT_B, 0));
}

TEST(EndPointHandshake, ListenAndConnectOpenBothSidesAndTheRebindMovesTheClientOnce) {
    cEndPointRig rig;
    rig.Open(1000, 2000, false);
    EXPECT_TRUE(rig.mSink.Saw("cEndPoint: Listen -> Syn Recvd\n"));
    EXPECT_TRUE(rig.mSink.Saw("cEndPoint: Syn Recvd -> Open\n"));
    EXPECT_TRUE(rig.mSink.Saw("cEndPoint: Syn Sent -> Open\n"));
    EXPECT_EQ(rig[1].GetPeerId(), 0x1122334455667788ull) << "the host adopts the SYN's peer id";
    EXPECT_EQ(rig[1].GetReceivedCumulative(), 1000);
    EXPECT_EQ(rig[0].GetReceivedCumulative(), 2000);
    EXPECT_EQ(rig.mEvents.Count(cConnectionEvent::CODE_CONNECTED), 1) << "the host, on the final ACK";
    EXPECT_FALSE(rig[0].IsAccepted());
    ASSERT_TRUE(rig[1].Accept(ADDRESS_A, PORT_A, 0, PORT_B_NEW, &rig.mOwners[1]));
    rig.SetOwnPort(1, PORT_B_NEW);
    // The host, fully open from here, sends once its sent-rate gate lets a full datagram through.
    for (int32_t n = 0; n < 20 && !rig[0].IsAccepted(); ++n) rig.Frame();
    EXPECT_TRUE(rig[0].IsAccepted());
    EXPECT_EQ(rig[0].GetDataPort(), PORT_B_NEW);
    EXPECT_TRUE(rig.mSink.Saw("header.IsRebind:  prev port num (host order 2000) new port num (host order 2001)"));
    EXPECT_EQ(rig.mEvents.Count(cConnectionEvent::CODE_CONNECTED), 2) << "and the client, on the rebind";
    // Every datagram of the host carries the rebind until it is acknowledged; taken only once.
    rig.Frame();
    for (const auto& datagram : rig.Take(1)) EXPECT_TRUE(Parse(datagram).mFlags & tHeader::FLAG_RBD);
    for (int32_t n = 0; n < 5; ++n) rig.Frame();
    EXPECT_EQ(rig.mEvents.Count(cConnectionEvent::CODE_CONNECTED), 2);
    EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_OPEN);
}

TEST(EndPointHandshake, BothSidesConnectingAtOnceOpenThroughSynRecvd) {
    cEndPointRig rig;
    rig.Init(0, 100);
    rig.Init(1, 200);
    ASSERT_TRUE(rig[0].Connect(ADDRESS_B, PORT_B, 0));
    ASSERT_TRUE(rig[1].Connect(ADDRESS_A, PORT_A, 0));
    for (int32_t n = 0; n < 20; ++n) rig.Frame();
    EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_OPEN);
    EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_OPEN);
    EXPECT_TRUE(rig.mSink.Saw("cEndPoint: Syn Sent -> Syn Recvd\n"));
}

// Each case drives side 1 into its state against a peer at A, hands it one datagram from there and
// looks at the state that follows and the header it queued.
TEST(EndPointHandshake, ControlDatagramsInEachStateAreAnsweredAsTheirStateSays) {
    enum eSetUp { LISTEN, SYN_SENT, SYN_RECVD_FROM_LISTEN, SYN_RECVD_FROM_SYN_SENT, OPEN };
    const struct {
        const char* mName;
        eSetUp mSetUp;
        uint8_t mFlags;
        uint16_t mAck;
        int32_t mState;
        uint8_t mAnswer;  // the flags of the queued answer; 0 none
        uint16_t mAnswerSeq;
    } cases[] = {
        {"ACK to a listener", LISTEN, tHeader::FLAG_ACK, 77, cEndPoint2::STATE_LISTEN, tHeader::FLAG_RST, 78},
        {"NUL to a listener", LISTEN, tHeader::FLAG_NUL, 90, cEndPoint2::STATE_LISTEN, tHeader::FLAG_RST, 91},
        {"RST to a listener", LISTEN, tHeader::FLAG_RST, 0, cEndPoint2::STATE_LISTEN, 0, 0},
        {"RST+ACK while connecting", SYN_SENT, tHeader::FLAG_RST | tHeader::FLAG_ACK, 0, cEndPoint2::STATE_CLOSE, 0, 0},
        {"RST alone while connecting", SYN_SENT, tHeader::FLAG_RST, 0, cEndPoint2::STATE_SYN_SENT, 0, 0},
        {"RST after a listen", SYN_RECVD_FROM_LISTEN, tHeader::FLAG_RST, 0, cEndPoint2::STATE_LISTEN, 0, 0},
        {"RST after both connected", SYN_RECVD_FROM_SYN_SENT, tHeader::FLAG_RST, 0, cEndPoint2::STATE_CLOSE, 0, 0},
        {"SYN when open", OPEN, tHeader::FLAG_SYN, 0, cEndPoint2::STATE_OPEN, tHeader::FLAG_RST, 1},
        {"RST when open", OPEN, tHeader::FLAG_RST, 0, cEndPoint2::STATE_CLOSE_WAIT, 0, 0},
    };
    for (const auto& one : cases) {
        cEndPointRig rig;
        rig.Init(1, 2000);
        uint16_t seq = 0;
        switch (one.mSetUp) {
            case LISTEN: ASSERT_TRUE(rig[1].Listen(nullptr)); break;
            case SYN_SENT: ASSERT_TRUE(rig[1].Connect(ADDRESS_A, PORT_A, 0)); break;
            case SYN_RECVD_FROM_LISTEN:
                ASSERT_TRUE(rig[1].Listen(nullptr));
                rig.Deliver(1, Datagram(tHeader::MakeSyn(500, 7)), ADDRESS_A, PORT_A);
                seq = 501;
                break;
            case SYN_RECVD_FROM_SYN_SENT:
                ASSERT_TRUE(rig[1].Connect(ADDRESS_A, PORT_A, 0));
                rig.Deliver(1, Datagram(tHeader::MakeSyn(500, 7)), ADDRESS_A, PORT_A);
                seq = 501;
                break;
            case OPEN:
                OpenHostAgainst(rig, 500);
                seq = 501;
                break;
        }
        while (!rig[1].GetHeaderQueue().IsEmpty()) rig[1].GetHeaderQueue().Pop();
        tHeader header;
        header.mFlags = one.mFlags;
        header.mSequenceNum = seq;
        header.mCumulativeAckNum = one.mAck;
        header.mOffsetToUnreliableData = tHeader::NO_DATA_OFFSET;
        if (one.mFlags & tHeader::FLAG_SYN) header.mPeerId = 9;
        rig.Deliver(1, Datagram(header), ADDRESS_A, PORT_A);
        EXPECT_EQ(rig[1].GetState(), one.mState) << one.mName;
        if (one.mAnswer == 0) {
            EXPECT_TRUE(rig[1].GetHeaderQueue().IsEmpty()) << one.mName;
        } else {
            ASSERT_FALSE(rig[1].GetHeaderQueue().IsEmpty()) << one.mName;
            const tHeader answer = rig[1].GetHeaderQueue().Pop();
            EXPECT_EQ(answer.mFlags, one.mAnswer) << one.mName;
            EXPECT_EQ(answer.mSequenceNum, one.mAnswerSeq) << one.mName;
        }
        if (one.mSetUp == SYN_RECVD_FROM_LISTEN) {
            EXPECT_EQ(rig[1].GetPeerAddress()[3], 0) << "the listener forgets the peer that reset";
        }
    }
}

TEST(EndPointHandshake, TheSenderRuleDropsStrangersForgedResetsAndRebindsAndTheConnectionStays) {
    cEndPointRig rig;
    rig.Open();
    const uint16_t clientCumulative = rig[0].GetReceivedCumulative();
    const uint16_t hostNext = rig[1].GetNextSendSequence();
    tHeader rst = tHeader::MakeRst(static_cast<uint16_t>(clientCumulative + 1));
    tHeader syn = tHeader::MakeSyn(static_cast<uint16_t>(clientCumulative + 1), 9);
    tHeader rebind = tHeader::MakeAck(hostNext, 0);
    rebind.mFlags |= tHeader::FLAG_RBD;
    rebind.mNewPortNum = 4444;
    const struct {
        const char* mName;
        tHeader mHeader;
        const uint8_t* mFrom;
        uint16_t mPort;
    } forged[] = {
        {"RST from another address", rst, STRANGER, PORT_B_NEW},
        {"RST from the host's address, another port", rst, ADDRESS_B, 4444},
        {"SYN from the host's old port", syn, ADDRESS_B, PORT_B},
        {"rebind naming its own port", rebind, ADDRESS_B, 4444},
        {"the host's numbers from a stranger", tHeader::MakeAck(hostNext, rig[0].GetNextSendSequence()), STRANGER,
         PORT_B_NEW},
    };
    for (const auto& one : forged) {
        rig.mSink.mText.clear();
        rig.Deliver(0, Datagram(one.mHeader), one.mFrom, one.mPort);
        EXPECT_TRUE(rig.mSink.Saw("is not the peer's, dropped")) << one.mName;
        EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_OPEN) << one.mName;
        EXPECT_EQ(rig[0].GetDataPort(), PORT_B_NEW) << one.mName;
    }
    // A listener's acceptor lets in only the first SYN from the address it was given.
    cEndPointRig host;
    host.Init(1, 2000);
    std::memcpy(host.mAcceptor.mAddress, ADDRESS_A, 4);
    host.mAcceptor.mPort = PORT_A;
    ASSERT_TRUE(host[1].Listen(&host.mAcceptor));
    host.Deliver(1, Datagram(tHeader::MakeSyn(10, 7)), STRANGER, PORT_A);
    EXPECT_EQ(host[1].GetState(), cEndPoint2::STATE_LISTEN);
    host.Deliver(1, Datagram(tHeader::MakeAck(10, 0)), ADDRESS_A, PORT_A);
    EXPECT_EQ(host[1].GetPeerAddress()[3], 0) << "an ACK is not the SYN it waits for";
    host.Deliver(1, Datagram(tHeader::MakeSyn(10, 7)), ADDRESS_A, PORT_A);
    EXPECT_EQ(host[1].GetState(), cEndPoint2::STATE_SYN_RECVD);
}

// Before the client takes the host's rebind, a rebind from the host's address that names its own port
// is heard only with the connection's numbers: a third socket on the host's machine knows none of them.
TEST(EndPointHandshake, ARebindBeforeAcceptanceIsTakenOnlyWithTheConnectionsNumbers) {
    cEndPointRig rig;
    rig.Open(1000, 2000, false);
    ASSERT_FALSE(rig[0].IsAccepted());
    const uint16_t hostNext = rig[1].GetNextSendSequence();
    const uint16_t clientCumulative = rig[0].GetReceivedCumulative();
    auto rebind = [](uint16_t sequence, uint16_t ack) {
        tHeader header = tHeader::MakeAck(sequence, ack);
        header.mFlags |= tHeader::FLAG_RBD;
        header.mNewPortNum = 4444;
        return header;
    };
    const struct {
        const char* mName;
        tHeader mHeader;
    } forged[] = {
        {"fixed numbers", rebind(3, 0)},
        {"a number outside the window", rebind(static_cast<uint16_t>(clientCumulative + 16), 1000)},
        {"an acknowledgement of nothing sent", rebind(hostNext, static_cast<uint16_t>(rig[0].GetNextSendSequence()))},
    };
    for (const auto& one : forged) {
        rig.mSink.mText.clear();
        rig.Deliver(0, Datagram(one.mHeader), ADDRESS_B, 4444);
        EXPECT_TRUE(rig.mSink.Saw("is not the peer's, dropped")) << one.mName;
        EXPECT_FALSE(rig[0].IsAccepted()) << one.mName;
        EXPECT_EQ(rig[0].GetDataPort(), PORT_B) << one.mName;
    }
    rig.Deliver(0, Datagram(rebind(hostNext, 1000)), ADDRESS_B, 4444);
    EXPECT_TRUE(rig[0].IsAccepted()) << "the connection's numbers";
    EXPECT_EQ(rig[0].GetDataPort(), 4444);
}

// ---- Heartbeats, time-outs and the header queue ----

TEST(EndPointHeartbeat, TheIntervalIsAQuarterOfTheExpiryAndSilenceEndsTheConnectionOnce) {
    cEndPointRig rig;
    rig.Open();
    // Only side 0 runs: it hears nothing from now on.
    cEndPoint2& client = rig[0];
    // A heartbeat due now restarts the interval.
    rig.mNow += 1175;
    rig.mClock.SetMilliseconds(rig.mNow);
    while (!client.GetHeaderQueue().IsEmpty()) client.GetHeaderQueue().Pop();
    ASSERT_TRUE(client.TrySendHeartbeat());
    // Sending clears the due mark.
    client.SendDataPacket(rig.mSockets[0], 0.0f);
    ASSERT_TRUE(client.GetHeaderQueue().IsEmpty());
    rig.mNow += 1174;
    rig.mClock.SetMilliseconds(rig.mNow);
    client.TrySendHeartbeat();
    EXPECT_TRUE(client.GetHeaderQueue().IsEmpty()) << "not yet at 1174 ms";
    rig.mNow += 1;
    rig.mClock.SetMilliseconds(rig.mNow);
    client.TrySendHeartbeat();
    ASSERT_EQ(client.GetHeaderQueue().Count(), 1);
    EXPECT_TRUE(client.GetHeaderQueue().Pop().mFlags & tHeader::FLAG_HTB);
    // With a header waiting, the heartbeat rides on it.
    client.QueueAck();
    rig.mNow += 1175;
    rig.mClock.SetMilliseconds(rig.mNow);
    client.TrySendHeartbeat();
    EXPECT_EQ(client.GetHeaderQueue().Count(), 1);
    EXPECT_FALSE(client.GetHeaderQueue().Pop().mFlags & tHeader::FLAG_HTB);
    const int32_t errors = rig.mEvents.Count(cConnectionEvent::CODE_ERROR);
    rig.mNow += 4700;
    rig.mClock.SetMilliseconds(rig.mNow);
    client.UpdateMisc();
    client.SendDataPacket(rig.mSockets[0], 0.016f);
    EXPECT_TRUE(rig.mSink.Saw("heart beat EXPIRED!!!!"));
    EXPECT_EQ(client.GetState(), cEndPoint2::STATE_ERROR);
    EXPECT_EQ(rig.mEvents.Count(cConnectionEvent::CODE_ERROR), errors + 1);
}

TEST(EndPointHeartbeat, AHandshakeThatTakesTooLongEndsInErrorAndAListenerWaitsForItsFirstSyn) {
    // Nobody answers the client: side 1 is never initialised.
    cEndPointRig rig;
    rig.Init(0, 10);
    ASSERT_TRUE(rig[0].Connect(ADDRESS_B, PORT_B, 0));
    for (int32_t n = 0; n < 10; ++n) rig.Frame(1000);
    EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_SYN_SENT);
    rig.Frame(1001);
    EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_ERROR);
    EXPECT_TRUE(rig.mSink.Saw("CheckConnectionTime takes too long to connect"));
    cEndPointRig listener;
    listener.Init(1, 20);
    ASSERT_TRUE(listener[1].Listen(nullptr));
    for (int32_t n = 0; n < 12; ++n) listener.Frame(1000);
    EXPECT_EQ(listener[1].GetState(), cEndPoint2::STATE_LISTEN);
}

// A spare endpoint's frame is skipped by an inline test, and only at the quiet levels: a connecting
// endpoint still times out, a listener still waits, and at the detail level the spare's checks run and
// give their lines.
TEST(EndPointHeartbeat, OnlyASpareEndpointsFrameIsSkippedAndOnlyWhileTheDetailLinesAreSilent) {
    enum eStart { SPARE, CONNECTING, LISTENING };
    const struct {
        const char* mName;
        eStart mStart;
        int32_t mLevel;
        int32_t mState;
        bool mSends;
        const char* mLine;
    } cases[] = {
        {"spare, quiet", SPARE, cOnlineLog::DEFAULT_VERBOSE_LEVEL, cEndPoint2::STATE_CLOSE, false, nullptr},
        {"spare, detail", SPARE, 4, cEndPoint2::STATE_CLOSE, false, "TrySendHeartbeat\n"},
        {"connecting, quiet", CONNECTING, cOnlineLog::DEFAULT_VERBOSE_LEVEL, cEndPoint2::STATE_ERROR, true,
         "CheckConnectionTime takes too long to connect"},
        {"listening, quiet", LISTENING, cOnlineLog::DEFAULT_VERBOSE_LEVEL, cEndPoint2::STATE_LISTEN, false, nullptr},
    };
    for (const auto& one : cases) {
        // Nobody answers: side 1 is never initialised.
        cEndPointRig rig;
        rig.Init(0, 10);
        if (one.mStart == CONNECTING) ASSERT_TRUE(rig[0].Connect(ADDRESS_B, PORT_B, 0)) << one.mName;
        if (one.mStart == LISTENING) ASSERT_TRUE(rig[0].Listen(nullptr)) << one.mName;
        cOnlineLog::Get().SetVerboseLevel(one.mLevel);
        rig.mSink.mText.clear();
        const uint32_t before = rig.mSockets[0]->GetAttempts();
        // Past the longest connection time (10 s).
        for (int32_t n = 0; n < 11; ++n) rig.Frame(1000);
        EXPECT_EQ(rig[0].GetState(), one.mState) << one.mName;
        EXPECT_EQ(rig.mSockets[0]->GetAttempts() > before, one.mSends) << one.mName;
        if (one.mLine != nullptr) EXPECT_TRUE(rig.mSink.Saw(one.mLine)) << one.mName << rig.mSink.mText;
    }
}

TEST(EndPointHeartbeat, TheHeaderQueueHoldsNineAndAFullQueueEndsInErrorWithItsText) {
    cEndPointRig rig;
    rig.Init(1, 2000);
    ASSERT_TRUE(rig[1].Listen(nullptr));
    for (int32_t n = 0; n < 9; ++n)
        rig.Deliver(1, Datagram(tHeader::MakeAck(1, static_cast<uint16_t>(n))), ADDRESS_A, PORT_A);
    EXPECT_EQ(rig[1].GetHeaderQueue().Count(), 9);
    EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_LISTEN);
    rig.Deliver(1, Datagram(tHeader::MakeAck(1, 9)), ADDRESS_A, PORT_A);
    EXPECT_TRUE(rig.mSink.Saw("HandleIncomingDataListen isack or isnul header q is full\n"));
    EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_ERROR);
}

// ---- Windows, acknowledgements and repetition ----

TEST(EndPointWindows, TheReceiveWindowHoldsExactlyWNumbersAcrossTheWrap) {
    const struct {
        uint16_t mCumulative, mSequence;
        bool mInside;
    } cases[] = {
        {65530, 65531, true}, {65530, 65533, true},  {65530, 0, true},      {65530, 9, true},
        {65530, 10, false},   {65530, 65530, false}, {65530, 65529, false}, {4, 19, true},
        {4, 20, false},       {4, 4, false},         {65535, 0, true},      {0, 65535, false},
    };
    cEndPointRig rig;
    for (const auto& one : cases) {
        OpenHostAgainst(rig, one.mCumulative);
        EXPECT_EQ(rig[1].IsInRecvWindow(one.mSequence), one.mInside) << one.mCumulative << " " << one.mSequence;
    }
}

// Groups arriving out of order wait in their slots, are acknowledged selectively and reach the stream
// in order once the gap closes; a group received twice is kept once. The second case is the same
// example moved across the wrap.
TEST(EndPointWindows, OutOfOrderGroupsWaitForTheGapAndAreAcknowledgedSelectivelyOnBothSidesOfTheWrap) {
    for (const uint16_t base : {uint16_t{4}, uint16_t{65533}}) {
        cEndPointRig rig;
        OpenHostAgainst(rig, base);
        auto group = [&](uint16_t offset) {
            const uint16_t sequence = static_cast<uint16_t>(base + offset);
            rig.Deliver(1,
                        Datagram(tHeader::MakeAck(sequence, rig[1].GetInitialSendSequence()),
                                 ReliableUnit(sequence, static_cast<uint8_t>(offset))),
                        ADDRESS_A, PORT_A);
        };
        group(1);
        EXPECT_EQ(rig[1].GetReceivedCumulative(), static_cast<uint16_t>(base + 1)) << base;
        group(3);
        group(4);
        group(4);
        EXPECT_TRUE(rig.mSink.Saw("recved this seq num")) << base;
        EXPECT_EQ(rig[1].GetReceivedCumulative(), static_cast<uint16_t>(base + 1)) << base;
        EXPECT_EQ(StreamBytes(rig[1]), std::vector<uint8_t>({1})) << base;
        // The next header carries the distances of the waiting groups.
        rig[1].QueueAck();
        // A frame long enough that one full datagram keeps the fresh sent rate under the target.
        rig[1].SendDataPacket(rig.mSockets[1], 0.2f);
        const auto sent = rig.Take(1);
        ASSERT_FALSE(sent.empty());
        const tHeader ack = Parse(sent.back());
        EXPECT_EQ(ack.mCumulativeAckNum, static_cast<uint16_t>(base + 1)) << base;
        ASSERT_EQ(ack.mNumSelectiveAckNum, 2) << base;
        EXPECT_EQ(ack.mSelectiveAck[0] + ack.mSelectiveAck[1], 5) << "distances 2 and 3";
        group(2);
        EXPECT_EQ(rig[1].GetReceivedCumulative(), static_cast<uint16_t>(base + 4)) << base;
        EXPECT_EQ(StreamBytes(rig[1]), std::vector<uint8_t>({2, 3, 4})) << base;
    }
}

// A receive stream too full for a reliable group loses data: the line, the stream's history and Error,
// whether the group arrived in order or waited in a slot for the gap before it; the cumulative
// acknowledgement stops at the last group that reached the stream.
TEST(EndPointWindows, AReliableGroupTheStreamCannotHoldEndsTheConnectionWithItsLine) {
    const struct {
        const char* mName;
        std::vector<uint16_t> mOrder;
    } cases[] = {{"in order", {1, 2, 3}}, {"after a gap", {2, 3, 1}}};
    for (const auto& one : cases) {
        // Room for two entries of a 4-byte unit.
        cEndPointRig rig(0, 0.0f, 64);
        OpenHostAgainst(rig, 500);
        for (const uint16_t offset : one.mOrder) {
            const uint16_t sequence = static_cast<uint16_t>(500 + offset);
            rig.Deliver(1,
                        Datagram(tHeader::MakeAck(sequence, rig[1].GetInitialSendSequence()),
                                 ReliableUnit(sequence, static_cast<uint8_t>(offset))),
                        ADDRESS_A, PORT_A);
        }
        EXPECT_TRUE(rig.mSink.Saw("EnqueueRecvData failed BADBAD")) << one.mName;
        EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_ERROR) << one.mName;
        EXPECT_EQ(rig[1].GetReceivedCumulative(), 502) << one.mName << ": the lost group is not acknowledged";
        EXPECT_EQ(StreamBytes(rig[1]), std::vector<uint8_t>({1, 2})) << one.mName;
    }
}

// A peer's unit whose size runs past the bytes of its part ends the walk: it and the units after it
// are dropped with a line, the units before it stand, and the connection stays.
TEST(EndPointWindows, APeersUnitThatRunsPastItsPartIsDroppedWithTheRestOfThePart) {
    std::vector<uint8_t> reliableLiar = ReliableUnit(501, 1);
    reliableLiar[3] = 200;
    std::vector<uint8_t> unreliableLiar = {0x00, 0x04, 0x00, 0xC8, 0xA9, 0xA9, 1, 2, 3, 4};
    std::vector<uint8_t> goodZombie = {0x00, 0x05, 0x00, 0x04, 0xA9, 0xA9, 7, 7, 7, 7};
    const struct {
        const char* mName;
        std::vector<uint8_t> mReliable, mUnreliable;
        uint16_t mCumulative;
        int32_t mStored;
        const char* mLine;
    } cases[] = {
        {"a reliable unit past its part", reliableLiar, {}, 500, 0, "runs past its part"},
        {"an unreliable unit past the datagram", {}, unreliableLiar, 500, 0, "runs past the datagram"},
        {"a good unit before a liar",
         {},
         [&] {
             std::vector<uint8_t> both = goodZombie;
             both.insert(both.end(), unreliableLiar.begin(), unreliableLiar.end());
             return both;
         }(),
         500,
         1,
         "runs past the datagram"},
    };
    for (const auto& one : cases) {
        cEndPointRig rig;
        OpenHostAgainst(rig, 500);
        rig.Deliver(1, Datagram(tHeader::MakeAck(501, rig[1].GetInitialSendSequence()), one.mReliable, one.mUnreliable),
                    ADDRESS_A, PORT_A);
        EXPECT_TRUE(rig.mSink.Saw(one.mLine)) << one.mName;
        EXPECT_EQ(rig[1].GetReceivedCumulative(), one.mCumulative) << one.mName;
        EXPECT_EQ(rig[1].GetRecvStream().GetCount(), one.mStored) << one.mName;
        EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_OPEN) << one.mName;
    }
}

// 65536 numbers do not divide into the 15 slots: counted from the peer's initial number, the number
// just before it (after a whole turn) takes the same slot as the one after. Two groups arriving there
// out of order are both kept and reach the stream in order.
TEST(EndPointWindows, GroupsWhereTheSlotIndexRestartsAreKeptApartAndDeliveredInOrder) {
    cEndPointRig rig;
    OpenHostAgainst(rig, 100);
    auto group = [&](uint16_t sequence, uint8_t fill) {
        rig.Deliver(1,
                    Datagram(tHeader::MakeAck(sequence, rig[1].GetInitialSendSequence()), ReliableUnit(sequence, fill)),
                    ADDRESS_A, PORT_A);
    };
    // A whole turn of numbers, quietly: 101 to 98.
    cOnlineLog::Get().SetVerboseLevel(0);
    for (uint16_t s = 101; s != 99; ++s) {
        group(s, 0);
        if (s % 1000 == 0) StreamBytes(rig[1]);
    }
    StreamBytes(rig[1]);
    cOnlineLog::Get().SetVerboseLevel(4);
    ASSERT_EQ(rig[1].GetReceivedCumulative(), 98);
    group(100, 2);
    group(99, 1);
    EXPECT_EQ(rig[1].GetReceivedCumulative(), 100);
    EXPECT_EQ(StreamBytes(rig[1]), std::vector<uint8_t>({1, 2}));
}

// The numbers rebuilt from selective acknowledgements wrap as the counter does: an acknowledgement
// of 0 flushes the node of 0, never the one of 1.
TEST(EndPointWindows, ASelectiveAcknowledgementAcrossTheWrapFlushesTheNumberItNames) {
    cEndPointRig rig;
    rig.Open(1000, 65531);
    cEndPoint2& host = rig[1];
    ASSERT_EQ(host.GetNextSendSequence(), 65532);
    std::vector<std::unique_ptr<cDataUnitEvent>> units;
    for (int32_t n = 0; n < 6; ++n) {
        units.push_back(EventUnit(ADDRESS_A, 20, static_cast<uint8_t>(n)));
        ASSERT_EQ(host.Send(units.back().get()), 20);
        host.SendDataPacket(rig.mSockets[1], 0.016f);
    }
    rig.Take(1);
    ASSERT_EQ(host.GetNextSendSequence(), 2) << "groups 65532 to 1";
    // The peer has 65532 to 65534 and, selectively, 0.
    tHeader ack = tHeader::MakeAck(rig[0].GetNextSendSequence(), 65534);
    ack.mNumSelectiveAckNum = 1;
    ack.mSelectiveAck[0] = 2;
    rig.Deliver(1, Datagram(ack, {}, {}), ADDRESS_A, PORT_A);
    std::vector<uint16_t> kept;
    tRetransmitNode* node = nullptr;
    for (int32_t handle = host.GetRetransmitList().GetHead();
         (node = host.GetRetransmitList().GetNode(handle)) != nullptr; handle = node->mNext)
        if (node->mNumUnits > 0) kept.push_back(node->mHeader.mSequenceNum);
    EXPECT_EQ(kept, std::vector<uint16_t>({65535, 1}));
}

TEST(EndPointWindows, ANodeBeforeASelectivelyAcknowledgedOneIsShortenedLessEachRepeatAndNotAfterThree) {
    const struct {
        uint8_t mRepeats;
        float mFraction;
    } cases[] = {{0, 0.25f}, {1, 0.125f}, {2, 0.0625f}, {3, 0.0f}};
    for (const auto& one : cases) {
        cEndPointRig rig;
        rig.Open();
        cEndPoint2& host = rig[1];
        auto first = EventUnit(ADDRESS_A, 20, 1);
        auto second = EventUnit(ADDRESS_A, 20, 2);
        ASSERT_EQ(host.Send(first.get()), 20);
        host.SendDataPacket(rig.mSockets[1], 0.016f);
        ASSERT_EQ(host.Send(second.get()), 20);
        host.SendDataPacket(rig.mSockets[1], 0.016f);
        rig.Take(1);
        const uint16_t groupOne = static_cast<uint16_t>(host.GetNextSendSequence() - 2);
        tRetransmitNode* node = nullptr;
        for (int32_t handle = host.GetRetransmitList().GetHead();
             (node = host.GetRetransmitList().GetNode(handle)) != nullptr; handle = node->mNext)
            if (node->mHeader.mSequenceNum == groupOne && node->mNumUnits > 0) break;
        ASSERT_NE(node, nullptr);
        node->mRepeats = one.mRepeats;
        const float before = node->mTimeLeft;
        tHeader ack = tHeader::MakeAck(rig[0].GetNextSendSequence(), static_cast<uint16_t>(groupOne - 1));
        ack.mNumSelectiveAckNum = 1;
        ack.mSelectiveAck[0] = 2;
        rig.Deliver(1, Datagram(ack, {}, {}), ADDRESS_A, PORT_A);
        EXPECT_NEAR(node->mTimeLeft, before * (1.0f - one.mFraction), 1e-6f) << int(one.mRepeats);
    }
}

// Reliable groups from one endpoint to the other over the mock pair, under each loss pattern and
// with the sender's numbers crossing the wrap: each group reaches the stream once, in order, and
// each unit is acknowledged to its owner.
TEST(EndPointWindows, EveryReliableGroupIsDeliveredExactlyOnceAndInOrderUnderLoss) {
    testsupport::SetTestSeconds(90);
    const struct {
        const char* mName;
        int32_t mLossMode;
        float mRate;
        uint16_t mClientRandom;
    } cases[] = {
        {"no loss", 0, 0.0f, 1000},
        {"a fifth lost, evenly", 1, 0.2f, 1000},
        {"bursts of loss", 2, 0.7f, 1000},
        {"a fifth lost across the wrap", 1, 0.2f, 65500},
    };
    for (const auto& one : cases) {
        cEndPointRig lossy(one.mLossMode, one.mRate);
        lossy.Open(one.mClientRandom, 2000);
        constexpr int32_t GROUPS = 300;
        std::vector<std::unique_ptr<cDataUnitEvent>> units;
        int32_t queued = 0;
        std::vector<uint8_t> received;
        for (int32_t frame = 0; frame < 6000 && static_cast<int32_t>(received.size()) < GROUPS; ++frame) {
            // One unit of a group a frame, so most datagrams carry one new group.
            if (queued < GROUPS && lossy[0].GetFreeUnits(true) > 0) {
                units.push_back(EventUnit(ADDRESS_B, 24, static_cast<uint8_t>(queued)));
                if (lossy[0].Send(units.back().get()) == 24) ++queued;
            }
            lossy.Frame();
            for (uint8_t fill : StreamBytes(lossy[1])) received.push_back(fill);
            ASSERT_EQ(lossy[0].GetState(), cEndPoint2::STATE_OPEN) << one.mName;
            ASSERT_EQ(lossy[1].GetState(), cEndPoint2::STATE_OPEN) << one.mName;
        }
        ASSERT_EQ(static_cast<int32_t>(received.size()), GROUPS) << one.mName;
        for (int32_t n = 0; n < GROUPS; ++n) ASSERT_EQ(received[n], static_cast<uint8_t>(n)) << one.mName << " " << n;
        for (int32_t n = 0; n < 50 && lossy.mOwners[0].mAcknowledged < GROUPS; ++n) lossy.Frame();
        EXPECT_EQ(lossy.mOwners[0].mAcknowledged, GROUPS) << one.mName;
        if (one.mLossMode != 0) {
            EXPECT_GT(lossy.mSockets[0]->GetAttempts(), lossy.mSockets[0]->GetDelivered());
        }
    }
}

// ---- Datagram assembly ----

TEST(EndPointAssembly, HeartbeatsAreDroppedBesideOtherHeadersAndCarryDataWhenAlone) {
    cEndPointRig rig;
    rig.Open();
    cEndPoint2& host = rig[1];
    rig.Take(1);
    host.GetHeaderQueue().Push(tHeader::MakeAck(host.GetNextSendSequence(), 0));
    host.GetHeaderQueue().Push(tHeader::MakeHeartbeat(host.GetNextSendSequence()));
    host.GetHeaderQueue().Push(tHeader::MakeAck(host.GetNextSendSequence(), 0));
    host.SendDataPacket(rig.mSockets[1], 0.016f);
    const auto three = rig.Take(1);
    ASSERT_EQ(three.size(), 2u);
    for (const auto& datagram : three) EXPECT_FALSE(Parse(datagram).mFlags & tHeader::FLAG_HTB);
    auto padding = Padding(40);
    ASSERT_EQ(host.Send(padding.get()), 40);
    host.GetHeaderQueue().Push(tHeader::MakeHeartbeat(host.GetNextSendSequence()));
    host.SendDataPacket(rig.mSockets[1], 0.016f);
    const auto alone = rig.Take(1);
    ASSERT_EQ(alone.size(), 1u);
    const tHeader converted = Parse(alone[0]);
    EXPECT_FALSE(converted.mFlags & tHeader::FLAG_HTB);
    EXPECT_TRUE(converted.mFlags & tHeader::FLAG_ACK);
    EXPECT_EQ(converted.GetUnreliableLength(), 40);
}

TEST(EndPointAssembly, TheDatagramsPartsAndOffsetsFollowTheQueuesAndTheVoiceShare) {
    cEndPointRig rig;
    rig.Open();
    cEndPoint2& host = rig[1];
    rig.Take(1);
    EXPECT_EQ(host.GetFreeUnits(true), 100);
    EXPECT_EQ(host.GetFreeUnits(false), 200);
    // 200 bytes reliable, 100 unreliable, 50 of voice behind a 14-byte header (the rebind's node
    // repeats nothing: it has no units).
    auto one = EventUnit(ADDRESS_A, 100, 1), two = EventUnit(ADDRESS_A, 100, 2);
    auto padding = Padding(100);
    auto voice = std::make_unique<cDataUnitVoice>();
    voice->SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_VOICE);
    const uint64_t muster[3] = {};
    const uint8_t talk[12] = {};
    ASSERT_TRUE(voice->SetVoice(1, muster, talk, 12));
    ASSERT_EQ(voice->GetTotalSize(), 50);
    host.Send(one.get());
    host.Send(two.get());
    host.Send(padding.get());
    host.SendVoice(voice.get());
    EXPECT_EQ(host.GetFreeUnits(true), 98);
    EXPECT_EQ(host.GetFreeUnits(false), 198);
    const uint16_t next = host.GetNextSendSequence();
    host.SendDataPacket(rig.mSockets[1], 0.016f);
    const auto sent = rig.Take(1);
    ASSERT_EQ(sent.size(), 1u);
    const tHeader header = Parse(sent[0]);
    EXPECT_EQ(header.GetSize(), 14);
    EXPECT_EQ(header.mOffsetToUnreliableData, 200);
    EXPECT_EQ(header.offset, 312);
    EXPECT_EQ(sent[0].size(), 364u);
    EXPECT_EQ(header.mSequenceNum, next) << "one group, one number";
    EXPECT_EQ(host.GetNextSendSequence(), static_cast<uint16_t>(next + 1));
    // With voice waiting, unreliable units fill at most 0.8 of the room.
    std::vector<std::unique_ptr<cDataUnitPadding>> fill;
    for (int32_t n = 0; n < 12; ++n) {
        fill.push_back(Padding(100));
        host.Send(fill.back().get());
    }
    host.SendVoice(voice.get());
    host.SendDataPacket(rig.mSockets[1], 0.016f);
    const auto shared = rig.Take(1);
    ASSERT_FALSE(shared.empty());
    const tHeader sharedHeader = Parse(shared[0]);
    const int32_t free = 1264 - sharedHeader.GetSize() - sharedHeader.mOffsetToUnreliableData;
    EXPECT_LE(sharedHeader.GetUnreliableLength(), static_cast<int32_t>(0.8f * free) + 100);
    EXPECT_EQ(static_cast<int32_t>(shared[0].size()) - (sharedHeader.offset + 2), 50) << "the voice unit follows";
}

// A first reliable unit larger than the room consumes no number; a consumed number whose unit does
// not pack is given back, so the peer never waits on a gap.
TEST(EndPointAssembly, ANumberIsConsumedOnlyForAGroupThatIsPacked) {
    // A reliable unit of the event kind that packs nothing.
    class cSilentEvent : public cDataUnitReliable {
    public:
        int32_t Pack(const tUnitAddress&, uint8_t*, int32_t) override { return 0; }
        int32_t GetTotalSize() const override { return 16; }
    };
    cEndPointRig rig;
    rig.Open();
    cEndPoint2& host = rig[1];
    rig.Take(1);
    auto large = std::make_unique<cDataUnitNFS>();
    const tUnitAddress to{ToHost(ADDRESS_A), 0};
    std::vector<uint8_t> segment(1260, 7);
    large->SetHeaderAndAddrs(&to, 1, 1268, DATA_UNIT_NFS);
    large->SetSegment((1u << 20) | (1260u << 9), 1260, segment.data());
    ASSERT_GT(large->GetTotalSize(), 1264 - 14);
    const uint16_t next = host.GetNextSendSequence();
    host.Send(large.get());
    host.SendDataPacket(rig.mSockets[1], 0.016f);
    EXPECT_EQ(host.GetNextSendSequence(), next);
    for (const auto& datagram : rig.Take(1)) EXPECT_EQ(Parse(datagram).mSequenceNum, next);

    cEndPointRig second;
    second.Open();
    cSilentEvent silent;
    silent.SetHeaderAndAddrs(&to, 1, 16, DATA_UNIT_EVENT);
    const uint16_t before = second[1].GetNextSendSequence();
    testsupport::cAssertRecorder::Clear();
    second[1].Send(&silent);
    second[1].SendDataPacket(second.mSockets[1], 0.016f);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("a seq num is consumed"));
    EXPECT_EQ(second[1].GetNextSendSequence(), before);
}

// ---- Round trip, probes and pacing ----

// Two fully open endpoints, 20 ms frames: each measures the one-frame round trip with its probes, sends
// its bandwidth probe pairs, and tells its statistics in the four lines of the statistics pages.
TEST(EndPointPacing, OpenEndpointsMeasureTheRoundTripSendProbePairsAndTellTheirStatistics) {
    cEndPointRig rig;
    rig.Open();
    // The host's rebind shares the port field with the probes: one reliable group gets it acknowledged.
    const auto group = EventUnit(ADDRESS_A, 24, 1);
    ASSERT_EQ(rig[1].Send(group.get()), 24);
    for (int32_t frame = 0; frame < 400; ++frame) rig.Frame(20);
    auto count = [&](const std::string& text) {
        int32_t seen = 0;
        for (size_t at = rig.mSink.mText.find(text); at != std::string::npos; at = rig.mSink.mText.find(text, at + 1))
            ++seen;
        return seen;
    };
    for (int32_t side = 0; side < 2; ++side) {
        ASSERT_TRUE(rig[side].GetRTTInfo()->HasSample()) << side;
        EXPECT_NEAR(rig[side].GetRTTInfo()->GetSmoothedRTT(), 0.020f, 0.002f) << side;
        EXPECT_FLOAT_EQ(rig[side].GetRetransmitTimeout(), 0.1f) << "the floor: " << side;
    }
    EXPECT_EQ(count("SendProbe start bwm_seq_num"), 4) << "two pairs from each side in 8 s, one each 3.5 s";
    EXPECT_EQ(count("end pkt bwm_seq_num"), 4);
    EXPECT_TRUE(rig.mSink.Saw("TrySendRTTData SendStart seq num 0\n"));
    EXPECT_TRUE(rig.mSink.Saw("cRTTInfo::TryCalculate seq_num 0"));
    char line[256];
    ASSERT_TRUE(rig[0].GetStatsText(0, line, sizeof(line)));
    EXPECT_STREQ(line, "(0)[endpoint:0:0:2], 10.0.0.2:2001, Syn Sent/Open\n");
    ASSERT_TRUE(rig[0].GetStatsText(1, line, sizeof(line)));
    EXPECT_EQ(std::string(line).substr(0, 5), "20.0,") << line;
    EXPECT_NE(std::string(line).find(", 80.0\n"), std::string::npos) << line;
    ASSERT_TRUE(rig[0].GetStatsText(2, line, sizeof(line)));
    EXPECT_EQ(std::string(line).substr(0, 13), "(2)n, (curr [") << line;
    EXPECT_NE(std::string(line).find("trgt [80.0/24.0], smth 80.0)kbps\n"), std::string::npos) << line;
    ASSERT_TRUE(rig[0].GetStatsText(3, line, sizeof(line)));
    EXPECT_STREQ(line, "(3) events ave  0.0kbps, max  0.0\n");
    EXPECT_FALSE(rig[0].GetStatsText(4, line, sizeof(line)));
}

// More unreliable data than the target allows: the gate holds datagrams back and the sent rate stays
// under the 80 kbit/s target, while a due heartbeat still goes out alone.
TEST(EndPointPacing, TheSentRateGateHoldsASenderUnderItsTarget) {
    cEndPointRig rig;
    rig.Open();
    std::vector<std::unique_ptr<cDataUnitPadding>> units;
    int32_t frames = 0;
    for (; frames < 750; ++frames) {
        // 600 bytes a 16 ms frame is 293 kbit/s.
        if (rig[0].GetFreeUnits(false) > 0) {
            units.push_back(Padding(600));
            rig[0].Send(units.back().get());
        }
        rig.Frame();
    }
    const float rate = rig[0].GetBandWidthInfo()->GetSentRate().GetRate();
    EXPECT_LT(rate, 80.0f);
    EXPECT_GT(rate, 50.0f) << "the gate holds back only what passes the target";
    EXPECT_TRUE(rig.mSink.Saw("ProcessSends cant send due to over bandwidth limit curr"));
    EXPECT_TRUE(rig.mSink.Saw("Send special case heartbeat"));
    EXPECT_EQ(rig[0].GetState(), cEndPoint2::STATE_OPEN);
    EXPECT_EQ(rig[1].GetState(), cEndPoint2::STATE_OPEN);
}
