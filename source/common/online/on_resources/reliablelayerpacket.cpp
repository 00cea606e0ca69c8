// The reliable-layer header's wire form: the leading offset little-endian, every other field big-endian
// through the packet buffer, the peer id only with SYN, then the acknowledgement bytes and a pad byte.
#include "source/common/online/on_resources/reliablelayerpacket.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/core/packetbuffer.h"

namespace {

// Indexed by bit number in GetFlagText, so entry n must stay the name of the flag with value 1 <<
// n.
constexpr const char* FLAG_NAMES[8] = {"SYN", "ACK", "RST", "NUL", "HTB", "RBD", "RTT", "BWM"};

// A probe number has five bits of the shared 16-bit field (bits 1 to 5). A larger one would spill
// into the value that starts at bit 6.
int32_t ClampProbeNumber(int32_t number) { return number < 0 ? 0 : (number > 31 ? 31 : number); }

// Ten bits are left above bit 6: 1023 << 6 is 65472, the largest value that still fits the 16-bit
// field.
int32_t Clamp1023(int32_t value) { return value < 0 ? 0 : (value > 1023 ? 1023 : value); }

// Marks the header as having no data part. Read accepts that mark only when the datagram ends with
// the header, so nothing may be appended to a control header while the mark stands.
tReliableLayerHeader MakeControl(uint8_t flags, uint16_t seq, uint16_t ack, uint64_t peerId) {
    tReliableLayerHeader header;
    header.mFlags = flags;
    header.mSequenceNum = seq;
    header.mCumulativeAckNum = ack;
    header.mPeerId = peerId;
    header.mOffsetToUnreliableData = tReliableLayerHeader::NO_DATA_OFFSET;
    return header;
}

}  // namespace

// The offset counts from behind its own two bytes, so the data ends at offset + 2 from the start
// of the datagram. An end at or before the start gives 0, never a negative length.
int32_t tReliableLayerHeader::GetUnreliableLength() const {
    if (mOffsetToUnreliableData == NO_DATA_OFFSET) return 0;
    const int32_t end = offset + 2;
    return end > GetUnreliableStart() ? end - GetUnreliableStart() : 0;
}

// Returns the bytes written, or 0 when the buffer is missing or too small, or the packet overran.
int32_t tReliableLayerHeader::Write(uint8_t* buffer, int32_t capacity) const {
    if (buffer == nullptr || capacity < GetSize()) return 0;
    cPacketBuffer packet(buffer, capacity, cPacketBuffer::MODE_BINARY);
    // Only moves the packet past the two offset bytes, which are then set directly because the
    // packet would write them big-endian.
    packet.WriteUShort("offset", 0);
    // The one field in host order: the little-endian machines of the game write it as they hold it.
    buffer[0] = static_cast<uint8_t>(offset & 0xFF);
    buffer[1] = static_cast<uint8_t>(offset >> 8);
    packet.WriteByte("mFlags", mFlags);
    packet.WriteByte("mPadding", mPadding);
    packet.WriteUShort("mSequenceNum", mSequenceNum);
    packet.WriteUShort("mCumulativeAckNum", mCumulativeAckNum);
    packet.WriteUShort("mNewPortNum", mNewPortNum);
    packet.WriteUShort("mOffsetToUnreliableData", mOffsetToUnreliableData);
    // A SYN carries no acknowledgements: its size is fixed, and its count says so.
    const int32_t limited = mNumSelectiveAckNum > MAX_NUM_SELECTIVE_ACKS ? MAX_NUM_SELECTIVE_ACKS : mNumSelectiveAckNum;
    const int32_t written = (mFlags & FLAG_SYN) ? 0 : limited;
    packet.WriteUShort("num_sel_ack_num", static_cast<uint32_t>(written));
    if (mFlags & FLAG_SYN) packet.WriteUInt64("mPeerId", mPeerId);
    for (int32_t n = 0; n < written; ++n) packet.WriteByte("mSelectiveAck", mSelectiveAck[n]);
    // Keeps the header's length even: three acknowledgements take four bytes. Read counts the same
    // pad byte, so the two must change together.
    if (written & 1) packet.WriteByte("pad", 0);
    return packet.HasOverrun() ? 0 : packet.GetPosition();
}

