// Broadcast events: the typed, serialisable records of everything both co-op machines must see
// happen, their envelope, and the in-place construction the game object's dispatch rebuilds them with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/core/packetbuffer.h"

class cScene;
class cGameActor;

constexpr int32_t NUM_BROADCAST_EVENT_TYPES = 158;
// The rebuild buffer of the dispatch; every event class fits in it.
constexpr size_t BROADCAST_EVENT_BUFFER_SIZE = 1500;
// The header byte: the sending user in bits 6 and 7, the sequence number in bits 0 to 5.
constexpr int32_t NUM_USER_BITS = 2;
constexpr int32_t MAX_NUM_SEQ_BITS = 6;
constexpr int32_t BROADCAST_SEQUENCE_COUNT = 1 << MAX_NUM_SEQ_BITS;

enum eBroadcastRoutingMode : int32_t {
    BROADCAST_NORMAL = 0,
    BROADCAST_LOCAL_ONLY = 1,
    BROADCAST_NET_ONLY = 2,
    BROADCAST_HOST_ONLY = 3,
    BROADCAST_TO_HOST_ONLY = 4,
    BROADCAST_SKIP_COMPLETELY = 5,
};

enum eBroadcastEventType : int32_t {
    BROADCAST_TYPE_PLAY_CINEMATIC = 51,
    BROADCAST_TYPE_LEVEL_TRANSITION = 81,
    BROADCAST_TYPE_SYNC_POINT = 107,
    BROADCAST_TYPE_HOST_BOOT = 121,
    BROADCAST_TYPE_NPC_PARTY = 131,
    BROADCAST_TYPE_NEGOTIATE_OPERATION = 132,
    BROADCAST_TYPE_DAY_NIGHT_TRANSITION = 133,
    BROADCAST_TYPE_DEBUG = 136,
};

// The envelope that travels with an event from the send operation to the dispatch.
struct tBroadcastMessage {
    static constexpr uint32_t LENGTH_MASK = 0xFF;
    static constexpr uint32_t TYPE_SHIFT = 8;
    static constexpr uint32_t TYPE_MASK = 0xFF00;
    static constexpr uint32_t FLAG_TO_NETWORK = 0x10000;
    static constexpr uint32_t FLAG_FROM_SEND = 0x20000;
    static constexpr uint32_t FLAG_TO_SCENE = 0x100000;
    static constexpr uint32_t FLAG_TO_ACTIVE_OBJECT = 0x200000;
    static constexpr uint32_t FLAG_NO_LOCAL = 0x400000;
    static constexpr uint32_t FLAG_NO_POSITION = 0x1000000;

    void Clear();
    // On a network client isHostOrOffline is false; the routing mode decides the flags.
    void Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z, bool isHostOrOffline);
    int32_t GetLength() const { return static_cast<int32_t>(mFlags & LENGTH_MASK); }
    void SetLength(int32_t length) { mFlags = (mFlags & ~LENGTH_MASK) | (static_cast<uint32_t>(length) & LENGTH_MASK); }
    int32_t GetType() const { return static_cast<int32_t>((mFlags & TYPE_MASK) >> TYPE_SHIFT); }

    uint32_t mWord = 0;
    uint32_t mFlags = 0;
    float mPosition[3] = {};
};

class cBroadcastEvent {
public:
    cBroadcastEvent(int32_t type, int32_t routingMode = BROADCAST_NORMAL)
        : mRoutingMode(routingMode), mBroadcastType(type) {}
    virtual ~cBroadcastEvent() = default;

    virtual bool CanSend(cScene*) { return true; }
    virtual void OnSent(cScene*) {}
    virtual void OnReceived(cScene*) {}
    virtual void Write(cScene* scene, cPacketBuffer& buffer) = 0;
    virtual void Read(cScene* scene, cPacketBuffer& buffer) = 0;

    // The header byte, then the event's own fields (in text mode the user as "U" = user + 1, and "S").
    void WriteHeader(cScene* scene, cPacketBuffer& buffer);
    void ReadHeader(cPacketBuffer& buffer) { mPacked = buffer.ReadByte(); }
    void StampHeader(int32_t user, int32_t sequence);
    void CopyHeader(const cBroadcastEvent& other);
    int32_t GetHeaderUser() const { return static_cast<int32_t>((mPacked >> MAX_NUM_SEQ_BITS) & 0x3); }
    int32_t GetHeaderSequence() const { return static_cast<int32_t>(mPacked & (BROADCAST_SEQUENCE_COUNT - 1)); }

    static const char* GetTypeName(uint32_t type);  // "invalid" above 157
    static const char* GetModeName(int32_t mode);   // "bad broadcast" outside 0..5

