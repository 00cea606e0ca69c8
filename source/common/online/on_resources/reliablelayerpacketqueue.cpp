// The header queue and the receive stream. The stream's wrap rule: an entry that does not fit before
// the end goes to the start, and the wrap mark tells the reader where the writer jumped.
#include "source/common/online/on_resources/reliablelayerpacketqueue.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

bool cHeaderQueue::Init(int32_t slots, int32_t heap) { return mQueue.Init(slots, MAP_NETWORK, heap, MEM_PERM); }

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
