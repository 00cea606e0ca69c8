// The endpoint of the reliable layer: its states and handshake, its windows and repetition, and the
// per-frame assembly of its datagrams.
#include "source/common/online/on_resources/endpoint2.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_resources/socket.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"

namespace {

// The online log's verbose level, read through a reference taken once: the gate of every line is a
// load and a compare, not a call.
inline int32_t VerboseLevel() {
    static const cOnlineLog& log = cOnlineLog::Get();
    return log.GetVerboseLevel();
}

}  // namespace

// Skipped before any formatting when the level is above the online log's verbose level.
#define GM_ENDPOINT_LOG(level, ...)                             \
    do {                                                        \
        if ((level) <= VerboseLevel()) Log(level, __VA_ARGS__); \
    } while (0)

namespace {

// A slot made free: its bytes are only read up to the length of what is stored next.
void FreeSlot(tOutOfSeqSlot& slot) {
    // The count in mUsedSlots is left to the caller: HandleOutOfSeqData lowers it right after this
    // call. Freeing a slot without that step would keep the two out of step.
    slot.mUsed = 0;
    slot.mSequence = 0;
    slot.mLength = 0;
    slot.mSender = tUnitAddress();
}

// Lower is more serious: a line is written when its level is at or below the online log's verbose
// level. At verbose level 2, errors, failures and state changes appear, while decisions and detail
// are skipped before formatting.
constexpr int32_t LEVEL_ERROR = 0;
constexpr int32_t LEVEL_FAILURE = 1;
constexpr int32_t LEVEL_STATE = 2;
constexpr int32_t LEVEL_DECISION = 3;
constexpr int32_t LEVEL_DETAIL = 4;

// Indexed by the state's number, so the order here has to follow the state enumeration. A state
// added there without a name here would leave a null pointer that GetStateName hands to a %s.
const char* const STATE_NAMES[cEndPoint2::NUM_STATES] = {
    "None", "Allocated", "Close", "Listen", "Syn Sent", "Syn Recvd", "Open", "Close Wait", "Error", "Inactive",
};

// Null means the platform's random bytes are used. The source is one for all endpoints and is read
// when Init draws the initial sequence number.
cEndPoint2::tRandomSource gRandomSource = nullptr;

// The forward distance from a to b in the 16-bit number space.
inline uint16_t Distance(uint16_t from, uint16_t to) { return static_cast<uint16_t>(to - from); }

// The first byte lands in the top bits, which gives the host-order form that tUnitAddress holds:
// the bytes 1, 2, 3, 4 become 0x01020304.
uint32_t FromBytes(const uint8_t bytes[4]) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Four zero bytes stand for "no peer yet". ClearAll leaves the address so, and the sender rule and
// HandleListen decide by it whether a peer is already bound.
bool IsZeroAddress(const uint8_t address[4]) {
    return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
}

}  // namespace

// Takes effect for the next Init of any endpoint; numbers already drawn stay as they are, and null
// goes back to the platform's source.
void cEndPoint2::SetRandomSource(tRandomSource source) { gRandomSource = source; }

// The result lies in 0 to 65534: 65534 stays itself and 65535 becomes 0. The number after the
// initial one therefore never wraps to 0 when Init adds 1.
uint16_t cEndPoint2::MakeInitialSequence(uint16_t random) { return static_cast<uint16_t>(random % 65535u); }

// This share stands until Init copies the caller's settings over mInitInfo. It is the part of a
// datagram that ProcessRetransmitPiggyback may fill with repeats.
cEndPoint2::cEndPoint2() { mInitInfo.mPiggybackShare = 0.3f; }

// Free returns at once for an endpoint that was never allocated or was freed before, so an
// explicit Free followed by destruction releases nothing twice.
cEndPoint2::~cEndPoint2() { Free(); }

// A number outside the table gives an empty string rather than null, so the result can go straight
// into a format.
const char* cEndPoint2::GetStateName(int32_t state) {
    return state >= 0 && state < NUM_STATES ? STATE_NAMES[state] : "";
}

// The level is tested here again, although GM_ENDPOINT_LOG has tested it, because this function
// can also be called directly. Final builds and a log that wants no lines stop here before the
// endpoint's description is built.
void cEndPoint2::Log(int32_t level, const char* format, ...) const {
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    char description[64];
    Describe(description, sizeof(description));
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV(description, format, arguments);
    va_end(arguments);
}

// Names the endpoint by its index and the last two bytes of the peer's address. Name "x", index 3
// and address bytes ending in 1 and 7 give "[endpoint:x:3:1:7]"; a text longer than size is cut
// and still terminated.
void cEndPoint2::Describe(char* text, int32_t size) const {
    if (text == nullptr || size <= 0) return;
    if (mInitInfo.mName[0] != '\0')
        std::snprintf(text, static_cast<size_t>(size), "[endpoint:%s:%d:%d:%d]", mInitInfo.mName, mAllocInfo.mIndex,
                      mPeerAddress[2], mPeerAddress[3]);
    else
        std::snprintf(text, static_cast<size_t>(size), "[endpoint:%d:%d:%d]", mAllocInfo.mIndex, mPeerAddress[2],
                      mPeerAddress[3]);
}

// Does not check whether the step from the old state is a sensible one and raises no event. An
// endpoint put into STATE_ERROR is reported later, when UpdateMiscChecks or SendFrame finds the
// state and calls HandleError.
void cEndPoint2::SetState(int32_t state) {
    if (state >= 0 && state < NUM_STATES && mState >= 0 && mState < NUM_STATES)
        GM_ENDPOINT_LOG(LEVEL_STATE, "cEndPoint: %s -> %s\n", GetStateName(mState), GetStateName(state));
    // One step of history is kept, for the state line of GetStatsText. Setting the same state
    // twice makes both values equal.
    mPreviousState = mState;
    mState = state;
}

// ---- Allocation, Init, Reset and Free ----

bool cEndPoint2::Allocate(const tAllocInfo& info) {
    // Allocation starts from STATE_NONE alone. A failed attempt ends in STATE_ERROR with whatever
    // was made still held, so Free has to come before another try.
    if (mState != STATE_NONE) return false;
    mAllocInfo = info;
    // A window of 0 or less falls back to 15. The value sizes the retransmit list and the slot
    // ring and is the divisor in SlotOf, so it must stay positive.
    mWindowSize = info.mWindowSize > 0 ? info.mWindowSize : 15;
    const int32_t heap = info.mHeap;
    // The header queue is asked for in bytes but built in whole records; the division drops a
    // remainder smaller than one record.
    const int32_t headerSlots = info.mHeaderQueueBytes / HEADER_RECORD_SIZE;
    GM_ENDPOINT_LOG(
        LEVEL_DECISION,
        "Allocate header q size %d (# headers %d), rel send buf size %d (in # dataunits), unrel send buf size %d (in # "
        "dataunits), recv q size %d, retransmit list size %d\n",
        info.mHeaderQueueBytes, headerSlots, info.mSendQueueSize, info.mSendQueueSize, info.mRecvQueueSize,
        mWindowSize);
    // Each step runs only while the ones before it worked, so the first failure skips the
    // remaining queue set-up. The timers and arrays below are created regardless and are given
    // back by Free.
    bool made = headerSlots > 1 && mHeaderQueue.Init(headerSlots, heap);
    // The three send queues get one place more than mSendQueueSize, while GetFreeUnits reckons
    // with mSendQueueSize itself.
    made = made && info.mSendQueueSize > 0 && mReliableQueue.Init(info.mSendQueueSize + 1, MAP_NETWORK, heap, MEM_PERM);
    made = made && mUnreliableQueue.Init(info.mSendQueueSize + 1, MAP_NETWORK, heap, MEM_PERM);
    made = made && mVoiceQueue.Init(info.mSendQueueSize + 1, MAP_NETWORK, heap, MEM_PERM);
    made = made && mRecvStream.Init(info.mRecvQueueSize, heap);
    // One node for each number of the window. No unit owner is known yet: Init sets it, and Accept
    // may replace it.
    made = made && mRetransmitList.Init(mWindowSize, heap, nullptr);
    // Without a timer manager the four timers stay null, the test below fails and the endpoint
    // ends in STATE_ERROR.
    if (info.mTimerManager != nullptr) {
        mHeartbeat.mIntervalTimer =
            info.mTimerManager->CreateTimer(cTimerManager::KIND_TIMER, "heartbeat interval timer");
        mHeartbeat.mExpireTimer = info.mTimerManager->CreateTimer(cTimerManager::KIND_TIMER, "heartbeat expire timer");
        mRetransmitTimer = info.mTimerManager->CreateTimer(cTimerManager::KIND_TIMER, "retransmit timer");
        mConnectionTimer = info.mTimerManager->CreateTimer(cTimerManager::KIND_TIMER, "connection timer");
    }
    made = made && mHeartbeat.mIntervalTimer != nullptr && mHeartbeat.mExpireTimer != nullptr &&
           mRetransmitTimer != nullptr && mConnectionTimer != nullptr;
    // One slot for each number of the receive window, so that every group that can wait inside the
    // window has a place of its own.
    mSlots = new (MAP_NETWORK, heap, MEM_PERM) tOutOfSeqSlot[static_cast<size_t>(mWindowSize)];
    mRTTInfo = new (MAP_NETWORK, heap, MEM_PERM) cRTTInfo;
    dbAssert(mRTTInfo);
    mBandWidthInfo = new (MAP_NETWORK, heap, MEM_PERM) cBandWidthInfo;
    dbAssert(mBandWidthInfo);
    if (mRTTInfo != nullptr) mRTTInfo->SetOwner(this);
    // The report receiver is not known at this point; ClearAll passes on the one from the
    // settings, and SetBandwidthReceiver can change it later.
    if (mBandWidthInfo != nullptr) mBandWidthInfo->SetOwner(this, nullptr);
    made = made && mSlots != nullptr && mRTTInfo != nullptr && mBandWidthInfo != nullptr;
    SetState(made ? STATE_ALLOCATED : STATE_ERROR);
    return made;
}

// Brings the endpoint back to having no peer, while its memory and timers stay allocated. It reads
// the heartbeat time, the retransmit time, the probe time and the bandwidth receiver from
// mInitInfo, so Init and Reset must fill that structure before they call it.
void cEndPoint2::ClearAll() {
    std::memset(mPeerAddress, 0, sizeof(mPeerAddress));
    mDataPort = mSignallingPort = 0;
    mPeerId = 0;
    mAcceptor = nullptr;
    mAccepted = false;
    SetClosedSequences();
    while (!mHeaderQueue.IsEmpty()) mHeaderQueue.Pop();
    mReliableQueue.Clear();
    mUnreliableQueue.Clear();
    mVoiceQueue.Clear();
    mRecvStream.Reset();
    mRetransmitList.Clear();
    if (mSlots != nullptr)
        for (int32_t n = 0; n < mWindowSize; ++n) mSlots[n].ClearSlot();
    // The count and the slots' used marks describe the same thing and are cleared together;
    // HandleOutOfSeqData and AckAdditionalSeqNum skip the slots altogether when the count is 0.
    mUsedSlots = 0;
    // A timer can be null when Allocate had no timer manager or could not create it.
    for (cNetTimer* timer : {mConnectionTimer, mRetransmitTimer, mHeartbeat.mIntervalTimer, mHeartbeat.mExpireTimer})
        if (timer != nullptr) timer->Reset();
    mConnectionTimerRunning = false;
    mHeartbeat.mDue = mHeartbeat.mRunning = mHeartbeat.mSendNow = false;
    mHeartbeat.mSequence = NO_HEARTBEAT_SEQ;
    mHeartbeat.mExpireTime = mInitInfo.mHeartBeatExpireTime;
    // The floor for the retransmit timeout is at least 100: a setting of 40 gives 100, one of 250
    // stays 250.
    const float minimum = mInitInfo.mTimeToRetransmitMS > 100.0f ? mInitInfo.mTimeToRetransmitMS : 100.0f;
    if (mRTTInfo != nullptr) mRTTInfo->Restart(minimum, mInitInfo.mTimeBtwRTTProbeMS);
    if (mBandWidthInfo != nullptr) {
        mBandWidthInfo->SetOwner(this, mInitInfo.mBandwidthReceiver);
        mBandWidthInfo->Restart();
    }
    mStatsRate.Reset();
    mStatsHighest = 0.0f;
    mRetransmittedBytes = 0;
    mHasSent = false;
    mSynRecvdFrom = STATE_LISTEN;
}

