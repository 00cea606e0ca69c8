// The game client connection's frame, its send priorities and its receive dispatch.
#include "source/common/online/p2p/connectiongameclient.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/linkmanager.h"

namespace {

// Runs the frame of a connection between its reliable layer and its gameplay traffic. The SendTo
// methods only store data through the traffic; a later Update moves it to the layer, reliable
// kinds first, and has the layer send it. In the same Update, units the layer received go to the
// traffic for dispatch before anything is sent. A new connection needs Init, and its traffic a
// Start, before Update dispatches or sends. Failures go through SetError, which changes both the
// connection's own state and the base class's, and Update then returns at once.
const char* const CONNECTION_STATE_NAMES[cConnectionGameClient::NUM_STATES] = {"constructed", "initialized",
                                                                               "connecting", "connected", "Error"};

// The kinds of each traffic class in the order they are drained: unreliable (0), then reliable (1).
constexpr int32_t UNRELIABLE_KINDS[] = {DATA_UNIT_PLAYER, DATA_UNIT_PROP, DATA_UNIT_ZOMBIE, DATA_UNIT_PADDING,
                                        DATA_UNIT_VOICE};
// File segments get only the units that events leave over: with 10 free units and 7 waiting
// events, at most 3 segments go out in the round.
constexpr int32_t RELIABLE_KINDS[] = {DATA_UNIT_EVENT, DATA_UNIT_NFS};

// The prefix and the name, cut to the size with its terminator.
void CopyName(char* out, size_t size, const char* prefix, const char* name) {
    // The test used + 1 < size keeps the last byte for the terminator: a size of 8 takes at most 7
    // characters. A null part adds nothing. The size must be at least 1, because the terminator is
    // written in any case.
    size_t used = 0;
    for (const char* part : {prefix, name})
        for (const char* c = part; c != nullptr && *c != '\0' && used + 1 < size; ++c) out[used++] = *c;
    out[used] = '\0';
}

}  // namespace

cConnectionGameClient::cConnectionGameClient(const tConnectionCreateInfo& info) : cConnection(info) {
    mInit.mTimeBtwRTTProbeMS = 1000.0f;
    const int32_t heap = info.mHeap;
    // The buffer given here only decides whether there is a traffic at all. The pointer the
    // traffic works with comes later, from Init, so code in this class has to allow for a null
    // mTraffic.
    if (info.mP2PBuffer != nullptr) {
        char name[cTraffic2::NAME_SIZE];
        CopyName(name, sizeof(name), "p2ptraffic ", info.mName);
        mTraffic = new (MAP_NETWORK, heap, MEM_PERM) cP2PGameplayTraffic2(heap, -1, info.mContext, name);
    }
    cReliableLayer::tConstruction layer;
    layer.mHeap = heap;
    layer.mSocketManager = info.mSocketManager;
    layer.mEventBroadcaster = info.mEventBroadcaster;
    layer.mPool = info.mEndPointPool;
    layer.mEndPointId = info.mId;
    CopyName(layer.mName, sizeof(layer.mName), "reliablelayer ", info.mName);
    // The network simulator of the online settings, when it is switched on.
    if (gConfig.online_enable_net_sim) {
        layer.mSimulation.mMode = static_cast<int32_t>(gConfig.online_net_sim_lost_type);
        layer.mSimulation.mLatency = static_cast<float>(gConfig.online_net_sim_latency);
        // The setting is a percentage and the layer takes a fraction: 5 becomes 0.05.
        layer.mSimulation.mTargetLossRate = static_cast<float>(gConfig.online_net_sim_lost_rate) * 0.01f;
        // A setting of 0 or 1 gives a burst of 1, and 4 gives 4.
        layer.mSimulation.mLongestBurst = gConfig.online_net_sim_consecutive_lost > 1
                                              ? static_cast<int32_t>(gConfig.online_net_sim_consecutive_lost)
                                              : 1;
    }
    // The layer needs both the socket manager and the endpoint pool. Without either one mLayer
    // stays null, and the connection starts out in Error.
    if (info.mSocketManager != nullptr && info.mEndPointPool != nullptr)
        mLayer = new (MAP_NETWORK, heap, MEM_PERM) cReliableLayer(layer);
    if (mLayer == nullptr) SetError();
}

