// A co-op session of two copies of the game on one machine, opened by the test harness: each copy
// binds an "insecure dgram" socket of its reliable layer on its instance address, learns the other's
// address and port, and publishes itself as host (user 0) or client (user 1) with a ready session
// client and a mesh that carries the zombies' dead-reckoning units to the peer. The two open a real
// connection of the reliable layer with endpoints from the pool: the host's listener lets in only the
// SYN from the address it was given, and once that endpoint is open the host's own layer takes it over
// on a socket of its own (the rebind); the client connects. The host's first reliable unit, its
// greeting, gets the rebind acknowledged, after which both sides measure the path and pace themselves.
// The zombie units travel as unreliable data.
// Broadcast events, prop states and animation goals stay on this machine: the online session layer
// carries those once it exists.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/reliablelayer.h"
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
    // (logged) for another user, without a manager, or for a socket that fails. The endpoints come from
    // the online object's pool, or, with a timer manager given, from a pool of the session's own on it.
    bool Open(int32_t user, cSocketManager* manager = nullptr, cTimerManager* timers = nullptr);
    uint16_t GetPort() const { return mPort; }
    // The instance address the socket is bound on, host order.
    uint32_t GetAddress() const { return mAddress; }
    int32_t GetUser() const { return mUser; }
    // Takes the peer's port and address (0: this copy's own) and publishes the session; false before
    // Open or for port 0.
    bool Join(uint16_t peerPort, uint32_t peerAddress = 0);
    // The frame's work of the layers: receive (each datagram goes to the endpoint of its sender, or is
    // dropped, counted and logged), pass the received zombie units to the session's receive path (the
    // sender being the peer's user), hand the host's listening endpoint over once it is open, and send.
    // Units of other kinds are skipped.
    void Poll();
    // Takes the session down and closes the socket; a joined session first logs its tally and its
    // connection's statistics (round trip, rates and target).
    void Close();

    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    // Queues the zombie data unit as unreliable data of the connection; false before it is open.
    bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override;
    // The connection's endpoint: the host's listener's until it is handed over.
    const cEndPoint2* GetEndPoint() const;
    const cReliableLayer* GetLayer() const { return mLayer; }

    int32_t GetReceivedUnits() const { return mReceived; }
    // Datagrams the connection's layer dropped and units that did not come out of it.
    int32_t GetRefusedUnits() const;
    // What reached the host's listener after its endpoint was handed over (the peer's datagrams sent
    // before it learnt the new port) or from anyone else.
    int32_t GetListenerIgnored() const;

private:
    // Lets in the SYN from the peer the harness gave, nothing else; a pure test, asked by the layer and
    // by the endpoint.
    class cAcceptor : public cEndPointAcceptor {
    public:
        bool LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t, const tReliableLayerHeader& header) override;
        uint32_t mAddress = 0;
        uint16_t mPort = 0;
    };

    // The layers while what they were made from still exists: the online object's manager and pool go
    // with the online side, and their layers with its heap.
    bool LayersUsable() const;
    cReliableLayer* MakeLayer(const char* name);
    void StartConnection();
    void DeliverReceived();
    void HandOver();
    // The host's greeting to the peer it accepted: a reliable unit, as the session's first message is.
    void SendGreeting();
    void DropLayers();

    cP2PClient mClient;
    cSocketManager* mManager = nullptr;
    bool mOnlineManager = false;
    cEndPointPool* mPool = nullptr;
    cEndPointPool mOwnPool;
    bool mOwnPoolAllocated = false;
    cEventBroadcaster* mBroadcaster = nullptr;
    // The host's listener, and the layer of the connection (the host's takes the endpoint over).
    cReliableLayer* mListener = nullptr;
    cReliableLayer* mLayer = nullptr;
    cAcceptor mAcceptor;
    bool mWasOpen = false;
    bool mReportedError = false;
    tReceivedUnitStorage mReceivedUnit;
    // Lives until the peer has acknowledged it.
    cDataUnitEvent mGreeting;
    bool mGreeted = false;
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
