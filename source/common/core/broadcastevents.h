// Broadcast events: the typed, serialisable records of everything both co-op machines must see
// happen, their envelope and its wire form, the shared field encodings, and the registry of the 158
// types that the game object's dispatch rebuilds events from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/packetbuffer.h"

class cScene;
class cGameActor;

constexpr int32_t NUM_BROADCAST_EVENT_TYPES = 158;
// An event object was at most 1500 bytes with 32-bit pointers; the rebuild storage is sized from the
// largest class below and never smaller.
constexpr size_t BROADCAST_EVENT_OBJECT_LIMIT = 1500;
constexpr size_t BROADCAST_EVENT_ALIGNMENT = 16;
// An event's bytes, header byte included, travel with a one-byte length.
constexpr int32_t MAX_BROADCAST_EVENT_BYTES = 255;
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
    BROADCAST_TYPE_NET_MESSAGE = 0,
    BROADCAST_TYPE_CREATE_ZOMBIE = 37,
    BROADCAST_TYPE_PLAY_CINEMATIC = 51,
    BROADCAST_TYPE_LEVEL_TRANSITION = 81,
    BROADCAST_TYPE_SYNC_POINT = 107,
    BROADCAST_TYPE_HOST_BOOT = 121,
    BROADCAST_TYPE_NPC_PARTY = 131,
    BROADCAST_TYPE_NEGOTIATE_OPERATION = 132,
    BROADCAST_TYPE_DAY_NIGHT_TRANSITION = 133,
    BROADCAST_TYPE_DEBUG = 136,
};

// The envelope that travels with an event from the send operation to the dispatch and, on the
// network, in front of the event bytes.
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
    // Flags, word and, unless FLAG_NO_POSITION, the packed position.
    static constexpr int32_t WIRE_HEADER_SIZE = 8;
    static constexpr int32_t WIRE_POSITION_SIZE = 8;

    void Clear();
    // On a network client isHostOrOffline is false; the routing mode decides the flags.
    void Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z, bool isHostOrOffline);
    int32_t GetLength() const { return static_cast<int32_t>(mFlags & LENGTH_MASK); }
    void SetLength(int32_t length) { mFlags = (mFlags & ~LENGTH_MASK) | (static_cast<uint32_t>(length) & LENGTH_MASK); }
    int32_t GetType() const { return static_cast<int32_t>((mFlags & TYPE_MASK) >> TYPE_SHIFT); }

    // The envelope's size on the wire with its event bytes.
    int32_t GetWireSize() const;
    // Writes the envelope and then the length byte's count of event bytes; 0 when they do not fit.
    int32_t WriteToWire(const uint8_t* eventBytes, uint8_t* out, int32_t capacity) const;
    // Reads flags, word and position from a received unit of length bytes and answers the bytes it
    // consumed. -1 (logged) for a unit shorter than its envelope, a type above 157, no event bytes
    // or a length byte beyond the bytes that follow: nothing may be built from such a unit.
    int32_t ReadFromWire(const uint8_t* bytes, int32_t length);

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
    // The header and fields in text form, for the logs; a text buffer only.
    void DumpText(cScene* scene, cPacketBuffer& buffer);
    void StampHeader(int32_t user, int32_t sequence);
    void CopyHeader(const cBroadcastEvent& other);
    int32_t GetHeaderUser() const { return static_cast<int32_t>((mPacked >> MAX_NUM_SEQ_BITS) & 0x3); }
    int32_t GetHeaderSequence() const { return static_cast<int32_t>(mPacked & (BROADCAST_SEQUENCE_COUNT - 1)); }

    // Whether the routing mode sends the event to the peers, and whether this machine processes it.
    bool ShouldSendToNetwork(bool isHostOrOffline) const;
    bool IsProcessedLocally(bool isHostOrOffline) const;

    static const char* GetTypeName(uint32_t type);  // "invalid" above 157
    static const char* GetModeName(int32_t mode);   // "bad broadcast" outside 0..5

    int32_t mRoutingMode;
    int32_t mBroadcastType;
    uint32_t mPacked = 0;
};

// ---- Field encodings ----
// The shared forms of the event fields. Reference readers resolve through the scene's references
// and yield none for anything this machine does not hold; they never stop early, so the bytes
// consumed do not depend on what the receiver has.

constexpr int32_t ACTOR_REF_NONE = 255;
// The actor slots an actor reference can name: players 0 to 3, NPCs 0 to 9.
constexpr int32_t MAX_EVENT_PLAYERS = 4;
constexpr int32_t MAX_EVENT_NPCS = 10;
constexpr int32_t ZOMBIE_REF_NONE = 0xFFFF;
constexpr int32_t ZOMBIE_INDEX13_NONE = 8191;
constexpr int32_t NUM_TRIGGER_VOLUME_SLOTS = 75;
constexpr int32_t TRIGGER_VOLUME_NAME_LENGTH = 65;
constexpr int32_t ITEM_DEFINITION_NAME_LENGTH = 64;
constexpr int32_t NAME64_LENGTH = 64;

// A target of an event: kind 0 none, 1 an actor, 2 a zombie.
struct tEventObjectRef {
    static constexpr int32_t KIND_NONE = 0;
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_ZOMBIE = 2;
    int32_t mKind = KIND_NONE;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
};

// The snapshot of a prop taken when it collided.
struct tPropCollidedSnapshot {
    MATRIX44 mMatrix;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
    COORD3 mTravelDir{0.0f, 0.0f, 0.0f};
    bool mTaken = false;
};

void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor);
cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer);
cGameActor* ReadNpcRef(cScene* scene, cPacketBuffer& buffer);
cGameActor* ReadPlayerRef(cScene* scene, cPacketBuffer& buffer);
void WriteZombieRef(cScene* scene, cPacketBuffer& buffer, const cZombieInfo* zombie);
cZombieInfo* ReadZombieRef(cScene* scene, cPacketBuffer& buffer);
cZombieInfo* ResolveZombieIndex13(cScene* scene, int32_t index);
void WritePropRef(cScene* scene, cPacketBuffer& buffer, const cDynamicProp* prop);
cDynamicProp* ReadPropRef(cScene* scene, cPacketBuffer& buffer);
void WriteTargetRef(cScene* scene, cPacketBuffer& buffer, const tEventObjectRef& target);
tEventObjectRef ReadTargetRef(cScene* scene, cPacketBuffer& buffer);
void WriteTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer, const cTriggerVolumeProp* volume);
cTriggerVolumeProp* ReadTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer);
void WriteObjectiveRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* objective);
void WriteMissionActionRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* action);
void WriteMissionOwnerRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* owner);
cMission* ReadMissionRef(cScene* scene, cPacketBuffer& buffer);
// With an expected class other than 0, an object of another class reads as none.
cMissionObject* ReadMissionObjectRef(cScene* scene, cPacketBuffer& buffer, uint32_t expectedClass);
cMissionObject* ReadMissionNodeRef(cScene* scene, cPacketBuffer& buffer, cMission* mission);
cBaseItem* ReadItemDefName(cScene* scene, cPacketBuffer& buffer);
// A Str(64) name into a name string.
void ReadName64(cPacketBuffer& buffer, cStringName& name);
void WritePointXYZ(cPacketBuffer& buffer, const COORD3& point);
COORD3 ReadPointXYZ(cPacketBuffer& buffer);
void WritePropCollidedSnapshot(cPacketBuffer& buffer, const tPropCollidedSnapshot& snapshot);
void ReadPropCollidedSnapshot(cPacketBuffer& buffer, tPropCollidedSnapshot& snapshot);

