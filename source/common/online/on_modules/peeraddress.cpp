// The peer address record's wire form.
#include "source/common/online/on_modules/peeraddress.h"

#include <cstring>

int32_t cPeerAddress::Serialize(cPacketBuffer& buffer) const {
    // The record whole under one bounds check when it fits.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY) {
        const int32_t length = GetNameLength();
        const int32_t size = GetWireSize(length);
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(size); run.IsValid()) {
            WriteFields(run, length);
            return size;
        }
    }
    int32_t written = buffer.WriteUInt64("ID", mId);
    written += buffer.WriteString("Name", mName, NAME_SIZE);
    written += buffer.WriteUInt("Addr", mAddr);
    written += buffer.WriteBytes("HwPeer", mHwPeer, HW_PEER_SIZE);
    return written;
}

bool cPeerAddress::Deserialize(cPacketBuffer& buffer) {
    // A record whose name ends inside its bound and whose fields all fit is read under one bounds
    // check; any other goes field by field, which finds and marks what is wrong with it.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY && buffer.GetData() != nullptr) {
        const int32_t length = MeasureWire(buffer.GetData() + buffer.GetPosition(), buffer.GetSizeRemaining());
        if (length >= 0) {
            if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(GetWireSize(length)); run.IsValid()) {
                ReadFields(run, length);
                mIsRead = !buffer.IsMalformed();
                return mIsRead;
            }
        }
    }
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
