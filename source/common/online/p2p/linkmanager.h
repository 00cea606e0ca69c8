// The link manager of a peer-to-peer session: which peer stands behind each link id, which player slot
// each peer plays, and the receipt of the events the peers send. This least form keeps the four peer
// entries the session gives it and hands every received event to the game's event dispatch with the
// sender's slot; the links, the listener and the remote nodes grow here.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"

class cLinkManager {
public:
    static constexpr int32_t MAX_PEERS = 4;
    static constexpr int32_t NO_SLOT = -1;

    // The peer of the link id: its address and data port, and the player slot it plays. An id outside
    // 0 to 3 is refused; a null address empties the entry.
    bool SetPeer(int32_t linkId, const tUnitAddress& address, int32_t playerSlot);
    void ClearPeers();
    // The address and port of the link id's peer; false for an id without one.
    bool GetAddrByLinkID(int32_t linkId, tUnitAddress* address) const;
    // The player slot of the peer at the address; NO_SLOT for a stranger.
    int32_t GetSlotOfAddress(const tUnitAddress& address) const;
    // A received event unit from the peer of the slot: its envelope's wire form and bytes go to the
    // game's event dispatch, which checks both. False for a stranger's event (NO_SLOT), logged.
    bool ReceiveEvent(const cDataUnitEvent& unit, int32_t senderSlot);

    int32_t GetEventsReceived() const { return mEventsReceived; }

private:
    struct tPeer {
        tUnitAddress mAddress;
        int32_t mSlot = NO_SLOT;
    };
    tPeer mPeers[MAX_PEERS];
    int32_t mEventsReceived = 0;
};
