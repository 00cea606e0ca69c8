// The header queue and the receive stream. The stream's wrap rule: an entry that does not fit before
// the end goes to the start, and the wrap mark tells the reader where the writer jumped.
#include "source/common/online/on_resources/reliablelayerpacketqueue.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

bool cHeaderQueue::Init(int32_t slots, int32_t heap) { return mQueue.Init(slots, MAP_NETWORK, heap, MEM_PERM); }

bool cHeaderQueue::Push(const tReliableLayerHeader& header) {
    tReliableLayerHeader copy;
    copy.CopyForQueue(header);
    return mQueue.Enqueue(copy);
}

tReliableLayerHeader cHeaderQueue::Pop() { return mQueue.Dequeue(); }

cReliableLayerPacketQueue::~cReliableLayerPacketQueue() { delete[] mStorage; }

bool cReliableLayerPacketQueue::Init(int32_t capacity, int32_t heap) {
    delete[] mStorage;
    mStorage = nullptr;
    mCapacity = 0;
    if (capacity < ENTRY_OVERHEAD + 4) return false;
    mStorage = new (MAP_NETWORK, heap, MEM_PERM, 4) uint8_t[static_cast<size_t>(capacity)];
    if (mStorage == nullptr) return false;
    mCapacity = capacity;
    for (tHistory& history : mHistory) history = tHistory();
    mNewest = -1;
    Reset();
    return true;
}

void cReliableLayerPacketQueue::Record(uint8_t operation) {
    mNewest = (mNewest + 1) % HISTORY_SIZE;
    tHistory& history = mHistory[mNewest];
    history.mOperation = operation;
    history.mCount = mCount;
    history.mBytes = mBytes;
    history.mWrite = mWrite;
    history.mRead = mRead;
    history.mWrapMark = mWrapMark;
}

bool cReliableLayerPacketQueue::HasRoom(int32_t length) const {
    if (mStorage == nullptr || length < 0) return false;
    const int32_t n = length + ENTRY_OVERHEAD;
    const int32_t end = RoundUp(mWrite + n);
    if (end < mCapacity) return mWrite >= mRead || end < mRead;
    // The entry must go to the start: the reader must be past it and no earlier wrap outstanding.
    return RoundUp(n) < mRead && mWrapMark == -1;
}

tRecvUnitRecord* cReliableLayerPacketQueue::Enqueue(const uint8_t* data, int32_t length) {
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
    auto* record = reinterpret_cast<tRecvUnitRecord*>(entry + 2);
    record->mReliable = 169;
    record->mKind = 169;
    record->mSize = 43433;
    record->mSequence = 43433;
    std::memset(record->mAddress, 0, sizeof(record->mAddress));
    record->mPort = 0;
    if (length > 0) std::memcpy(entry + ENTRY_OVERHEAD, data, static_cast<size_t>(length));
    mWrite += RoundUp(n);
    ++mCount;
    mBytes += n;
    Record(OP_ENQUEUE);
    return record;
}

void cReliableLayerPacketQueue::FollowWrap() {
    if (mRead == mWrapMark) {
        mRead = 0;
        mWrapMark = -1;
    }
}

uint16_t cReliableLayerPacketQueue::PeekLength() {
    if (mCount == 0 || mStorage == nullptr) return 0;
    FollowWrap();
    uint16_t length = 0;
    std::memcpy(&length, mStorage + mRead, sizeof(length));
    return length;
}

const tRecvUnitRecord* cReliableLayerPacketQueue::Dequeue() {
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

void cReliableLayerPacketQueue::Reset() {
    mWrite = 0;
    mRead = 0;
    mWrapMark = -1;
    mCount = 0;
    mBytes = 0;
    Record(OP_FLUSH);
}

void cReliableLayerPacketQueue::DumpHistory() const {
    static const char* const names[] = {"unused", "enqueue", "dequeue", "flush"};
    for (int32_t back = 0; back < HISTORY_SIZE && mNewest >= 0; ++back) {
        const tHistory& history = mHistory[(mNewest - back + HISTORY_SIZE) % HISTORY_SIZE];
        if (history.mOperation == OP_UNUSED) break;
        dbLog(">>> Snapshot (%d): %s %d queued (%d bytes) e=%d d=%d ew=%d\n", back, names[history.mOperation],
              history.mCount, history.mBytes, history.mWrite, history.mRead, history.mWrapMark);
    }
    // What a peer's traffic can bring about is logged, not raised: the caller refuses the data.
    dbLog("endpoint::recvq: false && \"the queue is corrupted\"\n");
}
