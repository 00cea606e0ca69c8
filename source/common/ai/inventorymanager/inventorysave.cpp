// The inventory's save record and the snapshot a joining co-op peer reads. Both come from outside
// the game, so every value is checked at the reader before it changes anything.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Moves inventories through a serialize stream in two forms. Serialise handles save games: each
// slot becomes a fixed-size record, and reading turns the records back into props by broadcasting
// a creation event and then filling in the prop it made. SyncNetworkState handles the snapshot: it
// stores the attach, cycle and vehicle events themselves, and reading replays them on this machine
// in the stored order. Both use the same code path for reading and writing, so the steps must stay
// in the same order for both directions.
constexpr uint32_t CREATE_FLAG_SAVED = 0x20;
constexpr uint32_t CREATE_FLAG_4096 = 4096;
// The lines the receiving log names, as the save and snapshot steps send them.
constexpr int32_t LINE_CREATE = 1723;
constexpr int32_t LINE_ATTACH = 1807;
constexpr int32_t LINE_CYCLE = 1816;
constexpr int32_t LINE_VEHICLE = 1827;
// The length prefix of an event record is one byte, so 255 is the largest size it can state; a
// larger buffer would let the cast in WriteEventRecord cut the length.
constexpr int32_t MAX_EVENT_RECORD = 255;

// Stores the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(uint8_t* at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
    uint32_t value = 0;
    // The byte is widened before the shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}
