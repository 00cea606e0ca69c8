// The test harness's loopback co-op session over two reliable layers.
#include "source/common/online/loopbacksession.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "platform/sockets/sockets.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/online.h"

namespace {
constexpr int32_t HOST_USER = 0;
constexpr int32_t CLIENT_USER = 1;

void ToBytes(uint32_t address, uint8_t bytes[4]) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

uint32_t FromBytes(const uint8_t bytes[4]) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}
}  // namespace

cLoopbackSession::~cLoopbackSession() { Close(); }

bool cLoopbackSession::LayersUsable() const {
    if (mManager == nullptr) return false;
    if (!mOnlineManager) return true;
    cOnline* online = cOnline::Instance();
    return online != nullptr && online->GetSocketManager() == mManager && online->GetEndPointPool() == mPool;
}

const cEndPoint2* cLoopbackSession::GetEndPoint() const {
    if (!LayersUsable()) return nullptr;
    if (mLayer != nullptr && mLayer->GetEndPoint(0) != nullptr) return mLayer->GetEndPoint(0);
    return mListener != nullptr ? mListener->GetEndPoint(0) : nullptr;
}

int32_t cLoopbackSession::GetRefusedUnits() const {
    return mRefused + (LayersUsable() && mLayer != nullptr ? mLayer->GetNumIgnored() : 0);
}

int32_t cLoopbackSession::GetListenerIgnored() const {
    return LayersUsable() && mListener != nullptr ? mListener->GetNumIgnored() : 0;
}

cReliableLayer* cLoopbackSession::MakeLayer(const char* name) {
    cReliableLayer::tConstruction construction;
    construction.mHeap = mOnlineManager ? GetOnlineHeap() : 0;
    construction.mSocketManager = mManager;
    construction.mEventBroadcaster = mBroadcaster;
    construction.mPool = mPool;
    std::snprintf(construction.mName, sizeof(construction.mName), "%s", name);
    construction.mEndPointId = mUser;
    // The network simulator of the online settings, when it is switched on.
    if (gConfig.online_enable_net_sim) {
        construction.mSimulation.mMode = static_cast<int32_t>(gConfig.online_net_sim_lost_type);
        construction.mSimulation.mLatency = static_cast<float>(gConfig.online_net_sim_latency);
        construction.mSimulation.mTargetLossRate = static_cast<float>(gConfig.online_net_sim_lost_rate) * 0.01f;
        construction.mSimulation.mLongestBurst =
            gConfig.online_net_sim_consecutive_lost > 1 ? static_cast<int32_t>(gConfig.online_net_sim_consecutive_lost) : 1;
    }
    cReliableLayer* layer = new (MAP_NETWORK, construction.mHeap, MEM_PERM) cReliableLayer(construction);
    if (layer == nullptr) return nullptr;
    cReliableLayer::tInit init;
    init.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
    init.mRetransmitTime = 100.0f;
    // The normal heartbeat time, replaced by its setting (seconds) when positive.
    init.mHeartBeatExpireTime = 4700.0f;
    if (gConfig.online_normal_heart_beat > 0.0f) init.mHeartBeatExpireTime = gConfig.online_normal_heart_beat * 1000.0f;
    if (gConfig.online_disable_heartbeat) init.mHeartBeatExpireTime = 1.0e9f;
    init.mMaxConnectionTime = 10000.0f;
    init.mSocketOption = 1;
    // Two full datagrams a frame, as the session's traffic reads.
    init.mRecvBudget = 2 * cEndPoint2::MAX_DATAGRAM;
    init.mPiggybackShare = 0.2f;
    layer->Init(init);
    return layer;
}

