// The test harness's loopback co-op session over two reliable layers.
#include "source/common/online/loopbacksession.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "platform/sockets/sockets.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventtracker.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/p2p/gameplaytraffic.h"
#include "source/common/online/p2p/managers.h"
#include "source/common/online/p2p/p2pbuffer.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {
constexpr int32_t HOST_USER = 0;
constexpr int32_t CLIENT_USER = 1;
// The animation goal unit the actors write: sender kind, sender index, the record.
constexpr int32_t ANIM_GOAL_HEADER = 2;
constexpr int32_t ANIM_GOAL_UNIT = ANIM_GOAL_HEADER + tAnimGoalRecord::WIRE_SIZE;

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

const cReliableLayer* cLoopbackSession::GetLayer() const {
    return LayersUsable() && mConnection != nullptr ? mConnection->GetReliableLayer() : nullptr;
}

const cEndPoint2* cLoopbackSession::GetEndPoint() const {
    const cReliableLayer* layer = GetLayer();
    if (layer != nullptr && layer->GetEndPoint(0) != nullptr) return layer->GetEndPoint(0);
    return LayersUsable() && mListener != nullptr ? mListener->GetEndPoint(0) : nullptr;
}

int32_t cLoopbackSession::GetReceivedUnits() const {
    const cP2PGameplayTraffic2* traffic =
        LayersUsable() && mConnection != nullptr ? mConnection->GetGameplayTraffic() : nullptr;
    return traffic != nullptr ? traffic->GetUnitsHandedOn(DATA_UNIT_ZOMBIE) : 0;
}

int32_t cLoopbackSession::GetRefusedUnits() const {
    const cReliableLayer* layer = GetLayer();
    return layer != nullptr ? layer->GetNumIgnored() : 0;
}

int32_t cLoopbackSession::GetListenerIgnored() const {
    return LayersUsable() && mListener != nullptr ? mListener->GetNumIgnored() : 0;
}

namespace {

// The network simulator of the online settings, when it is switched on.
tNetSimRecord SimulationOfSettings() {
    tNetSimRecord simulation;
    if (gConfig.online_enable_net_sim) {
        simulation.mMode = static_cast<int32_t>(gConfig.online_net_sim_lost_type);
        simulation.mLatency = static_cast<float>(gConfig.online_net_sim_latency);
        simulation.mTargetLossRate = static_cast<float>(gConfig.online_net_sim_lost_rate) * 0.01f;
        simulation.mLongestBurst = gConfig.online_net_sim_consecutive_lost > 1
                                       ? static_cast<int32_t>(gConfig.online_net_sim_consecutive_lost)
                                       : 1;
    }
    return simulation;
}

// The normal heartbeat time, replaced by its setting (seconds) when positive.
float HeartbeatOfSettings() {
    float heartbeat = 4700.0f;
    if (gConfig.online_normal_heart_beat > 0.0f) heartbeat = gConfig.online_normal_heart_beat * 1000.0f;
    if (gConfig.online_disable_heartbeat) heartbeat = 1.0e9f;
    return heartbeat;
}

}  // namespace

cReliableLayer* cLoopbackSession::MakeListener() {
    cReliableLayer::tConstruction construction;
    construction.mHeap = mOnlineManager ? GetOnlineHeap() : 0;
    construction.mSocketManager = mManager;
    construction.mEventBroadcaster = mBroadcaster;
    construction.mPool = mPool;
    std::snprintf(construction.mName, sizeof(construction.mName), "%s", "loopback listener");
    construction.mEndPointId = mUser;
    construction.mSimulation = SimulationOfSettings();
    cReliableLayer* layer = new (MAP_NETWORK, construction.mHeap, MEM_PERM) cReliableLayer(construction);
    if (layer == nullptr) return nullptr;
    cReliableLayer::tInit init;
    init.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
    init.mRetransmitTime = 100.0f;
    init.mHeartBeatExpireTime = HeartbeatOfSettings();
    init.mMaxConnectionTime = 10000.0f;
    init.mSocketOption = 1;
    init.mRecvBudget = 2 * cEndPoint2::MAX_DATAGRAM;
    init.mPiggybackShare = 0.2f;
    layer->Init(init);
    return layer;
}

