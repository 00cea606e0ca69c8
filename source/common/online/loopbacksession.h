// A co-op session of two copies of the game on one machine, opened by the test harness: each copy
// binds an "insecure dgram" socket of its reliable layer on its instance address, learns the other's
// address and port, and publishes itself as host (user 0) or client (user 1) with a ready session
// client and a mesh that carries broadcast events, prop states, animation goals and the zombies'
// dead-reckoning units to the peer. The connection is a game client connection (the online object's
// connection manager makes it, over the online object's P2P buffer) whose gameplay traffic carries the
// units: the host's listener lets in only the SYN from the address it was given, and once that endpoint
// is open the host's connection takes it over on a socket of its own (the rebind); the client connects.
// The host's first reliable unit, its greeting, gets the rebind acknowledged, after which both sides
// measure the path and pace themselves. Each side knows the other as link 0, playing the other's slot.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/connectiongameclient.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"

class cSocket;
class cSocketManager;

class cLoopbackSession : public cP2PConnMesh {
public:
    // The largest datagram taken: a header and its zombie units fit many times over.
    static constexpr int32_t MAX_DATAGRAM = 512;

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
    // The frame's work of the listener: the sockets' readiness, the host's listening endpoint handed
    // over once it is open. A session on a manager of its own runs its connection's frame here too
    // (receive, dispatch by kind with the peer's slot, send); the online object's connection manager
    // runs the online one.
    void Poll(float seconds = 1.0f / 60.0f);
    // Takes the session down and closes the socket; a joined session first logs its tally and its
    // connection's statistics (round trip, rates and target).
    void Close();

    // Each stores its record in the P2P buffer for the peer, through the connection's traffic; dropped
    // (false) before the connection is open or for a record that does not read.
    void BroadcastEventCallback(const tBroadcastMessage& envelope, const uint8_t* bytes, int32_t length) override;
    bool SendPropStateUnit(const uint8_t* unit, int32_t length) override;
    bool SendAnimGoalUnit(const uint8_t* unit, int32_t length) override;
    bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override;
    // The harness's hostile peer: stores for the peer a unit this copy has no right to send, one of
    // kind player (a state for actor slot `index`), prop (a state for instance `index`) or zombie (a
    // record for zombie `index`), past the game's own send paths; false before the connection is open
    // or for another kind.
    bool SendForeignUnit(int32_t kind, int32_t index);
    // The connection's endpoint: the host's listener's until it is handed over.
    const cEndPoint2* GetEndPoint() const;
    const cReliableLayer* GetLayer() const;
    cConnectionGameClient* GetConnection() const { return LayersUsable() ? mConnection : nullptr; }

    // Zombie units the connection's traffic handed to the game.
    int32_t GetReceivedUnits() const;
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
    cReliableLayer* MakeListener();
    bool MakeConnection();
    void StartConnection();
    void HandOver();
    // Open, joined and with the peer's endpoint open: what a send needs.
    bool CanSend() const;
    tSendDestinations ToPeer() const;
    // The host's greeting to the peer it accepted: a reliable unit, as the session's first message is.
    void SendGreeting();
    // The online object's notifications of the peer that joined the host: its request, then the start.
    void RaiseJoinNotifications();
    void DropLayers();

    // The session's client: its disconnect takes this session down.
    class cSessionClient : public cP2PClient {
    public:
        explicit cSessionClient(cLoopbackSession* session) : mSession(session) {}

    protected:
        void OnDisconnect() override { mSession->Close(); }

    private:
        cLoopbackSession* mSession;
    };

    cSessionClient mClient{this};
    cSocketManager* mManager = nullptr;
    bool mOnlineManager = false;
    cEndPointPool* mPool = nullptr;
    cEndPointPool mOwnPool;
    bool mOwnPoolAllocated = false;
    cEventBroadcaster* mBroadcaster = nullptr;
    // The host's listener, and the connection (the host's takes the endpoint over).
    cReliableLayer* mListener = nullptr;
    cConnectionGameClient* mConnection = nullptr;
    // A session on a manager of its own keeps its own send store and neighbours.
    cP2PBuffer* mOwnBuffer = nullptr;
    cLinkManager mOwnLinks;
    cNetworkFileSystem mOwnFiles;
    cLinkManager* mLinks = nullptr;
    cAcceptor mAcceptor;
    bool mWasOpen = false;
    bool mReportedError = false;
    // The lost link was handed to the quit machine.
    bool mLostLinkQuit = false;
    bool mGreeted = false;
    uint32_t mAddress = 0;
    uint32_t mPeerAddress = 0;
    int32_t mUser = -1;
    uint16_t mPort = 0;
    uint16_t mPeerPort = 0;
    bool mJoined = false;
    // Zombie units stored for the peer, and every unit.
    int32_t mSent = 0;
    int32_t mSentAll = 0;
    bool mHeardGreeting = false;
};

// The game's one loopback session, for the test interpreter's commands and the frame's poll.
cLoopbackSession& GetLoopbackSession();
