// The socket interface of the online side: every datagram and stream of the transport goes through a
// cSocket, whatever system socket (or none) stands behind it. Sockets never block: an operation that
// would wait reports success with nothing transferred, and the caller tries again on a later frame.
#pragma once

#include <cstdint>

#include "source/common/online/on_core/onlineresource.h"

class cSocket;
class cSocketManager;

enum eSocketType : int32_t {
    SOCKET_TYPE_STREAM = 0,
    SOCKET_TYPE_DGRAM = 1,
    SOCKET_TYPE_VDP = 2,
    SOCKET_TYPE_INSECURE_STREAM = 3,
    SOCKET_TYPE_INSECURE_DGRAM = 4,
    SOCKET_TYPE_MOCK = 5,
    NUM_SOCKET_TYPES = 6,
};
// "stream", "dgram", "vdp", "insecure stream", "insecure dgram", "mock"; null outside 0 to 5.
const char* GetSocketTypeName(int32_t type);

// The four words a socket's creator gives for the network simulation.
struct tNetSimRecord {
    int32_t mMode = 0;  // 0 passes everything, 1 average loss, 2 bursty loss
    float mLatency = 0.0f;
    float mTargetLossRate = 0.0f;
    int32_t mLongestBurst = 1;
};

// The simulation every socket carries: it drops datagrams at a chosen rate, spread evenly (mode 1) or in
// runs (mode 2). Mode 0 and every other mode pass everything, count nothing and log nothing.
struct tNetSimInfo {
    static constexpr int32_t MODE_NONE = 0;
    static constexpr int32_t MODE_AVERAGE_LOST = 1;
    static constexpr int32_t MODE_BURSTY_LOST = 2;

    void Init(const tNetSimRecord& record, const cSocket* owner);
    // True lets the datagram through; each decision counts in its own direction.
    bool CanSend();
    bool CanRecv();

    bool mInitialised = false;
    int32_t mMode = MODE_NONE;
    float mLatency = 0.0f;  // carried, read by no decision
    float mTargetLossRate = 0.0f;
    int32_t mLongestBurst = 1;
    uint32_t mSendsKept = 0;
    uint32_t mSendDecisions = 0;
    uint32_t mRecvsKept = 0;
    uint32_t mRecvDecisions = 0;
    int32_t mNumSendPacketsToLose = 0;
    int32_t mNumRecvPacketsToLose = 0;
    const cSocket* mOwner = nullptr;

private:
    bool Decide(uint32_t& kept, uint32_t& decisions, int32_t& toLose, bool sending);
};

// What the socket manager gives every socket it makes.
struct tSocketCreation {
    int32_t mHeap = 0;  // every allocation of the socket comes from it
    int32_t mAllocationMode = 2;
    int32_t mId = -1;
    void* mContext = nullptr;
    cSocketManager* mManager = nullptr;
    int32_t mType = SOCKET_TYPE_INSECURE_DGRAM;
    float mWindowSeconds = 5.0f;  // the statistics window
    tNetSimRecord mSimulation;
};

// An IPv4 system address as the sockets keep it: family 2, the port in network order, the address bytes.
struct tSystemAddress {
    uint16_t mFamily = 2;
    uint16_t mPortNetworkOrder = 0;
    uint8_t mAddress[4] = {};
    uint8_t mZero[8] = {};
};

// The system-level endpoint behind a socket: its local and peer addresses and the system handle (-1 none).
struct tSocketEndpoint {
    tSystemAddress mLocal;
    tSystemAddress mPeer;
    int32_t mHandle = -1;
};

// What Open takes: the peer (address bytes in network order, 0.0.0.0 and port 0 for none) and the local port.
struct tOpenRequest {
    uint32_t mUnused = 0;
    uint8_t mPeerAddress[4] = {};
    uint16_t mLocalPort = 0;  // host order
    uint16_t mPeerPort = 0;   // host order
    uint8_t mOption = 0;
};

class cSocket : public cOnlineResource {
public:
    static constexpr int32_t RESOURCE_KIND = 17;
    static constexpr uint32_t FLAG_WRITABLE = 1u;
    static constexpr uint32_t FLAG_READABLE = 2u;
    static constexpr uint32_t FLAG_ERROR = 4u;

