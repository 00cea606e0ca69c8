// The reliable layer over its socket and endpoints, and the endpoint pool.
#include "source/common/online/on_resources/reliablelayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "platform/kernel/kernel.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/socketmanager.h"

namespace {
// Indexed by the state's number, so the order must follow the state constants. A state added
// without a name would leave a null pointer here, which GetStateName would hand to a print format.
constexpr const char* STATE_NAMES[cReliableLayer::NUM_STATES] = {"Allocated", "Initialized", "Error", "Inactive"};
constexpr const char* POOL_NAME = "reliable layer ";

// The zero address stands for no peer yet, or for a bind that names no address.
bool IsZeroAddress(const uint8_t address[4]) {
    return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
}

uint32_t FromBytes(const uint8_t bytes[4]) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// The inverse of FromBytes: the shifts run 24, 16, 8, 0, so the highest byte comes first.
void ToBytes(uint32_t address, uint8_t bytes[4]) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

// The online log's verbose level through a reference taken once: a silenced line costs a load and a
// compare, not a call.
inline int32_t VerboseLevel() {
    static const cOnlineLog& log = cOnlineLog::Get();
    return log.GetVerboseLevel();
}

// The level is tested before the call: the per-frame lines are many and are seldom wanted.
#define GM_LAYER_LOG(level, ...)                                           \
    do {                                                                   \
        if (!gFinal && (level) <= VerboseLevel()) Log(level, __VA_ARGS__); \
    } while (0)

// The frame functions' trace lines (level 4) ask the level once per call: nothing in a frame raises
// it that far (a connection's start raises it to the state lines only).
inline bool WantsTrace() { return !gFinal && VerboseLevel() >= 4; }
#define GM_LAYER_TRACE(trace, ...)      \
    do {                                \
        if (trace) Log(4, __VA_ARGS__); \
    } while (0)

// The same gate for the pool's and the routing's lines, which run for every datagram.
#define GM_POOL_LOG(level, ...)                                                \
    do {                                                                       \
        if (!gFinal && (level) <= VerboseLevel()) PoolLog(level, __VA_ARGS__); \
    } while (0)

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format.
void PoolLog(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PoolLog(int32_t level, const char* format, ...) {
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV("[RL]", format, arguments);
    va_end(arguments);
}
}  // namespace

// ---- The endpoint pool ----

cEndPoint2* cEndPointPool::Acquire(const char* name) {
    // The first free slot is taken, and its endpoint comes as its last user left it: the caller
    // has to initialise it. With every slot in use the answer is null.
    for (tSlot& slot : mSlots) {
        if (slot.mInUse) continue;
        slot.mInUse = true;
        std::snprintf(slot.mName, sizeof(slot.mName), "%s", name != nullptr ? name : "");
        ++mNumUsed;
        return &slot.mEndPoint;
    }
    return nullptr;
}

// The caller's pointer is cleared when it belongs to this pool, and left alone otherwise. The
// in-use test keeps the count right when a slot is given back twice.
void cEndPointPool::Release(cEndPoint2*& endpoint) {
    for (tSlot& slot : mSlots) {
        if (&slot.mEndPoint != endpoint) continue;
        if (slot.mInUse) --mNumUsed;
        slot.mInUse = false;
        endpoint = nullptr;
        return;
    }
}

// Each endpoint gets its own copy of the settings with its slot number as index. The first failure
// ends the loop and leaves the earlier endpoints allocated, for FreeAll to release.
bool cEndPointPool::AllocateAll(const cEndPoint2::tAllocInfo& info) {
    for (int32_t n = 0; n < NUM_SLOTS; ++n) {
        cEndPoint2::tAllocInfo own = info;
        own.mIndex = n;
        if (!mSlots[n].mEndPoint.Allocate(own)) return false;
    }
    return true;
}

// Frees slots in use as well. Layers hold plain pointers into these slots, so they must have given
// their endpoints back before this runs.
void cEndPointPool::FreeAll() {
    for (tSlot& slot : mSlots) {
        slot.mInUse = false;
        slot.mEndPoint.Free();
    }
    mNumUsed = 0;
}

// ---- The layer ----

const char* cReliableLayer::GetStateName(int32_t state) {
    return state >= 0 && state < NUM_STATES ? STATE_NAMES[state] : "Unknown";
}

cReliableLayer::cReliableLayer(const tConstruction& construction)
    : cEventListener(CONNECTION_EVENT_MASK), mConstruction(construction) {
    // The name is a fixed array filled by the caller, so its end is forced here before it is
    // printed as a string.
    mConstruction.mName[sizeof(mConstruction.mName) - 1] = '\0';
    if (mConstruction.mEventBroadcaster != nullptr) mListenerSlot = mConstruction.mEventBroadcaster->AddListener(this);
}

// Stop runs while the listener is still registered. It makes the layer inactive first, so events
// that arrive meanwhile are ignored by HandleEvent.
cReliableLayer::~cReliableLayer() {
    Stop();
    if (mListenerSlot != -1 && mConstruction.mEventBroadcaster != nullptr)
        mConstruction.mEventBroadcaster->RemoveListener(mListenerSlot);
}

void cReliableLayer::Describe(char* text, int32_t size) const {
    if (text == nullptr || size <= 0) return;
    if (mConstruction.mName[0] != '\0')
        std::snprintf(text, static_cast<size_t>(size), "[RL:%s]", mConstruction.mName);
    else
        std::snprintf(text, static_cast<size_t>(size), "[RL]");
}

void cReliableLayer::Log(int32_t level, const char* format, ...) const {
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    char description[48];
    Describe(description, sizeof(description));
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV(description, format, arguments);
    va_end(arguments);
}

void cReliableLayer::SetState(int32_t state) {
    if (mState >= 0 && mState < NUM_STATES) GM_LAYER_LOG(2, "%s -> %s\n", GetStateName(mState), GetStateName(state));
    mState = state;
}

bool cReliableLayer::Init(const tInit& init) {
    // A second call on a running layer keeps the first settings. From the error or inactive state
    // the call starts the layer again with the new ones.
    if (mState == STATE_INITIALIZED) return true;
    mInit = init;
    for (float& bandwidth : mBandwidth) bandwidth = NO_BANDWIDTH;
    SetState(STATE_INITIALIZED);
    mInitialisedAt = GetNetTickCount();
    return true;
}

// Answers 0 without a socket, and also for a socket that keeps no endpoint record, such as the
// mock socket. Callers then fall back on the port they asked for.
uint16_t cReliableLayer::GetLocalPort() const {
    if (mSocket == nullptr) return 0;
    const tSocketEndpoint* record = mSocket->GetEndpointRecord();
    if (record == nullptr) return 0;
    const uint16_t port = record->mLocal.mPortNetworkOrder;
    return static_cast<uint16_t>((port >> 8) | (port << 8));
}

// The socket goes through creation, opening and binding in that order, and becomes the layer's own
// once all three have worked. A failure on the way gives it back, so mSocket is either null or
// bound.
bool cReliableLayer::CreateNBindSocket(uint16_t localPort) {
    if (mSocket != nullptr) {
        GM_LAYER_LOG(
            1, "cReliableLayer::CreateNBindSocket failed try to create another socket when you have one already\n");
        return false;
    }
    cSocket* socket = mConstruction.mSocketManager != nullptr
                          ? mConstruction.mSocketManager->CreateSocket(mInit.mSocketKind, mConstruction.mName,
                                                                       mConstruction.mSimulation)
                          : nullptr;
    if (socket == nullptr) {
        GM_LAYER_LOG(1, "cReliableLayer::CreateNBindSocket CreateSocket failed\n");
        return false;
    }
    tOpenRequest request;
    request.mLocalPort = localPort;
    request.mOption = mInit.mSocketOption;
    if (!socket->Open(request)) {
        GM_LAYER_LOG(1, "cReliableLayer::CreateNBindSocket Open\n");
        socket->Release();
        return false;
    }
    if (!socket->Bind()) {
        GM_LAYER_LOG(1, "cReliableLayer::CreateNBindSocket Bind failed\n");
        socket->Release();
        return false;
    }
    mSocket = socket;
    uint8_t address[4] = {};
    uint16_t networkOrder = 0;
    // The address is collected for the log line below and changes nothing in the socket.
    if (const tSocketEndpoint* record = socket->GetEndpointRecord()) {
        std::memcpy(address, record->mLocal.mAddress, 4);
        networkOrder = record->mLocal.mPortNetworkOrder;
    }
    // A bind to the zero address is a bind to this copy's instance address.
    if (IsZeroAddress(address)) ToBytes(sockets::GetInstanceAddress(), address);
    GM_LAYER_LOG(2, "cReliableLayer::CreateNBindSocket socket created bind to: %d.%d.%d.%d:%d (network order %d)\n",
                 address[0], address[1], address[2], address[3], GetLocalPort() != 0 ? GetLocalPort() : localPort,
                 networkOrder);
    return true;
}

// A null endpoint answers -1 rather than matching the first empty slot.
int32_t cReliableLayer::SlotOf(const cEndPoint2* endpoint) const {
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n)
        if (endpoint != nullptr && mEndPoints[n] == endpoint) return n;
    return -1;
}