// On false the header keeps its former contents, since no member is touched before the last check.
bool tReliableLayerHeader::Read(const uint8_t* buffer, int32_t length) {
    if (buffer == nullptr || length < BASE_SIZE) {
        dbLog("tReliableLayerHeader::Read - a datagram of %d bytes holds no header, dropped\n", length);
        return false;
    }
    // Read into locals and stored field by field once every check holds: a copy of a whole record
    // after the decode stalls on its own fresh stores, and this runs for every datagram.
    cPacketBuffer packet(const_cast<uint8_t*>(buffer), length, cPacketBuffer::MODE_BINARY);
    const uint16_t offsetField = static_cast<uint16_t>(buffer[0] | (buffer[1] << 8));
    // Skips the two bytes decoded above; the packet's big-endian reading of them is of no use.
    packet.ReadUShort();
    const uint8_t flags = packet.ReadByte();
    const uint8_t padding = packet.ReadByte();
    const uint16_t sequence = packet.ReadUShort();
    const uint16_t cumulative = packet.ReadUShort();
    const uint16_t port = packet.ReadUShort();
    const uint16_t reliableOffset = packet.ReadUShort();
    const uint16_t selectiveCount = packet.ReadUShort();
    // Read only with SYN, as Write does; without the flag these bytes are already acknowledgements
    // or data.
    const uint64_t peerId = (flags & FLAG_SYN) ? static_cast<uint64_t>(packet.ReadInt64()) : 0;
    if (selectiveCount > MAX_NUM_SELECTIVE_ACKS) {
        // A peer's count, not this machine's fault: logged with the check's text, never raised.
        dbLog(
            "tReliableLayerHeader::Read - mNumSelectiveAckNum <= MAX_NUM_SELECTIVE_ACKS && \"sender tries to ack too "
            "many additional seq #. Abort this process, the offset into data will be incorrect just bail\" (%u), "
            "dropped\n",
            selectiveCount);
        return false;
    }
    const int32_t size = (flags & FLAG_SYN) ? SYN_SIZE : BASE_SIZE + selectiveCount + (selectiveCount & 1);
    // The overrun catches a SYN cut off inside its peer id. The size check covers the
    // acknowledgement bytes, which are read only further down, where the overrun is not tested
    // again.
    if (packet.HasOverrun() || size > length) {
        dbLog("tReliableLayerHeader::Read - a datagram of %d bytes is shorter than its %d-byte header, dropped\n",
              length, size);
        return false;
    }
    // The parts must lie inside the datagram, in their order: the reliable units, then the unreliable
    // ones up to where the offset ends them. A control header alone may keep its unassembled mark.
    const int32_t end = offsetField + 2;
    const bool alone = reliableOffset == NO_DATA_OFFSET && length == size;
    // With a 16-byte header, a reliable part of 100 and an offset of 198, the unreliable units run
    // from byte 116 to byte 200, so the datagram needs at least 200 bytes. A start equal to the
    // end is valid and means no unreliable units.
    const int32_t dataStart = size + (reliableOffset == NO_DATA_OFFSET ? 0 : reliableOffset);
    if (!alone && (reliableOffset == NO_DATA_OFFSET || end > length || dataStart > end)) {
        dbLog(
            "tReliableLayerHeader::Read - offset %u and reliable part %u do not fit a datagram of %d bytes, dropped\n",
            offsetField, reliableOffset, length);
        return false;
    }
    offset = offsetField;
    mFlags = flags;
    mPadding = padding;
    mSequenceNum = sequence;
    mCumulativeAckNum = cumulative;
    mNewPortNum = port;
    mOffsetToUnreliableData = reliableOffset;
    mNumSelectiveAckNum = selectiveCount;
    mPeerId = peerId;
    // A SYN's bytes after the fields are its peer id: no acknowledgement is read from them.
    const int32_t acknowledgements = (flags & FLAG_SYN) ? 0 : selectiveCount;
    // Clears what an earlier datagram left when the same header object is read into again.
    std::memset(mSelectiveAck, 0, sizeof(mSelectiveAck));
    for (int32_t n = 0; n < acknowledgements; ++n) mSelectiveAck[n] = packet.ReadByte();
    return true;
}

void tReliableLayerHeader::GetFlagText(char* text, int32_t capacity) const {
    if (text == nullptr || capacity <= 0) return;
    // Leaves an empty string when no flag is set, as the loop then writes nothing.
    std::memset(text, 0, capacity < 4 ? static_cast<size_t>(capacity) : 4u);
    int32_t used = 0;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (!(mFlags & (1u << bit)) || used >= capacity - 1) continue;
        const int32_t written =
            std::snprintf(text + used, static_cast<size_t>(capacity - used), "%s ", FLAG_NAMES[bit]);
        // snprintf returns the length it wanted, not what it stored. With a capacity of 6, "SYN "
        // uses 4 and "ACK " is cut, so used becomes 5 and the remaining names are skipped.
        if (written > 0) used += written < capacity - used ? written : capacity - used - 1;
    }
}

