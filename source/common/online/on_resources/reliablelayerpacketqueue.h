// The reliable layer's containers of headers and received units: the header queue of control headers
// waiting to be sent, the receive stream "endpoint::recvq" of units waiting for the layer above (a byte
// ring whose entries are never split), and the out-of-sequence slots of groups that came early.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/queue.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

// Control headers until the endpoint sends them; a ring that keeps one slot empty.
class cHeaderQueue {
public:
    static constexpr int32_t DEFAULT_SLOTS = 10;

    bool Init(int32_t slots, int32_t heap);
    // Copies the header with the queue's copy rule; false (asserted "!Full()") when full.
    bool Push(const tReliableLayerHeader& header);
    // The oldest header; asserted "!Empty()" and an empty record when there is none.
    tReliableLayerHeader Pop();
    bool IsFull() const { return mQueue.Full(); }
    bool IsEmpty() const { return mQueue.Empty(); }
    int32_t Count() const { return mQueue.Used(); }

private:
    cQueue<tReliableLayerHeader> mQueue;
};

// What the receive stream keeps with each unit's data: the unit header's fields and the sender.
struct tRecvUnitRecord {
    uint8_t mReliable;
    uint8_t mKind;
    uint16_t mSize;
    uint16_t mSequence;
    uint8_t mAddress[4];
    uint16_t mPort;
};
static_assert(sizeof(tRecvUnitRecord) == 12);

class cReliableLayerPacketQueue {
public:
    static constexpr int32_t DEFAULT_SIZE = 43953;
    // The length field and the unit record in front of every entry's data.
    static constexpr int32_t ENTRY_OVERHEAD = 14;
    static constexpr int32_t HISTORY_SIZE = 20;
    enum eOperation : uint8_t { OP_UNUSED = 0, OP_ENQUEUE, OP_DEQUEUE, OP_FLUSH };

    cReliableLayerPacketQueue() = default;
    ~cReliableLayerPacketQueue();
    cReliableLayerPacketQueue(const cReliableLayerPacketQueue&) = delete;
    cReliableLayerPacketQueue& operator=(const cReliableLayerPacketQueue&) = delete;

    // The storage of capacity bytes from the heap; false when it cannot be had.
    bool Init(int32_t capacity, int32_t heap);
    bool HasRoom(int32_t length) const;
    // Stores the data behind a record preset to the fill values, which the caller then fills; null
    // (nothing stored) without room, so a caller that skipped HasRoom still cannot overrun.
    tRecvUnitRecord* Enqueue(const uint8_t* data, int32_t length);
    // The length of the oldest entry's data, 0 when empty.
    uint16_t PeekLength();
    // The oldest entry's record, its data behind it (GetData); null when empty. The entry stays
    // readable until the next enqueue.
    const tRecvUnitRecord* Dequeue();
    static const uint8_t* GetData(const tRecvUnitRecord* record) {
        return reinterpret_cast<const uint8_t*>(record) + sizeof(tRecvUnitRecord);
    }
    void Reset();
    // The last operations, newest first, then the assertion text of a corrupted queue.
    void DumpHistory() const;

    int32_t GetCount() const { return mCount; }
    int32_t GetBytes() const { return mBytes; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetWritePosition() const { return mWrite; }
    int32_t GetReadPosition() const { return mRead; }
    int32_t GetWrapMark() const { return mWrapMark; }

private:
    struct tHistory {
        uint8_t mOperation = OP_UNUSED;
        int32_t mCount = 0;
        int32_t mBytes = 0;
        int32_t mWrite = 0;
        int32_t mRead = 0;
        int32_t mWrapMark = -1;
    };
    static int32_t RoundUp(int32_t value) { return (value + 3) & ~3; }
    void Record(uint8_t operation);
    // At the writer's wrap mark the reader follows it to the start.
    void FollowWrap();

    uint8_t* mStorage = nullptr;
    int32_t mCapacity = 0;
    int32_t mCount = 0;
    int32_t mWrite = 0;
    int32_t mRead = 0;
    int32_t mWrapMark = -1;
    int32_t mBytes = 0;
    tHistory mHistory[HISTORY_SIZE];
    int32_t mNewest = -1;
};

// A group of reliable units that arrived before the groups in front of it.
struct tOutOfSeqSlot {
    static constexpr int32_t MAX_DATA = 1264;
    uint8_t mUsed = 0;
    uint16_t mSequence = 0;
    uint32_t mLength = 0;
    uint8_t mData[MAX_DATA] = {};
    tUnitAddress mSender;
    void ClearSlot() { *this = tOutOfSeqSlot(); }
};
