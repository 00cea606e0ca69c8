// One connection of the reliable layer to one peer: the three-way handshake (listen, connect and both
// sides at once), the rebind onto the host's new port, heartbeats and the connection time-out; the
// receive window with its out-of-sequence slots, cumulative and selective acknowledgements and the
// retransmit list; and the per-frame send update that builds every datagram from the header queue and
// the three send queues. Every sequence computation is modulo 65536, the wrap of the 16-bit numbers on
// the wire, so both sides rebuild the same numbers at the end of the number space.
//
// Peer input is checked and logged, never asserted: once the endpoint has a peer it takes datagrams
// only from that peer's address and data port (before it is accepted, a rebind from the port it
// names), and every unit is checked against the bytes left in its part before it is stored.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "library/systemlib/templates/queue.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_events/netevent.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/endpointpacing.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/reliablelayerpacketqueue.h"
#include "source/common/online/on_resources/retransmitlist.h"

class cEventBroadcaster;
class cNetTimer;
class cSocket;
class cTimerManager;

// The online event of a connection: its source id, a code and the peer.
class cConnectionEvent : public cNetEvent {
public:
    static constexpr int32_t CODE_CONNECTED = 2;
    static constexpr int32_t CODE_ERROR = 5;
    cConnectionEvent() : cNetEvent(EVENT_TYPE_CONNECTION) {}
    uint32_t GetMask() const override { return EVENT_FILTER_CONNECTION; }
    const char* GetFilterName() const override { return "EVENT_FILTER_CONNECTION"; }
    const char* GetTypeName() const override { return "EVENT_TYPE_CONNECTION"; }
    const char* GetDescription() const override { return "Connection"; }

    int32_t mSource = -1;
    int32_t mCode = 0;
    uint8_t mPeerAddress[4] = {};
    uint64_t mPeerId = 0;
    uint16_t mSignallingPort = 0;
};

// Decides whether a listening endpoint lets in the first SYN from an address it does not know yet.
class cEndPointAcceptor {
public:
    virtual ~cEndPointAcceptor() = default;
    virtual bool LetIn(const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort,
                       const tReliableLayerHeader& header) = 0;
};

class cEndPoint2 {
public:
    enum eState : int32_t {
        STATE_NONE = 0,
        STATE_ALLOCATED,
        STATE_CLOSE,
        STATE_LISTEN,
        STATE_SYN_SENT,
        STATE_SYN_RECVD,
        STATE_OPEN,
        STATE_CLOSE_WAIT,
        STATE_ERROR,
        STATE_INACTIVE,
        NUM_STATES,
    };
    static constexpr int32_t MAX_DATAGRAM = 1264;
    // The size of one header record of the game's queue: the allocation's byte count is divided by it,
    // so the default 1120 bytes give the game's 10 slots whatever our record's size.
    static constexpr int32_t HEADER_RECORD_SIZE = 112;
    static constexpr uint16_t NO_HEARTBEAT_SEQ = 65518;
    static constexpr float VOICE_SHARE = 0.2f;
    static constexpr float MAX_REPEAT_SHARE = 0.3f;

    // Called for each unit packed into a datagram.
    typedef void (*tSendCallback)(cDataUnit* unit, void* context);
    // Where the initial sequence number's two random bytes come from: the platform's online service
    // unless a test sets another (none restores it).
    typedef bool (*tRandomSource)(void* buffer, size_t size);
    static void SetRandomSource(tRandomSource source);
    // The initial sequence number of a random value: r mod 65535.
    static uint16_t MakeInitialSequence(uint16_t random);

    struct tAllocInfo {
        int32_t mIndex = 0;
        int32_t mHeap = 0;
        int32_t mHeaderQueueBytes = 10 * HEADER_RECORD_SIZE;
        int32_t mWindowSize = 15;
        uint32_t mSettingWord = 0;
        int32_t mSendQueueSize = 100;
        int32_t mRecvQueueSize = cReliableLayerPacketQueue::DEFAULT_SIZE;
        cTimerManager* mTimerManager = nullptr;
        cEventBroadcaster* mEventBroadcaster = nullptr;
        tSendCallback mSendCallback = nullptr;
        void* mSendContext = nullptr;
    };