    explicit cSocket(const tSocketCreation& creation);
    ~cSocket() override;

    int32_t GetResourceKind() const override { return RESOURCE_KIND; }

    // The accepted connection's endpoint (or, for a mock socket, its configuration); true when taken.
    virtual bool Adopt(const void* record) = 0;
    virtual void Abandon() = 0;
    virtual bool Open(const tOpenRequest& request) = 0;
    // True when the socket may now be deleted.
    virtual bool Close() = 0;
    // The statistics window: once it has run longer than its length, the rates of the bytes it saw.
    virtual void Update(float seconds);
    virtual bool Listen() = 0;
    // Hands a pending connection to the socket that is to take it over.
    virtual bool Accept(cSocket* taker) = 0;
    // True also while the connection is still being made.
    virtual bool Connect() = 0;
    virtual bool Bind() = 0;
    // The sends and receives answer whether the socket is still usable: one that would block answers
    // true with 0 bytes; false is a hard error, after which the peer counts as gone.
    virtual bool SendData(const void* data, int32_t length, int32_t* sent) = 0;
    virtual bool RecvData(void* buffer, int32_t size, int32_t* received) = 0;
    virtual bool IsValid() const = 0;
    // None for a socket without a system endpoint.
    virtual const tSocketEndpoint* GetEndpointRecord() const = 0;
    virtual uint8_t* GetPeerAddress(uint8_t address[4]) const = 0;
    // True when every bit of the mask is set in the readiness flags.
    virtual bool HasFlags(uint32_t mask) const { return (mReadinessFlags & mask) == mask; }
    virtual bool SendDataToImpl(const void* data, int32_t length, int32_t* sent, const uint8_t address[4],
                                uint16_t dataPort, uint16_t signallingPort) = 0;
    // Nothing pending: true with 0 bytes, the null address and port 0. The signalling port is never written.
    virtual bool RecvDataFrom(void* buffer, int32_t size, int32_t* received, uint8_t address[4], uint16_t* dataPort,
                              uint16_t* signallingPort) = 0;

    // The datagram send every caller uses: the simulation may drop the datagram (reported as sent in
    // full); otherwise the class sends it.
    bool SendDataTo(const void* data, int32_t length, int32_t* sent, const uint8_t address[4], uint16_t dataPort,
                    uint16_t signallingPort);

    int32_t GetType() const { return mCreation.mType; }
    const tSocketCreation& GetCreation() const { return mCreation; }
    tNetSimInfo& GetSimulation() { return mSimulation; }
    uint32_t GetReadinessFlags() const { return mReadinessFlags; }
    void SetReadinessFlags(uint32_t flags) { mReadinessFlags = flags; }
    void SetStatisticsOn(bool on) { mStatisticsOn = on; }

    uint32_t GetBytesSent() const { return mBytesSent; }
    uint32_t GetBytesReceived() const { return mBytesReceived; }
    uint32_t GetWindowBytesSent() const { return mWindowBytesSent; }
    uint32_t GetWindowBytesReceived() const { return mWindowBytesReceived; }
    float GetSendRate() const { return mSendRate; }
    float GetHighestSendRate() const { return mHighestSendRate; }
    float GetLowestSendRate() const { return mLowestSendRate; }
    float GetReceiveRate() const { return mReceiveRate; }
    float GetHighestReceiveRate() const { return mHighestReceiveRate; }
    float GetLowestReceiveRate() const { return mLowestReceiveRate; }

protected:
    void CountSent(int32_t bytes);
    void CountReceived(int32_t bytes);

private:
    tNetSimInfo mSimulation;
    tSocketCreation mCreation;
    uint32_t mReadinessFlags = 0;
    uint32_t mBytesSent = 0;
    uint32_t mBytesReceived = 0;
    float mWindowStart = 0.0f;
    uint32_t mWindowBytesSent = 0;
    float mSendRate = 0.0f;
    float mHighestSendRate = 0.0f;
    float mLowestSendRate = 1000000.0f;
    uint32_t mWindowBytesReceived = 0;
    float mReceiveRate = 0.0f;
    float mHighestReceiveRate = 0.0f;
    float mLowestReceiveRate = 1000000.0f;
    bool mStatisticsOn = true;
};