// Turns an allocated or reset endpoint into a closed one with fresh settings, from which Listen or
// Connect can go on. It also serves to reuse an endpoint, since everything of the former
// connection is dropped on the way.
bool cEndPoint2::Init(const tInitInfo& info) {
    if (mState == STATE_NONE) return false;
    mInitInfo = info;
    // The copied name may fill its whole array, and Describe prints it as a terminated string.
    mInitInfo.mName[sizeof(mInitInfo.mName) - 1] = '\0';
    // The units of what is still kept go back to the owner they were kept for.
    mRetransmitList.Clear();
    mRetransmitList.SetOwner(info.mUnitOwner);
    // Has to come after the settings are stored and before the initial number is drawn: it reads
    // mInitInfo, and it sets the send numbers to 0 and 1, which the lines below replace.
    ClearAll();
    mPreviousState = STATE_CLOSE;
    SetState(STATE_CLOSE);
    uint16_t random = 0;
    // A source set with SetRandomSource takes the place of the platform's random bytes. If neither
    // delivers, random keeps its 0 and the connection starts from number 0.
    const bool drawn = gRandomSource != nullptr ? gRandomSource(&random, sizeof(random))
                                                : online::RandomBytes(&random, sizeof(random));
    if (!drawn) GM_ENDPOINT_LOG(LEVEL_FAILURE, "Init no random bytes for the initial sequence number, 0 is used\n");
    mInitialSendSeq = MakeInitialSequence(random);
    // The initial number belongs to the SYN or SYN+ACK; the first reliable group uses the one
    // after it. An initial number of 100 makes 101 the first data number.
    mNextSendSeq = static_cast<uint16_t>(mInitialSendSeq + 1);
    GM_ENDPOINT_LOG(LEVEL_DECISION,
                    "Init mSendInfo.mInitialSequenceNum %d, mTimeToRetransmitMS %8.3f, mHeartBeatExpireTime %8.3f, "
                    "mMaxConnectionTime %8.3f\n",
                    mInitialSendSeq, mInitInfo.mTimeToRetransmitMS, mInitInfo.mHeartBeatExpireTime,
                    mInitInfo.mMaxConnectionTime);
    // Without the heartbeat timers the endpoint could not tell a dead peer, so the caller is told
    // although the state is already STATE_CLOSE.
    return mHeartbeat.mIntervalTimer != nullptr && mHeartbeat.mExpireTimer != nullptr;
}

// The order matters: the error event carries the endpoint id and the peer's address, which the
// later lines wipe, and the kept units are let go before their owner is forgotten. Memory and
// timers remain, so Init can bring the endpoint back.
void cEndPoint2::Reset(bool notify) {
    if (notify) HandleError();
    mRetransmitList.Clear();
    mInitInfo = tInitInfo();
    ClearAll();
    SetState(STATE_INACTIVE);
}

// Returns at once when there is nothing to release. Otherwise the list lets go of its units first,
// then the timers and the allocated helpers go, each pointer set to null so that a second call
// finds nothing.
void cEndPoint2::Free() {
    if (mState == STATE_NONE && mSlots == nullptr) return;
    mRetransmitList.Clear();
    for (cNetTimer** timer :
         {&mConnectionTimer, &mRetransmitTimer, &mHeartbeat.mIntervalTimer, &mHeartbeat.mExpireTimer})
        SafeRelease(timer);
    delete[] mSlots;
    mSlots = nullptr;
    delete mRTTInfo;
    mRTTInfo = nullptr;
    delete mBandWidthInfo;
    mBandWidthInfo = nullptr;
    SetState(STATE_NONE);
}

// ---- Opening ----

bool cEndPoint2::TakeLocalPeerId(uint64_t* id) const {
    // Needs both an active user and a session client; without them the answer is false and *id is
    // left untouched. True does not promise a usable id: Connect tests for 0 itself.
    cP2PClient* client = cOnline::GetActiveUser() != nullptr ? GetActiveSessionClient() : nullptr;
    if (client == nullptr) return false;
    *id = client->GetLocalPeerId();
    return true;
}

void cEndPoint2::RaiseVerbosity() const {
    cOnline* online = cOnline::Instance();
    cOnlineLog& log = cOnlineLog::Get();
    // NoteConnectionStarted stands last on purpose of the short circuit: it is not called in a
    // final build, without the online instance or when the log wants no lines.
    if (gFinal || online == nullptr || !log.WantsLines() || !online->NoteConnectionStarted()) return;
    // The level is raised to the state level and not lowered: a log that is already more talkative
    // keeps its setting.
    if (log.GetVerboseLevel() < LEVEL_STATE) log.SetVerboseLevel(LEVEL_STATE);
}

// Waits for a first datagram, from a closed endpoint only. With a null acceptor HandleIncomingData
// lets any first sender in. No connection timer starts here: the time limit begins with the first
// SYN, so listening itself has no end.
bool cEndPoint2::Listen(cEndPointAcceptor* acceptor) {
    if (mState != STATE_CLOSE) return false;
    mAcceptor = acceptor;
    // This is the side that sends the rebind, through Accept, so one that arrives here is not
    // taken: both the sender rule and HandleOpen look for a rebind while mAccepted is false.
    mAccepted = true;
    SetState(STATE_LISTEN);
    return true;
}

// Starts the active side of the handshake: SYN out, then SYN+ACK in, ACK out. The peer's address
// and ports are stored before the later tests, so a call that answers false for a full queue or a
// missing id leaves them set while the state stays STATE_CLOSE.
bool cEndPoint2::Connect(const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort) {
    if (mState != STATE_CLOSE || address == nullptr) return false;
    std::memcpy(mPeerAddress, address, 4);
    mDataPort = dataPort;
    mSignallingPort = signallingPort;
    mPeerId = 0;
    // The peer is still to name the port it continues on; until its rebind arrives, a datagram
    // from a new port can be let through by the sender rule.
    mAccepted = false;
    if (mHeaderQueue.IsFull()) return false;
    uint64_t localId = 0;
    if (!TakeLocalPeerId(&localId)) return false;
    // A SYN without an id would be answered by a peer that cannot tell this side from another.
    if (localId == 0) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "Connect the local peer id is 0, no SYN\n");
        return false;
    }
    // Queued, not sent: ProcessSends puts it on the wire. Because the connection is not open then,
    // TryEnqueueReliableData also enters this header without units into the retransmit list, and
    // it is repeated until FlushAcked removes it.
    mHeaderQueue.Push(tReliableLayerHeader::MakeSyn(mInitialSendSeq, localId));
    GM_ENDPOINT_LOG(LEVEL_DECISION, "Active connect init seq num %u, peer_id %16llx\n", mInitialSendSeq,
                    static_cast<unsigned long long>(localId));
    RaiseVerbosity();
    SetState(STATE_SYN_SENT);
    // HandleSynRecvd reads this when a reset comes: a side that connected closes, a side that
    // listened goes back to listening.
    mSynRecvdFrom = STATE_SYN_SENT;
    // From here CheckConnectionTime limits the handshake to mMaxConnectionTime; OpenConnection
    // ends the limit.
    mConnectionTimer->Start();
    mConnectionTimerRunning = true;
    return true;
}

// Moves the accepted connection to its own local port: an ACK with the rebind flag tells the peer
// the new port. Address, ports and unit owner are taken over before the state is tested, so they
// change even when the answer is false. True means the rebind is in the retransmit list and will
// be repeated.
bool cEndPoint2::Accept(const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort, uint16_t newLocalPort,
                        cRetransmitUnitOwner* unitOwner) {
    if (address == nullptr) return false;
    std::memcpy(mPeerAddress, address, 4);
    mDataPort = dataPort;
    mSignallingPort = signallingPort;
    mInitInfo.mUnitOwner = unitOwner;
    mRetransmitList.SetOwner(unitOwner);
    if (mState != STATE_OPEN || mHeaderQueue.IsFull()) return false;
    GM_ENDPOINT_LOG(LEVEL_STATE, "Accept\n");
    tReliableLayerHeader header;
    header.mFlags = tReliableLayerHeader::FLAG_ACK | tReliableLayerHeader::FLAG_RBD;
    // The number is named but not consumed: mNextSendSeq stays and the first reliable group uses
    // it too. The list entry thus goes once the peer's cumulative acknowledgement reaches that
    // number.
    header.mSequenceNum = mNextSendSeq;
    header.mCumulativeAckNum = mRecvCumulative;
    header.mOffsetToUnreliableData = tReliableLayerHeader::NO_DATA_OFFSET;
    header.mNewPortNum = newLocalPort;
    mAccepted = true;
    mHeaderQueue.Push(header);
    bool entered = false;
    // Repeated until the peer acknowledges it.
    if (mRetransmitList.GetCount() < mRetransmitList.GetCapacity())
        entered = mRetransmitList.Append(header, nullptr, 0, GetRetransmitTimeout(), PeerUnitAddress());
    // With the acceptor gone, RaiseEvent includes the peer's address in an error event again.
    mAcceptor = nullptr;
    return entered;
}

// A full header queue is treated as the end of the connection: the state becomes STATE_ERROR and
// the answer is false, on which a caller with more to do must return. A queued header leaves with
// the next ProcessSends.
bool cEndPoint2::QueueHeader(const tReliableLayerHeader& header, const char* fullText) {
    if (mHeaderQueue.IsFull()) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "%s", fullText);
        SetState(STATE_ERROR);
        return false;
    }
    mHeaderQueue.Push(header);
    return true;
}

// Keeps the rule that the next number is the initial one plus 1. The slots and their count are not
// touched; TakeRemoteInitialSequence clears those when a new peer number is taken.
void cEndPoint2::SetClosedSequences() {
    mNextSendSeq = 1;
    mInitialSendSeq = mRecvCumulative = mRemoteInitialSeq = mLastOutOfWindowAck = 0;
    // A cumulative of 0 would otherwise look like one already answered, since mLastOutOfWindowAck
    // is 0 as well.
    mHasAnsweredOutOfWindow = false;
    mSlotBase = 0;
}

void cEndPoint2::StartHeartbeat() {
    mHeartbeat.mRunning = true;
    // The first beat leaves without waiting for the quarter interval to pass.
    mHeartbeat.mSendNow = true;
    mHeartbeat.mIntervalTimer->Start();
}

// Ends the handshake for both sides. It raises no event: the listening side reports the connection
// right after this call, the connecting side only when the rebind names the port to use.
void cEndPoint2::OpenConnection() {
    SetState(STATE_OPEN);
    mConnectionTimerRunning = false;
    mConnectionTimer->Reset();
    // SendFrame takes laps of this timer to judge which repeats have come due.
    mRetransmitTimer->Start();
    StartHeartbeat();
}

// The time before a repeat, in seconds as the list counts them down. It is the estimate from the
// round trips, stretched when a large share of the sent bytes were repeats or the bandwidth side
// reports the extended heartbeat, so that a loaded line gets fewer repeats.
float cEndPoint2::GetRetransmitTimeout() const {
    // Without an estimator a fixed tenth of a second is used.
    if (mRTTInfo == nullptr) return 0.1f;
    const float rto = mRTTInfo->GetRetransmitTimeout();
    if (mBandWidthInfo == nullptr) return rto;
    const uint64_t sent = mBandWidthInfo->GetBytesSent();
    // Nothing sent yet counts as no repeats, which also keeps the division away from 0.
    const float ratio = sent > 0 ? static_cast<float>(mRetransmittedBytes) / static_cast<float>(sent) : 0.0f;
    if (!mBandWidthInfo->IsExtendedHeartbeat() && ratio <= 0.17f) return rto;
    // Repeats of 34% give 1 + 0.17 / 0.17 = 2, so an estimate of 0.2 s becomes 0.4 s. A share of
    // 18% gives about 1.06 and is lifted to 1.2; an extended heartbeat with no repeats gives 0 and
    // is lifted to 1.2 too. Above 2.4 the scale is cut.
    float scale = 1.0f + (ratio - 0.17f) / 0.17f;
    scale = scale < 1.2f ? 1.2f : (scale > 2.4f ? 2.4f : scale);
    return rto * scale;
}

// Writes one of four status lines, chosen by kind 0 to 3. Any other kind, no room for text or a
// missing estimator gives false with the text untouched; a line longer than size is cut.
bool cEndPoint2::GetStatsText(int32_t kind, char* text, int32_t size) const {
    if (text == nullptr || size <= 0 || mRTTInfo == nullptr || mBandWidthInfo == nullptr) return false;
    const size_t room = static_cast<size_t>(size);
    const cBandWidthInfo& bandwidth = *mBandWidthInfo;
    switch (kind) {
        case 0: {
            char name[64];
            Describe(name, sizeof(name));
            char peer[24];
            std::snprintf(peer, sizeof(peer), "%u.%u.%u.%u:%u", mPeerAddress[0], mPeerAddress[1], mPeerAddress[2],
                          mPeerAddress[3], mDataPort);
            std::snprintf(text, room, "(0)%s, %s, %s/%s\n", name, peer, GetStateName(mPreviousState),
                          GetStateName(mState));
            return true;
        }
        case 1:
            // The smoothed round trip is held in seconds and shown in milliseconds.
            std::snprintf(text, room, "%4.1f,%4.1f, %4.1f\n", mRTTInfo->GetSmoothedRTT() * 1000.0f,
                          bandwidth.GetSentRate().GetRate(), bandwidth.GetTarget());
            return true;
        case 2:
            // The letter is "s" while the extended heartbeat is on and "n" otherwise; "/C" follows
            // when the line is congested.
            std::snprintf(text, room, "(2)%s%s, (curr [%4.1f/%4.1f], trgt [%4.1f/%4.1f], smth %4.1f)kbps\n",
                          bandwidth.IsExtendedHeartbeat() ? "s" : "n", bandwidth.IsCongested() ? "/C" : "",
                          bandwidth.GetSentRate().GetRate(), bandwidth.GetVoiceRate().GetRate(), bandwidth.GetTarget(),
                          bandwidth.GetVoiceLimit(), bandwidth.GetSmoothedBandwidth());
            return true;
        case 3:
            std::snprintf(text, room, "(3) events ave %4.1fkbps, max %4.1f\n", mStatsRate.GetRate(), mStatsHighest);
            return true;
        default: return false;
    }
}

