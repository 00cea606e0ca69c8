// Stream buffers: a continuous stream of file data moved through a ring of fixed-size packets. A producer
// fills empty packets, a consumer takes full ones in ring order and hands them back empty. Also the
// process-wide table of up to 8 streams.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

enum : int32_t {
    STREAM_STATE_INITIAL = 0,
    STREAM_STATE_BUFFERING = 1,  // filling before the first dispense
    STREAM_STATE_RUNNING = 2,
    STREAM_STATE_DRAINING = 3,  // the producer reached the end of its data
    STREAM_STATE_STOPPED = 4,
};

enum : int32_t {
    PACKET_EMPTY = 0,
    PACKET_FILLING = 1,
    PACKET_FULL = 2,
    PACKET_DISPENSED = 3,
};

class cStreamBuffer;

// One packet. Every field is guarded by the packet's mutex; the unlocked getters are for a caller that
// holds it (Lock/Unlock) or can live with a stale word.
class cStreamPacket {
public:
    cStreamPacket() = default;
    ~cStreamPacket();
    cStreamPacket(const cStreamPacket&) = delete;
    cStreamPacket& operator=(const cStreamPacket&) = delete;

    bool Allocate(cStreamBuffer* stream, int32_t index, int32_t capacity, int32_t alignment);

    void Lock() { mMutexPacket.Lock(); }
    void Unlock() { mMutexPacket.Unlock(); }

    int32_t GetState();
    void SetState(int32_t state);
    cStreamBuffer* GetStream() const { return mStream; }
    void SetTag(uint32_t tag);
    int32_t GetIndex() const { return mIndex; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetFilled();
    void SetFilled(int32_t filled);
    int32_t GetDataStart();
    void SetDataStart(int32_t dataStart);  // ignored outside 0 .. capacity - 1
    int32_t GetFilePosition();
    void SetFilePosition(int32_t position);
    void SetFileEnd(int32_t end);
    int32_t GetLast();
    void SetLast(int32_t last);
    uint8_t* GetBuffer() const { return mBuffer; }
    uint8_t* GetData();  // buffer + data start
    // Advanced by each reset of the stream, so a read issued before it is recognised when it lands.
    uint32_t GetGeneration();
    void AdvanceGeneration();

    int32_t GetStateUnlocked() const { return mState; }
    int32_t GetFilledUnlocked() const { return mFilled; }

private:
    // Every field is read and written under the packet's mutex.
    template <typename T>
    T Locked(const T& field) {
        cMutexLock lock(mMutexPacket);
        return field;
    }
    template <typename T>
    void Store(T& field, T value) {
        cMutexLock lock(mMutexPacket);
        field = value;
    }

    int32_t mState = PACKET_EMPTY;
    cStreamBuffer* mStream = nullptr;
    uint32_t mTag = 0;
    cMutex mMutexPacket{"cStreamPacket::mMutexPacket"};
    int32_t mIndex = 0;
    int32_t mCapacity = 0;
    int32_t mFilled = 0;
    int32_t mDataStart = 0;
    int32_t mFilePosition = 0;
    int32_t mFileEnd = 0;
    int32_t mLast = 0;
    uint8_t* mBuffer = nullptr;
    uint32_t mGeneration = 0;
};

// What a producer calls on the stream it feeds. Notifications naming another stream are ignored.
class cStreamProducerSink {
public:
    virtual ~cStreamProducerSink() = default;
    virtual void OnPacketFilled(cStreamBuffer* stream, int32_t packetIndex, int32_t bytes) = 0;
    virtual void OnDataResumed(cStreamBuffer* stream) = 0;
    virtual void OnEndOfData(cStreamBuffer* stream, int32_t packetIndex) = 0;
    virtual uint32_t GetPacketsFilled() = 0;
    virtual uint32_t GetBytesFilled() = 0;
    virtual float GetPacketsFilledPerSecond() = 0;
    virtual float GetBytesFilledPerSecond() = 0;
    virtual uint32_t GetRefillRequests() = 0;
    virtual uint32_t GetPacketsFilledTotal() = 0;
    virtual cStreamBuffer* GetStream() = 0;
};

// What a consumer calls on the stream it drains.
class cStreamConsumerSink {
public:
    virtual ~cStreamConsumerSink() = default;
    virtual void OnPacketConsumed(cStreamBuffer* stream, cStreamPacket* packet, int32_t bytes) = 0;
    virtual void BumpConsumerCounter(cStreamBuffer* stream) = 0;
    virtual void Idle() = 0;
    virtual uint32_t GetPacketsConsumed() = 0;
    virtual uint32_t GetBytesConsumed() = 0;
    virtual float GetPacketsConsumedPerSecond() = 0;
    virtual float GetBytesConsumedPerSecond() = 0;
};

class cStreamProducer {
public:
    virtual ~cStreamProducer() = default;
    virtual void Fill(cStreamPacket* packet) = 0;
    virtual void Reset() = 0;
    virtual void SetSink(cStreamProducerSink* sink) = 0;
    virtual cStreamProducerSink* ClearSink(cStreamProducerSink* sink) = 0;
};

// The consumer is the library user's; the stream only hands it its sink.
class cStreamConsumer {
public:
    virtual ~cStreamConsumer() = default;
    virtual void SetSink(cStreamConsumerSink* sink) = 0;
    virtual void ClearSink(cStreamConsumerSink* sink) = 0;
};

struct tStreamConfiguration {
    int32_t mKind = 0;  // 0 makes a cStreamOnDemand; any other kind leaves its place empty
    int32_t mPacketSize = 0;
    int32_t mPacketCount = 0;
    int32_t mPacketAlignment = 0;
};

class cStreamBuffer {
public:
    cStreamBuffer() = default;
    virtual ~cStreamBuffer();
    cStreamBuffer(const cStreamBuffer&) = delete;
    cStreamBuffer& operator=(const cStreamBuffer&) = delete;

