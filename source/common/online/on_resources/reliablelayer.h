// The reliable layer: one datagram socket and up to three endpoints on it, pumped once a frame. It
// routes every datagram read from the socket to the one endpoint that may take it, every data unit to
// the endpoints of its destinations, and joins its endpoints' bandwidth reports. The endpoints come
// from the online object's pool of four and go back to it.
//
// Datagrams are matched to an endpoint by the sender's address and data port (the sockets report no
// signalling port), so a stranger never reaches an endpoint that has a peer.
#pragma once

#include <cstdint>

#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/endpointpacing.h"
#include "source/common/online/on_resources/socket.h"

class cSocketManager;

// The four endpoints of the online side, allocated once at start-up and lent to the layers.
class cEndPointPool {
public:
    static constexpr int32_t NUM_SLOTS = 4;
    static constexpr int32_t NAME_SIZE = 32;

    cEndPointPool() = default;
    ~cEndPointPool() { FreeAll(); }
    cEndPointPool(const cEndPointPool&) = delete;
    cEndPointPool& operator=(const cEndPointPool&) = delete;

    // The first endpoint not lent out, under the name; none when all four are.
    cEndPoint2* Acquire(const char* name);
    // Takes the endpoint back and clears the holder's reference; an endpoint of another pool is left.
    void Release(cEndPoint2*& endpoint);
    // Allocates each endpoint with its index; false at the first that fails.
    bool AllocateAll(const cEndPoint2::tAllocInfo& info);
    // Takes every endpoint back and frees its storage.
    void FreeAll();
    int32_t GetNumUsed() const { return mNumUsed; }
    const char* GetName(int32_t slot) const { return slot >= 0 && slot < NUM_SLOTS ? mSlots[slot].mName : ""; }

private:
    struct tSlot {
        char mName[NAME_SIZE] = {};
        bool mInUse = false;
        cEndPoint2 mEndPoint;
    };
    int32_t mNumUsed = 0;
    tSlot mSlots[NUM_SLOTS];
};

class cReliableLayer : public cEventListener, public cBandwidthReportReceiver {
public:
    enum eState : int32_t {
        STATE_ALLOCATED = 0,
        STATE_INITIALIZED,
        STATE_ERROR,
        STATE_INACTIVE,
        NUM_STATES,
    };
    static constexpr int32_t MAX_ENDPOINTS = 3;
    static constexpr float NO_BANDWIDTH = -123456.0f;
    static constexpr int32_t RECV_BUFFER_SIZE = cEndPoint2::MAX_DATAGRAM;
    // The data room of one datagram that the gameplay traffic reports while an endpoint is open.
    static constexpr int32_t AVAILABLE_DATA_SIZE = 1224;
    static constexpr uint32_t CONNECTION_EVENT_MASK = EVENT_FILTER_CONNECTION;

    struct tConstruction {
        int32_t mHeap = 0;
        cSocketManager* mSocketManager = nullptr;
        cEventBroadcaster* mEventBroadcaster = nullptr;
        cEndPointPool* mPool = nullptr;
        char mName[32] = {};
        int32_t mEndPointId = -1;
        tNetSimRecord mSimulation;
    };

    struct tInit {
        int32_t mSocketKind = 0;
        float mRetransmitTime = 0.0f;
        float mHeartBeatExpireTime = 0.0f;
        float mTimeBtwRTTProbeMS = 1000.0f;
        float mMaxConnectionTime = 0.0f;
        uint8_t mSocketOption = 0;
        cRetransmitUnitOwner* mUnitOwner = nullptr;
        int32_t mRecvBudget = 0;
        float mPiggybackShare = 0.0f;
    };

    explicit cReliableLayer(const tConstruction& construction);
    ~cReliableLayer() override;
    cReliableLayer(const cReliableLayer&) = delete;
    cReliableLayer& operator=(const cReliableLayer&) = delete;

    static const char* GetStateName(int32_t state);

    bool Init(const tInit& init);
    bool CreateNBindSocket(uint16_t localPort);
    bool Listen(cEndPointAcceptor* acceptor, uint16_t localPort);
    // Address bytes in network order, ports in host order.
    bool Connect(uint16_t localPort, const uint8_t peerAddress[4], uint16_t peerPort, uint16_t signallingPort);
    // Takes over an endpoint opened elsewhere (a listener's) and has it announce this layer's port. A new
    // local port of 0 binds the system's port, which is the one announced.
    bool Accept(const uint8_t peerAddress[4], uint16_t dataPort, uint16_t newLocalPort, uint16_t signallingPort,
                cEndPoint2* endpoint);
    // Gives the endpoint of the slot to its new owner: the slot is emptied, the endpoint is neither reset
    // nor given back to the pool. None for an empty slot.
    cEndPoint2* HandOver(int32_t slot);

