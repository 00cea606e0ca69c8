// The traffic objects: what decides which bytes a connection sends and where the bytes it receives go.
// The stream traffic moves bytes between a stream socket and data buffers; the queued traffic trades whole
// datagrams through two in-memory queues; the gameplay traffic (gameplaytraffic.h) feeds the reliable layer.
#pragma once

#include <cstdint>

#include "source/common/online/on_core/onlineresource.h"
#include "source/common/online/on_resources/mocksocket.h"

class cDataBuffer;

class cTraffic2 : public cOnlineResource {
public:
    static constexpr int32_t RESOURCE_KIND = 13;
    static constexpr int32_t NAME_SIZE = 32;
    enum eState : int32_t {
        STATE_ALLOCATED = 0,
        STATE_INITIALIZED,
        STATE_WORKING,
        STATE_ERROR,
        STATE_INACTIVE,
        NUM_STATES,
    };
    enum eType : int32_t { TYPE_RELIABLE = 1, TYPE_P2P = 2, TYPE_QUEUED = 3 };

    // The creation record: type, heap, id, the manager's owner as context and the name (cut at 31).
    cTraffic2(int32_t type, int32_t heap, int32_t id, void* context, const char* name);
    ~cTraffic2() override;

    int32_t GetResourceKind() const override { return RESOURCE_KIND; }
    virtual void Shutdown() {}
    virtual bool Start() { return true; }
    virtual bool Stop() { return true; }
    virtual bool HasDataToSend() const { return false; }
    virtual bool CanReceive() const { return false; }

    static const char* GetStateName(int32_t state);
    // "TYPE_RELIABLE", "TYPE_P2P", "TYPE_QUEUED"; "TYPE_UNKNOWN" for another code.
    static const char* GetTypeName(int32_t type);
    int32_t GetTrafficState() const { return mTrafficState; }
    int32_t GetType() const { return mType; }
    int32_t GetHeap() const { return mHeap; }
    const char* GetName() const { return mName; }

protected:
    // Every change is logged with the traffic's id and both names.
    void SetTrafficState(int32_t state);

    int32_t mType;
    int32_t mHeap;
    char mName[NAME_SIZE] = {};
    int32_t mTrafficState = STATE_ALLOCATED;
};

// The stream traffic: application bytes staged between the first send buffer and the socket, and
// between the socket and the first receive buffer.
class cTrafficTelme : public cTraffic2 {
public:
    static constexpr int32_t MAX_BUFFERS = 10;

    struct tInit {
        int32_t mFirstWord = 4;
        int32_t mMaxNetPacketSize = 0;
        int32_t mMaxSendAppDataSize = 0;
        int32_t mMaxRecvAppDataSize = 0;
    };

    cTrafficTelme(int32_t heap, int32_t id, void* context, const char* name)
        : cTraffic2(TYPE_RELIABLE, heap, id, context, name) {}
    ~cTrafficTelme() override;

    bool Init(const tInit& init);
    void Shutdown() override;
    bool Start() override;
    bool Stop() override;
    bool HasDataToSend() const override;
    bool CanReceive() const override;

    // The first free of the ten places of each list; false when all are taken or for no buffer.
    bool AttachSendBuffer(cDataBuffer* buffer);
    bool AttachRecvBuffer(cDataBuffer* buffer);
    // Takes the buffer out of the send list, closing the gap; false when it is not there.
    bool DetachSendBuffer(cDataBuffer* buffer);

    // The unsent part of the staging buffer, at most one net packet; refilled from the first send buffer
    // when empty. The byte count, 0 when nothing waits.
    int32_t GetStagedSendData(const uint8_t** data);
    void OnSent(int32_t bytes);
    // The free tail of the receive staging buffer and its size.
    int32_t GetRecvSpace(uint8_t** space);
    void OnReceived(int32_t bytes);
    // Offers the received bytes to the first receive buffer until it takes no more; what it left moves to
    // the front.
    void UnPackDataFromRecv();

    int32_t GetReceivedSize() const { return mReceivedSize; }
    const uint8_t* GetRecvStaging() const { return mRecvStaging; }
    int32_t GetNumSendBuffers() const { return mNumSendBuffers; }
    int32_t GetReader() const { return mReader; }

private:
    void FreeStaging();
    // Bytes of the first send buffer not yet read by this traffic's reader.
    int32_t GetUnreadSendBytes() const;

    tInit mInit;
    uint8_t* mSendStaging = nullptr;
    int32_t mSendStagingSize = 0;
    int32_t mSendFilled = 0;
    int32_t mSendConsumed = 0;
    uint8_t* mRecvStaging = nullptr;
    int32_t mRecvStagingSize = 0;
    int32_t mReceivedSize = 0;
    cDataBuffer* mSendBuffers[MAX_BUFFERS] = {};
    int32_t mNumSendBuffers = 0;
    cDataBuffer* mRecvBuffers[MAX_BUFFERS] = {};
    int32_t mNumRecvBuffers = 0;
    int32_t mReader = -1;
};

// Whole datagrams through two in-memory queues: a test's stand-in for a socket's traffic.
class cTrafficQueued : public cTraffic2 {
public:
    static constexpr int32_t RESOURCE_KIND = 39;
    static constexpr int32_t DATAGRAM_SIZE = 1264;
    static constexpr int32_t QUEUE_BYTES = 16 * 1024;

    struct tInit {
        int32_t mWords[7] = {};
    };

    cTrafficQueued(int32_t heap, int32_t id, void* context, const char* name);
    int32_t GetResourceKind() const override { return RESOURCE_KIND; }

    bool Init(const tInit& init);
    bool HasDataToSend() const override { return false; }
    bool CanReceive() const override { return true; }
    bool HasInboundData() const { return mInbound.GetPacketCount() > 0; }
    // The next inbound datagram into the inbound scratch: its length, 0 when none waits.
    int32_t Receive();
    const uint8_t* GetInboundScratch() const { return mInboundScratch; }
    uint8_t* GetOutboundScratch() { return mOutboundScratch; }
    // The first bytes of the outbound scratch into the outbound queue: false when it has no room.
    bool Send(int32_t bytes);
    cMockRing& GetInboundQueue() { return mInbound; }
    cMockRing& GetOutboundQueue() { return mOutbound; }

private:
    tInit mInit;
    cMockRing mInbound;
    cMockRing mOutbound;
    uint8_t mInboundScratch[DATAGRAM_SIZE] = {};
    uint8_t mOutboundScratch[DATAGRAM_SIZE] = {};
};