void PutF32(uint8_t* at, float value) {
    uint32_t bits = 0;
    // Copies the bit pattern, so the float comes back exactly as it was stored.
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(at, bits);
}
float GetF32(const uint8_t* at) {
    const uint32_t bits = GetU32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

using tRecord = uint8_t[cInventoryManager::SLOT_RECORD_SIZE];

void FillRecord(const cDynamicProp* prop, tRecord& record) {
    // The caller's array is uninitialised and the whole record goes to the stream, so every byte
    // is set first. An empty slot stays all zero, and its zero first byte is what the reader skips
    // on.
    std::memset(record, 0, sizeof(tRecord));
    if (prop == nullptr) return;
    record[0] = 1;
    // The definition's name is preferred because loading looks the item up by this name in the
    // item manager.
    const char* name = prop->mItemDef != nullptr ? prop->mItemDef->GetName() : prop->GetName();
    if (name != nullptr) {
        char* field = reinterpret_cast<char*>(record + cInventoryManager::RECORD_NAME_OFFSET);
        // Copies at most 63 characters; the 64th byte stays zero from the clearing above, which
        // gives the terminator RecordIsSound demands.
        std::strncpy(field, name, cInventoryManager::RECORD_NAME_SIZE - 1);
    }
    PutF32(record + cInventoryManager::RECORD_DURABILITY_OFFSET, prop->mDurability);
    PutF32(record + cInventoryManager::RECORD_USES_OFFSET, prop->mUses);
    PutU32(record + cInventoryManager::RECORD_REACTION_OFFSET, prop->mReaction);
    // The persistent state must fit its field; a state that does not leaves the field empty.
    cSaveStream state = cSaveStream::Writing(record + cInventoryManager::RECORD_STATE_OFFSET,
                                             cInventoryManager::RECORD_STATE_SIZE);
    uint32_t cursor = 0;
    // Serialize serves both directions and so is not const; here the stream is in writing mode.
    // The cursor is local because it counts within the 20-byte state field, not within the save.
    if (!const_cast<cDynamicProp*>(prop)->Serialize(state, cursor, 0)) {
        std::memset(record + cInventoryManager::RECORD_STATE_OFFSET, 0, cInventoryManager::RECORD_STATE_SIZE);
        dbLog("cInventoryManager: the state of %s does not fit its save record\n", prop->GetName());
    }
}

// A read record is sound when its name ends within its field and its two floats are finite.
bool RecordIsSound(const tRecord& record) {
    // An empty slot passes whatever its other bytes hold, since loading does not look at them.
    if (record[0] == 0) return true;
    const uint8_t* name = record + cInventoryManager::RECORD_NAME_OFFSET;
    // Must come before the name is used as a C string, in the lookup or in a log, or the read
    // could run past the field.
    if (std::memchr(name, 0, cInventoryManager::RECORD_NAME_SIZE) == nullptr) return false;
    return std::isfinite(GetF32(record + cInventoryManager::RECORD_DURABILITY_OFFSET)) &&
           std::isfinite(GetF32(record + cInventoryManager::RECORD_USES_OFFSET));
}

// The rest of the record goes to the prop made from it.
bool ApplyRecord(cDynamicProp& prop, const tRecord& record) {
    cSaveStream state = cSaveStream::Reading(record + cInventoryManager::RECORD_STATE_OFFSET,
                                             cInventoryManager::RECORD_STATE_SIZE);
    uint32_t cursor = 0;
    const bool read = prop.Serialize(state, cursor, 0);
    // Set after Serialize, so these three take the record's values whatever the state did to them.
    // They are set even when the state fails to read; the result still reports that failure.
    prop.mDurability = GetF32(record + cInventoryManager::RECORD_DURABILITY_OFFSET);
    prop.mUses = GetF32(record + cInventoryManager::RECORD_USES_OFFSET);
    prop.mReaction = GetU32(record + cInventoryManager::RECORD_REACTION_OFFSET);
    return read;
}

bool WriteEventRecord(cSerializeStream& stream, uint32_t& cursor, cScene* scene, cBroadcastEvent& event) {
    uint8_t bytes[MAX_EVENT_RECORD] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    event.WriteHeader(scene, writer);  // the header byte, then the fields
    // An empty event is refused here because the reader treats a length of zero as an error.
    if (writer.IsMalformed() || writer.GetPosition() <= 0) return false;
    uint8_t length = static_cast<uint8_t>(writer.GetPosition());
    return SerializeU8(stream, cursor, length) && stream.SerializeBlock(cursor, bytes, length, 0);
}

// Reads one event record of the expected type through the validating event reader and sends it on
// this machine only.
bool ReadAndSendEventRecord(cSerializeStream& stream, uint32_t& cursor, cScene* scene, int32_t type, int32_t line) {
    uint8_t length = 0;
    if (!SerializeU8(stream, cursor, length) || length == 0) return false;
    uint8_t bytes[MAX_EVENT_RECORD] = {};
    if (!stream.SerializeBlock(cursor, bytes, length, 0)) return false;
    tBroadcastMessage envelope;
    envelope.Init(type, BROADCAST_LOCAL_ONLY, 0, 0.0f, 0.0f, 0.0f, true);
    envelope.SetLength(length);
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    // The event is built inside storage, which must outlive it and has to be aligned for it.
    cBroadcastEvent* event = RebuildBroadcastEvent(scene, envelope, bytes, length, storage, sizeof(storage));
    if (event == nullptr) return false;
    // The type is taken from the rebuilt event, so bytes that yield another kind of event are not
    // sent and fail the read.
    const bool expected = event->mBroadcastType == type;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (expected && broadcasts != nullptr) {
        // Overrides the routing the event carries, so replaying a snapshot does not send it on to
        // other peers.
        event->mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(*event, __FILE__, line);
    }
    // Runs for expected and unexpected events alike; a return added between the rebuild and this
    // line would skip the destructor.
    DestroyBroadcastEventInPlace(event);
    return expected;
}

}  // namespace

// ---- Save games ----