    virtual bool AttachProducer(cStreamProducer* producer) = 0;
    virtual bool AttachConsumer(cStreamConsumer* consumer) = 0;
    virtual bool DetachProducer(cStreamProducer* producer) = 0;
    virtual bool DetachConsumer(cStreamConsumer* consumer) = 0;
    virtual int32_t Refill() = 0;
    virtual cStreamPacket* Dispense() = 0;
    virtual void Start() = 0;
    virtual void Reset() = 0;
    virtual void WaitForPackets(int32_t count) = 0;
    virtual void SetBurstRefill() = 0;
    virtual void ClearBurstRefill() = 0;
    // Only once, with a count and an alignment above 0.
    virtual bool Configure(const tStreamConfiguration& configuration);
    virtual int32_t GetPacketAlignment() const { return mPacketAlignment; }
    virtual int32_t GetState();
    virtual void SetState(int32_t state);
    virtual int32_t CountPacketsInState(int32_t state);

    int32_t GetPacketCount() const { return mPacketCount; }
    cStreamPacket* GetPacket(int32_t index) const {
        return (index >= 0 && index < mPacketCount) ? &mPackets[index] : nullptr;
    }

protected:
    cStreamPacket* mPackets = nullptr;
    int32_t mPacketCount = 0;
    int32_t mPacketAlignment = 0;
    int32_t mState = STREAM_STATE_INITIAL;
    cMutex mMutexBuffer{"cStreamBuffer::mMutexBuffer"};
};

// The ring that asks its producer for data whenever packets are empty.
class cStreamOnDemand : public cStreamBuffer {
public:
    static constexpr uint32_t FLAG_BURST_REFILL = 1u << 0;

    cStreamOnDemand();
    ~cStreamOnDemand() override;

    bool AttachProducer(cStreamProducer* producer) override;
    bool AttachConsumer(cStreamConsumer* consumer) override;
    bool DetachProducer(cStreamProducer* producer) override;
    bool DetachConsumer(cStreamConsumer* consumer) override;
    int32_t Refill() override;
    cStreamPacket* Dispense() override;
    void Start() override;
    void Reset() override;
    void WaitForPackets(int32_t count) override;
    void SetBurstRefill() override;
    void ClearBurstRefill() override;

