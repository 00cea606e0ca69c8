// Fuzz target of the reliable layer's endpoint and of the layer over it. Byte 0 modulo 8:
// - 0 to 3 drive a fresh endpoint into a state (listening, after its SYN, open after the handshake,
//   closed after a reset); the rest is datagrams, each a byte whose low bit says whether it comes from
//   the peer's address or another one, a length byte (in eighths) and that many bytes.
// - 4 to 7 build a layer on a mock socket with a listening endpoint (its acceptor lets in the joiner
//   only) and an open one (connected to the peer); 5 and 7 have the joiner's connection opened and
//   handed over to a second layer, whose rebind the joiner has not heard yet; 6 and 7 switch the
//   network simulator on. The rest is datagrams, each a byte naming the sender (the peer, the joiner,
//   a stranger, the peer from another port) and the layer it is sent to, a length byte and the bytes.
// Nothing may crash; an endpoint's state may change only along the connection's transitions; once an
// endpoint has a peer, a datagram from another address changes nothing of it (the sender rule); and
// every unit handed on lies inside what the peer sent.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/timer.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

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

// ---- The layer ----

const uint8_t JOINER[4] = {10, 0, 0, 4};
constexpr uint16_t JOINER_PORT = 3000;
constexpr uint16_t OTHER_PORT = 2001;
constexpr uint16_t LAYER_PORT = 5679;
constexpr int32_t NUM_SENDERS = 4;

// Lets in the joiner's SYN only, as the session's listener does.
class cJoinerOnly : public cEndPointAcceptor {
public:
    bool LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t, const tReliableLayerHeader& header) override {
        return (header.mFlags & tHeader::FLAG_SYN) != 0 && std::memcmp(address, JOINER, 4) == 0 &&
               dataPort == JOINER_PORT;
    }
};

// What one endpoint was before a datagram, to see what the datagram changed.
struct tSeen {
    void Take(cEndPoint2* endpoint) {
        present = endpoint != nullptr;
        if (!present) return;
        std::memcpy(address, endpoint->GetPeerAddress(), 4);
        port = endpoint->GetDataPort();
        state = endpoint->GetState();
        cumulative = endpoint->GetReceivedCumulative();
        stored = endpoint->GetRecvStream().GetCount();
    }
    bool Same(cEndPoint2* endpoint) const {
        return endpoint != nullptr && std::memcmp(address, endpoint->GetPeerAddress(), 4) == 0 &&
               port == endpoint->GetDataPort() && state == endpoint->GetState() &&
               cumulative == endpoint->GetReceivedCumulative() && stored == endpoint->GetRecvStream().GetCount();
    }
    bool present = false;
    uint8_t address[4] = {};
    uint16_t port = 0;
    int32_t state = 0;
    uint16_t cumulative = 0;
    int32_t stored = 0;
};

