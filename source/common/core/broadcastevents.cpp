// The event base, the envelope and its wire form, the field encodings, the event classes of this
// core and the registry of the 158 types. Every byte an event is read from may come from a peer.
#include "source/common/core/broadcastevents.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"

namespace {

// A class with its own type constant is built by its default constructor; the generic class takes
// the type of its row.
template <class tEvent>
concept HasOwnType = requires {
    tEvent::TYPE;
};

// Gives the type a row's class will really carry: its own TYPE where it has one, otherwise the
// row's. EventClassesAreInTypeOrder compares the result with the row's position, so a row that
// names a class whose own TYPE belongs to another row stops the build.
template <class tEvent, int32_t TYPE>
constexpr int32_t ClassType() {
    // The untaken branch is discarded at compile time, which lets the generic classes, which have
    // no TYPE, go through the same template.
    if constexpr (HasOwnType<tEvent>)
        return tEvent::TYPE;
    else
        return TYPE;
}

// Builds the event inside storage that the caller owns, so nothing is allocated here. Placement
// new checks neither size nor alignment; ConstructBroadcastEvent tests both at run time before it
// calls this through the class record. The result is a base pointer, which is what DestroyEvent
// takes back.
template <class tEvent, int32_t TYPE>
cBroadcastEvent* ConstructEvent(void* storage) {
    // An event class with its own TYPE sets that type in its default constructor. A generic class
    // serves several rows, so it has to be told which one it stands for.
    if constexpr (HasOwnType<tEvent>)
        return new (storage) tEvent;
    else
        return new (storage) tEvent(TYPE);
}

// Ends the event's life without releasing its storage. The cast is valid only if the event was
// built as this same tEvent, which is why construction and destruction are stored side by side in
// one class record.
template <class tEvent>
void DestroyEvent(cBroadcastEvent* event) {
    static_cast<tEvent*>(event)->~tEvent();
}

// Builds one row of the class table at compile time. The two asserts tie each class to the fixed
// rebuild storage: an event that grows past the buffer, or needs a stricter alignment, fails here
// by name instead of overwriting memory while an event is rebuilt.
template <class tEvent, int32_t TYPE>
constexpr tBroadcastEventClass MakeEventClass(const char* name) {
    static_assert(sizeof(tEvent) <= BROADCAST_EVENT_BUFFER_SIZE, "an event class outgrows the rebuild storage");
    static_assert(alignof(tEvent) <= BROADCAST_EVENT_ALIGNMENT,
                  "an event class needs more than the storage's alignment");
    return {ClassType<tEvent, TYPE>(), name, &ConstructEvent<tEvent, TYPE>, &DestroyEvent<tEvent>, sizeof(tEvent)};
}

// Turns each entry of the type list into one row and brings its own trailing comma, so the list
// expands straight into an array initialiser. The macro is dropped right after use.
#define BROADCAST_EVENT_CLASS(type, name, eventClass) MakeEventClass<eventClass, type>(name),
// Indexed directly by event type, both in GetBroadcastEventClass and in GetTypeName. No search is
// made, so the order of the rows is part of the contract and is proved by the asserts below.
constexpr tBroadcastEventClass kEventClasses[] = {BROADCAST_EVENT_TYPES(BROADCAST_EVENT_CLASS)};
#undef BROADCAST_EVENT_CLASS

// Evaluated at compile time. For each position it requires that the class found there carries
// exactly that position as its type; two rows swapped by mistake would make both positions fail.
constexpr bool EventClassesAreInTypeOrder() {
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
        if (kEventClasses[type].mType != type || kEventClasses[type].mSize > BROADCAST_EVENT_BUFFER_SIZE) return false;
    }
    return true;
}
// The row count is checked apart from the order: the order check runs over
// NUM_BROADCAST_EVENT_TYPES positions and therefore needs at least that many rows, while surplus
// rows would go unnoticed by it.
static_assert(sizeof(kEventClasses) / sizeof(kEventClasses[0]) == NUM_BROADCAST_EVENT_TYPES,
              "the type table has one row per event type");
static_assert(EventClassesAreInTypeOrder(), "every row's class is built with the row's type");

// Indexed by routing mode, with the last name belonging to BROADCAST_SKIP_COMPLETELY, the upper
// bound that GetModeName tests. A new mode needs its name at the matching position.
const char* const kRoutingModeNames[] = {"Normal",    "Local-only",   "Net-only",
                                         "Host-only", "To-host-only", "Skip-Completely"};

}  // namespace

// ---- The envelope ----

void tBroadcastMessage::Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z,
                             bool isHostOrOffline) {
    // Starts from an empty envelope, then sets the flags from the routing mode and this machine's
    // role. The decisions must agree with ShouldSendToNetwork and IsProcessedLocally, which answer
    // the same questions from the event itself.
    Clear();
    // The type is shifted into its field and masked, so a value too large for the field cannot
    // disturb the other flags. Both local delivery flags start out set; the modes below take them
    // away where the event is not for this machine.
    mFlags = ((static_cast<uint32_t>(type) << TYPE_SHIFT) & TYPE_MASK) | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT;
    if (sendFlag & 1u) mFlags |= FLAG_FROM_SEND;
    // With a host-only event, the host delivers locally and sends, while a client does neither.
    // With a to-host-only event, the host keeps it local, while a client sends it and marks it as
    // not for local handling. The same mode thus gives opposite flags on the two sides.
    switch (routingMode) {
        case BROADCAST_NORMAL: mFlags |= FLAG_TO_NETWORK; break;
        case BROADCAST_LOCAL_ONLY: mFlags &= ~FLAG_TO_NETWORK; break;
        case BROADCAST_NET_ONLY: mFlags |= FLAG_TO_NETWORK | FLAG_NO_LOCAL; break;
        case BROADCAST_HOST_ONLY:
            if (isHostOrOffline)
                mFlags |= FLAG_TO_NETWORK;
            else
                mFlags &= ~(FLAG_TO_NETWORK | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT);
            break;
        case BROADCAST_TO_HOST_ONLY:
            if (isHostOrOffline)
                mFlags &= ~FLAG_TO_NETWORK;
            else
                mFlags |= FLAG_TO_NETWORK | FLAG_NO_LOCAL;
            break;
        case BROADCAST_SKIP_COMPLETELY: mFlags &= ~(FLAG_TO_NETWORK | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT); break;
        // An unknown mode adds no network flag and removes no local one, which leaves the event
        // local. IsProcessedLocally follows the same rule in its default case.
        default: break;
    }
    // The payload has not been written yet, so the length starts at 0 and has to be filled in once
    // the size of the event's bytes is known.
    SetLength(0);
    // The exact origin stands for an event without a place, so an event that really happens at (0,
    // 0, 0) is flagged in the same way. The coordinates are stored in either case.
    if (x == 0.0f && y == 0.0f && z == 0.0f) mFlags |= FLAG_NO_POSITION;
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
}

// Logs why an envelope was turned down and returns -1 for each reason, so that a reader can return
// the call's result directly. Any reason other than the two named ones is reported as a claimed
// length that does not fit the remaining bytes.
int32_t tBroadcastMessage::RefuseWire(int32_t reason, int32_t length, uint32_t flags, int32_t remaining) {
    // The type is taken from the raw flags word because the envelope has been refused and its
    // fields are not to be relied on. GetTypeName answers "invalid" for a number outside the
    // table, so the log line works for any value.
    const int32_t type = static_cast<int32_t>((flags & TYPE_MASK) >> TYPE_SHIFT);
    if (reason == WIRE_SHORT)
        dbLog("tBroadcastMessage::ReadFromWire() - %d bytes do not hold an envelope, discarding\n", length);
    else if (reason == WIRE_UNKNOWN_TYPE)
        dbLog("tBroadcastMessage::ReadFromWire() - unknown event type %d, discarding\n", type);
    else
        dbLog("tBroadcastMessage::ReadFromWire() - %s claims %d bytes of %d, discarding\n",
              cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type)), static_cast<int32_t>(flags & LENGTH_MASK),
              remaining);
    return -1;
}

// ---- The event base ----

void cBroadcastEvent::WriteHeader(cScene* scene, cPacketBuffer& buffer) {
    // The text form shows the user counted from 1 and the sequence as separate fields. The binary
    // form is the single low byte of mPacked, as StampHeader composed it. The event's own fields
    // follow in both forms through Write.
    if (buffer.GetMode() == cPacketBuffer::MODE_TEXT) {
        buffer.WriteSmall("U", GetHeaderUser() + 1);
        buffer.WriteSmall("S", GetHeaderSequence());
    } else {
        buffer.WriteSmall("mPacked", static_cast<int32_t>(mPacked & 0xFF));
    }
    Write(scene, buffer);
}

// Produces the readable form and does nothing on a binary buffer, where the same call would put
// real event bytes into the stream. The assertion afterwards requires some room to be left, since
// a dump that fills the buffer completely may have been cut.
void cBroadcastEvent::DumpText(cScene* scene, cPacketBuffer& buffer) {
    if (buffer.GetMode() != cPacketBuffer::MODE_TEXT) return;
    WriteHeader(scene, buffer);
    dbAssert(buffer.GetSizeRemaining() > 0 &&
             "oh oh - stomped memory - increase buffer size msg was initialized with!");
}

// Puts the sending user and the sequence number into the low byte of mPacked and leaves the bits
// above as they were. The assertions catch bad values in builds that keep them; the masks below
// hold the header to its byte in every build.
void cBroadcastEvent::StampHeader(int32_t user, int32_t sequence) {
    dbAssert(user >= 0 && user < (1 << NUM_USER_BITS) && "out of bounds - player id");
    dbAssert(sequence >= 0 && sequence < BROADCAST_SEQUENCE_COUNT && "out of bounds - seq num");
    // The user sits directly above the sequence bits. Masking with the count minus one works
    // because the sequence count is used here as a power of two, so sequence numbers wrap within
    // their field.
    uint32_t header = ((static_cast<uint32_t>(user) & 0x3) << MAX_NUM_SEQ_BITS) |
                      (static_cast<uint32_t>(sequence) & (BROADCAST_SEQUENCE_COUNT - 1));
    mPacked = (mPacked & ~0xFFu) | header;
}

// Copies how the event is routed, its type and its packed header, but no payload. Since the type
// is copied too, and DestroyBroadcastEventInPlace picks the destructor by type, both events should
// be of the same class.
void cBroadcastEvent::CopyHeader(const cBroadcastEvent& other) {
    mRoutingMode = other.mRoutingMode;
    mBroadcastType = other.mBroadcastType;
    mPacked = other.mPacked;
}

// Answers whether this machine puts the event on the wire. A host-only event leaves only from the
// host and a to-host-only event only from a client; local-only, skipped and unknown modes are
// never sent.
bool cBroadcastEvent::ShouldSendToNetwork(bool isHostOrOffline) const {
    switch (mRoutingMode) {
        case BROADCAST_NORMAL:
        case BROADCAST_NET_ONLY: return true;
        case BROADCAST_HOST_ONLY: return isHostOrOffline;
        case BROADCAST_TO_HOST_ONLY: return !isHostOrOffline;
        default: return false;
    }
}

// A mode outside the table is local only, as the envelope treats it.
bool cBroadcastEvent::IsProcessedLocally(bool isHostOrOffline) const {
    // Read together with ShouldSendToNetwork, this shows that a host-only event raised on a client
    // is neither sent nor handled, so it vanishes there. A to-host-only event raised on the host
    // is handled on the spot without any traffic.
    switch (mRoutingMode) {
        case BROADCAST_NET_ONLY:
        case BROADCAST_SKIP_COMPLETELY: return false;
        case BROADCAST_HOST_ONLY:
        case BROADCAST_TO_HOST_ONLY: return isHostOrOffline;
        default: return true;
    }
}

// Taking the type unsigned folds both ends of the range into one comparison: -1 cast to unsigned
// becomes a huge number and yields "invalid". The name comes from the built-in table, so a type
// whose class has been overridden keeps its name.
const char* cBroadcastEvent::GetTypeName(uint32_t type) {
    return type < static_cast<uint32_t>(NUM_BROADCAST_EVENT_TYPES) ? kEventClasses[type].mName : "invalid";
}

// The mode is signed, so both ends are tested before the table is indexed. Logging a damaged mode
// is therefore possible without a check by the caller.
const char* cBroadcastEvent::GetModeName(int32_t mode) {
    return mode >= 0 && mode <= BROADCAST_SKIP_COMPLETELY ? kRoutingModeNames[mode] : "bad broadcast";
}

// ---- Field encodings ----

namespace {

// A bounded string whose writer always ends it inside its bound; one that runs on is refused.
void ReadBoundedString(cPacketBuffer& buffer, const char* name, char* text, int32_t capacity) {
    // Two failures are told apart. If the bytes ran out, the buffer already carries that mark; if
    // the text is merely too long, the buffer has to be refused here. Neither stops the caller:
    // the fields after it are still read, and RebuildBroadcastEvent discards the event at the end.
    if (!buffer.ReadString(text, capacity) && !buffer.HasOverrun()) {
        dbLog("%s: text longer than %d bytes, discarding\n", name, capacity);
        buffer.Refuse();
    }
}

// The slot and kind of an actor reference; false for none, which is one byte.
bool ReadActorSlot(cPacketBuffer& buffer, int32_t& slot, int32_t& kind) {
    // The kind byte exists only when there is an actor. Reading it after the none value would
    // swallow the first byte of the next field and shift everything behind it.
    slot = buffer.ReadByte();
    if (slot == ACTOR_REF_NONE) return false;
    kind = buffer.ReadByte();
    return true;
}

}  // namespace

// Writes one byte for no actor, or two bytes for a slot and its kind. ReadActorSlot depends on
// exactly this difference in length.
void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor) {
    cEventReferences* references = GetEventReferences(scene);
    bool isNPC = false;
    // Without a scene's references, or without an actor, no lookup is made and the slot stays -1,
    // which the next test turns into the none value.
    int32_t slot = references && actor ? references->GetActorSlot(actor, isNPC) : -1;
    // A slot that equals or exceeds the none value could not be told from none in its byte, so it
    // is sent as none as well.
    if (slot < 0 || slot >= ACTOR_REF_NONE) {
        buffer.WriteSmall("Actr", ACTOR_REF_NONE);
        return;
    }
    buffer.WriteSmall("Actr", slot);
    // The label differs for the benefit of the dump; the value, 1 or 0, is the kind that
    // ReadActorRef compares with.
    if (isNPC)
        buffer.WriteSmall("NPC", 1);
    else
        buffer.WriteSmall("Hmn", 0);
}

// Resolves a reference to a player or an NPC of this scene. The bytes are consumed before the
// scene is consulted, so the position in the stream is the same whether or not the scene can
// resolve anything.
cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    if (!references) return nullptr;
    // The slot is checked here, so a peer's index never reaches the actor manager's assertion.
    if (kind == 0 && slot < MAX_EVENT_PLAYERS) return references->GetPlayer(slot);
    // Each kind has its own slot limit. A kind other than 0 or 1, or a slot beyond its limit,
    // gives null and does not refuse the event, so whoever handles the event has to expect a
    // missing actor.
    if (kind == 1 && slot < MAX_EVENT_NPCS) return references->GetNPC(slot);
    return nullptr;
}

// For fields that may hold nothing but an NPC. A reference to a human is read to its end, both
// bytes, and then resolves to null, so the following fields stay aligned.
cGameActor* ReadNpcRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references && kind == 1 && slot < MAX_EVENT_NPCS ? references->GetNPC(slot) : nullptr;
}

// The counterpart for fields that must hold a human player: an NPC reference is consumed in full
// and yields null.
cGameActor* ReadPlayerRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references && kind == 0 && slot < MAX_EVENT_PLAYERS ? references->GetPlayer(slot) : nullptr;
}

// A zombie travels as a 16-bit index into the zombie records. A missing zombie or missing
// references become ZOMBIE_REF_NONE, which ReadZombieRef turns back into null before it asks the
// scene.
void WriteZombieRef(cScene* scene, cPacketBuffer& buffer, const cZombieInfo* zombie) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t index = references && zombie ? references->GetZombieIndex(zombie) : ZOMBIE_REF_NONE;
    buffer.WriteUShort("Zmby", static_cast<uint32_t>(index));
}

// Reads the two bytes unconditionally and then resolves them. Null can mean that none was sent,
// that there is no scene to ask, or that the scene gave no record, and the three cases look alike
// to the caller.
cZombieInfo* ReadZombieRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t index = buffer.ReadUShort();
    if (index == ZOMBIE_REF_NONE) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetZombieInfo(index) : nullptr;
}

// Resolves an index that came out of a 13-bit field. The none value serves as mask and as sentinel
// at once, so the index can never exceed it, and a field with every bit set means no zombie.
cZombieInfo* ResolveZombieIndex13(cScene* scene, int32_t index) {
    index &= ZOMBIE_INDEX13_NONE;
    if (index == ZOMBIE_INDEX13_NONE) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetZombieInfo(index) : nullptr;
}

// Props are named by their full 32-bit instance id, with -1 for none, instead of a small slot. The
// receiver finds its own prop object by that id.
void WritePropRef(cScene* scene, cPacketBuffer& buffer, const cDynamicProp* prop) {
    cEventReferences* references = GetEventReferences(scene);
    buffer.WriteInt("DProp", references && prop ? references->GetPropInstanceId(prop) : -1);
}

// The id -1 ends the lookup at once. Any other id goes to the scene, which may hold no prop by
// that id any more, so null is an ordinary result here.
cDynamicProp* ReadPropRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t id = buffer.ReadInt();
    if (id == -1) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetPropByInstanceId(id) : nullptr;
}

// Writes a kind byte followed by the reference of that kind and nothing else. An unknown kind is
// written as none, so the reader never meets a kind for which it has no matching reader.
void WriteTargetRef(cScene* scene, cPacketBuffer& buffer, const tEventObjectRef& target) {
    switch (target.mKind) {
        case tEventObjectRef::KIND_ACTOR:
            buffer.WriteSmall("mType", tEventObjectRef::KIND_ACTOR);
            WriteActorRef(scene, buffer, target.mActor);
            break;
        case tEventObjectRef::KIND_ZOMBIE:
            buffer.WriteSmall("mType", tEventObjectRef::KIND_ZOMBIE);
            WriteZombieRef(scene, buffer, target.mZombie);
            break;
        default: buffer.WriteSmall("mType", tEventObjectRef::KIND_NONE); break;
    }
}

// The kind decides which reference is read next. An unexpected kind leaves the target in its
// default state and consumes nothing more.
tEventObjectRef ReadTargetRef(cScene* scene, cPacketBuffer& buffer) {
    tEventObjectRef target;
    int32_t kind = buffer.ReadByte();
    if (kind == tEventObjectRef::KIND_ACTOR) {
        // The kind is stored even when the reference then resolves to null, so a target can say it
        // is an actor and still hold no actor. Code that uses it has to test the pointer as well
        // as the kind.
        target.mKind = kind;
        target.mActor = ReadActorRef(scene, buffer);
    } else if (kind == tEventObjectRef::KIND_ZOMBIE) {
        target.mKind = kind;
        target.mZombie = ReadZombieRef(scene, buffer);
    }
    return target;
}

// A trigger volume is named by its slot in the table where it has one, and otherwise by its name.
// The name string is on the wire only after a slot of -1, which saves it in the common case.
void WriteTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer, const cTriggerVolumeProp* volume) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t slot = references && volume ? references->GetTriggerVolumeSlot(volume) : -1;
    // Slots outside the table are folded into -1 so that the reader takes the name path for them.
    // If they were sent as they are, the reader would answer none without ever seeing the name.
    if (slot < 0 || slot >= NUM_TRIGGER_VOLUME_SLOTS) slot = -1;
    buffer.WriteInt("TrgVolProp", slot);
    if (slot == -1) {
        // With no volume at all, an empty name is sent behind the -1. ReadTriggerVolumeRef
        // understands that pair, a slot of -1 and an empty name, as none.
        const char* name = references && volume ? references->GetTriggerVolumeName(volume) : "";
        buffer.WriteString("TrgVolProp", name, TRIGGER_VOLUME_NAME_LENGTH);
    }
}

// Mirrors the writer: the slot first, and a name only after -1. The references are fetched early
// but tested late, because the bytes have to be consumed either way.
cTriggerVolumeProp* ReadTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t slot = buffer.ReadInt();
    if (slot != -1) {
        // Any other slot outside the table is a peer's value, and none.
        if (!references || slot < 0 || slot >= NUM_TRIGGER_VOLUME_SLOTS) return nullptr;
        return references->GetTriggerVolume(slot);
    }
    // Read before the null test on the references. Returning earlier would leave the name's bytes
    // in the stream, and the next field would start in the middle of them.
    char name[TRIGGER_VOLUME_NAME_LENGTH];
    ReadBoundedString(buffer, "TrgVolProp", name, TRIGGER_VOLUME_NAME_LENGTH);
    if (!references || name[0] == '\0') return nullptr;
    return references->FindTriggerVolumeByName(name);
}

// The objective travels as a four-byte hash, with 0 for none. The objective's readable name is
// passed as the field's label, so a text dump shows which objective the number belongs to.
void WriteObjectiveRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* objective) {
    cEventReferences* references = GetEventReferences(scene);
    if (!references || !objective) {
        buffer.WriteInt("objective", 0);
        return;
    }
    buffer.WriteUInt(references->GetMissionObjectName(objective), references->GetMissionObjectHash(objective));
}

namespace {
// The name hash in binary; the readable name in a text dump.
void WriteMissionObjectHashOrName(cScene* scene, cPacketBuffer& buffer, const char* field,
                                  const cMissionAction* object) {
    // Without references or an object a 0 is written, whatever the buffer's mode. The name appears
    // only in a dump, which is not read back; the binary form stays at four bytes for any object.
    cEventReferences* references = GetEventReferences(scene);
    if (!references || !object) {
        buffer.WriteInt(field, 0);
    } else if (buffer.GetMode() == cPacketBuffer::MODE_TEXT) {
        buffer.WriteString(field, references->GetMissionObjectName(object), TRIGGER_VOLUME_NAME_LENGTH);
    } else {
        buffer.WriteUInt(field, references->GetMissionObjectHash(object));
    }
}
}  // namespace

void WriteMissionActionRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* action) {
    WriteMissionObjectHashOrName(scene, buffer, "MAct", action);
}

void WriteMissionOwnerRef(cScene* scene, cPacketBuffer& buffer, const cMissionAction* owner) {
    WriteMissionObjectHashOrName(scene, buffer, "M", owner);
}