// A name from a peer that is to become part of a path: a non-empty bare file name, without
// separators, drive marks or parent steps.
bool IsBareEventName(const char* name);

// ---- Field lists ----
// Each event class lists its fields once, in wire order, in a Fields(archive) template that the
// writer and the reader both run, so the two cannot diverge. The writer over a text buffer is the
// text dump of the logs.
//
// Every byte a reader sees may come from a peer, and one policy holds for every class:
// - an overrun, a count above its table, a bounded text without its terminator, an unknown type or
//   a length other than the bytes consumed drops the event, with the same log line on every machine
//   (the sender rebuilds from its own bytes too);
// - the sender is the user the session knows the connection by, never the header's claim;
// - references travel as slots, ids or hashes and read as none when unknown; no address travels;
// - a peer's name becomes part of a path only after IsBareEventName;
// - records travel field by field; Bytes is for byte arrays only;
// - handlers accept none and check every index against its table;
// - an outgoing event over 255 bytes is refused, never cut.

class cEventWriter {
public:
    static constexpr bool IS_READING = false;
    cEventWriter(cScene* scene, cPacketBuffer& buffer) : mScene(scene), mBuffer(buffer) {}
    cScene* GetScene() const { return mScene; }
    cPacketBuffer& GetBuffer() const { return mBuffer; }
    bool IsText() const { return mBuffer.GetMode() == cPacketBuffer::MODE_TEXT; }

    template <class T>
    void U8(const char* name, T& value) {
        mBuffer.WriteSmall(name, static_cast<int32_t>(value));
    }
    // A signed byte: -1 travels as 255.
    template <class T>
    void S8(const char* name, T& value) {
        mBuffer.WriteSmall(name, static_cast<int32_t>(value));
    }
    void Bool(const char* name, bool& value) { mBuffer.WriteChar(name, value ? 1 : 0); }
    template <class T>
    void U16(const char* name, T& value) {
        mBuffer.WriteUShort(name, static_cast<uint32_t>(value));
    }
    template <class T>
    void I32(const char* name, T& value) {
        mBuffer.WriteUInt(name, static_cast<uint32_t>(value));
    }
    void U64(const char* name, uint64_t& value) {
        mBuffer.WriteUInt64(name, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32));
    }
    void F32(const char* name, float& value) { mBuffer.WriteFloat(name, value); }
    void Vec3(const char* name, COORD3& value) { mBuffer.WriteVector3(name, value.x, value.y, value.z); }
    void Half(const char* name, float& value) { mBuffer.BitStreamWriteHalfFloat(name, value); }
    void HalfVec3(const char* name, COORD3& value) { mBuffer.WriteHalfVector3(name, value.x, value.y, value.z); }
    void HalfQuat(const char* name, QUAT& value) { mBuffer.WriteQuaternion(name, value.x, value.y, value.z, value.w); }
    void PackedPos(const char* name, COORD3& value) {
        mBuffer.BitStreamWritePackedVector(name, value.x, value.y, value.z);
    }
    // Up to eight truth values in one byte, the first in bit 0.
    void Bits(const char* name, bool* const* bits, int32_t count);
    void Str(const char* name, char* text, int32_t capacity) { mBuffer.WriteString(name, text, capacity); }
    // A count of the records that follow; the reader refuses one above the capacity of their table.
    template <class T>
    void Count(const char* name, T& count, int32_t) {
        mBuffer.WriteSmall(name, static_cast<int32_t>(count));
    }
    // Raw bytes of a byte array; records are never sent as their memory.
    void Bytes(const char* name, uint8_t* bytes, int32_t count) { mBuffer.WriteBytes(name, bytes, count); }

    void Actor(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    void Npc(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    void Player(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    void Zombie(cZombieInfo*& zombie) { WriteZombieRef(mScene, mBuffer, zombie); }
    void Prop(cDynamicProp*& prop) { WritePropRef(mScene, mBuffer, prop); }
    void Target(tEventObjectRef& target) { WriteTargetRef(mScene, mBuffer, target); }
    void TriggerVolume(cTriggerVolumeProp*& volume) { WriteTriggerVolumeRef(mScene, mBuffer, volume); }
    void Point(COORD3& point) { WritePointXYZ(mBuffer, point); }
    void Snapshot(tPropCollidedSnapshot& snapshot) { WritePropCollidedSnapshot(mBuffer, snapshot); }

private:
    cScene* mScene;
    cPacketBuffer& mBuffer;
};

class cEventReader {
public:
    static constexpr bool IS_READING = true;
    cEventReader(cScene* scene, cPacketBuffer& buffer) : mScene(scene), mBuffer(buffer) {}
    cScene* GetScene() const { return mScene; }
    cPacketBuffer& GetBuffer() const { return mBuffer; }
    bool IsText() const { return false; }

    template <class T>
    void U8(const char*, T& value) {
        value = static_cast<T>(mBuffer.ReadByte());
    }
    template <class T>
    void S8(const char*, T& value) {
        value = static_cast<T>(mBuffer.ReadSignedByte());
    }
    void Bool(const char*, bool& value) { value = mBuffer.ReadBool(); }
    template <class T>
    void U16(const char*, T& value) {
        value = static_cast<T>(mBuffer.ReadUShort());
    }
    template <class T>
    void I32(const char*, T& value) {
        value = static_cast<T>(mBuffer.ReadInt());
    }
    void U64(const char*, uint64_t& value) { value = static_cast<uint64_t>(mBuffer.ReadInt64()); }
    void F32(const char*, float& value) { value = mBuffer.ReadFloat(); }
    void Vec3(const char*, COORD3& value) { mBuffer.ReadVector3(value.x, value.y, value.z); }
    void Half(const char*, float& value) { value = mBuffer.BitStreamReadHalfFloat(); }
    void HalfVec3(const char*, COORD3& value) { mBuffer.ReadHalfVector3(value.x, value.y, value.z); }
    void HalfQuat(const char*, QUAT& value) { mBuffer.ReadQuaternion(value.x, value.y, value.z, value.w); }
    void PackedPos(const char*, COORD3& value) { mBuffer.BitStreamReadPackedVector(value.x, value.y, value.z); }
    void Bits(const char*, bool* const* bits, int32_t count);
    // A text longer than its bound is refused: no writer produces one.
    void Str(const char* name, char* text, int32_t capacity);
    template <class T>
    void Count(const char* name, T& count, int32_t capacity) {
        int32_t value = mBuffer.ReadByte();
        if (value > capacity) {
            RefuseCount(name, value, capacity);
            value = 0;
        }
        count = static_cast<T>(value);
    }
    void Bytes(const char*, uint8_t* bytes, int32_t count) { mBuffer.ReadBytes(bytes, count); }

    void Actor(cGameActor*& actor) { actor = ReadActorRef(mScene, mBuffer); }
    void Npc(cGameActor*& actor) { actor = ReadNpcRef(mScene, mBuffer); }
    void Player(cGameActor*& actor) { actor = ReadPlayerRef(mScene, mBuffer); }
    void Zombie(cZombieInfo*& zombie) { zombie = ReadZombieRef(mScene, mBuffer); }
    void Prop(cDynamicProp*& prop) { prop = ReadPropRef(mScene, mBuffer); }
    void Target(tEventObjectRef& target) { target = ReadTargetRef(mScene, mBuffer); }
    void TriggerVolume(cTriggerVolumeProp*& volume) { volume = ReadTriggerVolumeRef(mScene, mBuffer); }
    void Point(COORD3& point) { point = ReadPointXYZ(mBuffer); }
    void Snapshot(tPropCollidedSnapshot& snapshot) { ReadPropCollidedSnapshot(mBuffer, snapshot); }

private:
    void RefuseCount(const char* name, int32_t count, int32_t capacity);

    cScene* mScene;
    cPacketBuffer& mBuffer;
};

// The base of the event classes with a field list: Write and Read both run the class's Fields.
template <class tEvent>
class cFieldsBroadcastEvent : public cBroadcastEvent {
public:
    using cBroadcastEvent::cBroadcastEvent;
    void Write(cScene* scene, cPacketBuffer& buffer) override {
        cEventWriter writer(scene, buffer);
        static_cast<tEvent*>(this)->Fields(writer);
    }
    void Read(cScene* scene, cPacketBuffer& buffer) override {
        cEventReader reader(scene, buffer);
        static_cast<tEvent*>(this)->Fields(reader);
    }
};

// ---- Event classes ----

// The event of the types without a class of their own, and the base of the classes whose fields do
// not travel yet: only the header byte travels.
class cGenericBroadcastEvent : public cBroadcastEvent {
public:
    explicit cGenericBroadcastEvent(int32_t type) : cBroadcastEvent(type) {}
    void Write(cScene*, cPacketBuffer&) override {}
    void Read(cScene*, cPacketBuffer&) override {}
};

class cPlayCinematicBroadcastEvent : public cFieldsBroadcastEvent<cPlayCinematicBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_PLAY_CINEMATIC;
    static constexpr int32_t NAME_LENGTH = 64;
    cPlayCinematicBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cPlayCinematicBroadcastEvent(int32_t playerId, const char* cinematicName, bool flag);
    void SetActorSwap(const char* actorToSwap, const char* actorToSwapWith, const COORD3& stageLocation,
                      float stageRotation);
    template <class tArchive>
    void Fields(tArchive& archive);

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

class cLevelTransitionBroadcastEvent : public cFieldsBroadcastEvent<cLevelTransitionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_LEVEL_TRANSITION;
    static constexpr int32_t NAME_LENGTH = 64;
    cLevelTransitionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mAction = 3;
    int32_t mCurrentLevel = 0;
    bool mFlags[4] = {};
    int32_t mLevelConditionalFlag = 0;
    char mName[NAME_LENGTH] = {};
    bool mFlag = false;  // actions 1 and 2
};

// A sync point's completion travels as a token that every machine registers its own callback and
// user value under, never as an address: a received token this machine has not registered
// completes nothing.
class cSyncPointBroadcastEvent : public cFieldsBroadcastEvent<cSyncPointBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_SYNC_POINT;
    static constexpr int32_t TYPE_NONE = 19;
    static constexpr uint32_t TOKEN_NONE = 0;
    static constexpr uint32_t NUM_CALLBACK_TOKENS = 8;
    using tCallback = void (*)(int32_t kind, void* userData);

    cSyncPointBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cSyncPointBroadcastEvent(int32_t type, uint32_t token) : cFieldsBroadcastEvent(TYPE), mType(type), mToken(token) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    // Tokens 1 to 7; false for any other or a null callback. A token is registered once per machine.
    static bool RegisterCallback(uint32_t token, tCallback callback, void* userData);
    static void UnregisterCallback(uint32_t token);
    // Calls this machine's callback of the token with the sync type, when the type is 0 to 18 and
    // the token is registered; false when nothing was called.
    bool Complete() const;

    int32_t mType = TYPE_NONE;
    uint32_t mToken = TOKEN_NONE;
};

