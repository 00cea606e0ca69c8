// Data units: the pieces of application data a datagram of the co-op transport carries behind its
// reliable-layer header, each a 6-byte unit header and the payload of its kind. Events and file
// segments are reliable (numbered per destination and kept until acknowledged); player, prop, zombie,
// padding and voice units are sent at most once. Every unit rebuilt from a peer's bytes is checked
// against the bytes present before anything is copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"

enum eDataUnitKind : int32_t {
    DATA_UNIT_EVENT = 0,
    DATA_UNIT_NFS = 1,
    DATA_UNIT_PLAYER = 2,
    DATA_UNIT_PROP = 3,
    DATA_UNIT_ZOMBIE = 4,
    DATA_UNIT_PADDING = 5,
    DATA_UNIT_VOICE = 6,
    NUM_DATA_UNIT_KINDS = 7,
};

// "Event", "NFS", ... as the logs name them; "invalid" outside 0 to 6.
const char* GetDataUnitKindName(int32_t kind);
// "Unreliable" (0) and "Reliable" (1).
const char* GetTrafficClassName(int32_t reliable);
// The reliable kinds: events and file segments.
constexpr bool IsDataUnitKindReliable(int32_t kind) { return kind == DATA_UNIT_EVENT || kind == DATA_UNIT_NFS; }

// One destination of a unit (or the sender of a received one): an IPv4 address in host order and a
// port; 0.0.0.0 with port 0 is none.
struct tUnitAddress {
    uint32_t mAddress = 0;
    uint16_t mPort = 0;
    bool IsNull() const { return mAddress == 0 && mPort == 0; }
    bool operator==(const tUnitAddress& other) const { return mAddress == other.mAddress && mPort == other.mPort; }
};

// The unit header as it was read from the wire, with the sender it came from.
struct tDataUnitHeader {
    static constexpr int32_t WIRE_SIZE = 6;
    static constexpr uint32_t RELIABLE_BIT = 0x100;
    static constexpr uint32_t KIND_MASK = 0x7;
    bool mReliable = false;
    int32_t mKind = 0;
    int32_t mSize = 0;
    uint16_t mSequence = 0;
    tUnitAddress mSender;
    // False for fewer than 6 bytes.
    bool Read(const uint8_t* bytes, int32_t length) {
        if (bytes == nullptr || length < WIRE_SIZE) return false;
        cPacketBuffer buffer(const_cast<uint8_t*>(bytes), WIRE_SIZE, cPacketBuffer::MODE_BINARY);
        cPacketBuffer::cFieldRun run = buffer.ClaimRun(WIRE_SIZE);
        const uint32_t packed = run.ReadUShort();
        mReliable = (packed & RELIABLE_BIT) != 0;
        mKind = static_cast<int32_t>(packed & KIND_MASK);
        mSize = run.ReadUShort();
        mSequence = run.ReadUShort();
        return true;
    }
};

// Every unit is made in the state its class's Reset leaves.
class cDataUnit {
public:
    static constexpr int32_t RESOURCE_KIND = 13;
    static constexpr int32_t MAX_ADDRS = 4;
    static constexpr uint8_t FILL_BYTE = 0xA9;
    static constexpr uint16_t FILL_SHORT = 0xA9A9;
    static constexpr int32_t GetHeaderLen() { return tDataUnitHeader::WIRE_SIZE; }

    cDataUnit() = default;
    virtual ~cDataUnit() = default;
    cDataUnit(const cDataUnit&) = delete;
    cDataUnit& operator=(const cDataUnit&) = delete;