// The hash 0 is the writer's none and is not looked up. The hash is read before the scene is
// consulted, so the stream moves on by the same four bytes in every case.
cMission* ReadMissionRef(cScene* scene, cPacketBuffer& buffer) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    return references && hash != 0 ? references->FindMissionByHash(hash) : nullptr;
}

// Looks the object up by hash and, when the caller names a class, also checks that the object is
// of that class. A hash from a peer could match an object of another kind; that is treated as
// none. An expected class of 0 accepts every class.
cMissionAction* ReadMissionObjectRef(cScene* scene, cPacketBuffer& buffer, uint32_t expectedClass) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    if (!references || hash == 0) return nullptr;
    cMissionAction* object = references->FindMissionObjectByHash(hash);
    if (object && expectedClass != 0 && references->GetMissionObjectClass(object) != expectedClass) return nullptr;
    return object;
}

// The node is searched for inside one mission, so the mission has to be read from the stream
// before the node. With no mission the hash is still consumed and the result is null.
cMissionAction* ReadMissionNodeRef(cScene* scene, cPacketBuffer& buffer, cMission* mission) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    return references && mission ? references->FindMissionNode(mission, hash) : nullptr;
}

// Item definitions are sent by name instead of by index or id. No item, no references or a
// definition without a name all become the empty string, for which ReadItemDefName returns null.
void WriteItemDefName(cScene* scene, cPacketBuffer& buffer, const cBaseItem* item) {
    cEventReferences* references = GetEventReferences(scene);
    const char* name = references && item ? references->GetItemDefinitionName(item) : "";
    buffer.WriteString("ItemDef", name ? name : "", ITEM_DEFINITION_NAME_LENGTH);
}

// Uses the same field label and the same forms as WriteMissionOwnerRef, but starts from a mission
// object, which has its own name and hash lookups.
void WriteMissionRefAsOwner(cScene* scene, cPacketBuffer& buffer, const cMission* mission) {
    cEventReferences* references = GetEventReferences(scene);
    if (!references || !mission) {
        buffer.WriteInt("M", 0);
    } else if (buffer.GetMode() == cPacketBuffer::MODE_TEXT) {
        buffer.WriteString("M", references->GetMissionName(mission), TRIGGER_VOLUME_NAME_LENGTH);
    } else {
        buffer.WriteUInt("M", references->GetMissionHash(mission));
    }
}

// The string is taken from the stream first. An empty name, a missing scene and an unknown
// definition all end in null; an overlong name also refuses the event.
cBaseItem* ReadItemDefName(cScene* scene, cPacketBuffer& buffer) {
    char name[ITEM_DEFINITION_NAME_LENGTH];
    ReadBoundedString(buffer, "ItemDef", name, ITEM_DEFINITION_NAME_LENGTH);
    cEventReferences* references = GetEventReferences(scene);
    return references && name[0] != '\0' ? references->FindItemDefinition(name) : nullptr;
}

// Names of this kind are bounded by NAME64_LENGTH. The name object is set even after a refusal,
// which does not matter because the whole event is discarded once reading has finished.
void ReadName64(cPacketBuffer& buffer, cStringName& name) {
    char text[NAME64_LENGTH];
    ReadBoundedString(buffer, "Name64", text, NAME64_LENGTH);
    name.Set(text);
}

void WritePointXYZ(cPacketBuffer& buffer, const COORD3& point) {
    buffer.WriteFloat("x", point.x);
    buffer.WriteFloat("y", point.y);
    buffer.WriteFloat("z", point.z);
}

// Each coordinate is read in its own statement, which fixes the order x, y, z. The order in which
// a function call's arguments are evaluated is not guaranteed, so three reads inside one call
// could be swapped.
COORD3 ReadPointXYZ(cPacketBuffer& buffer) {
    COORD3 point{0.0f, 0.0f, 0.0f};
    point.x = buffer.ReadFloat();
    point.y = buffer.ReadFloat();
    point.z = buffer.ReadFloat();
    return point;
}

// Only the rotation and the translation of the matrix are sent, the vectors at half precision, so
// the receiver's copy is close to the original but not identical. The taken mark is not written
// here; the events that carry a snapshot announce it with a bit in their packed word.
void WritePropCollidedSnapshot(cPacketBuffer& buffer, const tPropCollidedSnapshot& snapshot) {
    const COORD3& contact = snapshot.mContactPoint;
    const COORD3& travel = snapshot.mTravelDir;
    QUAT rotation = snapshot.mMatrix.ToQuat();
    COORD3 translation = snapshot.mMatrix.GetTranslation();
    buffer.WriteHalfVector3("prop_collided_snapshot.mContactPoint", contact.x, contact.y, contact.z);
    buffer.WriteHalfVector3("prop_collided_snapshot.mTravelDir", travel.x, travel.y, travel.z);
    buffer.WriteQuaternion("prop_collided_snapshot.mPropState.mMatrix.GetQuat()", rotation.x, rotation.y, rotation.z,
                           rotation.w);
    buffer.WriteHalfVector3("prop_collided_snapshot.mPropState.mMatrix.GetTranslation()", translation.x, translation.y,
                            translation.z);
}

// Reads the fields in the order in which they were written and rebuilds the matrix from rotation
// and translation. Whatever else the sender's matrix contained is not restored.
void ReadPropCollidedSnapshot(cPacketBuffer& buffer, tPropCollidedSnapshot& snapshot) {
    COORD3& contact = snapshot.mContactPoint;
    COORD3& travel = snapshot.mTravelDir;
    QUAT rotation;
    COORD3 translation{0.0f, 0.0f, 0.0f};
    buffer.ReadHalfVector3(contact.x, contact.y, contact.z);
    buffer.ReadHalfVector3(travel.x, travel.y, travel.z);
    buffer.ReadQuaternion(rotation.x, rotation.y, rotation.z, rotation.w);
    buffer.ReadHalfVector3(translation.x, translation.y, translation.z);
    snapshot.mMatrix = MATRIX44::FromQuatTranslation(rotation, translation);
}

// Accepts a name only if it can serve as a single file name. The path separators, the colon and
// control characters are refused anywhere in it, and so are the two special directory names:
// "a..b" passes, while "../a" fails on its slash.
bool IsBareEventName(const char* name) {
    if (!name || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c) {
        // The cast to unsigned char matters for bytes from 0x80 upwards. As a signed char they
        // would be negative, thus below 0x20, and every non-ASCII name would be refused.
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
    }
    return true;
}

// ---- Field lists ----

void cEventWriter::Bits(const char* name, bool* const* bits, int32_t count) {
    // Collects up to eight flags into one group. A null pointer counts as false, and flags past
    // the eighth are not carried, so an event with more of them needs a second group.
    bool values[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) values[i] = bits[i] && *bits[i];
    mBuffer.WriteBits(name, values, count < 8 ? count : 8);
}

// The position in the array is the position of the bit, so a writer and a reader must be given the
// same flags in the same order with the same count. The shared Fields bodies ensure that.
void cEventReader::Bits(const char*, bool* const* bits, int32_t count) {
    bool* outputs[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) outputs[i] = bits[i];
    mBuffer.ReadBits(outputs, count < 8 ? count : 8);
}

// A text longer than its field refuses the whole event. Text, further below, shortens such a
// string instead, so the choice between the two decides whether an overlong value is an error.
void cEventReader::Str(const char* name, char* text, int32_t capacity) {
    ReadBoundedString(mBuffer, name, text, capacity);
}

void cEventWriter::Words(const char* name, int32_t* words, int32_t count) {
    // Packs the words through a small local buffer, eight at a time, each with its lowest byte
    // first, whatever the byte order of the machine. The word 0x01020304 goes out as 04 03 02 01.
    uint8_t bytes[4 * 8];
    for (int32_t done = 0; done < count; done += 8) {
        // The last round takes what is left: ten words are sent as eight and then two, which is 32
        // bytes and then 8.
        const int32_t chunk = count - done < 8 ? count - done : 8;
        for (int32_t i = 0; i < chunk; ++i) {
            const uint32_t word = static_cast<uint32_t>(words[done + i]);
            for (int32_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
        }
        mBuffer.WriteBytes(name, bytes, 4 * chunk);
    }
}

// Reads word by word instead of in blocks of eight; the bytes follow each other without a gap, so
// the writer's block size is not visible here. The shifts are done on unsigned values, because a
// high byte of 0x80 or more would otherwise shift into the sign.
void cEventReader::Words(const char*, int32_t* words, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t bytes[4] = {};
        mBuffer.ReadBytes(bytes, 4);
        words[i] =
            static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    }
}

// Builds the pointer list that Bits expects from a plain array of flags. Element 0 becomes the
// first bit, and no more than eight elements are carried.
void cEventWriter::FlagArray(const char* name, bool* values, int32_t count) {
    bool* bits[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) bits[i] = &values[i];
    Bits(name, bits, count);
}

void cEventReader::FlagArray(const char* name, bool* values, int32_t count) {
    bool* bits[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) bits[i] = &values[i];
    Bits(name, bits, count);
}

namespace {

// The bytes of a character whose first byte this is; a stray byte counts alone.
int32_t CharacterLength(uint8_t first) {
    // The leading bits of the first byte of a UTF-8 character tell its length: 0xC3 starts two
    // bytes, 0xE2 three and 0xF0 four. ASCII and continuation bytes give 1.
    if ((first & 0xE0) == 0xC0) return 2;
    if ((first & 0xF0) == 0xE0) return 3;
    if ((first & 0xF8) == 0xF0) return 4;
    return 1;
}

// A text cut inside a character loses the bytes of that character it kept.
int32_t CutAtCharacter(char* text, int32_t length) {
    // Steps back over continuation bytes, those of the form 10xxxxxx, until the byte before start
    // is the one that begins the last character.
    int32_t start = length;
    while (start > 0 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80) --start;
    // No first byte was found, so the text is empty or consists of continuation bytes alone. There
    // is no character boundary to cut at, and the length is kept.
    if (start == 0) return length;
    const int32_t lead = start - 1;
    // The last character is dropped if it would reach past the end. With 'a' followed by E2 82,
    // length is 3 and lead is 1; 1 + 3 is 4, more than 3, so the text becomes "a". With C3 A9
    // alone, 0 + 2 equals the length and both bytes stay.
    if (lead + CharacterLength(static_cast<uint8_t>(text[lead])) > length) length = lead;
    text[length] = '\0';
    return length;
}

}  // namespace

void cEventReader::Text(const char* name, char* text, int32_t capacity) {
    // The position before the read is kept because the length received is worked out from how far
    // the buffer has moved, not from the text, which may have been cut.
    const int32_t start = mBuffer.GetPosition();
    // ReadText marks the overrun when no terminator came within the bytes received.
    if (!mBuffer.ReadText(text, capacity)) {
        dbLog("%s: text without its terminator, discarding\n", name);
        return;
    }
    // The bytes consumed, less the terminator. A text of 10 bytes moves the buffer by 11.
    const int32_t received = mBuffer.GetPosition() - start - 1;
    // A text fits when it leaves room for its terminator, so with a capacity of 8 up to 7 bytes
    // pass unchanged. Without a buffer to hold the text there is nothing to trim.
    if (!text || capacity <= 0 || received < capacity) return;
    // The field now holds the first capacity - 1 bytes, which may end inside a character. Passing
    // that length also leaves room for the terminator that the trimming writes.
    const int32_t kept = CutAtCharacter(text, capacity - 1);
    dbLog("%s: a text of %d bytes cut to %d\n", name, received, kept);
}

// Accepts -1 and every value from 0 to EVENT_PLAYER_NONE, both of which stand for no particular
// player. Anything else refuses the event. The value is left as read, which is harmless only
// because a refused event never reaches a handler.
void cEventReader::PlayerIndex(const char* name, int32_t& value) {
    value = mBuffer.ReadSignedByte();
    if (value < -1 || value > EVENT_PLAYER_NONE) {
        dbLog("%s: player %d outside 0..%d, discarding\n", name, value, EVENT_PLAYER_NONE);
        mBuffer.Refuse();
    }
}

// Takes -1 as none and refuses anything lower. The upper end is limited by the signed byte alone,
// so values up to 127 pass; the field does not know the size of the table it points into.
void cEventReader::SlotIndex(const char* name, int32_t& value) {
    value = mBuffer.ReadSignedByte();
    if (value < -1) {
        dbLog("%s: index %d below none, discarding\n", name, value);
        mBuffer.Refuse();
    }
}

// The none value is tested before the range, so that it becomes -1 and cannot be refused as an
// index that is too large. The remaining values must lie below ZOMBIE_INDEX13_NONE, the limit that
// the 13-bit references also have.
void cEventReader::ZombieIndex(const char* name, int32_t& value) {
    value = mBuffer.ReadUShort();
    if (value == ZOMBIE_REF_NONE) {
        value = -1;
    } else if (value >= ZOMBIE_INDEX13_NONE) {
        dbLog("%s: zombie %d outside the zombie records, discarding\n", name, value);
        mBuffer.Refuse();
    }
}

// A 32-bit form of the zombie reference with -1 for none. The lookup may itself answer with the
// 16-bit none value, which is translated so that one sentinel is left on the wire.
void cEventWriter::ZombieIndex32(const char* name, cZombieInfo*& zombie) {
    cEventReferences* references = GetEventReferences(mScene);
    int32_t index = references && zombie ? references->GetZombieIndex(zombie) : -1;
    mBuffer.WriteInt(name, index == ZOMBIE_REF_NONE ? -1 : index);
}

// Unlike ZombieIndex, an index outside the records is read as no zombie and the event is kept. The
// bounds are checked before the lookup, so no negative or oversized index reaches the scene.
void cEventReader::ZombieIndex32(const char*, cZombieInfo*& zombie) {
    const int32_t index = mBuffer.ReadInt();
    cEventReferences* references = GetEventReferences(mScene);
    zombie = references && index >= 0 && index < ZOMBIE_INDEX13_NONE ? references->GetZombieInfo(index) : nullptr;
}

// The count comes in as 64 bits, so callers with different integer types can be compared with the
// capacity before anything is narrowed. With a capacity of 5, a count of 7 is sent as 5 and a
// count of -1 stays -1.
int32_t cEventWriter::BoundCount(const char* name, int64_t count, int32_t capacity) {
    // A negative count loops over nothing and is sent as it is, so that every reader refuses the event
    // and keeps what it holds; only a count past the table would make the writer read beyond it.
    if (count <= capacity) return static_cast<int32_t>(count);
    dbLog("%s: count %lld above %d, sent as %d\n", name, static_cast<long long>(count), capacity, capacity);
    return capacity;
}

// Marks the buffer but does not end the reading. The event is dropped later, when
// RebuildBroadcastEvent finds the buffer malformed.
void cEventReader::RefuseCount(const char* name, int32_t count, int32_t capacity) {
    dbLog("%s: count %d above %d, discarding\n", name, count, capacity);
    mBuffer.Refuse();
}

// Each Fields body is a template defined in this source file, so both of its forms, the writing
// and the reading one, have to be instantiated here for code elsewhere to link against them. A new
// event needs this line after its Fields.
#define INSTANTIATE_EVENT_FIELDS(eventClass)                 \
    template void eventClass::Fields(cEventWriter& archive); \
    template void eventClass::Fields(cEventReader& archive)

// ---- PlayCinematic ----

cPlayCinematicBroadcastEvent::cPlayCinematicBroadcastEvent(int32_t playerId, const char* cinematicName, bool flag)
    : cFieldsBroadcastEvent(TYPE), mPlayerId(playerId), mFlag(flag) {
    SafeStrCopy(mCinematicName, cinematicName, NAME_LENGTH);
}

void cPlayCinematicBroadcastEvent::SetActorSwap(const char* actorToSwap, const char* actorToSwapWith,
                                                const COORD3& stageLocation, float stageRotation) {
    // The post action is what makes Fields send the four values below; filling them without
    // setting it would leave them on this machine.
    mPostAction = 2;
    SafeStrCopy(mActorToSwap, actorToSwap, NAME_LENGTH);
    SafeStrCopy(mActorToSwapWith, actorToSwapWith, NAME_LENGTH);
    mStageLocation = stageLocation;
    mStageRotation = stageRotation;
}

template <class tArchive>
void cPlayCinematicBroadcastEvent::Fields(tArchive& archive) {
    // One body serves both directions: for a writer each call puts a value into the buffer, for a
    // reader it fills the value from it. The order of the calls is therefore the wire format, and
    // a value that decides about later fields has to come before them.
    archive.U8("mPlayerId", mPlayerId);
    archive.Str("mCinematicName", mCinematicName, NAME_LENGTH);
    archive.U8("mPostAction", mPostAction);
    // Post action 1 carries a prop id and 2 the actor swap. Any other value ends the event here,
    // on both sides alike.
    if (mPostAction == 1) {
        archive.I32("DProp", mPropInstanceId);
    } else if (mPostAction == 2) {
        archive.Str("mActorToSwap", mActorToSwap, NAME_LENGTH);
        archive.Str("mActorToSwapWith", mActorToSwapWith, NAME_LENGTH);
        archive.Vec3("mStageLocation", mStageLocation);
        archive.F32("mStageRotation", mStageRotation);
    }
}
INSTANTIATE_EVENT_FIELDS(cPlayCinematicBroadcastEvent);

// ---- LevelTransition ----

template <class tArchive>
void cLevelTransitionBroadcastEvent::Fields(tArchive& archive) {
    // The action decides how much follows: 0 has the complete description of the level, 1 and 2
    // have a single flag, and any other action is the bare byte.
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.I32("mCurrentLevel", mCurrentLevel);
        bool* const bits[4] = {&mFlags[0], &mFlags[1], &mFlags[2], &mFlags[3]};
        archive.Bits("Bitfield", bits, 4);
        archive.I32("mLevelConditionalFlag", mLevelConditionalFlag);
        archive.Str("name", mName, NAME_LENGTH);
    } else if (mAction == 1 || mAction == 2) {
        bool* const bits[1] = {&mFlag};
        archive.Bits("Bitfield", bits, 1);
    }
}
INSTANTIATE_EVENT_FIELDS(cLevelTransitionBroadcastEvent);

// ---- SyncPoint ----

namespace {
// What this machine does when a sync point completes. Function and user pointers have no meaning
// on another machine, so an event carries just the index of such an entry.
struct tSyncPointCallback {
    cSyncPointBroadcastEvent::tCallback mCallback = nullptr;
    void* mUserData = nullptr;
};
// One table for the whole process, filled by RegisterCallback and read by Complete. Both sides of
// a session have to use the same token for the same purpose.
tSyncPointCallback gSyncPointCallbacks[cSyncPointBroadcastEvent::NUM_CALLBACK_TOKENS];
// Valid sync point types are 0 to 18; Complete refuses anything else before it calls back.
constexpr int32_t NUM_SYNC_POINT_TYPES = 19;
}  // namespace

template <class tArchive>
void cSyncPointBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mType", mType);
    // The token travels where the completion goes; the second word is kept for the layout and is
    // always 0, since each machine completes with its own user value.
    uint64_t token = mToken;
    uint64_t userValue = 0;
    archive.U64("mCallback", token);
    archive.U64("mUserPtr", userValue);
    // The token is checked while it still has 64 bits. Narrowing first could turn a large number
    // into a small, valid looking one: 0x100000001 would become 1. A token outside the table
    // becomes TOKEN_NONE, which Complete ignores. The user word is read and dropped.
    if constexpr (tArchive::IS_READING)
        mToken = token < NUM_CALLBACK_TOKENS ? static_cast<uint32_t>(token) : TOKEN_NONE;
}
INSTANTIATE_EVENT_FIELDS(cSyncPointBroadcastEvent);

// TOKEN_NONE is reserved for events that complete nothing, so it can't be registered. Registering
// a token that is already in use replaces its entry without notice.
bool cSyncPointBroadcastEvent::RegisterCallback(uint32_t token, tCallback callback, void* userData) {
    if (token == TOKEN_NONE || token >= NUM_CALLBACK_TOKENS || !callback) return false;
    gSyncPointCallbacks[token] = {callback, userData};
    return true;
}

void cSyncPointBroadcastEvent::UnregisterCallback(uint32_t token) {
    // Clearing the entry makes later completions with this token return false. It should happen
    // before the object behind the user pointer goes away, because the table keeps the bare
    // pointer. A token outside the table is ignored.
    if (token < NUM_CALLBACK_TOKENS) gSyncPointCallbacks[token] = {};
}

// The batching step sees the event first, and its answer decides whether this one is sent on its
// own. Mission action events are handled in the same way.
bool cDestroyZombieBroadcastEvent::CanSend(cScene* scene) { return BatchDestroyZombie(scene, *this); }

bool cMissionActionExecuteBroadcastEvent::CanSend(cScene* scene) { return BatchMissionAction(scene, *this); }

bool cSyncPointBroadcastEvent::Complete() const {
    // Type and token are tested again here, although reading has already bounded the token,
    // because an event can also be filled in locally. A negative type is possible only in that
    // case, as the wire carries the type as an unsigned byte.
    if (mType < 0 || mType >= NUM_SYNC_POINT_TYPES || mToken == TOKEN_NONE || mToken >= NUM_CALLBACK_TOKENS) {
        return false;
    }
    const tSyncPointCallback& entry = gSyncPointCallbacks[mToken];
    // An empty entry means that nobody on this machine waits for the token, or no longer does.
    // That is reported as false and is not an error.
    if (!entry.mCallback) return false;
    // The callback gets the type from the event but the user pointer from this machine's table, so
    // nothing a peer sent is ever used as a pointer.
    entry.mCallback(mType, entry.mUserData);
    return true;
}

// ---- NPCPartyEvent ----

void cNPCPartyBroadcastEvent::SetNameText(cGameActor* actor, const char* name) {
    // Action 5 is the one that sends an actor together with a text. A null name is stored as the
    // empty string.
    mAction = 5;
    mActors[0] = actor;
    SafeStrCopy(mNPCName, name ? name : "", NAME_LENGTH);
}

void cNPCPartyBroadcastEvent::SetPartyBuff(bool on) {
    mAction = ACTION_PARTY_BUFF;
    mIsPartyBuff = on;
}

