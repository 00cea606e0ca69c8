// The reliable layer's containers of headers and received units: the header queue of control headers
// waiting to be sent, the receive stream "endpoint::recvq" of units waiting for the layer above (a byte
// ring whose entries are never split), and the out-of-sequence slots of groups that came early.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/systemlib/templates/queue.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

// Control headers until the endpoint sends them; a ring that keeps one slot empty.
class cHeaderQueue {
public:
    static constexpr int32_t DEFAULT_SLOTS = 10;

    bool Init(int32_t slots, int32_t heap);
    // Copies the header with the queue's copy rule; false (asserted "!Full()") when full.
    bool Push(const tReliableLayerHeader& header) {
        tQueued* queued = mQueue.EnqueueSlot();
        if (queued == nullptr) return false;
        queued->mPeerId = header.mPeerId;
        queued->mSequenceNum = header.mSequenceNum;
        queued->mCumulativeAckNum = header.mCumulativeAckNum;
        queued->mNewPortNum = header.mNewPortNum;
        queued->mNumSelectiveAckNum = header.mNumSelectiveAckNum;
        queued->mOffsetToUnreliableData = header.mOffsetToUnreliableData;
        queued->mFlags = header.mFlags;
        return true;
    }
    // Push(tReliableLayerHeader::MakeAck(seq, ack)) without building the whole record first: the
    // per-frame acknowledgement.
    bool PushAck(uint16_t seq, uint16_t ack) {
        tQueued* queued = mQueue.EnqueueSlot();
        if (queued == nullptr) return false;
        queued->mPeerId = 0;
        queued->mSequenceNum = seq;
        queued->mCumulativeAckNum = ack;
        queued->mNewPortNum = 0;
        queued->mNumSelectiveAckNum = 0;
        queued->mOffsetToUnreliableData = tReliableLayerHeader::NO_DATA_OFFSET;
        queued->mFlags = tReliableLayerHeader::FLAG_ACK;
        return true;
    }
    // The oldest header; asserted "!Empty()" and an empty record when there is none.
    tReliableLayerHeader Pop() {
        tReliableLayerHeader header;
        const tQueued* queued = mQueue.DequeueSlot();
        if (queued == nullptr) return header;
        header.mFlags = queued->mFlags;
        header.mSequenceNum = queued->mSequenceNum;
        header.mCumulativeAckNum = queued->mCumulativeAckNum;
        header.mNewPortNum = queued->mNewPortNum;
        header.mNumSelectiveAckNum = queued->mNumSelectiveAckNum;
        header.mOffsetToUnreliableData = queued->mOffsetToUnreliableData;
        header.mPeerId = queued->mPeerId;
        return header;
    }
    bool IsFull() const { return mQueue.Full(); }
    bool IsEmpty() const { return mQueue.Empty(); }
    int32_t Count() const { return mQueue.Used(); }

private:
    // What the copy rule keeps of a header: offset, padding, the text and the acknowledgement bytes
    // are not kept, so a popped header has them cleared. The fields are written and read one by one
    // in place: a header is often popped right after its push.
    struct tQueued {
        uint64_t mPeerId = 0;
        uint16_t mSequenceNum = 0;
        uint16_t mCumulativeAckNum = 0;
        uint16_t mNewPortNum = 0;
        uint16_t mNumSelectiveAckNum = 0;
        uint16_t mOffsetToUnreliableData = 0;
        uint8_t mFlags = 0;
    };
    cQueue<tQueued> mQueue;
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
    bool HasRoom(int32_t length) const {
        if (mStorage == nullptr || length < 0) return false;
        const int32_t n = length + ENTRY_OVERHEAD;
        const int32_t end = RoundUp(mWrite + n);
        if (end < mCapacity) return mWrite >= mRead || end < mRead;
        // The entry must go to the start: the reader must be past it and no earlier wrap outstanding.
        return RoundUp(n) < mRead && mWrapMark == -1;
    }
    // Stores the data behind a record preset to the fill values, which the caller then fills; null
    // (nothing stored) without room, so a caller that skipped HasRoom still cannot overrun.
    tRecvUnitRecord* Enqueue(const uint8_t* data, int32_t length) {
        tRecvUnitRecord* record = Place(data, length);
        if (record == nullptr) return nullptr;
        record->mReliable = 169;
        record->mKind = 169;
        record->mSize = 43433;
        record->mSequence = 43433;
        std::memset(record->mAddress, 0, sizeof(record->mAddress));
        record->mPort = 0;
        return record;
    }
    // The same entry with the record's fields given, as Enqueue and the caller's filling would leave it.
    bool EnqueueUnit(const uint8_t* data, int32_t length, bool reliable, uint8_t kind, uint16_t size,
                     uint16_t sequence, const uint8_t address[4], uint16_t port) {
        tRecvUnitRecord* record = Place(data, length);
        if (record == nullptr) return false;
        record->mReliable = reliable ? 1 : 0;
        record->mKind = kind;
        record->mSize = size;
        record->mSequence = sequence;
        std::memcpy(record->mAddress, address, sizeof(record->mAddress));
        record->mPort = port;
        return true;
    }
    // The length of the oldest entry's data, 0 when empty.
    uint16_t PeekLength() {
        if (mCount == 0 || mStorage == nullptr) return 0;
        FollowWrap();
        uint16_t length = 0;
        std::memcpy(&length, mStorage + mRead, sizeof(length));
        return length;
    }
    // The oldest entry's record, its data behind it (GetData); null when empty. The entry stays
    // readable until the next enqueue.
    const tRecvUnitRecord* Dequeue() {
        if (mCount == 0 || mStorage == nullptr) return nullptr;
        FollowWrap();
        uint16_t length = 0;
        std::memcpy(&length, mStorage + mRead, sizeof(length));
        const auto* record = reinterpret_cast<const tRecvUnitRecord*>(mStorage + mRead + 2);
        --mCount;
        mBytes -= length + ENTRY_OVERHEAD;
        mRead += RoundUp(length + ENTRY_OVERHEAD);
        Record(OP_DEQUEUE);
        return record;
    }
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
    // The entry of length bytes of data written and counted; its record is the caller's to fill.
    tRecvUnitRecord* Place(const uint8_t* data, int32_t length) {
        if (!HasRoom(length) || (length > 0 && data == nullptr) || length > 0xFFFF) return nullptr;
        const int32_t n = length + ENTRY_OVERHEAD;
        if (mWrite + n >= mCapacity) {
            if (mCount > 0)
                mWrapMark = mWrite;
            else
                mRead = 0;
            mWrite = 0;
        }
        uint8_t* entry = mStorage + mWrite;
        const uint16_t stored = static_cast<uint16_t>(length);
        std::memcpy(entry, &stored, sizeof(stored));
        if (length > 0) std::memcpy(entry + ENTRY_OVERHEAD, data, static_cast<size_t>(length));
        mWrite += RoundUp(n);
        ++mCount;
        mBytes += n;
        Record(OP_ENQUEUE);
        return reinterpret_cast<tRecvUnitRecord*>(entry + 2);
    }
    // A compare steps the ring of records, not a division on every enqueue and dequeue.
    void Record(uint8_t operation) {
        mNewest = mNewest + 1 >= HISTORY_SIZE ? 0 : mNewest + 1;
        tHistory& history = mHistory[mNewest];
        history.mOperation = operation;
        history.mCount = mCount;
        history.mBytes = mBytes;
        history.mWrite = mWrite;
        history.mRead = mRead;
        history.mWrapMark = mWrapMark;
    }
    // At the writer's wrap mark the reader follows it to the start.
    void FollowWrap() {
        if (mRead == mWrapMark) {
            mRead = 0;
            mWrapMark = -1;
        }
    }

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
