// Broadcast events: the typed, serialisable records of everything both co-op machines must see
// happen, their envelope and its wire form, the shared field encodings, and the registry of the 158
// types that the game object's dispatch rebuilds events from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/packetbuffer.h"

// Defines the events that machines broadcast to one another, together with the envelope and field
// encodings they travel in. A sender fills an event, asks CanSend, and runs its Fields list
// through cEventWriter into a packet buffer, and tBroadcastMessage puts flags, length, type and an
// optional position in front. A receiver checks the envelope first, constructs the type's class in
// caller-supplied storage and runs the same Fields list through cEventReader, so wire order is
// stated once per class. References to actors, zombies, props and missions are resolved through
// the scene, which both archives carry along. One table of rows ties each type number to its name
// and class, and the size of the rebuild storage is computed from it at compile time.
class cScene;
class cGameActor;

// The envelope's type field is eight bits wide and could name 256 types, so this count is the
// bound a received type is tested against: 157 passes and 158 is refused. Adding a type means
// raising this number and adding a row to BROADCAST_EVENT_TYPES together.
constexpr int32_t NUM_BROADCAST_EVENT_TYPES = 158;
// An event object was at most 1500 bytes with 32-bit pointers; the rebuild storage is sized from the
// largest class below and never smaller.
constexpr size_t BROADCAST_EVENT_OBJECT_LIMIT = 1500;
// BROADCAST_EVENT_BUFFER_SIZE is rounded up to a multiple of this, and ConstructBroadcastEvent
// refuses storage that is aligned to less. An event class that needed a stricter alignment than 16
// could not be placed in the rebuild storage, so no field may demand more.
constexpr size_t BROADCAST_EVENT_ALIGNMENT = 16;
// An event's bytes, header byte included, travel with a one-byte length.
constexpr int32_t MAX_BROADCAST_EVENT_BYTES = 255;
// The header byte: the sending user in bits 6 and 7, the sequence number in bits 0 to 5.
constexpr int32_t NUM_USER_BITS = 2;
// Serves both as the width of the sequence number and as the shift that brings the user down to
// bit 0. Two user bits and six sequence bits fill the header byte exactly, so widening one of them
// takes room from the other. GetHeaderUser masks with a literal 0x3 and would need changing with
// it.
constexpr int32_t MAX_NUM_SEQ_BITS = 6;
// 1 << 6 is 64, so sequence numbers run from 0 to 63. GetHeaderSequence masks with this count
// minus one, 0x3F, which picks out the right bits because the count is a power of two.
constexpr int32_t BROADCAST_SEQUENCE_COUNT = 1 << MAX_NUM_SEQ_BITS;

// The mode is held by the event and turned into envelope flags by tBroadcastMessage::Init. What a
// mode means for one machine also depends on whether that machine is the host or offline, which is
// why Init, ShouldSendToNetwork and IsProcessedLocally take that as an argument. The values run
// from 0 to 5 without a gap, the range GetModeName has names for.
enum eBroadcastRoutingMode : int32_t {
    BROADCAST_NORMAL = 0,
    BROADCAST_LOCAL_ONLY = 1,
    BROADCAST_NET_ONLY = 2,
    BROADCAST_HOST_ONLY = 3,
    BROADCAST_TO_HOST_ONLY = 4,
    BROADCAST_SKIP_COMPLETELY = 5,
};

// Names a selection of the type numbers; many classes below state their number as a literal TYPE
// instead. The numbers travel in the envelope and select the row of the type table, so each must
// agree with its row: CREATE_ZOMBIE is 37 here and row 37 is "CreateZombie". Renumbering one
// changes the wire format for every machine in the session.
enum eBroadcastEventType : int32_t {
    BROADCAST_TYPE_NET_MESSAGE = 0,
    BROADCAST_TYPE_CREATE_ZOMBIE = 37,
    BROADCAST_TYPE_PLAY_CINEMATIC = 51,
    BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT = 71,
    BROADCAST_TYPE_CLEAR_SCRIPT_INFO = 73,
    BROADCAST_TYPE_CLEAR_PARTNER_SCRIPT_INFO = 75,
    BROADCAST_TYPE_ACTOR_CLEAR_ANIM_PARTNER = 77,
    BROADCAST_TYPE_LEVEL_TRANSITION = 81,
    BROADCAST_TYPE_SYNC_POINT = 107,
    BROADCAST_TYPE_HOST_BOOT = 121,
    BROADCAST_TYPE_NPC_PARTY = 131,
    BROADCAST_TYPE_NEGOTIATE_OPERATION = 132,
    BROADCAST_TYPE_DAY_NIGHT_TRANSITION = 133,
    BROADCAST_TYPE_DEBUG = 136,
    BROADCAST_TYPE_PROP_WE_CARE_ABOUT = 151,
};

// The envelope that travels with an event from the send operation to the dispatch and, on the
// network, in front of the event bytes.
struct tBroadcastMessage {
    // The length has the lowest byte of the flags, which gives it the range 0 to 255, the same
    // bound as MAX_BROADCAST_EVENT_BYTES.
    static constexpr uint32_t LENGTH_MASK = 0xFF;
    // The type sits in bits 8 to 15, directly above the length. An event of type 37 with 20 event
    // bytes has 0x2514 in the low half of its flags: 0x25 is 37 and 0x14 is 20.
    static constexpr uint32_t TYPE_SHIFT = 8;
    static constexpr uint32_t TYPE_MASK = 0xFF00;
    // The switches begin at bit 16, above length and type, so SetLength can replace its byte
    // without disturbing them. They are sent as well, because WriteToWire writes the whole flags
    // word.
    static constexpr uint32_t FLAG_TO_NETWORK = 0x10000;
    static constexpr uint32_t FLAG_FROM_SEND = 0x20000;
    static constexpr uint32_t FLAG_TO_SCENE = 0x100000;
    static constexpr uint32_t FLAG_TO_ACTIVE_OBJECT = 0x200000;
    static constexpr uint32_t FLAG_NO_LOCAL = 0x400000;
    // Decides the envelope's layout as well as its meaning: the writer, the reader and GetWireSize
    // each test this bit to know whether eight position bytes are present. It must be settled
    // before the size is asked for, or the size and the written fields would disagree.
    static constexpr uint32_t FLAG_NO_POSITION = 0x1000000;
    // Flags, word and, unless FLAG_NO_POSITION, the packed position.
    static constexpr int32_t WIRE_HEADER_SIZE = 8;
    // Three floats take 12 bytes in memory and 8 in packed form, so a received position is an
    // approximation of the sent one. Comparing the two for exact equality would not work.
    static constexpr int32_t WIRE_POSITION_SIZE = 8;

    // Type 0 is a real type, so a cleared envelope cannot be recognised by its type. It is the
    // length of 0 that marks it as carrying no event, and ReadFromWire refuses that length.
    void Clear() {
        mWord = 0;
        mFlags = 0;
        mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
    }
    // On a network client isHostOrOffline is false; the routing mode decides the flags.
    void Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z, bool isHostOrOffline);
    // Counts the event's bytes with the header byte included and the envelope's own bytes left
    // out; GetWireSize adds those.
    int32_t GetLength() const { return static_cast<int32_t>(mFlags & LENGTH_MASK); }
    // Only the low eight bits of the argument are kept, so a length must be checked against 255
    // before it gets here: 256 would be stored as 0 and 300 as 44. The flags above the byte keep
    // their values, which allows the length to be set after Init has filled in type and routing.
    void SetLength(int32_t length) { mFlags = (mFlags & ~LENGTH_MASK) | (static_cast<uint32_t>(length) & LENGTH_MASK); }
    // Masks first and shifts second, so the switches above bit 15 cannot leak in: 0x12514 gives
    // 0x2500 and then 37. The result can be as high as 255, which is why the reader compares the
    // type with the table before anything uses it as an index.
    int32_t GetType() const { return static_cast<int32_t>((mFlags & TYPE_MASK) >> TYPE_SHIFT); }

    // The envelope's size on the wire with its event bytes.
    int32_t GetWireSize() const {
        // With 20 event bytes this is 20 + 8 + 8 = 36, or 28 when the position is left out. The
        // largest result is 255 + 16 = 271, which is what an output buffer must hold to take any
        // event.
        return GetLength() + WIRE_HEADER_SIZE + ((mFlags & FLAG_NO_POSITION) ? 0 : WIRE_POSITION_SIZE);
    }
    // Writes the envelope and then the length byte's count of event bytes; 0 when they do not fit.
    int32_t WriteToWire(const uint8_t* eventBytes, uint8_t* out, int32_t capacity) const;
    // Reads flags, word and position from a received unit of length bytes and answers the bytes it
    // consumed. -1 (logged) for a unit shorter than its envelope, a type above 157, no event bytes
    // or a length byte beyond the bytes that follow: nothing may be built from such a unit.
    int32_t ReadFromWire(const uint8_t* bytes, int32_t length);

    // The wire methods copy this word unchanged in both directions and interpret nothing in it.
    uint32_t mWord = 0;
    // Holds length, type and switches in one word, so the whole description of the event can be
    // sent and checked as a single field.
    uint32_t mFlags = 0;
    // Read back as zero when the envelope travelled without a position, so a zero vector alone
    // does not tell whether one was sent; FLAG_NO_POSITION does.
    float mPosition[3] = {};

private:
    // The reader's refusals, logged out of line: -1.
    static constexpr int32_t WIRE_SHORT = 0;
    static constexpr int32_t WIRE_UNKNOWN_TYPE = 1;
    // Covers both a length of 0 and a length that reaches past the end of the received unit.
    static constexpr int32_t WIRE_LENGTH = 2;
    // The callers clear the envelope before coming here and pass on this function's -1. The flags
    // are given as 0 when the unit was too short to read them, and the remaining count is real
    // only for the length refusal; other callers pass 0.
    static int32_t RefuseWire(int32_t reason, int32_t length, uint32_t flags, int32_t remaining);
};

// The envelope's wire form is inline: it is the per-event path of every event unit sent and received.
// Both directions know the envelope's size from the flags, so its fields take one bounds check.
inline int32_t tBroadcastMessage::WriteToWire(const uint8_t* eventBytes, uint8_t* out, int32_t capacity) const {
    // Computed once and used for the capacity test, the claim and the return value, so the three
    // cannot differ.
    const int32_t size = GetWireSize();
    // Every reason to refuse is tested before the first byte is written, so a result of 0 means
    // the output was not touched. Null event bytes are accepted with a length of 0, since nothing
    // would be read through the pointer.
    if (!out || size > capacity || (GetLength() > 0 && !eventBytes)) return 0;
    cPacketBuffer wire(out, capacity, cPacketBuffer::MODE_BINARY);
    // The run covers the header, the optional position and the event bytes together. The fields
    // written below must therefore add up to exactly this size: 8, then 8 more with a position,
    // then GetLength().
    cPacketBuffer::cFieldRun run = wire.ClaimRun(size);
    if (!run.IsValid()) return 0;
    // The flags have to come first, because the reader learns from them whether a position follows
    // and how many event bytes there are.
    run.WriteUInt("flags", mFlags);
    run.WriteUInt("word", mWord);
    // Must use the same test as GetWireSize. If the two differed, the claimed run would be eight
    // bytes too long or too short for what is written into it.
    if (!(mFlags & FLAG_NO_POSITION)) run.WritePackedVector("position", mPosition[0], mPosition[1], mPosition[2]);
    run.WriteBytes("event", eventBytes, GetLength());
    return size;
}

// The envelope is set only once every check has passed; a refused one is left cleared.
inline int32_t tBroadcastMessage::ReadFromWire(const uint8_t* bytes, int32_t length) {
    // The buffer class takes a pointer it could write through, while this function only reads, so
    // the cast does not lead to a change of the caller's bytes.
    cPacketBuffer wire(const_cast<uint8_t*>(bytes), length, cPacketBuffer::MODE_BINARY);
    // The header is claimed separately from the position, because the reader does not know whether
    // a position is there until it has read the flags. A unit shorter than eight bytes stops here.
    cPacketBuffer::cFieldRun head = wire.ClaimRun(WIRE_HEADER_SIZE);
    if (!head.IsValid()) {
        Clear();
        return RefuseWire(WIRE_SHORT, length, 0, 0);
    }
    // Read in the order WriteToWire wrote them, flags before word. Both are kept in locals until
    // the remaining checks have passed.
    const uint32_t flags = head.ReadUInt();
    const uint32_t word = head.ReadUInt();
    // These zeros become the position of an envelope that came without one, so a value left from
    // an earlier use of the object does not survive.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!(flags & FLAG_NO_POSITION)) {
        // A second claim of its own: a unit of 8 to 15 bytes whose flags promise a position is
        // refused here although its header was complete.
        cPacketBuffer::cFieldRun position = wire.ClaimRun(WIRE_POSITION_SIZE);
        if (!position.IsValid()) {
            Clear();
            return RefuseWire(WIRE_SHORT, length, flags, 0);
        }
        position.ReadPackedVector(x, y, z);
    }
    // The comparison is made on the unsigned type field, so there is no negative case to consider.
    // Of the 256 values it can hold, 0 to 157 pass.
    if (((flags & TYPE_MASK) >> TYPE_SHIFT) >= static_cast<uint32_t>(NUM_BROADCAST_EVENT_TYPES)) {
        Clear();
        return RefuseWire(WIRE_UNKNOWN_TYPE, length, flags, 0);
    }
    // At most 255 by its mask, so the conversion to a signed number cannot change it.
    const int32_t eventLength = static_cast<int32_t>(flags & LENGTH_MASK);
    // The event bytes are counted but not consumed. With 20 promised and a position present, a
    // 36-byte unit has 36 - 16 = 20 left and passes, while a 35-byte unit has 19 left and is
    // refused. Bytes beyond the promised ones are allowed, so several units may lie one after
    // another in the same data.
    if (eventLength == 0 || eventLength > wire.GetSizeRemaining()) {
        Clear();
        return RefuseWire(WIRE_LENGTH, length, flags, wire.GetSizeRemaining());
    }
    mFlags = flags;
    mWord = word;
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    // This is 16 with a position and 8 without, the offset at which the event's header byte lies.
    // Whatever follows the event starts GetLength() bytes later, so a caller walking through
    // several units has to add both.
    return wire.GetPosition();
}

// The base all event classes share. On the sending side CanSend comes before the fields are
// written; on the receiving side ReadHeader and Read come first and OnReceived follows only when
// the rebuilt event was accepted. The class owns no memory, and the references in derived classes
// are plain pointers to objects that belong to the game.
class cBroadcastEvent {
public:
    // The type is an argument and not a property of the class, because some classes serve several
    // rows of the type table. A derived class that serves one type passes its own TYPE constant.
    cBroadcastEvent(int32_t type, int32_t routingMode = BROADCAST_NORMAL)
        : mRoutingMode(routingMode), mBroadcastType(type) {}
    // Virtual because events are destroyed through a base pointer, as
    // tBroadcastEventClass::mDestroy does. Without it the members of a derived class, such as a
    // cStringName, would not be destroyed.
    virtual ~cBroadcastEvent() = default;

    // Not const on purpose: an override may finish the event or change its routing as well as
    // decide. False means this event does not go out by itself, which can also be because its
    // contents went into a batch or were sent in another form. Code that needs the final contents
    // or routing must look after this call.
    virtual bool CanSend(cScene*) { return true; }
    virtual void OnSent(cScene*) {}
    // Not called by RebuildBroadcastEvent. The caller runs it after its own checks, so an override
    // may assume the fields were read completely, but it still has to expect null references.
    virtual void OnReceived(cScene*) {}
    // The bytes written here must be the bytes Read consumes, because a rebuilt event whose
    // reading ends at another length than the envelope's is dropped. It is not const because the
    // shared field list takes every field by reference, and because a count above its table is cut
    // in the event itself.
    virtual void Write(cScene* scene, cPacketBuffer& buffer) = 0;
    virtual void Read(cScene* scene, cPacketBuffer& buffer) = 0;

    // The header byte, then the event's own fields (in text mode the user as "U" = user + 1, and "S").
    void WriteHeader(cScene* scene, cPacketBuffer& buffer);
    // Keeps the byte whole and leaves the splitting to the getters. It has to run before Read,
    // since the event's own fields start directly behind this byte.
    void ReadHeader(cPacketBuffer& buffer) { mPacked = buffer.ReadByte(); }
    // The header and fields in text form, for the logs; a text buffer only.
    void DumpText(cScene* scene, cPacketBuffer& buffer);
    // The user and the sequence are the two parts the getters below take apart again, with room
    // for users 0 to 3 and sequences 0 to 63.
    void StampHeader(int32_t user, int32_t sequence);
    void CopyHeader(const cBroadcastEvent& other);
    // A header byte of 0x85 gives 0x85 >> 6 = 2 as the user and 0x85 & 0x3F = 5 as the sequence.
    // For a received event this is what the bytes claim and not proof of who sent them.
    int32_t GetHeaderUser() const { return static_cast<int32_t>((mPacked >> MAX_NUM_SEQ_BITS) & 0x3); }
    int32_t GetHeaderSequence() const { return static_cast<int32_t>(mPacked & (BROADCAST_SEQUENCE_COUNT - 1)); }

    // Whether the routing mode sends the event to the peers, and whether this machine processes it.
    bool ShouldSendToNetwork(bool isHostOrOffline) const;
    bool IsProcessedLocally(bool isHostOrOffline) const;

    static const char* GetTypeName(uint32_t type);  // "invalid" above 157
    static const char* GetModeName(int32_t mode);   // "bad broadcast" outside 0..5

    // Can be changed after construction, and some setters and CanSend overrides do so. The header
    // byte has no room for it, since user and sequence fill all eight bits.
    int32_t mRoutingMode;
    // The number given at construction. For classes that serve several types it is what tells the
    // events apart, as the fields are the same.
    int32_t mBroadcastType;
    // Only the low eight bits mean anything: the header is a single byte on the wire, and the
    // getters mask out the parts they want.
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
// All sixteen bits set, the "none" of the forms that send a zombie as a 16-bit number. It is not
// interchangeable with ZOMBIE_INDEX13_NONE, which belongs to the packed 13-bit forms.
constexpr int32_t ZOMBIE_REF_NONE = 0xFFFF;
// 8191 is 0x1FFF, all thirteen bits set, so a packed index can name zombies 0 to 8190. It is the
// starting value of tPacked's zombie index and the absent zombie in DestroyZombie's packed word.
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
    // The kind selects which of the two pointers counts, so code that receives a target branches
    // on it before using either. A default target is none with both pointers null.
    int32_t mKind = KIND_NONE;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
};