// Not const, because it refreshes mText, and does so even when no text is asked for. The peer id
// is chosen by its value, not by the SYN flag.
void tReliableLayerHeader::Describe(char* text, int32_t capacity) {
    GetFlagText(mText, sizeof(mText));
    if (text == nullptr || capacity <= 0) return;
    if (mPeerId != 0)
        std::snprintf(text, static_cast<size_t>(capacity),
                      "(%s) seq num %u ack num %u offset %d NumSelAck %d mNewPortNum %u peerid %16" PRIx64, mText,
                      mSequenceNum, mCumulativeAckNum, mOffsetToUnreliableData, mNumSelectiveAckNum, mNewPortNum,
                      mPeerId);
    else
        std::snprintf(text, static_cast<size_t>(capacity),
                      "(%s) seq num %u ack num %u offset %d NumSelAck %d mNewPortNum %u no peer id", mText,
                      mSequenceNum, mCumulativeAckNum, mOffsetToUnreliableData, mNumSelectiveAckNum, mNewPortNum);
}

tReliableLayerHeader tReliableLayerHeader::MakeSyn(uint16_t isn, uint64_t peerId) {
    return MakeControl(FLAG_SYN, isn, 0, peerId);
}

tReliableLayerHeader tReliableLayerHeader::MakeSynAck(uint16_t isn, uint16_t ack, uint64_t peerId) {
    return MakeControl(FLAG_SYN | FLAG_ACK, isn, ack, peerId);
}

tReliableLayerHeader tReliableLayerHeader::MakeAck(uint16_t seq, uint16_t ack) {
    return MakeControl(FLAG_ACK, seq, ack, 0);
}

tReliableLayerHeader tReliableLayerHeader::MakeRst(uint16_t seq) { return MakeControl(FLAG_RST, seq, 0, 0); }

// The sequence number stays 0; only the acknowledgement number carries information.
tReliableLayerHeader tReliableLayerHeader::MakeRstAck(uint16_t ack) {
    return MakeControl(FLAG_RST | FLAG_ACK, 0, ack, 0);
}

tReliableLayerHeader tReliableLayerHeader::MakeHeartbeat(uint16_t seq) { return MakeControl(FLAG_HTB, seq, 0, 0); }

// The probe travels in mNewPortNum, so it replaces a port or an earlier probe there. Bit 0 clear
// marks a start, set an answer: number 5 is stored as 10.
void tReliableLayerHeader::SetRTTStart(int32_t number) {
    mFlags |= FLAG_RTT;
    mNewPortNum = static_cast<uint16_t>(ClampProbeNumber(number) << 1);
}

// The holding time is kept in steps of 2 ms, up to 2046. Number 5 held for 300 ms gives 150 << 6 |
// 5 << 1 | 1, which is 9611; 301 ms gives the same.
void tReliableLayerHeader::SetRTTAnswer(int32_t number, int32_t holdingMs) {
    mFlags |= FLAG_RTT;
    mNewPortNum = static_cast<uint16_t>((Clamp1023(holdingMs / 2) << 6) | (ClampProbeNumber(number) << 1) | 1);
}

// Shifting by 5 instead of 6 doubles the stored half, and the mask drops the number's top bit that
// comes along: 9611 gives 5 and 300. Neither the flag nor bit 0 is tested here, so the caller must
// know that it holds an answer.
void tReliableLayerHeader::GetRTTAnswer(int32_t* number, int32_t* holdingMs) const {
    if (number != nullptr) *number = (mNewPortNum >> 1) & 0x1F;
    if (holdingMs != nullptr) *holdingMs = (mNewPortNum >> 5) & 0x7FE;
}

// Unlike the RTT holding time, the milliseconds are stored whole, so they stop at 1023. Number 3
// with 100 ms gives 6406, bit 0 clear.
void tReliableLayerHeader::SetBandwidthProbe(int32_t number, int32_t ms) {
    mFlags |= FLAG_BWM;
    mNewPortNum = static_cast<uint16_t>((Clamp1023(ms) << 6) | (ClampProbeNumber(number) << 1));
}

// Same layout as the probe with bit 0 set: number 3 and 500 kbps give 32007. Rates above 1023 kbps
// are sent as 1023.
void tReliableLayerHeader::SetBandwidthReport(int32_t number, int32_t kbps) {
    mFlags |= FLAG_BWM;
    mNewPortNum = static_cast<uint16_t>((Clamp1023(kbps) << 6) | (ClampProbeNumber(number) << 1) | 1);
}
