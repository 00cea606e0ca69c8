// The peer address record's wire form.
#include "source/common/online/on_modules/peeraddress.h"

#include <cstring>

int32_t cPeerAddress::Serialize(cPacketBuffer& buffer) const {
    int32_t written = buffer.WriteUInt64("ID", mId);
    written += buffer.WriteString("Name", mName, NAME_SIZE);
    written += buffer.WriteUInt("Addr", mAddr);
    written += buffer.WriteBytes("HwPeer", mHwPeer, HW_PEER_SIZE);
    return written;
}

bool cPeerAddress::Deserialize(cPacketBuffer& buffer) {
    mId = static_cast<uint64_t>(buffer.ReadInt64());
    const bool named = buffer.ReadString(mName, NAME_SIZE);
    mAddr = static_cast<uint32_t>(buffer.ReadInt());
    buffer.ReadBytes(mHwPeer, HW_PEER_SIZE);
    // The message that carries the record logs its refusal.
    if (!named && !buffer.HasOverrun()) buffer.Refuse();
    mIsRead = named && !buffer.IsMalformed();
    return mIsRead;
}

bool cPeerAddress::operator==(const cPeerAddress& other) const {
    return mId == other.mId && std::strncmp(mName, other.mName, NAME_SIZE) == 0 && mAddr == other.mAddr &&
           std::memcmp(mHwPeer, other.mHwPeer, HW_PEER_SIZE) == 0;
}
