// The send side of a peer-to-peer session: what the game hands over to send waits here as ready-made
// data units until the gameplay traffic packs it. One store per unit kind, each of fixed capacity and
// allocated once: events and file segments stay until every destination acknowledged them, player
// states wait one per actor, prop and zombie states go newest first, voice goes in order.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/retransmitlist.h"
#include "source/common/online/p2p/networkfilesystem.h"

class cLinkManager;
class cNetworkFileSystem;
class cP2PBuffer;

// The voice record a peer sends: the speaker, the data and the muster lists it goes to.
struct tVoiceRecord {
    uint64_t mSenderId = 0;
    uint16_t mDataSize = 0;
    uint8_t mData[cDataUnitVoice::MAX_VOICE_DATA_SIZE] = {};
    uint64_t mMusterIds[3] = {};
};

// A prop state to send: its net kind (3 bits), instance id and the size of its data.
struct tPropSendRecord {
    int32_t mType = cDataUnitProp::DEFAULT_PROP_TYPE;
    int32_t mPropId = 0;
    int32_t mDataSize = 0;
};

// The destinations of one store: up to three peers.
struct tSendDestinations {
    static constexpr int32_t MAX = 3;
    tUnitAddress mAddrs[MAX];
    int32_t mCount = 0;
};

struct tEventSendInfo {
    cDataUnitEvent* mUnits = nullptr;
    int32_t mCapacity = 0;
    int32_t mHead = 0;
    int32_t mHandedOut = 0;
    int32_t mQueued = 0;
    // Queued units whose destinations were all removed: they wait only for the head to pass them.
    int32_t mFullyRemoved = 0;
    cP2PBuffer* mParent = nullptr;

    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity);
    void Shutdown();
    void Flush();
    cDataUnitEvent* Store(const tBroadcastMessage& message, const uint8_t* data, const tSendDestinations& to);
    cDataUnitEvent* Retrieve(int32_t bufferSize);
    void Advance();
    void Clean(const tUnitAddress& address);
};

class cNFSSendInfo {
public:
    static constexpr int32_t NUM_HANDLES = 32;
    // The unit's 6-byte header and the segment's 8-byte header come out of the datagram's room.
    static constexpr int32_t PULL_OVERHEAD = 14;

    cNFSSendInfo();
    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity, cNetworkFileSystem* fileSystem);
    void Shutdown();
    void Flush();
    // Pulls the file system's next segment for link 0 into the ring.
    void Pull(int32_t bufferSize, cLinkManager* links);
    cDataUnitNFS* store(const tNFSSegment& segment, const tSendDestinations& to);
    cDataUnitNFS* Retrieve(int32_t bufferSize);
    void Advance();
    // The unit's acknowledgement for its handle, counted only when it is a destination's first (counts);
    // false when the handle is not one the ring keeps.
    bool AccountAck(const cDataUnitNFS& unit, bool counts);
    void Clean(const tUnitAddress& address);

    bool HasQueued() const { return mQueued > 0; }
    int32_t GetHandedOut() const { return mHandedOut; }
    int32_t GetQueued() const { return mQueued; }
    int32_t GetCapacity() const { return mCapacity; }
    cNetworkFileSystem* GetFileSystem() const { return mFileSystem; }

private:
    struct tHandleEntry {
        int32_t mHandle = -1;
        int32_t mStored = 0;
        uint8_t mLastStored = 0;
        int32_t mAcknowledged = 0;
    };
    void FreeHandles();

    cDataUnitNFS* mUnits = nullptr;
    int32_t mCapacity = 0;
    int32_t mHead = 0;
    int32_t mHandedOut = 0;
    int32_t mQueued = 0;
    cP2PBuffer* mParent = nullptr;
    cNetworkFileSystem* mFileSystem = nullptr;
    tHandleEntry mHandles[NUM_HANDLES];
};

struct tPlayerSendInfo {
    // Pending actor indices; one slot stays empty to tell a full ring from an empty one.
    int32_t* mPending = nullptr;
    int32_t mFront = 0;
    int32_t mBack = 0;
    cP2PBuffer* mParent = nullptr;
    int32_t mMaxNumPlayerData = 0;
    cDataUnitPlayer* mPlayerDataBuffer = nullptr;

    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity);
    void Shutdown();
    void Flush() { mFront = mBack = 0; }
    bool IsEmpty() const { return mFront == mBack; }
    bool IsFull() const { return mMaxNumPlayerData <= 0 || (mBack + 1) % mMaxNumPlayerData == mFront; }
    cDataUnitPlayer* Store(int32_t actorIndex, const tPlayerUnitState* state, const tSendDestinations& to);
    cDataUnitPlayer* Retrieve(int32_t bufferSize);
};

class cPropSendInfo {
public:
    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity);
    void Shutdown();
    void Flush() { mNumQueued = 0; }
    cDataUnitProp* Store(const tPropSendRecord& record, const uint8_t* data, const tSendDestinations& to);
    cDataUnitProp* Retrieve(int32_t bufferSize);
    int32_t GetNumQueued() const { return mNumQueued; }

private:
    cDataUnitProp* mPropSendPriorityQ = nullptr;
    int32_t mNumQueued = 0;
    int32_t mCapacity = 0;
    cP2PBuffer* mParent = nullptr;
};

struct tZombieSendInfo {
    cDataUnitZombie* mUnits = nullptr;
    int32_t mNumZombies = 0;
    int32_t mMaxZombiePriorityQLen = 0;
    cP2PBuffer* mParent = nullptr;

    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity);
    void Shutdown();
    void Flush() { mNumZombies = 0; }
    cDataUnitZombie* Store(int32_t zombieId, const tZombieDeadReckonSnapshot& record, const tSendDestinations& to);
    cDataUnitZombie* Retrieve(int32_t bufferSize);
};