// The single writer behind the archive's Actor, Npc and Player fields, while reading has three
// functions. Since one writer faces all three readers, they have to consume the same bytes and can
// differ only in which actors they accept.
void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor);
cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer);
cGameActor* ReadNpcRef(cScene* scene, cPacketBuffer& buffer);
cGameActor* ReadPlayerRef(cScene* scene, cPacketBuffer& buffer);
void WriteZombieRef(cScene* scene, cPacketBuffer& buffer, const cZombieInfo* zombie);
// Null covers both a reference that was sent as none and one this machine cannot resolve, and
// callers cannot tell the two apart. Its bytes are consumed in either case, so the next field
// still starts at the right place.
cZombieInfo* ReadZombieRef(cScene* scene, cPacketBuffer& buffer);
// Takes an index that has already been unpacked and no buffer, so it consumes nothing. It serves
// the events that carry their zombie as thirteen bits inside a larger word.
cZombieInfo* ResolveZombieIndex13(cScene* scene, int32_t index);
void WritePropRef(cScene* scene, cPacketBuffer& buffer, const cDynamicProp* prop);
cDynamicProp* ReadPropRef(cScene* scene, cPacketBuffer& buffer);
// Counterpart of ReadTargetRef. The value is a tagged pair and not a bare pointer because a
// shooter, a thrower or a target may be either an actor or a zombie.
void WriteTargetRef(cScene* scene, cPacketBuffer& buffer, const tEventObjectRef& target);
tEventObjectRef ReadTargetRef(cScene* scene, cPacketBuffer& buffer);
void WriteTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer, const cTriggerVolumeProp* volume);
cTriggerVolumeProp* ReadTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer);
// The archives pair this with ReadMissionNodeRef, although the names do not match. A change to the
// bytes written here has to be made there too.
void WriteObjectiveRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* objective);
// The archives pair this with ReadMissionObjectRef, which can also insist on a class; the writer
// has no part in that check.
void WriteMissionActionRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* action);
void WriteMissionOwnerRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* owner);
// The counterpart of WriteMissionRefAsOwner in the archives: the sender may start from a mission,
// and the receiver gets a mission back.
cMission* ReadMissionRef(cScene* scene, cPacketBuffer& buffer);
// With an expected class other than 0, an object of another class reads as none.
cMissionAction* ReadMissionObjectRef(cScene* scene, cPacketBuffer& buffer, uint32_t expectedClass);
// Looks the node up within the given mission, so the field list has to read the mission before the
// objective that belongs to it.
cMissionAction* ReadMissionNodeRef(cScene* scene, cPacketBuffer& buffer, cMission* mission);
void WriteItemDefName(cScene* scene, cPacketBuffer& buffer, const cBaseItem* item);
cBaseItem* ReadItemDefName(cScene* scene, cPacketBuffer& buffer);
// A mission where a mission action's owner travels: "M", its name hash.
void WriteMissionRefAsOwner(cScene* scene, cPacketBuffer& buffer, const cMission* mission);
// A Str(64) name into a name string.
void ReadName64(cPacketBuffer& buffer, cStringName& name);
// Point fields go through this pair and not through the archive's Vec3, so the two are different
// field kinds, and a list that changes from one to the other changes the wire format.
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
    // Lets a Fields template do something in one direction only, decided at compile time, while
    // the order of the fields stays common to both.
    static constexpr bool IS_READING = false;
    // Keeps a reference to the buffer and a plain pointer to the scene, so the archive must not
    // outlive either. Write and Read create it as a local for the length of one call.
    cEventWriter(cScene* scene, cPacketBuffer& buffer) : mScene(scene), mBuffer(buffer) {}
    cScene* GetScene() const { return mScene; }
    cPacketBuffer& GetBuffer() const { return mBuffer; }
    bool IsText() const { return mBuffer.GetMode() == cPacketBuffer::MODE_TEXT; }

    // Takes the field by reference although it only reads it, so that the same call in a Fields
    // template compiles for the reader, which assigns to it. The template accepts enums and
    // integers of other widths through the cast.
    template <class T>
    void U8(const char* name, T& value) {
        mBuffer.WriteSmall(name, static_cast<int32_t>(value));
    }
    // A signed byte: -1 travels as 255.
    template <class T>
    void S8(const char* name, T& value) {
        // Writes exactly as U8 does; the difference lies in the reader, which uses ReadSignedByte
        // here and ReadByte there. A field that can be -1 must use this form, or it would not come
        // back as -1.
        mBuffer.WriteSmall(name, static_cast<int32_t>(value));
    }
    // Writes an explicit 1 or 0. Where several truth values travel together, Bits packs up to
    // eight of them into the space of one byte.
    void Bool(const char* name, bool& value) { mBuffer.WriteChar(name, value ? 1 : 0); }
    template <class T>
    void U16(const char* name, T& value) {
        mBuffer.WriteUShort(name, static_cast<uint32_t>(value));
    }
    // The value passes through an unsigned type with its bit pattern unchanged, so a negative
    // number such as -1 is sent as 0xFFFFFFFF and comes back as -1 through the reader's ReadInt.
    template <class T>
    void I32(const char* name, T& value) {
        mBuffer.WriteUInt(name, static_cast<uint32_t>(value));
    }
    void U64(const char* name, uint64_t& value) {
        // The word is handed over as two halves, low half first. Bit 58 of a packed word, for
        // example, is bit 26 of the second half.
        mBuffer.WriteUInt64(name, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32));
    }
    void F32(const char* name, float& value) { mBuffer.WriteFloat(name, value); }
    void Vec3(const char* name, COORD3& value) { mBuffer.WriteVector3(name, value.x, value.y, value.z); }
    // Half precision keeps far fewer digits than the float it is taken from, so the sender's own
    // value and the received one can differ slightly. The sender's field is left as it was.
    void Half(const char* name, float& value) { mBuffer.BitStreamWriteHalfFloat(name, value); }
    void HalfVec3(const char* name, COORD3& value) { mBuffer.WriteHalfVector3(name, value.x, value.y, value.z); }
    void HalfQuat(const char* name, QUAT& value) { mBuffer.WriteQuaternion(name, value.x, value.y, value.z, value.w); }
    void PackedPos(const char* name, COORD3& value) {
        mBuffer.BitStreamWritePackedVector(name, value.x, value.y, value.z);
    }
    // Up to eight truth values in one byte, the first in bit 0.
    void Bits(const char* name, bool* const* bits, int32_t count);
    // The capacity has to be the same on both sides, since the reader refuses a text that exceeds
    // it. Passing it in the shared field list guarantees that.
    void Str(const char* name, char* text, int32_t capacity) { mBuffer.WriteString(name, text, capacity); }
    // A count of the records that follow; the reader refuses one above the capacity of their table.
    // The event's records are written by looping over the count, so a count above the capacity is cut
    // to the table (logged) before it is written or looped over.
    template <class T>
    void Count(const char* name, T& count, int32_t capacity) {
        // The bounded count is stored back into the event, so the loop that follows in the Fields
        // template uses the same number that is sent. Widening to 64 bits first matters for
        // unsigned counts: 0xFFFFFFFF stays a huge positive number there and does not turn into
        // -1.
        count = static_cast<T>(BoundCount(name, static_cast<int64_t>(count), capacity));
        // One byte holds the count, so this form suits tables of up to 255 records. Count16 and
        // Count32 are the wider forms, and a field list must keep the one it has, because the
        // width is part of the wire format.
        mBuffer.WriteSmall(name, static_cast<int32_t>(count));
    }
    template <class T>
    void Count32(const char* name, T& count, int32_t capacity) {
        count = static_cast<T>(BoundCount(name, static_cast<int64_t>(count), capacity));
        mBuffer.WriteUInt(name, static_cast<uint32_t>(count));
    }
    template <class T>
    void Count16(const char* name, T& count, int32_t capacity) {
        count = static_cast<T>(BoundCount(name, static_cast<int64_t>(count), capacity));
        mBuffer.WriteUShort(name, static_cast<uint32_t>(count));
    }
    static int32_t BoundCount(const char* name, int64_t count, int32_t capacity);
    // Raw bytes of a byte array; records are never sent as their memory.
    void Bytes(const char* name, uint8_t* bytes, int32_t count) { mBuffer.WriteBytes(name, bytes, count); }
    // 32-bit words as one byte field, least significant byte first.
    void Words(const char* name, int32_t* words, int32_t count);
    // Goes through Bits with a single entry, so the value is bit 0 of a packed byte. Bits takes an
    // array of pointers because the truth values it gathers are usually separate members; here
    // that array has one element pointing at the caller's field.
    void Flag(const char* name, bool& value) {
        bool* const bits[1] = {&value};
        Bits(name, bits, 1);
    }
    void FlagArray(const char* name, bool* values, int32_t count);
    // An unbounded text; the reader keeps what its buffer holds.
    void Text(const char* name, char* text, int32_t) { mBuffer.WriteText(name, text); }
    // A text that only a log dump carries.
    void DumpOnlyText(const char* name, const char* text) {
        // Nothing is written to a binary buffer, and the reader's version consumes nothing, so
        // such a text never counts towards the event's length.
        if (IsText()) mBuffer.WriteText(name, text);
    }
    // The mask keeps the low sixteen bits of a negative value: -1 becomes 0xFFFFFFFF, then 0xFFFF.
    // The reader's S16 restores the sign, which U16 would not.
    template <class T>
    void S16(const char* name, T& value) {
        mBuffer.WriteUShort(name, static_cast<uint32_t>(value) & 0xFFFF);
    }
    // A player number: 0 to 3, 4 none, -1 unset.
    void PlayerIndex(const char* name, int32_t& value) { mBuffer.WriteSmall(name, value); }
    // A one-byte index into a table of the receiver's (a seat, a bone, a slot), -1 none.
    void SlotIndex(const char* name, int32_t& value) { mBuffer.WriteSmall(name, value); }
    // A raw 16-bit zombie index, -1 none.
    void ZombieIndex(const char* name, int32_t& value) {
        mBuffer.WriteUShort(name, static_cast<uint32_t>(value) & 0xFFFF);
    }
    // Runs another event's field list on this same archive. The inner event adds neither an
    // envelope nor a header byte, so its fields lie directly between those of the outer one, and
    // its conditions on its own fields work as they do when it travels alone.
    template <class tEvent>
    void Embedded(tEvent& event) {
        event.Fields(*this);
    }

    void Actor(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    // Same encoding as Actor. The separate name matters to the reader, which uses ReadNpcRef and
    // so can turn down a reference that is not an NPC.
    void Npc(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    void Player(cGameActor*& actor) { WriteActorRef(mScene, mBuffer, actor); }
    void Zombie(cZombieInfo*& zombie) { WriteZombieRef(mScene, mBuffer, zombie); }
    void Prop(cDynamicProp*& prop) { WritePropRef(mScene, mBuffer, prop); }
    void Target(tEventObjectRef& target) { WriteTargetRef(mScene, mBuffer, target); }
    void TriggerVolume(cTriggerVolumeProp*& volume) { WriteTriggerVolumeRef(mScene, mBuffer, volume); }
    void Point(COORD3& point) { WritePointXYZ(mBuffer, point); }
    void Snapshot(tPropCollidedSnapshot& snapshot) { WritePropCollidedSnapshot(mBuffer, snapshot); }
    void ItemDef(cBaseItem*& item) { WriteItemDefName(mScene, mBuffer, item); }
    // The field label is fixed to "name", and the length bound is the one ReadName64 is documented
    // to use, so both sides stay in step without the field list giving a capacity.
    void Name64(cStringName& name) { mBuffer.WriteString("name", name.GetText(), NAME64_LENGTH); }
    // The ignored argument is the class the reader expects. It appears here only so that the call
    // has the same shape for both archives.
    void MissionAction(cMissionAction*& action, uint32_t) { WriteMissionActionRef(mScene, mBuffer, action); }
    void MissionOwner(cMission*& mission) { WriteMissionRefAsOwner(mScene, mBuffer, mission); }
    // The mission argument is not needed for writing; the reader uses it to look the objective up.
    void Objective(cMissionAction*& objective, cMission*) { WriteObjectiveRef(mScene, mBuffer, objective); }
    // A zombie by its 32-bit record index, -1 none.
    void ZombieIndex32(const char* name, cZombieInfo*& zombie);

private:
    cScene* mScene;
    cPacketBuffer& mBuffer;
};

class cEventReader {
public:
    static constexpr bool IS_READING = true;
    // Keeps a reference to the buffer, and the fields it fills are the event's own, so nothing is
    // copied out afterwards.
    cEventReader(cScene* scene, cPacketBuffer& buffer) : mScene(scene), mBuffer(buffer) {}
    cScene* GetScene() const { return mScene; }
    cPacketBuffer& GetBuffer() const { return mBuffer; }
    // Text buffers are for dumps and are not read back, so a field list that asks this gets the
    // binary branch whenever it reads.
    bool IsText() const { return false; }

    template <class T>
    void U8(const char*, T& value) {
        // Reads without a sign, so a byte of 255 arrives as 255. Fields that use -1 for "none" go
        // through S8, SlotIndex or PlayerIndex.
        value = static_cast<T>(mBuffer.ReadByte());
    }
    template <class T>
    void S8(const char*, T& value) {
        value = static_cast<T>(mBuffer.ReadSignedByte());
    }
    // The counterpart of the writer's Bool. Flag is the counterpart of the packed form, and a
    // field list may not mix the two.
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
        // One byte cannot be negative, so only the upper bound needs testing here; the wider
        // counts go through CheckedCount, which tests both ends.
        int32_t value = mBuffer.ReadByte();
        if (value > capacity) {
            RefuseCount(name, value, capacity);
            // After a refusal the count is 0, so the loop that follows in the field list touches
            // no record. With a table of 50, a received 50 is accepted and a received 51 ends up
            // here.
            value = 0;
        }
        count = static_cast<T>(value);
    }
    template <class T>
    void Count32(const char* name, T& count, int32_t capacity) {
        // ReadInt gives a signed number, so a received 0xFFFFFFFF arrives as -1 and is caught by
        // the lower bound in CheckedCount instead of passing as small.
        count = static_cast<T>(CheckedCount(name, mBuffer.ReadInt(), capacity));
    }
    template <class T>
    void Count16(const char* name, T& count, int32_t capacity) {
        count = static_cast<T>(CheckedCount(name, mBuffer.ReadUShort(), capacity));
    }
    void Bytes(const char*, uint8_t* bytes, int32_t count) { mBuffer.ReadBytes(bytes, count); }
    void Words(const char* name, int32_t* words, int32_t count);
    // Mirrors the writer's Flag: a one-element Bits, with the pointer aimed at the field that is
    // to receive bit 0.
    void Flag(const char* name, bool& value) {
        bool* const bits[1] = {&value};
        Bits(name, bits, 1);
    }
    void FlagArray(const char* name, bool* values, int32_t count);
    // Read to its terminator within the received bytes and cut to the buffer; none is malformed.
    void Text(const char* name, char* text, int32_t capacity);
    // Consumes nothing, to match the writer, which puts such a text into text buffers only. The
    // field keeps its default on the receiving machine.
    void DumpOnlyText(const char*, const char*) {}
    template <class T>
    void S16(const char*, T& value) {
        // The step through int16_t is what restores the sign: 0xFFFF becomes -1 there and is then
        // widened. Converting directly would give 65535.
        value = static_cast<T>(static_cast<int16_t>(mBuffer.ReadUShort()));
    }
    // Any value but 0 to 4 and -1 is refused: no writer sends one, and handlers index with it.
    void PlayerIndex(const char* name, int32_t& value);
    // Refused below -1; the handler checks the top against its own table.
    void SlotIndex(const char* name, int32_t& value);
    // Refused unless -1 or inside the zombie records' 13-bit range.
    void ZombieIndex(const char* name, int32_t& value);
    // The inner event has been default constructed as a member, so the fields its own conditions
    // skip keep their defaults.
    template <class tEvent>
    void Embedded(tEvent& event) {
        event.Fields(*this);
    }

    // Overwrites the field even when nothing was found, so after reading it is either a valid
    // object of this machine or null, and never a leftover value.
    void Actor(cGameActor*& actor) { actor = ReadActorRef(mScene, mBuffer); }
    void Npc(cGameActor*& actor) { actor = ReadNpcRef(mScene, mBuffer); }
    void Player(cGameActor*& actor) { actor = ReadPlayerRef(mScene, mBuffer); }
    void Zombie(cZombieInfo*& zombie) { zombie = ReadZombieRef(mScene, mBuffer); }
    void Prop(cDynamicProp*& prop) { prop = ReadPropRef(mScene, mBuffer); }
    void Target(tEventObjectRef& target) { target = ReadTargetRef(mScene, mBuffer); }
    void TriggerVolume(cTriggerVolumeProp*& volume) { volume = ReadTriggerVolumeRef(mScene, mBuffer); }
    void Point(COORD3& point) { point = ReadPointXYZ(mBuffer); }
    void Snapshot(tPropCollidedSnapshot& snapshot) { ReadPropCollidedSnapshot(mBuffer, snapshot); }
    void ItemDef(cBaseItem*& item) { item = ReadItemDefName(mScene, mBuffer); }
    void Name64(cStringName& name) { ReadName64(mBuffer, name); }
    // The class check turns an object of the wrong kind into none, which spares handlers from
    // testing the class before they use the object.
    void MissionAction(cMissionAction*& action, uint32_t expectedClass) {
        action = ReadMissionObjectRef(mScene, mBuffer, expectedClass);
    }
    void MissionOwner(cMission*& mission) { mission = ReadMissionRef(mScene, mBuffer); }
    // The mission has to be a field that was read earlier in the same list. The reference is
    // resolved inside it and not across the whole scene.
    void Objective(cMissionAction*& objective, cMission* mission) {
        objective = ReadMissionNodeRef(mScene, mBuffer, mission);
    }
    void ZombieIndex32(const char* name, cZombieInfo*& zombie);

private:
    void RefuseCount(const char* name, int32_t count, int32_t capacity);
    // Both ends are tested and the capacity itself is allowed, since a full table is legitimate. A
    // refused count becomes 0, which keeps every loop that depends on it inside its table even
    // before the event is dropped.
    int32_t CheckedCount(const char* name, int32_t count, int32_t capacity) {
        if (count < 0 || count > capacity) {
            RefuseCount(name, count, capacity);
            return 0;
        }
        return count;
    }

    cScene* mScene;
    cPacketBuffer& mBuffer;
};

// The base of the event classes with a field list: Write and Read both run the class's Fields.
template <class tEvent>
class cFieldsBroadcastEvent : public cBroadcastEvent {
public:
    using cBroadcastEvent::cBroadcastEvent;
    // The cast to the derived class is valid only because each event class names itself as tEvent;
    // naming another class would make this undefined. Going through the template instead of a
    // virtual call per field is what allows one list to serve two archive types.
    void Write(cScene* scene, cPacketBuffer& buffer) override {
        cEventWriter writer(scene, buffer);
        static_cast<tEvent*>(this)->Fields(writer);
    }
    // Assigns into the event as it stands, which after ConstructBroadcastEvent is the default one.
    // Fields that the list skips for this action therefore keep the defaults given in the class,
    // and handlers can rely on those.
    void Read(cScene* scene, cPacketBuffer& buffer) override {
        cEventReader reader(scene, buffer);
        static_cast<tEvent*>(this)->Fields(reader);
    }
};

// ---- Event classes ----

// An event of any type that carries its header byte alone: what tests and tools raise where the
// type's own payload does not matter. The catalogue below gives every type its own class.
class cGenericBroadcastEvent : public cBroadcastEvent {
public:
    // Explicit, so a bare type number is not turned into an event by accident.
    explicit cGenericBroadcastEvent(int32_t type) : cBroadcastEvent(type) {}
    void Write(cScene*, cPacketBuffer&) override {}
    void Read(cScene*, cPacketBuffer&) override {}
};

// Asks every machine to play a cinematic by name, with an optional follow-up chosen by
// mPostAction. The prop id belongs to follow-up 1 and the swap names with the stage placement to
// follow-up 2, so the follow-up value has to be known before either group makes sense.
class cPlayCinematicBroadcastEvent : public cFieldsBroadcastEvent<cPlayCinematicBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_PLAY_CINEMATIC;
    static constexpr int32_t NAME_LENGTH = 64;
    cPlayCinematicBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cPlayCinematicBroadcastEvent(int32_t playerId, const char* cinematicName, bool flag);
    // The two names, the location and the rotation belong together as the data of an actor swap,
    // which is follow-up 2.
    void SetActorSwap(const char* actorToSwap, const char* actorToSwapWith, const COORD3& stageLocation,
                      float stageRotation);
    // Declared here and instantiated by the Write and Read of the base class, once for each
    // archive type. Every operation used on the archive in its definition must therefore exist in
    // both cEventWriter and cEventReader.
    template <class tArchive>
    void Fields(tArchive& archive);

    // The value 4 means no player, the same as EVENT_PLAYER_NONE, which is declared further down.
    int32_t mPlayerId = 4;
    char mCinematicName[NAME_LENGTH] = {};
    int32_t mPostAction = 0;  // 1 a prop follows, 2 an actor swap
    int32_t mPropInstanceId = -1;
    char mActorToSwap[NAME_LENGTH] = {};
    char mActorToSwapWith[NAME_LENGTH] = {};
    COORD3 mStageLocation{0.0f, 0.0f, 0.0f};
    float mStageRotation = 0.0f;
    bool mFlag = false;
    // Stays with the sender's own object, so on a rebuilt event it is false whatever the sender
    // had set.
    bool mNegotiated = false;  // not sent
};

// Moves the machines to another level. The action decides which of the remaining fields matter,
// and it starts at 3, so an event that no setter has touched does not look like one of the lower
// actions.
class cLevelTransitionBroadcastEvent : public cFieldsBroadcastEvent<cLevelTransitionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_LEVEL_TRANSITION;
    static constexpr int32_t NAME_LENGTH = 64;
    cLevelTransitionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Takes a reference to an array of exactly four flags, so the compiler rejects an array of
    // another size and no length has to be passed or checked.
    void Set(int32_t level, const bool (&flags)[4], int32_t conditionalFlag);
    void SetName(const char* name);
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
    // Lies one above the sync types 0 to 18 that Complete accepts, so an event that was only
    // default constructed completes nothing.
    static constexpr int32_t TYPE_NONE = 19;
    // Token 0 cannot be registered, which makes it a reliable "no callback" for events that do not
    // want one.
    static constexpr uint32_t TOKEN_NONE = 0;
    // The game-show splash's and event HUD's starts complete under their own tokens.
    static constexpr uint32_t TOKEN_SPLASH = 9;
    static constexpr uint32_t TOKEN_EVENT_HUD = 10;
    // Counts token 0 as well, so a table with this many entries can be indexed directly by the
    // tokens 1 to 10.
    static constexpr uint32_t NUM_CALLBACK_TOKENS = 11;
    using tCallback = void (*)(int32_t kind, void* userData);

    cSyncPointBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cSyncPointBroadcastEvent(int32_t type, uint32_t token) : cFieldsBroadcastEvent(TYPE), mType(type), mToken(token) {}
    template <class tArchive>
    void Fields(tArchive& archive);

    // Tokens 1 to 10; false for any other or a null callback. A token is registered once per machine.
    static bool RegisterCallback(uint32_t token, tCallback callback, void* userData);
    // Takes the token alone and not the callback, so the caller has to be the one that registered
    // it. An object passed as user data must be unregistered before it goes away, since the
    // callback would otherwise be called with a stale pointer.
    static void UnregisterCallback(uint32_t token);
    // Calls this machine's callback of the token with the sync type, when the type is 0 to 18 and
    // the token is registered; false when nothing was called.
    bool Complete() const;

    // The kind of sync point, which is separate from mBroadcastType; that one is 107 for every
    // event of this class.
    int32_t mType = TYPE_NONE;
    uint32_t mToken = TOKEN_NONE;
};

// Several messages about the NPC party in one class. The setters show which action goes with which
// data: 5 with a name text, 6 with a name hash and 7 with the party-buff switch. Unlike many
// events below, the action starts at 0, so the default alone does not mark the event as unused.
class cNPCPartyBroadcastEvent : public cFieldsBroadcastEvent<cNPCPartyBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_NPC_PARTY;
    static constexpr int32_t ACTION_PARTY_BUFF = 7;
    static constexpr int32_t NAME_LENGTH = 32;
    cNPCPartyBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The party-buff switch the player attributes announce.
    void SetPartyBuff(bool on);
    // Action 5 with the name cut to 31 characters.
    void SetNameText(cGameActor* actor, const char* name);
    // Carries a 32-bit hash where SetNameText carries the characters, so the receiver needs no
    // text field but must know the name already to make sense of the hash.
    void SetActorName(int32_t nameHash) {
        mAction = 6;
        mActorName = nameHash;
    }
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
    // Passes host-only routing to the base, so an event of this class has that mode from the start
    // without the sender having to set it.
    cDayNightTransitionBroadcastEvent() : cFieldsBroadcastEvent(TYPE, BROADCAST_HOST_ONLY) {}
    void SetKind2() { mAction = 2; }
    template <class tArchive>
    void Fields(tArchive& archive);

    // Starts above the action 2 that SetKind2 selects.
    int32_t mAction = 3;
};

// ---- The catalogue ----
// Every type's class with its fields in wire order, the defaults of a freshly built event and the
// setters senders fill it with. Action and kind fields start at their type's "none" value, one past
// its last action; player numbers at 4, no player.

constexpr int32_t EVENT_PLAYER_NONE = 4;
// The attack type no attack has.
constexpr int32_t EVENT_ATTACK_TYPE_NONE = 36;
// The animation state no animation has.
constexpr int32_t EVENT_ANIM_STATE_NONE = 891;
// The owner of the shared prop and zombie pools.
constexpr int32_t EVENT_SHARED_POOL = 4;

// Declares the Fields template inside a class and leaves out the final semicolon, which the place
// of use supplies. The members after it in each class carry the data, and the order in which they
// travel is the order of the calls in the template's definition, not the order of declaration.
#define BROADCAST_EVENT_FIELDS \
    template <class tArchive>  \
    void Fields(tArchive& archive)

class cNetMessageBroadcastEvent : public cFieldsBroadcastEvent<cNetMessageBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_NET_MESSAGE;
    cNetMessageBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Explicit, so a plain number cannot silently become an event where one is expected.
    explicit cNetMessageBroadcastEvent(int32_t message) : cFieldsBroadcastEvent(TYPE), mMessage(message) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mMessage = 4;  // 0 hello, 1 host done, 2 client done, 3 host start
};

class cZombieHitActorBroadcastEvent : public cFieldsBroadcastEvent<cZombieHitActorBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 1;
    cZombieHitActorBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cZombieInfo* zombie, cGameActor* actor, int32_t attackType, float damage, float hitDirection);
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    float mDamage = 0.0f;
    float mHitDirection = 0.0f;  // an angle
};

// Reports a step in a player's use of a vehicle. The action must come before the ejection speed
// and the seat position on the wire, since only some actions carry them.
class cPlayerEnterExitVehicleBroadcastEvent : public cFieldsBroadcastEvent<cPlayerEnterExitVehicleBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 2;
    cPlayerEnterExitVehicleBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mAction = 7;
    // -1 means no seat. The reader's SlotIndex refuses values below that, while the upper limit
    // depends on the vehicle and is the handler's to check.
    int32_t mSeatIndex = -1;
    COORD3 mEjectionSpeed{0.0f, 0.0f, 0.0f};  // action 4
    COORD3 mSeatPosition{0.0f, 0.0f, 0.0f};   // actions 5 and 6
};

class cTriggerVolumeEnteredBroadcastEvent : public cFieldsBroadcastEvent<cTriggerVolumeEnteredBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 3;
    cTriggerVolumeEnteredBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cGameActor* actor, cTriggerVolumeProp* volume) {
        mActor = actor;
        mTriggerVolume = volume;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cTriggerVolumeProp* mTriggerVolume = nullptr;
};

// Moves a door to its next state. The width belongs to two of the states only, so the state has to
// be known before the reader can tell whether a width follows.
class cDoorInteractionBroadcastEvent : public cFieldsBroadcastEvent<cDoorInteractionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 4;
    cDoorInteractionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The two states that carry a width are the host's to decide.
    bool CanSend(cScene*) override;
    void Set(cGameActor* actor, cDynamicProp* door, int32_t nextState, float width);
    BROADCAST_EVENT_FIELDS;
    // 13 is the value before any state has been set; the states that carry a width are 9 and 10.
    int32_t mNextDoorState = 13;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    float mWidth = 0.0f;  // states 9 and 10
};

class cSwapPropStateBroadcastEvent : public cFieldsBroadcastEvent<cSwapPropStateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 5;
    cSwapPropStateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t state, cDynamicProp* prop) {
        mState = state;
        mProp = prop;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mState = 2;
    cDynamicProp* mProp = nullptr;
};