bool cInventoryManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    cScene* scene = GetScene();
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
    const bool reading = stream->IsReading();
    bool ok = true;
    // A player whose items could not all be restored ends the loop, and the next player's data is
    // then not read.
    for (int32_t player = 0; player < NUM_SAVED_PLAYERS && ok; ++player) {
        tInventoryInfo& record = mInventories[player];
        uint32_t count = static_cast<uint32_t>(record.mCount);
        if (!SerializeU32(*stream, *cursor, count)) return false;
        if (reading && count > static_cast<uint32_t>(NUM_SLOTS)) {
            dbLog("cInventoryManager: a saved inventory of %u items is refused\n", count);
            return false;
        }
        // Written current - 1 down to 0, then 11 down to current: the current item comes last.
        const int32_t current = record.mCurrent >= 0 && record.mCurrent < NUM_SLOTS ? record.mCurrent : 0;
        int32_t order[NUM_SLOTS];
        int32_t n = 0;
        // With current 3 the order is 2, 1, 0, then 11 down to 3: three slots plus nine make
        // twelve. Only writing uses the order; reading takes the records as they come.
        for (int32_t slot = current - 1; slot >= 0; --slot) order[n++] = slot;
        for (int32_t slot = NUM_SLOTS - 1; slot >= current; --slot) order[n++] = slot;
        tRecord records[NUM_SLOTS];
        // All twelve records pass through the stream, empty ones too, so a player's records take
        // 12 times 116, or 1392 bytes, whatever the count. When reading, all of them are checked
        // before any prop is created for this player.
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            if (!reading) FillRecord(record.GetItem(order[i]), records[i]);
            if (!stream->SerializeBlock(*cursor, records[i], SLOT_RECORD_SIZE, 0)) return false;
            if (reading && !RecordIsSound(records[i])) {
                dbLog("cInventoryManager: a saved inventory record is malformed\n");
                return false;
            }
        }
        if (!reading) continue;
        cGameActor* owner = record.mOwner.Get();
        // The record needs its owner before the cleanup below, because GetInventoryInfo returns
        // null for an actor that does not own the record.
        if (owner == nullptr && scene != nullptr) {
            owner = scene->GetPlayerOrNPC(player, 0);
            record.mOwner = tActorHandle::Of(owner);
        }
        const bool local = scene != nullptr && scene->GetLocalUserPlayer() == player;
        // Without this the records are still read and checked, which keeps the cursor right for
        // the next player, but nothing is created. In a network session only the local user's own
        // record is applied.
        const bool apply = (flags & LOAD_APPLY_FLAG) != 0 && owner != nullptr && (!IsNetworkSessionActive() || local);
        uint32_t created = 0;
        for (int32_t i = 0; i < NUM_SLOTS && apply; ++i) {
            if (records[i][0] == 0) continue;
            // Empties the hands before each creation, as the event sent below attaches the new
            // prop to the same player.
            if (attachments != nullptr) attachments->DetachHeldObject(owner);
            const char* name = reinterpret_cast<const char*>(records[i] + RECORD_NAME_OFFSET);
            cItemManager* items = cItemManager::Instance();
            cBaseItem* definition = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(name, nullptr)) : nullptr;
            // The remaining items are still made, but this one is not counted, so the read as a
            // whole reports failure.
            if (definition == nullptr || environment == nullptr) {
                dbLog("cInventoryManager: the saved item %s no longer exists\n", name);
                continue;
            }
            cPropCreationParams params;
            // The id is chosen before the event is sent, so the new prop can be found by it right
            // after the broadcast.
            params.mInstanceId = environment->AllocateDynamicInstanceId(IsNetworkSessionActive() ? 2 : player);
            params.mPosition = owner->GetPosition() + COORD3(0.0f, CREATE_HEIGHT, 0.0f);
            params.mItemDefinition = definition;
            params.mName = cStringName(name);
            params.mFlags = CREATE_FLAG_SAVED | ((records[i][1] & RECORD_ASKS_FLAG_4096) != 0 ? CREATE_FLAG_4096 : 0u);
            cPropCreationRequestBroadcastEvent request;
            request.SetFromParams(params);
            cCreatePropAndAttachToPlayerBroadcastEvent create(owner, false, false, request, false);
            if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) broadcasts->Broadcast(create, __FILE__, LINE_CREATE);
            cDynamicProp* prop = environment->GetDynamicPropByInstanceId(params.mInstanceId);
            if (prop == nullptr) continue;
            // ApplyRecord stands first so that it runs even after an earlier item has failed;
            // swapped, the short-circuit would leave later props without their saved values.
            ok = ApplyRecord(*prop, records[i]) && ok;
            ++created;
        }
        // With a count of 3 and one item whose definition is gone, only 2 are created and the read
        // returns false.
        if (apply && created != count) ok = false;
        if (apply && !mWithoutWorld) RemoveDuplicateUniqueItems(owner);
    }
    return ok;
}