// Builds a connection event from the settings and the peer's data and hands it to the broadcaster;
// without one it is dropped silently.
void cEndPoint2::RaiseEvent(int32_t code) {
    cEventBroadcaster* broadcaster = mAllocInfo.mEventBroadcaster;
    if (broadcaster == nullptr) return;
    cConnectionEvent event;
    event.mValue = mInitInfo.mEndPointId;
    event.mSource = mInitInfo.mEndPointId;
    event.mCode = code;
    // A listener that has not accepted its peer reports no address of it.
    if (!(code == cConnectionEvent::CODE_ERROR && mAcceptor != nullptr))
        std::memcpy(event.mPeerAddress, mPeerAddress, 4);
    // The peer's id goes out with the connected event alone; other codes leave the event's own
    // default in the field.
    if (code == cConnectionEvent::CODE_CONNECTED) event.mPeerId = mPeerId;
    event.mSignallingPort = mSignallingPort;
    broadcaster->RaiseEvent(event);
}

// Reports and changes nothing: the state and the queues stay. A caller that finds STATE_ERROR in a
// later frame reports it again, until Init, Reset or Free leaves that state.
void cEndPoint2::HandleError() {
    GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleError\n");
    RaiseEvent(cConnectionEvent::CODE_ERROR);
}

// ---- Per-frame checks ----

void cEndPoint2::CheckConnectionTime() {
    // The flag, not the timer, says whether a limit applies: a listener that waits for its first
    // SYN has a timer that is not running.
    if (!mConnectionTimerRunning || mConnectionTimer == nullptr) return;
    if (mState != STATE_LISTEN && mState != STATE_SYN_SENT && mState != STATE_SYN_RECVD) return;
    const float elapsed = mConnectionTimer->Elapsed();
    // Reaching the limit exactly still passes; only a longer time ends the attempt.
    if (elapsed <= mInitInfo.mMaxConnectionTime) return;
    GM_ENDPOINT_LOG(LEVEL_ERROR, "\nCheckConnectionTime takes too long to connect  %8.3f!!!!!\n", elapsed);
    // UpdateMiscChecks tests the state after this check, so the error is reported in the same
    // call.
    SetState(STATE_ERROR);
    mConnectionTimerRunning = false;
    mConnectionTimer->Reset();
}

// Decides whether a beat is due and, if so, makes sure a header is queued to carry it. True means
// that a header is waiting to go out, not that anything was sent; ProcessSends does that.
bool cEndPoint2::TrySendHeartbeat() {
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "TrySendHeartbeat\n");
    if (mHeartbeat.mIntervalTimer == nullptr || mHeartbeat.mExpireTimer == nullptr || !mHeartbeat.mRunning)
        return false;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tCanSend heartbeat\n");
    // Four beats fit into the expire time, so single lost ones do not end the connection: 8000
    // gives a beat each 2000.
    const float interval = mHeartbeat.mExpireTime * 0.25f;
    const float now = mHeartbeat.mIntervalTimer->Elapsed();
    // The mark stays set until ProcessSends sends something. It is what lets a single heartbeat
    // out while the bandwidth limit holds back everything else.
    if (now >= interval) mHeartbeat.mDue = true;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tcurr_time %8.3f, interval time %8.3f\n", now, interval);
    // A beat asked for at once, as StartHeartbeat does, passes over both the interval and the
    // queue test.
    if (!mHeartbeat.mSendNow) {
        if (!mHeartbeat.mDue) return false;
        if (mUnreliableQueue.Full()) {
            GM_ENDPOINT_LOG(LEVEL_DECISION, "Cant send unreliable send q is full!!!\n");
            return false;
        }
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tSend heartbeat\n");
    // The first beat of a connection starts the expire timer; later ones leave it alone, since
    // from then on arriving datagrams restart it.
    if (mHeartbeat.mSequence == NO_HEARTBEAT_SEQ) {
        mHeartbeat.mSequence = mNextSendSeq;
        mHeartbeat.mExpireTimer->Start();
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnew heartbeat seq num %u\n", mHeartbeat.mSequence);
    }
    if (mHeaderQueue.IsFull()) {
        dbAssertFailed("This is a really rare case. There should never been much stuff in the header q.", __FILE__,
                       __LINE__);
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "TrySendHeartbeat header q is full\n");
        SetState(STATE_ERROR);
        return false;
    }
    // Other headers carry the traffic, and the heartbeat's job with it.
    if (mHeaderQueue.IsEmpty()) mHeaderQueue.Push(tReliableLayerHeader::MakeHeartbeat(mNextSendSeq));
    // The interval starts anew even when no heartbeat was pushed, because the headers already
    // waiting show the peer as well that this side lives.
    mHeartbeat.mIntervalTimer->Start();
    mHeartbeat.mSendNow = false;
    return true;
}

// Tells whether the peer was heard within the expire time. No timer counts as dead, while a
// heartbeat that is not running yet counts as alive, for nothing can have expired. The caller's
// tick is used, so that all tests of one frame see the same time.
bool cEndPoint2::HasHeartbeat(uint32_t now) {
    if (mHeartbeat.mExpireTimer == nullptr) return false;
    if (!mHeartbeat.mRunning) return true;
    const float elapsed = mHeartbeat.mExpireTimer->ElapsedAt(now);
    // An elapsed time equal to the limit is already expired.
    const bool alive = mHeartbeat.mExpireTime > elapsed;
    GM_ENDPOINT_LOG(alive ? LEVEL_DETAIL : LEVEL_ERROR, "HasHeartbeat curr_time %8.3f,  expire time %8.3f, %s\n",
                    elapsed, mHeartbeat.mExpireTime, alive ? "has heart beat" : "heart beat EXPIRED!!!!");
    return alive;
}

// A null name keeps the old one; a long name is cut to the array and terminated. The id is what
// RaiseEvent puts into events as their value and source.
void cEndPoint2::SetOwner(void* owner, int32_t id, const char* name) {
    mInitInfo.mOwner = owner;
    mInitInfo.mEndPointId = id;
    if (name != nullptr) {
        std::snprintf(mInitInfo.mName, sizeof(mInitInfo.mName), "%s", name);
    }
}

void cEndPoint2::SetBandwidthReceiver(cBandwidthReportReceiver* receiver) {
    // Stored in the settings as well, because ClearAll hands the receiver from there to the
    // bandwidth side. The next Init replaces it with its own.
    mInitInfo.mBandwidthReceiver = receiver;
    if (mBandWidthInfo != nullptr) mBandWidthInfo->SetOwner(this, receiver);
}

// Turns negative once the time has run out; 0 is also the answer when there is no timer.
float cEndPoint2::GetHeartbeatTimeLeft() const {
    if (mHeartbeat.mExpireTimer == nullptr) return 0.0f;
    return mHeartbeat.mExpireTime - mHeartbeat.mExpireTimer->Elapsed();
}

// Restarts the timer before the new time holds, since a shorter time could otherwise expire at
// once: with 6000 elapsed, a change to 5000 would end the connection. The setting in mInitInfo is
// not changed, so ClearAll returns to that one.
void cEndPoint2::SetHeartbeatExpireTime(float milliseconds) {
    if (mHeartbeat.mExpireTimer != nullptr) mHeartbeat.mExpireTimer->Start();
    // Compared before the new value is stored: the bandwidth side is told whether the time became
    // longer or shorter, and nothing for an equal one.
    if (milliseconds != mHeartbeat.mExpireTime && mBandWidthInfo != nullptr)
        mBandWidthInfo->NoteHeartbeatTime(milliseconds > mHeartbeat.mExpireTime);
    mHeartbeat.mExpireTime = milliseconds;
}

// With no connection timer and no heartbeat running both checks return at once, which is why the
// inline test lets a spare endpoint skip them (the heartbeat's try would give only its detail line).
void cEndPoint2::UpdateMiscChecks() {
    // Both checks can set STATE_ERROR, so the state is tested after them and an error found here
    // is reported in this call.
    CheckConnectionTime();
    TrySendHeartbeat();
    if (mState == STATE_ERROR) HandleError();
}

// ---- Receiving ----

bool cEndPoint2::HandleIncomingData(const uint8_t* data, int32_t size, const uint8_t address[4], uint16_t dataPort,
                                    uint16_t signallingPort) {
    // The first of two forms: it reads the header from the raw bytes and passes both on. The range
    // test relies on the order of the states from STATE_CLOSE to STATE_OPEN, so a datagram is not
    // taken after STATE_OPEN.
    if (mState < STATE_CLOSE || mState > STATE_OPEN || data == nullptr || address == nullptr) return false;
    if (size > MAX_DATAGRAM) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingData a datagram of %d bytes is larger than %d, dropped\n", size,
                        MAX_DATAGRAM);
        return false;
    }
    tReliableLayerHeader header;
    if (!header.Read(data, size)) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE,
                        "HandleIncomingData a datagram of %d bytes from port %u does not read, dropped\n", size,
                        dataPort);
        return false;
    }
    return HandleIncomingData(header, data, size, address, dataPort, signallingPort);
}

// The checks are repeated because a caller that has read the header already comes in here
// directly. True means the datagram passed the sender rule and went to the handler of the current
// state; its contents may still have been dropped there.
bool cEndPoint2::HandleIncomingData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size,
                                    const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort) {
    if (mState < STATE_CLOSE || mState > STATE_OPEN || data == nullptr || address == nullptr) return false;
    if (size > MAX_DATAGRAM) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingData a datagram of %d bytes is larger than %d, dropped\n", size,
                        MAX_DATAGRAM);
        return false;
    }
    // The sender rule: with a peer, only its address and data port; before the rebind is taken, the
    // port a rebind names.
    if (!IsZeroAddress(mPeerAddress)) {
        const bool fromPeer = std::memcmp(address, mPeerAddress, 4) == 0;
        // A rebind from a port not yet heard must carry the connection's numbers: a number inside the
        // receive window and an acknowledgement of something this side sent (a heartbeat that carries
        // the rebind has its cumulative too).
        const uint16_t acknowledged = Distance(header.mCumulativeAckNum, mNextSendSeq);
        // With next number 101 an acknowledgement of 100 gives the distance 1 and counts, one of
        // 101 gives 0 and does not, for 101 was not sent. The upper end is W + 1: for a window of
        // 15 that is down to 85.
        const bool rebind = !mAccepted && (header.mFlags & tReliableLayerHeader::FLAG_RBD) != 0 &&
                            mState == STATE_OPEN && dataPort == header.mNewPortNum &&
                            IsInRecvWindow(header.mSequenceNum) && acknowledged >= 1 && acknowledged <= mWindowSize + 1;
        // The address has to match in both cases; a different data port is let through for a
        // rebind alone. The signalling port is not part of the test.
        if (!fromPeer || (dataPort != mDataPort && !rebind)) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE,
                            "HandleIncomingData a datagram from %u.%u.%u.%u:%u is not the peer's, dropped\n",
                            address[0], address[1], address[2], address[3], dataPort);
            return false;
        }
    } else if (mState == STATE_LISTEN) {
        // The acceptor is asked before anything of the sender is stored, so a refused sender
        // leaves the listener as it was.
        if (mAcceptor != nullptr && !mAcceptor->LetIn(address, dataPort, signallingPort, header)) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingDataListen the acceptor refuses %u.%u.%u.%u:%u, dropped\n",
                            address[0], address[1], address[2], address[3], dataPort);
            return false;
        }
    } else {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingData no peer to answer %u.%u.%u.%u:%u, dropped\n", address[0],
                        address[1], address[2], address[3], dataPort);
        return false;
    }
    // Comes after the sender rule: a datagram that is not the peer's must not keep a silent
    // connection alive.
    if (mHeartbeat.mExpireTimer != nullptr) {
        mHeartbeat.mExpireTimer->Start();
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tReset expire timer: %8.4f\n", 0.0f);
    }
    // The state at arrival picks one handler. A handler that changes the state does not pass the
    // datagram on to the next one.
    switch (mState) {
        case STATE_CLOSE: HandleClose(header); break;
        case STATE_LISTEN: HandleListen(header, address, dataPort, signallingPort); break;
        case STATE_SYN_SENT: HandleSynSent(header); break;
        case STATE_SYN_RECVD: HandleSynRecvd(header, size); break;
        case STATE_OPEN: HandleOpen(header, data, size, address, signallingPort); break;
        default: break;
    }
    return true;
}

// A closed endpoint answers anything but a reset with a reset. Resets get no answer, or two closed
// sides would keep replying to each other.
void cEndPoint2::HandleClose(const tReliableLayerHeader& header) {
    char flags[32];
    header.GetFlagText(flags, sizeof(flags));
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleIncomingDataClose seq num %u ack num %u flag %s\n", header.mSequenceNum,
                    header.mCumulativeAckNum, flags);
    if (header.mFlags & tReliableLayerHeader::FLAG_RST) return;
    if (header.mFlags & (tReliableLayerHeader::FLAG_ACK | tReliableLayerHeader::FLAG_NUL)) {
        // The number is one past what the sender has acknowledged, which is the first number of
        // the sender's receive window: 40 gives 41. A reset outside that window would be ignored
        // in its open state.
        QueueHeader(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)),
                    "HandleIncomingDataClose isack or isnul header q is full\n");
        return;
    }
    // A SYN has no acknowledgement to derive a number from, so the reset carries one instead;
    // HandleSynSent closes only on a reset with an acknowledgement.
    QueueHeader(tReliableLayerHeader::MakeRstAck(mRecvCumulative), "HandleIncomingDataClose header q is full\n");
}