void cReliableLayer::ReleaseSlot(int32_t slot, bool raiseEvent) {
    cEndPoint2*& endpoint = mEndPoints[slot];
    if (endpoint == nullptr) return;
    // The reset comes before the return to the pool, as the pool may hand the endpoint to another
    // layer from then on.
    endpoint->Reset(raiseEvent);
    if (mConstruction.mPool != nullptr) mConstruction.mPool->Release(endpoint);
    // The reference names the slot itself, which the pool has usually cleared already. It is
    // cleared again for a layer without a pool or an endpoint from elsewhere, so the slot is empty
    // in every case.
    endpoint = nullptr;
    // A peer that has gone must not hold down the lowest bandwidth. The joint value itself changes
    // with the next measurement reported.
    mBandwidth[slot] = NO_BANDWIDTH;
    --mNumEndPoints;
}

cEndPoint2* cReliableLayer::GetEndPointForOpen() {
    // A closed endpoint already in a slot is used again before the pool is asked for another, so
    // repeated connects do not fill the slots.
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && endpoint->GetState() == cEndPoint2::STATE_CLOSE) return endpoint;
    int32_t slot = 0;
    while (slot < MAX_ENDPOINTS && mEndPoints[slot] != nullptr) ++slot;
    if (slot == MAX_ENDPOINTS || mConstruction.mPool == nullptr) return nullptr;
    cEndPoint2* endpoint = mConstruction.mPool->Acquire(POOL_NAME);
    if (endpoint == nullptr) {
        GM_LAYER_LOG(1, "cReliableLayer: the endpoint pool is empty\n");
        return nullptr;
    }
    // The layer names itself as owner and as bandwidth receiver; the endpoint's measurements come
    // back through ReportBandwidthMeasurement.
    cEndPoint2::tInitInfo info;
    info.mOwner = this;
    info.mTimeToRetransmitMS = mInit.mRetransmitTime;
    info.mHeartBeatExpireTime = mInit.mHeartBeatExpireTime;
    info.mTimeBtwRTTProbeMS = mInit.mTimeBtwRTTProbeMS;
    info.mMaxConnectionTime = mInit.mMaxConnectionTime;
    std::snprintf(info.mName, sizeof(info.mName), "%s", mConstruction.mName);
    info.mEndPointId = mConstruction.mEndPointId;
    info.mUnitOwner = mInit.mUnitOwner;
    info.mPiggybackShare = mInit.mPiggybackShare;
    info.mBandwidthReceiver = this;
    // Until this succeeds the endpoint is in no slot and is not counted, so a failure only has to
    // reset it and give it back.
    if (!endpoint->Init(info)) {
        endpoint->Reset(false);
        mConstruction.mPool->Release(endpoint);
        return nullptr;
    }
    mEndPoints[slot] = endpoint;
    ++mNumEndPoints;
    return endpoint;
}

