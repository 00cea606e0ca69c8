// The props' join stream: volumes, props with their holders and states, the checksum and the id queues.
#include "source/common/ai/environmentmanager/propjoinstream.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/debrislimiter.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/scene.h"

// Carries the props of a running session to a joining machine, with stream.IsReading() choosing
// the direction inside mostly shared functions. SerialisePropJoinStream fixes the order of the
// sections, and nothing in the stream marks where one begins, so both sides must take the same
// steps. The writer turns volumes and props into events; the reader dispatches these on its own
// machine as they arrive, which lets the props exist before their states are read into them.
// cPropJoinWorld is the stream's way to the environment manager, the scene and the broadcasts. A
// false from a step ends the whole stream, with what was already dispatched left in place.
bool cPropStateChecksum::SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) {
    const int32_t hash = static_cast<int32_t>(HashDataCrc(data, size));
    // The hash is widened with its sign: 0xFFFFFFFF adds -1, so a sum of 5 becomes 4. Both
    // machines have to widen alike or equal states give different sums. As a plain sum it does not
    // depend on the order of the blocks.
    mHash += static_cast<uint64_t>(static_cast<int64_t>(hash));
    // Nothing is stored, but the cursor moves as in a real stream, so a Serialize that relies on
    // it behaves the same.
    cursor += size;
    return true;
}

bool SerialiseJoinCount(cSerializeStream& stream, uint32_t& cursor, int32_t& count, int32_t maximum) {
    uint32_t word = static_cast<uint32_t>(count);
    if (!SerializeWord(stream, cursor, word)) return false;
    // The writer leaves before the range check, so its caller has to keep the count within
    // maximum; otherwise the reader refuses the stream.
    if (!stream.IsReading()) return true;
    const int32_t value = static_cast<int32_t>(word);
    // Compared as a signed value, so a word of 0xFFFFFFFF is -1 and is refused. count is assigned
    // only after this test and keeps its old value on a refusal.
    if (value < 0 || value > maximum) {
        dbLog("Join stream: count %d outside 0..%d refused\n", value, maximum);
        return false;
    }
    count = value;
    return true;
}

bool SerialiseJoinChecksum(cSerializeStream& stream, uint32_t& cursor, uint64_t computed) {
    // The low word goes first: 0x100000002 travels as 2, then 1. The reader starts with its own
    // sum in both words, and the stream replaces them.
    uint32_t low = static_cast<uint32_t>(computed);
    uint32_t high = static_cast<uint32_t>(computed >> 32);
    if (!SerializeWord(stream, cursor, low) || !SerializeWord(stream, cursor, high)) return false;
    if (!stream.IsReading()) return true;
    // high is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    if ((static_cast<uint64_t>(high) << 32 | low) != computed) {
        dbAssert(0 && "Error in prop serialization.");
        // Refuses the stream also where the assert does not stop the program.
        return false;
    }
    return true;
}

bool SerialiseJoinQueues(cPropInstanceIds& ids, cSerializeStream& stream, uint32_t& cursor) {
    constexpr int32_t SIZE = cPropInstanceIds::RECYCLE_QUEUE_SIZE;
    for (int32_t player = 0; player < JOIN_QUEUE_PLAYERS; ++player) {
        // Filled with this machine's values in both directions. The writer sends them; on the
        // reader SerializeWord replaces each with the received one.
        uint32_t header[3] = {static_cast<uint32_t>(ids.GetRecycleFrontIndex(player)),
                              static_cast<uint32_t>(ids.GetRecycleBackIndex(player)),
                              static_cast<uint32_t>(ids.GetNextRawInstanceId(player))};
        for (uint32_t& word : header)
            if (!SerializeWord(stream, cursor, word)) return false;
        int32_t entries[SIZE];
        // Every slot travels, used or not, so a player takes a fixed 3 + 170 = 173 words and no
        // entry count is needed.
        for (int32_t i = 0; i < SIZE; ++i) {
            uint32_t word = static_cast<uint32_t>(ids.GetRecycleEntry(player, i));
            if (!SerializeWord(stream, cursor, word)) return false;
            entries[i] = static_cast<int32_t>(word);
        }
        // The reader gives the ring over only once it is complete. If a later player's ring is
        // refused, those of the players before it have already been replaced.
        if (stream.IsReading() &&
            !ids.SetRecycleRing(player, static_cast<int32_t>(header[0]), static_cast<int32_t>(header[1]),
                                static_cast<int32_t>(header[2]), entries))
            return false;
    }
    return true;
}

