// The event base, the envelope and its wire form, the field encodings, the event classes of this
// core and the registry of the 158 types. Every byte an event is read from may come from a peer.
#include "source/common/core/broadcastevents.h"

#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

// A class with its own type constant is built by its default constructor; the generic class takes
// the type of its row.
template <class tEvent>
concept HasOwnType = requires {
    tEvent::TYPE;
};

template <class tEvent, int32_t TYPE>
constexpr int32_t ClassType() {
    if constexpr (HasOwnType<tEvent>)
        return tEvent::TYPE;
    else
        return TYPE;
}

template <class tEvent, int32_t TYPE>
cBroadcastEvent* ConstructEvent(void* storage) {
    if constexpr (HasOwnType<tEvent>)
        return new (storage) tEvent;
    else
        return new (storage) tEvent(TYPE);
}

template <class tEvent>
void DestroyEvent(cBroadcastEvent* event) {
    static_cast<tEvent*>(event)->~tEvent();
}

template <class tEvent, int32_t TYPE>
constexpr tBroadcastEventClass MakeEventClass(const char* name) {
    static_assert(sizeof(tEvent) <= BROADCAST_EVENT_BUFFER_SIZE, "an event class outgrows the rebuild storage");
    static_assert(alignof(tEvent) <= BROADCAST_EVENT_ALIGNMENT,
                  "an event class needs more than the storage's alignment");
    return {ClassType<tEvent, TYPE>(), name, &ConstructEvent<tEvent, TYPE>, &DestroyEvent<tEvent>, sizeof(tEvent)};
}

#define BROADCAST_EVENT_CLASS(type, name, eventClass) MakeEventClass<eventClass, type>(name),
constexpr tBroadcastEventClass kEventClasses[] = {BROADCAST_EVENT_TYPES(BROADCAST_EVENT_CLASS)};
#undef BROADCAST_EVENT_CLASS

constexpr bool EventClassesAreInTypeOrder() {
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
        if (kEventClasses[type].mType != type || kEventClasses[type].mSize > BROADCAST_EVENT_BUFFER_SIZE) return false;
    }
    return true;
}
static_assert(sizeof(kEventClasses) / sizeof(kEventClasses[0]) == NUM_BROADCAST_EVENT_TYPES,
              "the type table has one row per event type");
static_assert(EventClassesAreInTypeOrder(), "every row's class is built with the row's type");

const char* const kRoutingModeNames[] = {"Normal",    "Local-only",   "Net-only",
                                         "Host-only", "To-host-only", "Skip-Completely"};

}  // namespace

// ---- The envelope ----

void tBroadcastMessage::Clear() {
    mWord = 0;
    mFlags = 0;
    mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
}

void tBroadcastMessage::Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z,
                             bool isHostOrOffline) {
    Clear();
    mFlags = ((static_cast<uint32_t>(type) << TYPE_SHIFT) & TYPE_MASK) | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT;
    if (sendFlag & 1u) mFlags |= FLAG_FROM_SEND;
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
        default: break;
    }
    SetLength(0);
    if (x == 0.0f && y == 0.0f && z == 0.0f) mFlags |= FLAG_NO_POSITION;
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
}

int32_t tBroadcastMessage::GetWireSize() const {
    return GetLength() + WIRE_HEADER_SIZE + ((mFlags & FLAG_NO_POSITION) ? 0 : WIRE_POSITION_SIZE);
}

int32_t tBroadcastMessage::WriteToWire(const uint8_t* eventBytes, uint8_t* out, int32_t capacity) const {
    int32_t size = GetWireSize();
    if (!out || size > capacity || (GetLength() > 0 && !eventBytes)) return 0;
    cPacketBuffer wire(out, capacity, cPacketBuffer::MODE_BINARY);
    wire.WriteUInt("flags", mFlags);
    wire.WriteUInt("word", mWord);
    if (!(mFlags & FLAG_NO_POSITION)) {
        wire.BitStreamWritePackedVector("position", mPosition[0], mPosition[1], mPosition[2]);
    }
    wire.WriteBytes("event", eventBytes, GetLength());
    return wire.HasOverrun() ? 0 : wire.GetPosition();
}