cConnectionGameClient::~cConnectionGameClient() {
    // Deleting a null pointer does nothing, so a connection made without a layer or a traffic
    // takes the same path.
    delete mLayer;
    mLayer = nullptr;
    delete mTraffic;
    mTraffic = nullptr;
    Release();
}

void cConnectionGameClient::Describe(char* text, int32_t size) const {
    if (text != nullptr && size > 0) std::snprintf(text, static_cast<size_t>(size), "[connectiongameclient]");
}

const char* cConnectionGameClient::GetStateName(int32_t state) {
    // The table is indexed by eState, so a new state needs its name at the same position. 1 gives
    // "initialized"; -1 or NUM_STATES gives "Unknown".
    return state >= 0 && state < NUM_STATES ? CONNECTION_STATE_NAMES[state] : "Unknown";
}

void cConnectionGameClient::LogLevelled(int32_t level, const char* format, ...) const {
    // Lines above the verbose level are dropped: at level 2, lines of level 1 and 2 pass and those
    // of level 4 do not. The caller's arguments are still evaluated.
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV("[connectiongameclient]", format, arguments);
    va_end(arguments);
}

void cConnectionGameClient::SetConnectionState(int32_t state) {
    // Setting the same state again is silent, so the log holds one line for each real change.
    if (state == mConnectionState) return;
    LogLevelled(2, "%s -> %s\n", GetStateName(mConnectionState), GetStateName(state));
    mConnectionState = state;
}

void cConnectionGameClient::SetError() {
    // Both states change together because Update's entry test reads the base state, while the
    // SendTo methods and IsInError read the connection state.
    SetConnectionState(STATE_ERROR);
    SetState(STATE_UNSAFE_TO_USE);
}

bool cConnectionGameClient::Init(const tInit& init) {
    // The copy is kept because SlotOfSender reads the link manager from it on each received unit.
    mInit = init;
    if (mTraffic != nullptr) {
        cP2PGameplayTraffic2::tInit traffic;
        traffic.mLinkManager = init.mLinkManager;
        traffic.mP2PBuffer = init.mP2PBuffer;
        traffic.mNetworkFileSystem = init.mNetworkFileSystem;
        // The traffic is only initialized here, not started. If it fails, the layer is not
        // initialized at all.
        if (!mTraffic->Init(traffic)) {
            SetError();
            return false;
        }
    }
    if (mLayer != nullptr) {
        cReliableLayer::tInit layer;
        layer.mSocketKind = init.mSocketKind;
        layer.mRetransmitTime = init.mRetransmitTime;
        layer.mHeartBeatExpireTime = init.mHeartBeatExpireTime;
        layer.mTimeBtwRTTProbeMS = init.mTimeBtwRTTProbeMS;
        layer.mMaxConnectionTime = init.mMaxConnectionTime;
        layer.mSocketOption = init.mSocketOption;
        layer.mUnitOwner = init.mP2PBuffer;
        layer.mRecvBudget = RECV_BUDGET;
        layer.mPiggybackShare = 0.2f;
        if (!mLayer->Init(layer)) {
            SetError();
            return false;
        }
    }
    // Reached only when the traffic and the layer, where present, have both accepted their
    // settings. The SendTo methods pass data on only in this state.
    SetConnectionState(STATE_INITIALIZED);
    SetState(STATE_SAFE_TO_USE);
    return true;
}

int32_t cConnectionGameClient::SlotOfSender(const tUnitAddress& sender) const {
    const cLinkManager* links = mInit.mLinkManager;
    // Without a link manager the sender has no slot, and the traffic then drops everything but
    // padding.
    return links != nullptr ? links->GetSlotOfAddress(sender) : cLinkManager::NO_SLOT;
}