// In any state but the initialized one nothing happens and the answer is true. Otherwise the
// endpoint in slot 0 is dropped without an event, so that listening starts afresh there, while the
// socket and the other slots are kept.
bool cReliableLayer::Listen(cEndPointAcceptor* acceptor, uint16_t localPort) {
    if (mState != STATE_INITIALIZED) return true;
    if (mEndPoints[0] != nullptr) ReleaseSlot(0, false);
    cEndPoint2* endpoint = GetEndPointForOpen();
    bool ok = false;
    if (endpoint != nullptr && endpoint->GetState() != cEndPoint2::STATE_CLOSE) {
        GM_LAYER_LOG(1, "cReliableLayer::Listen trying to listen on a nonclosed endpoint\n");
    } else if (endpoint != nullptr) {
        bool socket = true;
        // A layer listening again keeps the socket it has, and localPort is then not looked at.
        if (mSocket == nullptr) {
            socket = CreateNBindSocket(localPort);
        } else {
            GM_LAYER_LOG(2, "cReliableLayer::Listen again!\n");
        }
        ok = socket && endpoint->Listen(acceptor);
    }
    if (ok) return true;
    GM_LAYER_LOG(1, "cReliableLayer::Listen failed\n");
    // The error state stops sending, receiving and event handling, as those functions work in the
    // initialized state only. Init can bring the layer back.
    SetState(STATE_ERROR);
    return false;
}

bool cReliableLayer::Connect(uint16_t localPort, const uint8_t peerAddress[4], uint16_t peerPort,
                             uint16_t signallingPort) {
    if (mState != STATE_INITIALIZED) return true;
    // Bad arguments answer false and leave the state alone, unlike the failures further down,
    // which put the layer into the error state.
    if (localPort == 0 || peerPort == 0 || peerAddress == nullptr || IsZeroAddress(peerAddress)) return false;
    cEndPoint2* endpoint = GetEndPointForOpen();
    // The order of the tests matters: the socket is created only once a closed endpoint is at
    // hand, and the endpoint connects only over a socket that is bound.
    const bool ok = endpoint != nullptr && endpoint->GetState() == cEndPoint2::STATE_CLOSE &&
                    (mSocket != nullptr || CreateNBindSocket(localPort)) &&
                    endpoint->Connect(peerAddress, peerPort, signallingPort);
    if (ok) return true;
    GM_LAYER_LOG(1, "cReliableLayer::Connect failed\n");
    SetState(STATE_ERROR);
    return false;
}

// Takes in an endpoint that already exists, for instance one that another layer gave up through
// HandOver, and finishes its connection over this layer's socket.
bool cReliableLayer::Accept(const uint8_t peerAddress[4], uint16_t dataPort, uint16_t newLocalPort,
                            uint16_t signallingPort, cEndPoint2* endpoint) {
    if (mState != STATE_INITIALIZED) return true;
    GM_LAYER_LOG(2, "Accept\n");
    if (endpoint == nullptr) return false;
    int32_t slot = 0;
    while (slot < MAX_ENDPOINTS && mEndPoints[slot] != nullptr) ++slot;
    if (slot == MAX_ENDPOINTS) return false;
    // From here the endpoint belongs to this layer, even when a later step answers false. Before
    // this point a false answer leaves it with the caller.
    mEndPoints[slot] = endpoint;
    // The endpoint may still name another layer as its owner and as the receiver of its
    // measurements, so both are replaced before it is used.
    endpoint->SetOwner(this, mConstruction.mEndPointId, mConstruction.mName);
    endpoint->SetBandwidthReceiver(this);
    ++mNumEndPoints;
    if (mSocket == nullptr) {
        if (!CreateNBindSocket(newLocalPort)) {
            GM_LAYER_LOG(1, "cReliableLayer::Accept failed CreateNBindSocket failed\n");
            return false;
        }
    } else {
        GM_LAYER_LOG(2, "\tAccept again\n");
    }
    // The port the peer is to send to from now on is the one the socket has.
    const uint16_t announced = GetLocalPort() != 0 ? GetLocalPort() : newLocalPort;
    return endpoint->Accept(peerAddress, dataPort, signallingPort, announced, mInit.mUnitOwner);
}

