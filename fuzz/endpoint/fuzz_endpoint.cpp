// Fuzz target of the reliable layer's endpoint: byte 0 drives a fresh endpoint into a state (listening,
// after its SYN, open after the handshake, closed after a reset), then the rest is datagrams, each a
// byte whose low bit says whether it comes from the peer's address or another one, a length byte (in
// eighths) and that many bytes. Nothing may crash; the state may change only along the connection's
// transitions; once the endpoint has a peer, a datagram from another address changes nothing; and every
// unit the receive stream hands on lies inside what the peer sent.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"

namespace {

using fuzzsupport::Check;
using tHeader = tReliableLayerHeader;

const uint8_t PEER[4] = {10, 0, 0, 2};
const uint8_t OTHER[4] = {10, 0, 0, 3};
constexpr uint16_t PEER_PORT = 2000;
constexpr uint16_t PEER_ISN = 500;

bool Deliver(cEndPoint2& endpoint, tHeader header, const uint8_t from[4], uint16_t port) {
    header.offset = static_cast<uint16_t>(header.GetSize() - 2);
    uint8_t bytes[64];
    const int32_t size = header.Write(bytes, sizeof(bytes));
    return endpoint.HandleIncomingData(bytes, size, from, port, 0);
}

// The moves the connection allows from each state (besides staying).
bool Allowed(int32_t from, int32_t to) {
    if (from == to || to == cEndPoint2::STATE_ERROR) return true;
    switch (from) {
        case cEndPoint2::STATE_LISTEN: return to == cEndPoint2::STATE_SYN_RECVD;
        case cEndPoint2::STATE_SYN_SENT:
            return to == cEndPoint2::STATE_OPEN || to == cEndPoint2::STATE_SYN_RECVD || to == cEndPoint2::STATE_CLOSE;
        case cEndPoint2::STATE_SYN_RECVD:
            return to == cEndPoint2::STATE_OPEN || to == cEndPoint2::STATE_CLOSE || to == cEndPoint2::STATE_LISTEN;
        case cEndPoint2::STATE_OPEN: return to == cEndPoint2::STATE_CLOSE_WAIT;
        default: return false;
    }
}

struct tRig {
    tRig() : manager(0, 4, 200, nullptr), timers(0, 16, cTimerManager::ID_BASE, nullptr) {
        own = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "own", tNetSimRecord()));
        peer = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "peer", tNetSimRecord()));
        tMockConfiguration configuration;
        configuration.mRingCapacity = 1 << 16;
        own->Adopt(&configuration);
        peer->Adopt(&configuration);
        own->SetPeer(peer);
        peer->SetPeer(own);
        client.SetLocalPeerId(0x42);
        SetActiveSessionClient(&client);
    }
    ~tRig() { SetActiveSessionClient(nullptr); }
    // What the endpoint sent is read and dropped: only the endpoint's own checks matter here.
    void Drain() {
        uint8_t datagram[2048];
        for (int32_t n = 0; n < 64; ++n) {
            int32_t length = 0;
            uint8_t from[4];
            uint16_t port = 0, signalling = 0;
            peer->RecvDataFrom(datagram, sizeof(datagram), &length, from, &port, &signalling);
            if (length <= 0) return;
        }
    }
    cSocketManager manager;
    cTimerManager timers;
    cP2PClient client;
    cMockSocket* own = nullptr;
    cMockSocket* peer = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1 || size > 8192) return 0;
    tRig rig;
    cEndPoint2 endpoint;
    cEndPoint2::tAllocInfo alloc;
    alloc.mTimerManager = &rig.timers;
    if (!endpoint.Allocate(alloc) || !endpoint.Init(cEndPoint2::tInitInfo())) return 0;
    const uint16_t isn = endpoint.GetInitialSendSequence();
    switch (data[0] % 4) {
        case 0: endpoint.Listen(nullptr); break;
        case 1: endpoint.Connect(PEER, PEER_PORT, 0); break;
        case 2:
            endpoint.Connect(PEER, PEER_PORT, 0);
            Deliver(endpoint, tHeader::MakeSynAck(PEER_ISN, isn, 7), PEER, PEER_PORT);
            Check(endpoint.GetState() == cEndPoint2::STATE_OPEN);
            break;
        default:
            endpoint.Connect(PEER, PEER_PORT, 0);
            Deliver(endpoint, tHeader::MakeRstAck(isn), PEER, PEER_PORT);
            Check(endpoint.GetState() == cEndPoint2::STATE_CLOSE);
            break;
    }
    size_t at = 1;
    while (at + 2 <= size) {
        const bool fromPeer = (data[at] & 1) == 0;
        const size_t length = data[at + 1] * 8u;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        const int32_t before = endpoint.GetState();
        const uint16_t cumulative = endpoint.GetReceivedCumulative();
        const int32_t stored = endpoint.GetRecvStream().GetCount();
        const uint8_t* from = fromPeer ? PEER : OTHER;
        // A listener adopts whoever comes first; after that, anyone else is a stranger.
        const bool stranger = endpoint.GetPeerAddress()[0] != 0 && std::memcmp(from, endpoint.GetPeerAddress(), 4) != 0;
        const bool taken = endpoint.HandleIncomingData(data + at, static_cast<int32_t>(take), from, PEER_PORT, 0);
        at += take;
        Check(Allowed(before, endpoint.GetState()));
        if (stranger) {
            Check(!taken);
            Check(endpoint.GetState() == before && endpoint.GetReceivedCumulative() == cumulative &&
                  endpoint.GetRecvStream().GetCount() == stored);
        }
        endpoint.UpdateMisc();
        endpoint.SendDataPacket(rig.own, 0.016f);
        rig.Drain();
        // Every unit handed on has its header and the size it claims, all of it from the peer's bytes.
        while (const tRecvUnitRecord* record = endpoint.GetRecvStream().Dequeue()) {
            tDataUnitHeader unit;
            Check(unit.Read(cReliableLayerPacketQueue::GetData(record), cDataUnit::GetHeaderLen()));
            Check(unit.mSize == record->mSize && record->mSize > 0 && record->mSize < cEndPoint2::MAX_DATAGRAM);
        }
    }
    return 0;
}