// For each carried item whose definition is marked unique, walks all prop slots and destroys other
// dynamic props with the same definition hash. Items that are not physics items are passed over.
void cInventoryManager::RemoveDuplicateUniqueItems(cGameActor* owner) {
    const tInventoryInfo* record = GetInventoryInfo(owner);
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (record == nullptr || environment == nullptr) return;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const cDynamicProp* item = record->GetItem(i);
        const cPhysicsItem* physics = item != nullptr && item->mItemDef != nullptr ? item->mItemDef->As<cPhysicsItem>() : nullptr;
        if (physics == nullptr || !physics->mUniqueItem) continue;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* other = environment->GetPropInSlot(slot);
            if (other == nullptr || !other->IsDynamic() || other == item) continue;
            auto* dynamic = static_cast<cDynamicProp*>(other);
            // A prop with an actor as its parent is in use and stays, whoever that actor is.
            if (dynamic->mItemDefHash != item->mItemDefHash || dynamic->GetParentAsActor() != nullptr) continue;
            // Spares a second prop of the same definition that sits in another slot of this
            // record.
            if (record->Find(dynamic) >= 0) continue;
            environment->DestroyPropByPointer(dynamic);
        }
    }
}

// ---- The co-op snapshot ----

bool cInventoryManager::SyncNetworkState(cSerializeStream& stream, uint32_t& cursor) {
    cScene* scene = GetScene();
    const bool reading = stream.IsReading();
    if (!reading) mSkipRestore = true;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        cGameActor* actor = scene != nullptr ? scene->GetPlayerOrNPC(player, 0) : nullptr;
        // Nothing in the stream marks a skipped player, so writer and reader must have actors for
        // the same player indices, or the following data is read for the wrong player.
        if (actor == nullptr) continue;
        tInventoryInfo& record = mInventories[player];
        uint32_t n = 0;
        if (!reading) {
            record.Compact();
            // Counts the items that still resolve instead of using mCount, because the loop below
            // writes one record per such item and the reader relies on the two numbers agreeing.
            for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) n += record.GetItem(slot) != nullptr ? 1 : 0;
        }
        if (!SerializeU32(stream, cursor, n)) return false;
        if (reading && n > static_cast<uint32_t>(NUM_SLOTS)) {
            dbLog("cInventoryManager: a snapshot of %u items is refused\n", n);
            return false;
        }
        if (!reading) {
            for (int32_t slot = NUM_SLOTS - 1; slot >= 0; --slot) {
                cDynamicProp* item = record.GetItem(slot);
                if (item == nullptr) continue;
                cPlayerAttachToObjectDataBroadcastEvent attach;
                attach.Set(actor, item, 2, true);
                if (!WriteEventRecord(stream, cursor, scene, attach)) return false;
            }
            // Comes after the attach records, so the item it names has been attached by the time
            // it is replayed. The reader expects this record under the same condition, n above
            // zero; change both together.
            if (n > 0) {
                cPlayerCycleItemsBroadcastEvent cycle;
                cycle.mActor = actor;
                cycle.mProp = record.GetCurrentItem();
                if (!WriteEventRecord(stream, cursor, scene, cycle)) return false;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i)
                if (!ReadAndSendEventRecord(stream, cursor, scene, cPlayerAttachToObjectDataBroadcastEvent::TYPE, LINE_ATTACH))
                    return false;
            if (n > 0 && !ReadAndSendEventRecord(stream, cursor, scene, cPlayerCycleItemsBroadcastEvent::TYPE, LINE_CYCLE))
                return false;
        }
        cVehicle* vehicle = actor->GetStatusInfo().mVehicle;
        // Stays 0 when reading until the stream supplies the value.
        uint32_t v = !reading && vehicle != nullptr ? 1u : 0u;
        if (!SerializeU32(stream, cursor, v)) return false;
        if (reading && v > 1) {
            dbLog("cInventoryManager: a snapshot vehicle flag of %u is refused\n", v);
            return false;
        }
        // On foot the flag is the last thing stored for the player, and no vehicle record follows.
        if (v == 0) continue;
        if (!reading) {
            cPlayerEnterExitVehicleBroadcastEvent enter;
            enter.mActor = actor;
            enter.mProp = vehicle->GetOwner();
            enter.mSeatPosition = actor->GetPosition();
            if (!WriteEventRecord(stream, cursor, scene, enter)) return false;
        } else if (!ReadAndSendEventRecord(stream, cursor, scene, cPlayerEnterExitVehicleBroadcastEvent::TYPE, LINE_VEHICLE)) {
            return false;
        }
    }
    return true;
}