bool cLoopbackSession::MakeConnection() {
    const char* name = mUser == HOST_USER ? "loopback host" : "loopback client";
    cOnline* online = cOnline::Instance();
    cP2PBuffer* buffer = nullptr;
    cNetworkFileSystem* files = &mOwnFiles;
    if (mOnlineManager && online != nullptr && online->GetConnectionManager() != nullptr) {
        buffer = online->GetP2PBuffer();
        mLinks = online->GetLinkManager();
        files = online->GetNetworkFileSystem();
        mConnection = static_cast<cConnectionGameClient*>(
            online->GetConnectionManager()->CreateGameClient(1, name, buffer, tUnitAddress()));
    } else {
        cP2PBuffer::tInit init;
        init.mHeap = 0;
        init.mZombieCapacity = 300;
        init.mEventCapacity = 160;
        init.mPlayerCapacity = 14;
        init.mPropCapacity = 300;
        init.mNFSCapacity = 200;
        init.mLinkManager = &mOwnLinks;
        init.mNetworkFileSystem = &mOwnFiles;
        init.mVoiceCapacity = 50;
        mOwnBuffer = new (MAP_NETWORK, 0, MEM_PERM) cP2PBuffer(init);
        buffer = mOwnBuffer;
        mLinks = &mOwnLinks;
        tConnectionCreateInfo info;
        info.mSocketManager = mManager;
        info.mEventBroadcaster = mBroadcaster;
        info.mEndPointPool = mPool;
        info.mId = cConnectionManager::ID_BASE + mUser;
        std::snprintf(info.mName, sizeof(info.mName), "%s", name);
        info.mP2PBuffer = buffer;
        if (buffer != nullptr) mConnection = new (MAP_NETWORK, 0, MEM_PERM) cConnectionGameClient(info);
    }
    if (mConnection == nullptr || buffer == nullptr || mLinks == nullptr) return false;
    cConnectionGameClient::tInit init;
    std::snprintf(init.mName, sizeof(init.mName), "%s", name);
    init.mSocketKind = SOCKET_TYPE_INSECURE_DGRAM;
    init.mRetransmitTime = 100.0f;
    init.mHeartBeatExpireTime = HeartbeatOfSettings();
    init.mMaxConnectionTime = 10000.0f;
    init.mSocketOption = 1;
    init.mLinkManager = mLinks;
    init.mP2PBuffer = buffer;
    init.mNetworkFileSystem = files;
    return mConnection->Init(init);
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
    // The host's listener, or the client's connection, is bound now: the port is what the peer is told.
    const bool made = MakeConnection();
    if (user == HOST_USER) mListener = MakeListener();
    cReliableLayer* bound = user == HOST_USER ? mListener : (made ? mConnection->GetReliableLayer() : nullptr);
    if (!made || bound == nullptr || !bound->CreateNBindSocket(0)) {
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
        started = mConnection->Connect(mPort, peer, mPeerPort);
    }
    if (!started) dbLog("Loopback session: user %d cannot start its connection\n", mUser);
    mWasOpen = false;
    mReportedError = false;
    mLostLinkQuit = false;
    mGreeted = false;
    mHeardGreeting = false;
}

bool cLoopbackSession::cAcceptor::LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t,
                                        const tReliableLayerHeader& header) {
    return (header.mFlags & tReliableLayerHeader::FLAG_SYN) != 0 && FromBytes(address) == mAddress && dataPort == mPort;
}

bool cLoopbackSession::Join(uint16_t peerPort, uint32_t peerAddress) {
    if (mManager == nullptr || !LayersUsable() || mConnection == nullptr || peerPort == 0) return false;
    mPeerPort = peerPort;
    mPeerAddress = peerAddress != 0 ? peerAddress : mAddress;
    mJoined = true;
    // The peer is link 0 and plays the other user's slot; its sockets report no signalling port.
    mLinks->ClearPeers();
    mLinks->SetPeer(0, tUnitAddress{mPeerAddress, 0}, mUser == HOST_USER ? CLIENT_USER : HOST_USER);
    if (cP2PGameplayTraffic2* traffic = mConnection->GetGameplayTraffic()) traffic->Start();
    if (mOnlineManager)
        if (cOnline* online = cOnline::Instance()) online->SetSessionConnection(mConnection);
    mClient.SetReady(true);
    SetSessionHostUser(HOST_USER);
    SetActiveSessionClient(&mClient);
    SetOnlineSessionState(mUser == HOST_USER, this);
    // A co-op session, connecting from here: the quit machine decides how it ends.
    mClient.SetGameType(cP2PClient::GAME_TYPE_COOP);
    if (cUser* user = cOnline::GetActiveUser()) user->SetCOOP(true);
    mClient.Connect();
    if (cGame* game = cGame::Instance())
        if (cScene* scene = game->GetGameScene()) {
            scene->SetLocalUserPlayer(mUser);
            // The level made only the first user's player play; the session fills both slots: this
            // copy's user plays its own, and the peer's is driven from the peer's states from now on.
            if (cPlayerActor* own = scene->GetPlayer(mUser)) {
                own->mNotLocallyControlled = false;
                own->SetInactive(false);
            }
            if (cPlayerActor* peer = scene->GetPlayer(mUser == HOST_USER ? CLIENT_USER : HOST_USER)) {
                peer->mNotLocallyControlled = true;
                peer->SetInactive(false);
            }
        }
    dbLog("Loopback session: user %d joined the peer on %u.%u.%u.%u:%u as %s\n", mUser, mPeerAddress >> 24,
          (mPeerAddress >> 16) & 0xFFu, (mPeerAddress >> 8) & 0xFFu, mPeerAddress & 0xFFu, mPeerPort,
          mUser == HOST_USER ? "host" : "client");
    StartConnection();
    return true;
}