class cNPCPartyBroadcastEvent : public cFieldsBroadcastEvent<cNPCPartyBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_NPC_PARTY;
    static constexpr int32_t ACTION_PARTY_BUFF = 7;
    static constexpr int32_t NAME_LENGTH = 32;
    cNPCPartyBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The party-buff switch the player attributes announce.
    void SetPartyBuff(bool on);
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mAction = 0;
    cGameActor* mActors[2] = {};
    int32_t mBitlist = 0;
    char mNPCName[NAME_LENGTH] = {};
    int32_t mActorName = 0;
    bool mIsPartyBuff = false;
};

class cDayNightTransitionBroadcastEvent : public cFieldsBroadcastEvent<cDayNightTransitionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_DAY_NIGHT_TRANSITION;
    cDayNightTransitionBroadcastEvent() : cFieldsBroadcastEvent(TYPE, BROADCAST_HOST_ONLY) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mAction = 3;
};

// ---- Classes whose payload travels with the catalogue's field lists ----
// They carry their fields and the defaults of a freshly built event; until their field lists are
// written only the header byte travels (the generic event's Write and Read). Action and kind fields
// start at their type's "none" value, one past its last action; player numbers at 4, no player.

constexpr int32_t EVENT_PLAYER_NONE = 4;
// The attack type no attack has.
constexpr int32_t EVENT_ATTACK_TYPE_NONE = 36;

class cZombieHitActorBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 1;
    cZombieHitActorBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    float mDamage = 0.0f;
    COORD3 mHitDirection{0.0f, 0.0f, 0.0f};
};

class cPlayerEnterExitVehicleBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 2;
    cPlayerEnterExitVehicleBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cGameActor* mActor = nullptr;
    int32_t mAction = 7;
    int32_t mSeatIndex = -1;
};

class cPlayerAttachToObjectDataBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 6;
    cPlayerAttachToObjectDataBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mKind = 2;
    int32_t mAction = 0;
    int32_t mState = 0;
    int32_t mBitfield = 1;
    float mDurability = 0.0f;
};

class cGunShotFiredBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 9;
    cGunShotFiredBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mShotKind = 0;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    float mSpread = 0.0f;
};

class cExplosiveExplodeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 10;
    cExplosiveExplodeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cGameActor* mThrower = nullptr;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cZombieTakingDamageBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 11;
    cZombieTakingDamageBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mPropId = -1;
    int32_t mAnimationToPlay = -1;
    int32_t mSlicedZombieIndex = -1;
    tPropCollidedSnapshot mSnapshot;
};

class cZombieExplodeLimbsBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 13;
    cZombieExplodeLimbsBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
};

class cZombieActorInteractBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 14;
    cZombieActorInteractBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 6;
    int32_t mSyncBone = 2;
    int32_t mForcedZombieState = 56;
};

// ReloadGun, VehicleFlip, SlotMachineDetachZombie and PropWeCareAbout: a prop alone.
class cDynamicPropBroadcastEvent : public cGenericBroadcastEvent {
public:
    explicit cDynamicPropBroadcastEvent(int32_t type) : cGenericBroadcastEvent(type) {}
    cDynamicProp* mProp = nullptr;
};

class cPlayerHealthChangeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 16;
    cPlayerHealthChangeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 0;
    float mCurrentHealth = 0.0f;
    float mMaxHealth = 0.0f;
};

// What a prop is created from on every machine.
struct cPropCreationParams {
    int32_t mInstanceId = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    cBaseItem* mItemDefinition = nullptr;
    cStringName mName;
    uint32_t mFlags = 0;
};