// The kind and the attach state travel packed in one byte.
class cPlayerAttachToObjectDataBroadcastEvent : public cFieldsBroadcastEvent<cPlayerAttachToObjectDataBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 6;
    cPlayerAttachToObjectDataBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // SetKind1 is the variant with a second actor. The two setters lead to different kinds, and
    // the receiver tells them apart by the kind that shares a byte with the attach state.
    void Set(cGameActor* actor, cDynamicProp* object, int32_t state, bool flag);
    void SetKind1(cGameActor* actor, cGameActor* secondActor, cDynamicProp* object, int32_t state);
    // Both directions can ask this about the same event, provided the state has been read by then.
    // The state therefore has to precede the durability in the field list.
    bool CarriesDurability() const { return mState == 4 || mState == 5; }
    BROADCAST_EVENT_FIELDS;
    int32_t mKind = 2;  // written as 0
    int32_t mAction = 0;
    int32_t mState = 0;
    int32_t mBitfield = 1;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    cGameActor* mSecondActor = nullptr;  // kind 1
    float mCurrentDurability = 0.0f;     // states 4 and 5
};

class cUpdatePropAttachmentDataBroadcastEvent : public cFieldsBroadcastEvent<cUpdatePropAttachmentDataBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 7;
    cUpdatePropAttachmentDataBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The bone, position and rotation together place the prop relative to the actor, so they are
    // given in one call and not by separate setters.
    cUpdatePropAttachmentDataBroadcastEvent(cGameActor* actor, cDynamicProp* prop, int32_t bone, const COORD3& position,
                                            const QUAT& rotation)
        : cFieldsBroadcastEvent(TYPE), mActor(actor), mProp(prop), mBone(bone), mPos(position), mRot(rotation) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mBone = -1;
    COORD3 mPos{0.0f, 0.0f, 0.0f};
    QUAT mRot;
};

// ReloadGun, VehicleFlip, SlotMachineDetachZombie and PropWeCareAbout: a prop alone.
class cDynamicPropBroadcastEvent : public cFieldsBroadcastEvent<cDynamicPropBroadcastEvent> {
public:
    // Has no TYPE constant, because the class stands in rows 8, 15, 150 and 151 of the type table.
    // The caller names the type it wants, and the prop may be left null, as it is when the event
    // is rebuilt by type.
    explicit cDynamicPropBroadcastEvent(int32_t type, cDynamicProp* prop = nullptr)
        : cFieldsBroadcastEvent(type), mProp(prop) {}
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
};

// One shot, described by the kind of shot first. Kind 0 sends a target and leaves out the
// direction, which follows from other fields, while the other kinds send the direction, so
// mGunShotType must be read before either.
class cGunShotFiredBroadcastEvent : public cFieldsBroadcastEvent<cGunShotFiredBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 9;
    cGunShotFiredBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mGunShotType = 0;
    tEventObjectRef mShooter;  // the zombie if one is set, else the actor
    cDynamicProp* mProp = nullptr;
    COORD3 mShotStartPosition{0.0f, 0.0f, 0.0f};
    COORD3 mShotEndPosition{0.0f, 0.0f, 0.0f};
    COORD3 mShotDirection{0.0f, 0.0f, 0.0f};  // shot types other than 0; type 0 derives it
    tEventObjectRef mTarget;                  // shot type 0
    float mShotSpread = 0.0f;
};

// Names whoever caused the explosion, as an actor or a zombie, and the prop that explodes. Any of
// the three can be null after reading, when it was not given or is unknown here.
class cExplosiveExplodeBroadcastEvent : public cFieldsBroadcastEvent<cExplosiveExplodeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 10;
    cExplosiveExplodeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
};

// One hit on one zombie; most of it travels in one packed 64-bit word.
class cZombieTakingDamageBroadcastEvent : public cFieldsBroadcastEvent<cZombieTakingDamageBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 11;
    // The values in tPacked take 13 + 10 + 7 + 6 + 6 + 13 + 2 = 57 bits, which fill bits 0 to 56.
    // The seven single-bit switches occupy 57 to 63, so the word is full and a further value would
    // need a field of its own.
    static constexpr uint64_t BIT_SNAPSHOT = 1ull << 58;
    // This switch and BIT_NO_HEALTH work in the negative: they are set when a field is left out.
    // BIT_SNAPSHOT and BIT_FREEZE are set when a field is present, so the tests around the
    // optional fields do not all point the same way.
    static constexpr uint64_t BIT_NO_SLICE_DIRECTION = 1ull << 59;
    static constexpr uint64_t BIT_NO_HEALTH = 1ull << 60;
    static constexpr uint64_t BIT_SLICED = 1ull << 61;
    static constexpr uint64_t BIT_FREEZE = 1ull << 62;
    // The suffix that makes the constant 64 bits wide is essential: shifting a plain int this far
    // would be undefined. The top bit is also the reason the word is kept unsigned.
    static constexpr uint64_t BIT_HIT_FLAG_HIGH = 1ull << 63;
    static constexpr uint64_t BIT_HIT_FLAG = 1ull << 57;

    // What the packed word holds, unpacked.
    struct tPacked {
        int32_t mZombieIndex = ZOMBIE_INDEX13_NONE;  // 13 bits
        int32_t mHitFlags = 0;                       // 10 bits
        int32_t mReactionKind = 0;                   // 7 bits
        int32_t mHitType = 0;                        // 6 bits
        int32_t mHitValue = 0;                       // 6 bits
        // Holds either a player number or a zombie index, and mAttackerKind says which. It is as
        // wide as the zombie index because it must be able to hold one.
        int32_t mAttackerIndex = EVENT_PLAYER_NONE;  // 13 bits
        // Must be looked at before mAttackerIndex is used, as the same number can be a player or a
        // zombie.
        int32_t mAttackerKind = 2;                   // 2 bits: 3 a zombie, 2 none
        bool mHitFlag = false;                       // bit 57
        bool mHitFlagHigh = false;                   // bit 63
    };

    cZombieTakingDamageBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // A sliced zombie of the chainsaw-bike game goes to the peers as a bladcycle kill and stays here.
    bool CanSend(cScene* scene) override;
    // Packs every value; health 0, a zero slice direction and no freeze leave their fields out.
    void Set(const tPacked& packed, int32_t propId, int32_t animationToPlay, const COORD3& contactPoint,
             const COORD3& sliceTravelDir, float currentHealth, float desiredHeading, float hitMagnitude,
             int32_t slicedZombieIndex, float freezeRate, float freezeTime, const tPropCollidedSnapshot* snapshot,
             int32_t weaponActionDefIndex);
    // Works on a copy and leaves the packed word as it is, so it can be called at any time after
    // Set or Read, and changing the result does not change the event.
    tPacked Unpack() const;
    BROADCAST_EVENT_FIELDS;
    // Several optional fields depend on switches in this word, so it has to be read before them.
    uint64_t mPackedDataU64 = 0;
    int32_t mPropID = -1;
    int32_t mZombieAnimationToPlay = -1;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
    COORD3 mSliceTravelDir{0.0f, 0.0f, 0.0f};
    float mCurrentZombieHealth = 0.0f;
    float mDesiredHeading = 0.0f;
    float mHitMagnitude = 0.0f;
    // -1 stands for no sliced zombie. This is a number separate from the packed index, which names
    // the zombie that was hit.
    int32_t mArbitrarySlicedZombieIndex = -1;
    float mFreezeRate = 0.0f;
    float mFreezeTime = 0.0f;
    tPropCollidedSnapshot mSnapshot;
    // 255 is the largest value a byte can hold and stands here for no weapon action.
    int32_t mWeaponActionDefIndex = 255;
};

// Takes the place of a ZombieTakingDamage event when a sliced zombie's damage is kept on the
// sending machine. Player and zombie travel as plain indices, -1 while unset, so the handler has
// to check both against its own tables.
class cZombieKilledByBladcycleBroadcastEvent : public cFieldsBroadcastEvent<cZombieKilledByBladcycleBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 12;
    cZombieKilledByBladcycleBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mPlayerIndex = -1;
    int32_t mZombieIndex = -1;
};

class cZombieExplodeLimbsBroadcastEvent : public cFieldsBroadcastEvent<cZombieExplodeLimbsBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 13;
    cZombieExplodeLimbsBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Clears both flags, takes the scene's local player and the current seed of random stream 0.
    void Set(cScene* scene, int32_t attackType, float hitMagnitude, const COORD3& direction, int32_t limbs,
             cZombieInfo* zombie, cGameActor* actor, cDynamicProp* prop);
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    float mHitMagnitude = 0.0f;
    COORD3 mSliceTravelDir{0.0f, 0.0f, 0.0f};
    int32_t mLimbsToExplode = 0;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    // Sent so that the receiving machines can draw the same random numbers for the effect as the
    // sender. It has to be taken at the moment the event is set up, before the stream moves on.
    int32_t mRandomizerSeed = 0;
    bool mFlags[2] = {};
};

class cZombieActorInteractBroadcastEvent : public cFieldsBroadcastEvent<cZombieActorInteractBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 14;
    cZombieActorInteractBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Kind 0 stays on this machine.
    bool CanSend(cScene*) override;
    // Selects kind 0, the one kind that CanSend keeps on this machine. A caller that wants the
    // peers to hear of the interaction has to use one of the numbered setters.
    void Set(cZombieInfo* zombie, cGameActor* actor) { SetKind(0, zombie, actor); }
    // Fills the bone and leaves the forced state and the flag, which also belong to action 1, at
    // their values. A caller that needs other values writes those fields after this call.
    void SetKind1(cZombieInfo* zombie, cGameActor* actor, int32_t syncBone) {
        SetKind(1, zombie, actor);
        mSyncBone = syncBone;
    }
    void SetKind2(cZombieInfo* zombie, cGameActor* actor) { SetKind(2, zombie, actor); }
    void SetKind4(cZombieInfo* zombie, cGameActor* actor, cZombieInfo* secondZombie) {
        SetKind(4, zombie, actor);
        mSecondZombie = secondZombie;
    }
    // Passes a null zombie on purpose: this kind concerns the actor alone, and any zombie from an
    // earlier use of the object is cleared.
    void SetKind5(cGameActor* actor) { SetKind(5, nullptr, actor); }
    BROADCAST_EVENT_FIELDS;
    // Starts above the highest kind that a setter uses, which is 5.
    int32_t mAction = 6;
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mSyncBone = 2;                 // action 1
    int32_t mForceZombieState = 56;        // action 1
    bool mFlag = false;                    // action 1
    cZombieInfo* mSecondZombie = nullptr;  // action 4

private:
    // Sets the three fields all kinds share and leaves the kind-specific ones alone, so the public
    // setters add theirs after calling it.
    void SetKind(int32_t action, cZombieInfo* zombie, cGameActor* actor) {
        mAction = action;
        mZombie = zombie;
        mActor = actor;
    }
};

class cPlayerHealthChangeBroadcastEvent : public cFieldsBroadcastEvent<cPlayerHealthChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 16;
    cPlayerHealthChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The actor's new health (action 0). While a minigame of the minigame manager runs the event is
    // not sent at all: the minigame keeps the players' health itself.
    void Set(cGameActor* actor, float health);
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    // Starts as a health change, and the maximum is sent for action 1 only. On the receiving side
    // an action 0 event leaves mMaxHealth at 0, which therefore must not be taken as a new
    // maximum.
    int32_t mAction = 0;  // 0 health, 1 health and maximum
    float mCurrentHealth = 0.0f;
    bool mFlag = false;
    float mMaxHealth = 0.0f;  // action 1
};

// What a prop is created from on every machine.
struct cPropCreationParams {
    // -1 means that no instance id has been chosen yet.
    int32_t mInstanceId = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    cBaseItem* mItemDefinition = nullptr;
    cStringName mName;
    // Starts with no option set, so a default record asks for none of the optional fields.
    uint32_t mFlags = 0;
};

// Copies carry the header, the parameter record with its name and every further field. The
// optional fields follow their creation kind and their option bits.
class cPropCreationRequestBroadcastEvent : public cFieldsBroadcastEvent<cPropCreationRequestBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 17;
    // One above the last creation kind. Kinds 1, 2 and 4 bring a velocity and kind 1 a locator
    // position as well, so the kind must precede those fields.
    static constexpr int32_t KIND_NONE = 6;
    static constexpr int32_t NUM_HIDDEN_FLAGS = 3;
    // The options lie in bits 4 to 11, one bit per optional field or group, from this one for
    // mBreakableSpawnCategory up to 0x800 for mBrokenGlassScale. A bit that is clear means the
    // field is absent and keeps its default on the receiver, so a setter has to set the bit as
    // well as the value.
    static constexpr uint32_t FLAG_BREAKABLE_SPAWN_CATEGORY = 0x10;
    static constexpr uint32_t FLAG_SUB_TYPE = 0x20;
    static constexpr uint32_t FLAG_VISIBLE_DISTANCE = 0x40;
    static constexpr uint32_t FLAG_ATTRIBUTE = 0x80;
    static constexpr uint32_t FLAG_PROP_STATE = 0x100;
    static constexpr uint32_t FLAG_OP_CODE = 0x200;
    static constexpr uint32_t FLAG_MIRROR = 0x400;
    static constexpr uint32_t FLAG_BROKEN_GLASS_SCALE = 0x800;
    cPropCreationRequestBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetFromParams(const cPropCreationParams& params);
    // The same as SetFromParams with a starting velocity added. A velocity travels only with
    // certain creation kinds, so the choice between the two setters also affects the kind.
    void SetFromParamsWithVelocity(const cPropCreationParams& params, const COORD3& velocity);
    // Ignored without an item definition or a parent; else the mirror fields and the sub type.
    void SetMirror(cBaseItem* itemDefinition, int32_t parentPropId, int32_t subType, int32_t meshIndex);
    void SetVisibleDistanceFromItem(cScene* scene);
    BROADCAST_EVENT_FIELDS;
    // The record is held by value, so the event stays valid after the caller's own record has
    // gone.
    cPropCreationParams mParams;
    bool mHidden[NUM_HIDDEN_FLAGS] = {};
    cGameActor* mActor = nullptr;
    int32_t mType = KIND_NONE;
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};  // kinds 1, 2 and 4
    int32_t mLocatorPosition = 0;              // kind 1
    // -1 stands for no category. It is sent under an option bit, and without that bit this default
    // is what the receiver sees.
    int32_t mBreakableSpawnCategory = -1;
    int32_t mSubType = 0;
    float mVisibleDistance = -1.0f;
    int32_t mAttribute = 0;
    int32_t mPropState = -1;
    int32_t mOpCode = 0;
    cBaseItem* mMirroredItemDefinition = nullptr;
    int32_t mMirroredParentPropId = -1;
    int32_t mMirroredMeshIndexToEnable = 0;
    COORD3 mBrokenGlassScale{0.0f, 0.0f, 0.0f};
};

// Also a part of MinigameAction, which holds one of these as a member. The total travels next to
// the points just scored, so a receiver can take over the total and does not have to add up what
// it was sent.
class cMinigamePointsChangeBroadcastEvent : public cFieldsBroadcastEvent<cMinigamePointsChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 19;
    cMinigamePointsChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t player, int32_t total, int32_t points) {
        mPlayerThatScored = player;
        mTotalScore = total;
        mPointsScored = points;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mPlayerThatScored = EVENT_PLAYER_NONE;
    int32_t mTotalScore = -1;
    int32_t mPointsScored = -1;
};

// Its number is lower than that of cMinigamePointsChangeBroadcastEvent, but it has to be defined
// later, because it contains one by value and so needs the complete class.
class cMinigameActionBroadcastEvent : public cFieldsBroadcastEvent<cMinigameActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 18;
    cMinigameActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetKind0(int32_t minigame) {
        mAction = 0;
        mMinigame = minigame;
    }
    void SetKind1() { mAction = 1; }
    void SetKind3(int32_t roundIndex) {
        mAction = 3;
        mMinigameIndexForCurrentRound = roundIndex;
    }
    // Hands the scores to the contained event. Only the fields of that event matter here; its own
    // type number and header play no part in this one.
    void SetPoints(int32_t player, int32_t total, int32_t points) {
        mAction = 5;
        mPointsChange.Set(player, total, points);
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 7;
    int32_t mMinigame = -1;                             // action 0
    int32_t mMinigameIndexForCurrentRound = -1;         // action 3
    cMinigamePointsChangeBroadcastEvent mPointsChange;  // action 5
};

// AttachPushableToPlayer and AttachBasicMobilePropToPlayer.
class cAttachPropToPlayerBroadcastEvent : public cFieldsBroadcastEvent<cAttachPropToPlayerBroadcastEvent> {
public:
    // The type must be 20 or 32, the two rows of the type table that use this class. The fields
    // are the same for both, so the handler distinguishes them by type.
    explicit cAttachPropToPlayerBroadcastEvent(int32_t type) : cFieldsBroadcastEvent(type) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mAttachType = -1;
};

class cAttachZombieToMoveableBroadcastEvent : public cFieldsBroadcastEvent<cAttachZombieToMoveableBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 21;
    cAttachZombieToMoveableBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // Type 0 brings an animation, a hit direction and a magnitude in addition to the pair being
    // attached, so the reader needs this field before it can go on.
    int32_t mType = 2;  // 0 attach with a hit, 1 attach only
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mAnimationToPlay = 0;            // type 0
    COORD3 mHitDirection{0.0f, 0.0f, 0.0f};  // type 0
    float mHitMagnitude = 0.0f;              // type 0
};

class cPlayerCycleItemsBroadcastEvent : public cFieldsBroadcastEvent<cPlayerCycleItemsBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 22;
    cPlayerCycleItemsBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Not sent without an actor; otherwise always Normal.
    bool CanSend(cScene*) override;
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cInventorySyncBroadcastEvent : public cFieldsBroadcastEvent<cInventorySyncBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 23;
    // The size of each of the two lists, not of both together. The counts below are checked
    // against it in both directions.
    static constexpr int32_t NUM_ITEMS = 12;
    cInventorySyncBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Appends to the first or second player's list; false at the bound.
    bool AddItem(int32_t player, cDynamicProp* prop);
    BROADCAST_EVENT_FIELDS;
    // Tells how many entries at the front of mP1Items are in use. The entries themselves may be
    // null after reading, when this machine does not hold the prop.
    int32_t mP1ItemCount = 0;
    cDynamicProp* mP1Items[NUM_ITEMS] = {};
    int32_t mP2ItemCount = 0;
    cDynamicProp* mP2Items[NUM_ITEMS] = {};
};

class cProjectileIsCollidingWithZombieBroadcastEvent
    : public cFieldsBroadcastEvent<cProjectileIsCollidingWithZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 24;
    cProjectileIsCollidingWithZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    cZombieInfo* mZombie = nullptr;
};

// Several things that can happen to one prop. All actions share the prop, action 0 adds an actor
// and action 3 a remaining amount of spray, so the action comes first.
class cPropActionBroadcastEvent : public cFieldsBroadcastEvent<cPropActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 25;
    cPropActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Not sent without the AI manager that runs the minigames.
    bool CanSend(cScene* scene) override;
    void SetKind2(cDynamicProp* prop) { SetKind(2, prop); }
    // The one numbered setter here with a value of its own; the others state which action applies
    // to the prop and nothing more.
    void SetKind3(cDynamicProp* prop, float remainingSpray) {
        SetKind(3, prop);
        mRemainingSpray = remainingSpray;
    }
    void SetKind4(cDynamicProp* prop) { SetKind(4, prop); }
    void SetKind5(cDynamicProp* prop) { SetKind(5, prop); }
    void SetKind6(cDynamicProp* prop) { SetKind(6, prop); }
    void SetKind7(cDynamicProp* prop) { SetKind(7, prop); }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 8;
    cDynamicProp* mProp = nullptr;
    cGameActor* mActor = nullptr;  // action 0
    float mRemainingSpray = 0.0f;  // action 3

private:
    // Does not touch the actor or the remaining spray, so SetKind3 can store its amount after this
    // call.
    void SetKind(int32_t action, cDynamicProp* prop) {
        mAction = action;
        mProp = prop;
    }
};

class cPropThrownBroadcastEvent : public cFieldsBroadcastEvent<cPropThrownBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 26;
    cPropThrownBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // The prop is placed and thrown with what a peer sent: every value must be a number.
    bool HasFiniteMotion() const;
    // A tagged reference and not an actor pointer, because zombies throw props as well. It can be
    // none, and then the prop is thrown without anyone to credit.
    tEventObjectRef mThrower;
    cDynamicProp* mProp = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
};

class cStaticPropDestroyedBroadcastEvent : public cFieldsBroadcastEvent<cStaticPropDestroyedBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 27;
    cStaticPropDestroyedBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mPropId = 0;
    int32_t mColMeshIndex = -1;
    int32_t mRenderMeshIndex = -1;
};

class cPropBreakageBroadcastEvent : public cFieldsBroadcastEvent<cPropBreakageBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 28;
    // The bound for AddPiece and for the count a reader accepts.
    static constexpr int32_t NUM_PIECES = 32;
    struct tPiece {
        int32_t mCollisionMeshIndexToEnable = 0;
        int32_t mEnableMeshBits = 0;
        // Known only where the event was raised; a rebuilt event has 0 here.
        int32_t mKept = 0;  // not sent
    };
    cPropBreakageBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Takes the current seed of random stream 0, so every machine breaks the prop alike.
    bool CanSend(cScene*) override;
    // Leaves the piece table and its count alone, so pieces may be added before or after this
    // call.
    void Set(cDynamicProp* prop, int32_t cause, int32_t maxPieces) {
        mProp = prop;
        mCauseOfBreak = cause;
        mMaxNumPiecesAvailable = maxPieces;
    }
    // Ignored once the table is full.
    void AddPiece(int32_t collisionMeshIndex, int32_t meshBits, int32_t kept);
    void SetSeed(int32_t seed) { mRandomizerSeed = seed; }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    int32_t mCauseOfBreak = 0;
    int32_t mMaxNumPiecesAvailable = 0;
    int32_t mRandomizerSeed = 0;
    // The number of entries at the front of mPieces that hold data. AddPiece is the way to raise
    // it, as it respects the size of the table.
    int32_t mNumPiecesAvailable = 0;
    tPiece mPieces[NUM_PIECES];
};

class cPropIDFreedBroadcastEvent : public cFieldsBroadcastEvent<cPropIDFreedBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 29;
    // The values are sent as numbers, so their order is part of the wire format and a new one
    // belongs at the end.
    enum : int32_t { ACTION_FREED = 0, ACTION_RELEASED = 1, ACTION_RECYCLE = 2 };
    cPropIDFreedBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t action, int32_t id) {
        mAction = action;
        mPropID = id;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 0;
    int32_t mPropID = 0;  // a raw instance id
};

// A player's ring of recycled raw prop ids. The handler writes the entries into the ring from the
// front index, so the reader refuses indices and ids the ring cannot hold before anything is stored.
class cRecycleQueueSyncBroadcastEvent : public cFieldsBroadcastEvent<cRecycleQueueSyncBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 30;
    // A ring entry needs at least two bytes to be able to hold ENTRY_NONE. At that width all 170
    // entries would take 340 bytes, more than the 255 an event may have, while 64 entries take
    // 128. One event therefore carries a section of the ring and not always all of it.
    static constexpr int32_t NUM_ENTRIES = 64;
    // Valid front and back indices run from 0 to 169. They come from a peer and are used to write
    // into the ring, so the bound has to hold before the handler sees them.
    static constexpr int32_t RING_SIZE = 170;
    // The highest number that fits thirteen bits. Anything above it, apart from ENTRY_NONE, cannot
    // be an id the ring holds.
    static constexpr int32_t MAX_RAW_ID = 8191;
    // Lies far above MAX_RAW_ID, so an empty entry cannot be mistaken for a real id.
    static constexpr int32_t ENTRY_NONE = 0xFFFF;
    // Declared here and not written inline, unlike most of the default constructors around it.
    // mEntries has no initialiser of its own, so its starting values are this constructor's
    // responsibility.
    cRecycleQueueSyncBroadcastEvent();
    BROADCAST_EVENT_FIELDS;
    int32_t mPlayerID = EVENT_PLAYER_NONE;
    int32_t mFrontIndex = 0;
    int32_t mBackIndex = 0;
    int32_t mNextRawInstanceID = 0;
    int32_t mEntryCount = 0;
    int32_t mEntries[NUM_ENTRIES];
};