void cEndPoint2::HandleListen(const tReliableLayerHeader& header, const uint8_t address[4], uint16_t dataPort,
                              uint16_t signallingPort) {
    char flags[32];
    header.GetFlagText(flags, sizeof(flags));
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleIncomingDataListen seq num %u flag %s\n", header.mSequenceNum, flags);
    // The first datagram let in binds the address, and from then on the sender rule in
    // HandleIncomingData admits that peer alone.
    if (IsZeroAddress(mPeerAddress)) {
        std::memcpy(mPeerAddress, address, 4);
        mDataPort = dataPort;
        mSignallingPort = signallingPort;
        mPeerId = header.mPeerId;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_RST) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\tIs RST\n");
        return;
    }
    // Nothing was sent from here that could be acknowledged, so the header belongs to another
    // connection and is answered with a reset.
    if (header.mFlags & (tReliableLayerHeader::FLAG_ACK | tReliableLayerHeader::FLAG_NUL)) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, (header.mFlags & tReliableLayerHeader::FLAG_ACK) ? "IsAck\n" : "IsNUL\n");
        QueueHeader(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)),
                    "HandleIncomingDataListen isack or isnul header q is full\n");
        return;
    }
    if (!(header.mFlags & tReliableLayerHeader::FLAG_SYN)) return;
    // Must come before the SYN+ACK is made, which acknowledges the number stored here as
    // mRecvCumulative.
    TakeRemoteInitialSequence(header.mSequenceNum);
    GM_ENDPOINT_LOG(LEVEL_DECISION, "\tIsSYN seq num %u\n", header.mSequenceNum);
    // The time limit of the handshake starts with the SYN, not with Listen.
    mConnectionTimer->Start();
    mConnectionTimerRunning = true;
    uint64_t localId = 0;
    if (mHeaderQueue.IsFull() || !TakeLocalPeerId(&localId)) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingDataListen no room or no active user for the SYN+ACK\n");
        SetState(STATE_ERROR);
        return;
    }
    // Carries this side's own initial number. The peer has to acknowledge exactly that number, or
    // HandleSynRecvd resets the connection.
    mHeaderQueue.Push(tReliableLayerHeader::MakeSynAck(mInitialSendSeq, mRecvCumulative, localId));
    RaiseVerbosity();
    mSynRecvdFrom = STATE_LISTEN;
    SetState(STATE_SYN_RECVD);
}

// The connecting side waits here for a SYN+ACK. A plain SYN means that both sides connected at the
// same time, and a reset counts only when it also acknowledges.
void cEndPoint2::HandleSynSent(const tReliableLayerHeader& header) {
    char flags[32];
    header.GetFlagText(flags, sizeof(flags));
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleIncomingDataSynSent seq num %u ack num %u flag %s\n", header.mSequenceNum,
                    header.mCumulativeAckNum, flags);
    if (header.mFlags & tReliableLayerHeader::FLAG_RST) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsRST\n");
        if (header.mFlags & tReliableLayerHeader::FLAG_ACK) {
            // Takes the acknowledged SYN out of the retransmit list, so that a closed endpoint
            // does not go on repeating it.
            FlushAcked(header);
            SetState(STATE_CLOSE);
            SetClosedSequences();
        }
        return;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_SYN) {
        // Done for a SYN with or without an acknowledgement, since both answers below carry
        // mRecvCumulative.
        TakeRemoteInitialSequence(header.mSequenceNum);
        mPeerId = header.mPeerId;
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsSYN:  mCurr %d, recv iss %d\n", mNextSendSeq, mRemoteInitialSeq);
        if (header.mFlags & tReliableLayerHeader::FLAG_ACK) {
            GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsACK\n");
            FlushAcked(header);
            // Names the next number without consuming it, like other plain acknowledgements.
            tReliableLayerHeader ack = tReliableLayerHeader::MakeAck(mNextSendSeq, mRecvCumulative);
            ack.mOffsetToUnreliableData = 0;
            if (!QueueHeader(ack, "HandleIncomingDataSynSent isack header q is full\n")) return;
            // The entry kept for repetition has nothing behind its header, so offset is the
            // header's size less 2, by the same rule ProcessSends follows.
            ack.offset = static_cast<uint16_t>(ack.GetSize() - 2);
            // Repeated until the peer's acknowledgement shows it arrived.
            if (!mRetransmitList.Append(ack, nullptr, 0, GetRetransmitTimeout(), PeerUnitAddress())) {
                GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingDataSynSent no retransmit node for the ACK\n");
                SetState(STATE_ERROR);
                return;
            }
            // The connected event is not raised yet: HandleOpen raises it when the rebind has
            // named the port this side must send to.
            OpenConnection();
            return;
        }
        uint64_t localId = 0;
        if (mHeaderQueue.IsFull()) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingDataSynSent not ack header q is full\n");
            SetState(STATE_ERROR);
            return;
        }
        if (!TakeLocalPeerId(&localId)) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "HandleIncomingDataSynSent no active user\n");
            SetState(STATE_ERROR);
            return;
        }
        // Both sides sent a SYN: the answer repeats this side's initial number and acknowledges
        // the peer's, and both then meet in STATE_SYN_RECVD.
        mHeaderQueue.Push(tReliableLayerHeader::MakeSynAck(mInitialSendSeq, mRecvCumulative, localId));
        RaiseVerbosity();
        mSynRecvdFrom = STATE_SYN_SENT;
        SetState(STATE_SYN_RECVD);
        return;
    }
    // An acknowledgement of something other than this side's SYN comes from another connection. It
    // is answered with a reset while this side goes on waiting; with a full queue the answer is
    // simply left out.
    if ((header.mFlags & tReliableLayerHeader::FLAG_ACK) && header.mCumulativeAckNum != mInitialSendSeq &&
        !mHeaderQueue.IsFull())
        mHeaderQueue.Push(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)));
}

// Waits for the acknowledgement of the SYN+ACK. The tests run in a fixed order: window, reset,
// SYN, then acknowledgement, so a header outside the window can neither reset nor open the
// connection.
void cEndPoint2::HandleSynRecvd(const tReliableLayerHeader& header, int32_t size) {
    char flags[32];
    header.GetFlagText(flags, sizeof(flags));
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleIncomingDataSynRcvd seq num %u ack num %u flag %s\n", header.mSequenceNum,
                    header.mCumulativeAckNum, flags);
    // A repeated SYN carries the number already taken as cumulative, at distance 0, and so ends up
    // here with an acknowledgement rather than at the SYN test below.
    if (!IsInRecvWindow(header.mSequenceNum)) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "sequence number not in the recv window\n");
        // One answer for each cumulative value. Without this two sides could answer each other's
        // out-of-window acknowledgements forever.
        if (mLastOutOfWindowAck != mRecvCumulative || !mHasAnsweredOutOfWindow) {
            if (!QueueHeader(tReliableLayerHeader::MakeAck(mNextSendSeq, mRecvCumulative),
                             "HandleIncomingDataSynRcvd seq nunber not in recv window header q is full\n"))
                return;
            mLastOutOfWindowAck = mRecvCumulative;
            mHasAnsweredOutOfWindow = true;
        }
        return;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tsequence number IN the recv window\n");
    if (header.mFlags & tReliableLayerHeader::FLAG_RST) {
        // The peer reset: a listener listens again for another peer, a connecting side closes.
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsRST\n");
        if (mSynRecvdFrom == STATE_LISTEN) {
            std::memset(mPeerAddress, 0, sizeof(mPeerAddress));
            mDataPort = mSignallingPort = 0;
            mPeerId = 0;
            mConnectionTimerRunning = false;
            mConnectionTimer->Reset();
            while (!mHeaderQueue.IsEmpty()) mHeaderQueue.Pop();
            mRetransmitList.Clear();
            // SetClosedSequences would make the initial number 0; it is kept across that call so
            // the listener greets the next peer with its own number, followed by that number plus
            // 1.
            const uint16_t isn = mInitialSendSeq;
            SetClosedSequences();
            mInitialSendSeq = isn;
            mNextSendSeq = static_cast<uint16_t>(isn + 1);
            SetState(STATE_LISTEN);
        } else {
            SetState(STATE_CLOSE);
            SetClosedSequences();
        }
        return;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_SYN) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsSYN\n");
        // A SYN inside the window carries a number this connection has not agreed on, so the peer
        // is reset and this side closes.
        if (!QueueHeader(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)),
                         "HandleIncomingDataSynRcvd issyn header q is full\n"))
            return;
        SetState(STATE_CLOSE);
        SetClosedSequences();
        return;
    }
    if (!(header.mFlags & tReliableLayerHeader::FLAG_ACK)) return;
    GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsACK\n");
    if (header.mNumSelectiveAckNum > 0)
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "not expected to have >0 num selective ack num (%u)\n",
                        header.mNumSelectiveAckNum);
    // Only the exact initial number opens the connection. Anything else falls through to the reset
    // at the end.
    if (header.mCumulativeAckNum == mInitialSendSeq) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\tack num == initial send seq num\n");
        // Removes the SYN+ACK, which would otherwise still be repeated after the connection is
        // open.
        FlushAcked(header);
        OpenConnection();
        // Raised after the state is STATE_OPEN, because Accept, the listening side's next step,
        // refuses any other state.
        RaiseEvent(cConnectionEvent::CODE_CONNECTED);
        // Data cannot come before the connection is open: it is repeated once the peer hears the ACK.
        if (size > header.GetSize()) GM_ENDPOINT_LOG(LEVEL_FAILURE, "!!!!!synrcvd cant recv data. bad!!!!!\n");
        return;
    }
    GM_ENDPOINT_LOG(LEVEL_DECISION, "ack num %u is NOT init sequence num %d\n", header.mCumulativeAckNum,
                    mInitialSendSeq);
    if (!QueueHeader(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)),
                     "HandleIncomingDataSynRcvd isack header q is full\n"))
        return;
    SetState(STATE_CLOSE);
    SetClosedSequences();
}

// Works through an open connection's datagram in an order that matters: the rebind, the
// heartbeat's early exit, the measurements, then the window test. Acknowledgements, resets, window
// moves and reliable data count only behind that test.
void cEndPoint2::HandleOpen(const tReliableLayerHeader& header, const uint8_t* data, int32_t size,
                            const uint8_t address[4], uint16_t signallingPort) {
    if (VerboseLevel() >= LEVEL_DETAIL && cOnlineLog::Get().WantsLines()) {
        char text[256];
        tReliableLayerHeader copy = header;
        copy.Describe(text, sizeof(text));
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleIncomingDataOpen %s\n", text);
    }
    // The rebind is taken once, from the port it names (the sender rule let it through).
    if ((header.mFlags & tReliableLayerHeader::FLAG_RBD) && !mAccepted) {
        GM_ENDPOINT_LOG(LEVEL_STATE,
                        "\theader.IsRebind:  prev port num (host order %d) new port num (host order %d) \n", mDataPort,
                        header.mNewPortNum);
        // Datagrams go to this port from now on. Together with mAccepted it makes the repeated
        // copies of the rebind harmless: they change nothing and raise no second event.
        mDataPort = header.mNewPortNum;
        mAccepted = true;
        RaiseEvent(cConnectionEvent::CODE_CONNECTED);
    }
    // A heartbeat only keeps the connection alive; the rebind above is taken from it all the same.
    if (header.mFlags & tReliableLayerHeader::FLAG_HTB) {
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tIs heartbeat quick exit\n");
        return;
    }
    // Probes and acknowledgement counts are taken before the window test, so that repeated
    // datagrams feed the measurements too.
    const bool probeRelated = (header.mFlags & (tReliableLayerHeader::FLAG_RTT | tReliableLayerHeader::FLAG_BWM)) != 0;
    if (probeRelated) TakeProbeData(header, size);
    if ((header.mFlags & tReliableLayerHeader::FLAG_ACK) && mBandWidthInfo != nullptr)
        mBandWidthInfo->RecordCumulativeAck(header.mCumulativeAckNum, header.mNumSelectiveAckNum,
                                            header.GetReliableLength() > 0, probeRelated, mNextSendSeq);
    // Built from the signalling port, not the data port, which matches the key PeerUnitAddress
    // uses for a unit's destination.
    const tUnitAddress sender{FromBytes(address), signallingPort};
    if (!IsInRecvWindow(header.mSequenceNum)) {
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tseq num not in the recv window %d\n", header.mSequenceNum);
        // Unreliable units are still read from a datagram outside the window when it has no
        // reliable part, since they do not depend on the numbering.
        if (header.offset != 0 && header.mOffsetToUnreliableData == 0) HandleUnreliableData(header, data, size);
        // The same rule as in STATE_SYN_RECVD: one answer until the cumulative moves. It tells a
        // peer that repeats old data that the data has arrived.
        if (mLastOutOfWindowAck != mRecvCumulative || !mHasAnsweredOutOfWindow) {
            GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tack seq num %u\n", mRecvCumulative);
            if (!QueueHeader(tReliableLayerHeader::MakeAck(mNextSendSeq, mRecvCumulative),
                             "HandleIncomingDataOpen out of window header q is full\n"))
                return;
            mLastOutOfWindowAck = mRecvCumulative;
            mHasAnsweredOutOfWindow = true;
        }
        return;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_ACK) FlushAcked(header);
    if (header.mFlags & tReliableLayerHeader::FLAG_RST) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "\theader.IsRST\n");
        // The range test in HandleIncomingData refuses everything from here on.
        SetState(STATE_CLOSE_WAIT);
        return;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_NUL) {
        // The peer moves the window: what waited in it is behind the new edge.
        const uint16_t initial = mRemoteInitialSeq;
        // Sets the window's left edge to the header's number and empties the slots. The call would
        // also replace the peer's initial number, so that one is saved and put back around it.
        TakeRemoteInitialSequence(header.mSequenceNum);
        mRemoteInitialSeq = initial;
        QueueHeader(tReliableLayerHeader::MakeAck(mNextSendSeq, mRecvCumulative),
                    "HandleIncomingDataOpen isnul header q is full\n");
        return;
    }
    if (header.mFlags & tReliableLayerHeader::FLAG_SYN) {
        // This side stays open; the reset tells the sender that its attempt to connect does not
        // fit.
        QueueHeader(tReliableLayerHeader::MakeRst(static_cast<uint16_t>(header.mCumulativeAckNum + 1)),
                    "HandleIncomingDataOpen issyn header q is full\n");
        return;
    }
    // Reached only by a header inside the window that is neither a reset, a window move nor a SYN.
    HandleData(header, data, size, sender);
}

