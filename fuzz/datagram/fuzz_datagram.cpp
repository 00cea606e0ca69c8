// Fuzz target of a received datagram of the co-op transport: byte 0 picks the reader, the rest is the
// bytes as they came off the socket. Reader 0 walks them as one part of data units, rebuilding every
// unit in the transport's receive storage, writing it again and describing it; reader 1 takes them as
// a whole datagram: the header's reader first, then the walks of its reliable and unreliable parts.
// Nothing may read or write outside the bytes, and every part and unit taken must lie inside them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

namespace {

using fuzzsupport::Check;

const tUnitAddress SENDER{0x7F000002u, 40001};

void WalkUnits(const uint8_t* part, int32_t length) {
    cDataUnitWalker walk(part, length, SENDER);
    int32_t covered = 0;
    while (cDataUnit* unit = walk.Next()) {
        Check(walk.GetUnitOffset() == covered);
        Check(walk.GetUnitLength() == unit->GetTotalSize() && walk.GetUnitLength() >= cDataUnit::GetHeaderLen());
        covered += walk.GetUnitLength();
        Check(covered <= length);
        Check(unit->GetType() >= 0 && unit->GetType() < NUM_DATA_UNIT_KINDS);
        // Written again for its sender: never more than its total size.
        unit->SetHeaderAndAddrs(&SENDER, 1, unit->GetSize(), unit->GetType());
        uint8_t again[RECEIVED_UNIT_STORAGE_SIZE];
        const int32_t room = unit->GetTotalSize() < static_cast<int32_t>(sizeof(again))
                                 ? unit->GetTotalSize()
                                 : static_cast<int32_t>(sizeof(again));
        const int32_t written = unit->Pack(SENDER, again, room);
        Check(written <= room);
        char text[256];
        const int32_t shown = unit->ToString(text, sizeof(text));
        Check(shown < static_cast<int32_t>(sizeof(text)));
        if (shown >= 0) Check(std::strlen(text) == static_cast<size_t>(shown));
    }
    char text[256];
    const int32_t shown = DecipherEvent(part, length, text, sizeof(text));
    if (shown >= 0) Check(std::strlen(text) == static_cast<size_t>(shown));
}

void ReadDatagram(const uint8_t* datagram, int32_t length) {
    tReliableLayerHeader header;
    if (!header.Read(datagram, length)) return;
    Check(header.mNumSelectiveAckNum <= tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS);
    Check(header.GetSize() <= length);
    Check(header.GetReliableStart() + header.GetReliableLength() == header.GetUnreliableStart());
    Check(header.GetUnreliableStart() + header.GetUnreliableLength() <= length);
    WalkUnits(datagram + header.GetReliableStart(), header.GetReliableLength());
    WalkUnits(datagram + header.GetUnreliableStart(), header.GetUnreliableLength());
    uint8_t again[tReliableLayerHeader::SYN_SIZE + tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS];
    Check(header.Write(again, sizeof(again)) == header.GetSize());
    char text[160];
    header.Describe(text, sizeof(text));
    Check(std::strlen(text) < sizeof(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    // A datagram is at most a few kilobytes: larger inputs only repeat what smaller ones reach.
    if (size < 1 || size > 4096) return 0;
    const uint8_t* bytes = data + 1;
    const int32_t length = static_cast<int32_t>(size - 1);
    switch (data[0] % 2) {
        case 1: ReadDatagram(bytes, length); break;
        default: WalkUnits(bytes, length); break;
    }
    return 0;
}