// Sends one event as type, length and bytes. The reader passes in an event of the type it expects,
// and the record must match it.
bool SerialiseJoinEvent(cSerializeStream& stream, uint32_t& cursor, cScene* scene, cBroadcastEvent& event) {
    uint8_t bytes[JOIN_EVENT_BYTES] = {};
    uint32_t type = static_cast<uint32_t>(event.mBroadcastType);
    uint32_t length = 0;
    if (!stream.IsReading()) {
        // The event is written to a local buffer first, because its length has to stand in the
        // stream before its bytes.
        cPacketBuffer buffer(bytes, static_cast<int32_t>(JOIN_EVENT_BYTES), cPacketBuffer::MODE_BINARY);
        event.WriteHeader(scene, buffer);
        if (buffer.HasOverrun()) {
            dbLog("Join stream: event %d does not fit its %u bytes\n", event.mBroadcastType, JOIN_EVENT_BYTES);
            return false;
        }
        length = static_cast<uint32_t>(buffer.GetPosition());
    }
    if (!SerializeWord(stream, cursor, type) || !SerializeWord(stream, cursor, length)) return false;
    // length has to be checked before the block is read: it is the number of bytes that go into
    // the fixed array.
    if (stream.IsReading() && (type != static_cast<uint32_t>(event.mBroadcastType) || length > JOIN_EVENT_BYTES)) {
        dbLog("Join stream: event %u of %u bytes where %d was due refused\n", type, length, event.mBroadcastType);
        return false;
    }
    if (!stream.SerializeBlock(cursor, bytes, length, 0)) return false;
    if (!stream.IsReading()) return true;
    // Sized to the received length, not to the whole array, so the zeros behind the record are not
    // part of it.
    cPacketBuffer buffer(bytes, static_cast<int32_t>(length), cPacketBuffer::MODE_BINARY);
    event.ReadHeader(buffer);
    event.Read(scene, buffer);
    // Found out only after the event has been filled, so on false the caller must drop the event
    // and not dispatch it.
    if (buffer.IsMalformed()) {
        dbLog("Join stream: event %d is malformed\n", event.mBroadcastType);
        return false;
    }
    return true;
}

// ---- The world the stream asks ----

cScene* cPropJoinWorld::GetScene() { return mEnvironment.GetScene(); }

bool cPropJoinWorld::GetStreamedSubType(const cDynamicProp& prop, int32_t& subType) {
    const int32_t value = mEnvironment.GetStreamedPropValue(prop);
    // A negative value means there is no sub type and leaves subType untouched; 0 counts as a real
    // one.
    if (value < 0) return false;
    subType = value;
    return true;
}

bool cPropJoinWorld::IsDebris(const cDynamicProp& prop) { return mEnvironment.GetDebrisLimiter().Contains(&prop); }

cMissionAction* cPropJoinWorld::GetMissionAction(const cTriggerVolumeProp& volume) {
    // A hash of 0 stands for no mission object and skips the lookup. Whether this method answers
    // null decides in which of the two groups SerialiseVolumes sends the volume.
    cEventReferences* references = volume.mMissionObjectHash != 0 ? GetEventReferences(GetScene()) : nullptr;
    return references != nullptr ? references->FindMissionObjectByHash(volume.mMissionObjectHash) : nullptr;
}

