// The test harness's loopback co-op session over the socket interface.
#include "source/common/online/loopbacksession.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "platform/sockets/sockets.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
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

cSocket* cLoopbackSession::GetSocket() const {
    if (mSocketId < 0 || mManager == nullptr) return nullptr;
    if (mOnlineManager && (cOnline::Instance() == nullptr || cOnline::Instance()->GetSocketManager() != mManager))
        return nullptr;
    return static_cast<cSocket*>(mManager->Find(mSocketId));
}

bool cLoopbackSession::Open(int32_t user, cSocketManager* manager) {
    Close();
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
    return true;
}

bool cLoopbackSession::TakeUnits(const uint8_t* part, int32_t length, const uint8_t from[4], uint16_t port,
                                 bool fromPeer) {
    cDataUnitWalker walk(part, length, tUnitAddress{FromBytes(from), port});
    while (cDataUnit* unit = walk.Next()) {
        if (unit->GetType() != DATA_UNIT_ZOMBIE) {
            dbLog("Loopback session: a %s unit from port %u is not carried here, skipped\n",
                  GetDataUnitKindName(unit->GetType()), port);
            continue;
        }
        if (!fromPeer) continue;
        ++mReceived;
        ReceiveZombieDeadReckonUnit(part + walk.GetUnitOffset(), walk.GetUnitLength(),
                                    mUser == HOST_USER ? CLIENT_USER : HOST_USER);
    }
    return !walk.Failed();
}

void cLoopbackSession::Poll() {
    cSocket* socket = mJoined ? GetSocket() : nullptr;
    if (socket == nullptr) return;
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
        // Every datagram is read whoever sent it; only the peer's units go on.
        const bool fromPeer = FromBytes(from) == mPeerAddress && port == mPeerPort;
        tReliableLayerHeader header;
        bool read = header.Read(datagram, length);
        read =
            read && TakeUnits(datagram + header.GetReliableStart(), header.GetReliableLength(), from, port, fromPeer);
        read = read &&
               TakeUnits(datagram + header.GetUnreliableStart(), header.GetUnreliableLength(), from, port, fromPeer);
        if (!read) {
            ++mRefused;
            dbLog("Loopback session: a datagram of %d bytes from port %u does not read, dropped\n", length, port);
        } else if (!fromPeer) {
            ++mRefused;
            dbLog("Loopback session: a datagram from port %u is not the peer's, dropped\n", port);
        }
    }
}

void cLoopbackSession::Close() {
    if (mJoined) {
        dbLog("Loopback session: user %d sent %d units, received %d, refused %d\n", mUser, mSent, mReceived, mRefused);
        if (GetActiveSessionClient() == &mClient) SetActiveSessionClient(nullptr);
        if (GetConnectedMesh() == this) SetOnlineSessionState(true, nullptr);
    }
    mJoined = false;
    // Given back to its manager, which closes and deletes it at its next update or teardown.
    if (cSocket* socket = GetSocket()) socket->Release();
    mManager = nullptr;
    mSocketId = -1;
    mUser = -1;
    mPort = 0;
    mPeerPort = 0;
    mAddress = 0;
    mPeerAddress = 0;
}

bool cLoopbackSession::SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
    cSocket* socket = mJoined ? GetSocket() : nullptr;
    if (socket == nullptr || unit == nullptr || length <= 0 || length > MAX_DATAGRAM - tReliableLayerHeader::BASE_SIZE)
        return false;
    // No flag: a datagram of unreliable units alone, which nobody acknowledges.
    tReliableLayerHeader header;
    header.mOffsetToUnreliableData = 0;
    const int32_t size = header.GetSize() + length;
    header.offset = static_cast<uint16_t>(size - 2);
    uint8_t datagram[MAX_DATAGRAM];
    if (header.Write(datagram, sizeof(datagram)) != header.GetSize()) return false;
    std::memcpy(datagram + header.GetSize(), unit, static_cast<size_t>(length));
    uint8_t to[4];
    ToBytes(mPeerAddress, to);
    int32_t sent = 0;
    if (!socket->SendDataTo(datagram, size, &sent, to, mPeerPort, 0) || sent != size) return false;
    ++mSent;
    return true;
}

cLoopbackSession& GetLoopbackSession() {
    static cLoopbackSession session;
    return session;
}