// The endpoint leaves without a reset and without going back to the pool, so its connection
// survives the move. The caller now has to pass it to another layer's Accept or return it to the
// pool.
cEndPoint2* cReliableLayer::HandOver(int32_t slot) {
    if (slot < 0 || slot >= MAX_ENDPOINTS || mEndPoints[slot] == nullptr) return nullptr;
    cEndPoint2* endpoint = mEndPoints[slot];
    mEndPoints[slot] = nullptr;
    mBandwidth[slot] = NO_BANDWIDTH;
    --mNumEndPoints;
    return endpoint;
}

int32_t cReliableLayer::Send(cDataUnit* unit, int32_t size) {
    if (mState != STATE_INITIALIZED || unit == nullptr) return 0;
    const int32_t count = unit->GetNumAddrs();
    const tUnitAddress* addrs = unit->GetAddrs();
    int32_t result = 0;
    // A peer that left leaves a cleared entry in the table, not necessarily the last: the destinations
    // are the entries in use, wherever they stand.
    for (int32_t entry = 0, n = 0; entry < cDataUnit::MAX_ADDRS && n < count; ++entry) {
        // An empty entry does not advance n, so the loop ends after as many used entries as the
        // unit reports. With two destinations in entries 0 and 2, entry 1 is skipped and entry 2
        // is still served.
        if (addrs[entry].IsNull()) continue;
        const tUnitAddress& to = addrs[entry];
        cEndPoint2* target = FindEndpointTo(to);
        int32_t sent = -1;
        bool stop = false;
        if (target != nullptr) {
            sent = target->Send(unit);
        } else {
            stop = true;
            if (unit->GetType() == DATA_UNIT_EVENT) {
                uint8_t address[4];
                ToBytes(to.mAddress, address);
                char text[24];
                std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
                GM_LAYER_LOG(
                    1,
                    "Can't find any endpoint w addr (%s) to send this event. Will fake ack and up layer will clean "
                    "up.\n",
                    text);
                // An event waits for acknowledgement, and with no endpoint none could come. The
                // fake one settles this destination, and reporting the full size lets the caller
                // treat the event as sent. Other kinds of unit report -1 here.
                static_cast<cDataUnitEvent*>(unit)->FakeAck(to);
                sent = size;
            }
        }
        // The answer is the value that every destination tried agrees on, else -1. Sends of 100
        // and 100 give 100, and 100 and 80 give -1; after a mismatch no later value can bring the
        // answer back.
        if (n++ == 0)
            result = sent;
        else if (sent != result)
            result = -1;
        // The loop ends at the first destination without an endpoint, and the ones after it are
        // not tried.
        if (stop) break;
    }
    return result;
}

int32_t cReliableLayer::SendVoice(cDataUnit* unit, int32_t size) {
    (void)size;
    if (mState != STATE_INITIALIZED || unit == nullptr) return 0;
    const int32_t count = unit->GetNumAddrs();
    const tUnitAddress* addrs = unit->GetAddrs();
    int32_t result = 0;
    for (int32_t entry = 0, n = 0; entry < cDataUnit::MAX_ADDRS && n < count; ++entry) {
        if (addrs[entry].IsNull()) continue;
        ++n;
        cEndPoint2* target = FindEndpointTo(addrs[entry]);
        // Voice gets no fake acknowledgement: a missing endpoint ends the call with -1, and
        // destinations further on get nothing.
        if (target == nullptr) return -1;
        const int32_t sent = target->SendVoice(unit);
        if (result == 0) {
            result = sent;
        } else if (sent != result) {
            return -1;
        }
    }
    return result;
}

cEndPoint2* cReliableLayer::FindEndpointTo(const tUnitAddress& to) const {
    // Units name a peer by address and signalling port, so the data port, which can change when
    // the peer rebinds, plays no part in the match.
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && FromBytes(endpoint->GetPeerAddress()) == to.mAddress &&
            endpoint->GetSignallingPort() == to.mPort)
            return endpoint;
    return nullptr;
}