class cVoiceSendInfo {
public:
    // The largest unit the gameplay traffic hands out: a voice unit beyond it would never leave.
    static constexpr int32_t MAX_UNIT_SIZE = 1090;
    static constexpr int32_t MAX_DATA_SIZE =
        MAX_UNIT_SIZE - cDataUnit::GetHeaderLen() - cDataUnitVoice::VOICE_HEADER_SIZE;

    bool Init(cP2PBuffer* parent, int32_t heap, int32_t capacity);
    void Shutdown();
    void Flush();
    cDataUnitVoice* Store(const tVoiceRecord& record, int32_t dataSize, const tSendDestinations& to);
    cDataUnitVoice* Retrieve(int32_t bufferSize);
    int32_t GetNumVoice() const { return mNumVoice; }

private:
    cP2PBuffer* mParent = nullptr;
    int32_t mCapacity = 0;
    int32_t mNumVoice = 0;
    cDataUnitVoice* mVoiceDataQueue = nullptr;
    int32_t mHeadIdx = 0;
};

class cP2PBuffer : public cRetransmitUnitOwner {
public:
    enum eState : int32_t {
        STATE_ALLOCATED = 0,
        STATE_INITIALIZED,
        STATE_ERROR,
        STATE_INACTIVE,
        NUM_STATES,
    };
    static constexpr int32_t INVALID_HEAP_INDEX = -1;

    struct tInit {
        int32_t mHeap = INVALID_HEAP_INDEX;
        int32_t mSecondWord = 2;
        int32_t mZombieCapacity = 0;
        int32_t mFourthWord = 256;
        int32_t mEventCapacity = 0;
        int32_t mPlayerCapacity = 0;
        int32_t mPropCapacity = 0;
        int32_t mNFSCapacity = 0;
        cLinkManager* mLinkManager = nullptr;
        cNetworkFileSystem* mNetworkFileSystem = nullptr;
        int32_t mVoiceCapacity = 0;
    };

    explicit cP2PBuffer(const tInit& init);
    ~cP2PBuffer() override;
    cP2PBuffer(const cP2PBuffer&) = delete;
    cP2PBuffer& operator=(const cP2PBuffer&) = delete;

    static const char* GetStateName(int32_t state);
    void SetState(int32_t state);
    int32_t GetState() const { return mState; }
    void Start() { SetState(STATE_INITIALIZED); }
    void Flush();

    cDataUnitEvent* StoreEvent(const tBroadcastMessage& message, const uint8_t* data, const tSendDestinations& to) {
        return mEventSendInfo.Store(message, data, to);
    }
    cDataUnitPlayer* StorePlayer(int32_t actorIndex, const tPlayerUnitState* state, const tSendDestinations& to) {
        return mPlayerSendInfo.Store(actorIndex, state, to);
    }
    cDataUnitProp* StoreProp(const tPropSendRecord& record, const uint8_t* data, const tSendDestinations& to) {
        return mPropSendInfo.Store(record, data, to);
    }
    cDataUnitZombie* StoreZombie(int32_t zombieId, const tZombieDeadReckonSnapshot& record,
                                 const tSendDestinations& to) {
        return mZombieSendInfo.Store(zombieId, record, to);
    }
    cDataUnitVoice* StoreVoice(const tVoiceRecord& record, int32_t dataSize, const tSendDestinations& to) {
        return mVoiceSendInfo.Store(record, dataSize, to);
    }

    bool HasData(int32_t kind) const;
    bool HasAnyData() const;
    bool HasEventRoom(int32_t count) const { return mEventSendInfo.mQueued + count <= mEventSendInfo.mCapacity; }
    // The next unit of the kind that fits the buffer (none: size 0); false for a failure or a kind that is
    // never stored here.
    bool GetSendData(int32_t kind, int32_t bufferSize, cDataUnit** unit, int32_t* size);
    // The units one peer acknowledged (or that its endpoint gave up): each counts once per destination,
    // and not at all for a peer the unit no longer goes to.
    void OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const* units, int32_t count) override;
    // The same with its result: false when a file unit's handle is not one the ring keeps.
    bool AcknowledgeUnits(const tUnitAddress& from, cDataUnit* const* units, int32_t count);
    // The peer left: it is no longer waited on by any event or file unit.
    void CleanDataToAddr(const tUnitAddress& address);
    // The player, prop and zombie states not sent this frame are dropped.
    void DiscardUnreliableData();
    int32_t GetStatsText(char* text, int32_t capacity) const;

    const tInit& GetInit() const { return mInit; }
    const tEventSendInfo& GetEventSendInfo() const { return mEventSendInfo; }
    const cNFSSendInfo& GetNFSSendInfo() const { return mNFSSendInfo; }
    const tPlayerSendInfo& GetPlayerSendInfo() const { return mPlayerSendInfo; }
    const cPropSendInfo& GetPropSendInfo() const { return mPropSendInfo; }
    const tZombieSendInfo& GetZombieSendInfo() const { return mZombieSendInfo; }
    const cVoiceSendInfo& GetVoiceSendInfo() const { return mVoiceSendInfo; }

    void Log(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

private:
    int32_t mState = STATE_ALLOCATED;
    tInit mInit;
    tZombieSendInfo mZombieSendInfo;
    cNFSSendInfo mNFSSendInfo;
    tEventSendInfo mEventSendInfo;
    tPlayerSendInfo mPlayerSendInfo;
    cPropSendInfo mPropSendInfo;
    cVoiceSendInfo mVoiceSendInfo;
};