// Copies carry the header, the parameter record with its name and every further field.
class cPropCreationRequestBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 17;
    static constexpr int32_t KIND_NONE = 6;
    static constexpr int32_t NUM_HIDDEN_FLAGS = 3;
    cPropCreationRequestBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    void SetFromParams(const cPropCreationParams& params) { mParams = params; }
    cPropCreationParams mParams;
    // What the placement adds: the category to spawn from instead (-1 none), the texture variant, the
    // item's load distance, a word and the prop's initial state.
    int32_t mSpawnFromCategory = -1;
    int32_t mTextureSubType = 0;
    float mLoadDistance = -1.0f;
    int32_t mSpawnWord = 0;
    int32_t mPropState = -1;
    bool mHidden[NUM_HIDDEN_FLAGS] = {};
    cGameActor* mActor = nullptr;
    int32_t mType = KIND_NONE;
};

class cMinigamePointsChangeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 19;
    cMinigamePointsChangeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mScoringPlayer = EVENT_PLAYER_NONE;
    int32_t mTotalScore = -1;
    int32_t mPoints = -1;
};

class cMinigameActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 18;
    cMinigameActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 7;
    int32_t mMinigame = -1;
    int32_t mMinigameIndexForCurrentRound = -1;
    cMinigamePointsChangeBroadcastEvent mPointsChange;
};

// AttachPushableToPlayer and AttachBasicMobilePropToPlayer.
class cAttachPropToPlayerBroadcastEvent : public cGenericBroadcastEvent {
public:
    explicit cAttachPropToPlayerBroadcastEvent(int32_t type) : cGenericBroadcastEvent(type) {}
    int32_t mAttachType = -1;
};

class cPlayerCycleItemsBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 22;
    cPlayerCycleItemsBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cPropActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 25;
    cPropActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 8;
};

class cPropThrownBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 26;
    cPropThrownBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mThrowerKind = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
};

class cStaticPropDestroyedBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 27;
    cStaticPropDestroyedBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mPropId = 0;
    int32_t mCollisionMesh = -1;
    int32_t mRenderMesh = -1;
};

class cPropBreakageBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 28;
    static constexpr int32_t PIECE_TABLE_SIZE = 32;
    cPropBreakageBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    uint8_t mPieces[PIECE_TABLE_SIZE] = {};
    int32_t mPieceCount = 0;
};

// What happened to a prop instance id in the exchange that returns it for reuse on every machine.
class cPropIDFreedBroadcastEvent : public cFieldsBroadcastEvent<cPropIDFreedBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 29;
    enum : int32_t { ACTION_FREED = 0, ACTION_RELEASED = 1, ACTION_RECYCLE = 2 };
    cPropIDFreedBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t action, int32_t id) { mAction = action, mPropID = id; }
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mAction = 0;
    int32_t mPropID = 0;  // the whole id in 16 bits
};

// One player's ring of recycled prop instance ids, to replace the receiver's copy.
class cRecycleQueueSyncBroadcastEvent : public cFieldsBroadcastEvent<cRecycleQueueSyncBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 30;
    static constexpr int32_t MAX_ENTRIES = 64;
    cRecycleQueueSyncBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {
        for (int32_t& entry : mEntries) entry = -1;
    }
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mPlayerID = 4;
    int32_t mFrontIndex = 0;
    int32_t mBackIndex = 0;
    int32_t mNextRawInstanceID = 0;
    int32_t mEntryCount = 0;
    int32_t mEntries[MAX_ENTRIES];
};

class cLaunchProjectileBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 31;
    cLaunchProjectileBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mNewRawInstanceId = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
};

class cSpawnNPCBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 34;
    static constexpr int32_t NAME_LENGTH = 33;  // 32 characters and the terminator
    cSpawnNPCBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cSpawnNPCBroadcastEvent(int32_t playerSlot, int32_t flags, int32_t behaviour, const char* name, int32_t index,
                            float durability);
    int32_t mPlayerSlot = 0;
    int32_t mFlags = 0;
    int32_t mBehaviour = 0;
    char mName[NAME_LENGTH] = {};
    int32_t mIndex = 0;
    float mDurability = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    bool mGoToPointValid = false;
    COORD3 mGoToPoint{0.0f, 0.0f, 0.0f};
    int32_t mRawInstanceId = -1;
    float mHeading = -1.0f;
};

// Up to ten NPCs are destroyed.
class cDestroyNPCBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 35;
    static constexpr int32_t MAX_NPCS = 10;
    cDestroyNPCBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    // False when the event holds ten already.
    bool AddNPC(cGameActor* actor) {
        if (mNumNPCs >= MAX_NPCS) return false;
        mActors[mNumNPCs++] = actor;
        return true;
    }
    int32_t mAction = 0;
    int32_t mNumNPCs = 0;
    cGameActor* mActors[MAX_NPCS] = {};
    bool mBit = false;
};

class cAttachToNPCBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 36;
    cAttachToNPCBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 5;
};

class cCreateZombieBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_CREATE_ZOMBIE;
    static constexpr int32_t CREATOR_NOT_A_PLAYER = 4;
    cCreateZombieBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    // A zombie that no player creates, given its body whole: variation, then the part flags as a low
    // and a high word.
    void SetAt(const COORD3& position, float heading, int32_t bodyType, int32_t bodyVariation, uint32_t partFlagsLow,
               uint32_t partFlagsHigh, uint32_t flags) {
        mCreatingPlayer = CREATOR_NOT_A_PLAYER;
        mPosition = position;
        mHeading = heading;
        mBodyType = bodyType;
        mBodyVariation = bodyVariation;
        mBodyPartFlags = (static_cast<uint64_t>(partFlagsHigh) << 32) | partFlagsLow;
        mFlags = flags;
    }
    uint32_t mFlags = 0;
    int32_t mCreatingPlayer = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mBodyType = 0;
    int32_t mBodyVariation = 0;
    uint64_t mBodyPartFlags = 0;
    int32_t mPreAttachedRawId = -1;
};

class cDestroyZombieBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 38;
    static constexpr int32_t ACTION_NONE = 4;
    cDestroyZombieBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    // Gathered into the destroy batch, unless it must go by itself.
    bool CanSend(cScene* scene) override;
    int32_t mAction = ACTION_NONE;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    cZombieInfo* mZombie = nullptr;
};

// What the two batched classes' CanSend do: false when the event went into its batch. The scene's
// broadcast manager keeps the batches.
class cMissionActionExecuteBroadcastEvent;
bool BatchDestroyZombie(cScene* scene, cDestroyZombieBroadcastEvent& event);
bool BatchMissionAction(cScene* scene, cMissionActionExecuteBroadcastEvent& event);

// A batch of DestroyZombie records behind one header; the count says how many travel.
class cBulkDestroyZombieBroadcastEvent : public cFieldsBroadcastEvent<cBulkDestroyZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 39;
    static constexpr int32_t NUM_ENTRIES = 50;
    cBulkDestroyZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mNumData = 0;
    cDestroyZombieBroadcastEvent mEntries[NUM_ENTRIES];
};

class cHamstroBallActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 40;
    cHamstroBallActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 5;
    int32_t mScoreAccumulator = -1;
    int32_t mBumperHit = 0;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    int32_t mOffensePlayerId = EVENT_PLAYER_NONE;
    int32_t mDefensePlayerId = EVENT_PLAYER_NONE;
    int32_t mBumperInfoIndex = -1;
    cZombieInfo* mZombie = nullptr;
    int32_t mOtherBumperInfoIndex = -1;
    int32_t mWinnerPlayerId = EVENT_PLAYER_NONE;
};