class cLaunchProjectileBroadcastEvent : public cFieldsBroadcastEvent<cLaunchProjectileBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 31;
    cLaunchProjectileBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Gives the motion in full, so that a receiver can start the projectile from the same
    // position, rotation, velocity and spin without having to work them out from its own copy of
    // the actor.
    void Set(cGameActor* actor, cDynamicProp* prop, int32_t rawId, const COORD3& position, const QUAT& rotation,
             const COORD3& velocity, const COORD3& spin);
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    // A raw number and not a prop reference, because it is meant for a prop that does not exist
    // yet on the receiving machine.
    int32_t mNewPropRawInstanceId = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
};

class cZombieConstraintBroadcastEvent : public cFieldsBroadcastEvent<cZombieConstraintBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 33;
    cZombieConstraintBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cZombieInfo* zombie, const COORD3& point, cDynamicProp* prop, float stickTime, bool flag, int32_t bone);
    // A release needs only the zombie. The point, prop and stick time from an earlier use of the
    // object stay in place and have no meaning for action 1.
    void SetKind1(cZombieInfo* zombie) {
        mAction = 1;
        mZombie = zombie;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;  // 0 attach, 1 release
    cZombieInfo* mZombie = nullptr;
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    cDynamicProp* mProp = nullptr;
    float mStickTime = 0.0f;
    bool mFlag = false;
    int32_t mBoneIndex = -1;
};

class cSpawnNPCBroadcastEvent : public cFieldsBroadcastEvent<cSpawnNPCBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 34;
    static constexpr int32_t NAME_LENGTH = 32;  // 31 characters and the terminator
    cSpawnNPCBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Covers the plain case of a named NPC at a position. The other constructor starts from a
    // player slot and carries flags, behaviour, index and durability instead of a place.
    cSpawnNPCBroadcastEvent(const char* name, const COORD3& position, float heading, int32_t defaultBehaviour);
    // The player, the cinematic skeleton flags, the behaviour, the name, the slot and the held
    // item's durability.
    cSpawnNPCBroadcastEvent(int32_t playerSlot, int32_t flags, int32_t behaviour, const char* name, int32_t index,
                            float durability);
    // An absent item name leaves the item empty, player 4, raw id -1 and durability -1.
    void SetSpawn(const char* itemName, int32_t player, int32_t rawId);
    // Differs from SetSpawn in taking the held item's durability. In the plain form the durability
    // stays negative, and -1 marks that none was given.
    void SetSpawnWithDurability(const char* itemName, float durability, int32_t player, int32_t rawId);
    // Takes a separate object name and point; the two name fields of the event and its two
    // positions are independent, so filling one of them does not fill the other.
    void SetPosition(const char* objectName, const COORD3& point);
    BROADCAST_EVENT_FIELDS;
    char mName[NAME_LENGTH] = {};
    cStringName mSpawnName;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mCinematicSkeleton = 1;
    int32_t mDefaultBehaviour = -1;
    COORD3 mGoToPoint{0.0f, 0.0f, 0.0f};
    int32_t mIndexToUse = 0;
    bool mIsJoinedSurvivor = false;
    char mPropName[NAME_LENGTH] = {};
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    int32_t mRawInstanceId = -1;
    float mDurability = -1.0f;
};

class cDestroyNPCBroadcastEvent : public cFieldsBroadcastEvent<cDestroyNPCBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 35;
    // Equal to the ten NPC slots an actor reference can name, so all of them fit in one event.
    static constexpr int32_t NUM_NPCS = 10;
    cDestroyNPCBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Action 0 goes only with an NPC listed; action 1 always; any other never.
    bool CanSend(cScene*) override;
    // Appends while fewer than ten are listed; false at the bound.
    bool AddNPC(cGameActor* npc);
    BROADCAST_EVENT_FIELDS;
    // With this starting value CanSend answers false, so an event that nobody filled in is not
    // sent.
    int32_t mAction = 3;  // 0 the listed NPCs, 1 all
    int32_t mNumNPCs = 0;
    cGameActor* mNPCs[NUM_NPCS] = {};
    bool mFlag = false;  // action 1
};

class cAttachToNPCBroadcastEvent : public cFieldsBroadcastEvent<cAttachToNPCBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 36;
    cAttachToNPCBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cGameActor* first, cGameActor* second, bool attach, bool flag) {
        // The attach argument is not stored; it chooses between action 3 and action 0, and the
        // receiver learns it from the action. The flag is stored separately because both actions
        // carry it.
        SetKind(attach ? 3 : 0, first, second);
        mFlag = flag;
    }
    void SetKind1(cGameActor* first, cGameActor* second) { SetKind(1, first, second); }
    void SetKind2(cGameActor* first, cGameActor* second) { SetKind(2, first, second); }
    void SetKind4(cGameActor* first, cGameActor* second) { SetKind(4, first, second); }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 5;
    cGameActor* mActor = nullptr;
    cGameActor* mSecondActor = nullptr;
    bool mFlag = false;  // actions 0 and 3

private:
    // The order of the two actors matters, since they are sent as first and second and the handler
    // cannot tell them apart otherwise.
    void SetKind(int32_t action, cGameActor* first, cGameActor* second) {
        mAction = action;
        mActor = first;
        mSecondActor = second;
    }
};

class cCreateZombieBroadcastEvent : public cFieldsBroadcastEvent<cCreateZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_CREATE_ZOMBIE;
    // The flags describe which optional parts follow, so they have to be read before the rest.
    // This one marks a zombie sent without its body description, which is what SetNoBody is for.
    static constexpr uint32_t FLAG_NO_BODY = 0x1;
    static constexpr uint32_t FLAG_INITIAL_STATE = 0x40;
    static constexpr uint32_t FLAG_PRE_ATTACHED_ITEM = 0x80;
    static constexpr uint32_t FLAG_ZOMBIFIED_SURVIVOR = 0x100;
    static constexpr uint32_t FLAG_BURN_LEVEL = 0x200;
    // Changes how the position is encoded and not whether it is present. Both sides must look at
    // it before the position field, or every later field would be read from the wrong place.
    static constexpr uint32_t FLAG_HALF_POSITION = 0x1000;
    static constexpr uint32_t FLAG_CREATING_PLAYER = 0x2000;
    static constexpr int32_t CREATOR_NOT_A_PLAYER = EVENT_PLAYER_NONE;
    cCreateZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // A creating player other than 0 travels.
    bool CanSend(cScene*) override;
    // Gives the complete description. Body variation and part flags are together here, while
    // SetNoBody leaves them out and SetBody can supply them afterwards.
    void Set(int32_t creatingPlayer, const COORD3& position, float heading, int32_t bodyType, int32_t variation,
             uint64_t partFlags, uint32_t flags, int32_t burnLevel);
    void SetKind4(const COORD3& position, float heading, int32_t bodyType, int32_t variation, uint64_t partFlags,
                  uint32_t flags, int32_t burnLevel);
    void SetAt(const COORD3& position, float heading, int32_t bodyType, int32_t variation, uint64_t partFlags,
               uint32_t flags, int32_t burnLevel);
    void SetNoBody(int32_t creatingPlayer, const COORD3& position, float heading, int32_t bodyType, uint32_t flags);
    // The item's id and the raw instance id go together: the first says what is attached, the
    // second which number the new prop gets. Both belong to FLAG_PRE_ATTACHED_ITEM.
    void SetPreAttachedItem(int32_t itemId, int32_t rawId);
    void SetBody(int32_t variation, uint64_t partFlags);
    BROADCAST_EVENT_FIELDS;
    uint32_t mFlags = 0;
    // The default 0 is also what a receiver keeps when the field was not sent. That is why leaving
    // the field out for player 0 loses nothing, and why this default may not be changed on its
    // own.
    int32_t mCreatingPlayer = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mBodyType = 0;
    int32_t mBodyVariation = 0;
    uint64_t mBodyPartFlags = 0;
    int32_t mInitialState = -1;
    int32_t mPreAttachedItemId = 0;
    int32_t mPreAttachedItemRawInstanceId = -1;
    uint32_t mZombifiedSurvivorHashName = 0;
    int32_t mBurnLevel = 0;
};

// In binary form one 32-bit word: the action in bits 0 and 1, the zombie in 2 to 14 (8191 none) and
// the player in 15 to 17.
class cDestroyZombieBroadcastEvent : public cFieldsBroadcastEvent<cDestroyZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 38;
    // Says that no action has been chosen. The actions that travel have two bits in the packed
    // word, which allows 0 to 3.
    static constexpr int32_t ACTION_NONE = 4;
    cDestroyZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Gathered into the destroy batch, unless it must go by itself.
    bool CanSend(cScene* scene) override;
    void Set(int32_t action, cZombieInfo* zombie, int32_t player) {
        mAction = action;
        mZombie = zombie;
        mPlayerId = player;
    }
    // For action 1, zombie 100 and player 2 the word is 1 + (100 << 2) + (2 << 15) = 1 + 400 +
    // 65536 = 65937. Reading it back takes the lowest two bits, then thirteen bits, then three. A
    // text buffer gets a different form, so only the binary one has this fixed size.
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = ACTION_NONE;
    // The value 4 for no player fits the three bits it has in the packed word, which can hold 0 to
    // 7, so it needs no special encoding.
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    cZombieInfo* mZombie = nullptr;
};

// What the two batched classes' CanSend do: false when the event went into its batch. The scene's
// broadcast manager keeps the batches.
class cMissionActionExecuteBroadcastEvent;
// The answer is meant to be returned by CanSend as it is: false stops the single event because its
// contents now wait in the batch, and true lets it go out alone.
bool BatchDestroyZombie(cScene* scene, cDestroyZombieBroadcastEvent& event);
// Works like BatchDestroyZombie for the mission actions, with a batch of its own. An event that
// was gathered may be discarded by its sender, since the batch has what it needs.
bool BatchMissionAction(cScene* scene, cMissionActionExecuteBroadcastEvent& event);
// Whether the scene has the AI manager that runs the minigames some sending rules consult.
bool HasMinigameManagers(cScene* scene);
// The state of the minigame running in the minigame arena; -1 outside the arena or without one.
int32_t GetArenaMinigameState(cScene* scene);
// What ZombieTakingDamage's CanSend does: in the chainsaw-bike games a sliced zombie's damage stays on
// this machine and goes to the peers as a bladcycle kill.
bool SendSlicedZombieAsBladcycleKill(cScene* scene, cZombieTakingDamageBroadcastEvent& event);

// A batch of DestroyZombie records behind one header; the count says how many travel.
class cBulkDestroyZombieBroadcastEvent : public cFieldsBroadcastEvent<cBulkDestroyZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 39;
    // A DestroyZombie record is one 32-bit word in binary form, so a full batch takes 50 * 4 = 200
    // bytes. With the header byte and the count it stays within the 255 an event may have.
    static constexpr int32_t NUM_ENTRIES = 50;
    cBulkDestroyZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Lets the same object be filled again for the next batch. The entries are full event objects,
    // so reusing them avoids constructing fifty each time.
    void Reset();
    BROADCAST_EVENT_FIELDS;
    // The entries beyond this count are not sent and may hold data of an earlier batch, so a loop
    // over mEntries must stop here.
    int32_t mNumData = 0;
    cDestroyZombieBroadcastEvent mEntries[NUM_ENTRIES];
};

// Five independent messages of one minigame. Each setter fills a group of fields and the action
// that announces it, and the groups have separate members even where they share a name on the
// wire, so filling one group leaves the others alone.
class cHamstroBallActionBroadcastEvent : public cFieldsBroadcastEvent<cHamstroBallActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 40;
    cHamstroBallActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetScore(int32_t player, int32_t bumperHit, int32_t scoreAccumulator) {
        mAction = 0;
        mPlayerId = player;
        mBumperHit = bumperHit;
        mScoreAccumulator = scoreAccumulator;
    }
    void SetPlayers(int32_t offense, int32_t defense) {
        mAction = 1;
        mOffensePlayerId = offense;
        mDefensePlayerId = defense;
    }
    void SetBumperZombie(int32_t bumperIndex, cZombieInfo* zombie) {
        mAction = 2;
        mBumperInfoIndex = bumperIndex;
        mZombie = zombie;
    }
    // Stores into mOtherBumperInfoIndex and not into the similarly named index of action 2. A
    // handler for action 3 has to read that same member.
    void SetBumper(int32_t bumperIndex) {
        mAction = 3;
        mOtherBumperInfoIndex = bumperIndex;
    }
    // Stores into mWinnerPlayerId; mPlayerId belongs to the score message and keeps its value.
    void SetPlayer(int32_t player) {
        mAction = 4;
        mWinnerPlayerId = player;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 5;
    int32_t mScoreAccumulator = -1;                // action 0
    int32_t mBumperHit = 0;                        // action 0
    int32_t mPlayerId = EVENT_PLAYER_NONE;         // action 0
    int32_t mOffensePlayerId = EVENT_PLAYER_NONE;  // action 1
    int32_t mDefensePlayerId = EVENT_PLAYER_NONE;  // action 1
    int32_t mBumperInfoIndex = -1;                 // action 2
    cZombieInfo* mZombie = nullptr;                // action 2
    int32_t mOtherBumperInfoIndex = -1;            // action 3, "mBumperInfoIndex" on the wire
    int32_t mWinnerPlayerId = EVENT_PLAYER_NONE;   // action 4, "mPlayerId" on the wire
};

class cMinigameHatPlacedBroadcastEvent : public cFieldsBroadcastEvent<cMinigameHatPlacedBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 41;
    cMinigameHatPlacedBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t player, int32_t hats) {
        mPlayerId = player;
        mNumHats = hats;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    // The number of hats is given as a value and not as a change; -1 shows that it has not been
    // set.
    int32_t mNumHats = -1;
};

// ZombieTankHoseEvent and CannonSetActive: a prop and one switch.
class cDynamicPropBitfieldBroadcastEvent : public cFieldsBroadcastEvent<cDynamicPropBitfieldBroadcastEvent> {
public:
    // The type has to be 42 or 64, the rows of the type table that use this class.
    explicit cDynamicPropBitfieldBroadcastEvent(int32_t type) : cFieldsBroadcastEvent(type) {}
    void Set(cDynamicProp* prop, bool flag) {
        mProp = prop;
        mFlag = flag;
    }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    bool mFlag = false;
};

// The targets of action 0 and the seeds of actions 1 and 2 share their storage.
class cMinigameTankActionBroadcastEvent : public cFieldsBroadcastEvent<cMinigameTankActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 43;
    cMinigameTankActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t newTarget, int32_t oldTarget) {
        mAction = 0;
        mNewTarget = newTarget;
        mOldTarget = oldTarget;
    }
    // Names the seeds in the order AI, then render, the order in which both numbered setters and
    // SetSeeds take them.
    void SetKind1(int32_t aiSeed, int32_t renderSeed, int32_t index) { SetSeeds(1, aiSeed, renderSeed, index); }
    void SetKind2(int32_t aiSeed, int32_t renderSeed, int32_t index) { SetSeeds(2, aiSeed, renderSeed, index); }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    // The initialiser applies to the storage, so before any setter runs, the seed name also reads
    // as -1. Which of the two names is right depends on the action, so handlers must branch on
    // that first.
    union {
        int32_t mNewTarget = -1;
        int32_t mAIRandomizerSeed;
    };
    union {
        int32_t mOldTarget = -1;
        int32_t mRenderRandomizerSeed;
    };
    int32_t mIndex = 0;

private:
    // Writing the seeds overwrites both targets, since they share storage. An event can therefore
    // carry the data of one action only, whichever setter ran last.
    void SetSeeds(int32_t action, int32_t aiSeed, int32_t renderSeed, int32_t index) {
        mAction = action;
        mAIRandomizerSeed = aiSeed;
        mRenderRandomizerSeed = renderSeed;
        mIndex = index;
    }
};

// Describes one collision between two pushed props completely, with the contact point, the normal
// and the distance, and a velocity and an animation state for each. The prop at index 0 goes with
// the Pushable1 fields and the one at index 1 with the Pushable2 fields, so the order of the pair
// must be kept.
class cMinigameWheelbarrowCollisionArbitrationBroadcastEvent
    : public cFieldsBroadcastEvent<cMinigameWheelbarrowCollisionArbitrationBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 44;
    cMinigameWheelbarrowCollisionArbitrationBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mPushables[2] = {};
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
    COORD3 mPushable1Velocity{0.0f, 0.0f, 0.0f};
    COORD3 mPushable2Velocity{0.0f, 0.0f, 0.0f};
    int32_t mPushable1AnimState = 0;
    int32_t mPushable2AnimState = 0;
};

// A wave (type 4) shares its zombie count with the index of the other types, and its flag is the
// low byte of the barrier index.
class cMinigameBountyHunterBroadcastEvent : public cFieldsBroadcastEvent<cMinigameBountyHunterBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 45;
    cMinigameBountyHunterBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetWave(int32_t zombieCount, bool flag, int32_t aiSeed, int32_t renderSeed);
    BROADCAST_EVENT_FIELDS;
    int32_t mType = 0;
    // A wave uses the first name and the other types the second, for the same 32 bits. The
    // starting value -1 applies under either name.
    union {
        int32_t mNumZombies = -1;
        int32_t mIndex;
    };
    int32_t mBarrierIndex = -1;
    int32_t mAIRandomizerSeed = 0;
    int32_t mRenderRandomizerSeed = 0;
};

class cCreateCombinationPropBroadcastEvent : public cFieldsBroadcastEvent<cCreateCombinationPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 46;
    // Set by SetCreate when something it needs is missing, so a caller does not have to test the
    // arguments itself: the event is raised as usual, and CanSend stops it.
    static constexpr int32_t ACTION_INVALID = 5;
    cCreateCombinationPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // A default event has action 0 and passes this test, so it guards against a failed SetCreate
    // and not against an event that was never filled in.
    bool CanSend(cScene*) override { return mAction != ACTION_INVALID; }
    void SetKind1(cGameActor* actor, cDynamicProp* prop, cDynamicProp* station);
    // Leaves the prop out, in contrast to SetKind1; the receiver finds none in that field.
    void SetKind2(cGameActor* actor, cDynamicProp* station);
    void SetKind3(cGameActor* actor, cDynamicProp* station, bool grantAccess);
    void SetActors(cGameActor* actor, cDynamicProp* prop);
    // Action 0: a new prop of the result definition, named by the class name, made at the position
    // with the given instance id and sub type; action 5 without an actor, a station or a result.
    void SetCreate(cGameActor* actor, cDynamicProp* first, cDynamicProp* second, cDynamicProp* station,
                   cBaseItem* result, const char* className, const COORD3& position, int32_t instanceId,
                   int32_t subType);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 0;
    cGameActor* mActor = nullptr;
    cDynamicProp* mStation = nullptr;             // the combo station or the result prop
    cDynamicProp* mIngredients[2] = {};           // action 0
    // A complete creation request inside this event, so that the receiver can make the result prop
    // with the same id, place and definition as the sender.
    cPropCreationRequestBroadcastEvent mRequest;  // action 0
    cDynamicProp* mResultProp = nullptr;          // action 1
    bool mGrantAccess = false;                    // action 3
};

class cCreatePropAndAttachToPlayerBroadcastEvent
    : public cFieldsBroadcastEvent<cCreatePropAndAttachToPlayerBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 47;
    static constexpr int32_t NUM_ATTACH_OPTIONS = 4;
    cCreatePropAndAttachToPlayerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The third option is not a parameter: it is fixed to true, as in the default values of the
    // array. The request is copied, so the caller's own may go out of scope.
    cCreatePropAndAttachToPlayerBroadcastEvent(cGameActor* actor, bool firstOption, bool secondOption,
                                               const cPropCreationRequestBroadcastEvent& request, bool fourthOption)
        : cFieldsBroadcastEvent(TYPE),
          mActor(actor),
          mAttachOptions{firstOption, secondOption, true, fourthOption},
          mRequest(request) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    bool mAttachOptions[NUM_ATTACH_OPTIONS] = {false, false, true, false};
    // Decides which of the next two members travels, the creation request or a reference to a prop
    // that exists already. It has to come before both on the wire.
    bool mUseExistingProp = false;
    cPropCreationRequestBroadcastEvent mRequest;  // unless an existing prop is used
    cDynamicProp* mCreatedProp = nullptr;         // the existing prop
};

// The packed word: zombie + 1 in bits 0 to 12, the effect ids in 33 to 59; the snapshot follows
// only with bit 62, which no setter sets.
class cPlayHighLevelEffectsBroadcastEvent : public cFieldsBroadcastEvent<cPlayHighLevelEffectsBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 48;
    static constexpr uint64_t BIT_SNAPSHOT = 1ull << 62;
    cPlayHighLevelEffectsBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The zombie index, -1 for none, from bits 0 to 12.
    int32_t GetZombieIndex() const { return static_cast<int32_t>(mPackedDataU64 & 0x1FFF) - 1; }
    BROADCAST_EVENT_FIELDS;
    COORD3 mImpactPosition{0.0f, 0.0f, 0.0f};
    // A plain number, -1 for none. The zombie of the effect is not a member but part of the packed
    // word.
    int32_t mPropIndex = -1;
    int32_t mPropEffectSubLocator = -1;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    // Zero yields zombie -1, because the zombie is stored plus one: a word of 6 in the low bits
    // means zombie 5, and 0 means none. The default word therefore needs no special value to say
    // that no zombie is involved.
    uint64_t mPackedDataU64 = 0;
    tPropCollidedSnapshot mSnapshot;
};

// The emote of action 1 and the body part of action 0 share one field.
class cPlayerPutOnClothingBroadcastEvent : public cFieldsBroadcastEvent<cPlayerPutOnClothingBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 49;
    static constexpr int32_t NAME_LENGTH = 32;
    // Limits which body parts are recorded and has nothing to do with the size of the message.
    static constexpr int32_t NUM_RECORDED_BODY_PARTS = 7;
    cPlayerPutOnClothingBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Actions 0 to 2 go; the clothing side decides action 0 on the machine that puts it on.
    bool CanSend(cScene*) override { return mAction >= 0 && mAction <= 2; }
    // The record argument goes to a member that is not sent, so it has an effect only on the
    // machine that raises the event.
    void Set(cGameActor* actor, int32_t bodyPart, int32_t instanceId, const char* clothingName, bool record);
    // Writing the emote also replaces the body part, because both are the same storage. The
    // clothing name and instance id are left alone and mean nothing for action 1.
    void SetKind1(cGameActor* actor, int32_t emoteId) {
        mAction = 1;
        mActor = actor;
        mEmoteId = emoteId;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;  // 0 clothing, 1 an emote
    cGameActor* mActor = nullptr;
    union {
        int32_t mEmoteId;
        int32_t mBodyPart = -1;
    };
    int32_t mInstanceId = -1;
    char mClothingName[NAME_LENGTH] = {};
    bool mRecord = false;  // not sent
};