void cLoopbackSession::HandOver() {
    cEndPoint2* listening = mListener->GetEndPoint(0);
    cReliableLayer* layer = mConnection->GetReliableLayer();
    if (listening == nullptr || listening->GetState() != cEndPoint2::STATE_OPEN || layer == nullptr ||
        layer->GetNumEndPoints() > 0)
        return;
    uint8_t peer[4];
    ToBytes(mPeerAddress, peer);
    // The host's connection takes the endpoint and a socket of its own, whose port the rebind announces.
    const bool accepted = mConnection->Accept(peer, mPeerPort, mListener->HandOver(0));
    dbLog("Loopback session: accepted the peer onto port %u%s\n", layer->GetLocalPort(),
          accepted ? "" : " (the rebind is not repeated)");
    if (accepted) {
        SendGreeting();
        RaiseJoinNotifications();
    }
}

void cLoopbackSession::RaiseJoinNotifications() {
    if (mBroadcaster == nullptr) return;
    // The peer's arrival is the host's join request, flagged as one the host can take. Both copies load
    // the same level, so there is no game data to exchange: the joined game starts at once.
    cOnlineEvent request(EVENT_TYPE_P2P_SIGNAL_READY);
    request.mValue = mUser;
    request.mFlag = 1;
    mBroadcaster->RaiseEvent(request);
    cOnlineEvent start(EVENT_TYPE_P2P_SIGNAL_START_GAME);
    start.mValue = mUser;
    mBroadcaster->RaiseEvent(start);
}

void cLoopbackSession::SendGreeting() {
    // Its acknowledgement is the one that covers the rebind: until then the rebind rides on every
    // datagram in place of the round-trip probes and bandwidth reports. A session message carries at
    // least one byte: the greeting names the host's user.
    const uint8_t user = static_cast<uint8_t>(mUser);
    tBroadcastMessage message;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_NET_MESSAGE) << tBroadcastMessage::TYPE_SHIFT) |
                     tBroadcastMessage::FLAG_NO_POSITION | sizeof(user);
    mGreeted = mConnection->SendToEvent(ToPeer(), message, &user);
    if (!mGreeted) dbLog("Loopback session: user %d could not greet the peer\n", mUser);
}

void cLoopbackSession::Poll(float seconds) {
    if (!mJoined || !LayersUsable() || mConnection == nullptr) return;
    // The readiness of the sockets for this frame.
    mManager->PollSockets();
    if (mListener != nullptr) mListener->UpdateMiscAndRecv();
    const cReliableLayer* layer = mConnection->GetReliableLayer();
    const cEndPoint2* endpoint = GetEndPoint();
    if (endpoint != nullptr && endpoint->IsFullyOpen() && !mWasOpen) {
        mWasOpen = true;
        // The session numbers its events from the open connection: what this copy sent before reached
        // nobody, and a peer that counted from its own start would take every later event as out of step.
        if (cGame* game = cGame::Instance())
            if (cScene* scene = game->GetGameScene())
                if (cAIManager* ai = scene->GetAIManager())
                    if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) broadcasts->ResetSequences();
    }
    // A connection that failed is taken out of its layer by its error: nothing more goes this frame.
    if (mWasOpen && (endpoint == nullptr || layer == nullptr || layer->IsAnyInError() || mConnection->IsInError())) {
        if (!mReportedError) dbLog("Loopback session: user %d lost its connection to the peer\n", mUser);
        mReportedError = true;
        // Once the connection itself has gone to its error, the lost link ends the session through the
        // quit machine, which takes this session down.
        if (mConnection->IsInError() && !mLostLinkQuit) {
            mLostLinkQuit = true;
            QuitOnlineSession(mClient.GetDisconnectReason(IsHostOrOffline()));
        }
        return;
    }
    if (mListener != nullptr) HandOver();
    if (mListener != nullptr) mListener->UpdateSend();
    if (!mOnlineManager) mConnection->Update(seconds);
    // The host's greeting is the first event the client takes.
    const cP2PGameplayTraffic2* traffic = mConnection->GetGameplayTraffic();
    if (!mHeardGreeting && traffic != nullptr && traffic->GetUnitsHandedOn(DATA_UNIT_EVENT) > 0) {
        mHeardGreeting = true;
        if (mUser != HOST_USER) dbLog("Loopback session: user %d heard the peer's greeting\n", mUser);
    }
}