void cEndPoint2::TakeProbeData(const tReliableLayerHeader& header, int32_t size) {
    if ((header.mFlags & tReliableLayerHeader::FLAG_RTT) && mRTTInfo != nullptr) {
        // Probes share the field in which a rebind carries its port. Bit 0 tells an answer (1)
        // from a question (0), and bits 1 to 5 of a question are the probe's number: 14 is
        // question number 7.
        if (header.mNewPortNum & 1) {
            int32_t number = 0, holding = 0;
            header.GetRTTAnswer(&number, &holding);
            mRTTInfo->TryCalculate(number, holding);
        } else {
            mRTTInfo->NoteProbeStart((header.mNewPortNum >> 1) & 0x1F);
            // The answer leaves with the next send.
            if (mHeaderQueue.IsEmpty()) QueueAck();
        }
    }
    // The datagram's whole size goes along, since the measurement is about bytes on the wire and
    // not about units.
    if ((header.mFlags & tReliableLayerHeader::FLAG_BWM) && mBandWidthInfo != nullptr)
        mBandWidthInfo->RecvNewBandwidthPkt(header, size);
}

// ---- Windows and acknowledgements ----

bool cEndPoint2::IsInRecvWindow(uint16_t sequence) const {
    // The window holds exactly W numbers behind the cumulative, whatever the wrap.
    const uint16_t distance = Distance(mRecvCumulative, sequence);
    // With the cumulative at 65530 and a window of 15, number 3 lies at distance 9 and is inside,
    // 65530 itself at 0 is a repeat, and 10 at distance 16 is too far ahead.
    const bool inside = distance >= 1 && distance <= mWindowSize;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tIsInRecvWindow window left %u seq num %u window right %u\n", mRecvCumulative,
                    sequence, static_cast<uint16_t>(mRecvCumulative + mWindowSize));
    return inside;
}

int32_t cEndPoint2::SlotOf(uint16_t sequence) const {
    // The slots are a ring that moves with the window's left edge: the W numbers of the window always
    // take W different slots, also where 65536 numbers do not divide into W.
    const int32_t distance = Distance(mRecvCumulative, sequence);
    // mSlotBase is the slot of the cumulative plus 1. With base 13 and a window of 15, the number
    // at distance 4 gets 13 + 4 - 1 = 16, which folds back to slot 1.
    const int32_t index = mSlotBase + distance - 1;
    // Inside the window one step back does what the modulo would.
    if (distance >= 1 && distance <= mWindowSize) return index >= mWindowSize ? index - mWindowSize : index;
    // Numbers outside the window still give an index inside the array; at distance 0 with base 0
    // the index is -1, which the added window size lifts before the modulo.
    return (index + mWindowSize) % mWindowSize;
}

// Makes the given number the last one received, so the next expected is the number after it.
// Whatever waited in the slots belonged to the old numbering and is dropped along with the count.
void cEndPoint2::TakeRemoteInitialSequence(uint16_t sequence) {
    mRecvCumulative = mRemoteInitialSeq = sequence;
    if (mSlots != nullptr)
        for (int32_t n = 0; n < mWindowSize; ++n) mSlots[n].ClearSlot();
    mUsedSlots = 0;
    // Where (s - the peer's initial number) mod W puts the first number.
    mSlotBase = 1 % mWindowSize;
}

// Finds the oldest number still waiting for its acknowledgement, by looking at every node rather
// than trusting the list's order. With an empty list it is the next number to send.
int32_t cEndPoint2::SmallestUnacknowledged() {
    int32_t handle = mRetransmitList.GetHead();
    tRetransmitNode* node = mRetransmitList.GetNode(handle);
    if (node == nullptr) return mNextSendSeq;
    int32_t current = node->mHeader.mSequenceNum;
    for (handle = node->mNext; (node = mRetransmitList.GetNode(handle)) != nullptr; handle = node->mNext) {
        const int32_t m = node->mHeader.mSequenceNum;
        // Both halves mean "m is older by less than a window", the second one across the wrap:
        // with 2 as current and m at 65534, 2 - 65534 + 65536 = 4, so 65534 is the older.
        if ((m < current && current - m < mWindowSize) || (m > current && current - m + 65536 < mWindowSize))
            current = m;
    }
    return current;
}

// Says whether the next number may be used for a new group. It does not count nodes: only the
// distance from the oldest unacknowledged number matters, so one lost group stops new ones
// although later groups have arrived.
bool cEndPoint2::IsInSendWindow() {
    bool inside = true;
    int32_t smallest = mNextSendSeq;
    if (mRetransmitList.GetCount() > 0) {
        smallest = SmallestUnacknowledged();
        const uint16_t edge = static_cast<uint16_t>(smallest + mWindowSize - 1);
        const uint16_t distance = Distance(mNextSendSeq, edge);
        // With 100 as the oldest and a window of 15 the edge is 114: 113 may still be sent and 114
        // may not, so at most 14 numbers are under way. An entry that holds the next number
        // itself, such as a rebind, gives the distance 14 and passes.
        inside = mNextSendSeq != edge && distance >= 1 && distance <= mWindowSize - 1;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tIsInSendWindow %s, seq num next %u, largest %u, smallest not ack %u\n",
                    inside ? "yes" : "no", mNextSendSeq, static_cast<uint16_t>(smallest + mWindowSize - 1),
                    static_cast<uint16_t>(smallest));
    return inside;
}

// Lists the numbers that arrived ahead of a gap, each as its distance from mRecvCumulative. The
// header must carry that same cumulative, since the peer adds the two again; ProcessSends sets it
// right before the call.
void cEndPoint2::AckAdditionalSeqNum(tReliableLayerHeader* header) const {
    header->mNumSelectiveAckNum = 0;
    // Nothing waits out of order: nothing to acknowledge selectively.
    if (mSlots == nullptr || mUsedSlots == 0) return;
    const int32_t looked = mWindowSize < tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS
                               ? mWindowSize
                               : tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS;
    for (int32_t n = 0; n < looked; ++n) {
        const tOutOfSeqSlot& slot = mSlots[n];
        if (!slot.mUsed) continue;
        if (!IsInRecvWindow(slot.mSequence)) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "how did this seq_num_to_ack %u got into the outofseqlist\n",
                            slot.mSequence);
            continue;
        }
        const uint16_t distance = Distance(mRecvCumulative, slot.mSequence);
        // The distance travels in one byte.
        if (distance >= 256) {
            dbAssertFailed(
                "the seq # is wrong. If it is in the outofseqlist it MUST have a sequence number that is "
                "within window size",
                __FILE__, __LINE__);
            continue;
        }
        if (header->mNumSelectiveAckNum >= tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS) break;
        // With the cumulative at 100 a waiting 103 is written as 3, and FlushAcked on the other
        // side gets 100 + 3 back.
        header->mSelectiveAck[header->mNumSelectiveAckNum++] = static_cast<uint8_t>(distance);
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\t\tnew additional ack dist %u, num_selective_acks %d\n", distance,
                        header->mNumSelectiveAckNum);
    }
}

// Removes what the peer has received from the retransmit list: all numbers up to the cumulative
// and those named selectively. What remains but is older than the highest number shown gets its
// repeat time cut, since later data overtook it.
void cEndPoint2::FlushAcked(const tReliableLayerHeader& header) {
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "FlushAcked retransmit list size %d\n", mRetransmitList.GetCount());
    const uint16_t cumulative = header.mCumulativeAckNum;
    // The count comes from the peer and is held to the array's size before it is used as a loop
    // bound.
    const int32_t count = header.mNumSelectiveAckNum <= tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS
                              ? header.mNumSelectiveAckNum
                              : tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS;
    uint8_t largest = 0;
    for (int32_t n = 0; n < count; ++n)
        if (header.mSelectiveAck[n] > largest) largest = header.mSelectiveAck[n];
    const uint16_t highest = static_cast<uint16_t>(cumulative + largest);
    int32_t flushed = 0;
    tRetransmitNode* node = nullptr;
    for (int32_t handle = mRetransmitList.GetHead(); (node = mRetransmitList.GetNode(handle)) != nullptr;) {
        // Read before Remove, after which the node no longer belongs to the walk.
        const int32_t next = node->mNext;
        const uint16_t sequence = node->mHeader.mSequenceNum;
        bool remove = false;
        if (sequence == cumulative) {
            GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tcumlative ack flush seq num: %d\n", sequence);
            remove = true;
        } else if (Distance(sequence, cumulative) < mWindowSize) {
            // The distance runs from the node up to the cumulative: 98 against 100 gives 2 and
            // goes, while 101 gives 65535 and stays.
            remove = true;
        } else if (count > 0) {
            GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tprocess selective acks num_sel_acks %d\n", count);
            for (int32_t n = 0; n < count && !remove; ++n)
                remove = static_cast<uint16_t>(cumulative + header.mSelectiveAck[n]) == sequence;
            if (remove) {
                GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tselective ack flush seq num: %d\n", sequence);
            } else {
                // With 103 as the highest number shown and 101 missing, the distance is 2: the
                // peer has later data but not this. Without selective numbers this branch is not
                // reached.
                const uint16_t before = Distance(sequence, highest);
                if (before > 0 && before < mWindowSize && node->mRepeats < 3) {
                    // Shown lost by a later arrival: repeated a little sooner each time it is shown.
                    const float cut = node->mTimeLeft / static_cast<float>(1 << (node->mRepeats + 2));
                    // The cut is a quarter of the time left for a node not yet repeated, an eighth
                    // after one repeat and a sixteenth after two; from three repeats on the time
                    // is left alone. 0.2 s without a repeat becomes 0.15 s.
                    node->mTimeLeft -= cut;
                    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnode %u dec retransmit time %4.2fs\n", sequence, cut);
                }
            }
        }
        if (remove) {
            mRetransmitList.Remove(handle);
            ++flushed;
        }
        handle = next;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tretransmit list num flushed %d  size after flush %d\n", flushed,
                    mRetransmitList.GetCount());
}

// ---- Received data ----

void cEndPoint2::HandleData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size,
                            const tUnitAddress& sender) {
    // A bare header has nothing to deliver; its acknowledgements were handled before this.
    if (size <= header.GetSize()) return;
    if (header.GetReliableLength() > 0) HandleOutOfSeqData(header, data, sender);
    // A failed delivery of reliable data ends the connection, so the rest of the datagram is not
    // handed up either.
    if (mState == STATE_ERROR) return;
    HandleUnreliableData(header, data, size);
}