class cPlayerInteractWithComboStationBroadcastEvent
    : public cFieldsBroadcastEvent<cPlayerInteractWithComboStationBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 50;
    // The references and the slot accompany actions 0 to 3, so at this value none of them is sent.
    static constexpr int32_t ACTION_NONE = 4;
    cPlayerInteractWithComboStationBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The station travels as its owner prop.
    void Set(int32_t action, cGameActor* actor, cDynamicProp* item, cDynamicProp* station, int32_t slot) {
        mAction = action;
        mActor = actor;
        mItem = item;
        mStation = station;
        mSlotInComboStation = slot;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 4;
    cGameActor* mActor = nullptr;      // actions up to 3
    cDynamicProp* mItem = nullptr;     // actions up to 3
    cDynamicProp* mStation = nullptr;  // actions up to 3
    int32_t mSlotInComboStation = -1;  // actions up to 3
};

// Starts or stops a video. The default action is 0, play, so an event raised without calling a
// setter would ask to play a video with no name.
class cVideoActionBroadcastEvent : public cFieldsBroadcastEvent<cVideoActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 52;
    static constexpr int32_t NAME_LENGTH = 64;
    cVideoActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Copies the name into the event's own buffer of 64 characters, terminator included, so the
    // caller's string need not live on.
    void Set(const char* videoName, bool playOnFrontEnd);
    void SetKind1() { mAction = 1; }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 0;  // 0 play, 1 stop
    char mVideoName[NAME_LENGTH] = {};
    bool mPlayOnFrontEnd = true;
    bool mNegotiated = false;  // not sent
};

class cZombieGrappledVictimBroadcastEvent : public cFieldsBroadcastEvent<cZombieGrappledVictimBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 53;
    cZombieGrappledVictimBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cZombieGrappledVictimBroadcastEvent(cGameActor* victim, cZombieInfo* zombie, int32_t grappleState)
        : cFieldsBroadcastEvent(TYPE), mActor(victim), mZombie(zombie), mZombieGrappleState(grappleState) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    // -1 until a state is given. It is sent as a number, and the receiver acts on the state it is
    // told instead of working it out from its own zombie.
    int32_t mZombieGrappleState = -1;
};

class cKCBroadcastEvent : public cFieldsBroadcastEvent<cKCBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 54;
    cKCBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Fills the group of action 0, with two actors. SetKind1 has its own actor and state members,
    // so the two messages do not overwrite each other, although both states have the same name on
    // the wire.
    void Set(cGameActor* first, cGameActor* second, int32_t state, bool flag) {
        mAction = 0;
        mActor = first;
        mSecondActor = second;
        mMiniGameState = state;
        mFlag = flag;
    }
    // A handler for action 1 must read the timed members; mActor and mMiniGameState are not filled
    // by this call.
    void SetKind1(cGameActor* actor, int32_t state, float timeLeft) {
        mAction = 1;
        mTimedActor = actor;
        mTimedMiniGameState = state;
        mTimeLeft = timeLeft;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    cGameActor* mActor = nullptr;        // action 0
    cGameActor* mSecondActor = nullptr;  // action 0
    int32_t mMiniGameState = -1;         // action 0
    bool mFlag = false;                  // action 0
    cGameActor* mTimedActor = nullptr;   // action 1
    int32_t mTimedMiniGameState = -1;    // action 1, "mMiniGameState" on the wire
    float mTimeLeft = 0.0f;              // action 1
};

class cDivaMinigameBroadcastEvent : public cFieldsBroadcastEvent<cDivaMinigameBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 55;
    cDivaMinigameBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The three kinds differ only in their number and carry the same actor, state and time, so the
    // reader does not need to branch on the action.
    void SetKind0(cGameActor* actor, int32_t state, float timeLeft) { SetKind(0, actor, state, timeLeft); }
    void SetKind1(cGameActor* actor, int32_t state, float timeLeft) { SetKind(1, actor, state, timeLeft); }
    void SetKind2(cGameActor* actor, int32_t state, float timeLeft) { SetKind(2, actor, state, timeLeft); }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    cGameActor* mActor = nullptr;
    int32_t mMiniGameState = -1;
    float mTimeLeft = 0.0f;

private:
    void SetKind(int32_t action, cGameActor* actor, int32_t state, float timeLeft) {
        mAction = action;
        mActor = actor;
        mMiniGameState = state;
        mTimeLeft = timeLeft;
    }
};

class cKCFireworksBroadcastEvent : public cFieldsBroadcastEvent<cKCFireworksBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 56;
    cKCFireworksBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // -1 until a type is chosen.
    int32_t mFireworksType = -1;
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
};

class cBossMinigameBroadcastEvent : public cFieldsBroadcastEvent<cBossMinigameBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 57;
    cBossMinigameBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Besides the actors and the state this carries two numbers of the game's rules, so the
    // receiver plays by the sender's values and not by settings of its own.
    cBossMinigameBroadcastEvent(cGameActor* boss, cGameActor* player, int32_t state, bool flag, int32_t wiggles,
                                float time, bool secondFlag)
        : cFieldsBroadcastEvent(TYPE),
          mBoss(boss),
          mPlayer(player),
          mMiniGameState(state),
          mFlag(flag),
          mGameRuleWiggles(wiggles),
          mGameRuleTime(time),
          mSecondFlag(secondFlag) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    int32_t mMiniGameState = -1;
    bool mFlag = false;
    int32_t mGameRuleWiggles = 0;
    float mGameRuleTime = 0.0f;
    bool mSecondFlag = true;
};

class cCreateAndThrowPropBroadcastEvent : public cFieldsBroadcastEvent<cCreateAndThrowPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 58;
    cCreateAndThrowPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The fields of a whole creation request lie among those of this event. Since the request has
    // optional parts, the position of whatever follows it is not fixed.
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    cPropCreationRequestBroadcastEvent mRequest;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
    bool mFlags[2] = {true, true};
    // A negative value means no delay was given, while 0 would be a real delay.
    float mDetonationDelay = -1.0f;
};

class cCreateAndLaunchPropBroadcastEvent : public cFieldsBroadcastEvent<cCreateAndLaunchPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 59;
    cCreateAndLaunchPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // The projectile is made and launched with what a peer sent: every value must be a number.
    bool HasFiniteMotion() const;
    // The new projectile's id, definition and place come from this request; the direction below is
    // what turns the creation into a launch.
    cPropCreationRequestBroadcastEvent mRequest;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    cGameActor* mActor = nullptr;
};

class cAttachPropToZombieBroadcastEvent : public cFieldsBroadcastEvent<cAttachPropToZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 60;
    cAttachPropToZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The bone and the locator instance say where on the zombie the prop sits, and the rotation
    // and offset how it is turned and shifted there. Giving all of them spares the receiver from
    // finding the place itself, which might come out differently.
    cAttachPropToZombieBroadcastEvent(cGameActor* actor, cZombieInfo* zombie, cDynamicProp* prop, int32_t bone,
                                      int32_t locator, const QUAT& rotation, const COORD3& offset, bool flag)
        : cFieldsBroadcastEvent(TYPE),
          mActor(actor),
          mZombie(zombie),
          mProp(prop),
          mBoneAttachedTo(bone),
          mWeaponStuckInZombieLocatorInstance(locator),
          mQuat(rotation),
          mTranslation(offset),
          mFlag(flag) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mBoneAttachedTo = -1;
    int32_t mWeaponStuckInZombieLocatorInstance = -1;
    QUAT mQuat;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
    bool mFlag = false;
};

class cDetachPropFromZombieBroadcastEvent : public cFieldsBroadcastEvent<cDetachPropFromZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 61;
    cDetachPropFromZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cDetachPropFromZombieBroadcastEvent(cZombieInfo* zombie, cDynamicProp* prop)
        : cFieldsBroadcastEvent(TYPE), mZombie(zombie), mProp(prop) {}
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
};

// The attachment's fields, then the creation request's.
class cCreatePropAndAttachToZombieBroadcastEvent
    : public cFieldsBroadcastEvent<cCreatePropAndAttachToZombieBroadcastEvent> {
public:
    // Joins two events in one, so that creating the prop and attaching it arrive together and no
    // other event can come between the two steps.
    static constexpr int32_t TYPE = 62;
    cCreatePropAndAttachToZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cAttachPropToZombieBroadcastEvent mAttach;
    cPropCreationRequestBroadcastEvent mRequest;
};

class cPlayerHoldZombieBroadcastEvent : public cFieldsBroadcastEvent<cPlayerHoldZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 63;
    cPlayerHoldZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Only action 1 insists on a zombie. Any other action passes without one, the unset action 3
    // included.
    bool CanSend(cScene*) override { return mAction != 1 || mZombie; }
    // Selects action 0. Both pointers may be null as far as CanSend is concerned, because its
    // zombie test applies to action 1.
    void Set(cGameActor* actor, cZombieInfo* zombie) {
        mAction = 0;
        mActor = actor;
        mZombie = zombie;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
};

// One class for all messages of the shooting gallery. The event type has to be read first, since
// kind 8 sends two references where the others send two numbers.
class cShootingGalleryBroadcastEvent : public cFieldsBroadcastEvent<cShootingGalleryBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 65;
    // The event type whose payload is an actor and a prop. Handlers must use mActor and mProp for
    // it, and mIDX and mZombieBodyType for all other types.
    static constexpr int32_t EVENT_TARGET = 8;
    cShootingGalleryBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mEventType = 0;
    // Kind 8 names an actor and a prop where the other kinds hold two numbers; on this machine the
    // references and the numbers are kept apart, as addresses do not fit a 32-bit number.
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mIDX = 0;
    int32_t mZombieBodyType = 0;
};

class cPikeBroadcastEvent : public cFieldsBroadcastEvent<cPikeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 66;
    cPikeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Takes the event type first and then three numbers whose use depends on it. The defaults are
    // -1, so a value that does not apply can be recognised.
    cPikeBroadcastEvent(int32_t eventType, int32_t dropPointIndex, int32_t playerIndex, int32_t extraData)
        : cFieldsBroadcastEvent(TYPE),
          mEventType(eventType),
          mDropPointIndex(dropPointIndex),
          mPlayerIndex(playerIndex),
          mExtraData(extraData) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mEventType = 0;
    int32_t mDropPointIndex = -1;
    int32_t mPlayerIndex = -1;
    int32_t mExtraData = -1;
};

// Kind 2 carries the time left and four scores, the others three seeds.
class cLawnmowerBroadcastEvent : public cFieldsBroadcastEvent<cLawnmowerBroadcastEvent> {
public:
    // The two layouts have different fields, so the kind has to come first and the receiver must
    // not look at the seeds of a kind 2 event, which still hold -1.
    static constexpr int32_t TYPE = 67;
    static constexpr int32_t NUM_SCORES = 4;
    cLawnmowerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The reference to an array of exactly four scores lets the compiler check the size, and no
    // separate count travels.
    cLawnmowerBroadcastEvent(int32_t type, float timeRemain, const int32_t (&scores)[NUM_SCORES]);
    BROADCAST_EVENT_FIELDS;
    int32_t mType = 0;
    float mTimeRemain = 0.0f;               // kind 2
    int32_t mPlayerScore[NUM_SCORES] = {};  // kind 2
    int32_t mAIRandomizerSeed = -1;
    int32_t mRenderRandomizerSeed = -1;
    int32_t mIndex = -1;
};

class cPlayerGainsMoneyBroadcastEvent : public cFieldsBroadcastEvent<cPlayerGainsMoneyBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 68;
    cPlayerGainsMoneyBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cPlayerGainsMoneyBroadcastEvent(cGameActor* actor, cDynamicProp* prop)
        : cFieldsBroadcastEvent(TYPE), mActor(actor), mProp(prop) {}
    // Without the actor or the prop the event would reach the peers as a gain by nobody or from
    // nothing, so it is not sent at all.
    bool CanSend(cScene*) override { return mActor && mProp; }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

// One byte packs a flag of the hit and a 4-bit value of the attacker; its top three bits are zero.
class cActorHitActorBroadcastEvent : public cFieldsBroadcastEvent<cActorHitActorBroadcastEvent> {
public:
    // Beside attacker, victim and weapon the event brings the numbers of the hit itself, so the
    // receiver applies the sender's damage instead of calculating its own.
    static constexpr int32_t TYPE = 69;
    cActorHitActorBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mAttacker = nullptr;
    cGameActor* mVictim = nullptr;
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    bool mHitFlag = false;       // bit 0 of "packed_data"
    // Four bits give it the range 0 to 15. With the flag set and a value of 5 the packed byte is 1
    // + (5 << 1) = 11; reading takes bit 0 for the flag and shifts the rest down by one.
    int32_t mAttackerValue = 0;  // bits 1 to 4
    cDynamicProp* mProp = nullptr;
    float mDamage = 0.0f;
    float mHitDirection = 0.0f;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
    float mRerodiHitDistance = 0.0f;
    float mRerodiHitAirTime = 0.0f;
    COORD3 mRerodiHitDamageSourcePos{0.0f, 0.0f, 0.0f};
    // Stays at "none" in a rebuilt event. mAttackType is the value that travels.
    int32_t mKeptAttackType = EVENT_ATTACK_TYPE_NONE;  // not sent
};

class cBlobHitActorBroadcastEvent : public cFieldsBroadcastEvent<cBlobHitActorBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 70;
    cBlobHitActorBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    int32_t mBlobType = -1;
    float mDamage = 0.0f;
    float mHitDirection = 0.0f;
};

// ActorClearPendingHit and ClearScriptInfo: an actor alone.
class cActorBroadcastEvent : public cFieldsBroadcastEvent<cActorBroadcastEvent> {
public:
    // The type has to be 71 or 73, the rows that use this class. The actor is optional so that the
    // event can also be built empty and filled by reading.
    explicit cActorBroadcastEvent(int32_t type, cGameActor* actor = nullptr)
        : cFieldsBroadcastEvent(type), mActor(actor) {}
    BROADCAST_EVENT_FIELDS;
    // Has no initialiser because the only constructor always sets it, to null if nothing is given.
    cGameActor* mActor;
};

class cActorScriptInfoBroadcastEvent : public cFieldsBroadcastEvent<cActorScriptInfoBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 72;
    cActorScriptInfoBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Both do nothing without an actor.
    void Set(cGameActor* actor, int32_t animState, const COORD3& position, float heading, float frame, int32_t flags);
    // Forwards to Set with frame 0, so the check for a missing actor there covers this call too.
    void SetAtStart(cGameActor* actor, int32_t animState, const COORD3& position, float heading, int32_t flags) {
        Set(actor, animState, position, heading, 0.0f, flags);
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    // Without an actor Set leaves this value in place, so it also shows that the event was not
    // filled in.
    int32_t mAnimState = EVENT_ANIM_STATE_NONE;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    float mAnimFrame = 0.0f;
    int32_t mFlags = 0;
};

class cPartnerScriptInfoBroadcastEvent : public cFieldsBroadcastEvent<cPartnerScriptInfoBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 74;
    cPartnerScriptInfoBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Does nothing unless both actors are given.
    void Set(cGameActor* actor, cGameActor* partner, int32_t childState, int32_t parentState, const COORD3& position,
             float heading, int32_t flags);
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cGameActor* mPartner = nullptr;
    int32_t mChildAnimState = EVENT_ANIM_STATE_NONE;
    int32_t mParentAnimState = EVENT_ANIM_STATE_NONE;
    COORD3 mPos{0.0f, 0.0f, 0.0f};
    float mRot = 0.0f;
    int32_t mFlags = 0;
};

// ClearPartnerScriptInfo and ActorClearAnimPartner: an actor and its partner.
class cActorPairBroadcastEvent : public cFieldsBroadcastEvent<cActorPairBroadcastEvent> {
public:
    // The type has to be 75 or 77, the rows that use this class.
    explicit cActorPairBroadcastEvent(int32_t type) : cFieldsBroadcastEvent(type) {}
    // Does nothing unless both are given.
    void Set(cGameActor* actor, cGameActor* partner) {
        // Checks both before storing either, so the event never ends up with half a pair.
        if (!actor || !partner) return;
        mActor = actor;
        mPartner = partner;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cGameActor* mPartner = nullptr;
};

// Puts two actors into one shared animation. In contrast to cActorPairBroadcastEvent nothing here
// checks the pair, so a handler has to be ready for either one being null.
class cActorAnimPartnerBroadcastEvent : public cFieldsBroadcastEvent<cActorAnimPartnerBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 76;
    cActorAnimPartnerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cGameActor* mPartner = nullptr;
    int32_t mAnimState = EVENT_ANIM_STATE_NONE;
    bool mFlag = false;
};

class cActorActorCollisionGroupBroadcastEvent : public cFieldsBroadcastEvent<cActorActorCollisionGroupBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 78;
    cActorActorCollisionGroupBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cGameActor* mSecondActor = nullptr;
    // Negative until a duration is given, which keeps "not set" apart from a duration of 0.
    float mDuration = -1.0f;
};

class cPrepForPlayerPropAttachmentBroadcastEvent
    : public cFieldsBroadcastEvent<cPrepForPlayerPropAttachmentBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 79;
    cPrepForPlayerPropAttachmentBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cPrepForPlayerPropAttachmentBroadcastEvent(cGameActor* actor, cDynamicProp* prop, bool flag)
        : cFieldsBroadcastEvent(TYPE), mActor(actor), mProp(prop), mFlag(flag) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    bool mFlag = false;
};

class cDelayedActivationActivateBroadcastEvent
    : public cFieldsBroadcastEvent<cDelayedActivationActivateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 80;
    cDelayedActivationActivateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
    // -1 until the number is given.
    int32_t mNumElements = -1;
};

class cZombieInteractWithObjectBroadcastEvent : public cFieldsBroadcastEvent<cZombieInteractWithObjectBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 82;
    cZombieInteractWithObjectBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Needs both references, whatever the action is: an interaction without its zombie or its
    // object is not worth sending.
    bool CanSend(cScene*) override { return mZombie && mProp; }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
};

// The second field is the message type for action 4 and the battle type otherwise: one value.
class cBossBattleActionBroadcastEvent : public cFieldsBroadcastEvent<cBossBattleActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 83;
    // The table size of mZombieIndex. SetEnemies takes at most this many, and the reader has to
    // hold a received count to it as well.
    static constexpr int32_t NUM_WORLD_ENEMIES = 12;
    cBossBattleActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Uses the shared second field under its message name, together with the seconds, so
    // mBattleType has no meaning after this call.
    void SetMessage(int32_t messageType, int32_t seconds);
    void SetCompletion(int32_t battleType, int32_t completionStatus, int32_t player);
    void SetKind2(int32_t battleType);
    // The zombie indices of the battle's enemies in order, at most twelve.
    void SetEnemies(int32_t battleType, const int32_t* zombieIndices, int32_t count);
    void SetSpeed(float time, float speed, float targetSpeed);
    // Takes the animation by name, while the event holds a hash, so the receiver must be able to
    // find the animation by that hash.
    void SetHeli(const char* animationName, const COORD3& heliPosition, const QUAT& heliRotation);
    // Carries the crane's placement in addition to the helicopter's. After SetHeli the crane
    // fields keep their previous values and must not be used.
    void SetHeliAndCrane(const char* animationName, const COORD3& heliPosition, const QUAT& heliRotation,
                         const COORD3& cranePosition, const QUAT& craneRotation);
    void SetThrowDir(float value) {
        mAction = 10;
        mThrowDir = value;
    }
    void SetEndDeltaTime(float value) {
        mAction = 11;
        mEndDeltaTime = value;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 12;
    // The two names stand for one value on the wire, so the reader can read it without looking at
    // the action, while the handler needs the action to interpret it.
    union {
        int32_t mBattleType = -1;
        int32_t mMessageType;
    };
    int32_t mCompletionStatus = 0;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    // Says how many entries of mZombieIndex count. The rest are 0, which would be a valid zombie
    // index, so the count and not the value marks the end.
    int32_t mNumWorldEnemies = 0;
    int32_t mZombieIndex[NUM_WORLD_ENEMIES] = {};
    int32_t mSeconds = 0;
    uint32_t mAnimHash = 0;
    COORD3 mHeliPos{0.0f, 0.0f, 0.0f};
    QUAT mHeliRot;
    COORD3 mCranePos{0.0f, 0.0f, 0.0f};
    QUAT mCraneRot;
    float mTime = 0.0f;
    float mSpeed = 0.0f;
    float mTargetSpeed = 0.0f;
    float mThrowDir = 0.0f;
    float mEndDeltaTime = 0.0f;
};

// No fields travel.
class cStopCinematicBroadcastEvent : public cFieldsBroadcastEvent<cStopCinematicBroadcastEvent> {
public:
    // With an empty field list the event is one byte long, its header. A receiver that finds more
    // than that drops it.
    static constexpr int32_t TYPE = 84;
    cStopCinematicBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    template <class tArchive>
    void Fields(tArchive&) {}
    // Available only on the sending machine; on the others it is false.
    bool mLocal = false;  // not sent
};

// Tells the peers about a survivor by definition and type. The definition goes as a hash and not
// as a pointer, since addresses differ between machines.
class cSurvivorEventDataBroadcastEvent : public cFieldsBroadcastEvent<cSurvivorEventDataBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 85;
    cSurvivorEventDataBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    uint32_t mNPCDefinition = 0;  // the definition's name hash
    int32_t mSurvivorType = -1;
};

// Links a survivor's definition to the zombie it has become. The zombie can be null after reading,
// so the handler has to check it before it follows the link.
class cTrackZombifiedSurvivorBroadcastEvent : public cFieldsBroadcastEvent<cTrackZombifiedSurvivorBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 86;
    cTrackZombifiedSurvivorBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    uint32_t mNPCDefinition = 0;
    cZombieInfo* mZombieInfo = nullptr;
};

class cMicroGameActivateBroadcastEvent : public cFieldsBroadcastEvent<cMicroGameActivateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 87;
    cMicroGameActivateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cGameActor* actor, cDynamicProp* machine, bool activate) {
        mActor = actor;
        mProp = machine;
        mActivate = activate;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    // Starts as an activation, so switching off has to be said explicitly through Set.
    bool mActivate = true;
};

// Has two props with different roles, the machine and the one it is hit with, so they must not be
// exchanged when calling Set.
class cStartTestOfStrengthBroadcastEvent : public cFieldsBroadcastEvent<cStartTestOfStrengthBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 88;
    cStartTestOfStrengthBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cGameActor* actor, cDynamicProp* machine, cDynamicProp* prop, const COORD3& contactPoint) {
        mActor = actor;
        mMachine = machine;
        mProp = prop;
        mContactPoint = contactPoint;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mMachine = nullptr;
    cDynamicProp* mProp = nullptr;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
};

class cDynamicPropTakeDamageBroadcastEvent : public cFieldsBroadcastEvent<cDynamicPropTakeDamageBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 89;
    cDynamicPropTakeDamageBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cDynamicProp* prop, float damage, const COORD3& contactPoint, bool contactPointValid) {
        mProp = prop;
        mDamage = damage;
        mContactPoint = contactPoint;
        mContactPointValid = contactPointValid;
    }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    float mDamage = 0.0f;
    // Tells whether the contact point means anything. A zero vector is a possible position, so the
    // point alone could not say that it is missing.
    bool mContactPointValid = false;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
};

// Names who activated what. A receiver that knows neither the actor nor the prop gets null for it
// and has to leave the machine alone.
class cMachineActivateBroadcastEvent : public cFieldsBroadcastEvent<cMachineActivateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 90;
    cMachineActivateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

// Mirrors the state of a blackjack machine. The two hands have a fixed size and their own counts,
// so the counts must be respected when the cards are used, and the entries behind them are not
// cards of the current hand.
class cSlotMachineHugeBlackjackBroadcastEvent : public cFieldsBroadcastEvent<cSlotMachineHugeBlackjackBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 91;
    static constexpr int32_t NUM_CARDS = 5;
    cSlotMachineHugeBlackjackBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The array references fix both hands at five cards, but the counts are ordinary arguments
    // that the compiler cannot check against that size.
    void Set(int32_t command, int32_t state, int32_t creditsIn, const int32_t (&dealerCards)[NUM_CARDS],
             int32_t dealerCount, const int32_t (&playerCards)[NUM_CARDS], int32_t playerCount, int32_t cardsDealt);
    BROADCAST_EVENT_FIELDS;
    int32_t mCommand = 0;
    int32_t mState = 0;
    int32_t mCreditsIn = 0;
    int32_t mCardCountDealer = 0;
    int32_t mCardCountPlayer = 0;
    int32_t mCardsDealt = 0;
    int32_t mCardsDealer[NUM_CARDS] = {};
    int32_t mCardsPlayer[NUM_CARDS] = {};
};