void cConnectionGameClient::Update(float seconds) {
    if (GetState() == STATE_UNSAFE_TO_USE) return;
    // Asked again before each step, because the step before may have ended the connection:
    // ProcessRecvs, for one, calls SetError when the layer reports a failure.
    const auto working = [this] {
        return mLayer != nullptr && mConnectionState != STATE_ERROR && GetState() == STATE_SAFE_TO_USE;
    };
    if (working()) {
        mLayer->UpdateMiscAndRecv();
        // The layer takes an endpoint out on the endpoint's own error event, before this update could
        // see it in Error: an endpoint gone that this connection did not remove failed all the same.
        const int32_t endpoints = mLayer->GetNumEndPoints();
        // With 2 endpoints kept and 1 left, the connection counts as failed; going from 2 to 3
        // does not. RemovePeerEndpoint lowers mEndPointsKept itself, so a wanted removal is not
        // seen here.
        const bool dropped = endpoints < mEndPointsKept;
        mEndPointsKept = endpoints;
        if (working() && (dropped || (endpoints > 0 && mLayer->IsAnyInError()))) {
            // The state is set before the event is raised, so whoever handles the event finds the
            // connection already in Error.
            SetError();
            if (cEventBroadcaster* broadcaster = mCreateInfo.mEventBroadcaster) {
                cConnectionEvent event;
                event.mValue = GetId();
                event.mSource = GetId();
                event.mCode = CONNECTION_ERROR_CODE;
                broadcaster->RaiseEvent(event);
            }
            // Counted even when there is no broadcaster to raise the event.
            ++mEventsRaised;
        } else if (working()) {
            // Read once, so the loop makes at most this many passes, whatever the layer holds
            // afterwards.
            const int32_t waiting = mLayer->GetNumUnitsWaiting();
            for (int32_t n = 0; n < waiting && mTraffic != nullptr && mTraffic->IsWorking() && IsNotFailed(); ++n)
                if (!ProcessRecvs()) break;
            if (working() && mTraffic != nullptr && mTraffic->HasDataToSend()) ProcessSends();
            // Runs even when ProcessSends stopped early, so units already given to the layer still
            // get their send step.
            if (working()) mLayer->UpdateSend();
        }
    }
    (void)seconds;
    if ((gConfig.online_display_type_metrics || gConfig.online_display_event_metrics) && mTraffic != nullptr)
        mTraffic->UpdateStats();
}

bool cConnectionGameClient::ProcessSends() {
    LogLevelled(4, "ProcessSends\n");
    // Reliable (1) goes before unreliable (0).
    for (int32_t reliable : {1, 0}) {
        const int32_t budget = mLayer != nullptr ? mLayer->GetFreeUnits(reliable != 0) : 0;
        LogLevelled(4, "%d units of %s data to send.\n", budget, GetTrafficClassName(reliable));
        // A class without free units ends the round but is no failure. If this happens to the
        // reliable class, the unreliable one is not tried until the next round.
        if (budget <= 0) {
            LogLevelled(1, "ProcessSends RL can't send any more %s data.\n", GetTrafficClassName(reliable));
            return true;
        }
        if (!SendDataType(reliable, budget)) return false;
    }
    return true;
}