void cPropJoinWorld::BuildVolumeCreation(const cTriggerVolumeProp& volume, cMissionAction* action,
                                         cTriggerVolumeCreationBroadcastEvent& event) {
    // The type is compared before the cast. A volume without a cTriggerVolume definition is still
    // described, with display name 1, both radii 0 and no flags.
    const auto* definition = volume.mDefinition != nullptr && volume.mDefinition->GetType() == cTriggerVolume::TYPE
                                 ? static_cast<const cTriggerVolume*>(volume.mDefinition)
                                 : nullptr;
    uint32_t flags = 0;
    int32_t displayName = 1;
    float radius = 0.0f, innerRadius = 0.0f;
    if (definition != nullptr) {
        if (definition->mInteractButton) flags |= 0x1;
        if (definition->mLookAt) flags |= 0x2;
        if (definition->mActionType == 0) flags |= 0x4;
        if (definition->mCooperative) flags |= 0x8;
        if (definition->mLineSegment) flags |= 0x40;
        displayName = definition->GetDisplayName();
        radius = definition->mRadius;
        innerRadius = definition->mInteractionRadius;
    }
    // A mission volume made at run time goes as its trigger made it: shown unless it hides its sphere,
    // firing on every entry, with its required prop and its corners.
    const bool missionVolume =
        definition != nullptr && definition->mActionType == cTriggerVolumeProp::ACTION_MISSION_TRIGGER;
    if (missionVolume) {
        // Drops 0x4 and 0x40 as set above, since a mission volume decides them by other rules. A
        // definition with just an interact button and a hidden sphere, on a volume that may
        // repeat, goes from 0x1 to 0x41 and ends at 0x51.
        flags &= ~0x44u;
        flags |= 0x40;
        if (!definition->mDontRenderSphere) flags |= 0x4;
        if (volume.mRepeatAllowed) flags |= 0x10;
    }
    event.Set(volume.mName.GetText(), displayName, volume.mPosition, radius, innerRadius, flags);
    event.mMissionAction = action;
    if (definition != nullptr && definition->mActionType == tTriggerVolumeSetup::KIND_ZOMBIE_SPAWN)
        event.SetZombie(static_cast<uint32_t>(definition->mZombieAnimPoseHash), "", QUAT());
    // Past this point definition is not null, because missionVolume requires one; the lines below
    // use it without a test.
    if (!missionVolume) return;
    event.SetRequiredPropHash(volume.mRequiredPropHash);
    if (definition->mLineSegment) event.SetBox(definition->mHeight, definition->mVertices);
}

uint32_t cPropJoinWorld::GetExtraCreationFlags(const cDynamicProp& prop) {
    const cDynamicPropExtension* object = prop.GetExtension();
    // Two signs count as attached: the prop is held or attached now, or its extension carries the
    // attached state. A prop without an extension is judged by the first alone.
    const bool madeAttached = object != nullptr && (object->mStateFlags & cDynamicPropExtension::STATE_ATTACHED) != 0;
    return prop.IsHeldOrAttached() || madeAttached ? JOIN_CREATION_ATTACHED : 0u;
}

cZombieInfo* cPropJoinWorld::GetHolderZombie(const cDynamicProp& prop) {
    // -1 means no zombie holds the prop, and then the scene's references are not asked for.
    const int32_t id = mEnvironment.GetPropHolderZombieId(prop);
    cEventReferences* references = id != -1 ? GetEventReferences(GetScene()) : nullptr;
    return references != nullptr ? references->GetZombieInfo(id) : nullptr;
}

cGameActor* cPropJoinWorld::GetHolderActor(const cDynamicProp& prop) { return prop.GetParentAsActor(); }

void cPropJoinWorld::Dispatch(cBroadcastEvent& event, int32_t line) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // With no scene, AI manager or broadcast manager the event is dropped, and the caller is not
    // told.
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "environmentmanager", line);
}

int32_t cPropJoinWorld::GetBreakableSpawnCategory(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    // -1 stands for a prop that is not a player weapon.
    return weapon != nullptr ? weapon->GetBreakableCategory() : -1;
}

// ReadProps calls this before each prop, so the online side is still pumped during a long run of
// creations.
void cPropJoinWorld::Yield() {
    kernel::Sleep(0);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr) online->Pump();
}

// ---- The stream ----