template <class tArchive>
void cNPCPartyBroadcastEvent::Fields(tArchive& archive) {
    // Actions without a case, 3 among them, travel as the bare action byte. The name in action 5
    // is read as Text, so a name that is too long arrives shortened at a character boundary and
    // the event survives.
    archive.U8("mAction", mAction);
    switch (mAction) {
        case 1:
            archive.Actor(mActors[0]);
            archive.Actor(mActors[1]);
            break;
        case 2: archive.Actor(mActors[0]); break;
        case 4: archive.I32("mBitlist", mBitlist); break;
        case 5:
            archive.Actor(mActors[0]);
            archive.Text("mNPCName", mNPCName, NAME_LENGTH);
            break;
        case 6: archive.I32("mActorName", mActorName); break;
        case 7: archive.Bool("mIsPartyBuff", mIsPartyBuff); break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cNPCPartyBroadcastEvent);

// ---- DayNightTransition ----

template <class tArchive>
void cDayNightTransitionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
}
INSTANTIATE_EVENT_FIELDS(cDayNightTransitionBroadcastEvent);

// ---- The bulk events ----

namespace {
// The count, then that many embedded records without their header bytes. A writer's count is kept
// to the table; a reader's above it refuses the event.
template <class tArchive, class tEntry, int32_t NUM_ENTRIES>
void BulkEntries(tArchive& archive, int32_t& count, tEntry (&entries)[NUM_ENTRIES]) {
    // The count is brought into the table's range before it is used, so a writer never walks past
    // the array: -2 becomes 0. When reading, this value is merely a starting point that the next
    // call replaces.
    int32_t used = count < 0 ? 0 : (count > NUM_ENTRIES ? NUM_ENTRIES : count);
    archive.Count("mNumData", used, NUM_ENTRIES);
    // Stored back in both directions, so after writing, too, the event's count is the number of
    // entries that really went out.
    count = used;
    for (int32_t i = 0; i < used; ++i) {
        if constexpr (tArchive::IS_READING)
            entries[i].Read(archive.GetScene(), archive.GetBuffer());
        else
            entries[i].Write(archive.GetScene(), archive.GetBuffer());
    }
}
}  // namespace

template <class tArchive>
void cBulkDestroyZombieBroadcastEvent::Fields(tArchive& archive) {
    BulkEntries(archive, mNumData, mEntries);
}
INSTANTIATE_EVENT_FIELDS(cBulkDestroyZombieBroadcastEvent);

template <class tArchive>
void cBulkMissionActionExecuteBroadcastEvent::Fields(tArchive& archive) {
    BulkEntries(archive, mNumData, mEntries);
}
INSTANTIATE_EVENT_FIELDS(cBulkMissionActionExecuteBroadcastEvent);

// ---- The catalogue, types 0 to 39 ----

namespace {

// Copies a name into a fixed field, cut to the field's size.
template <int32_t N>
void CopyName(char (&field)[N], const char* name) {
    SafeStrCopy(field, name ? name : "", N);
}

// The direction from one point to the other as a unit vector: from (0, 0, 0) to (3, 4, 0) the
// length is 5 and the result is (0.6, 0.8, 0). Two equal points have no direction, and dividing by
// their distance would give NaN, so the z axis is returned for them.
COORD3 UnitOrUp(const COORD3& from, const COORD3& to) {
    COORD3 d(to.x - from.x, to.y - from.y, to.z - from.z);
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f) return COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(d.x / length, d.y / length, d.z / length);
}

// The value is cut to its width before it is shifted, so a value that is too large loses its upper
// bits instead of spilling into the neighbouring field. A -1 cast to 64 bits fills the field with
// ones, 8191 for a width of 13. The width has to stay below 64.
uint64_t Bits64(uint64_t value, int32_t shift, int32_t width) { return (value & ((1ull << width) - 1)) << shift; }

// The inverse of Bits64. The result is never negative for the widths used here, so a -1 stored in
// a 13-bit field comes back as 8191 and has to be compared with that.
int32_t Field64(uint64_t word, int32_t shift, int32_t width) {
    return static_cast<int32_t>((word >> shift) & ((1ull << width) - 1));
}

}  // namespace

template <class tArchive>
void cNetMessageBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mMessage", mMessage);
}
INSTANTIATE_EVENT_FIELDS(cNetMessageBroadcastEvent);

void cZombieHitActorBroadcastEvent::Set(cZombieInfo* zombie, cGameActor* actor, int32_t attackType, float damage,
                                        float hitDirection) {
    mZombie = zombie;
    mActor = actor;
    mAttackType = attackType;
    mDamage = damage;
    mHitDirection = hitDirection;
}

template <class tArchive>
void cZombieHitActorBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
    archive.Actor(mActor);
    archive.U8("mAttackType", mAttackType);
    archive.F32("mDamage", mDamage);
    archive.F32("mHitDirection", mHitDirection);
}
INSTANTIATE_EVENT_FIELDS(cZombieHitActorBroadcastEvent);

template <class tArchive>
void cPlayerEnterExitVehicleBroadcastEvent::Fields(tArchive& archive) {
    // The seat index is present for each action, while the ejection speed belongs to action 4
    // alone and the seat position to actions 5 and 6.
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.U8("mAction", mAction);
    archive.SlotIndex("mSeatIndex", mSeatIndex);
    if (mAction == 4) archive.Vec3("mEjectionSpeed", mEjectionSpeed);
    if (mAction == 5 || mAction == 6) archive.Vec3("mSeatPosition", mSeatPosition);
}
INSTANTIATE_EVENT_FIELDS(cPlayerEnterExitVehicleBroadcastEvent);

template <class tArchive>
void cTriggerVolumeEnteredBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.TriggerVolume(mTriggerVolume);
}
INSTANTIATE_EVENT_FIELDS(cTriggerVolumeEnteredBroadcastEvent);

bool cDoorInteractionBroadcastEvent::CanSend(cScene*) {
    // The door states 9 and 10 are meant for the host: a client sends them and does not handle
    // them itself, and the host handles its own without sending. The routing is decided at sending
    // time, so it replaces whatever mode was set before.
    if (mNextDoorState == 9 || mNextDoorState == 10) mRoutingMode = BROADCAST_TO_HOST_ONLY;
    return true;
}

void cDoorInteractionBroadcastEvent::Set(cGameActor* actor, cDynamicProp* door, int32_t nextState, float width) {
    mActor = actor;
    mProp = door;
    mNextDoorState = nextState;
    mWidth = width;
}

template <class tArchive>
void cDoorInteractionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mNextDoorState", mNextDoorState);
    archive.Actor(mActor);
    archive.Prop(mProp);
    // The width belongs to the same two states that CanSend routes to the host, so the two
    // conditions have to be changed together. In other states the receiver keeps the default.
    if (mNextDoorState == 9 || mNextDoorState == 10) archive.F32("mWidth", mWidth);
}
INSTANTIATE_EVENT_FIELDS(cDoorInteractionBroadcastEvent);

template <class tArchive>
void cSwapPropStateBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mState", mState);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cSwapPropStateBroadcastEvent);

void cPlayerAttachToObjectDataBroadcastEvent::Set(cGameActor* actor, cDynamicProp* object, int32_t state, bool flag) {
    // Kind 0 carries a flag but no second actor. SetKind1 below does the reverse and leaves the
    // flag as it was, so an event object used for both keeps the earlier value.
    mKind = 0;
    mActor = actor;
    mProp = object;
    mState = state;
    mBitfield = flag ? 1 : 0;
}

void cPlayerAttachToObjectDataBroadcastEvent::SetKind1(cGameActor* actor, cGameActor* secondActor, cDynamicProp* object,
                                                       int32_t state) {
    mKind = 1;
    mActor = actor;
    mSecondActor = secondActor;
    mProp = object;
    mState = state;
}

template <class tArchive>
void cPlayerAttachToObjectDataBroadcastEvent::Fields(tArchive& archive) {
    // Bit 0 is the kind and bits 1 to 4 are the state. Kind 1 with state 5 gives 1 | 10, which is
    // 11; the reader gets 11 & 1 = 1 and (11 >> 1) & 15 = 5. States above 15 do not fit and lose
    // their upper bits.
    int32_t packed = (mKind == 1 ? 1 : 0) | ((mState & 0xF) << 1);
    archive.U8("ActionAndState", packed);
    // Unpacked before anything else is read, because the tests for the second actor and the
    // durability below rely on the received kind and state.
    if constexpr (tArchive::IS_READING) {
        mKind = packed & 1;
        mState = (packed >> 1) & 0xF;
    }
    archive.Actor(mActor);
    archive.Prop(mProp);
    if (mKind == 1) archive.Actor(mSecondActor);
    if (CarriesDurability()) archive.F32("mCurrentDurability", mCurrentDurability);
    // Just bit 0 of the bitfield travels. The assignment after it also runs when writing, so the
    // sender's own object is reduced to 0 or 1 as well.
    bool flag = (mBitfield & 1) != 0;
    archive.Flag("Bitfield", flag);
    mBitfield = flag ? 1 : 0;
}
INSTANTIATE_EVENT_FIELDS(cPlayerAttachToObjectDataBroadcastEvent);

template <class tArchive>
void cUpdatePropAttachmentDataBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.I32("Bone", mBone);
    archive.Vec3("Pos", mPos);
    archive.HalfQuat("Rot", mRot);
}
INSTANTIATE_EVENT_FIELDS(cUpdatePropAttachmentDataBroadcastEvent);

template <class tArchive>
void cDynamicPropBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cDynamicPropBroadcastEvent);

template <class tArchive>
void cGunShotFiredBroadcastEvent::Fields(tArchive& archive) {
    // A shot of type 0 sends its target and leaves out the direction; all other types send the
    // direction and no target. The type therefore has to be read first.
    archive.U8("mGunShotType", mGunShotType);
    archive.Target(mShooter);
    archive.Prop(mProp);
    archive.Vec3("mShotStartPosition", mShotStartPosition);
    archive.Vec3("mShotEndPosition", mShotEndPosition);
    if (mGunShotType != 0) {
        archive.Vec3("mShotDirection", mShotDirection);
    } else {
        archive.Target(mTarget);
        // The direction follows from the two end points, which have been read by now, so type 0
        // need not send it. If both points are equal, UnitOrUp supplies the z axis, and the shot
        // still has a usable direction.
        if constexpr (tArchive::IS_READING) mShotDirection = UnitOrUp(mShotStartPosition, mShotEndPosition);
    }
    archive.F32("mShotSpread", mShotSpread);
}
INSTANTIATE_EVENT_FIELDS(cGunShotFiredBroadcastEvent);

template <class tArchive>
void cExplosiveExplodeBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mZombie);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cExplosiveExplodeBroadcastEvent);

void cZombieTakingDamageBroadcastEvent::Set(const tPacked& packed, int32_t propId, int32_t animationToPlay,
                                            const COORD3& contactPoint, const COORD3& sliceTravelDir,
                                            float currentHealth, float desiredHeading, float hitMagnitude,
                                            int32_t slicedZombieIndex, float freezeRate, float freezeTime,
                                            const tPropCollidedSnapshot* snapshot, int32_t weaponActionDefIndex) {
    // Seven values share one 64-bit word without gaps: 13 bits from 0, 10 from 13, 7 from 23, 6
    // from 30, 6 from 36, 13 from 42 and 2 from 55. Unpack repeats these positions, so a change of
    // width has to be made in both places and moves everything above it.
    uint64_t word = Bits64(static_cast<uint64_t>(packed.mZombieIndex), 0, 13) |
                    Bits64(static_cast<uint64_t>(packed.mHitFlags), 13, 10) |
                    Bits64(static_cast<uint64_t>(packed.mReactionKind), 23, 7) |
                    Bits64(static_cast<uint64_t>(packed.mHitType), 30, 6) |
                    Bits64(static_cast<uint64_t>(packed.mHitValue), 36, 6) |
                    Bits64(static_cast<uint64_t>(packed.mAttackerIndex), 42, 13) |
                    Bits64(static_cast<uint64_t>(packed.mAttackerKind), 55, 2);
    if (packed.mHitFlag) word |= BIT_HIT_FLAG;
    if (packed.mHitFlagHigh) word |= BIT_HIT_FLAG_HIGH;
    // The remaining bits tell the reader which optional fields are there. Health of exactly 0 is
    // left out and restored as 0, which saves two bytes in a killing hit; any other health, a
    // negative one too, is sent.
    if (currentHealth == 0.0f) word |= BIT_NO_HEALTH;
    if (sliceTravelDir.x == 0.0f && sliceTravelDir.y == 0.0f && sliceTravelDir.z == 0.0f)
        word |= BIT_NO_SLICE_DIRECTION;
    // Besides announcing the index of the sliced zombie, this bit is what the sending rule for the
    // chainsaw-bike game looks at.
    if (slicedZombieIndex >= 0) word |= BIT_SLICED;
    // One bit covers both freeze values, so one of them above 0 is enough for both to be sent.
    if (freezeRate > 0.0f || freezeTime > 0.0f) word |= BIT_FREEZE;
    // A snapshot that was passed in but not taken counts as absent. It is still copied into the
    // event below, where it stays on this machine.
    if (snapshot && snapshot->mTaken) word |= BIT_SNAPSHOT;
    mPackedDataU64 = word;
    mPropID = propId;
    mZombieAnimationToPlay = animationToPlay;
    mContactPoint = contactPoint;
    mSliceTravelDir = sliceTravelDir;
    mCurrentZombieHealth = currentHealth;
    mDesiredHeading = desiredHeading;
    mHitMagnitude = hitMagnitude;
    mArbitrarySlicedZombieIndex = slicedZombieIndex;
    mFreezeRate = freezeRate;
    mFreezeTime = freezeTime;
    mSnapshot = snapshot ? *snapshot : tPropCollidedSnapshot();
    mWeaponActionDefIndex = weaponActionDefIndex;
}

cZombieTakingDamageBroadcastEvent::tPacked cZombieTakingDamageBroadcastEvent::Unpack() const {
    // Gives back the seven packed values and the two hit flags. The bits about optional fields are
    // not part of the result, since they matter to Fields and not to a handler.
    tPacked packed;
    packed.mZombieIndex = Field64(mPackedDataU64, 0, 13);
    packed.mHitFlags = Field64(mPackedDataU64, 13, 10);
    packed.mReactionKind = Field64(mPackedDataU64, 23, 7);
    packed.mHitType = Field64(mPackedDataU64, 30, 6);
    packed.mHitValue = Field64(mPackedDataU64, 36, 6);
    packed.mAttackerIndex = Field64(mPackedDataU64, 42, 13);
    packed.mAttackerKind = Field64(mPackedDataU64, 55, 2);
    packed.mHitFlag = (mPackedDataU64 & BIT_HIT_FLAG) != 0;
    packed.mHitFlagHigh = (mPackedDataU64 & BIT_HIT_FLAG_HIGH) != 0;
    return packed;
}

template <class tArchive>
void cZombieTakingDamageBroadcastEvent::Fields(tArchive& archive) {
    // The packed word goes first because its bits decide about almost everything after it.
    archive.U64("mPackedDataU64", mPackedDataU64);
    archive.I32("mPropID", mPropID);
    archive.I32("mZombieAnimationToPlay", mZombieAnimationToPlay);
    archive.HalfVec3("mContactPoint", mContactPoint);
    // A left out value is reset explicitly when reading, so the event does not depend on what its
    // constructor put there. The health below is treated in the same way.
    if (!(mPackedDataU64 & BIT_NO_SLICE_DIRECTION))
        archive.HalfVec3("mSliceTravelDir", mSliceTravelDir);
    else if constexpr (tArchive::IS_READING)
        mSliceTravelDir = COORD3(0.0f, 0.0f, 0.0f);
    if (!(mPackedDataU64 & BIT_NO_HEALTH))
        archive.Half("mCurrentZombieHealth", mCurrentZombieHealth);
    else if constexpr (tArchive::IS_READING)
        mCurrentZombieHealth = 0.0f;
    archive.Half("mDesiredHeading", mDesiredHeading);
    archive.Half("mHitMagnitude", mHitMagnitude);
    // The sliced index, the freeze values and the snapshot are not reset when their bits are
    // clear; they keep the defaults of the freshly built event.
    if (mPackedDataU64 & BIT_SLICED) archive.ZombieIndex("mArbitrarySlicedZombieIndex", mArbitrarySlicedZombieIndex);
    if (mPackedDataU64 & BIT_FREEZE) {
        archive.Half("mFreezeRate", mFreezeRate);
        archive.Half("mFreezeTime", mFreezeTime);
    }
    if (mPackedDataU64 & BIT_SNAPSHOT) archive.Snapshot(mSnapshot);
    archive.U8("mWeaponActionDefIndex", mWeaponActionDefIndex);
}
INSTANTIATE_EVENT_FIELDS(cZombieTakingDamageBroadcastEvent);

template <class tArchive>
void cZombieKilledByBladcycleBroadcastEvent::Fields(tArchive& archive) {
    archive.PlayerIndex("mPlayerIndex", mPlayerIndex);
    archive.ZombieIndex("mZombieIndex", mZombieIndex);
}
INSTANTIATE_EVENT_FIELDS(cZombieKilledByBladcycleBroadcastEvent);

template <class tArchive>
void cZombieExplodeLimbsBroadcastEvent::Fields(tArchive& archive) {
    // Besides the hit itself, the sender's random state is included, as Set stored it, so a
    // receiver can start from the same state instead of rolling its own.
    archive.Zombie(mZombie);
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.U8("mAttackType", mAttackType);
    archive.F32("mHitMagnitude", mHitMagnitude);
    archive.Vec3("mSliceTravelDir", mSliceTravelDir);
    archive.I32("mLimbsToExplode", mLimbsToExplode);
    archive.PlayerIndex("mPlayerId", mPlayerId);
    archive.I32("mRandomizerSeed", mRandomizerSeed);
    archive.FlagArray("Bitfield", mFlags, 2);
}
INSTANTIATE_EVENT_FIELDS(cZombieExplodeLimbsBroadcastEvent);

bool cSyncZombieDeadPoseBroadcastEvent::CanSend(cScene* scene) {
    // While a minigame runs in state 4 or 5 the pose stays on this machine. The helper answers -1
    // when no minigame runs, so outside of one the routing mode is left unchanged.
    const int32_t state = GetArenaMinigameState(scene);
    if (state == 4 || state == 5) mRoutingMode = BROADCAST_LOCAL_ONLY;
    return true;
}

bool cZombieActorInteractBroadcastEvent::CanSend(cScene*) {
    // Action 0 never leaves this machine. The event is still allowed through, because returning
    // false would also suppress the local handling.
    if (mAction == 0) mRoutingMode = BROADCAST_LOCAL_ONLY;
    return true;
}

template <class tArchive>
void cZombieActorInteractBroadcastEvent::Fields(tArchive& archive) {
    // Action 1 adds the bone, the state to force and a flag; action 4 adds a second zombie. The
    // other actions consist of the zombie and the actor.
    archive.U8("mAction", mAction);
    archive.Zombie(mZombie);
    archive.Actor(mActor);
    if (mAction == 1) {
        archive.U8("mSyncBone", mSyncBone);
        archive.U8("mForceZombieState", mForceZombieState);
        archive.Flag("Bitfield", mFlag);
    } else if (mAction == 4) {
        archive.Zombie(mSecondZombie);
    }
}
INSTANTIATE_EVENT_FIELDS(cZombieActorInteractBroadcastEvent);

template <class tArchive>
void cPlayerHealthChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.U8("mAction", mAction);
    archive.F32("mCurrentHealth", mCurrentHealth);
    archive.Flag("Bitfield", mFlag);
    if (mAction == 1) archive.F32("mMaxHealth", mMaxHealth);
}
INSTANTIATE_EVENT_FIELDS(cPlayerHealthChangeBroadcastEvent);

// Replaces all parameters, the flags included. Setters that add flags, such as SetMirror,
// therefore have to be called afterwards or their flags are lost.
void cPropCreationRequestBroadcastEvent::SetFromParams(const cPropCreationParams& params) {
    mParams = params;
    mType = 0;
}

void cPropCreationRequestBroadcastEvent::SetFromParamsWithVelocity(const cPropCreationParams& params,
                                                                   const COORD3& velocity) {
    // Type 4 is one of the types for which Fields sends the velocity. With type 0 the velocity
    // would be kept locally.
    mParams = params;
    mType = 4;
    mLinearVelocity = velocity;
}

void cPropCreationRequestBroadcastEvent::SetMirror(cBaseItem* itemDefinition, int32_t parentPropId, int32_t subType,
                                                   int32_t meshIndex) {
    // A mirror needs both an item and a parent prop. If one is missing, the request is left
    // exactly as it was and describes an ordinary prop.
    if (!itemDefinition || parentPropId == -1) return;
    // The sub type has a flag of its own, set here along with the mirror flag; without it mSubType
    // would be stored but not sent.
    mParams.mFlags |= FLAG_MIRROR | FLAG_SUB_TYPE;
    mMirroredItemDefinition = itemDefinition;
    mMirroredParentPropId = parentPropId;
    mMirroredMeshIndexToEnable = meshIndex;
    mSubType = subType;
}

// Fills in the distance from the item's definition but does not set the flag that sends it. Unless
// the creator sets FLAG_VISIBLE_DISTANCE, each receiver works the distance out for itself at the
// end of Fields.
void cPropCreationRequestBroadcastEvent::SetVisibleDistanceFromItem(cScene* scene) {
    cEventReferences* references = GetEventReferences(scene);
    if (references && mParams.mItemDefinition)
        mVisibleDistance = references->GetItemVisibleDistance(mParams.mItemDefinition);
}

template <class tArchive>
void cPropCreationRequestBroadcastEvent::Fields(tArchive& archive) {
    // The fixed fields come first, then those chosen by the type, then those chosen by the flags.
    // The order of the flag tests is part of the format, so a new optional field has to keep the
    // existing ones in their places.
    archive.I32("instID", mParams.mInstanceId);
    archive.Vec3("pos", mParams.mPosition);
    archive.HalfQuat("rot", mParams.mRotation);
    archive.ItemDef(mParams.mItemDefinition);
    archive.Name64(mParams.mName);
    archive.I32("flags", mParams.mFlags);
    archive.FlagArray("hidden", mHidden, NUM_HIDDEN_FLAGS);
    archive.Actor(mActor);
    archive.U8("mType", mType);
    if (mType == 1 || mType == 2 || mType == 4) archive.Vec3("mLinearVelocity", mLinearVelocity);
    if (mType == 1) archive.I32("mLocatorPosition", mLocatorPosition);
    // Copied once the flags have been read or written, so that all tests below use the same value.
    const uint32_t flags = mParams.mFlags;
    if (flags & FLAG_BREAKABLE_SPAWN_CATEGORY) archive.I32("mBreakableSpawnCategory", mBreakableSpawnCategory);
    if (flags & FLAG_SUB_TYPE) archive.I32("mSubType", mSubType);
    if (flags & FLAG_VISIBLE_DISTANCE) archive.F32("mVisibleDistance", mVisibleDistance);
    if (flags & FLAG_ATTRIBUTE) archive.I32("mAttribute", mAttribute);
    if (flags & FLAG_PROP_STATE) archive.I32("mPropState", mPropState);
    if (flags & FLAG_OP_CODE) archive.I32("mOpCode", mOpCode);
    if (flags & FLAG_MIRROR) {
        archive.ItemDef(mMirroredItemDefinition);
        archive.I32("mMirroredParentPropId", mMirroredParentPropId);
        archive.I32("mMirroredMeshIndexToEnable", mMirroredMeshIndexToEnable);
    }
    if (flags & FLAG_BROKEN_GLASS_SCALE) archive.Vec3("mBrokenGlassScale", mBrokenGlassScale);
    if constexpr (tArchive::IS_READING) {
        // A distance that is still negative was not supplied by the sender. It is looked up from
        // the item, which can be done only now that the item reference has been resolved; without
        // an item it stays negative.
        if (mVisibleDistance < 0.0f && mParams.mItemDefinition) SetVisibleDistanceFromItem(archive.GetScene());
    }
}
INSTANTIATE_EVENT_FIELDS(cPropCreationRequestBroadcastEvent);

