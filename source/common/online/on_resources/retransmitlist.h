// The retransmit list: the datagrams of reliable units an endpoint keeps until they are acknowledged,
// linked in the order they were sent, over a fixed pool of counted nodes made once.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/refmanager.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

// Told of the units of every node that leaves the list: they are delivered, or given up with the list.
// A unit may go to several peers, so the owner learns which peer's copy this was.
class cRetransmitUnitOwner {
public:
    virtual ~cRetransmitUnitOwner() = default;
    virtual void OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const* units, int32_t count) = 0;
};

struct tRetransmitNode : cRefCounted {
    static constexpr int32_t MAX_NUM_DATA_UNITS = 80;
    float mTimeLeft = 0.0f;
    float mTimeout = 0.0f;
    cDataUnit* mUnits[MAX_NUM_DATA_UNITS - 1] = {};
    int32_t mNumUnits = 0;
    tReliableLayerHeader mHeader;
    int32_t mReliableSize = 0;
    // The peer the units were packed for, taken when the node is entered: the endpoint forgets its
    // peer before it clears its list.
    tUnitAddress mPeer;
    uint8_t mRepeats = 0;
    uint8_t mSkips = 0;
    int32_t mPrevious = -1;
    int32_t mNext = -1;
};

class cRetransmitList {
public:
    cRetransmitList() = default;
    ~cRetransmitList();
    cRetransmitList(const cRetransmitList&) = delete;
    cRetransmitList& operator=(const cRetransmitList&) = delete;

    // Makes the pool of capacity nodes ("retransmit node list") and an empty list.
    bool Init(int32_t capacity, int32_t heap, cRetransmitUnitOwner* owner);
    // Enters a datagram's header and the units packed for the peer with its time-out at the tail; false
    // when no node is free. 80 or more units are more than a node keeps: asserted, and the node keeps none.
    bool Append(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count, float timeout,
                const tUnitAddress& peer);
    // The same for a caller that has the sum of the units' total sizes at hand.
    bool Append(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count, float timeout,
                int32_t reliableSize, const tUnitAddress& peer);
    // Unlinks the node, hands its units to the owner and gives the node back.
    void Remove(int32_t node);
    // Every node's units to the owner, every node back; the list is empty.
    void Clear();
    // One line per node: its header's description and " %d/%d" (repeats/skips). The characters written.
    int32_t Describe(char* text, int32_t capacity);

    // Who takes the units of the nodes that leave from now on.
    void SetOwner(cRetransmitUnitOwner* owner) { mOwner = owner; }
    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mPool != nullptr ? mPool->GetCapacity() : 0; }
    int32_t GetHead() const { return mHead; }
    int32_t GetTail() const { return mTail; }
    tRetransmitNode* GetNode(int32_t node) {
        return mPool != nullptr && mPool->IsValid(node) ? mPool->GetRecord(node) : nullptr;
    }

private:
    void HandOver(tRetransmitNode& node);

    cRefManager<tRetransmitNode>* mPool = nullptr;
    cRetransmitUnitOwner* mOwner = nullptr;
    int32_t mHead = -1;
    int32_t mTail = -1;
    int32_t mCount = 0;
};