    int32_t mRoutingMode;
    int32_t mBroadcastType;
    uint32_t mPacked = 0;
};

// Types that carry no fields of their own: only their header byte travels.
class cGenericBroadcastEvent : public cBroadcastEvent {
public:
    explicit cGenericBroadcastEvent(int32_t type) : cBroadcastEvent(type) {}
    void Write(cScene*, cPacketBuffer&) override {}
    void Read(cScene*, cPacketBuffer&) override {}
};

class cPlayCinematicBroadcastEvent : public cBroadcastEvent {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    cPlayCinematicBroadcastEvent() : cBroadcastEvent(BROADCAST_TYPE_PLAY_CINEMATIC) {}
    cPlayCinematicBroadcastEvent(int32_t playerId, const char* cinematicName, bool flag);
    void SetActorSwap(const char* actorToSwap, const char* actorToSwapWith, const COORD3& stageLocation,
                      float stageRotation);
    void Write(cScene* scene, cPacketBuffer& buffer) override;
    void Read(cScene* scene, cPacketBuffer& buffer) override;

    int32_t mPlayerId = 4;
    char mCinematicName[NAME_LENGTH] = {};
    int32_t mPostAction = 0;  // 1 a prop follows, 2 an actor swap
    int32_t mPropInstanceId = -1;
    char mActorToSwap[NAME_LENGTH] = {};
    char mActorToSwapWith[NAME_LENGTH] = {};
    COORD3 mStageLocation{0.0f, 0.0f, 0.0f};
    float mStageRotation = 0.0f;
    bool mFlag = false;
    bool mNegotiated = false;  // not sent
};

class cLevelTransitionBroadcastEvent : public cBroadcastEvent {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    cLevelTransitionBroadcastEvent() : cBroadcastEvent(BROADCAST_TYPE_LEVEL_TRANSITION) {}
    void Write(cScene* scene, cPacketBuffer& buffer) override;
    void Read(cScene* scene, cPacketBuffer& buffer) override;

    int32_t mAction = 3;
    int32_t mCurrentLevel = 0;
    bool mFlags[4] = {};
    int32_t mLevelConditionalFlag = 0;
    char mName[NAME_LENGTH] = {};
    bool mFlag = false;  // actions 1 and 2
};

class cSyncPointBroadcastEvent : public cBroadcastEvent {
public:
    static constexpr int32_t TYPE_NONE = 19;
    using tCallback = void (*)(int32_t kind, void* userData);
    cSyncPointBroadcastEvent() : cBroadcastEvent(BROADCAST_TYPE_SYNC_POINT) {}
    void Write(cScene* scene, cPacketBuffer& buffer) override;
    void Read(cScene* scene, cPacketBuffer& buffer) override;

    int32_t mType = TYPE_NONE;
    // Opaque values of the sender's machine: a peer only hands them back, never calls them.
    uint64_t mCallback = 0;
    uint64_t mUserPtr = 0;
};

class cNPCPartyBroadcastEvent : public cBroadcastEvent {
public:
    static constexpr int32_t ACTION_PARTY_BUFF = 7;
    static constexpr int32_t NAME_LENGTH = 32;
    cNPCPartyBroadcastEvent() : cBroadcastEvent(BROADCAST_TYPE_NPC_PARTY) {}
    // The party-buff switch the player attributes announce.
    void SetPartyBuff(bool on);
    void Write(cScene* scene, cPacketBuffer& buffer) override;
    void Read(cScene* scene, cPacketBuffer& buffer) override;

    int32_t mAction = 0;
    cGameActor* mActors[2] = {};
    int32_t mBitlist = 0;
    char mNPCName[NAME_LENGTH] = {};
    int32_t mActorName = 0;
    bool mIsPartyBuff = false;
};

class cDayNightTransitionBroadcastEvent : public cBroadcastEvent {
public:
    cDayNightTransitionBroadcastEvent() : cBroadcastEvent(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, BROADCAST_HOST_ONLY) {}
    void Write(cScene* scene, cPacketBuffer& buffer) override;
    void Read(cScene* scene, cPacketBuffer& buffer) override;

    int32_t mAction = 3;
};

// Constructs the default event of a type in the buffer; null for a type above 157 or a buffer too
// small. The caller destroys it with DestroyBroadcastEventInPlace, which frees nothing.
cBroadcastEvent* ConstructBroadcastEvent(int32_t type, void* buffer, size_t size);
void DestroyBroadcastEventInPlace(cBroadcastEvent* event);

// The actor reference of the event fields: a slot index and a kind, resolved through the scene.
void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor);
cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer);
