// Writes the seed corpus of the props readers' fuzz target with the game's own writers: attachment
// lists of no, two and four children written by the owner that holds them, a prop's network
// information as its owner fills it, a portable prop's break as it builds it and its saved part mask,
// a door's sync as the host's door writes it, a slot machine's saved byte, a huge machine's set-up
// a launcher queue as its vehicle writes it, a queen bee's behaviour changes and save record, and a
// vending machine's stock byte, a sale and clothing events, a ball's state with its drive force, a
// bouncing prop's throw and a cannon's shot.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/props/propsfixture.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/propjoinstream.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"

namespace {

using fuzzsupport::WriteSeed;

bool WriteChildren(const std::string& path, fuzzprops::cPropsWorld& world, int32_t children) {
    world.Clear();
    for (int32_t i = 0; i < children; ++i) {
        world.Child(i)->mAttachLocatorName = static_cast<uint32_t>(i);
        world.OwnerObject().AttachProp(i, world.Child(i));
    }
    uint8_t buffer[64] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    return world.OwnerObject().SerializeChildren(stream, cursor, 0) &&
           WriteSeed(path, fuzzprops::READER_SERIALIZE_CHILDREN, buffer, cursor);
}

bool WriteNetworkInfo(const std::string& path, fuzzprops::cPropsWorld& world, float health) {
    world.Clear();
    world.Owner()->mDurability = health;
    world.Owner()->mUses = 2.0f;
    world.Owner()->mAttachLocatorName = 3;
    cDynamicPropExtension::tNetworkInfo info;
    world.OwnerObject().FillNetworkInfo(info);
    uint8_t bytes[12];
    uint32_t health32 = 0, uses32 = 0;
    std::memcpy(&health32, &info.mHealth, 4);
    std::memcpy(&uses32, &info.mUses, 4);
    const uint32_t values[3] = {health32, uses32, info.mAttachLocatorName};
    for (int32_t i = 0; i < 12; ++i) bytes[i] = static_cast<uint8_t>(values[i / 4] >> (8 * (i % 4)));
    return WriteSeed(path, fuzzprops::READER_NETWORK_INFO, bytes, sizeof(bytes));
}

bool WriteTakeDamage(const std::string& path, float amount, bool point) {
    uint8_t bytes[5];
    uint32_t word = 0;
    std::memcpy(&word, &amount, 4);
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    bytes[4] = point ? 1 : 0;
    return WriteSeed(path, fuzzprops::READER_TAKE_DAMAGE, bytes, sizeof(bytes));
}

bool WriteNetState(const std::string& path, bool shortForm) {
    cPropNetState state(shortForm);
    state.Fill(1, 2, 5, 1, COORD3(1.0f, 2.0f, 3.0f), QUAT(0.0f, 0.6f, 0.0f, 0.8f), COORD3(0.5f, 0.0f, 0.0f),
               COORD3(0.0f, 1.0f, 0.0f));
    uint8_t bytes[5 + cPropNetState::FULL_WIRE_SIZE] = {0x29, 0x00, 0x00, 0x00, 1};
    const int32_t written = state.Write(bytes + 5, cPropNetState::FULL_WIRE_SIZE);
    return written > 0 && WriteSeed(path, fuzzprops::READER_NET_STATE, bytes, static_cast<uint32_t>(5 + written));
}

bool WriteVehicleNetState(const std::string& path, bool shortForm) {
    cVehicleNetState state(shortForm);
    state.Fill(1, 2, 5, 1, COORD3(1.0f, 2.0f, 3.0f), QUAT(0.0f, 0.6f, 0.0f, 0.8f), COORD3(0.5f, 0.0f, 0.0f),
               COORD3(0.0f, 1.0f, 0.0f));
    state.mSteer = -0.5f;
    state.mThrottle = 0.75f;
    state.mBrake = 0.25f;
    uint8_t bytes[1 + cVehicleNetState::FULL_WIRE_SIZE] = {static_cast<uint8_t>(shortForm ? 1 : 0)};
    const int32_t written = state.Write(bytes + 1, cVehicleNetState::FULL_WIRE_SIZE);
    return written > 0 &&
           WriteSeed(path, fuzzprops::READER_VEHICLE_NET_STATE, bytes, static_cast<uint32_t>(1 + written));
}

bool WriteSerialize(const std::string& path, fuzzprops::cPropsWorld& world, bool mixed) {
    world.Clear();
    cDynamicProp* owner = world.Owner();
    if (mixed) {
        owner->mDurability = 4.5f;
        owner->mReaction = 12;
        owner->mTransform->mFlag |= cDynamicProp::FLAG_DAMAGED_STATE;
        world.OwnerObject().AttachProp(0, world.Child(0));
    }
    uint8_t buffer[128] = {};
    cSaveStream stream = cSaveStream::Writing(buffer, sizeof(buffer));
    uint32_t cursor = 0;
    const bool ok = owner->Serialize(stream, cursor, 0);
    owner->mTransform->mFlag &= ~cDynamicProp::FLAG_DAMAGED_STATE;
    return ok && WriteSeed(path, fuzzprops::READER_SERIALIZE, buffer, cursor);
}

// A world without props as the host writes it: three zero counts, the checksum of nothing and the
// queues of players 0 and 1 after a few ids.
bool WriteJoinStream(const std::string& path) {
    cEnvironmentManager host(nullptr);
    for (int32_t i = 0; i < 5; ++i) host.AllocateDynamicInstanceId(0);
    host.InstanceIDRecycleQueuePush(3);
    std::vector<uint8_t> buffer(20 + 2 * JOIN_QUEUE_BYTES);
    cAIMemoryStream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    uint32_t cursor = 0;
    const bool ok = host.Serialise(&stream, &cursor, 0);
    return ok && WriteSeed(path, fuzzprops::READER_JOIN_STREAM, buffer.data(), cursor);
}

bool WriteJuiceRecipes(const std::string& path) {
    const std::string text =
        "# result, ingredient and rotation, ingredient and rotation\n"
        "OrangeJuice, Orange, 0, 0, 0, 1, \"Apple\", 0,0,0.5,1, tail\r\n"
        "// a comment line\nNectarJuice, Condiment, 0, 0, 0, 1, Pear, 0, 0, 0, 1,\n";
    return WriteSeed(path, fuzzprops::READER_JUICE_RECIPES, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint32_t>(text.size()));
}

bool WritePropBreakage(const std::string& path, fuzzprops::cPropsWorld& world) {
    world.ClearPortable();
    cPropBreakageBroadcastEvent event;
    if (world.PortableObject().BuildBreakPieces(event, -1) < 2) return false;
    std::vector<uint8_t> bytes{static_cast<uint8_t>(event.mNumPiecesAvailable)};
    for (int32_t i = 0; i < event.mNumPiecesAvailable; ++i) {
        const uint32_t values[2] = {static_cast<uint32_t>(event.mPieces[i].mCollisionMeshIndexToEnable),
                                    static_cast<uint32_t>(event.mPieces[i].mEnableMeshBits)};
        for (int32_t b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(values[b / 4] >> (8 * (b % 4))));
    }
    return WriteSeed(path, fuzzprops::READER_PROP_BREAKAGE, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool WritePortableSave(const std::string& path, fuzzprops::cPropsWorld& world) {
    world.ClearPortable();
    world.PortableObject().ApplyPartMask(0x5, fuzzprops::PORTABLE_MESHES);
    world.PortableObject().SetBreakGeneration(1);
    world.PortableObject().SetMeshIndexToEnable(2);
    uint8_t buffer[32] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    const bool ok = world.PortableObject().SerializeChildren(stream, cursor, 0);
    world.ClearPortable();
    return ok && WriteSeed(path, fuzzprops::READER_PORTABLE_SAVE, buffer, cursor);
}

// A door's sync as an open door of the host writes it.
bool WriteDoorSync(const std::string& path, fuzzprops::cPropsWorld& world) {
    fuzzprops::cDoorRig rig(world.Manager());
    rig.Door().SetState(cDoor::COMMAND_OPEN_POSITIVE_INSTANT);
    uint8_t buffer[tDoorSyncRecord::SIZE] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    return rig.Door().SyncState(stream, cursor) && WriteSeed(path, fuzzprops::READER_DOOR_SYNC, buffer, cursor);
}

// A station's slot-0 prop as each kind writes it: a child of the world, and the blender's busy byte.
bool WriteComboStationState(const std::string& path, fuzzprops::cPropsWorld& world, int32_t type) {
    world.Clear();
    tDynamicPropParams params;
    params.mName = "Station";
    cDynamicProp* prop = world.Manager().CreateDynamicProp(params);
    prop->mTransform->mInstanceId = fuzzprops::FIRST_STATION_ID + type - 1;
    cComboStationItem item;
    item.mPropType = type;
    cComboStation station(prop);
    station.SetItemDefinition(&item);
    station.OnItemPlaced(0, world.Child(0));
    station.SetBusy(true);
    uint8_t buffer[8] = {static_cast<uint8_t>(type - 1)};
    cAIMemoryStream stream(buffer + 1, sizeof(buffer) - 1, false);
    uint32_t cursor = 0;
    const bool ok = station.SerializeChildren(stream, cursor, 0);
    station.ReleaseAllSlots();
    return ok && WriteSeed(path, fuzzprops::READER_COMBO_STATION_STATE, buffer, cursor + 1);
}

// A pushable's hand-over as its pusher's machine fills it, then seat toggles: three zombies cling,
// one lets go, a frame passes and all are let go.
bool WritePushable(const std::string& path, fuzzprops::cPropsWorld& world) {
    fuzzprops::cPushableRig rig(world.Manager());
    rig.Restart(3, 1);
    cDynamicPropExtension::tNetworkInfo info;
    rig.Pushable().FillNetworkInfo(info);
    // Owner 1 from player 1, who controls the pushable with three seats; zombies 0, 1 and 2 cling, 1 lets go.
    const uint8_t bytes[] = {
        1, 1, 1, 3, 0, 1, 2, 1, fuzzprops::cPushableRig::UPDATE, fuzzprops::cPushableRig::DETACH_ALL};
    return info.mOwner == cPushable::OWNER_NONE && WriteSeed(path, fuzzprops::READER_PUSHABLE, bytes, sizeof(bytes));
}

// A flip, grabs of two zombies by the driver and one by another player, and the hose on and off.
bool WriteVehicleEvents(const std::string& path) {
    const uint8_t bytes[] = {0, 0, 0, 0, 1, 1, 0, 3, 0, 0, 1, 0, 4, 0, 0, 1, 2, 5, 0, 0, 2, 0, 0, 0, 1, 2, 0, 0, 0, 0};
    return WriteSeed(path, fuzzprops::READER_VEHICLE_EVENTS, bytes, sizeof(bytes));
}

// Attach, a launch of speed 10 along x, the bound anchor and a disable.
bool WriteNooseActions(const std::string& path) {
    uint8_t bytes[4 * 17] = {};
    const uint8_t actions[4] = {2, 3, 4, 1};
    const float launch[4] = {1.0f, 0.0f, 0.0f, 10.0f};
    for (int32_t r = 0; r < 4; ++r) {
        bytes[r * 17] = actions[r];
        for (int32_t f = 0; f < 4 && r == 1; ++f) {
            uint32_t word = 0;
            std::memcpy(&word, &launch[f], sizeof(word));
            for (int32_t b = 0; b < 4; ++b) bytes[r * 17 + 1 + f * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
        }
    }
    return WriteSeed(path, fuzzprops::READER_NOOSE_ACTIONS, bytes, sizeof(bytes));
}

// A slot machine's record as a save holds it: no child, then its payouts and flags.
bool WriteSlotMachineSave(const std::string& path, fuzzprops::cPropsWorld& world) {
    fuzzprops::cSlotMachineRig rig(world.Manager());
    rig.Machine().SetDisabled(true);
    uint8_t buffer[16] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    return rig.Machine().SerializeChildren(stream, cursor, 0) &&
           WriteSeed(path, fuzzprops::READER_SLOT_MACHINE_SAVE, buffer, cursor);
}

// The casino logic's set-up of the function-2 button: enabled, charging its cost, as function 3, named 77.
bool WriteHugeConfigure(const std::string& path) {
    const uint8_t record[8] = {2, 1, 1, 3, 77, 0, 0, 0};
    return WriteSeed(path, fuzzprops::READER_HUGE_CONFIGURE, record, sizeof(record));
}

// A launcher queue as the vehicle writes it: empty, and holding its rocket.
bool WriteLauncherQueue(const std::string& path, fuzzprops::cPropsWorld& world, bool loaded) {
    fuzzprops::cLauncherVehicleRig rig(world.Manager());
    if (loaded) rig.Vehicle().mProjectileQueue.SetCurrent(rig.Rocket());
    uint8_t buffer[16] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    const bool ok = rig.Vehicle().SerializeChildren(stream, cursor, 0);
    return ok && WriteSeed(path, fuzzprops::READER_LAUNCHER_QUEUE, buffer, cursor);
}

// A behaviour change as the bee's machine sends it: return to a vent, start flying, and hunting.
bool WriteQueenBeeChange(const std::string& path, int32_t kind) {
    cQueenBeeBehaviourChangeBroadcastEvent change;
    change.mBehaviour = kind;
    change.mPosition = COORD3(4.0f, 1.5f, -2.0f);
    uint8_t buffer[64] = {};
    cPacketBuffer packet(buffer, sizeof(buffer), cPacketBuffer::MODE_BINARY);
    change.Write(nullptr, packet);
    return WriteSeed(path, fuzzprops::READER_QUEEN_BEE_CHANGE, buffer, static_cast<uint32_t>(packet.GetPosition()));
}

// A bee's record as it saves itself: hovering with its jar, and riding zombie 3 for player 1.
bool WriteQueenBeeSave(const std::string& path, fuzzprops::cPropsWorld& world, bool riding) {
    fuzzprops::cQueenBeeRig rig(world.Manager());
    if (riding) {
        rig.Bee().SetZombie(rig.GetZombieByIndex(*rig.Bee().GetOwner(), 3));
        rig.Bee().SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
        rig.Bee().SetTarget(rig.Player(1));
    } else {
        rig.Bee().mJar = tPropHandle::Of(rig.Jar());
    }
    uint8_t buffer[32] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    const bool ok = rig.Bee().SerializeChildren(stream, cursor, 0);
    return ok && WriteSeed(path, fuzzprops::READER_QUEEN_BEE_SAVE, buffer, cursor);
}

// A zombie's body comes, it takes the pushable and waits a frame, a player takes it, a zombie
// clings, the player lets go, the rider drops it; then a second rider is freed by the detach event.
bool WritePushableEvents(const std::string& path) {
    const uint8_t steps[] = {0x31, 0x01, 0xFF, 0x50, 0x72, 0xFF, 0x60, 0x11, 0x02, 0xFF, 0x20};
    return WriteSeed(path, fuzzprops::READER_PUSHABLE_EVENTS, steps, sizeof(steps));
}

// A sync stream carries the rider's event along with the pushable's children.
class cCarryingStream : public cAIMemoryStream {
public:
    using cAIMemoryStream::cAIMemoryStream;
    bool CarriesChildEvents(int32_t) const override { return true; }
};

// A ridden pushable's record as its machine sends it (zombie 3 rides) and as a save holds it.
bool WritePushableChildren(const std::string& path, fuzzprops::cPropsWorld& world, bool carried) {
    fuzzprops::cPushableRig rig(world.Manager());
    rig.Restart(8, 0);
    rig.Prop()->mTransform->mInstanceId = fuzzprops::PUSHABLE_ID;
    rig.Zombie(3)->mZombieIndex = 3;
    rig.Pushable().SetRider(rig.Zombie(3));
    uint8_t buffer[64] = {3};
    cCarryingStream sync(buffer + 1, sizeof(buffer) - 1, false);
    cAIMemoryStream save(buffer + 1, sizeof(buffer) - 1, false);
    uint32_t cursor = 0;
    const bool ok = rig.Pushable().SerializeChildren(carried ? static_cast<cAIMemoryStream&>(sync) : save, cursor, 0);
    rig.Pushable().SetRider(nullptr);
    return ok && WriteSeed(path, fuzzprops::READER_PUSHABLE_CHILDREN, buffer, cursor + 1);
}

// A vending machine's record as it saves itself after one sale, a sale as the buyer's machine sends
// it, and the dispenser's clothing event for new shoes.
bool WriteVendingSave(const std::string& path, fuzzprops::cPropsWorld& world) {
    fuzzprops::cDispenserRig rig(world.Manager());
    SetSlotMachineServices(&rig);
    rig.Restart();
    rig.Vending().OnMachineActivate(rig.Player(1));
    SetSlotMachineServices(nullptr);
    uint8_t buffer[16] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    return rig.Vending().SerializeChildren(stream, cursor, 0) &&
           WriteSeed(path, fuzzprops::READER_VENDING_SAVE, buffer, cursor);
}

template <class tEvent>
bool WriteEvent(const std::string& path, uint8_t reader, tEvent& event) {
    uint8_t buffer[96] = {};
    cPacketBuffer packet(buffer, sizeof(buffer), cPacketBuffer::MODE_BINARY);
    event.Write(nullptr, packet);
    return WriteSeed(path, reader, buffer, static_cast<uint32_t>(packet.GetPosition()));
}

bool WriteMachineActivate(const std::string& path) {
    cMachineActivateBroadcastEvent activate;
    return WriteEvent(path, fuzzprops::READER_MACHINE_ACTIVATE, activate);
}

bool WritePutOnClothing(const std::string& path, int32_t part, const char* name) {
    cPlayerPutOnClothingBroadcastEvent clothing;
    clothing.Set(nullptr, part, -1, name, true);
    return WriteEvent(path, fuzzprops::READER_PUT_ON_CLOTHING, clothing);
}

// The booth's events as a peer sends them: a start request and an end, to a free booth and one in
// use; a grant as the host sends it.
bool WriteMicroGameActivate(const std::string& path, uint8_t state, bool start) {
    cMicroGameActivateBroadcastEvent activate;
    activate.mActivate = start;
    uint8_t buffer[64] = {state};
    cPacketBuffer packet(buffer + 1, sizeof(buffer) - 1, cPacketBuffer::MODE_BINARY);
    activate.Write(nullptr, packet);
    return WriteSeed(path, fuzzprops::READER_MICRO_GAME_ACTIVATE, buffer,
                     static_cast<uint32_t>(packet.GetPosition()) + 1);
}

bool WriteMicrogameConfirm(const std::string& path, uint8_t state) {
    cMicrogameActivateConfirmBroadcastEvent confirm;
    uint8_t buffer[64] = {state};
    cPacketBuffer packet(buffer + 1, sizeof(buffer) - 1, cPacketBuffer::MODE_BINARY);
    confirm.Write(nullptr, packet);
    return WriteSeed(path, fuzzprops::READER_MICROGAME_CONFIRM, buffer,
                     static_cast<uint32_t>(packet.GetPosition()) + 1);
}

// A sale as the buyer's machine sends it, by player 0 and by player 2, with three frames after.
bool WritePawnShopActivate(const std::string& path, int32_t localPlayer) {
    cPawnShopDisplayActivateBroadcastEvent sale;
    sale.mLocalPlayer = localPlayer;
    sale.mInstanceId = 0x2005;
    uint8_t buffer[64] = {3};
    cPacketBuffer packet(buffer + 1, sizeof(buffer) - 1, cPacketBuffer::MODE_BINARY);
    sale.Write(nullptr, packet);
    return WriteSeed(path, fuzzprops::READER_PAWN_SHOP_ACTIVATE, buffer,
                     static_cast<uint32_t>(packet.GetPosition()) + 1);
}

// A cannon manned, switched by its owner and by another player, fired and left.
bool WriteCannonEvents(const std::string& path) {
    const uint8_t records[] = {1, 4, 0, 0, 4, 0, 0, 1, 0, 2, 0, 0, 1, 0, 0};
    return WriteSeed(path, fuzzprops::READER_CANNON_EVENTS, records, sizeof(records));
}

// A ball's state as its rider's machine sends it: the prop state, then the drive force the ball fills.
bool WriteRollableNetState(const std::string& path, fuzzprops::cPropsWorld& world, bool shortForm) {
    tDynamicPropParams params;
    params.mName = "HamsterBall";
    cDynamicProp* prop = world.Manager().CreateDynamicProp(params);
    cRollable ball(prop);
    prop->SetExtension(&ball);
    ball.Init();
    cRollableNetState force;
    force.mForceX = 160.0f;
    force.mForceZ = -80.0f;
    ball.ApplyReceivedForce(force, force.GetParity());
    cRollableNetState state(shortForm);
    state.Fill(1, 2, 5, 0, COORD3(1.0f, 2.0f, 3.0f), QUAT(0.0f, 0.6f, 0.0f, 0.8f), COORD3(0.5f, 0.0f, 0.0f),
               COORD3(0.0f, 1.0f, 0.0f));
    ball.FillNetState(state);
    prop->SetExtension(nullptr);
    uint8_t bytes[1 + cPropNetState::FULL_WIRE_SIZE + cRollableNetState::FORCE_WIRE_SIZE] = {
        static_cast<uint8_t>(shortForm ? 1 : 0)};
    const int32_t written = state.Write(bytes + 1, static_cast<int32_t>(sizeof(bytes)) - 1);
    return written > 0 &&
           WriteSeed(path, fuzzprops::READER_ROLLABLE_NET_STATE, bytes, static_cast<uint32_t>(1 + written));
}

// A bouncing prop's throw on to its next zombie, filled as the bouncable fills it.
bool WritePropThrown(const std::string& path) {
    cPropThrownBroadcastEvent thrown;
    thrown.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    thrown.mVelocity = cBouncable::FlatLaunchVelocity(COORD3(0.0f, 1.0f, 0.0f), COORD3(4.0f, 1.2f, 3.0f), 20.0f);
    thrown.mSpin = COORD3(0.0f, 2.0f, 0.0f);
    return WriteEvent(path, fuzzprops::READER_PROP_THROWN, thrown);
}

// The cannon's shot as it fires: the projectile's creation ahead of the user, along the camera.
bool WriteCannonShot(const std::string& path) {
    cPropCreationParams params;
    params.mPosition = COORD3(1.0f, cCannon::LAUNCH_LIFT, 2.0f + cCannon::LAUNCH_AHEAD);
    params.mName = cStringName(cCannon::PROJECTILE_PROP_NAME);
    cCreateAndLaunchPropBroadcastEvent shot;
    shot.mRequest.SetFromParams(params);
    shot.mDirection = COORD3(0.0f, 0.0f, 1.0f);
    return WriteEvent(path, fuzzprops::READER_CANNON_SHOT, shot);
}

// A bike tutorial's join state: its flag, kind 2, 30 s left and four scores.
bool WriteMinigameJoinState(const std::string& path) {
    uint8_t bytes[25] = {1, 2};
    const float left = 30.0f;
    std::memcpy(bytes + 5, &left, sizeof(left));
    for (int32_t i = 0; i < 4; ++i) bytes[9 + 4 * i] = static_cast<uint8_t>(10 * i);
    return WriteSeed(path, fuzzprops::READER_MINIGAME_JOIN_STATE, bytes, sizeof(bytes));
}

// A peer's points: player 1 at 12 after 3.
bool WriteMinigamePoints(const std::string& path) {
    cMinigamePointsChangeBroadcastEvent points;
    points.Set(1, 12, 3);
    return WriteEvent(path, fuzzprops::READER_MINIGAME_POINTS, points);
}

// The economy AI's save word naming the props world's owner prop, and the word of no gyroscope.
bool WriteEconomySave(const std::string& path, int32_t word) {
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(uint32_t(word) >> 24)};
    return WriteSeed(path, fuzzprops::READER_ECONOMY_SAVE, bytes, sizeof(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_props_seeds");
    if (folder.empty()) return 2;
    fuzzprops::cPropsWorld world;
    int written = 0;
    for (int32_t children : {0, 2, 4})
        written += WriteChildren(folder + "/children_" + std::to_string(children), world, children) ? 1 : 0;
    written += WriteNetworkInfo(folder + "/network_info", world, 7.5f) ? 1 : 0;
    written += WriteTakeDamage(folder + "/take_damage", 7.5f, true) ? 1 : 0;
    written += WriteNetState(folder + "/net_state_full", false) ? 1 : 0;
    written += WriteNetState(folder + "/net_state_short", true) ? 1 : 0;
    written += WriteSerialize(folder + "/serialize_plain", world, false) ? 1 : 0;
    written += WriteSerialize(folder + "/serialize_mixed", world, true) ? 1 : 0;
    written += WriteJoinStream(folder + "/join_stream") ? 1 : 0;
    written += WriteJuiceRecipes(folder + "/juice_recipes") ? 1 : 0;
    written += WriteVehicleNetState(folder + "/vehicle_net_state_full", false) ? 1 : 0;
    written += WriteVehicleNetState(folder + "/vehicle_net_state_short", true) ? 1 : 0;
    written += WritePropBreakage(folder + "/prop_breakage", world) ? 1 : 0;
    written += WritePortableSave(folder + "/portable_save", world) ? 1 : 0;
    written += WriteDoorSync(folder + "/door_sync", world) ? 1 : 0;
    for (int32_t type = 1; type <= 3; ++type)
        written += WriteComboStationState(folder + "/combo_station_" + std::to_string(type), world, type) ? 1 : 0;
    written += WritePushable(folder + "/pushable", world) ? 1 : 0;
    written += WriteVehicleEvents(folder + "/vehicle_events") ? 1 : 0;
    written += WriteNooseActions(folder + "/noose_actions") ? 1 : 0;
    written += WriteSlotMachineSave(folder + "/slot_machine_save", world) ? 1 : 0;
    written += WriteHugeConfigure(folder + "/huge_configure") ? 1 : 0;
    written += WriteLauncherQueue(folder + "/launcher_queue_empty", world, false) ? 1 : 0;
    written += WriteLauncherQueue(folder + "/launcher_queue_loaded", world, true) ? 1 : 0;
    for (int32_t kind : {1, 6, 4})
        written += WriteQueenBeeChange(folder + "/queen_bee_change_" + std::to_string(kind), kind) ? 1 : 0;
    written += WriteQueenBeeSave(folder + "/queen_bee_save_hovering", world, false) ? 1 : 0;
    written += WriteQueenBeeSave(folder + "/queen_bee_save_riding", world, true) ? 1 : 0;
    written += WritePushableEvents(folder + "/pushable_events") ? 1 : 0;
    written += WritePushableChildren(folder + "/pushable_children_sync", world, true) ? 1 : 0;
    written += WritePushableChildren(folder + "/pushable_children_save", world, false) ? 1 : 0;
    written += WriteVendingSave(folder + "/vending_save", world) ? 1 : 0;
    written += WriteMachineActivate(folder + "/machine_activate") ? 1 : 0;
    written += WritePutOnClothing(folder + "/put_on_clothing_feet", 6, "Yellow_Sneakers_under") ? 1 : 0;
    written += WritePutOnClothing(folder + "/put_on_clothing_legs", 5, "Long_Robe") ? 1 : 0;
    written += WriteMicroGameActivate(folder + "/micro_game_start", 0, true) ? 1 : 0;
    written += WriteMicroGameActivate(folder + "/micro_game_end", 1, false) ? 1 : 0;
    written += WriteMicrogameConfirm(folder + "/microgame_confirm_free", 0) ? 1 : 0;
    written += WriteMicrogameConfirm(folder + "/microgame_confirm_busy", 1) ? 1 : 0;
    written += WritePawnShopActivate(folder + "/pawn_shop_player_0", 0) ? 1 : 0;
    written += WritePawnShopActivate(folder + "/pawn_shop_player_2", 2) ? 1 : 0;
    written += WriteCannonEvents(folder + "/cannon_events") ? 1 : 0;
    written += WriteRollableNetState(folder + "/rollable_net_state_full", world, false) ? 1 : 0;
    written += WriteRollableNetState(folder + "/rollable_net_state_short", world, true) ? 1 : 0;
    written += WritePropThrown(folder + "/prop_thrown") ? 1 : 0;
    written += WriteCannonShot(folder + "/cannon_shot") ? 1 : 0;
    written += WriteMinigameJoinState(folder + "/minigame_join_state") ? 1 : 0;
    written += WriteMinigamePoints(folder + "/minigame_points") ? 1 : 0;
    written += WriteEconomySave(folder + "/economy_save_owner", fuzzprops::OWNER_ID) ? 1 : 0;
    written += WriteEconomySave(folder + "/economy_save_none", -1) ? 1 : 0;
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == 53 ? 0 : 1;
}