int32_t cReliableLayer::RecvData(tReceivedUnitStorage& storage, int32_t capacity, cDataUnit** unit,
                                 tUnitAddress* sender) {
    if (unit != nullptr) *unit = nullptr;
    // The cursor advances with every slot tried; after a full round with nothing waiting it is back
    // where it started.
    int32_t cursor = mRecvCursor;
    for (int32_t tries = 0; tries < MAX_ENDPOINTS; ++tries) {
        cEndPoint2* endpoint = mEndPoints[cursor];
        cursor = cursor + 1 == MAX_ENDPOINTS ? 0 : cursor + 1;
        // Units of a connection that is not fully open stay in its queue until it is.
        if (endpoint == nullptr || !endpoint->IsFullyOpen()) continue;
        cReliableLayerPacketQueue& stream = endpoint->GetRecvStream();
        if (stream.GetCount() == 0) continue;
        // The next call starts after the slot that delivered, so a busy peer cannot keep the
        // others waiting. After a unit from slot 2, the search begins at slot 3, or at 0 when 2
        // was the last.
        mRecvCursor = cursor;
        const int32_t length = stream.PeekLength();
        GM_LAYER_LOG(4, "Recv deq_size: %d\n", length);
        // The length is looked at before the unit is taken out, so one too large for the caller
        // stays at the head of its queue.
        if (length > capacity) {
            stream.DumpHistory();
            return -1;
        }
        const tRecvUnitRecord* record = stream.Dequeue();
        if (record == nullptr) return -1;
        tDataUnitHeader header;
        header.mReliable = record->mReliable != 0;
        header.mKind = record->mKind;
        header.mSize = record->mSize;
        header.mSequence = record->mSequence;
        header.mSender = tUnitAddress{FromBytes(record->mAddress), record->mPort};
        // The answer counts the unit's header as well as its data, and the capacity has to cover
        // both.
        const int32_t total = header.mSize + cDataUnit::GetHeaderLen();
        if (total > capacity) return -1;
        cDataUnit* made = cDataUnit::Create(header, cReliableLayerPacketQueue::GetData(record), total, storage.mBytes,
                                            sizeof(storage.mBytes));
        if (made == nullptr) return -1;
        // The sender is the endpoint's peer, whatever the unit's record says: unreliable units keep none.
        if (sender != nullptr)
            *sender = tUnitAddress{FromBytes(endpoint->GetPeerAddress()), endpoint->GetSignallingPort()};
        // A caller that passes no place for the unit still consumes it, so it is destroyed here
        // rather than leaked. The length is returned all the same.
        if (unit != nullptr)
            *unit = made;
        else
            cDataUnit::Destroy(made);
        return total;
    }
    return 0;
}

bool cReliableLayer::IsAcceptMsg(const cEndPoint2& endpoint, const uint8_t* datagram, int32_t size,
                                 const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort) {
    tReliableLayerHeader header;
    // Bytes that do not read as a header are refused before any endpoint is considered.
    if (!header.Read(datagram, size)) return false;
    return IsAcceptMsg(endpoint, header, address, dataPort, signallingPort);
}

// Decides whether a datagram belongs to an endpoint, by three cases. A listening endpoint without
// a peer takes an opening packet from anyone its acceptor lets in; an endpoint with an acceptor
// then takes packets from that one peer while in SYN_RECVD; an endpoint without an acceptor takes
// packets from its own peer, or the rebind that moves the peer to a new port.
bool cReliableLayer::IsAcceptMsg(const cEndPoint2& endpoint, const tReliableLayerHeader& header,
                                 const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort) {
    GM_POOL_LOG(3, "IsAcceptMsg from %d.%d.%d.%d:(signaling port %d) %16llx\n", address[0], address[1], address[2],
                address[3], signallingPort, static_cast<unsigned long long>(header.mPeerId));
    // The sockets report no signalling port: the peer is known by its address and data port.
    const bool samePeer = std::memcmp(address, endpoint.GetPeerAddress(), 4) == 0 && dataPort == endpoint.GetDataPort();
    const int32_t state = endpoint.GetState();
    if (state == cEndPoint2::STATE_LISTEN && IsZeroAddress(endpoint.GetPeerAddress())) {
        // The first packet must carry SYN and a peer id other than 0. Anything else is refused
        // before the acceptor is asked.
        if ((header.mFlags & tReliableLayerHeader::FLAG_SYN) == 0 || header.mPeerId == 0) {
            GM_POOL_LOG(3, "Host ignoring packet with invalid peer id in listen\n");
            return false;
        }
        cEndPointAcceptor* acceptor = endpoint.GetAcceptor();
        // Without an acceptor every valid first packet is let in.
        if (acceptor != nullptr && !acceptor->LetIn(address, dataPort, signallingPort, header)) {
            GM_POOL_LOG(3, "Host ignoring packet in listen\n");
            return false;
        }
        GM_POOL_LOG(3, "Host listening accept the first packet\n");
        return true;
    }
    // Past SYN_RECVD an endpoint with an acceptor refuses everything, even from its own peer.
    if (endpoint.GetAcceptor() != nullptr) {
        if (state == cEndPoint2::STATE_SYN_RECVD && samePeer) {
            GM_POOL_LOG(3, "Host accept packet in state %s\n", cEndPoint2::GetStateName(state));
            return true;
        }
        GM_POOL_LOG(3, "Host ignore packet in state %s\n", cEndPoint2::GetStateName(state));
        return false;
    }
    // Before it is accepted, an open endpoint hears the rebind from the port it names.
    const bool rebind = !endpoint.IsAccepted() && state == cEndPoint2::STATE_OPEN &&
                        (header.mFlags & tReliableLayerHeader::FLAG_RBD) != 0 && dataPort == header.mNewPortNum &&
                        std::memcmp(address, endpoint.GetPeerAddress(), 4) == 0;
    // The rebind comes from a port the endpoint does not know yet, so samePeer is false for it. If
    // the peer was at port 3000 and a packet with RBD arrives from 3001 naming 3001, it is taken;
    // one from 3001 naming 3002 is not. The address has to match in both cases.
    if (!IsZeroAddress(endpoint.GetPeerAddress()) && (samePeer || rebind)) {
        GM_POOL_LOG(3, "client recving packet from the same remote peer\n");
        return true;
    }
    GM_POOL_LOG(3, "client ignoring packet\n");
    return false;
}