// Works in two steps. First the reliable part is split into groups of equal number: the expected
// group goes straight to the stream, a later one waits in its slot. Then the slots that follow the
// new left edge without a gap are delivered. The stream so gets the groups in number order
// whatever order they arrived in.
void cEndPoint2::HandleOutOfSeqData(const tReliableLayerHeader& header, const uint8_t* data,
                                    const tUnitAddress& sender) {
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleOutOfSeqData\n");
    const int32_t length = header.GetReliableLength();
    if (length < 1 || length >= MAX_DATAGRAM) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE,
                        "TryCopyReliableDataIntoOutOfSeqList FAILED something has to do reliable data size %d\n",
                        length);
        return;
    }
    const uint8_t* part = data + header.GetReliableStart();
    int32_t at = 0;
    // Each unit header is read once: the walk keeps the sizes and kinds of a group for its delivery.
    tDataUnitHeader unit;
    bool haveUnit = unit.Read(part, length);
    // Room for the units of one group. A larger group is still counted and measured, but its sizes
    // and kinds beyond the limit are not kept, and DeliverGroup then reads its headers again.
    uint16_t sizes[tRetransmitNode::MAX_NUM_DATA_UNITS];
    uint8_t kinds[tRetransmitNode::MAX_NUM_DATA_UNITS];
    while (haveUnit) {
        // The reliable part ends at the first unit that is not marked reliable.
        if (!unit.mReliable) break;
        const uint16_t sequence = unit.mSequence;
        const int32_t start = at;
        int32_t count = 0;
        bool cut = false;
        // Becomes true again only when the inner loop stops at a header it has read but not used,
        // the first of the next group; otherwise the part is finished.
        haveUnit = false;
        // A group: the run of reliable units with the same number, each checked against the bytes left.
        for (;;) {
            if (!unit.mReliable || unit.mSequence != sequence) {
                haveUnit = true;
                break;
            }
            // The header was read, so its 6 bytes are present and the right side cannot be
            // negative. With 20 of 40 bytes used, a unit may carry up to 14.
            if (unit.mSize > length - at - tDataUnitHeader::WIRE_SIZE) {
                GM_ENDPOINT_LOG(LEVEL_FAILURE,
                                "HandleOutOfSeqData a unit of %d bytes runs past its part, the rest dropped\n",
                                unit.mSize);
                cut = true;
                break;
            }
            if (count < tRetransmitNode::MAX_NUM_DATA_UNITS) {
                sizes[count] = static_cast<uint16_t>(unit.mSize);
                kinds[count] = static_cast<uint8_t>(unit.mKind);
            }
            ++count;
            at += tDataUnitHeader::WIRE_SIZE + unit.mSize;
            if (!unit.Read(part + at, length - at)) break;
        }
        // Numbers outside the window are repeats of delivered groups or lie too far ahead to have
        // a slot; their units are passed over.
        if (at > start && IsInRecvWindow(sequence)) {
            tOutOfSeqSlot& slot = mSlots[SlotOf(sequence)];
            if (!slot.mUsed && sequence == static_cast<uint16_t>(mRecvCumulative + 1)) {
                // The group the stream waits for goes straight in: a slot keeps only what must wait.
                const bool delivered = count <= tRetransmitNode::MAX_NUM_DATA_UNITS
                                           ? DeliverUnits(part + start, sizes, kinds, count, sequence, sender)
                                           : DeliverGroup(part + start, static_cast<uint32_t>(at - start), sender);
                // The state is already STATE_ERROR. The cumulative has not moved, so the group is
                // not acknowledged as received.
                if (!delivered) return;
                mRecvCumulative = sequence;
                // Cumulative and base move together, for the base must stay the slot of the next
                // expected number. After the last slot it returns to 0.
                mSlotBase = mSlotBase + 1 == mWindowSize ? 0 : mSlotBase + 1;
            } else if (slot.mUsed) {
                GM_ENDPOINT_LOG(LEVEL_DECISION, "recved this seq num %u already\n", sequence);
                // A taken slot normally holds this very number, a plain repeat. The slots are
                // listed in the log when it holds a different one at least a window away.
                if (slot.mSequence != sequence && Distance(slot.mSequence, sequence) >= mWindowSize)
                    for (int32_t n = 0; n < mWindowSize; ++n)
                        GM_ENDPOINT_LOG(LEVEL_DECISION, "\tindex %i %s seq num %u\n", n,
                                        mSlots[n].mUsed ? "used" : "free", mSlots[n].mSequence);
            } else {
                GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tInsertDataUnits\n");
                // The slot's mark and the count change together; with the count at 0 the slots
                // would not be looked at again.
                slot.mUsed = 1;
                ++mUsedSlots;
                slot.mSequence = sequence;
                slot.mLength = static_cast<uint32_t>(at - start);
                // The group has to be copied, since the datagram's bytes belong to the caller and
                // the group may wait for many frames.
                std::memcpy(slot.mData, part + start, static_cast<size_t>(at - start));
                slot.mSender = sender;
            }
        }
        // After a unit that runs past its part the position of the next header is unknown, so the
        // walk ends there.
        if (cut || at == start) break;
    }
    // Only the slot that holds the very number expected next moves on: a slot that holds another
    // number stops the walk, so nothing is delivered out of its place.
    int32_t moved = 0;
    // Read after the first step, which may have moved the edge. With 102 and 103 waiting, the
    // arrival of 101 makes 102 the expected number, and the loop below counts two groups to move.
    uint16_t expected = static_cast<uint16_t>(mRecvCumulative + 1);
    // With no slot in use there is nothing to move.
    while (mUsedSlots > 0 && moved < mWindowSize) {
        tOutOfSeqSlot& slot = mSlots[SlotOf(expected)];
        if (!slot.mUsed || slot.mSequence != expected) break;
        ++moved;
        ++expected;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnum_consecutive_packets %d\n", moved);
    if (moved == 0) return;
    // The left edge moves with each group that reaches the stream, so it never counts one that did not.
    for (int32_t n = 0; n < moved; ++n) {
        // No lookup is needed: the base is the slot of the next number, and it advances with each
        // pass.
        tOutOfSeqSlot& slot = mSlots[mSlotBase];
        // On a failure the slot stays used and the edge stays before it; the groups delivered
        // earlier in this loop remain counted.
        if (!DeliverGroup(slot.mData, slot.mLength, slot.mSender)) return;
        FreeSlot(slot);
        --mUsedSlots;
        mRecvCumulative = static_cast<uint16_t>(mRecvCumulative + 1);
        mSlotBase = mSlotBase + 1 == mWindowSize ? 0 : mSlotBase + 1;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnum_to_adv %d, new left win edge %u\n", moved, mRecvCumulative);
}

// Hands one group to the stream, unit by unit, with the sizes and kinds the walk collected, so no
// header is read twice. The units lie one after the other in bytes, and their sizes were checked
// against the part by the walk.
bool cEndPoint2::DeliverUnits(const uint8_t* bytes, const uint16_t* sizes, const uint8_t* kinds, int32_t count,
                              uint16_t sequence, const tUnitAddress& sender) {
    const uint8_t senderBytes[4] = {static_cast<uint8_t>(sender.mAddress >> 24),
                                    static_cast<uint8_t>(sender.mAddress >> 16),
                                    static_cast<uint8_t>(sender.mAddress >> 8), static_cast<uint8_t>(sender.mAddress)};
    for (int32_t n = 0; n < count; ++n) {
        const int32_t total = tDataUnitHeader::WIRE_SIZE + sizes[n];
        // A unit without payload is not handed up but its 6 header bytes are still stepped over
        // below.
        if (sizes[n] > 0 &&
            !mRecvStream.EnqueueUnit(bytes, total, true, kinds[n], sizes[n], sequence, senderBytes, sender.mPort)) {
            GM_ENDPOINT_LOG(LEVEL_ERROR, "EnqueueRecvData failed BADBAD Cant enqueue reliable data. Data lost!!!\n");
            mRecvStream.DumpHistory();
            // Reliable data promises to arrive complete and in order. A unit the stream cannot
            // take would leave a hole, so the connection ends instead.
            SetState(STATE_ERROR);
            return false;
        }
        bytes += total;
    }
    return true;
}

// The same delivery for bytes whose sizes and kinds were not kept: groups from the slots and
// groups with more units than the walk's arrays hold. It reads each header again and relies on
// HandleOutOfSeqData having checked the sizes before the bytes were stored.
bool cEndPoint2::DeliverGroup(const uint8_t* bytes, uint32_t length, const tUnitAddress& sender) {
    if (length == 0)
        GM_ENDPOINT_LOG(
            LEVEL_DECISION,
            "The size is zero. It is not an error if the sequence number is used by sending UNRELIABLE DATA "
            "verify\n");
    const uint8_t senderBytes[4] = {static_cast<uint8_t>(sender.mAddress >> 24),
                                    static_cast<uint8_t>(sender.mAddress >> 16),
                                    static_cast<uint8_t>(sender.mAddress >> 8), static_cast<uint8_t>(sender.mAddress)};
    for (uint32_t at = 0; at + tDataUnitHeader::WIRE_SIZE <= length;) {
        tDataUnitHeader unit;
        unit.Read(bytes + at, static_cast<int32_t>(length - at));
        const int32_t total = tDataUnitHeader::WIRE_SIZE + unit.mSize;
        if (unit.mSize > 0 &&
            !mRecvStream.EnqueueUnit(bytes + at, total, true, static_cast<uint8_t>(unit.mKind),
                                     static_cast<uint16_t>(unit.mSize), unit.mSequence, senderBytes, sender.mPort)) {
            GM_ENDPOINT_LOG(LEVEL_ERROR, "EnqueueRecvData failed BADBAD Cant enqueue reliable data. Data lost!!!\n");
            mRecvStream.DumpHistory();
            SetState(STATE_ERROR);
            return false;
        }
        at += static_cast<uint32_t>(total);
    }
    return true;
}

// Walks the units behind the reliable part and hands them up without numbering, ordering or
// repetition. It serves datagrams outside the receive window too.
void cEndPoint2::HandleUnreliableData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size) {
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "HandleUnreliableData\n");
    // Unreliable units reach the stream with the zero address and signalling port 0.
    static const uint8_t zeroAddress[4] = {};
    int32_t at = header.GetUnreliableStart();
    // More than a bare header must remain, so a last unit without payload is not even read.
    while (size - at > tDataUnitHeader::WIRE_SIZE && size - at < MAX_DATAGRAM) {
        tDataUnitHeader unit;
        unit.Read(data + at, size - at);
        if (unit.mSize > size - at - tDataUnitHeader::WIRE_SIZE) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE,
                            "HandleUnreliableData a unit of %d bytes runs past the datagram, the rest dropped\n",
                            unit.mSize);
            return;
        }
        const int32_t total = tDataUnitHeader::WIRE_SIZE + unit.mSize;
        // A unit marked reliable in this part is stepped over and not delivered.
        if (!unit.mReliable && unit.mSize > 0 &&
            !mRecvStream.EnqueueUnit(data + at, total, false, static_cast<uint8_t>(unit.mKind),
                                     static_cast<uint16_t>(unit.mSize), unit.mSequence, zeroAddress, 0)) {
            // Unlike reliable data, a loss here leaves the state alone; the remaining units of the
            // datagram are given up with it.
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "\tWarning losing unreliable data. Bad but not critical\n");
            return;
        }
        at += total;
    }
}

// ---- Repetition ----

bool cEndPoint2::TryEnqueueReliableData(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count,
                                        uint16_t packedUnder, int32_t reliableSize) {
    // On an open connection a heartbeat or a bare acknowledgement needs no repeat, and true means
    // there was nothing to keep. Before that, headers without units do enter the list: this is how
    // the SYN and SYN+ACK come to be repeated.
    if (mState >= STATE_OPEN && ((header.mFlags & tReliableLayerHeader::FLAG_HTB) || count == 0)) return true;
    // The units carry the number they were packed under: only another number is written into them.
    if (packedUnder != header.mSequenceNum) {
        const tUnitAddress to = PeerUnitAddress();
        // The units must answer with the header's number when they are packed again for a repeat,
        // or the peer would file them under another one.
        for (int32_t n = 0; n < count; ++n)
            if (units[n] != nullptr && units[n]->GetSequenceNum(to) != header.mSequenceNum)
                units[n]->SetSequenceNum(to, header.mSequenceNum);
    }
    const bool entered =
        mRetransmitList.Append(header, units, count, GetRetransmitTimeout(), reliableSize, PeerUnitAddress());
    if (VerboseLevel() >= LEVEL_DETAIL && cOnlineLog::Get().WantsLines()) {
        char flags[32];
        header.GetFlagText(flags, sizeof(flags));
        GM_ENDPOINT_LOG(LEVEL_DETAIL,
                        "TryEnqueueReliableData seq num %u, ack num %u, flag %s, restranlist size after %d\n",
                        header.mSequenceNum, header.mCumulativeAckNum, flags, mRetransmitList.GetCount());
    }
    if (!entered) {
        GM_ENDPOINT_LOG(LEVEL_FAILURE, "TryEnqueueReliableData no free retransmit node\n");
        // Data that is sent without being kept could be lost for good, so a list without a free
        // node ends the connection.
        SetState(STATE_ERROR);
    }
    return entered;
}

