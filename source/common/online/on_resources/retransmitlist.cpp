// The retransmit list over its node pool: a node leaves only through Remove or Clear, and its units
// always go to the owner on the way out.
#include "source/common/online/on_resources/retransmitlist.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/online/on_resources/dataunit.h"

// Clear has to run before the delete: it reaches each node through the pool and calls the owner
// for its units. An owner that dies earlier must first be taken out with SetOwner, where null is
// accepted.
cRetransmitList::~cRetransmitList() {
    Clear();
    delete mPool;
}

// A second Init empties the old list while mOwner still holds the previous owner, so units already
// entered go to that one and not to the new one.
bool cRetransmitList::Init(int32_t capacity, int32_t heap, cRetransmitUnitOwner* owner) {
    Clear();
    delete mPool;
    mPool = new (MAP_NETWORK, heap, MEM_PERM)
        cRefManager<tRetransmitNode>(capacity, MAP_NETWORK, "retransmit node list", heap, MEM_PERM);
    mOwner = owner;
    return mPool != nullptr && mPool->GetCapacity() == capacity;
}

bool cRetransmitList::Append(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count, float timeout,
                             const tUnitAddress& peer) {
    // The sum is taken only for a count the node can keep, up to 79, so a refused count never
    // reads the array. Null entries add nothing.
    int32_t reliableSize = 0;
    if (units != nullptr && count < tRetransmitNode::MAX_NUM_DATA_UNITS)
        for (int32_t n = 0; n < count; ++n)
            if (units[n] != nullptr) reliableSize += units[n]->GetTotalSize();
    return Append(header, units, count, timeout, reliableSize, peer);
}

bool cRetransmitList::Append(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count, float timeout,
                             int32_t reliableSize, const tUnitAddress& peer) {
    if (mPool == nullptr) return false;
    // The node is taken before anything is changed, so a false return leaves the list as it was
    // and the units with the caller.
    const int32_t handle = mPool->AllocateHandle();
    if (handle < 0) return false;
    tRetransmitNode& node = *mPool->GetRecord(handle);
    node.mTimeLeft = timeout;
    node.mTimeout = timeout;
    node.mHeader = header;
    node.mHeader.offset = 0;
    node.mHeader.mPadding = 0;
    node.mReliableSize = 0;
    node.mPeer = peer;
    node.mRepeats = 0;
    node.mSkips = 0;
    node.mNumUnits = 0;
    if (count >= tRetransmitNode::MAX_NUM_DATA_UNITS) {
        dbAssertFailed("try to cache more reliable than available sp", __FILE__, __LINE__);
    } else if (units != nullptr) {
        for (int32_t n = 0; n < count; ++n) node.mUnits[n] = units[n];
        node.mNumUnits = count < 0 ? 0 : count;
        node.mReliableSize = reliableSize;
    }
    // Links are pool handles, with -1 for no neighbour. In an empty list mTail is -1, so the new
    // node becomes the head as well.
    node.mPrevious = mTail;
    node.mNext = -1;
    if (mTail >= 0)
        mPool->GetRecord(mTail)->mNext = handle;
    else
        mHead = handle;
    mTail = handle;
    ++mCount;
    return true;
}

// Zeroing the count afterwards means the same units cannot be reported twice for one node.
void cRetransmitList::HandOver(tRetransmitNode& node) {
    if (mOwner != nullptr && node.mNumUnits > 0) mOwner->OnUnitsAcknowledged(node.mPeer, node.mUnits, node.mNumUnits);
    node.mNumUnits = 0;
}

// A handle the pool does not hold as valid is ignored. The neighbours are joined before the owner
// is called, and the node is released last because the owner reads mUnits inside it.
void cRetransmitList::Remove(int32_t handle) {
    tRetransmitNode* node = GetNode(handle);
    if (node == nullptr) return;
    if (node->mPrevious >= 0)
        mPool->GetRecord(node->mPrevious)->mNext = node->mNext;
    else
        mHead = node->mNext;
    if (node->mNext >= 0)
        mPool->GetRecord(node->mNext)->mPrevious = node->mPrevious;
    else
        mTail = node->mPrevious;
    HandOver(*node);
    node->mPrevious = node->mNext = -1;
    mPool->Release(handle);
    --mCount;
}

void cRetransmitList::Clear() {
    if (mPool != nullptr) {
        for (int32_t handle = mHead; handle >= 0;) {
            tRetransmitNode& node = *mPool->GetRecord(handle);
            // The next handle is read first, since the links are reset and the node is back in the
            // pool before the loop moves on.
            const int32_t next = node.mNext;
            HandOver(node);
            node.mPrevious = node.mNext = -1;
            mPool->Release(handle);
            handle = next;
        }
    }
    mHead = mTail = -1;
    mCount = 0;
}

int32_t cRetransmitList::Describe(char* text, int32_t capacity) {
    if (text == nullptr || capacity <= 0) return 0;
    text[0] = '\0';
    int32_t used = 0;
    for (int32_t handle = mHead; handle >= 0 && used < capacity - 1;) {
        tRetransmitNode& node = *mPool->GetRecord(handle);
        char line[256];
        node.mHeader.Describe(line, sizeof(line));
        const int32_t written = std::snprintf(text + used, static_cast<size_t>(capacity - used), "%s %d/%d\n", line,
                                              node.mRepeats, node.mSkips);
        if (written < 0) break;
        // snprintf returns the length it wanted, not what fitted. With capacity 10, nothing used
        // and a 15-character line, used becomes 9, which leaves the terminator in place and ends
        // the loop.
        used += written < capacity - used ? written : capacity - used - 1;
        handle = node.mNext;
    }
    return used;
}