void cReliableLayer::ReadSocket(bool trace) {
    uint8_t datagram[RECV_BUFFER_SIZE];
    uint32_t total = 0;
    uint32_t calls = 0;
    // The budget is in bytes and is tested before a read, so the last datagram may go over it:
    // with 3000 and datagrams of 1400, the third is still read and the total ends at 4200. A
    // budget of 0 or less reads nothing.
    while (total < static_cast<uint32_t>(mInit.mRecvBudget > 0 ? mInit.mRecvBudget : 0)) {
        int32_t size = 0;
        uint8_t address[4] = {};
        uint16_t dataPort = 0, signallingPort = 0;
        ++calls;
        // A failing socket fails every connection on it: each endpoint handles the error and the
        // layer goes inactive. What was read before the failure has already been delivered.
        if (!mSocket->RecvDataFrom(datagram, sizeof(datagram), &size, address, &dataPort, &signallingPort)) {
            GM_LAYER_LOG(0, "Update failed. Clean up endpoints\n");
            for (cEndPoint2* endpoint : mEndPoints)
                if (endpoint != nullptr) endpoint->HandleError();
            SetState(STATE_INACTIVE);
            break;
        }
        // The simulated loss is asked about only for a real datagram and with a mode set. A
        // refused datagram has already left the socket, so it is lost, and reading stops until the
        // next update.
        tNetSimInfo& simulation = mSocket->GetSimulation();
        if (size > 0 && simulation.mInitialised && simulation.mMode != tNetSimInfo::MODE_NONE && !simulation.CanRecv())
            break;
        GM_LAYER_TRACE(trace, "\tRecvDataFrom recv_size %d peer_addr %d.%d.%d.%d:%d \n", size, address[0], address[1],
                       address[2], address[3], dataPort);
        if (size <= 0) {
            // A datagram larger than the buffer was dropped by the socket: it counts as a full one, and
            // the reading goes on.
            // An empty datagram, or one larger than the buffer that the socket dropped: the reading goes
            // on, and a dropped one counts as full against the budget.
            if (dataPort != 0) {
                ++mNumIgnored;
                GM_LAYER_LOG(1, "\tan empty or oversized datagram from %d.%d.%d.%d:%d was dropped\n", address[0],
                             address[1], address[2], address[3], dataPort);
                total += RECV_BUFFER_SIZE;
                continue;
            }
            break;
        }
        total += static_cast<uint32_t>(size);
        bool taken = false;
        // Read once for the routing and the endpoint that takes it; one that does not read goes nowhere.
        tReliableLayerHeader header;
        const bool readable = header.Read(datagram, size);
        // The first endpoint that accepts the datagram gets it and ends the search, so no two
        // endpoints handle the same one.
        for (int32_t n = 0; n < MAX_ENDPOINTS && !taken && readable; ++n) {
            cEndPoint2* endpoint = mEndPoints[n];
            if (endpoint == nullptr) continue;
            GM_LAYER_TRACE(trace, "\tendpoint idx %d\n", n);
            if (!IsAcceptMsg(*endpoint, header, address, dataPort, signallingPort)) continue;
            taken = true;
            const int32_t state = endpoint->GetState();
            // Outside this range of states the datagram counts as taken but is not handled. The
            // test relies on the order of the endpoint's state constants.
            if (state >= cEndPoint2::STATE_CLOSE && state <= cEndPoint2::STATE_CLOSE_WAIT) {
                if (!endpoint->HandleIncomingData(header, datagram, size, address, dataPort, signallingPort))
                    ++mNumIgnored;
                // Handling the data can itself put the endpoint into error, which is dealt with
                // before the next datagram is routed.
                if (endpoint->GetState() == cEndPoint2::STATE_ERROR) endpoint->HandleError();
            }
        }
        // A datagram whose header did not read also ends up here, as the search was skipped for
        // it.
        if (!taken) {
            ++mNumIgnored;
            GM_LAYER_LOG(1, "!!!!Packet is ignored. It is okay if this is a client that is already connected!!!!\n");
            GM_LAYER_LOG(1, "\tignored %d bytes from %d.%d.%d.%d:%d\n", size, address[0], address[1], address[2],
                         address[3], dataPort);
        }
    }
    // Dropped datagrams are included at the full buffer size, so this can exceed the bytes that
    // really arrived.
    mLastRecvBytes = total;
    GM_LAYER_TRACE(trace, "UpdateRecv ends %s to recv total_recv_size %u num_times_recv_data_called %u\n", "okay",
                   total, calls);
}

void cReliableLayer::UpdateMiscAndRecv() {
    const bool trace = WantsTrace();
    GM_LAYER_TRACE(trace, "UpdateMisc\n");
    if (mState != STATE_INITIALIZED) return;
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) {
        if (mEndPoints[n] == nullptr) continue;
        GM_LAYER_TRACE(trace, "\tidx %d\n", n);
        // The endpoints' own upkeep runs before the socket is read, so a state it changes already
        // counts when this frame's datagrams are routed.
        mEndPoints[n]->UpdateMisc();
    }
    GM_LAYER_TRACE(trace, "UpdateRecv begins mNumEndPoints %d\n", mNumEndPoints);
    // Cleared before the test, so a frame with nothing to read does not repeat the count of an
    // earlier one.
    mLastRecvBytes = 0;
    if (mSocket != nullptr && mSocket->HasFlags(cSocket::FLAG_READABLE)) {
        ReadSocket(trace);
    } else {
        GM_LAYER_TRACE(trace, "UpdateRecv ends %s to recv total_recv_size %u num_times_recv_data_called %u\n",
                       "NOT okay", 0u, 0u);
    }
}