int32_t tBroadcastMessage::ReadFromWire(const uint8_t* bytes, int32_t length) {
    Clear();
    cPacketBuffer wire(const_cast<uint8_t*>(bytes), length, cPacketBuffer::MODE_BINARY);
    uint32_t flags = static_cast<uint32_t>(wire.ReadInt());
    uint32_t word = static_cast<uint32_t>(wire.ReadInt());
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!(flags & FLAG_NO_POSITION)) wire.BitStreamReadPackedVector(x, y, z);
    int32_t type = static_cast<int32_t>((flags & TYPE_MASK) >> TYPE_SHIFT);
    int32_t eventLength = static_cast<int32_t>(flags & LENGTH_MASK);
    if (wire.HasOverrun()) {
        dbLog("tBroadcastMessage::ReadFromWire() - %d bytes do not hold an envelope, discarding\n", length);
        return -1;
    }
    if (type >= NUM_BROADCAST_EVENT_TYPES) {
        dbLog("tBroadcastMessage::ReadFromWire() - unknown event type %d, discarding\n", type);
        return -1;
    }
    if (eventLength == 0 || eventLength > wire.GetSizeRemaining()) {
        dbLog("tBroadcastMessage::ReadFromWire() - %s claims %d bytes of %d, discarding\n",
              cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type)), eventLength, wire.GetSizeRemaining());
        return -1;
    }
    mFlags = flags;
    mWord = word;
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    return wire.GetPosition();
}

// ---- The event base ----

void cBroadcastEvent::WriteHeader(cScene* scene, cPacketBuffer& buffer) {
    if (buffer.GetMode() == cPacketBuffer::MODE_TEXT) {
        buffer.WriteSmall("U", GetHeaderUser() + 1);
        buffer.WriteSmall("S", GetHeaderSequence());
    } else {
        buffer.WriteSmall("mPacked", static_cast<int32_t>(mPacked & 0xFF));
    }
    Write(scene, buffer);
}

void cBroadcastEvent::DumpText(cScene* scene, cPacketBuffer& buffer) {
    if (buffer.GetMode() != cPacketBuffer::MODE_TEXT) return;
    WriteHeader(scene, buffer);
    dbAssert(buffer.GetSizeRemaining() > 0 &&
             "oh oh - stomped memory - increase buffer size msg was initialized with!");
}

void cBroadcastEvent::StampHeader(int32_t user, int32_t sequence) {
    dbAssert(user >= 0 && user < (1 << NUM_USER_BITS) && "out of bounds - player id");
    dbAssert(sequence >= 0 && sequence < BROADCAST_SEQUENCE_COUNT && "out of bounds - seq num");
    uint32_t header = ((static_cast<uint32_t>(user) & 0x3) << MAX_NUM_SEQ_BITS) |
                      (static_cast<uint32_t>(sequence) & (BROADCAST_SEQUENCE_COUNT - 1));
    mPacked = (mPacked & ~0xFFu) | header;
}

void cBroadcastEvent::CopyHeader(const cBroadcastEvent& other) {
    mRoutingMode = other.mRoutingMode;
    mBroadcastType = other.mBroadcastType;
    mPacked = other.mPacked;
}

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
    switch (mRoutingMode) {
        case BROADCAST_NET_ONLY:
        case BROADCAST_SKIP_COMPLETELY: return false;
        case BROADCAST_HOST_ONLY:
        case BROADCAST_TO_HOST_ONLY: return isHostOrOffline;
        default: return true;
    }
}

const char* cBroadcastEvent::GetTypeName(uint32_t type) {
    return type < static_cast<uint32_t>(NUM_BROADCAST_EVENT_TYPES) ? kEventClasses[type].mName : "invalid";
}

const char* cBroadcastEvent::GetModeName(int32_t mode) {
    return mode >= 0 && mode <= BROADCAST_SKIP_COMPLETELY ? kRoutingModeNames[mode] : "bad broadcast";
}

// ---- Field encodings ----