    struct tInitInfo {
        void* mOwner = nullptr;
        float mMaxConnectionTime = 10000.0f;
        float mHeartBeatExpireTime = 4700.0f;
        float mTimeToRetransmitMS = 100.0f;
        float mTimeBtwRTTProbeMS = 1000.0f;
        char mName[32] = {};
        int32_t mEndPointId = -1;
        cRetransmitUnitOwner* mUnitOwner = nullptr;
        float mPiggybackShare = 0.2f;
        // The layer that joins the bandwidth reports of its endpoints; none: the endpoint joins its own.
        cBandwidthReportReceiver* mBandwidthReceiver = nullptr;
    };

    cEndPoint2();
    ~cEndPoint2();
    cEndPoint2(const cEndPoint2&) = delete;
    cEndPoint2& operator=(const cEndPoint2&) = delete;

    static const char* GetStateName(int32_t state);

    bool Allocate(const tAllocInfo& info);
    bool Init(const tInitInfo& info);
    bool Listen(cEndPointAcceptor* acceptor);
    // Address bytes in network order, ports in host order.
    bool Connect(const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort);
    bool Accept(const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort, uint16_t newLocalPort,
                cRetransmitUnitOwner* unitOwner);
    // False when the datagram was not taken: the endpoint is not receiving, it does not read, or its
    // sender is not the peer.
    bool HandleIncomingData(const uint8_t* data, int32_t size, const uint8_t address[4], uint16_t dataPort,
                            uint16_t signallingPort);
    // The same for a datagram whose header the caller has read (with tReliableLayerHeader::Read over
    // exactly these bytes): the layer reads each header once for its routing and the endpoint.
    bool HandleIncomingData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size,
                            const uint8_t address[4], uint16_t dataPort, uint16_t signallingPort);
    void CheckConnectionTime();
    bool TrySendHeartbeat();
    // At the tick of the update that asks.
    bool HasHeartbeat(uint32_t now);
    void SetHeartbeatExpireTime(float milliseconds);
    // The frame's checks: the connection time and the heartbeat. A spare endpoint (no timer and no
    // heartbeat running) has none to make, and the test is inline so that a layer's spares cost no call.
    void UpdateMisc() {
        if (mState < STATE_CLOSE || mState > STATE_CLOSE_WAIT) return;
        if (!mConnectionTimerRunning && !mHeartbeat.mRunning && !WantsDetailLines()) return;
        UpdateMiscChecks();
    }
    void HandleError();
    void Reset(bool notify);
    void Free();
    void Describe(char* text, int32_t size) const;

    // The send side.
    int32_t Send(cDataUnit* unit);
    // Queues a voice unit behind the unreliable data; 0 for a reliable unit or a full voice queue.
    int32_t SendVoice(cDataUnit* unit);
    int32_t GetFreeUnits(bool reliable) const;
    // Voice units queued by every endpoint of the process, for the statistics pages.
    static inline std::atomic<uint32_t> sVoiceUnitsSent{0};
    // Drops the unreliable units not sent yet; the voice and reliable queues keep theirs.
    void FlushUnreliableQueue() { mUnreliableQueue.Clear(); }
    bool QueueAck();
    // The frame's send update. An endpoint that is not open and has nothing queued, nothing to repeat
    // and no heartbeat sends nothing and cannot expire; its test is inline, as the checks' above.
    void SendDataPacket(cSocket* socket, float seconds) {
        if (mState < STATE_CLOSE || mState > STATE_CLOSE_WAIT) return;
        if (IsSpareForSend() && !WantsDetailLines() && !WantsStatsRate()) return;
        SendFrame(socket, seconds);
    }

    int32_t GetState() const { return mState; }
    bool IsAccepted() const { return mAccepted; }
    bool IsFullyOpen() const { return mState == STATE_OPEN && mAccepted; }
    uint16_t GetInitialSendSequence() const { return mInitialSendSeq; }
    uint16_t GetNextSendSequence() const { return mNextSendSeq; }
    uint16_t GetReceivedCumulative() const { return mRecvCumulative; }
    uint16_t GetDataPort() const { return mDataPort; }
    uint16_t GetSignallingPort() const { return mSignallingPort; }
    cEndPointAcceptor* GetAcceptor() const { return mAcceptor; }
    const char* GetName() const { return mInitInfo.mName; }
    int32_t GetEndPointId() const { return mInitInfo.mEndPointId; }
    // The owner, id and name of the layer that takes the endpoint over.
    void SetOwner(void* owner, int32_t id, const char* name);
    // The layer that now joins this endpoint's bandwidth reports (a handed-over endpoint's new one).
    void SetBandwidthReceiver(cBandwidthReportReceiver* receiver);
    // The heartbeat's expire time less what has run of it, ms.
    float GetHeartbeatTimeLeft() const;
    uint64_t GetPeerId() const { return mPeerId; }
    const uint8_t* GetPeerAddress() const { return mPeerAddress; }
    cHeaderQueue& GetHeaderQueue() { return mHeaderQueue; }
    cReliableLayerPacketQueue& GetRecvStream() { return mRecvStream; }
    cRetransmitList& GetRetransmitList() { return mRetransmitList; }
    cRTTInfo* GetRTTInfo() const { return mRTTInfo; }
    cBandWidthInfo* GetBandWidthInfo() const { return mBandWidthInfo; }
    // The time-out a new retransmit node gets: the round-trip record's, widened while many bytes are
    // repeats or the heartbeat is extended.
    float GetRetransmitTimeout() const;
    // One statistics line of kind 0 to 3 into text; false for another kind.
    bool GetStatsText(int32_t kind, char* text, int32_t size) const;

    // The window tests, exposed for the tests of the wrap.
    bool IsInRecvWindow(uint16_t sequence) const;
    bool IsInSendWindow();