class cMinigameWheelbarrowCollisionArbitrationBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 44;
    cMinigameWheelbarrowCollisionArbitrationBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cDynamicProp* mPushables[2] = {};
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
    COORD3 mPushable1Velocity{0.0f, 0.0f, 0.0f};
    COORD3 mPushable2Velocity{0.0f, 0.0f, 0.0f};
    int32_t mPushable1AnimState = 0;
    int32_t mPushable2AnimState = 0;
};

class cCreateCombinationPropBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 46;
    cCreateCombinationPropBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 0;
    cGameActor* mActor = nullptr;
    cDynamicProp* mStation = nullptr;
    cDynamicProp* mIngredients[2] = {};
    cPropCreationRequestBroadcastEvent mRequest;
    cDynamicProp* mResultProp = nullptr;
    bool mGrantAccess = false;
};

class cCreatePropAndAttachToPlayerBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 47;
    static constexpr int32_t NUM_ATTACH_OPTIONS = 4;
    cCreatePropAndAttachToPlayerBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cCreatePropAndAttachToPlayerBroadcastEvent(cGameActor* actor, bool firstOption, bool secondOption,
                                               const cPropCreationRequestBroadcastEvent& request, bool fourthOption)
        : cGenericBroadcastEvent(TYPE),
          mActor(actor),
          mAttachOptions{firstOption, secondOption, true, fourthOption},
          mRequest(request) {}
    cGameActor* mActor = nullptr;
    bool mAttachOptions[NUM_ATTACH_OPTIONS] = {false, false, true, false};
    bool mUseExistingProp = false;
    cPropCreationRequestBroadcastEvent mRequest;
    cDynamicProp* mCreatedProp = nullptr;
};

class cPlayHighLevelEffectsBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 48;
    cPlayHighLevelEffectsBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mPropIndex = -1;
    int32_t mSubLocator = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    tPropCollidedSnapshot mSnapshot;
};

class cPlayerPutOnClothingBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 49;
    cPlayerPutOnClothingBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 3;
    int32_t mBodyPart = -1;
    int32_t mInstanceId = -1;
    char mOutfitName[NAME64_LENGTH] = {};
};

class cVideoActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 52;
    cVideoActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 0;
    char mVideoName[NAME64_LENGTH] = {};
    bool mFrontEnd = true;
};

class cKCBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 54;
    cKCBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
    int32_t mState = -1;
    int32_t mNextState = -1;
    float mTimeLeft = 0.0f;
};

class cBossMinigameBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 57;
    cBossMinigameBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cBossMinigameBroadcastEvent(cGameActor* boss, cGameActor* player, int32_t state, uint32_t bitfield, int32_t wiggles,
                                float time, uint32_t rules)
        : cGenericBroadcastEvent(TYPE),
          mBoss(boss),
          mPlayer(player),
          mState(state),
          mBitfield(bitfield),
          mWiggles(wiggles),
          mTime(time),
          mRules(rules) {}
    cGameActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    int32_t mState = 0;
    uint32_t mBitfield = 0;
    int32_t mWiggles = 0;
    float mTime = 0.0f;
    uint32_t mRules = 0;
};

class cAttachPropToZombieBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 60;
    cAttachPropToZombieBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cAttachPropToZombieBroadcastEvent(cGameActor* actor, cZombieInfo* zombie, cDynamicProp* prop, int32_t bone,
                                      int32_t locator, const QUAT& rotation, const COORD3& offset, uint32_t bitfield)
        : cGenericBroadcastEvent(TYPE),
          mActor(actor),
          mZombie(zombie),
          mProp(prop),
          mBone(bone),
          mLocator(locator),
          mRotation(rotation),
          mOffset(offset),
          mBitfield(bitfield) {}
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mBone = 0;
    int32_t mLocator = 0;
    QUAT mRotation;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    uint32_t mBitfield = 0;
};

class cDetachPropFromZombieBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 61;
    cDetachPropFromZombieBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cDetachPropFromZombieBroadcastEvent(cZombieInfo* zombie, cDynamicProp* prop)
        : cGenericBroadcastEvent(TYPE), mZombie(zombie), mProp(prop) {}
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cPlayerHoldZombieBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 63;
    cPlayerHoldZombieBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 3;
};

class cPlayerGainsMoneyBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 68;
    cPlayerGainsMoneyBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cPlayerGainsMoneyBroadcastEvent(cGameActor* actor, cDynamicProp* prop)
        : cGenericBroadcastEvent(TYPE), mActor(actor), mProp(prop) {}
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

// ActorClearPendingHit and ClearScriptInfo: an actor alone.
class cActorBroadcastEvent : public cGenericBroadcastEvent {
public:
    explicit cActorBroadcastEvent(int32_t type, cGameActor* actor = nullptr)
        : cGenericBroadcastEvent(type), mActor(actor) {}
    cGameActor* mActor;
};

class cPrepForPlayerPropAttachmentBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 79;
    cPrepForPlayerPropAttachmentBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cPrepForPlayerPropAttachmentBroadcastEvent(cGameActor* actor, cDynamicProp* prop, bool flag)
        : cGenericBroadcastEvent(TYPE), mActor(actor), mProp(prop), mFlag(flag) {}
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    bool mFlag = false;
};

class cZombieInteractWithObjectBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 82;
    cZombieInteractWithObjectBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
};

class cMicroGameActivateBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 87;
    cMicroGameActivateBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    bool mActivate = true;
};

class cStartTestOfStrengthBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 88;
    cStartTestOfStrengthBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cGameActor* mActor = nullptr;
    cDynamicProp* mMachine = nullptr;
    cDynamicProp* mProp = nullptr;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
};

class cPropEngagmentBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 96;
    cPropEngagmentBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cPropEngagmentBroadcastEvent(cDynamicProp* prop, cGameActor* actor, int32_t action)
        : cGenericBroadcastEvent(TYPE), mProp(prop), mActor(actor), mAction(action) {}
    cDynamicProp* mProp = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mAction = 2;
};

class cBulletHitDynamicPropBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 97;
    cBulletHitDynamicPropBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mZoneId = -1;
    int32_t mMaterial = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
};

class cPokerAttachNpcBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 99;
    cPokerAttachNpcBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
    int32_t mSeatIndex = -1;
};

// The card records are 8 bytes each, copied as the poker game keeps them; cleared until an action
// deals them.
class cPokerActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 100;
    static constexpr int32_t ACTION_NONE = 24;
    static constexpr int32_t ANIMATION_STATE_NONE = 891;
    static constexpr int32_t CARD_BYTES = 8;
    cPokerActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = ACTION_NONE;
    int32_t mAnimationState = ANIMATION_STATE_NONE;
    int32_t mSeatIndex = -1;
    int32_t mSeat = -1;
    uint8_t mDealCards[10][CARD_BYTES] = {};  // five seats, two cards each, seat by seat
    uint8_t mFlopCards[3][CARD_BYTES] = {};
    uint8_t mTurnCards[CARD_BYTES] = {};
    uint8_t mRiverCards[CARD_BYTES] = {};
};

class cZombieHealthChangeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 106;
    cZombieHealthChangeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cZombieHealthChangeBroadcastEvent(cZombieInfo* zombie, float health, cGameActor* actor, cZombieInfo* otherZombie,
                                      int32_t attackType, int32_t propId)
        : cGenericBroadcastEvent(TYPE),
          mZombie(zombie),
          mHealth(health),
          mActor(actor),
          mOtherZombie(otherZombie),
          mAttackType(attackType),
          mPropId(propId) {}
    cZombieInfo* mZombie = nullptr;
    float mHealth = 0.0f;
    cGameActor* mActor = nullptr;
    cZombieInfo* mOtherZombie = nullptr;
    int32_t mAttackType = 0;
    int32_t mPropId = 0;
};

class cMissionTriggerBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 108;
    cMissionTriggerBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 12;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
};

class cMissionManageBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 109;
    cMissionManageBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
};

class cMissionActionExecuteBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 110;
    cMissionActionExecuteBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    // Raised only where the host decides; gathered into the mission-action batch.
    bool CanSend(cScene* scene) override;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
};

// A batch of MissionActionExecute records behind one header; the count says how many travel.
class cBulkMissionActionExecuteBroadcastEvent : public cFieldsBroadcastEvent<cBulkMissionActionExecuteBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 111;
    static constexpr int32_t NUM_ENTRIES = 25;
    cBulkMissionActionExecuteBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mNumData = 0;
    cMissionActionExecuteBroadcastEvent mEntries[NUM_ENTRIES];
};

class cZombieStartFadeOutBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 113;
    explicit cZombieStartFadeOutBroadcastEvent(cZombieInfo* zombie = nullptr)
        : cGenericBroadcastEvent(TYPE), mZombie(zombie) {}
    cZombieInfo* mZombie;
};

class cTriggerVolumeActionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 116;
    cTriggerVolumeActionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
};

class cZombieSpawnAttachedToPropBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 118;
    cZombieSpawnAttachedToPropBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = 2;
};

class cSetNPCLogicBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 119;
    cSetNPCLogicBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = -1;
};

// A prop weapon's animation bank to load on every machine: action 0 names the bank file; the player
// and the weapon animation slot say whose row it fills.
class cPropWeaponAnimBankLoadBroadcastEvent : public cFieldsBroadcastEvent<cPropWeaponAnimBankLoadBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 115;
    static constexpr int32_t FILENAME_LENGTH = 50;  // 49 characters and the terminator
    cPropWeaponAnimBankLoadBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Action 0, the file name cut to 49 characters.
    void Set(const char* filename, int32_t playerId, int32_t slotId);
    template <class tArchive>
    void Fields(tArchive& archive);

    int32_t mAction = 1;
    char mFilename[FILENAME_LENGTH] = {};
    int32_t mPlayerId = 4;
    int32_t mSlotId = -1;
};

class cQuitOnlineBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 122;
    cQuitOnlineBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mLogoutReason = 15;
    bool mFlag = true;
};

class cPlayerAttachmentToVehicleBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 123;
    cPlayerAttachmentToVehicleBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mSeatIndex = 0;
};

class cPlayerRevivalBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 126;
    cPlayerRevivalBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cPlayerRevivalBroadcastEvent(cGameActor* reviving, cDynamicProp* prop, cGameActor* revived)
        : cGenericBroadcastEvent(TYPE), mReviving(reviving), mProp(prop), mRevived(revived) {}
    cGameActor* mReviving = nullptr;
    cDynamicProp* mProp = nullptr;
    cGameActor* mRevived = nullptr;
};

class cAudioOnVardoBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 128;
    cAudioOnVardoBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cAudioOnVardoBroadcastEvent(cGameActor* actor, int32_t kind)
        : cGenericBroadcastEvent(TYPE), mActor(actor), mKind(kind) {}
    cGameActor* mActor = nullptr;
    int32_t mKind = 0;
};

// The level of a fresh negotiation is one past the level table, the value no level has.
class cNegotiateOperationBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_NEGOTIATE_OPERATION;
    static constexpr int32_t ACTION_NONE = 7;
    static constexpr int32_t OPERATION_NONE = 10;
    cNegotiateOperationBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mAction = ACTION_NONE;
    int32_t mOpType = OPERATION_NONE;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    int32_t mTutorialType = -1;
    int32_t mStringId = 0;
    float mTimer = -1.0f;
    int32_t mLevel = LEVEL_COUNT;
    char mSpawnPoint[NAME64_LENGTH] = {};
    cTriggerVolumeProp* mTriggerVolume = nullptr;
};

class cEnemyTargetChangeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 134;
    cEnemyTargetChangeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    tEventObjectRef mNewTarget;
    COORD3 mLastKnownPosition{0.0f, 0.0f, 0.0f};
};

class cGiantWheelSyncBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 142;
    cGiantWheelSyncBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    float mMaxAngularSpeed = 0.0f;
    float mVariance = 0.0f;
};

class cGateHackSyncBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 143;
    cGateHackSyncBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mCount = 0;
};

class cMicrogameActivateConfirmBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 145;
    cMicrogameActivateConfirmBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    cMicrogameActivateConfirmBroadcastEvent(cGameActor* actor, cDynamicProp* prop)
        : cGenericBroadcastEvent(TYPE), mActor(actor), mProp(prop) {}
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cComboGarageInteractionBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 147;
    cComboGarageInteractionBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mType = 0;
    int32_t mTextureSubType = 0;
    int32_t mAnimationState = 62;
};

class cPostWatchMovieInTheatreBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 155;
    cPostWatchMovieInTheatreBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    bool mWatchedCompletely = false;
};

class cQueenBeeBehaviourChangeBroadcastEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = 156;
    cQueenBeeBehaviourChangeBroadcastEvent() : cGenericBroadcastEvent(TYPE) {}
    int32_t mBehaviour = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// ---- The type table ----