template <class tArchive>
void cMinigamePointsChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mPlayerThatScored", mPlayerThatScored);
    archive.I32("mTotalScore", mTotalScore);
    archive.I32("mPointsScored", mPointsScored);
}
INSTANTIATE_EVENT_FIELDS(cMinigamePointsChangeBroadcastEvent);

template <class tArchive>
void cMinigameActionBroadcastEvent::Fields(tArchive& archive) {
    // The action picks at most one further field: 0 the minigame, 3 the index for the current
    // round, 5 a complete points change. The other actions are just the byte.
    archive.U8("mAction", mAction);
    if (mAction == 0) archive.S8("mMinigame", mMinigame);
    if (mAction == 3) archive.S8("mMinigameIndexForCurrentRound", mMinigameIndexForCurrentRound);
    if (mAction == 5) archive.Embedded(mPointsChange);
}
INSTANTIATE_EVENT_FIELDS(cMinigameActionBroadcastEvent);

template <class tArchive>
void cAttachPropToPlayerBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.S8("mAttachType", mAttachType);
}
INSTANTIATE_EVENT_FIELDS(cAttachPropToPlayerBroadcastEvent);

template <class tArchive>
void cAttachZombieToMoveableBroadcastEvent::Fields(tArchive& archive) {
    // Type 0 also carries the animation and the hit; for all other types the zombie and the prop
    // are enough.
    archive.U8("mType", mType);
    archive.Zombie(mZombie);
    archive.Prop(mProp);
    if (mType == 0) {
        archive.I32("mAnimationToPlay", mAnimationToPlay);
        archive.Vec3("mHitDirection", mHitDirection);
        archive.F32("mHitMagnitude", mHitMagnitude);
    }
}
INSTANTIATE_EVENT_FIELDS(cAttachZombieToMoveableBroadcastEvent);

bool cPlayerCycleItemsBroadcastEvent::CanSend(cScene*) {
    // Without an actor there is nobody to cycle items for, and the event is dropped on every
    // machine. Otherwise the mode is forced to normal, whatever the creator chose.
    if (!mActor) return false;
    mRoutingMode = BROADCAST_NORMAL;
    return true;
}

template <class tArchive>
void cPlayerCycleItemsBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cPlayerCycleItemsBroadcastEvent);

bool cInventorySyncBroadcastEvent::AddItem(int32_t player, cDynamicProp* prop) {
    // The reference and the pointer are picked before the player number is tested. Every number
    // but 0 selects the second list here, and the next test sends all except 1 away before
    // anything is changed.
    int32_t& count = player == 0 ? mP1ItemCount : mP2ItemCount;
    cDynamicProp** items = player == 0 ? mP1Items : mP2Items;
    if ((player != 0 && player != 1) || count >= NUM_ITEMS) return false;
    // The prop is stored as passed, a null too, which then travels as a reference to none and
    // still takes up a place in the list.
    items[count++] = prop;
    return true;
}

template <class tArchive>
void cInventorySyncBroadcastEvent::Fields(tArchive& archive) {
    // Each list has its own count directly in front of it, so the second count can be found only
    // after the first list has been read to its end.
    archive.Count("mP1ItemCount", mP1ItemCount, NUM_ITEMS);
    for (int32_t i = 0; i < mP1ItemCount; ++i) archive.Prop(mP1Items[i]);
    archive.Count("mP2ItemCount", mP2ItemCount, NUM_ITEMS);
    for (int32_t i = 0; i < mP2ItemCount; ++i) archive.Prop(mP2Items[i]);
}
INSTANTIATE_EVENT_FIELDS(cInventorySyncBroadcastEvent);

template <class tArchive>
void cProjectileIsCollidingWithZombieBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.Zombie(mZombie);
}
INSTANTIATE_EVENT_FIELDS(cProjectileIsCollidingWithZombieBroadcastEvent);

// Refused unless the scene has its AI manager, since HasMinigameManagers asks for nothing beyond
// that.
bool cPropActionBroadcastEvent::CanSend(cScene* scene) { return HasMinigameManagers(scene); }

template <class tArchive>
void cPropActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Prop(mProp);
    if (mAction == 0) archive.Actor(mActor);
    if (mAction == 3) archive.Half("mRemainingSpray", mRemainingSpray);
}
INSTANTIATE_EVENT_FIELDS(cPropActionBroadcastEvent);

namespace {
// False for infinities and NaN in any component. A plain range comparison would not be enough,
// because comparisons with NaN are false.
bool IsFiniteVector(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFiniteRotation(const QUAT& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

// Reading a thrown prop accepts any bit pattern as a float, so this test exists apart from Fields.
// It covers all four values that describe the motion and belongs before they are handed on.
bool cPropThrownBroadcastEvent::HasFiniteMotion() const {
    return IsFiniteVector(mPosition) && IsFiniteRotation(mRotation) && IsFiniteVector(mVelocity) &&
           IsFiniteVector(mSpin);
}

// The position, rotation and velocity are inside the embedded creation request, and only the
// direction belongs to this event; all four have to be finite.
bool cCreateAndLaunchPropBroadcastEvent::HasFiniteMotion() const {
    return IsFiniteVector(mRequest.mParams.mPosition) && IsFiniteRotation(mRequest.mParams.mRotation) &&
           IsFiniteVector(mRequest.mLinearVelocity) && IsFiniteVector(mDirection);
}

template <class tArchive>
void cPropThrownBroadcastEvent::Fields(tArchive& archive) {
    archive.Target(mThrower);
    archive.Prop(mProp);
    archive.Vec3("mPosition", mPosition);
    archive.HalfQuat("mRotation", mRotation);
    archive.Vec3("mVelocity", mVelocity);
    archive.Vec3("mSpin", mSpin);
}
INSTANTIATE_EVENT_FIELDS(cPropThrownBroadcastEvent);

template <class tArchive>
void cStaticPropDestroyedBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mPropId", mPropId);
    archive.S8("mColMeshIndex", mColMeshIndex);
    archive.S8("mRenderMeshIndex", mRenderMeshIndex);
}
INSTANTIATE_EVENT_FIELDS(cStaticPropDestroyedBroadcastEvent);

bool cPropBreakageBroadcastEvent::CanSend(cScene*) {
    // The random state is taken at the moment of sending, so a seed stored earlier is overwritten
    // and the event reflects the state just before the prop breaks.
    mRandomizerSeed = static_cast<int32_t>(GetRandState(0));
    return true;
}

void cPropBreakageBroadcastEvent::AddPiece(int32_t collisionMeshIndex, int32_t meshBits, int32_t kept) {
    // A full list ignores further pieces without telling the caller. The test for a negative count
    // protects the index below if the count was set from outside.
    if (mNumPiecesAvailable < 0 || mNumPiecesAvailable >= NUM_PIECES) return;
    // Each piece holds three values, but Fields sends the mesh index and the mesh bits alone. The
    // third is for this machine.
    mPieces[mNumPiecesAvailable++] = {collisionMeshIndex, meshBits, kept};
}

template <class tArchive>
void cPropBreakageBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.I32("mCauseOfBreak", mCauseOfBreak);
    archive.U8("mMaxNumPiecesAvailable", mMaxNumPiecesAvailable);
    archive.I32("mRandomizerSeed", mRandomizerSeed);
    archive.Count("mNumPiecesAvailable", mNumPiecesAvailable, NUM_PIECES);
    for (int32_t i = 0; i < mNumPiecesAvailable; ++i) {
        archive.I32("mCollisionMeshIndexToEnable", mPieces[i].mCollisionMeshIndexToEnable);
        archive.I32("mEnableMeshBits", mPieces[i].mEnableMeshBits);
    }
}
INSTANTIATE_EVENT_FIELDS(cPropBreakageBroadcastEvent);

template <class tArchive>
void cPropIDFreedBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.U16("mPropID", mPropID);
}
INSTANTIATE_EVENT_FIELDS(cPropIDFreedBroadcastEvent);

cRecycleQueueSyncBroadcastEvent::cRecycleQueueSyncBroadcastEvent() : cFieldsBroadcastEvent(TYPE) {
    // Every place starts as empty, so a place that is not filled is not mistaken for raw id 0.
    for (int32_t& entry : mEntries) entry = ENTRY_NONE;
}

template <class tArchive>
void cRecycleQueueSyncBroadcastEvent::Fields(tArchive& archive) {
    archive.PlayerIndex("mPlayerID", mPlayerID);
    archive.U16("mFrontIndex", mFrontIndex);
    archive.U16("mBackIndex", mBackIndex);
    archive.U16("mNextRawInstanceID", mNextRawInstanceID);
    archive.Count16("mEntryCount", mEntryCount, NUM_ENTRIES);
    for (int32_t i = 0; i < mEntryCount; ++i) archive.U16("entry", mEntries[i]);
    // The indices and ids are checked once everything has been read. Both ring positions have to
    // lie inside the ring, and each received entry has to be the empty mark or a raw id up to
    // MAX_RAW_ID. A single bad value refuses the whole queue, since half a ring would be of no
    // use.
    if constexpr (tArchive::IS_READING) {
        bool valid = mFrontIndex < RING_SIZE && mBackIndex < RING_SIZE && mNextRawInstanceID <= MAX_RAW_ID;
        for (int32_t i = 0; i < mEntryCount; ++i)
            valid = valid && (mEntries[i] == ENTRY_NONE || mEntries[i] <= MAX_RAW_ID);
        if (!valid) {
            dbLog("RecycleQueueSync: ring index or raw id outside the ring, discarding\n");
            archive.GetBuffer().Refuse();
        }
    }
}
INSTANTIATE_EVENT_FIELDS(cRecycleQueueSyncBroadcastEvent);

void cLaunchProjectileBroadcastEvent::Set(cGameActor* actor, cDynamicProp* prop, int32_t rawId, const COORD3& position,
                                          const QUAT& rotation, const COORD3& velocity, const COORD3& spin) {
    mActor = actor;
    mProp = prop;
    mNewPropRawInstanceId = rawId;
    mPosition = position;
    mRotation = rotation;
    mVelocity = velocity;
    mSpin = spin;
}

template <class tArchive>
void cLaunchProjectileBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.I32("mNewPropRawInstanceId", mNewPropRawInstanceId);
    archive.Vec3("mPosition", mPosition);
    archive.HalfQuat("mRotation", mRotation);
    archive.Vec3("mVelocity", mVelocity);
    archive.Vec3("mSpin", mSpin);
}
INSTANTIATE_EVENT_FIELDS(cLaunchProjectileBroadcastEvent);

void cZombieConstraintBroadcastEvent::Set(cZombieInfo* zombie, const COORD3& point, cDynamicProp* prop, float stickTime,
                                          bool flag, int32_t bone) {
    mAction = 0;
    mZombie = zombie;
    mPoint = point;
    mProp = prop;
    mStickTime = stickTime;
    mFlag = flag;
    mBoneIndex = bone;
}

template <class tArchive>
void cZombieConstraintBroadcastEvent::Fields(tArchive& archive) {
    // Only action 0 describes a new constraint, with its point, prop, time and bone. For the other
    // actions naming the zombie is sufficient.
    archive.U8("mAction", mAction);
    archive.Zombie(mZombie);
    if (mAction == 0) {
        archive.Vec3("mPoint", mPoint);
        archive.Prop(mProp);
        archive.F32("mStickTime", mStickTime);
        archive.Flag("Bitfield", mFlag);
        archive.SlotIndex("mBoneIndex", mBoneIndex);
    }
}
INSTANTIATE_EVENT_FIELDS(cZombieConstraintBroadcastEvent);

cSpawnNPCBroadcastEvent::cSpawnNPCBroadcastEvent(const char* name, const COORD3& position, float heading,
                                                 int32_t defaultBehaviour)
    : cFieldsBroadcastEvent(TYPE), mPosition(position), mHeading(heading), mDefaultBehaviour(defaultBehaviour) {
    CopyName(mName, name);
}

// Leaves the position to its default and sets the heading to -1. The flags argument is stored in
// mCinematicSkeleton, so that is the field a reader has to look at.
cSpawnNPCBroadcastEvent::cSpawnNPCBroadcastEvent(int32_t playerSlot, int32_t flags, int32_t behaviour, const char* name,
                                                 int32_t index, float durability)
    : cFieldsBroadcastEvent(TYPE),
      mHeading(-1.0f),
      mCinematicSkeleton(flags),
      mDefaultBehaviour(behaviour),
      mIndexToUse(index),
      mPlayerId(playerSlot),
      mDurability(durability) {
    CopyName(mName, name);
}

void cSpawnNPCBroadcastEvent::SetSpawn(const char* itemName, int32_t player, int32_t rawId) {
    // A durability of -1 marks that none was given, the same value that SetSpawnWithDurability
    // uses when it clears the item.
    SetSpawnWithDurability(itemName, -1.0f, player, rawId);
}

void cSpawnNPCBroadcastEvent::SetSpawnWithDurability(const char* itemName, float durability, int32_t player,
                                                     int32_t rawId) {
    // A null item name clears all four item fields together. That includes the player, who is
    // reset to none even if the caller passed one.
    if (!itemName) {
        mPropName[0] = '\0';
        mPlayerId = EVENT_PLAYER_NONE;
        mRawInstanceId = -1;
        mDurability = -1.0f;
        return;
    }
    CopyName(mPropName, itemName);
    mPlayerId = player;
    mRawInstanceId = rawId;
    mDurability = durability;
}

void cSpawnNPCBroadcastEvent::SetPosition(const char* objectName, const COORD3& point) {
    // Sets the name of the spawn object and the point to go to. The position at which the NPC
    // appears is mPosition, which comes from the constructor and is not touched here.
    mSpawnName.Set(objectName ? objectName : "");
    mGoToPoint = point;
}

template <class tArchive>
void cSpawnNPCBroadcastEvent::Fields(tArchive& archive) {
    archive.Str("mName", mName, NAME_LENGTH);
    archive.Name64(mSpawnName);
    archive.Vec3("mPosition", mPosition);
    archive.F32("mHeading", mHeading);
    archive.U8("mCinematicSkeleton", mCinematicSkeleton);
    archive.I32("mDefaultBehaviour", mDefaultBehaviour);
    archive.Vec3("mGoToPoint", mGoToPoint);
    archive.I32("mIndexToUse", mIndexToUse);
    archive.Bool("mIsJoinedSurvivor", mIsJoinedSurvivor);
    archive.Str("mPropName", mPropName, NAME_LENGTH);
    archive.PlayerIndex("mPlayerId", mPlayerId);
    archive.I32("mRawInstanceId", mRawInstanceId);
    archive.F32("mDurability", mDurability);
}
INSTANTIATE_EVENT_FIELDS(cSpawnNPCBroadcastEvent);

bool cDestroyNPCBroadcastEvent::CanSend(cScene*) {
    // An empty list has nothing to destroy and is not sent. Action 1 needs no list, and any other
    // action is not sent at all.
    if (mAction == 0) return mNumNPCs > 0;
    return mAction == 1;
}

bool cDestroyNPCBroadcastEvent::AddNPC(cGameActor* npc) {
    // False when the list is full, so a caller with more NPCs has to send this event and begin
    // another. Adding an NPC also switches the event to action 0, the one that sends the list.
    if (mNumNPCs < 0 || mNumNPCs >= NUM_NPCS) return false;
    mNPCs[mNumNPCs++] = npc;
    mAction = 0;
    return true;
}

template <class tArchive>
void cDestroyNPCBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.Count("mNumNPCs", mNumNPCs, NUM_NPCS);
        // Each entry is read as an NPC reference, so a slot that names a human, or an NPC that
        // does not exist here, leaves a null in the list. The count still includes it.
        for (int32_t i = 0; i < mNumNPCs; ++i) archive.Npc(mNPCs[i]);
    } else if (mAction == 1) {
        archive.Flag("Bitfield", mFlag);
    }
}
INSTANTIATE_EVENT_FIELDS(cDestroyNPCBroadcastEvent);

template <class tArchive>
void cAttachToNPCBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Actor(mActor);
    archive.Actor(mSecondActor);
    if (mAction == 0 || mAction == 3) archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cAttachToNPCBroadcastEvent);

bool cZombieTakingDamageBroadcastEvent::CanSend(cScene* scene) {
    // The rule answers true in every case, so the damage is always handled here. What it can
    // change is the routing: when it has sent the kill as an event of its own, the damage becomes
    // local only.
    return SendSlicedZombieAsBladcycleKill(scene, *this);
}

bool cCreateZombieBroadcastEvent::CanSend(cScene*) {
    // The flag is derived from the player when the event is sent, so a setter need not keep the
    // two in step. Player 0 is left out of the bytes.
    if (mCreatingPlayer != 0) mFlags |= FLAG_CREATING_PLAYER;
    return true;
}

// Assigns the flags as a whole. SetPreAttachedItem and SetBody change single flags and therefore
// have to be called after it.
void cCreateZombieBroadcastEvent::Set(int32_t creatingPlayer, const COORD3& position, float heading, int32_t bodyType,
                                      int32_t variation, uint64_t partFlags, uint32_t flags, int32_t burnLevel) {
    // Only the players 0 to 3 are accepted, and everything else, EVENT_PLAYER_NONE included if it
    // lies outside them, becomes 0.
    mCreatingPlayer = creatingPlayer >= 0 && creatingPlayer <= 3 ? creatingPlayer : 0;
    mPosition = position;
    mHeading = heading;
    mBodyType = bodyType;
    mBodyVariation = variation;
    mBodyPartFlags = partFlags;
    mFlags = flags;
    mBurnLevel = burnLevel;
    // The burn level is sent only with its flag, so a level other than 0 has to raise it. A level
    // of 0 is what the reader fills in without it.
    if (burnLevel != 0) mFlags |= FLAG_BURN_LEVEL;
}

void cCreateZombieBroadcastEvent::SetKind4(const COORD3& position, float heading, int32_t bodyType, int32_t variation,
                                           uint64_t partFlags, uint32_t flags, int32_t burnLevel) {
    SetAt(position, heading, bodyType, variation, partFlags, flags | FLAG_NO_BODY, burnLevel);
}

void cCreateZombieBroadcastEvent::SetAt(const COORD3& position, float heading, int32_t bodyType, int32_t variation,
                                        uint64_t partFlags, uint32_t flags, int32_t burnLevel) {
    Set(0, position, heading, bodyType, variation, partFlags, flags, burnLevel);
    // Assigned after Set, which takes only the players 0 to 3 and would not keep this value.
    mCreatingPlayer = EVENT_PLAYER_NONE;
}

void cCreateZombieBroadcastEvent::SetNoBody(int32_t creatingPlayer, const COORD3& position, float heading,
                                            int32_t bodyType, uint32_t flags) {
    // The variation and the part flags are passed as 0 and are not sent, because FLAG_NO_BODY
    // leaves them out. SetBody can supply them later.
    Set(creatingPlayer, position, heading, bodyType, 0, 0, flags | FLAG_NO_BODY, 0);
}

void cCreateZombieBroadcastEvent::SetPreAttachedItem(int32_t itemId, int32_t rawId) {
    // Item 0 stands for no item: the event is left alone, and neither of the two item fields is
    // sent.
    if (itemId == 0) return;
    mFlags |= FLAG_PRE_ATTACHED_ITEM;
    mPreAttachedItemId = itemId;
    mPreAttachedItemRawInstanceId = rawId;
}

void cCreateZombieBroadcastEvent::SetBody(int32_t variation, uint64_t partFlags) {
    // Completes an event that was created without a body and does nothing to one that already has
    // it, so an existing body is never replaced. Clearing the flag is what makes Fields send the
    // two values.
    if (!(mFlags & FLAG_NO_BODY)) return;
    mFlags &= ~FLAG_NO_BODY;
    mBodyVariation = variation;
    mBodyPartFlags = partFlags;
}

template <class tArchive>
void cCreateZombieBroadcastEvent::Fields(tArchive& archive) {
    // The flags lead, since they choose among the fields that follow. They travel in 16 bits, so a
    // flag above bit 15 would not reach the receiver.
    archive.U16("mFlags", mFlags);
    if (mFlags & FLAG_CREATING_PLAYER) archive.PlayerIndex("mCreatingPlayer", mCreatingPlayer);
    // The half form needs 6 bytes instead of 12 and gives up precision. It is the creator's
    // choice; the reader follows the flag.
    if (mFlags & FLAG_HALF_POSITION)
        archive.HalfVec3("mPosition", mPosition);
    else
        archive.Vec3("mPosition", mPosition);
    archive.Half("mHeading", mHeading);
    archive.U8("mBodyType", mBodyType);
    if (!(mFlags & FLAG_NO_BODY)) {
        archive.I32("mBodyVariation", mBodyVariation);
        archive.U64("mBodyPartFlags", mBodyPartFlags);
    }
    if (mFlags & FLAG_INITIAL_STATE) archive.I32("mInitialState", mInitialState);
    if (mFlags & FLAG_PRE_ATTACHED_ITEM) {
        archive.I32("mPreAttachedItemId", mPreAttachedItemId);
        archive.I32("mPreAttachedItemRawInstanceId", mPreAttachedItemRawInstanceId);
    }
    if (mFlags & FLAG_ZOMBIFIED_SURVIVOR) archive.I32("mZombifiedSurvivorHashName", mZombifiedSurvivorHashName);
    // Reset when the flag is missing, so that a reader gets 0 whatever value the event had before.
    if (mFlags & FLAG_BURN_LEVEL)
        archive.U8("mBurnLevel", mBurnLevel);
    else if constexpr (tArchive::IS_READING)
        mBurnLevel = 0;
}
INSTANTIATE_EVENT_FIELDS(cCreateZombieBroadcastEvent);