namespace {

// A bounded string whose writer always ends it inside its bound; one that runs on is refused.
void ReadBoundedString(cPacketBuffer& buffer, const char* name, char* text, int32_t capacity) {
    if (!buffer.ReadString(text, capacity) && !buffer.HasOverrun()) {
        dbLog("%s: text longer than %d bytes, discarding\n", name, capacity);
        buffer.Refuse();
    }
}

// The slot and kind of an actor reference; false for none, which is one byte.
bool ReadActorSlot(cPacketBuffer& buffer, int32_t& slot, int32_t& kind) {
    slot = buffer.ReadByte();
    if (slot == ACTOR_REF_NONE) return false;
    kind = buffer.ReadByte();
    return true;
}

}  // namespace

void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor) {
    cEventReferences* references = GetEventReferences(scene);
    bool isNPC = false;
    int32_t slot = references && actor ? references->GetActorSlot(actor, isNPC) : -1;
    if (slot < 0 || slot >= ACTOR_REF_NONE) {
        buffer.WriteSmall("Actr", ACTOR_REF_NONE);
        return;
    }
    buffer.WriteSmall("Actr", slot);
    if (isNPC)
        buffer.WriteSmall("NPC", 1);
    else
        buffer.WriteSmall("Hmn", 0);
}

cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    if (!references) return nullptr;
    // The slot is checked here, so a peer's index never reaches the actor manager's assertion.
    if (kind == 0 && slot < MAX_EVENT_PLAYERS) return references->GetPlayer(slot);
    if (kind == 1 && slot < MAX_EVENT_NPCS) return references->GetNPC(slot);
    return nullptr;
}

cGameActor* ReadNpcRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references && kind == 1 && slot < MAX_EVENT_NPCS ? references->GetNPC(slot) : nullptr;
}

cGameActor* ReadPlayerRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t slot = 0, kind = 0;
    if (!ReadActorSlot(buffer, slot, kind)) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references && kind == 0 && slot < MAX_EVENT_PLAYERS ? references->GetPlayer(slot) : nullptr;
}

void WriteZombieRef(cScene* scene, cPacketBuffer& buffer, const cZombieInfo* zombie) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t index = references && zombie ? references->GetZombieIndex(zombie) : ZOMBIE_REF_NONE;
    buffer.WriteUShort("Zmby", static_cast<uint32_t>(index));
}

cZombieInfo* ReadZombieRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t index = buffer.ReadUShort();
    if (index == ZOMBIE_REF_NONE) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetZombieInfo(index) : nullptr;
}

cZombieInfo* ResolveZombieIndex13(cScene* scene, int32_t index) {
    index &= ZOMBIE_INDEX13_NONE;
    if (index == ZOMBIE_INDEX13_NONE) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetZombieInfo(index) : nullptr;
}

void WritePropRef(cScene* scene, cPacketBuffer& buffer, const cDynamicProp* prop) {
    cEventReferences* references = GetEventReferences(scene);
    buffer.WriteInt("DProp", references && prop ? references->GetPropInstanceId(prop) : -1);
}

cDynamicProp* ReadPropRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t id = buffer.ReadInt();
    if (id == -1) return nullptr;
    cEventReferences* references = GetEventReferences(scene);
    return references ? references->GetPropByInstanceId(id) : nullptr;
}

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

tEventObjectRef ReadTargetRef(cScene* scene, cPacketBuffer& buffer) {
    tEventObjectRef target;
    int32_t kind = buffer.ReadByte();
    if (kind == tEventObjectRef::KIND_ACTOR) {
        target.mKind = kind;
        target.mActor = ReadActorRef(scene, buffer);
    } else if (kind == tEventObjectRef::KIND_ZOMBIE) {
        target.mKind = kind;
        target.mZombie = ReadZombieRef(scene, buffer);
    }
    return target;
}

void WriteTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer, const cTriggerVolumeProp* volume) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t slot = references && volume ? references->GetTriggerVolumeSlot(volume) : -1;
    if (slot < 0 || slot >= NUM_TRIGGER_VOLUME_SLOTS) slot = -1;
    buffer.WriteInt("TrgVolProp", slot);
    if (slot == -1) {
        const char* name = references && volume ? references->GetTriggerVolumeName(volume) : "";
        buffer.WriteString("TrgVolProp", name, TRIGGER_VOLUME_NAME_LENGTH);
    }
}