bool cLoopbackSession::Open(int32_t user, cSocketManager* manager, cTimerManager* timers) {
    Close();
    if (user != HOST_USER && user != CLIENT_USER) {
        dbLog("Loopback session: user %d cannot take part (0 hosts, 1 joins)\n", user);
        return false;
    }
    cOnline* online = cOnline::Instance();
    mOnlineManager = manager == nullptr;
    if (manager == nullptr && online != nullptr) manager = online->GetSocketManager();
    if (manager == nullptr) {
        dbLog("Loopback session: no socket manager for user %d\n", user);
        return false;
    }
    // The endpoints: the online object's pool, or one of the session's own on the timers given.
    if (timers != nullptr) {
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = timers;
        mOwnPoolAllocated = mOwnPool.AllocateAll(alloc);
        mPool = mOwnPoolAllocated ? &mOwnPool : nullptr;
        mBroadcaster = nullptr;
    } else {
        mPool = online != nullptr ? online->GetEndPointPool() : nullptr;
        mBroadcaster = online != nullptr ? online->GetEventBroadcaster() : nullptr;
    }
    if (mPool == nullptr) {
        dbLog("Loopback session: no endpoints for user %d\n", user);
        Close();
        return false;
    }
    mManager = manager;
    mUser = user;
    // The host's listener, or the client's layer, is bound now: the port is what the peer is told.
    cReliableLayer* bound = MakeLayer(user == HOST_USER ? "loopback listener" : "loopback client");
    if (user == HOST_USER) {
        mListener = bound;
        mLayer = MakeLayer("loopback host");
    } else {
        mLayer = bound;
    }
    // Bound on this copy's instance address: the session never reaches past this machine.
    if (bound == nullptr || (user == HOST_USER && mLayer == nullptr) || !bound->CreateNBindSocket(0)) {
        dbLog("Loopback session: no socket for user %d (error %d)\n", user, sockets::GetLastError());
        Close();
        return false;
    }
    mPort = bound->GetLocalPort();
    mAddress = sockets::GetInstanceAddress();
    dbLog("Loopback session: user %d on %u.%u.%u.%u:%u\n", mUser, mAddress >> 24, (mAddress >> 16) & 0xFFu,
          (mAddress >> 8) & 0xFFu, mAddress & 0xFFu, mPort);
    return true;
}

void cLoopbackSession::StartConnection() {
    // The id the handshake carries: this copy's online identity.
    uint64_t id = online::GetOwnIdentity().mUserId;
    if (id == 0) id = online::USER_ID_CLASS | (static_cast<uint64_t>(mAddress) << 8) | static_cast<uint64_t>(mUser + 1);
    mClient.SetLocalPeerId(id);
    uint8_t peer[4];
    ToBytes(mPeerAddress, peer);
    bool started = false;
    if (mUser == HOST_USER) {
        mAcceptor.mAddress = mPeerAddress;
        mAcceptor.mPort = mPeerPort;
        started = mListener->Listen(&mAcceptor, mPort);
    } else {
        started = mLayer->Connect(mPort, peer, mPeerPort, 0);
    }
    if (!started) dbLog("Loopback session: user %d cannot start its connection\n", mUser);
    mWasOpen = false;
    mReportedError = false;
}

bool cLoopbackSession::cAcceptor::LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t,
                                        const tReliableLayerHeader& header) {
    return (header.mFlags & tReliableLayerHeader::FLAG_SYN) != 0 && FromBytes(address) == mAddress &&
           dataPort == mPort;
}

bool cLoopbackSession::Join(uint16_t peerPort, uint32_t peerAddress) {
    if (mManager == nullptr || !LayersUsable() || peerPort == 0) return false;
    mPeerPort = peerPort;
    mPeerAddress = peerAddress != 0 ? peerAddress : mAddress;
    mJoined = true;
    mClient.SetReady(true);
    SetSessionHostUser(HOST_USER);
    SetActiveSessionClient(&mClient);
    SetOnlineSessionState(mUser == HOST_USER, this);
    if (cGame* game = cGame::Instance())
        if (cScene* scene = game->GetGameScene()) scene->SetLocalUserPlayer(mUser);
    dbLog("Loopback session: user %d joined the peer on %u.%u.%u.%u:%u as %s\n", mUser, mPeerAddress >> 24,
          (mPeerAddress >> 16) & 0xFFu, (mPeerAddress >> 8) & 0xFFu, mPeerAddress & 0xFFu, mPeerPort,
          mUser == HOST_USER ? "host" : "client");
    StartConnection();
    return true;
}