struct tLayerRig {
    tLayerRig() : manager(0, 16, 200, nullptr), timers(0, 64, cTimerManager::ID_BASE, nullptr) {
        for (int32_t n = 0; n < NUM_SENDERS; ++n) {
            senders[n] = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "sender", tNetSimRecord()));
            tMockConfiguration configuration;
            configuration.mRingCapacity = 1 << 16;
            std::memcpy(configuration.mOwnAddress, addresses[n], 4);
            configuration.mOwnPortNetworkOrder = static_cast<uint16_t>((ports[n] >> 8) | (ports[n] << 8));
            senders[n]->Adopt(&configuration);
        }
        client.SetLocalPeerId(0x42);
        SetActiveSessionClient(&client);
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &timers;
        allocated = pool.AllocateAll(alloc);
    }
    ~tLayerRig() {
        for (cReliableLayer*& layer : layers) {
            delete layer;
            layer = nullptr;
        }
        pool.FreeAll();
        SetActiveSessionClient(nullptr);
    }
    cReliableLayer* Make(const char* name) {
        cReliableLayer::tConstruction construction;
        construction.mSocketManager = &manager;
        construction.mPool = &pool;
        std::snprintf(construction.mName, sizeof(construction.mName), "%s", name);
        auto* layer = new cReliableLayer(construction);
        cReliableLayer::tInit init;
        init.mSocketKind = SOCKET_TYPE_MOCK;
        init.mRetransmitTime = 100.0f;
        init.mHeartBeatExpireTime = 4700.0f;
        init.mMaxConnectionTime = 10000.0f;
        init.mRecvBudget = 2528;
        init.mPiggybackShare = 0.2f;
        layer->Init(init);
        return layer;
    }
    // The layer's mock socket gets its ring once the layer has made it.
    static void Ready(cReliableLayer& layer) {
        auto* socket = static_cast<cMockSocket*>(layer.GetSocket());
        if (socket == nullptr || socket->GetRing() == nullptr || socket->GetRing()->GetCapacity() > 0) return;
        tMockConfiguration configuration;
        configuration.mRingCapacity = 1 << 16;
        socket->Adopt(&configuration);
    }
    // One datagram from the sender into the layer's socket, read by the layer in its frame; what the
    // layers send is read and dropped.
    void Deliver(cReliableLayer& layer, int32_t sender, const uint8_t* bytes, int32_t length) {
        auto* socket = static_cast<cMockSocket*>(layer.GetSocket());
        if (socket == nullptr) return;
        senders[sender]->SetPeer(socket);
        socket->SetPeer(senders[sender]);
        int32_t sent = 0;
        if (length > 0) senders[sender]->SendData(bytes, length, &sent);
        layer.UpdateMiscAndRecv();
    }
    void Pump() {
        for (cReliableLayer* layer : layers)
            if (layer != nullptr) layer->UpdateSend();
        uint8_t datagram[2048];
        for (cMockSocket* sender : senders)
            for (int32_t n = 0; n < 64; ++n) {
                int32_t length = 0;
                if (!sender->RecvData(datagram, sizeof(datagram), &length) || length <= 0) break;
            }
    }
    void DeliverHeader(cReliableLayer& layer, int32_t sender, tHeader header) {
        header.offset = static_cast<uint16_t>(header.GetSize() - 2);
        uint8_t bytes[64];
        Deliver(layer, sender, bytes, header.Write(bytes, sizeof(bytes)));
        Pump();
    }
    cSocketManager manager;
    cTimerManager timers;
    cP2PClient client;
    cEndPointPool pool;
    bool allocated = false;
    cMockSocket* senders[NUM_SENDERS] = {};
    const uint8_t* addresses[NUM_SENDERS] = {PEER, JOINER, OTHER, PEER};
    const uint16_t ports[NUM_SENDERS] = {PEER_PORT, JOINER_PORT, PEER_PORT, OTHER_PORT};
    // The listening layer and the layer that takes the joiner's connection over.
    cReliableLayer* layers[2] = {};
    cJoinerOnly acceptor;
};

