// The peer address record: the one description of a machine of a session that travels inside the
// connect, update and client-event messages, written and read through its own operations.
#pragma once

#include <cstdint>

#include "source/common/core/packetbuffer.h"

class cPeerAddress {
public:
    static constexpr int32_t NAME_SIZE = 16;
    static constexpr int32_t HW_PEER_SIZE = 36;
    // The largest wire form: the id, a name of 15 characters and its terminator, the address and the
    // platform's peer bytes.
    static constexpr int32_t MAX_WIRE_SIZE = 8 + NAME_SIZE + 4 + HW_PEER_SIZE;

    // The bytes written ("ID", "Name", "Addr", "HwPeer").
    int32_t Serialize(cPacketBuffer& buffer) const;
    // False, with the buffer refused, for a name that is not terminated within its 16 bytes; the
    // buffer's overrun mark tells of bytes that ended first.
    bool Deserialize(cPacketBuffer& buffer);
    bool operator==(const cPeerAddress& other) const;

    uint64_t mId = 0;
    char mName[NAME_SIZE] = {};
    uint32_t mAddr = 0;
    uint8_t mHwPeer[HW_PEER_SIZE] = {};
    // Set once the record was read from a message.
    bool mIsRead = false;
};