void cLoopbackSession::DeliverReceived() {
    const int32_t sender = mUser == HOST_USER ? CLIENT_USER : HOST_USER;
    for (int32_t waiting = mLayer->GetNumUnitsWaiting(); waiting > 0; --waiting) {
        cDataUnit* unit = nullptr;
        // Up to a full datagram: a bandwidth probe's padding unit fills one.
        const int32_t size = mLayer->RecvData(mReceivedUnit, cEndPoint2::MAX_DATAGRAM, &unit);
        if (size == 0) break;
        if (size < 0 || unit == nullptr) {
            // A unit the layer cannot hand over stays where it is: nothing more is taken this frame.
            ++mRefused;
            dbLog("Loopback session: a received unit does not come out of the layer\n");
            break;
        }
        if (unit->GetType() == DATA_UNIT_ZOMBIE) {
            uint8_t bytes[MAX_DATAGRAM];
            const int32_t length = unit->Pack(tUnitAddress(), bytes, sizeof(bytes));
            if (length > 0) {
                ++mReceived;
                ReceiveZombieDeadReckonUnit(bytes, length, sender);
            }
        } else if (unit->GetType() == DATA_UNIT_EVENT) {
            dbLog("Loopback session: user %d heard the peer's greeting\n", mUser);
        } else if (unit->GetType() != DATA_UNIT_PADDING) {
            dbLog("Loopback session: a %s unit is not carried here, skipped\n", GetDataUnitKindName(unit->GetType()));
        }
        cDataUnit::Destroy(unit);
    }
}

void cLoopbackSession::HandOver() {
    cEndPoint2* listening = mListener->GetEndPoint(0);
    if (listening == nullptr || listening->GetState() != cEndPoint2::STATE_OPEN || mLayer->GetNumEndPoints() > 0)
        return;
    uint8_t peer[4];
    ToBytes(mPeerAddress, peer);
    // The host's layer takes the endpoint and a socket of its own, whose port the rebind announces.
    const bool accepted = mLayer->Accept(peer, mPeerPort, 0, 0, mListener->HandOver(0));
    dbLog("Loopback session: accepted the peer onto port %u%s\n", mLayer->GetLocalPort(),
          accepted ? "" : " (the rebind is not repeated)");
    if (accepted) SendGreeting();
}

void cLoopbackSession::SendGreeting() {
    // Its acknowledgement is the one that covers the rebind: until then the rebind rides on every
    // datagram in place of the round-trip probes and bandwidth reports.
    const tUnitAddress peer{mPeerAddress, 0};
    mGreeting.Reset();
    mGreeting.SetHeaderAndAddrs(&peer, 1, 0, DATA_UNIT_EVENT);
    // An event carries at least one byte: the greeting names the host's user.
    const uint8_t user = static_cast<uint8_t>(mUser);
    tBroadcastMessage message;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_DEBUG) << tBroadcastMessage::TYPE_SHIFT) |
                     tBroadcastMessage::FLAG_NO_POSITION | sizeof(user);
    mGreeted = mGreeting.SetEvent(message, &user, sizeof(user)) && mLayer->Send(&mGreeting, mGreeting.GetTotalSize()) > 0;
    if (!mGreeted) dbLog("Loopback session: user %d could not greet the peer\n", mUser);
}

void cLoopbackSession::Poll() {
    if (!mJoined || !LayersUsable() || mLayer == nullptr) return;
    // The readiness of the sockets for this frame.
    mManager->PollSockets();
    if (mListener != nullptr) mListener->UpdateMiscAndRecv();
    mLayer->UpdateMiscAndRecv();
    const cEndPoint2* endpoint = GetEndPoint();
    if (endpoint != nullptr && endpoint->IsFullyOpen()) mWasOpen = true;
    // A connection that failed is taken out of its layer by its error: nothing more goes this frame.
    if (mWasOpen && (endpoint == nullptr || mLayer->IsAnyInError())) {
        if (!mReportedError) dbLog("Loopback session: user %d lost its connection to the peer\n", mUser);
        mReportedError = true;
        return;
    }
    DeliverReceived();
    if (mListener != nullptr) HandOver();
    if (mListener != nullptr) mListener->UpdateSend();
    mLayer->UpdateSend();
}