void cReliableLayer::UpdateSend() {
    const int64_t now = kernel::ReadPerformanceCounter();
    const int64_t frequency = kernel::GetPerformanceFrequency();
    // The frequency does not change: its inverse is worked out once, and each frame's interval is a
    // multiplication rather than a division.
    if (frequency != mSendFrequency) {
        mSendFrequency = frequency;
        // A frequency of 0 gives intervals of 0 instead of a division by zero.
        mSecondsPerTick = frequency > 0 ? 1.0 / static_cast<double>(frequency) : 0.0;
    }
    // The ticks are subtracted as integers before the conversion, since a float could not hold the
    // counter exactly. At 10000000 ticks a second, a difference of 160000 gives 0.016 seconds. The
    // first call has no earlier time and gives 0.
    const float seconds =
        mHasSent
            ? static_cast<float>(static_cast<double>(now - static_cast<int64_t>(mLastSendUpdate)) * mSecondsPerTick)
            : 0.0f;
    // The time is kept even when the call returns below without sending, so the first send after a
    // pause gets one frame's interval and not the whole pause.
    mLastSendUpdate = static_cast<uint64_t>(now);
    mHasSent = true;
    if (mSocket == nullptr || mState != STATE_INITIALIZED) return;
    const bool trace = WantsTrace();
    GM_LAYER_TRACE(trace, "UpdateSend begins mNumEndPoints %d\n", mNumEndPoints);
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) {
        if (mEndPoints[n] == nullptr) continue;
        GM_LAYER_TRACE(trace, "UpdateSend idx %d\n", n);
        mEndPoints[n]->SendDataPacket(mSocket, seconds);
    }
    GM_LAYER_TRACE(trace, "UpdateSend ends\n");
}

void cReliableLayer::HandleEvent(cNetEvent& event) {
    // The type is tested before the cast, which checks nothing itself.
    if (mState != STATE_INITIALIZED || event.GetType() != EVENT_TYPE_CONNECTION) return;
    const cConnectionEvent& connection = static_cast<const cConnectionEvent&>(event);
    if (connection.mCode != cConnectionEvent::CODE_ERROR) return;
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) {
        cEndPoint2* endpoint = mEndPoints[n];
        if (endpoint == nullptr || std::memcmp(endpoint->GetPeerAddress(), connection.mPeerAddress, 4) != 0 ||
            endpoint->GetSignallingPort() != connection.mSignallingPort)
            continue;
        // The event already tells of the lost connection, so the endpoint is reset without raising
        // another.
        ReleaseSlot(n, false);
        GM_LAYER_LOG(2, "cReliableLayer::HandleEvent removed endpoint w addr %d.%d.%d.%d\n", connection.mPeerAddress[0],
                     connection.mPeerAddress[1], connection.mPeerAddress[2], connection.mPeerAddress[3]);
        return;
    }
}

void cReliableLayer::RemoveEndpoint(int32_t slot, bool raiseEvent) {
    // An empty slot is harmless here, as ReleaseSlot returns at once for it.
    if (slot >= 0 && slot < MAX_ENDPOINTS) ReleaseSlot(slot, raiseEvent);
}

// Removes at most one endpoint, matched by address and signalling port as in HandleEvent, and
// raises no event for it.
void cReliableLayer::RemoveEndpointByAddress(const uint8_t address[4], uint16_t signallingPort) {
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) {
        cEndPoint2* endpoint = mEndPoints[n];
        if (endpoint == nullptr || std::memcmp(endpoint->GetPeerAddress(), address, 4) != 0 ||
            endpoint->GetSignallingPort() != signallingPort)
            continue;
        ReleaseSlot(n, false);
        return;
    }
}

// Can be called again, as the destructor does: the socket is null by then and the empty slots are
// passed over. The layer is made inactive, then the socket is given back, then the endpoints go,
// and that order has to stay.
void cReliableLayer::Stop() {
    GM_LAYER_LOG(2, "Shutdown\n");
    GM_LAYER_LOG(2, "Stop\n");
    if (mState != STATE_INACTIVE) SetState(STATE_INACTIVE);
    for (float& bandwidth : mBandwidth) bandwidth = NO_BANDWIDTH;
    if (mSocket != nullptr) {
        if (mConstruction.mSocketManager != nullptr)
            mConstruction.mSocketManager->CloseSocket(&mSocket);
        else
            mSocket->Release();
        // Cleared here for both ways of giving the socket back, so nothing later can reach it.
        mSocket = nullptr;
    }
    // Inactive first: the error events the resets raise do not come back into the removal.
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) ReleaseSlot(n, true);
}

