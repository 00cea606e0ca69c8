// The peer address record's wire form.
#include "source/common/online/on_modules/peeraddress.h"

#include <cstring>

namespace {
// The record without its name: ID, Addr and HwPeer.
constexpr int32_t FIXED_WIRE_SIZE = 8 + 4 + cPeerAddress::HW_PEER_SIZE;
}  // namespace

int32_t cPeerAddress::Serialize(cPacketBuffer& buffer) const {
    // The record whole under one bounds check when it fits; the name as the string field writes it,
    // cut to NAME_SIZE - 1 characters and terminated.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY) {
        const int32_t length = static_cast<int32_t>(strnlen(mName, NAME_SIZE - 1));
        const int32_t size = FIXED_WIRE_SIZE + length + 1;
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(size); run.IsValid()) {
            run.WriteUInt64("ID", mId);
            run.WriteBytes("Name", reinterpret_cast<const uint8_t*>(mName), length);
            run.WriteByte("Name", 0);
            run.WriteUInt("Addr", mAddr);
            run.WriteBytes("HwPeer", mHwPeer, HW_PEER_SIZE);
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
    const int32_t nameRoom = buffer.GetSizeRemaining() - FIXED_WIRE_SIZE;
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY && buffer.GetData() != nullptr && nameRoom > 0) {
        const uint8_t* name = buffer.GetData() + buffer.GetPosition() + 8;
        const void* zero = std::memchr(name, 0, static_cast<size_t>(nameRoom < NAME_SIZE ? nameRoom : NAME_SIZE));
        if (zero != nullptr) {
            const int32_t length = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - name);
            if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(FIXED_WIRE_SIZE + length + 1); run.IsValid()) {
                mId = run.ReadUInt64();
                // The name with its terminator; the bytes of mName after it stay as they were.
                std::memcpy(mName, name, static_cast<size_t>(length) + 1);
                run.Skip(length + 1);
                mAddr = run.ReadUInt();
                run.ReadBytes(mHwPeer, HW_PEER_SIZE);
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
