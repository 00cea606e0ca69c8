// A co-op session of two copies of the game on one machine, opened by the test harness: each copy
// binds an "insecure dgram" socket of the socket interface on its instance address, learns the other's
// address and port, and publishes itself as
// host (user 0) or client (user 1) with a ready session client and a mesh that carries the zombies'
// dead-reckoning units to the peer. Broadcast events, prop states and animation goals stay on this
// machine: the online session layer carries those once it exists.
#pragma once

#include <cstdint>

#include "source/common/online/onlinesession.h"

class cSocket;
class cSocketManager;

class cLoopbackSession : public cP2PConnMesh {
public:
    static constexpr int32_t MAX_UNIT = 512;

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
    // Hands each unit waiting from the peer to the session's receive path, the sender being the
    // peer's user; a datagram from any other address or port, an empty one and one too large for a unit
    // are dropped, counted and logged.
    void Poll();
    // Takes the session down and closes the socket.
    void Close();

    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override;

    int32_t GetSentUnits() const { return mSent; }
    int32_t GetReceivedUnits() const { return mReceived; }
    int32_t GetRefusedUnits() const { return mRefused; }

private:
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