template <class tArchive>
void cDestroyZombieBroadcastEvent::Fields(tArchive& archive) {
    // A dump shows the three values as separate fields, while the binary form below packs them
    // into one word. Nothing reads the dump back, so the two need not match.
    if (archive.IsText()) {
        int32_t index = mZombie ? 0 : ZOMBIE_INDEX13_NONE;
        if (cEventReferences* references = GetEventReferences(archive.GetScene()); references && mZombie)
            index = references->GetZombieIndex(mZombie);
        archive.I32("mAction", mAction);
        archive.U16("Zmby", index);
        archive.I32("mPlayerId", mPlayerId);
        return;
    }
    // A reader starts with the none index, and so does a writer that has no zombie or no scene
    // references.
    int32_t index = ZOMBIE_INDEX13_NONE;
    if constexpr (!tArchive::IS_READING) {
        cEventReferences* references = GetEventReferences(archive.GetScene());
        // Action 3 refers to no zombie, so its index stays none. The mask cuts a longer none value
        // down to the 13-bit one.
        if (references && mZombie && mAction <= 2) index = references->GetZombieIndex(mZombie) & ZOMBIE_INDEX13_NONE;
    }
    // Action in bits 0 and 1, zombie index in bits 2 to 14, player in bits 15 to 17. Action 1 for
    // zombie 100 and player 2 gives 1 + 400 + 65536 = 65937. When reading, this value is replaced
    // by the next call.
    uint32_t word = (static_cast<uint32_t>(mAction) & 0x3) | ((static_cast<uint32_t>(index) & 0x1FFF) << 2) |
                    ((static_cast<uint32_t>(mPlayerId) & 0x7) << 15);
    archive.I32("Bits", word);
    if constexpr (tArchive::IS_READING) {
        // The 18 bits in use are below this point. A sender of this format never sets the others,
        // so a word that has them set was not written by it and the event is refused.
        if (word >> 18) {
            dbLog("DestroyZombie: bits above the player set, discarding\n");
            archive.GetBuffer().Refuse();
        }
        mAction = static_cast<int32_t>(word & 0x3);
        mPlayerId = static_cast<int32_t>((word >> 15) & 0x7);
        // Action 3 leads to null without a lookup, matching the writer, which sends the none index
        // with it.
        mZombie = mAction <= 2 ? ResolveZombieIndex13(archive.GetScene(), static_cast<int32_t>((word >> 2) & 0x1FFF))
                               : nullptr;
    }
}
INSTANTIATE_EVENT_FIELDS(cDestroyZombieBroadcastEvent);

// The entries are replaced as well as the count, so no pointer to an earlier zombie stays behind
// in the event.
void cBulkDestroyZombieBroadcastEvent::Reset() {
    mNumData = 0;
    for (cDestroyZombieBroadcastEvent& entry : mEntries) entry = cDestroyZombieBroadcastEvent();
}

// ---- The catalogue, types 40 to 78 ----

template <class tArchive>
void cHamstroBallActionBroadcastEvent::Fields(tArchive& archive) {
    // Each action has its own fields, even where the labels repeat: the bumper index of action 2
    // and that of action 3 are different members, and so are the players of actions 0 and 4. A
    // handler has to read the member that belongs to its action.
    archive.U8("mAction", mAction);
    switch (mAction) {
        case 0:
            archive.I32("mScoreAccumulator", mScoreAccumulator);
            archive.I32("mBumperHit", mBumperHit);
            archive.PlayerIndex("mPlayerId", mPlayerId);
            break;
        case 1:
            archive.PlayerIndex("mOffensePlayerId", mOffensePlayerId);
            archive.PlayerIndex("mDefensePlayerId", mDefensePlayerId);
            break;
        case 2:
            archive.I32("mBumperInfoIndex", mBumperInfoIndex);
            archive.Zombie(mZombie);
            break;
        case 3: archive.I32("mBumperInfoIndex", mOtherBumperInfoIndex); break;
        case 4: archive.PlayerIndex("mPlayerId", mWinnerPlayerId); break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cHamstroBallActionBroadcastEvent);

template <class tArchive>
void cMinigameHatPlacedBroadcastEvent::Fields(tArchive& archive) {
    archive.PlayerIndex("mPlayerId", mPlayerId);
    archive.I32("mNumHats", mNumHats);
}
INSTANTIATE_EVENT_FIELDS(cMinigameHatPlacedBroadcastEvent);

template <class tArchive>
void cDynamicPropBitfieldBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cDynamicPropBitfieldBroadcastEvent);

template <class tArchive>
void cMinigameTankActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.I32("mNewTarget", mNewTarget);
        archive.I32("mOldTarget", mOldTarget);
    } else if (mAction == 1 || mAction == 2) {
        archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
        archive.I32("mRenderRandomizerSeed", mRenderRandomizerSeed);
        archive.I32("mIndex", mIndex);
    }
}
INSTANTIATE_EVENT_FIELDS(cMinigameTankActionBroadcastEvent);

template <class tArchive>
void cMinigameWheelbarrowCollisionArbitrationBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mPushables[0]);
    archive.Prop(mPushables[1]);
    archive.Vec3("mPoint", mPoint);
    archive.Vec3("mNormal", mNormal);
    archive.F32("mDistance", mDistance);
    archive.Vec3("mPushable1Velocity", mPushable1Velocity);
    archive.Vec3("mPushable2Velocity", mPushable2Velocity);
    archive.I32("mPushable1AnimState", mPushable1AnimState);
    archive.I32("mPushable2AnimState", mPushable2AnimState);
}
INSTANTIATE_EVENT_FIELDS(cMinigameWheelbarrowCollisionArbitrationBroadcastEvent);

void cMinigameBountyHunterBroadcastEvent::SetWave(int32_t zombieCount, bool flag, int32_t aiSeed, int32_t renderSeed) {
    mType = 4;
    mNumZombies = zombieCount;
    // For this type the low byte of mBarrierIndex serves as a flag, while the bytes above keep
    // their contents: 0x1200 with a true flag becomes 0x1201.
    mBarrierIndex = (mBarrierIndex & ~0xFF) | (flag ? 1 : 0);
    mAIRandomizerSeed = aiSeed;
    mRenderRandomizerSeed = renderSeed;
}

template <class tArchive>
void cMinigameBountyHunterBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mType", mType);
    if (mType == 4) {
        archive.I32("mNumZombies", mNumZombies);
        // Any value other than 0 in the low byte counts as true. On reading the whole field
        // becomes 0 or 1, so the sender's upper bytes do not arrive.
        bool flag = (mBarrierIndex & 0xFF) != 0;
        archive.Flag("Bitfield", flag);
        if constexpr (tArchive::IS_READING) mBarrierIndex = flag ? 1 : 0;
        archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
        archive.I32("mRenderRandomizerSeed", mRenderRandomizerSeed);
    } else {
        archive.I32("mIndex", mIndex);
        archive.I32("mBarrierIndex", mBarrierIndex);
    }
}
INSTANTIATE_EVENT_FIELDS(cMinigameBountyHunterBroadcastEvent);

void cCreateCombinationPropBroadcastEvent::SetKind1(cGameActor* actor, cDynamicProp* prop, cDynamicProp* station) {
    // Each of these setters needs its objects to exist and otherwise marks the event with
    // ACTION_INVALID. The pointers are stored either way, so the action is what tells whether the
    // event is usable.
    mAction = actor && prop && station ? 1 : ACTION_INVALID;
    mActor = actor;
    mResultProp = prop;
    mStation = station;
}

void cCreateCombinationPropBroadcastEvent::SetKind2(cGameActor* actor, cDynamicProp* station) {
    mAction = actor && station ? 2 : ACTION_INVALID;
    mActor = actor;
    mStation = station;
}

void cCreateCombinationPropBroadcastEvent::SetKind3(cGameActor* actor, cDynamicProp* station, bool grantAccess) {
    mAction = actor && station ? 3 : ACTION_INVALID;
    mActor = actor;
    mStation = station;
    mGrantAccess = grantAccess;
}

void cCreateCombinationPropBroadcastEvent::SetActors(cGameActor* actor, cDynamicProp* prop) {
    // The prop goes into mStation, since that is the field Fields sends for every action.
    mAction = actor && prop ? 4 : ACTION_INVALID;
    mActor = actor;
    mStation = prop;
}

void cCreateCombinationPropBroadcastEvent::SetCreate(cGameActor* actor, cDynamicProp* first, cDynamicProp* second,
                                                     cDynamicProp* station, cBaseItem* result, const char* className,
                                                     const COORD3& position, int32_t instanceId, int32_t subType) {
    // The actor, the station and the result are required; the two ingredients are not checked and
    // may be null.
    mAction = actor && station && result ? 0 : ACTION_INVALID;
    mActor = actor;
    mStation = station;
    mIngredients[0] = first;
    mIngredients[1] = second;
    cPropCreationParams params;
    params.mInstanceId = instanceId;
    params.mPosition = position;
    params.mItemDefinition = result;
    params.mName.Set(className ? className : "");
    // Set before the parameters are handed over, because SetFromParams takes the flags from them.
    // Without this flag the sub type assigned below would not be sent.
    params.mFlags = cPropCreationRequestBroadcastEvent::FLAG_SUB_TYPE;
    mRequest.SetFromParams(params);
    mRequest.mSubType = subType;
}

template <class tArchive>
void cCreateCombinationPropBroadcastEvent::Fields(tArchive& archive) {
    // The actor and the station are common to all actions. Action 0 adds the ingredients and a
    // full creation request, 1 the finished prop and 3 the access answer; 2 and 4 add nothing.
    archive.U8("mAction", mAction);
    archive.Actor(mActor);
    archive.Prop(mStation);
    if (mAction == 0) {
        archive.Prop(mIngredients[0]);
        archive.Prop(mIngredients[1]);
        archive.Embedded(mRequest);
    } else if (mAction == 1) {
        archive.Prop(mResultProp);
    } else if (mAction == 3) {
        archive.Bool("mGrantAccess", mGrantAccess);
    }
}
INSTANTIATE_EVENT_FIELDS(cCreateCombinationPropBroadcastEvent);

template <class tArchive>
void cCreatePropAndAttachToPlayerBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    // The first four bits are attach options. The fifth one decides whether the event refers to an
    // existing prop or brings the request to create one, so it has to be read before that choice
    // below.
    bool* const bits[5] = {&mAttachOptions[0], &mAttachOptions[1], &mAttachOptions[2], &mAttachOptions[3],
                           &mUseExistingProp};
    archive.Bits("Bitfield", bits, 5);
    if (!mUseExistingProp)
        archive.Embedded(mRequest);
    else
        archive.Prop(mCreatedProp);
}
INSTANTIATE_EVENT_FIELDS(cCreatePropAndAttachToPlayerBroadcastEvent);

template <class tArchive>
void cPlayHighLevelEffectsBroadcastEvent::Fields(tArchive& archive) {
    archive.PackedPos("mImpactPosition", mImpactPosition);
    archive.I32("mPropIndex", mPropIndex);
    archive.I32("mPropEffectSubLocator", mPropEffectSubLocator);
    archive.HalfVec3("mDirection", mDirection);
    archive.U64("mPackedDataU64", mPackedDataU64);
    // The packed word just read tells whether a snapshot follows. Without the bit the event ends
    // here.
    if (mPackedDataU64 & BIT_SNAPSHOT) archive.Snapshot(mSnapshot);
}
INSTANTIATE_EVENT_FIELDS(cPlayHighLevelEffectsBroadcastEvent);

void cPlayerPutOnClothingBroadcastEvent::Set(cGameActor* actor, int32_t bodyPart, int32_t instanceId,
                                             const char* clothingName, bool record) {
    // Action 0 is the one that sends the body part, the instance and the clothing name. The record
    // flag is not among the fields, so it has an effect on this machine only.
    mAction = 0;
    mActor = actor;
    mBodyPart = bodyPart;
    mInstanceId = instanceId;
    SafeStrCopy(mClothingName, clothingName ? clothingName : "", NAME_LENGTH);
    mRecord = record;
}

template <class tArchive>
void cPlayerPutOnClothingBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mAction", mAction);
    // Read as a player reference, so an NPC in this place becomes null.
    archive.Player(mActor);
    if (mAction == 1) archive.I32("mEmoteId", mEmoteId);
    if (mAction == 0) {
        archive.I32("mBodyPart", mBodyPart);
        archive.I32("mInstanceId", mInstanceId);
        archive.Str("mClothingName", mClothingName, NAME_LENGTH);
    }
}
INSTANTIATE_EVENT_FIELDS(cPlayerPutOnClothingBroadcastEvent);

template <class tArchive>
void cPlayerInteractWithComboStationBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    // The actions 0 to 3 share one layout; anything above is the bare action byte.
    if (mAction <= 3) {
        archive.Actor(mActor);
        archive.Prop(mItem);
        archive.Prop(mStation);
        archive.I32("mSlotInComboStation", mSlotInComboStation);
    }
}
INSTANTIATE_EVENT_FIELDS(cPlayerInteractWithComboStationBroadcastEvent);

void cVideoActionBroadcastEvent::Set(const char* videoName, bool playOnFrontEnd) {
    mAction = 0;
    SafeStrCopy(mVideoName, videoName ? videoName : "", NAME_LENGTH);
    mPlayOnFrontEnd = playOnFrontEnd;
}

template <class tArchive>
void cVideoActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.Str("mVideoName", mVideoName, NAME_LENGTH);
        archive.Bool("mPlayOnFrontEnd", mPlayOnFrontEnd);
    }
}
INSTANTIATE_EVENT_FIELDS(cVideoActionBroadcastEvent);

template <class tArchive>
void cZombieGrappledVictimBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mZombie);
    archive.I32("mZombieGrappleState", mZombieGrappleState);
}
INSTANTIATE_EVENT_FIELDS(cZombieGrappledVictimBroadcastEvent);

template <class tArchive>
void cKCBroadcastEvent::Fields(tArchive& archive) {
    // The two actions store their actor and state in separate members, although the labels are
    // alike, so a handler of action 1 has to use the timed ones.
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.Actor(mActor);
        archive.Actor(mSecondActor);
        archive.I32("mMiniGameState", mMiniGameState);
        archive.Flag("Bitfield", mFlag);
    } else if (mAction == 1) {
        archive.Actor(mTimedActor);
        archive.I32("mMiniGameState", mTimedMiniGameState);
        archive.F32("mTimeLeft", mTimeLeft);
    }
}
INSTANTIATE_EVENT_FIELDS(cKCBroadcastEvent);

template <class tArchive>
void cDivaMinigameBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction <= 2) {
        archive.Actor(mActor);
        archive.I32("mMiniGameState", mMiniGameState);
        archive.F32("mTimeLeft", mTimeLeft);
    }
}
INSTANTIATE_EVENT_FIELDS(cDivaMinigameBroadcastEvent);

template <class tArchive>
void cKCFireworksBroadcastEvent::Fields(tArchive& archive) {
    archive.S8("mFireworksType", mFireworksType);
    archive.Vec3("mLocation", mLocation);
}
INSTANTIATE_EVENT_FIELDS(cKCFireworksBroadcastEvent);

template <class tArchive>
void cBossMinigameBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mBoss);
    archive.Actor(mPlayer);
    archive.I32("mMiniGameState", mMiniGameState);
    archive.Flag("Bitfield", mFlag);
    archive.I32("mGameRuleWiggles", mGameRuleWiggles);
    archive.F32("mGameRuleTime", mGameRuleTime);
    archive.Flag("Bitfield", mSecondFlag);
}
INSTANTIATE_EVENT_FIELDS(cBossMinigameBroadcastEvent);

template <class tArchive>
void cCreateAndThrowPropBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mZombie);
    archive.Embedded(mRequest);
    archive.Vec3("mDirection", mDirection);
    archive.Vec3("mSpin", mSpin);
    archive.FlagArray("Bitfield", mFlags, 2);
    archive.F32("mDetonationDelay", mDetonationDelay);
}
INSTANTIATE_EVENT_FIELDS(cCreateAndThrowPropBroadcastEvent);

template <class tArchive>
void cCreateAndLaunchPropBroadcastEvent::Fields(tArchive& archive) {
    archive.Embedded(mRequest);
    archive.Vec3("mDirection", mDirection);
    archive.Actor(mActor);
}
INSTANTIATE_EVENT_FIELDS(cCreateAndLaunchPropBroadcastEvent);

template <class tArchive>
void cAttachPropToZombieBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mZombie);
    archive.Prop(mProp);
    archive.SlotIndex("mBoneAttachedTo", mBoneAttachedTo);
    archive.I32("mWeaponStuckInZombieLocatorInstance", mWeaponStuckInZombieLocatorInstance);
    archive.HalfQuat("mQuat", mQuat);
    archive.Vec3("mTranslation", mTranslation);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cAttachPropToZombieBroadcastEvent);

template <class tArchive>
void cDetachPropFromZombieBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cDetachPropFromZombieBroadcastEvent);

template <class tArchive>
void cCreatePropAndAttachToZombieBroadcastEvent::Fields(tArchive& archive) {
    // The attachment comes before the request. Both are embedded events, and nothing on the wire
    // separates them, so neither can change its layout without moving what follows it.
    archive.Embedded(mAttach);
    archive.Embedded(mRequest);
}
INSTANTIATE_EVENT_FIELDS(cCreatePropAndAttachToZombieBroadcastEvent);

template <class tArchive>
void cPlayerHoldZombieBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Actor(mActor);
    archive.Zombie(mZombie);
}
INSTANTIATE_EVENT_FIELDS(cPlayerHoldZombieBroadcastEvent);

template <class tArchive>
void cShootingGalleryBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mEventType", mEventType);
    // One event type carries the actor and the prop, and every other value carries the two
    // numbers, so an unknown type is read with that second layout.
    if (mEventType == EVENT_TARGET) {
        archive.Actor(mActor);
        archive.Prop(mProp);
    } else {
        archive.I32("mIDX", mIDX);
        archive.I32("mZombieBodyType", mZombieBodyType);
    }
}
INSTANTIATE_EVENT_FIELDS(cShootingGalleryBroadcastEvent);

template <class tArchive>
void cPikeBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mEventType", mEventType);
    archive.I32("mDropPointIndex", mDropPointIndex);
    archive.PlayerIndex("mPlayerIndex", mPlayerIndex);
    archive.I32("mExtraData", mExtraData);
}
INSTANTIATE_EVENT_FIELDS(cPikeBroadcastEvent);

cLawnmowerBroadcastEvent::cLawnmowerBroadcastEvent(int32_t type, float timeRemain, const int32_t (&scores)[NUM_SCORES])
    : cFieldsBroadcastEvent(TYPE), mType(type), mTimeRemain(timeRemain) {
    for (int32_t i = 0; i < NUM_SCORES; ++i) mPlayerScore[i] = scores[i];
}

template <class tArchive>
void cLawnmowerBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mType", mType);
    // Type 2 reports the remaining time and the whole score table. Every other type carries the
    // two random seeds and an index.
    if (mType == 2) {
        archive.F32("mTimeRemain", mTimeRemain);
        archive.Words("mPlayerScore", mPlayerScore, NUM_SCORES);
    } else {
        archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
        archive.I32("mRenderRandomizerSeed", mRenderRandomizerSeed);
        archive.I32("mIndex", mIndex);
    }
}
INSTANTIATE_EVENT_FIELDS(cLawnmowerBroadcastEvent);

template <class tArchive>
void cPlayerGainsMoneyBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cPlayerGainsMoneyBroadcastEvent);

template <class tArchive>
void cActorHitActorBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mAttacker);
    archive.Actor(mVictim);
    archive.U8("mAttackType", mAttackType);
    // Bit 0 holds the hit flag and bits 1 to 4 the value: a set flag with value 6 gives 1 | 12 =
    // 13. The reader's 13 >> 1 is 6 again. Values above 15 lose their upper bits.
    int32_t packed = (mHitFlag ? 1 : 0) | ((mAttackerValue & 0xF) << 1);
    archive.U8("packed_data", packed);
    if constexpr (tArchive::IS_READING) {
        mHitFlag = (packed & 1) != 0;
        mAttackerValue = (packed >> 1) & 0xF;
    }
    archive.Prop(mProp);
    archive.F32("mDamage", mDamage);
    archive.F32("mHitDirection", mHitDirection);
    archive.Vec3("mContactPoint", mContactPoint);
    archive.F32("mRerodiHitDistance", mRerodiHitDistance);
    archive.F32("mRerodiHitAirTime", mRerodiHitAirTime);
    archive.Vec3("mRerodiHitDamageSourcePos", mRerodiHitDamageSourcePos);
}
INSTANTIATE_EVENT_FIELDS(cActorHitActorBroadcastEvent);

template <class tArchive>
void cBlobHitActorBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.S8("mBlobType", mBlobType);
    archive.F32("mDamage", mDamage);
    archive.F32("mHitDirection", mHitDirection);
}
INSTANTIATE_EVENT_FIELDS(cBlobHitActorBroadcastEvent);

template <class tArchive>
void cActorBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
}
INSTANTIATE_EVENT_FIELDS(cActorBroadcastEvent);

void cActorScriptInfoBroadcastEvent::Set(cGameActor* actor, int32_t animState, const COORD3& position, float heading,
                                         float frame, int32_t flags) {
    // Without an actor the event is left as it was, old contents included, so a caller that passes
    // null has to avoid sending it.
    if (!actor) return;
    mActor = actor;
    mAnimState = animState;
    mPosition = position;
    mHeading = heading;
    mAnimFrame = frame;
    mFlags = flags;
}

template <class tArchive>
void cActorScriptInfoBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.U16("mAnimState", mAnimState);
    archive.Vec3("mPosition", mPosition);
    archive.F32("mHeading", mHeading);
    archive.F32("mAnimFrame", mAnimFrame);
    archive.I32("mFlags", mFlags);
}
INSTANTIATE_EVENT_FIELDS(cActorScriptInfoBroadcastEvent);

void cPartnerScriptInfoBroadcastEvent::Set(cGameActor* actor, cGameActor* partner, int32_t childState,
                                           int32_t parentState, const COORD3& position, float heading, int32_t flags) {
    // Both partners are needed. If one is missing nothing is changed, which avoids an event with
    // one new and one old partner.
    if (!actor || !partner) return;
    mActor = actor;
    mPartner = partner;
    mChildAnimState = childState;
    mParentAnimState = parentState;
    mPos = position;
    mRot = heading;
    mFlags = flags;
}

