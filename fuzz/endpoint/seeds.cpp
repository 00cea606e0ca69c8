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

void Frame(std::vector<uint8_t>& input, const std::vector<uint8_t>& datagram, bool fromPeer = true) {
    input.push_back(fromPeer ? 0 : 1);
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
    Frame(open, Datagram(tHeader::MakeRst(504), {}), false);
    ok = fuzzsupport::WriteSeed(folder + "/open", 2, open.data(), open.size()) && ok;
    // Closed: an ACK and a SYN, each answered with a reset.
    std::vector<uint8_t> closed;
    Frame(closed, Datagram(tHeader::MakeAck(1, 1), {}));
    Frame(closed, Datagram(tHeader::MakeSyn(9, 7), {}));
    ok = fuzzsupport::WriteSeed(folder + "/close", 3, closed.data(), closed.size()) && ok;
    return ok ? 0 : 1;
}
