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

    // The record without its name: ID, Addr and HwPeer.
    static constexpr int32_t FIXED_WIRE_SIZE = 8 + 4 + HW_PEER_SIZE;

    // The bytes written ("ID", "Name", "Addr", "HwPeer").
    int32_t Serialize(cPacketBuffer& buffer) const;

    // The binary form inside a run that a message claims for several fields at once, so that a
    // message carrying records takes them under its own bounds check. The name as the string field
    // writes it: cut to NAME_SIZE - 1 characters (the whole array is searched, one block) and
    // terminated.
    [[gnu::always_inline]] int32_t GetNameLength() const {
        const int32_t found = static_cast<int32_t>(TextLength(mName, NAME_SIZE));
        return found < NAME_SIZE - 1 ? found : NAME_SIZE - 1;
    }
    [[gnu::always_inline]] static int32_t GetWireSize(int32_t nameLength) { return FIXED_WIRE_SIZE + nameLength + 1; }
    [[gnu::always_inline]] void WriteFields(cPacketBuffer::cFieldRun& run, int32_t nameLength) const {
        run.WriteUInt64("ID", mId);
        run.WriteBytes("Name", reinterpret_cast<const uint8_t*>(mName), nameLength);
        run.WriteByte("Name", 0);
        run.WriteUInt("Addr", mAddr);
        run.WriteBytes("HwPeer", mHwPeer, HW_PEER_SIZE);
    }
    // The name length of a whole record at the bytes, room of them readable, whose name ends inside
    // its bound; -1 for any other, which only the field-by-field reading can judge.
    [[gnu::always_inline]] static int32_t MeasureWire(const uint8_t* bytes, int32_t room) {
        const int32_t nameRoom = room - FIXED_WIRE_SIZE;
        if (bytes == nullptr || nameRoom <= 0) return -1;
        const int32_t examined = nameRoom < NAME_SIZE ? nameRoom : NAME_SIZE;
        const int32_t length = static_cast<int32_t>(TextLength(bytes + 8, static_cast<size_t>(examined)));
        return length < examined ? length : -1;
    }
    // A record MeasureWire found whole, from a run of at least its wire size; marks it read.
    [[gnu::always_inline]] void ReadFields(cPacketBuffer::cFieldRun& run, int32_t nameLength) {
        mId = run.ReadUInt64();
        // The name with its terminator; the bytes of mName after it stay as they were.
        run.ReadBytes(reinterpret_cast<uint8_t*>(mName), nameLength + 1);
        mAddr = run.ReadUInt();
        run.ReadBytes(mHwPeer, HW_PEER_SIZE);
        mIsRead = true;
    }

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
