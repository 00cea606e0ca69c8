// Writes the synchroniser packet target's seeds: a custom packet at the buffer's size and one past it,
// and game-data requests of our own writer, whole and cut short.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/fe/fesynchronizer.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_fesyncpacket_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    const std::vector<uint8_t> packet(fesync::PACKET_BUFFER_SIZE + 1, 0x5A);
    ok = fuzzsupport::WriteSeed(folder + "/packet_full", 0, packet.data(), fesync::PACKET_BUFFER_SIZE) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/packet_over", 0, packet.data(), packet.size()) && ok;
    fesync::tGameDataRequest request;
    request.mRequestId = 3;
    std::strcpy(request.mName, "Partner");
    request.mAddr.mId = 0x1122334455667788ull;
    std::strcpy(request.mAddr.mName, "peer");
    request.mAddr.mAddr = 0xC0A80002u;
    uint8_t bytes[fesync::PACKET_BUFFER_SIZE] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    request.Serialize(buffer);
    const size_t size = static_cast<size_t>(buffer.GetPosition());
    ok = fuzzsupport::WriteSeed(folder + "/request", 1, bytes, size) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/request_cut", 1, bytes, size / 2) && ok;
    return ok ? 0 : 1;
}