    virtual int32_t GetResourceKind() const { return RESOURCE_KIND; }
    virtual const char* GetLogTag() const { return ""; }
    virtual void Clear() { Reset(); }
    // Writes the unit for the destination: the payload behind the header's 6 bytes, then the header.
    // The bytes written, or -1 (nothing usable written) for too small a buffer or a payload that does
    // not come out at the header's size. Every kind packs its own payload, without a call through the
    // table.
    virtual int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) = 0;
    // Takes the unit from a received header and its payload (length = 6 + size). The base form copies
    // the header fields and answers 6; every kind answers the bytes consumed or -1 (logged) for bytes
    // its payload rules refuse. The payload is read in place: a refused unit holds what was read of
    // it and is ended by its caller, as Create ends it.
    virtual int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity);
    virtual int32_t GetTotalSize() const = 0;
    virtual int32_t GetSize() const { return mSize; }
    virtual bool IsReliable() const { return IsDataUnitKindReliable(mKind); }
    virtual int32_t GetType() const { return mKind; }
    virtual uint16_t GetSequenceNum(const tUnitAddress& to) const;
    virtual void SetSequenceNum(const tUnitAddress& to, uint16_t number);
    virtual int32_t GetNumAddrs() const { return mNumAddrs; }
    virtual const tUnitAddress* GetAddrs() const { return mAddrs; }
    // The unit as text; -1 where the kind has none.
    virtual int32_t ToString(char* text, int32_t capacity) const;
    virtual void Reset();
    virtual bool RemoveAddr(const tUnitAddress& to);

    // Fills the header (the sequence field with the fill value), copies the first count destinations
    // (at most 4) and takes the reliable flag from the kind's table (what IsReliable answers for every
    // class a store fills). Inline: a store fills many units a frame.
    void SetHeaderAndAddrs(const tUnitAddress* addrs, int32_t count, int32_t size, int32_t kind) {
        const int32_t used = addrs == nullptr || count < 0 ? 0 : (count > MAX_ADDRS ? MAX_ADDRS : count);
        int32_t n = 0;
        for (; n < used; ++n) mAddrs[n] = addrs[n];
        for (; n < MAX_ADDRS; ++n) mAddrs[n] = tUnitAddress();
        mNumAddrs = used;
        mSequence = FILL_SHORT;
        mSize = static_cast<uint16_t>(size);
        mKind = static_cast<uint8_t>(kind);
        mFlags = IsDataUnitKindReliable(kind) ? 1 : 0;
    }
    // Rebuilds the unit the header names inside storage and unpacks it: null (logged) for an unknown
    // kind, a size beyond the bytes present or a payload its kind refuses. The unit lives in storage
    // and is ended with Destroy.
    static cDataUnit* Create(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, void* storage,
                             size_t storageSize);
    // Inline: every unit handed up is ended here, and the end is one virtual call.
    static void Destroy(cDataUnit* unit) {
        if (unit != nullptr) unit->~cDataUnit();
    }

protected:
    // The index of the destination in the table, -1 when it is not there.
    int32_t FindAddr(const tUnitAddress& to) const;
    // Packs the payload with the writer (the kind's own, which answers the payload's bytes at out or
    // -1) and then the header with the given sequence number.
    template <typename tPayloadWriter>
    int32_t PackAs(uint16_t sequence, uint8_t* out, int32_t capacity, tPayloadWriter writePayload);
    int32_t WriteHeader(uint16_t sequence, uint8_t* out, int32_t capacity) const;

    uint8_t mFlags = FILL_BYTE;
    uint8_t mKind = FILL_BYTE;
    uint16_t mSize = FILL_SHORT;
    uint16_t mSequence = FILL_SHORT;
    tUnitAddress mAddrs[MAX_ADDRS];
    int32_t mNumAddrs = 0;
};

// A unit the reliable layer numbers per destination and keeps until every destination acknowledges it.
class cDataUnitReliable : public cDataUnit {
public:
    uint16_t GetSequenceNum(const tUnitAddress& to) const override;
    void SetSequenceNum(const tUnitAddress& to, uint16_t number) override;
    void Reset() override;
    // Sets the destination's queued flag: its index, -1 for an unknown destination.
    int32_t MarkQueued(const tUnitAddress& to);
    bool IsQueuedToAny() const;
    bool IsPackedFor(const tUnitAddress& to) const;
    int32_t GetAckCount() const { return mAckCount; }
    // The destination's acknowledgement: true when it counts, false for an address the unit does not
    // (or no longer) go to and for a destination that acknowledged it before.
    bool AddAck(const tUnitAddress& from);
    bool IsAckedBy(const tUnitAddress& from) const;
    // A removed destination takes its acknowledgement with it: the unit then waits only for the others.
    bool RemoveAddr(const tUnitAddress& to) override;

protected:
    // Packs for the destination with its number and marks it packed; -1 for an unknown destination.
    template <typename tPayloadWriter>
    int32_t PackFor(const tUnitAddress& to, uint8_t* out, int32_t capacity, tPayloadWriter writePayload);

    uint16_t mAddrSequence[MAX_ADDRS] = {FILL_SHORT, FILL_SHORT, FILL_SHORT, FILL_SHORT};
    bool mPacked[MAX_ADDRS] = {};
    bool mQueued[MAX_ADDRS] = {};
    bool mAcked[MAX_ADDRS] = {};
    int32_t mAckCount = 0;
};

class cDataUnitEvent final : public cDataUnitReliable {
public:
    static constexpr int32_t MAX_EVENT_DATA_SIZE = 256;
    static constexpr uint32_t FLAG_NET_MESSAGE = 1u << 23;