namespace {

cDynamicProp* DynamicInSlot(const cEnvironmentManager& environment, int32_t slot) {
    cProp* prop = environment.GetPropInSlot(slot);
    // The cast rests on IsDynamic. Empty slots and other props both come back as null, so the
    // loops over slots skip them with one test.
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// What the stream recreates happens on this machine only.
void DispatchLocally(cPropJoinWorld& world, cBroadcastEvent& event, int32_t line) {
    // Set after the event has been read, so it replaces a routing mode the record may have brought
    // along.
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    world.Dispatch(event, line);
}

bool IsCarriedDevice(const cDynamicProp& prop) {
    const char* item = prop.mItemDef != nullptr ? prop.mItemDef->GetName() : nullptr;
    return item != nullptr && (std::strcmp(item, "VardoWalkieTalkie") == 0 || std::strcmp(item, "fe_watch") == 0);
}

void BuildPropCreation(cPropJoinWorld& world, const cDynamicProp& prop, cPropCreationRequestBroadcastEvent& event) {
    // Needs a transform. WriteProps calls this only for props that IsJoinSerialisable accepted,
    // and that refuses a null one.
    const tPropTransform& transform = *prop.mTransform;
    cPropCreationParams params;
    params.mInstanceId = transform.mInstanceId;
    params.mPosition = transform.mPosition;
    params.mRotation = transform.mRotation;
    params.mItemDefinition = const_cast<cBaseItem*>(prop.mItemDef);
    params.mName.Set(prop.GetName() != nullptr ? prop.GetName() : "");
    // The mask lets only these two flags come from the world; the rest are worked out here from
    // the transform.
    uint32_t flags = world.GetExtraCreationFlags(prop) & (JOIN_CREATION_LINKED_HIDDEN | JOIN_CREATION_ATTACHED);
    // Each transform bit is translated to its own creation flag, since the two sets are numbered
    // differently: an mFlag of 0x1000002 gives JOIN_CREATION_FLAG_1 and JOIN_CREATION_LAUNCHED.
    if ((transform.mFlag & 0x2u) != 0) flags |= JOIN_CREATION_FLAG_1;
    if ((transform.mFlag & 0x4000000u) != 0) flags |= JOIN_CREATION_LINKED_HIDDEN;
    if ((transform.mFlag & 0x1000000u) != 0) flags |= JOIN_CREATION_LAUNCHED;
    if ((transform.mFlag2 & 0x8000000u) != 0) flags |= JOIN_CREATION_MOMENTUM;
    params.mFlags = flags;
    event.SetFromParams(params);
    using tEvent = cPropCreationRequestBroadcastEvent;
    // These five options are set for every prop, even where the value is a default such as -1 or
    // 0. The sub type joins them only when the prop has one.
    uint32_t options = tEvent::FLAG_BREAKABLE_SPAWN_CATEGORY | tEvent::FLAG_VISIBLE_DISTANCE | tEvent::FLAG_ATTRIBUTE |
                       tEvent::FLAG_PROP_STATE | tEvent::FLAG_OP_CODE;
    event.mBreakableSpawnCategory = world.GetBreakableSpawnCategory(prop);
    int32_t subType = 0;
    if (world.GetStreamedSubType(prop, subType)) {
        options |= tEvent::FLAG_SUB_TYPE;
        event.mSubType = subType;
    }
    event.mVisibleDistance = transform.mVisibleDistance;
    event.mAttribute = prop.mAttribute;
    event.mPropState = static_cast<int32_t>(prop.mCreationFlags);
    event.mOpCode = IsCarriedDevice(prop) ? JOIN_OP_CODE_CARRIED_DEVICE : 0;
    // Added with OR because the options share this word with the creation flags, which a plain
    // assignment would lose.
    event.mParams.mFlags |= options;
}

// A reader's run of count events of one type, each dispatched as it is read.
template <class tEvent>
bool ReadAndDispatch(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor, int32_t count, int32_t line) {
    for (int32_t i = 0; i < count; ++i) {
        // A new event for each round, so no field is carried over from the record before. On a
        // failed record the events before it have already been dispatched.
        tEvent event;
        if (!SerialiseJoinEvent(stream, cursor, world.GetScene(), event)) return false;
        DispatchLocally(world, event, line);
    }
    return true;
}

bool SerialiseVolumes(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor) {
    cEnvironmentManager& environment = world.GetEnvironment();
    cScene* scene = world.GetScene();
    const bool reading = stream.IsReading();
    int32_t actionVolumes = 0, otherVolumes = 0;
    if (!reading) {
        // The counts must agree with the loops further down, which split the volumes by the same
        // GetMissionAction test. Five volumes, two of them with an action, give 2 and 3.
        for (int32_t slot = 0; slot < MAX_JOIN_VOLUMES; ++slot)
            if (const cTriggerVolumeProp* volume = environment.GetTriggerVolume(slot))
                ++(world.GetMissionAction(*volume) != nullptr ? actionVolumes : otherVolumes);
    }
    if (!SerialiseJoinCount(stream, cursor, actionVolumes, MAX_JOIN_VOLUMES)) return false;
    if (reading &&
        !ReadAndDispatch<cTriggerVolumeCreationBroadcastEvent>(world, stream, cursor, actionVolumes, __LINE__))
        return false;
    // The reader skips this loop, having taken the first group already, and goes on to the second
    // count.
    for (int32_t slot = 0; !reading && slot < MAX_JOIN_VOLUMES; ++slot) {
        const cTriggerVolumeProp* volume = environment.GetTriggerVolume(slot);
        cMissionAction* action = volume != nullptr ? world.GetMissionAction(*volume) : nullptr;
        if (action == nullptr) continue;
        cTriggerVolumeCreationBroadcastEvent creation;
        world.BuildVolumeCreation(*volume, action, creation);
        if (!SerialiseJoinEvent(stream, cursor, scene, creation)) return false;
    }
    if (!SerialiseJoinCount(stream, cursor, otherVolumes, MAX_JOIN_VOLUMES)) return false;
    if (reading)
        return ReadAndDispatch<cTriggerVolumeActionBroadcastEvent>(world, stream, cursor, otherVolumes, __LINE__);
    for (int32_t slot = 0; slot < MAX_JOIN_VOLUMES; ++slot) {
        cTriggerVolumeProp* volume = environment.GetTriggerVolume(slot);
        if (volume == nullptr || world.GetMissionAction(*volume) != nullptr) continue;
        // A volume without a mission action sends its active and hit state and not a creation, so
        // the reader makes no new volume from this record.
        cTriggerVolumeActionBroadcastEvent state;
        state.SetKind1(volume, volume->mActive, volume->mHit);
        if (!SerialiseJoinEvent(stream, cursor, scene, state)) return false;
    }
    return true;
}

bool WriteProps(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor) {
    cEnvironmentManager& environment = world.GetEnvironment();
    cScene* scene = world.GetScene();
    int32_t count = 0;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        // The count goes out ahead of the records, so the slots are walked twice. Both walks have
        // to apply the same two tests, or the reader would take the wrong number of records.
        const cDynamicProp* prop = DynamicInSlot(environment, slot);
        if (prop != nullptr && IsJoinSerialisable(world, *prop)) ++count;
    }
    if (!SerialiseJoinCount(stream, cursor, count, MAX_JOIN_PROPS)) return false;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cDynamicProp* prop = DynamicInSlot(environment, slot);
        if (prop == nullptr || !IsJoinSerialisable(world, *prop)) continue;
        cPropCreationRequestBroadcastEvent creation;
        BuildPropCreation(world, *prop, creation);
        if (!SerialiseJoinEvent(stream, cursor, scene, creation)) return false;
        cZombieInfo* zombie = world.GetHolderZombie(*prop);
        // The byte tells the reader whether an interaction record follows. An actor as holder also
        // gives 1, with zombie still null.
        uint8_t held = zombie != nullptr || world.GetHolderActor(*prop) != nullptr ? 1 : 0;
        if (!stream.SerializeBlock(cursor, &held, 1, 0)) return false;
        if (held == 0) continue;
        // The event names a zombie: an actor holding the prop travels as no zombie, never as one.
        cZombieInteractWithObjectBroadcastEvent interaction;
        interaction.mAction = 0;
        interaction.mZombie = zombie;
        interaction.mProp = prop;
        if (!SerialiseJoinEvent(stream, cursor, scene, interaction)) return false;
    }
    return true;
}