void cLoopbackSession::DropLayers() {
    for (int32_t n = 0; n < UNIT_RING; ++n) {
        cDataUnit::Destroy(mUnitHeld[n]);
        mUnitHeld[n] = nullptr;
    }
    // The layers give their sockets and endpoints back; after the online side went, there is nothing
    // left to give back and their storage went with its heap.
    if (LayersUsable()) {
        delete mListener;
        delete mLayer;
    }
    mListener = nullptr;
    mLayer = nullptr;
    if (mOwnPoolAllocated) mOwnPool.FreeAll();
    mOwnPoolAllocated = false;
    mPool = nullptr;
    mBroadcaster = nullptr;
}

void cLoopbackSession::Close() {
    if (mJoined) {
        dbLog("Loopback session: user %d sent %d units, received %d, refused %d (the listener ignored %d)\n", mUser,
              mSent, mReceived, GetRefusedUnits(), GetListenerIgnored());
        // The connection's round trip (ms), sent rate and target; then the rates, target and the
        // smoothed bandwidth the peer reported (kbit/s).
        char text[512];
        for (int32_t kind = 1; kind <= 2; ++kind)
            if (LayersUsable() && mLayer != nullptr && mLayer->GetStatsText(kind, text, sizeof(text)) > 0)
                dbLog("Loopback session: user %d statistics %s", mUser, text);
        if (GetActiveSessionClient() == &mClient) SetActiveSessionClient(nullptr);
        if (GetConnectedMesh() == this) SetOnlineSessionState(true, nullptr);
    }
    mJoined = false;
    // What the network simulator of the connection's socket let through, when it ran.
    if (LayersUsable() && mLayer != nullptr && mLayer->GetSocket() != nullptr) {
        const tNetSimInfo& simulation = mLayer->GetSocket()->GetSimulation();
        if (simulation.mMode != tNetSimInfo::MODE_NONE)
            dbLog("Loopback session: user %d's network simulator kept %u of %u sends and %u of %u receives\n", mUser,
                  simulation.mSendsKept, simulation.mSendDecisions, simulation.mRecvsKept, simulation.mRecvDecisions);
    }
    DropLayers();
    mManager = nullptr;
    mUser = -1;
    mPort = 0;
    mPeerPort = 0;
    mAddress = 0;
    mPeerAddress = 0;
}

bool cLoopbackSession::SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
    if (!mJoined || !LayersUsable() || mLayer == nullptr || unit == nullptr || length <= 0 ||
        length > MAX_DATAGRAM - tReliableLayerHeader::BASE_SIZE || mLayer->GetFreeUnits(false) <= 0)
        return false;
    tDataUnitHeader header;
    if (!header.Read(unit, length)) return false;
    // The unit lives in the ring until long after the endpoint has sent it.
    const int32_t slot = mNextUnit;
    mNextUnit = (mNextUnit + 1) % UNIT_RING;
    cDataUnit::Destroy(mUnitHeld[slot]);
    mUnitHeld[slot] = cDataUnit::Create(header, unit, length, mUnits[slot].mBytes, sizeof(mUnits[slot].mBytes));
    if (mUnitHeld[slot] == nullptr) return false;
    // Addressed to the peer, whose sockets report no signalling port.
    const tUnitAddress peer{mPeerAddress, 0};
    mUnitHeld[slot]->SetHeaderAndAddrs(&peer, 1, mUnitHeld[slot]->GetSize(), DATA_UNIT_ZOMBIE);
    if (mLayer->Send(mUnitHeld[slot], mUnitHeld[slot]->GetTotalSize()) <= 0) return false;
    ++mSent;
    return true;
}

cLoopbackSession& GetLoopbackSession() {
    static cLoopbackSession session;
    return session;
}