// Mirrors the state of a video poker machine. mHeld goes with mHand position by position, so entry
// 2 of one tells whether card 2 of the other is held.
class cSlotMachineHugeVideoPokerBroadcastEvent
    : public cFieldsBroadcastEvent<cSlotMachineHugeVideoPokerBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 92;
    static constexpr int32_t NUM_CREDITS = 4;
    static constexpr int32_t NUM_CARDS = 5;
    cSlotMachineHugeVideoPokerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(int32_t command, int32_t state, int32_t count, const int32_t (&credits)[NUM_CREDITS],
             const int32_t (&hand)[NUM_CARDS], const bool (&held)[NUM_CARDS]);
    BROADCAST_EVENT_FIELDS;
    int32_t mCommand = 5;
    int32_t mState = 0;
    int32_t mCount = 0;
    int32_t mCreditsIn[NUM_CREDITS] = {};
    int32_t mHand[NUM_CARDS] = {};
    bool mHeld[NUM_CARDS] = {};
};

class cSlotMachineHugeSlotsBroadcastEvent : public cFieldsBroadcastEvent<cSlotMachineHugeSlotsBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 93;
    cSlotMachineHugeSlotsBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mCommand = 2;
    int32_t mResult = 0;
    int32_t mMoneyIn = 0;
};

// The bets a table holds: twenty fill the event's 255 bytes as far as whole bets go.
class cSlotMachineHugeRouletteBroadcastEvent : public cFieldsBroadcastEvent<cSlotMachineHugeRouletteBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 94;
    // If a bet is sent as three 32-bit words, twenty take 240 bytes and leave 15. A twenty-first
    // would bring the bets to 252 and leave 3, too few for the header byte, the command, the
    // result and the count. Raising this number needs a smaller encoding.
    static constexpr int32_t NUM_BETS = 20;
    struct tBet {
        int32_t mCategory = 0;
        int32_t mSubCategory = 0;
        int32_t mAmount = 0;
    };
    cSlotMachineHugeRouletteBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Kept to the table.
    void SetBetCount(int32_t count) { mBetCount = count < 0 ? 0 : (count > NUM_BETS ? NUM_BETS : count); }
    // Ignored unless the index is below the bet count.
    void SetBet(int32_t index, int32_t category, int32_t subCategory, int32_t amount);
    BROADCAST_EVENT_FIELDS;
    int32_t mCommand = 0;
    int32_t mResult = 0;
    // SetBetCount must run before SetBet, because SetBet ignores every index that is not below
    // this count. With the default of 0, all bets set beforehand are lost.
    int32_t mBetCount = 0;
    tBet mBets[NUM_BETS];
};

class cPawnShopDisplayActivateBroadcastEvent : public cFieldsBroadcastEvent<cPawnShopDisplayActivateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 95;
    cPawnShopDisplayActivateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The player number travels next to the actor, so it remains available to a receiver even when
    // the actor reference cannot be resolved.
    void Set(cGameActor* actor, cDynamicProp* display, int32_t localPlayer, int32_t instanceId) {
        mActor = actor;
        mProp = display;
        mLocalPlayer = localPlayer;
        mInstanceId = instanceId;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mLocalPlayer = EVENT_PLAYER_NONE;
    int32_t mInstanceId = -1;
};

class cPropEngagmentBroadcastEvent : public cFieldsBroadcastEvent<cPropEngagmentBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 96;
    cPropEngagmentBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Accepts any action, whereas Set always selects action 1. The order of the arguments is prop
    // first, then actor, in both.
    cPropEngagmentBroadcastEvent(cDynamicProp* prop, cGameActor* actor, int32_t action)
        : cFieldsBroadcastEvent(TYPE), mProp(prop), mActor(actor), mAction(action) {}
    void Set(cDynamicProp* prop, cGameActor* actor) {
        mAction = 1;
        mProp = prop;
        mActor = actor;
    }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mAction = 2;
};

// Separates the prop that was hit from the weapon that fired, both of which are props. Zone and
// material start at -1 for not known.
class cBulletHitDynamicPropBroadcastEvent : public cFieldsBroadcastEvent<cBulletHitDynamicPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 97;
    cBulletHitDynamicPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    cDynamicProp* mWeapon = nullptr;
    int32_t mZoneId = -1;
    int32_t mMaterial = -1;
    COORD3 mHitPosition{0.0f, 0.0f, 0.0f};
    COORD3 mHitNormal{0.0f, 0.0f, 0.0f};
};

class cPokerAttachPropBroadcastEvent : public cFieldsBroadcastEvent<cPokerAttachPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 98;
    cPokerAttachPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The meaning of the three indices depends on the prop type, so they are passed as plain
    // numbers, and the receiver has to check them against the table that goes with the type.
    void Set(cDynamicProp* prop, int32_t propType, int32_t first, int32_t second, int32_t third) {
        mProp = prop;
        mPropType = propType;
        mIndices[0] = first;
        mIndices[1] = second;
        mIndices[2] = third;
    }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    int32_t mPropType = -1;
    int32_t mIndices[3] = {-1, -1, -1};
};

// The poker table's five seats.
constexpr int32_t NUM_POKER_SEATS = 5;

class cPokerAttachNpcBroadcastEvent : public cFieldsBroadcastEvent<cPokerAttachNpcBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 99;
    cPokerAttachNpcBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Only the host or an offline game fills them.
    void Set(cGameActor* npc, int32_t seat, bool firstFlag, bool secondFlag) {
        Fill(0, npc, seat, firstFlag, secondFlag);
    }
    void SetKind1(cGameActor* npc, int32_t seat, bool firstFlag, bool secondFlag) {
        Fill(1, npc, seat, firstFlag, secondFlag);
    }
    BROADCAST_EVENT_FIELDS;
    // On a network client neither setter changes it, so it remaining at 2 shows that the event was
    // not filled in.
    int32_t mAction = 2;
    cGameActor* mActor = nullptr;
    // -1 for no seat; valid ones are 0 to 4, as the table has five.
    int32_t mSeatIndex = -1;
    bool mFirstFlag = false;
    bool mSecondFlag = false;

private:
    void Fill(int32_t action, cGameActor* npc, int32_t seat, bool firstFlag, bool secondFlag);
};

// The poker records travel field by field: a card is two 32-bit words, a move two, the vardo
// animation record six, and the seat values one each.
class cPokerActionBroadcastEvent : public cFieldsBroadcastEvent<cPokerActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 100;
    static constexpr int32_t ACTION_NONE = 24;
    // Two cards for each of the five seats, ten in all. At two 32-bit words a card they take 80
    // bytes, so the whole deal fits one event.
    static constexpr int32_t NUM_DEAL_CARDS = 2 * NUM_POKER_SEATS;
    static constexpr int32_t NUM_FLOP_CARDS = 3;
    // The record is passed on as six plain words, and nothing in this class interprets them.
    static constexpr int32_t ANIM_CLIENT_VARDO_WORDS = 6;
    struct tCard {
        int32_t mWords[2] = {};
    };
    cPokerActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Filled only on the host or offline.
    void SetEnterTable(cDynamicProp* table, int32_t gameMode);
    void SetDealer(int32_t dealer);
    // For actions that carry no data, so the result of FillOnHost can be ignored: on a client the
    // event just stays at ACTION_NONE.
    void SetKind2() { FillOnHost(2); }
    void SetKind3() { FillOnHost(3); }
    void SetKind4() { FillOnHost(4); }
    void SetKind10() { FillOnHost(10); }
    void SetDealCards(const tCard (&cards)[NUM_DEAL_CARDS]);
    void SetFlop(const tCard (&cards)[NUM_FLOP_CARDS]);
    void SetTurn(const tCard& card);
    void SetRiver(const tCard& card);
    // Filled only on a network client.
    void SetKind7() { FillOnClient(7); }
    void SetKind11() { FillOnClient(11); }
    // Always filled.
    void SetKind6() { mAction = 6; }
    void SetKind8(int32_t type) {
        mAction = 8;
        mUpdateType = type;
    }
    void SetCamera(int32_t cameraMode, int32_t strippingPlayer) {
        mAction = 9;
        mCameraMode = cameraMode;
        mStrippingPlayer = strippingPlayer;
    }
    // A move has the same two-word shape as a card and uses its type. The seat goes to mSeatIndex
    // here, while the actions from 20 on use mSeat.
    void SetKind16(const tCard& move, int32_t seat, bool flag) {
        mAction = 16;
        mMove = move;
        mSeatIndex = seat;
        mFlag = flag;
    }
    void SetAnimClientVardo(const int32_t (&record)[ANIM_CLIENT_VARDO_WORDS]);
    // Two parallel arrays with one entry per seat, so entry 3 of both describes seat 3. All five
    // seats are given even when some are empty.
    void SetPlayerInfo(const int32_t (&types)[NUM_POKER_SEATS], const int32_t (&amounts)[NUM_POKER_SEATS]);
    void Set(bool flag) {
        mAction = 19;
        mFlag = flag;
    }
    // Names the model by hash, so no text has to travel, and the receiver must be able to resolve
    // the hash itself.
    void SetStripProxy(int32_t seat, uint32_t hashName, int32_t stripProxyType) {
        mAction = 20;
        mSeat = seat;
        mHashName = hashName;
        mStripProxyType = stripProxyType;
    }
    void SetSeatFlag(int32_t seat, bool flag) {
        mAction = 21;
        mSeat = seat;
        mFlag = flag;
    }
    void SetChips(int32_t seat, int32_t chips) {
        mAction = 22;
        mSeat = seat;
        mChips = chips;
    }
    void SetKind23() { mAction = 23; }
    BROADCAST_EVENT_FIELDS;
    // Stays here when a host setter is called on a client or a client setter on the host, since
    // those fill nothing there.
    int32_t mAction = ACTION_NONE;
    int32_t mAnimationState = EVENT_ANIM_STATE_NONE;
    cDynamicProp* mTable = nullptr;  // action 0
    int32_t mGameMode = 0;
    int32_t mDealer = 0;
    int32_t mUpdateType = 0;
    int32_t mCameraMode = 0;
    int32_t mStrippingPlayer = 0;
    // The cards of seat s are at 2 * s and 2 * s + 1, so seat 3 has entries 6 and 7.
    tCard mDealCards[NUM_DEAL_CARDS];  // seat by seat, two each
    tCard mFlopCards[NUM_FLOP_CARDS];
    tCard mTurnCard;
    tCard mRiverCard;
    tCard mMove;
    // Belongs to action 16. The similarly named mSeat is used by actions 20 to 22, and a handler
    // has to pick the one that matches its action.
    int32_t mSeatIndex = -1;
    // Shared by actions 16, 19 and 21 with a different meaning in each.
    bool mFlag = false;
    int32_t mAnimClientVardoInfo[ANIM_CLIENT_VARDO_WORDS] = {};
    int32_t mPlayerInfoType[NUM_POKER_SEATS] = {};
    int32_t mPlayerInfoAmount[NUM_POKER_SEATS] = {};
    int32_t mSeat = -1;
    int32_t mStripProxyType = 0;
    uint32_t mHashName = 0;
    int32_t mChips = 0;

private:
    // The result tells a setter with data of its own whether to go on and store it, so that on a
    // client the event keeps both its action and its payload at the defaults.
    bool FillOnHost(int32_t action);
    // The counterpart of FillOnHost for requests that only a client has to make; the host does not
    // fill them.
    bool FillOnClient(int32_t action);
};

class cSetPropAudioADSRStatusBroadcastEvent : public cFieldsBroadcastEvent<cSetPropAudioADSRStatusBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 101;
    cSetPropAudioADSRStatusBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    int32_t mCommandEnum = 0;
    bool mFlag = false;
};

class cHangmanNooseActionBroadcastEvent : public cFieldsBroadcastEvent<cHangmanNooseActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 102;
    cHangmanNooseActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // For the actions without data. Action 3 has SetLaunch, and the two actors of action 2 are
    // public members that the caller has to fill in addition.
    void Set(int32_t action) { mAction = action; }
    // Direction and speed are kept apart, so the direction is expected to say only where to and
    // the speed how fast.
    void SetLaunch(const COORD3& direction, float speed) {
        mAction = 3;
        mLaunchDirection = direction;
        mLaunchSpeed = speed;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 7;
    cGameActor* mActors[2] = {};                // action 2
    COORD3 mLaunchDirection{0.0f, 0.0f, 0.0f};  // action 3
    float mLaunchSpeed = 0.0f;                  // action 3
};

class cHangmanDisarmBroadcastEvent : public cFieldsBroadcastEvent<cHangmanDisarmBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 103;
    cHangmanDisarmBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    // A ready velocity, so the receiver does not have to know how the sender arrived at it.
    COORD3 mImpulseVelocity{0.0f, 0.0f, 0.0f};
    bool mPlayEffect = false;
};

class cGrellPosedZombieBroadcastEvent : public cFieldsBroadcastEvent<cGrellPosedZombieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 104;
    cGrellPosedZombieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // -1 until an index is set. It is an index into a table of the receiver's and needs checking
    // there.
    int32_t mPosedIndex = -1;
    cZombieInfo* mZombie = nullptr;
};

class cUltimateFanActionBroadcastEvent : public cFieldsBroadcastEvent<cUltimateFanActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 105;
    cUltimateFanActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Two points are passed with the damage between them, an order worth noting, because
    // exchanging the points would compile without complaint.
    void Set(cDynamicProp* prop, const COORD3& firstPoint, float damage, const COORD3& secondPoint) {
        mAction = 0;
        mProp = prop;
        mFirstPoint = firstPoint;
        mDamage = damage;
        mSecondPoint = secondPoint;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 1;
    cDynamicProp* mProp = nullptr;
    COORD3 mFirstPoint{0.0f, 0.0f, 0.0f};
    float mDamage = 0.0f;
    COORD3 mSecondPoint{0.0f, 0.0f, 0.0f};
};

class cZombieHealthChangeBroadcastEvent : public cFieldsBroadcastEvent<cZombieHealthChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 106;
    cZombieHealthChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The order of the arguments differs from the order of the members: the affected zombie comes
    // first, then the health, and the one who caused the change may be an actor or another zombie.
    cZombieHealthChangeBroadcastEvent(cZombieInfo* zombie, float health, cGameActor* actor, cZombieInfo* otherZombie,
                                      int32_t attackType, int32_t propId)
        : cFieldsBroadcastEvent(TYPE),
          mActor(actor),
          mOtherZombie(otherZombie),
          mZombie(zombie),
          mCurrentHealth(health),
          mAttackType(attackType),
          mPropID(propId) {}
    // Not without the zombie whose health changes.
    bool CanSend(cScene*) override { return mZombie != nullptr; }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mOtherZombie = nullptr;
    cZombieInfo* mZombie = nullptr;
    float mCurrentHealth = 0.0f;
    int32_t mAttackType = EVENT_ATTACK_TYPE_NONE;
    int32_t mPropID = -1;
};

// One class for many messages of the mission system, with a separate set of members for most
// actions. Which of them are sent depends on the action, so it has to come first, and a handler
// may rely only on the members of its own action.
class cMissionTriggerBroadcastEvent : public cFieldsBroadcastEvent<cMissionTriggerBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 108;
    static constexpr int32_t ACTION_NONE = 12;
    // A fixed field for the clock's saved state. SetSyncTime refuses a larger state instead of
    // cutting it, since part of a state could not be restored.
    static constexpr int32_t SYNC_TIME_BYTES = 16;
    static constexpr int32_t NAME_LENGTH = 64;
    cMissionTriggerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetInstance(int32_t player, uint32_t instanceNameHash) {
        mAction = 0;
        mPlayerId = player;
        mInstanceNameHash = instanceNameHash;
    }
    void Set(cGameActor* actor, cGameActor* npc);
    // Has the conditional action before the action, while SetActions takes them the other way
    // round. Both are of the same type, so the compiler would not notice a mix-up.
    void SetKind2(cGameActor* actor, cGameActor* npc, cMissionAction* conditionalAction, cMissionAction* action);
    // Kinds 3 and 4 only; any other leaves the event as it is.
    void SetMission(int32_t player, int32_t kind, cMission* mission, int32_t firstFlag, int32_t secondFlag);
    // See the parameter order: the action first, then the conditional one, the reverse of
    // SetKind2.
    void SetActions(cMissionAction* action, cMissionAction* conditionalAction);
    void SetSafehouse(int32_t player, int32_t unloadLocation, int32_t loadLocation);
    void SetKind7(int32_t player, cGameActor* npc, cDynamicProp* prop, int32_t keyItem);
    // Action 8 only when the clock's saved state fits the field.
    void SetSyncTime(const uint8_t* clockState, int32_t size);
    // Shares its work with SetObjectiveKind10 through one private function, so the two messages
    // differ only in their action.
    void SetObjective(int32_t player, cMission* mission, cMissionAction* objective) {
        SetObjectiveKind(9, player, mission, objective);
    }
    void SetObjectiveKind10(int32_t player, cMission* mission, cMissionAction* objective) {
        SetObjectiveKind(10, player, mission, objective);
    }
    void SetEndingLevel(int32_t endingType, int32_t level);
    void SetEndingCinematic(int32_t endingType, const char* cinematicName);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = ACTION_NONE;
    uint32_t mInstanceNameHash = 0;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    cGameActor* mActor = nullptr;
    cGameActor* mNPC = nullptr;
    cMissionAction* mConditionalAction = nullptr;
    cMissionAction* mMissionAction = nullptr;
    // An objective is looked up within its mission, so this has to be read before mObjective.
    cMission* mMission = nullptr;
    bool mFlags[2] = {};
    int32_t mUnloadSafehouseLocation = 0;
    int32_t mLoadSafehouseLocation = 0;
    cDynamicProp* mProp = nullptr;
    int32_t mKeyItem = 0;
    // Copied as raw bytes, which is allowed for byte arrays. The receiver takes the contents as
    // the saved state of a clock and does not interpret them here.
    uint8_t mSyncTimeData[SYNC_TIME_BYTES] = {};
    cMissionAction* mObjective = nullptr;
    int32_t mEndingType = 0;
    bool mPlayEnding = false;
    int32_t mLevel = 0;
    char mCinematicName[NAME_LENGTH] = {};

private:
    void SetObjectiveKind(int32_t action, int32_t player, cMission* mission, cMissionAction* objective);
};

class cMissionManageBroadcastEvent : public cFieldsBroadcastEvent<cMissionManageBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 109;
    cMissionManageBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    // Null when the mission is not known on this machine, in which case the action has nothing to
    // act on.
    cMission* mMission = nullptr;
};

class cMissionActionExecuteBroadcastEvent : public cFieldsBroadcastEvent<cMissionActionExecuteBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 110;
    cMissionActionExecuteBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Raised only where the host decides; gathered into the mission-action batch.
    bool CanSend(cScene* scene) override;
    // The player is only a number here and may be 4 for none, so a handler has to check it before
    // using it as an index.
    void Set(cMissionAction* action, cMission* mission, int32_t player) {
        mMissionAction = action;
        mMission = mission;
        mPlayerId = player;
    }
    BROADCAST_EVENT_FIELDS;
    cMissionAction* mMissionAction = nullptr;
    cMission* mMission = nullptr;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
};

// A batch of MissionActionExecute records behind one header; the count says how many travel.
class cBulkMissionActionExecuteBroadcastEvent : public cFieldsBroadcastEvent<cBulkMissionActionExecuteBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 111;
    // Half as many as the batch of destroyed zombies. This is also the bound for a received count,
    // so it must be the same on all machines.
    static constexpr int32_t NUM_ENTRIES = 25;
    cBulkMissionActionExecuteBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // Only this many entries at the front of mEntries are sent; the others keep what they had.
    int32_t mNumData = 0;
    cMissionActionExecuteBroadcastEvent mEntries[NUM_ENTRIES];
};

class cMinigameZombieFactoryCreateBroadcastEvent
    : public cFieldsBroadcastEvent<cMinigameZombieFactoryCreateBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 112;
    static constexpr int32_t NAME_LENGTH = 64;
    cMinigameZombieFactoryCreateBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The seeds are the current ones of random streams 0 and 4.
    void Set(int32_t creatingPlayer, const char* warehouseName, int32_t populationCount);
    BROADCAST_EVENT_FIELDS;
    int32_t mCreatingPlayerId = EVENT_PLAYER_NONE;
    char mWarehouseName[NAME_LENGTH] = {};
    // The seeds let the receivers create the same zombies from their own random streams, so they
    // have to be taken when the event is filled, before either stream is used again.
    int32_t mAIRandomizerSeed = 0;
    int32_t mZombieRandomizerSeed = 0;
    int32_t mPopulationCount = 0;
};

class cZombieStartFadeOutBroadcastEvent : public cFieldsBroadcastEvent<cZombieStartFadeOutBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 113;
    // The default argument makes this the default constructor too, which the rebuild by type
    // needs. Explicit keeps a zombie pointer from turning into an event unnoticed.
    explicit cZombieStartFadeOutBroadcastEvent(cZombieInfo* zombie = nullptr)
        : cFieldsBroadcastEvent(TYPE), mZombie(zombie) {}
    // Nothing is sent without a zombie.
    bool CanSend(cScene*) override { return mZombie != nullptr; }
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie;
};

// The character's name travels in log dumps only.
class cCharacterLoadingBroadcastEvent : public cFieldsBroadcastEvent<cCharacterLoadingBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 114;
    static constexpr int32_t NAME_LENGTH = 64;
    cCharacterLoadingBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The flag does not become a field; it chooses the routing mode. A local-only event is
    // processed on this machine and not sent to the others.
    cCharacterLoadingBroadcastEvent(int32_t action, int32_t player, cGameActor* character, bool localOnly)
        : cFieldsBroadcastEvent(TYPE, localOnly ? BROADCAST_LOCAL_ONLY : BROADCAST_NORMAL),
          mAction(action),
          mPlayerId(player),
          mActor(character) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    cGameActor* mActor = nullptr;
    // Empty in a rebuilt event, because the name is not part of the binary form. Handlers identify
    // the character by mActor.
    char mName[NAME_LENGTH] = {};  // "null" in the dump without one
};

class cPropWeaponAnimBankLoadBroadcastEvent : public cFieldsBroadcastEvent<cPropWeaponAnimBankLoadBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 115;
    static constexpr int32_t FILENAME_LENGTH = 50;  // 49 characters and the terminator
    cPropWeaponAnimBankLoadBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The name is limited to 49 characters. It comes from a peer on the receiving side and names a
    // file, so it has to pass IsBareEventName before it becomes part of a path.
    void Set(const char* filename, int32_t player, int32_t slot);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 1;  // 0 with a file name
    char mFilename[FILENAME_LENGTH] = {};
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    int32_t mSlotId = -1;
};