void cLoopbackSession::DropLayers() {
    // The connection and listener give their sockets and endpoints back; after the online side went,
    // there is nothing left to give back and their storage went with its heap.
    if (LayersUsable()) {
        if (mConnection != nullptr) mConnection->Shutdown();
        delete mListener;
        if (mOnlineManager) {
            cOnline* online = cOnline::Instance();
            if (online != nullptr && online->GetSessionConnection() == mConnection)
                online->SetSessionConnection(nullptr);
            // The connection manager deletes it at its next update.
            if (mConnection != nullptr) mConnection->Release();
            if (online != nullptr && online->GetP2PBuffer() != nullptr) online->GetP2PBuffer()->Flush();
        } else {
            delete mConnection;
        }
    }
    if (mLinks != nullptr && LayersUsable()) mLinks->ClearPeers();
    delete mOwnBuffer;
    mOwnBuffer = nullptr;
    mOwnLinks.ClearPeers();
    mLinks = nullptr;
    mListener = nullptr;
    mConnection = nullptr;
    if (mOwnPoolAllocated) mOwnPool.FreeAll();
    mOwnPoolAllocated = false;
    mPool = nullptr;
    mBroadcaster = nullptr;
}

void cLoopbackSession::Close() {
    if (mJoined) {
        // The zombie units first, as the tally has always counted them; then every kind.
        dbLog("Loopback session: user %d sent %d units, received %d, refused %d (the listener ignored %d)\n", mUser,
              mSent, GetReceivedUnits(), GetRefusedUnits(), GetListenerIgnored());
        if (const cP2PGameplayTraffic2* traffic =
                LayersUsable() && mConnection != nullptr ? mConnection->GetGameplayTraffic() : nullptr)
            dbLog(
                "Loopback session: user %d stored %d units of every kind; took events %d, players %d, props %d, "
                "zombies %d; dropped %d (events %d, players %d, props %d, zombies %d)\n",
                mUser, mSentAll, traffic->GetUnitsHandedOn(DATA_UNIT_EVENT),
                traffic->GetUnitsHandedOn(DATA_UNIT_PLAYER), traffic->GetUnitsHandedOn(DATA_UNIT_PROP),
                traffic->GetUnitsHandedOn(DATA_UNIT_ZOMBIE), traffic->GetDroppedUnits(),
                traffic->GetDroppedUnits(DATA_UNIT_EVENT), traffic->GetDroppedUnits(DATA_UNIT_PLAYER),
                traffic->GetDroppedUnits(DATA_UNIT_PROP), traffic->GetDroppedUnits(DATA_UNIT_ZOMBIE));
        // The connection's round trip (ms), sent rate and target; then the rates, target and the
        // smoothed bandwidth the peer reported (kbit/s).
        char text[512];
        const cReliableLayer* layer = GetLayer();
        for (int32_t kind = 1; kind <= 2; ++kind)
            if (layer != nullptr && layer->GetStatsText(kind, text, sizeof(text)) > 0)
                dbLog("Loopback session: user %d statistics %s", mUser, text);
        // Whether anyone but the peer took endpoints: a stranger's SYNs are refused before the pool is asked.
        if (LayersUsable() && mPool != nullptr)
            dbLog("Loopback session: user %d holds %d of the %d pooled endpoints\n", mUser, mPool->GetNumUsed(),
                  cEndPointPool::NUM_SLOTS);
        if (GetActiveSessionClient() == &mClient) SetActiveSessionClient(nullptr);
        if (GetConnectedMesh() == this) SetOnlineSessionState(true, nullptr);
        if (cUser* user = cOnline::GetActiveUser()) user->SetCOOP(false);
    }
    mJoined = false;
    mSent = mSentAll = 0;
    // What the network simulator of the connection's socket let through, when it ran.
    const cReliableLayer* layer = GetLayer();
    if (layer != nullptr && layer->GetSocket() != nullptr) {
        const tNetSimInfo& simulation = layer->GetSocket()->GetSimulation();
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

bool cLoopbackSession::CanSend() const {
    return mJoined && LayersUsable() && mConnection != nullptr && mConnection->HasOpenEndpoint();
}

tSendDestinations cLoopbackSession::ToPeer() const {
    tSendDestinations to;
    to.mAddrs[0] = tUnitAddress{mPeerAddress, 0};
    to.mCount = 1;
    return to;
}

void cLoopbackSession::BroadcastEventCallback(const tBroadcastMessage& envelope, const uint8_t* bytes, int32_t length) {
    if (!CanSend() || length != envelope.GetLength() || (length > 0 && bytes == nullptr)) return;
    if (mConnection->SendToEvent(ToPeer(), envelope, bytes)) ++mSentAll;
}

bool cLoopbackSession::SendPropStateUnit(const uint8_t* unit, int32_t length) {
    if (!CanSend()) return false;
    tPropNetHeader header;
    if (!header.Read(unit, length) || length - tPropNetHeader::WIRE_SIZE >= cDataUnitProp::MAX_PROP_DATA_SIZE)
        return false;
    tPropSendRecord record;
    record.mType = header.mKind;
    record.mPropId = header.mInstanceId;
    record.mDataSize = length - tPropNetHeader::WIRE_SIZE;
    if (!mConnection->SendToProp(ToPeer(), &record, unit + tPropNetHeader::WIRE_SIZE)) return false;
    ++mSentAll;
    return true;
}

bool cLoopbackSession::SendAnimGoalUnit(const uint8_t* unit, int32_t length) {
    if (!CanSend() || unit == nullptr || length != ANIM_GOAL_UNIT) return false;
    const int32_t slot = ActorSlotOfAnimGoalSender(unit[0], unit[1]);
    tAnimGoalRecord record;
    if (slot < 0 || !record.Read(unit + ANIM_GOAL_HEADER, length - ANIM_GOAL_HEADER)) return false;
    tPlayerUnitState state;
    WritePlayerUnitState(record, &state);
    if (!mConnection->SendToPlayer(ToPeer(), slot, &state)) return false;
    ++mSentAll;
    return true;
}

bool cLoopbackSession::SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
    if (!CanSend() || unit == nullptr || length <= 0 || length > MAX_DATAGRAM - tReliableLayerHeader::BASE_SIZE)
        return false;
    tDataUnitHeader header;
    if (!header.Read(unit, length) || header.mKind != DATA_UNIT_ZOMBIE) return false;
    tReceivedUnitStorage storage;
    cDataUnit* made = cDataUnit::Create(header, unit, length, storage.mBytes, sizeof(storage.mBytes));
    if (made == nullptr) return false;
    const cDataUnitZombie& zombie = *static_cast<cDataUnitZombie*>(made);
    const bool stored = mConnection->SendToZombie(ToPeer(), zombie.GetZombieId(), zombie.GetRecord());
    cDataUnit::Destroy(made);
    if (stored) {
        ++mSent;
        ++mSentAll;
    }
    return stored;
}

bool cLoopbackSession::SendForeignUnit(int32_t kind, int32_t index) {
    if (!CanSend()) return false;
    bool stored = false;
    if (kind == DATA_UNIT_PLAYER) {
        tPlayerUnitState state;
        WritePlayerUnitState(tAnimGoalRecord(), &state);
        stored = mConnection->SendToPlayer(ToPeer(), index, &state);
    } else if (kind == DATA_UNIT_PROP) {
        const uint8_t data[4] = {1, 2, 3, 4};
        tPropSendRecord record;
        record.mPropId = index;
        record.mDataSize = sizeof(data);
        stored = mConnection->SendToProp(ToPeer(), &record, data);
    } else if (kind == DATA_UNIT_ZOMBIE) {
        stored = mConnection->SendToZombie(ToPeer(), index, tZombieDeadReckonSnapshot());
    }
    if (stored) ++mSentAll;
    return stored;
}

cLoopbackSession& GetLoopbackSession() {
    static cLoopbackSession session;
    return session;
}