    const char* GetLogTag() const override { return "[dataunitevent]"; }
    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    int32_t ToString(char* text, int32_t capacity) const override;
    void Reset() override;
    // The envelope and its data bytes (the length byte of the flags): false, storing nothing, for a
    // payload above 256 bytes or data that does not match the length byte.
    bool SetEvent(const tBroadcastMessage& message, const uint8_t* data, int32_t length);
    // The destination counts as acknowledged though nothing was sent: no endpoint exists for it.
    void FakeAck(const tUnitAddress& to);

    const tBroadcastMessage& GetMessage() const { return mMessage; }
    const uint8_t* GetData() const { return mData; }
    bool IsReceived() const { return mReceived; }
    const tUnitAddress& GetSender() const { return mSender; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    tBroadcastMessage mMessage;
    // Only the message's length of these bytes is the event's: a unit is not cleared to its capacity.
    uint8_t mData[MAX_EVENT_DATA_SIZE];
    bool mReceived = false;
    tUnitAddress mSender;
};

class cDataUnitNFS final : public cDataUnitReliable {
public:
    static constexpr int32_t MAX_NFS_DATA_SIZE = 1264;
    static constexpr int32_t SEGMENT_HEADER_SIZE = 8;
    static constexpr uint32_t METADATA_BIT = 1u << 8;
    static constexpr uint32_t SEGMENT_SIZE_SHIFT = 9;
    static constexpr uint32_t SEGMENT_SIZE_MASK = 0x7FFu << SEGMENT_SIZE_SHIFT;
    static constexpr uint32_t SEGMENT_ID_SHIFT = 20;

    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    int32_t ToString(char* text, int32_t capacity) const override;
    void Reset() override;
    // The segment: its header word, the transfer's total size and its data, which stays the file
    // system's (a segment above 1264 bytes is reported and kept; packing it then fails).
    void SetSegment(uint32_t headerWord, uint32_t totalSize, const uint8_t* data);

    uint32_t GetHeaderWord() const { return mHeaderWord; }
    int32_t GetSegmentSize() const {
        return static_cast<int32_t>((mHeaderWord & SEGMENT_SIZE_MASK) >> SEGMENT_SIZE_SHIFT);
    }
    uint32_t GetTotalTransferSize() const { return mTotalSize; }
    const uint8_t* GetSegmentData() const { return mData; }
    void SetSegmentData(const uint8_t* data) { mData = data; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    uint32_t mHeaderWord = 0;
    uint32_t mTotalSize = 0;
    uint8_t mFlagByte = 0;
    const uint8_t* mData = nullptr;
};

// The receive side of a segment: the unit and a copy of its data, since the received bytes go away.
class cDataUnitNFSRecv final : public cDataUnit {
public:
    const char* GetLogTag() const override { return mUnit.GetLogTag(); }
    void Clear() override { mUnit.Clear(); }
    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override {
        return mUnit.Pack(to, out, capacity);
    }
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return mUnit.GetTotalSize(); }
    int32_t GetSize() const override { return mUnit.GetSize(); }
    bool IsReliable() const override { return mUnit.IsReliable(); }
    int32_t GetType() const override { return mUnit.GetType(); }
    uint16_t GetSequenceNum(const tUnitAddress& to) const override { return mUnit.GetSequenceNum(to); }
    void SetSequenceNum(const tUnitAddress& to, uint16_t number) override { mUnit.SetSequenceNum(to, number); }
    int32_t GetNumAddrs() const override { return mUnit.GetNumAddrs(); }
    const tUnitAddress* GetAddrs() const override { return mUnit.GetAddrs(); }
    int32_t ToString(char* text, int32_t capacity) const override { return mUnit.ToString(text, capacity); }
    void Reset() override { mUnit.Reset(); }
    // The holder keeps no destinations of its own.
    bool RemoveAddr(const tUnitAddress&) override { return false; }

    const cDataUnitNFS& GetUnit() const { return mUnit; }
    const uint8_t* GetSegmentData() const { return mData; }

private:
    cDataUnitNFS mUnit;
    // Only the segment's size of these bytes is written; the rest is never read.
    uint8_t mData[cDataUnitNFS::MAX_NFS_DATA_SIZE];
};

// The actor state a player unit carries, field by field in its wire order; the optional parts travel
// when their bits of mPackedInfo (or of the extra flag bytes) say so.
struct tPlayerUnitState {
    static constexpr uint32_t TARGET_FLAG_A = 1u << 19;
    static constexpr uint32_t TARGET_FLAG_B = 1u << 20;
    static constexpr uint32_t LINEAR_VELOCITY_ZERO = 1u << 21;
    static constexpr uint32_t ROTATION_AXIS = 1u << 22;
    static constexpr uint32_t TURN_WARPER = 1u << 23;
    static constexpr uint32_t UPPER_BODY = 1u << 29;
    static constexpr uint32_t EXTRA_FLAGS1 = 1u << 30;
    static constexpr uint32_t EXTRA_FLAGS2 = 1u << 31;
    static constexpr uint32_t STATE_ID_MASK = 0x7FFFF;
    // The ledging set-up state: its id in bits 0-9 of the full-body state.
    static constexpr uint32_t SETUP_STATE = 0x295;
    static constexpr uint16_t TURN_WARPER_NONE = 0x7FFF;
    static constexpr int32_t BASE_SIZE = 26;

