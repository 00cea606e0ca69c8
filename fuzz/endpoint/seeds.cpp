// Writes the endpoint fuzz target's seeds with the transport's own writers: for each state the
// datagrams a peer sends there, framed as the target reads them (sender byte, length in eighths).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

namespace {

using tHeader = tReliableLayerHeader;

std::vector<uint8_t> Datagram(tHeader header, const std::vector<uint8_t>& reliable) {
    if (!reliable.empty() || header.mOffsetToUnreliableData != tHeader::NO_DATA_OFFSET)
        header.mOffsetToUnreliableData = static_cast<uint16_t>(reliable.size());
    const int32_t size = header.GetSize() + static_cast<int32_t>(reliable.size());
    header.offset = static_cast<uint16_t>(size - 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(header.GetSize()));
    header.Write(bytes.data(), header.GetSize());
    bytes.insert(bytes.end(), reliable.begin(), reliable.end());
    // Padded to whole eighths with a padding unit's worth of zeros the reader ignores.
    while (bytes.size() % 8 != 0) bytes.push_back(0);
    return bytes;
}

// The sender byte: for an endpoint, 0 its peer and 1 another address; for a layer, the sender (0 the
// peer, 1 the joiner, 2 a stranger, 3 the peer from another port) plus 4 for the second layer.
void Frame(std::vector<uint8_t>& input, const std::vector<uint8_t>& datagram, uint8_t sender = 0) {
    input.push_back(sender);
    input.push_back(static_cast<uint8_t>(datagram.size() / 8));
    input.insert(input.end(), datagram.begin(), datagram.end());
}

std::vector<uint8_t> ReliableGroup(uint16_t sequence) {
    return {0x01, 0x00, 0x00, 0x04, static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence), 1, 2, 3, 4};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_endpoint_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    // Listening: a SYN, then its final ACK, then data.
    std::vector<uint8_t> listen;
    Frame(listen, Datagram(tHeader::MakeSyn(500, 7), {}));
    Frame(listen, Datagram(tHeader::MakeAck(501, 0), {}));
    Frame(listen, Datagram(tHeader::MakeAck(501, 0), ReliableGroup(501)));
    ok = fuzzsupport::WriteSeed(folder + "/listen", 0, listen.data(), listen.size()) && ok;
    // After its SYN: a SYN alone (both connecting), a reset.
    std::vector<uint8_t> synSent;
    Frame(synSent, Datagram(tHeader::MakeSyn(500, 7), {}));
    Frame(synSent, Datagram(tHeader::MakeRstAck(0), {}));
    ok = fuzzsupport::WriteSeed(folder + "/synsent", 1, synSent.data(), synSent.size()) && ok;
    // Open: groups out of order, a repeat, a rebind, a heartbeat, and a stranger's reset.
    std::vector<uint8_t> open;
    for (uint16_t sequence : {502, 501, 501, 503})
        Frame(open, Datagram(tHeader::MakeAck(sequence, 0), ReliableGroup(sequence)));
    tHeader rebind = tHeader::MakeAck(504, 0);
    rebind.mFlags |= tHeader::FLAG_RBD;
    rebind.mNewPortNum = 2000;
    Frame(open, Datagram(rebind, {}));
    Frame(open, Datagram(tHeader::MakeHeartbeat(504), {}));
    Frame(open, Datagram(tHeader::MakeRst(504), {}), 1);
    ok = fuzzsupport::WriteSeed(folder + "/open", 2, open.data(), open.size()) && ok;
    // Closed: an ACK and a SYN, each answered with a reset.
    std::vector<uint8_t> closed;
    Frame(closed, Datagram(tHeader::MakeAck(1, 1), {}));
    Frame(closed, Datagram(tHeader::MakeSyn(9, 7), {}));
    ok = fuzzsupport::WriteSeed(folder + "/close", 3, closed.data(), closed.size()) && ok;
    // A layer with a listener and an open endpoint: the peer's data, its rebind from another port, the
    // joiner's SYN, a stranger's SYN and data, the peer's old group again.
    std::vector<uint8_t> layer;
    Frame(layer, Datagram(tHeader::MakeAck(501, 0), ReliableGroup(501)), 0);
    Frame(layer, Datagram(tHeader::MakeSyn(700, 9), {}), 1);
    Frame(layer, Datagram(tHeader::MakeSyn(800, 5), {}), 2);
    Frame(layer, Datagram(tHeader::MakeAck(502, 0), ReliableGroup(502)), 2);
    tHeader moved = tHeader::MakeAck(502, 0);
    moved.mFlags |= tHeader::FLAG_RBD;
    moved.mNewPortNum = 2001;
    Frame(layer, Datagram(moved, {}), 3);
    Frame(layer, Datagram(tHeader::MakeAck(501, 0), ReliableGroup(501)), 0);
    ok = fuzzsupport::WriteSeed(folder + "/layer", 4, layer.data(), layer.size()) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/layer_lossy", 6, layer.data(), layer.size()) && ok;
    // The joiner's connection handed over: its data to the second layer, a forged rebind to the first.
    std::vector<uint8_t> handed;
    Frame(handed, Datagram(tHeader::MakeAck(702, 0), ReliableGroup(702)), 1 | 4);
    Frame(handed, Datagram(tHeader::MakeAck(702, 0), ReliableGroup(702)), 1);
    tHeader forged = tHeader::MakeAck(502, 0);
    forged.mFlags |= tHeader::FLAG_RBD;
    forged.mNewPortNum = 2000;
    Frame(handed, Datagram(forged, {}), 2);
    ok = fuzzsupport::WriteSeed(folder + "/handed", 5, handed.data(), handed.size()) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/handed_lossy", 7, handed.data(), handed.size()) && ok;
    return ok ? 0 : 1;
}
