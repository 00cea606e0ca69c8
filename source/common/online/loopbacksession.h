// A co-op session of two copies of the game on one machine, opened by the test harness: each copy
// binds an "insecure dgram" socket of the socket interface on its instance address, learns the other's
// address and port, and publishes itself as host (user 0) or client (user 1) with a ready session
// client and a mesh that carries the zombies' dead-reckoning units to the peer. The two open a real
// connection of the reliable layer over one endpoint each: the host listens and lets in only the first
// SYN from the address it was given, then accepts the client onto a socket of its own (the rebind);
// the client connects. The zombie units travel as unreliable data in the endpoints' datagrams.
// Broadcast events, prop states and animation goals stay on this machine: the online session layer
// carries those once it exists.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/onlinesession.h"

class cSocket;
class cSocketManager;

class cLoopbackSession : public cP2PConnMesh {
public:
    // The largest datagram taken: a header and its zombie units fit many times over.
    static constexpr int32_t MAX_DATAGRAM = 512;
    // Zombie units waiting in the endpoint's send queue live here, more of them than the queue holds.
    static constexpr int32_t UNIT_RING = 128;

    ~cLoopbackSession() override;
    // Binds the socket for the user (0 or 1), made by the manager (none: the online object's); false
    // (logged) for another user, without a manager, or for a socket that fails. The connection's timers
    // come from the timer manager (none: the online object's).
    bool Open(int32_t user, cSocketManager* manager = nullptr, cTimerManager* timers = nullptr);
    uint16_t GetPort() const { return mPort; }
    // The instance address the socket is bound on, host order.
    uint32_t GetAddress() const { return mAddress; }
    int32_t GetUser() const { return mUser; }
    // Takes the peer's port and address (0: this copy's own) and publishes the session; false before
    // Open or for port 0.
    bool Join(uint16_t peerPort, uint32_t peerAddress = 0);
    bool IsJoined() const { return mJoined; }
    // The frame's work of the connection: reads each datagram waiting (its header, then its units) and
    // hands it to the endpoint, passes the zombie units of the endpoint's receive stream to the
    // session's receive path (the sender being the peer's user), accepts the client once its
    // connection is open (host), and sends. An empty datagram, one too large, one whose header or a
    // unit does not read and one the endpoint does not take from its sender are dropped, counted and
    // logged; units of other kinds are skipped.
    void Poll();
    // Takes the session down and closes the socket.
    void Close();

    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    // Queues the zombie data unit as unreliable data of the connection; false before it is open.
    bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override;
    const cEndPoint2* GetEndPoint() const { return mEndPoint; }

    int32_t GetSentUnits() const { return mSent; }
    int32_t GetReceivedUnits() const { return mReceived; }
    int32_t GetRefusedUnits() const { return mRefused; }

private:
    // Lets in the first SYN from the peer the harness gave, nothing else.
    class cAcceptor : public cEndPointAcceptor {
    public:
        bool LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t, const tReliableLayerHeader& header) override;
        uint32_t mAddress = 0;
        uint16_t mPort = 0;
        bool mTaken = false;
    };

    // Checks the units of one part of a datagram; false when a unit did not read.
    bool CheckUnits(const uint8_t* part, int32_t length, const uint8_t from[4], uint16_t port);
    void ReadSocket(cSocket* socket);
    void DeliverReceived();
    // The socket while its manager still holds it: the online object's manager goes with the online side.
    cSocket* GetSocket() const { return FindSocket(mSocketId); }
    cSocket* FindSocket(int32_t id) const;
    void OpenEndPoint();
    void AcceptPeer();
    void FreeEndPoint();

    cP2PClient mClient;
    cSocketManager* mManager = nullptr;
    bool mOnlineManager = false;
    int32_t mSocketId = -1;
    // The host's socket of the accepted connection, on its new port.
    int32_t mAcceptedSocketId = -1;
    cEndPoint2* mEndPoint = nullptr;
    cTimerManager* mEndPointTimers = nullptr;
    cTimerManager* mGivenTimers = nullptr;
    cAcceptor mAcceptor;
    uint32_t mLastPollTick = 0;
    bool mReportedError = false;
    tReceivedUnitStorage mUnits[UNIT_RING];
    cDataUnit* mUnitHeld[UNIT_RING] = {};
    int32_t mNextUnit = 0;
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