bool ReadProps(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor) {
    cScene* scene = world.GetScene();
    int32_t count = 0;
    if (!SerialiseJoinCount(stream, cursor, count, MAX_JOIN_PROPS)) return false;
    for (int32_t i = 0; i < count; ++i) {
        world.Yield();
        cPropCreationRequestBroadcastEvent creation;
        if (!SerialiseJoinEvent(stream, cursor, scene, creation)) return false;
        // Dispatched before the holder byte is read, because the interaction that may follow
        // refers to this prop.
        DispatchLocally(world, creation, __LINE__);
        uint8_t held = 0;
        if (!stream.SerializeBlock(cursor, &held, 1, 0)) return false;
        // Only 0 and 1 are ever written, so another value means that reader and writer no longer
        // stand at the same place.
        if (held > 1) {
            dbLog("Join stream: holder byte %u refused\n", held);
            return false;
        }
        if (held == 0) continue;
        cZombieInteractWithObjectBroadcastEvent interaction;
        if (!SerialiseJoinEvent(stream, cursor, scene, interaction)) return false;
        DispatchLocally(world, interaction, __LINE__);
    }
    return true;
}

// Each prop's state into the stream (or from it), then into the checksum.
bool SerialisePropStates(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor, uint32_t flags,
                         cPropStateChecksum& checksum) {
    cEnvironmentManager& environment = world.GetEnvironment();
    // The loop writes neither a slot nor an id of its own, so both machines need the same
    // serialisable props in the same slot order.
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cDynamicProp* prop = DynamicInSlot(environment, slot);
        if (prop == nullptr || !IsJoinSerialisable(world, *prop)) continue;
        // The stream has to come first: on the reader it fills the prop, and the checksum below
        // then covers the values just received.
        if (!prop->Serialize(stream, cursor, static_cast<int32_t>(flags))) return false;
        // The checksum runs on a cursor of its own that starts at 0 for each prop, so the stream's
        // cursor does not move twice.
        uint32_t hashed = 0;
        if (!prop->Serialize(checksum, hashed, static_cast<int32_t>(flags))) return false;
    }
    return true;
}