int RunLayer(const uint8_t* data, size_t size) {
    tLayerRig rig;
    if (!rig.allocated) return 0;
    SeedRand(3, data[0]);
    const int32_t mode = data[0] % 8;
    cReliableLayer& listener = *(rig.layers[0] = rig.Make("listener"));
    if (!listener.Listen(&rig.acceptor, LAYER_PORT)) return 0;
    tLayerRig::Ready(listener);
    if (!listener.Connect(1000, PEER, PEER_PORT, 0)) return 0;
    cEndPoint2* open = listener.GetEndPoint(1);
    Check(open != nullptr && listener.GetEndPoint(0) != nullptr);
    rig.Pump();
    rig.DeliverHeader(listener, 0, tHeader::MakeSynAck(PEER_ISN, open->GetInitialSendSequence(), 7));
    Check(open->GetState() == cEndPoint2::STATE_OPEN);
    if (mode == 5 || mode == 7) {
        rig.DeliverHeader(listener, 1, tHeader::MakeSyn(700, 9));
        cEndPoint2* joined = listener.GetEndPoint(0);
        Check(joined->GetState() == cEndPoint2::STATE_SYN_RECVD);
        rig.DeliverHeader(listener, 1, tHeader::MakeAck(701, joined->GetInitialSendSequence()));
        Check(joined->GetState() == cEndPoint2::STATE_OPEN);
        cReliableLayer& host = *(rig.layers[1] = rig.Make("host"));
        Check(host.Accept(JOINER, JOINER_PORT, 0, 0, listener.HandOver(0)));
        tLayerRig::Ready(host);
        rig.Pump();
    }
    if (mode >= 6) {
        tNetSimRecord simulation;
        simulation.mMode = tNetSimInfo::MODE_AVERAGE_LOST;
        simulation.mTargetLossRate = 0.2f;
        for (cReliableLayer* layer : rig.layers)
            if (layer != nullptr) layer->GetSocket()->GetSimulation().Init(simulation, layer->GetSocket());
    }
    size_t at = 1;
    tReceivedUnitStorage storage;
    while (at + 2 <= size) {
        const int32_t sender = data[at] % NUM_SENDERS;
        cReliableLayer* target = rig.layers[(data[at] >> 2) & 1];
        if (target == nullptr) target = rig.layers[0];
        const size_t length = data[at + 1] * 8u;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        tSeen seen[2][cReliableLayer::MAX_ENDPOINTS];
        for (int32_t layer = 0; layer < 2; ++layer)
            for (int32_t slot = 0; slot < cReliableLayer::MAX_ENDPOINTS; ++slot)
                seen[layer][slot].Take(rig.layers[layer] != nullptr ? rig.layers[layer]->GetEndPoint(slot) : nullptr);
        tHeader header;
        const bool rebind = header.Read(data + at, static_cast<int32_t>(take)) && (header.mFlags & tHeader::FLAG_RBD) != 0;
        rig.Deliver(*target, sender, data + at, static_cast<int32_t>(take));
        at += take;
        for (int32_t layer = 0; layer < 2; ++layer) {
            if (rig.layers[layer] == nullptr) continue;
            for (int32_t slot = 0; slot < cReliableLayer::MAX_ENDPOINTS; ++slot) {
                const tSeen& before = seen[layer][slot];
                cEndPoint2* endpoint = rig.layers[layer]->GetEndPoint(slot);
                if (!before.present || endpoint == nullptr) continue;
                Check(Allowed(before.state, endpoint->GetState()));
                const bool hasPeer = before.address[0] != 0;
                // A stranger is never heard; nor is the peer from another port, except its rebind.
                const bool otherAddress = std::memcmp(before.address, rig.addresses[sender], 4) != 0;
                const bool otherPort = !otherAddress && before.port != rig.ports[sender];
                if (rig.layers[layer] != target || (hasPeer && (otherAddress || (otherPort && !rebind))))
                    Check(before.Same(endpoint));
                // A listener adopts the joiner alone.
                if (!hasPeer && endpoint->GetPeerAddress()[0] != 0) Check(std::memcmp(endpoint->GetPeerAddress(), JOINER, 4) == 0);
            }
        }
        rig.Pump();
        // Every unit handed on has its header and the size it claims.
        for (cReliableLayer* layer : rig.layers) {
            if (layer == nullptr) continue;
            for (int32_t n = 0; n < 64; ++n) {
                cDataUnit* unit = nullptr;
                const int32_t got = layer->RecvData(storage, cEndPoint2::MAX_DATAGRAM, &unit);
                if (got <= 0 || unit == nullptr) break;
                Check(got == unit->GetSize() + cDataUnit::GetHeaderLen() && got <= cEndPoint2::MAX_DATAGRAM);
                cDataUnit::Destroy(unit);
            }
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1 || size > 8192) return 0;
    if (data[0] % 8 >= 4) return RunLayer(data, size);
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