// The repetition of a connection that is not fully open: each node whose time has run out is sent
// as a datagram of its own. Once the connection is fully open, ProcessRetransmitPiggyback puts the
// repeats into the regular datagrams instead.
void cEndPoint2::ProcessRetransmit(cSocket* socket, float seconds) {
    // An empty list has nothing to count down: only its two lines would come of the walk.
    if (mRetransmitList.GetCount() == 0 && VerboseLevel() < LEVEL_DETAIL) return;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "ProcessRetransmit %4.3fs\n", seconds);
    int32_t repeated = 0;
    tRetransmitNode* node = nullptr;
    const tUnitAddress to = PeerUnitAddress();
    for (int32_t handle = mRetransmitList.GetHead(); (node = mRetransmitList.GetNode(handle)) != nullptr;
         handle = node->mNext) {
        node->mTimeLeft -= seconds;
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tTime to restransmit: %4.3fs\n", node->mTimeLeft);
        if (node->mTimeLeft > 0.0f) continue;
        uint8_t datagram[MAX_DATAGRAM];
        // A copy, so that the node keeps the header it was entered with; only the sent one gets
        // the current cumulative.
        tReliableLayerHeader header = node->mHeader;
        header.mCumulativeAckNum = mRecvCumulative;
        // Has to come before the size is taken, because selective acknowledgements lengthen the
        // header.
        header.mNumSelectiveAckNum = 0;
        const int32_t headerSize = header.GetSize();
        int32_t used = headerSize;
        for (int32_t n = 0; n < node->mNumUnits; ++n) {
            cDataUnit* unit = node->mUnits[n];
            if (unit == nullptr || unit->GetTotalSize() > MAX_DATAGRAM - used) break;
            const int32_t packed = unit->Pack(to, datagram + used, MAX_DATAGRAM - used);
            if (packed <= 0) break;
            used += packed;
        }
        // No unreliable data follows, so this offset is simply the number of reliable bytes.
        header.mOffsetToUnreliableData = static_cast<uint16_t>(used - headerSize);
        header.offset = static_cast<uint16_t>(used - 2);
        header.Write(datagram, MAX_DATAGRAM);
        int32_t sent = 0;
        const bool ok = SendTo(socket, datagram, used, 0, &sent);
        GM_ENDPOINT_LOG(
            LEVEL_DETAIL,
            "\tsocket->SendDataTo reliable data size %d, total_size %d, sent_size %d, seq num %u, ack num %u\n",
            used - headerSize, used, sent, header.mSequenceNum, header.mCumulativeAckNum);
        // A refused send ends the connection, whereas a short one is only logged: the node stays
        // in the list and is sent again.
        if (!ok) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "data socket send data fails\n");
            SetState(STATE_ERROR);
            break;
        }
        if (sent != used)
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "!!!!the socket didnt send the entire packet or didnt send at all.!!!\n");
        // The full time starts anew from the current estimate, not from the one the node was
        // entered with.
        node->mTimeLeft = GetRetransmitTimeout();
        ++repeated;
    }
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "num retransmitted:  %d\n", repeated);
}

// Writes one node's units at the cursor and answers the bytes written. A node counts as repeated
// only when all its units were packed; otherwise *failed is set and its time is not restarted, so
// it stays due for a later datagram.
int32_t cEndPoint2::PackRetransmitNode(tRetransmitNode& node, uint8_t* cursor, uint8_t* end, bool* failed) {
    const int32_t available = static_cast<int32_t>(end - cursor);
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "PackRetransmitNode size_avail %d, reliable_data_size %d %d/%d\n", available,
                    node.mReliableSize, node.mRepeats, node.mSkips);
    // Tested for the whole group before the first unit is written, since its units share one
    // number and belong in one datagram.
    if (available < node.mReliableSize) {
        ++node.mSkips;
        *failed = true;
        return 0;
    }
    const tUnitAddress to = PeerUnitAddress();
    int32_t packed = 0;
    for (int32_t n = 0; n < node.mNumUnits; ++n) {
        cDataUnit* unit = node.mUnits[n];
        const int32_t room = available - packed;
        const int32_t written =
            unit != nullptr && unit->GetTotalSize() <= room ? unit->Pack(to, cursor + packed, room) : -1;
        if (written <= 0) {
            *failed = true;
            return packed;
        }
        packed += written;
    }
    // FlushAcked reads the count: the more often a node was repeated, the less an acknowledgement
    // shortens its time.
    ++node.mRepeats;
    // Equality of the two times also marks the node as repeated in this round, which the second
    // walk of ProcessRetransmitPiggyback looks for.
    node.mTimeLeft = node.mTimeout;
    return packed;
}

// Fills the start of a regular datagram with repeats, in two walks. The first counts every node
// down and packs the due ones; the second uses what is left of the piggyback share for nodes not
// yet due. The answer is the bytes added at the cursor.
int32_t cEndPoint2::ProcessRetransmitPiggyback(tReliableLayerHeader* header, uint8_t* cursor, uint8_t* end,
                                               float seconds) {
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "ProcessRetransmitPiggyback %4.3fs\n", seconds);
    int32_t repeated = 0;
    bool failed = false;
    tRetransmitNode* node = nullptr;
    for (int32_t handle = mRetransmitList.GetHead(); (node = mRetransmitList.GetNode(handle)) != nullptr;
         handle = node->mNext) {
        node->mTimeLeft -= seconds;
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tseq num %u Time to restransmit: %4.2fs\n", node->mHeader.mSequenceNum,
                        node->mTimeLeft);
        // Until the peer acknowledges the rebind, every datagram carries it, due or not.
        if (node->mHeader.mFlags & tReliableLayerHeader::FLAG_RBD) {
            header->mFlags |= tReliableLayerHeader::FLAG_RBD;
            header->mNewPortNum = node->mHeader.mNewPortNum;
        }
        // After a node that did not fit, the walk goes on without packing, so that the remaining
        // nodes still have their time counted down.
        if (failed || node->mTimeLeft > 0.0f) continue;
        if (node->mNumUnits > 0) repeated += PackRetransmitNode(*node, cursor + repeated, end, &failed);
    }
    const int32_t share = static_cast<int32_t>(mInitInfo.mPiggybackShare * static_cast<float>(MAX_DATAGRAM));
    // Due repeats use up the share first. With a share worth 300 bytes and 120 bytes repeated, 180
    // remain for early ones; at 0 or below there are none.
    int32_t budget = share - repeated;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnum_bytes_retransmit %d\nPiggyback data max_bytes_for_piggyback %d\n", repeated,
                    budget);
    const uint64_t sentBytes = mBandWidthInfo != nullptr ? mBandWidthInfo->GetBytesSent() : 0;
    const float ratio = sentBytes > 0 ? static_cast<float>(mRetransmittedBytes) / static_cast<float>(sentBytes) : 0.0f;
    // Early repeats cost bandwidth for data that may well have arrived, so they are made only on a
    // line that is neither congested nor on the extended heartbeat and whose repeats are still a
    // small part of the traffic.
    const bool early = mBandWidthInfo == nullptr || (!mBandWidthInfo->IsExtendedHeartbeat() &&
                                                     !mBandWidthInfo->IsCongested() && ratio <= MAX_REPEAT_SHARE);
    int32_t early_bytes = 0;
    for (int32_t handle = mRetransmitList.GetHead();
         early && !failed && budget > 0 && (node = mRetransmitList.GetNode(handle)) != nullptr; handle = node->mNext) {
        // Skips what the first walk has just packed. The exact comparison works because
        // PackRetransmitNode assigned the one value to the other.
        if (node->mTimeLeft == node->mTimeout) continue;
        // A group too large for the rest of the share is passed over, and a smaller one behind it
        // may still fit.
        if (node->mNumUnits == 0 || node->mReliableSize > budget) continue;
        const int32_t packed = PackRetransmitNode(*node, cursor + repeated + early_bytes, end, &failed);
        early_bytes += packed;
        budget -= packed;
    }
    repeated += early_bytes;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tnum_bytes_piggyback %d\n", repeated);
    // This total, set against all bytes sent, gives the share that holds back early repeats above
    // and stretches the timeout in GetRetransmitTimeout.
    mRetransmittedBytes += static_cast<uint64_t>(repeated);
    return repeated;
}

// ---- Sending ----

tUnitAddress cEndPoint2::PeerUnitAddress() const { return tUnitAddress{FromBytes(mPeerAddress), mSignallingPort}; }

// Puts a unit into its queue and sends nothing yet; ProcessSends packs it later. The answer is -1
// without an open connection or unit, 0 when the unit was not taken, and its total size when it
// was. The queue holds the pointer, so the unit has to live on after the call.
int32_t cEndPoint2::Send(cDataUnit* unit) {
    if (mState != STATE_OPEN || unit == nullptr) return -1;
    const bool reliable = unit->IsReliable();
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "Send data_size %d data_type %s\n", unit->GetTotalSize(),
                    GetTrafficClassName(reliable ? 1 : 0));
    if (!reliable) {
        if (mUnreliableQueue.Full()) {
            GM_ENDPOINT_LOG(LEVEL_DECISION, "Cant send unreliable send q is full!!!\n");
            return 0;
        }
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tBuildAck unreliable data_size %d\n", unit->GetTotalSize());
        mUnreliableQueue.Enqueue(unit);
        return unit->GetTotalSize();
    }
    if (mReliableQueue.Full()) {
        GM_ENDPOINT_LOG(LEVEL_DECISION, "Cant send reliable send is full!!!\n");
        return 0;
    }
    // The kind is tested before the cast below, which treats the unit as one that keeps a flag and
    // a number for each destination.
    if (!IsDataUnitKindReliable(unit->GetType())) {
        dbAssertFailed("hmmm this must be a reliable data unit. Very bad. Tell online SE.", __FILE__, __LINE__);
        return 0;
    }
    // Uses the same address, with the signalling port, under which PackData later numbers and
    // packs the unit.
    static_cast<cDataUnitReliable*>(unit)->MarkQueued(PeerUnitAddress());
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tBuildHeader reliable data_size %d\n", unit->GetTotalSize());
    mReliableQueue.Enqueue(unit);
    return unit->GetTotalSize();
}

// Voice has a queue of its own, so that ProcessSends can keep room for it beside other unreliable
// data. The answers are those of Send.
int32_t cEndPoint2::SendVoice(cDataUnit* unit) {
    if (mState != STATE_OPEN || unit == nullptr) return -1;
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "SendVoice data_size %d, data_type %s, voice data q used %d\n", unit->GetTotalSize(),
                    GetTrafficClassName(unit->IsReliable() ? 1 : 0), mVoiceQueue.Used());
    if (mVoiceQueue.Full()) {
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tvoice data q is full. voice data q used %d\n", mVoiceQueue.Used());
        return 0;
    }
    // The voice queue is packed without a number and without a retransmit entry, which a reliable
    // unit could not do without.
    if (unit->IsReliable()) return 0;
    mVoiceQueue.Enqueue(unit);
    // A plain count shared by all endpoints; nothing else is ordered by it, so the relaxed form is
    // enough.
    sVoiceUnitsSent.fetch_add(1, std::memory_order_relaxed);
    return unit->GetTotalSize();
}

// With a queue size of 32 and 5 reliable units waiting the answer is 27. For unreliable data it is
// the room of two queues together: 10 units and 4 voice units waiting leave 64 - 14 = 50, which
// does not say how much either queue has.
int32_t cEndPoint2::GetFreeUnits(bool reliable) const {
    const int32_t size = mAllocInfo.mSendQueueSize;
    const int32_t free =
        reliable ? size - mReliableQueue.Used() : 2 * size - (mUnreliableQueue.Used() + mVoiceQueue.Used());
    if (free < 0) dbAssertFailed("enq. more than there is space for", __FILE__, __LINE__);
    return free;
}

// Each datagram of ProcessSends needs a queued header, and this provides one when data waits but
// no header does. The next number is named, not consumed; ProcessSends replaces it if a reliable
// group goes along.
bool cEndPoint2::QueueAck() {
    if (mState != STATE_OPEN || mHeaderQueue.IsFull()) return false;
    return mHeaderQueue.PushAck(mNextSendSeq, mRecvCumulative);
}

bool cEndPoint2::SendTo(cSocket* socket, const uint8_t* datagram, int32_t size, int32_t voiceBytes, int32_t* sent) {
    *sent = 0;
    if (socket == nullptr) return false;
    const bool ok = socket->SendDataTo(datagram, size, sent, mPeerAddress, mDataPort, mSignallingPort);
    // Counts the bytes the socket reports as sent, with the voice part given separately because
    // voice has a limit of its own.
    if (ok && mBandWidthInfo != nullptr) mBandWidthInfo->CountSent(voiceBytes, *sent);
    return ok;
}

// Moves units from the front of a queue into the datagram until the queue, the limit, the buffer
// or the caller's list ends it. With a sequence the units are one reliable group under that
// number. Each packed unit is reported to the send callback, before the datagram itself is sent.
int32_t cEndPoint2::PackData(cQueue<cDataUnit*>& queue, const uint16_t* sequence, int32_t limit, uint8_t* end,
                             uint8_t** cursor, cDataUnit** units, int32_t capacity, int32_t* count,
                             int32_t* listedSize) {
    const tUnitAddress to = PeerUnitAddress();
    int32_t packed = 0;
    // The limit is tested before a unit and not against its size: with 290 of 300 bytes packed, a
    // unit of 100 still goes in if the buffer has room.
    while (!queue.Empty() && end - *cursor >= 0 && packed < limit) {
        // A reliable unit is sent only while its node can keep it for repetition.
        if (sequence != nullptr && units != nullptr && *count >= capacity) break;
        // Only looked at here; the unit leaves the queue after it has been packed, so one that
        // does not fit stays at the front for the next datagram.
        cDataUnit* unit = *queue.Peek();
        if (unit == nullptr) break;
        const int32_t total = unit->GetTotalSize();
        if (total > end - *cursor) break;
        // Only reliable units enter the queue that is packed under a number.
        if (sequence != nullptr) unit->SetSequenceNum(to, *sequence);
        // A reliable unit writes the number stored for this destination, which is why it is set
        // just before.
        const int32_t written = unit->Pack(to, *cursor, static_cast<int32_t>(end - *cursor));
        if (written < 0) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "PackData a unit of %d bytes does not pack\n", total);
            SetState(STATE_ERROR);
            break;
        }
        if (written == 0) break;
        *cursor += written;
        packed += written;
        queue.Dequeue();
        if (units != nullptr && *count < capacity) {
            // The caller keeps this list for the retransmit list. Unreliable queues pass none,
            // since their units are sent once.
            units[(*count)++] = unit;
            if (listedSize != nullptr) *listedSize += total;
        }
        if (mAllocInfo.mSendCallback != nullptr) mAllocInfo.mSendCallback(unit, mAllocInfo.mSendContext);
    }
    return packed;
}