    struct tHandIK {
        float mPosition[3] = {};
        float mAimDirection[3] = {};
        float mBlendValue = 0.0f;
        float mRelativeXZAimDirection = 0.0f;
        float mRelativeYAimDirection = 0.0f;
        float mRelativeGunOrientation = 0.0f;
    };

    float mRotation = 0.0f;
    float mPosition[3] = {};
    float mDesiredHeading = 0.0f;
    uint32_t mPackedInfo = LINEAR_VELOCITY_ZERO;
    uint32_t mUpperBody = 0;
    uint32_t mUpperAnimHashName = 0;
    float mUpperFrameTime = 0.0f;
    uint8_t mExtraFlags1 = 0;
    uint8_t mExtraFlags2 = 0;
    uint32_t mAnimHashName = 0;
    float mFrameTime = 0.0f;
    float mLinearVelocity[3] = {};
    float mRotationAxis[3] = {};
    float mCurRunSpeedScale = 0.0f;
    float mTargetPos[3] = {};
    uint16_t mTrackingTurnWarperInfo = TURN_WARPER_NONE;
    float mAnimationSpeedScale = 0.0f;
    float mSetupIdealStartRot = 0.0f;
    float mSetupPosError[3] = {};
    float mLedgingReferenceHeight = 0.0f;
    float mTurnWarpSpeed = 0.0f;
    float mMinTurnAngle = 0.0f;
    tHandIK mHandIK[2];
    float mRotStart = 0.0f;
    float mRotEnd = 0.0f;
    float mDesFaceAngle = 0.0f;
    float mTarFaceAngle = 0.0f;

    void Reset() { *this = tPlayerUnitState(); }
    bool IsSetupState() const { return (mPackedInfo & 0x3FF) == SETUP_STATE; }
    // The bytes the state takes on the wire, from its flag bits.
    int32_t GetWireSize() const { return GetWireSize(mPackedInfo, mExtraFlags1, mExtraFlags2); }
    // The bytes a state with these flags takes; a flag byte counts only when its bit is set.
    static int32_t GetWireSize(uint32_t packedInfo, uint8_t extraFlags1, uint8_t extraFlags2);
};

class cDataUnitPlayer final : public cDataUnit {
public:
    // Combined actor slots: players 0 to 3, NPCs 4 to 13.
    static constexpr int32_t NUM_ACTOR_SLOTS = 14;

    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    void Reset() override;
    // The player payload's size: the id and the state.
    int32_t GetPayloadSize() const { return 4 + mState.GetWireSize(); }
    void SetPlayer(int32_t playerId, const tPlayerUnitState& state);

    int32_t GetPlayerId() const { return mPlayerId; }
    const tPlayerUnitState& GetState() const { return mState; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    int32_t mPlayerId = 0;
    tPlayerUnitState mState;
};

class cDataUnitProp final : public cDataUnit {
public:
    static constexpr int32_t MAX_PROP_DATA_SIZE = 256;
    static constexpr int32_t PROP_HEADER_SIZE = 6;
    static constexpr int32_t DEFAULT_PROP_TYPE = 4;

    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    void Reset() override;
    // The prop's net kind, instance id and state bytes; false (asserted), storing nothing, for 256
    // bytes or more or a kind outside 3 bits.
    bool SetProp(int32_t type, int32_t propId, const uint8_t* data, int32_t size);

    int32_t GetPropType() const { return mPropType; }
    int32_t GetPropId() const { return mPropId; }
    int32_t GetDataSize() const { return mDataSize; }
    const uint8_t* GetData() const { return mData; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    int32_t mPropType = DEFAULT_PROP_TYPE;
    int32_t mPropId = 0;
    int32_t mDataSize = 0;
    // Only mDataSize of these bytes is written; the rest is never read.
    uint8_t mData[MAX_PROP_DATA_SIZE];
};

class cDataUnitZombie final : public cDataUnit {
public:
    static constexpr int32_t NO_ZOMBIE = -1234;