// One row per type, in type order: its number, its name and its class. Types whose class carries no
// fields yet are built as the generic event of their type.
// clang-format off
#define BROADCAST_EVENT_TYPES(X) \
    X(0, "NetMessage", cGenericBroadcastEvent) \
    X(1, "ZombieHitActorEvent", cZombieHitActorBroadcastEvent) \
    X(2, "PlayerEnterExitVehicle", cPlayerEnterExitVehicleBroadcastEvent) \
    X(3, "TriggerVolumeEntered", cGenericBroadcastEvent) \
    X(4, "DoorInteraction", cGenericBroadcastEvent) \
    X(5, "SwapPropState", cGenericBroadcastEvent) \
    X(6, "PlayerAttachToObjectData", cPlayerAttachToObjectDataBroadcastEvent) \
    X(7, "UpdatePropAttachmentData", cGenericBroadcastEvent) \
    X(8, "ReloadGun", cDynamicPropBroadcastEvent) \
    X(9, "GunShotFired", cGunShotFiredBroadcastEvent) \
    X(10, "ExplosiveExplode", cExplosiveExplodeBroadcastEvent) \
    X(11, "ZombieTakingDamage", cZombieTakingDamageBroadcastEvent) \
    X(12, "ZombieKilledByBladcycle", cGenericBroadcastEvent) \
    X(13, "ZombieExplodeLimbs", cZombieExplodeLimbsBroadcastEvent) \
    X(14, "ZombieActorInteract", cZombieActorInteractBroadcastEvent) \
    X(15, "VehicleFlip", cDynamicPropBroadcastEvent) \
    X(16, "PlayerHealthChange", cPlayerHealthChangeBroadcastEvent) \
    X(17, "PropCreationRequest", cPropCreationRequestBroadcastEvent) \
    X(18, "MinigameAction", cMinigameActionBroadcastEvent) \
    X(19, "MinigamePointsChange", cMinigamePointsChangeBroadcastEvent) \
    X(20, "AttachPushableToPlayer", cAttachPropToPlayerBroadcastEvent) \
    X(21, "AttachZombieToMoveable", cGenericBroadcastEvent) \
    X(22, "PlayerCycleItems", cPlayerCycleItemsBroadcastEvent) \
    X(23, "InventorySync", cGenericBroadcastEvent) \
    X(24, "ProjectileIsCollidingWithZombie", cGenericBroadcastEvent) \
    X(25, "PropAction", cPropActionBroadcastEvent) \
    X(26, "PropThrown", cPropThrownBroadcastEvent) \
    X(27, "StaticPropDestroyed", cStaticPropDestroyedBroadcastEvent) \
    X(28, "PropBreakage", cPropBreakageBroadcastEvent) \
    X(29, "PropIDFreed", cPropIDFreedBroadcastEvent) \
    X(30, "RecycleQueueSync", cRecycleQueueSyncBroadcastEvent) \
    X(31, "LaunchProjectile", cLaunchProjectileBroadcastEvent) \
    X(32, "AttachBasicMobilePropToPlayer", cAttachPropToPlayerBroadcastEvent) \
    X(33, "ZombieConstraint", cGenericBroadcastEvent) \
    X(34, "SpawnNPC", cSpawnNPCBroadcastEvent) \
    X(35, "DestroyNPC", cDestroyNPCBroadcastEvent) \
    X(36, "AttachToNPC", cAttachToNPCBroadcastEvent) \
    X(37, "CreateZombie", cCreateZombieBroadcastEvent) \
    X(38, "DestroyZombie", cDestroyZombieBroadcastEvent) \
    X(39, "BulkDestroyZombie", cBulkDestroyZombieBroadcastEvent) \
    X(40, "HamstroBallAction", cHamstroBallActionBroadcastEvent) \
    X(41, "MinigameHatPlaced", cGenericBroadcastEvent) \
    X(42, "ZombieTankHoseEvent", cGenericBroadcastEvent) \
    X(43, "MinigameTankAction", cGenericBroadcastEvent) \
    X(44, "MinigameWheelbarrowCollisionArbitration", cMinigameWheelbarrowCollisionArbitrationBroadcastEvent) \
    X(45, "MinigameBountyHunterEvent", cGenericBroadcastEvent) \
    X(46, "CreateCombinationProp", cCreateCombinationPropBroadcastEvent) \
    X(47, "CreatePropAndAttachToPlayer", cCreatePropAndAttachToPlayerBroadcastEvent) \
    X(48, "PlayHighLevelEffects", cPlayHighLevelEffectsBroadcastEvent) \
    X(49, "PlayerPutOnClothing", cPlayerPutOnClothingBroadcastEvent) \
    X(50, "PlayerInteractWithComboStation", cGenericBroadcastEvent) \
    X(51, "PlayCinematic", cPlayCinematicBroadcastEvent) \
    X(52, "VideoAction", cVideoActionBroadcastEvent) \
    X(53, "ZombieGrappledVictim", cGenericBroadcastEvent) \
    X(54, "KCEvent", cKCBroadcastEvent) \
    X(55, "DivaMinigame", cGenericBroadcastEvent) \
    X(56, "KCFireworks", cGenericBroadcastEvent) \
    X(57, "BossMinigame", cBossMinigameBroadcastEvent) \
    X(58, "CreateAndThrowProp", cGenericBroadcastEvent) \
    X(59, "CreateAndLaunchProp", cGenericBroadcastEvent) \
    X(60, "AttachPropToZombie", cAttachPropToZombieBroadcastEvent) \
    X(61, "DetachPropFromZombie", cDetachPropFromZombieBroadcastEvent) \
    X(62, "CreatePropAndAttachToZombie", cGenericBroadcastEvent) \
    X(63, "PlayerHoldZombie", cPlayerHoldZombieBroadcastEvent) \
    X(64, "CannonSetActive", cGenericBroadcastEvent) \
    X(65, "ShootingGalleryEvent", cGenericBroadcastEvent) \
    X(66, "PikeEvent", cGenericBroadcastEvent) \
    X(67, "LawnmowerEvent", cGenericBroadcastEvent) \
    X(68, "PlayerGainsMoney", cPlayerGainsMoneyBroadcastEvent) \
    X(69, "ActorHitActor", cGenericBroadcastEvent) \
    X(70, "BlobHitActor", cGenericBroadcastEvent) \
    X(71, "ActorClearPendingHit", cActorBroadcastEvent) \
    X(72, "ActorScriptInfo", cGenericBroadcastEvent) \
    X(73, "ClearScriptInfo", cActorBroadcastEvent) \
    X(74, "PartnerScriptInfo", cGenericBroadcastEvent) \
    X(75, "ClearPartnerScriptInfo", cGenericBroadcastEvent) \
    X(76, "ActorAnimPartner", cGenericBroadcastEvent) \
    X(77, "ActorClearAnimPartner", cGenericBroadcastEvent) \
    X(78, "ActorActorCollisionGroup", cGenericBroadcastEvent) \
    X(79, "PrepForPlayerPropAttachment", cPrepForPlayerPropAttachmentBroadcastEvent) \
    X(80, "DelayedActivationActivate", cGenericBroadcastEvent) \
    X(81, "LevelTransition", cLevelTransitionBroadcastEvent) \
    X(82, "ZombieInteractWithObject", cZombieInteractWithObjectBroadcastEvent) \
    X(83, "BossBattleAction", cGenericBroadcastEvent) \
    X(84, "StopCinematic", cGenericBroadcastEvent) \
    X(85, "SurvivorEventData", cGenericBroadcastEvent) \
    X(86, "TrackZombifiedSurvivor", cGenericBroadcastEvent) \
    X(87, "MicroGameActivate", cMicroGameActivateBroadcastEvent) \
    X(88, "StartTestOfStrength", cStartTestOfStrengthBroadcastEvent) \
    X(89, "DynamicPropTakeDamage", cGenericBroadcastEvent) \
    X(90, "MachineActivate", cGenericBroadcastEvent) \
    X(91, "SlotMachineHugeBlackjack", cGenericBroadcastEvent) \
    X(92, "SlotMachineHugeVideoPoker", cGenericBroadcastEvent) \
    X(93, "SlotMachineHugeSlots", cGenericBroadcastEvent) \
    X(94, "SlotMachineHugeRoulette", cGenericBroadcastEvent) \
    X(95, "PawnShopDisplayActivate", cGenericBroadcastEvent) \
    X(96, "PropEngagment", cPropEngagmentBroadcastEvent) \
    X(97, "BulletHitDynamicProp", cBulletHitDynamicPropBroadcastEvent) \
    X(98, "PokerAttachProp", cGenericBroadcastEvent) \
    X(99, "PokerAttachNpc", cPokerAttachNpcBroadcastEvent) \
    X(100, "PokerAction", cPokerActionBroadcastEvent) \
    X(101, "SetPropAudioADSRStatus", cGenericBroadcastEvent) \
    X(102, "HangmanNooseAction", cGenericBroadcastEvent) \
    X(103, "HangmanDisarm", cGenericBroadcastEvent) \
    X(104, "GrellPosedZombie", cGenericBroadcastEvent) \
    X(105, "UltimateFanAction", cGenericBroadcastEvent) \
    X(106, "ZombieHealthChange", cZombieHealthChangeBroadcastEvent) \
    X(107, "SyncPoint", cSyncPointBroadcastEvent) \
    X(108, "MissionTrigger", cMissionTriggerBroadcastEvent) \
    X(109, "MissionManage", cMissionManageBroadcastEvent) \
    X(110, "MissionActionExecute", cMissionActionExecuteBroadcastEvent) \
    X(111, "BulkMissionActionExecute", cBulkMissionActionExecuteBroadcastEvent) \
    X(112, "MinigameZombieFactoryCreate", cGenericBroadcastEvent) \
    X(113, "ZombieStartFadeOut", cZombieStartFadeOutBroadcastEvent) \
    X(114, "CharacterLoading", cGenericBroadcastEvent) \
    X(115, "PropWeaponAnimBankLoad", cPropWeaponAnimBankLoadBroadcastEvent) \
    X(116, "TriggerVolumeAction", cTriggerVolumeActionBroadcastEvent) \
    X(117, "TriggerVolumeCreation", cGenericBroadcastEvent) \
    X(118, "ZombieSpawnAttachedToProp", cZombieSpawnAttachedToPropBroadcastEvent) \
    X(119, "SetNPCLogic", cSetNPCLogicBroadcastEvent) \
    X(120, "PlayerKilled", cGenericBroadcastEvent) \
    X(121, "HostBoot", cGenericBroadcastEvent) \
    X(122, "QuitOnline", cQuitOnlineBroadcastEvent) \
    X(123, "PlayerAttachmentToVehicle", cPlayerAttachmentToVehicleBroadcastEvent) \
    X(124, "PropSyncCheck", cGenericBroadcastEvent) \
    X(125, "ZombieSyncCheck", cGenericBroadcastEvent) \
    X(126, "PlayerRevival", cPlayerRevivalBroadcastEvent) \
    X(127, "PlayerRevivalStep", cGenericBroadcastEvent) \
    X(128, "AudioOnVardo", cAudioOnVardoBroadcastEvent) \
    X(129, "PropDroppedOverShoulder", cGenericBroadcastEvent) \
    X(130, "WalkieTalkie", cGenericBroadcastEvent) \
    X(131, "NPCPartyEvent", cNPCPartyBroadcastEvent) \
    X(132, "NegotiateOperation", cNegotiateOperationBroadcastEvent) \
    X(133, "DayNightTransition", cDayNightTransitionBroadcastEvent) \
    X(134, "EnemyTargetChange", cEnemyTargetChangeBroadcastEvent) \
    X(135, "ElkhornEvent", cGenericBroadcastEvent) \
    X(136, "DebugEvent", cGenericBroadcastEvent) \
    X(137, "SyncZombieDeadPoseEvent", cGenericBroadcastEvent) \
    X(138, "AutoVardoPropSyncCheck", cGenericBroadcastEvent) \
    X(139, "TimedEffectEvent", cGenericBroadcastEvent) \
    X(140, "TickerEvent", cGenericBroadcastEvent) \
    X(141, "PokerWinPercent", cGenericBroadcastEvent) \
    X(142, "GiantWheelSync", cGiantWheelSyncBroadcastEvent) \
    X(143, "GateHackSync", cGateHackSyncBroadcastEvent) \
    X(144, "SyncRandomSeeds", cGenericBroadcastEvent) \
    X(145, "MicrogameActivateConfirm", cMicrogameActivateConfirmBroadcastEvent) \
    X(146, "SetActorAbsTransModePosition", cGenericBroadcastEvent) \
    X(147, "ComboGarageInteraction", cComboGarageInteractionBroadcastEvent) \
    X(148, "MicrogameAnimEvent", cGenericBroadcastEvent) \
    X(149, "GunshipDestroyGeo", cGenericBroadcastEvent) \
    X(150, "SlotMachineDetachZombie", cDynamicPropBroadcastEvent) \
    X(151, "PropWeCareAbout", cDynamicPropBroadcastEvent) \
    X(152, "BossStateChange", cGenericBroadcastEvent) \
    X(153, "MicroGameSetLevel", cGenericBroadcastEvent) \
    X(154, "PlayNPCAudioEventData", cGenericBroadcastEvent) \
    X(155, "PostWatchMovieInTheatre", cPostWatchMovieInTheatreBroadcastEvent) \
    X(156, "QueenBeeBehaviourChange", cQueenBeeBehaviourChangeBroadcastEvent) \
    X(157, "RemotePlayerReady", cGenericBroadcastEvent)