private:
    // The level of the per-frame detail lines.
    static constexpr int32_t DETAIL_LEVEL = 4;
    // The online log asks for the endpoints' detail lines; read through a reference taken once.
    static bool WantsDetailLines() {
        static const cOnlineLog& log = cOnlineLog::Get();
        return log.GetVerboseLevel() >= DETAIL_LEVEL;
    }
    // The statistics rate is kept: every frame steps it, even a spare endpoint's.
    static bool WantsStatsRate() { return gConfig.online_endptr_stats_type != 0; }
    bool IsSpareForSend() const {
        return mState != STATE_OPEN && !mHeartbeat.mRunning && mHeartbeat.mExpireTimer != nullptr &&
               mHeaderQueue.IsEmpty() && mRetransmitList.GetCount() == 0;
    }
    void UpdateMiscChecks();
    void SendFrame(cSocket* socket, float seconds);
    void SetState(int32_t state);
    void Log(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void ClearAll();
    bool QueueHeader(const tReliableLayerHeader& header, const char* fullText);
    bool TakeLocalPeerId(uint64_t* id) const;
    void RaiseVerbosity() const;
    void RaiseEvent(int32_t code);
    void StartHeartbeat();
    void SetClosedSequences();
    void OpenConnection();

    void HandleClose(const tReliableLayerHeader& header);
    void HandleListen(const tReliableLayerHeader& header, const uint8_t address[4], uint16_t dataPort,
                      uint16_t signallingPort);
    void HandleSynSent(const tReliableLayerHeader& header);
    void HandleSynRecvd(const tReliableLayerHeader& header, int32_t size);
    // The round-trip and bandwidth probe data of an Open datagram.
    void TakeProbeData(const tReliableLayerHeader& header, int32_t size);
    void HandleOpen(const tReliableLayerHeader& header, const uint8_t* data, int32_t size, const uint8_t address[4],
                    uint16_t signallingPort);

    // The window and the data.
    void FlushAcked(const tReliableLayerHeader& header);
    void HandleData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size, const tUnitAddress& sender);
    void HandleOutOfSeqData(const tReliableLayerHeader& header, const uint8_t* data, const tUnitAddress& sender);
    // The units of one group into the receive stream; false (logged, Error) when the stream is full.
    bool DeliverGroup(const uint8_t* bytes, uint32_t length, const tUnitAddress& sender);
    // The same for a group whose unit headers the walk has read: their sizes and kinds, one number.
    bool DeliverUnits(const uint8_t* bytes, const uint16_t* sizes, const uint8_t* kinds, int32_t count,
                      uint16_t sequence, const tUnitAddress& sender);
    void HandleUnreliableData(const tReliableLayerHeader& header, const uint8_t* data, int32_t size);
    void AckAdditionalSeqNum(tReliableLayerHeader* header) const;
    int32_t SlotOf(uint16_t sequence) const;
    void TakeRemoteInitialSequence(uint16_t sequence);
    int32_t SmallestUnacknowledged();
    // reliableSize: the sum of the units' total sizes.
    bool TryEnqueueReliableData(const tReliableLayerHeader& header, cDataUnit* const* units, int32_t count,
                                uint16_t packedUnder, int32_t reliableSize);
    void ProcessRetransmit(cSocket* socket, float seconds);
    int32_t ProcessRetransmitPiggyback(tReliableLayerHeader* header, uint8_t* cursor, uint8_t* end, float seconds);
    int32_t PackRetransmitNode(tRetransmitNode& node, uint8_t* cursor, uint8_t* end, bool* failed);

    // The send update.
    void ProcessSends(cSocket* socket, float seconds, uint32_t now);
    // listedSize (when given) adds the total sizes of the units put into the list.
    int32_t PackData(cQueue<cDataUnit*>& queue, const uint16_t* sequence, int32_t limit, uint8_t* end, uint8_t** cursor,
                     cDataUnit** units, int32_t capacity, int32_t* count, int32_t* listedSize);
    // voiceBytes: the voice units' bytes in the datagram, counted in the voice rate.
    bool SendTo(cSocket* socket, const uint8_t* datagram, int32_t size, int32_t voiceBytes, int32_t* sent);
    tUnitAddress PeerUnitAddress() const;

    int32_t mState = STATE_NONE;
    int32_t mPreviousState = STATE_CLOSE;
    // What the frame functions' first tests read stands together behind the state, so that a spare
    // endpoint's frame reads few lines of it.
    bool mConnectionTimerRunning = false;
    bool mAccepted = false;
    struct tHeartbeat {
        bool mDue = false;
        bool mRunning = false;
        bool mSendNow = false;
        uint16_t mSequence = NO_HEARTBEAT_SEQ;
        float mExpireTime = 4700.0f;
        cNetTimer* mIntervalTimer = nullptr;
        cNetTimer* mExpireTimer = nullptr;
    } mHeartbeat;

    cHeaderQueue mHeaderQueue;
    cRetransmitList mRetransmitList;
    tAllocInfo mAllocInfo;
    tInitInfo mInitInfo;
    int32_t mWindowSize = 15;

    uint8_t mPeerAddress[4] = {};
    uint16_t mDataPort = 0;
    uint16_t mSignallingPort = 0;
    uint64_t mPeerId = 0;
    cEndPointAcceptor* mAcceptor = nullptr;
    // Where the endpoint came from into Syn Recvd: a reset there sends it back.
    int32_t mSynRecvdFrom = STATE_LISTEN;

    uint16_t mInitialSendSeq = 0;
    uint16_t mNextSendSeq = 1;
    uint16_t mRecvCumulative = 0;
    uint16_t mRemoteInitialSeq = 0;
    uint16_t mLastOutOfWindowAck = 0;
    // The slot of the number after the cumulative.
    int32_t mSlotBase = 0;
    // A datagram outside the window has been answered with the cumulative in mLastOutOfWindowAck.
    bool mHasAnsweredOutOfWindow = false;

    cNetTimer* mConnectionTimer = nullptr;
    cNetTimer* mRetransmitTimer = nullptr;

    cQueue<cDataUnit*> mReliableQueue;
    cQueue<cDataUnit*> mUnreliableQueue;
    cQueue<cDataUnit*> mVoiceQueue;
    cReliableLayerPacketQueue mRecvStream;
    tOutOfSeqSlot* mSlots = nullptr;
    // The slots that hold a group waiting for the gap before it.
    int32_t mUsedSlots = 0;
    cRTTInfo* mRTTInfo = nullptr;
    cBandWidthInfo* mBandWidthInfo = nullptr;

    uint64_t mRetransmittedBytes = 0;
    // Reliable bits sent while statistics are on: the fourth statistics line.
    tSentRate mStatsRate;
    float mStatsHighest = 0.0f;
    uint64_t mLastSendTick = 0;
    bool mHasSent = false;
};