class cTriggerVolumeActionBroadcastEvent : public cFieldsBroadcastEvent<cTriggerVolumeActionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 116;
    cTriggerVolumeActionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Fills the fields of action 0. The volume is common to both actions, while the actor and the
    // default action do not matter for action 1.
    void Set(cGameActor* actor, cTriggerVolumeProp* volume, int32_t defaultTriggerAction) {
        mAction = 0;
        mActor = actor;
        mTriggerVolume = volume;
        mDefaultTriggerAction = defaultTriggerAction;
    }
    // Keeps the flag of the volume's definition apart from the flag of the volume itself. Both are
    // bools next to each other, so their order in the call matters.
    void SetKind1(cTriggerVolumeProp* volume, bool definitionFlag, bool volumeFlag) {
        mAction = 1;
        mTriggerVolume = volume;
        mDefinitionFlag = definitionFlag;
        mVolumeFlag = volumeFlag;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    cTriggerVolumeProp* mTriggerVolume = nullptr;
    cGameActor* mActor = nullptr;       // action 0
    int32_t mDefaultTriggerAction = 0;  // action 0
    bool mDefinitionFlag = false;       // action 1
    bool mVolumeFlag = false;           // action 1
};

class cTriggerVolumeCreationBroadcastEvent : public cFieldsBroadcastEvent<cTriggerVolumeCreationBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 117;
    static constexpr int32_t NAME_LENGTH = 64;
    // The flags tell the reader which of the optional groups follow: the zombie with its pose, set
    // and rotation, the required prop, or the box with its height and corners. They have to be
    // read before those groups.
    static constexpr uint32_t FLAG_ZOMBIE = 0x20;
    static constexpr uint32_t FLAG_REQUIRED_PROP = 0x80;
    static constexpr uint32_t FLAG_BOX = 0x100;
    cTriggerVolumeCreationBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Gives the part every volume has. The setters for zombie, required prop and box add their
    // groups, so this one comes first, as it also takes the flags.
    void Set(const char* name, int32_t displayNameId, const COORD3& location, float radius, float innerRadius,
             uint32_t flags);
    void SetZombie(uint32_t poseHash, const char* zombieSetName, const QUAT& rotation);
    // A convenience for callers that have the text; the event itself keeps a hash, which
    // SetRequiredPropHash takes directly.
    void SetRequiredPropName(const char* name);
    void SetRequiredPropHash(uint32_t hash);
    // Exactly four corners, enforced by the array reference. Together with the height they replace
    // the radius as the shape of the volume.
    void SetBox(float height, const COORD3 (&corners)[4]);
    BROADCAST_EVENT_FIELDS;
    char mName[NAME_LENGTH] = {};
    int32_t mDisplayNameID = 0;
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    float mInnerRadius = 0.0f;
    cMissionAction* mMissionAction = nullptr;
    uint32_t mFlags = 0;
    float mHeight = 0.0f;
    COORD3 mVertex[4] = {};
    uint32_t mRequiredPropHashToActivate = 0;
    uint32_t mZombieAnimPoseHash = 0;
    char mZombieSetName[NAME_LENGTH] = {};
    QUAT mZombieRotation;
};

class cZombieSpawnAttachedToPropBroadcastEvent
    : public cFieldsBroadcastEvent<cZombieSpawnAttachedToPropBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 118;
    cZombieSpawnAttachedToPropBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cZombieInfo* zombie, cDynamicProp* prop) {
        mAction = 0;
        mZombie = zombie;
        mProp = prop;
    }
    // Set selects action 0, so the action has to be changed to 1 after that call and not before
    // it. Without action 1 the position would not be sent.
    void SetWithPosition(cZombieInfo* zombie, cDynamicProp* prop, const COORD3& position) {
        Set(zombie, prop);
        mAction = 1;
        mPositionOverride = position;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 2;
    cZombieInfo* mZombie = nullptr;
    cDynamicProp* mProp = nullptr;
    COORD3 mPositionOverride{0.0f, 0.0f, 0.0f};  // action 1
};

class cSetNPCLogicBroadcastEvent : public cFieldsBroadcastEvent<cSetNPCLogicBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 119;
    cSetNPCLogicBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Uses action 1 and the shared point. Kinds 4, 6 and 7 have no data beyond the NPC and leave
    // the point as it was.
    void SetGoTo(cGameActor* actor, const COORD3& point) {
        mAction = 1;
        mActor = actor;
        mPoint = point;
    }
    void SetKind4(cGameActor* npc) { SetKind(4, npc); }
    void SetKind6(cGameActor* npc) { SetKind(6, npc); }
    void SetKind7(cGameActor* npc) { SetKind(7, npc); }
    // The only setter here that fills all the scripted fields. The second actor may be null when
    // the animation involves just one.
    void SetScripted(cGameActor* npc, int32_t animState, const COORD3& point, float rotation, int32_t flags,
                     cGameActor* secondActor);
    BROADCAST_EVENT_FIELDS;
    // Unlike most actions it starts at -1, so it is the value itself and not "one past the last"
    // that marks an event without an action.
    int32_t mAction = -1;  // 255 on the wire
    cGameActor* mActor = nullptr;
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    int32_t mScriptedAnimState = 0;
    float mScriptedRot = 0.0f;
    int32_t mScriptedFlags = 0;
    cGameActor* mSecondActor = nullptr;

private:
    void SetKind(int32_t action, cGameActor* npc) {
        mAction = action;
        mActor = npc;
    }
};

// Names the player who was killed, the prop used and the actor who did it. Killer and prop may be
// null without making the event invalid, as not every death has them.
class cPlayerKilledBroadcastEvent : public cFieldsBroadcastEvent<cPlayerKilledBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 120;
    cPlayerKilledBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    cGameActor* mKiller = nullptr;
    bool mFlag = false;
};

class cHostBootBroadcastEvent : public cFieldsBroadcastEvent<cHostBootBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_HOST_BOOT;
    cHostBootBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // The starting value for the reason, the same as in cQuitOnlineBroadcastEvent.
    int32_t mLogoutReason = 15;
};

class cQuitOnlineBroadcastEvent : public cFieldsBroadcastEvent<cQuitOnlineBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 122;
    cQuitOnlineBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // A fully connected session stops taking the peers' events; a local quit goes to the online
    // object's quit cache instead of being sent.
    bool CanSend(cScene*) override;
    int32_t mLogoutReason = 15;
    // Starts as true and is known only to the machine that raises the event.
    bool mDeferred = true;  // the local flag: not sent
};

class cPlayerAttachmentToVehicleBroadcastEvent
    : public cFieldsBroadcastEvent<cPlayerAttachmentToVehicleBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 123;
    cPlayerAttachmentToVehicleBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    int32_t mSeatIndex = 0;
};

// At most five entries; action 1 carries them all, action 2 the first.
class cPropSyncCheckBroadcastEvent : public cFieldsBroadcastEvent<cPropSyncCheckBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 124;
    // A check compares only a few props at a time. With four 32-bit values and a position of three
    // floats an entry holds 28 bytes, so five hold 140 and stay well within the 255 an event may
    // have.
    static constexpr int32_t NUM_ENTRIES = 5;
    // What one machine believes about one prop. The receiver compares it with its own prop, so the
    // name and the definition are sent as hashes that can be compared directly.
    struct tEntry {
        int32_t mInstanceId = 0;
        uint32_t mInstanceNameHash = 0;
        uint32_t mItemDefHash = 0;
        float mDurability = 0.0f;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
    };
    cPropSyncCheckBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Needed before an event object is used for another round of checks, since AddEntry appends
    // and stops at five.
    void Reset();
    // False, changing nothing, once five entries are present.
    bool AddEntry(int32_t instanceId);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    // Entries at or beyond this count are stale or empty and must not be compared.
    int32_t mNumEntries = 0;
    tEntry mEntries[NUM_ENTRIES];
};

class cZombieSyncCheckBroadcastEvent : public cFieldsBroadcastEvent<cZombieSyncCheckBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 125;
    static constexpr int32_t NUM_ENTRIES = 5;
    // What one machine believes about one zombie. The fields are copies of values, not references,
    // so the receiver can compare them with its own zombie without changing anything.
    struct tEntry {
        int32_t mZombieIndex = 0;
        bool mActive = false;
        int32_t mBodyType = 0;
        int32_t mBoundShaderConstantSetIndex = 0;
        uint64_t mMeshDisabledFlag = 0;
        float mCurrentHealth = 0.0f;
        int32_t mOwningUser = EVENT_PLAYER_NONE;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        int32_t mState = 0;
    };
    cZombieSyncCheckBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Reset();
    // False, changing nothing, once five entries are present.
    bool AddEntry(int32_t zombieIndex);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    // The level the entries were taken in. Zombie indices are only comparable while both machines
    // are in the same one.
    int32_t mLevel = 0;
    int32_t mNumEntries = 0;
    tEntry mEntries[NUM_ENTRIES];
};

// Three references with fixed roles: who revives, with what, and who is revived. The constructor
// takes them in that order, and the two actors have the same type, so exchanging them would go
// unnoticed.
class cPlayerRevivalBroadcastEvent : public cFieldsBroadcastEvent<cPlayerRevivalBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 126;
    cPlayerRevivalBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cPlayerRevivalBroadcastEvent(cGameActor* reviving, cDynamicProp* prop, cGameActor* revived)
        : cFieldsBroadcastEvent(TYPE), mReviving(reviving), mProp(prop), mRevived(revived) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mReviving = nullptr;
    cDynamicProp* mProp = nullptr;
    cGameActor* mRevived = nullptr;
};

class cPlayerRevivalStepBroadcastEvent : public cFieldsBroadcastEvent<cPlayerRevivalStepBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 127;
    cPlayerRevivalStepBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // A whole-number percentage, so progress is sent in steps of one hundredth and not as a
    // precise time.
    int32_t mTimePercent = 0;
    bool mFlag = false;
    cGameActor* mActor = nullptr;
};

class cAudioOnVardoBroadcastEvent : public cFieldsBroadcastEvent<cAudioOnVardoBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 128;
    cAudioOnVardoBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cAudioOnVardoBroadcastEvent(cGameActor* actor, int32_t kind)
        : cFieldsBroadcastEvent(TYPE), mActor(actor), mAudioOnVardoType(kind) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    int32_t mAudioOnVardoType = 0;
};

// Sends the prop's placement and velocity along with the reference, so that the drop looks the
// same everywhere even if the actor stands slightly differently on the receiver.
class cPropDroppedOverShoulderBroadcastEvent : public cFieldsBroadcastEvent<cPropDroppedOverShoulderBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 129;
    cPropDroppedOverShoulderBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    bool mFlag = false;
};

class cWalkieTalkieBroadcastEvent : public cFieldsBroadcastEvent<cWalkieTalkieBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 130;
    static constexpr int32_t NAME_LENGTH = 64;
    cWalkieTalkieBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Action 0 means that no setter has been called, and such an event is not sent. This differs
    // from the classes where 0 is a real action.
    bool CanSend(cScene*) override { return mAction != 0; }
    void SetCall(int32_t userPlayer, const char* missionName, const char* phoneNodeName);
    // Adds the index at which the dialogue goes on. SetCall has no such argument, and the index
    // has no meaning there.
    void SetResume(int32_t userPlayer, const char* missionName, const char* phoneNodeName, int32_t resumeDialogIndex);
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 0;
    int32_t mUserPlayer = EVENT_PLAYER_NONE;
    int32_t mResumeDialogIndex = 0;       // action 3
    char mMissionName[NAME_LENGTH] = {};  // actions 1 and 3
    char mPhoneNodeName[NAME_LENGTH] = {};
};

// The five fields of a case file.
struct tCaseFileInfo {
    // Assigns a freshly built record, so every field returns to the initialiser given below, and a
    // field added later is covered without a change here.
    void Clear() { *this = tCaseFileInfo(); }
    int32_t mCaseEventType = 0;
    int32_t mCaseNumber = 0;
    int32_t mChapterNumber = 0;
    int32_t mCaseFailReason = 0;
    bool mShowSavePrompt = false;
};

// What a level switch is negotiated with.
struct tLevelSwitchInfo {
    int32_t mLevel = -1;
    // A borrowed pointer: the string has to live until the setter has used it. The event keeps its
    // own copy in mSpawnPoint and does not hold on to this one.
    const char* mSpawnPoint = "";
    cTriggerVolumeProp* mTriggerVolume = nullptr;
};

// What a tutorial negotiation carries.
struct tTutorialInfo {
    int32_t mTutorialType = -1;
    int32_t mStringId = 0;
    // Negative for no time limit given, so that 0 remains a usable value.
    float mTimer = -1.0f;
};

// The layout after the action, the operation type and the player depends on both. The setters
// take the player (0 to 3) and the action (0 to 6) first and leave the event as built otherwise.
class cNegotiateOperationBroadcastEvent : public cFieldsBroadcastEvent<cNegotiateOperationBroadcastEvent> {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_NEGOTIATE_OPERATION;
    static constexpr int32_t ACTION_NONE = 7;
    // One above the last operation type, 9. Start replaces it only when player and action are in
    // range.
    static constexpr int32_t OPERATION_NONE = 10;
    static constexpr int32_t OPERATION_CINEMATIC = 1;
    static constexpr int32_t NAME_LENGTH = 64;
    cNegotiateOperationBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Operation 6 waits for the session's connection mesh.
    bool CanSend(cScene*) override;
    // Takes the level switch by pointer, so a request can be made without one.
    // mIsLevelSwitchInfoValid then tells the receiver whether the level, spawn point and volume
    // mean anything.
    void SetRequest(int32_t player, int32_t action, const tLevelSwitchInfo* levelSwitch, bool onVehicle);
    void SetCinematic(int32_t player, int32_t action);
    void SetKind2(int32_t player, int32_t action, const tTutorialInfo* tutorial);
    void SetKind3(int32_t player, int32_t action, const tCaseFileInfo* caseFile);
    void SetKind4(int32_t player, int32_t action, cTriggerVolumeProp* volume);
    // The operation type is fixed and there is no further data, so the result of Start needs no
    // attention: when it refuses, the event simply stays as it was built.
    void SetKind5(int32_t player, int32_t action) { Start(player, action, 5); }
    // Stands for operation 6, and SetKindB for 7, so the letters do not follow the numbers of the
    // setters around them.
    void SetKindA(int32_t player, int32_t action) { Start(player, action, 6); }
    void SetKindB(int32_t player, int32_t action) { Start(player, action, 7); }
    void SetKind8(int32_t player, int32_t action) { Start(player, action, 8); }
    void SetKind9(int32_t player, int32_t action) { Start(player, action, 9); }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = ACTION_NONE;
    int32_t mOpType = OPERATION_NONE;
    int32_t mPlayerId = EVENT_PLAYER_NONE;
    bool mIsOnVehicle = false;
    // Must be read before the level switch fields, which mean something only when it is set.
    bool mIsLevelSwitchInfoValid = false;
    int32_t mLevel = -1;
    char mSpawnPoint[NAME_LENGTH] = {};
    cTriggerVolumeProp* mTriggerVolume = nullptr;
    int32_t mTutorialType = -1;
    int32_t mStringId = 0;
    float mTimer = -1.0f;
    // Plays the same part for mCaseFileInfo as mIsLevelSwitchInfoValid does for the level switch.
    bool mIsCaseFileInfoValid = false;
    tCaseFileInfo mCaseFileInfo;
    bool mIsSaveGameTriggerVolumePropValid = false;
    bool mFlags[2] = {};

private:
    // False, changing nothing, for a player outside 0 to 3 or an action outside 0 to 6.
    bool Start(int32_t player, int32_t action, int32_t opType);
};

class cEnemyTargetChangeBroadcastEvent : public cFieldsBroadcastEvent<cEnemyTargetChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 134;
    static constexpr int32_t NUM_TARGET_FLAGS = 7;
    // A zombie's target record.
    struct tTarget {
        // A target is a zombie or an actor, each with its own pointer. There is no kind field as
        // in tEventObjectRef, so both have to be looked at.
        cZombieInfo* mZombie = nullptr;
        cGameActor* mActor = nullptr;
        bool mFlags[NUM_TARGET_FLAGS] = {};
        COORD3 mLastKnownPosition{0.0f, 0.0f, 0.0f};
        float mLastKnownTime = 0.0f;
        float mLastUnknownTime = 0.0f;
    };
    cEnemyTargetChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cZombieInfo* zombie, const tTarget& target) {
        // The zombie whose target changes, not to be confused with the zombie inside the target
        // record, which is the one being aimed at.
        mZombie = zombie;
        // Copies the whole record, flags and remembered position included, so later changes to the
        // caller's record do not reach the event.
        mNewTarget = target;
    }
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    tTarget mNewTarget;
};

class cElkhornBroadcastEvent : public cFieldsBroadcastEvent<cElkhornBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 135;
    cElkhornBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetRing(int32_t aiSeed, int32_t renderSeed, int32_t player, int32_t zombiesInRing, int32_t averageZombies,
                 int32_t fatZombies);
    BROADCAST_EVENT_FIELDS;
    // Decides between two layouts: a single index, or a ring with its seeds, player and zombie
    // numbers. It has to be read before either.
    int32_t mType = 0;  // 0 an index, 1 a ring
    int32_t mIndex = 0;
    // Together with the render seed it lets every machine build the same ring from random numbers,
    // so the individual zombies need not be sent.
    int32_t mAIRandomizerSeed = 0;
    int32_t mRenderRandomizerSeed = 0;
    int32_t mPlayerIDX = EVENT_PLAYER_NONE;
    int32_t mNumZombiesInRing = 0;
    int32_t mNumAverageZombies = 0;
    int32_t mNumFatZombies = 0;
};

// Carries nothing; the dispatch builds it in place.
class cDebugBroadcastEvent : public cFieldsBroadcastEvent<cDebugBroadcastEvent> {
public:
    // As no field is read or written, a valid event of this type is exactly one byte long, its
    // header.
    static constexpr int32_t TYPE = BROADCAST_TYPE_DEBUG;
    cDebugBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    template <class tArchive>
    void Fields(tArchive&) {}
};

class cSyncZombieDeadPoseBroadcastEvent : public cFieldsBroadcastEvent<cSyncZombieDeadPoseBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 137;
    cSyncZombieDeadPoseBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Always sent; Local-only in the minigame arena while the running minigame is in state 4 or 5.
    bool CanSend(cScene* scene) override;
    BROADCAST_EVENT_FIELDS;
    cZombieInfo* mZombie = nullptr;
    // Sent as a number, so a receiver has to check it before using it to select a pose.
    int32_t mPose = 0;
};

class cAutoVardoPropSyncCheckBroadcastEvent : public cFieldsBroadcastEvent<cAutoVardoPropSyncCheckBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 138;
    cAutoVardoPropSyncCheckBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    bool mSyncSuccesful = true;
};

// The duration and the freeze values travel as half bit patterns, handed on unchanged.
class cTimedEffectBroadcastEvent : public cFieldsBroadcastEvent<cTimedEffectBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 139;
    // The only effect that carries the two freeze values. For others they stay 0 and the effect
    // type, which comes first, keeps the reader from expecting them.
    static constexpr int32_t EFFECT_FREEZE = 1;
    cTimedEffectBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Takes an ordinary float and stores it as a half bit pattern, so a little precision is lost
    // on the sender already. All machines, the sender included, then have the same value.
    void Set(cZombieInfo* zombie, cGameActor* actor, float duration, cBaseItem* itemDefinition);
    void SetFreeze(cZombieInfo* zombie, cGameActor* actor, float duration, float freezeRate, float frozenLevel,
                   cBaseItem* itemDefinition);
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    cBaseItem* mItemDefinition = nullptr;
    int32_t mEffectType = 0;
    // A bit pattern and not a number of seconds: in IEEE half precision 0x3C00 is 1.0. Comparing
    // or adding these integers gives nothing useful until they are converted back to a float.
    uint16_t mEffectDuration = 0;
    uint16_t mFreezeRate = 0;   // freezing only
    uint16_t mFrozenLevel = 0;  // freezing only
};

class cTickerBroadcastEvent : public cFieldsBroadcastEvent<cTickerBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 140;
    cTickerBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Sends the id of a string and not its text, so every machine can show the message in its own
    // language.
    void Set(int32_t stringId, float duration) {
        mString = stringId;
        mDuration = duration;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mString = 0;
    float mDuration = 0.0f;
};

class cPokerWinPercentBroadcastEvent : public cFieldsBroadcastEvent<cPokerWinPercentBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 141;
    cPokerWinPercentBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(const float (&percentages)[NUM_POKER_SEATS]) {
        // The array parameter has exactly as many elements as the loop copies, since both use
        // NUM_POKER_SEATS.
        for (int32_t i = 0; i < NUM_POKER_SEATS; ++i) mWinPercent[i] = percentages[i];
    }
    BROADCAST_EVENT_FIELDS;
    float mWinPercent[NUM_POKER_SEATS] = {};
};

class cGiantWheelSyncBroadcastEvent : public cFieldsBroadcastEvent<cGiantWheelSyncBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 142;
    cGiantWheelSyncBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Speed and variance are decided once and sent, so all machines turn the wheel from the same
    // two values.
    void Set(float maxAngularSpeed, int32_t variance) {
        mMaxAngularSpeed = maxAngularSpeed;
        mVariance = variance;
    }
    BROADCAST_EVENT_FIELDS;
    float mMaxAngularSpeed = 0.0f;
    int32_t mVariance = 0;
};

class cGateHackSyncBroadcastEvent : public cFieldsBroadcastEvent<cGateHackSyncBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 143;
    cGateHackSyncBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // The new count itself and not a difference, so receiving the event twice leaves the same
    // result as receiving it once.
    int32_t mNewCount = 0;
};

class cSyncRandomSeedsBroadcastEvent : public cFieldsBroadcastEvent<cSyncRandomSeedsBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 144;
    cSyncRandomSeedsBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The host's seeds win; a client never sends its own.
    bool CanSend(cScene*) override;
    // The current seeds of random streams 0, 4 and 1.
    void Fill();
    BROADCAST_EVENT_FIELDS;
    // The three seeds belong to streams 0, 4 and 1 in that order. All have to be taken at the same
    // moment, since a stream that is used in between would be ahead of the others on the receiver.
    int32_t mAIRandomizerSeed = 0;
    int32_t mZombieRandomizerSeed = 0;
    int32_t mRenderRandomizerSeed = 0;
};

class cMicrogameActivateConfirmBroadcastEvent : public cFieldsBroadcastEvent<cMicrogameActivateConfirmBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 145;
    cMicrogameActivateConfirmBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    cMicrogameActivateConfirmBroadcastEvent(cGameActor* actor, cDynamicProp* prop)
        : cFieldsBroadcastEvent(TYPE), mActor(actor), mProp(prop) {}
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;
};

class cSetActorAbsTransModePositionBroadcastEvent
    : public cFieldsBroadcastEvent<cSetActorAbsTransModePositionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 146;
    cSetActorAbsTransModePositionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(const COORD3& position, cGameActor* actor) {
        mPosition = position;
        mActor = actor;
    }
    // Sets the flag and leaves the position alone, while Set stores a position and leaves the flag
    // alone. On a fresh event each therefore gives a clear message, but an object used for both
    // keeps traces of the first call.
    void SetFlagged(cGameActor* actor) {
        mActor = actor;
        mFlag = true;
    }
    BROADCAST_EVENT_FIELDS;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    cGameActor* mActor = nullptr;
    bool mFlag = false;
};

// Covers more than a dozen kinds of interaction. The type selects what travels besides the actor:
// a prop for some, a texture sub type for 11, and a position with its animation for 12, so it has
// to come first.
class cComboGarageInteractionBroadcastEvent : public cFieldsBroadcastEvent<cComboGarageInteractionBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 147;
    cComboGarageInteractionBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    int32_t mType = 0;
    cGameActor* mActor = nullptr;
    cDynamicProp* mProp = nullptr;               // types 1 to 6 and 11
    int32_t mTextureSubType = 0;                 // type 11
    COORD3 mAnimPlayPosition{0.0f, 0.0f, 0.0f};  // type 12
    float mAnimPlayYRotation = 0.0f;
    int32_t mAnimState = 62;
};