cTriggerVolumeProp* ReadTriggerVolumeRef(cScene* scene, cPacketBuffer& buffer) {
    cEventReferences* references = GetEventReferences(scene);
    int32_t slot = buffer.ReadInt();
    if (slot != -1) {
        // Any other slot outside the table is a peer's value, and none.
        if (!references || slot < 0 || slot >= NUM_TRIGGER_VOLUME_SLOTS) return nullptr;
        return references->GetTriggerVolume(slot);
    }
    char name[TRIGGER_VOLUME_NAME_LENGTH];
    ReadBoundedString(buffer, "TrgVolProp", name, TRIGGER_VOLUME_NAME_LENGTH);
    if (!references || name[0] == '\0') return nullptr;
    return references->FindTriggerVolumeByName(name);
}

void WriteObjectiveRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* objective) {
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
                                  const cMissionObject* object) {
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

void WriteMissionActionRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* action) {
    WriteMissionObjectHashOrName(scene, buffer, "MAct", action);
}

void WriteMissionOwnerRef(cScene* scene, cPacketBuffer& buffer, const cMissionObject* owner) {
    WriteMissionObjectHashOrName(scene, buffer, "M", owner);
}

cMission* ReadMissionRef(cScene* scene, cPacketBuffer& buffer) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    return references && hash != 0 ? references->FindMissionByHash(hash) : nullptr;
}

cMissionObject* ReadMissionObjectRef(cScene* scene, cPacketBuffer& buffer, uint32_t expectedClass) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    if (!references || hash == 0) return nullptr;
    cMissionObject* object = references->FindMissionObjectByHash(hash);
    if (object && expectedClass != 0 && references->GetMissionObjectClass(object) != expectedClass) return nullptr;
    return object;
}

cMissionObject* ReadMissionNodeRef(cScene* scene, cPacketBuffer& buffer, cMission* mission) {
    uint32_t hash = static_cast<uint32_t>(buffer.ReadInt());
    cEventReferences* references = GetEventReferences(scene);
    return references && mission ? references->FindMissionNode(mission, hash) : nullptr;
}

cBaseItem* ReadItemDefName(cScene* scene, cPacketBuffer& buffer) {
    char name[ITEM_DEFINITION_NAME_LENGTH];
    ReadBoundedString(buffer, "ItemDef", name, ITEM_DEFINITION_NAME_LENGTH);
    cEventReferences* references = GetEventReferences(scene);
    return references && name[0] != '\0' ? references->FindItemDefinition(name) : nullptr;
}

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

COORD3 ReadPointXYZ(cPacketBuffer& buffer) {
    COORD3 point{0.0f, 0.0f, 0.0f};
    point.x = buffer.ReadFloat();
    point.y = buffer.ReadFloat();
    point.z = buffer.ReadFloat();
    return point;
}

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

bool IsBareEventName(const char* name) {
    if (!name || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c) {
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
    }
    return true;
}

// ---- Field lists ----

void cEventWriter::Bits(const char* name, bool* const* bits, int32_t count) {
    bool values[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) values[i] = bits[i] && *bits[i];
    mBuffer.WriteBits(name, values, count < 8 ? count : 8);
}

void cEventReader::Bits(const char*, bool* const* bits, int32_t count) {
    bool* outputs[8] = {};
    for (int32_t i = 0; i < count && i < 8; ++i) outputs[i] = bits[i];
    mBuffer.ReadBits(outputs, count < 8 ? count : 8);
}

void cEventReader::Str(const char* name, char* text, int32_t capacity) {
    ReadBoundedString(mBuffer, name, text, capacity);
}

void cEventReader::RefuseCount(const char* name, int32_t count, int32_t capacity) {
    dbLog("%s: count %d above %d, discarding\n", name, count, capacity);
    mBuffer.Refuse();
}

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
    mPostAction = 2;
    SafeStrCopy(mActorToSwap, actorToSwap, NAME_LENGTH);
    SafeStrCopy(mActorToSwapWith, actorToSwapWith, NAME_LENGTH);
    mStageLocation = stageLocation;
    mStageRotation = stageRotation;
}