    cStreamProducerSink* GetProducerSink() { return &mProducerSink; }
    cStreamConsumerSink* GetConsumerSink() { return &mConsumerSink; }
    int32_t GetDispenseIndex();
    int32_t GetRefillIndex();

private:
    class cProducerSide : public cStreamProducerSink {
    public:
        explicit cProducerSide(cStreamOnDemand& owner) : mOwner(owner) {}
        void OnPacketFilled(cStreamBuffer* stream, int32_t packetIndex, int32_t bytes) override;
        void OnDataResumed(cStreamBuffer* stream) override;
        void OnEndOfData(cStreamBuffer* stream, int32_t packetIndex) override;
        uint32_t GetPacketsFilled() override;
        uint32_t GetBytesFilled() override;
        float GetPacketsFilledPerSecond() override;
        float GetBytesFilledPerSecond() override;
        uint32_t GetRefillRequests() override;
        uint32_t GetPacketsFilledTotal() override;
        cStreamBuffer* GetStream() override { return &mOwner; }

    private:
        cStreamOnDemand& mOwner;
    };

    class cConsumerSide : public cStreamConsumerSink {
    public:
        explicit cConsumerSide(cStreamOnDemand& owner) : mOwner(owner) {}
        void OnPacketConsumed(cStreamBuffer* stream, cStreamPacket* packet, int32_t bytes) override;
        void BumpConsumerCounter(cStreamBuffer* stream) override;
        void Idle() override {}
        uint32_t GetPacketsConsumed() override;
        uint32_t GetBytesConsumed() override;
        float GetPacketsConsumedPerSecond() override;
        float GetBytesConsumedPerSecond() override;

    private:
        cStreamOnDemand& mOwner;
    };

    float PerSecond(uint32_t counter);
    // The statistics counters are read under their own mutex.
    uint32_t Statistic(const uint32_t& counter) {
        cMutexLock lock(mMutexBufferStatistics);
        return counter;
    }
    float StatisticPerSecond(const uint32_t& counter) {
        cMutexLock lock(mMutexBufferStatistics);
        return PerSecond(counter);
    }
    bool AllPacketsInState(int32_t state) { return CountPacketsInState(state) == mPacketCount; }

    cProducerSide mProducerSink{*this};
    cConsumerSide mConsumerSink{*this};
    cStreamProducer* mProducer = nullptr;
    cStreamConsumer* mConsumer = nullptr;
    cMutex mMutexPacketIndexDispense{"cStreamOnDemand::mMutexPacketIndexDispense"};
    cMutex mMutexPacketIndexRefill{"cStreamOnDemand::mMutexPacketIndexRefill"};
    int32_t mDispenseIndex = 0;
    int32_t mRefillIndex = 0;
    cMutex mMutexBufferStatistics{"cStreamOnDemand::mMutexBufferStatistics"};
    uint32_t mPacketsFilled = 0;
    uint32_t mBytesFilled = 0;
    uint32_t mPacketsConsumed = 0;
    uint32_t mBytesConsumed = 0;
    uint32_t mConsumerCounter = 0;
    uint32_t mRefillRequests = 0;
    uint32_t mPacketsFilledTotal = 0;
    float mStartTime = 0.0f;
    cMutex mFlagMutex{nullptr};
    uint32_t mFlags = 0;
};

constexpr int32_t MAX_STREAM_BUFFERS = 8;

// The first min(count, 8) configurations, each place a configured cStreamOnDemand or empty.
void CreateStreamBuffers(int32_t count, const tStreamConfiguration* configurations);
cStreamBuffer* GetStreamBuffer(int32_t index);
bool IsStreamBufferActive(int32_t index);  // buffering, running or draining
int32_t GetStreamBufferCount();
void DestroyStreamBuffers();
