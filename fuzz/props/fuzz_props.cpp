// Fuzz target of the props readers of outside input: the first byte picks the reader, the rest is
// what a save or a peer sent. The attachment list is read by a prop with five attachment slots in a
// small manager (nothing may be read outside the input, and a refused list attaches nothing); a
// peer's network information, damage event or a save may never leave the prop's health outside its
// item's range, and a peer's prop state is finite and names an owner before it is taken; a vehicle's
// driver input is finite and in range; a peer's break is taken whole or not at all (a refused one
// hides nothing), a portable prop's saved part mask never names meshes its model lacks, a door's
// state from a peer is always one the door can hold, and a station lays only a free prop of the
// world in its slot 0; a launcher queue holds only the prop its launcher throws.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/props/propsfixture.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propjoinstream.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"

namespace {
fuzzprops::cPropsWorld* gWorld = nullptr;
// One station of each kind, on props of the props world.
struct tStations {
    cComboStationItem mItems[3];
    std::unique_ptr<cComboStation> mStations[3];
};
tStations* gStations = nullptr;
cEnvironmentManager* gJoining = nullptr;

void ReadChildren(uint8_t* data, uint32_t size) {
    gWorld->Clear();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool ok = gWorld->OwnerObject().SerializeChildren(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    if (!ok) {
        for (int32_t i = 0; i < fuzzprops::NUM_CHILDREN; ++i)
            if (gWorld->Child(i)->mAttachLocatorType != 0) __builtin_trap();
    }
}
float ReadFloat(const uint8_t* bytes) {
    const uint32_t word =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

void ReadNetworkInfo(const uint8_t* data, uint32_t size) {
    if (size < 12) return;
    gWorld->Clear();
    cDynamicPropExtension::tNetworkInfo info;
    info.mHealth = ReadFloat(data);
    info.mUses = ReadFloat(data + 4);
    std::memcpy(&info.mAttachLocatorName, data + 8, sizeof(uint32_t));
    gWorld->OwnerObject().ApplyNetworkInfo(info);
    // Whatever a peer sends, the prop's health stays a finite value within its item's range.
    const float health = gWorld->Owner()->mDurability;
    if (!std::isfinite(health) || health < 0.0f || health > fuzzprops::cPropsWorld::MAXIMUM_DURABILITY)
        __builtin_trap();
    if (!std::isfinite(gWorld->Owner()->mUses)) __builtin_trap();
}

// The durability a peer's event or a save leaves is always a finite value within the item's range.
void CheckDurability() {
    const float health = gWorld->Owner()->mDurability;
    if (!std::isfinite(health) || health < 0.0f || health > fuzzprops::cPropsWorld::MAXIMUM_DURABILITY)
        __builtin_trap();
}

void ReadTakeDamage(const uint8_t* data, uint32_t size) {
    if (size < 5) return;
    gWorld->Clear();
    const COORD3 point(1.0f, 2.0f, 3.0f);
    gWorld->Owner()->OnDamageEvent(ReadFloat(data), data[4] != 0 ? &point : nullptr);
    CheckDurability();
}

void ReadNetState(const uint8_t* data, uint32_t size) {
    if (size < 5) return;
    uint32_t word = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const int32_t sender = data[4] & 0x7;
    cPropNetState state;
    int32_t consumed = 0;
    if (!state.Read(data + 5, static_cast<int32_t>(size - 5), &consumed)) return;
    if (consumed > static_cast<int32_t>(size - 5) || state.GetOwner() > PROP_NET_SHARED_OWNER) __builtin_trap();
    // What the receiver would move a body with: finite, and a rotation of unit length.
    const float length = state.mRotation.Dot(state.mRotation);
    const COORD3& p = state.mPosition;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::fabs(length - 1.0f) > 1e-3f)
        __builtin_trap();
    if (!IsPropNetSenderAllowed(state, sender, 0)) return;
    // The context word is this machine's own: its owner always follows its claims.
    RecomputeDominantPlayer(word);
    CheckPropNetContext(word, state, word & 1, 1, "fuzz");
    if (GetPropContextOwner(word) > PROP_NET_SHARED_OWNER) __builtin_trap();
}

void ReadSerialize(const uint8_t* data, uint32_t size) {
    gWorld->Clear();
    cSaveStream stream = cSaveStream::Reading(data, size);
    uint32_t cursor = 0;
    gWorld->Owner()->Serialize(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    CheckDurability();
    if (gWorld->Owner()->GetLinked() == gWorld->Owner()) __builtin_trap();
}

// A joining machine's read of the whole stream: no count above its slots, nothing read past the
// input, every event decoded within its bytes, and the id queues it takes always fit their rings.
void ReadJoinStream(uint8_t* data, uint32_t size) {
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    cPropJoinWorld world(*gJoining);
    (void)SerialisePropJoinStream(world, stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    if (gJoining->mSerialising != 0) __builtin_trap();
    for (int32_t player = 0; player < JOIN_QUEUE_PLAYERS; ++player) {
        const int32_t front = gJoining->GetRecycleFrontIndex(player);
        const int32_t back = gJoining->GetRecycleBackIndex(player);
        if (front < 0 || front >= cPropInstanceIds::RECYCLE_QUEUE_SIZE || back < 0 ||
            back >= cPropInstanceIds::RECYCLE_QUEUE_SIZE)
            __builtin_trap();
        if (gJoining->GetNextRawInstanceId(player) < 0 ||
            gJoining->GetNextRawInstanceId(player) > PROP_MAX_RAW_INSTANCE_ID)
            __builtin_trap();
    }
}

// The recipe file as the file manager hands it over: the bytes and a terminator. The reader keeps to
// its capacity and reads nothing past the terminator.
void ReadJuiceFile(const uint8_t* data, uint32_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    constexpr int32_t CAPACITY = 16;
    std::vector<tComboRecipe> table(CAPACITY);
    int32_t count = 0;
    ReadJuiceRecipes(text.data(), &count, CAPACITY, table.data());
    if (count < 0 || count > CAPACITY) __builtin_trap();
}

// A save's or a peer's prop on a station: nothing read past it, and only a free prop of the world,
// never the station itself nor a prop held elsewhere, lies in slot 0 and nowhere else.
void ReadComboStationState(const uint8_t* data, uint32_t size) {
    if (size < 1) return;
    cComboStation& station = *gStations->mStations[data[0] % 3];
    station.ReleaseAllSlots();
    station.SetBusy(false);
    std::vector<uint8_t> bytes(data + 1, data + size);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    station.SerializeChildren(stream, cursor, 0);
    if (cursor > bytes.size()) __builtin_trap();
    for (int32_t slot = 1; slot < COMBO_STATION_MAX_SLOTS; ++slot)
        if (station.GetSlotProp(slot) != nullptr) __builtin_trap();
    const cDynamicProp* laid = station.GetSlotProp(0);
    if (laid == nullptr) return;
    if (laid == station.GetOwner() || laid->GetInstanceId() == fuzzprops::HELD_CHILD_ID) __builtin_trap();
    station.ReleaseAllSlots();
}

// A peer's vehicle state: nothing read past it, and a taken record's input is finite and in range.
void ReadVehicleNetState(const uint8_t* data, uint32_t size) {
    if (size < 1) return;
    cVehicleNetState state(data[0] != 0);
    int32_t consumed = 0;
    if (!state.Read(data + 1, static_cast<int32_t>(size - 1), &consumed)) return;
    if (consumed > static_cast<int32_t>(size - 1) || consumed != state.GetWireSize()) __builtin_trap();
    if (!(state.mSteer >= -1.0f && state.mSteer <= 1.0f) || !(state.mThrottle >= 0.0f && state.mThrottle <= 1.0f) ||
        !(state.mBrake >= 0.0f && state.mBrake <= 1.0f))
        __builtin_trap();
}

int32_t ReadWord(const uint8_t* bytes) {
    uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return static_cast<int32_t>(word);
}

int32_t CountProps() {
    int32_t count = 0;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
        count += gWorld->Manager().GetPropInSlot(slot) != nullptr ? 1 : 0;
    return count;
}

// A peer's break: the count byte as sent, the pieces that fit the event's table.
void ReadPropBreakage(const uint8_t* data, uint32_t size) {
    if (size < 1) return;
    gWorld->ClearPortable();
    cPropBreakageBroadcastEvent event;
    event.Set(gWorld->PortableProp(), 0, 2);
    for (uint32_t at = 1; at + 8 <= size; at += 8) event.AddPiece(ReadWord(data + at), ReadWord(data + at + 4), 0);
    event.mNumPiecesAvailable = data[0];
    const int32_t before = CountProps();
    const bool broke = gWorld->PortableObject().SpawnPieces(event);
    if (!broke && gWorld->PortableProp()->IsHidden() != 0) __builtin_trap();
    // No item manager here: no piece can be made, whatever the list says.
    if (CountProps() != before) __builtin_trap();
}

void ReadPortableSave(uint8_t* data, uint32_t size) {
    gWorld->ClearPortable();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    gWorld->PortableObject().SerializeChildren(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    const cPortableProp& portable = gWorld->PortableObject();
    if (portable.GetPartCount() < 0 || portable.GetPartCount() > fuzzprops::PORTABLE_MESHES) __builtin_trap();
    if (portable.GetMeshIndexToEnable() < -1 || portable.GetMeshIndexToEnable() >= fuzzprops::PORTABLE_MESHES)
        __builtin_trap();
    if (portable.GetBreakGeneration() < 0) __builtin_trap();
    if ((gWorld->PortableProp()->mModelInstance->mHiddenMeshes >> fuzzprops::PORTABLE_MESHES) != 0) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    gWorld = new fuzzprops::cPropsWorld;
    gJoining = new cEnvironmentManager(nullptr);
    gStations = new tStations;
    for (int32_t i = 0; i < 3; ++i) {
        tDynamicPropParams params;
        params.mName = "Station";
        cDynamicProp* prop = gWorld->Manager().CreateDynamicProp(params);
        prop->mTransform->mInstanceId = fuzzprops::FIRST_STATION_ID + i;
        gStations->mItems[i].mPropType = i + 1;
        gStations->mStations[i] = std::make_unique<cComboStation>(prop);
        gStations->mStations[i]->SetItemDefinition(&gStations->mItems[i]);
    }
    return 0;
}

// A peer's door sync: nothing read past the input, and whatever was sent the door keeps a state,
// command and direction of its own and a finite angle, also through the next frames.
void ReadDoorSync(uint8_t* data, uint32_t size) {
    static fuzzprops::cDoorRig rig(gWorld->Manager());
    rig.Restart();
    cDoor& door = rig.Door();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    door.SyncState(stream, cursor);
    if (cursor > size) __builtin_trap();
    for (int32_t frame = 0; frame < 3; ++frame) {
        if (door.GetState() < 0 || door.GetState() >= cDoor::NUM_STATES || door.GetDirection() < -1 ||
            door.GetDirection() > 1 || door.GetPendingCommand() < 0 || door.GetPendingCommand() > cDoor::COMMAND_NONE ||
            !std::isfinite(door.GetAngle()))
            __builtin_trap();
        door.Update(0.5f);
    }
}

// A save's or a peer's launcher queue: nothing read past the input, and only the prop the launcher
// throws, never the vehicle itself nor another prop, waits in it.
void ReadLauncherQueue(uint8_t* data, uint32_t size) {
    static fuzzprops::cLauncherVehicleRig rig(gWorld->Manager());
    rig.Clear();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    rig.Vehicle().SerializeChildren(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    const cDynamicProp* queued = rig.Vehicle().GetQueuedProp();
    if (queued != nullptr && queued != rig.Rocket()) __builtin_trap();
    rig.Clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    // A copy of exactly the record, so that any read past it is caught.
    std::vector<uint8_t> record(data + 1, data + size);
    switch (data[0] % fuzzprops::NUM_READERS) {
        case fuzzprops::READER_SERIALIZE_CHILDREN:
            ReadChildren(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_NETWORK_INFO:
            ReadNetworkInfo(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_TAKE_DAMAGE: ReadTakeDamage(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_NET_STATE: ReadNetState(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_SERIALIZE: ReadSerialize(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_JOIN_STREAM: ReadJoinStream(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_JUICE_RECIPES: ReadJuiceFile(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_DOOR_SYNC: ReadDoorSync(record.data(), static_cast<uint32_t>(record.size())); break;
        case fuzzprops::READER_VEHICLE_NET_STATE:
            ReadVehicleNetState(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PROP_BREAKAGE:
            ReadPropBreakage(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_PORTABLE_SAVE:
            ReadPortableSave(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_COMBO_STATION_STATE:
            ReadComboStationState(record.data(), static_cast<uint32_t>(record.size()));
            break;
        case fuzzprops::READER_LAUNCHER_QUEUE:
            ReadLauncherQueue(record.data(), static_cast<uint32_t>(record.size()));
            break;
        default: break;
    }
    return 0;
}
