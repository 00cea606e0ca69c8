// The test harness's loopback co-op session over the socket interface.
#include "source/common/online/loopbacksession.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "platform/sockets/sockets.h"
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
// Datagrams taken in one poll: a peer that floods the socket cannot hold up the frame.
constexpr int32_t MAX_DATAGRAMS_PER_POLL = 256;

void ToBytes(uint32_t address, uint8_t bytes[4]) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

uint32_t FromBytes(const uint8_t bytes[4]) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}
}  // namespace

cLoopbackSession::~cLoopbackSession() { Close(); }

cSocket* cLoopbackSession::FindSocket(int32_t id) const {
    if (id < 0 || mManager == nullptr) return nullptr;
    if (mOnlineManager && (cOnline::Instance() == nullptr || cOnline::Instance()->GetSocketManager() != mManager))
        return nullptr;
    return static_cast<cSocket*>(mManager->Find(id));
}

bool cLoopbackSession::Open(int32_t user, cSocketManager* manager, cTimerManager* timers) {
    Close();
    mGivenTimers = timers;
    if (user != HOST_USER && user != CLIENT_USER) {
        dbLog("Loopback session: user %d cannot take part (0 hosts, 1 joins)\n", user);
        return false;
    }
    mOnlineManager = manager == nullptr;
    if (manager == nullptr && cOnline::Instance() != nullptr) manager = cOnline::Instance()->GetSocketManager();
    if (manager == nullptr) {
        dbLog("Loopback session: no socket manager for user %d\n", user);
        return false;
    }
    mManager = manager;
    cHwSocket* socket =
        static_cast<cHwSocket*>(manager->CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "loopback session", tNetSimRecord()));
    // Bound on this copy's instance address: the session never reaches past this machine.
    if (socket == nullptr || !socket->Open(tOpenRequest()) || !socket->Bind()) {
        dbLog("Loopback session: no socket for user %d (error %d)\n", user, sockets::GetLastError());
        if (socket != nullptr) socket->Release();
        mManager = nullptr;
        return false;
    }
    mSocketId = socket->GetId();
    mUser = user;
    mPort = socket->GetBoundPort();
    mAddress = sockets::GetInstanceAddress();
    dbLog("Loopback session: user %d on %u.%u.%u.%u:%u\n", mUser, mAddress >> 24, (mAddress >> 16) & 0xFFu,
          (mAddress >> 8) & 0xFFu, mAddress & 0xFFu, mPort);
    return true;
}

void cLoopbackSession::OpenEndPoint() {
    cOnline* online = cOnline::Instance();
    mEndPointTimers = mGivenTimers != nullptr ? mGivenTimers : online != nullptr ? online->GetTimerManager() : nullptr;
    if (mEndPointTimers == nullptr) {
        dbLog("Loopback session: no online timers, no connection\n");
        return;
    }
    mEndPoint = new (MAP_NETWORK, GetOnlineHeap(), MEM_PERM) cEndPoint2;
    cEndPoint2::tAllocInfo alloc;
    alloc.mHeap = GetOnlineHeap();
    alloc.mTimerManager = mEndPointTimers;
    alloc.mEventBroadcaster = online != nullptr ? online->GetEventBroadcaster() : nullptr;
    cEndPoint2::tInitInfo init;
    init.mEndPointId = mUser;
    std::snprintf(init.mName, sizeof(init.mName), "loopback%d", mUser);
    // The normal heartbeat time, replaced by its setting (seconds) when positive.
    if (gConfig.online_normal_heart_beat > 0.0f) init.mHeartBeatExpireTime = gConfig.online_normal_heart_beat * 1000.0f;
    if (gConfig.online_disable_heartbeat) init.mHeartBeatExpireTime = 1.0e9f;
    if (mEndPoint == nullptr || !mEndPoint->Allocate(alloc) || !mEndPoint->Init(init)) {
        dbLog("Loopback session: the endpoint cannot be made\n");
        FreeEndPoint();
        return;
    }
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
        mAcceptor.mTaken = false;
        started = mEndPoint->Listen(&mAcceptor);
    } else {
        started = mEndPoint->Connect(peer, mPeerPort, 0);
    }
    if (!started) dbLog("Loopback session: user %d cannot start its connection\n", mUser);
    mLastPollTick = GetNetTickCount();
    mReportedError = false;
}

