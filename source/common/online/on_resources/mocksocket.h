// An in-memory socket for tests: what it sends lands in the receive ring of a peer mock socket, through
// a loss model of its own; it never touches the system.
#pragma once

#include "source/common/online/on_resources/socket.h"

// The receive ring: entries of a u16 length (host order) and the bytes, each starting 4-aligned. When an
// entry does not fit before the end it goes to the start, and the wrap mark tells the reader where the
// entries before the start end.
class cMockRing {
public:
    cMockRing() = default;
    ~cMockRing();
    cMockRing(const cMockRing&) = delete;
    cMockRing& operator=(const cMockRing&) = delete;

    // Storage of that many zeroed bytes from the heap; false when it cannot be had.
    bool Configure(int32_t heap, int32_t capacity);
    bool HasRoom(int32_t length) const;
    // After the room test.
    void Write(const void* data, int32_t length);
    // The next entry's length, -1 when the ring is empty; its bytes are copied when they fit the size.
    int32_t Read(void* buffer, int32_t size);

    int32_t GetPacketCount() const { return mPacketCount; }
    int32_t GetWriteOffset() const { return mWriteOffset; }
    int32_t GetReadOffset() const { return mReadOffset; }
    int32_t GetWrapMark() const { return mWrapMark; }
    int32_t GetBytesUsed() const { return mBytesUsed; }
    int32_t GetCapacity() const { return mCapacity; }

private:
    int32_t mPacketCount = 0;
    int32_t mWriteOffset = 0;
    int32_t mReadOffset = 0;
    int32_t mWrapMark = -1;
    int32_t mBytesUsed = 0;
    int32_t mCapacity = -1;
    uint8_t* mStorage = nullptr;
};

// What a mock socket's Adopt takes.
struct tMockConfiguration {
    uint32_t mUnused = 0;
    uint32_t mIdWord = 0;
    int32_t mRingCapacity = 0;
    int32_t mLossMode = 0;  // 0 none, 1 average, 2 consecutive runs
    float mTargetLossRate = 0.0f;
    uint32_t mLongestLossRun = 0;
    uint8_t mOwnAddress[4] = {};
    uint16_t mOwnPortNetworkOrder = 0;
};

class cMockSocket : public cSocket {
public:
    explicit cMockSocket(const tSocketCreation& creation);
    ~cMockSocket() override;

    // Configures the ring and the loss model; false without a ring.
    bool Adopt(const void* record) override;
    void Abandon() override { Release(); }
    bool Open(const tOpenRequest&) override { return true; }
    bool Close() override { return true; }
    bool Listen() override { return true; }
    bool Accept(cSocket*) override { return true; }
    bool Connect() override { return true; }
    bool Bind() override { return true; }
    // Without a peer, its ring or room there: false with 0 bytes. A datagram the loss model drops is
    // reported as sent.
    bool SendData(const void* data, int32_t length, int32_t* sent) override;
    // An empty ring: true with 0 bytes. An entry longer than the buffer is taken out and answers false.
    bool RecvData(void* buffer, int32_t size, int32_t* received) override;
    bool IsValid() const override { return true; }
    const tSocketEndpoint* GetEndpointRecord() const override { return nullptr; }
    uint8_t* GetPeerAddress(uint8_t address[4]) const override;
    // Always writable.
    bool HasFlags(uint32_t mask) const override;
    bool SendDataToImpl(const void* data, int32_t length, int32_t* sent, const uint8_t address[4], uint16_t dataPort,
                        uint16_t signallingPort) override;
    bool RecvDataFrom(void* buffer, int32_t size, int32_t* received, uint8_t address[4], uint16_t* dataPort,
                      uint16_t* signallingPort) override;

    // Set by whoever builds the pair.
    void SetPeer(cMockSocket* peer) { mPeer = peer; }
    cMockRing* GetRing() { return mRing; }
    uint32_t GetDelivered() const { return mDelivered; }
    uint32_t GetAttempts() const { return mAttempts; }

private:
    bool DecideSend();

    uint32_t mIdWord = 0;
    int32_t mRingCapacity = 0;
    int32_t mLossMode = 0;
    float mTargetLossRate = 0.0f;
    uint32_t mLongestLossRun = 0;
    uint8_t mOwnAddress[4] = {};
    uint16_t mOwnPortNetworkOrder = 0;
    cMockRing* mRing = nullptr;
    cMockSocket* mPeer = nullptr;
    uint32_t mDelivered = 0;
    uint32_t mAttempts = 0;
    uint32_t mConsecutiveLosses = 0;
    bool mInLossRun = false;
};