// Marks the manager as serialising for as long as the stream runs.
class cSerialisingMark {
public:
    explicit cSerialisingMark(cEnvironmentManager& environment) : mEnvironment(environment) {
        mEnvironment.mSerialising = 1;
    }
    // Runs on every way out of SerialisePropJoinStream, the early returns included. It sets 0 and
    // does not restore an earlier value, so marks must not be nested.
    ~cSerialisingMark() { mEnvironment.mSerialising = 0; }

private:
    cEnvironmentManager& mEnvironment;
};

}  // namespace

// Decides which props travel. The count, the creation records and the states on both sides all
// rest on it, so its answer for a prop must not change while the stream runs.
bool IsJoinSerialisable(cPropJoinWorld& world, const cDynamicProp& prop) {
    if (prop.mTransform == nullptr) return false;
    const int32_t id = prop.mTransform->mInstanceId;
    // Shared props are left out because each machine makes them by itself: id 32773 is owner 4
    // with raw 5 and stays behind. A prop without an id, -1, may still go.
    if (id != -1 && GetPropInstanceIdOwner(id) == PROP_SHARED_OWNER) return false;
    // Either of the two bits is enough to keep the prop out.
    if ((prop.mTransform->mFlag2 & (0x200000u | 0x2000000u)) != 0) return false;
    return !world.IsDebris(prop);
}

bool SerialisePropJoinStream(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor, uint32_t flags) {
    cSerialisingMark mark(world.GetEnvironment());
    if (!SerialiseVolumes(world, stream, cursor)) return false;
    // The props have to come before the states, which the reader reads into the props it has just
    // created.
    if (!(stream.IsReading() ? ReadProps(world, stream, cursor) : WriteProps(world, stream, cursor))) return false;
    cPropStateChecksum checksum;
    if (!SerialisePropStates(world, stream, cursor, flags, checksum)) return false;
    // Each side adds up its own sum over the states; the writer sends it and the reader compares.
    if (!SerialiseJoinChecksum(stream, cursor, checksum.mHash)) return false;
    // Goes last so that the received counters and rings replace whatever the reader's own prop
    // creations changed in them.
    return SerialiseJoinQueues(world.GetEnvironment(), stream, cursor);
}

bool cEnvironmentManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    // Without a stream or a cursor the answer is false, while a game-mode record below answers
    // true and leaves the cursor where it was.
    if (stream == nullptr || cursor == nullptr) return false;
    // A game-mode record (a save, the snapshot a level change carries over) keeps the players' own
    // records; the level's props and volumes belong to the level, which makes its own. Restored into
    // the next level they would come back a second time, under ids that level hands out again.
    if ((flags & cAIManager::GAME_MODE_RECORD) != 0) return true;
    // Lives only for this call and works on this manager, so the stream reads and changes it
    // directly.
    cPropJoinWorld world(*this);
    return SerialisePropJoinStream(world, *stream, *cursor, flags);
}