void cLoopbackSession::FreeEndPoint() {
    for (int32_t n = 0; n < UNIT_RING; ++n) {
        cDataUnit::Destroy(mUnitHeld[n]);
        mUnitHeld[n] = nullptr;
    }
    if (mEndPoint == nullptr) return;
    // The endpoint's timers and storage belong to the online object: gone with it, nothing to give back.
    cOnline* online = cOnline::Instance();
    if (mEndPointTimers == mGivenTimers || (online != nullptr && online->GetTimerManager() == mEndPointTimers))
        delete mEndPoint;
    mEndPoint = nullptr;
    mEndPointTimers = nullptr;
}

bool cLoopbackSession::cAcceptor::LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t,
                                        const tReliableLayerHeader& header) {
    const bool ok = !mTaken && (header.mFlags & tReliableLayerHeader::FLAG_SYN) != 0 &&
                    FromBytes(address) == mAddress && dataPort == mPort;
    mTaken = mTaken || ok;
    return ok;
}

bool cLoopbackSession::Join(uint16_t peerPort, uint32_t peerAddress) {
    if (GetSocket() == nullptr || peerPort == 0) return false;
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
    OpenEndPoint();
    return true;
}

bool cLoopbackSession::CheckUnits(const uint8_t* part, int32_t length, const uint8_t from[4], uint16_t port) {
    cDataUnitWalker walk(part, length, tUnitAddress{FromBytes(from), port});
    while (cDataUnit* unit = walk.Next()) {
        if (unit->GetType() != DATA_UNIT_ZOMBIE && unit->GetType() != DATA_UNIT_PADDING)
            dbLog("Loopback session: a %s unit from port %u is not carried here, skipped\n",
                  GetDataUnitKindName(unit->GetType()), port);
    }
    return !walk.Failed();
}

void cLoopbackSession::ReadSocket(cSocket* socket) {
    uint8_t datagram[MAX_DATAGRAM];
    for (int32_t n = 0; n < MAX_DATAGRAMS_PER_POLL; ++n) {
        int32_t length = 0;
        uint8_t from[4] = {};
        uint16_t port = 0, signalling = 0;
        if (!socket->RecvDataFrom(datagram, sizeof(datagram), &length, from, &port, &signalling)) return;
        // Nothing from nobody: nothing more is waiting.
        if (length == 0 && port == 0) return;
        if (length == 0) {
            ++mRefused;
            dbLog("Loopback session: an empty or oversized datagram from port %u, dropped\n", port);
            continue;
        }
        // The socket's network simulation may drop what arrived (it passes everything unless set).
        tNetSimInfo& simulation = socket->GetSimulation();
        if (simulation.mInitialised && !simulation.CanRecv()) continue;
        // Every datagram is read whoever sent it; the endpoint takes only its peer's.
        tReliableLayerHeader header;
        bool read = header.Read(datagram, length);
        read = read && CheckUnits(datagram + header.GetReliableStart(), header.GetReliableLength(), from, port);
        read = read && CheckUnits(datagram + header.GetUnreliableStart(), header.GetUnreliableLength(), from, port);
        if (!read) {
            ++mRefused;
            dbLog("Loopback session: a datagram of %d bytes from port %u does not read, dropped\n", length, port);
        } else if (mEndPoint == nullptr || !mEndPoint->HandleIncomingData(datagram, length, from, port, signalling)) {
            ++mRefused;
            dbLog("Loopback session: a datagram from port %u is not the peer's, dropped\n", port);
        }
    }
}

void cLoopbackSession::DeliverReceived() {
    cReliableLayerPacketQueue& stream = mEndPoint->GetRecvStream();
    while (const tRecvUnitRecord* record = stream.Dequeue()) {
        if (record->mKind != DATA_UNIT_ZOMBIE) continue;
        ++mReceived;
        ReceiveZombieDeadReckonUnit(cReliableLayerPacketQueue::GetData(record),
                                    cDataUnit::GetHeaderLen() + record->mSize,
                                    mUser == HOST_USER ? CLIENT_USER : HOST_USER);
    }
}