// Turns each queued header into one datagram: header, due repeats, one new reliable group,
// unreliable units, voice, and bandwidth data where asked for. The body is written first and the
// header last, since its flags and offsets are known only when everything is packed.
void cEndPoint2::ProcessSends(cSocket* socket, float seconds, uint32_t now) {
    if (socket == nullptr || !socket->HasFlags(cSocket::FLAG_WRITABLE)) return;
    // Counted once, so a header queued while this loop runs waits for the next frame.
    const int32_t headers = mHeaderQueue.Count();
    GM_ENDPOINT_LOG(LEVEL_DETAIL, "ProcessSends num_packet_to_send %d\n", headers);
    for (int32_t n = 0; n < headers && mState != STATE_ERROR; ++n) {
        // Over the bandwidth limit the header stays in the queue, with all data behind it. The one
        // exception is a due heartbeat, sent alone, because silence would let the peer's expire
        // time run out.
        if (IsFullyOpen() && mBandWidthInfo != nullptr && !mBandWidthInfo->CanSendFullDatagram()) {
            if (!mHeartbeat.mDue) {
                GM_ENDPOINT_LOG(LEVEL_DECISION,
                                "ProcessSends cant send due to over bandwidth limit curr %4.2fkbps, target %4.2fkbps\n",
                                mBandWidthInfo->GetSentRate().GetRate(), mBandWidthInfo->GetTarget());
                return;
            }
            mHeartbeat.mDue = false;
            tReliableLayerHeader beat = tReliableLayerHeader::MakeHeartbeat(mNextSendSeq);
            uint8_t lone[tReliableLayerHeader::BASE_SIZE];
            beat.offset = static_cast<uint16_t>(tReliableLayerHeader::BASE_SIZE - 2);
            beat.Write(lone, sizeof(lone));
            int32_t sent = 0;
            SendTo(socket, lone, sizeof(lone), 0, &sent);
            GM_ENDPOINT_LOG(LEVEL_DECISION,
                            "\tSend special case heartbeat socket->SendDataTo total_size %d, sent_size %d\n",
                            static_cast<int32_t>(sizeof(lone)), sent);
            return;
        }
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tpacket %d\n", n);
        tReliableLayerHeader header = mHeaderQueue.Pop();
        // Another of the waiting headers shows the peer just as well that this side lives, so the
        // heartbeat is dropped.
        if ((header.mFlags & tReliableLayerHeader::FLAG_HTB) && headers > 1) {
            GM_ENDPOINT_LOG(LEVEL_DETAIL,
                            "\t!!!!Heartbeat optimization. going to send %d packets so dont send heartbeat!!!!\n",
                            headers);
            continue;
        }
        // Filled in at the time of sending: data may have arrived since the header was queued.
        header.mCumulativeAckNum = mRecvCumulative;
        AckAdditionalSeqNum(&header);
        uint8_t datagram[MAX_DATAGRAM];
        uint8_t* const end = datagram + MAX_DATAGRAM;
        // Measured after the selective acknowledgements were added, for they decide where the body
        // begins.
        const int32_t headerSize = header.GetSize();
        uint8_t* cursor = datagram + headerSize;
        if (IsFullyOpen() && mRetransmitList.GetCount() > 0)
            cursor += ProcessRetransmitPiggyback(&header, cursor, end, seconds);
        // One new reliable group, under one newly consumed number.
        const uint16_t noted = mNextSendSeq;
        cDataUnit* groupUnits[tRetransmitNode::MAX_NUM_DATA_UNITS - 1];
        int32_t groupCount = 0;
        int32_t groupBytes = 0;
        uint16_t packedUnder = header.mSequenceNum;
        // A new group needs an open connection, waiting data, a free node to keep it for repeats
        // and room in the send window. If one is missing the data waits, and the datagram still
        // goes out with the rest.
        if (mState == STATE_OPEN && !mReliableQueue.Empty() &&
            mRetransmitList.GetCount() < mRetransmitList.GetCapacity() && IsInSendWindow()) {
            cDataUnit* first = *mReliableQueue.Peek();
            // The first unit is known to fit before a number is consumed, so that the number does
            // not go out without data.
            if (first != nullptr && first->IsReliable() && first->GetTotalSize() <= end - cursor) {
                const uint16_t queuedSequence = header.mSequenceNum;
                const uint16_t sequence = mNextSendSeq;
                mNextSendSeq = static_cast<uint16_t>(mNextSendSeq + 1);
                header.mSequenceNum = sequence;
                GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tconsumed seq num %u\n", sequence);
                packedUnder = sequence;
                PackData(mReliableQueue, &sequence, MAX_DATAGRAM, end, &cursor, groupUnits,
                         tRetransmitNode::MAX_NUM_DATA_UNITS - 1, &groupCount, &groupBytes);
                if (groupCount == 0) {
                    // A number consumed without data would leave a gap that hangs the peer: given back.
                    dbAssertFailed(
                        "a seq num is consumed => some reliable data MUST BE PACKED. They will leads to a "
                        "gap in the reliable data and a hung. bad bad",
                        __FILE__, __LINE__);
                    mNextSendSeq = sequence;
                    header.mSequenceNum = queuedSequence;
                }
            }
        }
        // Everything between the header and this point is reliable, repeats and new group alike;
        // the receiver starts reading unreliable units here.
        header.mOffsetToUnreliableData = static_cast<uint16_t>(cursor - (datagram + headerSize));
        if (groupCount > 0 && gConfig.online_endptr_stats_type != 0) mStatsRate.CountSent(groupBytes);
        const bool fullyOpen = IsFullyOpen() && mRTTInfo != nullptr && mBandWidthInfo != nullptr;
        if (fullyOpen) mRTTInfo->TrySendRTTData(&header, mBandWidthInfo->IsProbeDue());
        int32_t voiceBytes = 0;
        // Until the connection is fully open no bandwidth decision exists, and unreliable data
        // goes along freely.
        if (!fullyOpen || mBandWidthInfo->MayPackUnreliable()) {
            const int32_t free = static_cast<int32_t>(end - cursor);
            // While voice is waiting, the other unreliable units get only their part of the free
            // space, so that they cannot crowd it out.
            const int32_t limit = !mVoiceQueue.Empty() ? static_cast<int32_t>((1.0f - VOICE_SHARE) * free) : free;
            GM_ENDPOINT_LOG(LEVEL_DETAIL,
                            "\tPack Unreliable data space avail %d, max_bytes_packed %d, # unreliable data %d\n", free,
                            limit, mUnreliableQueue.Used());
            int32_t none = 0;
            if (limit > 0 && !mUnreliableQueue.Empty())
                PackData(mUnreliableQueue, nullptr, limit, end, &cursor, nullptr, 0, &none, nullptr);
            // Set between the unreliable units and the voice, so it marks where the voice begins:
            // 2 bytes past this value.
            header.offset = static_cast<uint16_t>((cursor - datagram) - 2);
            const uint8_t* voiceStart = cursor;
            if (!mVoiceQueue.Empty())
                PackData(mVoiceQueue, nullptr, MAX_DATAGRAM, end, &cursor, nullptr, 0, &none, nullptr);
            voiceBytes = static_cast<int32_t>(cursor - voiceStart);
            // May add bytes at the cursor, which is why the datagram's size is taken only after
            // it. These bytes are not counted as voice.
            if (fullyOpen) mBandWidthInfo->TrySendBandwidthData(&header, end, &cursor);
        } else {
            header.offset = static_cast<uint16_t>((cursor - datagram) - 2);
        }
        // The receiver leaves at once on a heartbeat and would ignore what comes with it, so a
        // heartbeat that carries data or a probe is sent as an acknowledgement.
        if ((header.mFlags & tReliableLayerHeader::FLAG_HTB) &&
            (cursor > datagram + headerSize || (header.mFlags & tReliableLayerHeader::FLAG_RTT))) {
            header.mFlags = static_cast<uint8_t>((header.mFlags & ~tReliableLayerHeader::FLAG_HTB) |
                                                 tReliableLayerHeader::FLAG_ACK);
            // The next number as it stood before a group was packed, which is also the group's
            // number if there is one.
            header.mSequenceNum = noted;
            header.mCumulativeAckNum = mRecvCumulative;
            GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tProcessSends convert heartbeat to regular data packet\n");
        }
        const int32_t size = static_cast<int32_t>(cursor - datagram);
        header.Write(datagram, MAX_DATAGRAM);
        // The group is kept before it is sent: if the socket then fails or sends too little, the
        // retransmit list still brings it to the peer.
        if (!TryEnqueueReliableData(header, groupUnits, groupCount, packedUnder, groupBytes)) return;
        int32_t sent = 0;
        const bool ok = SendTo(socket, datagram, size, voiceBytes, &sent);
        // Any datagram does the work of a heartbeat.
        mHeartbeat.mDue = false;
        mLastSendTick = now;
        mHasSent = true;
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\tsocket->SendDataTo total_size %d, sent_size %d, seq num %u, ack num %u\n",
                        size, sent, header.mSequenceNum, header.mCumulativeAckNum);
        // The remaining headers wait for the next frame. The state is not changed, unlike a
        // refused send in ProcessRetransmit.
        if (!ok || sent != size) {
            GM_ENDPOINT_LOG(LEVEL_FAILURE, "\n!!!!socket didnt send the entire packet or didnt send at all!!!");
            return;
        }
    }
}

// One frame of the sending side: test for a silent peer, repeat on its own what a handshake needs,
// make sure a header exists if there is a reason to send, then send. The order lets an expired
// peer end the frame before anything goes out.
void cEndPoint2::SendFrame(cSocket* socket, float seconds) {
    // A spare endpoint only steps its statistics rate (the walk would give only its detail lines).
    if (IsSpareForSend() && VerboseLevel() < LEVEL_DETAIL) {
        if (gConfig.online_endptr_stats_type != 0) {
            // The rate is stepped even without traffic, so that it falls while nothing is sent.
            mStatsRate.Update(seconds);
            if (mStatsRate.GetRate() > mStatsHighest) mStatsHighest = mStatsRate.GetRate();
        }
        return;
    }
    // The tick of this update: the heartbeat, the repeat check, the quiet time and every datagram's
    // send time.
    const uint32_t now = GetNetTickCount();
    if (!HasHeartbeat(now)) {
        SetState(STATE_ERROR);
        HandleError();
        return;
    }
    // A fully open connection does not repeat here: its repeats ride in the datagrams that
    // ProcessSends builds.
    if (!IsFullyOpen()) {
        ProcessRetransmit(socket, seconds);
        if (mState == STATE_ERROR) {
            HandleError();
            return;
        }
    }
    const bool dataWaiting = !mReliableQueue.Empty() || !mUnreliableQueue.Empty() || !mVoiceQueue.Empty();
    const int32_t headersWaiting = mHeaderQueue.Count();
    if (IsFullyOpen() && mRTTInfo != nullptr && mBandWidthInfo != nullptr) {
        mRTTInfo->AdvanceProbeClock(seconds);
        mBandWidthInfo->UpdateFrame(seconds);
    }
    if (mState == STATE_OPEN) {
        const bool probeDue = mBandWidthInfo != nullptr && mBandWidthInfo->IsProbeDue();
        // The time since the last lap, turned from milliseconds into the seconds in which the
        // nodes count.
        const float lap = mRetransmitTimer != nullptr ? mRetransmitTimer->LapAt(now) * 0.001f : 0.0f;
        bool repeatDue = false;
        tRetransmitNode* node = nullptr;
        for (int32_t handle = mRetransmitList.GetHead();
             !repeatDue && (node = mRetransmitList.GetNode(handle)) != nullptr; handle = node->mNext)
            repeatDue = node->mTimeLeft - lap < 0.0f;
        // The unsigned difference stays right when the tick wraps: 5 after 0xFFFFFFFB is 10 ms.
        // Before the first send a very large value makes the line count as quiet.
        const float sinceSend =
            mHasSent ? static_cast<float>(now - static_cast<uint32_t>(mLastSendTick)) * 0.001f : 1.0e9f;
        // Half a round trip. A side with nothing to send still sends an acknowledgement about that
        // often, which keeps the peer's list short and its measurements fresh.
        const float oneWay = mRTTInfo != nullptr ? mRTTInfo->GetSmoothedRTT() * 0.5f : 0.0f;
        const bool quiet = sinceSend > oneWay;
        GM_ENDPOINT_LOG(LEVEL_DETAIL, "\ttime btw send %4.2f, one way time %4.2f\n", sinceSend, oneWay);
        // One header is enough to carry whatever is due, so none is added when some are already
        // waiting.
        if ((dataWaiting || repeatDue || quiet || probeDue) && headersWaiting == 0) {
            GM_ENDPOINT_LOG(LEVEL_DETAIL, "SendDataPacket\n");
            QueueAck();
        }
    }
    ProcessSends(socket, seconds, now);
    if (gConfig.online_endptr_stats_type != 0) {
        mStatsRate.Update(seconds);
        if (mStatsRate.GetRate() > mStatsHighest) mStatsHighest = mStatsRate.GetRate();
    }
    // Catches an error met while packing or queueing in this frame and reports it without waiting
    // for UpdateMiscChecks.
    if (mState == STATE_ERROR) HandleError();
}