    const char* GetLogTag() const override { return "[dataunitzombie]"; }
    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    void Reset() override { mZombieId = NO_ZOMBIE; }
    // The zombie's id (its resource id, 13 bits) and its record; the payload size follows the target.
    void SetZombie(int32_t zombieId, const tZombieDeadReckonSnapshot& record) {
        mZombieId = zombieId;
        CopyZombieSyncRecord(mRecord, record);
        mSize = static_cast<uint16_t>(record.GetTargetKind() != 0 ? tZombieDeadReckonSnapshot::MAX_WIRE_SIZE
                                                                  : tZombieDeadReckonSnapshot::MIN_WIRE_SIZE);
    }

    int32_t GetZombieId() const { return mZombieId; }
    const tZombieDeadReckonSnapshot& GetRecord() const { return mRecord; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    int32_t mZombieId = NO_ZOMBIE;
    tZombieDeadReckonSnapshot mRecord;
};

class cDataUnitPadding final : public cDataUnit {
public:
    void Clear() override {}
    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);
};

class cDataUnitVoice final : public cDataUnit {
public:
    static constexpr int32_t VOICE_HEADER_SIZE = 32;
    static constexpr int32_t MAX_VOICE_DATA_SIZE = 1340;

    void Clear() override {}
    int32_t Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) override;
    int32_t Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) override;
    int32_t GetTotalSize() const override { return GetSize() + GetHeaderLen(); }
    int32_t ToString(char* text, int32_t capacity) const override;
    void Reset() override;
    // False, storing nothing, for more than 1340 data bytes.
    bool SetVoice(uint64_t senderId, const uint64_t musterIds[3], const uint8_t* data, int32_t size);

    uint64_t GetSenderId() const { return mSenderId; }
    const uint64_t* GetMusterIds() const { return mMusterIds; }
    int32_t GetDataSize() const { return mDataSize; }
    const uint8_t* GetData() const { return mData; }

private:
    // The payload alone at out: the bytes written or -1.
    int32_t PackPayload(uint8_t* out, int32_t capacity);

    uint64_t mSenderId = 0;
    uint64_t mMusterIds[3] = {};
    int32_t mDataSize = 0;
    // Only mDataSize of these bytes is written; the rest is never read.
    uint8_t mData[MAX_VOICE_DATA_SIZE];
};

// The storage a received unit is rebuilt in: the transport's one receive scratch. Every unit class
// fits it, so building a received unit can never run past it.
constexpr size_t RECEIVED_UNIT_STORAGE_SIZE = 1500;
struct alignas(alignof(std::max_align_t)) tReceivedUnitStorage {
    uint8_t mBytes[RECEIVED_UNIT_STORAGE_SIZE];
};
static_assert(sizeof(cDataUnitEvent) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitNFSRecv) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitPlayer) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitProp) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitZombie) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitPadding) <= RECEIVED_UNIT_STORAGE_SIZE);
static_assert(sizeof(cDataUnitVoice) <= RECEIVED_UNIT_STORAGE_SIZE);

// The text of an event or file unit held in raw bytes (unit header and payload), for the reliable
// layer's logs: the text's length, -1 for a null input, another kind or bytes that do not read.
int32_t DecipherEvent(const uint8_t* bytes, int32_t length, char* text, int32_t capacity);

// Walks the data units of one part of a received datagram, rebuilding each in the walk's storage:
// the first unit that fails ends the walk, and the rest of the part is dropped with it.
class cDataUnitWalker {
public:
    cDataUnitWalker(const uint8_t* part, int32_t length, const tUnitAddress& sender)
        : mPart(part), mLength(length), mSender(sender) {}
    ~cDataUnitWalker() { Release(); }
    cDataUnitWalker(const cDataUnitWalker&) = delete;
    cDataUnitWalker& operator=(const cDataUnitWalker&) = delete;
    // The next unit, valid until the next call; null at the end of the part or at a unit that fails.
    cDataUnit* Next();
    // A unit failed (logged): the walk stopped before the end of the part.
    bool Failed() const { return mFailed; }
    // Where the unit Next answered starts in the part, and its bytes.
    int32_t GetUnitOffset() const { return mUnitOffset; }
    int32_t GetUnitLength() const { return mUnitLength; }

private:
    void Release();

    const uint8_t* mPart;
    int32_t mLength;
    tUnitAddress mSender;
    int32_t mOffset = 0;
    int32_t mUnitOffset = 0;
    int32_t mUnitLength = 0;
    bool mFailed = false;
    cDataUnit* mUnit = nullptr;
    tReceivedUnitStorage mStorage;
};
