// A co-op session of two copies of the game on one machine, opened by the test harness: each copy
// binds an "insecure dgram" socket of the socket interface on its instance address, learns the other's
// address and port, and publishes itself as
// host (user 0) or client (user 1) with a ready session client and a mesh that carries the zombies'
// dead-reckoning units to the peer, each a datagram of the transport: a reliable-layer header with no
// flag set and the zombie data unit behind it. Broadcast events, prop states and animation goals stay on
// this machine: the online session layer carries those once it exists.
#pragma once

#include <cstdint>

#include "source/common/online/onlinesession.h"

class cSocket;
class cSocketManager;

class cLoopbackSession : public cP2PConnMesh {
public:
    // The largest datagram taken: a header and its zombie units fit many times over.
    static constexpr int32_t MAX_DATAGRAM = 512;

    ~cLoopbackSession() override;
    // Binds the socket for the user (0 or 1), made by the manager (none: the online object's); false
    // (logged) for another user, without a manager, or for a socket that fails.
    bool Open(int32_t user, cSocketManager* manager = nullptr);
    uint16_t GetPort() const { return mPort; }
    // The instance address the socket is bound on, host order.
    uint32_t GetAddress() const { return mAddress; }
    int32_t GetUser() const { return mUser; }
    // Takes the peer's port and address (0: this copy's own) and publishes the session; false before
    // Open or for port 0.
    bool Join(uint16_t peerPort, uint32_t peerAddress = 0);
    bool IsJoined() const { return mJoined; }
    // Reads each datagram waiting (its header, then its units) and hands the peer's zombie units to the
    // session's receive path, the sender being the peer's user. A datagram from any other address or
    // port, an empty one, one too large, one whose header does not read and one with a unit that does
    // not read are dropped, counted and logged; units of other kinds are skipped.
    void Poll();
    // Takes the session down and closes the socket.
    void Close();

    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    // Sends the zombie data unit as one datagram.
    bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override;

    int32_t GetSentUnits() const { return mSent; }
    int32_t GetReceivedUnits() const { return mReceived; }
    int32_t GetRefusedUnits() const { return mRefused; }

private:
    // Hands over the zombie units of one part of a datagram; false when a unit did not read.
    bool TakeUnits(const uint8_t* part, int32_t length, const uint8_t from[4], uint16_t port, bool fromPeer);
    // The socket while its manager still holds it: the online object's manager goes with the online side.
    cSocket* GetSocket() const;

    cP2PClient mClient;
    cSocketManager* mManager = nullptr;
    bool mOnlineManager = false;
    int32_t mSocketId = -1;
    uint32_t mAddress = 0;
    uint32_t mPeerAddress = 0;
    int32_t mUser = -1;
    uint16_t mPort = 0;
    uint16_t mPeerPort = 0;
    bool mJoined = false;
    int32_t mSent = 0;
    int32_t mReceived = 0;
    int32_t mRefused = 0;
};

// The game's one loopback session, for the test interpreter's commands and the frame's poll.
cLoopbackSession& GetLoopbackSession();