template <class tArchive>
void cPartnerScriptInfoBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Actor(mPartner);
    archive.U16("mChildAnimState", mChildAnimState);
    archive.U16("mParentAnimState", mParentAnimState);
    archive.Vec3("pos", mPos);
    archive.F32("rot", mRot);
    archive.I32("mFlags", mFlags);
}
INSTANTIATE_EVENT_FIELDS(cPartnerScriptInfoBroadcastEvent);

template <class tArchive>
void cActorPairBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Actor(mPartner);
}
INSTANTIATE_EVENT_FIELDS(cActorPairBroadcastEvent);

template <class tArchive>
void cActorAnimPartnerBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Actor(mPartner);
    archive.U16("mAnimState", mAnimState);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cActorAnimPartnerBroadcastEvent);

template <class tArchive>
void cActorActorCollisionGroupBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Actor(mSecondActor);
    archive.F32("duration", mDuration);
}
INSTANTIATE_EVENT_FIELDS(cActorActorCollisionGroupBroadcastEvent);

// ---- The catalogue, types 79 to 117 ----

template <class tArchive>
void cPrepForPlayerPropAttachmentBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cPrepForPlayerPropAttachmentBroadcastEvent);

template <class tArchive>
void cDelayedActivationActivateBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
    archive.Prop(mProp);
    archive.I32("mNumElements", mNumElements);
}
INSTANTIATE_EVENT_FIELDS(cDelayedActivationActivateBroadcastEvent);

// Sets everything action 0 sends except the level's name, which SetName supplies. SetName does not
// touch the action, so the two can be called in either order.
void cLevelTransitionBroadcastEvent::Set(int32_t level, const bool (&flags)[4], int32_t conditionalFlag) {
    mAction = 0;
    mCurrentLevel = level;
    for (int32_t i = 0; i < 4; ++i) mFlags[i] = flags[i];
    mLevelConditionalFlag = conditionalFlag;
}

void cLevelTransitionBroadcastEvent::SetName(const char* name) { SafeStrCopy(mName, name ? name : "", NAME_LENGTH); }

template <class tArchive>
void cZombieInteractWithObjectBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Zombie(mZombie);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cZombieInteractWithObjectBroadcastEvent);

void cBossBattleActionBroadcastEvent::SetMessage(int32_t messageType, int32_t seconds) {
    mAction = 4;
    mMessageType = messageType;
    mSeconds = seconds;
    mRoutingMode = BROADCAST_HOST_ONLY;
}

void cBossBattleActionBroadcastEvent::SetCompletion(int32_t battleType, int32_t completionStatus, int32_t player) {
    mAction = 1;
    mBattleType = battleType;
    mCompletionStatus = completionStatus;
    mPlayerId = player;
}

void cBossBattleActionBroadcastEvent::SetKind2(int32_t battleType) {
    mAction = 2;
    mBattleType = battleType;
    // The other machines are informed while this one does not handle the event itself, so whoever
    // calls this has to carry out the local part.
    mRoutingMode = BROADCAST_NET_ONLY;
}

void cBossBattleActionBroadcastEvent::SetEnemies(int32_t battleType, const int32_t* zombieIndices, int32_t count) {
    mAction = 3;
    mBattleType = battleType;
    mRoutingMode = BROADCAST_NET_ONLY;
    mNumWorldEnemies = 0;
    // Copies at most NUM_WORLD_ENEMIES indices and drops the rest. A null array, or a count of 0
    // or less, gives an empty list that is still sent with action 3.
    for (int32_t i = 0; zombieIndices && i < count && mNumWorldEnemies < NUM_WORLD_ENEMIES; ++i)
        mZombieIndex[mNumWorldEnemies++] = zombieIndices[i];
}

void cBossBattleActionBroadcastEvent::SetSpeed(float time, float speed, float targetSpeed) {
    mAction = 9;
    // This action belongs to one particular battle type, so the caller does not supply it. SetHeli
    // fixes its type in the same way.
    mBattleType = 18;
    mTime = time;
    mSpeed = speed;
    mTargetSpeed = targetSpeed;
}

void cBossBattleActionBroadcastEvent::SetHeli(const char* animationName, const COORD3& heliPosition,
                                              const QUAT& heliRotation) {
    mAction = 7;
    mBattleType = 6;
    // The animation is sent as the hash of its name, which takes four bytes whatever the length of
    // the name.
    mAnimHash = HashName(animationName);
    mHeliPos = heliPosition;
    mHeliRot = heliRotation;
}

void cBossBattleActionBroadcastEvent::SetHeliAndCrane(const char* animationName, const COORD3& heliPosition,
                                                      const QUAT& heliRotation, const COORD3& cranePosition,
                                                      const QUAT& craneRotation) {
    SetHeli(animationName, heliPosition, heliRotation);
    // Has to follow SetHeli, which sets action 7. With that action the crane's position and
    // rotation would be stored but not sent.
    mAction = 8;
    mCranePos = cranePosition;
    mCraneRot = craneRotation;
}

template <class tArchive>
void cBossBattleActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.I32(mAction == 4 ? "mMessageType" : "mBattleType", mBattleType);
    switch (mAction) {
        case 0:
        case 1:
            archive.I32("mCompletionStatus", mCompletionStatus);
            archive.PlayerIndex("mPlayerId", mPlayerId);
            break;
        case 3:
            // The count is bounded by the size of the table before the loop uses it, on both
            // sides.
            archive.Count32("mNumWorldEnemies", mNumWorldEnemies, NUM_WORLD_ENEMIES);
            for (int32_t i = 0; i < mNumWorldEnemies; ++i) {
                // Room for the 12 letters of the label, up to 11 characters of a 32-bit number and
                // the terminator, 24 in all. The numbered label helps in a dump.
                char name[24];
                std::snprintf(name, sizeof(name), "mZombieIndex%d", i);
                archive.I32(name, mZombieIndex[i]);
            }
            break;
        case 4: archive.I32("mSeconds", mSeconds); break;
        case 7:
        case 8:
            archive.I32("mAnimHash", mAnimHash);
            archive.Vec3("mHeliPos", mHeliPos);
            archive.HalfQuat("mHeliRot", mHeliRot);
            // Actions 7 and 8 share the helicopter's fields, and the crane is added for 8 alone.
            if (mAction == 8) {
                archive.Vec3("mCranePos", mCranePos);
                archive.HalfQuat("mCraneRot", mCraneRot);
            }
            break;
        case 9:
            archive.F32("mTime", mTime);
            archive.F32("mSpeed", mSpeed);
            archive.F32("mTargetSpeed", mTargetSpeed);
            break;
        case 10: archive.F32("mThrowDir", mThrowDir); break;
        case 11: archive.F32("mEndDeltaTime", mEndDeltaTime); break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cBossBattleActionBroadcastEvent);

template <class tArchive>
void cSurvivorEventDataBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mNPCDefinition", mNPCDefinition);
    archive.S8("mSurvivorType", mSurvivorType);
}
INSTANTIATE_EVENT_FIELDS(cSurvivorEventDataBroadcastEvent);

template <class tArchive>
void cTrackZombifiedSurvivorBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mNPCDefinition", mNPCDefinition);
    // Uses the 32-bit zombie index, where an index outside the records is read as no zombie and
    // the event is kept.
    archive.ZombieIndex32("mZombieInfo", mZombieInfo);
}
INSTANTIATE_EVENT_FIELDS(cTrackZombifiedSurvivorBroadcastEvent);

template <class tArchive>
void cMicroGameActivateBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.Bool("mActivate", mActivate);
}
INSTANTIATE_EVENT_FIELDS(cMicroGameActivateBroadcastEvent);

template <class tArchive>
void cStartTestOfStrengthBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mMachine);
    archive.Prop(mProp);
    archive.HalfVec3("mContactPoint", mContactPoint);
}
INSTANTIATE_EVENT_FIELDS(cStartTestOfStrengthBroadcastEvent);

template <class tArchive>
void cDynamicPropTakeDamageBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.F32("mDamage", mDamage);
    // The flag decides whether the contact point follows, so a hit without a known point is 6
    // bytes shorter and the reader keeps its default.
    archive.Flag("mContactPointValid", mContactPointValid);
    if (mContactPointValid) archive.HalfVec3("mContactPoint", mContactPoint);
}
INSTANTIATE_EVENT_FIELDS(cDynamicPropTakeDamageBroadcastEvent);

template <class tArchive>
void cMachineActivateBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cMachineActivateBroadcastEvent);

void cSlotMachineHugeBlackjackBroadcastEvent::Set(int32_t command, int32_t state, int32_t creditsIn,
                                                  const int32_t (&dealerCards)[NUM_CARDS], int32_t dealerCount,
                                                  const int32_t (&playerCards)[NUM_CARDS], int32_t playerCount,
                                                  int32_t cardsDealt) {
    mCommand = command;
    mState = state;
    mCreditsIn = creditsIn;
    // All places are copied, not just those within the card counts, and Fields sends all of them
    // too. The counts tell a handler how many are meant.
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        mCardsDealer[i] = dealerCards[i];
        mCardsPlayer[i] = playerCards[i];
    }
    mCardCountDealer = dealerCount;
    mCardCountPlayer = playerCount;
    mCardsDealt = cardsDealt;
}

template <class tArchive>
void cSlotMachineHugeBlackjackBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mCommand", mCommand);
    archive.U8("mState", mState);
    archive.S16("mCreditsIn", mCreditsIn);
    archive.U8("mCardCountDealer", mCardCountDealer);
    archive.U8("mCardCountPlayer", mCardCountPlayer);
    archive.U8("mCardsDealt", mCardsDealt);
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        // The dealer's and the player's cards alternate on the wire, first dealer, first player,
        // second dealer and so on.
        archive.U8("mCardsDealer[]", mCardsDealer[i]);
        archive.U8("mCardsPlayer[]", mCardsPlayer[i]);
    }
}
INSTANTIATE_EVENT_FIELDS(cSlotMachineHugeBlackjackBroadcastEvent);

void cSlotMachineHugeVideoPokerBroadcastEvent::Set(int32_t command, int32_t state, int32_t count,
                                                   const int32_t (&credits)[NUM_CREDITS],
                                                   const int32_t (&hand)[NUM_CARDS], const bool (&held)[NUM_CARDS]) {
    mCommand = command;
    mState = state;
    mCount = count;
    for (int32_t i = 0; i < NUM_CREDITS; ++i) mCreditsIn[i] = credits[i];
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        mHand[i] = hand[i];
        mHeld[i] = held[i];
    }
}

template <class tArchive>
void cSlotMachineHugeVideoPokerBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mCommand", mCommand);
    archive.U8("mState", mState);
    archive.U8("mCount", mCount);
    for (int32_t& credits : mCreditsIn) archive.U16("mCreditsIn[]", credits);
    for (int32_t& card : mHand) archive.U8("mHand[]", card);
    // The held marks share one group of flags, which works for up to eight cards.
    archive.FlagArray("mHeld[]", mHeld, NUM_CARDS);
}
INSTANTIATE_EVENT_FIELDS(cSlotMachineHugeVideoPokerBroadcastEvent);

template <class tArchive>
void cSlotMachineHugeSlotsBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mCommand", mCommand);
    archive.I32("mResult", mResult);
    archive.I32("mMoneyIn", mMoneyIn);
}
INSTANTIATE_EVENT_FIELDS(cSlotMachineHugeSlotsBroadcastEvent);

void cSlotMachineHugeRouletteBroadcastEvent::SetBet(int32_t index, int32_t category, int32_t subCategory,
                                                    int32_t amount) {
    // The bet count has to be set before the bets are: an index at or beyond it is ignored, and
    // this method never raises the count.
    if (index < 0 || index >= mBetCount || index >= NUM_BETS) return;
    mBets[index] = {category, subCategory, amount};
}

template <class tArchive>
void cSlotMachineHugeRouletteBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mCommand", mCommand);
    archive.I32("mResult", mResult);
    // The count goes first and is kept within the table, and then each bet follows as three
    // numbers.
    archive.Count32("mBetCount", mBetCount, NUM_BETS);
    for (int32_t i = 0; i < mBetCount; ++i) {
        archive.I32("cat", mBets[i].mCategory);
        archive.I32("subcat", mBets[i].mSubCategory);
        archive.I32("amt", mBets[i].mAmount);
    }
}
INSTANTIATE_EVENT_FIELDS(cSlotMachineHugeRouletteBroadcastEvent);

template <class tArchive>
void cPawnShopDisplayActivateBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.PlayerIndex("mLocalPlayer", mLocalPlayer);
    archive.I32("mInstanceId", mInstanceId);
}
INSTANTIATE_EVENT_FIELDS(cPawnShopDisplayActivateBroadcastEvent);

template <class tArchive>
void cPropEngagmentBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Actor(mActor);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cPropEngagmentBroadcastEvent);

template <class tArchive>
void cBulletHitDynamicPropBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.Prop(mWeapon);
    archive.I32("mZoneId", mZoneId);
    archive.I32("mMaterial", mMaterial);
    archive.Vec3("mHitPosition", mHitPosition);
    archive.Vec3("mHitNormal", mHitNormal);
}
INSTANTIATE_EVENT_FIELDS(cBulletHitDynamicPropBroadcastEvent);

template <class tArchive>
void cPokerAttachPropBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.S8("mPropType", mPropType);
    for (int32_t& index : mIndices) archive.I32("mIndices[]", index);
}
INSTANTIATE_EVENT_FIELDS(cPokerAttachPropBroadcastEvent);

namespace {
// A poker seat from a peer: -1 or one of the table's seats.
template <class tArchive>
void PokerSeat(tArchive& archive, const char* name, int32_t& seat) {
    // Called by both archives, but only the reader checks. A value outside -1 to NUM_POKER_SEATS -
    // 1 refuses the event before a handler can use it as an index.
    archive.S8(name, seat);
    if constexpr (tArchive::IS_READING) {
        if (seat < -1 || seat >= NUM_POKER_SEATS) {
            dbLog("%s: seat %d outside the table, discarding\n", name, seat);
            archive.GetBuffer().Refuse();
        }
    }
}
}  // namespace

void cPokerAttachNpcBroadcastEvent::Fill(int32_t action, cGameActor* npc, int32_t seat, bool firstFlag,
                                         bool secondFlag) {
    // Seating an NPC is the host's decision. On a client the call changes nothing and reports
    // nothing, so the event keeps its default contents.
    if (!IsHostOrOffline()) return;
    mAction = action;
    mActor = npc;
    mSeatIndex = seat;
    mFirstFlag = firstFlag;
    mSecondFlag = secondFlag;
}

template <class tArchive>
void cPokerAttachNpcBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Npc(mActor);
    PokerSeat(archive, "mSeatIndex", mSeatIndex);
    archive.Flag("Bitfield", mFirstFlag);
    archive.Flag("Bitfield", mSecondFlag);
}
INSTANTIATE_EVENT_FIELDS(cPokerAttachNpcBroadcastEvent);

// Gives the event its action if this machine decides for the table, which is the host or a machine
// that is offline. The setters fill in their data only after a true answer, so on a client the
// event stays untouched.
bool cPokerActionBroadcastEvent::FillOnHost(int32_t action) {
    if (!IsHostOrOffline()) return false;
    mAction = action;
    return true;
}

// The exact opposite of FillOnHost: at any moment just one of the two accepts an action on a given
// machine.
bool cPokerActionBroadcastEvent::FillOnClient(int32_t action) {
    if (IsHostOrOffline()) return false;
    mAction = action;
    return true;
}

void cPokerActionBroadcastEvent::SetEnterTable(cDynamicProp* table, int32_t gameMode) {
    if (!FillOnHost(0)) return;
    mTable = table;
    mGameMode = gameMode;
}

void cPokerActionBroadcastEvent::SetDealer(int32_t dealer) {
    if (FillOnHost(1)) mDealer = dealer;
}

void cPokerActionBroadcastEvent::SetDealCards(const tCard (&cards)[NUM_DEAL_CARDS]) {
    // Tested first, so that a client never holds cards in an event that has no matching action.
    if (!FillOnHost(12)) return;
    for (int32_t i = 0; i < NUM_DEAL_CARDS; ++i) mDealCards[i] = cards[i];
}

void cPokerActionBroadcastEvent::SetFlop(const tCard (&cards)[NUM_FLOP_CARDS]) {
    if (!FillOnHost(13)) return;
    for (int32_t i = 0; i < NUM_FLOP_CARDS; ++i) mFlopCards[i] = cards[i];
}

void cPokerActionBroadcastEvent::SetTurn(const tCard& card) {
    if (FillOnHost(14)) mTurnCard = card;
}

void cPokerActionBroadcastEvent::SetRiver(const tCard& card) {
    if (FillOnHost(15)) mRiverCard = card;
}

void cPokerActionBroadcastEvent::SetAnimClientVardo(const int32_t (&record)[ANIM_CLIENT_VARDO_WORDS]) {
    // This setter and SetPlayerInfo do not ask who is host, so they take effect on any machine.
    mAction = 17;
    for (int32_t i = 0; i < ANIM_CLIENT_VARDO_WORDS; ++i) mAnimClientVardoInfo[i] = record[i];
}

void cPokerActionBroadcastEvent::SetPlayerInfo(const int32_t (&types)[NUM_POKER_SEATS],
                                               const int32_t (&amounts)[NUM_POKER_SEATS]) {
    mAction = 18;
    for (int32_t i = 0; i < NUM_POKER_SEATS; ++i) {
        mPlayerInfoType[i] = types[i];
        mPlayerInfoAmount[i] = amounts[i];
    }
}

template <class tArchive>
void cPokerActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    // The actions 2 to 7, 10 and 11 have no case and consist of the action byte alone. Action
    // numbers are shared by the setters above and the cases here, so both have to be changed
    // together.
    switch (mAction) {
        case 0:
            archive.Prop(mTable);
            archive.I32("mEnterTableInfo.mGameMode", mGameMode);
            break;
        case 1: archive.I32("mDealer", mDealer); break;
        case 8: archive.U8("mUpdateType", mUpdateType); break;
        case 9:
            archive.I32("mCameraMode", mCameraMode);
            archive.I32("mStrippingPlayer", mStrippingPlayer);
            break;
        case 12:
            // A card is two words, and the number of cards is fixed for each action, so no count
            // is sent.
            for (tCard& card : mDealCards) archive.Words("mDealCardsInfo.mCards", card.mWords, 2);
            break;
        case 13:
            for (tCard& card : mFlopCards) archive.Words("mFlopCardsInfo.mCards", card.mWords, 2);
            break;
        case 14: archive.Words("mTurnCardsInfo.mCards", mTurnCard.mWords, 2); break;
        case 15: archive.Words("mRiverCardsInfo.mCards", mRiverCard.mWords, 2); break;
        case 16: {
            archive.Words("mPlayerMoveInfo.mMove", mMove.mWords, 2);
            archive.I32("mSeatIndex", mSeatIndex);
            if constexpr (tArchive::IS_READING) {
                // The seat is read as a full 32-bit number here, so it cannot go through
                // PokerSeat, which reads one byte, and the same range is tested on the spot. The
                // flag after it is still read after a refusal.
                if (mSeatIndex < -1 || mSeatIndex >= NUM_POKER_SEATS) {
                    dbLog("PokerAction: seat %d outside the table, discarding\n", mSeatIndex);
                    archive.GetBuffer().Refuse();
                }
            }
            archive.Flag("Bitfield", mFlag);
            break;
        }
        case 17: archive.Words("mAnimClientVardoInfo", mAnimClientVardoInfo, ANIM_CLIENT_VARDO_WORDS); break;
        case 18:
            for (int32_t i = 0; i < NUM_POKER_SEATS; ++i) {
                // The seats follow one another as pairs of type and amount, not as two separate
                // arrays.
                archive.Words("mPlayerInfoType", &mPlayerInfoType[i], 1);
                archive.Words("mPlayerInfoAmount", &mPlayerInfoAmount[i], 1);
            }
            break;
        case 19: archive.Flag("Bitfield", mFlag); break;
        case 20: {
            archive.Words("mSeat", &mSeat, 1);
            archive.Words("mStripProxyType", &mStripProxyType, 1);
            // Words takes signed values, so the hash makes a round trip through a signed copy. The
            // bits do not change, and when writing the member gets its own value back.
            int32_t hash = static_cast<int32_t>(mHashName);
            archive.Words("mHashName", &hash, 1);
            mHashName = static_cast<uint32_t>(hash);
            break;
        }
        case 21:
            archive.Words("mSeat", &mSeat, 1);
            archive.Flag("Bitfield", mFlag);
            break;
        case 22:
            archive.Words("mSeat", &mSeat, 1);
            archive.Words("mChips", &mChips, 1);
            break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cPokerActionBroadcastEvent);

template <class tArchive>
void cSetPropAudioADSRStatusBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.S16("mCommandEnum", mCommandEnum);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cSetPropAudioADSRStatusBroadcastEvent);

template <class tArchive>
void cHangmanNooseActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    // Action 2 names the two actors and action 3 the launch; any other action has nothing more to
    // say.
    if (mAction == 2) {
        archive.Actor(mActors[0]);
        archive.Actor(mActors[1]);
    } else if (mAction == 3) {
        archive.Vec3("mLaunchDirection", mLaunchDirection);
        archive.F32("mLaunchSpeed", mLaunchSpeed);
    }
}
INSTANTIATE_EVENT_FIELDS(cHangmanNooseActionBroadcastEvent);

template <class tArchive>
void cHangmanDisarmBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.HalfVec3("mImpulseVelocity", mImpulseVelocity);
    archive.Bool("mPlayEffect", mPlayEffect);
}
INSTANTIATE_EVENT_FIELDS(cHangmanDisarmBroadcastEvent);

template <class tArchive>
void cGrellPosedZombieBroadcastEvent::Fields(tArchive& archive) {
    archive.S16("mPosedIndex", mPosedIndex);
    archive.Zombie(mZombie);
}
INSTANTIATE_EVENT_FIELDS(cGrellPosedZombieBroadcastEvent);

template <class tArchive>
void cUltimateFanActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0) {
        archive.Prop(mProp);
        archive.Point(mFirstPoint);
        archive.F32("mDamage", mDamage);
        archive.Point(mSecondPoint);
    }
}
INSTANTIATE_EVENT_FIELDS(cUltimateFanActionBroadcastEvent);

template <class tArchive>
void cZombieHealthChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mOtherZombie);
    archive.Zombie(mZombie);
    archive.F32("mCurrentHealth", mCurrentHealth);
    archive.U8("mAttackType", mAttackType);
    archive.I32("mPropID", mPropID);
}
INSTANTIATE_EVENT_FIELDS(cZombieHealthChangeBroadcastEvent);