    // Queues the unit with the endpoint of each destination (voice units go to the voice queues); the
    // size queued, 0 when not initialised, -1 when the destinations' results differ or one has no endpoint.
    int32_t Send(cDataUnit* unit, int32_t size);
    // The voice twin: each destination's endpoint queues the unit as voice; no acknowledgement is faked.
    int32_t SendVoice(cDataUnit* unit, int32_t size);
    // The next received unit rebuilt in the storage: its size with the unit header, 0 when nothing
    // waits, -1 when it does not fit the capacity.
    // The sender, when asked for, is the peer's address and signalling port, as destinations name it.
    int32_t RecvData(tReceivedUnitStorage& storage, int32_t capacity, cDataUnit** unit, tUnitAddress* sender = nullptr);

    void UpdateMiscAndRecv();
    void UpdateSend();
    void HandleEvent(cNetEvent& event) override;
    void RemoveEndpoint(int32_t slot, bool raiseEvent);
    void RemoveEndpointByAddress(const uint8_t address[4], uint16_t signallingPort);
    void Stop();
    // Keeps the endpoint's measurement, works out the joint bandwidth of the layer's path and hands it,
    // less its margin, to every attached endpoint.
    void ReportBandwidthMeasurement(cEndPoint2* endpoint, float kbps) override;
    void SetHeartbeatExpireTime(float milliseconds);

    // Whether the endpoint with its acceptor and state may take the datagram from the sender.
    static bool IsAcceptMsg(const cEndPoint2& endpoint, const uint8_t* datagram, int32_t size, const uint8_t address[4],
                            uint16_t dataPort, uint16_t signallingPort);
    // The same over a header already read from the datagram: each datagram's header is read once.
    static bool IsAcceptMsg(const cEndPoint2& endpoint, const tReliableLayerHeader& header, const uint8_t address[4],
                            uint16_t dataPort, uint16_t signallingPort);

    int32_t GetState() const { return mState; }
    int32_t GetNumEndPoints() const { return mNumEndPoints; }
    cEndPoint2* GetEndPoint(int32_t slot) const {
        return slot >= 0 && slot < MAX_ENDPOINTS ? mEndPoints[slot] : nullptr;
    }
    cSocket* GetSocket() const { return mSocket; }
    // The bound port of the layer's socket, 0 without one.
    uint16_t GetLocalPort() const;
    float GetSlotBandwidth(int32_t slot) const { return slot >= 0 && slot < MAX_ENDPOINTS ? mBandwidth[slot] : 0.0f; }
    // The last joint bandwidth and its margin, as handed to the endpoints.
    float GetJointBandwidth() const { return mJointBandwidth; }
    float GetBandwidthMargin() const { return mBandwidthMargin; }
    int32_t GetFreeUnits(bool reliable) const;
    bool HasFullyOpenPeer(const uint8_t address[4], uint16_t signallingPort) const;
    bool AreAllFullyOpen() const;
    bool IsAnyFullyOpen() const;
    bool IsAnyInError() const;
    int32_t GetNumUnitsWaiting() const;
    float GetLeastHeartbeatTimeLeft() const;
    int32_t GetAvailableDataSize() const;
    // The statistics lines of the kind (0 to 3) of every attached endpoint, joined in slot order; the
    // characters written, 0 with no endpoint or for another kind.
    int32_t GetStatsText(int32_t kind, char* text, int32_t size) const;
    // The bytes read from the socket in the last frame and the datagrams taken.
    uint32_t GetLastRecvBytes() const { return mLastRecvBytes; }
    // Datagrams read that no endpoint took: from a stranger, refused by its endpoint, empty or too large.
    int32_t GetNumIgnored() const { return mNumIgnored; }
    void Describe(char* text, int32_t size) const;

private:
    void SetState(int32_t state);
    void Log(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // The endpoint for Listen and Connect: an attached one in Close, else a fresh one from the pool.
    cEndPoint2* GetEndPointForOpen();
    int32_t SlotOf(const cEndPoint2* endpoint) const;
    // The attached endpoint whose peer address and port a destination names; none when no slot has it.
    cEndPoint2* FindEndpointTo(const tUnitAddress& to) const;
    void ReleaseSlot(int32_t slot, bool raiseEvent);
    // trace: the frame's trace lines are wanted.
    void ReadSocket(bool trace);

    tConstruction mConstruction;
    tInit mInit;
    int32_t mState = STATE_ALLOCATED;
    cSocket* mSocket = nullptr;
    int32_t mNumEndPoints = 0;
    cEndPoint2* mEndPoints[MAX_ENDPOINTS] = {};
    float mBandwidth[MAX_ENDPOINTS] = {NO_BANDWIDTH, NO_BANDWIDTH, NO_BANDWIDTH};
    float mJointBandwidth = 0.0f;
    float mBandwidthMargin = 0.0f;
    int32_t mRecvCursor = 0;
    int32_t mListenerSlot = -1;
    uint64_t mLastSendUpdate = 0;
    int64_t mSendFrequency = 0;
    double mSecondsPerTick = 0.0;
    bool mHasSent = false;
    uint32_t mInitialisedAt = 0;
    uint32_t mLastRecvBytes = 0;
    int32_t mNumIgnored = 0;
};