template <class tArchive>
void cPlayCinematicBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mPlayerId", mPlayerId);
    archive.Str("mCinematicName", mCinematicName, NAME_LENGTH);
    archive.U8("mPostAction", mPostAction);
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

// ---- PropIDFreed and RecycleQueueSync ----

template <class tArchive>
void cPropIDFreedBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    archive.U16("mPropID", mPropID);
}
INSTANTIATE_EVENT_FIELDS(cPropIDFreedBroadcastEvent);

template <class tArchive>
void cRecycleQueueSyncBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mPlayerID", mPlayerID);
    archive.U16("mFrontIndex", mFrontIndex);
    archive.U16("mBackIndex", mBackIndex);
    archive.U16("mNextRawInstanceID", mNextRawInstanceID);
    int32_t count = mEntryCount < 0 ? 0 : (mEntryCount > MAX_ENTRIES ? MAX_ENTRIES : mEntryCount);
    archive.U16("mEntryCount", count);
    // A count above the table is read as none; the receiver checks the rest.
    if (count > MAX_ENTRIES) count = 0;
    mEntryCount = count;
    for (int32_t i = 0; i < count; ++i) archive.U16("entry", mEntries[i]);
}
INSTANTIATE_EVENT_FIELDS(cRecycleQueueSyncBroadcastEvent);

// ---- PropWeaponAnimBankLoad ----

void cPropWeaponAnimBankLoadBroadcastEvent::Set(const char* filename, int32_t playerId, int32_t slotId) {
    mAction = 0;
    SafeStrCopy(mFilename, filename != nullptr ? filename : "", FILENAME_LENGTH);
    mPlayerId = playerId;
    mSlotId = slotId;
}

template <class tArchive>
void cPropWeaponAnimBankLoadBroadcastEvent::Fields(tArchive& archive) {
    archive.U8("mAction", mAction);
    if (mAction == 0) archive.Str("mFilename", mFilename, FILENAME_LENGTH);
    archive.U8("mPlayerId", mPlayerId);
    archive.S8("mSlotId", mSlotId);
}
INSTANTIATE_EVENT_FIELDS(cPropWeaponAnimBankLoadBroadcastEvent);

// ---- LevelTransition ----

template <class tArchive>
void cLevelTransitionBroadcastEvent::Fields(tArchive& archive) {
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
struct tSyncPointCallback {
    cSyncPointBroadcastEvent::tCallback mCallback = nullptr;
    void* mUserData = nullptr;
};
tSyncPointCallback gSyncPointCallbacks[cSyncPointBroadcastEvent::NUM_CALLBACK_TOKENS];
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
    if constexpr (tArchive::IS_READING)
        mToken = token < NUM_CALLBACK_TOKENS ? static_cast<uint32_t>(token) : TOKEN_NONE;
}
INSTANTIATE_EVENT_FIELDS(cSyncPointBroadcastEvent);

bool cSyncPointBroadcastEvent::RegisterCallback(uint32_t token, tCallback callback, void* userData) {
    if (token == TOKEN_NONE || token >= NUM_CALLBACK_TOKENS || !callback) return false;
    gSyncPointCallbacks[token] = {callback, userData};
    return true;
}

void cSyncPointBroadcastEvent::UnregisterCallback(uint32_t token) {
    if (token < NUM_CALLBACK_TOKENS) gSyncPointCallbacks[token] = {};
}

bool cDestroyZombieBroadcastEvent::CanSend(cScene* scene) { return BatchDestroyZombie(scene, *this); }

bool cMissionActionExecuteBroadcastEvent::CanSend(cScene* scene) { return BatchMissionAction(scene, *this); }

bool cSyncPointBroadcastEvent::Complete() const {
    if (mType < 0 || mType >= NUM_SYNC_POINT_TYPES || mToken == TOKEN_NONE || mToken >= NUM_CALLBACK_TOKENS) {
        return false;
    }
    const tSyncPointCallback& entry = gSyncPointCallbacks[mToken];
    if (!entry.mCallback) return false;
    entry.mCallback(mType, entry.mUserData);
    return true;
}