void cLoopbackSession::AcceptPeer() {
    cHwSocket* socket = static_cast<cHwSocket*>(
        mManager->CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "loopback session accepted", tNetSimRecord()));
    if (socket == nullptr || !socket->Open(tOpenRequest()) || !socket->Bind()) {
        dbLog("Loopback session: no socket to accept the peer on (error %d)\n", sockets::GetLastError());
        if (socket != nullptr) socket->Release();
        return;
    }
    mAcceptedSocketId = socket->GetId();
    uint8_t peer[4];
    ToBytes(mPeerAddress, peer);
    const bool accepted = mEndPoint->Accept(peer, mPeerPort, 0, socket->GetBoundPort(), nullptr);
    dbLog("Loopback session: accepted the peer onto port %u%s\n", socket->GetBoundPort(),
          accepted ? "" : " (the rebind is not repeated)");
}

void cLoopbackSession::Poll() {
    cSocket* socket = mJoined ? GetSocket() : nullptr;
    if (socket == nullptr) return;
    // The readiness of the sockets for this frame's sends.
    mManager->PollSockets();
    ReadSocket(socket);
    cSocket* accepted = FindSocket(mAcceptedSocketId);
    if (accepted != nullptr) ReadSocket(accepted);
    if (mEndPoint == nullptr) return;
    DeliverReceived();
    if (mUser == HOST_USER && mAcceptedSocketId < 0 && mEndPoint->GetState() == cEndPoint2::STATE_OPEN) {
        AcceptPeer();
        accepted = FindSocket(mAcceptedSocketId);
    }
    const uint32_t now = GetNetTickCount();
    const float seconds = static_cast<float>(now - mLastPollTick) * 0.001f;
    mLastPollTick = now;
    mEndPoint->UpdateMisc();
    mEndPoint->SendDataPacket(accepted != nullptr ? accepted : socket, seconds);
    if (mEndPoint->GetState() == cEndPoint2::STATE_ERROR && !mReportedError) {
        mReportedError = true;
        dbLog("Loopback session: user %d lost its connection to the peer\n", mUser);
    }
}

void cLoopbackSession::Close() {
    if (mJoined) {
        dbLog("Loopback session: user %d sent %d units, received %d, refused %d\n", mUser, mSent, mReceived, mRefused);
        if (GetActiveSessionClient() == &mClient) SetActiveSessionClient(nullptr);
        if (GetConnectedMesh() == this) SetOnlineSessionState(true, nullptr);
    }
    mJoined = false;
    FreeEndPoint();
    // Given back to its manager, which closes and deletes it at its next update or teardown.
    if (cSocket* socket = GetSocket()) socket->Release();
    if (cSocket* socket = FindSocket(mAcceptedSocketId)) socket->Release();
    mManager = nullptr;
    mGivenTimers = nullptr;
    mSocketId = -1;
    mAcceptedSocketId = -1;
    mUser = -1;
    mPort = 0;
    mPeerPort = 0;
    mAddress = 0;
    mPeerAddress = 0;
}

bool cLoopbackSession::SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
    if (!mJoined || mEndPoint == nullptr || mEndPoint->GetState() != cEndPoint2::STATE_OPEN || unit == nullptr ||
        length <= 0 || length > MAX_DATAGRAM - tReliableLayerHeader::BASE_SIZE || mEndPoint->GetFreeUnits(false) <= 0)
        return false;
    tDataUnitHeader header;
    if (!header.Read(unit, length)) return false;
    // The unit lives in the ring until long after the endpoint has sent it.
    const int32_t slot = mNextUnit;
    mNextUnit = (mNextUnit + 1) % UNIT_RING;
    cDataUnit::Destroy(mUnitHeld[slot]);
    mUnitHeld[slot] = cDataUnit::Create(header, unit, length, mUnits[slot].mBytes, sizeof(mUnits[slot].mBytes));
    if (mUnitHeld[slot] == nullptr || mEndPoint->Send(mUnitHeld[slot]) <= 0) return false;
    ++mSent;
    return true;
}

cLoopbackSession& GetLoopbackSession() {
    static cLoopbackSession session;
    return session;
}