// clang-format on

// The rebuild storage holds the largest class: at least the 1500 bytes of the original limit, more
// where 64-bit pointers and virtual tables grow a class (the bulk events embed 50 and 25 events).
#define BROADCAST_EVENT_SIZE(type, name, eventClass) sizeof(eventClass),
constexpr size_t BROADCAST_EVENT_CLASS_SIZES[] = {BROADCAST_EVENT_TYPES(BROADCAST_EVENT_SIZE)};
#undef BROADCAST_EVENT_SIZE
constexpr size_t LargestBroadcastEventClass() {
    size_t largest = BROADCAST_EVENT_OBJECT_LIMIT;
    for (size_t size : BROADCAST_EVENT_CLASS_SIZES) largest = size > largest ? size : largest;
    return largest;
}
constexpr size_t BROADCAST_EVENT_BUFFER_SIZE = (LargestBroadcastEventClass() + BROADCAST_EVENT_ALIGNMENT - 1) /
                                               BROADCAST_EVENT_ALIGNMENT * BROADCAST_EVENT_ALIGNMENT;

// ---- Registry ----

// One entry per type: its name, and the construction and destruction of its class in the rebuild
// storage. The table is checked when it is compiled: 158 entries in type order, every class fitting
// the storage and built with the type of its entry.
struct tBroadcastEventClass {
    int32_t mType;
    const char* mName;
    cBroadcastEvent* (*mConstruct)(void* storage);
    void (*mDestroy)(cBroadcastEvent* event);
    size_t mSize;
};

// Null for a type outside 0..157.
const tBroadcastEventClass* GetBroadcastEventClass(int32_t type);
// Tests put a class of their own in a type's place to observe the dispatch; null restores the
// table's. Refused for a type outside the table or a class that does not fit the rebuild storage.
bool SetBroadcastEventClassOverride(int32_t type, const tBroadcastEventClass* eventClass);
// Constructs the default event of a type in the storage; null for a type outside 0..157 or storage
// smaller or less aligned than the rebuild storage. Destroyed with DestroyBroadcastEventInPlace,
// which frees nothing.
cBroadcastEvent* ConstructBroadcastEvent(int32_t type, void* storage, size_t size);
void DestroyBroadcastEventInPlace(cBroadcastEvent* event);

// Rebuilds an event of the envelope's type from exactly the envelope's length of bytes: the header
// byte, then Read. Null, with the log line every machine prints alike, for a type outside the table,
// fewer bytes than the length says, a read that overran or was refused, or one that consumed other
// than the length. OnReceived is the caller's, once its own checks have passed.
cBroadcastEvent* RebuildBroadcastEvent(cScene* scene, const tBroadcastMessage& envelope, const uint8_t* bytes,
                                       int32_t available, void* storage, size_t size);