bool cConnectionGameClient::SendDataType(int32_t reliable, int32_t budget) {
    const int32_t* kinds = reliable != 0 ? RELIABLE_KINDS : UNRELIABLE_KINDS;
    const int32_t count = reliable != 0 ? static_cast<int32_t>(std::size(RELIABLE_KINDS))
                                        : static_cast<int32_t>(std::size(UNRELIABLE_KINDS));
    const char* className = GetTrafficClassName(reliable);
    LogLevelled(4, "\t%s total avail_space %d\n", className, budget);
    int32_t position = 0;
    // The position moves on only when a kind is empty. With a budget of 3 and 2 events waiting,
    // both events go, the third request finds none, and one file segment takes the last unit. What
    // remains stays in the buffer for a later round.
    while (position < count && budget > 0) {
        const int32_t kind = kinds[position];
        LogLevelled(4, "\t%s data max_data_size %d, avail_space %d\n", GetDataUnitKindName(kind), MAX_UNIT_SIZE,
                    budget);
        cDataUnit* unit = nullptr;
        int32_t size = 0;
        if (mTraffic == nullptr || !mTraffic->GetSendData(kind, MAX_UNIT_SIZE, &unit, &size)) {
            LogLevelled(1, "GetSendData failed\n");
            return false;
        }
        // An empty kind is no failure and costs no budget.
        if (size == 0 || unit == nullptr) {
            ++position;
            continue;
        }
        if (size > MAX_UNIT_SIZE) return false;
        int32_t sent = 0;
        // Without a layer, sent stays 0 and the unit counts as lost.
        if (mLayer != nullptr)
            sent = unit->GetType() == DATA_UNIT_VOICE ? mLayer->SendVoice(unit, size) : mLayer->Send(unit, size);
        --budget;
        // Anything but the full size is a failure; a partly sent unit is not continued.
        if (sent != size) {
            LogLevelled(1, "RL Send failed\n");
            // Lost unreliable data only ends the round; lost reliable data is a desync.
            if (reliable != 0) {
                DesyncAssert(false,
                    "cConnectionGameClient::SendDataType going to lose reliable data. the system will disconn.",
                    __FILE__, __LINE__);
                // Starts out empty so that the log line below has a valid string even if nothing
                // is written to it.
                char text[256] = "";
                unit->ToString(text, sizeof(text));
                LogLevelled(1, "sent_size %d, curr_data_size %d, dump data_unit %s\n", sent, size, text);
                LogLevelled(1, "RL avail data size %d, max # units to send unreliable/reliable (%d/%d)\n",
                            mLayer != nullptr ? mLayer->GetAvailableDataSize() : 0,
                            mLayer != nullptr ? mLayer->GetFreeUnits(false) : 0,
                            mLayer != nullptr ? mLayer->GetFreeUnits(true) : 0);
            }
            return false;
        }
        LogLevelled(4, "\t%s data sent %d, avail_space %d\n", GetDataUnitKindName(kind), sent, budget);
    }
    return true;
}

bool cConnectionGameClient::ProcessRecvs() {
    if (mLayer == nullptr) return false;
    cDataUnit* unit = nullptr;
    tUnitAddress sender;
    // The scratch storage is reused by each call, so a unit has to be finished with before the
    // next one is taken.
    const int32_t size = mLayer->RecvData(mRecvScratch, RECV_SCRATCH_SIZE, &unit, &sender);
    // A negative size is a failure of the layer and ends the connection; zero only means that this
    // call brought no unit.
    if (size < 0) {
        SetError();
        return false;
    }
    if (size == 0 || unit == nullptr) return true;
    ++mUnitsReceived;
    const bool result = mTraffic == nullptr || mTraffic->UnPackDataFromRecv(size, unit, SlotOfSender(sender), sender);
    // Destroyed whether or not the traffic took it, so a receiver must copy what it wants to keep.
    cDataUnit::Destroy(unit);
    return result;
}

bool cConnectionGameClient::Listen(cEndPointAcceptor* acceptor, uint16_t localPort) {
    // Like Connect and Accept, this answers false when the connection has no layer.
    return mLayer != nullptr && mLayer->Listen(acceptor, localPort);
}

bool cConnectionGameClient::Connect(uint16_t localPort, const uint8_t peerAddress[4], uint16_t peerPort) {
    return mLayer != nullptr && mLayer->Connect(localPort, peerAddress, peerPort, 0);
}

bool cConnectionGameClient::Accept(const uint8_t peerAddress[4], uint16_t dataPort, cEndPoint2* endpoint) {
    return mLayer != nullptr && mLayer->Accept(peerAddress, dataPort, 0, 0, endpoint);
}

bool cConnectionGameClient::Stop() {
    // From here Update returns at once. The connection state is left alone and the layer keeps its
    // endpoints; Shutdown is what stops the layer. Later SendTo calls are turned away by the
    // stopped traffic.
    SetState(STATE_UNSAFE_TO_USE);
    if (mTraffic != nullptr) mTraffic->Stop();
    if (mLayer != nullptr) LogLevelled(2, "Stop\n");
    return true;
}

