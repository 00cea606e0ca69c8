// Fuzz target of what a peer sends the front-end synchroniser: byte 0 picks the reader (even: a custom
// packet handed on by the online notification, odd: a game-data request message), the rest is the
// peer's bytes. A custom packet reaches the client whole and within its 200-byte buffer or not at all; a
// request that reads has a terminated name and a peer record read within the message's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "source/common/fe/fesynchronizer.h"

namespace {

using fuzzsupport::Check;

// The online side: it only takes what the synchroniser hands the client, and owns no game.
class cPacketSink : public cFESyncServices {
public:
    bool HandPacketToClient(const uint8_t* packet, int32_t size) override {
        Check(packet != nullptr && size > 0 && size <= fesync::PACKET_BUFFER_SIZE);
        Check(std::memcmp(packet, mExpected, static_cast<size_t>(size)) == 0);
        ++mHanded;
        return true;
    }
    const uint8_t* mExpected = nullptr;
    int32_t mHanded = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const uint8_t* bytes = data + 1;
    const int32_t length = static_cast<int32_t>(size - 1);
    if ((data[0] & 1) == 0) {
        cPacketSink sink;
        sink.mExpected = bytes;
        cFESynchronizer sync(&sink);
        tOnlineNotification note;
        note.mKind = fesync::NOTIFY_CUSTOM_PACKET;
        note.mPacket = bytes;
        note.mPacketSize = length;
        Check(sync.OnOnlineNotification(note));
        Check(sink.mHanded == (length > 0 && length <= fesync::PACKET_BUFFER_SIZE ? 1 : 0));
        return 0;
    }
    fesync::tGameDataRequest request;
    if (!fesync::ReadGameDataRequest(bytes, length, &request)) return 0;
    Check(length <= fesync::PACKET_BUFFER_SIZE);
    Check(request.mType == Packet::TYPE_GAMEDATA);
    Check(std::memchr(request.mName, 0, sizeof(request.mName)) != nullptr);
    Check(request.mAddr.mIsRead);
    Check(std::memchr(request.mAddr.mName, 0, sizeof(request.mAddr.mName)) != nullptr);
    // Written again, it fits the buffer it came in.
    uint8_t again[fesync::PACKET_BUFFER_SIZE] = {};
    cPacketBuffer out(again, sizeof(again), cPacketBuffer::MODE_BINARY);
    request.Serialize(out);
    Check(!out.IsMalformed());
    return 0;
}