void cMissionTriggerBroadcastEvent::Set(cGameActor* actor, cGameActor* npc) {
    mAction = 1;
    mActor = actor;
    mNPC = npc;
    // A client asks the host and does not handle the event itself, while the host handles its own
    // directly. SetKind2 leaves the routing mode as it is.
    mRoutingMode = BROADCAST_TO_HOST_ONLY;
}

void cMissionTriggerBroadcastEvent::SetKind2(cGameActor* actor, cGameActor* npc, cMissionAction* conditionalAction,
                                             cMissionAction* action) {
    mAction = 2;
    mActor = actor;
    mNPC = npc;
    mConditionalAction = conditionalAction;
    mMissionAction = action;
}

void cMissionTriggerBroadcastEvent::SetMission(int32_t player, int32_t kind, cMission* mission, int32_t firstFlag,
                                               int32_t secondFlag) {
    // Only the kinds 3 and 4 share this layout. Any other kind leaves the event unchanged, its
    // routing mode included.
    if (kind != 3 && kind != 4) return;
    mAction = kind;
    mPlayerId = player;
    mMission = mission;
    // Only the value 1 counts as true; other non-zero values give false.
    mFlags[0] = firstFlag == 1;
    mFlags[1] = secondFlag == 1;
    mRoutingMode = BROADCAST_HOST_ONLY;
}

void cMissionTriggerBroadcastEvent::SetActions(cMissionAction* action, cMissionAction* conditionalAction) {
    mAction = 5;
    mPlayerId = EVENT_PLAYER_NONE;
    mMissionAction = action;
    mConditionalAction = conditionalAction;
}

void cMissionTriggerBroadcastEvent::SetSafehouse(int32_t player, int32_t unloadLocation, int32_t loadLocation) {
    mAction = 6;
    mPlayerId = player;
    mUnloadSafehouseLocation = unloadLocation;
    mLoadSafehouseLocation = loadLocation;
}

void cMissionTriggerBroadcastEvent::SetKind7(int32_t player, cGameActor* npc, cDynamicProp* prop, int32_t keyItem) {
    mAction = 7;
    mPlayerId = player;
    mNPC = npc;
    mProp = prop;
    mKeyItem = keyItem;
}

void cMissionTriggerBroadcastEvent::SetSyncTime(const uint8_t* clockState, int32_t size) {
    // A clock state that does not fit is ignored as a whole, because a part of it would be
    // meaningless to the receiver.
    if (!clockState || size < 0 || size > SYNC_TIME_BYTES) return;
    mAction = 8;
    // The full block is sent whatever the size passed in, so the part behind a shorter state is
    // cleared and does not carry old bytes.
    std::memset(mSyncTimeData, 0, sizeof(mSyncTimeData));
    std::memcpy(mSyncTimeData, clockState, static_cast<size_t>(size));
}

void cMissionTriggerBroadcastEvent::SetObjectiveKind(int32_t action, int32_t player, cMission* mission,
                                                     cMissionAction* objective) {
    // The action is taken over unchecked. Fields sends the mission and the objective for the
    // actions 9 and 10, so these are the values for which all three arguments arrive.
    mAction = action;
    mPlayerId = player;
    mMission = mission;
    mObjective = objective;
}

void cMissionTriggerBroadcastEvent::SetEndingLevel(int32_t endingType, int32_t level) {
    mAction = 11;
    mEndingType = endingType;
    // Selects the level number as the payload; SetEndingCinematic leaves this mark alone, and its
    // name is sent only while the mark is false.
    mPlayEnding = true;
    mLevel = level;
}

void cMissionTriggerBroadcastEvent::SetEndingCinematic(int32_t endingType, const char* cinematicName) {
    mAction = 11;
    mEndingType = endingType;
    SafeStrCopy(mCinematicName, cinematicName ? cinematicName : "", NAME_LENGTH);
}

template <class tArchive>
void cMissionTriggerBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    switch (mAction) {
        case 0:
            archive.I32("mInstanceNameHash", mInstanceNameHash);
            archive.PlayerIndex("mPlayerId", mPlayerId);
            break;
        case 1:
        case 2: {
            archive.Actor(mActor);
            archive.Npc(mNPC);
            // Actions 1 and 2 share one layout in which the conditional action is optional. The
            // writer derives the mark from its pointer, and the reader gets the value from the
            // stream in the next call and reads the action only if it is true.
            bool hasConditional = mConditionalAction != nullptr;
            archive.Bool("has_conditional", hasConditional);
            if (hasConditional) archive.MissionAction(mConditionalAction, 0);
            archive.MissionAction(mMissionAction, 0);
            break;
        }
        case 3:
        case 4:
            archive.PlayerIndex("mPlayerId", mPlayerId);
            archive.MissionOwner(mMission);
            archive.FlagArray("Bitfield", mFlags, 2);
            break;
        case 5:
            // Here the mission action comes first and the conditional one second, the reverse of
            // actions 1 and 2, and both are always present.
            archive.MissionAction(mMissionAction, 0);
            archive.MissionAction(mConditionalAction, 0);
            archive.PlayerIndex("mPlayerId", mPlayerId);
            break;
        case 6:
            archive.PlayerIndex("mPlayerId", mPlayerId);
            archive.I32("mUnloadSafehouseLocation", mUnloadSafehouseLocation);
            archive.I32("mLoadSafehouseLocation", mLoadSafehouseLocation);
            break;
        case 7:
            archive.PlayerIndex("mPlayerId", mPlayerId);
            archive.Npc(mNPC);
            archive.Prop(mProp);
            archive.I32("mKeyItem", mKeyItem);
            break;
        case 8: archive.Bytes("mSyncTimeInfo.mData", mSyncTimeData, SYNC_TIME_BYTES); break;
        case 9:
        case 10:
            archive.PlayerIndex("mPlayerId", mPlayerId);
            // The mission has to be read before the objective, because the objective is looked up
            // inside that mission.
            archive.MissionOwner(mMission);
            archive.Objective(mObjective, mMission);
            break;
        case 11:
            archive.U8("mEndingType", mEndingType);
            archive.Bool("mPlayEnding", mPlayEnding);
            // An ending is described either by its level or by the name of its cinematic, never by
            // both.
            if (mPlayEnding)
                archive.U16("mLevel", mLevel);
            else
                archive.Str("mCinematicName", mCinematicName, NAME_LENGTH);
            break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cMissionTriggerBroadcastEvent);

template <class tArchive>
void cMissionManageBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.MissionOwner(mMission);
}
INSTANTIATE_EVENT_FIELDS(cMissionManageBroadcastEvent);

template <class tArchive>
void cMissionActionExecuteBroadcastEvent::Fields(tArchive& archive) {
    // The bulk event embeds the same three fields once for each of its entries, so a change here
    // alters the layout of both.
    archive.MissionAction(mMissionAction, 0);
    archive.MissionOwner(mMission);
    archive.PlayerIndex("mPlayerId", mPlayerId);
}
INSTANTIATE_EVENT_FIELDS(cMissionActionExecuteBroadcastEvent);

void cMinigameZombieFactoryCreateBroadcastEvent::Set(int32_t creatingPlayer, const char* warehouseName,
                                                     int32_t populationCount) {
    mCreatingPlayerId = creatingPlayer;
    SafeStrCopy(mWarehouseName, warehouseName ? warehouseName : "", NAME_LENGTH);
    mPopulationCount = populationCount;
    // Two of the random states, 0 and 4, are recorded as the event is filled.
    // cSyncRandomSeedsBroadcastEvent uses the same numbers for its AI and zombie seeds.
    mAIRandomizerSeed = static_cast<int32_t>(GetRandState(0));
    mZombieRandomizerSeed = static_cast<int32_t>(GetRandState(4));
}

template <class tArchive>
void cMinigameZombieFactoryCreateBroadcastEvent::Fields(tArchive& archive) {
    archive.PlayerIndex("mCreatingPlayerId", mCreatingPlayerId);
    archive.Str("mWarehouseName", mWarehouseName, NAME_LENGTH);
    archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
    archive.I32("mZombieRandomizerSeed", mZombieRandomizerSeed);
    archive.I32("mPopulationCount", mPopulationCount);
}
INSTANTIATE_EVENT_FIELDS(cMinigameZombieFactoryCreateBroadcastEvent);

template <class tArchive>
void cZombieStartFadeOutBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
}
INSTANTIATE_EVENT_FIELDS(cZombieStartFadeOutBroadcastEvent);

template <class tArchive>
void cCharacterLoadingBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0 || mAction == 1) {
        archive.PlayerIndex("mPlayerId", mPlayerId);
        archive.Npc(mActor);
        archive.DumpOnlyText("name", mName[0] ? mName : "null");
    }
}
INSTANTIATE_EVENT_FIELDS(cCharacterLoadingBroadcastEvent);

void cPropWeaponAnimBankLoadBroadcastEvent::Set(const char* filename, int32_t player, int32_t slot) {
    mAction = 0;
    SafeStrCopy(mFilename, filename ? filename : "", FILENAME_LENGTH);
    mPlayerId = player;
    mSlotId = slot;
}

template <class tArchive>
void cPropWeaponAnimBankLoadBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    // The file name is sent with action 0 alone, while the player and the slot are there for every
    // action.
    if (mAction == 0) archive.Str("mFilename", mFilename, FILENAME_LENGTH);
    archive.PlayerIndex("mPlayerId", mPlayerId);
    archive.SlotIndex("mSlotId", mSlotId);
}
INSTANTIATE_EVENT_FIELDS(cPropWeaponAnimBankLoadBroadcastEvent);

template <class tArchive>
void cTriggerVolumeActionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    // The volume belongs to actions 0 and 1. Action 0 adds the actor and the trigger action, and
    // action 1 adds two flags.
    if (mAction == 0 || mAction == 1) archive.TriggerVolume(mTriggerVolume);
    if (mAction == 0) {
        archive.Actor(mActor);
        archive.I32("mDefaultTriggerAction", mDefaultTriggerAction);
    } else if (mAction == 1) {
        bool* const bits[2] = {&mDefinitionFlag, &mVolumeFlag};
        archive.Bits("Bitfield", bits, 2);
    }
}
INSTANTIATE_EVENT_FIELDS(cTriggerVolumeActionBroadcastEvent);

void cTriggerVolumeCreationBroadcastEvent::Set(const char* name, int32_t displayNameId, const COORD3& location,
                                               float radius, float innerRadius, uint32_t flags) {
    SafeStrCopy(mName, name ? name : "", NAME_LENGTH);
    mDisplayNameID = displayNameId;
    mLocation = location;
    mRadius = radius;
    mInnerRadius = innerRadius;
    // Overwrites all flags, so the setters below, each of which adds the flag for its own block,
    // have to be called after this one.
    mFlags = flags;
}

void cTriggerVolumeCreationBroadcastEvent::SetZombie(uint32_t poseHash, const char* zombieSetName,
                                                     const QUAT& rotation) {
    mFlags |= FLAG_ZOMBIE;
    mZombieAnimPoseHash = poseHash;
    SafeStrCopy(mZombieSetName, zombieSetName ? zombieSetName : "", NAME_LENGTH);
    mZombieRotation = rotation;
}

void cTriggerVolumeCreationBroadcastEvent::SetRequiredPropName(const char* name) {
    // A hash of 0 stands for no required prop and raises no flag, so the field is then left out of
    // the event.
    mRequiredPropHashToActivate = HashName(name);
    if (mRequiredPropHashToActivate != 0) mFlags |= FLAG_REQUIRED_PROP;
}

void cTriggerVolumeCreationBroadcastEvent::SetRequiredPropHash(uint32_t hash) {
    if (hash == 0) return;
    mRequiredPropHashToActivate = hash;
    mFlags |= FLAG_REQUIRED_PROP;
}

void cTriggerVolumeCreationBroadcastEvent::SetBox(float height, const COORD3 (&corners)[4]) {
    mFlags |= FLAG_BOX;
    mHeight = height;
    for (int32_t i = 0; i < 4; ++i) mVertex[i] = corners[i];
}

// The three optional blocks are independent of each other: a volume can have any combination of
// box, required prop and zombie, and the flags sent before them tell the reader which ones follow.
template <class tArchive>
void cTriggerVolumeCreationBroadcastEvent::Fields(tArchive& archive) {
    archive.Str("mName", mName, NAME_LENGTH);
    archive.I32("mDisplayNameID", mDisplayNameID);
    archive.Vec3("mLocation", mLocation);
    archive.F32("mRadius", mRadius);
    archive.F32("mInnerRadius", mInnerRadius);
    archive.MissionAction(mMissionAction, 0);
    archive.I32("mFlags", mFlags);
    if (mFlags & FLAG_BOX) {
        archive.F32("mHeight", mHeight);
        static const char* const VERTEX_NAMES[4] = {"mVertex[0]", "mVertex[1]", "mVertex[2]", "mVertex[3]"};
        for (int32_t i = 0; i < 4; ++i) archive.Vec3(VERTEX_NAMES[i], mVertex[i]);
    }
    if (mFlags & FLAG_REQUIRED_PROP) archive.I32("mRequiredPropHashToActivate", mRequiredPropHashToActivate);
    if (mFlags & FLAG_ZOMBIE) {
        archive.I32("mZombieAnimPoseHash", mZombieAnimPoseHash);
        archive.Str("mZombieSetName", mZombieSetName, NAME_LENGTH);
        archive.HalfQuat("mZombieRotation", mZombieRotation);
    }
}
INSTANTIATE_EVENT_FIELDS(cTriggerVolumeCreationBroadcastEvent);

// ---- The catalogue, types 118 to 157 ----

template <class tArchive>
void cZombieSpawnAttachedToPropBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.Zombie(mZombie);
    archive.Prop(mProp);
    // Only action 1 overrides the position; the other actions name just the zombie and the prop.
    if (mAction == 1) archive.Vec3("mPositionOverride", mPositionOverride);
}
INSTANTIATE_EVENT_FIELDS(cZombieSpawnAttachedToPropBroadcastEvent);

void cSetNPCLogicBroadcastEvent::SetScripted(cGameActor* npc, int32_t animState, const COORD3& point, float rotation,
                                             int32_t flags, cGameActor* secondActor) {
    mAction = 5;
    mActor = npc;
    mScriptedAnimState = animState;
    mPoint = point;
    mScriptedRot = rotation;
    mScriptedFlags = flags;
    mSecondActor = secondActor;
}

template <class tArchive>
void cSetNPCLogicBroadcastEvent::Fields(tArchive& archive) {
    archive.S8("mAction", mAction);
    // The actions 4 to 7 read the actor as an NPC, so a human in that place becomes null, while 0
    // and 1 accept either kind. Action 5 is the longest and is filled by SetScripted.
    switch (mAction) {
        case 0: archive.Actor(mActor); break;
        case 1:
            archive.Actor(mActor);
            archive.Point(mPoint);
            break;
        case 4:
        case 6:
        case 7: archive.Npc(mActor); break;
        case 5:
            archive.Npc(mActor);
            archive.I32("mScriptedAnimState", mScriptedAnimState);
            archive.Point(mPoint);
            archive.F32("mScriptedRot", mScriptedRot);
            archive.I32("mScriptedFlags", mScriptedFlags);
            archive.Actor(mSecondActor);
            break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cSetNPCLogicBroadcastEvent);

template <class tArchive>
void cPlayerKilledBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.Actor(mKiller);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cPlayerKilledBroadcastEvent);

template <class tArchive>
void cHostBootBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mLogoutReason", mLogoutReason);
}
INSTANTIATE_EVENT_FIELDS(cHostBootBroadcastEvent);

template <class tArchive>
void cQuitOnlineBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mLogoutReason", mLogoutReason);
}
INSTANTIATE_EVENT_FIELDS(cQuitOnlineBroadcastEvent);

// If the local quit handling takes the event, nothing is sent.
bool cQuitOnlineBroadcastEvent::CanSend(cScene*) { return !TakeLocalQuitEvent(*this); }

template <class tArchive>
void cPlayerAttachmentToVehicleBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.SlotIndex("mSeatIndex", mSeatIndex);
}
INSTANTIATE_EVENT_FIELDS(cPlayerAttachmentToVehicleBroadcastEvent);

void cPropSyncCheckBroadcastEvent::Reset() {
    // Action 3 has no payload in Fields, so a cleared event that is sent by accident does not pass
    // for a list.
    mAction = 3;
    mNumEntries = 0;
    for (tEntry& entry : mEntries) entry = tEntry();
}

bool cPropSyncCheckBroadcastEvent::AddEntry(int32_t instanceId) {
    if (mNumEntries < 0 || mNumEntries >= NUM_ENTRIES) return false;
    tEntry& entry = mEntries[mNumEntries++];
    // The place is reset before it is filled, so nothing of an earlier use remains. The caller
    // still has to choose action 1 or 2, because adding an entry does not change the action.
    entry = tEntry();
    entry.mInstanceId = instanceId;
    entry.mDurability = -1.0f;
    return true;
}

namespace {

// Action 2 of the sync checks carries the first entry behind an "entry" of 1, and only when there
// is one: a reader finds no more bytes, or exactly one entry.
template <class tArchive, class tCount>
bool FirstEntryFollows(tArchive& archive, int32_t& numEntries, tCount countField) {
    // Works because the entry is the last thing in the event: the end of the bytes can then mean
    // that there is none. No field may be added behind it.
    int32_t present = numEntries > 0 ? 1 : 0;
    if constexpr (tArchive::IS_READING) {
        if (archive.GetBuffer().GetSizeRemaining() == 0) {
            numEntries = 0;
            return false;
        }
    } else if (!present) {
        // A writer without an entry writes nothing at all, not even a 0, and the reader recognises
        // that by the empty remainder.
        return false;
    }
    (archive.*countField)("entry", present, 1);
    // Bytes were left but the mark is not 1, which no writer produces, so the event is refused.
    if (present != 1) {
        if constexpr (tArchive::IS_READING) archive.GetBuffer().Refuse();
        return false;
    }
    // Also applies to the writer: an event that holds several entries is reduced to the one that
    // was sent.
    numEntries = 1;
    return true;
}

// The label of the name hash differs between the two actions, so it is passed in; the layout of
// the entry is the same for both.
template <class tArchive>
void PropEntryFields(tArchive& archive, cPropSyncCheckBroadcastEvent::tEntry& entry, const char* hashName) {
    archive.I32("mInstanceId[]", entry.mInstanceId);
    archive.I32(hashName, entry.mInstanceNameHash);
    archive.I32("mItemDefHash[]", entry.mItemDefHash);
    archive.F32("mDurability[]", entry.mDurability);
    archive.Vec3("mPosition[]", entry.mPosition);
}

// The single entry carries its active flag after the index; the full list gathers the flags at the end.
template <class tArchive>
void ZombieEntryFields(tArchive& archive, cZombieSyncCheckBroadcastEvent::tEntry& entry, bool activeInline) {
    archive.I32("mZombieIndex[]", entry.mZombieIndex);
    // With the flag inline an entry is complete in itself. Without it the caller has to send the
    // flags of all entries after the list, or the receiver never learns them.
    if (activeInline) archive.Bool("mActive[]", entry.mActive);
    archive.I32("mBodyType[]", entry.mBodyType);
    archive.I32("mBoundShaderConstantSetIndex[]", entry.mBoundShaderConstantSetIndex);
    archive.U64("mMeshDisabledFlag[]", entry.mMeshDisabledFlag);
    archive.F32("mCurrentHealth[]", entry.mCurrentHealth);
    archive.I32("mOwningUser[]", entry.mOwningUser);
    archive.Vec3("mPosition[]", entry.mPosition);
    archive.I32("mState[]", entry.mState);
}

}  // namespace

template <class tArchive>
void cPropSyncCheckBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 1) {
        archive.Count("mNumEntries", mNumEntries, NUM_ENTRIES);
        for (int32_t i = 0; i < mNumEntries; ++i) PropEntryFields(archive, mEntries[i], "mInstanceNameHash[]");
    } else if (mAction == 2) {
        if (FirstEntryFollows(archive, mNumEntries, &tArchive::template Count<int32_t>))
            PropEntryFields(archive, mEntries[0], "mHashId[]");
    }
}
INSTANTIATE_EVENT_FIELDS(cPropSyncCheckBroadcastEvent);

void cZombieSyncCheckBroadcastEvent::Reset() {
    mAction = 3;
    mLevel = 0;
    mNumEntries = 0;
    for (tEntry& entry : mEntries) {
        entry = tEntry();
        // The owner is set to 0 here, while AddEntry gives a newly added entry the default of
        // tEntry instead.
        entry.mOwningUser = 0;
    }
}

bool cZombieSyncCheckBroadcastEvent::AddEntry(int32_t zombieIndex) {
    if (mNumEntries < 0 || mNumEntries >= NUM_ENTRIES) return false;
    tEntry& entry = mEntries[mNumEntries++];
    entry = tEntry();
    entry.mZombieIndex = zombieIndex;
    return true;
}

template <class tArchive>
void cZombieSyncCheckBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mAction", mAction);
    archive.I32("mLevel", mLevel);
    if (mAction == 1) {
        archive.Count32("mNumEntries", mNumEntries, NUM_ENTRIES);
        for (int32_t i = 0; i < mNumEntries; ++i) ZombieEntryFields(archive, mEntries[i], false);
        // All five flags go out in one group however many entries are in use. The list is written
        // out for five entries, so a different NUM_ENTRIES needs a matching list, and one group
        // holds no more than eight.
        bool* const active[NUM_ENTRIES] = {&mEntries[0].mActive, &mEntries[1].mActive, &mEntries[2].mActive,
                                           &mEntries[3].mActive, &mEntries[4].mActive};
        archive.Bits("mActive[]", active, NUM_ENTRIES);
    } else if (mAction == 2) {
        if (FirstEntryFollows(archive, mNumEntries, &tArchive::template Count32<int32_t>))
            ZombieEntryFields(archive, mEntries[0], true);
    }
}
INSTANTIATE_EVENT_FIELDS(cZombieSyncCheckBroadcastEvent);

template <class tArchive>
void cPlayerRevivalBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mReviving);
    archive.Prop(mProp);
    archive.Actor(mRevived);
}
INSTANTIATE_EVENT_FIELDS(cPlayerRevivalBroadcastEvent);

template <class tArchive>
void cPlayerRevivalStepBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mTimePercent", mTimePercent);
    archive.Flag("Bitfield", mFlag);
    archive.Actor(mActor);
}
INSTANTIATE_EVENT_FIELDS(cPlayerRevivalStepBroadcastEvent);