void cConnectionGameClient::Shutdown() {
    // The traffic stops, flushing its buffer, before the layer does.
    Stop();
    if (mLayer != nullptr) mLayer->Stop();
    if (mTraffic != nullptr) mTraffic->Shutdown();
    // Otherwise the first Update after a new Init could take the endpoints of the old session for
    // lost ones and fail.
    mEndPointsKept = 0;
    SetState(STATE_UNSAFE_TO_USE);
    SetConnectionState(STATE_CONSTRUCTED);
}

void cConnectionGameClient::RemovePeerEndpoint(const tUnitAddress& address) {
    if (mLayer == nullptr) return;
    // The layer takes the address as four bytes, highest first: 0x0A0B0C0D becomes 0x0A, 0x0B,
    // 0x0C, 0x0D.
    const uint8_t bytes[4] = {static_cast<uint8_t>(address.mAddress >> 24),
                              static_cast<uint8_t>(address.mAddress >> 16), static_cast<uint8_t>(address.mAddress >> 8),
                              static_cast<uint8_t>(address.mAddress)};
    mLayer->RemoveEndpointByAddress(bytes, address.mPort);
    // Counted again so that the next Update does not take this removal for a lost endpoint.
    mEndPointsKept = mLayer->GetNumEndPoints();
    if (mTraffic != nullptr && mTraffic->GetP2PBuffer() != nullptr) mTraffic->GetP2PBuffer()->CleanDataToAddr(address);
}

void cConnectionGameClient::ResetUnreliableSendData() {
    if (mLayer == nullptr) return;
    for (int32_t slot = 0; slot < cReliableLayer::MAX_ENDPOINTS; ++slot) {
        cEndPoint2* endpoint = mLayer->GetEndPoint(slot);
        // Slots without an endpoint are skipped, not taken as the end of the list.
        if (endpoint == nullptr) continue;
        LogLevelled(4, "ResetUnreliableSendData unreliableQ flushed\n");
        endpoint->FlushUnreliableQueue();
    }
    // Unsent unreliable data sits in two places, the endpoints' queues and the shared buffer;
    // clearing only one would let old states out from the other.
    if (mTraffic != nullptr && mTraffic->GetP2PBuffer() != nullptr) mTraffic->GetP2PBuffer()->DiscardUnreliableData();
}

// Returns from the method that uses it, on each path. Outside STATE_INITIALIZED, or without a
// traffic, the data is dropped and the answer is true, so true does not prove that anything was
// stored.
#define GM_CONNECTION_SEND_TO(call)                                                         \
    do {                                                                                    \
        if (mConnectionState != STATE_INITIALIZED || mTraffic == nullptr) {                 \
            LogLevelled(2, "Warning: Call SendTo in %s\n", GetStateName(mConnectionState)); \
            return true;                                                                    \
        }                                                                                   \
        return mTraffic->call;                                                              \
    } while (0)

bool cConnectionGameClient::SendToEvent(const tSendDestinations& to, const tBroadcastMessage& message,
                                        const uint8_t* data) {
    GM_CONNECTION_SEND_TO(SendToEvent(to, message, data));
}

bool cConnectionGameClient::SendToPlayer(const tSendDestinations& to, int32_t actorIndex,
                                         const tPlayerUnitState* state) {
    GM_CONNECTION_SEND_TO(SendToPlayer(to, actorIndex, state));
}

bool cConnectionGameClient::SendToProp(const tSendDestinations& to, const tPropSendRecord* record,
                                       const uint8_t* data) {
    GM_CONNECTION_SEND_TO(SendToProp(to, record, data));
}

bool cConnectionGameClient::SendToZombie(const tSendDestinations& to, int32_t zombieId,
                                         const tZombieDeadReckonSnapshot& record) {
    GM_CONNECTION_SEND_TO(SendToZombie(to, zombieId, record));
}

bool cConnectionGameClient::SendToVoice(const tSendDestinations& to, const tVoiceRecord* record, int32_t dataSize) {
    GM_CONNECTION_SEND_TO(SendToVoice(to, record, dataSize));
}