void cReliableLayer::ReportBandwidthMeasurement(cEndPoint2* endpoint, float kbps) {
    GM_LAYER_LOG(3, "ReportBandwidthMeasurement new_bandwidth %4.2f\n", kbps);
    const int32_t slot = SlotOf(endpoint);
    // A measurement from an endpoint that is in no slot is dropped. The count is a divisor below,
    // so it has to be above 0.
    if (slot < 0 || mNumEndPoints <= 0) return;
    mBandwidth[slot] = kbps;
    // The flag, not the value, tells whether a lowest has been found, so the marker for no
    // measurement is never compared with a real one. With 800, 500 and a third slot not measured,
    // the lowest is 500.
    float lowest = NO_BANDWIDTH;
    bool any = false;
    for (int32_t n = 0; n < MAX_ENDPOINTS; ++n) {
        if (mBandwidth[n] == NO_BANDWIDTH) continue;
        GM_LAYER_LOG(3, "\tidx %d, bandwidth %4.2f\n", n, mBandwidth[n]);
        if (!any || mBandwidth[n] < lowest) lowest = mBandwidth[n];
        any = true;
    }
    GM_LAYER_LOG(3, "\tnew_lowest_bandwidth %4.2f\n", lowest);
    // The same joint value and margin as an endpoint alone works out for itself.
    const float joint = cJointBandwidth::JointBandwidth(lowest, mNumEndPoints);
    const float margin = cJointBandwidth::Margin(joint);
    mJointBandwidth = joint;
    mBandwidthMargin = margin;
    // The endpoints share one socket, so the starting minimum is divided among them, including
    // those not measured yet. With four endpoints each gets a quarter of it, and all of them get
    // the same upper value.
    const float minimum = cBandWidthInfo::START_MINIMUM / static_cast<float>(mNumEndPoints);
    for (cEndPoint2* attached : mEndPoints)
        if (attached != nullptr && attached->GetBandWidthInfo() != nullptr)
            attached->GetBandWidthInfo()->HandleBandwidthChanged(minimum, joint - margin);
}

int32_t cReliableLayer::GetStatsText(int32_t kind, char* text, int32_t size) const {
    if (text == nullptr || size <= 0) return 0;
    text[0] = '\0';
    int32_t used = 0;
    for (cEndPoint2* endpoint : mEndPoints) {
        if (endpoint == nullptr) continue;
        char line[256];
        // One endpoint that gives no text makes the whole answer 0. The buffer may hold earlier
        // lines by then, so the caller has to go by the count.
        if (!endpoint->GetStatsText(kind, line, sizeof(line))) return 0;
        const int32_t written = std::snprintf(text + used, static_cast<size_t>(size - used), "%s", line);
        if (written < 0) break;
        // snprintf returns the length it wanted, which may be more than it wrote. With a size of
        // 100 and 90 used, a line of 30 adds 9, which leaves 99 characters and the closing zero.
        used += written < size - used ? written : size - used - 1;
        if (used >= size - 1) break;
    }
    return used;
}

// Reaches the endpoints present now. One taken from the pool later starts with the time given to
// Init.
void cReliableLayer::SetHeartbeatExpireTime(float milliseconds) {
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr) endpoint->SetHeartbeatExpireTime(milliseconds);
}

int32_t cReliableLayer::GetFreeUnits(bool reliable) const {
    int32_t least = -1;
    for (cEndPoint2* endpoint : mEndPoints) {
        if (endpoint == nullptr || endpoint->GetState() != cEndPoint2::STATE_OPEN) continue;
        const int32_t free = endpoint->GetFreeUnits(reliable);
        // A unit for several peers needs room at each of them, so the fullest endpoint decides: 12
        // and 5 free units give 5. With no open endpoint the answer is -1, which is different from
        // 0 for a full one.
        if (least < 0 || free < least) least = free;
    }
    return least;
}

bool cReliableLayer::HasFullyOpenPeer(const uint8_t address[4], uint16_t signallingPort) const {
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && endpoint->IsFullyOpen() &&
            std::memcmp(endpoint->GetPeerAddress(), address, 4) == 0 && endpoint->GetSignallingPort() == signallingPort)
            return true;
    return false;
}

bool cReliableLayer::AreAllFullyOpen() const {
    // Without this test a layer with no endpoints would answer true.
    if (mNumEndPoints == 0) return false;
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && !endpoint->IsFullyOpen()) return false;
    return true;
}

bool cReliableLayer::IsAnyFullyOpen() const {
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && endpoint->IsFullyOpen()) return true;
    return false;
}

bool cReliableLayer::IsAnyInError() const {
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && endpoint->GetState() == cEndPoint2::STATE_ERROR) return true;
    return false;
}

// Counts the queues of endpoints in any state, while RecvData serves fully open ones only, so a
// count above 0 does not promise that the next RecvData returns a unit.
int32_t cReliableLayer::GetNumUnitsWaiting() const {
    int32_t count = 0;
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr) count += endpoint->GetRecvStream().GetCount();
    return count;
}

float cReliableLayer::GetLeastHeartbeatTimeLeft() const {
    if (mState != STATE_INITIALIZED) return 0.0f;
    bool any = false;
    float least = 0.0f;
    for (cEndPoint2* endpoint : mEndPoints) {
        if (endpoint == nullptr || !endpoint->IsFullyOpen()) continue;
        const float left = endpoint->GetHeartbeatTimeLeft();
        // The flag makes the first value count whatever it is; compared with the starting 0, a
        // positive time would never be taken. The answer is also 0 when no endpoint is fully open.
        if (!any || left < least) least = left;
        any = true;
    }
    return least;
}

int32_t cReliableLayer::GetAvailableDataSize() const {
    // One open endpoint is enough for the fixed size, and how full its queues are is not
    // considered; GetFreeUnits answers that.
    for (cEndPoint2* endpoint : mEndPoints)
        if (endpoint != nullptr && endpoint->GetState() == cEndPoint2::STATE_OPEN) return AVAILABLE_DATA_SIZE;
    return 0;
}