template <class tArchive>
void cAudioOnVardoBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mAudioOnVardoType", mAudioOnVardoType);
    archive.Actor(mActor);
}
INSTANTIATE_EVENT_FIELDS(cAudioOnVardoBroadcastEvent);

template <class tArchive>
void cPropDroppedOverShoulderBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
    archive.Vec3("mPosition", mPosition);
    archive.HalfQuat("mRotation", mRotation);
    archive.Vec3("mVelocity", mVelocity);
    archive.Flag("Bitfield", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cPropDroppedOverShoulderBroadcastEvent);

void cWalkieTalkieBroadcastEvent::SetCall(int32_t userPlayer, const char* missionName, const char* phoneNodeName) {
    mAction = 1;
    mUserPlayer = userPlayer;
    SafeStrCopy(mMissionName, missionName ? missionName : "", NAME_LENGTH);
    SafeStrCopy(mPhoneNodeName, phoneNodeName ? phoneNodeName : "", NAME_LENGTH);
}

void cWalkieTalkieBroadcastEvent::SetResume(int32_t userPlayer, const char* missionName, const char* phoneNodeName,
                                            int32_t resumeDialogIndex) {
    SetCall(userPlayer, missionName, phoneNodeName);
    // Set after SetCall, which sets action 1. The resume index is sent for action 3 only.
    mAction = 3;
    mResumeDialogIndex = resumeDialogIndex;
}

template <class tArchive>
void cWalkieTalkieBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.PlayerIndex("mUserPlayer", mUserPlayer);
    if (mAction == 3) archive.I32("mResumeDialogIndex", mResumeDialogIndex);
    // Both names are read as Text, so an overlong one is shortened and the call still arrives.
    if (mAction == 1 || mAction == 3) {
        archive.Text("mMissionName", mMissionName, NAME_LENGTH);
        archive.Text("mPhoneNodeName", mPhoneNodeName, NAME_LENGTH);
    }
}
INSTANTIATE_EVENT_FIELDS(cWalkieTalkieBroadcastEvent);

// Operation type 6 makes sense only with a connection, so it is dropped without one. All other
// types pass.
bool cNegotiateOperationBroadcastEvent::CanSend(cScene*) { return mOpType != 6 || GetConnectedMesh() != nullptr; }

bool cNegotiateOperationBroadcastEvent::Start(int32_t player, int32_t action, int32_t opType) {
    // The player has to be 0 to 3 and the action 0 to 6. The event is changed only after both
    // tests, so a refused start leaves it as it was, and the setters below stop there too.
    if (player < 0 || player > 3 || action < 0 || action > 6) return false;
    mPlayerId = player;
    mAction = action;
    mOpType = opType;
    return true;
}

void cNegotiateOperationBroadcastEvent::SetRequest(int32_t player, int32_t action, const tLevelSwitchInfo* levelSwitch,
                                                   bool onVehicle) {
    if (!Start(player, action, 0)) return;
    mIsOnVehicle = onVehicle;
    mIsLevelSwitchInfoValid = levelSwitch != nullptr;
    // Without level information the mark stays false, and Fields skips the level, the spawn point
    // and the volume.
    if (!levelSwitch) return;
    mLevel = levelSwitch->mLevel;
    SafeStrCopy(mSpawnPoint, levelSwitch->mSpawnPoint ? levelSwitch->mSpawnPoint : "", NAME_LENGTH);
    mTriggerVolume = levelSwitch->mTriggerVolume;
}

void cNegotiateOperationBroadcastEvent::SetCinematic(int32_t player, int32_t action) {
    Start(player, action, OPERATION_CINEMATIC);
}

void cNegotiateOperationBroadcastEvent::SetKind2(int32_t player, int32_t action, const tTutorialInfo* tutorial) {
    if (!Start(player, action, 2)) return;
    // These are the two actions for which Fields sends the tutorial data. For the rest the
    // argument is ignored.
    if ((action == 0 || action == 3) && tutorial) {
        mTutorialType = tutorial->mTutorialType;
        mStringId = tutorial->mStringId;
        mTimer = tutorial->mTimer;
    }
}

void cNegotiateOperationBroadcastEvent::SetKind3(int32_t player, int32_t action, const tCaseFileInfo* caseFile) {
    if (!Start(player, action, 3)) return;
    // Only the host, or a machine that is offline, fills in the case file. On a client the
    // operation starts all the same, but its mark of validity is not set.
    if ((action == 0 || action == 1) && caseFile && IsHostOrOffline()) {
        mIsCaseFileInfoValid = true;
        mCaseFileInfo = *caseFile;
    }
}

void cNegotiateOperationBroadcastEvent::SetKind4(int32_t player, int32_t action, cTriggerVolumeProp* volume) {
    if (!Start(player, action, 4)) return;
    mTriggerVolume = volume;
    // The volume can later resolve to null on the receiver, so the mark says what the sender had,
    // not what the receiver found.
    mIsSaveGameTriggerVolumePropValid = volume != nullptr;
}

template <class tArchive>
void cNegotiateOperationBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.U8("mOpType", mOpType);
    archive.PlayerIndex("mPlayerId", mPlayerId);
    // The operation type and the action together decide about the payload. The actions differ by
    // type: 0, 1 and 3 for type 0, 0 and 3 for type 2, 0 and 1 for types 3 to 5. Every other
    // combination ends after the player.
    switch (mOpType) {
        case 0:
            if (mAction != 0 && mAction != 1 && mAction != 3) break;
            archive.Bool("mIsOnVehicle", mIsOnVehicle);
            archive.Bool("mIsLevelSwitchInfoValid", mIsLevelSwitchInfoValid);
            if (mIsLevelSwitchInfoValid) {
                archive.I32("mLevel", mLevel);
                archive.Text("mSpawnPoint", mSpawnPoint, NAME_LENGTH);
                // Taken from the pointer when writing and replaced by the received value when
                // reading, so the volume's reference is on the wire only if there was one.
                bool hasVolume = mTriggerVolume != nullptr;
                archive.Bool("has_tvp", hasVolume);
                if (hasVolume) archive.TriggerVolume(mTriggerVolume);
            }
            break;
        case 2:
            if (mAction != 0 && mAction != 3) break;
            archive.I32("mTutorialType", mTutorialType);
            archive.I32("mStringId", mStringId);
            archive.F32("mTimer", mTimer);
            break;
        case 3:
            if (mAction != 0 && mAction != 1) break;
            archive.Bool("mIsCaseFileInfoValid", mIsCaseFileInfoValid);
            if (mIsCaseFileInfoValid) {
                archive.I32("mCaseEventType", mCaseFileInfo.mCaseEventType);
                archive.I32("mCaseNumber", mCaseFileInfo.mCaseNumber);
                archive.I32("mChapterNumber", mCaseFileInfo.mChapterNumber);
                archive.I32("mCaseFailReason", mCaseFileInfo.mCaseFailReason);
                archive.Bool("mShowSavePrompt", mCaseFileInfo.mShowSavePrompt);
            }
            break;
        case 4:
            if (mAction != 0 && mAction != 1) break;
            archive.Bool("mIsSaveGameTriggerVolumePropValid", mIsSaveGameTriggerVolumePropValid);
            if (mIsSaveGameTriggerVolumePropValid) archive.TriggerVolume(mTriggerVolume);
            break;
        case 5:
            if (mAction != 0 && mAction != 1) break;
            archive.FlagArray("Bitfield", mFlags, 2);
            break;
        default: break;
    }
}
INSTANTIATE_EVENT_FIELDS(cNegotiateOperationBroadcastEvent);

template <class tArchive>
void cEnemyTargetChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
    archive.Zombie(mNewTarget.mZombie);
    archive.Actor(mNewTarget.mActor);
    archive.FlagArray("Bitfield", mNewTarget.mFlags, NUM_TARGET_FLAGS);
    archive.Vec3("mNewTarget.mLastKnownPosition", mNewTarget.mLastKnownPosition);
    archive.F32("mNewTarget.mLastKnownTime", mNewTarget.mLastKnownTime);
    archive.F32("mNewTarget.mLastUnknownTime", mNewTarget.mLastUnknownTime);
}
INSTANTIATE_EVENT_FIELDS(cEnemyTargetChangeBroadcastEvent);

void cElkhornBroadcastEvent::SetRing(int32_t aiSeed, int32_t renderSeed, int32_t player, int32_t zombiesInRing,
                                     int32_t averageZombies, int32_t fatZombies) {
    mType = 1;
    mAIRandomizerSeed = aiSeed;
    mRenderRandomizerSeed = renderSeed;
    mPlayerIDX = player;
    mNumZombiesInRing = zombiesInRing;
    mNumAverageZombies = averageZombies;
    mNumFatZombies = fatZombies;
}

template <class tArchive>
void cElkhornBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mType", mType);
    if (mType == 0) {
        archive.I32("mIndex", mIndex);
    } else if (mType == 1) {
        archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
        archive.I32("mRenderRandomizerSeed", mRenderRandomizerSeed);
        archive.I32("mPlayerIDX", mPlayerIDX);
        archive.I32("mNumZombiesInRing", mNumZombiesInRing);
        archive.I32("mNumAverageZombies", mNumAverageZombies);
        archive.I32("mNumFatZombies", mNumFatZombies);
        if constexpr (tArchive::IS_READING) {
            // The ring is spawned from these counts: a peer's must fit the zombie records.
            const int32_t counts[3] = {mNumZombiesInRing, mNumAverageZombies, mNumFatZombies};
            // The player is tested along with the three counts. A count of 0 is allowed, and the
            // upper limit is the first index that the zombie records do not have.
            bool valid = mPlayerIDX >= 0 && mPlayerIDX <= EVENT_PLAYER_NONE;
            for (int32_t count : counts) valid = valid && count >= 0 && count < ZOMBIE_INDEX13_NONE;
            if (!valid) {
                dbLog("ElkhornEvent: ring counts or player outside their range, discarding\n");
                archive.GetBuffer().Refuse();
            }
        }
    }
}
INSTANTIATE_EVENT_FIELDS(cElkhornBroadcastEvent);

template <class tArchive>
void cSyncZombieDeadPoseBroadcastEvent::Fields(tArchive& archive) {
    archive.Zombie(mZombie);
    archive.I32("mPose", mPose);
}
INSTANTIATE_EVENT_FIELDS(cSyncZombieDeadPoseBroadcastEvent);

template <class tArchive>
void cAutoVardoPropSyncCheckBroadcastEvent::Fields(tArchive& archive) {
    archive.Bool("mSyncSuccesful", mSyncSuccesful);
}
INSTANTIATE_EVENT_FIELDS(cAutoVardoPropSyncCheckBroadcastEvent);

void cTimedEffectBroadcastEvent::Set(cZombieInfo* zombie, cGameActor* actor, float duration,
                                     cBaseItem* itemDefinition) {
    mEffectType = 0;
    mZombie = zombie;
    mActor = actor;
    // Converted to half precision when the event is filled, so the sender stores the very bits
    // that Fields sends as a 16-bit number, and both sides work with the same rounded value.
    mEffectDuration = FloatToHalf(duration);
    mItemDefinition = itemDefinition;
}

void cTimedEffectBroadcastEvent::SetFreeze(cZombieInfo* zombie, cGameActor* actor, float duration, float freezeRate,
                                           float frozenLevel, cBaseItem* itemDefinition) {
    Set(zombie, actor, duration, itemDefinition);
    // Has to come after Set, which resets the effect type to 0. Without this type the two freeze
    // values would not be sent.
    mEffectType = EFFECT_FREEZE;
    mFreezeRate = FloatToHalf(freezeRate);
    mFrozenLevel = FloatToHalf(frozenLevel);
}

template <class tArchive>
void cTimedEffectBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Zombie(mZombie);
    archive.ItemDef(mItemDefinition);
    archive.U8("mEffectType", mEffectType);
    archive.U16("mEffectDuration", mEffectDuration);
    if (mEffectType == EFFECT_FREEZE) {
        archive.U16("mFreezeRate", mFreezeRate);
        archive.U16("mFrozenLevel", mFrozenLevel);
    }
}
INSTANTIATE_EVENT_FIELDS(cTimedEffectBroadcastEvent);

template <class tArchive>
void cTickerBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mString", mString);
    archive.F32("mDuration", mDuration);
}
INSTANTIATE_EVENT_FIELDS(cTickerBroadcastEvent);

template <class tArchive>
void cPokerWinPercentBroadcastEvent::Fields(tArchive& archive) {
    for (float& percent : mWinPercent) archive.F32("mWinPercent[]", percent);
}
INSTANTIATE_EVENT_FIELDS(cPokerWinPercentBroadcastEvent);

template <class tArchive>
void cGiantWheelSyncBroadcastEvent::Fields(tArchive& archive) {
    archive.F32("mMaxAngularSpeed", mMaxAngularSpeed);
    archive.I32("mVariance", mVariance);
}
INSTANTIATE_EVENT_FIELDS(cGiantWheelSyncBroadcastEvent);

template <class tArchive>
void cGateHackSyncBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mNewCount", mNewCount);
}
INSTANTIATE_EVENT_FIELDS(cGateHackSyncBroadcastEvent);

// Only the host, or a machine that is offline, may hand out seeds; a client's own event is
// dropped.
bool cSyncRandomSeedsBroadcastEvent::CanSend(cScene*) { return IsHostOrOffline(); }

void cSyncRandomSeedsBroadcastEvent::Fill() {
    // Records three random states of this machine: number 0 for the AI, 4 for the zombies and 1
    // for rendering. The numbers have to match those used where the states are consumed.
    mAIRandomizerSeed = static_cast<int32_t>(GetRandState(0));
    mZombieRandomizerSeed = static_cast<int32_t>(GetRandState(4));
    mRenderRandomizerSeed = static_cast<int32_t>(GetRandState(1));
}

template <class tArchive>
void cSyncRandomSeedsBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mAIRandomizerSeed", mAIRandomizerSeed);
    archive.I32("mZombieRandomizerSeed", mZombieRandomizerSeed);
    archive.I32("mRenderRandomizerSeed", mRenderRandomizerSeed);
}
INSTANTIATE_EVENT_FIELDS(cSyncRandomSeedsBroadcastEvent);

template <class tArchive>
void cMicrogameActivateConfirmBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Prop(mProp);
}
INSTANTIATE_EVENT_FIELDS(cMicrogameActivateConfirmBroadcastEvent);

template <class tArchive>
void cSetActorAbsTransModePositionBroadcastEvent::Fields(tArchive& archive) {
    archive.Point(mPosition);
    archive.Actor(mActor);
    archive.Flag("ActionFlags", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cSetActorAbsTransModePositionBroadcastEvent);

template <class tArchive>
void cComboGarageInteractionBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mType", mType);
    // The types 1 to 6 and 11 name an actor and a prop, 7 to 10 and 13 an actor alone, and 12 an
    // actor with the animation to play. Type 11 further adds a sub type byte. Type 0 and those
    // above 13 are just the byte.
    if ((mType >= 1 && mType <= 6) || mType == 11) {
        archive.Actor(mActor);
        archive.Prop(mProp);
        if (mType == 11) archive.U8("mTextureSubType", mTextureSubType);
    } else if ((mType >= 7 && mType <= 10) || mType == 13) {
        archive.Actor(mActor);
    } else if (mType == 12) {
        archive.Actor(mActor);
        archive.Vec3("mAnimPlayPosition", mAnimPlayPosition);
        archive.F32("mAnimPlayYRotation", mAnimPlayYRotation);
        archive.I32("mAnimState", mAnimState);
    }
}
INSTANTIATE_EVENT_FIELDS(cComboGarageInteractionBroadcastEvent);

template <class tArchive>
void cMicrogameAnimBroadcastEvent::Fields(tArchive& archive) {
    archive.I32("mMicrogameType", mMicrogameType);
    archive.I32("mAnimEvent", mAnimEvent);
    archive.I32("mArg", mArg);
}
INSTANTIATE_EVENT_FIELDS(cMicrogameAnimBroadcastEvent);

template <class tArchive>
void cGunshipDestroyGeoBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.I32("mGeoIndex", mGeoIndex);
    archive.Vec3("mTrailBegin", mTrailBegin);
    archive.Vec3("mTrailBegin", mTrailEnd);
}
INSTANTIATE_EVENT_FIELDS(cGunshipDestroyGeoBroadcastEvent);

template <class tArchive>
void cBossStateChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.Npc(mBoss);
    archive.Actor(mTarget);
    archive.U8("mNewState", mNewState);
    archive.F32("mTime", mTime);
    archive.Flag("Bits", mFlag);
}
INSTANTIATE_EVENT_FIELDS(cBossStateChangeBroadcastEvent);

template <class tArchive>
void cMicroGameSetLevelBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mMGT", mMGT);
    archive.U8("mLevel", mLevel);
}
INSTANTIATE_EVENT_FIELDS(cMicroGameSetLevelBroadcastEvent);

void cPlayNPCAudioEventDataBroadcastEvent::Set(cGameActor* actor, const char* audioEventName, float delay) {
    mActor = actor;
    SafeStrCopy(mAudioString, audioEventName ? audioEventName : "", NAME_LENGTH);
    mDelay = delay;
}

template <class tArchive>
void cPlayNPCAudioEventDataBroadcastEvent::Fields(tArchive& archive) {
    archive.Actor(mActor);
    archive.Text("mAudioString", mAudioString, NAME_LENGTH);
    archive.F32("mDelay", mDelay);
}
INSTANTIATE_EVENT_FIELDS(cPlayNPCAudioEventDataBroadcastEvent);

template <class tArchive>
void cPostWatchMovieInTheatreBroadcastEvent::Fields(tArchive& archive) {
    archive.Bool("mWatchedMovieCompletely", mWatchedMovieCompletely);
}
INSTANTIATE_EVENT_FIELDS(cPostWatchMovieInTheatreBroadcastEvent);

template <class tArchive>
void cQueenBeeBehaviourChangeBroadcastEvent::Fields(tArchive& archive) {
    archive.Prop(mProp);
    archive.Actor(mActor);
    archive.U8("mBehaviour", mBehaviour);
    archive.Point(mPosition);
}
INSTANTIATE_EVENT_FIELDS(cQueenBeeBehaviourChangeBroadcastEvent);

template <class tArchive>
void cRemotePlayerReadyBroadcastEvent::Fields(tArchive& archive) {
    archive.Flag("mShow", mShow);
}
INSTANTIATE_EVENT_FIELDS(cRemotePlayerReadyBroadcastEvent);

// ---- Registry ----

namespace {
// An empty place means the built-in class. The table keeps the pointer and makes no copy, so an
// override has to stay alive for as long as it is registered.
const tBroadcastEventClass* gEventClassOverrides[NUM_BROADCAST_EVENT_TYPES] = {};
}  // namespace

const tBroadcastEventClass* GetBroadcastEventClass(int32_t type) {
    // The only place where a type is turned into a class record, so the range test here guards
    // both tables. Null tells the caller that the type is unknown.
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return nullptr;
    return gEventClassOverrides[type] ? gEventClassOverrides[type] : &kEventClasses[type];
}

bool SetBroadcastEventClassOverride(int32_t type, const tBroadcastEventClass* eventClass) {
    // Passing null as the class removes an override and brings the built-in class back.
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return false;
    // The class has to be made for exactly this type and has to fit the common storage, the same
    // two conditions that the built-in table meets at compile time.
    if (eventClass && (eventClass->mType != type || eventClass->mSize > BROADCAST_EVENT_BUFFER_SIZE)) return false;
    gEventClassOverrides[type] = eventClass;
    return true;
}

cBroadcastEvent* ConstructBroadcastEvent(int32_t type, void* storage, size_t size) {
    // Overrides are honoured here, so the object built may be of another class than the one in the
    // built-in table.
    const tBroadcastEventClass* eventClass = GetBroadcastEventClass(type);
    // The storage must have the full common size even for a small event, so one buffer serves
    // every type. The alignment is tested through the address, because placement new would accept
    // a misaligned one.
    if (!eventClass || !storage || size < BROADCAST_EVENT_BUFFER_SIZE ||
        reinterpret_cast<uintptr_t>(storage) % BROADCAST_EVENT_ALIGNMENT != 0) {
        return nullptr;
    }
    return eventClass->mConstruct(storage);
}

void DestroyBroadcastEventInPlace(cBroadcastEvent* event) {
    if (!event) return;
    // The destructor is found through the event's own type, so the type must not have changed
    // since construction. An override must not be added or removed while an event of that type is
    // alive either, or the wrong destructor would be chosen.
    const tBroadcastEventClass* eventClass = GetBroadcastEventClass(event->mBroadcastType);
    if (eventClass)
        eventClass->mDestroy(event);
    else
        event->~cBroadcastEvent();
}

// Turns received bytes back into an event inside the caller's storage. On success the caller has
// to end the event with DestroyBroadcastEventInPlace; on null nothing is left alive in the
// storage.
cBroadcastEvent* RebuildBroadcastEvent(cScene* scene, const tBroadcastMessage& envelope, const uint8_t* bytes,
                                       int32_t available, void* storage, size_t size) {
    int32_t type = envelope.GetType();
    const char* typeName = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type));
    int32_t length = envelope.GetLength();
    if (!GetBroadcastEventClass(type)) {
        dbLog("cGame::BroadcastEvent() - unknown event type %d, discarding\n", type);
        return nullptr;
    }
    // The length comes from the envelope, so it is compared with the bytes that are really there
    // before a reader is set up over them.
    if (!bytes || length > available) {
        dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
        return nullptr;
    }
    cBroadcastEvent* event = ConstructBroadcastEvent(type, storage, size);
    if (!event) return nullptr;
    // The buffer class wants a writable pointer, but it is used only for reading here, so the
    // caller's bytes stay as they are. Its end is the claimed length, which keeps one event from
    // reading into the next.
    cPacketBuffer reader(const_cast<uint8_t*>(bytes), length, cPacketBuffer::MODE_BINARY);
    // The header byte comes before the fields, in the order in which WriteHeader put it there, and
    // it is part of the claimed length.
    event->ReadHeader(reader);
    event->Read(scene, reader);
    // All refusals made while reading are noticed here, together. The event must also use its
    // bytes exactly: if 20 were claimed and 19 read, the two sides disagree about the layout, and
    // the values can't be relied on.
    if (reader.IsMalformed() || reader.GetPosition() != length) {
        dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
        // The event has already been constructed, so it has to be ended properly before null is
        // returned; the caller can't do it, having no pointer to it.
        DestroyBroadcastEventInPlace(event);
        return nullptr;
    }
    return event;
}
