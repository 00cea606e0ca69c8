// The test harness's loopback co-op session over the platform's datagram sockets.
#include "source/common/online/loopbacksession.h"

#include "library/systemlib/common/debug.h"
#include "platform/sockets/sockets.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {
constexpr int32_t HOST_USER = 0;
constexpr int32_t CLIENT_USER = 1;
// Units taken in one poll: a peer that floods the socket cannot hold up the frame.
constexpr int32_t MAX_UNITS_PER_POLL = 256;
}  // namespace

cLoopbackSession::~cLoopbackSession() { Close(); }

bool cLoopbackSession::Open(int32_t user) {
    Close();
    if (user != HOST_USER && user != CLIENT_USER) {
        dbLog("Loopback session: user %d cannot take part (0 hosts, 1 joins)\n", user);
        return false;
    }
    mSocket = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    sockets::tSocketAddress bound;
    // Only the loopback address: the session never reaches past this machine.
    if (mSocket < 0 || sockets::Bind(mSocket, {sockets::ADDRESS_LOOPBACK, 0}) != 0 ||
        sockets::GetLocalAddress(mSocket, &bound) != 0) {
        dbLog("Loopback session: no socket for user %d (error %d)\n", user, sockets::GetLastError());
        Close();
        return false;
    }
    mUser = user;
    mPort = bound.mPort;
    dbLog("Loopback session: user %d on 127.0.0.1:%u\n", mUser, mPort);
    return true;
}

bool cLoopbackSession::Join(uint16_t peerPort) {
    if (mSocket < 0 || peerPort == 0) return false;
    mPeerPort = peerPort;
    mJoined = true;
    mClient.SetReady(true);
    SetSessionHostUser(HOST_USER);
    SetActiveSessionClient(&mClient);
    SetOnlineSessionState(mUser == HOST_USER, this);
    if (cGame* game = cGame::Instance())
        if (cScene* scene = game->GetGameScene()) scene->SetLocalUserPlayer(mUser);
    dbLog("Loopback session: user %d joined the peer on 127.0.0.1:%u as %s\n", mUser, mPeerPort,
          mUser == HOST_USER ? "host" : "client");
    return true;
}

void cLoopbackSession::Poll() {
    if (!mJoined) return;
    uint8_t unit[MAX_UNIT];
    for (int32_t n = 0; n < MAX_UNITS_PER_POLL; ++n) {
        sockets::tSocketAddress from;
        const int32_t length = sockets::ReceiveFrom(mSocket, unit, sizeof(unit), &from);
        if (length < 0 && sockets::GetLastError() != sockets::SOCKET_ERROR_MESSAGE_TOO_LONG) return;
        if (length <= 0) {
            ++mRefused;
            dbLog("Loopback session: an empty or oversized unit, dropped\n");
            continue;
        }
        if (from.mAddress != sockets::ADDRESS_LOOPBACK || from.mPort != mPeerPort) {
            ++mRefused;
            dbLog("Loopback session: a unit from port %u is not the peer's, dropped\n", from.mPort);
            continue;
        }
        ++mReceived;
        ReceiveZombieDeadReckonUnit(unit, length, mUser == HOST_USER ? CLIENT_USER : HOST_USER);
    }
}

void cLoopbackSession::Close() {
    if (mJoined) {
        dbLog("Loopback session: user %d sent %d units, received %d, refused %d\n", mUser, mSent, mReceived,
              mRefused);
        if (GetActiveSessionClient() == &mClient) SetActiveSessionClient(nullptr);
        if (GetConnectedMesh() == this) SetOnlineSessionState(true, nullptr);
    }
    mJoined = false;
    if (mSocket >= 0) sockets::Close(mSocket);
    mSocket = -1;
    mUser = -1;
    mPort = 0;
    mPeerPort = 0;
}

bool cLoopbackSession::SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
    if (!mJoined || unit == nullptr || length <= 0 || length > MAX_UNIT) return false;
    if (sockets::SendTo(mSocket, unit, static_cast<size_t>(length), {sockets::ADDRESS_LOOPBACK, mPeerPort}) != length)
        return false;
    ++mSent;
    return true;
}

cLoopbackSession& GetLoopbackSession() {
    static cLoopbackSession session;
    return session;
}
