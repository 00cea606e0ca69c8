// The link manager's peer entries and its event receipt.
#include "source/common/online/p2p/linkmanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/online/onlinesession.h"

// Keeps a table of four peers indexed by link id, and passes received events on with the sender's
// player slot. SetPeer fills an entry, GetAddrByLinkID reads it by id and GetSlotOfAddress finds
// it by address. ReceiveEvent takes the slot rather than the address, so the sender must be looked
// up before the call.
bool cLinkManager::SetPeer(int32_t linkId, const tUnitAddress& address, int32_t playerSlot) {
    if (linkId < 0 || linkId >= MAX_PEERS) return false;
    mPeers[linkId].mAddress = address;
    // An emptied entry takes NO_SLOT whatever slot the caller passes.
    mPeers[linkId].mSlot = address.IsNull() ? NO_SLOT : playerSlot;
    return true;
}

void cLinkManager::ClearPeers() {
    for (tPeer& peer : mPeers) peer = tPeer();
}

bool cLinkManager::GetAddrByLinkID(int32_t linkId, tUnitAddress* address) const {
    if (linkId < 0 || linkId >= MAX_PEERS || mPeers[linkId].mAddress.IsNull()) return false;
    if (address != nullptr) *address = mPeers[linkId].mAddress;
    return true;
}

int32_t cLinkManager::GetSlotOfAddress(const tUnitAddress& address) const {
    if (address.IsNull()) return NO_SLOT;
    for (const tPeer& peer : mPeers)
        if (peer.mAddress == address) return peer.mSlot;
    return NO_SLOT;
}

bool cLinkManager::ReceiveEvent(const cDataUnitEvent& unit, int32_t senderSlot) {
    if (senderSlot == NO_SLOT) {
        dbLog("cLinkManager::ReceiveEvent event from a peer of no link dropped\n");
        return false;
    }
    uint8_t wire[cDataUnitEvent::MAX_EVENT_DATA_SIZE];
    const int32_t length = unit.GetMessage().WriteToWire(unit.GetData(), wire, sizeof(wire));
    if (length <= 0) {
        dbLog("cLinkManager::ReceiveEvent event of %d bytes does not write\n", unit.GetSize());
        return false;
    }
    // Counts events that reach the dispatch; the two refusals above return before it.
    ++mEventsReceived;
    ReceiveNetworkEvent(wire, length, senderSlot);
    return true;
}