class cMicrogameAnimBroadcastEvent : public cFieldsBroadcastEvent<cMicrogameAnimBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 148;
    cMicrogameAnimBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // Says which game the next two numbers belong to; the event and its argument cannot be
    // interpreted without it.
    int32_t mMicrogameType = 0;
    int32_t mAnimEvent = 0;
    int32_t mArg = 0;
};

class cGunshipDestroyGeoBroadcastEvent : public cFieldsBroadcastEvent<cGunshipDestroyGeoBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 149;
    cGunshipDestroyGeoBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void SetKind0(int32_t geoIndex) { SetGeo(0, geoIndex); }
    void SetKind1(int32_t geoIndex) { SetGeo(1, geoIndex); }
    void SetTrail(const COORD3& begin, const COORD3& end) {
        // Puts the routing back to normal, as SetGeo does too. A sender that wants another mode
        // has to set it after the setter, or it will be overwritten.
        mRoutingMode = BROADCAST_NORMAL;
        mAction = 2;
        mTrailBegin = begin;
        mTrailEnd = end;
    }
    BROADCAST_EVENT_FIELDS;
    int32_t mAction = 3;
    int32_t mGeoIndex = 0;
    COORD3 mTrailBegin{0.0f, 0.0f, 0.0f};
    COORD3 mTrailEnd{0.0f, 0.0f, 0.0f};  // "mTrailBegin" on the wire too

private:
    // Actions 0 and 1 both concern one piece of geometry and differ only in the action. The index
    // is not checked here, so the handler has to compare it with its own table.
    void SetGeo(int32_t action, int32_t geoIndex) {
        mRoutingMode = BROADCAST_NORMAL;
        mAction = action;
        mGeoIndex = geoIndex;
    }
};

// No member records which setter was used, so a receiver has only the values to go by. Each setter
// fills the boss and its own part and leaves the rest at the defaults, which is why a new event
// should be used for each change.
class cBossStateChangeBroadcastEvent : public cFieldsBroadcastEvent<cBossStateChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 152;
    cBossStateChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(cGameActor* boss, int32_t newState) {
        mBoss = boss;
        mNewState = newState;
    }
    void SetTarget(cGameActor* boss, cGameActor* target) {
        mBoss = boss;
        mTarget = target;
    }
    // Goes together with a flag, unlike the other two setters; neither the state nor the target is
    // touched.
    void SetTime(cGameActor* boss, float time, bool flag) {
        mBoss = boss;
        mTime = time;
        mFlag = flag;
    }
    BROADCAST_EVENT_FIELDS;
    cGameActor* mBoss = nullptr;
    cGameActor* mTarget = nullptr;
    int32_t mNewState = 0;
    float mTime = 0.0f;
    bool mFlag = false;
};

class cMicroGameSetLevelBroadcastEvent : public cFieldsBroadcastEvent<cMicroGameSetLevelBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 153;
    cMicroGameSetLevelBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    BROADCAST_EVENT_FIELDS;
    // Selects the game the level is meant for; the level alone would be ambiguous.
    int32_t mMGT = 0;
    int32_t mLevel = 0;
};

// The audio event is rebuilt from its name on every machine.
class cPlayNPCAudioEventDataBroadcastEvent : public cFieldsBroadcastEvent<cPlayNPCAudioEventDataBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 154;
    static constexpr int32_t NAME_LENGTH = 64;
    cPlayNPCAudioEventDataBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The name is copied into the event, since the receiver cannot use anything that exists only
    // on the sender.
    void Set(cGameActor* actor, const char* audioEventName, float delay);
    BROADCAST_EVENT_FIELDS;
    cGameActor* mActor = nullptr;
    char mAudioString[NAME_LENGTH] = {};
    // A wait before the sound starts, 0 for none.
    float mDelay = 0.0f;
};

class cPostWatchMovieInTheatreBroadcastEvent : public cFieldsBroadcastEvent<cPostWatchMovieInTheatreBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 155;
    cPostWatchMovieInTheatreBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    void Set(bool flag) { mWatchedMovieCompletely = flag; }
    BROADCAST_EVENT_FIELDS;
    bool mWatchedMovieCompletely = false;
};

class cQueenBeeBehaviourChangeBroadcastEvent : public cFieldsBroadcastEvent<cQueenBeeBehaviourChangeBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 156;
    cQueenBeeBehaviourChangeBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // Selects behaviour 3 and SetWithActor4 behaviour 4; both concern an actor. The three setters
    // with a point cover 0, 1 and 6, so the behaviour tells the receiver whether to look at mActor
    // or at mPosition.
    void Set(cDynamicProp* prop, cGameActor* actor) { SetActor(3, prop, actor); }
    void SetWithActor4(cDynamicProp* prop, cGameActor* actor) { SetActor(4, prop, actor); }
    void SetWithPoint(cDynamicProp* prop, const COORD3& point) { SetPoint(0, prop, point); }
    void SetWithPoint6(cDynamicProp* prop, const COORD3& point) { SetPoint(6, prop, point); }
    void SetWithPoint1(cDynamicProp* prop, const COORD3& point) { SetPoint(1, prop, point); }
    BROADCAST_EVENT_FIELDS;
    cDynamicProp* mProp = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mBehaviour = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};

private:
    // Does not clear the position, and SetPoint does not clear the actor, so the member that does
    // not belong to the behaviour may hold an old value and has to be ignored.
    void SetActor(int32_t behaviour, cDynamicProp* prop, cGameActor* actor) {
        mBehaviour = behaviour;
        mProp = prop;
        mActor = actor;
    }
    void SetPoint(int32_t behaviour, cDynamicProp* prop, const COORD3& point) {
        mBehaviour = behaviour;
        mProp = prop;
        mPosition = point;
    }
};

class cRemotePlayerReadyBroadcastEvent : public cFieldsBroadcastEvent<cRemotePlayerReadyBroadcastEvent> {
public:
    static constexpr int32_t TYPE = 157;
    cRemotePlayerReadyBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {}
    // The flag is stored as mShow, so true asks the receiver to show the state and false to take
    // it away.
    void Set(bool flag) { mShow = flag; }
    BROADCAST_EVENT_FIELDS;
    bool mShow = false;
};

// ---- The type table ----
// One row per type, in type order: its number, its name and its class. A class that serves several
// types is built with the type of its row.
// clang-format off
#define BROADCAST_EVENT_TYPES(X) \
    X(0, "NetMessage", cNetMessageBroadcastEvent) \
    X(1, "ZombieHitActorEvent", cZombieHitActorBroadcastEvent) \
    X(2, "PlayerEnterExitVehicle", cPlayerEnterExitVehicleBroadcastEvent) \
    X(3, "TriggerVolumeEntered", cTriggerVolumeEnteredBroadcastEvent) \
    X(4, "DoorInteraction", cDoorInteractionBroadcastEvent) \
    X(5, "SwapPropState", cSwapPropStateBroadcastEvent) \
    X(6, "PlayerAttachToObjectData", cPlayerAttachToObjectDataBroadcastEvent) \
    X(7, "UpdatePropAttachmentData", cUpdatePropAttachmentDataBroadcastEvent) \
    X(8, "ReloadGun", cDynamicPropBroadcastEvent) \
    X(9, "GunShotFired", cGunShotFiredBroadcastEvent) \
    X(10, "ExplosiveExplode", cExplosiveExplodeBroadcastEvent) \
    X(11, "ZombieTakingDamage", cZombieTakingDamageBroadcastEvent) \
    X(12, "ZombieKilledByBladcycle", cZombieKilledByBladcycleBroadcastEvent) \
    X(13, "ZombieExplodeLimbs", cZombieExplodeLimbsBroadcastEvent) \
    X(14, "ZombieActorInteract", cZombieActorInteractBroadcastEvent) \
    X(15, "VehicleFlip", cDynamicPropBroadcastEvent) \
    X(16, "PlayerHealthChange", cPlayerHealthChangeBroadcastEvent) \
    X(17, "PropCreationRequest", cPropCreationRequestBroadcastEvent) \
    X(18, "MinigameAction", cMinigameActionBroadcastEvent) \
    X(19, "MinigamePointsChange", cMinigamePointsChangeBroadcastEvent) \
    X(20, "AttachPushableToPlayer", cAttachPropToPlayerBroadcastEvent) \
    X(21, "AttachZombieToMoveable", cAttachZombieToMoveableBroadcastEvent) \
    X(22, "PlayerCycleItems", cPlayerCycleItemsBroadcastEvent) \
    X(23, "InventorySync", cInventorySyncBroadcastEvent) \
    X(24, "ProjectileIsCollidingWithZombie", cProjectileIsCollidingWithZombieBroadcastEvent) \
    X(25, "PropAction", cPropActionBroadcastEvent) \
    X(26, "PropThrown", cPropThrownBroadcastEvent) \
    X(27, "StaticPropDestroyed", cStaticPropDestroyedBroadcastEvent) \
    X(28, "PropBreakage", cPropBreakageBroadcastEvent) \
    X(29, "PropIDFreed", cPropIDFreedBroadcastEvent) \
    X(30, "RecycleQueueSync", cRecycleQueueSyncBroadcastEvent) \
    X(31, "LaunchProjectile", cLaunchProjectileBroadcastEvent) \
    X(32, "AttachBasicMobilePropToPlayer", cAttachPropToPlayerBroadcastEvent) \
    X(33, "ZombieConstraint", cZombieConstraintBroadcastEvent) \
    X(34, "SpawnNPC", cSpawnNPCBroadcastEvent) \
    X(35, "DestroyNPC", cDestroyNPCBroadcastEvent) \
    X(36, "AttachToNPC", cAttachToNPCBroadcastEvent) \
    X(37, "CreateZombie", cCreateZombieBroadcastEvent) \
    X(38, "DestroyZombie", cDestroyZombieBroadcastEvent) \
    X(39, "BulkDestroyZombie", cBulkDestroyZombieBroadcastEvent) \
    X(40, "HamstroBallAction", cHamstroBallActionBroadcastEvent) \
    X(41, "MinigameHatPlaced", cMinigameHatPlacedBroadcastEvent) \
    X(42, "ZombieTankHoseEvent", cDynamicPropBitfieldBroadcastEvent) \
    X(43, "MinigameTankAction", cMinigameTankActionBroadcastEvent) \
    X(44, "MinigameWheelbarrowCollisionArbitration", cMinigameWheelbarrowCollisionArbitrationBroadcastEvent) \
    X(45, "MinigameBountyHunterEvent", cMinigameBountyHunterBroadcastEvent) \
    X(46, "CreateCombinationProp", cCreateCombinationPropBroadcastEvent) \
    X(47, "CreatePropAndAttachToPlayer", cCreatePropAndAttachToPlayerBroadcastEvent) \
    X(48, "PlayHighLevelEffects", cPlayHighLevelEffectsBroadcastEvent) \
    X(49, "PlayerPutOnClothing", cPlayerPutOnClothingBroadcastEvent) \
    X(50, "PlayerInteractWithComboStation", cPlayerInteractWithComboStationBroadcastEvent) \
    X(51, "PlayCinematic", cPlayCinematicBroadcastEvent) \
    X(52, "VideoAction", cVideoActionBroadcastEvent) \
    X(53, "ZombieGrappledVictim", cZombieGrappledVictimBroadcastEvent) \
    X(54, "KCEvent", cKCBroadcastEvent) \
    X(55, "DivaMinigame", cDivaMinigameBroadcastEvent) \
    X(56, "KCFireworks", cKCFireworksBroadcastEvent) \
    X(57, "BossMinigame", cBossMinigameBroadcastEvent) \
    X(58, "CreateAndThrowProp", cCreateAndThrowPropBroadcastEvent) \
    X(59, "CreateAndLaunchProp", cCreateAndLaunchPropBroadcastEvent) \
    X(60, "AttachPropToZombie", cAttachPropToZombieBroadcastEvent) \
    X(61, "DetachPropFromZombie", cDetachPropFromZombieBroadcastEvent) \
    X(62, "CreatePropAndAttachToZombie", cCreatePropAndAttachToZombieBroadcastEvent) \
    X(63, "PlayerHoldZombie", cPlayerHoldZombieBroadcastEvent) \
    X(64, "CannonSetActive", cDynamicPropBitfieldBroadcastEvent) \
    X(65, "ShootingGalleryEvent", cShootingGalleryBroadcastEvent) \
    X(66, "PikeEvent", cPikeBroadcastEvent) \
    X(67, "LawnmowerEvent", cLawnmowerBroadcastEvent) \
    X(68, "PlayerGainsMoney", cPlayerGainsMoneyBroadcastEvent) \
    X(69, "ActorHitActor", cActorHitActorBroadcastEvent) \
    X(70, "BlobHitActor", cBlobHitActorBroadcastEvent) \
    X(71, "ActorClearPendingHit", cActorBroadcastEvent) \
    X(72, "ActorScriptInfo", cActorScriptInfoBroadcastEvent) \
    X(73, "ClearScriptInfo", cActorBroadcastEvent) \
    X(74, "PartnerScriptInfo", cPartnerScriptInfoBroadcastEvent) \
    X(75, "ClearPartnerScriptInfo", cActorPairBroadcastEvent) \
    X(76, "ActorAnimPartner", cActorAnimPartnerBroadcastEvent) \
    X(77, "ActorClearAnimPartner", cActorPairBroadcastEvent) \
    X(78, "ActorActorCollisionGroup", cActorActorCollisionGroupBroadcastEvent) \
    X(79, "PrepForPlayerPropAttachment", cPrepForPlayerPropAttachmentBroadcastEvent) \
    X(80, "DelayedActivationActivate", cDelayedActivationActivateBroadcastEvent) \
    X(81, "LevelTransition", cLevelTransitionBroadcastEvent) \
    X(82, "ZombieInteractWithObject", cZombieInteractWithObjectBroadcastEvent) \
    X(83, "BossBattleAction", cBossBattleActionBroadcastEvent) \
    X(84, "StopCinematic", cStopCinematicBroadcastEvent) \
    X(85, "SurvivorEventData", cSurvivorEventDataBroadcastEvent) \
    X(86, "TrackZombifiedSurvivor", cTrackZombifiedSurvivorBroadcastEvent) \
    X(87, "MicroGameActivate", cMicroGameActivateBroadcastEvent) \
    X(88, "StartTestOfStrength", cStartTestOfStrengthBroadcastEvent) \
    X(89, "DynamicPropTakeDamage", cDynamicPropTakeDamageBroadcastEvent) \
    X(90, "MachineActivate", cMachineActivateBroadcastEvent) \
    X(91, "SlotMachineHugeBlackjack", cSlotMachineHugeBlackjackBroadcastEvent) \
    X(92, "SlotMachineHugeVideoPoker", cSlotMachineHugeVideoPokerBroadcastEvent) \
    X(93, "SlotMachineHugeSlots", cSlotMachineHugeSlotsBroadcastEvent) \
    X(94, "SlotMachineHugeRoulette", cSlotMachineHugeRouletteBroadcastEvent) \
    X(95, "PawnShopDisplayActivate", cPawnShopDisplayActivateBroadcastEvent) \
    X(96, "PropEngagment", cPropEngagmentBroadcastEvent) \
    X(97, "BulletHitDynamicProp", cBulletHitDynamicPropBroadcastEvent) \
    X(98, "PokerAttachProp", cPokerAttachPropBroadcastEvent) \
    X(99, "PokerAttachNpc", cPokerAttachNpcBroadcastEvent) \
    X(100, "PokerAction", cPokerActionBroadcastEvent) \
    X(101, "SetPropAudioADSRStatus", cSetPropAudioADSRStatusBroadcastEvent) \
    X(102, "HangmanNooseAction", cHangmanNooseActionBroadcastEvent) \
    X(103, "HangmanDisarm", cHangmanDisarmBroadcastEvent) \
    X(104, "GrellPosedZombie", cGrellPosedZombieBroadcastEvent) \
    X(105, "UltimateFanAction", cUltimateFanActionBroadcastEvent) \
    X(106, "ZombieHealthChange", cZombieHealthChangeBroadcastEvent) \
    X(107, "SyncPoint", cSyncPointBroadcastEvent) \
    X(108, "MissionTrigger", cMissionTriggerBroadcastEvent) \
    X(109, "MissionManage", cMissionManageBroadcastEvent) \
    X(110, "MissionActionExecute", cMissionActionExecuteBroadcastEvent) \
    X(111, "BulkMissionActionExecute", cBulkMissionActionExecuteBroadcastEvent) \
    X(112, "MinigameZombieFactoryCreate", cMinigameZombieFactoryCreateBroadcastEvent) \
    X(113, "ZombieStartFadeOut", cZombieStartFadeOutBroadcastEvent) \
    X(114, "CharacterLoading", cCharacterLoadingBroadcastEvent) \
    X(115, "PropWeaponAnimBankLoad", cPropWeaponAnimBankLoadBroadcastEvent) \
    X(116, "TriggerVolumeAction", cTriggerVolumeActionBroadcastEvent) \
    X(117, "TriggerVolumeCreation", cTriggerVolumeCreationBroadcastEvent) \
    X(118, "ZombieSpawnAttachedToProp", cZombieSpawnAttachedToPropBroadcastEvent) \
    X(119, "SetNPCLogic", cSetNPCLogicBroadcastEvent) \
    X(120, "PlayerKilled", cPlayerKilledBroadcastEvent) \
    X(121, "HostBoot", cHostBootBroadcastEvent) \
    X(122, "QuitOnline", cQuitOnlineBroadcastEvent) \
    X(123, "PlayerAttachmentToVehicle", cPlayerAttachmentToVehicleBroadcastEvent) \
    X(124, "PropSyncCheck", cPropSyncCheckBroadcastEvent) \
    X(125, "ZombieSyncCheck", cZombieSyncCheckBroadcastEvent) \
    X(126, "PlayerRevival", cPlayerRevivalBroadcastEvent) \
    X(127, "PlayerRevivalStep", cPlayerRevivalStepBroadcastEvent) \
    X(128, "AudioOnVardo", cAudioOnVardoBroadcastEvent) \
    X(129, "PropDroppedOverShoulder", cPropDroppedOverShoulderBroadcastEvent) \
    X(130, "WalkieTalkie", cWalkieTalkieBroadcastEvent) \
    X(131, "NPCPartyEvent", cNPCPartyBroadcastEvent) \
    X(132, "NegotiateOperation", cNegotiateOperationBroadcastEvent) \
    X(133, "DayNightTransition", cDayNightTransitionBroadcastEvent) \
    X(134, "EnemyTargetChange", cEnemyTargetChangeBroadcastEvent) \
    X(135, "ElkhornEvent", cElkhornBroadcastEvent) \
    X(136, "DebugEvent", cDebugBroadcastEvent) \
    X(137, "SyncZombieDeadPoseEvent", cSyncZombieDeadPoseBroadcastEvent) \
    X(138, "AutoVardoPropSyncCheck", cAutoVardoPropSyncCheckBroadcastEvent) \
    X(139, "TimedEffectEvent", cTimedEffectBroadcastEvent) \
    X(140, "TickerEvent", cTickerBroadcastEvent) \
    X(141, "PokerWinPercent", cPokerWinPercentBroadcastEvent) \
    X(142, "GiantWheelSync", cGiantWheelSyncBroadcastEvent) \
    X(143, "GateHackSync", cGateHackSyncBroadcastEvent) \
    X(144, "SyncRandomSeeds", cSyncRandomSeedsBroadcastEvent) \
    X(145, "MicrogameActivateConfirm", cMicrogameActivateConfirmBroadcastEvent) \
    X(146, "SetActorAbsTransModePosition", cSetActorAbsTransModePositionBroadcastEvent) \
    X(147, "ComboGarageInteraction", cComboGarageInteractionBroadcastEvent) \
    X(148, "MicrogameAnimEvent", cMicrogameAnimBroadcastEvent) \
    X(149, "GunshipDestroyGeo", cGunshipDestroyGeoBroadcastEvent) \
    X(150, "SlotMachineDetachZombie", cDynamicPropBroadcastEvent) \
    X(151, "PropWeCareAbout", cDynamicPropBroadcastEvent) \
    X(152, "BossStateChange", cBossStateChangeBroadcastEvent) \
    X(153, "MicroGameSetLevel", cMicroGameSetLevelBroadcastEvent) \
    X(154, "PlayNPCAudioEventData", cPlayNPCAudioEventDataBroadcastEvent) \
    X(155, "PostWatchMovieInTheatre", cPostWatchMovieInTheatreBroadcastEvent) \
    X(156, "QueenBeeBehaviourChange", cQueenBeeBehaviourChangeBroadcastEvent) \
    X(157, "RemotePlayerReady", cRemotePlayerReadyBroadcastEvent)
// clang-format on

// The rebuild storage holds the largest class: at least the 1500 bytes of the original limit, more
// where 64-bit pointers and virtual tables grow a class (the bulk events embed 50 and 25 events).
#define BROADCAST_EVENT_SIZE(type, name, eventClass) sizeof(eventClass),
// Expands every table row into one sizeof, so the array has an entry per type and classes that
// serve several types appear several times, which does no harm to a search for the largest. A
// class added to the table is taken into account without any change here.
constexpr size_t BROADCAST_EVENT_CLASS_SIZES[] = {BROADCAST_EVENT_TYPES(BROADCAST_EVENT_SIZE)};
#undef BROADCAST_EVENT_SIZE
// Runs at compile time, so the storage can be an ordinary fixed array and no event class can
// outgrow it unnoticed.
constexpr size_t LargestBroadcastEventClass() {
    // Starting at the limit instead of 0 makes 1500 the lower bound of the result, even if every
    // class were smaller.
    size_t largest = BROADCAST_EVENT_OBJECT_LIMIT;
    for (size_t size : BROADCAST_EVENT_CLASS_SIZES) largest = size > largest ? size : largest;
    return largest;
}
// Adds 15 and divides by 16 before multiplying, which rounds up to the next multiple of the
// alignment: a largest class of 1500 bytes gives 1515 / 16 = 94, and 94 * 16 = 1504. A size that
// is a multiple already stays the same.
constexpr size_t BROADCAST_EVENT_BUFFER_SIZE = (LargestBroadcastEventClass() + BROADCAST_EVENT_ALIGNMENT - 1) /
                                               BROADCAST_EVENT_ALIGNMENT * BROADCAST_EVENT_ALIGNMENT;

// ---- Registry ----

// One entry per type: its name, and the construction and destruction of its class in the rebuild
// storage. The table is checked when it is compiled: 158 entries in type order, every class fitting
// the storage and built with the type of its entry.
struct tBroadcastEventClass {
    // Repeats the position of the entry in the table, which allows the compile-time check of the
    // order and passes the right type to classes that serve several.
    int32_t mType;
    const char* mName;
    // Builds the object in the given memory and allocates nothing. The storage must be large and
    // aligned enough for the class, which ConstructBroadcastEvent makes sure of before an event is
    // built.
    cBroadcastEvent* (*mConstruct)(void* storage);
    // Ends the object's life and leaves the memory to its owner, so the same storage can take the
    // next event. Calling delete on such an event would be wrong.
    void (*mDestroy)(cBroadcastEvent* event);
    // Lets an override be compared with the size of the rebuild storage before it is accepted.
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
// Has to be called for every event that ConstructBroadcastEvent or RebuildBroadcastEvent returned,
// before the storage is reused or released. Members such as names may own something that only the
// destructor gives back.
void DestroyBroadcastEventInPlace(cBroadcastEvent* event);

// Rebuilds an event of the envelope's type from exactly the envelope's length of bytes: the header
// byte, then Read. Null, with the log line every machine prints alike, for a type outside the table,
// fewer bytes than the length says, a read that overran or was refused, or one that consumed other
// than the length. OnReceived is the caller's, once its own checks have passed.
cBroadcastEvent* RebuildBroadcastEvent(cScene* scene, const tBroadcastMessage& envelope, const uint8_t* bytes,
                                       int32_t available, void* storage, size_t size);