// ---- NPCPartyEvent ----

void cNPCPartyBroadcastEvent::SetPartyBuff(bool on) {
    mAction = ACTION_PARTY_BUFF;
    mIsPartyBuff = on;
}

template <class tArchive>
void cNPCPartyBroadcastEvent::Fields(tArchive& archive) {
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
            archive.Str("mNPCName", mNPCName, NAME_LENGTH);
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

// ---- SpawnNPC ----

cSpawnNPCBroadcastEvent::cSpawnNPCBroadcastEvent(int32_t playerSlot, int32_t flags, int32_t behaviour, const char* name,
                                                 int32_t index, float durability)
    : cGenericBroadcastEvent(TYPE),
      mPlayerSlot(playerSlot),
      mFlags(flags),
      mBehaviour(behaviour),
      mIndex(index),
      mDurability(durability) {
    SafeStrCopy(mName, name ? name : "", NAME_LENGTH);
}

// ---- The bulk events ----

namespace {
// The count, then that many embedded records without their header bytes. A writer's count is kept
// to the table; a reader's above it refuses the event.
template <class tArchive, class tEntry, int32_t NUM_ENTRIES>
void BulkEntries(tArchive& archive, int32_t& count, tEntry (&entries)[NUM_ENTRIES]) {
    int32_t used = count < 0 ? 0 : (count > NUM_ENTRIES ? NUM_ENTRIES : count);
    archive.Count("mNumData", used, NUM_ENTRIES);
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

// ---- Registry ----

namespace {
const tBroadcastEventClass* gEventClassOverrides[NUM_BROADCAST_EVENT_TYPES] = {};
}  // namespace

const tBroadcastEventClass* GetBroadcastEventClass(int32_t type) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return nullptr;
    return gEventClassOverrides[type] ? gEventClassOverrides[type] : &kEventClasses[type];
}

bool SetBroadcastEventClassOverride(int32_t type, const tBroadcastEventClass* eventClass) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return false;
    if (eventClass && (eventClass->mType != type || eventClass->mSize > BROADCAST_EVENT_BUFFER_SIZE)) return false;
    gEventClassOverrides[type] = eventClass;
    return true;
}

cBroadcastEvent* ConstructBroadcastEvent(int32_t type, void* storage, size_t size) {
    const tBroadcastEventClass* eventClass = GetBroadcastEventClass(type);
    if (!eventClass || !storage || size < BROADCAST_EVENT_BUFFER_SIZE ||
        reinterpret_cast<uintptr_t>(storage) % BROADCAST_EVENT_ALIGNMENT != 0) {
        return nullptr;
    }
    return eventClass->mConstruct(storage);
}

void DestroyBroadcastEventInPlace(cBroadcastEvent* event) {
    if (!event) return;
    const tBroadcastEventClass* eventClass = GetBroadcastEventClass(event->mBroadcastType);
    if (eventClass)
        eventClass->mDestroy(event);
    else
        event->~cBroadcastEvent();
}

cBroadcastEvent* RebuildBroadcastEvent(cScene* scene, const tBroadcastMessage& envelope, const uint8_t* bytes,
                                       int32_t available, void* storage, size_t size) {
    int32_t type = envelope.GetType();
    const char* typeName = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type));
    int32_t length = envelope.GetLength();
    if (!GetBroadcastEventClass(type)) {
        dbLog("cGame::BroadcastEvent() - unknown event type %d, discarding\n", type);
        return nullptr;
    }
    if (!bytes || length > available) {
        dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
        return nullptr;
    }
    cBroadcastEvent* event = ConstructBroadcastEvent(type, storage, size);
    if (!event) return nullptr;
    cPacketBuffer reader(const_cast<uint8_t*>(bytes), length, cPacketBuffer::MODE_BINARY);
    event->ReadHeader(reader);
    event->Read(scene, reader);
    if (reader.IsMalformed() || reader.GetPosition() != length) {
        dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
        DestroyBroadcastEventInPlace(event);
        return nullptr;
    }
    return event;
}
